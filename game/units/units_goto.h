// Code segment 1128, goto path finding: the next step of a unit's goto order, the cost window
// search round a near target, the probe that reports a path's cost, the 4 x 4-square zone plan for
// far targets, and WrapMapX. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The direction 1-8 of the unit's next goto step; 0: the human's unit stands on its target;
// -1: the goto order has ended.
uint32_t GetGotoStepDirection(uint32_t ret, uint16_t nation, uint16_t unit);
// A waypoint in the neighbouring zone nearest the goto target by zone links, or the goto target
// itself, left in g_pathTargetX/Y; 1 when the zone search reached the unit's zone.
uint32_t PlanZoneWaypoint(uint32_t ret, uint16_t nation, uint16_t unit);
// 1 with the zone (zone coordinates) in g_pathTargetX/Y from which the square can be used; 0 none.
uint32_t FindAccessibleZone(uint32_t ret, uint16_t x, uint16_t y, uint16_t sea);
// The unit's first step towards g_pathTargetX/Y by the cheapest path in the 15 x 15 window round
// it, or -1 (the path target then goes back to the unit's goto target).
uint32_t FindPathDirection(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t limit);
// The cost of the window path from (x1, y1) to (x2, y2) for a land or sea unit, or -1.
uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit);
// x + 80 when x < 0, x - 80 when x >= 80, else x (signed).
uint32_t WrapMapX(uint32_t ret, uint16_t x);
