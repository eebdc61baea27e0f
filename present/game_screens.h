// The game's screens by number and name (game_screens.def): every look's table of screens names its
// rows by these, and the hooks that open and close a screen are read here, never restated.
#pragma once
#include <cstdint>

#include "present/probe.h"

// The "None" of a screen's row: no function.
inline constexpr uint16_t kHookNone = kProbeNoHook;

enum GameScreenId : uint16_t {
#define GAME_SCREEN(number, name, text, opens, closes, phase) kGameScreen##name = number,
#include "present/game_screens.def"
#undef GAME_SCREEN
  // A row of a look's own that no game screen stands for (an id only its modules set and ask).
  kGameScreenNone = 0xFFFF,
};

struct GameScreen {
  uint16_t number;
  const char* name;
  const char* text;
  uint16_t opening_hook;  // kHookNone: nothing opens it
  uint16_t closing_hook;  // kHookNone: the exit of the opening call closes it
  uint8_t closing_phase;  // 1 entering the closing function, 2 leaving it; 0 without one
};

inline constexpr GameScreen kGameScreens[] = {
#define GAME_SCREEN(number, name, text, opens, closes, phase) \
  {number, #name, text, kHook##opens, kHook##closes, phase},
#include "present/game_screens.def"
#undef GAME_SCREEN
};
inline constexpr uint16_t kGameScreenCount = static_cast<uint16_t>(sizeof kGameScreens / sizeof kGameScreens[0]);

// The screen's hooks; kHookNone for kGameScreenNone and any number past the list.
constexpr uint16_t game_screen_opening_hook(uint16_t screen) {
  return screen < kGameScreenCount ? kGameScreens[screen].opening_hook : kHookNone;
}
constexpr uint16_t game_screen_closing_hook(uint16_t screen) {
  return screen < kGameScreenCount ? kGameScreens[screen].closing_hook : kHookNone;
}
constexpr uint8_t game_screen_closing_phase(uint16_t screen) {
  return screen < kGameScreenCount ? kGameScreens[screen].closing_phase : 0;
}

constexpr bool game_screens_numbered_in_order() {
  for (uint16_t i = 0; i < kGameScreenCount; ++i)
    if (kGameScreens[i].number != i) return false;
  return true;
}
static_assert(game_screens_numbered_in_order(), "a game screen's number is its place in the list");
