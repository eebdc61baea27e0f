// STAND-IN(game): the city screen's and the later turn's steps of ProcessCity, and CaptureCity and
// ShowCityScreen until capture and the city screen arrive, and CancelSpaceship until the spaceship
// arrives; each keeps a note of its call instead of drawing or acting.
#include "game/cities/cities_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

CitiesStandinNotes cities_standin_notes;


void city_turn_standin_step(const char* name) { cities_standin_notes.steps.emplace_back(name); }

int16_t city_screen_setup_standin(uint16_t) {
  city_turn_standin_step("screen set-up");
  return 0;
}

CityScreenEnding city_screen_input_standin(uint16_t) {
  city_turn_standin_step("screen input");
  auto& endings = cities_standin_notes.endings;
  if (endings.empty()) return CityScreenEnding::Leave;
  const CityScreenEnding e = endings.front();
  endings.pop_front();
  return e;
}

uint32_t EstablishTradeRoute(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t city) {
  return fr_framed(VM_FN(EstablishTradeRoute), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.trade_routes.push_back({s16(nation), s16(unit), s16(city)});
    rt_call_caller_pops(DeleteUnit, VM_FROM(EstablishTradeRoute), nation, unit);
    return rt_set_ax(1);
  });
}

uint32_t CaptureCity(uint32_t ret, uint16_t new_owner, uint16_t city, uint16_t flag) {
  return fr_framed(VM_FN(CaptureCity), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.captures.push_back({s16(new_owner), s16(city), s16(flag), s16(gg_word(gg::g_gameOptions)),
                                             s16(gg_word(gg::g_cityDefectionInProgress))});
    if (city < gg::g_cities.count) city_record(city).set_owner(new_owner);
  });
}

uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city) {
  return fr_framed(VM_FN(ShowCityScreen), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.screens.push_back({s16(word), s16(city)});
    note_turn_call("ShowCityScreen", {s16(word), s16(city)});
  });
}

uint32_t CancelSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(CancelSpaceship), ret,
                   [&](uint16_t) { cities_standin_notes.spaceships_cancelled.push_back(game_words::s16(nation)); });
}



