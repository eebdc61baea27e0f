// Code segment 1120: UpdateOrdersMenu.
#include "game/units/units_orders_menu.h"

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/units/units_settler_work.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Both ends are inclusive, so the loops over the menu run with <= and touch 18 items.
constexpr uint16_t kFirstItem = 301, kLastItem = 318;
// In the Windows menu calls 0 stands at once for "by command", "enabled" and "string", so items
// are addressed by command id and not by position.
constexpr uint16_t kEnabled = 0, kGrayed = 1, kByCommandString = 0;
constexpr uint16_t kLabels = 152, kTerrainNames = 133;
constexpr uint16_t kSettlers = 0, kLastGroundType = 26, kSkippedPillager = 14, kOrdersMenuCarrierType = 23;
constexpr int16_t kOrdersMenuRoleTransport = 5, kOrdersMenuDomainLand = 0;
constexpr uint16_t kRailroadAdvance = 49, kFortressAdvance = 45;
constexpr uint8_t kCity = 0x01, kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10, kPollution = 0x40;
constexpr uint8_t kNoStack = 255;
constexpr uint32_t kTypeDomain = 2, kTypeRole = 18;
// Word indexes, which rule_word doubles: kRuleMine 2 reads byte offset 4 of the rule. The type
// fields above are byte offsets already and go into type_word unscaled.
constexpr uint32_t kRuleIrrigate = 0, kRuleMine = 2;  // words of a terrain's improvement rule
// Values of 0 and more are map colours, so a rule word must be read as signed before it is
// compared with these.
constexpr int16_t kNeedsWater = -2, kImpossible = -1;
constexpr uint16_t kTextBytes = 74;

// The suffixes of the data segment, by their place in the table.
enum Suffix : uint32_t { kCityWork, kRoadWork, kRailWork, kWaterWork, kChangeByWater, kMineWork, kChangeByMine,
                         kFortressWork, kFortifyWork };

int16_t type_word(uint16_t type, uint32_t field) { return s16(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), field))); }
int16_t rule_word(uint16_t terrain, uint32_t word) {
  return s16(vm_read16(vm_far_add(gg_addr(gg::g_terrainImprovementRules, terrain), 2 * word)));
}

// The item's text, built in the frame's 74-byte buffer as the pieces follow one another; a piece
// that would run past the buffer is cut there.
class Label {
 public:
  // The terminator is written first, so the buffer holds a valid empty string even before a piece
  // is added.
  Label(uint32_t from, FarPtr buffer) : from_(from), buffer_(buffer) { vm_write8(buffer_, 0); }
  Label& add(FarPtr text) {
    // One byte stays reserved for the terminator: at most 73 characters are copied, and the source
    // is no longer read once the buffer is full.
    for (uint8_t c; length_ + 1 < kTextBytes && (c = vm_read8(text)) != 0; text = vm_far_add(text, 1))
      vm_write8(vm_far_add(buffer_, length_++), c);
    // Each piece ends the string anew, and the next piece starts by overwriting that zero.
    vm_write8(vm_far_add(buffer_, length_), 0);
    return *this;
  }
  Label& string(uint16_t list, uint16_t n) {
    return add(FarPtr{rt_call_caller_pops(GetIndCString, from_, list, n)});
  }
  Label& suffix(Suffix s) { return add(gg_addr(gg::g_ordersMenuSuffixes, s)); }
  // The item number is passed twice, as the item to find and as its new command id, so the id
  // survives the relabelling. The flags of 0 also leave the item enabled, so graying has to come
  // after put.
  void put(uint16_t menu, uint16_t item) const { ModifyMenu(menu, item, kByCommandString, item, buffer_); }

 private:
  uint32_t from_;
  FarPtr buffer_;
  uint16_t length_ = 0;
};

void set_all(uint16_t menu, uint16_t state) {
  for (uint16_t item = kFirstItem; item <= kLastItem; ++item) EnableMenuItem(menu, item, state);
}

}  // namespace

// Works in two stages: first it moves the whole menu into or out of the grayed state, then it
// grays the unit-dependent items and lets the unit's type, its square and its nation's advances
// enable them one by one. The improvement bits and the terrain are fetched once and serve all the
// tests below.
uint32_t UpdateOrdersMenu(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(UpdateOrdersMenu), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(UpdateOrdersMenu);
    const auto window = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    const uint16_t menu = GetMenu(window);
    if (unit > 127) {
      // The flag remembers that the menu is already gray, so repeated calls without an active unit
      // neither touch the items nor redraw the bar.
      if (gg_word(gg::g_ordersMenuGrayed) != 0) return;
      set_all(menu, kGrayed);
      gg_set_word(gg::g_ordersMenuGrayed, 1);
      DrawMenuBar(window);
      return;
    }
    if (gg_word(gg::g_ordersMenuGrayed) != 0) {
      set_all(menu, kEnabled);
      gg_set_word(gg::g_ordersMenuGrayed, 0);
      DrawMenuBar(window);
    }
    // The baseline for each unit: 301 and 315 to 318 are open, 302 to 314 gray. The code below can
    // then skip an item that does not apply without leaving the previous unit's state behind.
    for (uint16_t item = kFirstItem; item <= kLastItem; ++item)
      EnableMenuItem(menu, item, item == 301 || item >= 315 ? kEnabled : kGrayed);
    gg_set_word(gg::g_menuDisabledMask, 0);
    const UnitRecord u = unit_record(nation, unit);
    const uint16_t x = u.x(), y = u.y(), type = u.type();
    const auto f = static_cast<uint8_t>(rt_call_caller_pops(GetTileImprovements, from, x, y));
    const auto t = static_cast<uint16_t>(static_cast<uint8_t>(rt_call_caller_pops(GetTerrainType, from, x, y)));
    const bool settlers = type == kSettlers;
    // The answer is the low 16 bits of the call's result; the cast drops the upper half before the
    // test.
    auto knows = [&](uint16_t advance) {
      return static_cast<uint16_t>(rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance)) != 0;
    };
    auto state = [&](uint16_t item, bool on) { EnableMenuItem(menu, item, on ? kEnabled : kGrayed); };
    // Every label reuses the same 74 bytes just below the frame's bp, so one must be put into the
    // menu before the next is begun.
    auto label = [&]() { return Label(from, vm_stack_ptr(u16(bp - kTextBytes))); };
    // The terrain a change of colour c turns the square into, by its name.
    auto changed_terrain = [&](int16_t colour) { return gg_read16(gg::g_terrainByMapColor, static_cast<uint32_t>(colour)); };

    if (settlers) {
      label().string(kLabels, (f & kCity) != 0 ? 1 : 2).suffix(kCityWork).put(menu, 302);
      state(302, true);
      // Road and railroad share item 303: a square without a road offers the road, one with a road
      // offers the railroad if advance 49 is known, and otherwise the item stays gray.
      if ((f & kRoad) == 0) {
        label().string(kLabels, 3).suffix(kRoadWork).put(menu, 303);
        state(303, true);
      } else if ((f & kRailroad) == 0 && knows(kRailroadAdvance)) {
        label().string(kLabels, 4).suffix(kRailWork).put(menu, 303);
        state(303, true);
      }
      if ((f & kIrrigation) == 0) {
        const int16_t w = rule_word(t, kRuleIrrigate);
        // With -2 the item is relabelled even when there is no water at hand, and only its state
        // depends on the neighbouring squares. A rule of 0 or more names the terrain the square
        // would become, and -1 leaves the item gray.
        if (w == kNeedsWater) {
          label().string(kLabels, 5).suffix(kWaterWork).put(menu, 304);
          state(304, s16(rt_call_caller_pops(HasAdjacentIrrigationWater, from, x, y)) != 0);
        } else if (w >= 0) {
          label().string(kLabels, 6).string(kTerrainNames, changed_terrain(w)).suffix(kChangeByWater).put(menu, 304);
          state(304, true);
        }
      }
      if ((f & kMine) == 0) {
        const int16_t w = rule_word(t, kRuleMine);
        // Any value below -1 means a mine built in place, the same split that SettlerWork::mine
        // makes between negative results and map colours.
        if (w < kImpossible) {
          label().string(kLabels, 7).suffix(kMineWork).put(menu, 305);
          state(305, true);
        } else if (w >= 0) {
          label().string(kLabels, 6).string(kTerrainNames, changed_terrain(w)).suffix(kChangeByMine).put(menu, 305);
          state(305, true);
        }
      }
      if ((f & kPollution) != 0) state(306, true);
      label().string(kLabels, 9).suffix(kFortressWork).put(menu, 307);
      state(307, knows(kFortressAdvance));
    } else if (type_word(type, kTypeDomain) == kOrdersMenuDomainLand) {
      // Item 307 has two meanings: settlers get the fortress wording, other land units the fortify
      // wording. For units of other domains it stays gray.
      label().string(kLabels, 10).suffix(kFortifyWork).put(menu, 307);
      state(307, true);
    }
    for (uint16_t item : {308, 309, 310}) state(item, true);
    // Only irrigation, mine, road or railroad count here; a square with nothing but pollution
    // keeps the item gray, as do type 14 and types from 26 up.
    state(311, (f & (kIrrigation | kMine | kRoad | kRailroad)) != 0 && type < kLastGroundType && type != kSkippedPillager);
    state(312, (f & kCity) != 0);
    // The link 255 ends the stack chain, so the carrier must have at least one other unit linked
    // after it.
    state(313, (type_word(type, kTypeRole) == kOrdersMenuRoleTransport || type == kOrdersMenuCarrierType) && u.next_in_stack() != kNoStack);
    state(314, false);
  });
}
