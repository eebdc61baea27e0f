// fr_enter and fr_leave with their shadow stack, the statement mark and the call-hook table.
// A frame is checked against the stack segment once as a whole; one that does not fit goes
// word by word through the checked accessors and faults like any other bad access.
#include "machine/vm_frame.h"

#include <algorithm>
#include <iterator>

#include "machine/vm_fault.h"
#include "present/present_routines.h"

// Any non-zero value sends every fr_enter to enter_checked, which compares it with the function's
// address.
uint32_t vm_stop_entry = 0;

using vm_frame_detail::hook_count;
using vm_frame_detail::shadow;

namespace {
CallHookSlot g_hooks[kVmHookSlots];
VmCallHook g_hook_callback = nullptr;
VmStatementCallback g_statement_callback = nullptr;

// The shift keeps the top 11 bits of the product, giving a slot from 0 to 2047, exactly the size
// of the table.
uint32_t hook_slot_of(uint32_t key) { return (key * 0x9E3779B1u) >> 21; }

CallHookSlot* find_slot(uint32_t key) {
  if (key == 0) return nullptr;
  // Linear probing, wrapping from slot 2047 to 0. It ends because at most 256 of the 2048 slots
  // are in use, so an empty one is always met.
  for (uint32_t i = hook_slot_of(key);; i = (i + 1) & (kVmHookSlots - 1)) {
    if (g_hooks[i].key == key) return &g_hooks[i];
    if (g_hooks[i].key == 0) return nullptr;
  }
}

void clear_hooks() {
  for (CallHookSlot& s : g_hooks) s = CallHookSlot{};
  // The row flags must go together with the slots, since record_hooked answers from them without
  // looking at the table.
  std::fill(std::begin(vm_frame_detail::hooked_row), std::end(vm_frame_detail::hooked_row), uint8_t{0});
  hook_count = 0;
  g_hook_callback = nullptr;
}

}  // namespace

namespace vm_frame_detail {
ShadowFrame shadow[kVmShadowLevels];
uint32_t hook_count = 0;
uint8_t hooked_row[kVmFunctionCount] = {};

void frame_overwritten(const FunctionRecord* record) {
  vm_fault(kVmFaultFrame, record->address, "return through an overwritten saved DS, BP or return address");
}

uint16_t enter_checked(const FunctionRecord* record, uint32_t return_address) {
  if (vm_stop_entry != 0 && vm_stop_entry == record->address)
    vm_fault(kVmFaultUnsupported, record->address, "stop at function entry (vm_stop_entry)");
  if (record->kind == kVmFrameTailJump) vm_fault(kVmFaultUnsupported, record->address, "fr_enter of a tail-jump stub");

  // A near call pushes only the offset, so 0x12345678 is kept as 0x5678; pop_frame later compares
  // this value with the single word on the stack.
  const uint32_t ret = record->far ? return_address : (return_address & 0xFFFFu);
  const uint32_t level = vm_shadow_depth;
  const bool recorded = level < kVmShadowLevels;
  if (recorded) shadow[level] = ShadowFrame{vm_trace_mark, ret, 0, vm_regs.ds};
  // The depth grows even when the level was not recorded, so that each leave still undoes one
  // enter beyond 4096 levels.
  ++vm_shadow_depth;

  uint16_t saved_bp = 0;
  const uint32_t n = frame_bytes(record);
  uint16_t bp;
  // The size test keeps the frame from wrapping below offset 0; a null span selects the checked
  // pushes.
  if (uint8_t* host = n <= vm_regs.sp ? stack_span(vm_regs.sp - n, n) : nullptr) {
    SpanStack stack(vm_regs.sp - n, host);
    bp = push_frame(stack, record, ret, &saved_bp);
  } else {
    CheckedStack stack;
    bp = push_frame(stack, record, ret, &saved_bp);
  }
  // The BP word is known only after the push, which marks it odd for far frames, so the level is
  // completed here.
  if (recorded) shadow[level].saved_bp = saved_bp;
  if (hook_count != 0) report_entry(record, ret);
  return bp;
}

void leave_checked(const FunctionRecord* record, uint16_t bp) {
  const ShadowFrame* level = nullptr;
  if (vm_shadow_depth > 0) {
    --vm_shadow_depth;
    // Leaving at depth 4097 drops it to 4096, which has no level: the pointer stays null,
    // pop_frame skips its comparisons and the trace mark is left alone.
    if (vm_shadow_depth < kVmShadowLevels) {
      level = &shadow[vm_shadow_depth];
      vm_trace_mark = level->trace_mark;
    }
  }
  const uint32_t below = leave_reach_below(record);
  // A frameless function has no BP of its own, so its bytes are found from SP, which the body must
  // have left where the prologue put it.
  const uint32_t base = record->kind == kVmFrameNone ? vm_regs.sp : bp;
  if (uint8_t* host = base >= below ? stack_span(base - below, leave_bytes(record)) : nullptr) {
    pop_frame(SpanStack(base - below, host), record, bp, level);
  } else {
    pop_frame(CheckedStack{}, record, bp, level);
  }
}

void report_entry(const FunctionRecord* record, uint32_t return_address) {
  const CallHookSlot* slot = find_slot(record->address);
  if (slot && (slot->flags & kVmHookOnEntry))
    vm_call_hook(slot, kVmHookEventEntry, record, return_address, vm_regs.bp, vm_regs.sp);
}

void report_leave(const FunctionRecord* record, uint16_t bp) {
  const CallHookSlot* slot = find_slot(record->address);
  if (slot && (slot->flags & kVmHookOnLeave)) {
    const uint32_t depth = vm_shadow_depth;
    // fr_leave reports before it lowers the depth, so the leaving function's level is at depth -
    // 1. The address is 0 when that level was not recorded.
    const uint32_t ret = (depth == 0 || depth > kVmShadowLevels) ? 0 : shadow[depth - 1].return_address;
    vm_call_hook(slot, kVmHookEventLeave, record, ret, bp, vm_regs.sp);
  }
}
}  // namespace vm_frame_detail

void vm_statement(uint32_t statement) {
  // Statement 0 keeps the previous mark but still counts as a step and reaches the callback.
  if (statement != 0) vm_trace_mark = statement;
  ++vm_step_count;
  if (g_statement_callback) g_statement_callback(statement);
}

void vm_set_statement_callback(VmStatementCallback callback) { g_statement_callback = callback; }

int32_t vm_set_call_hooks(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook callback) {
  // The old hooks go before the arguments are checked, so a rejected call leaves no hooks at all.
  clear_hooks();
  if (count > kVmMaxHooks) return -1;
  if (count == 0) {
    g_hook_callback = callback;
    return 0;
  }
  if (callback == nullptr) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = keys[i];
    // Key 0 marks an empty slot and cannot be stored. Earlier keys are already in the table, so
    // the lookup finds duplicates; the partial installation is then undone.
    if (key == 0 || find_slot(key) != nullptr) {
      clear_hooks();
      return -1;
    }
    uint32_t s = hook_slot_of(key);
    while (g_hooks[s].key != 0) s = (s + 1) & (kVmHookSlots - 1);
    g_hooks[s] = CallHookSlot{key, static_cast<uint16_t>(i), flags[i]};
    const auto by_address = [](const FunctionRecord& r, uint32_t a) { return r.address < a; };
    // The binary search relies on the function table being sorted by address. Rows sharing the
    // address are all flagged, and a key without a row is still found through the slots.
    for (auto r = std::lower_bound(vm_function_table.begin(), vm_function_table.end(), key, by_address);
         r != vm_function_table.end() && r->address == key; ++r)
      vm_frame_detail::hooked_row[r - vm_function_table.begin()] = 1;
  }
  g_hook_callback = callback;
  hook_count = count;
  return 0;
}

const CallHookSlot* vm_find_hook(uint32_t key) { return find_slot(key); }

uint32_t vm_hook_count() { return hook_count; }

void vm_call_hook(const CallHookSlot* slot, uint8_t event, const FunctionRecord* record, uint32_t return_address,
                  uint16_t bp, uint16_t sp) {
  if (!g_hook_callback) return;
  present_routines.report_call(g_hook_callback, slot->hook_index, event, record, return_address, bp, sp);
}

bool fr_leaves_unwatched(const FunctionRecord* const* records, uint32_t count, uint32_t levels, uint32_t stack_bytes) {
  // Strictly below the limit: depth 4093 with 2 levels passes, depth 4094 with 2 does not.
  if (vm_stop_entry != 0 || vm_shadow_depth + levels >= kVmShadowLevels) return false;
  const uint32_t sp = vm_regs.sp;
  if (stack_bytes > sp || vm_frame_detail::stack_span(sp - stack_bytes, stack_bytes) == nullptr) return false;
  if (hook_count == 0) return true;
  for (uint32_t i = 0; i < count; ++i)
    if (find_slot(records[i]->address) != nullptr) return false;
  return true;
}

// A level out of range yields level 0 instead of reading past the array.
const ShadowFrame& vm_shadow_frame(uint32_t level) { return shadow[level < kVmShadowLevels ? level : 0]; }
