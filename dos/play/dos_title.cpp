// The title and intro screens' answers the input routing asks, from the title module. The setup
// pages' and the new-game text box's answers are theirs (dos_setup.cpp, dos_init_text.cpp).
#include "dos/play/dos_title.h"

#include <algorithm>

#include "dos/core/dos_engine.h"
#include "dos/play/dos_title_module.h"

const DosTitleState* dos_title_state(const DosEngine* engine) { return &engine->title.record; }
// The routing follows the intro replica exactly while it is up, so a key it takes goes to the player
// whose pictures show.
int32_t dos_title_menu_up(const DosEngine* engine) { return engine->title.intro_active; }
DosSequencePlayer* dos_title_player(DosEngine* engine) { return &engine->title.intro_player; }
int32_t dos_intro_stage(const DosEngine*, const DosSequencePlayer* player) {
  return player != nullptr ? dos_intro_stage(player) : 0;
}
// The Birth's end waits for a key before it fades into the setup pages.
int32_t dos_title_waiting(const DosEngine* engine) { return dos_title_birth_waiting(engine); }
int32_t dos_title_enabled(const DosEngine* engine) { return engine->title.keys_enabled; }
int32_t dos_title_key(DosEngine* engine, uint64_t time, int32_t row) {
  dos_title_frame(engine, time);
  return dos_setup_pick_row(engine, row, time);
}

int32_t dos_title_input(DosEngine* engine, InputEvent* out, int32_t room, uint64_t) {
  return dos_title_escape(engine, out, room, nullptr);
}

