// Code segment 1050: one fight between two units, the human's question before his attack breaks a
// peace, nuclear strikes and their blast, and the ring that ties the units of one nation on one
// square together through their nextInStack bytes (255: the unit stands alone). Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Puts unit into the ring right after stack_unit.
uint32_t LinkUnitIntoStack(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t stack_unit);
// Takes unit out of its ring (its nextInStack becomes 255) and closes the ring behind it, at any
// length of the ring.
uint32_t UnlinkUnitFromStack(uint32_t ret, uint16_t nation, uint16_t unit);

// The fight of the attacker against the defender. Evaluation (fight 0): AX the odds figure
// (attack x 8) / (defence + 1), nothing changed. Fighting: AX 1 the attacker won (always after a
// nuclear unit's attack), 0 the defender won, -1 the human player called the attack off; the loser
// is deleted (on open ground with its whole stack), the winner may become a veteran.
uint32_t ResolveCombat(uint32_t ret, uint16_t attacker_nation, uint16_t attacker, uint16_t defender_nation,
                       uint16_t defender, uint16_t fight);
// AX 0 when the human player has no peace with the nation, 1 when he breaks it, -1 when the attack
// is called off (his choice, or a government of 4 or above that forbids it).
uint32_t ConfirmBreakPeaceTreaty(uint32_t ret, uint16_t nation);
// The nation's strike on the square: every stack on it and its eight neighbours is destroyed (a
// city with improvement 17 keeps its units), then the blast.
uint32_t NuclearStrike(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// The cities of the square and its neighbours lose half their size (rounded down); the other land
// squares are polluted two times in three.
uint32_t ApplyNuclearBlast(uint32_t ret, uint16_t x, uint16_t y);
