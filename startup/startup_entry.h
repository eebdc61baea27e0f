// The program's entry: the start-up sequence that turns the command line, qor64.cfg and the
// player's game files into a running 16-bit machine, and the checks of the located Windows data.
// Every failure before the game starts is fatal: one sentence in a box, exit code 2.
#pragma once
#include <cstdint>

#include "host/host_interface.h"
#include "host/host_window_choice.h"
#include "present/probe.h"
#include "startup/intake/intake.h"
#include "startup/settings_store.h"
#include "startup/startup_cmdline.h"
#include "w16/kernel/w16_ne.h"
#include "startup/startup_run.h"

// Shows the 8-bit sentence in the program's box and ends the process with exit code 2.
[[noreturn]] void startup_fatal(const char* message);

// The whole start-up sequence over the process's command line; it ends in the game's exit path,
// in startup_fatal, or with exit code 0 for a second copy. Called once by the Windows entry.
[[noreturn]] void startup_main();

// Sets the runtime's main routine to the game's WinMain and starts the 16-bit runtime.
void startup_begin_game();

// A whole file of 1 to limit bytes in a new buffer (host_calloc; the caller frees it with
// host_free), or null when it is missing, empty, too large or cannot be read whole. size receives
// the file's size whenever it was in range.
uint8_t* startup_read_file(const char16_t* path, uint32_t limit, uint32_t* size);

// The located Windows data: 0 with the accepted qor.exe (owned by the caller) and its size, or -1
// with a sentence in msg. The folder check also yields the folder's full path.
int32_t startup_check_data_folder(const char16_t* folder, char16_t full_path[260], uint8_t** image, uint32_t* size,
                                  char* msg, uint32_t msg_size);
int32_t startup_check_data_zip(const char16_t* zip_path, const uint8_t* zip_bytes, uint32_t zip_size,
                               uint8_t** image, uint32_t* size, char* msg, uint32_t msg_size);
// 0, or -1 with a sentence in msg.
int32_t startup_check_dump_frames(const char16_t* path, char* msg, uint32_t msg_size);
int32_t startup_check_save_folder(const char16_t* path, char* msg, uint32_t msg_size);
int32_t startup_check_vgasys_font(char* msg, uint32_t msg_size);

// ---- the sequence's seams
// What the sequence calls outside this file, one slot each, so that tests can run it natively up
// to the start of the game with recorders in place. Defaults are the real routines.

struct StartupEntryServices {
  // The two ends: the fatal box (never returns in the program) and the immediate end of a second copy.
  void (*fatal)(const char* message);
  void (*exit_process)(int32_t code);
  // 1 when another copy was brought forward (the check's record is start-up's own).
  int32_t (*single_instance)(int32_t skip);
  int32_t (*program_folder)(char16_t out[260]);
  int32_t (*settings_folder)(char16_t* out, uint32_t out_units);
  void (*settings_load)(SettingsStore* store, const char16_t* folder);
  int32_t (*locate_data)(const char16_t* data_arg, const char16_t* dos_arg, const IntakePaths* paths,
                         SettingsStore* settings, DataLocations* locations, char* msg, uint32_t msg_size);
  int32_t (*save_folder)(const IntakePaths* paths, char16_t out[260], char* msg, uint32_t msg_size);
  int32_t (*check_data_folder)(const char16_t* folder, char16_t full_path[260], uint8_t** image, uint32_t* size,
                               char* msg, uint32_t msg_size);
  int32_t (*check_data_zip)(const char16_t* zip_path, const uint8_t* zip_bytes, uint32_t zip_size, uint8_t** image,
                            uint32_t* size, char* msg, uint32_t msg_size);
  int32_t (*check_save_folder)(const char16_t* path, char* msg, uint32_t msg_size);
  int32_t (*check_dump_frames)(const char16_t* path, char* msg, uint32_t msg_size);
  int32_t (*set_dump_presented_dir)(const char16_t* folder);
  int32_t (*check_vgasys_font)(char* msg, uint32_t msg_size);
  int32_t (*check_dos_folder)(const char16_t* dos_path, const char16_t* windows_folder, char* msg, uint32_t msg_size);
  int32_t (*set_dos_data)(const char16_t* path, const uint8_t* image, uint32_t size);
  void (*apply_graphics_mod)(const CommandLineOptions* options, int32_t custom_wanted, void (*fatal)(const char*));
  int32_t (*dos_data_open)();
  int32_t (*dos_data_status)();
  const char* (*dos_data_error_text)();
  // The sound sources' files.
  int32_t (*find_in_gamedata)(const char16_t* program_folder, const char* file_name, char16_t out[260]);
  uint8_t* (*read_file)(const char16_t* path, uint32_t limit, uint32_t* size);
  int32_t (*source_from_setting)(StartupSource* source, const char16_t* command_line_path, const char* key,
                                 uint32_t edition_kind, const char* probe);
  int32_t (*source_open)(StartupSource* source, const char16_t* path, const char* probe);
  const char16_t* (*migrate_setting_path)(uint32_t edition_kind, const char* key, const char16_t* path,
                                          char16_t out[260]);
  int64_t (*source_read_file)(void* source, const char* name, uint8_t* buffer, uint64_t capacity);
  uint8_t* (*find_snes_image)(const char16_t* path, uint32_t* size);
  int32_t (*pc98_load)(int64_t (*reader)(void*, const char*, uint8_t*, uint64_t), void* source, char* failing_name);
  int32_t (*pc98_present)();
  // Scaling, chrome, window.
  void (*set_scaling)(int32_t mode, int32_t filter, uint32_t aspect_bits);
  const uint8_t* (*own_rcdata)(uint32_t id, uint32_t* size);
  int32_t (*set_chrome_image)(const uint8_t* image, uint32_t size);
  void (*set_window_rect)(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t maximised);
  int32_t (*create_window)(int32_t scale, int32_t width, int32_t height, int32_t fullscreen, int32_t show);
  // The host's routines and values, in the order the sequence hands them over.
  void (*on_settings_save)(void (*routine)());
  void (*set_settings_status)(int32_t status);
  void (*on_style)(void (*routine)(int32_t));
  void (*on_dos_style)(void (*routine)(int32_t));
  void (*on_map_zoom)(void (*routine)(int32_t));
  void (*on_wheel_zoom)(void (*routine)(int32_t));
  void (*on_aspect)(void (*routine)(int32_t));
  void (*on_gameplay_aspect)(void (*routine)(int32_t));
  void (*on_scanlines)(void (*routine)(int32_t));
  void (*on_one_to_one)(void (*routine)(int32_t));
  void (*set_one_to_one)(int32_t flag);
  void (*on_popup_scale)(void (*routine)(int32_t));
  void (*set_popup_scale)(int32_t scale);
  void (*on_tool_scale)(void (*routine)(int32_t));
  void (*set_tool_scale)(int32_t scale);
  void (*set_sfx)(int32_t slot, const uint8_t* data, uint32_t size);
  void (*set_sfx_format)(int32_t slot, int32_t code);
  void (*on_audio_source)(void (*routine)(int32_t));
  void (*set_scanlines)(int32_t flag);
  void (*on_windowless)(void (*routine)(int32_t, int32_t));
  void (*on_window_presentation)(void (*routine)(int32_t));
  void (*on_native_menu)(void (*routine)(int32_t));
  void (*set_wheel_zoom)(int32_t flag);
  void (*set_window_choice)(Choice choice, uint32_t invalid_key_bits);
  void (*set_native_panels)(const char16_t* text);
  void (*on_locate_dos)(void (*routine)());
  void (*set_dos_hint)(const char* hint);
  void (*on_locate_amiga)(void (*routine)());
  void (*on_data_files)(int32_t (*choose)(int32_t, void*), const char16_t* (*path_in_use)(int32_t),
                        int32_t (*state)(int32_t));
  void (*on_data_path)(const char16_t* (*configured_path)(int32_t));
  void (*set_custom_graphics_ops)(const CustomGraphicsOps* ops);
  // The machine and the w16 platform.
  void (*vm_reset)();
  int32_t (*ne_load)(NeModule* module, const uint8_t* image, uint32_t image_length);
  int32_t (*ne_define_segments)(NeModule* module);
  // 0 with both texts when they end in range, else -1.
  int32_t (*game_texts)(char* text, char* caption);
  void (*publish_texts)(const char* text, const char* caption);
  void (*reset_dos_handles)();
  void (*clock_reset)(uint32_t tick_offset_ms);
  void (*queue_reset)();
  void (*platform_start)();
  int32_t (*set_environment)(const uint8_t* block, uint32_t size);
  void (*input_reset)(int32_t timing);
  // The observer, the Birth replica, the Modern pack, the first style and zoom, the game.
  int32_t (*probe_init)();
  int32_t (*probe_add_listener)(const ProbeListener& listener);
  int32_t (*birth_unavailable)(int32_t wanted, const char** reason);
  void (*prepare_modern)(const CommandLineOptions* options);
  int32_t (*set_initial_style)(int32_t kind);
  void (*update_system_menu)();
  void (*begin_game)();
  void (*host_exit)(int32_t code);
};
StartupEntryServices startup_entry_services_default();
StartupEntryServices& startup_entry_services();

// The sequence over an argument vector (argv[0] the program): the exit code it ended with when a
// fatal or exit seam came back (2 fatal, 0 a second copy or a returned game), which in the
// program never happens.
int32_t startup_run_sequence(int32_t argc, const char16_t* const* argv);

// The clock seed: the low 15 bits of the three sources' exclusive-or, in sixtieths of a second.
uint16_t startup_clock_seed(uint64_t tick_count, int64_t time_seconds, int64_t performance_counter);
// The style the host starts in, from the style read at start and the graphics-mod state: Custom
// becomes what its mods put in force (the Modern pack, the DOS look of a merged mod, else Windows).
int32_t startup_style_at_start(int32_t initial_style);
// The map zoom at start from --zoom and the keys "map_zoom" and the legacy "zoom".
int32_t startup_zoom_at_start(const CommandLineOptions* options, const SettingsStore* store);
