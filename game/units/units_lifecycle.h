// Code segment 11C0, the units' segment: so far the replay log's AddReplayEvent. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Bytes of g_replayLog that hold records; an event that would reach this length is dropped.
inline constexpr int16_t kReplayLogBytes = 4096;

// Appends kind x 16 + turn bits 8-11, turn bits 0-7 and the low bytes of the first count
// arguments (at most four) to the replay log.
uint32_t AddReplayEvent(uint32_t ret, uint16_t kind, uint16_t count, uint16_t a1, uint16_t a2, uint16_t a3,
                        uint16_t a4);
