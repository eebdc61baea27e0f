// The register file and the stack helpers that are too large to carry inline: the game's
// structure push and the stack-value check. Also the runtime's INT 21h entry.
#include "machine/vm_regs.h"

#include "w16/w16_routines.h"

VmRegisters vm_regs{};
uint32_t vm_trace_mark = 0;
uint64_t vm_step_count = 0;
uint32_t vm_shadow_depth = 0;

void vm_regs_detail::stack_run_fault(uint32_t sp, uint32_t offset, int write) {
  vm_regs.sp = static_cast<uint16_t>(sp);
  const FarPtr p = vm_stack_ptr(offset);
  vm_host_slow(p, 2, write);
  // The translation refuses every word a run refuses on host memory, so this is never reached.
  vm_fault(kVmFaultUnsupported, p, "stack word refused by its run alone");
}

void vm_push_struct(uint32_t return_address, FarPtr source, uint32_t n) {
  // The 16-bit helper was itself called: its return address comes off the stack into BX:ES.
  {
    VmStackRun run;
    run.push_far(return_address);
    vm_regs.bx = run.pop();
    vm_regs.es = run.pop();
    run.sp_sub(n);
    run.push(vm_regs.es);
    run.push(vm_regs.bx);
    run.push(vm_regs.di);
    run.push(vm_regs.ds);
  }
  vm_regs.bx = kVmDataSelector;
  vm_regs.es = kVmDataSelector;
  const uint32_t src_sel = vm_sel(source);
  uint32_t src_off = vm_off(source);
  uint32_t dst_off = vm_regs.sp + 8u;
  for (uint32_t i = 0; i < n / 2; ++i) {
    vm_write16(vm_stack_ptr(dst_off), vm_read16(vm_far(src_sel, src_off)));
    src_off = (src_off + 2) & 0xFFFFu;
    dst_off = (dst_off + 2) & 0xFFFFu;
  }
  if (n & 1) {
    vm_write8(vm_stack_ptr(dst_off), vm_read8(vm_far(src_sel, src_off)));
    src_off = (src_off + 1) & 0xFFFFu;
  }
  vm_regs.ax = static_cast<uint16_t>(src_off);
  vm_regs.cx = 0;
  vm_regs.dx = static_cast<uint16_t>(src_sel);
  VmStackRun run;
  vm_regs.ds = run.pop();
  vm_regs.di = run.pop();
  run.sp_add(4);  // the return address, not kept
}

void vm_expect_stack_value(uint32_t a, uint32_t b, uint32_t expected, uint32_t width, const char* message) {
  const FarPtr p = vm_stack_ptr(a + b);
  uint32_t value;
  switch (width) {
    case 1: value = vm_read8(p); break;
    case 2: value = vm_read16(p); break;
    default: value = vm_read32(p); break;
  }
  if (value != expected) vm_fault(kVmFaultUnsupported, p, message);
}

// The runtime's INT 21h goes to w16's emulated DOS; DS is the caller's choice and stays as it was.
int32_t vm_int21(uint16_t ds) {
  DosRegs r{vm_regs.ax, vm_regs.bx, vm_regs.cx, vm_regs.dx, vm_regs.si, vm_regs.di, ds, vm_regs.es, 0};
  w16_routines.dos_int21(&r);
  vm_load_regs(r);
  return r.carry;
}
