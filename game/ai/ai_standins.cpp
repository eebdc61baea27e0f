// STAND-IN(game): the other units' orders until the AI's
// segments arrive; they keep a note of each call instead of acting.
#include "game/ai/ai_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_tiles.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

AiStandinNotes ai_standin_notes;

namespace {
using game_words::s16;
}  // namespace

std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v) {
  ai_standin_notes.unit_orders_asked.push_back({s16(v.nation), s16(v.unit)});
  ai_standin_notes.last_values = v;
  if (!ai_standin_notes.unit_order) return std::nullopt;
  return ai_standin_notes.unit_order(s16(v.nation), s16(v.unit));
}
