// Code segment 1078, the computer players' two lists of places: the objectives (32 a nation, refilled
// every turn, not saved) and the strategic goals (16 a nation, kept in saved games). Both run from
// the highest priority down, a newcomer after its equals. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

inline constexpr uint32_t kAiObjectiveSlots = 32, kAiGoalSlots = 16;
inline constexpr uint8_t kAiEmptySlot = 255;  // the role of a slot that holds nothing

// Adds the objective unless the same square and role is already wanted at no higher priority; for
// naval and the other hand-over role of the nation moving now, the first unit of that role on the
// same body that can reach the square in half its moves is sent there at once.
uint32_t AddAiObjective(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority);
// Moves the nation's objectives from the slot on one slot down; the last one falls off.
uint32_t ShiftAiObjectivesDown(uint32_t ret, uint16_t nation, uint16_t first);
// Empties the nation's objectives and seeds them with its goals for settlers and land units.
uint32_t RebuildAiObjectives(uint32_t ret, uint16_t nation);
// The goal's counterpart of AddAiObjective, without the hand-over.
uint32_t AddAiStrategicGoal(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority);
uint32_t ShiftAiStrategicGoalsDown(uint32_t ret, uint16_t nation, uint16_t first);
uint32_t ClearAiStrategicGoals(uint32_t ret, uint16_t nation);
// Empties (role 255, the rest kept) every goal of the role within the distance of the square.
uint32_t RemoveAiStrategicGoalsNear(uint32_t ret, uint16_t nation, uint16_t role, uint16_t x, uint16_t y,
                                    uint16_t distance);
