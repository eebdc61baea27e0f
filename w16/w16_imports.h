// The w16 functions, one per imported Win16 function, named as in Windows and declared from
// the import list, the one source of their prototypes.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

#define W16_IMPORT(state, module, name, arg_bytes, regs, result, params) result name params;
#include "w16/w16_imports.def"
#undef W16_IMPORT
