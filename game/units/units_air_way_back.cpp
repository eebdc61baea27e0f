// Code segment 11C0: the base an air unit flies home to and its step towards it, past squares held by
// foreign units or cities.
#include "game/units/units_air_way_back.h"

#include <algorithm>
#include <cstdlib>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kAirWayBackNone = 0xFFFF;
constexpr uint8_t kTypeCarrier = 23;
constexpr int16_t kNoBase = 999, kHalfWidth = 40, kMapWidth = 80, kMapHeight = 50;
constexpr uint16_t kCityBit = 0x01;

}  // namespace

uint32_t GetAirUnitReturnDirection(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(GetAirUnitReturnDirection), ret, [&](uint16_t) {
    constexpr uint32_t from = VM_FROM(GetAirUnitReturnDirection);
    const UnitRecord u = unit_record(nation, unit);
    const int16_t x = u.x(), y = u.y();
    int16_t best = kNoBase, bx = 0, by = 0;
    const auto consider = [&](int16_t sx, int16_t sy) {
      int16_t dx = s16(std::abs(sx - x));
      if (dx > kHalfWidth) dx = s16(kMapWidth - dx);
      const int16_t d = std::max(dx, s16(std::abs(sy - y)));
      if (d >= best) return;
      best = d;
      bx = sx;
      by = sy;
    };
    for (uint32_t c = 0; c < kGgUnitSlots; ++c) {
      const CityRecord city = city_record(c);
      if (!city.is_free() && city.owner() == nation) consider(city.x(), city.y());
    }
    for (uint32_t s = 0; s < kGgUnitSlots; ++s) {
      const UnitRecord v = unit_record(nation, s);
      if (v.type() == kTypeCarrier) consider(v.x(), v.y());
    }
    // Without a base there is nowhere to head for.
    if (best == kNoBase) return rt_set_ax(0);
    int16_t m = s16(rt_call_caller_pops(DoubledWrappedDistance, from, u16(x - bx), u16(y - by)));
    uint16_t result = 0;
    for (uint32_t i = 1; i <= 8; ++i) {
      const uint16_t nx = u16(rt_call_caller_pops(WrapMapX, from, u16(x + s16(gg_read16(gg::g_dirDX, i)))));
      const int16_t ny = s16(y + s16(gg_read16(gg::g_dirDY, i)));
      if (ny < 0 || ny >= kMapHeight) continue;
      const uint16_t o = u16(rt_call_caller_pops(GetTileUnitQor, from, nx, u16(ny)));
      if (o != kAirWayBackNone && o != nation) continue;
      if ((rt_call_caller_pops(GetTileImprovements, from, nx, u16(ny)) & kCityBit) != 0 &&
          u16(rt_call_caller_pops(GetTileOwner, from, nx, u16(ny))) != nation)
        continue;
      const int16_t k = s16(rt_call_caller_pops(DoubledWrappedDistance, from, u16(s16(nx) - bx), u16(ny - by)));
      if (k < m) {
        m = k;
        result = u16(i);
      }
    }
    return rt_set_ax(result);
  });
}
