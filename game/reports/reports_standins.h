// STAND-IN(game): the Hall of Fame (segment 1080) that the title menu shows, until its segment
// arrives: reads and shows nothing; and the two report screens of the menu bar not yet built.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ReportsStandinNotes {
  // The report screens asked for, each as "Name" or "Name(argument)", in call order.
  std::vector<std::string> reports;
};
extern ReportsStandinNotes reports_standin_notes;

uint32_t LoadHallOfFame(uint32_t ret);
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
// STAND-IN(game): the menu bar's top five cities (segment 1080) and demographics (1188): each notes
// its name and argument in reports_standin_notes.reports and shows nothing.
uint32_t ShowTopFiveCities(uint32_t ret);
uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation);
