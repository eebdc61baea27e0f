// Code segment 1078: the computer players' survey of every turn. Every nation, the human and the
// barbarians too, gets its tallies rebuilt; the grid of regions and the at-war flag describe only
// the nation surveyed last. A body id past 15 adds to no per-body total, and a stored unit or a
// production past the 28 unit types counts for nothing, so a stray byte of a saved game cannot
// reach past the tables.
#include "game/ai/ai_strategy.h"

#include <array>

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_objectives.h"
#include "game/ai/ai_production.h"
#include "game/cities/cities_research.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_utilities.h"
#include "game/world/world_nations.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// The grid has 20 columns of 13 rows, and each cell covers 4 by 4 squares of the map.
constexpr uint32_t kBodies = 16, kRegionCells = 260, kRegionRows = 13;
// Byte offsets of words within a unit type's record.
constexpr uint32_t kObsoleteBy = 0, kDomain = 2, kMoves = 4, kAttack = 8, kDefence = 10, kRole = 18;
// kKeepStatus drops the low four status bits, among them both fortify bits, and keeps kHandled.
constexpr uint8_t kHandled = 0x10, kFortifyingOrFortified = 0x0C, kKeepStatus = 0xF0;
// Masking with kTreatyOrPeace and comparing with kPeace asks for the peace bit set and the 0x0100
// bit clear.
constexpr uint16_t kWar = 0x0001, kPeace = 0x0002, kTreatyOrPeace = 0x0102, kDemand = 0x0100;
constexpr uint16_t kMilitia = 1, kBomber = 15, kNuclear = 25, kNavalRole = 3;
constexpr uint16_t kCitySquare = 0x01;
constexpr uint32_t kFortressImprovement = 8;  // a foreign city behind it is a lesser target
constexpr int16_t kNoUnit = -1;

int16_t rule(uint32_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
// The sum is cut to 16 bits, so 32767 plus 1 is stored as -32768.
void add(const GameGlobal& g, uint32_t i, int32_t v) { gg_write16(g, i, u16(word(g, i) + v)); }
void add_body(const GameGlobal& g, uint16_t nation, uint16_t body, int32_t v) {
  if (body < kBodies) add(g, nation * kBodies + body, v);
}
// The row is the nation whose view is asked and the column the other nation.
uint16_t dip(uint16_t a, uint32_t b) { return gg_read16(gg::g_diplomacyStatus, a * kGgNations + b); }
bool knows(uint32_t from, uint16_t nation, int16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(advance)) != 0;
}
void mark_region(uint16_t x, uint16_t y, uint32_t bits) {
  // Square 41, 22 falls in column 10, row 5, which is cell 10 * 13 + 5 = 135.
  const uint32_t cell = x / 4u * kRegionRows + y / 4u;
  gg_write8(gg::g_aiRegionPresence, cell, (gg_read8(gg::g_aiRegionPresence, cell) | bits) & 0xFFu);
}

// One nation's survey, with the turn and the human player read once at the start. The methods
// share their results through the game's global tables, so they depend on the order in which
// AIAnalyzeQorStrategy calls them.
struct Survey {
  uint16_t n;
  uint32_t from;
  int16_t turn = word(gg::g_gameTurn);
  int16_t human = word(gg::g_humanPlayer);

  // g_humanPlayer serves as a table row in policies, so a value outside the nations must be caught
  // first.
  bool human_known() const { return human >= 0 && human < static_cast<int16_t>(kGgNations); }

  // The counting methods only add, so the old totals have to go first. The policies are left
  // alone, because policies() compares the new ones with them.
  void reset() {
    for (uint32_t c = 0; c < kBodies; ++c)
      for (const GameGlobal* g : {&gg::g_qorCitiesPerContinent, &gg::g_qorAttackPerContinent, &gg::g_qorDefensePerContinent})
        gg_write16(*g, n * kBodies + c, 0);
    for (uint32_t i = 0; i < kRegionCells; ++i) gg_write8(gg::g_aiRegionPresence, i, 0);
    for (const GameGlobal* g : {&gg::g_qorMilitaryPower, &gg::g_qorSettlersCount, &gg::g_qorUnitCount}) gg_write16(*g, n, 0);
  }

  void count_units() {
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
      const UnitRecord u = unit_record(n, s);
      const uint8_t type = u.type();
      // Nuclear units are left out of every tally here, and send_units passes over them too.
      if (type == kGgFreeSlot || type == kNuclear) continue;
      add(type == 0 ? gg::g_qorSettlersCount : gg::g_qorUnitCount, n, 1);
      add(gg::g_qorMilitaryPower, n, rule(type, kAttack) + rule(type, kDefence));
      // The mark is rebuilt each turn. A unit beside foreigners or a land unit at sea gets it
      // again, and send_units then leaves that unit where it is.
      u.set_status(u.status() & ~kHandled);
      if (rt_call_caller_pops(CheckAdjacentForeignUnits, from, n, uint16_t{u.x()}, uint16_t{u.y()}) != 0)
        u.set_status(u.status() | kHandled);
      // A unit on an ocean square adds to military power but to no body's attack or defence.
      if (rt_call_caller_pops(GetTerrainType, from, uint16_t{u.x()}, uint16_t{u.y()}) == kGgTerrainOcean) {
        if (rule(type, kDomain) == 0) u.set_status(u.status() | kHandled);  // aboard a ship
      } else {
        const uint16_t body = u16(rt_call_caller_pops(GetBodyId, from, uint16_t{u.x()}, uint16_t{u.y()}));
        add_body(gg::g_qorDefensePerContinent, n, body, rule(type, kDefence));
        add_body(gg::g_qorAttackPerContinent, n, body, rule(type, kAttack));
      }
      const int16_t role = rule(type, kRole);
      mark_region(u.x(), u.y(), role >= 0 && role < 8 ? 2u << role : 0u);
    }
  }

  // Walks the cities of all nations, because foreign ones become targets and undefended ones need
  // a garrison or invite capture.
  void count_cities() {
    gg_write16(gg::g_qorTotalCitySize, n, 0);
    gg_write16(gg::g_qorCityCount, n, 0);
    for (uint32_t t = 0; t < static_cast<uint32_t>(kGgUnitTypes); ++t) gg_write16(gg::g_unitsInProduction, n * 28u + t, 0);
    // With difficulty 2 this holds from turn 101, and with difficulty 0 the product stays 0 and it
    // does not hold at all.
    const bool late = s16(u16(word(gg::g_difficultyLevel) * turn)) > 200;
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free()) continue;
      const uint16_t x = city.x(), y = city.y(), owner = city.owner();
      if (owner == n) {
        own_city(city);
      } else if (owner < kGgNations) {
        // Each square's visibility byte has one bit per nation.
        const bool seen = (gg_read8(gg::g_tileVisibility, x * kGgMapHeight + y) >> n & 1u) != 0;
        // The human player's city must have been seen, unless the game is late; other nations'
        // cities need no sighting. Peace without the 0x0100 bit rules a city out, and each city is
        // passed over one turn in four: city 5 on turns 3, 7, 11.
        if ((late || seen || s16(owner) != human) && (dip(n, owner) & kTreatyOrPeace) != kPeace && ((c + turn) & 3) != 0)
          rt_call_caller_pops(AddAiObjective, from, n, x, y, uint16_t{1},
                              u16(city.has_improvement(kFortressImprovement) ? 3 : 5));
      }
      // A city with no unit on its square and an empty first store slot becomes a role 2
      // objective, whoever owns it, with priority 4 for an own city and 2 for another.
      if (s16(rt_call_caller_pops(FindUnitAtTile, from, x, y)) == kNoUnit && city.stored_unit(0) == kGgFreeSlot)
        rt_call_caller_pops(AddAiObjective, from, n, x, y, uint16_t{2}, u16(owner == n ? 4 : 2));
    }
  }

  void own_city(const CityRecord& city) {
    add(gg::g_qorCityCount, n, 1);
    const uint16_t body = u16(rt_call_caller_pops(GetBodyId, from, uint16_t{city.x()}, uint16_t{city.y()}));
    add_body(gg::g_qorCitiesPerContinent, n, body, 1);
    add(gg::g_qorTotalCitySize, n, city.size());
    if (production_is_unit(city.production_code())) add(gg::g_unitsInProduction, n * 28u + city.production(), 1);
    mark_region(city.x(), city.y(), 1);
    for (uint32_t k = 0; k < 2; ++k) {
      const uint8_t stored = city.stored_unit(k);
      // The low six bits are the unit type. The free mark is compared with the whole byte, before
      // masking.
      const uint32_t t = stored & 0x3Fu;
      if (stored == kGgFreeSlot || t >= static_cast<uint32_t>(kGgUnitTypes)) continue;
      add(gg::g_qorMilitaryPower, n, rule(t, kAttack) + rule(t, kDefence));
      add_body(gg::g_qorDefensePerContinent, n, body, rule(t, kDefence));
      add_body(gg::g_qorAttackPerContinent, n, body, rule(t, kAttack));
    }
  }

  // Must follow both counts, since units and cities each mark cells.
  void count_regions() {
    int16_t regions = 0;
    for (uint32_t i = 0; i < kRegionCells; ++i)
      if (gg_read8(gg::g_aiRegionPresence, i) != 0) ++regions;
    gg_write16(gg::g_qorRegionCount, n, u16(regions));
  }

  void relations() {
    // Entries 0 and 15 are cleared here because policies() covers bodies 1 to 14.
    gg_write16(gg::g_aiContinentPolicy, n * kBodies, 0);
    gg_write16(gg::g_aiContinentPolicy, n * kBodies + kBodies - 1, 0);
    // policies() can only set this nation's bit, so it is taken out first or it would outlast its
    // reason.
    gg_write16(gg::g_aiQorsNearHumanMask, 0, gg_read16(gg::g_aiQorsNearHumanMask) & ~(1u << n));
    gg_write16(gg::g_aiQorAtWar, 0, 0);
    // War is the low two bits being exactly 1; a value of 3 does not count.
    for (uint32_t j = 1; j < kGgNations; ++j)
      if ((dip(n, j) & 3u) == kWar) gg_write16(gg::g_aiQorAtWar, 0, 1);
  }

  // Weighs this nation's fresh totals on each body against those the other nations got at their
  // own latest survey.
  void policies() {
    const bool computer = (gg_read16(gg::g_humanQorsMask) >> n & 1u) == 0;
    for (uint16_t l = 1; l < kBodies - 1; ++l) {
      const auto at = [&](const GameGlobal& g, uint32_t j) { return word(g, j * kBodies + l); };
      const int16_t a = at(gg::g_qorAttackPerContinent, n), d = at(gg::g_qorDefensePerContinent, n);
      const int16_t c = at(gg::g_qorCitiesPerContinent, n);
      int16_t hostile = 0, threat = 0, sum_c = 0, sum_d = 0;
      uint16_t presence = 0;
      for (uint32_t j = 1; j < kGgNations; ++j) {
        const int16_t aj = at(gg::g_qorAttackPerContinent, j), dj = at(gg::g_qorDefensePerContinent, j);
        const int16_t cj = at(gg::g_qorCitiesPerContinent, j);
        const uint16_t dj_status = dip(n, j);
        if (dj != 0) {
          // The other nation must have defence here, a city or more than a quarter of our attack,
          // and war or a demand. With attack 8, defence 4 and a city against attack 6 and defence
          // 10, neither 8 > 10 nor 4 > 6 holds, so it is a threat; without the city it would be
          // merely hostile.
          if ((aj > a / 4 || cj != 0) && ((dj_status & 3u) == kWar || (dj_status & kDemand) != 0)) {
            if (a > dj || d > aj || c == 0)
              ++hostile;
            else
              ++threat;
          }
          // Peace with the human player does not rule out a threat: attack 6 and defence 4 give 7,
          // which is less than a human attack of 8.
          if (static_cast<int16_t>(j) == human && (dj_status & kPeace) != 0 && s16(u16(a / 2 + d)) < aj) ++threat;
          // Bit 1 stands for a nation at peace, bit 2 for one that is not; a value of exactly 1
          // means all others present are at peace.
          presence |= (dj_status & kPeace) != 0 ? 1u : 2u;
        }
        sum_c = s16(u16(sum_c + cj));
        sum_d = s16(u16(sum_d + dj));
      }
      // Each later test overrides the ones before. Crowding gives embark, enemies or own cities
      // give attack, a threat gives defend, and a body where this nation has nothing gives attack
      // unless just peaceful nations hold it.
      int16_t policy = AI_POLICY_NONE;
      if ((s16(u16(2 * (d + sum_d))) > word(gg::g_bodySizes, l) ||
           s16(u16(6 * (c + sum_c) + 2)) > word(gg::g_bodyCitySiteCounts, l)) &&
          knows(from, n, 7))
        policy = AI_POLICY_EMBARK;
      if (hostile != 0 || c != 0) policy = AI_POLICY_ATTACK;
      if (threat != 0) policy = AI_POLICY_DEFEND;
      if (d == 0 && c == 0 && presence != 1) policy = AI_POLICY_ATTACK;
      const uint32_t i = n * kBodies + l;
      // The old value is read before it is overwritten. Production is reconsidered on a change
      // only, and after the new policy is in the table.
      const int16_t before = word(gg::g_aiContinentPolicy, i);
      gg_write16(gg::g_aiContinentPolicy, i, u16(policy));
      if (policy != before && computer) rt_call_caller_pops(AIReconsiderCityProduction, from, n, l);
      // Sets the nation's bit when it has defence on a body where the human player has at least
      // two cities.
      if (d != 0 && human_known() && at(gg::g_qorCitiesPerContinent, u16(human)) > 1)
        gg_write16(gg::g_aiQorsNearHumanMask, 0, gg_read16(gg::g_aiQorsNearHumanMask) | 1u << n);
    }
  }

  void government() {
    // The tests stand in order of preference and the first that holds decides. If none does, g
    // stays -1 and the government is left as it is.
    int16_t g = -1;
    if (word(gg::g_aiGovStayScore) > 0)
      g = 1;
    else if (knows(from, n, 44) && word(gg::g_aiRepublicScore) >= 0)
      g = 4;
    else if (knows(from, n, 43) && word(gg::g_qorCityCount, n) > 10)
      g = 3;
    else if (knows(from, n, 5))
      g = 2;
    if (g >= 0) rt_call_caller_pops(SetGovernment, from, n, u16(g));
  }

  // Outdated units go every sixteenth turn of their slot: never the last of a city, at sea, beside
  // foreigners or where the body must be held.
  bool disband(UnitsSquareCalls& q, const UnitRecord& u, uint16_t slot, uint16_t body) {
    const uint8_t type = u.type();
    // Spreads the check over sixteen turns: slot 5 comes up on turns 11, 27 and 43.
    if (((turn + slot) & 15) != 0) return false;
    if (!(other(q, [&] { return uint32_t{knows(from, n, rule(type, kObsoleteBy))}; }) != 0 ||
          ((word(gg::g_government, n) > 1 || ai_body_word(gg::g_aiContinentPolicy, n, body) == AI_POLICY_EMBARK) &&
           type == kMilitia)))
      return false;
    if (other(q, [&] { return rt_call_caller_pops(CheckAdjacentForeignUnits, from, n, uint16_t{u.x()}, uint16_t{u.y()}); }) != 0)
      return false;
    // No next unit in the stack means this one stands alone on the city square.
    if ((q.improvements(uint16_t{u.x()}, uint16_t{u.y()}) & kCitySquare) != 0 && u.next_in_stack() == kGgFreeSlot)
      return false;
    if (q.terrain(uint16_t{u.x()}, uint16_t{u.y()}) == kGgTerrainOcean) return false;
    if (ai_body_word(gg::g_aiContinentPolicy, n, body) == AI_POLICY_DEFEND) return false;
    // The caller must not use the record after a true answer, as its slot has been given up.
    other(q, [&] { return rt_call_caller_pops(DeleteUnit, from, n, slot); });
    return true;
  }

  // The unit's best objective, the nearest with the fewest units already sent, or -1.
  int32_t choose(UnitsSquareCalls& q, const UnitRecord& u, uint16_t body, int16_t l,
                 const std::array<int16_t, kAiObjectiveSlots>& assigned) {
    const uint8_t type = u.type();
    const int16_t role = rule(type, kRole);
    int32_t best = -1;
    // Lower scores are better. The comparison is strict, so of equal objectives the one in the
    // earlier slot stays.
    int16_t best_score = 9999;
    for (uint32_t m = 0; m < kAiObjectiveSlots; ++m) {
      const uint32_t i = n * kAiObjectiveSlots + m;
      const uint8_t r = gg_read8(gg::g_aiObjectiveRole, i);
      if (r == kAiEmptySlot) continue;
      const uint16_t ox = gg_read8(gg::g_aiObjectiveX, i), oy = gg_read8(gg::g_aiObjectiveY, i);
      const int16_t p = static_cast<int8_t>(gg_read8(gg::g_aiObjectivePriority, i));
      // Other units need their own role on their own body; a bomber may cross bodies and may also
      // take naval objectives.
      const bool eligible = (r == role && q.body(ox, oy) == body) ||
                            (type == kBomber && (r == role || r == kNavalRole));
      if (!eligible) continue;
      int16_t v;
      if (type == kBomber) {
        // The turn is halved first, so a slot is open for two turns and closed for two: slot 4 is
        // open on turns 2, 3, 6 and 7.
        if ((p & 1) == 0 || ((m + turn / 2) & 1) == 0) continue;  // odd priorities, every other turn
        const int16_t d = distance(q, u, ox, oy);
        // A target beyond one turn's moves costs double. With 8 moves and priority 3, distance 6
        // scores 12 / 4 = 3 and distance 10 scores 40 / 4 = 10.
        v = vm_idiv16(s16(u16(rule(type, kMoves) < d ? d * 4 : d * 2)), s16(p + 1));
      } else {
        const int16_t d = distance(q, u, ox, oy);
        // Each unit already sent makes the objective dearer. At distance 6, priority 5 and a
        // starting count of 3 the score is 18 / 6 = 3, and after one unit it is 24 / 6 = 4.
        v = vm_idiv16(s16(u16(d * assigned[m])), s16(p + 1));
      }
      // A fortified unit moves only for priority 2 or more, when the score is within l * p or no
      // unit has been sent yet, and not from a city square.
      if ((u.status() & kFortifyingOrFortified) != 0 &&
          !(p >= 2 && (s16(u16(l * p)) >= v || assigned[m] == l) &&
            (q.improvements(uint16_t{u.x()}, uint16_t{u.y()}) & kCitySquare) == 0))
        continue;
      // The reach grows with priority: for priority 2 and l = 3 a score up to 26 passes, since 26
      // / 3 gives 8.
      if (v < best_score && vm_idiv16(v, l) <= s16(u16(4 * p))) {
        best = static_cast<int32_t>(m);
        best_score = v;
      }
    }
    return best;
  }

  // Any call but the square queries, which the queries pending before it precede.
  template <class F>
  static uint32_t other(UnitsSquareCalls& q, F call) {
    q.flush();
    return call();
  }
  int16_t distance(UnitsSquareCalls& q, const UnitRecord& u, uint16_t ox, uint16_t oy) const {
    // The call takes both columns first, then both rows.
    return s16(other(q, [&] { return rt_call_caller_pops(MapDistance, from, uint16_t{u.x()}, ox, uint16_t{u.y()}, oy); }));
  }

  // The objectives' bodies are asked of the map once per objective and unit, mostly with no other
  // call between: the square queries are answered on the host while unwatched, laid down before
  // any other call and as the units are sent.
  void send_units(int16_t l) {
    std::array<int16_t, kAiObjectiveSlots> assigned;
    // Counts start at l, not 0, so distance matters for the first unit too, and a count equal to l
    // means none sent. In a larger army one more unit shifts the score less.
    assigned.fill(l);
    UnitsSquareCalls q(from);
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
      const UnitRecord u = unit_record(n, s);
      if (u.type() == kGgFreeSlot || (u.status() & kHandled) != 0 || u.type() == kNuclear) continue;
      const uint16_t body = q.body(uint16_t{u.x()}, uint16_t{u.y()});
      if (disband(q, u, s, body)) continue;
      const int32_t best = choose(q, u, body, l, assigned);
      if (best < 0) continue;
      const uint32_t i = n * kAiObjectiveSlots + static_cast<uint32_t>(best);
      u.set_goto_x(gg_read8(gg::g_aiObjectiveX, i));
      u.set_goto_y(gg_read8(gg::g_aiObjectiveY, i));
      // Marks the unit as handled and ends its fortifying: status 0x08 becomes 0x10.
      u.set_status((u.status() | kHandled) & kKeepStatus);
      assigned[static_cast<uint32_t>(best)] = s16(u16(assigned[static_cast<uint32_t>(best)] + 1));
    }
  }
};

}  // namespace

int16_t ai_body_word(const GameGlobal& table, uint16_t nation, uint16_t body) {
  return body < kBodies ? s16(gg_read16(table, nation * kBodies + body)) : int16_t{0};
}

// The survey runs for every nation, because other nations' policies read its totals; the acting
// steps after it are for computer nations.
uint32_t AIAnalyzeQorStrategy(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(AIAnalyzeQorStrategy), ret, [&](uint16_t) {
    Survey s{nation, VM_FROM(AIAnalyzeQorStrategy)};
    s.reset();
    s.count_units();
    // Has to follow count_units. 40 units give 5 and 10 units give the minimum of 3, so l is never
    // 0 when choose divides by it.
    const int16_t l = s16(rt_call_caller_pops(ClampInt, s.from, u16(word(gg::g_qorUnitCount, nation) / 8), uint16_t{3},
                                              uint16_t{99}));
    s.count_cities();
    s.count_regions();
    s.relations();
    s.policies();
    if (nation == 0 || (gg_read16(gg::g_humanQorsMask) >> nation & 1u) != 0) return;
    // No settlers and no cities left is the condition for asking whether the nation is destroyed.
    if (word(gg::g_qorSettlersCount, nation) == 0 && word(gg::g_qorCityCount, nation) == 0 && s16(nation) != s.human)
      rt_call_caller_pops(CheckQorvaniaDestroyed, s.from, nation, uint16_t{0});
    // Government is reviewed every eighth turn, staggered by nation: nation 3 on turns 5, 13 and
    // 21.
    if (((nation + s.turn) & 7) == 0) s.government();
    s.send_units(l);
  });
}
