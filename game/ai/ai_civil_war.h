// Code segment 11A0: a nation split by civil war when its capital falls, the hand-over of one city,
// and the choice of the city that becomes a capital. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The old nation's free slot becomes a new nation that takes part of its cities, their units, half
// its treasury and a copy of its advances, at war with it. AX 1 when the war began, 0 when no slot
// is free, the nation has no capital or the slot could not be set up.
uint32_t StartCivilWar(uint32_t ret, uint16_t nation);
// The city goes to the new owner, with its square; its size adds to the new owner's total (the old
// owner's is left to the caller).
uint32_t TransferCityToQor(uint32_t ret, uint16_t city, uint16_t old_owner, uint16_t new_owner);
// The nation's city with the smallest sum of distances to its other cities (the first of equals),
// -1 when it has none.
uint32_t FindMostCentralCity(uint32_t ret, uint16_t nation);
