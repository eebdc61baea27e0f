// The least bodies of the report screens' questions (STAND-IN(dos), listed in dos/README.md).
#include "dos/reports/dos_reports.h"

#include "dos/core/dos_engine.h"

int32_t dos_lexo_current(const DosEngine* engine, uint16_t* topic) {
  *topic = engine->answers.lexo_current != 0 ? engine->answers.lexo_topic : 0;
  return engine->answers.lexo_current;
}
int32_t dos_is_lexo_bitmap(const DosEngine* engine, const DosBitmapEntry* entry) {
  return entry && engine->answers.lexo_bitmap == entry;
}
int32_t dos_fame_showing(const DosEngine* engine) { return engine->answers.fame_showing; }
int32_t dos_fame_value(const DosEngine* engine) { return engine->answers.fame_showing ? engine->answers.fame_value : 0; }

void dos_lexo_input(DosEngine* engine, int32_t kind, int32_t key, int32_t right, int32_t x, int32_t y, uint64_t,
                    DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_lexo_input", kind, key, right, kind == 1 ? x << 16 | (y & 0xFFFF) : 0);
  *answer = engine->answers.lexo_answer;
}

void dos_fame_start(DosEngine* engine, uint16_t entry, int32_t from_title, uint64_t) {
  dos_module_note(&engine->answers, "dos_fame_start", entry, from_title);
}
int32_t dos_fame_read(DosEngine*, const CallEvent*) { return 0; }
void dos_fame_end(DosEngine*, uint64_t) {}
int32_t dos_fame_waiting_key(const DosEngine*) { return 0; }
int32_t dos_fame_waiting(const DosEngine*) { return 0; }
void dos_fame_message(DosEngine*, const WindowEvent*) {}
