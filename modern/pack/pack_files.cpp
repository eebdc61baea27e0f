// A pack's files: locating manifest.json in a folder or a ZIP, reading files by relative name
// (the folder through the host's UTF-16 files with 64-bit sizes), the safe-path check of the
// manifest's names, and the file table with its ASCII case-insensitive index.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_files_fs.h"
#include "host/host_pool.h"
#include "host/host_util.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_manifest_walk.h"
#include "modern/pack/pack_path.h"
#include "modern/pack/pack_reader.h"

namespace {

// The system code page for the path start-up hands over; UTF-8 for a manifest's names.
constexpr uint32_t kSystemCodePage = 0;
constexpr uint32_t kUtf8CodePage = 65001;

bool ends_with_manifest(const char* name, size_t n) {
  // "manifest.json" has 13 characters, so the length test comes first to keep the pointer inside
  // the name. The character before must be a slash, which turns away a name such as
  // "mymanifest.json".
  return n > 12 && pack_name_equal(name + n - 13, "manifest.json") && (n == 13 || name[n - 14] == '/');
}

int64_t tell64(std::FILE* f) {
#ifdef _WIN32
  // On Windows long has 32 bits, so plain ftell cannot report positions past 2 GB.
  return _ftelli64(f);
#else
  return ftello(f);
#endif
}

int32_t seek64(std::FILE* f, int64_t at, int whence) {
#ifdef _WIN32
  return _fseeki64(f, at, whence);
#else
  return fseeko(f, static_cast<off_t>(at), whence);
#endif
}

// folder + "/" + name in UTF-16; null when the name does not convert.
char16_t* join_path(const char16_t* folder, const char* name) {
  // The converted name is a separate allocation that is released below; the returned path belongs
  // to the caller, who frees it with host_free.
  char16_t* tail = host_to_wide(name, kUtf8CodePage);
  if (tail == nullptr) return nullptr;
  size_t a = 0, b = 0;
  while (folder[a] != 0) ++a;
  while (tail[b] != 0) ++b;
  // The two extra units are the slash and the terminating zero, which is not written below but
  // comes from the zeroed allocation. A folder of 4 units and a name of 13 take 19.
  auto* path = static_cast<char16_t*>(host_calloc((a + b + 2) * sizeof(char16_t)));
  std::memcpy(path, folder, a * sizeof(char16_t));
  path[a] = u'/';
  std::memcpy(path + a + 1, tail, b * sizeof(char16_t));
  host_free(tail);
  return path;
}

// Callers that want no reason may pass a null buffer or size 0.
void put(char* msg, uint32_t size, const char* text) {
  if (msg != nullptr && size > 0) std::snprintf(msg, size, "%s", text);
}

// Slots hold the entry number plus 1, so 0 can mean empty. The mask needs a power-of-two capacity
// and the probe needs a free slot to end on; pack_intern_file provides both. Equal names are not
// looked for here.
void index_insert(PackReader& p, int32_t entry) {
  uint32_t slot = static_cast<uint32_t>(pack_name_hash(p.files[entry].name) & (p.index_capacity - 1));
  while (p.index[slot] != 0) slot = (slot + 1) & (p.index_capacity - 1);
  p.index[slot] = entry + 1;
}

void two_lines(int32_t n, const char* reason) {
  char line[600];
  std::snprintf(line, sizeof line, "file %s", pack_reader.files[n].name);
  pack_warn(line);
  std::snprintf(line, sizeof line, "  skipped: %s", reason);
  pack_warn(line);
}

}  // namespace

// The acquire load pairs with the release store in pack_add_entry: a thread that sees the new
// count also sees the entry filled in. A number out of range gives null.
PackFileEntry* pack_entry(int32_t n) {
  const int32_t count = std::atomic_ref<int32_t>(pack_reader.file_count).load(std::memory_order_acquire);
  return n >= 0 && n < count ? &pack_reader.files[n] : nullptr;
}

// Follows the base links until an entry has none. A negative number comes back unchanged, but
// others are not checked against the count, so they must be valid.
int32_t pack_root_of(int32_t n) {
  while (n >= 0 && pack_reader.files[n].base >= 0) n = pack_reader.files[n].base;
  return n;
}

namespace {

// Shared by the messages built below: a later one overwrites an earlier one, so a caller that
// wants to keep the text must copy it.
char find_message[600];

// The sentence with the reason after it, in the static buffer the caller's message points at.
const char* with_reason(const char* sentence, const char* reason) {
  std::snprintf(find_message, sizeof find_message, "%s %s", sentence, reason);
  return find_message;
}

// The entry's name for a sentence: a NUL shown as "\0", cut to 200 bytes.
std::string shown_name(const ZipFileEntry& e) {
  std::string shown;
  for (uint32_t k = 0; k < e.name_length && shown.size() < 200; ++k) {
    if (e.name[k] == 0) shown += "\\0";
    else shown += e.name[k];
  }
  return shown;
}

// A ZIP whose names do not each mean one file is refused whole: two entries that fold to one
// name (the table and the lookup would see only the first), or a name that a NUL would cut into
// another.
const char* ambiguous_names(const ZipFile& archive) {
  for (uint64_t i = 0; i < archive.count; ++i) {
    const ZipFileEntry& e = archive.entries[i];
    // strlen stops at the first NUL, so a length that differs from the stored one reveals a NUL
    // inside the name.
    if (std::strlen(e.name) != e.name_length) {
      std::snprintf(find_message, sizeof find_message, "The ZIP's entry %s has a NUL in its name.",
                    shown_name(e).c_str());
      return find_message;
    }
    // An entry whose own name leads the lookup to a different index is a duplicate of that other
    // entry.
    if (zipf_find(&archive, e.name) != static_cast<int64_t>(i)) {
      std::snprintf(find_message, sizeof find_message, "The ZIP holds two entries named %s.", shown_name(e).c_str());
      return find_message;
    }
  }
  return nullptr;
}

}  // namespace

// Tries the path as a folder first and as a ZIP second, and leaves in pack_reader what
// pack_file_read_msg needs later: the wide path, the zip flag, the open archive and the prefix. On
// success the caller owns *bytes; on failure *message holds a sentence to show.
int32_t pack_find_manifest(const char* path, uint8_t** bytes, uint64_t* length, const char** message) {
  PackReader& p = pack_reader;
  *bytes = nullptr;
  *length = 0;
  const size_t n = path != nullptr ? std::strlen(path) : 0;
  // The copy below takes the terminating NUL too, so it writes at most 1024 bytes.
  if (n == 0 || n >= 1024) {
    *message = "The pack's path is empty or too long.";
    return -1;
  }
  std::memcpy(p.path, path, n + 1);
  // Strips trailing separators but keeps the first character: "packs/a//" becomes "packs/a", while
  // "/" stays as it is.
  for (size_t k = n; k > 1 && (p.path[k - 1] == '/' || p.path[k - 1] == '\\'); --k) p.path[k - 1] = 0;
  p.wide_path = host_to_wide(p.path, kSystemCodePage);
  if (p.wide_path == nullptr) {
    *message = "The pack's path is empty or too long.";
    return -1;
  }
  char16_t* probe = join_path(p.wide_path, "manifest.json");
  // Whether this file opens decides between folder and ZIP. A folder without a manifest therefore
  // goes on to the ZIP attempt and gets its message there.
  std::FILE* f = probe != nullptr ? host_open_read(probe) : nullptr;
  host_free(probe);
  if (f != nullptr) {
    int64_t size = -1;
    // The size is measured before anything is read, so an oversized manifest is refused without
    // loading it. If measuring fails, size stays -1 and the read below reports the trouble.
    if (seek64(f, 0, SEEK_END) == 0) size = tell64(f);
    std::fclose(f);
    p.zip = 0;
    if (size > static_cast<int64_t>(kPackManifestMostBytes)) {
      *message = kPackManifestTooLarge;
      return -1;
    }
    char reason[200];
    if (pack_read_file(nullptr, p.wide_path, "", "manifest.json", bytes, length, reason, sizeof reason) != 0) {
      *message = "manifest.json cannot be read.";
      return -1;
    }
    if (*length > kPackManifestMostBytes) {  // grown since it was measured
      host_free(*bytes);
      *bytes = nullptr;
      *length = 0;
      *message = kPackManifestTooLarge;
      return -1;
    }
    return 0;
  }
  char reason[200];
  if (zipf_open(&p.archive, p.wide_path, reason, sizeof reason) != 0) {
    // The ZIP reader's reason says what is wrong with a file that is there; for a folder or a
    // path that names nothing there is no ZIP to speak of.
    static constexpr char kNeither[] = "The pack has no manifest.json (neither a folder holding one nor a ZIP).";
    *message = host_fs().kind(p.wide_path) == kFsFile ? with_reason(kNeither, reason) : kNeither;
    return -1;
  }
  // Set as soon as the archive is open, so pack_files_free closes it even when one of the checks
  // below refuses the pack.
  p.zip = 1;
  // Comes before the manifest is chosen, since the choice and the later reads by name rely on each
  // name meaning one entry.
  if (const char* ambiguous = ambiguous_names(p.archive)) {
    *message = ambiguous;
    return -1;
  }
  int64_t chosen = -1;
  int32_t fewest = 0;
  for (uint64_t i = 0; i < p.archive.count; ++i) {
    const char* name = p.archive.entries[i].name;
    const size_t len = std::strlen(name);
    if (!ends_with_manifest(name, len)) continue;
    int32_t slashes = 0;
    for (size_t k = 0; k < len; ++k) slashes += name[k] == '/';
    // The manifest nearest the root wins, and the first among equals: of "a/b/manifest.json",
    // "x/manifest.json" and "y/manifest.json" the second is taken.
    if (chosen < 0 || slashes < fewest) {
      chosen = static_cast<int64_t>(i);
      fewest = slashes;
    }
  }
  if (chosen < 0) {
    *message = "The ZIP holds no manifest.json.";
    return -1;
  }
  const char* name = p.archive.entries[chosen].name;
  const size_t len = std::strlen(name);
  // Taking off the 13 characters of "manifest.json" leaves a prefix of at most 1023 characters, or
  // 1024 bytes with its NUL.
  if (len > 1036) {
    *message = "The ZIP's manifest.json lies too deep.";
    return -1;
  }
  // The prefix keeps its trailing slash, so names can be appended directly: "mods/manifest.json"
  // leaves "mods/". A manifest at the root leaves an empty prefix.
  std::memcpy(p.zip_prefix, name, len - 13);
  p.zip_prefix[len - 13] = 0;
  if (p.archive.entries[chosen].uncompressed_size > kPackManifestMostBytes) {
    *message = kPackManifestTooLarge;
    return -1;
  }
  if (zipf_read(&p.archive, static_cast<uint64_t>(chosen), kPackManifestMostBytes, bytes, length, reason,
                sizeof reason) != 0) {
    *message = with_reason("The ZIP's manifest.json cannot be read.", reason);
    return -1;
  }
  return 0;
}

// With an archive the file is looked up under zip_prefix and folder is ignored; without one it is
// opened under folder and zip_prefix is ignored. On success the caller owns *bytes and frees it
// with host_free; on failure msg holds a short reason.
int32_t pack_read_file(ZipFile* archive, const char16_t* folder, const char* zip_prefix, const char* name,
                       uint8_t** bytes, uint64_t* length, char* msg, uint32_t msg_size) {
  *bytes = nullptr;
  *length = 0;
  if (archive != nullptr) {
    char full[2050];
    // snprintf returns the length the full name would need, so a name that does not fit is refused
    // instead of being looked up in a shortened form.
    if (std::snprintf(full, sizeof full, "%s%s", zip_prefix, name) >= static_cast<int>(sizeof full)) {
      put(msg, msg_size, "not in the ZIP");
      return -1;
    }
    const int64_t index = zipf_find(archive, full);
    if (index < 0) {
      put(msg, msg_size, "not in the ZIP");
      return -1;
    }
    return zipf_read(archive, static_cast<uint64_t>(index), kZipfReadCeilingBytes, bytes, length, msg, msg_size) == 0
               ? 0
               : -1;
  }
  char16_t* path = folder != nullptr ? join_path(folder, name) : nullptr;
  std::FILE* f = path != nullptr ? host_open_read(path) : nullptr;
  host_free(path);
  if (f == nullptr) {
    put(msg, msg_size, "cannot be opened");
    return -1;
  }
  // Stays -1 when the end cannot be reached or the position cannot be told, and the next test
  // refuses that.
  int64_t size = -1;
  if (seek64(f, 0, SEEK_END) == 0) size = tell64(f);
  // Whole-file reads stop where the ZIP reader's do: nothing in a pack is read near this big.
  if (size < 0 || static_cast<uint64_t>(size) > kZipfReadCeilingBytes || seek64(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    put(msg, msg_size, "cannot be read");
    return -1;
  }
  // The extra byte keeps the request above zero for an empty file and leaves a zero after the
  // contents. *length does not count it.
  auto* buffer = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(size) + 1));
  const size_t got = size > 0 ? std::fread(buffer, 1, static_cast<size_t>(size), f) : 0;
  std::fclose(f);
  // A file that delivers fewer bytes than measured counts as unreadable, so callers do not get a
  // partly filled buffer.
  if (got != static_cast<size_t>(size)) {
    host_free(buffer);
    put(msg, msg_size, "cannot be read");
    return -1;
  }
  *bytes = buffer;
  *length = static_cast<uint64_t>(size);
  return 0;
}

// Appends without looking for an equal name and without touching the index; pack_intern_file does
// both around this call. The name is copied, so the caller's string may go away afterwards.
int32_t pack_add_entry(const char* name) {
  PackReader& p = pack_reader;
  // Band threads read the table's pointer unlocked: it is written only when the table moves,
  // which pack_reserve_variants keeps from happening during a compose.
  if (p.file_count == p.file_capacity) p.files = pack_grow(p.files, p.file_count, &p.file_capacity);
  PackFileEntry& e = p.files[p.file_count];
  e = PackFileEntry{};
  const size_t n = std::strlen(name);
  e.name = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(e.name, name, n);
  // 0 is a valid entry number, so the links need -1 to say none.
  e.lru_newer = e.lru_older = -1;
  e.base = -1;
  const int32_t index = p.file_count;
  // The count is raised last: pack_entry lets other threads reach the entry from this moment on,
  // so its fields must be complete before it.
  std::atomic_ref<int32_t>(p.file_count).store(index + 1, std::memory_order_release);
  return index;
}

// Returns the entry number for the name, adding the file when it is new, so that repeated mentions
// in a manifest share one entry.
int32_t pack_intern_file(const char* name) {
  PackReader& p = pack_reader;
  // Keeps the index at most half full, which leaves an empty slot for probes to stop at. With
  // capacity 256 the 128th file still fits; once 128 entries exist the next call doubles it to
  // 512.
  if (p.index_capacity < 2 * static_cast<uint32_t>(p.file_count) + 2) {
    const uint32_t capacity = p.index_capacity == 0 ? 256 : p.index_capacity * 2;
    host_free(p.index);
    p.index = static_cast<int32_t*>(host_calloc(uint64_t{capacity} * sizeof(int32_t)));
    p.index_capacity = capacity;
    // Slot positions depend on the capacity, so the index is built again from the table. Entries
    // with a base are left out and cannot be found by name.
    for (int32_t i = 0; i < p.file_count; ++i)
      if (p.files[i].base < 0) index_insert(p, i);
  }
  uint32_t slot = static_cast<uint32_t>(pack_name_hash(name) & (p.index_capacity - 1));
  while (p.index[slot] != 0) {
    ++p.index_probes;
    const int32_t entry = p.index[slot] - 1;
    if (pack_name_equal(p.files[entry].name, name)) return entry;
    // Steps to the next slot and wraps at the end, the same way index_insert does; the two must
    // agree or existing files would be missed.
    slot = (slot + 1) & (p.index_capacity - 1);
  }
  const int32_t entry = pack_add_entry(name);
  // The slot found above is still the right one, because pack_add_entry may move the file table
  // but not the index.
  p.index[slot] = entry + 1;
  return entry;
}

// Returns -1 without a warning when the value is absent, -2 with a warning when it is refused, and
// otherwise the entry number. Callers can thus tell a missing name from a bad one.
int32_t pack_read_path(const JsonDocument*, const JsonNode* value, const char* context) {
  if (value == nullptr) return -1;
  char line[600];
  if (json_kind(value) != kJsonString) {
    std::snprintf(line, sizeof line, "%s: a file name that is not a safe relative path: (not a string)", context);
    pack_warn(line);
    return -2;
  }
  std::string path;
  if (!pack_safe_path(json_string(value, ""), json_text_length(value), &path)) {
    std::snprintf(line, sizeof line, "%s: a file name that is not a safe relative path: %s", context,
                  json_string(value, ""));
    pack_warn(line);
    return -2;
  }
  // Interns the path that pack_safe_path wrote, not the manifest's raw text.
  return pack_intern_file(path.c_str());
}

const char* pack_image_name(int32_t n) {
  if (pack_reader.loaded == 0) return nullptr;
  const PackFileEntry* e = pack_entry(n);
  return e != nullptr ? e->name : nullptr;
}

// Reports a failure without marking the file or warning, and takes no lock itself. pack_file_read
// adds both.
int32_t pack_file_read_msg(int32_t n, uint8_t** bytes, uint64_t* length, char* msg, uint32_t msg_size) {
  *bytes = nullptr;
  *length = 0;
  PackReader& p = pack_reader;
  const PackFileEntry* e = p.loaded != 0 ? pack_entry(n) : nullptr;
  if (e == nullptr || std::atomic_ref<uint8_t>(const_cast<uint8_t&>(e->failed)).load(std::memory_order_acquire) != 0) {
    put(msg, msg_size, "not readable");
    return -1;
  }
  return pack_read_file(p.zip != 0 ? &p.archive : nullptr, p.wide_path, p.zip_prefix, e->name, bytes, length, msg,
                        msg_size);
}

// For callers that already hold the pack stripe where it is needed; it takes no lock itself.
void pack_file_fail_held(int32_t n, const char* reason) {
  if (pack_reader.loaded == 0) return;
  PackFileEntry* e = pack_entry(n);
  if (e == nullptr) return;
  std::atomic_ref<uint8_t> failed(e->failed);
  // The first failure sets the flag and writes the warning; later ones return here, so a file is
  // not reported again while its flag stands.
  if (failed.load(std::memory_order_acquire) != 0) return;
  failed.store(1, std::memory_order_release);
  two_lines(n, reason);
}

void pack_file_fail(int32_t n, const char* reason) {
  // The stripe is taken only on pool threads; elsewhere the work runs without it.
  const bool locked = compose_self().on_pool != 0;
  if (locked) host_stripe_lock(kPackStripe);
  pack_file_fail_held(n, reason);
  if (locked) host_stripe_unlock(kPackStripe);
}

int32_t pack_file_read(int32_t n, uint8_t** bytes, uint64_t* length) {
  *bytes = nullptr;
  *length = 0;
  const PackFileEntry* e = pack_reader.loaded != 0 ? pack_entry(n) : nullptr;
  // A first look without the lock, so files known to have failed cost no waiting.
  // pack_file_read_msg looks again under the lock, since another thread may have marked the file
  // in between.
  if (e == nullptr || std::atomic_ref<uint8_t>(const_cast<uint8_t&>(e->failed)).load(std::memory_order_acquire) != 0)
    return -1;
  const bool locked = compose_self().on_pool != 0;
  if (locked) host_stripe_lock(kPackStripe);
  char reason[200];
  int32_t r = pack_file_read_msg(n, bytes, length, reason, sizeof reason);
  // The variant without a lock is needed here, because pack_file_fail would ask for the stripe
  // this thread may already hold.
  if (r != 0) pack_file_fail_held(n, reason);
  if (locked) host_stripe_unlock(kPackStripe);
  return r;
}

int32_t pack_manifest_files(const char* text, uint64_t length, void (*callback)(void*, const char*), void* context) {
  return pack_manifest_walk_paths(reinterpret_cast<const uint8_t*>(text), length, callback, context);
}

// No other thread may be using the table or the archive at this point, since readers take pointers
// into both without holding them alive.
void pack_files_free() {
  PackReader& p = pack_reader;
  // The names are separate allocations reached through the table, so they go before the table
  // itself and before the count is cleared.
  for (int32_t i = 0; i < p.file_count; ++i) host_free(p.files[i].name);
  host_free(p.files);
  host_free(p.index);
  if (p.zip != 0) zipf_close(&p.archive);
  p.files = nullptr;
  p.index = nullptr;
  p.file_count = p.file_capacity = 0;
  // With capacity 0 the next pack_intern_file starts a fresh index of 256 slots instead of probing
  // the freed one.
  p.index_capacity = 0;
  p.index_probes = 0;
}
