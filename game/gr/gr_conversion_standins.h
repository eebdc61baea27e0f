// STAND-IN(game): PumpArtworkConversionMessages of the 16-colour artwork conversion (segment 10B8),
// which the dithering calls while the conversion dialog is open, with the least body that works
// until that segment arrives. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): 1 (stop) once the dialog's Cancel set g_dialogResult to -1, else 0; pumps no
// messages. The calls are counted for tests.
uint32_t PumpArtworkConversionMessages(uint32_t ret, FarPtr dialog);
extern uint32_t gr_standin_conversion_pumps;
