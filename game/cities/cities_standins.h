// STAND-IN(game): the city screen's input step of ProcessCity until the city screen's input issue;
// it notes its call. Game-function convention (see game/map/map_screen_buffer.h).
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
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): the step of ProcessCity that the city screen's input brings; it notes its name
// and answers the next queued ending
// (Leave when none).
void city_turn_standin_step(const char* name);
CityScreenEnding city_screen_input_standin(uint16_t city);
