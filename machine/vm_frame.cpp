// fr_enter and fr_leave with their shadow stack, the statement mark and the call-hook table.
// Frame words are read and written through the checked stack accessors, so a frame pushed
// outside the data segment faults like any other bad access.
#include "machine/vm_frame.h"

#include "machine/vm_fault.h"
#include "present/core_reentry.h"

uint32_t vm_stop_entry = 0;

namespace {
ShadowFrame g_shadow[kVmShadowLevels];
CallHookSlot g_hooks[kVmHookSlots];
uint32_t g_hook_count = 0;
VmCallHook g_hook_callback = nullptr;
VmStatementCallback g_statement_callback = nullptr;

uint32_t hook_slot_of(uint32_t key) { return (key * 0x9E3779B1u) >> 21; }

CallHookSlot* find_slot(uint32_t key) {
  if (key == 0) return nullptr;
  for (uint32_t i = hook_slot_of(key);; i = (i + 1) & (kVmHookSlots - 1)) {
    if (g_hooks[i].key == key) return &g_hooks[i];
    if (g_hooks[i].key == 0) return nullptr;
  }
}

void clear_hooks() {
  for (CallHookSlot& s : g_hooks) s = CallHookSlot{};
  g_hook_count = 0;
  g_hook_callback = nullptr;
}

uint16_t stack_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_stack_ptr(offset))); }

void set_saved_register(uint8_t code, uint16_t value) {
  switch (code) {
    case kVmSaveSi: vm_regs.si = value; break;
    case kVmSaveDi: vm_regs.di = value; break;
    case kVmSaveDs: vm_regs.ds = value; break;
    default: break;
  }
}

[[noreturn]] void frame_overwritten(const FunctionRecord* record) {
  vm_fault(kVmFaultFrame, record->address, "return through an overwritten saved DS, BP or return address");
}
}  // namespace

uint16_t fr_enter(const FunctionRecord* record, uint32_t return_address) {
  if (vm_stop_entry != 0 && vm_stop_entry == record->address)
    vm_fault(kVmFaultUnsupported, record->address, "stop at function entry (vm_stop_entry)");
  if (record->kind == kVmFrameTailJump) vm_fault(kVmFaultUnsupported, record->address, "fr_enter of a tail-jump stub");

  const uint32_t ret = record->far ? return_address : (return_address & 0xFFFFu);
  const uint32_t level = vm_shadow_depth;
  const bool recorded = level < kVmShadowLevels;
  if (recorded) g_shadow[level] = ShadowFrame{vm_trace_mark, ret, 0, vm_regs.ds};
  ++vm_shadow_depth;

  if (record->far) vm_push(ret >> 16);
  vm_push(ret & 0xFFFFu);
  if (record->kind == kVmFrameFarDs || record->kind == kVmFrameFar) {
    vm_push(vm_regs.bp + 1u);  // the far-frame mark: an odd saved BP
    vm_regs.bp = vm_regs.sp;
  } else if (record->kind == kVmFrameBp) {
    vm_push(vm_regs.bp);
    vm_regs.bp = vm_regs.sp;
  }
  if (recorded && record->kind != kVmFrameNone) g_shadow[level].saved_bp = stack_word(vm_regs.bp);
  if (record->saves_ds) vm_push(vm_regs.ds);
  vm_sp_sub(record->local_bytes);
  for (uint32_t i = 0; i < record->saved_count; ++i) {
    switch (record->saved[i]) {
      case kVmSaveSi: vm_push(vm_regs.si); break;
      case kVmSaveDi: vm_push(vm_regs.di); break;
      case kVmSaveDs: vm_push(vm_regs.ds); break;
      default: break;
    }
  }

  if (g_hook_count != 0) {
    const CallHookSlot* slot = find_slot(record->address);
    if (slot && (slot->flags & kVmHookOnEntry))
      vm_call_hook(slot, kVmHookEventEntry, record, ret, vm_regs.bp, vm_regs.sp);
  }
  return vm_regs.bp;
}

void fr_leave(const FunctionRecord* record, uint16_t bp) {
  if (g_hook_count != 0) {
    const CallHookSlot* slot = find_slot(record->address);
    if (slot && (slot->flags & kVmHookOnLeave)) {
      const uint32_t depth = vm_shadow_depth;
      const uint32_t ret = (depth == 0 || depth > kVmShadowLevels) ? 0 : g_shadow[depth - 1].return_address;
      vm_call_hook(slot, kVmHookEventLeave, record, ret, bp, vm_regs.sp);
    }
  }

  const ShadowFrame* level = nullptr;
  if (vm_shadow_depth > 0) {
    --vm_shadow_depth;
    if (vm_shadow_depth < kVmShadowLevels) {
      level = &g_shadow[vm_shadow_depth];
      vm_trace_mark = level->trace_mark;
    }
  }

  const uint32_t register_bytes = 2u * record->saved_count;
  const bool framed = record->kind != kVmFrameNone;
  const uint32_t ret_at = framed ? bp + 2u : vm_regs.sp + register_bytes + record->local_bytes;
  if (level) {
    const uint32_t ret = record->far ? vm_read32(vm_stack_ptr(ret_at)) : stack_word(ret_at);
    if (ret != level->return_address) frame_overwritten(record);
    if (framed && stack_word(bp) != level->saved_bp) frame_overwritten(record);
    if (framed && record->saves_ds && stack_word(bp - 2u) != level->ds) frame_overwritten(record);
  }

  const uint32_t top =
      framed ? bp - 2u * record->saves_ds - record->local_bytes : vm_regs.sp + register_bytes;
  for (uint32_t i = 0; i < record->saved_count; ++i) set_saved_register(record->saved[i], stack_word(top - 2u * (i + 1)));

  const uint32_t ret_bytes = record->far ? 4u : 2u;
  if (!framed) {
    vm_sp_add(register_bytes + record->local_bytes + ret_bytes + record->popped_bytes);
    return;
  }
  if (record->reload_cx) vm_regs.cx = stack_word(bp - 2u * record->saves_ds - 2u);
  if (record->saves_ds) vm_regs.ds = stack_word(bp - 2u);
  const uint16_t saved_bp = stack_word(bp);
  vm_regs.bp = static_cast<uint16_t>(record->kind == kVmFrameBp ? saved_bp : saved_bp - 1u);
  vm_regs.sp = static_cast<uint16_t>(bp + 2u + ret_bytes + record->popped_bytes);
}

void vm_statement(uint32_t statement) {
  if (statement != 0) vm_trace_mark = statement;
  ++vm_step_count;
  if (g_statement_callback) g_statement_callback(statement);
}

void vm_set_statement_callback(VmStatementCallback callback) { g_statement_callback = callback; }

int32_t vm_set_call_hooks(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook callback) {
  clear_hooks();
  if (count > kVmMaxHooks) return -1;
  if (count == 0) {
    g_hook_callback = callback;
    return 0;
  }
  if (callback == nullptr) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = keys[i];
    if (key == 0 || find_slot(key) != nullptr) {
      clear_hooks();
      return -1;
    }
    uint32_t s = hook_slot_of(key);
    while (g_hooks[s].key != 0) s = (s + 1) & (kVmHookSlots - 1);
    g_hooks[s] = CallHookSlot{key, static_cast<uint16_t>(i), flags[i]};
  }
  g_hook_callback = callback;
  g_hook_count = count;
  return 0;
}

const CallHookSlot* vm_find_hook(uint32_t key) { return find_slot(key); }

uint32_t vm_hook_count() { return g_hook_count; }

void vm_call_hook(const CallHookSlot* slot, uint8_t event, const FunctionRecord* record, uint32_t return_address,
                  uint16_t bp, uint16_t sp) {
  if (!g_hook_callback || !core_reentry_enter(2, slot->hook_index)) return;
  g_hook_callback(slot->hook_index, event, record, return_address, bp, sp);
  core_reentry_leave();
}

const ShadowFrame& vm_shadow_frame(uint32_t level) { return g_shadow[level < kVmShadowLevels ? level : 0]; }
