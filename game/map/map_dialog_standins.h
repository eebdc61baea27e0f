// STAND-IN(game): the palette routine of the map window's segment 1200 that the dialogs call
// (AnimatePaletteFromGrPort), until the palette animation arrives. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): AnimatePortPalette of the window port, the picture port's colour table (+20) and
// the low bytes of first and count.
uint32_t AnimatePaletteFromGrPort(uint32_t ret, FarPtr window_port, FarPtr gr_port, uint16_t first, uint16_t count);
