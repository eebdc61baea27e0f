// The fault routine and the wrap log. A fault is the end of the run: the callback (when one
// is set) sees it first, then the host reports it and ends the process.
#include "machine/vm_fault.h"

#include "host/host_api.h"
#include "machine/vm_arith.h"
#include "machine/vm_regs.h"

namespace {
VmFaultCallback g_fault_callback = nullptr;
// Slots at or above count may hold stale notes, so readers stop at count.
VmWrapLog g_wrap_log{};
}  // namespace

void vm_set_fault_callback(VmFaultCallback callback) { g_fault_callback = callback; }

void vm_fault(int32_t kind, uint32_t address, const char* message) {
  // The mark is read once before the callback runs, so the callback and the host report name the
  // same statement.
  const uint32_t mark = vm_trace_mark;
  if (g_fault_callback) g_fault_callback(kind, address, mark, message);
  host_gp_fault(kind, address, mark, message);
}

const VmWrapLog& vm_wrap_log() { return g_wrap_log; }

// Resetting the two counters is enough: the search reads no slot at or above count, and a new note
// overwrites its slot whole.
void vm_clear_wrap_log() {
  g_wrap_log.count = 0;
  g_wrap_log.overflow = 0;
}

void vm_note_wrap(uint32_t operand, uint32_t key, uint32_t second_key, uint32_t value) {
  const uint32_t mark = vm_trace_mark;
  for (uint32_t i = 0; i < g_wrap_log.count; ++i) {
    WrapNote& n = g_wrap_log.notes[i];
    // Operand and value take no part in the match, so a repeated note keeps those of its first
    // occurrence.
    if (n.trace_mark == mark && n.key == key && n.second_key == second_key) {
      ++n.repeat_count;
      return;
    }
  }
  if (g_wrap_log.count < kVmWrapLogSize) {
    g_wrap_log.notes[g_wrap_log.count++] = WrapNote{mark, operand, key, second_key, value, 1};
  } else {
    ++g_wrap_log.overflow;
  }
}

uint32_t vm_check_far_add(uint32_t p, uint32_t b, uint32_t object_size, uint32_t access_size) {
  const uint64_t p_off = p & 0xFFFFu;
  const uint64_t b_off = b & 0xFFFFu;
  // With an object of 10 bytes at offset 0x0100 and an access of 2, offset 0x0108 still fits
  // (0x010A <= 0x010A) and 0x0109 is noted. The 64-bit sums cannot wrap for any 32-bit sizes.
  const bool inside = (p >> 16) == (b >> 16) && p_off >= b_off && p_off + access_size <= b_off + object_size;
  if (!inside) vm_note_wrap(p, b, 0, 0);
  return p;
}

void vm_check_index(uint32_t operand, uint32_t key, uint32_t index, uint32_t bound, uint32_t second_key) {
  if (index >= bound) vm_note_wrap(operand, key, second_key, index);
}

void vm_divide_error() { vm_fault(kVmFaultDivide, 0, "divide error"); }
