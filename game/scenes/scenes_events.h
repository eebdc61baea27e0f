// Code segment 11B8: a diplomat's missions, the bribe of a lone unit and a city's revolt to another
// nation; and the event animations: the mushroom cloud over a map square and the picture of a
// city's founding, with the new city's view after it. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The diplomat g_units[nation][unit] at the gate of a foreign city: the human chooses a mission from a
// menu (embassy, investigate, steal, sabotage, incite, meet the king, or stay); a computer diplomat
// steals, or sabotages where there is nothing to steal, unless it enters the human's city at peace,
// when it simply goes.
uint32_t DiplomatEntersCity(uint32_t ret, uint16_t city, uint16_t nation, uint16_t unit);
// A diplomat of the briber buys the lone unit g_units[target][unit], which changes sides on its square.
uint32_t DiplomatBribeUnit(uint32_t ret, uint16_t target, uint16_t unit, uint16_t briber);
// The city leaves its owner for new_owner (-1: the nation whose content city pulls hardest, or none),
// with the owner's units on and around its square; the new owner learns its radius.
uint32_t TransferCityByRevolt(uint32_t ret, uint16_t city, uint16_t new_owner);
// 28 frames of 88 x 88 over the square (x, y), after 170 ticks, one each 5 ticks: 63 frames, or 139
// with sound effects on, the grid's last row repeating. Nothing when picture 144 cannot be read.
uint32_t AnimateNuclearExplosion(uint32_t ret, uint16_t x, uint16_t y);
// At most 40 steps of 12 ticks; a key or click ends it, and a key still waiting skips the city view.
uint32_t ShowCityFoundedAnimation(uint32_t ret, uint16_t city);
