// STAND-IN(game): the turn's reports and the end of a game's screens until their segments bring them.
#include "game/reports/reports_turn_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

// Notes calls instead of showing screens: a function here opens a frame and passes its own name,
// with its arguments read as signed 16-bit values, to note_turn_call. InsertHallOfFameEntry also
// has a result to hand back.
uint32_t ShowPowerGraph(uint32_t ret) {
  return fr_framed(VM_FN(ShowPowerGraph), ret, [](uint16_t) { note_turn_call("ShowPowerGraph"); });
}

uint32_t ShowHistorianReport(uint32_t ret) {
  return fr_framed(VM_FN(ShowHistorianReport), ret, [](uint16_t) { note_turn_call("ShowHistorianReport"); });
}

uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t rating, uint16_t score) {
  return fr_framed(VM_FN(ShowQorvaniaRatingRanking), ret,
                   [&](uint16_t) { note_turn_call("ShowQorvaniaRatingRanking", {s16(rating), s16(score)}); });
}

uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t arrived) {
  return fr_framed(VM_FN(InsertHallOfFameEntry), ret, [&](uint16_t) {
    note_turn_call("InsertHallOfFameEntry", {s16(arrived)});
    // Set after the note, so AX holds slot 0 when the frame ends, whatever the note left there.
    return rt_set_ax(0);
  });
}

uint32_t SaveHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(SaveHallOfFame), ret, [](uint16_t) { note_turn_call("SaveHallOfFame"); });
}
