// STAND-IN(game): QorHasActiveWonder until the square yields' segment brings it; CompleteResearch and
// CancelSpaceship, which note their calls, until the research and spaceship routines arrive.
// STAND-IN(game): QorHasActiveWonder and GetCitySpecialistType until the square yields' segment brings it.
#include "game/cities/cities_standins.h"

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder) {
  return fr_framed(VM_FN(QorHasActiveWonder), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(QorHasActiveWonder);
    const uint16_t obsolete = gg_read16(gg::g_wonderObsoleteAdvance, wonder);
    for (uint16_t n = 1; n < kGgNations; ++n)
      if (rt_call_caller_pops(PlayerKnowsAdvance, from, n, obsolete) != 0) return rt_set_ax(0);
    const int16_t city = game_words::s16(gg_read16(gg::g_wonderCities, wonder));
    if (city < 0 || city >= static_cast<int16_t>(gg::g_cities.count)) return rt_set_ax(0);
    return rt_set_ax(city_record(static_cast<uint32_t>(city)).owner() == nation ? 1 : 0);
  });
}

uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n) {
  return fr_framed(VM_FN(GetCitySpecialistType), ret, [&](uint16_t) {
    if (n >= 8) return rt_set_ax(1);
    const uint32_t specialists = city_record(gg_read16(gg::g_currentCity)).specialists();
    return rt_set_ax(static_cast<uint16_t>((specialists >> (2 * n)) & 3u));
  });
}

CitiesStandinNotes cities_standin_notes;

uint32_t CompleteResearch(uint32_t ret, uint16_t nation, uint16_t source) {
  return fr_framed(VM_FN(CompleteResearch), ret, [&](uint16_t) {
    cities_standin_notes.research.push_back({game_words::s16(nation), game_words::s16(source)});
  });
}

uint32_t CancelSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(CancelSpaceship), ret,
                   [&](uint16_t) { cities_standin_notes.spaceships_cancelled.push_back(game_words::s16(nation)); });
}
