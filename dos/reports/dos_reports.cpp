// The least bodies of the Hall of Fame's questions (STAND-IN(dos), listed in dos/README.md).
#include "dos/reports/dos_reports.h"

#include "dos/core/dos_engine.h"

// Answers questions about the Hall of Fame from engine->answers, where the value reads as 0 unless
// the screen counts as showing; a start is only passed to dos_module_note, and the remaining
// functions do nothing or return 0.
int32_t dos_fame_showing(const DosEngine* engine) { return engine->answers.fame_showing; }
int32_t dos_fame_value(const DosEngine* engine) { return engine->answers.fame_showing ? engine->answers.fame_value : 0; }

void dos_fame_start(DosEngine* engine, uint16_t entry, int32_t from_title, uint64_t) {
  dos_module_note(&engine->answers, "dos_fame_start", entry, from_title);
}
int32_t dos_fame_read(DosEngine*, const CallEvent*) { return 0; }
void dos_fame_end(DosEngine*, uint64_t) {}
int32_t dos_fame_waiting_key(const DosEngine*) { return 0; }
int32_t dos_fame_waiting(const DosEngine*) { return 0; }
void dos_fame_message(DosEngine*, const WindowEvent*) {}
