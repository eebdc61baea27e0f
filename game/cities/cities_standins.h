// STAND-IN(game): DrawCityMapTile of segment 1030 until the city screen's panels arrive; it notes
// its calls and draws nothing. The city turn, capture and city screen (segments 1030, 1038 and 1170)
// for the diplomats and revolts: ProcessCity leaves g_cityHappyCount and g_cityUnhappyCount from
// cities_standin_notes.happy and .unhappy (0 unless a test sets them) and computes nothing else;
// CaptureCity gives the city to the new owner and nothing more; ShowCityScreen shows nothing. Each
// call is noted; CaptureCity's note keeps g_gameOptions and g_cityDefectionInProgress as they were.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct CitiesStandinNotes {
  std::vector<std::array<int16_t, 3>> map_tiles;  // DrawCityMapTile: x, y, mode
  std::array<int16_t, 128> happy{}, unhappy{};
  std::vector<std::array<int16_t, 2>> processed;  // ProcessCity's city and mode
  std::vector<std::array<int16_t, 5>> captures;   // new owner, city, flag, g_gameOptions, g_cityDefectionInProgress
  std::vector<std::array<int16_t, 2>> screens;    // ShowCityScreen's two words
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): notes the square and the mode; draws nothing.
uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode);
uint32_t ProcessCity(uint32_t ret, uint16_t city, uint16_t mode);
uint32_t CaptureCity(uint32_t ret, uint16_t new_owner, uint16_t city, uint16_t flag);
uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city);
