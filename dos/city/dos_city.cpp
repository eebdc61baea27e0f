// STAND-IN(dos): the palace's answers and the city screen's input, read from the
// instance's answers record.
#include "dos/city/dos_city.h"

#include "dos/core/dos_engine.h"

int32_t dos_palace_showing(const DosEngine* engine) { return engine->answers.palace_showing; }
int32_t dos_palace_phase(const DosEngine* engine) { return engine->answers.palace_phase; }
uint16_t dos_palace_window(const DosEngine* engine) { return engine->answers.palace_window; }

void dos_city_key(DosEngine* engine, int32_t key, uint16_t character, uint64_t, DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_city_key", key, character);
  *answer = engine->answers.city_answer;
}

void dos_city_press(DosEngine* engine, int32_t right, int32_t x, int32_t y, uint64_t, DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_city_press", right, x, y);
  *answer = engine->answers.city_answer;
}
