// STAND-IN(dos): the reports' and the Qorlexicon's parts of the engine's entries, each the least body
// of dos/dos_module_parts.h.
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/dos_module_parts.h"

// dos_report_reset, _message, _call, _frame and _busy: dos_report.cpp.
// dos_lexo_reset: dos_lexo_context.cpp.
DOS_PART_MESSAGE(dos_lexo_message)
DOS_PART_CALL(dos_lexo_call)
DOS_PART_BUSY(dos_lexo_busy, 6)
