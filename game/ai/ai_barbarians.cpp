// Code segment 1078: the barbarians' unit orders. A barbarian with no city anywhere reads as one
// whose nearest city lies on no body of its own and at the searches' 999: it is never aimed, never
// lands and is removed on the turns that clear strays.
#include "game/ai/ai_barbarians.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// BarbarianUnitAI() wraps one unit slot of nation 0 in a Barbarian and lets decide() pick its
// order. Transports branch off to ship(); the rest look up the nearest city, may be deleted or
// told to fortify there, take a heading from aim(), and then score the eight neighbouring squares,
// leaders on a scale of their own. An answer of 1 to 8 is a step in that direction, the others are
// the order codes below. The searches leave their distance in one shared global, so it has to be
// read straight after the call it belongs to.
constexpr uint32_t kDomain = 2, kRole = 18;
constexpr int16_t kSeaDomain = 2, kTransportRole = 5, kDefenceRole = 2;
constexpr uint16_t kLeader = 26, kNone = 0xFFFF;
constexpr int16_t kNoAim = -2, kFarthestRaid = 8, kNoBest = -999;
constexpr int16_t kOrderNone = 0, kOrderSkip = 32, kOrderFortify = 102, kOrderUnload = 117;
constexpr uint16_t kLandingPicture = 3, kLandingTextX = 100, kLandingTextY = 32;
constexpr uint16_t kCityBit = 0x01, kFarmedBits = 0x06;  // irrigation or a mine
constexpr int32_t kFirstRow = 2, kLastRow = 47;  // the rows a barbarian may stand on

// Both field constants are byte offsets into a unit type's record, not word indexes.
int16_t rule(uint32_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t move_cost(uint16_t terrain) {
  return static_cast<int8_t>(vm_read8(gg_byte_addr(gg::g_terrainTypes, terrain * gg::g_terrainTypes.element_bytes)));
}

// x and y are filled from u, so u must stay declared before them. They hold the square at the
// start of the order and do not follow later changes to the record.
struct Barbarian {
  uint16_t slot;
  UnitRecord u;
  uint32_t from;
  uint16_t x = u.x(), y = u.y();
  int16_t city = -1, distance = 0;  // the nearest city and its distance

  uint16_t call(uint32_t (*fn)(uint32_t, uint16_t, uint16_t), uint16_t a, uint16_t b) const {
    return u16(static_cast<int32_t>(rt_call_caller_pops(fn, from, a, b)));
  }
  // Refreshes distance as a side effect. Code that must keep the unit's own distance calls
  // FindNearestCity directly instead.
  int16_t nearest_city(uint16_t sx, uint16_t sy) {
    const int16_t c = s16(call(FindNearestCity, sx, sy));
    distance = s16(gg_word(gg::g_nearestDistance));
    return c;
  }
  uint16_t body(uint16_t sx, uint16_t sy) const { return call(GetBodyId, sx, sy); }
  bool city_on_own_body() const {
    if (city < 0) return false;
    const CityRecord c = city_record(u16(city));
    return body(c.x(), c.y()) == body(x, y);
  }
  // After this the slot no longer holds the unit, so callers return the answer at once without
  // touching u again.
  int16_t remove() const {
    rt_call_caller_pops(DeleteUnit, from, uint16_t{0}, slot);
    return kOrderSkip;
  }
  bool on_map(int32_t ny) const { return ny >= 0 && ny < static_cast<int32_t>(kGgMapHeight); }
  uint16_t neighbour_x(uint32_t d) const {
    return u16(static_cast<int32_t>(rt_call_caller_pops(WrapMapX, from, u16(x + s16(gg_read16(gg::g_dirDX, d))))));
  }
  // Kept wide and signed so that a row above the map stays negative for on_map(); as a 16-bit
  // word, -1 would read as 65535.
  int32_t neighbour_y(uint32_t d) const { return y + s16(gg_read16(gg::g_dirDY, d)); }
  uint8_t visibility(uint16_t sx, uint16_t sy) const {
    return vm_read8(vm_far_add(gg_addr(gg::g_tileVisibility), static_cast<uint32_t>(sx) * kGgMapHeight + sy));
  }

  // The human is told of a landing it can see beside its own city on the landing's body.
  void warn(uint16_t lx, uint16_t ly) {
    const int16_t human = s16(gg_word(gg::g_humanPlayer));
    if (human < 0 || human >= static_cast<int16_t>(kGgNations) || city < 0) return;
    // The shift binds tighter than the mask: each nation has one bit in the square's visibility
    // byte, and this picks the human's.
    if ((visibility(lx, ly) >> human & 1u) == 0) return;
    const CityRecord c = city_record(u16(city));
    // city is the one nearest the ship, while the name in the message below is looked up afresh
    // from the landing square.
    if (c.owner() != u16(human) || body(c.x(), c.y()) != body(lx, ly)) return;
    u.set_seen_by(static_cast<uint8_t>(u.seen_by() | 1u << human));
    rt_call_caller_pops(EnsureSquareInMapView, from, u16(human), lx, ly);
    gg_set_word(gg::g_messagePicture, kLandingPicture);
    const FarPtr text = gg_addr(gg::g_messageText);
    rt16::rt_call_strcpy(from, text, gg_addr(gg::g_strBarbarianLanding));
    rt_call_caller_pops(AppendCityName, from, call(FindNearestCity, lx, ly));
    rt16::rt_call_strcat(from, text, gg_addr(gg::g_strBarbarianLandingEnd));
    rt_call_caller_pops(ShowTextDialog, from, text, kLandingTextX, kLandingTextY);
  }

  int16_t ship() {
    if (u.next_in_stack() == kGgFreeSlot) return remove();
    city = nearest_city(x, y);
    for (uint32_t d = 1; d <= 8; ++d) {
      const uint16_t nx = neighbour_x(d);
      const int32_t ny = neighbour_y(d);
      const uint16_t t = call(GetTerrainType, nx, u16(ny));
      const int16_t there = s16(call(GetTileUnitQor, nx, u16(ny)));
      // Landing needs a city within 8 squares of the ship and an empty land square without a city.
      // The first direction that allows a landing, or that holds another nation's unit, ends the
      // search.
      if (distance <= kFarthestRaid && t != kGgTerrainOcean && (call(GetTileImprovements, nx, u16(ny)) & kCityBit) == 0 &&
          there == -1 && ny >= kFirstRow && ny <= kLastRow) {
        warn(nx, u16(ny));
        u.set_seen_by(static_cast<uint8_t>(u.seen_by() | visibility(nx, u16(ny))));
        // The ship gives up its remaining moves before the unload order goes out.
        u.set_moves_left(0);
        return kOrderUnload;
      }
      if (there != -1 && there != 0) return static_cast<int16_t>(d);
    }
    // A voyage already under way is kept; a target is chosen just when no goto is set.
    if (u.goto_x() != kGgFreeSlot) return kOrderNone;
    int16_t best = 0, target = -1;
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord r = city_record(c);
      if (r.is_free()) continue;
      const int16_t gold = s16(static_cast<uint16_t>(rt_call_caller_pops(GetCityPlunderGold, from, c)));
      const int16_t far = s16(static_cast<uint16_t>(rt_call_caller_pops(MapDistance, from, x, uint16_t{r.x()}, y, uint16_t{r.y()})));
      // Plunder is weighed against the voyage: 150 gold at distance 9 gives 200 / 10 = 20, while
      // 50 gold at distance 1 gives 100 / 2 = 50 and wins. The added 1 avoids dividing by zero on
      // the city's own square. A quotient of 0, such as 50 / 51, is no target, and ties go to the
      // lower city index.
      const int16_t value = static_cast<int16_t>(s16(u16(gold + 50)) / (far + 1));
      if (value > best) {
        best = value;
        target = static_cast<int16_t>(c);
      }
    }
    if (target < 0) return remove();
    u.set_goto_x(city_record(u16(target)).x());
    u.set_goto_y(city_record(u16(target)).y());
    return kOrderNone;
  }

  // The direction to the nearest city when it is a human nation's on the unit's body and worth a raid:
  // kept as the last direction, the goto square it was found by cleared again.
  void aim(int16_t& sx, int16_t& sy) {
    sx = sy = kNoAim;
    if (city < 0) return;
    const CityRecord c = city_record(u16(city));
    if (city_on_own_body() && (gg_word(gg::g_humanQorsMask) >> c.owner() & 1u) != 0) {
      sx = sign(c.x() - x);
      sy = sign(c.y() - y);
    }
    const uint16_t owner = c.owner();
    // A nation is left alone when it has at most one city and also at most 99 in its treasury;
    // either one above that makes it worth raiding. The range test comes first because owner
    // indexes both tables.
    if (owner == 0 || (owner < kGgNations && s16(gg_read16(gg::g_qorCityCount, owner)) <= 1 &&
                       s16(gg_read16(gg::g_treasury, owner)) <= 99)) {
      sx = sy = kNoAim;
    } else if (sx != kNoAim) {
      // The goto square is set just long enough for GetGotoStepDirection to work from the unit's
      // record. The direction it gives then earns the last-direction bonus in decide().
      u.set_goto_x(c.x());
      u.set_goto_y(c.y());
      u.set_last_dir(static_cast<uint8_t>(rt_call_caller_pops(GetGotoStepDirection, from, uint16_t{0}, slot)));
    }
    u.set_goto_x(kGgFreeSlot);
    u.set_goto_y(kGgFreeSlot);
  }

  // A leader waits with its escort, keeps near the band or vanishes once far from the cities; the
  // answer, or none when it goes on to the move choice.
  bool leader(bool on_land, int16_t& order) {
    if (on_land && u.next_in_stack() != kGgFreeSlot && unit_record(0, u.next_in_stack()).type() != kLeader) {
      order = kOrderSkip;
      return true;
    }
    if (!on_land) {
      if (distance <= 2) {
        order = remove();
        return true;
      }
      return false;
    }
    // This search overwrites the shared nearest distance, so the test below reads the distance to
    // the band, while the member distance still holds the one to the city.
    const uint16_t band = static_cast<uint16_t>(rt_call_caller_pops(FindNearestUnitOfQor, from, uint16_t{0}, slot, x, y));
    if (band != kNone && s16(gg_word(gg::g_nearestDistance)) <= 3 && unit_record(0, band).type() != kLeader) {
      u.set_goto_x(unit_record(0, band).x());
      u.set_goto_y(unit_record(0, band).y());
      order = kOrderNone;
      return true;
    }
    // The limit moves between 4 and 11 with the turn: on turn 13, 13 & 7 is 5, so a leader 9 or
    // more squares from the nearest city is removed.
    if (distance >= (s16(gg_word(gg::g_gameTurn)) & 7) + 4) {
      order = remove();
      return true;
    }
    return false;
  }

  int16_t sign(int32_t v) const { return s16(static_cast<uint16_t>(rt_call_caller_pops(Sign, from, u16(v)))); }
  int16_t random_below(uint16_t n) const { return s16(static_cast<uint16_t>(rt_call_caller_pops(RandomBelow, from, n))); }

  int16_t leader_score(uint16_t nx, uint16_t ny, uint16_t t) {
    const int16_t occupant = s16(call(FindUnitAtTile, nx, ny));
    int16_t score = 0;
    if (occupant != -1) score = s16(call(GetTileUnitQor, nx, ny)) == 0 ? 99 : -99;
    rt_call_caller_pops(FindNearestCity, from, nx, ny);  // its distance only: the unit's own stays
    const int16_t here = s16(gg_word(gg::g_nearestDistance));
    // Distance from cities dominates on an empty square: 5 squares away with move cost 1 and a
    // random 2 gives 20 + 1 + 2 = 23. A square held by its own nation gains 99, one held by
    // another loses 99.
    score = s16(u16(score + 4 * here + move_cost(t)));
    return s16(u16(score + random_below(4)));
  }

  int16_t decide() {
    if (y < kFirstRow || y > kLastRow) return remove();
    const bool in_zoc = rt_call_caller_pops(IsSquareInForeignZOC, from, uint16_t{0}, x, y) != 0;
    const uint16_t type = u.type();
    const int16_t role = rule(type, kRole);
    if (role == kTransportRole) return ship();

    city = nearest_city(x, y);
    const bool alone = u.next_in_stack() == kGgFreeSlot;
    if (distance == 0 && (alone || role == kDefenceRole)) return kOrderFortify;
    // Each slot comes up on every fourth turn: on turn 7 slot 5 is tested (12 & 3 = 0) and slot 6
    // is not. A unit survives the test if its nearest city is on its own body and closer than 9.
    if (((slot + s16(gg_word(gg::g_gameTurn))) & 3) == 0 && !(city_on_own_body() && distance < 9)) return remove();
    int16_t sx = kNoAim, sy = kNoAim;
    aim(sx, sy);

    const bool sea_unit = rule(type, kDomain) == kSeaDomain, land_unit = rule(type, kDomain) == 0;
    const bool at_sea = call(GetTerrainType, x, y) == kGgTerrainOcean;
    const bool is_leader = type == kLeader;
    if (is_leader) {
      int16_t order = kOrderNone;
      if (leader(!at_sea, order)) return order;
    }

    int16_t best = kNoBest, result = kOrderNone;
    for (uint32_t d = 1; d <= 8; ++d) {
      const uint16_t nx = neighbour_x(d);
      const int32_t row = neighbour_y(d);
      if (!on_map(row)) continue;
      const uint16_t ny = u16(row);
      const uint16_t t = call(GetTerrainType, nx, ny);
      // Sea units step to ocean squares alone; units of the other domains step to land alone.
      if (sea_unit != (t == kGgTerrainOcean)) continue;
      int16_t score = 0;
      if (is_leader) {
        score = leader_score(nx, ny, t);
      } else {
        const int16_t occupant = s16(call(FindUnitAtTile, nx, ny));
        const uint16_t improvements = call(GetTileImprovements, nx, ny);
        if ((improvements & kCityBit) != 0) {
          const int16_t c = s16(call(FindCityAt, nx, ny));
          if (c >= 0 && city_record(u16(c)).owner() != 0) {
            // A unit still aboard ship cannot attack the city, so the square is passed over; from
            // land the first such city found is the answer, whatever the other squares would
            // score.
            if (at_sea) continue;
            return static_cast<int16_t>(d);
          }
        }
        const int16_t k = call(GetTileOwner, nx, ny) != 0 ? 4 : 0;
        const int16_t q = random_below(6);
        const bool farmed = (improvements & kFarmedBits) != 0;
        score = static_cast<int16_t>(k + q + (farmed ? 6 : 0));
        if (occupant != -1) {
          const uint16_t nation = call(GetTileUnitQor, nx, ny);
          if (nation == 0) {
            // On land, squares held by its own side are skipped. From a ship they stay possible at
            // a penalty, so a party can still come ashore onto its own units.
            if (!at_sea) continue;
            score = static_cast<int16_t>(score - 20);
          } else {
            if (at_sea) continue;
            // An attack scores 99, 103, 105 or 109 plus the random part: neither 99 nor 105 has
            // the bit worth 4, so the OR adds k. An empty square reaches at most 4 + 5 + 6 + 6 + 2
            // + 2 = 25, so an attack outranks a plain move. A leader's square keeps the plain
            // score.
            if (unit_record(nation, u16(occupant)).type() != kLeader)
              score = static_cast<int16_t>(q + (k | (farmed ? 105 : 99)));
          }
        } else if (land_unit && in_zoc &&
                   rt_call_caller_pops(IsSquareInForeignZOC, from, uint16_t{0}, nx, ny) != 0) {
          // A land unit may not pass from one square in a foreign zone of control to another;
          // occupied squares are exempt, so attacks remain possible.
          continue;
        }
        if (d == u.last_dir()) score = static_cast<int16_t>(score + 6);
        // Each axis that agrees with the heading adds 2. With no aim both are -2, which matches no
        // one-square step.
        if (sx == s16(gg_read16(gg::g_dirDX, d))) score = static_cast<int16_t>(score + 2);
        if (sy == s16(gg_read16(gg::g_dirDY, d))) score = static_cast<int16_t>(score + 2);
      }
      if (score > best) {
        best = score;
        result = static_cast<int16_t>(d);
      }
    }
    if (distance == 0 && alone && best < 99) return kOrderSkip;
    // Remembered for next turn's bonus of 6, which keeps a unit moving on the same line. With no
    // usable square it becomes 0, a direction the loop does not try.
    u.set_last_dir(static_cast<uint8_t>(result));
    return result;
  }
};

}  // namespace

// The nation argument is ignored, since the unit is looked up in nation 0 throughout.
uint32_t BarbarianUnitAI(uint32_t ret, uint16_t, uint16_t unit) {
  return fr_framed(VM_FN(BarbarianUnitAI), ret, [&](uint16_t) {
    Barbarian b{unit, unit_record(0, unit), VM_FROM(BarbarianUnitAI)};
    return rt_set_ax(u16(b.decide()));
  });
}
