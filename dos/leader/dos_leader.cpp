// STAND-IN(dos): the leader box's note and the custom-world screen's key, noted in the answers record the
// tests install (nothing in the program, which has none); the spaceship screen's colour scheme for the boxes over it.
#include "dos/leader/dos_leader.h"

#include "dos/core/dos_engine.h"
#include "dos/leader/dos_space_module.h"

void dos_leader_note_box(DosEngine* engine, int32_t x, int32_t y, int32_t first_row, int32_t items, int32_t,
                         int32_t) {
  dos_module_note(engine->answers, "dos_leader_note_box", x, y, first_row, items);
}
int32_t dos_arrive_palette_shift(const DosEngine* engine) { return dos_space_palette_shift(engine); }
void dos_custom_key(DosEngine* engine, int32_t key) { dos_module_note(engine->answers, "dos_custom_key", key); }

