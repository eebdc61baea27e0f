// STAND-IN(game): the emissary's request and the end of an audience of segment 1160 that
// GiveAdvance's boast and the emissaries' offers call (RequestLeaderAudience, EndLeaderAudience),
// until the audiences arrive. They note their calls and open no leader screen. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "machine/vm_memory.h"

struct AiLeaderStandinNotes {
  std::vector<std::array<int16_t, 3>> audiences;  // RequestLeaderAudience's nation, x, y
  int16_t audience_answer = -1;                   // what RequestLeaderAudience answers
  std::deque<int16_t> audience_answers;           // answered first, in order, while any is queued
  uint32_t audiences_ended = 0;                   // EndLeaderAudience calls
};
extern AiLeaderStandinNotes ai_leader_standin_notes;

// STAND-IN(game): notes the arguments and answers the next queued answer, else audience_answer (-1:
// the emissary is not received).
uint32_t RequestLeaderAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// STAND-IN(game): counts its calls.
uint32_t EndLeaderAudience(uint32_t ret);
