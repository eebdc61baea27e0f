// What the machine and the game's runtime call of w16: the emulated DOS, the task set-up, the
// KERNEL and USER functions the runtime imports, and the chrome tags that follow copied bytes.
// w16 fills the table once at start-up (w16_install_routines); until then every slot holds its
// least working body, so the machine runs on its own.
#pragma once
#include <cstdint>
#include <type_traits>

#include "machine/vm_memory.h"
#include "machine/vm_regs.h"

// INT 21h without DOS: every function is refused as invalid (carry set, AX = 1).
inline void w16_unset_dos_int21(DosRegs* r) {
  r->ax = 1;
  r->carry = 1;
}
// INT 1Ah without a clock: midnight, no day passed.
inline void w16_unset_dos_int1a(DosRegs* r) {
  r->ax = 0;
  r->cx = 0;
  r->dx = 0;
}
// No task can be made: the start-up code sees the failure.
inline int32_t w16_unset_init_task(W16TaskRegisters*) { return -1; }

// An imported Win16 function that is not there: it leaves the stack as the far call would (the
// return address pushed, its argument bytes removed) and answers 0 in its result registers.
template <class Result, class... Params>
Result w16_unset_import(FarPtr return_address, Params...) {
  const uint16_t sp = vm_regs.sp;
  vm_push_far(return_address);
  vm_regs.sp = static_cast<uint16_t>(sp + (0u + ... + sizeof(Params)));
  if constexpr (!std::is_void_v<Result>) {
    vm_regs.ax = 0;
    if constexpr (sizeof(Result) == 4) vm_regs.dx = 0;
    return Result{};
  }
}

inline uint32_t w16_unset_message_box(uint32_t, FarPtr, FarPtr, uint16_t) { return 0; }
inline void w16_unset_tags_follow_copy(FarPtr, FarPtr, uint32_t) {}
inline void w16_unset_tags_fill(FarPtr, uint8_t, uint32_t) {}
inline void w16_unset_drop_block_tags(uint16_t) {}
inline void w16_unset_clear_all_tags() {}

struct W16Routines {
  // Emulated DOS: the function in AH; registers written back in place.
  void (*dos_int21)(DosRegs* r) = w16_unset_dos_int21;
  void (*dos_int1a)(DosRegs* r) = w16_unset_dos_int1a;
  // The PSP, the environment and the start registers; 0, or -1 when the task cannot be made.
  int32_t (*init_task)(W16TaskRegisters* regs) = w16_unset_init_task;

  // KERNEL as the runtime imports it: each is the function's import adapter (the far return
  // address first, the callee's argument bytes removed, the result also in AX or DX:AX).
  uint16_t (*global_alloc)(FarPtr ret, uint16_t flags, uint32_t bytes) = w16_unset_import<uint16_t, uint16_t, uint32_t>;
  FarPtr (*global_lock)(FarPtr ret, uint16_t handle) = w16_unset_import<FarPtr, uint16_t>;
  uint32_t (*global_handle)(FarPtr ret, uint16_t selector) = w16_unset_import<uint32_t, uint16_t>;
  int16_t (*global_unlock)(FarPtr ret, uint16_t handle) = w16_unset_import<int16_t, uint16_t>;
  uint16_t (*global_free)(FarPtr ret, uint16_t handle) = w16_unset_import<uint16_t, uint16_t>;
  uint32_t (*get_win_flags)(FarPtr ret) = w16_unset_import<uint32_t>;
  int16_t (*get_module_file_name)(FarPtr ret, uint16_t instance, FarPtr filename, int16_t size) =
      w16_unset_import<int16_t, uint16_t, FarPtr, int16_t>;
  FarPtr (*get_dos_environment)(FarPtr ret) = w16_unset_import<FarPtr>;

  // The runtime's error box: the desktop as owner, the box's answer in AX. Called natively, the
  // Win16 arguments pushed by the body itself.
  uint32_t (*message_box)(uint32_t ret, FarPtr text, FarPtr caption, uint16_t style) = w16_unset_message_box;

  // Chrome tags over bytes the runtime copies or fills (word-exact far copies, memset); nothing
  // while tagging is off.
  void (*tags_follow_copy)(FarPtr dst, FarPtr src, uint32_t count) = w16_unset_tags_follow_copy;
  void (*tags_fill)(FarPtr dst, uint8_t byte, uint32_t count) = w16_unset_tags_fill;
  // The machine's blocks: a freed block's tags (by its first selector) and every tag before a
  // reset are forgotten.
  void (*drop_block_tags)(uint16_t first_selector) = w16_unset_drop_block_tags;
  void (*clear_all_tags)() = w16_unset_clear_all_tags;
};
inline W16Routines w16_routines;  // the table in force

// Fills w16_routines with w16's own bodies; w16_platform_start calls it first.
void w16_install_routines();
