// STAND-IN(game): the city text that the cities' segment 1038 brings (AppendCityName), for the
// settler advice. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): appends the city's name (g_cityNames by the name index at +22 of its record) to
// g_messageText; city -1 appends nothing.
uint32_t AppendCityName(uint32_t ret, uint16_t city);
