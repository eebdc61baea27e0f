// STAND-IN(game): the menu bar's routine that the shell and the tool windows call (segment 1048),
// with the least body, until that segment arrives. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): changes no item; only redraws the map window's menu bar.
uint32_t UpdateGameMenus(uint32_t ret);
