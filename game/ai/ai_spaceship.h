// Code segment 1070, the spaceships: the spaceship screen (its dialog, port, part tiles, window
// procedure, one-message pump and star field), the placing of a completed part in a nation's
// grid by the human's choice or the computer's search, the evaluation that counts the attached
// parts, works out the ship's figures and shows them, the launch and the menu's view of a chosen
// nation's ship. SpaceshipWndProc pops its 10 bytes; the rest is the game-function convention
// (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The launch button's control id, also its WM_COMMAND code.
inline constexpr uint16_t kSpaceshipLaunchButton = 999;

// Whether the screen is drawn for the nation: its own ship for the human, any ship when the
// option of other nations' ships (g_gameOptions bit 5) is on.
bool spaceship_shown(uint16_t nation);

// The screen of g_spaceshipViewQor opened (dialog 148, the port, picture 5581's palette and part
// tiles, twenty new stars) when it is shown; nothing otherwise.
uint32_t OpenSpaceshipScreen(uint32_t ret);
// The tiles, the port and the dialog let go, when the screen is shown.
uint32_t CloseSpaceshipScreen(uint32_t ret);
// One message of the screen's wait taken and dispatched with SpaceshipWndProc in place of the
// window's procedure: *result is g_modalInputResult (0 nothing, 1 a key or click, 2 the launch).
uint32_t PumpSpaceshipWindowMessage(uint32_t ret, FarPtr window, FarPtr result);
// The screen's window procedure (class 5): keys, clicks and the launch button; DX:AX.
uint32_t SpaceshipWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// A pixel of the port as a palette index (0 when the colour is not the game palette's).
uint32_t GetPortPixelIndex(uint32_t ret, FarPtr port, uint16_t x, uint16_t y);
uint32_t SetPortPixelIndex(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t colour);
// One frame of the twenty stars on g_spaceshipPort: erased, moved, drawn where space is empty.
uint32_t AnimateSpaceshipStarfield(uint32_t ret);

// AX 1 when the nation's grid cell holds a structure (subkind 0-2); a cell off the grid or a
// nation past the eight holds none.
uint32_t IsSpaceshipStructureAt(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// The ship counted, measured and (when shown) drawn; a wait of 0 or less waits for a key, a click
// or the launch button, a positive one shows it for 2 x wait ticks. AX the success chance 0-100.
uint32_t EvaluateAndShowSpaceship(uint32_t ret, uint16_t nation, uint16_t wait, uint16_t offer_launch);
// A computer nation's part of kind 0-2 put in the first free slot of its kind: AX 0 placed, 1 not
// placed, 2 no slot for this kind or any later one.
uint32_t AiPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind);
// The human's part of kind 0-2 placed where the player's choice of variant (or the structure rule)
// puts it, on the shown ship.
uint32_t HumanPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind);
// The nation's ship launched and told; a computer's ship is then shown (or not) and a key awaited.
uint32_t LaunchSpaceship(uint32_t ret, uint16_t nation);
// A menu of the nations that have begun a ship; the chosen one's ship shown.
uint32_t ShowSpaceshipOfChosenNation(uint32_t ret);

// Fills the call-through slot of SpaceshipWndProc.
void ai_install_spaceship_procs();
