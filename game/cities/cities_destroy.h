// Code segment 1170: a city removed from the world. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The record freed and every trace of the city gone: trade routes to it, its wonders (lost for
// good, 128), the owner's units homed there and its ships in it, its square's improvements and its
// claim on the site layer; the map redrawn when the square is in view. x and y are its square.
uint32_t DestroyCity(uint32_t ret, uint16_t city, uint16_t x, uint16_t y);
