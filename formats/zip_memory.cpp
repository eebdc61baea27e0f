// The strict in-memory ZIP reader: every structure is checked against the buffer before use,
// names must be safe relative paths, and entries may neither repeat nor overlap.
#include "formats/zip_memory.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "formats/inflate.h"
#include "formats/zip_format.h"
#include "host/host_api.h"

namespace {

// A message built from pieces into the caller's buffer, each piece cut to what still fits.
struct Message {
  char* buffer;
  uint32_t size;
  uint32_t length = 0;
  Message(char* b, uint32_t n) : buffer(b), size(n) {
    if (buffer != nullptr && size != 0) buffer[0] = 0;
  }
  Message& operator<<(const char* piece) {
    if (buffer == nullptr || size == 0) return *this;
    while (*piece != 0 && length + 1 < size) buffer[length++] = *piece++;
    buffer[length] = 0;
    return *this;
  }
  Message& operator<<(uint32_t value) { return *this << std::to_string(value).c_str(); }
};

bool is_device_name(const char* part, size_t length) {
  size_t n = 0;
  while (n < length && part[n] != '.') ++n;
  if (n != 3 && n != 4) return false;
  char up[4];
  for (size_t i = 0; i < n; ++i) up[i] = (part[i] >= 'a' && part[i] <= 'z') ? static_cast<char>(part[i] - 32) : part[i];
  if (n == 3) {
    for (const char* d : {"CON", "PRN", "AUX", "NUL"})
      if (std::memcmp(up, d, 3) == 0) return true;
    return false;
  }
  return (std::memcmp(up, "COM", 3) == 0 || std::memcmp(up, "LPT", 3) == 0) && up[3] >= '1' && up[3] <= '9';
}

bool is_safe_relative_path(const char* name) {
  if (name[0] == 0 || name[0] == '/') return false;
  for (const char* p = name; *p != 0; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if ((c >= 0x01 && c <= 0x1F) || c == 0x7F || std::strchr("\"*:<>?\\|", c) != nullptr) return false;
  }
  const char* part = name;
  for (;;) {
    const char* slash = std::strchr(part, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - part) : std::strlen(part);
    if (length == 0) {
      // Only the empty part after a final slash (a folder) is allowed.
      if (slash == nullptr && part != name) return true;
      return false;
    }
    if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) return false;
    if (part[length - 1] == '.' || part[length - 1] == ' ') return false;
    if (is_device_name(part, length)) return false;
    if (slash == nullptr) return true;
    part = slash + 1;
  }
}

// Names already taken, found by the keyed hash of the folded name: the same first duplicate as
// comparing each name with every earlier one, without the quadratic cost.
struct NameSet {
  uint32_t* slots = nullptr;  // entry index + 1, 0 empty
  uint32_t mask = 0;
  explicit NameSet(uint32_t count) {
    uint32_t size = 16;
    while (size < 2 * count + 2) size *= 2;
    slots = static_cast<uint32_t*>(host_calloc(uint64_t{size} * sizeof(uint32_t)));
    mask = size - 1;
  }
  ~NameSet() { host_free(slots); }
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;
  // False when an equal name is already in; otherwise adds index.
  bool add(const ZipEntry* entries, uint32_t index) {
    uint32_t slot = static_cast<uint32_t>(zip_keyed_hash(entries[index].name)) & mask;
    while (slots[slot] != 0) {
      if (zip_names_equal(entries[slots[slot] - 1].name, entries[index].name)) return false;
      slot = (slot + 1) & mask;
    }
    slots[slot] = index + 1;
    return true;
  }
};

int32_t refuse(ZipArchive* archive, ZipEntry* table) {
  host_free(table);
  *archive = ZipArchive{};
  return -1;
}

}  // namespace

uint64_t zip_name_key() {
  static const uint64_t key = [] {
    constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
    std::random_device device;
    const uint64_t drawn = uint64_t{device()} << 32 ^ device();
    return 2 + drawn % (kPrime - 3);
  }();
  return key;
}

int32_t zip_fail(char* msg, uint32_t msg_size, const char* text) {
  Message m(msg, msg_size);
  m << text;
  return -1;
}

int32_t zip_open(ZipArchive* archive, const uint8_t* data, uint32_t size, char* msg, uint32_t msg_size) {
  *archive = ZipArchive{};
  Message m(msg, msg_size);
  if (data == nullptr || size < 22) return zip_fail(msg, msg_size, "The file is not a ZIP archive (too short).");

  uint32_t end = 0;
  bool found = false;
  const uint32_t lowest = size - 22 > 65535 ? size - 22 - 65535 : 0;
  for (uint32_t p = size - 22;; --p) {
    if (load_le32(data + p) == kZipEndSignature && uint64_t{p} + 22 + load_le16(data + p + 20) == size) {
      end = p;
      found = true;
      break;
    }
    if (p == lowest) break;
  }
  if (!found) return zip_fail(msg, msg_size, "The file is not a ZIP archive (no end of central directory).");
  const uint8_t* e = data + end;
  if (end >= 20 && load_le32(e - 20) == kZip64LocatorSignature) {
    return zip_fail(msg, msg_size, "The ZIP archive uses ZIP64 records, which qor64 does not read.");
  }
  if (load_le16(e + 4) != 0 || load_le16(e + 6) != 0 || load_le16(e + 8) != load_le16(e + 10)) {
    return zip_fail(msg, msg_size, "The ZIP archive spans several disks, which qor64 does not read.");
  }
  const uint32_t total = load_le16(e + 10);
  const uint32_t cd_size = load_le32(e + 12);
  const uint32_t cd_offset = load_le32(e + 16);
  if (total == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    return zip_fail(msg, msg_size, "The ZIP archive uses ZIP64 records, which qor64 does not read.");
  }
  if (uint64_t{cd_offset} + cd_size > end) return zip_fail(msg, msg_size, "The ZIP archive's central directory is damaged.");
  if (total > kZipMaxEntries) return zip_fail(msg, msg_size, "The ZIP archive has too many entries.");

  // Every record takes at least 46 bytes, so a larger count fails on the directory's size
  // before a record past this table could be stored.
  const uint32_t table_count = std::max<uint32_t>(1, std::min(total, cd_size / 46));
  ZipEntry* table = static_cast<ZipEntry*>(host_calloc(uint64_t{table_count} * sizeof(ZipEntry)));
  NameSet names(table_count);
  const uint8_t* cd = data + cd_offset;
  uint32_t q = 0;
  uint64_t running_total = 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < total; ++i) {
    const uint32_t record_bytes = zip_central_record_bytes(cd + q, cd_size - q);
    if (record_bytes == 0) {
      zip_fail(msg, msg_size, "The ZIP archive's central directory is damaged.");
      return refuse(archive, table);
    }
    const ZipCentralFields c = zip_central_fields(cd + q);
    const uint32_t name_length = c.name_length;
    if (name_length < 1 || name_length > 255) {
      zip_fail(msg, msg_size, "A name in the ZIP archive is empty or too long.");
      return refuse(archive, table);
    }
    ZipEntry& en = table[i];
    for (uint32_t k = 0; k < name_length; ++k) {
      const char ch = static_cast<char>(c.name[k]);
      if (ch == 0) {
        zip_fail(msg, msg_size, "A name in the ZIP archive holds a NUL byte.");
        return refuse(archive, table);
      }
      en.name[k] = ch == '\\' ? '/' : ch;
    }
    en.name[name_length] = 0;
    en.flags = c.flags;
    en.method = c.method;
    en.dos_time = c.dos_time;
    en.dos_date = c.dos_date;
    en.crc32 = c.crc32;
    en.compressed_size = c.compressed_size;
    en.uncompressed_size = c.uncompressed_size;
    en.local_header_offset = c.local_offset;
    en.folder = en.name[name_length - 1] == '/' ? 1 : 0;
    const char* name = en.name;

    if (en.compressed_size == 0xFFFFFFFF || en.uncompressed_size == 0xFFFFFFFF || en.local_header_offset == 0xFFFFFFFF) {
      m << "The ZIP archive uses ZIP64 sizes (" << name << ").";
      return refuse(archive, table);
    }
    if (c.disk_start != 0) {
      m << "The ZIP archive spans several disks (" << name << ").";
      return refuse(archive, table);
    }
    if ((en.flags & 0x41) != 0) {
      m << "The ZIP archive's entry " << name << " is encrypted.";
      return refuse(archive, table);
    }
    if (en.method != 0 && en.method != 8) {
      m << "The ZIP archive's entry " << name << " uses compression method " << uint32_t{en.method}
        << "; qor64 reads only stored (0) and deflated (8) entries.";
      return refuse(archive, table);
    }
    if (c.made_by_system == 3 && c.attribute_top >= 0xA0 && c.attribute_top <= 0xAF) {
      m << "The ZIP archive's entry " << name << " is a symbolic link.";
      return refuse(archive, table);
    }
    if (!is_safe_relative_path(name)) {
      m << "The ZIP archive's entry name " << name << " is not a safe relative path.";
      return refuse(archive, table);
    }
    if ((en.method == 0 && en.compressed_size != en.uncompressed_size) || (en.folder && en.uncompressed_size != 0)) {
      m << "The ZIP archive's entry " << name << " has inconsistent sizes.";
      return refuse(archive, table);
    }
    if ((!en.folder && en.uncompressed_size > kZipMaxEntryBytes) ||
        running_total + en.uncompressed_size > kZipMaxTotalBytes) {
      m << "The ZIP archive's entry " << name << " is too large.";
      return refuse(archive, table);
    }
    const uint32_t lo = en.local_header_offset;
    if (uint64_t{lo} + 30 > cd_offset || load_le32(data + lo) != kZipLocalSignature) {
      m << "The ZIP archive's local header of " << name << " is damaged.";
      return refuse(archive, table);
    }
    const uint8_t* local = data + lo;
    const uint32_t local_name_length = load_le16(local + 26), local_extra_length = load_le16(local + 28);
    const uint64_t local_end = uint64_t{lo} + 30 + local_name_length + local_extra_length;
    if (local_name_length != name_length || local_end > cd_offset ||
        std::memcmp(local + 30, c.name, name_length) != 0 || load_le16(local + 8) != en.method) {
      m << "The ZIP archive's local header of " << name << " disagrees with its central directory.";
      return refuse(archive, table);
    }
    en.data_offset = static_cast<uint32_t>(local_end);
    if (local_end + en.compressed_size > cd_offset) {
      m << "The ZIP archive's entry " << name << " leaves the archive.";
      return refuse(archive, table);
    }
    if (!names.add(table, i)) {
      m << "The ZIP archive holds the name " << name << " twice (ignoring case).";
      return refuse(archive, table);
    }
    running_total += en.uncompressed_size;
    ++count;
    q += record_bytes;
  }

  if (count > 1) {
    // Neighbours in local header order (archive order among equal offsets) must not overlap.
    uint32_t* order = static_cast<uint32_t*>(host_calloc(uint64_t{count} * sizeof(uint32_t)));
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order, order + count, [table](uint32_t a, uint32_t b) {
      if (table[a].local_header_offset != table[b].local_header_offset) {
        return table[a].local_header_offset < table[b].local_header_offset;
      }
      return a < b;
    });
    for (uint32_t k = 1; k < count; ++k) {
      const ZipEntry& earlier = table[order[k - 1]];
      const ZipEntry& later = table[order[k]];
      if (later.local_header_offset < uint64_t{earlier.data_offset} + earlier.compressed_size) {
        m << "The ZIP archive's entries overlap (" << later.name << ").";
        host_free(order);
        return refuse(archive, table);
      }
    }
    host_free(order);
  }

  archive->data = data;
  archive->data_size = size;
  archive->entries = table;
  archive->entry_count = count;
  return 0;
}

void zip_close(ZipArchive* archive) {
  if (archive == nullptr) return;
  host_free(archive->entries);
  *archive = ZipArchive{};
}

int32_t zip_find_path(const ZipArchive* archive, const char* path) {
  if (archive == nullptr || path == nullptr) return -1;
  for (uint32_t i = 0; i < archive->entry_count; ++i) {
    if (zip_names_equal(archive->entries[i].name, path)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t zip_find(const ZipArchive* archive, const char* name, uint32_t* prefix_length) {
  if (archive == nullptr || name == nullptr) return -1;
  int32_t found = -1;
  uint32_t found_prefix = 0;
  for (uint32_t i = 0; i < archive->entry_count; ++i) {
    const ZipEntry& en = archive->entries[i];
    if (en.folder) continue;
    const char* slash = std::strrchr(en.name, '/');
    const char* base = slash != nullptr ? slash + 1 : en.name;
    if (!zip_names_equal(base, name)) continue;
    if (found >= 0) return -2;
    found = static_cast<int32_t>(i);
    found_prefix = static_cast<uint32_t>(base - en.name);
  }
  if (found >= 0 && prefix_length != nullptr) *prefix_length = found_prefix;
  return found;
}

int32_t zip_read_entry(const ZipArchive* archive, uint32_t index, uint8_t* output, char* msg, uint32_t msg_size) {
  if (archive == nullptr || index >= archive->entry_count) {
    return zip_fail(msg, msg_size, "No such entry in the ZIP archive.");
  }
  const ZipEntry& en = archive->entries[index];
  Message m(msg, msg_size);
  const uint8_t* data = archive->data + en.data_offset;
  if (en.method == 8) {
    if (inflate_buffer(data, en.compressed_size, output, en.uncompressed_size, nullptr) != kInflateOk) {
      m << "The ZIP archive's entry " << en.name << " is damaged (its data do not inflate).";
      return -1;
    }
  } else if (en.uncompressed_size != 0) {
    std::memcpy(output, data, en.uncompressed_size);
  }
  if (crc32_update(0, output, en.uncompressed_size) != en.crc32) {
    m << "The ZIP archive's entry " << en.name << " is damaged (CRC-32 mismatch).";
    return -1;
  }
  return 0;
}
