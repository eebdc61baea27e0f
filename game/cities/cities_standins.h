// STAND-IN(game): the city screen's and the later turn's steps of ProcessCity until their issues;
// they note their calls and draw nothing. For the diplomats and revolts: CaptureCity gives the city
// to the new owner and nothing more; ShowCityScreen shows nothing (noted here and among the turn's
// calls). Each call is noted; CaptureCity's note keeps g_gameOptions and g_cityDefectionInProgress
// as they were. CancelSpaceship (segment 1038), for a nation's end, notes the nation and builds
// nothing. Game-function convention (see game/map/map_screen_buffer.h).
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
  std::vector<std::array<int16_t, 5>> captures;   // new owner, city, flag, g_gameOptions, g_cityDefectionInProgress
  std::vector<std::array<int16_t, 2>> screens;    // ShowCityScreen's two words
  std::vector<std::array<int16_t, 3>> trade_routes;  // EstablishTradeRoute: nation, unit, city
  std::vector<int16_t> spaceships_cancelled;      // CancelSpaceship: nation
  int16_t shields_added = 0;  // what the production step leaves in ProcessCity's frame for the purchase
};
extern CitiesStandinNotes cities_standin_notes;


// STAND-IN(game): the steps of ProcessCity that the city screen, production and the rest of the
// turn bring; each notes its name. The screen's set-up answers 0 (opened); its input answers the
// next queued ending (Leave when none).
void city_turn_standin_step(const char* name);
int16_t city_screen_setup_standin(uint16_t city);
CityScreenEnding city_screen_input_standin(uint16_t city);

uint32_t CaptureCity(uint32_t ret, uint16_t new_owner, uint16_t city, uint16_t flag);
// STAND-IN(game): segment 1038's trade mission notes nation, caravan and city, deletes the caravan
// and answers 1; no route or revenue yet.
uint32_t EstablishTradeRoute(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t city);
uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city);
// STAND-IN(game): notes the nation; no spaceship is built yet.
uint32_t CancelSpaceship(uint32_t ret, uint16_t nation);

