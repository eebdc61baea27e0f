// Code segment 1030: the city's turn (ProcessCity, one body for the turn, the city screen and the
// compute-only call, its shared values in its own frame), a square's yields for the current city and the wonders in effect, the worked
// square's accounting with its icons on the city screen, the specialists' two-bit slots and the
// happy and unhappy counts held within the city's size. A wonder entry other than a city number
// (-1, 128 for a destroyed city, or damaged data) has no owner rather than reading past the city
// table. The radius columns are not wrapped: a square past the map's side yields nothing.
#include "game/cities/cities_turn.h"

#include <bit>
#include <cstring>

#include "game/ai/ai_production.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_destroy.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_turn_frame.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_standins.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_nations.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using namespace city_turn_frame;

// Terrain numbers index the terrain tables directly. A square with a special resource reads its
// yields from the entry kSpecialOffset further on, so terrain 2 with a special uses entry 14,
// while its improvement rules are still read from entry 2.
constexpr uint16_t kTerrainGrassland = 2, kTerrainRiver = 11, kTerrainOcean = 10, kSpecialOffset = 12;
constexpr uint16_t kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10, kPollution = 0x40;
// The standard improvements assumed while the map's do not count (bit 1 of g_gameRuleFlags clear).
constexpr uint16_t kRuleMapImprovements = 0x0002;
constexpr uint16_t kAssumedPlains = kIrrigation, kAssumedRoadedLand = kIrrigation | kRoad,
                   kAssumedHighLand = kMine | kRoad;
// Byte offsets inside table entries. The yields are signed bytes, one for each yield kind, read at
// kTerrainFoodField plus the kind; the two rule fields are 16-bit words of the terrain's
// improvement rules.
constexpr uint32_t kTerrainFoodField = 2, kRuleIrrigateField = 0, kRuleMineField = 4;
constexpr uint16_t kWonderTradeBonus = 3;
constexpr int16_t kNoCity = -1;
// The five calls of NormalizeCityHappiness return to these, one for each stage; the presentations
// tell the happiness panel's rows apart by them.
constexpr uint32_t kCityHappinessSites[5] = {0x1030381A, 0x1030386E, 0x10303AD6, 0x10303DA3, 0x10303EC0};
constexpr uint16_t kGovernmentPenaltyAbove = 1, kGovernmentTradeBonus = 4, kCelebrationTradeBonus = 2;

// The city screen's map: cell k's top-left corner at (262 + 24 dx, 92 + 24 dy) of the 512 x 320
// screen, icon shapes 3-5 for the three kinds and 8 for a square that yields nothing.
constexpr int16_t kCellCentreX = 262, kCellCentreY = 92, kCellSide = 24;
constexpr uint16_t kIconFirstShape = 3, kIconNothingShape = 8, kIconKeyHigh = 0x1200;
constexpr int16_t kIconRowWrap = 11, kIconRowHeight = 11;
// Added to a square's x to reach the second area of the screen buffer, where the number of the
// nation working the square is kept as a pixel: square (10, 7) is noted at (90, 7).
constexpr uint16_t kWorkingNationColumn = 80;
// The radius tables hold 21 offsets. Index 20, the last, is the city's own square and gets special
// treatment in enter_city and choose_squares, so the order of the tables matters.
constexpr uint16_t kRadiusSquares = 21;
// Eight slots of two bits each fill 16 bits. A city may have more free citizens than slots; see
// GetCitySpecialistType for what the surplus ones count as.
constexpr uint16_t kSpecialistSlots = 8;
constexpr int16_t kMostWorkers = 99;
constexpr uint16_t kMessageX = 100, kMessageY = 80;

int16_t word_of(uint32_t v) { return s16(v); }

// Whether one of nations 1-7 knows the advance that ends the wonder; the barbarians are not asked.
bool obsolete(uint32_t from, uint16_t wonder) {
  const uint16_t advance = gg_read16(gg::g_wonderObsoleteAdvance, wonder);
  uint16_t n = 1;
  // The questions before the one that ends the run, answered without their calls: a leaf's call
  // from here leaves what the one after it overwrites.
  if (player_knows_advance_unwatched())
    while (n < kGgNations - 1 && !player_knows_advance(n, advance)) ++n;
  // When the scan above ran, it stopped at the first nation that knows the advance, or at the last
  // nation without asking about it. This loop then makes a single real call, whose answer decides.
  // When the calls are watched, n is still 1 and the nations are asked in turn until one knows it.
  for (; n < kGgNations; ++n)
    if (knows(from, n, advance)) return true;
  return false;
}

CityRecord current_city() { return city_record(gg_read16(gg::g_currentCity)); }

}  // namespace

namespace {

// Improvement numbers count from 1: number n is bit n - 1 of the record's improvements, which is
// how enter_city tests kPalace in a neighbour's record.
constexpr uint16_t kPalace = 1, kGranary = 3, kSizeCapLifter = 9, kPollutionGuard = 13;
constexpr uint16_t kFactory = 15, kPlant = 16, kPowerA = 19, kPowerB = 20, kPowerC = 21, kCleanPower = 18;
constexpr uint16_t kPowerWonder = 15;
constexpr uint16_t kMarketplace = 5, kLibrary = 6, kCourthouse = 7, kBank = 10, kUniversity = 12;
constexpr uint16_t kScienceWonder = 12, kDoublingWonder = 10;
constexpr uint16_t kImprovement4 = 4, kImprovement11 = 11, kImprovement14 = 14;
constexpr uint16_t kAdvance25 = 25, kAdvance26 = 26, kAdvance29 = 29;
constexpr uint16_t kWonder2 = 2, kWonder6 = 6, kWonder9 = 9, kWonder11 = 11, kWonder13 = 13, kWonder16 = 16,
                   kWonder21 = 21;
// Martial law follows at most 31 units of the stack on the city's square, and at most 3 of the
// armed ones found quiet a citizen.
constexpr int16_t kMartialLawLook = 31, kMartialLawUnits = 3;
constexpr uint16_t kUnitNameList = 132, kDisbandPicture = 3;
constexpr int16_t kRunawayScore = -999;
constexpr int16_t kGovernmentDistanceFixed = 3, kFixedCapitalDistance = 10, kGovernmentNoCorruption = 5;
// Knowing one of these adds 1 to the population's pollution factor, which therefore runs from 0 to
// 4; a city with improvement 13 keeps 0 whatever its nation knows.
constexpr uint16_t kPollutionAdvances[] = {35, 58, 41, 60};
constexpr int16_t kNoCapital = 32, kNeighbourReach = 6, kShieldStockLimit = 1000;
constexpr uint16_t kRuleUnitSupport = 0x0002, kRuleSizeCap = 0x0004;
// Unit types below 26 count towards the city's support, and types from 26 up are passed over by
// both counts of supported units. Type 0 is below the limit, so settlers are counted there and in
// their own tally as well.
constexpr uint16_t kFreeUnitTypes = 26, kSettlers = 0, kDomainAir = 1;
constexpr uint32_t kUnitTypeDomain = 2, kUnitTypeAttack = 8;
constexpr uint16_t kMessagePicture = 4, kStarveSound = 36, kStopSound = 1;
constexpr int16_t kSizeCap = 10;
constexpr uint16_t kLuxurySpecialist = 3;

// The entry state: the taken-square grid, the distance to the capital and the squares the
// neighbouring cities work, the owner, the saved map view, the government, the pollution factor
// and the specialists the record asks for.
void enter_city(CityTurn& t) {
  // These globals and frame words are read by the later steps and by functions that take no city
  // argument, such as GetSquareYield and the specialist calls, so g_currentCity and g_cityOwner
  // must be set here before any of them runs.
  gg_set_word(gg::g_cityInfoPanelMode, 0);
  t.set(kFrameListFirst, 0);
  t.set(kFrameListCount, 0);
  for (uint32_t cell = 0; cell < kGridCells; ++cell) t.set_taken(cell, 0);
  gg_set_word(gg::g_currentCity, t.city);
  const CityRecord& c = t.rec;
  t.set(kFrameX, c.x());
  t.set(kFrameY, c.y());
  // The city with the palace is at distance 0 from the capital. Others start at 32, which the loop
  // below lowers to the nearest palace city of the same owner; a nation without a palace keeps 32,
  // and split_trade charges corruption for it.
  gg_set_word(gg::g_cityDistanceToCapital, u16(c.has_improvement(kPalace) ? 0 : kNoCapital));
  const int16_t stock = s16(c.shields());
  // A stock outside 0 to 999 is thrown away rather than clamped: 1000 or a negative value becomes
  // 0, while 999 is kept.
  if (stock >= kShieldStockLimit || stock < 0) c.set_shields(0);
  // While the distances are unwatched, every other city's but the last one's is measured on the
  // host and only the last one's call is made: the loop calls nothing else, so the stack, the levels
  // and AX end as all the calls would leave them.
  // Then the records are read from their host bytes too, when the table lies whole there: the loop
  // writes no record, so the city's own square and owner are read once.
  const bool unwatched = units_distances_unwatched();
  const uint8_t* rows = unwatched ? vm_try_host(gg_addr(gg::g_cities), gg::g_cities.bytes()) : nullptr;
  const uint8_t cx = c.x(), cy = c.y(), owner = c.owner();
  uint16_t last_other = 0xFFFF;
  // The last such city is found from the table's end: the table is nearly full late in a game.
  if (unwatched)
    for (auto other = static_cast<uint16_t>(gg::g_cities.count); other-- > 0;)
      if (other != t.city && (rows != nullptr ? rows[other * gg::g_cities.element_bytes + CityRecord::k_status] != kGgFreeSlot
                                              : !city_record(other).is_free())) {
        last_other = other;
        break;
      }
  for (uint16_t other = 0; other < gg::g_cities.count; ++other) {
    if (other == t.city) continue;
    const CityRecord o = city_record(other);
    uint8_t ox, oy, other_owner;
    uint32_t improvements;
    if (rows != nullptr) {
      const uint8_t* r = rows + other * gg::g_cities.element_bytes;
      if (r[CityRecord::k_status] == kGgFreeSlot) continue;
      ox = r[CityRecord::k_x];
      oy = r[CityRecord::k_y];
      other_owner = r[CityRecord::k_owner];
      std::memcpy(&improvements, r + CityRecord::k_improvements, 4);
    } else {
      if (o.is_free()) continue;
      ox = o.x();
      oy = o.y();
      other_owner = o.owner();
      improvements = o.improvements();
    }
    const int16_t d = unwatched && other != last_other
                          ? units_map_distance(cx, ox, cy, oy)
                          : s16(rt_call_caller_pops(MapDistance, t.from, uint16_t{cx}, uint16_t{ox}, uint16_t{cy},
                                                    uint16_t{oy}));
    const bool palace = (improvements >> (kPalace - 1) & 1u) != 0;
    // The palace test comes before the reach test below, because a capital is usually much farther
    // away than the six squares within which neighbours' worked squares are looked at.
    if (other_owner == owner && palace && d < word_at(gg::g_cityDistanceToCapital))
      gg_set_word(gg::g_cityDistanceToCapital, u16(d));
    if (d >= kNeighbourReach) continue;
    const uint32_t worked = o.worked_squares();
    for (uint32_t k = 0; k < kRadiusSquares; ++k) {
      // A neighbour's own square counts as taken even when its bit is clear, so no city can work
      // the square another city stands on.
      if ((worked >> k & 1u) == 0 && k != kRadiusSquares - 1) continue;
      // The neighbour's square is turned into an offset from this city. With this city at (10,
      // 10), a neighbour at (13, 10) and a radius offset of (-2, 0), dx is 13 - 2 - 10 = 1 and dy
      // is 0, so grid cell (1, 0) is taken. Offsets beyond 2 either way fall outside the grid and
      // are dropped.
      const int32_t dx = ox + s16(gg_read16(gg::g_cityRadiusDX, k)) - cx;
      const int32_t dy = oy + s16(gg_read16(gg::g_cityRadiusDY, k)) - cy;
      if (dx > -3 && dx < 3 && dy > -3 && dy < 3) t.set_taken(grid_cell(dx, dy), 1);
    }
  }
  // Cleared after the loop, since a neighbour's radius may have covered this city's square, and
  // scan_squares would otherwise block the city from working its own centre.
  t.set_taken(kGridCentre, 0);
  gg_set_word(gg::g_cityOwner, c.owner());
  gg_set_word(gg::g_cityRadiusSquareCount, kRadiusSquares);
  // The map view is saved before AddWorkedSquareYields, in the city screen's mode, moves it to put
  // the city in the middle.
  t.set(kFrameViewLeft, word_at(gg::g_mapViewLeft));
  t.set(kFrameViewTop, word_at(gg::g_mapViewTop));
  t.set(kFrameGovernment, s16(gg_read16(gg::g_government, c.owner())));
  int16_t factor = 0;
  if (!c.has_improvement(kPollutionGuard))
    for (const uint16_t advance : kPollutionAdvances)
      if (knows(t.from, c.owner(), advance)) ++factor;
  gg_set_word(gg::g_cityPopPollutionFactor, u16(factor));
  // The specialists asked for sit above the square bits in the same 32-bit field; ProcessCity
  // packs them there again once the citizens are placed.
  gg_set_word(gg::g_citySpecialistCount, u16(static_cast<int32_t>(c.worked_squares()) >> CityRecord::kSpecialistShift));
}

// What one unit of cost is worth in food or shields: 10 for a human. A computer player pays less
// as the difficulty rises, and 2 less again while the human holds rank 7 at difficulty 2 or more.
// At difficulty 3 that is 16 - 6 = 10, or 14 - 6 = 8 against a leading human.
int16_t cost_factor(const CityTurn& t) {
  if (t.human_owner()) return 10;
  const int16_t difficulty = word_at(gg::g_difficultyLevel);
  // Without a human (slot -1) no human leads the ranking.
  const uint16_t human = gg_read16(gg::g_humanPlayer);
  const bool human_leads = word_at(gg::g_gameYear) >= 0 && human < kGgNations &&
                           gg_read16(gg::g_qorRank, human) == 7 && difficulty >= 2;
  return s16((human_leads ? 14 : 16) - 2 * difficulty);
}

// Starvation and growth at the start of the turn; false when the city starved away.
bool starve_or_grow(CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const FarPtr message = gg_addr(gg::g_messageText);
  // The food box is read as signed: store_food may leave it below zero at the end of one turn, and
  // the shortage is paid here at the start of the next.
  if (s16(c.food()) < 0) {
    // The first settlers in slot order that belong to this city starve in place of a citizen; -1
    // means there are none and the city itself shrinks.
    int16_t settler = -1;
    for (uint16_t s = 0; s < kGgUnitSlots && settler < 0; ++s) {
      const UnitRecord u = unit_record(owner, s);
      if (u.type() == kSettlers && u.home_city() == t.city) settler = static_cast<int16_t>(s);
    }
    if (t.human_owner()) {
      rt_call_caller_pops(rt16::strcpy, t.from, message, gg_addr(gg::g_strCityStarvesNews));
      rt_call_caller_pops(AppendCityName, t.from, t.city);
      rt_call_caller_pops(rt16::strcat, t.from, message,
                          gg_addr(settler >= 0 ? gg::g_strSettlerStarves : gg::g_strCityShrinks));
      rt_call_caller_pops(PlaySoundEffect, t.from, kStarveSound, uint16_t{1});
      rt_call_caller_pops(ShowNewspaper, t.from, t.city);
      rt_call_caller_pops(PlaySoundEffect, t.from, kStopSound, uint16_t{1});
    }
    if (settler >= 0) {
      rt_call_caller_pops(DeleteUnit, t.from, owner, u16(settler));
    } else {
      c.set_size(c.size() - 1u);
      // A city that falls to size 0 is destroyed, and false makes ProcessCity leave at once,
      // before any later step uses the record of a city that is gone.
      if (c.size() == 0) {
        rt_call_caller_pops(DestroyCity, t.from, t.city, u16(t.x()), u16(t.y()));
        rt_call_caller_pops(CheckQorvaniaDestroyed, t.from, owner, uint16_t{0});
        return false;
      }
    }
    // The debt is wiped, not carried over, so one shortage costs one unit or one citizen.
    c.set_food(0);
    rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, t.from, u16(t.x()), u16(t.y()));
  }
  // The box to fill is the cost factor times the size plus one. A human city of size 4 needs 10 *
  // 5 = 50 food; with improvement 3 it starts size 5 with 5 * 5 + 5 = 30 food, half of the 60 it
  // needs next, and without it with none.
  if (s16(c.food()) >= s16(u16(t.get(kFrameCostFactor) * (t.size() + 1)))) {
    c.set_size(c.size() + 1u);
    // The box kept by improvement 3 is that of the grown size, even when the cap cuts it back: 60 at 10.
    c.set_food(c.has_improvement(kGranary) ? u16(5 * t.size() + 5) : 0);
    // Growth past 10 without improvement 9 is undone after the food has been spent, so a capped
    // city empties its box, or falls back to the kept part, each time it fills.
    if (t.size() > kSizeCap && !c.has_improvement(kSizeCapLifter) &&
        (gg_read16(gg::g_gameRuleFlags) & kRuleSizeCap) != 0) {
      c.set_size(c.size() - 1u);
      if (t.human_owner()) {
        gg_set_word(gg::g_messagePicture, kMessagePicture);
        vm_write8(message, 0);
        rt_call_caller_pops(AppendCityName, t.from, t.city);
        rt_call_caller_pops(rt16::strcat, t.from, message, gg_addr(gg::g_strCitySizeCapped));
        rt_call_caller_pops(ShowTextDialog, t.from, message, kMessageX, kMessageY);
      }
    }
    rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, t.from, u16(t.x()), u16(t.y()));
  }
  return true;
}

// The first count of the units the city supports.
void count_support(const CityTurn& t) {
  // The tallies are zeroed here because they are globals left from the last city. choose_squares
  // weighs shields against this support figure, so the count has to come before the placement.
  for (const GameGlobal* g : {&gg::g_cityMilitaryUnitsAway, &gg::g_citySupportedUnitCount, &gg::g_cityShieldSupport,
                              &gg::g_citySupportedSettlers})
    gg_set_word(*g, 0);
  for (uint32_t k = 0; k < 2; ++k)
    if (t.rec.stored_unit(k) != kGgFreeSlot) add_word(gg::g_citySupportedUnitCount, 1);
  // Stored units are free up to the city's size; size 1 with two stored units costs 1 shield. They
  // fill the free places first, so the units counted below find fewer left.
  if (t.size() < word_at(gg::g_citySupportedUnitCount))
    gg_set_word(gg::g_cityShieldSupport, u16(word_at(gg::g_citySupportedUnitCount) - t.size()));
  // From government 2 up, with the rule bit set, a counted unit costs a shield even within the
  // free places. With nothing stored, size 3 and five units cost 2 shields without this rule and 5
  // with it.
  const bool rule_support = t.get(kFrameGovernment) >= 2 && (gg_read16(gg::g_gameRuleFlags) & kRuleUnitSupport) != 0;
  const uint16_t owner = t.rec.owner();
  // The nation's rows from their host bytes while no stop address is set and they lie whole there:
  // the count calls nothing and writes no unit, so most slots, another city's or free, are passed
  // over on a plain load of their type and home.
  const uint8_t* rows = vm_stop_entry == 0 && owner < kGgNations
                            ? vm_try_host(gg_addr(gg::g_units, owner * kGgUnitSlots), kGgUnitSlots * gg::g_units.element_bytes)
                            : nullptr;
  for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
    if (rows != nullptr) {
      const uint8_t* r = rows + s * gg::g_units.element_bytes;
      // The same test as the one on the record below, made on the raw bytes so that most slots
      // never need a record.
      if (r[UnitRecord::k_type] == kGgFreeSlot || r[UnitRecord::k_home_city] != t.city) continue;
    }
    const UnitRecord u = unit_record(owner, s);
    if (u.type() == kGgFreeSlot || u.home_city() != t.city) continue;
    if (u.type() < kFreeUnitTypes) {
      add_word(gg::g_citySupportedUnitCount, 1);
      if (word_at(gg::g_citySupportedUnitCount) > t.size()) add_word(gg::g_cityShieldSupport, 1);
      else if (rule_support) add_word(gg::g_cityShieldSupport, 1);
      const FarPtr type = gg_addr(gg::g_unitTypes, u.type());
      if (vm_read16(vm_far_add(type, kUnitTypeAttack)) != 0) {
        // An armed unit counts as away when it is not on the city's square; an armed air unit
        // counts even when it is. settle_happiness turns this tally into unhappy citizens under
        // governments from 4 up, and score_government lowers a score by it.
        const bool home = u.x() == t.rec.x() && u.y() == t.rec.y();
        if (vm_read16(vm_far_add(type, kUnitTypeDomain)) == kDomainAir || !home)
          add_word(gg::g_cityMilitaryUnitsAway, 1);
      }
    }
    if (u.type() == kSettlers) add_word(gg::g_citySupportedSettlers, 1);
  }
}

// Which radius squares this city may not work: unknown to its nation, held by another nation's
// units, or worked by a neighbour. A square off the map is blocked before any lookup. The squares'
// queries are the only calls, so they are answered on the host while unwatched and their last calls
// made as the scan ends.
void scan_squares(const CityTurn& t) {
  // Results go to two places: blocked, by radius index, steers choose_squares, and taken, by grid
  // cell, is shared with the marks enter_city made for neighbours. The order matters, as the taken
  // test reads marks set just before it.
  UnitsSquareCalls squares(t.from);
  gg_set_word(gg::g_cityRadiusHasHumanUnit, 0);
  const int16_t owner = t.owner();
  for (uint32_t k = 0; k < kRadiusSquares; ++k) {
    const int16_t dx = s16(gg_read16(gg::g_cityRadiusDX, k)), dy = s16(gg_read16(gg::g_cityRadiusDY, k));
    const int16_t sx = s16(t.x() + dx), sy = s16(t.y() + dy);
    bool blocked = false;
    // The map test comes first because the visibility index sx * 50 + sy means nothing for a
    // square off the map: (3, -1) would read the byte of (2, 49).
    if (!squares.on_map(u16(sx), u16(sy))) {
      blocked = true;
    } else {
      // Each nation has one bit in the visibility byte, at its own number. Nation 0 is exempt and
      // may work squares whatever the byte says.
      if (owner != 0 && (gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(sx * 50 + sy)) >> owner & 1u) == 0)
        blocked = true;
      const int16_t there = s16(squares.unit_nation(u16(sx), u16(sy)));
      if (there != -1 && there != owner) {
        t.set_taken(grid_cell(dx, dy), 1);
        blocked = true;
        // This flag keeps choose_squares from placing the citizens of a computer player's city
        // anew. It concerns units of another nation, so a human city is not flagged by its own
        // units.
        if (there == word_at(gg::g_humanPlayer)) gg_set_word(gg::g_cityRadiusHasHumanUnit, 1);
      }
      if (t.taken(grid_cell(dx, dy))) blocked = true;
    }
    t.set_blocked(k, blocked ? 1 : 0);
    // Dropping the bit from the record keeps a square lost since the last turn out of the squares
    // choose_squares tries to keep, and frees its citizen for another.
    if (blocked) t.rec.set_worked_square_bits(t.rec.worked_square_bits() & ~(1u << k));
  }
}

// The automatic placement of the citizens: kept squares first, then the city square, a food-first
// pass and a weighted pass; what is left over becomes specialists. Answers the citizens left.
int16_t choose_squares(CityTurn& t, uint32_t& mask) {
  const CityRecord& c = t.rec;
  // The totals start from zero here because AddWorkedSquareYields adds to them; running the
  // placement again without this would count squares twice.
  for (uint32_t kind = 0; kind < gg::g_cityYields.count; ++kind) gg_write16(gg::g_cityYields, kind, 0);
  const auto work = [&](uint32_t k, int16_t& remaining) {
    // Working a square blocks it, so neither pass can pick it again. The yields are added at once,
    // as the next choice depends on the new totals.
    t.set_blocked(k, 1);
    rt_call_caller_pops(AddWorkedSquareYields, t.from, t.city, u16(k), t.mode);
    remaining = s16(remaining - 1);
    mask |= 1u << k;
  };
  int16_t remaining;
  mask = 0;
  // A computer player's city comes up for a fresh placement once in four turns, staggered by city
  // number: city 5 has slot 0 when the turn's low two bits are 3, since (3 + 5) & 3 = 0.
  const uint16_t turn_slot = u16(((gg_read16(gg::g_gameTurn) & 3u) + t.city) & 3u);
  const bool human_nation = (gg_read16(gg::g_humanQorsMask) >> c.owner() & 1u) != 0;
  bool from_scratch = !human_nation && turn_slot == 0 && !c.has_status(CITY_DISORDER) &&
                      word_at(gg::g_cityRadiusHasHumanUnit) == 0;
  if (from_scratch) {
    // One more square than the size, because the city's own square is worked without a citizen:
    // size 4 works up to 5 squares.
    remaining = s16(t.size() + 1);
  } else {
    const uint32_t kept = c.worked_square_bits();
    remaining = s16(t.size() + 1 - std::popcount(kept));
    // More squares kept than the city can work: size 3 may work 4, so 5 kept bits give -1. None of
    // the kept squares is worked then; the count is reset and the passes below place everybody
    // again. A human is told of it, and asked to the city screen, just in the city's turn.
    if (remaining < 0) {
      if (t.turn() && t.human_owner()) {
        const FarPtr message = gg_addr(gg::g_messageText);
        rt_call_caller_pops(rt16::strcpy, t.from, message, gg_addr(gg::g_strTooManyWorkersHead));
        rt_call_caller_pops(AppendCityName, t.from, t.city);
        rt_call_caller_pops(rt16::strcat, t.from, message, gg_addr(gg::g_strTooManyWorkersTail));
        gg_set_word(gg::g_messagePicture, kMessagePicture);
        rt_call_caller_pops(ShowTextDialog, t.from, message, kMessageX, kMessageY);
        gg_set_word(gg::g_requestCityScreen, 1);
      }
      remaining = s16(t.size() + 1);
    } else {
      remaining = s16(t.size() + 1);
      for (uint32_t k = 0; k < kRadiusSquares && remaining != 0; ++k)
        if ((kept >> k & 1u) != 0) work(k, remaining);
      // When the citizens left over are exactly the specialists asked for, or none are left, the
      // player's own layout stands and the automatic passes are skipped.
      if (word_at(gg::g_citySpecialistCount) == remaining || remaining == 0) return remaining;
    }
  }
  if (remaining >= 1 && !t.blocked(kRadiusSquares - 1)) work(kRadiusSquares - 1, remaining);

  const int16_t settler_food = t.settler_food();
  for (;;) {
    const int16_t need = s16(2 * t.size() + settler_food);
    // The food pass ends once the food, with half the unplaced citizens added, covers two a
    // citizen plus the settlers. With size 4 and no settler food the need is 8, so 7 food and 2
    // unplaced citizens are enough. Cities below size 3 do not stop here.
    if (word_at(gg::g_cityYields) + remaining / 2 >= need && t.size() >= 3) break;
    if (word_at(gg::g_citySpecialistCount) >= remaining) break;
    int32_t best = -1;
    int16_t best_food = 0, best_rest = 0;
    for (uint32_t k = 0; k < kRadiusSquares; ++k) {
      if (t.blocked(k)) continue;
      const int16_t f = t.square_yield(k, kYieldFood), s = t.square_yield(k, kYieldShields);
      // The last citizen of a city without any shields is held back for a square that yields some;
      // if none does, no square is found and the weighted pass decides.
      if (remaining == 1 && word_at(gg::g_cityShieldTotal) == 0 && s == 0) continue;
      const int16_t rest = s16(2 * s + t.square_yield(k, kYieldTrade));
      // More food wins; equal food is settled by twice the shields plus the trade, and a full tie
      // keeps the lower index. Starting from zero means a square that yields nothing is not
      // picked.
      if (f > best_food || (f == best_food && rest > best_rest)) {
        best = static_cast<int32_t>(k);
        best_food = f;
        best_rest = rest;
      }
    }
    if (best < 0) break;
    work(static_cast<uint32_t>(best), remaining);
  }
  // One citizen more is held back as a specialist in a computer player's city in disorder, which
  // leaves fewer to make unhappy and gives split_trade another specialist's income.
  if (!t.human_owner() && c.has_status(CITY_DISORDER)) add_word(gg::g_citySpecialistCount, 1);
  while (word_at(gg::g_citySpecialistCount) < remaining) {
    // A yield weighs more the scarcer it is, and the weights are worked out again after each
    // placement. At size 6 with 2 spare food, 3 shields beyond support and 4 trade they are 16 / 2
    // = 8, 18 / 3 = 6 and 12 / 4 = 3, so a square of 1 food and 2 shields scores 20. The lower
    // bound of 1 keeps the divisors from being zero or negative.
    const int16_t food_weight =
        s16(16 / t.clamp_call(word_at(gg::g_cityYields) - 2 * t.size() - settler_food, 1, kMostWorkers));
    const int16_t shield_weight = s16(
        3 * t.size() / t.clamp_call(word_at(gg::g_cityShieldTotal) - word_at(gg::g_cityShieldSupport), 1, kMostWorkers));
    const int16_t trade_weight = s16(2 * t.size() / t.clamp_call(word_at(gg::g_cityTrade), 1, kMostWorkers));
    int32_t best = -1;
    int16_t best_score = 0;
    for (uint32_t k = 0; k < kRadiusSquares; ++k) {
      if (t.blocked(k)) continue;
      const int16_t score = s16(t.square_yield(k, kYieldFood) * food_weight +
                                t.square_yield(k, kYieldShields) * shield_weight +
                                t.square_yield(k, kYieldTrade) * trade_weight);
      if (score > best_score) {
        best = static_cast<int32_t>(k);
        best_score = score;
      }
    }
    if (best < 0) break;
    work(static_cast<uint32_t>(best), remaining);
  }
  return remaining;
}

// Slots in use keep the kind chosen for them, and a slot still at 0 becomes a luxury specialist.
// Slots past the count are cleared, so an old choice does not come back when a specialist returns
// later. The slots belong to g_currentCity, which has to be this city.
void set_specialist_slots(const CityTurn& t, int16_t n) {
  for (int16_t i = 0; i < static_cast<int16_t>(kSpecialistSlots); ++i) {
    if (i < n) {
      if (rt_call_caller_pops(GetCitySpecialistType, t.from, u16(i)) == 0)
        rt_call_caller_pops(SetCitySpecialistType, t.from, u16(i), kLuxurySpecialist);
    } else {
      rt_call_caller_pops(SetCitySpecialistType, t.from, u16(i), uint16_t{0});
    }
  }
}

// The improvements' multipliers of the shields and the divisor of the pollution rule; the raw
// totals are kept for the screen's recompute.
void multiply_shields(const CityTurn& t) {
  const CityRecord& c = t.rec;
  gg_set_word(gg::g_cityShieldPollutionDivisor, 1);
  int16_t f = 0, limit = 0, p = 0;
  // The factors are quarters of the base: 2 adds half, 4 doubles. limit caps the power bonus p, so
  // power adds nothing in a city with neither kFactory nor kPlant.
  if (c.has_improvement(kPlant)) f = limit = 4;
  else if (c.has_improvement(kFactory)) f = limit = 2;
  if (c.has_improvement(kPowerA)) p = 2;
  if (c.has_improvement(kPowerB) || c.has_improvement(kPowerC)) {
    p = 2;
    gg_set_word(gg::g_cityShieldPollutionDivisor, 2);
  }
  if (rt_call_caller_pops(QorHasActiveWonder, t.from, c.owner(), kPowerWonder) != 0) {
    const CityRecord w = city_record(gg_read16(gg::g_wonderCities, kPowerWonder));
    // The wonder gives power just to cities on the same body of land as the city that holds it.
    // Its entry is a valid city number here, as QorHasActiveWonder answers 0 for any other entry.
    if (rt_call_caller_pops(GetBodyId, t.from, uint16_t{c.x()}, uint16_t{c.y()}) ==
        rt_call_caller_pops(GetBodyId, t.from, uint16_t{w.x()}, uint16_t{w.y()})) {
      p = 2;
      gg_set_word(gg::g_cityShieldPollutionDivisor, 2);
    }
  }
  // Placed after the power sources so that the divisor of 3 replaces their 2.
  if (c.has_improvement(kCleanPower)) gg_set_word(gg::g_cityShieldPollutionDivisor, 3);
  p = t.clamp_call(p, 0, limit);
  // Saved before the bonuses are applied. A recompute from the city screen puts these back first;
  // without them the improvements would multiply totals already multiplied.
  t.set(kFrameRawShields, word_at(gg::g_cityShieldTotal));
  t.set(kFrameRawTrade, word_at(gg::g_cityTrade));
  const int16_t s = word_at(gg::g_cityShieldTotal);
  // Both bonuses are taken from the raw total and rounded down apart. With kFactory and one power
  // source, 20 shields become 20 + 10 + 10 = 40, and 7 become 7 + 3 + 3 = 13. With kPlant and
  // power, 20 become 20 + 20 + 10 = 50.
  gg_set_word(gg::g_cityShieldTotal, u16(s + s16(s * f) / 4 + s16(s * p) / 4));
}

// The food of this turn's squares into the box, less what the citizens and the settlers eat.
void store_food(const CityTurn& t) {
  // The result may be negative, and that is how a shortage reaches starve_or_grow next turn. Size
  // 5 with 11 food and no settler food adds 1 to the box.
  const int16_t food = word_at(gg::g_cityYields);
  t.rec.set_food(u16(s16(t.rec.food()) + food - 2 * t.size() - t.settler_food()));
}

// A computer player's gold turned into shields at 2 gold a shield: for the plan of the city's land
// mass, the space race, a city in disorder, an undefended city, the palace, unit type 25 and a rich
// treasury. The city's automatic production lasts this one turn.
void purchase(const CityTurn& t) {
  constexpr uint16_t kRoleWord = 18, kUnitCostWord = 12, kSpaceRace = 8;
  constexpr int8_t kPalaceCode = -1, kSpaceFirst = -22, kSpaceLast = -24, kNuclear = 25;
  constexpr int16_t kRichTreasury = 2000;
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  // This may change what the city builds, so the production code is read after it.
  if (c.has_status(CITY_AUTO_BUILD)) rt_call_caller_pops(ReselectCityProduction, t.from, t.city);
  const uint16_t body = u16(rt_call_caller_pops(GetBodyId, t.from, u16(t.x()), u16(t.y())));
  // The plans are kept as 16 words for each nation, one for each body of land, so nation 2 and
  // body 3 use word 35.
  const int16_t policy = s16(vm_read16(gg_byte_addr(gg::g_aiContinentPolicy, 2u * (owner * 16u + body))));
  const int8_t code = c.production_code();
  const bool unit = production_is_unit(code);
  const int16_t stock = s16(c.shields()), treasury = s16(gg_read16(gg::g_treasury, owner));
  const auto unit_word = [&](uint32_t field) {
    return s16(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, static_cast<uint32_t>(code)), field)));
  };
  // Shields still missing: a cost of 4 at factor 10 with 15 in stock leaves 25. A finished or
  // overfull stock gives zero or less, which the clamps below turn into no purchase.
  const auto remaining = [&](int16_t cost) { return s16(u16(cost * t.get(kFrameCostFactor) - stock)); };
  const auto cost = [&] {
    return unit ? unit_word(kUnitCostWord)
                : s16(vm_read16(gg_byte_addr(gg::g_improvementTypes, gg::g_improvementTypes.element_bytes * u16(-code))));
  };
  // The rules run in order and a later match replaces the amount of an earlier one; the
  // rich-treasury rule alone adds to it. Moving a rule therefore changes which one wins. Those
  // that buy towards the full cost need something in stock already.
  int16_t a = 0;
  if ((policy == 1 || policy == 2 || policy == 5) && t.get(kFrameShieldsAdded) != 0 && unit &&
      unit_word(kRoleWord) == policy)
    a = s16(treasury / 64);
  const uint16_t human = gg_read16(gg::g_humanPlayer);
  if (human < kGgNations && (gg_read16(gg::g_spaceshipFlags) >> (human + kSpaceRace) & 1u) != 0 && code <= kSpaceFirst &&
      code >= kSpaceLast)
    a = s16(treasury / 128);
  if (c.has_status(CITY_DISORDER) && code < 0 && stock != 0) a = t.clamp_call(remaining(cost()), 0, treasury / 8);
  // Without a unit on the city's square, a unit in production may take up to a third of the
  // treasury. With 900 gold and 25 shields missing, the limit is 300, so 25 shields are bought and
  // 50 gold spent.
  if ((s16(rt_call_caller_pops(GetTileUnitQor, t.from, u16(t.x()), u16(t.y()))) == -1 || c.has_status(CITY_AUTO_BUILD)) &&
      unit && stock != 0)
    a = t.clamp_call(remaining(cost()), 0, treasury / 3);
  if (code == kPalaceCode && stock != 0) a = t.clamp_call(remaining(cost()), 0, treasury / 3);
  if (code == kNuclear && gg_read16(gg::g_activeUnits, owner * 28u + kNuclear) == 0 && stock != 0)
    a = t.clamp_call(remaining(cost()), 0, treasury / 4);
  if (treasury > kRichTreasury) a = s16(a + treasury / 512);
  c.set_shields(u16(stock + a));
  // Two gold go for each shield. The caps are fractions of the treasury, a third at the most, so
  // the doubled price of one such purchase stays within it.
  gg_write16(gg::g_treasury, owner, u16(treasury - 2 * a));
  c.set_status(c.status() & ~CITY_AUTO_BUILD);
}

// Corruption, the trade routes' income and the split of the trade into gold, luxuries and science,
// with the specialists' and the improvements' shares. The record keeps its trade less the first
// pass's corruption for its partners' turns.
void split_trade(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const int16_t government = t.get(kFrameGovernment);
  // The divisor grows with the government's number and so eases corruption: 100 for government 1,
  // where 20 trade at distance 10 loses 20 * 10 * 3 / 100 = 6, and 140 for government 3, whose
  // distance is fixed at 10.
  const int16_t divisor = s16(government * 20 + 80);
  gg_set_word(gg::g_cityCorruption, 0);
  if (government == kGovernmentDistanceFixed) gg_set_word(gg::g_cityDistanceToCapital, kFixedCapitalDistance);
  const auto corruption = [&] {
    return s16(s16(word_at(gg::g_cityTrade) * word_at(gg::g_cityDistanceToCapital) * 3) / divisor);
  };
  int16_t lost = corruption();
  // Having both improvements halves the loss once, not twice.
  if (c.has_improvement(kCourthouse) || c.has_improvement(kPalace)) lost = s16(lost / 2);
  if (government == kGovernmentNoCorruption) lost = 0;
  gg_set_word(gg::g_cityCorruption, u16(lost));
  // Stored before the routes are added, so that a partner reading it later does not count route
  // income as home trade and the two cities do not feed each other's figures.
  c.set_trade(static_cast<uint8_t>(word_at(gg::g_cityTrade) - lost));
  for (uint32_t k = 0; k < 3; ++k) {
    const uint8_t partner = c.trade_city(k);
    if (partner == kGgFreeSlot) continue;
    const CityRecord p = city_record(partner);
    // A route to a foreign city pays an eighth of the sum, one within the nation a sixteenth: 20 +
    // 12 + 4 = 36 gives 4 or 2. The income joins the total at once, so the next route starts from
    // a larger sum.
    const int16_t sum = s16(word_at(gg::g_cityTrade) + static_cast<int8_t>(p.trade()) + 4);
    add_word(gg::g_cityTrade, p.owner() == owner ? sum / 16 : sum / 8);
  }
  // Corruption is worked out again because the routes have raised the trade it is charged on. This
  // second figure is the one taken from the city's income.
  lost = corruption();
  if (government == kGovernmentNoCorruption) lost = 0;
  if (c.has_improvement(kCourthouse)) lost = s16(lost / 2);
  gg_set_word(gg::g_cityCorruption, u16(lost));

  const int16_t trade = word_at(gg::g_cityTrade), net = s16(trade - lost);
  const int16_t tax_rate = s16(gg_read16(gg::g_taxRate, owner)), science_rate = s16(gg_read16(gg::g_scienceRate, owner));
  // Rates are in tenths, and luxuries get what tax and science leave of 10.
  const int16_t luxury_rate = s16(10 - science_rate - tax_rate);
  // Luxury and tax are rounded to the nearest whole and science takes the remainder, so the parts
  // and the loss add up to the trade. With 21 trade, 1 lost and rates of 1 luxury, 5 tax and 4
  // science, net is 20: luxury 2, tax 10, science 21 - 2 - 10 - 1 = 8.
  int16_t luxury = t.clamp_call(s16(s16(net * luxury_rate) + 5) / 10, 0, trade);
  int16_t tax = t.clamp_call(s16(s16(net * tax_rate) + 5) / 10, 0, trade - luxury - lost);
  int16_t science = s16(trade - luxury - tax - lost);
  const auto specialists = [&](uint16_t kind) {
    return s16(2 * s16(rt_call_caller_pops(CountCitySpecialistsOfType, t.from, kind)));
  };
  // A specialist brings 2 of its kind: 1 is tax, 2 science, 3 luxury. Added after the split, this
  // income escapes corruption but is raised by the improvements below.
  tax = s16(tax + specialists(1));
  science = s16(science + specialists(2));
  luxury = s16(luxury + specialists(3));
  // These two compound: 8 luxury becomes 12 with one of them and 18 with both.
  for (const uint16_t improvement : {kMarketplace, kBank}) {
    if (!c.has_improvement(improvement)) continue;
    luxury = s16(luxury + luxury / 2);
    tax = s16(tax + tax / 2);
  }
  // Science bonuses are taken from this fixed base and do not compound. From 12, two improvements
  // give 12 + 6 + 6 = 24, and the wonder adds a third of the base for each improvement present,
  // making 32.
  const int16_t s0 = science;
  for (const uint16_t improvement : {kLibrary, kUniversity}) {
    if (!c.has_improvement(improvement)) continue;
    science = s16(science + s0 / 2);
    if (rt_call_caller_pops(QorHasActiveWonder, t.from, owner, kScienceWonder) != 0) science = s16(science + s0 / 3);
  }
  // This wonder works for the one city that holds it, so the city numbers are compared, not the
  // owners. It doubles the science after all other bonuses.
  if (s16(rt_call_caller_pops(GetActiveWonderCity, t.from, kDoublingWonder)) == static_cast<int16_t>(t.city))
    science = s16(2 * science);
  gg_set_word(gg::g_cityLuxury, u16(luxury));
  gg_set_word(gg::g_cityTax, u16(tax));
  gg_set_word(gg::g_cityScience, u16(science));
}

// Happy and unhappy citizens, stage by stage, each stage brought within the city by
// NormalizeCityHappiness.
void settle_happiness(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const int16_t size = static_cast<int8_t>(c.size());
  const int16_t government = t.get(kFrameGovernment);
  int16_t unhappy;
  // Hands the local count over in g_cityUnhappyCount and reads it back, since
  // NormalizeCityHappiness works on the globals. It also gives each stage its own return address,
  // so a new stage needs one of its own too.
  const auto normalize = [&](uint32_t stage) {
    gg_set_word(gg::g_cityUnhappyCount, u16(unhappy));
    rt_call_caller_pops(NormalizeCityHappiness, kCityHappinessSites[stage], t.city, u16(t.get(kFrameFreeCitizens)));
    unhappy = word_at(gg::g_cityUnhappyCount);
  };
  const auto wonder = [&](uint16_t w) { return rt_call_caller_pops(QorHasActiveWonder, t.from, owner, w) != 0; };
  gg_set_word(gg::g_cityHappyCount, 0);
  if (t.human_owner()) {
    const int16_t difficulty = word_at(gg::g_difficultyLevel);
    // A human's unhappiness grows with the number of cities. At difficulty 2 and government 2,
    // limit is 5 * 3 = 15. With 20 cities, city 7 gets (20 - 15 + 7) / 15 = 0 and city 12 gets 17
    // / 15 = 1, so the burden reaches a few cities at a time. Size and difficulty are then added
    // and 6 taken off; a negative result is raised to 0 by the first stage.
    const int16_t limit = s16((7 - difficulty) * (government / 2 + 2));
    unhappy = s16(s16(s16(gg_read16(gg::g_qorCityCount, owner)) - limit + static_cast<int16_t>(t.city) % limit) / limit +
                  size + difficulty - 6);
  } else {
    unhappy = s16(size - 3);
  }
  gg_set_word(gg::g_unhappyOverflow, 0);
  if (size < unhappy) {
    // Unhappiness beyond the size is kept apart and uses up later relief first. Size 5 with 7
    // unhappy stores 2 here and counts 5.
    gg_set_word(gg::g_unhappyOverflow, u16(unhappy - size));
    unhappy = size;
  }
  normalize(0);
  HappinessPanel panel;
  if (t.screen()) draw_happiness_stage(t, panel, 1);

  // Two luxuries make one citizen happy; an odd one is lost.
  gg_set_word(gg::g_cityHappyCount, u16(word_at(gg::g_cityLuxury) / 2));
  normalize(1);
  if (t.screen()) draw_happiness_stage(t, panel, 2);

  if (c.has_improvement(kImprovement14)) unhappy = s16(unhappy - 3);
  if (knows(t.from, owner, kAdvance29) && c.has_improvement(kImprovement11))
    unhappy = s16(unhappy - (wonder(kWonder9) ? 6 : 4));
  if (c.has_improvement(kImprovement4)) {
    // With advance 26 the improvement calms 2 citizens, with advance 25 alone 1. The wonder then
    // adds 2 with advance 26 and 1 otherwise, even when neither advance is known.
    const bool a26 = knows(t.from, owner, kAdvance26);
    if (a26) unhappy = s16(unhappy - 2);
    else if (knows(t.from, owner, kAdvance25)) unhappy = s16(unhappy - 1);
    if (wonder(kWonder6)) unhappy = s16(unhappy - (a26 ? 2 : 1));
  }
  normalize(2);
  if (t.screen()) draw_happiness_stage(t, panel, 3);

  int16_t military_slots[3] = {}, military_found = 0, m = 0;
  // From government 4 up, armed units abroad make citizens unhappy: 1 each under 4 and 2 each
  // above it, less 1 with the wonder, which makes them harmless under government 4. Lower
  // governments get martial law from units at home in its place.
  if (government >= 4) {
    m = government == 4 ? 1 : 2;
    if (wonder(kWonder16)) m = s16(m - 1);
    if (m != 0) unhappy = s16(unhappy + word_at(gg::g_cityMilitaryUnitsAway) * m);
  } else {
    const auto military = [](uint16_t type) {
      return vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), kUnitTypeAttack)) != 0;
    };
    int16_t count = 0;
    const int16_t first = s16(rt_call_caller_pops(FindUnitAtTile, t.from, u16(t.x()), u16(t.y())));
    int16_t u = first;
    // The stack is a linked list that may run in a circle, so the walk ends at a free link, on
    // returning to the first unit, or after 31 units should a damaged chain do neither.
    for (int16_t looked = 0; u >= 0 && looked < kMartialLawLook; ++looked) {
      const UnitRecord r = unit_record(owner, static_cast<uint32_t>(u));
      if (military(r.type())) {
        if (military_found < 3) military_slots[military_found++] = u;
        ++count;
      }
      const uint8_t next = r.next_in_stack();
      u = next == kGgFreeSlot ? -1 : static_cast<int16_t>(next);
      if (u == first) break;
    }
    for (uint32_t k = 0; k < 2; ++k) {
      // The low six bits of a stored unit's byte are its type, so they are masked out before the
      // type table is read.
      const uint8_t stored = c.stored_unit(k);
      if (stored != kGgFreeSlot && military(stored & 0x3Fu) && unhappy != 0) ++count;
    }
    if (count > kMartialLawUnits) count = kMartialLawUnits;
    unhappy = s16(unhappy - t.clamp_call(count, 0, unhappy));
  }
  normalize(3);
  if (t.screen()) draw_military_stage(t, panel, military_slots, military_found, m);

  // The balance before the wonders, compared after the last stage so that the panel can tell
  // whether the wonders changed anything.
  const int16_t before_wonders = s16(word_at(gg::g_cityHappyCount) - unhappy);
  if (wonder(kWonder2)) add_word(gg::g_cityHappyCount, 1);
  if (wonder(kWonder21)) add_word(gg::g_cityHappyCount, 1);
  if (s16(rt_call_caller_pops(GetActiveWonderCity, t.from, kWonder11)) == static_cast<int16_t>(t.city)) unhappy = 0;
  if (wonder(kWonder13)) {
    const CityRecord w = city_record(gg_read16(gg::g_wonderCities, kWonder13));
    if (rt_call_caller_pops(GetBodyId, t.from, uint16_t{w.x()}, uint16_t{w.y()}) ==
        rt_call_caller_pops(GetBodyId, t.from, u16(t.x()), u16(t.y())))
      unhappy = s16(unhappy - 2);
  }
  normalize(4);
  if (t.screen()) draw_wonder_stage(t, panel, word_at(gg::g_cityHappyCount) - unhappy != before_wonders);

  // With the rule bit clear, happiness plays no part: both counts end at 0, and ProcessCity's
  // answer is 0 too.
  if ((gg_read16(gg::g_gameRuleFlags) & kRuleUnitSupport) == 0) {
    gg_set_word(gg::g_cityUnhappyCount, 0);
    gg_set_word(gg::g_cityHappyCount, 0);
  }
}

// The units the city supports counted again after production, and, in the city's turn, the units
// it cannot pay for disbanded, farthest first.
void support_units(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const int16_t size = static_cast<int8_t>(c.size());
  const bool rule_support = t.get(kFrameGovernment) >= 2 && (gg_read16(gg::g_gameRuleFlags) & kRuleUnitSupport) != 0;
  const auto supported = [&](const UnitRecord& u) {
    return u.type() != kGgFreeSlot && u.home_city() == t.city && u.type() < kFreeUnitTypes;
  };
  const auto distance = [&](const UnitRecord& u) {
    return s16(rt_call_caller_pops(MapDistance, t.from, uint16_t{c.x()}, uint16_t{u.x()}, uint16_t{c.y()},
                                   uint16_t{u.y()}));
  };
  // Disbanding a unit makes all counts wrong, so they are built again from zero. Each further
  // round follows the loss of a unit, so the loop ends.
  for (bool recount = true; recount;) {
    recount = false;
    gg_set_word(gg::g_citySupportedUnitCount, 0);
    gg_set_word(gg::g_cityShieldSupport, 0);
    for (uint32_t k = 0; k < 2; ++k)
      if (c.stored_unit(k) != kGgFreeSlot) add_word(gg::g_citySupportedUnitCount, 1);
    if (size < word_at(gg::g_citySupportedUnitCount))
      gg_set_word(gg::g_cityShieldSupport, u16(word_at(gg::g_citySupportedUnitCount) - size));
    UnitsPanel panel;
    if (t.screen()) start_units_panel(t, panel);
    for (uint16_t s = 0; s < kGgUnitSlots && !recount; ++s) {
      if (!supported(unit_record(owner, s))) {
        if (t.screen()) list_unit_in_city(t, panel, s);
        continue;
      }
      add_word(gg::g_citySupportedUnitCount, 1);
      if (size < word_at(gg::g_citySupportedUnitCount) || rule_support) add_word(gg::g_cityShieldSupport, 1);
      if (t.screen()) {
        draw_supported_unit(t, panel, s);
        list_unit_in_city(t, panel, s);
      }
      if (!t.turn()) continue;
      const bool shortage = word_at(gg::g_cityShieldSupport) > word_at(gg::g_cityShieldTotal);
      const int16_t government = t.get(kFrameGovernment);
      // Under governments 4 and 5 a computer player's city in disorder looks for a unit to give
      // up, in an eighth of the slots each turn: when the turn's low three bits are 3, slots 5,
      // 13, 21 and so on.
      const bool disorder = !t.human_owner() && c.has_status(CITY_DISORDER) && (government == 4 || government == 5) &&
                            ((gg_read16(gg::g_gameTurn) + s) & 7u) == 0;
      if (!shortage && !disorder) continue;
      // The list cannot come out empty, because the unit in slot s is itself supported. Equal
      // distances keep the lower slot.
      int16_t farthest = -1, far_distance = -1;
      for (uint16_t o = 0; o < kGgUnitSlots; ++o) {
        const UnitRecord u = unit_record(owner, o);
        if (!supported(u)) continue;
        const int16_t d = distance(u);
        if (d > far_distance) {
          farthest = static_cast<int16_t>(o);
          far_distance = d;
        }
      }
      const UnitRecord victim = unit_record(owner, static_cast<uint32_t>(farthest));
      if (shortage) {
        if (t.human_owner()) {
          const FarPtr message = gg_addr(gg::g_messageText);
          vm_write8(message, 0);
          rt_call_caller_pops(AppendCityName, t.from, t.city);
          rt_call_caller_pops(rt16::strcat, t.from, message, gg_addr(gg::g_strUnitDisbandedHead));
          rt_call_caller_pops(rt16::strcat, t.from, message,
                              rt_call_caller_pops(GetIndCString, t.from, kUnitNameList, uint16_t{victim.type()}));
          rt_call_caller_pops(rt16::strcat, t.from, message, gg_addr(gg::g_strUnitDisbandedTail));
          gg_set_word(gg::g_messagePicture, kDisbandPicture);
          rt_call_caller_pops(ShowTextDialog, t.from, message, kMessageX, kMessageY);
        }
        rt_call_caller_pops(DeleteUnit, t.from, owner, u16(farthest));
        recount = true;
      } else if (gg_read16(gg::g_humanIsRunawayLeader) != 0 &&
                 s16(gg_read16(gg::g_qorTechCount, owner)) <
                     s16(gg_read16(gg::g_qorTechCount, gg_read16(gg::g_humanPlayer)))) {
        // While the human is a runaway leader with more advances than this nation, the unit stays
        // and the score is pushed down to -999 in its place.
        gg_set_word(gg::g_aiRepublicScore, u16(kRunawayScore));
      } else if (far_distance >= 1 && victim.type() != kSettlers &&
                 vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, victim.type()), kUnitTypeDomain)) == 0) {
        rt_call_caller_pops(DeleteUnit, t.from, owner, u16(farthest));
        // Clearing the disorder bit also ends this branch for the slots that follow, so at most
        // one unit is given up this way in a turn.
        c.set_status(c.status() & ~CITY_DISORDER);
      }
    }
  }
}

// The computer players' scores of their government, from every city's turn.
void score_government(const CityTurn& t) {
  // The scores add up over the cities. Each unit beyond the shields adds 5 to staying with the
  // present government, and supported units within the city's size add 1 each.
  const int16_t units = word_at(gg::g_citySupportedUnitCount), shields = word_at(gg::g_cityShieldTotal);
  if (units > shields) add_word(gg::g_aiGovStayScore, 5 * (units - shields));
  add_word(gg::g_aiGovStayScore, t.clamp_call(units, 0, static_cast<int8_t>(t.rec.size())));
  const uint16_t people = gg_read16(gg::g_playerQorId, t.rec.owner());
  const int16_t bias = s16(vm_read16(vm_far_add(gg_addr_wrapped(gg::g_qorAttributes, s16(people)), 4)));
  const int16_t weight = t.rec.has_improvement(kMarketplace) ? 5 : 7;
  // Armed units away speak against the republic, less so in a city with kMarketplace: two units at
  // weight 7 and a bias of 1 take off 2 * 6 = 12.
  add_word(gg::g_aiRepublicScore, -word_at(gg::g_cityMilitaryUnitsAway) * (weight - bias));
}

}  // namespace

// The steps pass their results on through the frame and the globals, so their order is fixed:
// support and blocked squares before the placement, shields before production, production before
// the final support count. The answer is happy less unhappy citizens, or 0 for a free record, a
// starved city or a production step that ends the turn.
uint32_t ProcessCity(uint32_t ret, uint16_t city, uint16_t mode) {
  return fr_framed(VM_FN(ProcessCity), ret, [&](uint16_t bp) -> uint32_t {
    mark(0x0010);
    if (city_record(city).is_free()) return rt_set_ax(0);
    CityTurn t{bp, city, mode, VM_FROM(ProcessCity), city_record(city)};
    if (t.screen()) {
      mark(0x003C);
      const int16_t opened = open_city_screen(t);
      if (opened != 0) return rt_set_ax(u16(opened));
    }
    mark(0x0389);
    enter_city(t);
    mark(0x0723);
    t.set(kFrameCostFactor, cost_factor(t));
    t.set(kFrameShieldsAdded, 0);
    if (t.turn() && !t.human_owner()) {
      mark(0x0785);
      // A computer player's city in disorder forgets its squares but keeps the specialists
      // enter_city read, and choose_squares holds back one more. A calm one asks for no
      // specialists.
      if (t.rec.has_status(CITY_DISORDER)) t.rec.set_worked_squares(0);
      else gg_set_word(gg::g_citySpecialistCount, 0);
    }
    bool restart_from_record = true;
    while (restart_from_record) {
      mark(0x07EA);
      if (t.screen()) {
        mark(0x07F3);
        rt_call_caller_pops(RestoreCityStoredUnits, t.from, city);
        draw_city_map(t);
      }
      if (t.turn()) {
        mark(0x09D2);
        t.rec.set_status(t.rec.status() & ~CITY_IMPROVEMENT_SOLD);
        if (!starve_or_grow(t)) return rt_set_ax(0);
      }
      mark(0x0CC6);
      count_support(t);
      mark(0x0F53);
      scan_squares(t);
      mark(0x10F1);
      uint32_t mask = 0;
      const int16_t free_citizens = choose_squares(t, mask);
      t.set(kFrameFreeCitizens, free_citizens);
      mark(0x16D1);
      if (t.screen()) frame_taken_squares(t);
      // The squares fill the low bits and the citizens left over go above them, in the form
      // enter_city and the neighbours' scans read back.
      t.rec.set_worked_squares(mask + (static_cast<uint32_t>(u16(free_citizens)) << CityRecord::kSpecialistShift));
      restart_from_record = false;
      for (bool recompute = true; recompute;) {
        recompute = false;
        mark(0x18F8);
        if (t.screen()) name_production_menu_item(t);
        mark(0x198F);
        // Inside the recompute loop and before split_trade, which counts the specialists by slot
        // and would miss any still at 0.
        set_specialist_slots(t, t.get(kFrameFreeCitizens));
        mark(0x1A07);
        multiply_shields(t);
        if (t.turn()) {
          mark(0x1BDC);
          store_food(t);
          if (!complete_production(t)) return rt_set_ax(0);
          if (!(gg_read16(gg::g_humanQorsMask) >> t.rec.owner() & 1u)) {
            mark(0x2D94);
            purchase(t);
          }
        }
        mark(0x31A6);
        split_trade(t);
        mark(0x3694);
        settle_happiness(t);
        mark(0x3F4D);
        support_units(t);
        if (t.turn()) {
          mark(0x48B1);
          score_government(t);
          mark(0x6872);
          settle_disorder_to_upkeep(t);
        } else if (t.screen()) {
          mark(0x4976);
          draw_city_screen(t);
          mark(0x5753);
          const CityScreenEnding ending = take_city_screen_input(t);
          // RestartA goes round the outer loop, placing the citizens again from the record.
          // RestartB keeps the placement and repeats the inner loop from the raw totals.
          if (ending == CityScreenEnding::RestartA) {
            restart_from_record = true;
          } else if (ending == CityScreenEnding::RestartB) {
            gg_set_word(gg::g_cityShieldTotal, u16(t.get(kFrameRawShields)));
            gg_set_word(gg::g_cityTrade, u16(t.get(kFrameRawTrade)));
            recompute = true;
          }
        }
      }
    }
    mark(0x7780);
    if (t.rec.has_status(CITY_UNITS_OUT) &&
        rt_call_caller_pops(IsAdjacentToForeignUnit, t.from, uint16_t{0}, u16(t.x()), u16(t.y())) == 0)
      rt_call_caller_pops(StoreCityFortifiedUnits, t.from, city);
    mark(0x77CB);
    gr_set_screen_font(1);
    if (t.screen()) {
      mark(0x77E4);
      close_city_screen(t);
    }
    mark(0x79AF);
    return rt_set_ax(u16(word_at(gg::g_cityHappyCount) - word_at(gg::g_cityUnhappyCount)));
  });
}

// Reads its city from g_currentCity and its owner from g_cityOwner, so enter_city must have run
// first. The adjustments build on one another: terrain, improvements, shieldless squares, wonder,
// railroad, government, pollution. Changing their order changes the rounding and the thresholds.
uint32_t GetSquareYield(uint32_t ret, uint16_t x, uint16_t y, uint16_t kind) {
  return fr_framed(VM_FN(GetSquareYield), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetSquareYield);
    // On the map, IsOnMap's call leaves nothing that GetTerrainType's, made next from here, does
    // not write again (far leaves of two words without locals): while both are unwatched the
    // answer is taken here.
    static const FunctionRecord* const kFirstQueries[] = {VM_FN(IsOnMap), VM_FN(GetTerrainType),
                                                          VM_FN(GetScreenBufferPixel)};
    // The coordinates are unsigned, so a column of -1 arrives as 65535 and fails the test like one
    // past the far side.
    const bool on_map = x < kGgMapWidth && y < kGgMapHeight;
    if (!(on_map && fr_leaves_unwatched(kFirstQueries, 3, 2, 64)) && rt_call_caller_pops(IsOnMap, from, x, y) == 0)
      return rt_set_ax(0);
    const uint16_t t = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
    // GetTileImprovements' call, made next where the map holds improvements, writes again all that
    // HasSpecialResource's leaves (a far leaf of three words without locals, under a far leaf of two
    // that calls one level deeper): while the three are unwatched its answer is taken here.
    static const FunctionRecord* const kNextQueries[] = {VM_FN(HasSpecialResource), VM_FN(GetTileImprovements),
                                                         VM_FN(GetScreenBufferPixel)};
    // The terrain's table is read after that call then, so that a fault in the read finds the
    // machine the calls leave.
    const bool improvements = (gg_read16(gg::g_gameRuleFlags) & kRuleMapImprovements) != 0;
    const bool on_host = improvements && fr_leaves_unwatched(kNextQueries, 3, 2, 64);
    const bool special =
        on_host ? map_has_special_resource(x, y) : rt_call_caller_pops(HasSpecialResource, from, t, x, y) != 0;
    const uint16_t record = special ? t + kSpecialOffset : t;
    const auto base_yield = [&] {
      return static_cast<int16_t>(static_cast<int8_t>(vm_read8(
          gg_byte_addr(gg::g_terrainTypes, record * gg::g_terrainTypes.element_bytes + kTerrainFoodField + kind))));
    };
    int16_t v = on_host ? 0 : base_yield();

    uint16_t m;
    if (improvements)
      m = static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, from, x, y));
    else if (t == 1)
      m = kAssumedPlains;
    else if (t == 0 || t == kTerrainGrassland)
      m = kAssumedRoadedLand;
    else
      m = kAssumedHighLand;
    if (on_host) v = base_yield();

    const auto rule = [&](uint32_t field) {
      return s16(vm_read16(gg_byte_addr(gg::g_terrainImprovementRules,
                                        t * gg::g_terrainImprovementRules.element_bytes + field)));
    };
    if (t != kTerrainOcean) {
      // The rules hold a bonus b as -(b + 1), and the bitwise complement brings it back: a rule of
      // -2 adds 1 and -3 adds 2. The ocean skips all three improvements.
      if (kind == kYieldFood && (m & kIrrigation) != 0) v = s16(v + ~rule(kRuleIrrigateField));
      else if (kind == kYieldShields && (m & kMine) != 0) v = s16(v + ~rule(kRuleMineField));
      else if (kind == kYieldTrade && (m & kRoad) != 0 && t <= kTerrainGrassland) v = s16(v + 1);
    }
    // Every other grassland and river square gives no shields, by its place alone.
    if (kind == kYieldShields && (t == kTerrainGrassland || t == kTerrainRiver) &&
        (u16(7 * x + 11 * y) & 0x0002u) != 0)
      v = 0;
    if (v != 0 && kind == kYieldTrade &&
        word_of(rt_call_caller_pops(GetActiveWonderCity, from, kWonderTradeBonus)) ==
            s16(gg_read16(gg::g_currentCity)))
      v = s16(v + 1);
    // Half as much again, rounded down: 3 becomes 4, but a single point stays 1.
    if ((m & kRailroad) != 0) v = s16(v + v / 2);

    const int16_t government = s16(gg_read16(gg::g_government, gg_read16(gg::g_cityOwner)));
    const bool celebrating = current_city().has_status(CITY_CELEBRATING);
    const bool tallies = gg_read16(gg::g_squareYieldStatsEnabled) != 0;
    // Governments 0 and 1 lose one from a yield above 2 unless the city is celebrating. The score
    // is lowered under any government, but just while AddWorkedSquareYields has the tallies
    // switched on.
    if (v > 2 && !celebrating) {
      if (government <= static_cast<int16_t>(kGovernmentPenaltyAbove) && government >= 0) v = s16(v - 1);
      if (tallies) gg_set_word(gg::g_aiGovStayScore, u16(s16(gg_read16(gg::g_aiGovStayScore)) - 2));
    }
    if (v != 0 && kind == kYieldTrade) {
      if (tallies) gg_set_word(gg::g_aiRepublicScore, u16(s16(gg_read16(gg::g_aiRepublicScore)) + 1));
      // The bonus goes to squares that already yield trade, from government 4 up, or from 2 up in
      // a celebrating city. It follows the penalty, so it cannot lift a yield over that limit.
      if (government >= static_cast<int16_t>(kGovernmentTradeBonus) ||
          (celebrating && government >= static_cast<int16_t>(kCelebrationTradeBonus)))
        v = s16(v + 1);
    }
    // Pollution halves the yield, rounding up, so 3 becomes 2 and 1 stays 1.
    if ((m & kPollution) != 0) v = s16((v + 1) / 2);
    return rt_set_ax(v > 0 ? u16(v) : 0);
  });
}

uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder) {
  return fr_framed(VM_FN(QorHasActiveWonder), ret, [&](uint16_t) {
    if (obsolete(VM_FROM(QorHasActiveWonder), wonder)) return rt_set_ax(0);
    const int16_t city = s16(gg_read16(gg::g_wonderCities, wonder));
    // The entry is checked before it is used as an index, since an unbuilt or destroyed wonder
    // does not name a city.
    if (city < 0 || city >= static_cast<int16_t>(gg::g_cities.count)) return rt_set_ax(0);
    return rt_set_ax(city_record(static_cast<uint32_t>(city)).owner() == nation ? 1 : 0);
  });
}

uint32_t GetActiveWonderCity(uint32_t ret, uint16_t wonder) {
  return fr_framed(VM_FN(GetActiveWonderCity), ret, [&](uint16_t) {
    if (obsolete(VM_FROM(GetActiveWonderCity), wonder)) return rt_set_ax(u16(kNoCity));
    // The entry is given as it stands and may be -1 or 128; the callers here compare it with a
    // city number, which neither matches.
    return rt_set_ax(gg_read16(gg::g_wonderCities, wonder));
  });
}

uint32_t AddPollutionToSquare(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(AddPollutionToSquare), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AddPollutionToSquare);
    // A square already polluted is left alone, so the count of polluted squares rises once for
    // each square marked.
    if ((rt_call_caller_pops(GetTileImprovements, from, x, y) & kPollution) != 0) return;
    rt_call_caller_pops(SetTileImprovementBits, from, kPollution, x, y);
    rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
    gg_set_word(gg::g_pollutedTileCount, u16(gg_read16(gg::g_pollutedTileCount) + 1));
  });
}

uint32_t AddWorkedSquareYields(uint32_t ret, uint16_t city, uint16_t n, uint16_t mode) {
  return fr_framed(VM_FN(AddWorkedSquareYields), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AddWorkedSquareYields);
    const CityRecord c = city_record(city);
    const int16_t dx = s16(gg_read16(gg::g_cityRadiusDX, n)), dy = s16(gg_read16(gg::g_cityRadiusDY, n));
    const uint16_t x = u16(c.x() + dx), y = u16(c.y() + dy);
    const bool screen = mode == kCityScreenMode;
    int16_t step = 0, total = 0;
    if (screen) {
      // The view starts two squares left of and above the city, so the radius is centred in it
      // before the square's tile is drawn.
      gg_set_word(gg::g_mapViewLeft, u16(c.x() - 2));
      gg_set_word(gg::g_mapViewTop, u16(c.y() - 2));
      rt_call_caller_pops(DrawCityMapTile, from, x, y, uint16_t{0});
      // A first round of questions finds the total, because the spacing of the icons must be known
      // before the first is drawn. The tallies are not switched on in this mode, so asking twice
      // does not score twice.
      for (uint16_t kind = kYieldFood; kind <= kYieldTrade; ++kind)
        total = s16(total + s16(rt_call_caller_pops(GetSquareYield, from, x, y, kind)));
      // Up to 4 icons go 12 apart, two to a row; up to 6 go 6 apart, three to a row; more go 4
      // apart, four to a row. At step 6 they land at 1, 7 and 13, where 13 passes the wrap limit
      // of 11 and starts the next row.
      step = total <= 4 ? 12 : total <= 6 ? 6 : 4;
    } else {
      gg_set_word(gg::g_squareYieldStatsEnabled, 1);
      if (rt_call_caller_pops(IsOnMap, from, x, y) != 0)
        rt_call_caller_pops(SetScreenBufferPixel, from, u16(x + kWorkingNationColumn), y, uint16_t{c.owner()});
    }

    const FarPtr port = gg_addr(gg::g_cityOverlayPort);
    const int16_t left = s16(kCellCentreX + kCellSide * dx), top = s16(kCellCentreY + kCellSide * dy);
    const uint16_t key = static_cast<uint16_t>(kIconKeyHigh | gg_read8(gg::g_shapeTransparentColor));
    int16_t h = 1, r = 1;
    for (uint16_t kind = kYieldFood; kind <= kYieldTrade; ++kind) {
      const int16_t v = s16(rt_call_caller_pops(GetSquareYield, from, x, y, kind));
      gg_write16(gg::g_cityYields, kind, u16(s16(gg_read16(gg::g_cityYields, kind)) + v));
      if (!screen) continue;
      const uint16_t shape = gg_read16(gg::g_cityIconShapes, kIconFirstShape + kind);
      for (int16_t i = 0; i < v; ++i) {
        rt_call_caller_pops(DrawTileToPortPixels, from, shape, port, u16(left + h), u16(top + r), key);
        if (h >= kIconRowWrap) {
          r = s16(r + kIconRowHeight);
          h = 1;
        } else {
          h = s16(h + step);
        }
      }
    }
    if (screen && total == 0)
      rt_call_caller_pops(DrawTileToPortPixels, from, gg_read16(gg::g_cityIconShapes, kIconNothingShape), port,
                          u16(left), u16(top), key);
    gg_set_word(gg::g_squareYieldStatsEnabled, 0);
  });
}

uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n) {
  return fr_framed(VM_FN(GetCitySpecialistType), ret, [&](uint16_t) {
    // Citizens beyond the eighth have no slot and are answered as kind 1, yet
    // CountCitySpecialistsOfType looks at the eight slots alone.
    if (n >= kSpecialistSlots) return rt_set_ax(1);
    return rt_set_ax(static_cast<uint16_t>((current_city().specialists() >> (2 * n)) & 3u));
  });
}

uint32_t SetCitySpecialistType(uint32_t ret, uint16_t n, uint16_t kind) {
  return fr_framed(VM_FN(SetCitySpecialistType), ret, [&](uint16_t) {
    if (n >= kSpecialistSlots) return;
    const CityRecord c = current_city();
    const uint32_t shift = 2u * n;
    // Just the slot's two bits are replaced: slot 3 uses shift 6, so mask 0xC0 is cleared and the
    // new kind put there.
    c.set_specialists((c.specialists() & ~(3u << shift)) | (kind & 3u) << shift);
  });
}

uint32_t CountCitySpecialistsOfType(uint32_t ret, uint16_t kind) {
  return fr_framed(VM_FN(CountCitySpecialistsOfType), ret, [&](uint16_t) {
    const uint32_t specialists = current_city().specialists();
    uint16_t count = 0;
    for (uint32_t n = 0; n < kSpecialistSlots; ++n)
      if (((specialists >> (2 * n)) & 3u) == kind) ++count;
    return rt_set_ax(count);
  });
}

uint32_t NormalizeCityHappiness(uint32_t ret, uint16_t city, uint16_t specialists) {
  return fr_framed(VM_FN(NormalizeCityHappiness), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(NormalizeCityHappiness);
    const int16_t size = static_cast<int16_t>(city_record(city).size());
    const auto overflow = [] { return s16(gg_read16(gg::g_unhappyOverflow)); };
    const auto set_overflow = [](int32_t v) { gg_set_word(gg::g_unhappyOverflow, u16(v)); };
    // ClampInt is the body's only callee, a leaf whose every call from here leaves what the next
    // overwrites: while it is unwatched the answers are worked out here and the last call is made
    // as the body ends.
    const bool unwatched = units_clamp_unwatched();
    bool pending = false;
    uint16_t last[3] = {};
    const auto clamp = [&](uint32_t at, int32_t v, int32_t low, int32_t high) {
      if (!unwatched) return city_turn_frame::clamp(at, v, low, high);
      pending = true;
      last[0] = u16(v), last[1] = u16(low), last[2] = u16(high);
      return units_clamp(last[0], last[1], last[2]);
    };
    int16_t happy = clamp(from, s16(gg_read16(gg::g_cityHappyCount)), 0, size);
    int16_t unhappy = s16(gg_read16(gg::g_cityUnhappyCount));
    // Stored overflow flows back while it exceeds the unhappy count: overflow 4 with 1 unhappy
    // goes to 3 and 2, then to 2 and 3, and stops.
    while (overflow() != 0 && overflow() > unhappy) {
      set_overflow(overflow() - 1);
      unhappy = s16(unhappy + 1);
    }
    unhappy = clamp(from, unhappy, 0, size);
    const int16_t working = clamp(from, size - s16(specialists), 0, kMostWorkers);
    // Happy and unhappy together must fit the citizens who are not specialists. With size 6, 1
    // specialist, 2 happy, 5 unhappy and overflow 1, the limit is 5: the first step uses the
    // overflow and leaves 2 and 4, the second takes one from both and leaves 1 and 3.
    while (happy + unhappy > working) {
      if (overflow() != 0) set_overflow(overflow() - 1);
      else happy = clamp(from, happy - 1, 0, size);
      unhappy = clamp(from, unhappy - 1, 0, size);
    }
    if (pending) rt_call_caller_pops(ClampInt, from, last[0], last[1], last[2]);
    gg_set_word(gg::g_cityHappyCount, u16(happy));
    gg_set_word(gg::g_cityUnhappyCount, u16(unhappy));
  });
}

uint32_t FindCityRadiusIndex(uint32_t ret, uint16_t dx, uint16_t dy) {
  return fr_framed(VM_FN(FindCityRadiusIndex), ret, [&](uint16_t) {
    // The offsets are compared as 16-bit patterns, so negative ones match when passed as unsigned
    // words. An offset outside the radius gives -1.
    for (uint16_t k = 0; k < kRadiusSquares; ++k)
      if (gg_read16(gg::g_cityRadiusDX, k) == dx && gg_read16(gg::g_cityRadiusDY, k) == dy) return rt_set_ax(k);
    return rt_set_ax(u16(-1));
  });
}

uint32_t ShowSpecialistSizeMessage(uint32_t ret) {
  return fr_framed(VM_FN(ShowSpecialistSizeMessage), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ShowSpecialistSizeMessage);
    const FarPtr message = gg_addr(gg::g_messageText);
    rt_call_caller_pops(rt16::strcpy, from, message, gg_addr(gg::g_strSpecialistSizeMessage));
    rt_call_caller_pops(ShowTextDialog, from, message, kMessageX, kMessageY);
  });
}
