// STAND-IN(game): the city screen's and the later turn's steps of ProcessCity, and ShowCityScreen
// until the city screen arrives; each keeps a note of its call instead of drawing or acting.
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

uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city) {
  return fr_framed(VM_FN(ShowCityScreen), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.screens.push_back({s16(word), s16(city)});
    note_turn_call("ShowCityScreen", {s16(word), s16(city)});
  });
}
