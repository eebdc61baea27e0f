// STAND-IN(game): the intro and title menu (segment 11E0), until the story screens arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): returns at once: no intro, no title menu, the game's data as the program holds it.
uint32_t RunIntroAndTitleMenu(uint32_t ret);
