// The graphics-mod and Modern pack side of the intake: the bounded walks over a mod folder, the
// pack manifest search and check, reading a mod's identity, loading a classic mod, copying a mod
// into GameData and the list file graphics-mods.cfg. The mod engine itself is reached through
// options/options_routines.h. Runs on the main thread only.
#pragma once
#include <cstdint>

#include "formats/zip_file.h"
#include "options/options_routines.h"
#include "startup/settings_store.h"

struct ImportZipWriter;

inline constexpr uint32_t kIntakeWalkEntryLimit = 1000000;
inline constexpr uint32_t kIntakeWalkDepthLimit = 8;           // levels listed below the top
inline constexpr uint32_t kIntakeManifestLimit = 67108864;     // 64 MiB
inline constexpr char kIntakePackMarker[] = "qor64-modern-pack";
inline constexpr uint32_t kIntakeModScanLimit = 20000;         // entries of a classic mod folder
inline constexpr uint32_t kIntakeModZipLimit = 536870912;      // 512 MiB
inline constexpr uint32_t kIntakePackPiece = 1048576;          // pack files are hashed in 1 MiB pieces

// Called for every file of a walk with its full path and name; 0 goes on, anything else ends the
// walk and is its result.
using IntakeWalkRoutine = int32_t (*)(void* context, const char16_t* path, const char16_t* name, char* msg,
                                      uint32_t msg_size);

// The context of intake_manifest_probe.
struct IntakeProbeState {
  char16_t best_path[260];  // empty when no manifest was found
  uint32_t best_depth;      // backslashes in best_path; set to UINT32_MAX before the walk
};

// Walks folder (depth 0 for the top) calling routine for each file; links are not entered.
// counter counts entries across the whole walk. 0, the routine's nonzero result, or -1 with a sentence.
int32_t intake_walk_folder(const char16_t* folder, uint32_t depth, uint32_t* counter, IntakeWalkRoutine routine,
                           void* context, char* msg, uint32_t msg_size);
// Keeps the shallowest manifest.json holding the pack marker in the IntakeProbeState; always 0.
int32_t intake_manifest_probe(void* context, const char16_t* path, const char16_t* name, char* msg,
                              uint32_t msg_size);

// Where a Modern pack lies: a ZIP's own path, or the folder holding the shallowest manifest.json
// with the pack marker under the folder (a file stands for its folder). 0, or -1 with out empty.
int32_t intake_mod_path(const char16_t* path, char16_t out[260]);
// The Modern pack of GameData: GameData\qor-modern.zip, else the folder GameData\qor-modern
// (names compared with A-Z folded). 1 with its path, or 0.
int32_t intake_find_modern_pack(const char16_t* program_folder, char16_t out[260]);

// What a manifest check builds: the identity, and where the pack's files are read from.
struct IntakePackContext {
  ModIdentity* identity;
  ZipFile* archive;      // null for a folder
  char prefix[780];      // the manifest's folder inside the archive, ending in "/" or empty
  char16_t folder[260];  // the manifest's folder on disk when there is no archive
  char error[600];       // set by intake_hash_pack_file when a file cannot be read
};

// Adds the classic mod files of a folder tree (eight levels below the top at most, links not
// entered) to set; count is the walk's entry count. 0, -1 with a sentence, or mod_add_file's answer.
int32_t intake_scan_mod_folder(const char16_t* folder, uint32_t depth, uint32_t* count, ModSet* set, char* msg,
                               uint32_t msg_size);
// Adds manifest.json and every file its walk names to the context's identity; 0, or -1.
int32_t intake_check_manifest(IntakePackContext* context, const uint8_t* bytes, uint64_t size, char* msg,
                              uint32_t msg_size);
// 1 a checked pack (identity built), 0 no pack manifest in the archive, -1 with a sentence.
int32_t intake_find_pack_in_zip(const char16_t* path, ModIdentity* identity, char* msg, uint32_t msg_size);
// The manifest walk's routine: the SHA-256 of one named file into the context's identity. Names
// that could leave the pack (an empty, "." or ".." segment, a leading separator, ":") are skipped.
void intake_hash_pack_file(void* context, const char* name);
// zipf_read_to's sink: feeds a Sha256Context; 0.
int32_t intake_hash_update(void* context, const uint8_t* bytes, uint64_t length);

// The mod's sorted identity (emptied first; empty again on failure); 0, or -1 with a sentence.
int32_t intake_read_mod(const char16_t* path, ModIdentity* identity, char* msg, uint32_t msg_size);
// A classic mod loaded and merged; 0, or -1 (or mod_add_file's answer) with the set freed.
int32_t intake_load_mod(const char16_t* path, ModSet* set, char* msg, uint32_t msg_size);
// Copies the mod into GameData as one ZIP, or finds the copy already there. identity is the mod's,
// from intake_read_mod. 0 with the copy's full path, the path to list ("GameData\<name>") and
// out_copied 1 when a new copy was made; -1 with a sentence.
int32_t intake_import_mod(const char16_t* program_folder, const char16_t* path, const ModIdentity* identity,
                          char16_t out_copy_path[260], char16_t out_list_path[260], int32_t* out_copied, char* msg,
                          uint32_t msg_size);
// A walk routine adding a pack folder's file to the import ZIP under its path inside the pack.
struct IntakePackZip {
  ImportZipWriter* writer;
  uint32_t prefix_units;  // of the pack folder and its separator
};
int32_t intake_zip_add_pack_file(void* context, const char16_t* path, const char16_t* name, char* msg,
                                 uint32_t msg_size);

// graphics-mods.cfg in the GameData folder. Reading empties the list first: 0 no list file, 1
// read, -1 error. Writing goes through "<list>.tmp", flushed and moved over the list: 0 or -1.
int32_t intake_read_mod_list(const char16_t* gamedata_folder, ModList* list);
int32_t intake_write_mod_list(const char16_t* gamedata_folder, const ModList* list);
// Reads the list file into list; when there is none and the settings hold "graphics_mod", that
// mod becomes the list's first and selected entry, the list is written and (when the write
// succeeds) the key is dropped from the store in memory. 1 when the legacy mod was taken, else 0.
int32_t intake_migrate_graphics_mod(const char16_t* gamedata_folder, SettingsStore* settings, ModList* list);

// The mod import's file system calls beyond the start-up table; tests replace single routines.
struct IntakeModOps {
  // Renames from to to with write-through, failing when to exists; 0 or -1.
  int32_t (*move_new)(const char16_t* from, const char16_t* to);
};
const IntakeModOps& intake_mod_ops_default();
IntakeModOps& intake_mod_ops();
