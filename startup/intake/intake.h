// The data intake: where the Windows, DOS and sound files come from (the search of each kind and
// its legacy settings keys), how a chosen folder or ZIP is opened and checked against the pinned
// identities, and the small path and message services the intake code shares. All file work
// goes through the start-up system table, so tests can inject failures.
#pragma once
#include <cstdint>

#include "formats/zip_memory.h"
#include "startup/settings_store.h"

inline constexpr uint32_t kIntakeKindCount = 7;
inline constexpr uint32_t kIntakeSoundSlots = 24;
inline constexpr uint32_t kIntakeZipLimit = 805306368;   // 768 MiB
inline constexpr uint32_t kIntakeSoundLimit = 67108864;  // 64 MiB
inline constexpr uint32_t kIntakeProgramLimit = 4194304;
inline constexpr uint32_t kIntakeWindowsExeSize = 832512;
inline constexpr uint32_t kIntakeDosExeSize = 305030;
inline constexpr char kIntakeCaption[] = "Tam Orrin's Qorvania 64bit";

enum SoundSlotStatus : int32_t {
  kSoundAbsent = 0,
  kSoundLoaded = 1,
  kSoundInvalid = 2,
  kSoundTooLarge = 3,
  kSoundUnreadable = 4,
  kSoundDuplicate = 5,
};

struct DataLocations {
  uint32_t windows_kind;  // 1 --data, 2 GameData, 3 beside the program, 4 legacy in place, 5 chosen
  char16_t windows_folder[260];
  char16_t windows_source[260];
  uint8_t* windows_zip;   // host_calloc, owned
  int32_t windows_zip_size;
  uint32_t dos_kind;      // 0 none, 1 --dos-data, 2 GameData, 4 legacy in place
  char16_t dos_source[260];
  uint8_t* dos_zip;
  int32_t dos_zip_size;
  uint32_t sound_kind;    // 0 none, 1 --music-sfx, 2 GameData, 4 legacy in place
  char16_t sound_source[260];
  uint8_t* sound_data[kIntakeSoundSlots];
  uint32_t sound_size[kIntakeSoundSlots];
  int32_t sound_status[kIntakeSoundSlots];
  int32_t sound_count;
};

// What start-up knows of the program's places.
struct IntakePaths {
  const char16_t* program_folder;   // the folder holding the program
  const char16_t* settings_folder;  // %LOCALAPPDATA%\qor64, or null
  const char16_t* music_arg;        // --music-sfx, or null
};

// The files of an edition collected for the import, sorted by intake_fileset_order once complete.
inline constexpr int32_t kIntakeFileSetMax = 512;
struct IntakeFile {
  char name[64];   // at most 63 characters
  uint8_t* data;   // owned (host_calloc); null when path holds the bytes
  uint32_t size;
  char16_t* path;  // owned (host_calloc): the file whose bytes these are, read when they are used
};
struct IntakeFileSet {
  IntakeFile* entries;  // kIntakeFileSetMax of them, allocated zeroed by the first add
  int32_t count;
  int32_t by_path;      // files taken from a folder keep their path and size instead of their bytes
};

// The archive the import writes: stored entries, no data descriptors, extra fields or ZIP64.
struct ImportZipWriter {
  intptr_t file;               // opened by the caller with startup_system().create_file
  uint64_t written;            // the current end of the file
  uint8_t* directory;          // central-directory records so far (owned, host_calloc'd)
  uint64_t directory_length;
  uint64_t directory_capacity;
  uint32_t entry_count;
  uint8_t* copy_buffer;        // the caller's 1 MiB, used only for entries copied from files
  uint32_t failed;             // sticky: every later operation does nothing
  uint32_t too_large;          // the failure is a ZIP limit (4,294,967,294 bytes or 65,535 entries)
};
inline constexpr uint32_t kImportCopyBufferBytes = 1048576;

struct IntakeSource {
  char16_t folder[260];  // empty for a ZIP
  uint8_t* image;        // the whole ZIP, owned
  uint32_t image_size;
  ZipArchive archive;
  int32_t archive_open;
  char prefix[256];      // the anchor's folder part inside the ZIP, with its "/"
};

// --- Kinds, texts and paths ------------------------------------------------------------------
const char* intake_kind_name(uint32_t kind);
const char* intake_kind_zip_name(uint32_t kind);
// 1 when wide equals ascii with A-Z folded on both sides.
int32_t intake_equal_nocase(const char16_t* wide, const char* ascii);
// 1 when path ends in ext (".zip", ".wav") ignoring case and is longer than ext.
int32_t intake_has_extension(const char16_t* path, const char* ext);
// path as code page 1252 cut at 519 bytes, unmappable units as "?".
void intake_cp1252(const char16_t* path, char out[520]);
// Copies a sentence into msg; answers -1.
int32_t intake_message(char* msg, uint32_t msg_size, const char* text);
int32_t intake_path_message(char* msg, uint32_t msg_size, const char* format, const char16_t* path,
                            const char* text);
int32_t intake_kind_message(char* msg, uint32_t msg_size, const char* format, uint32_t kind, const char16_t* path);
int32_t intake_utf8_path(const char* utf8, const char16_t* program_folder, char16_t out[260]);
int32_t intake_to_utf8(const char16_t* wide, char* out, uint64_t out_size);
int32_t intake_ansi_path(const char16_t* wide, char* out, uint64_t out_size);
int32_t intake_program_folder(char16_t out[260]);
int32_t intake_find_in_gamedata(const char16_t* program_folder, const char* file_name, char16_t out[260]);
// The GameData folder (created when create is 1); 0, or -1.
int32_t intake_gamedata_folder(const char16_t* program_folder, int32_t create, char16_t out[260]);

// --- Shared services -------------------------------------------------------------------------
// 0; -1 unopenable, no memory or short; -2 size unknown or above limit. host_calloc'd, size + 1.
int32_t intake_read_whole_file(const char16_t* path, uint64_t limit, uint8_t** out_data, uint32_t* out_size);
int32_t intake_write_check(const char16_t* folder);
int32_t intake_final_path(const char16_t* path, char16_t out[260]);
// keys: null-terminated list. 0, or -1 when keys were removed and the save failed.
int32_t intake_drop_keys(SettingsStore* store, const char* const* keys);
void intake_show_message(const char* text, uint32_t flags);

// --- Sources and checks ----------------------------------------------------------------------
int32_t intake_source_open(IntakeSource* source, const char16_t* path, const char* anchor, char* msg,
                           uint32_t msg_size);
int32_t intake_source_open_zip(IntakeSource* source, uint8_t* image, uint32_t image_size,
                               const char16_t* display_path, const char* anchor, char* msg, uint32_t msg_size);
// The path of name in a folder source: 0 found, 1 absent.
int32_t intake_source_find(const IntakeSource* source, const char* name, char16_t path[260]);
// 0 loaded (host_calloc'd, size + 1), 1 absent, -1 too large or unreadable.
int32_t intake_source_load(IntakeSource* source, const char* name, uint32_t limit, uint8_t** out_data,
                           uint32_t* out_size);
void intake_source_close(IntakeSource* source);
int64_t intake_source_reader(void* source, const char* name, uint8_t* buffer, uint64_t capacity);

int32_t intake_check_program(const uint8_t* data, uint32_t size, int32_t dos);
int32_t intake_check_folder(const char16_t* folder, int32_t dos, char* msg, uint32_t msg_size);
int32_t intake_check_zip_program(const char16_t* path, int32_t dos, uint8_t** out_image, uint32_t* out_size,
                                 ZipArchive* archive, int32_t* out_index, uint32_t* out_prefix_length, char* msg,
                                 uint32_t msg_size);
int32_t intake_check_windows_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_check_dos_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_check_dos_files(const char16_t* folder, const ZipArchive* archive, int32_t program_entry,
                               uint32_t prefix_length, const char16_t* display_path, char* msg, uint32_t msg_size);
int32_t intake_check_source(const char16_t* path, int32_t dos, DataLocations* locations, char* msg,
                            uint32_t msg_size);

// --- Sounds ----------------------------------------------------------------------------------
int32_t intake_wav_valid(const uint8_t* bytes, uint32_t length);
int32_t intake_load_sounds(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_load_sound_source(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size);
void intake_sounds_clear(DataLocations* locations);
void intake_locations_free(DataLocations* locations);

// --- The searches ----------------------------------------------------------------------------
int32_t startup_locate_data(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                            SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_locate_windows(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                              SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_locate_dos(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                          SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t intake_locate_music(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                            SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size);
int32_t startup_check_dos_folder(const char16_t* dos_path, const char16_t* windows_folder, char* msg,
                                 uint32_t msg_size);
int32_t startup_save_folder(const IntakePaths* paths, char16_t out[260], char* msg, uint32_t msg_size);

// --- File sets -------------------------------------------------------------------------------
// Takes ownership of data; -1 (data freed) when the set is full or name has 64 characters or more.
int32_t intake_fileset_add(IntakeFileSet* set, const char* name, uint8_t* data, uint32_t size);
// Adds the file at path of size bytes without reading it; 0, or -1 when the set is full.
int32_t intake_fileset_add_path(IntakeFileSet* set, const char* name, const char16_t* path, uint32_t size);
void intake_fileset_free(IntakeFileSet* set);
// Names with A-Z folded, then case-sensitively: <0, 0 or >0.
int32_t intake_fileset_order(const IntakeFile* a, const IntakeFile* b);
// 1 when both have the same nonzero count and, in order, the same names, sizes and bytes.
int32_t intake_fileset_equal(const IntakeFileSet* a, const IntakeFileSet* b);
int32_t intake_source_take(IntakeSource* source, IntakeFileSet* set, const char* name, uint32_t limit,
                           int32_t required, const char16_t* display_path, char* msg, uint32_t msg_size);
// The files of an edition kind from the source at path, sorted; -1 leaves the set empty.
int32_t intake_collect_files(uint32_t kind, const char16_t* path, IntakeFileSet* set, char* msg, uint32_t msg_size);
// The same, but the files a folder source supplies keep their paths (by_path set): what the import
// streams, so that its memory does not grow with the edition.
int32_t intake_collect_file_paths(uint32_t kind, const char16_t* path, IntakeFileSet* set, char* msg,
                                  uint32_t msg_size);
int32_t intake_collect_snes(const char16_t* path, IntakeFileSet* set, char* msg, uint32_t msg_size);

// --- Import and choosers ---------------------------------------------------------------------
// The archive writer: name is 8-bit text; data null copies the file at path instead.
void intake_zip_add(ImportZipWriter* writer, const char* name, const uint8_t* data, uint32_t size,
                    const char16_t* path);
void intake_zip_finish(ImportZipWriter* writer);
void intake_zip_write(ImportZipWriter* writer, const uint8_t* bytes, uint64_t count);
// Copies the kind's files from source into its archive in GameData; 0 with out_path naming it
// and out_copied 1 when a new archive was put in place, or -1.
int32_t intake_import(const char16_t* program_folder, uint32_t kind, const char16_t* source, char16_t out_path[260],
                      int32_t* out_copied, char* msg, uint32_t msg_size);
// The Open dialog (chooser kind 0 Windows program, 1 DOS program, 2 WAV or ZIP); 1 with a path.
int32_t intake_file_chooser(const char16_t* title, int32_t chooser_kind, char16_t out[260]);
int32_t intake_windows_not_found(const char16_t* program_folder, SettingsStore* settings, DataLocations* locations,
                                 char* msg, uint32_t msg_size);
// The host menu's DOS command: 1 when the DOS files are in GameData.
int32_t intake_choose_dos_data(const char16_t* program_folder, SettingsStore* settings, void* owner);
// The Options window's chooser for data kind 0 (Windows), 1 (DOS) or 3 (music and sound).
bool intake_choose_kind_data(int32_t data_kind, const char16_t* program_folder, SettingsStore* settings, void* owner);
// A chosen qor.exe or ZIP of the Windows edition; a file is replaced by its folder in path.
int32_t intake_check_windows_choice(char16_t path[260], char* msg, uint32_t msg_size);
// The window the intake's dialogs and boxes belong to.
void* intake_current_owner();
// The import step of the Options choosers of the other editions: copies the source at path of the
// edition kind into GameData, drops settings_key from the settings and tells the player; 1
// imported, 0 failed (the failure told).
int32_t startup_import_chosen(uint32_t kind, const char* settings_key, const char16_t* path, void* owner);
// A code page 1252 report in a box with the program's caption; the box's answer.
int32_t startup_import_message(void* owner, const char* text, uint32_t flags);
