// STAND-IN(game): QorHasActiveWonder and GetCitySpecialistType of segment 1030 until the square yields and wonders in effect
// arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// STAND-IN(game): 1 when the nation owns the wonder (1-21) and none of nations 1-7 knows the advance
// that makes it obsolete; 0 for a wonder not built (-1) or whose city is gone (128).
uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder);
// STAND-IN(game): the kind (0-3) of the current city's specialist n, two bits of its specialists word
// for n below 8, else 1.
uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n);

// STAND-IN(game): the city turn, capture and city screen (segments 1030, 1038 and 1170), for the
// diplomats and revolts. ProcessCity leaves g_cityHappyCount and g_cityUnhappyCount from
// cities_standin_notes.happy and .unhappy (0 unless a test sets them) and computes nothing else;
// CaptureCity gives the city to the new owner and nothing more; ShowCityScreen shows nothing. Each
// call is noted; CaptureCity's note keeps g_gameOptions and g_cityDefectionInProgress as they were.
struct CitiesStandinNotes {
  std::array<int16_t, 128> happy{}, unhappy{};
  std::vector<std::array<int16_t, 2>> processed;  // ProcessCity's city and mode
  std::vector<std::array<int16_t, 5>> captures;   // new owner, city, flag, g_gameOptions, g_cityDefectionInProgress
  std::vector<std::array<int16_t, 2>> screens;    // ShowCityScreen's two words
};
extern CitiesStandinNotes cities_standin_notes;
uint32_t ProcessCity(uint32_t ret, uint16_t city, uint16_t mode);
uint32_t CaptureCity(uint32_t ret, uint16_t new_owner, uint16_t city, uint16_t flag);
uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city);
