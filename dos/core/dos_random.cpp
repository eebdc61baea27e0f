// The DOS engine's random numbers of dos_random.h.
#include "dos/core/dos_random.h"

#include "dos/core/dos_engine.h"

int32_t dos_random_raw(DosEngine* engine, uint32_t* state) {
  ++engine->random_calls;
  *state = *state * 214013u + 2531011u;
  return static_cast<int32_t>(*state >> 16 & 0x7FFFu);
}

int32_t dos_random(DosEngine* engine, uint32_t* state, int32_t n) {
  const int32_t r = dos_random_raw(engine, state);
  // The DOS program multiplied by a 16-bit word and shifted the 32-bit product: a floor, also below 0.
  const int32_t d = r * static_cast<int16_t>(n);
  return d >> 15;
}

void dos_set_random_state(DosEngine* engine, uint32_t* state, uint32_t value) {
  ++engine->random_calls;
  *state = value & 0xFFFFu;
}

uint32_t dos_random_calls(const DosEngine* engine) { return engine->random_calls; }
