// STAND-IN(game): RequestLeaderAudience, ShowLeaderMessage, EndLeaderAudience, ShowTreatySpeech and
// SignPeaceTreaty until the leaders'
// segment arrives; they keep a note of each call instead of holding an audience.
#include "game/ai/ai_leader_standins.h"

#include "game/ai/ai_diplomacy.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

AiLeaderStandinNotes ai_leader_standin_notes;

namespace {
int16_t next_answer(std::deque<int16_t>& queue, int16_t otherwise) {
  if (queue.empty()) return otherwise;
  const int16_t answer = queue.front();
  queue.pop_front();
  return answer;
}
}  // namespace

uint32_t RequestLeaderAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RequestLeaderAudience), ret, [&](uint16_t) {
    using game_words::s16;
    ai_leader_standin_notes.audiences.push_back({s16(nation), s16(x), s16(y)});
    const int16_t answer =
        next_answer(ai_leader_standin_notes.audience_answers, ai_leader_standin_notes.audience_answer);
    gg_set_word(gg::g_audienceResponse, game_words::u16(answer));
    return rt_set_ax(game_words::u16(answer));
  });
}

uint32_t ShowLeaderMessage(uint32_t ret, FarPtr text, uint16_t, uint16_t) {
  return fr_framed(VM_FN(ShowLeaderMessage), ret, [&](uint16_t) {
    char copy[1024];
    vm_read_string(text, copy, sizeof copy);
    ai_leader_standin_notes.leader_messages.emplace_back(copy);
    return rt_set_ax(game_words::u16(next_answer(ai_leader_standin_notes.message_answers, -1)));
  });
}

uint32_t EndLeaderAudience(uint32_t ret) {
  return fr_framed(VM_FN(EndLeaderAudience), ret, [](uint16_t) { ++ai_leader_standin_notes.audiences_ended; });
}

uint32_t ShowTreatySpeech(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowTreatySpeech), ret,
                   [&](uint16_t) { ai_leader_standin_notes.treaty_speeches.push_back(game_words::s16(nation)); });
}

uint32_t SignPeaceTreaty(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(SignPeaceTreaty), ret, [&](uint16_t) {
    ai_leader_standin_notes.treaties.push_back(game_words::s16(nation));
    rt_call_caller_pops(SetMutualDiplomacyFlag, VM_FROM(SignPeaceTreaty), gg_word(gg::g_humanPlayer), nation,
                        kDiploPeace);
    if (nation < kGgNations) gg_write16(gg::g_qorContactTurn, nation, game_words::u16(gg_word(gg::g_gameTurn) + 16));
  });
}
