// The host's state in qor64.cfg: the routines the host calls with each changed value, the save
// that writes every value noted this run in one commit, the layout-screen hook, and the rules
// that turn the command line and the settings into the initial style, DOS sub-style and aspect.
#pragma once
#include <cstdint>

#include "startup/settings_store.h"
#include "startup/startup_cmdline.h"

// One value per setting the host reports; -1 (the map zoom -99) until reported this run.
struct PendingSettings {
  int32_t dos_style;            // a DOS sub-style was chosen (its value is read back when saving)
  int32_t style;                // graphics style 0..6
  int32_t map_zoom;             // -2..+2
  int32_t wheel_zoom;
  int32_t windowless;
  int32_t window_presentation;  // 0..2
  int32_t native_menu;
  int32_t aspect_4_3;
  int32_t gameplay_4_3;
  int32_t crt_scanlines;
  int32_t one_to_one;
  int32_t tool_scale;           // 1..3
  int32_t popup_scale;          // 1..3
  int32_t audio_source;         // 0..9
};

inline constexpr PendingSettings kPendingUnset{-1, -1, -99, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
inline PendingSettings pending_settings = kPendingUnset;

// What the save asks of the host and the presentation controller. Tests replace the routines.
struct SaveStateServices {
  void (*get_scaling)(int32_t* mode, int32_t* filter, int32_t* aspect);
  int32_t (*kind_in_force)();
  int32_t (*dos_instance)();
  int32_t (*is_fullscreen)();
  int32_t (*native_panels_text)(char16_t* out, uint32_t out_units);
  int32_t (*window_placement)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, int32_t* maximised);
  void (*set_settings_status)(int32_t status);
};
// The host's and the controller's own routines.
SaveStateServices save_state_services_default();
SaveStateServices& save_state_services();

// Graphics style 0..6, DOS sub-style 0..2 and aspect bits 0..3 at start (store may be null).
int32_t startup_initial_style(const CommandLineOptions* options, const SettingsStore* store);
int32_t startup_initial_dos_style(const CommandLineOptions* options, const SettingsStore* store);
int32_t startup_initial_aspect(const CommandLineOptions* options, const SettingsStore* store);

// Writes every noted value and the state the host always reports into the settings store in one
// commit; tells the host 0 saved, 1 failed, 2 kept in memory only.
void settings_save_all();

// The host routines.
void startup_on_style(int32_t style);
void startup_on_dos_style(int32_t sub_style);
void startup_on_map_zoom(int32_t level);
void startup_on_wheel_zoom(int32_t flag);
int32_t startup_on_aspect(int32_t flag);
int32_t startup_on_gameplay_aspect(int32_t flag);
int32_t startup_on_scanlines(int32_t flag);
int32_t startup_on_one_to_one(int32_t flag);
int32_t startup_on_windowless(int32_t flag);
int32_t startup_on_native_menu(int32_t flag);
void startup_on_popup_scale(int32_t n);
void startup_on_tool_scale(int32_t n);
void startup_on_audio_source(int32_t index);
void startup_on_window_presentation(int32_t index);

// The w16 layout-screen hook: keeps "layout_screen" = "WxH"; 0 when already so, else the result
// of the set or the commit.
int32_t startup_save_layout_screen(int32_t width, int32_t height);
