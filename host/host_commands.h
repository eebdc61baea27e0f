// The host's numbered commands: the system menu, the key chords and the Options window all end
// here. The command table, the system menu's items and their check and grey states are portable;
// what a command reaches of the window and of the host interface goes through host_command_ops
// (full screen, the menu refresh and the settings save through host_ring.h), what it reaches of the controller, the zoom layer, sound and options through their tables.
#pragma once
#include <cstdint>

#include "host/host_shell_state.h"

// Command ids: system-command values, multiples of 16.
enum HostCommandId : uint32_t {
  kHostCmdScaleInteger = 0x1010,
  kHostCmdScaleFit = 0x1020,
  kHostCmdFilterNearest = 0x1040,
  kHostCmdFilterSharp = 0x1050,
  kHostCmdIntroAspect = 0x1060,
  kHostCmdFullScreen = 0x1070,
  kHostCmdAbout = 0x1080,
  kHostCmdStyleWindows = 0x1090,
  kHostCmdDosVga = 0x10A0,
  kHostCmdLocateDos = 0x10B0,
  kHostCmdZoomOut = 0x10C0,
  kHostCmdZoomNormal = 0x10D0,
  kHostCmdZoomIn = 0x10E0,
  kHostCmdWheelZoom = 0x10F0,
  kHostCmdNextStyle = 0x1100,
  kHostCmdWindowless = 0x1110,
  kHostCmdGameplayAspect = 0x1120,
  kHostCmdScanlines = 0x1130,
  kHostCmdCustomSounds = 0x1140,
  kHostCmdOneToOne = 0x1150,
  kHostCmdStyleAmiga = 0x1160,
  kHostCmdLocateAmiga = 0x1170,
  kHostCmdOptions = 0x1180,
  kHostCmdStyleAtari = 0x1190,
  kHostCmdDosEga = 0x11A0,
  kHostCmdDosPc98 = 0x11B0,
  kHostCmdStyleSnes = 0x11C0,
  kHostCmdStyleModern = 0x11D0,
  kHostCmdPopupScale1 = 0x11E0,
  kHostCmdPopupScale3 = 0x1200,
  kHostCmdToolScale1 = 0x1210,
  kHostCmdToolScale3 = 0x1230,
  kHostCmdModKitScreen = 0x1240,
  kHostCmdClose = 0xF060,  // SC_CLOSE
};

// Scaling modes and filters the scaling commands set, and the aspect bits they flip.
inline constexpr int32_t kHostScaleInteger = 0;
inline constexpr int32_t kHostScaleFit = 1;
inline constexpr int32_t kHostFilterNearest = 0;
inline constexpr int32_t kHostFilterSharp = 1;
inline constexpr uint32_t kHostAspectIntro = 1;
inline constexpr uint32_t kHostAspectGameplay = 2;

// Carries out a host command: 1 when id is one (also when the routine it needs is not
// registered), 0 otherwise, and the window procedure gives the message to the system.
int32_t host_command(uint32_t id);

// ---- the system menu
struct HostMenuItem {
  uint32_t id;           // 0: a separator
  const char16_t* text;  // "&Label\tAccelerator"
};
// The items appended after the system's own (Close removed), in order, Close last; the mod-kit
// item only with with_kit. The count written (at most capacity).
int32_t host_system_menu_items(int32_t with_kit, HostMenuItem* out, int32_t capacity);
inline constexpr int32_t kHostMenuItemsMax = 13;

struct HostMenuState {
  int32_t full_screen_checked;
  int32_t normal_zoom_checked;
  int32_t zoom_out_greyed;
  int32_t zoom_in_greyed;
};
// The check marks and greyed items as they stand now.
HostMenuState host_system_menu_state();

// ---- what the commands reach of the host interface and the window
// The host interface's notification slots a command tells, by name.
enum class HostNotice : int32_t {
  aspect,           // 0 or 1
  gameplay_aspect,  // 0 or 1
  dos_style,        // DOS instance 0-2
  map_zoom,         // level -2..2
  wheel_zoom,       // 0 or 1
  scanlines,        // 0 or 1
  one_to_one,       // 0 or 1
  popup_scale,      // 1-3
  tool_scale,       // 1-3
  audio_source,     // 0-9
  style,            // graphics kind 0-5
};

inline void host_command_unset_nothing() {}
inline void host_command_unset_tell(HostNotice, int32_t) {}
inline int32_t host_command_unset_zero() { return 0; }
inline void host_command_unset_kind(int32_t) {}
inline void* host_command_unset_window() { return nullptr; }
inline int32_t host_command_unset_custom_command(int32_t, int32_t, void*) { return 0; }
inline int32_t host_command_unset_request_play_style(int32_t) { return 1; }

// The window fills its slots when it is made, the host interface its own when it installs;
// a slot left unset does nothing and answers 0 (a play-style request counts as vetoed).
struct HostCommandOps {
  // ---- the window
  void (*invalidate)() = host_command_unset_nothing;      // repaint the whole client area
  void (*rebuild_cursor)() = host_command_unset_nothing;  // the host cursor for the new scale
  int32_t (*is_fullscreen)() = host_is_fullscreen;
  void (*show_about)() = host_command_unset_nothing;
  int32_t (*confirm_exit)() = host_command_unset_zero;    // the exit confirmation: 1 exit
  void (*beep)() = host_command_unset_nothing;            // the system's default beep
  void* (*window)() = host_command_unset_window;          // the host window (an HWND)
  // ---- the host interface
  void (*tell)(HostNotice notice, int32_t value) = host_command_unset_tell;  // skipped when unregistered
  void (*switch_style)(int32_t kind) = host_command_unset_kind;  // kind 0-5, or -1 for the next
  int32_t (*custom_ops_installed)() = host_command_unset_zero;   // the mod kit's command routine is there
  int32_t (*custom_command)(int32_t command, int32_t index, void* owner) = host_command_unset_custom_command;
  void (*locate_dos)() = host_command_unset_nothing;    // the start-up's chooser of the DOS files
  void (*locate_amiga)() = host_command_unset_nothing;  // the same for the Amiga files
  int32_t (*sfx_replaced)() = host_command_unset_zero;  // 1 when an effect has a custom sound
  // The Options window (run modally; it makes itself the report owner). Filled by the options
  // subsystem: its table sits above the host's link.
  void (*open_options)() = host_command_unset_nothing;
  // The window choice's play style (0 windowed, 1 windowless) and a request for another keeping
  // the rest of the choice: 0 applied, non-zero vetoed; observers are told by the choice itself.
  int32_t (*play_style)() = host_command_unset_zero;
  int32_t (*request_play_style)(int32_t play_style) = host_command_unset_request_play_style;
};
inline HostCommandOps host_command_ops;  // the table in force; tests restore with HostCommandOps{}
