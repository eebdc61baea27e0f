// STAND-IN(game): StepActiveSequence until the sequence player's segment brings it with its row.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"

uint32_t StepActiveSequence(uint32_t ret) { return vm_regs.ax; }
