// The searches for the Windows, DOS and sound files at start-up, in the order that lets a
// command line win over GameData, GameData over the program's own folder, and old settings
// locations be moved into GameData when they still hold the files. Also the folder for saved
// games and the check that keeps the DOS files out of the Windows data folder.
#include <cstring>
#include <string>

#include "formats/zip_memory.h"
#include "host/host_api.h"
#include "host/host_find.h"
#include "host/host_sha256.h"
#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// No count travels with these lists, so the nullptr at the end marks where intake_drop_keys has to
// stop; a new key goes before it.
constexpr const char* kWindowsKeys[] = {"windows_data", "windows_preferred", nullptr};
constexpr const char* kDosKeys[] = {"dos_data", "dos_preferred", nullptr};
constexpr const char* kMusicKeys[] = {"music_data", "music_preferred", nullptr};

// A null pointer and an empty string both count as not given, so an empty argument leads to the
// ordinary search instead of an error.
bool given(const char16_t* arg) { return arg != nullptr && arg[0] != 0; }

bool preferred(const SettingsStore* store, const char* key) { return settings_is(store, key, "1") == 1; }

// The value of a legacy location key, copied (the store may change under it), or empty.
std::u16string legacy(const SettingsStore* store, const char* key) {
  // A missing key gives an empty string, so callers treat a key that is absent and one that is
  // blank alike.
  const char16_t* value = settings_lookup(store, key);
  return value != nullptr ? std::u16string(value) : std::u16string();
}

// The target must hold 260 units. A path that does not fit leaves it empty, never cut short, so no
// later step opens a truncated path.
void copy_path(char16_t* out, const char16_t* path) {
  if (startup_u16_copy(out, 260, path) != 0) out[0] = 0;
}

int32_t windows_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  return intake_check_windows_zip(path, locations, msg, msg_size);
}

// Step 7 of the Windows search: GameData takes the legacy location when it can.
void import_windows(const char16_t* program_folder, const std::u16string& path, SettingsStore* settings,
                    DataLocations* locations) {
  char16_t archive[260];
  int32_t copied = 0;
  char scratch[600];
  // The caller has already had this location accepted by intake_check_source, so kind 4, use in
  // place, is the fallback. It stands if the import or the check of the new archive fails, and
  // those messages go to scratch because the start can go on.
  locations->windows_kind = 4;
  if (intake_import(program_folder, 0, path.c_str(), archive, &copied, scratch, sizeof scratch) != 0) return;
  intake_drop_keys(settings, kWindowsKeys);
  if (windows_zip(archive, locations, scratch, sizeof scratch) == 0) locations->windows_kind = 2;
}

// The archive an import produced holds the pinned DOS program once and every listed file.
bool dos_archive_sound(const char16_t* archive_path, DataLocations* locations) {
  // The image belongs to this function until the archive has passed; every failure after the read
  // frees it and leaves the DOS fields of locations as they were.
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (intake_read_whole_file(archive_path, kIntakeZipLimit, &image, &size) != 0) return false;
  ZipArchive archive{};
  bool sound = false;
  if (zip_open(&archive, image, size, nullptr, 0) == 0) {
    uint32_t prefix = 0;
    const int32_t index = zip_find(&archive, "qor.exe", &prefix);
    // The listed size is compared before anything is unpacked, because the buffer below is
    // allocated for exactly kIntakeDosExeSize bytes plus one.
    if (index >= 0 && archive.entries[index].uncompressed_size == kIntakeDosExeSize) {
      uint8_t* program = static_cast<uint8_t*>(host_calloc(kIntakeDosExeSize + 1));
      char scratch[600];
      // The order matters: the program is unpacked first, then its bytes are checked, and the
      // other DOS files are looked at last, using the index and prefix at which the program was
      // found. The first failure skips the rest.
      sound = zip_read_entry(&archive, static_cast<uint32_t>(index), program, nullptr, 0) == 0 &&
              intake_check_program(program, kIntakeDosExeSize, 1) &&
              intake_check_dos_files(nullptr, &archive, index, prefix, archive_path, scratch, sizeof scratch) == 0;
      host_free(program);
    }
    zip_close(&archive);
  }
  if (!sound) {
    host_free(image);
    return false;
  }
  // The earlier image is released just now, when its replacement is known to be good. From here
  // locations owns image.
  host_free(locations->dos_zip);
  locations->dos_zip = image;
  locations->dos_zip_size = static_cast<int32_t>(size);
  copy_path(locations->dos_source, archive_path);
  return true;
}

void import_dos(const char16_t* program_folder, const std::u16string& path, SettingsStore* settings,
                DataLocations* locations) {
  char16_t archive[260];
  int32_t copied = 0;
  char scratch[600];
  // As with Windows, kind 4 is set first and becomes 2 once the copy in GameData has been read
  // back and accepted; otherwise the location checked by the caller stays in use.
  locations->dos_kind = 4;
  if (intake_import(program_folder, 1, path.c_str(), archive, &copied, scratch, sizeof scratch) != 0) return;
  intake_drop_keys(settings, kDosKeys);
  if (dos_archive_sound(archive, locations)) locations->dos_kind = 2;
}

// Imports a legacy sound location and loads the new archive; true when that worked.
bool import_music(const char16_t* program_folder, const std::u16string& path, SettingsStore* settings,
                  DataLocations* locations) {
  char16_t archive[260];
  int32_t copied = 0;
  char scratch[600];
  // False here leaves the legacy keys in the store, so the caller can still turn to
  // music_in_place. After the next line a false result means that the import was made but its
  // archive did not load.
  if (intake_import(program_folder, 6, path.c_str(), archive, &copied, scratch, sizeof scratch) != 0) return false;
  intake_drop_keys(settings, kMusicKeys);
  if (intake_load_sounds(archive, locations, scratch, sizeof scratch) != 0) return false;
  locations->sound_kind = 2;
  return true;
}

// The legacy music location loads in place: sound kind 4.
bool music_in_place(const SettingsStore* settings, DataLocations* locations) {
  // The key is read again instead of taking the caller's copy of the path, since import_music may
  // have dropped it in between. The sounds are loaded again too, because a failed import may have
  // disturbed what was loaded before.
  const std::u16string path = legacy(settings, "music_data");
  char scratch[600];
  if (path.empty() || intake_load_sound_source(path.c_str(), locations, scratch, sizeof scratch) != 0) return false;
  locations->sound_kind = 4;
  return true;
}

}  // namespace

// windows_kind records the source that won: 1 the command line, 2 the archive in GameData, 3 the
// program's own folder, 4 a legacy location used in place. Returns 0 when a source was chosen and
// -1 with a message when the chosen one is bad.
int32_t intake_locate_windows(const char16_t* data_arg, const char16_t*, const IntakePaths* paths,
                              SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size) {
  const StartupSystemOps& ops = startup_system();
  if (given(data_arg)) {
    locations->windows_kind = 1;
    // Just an existing file with the extension .zip is checked as an archive here. Anything else,
    // even a path that does not exist, is taken as a folder and passes for now.
    if (ops.path_kind(data_arg) == 1 && intake_has_extension(data_arg, ".zip"))
      return windows_zip(data_arg, locations, msg, msg_size);
    // A folder is checked later with the rest of the data folder.
    copy_path(locations->windows_folder, data_arg);
    copy_path(locations->windows_source, data_arg);
    return 0;
  }
  // Problems with a legacy location are written here and dropped, so that msg is left for the
  // sources whose failure stops the start.
  char scratch[600];
  const std::u16string legacy_path = legacy(settings, "windows_data");
  // With windows_preferred set to 1 the old location is tried ahead of GameData. If it no longer
  // passes the check, the search goes on as if the preference were not set.
  if (preferred(settings, "windows_preferred") && !legacy_path.empty() &&
      intake_check_source(legacy_path.c_str(), 0, locations, scratch, sizeof scratch) == 0) {
    import_windows(paths->program_folder, legacy_path, settings, locations);
    return 0;
  }
  char16_t archive[260];
  // An archive of this name settles the search: if it is bad, the start fails with its message and
  // does not quietly fall back to a later source. The old keys go once it has been accepted.
  if (intake_find_in_gamedata(paths->program_folder, "qor-windows.zip", archive)) {
    locations->windows_kind = 2;
    if (windows_zip(archive, locations, msg, msg_size) != 0) return -1;
    intake_drop_keys(settings, kWindowsKeys);
    return 0;
  }
  char16_t program[260];
  // Finding qor.exe commits to the program folder in the same way, so a folder with the program
  // but without sound data is an error, not a reason to search on.
  if (host_find_file(paths->program_folder, "qor.exe", 0, program, 260) == 1) {
    if (intake_check_folder(paths->program_folder, 0, msg, msg_size) != 0) return -1;
    copy_path(locations->windows_folder, paths->program_folder);
    copy_path(locations->windows_source, paths->program_folder);
    locations->windows_kind = 3;
    return 0;
  }
  // Without the preference, the old location is used after GameData and the program folder have
  // both turned up nothing.
  if (!legacy_path.empty() && intake_check_source(legacy_path.c_str(), 0, locations, scratch, sizeof scratch) == 0) {
    import_windows(paths->program_folder, legacy_path, settings, locations);
    return 0;
  }
  return intake_windows_not_found(paths->program_folder, settings, locations, msg, msg_size);
}

// The DOS files are optional. Finding none gives dos_kind 0 and success; -1 is kept for a location
// named on the command line, or an archive in GameData, that fails its check.
int32_t intake_locate_dos(const char16_t*, const char16_t* dos_arg, const IntakePaths* paths, SettingsStore* settings,
                          DataLocations* locations, char* msg, uint32_t msg_size) {
  if (given(dos_arg)) {
    // The word "none" ends the search, so neither GameData nor an old setting can bring the DOS
    // files back in for this run.
    if (startup_u16_equal(dos_arg, u"none")) {
      locations->dos_kind = 0;
      return 0;
    }
    if (intake_check_source(dos_arg, 1, locations, msg, msg_size) != 0) return -1;
    locations->dos_kind = 1;
    return 0;
  }
  char scratch[600];
  const std::u16string legacy_path = legacy(settings, "dos_data");
  if (preferred(settings, "dos_preferred") && !legacy_path.empty() &&
      intake_check_source(legacy_path.c_str(), 1, locations, scratch, sizeof scratch) == 0) {
    import_dos(paths->program_folder, legacy_path, settings, locations);
    return 0;
  }
  char16_t archive[260];
  if (intake_find_in_gamedata(paths->program_folder, "qor-dos.zip", archive)) {
    if (intake_check_dos_zip(archive, locations, msg, msg_size) != 0) return -1;
    locations->dos_kind = 2;
    intake_drop_keys(settings, kDosKeys);
    return 0;
  }
  if (!legacy_path.empty() && intake_check_source(legacy_path.c_str(), 1, locations, scratch, sizeof scratch) == 0) {
    import_dos(paths->program_folder, legacy_path, settings, locations);
    return 0;
  }
  locations->dos_kind = 0;
  return 0;
}

// Sound differs from the other two searches in that just a bad command-line argument is an error.
// Every other failure ends in a later source or in no custom sounds, and still returns 0.
int32_t intake_locate_music(const char16_t*, const char16_t*, const IntakePaths* paths, SettingsStore* settings,
                            DataLocations* locations, char* msg, uint32_t msg_size) {
  const char16_t* music_arg = paths->music_arg;
  if (given(music_arg)) {
    // sound_kind keeps the 0 that startup_locate_data gave it.
    if (startup_u16_equal(music_arg, u"none")) return 0;
    if (intake_load_sound_source(music_arg, locations, msg, msg_size) != 0) return -1;
    locations->sound_kind = 1;
    return 0;
  }
  char scratch[600];
  const std::u16string legacy_path = legacy(settings, "music_data");
  if (preferred(settings, "music_preferred") && !legacy_path.empty() &&
      intake_load_sound_source(legacy_path.c_str(), locations, scratch, sizeof scratch) == 0) {
    // The import is tried first, then the old place itself. If neither loads, control goes on to
    // the archive in GameData.
    if (import_music(paths->program_folder, legacy_path, settings, locations)) return 0;
    if (music_in_place(settings, locations)) return 0;
  }
  char16_t archive[260];
  // A sound archive that does not load is passed over without a message, and the legacy keys are
  // then kept for the step below.
  if (intake_find_in_gamedata(paths->program_folder, "custommusicsfx.zip", archive) &&
      intake_load_sounds(archive, locations, scratch, sizeof scratch) == 0) {
    locations->sound_kind = 2;
    intake_drop_keys(settings, kMusicKeys);
    return 0;
  }
  // The key is looked up afresh, because an import in the preferred branch may have dropped it
  // since legacy_path was copied.
  const std::u16string path = legacy(settings, "music_data");
  if (path.empty() || intake_load_sound_source(path.c_str(), locations, scratch, sizeof scratch) != 0) {
    intake_sounds_clear(locations);
    return 0;
  }
  if (import_music(paths->program_folder, path, settings, locations)) return 0;
  // Clearing discards whatever a failed load may have left, so that no half-loaded set is used.
  if (!music_in_place(settings, locations)) intake_sounds_clear(locations);
  return 0;
}

int32_t startup_locate_data(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                            SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size) {
  // The structure is overwritten without freeing anything, so a caller that uses it a second time
  // must release its contents first.
  std::memset(locations, 0, sizeof *locations);
  if (intake_locate_windows(data_arg, dos_arg, paths, settings, locations, msg, msg_size) != 0) return -1;
  // By now the Windows search may have stored data in locations, so a failure in either later
  // search releases it all before returning.
  if (intake_locate_dos(data_arg, dos_arg, paths, settings, locations, msg, msg_size) != 0 ||
      intake_locate_music(data_arg, dos_arg, paths, settings, locations, msg, msg_size) != 0) {
    intake_locations_free(locations);
    return -1;
  }
  return 0;
}

int32_t startup_check_dos_folder(const char16_t* dos_path, const char16_t* windows_folder, char* msg,
                                 uint32_t msg_size) {
  if (!given(dos_path) || !given(windows_folder)) return 0;
  char16_t dos_final[260];
  char16_t windows_final[260];
  // The paths are compared as intake_final_path gives them, not as they were typed. If either
  // cannot be resolved, the check lets the folder pass.
  if (intake_final_path(dos_path, dos_final) != 0 || intake_final_path(windows_folder, windows_final) != 0) return 0;
  // Ordinal comparison ignoring case: the ASCII fold is enough for the letters that differ here.
  size_t i = 0;
  for (; dos_final[i] != 0 && windows_final[i] != 0; ++i) {
    const char16_t a = dos_final[i] >= u'A' && dos_final[i] <= u'Z' ? dos_final[i] + 32 : dos_final[i];
    const char16_t b = windows_final[i] >= u'A' && windows_final[i] <= u'Z' ? windows_final[i] + 32 : windows_final[i];
    if (a != b) return 0;
  }
  // The loop stops when at least one path ends, so equality here means that both ended together.
  // "C:\QOR" against "c:\qor\dos" stops at index 6 with 0 against a backslash, and the two count
  // as different folders.
  if (dos_final[i] != windows_final[i]) return 0;
  return intake_path_message(msg, msg_size,
                             "The DOS folder %s is the game's data directory; keep Qorvania for DOS in its own "
                             "folder.",
                             dos_path, nullptr);
}

int32_t startup_save_folder(const IntakePaths* paths, char16_t out[260], char* msg, uint32_t msg_size) {
  // Emptied first, so that out names no folder when both candidates fail.
  out[0] = 0;
  auto candidate = [&](const char16_t* base) {
    // Trailing separators are taken off before "\Save" is added: "C:\" becomes "C:" and then
    // "C:\Save", without a doubled backslash.
    std::u16string folder(base);
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    folder += u"\\Save";
    // 259 units plus the terminating zero fill the 260 of out.
    if (folder.size() > 259 || !intake_write_check(folder.c_str())) return false;
    copy_path(out, folder.c_str());
    return true;
  };
  // The program folder comes first, unless host_original_dir_test reports it; then the settings
  // folder is used, which has to be created before Save inside it can be tested.
  if (!host_original_dir_test(paths->program_folder) && candidate(paths->program_folder)) return 0;
  if (given(paths->settings_folder) && startup_system().create_folder(paths->settings_folder) >= 0 &&
      candidate(paths->settings_folder))
    return 0;
  return intake_path_message(msg, msg_size,
                             "No folder for the saved games can be written: neither Save in %s nor Save in "
                             "%%LOCALAPPDATA%%\\qor64.",
                             paths->program_folder, nullptr);
}
