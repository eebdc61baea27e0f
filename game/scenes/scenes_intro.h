// Code segment 11E0: the intro and the title menu, and the skip test that the movies' callbacks
// share. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Dispatches every waiting message; 1 in AL (AH kept) when one was a key-down or a left-button-down,
// else 0.
uint32_t PumpMessagesCheckSkipInput(uint32_t ret);
