// Code segment 1030 (the city turn and the city screen): the city turn's driver, the square yields and the wonders
// in effect, the accounting of a worked square's yields, the specialists' kinds, the happy and
// unhappy counts kept within the city's size, and the radius lookup. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Yield kinds.
inline constexpr uint16_t kYieldFood = 0, kYieldShields = 1, kYieldTrade = 2;

// One city's turn (mode 0), its screen (mode 1) or its figures only (any other mode): fills the
// current city's working state and answers happy minus unhappy citizens, 0 for a free slot or a
// city gone during the call.
uint32_t ProcessCity(uint32_t ret, uint16_t city, uint16_t mode);

// Food, shields or trade of square (x, y) for the current city (g_currentCity, g_cityOwner), 0 or
// more; 0 off the map. While g_squareYieldStatsEnabled is set it keeps the AI's two tallies.
uint32_t GetSquareYield(uint32_t ret, uint16_t x, uint16_t y, uint16_t kind);
// 1 when the nation owns the wonder (1-21) and none of nations 1-7 knows the advance that ends it.
uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder);
// The wonder's entry of g_wonderCities (-1 not built, 128 its city gone) while it is in effect,
// -1 once one of nations 1-7 knows the advance that ends it.
uint32_t GetActiveWonderCity(uint32_t ret, uint16_t wonder);
// Pollution on the square, copied to the human's known layer and counted; nothing when it is there.
uint32_t AddPollutionToSquare(uint32_t ret, uint16_t x, uint16_t y);

// Radius square n of the city added to g_cityYields. Mode 1 (the city screen) draws the square and
// its yield icons into g_cityOverlayPort; any other mode marks the working nation in the map
// buffer's column x + 80 and keeps the AI's tallies for the call. The column is not wrapped.
uint32_t AddWorkedSquareYields(uint32_t ret, uint16_t city, uint16_t n, uint16_t mode);
// The kind (0-3) of the current city's specialist slot n, 1 for slots 8 and above.
uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n);
// Slot n (below 8) of the current city set to the kind; slots 8 and above do not exist.
uint32_t SetCitySpecialistType(uint32_t ret, uint16_t n, uint16_t kind);
// How many of slots 0-7 of the current city hold the kind.
uint32_t CountCitySpecialistsOfType(uint32_t ret, uint16_t kind);
// The current city's happy and unhappy counts (and g_unhappyOverflow) brought within its size and
// the citizens who work squares.
uint32_t NormalizeCityHappiness(uint32_t ret, uint16_t city, uint16_t specialists);
// The first radius index (0-20) with that offset, -1 when none has it.
uint32_t FindCityRadiusIndex(uint32_t ret, uint16_t dx, uint16_t dy);
// The text at 1420:0671 shown: a city below size 5 keeps its specialists' kinds.
uint32_t ShowSpecialistSizeMessage(uint32_t ret);
