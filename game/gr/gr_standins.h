// STAND-IN(game): TruncateStringToWidth of the GR dialogs' segment, which the game's texts call,
// and StepActiveSequence of the sequence player, which the long loops call through
// UpdateActiveAnimation, with the least bodies that work until those segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): keeps the text as it is; the width asked for is noted for tests.
uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px);
extern int16_t gr_standin_last_truncate_width;

// STAND-IN(game): no sequence player plays yet, so there is nothing to step.
uint32_t StepActiveSequence(uint32_t ret);
