// Buying and selling on the city screen: runs of ProcessCity's statements (segment 1030) that the
// screen's input loop reaches. Both offers are text dialogs; only the choice 1 accepts. A
// production byte that names neither a unit type nor an improvement or wonder has nothing to buy,
// so no offer is made for it.
#include "game/cities/cities_capture.h"
#include "game/cities/cities_turn_frame.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_menuz.h"
#include "game/map/map_strings.h"

namespace city_turn_frame {

namespace {

constexpr uint16_t kImprovementNames = 131, kUnitNames = 132;
constexpr uint32_t kUnitCostField = 12;
constexpr int16_t kShieldsPerCost = 10;  // a human's box holds ten shields per cost unit
constexpr int16_t kLastCheapImprovement = 21;
constexpr int16_t kMostRemaining = 999;
constexpr uint16_t kBuyX = 100, kSellX = 128, kOfferY = 80;
constexpr int16_t kAccept = 1;
// The two offers' text dialogs, which the 68000 looks ask in their own words by where they return to.
constexpr uint32_t kBuyOfferCall = 0x10305CD4, kSellOfferCall = 0x10306291;

int16_t improvement_cost(uint16_t n) { return s16(vm_read16(gg_addr(gg::g_improvementTypes, n))); }
int16_t unit_cost(uint16_t type) { return s16(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), kUnitCostField))); }

int16_t treasury(const CityTurn& t) { return s16(gg_read16(gg::g_treasury, u16(t.owner()))); }
void add_treasury(const CityTurn& t, int32_t gold) { gg_write16(gg::g_treasury, u16(t.owner()), u16(treasury(t) + gold)); }

FarPtr name_of(const CityTurn& t, uint16_t list, uint16_t entry) {
  return rt_call_caller_pops(GetIndCString, t.from, list, entry);
}

int16_t ask(uint32_t site, uint16_t x) {
  gr_set_screen_font(1);
  return s16(rt_call_caller_pops(ShowTextDialog, site, gg_addr(gg::g_messageText), x, kOfferY));
}

}  // namespace

void offer_purchase(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const int8_t code = c.production_code();
  const bool unit = production_is_unit(code);
  if (!unit && !(production_is_building(code) || production_is_wonder(code))) return;
  const uint16_t item = unit ? u16(code) : u16(production_improvement(code));
  const int16_t cost = unit ? unit_cost(item) : improvement_cost(item);
  const int16_t stock = s16(c.shields());
  const int16_t whole = s16(cost * kShieldsPerCost);
  const int16_t r = t.clamp_call(s16(whole - stock), 0, kMostRemaining);
  int16_t price = 0;
  if (unit) price = s16(2 * r + s16(static_cast<int32_t>(r) * r / 20));
  else price = s16(s16(item) <= kLastCheapImprovement ? 2 * r : 4 * r);
  if (stock == 0) price = s16(2 * price);

  set_message_text(gg_addr(gg::g_strBuyOfferHead));
  append_message_text(name_of(t, unit ? kUnitNames : kImprovementNames, item));
  append_message_text(gg_addr(gg::g_strBuyOfferPrice));
  append_message_number(t.from, u16(price));
  append_message_text(gg_addr(gg::g_strBuyOfferTreasury));
  append_message_number(t.from, u16(treasury(t)));
  append_message_text(gg_addr(gg::g_strBuyOfferTail));
  if (unit && c.has_status(CITY_DISORDER)) append_message_text(gg_addr(gg::g_strBuyOfferDisorder));
  else if (treasury(t) >= price) append_message_text(gg_addr(gg::g_strBuyOfferChoices));

  if (ask(kBuyOfferCall, kBuyX) != kAccept || treasury(t) < price) return;
  c.set_shields(u16(whole));
  add_treasury(t, -price);
}

void offer_sale(const CityTurn& t, uint16_t bit) {
  const CityRecord& c = t.rec;
  const uint16_t improvement = u16(bit + 1);
  const int16_t price = s16(improvement_cost(improvement) * kShieldsPerCost);
  set_message_text(gg_addr(gg::g_strSellOfferHead));
  append_message_text(name_of(t, kImprovementNames, improvement));
  append_message_text(gg_addr(gg::g_strSellOfferPrice));
  append_message_number(t.from, u16(price));
  append_message_text(gg_addr(gg::g_strSellOfferTail));
  if (ask(kSellOfferCall, kSellX) != kAccept) return;
  add_treasury(t, price);
  c.set_improvements(c.improvements() & ~(1u << bit));
  c.set_status(c.status() | CITY_IMPROVEMENT_SOLD);
  t.set(kFrameListFirst, 0);
}

}  // namespace city_turn_frame
