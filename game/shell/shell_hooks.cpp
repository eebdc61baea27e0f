// Code segment 1008: the empty hooks keep their frames because the game calls them.
#include "game/shell/shell_hooks.h"

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t DebugBreakHook(uint32_t ret) {
  return fr_framed(VM_FN(DebugBreakHook), ret, [](uint16_t) {});
}

uint32_t StubReturnZero_0DF0(uint32_t ret) {
  return fr_framed(VM_FN(StubReturnZero_0DF0), ret, [](uint16_t) { return rt_set_ax(0); });
}

uint32_t EmptyHook_102D(uint32_t ret) {
  return fr_framed(VM_FN(EmptyHook_102D), ret, [](uint16_t) {});
}
