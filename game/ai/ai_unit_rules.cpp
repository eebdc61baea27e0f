// Code segment 1078, the rules of a computer unit's order after the air units, nuclear units and
// Diplomats: city sites and the settlers' bookkeeping, settling near the human, the garrison of a
// city, the ships and transports, pillage, the settlers' work, journeys and wandering, and for a
// unit left without a goto square the choice of a move. Squares beside the map's top and bottom rows are
// read as the map routines answer them; a hut is never looked for off the map's rows, and a
// wandering settler's region cell is read from the machine's bytes wherever its column and row fall.
#include <cstdlib>

#include "game/ai/ai_objectives.h"
#include "game/ai/ai_orders.h"
#include "game/ai/ai_production.h"
#include "game/ai/ai_strategy.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/scenes/scenes_events.h"
#include "game/units/units_combat.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_settler_work.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// These are byte offsets inside one record of g_unitTypes; rule() adds them to type *
// element_bytes, so they are not word indexes.
constexpr uint32_t kDefence = 10, kRoleField = 18, kDomainField = 2;
constexpr int16_t kNone = -1;
// Role numbers as held in a type's record. landing() and targets() also hand a policy number to
// carries(), so the attack and defend policies have to keep the same numbers as the roles they
// want aboard.
constexpr int16_t kSettlers = 0, kAttackRole = 1, kDefenderRole = 2, kNavalRole = 3, kTransportRole = 5;
constexpr uint16_t kDiplomat = 26, kTrireme = 16;
// Site values are read out of the screen buffer: the first value of square (x, y) sits at column x
// + 80, the second at that same column and row y + 50.
constexpr uint16_t kSiteColumn = 80, kSecondSiteRow = 50;
constexpr uint16_t kCityBit = 0x01, kImprovedBits = 0x0F;
constexpr uint8_t kFortified = 0x08, kReleasedBits = 0x01 | 0x04 | 0x08;
// targets() masks with 0x0102 and compares with 0x0002, so a nation at peace is passed over unless
// bit 0x0100 is set as well.
constexpr uint16_t kPeace = 0x0002, kWarOrPeaceToo = 0x0102;
constexpr int16_t kGoodSite = 8, kFullSite = 15, kLandDomain = 0;
constexpr int16_t kOrderFound = 98, kOrderFortify = 102, kOrderUnload = 117, kOrderPillage = 80;
constexpr int16_t kOrderIrrigate = 105, kOrderMine = 109, kOrderClean = 112, kOrderRoad = 114;
constexpr uint16_t kFields = 0x06, kRoad = 0x08, kRail = 0x10, kPollution = 0x40;
constexpr uint16_t kWorkRule = 0x0002;  // g_gameRuleFlags: settlers work the land
constexpr uint16_t kAdvancedWork = 5, kRoadAdvance = 49, kRailAdvance = 19;  // advances
constexpr uint16_t kHills = 4, kRoadlessTerrain = 11;
// A region cell lies at column * kRegionRows + row, where column and row are map coordinates
// divided by four.
constexpr uint32_t kMoveCost = 0, kShields = 3, kMovesField = 4, kRegionRows = 13;
constexpr uint8_t kRegionTaken = 0x03;  // a city or a settler of the nation
constexpr uint32_t kAttackField = 8, kCostField = 12, kTerrainDefence = 1, kFood = 2;
constexpr int16_t kAirDomain = 1, kSeaDomain = 2, kMilitia = 1, kFighter = 14, kSubmarine = 22;
constexpr int16_t kEmptyCity = 999, kHutBonus = 20, kWeakAttack = 6;
constexpr uint8_t kNoDirection = 255, kHardened = 0x28;  // fortified or veteran
constexpr uint16_t kWarMask = 0x0003, kWar = 0x0001;
constexpr uint16_t kJoinBelow = 10;  // a city this size takes no more settlers

// Reads one signed word of a unit type's record. The type is not checked against the table, so
// callers pass one taken from a unit record or from v.
int16_t rule(uint32_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
// A body's word of the per-body tables of 16 entries; a stray id past them reads 0.
int16_t body_entry(const GameGlobal& g, uint16_t body) { return body < 16 ? word(g, body) : int16_t{0}; }
// Takes a signed number so that -1, the mark for no nation, is turned down before it can index a
// table.
bool is_nation(int16_t n) { return n >= 0 && n < static_cast<int16_t>(kGgNations); }

// The rules for one unit during one call. v holds the values worked out beforehand and does not
// change, while u is the live record, so moves left, goto, status and stack links must be read
// through u. A rule answers with an order or a direction, or with nullopt to let the next rule
// decide; it may still have changed the goto or recorded objectives by then.
struct Rules {
  const AiUnitOrderValues& v;
  UnitRecord u;
  uint32_t from;
  UnitsSquareCalls* squares;  // the square queries; every other call lays its pending ones down first
  UnitsDirectionRings rings = {};

  // Arguments may be signed: they are narrowed to 16 bits on the way, so -1 arrives as 0xFFFF, and
  // the result is read back as signed.
  template <typename F, typename... A>
  int16_t call(F fn, A... a) const {
    squares->flush();
    return s16(rt_call_caller_pops(fn, from, u16(static_cast<int32_t>(a))...));
  }
  // Unlike call(), this passes the arguments as they are typed, which is why callers spell
  // constants as uint16_t{0} and convert coordinates first.
  template <typename F, typename... A>
  void call_void(F fn, A... a) const {
    squares->flush();
    rt_call_caller_pops(fn, from, a...);
  }
  int16_t wrap(int32_t x) const { return s16(squares->wrap(u16(x))); }
  int16_t on_map(int32_t x, int32_t y) const { return squares->on_map(u16(x), u16(y)) ? 1 : 0; }
  int16_t terrain(int32_t x, int32_t y) const { return s16(squares->terrain(u16(x), u16(y))); }
  int16_t improvements(int32_t x, int32_t y) const { return s16(squares->improvements(u16(x), u16(y))); }
  int16_t tile_owner(int32_t x, int32_t y) const { return s16(squares->owner(u16(x), u16(y))); }
  int16_t unit_nation(int32_t x, int32_t y) const { return s16(squares->unit_nation(u16(x), u16(y))); }
  int16_t unit_at(int32_t x, int32_t y) const { return s16(squares->unit_at(u16(x), u16(y))); }
  void objective(int32_t x, int32_t y, uint16_t role, uint16_t priority) const {
    call_void(AddAiObjective, v.nation, u16(x), u16(y), role, priority);
  }
  int16_t dx(uint32_t d) const { return s16(rings.dx(d)); }
  int16_t dy(uint32_t d) const { return s16(rings.dy(d)); }
  int16_t site(int32_t x, int32_t y) const { return call(GetScreenBufferPixel, x + kSiteColumn, y); }
  int16_t human() const { return word(gg::g_humanPlayer); }
  uint16_t dip(uint32_t a, uint32_t b) const { return gg_read16(gg::g_diplomacyStatus, a * kGgNations + b); }
  // Tests for kNone before the record is touched, and a human number of -1 matches no city, so
  // callers need no check of their own.
  bool city_of(int16_t c, int16_t owner) const {
    return c != kNone && is_nation(owner) && city_record(u16(c)).owner() == u16(owner);
  }
  // Without a nearest city the size is 0, which passes the "smaller than" tests in work() and
  // settler_idle(); those also test the distance or the owner.
  uint8_t nearest_size() const { return v.nearest_city == kNone ? uint8_t{0} : city_record(u16(v.nearest_city)).size(); }
  // The free-slot value in the column alone marks a missing goto; the row keeps its old value and
  // must not be read without has_goto().
  void clear_goto() const { u.set_goto_x(kGgFreeSlot); }
  void set_goto(int32_t x, int32_t y) const {
    u.set_goto_x(u16(x));
    u.set_goto_y(u16(y));
  }
  bool has_goto() const { return u.goto_x() != kGgFreeSlot; }

  // The settler forgets the goals of its own square; a unit on a good site founds there, steps
  // onto a better neighbour, or (a combat unit) records it for the settlers.
  std::optional<int16_t> site_step() const {
    const int16_t s = site(v.x, v.y);
    if (v.role < kSettlers || v.role > kDefenderRole || s == 0) return std::nullopt;
    int16_t best = s, best_dir = 0;
    // Directions run from 1 to 8, so 0 is left free to mean the unit's own square.
    for (uint32_t d = 1; d <= 8; ++d) {
      const int16_t nx = wrap(v.x + dx(d)), ny = s16(u16(v.y + dy(d)));
      if (v.role != kSettlers && ny >= 0 && ny < static_cast<int16_t>(kGgMapHeight)) {
        const int16_t t = terrain(nx, ny);
        // A combat unit takes the first hut in direction order at once, before the remaining
        // neighbours are compared.
        if (call(HasHut, t, nx, ny) != 0) return static_cast<int16_t>(d);
      }
      const int16_t n = site(nx, ny);
      // The strict comparison keeps the unit's own square, or the earlier neighbour, when values
      // are equal.
      if (n > best) {
        best = n;
        best_dir = static_cast<int16_t>(d);
      }
    }
    // On the first turn on Earth the value is forced to 15 and the direction to 0, so a settler
    // outside a zone of control founds where it stands, whatever its neighbours are worth.
    if (word(gg::g_gameTurn) == 0 && word(gg::g_playOnEarth) != 0) {
      best = kFullSite;
      best_dir = 0;
    } else if (best < kGoodSite) {
      return std::nullopt;
    }
    // The nearer the closest city, the better the site must be: three squares away it takes 15 - 3
    // = 12, and from seven squares on the floor of 8 tested above decides.
    if (best < kFullSite - v.city_distance || v.in_zoc) return std::nullopt;
    if (v.role != kSettlers) {
      // The goal recorded is the unit's own square even when a neighbour scored higher, and the
      // unit goes on to the later rules.
      call_void(AddAiStrategicGoal, v.nation, v.x, v.y, uint16_t{0}, uint16_t{2});
      return std::nullopt;
    }
    return best_dir != 0 ? best_dir : kOrderFound;
  }

  // A settler behind in advances founds beside the human's cities on a square of the second value.
  std::optional<int16_t> settle_near_human() const {
    const int16_t h = human();
    // With no human, city_of() fails here, so h is a valid index for the comparison of advances
    // that follows.
    if (word(gg::g_difficultyLevel) == 0 || !city_of(v.nearest_city, h) || v.in_zoc || v.city_distance <= 1) return std::nullopt;
    if (word(gg::g_qorTechCount, v.nation) >= word(gg::g_qorTechCount, u16(h))) return std::nullopt;
    const int16_t second = call(GetScreenBufferPixel, v.x + kSiteColumn, v.y + kSecondSiteRow);
    // The bar falls with distance: two squares from the city the second value must reach 12, and
    // from five squares on the least that passes is 9.
    if (second > kGoodSite && second >= 14 - v.city_distance) return kOrderFound;
    return std::nullopt;
  }

  // The garrison: a unit that cannot hold a city calls for a defender; defenders stay while the
  // city wants them, and the surplus is let go now and then.
  std::optional<int16_t> in_city() const {
    if ((improvements(v.x, v.y) & kCityBit) == 0) return std::nullopt;
    // Other roles ask for a defender here at priority 4 and give the skip order, unless
    // unit_distance is 0; then they go on to the later rules. Settlers leave at the next test.
    if (v.role != kDefenderRole && v.role != kSettlers) {
      if (v.unit_distance < 1) return std::nullopt;
      objective(v.x, v.y, 2, 4);
      return kAiOrderSkip;
    }
    if (v.role != kDefenderRole || v.nearest_city == kNone) return std::nullopt;
    // A defender alone in the city must stay, whatever number the city wants.
    if (u.next_in_stack() == kGgFreeSlot) return kOrderFortify;
    squares->flush();  // FindUnitAtTile's last call read the type as it was
    // The type in the live record is changed for one query and must be put back before anything
    // else reads it, the early return below included.
    u.set_type(kDiplomat);  // not a candidate of its own
    const int16_t other = call(FindBestDefenderOnSquare, v.nation, v.unit);
    u.set_type(v.type);
    // When the best of the others defends worse than this unit, this one stays without counting
    // the garrison.
    if (other != s16(v.unit) && rule(unit_record(v.nation, u16(other)).type(), kDefence) < rule(v.type, kDefence))
      return kOrderFortify;
    const CityRecord c = city_record(u16(v.nearest_city));
    const bool adjacent = call(CheckAdjacentForeignUnits, v.nation, v.x, v.y) != 0;
    int16_t k;
    // k is how many points of city size one defender answers for, from 2 to 5, so it cannot be
    // zero. At size 8 with improvement 1, k = 3 wants 8 / 3 + 1 = 3 defenders, and foreign units
    // next door make k = 2 and want 5. Without the improvement, no neighbours and policy 0, k = 5
    // wants 2.
    if (c.has_improvement(1))
      k = adjacent ? 2 : 3;
    else
      k = static_cast<int16_t>(3 + (adjacent ? 0 : 1) + (v.policy == 0 ? 1 : 0));
    const int16_t wanted = static_cast<int16_t>(c.size() / k + 1);
    const int16_t have = call(CountStackUnitsWithRole, v.nation, v.unit, kDefenderRole);
    if (have < wanted) objective(v.x, v.y, 2, 2);
    if (have > wanted) {
      const uint8_t status = u.status();
      // The unit counts as fortified while the two queries weigh the stack; the saved status goes
      // back before either way out.
      u.set_status(status | kFortified);
      const bool surplus = call(FindBestDefenderOnSquare, v.nation, v.unit) != s16(v.unit) ||
                           call(SumStackStat, v.nation, v.unit, 4) >= wanted;
      u.set_status(status);
      if (!surplus) return kOrderFortify;
      // Adding the unit number spreads the releases over eight turns: unit 5 is released on turns
      // 3, 11 and 19. On other turns the status stays, yet the unit still goes on to the later
      // rules.
      if (((word(gg::g_gameTurn) + v.unit) & 7) == 0) u.set_status(status & ~kReleasedBits & 0xFFu);
      return std::nullopt;
    }
    return kOrderFortify;
  }

  // ---- Ships ----

  int16_t cargo = 0;
  // One bit for each role found aboard, bit 0 for settlers, so a value of exactly 1 means that
  // settlers are the sole role counted.
  uint16_t roles = 0;

  // The land units aboard; on an embarking body the city keeps its first fortified ones (one for
  // each five of its size) and lets the others board. A ring is at most a nation's slots long, so
  // one that never comes back to the ship ends there.
  void walk_cargo() {
    // At size 10 keep is 2. The test below sees 0, 1 and 2 for the first three fortified units and
    // leaves them, and the fourth is the first to be woken.
    const int16_t keep = static_cast<int16_t>(nearest_size() / 5);
    int16_t fortified = 0;
    uint16_t s = u.next_in_stack();
    for (uint32_t links = 0; links < kGgUnitSlots && s != kGgFreeSlot && s != v.unit; ++links) {
      const UnitRecord r = unit_record(v.nation, s);
      bool counted = (r.status() & kFortified) == 0;
      if (!counted && v.policy == AI_POLICY_EMBARK) {
        if (fortified > keep) {
          r.set_status(r.status() & ~kFortified & 0xFFu);
          counted = true;
        }
        ++fortified;
      }
      if (counted) {
        if (rule(r.type(), kDomainField) == kLandDomain) ++cargo;
        const int16_t role = rule(r.type(), kRoleField);
        // The role is held below 16 so that the shift stays inside the word. Units of other
        // domains set their bit too, although they do not add to cargo.
        if (role >= 0 && role < 16) roles = u16(roles | 1u << role);
      }
      s = r.next_in_stack();
    }
  }
  bool carries(int16_t role) const { return role >= 0 && role < 16 && (roles >> role & 1u) != 0; }
  int16_t policy_of(uint16_t body) const { return ai_body_word(gg::g_aiContinentPolicy, v.nation, body); }
  int16_t per_body(const GameGlobal& g, uint16_t body) const { return ai_body_word(g, v.nation, body); }

  // Turns down a square held by another nation's unit, one where the nation's own stack already
  // sums above 1 in mode 2, and improved land of a human who is at peace with the nation.
  bool landing_acceptable(int16_t nx, int16_t ny) const {
    const int16_t q = unit_nation(nx, ny);
    if (q != kNone && q != s16(v.nation)) return false;
    if (q == s16(v.nation) && call(SumStackStat, v.nation, unit_at(nx, ny), 2) > 1) return false;
    const int16_t h = human();
    if (is_nation(h) && (dip(v.nation, u16(h)) & kPeace) != 0 && tile_owner(nx, ny) == h &&
        (improvements(nx, ny) & kImprovedBits) != 0)
      return false;
    return true;
  }

  // The first acceptable land square in direction order settles the matter: whether its body is
  // wanted or not, the loop does not go on to the next one.
  std::optional<int16_t> landing() const {
    for (uint32_t d = 1; d <= 8; ++d) {
      const int16_t nx = wrap(v.x + dx(d)), ny = s16(u16(v.y + dy(d)));
      if (on_map(nx, ny) == 0 || u16(terrain(nx, ny)) == kGgTerrainOcean) continue;
      if (!landing_acceptable(nx, ny)) continue;
      const uint16_t b = u16(call(GetBodyId, nx, ny));
      const int16_t p = policy_of(b);
      bool wanted = (per_body(gg::g_qorDefensePerContinent, b) < 16 && p != AI_POLICY_EMBARK) ||
                    ((p == AI_POLICY_ATTACK || p == AI_POLICY_DEFEND) && carries(p));
      // A ship whose goto lies on this body lands here even if neither the body's defence nor its
      // policy asks for the cargo.
      if (has_goto() && u16(call(GetBodyId, u.goto_x(), u.goto_y())) == b) wanted = true;
      if (wanted && body_entry(gg::g_bodyCitySiteCounts, b) > 4 && ny >= 2 && ny <= 47) {
        // With fewer than four move points left no direction is looked for. A direction found
        // moves the ship first; without one the ship unloads here, and its moves and goto are
        // cleared so that it stays put.
        const int16_t unload = u.moves_left() < 4 ? int16_t{0} : call(FindBestUnloadingDirection, v.nation, v.x, v.y);
        if (unload >= 1) return unload;
        if (p == AI_POLICY_ATTACK) objective(v.x, v.y, 3, 5);
        u.set_moves_left(0);
        clear_goto();
        return kOrderUnload;
      }
      // Next to an unwanted body the goto is dropped one turn in four, which lets targets() choose
      // afresh.
      if ((word(gg::g_gameTurn) & 3) == 0) clear_goto();
      return std::nullopt;
    }
    return std::nullopt;
  }

  // MapDistance takes both columns first and then both rows, not two points in turn.
  int16_t distance_to(int32_t x, int32_t y) const { return call(MapDistance, v.x, x, v.y, y); }

  // Enemy cities one in eight a turn, the nation's far ports, else new land by chance.
  void targets() const {
    const int16_t h = human();
    // Enemy cities are sought when attackers are aboard or when there are no settlers; a load with
    // settlers and no attackers goes straight to the ports and new land below.
    if (carries(kAttackRole) || !carries(kSettlers)) {
      int16_t best = 0x7FFF;
      // The turn picks which eighth of the table is looked at: turn 10 looks at cities 2, 10, 18
      // and so on, so the whole table takes eight turns.
      for (uint32_t c = word(gg::g_gameTurn) & 7u; c < gg::g_cities.count; c += 8) {
        const CityRecord r = city_record(c);
        if (r.is_free() || r.owner() == v.nation || r.owner() >= kGgNations) continue;
        if ((dip(v.nation, r.owner()) & kWarOrPeaceToo) == kPeace) continue;
        // A game without a human has no rank to weigh; every enemy counts.
        if (is_nation(h) && word(gg::g_qorRank, u16(h)) >= 7 && r.owner() != u16(h)) continue;
        const int16_t d = distance_to(r.x(), r.y());
        if (d < best) {
          best = d;
          set_goto(r.x(), r.y());
        }
      }
    }
    if (has_goto()) return;
    // At sea no body counts as the ship's own, so no port is ruled out for lying on the same body.
    const int16_t own_body = v.terrain == kGgTerrainOcean ? kNone : s16(v.body);
    int16_t best = 0x7FFF;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord r = city_record(c);
      if (r.is_free() || r.owner() != v.nation) continue;
      int16_t d = distance_to(r.x(), r.y());
      if (d <= 7) continue;
      const uint16_t b = u16(call(GetBodyId, r.x(), r.y()));
      const int16_t p = policy_of(b);
      if (s16(b) == own_body || p == AI_POLICY_EMBARK) continue;
      // A port whose policy asks for a role not aboard counts as twice as far: at distance 10 it
      // weighs 20 and loses to a matching port at 15.
      if (!(p >= AI_POLICY_NONE && p <= AI_POLICY_DEFEND && carries(p))) d = s16(u16(2 * d));
      if (d < best) {
        best = d;
        set_goto(r.x(), r.y());
      }
    }
    if (has_goto()) return;
    // One random direction is tried at each distance from 2 to 23, and the first land found on a
    // body without a city of this nation is taken, so near land is favoured but not certain. If
    // none fits, the ship is left without a goto.
    for (int32_t i = 2; i <= 23; ++i) {
      const uint32_t k = u16(call(RandomBelow, 9));
      const int16_t nx = wrap(v.x + i * dx(k)), ny = s16(u16(v.y + i * dy(k)));
      if (ny < 3 || ny > 46 || u16(terrain(nx, ny)) == kGgTerrainOcean) continue;
      if (per_body(gg::g_qorCitiesPerContinent, u16(call(GetBodyId, nx, ny))) != 0) continue;
      set_goto(nx, ny);
      return;
    }
  }

  // A transport short of cargo makes for the nearest port that can fill it and calls units there.
  void port() const {
    // The lowest score wins, and it starts as the distance in squares.
    int16_t best = 0x7FFF, chosen = kNone;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord r = city_record(c);
      if (r.is_free() || r.owner() != v.nation || !r.has_status(CITY_COASTAL)) continue;
      const uint16_t b = u16(call(GetBodyId, r.x(), r.y()));
      if (per_body(gg::g_qorDefensePerContinent, b) < 16) continue;
      int16_t score = distance_to(r.x(), r.y());
      const int16_t there = unit_at(r.x(), r.y());
      const int16_t transports = there == kNone ? int16_t{0} : call(CountStackUnitsWithRole, v.nation, there, kTransportRole);
      // In the ship's own port, at score 0, one transport is allowed for, the ship itself;
      // elsewhere a single one already there adds 16.
      if (transports > (score == 0 ? 1 : 0)) score = s16(u16(score + 16));
      // Troops waiting on an embarking body pull the ship in: at distance 10 with an attack sum of
      // 20 the score is 10 - 5 = 5, while a body with another policy at that distance scores 26.
      if (policy_of(b) == AI_POLICY_EMBARK)
        score = s16(u16(score - per_body(gg::g_qorAttackPerContinent, b) / 4));
      else
        score = s16(u16(score + 16));
      if (score < best) {
        best = score;
        chosen = static_cast<int16_t>(c);
      }
    }
    if (chosen == kNone) return;
    const CityRecord r = city_record(u16(chosen));
    set_goto(r.x(), r.y());
    const int16_t p = policy_of(u16(call(GetBodyId, r.x(), r.y())));
    // A port with too high a score is still the goto, but no units are called to it yet.
    if (best > (p == AI_POLICY_EMBARK ? 12 : 6)) return;
    const uint16_t priority = p == AI_POLICY_EMBARK ? 4 : 2;
    // Settlers, defenders and attackers are called in turn, and the body's policy holds back the
    // role it keeps for itself.
    if (p != AI_POLICY_NONE) objective(r.x(), r.y(), 0, priority);
    if (p != AI_POLICY_DEFEND) objective(r.x(), r.y(), 2, priority);
    if (p != AI_POLICY_ATTACK) objective(r.x(), r.y(), 1, priority);
  }

  std::optional<int16_t> ships() {
    if (v.role != kNavalRole && v.role != kTransportRole) return std::nullopt;
    walk_cargo();
    // In port a transport waits for three land units, while away from a city one is enough to sail
    // with. A load of settlers alone sends it back to a port either way.
    if (v.role == kTransportRole && (cargo < (v.city_distance == 0 ? 3 : 1) || roles == 1)) {
      port();
      return std::nullopt;
    }
    if (v.role == kTransportRole)
      if (auto r = landing()) return r;
    // With the moves nearly spent on a journey, an objective for naval units is set halfway to the
    // goto, where that square is ocean.
    if (u.moves_left() <= 3 && has_goto()) {
      const int32_t mx = (v.x + u.goto_x()) / 2, my = (v.y + u.goto_y()) / 2;
      if (u16(terrain(mx, my)) == kGgTerrainOcean) objective(mx, my, 3, 3);
    }
    // This leaves a goto already held untouched; triremes get no target here, and in a zone of
    // control transports alone do.
    if ((!v.in_zoc || v.role == kTransportRole) && !has_goto() && v.type != kTrireme) targets();
    return std::nullopt;
  }

  // ---- Pillage and the settlers' work ----

  // A slow unit near the human's city at war spoils the fields under it.
  std::optional<int16_t> pillage() const {
    const int16_t h = human();
    // The nearest city must be the human's and less than four squares away; without a human
    // city_of() fails and nothing is pillaged.
    if (rule(v.type, kMovesField) >= 2 || v.city_distance >= 4 || !city_of(v.nearest_city, h)) return std::nullopt;
    if ((dip(u16(h), v.nation) & kPeace) != 0 || (improvements(v.x, v.y) & kFields) == 0) return std::nullopt;
    // The same city can belong to both the human and this nation only when they are one, so this
    // keeps the human's own units out of the rule.
    if (city_of(v.nearest_city, s16(v.nation))) return std::nullopt;
    return kOrderPillage;
  }

  // The byte comes back unsigned; callers that need a signed value, such as the defence and move
  // cost in score(), cast it to int8_t themselves.
  uint8_t terrain_byte(uint32_t t, uint32_t field) const {
    return static_cast<uint8_t>(vm_read8(gg_byte_addr(gg::g_terrainTypes, t * gg::g_terrainTypes.element_bytes + field)));
  }
  bool knows(uint16_t advance) const { return call(PlayerKnowsAdvance, v.nation, advance) != 0; }
  // Whether the nation's settlers work terrain t at all (the advanced word once advance 5 is known).
  bool works(int16_t t) const {
    // The range test must come first, as t indexes the rules table and may be negative.
    if (t < 0 || t >= static_cast<int16_t>(gg::g_terrainImprovementRules.count)) return false;
    const uint32_t field = knows(kAdvancedWork) ? 10 : 8;
    return vm_read16(gg_byte_addr(gg::g_terrainImprovementRules,
                                  static_cast<uint32_t>(t) * gg::g_terrainImprovementRules.element_bytes + field)) != 0;
  }
  bool work_allowed() const { return (gg_read16(gg::g_gameRuleFlags) & kWorkRule) != 0; }
  bool has_road(int32_t x, int32_t y) const { return (improvements(x, y) & kRoad) != 0; }

  // Irrigation, a mine or a road on a square of the nation's city.
  std::optional<int16_t> work() const {
    const int16_t t = s16(v.terrain);
    // The call for a defender comes before the tests, so it is made even when the settler finds no
    // work here.
    if (v.unit_distance > 1) objective(v.x, v.y, 2, 2);
    if (!(works(t) || v.policy == AI_POLICY_EMBARK) || v.city_distance < 1 || v.city_distance > 2 ||
        !city_of(v.nearest_city, s16(v.nation)))
      return std::nullopt;
    // Hills beside a city smaller than 3 are worked for a special resource alone; other squares
    // pass without asking for one.
    const bool qualifies = !(nearest_size() < 3 && t == kHills) || call(HasSpecialResource, kHills, v.x, v.y) != 0;
    if (!qualifies || !work_allowed()) return std::nullopt;
    const int16_t choice = call(ChooseSettlerWorkForSquare, v.x, v.y);
    if (choice == 1 || choice == 2) {
      clear_goto();
      return choice == 1 ? kOrderIrrigate : kOrderMine;
    }
    const uint16_t bits = u16(improvements(v.x, v.y));
    // A square of terrain 0 to 2 that has fields but no road skips these tests and gets its road
    // at once.
    if ((bits & kFields) == 0 || (bits & kRoad) != 0 || t > 2) {
      const bool railed = (bits & kRoad) != 0 && (bits & kRail) != 0;
      // A first road needs a yield of at least 2 and a second pass over a road at least 1; both
      // use the same road order. A square with road and rail is finished.
      if (railed || !knows(kRoadAdvance) || call(GetSquareYield, v.x, v.y, 1) < ((bits & kRoad) != 0 ? 1 : 2))
        return std::nullopt;
    }
    clear_goto();
    return kOrderRoad;
  }

  // A people outside the table gives 0, and as journeys() adds 1 to the factor, the body's site
  // count then stands as it is.
  int16_t settling_factor() const {
    const uint16_t people = gg_read16(gg::g_playerQorId, v.nation);
    if (people >= gg::g_qorAttributes.count) return 0;
    return s16(vm_read16(gg_byte_addr(gg::g_qorAttributes, people * gg::g_qorAttributes.element_bytes + 2)));
  }

  // Pollution first; a journey while the body still wants cities; a square to work round a city
  // the settler stands by; and the roads between the nation's squares.
  std::optional<int16_t> journeys() const {
    if (improvements(v.x, v.y) & kPollution) return kOrderClean;
    // The journey goes on while 16 times the nation's cities on this body is below sites * (factor
    // + 1): two cities give 32, and 12 sites with a factor of 2 give 36, so the settler keeps
    // going.
    if (has_goto() && s16(u16(16 * per_body(gg::g_qorCitiesPerContinent, v.body))) <
                          s16(u16(body_entry(gg::g_bodyCitySiteCounts, v.body) * (settling_factor() + 1))))
      return kAiOrderNone;
    const bool own_city = city_of(v.nearest_city, s16(v.nation));
    if (v.city_distance <= 1 && own_city && work_allowed()) {
      const CityRecord c = city_record(u16(v.nearest_city));
      const uint32_t turn = u16(word(gg::g_gameTurn));
      for (uint32_t i = 1; i <= 8; ++i) {
        // The starting direction turns with the game turn, so settlers do not favour one side: on
        // turn 0 the order is 2 to 8 and then 1, on turn 1 it starts at 3.
        const uint32_t d = ((i + turn) & 7u) + 1;
        const int32_t sx = v.x + dx(d), sy = v.y + dy(d);
        const int16_t there = unit_nation(sx, sy);
        // A square is passed over if a foreign unit stands there, or one of the nation's own units
        // of type 0, so that two settlers do not take the same work.
        if (there != kNone && (there != s16(v.nation) || call(CountStackUnitsOfType, v.nation, unit_at(sx, sy), 0) != 0))
          continue;
        const int16_t t = terrain(sx, sy);
        if (!works(t) || call(ChooseSettlerWorkForSquare, sx, sy) == 0) continue;
        if (!(c.size() > 2 || t != kHills || call(HasSpecialResource, t, sx, sy) != 0)) continue;
        // Work is taken no further than two squares from the city itself, not from the settler.
        if (call(ApproxDistance, sx - c.x(), sy - c.y()) >= 3) continue;
        set_goto(sx, sy);
        return kAiOrderNone;
      }
    }
    if (has_road(v.x, v.y)) return std::nullopt;
    if (v.terrain == kRoadlessTerrain && !knows(kRailAdvance)) return std::nullopt;
    if (!own_city) return std::nullopt;
    if (v.city_distance <= 2 && (v.terrain == 1 || v.terrain == 2)) return kOrderRoad;
    int16_t roads = 0;
    uint16_t sides = 0;
    bool far = false;
    for (uint32_t d = 1; d <= 8; ++d) {
      if (!has_road(v.x + dx(d), v.y + dy(d))) continue;
      ++roads;
      // Bit d - 1 stands for direction d, so two opposite directions lie four bits apart.
      sides = u16(sides | 1u << (d - 1));
      if (has_road(v.x + 2 * dx(d), v.y + 2 * dy(d))) far = true;
    }
    // Shifting by four lays opposite sides over each other: roads in directions 1 and 5 give 0x11,
    // and 0x11 & 0x01 is not zero, so a road here joins them. More than three roads around means
    // the square is already well served.
    if (roads <= 3 && ((sides & (sides >> 4)) != 0 || (v.city_distance == 1 && v.terrain < 3))) return kOrderRoad;
    // Carries on a road that runs at least two squares outward, on land where a step costs 1.
    if (roads == 1 && far && terrain_byte(v.terrain, kMoveCost) == 1) return kOrderRoad;
    return std::nullopt;
  }

  // A settler without a goal makes for a region four squares on where the nation has no city and
  // no settler, on its own body and on land that yields.
  std::optional<int16_t> wander() const {
    if (has_goto()) return kAiOrderNone;
    int32_t cx = 0, cy = 0;
    uint32_t d = 0;
    // Draws again while the region would lie before the map's first column or row, since the index
    // below must not be built from a negative part.
    do {
      d = u16(call(RandomBelow, 20)) + 1u;
      cx = v.x / 4 + dx(d);
      cy = v.y / 4 + dy(d);
    } while (cx < 0 || cy < 0);
    const uint8_t cell = static_cast<uint8_t>(
        vm_read8(vm_far_add(gg_addr(gg::g_aiRegionPresence), static_cast<uint32_t>(cx * kRegionRows + cy))));
    if ((cell & kRegionTaken) != 0) return std::nullopt;
    const int32_t gx = v.x + 4 * dx(d), gy = v.y + 4 * dy(d);
    // The goto is written first and taken back below if the square is off the map, yields no
    // shields or lies on another body.
    set_goto(gx, gy);
    if (on_map(gx, gy) != 0 && terrain_byte(u16(terrain(gx, gy)), kShields) != 0 &&
        u16(call(GetBodyId, gx, gy)) == v.body)
      return kAiOrderNone;
    clear_goto();
    return std::nullopt;
  }

  // Work on the spot comes before journeys, and wandering comes last; since wander() gives an
  // order whenever a goto is held, the earlier rules must have had their say.
  std::optional<int16_t> settler_work() const {
    if (v.role != kSettlers || v.terrain == kGgTerrainOcean) return std::nullopt;
    if (auto r = work()) return r;
    if (auto r = journeys()) return r;
    return wander();
  }

  // ---- Idle units and the choice of a move ----

  bool at_sea() const { return v.terrain == kGgTerrainOcean; }
  // Both low bits are compared, so a pair that also has the peace bit set does not count as being
  // at war.
  bool at_war_with_human(uint16_t nation) const {
    const int16_t h = human();
    return is_nation(h) && nation < kGgNations && (dip(nation, u16(h)) & kWarMask) == kWar;
  }
  int16_t stack(uint16_t nation, int16_t unit, uint16_t mode) const { return call(SumStackStat, nation, unit, mode); }
  bool city_square(int32_t x, int32_t y) const { return (improvements(x, y) & kCityBit) != 0; }

  // The settler joins the city it stands in, or heads for its nearest own city, while the body has
  // cities enough for its sites.
  std::optional<int16_t> settler_idle() const {
    // One city for eight sites is the measure: with 24 sites and three cities the settler stays
    // free to found, and with four cities it may join one.
    if (body_entry(gg::g_bodyCitySiteCounts, v.body) / 8 >= per_body(gg::g_qorCitiesPerContinent, v.body))
      return std::nullopt;
    if (v.city_distance == 0 && nearest_size() < kJoinBelow) return kOrderFound;
    if (city_of(v.nearest_city, s16(v.nation)) && nearest_size() < kJoinBelow) {
      const CityRecord c = city_record(u16(v.nearest_city));
      set_goto(c.x(), c.y());
      return kAiOrderNone;
    }
    return std::nullopt;
  }

  // A neighbour as weighed by score(): g is its weight, attack tells that a foreign unit would be
  // fought there, and skip that the square cannot be chosen.
  struct Square {
    int16_t g = 0;
    bool attack = false, skip = false;
  };

  // A fortified lone unit of a nation at peace with the human is bought, when the nation is at war
  // with the human and the human has a foothold on the unit's body.
  bool bribe_fortified(uint16_t owner, int16_t occ, bool city) const {
    const UnitRecord o = unit_record(owner, u16(occ));
    const int16_t h = human();
    if ((o.status() & kFortified) == 0 || !at_war_with_human(v.nation) || at_war_with_human(owner)) return false;
    if (!is_nation(h) || ai_body_word(gg::g_qorCitiesPerContinent, u16(h), v.body) <= 0 || o.next_in_stack() != kGgFreeSlot)
      return false;
    // The random draw comes before the city test, so a number is used up even where the city then
    // rules the bribe out; swapping the two would change later draws.
    if (!(call(RandomBelow, 8) == 0 || city_of(v.nearest_city, h)) || city) return false;
    call_void(DiplomatBribeUnit, owner, u16(occ), v.nation);
    return true;
  }

  // Weighs one neighbour. skip is set at the start and cleared at the very end, so an early return
  // anywhere between rejects the square. Weighing is not free of effects: both bribes below are
  // carried out from here.
  Square score(uint32_t d, int16_t role, bool explore) const {
    Square q;
    const int16_t domain = rule(v.type, kDomainField);
    const int16_t nx = wrap(v.x + dx(d)), ny = s16(u16(v.y + dy(d)));
    q.skip = true;
    if (on_map(nx, ny) == 0) return q;
    const uint16_t owner = u16(tile_owner(nx, ny));
    const uint16_t t = u16(terrain(nx, ny));
    if (domain == kLandDomain && t == kGgTerrainOcean) return q;
    int16_t occ = unit_at(nx, ny);
    if (occ != kNone) {
      // This is read as the nation of the unit that unit_at() has just found, so no other unit
      // lookup may come between the two.
      const uint16_t found = gg_read16(gg::g_foundUnitQor);
      if (found < kGgNations && unit_record(found, u16(occ)).type() == kDiplomat) {
        // A broken link ring never holds the walk: it ends after a full table of links.
        uint16_t s = unit_record(found, u16(occ)).next_in_stack();
        for (uint32_t links = 0; links < kGgUnitSlots && s != kGgFreeSlot && s != u16(occ) &&
                                 unit_record(found, s).type() == kDiplomat;
             ++links)
          s = unit_record(found, s).next_in_stack();
        if (s != kGgFreeSlot && s != u16(occ) && unit_record(found, s).type() != kDiplomat) occ = s16(s);
      }
    }
    const bool empty = occ == kNone, own = owner == v.nation, foreign = !empty && !own;
    // A land unit already in a zone of control may not step to an empty square in another;
    // Diplomats and later types are let through.
    if (v.in_zoc && domain == kLandDomain && v.type < kDiplomat && !at_sea() && empty &&
        call(IsSquareInForeignZOC, v.nation, nx, ny) != 0)
      return q;
    // Land units aboard a ship may step onto an empty square or their own nation's, but may not
    // attack from the sea.
    if (at_sea() && domain == kLandDomain && !(empty || own)) return q;
    // Ships consider a land square solely to attack a foreign unit there, and submarines not even
    // then.
    if (domain == kSeaDomain && t != kGgTerrainOcean && !(foreign && v.type != kSubmarine)) return q;
    if (own && !empty && stack(v.nation, occ, 2) > 1) return q;
    const int32_t defence = static_cast<int8_t>(terrain_byte(t, kTerrainDefence));
    int32_t g = 0;
    if (role != kSettlers) {
      if (u.seen_by() != 0 || at_sea()) {
        g = call(RandomBelow, 5);
        if (empty || foreign) {
          g += 4 * defence;
        } else if (role == kDefenderRole) {
          // Weighs what the square's stack lacks; the added 1 keeps a sum of 0 from being a
          // divisor.
          g += (2 * stack(v.nation, occ, 3)) / (stack(v.nation, occ, 1) + 1);
        } else if (role == kAttackRole) {
          g += (4 * stack(v.nation, occ, 1)) / (stack(v.nation, occ, 2) + 1);
        }
      } else if (role != kAttackRole) {
        g = call(RandomBelow, 3) - defence;
      } else {
        g = call(RandomBelow, 3) - 2 * static_cast<int8_t>(terrain_byte(t, kMoveCost));
      }
      // For air units the weight built above is thrown away, so terrain and stacks do not count,
      // though the earlier draws have been made.
      if (domain == kAirDomain) g = call(RandomBelow, 3);
    } else if (at_sea() && call(CheckAdjacentForeignUnits, v.nation, nx, ny) != 0) {
      return q;
    }
    if (u.last_dir() != kNoDirection) {
      // Directions form a circle of eight: from 1 to 8 the difference is 7, folded to 1, and costs
      // 2. Turning straight back is 4 steps and costs 32, which keeps a unit from pacing to and
      // fro.
      int32_t e = std::abs(static_cast<int32_t>(u.last_dir()) - static_cast<int32_t>(d));
      if (e >= 5) e = 8 - e;
      g -= 2 * e * e;
    }
    const bool policy_attack = role == kAttackRole && domain == kLandDomain && v.policy == AI_POLICY_ATTACK;
    if (empty) {
      // An empty foreign city outweighs the other gains; the weight is set and not added to, so
      // the penalty for turning is dropped.
      if (city_square(nx, ny) && !own) g = kEmptyCity;
      if (call(HasHut, t, nx, ny) != 0) g += kHutBonus;
    } else if (own) {
      g -= rule(v.type, kDefence);
    } else {
      if (role == kSettlers) return q;
      const bool city = city_square(nx, ny);
      if (policy_attack && bribe_fortified(owner, occ, city)) return q;
      if (owner < kGgNations && (dip(v.nation, owner) & kPeace) != 0) return q;
      const int16_t best = call(FindBestDefenderInStack, owner, occ);
      // A stack whose best defender is an air unit can be attacked in a city, but in the open by
      // fighters alone.
      if (rule(unit_record(owner, u16(best)).type(), kDomainField) == kAirDomain && !city && v.type != kFighter) return q;
      const int16_t cost = rule(v.type, kCostField);
      // The odds grow with the stack and shrink with the attacker's cost: a result of 10, a stack
      // sum of 3 and a cost of 4 give 10 * 4 / 4 = 10. In a city that becomes 30, and under the
      // attack policy 90 for an attacker. Each product is cut to 16 bits before the next step.
      int16_t e = s16(u16(call(ResolveCombat, v.nation, v.unit, owner, best, 0) * (stack(owner, best, 0) + 1)));
      // A type without a cost would be the machine's divide fault; it is weighed as of cost 1.
      e = s16(u16(e / (cost == 0 ? 1 : cost)));
      if (city) e = s16(u16(e * 3));
      if (role == kAttackRole) {
        if (v.policy == AI_POLICY_ATTACK) e = s16(u16(e * 3));
        if (2 * rule(v.type, kAttackField) < stack(v.nation, s16(v.unit), 3)) e = s16(u16(e * 2));
      }
      if (e < kWeakAttack) {
        // A poor attack falls towards the -999 that choose_move() starts from, so an ordinary move
        // beats it.
        g -= kEmptyCity;
        const UnitRecord b = unit_record(owner, u16(best));
        if (policy_attack && (b.status() & kHardened) != 0 && static_cast<int8_t>(terrain_byte(t, kTerrainDefence)) > 3 &&
            b.next_in_stack() == kGgFreeSlot && call(RandomBelow, 4) == 0 && !city)
          call_void(DiplomatBribeUnit, owner, u16(best), v.nation);
      } else {
        g += 4 * e;
      }
      q.attack = true;
    }
    if (explore) {
      // Looks at the land four squares on, not at the neighbour itself; a region with no presence
      // at all adds 8.
      const int32_t fx = v.x + 4 * dx(d), fy = v.y + 4 * dy(d);
      if (on_map(fx, fy) != 0 && u16(terrain(fx, fy)) != kGgTerrainOcean &&
          gg_read8(gg::g_aiRegionPresence, static_cast<uint32_t>((fx / 4) * kRegionRows + fy / 4)) == 0)
        g += 8;
      for (uint32_t k = 1; k <= 8; ++k) {
        const int16_t kx = wrap(fx + dx(k)), ky = s16(u16(fy + dy(k)));
        if (on_map(kx, ky) == 0) continue;
        const uint16_t kt = u16(terrain(kx, ky));
        const bool seen = (gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(kx) * kGgMapHeight + u16(ky)) >> v.nation & 1u) != 0;
        // Unseen squares draw the unit on, except that ocean means nothing to units that do not
        // sail.
        if (!seen && !(kt == kGgTerrainOcean && domain != kSeaDomain)) g += 2;
        if (unit_nation(kx, ky) != kNone) g -= 2;
        if (role == kSettlers) g += static_cast<int8_t>(terrain_byte(kt, kFood));
      }
    }
    // With less than a full move left an attack is scaled down by the stack's mode 1 sum over its
    // mode 3 sum; the clamp to 1..99 keeps the divisor from being 0.
    if (q.attack && u.moves_left() < 3) {
      const int16_t strength = call(ClampInt, stack(v.nation, s16(v.unit), 3), 1, 99);
      g = s16(u16(s16(u16(g)) * stack(v.nation, s16(v.unit), 1))) / strength;
    }
    q.g = s16(u16(g));
    q.skip = false;
    return q;
  }

  // Tries the eight neighbours and gives the direction of the heaviest, the earlier one on equal
  // weight, or 0 if none can be taken.
  int16_t choose_move(int16_t role, bool explore) const {
    int16_t best = -999, choice = 0;
    bool best_attack = false;
    for (uint32_t d = 1; d <= 8; ++d) {
      const Square q = score(d, role, explore);
      if (q.skip || q.g <= best) continue;
      best = q.g;
      choice = static_cast<int16_t>(d);
      best_attack = q.attack;
    }
    // If the best choice is an attack but under three move points remain, the unit holds for now
    // instead of settling for the second best.
    if (best_attack && u.moves_left() < 3) choice = 0;
    // Stored so that score() can charge for turning the next time; a held move stores 0.
    u.set_last_dir(u16(choice));
    return choice;
  }

  // The last rule, which gives an order in every case. A goto is followed, except by a naval unit
  // beside a foreign one, which weighs its moves anew.
  std::optional<int16_t> idle() const {
    if (has_goto() && !(v.role == kNavalRole && call(IsAdjacentToForeignUnit, v.nation, v.x, v.y) != 0))
      return kAiOrderNone;
    if (v.role == kDefenderRole && !at_sea() &&
        ((v.unit_distance > 1 && v.city_distance < 4 && city_of(v.nearest_city, s16(v.nation))) ||
         (v.in_zoc && v.unit_distance != 0)))
      return kOrderFortify;
    if (v.role == kSettlers)
      if (auto r = settler_idle()) return r;
    bool explore = true;
    if (call(CheckAdjacentForeignUnits, v.nation, v.x, v.y) != 0) {
      // Beside foreign units the old heading is forgotten, so turning costs nothing, and the look
      // at distant land is left out.
      u.set_last_dir(kNoDirection);
      explore = false;
    }
    // Militia on an attacking body are weighed as attackers for this choice; the role in v stays
    // as it was.
    const int16_t role = v.type == kMilitia && v.policy == AI_POLICY_ATTACK ? kAttackRole : v.role;
    return choose_move(role, explore);
  }

  // The first rule to answer ends the walk, so the order is the priority. The settler's old goals
  // go before site_step() reads the sites, and ships() must come before idle(), since it may set
  // the goto that idle() follows.
  std::optional<int16_t> run() {
    if (v.role == kSettlers)
      call_void(RemoveAiStrategicGoalsNear, v.nation, uint16_t{0}, v.x, v.y, uint16_t{0});
    if (auto r = site_step()) return r;
    if (v.role == kSettlers)
      if (auto r = settle_near_human()) return r;
    if (auto r = in_city()) return r;
    if (auto r = ships()) return r;
    if (auto r = pillage()) return r;
    if (auto r = settler_work()) return r;
    return idle();
  }
};

}  // namespace

// Gives the order or direction for one unit; idle() at the end of the chain answers in any case,
// so the result holds a value.
std::optional<int16_t> ai_unit_rules(const AiUnitOrderValues& v) {
  // Its pending square queries are laid down as the rules end, before ChooseAiUnitOrder goes on.
  UnitsSquareCalls squares(VM_FROM(ChooseAiUnitOrder));
  // Built anew for each call, so cargo and roles start at 0. It keeps a reference to v and a
  // pointer to squares, and both must outlive it.
  Rules r{v, unit_record(v.nation, v.unit), VM_FROM(ChooseAiUnitOrder), &squares};
  return r.run();
}
