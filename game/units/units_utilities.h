// Code segment 11C8, the game's shared utilities: the map's distance measures, the random numbers
// and the world seed, the searches for a city and the nearest city or unit, a nation's population
// figure and its text, and one map sprite. Game-function convention (see
// game/map/map_screen_buffer.h): 16-bit word arguments, results in AX.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "game/game_globals.h"

inline constexpr int16_t kNearestNone = 999;  // g_nearestDistance when nothing was found

uint32_t SeedRandomFromClock(uint32_t ret);
// (n x rand()) >> 15: 0 to n - 1, one draw of the runtime's generator on every call.
uint32_t RandomBelow(uint32_t ret, uint16_t n);
uint32_t ClampInt(uint32_t ret, uint16_t value, uint16_t low, uint16_t high);
// ClampInt's answer on the host, signed: low where the value is below it, then at most high.
inline int16_t units_clamp(uint16_t value, uint16_t low, uint16_t high) {
  auto r = static_cast<int16_t>(low);
  if (static_cast<int16_t>(value) >= static_cast<int16_t>(low)) r = static_cast<int16_t>(value);
  if (r > static_cast<int16_t>(high)) r = static_cast<int16_t>(high);
  return r;
}
// True when a caller of ClampInt alone may work all its answers but the last out on the host: no
// probe watches it and its calls from here take the frames' fast path.
bool units_clamp_unwatched();
uint32_t DrawMapSprite(uint32_t ret, uint16_t index, uint16_t x, uint16_t y);
uint32_t FindCityAt(uint32_t ret, uint16_t x, uint16_t y);
uint32_t FindNearestCity(uint32_t ret, uint16_t x, uint16_t y);
uint32_t FindNearestUnitOfQor(uint32_t ret, uint16_t nation, uint16_t excluded_unit, uint16_t x, uint16_t y);
uint32_t ApproxDistance(uint32_t ret, uint16_t dx, uint16_t dy);
uint32_t DoubledWrappedDistance(uint32_t ret, uint16_t dx, uint16_t dy);
// Both x coordinates first, then both y coordinates.
uint32_t MapDistance(uint32_t ret, uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2);
// The two distances worked out on the host exactly as the game functions work them out: signed
// words, results cut to 16 bits.
inline int16_t units_approx_distance(uint16_t dx, uint16_t dy) {
  const auto a = static_cast<int16_t>(std::abs(static_cast<int16_t>(dx)));
  const auto b = static_cast<int16_t>(std::abs(static_cast<int16_t>(dy)));
  return static_cast<int16_t>(a > b ? a + b / 2 : b + a / 2);
}
inline int16_t units_map_distance(uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2) {
  auto dx = static_cast<int16_t>(std::abs(static_cast<int16_t>(x1 - x2)));
  constexpr auto kWidth = static_cast<int16_t>(kGgMapWidth);
  if (dx > kWidth / 2) dx = static_cast<int16_t>(kWidth - dx);
  const auto dy = static_cast<int16_t>(std::abs(static_cast<int16_t>(y1 - y2)));
  return units_approx_distance(static_cast<uint16_t>(dx), static_cast<uint16_t>(dy));
}
// True when a search may measure all but its last candidate on the host: no probe watches
// MapDistance or ApproxDistance and their calls from here take the frames' fast path.
bool units_distances_unwatched();
uint32_t ComputeQorPopulation(uint32_t ret, uint16_t nation);
uint32_t AppendPopulationText(uint32_t ret, uint16_t figure);
