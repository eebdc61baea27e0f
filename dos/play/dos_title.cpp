// The title and intro screens' answers the input routing asks, from the title module; STAND-IN(dos): the
// setup pages' and the new-game text box's, read from the instance's answers record until they land.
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
int32_t dos_title_waiting(const DosEngine* engine) { return engine->answers.title_waiting; }
int32_t dos_title_enabled(const DosEngine* engine) { return engine->title.keys_enabled; }
int32_t dos_init_text_showing(const DosEngine* engine) { return engine->answers.init_text_showing; }
int32_t dos_init_text_window(const DosEngine* engine) {
  return engine->answers.init_text_showing ? engine->answers.init_text_value : 0;
}
int32_t dos_setup_active(const DosEngine* engine) { return engine->answers.setup_active; }
int32_t dos_setup_form(const DosEngine* engine) { return engine->answers.setup_active ? engine->answers.setup_page : 0; }
int32_t dos_setup_step(const DosEngine* engine) { return engine->answers.setup_state; }
uint16_t dos_setup_current(const DosEngine* engine) {
  return engine->answers.setup_active ? engine->answers.setup_current : 0;
}
DosMenu* dos_setup_choice_list(const DosEngine* engine, int32_t which) {
  return which == 1 && engine->answers.setup_active ? engine->answers.setup_menu : nullptr;
}
const int8_t* dos_setup_row_items(const DosEngine* engine, int32_t* length, int32_t* core_items) {
  const DosModuleAnswers& a = engine->answers;
  if (!a.setup_active || a.setup_map == nullptr) {
    *length = 0;
    *core_items = 0;
    return nullptr;
  }
  *length = std::clamp(a.setup_map_length, 0, 20);
  *core_items = a.setup_core_items;
  return a.setup_map;
}

void dos_title_key(DosEngine* engine, uint64_t time, int32_t item) {
  dos_title_advance(engine, time);
  engine->answers.selected_by = 3;
  engine->answers.selected_item = item;
}

int32_t dos_title_input(DosEngine* engine, InputEvent* out, int32_t room, uint64_t) {
  return dos_title_escape(engine, out, room, nullptr);
}

