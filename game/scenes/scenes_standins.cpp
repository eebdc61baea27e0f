// STAND-IN(game): ShowNewspaper and the palace view until the story screens arrive.
#include "game/scenes/scenes_standins.h"

#include "game/game_globals.h"
#include "machine/vm_frame.h"

ScenesStandinNotes scenes_standin_notes;

uint32_t ShowNewspaper(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(ShowNewspaper), ret, [&](uint16_t) {
    char text[1024] = {};
    vm_read_string(gg_addr(gg::g_messageText), text, sizeof text);
    scenes_standin_notes.newspapers.push_back(static_cast<int16_t>(city));
    scenes_standin_notes.newspaper_texts.emplace_back(text);
  });
}

uint32_t OpenPalaceView(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(OpenPalaceView), ret, [](uint16_t) { ++scenes_standin_notes.palace_views_opened; });
}

uint32_t ClosePalaceView(uint32_t ret) {
  return fr_framed(VM_FN(ClosePalaceView), ret, [](uint16_t) { ++scenes_standin_notes.palace_views_closed; });
}
