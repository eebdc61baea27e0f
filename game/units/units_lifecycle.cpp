// Code segment 11C0: the replay log's one writer. Records are appended without gaps; once the log
// is full later events are dropped and the earlier ones stay.
#include "game/units/units_lifecycle.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t AddReplayEvent(uint32_t ret, uint16_t kind, uint16_t count, uint16_t a1, uint16_t a2, uint16_t a3,
                        uint16_t a4) {
  return fr_framed(VM_FN(AddReplayEvent), ret, [&](uint16_t) {
    int16_t length = static_cast<int16_t>(gg_read16(gg::g_replayLogLength));
    if (static_cast<int16_t>(length + 2 + count) >= kReplayLogBytes) return;
    const uint16_t turn = gg_read16(gg::g_gameTurn);
    auto put = [&](uint32_t byte) {
      vm_write8(gg_byte_addr(gg::g_replayLog, static_cast<uint16_t>(length)), byte & 0xFFu);
      length = static_cast<int16_t>(length + 1);
      gg_write16(gg::g_replayLogLength, 0, static_cast<uint16_t>(length));
    };
    put(kind * 16u + (turn >> 8));
    put(turn);
    const uint16_t args[4] = {a1, a2, a3, a4};
    for (int16_t i = 0; i < 4 && i < static_cast<int16_t>(count); ++i) put(args[i]);
  });
}
