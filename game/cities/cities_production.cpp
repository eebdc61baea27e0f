// Code segment 1170: the choice of a city's production. The offer list, the two per-type tables of
// the weighting and the dialog's places are locals of ChooseCityProduction's frame; the nation's unit
// count is recounted for the weighting and given back on every return. Divisions by the game's data
// are the machine's, which fault on a zero divisor. A stored unit whose type byte names no unit type
// (only a damaged saved game holds one) is counted as a unit but in no type's entry, and an entry
// whose weighing would divide by zero (a unit type without attack and defence, a people whose
// builder bias is -3) takes no part in the choice.
#include "game/cities/cities_production.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_screen.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_text_boxes.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The call of GR_DialogOpen that the presentations watch.
constexpr uint32_t kOpenCallReturn = 0x11700656;
// The choice's lexicon entry, which the 68000 looks open over the production menu by where it returns to.
constexpr uint32_t kLexiconCallReturn = 0x11701C69;
// The loop's own call site. RunModalDialogLoop is called with this fixed return address instead of
// c.from, so a new call to it elsewhere must not pass the same value.
constexpr uint32_t kLoopCallReturn = 0x11701C27;  // the menu's modal loop, which those looks follow the menu by
constexpr FarPtr kSubclassProcAddress = 0x1170204F;

constexpr uint16_t kTemplate = 140, kOpenFlags = 0x41;  // centred and shown, so that the advice drawn next stays
constexpr uint16_t kOkItem = 101, kCancelItem = 102, kLexiconItem = 103, kListItem = 104, kTitleItem = 106;
constexpr uint16_t kDialogFontNumber = 16, kBoxFont = 6;
constexpr int16_t kTitleChars = 60;
constexpr uint16_t kImprovementNames = 131, kUnitNames = 132;
constexpr uint16_t kLexiconImprovements = 1, kLexiconUnits = 2;
constexpr uint16_t kOptionAdvice = 0x0001;
constexpr uint16_t kRuleImprovements = 0x0004;
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kEnterKey = 13, kEscapeKey = 27, kDoubleClick = 2;
constexpr uint16_t kNameSlot = 3;
constexpr int16_t kBlackBrush = 4;  // the stock object
constexpr uint32_t kPortDc = 2, kPortRect = 10;  // a dialog port's device context and window rectangle

constexpr int16_t kUnitTypes = 28, kBuildings = 24, kWonders = 21, kNone = -1;
// A value must be below 999 to be picked as best, military or other. 99 is also what
// ChooseCityProduction returns when production is to stay as it is, so it can never be a real unit
// code.
constexpr int16_t kWeightCeiling = 999, kKeepProduction = 99, kAutoLimit = 500;
constexpr int16_t kNoObsoleteAdvance = 127;
constexpr uint16_t kDiscovererBits = 0x0007, kTreatyBit = 0x0002;
constexpr int16_t kNuclearType = 25, kNuclearWonder = 17, kNuclearAdvance = 27;
constexpr int16_t kDiplomatType = 26, kCaravanType = 27, kCarrierType = 23, kFighterType = 14, kBomberType = 15;
constexpr int16_t kSettlersType = 0, kFirstDefenderType = 1;
constexpr int16_t kPowerWonder = 15, kSpaceWonder = 19;
constexpr int16_t kBarbarianAdvance = 56;
constexpr int16_t kRoleSettlers = 0, kRoleDefence = 2, kRoleNavalAttack = 3, kRoleTransport = 5;
constexpr int16_t kDomainLand = 0, kDomainAir = 1, kDomainSea = 2;
constexpr uint16_t kGranary = 3, kQuarterMore = 2;  // improvement 2 weighs the other kind a quarter more
constexpr uint32_t kUnitObsolete = 0, kUnitDomain = 2, kUnitMoves = 4, kUnitAttack = 8, kUnitDefence = 10,
                   kUnitCost = 12, kUnitRole = 18, kUnitRequired = 20;
constexpr uint32_t kImprovementCost = 0, kImprovementAdvance = 4;
constexpr uint32_t kBiasField = 4;  // word 2 of a people's attributes
constexpr uint16_t kBodyWords = 16;  // a nation's row of the per-body tables

// ChooseCityProduction's frame (bytes below BP).
constexpr uint16_t kOffersMax = 1 + kUnitTypes + kBuildings + kWonders;
// Each constant is the distance below BP at which its variable starts, and arrays run upward from
// there. With 1 + 28 + 24 + 21 = 74 offers, kOffers is 34 + 148 = 182, kBuilders 238, kBodyUnits
// 294 and kTitle 394.
constexpr uint16_t kDialogVar = 4, kResult = 6, kGrowth = 8, kSavedCount = 10, kFrameRect = 18,
                   kMilitaryRect = 26, kOtherRect = 34, kOffers = kOtherRect + 2 * kOffersMax,
                   kBuilders = kOffers + 2 * kUnitTypes, kBodyUnits = kBuilders + 2 * kUnitTypes,
                   kTitle = kBodyUnits + 100;
// Each further unit type costs 6 bytes here, one word in each of the three arrays. One more would
// give exactly 400; a second would need a larger frame row.
static_assert(kTitle <= 400, "the frame row's local bytes");
constexpr uint16_t kTitleBytes = 100;

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Reads word i upward from the variable's start and signs it, because improvement codes and the
// "none" mark are negative.
int16_t local_word(uint16_t bp, uint16_t below, uint32_t i) { return s16(vm_read16(vm_far_add(local(bp, below), 2 * i))); }
void set_local_word(uint16_t bp, uint16_t below, uint32_t i, int32_t v) {
  vm_write16(vm_far_add(local(bp, below), 2 * i), u16(v));
}
int16_t production_rule_word(const GameGlobal& table, uint32_t i, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(table, i * table.element_bytes + field)));
}
int16_t unit_rule(int16_t type, uint32_t field) { return production_rule_word(gg::g_unitTypes, u16(type), field); }
int16_t improvement_rule(int16_t j, uint32_t field) { return production_rule_word(gg::g_improvementTypes, u16(j), field); }
// A word of the [8][16] per-body tables.
int16_t body_word(const GameGlobal& table, uint16_t nation, uint16_t body) {
  // Each nation's row is 16 words, so nation 2 on body 3 is word 35, byte 70. A body number must
  // stay below 16 to remain in its own nation's row.
  return s16(vm_read16(gg_byte_addr(table, 2u * (nation * kBodyWords + body))));
}
int16_t word_of(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
// The product is cut to 16 bits and read as signed, as a 16-bit machine would leave it: 300 * 200
// gives -5536, not 60000. The weighing chains these, so changing the order of factors and
// divisions can change a result.
int16_t mul(int32_t a, int32_t b) { return s16(static_cast<uint32_t>(a * b)); }

bool production_knows(uint32_t from, uint16_t nation, int16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(advance)) != 0;
}
bool discovered(int16_t advance) {
  // Only the low three bits count; zero there reads as undiscovered whatever the higher bits hold.
  return (gg_read16(gg::g_advanceFirstDiscoverer, u16(advance)) & kDiscovererBits) != 0;
}
// One signed code covers both kinds: 0 and up is a unit type, below zero an improvement with its
// sign turned. Improvements therefore start at 1, since 0 is already a unit: 3 is unit name 3, -3
// improvement name 3.
FarPtr production_name_of(uint32_t from, int16_t code) {
  return code < 0 ? rt_call_caller_pops(GetIndCString, from, kImprovementNames, u16(-code))
                  : rt_call_caller_pops(GetIndCString, from, kUnitNames, u16(code));
}
// The digits pass through the shared number buffer, which the next number overwrites, so the text
// must be appended before another conversion is made.
void append_number(uint32_t from, int16_t value) {
  const FarPtr number = gg_addr(gg::g_numberTextBuffer);
  rt_call_caller_pops(rt16::itoa, from, u16(value), number, uint16_t{10});
  append_message_text(number, gg::g_numberTextBuffer.count - 1);
}
uint16_t port_word(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }

// What one choice carries between its steps. The offers and per-type tables stay in the emulated
// frame and are reached through bp, so a Choice is valid only while ChooseCityProduction's frame
// stands.
struct Choice {
  uint16_t bp, nation, city;
  uint32_t from;
  CityRecord rec;
  // Starts at 1 because entry 0 holds the current production. Real offers run from 1 to count - 1,
  // and list box row r is offer r + 1.
  uint16_t count = 1;  // entries of the offer list, the current production's included
  uint16_t list = 0;   // the dialog's list box, 0 without the dialog

  int16_t offer(uint32_t k) const { return local_word(bp, kOffers, k); }
  // There is no test for a full list. It holds because the listing loops offer each unit type,
  // building and wonder at most once, which with entry 0 makes the 74 places of kOffersMax.
  void add_offer(int16_t code) {
    set_local_word(bp, kOffers, count, code);
    ++count;
  }
  int16_t builders(int16_t type) const { return local_word(bp, kBuilders, u16(type)); }
  int16_t body_units(int16_t type) const { return local_word(bp, kBodyUnits, u16(type)); }
  bool has(uint32_t j) const { return rec.has_improvement(j); }
  int16_t size() const { return static_cast<int16_t>(rec.size()); }
  int16_t body_of(uint16_t x, uint16_t y) const { return s16(rt_call_caller_pops(GetBodyId, from, x, y)); }
  // Without a dialog's lines between them, the listing's questions of PlayerKnowsAdvance are
  // answered here while the leaf is unwatched, and only the last of a run is called: a call of
  // the leaf from here leaves what the next one overwrites. The pending call is made before any
  // other call (around()) and as the listing ends (settle()).
  bool deferring = false, pending = false;
  uint16_t asked = 0;
  // While deferring, the answer comes from the host and only the latest question is remembered.
  // Otherwise the routine itself is called each time. Both ways must give the same answer for the
  // list to be the same.
  bool knows(int16_t advance) {
    if (!deferring) return production_knows(from, nation, advance);
    pending = true;
    asked = u16(advance);
    return player_knows_advance(nation, u16(advance));
  }
  // An open dialog rules deferring out, so c.list must be set before the listing starts.
  void defer() { deferring = list == 0 && player_knows_advance_unwatched(); }
  // Switches deferring off before making the owed call, and does nothing more when none is owed. A
  // second settle() is therefore harmless, but only defer() switches deferring on again.
  void settle() {
    deferring = false;
    if (!pending) return;
    pending = false;
    production_knows(from, nation, s16(asked));
  }
  template <class F>
  auto around(F call) {
    // The flag is saved first because settle() clears it. The owed call then goes out ahead of the
    // wrapped one, which keeps the order of calls as if nothing had been deferred.
    const bool was = deferring;
    settle();
    const auto r = call();
    if (was) defer();  // the call may have changed what watches
    return r;
  }
  // Adds the line in g_messageText to the dialog's list.
  void add_line() const {
    // The row number is later turned back into an offer index, so with the dialog open each
    // add_offer needs exactly one add_line, in the same order.
    if (list != 0) SendMessage(list, kW16LbAddString, 0, gg_addr(gg::g_messageText));
  }
  void begin_line(int16_t code, int16_t cost) const {
    if (list == 0) return;
    set_message_text(production_name_of(from, code));
    rt_call_caller_pops(AppendTurnsToComplete, from, city, u16(cost));
  }
};

// Steps 3 to 5: everything the city may build, with its line in the dialog.
void list_units(Choice& c) {
  c.defer();
  for (int16_t j = 0; j < kUnitTypes; ++j) {
    // Type 25 needs more than its own advance: wonder 17 must stand in some city, anyone's, and
    // the nation must know advance 27. The wonder is tested first, so without it the advance is
    // not asked about.
    if (j == kNuclearType && (word_of(gg::g_wonderCities, kNuclearWonder) == kNone || !c.knows(kNuclearAdvance)))
      continue;
    // A unit drops out of the list once this nation itself knows the advance that makes it
    // obsolete; other nations' knowledge does not count here.
    if (!c.knows(unit_rule(j, kUnitRequired)) || c.knows(unit_rule(j, kUnitObsolete))) continue;
    if (unit_rule(j, kUnitDomain) == kDomainSea && !c.rec.has_status(CITY_COASTAL)) continue;
    c.add_offer(j);
    if (c.list == 0) continue;
    c.begin_line(j, unit_rule(j, kUnitCost));
    append_message_text(gg_addr(gg::g_strProductionUnitTurns));
    append_number(c.from, unit_rule(j, kUnitAttack));
    append_message_text(gg_addr(gg::g_strProductionUnitAttack));
    append_number(c.from, unit_rule(j, kUnitDefence));
    append_message_text(gg_addr(gg::g_strProductionUnitDefence));
    append_number(c.from, unit_rule(j, kUnitMoves));
    append_message_text(gg_addr(gg::g_strProductionUnitEnd));
    c.add_line();
  }
  // Makes the call still owed before the next step runs, so that the last question asked leaves
  // its traces as a direct call would.
  c.settle();
}

// The limits that go beyond knowing the advance and not having the building already, both of which
// the caller has tested.
bool building_allowed(Choice& c, int16_t j) {
  constexpr int16_t kPalace = 1, kMarket = 5, kLibrary = 6, kCourt = 7, kBank = 10, kUniversity = 12, kFactory = 15,
                    kPlant = 16, kPowerA = 19, kPowerB = 20, kPowerC = 21, kSpaceFirst = 22, kSpaceLast = 24;
  switch (j) {
    case kCourt: return !c.has(kPalace);
    case kFactory: return !c.has(kPlant);
    // The lower building is demanded only when the nation could build it. Without improvement 5 in
    // the city, 10 is refused if 5's advance is known but allowed if it is not. The next case
    // treats 12 and 6 alike.
    case kBank: return c.has(kMarket) || !c.knows(improvement_rule(kMarket, kImprovementAdvance));
    case kUniversity: return c.has(kLibrary) || !c.knows(improvement_rule(kLibrary, kImprovementAdvance));
    default: break;
  }
  if (j == kPowerB && !c.rec.has_status(CITY_SPECIAL_SITE)) return false;
  if (j == kPowerA && !c.has(kFactory)) return false;
  // Improvements 19 to 21 exclude one another within a city. Wonder 15, while active for the
  // nation, also rules out all three in every city on the same body as the wonder.
  if (j >= kPowerA && j <= kPowerC) {
    if (c.has(kPowerA) || c.has(kPowerB) || c.has(kPowerC)) return false;
    if (c.around([&] { return rt_call_caller_pops(QorHasActiveWonder, c.from, c.nation, u16(kPowerWonder)); }) != 0) {
      const int16_t at = word_of(gg::g_wonderCities, kPowerWonder);
      // The stored city number is checked against the table before a record is made from it; -1 or
      // a number past the end leaves the building allowed.
      if (at >= 0 && at < static_cast<int16_t>(gg::g_cities.count)) {
        const CityRecord w = city_record(u16(at));
        if (c.around([&] { return c.body_of(w.x(), w.y()) == c.body_of(c.rec.x(), c.rec.y()); })) return false;
      }
    }
  }
  if (j >= kSpaceFirst && j <= kSpaceLast)
    return word_of(gg::g_wonderCities, kSpaceWonder) != kNone && (gg_read16(gg::g_spaceshipFlags) >> c.nation & 1u) == 0;
  return true;
}

void list_improvements(Choice& c) {
  c.defer();
  // Without this rule bit no building is offered at all, but the wonders below are still listed.
  if ((gg_read16(gg::g_gameRuleFlags) & kRuleImprovements) != 0)
    for (int16_t j = 1; j <= kBuildings; ++j) {
      if (!c.knows(improvement_rule(j, kImprovementAdvance)) || c.has(u16(j)) || !building_allowed(c, j))
        continue;
      c.add_offer(s16(-j));
      if (c.list == 0) continue;
      c.begin_line(s16(-j), improvement_rule(j, kImprovementCost));
      append_message_text(gg_addr(gg::g_strProductionImprovementEnd));
      c.add_line();
    }
  for (int16_t w = 1; w <= kWonders; ++w) {
    // Wonders follow the 24 buildings in the improvement table, so wonder 15 is improvement 39 and
    // its offer code -39. The wonder tables are indexed by w, the improvement table by j.
    const auto j = static_cast<int16_t>(kBuildings + w);
    if (!c.knows(improvement_rule(j, kImprovementAdvance)) || word_of(gg::g_wonderCities, u16(w)) != kNone) continue;
    c.add_offer(s16(-j));
    if (c.list == 0) continue;
    const int16_t obsolete = word_of(gg::g_wonderObsoleteAdvance, u16(w));
    // The line is put together here rather than by begin_line because the obsolete mark has to
    // stand before the name. The mark appears once any discoverer is recorded, not only when this
    // nation knows the advance.
    vm_write8(gg_addr(gg::g_messageText), 0);
    if (obsolete != kNoObsoleteAdvance && discovered(obsolete))
      append_message_text(gg_addr(gg::g_strProductionWonderObsolete));
    append_message_text(production_name_of(c.from, s16(-j)));
    rt_call_caller_pops(AppendTurnsToComplete, c.from, c.city, u16(improvement_rule(j, kImprovementCost)));
    append_message_text(gg_addr(gg::g_strProductionWonderEnd));
    c.add_line();
  }
  c.settle();
}

// Step 6: the nation's units recounted, per type on this body and per type in production in the
// body's other cities.
int16_t recount_units(Choice& c, int16_t body) {
  // The bodies asked of every city and unit: on the host while unwatched, the last call made as the
  // count ends.
  UnitsSquareCalls squares(c.from);
  const auto body_of = [&](uint16_t x, uint16_t y) { return s16(squares.body(x, y)); };
  for (int16_t t = 0; t < kUnitTypes; ++t) {
    // Builders start at 1, not 0, so a land type nobody owns or builds weighs 0 + 2 * 1 = 2. From
    // 0 its product would be 0 whatever its cost and strength. Tests on builders must allow for
    // this: above 1 means another city builds the type.
    set_local_word(c.bp, kBuilders, u16(t), 1);
    set_local_word(c.bp, kBodyUnits, u16(t), 0);
  }
  int16_t count = 0;
  const auto count_type = [&](uint32_t type) {
    ++count;
    if (type < static_cast<uint32_t>(kUnitTypes)) set_local_word(c.bp, kBodyUnits, type, c.body_units(s16(type)) + 1);
  };
  // The records' squares and owners from their host bytes when the tables lie whole there (a stop
  // address keeps every read on the accessors): the count writes no record.
  const uint8_t* cities = vm_stop_entry == 0 ? vm_try_host(gg_addr(gg::g_cities), gg::g_cities.bytes()) : nullptr;
  const uint8_t* units = vm_stop_entry == 0 && c.nation < kGgNations
                             ? vm_try_host(gg_addr(gg::g_units, c.nation * kGgUnitSlots), kGgUnitSlots * gg::g_units.element_bytes)
                             : nullptr;
  for (uint16_t other = 0; other < gg::g_cities.count; ++other) {
    const CityRecord o = city_record(other);
    // The choosing city is left out entirely, its stored units as well as its production, so what
    // it builds now does not count against building the same again.
    if (other == c.city) continue;
    if (cities != nullptr) {
      const uint8_t* r = cities + other * gg::g_cities.element_bytes;
      // The body is asked last, after the free and owner tests, in the same order as on the
      // accessor path. Both paths therefore ask about the same squares and end on the same last
      // call.
      if (r[CityRecord::k_status] == kGgFreeSlot || r[CityRecord::k_owner] != c.nation ||
          body_of(r[CityRecord::k_x], r[CityRecord::k_y]) != body)
        continue;
    } else if (o.is_free() || o.owner() != c.nation || body_of(o.x(), o.y()) != body) {
      continue;
    }
    if (production_is_unit(o.production_code()))
      set_local_word(c.bp, kBuilders, o.production(), c.builders(o.production_code()) + 1);
    // Each city can hold two stored units. The type is in the low six bits and the upper two are
    // dropped: 0x43 counts as type 3.
    for (uint32_t k = 0; k < 2; ++k)
      if (o.stored_unit(k) != kGgFreeSlot) count_type(o.stored_unit(k) & 0x3Fu);
  }
  for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
    uint8_t type, x, y;
    if (units != nullptr) {
      const uint8_t* r = units + s * gg::g_units.element_bytes;
      type = r[UnitRecord::k_type], x = r[UnitRecord::k_x], y = r[UnitRecord::k_y];
    } else {
      const UnitRecord u = unit_record(c.nation, s);
      type = u.type();
      if (type != kGgFreeSlot) x = u.x(), y = u.y();
    }
    if (type == kGgFreeSlot) continue;
    if (body_of(x, y) == body) {
      count_type(type);
    } else {
      // A unit on another body adds to the nation's total but to no type. The total thus covers
      // all bodies for units on the map, but only this body for units stored in cities.
      ++count;
    }
  }
  // Overwrites the nation's real count for the time of the weighing. Each return after this point
  // has to put the saved count back.
  gg_write16(gg::g_qorUnitCount, c.nation, u16(count));
  return count;
}

// Keeps the lowest value seen and its offer index. The comparison is strict, so of equal values
// the earlier offer wins, and k stays -1 when nothing came in under the starting value.
struct Minimum {
  int16_t value = kWeightCeiling, k = -1;
  void offer(int16_t v, uint16_t entry) {
    if (v < value) {
      value = v;
      k = static_cast<int16_t>(entry);
    }
  }
};
struct Weighing {
  Minimum best, military, other;
  Minimum least{0x7FFF, -1};  // the lowest value of all, past the ceiling too
};

// Step 7: the computer's value of every entry, the lowest the most wanted.
Weighing weigh(const Choice& c, int16_t body, int16_t recount) {
  const uint16_t n = c.nation;
  const int16_t human = word_of(gg::g_humanPlayer);
  const bool human_known = human >= 0 && human < static_cast<int16_t>(kGgNations);
  const int16_t policy = body_word(gg::g_aiContinentPolicy, n, u16(body));
  const bool threat = policy == 1 || policy == 2 || (policy == 5 && gg_read16(gg::g_humanIsRunawayLeader) != 0);
  const int16_t government = word_of(gg::g_government, n);
  const int16_t settlers = word_of(gg::g_citySupportedSettlers);
  // The food left after two per citizen and one per settlers unit, or two per unit when government
  // is above 1. A yield of 20, size 6, two settlers and government 3 leave 20 - 12 - 4 = 4.
  const int16_t food =
      s16(word_of(gg::g_cityYields) - 2 * c.size() - (government > 1 ? 2 * settlers : settlers));
  // How badly the square needs a defender: 2 when no unit stands on it, 1 when there are too few,
  // 0 when there are enough. Size 9 under threat asks for 9 / 4 + 1 = 3, so two defenders give 1.
  int16_t def = 2;
  const int16_t on_square = s16(rt_call_caller_pops(FindUnitAtTile, c.from, uint16_t{c.rec.x()}, uint16_t{c.rec.y()}));
  if (on_square != kNone) {
    const int16_t defenders =
        s16(rt_call_caller_pops(CountStackUnitsWithRole, c.from, n, u16(on_square), u16(kRoleDefence)));
    def = defenders < c.size() / 4 + (threat ? 1 : 0) ? 1 : 0;
  }
  const int16_t bias = s16(vm_read16(vm_far_add(gg_addr_wrapped(gg::g_qorAttributes, s16(gg_read16(gg::g_playerQorId, n))), kBiasField)));
  const int16_t trade = word_of(gg::g_cityTrade), shields = word_of(gg::g_cityShieldTotal);
  const bool disorder = c.rec.has_status(CITY_DISORDER);
  const auto treaty_with_human = [&] {
    // human_known comes first because the human's number is part of the table index; a negative
    // one must not reach it.
    return human_known && (gg_read16(gg::g_diplomacyStatus, n * kGgNations + u16(human)) & kTreatyBit) != 0;
  };
  const auto active = [&](uint16_t nation, int16_t type) { return word_of(gg::g_activeUnits, nation * 28u + u16(type)); };
  const auto building = [&](uint16_t nation, int16_t type) {
    return word_of(gg::g_unitsInProduction, nation * 28u + u16(type));
  };

  // The raw value of a non-military offer, low meaning wanted. 99 is not a refusal: times 10 with
  // bias 0 it becomes 990, still under the ceiling of 999, so it can win when nothing better is
  // offered.
  const auto other_value = [&](int16_t code) -> int16_t {
    switch (code) {
      case kDiplomatType: {
        if (human <= 0 || treaty_with_human() || building(n, kDiplomatType) > 0 ||
            (gg_read16(gg::g_aiQorsNearHumanMask) >> n & 1u) == 0)
          return 99;
        // One of the five words of known advances is drawn at random, and the unit is wanted only
        // if the human has an advance in it that this nation lacks. The value falls with the lag
        // in advances: three behind gives 10 - 3 = 7, held between 5 and 10.
        const uint16_t r = u16(s16(rt_call_caller_pops(RandomBelow, c.from, uint16_t{5})));
        const uint16_t theirs = gg_read16(gg::g_qorKnownAdvances, u16(human) * 5u + r);
        const uint16_t ours = gg_read16(gg::g_qorKnownAdvances, n * 5u + r);
        if ((theirs & ~ours) == 0) return 99;
        return s16(rt_call_caller_pops(ClampInt, c.from,
                                       u16(10 + word_of(gg::g_qorTechCount, n) - word_of(gg::g_qorTechCount, u16(human))),
                                       uint16_t{5}, uint16_t{10}));
      }
      case kCaravanType: {
        if (n == u16(human) && c.rec.has_status(CITY_AUTO_BUILD)) return 99;
        // A filled third slot means there is no room for another trade city. Otherwise trade
        // lowers the value and each filled slot adds 2: trade 8 with one slot filled gives 10 - 4
        // + 2 = 8, and the floor is 3.
        if (c.rec.trade_city(2) != kGgFreeSlot) return 99;
        int16_t v = s16(10 - trade / 2);
        if (c.rec.trade_city(0) != kGgFreeSlot) v = s16(v + 2);
        if (c.rec.trade_city(1) != kGgFreeSlot) v = s16(v + 2);
        return v < 3 ? int16_t{3} : v;
      }
      case -2: return 5;
      case -3: return shields < 3 ? 8 : 4;
      // In disorder improvements 4, 5, 11 and 14 get -4, -3, -2 and -1. Below zero they come ahead
      // of every positive value, and among themselves in that order.
      case -4: return disorder ? -4 : 99;
      case -5: return disorder ? -3 : s16(10 - trade / 2);
      case -6:
      case -10: return s16(10 - trade / 3);
      case -7: return s16(12 - 2 * word_of(gg::g_cityCorruption));
      case -8: return s16(10 - c.size() / 2 - (c.has(1) ? 4 : 0));
      // Wanted only once the city is big enough for its food: with food 4 the size must reach 10 -
      // 2 = 8, and the value is then 14 - 8 - 2 = 4. Faster growth brings the moment forward.
      case -9: return c.size() >= 10 - food / 2 ? s16(14 - c.size() - food / 2) : int16_t{99};
      case -11: return disorder ? -2 : 99;
      case -12: return s16(10 - trade / 4);
      case -14: return disorder ? -1 : 99;
      case -15:
      case -20: return s16(13 - shields / 2);
      case -16:
      case -18:
      case -21: return s16(12 - shields / 8);
      case -19: return s16(12 - shields / 5);
      case -22: {
        const uint16_t flags = gg_read16(gg::g_spaceshipFlags);
        // 99 if either the human's or this nation's low flag is set. Otherwise the human's flag
        // eight bits higher makes the part more urgent, 2 instead of 4.
        if (!human_known || (flags >> u16(human) & 1u) != 0 || (flags >> n & 1u) != 0) return 99;
        return (flags >> (u16(human) + 8u) & 1u) != 0 ? 2 : 4;
      }
      // Improvements 1, 13, 17, 23 and 24 and every wonder end here, so among them only the
      // listing order decides.
      default: return 99;
    }
  };

  // A military unit's value, or false when the type is skipped.
  const auto military_value = [&](int16_t j, int16_t& v) -> bool {
    const int16_t domain = unit_rule(j, kUnitDomain), role = unit_rule(j, kUnitRole);
    if (j == kCarrierType) return false;
    // With little food to spare, one settlers unit in the nation, or one being built in another
    // city on this body, is enough to pass the type over. With neither, it is still weighed.
    if (j == kSettlersType && food <= (government <= 1 ? 1 : 2) &&
        (active(n, kSettlersType) > 0 || c.builders(kSettlersType) > 1))
      return false;
    if (j == kFirstDefenderType && government > 1) return false;
    if (j == kNuclearType && (active(n, kNuclearType) >= 4 || building(n, kNuclearType) >= 2)) return false;
    // Enough means half the human's active bombers, rounded down: against five, two fighters
    // suffice. Against none or one, the limit is 0 and the type is always skipped.
    if (j == kFighterType &&
        ((human_known && active(n, kFighterType) + building(n, kFighterType) >= active(u16(human), kBomberType) / 2) ||
         treaty_with_human()))
      return false;
    // Air and sea types need a defence of at least 8 on this body. Their value is scaled by the
    // nation's share: defence 12, three active, one in production and a recount of 9 give 12 * 5 /
    // 10 = 6. The + 1 keeps the divisor from being zero.
    if (domain != kDomainLand) {
      const int16_t defence = body_word(gg::g_qorDefensePerContinent, n, u16(body));
      if (defence < 8) return false;
      v = vm_idiv16(mul(defence, active(n, j) + 2 * building(n, j)), s16(recount + 1));
    } else {
      v = s16(c.body_units(j) + 2 * c.builders(j));
    }
    // While the city lacks defenders only that role is weighed, and the count of units is
    // replaced: 1 for an empty square, 2 for a thinly held one, so the empty city wants it more.
    if (def != 0) {
      if (role != kRoleDefence) return false;
      v = s16(2 / def);
    }
    if (role != kRoleSettlers && role != kRoleDefence) {
      v = mul(v, 2);
      if (role != policy) v = mul(v, 2);
    }
    // Role 5 is weighed only under policy 5, so it has just missed the second doubling. In all it
    // triples: 4 becomes 8, then 24 / 2 = 12.
    if (role == kRoleTransport) {
      if (policy != 5) return false;
      v = s16(mul(3, v) / 2);
    }
    int16_t m = 16;
    // Settlers use a much smaller factor than the 16 of other types, which makes them cheaper in
    // the comparison; improvement 3 and a higher bias lower it further.
    if (j == kSettlersType) m = s16((c.has(kGranary) ? 4 : 6) - bias);
    const int16_t divisor = mul(unit_rule(j, kUnitAttack) + unit_rule(j, kUnitDefence), unit_rule(j, kUnitMoves) + 1);
    if (divisor == 0) return false;
    // Cost raises the value, strength and speed lower it. With m 16, v 2, cost 2, attack 1,
    // defence 2 and moves 1 this is 16 * 2 * 4 = 128 over 3 * 2 = 6, giving 21.
    v = vm_idiv16(mul(mul(m, v), unit_rule(j, kUnitCost) + 2), divisor);
    if (role == kRoleNavalAttack) v = mul(v, threat ? 4 : 2);
    if (domain == kDomainAir) v = mul(v, 2);
    if (recount > 120) v = mul(v, 4);
    // Doubled unless the nation is at war and either faces a threat here or has shields beyond its
    // supported units.
    if (!((threat || word_of(gg::g_citySupportedUnitCount) < shields) && gg_read16(gg::g_aiQorAtWar) != 0))
      v = mul(v, 2);
    return true;
  };

  Weighing w;
  // Entry 0 is not weighed. The current production competes only if the listing offered it again
  // under its own index.
  for (uint16_t k = 1; k < c.count; ++k) {
    const int16_t code = c.offer(k);
    int16_t v = 0;
    // Unit types 26 and 27 are weighed with the buildings, so the pick called other may be a unit.
    if (code < 0 || code == kDiplomatType || code == kCaravanType) {
      if (bias == -3) continue;
      v = other_value(code);
      const bool military_building = code == -2 || code == -8;
      // Offers that suit the situation take 10, the rest 20: improvements 2 and 8 under threat,
      // everything else in peace.
      v = mul(v, threat != military_building ? 20 : 10);
      // A bias of 0 leaves the value unchanged, 1 takes it to three quarters and -1 raises it by
      // half.
      v = vm_idiv16(mul(3, v), s16(bias + 3));
      if (c.has(kQuarterMore)) v = s16(v + v / 4);
      w.other.offer(v, k);
    } else {
      if (!military_value(code, v)) continue;
      w.military.offer(v, k);
    }
    w.best.offer(v, k);
    w.least.offer(v, k);
  }
  return w;
}

// Step 8's advisor: the frame beside the list and the recommendations of the two kinds in it.
void draw_advice(const Choice& c, FarPtr dialog, const Weighing& w, int16_t width, int16_t height, int16_t extra,
                 bool again) {
  // The frame starts at the dialog's old right edge, in the strip that run_dialog gained by
  // widening the window. Width and height are therefore those from before the widening.
  const FarPtr frame = local(c.bp, kFrameRect);
  SetRect(frame, width, 10, s16(width + extra - 10), s16(height - 10));
  const uint16_t colour = gg_read16(gg::g_monochromeMode) != 0 ? gg_read8(gg::g_monoDrawColor)
                                                                 : gg_read8(gg::g_egaToSystemColor, 4);
  rt_call_caller_pops(SetForeColor, c.from, colour);
  FrameRect(port_word(dialog, kPortDc), frame, GetStockObject(kBlackBrush));
  const struct {
    const Minimum& pick;
    uint16_t rect;
    int16_t top, bottom;
    const GameGlobal &head, &key;
  } boxes[] = {
      {w.military, kMilitaryRect, 12, s16(height / 2 - 5), again ? gg::g_strProductionMilitaryHeadAgain : gg::g_strProductionMilitaryHead,
       again ? gg::g_strProductionMilitaryKeyAgain : gg::g_strProductionMilitaryKey},
      {w.other, kOtherRect, s16(height / 2 + 5), s16(height - 12), again ? gg::g_strProductionOtherHeadAgain : gg::g_strProductionOtherHead,
       again ? gg::g_strProductionOtherKeyAgain : gg::g_strProductionOtherKey},
  };
  for (const auto& b : boxes) {
    if (b.pick.k < 0) continue;
    const FarPtr name = production_name_of(c.from, c.offer(u16(b.pick.k)));
    set_message_text(gg_addr(b.head));
    // The name is passed here and also copied to substitution slot 3 below. The copy must be
    // complete before SubstituteTextTokens runs, and it is cut so that its closing zero still fits
    // the slot.
    rt_call_caller_pops(AppendTextResource, c.from, gg_addr(b.key), name);
    const FarPtr slot = gg_addr(gg::g_textSubstParams, kNameSlot);
    uint16_t n = 0;
    while (n + 1u < gg::g_textSubstParams.element_bytes && vm_read8(vm_far_add(name, n)) != 0) ++n;
    vm_copy_far(slot, name, n);
    vm_write8(vm_far_add(slot, n), 0);
    rt_call_caller_pops(SubstituteTextTokens, c.from);
    const FarPtr rect = local(c.bp, b.rect);
    SetRect(rect, s16(width + 2), b.top, s16(width + extra - 12), b.bottom);
    const auto box = static_cast<uint16_t>(
        rt_call_caller_pops(TextBoxSetup, c.from, gg_addr(gg::g_messageText), rect, local(c.bp, kGrowth)));
    rt_call_caller_pops(TextBoxDrawAndClose, c.from, box, uint16_t{1});
  }
}

// Step 8's dialog: the list until OK, a double click, Enter, Cancel or Escape.
int16_t run_dialog(Choice& c, FarPtr dialog, const Weighing& w) {
  const uint16_t window = port_word(dialog, 0);
  rt_call_caller_pops(SetQorFont, c.from, kBoxFont);
  const bool advice = (gg_read16(gg::g_gameOptions) & kOptionAdvice) != 0 && (w.military.k >= 0 || w.other.k >= 0);
  const FarPtr r = vm_far_add(dialog, kPortRect);
  const int16_t width = s16(vm_read16(vm_far_add(r, 4)) - vm_read16(r));
  const int16_t height = s16(vm_read16(vm_far_add(r, 6)) - vm_read16(vm_far_add(r, 2)));
  // Room for the advice: a dialog wider than 312 is brought to a total of 512, so 400 gains 112; a
  // narrower one gains 200.
  const int16_t extra = width > 312 && width < 32568 ? s16(512 - width) : int16_t{200};
  if (advice) {
    rt_call_caller_pops(SizeWindow, c.from, dialog, u16(width + extra), u16(height), uint16_t{0});
    rt_call_caller_pops(MoveWindowPortTo, c.from, dialog, uint16_t{0}, uint16_t{0});
    draw_advice(c, dialog, w, width, height, extra, false);
  }
  ShowWindow(window, kSwShow);
  SetFocus(c.list);
  for (uint16_t k = 1; k < c.count; ++k)
    if (c.offer(k) == c.rec.production_code()) {
      // Row k - 1, as the list box has no row for entry 0. If the current production is no longer
      // offered, nothing is selected and OK without a choice keeps it.
      SendMessage(c.list, kW16LbSetCurSel, u16(k - 1), 0);
      break;
    }
  const FarPtr result = local(c.bp, kResult);
  int16_t chosen = c.offer(0);
  for (;;) {
    rt_call_caller_pops(RunModalDialogLoop, kLoopCallReturn, dialog, result);
    const int16_t row = s16(SendMessage(c.list, kW16LbGetCurSel, 0, 0));
    chosen = row >= 0 && row + 1 < c.count ? c.offer(u16(row + 1)) : c.offer(0);
    const uint16_t control = vm_read16(result);
    if (control == kOkItem || control == kCancelItem) break;
    // Only OK and Cancel end the dialog. The lexicon item opens the entry for the selected row and
    // then goes round again with the list as it was.
    if (control != kLexiconItem) continue;
    if (chosen < 0) rt_call_caller_pops(ShowQorlexiconEntry, kLexiconCallReturn, u16(-chosen), kLexiconImprovements);
    else rt_call_caller_pops(ShowQorlexiconEntry, kLexiconCallReturn, u16(chosen), kLexiconUnits);
    rt_call_caller_pops(RefreshCityScreenWindow, c.from);
    // The dialog has to be the current port again before the advice is redrawn, since the city
    // screen was refreshed in between.
    rt_call_caller_pops(SetCurrentPort, c.from, dialog);
    if (advice) draw_advice(c, dialog, w, width, height, extra, true);
  }
  rt_call_caller_pops(GR_DialogClose, c.from, dialog);
  gr_set_screen_font(1);
  // Cancel returns the current production even if another row is highlighted. The result word is
  // in the caller's frame, so it can still be read after the dialog has closed.
  return vm_read16(result) == kCancelItem ? c.offer(0) : chosen;
}

// Step 2: the dialog with its title and its list's font; false when it does not open.
bool open_dialog(Choice& c, FarPtr dialog_var) {
  vm_write8(gg_addr(gg::g_messageText), 0);
  rt_call_caller_pops(AppendCityName, c.from, c.city);
  append_message_text(gg_addr(gg::g_strProductionTitleTail));
  // Only the low byte of the answer tells of failure; anything but zero in it means there is no
  // dialog to fill or close.
  if ((rt_call_caller_pops(GR_DialogOpen, kOpenCallReturn, kTemplate, kOpenFlags, dialog_var) & 0xFFu) != 0) return false;
  const uint16_t window = port_word(vm_read32(dialog_var), 0);
  const uint16_t font = gg_read16(gg::g_qorFonts, kDialogFontNumber);
  const uint16_t title = GetDlgItem(window, kTitleItem);
  SendMessage(title, kWmSetFont, font, 0);
  // The city text is appended to the caption the template already has. At most 59 characters are
  // read, and the copy stops so that caption, text and closing zero fit in 100 bytes.
  const FarPtr text = local(c.bp, kTitle);
  GetWindowText(title, text, kTitleChars);
  const auto length = static_cast<uint16_t>(rt_call_caller_pops(rt16::strlen, c.from, text));
  const FarPtr message = gg_addr(gg::g_messageText);
  uint16_t n = 0;
  while (length + n + 1u < kTitleBytes && vm_read8(vm_far_add(message, n)) != 0) ++n;
  vm_copy_far(vm_far_add(text, length), message, n);
  vm_write8(vm_far_add(text, length + n), 0);
  SetWindowText(title, text);
  c.list = GetDlgItem(window, kListItem);
  SendMessage(c.list, kWmSetFont, font, 0);
  return true;
}

}  // namespace

// Returns a unit type, a negated improvement, 99 to leave production alone, or -1 when a computer
// city has no production set. It stores nothing in the city record itself; the caller acts on the
// answer.
uint32_t ChooseCityProduction(uint32_t ret, uint16_t nation, uint16_t city) {
  return fr_framed(VM_FN(ChooseCityProduction), ret, [&](uint16_t bp) {
    Choice c{bp, nation, city, VM_FROM(ChooseCityProduction), city_record(city)};
    rt_call_caller_pops(ProcessCity, c.from, city, u16(-1));
    set_local_word(bp, kOffers, 0, c.rec.production_code());
    const bool human = (gg_read16(gg::g_humanQorsMask) >> nation & 1u) != 0;
    const bool dialog_wanted = human && !c.rec.has_status(CITY_AUTO_BUILD);
    const FarPtr dialog_var = local(bp, kDialogVar);
    if (dialog_wanted && !open_dialog(c, dialog_var)) return rt_set_ax(u16(kKeepProduction));
    list_units(c);
    list_improvements(c);

    const int16_t body = c.body_of(c.rec.x(), c.rec.y());
    // Saved before recount_units overwrites it; give_back restores it on the gated return and
    // again after the weighing.
    set_local_word(bp, kSavedCount, 0, word_of(gg::g_qorUnitCount, nation));
    const int16_t recount = recount_units(c, body);
    const auto give_back = [&] { gg_write16(gg::g_qorUnitCount, nation, u16(local_word(bp, kSavedCount, 0))); };
    int16_t gate = 0;
    // Two cases skip the weighing. A nation other than the human's with no units counted and
    // government 0 or 1 gets type 1. Failing that, nation 0 gets type 7 once advance 56 has been
    // discovered, and type 3 before.
    if (recount == 0 && nation != gg_read16(gg::g_humanPlayer) && word_of(gg::g_government, nation) <= 1) gate = 1;
    else if (nation == 0) gate = discovered(kBarbarianAdvance) ? 7 : 3;
    if (gate != 0) {
      give_back();
      if (c.list != 0) rt_call_caller_pops(GR_DialogClose, c.from, vm_read32(dialog_var));
      return rt_set_ax(u16(gate));
    }
    const Weighing w = weigh(c, body, recount);
    give_back();

    if (!human) {
      if (c.rec.production_code() == kNone) return rt_set_ax(u16(kNone));
      if (w.best.k >= 0) return rt_set_ax(u16(c.offer(u16(w.best.k))));
      // Nothing is wanted: the city keeps what it builds, unless that is a building it now has or a
      // wonder built elsewhere, which would be refused every turn from now on; then the least
      // unwanted offer, or the first when the weighting passed over them all.
      bool offered = c.offer(0) >= 0 || c.count == 1;
      for (uint16_t k = 1; k < c.count && !offered; ++k) offered = c.offer(k) == c.offer(0);
      if (offered) return rt_set_ax(u16(c.offer(0)));
      return rt_set_ax(u16(c.offer(w.least.k < 0 ? 1u : u16(w.least.k))));
    }
    // An automatically built city of a human player takes only from the non-military picks, and
    // only at a value of 500 or less; otherwise it keeps its production.
    if (!dialog_wanted)
      return rt_set_ax(u16(w.other.k < 0 || w.other.value > kAutoLimit ? kKeepProduction : c.offer(u16(w.other.k))));
    return rt_set_ax(u16(run_dialog(c, vm_read32(dialog_var), w)));
  });
}

uint32_t AppendTurnsToComplete(uint32_t ret, uint16_t city, uint16_t cost) {
  return fr_framed(VM_FN(AppendTurnsToComplete), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AppendTurnsToComplete);
    const auto clamp = [&](int32_t v, int16_t low, int16_t high) {
      return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
    };
    // Held to at least 1, so a city without surplus shields shows a long time rather than dividing
    // by zero.
    const int16_t surplus = clamp(word_of(gg::g_cityShieldTotal) - word_of(gg::g_cityShieldSupport), 1, 99);
    const int16_t stock = s16(city_record(city).shields());
    // Rounds up: cost 4 is 40 shields, and with 15 in stock and a surplus of 5 this is 24 / 5 + 1
    // = 5 turns. A full stock still shows 1 turn, and 999 is the most shown.
    const int16_t turns = clamp(vm_idiv16(s16(mul(10, s16(cost)) - stock - 1), surplus) + 1, 1, 999);
    append_message_text(gg_addr(gg::g_strTurnsHead));
    append_number(from, turns);
    append_message_text(gg_addr(turns == 1 ? gg::g_strTurnsSingular : gg::g_strTurnsPlural));
  });
}

// Runs an open dialog by replacing its window procedure and polling messages until
// ModalDialogSubclassProc puts an item number in g_dialogResult. That word is the only link
// between the two and is cleared before the loop, so an earlier dialog's answer cannot end this
// one.
uint32_t RunModalDialogLoop(uint32_t ret, FarPtr dialog, FarPtr result) {
  return fr_framed(VM_FN(RunModalDialogLoop), ret, [&](uint16_t) {
    const uint16_t window = port_word(dialog, 0);
    const FarPtr subclass = MakeProcInstance(kSubclassProcAddress, gg_word(gg::g_hInstance));
    const auto previous = static_cast<uint32_t>(SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(subclass)));
    gg_set_word(gg::g_dialogResult, 0);
    while (gg_word(gg::g_dialogResult) == 0)
      if (PeekMessage(gg_addr(gg::g_msg), window, 0, 0, kPmRemove) != 0) IsDialogMessage(window, gg_addr(gg::g_msg));
    vm_write16(result, gg_word(gg::g_dialogResult));
    // The old procedure goes back before the instance thunk is freed; the other way round, the
    // window would still point at freed code.
    SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(previous));
    FreeProcInstance(subclass);
    return rt_set_ax(0);
  });
}

uint32_t ModalDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(ModalDialogSubclassProc), ret, [&](uint16_t) -> uint32_t {
    if (msg == kWmChar || msg == kW16WmCommand) {
      uint16_t ending = 0;
      if (msg == kWmChar && wparam == kEnterKey) ending = kOkItem;
      else if (msg == kWmChar && wparam == kEscapeKey) ending = kCancelItem;
      else if (wparam == kOkItem || wparam == kCancelItem || wparam == kLexiconItem) ending = wparam;
      else if (wparam == kListItem && (lparam >> 16) == kDoubleClick) ending = kOkItem;
      if (ending != 0) {
        gg_set_word(gg::g_dialogResult, ending);
        return rt_set_dx_ax(1);
      }
    }
    // Everything that does not end the dialog gets the default dialog handling; the replaced
    // procedure is not called while the loop runs.
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

// Must have run before RunModalDialogLoop is used, so that window messages sent to the subclass
// address find this routine.
void cities_install_dialog_procs() { game_routines.window_procs[kGameModalDialogSubclassProc] = ModalDialogSubclassProc; }
