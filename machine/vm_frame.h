// Function frames of the 16-bit program: fr_enter and fr_leave build and remove each game and
// runtime function's frame exactly as its prologue and epilogue laid it out, keep a shadow copy
// to catch a frame overwritten before it is returned through, keep the trace mark and step count,
// and report calls of watched functions to the probes through the call-hook table.
#pragma once
#include <cstdint>

#include "machine/vm_functable.h"
#include "machine/vm_regs.h"

inline constexpr uint32_t kVmShadowLevels = 4096;  // deeper calls run unchecked
inline constexpr uint32_t kVmHookSlots = 2048;
inline constexpr uint32_t kVmMaxHooks = 256;

inline constexpr uint8_t kVmHookOnEntry = 1;  // flags bit 0
inline constexpr uint8_t kVmHookOnLeave = 2;  // flags bit 1
inline constexpr uint8_t kVmHookEventEntry = 1;
inline constexpr uint8_t kVmHookEventLeave = 2;

struct ShadowFrame {
  uint32_t trace_mark;      // the caller's statement, restored on leave
  uint32_t return_address;  // all 32 bits when far, the offset alone when near
  uint16_t saved_bp;        // the BP word as pushed (with the far mark); 0 for kind 0
  uint16_t ds;              // DS at entry
};

struct CallHookSlot {
  uint32_t key;         // segment:offset, 0 = empty
  uint16_t hook_index;  // position in the installing caller's list
  uint8_t flags;        // kVmHookOnEntry | kVmHookOnLeave
};

// Hook index, event (1 entry, 2 leave), the function's record, return address, BP, SP; the
// result is ignored.
using VmCallHook = int32_t (*)(uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                               uint32_t return_address, uint16_t bp, uint16_t sp);
using VmStatementCallback = void (*)(uint32_t statement);

// Entering a function at this segment:offset stops the program (0 = off); a debugging setting.
extern uint32_t vm_stop_entry;

// Builds the frame for a call with the given 16-bit return address; returns the new BP.
uint16_t fr_enter(const FunctionRecord* record, uint32_t return_address);
// Checks and removes the frame that fr_enter built, its return address and popped argument bytes.
void fr_leave(const FunctionRecord* record, uint16_t bp);

// Sets the trace mark (unless 0), counts a step and calls the statement callback when set.
void vm_statement(uint32_t statement);
void vm_set_statement_callback(VmStatementCallback callback);

// Replaces all hooks: 0, or -1 (nothing installed) for more than 256 keys, a non-zero count
// without a callback, a key of 0 or a key given twice.
int32_t vm_set_call_hooks(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook callback);
const CallHookSlot* vm_find_hook(uint32_t key);
uint32_t vm_hook_count();
// Calls the hook callback unless the probes' reentry flag refuses the report.
void vm_call_hook(const CallHookSlot* slot, uint8_t event, const FunctionRecord* record, uint32_t return_address,
                  uint16_t bp, uint16_t sp);

// The shadow level of a depth below 4096 (tests and diagnostics).
const ShadowFrame& vm_shadow_frame(uint32_t level);
