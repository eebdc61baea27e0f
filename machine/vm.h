// Everything a game function, a runtime function or a w16 source file needs of the 16-bit
// machine: memory, registers and stack, arithmetic, string instructions, blocks and faults.
#pragma once
#include "machine/vm_arith.h"
#include "machine/vm_blocks.h"
#include "machine/vm_fault.h"
#include "machine/vm_memory.h"
#include "machine/vm_regs.h"
#include "machine/vm_strops.h"
