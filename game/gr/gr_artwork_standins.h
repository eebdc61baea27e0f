// STAND-IN(game): the 16-colour artwork conversion that WinMain offers at start, until the
// converted-picture cache arrives. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): returns; nothing is converted or offered.
uint32_t ConvertArtworkFor16ColorDisplay(uint32_t ret);
