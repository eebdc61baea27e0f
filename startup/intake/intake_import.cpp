// Copying an edition into its archive in GameData. The new archive is written as a partial file,
// read back and compared with what was chosen, and only then moved over the old one in one step,
// so GameData holds the old archive or the new one whole at every moment. Files of a folder are
// streamed through one buffer on the way in and on the way back, so the memory the import needs
// does not grow with the edition.
#include <cstring>
#include <string>
#include <vector>

#include "formats/inflate.h"
#include "host/host_api.h"
#include "host/host_find.h"
#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

constexpr uint64_t kZipByteLimit = 4294967294u;
constexpr uint32_t kZipEntryLimit = 65535;
constexpr uint64_t kWritePiece = 1073741824;  // 1 GiB
constexpr uint64_t kDirectoryFirst = 65536;
constexpr uint16_t kVersion = 20;
constexpr uint16_t kUtf8Names = 0x0800;
// Every entry is dated 1980-01-01 00:00, the first day a DOS date can hold: zip tools read a zero date as day 0
// of month 0, and one fixed date keeps the archive of the same files the same bytes.
constexpr uint16_t kDosDate = 1 << 5 | 1;  // year 0 (1980), month 1, day 1
constexpr uint16_t kDosTime = 0;
constexpr char kPartialName[] = "qor64-import-partial.zip";

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void fail(ImportZipWriter* writer, bool limit) {
  writer->failed = 1;
  if (limit) writer->too_large = 1;
}

// Copies the file at path into the archive through the caller's buffer; the CRC-32 and size so far.
void copy_file(ImportZipWriter* writer, const char16_t* path, uint32_t* crc, uint64_t* size) {
  const StartupSystemOps& ops = startup_system();
  const intptr_t file = writer->copy_buffer != nullptr && path != nullptr ? ops.open_read(path) : -1;
  if (file == -1) {
    fail(writer, false);
    return;
  }
  for (;;) {
    const int32_t got = ops.read_piece(file, writer->copy_buffer, kImportCopyBufferBytes);
    if (got < 0) {
      fail(writer, false);
      break;
    }
    if (got == 0) break;
    *crc = crc32_update(*crc, writer->copy_buffer, static_cast<uint32_t>(got));
    intake_zip_write(writer, writer->copy_buffer, static_cast<uint32_t>(got));
    *size += static_cast<uint32_t>(got);
    if (*size > kZipByteLimit) fail(writer, true);
    if (writer->failed) break;
  }
  ops.close_file(file);
}

bool grow_directory(ImportZipWriter* writer, uint64_t more) {
  const uint64_t need = writer->directory_length + more;
  if (need <= writer->directory_capacity) return true;
  uint64_t capacity = writer->directory_capacity == 0 ? kDirectoryFirst : writer->directory_capacity * 2;
  while (capacity < need) capacity *= 2;
  uint8_t* grown = static_cast<uint8_t*>(host_calloc(capacity));
  if (grown == nullptr) return false;
  if (writer->directory_length != 0) std::memcpy(grown, writer->directory, writer->directory_length);
  host_free(writer->directory);
  writer->directory = grown;
  writer->directory_capacity = capacity;
  return true;
}

std::u16string without_trailing_separators(const char16_t* path) {
  std::u16string text(path);
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  return text;
}

// 1 when both paths resolve to one file.
bool same_file(const char16_t* a, const char16_t* b) {
  char16_t x[260];
  char16_t y[260];
  if (intake_final_path(a, x) != 0 || intake_final_path(b, y) != 0) return false;
  size_t i = 0;
  for (; x[i] != 0 && y[i] != 0; ++i) {
    const char16_t p = x[i] >= u'A' && x[i] <= u'Z' ? static_cast<char16_t>(x[i] + 32) : x[i];
    const char16_t q = y[i] >= u'A' && y[i] <= u'Z' ? static_cast<char16_t>(y[i] + 32) : y[i];
    if (p != q) return false;
  }
  return x[i] == y[i];
}

// Writes the chosen set into the partial file; 0, 1 when it cannot be made, or -1 after deleting it.
// Files the set names by path stream through one buffer, their CRC-32 taken on the way; directory
// gets the central directory written, which the read-back checks the file against.
int32_t write_partial(const IntakeFileSet* set, const char16_t* partial, std::vector<uint8_t>* directory) {
  const StartupSystemOps& ops = startup_system();
  ImportZipWriter writer{};
  writer.file = ops.create_file(partial);
  if (writer.file == -1) return 1;
  writer.copy_buffer = static_cast<uint8_t*>(host_calloc(kImportCopyBufferBytes));
  for (int32_t n = 0; n < set->count; ++n) {
    const IntakeFile& file = set->entries[n];
    intake_zip_add(&writer, file.name, file.path != nullptr ? nullptr : file.data, file.size, file.path);
  }
  intake_zip_finish(&writer);
  const bool ok = !writer.failed && ops.flush_file(writer.file) == 0;
  ops.close_file(writer.file);
  if (ok) directory->assign(writer.directory, writer.directory + writer.directory_length);
  host_free(writer.copy_buffer);
  host_free(writer.directory);
  if (ok) return 0;
  ops.delete_file(partial);
  return -1;
}

uint32_t get16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// The partial file read back in pieces, front to back.
class PartialReader {
 public:
  explicit PartialReader(const char16_t* path) {
    buffer_ = static_cast<uint8_t*>(host_calloc(kImportCopyBufferBytes));
    if (buffer_ != nullptr) file_ = startup_system().open_read(path);
  }
  ~PartialReader() {
    if (file_ != -1) startup_system().close_file(file_);
    host_free(buffer_);
  }
  PartialReader(const PartialReader&) = delete;
  PartialReader& operator=(const PartialReader&) = delete;

  bool open() const { return file_ != -1; }
  // The next n bytes are exactly these.
  bool expect(const uint8_t* bytes, uint64_t n) {
    while (n > 0) {
      const uint32_t got = take(n);
      if (got == 0 || std::memcmp(buffer_ + at_, bytes, got) != 0) return false;
      at_ += got;
      bytes += got;
      n -= got;
    }
    return true;
  }
  // The CRC-32 of the next n bytes; false when the file ends first.
  bool crc(uint64_t n, uint32_t* out) {
    uint32_t value = 0;
    while (n > 0) {
      const uint32_t got = take(n);
      if (got == 0) return false;
      value = crc32_update(value, buffer_ + at_, got);
      at_ += got;
      n -= got;
    }
    *out = value;
    return true;
  }
  // Nothing follows.
  bool at_end() { return take(1) == 0; }

 private:
  // Bytes held from at_, at most n, reading a new piece when none are; 0 at the end or on failure.
  uint32_t take(uint64_t n) {
    if (at_ == held_) {
      at_ = held_ = 0;
      const int32_t got = startup_system().read_piece(file_, buffer_, kImportCopyBufferBytes);
      if (got <= 0) return 0;
      held_ = static_cast<uint32_t>(got);
    }
    const uint32_t have = held_ - at_;
    return n < have ? static_cast<uint32_t>(n) : have;
  }

  uint8_t* buffer_ = nullptr;
  intptr_t file_ = -1;
  uint32_t at_ = 0, held_ = 0;
};

// The partial file read back whole, in pieces: every entry's local header is the one its central
// record implies, its bytes have the CRC-32 taken while they were written, the names and sizes are
// the chosen files' in order, and the central directory and its end record follow as written.
bool partial_matches(const char16_t* partial, const IntakeFileSet* chosen, const std::vector<uint8_t>& directory) {
  PartialReader reader(partial);
  if (!reader.open()) return false;
  size_t at = 0;
  for (int32_t n = 0; n < chosen->count; ++n) {
    if (directory.size() - at < 46) return false;
    const uint8_t* record = directory.data() + at;
    const uint32_t name_length = get16(record + 28);
    if (get32(record) != 0x02014B50 || directory.size() - at - 46 < name_length) return false;
    const IntakeFile& file = chosen->entries[n];
    const uint32_t crc = get32(record + 16);
    const uint32_t size = get32(record + 24);
    if (size != file.size || name_length != std::strlen(file.name) ||
        std::memcmp(record + 46, file.name, name_length) != 0)
      return false;
    uint8_t local[30] = {};
    put32(local, 0x04034B50);
    std::memcpy(local + 4, record + 6, 10);   // version needed, flags, method, time and date
    std::memcpy(local + 14, record + 16, 12); // CRC-32 and both sizes
    put16(local + 26, name_length);
    uint32_t read_crc = 0;
    if (!reader.expect(local, sizeof local) || !reader.expect(record + 46, name_length) ||
        !reader.crc(size, &read_crc) || read_crc != crc)
      return false;
    at += 46 + name_length;
  }
  if (at != directory.size()) return false;
  uint64_t directory_offset = 0;
  for (int32_t n = 0; n < chosen->count; ++n)
    directory_offset += 30 + std::strlen(chosen->entries[n].name) + chosen->entries[n].size;
  uint8_t end[22] = {};
  put32(end, 0x06054B50);
  put16(end + 8, static_cast<uint32_t>(chosen->count));
  put16(end + 10, static_cast<uint32_t>(chosen->count));
  put32(end + 12, static_cast<uint32_t>(directory.size()));
  put32(end + 16, static_cast<uint32_t>(directory_offset));
  return reader.expect(directory.data(), directory.size()) && reader.expect(end, sizeof end) && reader.at_end();
}

}  // namespace

// --- The writer ------------------------------------------------------------------------------

void intake_zip_write(ImportZipWriter* writer, const uint8_t* bytes, uint64_t count) {
  while (!writer->failed && count > 0) {
    const uint32_t piece = static_cast<uint32_t>(count < kWritePiece ? count : kWritePiece);
    const int32_t done = startup_system().write_file(writer->file, bytes, piece);
    if (done < 0 || static_cast<uint32_t>(done) != piece) {
      fail(writer, false);
      return;
    }
    writer->written += piece;
    bytes += piece;
    count -= piece;
  }
  if (writer->written > kZipByteLimit) fail(writer, true);
}

void intake_zip_add(ImportZipWriter* writer, const char* name, const uint8_t* data, uint32_t size,
                    const char16_t* path) {
  if (writer->failed) return;
  const size_t name_length = std::strlen(name);
  if (name_length == 0 || name_length > 65535) return fail(writer, false);
  if (writer->entry_count >= kZipEntryLimit) return fail(writer, true);
  const uint32_t offset = static_cast<uint32_t>(writer->written);
  uint8_t local[30] = {};
  put32(local, 0x04034B50);
  put16(local + 4, kVersion);
  put16(local + 6, kUtf8Names);
  put16(local + 10, kDosTime);
  put16(local + 12, kDosDate);
  put16(local + 26, static_cast<uint32_t>(name_length));
  intake_zip_write(writer, local, sizeof local);
  intake_zip_write(writer, reinterpret_cast<const uint8_t*>(name), name_length);
  if (writer->failed) return;

  uint32_t crc = 0;
  uint64_t length = 0;
  if (data != nullptr) {
    crc = crc32_update(0, data, size);  // known before the bytes go out, so no data descriptor is needed
    intake_zip_write(writer, data, size);
    length = size;
  } else {
    copy_file(writer, path, &crc, &length);
  }
  if (writer->failed) return;

  // The CRC-32 and sizes go into the local header in place; the file's end stays where it was.
  uint8_t sizes[12];
  put32(sizes, crc);
  put32(sizes + 4, static_cast<uint32_t>(length));
  put32(sizes + 8, static_cast<uint32_t>(length));
  const StartupSystemOps& ops = startup_system();
  if (ops.seek_file(writer->file, static_cast<uint64_t>(offset) + 14) != 0 ||
      ops.write_file(writer->file, sizes, sizeof sizes) != static_cast<int32_t>(sizeof sizes) ||
      ops.seek_file(writer->file, writer->written) != 0)
    return fail(writer, false);

  if (!grow_directory(writer, 46 + name_length)) return fail(writer, false);
  uint8_t* record = writer->directory + writer->directory_length;
  std::memset(record, 0, 46);
  put32(record, 0x02014B50);
  put16(record + 4, kVersion);
  put16(record + 6, kVersion);
  put16(record + 8, kUtf8Names);
  put16(record + 12, kDosTime);
  put16(record + 14, kDosDate);
  put32(record + 16, crc);
  put32(record + 20, static_cast<uint32_t>(length));
  put32(record + 24, static_cast<uint32_t>(length));
  put16(record + 28, static_cast<uint32_t>(name_length));
  put32(record + 42, offset);
  std::memcpy(record + 46, name, name_length);
  writer->directory_length += 46 + name_length;
  ++writer->entry_count;
}

void intake_zip_finish(ImportZipWriter* writer) {
  if (writer->failed) return;
  const uint32_t directory_offset = static_cast<uint32_t>(writer->written);
  intake_zip_write(writer, writer->directory, writer->directory_length);
  uint8_t end[22] = {};
  put32(end, 0x06054B50);
  put16(end + 8, writer->entry_count & 0xFFFF);
  put16(end + 10, writer->entry_count & 0xFFFF);
  put32(end + 12, static_cast<uint32_t>(writer->directory_length));
  put32(end + 16, directory_offset);
  intake_zip_write(writer, end, sizeof end);
}

// --- The import ------------------------------------------------------------------------------

int32_t intake_import(const char16_t* program_folder, uint32_t kind, const char16_t* source, char16_t out_path[260],
                      int32_t* out_copied, char* msg, uint32_t msg_size) {
  out_path[0] = 0;
  *out_copied = 0;
  const StartupSystemOps& ops = startup_system();
  if (kind >= kIntakeKindCount || source == nullptr || source[0] == 0 || startup_u16_length(source) >= 260)
    return intake_message(msg, msg_size, "The location of the files is empty or too long.");
  if (ops.path_kind(source) == 0) return intake_path_message(msg, msg_size, "%s cannot be found.", source, nullptr);

  IntakeFileSet chosen{};
  if (intake_collect_file_paths(kind, source, &chosen, msg, msg_size) != 0) return -1;

  char16_t archive[260] = {};
  const bool existed = intake_find_in_gamedata(program_folder, intake_kind_zip_name(kind), archive) == 1;
  if (existed) {
    bool same = same_file(source, archive);
    if (!same) {
      IntakeFileSet held{};
      char ignored[600];
      same = intake_collect_files(kind, archive, &held, ignored, sizeof ignored) == 0 &&
             intake_fileset_equal(&chosen, &held);
      intake_fileset_free(&held);
    }
    if (same) {
      intake_fileset_free(&chosen);
      startup_u16_copy(out_path, 260, archive);
      return 0;
    }
  }

  int32_t result = -1;
  char16_t found[260];
  std::u16string gamedata;
  if (intake_gamedata_folder(program_folder, 0, found) == 0) {
    gamedata = found;
  } else {
    gamedata = without_trailing_separators(program_folder) + u"\\GameData";
  }
  const std::u16string base = without_trailing_separators(gamedata.c_str());
  const std::u16string partial = base + u"\\" + std::u16string(kPartialName, kPartialName + sizeof kPartialName - 1);
  std::u16string target = archive;
  if (!existed) {
    const char* zip_name = intake_kind_zip_name(kind);
    target = base + u"\\" + std::u16string(zip_name, zip_name + std::strlen(zip_name));
  }
  if (gamedata.size() >= 260) {
    intake_path_message(msg, msg_size, "The folder %s has too long a name.", program_folder, nullptr);
  } else if (host_original_dir_test(program_folder) || !intake_write_check(gamedata.c_str())) {
    intake_kind_message(msg, msg_size,
                        "The %s files could not be copied: the GameData folder in %s cannot be written. Move qor64 "
                        "to a folder you can write to.",
                        kind, program_folder);
  } else if (target.size() >= 260 || partial.size() >= 260) {
    intake_path_message(msg, msg_size, "The folder %s has too long a name.", gamedata.c_str(), nullptr);
  } else {
    ops.delete_file(partial.c_str());  // what an interrupted import left
    std::vector<uint8_t> directory;
    const int32_t written = write_partial(&chosen, partial.c_str(), &directory);
    if (written == 1) {
      intake_kind_message(msg, msg_size, "The %s files could not be copied: no file can be made in GameData in %s.",
                          kind, program_folder);
    } else if (written != 0) {
      intake_kind_message(msg, msg_size, "The %s files could not be copied into GameData in %s (the disk may be full).",
                          kind, program_folder);
    } else if (!partial_matches(partial.c_str(), &chosen, directory)) {
      ops.delete_file(partial.c_str());
      intake_kind_message(msg, msg_size,
                          "The copy of the %s files in GameData in %s does not match the files chosen; nothing was "
                          "changed.",
                          kind, program_folder);
    } else if (ops.move_replace(partial.c_str(), target.c_str()) != 0) {
      ops.delete_file(partial.c_str());
      intake_kind_message(msg, msg_size, "The copy of the %s files could not be put in place in GameData in %s.",
                          kind, program_folder);
    } else {
      startup_u16_copy(out_path, 260, target.c_str());
      *out_copied = 1;
      result = 0;
    }
  }
  intake_fileset_free(&chosen);
  return result;
}
