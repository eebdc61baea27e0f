// Code segment 1170, a nation's city pass and the computer's rates. The pass notes two things of
// its cities: a large city whose happy and unhappy citizens balance (TIGHT), and a city left in
// disorder (DISORDER; a city destroyed in its turn has status 255 and counts so too). A tight
// treasury of luxuries is loosened every fourth quiet turn.
#include "game/cities/cities_pass.h"

#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kTurnMode = 0, kScreenMode = 1;
constexpr int16_t kTightSize = 5;
constexpr uint16_t kRuleComputerRates = 0x0004, kNoScienceAdvance = 63;
constexpr uint32_t kScienceBiasOffset = 4;  // word 2 of the people's attributes
constexpr int16_t kMostLuxury = 4, kTreasuryMargin = 100;

}  // namespace

uint32_t ProcessQorCitiesAndAiRates(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ProcessQorCitiesAndAiRates), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessQorCitiesAndAiRates);
    gg_set_word(gg::g_aiRepublicScore, 0);
    gg_set_word(gg::g_aiGovStayScore, 0);
    bool tight = false, disorder = false;
    for (uint16_t city = 0; city < gg::g_cities.count; ++city) {
      const CityRecord c = city_record(city);
      if (c.is_free() || c.owner() != nation) continue;
      const int16_t r = s16(rt_call_caller_pops(ProcessCity, from, city, kTurnMode));
      if (r == 0 && static_cast<int8_t>(c.size()) > kTightSize) tight = true;
      if (c.has_status(CITY_DISORDER)) disorder = true;
      if (gg_read16(gg::g_requestCityScreen) == 0) continue;
      rt_call_caller_pops(ProcessCity, from, city, kScreenMode);
      gg_set_word(gg::g_requestCityScreen, 0);
    }
    if (nation == gg_read16(gg::g_humanPlayer) || (gg_read16(gg::g_gameRuleFlags) & kRuleComputerRates) == 0) return;
    const int16_t science_rate = s16(gg_read16(gg::g_scienceRate, nation)), tax_rate = s16(gg_read16(gg::g_taxRate, nation));
    const int16_t spent = s16(science_rate + tax_rate);
    int16_t luxury = s16(10 - spent);
    if (disorder && spent > 6) ++luxury;
    if ((gg_read16(gg::g_gameTurn) & 3u) == 0 && !tight && !disorder && spent < 8) --luxury;
    luxury = s16(rt_call_caller_pops(ClampInt, from, u16(luxury), uint16_t{0}, u16(kMostLuxury)));
    const uint16_t people = gg_read16(gg::g_playerQorId, nation);
    int16_t science = s16((10 - luxury) / 2 + s16(vm_read16(vm_far_add(gg_addr_wrapped(gg::g_qorAttributes, s16(people)), kScienceBiasOffset))));
    if (s16(gg_read16(gg::g_gameTurn) + kTreasuryMargin) < s16(gg_read16(gg::g_treasury, nation))) ++science;
    if (rt_call_caller_pops(PlayerKnowsAdvance, from, nation, kNoScienceAdvance) != 0) science = 0;
    gg_write16(gg::g_scienceRate, nation, u16(science));
    gg_write16(gg::g_taxRate, nation, u16(10 - luxury - science));
  });
}

uint32_t ShowCityScreen(uint32_t ret, uint16_t, uint16_t city) {
  return fr_framed(VM_FN(ShowCityScreen), ret, [&](uint16_t) {
    return rt_set_ax(u16(rt_call_caller_pops(ProcessCity, VM_FROM(ShowCityScreen), city, kScreenMode)));
  });
}
