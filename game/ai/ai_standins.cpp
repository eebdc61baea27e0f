// STAND-IN(game): AnimateLeaderPortrait, the barbarians' and the other units'
// orders until the AI's segments arrive; they keep a note of each call instead of acting.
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

uint32_t AnimateLeaderPortrait(uint32_t ret) {
  return fr_framed(VM_FN(AnimateLeaderPortrait), ret, [](uint16_t) { ++ai_standin_notes.leader_steps; });
}

uint32_t ExtractScaledTile(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  return fr_framed(VM_FN(ExtractScaledTile), ret, [&](uint16_t bp) {
    const FarPtr r = vm_stack_ptr(static_cast<uint16_t>(bp - 8));
    const int32_t sx = s16(x), sy = s16(y), sw = s16(width), sh = s16(height);
    const int32_t edges[4] = {sx * 133 / 100, sy * 16 / 10, (sx + sw) * 133 / 100, (sy + sh) * 16 / 10};
    for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(r, 2 * i), static_cast<uint16_t>(edges[i]));
    return rt_set_ax(static_cast<uint16_t>(rt_call_caller_pops(TileExtract, VM_FROM(ExtractScaledTile), port, r)));
  });
}

uint32_t GetCourtStyle(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(GetCourtStyle), ret, [&](uint16_t) {
    constexpr uint16_t kCourtAdvance = 20;
    if (nation >= kGgNations) return rt_set_ax(0);  // no nation (a game without a human): the first court
    const auto government = s16(gg_read16(gg::g_government, nation));
    if (government == 3) return rt_set_ax(3);
    const bool known = (gg_read16(gg::g_qorKnownAdvances, 5u * nation + kCourtAdvance / 16) >> (kCourtAdvance % 16)) & 1u;
    return rt_set_ax(static_cast<uint16_t>(government / 2 + (known ? 4 : 0)));
  });
}

uint32_t BarbarianUnitAI(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(BarbarianUnitAI), ret, [&](uint16_t) {
    const int16_t order = ai_standin_notes.unit_order ? ai_standin_notes.unit_order(s16(nation), s16(unit)) : int16_t{0};
    return rt_set_ax(static_cast<uint16_t>(order));
  });
}

std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v) {
  ai_standin_notes.unit_orders_asked.push_back({s16(v.nation), s16(v.unit)});
  ai_standin_notes.last_values = v;
  if (!ai_standin_notes.unit_order) return std::nullopt;
  return ai_standin_notes.unit_order(s16(v.nation), s16(v.unit));
}

uint32_t ShowSpaceshipOfChosenNation(uint32_t ret) {
  return fr_framed(VM_FN(ShowSpaceshipOfChosenNation), ret, [](uint16_t) { ++ai_standin_notes.spaceship_views; });
}
