// The host's own menu bar in place of the drawn one: the native branch of the menu system
// commands, which hands the bar to the host's menu loop, and the keep-alive step the host calls
// while that loop blocks, so that the game's timers and painting go on.
#pragma once
#include <cstdint>

// The window whose menu the host is tracking, 0 when none.
uint16_t w16_native_menu_window();
// Runs the host's menu loop for the window's bar and posts the chosen command when it is still
// enabled in the same menu.
void w16_menu_native_loop(uint16_t window, uint16_t menu, int32_t mouse, uint32_t lparam);
// One keep-alive step: 1 while the host's menu may stay open, 0 to close it.
int32_t w16_menu_loop_step();
