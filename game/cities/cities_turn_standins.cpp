// STAND-IN(game): the cities' routines of the game turn until the cities' segments bring them.
#include "game/cities/cities_turn_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

int16_t cities_turn_standin_score = 0;

uint32_t ProcessQorCitiesAndAiRates(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ProcessQorCitiesAndAiRates), ret,
                   [&](uint16_t) { note_turn_call("ProcessQorCitiesAndAiRates", {s16(nation)}); });
}

uint32_t GetCityPlunderGold(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(GetCityPlunderGold), ret, [&](uint16_t) {
    const CityRecord c = city_record(city);
    const uint32_t owner = c.owner() & 7u;
    const int32_t treasury = s16(gg_read16(gg::g_treasury, owner));
    const int32_t total = s16(gg_read16(gg::g_qorTotalCitySize, owner));
    return rt_set_ax(static_cast<uint16_t>(treasury * static_cast<int8_t>(c.size()) / (total + 1)));
  });
}

uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t mode) {
  return fr_framed(VM_FN(ShowQorvaniaScore), ret, [&](uint16_t) {
    note_turn_call("ShowQorvaniaScore", {s16(nation), s16(mode)});
    return rt_set_ax(static_cast<uint16_t>(cities_turn_standin_score));
  });
}
