// The host's numbered commands: the system menu, the key chords and the Options window all end
// here. The command table, the system menu's items and their check and grey states are portable;
// what a command tells and asks of the host interface goes through host_interface.h (its slots,
// the style switch, the window choice), of the window through host_command_ops and the ring's
// window services, of the controller, the zoom layer and sound through their routine tables.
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

// ---- what the commands reach of the window and the Options window
inline void host_command_unset_nothing() {}
inline int32_t host_command_unset_zero() { return 0; }

// The window fills its slots when it is made; the options subsystem its own (its table sits
// above the host's link). A slot left unset does nothing and answers 0 (no exit confirmed).
struct HostCommandOps {
  int32_t (*is_fullscreen)() = host_is_fullscreen;
  void (*show_about)() = host_command_unset_nothing;
  int32_t (*confirm_exit)() = host_command_unset_zero;  // the exit confirmation: 1 exit
  void (*open_options)() = host_command_unset_nothing;  // the Options window, run modally
};
inline HostCommandOps host_command_ops;  // the table in force; tests restore with HostCommandOps{}
