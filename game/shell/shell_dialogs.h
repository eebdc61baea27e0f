// Code segment 1098, the GR dialogs' small routines: the current port, the error message box and the
// message pumps.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

uint32_t SetCurrentPort(uint32_t ret, FarPtr port);
// A message box over the map window with the game's caption: a first character '!', '*' or '?'
// picks the exclamation, stop or question icon and is not shown. The MessageBox answer in AX.
uint32_t ShowErrorMessage(uint32_t ret, uint32_t code, FarPtr text);

// Takes at most one keyboard message into the caller's MSG: WM_CHAR and the navigation keys' digits
// go to the key queue, other keyboard messages are dispatched, and an accelerator runs its menu
// command. 1 when a keyboard message was handled here, 0 when there was none or it was an
// accelerator, in AL.
uint32_t ProcessKeyboardMessage(uint32_t ret, FarPtr msg);
// Takes and dispatches at most one message of any kind into g_msg, then runs the menu command the
// map window left pending; WM_QUIT ends the game. Always 1.
uint32_t PumpOneMessage(uint32_t ret);
// PumpOneMessage's answer in AL; its three argument words are not read.
uint32_t GetNextEventShim(uint32_t ret, uint16_t a, uint16_t b, uint16_t c);
