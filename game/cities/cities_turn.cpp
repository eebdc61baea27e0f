// Code segment 1030: a square's yields for the current city and the wonders in effect, the worked
// square's accounting with its icons on the city screen, the specialists' two-bit slots and the
// happy and unhappy counts held within the city's size. A wonder entry other than a city number
// (-1, 128 for a destroyed city, or damaged data) has no owner rather than reading past the city
// table. The radius columns are not wrapped: a square past the map's side yields nothing.
#include "game/cities/cities_turn.h"

#include "game/cities/cities_research.h"
#include "game/cities/cities_standins.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_tiles.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kTerrainGrassland = 2, kTerrainRiver = 11, kTerrainOcean = 10, kSpecialOffset = 12;
constexpr uint16_t kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10, kPollution = 0x40;
// The standard improvements assumed while the map's do not count (bit 1 of g_gameRuleFlags clear).
constexpr uint16_t kRuleMapImprovements = 0x0002;
constexpr uint16_t kAssumedPlains = kIrrigation, kAssumedRoadedLand = kIrrigation | kRoad,
                   kAssumedHighLand = kMine | kRoad;
constexpr uint32_t kTerrainFoodField = 2, kRuleIrrigateField = 0, kRuleMineField = 4;
constexpr uint16_t kWonderTradeBonus = 3;
constexpr int16_t kNoCity = -1;
constexpr uint16_t kGovernmentPenaltyAbove = 1, kGovernmentTradeBonus = 4, kCelebrationTradeBonus = 2;

// The city screen's map: cell k's top-left corner at (262 + 24 dx, 92 + 24 dy) of the 512 x 320
// screen, icon shapes 3-5 for the three kinds and 8 for a square that yields nothing.
constexpr uint16_t kCityScreenMode = 1;
constexpr int16_t kCellCentreX = 262, kCellCentreY = 92, kCellSide = 24;
constexpr uint16_t kIconFirstShape = 3, kIconNothingShape = 8, kIconKeyHigh = 0x1200;
constexpr int16_t kIconRowWrap = 11, kIconRowHeight = 11;
constexpr uint16_t kWorkingNationColumn = 80;
constexpr uint16_t kRadiusSquares = 21;
constexpr uint16_t kSpecialistSlots = 8;
constexpr int16_t kMostWorkers = 99;
constexpr uint16_t kMessageX = 100, kMessageY = 80;

int16_t word_of(uint32_t v) { return s16(v); }

bool knows(uint32_t from, uint16_t nation, uint16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) != 0;
}

// Whether one of nations 1-7 knows the advance that ends the wonder; the barbarians are not asked.
bool obsolete(uint32_t from, uint16_t wonder) {
  const uint16_t advance = gg_read16(gg::g_wonderObsoleteAdvance, wonder);
  for (uint16_t n = 1; n < kGgNations; ++n)
    if (knows(from, n, advance)) return true;
  return false;
}

int16_t clamp(uint32_t from, int32_t v, int32_t low, int32_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}

CityRecord current_city() { return city_record(gg_read16(gg::g_currentCity)); }

}  // namespace

uint32_t GetSquareYield(uint32_t ret, uint16_t x, uint16_t y, uint16_t kind) {
  return fr_framed(VM_FN(GetSquareYield), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetSquareYield);
    if (rt_call_caller_pops(IsOnMap, from, x, y) == 0) return rt_set_ax(0);
    const uint16_t t = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
    const uint16_t record = rt_call_caller_pops(HasSpecialResource, from, t, x, y) != 0 ? t + kSpecialOffset : t;
    int16_t v = static_cast<int8_t>(
        vm_read8(gg_byte_addr(gg::g_terrainTypes, record * gg::g_terrainTypes.element_bytes + kTerrainFoodField + kind)));

    uint16_t m;
    if ((gg_read16(gg::g_gameRuleFlags) & kRuleMapImprovements) != 0)
      m = static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, from, x, y));
    else if (t == 1)
      m = kAssumedPlains;
    else if (t == 0 || t == kTerrainGrassland)
      m = kAssumedRoadedLand;
    else
      m = kAssumedHighLand;

    const auto rule = [&](uint32_t field) {
      return s16(vm_read16(gg_byte_addr(gg::g_terrainImprovementRules,
                                        t * gg::g_terrainImprovementRules.element_bytes + field)));
    };
    if (t != kTerrainOcean) {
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
    if ((m & kRailroad) != 0) v = s16(v + v / 2);

    const int16_t government = s16(gg_read16(gg::g_government, gg_read16(gg::g_cityOwner)));
    const bool celebrating = current_city().has_status(CITY_CELEBRATING);
    const bool tallies = gg_read16(gg::g_squareYieldStatsEnabled) != 0;
    if (v > 2 && !celebrating) {
      if (government <= static_cast<int16_t>(kGovernmentPenaltyAbove) && government >= 0) v = s16(v - 1);
      if (tallies) gg_set_word(gg::g_aiGovStayScore, u16(s16(gg_read16(gg::g_aiGovStayScore)) - 2));
    }
    if (v != 0 && kind == kYieldTrade) {
      if (tallies) gg_set_word(gg::g_aiRepublicScore, u16(s16(gg_read16(gg::g_aiRepublicScore)) + 1));
      if (government >= static_cast<int16_t>(kGovernmentTradeBonus) ||
          (celebrating && government >= static_cast<int16_t>(kCelebrationTradeBonus)))
        v = s16(v + 1);
    }
    if ((m & kPollution) != 0) v = s16((v + 1) / 2);
    return rt_set_ax(v > 0 ? u16(v) : 0);
  });
}

uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder) {
  return fr_framed(VM_FN(QorHasActiveWonder), ret, [&](uint16_t) {
    if (obsolete(VM_FROM(QorHasActiveWonder), wonder)) return rt_set_ax(0);
    const int16_t city = s16(gg_read16(gg::g_wonderCities, wonder));
    if (city < 0 || city >= static_cast<int16_t>(gg::g_cities.count)) return rt_set_ax(0);
    return rt_set_ax(city_record(static_cast<uint32_t>(city)).owner() == nation ? 1 : 0);
  });
}

uint32_t GetActiveWonderCity(uint32_t ret, uint16_t wonder) {
  return fr_framed(VM_FN(GetActiveWonderCity), ret, [&](uint16_t) {
    if (obsolete(VM_FROM(GetActiveWonderCity), wonder)) return rt_set_ax(u16(kNoCity));
    return rt_set_ax(gg_read16(gg::g_wonderCities, wonder));
  });
}

uint32_t AddPollutionToSquare(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(AddPollutionToSquare), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AddPollutionToSquare);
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
      gg_set_word(gg::g_mapViewLeft, u16(c.x() - 2));
      gg_set_word(gg::g_mapViewTop, u16(c.y() - 2));
      rt_call_caller_pops(DrawCityMapTile, from, x, y, uint16_t{0});
      for (uint16_t kind = kYieldFood; kind <= kYieldTrade; ++kind)
        total = s16(total + s16(rt_call_caller_pops(GetSquareYield, from, x, y, kind)));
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
    if (n >= kSpecialistSlots) return rt_set_ax(1);
    return rt_set_ax(static_cast<uint16_t>((current_city().specialists() >> (2 * n)) & 3u));
  });
}

uint32_t SetCitySpecialistType(uint32_t ret, uint16_t n, uint16_t kind) {
  return fr_framed(VM_FN(SetCitySpecialistType), ret, [&](uint16_t) {
    if (n >= kSpecialistSlots) return;
    const CityRecord c = current_city();
    const uint32_t shift = 2u * n;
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
    int16_t happy = clamp(from, s16(gg_read16(gg::g_cityHappyCount)), 0, size);
    int16_t unhappy = s16(gg_read16(gg::g_cityUnhappyCount));
    while (overflow() != 0 && overflow() > unhappy) {
      set_overflow(overflow() - 1);
      unhappy = s16(unhappy + 1);
    }
    unhappy = clamp(from, unhappy, 0, size);
    const int16_t working = clamp(from, size - s16(specialists), 0, kMostWorkers);
    while (happy + unhappy > working) {
      if (overflow() != 0) set_overflow(overflow() - 1);
      else happy = clamp(from, happy - 1, 0, size);
      unhappy = clamp(from, unhappy - 1, 0, size);
    }
    gg_set_word(gg::g_cityHappyCount, u16(happy));
    gg_set_word(gg::g_cityUnhappyCount, u16(unhappy));
  });
}

uint32_t FindCityRadiusIndex(uint32_t ret, uint16_t dx, uint16_t dy) {
  return fr_framed(VM_FN(FindCityRadiusIndex), ret, [&](uint16_t) {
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
