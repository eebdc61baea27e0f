// STAND-IN(game): the leader audiences of segment 1160 that GiveAdvance's boast and the audience
// call (RequestLeaderAudience, ShowLeaderMessage, EndLeaderAudience, ShowTreatySpeech,
// SignPeaceTreaty), until the leaders' segment arrives. They note their calls and open no leader screen. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/vm_memory.h"

struct AiLeaderStandinNotes {
  std::vector<std::array<int16_t, 3>> audiences;  // RequestLeaderAudience's nation, x, y
  int16_t audience_answer = -1;                   // what RequestLeaderAudience answers
  std::deque<int16_t> audience_answers;           // answered first, in order, while any is queued
  std::deque<int16_t> message_answers;            // ShowLeaderMessage's answers in order; -1 when none
  std::vector<std::string> leader_messages;       // ShowLeaderMessage's texts as shown
  uint32_t audiences_ended = 0;                   // EndLeaderAudience calls
  std::vector<int16_t> treaty_speeches;           // ShowTreatySpeech's nations
  std::vector<int16_t> treaties;                  // SignPeaceTreaty's nations
};
extern AiLeaderStandinNotes ai_leader_standin_notes;

// STAND-IN(game): notes the arguments and answers the next queued answer, else audience_answer (-1:
// the emissary is not received); the answer is kept in g_audienceResponse, as the audience reads it.
uint32_t RequestLeaderAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// STAND-IN(game): notes the text and answers the next queued answer, -1 when none is queued.
uint32_t ShowLeaderMessage(uint32_t ret, FarPtr text, uint16_t x, uint16_t y);
// STAND-IN(game): counts its calls.
uint32_t EndLeaderAudience(uint32_t ret);
// STAND-IN(game): notes the nation; no speech is shown.
uint32_t ShowTreatySpeech(uint32_t ret, uint16_t nation);
// STAND-IN(game): notes the nation, makes peace between it and the human and puts its next audience
// 16 turns ahead; no unit is removed.
uint32_t SignPeaceTreaty(uint32_t ret, uint16_t nation);
