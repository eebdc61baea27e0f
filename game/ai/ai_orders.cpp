// Code segment 1078: a computer unit's next order. A nuclear unit sent beside its target is put on a
// square of the map, its column wrapped and the rows past the map's edges never taken; the target's
// neighbours are otherwise looked at as the map routines are asked, unwrapped.
#include "game/ai/ai_orders.h"

#include "game/ai/ai_barbarians.h"
#include "game/ai/ai_strategy.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// Byte offsets into a unit type's record, read as signed words by rule().
constexpr uint32_t kMoves = 4, kRole = 18;
constexpr uint16_t kFighter = 14, kBomber = 15, kNuclear = 25, kDiplomat = 26, kNuclearColumn = 25;
// The pair is tested under one mask: (d & 0x0082) == 0x0080 holds only when the use bit is set and
// the peace bit is clear, so 0x0082 fails.
constexpr uint16_t kNuclearUse = 0x0080, kNuclearOrPeace = 0x0082, kGrievance = 0x0008;
constexpr uint32_t kShelter = 17;  // no nuclear strike reaches a city behind it
// kReach is exclusive, so a distance of 16 passes and 17 does not; kWorthy is inclusive, so a
// score of 10 is enough.
constexpr int16_t kNone = -1, kReach = 17, kWorthy = 10;

int16_t rule(uint32_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
uint16_t dip(uint16_t a, uint32_t b) { return gg_read16(gg::g_diplomacyStatus, a * kGgNations + b); }
// The table has one row of 28 unit types per nation, so the row length here must match the one the
// production counts use.
int16_t nuclear_units(uint32_t nation) { return word(gg::g_activeUnits, nation * 28u + kNuclearColumn); }
int16_t distance(uint32_t from, uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2) {
  return s16(rt_call_caller_pops(MapDistance, from, x1, x2, y1, y2));
}
int16_t dir(const GameGlobal& g, uint32_t d) { return word(g, d); }
int16_t units_on(uint32_t from, int32_t x, int32_t y) { return s16(rt_call_caller_pops(GetTileUnitQor, from, u16(x), u16(y))); }

// One question about one unit. The setters on u write to the game's own record, so a method can
// steer the unit by its goto square as well as by the code it returns. In the optional results,
// nullopt means undecided, and decide() goes on to the next rule.
struct Order {
  uint16_t n, slot;
  UnitRecord u;
  uint32_t from;

  // A Fighter without a goto square: home when half its movement is spent, else after the human's
  // nearest Bomber that it sees, or to the own city nearest that Bomber.
  std::optional<int16_t> fighter() {
    const int16_t mp = rule(kFighter, kMoves);
    // The division comes first and drops the remainder: an allowance of 10 gives 5 * 3 = 15, and
    // one of 5 gives 2 * 3 = 6. Exactly that many moves left already sends the unit home.
    if (u.moves_left() <= mp / 2 * 3) return kAiOrderHome;
    const int16_t human = word(gg::g_humanPlayer);
    // The human's number indexes the unit table below, so a value outside the nations, such as -1,
    // must leave before the scan.
    if (human < 0 || human >= static_cast<int16_t>(kGgNations)) return std::nullopt;
    int16_t nearest = kNone, best = 0x7FFF, last = 0;
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
      const UnitRecord b = unit_record(u16(human), s);
      // seen_by holds one bit per nation; bit n tells whether this nation sees the Bomber.
      if (b.type() != kBomber || (b.seen_by() >> n & 1u) == 0) continue;
      last = distance(from, u.x(), b.x(), u.y(), b.y());
      if (last < best) {
        best = last;
        nearest = static_cast<int16_t>(s);
      }
    }
    if (nearest == kNone || last <= 1) return std::nullopt;
    const UnitRecord bomber = unit_record(u16(human), u16(nearest));
    // Within one allowance the Bomber's own square becomes the goto. The nullopt lets the general
    // rules run, and if none of them answers, decide() returns 0 and the goto is followed.
    if (best < mp) {
      u.set_goto_x(bomber.x());
      u.set_goto_y(bomber.y());
      return std::nullopt;
    }
    // Two distances matter here: a city must lie within one allowance of the Fighter, and among
    // those the one closest to the Bomber wins. With an allowance of 10 and a Bomber 14 away, a
    // city 9 from the Fighter and 5 from the Bomber beats one 2 from the Fighter and 12 from the
    // Bomber.
    int16_t city = kNone, closest = 0x7FFF;
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord r = city_record(c);
      if (r.is_free() || r.owner() != n || distance(from, u.x(), r.x(), u.y(), r.y()) > mp) continue;
      const int16_t d = distance(from, r.x(), bomber.x(), r.y(), bomber.y());
      if (d < closest) {
        closest = d;
        city = static_cast<int16_t>(c);
      }
    }
    if (city == kNone) return kAiOrderSkip;
    u.set_goto_x(city_record(u16(city)).x());
    u.set_goto_y(city_record(u16(city)).y());
    return std::nullopt;
  }

  AiUnitOrderValues values() const { return ai_unit_order_values(n, slot, from); }

  bool near_own_city(const CityRecord& target) {
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord r = city_record(c);
      if (!r.is_free() && r.owner() == n && distance(from, target.x(), r.x(), target.y(), r.y()) < kReach) return true;
    }
    return false;
  }

  // The city most worth a strike: the nation may use the weapon on its owner and is outmatched, or
  // wronged, or facing an owner without them; the squares around count for and against.
  int16_t nuclear_target() {
    const int16_t power = word(gg::g_qorMilitaryPower, n);
    int16_t best = 0, target = kNone;
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      // The owner check also keeps the diplomacy and power lookups below inside their tables.
      if (city.is_free() || city.has_improvement(kShelter) || city.owner() >= kGgNations) continue;
      const uint16_t o = city.owner(), d = dip(n, o);
      const int16_t theirs = word(gg::g_qorMilitaryPower, o);
      if ((d & kNuclearOrPeace) != kNuclearUse || city.size() <= 4) continue;
      const int16_t twice_theirs = s16(u16(2 * theirs));
      // The first test means less than two thirds of their power: 20 against 31 passes (60 < 62),
      // 20 against 30 does not (60 < 60). Against an owner without nuclear units, anything below
      // twice their power is enough.
      if (!(s16(u16(3 * power)) < twice_theirs || (d & kGrievance) != 0 || (nuclear_units(o) == 0 && power < twice_theirs)))
        continue;
      int16_t score = 0;
      for (uint32_t k = 0; k <= 8; ++k) {
        const int16_t q = units_on(from, city.x() + dir(gg::g_dirDX, k), city.y() + dir(gg::g_dirDY, k));
        if (q == kNone) continue;
        // A square held by a nation that may be struck adds 1, an own one costs 2, and one held by
        // anybody else costs 99, which in practice rules the city out. A size 12 city starts from
        // 6, so four hostile squares reach 10, while one own square among them drops it to 8.
        if ((dip(n, u16(q)) & kNuclearOrPeace) == kNuclearUse)
          score = s16(u16(score + 1));
        else if (q == s16(n))
          score = s16(u16(score - 2));
        else
          score = s16(u16(score - 99));
      }
      score = s16(u16(score + city.size() / 2));
      // near_own_city() walks all city slots, so it is asked last, only for a city that would take
      // the lead. On equal scores the earlier city stays.
      if (score > best && near_own_city(city)) {
        best = score;
        target = static_cast<int16_t>(c);
      }
    }
    return best < kWorthy ? kNone : target;
  }

  // Puts the unit directly on a free square next to the target, then returns the step that leads
  // from there into the city. A nation with fewer than two nuclear units holds its unit back. If
  // no neighbouring square is free, the unit skips but keeps the city as its goto.
  int16_t nuclear() {
    const int16_t target = nuclear_target();
    if (target == kNone || nuclear_units(n) < 2) return kAiOrderSkip;
    const CityRecord city = city_record(u16(target));
    u.set_goto_x(city.x());
    u.set_goto_y(city.y());
    for (uint32_t j = 1; j <= 8; ++j) {
      const int32_t y = city.y() + dir(gg::g_dirDY, j);
      if (y < 0 || y >= static_cast<int32_t>(kGgMapHeight)) continue;
      const uint16_t x = u16(rt_call_caller_pops(WrapMapX, from, u16(city.x() + dir(gg::g_dirDX, j))));
      if (units_on(from, x, y) != kNone) continue;
      // The unit must leave its old square's stack while its record still holds the old
      // coordinates; only then may x and y change and the unit join the new stack.
      rt_call_caller_pops(RemoveUnitFromTile, from, n, slot, uint16_t{u.x()}, uint16_t{u.y()});
      u.set_x(x);
      u.set_y(u16(y));
      rt_call_caller_pops(AddUnitToTile, from, n, slot, x, u16(y));
      if (city.owner() == gg_read16(gg::g_humanPlayer)) gg_write16(gg::g_qorContactTurn, n, u16(-2));
      // j points from the city to the unit, so the step needed is the opposite one, four places
      // round the ring of eight: j = 1 gives (0 ^ 4) + 1 = 5, and j = 6 gives (5 ^ 4) + 1 = 2.
      return static_cast<int16_t>(((j - 1) ^ 4u) + 1);
    }
    return kAiOrderSkip;
  }

  // A Diplomat keeps its goto square, heads for the nearest city when it is foreign, and is disbanded
  // when that city is its own.
  std::optional<int16_t> diplomat(const AiUnitOrderValues& v) {
    if (u.goto_x() != kGgFreeSlot) return kAiOrderNone;
    if (v.nearest_city == kNone) return std::nullopt;
    const CityRecord city = city_record(u16(v.nearest_city));
    if (city.owner() != n) {
      u.set_goto_x(city.x());
      u.set_goto_y(city.y());
      return kAiOrderNone;
    }
    // The record is given up here, so nothing may use u afterwards; returning a code at once keeps
    // the general rules from seeing the unit.
    rt_call_caller_pops(DeleteUnit, from, n, slot);
    return kAiOrderSkip;
  }

  // The order of the tests matters: nation 0 has its own routine, and the air rules answer before
  // the shared values are worked out. The counter is read as a signed byte, so 0 and 255 both send
  // a Bomber home.
  int16_t decide() {
    if (n == 0) return s16(rt_call_caller_pops(BarbarianUnitAI, from, uint16_t{0}, slot));
    const uint16_t type = u.type();
    if (type == kBomber && static_cast<int8_t>(u.counter()) <= 0) return kAiOrderHome;
    if (type == kFighter && u.goto_x() == kGgFreeSlot)
      if (const auto r = fighter()) return *r;
    const AiUnitOrderValues v = values();
    if (type == kNuclear) return nuclear();
    if (type == kDiplomat)
      if (const auto r = diplomat(v)) return *r;
    return ai_unit_rules(v).value_or(kAiOrderNone);
  }
};

}  // namespace

AiUnitOrderValues ai_unit_order_values(uint16_t n, uint16_t slot, uint32_t from) {
  const UnitRecord u = unit_record(n, slot);
  AiUnitOrderValues v{n, slot, u.x(), u.y(), u.type(), false, 0, 0, 0, 0, 0, 0, 0};
  v.in_zoc = rt_call_caller_pops(IsSquareInForeignZOC, from, n, v.x, v.y) != 0;
  v.nearest_city = s16(rt_call_caller_pops(FindNearestCity, from, v.x, v.y));
  // Both searches report through g_nearestDistance, so the city's distance must be copied before
  // the unit search overwrites it.
  v.city_distance = word(gg::g_nearestDistance);
  // The slot is marked free only for the length of the search; the saved type must go back before
  // anything else reads the record.
  u.set_type(kGgFreeSlot);  // not its own nearest unit
  rt_call_caller_pops(FindNearestUnitOfQor, from, n, slot, v.x, v.y);
  u.set_type(v.type);
  v.unit_distance = word(gg::g_nearestDistance);
  v.terrain = u16(rt_call_caller_pops(GetTerrainType, from, v.x, v.y));
  v.role = rule(v.type, kRole);
  v.body = u16(rt_call_caller_pops(GetBodyId, from, v.x, v.y));
  v.policy = ai_body_word(gg::g_aiContinentPolicy, n, v.body);
  return v;
}

uint32_t ChooseAiUnitOrder(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(ChooseAiUnitOrder), ret, [&](uint16_t) {
    Order o{nation, unit, unit_record(nation, unit), VM_FROM(ChooseAiUnitOrder)};
    return rt_set_ax(u16(o.decide()));
  });
}
