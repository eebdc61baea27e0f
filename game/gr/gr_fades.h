// Code segment 10A8, palette fades: a range of palette units brought up from black to a palette
// block's colours, or down to black, in a number of levels each lasting some ticks. Nothing is
// made or done on a display without a palette. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The PaletteFade record (20 bytes, from NewPtr).
namespace palette_fade {
inline constexpr uint32_t kWindowPort = 0, kPalette = 4, kFirstUnit = 6, kUnitCount = 8, kLevels = 10, kLevel = 12,
                          kStepTicks = 14, kStartTime = 16, kBytes = 20;
}  // namespace palette_fade

inline constexpr int16_t kPaletteFadeNoMemory = -12;

// Stores the new fade's address through fade_pointer; 0 or kPaletteFadeNoMemory.
uint32_t CreatePaletteFade(uint32_t ret, FarPtr window_port, uint32_t start_tick, uint16_t levels, uint16_t step_ticks,
                           uint16_t palette, uint16_t first_unit, uint16_t unit_count, FarPtr fade_pointer);
// 1 once the fade has run past its last level (nothing applied then), else 0.
uint32_t StepPaletteFadeIn(uint32_t ret, FarPtr fade, uint32_t tick);
uint32_t StepPaletteFadeOut(uint32_t ret, FarPtr fade, uint32_t tick);
uint32_t ApplyPaletteFadeLevel(uint32_t ret, FarPtr fade, uint16_t level);
uint32_t DestroyPaletteFade(uint32_t ret, FarPtr fade);
