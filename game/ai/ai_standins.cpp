// STAND-IN(game): the other units' orders, the spaceship's parts and launch until the AI's
// segments arrive; they keep a note of each call instead of acting.
#include "game/ai/ai_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_tiles.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

// Records calls for unit orders and spaceships in one global, which also supplies the answers to
// give back. The ship calls additionally set bits in g_spaceshipFlags, so their callers find the
// flags changed although no part is laid out.
AiStandinNotes ai_standin_notes;

namespace {
using game_words::s16;
}  // namespace

std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v) {
  // The question is noted before the rule is looked up, so it is on record even when no rule is
  // set and the answer is empty.
  ai_standin_notes.unit_orders_asked.push_back({s16(v.nation), s16(v.unit)});
  ai_standin_notes.last_values = v;
  if (!ai_standin_notes.unit_order) return std::nullopt;
  return ai_standin_notes.unit_order(s16(v.nation), s16(v.unit));
}

uint32_t ShowSpaceshipOfChosenNation(uint32_t ret) {
  return fr_framed(VM_FN(ShowSpaceshipOfChosenNation), ret, [](uint16_t) { ++ai_standin_notes.spaceship_views; });
}

namespace {
constexpr uint16_t kShipPlaced = 8;

void note_ship_call(const char* name, std::initializer_list<uint16_t> args) {
  std::string call = name;
  // Arguments are written as signed numbers, so 0xFFFF appears as -1.
  for (const uint16_t a : args) call += " " + std::to_string(s16(a));
  ai_standin_notes.spaceship_calls.push_back(call);
}

void mark_ship(uint16_t bit) {
  // Launches use bits 0 to 7 and placements bits 8 to 15 for nations 0 to 7: nation 3 sets 0x0008
  // or 0x0800. A bit past 15 has no place in the word and is dropped.
  if (bit < 16) gg_set_word(gg::g_spaceshipFlags, static_cast<uint16_t>(gg_read16(gg::g_spaceshipFlags) | 1u << bit));
}
}  // namespace

uint32_t HumanPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind) {
  return fr_framed(VM_FN(HumanPlaceSpaceshipPart), ret, [&](uint16_t) {
    note_ship_call("HumanPlaceSpaceshipPart", {nation, kind});
    mark_ship(static_cast<uint16_t>(nation + kShipPlaced));
  });
}

uint32_t AiPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind) {
  return fr_framed(VM_FN(AiPlaceSpaceshipPart), ret, [&](uint16_t) {
    note_ship_call("AiPlaceSpaceshipPart", {nation, kind});
    // An empty queue means placed, with a success chance of 0.
    std::array<int16_t, 2> answer{0, 0};
    auto& queue = ai_standin_notes.ai_part_results;
    if (!queue.empty()) {
      answer = queue.front();
      queue.pop_front();
    }
    if (answer[0] == 0) mark_ship(static_cast<uint16_t>(nation + kShipPlaced));
    // The chance is stored for a refused placement too; only the flag depends on the result.
    gg_set_word(gg::g_spaceshipSuccessPct, static_cast<uint16_t>(answer[1]));
    return rt_set_ax(static_cast<uint16_t>(answer[0]));
  });
}

uint32_t LaunchSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(LaunchSpaceship), ret, [&](uint16_t) {
    note_ship_call("LaunchSpaceship", {nation});
    mark_ship(nation);
  });
}
