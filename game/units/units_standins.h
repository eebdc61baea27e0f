// STAND-IN(game): the stack ring of the units on one square, until the unit life cycle brings
// LinkUnitIntoStack and UnlinkUnitFromStack with their rows. The ring's rules are kept, so the
// map square routines that call them leave a consistent world.
#pragma once
#include <cstdint>

// Puts unit into the ring right after stack_unit.
uint32_t LinkUnitIntoStack(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t stack_unit);
// Takes unit out of its ring (its nextInStack becomes 255) and closes the ring behind it.
uint32_t UnlinkUnitFromStack(uint32_t ret, uint16_t nation, uint16_t unit);
