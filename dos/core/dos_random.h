// The DOS engine's random numbers: the DOS program's linear congruential generator on a state the
// caller holds, so that one screen's draws never disturb another's and a screen seeded the same way
// (dos_seed_random, dos/draw/dos_fade.h) draws the same way each time. The instance counts every call.
#pragma once
#include <cstdint>

struct DosEngine;

// One step (state x 214013 + 2531011); the state's bits 16-30.
int32_t dos_random_raw(DosEngine* engine, uint32_t* state);
// One step, its 15 bits scaled by n read as a signed 16-bit number: floor(r x n / 32768), so 0 to
// n - 1 for n > 0, 0 for n = 0, n to 0 for n < 0.
int32_t dos_random(DosEngine* engine, uint32_t* state, int32_t n);
// The state becomes the value's low 16 bits.
void dos_set_random_state(DosEngine* engine, uint32_t* state, uint32_t value);
uint32_t dos_random_calls(const DosEngine* engine);
