// STAND-IN(game): the dialog unit conversion of segment 1098 that the toolbox's GetDItem calls,
// until the GR dialogs arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): pixels to dialog units with GetDialogBaseUnits (x x 4 / base x, y x 8 / base y,
// signed 16-bit arithmetic); source and destination may be the same rectangle.
uint32_t PixelsToDialogUnits(uint32_t ret, FarPtr source, FarPtr destination);
