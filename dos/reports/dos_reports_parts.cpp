// STAND-IN(dos): the reports' and the Qorlexicon's parts of the engine's entries, each the least body
// of dos/dos_module_parts.h.
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/dos_module_parts.h"

void dos_report_reset(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_report_reset");
  dos_add_element_hook(e, 400, 406, dos_element_hook_reports);
}
DOS_PART_MESSAGE(dos_report_message)
DOS_PART_CALL(dos_report_call)
DOS_PART_TIME(dos_report_frame)
DOS_PART_BUSY(dos_report_busy, 0)
// dos_lexo_reset: dos_lexo_context.cpp.
DOS_PART_MESSAGE(dos_lexo_message)
DOS_PART_CALL(dos_lexo_call)
DOS_PART_BUSY(dos_lexo_busy, 6)
