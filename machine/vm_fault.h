// Fatal protection faults of the 16-bit machine and the small log of far-pointer wraps.
// Whatever the 16-bit program does that cannot be carried out faithfully ends here: the
// fault names its kind, the far address, the running statement and a constant message.
#pragma once
#include <cstdint>

enum VmFaultKind : int32_t {
  kVmFaultLimit = 1,            // offset beyond the selector limit
  kVmFaultNullSelector = 2,     // null selector
  kVmFaultInvalidSelector = 3,  // malformed, unused or freed selector
  kVmFaultCodeSelector = 4,     // data access through a code selector
  kVmFaultDivide = 5,           // divisor 0 or quotient overflow (address 0)
  kVmFaultBadCall = 6,          // call through something that is not a code address of the right kind
  kVmFaultNotPopped = 7,        // a called-back procedure did not pop its argument bytes
  kVmFaultUnsupported = 8,      // a path the system does not carry out, or a stop
  kVmFaultFrame = 9,            // a frame was overwritten before its function returned
};

// Called before the report when set; tests and debugging aids use it, the system never sets one.
using VmFaultCallback = void (*)(int32_t kind, uint32_t address, uint32_t trace_mark, const char* message);
void vm_set_fault_callback(VmFaultCallback callback);

// Reports the fault through the host (message box, diagnostics, exit code 3); never returns.
[[noreturn]] void vm_fault(int32_t kind, uint32_t address, const char* message);

// One diagnostic note per statement and key pair; repeats are counted, not stored again.
struct WrapNote {
  uint32_t trace_mark;
  uint32_t operand;
  uint32_t key;
  uint32_t second_key;
  uint32_t value;
  uint32_t repeat_count;
};

inline constexpr uint32_t kVmWrapLogSize = 1024;

struct VmWrapLog {
  WrapNote notes[kVmWrapLogSize];
  uint32_t count;     // notes stored
  uint32_t overflow;  // distinct notes that did not fit
};

const VmWrapLog& vm_wrap_log();
void vm_clear_wrap_log();  // part of vm_reset

void vm_note_wrap(uint32_t operand, uint32_t key, uint32_t second_key, uint32_t value);
// Notes a wrap unless p lies inside the object at b with room for the access; returns p.
uint32_t vm_check_far_add(uint32_t p, uint32_t b, uint32_t object_size, uint32_t access_size);
// Notes a wrap when index >= bound (an index that went negative counts as huge).
void vm_check_index(uint32_t operand, uint32_t key, uint32_t index, uint32_t bound, uint32_t second_key);
