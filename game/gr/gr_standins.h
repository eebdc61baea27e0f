// STAND-IN(game): TruncateStringToWidth of the GR dialogs' segment, which the game's texts call,
// with the least body that works until that segment arrives. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): keeps the text as it is; the width asked for is noted for tests.
uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px);
extern int16_t gr_standin_last_truncate_width;
