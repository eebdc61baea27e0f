// STAND-IN(game): the city screen's steps of ProcessCity until the city screen's issue; they note
// their calls and draw nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/cities/cities_panels.h"
#include "game/cities/cities_screen.h"
#include "machine/vm_memory.h"

// How one action on the city screen ends: everything again from the record, a recompute from the
// raw square totals, or the screen left.
enum class CityScreenEnding { RestartA, RestartB, Leave };

struct CitiesStandinNotes {
  std::vector<std::string> steps;                         // the stand-in steps of ProcessCity, by name, in call order
  std::deque<CityScreenEnding> endings;  // what the screen's input answers, first first; Leave when none
  int16_t screen_setup_answer = 0;       // the screen's set-up: 0 opened, else the dialog's failure
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): the steps of ProcessCity that the city screen brings; each notes its name. The
// screen's set-up answers screen_setup_answer (0: opened); its input answers the next queued ending
// (Leave when none).
void city_turn_standin_step(const char* name);
int16_t city_screen_setup_standin(uint16_t city);
CityScreenEnding city_screen_input_standin(uint16_t city);
