// Code segment 1188, the world reports that rank the nations: the historian's ranking with its
// history points, the power graph of the game's turns, and the demographics with the human's rank
// in thirteen figures. Each is drawn on the blank report screen and returns once dismissed.
// Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_memory.h"

// Two draws (category, then historian), points 7 - rank to every nation placed, one more report
// counted; the lines the human may not know are left out without a gap.
uint32_t ShowHistorianReport(uint32_t ret);
// Each nation of the game's power, sampled every four turns, scaled to the highest sample (50 at least).
uint32_t ShowPowerGraph(uint32_t ret);
// Thirteen figures of every nation 1-7; the nation's own figure is drawn, the human's rank always.
uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation);
// One row's rank of the human among the living nations at logical row |y| (y < 0: lower is better,
// and the values of the living are negated in place) and the best nation's figure where known.
uint32_t DrawDemographicsRank(uint32_t ret, FarPtr values, uint16_t y, FarPtr unit);

// Whether the human's diplomats have entered a city of the nation (never in a game without a human).
bool reports_human_has_contact(uint32_t nation);

// Every city in use (neither owner nor status 255), in record order, computed by ProcessCity in its
// compute-only mode; then add(city, owner, size) when the owner is a nation's slot.
template <class Add>
void reports_each_computed_city(uint32_t from, Add add) {
  for (uint32_t c = 0; c < 128; ++c) {
    const CityRecord city = city_record(c);
    if (city.owner() == 255 || city.status() == 255) continue;
    rt_call_caller_pops(ProcessCity, from, static_cast<uint16_t>(c), static_cast<uint16_t>(0xFFFF));
    if (city.owner() < 8) add(city, city.owner(), static_cast<int16_t>(static_cast<int8_t>(city.size())));
  }
}
