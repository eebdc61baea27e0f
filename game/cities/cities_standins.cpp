// STAND-IN(game): the city screen's input step of ProcessCity until its issue; it keeps a note of
// its call and answers the queued endings.
#include "game/cities/cities_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

CitiesStandinNotes cities_standin_notes;

void city_turn_standin_step(const char* name) { cities_standin_notes.steps.emplace_back(name); }

CityScreenEnding city_screen_input_standin(uint16_t) {
  city_turn_standin_step("screen input");
  auto& endings = cities_standin_notes.endings;
  if (endings.empty()) return CityScreenEnding::Leave;
  const CityScreenEnding e = endings.front();
  endings.pop_front();
  return e;
}
