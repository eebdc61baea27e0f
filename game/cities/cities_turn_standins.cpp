// STAND-IN(game): the cities' score of the game turn until segment 1040 brings it.
#include "game/cities/cities_turn_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

int16_t cities_turn_standin_score = 0;

uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t mode) {
  return fr_framed(VM_FN(ShowQorvaniaScore), ret, [&](uint16_t) {
    note_turn_call("ShowQorvaniaScore", {s16(nation), s16(mode)});
    return rt_set_ax(static_cast<uint16_t>(cities_turn_standin_score));
  });
}
