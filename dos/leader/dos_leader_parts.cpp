// STAND-IN(dos): the spaceship's parts of the engine's entries, each the
// least body of dos/dos_module_parts.h.
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/dos_module_parts.h"

void dos_space_reset(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_space_reset");
  dos_add_element_hook(e, 5581, 5581, dos_element_hook_spaceship);
}
DOS_PART_MESSAGE(dos_space_message)
DOS_PART_CALL(dos_space_call)
DOS_PART_TIME(dos_space_frame)
DOS_PART_BUSY(dos_space_busy, 3)
