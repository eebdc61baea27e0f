// Input routing and the presentations' saved-game screens: which translator turns a host event
// into what the game receives, the input presentations write while the game waits, and the
// saved-game screen a presentation shows in place of the file dialog, with key releases kept
// consistent across it. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_input.h"

// The four default handlers of the DOS engine and the zoom layer (tests may replace them).
struct PresInputHandlers {
  int32_t (*wants)(const InputEvent* event);
  int32_t (*translate)(const InputEvent* event, InputEvent* out, int32_t capacity);
  int32_t (*pending)(InputEvent* out, int32_t capacity, uint64_t virtual_us);
  int32_t (*region)(const InputEvent* event, InputEvent* out, int32_t capacity);
};
PresInputHandlers& pres_input_handlers();
const PresInputHandlers& pres_input_handlers_default();

// ---- routing, from the w16 input pump; each returns the number of events written
int32_t pres_route_input(const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t pres_route_text(InputEvent* out, int32_t capacity);
// n cut to the capacity (0 when negative); key downs and left presses delivered are told to the
// DOS engine's title screens.
int32_t pres_input_copy(InputEvent* out, int32_t n, int32_t capacity);
// Pending key releases, oldest first.
int32_t pres_input_take(InputEvent* out, int32_t capacity);
int32_t pres_dos_registered();
// Events dropped for a target of 9 or more.
uint32_t pres_unknown_targets();

// ---- the saved-game screens, from the host's modal file-screen loop
// Mode 0 opens a game, any other saves one: what the screen's start answered, 0 when none started.
int32_t pres_startup_start(int32_t mode);
int32_t pres_startup_is_native();
void pres_startup_hold_keys();
// An event queued before the screen started: 1 taken, 0 kept for the game.
int32_t pres_startup_prefilter(const InputEvent* event);
// 1 a name was chosen (13 bytes into name), -1 cancelled or closed, 0 go on.
int32_t pres_startup_feed(const InputEvent* event, char* name);
// One presentation advance; 2 when the screen cannot go on, else 0.
int32_t pres_startup_finish();
void pres_startup_end();
int32_t pres_startup_any_wants_input(const InputEvent* event);
int32_t pres_startup_wants_input(const InputEvent* event);
// The screen in force: 0 none, 1 DOS engine, 2 Amiga, 3 Atari ST, 4 SNES, 5 Modern.
int32_t pres_startup_screen();
void pres_startup_reset();
