// STAND-IN(dos): the arrival and spaceship screens' answers, the leader box's note and the
// custom-world screen's key, read from or noted in the instance's answers record.
#include "dos/leader/dos_leader.h"

#include "dos/core/dos_engine.h"

void dos_leader_note_box(DosEngine* engine, int32_t x, int32_t y, int32_t first_row, int32_t items, int32_t,
                         int32_t) {
  dos_module_note(&engine->answers, "dos_leader_note_box", x, y, first_row, items);
}
int32_t dos_arrive_showing(const DosEngine* engine) { return engine->answers.arrive_showing; }
int32_t dos_arrive_kind(const DosEngine* engine) {
  return engine->answers.arrive_showing ? engine->answers.arrive_kind : 0;
}
int32_t dos_arrive_waiting(const DosEngine* engine) { return engine->answers.arrive_waiting; }
int32_t dos_arrive_palette_shift(const DosEngine* engine) { return engine->answers.arrive_palette_shift; }
uint16_t dos_space_window(const DosEngine* engine) {
  return engine->answers.arrive_waiting ? engine->answers.space_window : 0;
}
int32_t dos_space_state(const DosEngine* engine) { return engine->answers.space_state; }
uint16_t dos_space_current(const DosEngine* engine) { return engine->answers.space_current; }
void dos_custom_key(DosEngine* engine, int32_t key) { dos_module_note(&engine->answers, "dos_custom_key", key); }

