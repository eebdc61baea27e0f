// The graphics mods as start-up and the Options window's Custom graphics card see them: the
// start-up mod step, adding, selecting and applying a mod, the rule that says whether a chosen
// entry is in force now, the card's nine routines, the Modern pack set-up at start and the mod
// kit's folder, files and report. Everything works on mod_selection and runs on the main thread.
#pragma once
#include <cstdint>
#include <string>

#include "host/host_interface.h"
#include "startup/intake/mod_selection.h"
#include "startup/settings_store.h"
#include "startup/startup_cmdline.h"

// What the mod code asks of the host, the controller and the platform; tests replace the routines.
struct ModServices {
  // host_set_style: switches the presentation (0 windows, 1 dos, 5 modern ...).
  void (*set_style)(int32_t style);
  int32_t (*kind_in_force)();             // pres_kind_in_force
  int32_t (*kind_registered)(int32_t kind);  // 1 when the presentation of kind 0..4 is registered
  int32_t (*dos_instance)();              // the DOS engine instance in use
  int32_t (*dos_instance_enabled)(int32_t instance);
  int32_t (*select_dos_instance)(int32_t instance);  // 0, or -1 refused
  // The folder browser with a title, owned by owner; 1 with a path shorter than 260 units, else 0.
  int32_t (*choose_folder)(void* owner, const char16_t* title, std::u16string* out);
  // The physical memory in bytes; 0 when it cannot be had.
  uint64_t (*physical_memory)();
  // The intake's mod files (startup/intake): a mod's identity, a classic mod loaded and merged, the
  // copy into GameData, the list file, the legacy key's migration, a pack's location and the
  // pack of GameData.
  int32_t (*read_mod)(const char16_t* path, ModIdentity* identity, char* msg, uint32_t msg_size);
  int32_t (*load_mod)(const char16_t* path, ModSet* set, char* msg, uint32_t msg_size);
  int32_t (*import_mod)(const char16_t* program_folder, const char16_t* path, const ModIdentity* identity,
                        char16_t out_copy_path[260], char16_t out_list_path[260], int32_t* out_copied, char* msg,
                        uint32_t msg_size);
  int32_t (*write_mod_list)(const char16_t* gamedata_folder, const ModList* list);
  int32_t (*migrate_graphics_mod)(const char16_t* gamedata_folder, SettingsStore* settings, ModList* list);
  int32_t (*mod_path)(const char16_t* path, char16_t out[260]);
  int32_t (*find_modern_pack)(const char16_t* program_folder, char16_t out[260]);
};
ModServices mod_services_default();
// The intake's routines as the defaults take them.
void mod_services_intake(ModServices* services);
// The platform's own folder browser and memory query (win/, posix/).
int32_t startup_choose_folder(void* owner, const char16_t* title, std::u16string* out);
uint64_t startup_physical_memory();
ModServices& mod_services();

inline constexpr uint32_t kModBoxError = 0x10;
inline constexpr uint32_t kModBoxWarning = 0x30;
inline constexpr uint32_t kModBoxInformation = 0x40;
// The chooser kind of startup_system().choose_path for the add-a-mod Open dialog.
inline constexpr int32_t kModChooserKind = 3;

// ---- selection and the start-up mod step
using StartupFatalRoutine = void (*)(const char* text);
// The start-up step: reads the list (or migrates the legacy key), applies the command line and
// "graphics", and merges the chosen classic mod or marks the chosen pack to load later. A bad
// --graphics-mod goes to fatal, which does not come back in the program.
void startup_apply_graphics_mod(const CommandLineOptions* options, int32_t custom_wanted, StartupFatalRoutine fatal);
// Points a selected Modern pack entry whose files are gone at the pack of GameData; 1 or 0.
int32_t startup_refresh_pack_entry();
// The card's add command: the mods index of the added or found entry, or -1.
int32_t startup_add_mod(void* owner);
int32_t startup_mod_in_force(int32_t index);
int32_t startup_use_mod_pack();
void startup_apply_mod_selection();
// Selects mods entry index (-1 none) and stores the list; 0 or -1.
int32_t startup_select_mod(int32_t index, void* owner);

// ---- the Custom graphics card
// CustomGraphicsOps is the host's record (host/host_interface.h).
extern const CustomGraphicsOps startup_custom_graphics_ops;

int32_t startup_mod_count();
const char16_t* startup_mod_name(int32_t card_index);
int32_t startup_mod_entry_state(int32_t card_index);
int32_t startup_mod_selected();
int32_t startup_custom_state();
const char16_t* startup_mod_status_text();
int32_t startup_pack_state();
int32_t startup_mod_command(int32_t command, int32_t card_index, void* owner);
int32_t startup_next_style();

void startup_prepare_modern(const CommandLineOptions* options);
void startup_release_entry_pack();
int32_t startup_leave_custom();
int32_t startup_select_pack_entry();
// Writes the changed copy and makes it the list (the copy emptied); 0, or -1 with the list kept.
int32_t startup_commit_mod_list(ModList* copy);
int32_t startup_choose_kit_folder(void* owner);
// A UTF-8 text in a box under the program's caption; the box's answer.
int32_t startup_show_utf8_message(void* owner, const char* text, uint32_t flags);

// ---- the mod kit
// 1 written, 0 failed (told in a box).
int32_t startup_write_mod_kit(void* owner, const char16_t* folder, int32_t full);
void startup_remember_kit(const char16_t* folder);
// The kit writer's file routines: names are UTF-8, relative to the folder, with "/".
int32_t startup_kit_path(const char16_t* folder, const char* name, char16_t out[260]);
int32_t startup_kit_exists(const char16_t* folder, const char* name);
int32_t startup_kit_write(const char16_t* folder, const char* name, const uint8_t* bytes, uint64_t size);
