// Code segment 10E8, the new-game set-up: the player's choices on the pages of one dialog, then the
// game's starting state and its first message. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Asks for the difficulty, the number of nations, the player's nation and its names, starts every
// nation and shows the closing message until a key or a click. Nothing when dialog 144 cannot be
// opened.
uint32_t RunNewGameSetup(uint32_t ret);
