// Code segment 11A0: civil war. A landmass id past 15 adds to no landmass's total and never goes
// over whole; a stack walk ends after a table's worth of links, so a broken ring cannot hold the
// turn; a city square whose city cannot be found is left as it is; and when the old nation keeps no
// city but the one being taken, it is left without a new capital rather than writing a palace into
// a record before the city table. Names taken from the string lists keep to their 32-byte cells.
#include "game/ai/ai_civil_war.h"

#include <array>

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/cities/cities_research.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_nations.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// StartCivilWar() takes an unused nation slot, gives it a people, half the treasury and the old
// nation's advances, and moves part of the old nation's cities to it. Cities are divided by whole
// landmasses when that gives a fair balance, otherwise by distance from the capital. Units follow
// after the cities, because their side is read from the present owner of their home city, and new
// capitals are chosen last. City size totals tie the steps together: TransferCityToQor() adds to
// the new owner's total, and the old nation's is reduced once, after the last transfer.
constexpr uint16_t kLandmasses = 16;
constexpr uint8_t kLoyal = 1, kGoesOver = 2;
constexpr uint16_t kAdvanceWords = 5;
constexpr uint16_t kPalaceBit = 1, kCitySquare = 1, kSentry = 0x01;
constexpr uint16_t kAltPeople = 8, kLastSlot = 7, kLastPeople = 15;
constexpr uint16_t kLeaderNameList = 140, kAdjectiveList = 148, kPluralNameList = 149;
constexpr uint16_t kOldAdjectiveSlot = 0, kNewAdjectiveSlot = 1;
constexpr uint16_t kWarPicture = 5, kWarX = 80, kWarY = 80;
constexpr int16_t kContactTurnsAgo = 8;
constexpr uint16_t kNewAtWar = 0x0001, kOldAtWarWithGrievance = 0x0009;
// Equals no nation number, so a unit without a home differs from every owner, yet two such units
// compare as equal.
constexpr int16_t kNoHome = -1;

int16_t civil_word(const GameGlobal& g, uint32_t i) { return s16(gg_read16(g, i)); }
void set_word(const GameGlobal& g, uint32_t i, int32_t v) { gg_write16(g, i, u16(v)); }
// A free record is rejected whatever its owner field holds.
bool owned_city(uint32_t c, uint16_t nation) {
  const CityRecord r = city_record(c);
  return !r.is_free() && r.owner() == nation;
}
// Takes the points as x, y pairs and reorders them, since MapDistance wants both x values before
// both y values.
int16_t distance(uint32_t from, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  return s16(rt_call_caller_pops(MapDistance, from, x1, x2, y1, y2));
}
uint16_t body_of(uint32_t from, const CityRecord& c) {
  return u16(rt_call_caller_pops(GetBodyId, from, uint16_t{c.x()}, uint16_t{c.y()}));
}
// The owner of a unit's home city; a unit without one belongs to no nation's city.
int16_t home_owner(const UnitRecord& u) {
  const uint16_t home = u.home_city();
  return home < gg::g_cities.count ? static_cast<int16_t>(city_record(home).owner()) : kNoHome;
}
void copy_cell(uint32_t from, const GameGlobal& table, uint16_t slot, uint16_t list, uint16_t entry) {
  const FarPtr name = rt_call_caller_pops(GetIndCString, from, list, entry);
  const FarPtr to = gg_addr(table, slot);
  // Counts at most one byte less than the cell, leaving room for the terminator: a 32-byte cell
  // takes 31 characters and a longer name is cut.
  uint16_t n = 0;
  while (n + 1u < table.element_bytes && vm_read8(vm_far_add(name, n)) != 0) ++n;
  vm_copy_far(to, name, n);
  vm_write8(vm_far_add(to, n), 0);
}

// The new nation's people: the slot's other people, or either of the slot's two at random.
void choose_people(uint32_t from, uint16_t k, int16_t opponents) {
  const uint16_t id = gg_read16(gg::g_playerQorId, k);
  uint16_t people;
  // Flipping bit 3 swaps the two peoples of a pair, so 4 becomes 12 and 12 becomes 4. Slots beyond
  // those in play, most odd ids and ids above 15 go to the random choice instead.
  if (s16(k) <= opponents + 1 && ((id & 1u) == 0 || k == kLastSlot) && id <= kLastPeople) {
    people = id ^ kAltPeople;
  } else {
    // For slot 3 the choice is between 3 and 11, and 11 also sets bit 3 of the alternate mask.
    people = rt_call_caller_pops(RandomBelow, from, uint16_t{2}) != 0 ? k : u16(k + kAltPeople);
    if (people > kLastSlot) gg_set_word(gg::g_altQorSetMask, gg_word(gg::g_altQorSetMask) | 1u << k);
  }
  gg_write16(gg::g_playerQorId, k, people);
  copy_cell(from, gg::g_leaderNames, k, kLeaderNameList, people);
  copy_cell(from, gg::g_qorAdjectives, k, kAdjectiveList, people);
  copy_cell(from, gg::g_qorPluralNames, k, kPluralNameList, people);
}

void share_out(uint16_t b, uint16_t k) {
  const int16_t half = s16(civil_word(gg::g_treasury, b) / 2);
  // The old nation keeps the odd coin: 101 splits into 50 for the new nation and 51 for the old.
  // Both writes use the half taken before either total changes.
  set_word(gg::g_treasury, k, half);
  set_word(gg::g_treasury, b, civil_word(gg::g_treasury, b) - half);
  // The new nation is credited with half the military power, but the old nation's figure is not
  // lowered here.
  set_word(gg::g_qorMilitaryPower, k, civil_word(gg::g_qorMilitaryPower, b) / 2);
  for (const GameGlobal* g : {&gg::g_qorResearchProgress, &gg::g_qorTechCount, &gg::g_government})
    set_word(*g, k, civil_word(*g, b));
  for (uint32_t i = 0; i < kAdvanceWords; ++i)
    gg_write16(gg::g_qorKnownAdvances, k * kAdvanceWords + i, gg_read16(gg::g_qorKnownAdvances, b * kAdvanceWords + i));
  set_word(gg::g_qorContactTurn, k, s16(gg_word(gg::g_gameTurn)) - kContactTurnsAgo);
  // Diplomacy is stored once for each direction, row by row, so both entries are needed. The bits
  // are ORed in, which keeps whatever else the two entries hold.
  const uint32_t bk = b * kGgNations + k, kb = k * kGgNations + b;
  gg_write16(gg::g_diplomacyStatus, bk, gg_read16(gg::g_diplomacyStatus, bk) | kNewAtWar);
  gg_write16(gg::g_diplomacyStatus, kb, gg_read16(gg::g_diplomacyStatus, kb) | kOldAtWarWithGrievance);
}

// Position and landmass are copied out when the capital is found, so the later steps need no
// second lookup. A city of -1 means none was found.
struct Capital {
  int16_t city = -1;
  uint16_t x = 0, y = 0, body = 0;
};

// The farthest cities of the old nation go over until the rebels hold their share of its size.
void split_by_distance(uint32_t from, uint16_t b, uint16_t k, const Capital& capital) {
  const int16_t size = civil_word(gg::g_qorTotalCitySize, b);
  const int16_t share = s16(s16(gg_word(gg::g_unknownSetting42EE)) + 3);
  int16_t transferred = 0;
  // The old nation's total does not change during the transfers, so size is a fixed goal. With
  // size 40 and share 5, 22 transferred gives 198 / 5 = 39 and goes on, while 23 gives 207 / 5 =
  // 41 and stops.
  while (vm_idiv16(s16(transferred * 9), share) < size) {
    // Starting at 1 keeps the capital itself and any city within one square of it out of the
    // search; when no other city is left, the split ends short of its share.
    int16_t farthest = -1, best = 1;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      if (!owned_city(c, b)) continue;
      const CityRecord r = city_record(c);
      const int16_t d = distance(from, capital.x, capital.y, r.x(), r.y());
      if (d > best) {
        best = d;
        farthest = static_cast<int16_t>(c);
      }
    }
    if (farthest < 0) return;
    transferred = s16(transferred + city_record(u16(farthest)).size());
    // The new owner takes the city out of the next search, so each pass picks another one.
    rt_call_caller_pops(TransferCityToQor, from, u16(farthest), b, k);
  }
}

// A stack outside the cities: with the first unit's home city gone over the whole stack goes over,
// else the stack's units homed elsewhere take the first unit's home.
void move_stack(uint32_t from, uint16_t b, uint16_t k, uint16_t slot) {
  const UnitRecord u = unit_record(b, slot);
  const uint16_t x = u.x(), y = u.y(), type = u.type(), home = u.home_city();
  // These values are read now because the record is deleted before the replacement units are made.
  // The sentry bit is dropped from the status they receive.
  const uint8_t status = static_cast<uint8_t>(u.status() & ~kSentry);
  const int16_t h = home_owner(u);
  if (h != s16(k)) {
    uint16_t s = u.next_in_stack();
    for (uint32_t steps = 0; s != kGgFreeSlot && s != slot && s < kGgUnitSlots && steps < kGgUnitSlots; ++steps) {
      const UnitRecord other = unit_record(b, s);
      // The stack stays with the old nation, and a companion whose home has another owner is given
      // the first unit's home city.
      if (home_owner(other) != h) other.set_home_city(home);
      s = other.next_in_stack();
    }
    return;
  }
  // The link to the next unit has to be saved before the first unit is deleted.
  uint16_t s = u.next_in_stack();
  const auto create = [&](uint16_t t, bool keep_home) {
    const int16_t n = s16(rt_call_caller_pops(CreateUnit, from, k, t, x, y));
    // When no unit can be created the old one is still gone, and the stack goes on with the next.
    if (n == -1) return;
    const UnitRecord made = unit_record(k, u16(n));
    made.set_status(status);
    if (keep_home) made.set_home_city(home);
  };
  rt_call_caller_pops(DeleteUnit, from, b, slot);
  rt_call_caller_pops(SetTileOwner, from, k, x, y);
  rt_call_caller_pops(MarkTileOccupied, from, x, y);
  create(type, true);
  for (uint32_t steps = 0; s != kGgFreeSlot && s != slot && s < kGgUnitSlots && steps < kGgUnitSlots; ++steps) {
    const UnitRecord other = unit_record(b, s);
    // Link, type and home are all read before DeleteUnit, since the slot cannot be relied on
    // afterwards.
    const uint16_t next = other.next_in_stack(), other_type = other.type();
    const bool homed_over = home_owner(other) == s16(k);
    rt_call_caller_pops(DeleteUnit, from, b, s);
    rt_call_caller_pops(SetTileOwner, from, k, x, y);
    // A unit whose own home went over keeps the home CreateUnit gives it; one homed elsewhere is
    // attached to the first unit's home city, which now belongs to the new nation. All of them
    // take the first unit's status.
    if (other_type != kGgFreeSlot) create(other_type, !homed_over);
    s = next;
  }
}

// A unit of the old nation in a city: it belongs with the city's owner when its home city is
// another nation's, and with the new nation when both are the new nation's.
void move_unit_in_city(uint32_t from, uint16_t b, uint16_t k, uint16_t slot) {
  const UnitRecord u = unit_record(b, slot);
  const uint16_t x = u.x(), y = u.y(), type = u.type();
  const int16_t c = s16(rt_call_caller_pops(FindCityAt, from, x, y));
  if (c < 0 || c >= static_cast<int16_t>(gg::g_cities.count)) return;
  const uint16_t owner = city_record(u16(c)).owner();
  const int16_t h = home_owner(u);
  // Covers units without a home too. A unit whose home went over but which stands in a city the
  // old nation kept is made anew for the old nation; in the opposite case it joins the new one.
  // Its status is not carried over.
  if (s16(owner) != h) {
    rt_call_caller_pops(DeleteUnit, from, b, slot);
    rt_call_caller_pops(MarkTileOccupied, from, x, y);
    rt_call_caller_pops(CreateUnit, from, owner, type, x, y);
  } else if (owner == k) {
    const uint8_t status = static_cast<uint8_t>(u.status() & ~kSentry);
    rt_call_caller_pops(DeleteUnit, from, b, slot);
    rt_call_caller_pops(MarkTileOccupied, from, x, y);
    const int16_t n = s16(rt_call_caller_pops(CreateUnit, from, k, type, x, y));
    if (n != -1) unit_record(k, u16(n)).set_status(status);
  }
}

// Other improvements are kept. The x written here is what StartCivilWar() later compares to tell
// the capital from another city with a palace.
void set_capital(uint16_t nation, int16_t city) {
  const CityRecord c = city_record(u16(city));
  c.set_improvements(c.improvements() | kPalaceBit);
  gg_write16(gg::g_capitalX, nation, c.x());
}

}  // namespace

uint32_t StartCivilWar(uint32_t ret, uint16_t b) {
  return fr_framed(VM_FN(StartCivilWar), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(StartCivilWar);
    // The search starts at 1, leaving out the barbarians' slot 0, and wants a slot with neither
    // units nor cities. If there is none, the function answers 0 before changing anything.
    uint16_t k = 1;
    while (k < kGgNations && (gg_read16(gg::g_qorUnitCount, k) != 0 || gg_read16(gg::g_qorCityCount, k) != 0)) ++k;
    if (k == kGgNations) return rt_set_ax(0);

    std::array<int16_t, kLandmasses> totals{};
    Capital capital;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      if (!owned_city(c, b)) continue;
      const CityRecord r = city_record(c);
      const uint16_t body = body_of(from, r);
      if (body < kLandmasses) totals[body] = s16(totals[body] + r.size());
      if (!r.has_improvement(kPalaceBit)) continue;
      // The first palace city stands in until one whose x matches the recorded capital replaces
      // it, so a stale record still yields a capital.
      if (capital.city < 0 || r.x() == gg_read16(gg::g_capitalX, b))
        capital = Capital{static_cast<int16_t>(c), r.x(), r.y(), body};
    }
    if (capital.city < 0) return rt_set_ax(0);

    const int16_t opponents = s16(gg_word(gg::g_numAiOpponents));
    const uint16_t bit = u16(1u << k);
    // The new nation is marked dead while InitQorvania runs and alive again after it succeeds; on
    // failure the bit stays clear and no city has moved.
    gg_set_word(gg::g_aliveQorsMask, gg_word(gg::g_aliveQorsMask) & ~bit);
    if (rt_call_caller_pops(InitQorvania, from, k) == 0) return rt_set_ax(0);
    gg_set_word(gg::g_aliveQorsMask, gg_word(gg::g_aliveQorsMask) | bit);
    choose_people(from, k, opponents);

    vm_write8(gg_addr(gg::g_messageText), 0);
    set_text_slot(kOldAdjectiveSlot, gg_addr(gg::g_qorAdjectives, b));
    set_text_slot(kNewAdjectiveSlot, gg_addr(gg::g_qorAdjectives, k));
    const bool human = b == gg_word(gg::g_humanPlayer);
    rt_call_caller_pops(LoadKingText, from, gg_addr(human ? gg::g_strCivilWarHumanText : gg::g_strCivilWarText));
    gg_set_word(gg::g_messagePicture, kWarPicture);
    rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), kWarX, kWarY);

    share_out(b, k);

    std::array<uint8_t, kLandmasses> mark{};
    const int16_t capital_total = capital.body < kLandmasses ? totals[capital.body] : 0;
    int16_t loyal = capital_total, rebel = 0;
    for (uint16_t id = 0; id < kLandmasses; ++id) {
      if (totals[id] == 0) continue;
      // Landmasses are taken by id and go over until the rebels outweigh the loyal side. With a
      // capital landmass of 20 and others of 12, 10 and 4 in that order, 12 and 10 go over (22),
      // then 4 stays, making 24 loyal.
      if (id == capital.body || rebel > loyal) {
        mark[id] = kLoyal;
        if (id != capital.body) loyal = s16(loyal + totals[id]);
      } else {
        mark[id] = kGoesOver;
        rebel = s16(rebel + totals[id]);
      }
    }
    // Whole landmasses are used when the rebels hold more than half the loyal size but no more
    // than all of it: 22 against 24 passes. At 10 against 20, or 22 against 20, the marks are
    // dropped and the split goes by distance.
    if (s16(2 * rebel) <= loyal || rebel > loyal) {
      split_by_distance(from, b, k, capital);
    } else {
      for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
        if (!owned_city(c, b)) continue;
        const uint16_t body = body_of(from, city_record(c));
        if (body < kLandmasses && mark[body] == kGoesOver) rt_call_caller_pops(TransferCityToQor, from, u16(c), b, k);
      }
    }
    set_word(gg::g_qorTotalCitySize, b, civil_word(gg::g_qorTotalCitySize, b) - civil_word(gg::g_qorTotalCitySize, k));

    for (uint16_t slot = 0; slot < kGgUnitSlots; ++slot) {
      const UnitRecord u = unit_record(b, slot);
      // Slots emptied earlier in this loop, when a whole stack was moved, are passed over here.
      if (u.type() == kGgFreeSlot) continue;
      if ((rt_call_caller_pops(GetTileImprovements, from, uint16_t{u.x()}, uint16_t{u.y()}) & kCitySquare) != 0)
        move_unit_in_city(from, b, k, slot);
      else
        move_stack(from, b, k, slot);
    }

    const int16_t new_capital = s16(rt_call_caller_pops(FindMostCentralCity, from, k));
    if (new_capital >= 0) set_capital(k, new_capital);
    if (human) {
      rt_call_caller_pops(SetMapViewAndRedraw, from, gg_word(gg::g_humanPlayer), gg_word(gg::g_mapViewLeft),
                          gg_word(gg::g_mapViewTop));
    } else {
      const CityRecord old = city_record(u16(capital.city));
      // Hiding the old capital from owned_city() makes the search choose among the other cities;
      // the owner is put back right after, whether or not one was found.
      old.set_owner(kGgFreeSlot);
      const int16_t central = s16(rt_call_caller_pops(FindMostCentralCity, from, b));
      if (central >= 0) set_capital(b, central);
      old.set_owner(b);
    }
    return rt_set_ax(1);
  });
}

// The old owner's argument is unused and its size total is left alone; StartCivilWar() settles
// that in one step.
uint32_t TransferCityToQor(uint32_t ret, uint16_t city, uint16_t, uint16_t new_owner) {
  return fr_framed(VM_FN(TransferCityToQor), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    c.set_owner(new_owner);
    rt_call_caller_pops(SetTileOwner, VM_FROM(TransferCityToQor), new_owner, uint16_t{c.x()}, uint16_t{c.y()});
    set_word(gg::g_qorTotalCitySize, new_owner, civil_word(gg::g_qorTotalCitySize, new_owner) + c.size());
  });
}

uint32_t FindMostCentralCity(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(FindMostCentralCity), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FindMostCentralCity);
    int16_t best = -1, least = 0;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      if (!owned_city(c, nation)) continue;
      const CityRecord r = city_record(c);
      int16_t sum = 0;
      for (uint32_t o = 0; o < gg::g_cities.count; ++o) {
        if (!owned_city(o, nation)) continue;
        const CityRecord other = city_record(o);
        sum = s16(sum + distance(from, r.x(), r.y(), other.x(), other.y()));
      }
      // The city with the smallest sum of distances to its nation's cities wins: for cities in one
      // row at x 10, 14 and 20 the sums are 14, 10 and 16, so the middle one is taken. Ties keep
      // the lower index, and a lone city wins with sum 0.
      if (best < 0 || sum < least) {
        best = static_cast<int16_t>(c);
        least = sum;
      }
    }
    // A nation without cities yields 0xFFFF, which callers read back as -1.
    return rt_set_ax(u16(best));
  });
}
