// STAND-IN(game): StepActiveSequence of the sequence player, which the long loops call through
// UpdateActiveAnimation, with the least body that works until that segment arrives. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): no sequence player plays yet, so there is nothing to step.
uint32_t StepActiveSequence(uint32_t ret);
