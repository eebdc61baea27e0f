// The runtime's drive, directory and environment functions: the current drive and directory
// asked of and changed through the emulated INT 21h, free disk space, and getenv over the
// environment array that the start-up code built (environ, rt_startup.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

namespace rt16 {

// Calling convention as for game functions (see rt_io.h). Drives: 1 = A for _dos_getdrive,
// _dos_setdrive, _getdrive and _chdrive; 0 = A for getdisk; DOS's own numbering (0 = current)
// for getcurdir and _dos_getdiskfree.
uint32_t chdir(uint32_t ret, FarPtr path);
uint32_t _chdrive(uint32_t ret, uint16_t drive);
uint32_t _getdrive(uint32_t ret);
// The record: total clusters, available clusters, sectors per cluster, bytes per sector.
uint32_t _dos_getdiskfree(uint32_t ret, uint16_t drive, FarPtr record);
uint32_t _dos_getdrive(uint32_t ret, FarPtr drive_out);
uint32_t _dos_setdrive(uint32_t ret, uint16_t drive, FarPtr count_out);
uint32_t getcurdir(uint32_t ret, uint16_t drive, FarPtr buffer);
uint32_t getdisk(uint32_t ret);
// A null buffer is replaced by malloc(size); the result is the buffer or 0000:0000.
uint32_t getcwd(uint32_t ret, FarPtr buffer, uint16_t size);
uint32_t getenv(uint32_t ret, FarPtr name);

uint32_t rt_call_getenv(uint32_t ret, FarPtr name);

}  // namespace rt16
