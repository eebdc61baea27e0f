// Code segment 1138: the newspaper, an announcement in g_messageText shown as the front page of the
// paper of a city. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// city 0-127 names the paper; -1 the human's capital, else the human's first city; -2 the capital only,
// with the four advisors below the announcement (a human without a capital then gets the no-city name).
// Modal: returns after a key or click. g_messageText is overwritten.
uint32_t ShowNewspaper(uint32_t ret, uint16_t city);

// The city the page names for the argument: the walk of the city slots for -1 and -2.
int16_t newspaper_city(int16_t city);
