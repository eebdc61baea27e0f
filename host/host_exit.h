// Closing the program from the host window: the exit state, the exit request of the Close item,
// Alt+F4 and the close box, and the template of the confirmation shown while a game is in
// progress. Portable; the dialog itself runs in win/host_sysmenu_win.cpp behind
// host_command_ops.confirm_exit.
#pragma once
#include <cstdint>

#include "host/host_dialog_template.h"

// 2 while a host dialog is open (modal depth above 0), else 1 once the game's main window was
// laid out (host_game_in_progress, host_interface.h), else 0.
int32_t host_exit_state();

// Kind 0 the Close item, 1 the Alt+F4 chord, 2 WM_CLOSE (others are ignored). State 2: nothing;
// state 0: the orderly exit with code 0 at once; state 1: the same only when the player confirms.
void host_exit_request(int32_t kind);

// The confirmation's controls and the id that confirms.
inline constexpr uint16_t kHostExitIconId = 211;
inline constexpr uint16_t kHostExitTextId = 212;
inline constexpr uint16_t kHostExitAnywayId = 213;
inline constexpr uint16_t kHostExitCancelId = 2;
// The exit confirmation: 232 x 66 units, an icon, the warning, "Exit Anyway" and "Cancel".
void host_exit_template(DialogTemplate* t);

// Window styles the host's dialog templates are made of.
inline constexpr uint32_t kHostDialogStyle = 0x80C808C0;  // popup, caption, system menu, modal frame, centred, font
inline constexpr uint32_t kHostChildVisible = 0x50000000;
inline constexpr uint32_t kHostGroup = 0x00020000;
inline constexpr uint32_t kHostTabStop = 0x00010000;
inline constexpr uint32_t kHostStaticIcon = 0x00000003;
inline constexpr uint32_t kHostButtonOwnerDraw = 0x0000000B;
inline constexpr uint32_t kHostButtonNotify = 0x00004000;
inline constexpr char16_t kHostDialogFace[] = u"Segoe UI";
inline constexpr uint16_t kHostDialogPoints = 9;
inline constexpr char16_t kHostProgramTitleWide[] = u"Tam Orrin's Qorvania 64bit";
