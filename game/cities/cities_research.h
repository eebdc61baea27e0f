// Code segment 1170 (a nation's city pass, the production choice and research): so far the
// advances known and given, and research completion. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "machine/vm_memory.h"

// Advance numbers: 0-70 ordinary, 71 the repeatable advance (never marked known), -1 none (known).
inline constexpr int16_t kAdvanceCount = 72;
inline constexpr int16_t kRepeatableAdvance = 71;
inline constexpr int16_t kNoAdvance = -1;
// GiveAdvance's source for the gift of wonder 5.
inline constexpr int16_t kAdvanceFromWonder = -2;
// A nation's row of g_qorKnownAdvances, in words.
inline constexpr uint32_t kKnownAdvanceRowWords = 5;

// Text substitution slot k (g_textSubstParams) takes at most its first 31 characters.
void set_text_slot(uint16_t slot, FarPtr text);

// 1 when the nation knows the advance: -1 always, 71 and above never, nor anything for nation 0.
uint32_t PlayerKnowsAdvance(uint32_t ret, uint16_t nation, uint16_t advance);
// PlayerKnowsAdvance's answer without its call, and whether a call of it made now would reach no
// probe and take the leaves' fast path: a caller that asks it many times over from one place may
// then work all but its last question out here, and the last call, made for real, leaves the
// stack, the registers and the shadow levels as the whole run of calls would have.
inline bool player_knows_advance(uint16_t nation, uint16_t advance) {
  const auto a = static_cast<int16_t>(advance);
  if (a == kNoAdvance) return true;
  // No nation (the human's slot -1 of a game without a human) knows nothing, as the barbarians.
  if (a >= kRepeatableAdvance || nation == 0 || nation >= kGgNations || a < kNoAdvance) return false;
  const uint16_t word = gg_read16(gg::g_qorKnownAdvances, nation * kKnownAdvanceRowWords + static_cast<uint32_t>(a) / 16u);
  return ((word >> (a % 16)) & 1u) != 0;
}
bool player_knows_advance_unwatched();
// The one place a nation gains an advance: the bit and its source, and while a game is played the
// count, the announcement or a computer leader's boast, the Qorlexicon page, improvement 2's loss
// to advances 34 and 37, the first discoverer with its replay event and obsolete wonders' news, and
// wonder 5's gift to its owner. Source: the giving nation, 0 or the nation itself for its own, -2
// for wonder 5.
uint32_t GiveAdvance(uint32_t ret, uint16_t nation, uint16_t advance, uint16_t source);

// A nation's research complete. A computer nation (and every nation while g_gameTurn is 0) draws
// one advance it may research, weighted by GetAIAdvanceWeight, and gets it: AX the advance, or -1
// when none was given (always for nation 0). The human is shown the discovery of g_researchTarget,
// gets it, and chooses the next target from a list: AX that target (71 when nothing is left).
// The source goes on to GiveAdvance.
uint32_t CompleteResearch(uint32_t ret, uint16_t nation, uint16_t source);
// The advance's weight for the nation: the multiplier of g_advanceAIWeights times its people's
// science bias, plus the base weight, in 16-bit arithmetic.
uint32_t GetAIAdvanceWeight(uint32_t ret, uint16_t nation, uint16_t advance);
