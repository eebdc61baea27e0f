// STAND-IN(dos): the title, intro and setup screens' answers, read from the instance's answers record.
#include "dos/play/dos_title.h"

#include <algorithm>

#include "dos/core/dos_engine.h"
#include "dos/play/dos_title_module.h"

const DosTitleState* dos_title_state(const DosEngine* engine) { return &engine->title.record; }
int32_t dos_title_menu_up(const DosEngine* engine) { return engine->answers.title_up; }
DosSequencePlayer* dos_title_player(const DosEngine* engine) { return engine->answers.title_player; }
int32_t dos_intro_stage(const DosEngine* engine, const DosSequencePlayer* player) {
  if (player == nullptr) return 0;
  return dos_intro_is_player(player) ? dos_intro_stage(player) : engine->answers.intro_stage;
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

