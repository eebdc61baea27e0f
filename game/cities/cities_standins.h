// STAND-IN(game): the city screen's and the later turn's steps of ProcessCity until their issues;
// they note their calls and draw nothing. ShowCityScreen shows nothing (noted here and among the
// turn's calls). Game-function convention (see game/map/map_screen_buffer.h).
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
  std::vector<std::array<int16_t, 2>> screens;    // ShowCityScreen's two words
  int16_t shields_added = 0;  // what the production step leaves in ProcessCity's frame for the purchase
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): the steps of ProcessCity that the city screen, production and the rest of the
// turn bring; each notes its name. The screen's set-up answers 0 (opened); its input answers the
// next queued ending (Leave when none).
void city_turn_standin_step(const char* name);
int16_t city_screen_setup_standin(uint16_t city);
CityScreenEnding city_screen_input_standin(uint16_t city);

uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city);

