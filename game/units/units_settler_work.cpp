// Code segment 11F0: the settlers' work. A work order marks the unit with work bits, and the
// active-unit loop gives it the same order again each turn until the count of turns is reached;
// then the square changes. Refusals that stop a running work zero the count, so a later order
// starts afresh.
#include "game/units/units_settler_work.h"

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/reports/reports_notes.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_unit_panel.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint8_t kNone8 = 255;
constexpr uint8_t kSettlers = 0;
constexpr uint16_t kOcean = kGgTerrainOcean, kRiver = 11;
// Square improvements.
constexpr uint16_t kCity = 0x01, kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10,
                   kFortress = 0x20, kPollution = 0x40;
// The unit's work bits, and the masks that end each work.
constexpr uint8_t kIrrigating = 0x40, kMining = 0x80, kFortressWork = 0xC0, kRoadWork = 0x02, kCleaning = 0x82;
constexpr uint8_t kEndIrrigation = 0xBF, kEndMine = 0x7F, kEndCleaning = 0x7D, kEndRoad = 0xFD, kEndFortress = 0x3F;
// An improvement rule: the result words and their turns. -1 impossible, -2 in place with water at
// hand; other values with bit 15 set: in place; the rest the square's new map colour.
constexpr uint32_t kRuleIrrigate = 0, kRuleIrrigateTurns = 2, kRuleMine = 4, kRuleMineTurns = 6;
constexpr int16_t kImpossible = -1, kNeedsWater = -2, kMineInPlaceAtMost = -3;
constexpr uint16_t kIrrigationRule = 0x02;  // of g_gameRuleFlags
constexpr uint16_t kRiverRoadAdvance = 19, kFortressAdvance = 45, kRailroadAdvance = 49;
constexpr int16_t kCleaningTurns = 4, kFortressTurnsOverCost = 4, kRoadTurnsPerCost = 2, kRailTurnsPerCost = 4;
// A terrain-changing mine runs until its count passes this, however few turns the rule asks.
constexpr int16_t kTerrainMineCount = 5;
constexpr uint8_t kHutGone = 0x01;  // of the square's g_tileVisibility byte
constexpr uint16_t kSideDirections[] = {1, 3, 5, 7};

int16_t rule_word(uint16_t terrain, uint32_t field) {
  return s16(vm_read16(
      gg_byte_addr(gg::g_terrainImprovementRules, terrain * gg::g_terrainImprovementRules.element_bytes + field)));
}
int16_t move_cost(uint16_t terrain) {
  return static_cast<int8_t>(vm_read8(gg_byte_addr(gg::g_terrainTypes, terrain * gg::g_terrainTypes.element_bytes)));
}

class SettlerWork {
 public:
  SettlerWork(uint32_t from, uint16_t nation, uint16_t slot)
      : from_(from), nation_(nation), slot_(slot), u_(unit_record(nation, slot)), x_(u_.x()), y_(u_.y()) {}

  int16_t irrigate();
  int16_t mine();
  void clean();
  int16_t road();
  int16_t fortress();

 private:
  bool settlers() const { return u_.type() == kSettlers; }
  uint16_t improvements() const { return u16(rt_call_caller_pops(GetTileImprovements, from_, x_, y_)); }
  uint16_t terrain() const { return u16(rt_call_caller_pops(GetTerrainType, from_, x_, y_)); }
  bool knows(uint16_t advance) const {
    return u16(rt_call_caller_pops(PlayerKnowsAdvance, from_, nation_, advance)) != 0;
  }
  void note(const GameGlobal& text) const { rt_call_caller_pops(ShowErrorNote, from_, gg_addr(text)); }
  void show() const { rt_call_caller_pops(EnsureSquareInMapView, from_, nation_, x_, y_); }
  void redraw() const { rt_call_caller_pops(RedrawUnitSquareIfVisibleToHuman, from_, nation_, slot_); }
  void mask(uint8_t m) const { u_.set_status(static_cast<uint8_t>(u_.status() & m)); }
  int16_t count() const { return u_.counter(); }

  // One more turn of work: the unit's movement is spent on it.
  void work(uint8_t bits, bool drop_goto) const {
    u_.set_status(static_cast<uint8_t>(u_.status() | bits));
    u_.set_moves_left(0);
    redraw();
    if (drop_goto) {
      u_.set_last_dir(kNone8);
      u_.set_goto_x(kNone8);
    }
    u_.set_counter(static_cast<uint8_t>(u_.counter() + 1));
  }
  void finish(uint8_t m, bool with_redraw) const {
    if (with_redraw) redraw();
    mask(m);
    u_.set_counter(0);
  }
  void stop(uint8_t m) const {
    mask(m);
    u_.set_counter(0);
    show();
  }
  // The square turns into the terrain of map colour c: no hut survives it, nor its irrigation or mine.
  void change_terrain(int16_t c) const {
    rt_call_caller_pops(SetScreenBufferPixel, from_, x_, y_, u16(c & 0xFF));
    const uint32_t at = x_ * kGgMapHeight + y_;
    gg_write8(gg::g_tileVisibility, at, static_cast<uint8_t>(gg_read8(gg::g_tileVisibility, at) | kHutGone));
    rt_call_caller_pops(ClearTileImprovementBits, from_, uint16_t{kIrrigation | kMine}, x_, y_);
  }

  const uint32_t from_;
  const uint16_t nation_, slot_;
  const UnitRecord u_;
  const uint16_t x_, y_;
};

int16_t SettlerWork::irrigate() {
  const uint16_t t = terrain();
  if (!settlers()) {
    show();
    note(gg::g_strOnlySettlersIrrigate);
    mask(kEndIrrigation);
    return s16(t);
  }
  if ((gg_word(gg::g_gameRuleFlags) & kIrrigationRule) == 0 || (improvements() & kIrrigation) != 0) {
    show();
    u_.set_counter(0);
    mask(kEndIrrigation);
    return s16(t);
  }
  const int16_t a = rule_word(t, kRuleIrrigate);
  const bool dry = a == kNeedsWater && u16(rt_call_caller_pops(HasAdjacentIrrigationWater, from_, x_, y_)) == 0;
  if (a == kImpossible || dry) {
    show();
    note(a == kImpossible ? gg::g_strNoIrrigationHere : gg::g_strNoIrrigationWater);
    mask(kEndIrrigation);
    return s16(t);
  }
  work(kIrrigating, true);
  if (count() < rule_word(t, kRuleIrrigateTurns)) return s16(t);
  if (a < 0) {
    rt_call_caller_pops(ClearTileImprovementBits, from_, kMine, x_, y_);
    rt_call_caller_pops(SetTileImprovementBits, from_, kIrrigation, x_, y_);
  } else {
    change_terrain(a);
  }
  finish(kEndIrrigation, true);
  return s16(t);
}

int16_t SettlerWork::mine() {
  const uint16_t t = terrain();
  if (!settlers() || (improvements() & kMine) != 0) {
    show();
    if (!settlers()) note(gg::g_strOnlySettlersMine);
    else u_.set_counter(0);
    mask(kEndMine);
    return s16(t);
  }
  const int16_t a = rule_word(t, kRuleMine);
  if (a == kImpossible) {
    show();
    note(gg::g_strNoMineHere);
    mask(kEndMine);
    return s16(t);
  }
  work(kMining, true);
  if (count() < rule_word(t, kRuleMineTurns)) return s16(t);
  if (a < 0) {
    rt_call_caller_pops(ClearTileImprovementBits, from_, kIrrigation, x_, y_);
    rt_call_caller_pops(SetTileImprovementBits, from_, kMine, x_, y_);
    finish(kEndMine, true);
    return s16(t);
  }
  u_.set_counter(static_cast<uint8_t>(u_.counter() + 1));
  if (count() > kTerrainMineCount) {
    change_terrain(a);
    finish(kEndMine, true);
  }
  return s16(t);
}

void SettlerWork::clean() {
  if (!settlers()) {
    note(gg::g_strOnlySettlersClean);
    return;
  }
  if ((improvements() & kPollution) == 0) {
    stop(kEndCleaning);
    return;
  }
  work(kCleaning, true);
  if (count() < kCleaningTurns) return;
  rt_call_caller_pops(ClearTileImprovementBits, from_, kPollution, x_, y_);
  rt_call_caller_pops(SyncKnownTileImprovements, from_, x_, y_);
  gg_set_word(gg::g_pollutedTileCount, u16(gg_word(gg::g_pollutedTileCount) - 1));
  finish(kEndCleaning, true);
}

int16_t SettlerWork::road() {
  const uint16_t t = terrain();
  if (!settlers()) {
    note(gg::g_strOnlySettlersRoad);
    return s16(t);
  }
  const uint16_t i = improvements();
  const bool road = (i & kRoad) != 0;
  if (road && (!knows(kRailroadAdvance) || (i & kCity) != 0)) {
    stop(kEndRoad);
    return s16(t);
  }
  if ((i & kRailroad) != 0) {
    stop(kEndRoad);
    return s16(t);
  }
  // No road on a river before its advance. The order does nothing there; ended like a finished
  // one, so that a unit still carrying the road bit is not given it again at once, for ever.
  if (t == kRiver && !knows(kRiverRoadAdvance)) {
    finish(kEndRoad, false);
    return s16(t);
  }
  work(kRoadWork, false);
  const int16_t c = move_cost(t);
  if (count() < (road ? c * kRailTurnsPerCost : c * kRoadTurnsPerCost)) return s16(t);
  rt_call_caller_pops(SetTileImprovementBits, from_, road ? kRailroad : kRoad, x_, y_);
  rt_call_caller_pops(UpdateUnitSightAndContacts, from_, x_, y_, nation_, slot_, uint16_t{1});
  finish(kEndRoad, false);
  return s16(t);
}

int16_t SettlerWork::fortress() {
  const uint16_t t = terrain();
  if ((improvements() & (kCity | kFortress)) != 0 || !knows(kFortressAdvance)) {
    stop(kEndFortress);
    return s16(t);
  }
  work(kFortressWork, false);
  if (count() < move_cost(t) + kFortressTurnsOverCost) return s16(t);
  rt_call_caller_pops(SetTileImprovementBits, from_, kFortress, x_, y_);
  rt_call_caller_pops(UpdateUnitSightAndContacts, from_, x_, y_, nation_, slot_, uint16_t{1});
  finish(kEndFortress, false);
  return s16(t);
}

}  // namespace

std::optional<int16_t> settler_work_order(uint32_t from, uint16_t nation, uint16_t unit, uint16_t order) {
  SettlerWork work(from, nation, unit);
  switch (order) {
    case 'i':
      return work.irrigate();
    case 'm':
      return work.mine();
    case 'p':
      work.clean();
      return std::nullopt;
    case 'r':
      return work.road();
    case 'f':
      return work.fortress();
    default:
      return std::nullopt;
  }
}

uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(HasAdjacentIrrigationWater), ret, [&](uint16_t) {
    constexpr uint32_t from = VM_FROM(HasAdjacentIrrigationWater);
    if (u16(rt_call_caller_pops(GetTerrainType, from, x, y)) == kRiver) return rt_set_ax(1);
    // The neighbours are read where they fall, neither wrapped nor clamped, as the square queries read them.
    for (const uint16_t d : kSideDirections) {
      const uint16_t nx = u16(x + gg_read16(gg::g_dirDX, d)), ny = u16(y + gg_read16(gg::g_dirDY, d));
      const uint16_t i = u16(rt_call_caller_pops(GetTileImprovements, from, nx, ny));
      if ((i & kCity) != 0) continue;
      const uint16_t t = u16(rt_call_caller_pops(GetTerrainType, from, nx, ny));
      if (t == kOcean || t == kRiver || (i & kIrrigation) != 0) return rt_set_ax(1);
    }
    return rt_set_ax(0);
  });
}

uint32_t ChooseSettlerWorkForSquare(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(ChooseSettlerWorkForSquare), ret, [&](uint16_t) {
    constexpr uint32_t from = VM_FROM(ChooseSettlerWorkForSquare);
    if ((u16(rt_call_caller_pops(GetTileImprovements, from, x, y)) & (kCity | kIrrigation | kMine)) != 0)
      return rt_set_ax(0);
    const uint16_t t = u16(rt_call_caller_pops(GetTerrainType, from, x, y));
    if (rule_word(t, kRuleMine) <= kMineInPlaceAtMost) return rt_set_ax(2);
    if (rule_word(t, kRuleIrrigate) == kNeedsWater &&
        u16(rt_call_caller_pops(HasAdjacentIrrigationWater, from, x, y)) == 1)
      return rt_set_ax(1);
    return rt_set_ax(0);
  });
}
