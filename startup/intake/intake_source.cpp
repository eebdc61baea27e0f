// Opening what the player points at (a folder, a file standing for its folder, or a ZIP held in
// memory) and checking the Windows and DOS data against the pinned sizes and digests before
// anything is accepted. A failed check keeps nothing.
#include <cstring>
#include <string>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_find.h"
#include "host/host_pinned.h"
#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Upper bound in bytes for one file fetched through intake_source_reader; a larger one makes the
// reader return -1.
constexpr uint32_t kSourceReaderLimit = 16777216;

// The output must hold 260 units, 259 characters and the terminator. A longer text leaves an empty
// string, not a shortened path that could name something else, so callers that ignore the result
// store an empty path.
bool copy_out(const std::u16string& text, char16_t* out) {
  if (text.size() > 259) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return true;
}

// The full path of a file cut at its last "\" (a drive root keeps its backslash); false when
// that cannot be made.
bool folder_of_file(const char16_t* path, std::u16string* folder) {
  // The length is tested before the cut, so a folder returned from here fits copy_out.
  if (startup_system().full_path(path, folder) != 0 || folder->empty() || folder->size() > 259) return false;
  const size_t cut = folder->rfind(u'\\');
  if (cut == std::u16string::npos) return false;
  // "D:\qor.exe" is cut at 2 and becomes "D:\"; "D:\games\qor.exe" is cut at 8 and becomes
  // "D:\games".
  folder->resize(cut == 2 && (*folder)[1] == u':' ? cut + 1 : cut);
  return true;
}

// Checks only that a full path can be made and fits in 259 characters. Whether a folder exists
// there is left to the caller's path_kind test.
bool full_folder(const char16_t* path, std::u16string* full) {
  return startup_system().full_path(path, full) == 0 && !full->empty() && full->size() <= 259;
}

// Returns a pointer into path, so it lives as long as path does. A path that ends in a separator
// yields an empty string.
const char16_t* last_component(const char16_t* path) {
  const char16_t* last = path;
  for (const char16_t* c = path; *c != 0; ++c)
    if (*c == u'\\' || *c == u'/') last = c + 1;
  return last;
}

// The program is row 0 of the DOS list, which is why intake_check_dos_files starts at 1. Callers
// test the result for null before using it.
const PinnedFile* program_row(int32_t dos) {
  if (dos) return &pinned_rows(PinnedList::dos, nullptr)[0];
  return pinned_rows(PinnedList::windows, nullptr);
}

// Overwrites the fields without releasing anything. A source that still holds an image or an open
// archive has to go through intake_source_close, or both are lost.
void clear_source(IntakeSource* source) { *source = IntakeSource{}; }

int32_t dos_file_mismatch(bool zip, const char16_t* display, const char* name, char* msg, uint32_t msg_size) {
  return intake_path_message(msg, msg_size,
                             zip ? "In the ZIP file %s, %s is not the file of Qorvania for DOS qor64 knows (its size "
                                   "or SHA-256 differs). The DOS graphics need the unchanged files of version 475.05."
                                 : "In the folder %s, %s is not the file of Qorvania for DOS qor64 knows (its size "
                                   "or SHA-256 differs). The DOS graphics need the unchanged files of version 475.05.",
                             display, name);
}

}  // namespace

// --- Sources ---------------------------------------------------------------------------------

int32_t intake_source_open_zip(IntakeSource* source, uint8_t* image, uint32_t image_size,
                               const char16_t* display_path, const char* anchor, char* msg, uint32_t msg_size) {
  clear_source(source);
  // From here the source owns image. The failure paths below free it through intake_source_close,
  // so the caller must not free it after this call, whatever the result.
  source->image = image;
  source->image_size = image_size;
  char reason[600];
  if (zip_open(&source->archive, image, image_size, reason, sizeof reason) != 0) {
    intake_source_close(source);
    return intake_path_message(msg, msg_size, "The ZIP file %s cannot be used. %s", display_path, reason);
  }
  // Set only after zip_open has succeeded, so that intake_source_close does not call zip_close on
  // an archive that failed to open.
  source->archive_open = 1;
  // Without an anchor the prefix stays empty, and later names are looked up from the root of the
  // archive.
  if (anchor == nullptr) return 0;
  uint32_t prefix = 0;
  const int32_t index = zip_find(&source->archive, anchor, &prefix);
  // The prefix is the part of the entry name before the anchor: for "game/qor.exe" it is "game/",
  // length 5. Later loads put it in front of their names and so stay in the anchor's folder. A
  // prefix over 255 characters is refused and reported as if the anchor were absent.
  if (index >= 0 && prefix <= 255) {
    std::memcpy(source->prefix, source->archive.entries[index].name, prefix);
    source->prefix[prefix] = 0;
    return 0;
  }
  intake_source_close(source);
  return intake_path_message(msg, msg_size,
                             index == -2 ? "The ZIP file %s holds more than one %s." : "The ZIP file %s holds no %s.",
                             display_path, anchor);
}

int32_t intake_source_open(IntakeSource* source, const char16_t* path, const char* anchor, char* msg,
                           uint32_t msg_size) {
  // The source is overwritten, not closed, so one that is still open must be closed before it is
  // opened again. The anchor matters only for a ZIP; a folder is accepted without looking for it.
  clear_source(source);
  const int32_t kind = startup_system().path_kind(path);
  if (kind == 1 && intake_has_extension(path, ".zip")) {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    const int32_t read = intake_read_whole_file(path, kIntakeZipLimit, &image, &size);
    if (read == -2) return intake_path_message(msg, msg_size, "The ZIP file %s is too large.", path, nullptr);
    if (read != 0) return intake_path_message(msg, msg_size, "The ZIP file %s cannot be read.", path, nullptr);
    // Ownership of image passes on with this call, so there is nothing to free here even if it
    // fails.
    return intake_source_open_zip(source, image, size, path, anchor, msg, msg_size);
  }
  std::u16string folder;
  if (kind == 2) {
    // The trimming after this check stops at three characters: "C:\" keeps its backslash, while
    // "C:\snd\" becomes "C:\snd".
    if (!full_folder(path, &folder))
      return intake_path_message(msg, msg_size, "The folder %s cannot be used.", path, nullptr);
    while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  } else if (kind == 0) {
    return intake_path_message(msg, msg_size, "%s cannot be found.", path, nullptr);
  } else if (!folder_of_file(path, &folder)) {
    return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
  }
  // The result can be ignored because full_folder and folder_of_file have both limited the text to
  // 259 characters.
  copy_out(folder, source->folder);
  return 0;
}

// Returns 0 when loaded, 1 when the name is absent and -1 when it exists but is too large or
// cannot be read. After 0 the caller owns the buffer and releases it with host_free; an empty ZIP
// entry also counts as loaded, with size 0.
int32_t intake_source_load(IntakeSource* source, const char* name, uint32_t limit, uint8_t** out_data,
                           uint32_t* out_size) {
  *out_data = nullptr;
  *out_size = 0;
  if (source->archive_open) {
    // With the prefix "game/" the name "a.dat" is looked up as "game/a.dat", so a file of the same
    // name in another folder of the archive is not taken.
    const std::string whole = std::string(source->prefix) + name;
    if (whole.size() > 320) return 1;
    const int32_t index = zip_find_path(&source->archive, whole.c_str());
    if (index < 0 || source->archive.entries[index].folder) return 1;
    const ZipEntry& entry = source->archive.entries[index];
    if (entry.uncompressed_size > limit) return -1;
    // The widened sum cannot wrap, and the extra byte means that even an empty entry asks for one
    // byte.
    uint8_t* data = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(entry.uncompressed_size) + 1));
    if (zip_read_entry(&source->archive, static_cast<uint32_t>(index), data, nullptr, 0) != 0) {
      host_free(data);
      return -1;
    }
    *out_data = data;
    *out_size = entry.uncompressed_size;
    return 0;
  }
  char16_t path[260];
  if (intake_source_find(source, name, path) != 0) return 1;
  // A file over the limit and a failed read both become -1 here; the caller cannot tell them
  // apart.
  return intake_read_whole_file(path, limit, out_data, out_size) == 0 ? 0 : -1;
}

// Works on the folder alone and does not look at an open archive, which is why intake_source_load
// handles the ZIP case first. Returns 0 with path filled in, or 1 when the file is not there.
int32_t intake_source_find(const IntakeSource* source, const char* name, char16_t path[260]) {
  if (std::strchr(name, '/') != nullptr) {
    if (std::strlen(name) > 63) return 1;
    // Trailing separators are stripped before one is added, so a drive root gets no double
    // backslash: "C:\" with "data/a.bin" becomes "C:", then "C:\data\a.bin".
    std::u16string whole(source->folder);
    while (!whole.empty() && (whole.back() == u'\\' || whole.back() == u'/')) whole.pop_back();
    whole += u'\\';
    // Going through uint8_t keeps bytes of 0x80 and above from being sign-extended into 0xFFxx
    // where char is signed.
    for (const char* c = name; *c != 0; ++c) whole += *c == '/' ? u'\\' : static_cast<char16_t>(static_cast<uint8_t>(*c));
    // copy_out has to run first because path_kind reads what it wrote. A joined path over 259
    // characters counts as absent.
    if (!copy_out(whole, path) || startup_system().path_kind(path) != 1) return 1;
  } else if (host_find_file(source->folder, name, 0, path, 260) != 1) {
    return 1;
  }
  return 0;
}

// The archive is closed while the image it was opened on still exists, and the image is freed
// after that. The final reset means a second close finds no archive or image to release.
void intake_source_close(IntakeSource* source) {
  if (source->archive_open) zip_close(&source->archive);
  host_free(source->image);
  clear_source(source);
}

// The void pointer must be an IntakeSource. A null buffer asks only for the size, yet the file is
// still loaded in full, so asking first and reading afterwards costs two loads.
int64_t intake_source_reader(void* source, const char* name, uint8_t* buffer, uint64_t capacity) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (intake_source_load(static_cast<IntakeSource*>(source), name, kSourceReaderLimit, &data, &size) != 0) return -1;
  int64_t result = size;
  // An empty file counts as a failure, and so does one that does not fit: with a capacity of 100
  // and a size of 120 the result is -1 and nothing is copied.
  if (size == 0 || (buffer != nullptr && size > capacity)) {
    result = -1;
  } else if (buffer != nullptr) {
    std::memcpy(buffer, data, size);
  }
  host_free(data);
  return result;
}

// --- Checks ----------------------------------------------------------------------------------

int32_t intake_check_program(const uint8_t* data, uint32_t size, int32_t dos) {
  // The result is 1 for a match and 0 otherwise, the reverse of pinned_match, which returns 0 on a
  // match.
  const PinnedFile* row = program_row(dos);
  return row != nullptr && pinned_match(row, data, size) == 0 ? 1 : 0;
}

int32_t intake_check_dos_files(const char16_t* folder, const ZipArchive* archive, int32_t program_entry,
                               uint32_t prefix_length, const char16_t* display_path, char* msg, uint32_t msg_size) {
  // A non-null archive selects ZIP mode. Then folder is not used; in folder mode program_entry and
  // prefix_length are not used.
  const bool zip = archive != nullptr;
  // Entry 0 is skipped because intake_check_folder and intake_check_zip_program have matched the
  // program before they call this.
  for (int32_t n = 1; n < kDosFileCount; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    // Only required files are checked; the absence or a different content of another file does not
    // fail the check.
    if (entry.membership != kDosRequired) continue;
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (zip) {
      // The program's own entry name supplies the folder: the first 5 characters of "game/QOR.EXE"
      // give "game/", so the files must lie beside the program.
      const std::string whole = std::string(archive->entries[program_entry].name, prefix_length) + entry.name;
      const int32_t index = zip_find_path(archive, whole.c_str());
      if (index < 0 || archive->entries[index].folder)
        return intake_path_message(msg, msg_size,
                                   "The ZIP file %s holds no %s next to QOR.EXE. qor64 needs every file of Qorvania "
                                   "for DOS 475.05 for the DOS graphics.",
                                   display_path, entry.name);
      size = archive->entries[index].uncompressed_size;
      // Comparing the size stated in the archive first avoids unpacking a file that cannot match,
      // and bounds the allocation below by the pinned size.
      if (size != entry.size) return dos_file_mismatch(true, display_path, entry.name, msg, msg_size);
      data = static_cast<uint8_t*>(host_calloc(size + 1));
      if (zip_read_entry(archive, static_cast<uint32_t>(index), data, nullptr, 0) != 0) {
        host_free(data);
        return intake_path_message(msg, msg_size, "In the ZIP file %s, %s cannot be read.", display_path,
                                   entry.name);
      }
    } else {
      char16_t path[260];
      if (host_find_file(folder, entry.name, 0, path, 260) != 1)
        return intake_path_message(msg, msg_size,
                                   "The folder %s holds no %s. qor64 needs every file of Qorvania for DOS 475.05 for "
                                   "the DOS graphics.",
                                   display_path, entry.name);
      uint32_t got = 0;
      const int32_t read = intake_read_whole_file(path, kIntakeProgramLimit, &data, &got);
      // A file over the read limit is reported as a different file, not as an unreadable one.
      if (read == -2) return dos_file_mismatch(false, display_path, entry.name, msg, msg_size);
      if (read != 0)
        return intake_path_message(msg, msg_size, "In the folder %s, %s cannot be read.", display_path, entry.name);
      size = got;
    }
    const int32_t match = pinned_match(entry.pinned, data, size);
    // Freed before the result is examined, so the mismatch return and the next round of the loop
    // both leave no buffer behind.
    host_free(data);
    if (match != 0) return dos_file_mismatch(zip, display_path, entry.name, msg, msg_size);
  }
  return 0;
}

int32_t intake_check_folder(const char16_t* folder, int32_t dos, char* msg, uint32_t msg_size) {
  std::u16string full;
  if (!full_folder(folder, &full) || startup_system().path_kind(full.c_str()) != 2)
    return intake_path_message(msg, msg_size, "The folder %s does not exist.", folder, nullptr);
  // Only the Windows check refuses this directory. The test gets the full path, so a relative path
  // is resolved before it is judged.
  if (!dos && host_original_dir_test(full.c_str()))
    return intake_path_message(msg, msg_size,
                               "The folder %s is refused: qor64 never runs in the original game directory "
                               "(original\\QORWIN).",
                               folder, nullptr);
  char16_t program[260];
  if (host_find_file(full.c_str(), "qor.exe", 0, program, 260) != 1)
    return intake_path_message(msg, msg_size,
                               dos ? "The folder %s holds no QOR.EXE of Qorvania for DOS."
                                   : "The folder %s holds no qor.exe of Qorvania for Windows.",
                               folder, nullptr);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (intake_read_whole_file(program, kIntakeProgramLimit, &data, &size) != 0)
    return intake_path_message(msg, msg_size, "%s cannot be read.", program, nullptr);
  const int32_t pinned = intake_check_program(data, size, dos);
  host_free(data);
  if (!pinned)
    return intake_path_message(msg, msg_size,
                               dos ? "%s is not the DOS version qor64 knows (its size or SHA-256 differs). Version "
                                     "475.05 is required."
                                   : "%s is not the pinned version (its size or SHA-256 differs).",
                               program, nullptr);
  // The null archive selects folder mode, and the full path serves both as the place to search and
  // as the text shown in messages.
  return dos ? intake_check_dos_files(full.c_str(), nullptr, 0, 0, full.c_str(), msg, msg_size) : 0;
}

int32_t intake_check_zip_program(const char16_t* path, int32_t dos, uint8_t** out_image, uint32_t* out_size,
                                 ZipArchive* archive, int32_t* out_index, uint32_t* out_prefix_length, char* msg,
                                 uint32_t msg_size) {
  *out_image = nullptr;
  *out_size = 0;
  *archive = ZipArchive{};
  // On success the caller receives the image and the open archive, and must close the archive and
  // free the image itself. On failure both have been released, and the image, size, index and
  // prefix outputs keep their earlier values.
  uint8_t* image = nullptr;
  uint32_t size = 0;
  const int32_t read = intake_read_whole_file(path, kIntakeZipLimit, &image, &size);
  if (read == -2) return intake_path_message(msg, msg_size, "The ZIP file %s is too large.", path, nullptr);
  if (read != 0) return intake_path_message(msg, msg_size, "The ZIP file %s cannot be read.", path, nullptr);
  char reason[600];
  if (zip_open(archive, image, size, reason, sizeof reason) != 0) {
    host_free(image);
    return intake_path_message(msg, msg_size, "The ZIP file %s cannot be used. %s", path, reason);
  }
  int32_t result = 0;
  uint32_t prefix = 0;
  const int32_t index = zip_find(archive, "qor.exe", &prefix);
  // -1 means no match; the other negative results are reported as more than one match.
  if (index == -1) {
    result = intake_path_message(msg, msg_size,
                                 dos ? "The ZIP file %s holds no QOR.EXE of Qorvania for DOS."
                                     : "The ZIP file %s holds no qor.exe of Qorvania for Windows.",
                                 path, nullptr);
  } else if (index < 0) {
    result = intake_path_message(msg, msg_size, "The ZIP file %s holds more than one qor.exe.", path, nullptr);
  } else {
    const ZipEntry& entry = archive->entries[index];
    const PinnedFile* row = program_row(dos);
    // An entry of the wrong size is rejected before memory is taken or data unpacked. A null row
    // also ends up as not pinned.
    bool pinned = row != nullptr && entry.uncompressed_size == row->size;
    if (pinned) {
      uint8_t* data = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(entry.uncompressed_size) + 1));
      pinned = zip_read_entry(archive, static_cast<uint32_t>(index), data, nullptr, 0) == 0 &&
               intake_check_program(data, entry.uncompressed_size, dos);
      host_free(data);
    }
    if (!pinned)
      result = intake_path_message(msg, msg_size,
                                   dos ? "The ZIP file %s does not hold the DOS version qor64 knows (QOR.EXE "
                                         "differs). Version 475.05 is required."
                                       : "The ZIP file %s does not hold the pinned qor.exe (its size or SHA-256 "
                                         "differs).",
                                   path, nullptr);
    else if (dos)
      result = intake_check_dos_files(nullptr, archive, index, prefix, path, msg, msg_size);
  }
  // The failures after zip_open meet here, so the archive and image are released in one place; the
  // message has already been written by then.
  if (result != 0) {
    zip_close(archive);
    host_free(image);
    return -1;
  }
  *out_image = image;
  *out_size = size;
  *out_index = index;
  *out_prefix_length = prefix;
  return 0;
}

namespace {
// Both editions' archives: the checked archive's bytes replace what the locations held.
int32_t check_zip_into(const char16_t* path, int32_t dos, uint8_t** zip, int32_t* zip_size, char16_t* source,
                       char* msg, uint32_t msg_size) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  ZipArchive archive{};
  int32_t index = 0;
  uint32_t prefix = 0;
  if (intake_check_zip_program(path, dos, &image, &size, &archive, &index, &prefix, msg, msg_size) != 0) return -1;
  // Only the archive view is closed. The image stays allocated and becomes the new value of *zip.
  zip_close(&archive);
  // The old archive is freed only now that the new one has passed, so a failed check leaves the
  // earlier data in place.
  host_free(*zip);
  *zip = image;
  *zip_size = static_cast<int32_t>(size);
  // The path is stored as the caller gave it, not as a full path; one over 259 characters leaves
  // the source text empty.
  copy_out(path, source);
  return 0;
}
}  // namespace

int32_t intake_check_windows_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  if (check_zip_into(path, 0, &locations->windows_zip, &locations->windows_zip_size, locations->windows_source, msg,
                     msg_size) != 0) {
    return -1;
  }
  // Clearing the folder leaves the ZIP as the one Windows data location; the folder branch of
  // intake_check_source does the reverse by dropping the ZIP.
  locations->windows_folder[0] = 0;
  return 0;
}

int32_t intake_check_dos_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  return check_zip_into(path, 1, &locations->dos_zip, &locations->dos_zip_size, locations->dos_source, msg, msg_size);
}

int32_t intake_check_source(const char16_t* path, int32_t dos, DataLocations* locations, char* msg,
                            uint32_t msg_size) {
  const int32_t kind = startup_system().path_kind(path);
  std::u16string folder;
  if (kind == 2) {
    if (!full_folder(path, &folder))
      return intake_path_message(msg, msg_size, "The folder %s cannot be used.", path, nullptr);
  } else if (kind == 1 && intake_equal_nocase(last_component(path), "qor.exe")) {
    // Pointing at the program, in upper or lower case, selects its folder, which is then checked
    // like a folder chosen directly.
    if (!folder_of_file(path, &folder)) return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
  } else if (kind == 1 && intake_has_extension(path, ".zip")) {
    return dos ? intake_check_dos_zip(path, locations, msg, msg_size)
               : intake_check_windows_zip(path, locations, msg, msg_size);
  } else {
    return intake_path_message(msg, msg_size,
                               dos ? "%s is not a folder, QOR.EXE or a ZIP file of Qorvania for DOS."
                                   : "%s is not a folder, qor.exe or a ZIP file of Qorvania for Windows.",
                               path, nullptr);
  }
  // The check comes before the locations are changed, so a refused folder leaves the previous
  // choice intact.
  if (intake_check_folder(folder.c_str(), dos, msg, msg_size) != 0) return -1;
  if (dos) {
    // dos_source holds either a folder or a ZIP path, so the old image must go: a dos_zip left
    // behind would no longer belong to the path stored here.
    host_free(locations->dos_zip);
    locations->dos_zip = nullptr;
    locations->dos_zip_size = 0;
    copy_out(folder, locations->dos_source);
  } else {
    host_free(locations->windows_zip);
    locations->windows_zip = nullptr;
    locations->windows_zip_size = 0;
    copy_out(folder, locations->windows_folder);
    // For a folder both texts are set, while a ZIP sets only windows_source and empties
    // windows_folder.
    copy_out(folder, locations->windows_source);
  }
  return 0;
}
