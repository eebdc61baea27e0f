// STAND-IN(dos): the spaceship arrival's busy flag, the least body of dos/dos_module_parts.h; the
// spaceship screen's parts are whole in dos_space_module.cpp.
#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"

DOS_PART_BUSY(dos_space_busy, 3)
