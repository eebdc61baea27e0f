// Code segment 11C0: the tribal huts.
#include "game/units/units_huts.h"

#include "game/cities/cities_research.h"
#include "game/cities/cities_founding.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// Settles a hut by one random draw and carries the outcome out at once through the other game
// functions. ResolveTribalHut turns away the units that get nothing, measures the distance to the
// nearest city and picks one outcome method of Hut. Each outcome first puts its text in
// g_messageText through tell and only then changes the game, so the human player reads the message
// before the map or the treasury changes. Hut holds just the nation and the square; its effects
// land in the game's globals and tables.
constexpr uint16_t kNone = 0xFFFF;
constexpr int16_t kDomainAir = 1, kNoCityDistance = 999, kNearCity = 4, kGoodSite = 4;
constexpr int16_t kLastAdvanceYear = 1000, kHutsAdvances = 72, kAdvanceTries = 999, kGold = 50;
constexpr uint16_t kOwnUnitA = 3, kOwnUnitB = 6, kRaiderOnRough = 3, kRaiderOnOpen = 6;
constexpr int8_t kOpenGroundCost = 2;
constexpr uint16_t kSiteBits = 0x07, kCityBit = 0x01;
constexpr uint16_t kDialogX = 100, kDialogY = 80;

int16_t huts_sword(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }

class Hut {
 public:
  Hut(uint16_t nation, uint16_t x, uint16_t y) : nation_(nation), x_(x), y_(y) {}
  void city() const {
    tell(gg::g_strHutCity);
    rt_call_caller_pops(FoundCity, from, nation_, uint16_t{0}, x_, y_, uint16_t{1});
    redraw(x_, y_);
  }
  void advance() const {
    tell(gg::g_strHutAdvance);
    // The draw is only a starting point from 0 to 71. The search steps on from it, with 0 after
    // 71, until it meets an advance the nation lacks while knowing both prerequisites; if 999
    // tries find none, nothing is given.
    int16_t a = s16(rt_call_caller_pops(RandomBelow, from, u16(kHutsAdvances)));
    for (int16_t n = 0; n < kAdvanceTries; ++n) {
      if (!knows(a) && knows(prerequisite(a, 0)) && knows(prerequisite(a, 1))) {
        rt_call_caller_pops(GiveAdvance, from, nation_, u16(a), uint16_t{0});
        return;
      }
      a = s16((a + 1) % kHutsAdvances);
    }
  }
  void gold() const {
    tell(gg::g_strHutGold);
    gg_write16(gg::g_treasury, nation_, u16(huts_sword(gg::g_treasury, nation_) + kGold));
  }
  void own_unit() const {
    tell(gg::g_strHutUnit);
    const uint16_t type = rt_call_caller_pops(RandomBelow, from, uint16_t{2}) == 1 ? kOwnUnitA : kOwnUnitB;
    rt_call_caller_pops(CreateUnit, from, nation_, type, x_, y_);
    redraw(x_, y_);
  }
  // Fewer cities, fewer raiders: every s-th neighbour from the north, s = 4 - cities within 1 to 4.
  void barbarians() const {
    tell(gg::g_strHutBarbarians);
    // One city gives step 3 and neighbours 1, 4 and 7; three or more give step 1 and all eight.
    // ResolveTribalHut sends a nation with no city to own_unit instead.
    const int16_t step = s16(rt_call_caller_pops(ClampInt, from, u16(4 - huts_sword(gg::g_qorCityCount, nation_)), uint16_t{1},
                                                 uint16_t{4}));
    for (int16_t i = 1; i <= 8; i = s16(i + step)) {
      const uint16_t x = u16(rt_call_caller_pops(WrapMapX, from, u16(x_ + huts_sword(gg::g_dirDX, u16(i)))));
      const uint16_t y = u16(y_ + huts_sword(gg::g_dirDY, u16(i)));
      if (u16(rt_call_caller_pops(GetTileUnitQor, from, x, y)) != kNone) continue;
      if ((rt_call_caller_pops(GetTileImprovements, from, x, y) & kCityBit) != 0) continue;
      const uint16_t terrain = u16(rt_call_caller_pops(GetTerrainType, from, x, y));
      if (terrain == kGgTerrainOcean) continue;
      // The first byte of the terrain record, read as signed, picks the raider: up to 2 gives type
      // 6, more gives type 3.
      const auto cost = static_cast<int8_t>(
          vm_read8(gg_byte_addr(gg::g_terrainTypes, terrain * gg::g_terrainTypes.element_bytes)));
      const uint16_t raider = cost <= kOpenGroundCost ? kRaiderOnOpen : kRaiderOnRough;
      const uint16_t v = u16(rt_call_caller_pops(CreateUnit, from, uint16_t{0}, raider, x, y));
      // A full barbarian table yields 0xFFFF, which must not be used as a slot number; the
      // remaining neighbours are still tried.
      if (v == kNone) continue;
      const UnitRecord u = unit_record(0, v);
      // CreateUnit marks the raider as seen by nation 0, so the nation that entered the hut is
      // added here, before the redraw.
      u.set_seen_by(static_cast<uint8_t>(u.seen_by() | (1u << (nation_ & 7u))));
      redraw(x, y);
    }
  }

 private:
  static constexpr uint32_t from = VM_FROM(ResolveTribalHut);
  bool human() const { return nation_ == gg_word(gg::g_humanPlayer); }
  // The message is written for every nation; only the human player sees it.
  void tell(const GameGlobal& text) const {
    rt_call_caller_pops(rt16::strcpy, from, gg_addr(gg::g_messageText), gg_addr(text));
    if (human()) rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), kDialogX, kDialogY);
  }
  void redraw(uint16_t x, uint16_t y) const {
    if (human()) rt_call_caller_pops(RedrawMapSquare, from, x, y);
  }
  static int16_t prerequisite(int16_t a, uint32_t k) {
    // Two signed bytes per advance: the prerequisites of advance 10 are bytes 20 and 21.
    return static_cast<int8_t>(gg_read8(gg::g_advancePrerequisites, 2u * static_cast<uint32_t>(a) + k));
  }
  bool knows(int16_t a) const { return rt_call_caller_pops(PlayerKnowsAdvance, from, nation_, u16(a)) != 0; }

  const uint16_t nation_, x_, y_;
};

}  // namespace

uint32_t ResolveTribalHut(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(ResolveTribalHut), ret, [&](uint16_t) {
    constexpr uint32_t from = VM_FROM(ResolveTribalHut);
    const UnitRecord u = unit_record(nation, unit);
    if (nation == 0 || s16(vm_read16(gg_byte_addr(gg::g_unitTypes, u.type() * gg::g_unitTypes.element_bytes + 2))) ==
                           kDomainAir)
      return;
    const uint16_t x = u.x(), y = u.y();
    const uint16_t c = u16(rt_call_caller_pops(FindNearestCity, from, x, y));
    int16_t distance = kNoCityDistance;
    if (c < gg::g_cities.count) {
      // An index past the city table, 0xFFFF included, counts as no city and leaves the distance
      // at 999, which is never near.
      const CityRecord city = city_record(c);
      distance = s16(rt_call_caller_pops(MapDistance, from, x, uint16_t{city.x()}, y, uint16_t{city.y()}));
    }
    const Hut hut(nation, x, y);
    const bool near = distance < kNearCity;
    switch (rt_call_caller_pops(RandomBelow, from, uint16_t{4})) {
      case 0:
        // Near means a distance of 0 to 3. Farther out, the low three bits of the pixel one map
        // width to the right rate the site, and 5, 6 or 7 founds a city.
        if (near) hut.own_unit();
        else if ((rt_call_caller_pops(GetScreenBufferPixel, from, u16(x + kGgMapWidth), y) & kSiteBits) > kGoodSite)
          hut.city();
        else hut.gold();
        break;
      case 1:
        if (huts_sword(gg::g_gameTurn) != 0 && huts_sword(gg::g_gameYear) <= kLastAdvanceYear) hut.advance();
        else hut.gold();
        break;
      case 3:
        // Barbarians come only when the nation has a city and the nearest city on the map is at
        // least 4 away.
        if (near || huts_sword(gg::g_qorCityCount, nation) == 0) hut.own_unit();
        else hut.barbarians();
        break;
      default:
        hut.gold();
        break;
    }
  });
}
