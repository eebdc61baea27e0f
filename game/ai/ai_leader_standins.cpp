// STAND-IN(game): RequestLeaderAudience and EndLeaderAudience until the audiences arrive; they keep
// a note of each call instead of holding an audience.
#include "game/ai/ai_leader_standins.h"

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
    return rt_set_ax(game_words::u16(next_answer(ai_leader_standin_notes.audience_answers,
                                                 ai_leader_standin_notes.audience_answer)));
  });
}

uint32_t EndLeaderAudience(uint32_t ret) {
  return fr_framed(VM_FN(EndLeaderAudience), ret, [](uint16_t) { ++ai_leader_standin_notes.audiences_ended; });
}
