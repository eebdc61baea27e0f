// Code segment 1170: DestroyCity. The walk of the site layer keeps to rows 0-49, so the layer's
// second copy below them, which the walk reads, is never written; the units on the square lose
// their ships only when they are the owner's.
#include "game/cities/cities_destroy.h"

#include "game/cities/cities_founding.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_window.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kReplayCity = 1, kReplayBytes = 4, kReplayGone = 255;
constexpr uint16_t kWonders = 21;
constexpr uint16_t kWonderLost = 128;
constexpr uint16_t kRadiusLast = 20, kOuterLast = 44;
constexpr int16_t kOtherCityNearer = 4;
constexpr uint16_t kSiteColumn = 80, kSiteCopyRow = 50;

// Strictly inside the view's columns (which may run across the seam) and within its rows below the top.
bool in_view(int16_t x, int16_t y) {
  const int16_t left = s16(gg_word(gg::g_mapViewLeft)), top = s16(gg_word(gg::g_mapViewTop));
  const int16_t right = s16(u16(left + s16(gg_word(gg::g_mapViewCols))));
  const int16_t bottom = s16(u16(top + s16(gg_word(gg::g_mapViewRows))));
  const bool column = right > static_cast<int16_t>(kGgMapWidth)
                          ? x > left || x < right - static_cast<int16_t>(kGgMapWidth)
                          : x > left && x < right;
  return column && y > top && y <= bottom;
}

}  // namespace

uint32_t DestroyCity(uint32_t ret, uint16_t city, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DestroyCity), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DestroyCity);
    const CityRecord rec = city_record(city);
    const uint16_t owner = rec.owner() & 7u;
    rt_call_caller_pops(AddReplayEvent, from, kReplayCity, kReplayBytes, kReplayGone, uint16_t{rec.name_index()}, x, y);
    const int8_t production = rec.production_code();
    if (production_is_unit(production)) {
      const uint32_t entry = owner * static_cast<uint32_t>(kGgUnitTypes) + static_cast<uint32_t>(production);
      if (entry < gg::g_unitsInProduction.count)
        gg_write16(gg::g_unitsInProduction, entry, u16(s16(gg_read16(gg::g_unitsInProduction, entry)) - 1));
    }
    gg_write16(gg::g_qorCityCount, owner, u16(s16(gg_read16(gg::g_qorCityCount, owner)) - 1));
    rec.set_status(kGgFreeSlot);

    rt_call_caller_pops(SetTileImprovementBits, from, uint16_t{0}, x, y);
    const int16_t human = s16(gg_word(gg::g_humanPlayer));
    if (human >= 0 && x < kGgMapWidth && y < kGgMapHeight &&
        (gg_read8(gg::g_tileVisibility, x * kGgMapHeight + y) >> (human & 7) & 1u) != 0)
      rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);

    for (uint16_t c = 0; c < gg::g_cities.count; ++c)
      for (uint32_t k = 0; k < 3; ++k)
        if (city_record(c).trade_city(k) == city) city_record(c).set_trade_city(k, kGgFreeSlot);
    for (uint16_t w = 1; w <= kWonders; ++w)
      if (gg_read16(gg::g_wonderCities, w) == city) gg_write16(gg::g_wonderCities, w, kWonderLost);

    for (uint16_t u = 0; u < kGgUnitSlots; ++u) {
      const UnitRecord unit = unit_record(owner, u);
      if (unit.type() != kGgFreeSlot && unit.home_city() == city) rt_call_caller_pops(DeleteUnit, from, owner, u);
    }
    // The stack is walked as the owner's: when the units there are another nation's (a captor's
    // that razes the city), the owner has none there, and the same slot of the owner's table is
    // some other stack, which must not lose its ships.
    const int16_t here = s16(rt_call_caller_pops(FindUnitAtTile, from, x, y));
    if (here != -1 && gg_word(gg::g_foundUnitQor) == owner)
      rt_call_caller_pops(ForEachUnitInStack, from, owner, u16(here), FarPtr{VM_FROM(DeleteNonLandUnitCallback)});

    for_each_site_square(from, s16(x), s16(y), 0, kOuterLast, [&](uint16_t d, int16_t column, int16_t row) {
      rt_call_caller_pops(FindNearestCity, from, u16(column), u16(row));
      if (d > kRadiusLast && s16(gg_word(gg::g_nearestDistance)) < kOtherCityNearer) return;
      const uint16_t sx = u16(column + kSiteColumn);
      const uint16_t kept = u16(rt_call_caller_pops(GetScreenBufferPixel, from, sx, u16(row + kSiteCopyRow)));
      rt_call_caller_pops(SetScreenBufferPixel, from, sx, u16(row), kept);
    });

    if (in_view(s16(x), s16(y)))
      rt_call_caller_pops(SetMapViewAndRedraw, from, u16(human), gg_word(gg::g_mapViewLeft), gg_word(gg::g_mapViewTop));
  });
}
