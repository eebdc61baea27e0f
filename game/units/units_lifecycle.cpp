// Code segment 11C0: the units' life cycle, sight, stacks and defenders. Every unit lives in one
// slot of its nation's table and, on the map, in the ring of its square's stack; whole stacks are
// acted on by walking the ring with a unit callback called through the call-through table, so a
// callback may unlink or delete the unit it is given. A walk visits at most ten units: a larger
// stack keeps its later units out of every walk, deletions of a whole stack included.
#include "game/units/units_lifecycle.h"

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_objectives.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/reports/reports_notes.h"
#include "game/units/units_goto.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"

namespace {

// Creates and deletes units, updates what they see and whom they meet, and answers questions about
// stacks by walking them. A walk's callback receives only a nation and a slot, so its parameters
// and its result travel in globals that the starting function sets up first and reads afterwards;
// two walks that use the same globals must not be nested. CreateUnit ends in the sight update,
// which may bring a city's stored units back through CreateUnit, and g_silentUnitUpdates stops
// that circle. units_install_callbacks has to run before the first walk.
constexpr uint8_t kFree = 255;  // a free slot's type, an empty stored-unit byte, no goto
// In next_in_stack this marks a unit that is in no ring; otherwise the field holds the slot of the
// next unit on the square.
constexpr uint8_t kAlone = 255;
constexpr uint16_t kNone = 0xFFFF;  // -1 in AX
constexpr uint16_t kLastGivenSlot = 126;  // slot 127 is the unit panel's scratch record
constexpr uint16_t kMapHeight = kGgMapHeight;
constexpr uint16_t kTerrainOcean = kGgTerrainOcean;
constexpr uint16_t kImprovementCity = 0x01;
constexpr uint16_t kMarkColumn = 240;  // the band a redraw here marks: 1 for terrain colour 1, else 2

// Unit status bits.
constexpr uint8_t kSentry = 0x01, kFortified = 0x08, kVeteran = 0x20;
constexpr uint8_t kWorkOrders = 0x02 | 0x40 | 0x80;
// The bits WakeUnitClearOrders leaves standing: the veteran mark 0x20 and bit 0x10. Sentry,
// fortified and the work orders all fall.
constexpr uint8_t kKeptOnWake = 0x30;
// A stored unit's byte: its type and the veteran mark.
constexpr uint8_t kStoredType = 0x3F, kStoredVeteran = 0x40;

// Unit types and roles the rules single out.
constexpr uint16_t kTypeCarrier = 23;      // its air units sink with it
constexpr uint16_t kTypeHidden = 22;       // not seen, and not noticing, from two steps
constexpr uint16_t kTypeHarmless = 26;     // no threat in the contact rules
constexpr int16_t kRoleDefender = 2, kRoleTransport = 5;
constexpr int16_t kDomainLand = 0, kDomainAir = 1, kDomainSea = 2;
constexpr uint16_t kSightTwoSteps = 0x02;
constexpr uint16_t kDiplomacyNoTargets = 0x02;

// Offsets of a unit type's words and of a terrain type's defence factor.
constexpr uint32_t kTypeDomain = 2, kTypeMoves = 4, kTypeTurns = 6, kTypeAttack = 8, kTypeDefence = 10,
                   kTypeCost = 12, kTypeSight = 14, kTypeCapacity = 16, kTypeRole = 18;
constexpr uint32_t kTerrainDefence = 1;

// Ring bounds of g_dirDX / g_dirDY.
constexpr uint16_t kFirstAdjacent = 1, kLastAdjacent = 8, kLastTwoSteps = 24, kLastThreeSteps = 48;

int16_t type_word(uint16_t type, uint32_t field) {
  // The type must be a real one. The 255 of a free slot would index far beyond the type records,
  // so code here tests or saves the type before a slot is freed.
  return static_cast<int16_t>(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t unit_word(uint16_t nation, uint16_t unit, uint32_t field) {
  return type_word(unit_record(nation, unit).type(), field);
}
uint16_t word(const GameGlobal& g, uint32_t i = 0) { return gg_read16(g, i); }
uint16_t lifecycle_human() { return word(gg::g_humanPlayer); }
bool silent() { return word(gg::g_silentUnitUpdates) != 0; }
uint16_t bit(uint16_t nation) { return static_cast<uint16_t>(1u << (nation & 15u)); }
bool no_targets(uint16_t nation, uint16_t other) {
  // Reads the row of the first nation only, so the order of the arguments matters: the entry for
  // (2, 5) is word 21 and the one for (5, 2) is word 42.
  return (word(gg::g_diplomacyStatus, (nation & 7u) * 8u + (other & 7u)) & kDiplomacyNoTargets) != 0;
}
void add_word(const GameGlobal& g, uint32_t i, int16_t delta) {
  gg_write16(g, i, static_cast<uint16_t>(gg_read16(g, i) + delta));
}
// The casualty and active-unit counters hold one run of words per nation, each run one word per
// unit type.
uint32_t type_index(uint16_t nation, uint16_t type) { return nation * gg::g_unitTypes.count + type; }

// g_tileVisibility's byte of a square, at x x 50 + y on the game's 16-bit arithmetic.
FarPtr visibility(uint16_t x, uint16_t y) {
  // Column 2, row 10 is byte 110. The row has to be on the map: column 3 with row 0xFFFF gives
  // byte 149, which belongs to column 2, row 49.
  return vm_far_add(gg_addr(gg::g_tileVisibility), static_cast<uint16_t>(x * kMapHeight + y));
}
void see(uint16_t x, uint16_t y, uint16_t mask) {
  const FarPtr at = visibility(x, y);
  vm_write8(at, (vm_read8(at) | mask) & 0xFFu);
}
bool seen(uint16_t x, uint16_t y, uint16_t mask) { return (vm_read8(visibility(x, y)) & mask) != 0; }
void mark_seen_by(const UnitRecord& u, uint16_t mask) { u.set_seen_by((u.seen_by() | mask) & 0xFFu); }
// The nation FindUnitAtTile noted for the unit it found. After a miss the word still holds an
// earlier search's nation, which the sight rules never look at, so it is read only after a find.
uint16_t found_nation(uint16_t unit) { return unit != kNone ? word(gg::g_foundUnitQor) : kNone; }

// The calls the segment makes, from one caller's return address. Given `squares`, the square
// queries are answered by it and every other call lays its pending queries down first.
struct Calls {
  uint32_t from;
  UnitsSquareCalls* squares = nullptr;
  UnitsDirectionRings rings = {};
  void flush() const {
    if (squares != nullptr) squares->flush();
  }
  // Any other call of the game's.
  template <class F, class... A>
  uint32_t other(F fn, A... args) const {
    // Queries queued in squares go out before the other call, so the order of calls stays that of
    // the code. A new call that bypasses this function needs its own flush.
    flush();
    return rt_call_caller_pops(fn, from, args...);
  }
  uint16_t terrain(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->terrain(x, y);
    return static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
  }
  bool ocean(uint16_t x, uint16_t y) const { return terrain(x, y) == kTerrainOcean; }
  uint16_t improvements(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->improvements(x, y);
    return static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, from, x, y));
  }
  bool on_map(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->on_map(x, y);
    return rt_call_caller_pops(IsOnMap, from, x, y) != 0;
  }
  uint16_t owner(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->owner(x, y);
    return static_cast<uint16_t>(rt_call_caller_pops(GetTileOwner, from, x, y));
  }
  uint16_t unit_nation(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->unit_nation(x, y);
    return static_cast<uint16_t>(rt_call_caller_pops(GetTileUnitQor, from, x, y));
  }
  uint16_t unit_at(uint16_t x, uint16_t y) const {
    if (squares != nullptr) return squares->unit_at(x, y);
    return static_cast<uint16_t>(rt_call_caller_pops(FindUnitAtTile, from, x, y));
  }
  // City lookups are not among the batched queries, so each one flushes what is pending.
  uint16_t city_at(uint16_t x, uint16_t y) const { return static_cast<uint16_t>(other(FindCityAt, x, y)); }
  void redraw_square(uint16_t x, uint16_t y) const { other(RedrawMapSquare, x, y); }
  // A redraw of the sight update, which also marks the square's band.
  void redraw_marked(uint16_t x, uint16_t y) const {
    // The redraw comes first because the mark is derived from the pixel read afterwards. It has
    // also flushed the pending queries, so the two pixel calls can go out directly.
    redraw_square(x, y);
    const bool colour_one = (rt_call_caller_pops(GetScreenBufferPixel, from, x, y) & 0xFFu) == 1;
    rt_call_caller_pops(SetScreenBufferPixel, from, static_cast<uint16_t>(x + kMarkColumn), y,
                        static_cast<uint16_t>(colour_one ? 1 : 2));
  }
  void objective(uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority) const {
    other(AddAiObjective, nation, x, y, role, priority);
  }
  void for_each(uint16_t nation, uint16_t unit, uint32_t callback) const {
    other(ForEachUnitInStack, nation, unit, callback);
  }
  // Neighbour i of (x, y) in the rings of g_dirDX and g_dirDY, the column wrapped.
  void neighbour(uint16_t x, uint16_t y, uint16_t i, uint16_t& nx, uint16_t& ny) const {
    // Only the column wraps: from column 79 a step of 1 leads to 0, and from 0 a step of -1 to 79.
    // The row can leave the map at the top or bottom, which is what on_map is for.
    const uint16_t column = static_cast<uint16_t>(x + rings.dx(i));
    nx = squares != nullptr ? squares->wrap(column)
                            : static_cast<uint16_t>(rt_call_caller_pops(WrapMapX, from, column));
    ny = static_cast<uint16_t>(y + rings.dy(i));
  }
};

// A walk over the stack from unit with a callback, and the global the callback built, in AX.
uint32_t walk_stack(uint32_t from, uint16_t nation, uint16_t unit, FarPtr callback, const GameGlobal& result) {
  // The caller sets the result global to its starting value before the walk; the callback changes
  // it unit by unit, and the value left at the end becomes the return value.
  rt_call_caller_pops(ForEachUnitInStack, from, nation, unit, callback);
  return rt_set_ax(word(result));
}

}  // namespace

// ---- Units stored in cities ----

uint32_t RestoreCityStoredUnits(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(RestoreCityStoredUnits), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    const uint16_t owner = c.owner();
    // Only the human player's cities store units, so for other owners neither the stored bytes nor
    // the status bit is touched.
    if (owner != lifecycle_human()) return;
    // Silence keeps CreateUnit from redrawing, giving advice and running a sight update, which
    // matters because this function is itself called from a sight update. The flag ends at 0
    // rather than at its earlier value, so a caller cannot hold it set across this call.
    gg_set_word(gg::g_silentUnitUpdates, 1);
    for (uint32_t i = 0; i < 2; ++i) {
      const uint8_t stored = c.stored_unit(i);
      if (stored == kFree) continue;
      // The low six bits are the type: a stored 0x45 is a veteran of type 5. The unit is created
      // anew, so apart from type, veteran mark and fortified state nothing of the old record
      // returns.
      const uint16_t s = static_cast<uint16_t>(rt_call_caller_pops(CreateUnit, VM_FROM(RestoreCityStoredUnits), owner,
                                                                   static_cast<uint16_t>(stored & kStoredType),
                                                                   uint16_t{c.x()}, uint16_t{c.y()}));
      if (s == kNone) continue;  // a full table leaves the unit stored
      const UnitRecord u = unit_record(owner, s);
      // CreateUnit has cleared the status, so fortified must be put back here; only fortified
      // units are ever stored.
      u.set_status(u.status() | kFortified | ((stored & kStoredVeteran) ? kVeteran : 0));
      c.set_stored_unit(i, kFree);
    }
    gg_set_word(gg::g_silentUnitUpdates, 0);
    // The mark is set even if a full table left a unit stored or if nothing was stored at all.
    c.set_status(c.status() | CITY_UNITS_OUT);
  });
}

// Packs up to two of the human player's fortified units into the city's stored bytes and frees
// their slots. Units that are elsewhere, not fortified or at home in another city stay as they
// are. RestoreCityStoredUnits is the reverse.
uint32_t StoreCityFortifiedUnits(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(StoreCityFortifiedUnits), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    const uint16_t owner = c.owner();
    if (owner != lifecycle_human()) return;
    // The casualty switch is saved and put back because a caller may have it on; the silent flag,
    // by contrast, simply ends at 0.
    const uint16_t counted = word(gg::g_countCasualties);
    gg_set_word(gg::g_countCasualties, 0);  // packing a unit away is no loss
    gg_set_word(gg::g_silentUnitUpdates, 1);
    bool first = true;
    for (uint16_t u = 0; u < kGgUnitSlots; ++u) {
      const UnitRecord r = unit_record(owner, u);
      if (r.type() == kFree || r.x() != c.x() || r.y() != c.y() || r.home_city() != city ||
          !(r.status() & kFortified))
        continue;
      if (first) {
        first = false;  // the lowest slot keeps the city
        continue;
      }
      // Takes the first empty byte; 2 means both are full, and the remaining units keep their
      // slots.
      const uint32_t k = c.stored_unit(0) == kFree ? 0 : c.stored_unit(1) == kFree ? 1 : 2;
      if (k == 2) break;
      // The type has to be written before DeleteUnit overwrites it with 255. Types must stay below
      // 64 to leave bit 0x40 to the veteran mark, and a stored byte can then never look like the
      // empty 255.
      c.set_stored_unit(k, r.type() | ((r.status() & kVeteran) ? kStoredVeteran : 0));
      rt_call_caller_pops(DeleteUnit, VM_FROM(StoreCityFortifiedUnits), owner, u);
    }
    gg_set_word(gg::g_silentUnitUpdates, 0);
    gg_set_word(gg::g_countCasualties, counted);
    c.set_status(c.status() & ~CITY_UNITS_OUT);
  });
}

// ---- Sight and contacts ----

uint32_t UpdateUnitSightAndContacts(uint32_t ret, uint16_t x, uint16_t y, uint16_t nation, uint16_t unit,
                                    uint16_t redraw) {
  return fr_framed(VM_FN(UpdateUnitSightAndContacts), ret, [&](uint16_t) {
    // All square queries of this update go through one batch, and Calls flushes it ahead of every
    // other call that could depend on or change the map.
    UnitsSquareCalls squares(VM_FROM(UpdateUnitSightAndContacts));
    const Calls call{VM_FROM(UpdateUnitSightAndContacts), &squares};
    const UnitRecord me = unit_record(nation, unit);
    const uint16_t type = me.type();
    const int16_t domain = type_word(type, kTypeDomain);
    const bool two_steps = (type_word(type, kTypeSight) & kSightTwoSteps) != 0;
    const uint16_t mask = bit(nation);
    // The unit's own terrain decides much of what follows: whether it counts as a ship at sea or
    // cargo, whose goto orders stop and whether land contact is possible.
    const uint16_t own_terrain = call.terrain(x, y);
    const bool at_sea = own_terrain == kTerrainOcean;
    const bool shown = word(gg::g_revealAll) != 0 || nation == lifecycle_human();
    const bool redraws = redraw != 0 && shown;
    uint16_t nx = 0, ny = 0;
    // Two steps away a sea unit sees only ocean.
    const auto sees_far = [&](uint16_t sx, uint16_t sy) {
      return two_steps && (domain != kDomainSea || call.ocean(sx, sy));
    };

    // The human player's sight is laid down in a pass of its own, starting at ring index 0. It
    // also refreshes the known improvements of each square, which other nations do not need.
    if (nation == lifecycle_human()) {
      for (uint16_t i = 0; i <= kLastTwoSteps; ++i) {
        call.neighbour(x, y, i, nx, ny);
        if (!call.on_map(nx, ny)) continue;
        // The eight adjacent squares are seen by every unit; index 9 and up needs two-step sight.
        if (i > kLastAdjacent && !sees_far(nx, ny)) continue;
        see(nx, ny, mask);
        call.other(SyncKnownTileImprovements, nx, ny);
      }
    }
    const uint16_t own_improvements = call.improvements(x, y);
    // A unit inside a city is not marked as seen by the foreign units around it, so several marks
    // below depend on this.
    const bool in_city = (own_improvements & kImprovementCity) != 0;

    for (uint16_t i = kFirstAdjacent; i <= kLastAdjacent; ++i) {
      call.neighbour(x, y, i, nx, ny);
      if (!call.on_map(nx, ny)) continue;
      // Nation 0 leaves no sight marks, here or in the two-step ring.
      if (nation != 0) see(nx, ny, mask);
      const uint16_t there = call.improvements(nx, ny);
      const bool city_there = (there & kImprovementCity) != 0;
      if (city_there) {
        const uint16_t c = call.owner(nx, ny);
        const uint16_t slot = c != nation ? call.city_at(nx, ny) : kNone;
        if (slot != kNone) {
          // The stored garrison must be back on the map before the unit search further down, or
          // the city's square would look empty or too weakly held.
          call.other(RestoreCityStoredUnits, slot);
          const CityRecord cr = city_record(slot);
          if (nation == lifecycle_human()) cr.set_seen_size(cr.size());
          // Only a land unit alarms the city: its owner sees the unit and, unless diplomacy rules
          // it out, receives two objectives on the city's own square.
          if (domain == kDomainLand) {
            mark_seen_by(me, bit(c));
            if (!no_targets(nation, c)) {
              call.objective(c, nx, ny, 1, 4);
              call.objective(c, nx, ny, 2, 2);
            }
          }
        }
      }
      // The search has to run directly before found_nation, which reads the nation that this
      // search noted.
      const uint16_t v = call.unit_at(nx, ny);
      const uint16_t f = found_nation(v);
      if (v != kNone && f != nation) {
        const UnitRecord them = unit_record(f, v);
        if (!in_city) mark_seen_by(me, bit(f));
        // The whole foreign stack is woken, except for land units carried at sea.
        call.for_each(f, v, VM_FROM(WakeSentryUnlessCarriedCallback));
        const uint16_t terrain_there = call.terrain(nx, ny);
        const bool sea_there = terrain_there == kTerrainOcean;
        // Contact ends goto orders, except across a coast. A land unit on shore next to a ship
        // keeps its order while the ship's order ends; a ship next to a unit on land loses its own
        // order while the land unit keeps going.
        if (sea_there || !at_sea) them.set_goto_x(kFree);
        if (!sea_there || terrain_there == own_terrain || domain == kDomainAir) me.set_goto_x(kFree);
        if (!city_there) mark_seen_by(them, mask);
        const uint16_t their_type = them.type();
        // Contact between nations needs a land unit on land facing a unit on land that is not an
        // air unit. Ships, cargo and aircraft never start it.
        if (domain == kDomainLand && !at_sea && !sea_there && type_word(their_type, kTypeDomain) != kDomainAir) {
          call.other(HandleQorContact, nation, f, x, y);
          // Diplomacy is looked up after the contact handler has run, so a status it changed
          // already counts.
          if (!no_targets(nation, f)) {
            // Barbarians, type 26 and fortified units of the defender role earn priority 1; any
            // other unit earns 3.
            const bool lesser = f == 0 || their_type == kTypeHarmless ||
                                ((them.status() & kFortified) && type_word(their_type, kTypeRole) == kRoleDefender);
            call.objective(nation, nx, ny, 1, lesser ? 1 : 3);
          }
          // The other nation gets its objective on this unit's square whatever diplomacy says;
          // only type 26 is left out. A barbarian unit earns priority 1 instead of 2.
          if (type != kTypeHarmless) call.objective(f, x, y, 2, nation != 0 ? 2 : 1);
        }
        if (sea_there && f != 0 && !no_targets(nation, f)) call.objective(nation, nx, ny, 3, 2);
      }
      if (redraws) call.redraw_marked(nx, ny);
    }

    for (uint16_t i = kLastAdjacent + 1; i <= kLastTwoSteps; ++i) {
      call.neighbour(x, y, i, nx, ny);
      if (!call.on_map(nx, ny)) continue;
      // The search is made even when this unit cannot see so far, because the unit found there may
      // still see this one.
      const uint16_t u = call.unit_at(nx, ny);
      const uint16_t f = found_nation(u);
      const uint16_t there = call.improvements(nx, ny);
      const bool city_there = (there & kImprovementCity) != 0;
      const bool foreign = u != kNone && f != nation;
      if (sees_far(nx, ny)) {
        if (nation != 0) see(nx, ny, mask);
        // Type 22 escapes notice at this distance, though its square is still marked as seen and
        // redrawn.
        if (foreign && unit_record(f, u).type() != kTypeHidden) {
          if (!city_there) mark_seen_by(unit_record(f, u), mask);
          if (call.ocean(nx, ny) && f != 0 && !no_targets(nation, f)) call.objective(nation, nx, ny, 3, 2);
        }
        if (redraws) call.redraw_marked(nx, ny);
      }
      // Now the view from the other side: whether the foreign unit notices this one. Type 22 is
      // never noticed from two steps.
      if (foreign && type != kTypeHidden) {
        const UnitRecord them = unit_record(f, u);
        const uint16_t their_type = them.type();
        // A ship with two-step sight notices this unit only when this unit is on an ocean square.
        const bool they_see_far = (type_word(their_type, kTypeSight) & kSightTwoSteps) != 0 &&
                                  (type_word(their_type, kTypeDomain) != kDomainSea || at_sea);
        if (they_see_far) {
          // Only the unit the search returned is woken here, not its whole stack as with adjacent
          // units.
          them.set_status(them.status() & ~kSentry);
          them.set_goto_x(kFree);
          if (!in_city) mark_seen_by(me, bit(f));
          if (call.ocean(nx, ny) && f != 0 && !no_targets(nation, f)) call.objective(f, x, y, 3, 2);
        } else if (f == lifecycle_human() && city_there && seen(x, y, bit(f))) {
          mark_seen_by(me, bit(f));
          call.redraw_square(x, y);
        }
      }
      // The human player's city notices units two steps away even when no unit stands in it,
      // provided the human has already seen this unit's square.
      if (city_there && call.owner(nx, ny) == lifecycle_human() &&
          seen(x, y, bit(lifecycle_human()))) {
        mark_seen_by(me, bit(lifecycle_human()));
        call.redraw_square(x, y);
      }
    }

    if (nation == lifecycle_human() && redraw != 0) {
      call.redraw_square(x, y);
      // The redraw reaches one ring beyond the sight range and skips squares the human player has
      // never seen. The adjacent squares were redrawn in the first loop.
      for (uint16_t i = kLastAdjacent + 1; i <= kLastThreeSteps; ++i) {
        call.neighbour(x, y, i, nx, ny);
        if (call.on_map(nx, ny) && seen(nx, ny, mask)) call.redraw_square(nx, ny);
      }
    }
  });
}

// ---- Life cycle ----

uint32_t CreateUnit(uint32_t ret, uint16_t nation, uint16_t type, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CreateUnit), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CreateUnit);
    uint16_t s = kNone;
    // The lowest free slot is taken, from 0 to 126, so slot numbers are reused as soon as units
    // are deleted.
    for (uint16_t slot = 0; slot <= kLastGivenSlot && s == kNone; ++slot)
      if (unit_record(nation, slot).type() == kFree) s = slot;
    if (s == kNone) {
      // The human player is warned once; g_unitLimitWarned then stays set until other code clears
      // it. For every nation the result is -1, and callers must test for it before using the slot.
      if (nation == lifecycle_human() && word(gg::g_unitLimitWarned) == 0) {
        gg_set_word(gg::g_messagePicture, 3);
        gg_write8(gg::g_messageText, 0, 0);
        rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strUnitLimitText));
        rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), uint16_t{80}, uint16_t{64});
        gg_set_word(gg::g_unitLimitWarned, 1);
      }
      return rt_set_ax(kNone);
    }
    const UnitRecord u = unit_record(nation, s);
    // Not on the square yet, so the search for the units already there does not find the slot.
    u.set_x(kFree);
    // The slot starts outside any ring, whatever its former unit left behind, before AddUnitToTile
    // links it into the stack on the square.
    u.set_next_in_stack(kAlone);
    rt_call_caller_pops(SetTileOwner, from, nation, x, y);
    rt_call_caller_pops(AddUnitToTile, from, nation, s, x, y);
    see(x, y, bit(nation));
    // The record must be complete before the sight update below, which reads its type and adds to
    // its seen-by marks.
    u.set_status(0);
    u.set_x(x & 0xFFu);
    u.set_y(y & 0xFFu);
    u.set_type(type & 0xFFu);
    u.set_seen_by(bit(nation) & 0xFFu);
    u.set_goto_x(kFree);
    u.set_last_dir(kFree);
    // The counter starts at one less than the type's turns: 2 gives 1, while 1 and 0 both give 0.
    u.set_counter(static_cast<uint16_t>(type_word(type, kTypeTurns)) & 0xFFu);
    const uint16_t home = static_cast<uint16_t>(rt_call_caller_pops(FindNearestCity, from, x, y));
    // The nearest city becomes home only if it belongs to the nation. If it is foreign, the unit
    // has no home, even when an own city lies a little farther away.
    u.set_home_city(home == kNone || city_record(home).owner() != nation ? kFree : home & 0xFFu);
    if (u.counter() != 0) u.set_counter(u.counter() - 1u);
    // Raises the count of active units of this type; DeleteUnit takes it down again, so every
    // removal has to go through DeleteUnit.
    add_word(gg::g_activeUnits, type_index(nation, type), 1);
    if (!silent()) {
      if (word(gg::g_revealAll) != 0 || nation == lifecycle_human() || (u.seen_by() & bit(lifecycle_human())))
        rt_call_caller_pops(RedrawMapSquare, from, x, y);
      // The sight update runs for every nation unless updates are silent, even when the square
      // itself is not redrawn.
      rt_call_caller_pops(UpdateUnitSightAndContacts, from, x, y, nation, s, uint16_t{1});
    }
    if (nation == lifecycle_human() && word(gg::g_gameTurn) != 0 && !silent()) {
      // CreateUnit does not raise g_qorUnitCount itself, so the new unit is included only if
      // called code has counted it.
      const uint16_t count = word(gg::g_qorUnitCount, nation);
      if (count == 0) rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceNoUnits));
      else if (count == 1) rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceOneUnit));
    }
    return rt_set_ax(s);
  });
}

uint32_t DeleteUnit(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(DeleteUnit), ret, [&](uint16_t) {
    const Calls call{VM_FROM(DeleteUnit)};
    const UnitRecord u = unit_record(nation, unit);
    // The type is kept in a local because the slot is marked free before the work is finished.
    const uint16_t type = u.type();
    if (word(gg::g_countCasualties) != 0) add_word(gg::g_unitsLost, type_index(nation, type), 1);
    // What a ship carries, and the air units on a carrier, go down with it at sea.
    const auto sinks_with = [&] { return u.next_in_stack() != kAlone && call.ocean(u.x(), u.y()); };
    // The walk also visits the ship itself, and only its domain protects it from the callback. A
    // type with cargo capacity must therefore not be a land type, or DeleteUnit would call itself
    // for the same unit again.
    if (type_word(type, kTypeCapacity) != 0 && sinks_with())
      call.for_each(nation, unit, VM_FROM(DeleteLandUnitCallback));
    // The same holds for type 23: it must not be an air type, because this walk deletes every air
    // unit it visits.
    if (type == kTypeCarrier && sinks_with()) call.for_each(nation, unit, VM_FROM(DeleteAirUnitCallback));
    add_word(gg::g_activeUnits, type_index(nation, type), -1);
    u.set_type(kFree);
    u.set_moves_left(0);
    // The position fields still hold the old square after the type is set to 255, and both this
    // call and the redraw below rely on that.
    rt_call_caller_pops(RemoveUnitFromTile, call.from, nation, unit, uint16_t{u.x()}, uint16_t{u.y()});
    // The redraw needs updates that are not silent, g_leaderMood at -1 and a square where the
    // human player could see the unit.
    if (!silent() && static_cast<int16_t>(word(gg::g_leaderMood)) == -1 &&
        (word(gg::g_revealAll) != 0 || nation == lifecycle_human() || (u.seen_by() & bit(lifecycle_human()))))
      call.redraw_square(u.x(), u.y());
  });
}

// ---- Defenders ----

uint32_t FindBestDefenderOnSquare(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(FindBestDefenderOnSquare), ret, [&](uint16_t) {
    const UnitRecord given = unit_record(nation, unit);
    // A unit alone on its square is the answer without being rated, so the two globals keep their
    // former values.
    if (given.next_in_stack() == kAlone) return rt_set_ax(unit);
    gg_set_word(gg::g_bestDefenderUnit, unit);
    // From 0, only a rating above 0 can replace the given unit, so it remains the answer when
    // every unit visited is unrated or rated 0.
    gg_set_word(gg::g_bestDefenderRating, 0);
    for (uint16_t slot = 0; slot < kGgUnitSlots; ++slot) {
      const UnitRecord r = unit_record(nation, slot);
      if (r.type() != kFree && r.x() == given.x() && r.y() == given.y()) {
        // The walk starts at the lowest slot on the square rather than at the given unit, so ties
        // and the ten-unit limit fall the same way whichever unit was asked about.
        rt_call_caller_pops(ForEachUnitInStack, VM_FROM(FindBestDefenderOnSquare), nation, slot,
                            VM_FROM(RateDefenderCallback));
        break;
      }
    }
    return rt_set_ax(word(gg::g_bestDefenderUnit));
  });
}

uint32_t FindBestDefenderInStack(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(FindBestDefenderInStack), ret, [&](uint16_t) {
    if (unit_record(nation, unit).next_in_stack() == kAlone) return rt_set_ax(unit);
    gg_set_word(gg::g_bestDefenderUnit, unit);
    // As a signed word this is -1, so even a unit rated 0 can win; FindBestDefenderOnSquare starts
    // at 0. The walk here begins with the given unit, which therefore wins ties.
    gg_set_word(gg::g_bestDefenderRating, kNone);
    return walk_stack(VM_FROM(FindBestDefenderInStack), nation, unit, VM_FROM(RateDefenderCallback),
                      gg::g_bestDefenderUnit);
  });
}

uint32_t RateDefenderCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(RateDefenderCallback), ret, [&](uint16_t) {
    const UnitRecord u = unit_record(nation, unit);
    const uint16_t type = u.type();
    const int16_t domain = type_word(type, kTypeDomain);
    const uint16_t terrain = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, VM_FROM(RateDefenderCallback),
                                                                       uint16_t{u.x()}, uint16_t{u.y()}));
    // Air units over the ocean are skipped here as well as land units on ships.
    if (domain != kDomainSea && terrain == kTerrainOcean) return;  // carried, not rated
    const int16_t defence = type_word(type, kTypeDefence);
    int16_t r;
    if (domain != kDomainLand) {
      // Ships and aircraft ignore terrain and fortification. Their factor of 16 equals that of an
      // unfortified land unit on terrain with factor 1, which is 8 x 2.
      r = static_cast<int16_t>(defence * 16);
    } else {
      const int8_t factor = static_cast<int8_t>(
          vm_read8(gg_byte_addr(gg::g_terrainTypes, terrain * gg::g_terrainTypes.element_bytes + kTerrainDefence)));
      r = static_cast<int16_t>(factor * static_cast<int16_t>(defence * 8));
      // Defence 2 on terrain with factor 2 gives 32, then 96 when fortified or 64 when not. The
      // veteran half below makes that 144 or 96.
      r = static_cast<int16_t>(r * ((u.status() & kFortified) ? 3 : 2));
    }
    if (u.status() & kVeteran) r = static_cast<int16_t>(r + r / 2);
    // Only a strictly higher rating replaces the leader, so among equals the unit visited first
    // stays.
    if (r > static_cast<int16_t>(word(gg::g_bestDefenderRating))) {
      gg_set_word(gg::g_bestDefenderRating, static_cast<uint16_t>(r));
      gg_set_word(gg::g_bestDefenderUnit, unit);
    }
  });
}

// ---- Stack walk, sums and counts ----

uint32_t SumStackStat(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t mode) {
  return fr_framed(VM_FN(SumStackStat), ret, [&](uint16_t) {
    gg_set_word(gg::g_stackStatTotal, 0);
    gg_set_word(gg::g_stackStatMode, mode);
    // Only mode 4 uses the start unit, but it is stored for every mode.
    gg_set_word(gg::g_stackStatStartUnit, unit);
    return walk_stack(VM_FROM(SumStackStat), nation, unit, VM_FROM(AccumulateStackStatCallback), gg::g_stackStatTotal);
  });
}

uint32_t AccumulateStackStatCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(AccumulateStackStatCallback), ret, [&](uint16_t) {
    int16_t add = 0;
    // Modes 0, 1 and 3 add up cost, defence and attack, and mode 2 counts units. An unknown mode
    // adds nothing, so the total stays 0.
    switch (word(gg::g_stackStatMode)) {
      case 0: add = unit_word(nation, unit, kTypeCost); break;
      case 1: add = unit_word(nation, unit, kTypeDefence); break;
      case 2: add = 1; break;
      case 3: add = unit_word(nation, unit, kTypeAttack); break;
      case 4:
        // Counts defenders in lower slots than the start unit, which ranks it among them: with
        // slot 20 as the start and defenders in slots 5, 20 and 31, the total is 1.
        add = static_cast<int16_t>(unit) < static_cast<int16_t>(word(gg::g_stackStatStartUnit)) &&
              unit_word(nation, unit, kTypeRole) == kRoleDefender;
        break;
      default: break;
    }
    add_word(gg::g_stackStatTotal, 0, add);
  });
}

namespace {
// The two counts: g_stackCount after a walk with the key in g_stackCountKey.
uint32_t count_stack(const FunctionRecord* record, uint32_t ret, uint16_t nation, uint16_t unit, uint16_t key,
                     FarPtr callback) {
  return fr_framed(record, ret, [&](uint16_t) {
    // The key means a type or a role depending on the callback; both counts share these two
    // globals.
    gg_set_word(gg::g_stackCountKey, key);
    gg_set_word(gg::g_stackCount, 0);
    return walk_stack(record->address, nation, unit, callback, gg::g_stackCount);
  });
}
}  // namespace

uint32_t CountStackUnitsOfType(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t type) {
  return count_stack(VM_FN(CountStackUnitsOfType), ret, nation, unit, type, VM_FROM(CountUnitOfTypeCallback));
}

uint32_t CountUnitOfTypeCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(CountUnitOfTypeCallback), ret, [&](uint16_t) {
    // The type byte is read as signed, so 23 stays 23 while a 255 becomes -1 and matches the key
    // 0xFFFF, not the key 255.
    const int16_t type = static_cast<int8_t>(unit_record(nation, unit).type());
    if (type == static_cast<int16_t>(word(gg::g_stackCountKey))) add_word(gg::g_stackCount, 0, 1);
  });
}

uint32_t CountStackUnitsWithRole(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t role) {
  return count_stack(VM_FN(CountStackUnitsWithRole), ret, nation, unit, role, VM_FROM(CountUnitWithRoleCallback));
}

uint32_t CountUnitWithRoleCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(CountUnitWithRoleCallback), ret, [&](uint16_t) {
    if (unit_word(nation, unit, kTypeRole) == static_cast<int16_t>(word(gg::g_stackCountKey)))
      add_word(gg::g_stackCount, 0, 1);
  });
}

uint32_t GetStackFreeCargoSpace(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(GetStackFreeCargoSpace), ret, [&](uint16_t) {
    // The count serves here as a balance: a transport with capacity 8 and three land units in the
    // stack give 5. More land units than room give a negative number, so callers should read the
    // result as signed.
    gg_set_word(gg::g_stackCount, 0);
    return walk_stack(VM_FROM(GetStackFreeCargoSpace), nation, unit, VM_FROM(AccumulateCargoSpaceCallback),
                      gg::g_stackCount);
  });
}

uint32_t AccumulateCargoSpaceCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(AccumulateCargoSpaceCallback), ret, [&](uint16_t) {
    // Every land unit in the stack takes one place, whether it stands ashore or on board.
    if (unit_word(nation, unit, kTypeDomain) == kDomainLand) add_word(gg::g_stackCount, 0, -1);
    if (unit_word(nation, unit, kTypeRole) == kRoleTransport)
      add_word(gg::g_stackCount, 0, unit_word(nation, unit, kTypeCapacity));
  });
}

uint32_t ForEachUnitInStack(uint32_t ret, uint16_t nation, uint16_t unit, FarPtr callback) {
  return fr_framed(VM_FN(ForEachUnitInStack), ret, [&](uint16_t) {
    uint16_t cur = unit;
    // The given unit is called first in every case, even when it is alone. Counting from 1 makes
    // the limit the number of calls made.
    for (uint16_t calls = 1;; ++calls) {
      // Read before the call: the callback may unlink or delete the unit.
      const uint8_t next = unit_record(nation, cur).next_in_stack();
      // The two argument words are pushed for the callback, and the 4 bytes are taken off again
      // after it returns.
      rt_push_args(nation, cur);
      vm_call_unit_callback(callback, VM_FROM(ForEachUnitInStack), nation, cur);
      vm_sp_add(4);
      // The walk ends at a unit outside any ring, on coming round to the start, or at the limit,
      // which also stops a ring that no longer leads back to the start.
      if (next == kAlone || next == unit || calls >= kStackWalkLimit) break;
      cur = next;
    }
  });
}

uint32_t WakeSentryUnlessCarriedCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(WakeSentryUnlessCarriedCallback), ret, [&](uint16_t) {
    const UnitRecord u = unit_record(nation, unit);
    // A land unit on an ocean square is cargo and sleeps on; ships, aircraft and units on land
    // lose the sentry bit and keep all other status bits.
    if (unit_word(nation, unit, kTypeDomain) == kDomainLand &&
        rt_call_caller_pops(GetTerrainType, VM_FROM(WakeSentryUnlessCarriedCallback), uint16_t{u.x()},
                            uint16_t{u.y()}) == kTerrainOcean)
      return;
    u.set_status(u.status() & ~kSentry);
  });
}

uint32_t ActivateCargoUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(ActivateCargoUnitCallback), ret, [&](uint16_t) {
    const UnitRecord u = unit_record(nation, unit);
    // Only a sentry gets fresh moves, three for each move of its type, and a restarted counter.
    // The last direction and the goto order are cleared for every unit visited.
    if (u.status() & kSentry) {
      u.set_status(u.status() & ~kSentry);
      u.set_moves_left(static_cast<uint16_t>(unit_word(nation, unit, kTypeMoves) * 3) & 0xFFu);
      const int16_t turns = unit_word(nation, unit, kTypeTurns);
      if (turns != 0) u.set_counter(static_cast<uint16_t>(turns - 1) & 0xFFu);
    }
    u.set_last_dir(kFree);
    u.set_goto_x(kFree);
  });
}

uint32_t WakeShipCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(WakeShipCallback), ret, [&](uint16_t) {
    if (unit_word(nation, unit, kTypeDomain) == kDomainSea)
      rt_call_caller_pops(WakeUnitClearOrders, VM_FROM(WakeShipCallback), nation, unit);
  });
}

uint32_t WakeUnitClearOrders(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(WakeUnitClearOrders), ret, [&](uint16_t) {
    const UnitRecord u = unit_record(nation, unit);
    // The old status is kept so that the tests below see the orders that the new status no longer
    // holds.
    const uint8_t status = u.status();
    if (status & kWorkOrders) u.set_counter(0);
    // A unit that was waiting or working gets full moves back, 3 for a type with 1 move. A unit
    // without such orders keeps the moves it has left.
    if (status & (kSentry | kFortified | kWorkOrders))
      u.set_moves_left(static_cast<uint16_t>(unit_word(nation, unit, kTypeMoves) * 3) & 0xFFu);
    u.set_status(status & kKeptOnWake);
    u.set_goto_x(kFree);
    if (nation == lifecycle_human()) rt_call_caller_pops(DrawUnit, VM_FROM(WakeUnitClearOrders), nation, unit);
  });
}

namespace {
// The three deletion callbacks: DeleteUnit for the units of one domain (or of all but one).
uint32_t delete_if(const FunctionRecord* record, uint32_t ret, uint16_t nation, uint16_t unit, bool wanted_domain,
                   int16_t domain) {
  return fr_framed(record, ret, [&](uint16_t) {
    // With wanted_domain true the units of the domain go; with false, all the others. The domain
    // is read first, as the record has no usable type after DeleteUnit.
    if ((unit_word(nation, unit, kTypeDomain) == domain) == wanted_domain)
      rt_call_caller_pops(DeleteUnit, record->address, nation, unit);
  });
}
}  // namespace

uint32_t DeleteLandUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return delete_if(VM_FN(DeleteLandUnitCallback), ret, nation, unit, true, kDomainLand);
}

uint32_t DeleteNonLandUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  // Removes ships and aircraft alike and leaves the land units of the stack.
  return delete_if(VM_FN(DeleteNonLandUnitCallback), ret, nation, unit, false, kDomainLand);
}

uint32_t DeleteAirUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return delete_if(VM_FN(DeleteAirUnitCallback), ret, nation, unit, true, kDomainAir);
}

// ---- Foreign units next to a square ----

uint32_t IsSquareInForeignZOC(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(IsSquareInForeignZOC), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(IsSquareInForeignZOC);
    // A city square is never under foreign control, and the neighbours are then not examined, so
    // nothing is revealed to the human player either.
    if (rt_call_caller_pops(GetTileImprovements, from, x, y) & kImprovementCity) return rt_set_ax(0);
    return rt_set_ax(rt_call_caller_pops(CheckAdjacentForeignUnits, from, nation, x, y));
  });
}

uint32_t CheckAdjacentForeignUnits(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CheckAdjacentForeignUnits), ret, [&](uint16_t) {
    UnitsSquareCalls squares(VM_FROM(CheckAdjacentForeignUnits));
    const Calls call{VM_FROM(CheckAdjacentForeignUnits), &squares};
    const bool at_sea = call.ocean(x, y);
    uint16_t nx = 0, ny = 0;
    for (uint16_t i = kFirstAdjacent; i <= kLastAdjacent; ++i) {
      call.neighbour(x, y, i, nx, ny);
      // Only neighbours of the same element count: a ship does not hold a land square, nor a land
      // unit ashore an ocean square.
      if (call.ocean(nx, ny) != at_sea) continue;
      const uint16_t q = call.unit_nation(nx, ny);
      if (q == kNone || q == nation) continue;
      // Asking for the human player has a side effect: the unit or city that blocks the way
      // becomes visible, so the player can see what is there.
      if (nation == lifecycle_human()) {
        const uint16_t h = bit(lifecycle_human());
        const uint16_t v = call.unit_at(nx, ny);
        if (v != kNone) {
          const UnitRecord them = unit_record(q, v);
          if (!(them.seen_by() & h)) {
            mark_seen_by(them, h);
            see(nx, ny, h);
            call.redraw_square(nx, ny);
          }
        }
        const uint16_t c = call.city_at(nx, ny);
        if (c != kNone) {
          city_record(c).set_seen_size(city_record(c).size());
          call.other(SyncKnownTileImprovements, nx, ny);
          see(nx, ny, h);
          call.redraw_square(nx, ny);
        }
      }
      // The first match ends the search, so one call reveals at most one neighbouring square.
      return rt_set_ax(1);
    }
    return rt_set_ax(0);
  });
}

uint32_t IsAdjacentToForeignUnit(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(IsAdjacentToForeignUnit), ret, [&](uint16_t) {
    UnitsSquareCalls squares(VM_FROM(IsAdjacentToForeignUnit));
    const Calls call{VM_FROM(IsAdjacentToForeignUnit), &squares};
    uint16_t nx = 0, ny = 0;
    for (uint16_t i = kFirstAdjacent; i <= kLastAdjacent; ++i) {
      call.neighbour(x, y, i, nx, ny);
      // Unlike CheckAdjacentForeignUnits, this test ignores whether either square is ocean and
      // reveals nothing.
      const uint16_t q = call.unit_nation(nx, ny);
      if (q != kNone && q != nation) return rt_set_ax(1);
    }
    return rt_set_ax(0);
  });
}

// ---- Replay log ----

uint32_t AddReplayEvent(uint32_t ret, uint16_t kind, uint16_t count, uint16_t a1, uint16_t a2, uint16_t a3,
                        uint16_t a4) {
  return fr_framed(VM_FN(AddReplayEvent), ret, [&](uint16_t) {
    int16_t length = static_cast<int16_t>(gg_read16(gg::g_replayLogLength));
    // An event that does not fit is dropped whole, so the log never ends in half an entry. The two
    // extra bytes are the event's head.
    if (static_cast<int16_t>(length + 2 + count) >= kReplayLogBytes) return;
    const uint16_t turn = gg_read16(gg::g_gameTurn);
    auto put = [&](uint32_t byte) {
      vm_write8(gg_byte_addr(gg::g_replayLog, static_cast<uint16_t>(length)), byte & 0xFFu);
      length = static_cast<int16_t>(length + 1);
      // The global length grows with every byte, so it matches the bytes written at each step.
      gg_write16(gg::g_replayLogLength, 0, static_cast<uint16_t>(length));
    };
    // The head packs the kind into the upper four bits and the turn into the other twelve: kind 3
    // in turn 300 gives the bytes 0x31 and 0x2C. Kinds must stay below 16 and turns below 4096.
    put(kind * 16u + (turn >> 8));
    put(turn);
    const uint16_t args[4] = {a1, a2, a3, a4};
    // At most four arguments are written, the low byte of each. A reader has to know the number
    // from the kind, as the count itself is not stored.
    for (int16_t i = 0; i < 4 && i < static_cast<int16_t>(count); ++i) put(args[i]);
  });
}

void units_install_callbacks() {
  // Walks name their callback by its address in the game, and this table leads from there to the
  // function. A new callback for ForEachUnitInStack needs its own slot here.
  VmUnitCallbackFn* slots = game_routines.unit_callbacks;
  slots[kGameDeleteUnit] = DeleteUnit;
  slots[kGameRateDefenderCallback] = RateDefenderCallback;
  slots[kGameAccumulateStackStatCallback] = AccumulateStackStatCallback;
  slots[kGameCountUnitOfTypeCallback] = CountUnitOfTypeCallback;
  slots[kGameCountUnitWithRoleCallback] = CountUnitWithRoleCallback;
  slots[kGameAccumulateCargoSpaceCallback] = AccumulateCargoSpaceCallback;
  slots[kGameWakeSentryUnlessCarriedCallback] = WakeSentryUnlessCarriedCallback;
  slots[kGameActivateCargoUnitCallback] = ActivateCargoUnitCallback;
  slots[kGameWakeShipCallback] = WakeShipCallback;
  slots[kGameWakeUnitClearOrders] = WakeUnitClearOrders;
  slots[kGameDeleteLandUnitCallback] = DeleteLandUnitCallback;
  slots[kGameDeleteNonLandUnitCallback] = DeleteNonLandUnitCallback;
  slots[kGameDeleteAirUnitCallback] = DeleteAirUnitCallback;
  game_routines.window_procs[kGameUnitStackDialogSubclassProc] = UnitStackDialogSubclassProc;
}
