// STAND-IN(game): the computer players' contact and objective routines that the AI's segments
// bring (HandleQorContact, AddAiObjective) and the leader audiences. Until then they note their
// arguments, so the routines that call them can be followed, and change nothing. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/vm_memory.h"

struct AiStandinNotes {
  std::vector<std::array<int16_t, 4>> contacts;    // nation, otherNation, x, y
  std::vector<std::array<int16_t, 5>> objectives;  // nation, x, y, role, priority
  std::vector<std::array<int16_t, 3>> audiences;   // RequestLeaderAudience's nation, x, y
  int16_t audience_answer = -1;                    // what RequestLeaderAudience answers
  std::vector<std::string> leader_messages;        // ShowLeaderMessage's texts as shown
  uint32_t audiences_ended = 0;                    // EndLeaderAudience calls
};
extern AiStandinNotes ai_standin_notes;

// STAND-IN(game): notes the meeting; no diplomacy happens.
uint32_t HandleQorContact(uint32_t ret, uint16_t nation, uint16_t other_nation, uint16_t x, uint16_t y);
// STAND-IN(game): notes the target; no objective is recorded.
uint32_t AddAiObjective(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority);

// STAND-IN(game): the leader audiences of segment 1160 until the leaders' segment arrives.
// RequestLeaderAudience notes its arguments and answers audience_answer (-1: the emissary is not
// received); ShowLeaderMessage notes the text and answers 0; EndLeaderAudience counts its calls.
// None opens the leader screen.
uint32_t RequestLeaderAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
uint32_t ShowLeaderMessage(uint32_t ret, FarPtr text, uint16_t x, uint16_t y);
uint32_t EndLeaderAudience(uint32_t ret);
