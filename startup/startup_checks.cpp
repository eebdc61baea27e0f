// The checks start-up makes of the located Windows data, the save and dump folders and the VGA
// system font before anything is built on them, and the whole-file reader of the start-up
// sequence. A refusal is one sentence for the fatal box; the paths in it are code page 1252.
#include <string>

#include "formats/zip_memory.h"
#include "host/host_api.h"
#include "host/host_files.h"
#include "host/host_find.h"
#include "host/host_interface.h"
#include "startup/intake/intake.h"
#include "startup/startup_entry.h"
#include "startup/startup_system.h"

namespace {

constexpr const char* kOriginalRefused =
    "The data directory %s is refused: qor64 never runs in the original game directory (original\\QORWIN). Copy "
    "the game's files to another directory and pass it with --data.";
constexpr const char* kOriginalLeadsTo =
    "The data directory leads to %s and is refused: qor64 never runs in the original game directory "
    "(original\\QORWIN). Copy the game's files to another directory and pass it with --data.";
constexpr const char* kNoProgram =
    "The data directory %s has no qor.exe. qor64 needs your own copy of Qorvania for Windows (the pinned qor.exe and "
    "its data files).";
constexpr const char* kProgramUnreadable = "qor.exe in %s cannot be read.";
constexpr const char* kProgramSize = "qor.exe in %s is not the pinned version (its size is not 832,512 bytes).";
constexpr const char* kProgramDigest = "qor.exe in %s is not the pinned version (its SHA-256 differs).";
constexpr const char* kZipUnusable = "The ZIP file %s cannot be used.";

// One read of the whole remainder: the system hands a disk file over in one piece, so anything
// less means the file changed or failed under us.
bool read_whole(intptr_t file, uint8_t* data, uint32_t size) {
  return startup_system().read_piece(file, data, size) == static_cast<int32_t>(size);
}

// The listing only has to start: a folder the system will not list cannot serve the game.
int32_t stop_at_first(void*, const char16_t*, int32_t) { return 1; }

}  // namespace

uint8_t* startup_read_file(const char16_t* path, uint32_t limit, uint32_t* size) {
  const StartupSystemOps& ops = startup_system();
  int32_t missing = 0;
  const intptr_t file = ops.open_read_status(path, &missing);
  if (file == -1) return nullptr;
  uint8_t* data = nullptr;
  const int64_t length = ops.open_file_size(file);
  if (length >= 1 && static_cast<uint64_t>(length) <= limit) {
    if (size != nullptr) *size = static_cast<uint32_t>(length);
    data = static_cast<uint8_t*>(host_try_calloc(static_cast<uint64_t>(length)));
    if (data != nullptr && !read_whole(file, data, static_cast<uint32_t>(length))) {
      host_free(data);
      data = nullptr;
    }
  }
  ops.close_file(file);
  return data;
}

int32_t startup_check_data_folder(const char16_t* folder, char16_t full_path[260], uint8_t** image, uint32_t* size,
                                  char* msg, uint32_t msg_size) {
  *image = nullptr;
  *size = 0;
  full_path[0] = 0;
  const StartupSystemOps& ops = startup_system();
  std::u16string path;
  if (ops.full_path(folder, &path) != 0 || path.empty() || path.size() > 259)
    return intake_path_message(msg, msg_size, "The data directory name is not valid or too long: %s", folder,
                               nullptr);
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  path.copy(full_path, path.size());
  full_path[path.size()] = 0;

  if (host_original_dir_test(full_path))
    return intake_path_message(msg, msg_size, kOriginalRefused, full_path, nullptr);
  if (ops.path_kind(full_path) != 2)
    return intake_path_message(msg, msg_size, "The data directory %s does not exist.", full_path, nullptr);
  char16_t final_path[260];
  if (intake_final_path(full_path, final_path) != 0)
    return intake_path_message(msg, msg_size, "The data directory %s cannot be opened.", full_path, nullptr);
  if (host_original_dir_test(final_path))
    return intake_path_message(msg, msg_size, kOriginalLeadsTo, final_path, nullptr);
  const std::u16string pattern = path + u"\\*";
  if (ops.list_folder(pattern.c_str(), stop_at_first, nullptr) != 0)
    return intake_path_message(msg, msg_size, "The data directory %s cannot be read.", full_path, nullptr);
  if (host_set_data_folder(full_path) != 0)
    return intake_path_message(msg, msg_size, "The data directory name is too long: %s", full_path, nullptr);

  const std::u16string program = path + u"\\qor.exe";
  int32_t missing = 0;
  const intptr_t file = ops.open_read_status(program.c_str(), &missing);
  if (file == -1)
    return intake_path_message(msg, msg_size, missing ? kNoProgram : kProgramUnreadable, full_path, nullptr);
  const int64_t length = ops.open_file_size(file);
  if (length != kIntakeWindowsExeSize) {
    ops.close_file(file);
    return intake_path_message(msg, msg_size, length < 0 ? kProgramUnreadable : kProgramSize, full_path, nullptr);
  }
  uint8_t* data = static_cast<uint8_t*>(host_try_calloc(kIntakeWindowsExeSize));
  const bool read = data != nullptr && read_whole(file, data, kIntakeWindowsExeSize);
  ops.close_file(file);
  if (!read) {
    host_free(data);
    return intake_path_message(msg, msg_size, kProgramUnreadable, full_path, nullptr);
  }
  if (!intake_check_program(data, kIntakeWindowsExeSize, 0)) {
    host_free(data);
    return intake_path_message(msg, msg_size, kProgramDigest, full_path, nullptr);
  }
  *image = data;
  *size = kIntakeWindowsExeSize;
  return 0;
}

int32_t startup_check_data_zip(const char16_t* zip_path, const uint8_t* zip_bytes, uint32_t zip_size,
                               uint8_t** image, uint32_t* size, char* msg, uint32_t msg_size) {
  *image = nullptr;
  *size = 0;
  ZipArchive archive{};
  char reason[600];
  if (zip_open(&archive, zip_bytes, zip_size, reason, sizeof reason) != 0)
    return intake_path_message(msg, msg_size, kZipUnusable, zip_path, nullptr);
  uint32_t prefix = 0;
  const int32_t index = zip_find(&archive, "qor.exe", &prefix);
  if (index < 0 || archive.entries[index].uncompressed_size != kIntakeWindowsExeSize) {
    zip_close(&archive);
    return intake_path_message(msg, msg_size, "The ZIP file %s does not hold the pinned qor.exe.", zip_path, nullptr);
  }
  uint8_t* data = static_cast<uint8_t*>(host_try_calloc(kIntakeWindowsExeSize));
  const bool read = data != nullptr && zip_read_entry(&archive, static_cast<uint32_t>(index), data, nullptr, 0) == 0;
  zip_close(&archive);
  if (!read) {
    host_free(data);
    return intake_path_message(msg, msg_size, kProgramUnreadable, zip_path, nullptr);
  }
  if (!intake_check_program(data, kIntakeWindowsExeSize, 0)) {
    host_free(data);
    return intake_path_message(msg, msg_size, kProgramDigest, zip_path, nullptr);
  }
  if (host_set_data_zip(zip_bytes, zip_size) != 0) {
    host_free(data);
    return intake_path_message(msg, msg_size, kZipUnusable, zip_path, nullptr);
  }
  *image = data;
  *size = kIntakeWindowsExeSize;
  return 0;
}

int32_t startup_check_dump_frames(const char16_t* path, char* msg, uint32_t msg_size) {
  std::u16string full;
  if (startup_system().full_path(path, &full) != 0 || full.empty() || full.size() > 259)
    return intake_path_message(msg, msg_size, "The --dump-frames directory name is not valid or too long: %s", path,
                               nullptr);
  if (host_set_dump_frames_dir(full.c_str()) != 0)
    return intake_path_message(msg, msg_size, "The --dump-frames directory %s does not exist.", full.c_str(), nullptr);
  return 0;
}

int32_t startup_check_save_folder(const char16_t* path, char* msg, uint32_t msg_size) {
  if (host_set_save_folder(path) != 0)
    return intake_path_message(msg, msg_size, "The save folder name is too long: %s", path, nullptr);
  return 0;
}

int32_t startup_check_vgasys_font(char* msg, uint32_t msg_size) {
  uint32_t size = 0;
  if (host_vgasys_font(&size) == nullptr)
    return intake_message(msg, msg_size,
                          "The VGA system font (Fonts\\vgasys.fon in the Windows directory) cannot be read.");
  return 0;
}
