// Function frames of the 16-bit program: fr_enter and fr_leave build and remove each game and
// runtime function's frame exactly as its prologue and epilogue laid it out, keep a shadow copy
// to catch a frame overwritten before it is returned through, keep the trace mark and step count,
// and report calls of watched functions to the probes through the call-hook table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
VM_INLINE uint16_t fr_enter(const FunctionRecord* record, uint32_t return_address);
// Checks and removes the frame that fr_enter built, its return address and popped argument bytes.
VM_INLINE void fr_leave(const FunctionRecord* record, uint16_t bp);

// Sets the trace mark (unless 0), counts a step and calls the statement callback when set.
void vm_statement(uint32_t statement);
void vm_set_statement_callback(VmStatementCallback callback);

// Replaces all hooks: 0, or -1 (nothing installed) for more than 256 keys, a non-zero count
// without a callback, a key of 0 or a key given twice.
int32_t vm_set_call_hooks(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook callback);
const CallHookSlot* vm_find_hook(uint32_t key);
uint32_t vm_hook_count();
// Hands the report and the hook callback to the controller's report_call, which calls the
// callback unless the controller is busy reading the game.
void vm_call_hook(const CallHookSlot* slot, uint8_t event, const FunctionRecord* record, uint32_t return_address,
                  uint16_t bp, uint16_t sp);

// True when calls of these functions, made now `levels` deep and within `stack_bytes` below SP,
// would take the frames' fast path and reach no probe: none of them hooked, no stop address,
// shadow levels to spare and the stack bytes on host memory. A search that calls such a leaf
// once per candidate may then work out all but its last call on the host: the last call, made
// for real, leaves the stack, the registers and the shadow levels as the whole loop would have.
bool fr_leaves_unwatched(const FunctionRecord* const* records, uint32_t count, uint32_t levels, uint32_t stack_bytes);

// The shadow level of a depth below 4096 (tests and diagnostics).
const ShadowFrame& vm_shadow_frame(uint32_t level);

// ---- the frame routines' inline fast path
// Game code passes constant records, so inlined here the frame layout folds to a straight run
// of stores and loads on the stack segment's host bytes, checked once as a whole. Anything
// unusual (a frame that does not fit, a stop address, an unrecorded level) takes the word-by-
// word path out of line, which faults at the same word a 16-bit push or load would.
namespace vm_frame_detail {
extern ShadowFrame shadow[kVmShadowLevels];
extern uint32_t hook_count;
// Per row of the function table: 1 while a hook's key is the row's address.
extern uint8_t hooked_row[kVmFunctionCount];

uint16_t enter_checked(const FunctionRecord* record, uint32_t return_address);
void leave_checked(const FunctionRecord* record, uint16_t bp);
void report_entry(const FunctionRecord* record, uint32_t return_address);
void report_leave(const FunctionRecord* record, uint16_t bp);
[[noreturn, gnu::cold]] void frame_overwritten(const FunctionRecord* record);

VM_INLINE constexpr bool valid_code(uint8_t code) { return code >= kVmSaveSi && code <= kVmSaveDs; }

VM_INLINE uint16_t saved_register_value(uint8_t code) {
  return code == kVmSaveSi ? vm_regs.si : code == kVmSaveDi ? vm_regs.di : vm_regs.ds;
}

VM_INLINE void set_saved_register(uint8_t code, uint16_t value) {
  if (code == kVmSaveSi) vm_regs.si = value;
  else if (code == kVmSaveDi) vm_regs.di = value;
  else if (code == kVmSaveDs) vm_regs.ds = value;
}

// True when a hook's key is the record's address (a record outside the table is looked up).
VM_INLINE bool record_hooked(const FunctionRecord* record) {
  if (hook_count == 0) return false;
  const uintptr_t row = (reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(vm_function_table.data())) /
                        sizeof(FunctionRecord);
  if (row < kVmFunctionCount && record == &vm_function_table[row]) return hooked_row[row] != 0;
  return vm_find_hook(record->address) != nullptr;
}

// A frame whose epilogue gives back exactly what its prologue saved: every saved register's code
// valid, no CX reloaded from the locals.
VM_INLINE constexpr bool leaf_frame_plain(const FunctionRecord* record) {
  if (record->kind == kVmFrameTailJump || record->reload_cx || record->saved_count > 4) return false;
  if (record->kind == kVmFrameNone && record->saves_ds) return false;
  for (uint32_t i = 0; i < record->saved_count; ++i)
    if (!valid_code(record->saved[i])) return false;
  return true;
}

// Bytes fr_enter pushes and reserves.
VM_INLINE constexpr uint32_t frame_bytes(const FunctionRecord* record) {
  uint32_t n = (record->far ? 4u : 2u) + (record->kind != kVmFrameNone ? 2u : 0u) + 2u * record->saves_ds +
               record->local_bytes;
  for (uint32_t i = 0; i < record->saved_count && i < 4; ++i) n += valid_code(record->saved[i]) ? 2u : 0u;
  return n;
}

// The stack segment's host bytes at [low, low + n), or null when the span wraps or does not lie
// inside the segment. The accessors' own fast test: host memory exists exactly on data types.
// One compare against the sealed end (limit + 1 on a type with data, at most 0x10000, else 0); an
// entry left unsealed gives null and the checked path.
VM_INLINE uint8_t* stack_span(uint32_t low, uint32_t n) {
  const DescriptorEntry& d = vm_descriptor_table[kVmDataSelector >> 3];
  if (VM_LIKELY(low + n - 1u < d.end)) return d.base + low;
  return nullptr;
}

// A word and a double word of a frame image, stored at host bytes already checked.
VM_INLINE void image_word(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
VM_INLINE void image_dword(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

// Frame words on host bytes already checked as a whole.
class SpanStack {
 public:
  VM_INLINE SpanStack(uint32_t low, uint8_t* host) : low_(low), host_(host) {}
  VM_INLINE uint16_t word(uint32_t offset) const {
    uint16_t v;
    std::memcpy(&v, host_ + ((offset & 0xFFFFu) - low_), 2);
    return v;
  }
  VM_INLINE uint32_t dword(uint32_t offset) const {
    return word(offset) | static_cast<uint32_t>(word(offset + 2u)) << 16;
  }
  VM_INLINE void put(uint32_t offset, uint16_t v) { std::memcpy(host_ + ((offset & 0xFFFFu) - low_), &v, 2); }

 private:
  uint32_t low_;
  uint8_t* host_;
};

// Frame words through the checked accessors, one at a time.
struct CheckedStack {
  uint16_t word(uint32_t offset) const { return static_cast<uint16_t>(vm_read16(vm_stack_ptr(offset))); }
  uint32_t dword(uint32_t offset) const { return vm_read32(vm_stack_ptr(offset)); }
  void put(uint32_t offset, uint16_t v) const { vm_write16(vm_stack_ptr(offset), v); }
};

// One word pushed: SP down by two, the low-water mark after it, as a single push would leave them.
// On a span checked as a whole SP only falls and nothing can look between the pushes, so the
// mark is taken once, at the frame's lowest word.
template <class Stack>
VM_INLINE void push_frame_word(Stack& stack, uint32_t& sp, uint16_t& low_water, uint16_t value) {
  sp = (sp - 2u) & 0xFFFFu;
  if constexpr (!std::is_same_v<Stack, SpanStack>)
    if (sp < low_water) low_water = static_cast<uint16_t>(sp);
  stack.put(sp, value);
}

// Pushes the frame below SP in the order of the 16-bit prologue (return address, BP, DS, locals,
// saved registers); sets SP, BP and the low-water mark; returns BP and the BP word as pushed.
template <class Stack>
VM_INLINE uint16_t push_frame(Stack& stack, const FunctionRecord* record, uint32_t ret, uint16_t* saved_bp) {
  // The pushes go through a function that is always inlined, not local lambdas: this runs on every call of
  // every game function, and the lambdas stayed out of line in the instrumented build, each push paying a
  // call and checked loads of the captured locals.
  uint32_t sp = vm_regs.sp;
  uint16_t low_water = vm_regs.low_water;  // follows every step, as single pushes would
  if (record->far) push_frame_word(stack, sp, low_water, static_cast<uint16_t>(ret >> 16));
  push_frame_word(stack, sp, low_water, static_cast<uint16_t>(ret & 0xFFFFu));
  uint16_t bp = vm_regs.bp;
  *saved_bp = 0;
  if (record->kind != kVmFrameNone) {
    // Far frames mark the saved BP odd; a plain frame saves it as it is.
    *saved_bp = static_cast<uint16_t>(record->kind == kVmFrameBp ? bp : bp + 1u);
    push_frame_word(stack, sp, low_water, *saved_bp);
    bp = static_cast<uint16_t>(sp);
  }
  if (record->saves_ds) push_frame_word(stack, sp, low_water, vm_regs.ds);
  sp = (sp - record->local_bytes) & 0xFFFFu;
  if (sp < low_water) low_water = static_cast<uint16_t>(sp);
  for (uint32_t i = 0; i < record->saved_count && i < 4; ++i)
    if (valid_code(record->saved[i]))
      push_frame_word(stack, sp, low_water, static_cast<uint16_t>(saved_register_value(record->saved[i])));
  if constexpr (std::is_same_v<Stack, SpanStack>)
    if (sp < low_water) low_water = static_cast<uint16_t>(sp);
  vm_regs.sp = static_cast<uint16_t>(sp);
  vm_regs.bp = bp;
  vm_regs.low_water = low_water;
  return bp;
}

// Checks the frame against its shadow level (when recorded: fault 9 on any difference) and
// restores the caller's registers, BP and SP.
template <class Stack>
VM_INLINE void pop_frame(const Stack& stack, const FunctionRecord* record, uint16_t bp, const ShadowFrame* level) {
  const uint32_t register_bytes = 2u * record->saved_count;
  const bool framed = record->kind != kVmFrameNone;
  const uint32_t ret_at = framed ? bp + 2u : vm_regs.sp + register_bytes + record->local_bytes;
  if (level) {
    const uint32_t ret = record->far ? stack.dword(ret_at) : stack.word(ret_at);
    if (ret != level->return_address) frame_overwritten(record);
    if (framed && stack.word(bp) != level->saved_bp) frame_overwritten(record);
    if (framed && record->saves_ds && stack.word(bp - 2u) != level->ds) frame_overwritten(record);
  }

  const uint32_t top = framed ? bp - 2u * record->saves_ds - record->local_bytes : vm_regs.sp + register_bytes;
  for (uint32_t i = 0; i < record->saved_count && i < 4; ++i)
    set_saved_register(record->saved[i], stack.word(top - 2u * (i + 1)));

  const uint32_t ret_bytes = record->far ? 4u : 2u;
  if (!framed) {
    vm_sp_add(register_bytes + record->local_bytes + ret_bytes + record->popped_bytes);
    return;
  }
  if (record->reload_cx) vm_regs.cx = stack.word(bp - 2u * record->saves_ds - 2u);
  if (record->saves_ds) vm_regs.ds = stack.word(bp - 2u);
  const uint16_t saved_bp = stack.word(bp);
  vm_regs.bp = static_cast<uint16_t>(record->kind == kVmFrameBp ? saved_bp : saved_bp - 1u);
  vm_regs.sp = static_cast<uint16_t>(bp + 2u + ret_bytes + record->popped_bytes);
}

// What fr_leave reads, as an offset below BP (or SP for kind 0) and a byte count: from the lowest
// saved register or the reloaded CX up to the end of the return address.
VM_INLINE constexpr uint32_t leave_reach_below(const FunctionRecord* record) {
  if (record->kind == kVmFrameNone) return 0;
  const uint32_t below = 2u * record->saves_ds + record->local_bytes + 2u * record->saved_count;
  const uint32_t cx = 2u * record->saves_ds + 2u;
  return record->reload_cx && cx > below ? cx : below;
}
VM_INLINE constexpr uint32_t leave_bytes(const FunctionRecord* record) {
  const uint32_t ret_bytes = record->far ? 4u : 2u;
  if (record->kind == kVmFrameNone) return 2u * record->saved_count + record->local_bytes + ret_bytes;
  return leave_reach_below(record) + 2u + ret_bytes;
}

// The prologue on stack bytes already checked, at a recorded shadow level: the level, then the frame.
VM_INLINE uint16_t enter_on_span(SpanStack& stack, const FunctionRecord* record, uint32_t return_address,
                                 uint32_t depth) {
  const uint32_t ret = record->far ? return_address : (return_address & 0xFFFFu);
  ShadowFrame& level = shadow[depth];
  level.trace_mark = vm_trace_mark;
  level.return_address = ret;
  level.ds = vm_regs.ds;
  vm_shadow_depth = depth + 1;
  return push_frame(stack, record, ret, &level.saved_bp);
}
}  // namespace vm_frame_detail

VM_INLINE uint16_t fr_enter(const FunctionRecord* record, uint32_t return_address) {
  using namespace vm_frame_detail;
  const uint32_t n = frame_bytes(record);
  const uint32_t sp = vm_regs.sp;
  const uint32_t depth = vm_shadow_depth;
  uint8_t* host = n <= sp ? stack_span(sp - n, n) : nullptr;
  if (record->kind == kVmFrameTailJump || vm_stop_entry != 0 || depth >= kVmShadowLevels || host == nullptr)
    return enter_checked(record, return_address);

  SpanStack stack(sp - n, host);
  const uint16_t bp = enter_on_span(stack, record, return_address, depth);
  if (hook_count != 0) report_entry(record, shadow[depth].return_address);
  return bp;
}

VM_INLINE void fr_leave(const FunctionRecord* record, uint16_t bp) {
  using namespace vm_frame_detail;
  if (hook_count != 0) report_leave(record, bp);
  const uint32_t depth = vm_shadow_depth;
  const uint32_t below = leave_reach_below(record);
  const uint32_t base = record->kind == kVmFrameNone ? vm_regs.sp : bp;
  uint8_t* host = base >= below ? stack_span(base - below, leave_bytes(record)) : nullptr;
  if (depth == 0 || depth > kVmShadowLevels || host == nullptr) return leave_checked(record, bp);

  const ShadowFrame& level = shadow[depth - 1];
  vm_shadow_depth = depth - 1;
  vm_trace_mark = level.trace_mark;
  pop_frame(SpanStack(base - below, host), record, bp, &level);
}

// A plain far leaf: a far frame of the return address and the marked BP alone (no DS or locals, no
// CX reload), whose caller pops the arguments; with `registers`, the saved registers of the record
// below the BP as well.
VM_INLINE constexpr bool fr_plain_far_leaf(const FunctionRecord* record, bool registers = false) {
  if (record->kind != kVmFrameFar || !record->far || record->saves_ds || record->local_bytes != 0 ||
      record->reload_cx || record->popped_bytes != 0 || record->saved_count > (registers ? 4 : 0))
    return false;
  for (uint32_t i = 0; i < record->saved_count; ++i)
    if (!vm_frame_detail::valid_code(record->saved[i])) return false;
  return true;
}

// A plain far leaf called with `ret` (its registers saved, if any) that calls one plain far leaf
// `inner` without saved registers, with the argument words a0 and a1 (a0 at the lower address) and
// the return address `from`: the bytes the two calls push below SP (return address, marked BP,
// saved registers, the arguments, the inner return address and marked BP), the two shadow levels
// and the low-water mark stored at once, when nothing can tell: neither function hooked, no stop
// address, two shadow levels to spare, the bytes on the stack segment's host memory. SP, BP, the
// registers, the trace mark and the depth stay as they are, as both epilogues leave them; the
// caller then works out both bodies with reads that cannot fault and sets AX. What is stored here
// the calls store alike, so a caller that cannot finish so may make the calls after it, and one
// whose body makes the inner call again stores the image again with that call's arguments.
// False: nothing stored, the calls must be made.
VM_INLINE bool fr_leaf_pair_image(const FunctionRecord* outer, uint32_t ret, const FunctionRecord* inner,
                                  uint32_t from, uint16_t a0, uint16_t a1) {
  using namespace vm_frame_detail;
  if (!fr_plain_far_leaf(outer, true) || !fr_plain_far_leaf(inner)) return false;
  const uint32_t r = outer->saved_count;
  const uint32_t n = 16 + 2 * r;
  const uint32_t sp = vm_regs.sp;
  const uint32_t depth = vm_shadow_depth;
  // stack_span's test for [sp - n, sp): the sealed end is 0 on a segment without host memory.
  const DescriptorEntry& d = vm_descriptor_table[kVmDataSelector >> 3];
  // The stop address and the hooks tested as one word first: neither is set on the path that counts.
  if (sp < n || sp > d.end || depth >= kVmShadowLevels - 1u ||
      ((vm_stop_entry | hook_count) != 0 && (vm_stop_entry != 0 || record_hooked(outer) || record_hooked(inner))))
    return false;
  // The low-water mark first: the stores below may alias any byte, and the values it needs then
  // need not be kept across them.
  if (sp - n < vm_regs.low_water) vm_regs.low_water = static_cast<uint16_t>(sp - n);
  uint8_t* host = d.base + (sp - n);
  const uint16_t outer_bp = static_cast<uint16_t>(vm_regs.bp + 1u);  // the marked BP words as pushed
  const uint16_t inner_bp = static_cast<uint16_t>(sp - 6u + 1u);  // the outer BP, marked
  // Each word stored at its place as it is, not assembled into wider words first: the shifts that
  // assembled them were a quarter of a query's instructions, and the stores cost less than those.
  // From the lowest byte: the inner marked BP, return address and a0; then a1 and the saved
  // registers, the last pushed lowest; the outer marked BP and return address at the top.
  image_word(host, inner_bp);
  image_dword(host + 2, from);
  image_word(host + 6, a0);
  uint16_t under_top = a1;
  for (uint32_t k = 0; k < r; ++k) {
    image_word(host + 8 + 2 * k, under_top);
    under_top = saved_register_value(outer->saved[r - 1 - k]);
  }
  image_word(host + n - 8, under_top);
  image_word(host + n - 6, outer_bp);
  image_dword(host + n - 4, ret);
  // The two shadow levels, {trace mark, return address, BP word, DS} each.
  static_assert(sizeof(ShadowFrame) == 12 && offsetof(ShadowFrame, return_address) == 4 &&
                offsetof(ShadowFrame, saved_bp) == 8 && offsetof(ShadowFrame, ds) == 10);
  const uint32_t mark = vm_trace_mark;
  const uint16_t ds = vm_regs.ds;
  auto* levels = reinterpret_cast<uint8_t*>(&shadow[depth]);
  image_dword(levels, mark);
  image_dword(levels + 4, ret);
  image_word(levels + 8, outer_bp);
  image_word(levels + 10, ds);
  image_dword(levels + 12, mark);
  image_dword(levels + 16, from);
  image_word(levels + 20, inner_bp);
  image_word(levels + 22, ds);
  return true;
}

// A plain far leaf without saved registers called with `ret`, whose body reads no register and
// memory that can fault and calls nothing: the 6 bytes its prologue pushes (marked BP, return
// address), its shadow level and the low-water mark stored at once, under fr_leaf_pair_image's
// conditions; SP, BP, the trace mark and the depth stay as its epilogue leaves them. False: nothing
// stored, the frame must be built.
VM_INLINE bool fr_leaf_image(const FunctionRecord* record, uint32_t ret) {
  using namespace vm_frame_detail;
  if (!fr_plain_far_leaf(record)) return false;
  constexpr uint32_t n = 6;
  const uint32_t sp = vm_regs.sp;
  const uint32_t depth = vm_shadow_depth;
  const DescriptorEntry& d = vm_descriptor_table[kVmDataSelector >> 3];
  if (sp < n || sp > d.end || vm_stop_entry != 0 || depth >= kVmShadowLevels || record_hooked(record)) return false;
  uint8_t* host = d.base + (sp - n);
  const uint16_t bp = static_cast<uint16_t>(vm_regs.bp + 1u);
  std::memcpy(host, &bp, 2);
  std::memcpy(host + 2, &ret, 4);
  const uint64_t mark_ret = vm_trace_mark | uint64_t{ret} << 32;
  const uint32_t bp_ds = bp | uint32_t{vm_regs.ds} << 16;
  auto* level = reinterpret_cast<uint8_t*>(&shadow[depth]);
  std::memcpy(level, &mark_ret, 8);
  std::memcpy(level + 8, &bp_ds, 4);
  if (sp - n < vm_regs.low_water) vm_regs.low_water = static_cast<uint16_t>(sp - n);
  return true;
}

// The body of a function between its prologue and epilogue: fr_enter, body(bp), fr_leave. The
// result is the body's when it gives one (worked out before the frame goes), else AX as the
// body left it.
template <class Body>
VM_INLINE auto fr_framed(const FunctionRecord* record, uint32_t return_address, Body body) {
  const uint16_t bp = fr_enter(record, return_address);
  if constexpr (std::is_void_v<decltype(body(bp))>) {
    body(bp);
    fr_leave(record, bp);
    return static_cast<uint32_t>(vm_regs.ax);
  } else {
    const auto result = body(bp);
    fr_leave(record, bp);
    return result;
  }
}

// fr_framed for a leaf: a body that writes no 16-bit memory and calls no function but such leaves
// (which push only below SP). Nothing can then overwrite its frame, so while no probe listens to
// it and no stop address is set, the epilogue's checks are left out (a hook on another function
// changes nothing here): the registers come back from the words the prologue stored, as the
// epilogue restores them, and SP, BP, the trace mark and the shadow level end as the epilogue
// leaves them. A fault in the body sees the frame fr_enter builds.
template <class Body>
VM_INLINE auto fr_framed_leaf(const FunctionRecord* record, uint32_t return_address, Body body) {
  using namespace vm_frame_detail;
  const uint32_t n = frame_bytes(record);
  const uint32_t sp = vm_regs.sp;
  const uint32_t depth = vm_shadow_depth;
  uint8_t* host = n <= sp ? stack_span(sp - n, n) : nullptr;
  if (!leaf_frame_plain(record) || vm_stop_entry != 0 || depth >= kVmShadowLevels || host == nullptr ||
      record_hooked(record))
    return fr_framed(record, return_address, body);

  const uint32_t mark = vm_trace_mark;
  SpanStack stack(sp - n, host);
  const uint16_t bp = enter_on_span(stack, record, return_address, depth);
  const ShadowFrame& level = shadow[depth];
  auto leave = [&] {
    vm_shadow_depth = depth;
    vm_trace_mark = mark;
    const bool framed = record->kind != kVmFrameNone;
    const uint32_t top = framed ? bp - 2u * record->saves_ds - record->local_bytes
                                : sp - n + 2u * record->saved_count;
    for (uint32_t i = 0; i < record->saved_count; ++i)
      set_saved_register(record->saved[i], stack.word(top - 2u * (i + 1)));
    if (!framed) {
      vm_regs.sp = static_cast<uint16_t>(sp + record->popped_bytes);
      return;
    }
    if (record->saves_ds) vm_regs.ds = stack.word(bp - 2u);
    vm_regs.bp = static_cast<uint16_t>(record->kind == kVmFrameBp ? level.saved_bp : level.saved_bp - 1u);
    vm_regs.sp = static_cast<uint16_t>(sp + record->popped_bytes);
  };
  if constexpr (std::is_void_v<decltype(body(bp))>) {
    body(bp);
    leave();
    return static_cast<uint32_t>(vm_regs.ax);
  } else {
    const auto result = body(bp);
    leave();
    return result;
  }
}
