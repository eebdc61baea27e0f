// Code segment 11D8: the two closing stories (the human nation destroyed; a spaceship arrived) and the
// timed wait they roll their lines with. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// AL 1 when a click or key ended the wait, 0 when the ticks ran out (AH unchanged).
uint32_t WaitTicksOrInput(uint32_t ret, uint32_t ticks);
uint32_t ShowQorvaniaDestroyed(uint32_t ret);
// The human's own ship ends on the landing picture; another nation's in the human's palace view.
uint32_t ShowSpaceshipArrival(uint32_t ret, uint16_t nation);
