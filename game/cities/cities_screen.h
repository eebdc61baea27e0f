// Code segment 1030, the city screen's window: its dialog procedure, its three owner-drawn buttons
// (150 exit, 151 scroll up, 152 scroll down), their faces, bevels and arrows, the copy of
// g_cityScreenPort to the window and the one-message step of the screen's input loop.
// CityScreenWndProc pops its 10 bytes; the rest is the game-function convention (see
// game/map/map_screen_buffer.h). A rectangle passed by value is four words: left, top, right,
// bottom.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The buttons' control ids, which are also their WM_COMMAND codes.
inline constexpr uint16_t kCityExitButton = 150, kCityScrollUpButton = 151, kCityScrollDownButton = 152;

// The city screen's dialog procedure (class 5): clicks, characters, button drawing and commands;
// a 32-bit result in DX:AX.
uint32_t CityScreenWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// A visible owner-drawn push button of the standard class in the dialog's window at the rectangle;
// AX its window handle. The five trailing words are not read.
uint32_t CreateOwnerDrawButton(uint32_t ret, FarPtr dialog, FarPtr rect, FarPtr caption, uint16_t id, uint16_t,
                               uint16_t, uint16_t, uint16_t, uint16_t);
uint32_t DestroyButtonWindow(uint32_t ret, uint16_t window);
// A DRAWITEMSTRUCT of one of the three buttons drawn; a focus change alone draws nothing.
uint32_t OnCityButtonDrawItem(uint32_t ret, FarPtr item);
// All three buttons drawn released on the dialog's device context (word 1 of its record).
uint32_t DrawCityScreenButtons(uint32_t ret, FarPtr dialog);
// A face with its bevel and a triangle pointing up (direction 1) or down (2), grey while that
// button is disabled (any other direction: always grey).
uint32_t DrawArrowButton(uint32_t ret, uint16_t dc, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                         uint16_t direction, uint16_t pressed);
uint32_t DrawExitButton(uint32_t ret, uint16_t dc, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                        uint16_t pressed);
uint32_t DrawButtonBevel(uint32_t ret, uint16_t dc, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                         uint16_t pressed);
// Id 151 or 152 keeps the flag; other ids change nothing. The flag only changes the arrow's colour.
uint32_t SetCityScrollButtonDisabled(uint32_t ret, uint16_t id, uint16_t flag);
// g_cityScreenPort copied whole to the dialog's window, then the buttons.
uint32_t PaintCityScreenWindow(uint32_t ret, FarPtr dialog);
// PaintCityScreenWindow of g_cityScreenWindow.
uint32_t RefreshCityScreenWindow(uint32_t ret);
// One message of the city screen's input loop: *result 0 or the button (150-152) it pressed; AX 1.
uint32_t PumpCityScreenMessage(uint32_t ret, FarPtr dialog, FarPtr result);

// Fills the call-through slot of CityScreenWndProc.
void cities_install_screen_procs();
