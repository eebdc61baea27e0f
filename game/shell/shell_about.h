// Code segment 1010: the About box, a dialog in which a short movie plays until it ends or a key or
// click skips it. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint16_t kAboutDialog = 129;
inline constexpr uint16_t kAboutCursorPlaying = 131, kAboutCursorSkipped = 132;
// Input is looked at on every 30th movie tick.
inline constexpr int32_t kAboutSkipCheckTicks = 30;

uint32_t ShowAboutBox(uint32_t ret);
// The movie's callback (reached from the call-through table); the entry is not read.
uint32_t AboutMovieCallback(uint32_t ret, FarPtr player, uint32_t tick, FarPtr entry);
