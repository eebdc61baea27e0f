// STAND-IN(dos): the palace's answers, read from the instance's answers record.
#include "dos/city/dos_city.h"

#include "dos/core/dos_engine.h"

int32_t dos_palace_showing(const DosEngine* engine) { return engine->answers.palace_showing; }
int32_t dos_palace_phase(const DosEngine* engine) { return engine->answers.palace_phase; }
uint16_t dos_palace_window(const DosEngine* engine) { return engine->answers.palace_window; }
