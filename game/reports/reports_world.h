// Code segment 1188, the world reports (its first three functions): the blank report screen they
// open, the wonders of the world and the world map as the human has seen it. Each returns once the
// player has dismissed it; nothing is drawn when the screen cannot open.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The report dialog and port, both filled with game colour `colour`.
uint32_t OpenBlankReportScreen(uint32_t ret, uint16_t colour);
// Every built wonder with its city and that city's owner, seven to a page.
uint32_t ShowWondersOfTheWorld(uint32_t ret);
// Six pixels a square, centred on the human's territory; the word is not read.
uint32_t ShowWorldMap(uint32_t ret, uint16_t unused);
