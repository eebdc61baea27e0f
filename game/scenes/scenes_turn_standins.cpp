// STAND-IN(game): the turn's story screens until their segments bring them.
#include "game/scenes/scenes_turn_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

uint32_t RunPalaceImprovement(uint32_t ret, uint16_t reward) {
  return fr_framed(VM_FN(RunPalaceImprovement), ret,
                   [&](uint16_t) { note_turn_call("RunPalaceImprovement", {s16(reward)}); });
}

uint32_t ShowQorvaniaDestroyed(uint32_t ret) {
  return fr_framed(VM_FN(ShowQorvaniaDestroyed), ret, [](uint16_t) { note_turn_call("ShowQorvaniaDestroyed"); });
}

uint32_t ShowSpaceshipArrival(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowSpaceshipArrival), ret,
                   [&](uint16_t) { note_turn_call("ShowSpaceshipArrival", {s16(nation)}); });
}
