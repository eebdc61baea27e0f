// Code segment 11F0: the settlers' work on the land, the active-unit loop's five work orders and the
// two square judgements that the settler advice, the orders menu and the computer players share.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <optional>

// 1 when the square is river or touches, north, east, south or west, a square of ocean or river or
// an irrigated one that holds no city; else 0. Diagonals never count.
uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y);
// The work the computer's settlers take up on an unimproved square: 2 mine in place, 1 irrigate by
// water at hand, 0 nothing.
uint32_t ChooseSettlerWorkForSquare(uint32_t ret, uint16_t x, uint16_t y);

// One work order of MoveQorUnits' loop for the nation's unit: 'i' irrigate, 'm' mine, 'p' clean
// pollution, 'r' road or railroad, 'f' (settlers only) fortress. from is the loop's return address.
// Answers the terrain type the order looked at, for the loop's target terrain; none for 'p'.
std::optional<int16_t> settler_work_order(uint32_t from, uint16_t nation, uint16_t unit, uint16_t order);
