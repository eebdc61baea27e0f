// STAND-IN(dos): the palace's parts of the engine's entries, each the least body of
// dos/dos_module_parts.h (the city view's are dos_cityview_module.cpp).
#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/dos_module_parts.h"

void dos_palace_reset(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_palace_reset");
  dos_palace_source_fill(&e->palace_source);
  dos_add_element_hook(e, 4457, 4469, dos_element_hook_palace);
}
DOS_PART_MESSAGE(dos_palace_message)
DOS_PART_CALL(dos_palace_call)
DOS_PART_TIME(dos_palace_frame)
DOS_PART_BUSY(dos_palace_busy, 1)
