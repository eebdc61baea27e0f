// STAND-IN(game): TakeAdvanceFromQor until capture and advance taking arrive: a note of each call,
// so that the audience's exchanges can be followed.
#include "game/cities/cities_take_standin.h"

#include "game/game_words.h"
#include "machine/vm_frame.h"

CitiesTakeStandinNotes cities_take_standin_notes;

uint32_t TakeAdvanceFromQor(uint32_t ret, uint16_t taker, uint16_t giver) {
  return fr_framed(VM_FN(TakeAdvanceFromQor), ret, [&](uint16_t) {
    cities_take_standin_notes.takes.push_back({game_words::s16(taker), game_words::s16(giver)});
  });
}
