// The call-through table (static rows from vm_farcode.def, plus up to 8 run-time entries at
// selectors FF00..FFEF) and the nine class dispatchers. A dispatcher never calls a native
// function of another class: an unknown address or a wrong class is fault 6.
#include "machine/vm_callthru.h"

#include "game/game_routines.h"

#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_stream.h"
#include "machine/runtime/rt_time.h"
#include "machine/vm_fault.h"
#include "machine/vm_regs.h"

namespace {
// Routes calls through 16-bit code addresses to native functions. Each vm_call_ dispatcher asks
// vm_far_code_entry for the row of the address, which must exist, have the dispatcher's signature
// class and hold a function; the matching union member is then called with the arguments
// unchanged. Rows come from a sorted constant table or from the small run-time list. Those for the
// game's functions hold small forwarding functions that read their slot in game_routines at the
// time of the call, so the table can be constant while the slots are filled later.
constexpr SignatureClass class_of_far_noargs = kVmClassFarNoArgs;
constexpr SignatureClass class_of_timer_proc = kVmClassTimerProc;
constexpr SignatureClass class_of_enum_proc = kVmClassEnumProc;
constexpr SignatureClass class_of_movie_callback = kVmClassMovieCallback;
constexpr SignatureClass class_of_window_proc = kVmClassWindowProc;
constexpr SignatureClass class_of_list_callback = kVmClassListCallback;
constexpr SignatureClass class_of_dialog_proc = kVmClassDialogProc;
constexpr SignatureClass class_of_compare = kVmClassCompare;
constexpr SignatureClass class_of_unit_callback = kVmClassUnitCallback;

// The rows that reach the game through game_routines: the slot the game's segment filled, or
// fault 8 at the row's address while it is empty.
template <class Fn>
const FarCodeEntry* game_row(Fn VmFarCodeFn::*member, SignatureClass sig_class, Fn native);
// Returns the slot if it is filled. The forwarding function passes its own address as row_native,
// which serves only as the key for finding the row whose address the fault reports.
template <class Fn>
Fn filled(Fn slot, Fn VmFarCodeFn::*member, SignatureClass sig_class, Fn row_native) {
  if (!slot)
    vm_fault(kVmFaultUnsupported, game_row(member, sig_class, row_native)->address,
             "call of a function that is not ported yet");
  return slot;
}
// Each Slot value makes a separate function with its own address, so a table row can name one slot
// and game_row can find that row again from the function pointer.
template <uint32_t Slot>
uint32_t game_unit_callback(uint32_t ret, uint16_t nation, uint16_t unit) {
  return filled(game_routines.unit_callbacks[Slot], &VmFarCodeFn::unit_callback, kVmClassUnitCallback,
                &game_unit_callback<Slot>)(ret, nation, unit);
}
// The call goes on with the same ret and arguments, so the game's function sees the 16-bit
// caller's return address, not one of this layer.
uint32_t game_enum_func(uint32_t ret, FarPtr logfont, FarPtr textmetric, uint16_t font_type, uint32_t data) {
  return filled(game_routines.enum_func, &VmFarCodeFn::enum_proc, kVmClassEnumProc,
                &game_enum_func)(ret, logfont, textmetric, font_type, data);
}
uint32_t game_timer_proc(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t timer_id, uint32_t time) {
  return filled(game_routines.timer_proc, &VmFarCodeFn::timer_proc, kVmClassTimerProc,
                &game_timer_proc)(ret, hwnd, msg, timer_id, time);
}
// Shares the compare class with the string comparator below; the two kinds differ only in the slot
// they read.
template <uint32_t Slot>
uint32_t game_colour_comparator(uint32_t ret, FarPtr a, FarPtr b) {
  return filled(game_routines.colour_comparators[Slot], &VmFarCodeFn::compare, kVmClassCompare,
                &game_colour_comparator<Slot>)(ret, a, b);
}
uint32_t game_string_comparator(uint32_t ret, FarPtr a, FarPtr b) {
  return filled(game_routines.string_comparator, &VmFarCodeFn::compare, kVmClassCompare,
                &game_string_comparator)(ret, a, b);
}
uint32_t game_list_callback(uint32_t ret, uint32_t port, uint16_t position, uint32_t text) {
  return filled(game_routines.list_callback, &VmFarCodeFn::list_callback, kVmClassListCallback,
                &game_list_callback)(ret, port, position, text);
}
// The three 32-bit values pass through as they are; nothing here interprets them.
template <uint32_t Slot>
uint32_t game_movie_callback(uint32_t ret, uint32_t player, uint32_t tick, uint32_t entry) {
  return filled(game_routines.movie_callbacks[Slot], &VmFarCodeFn::movie_callback, kVmClassMovieCallback,
                &game_movie_callback<Slot>)(ret, player, tick, entry);
}

// The rows of the game's window and dialog procedures, likewise.
const FarCodeEntry* window_proc_row(VmWindowProcFn native);
// Window and dialog procedures share the window_procs slots and one signature but have two
// classes. The lookup therefore goes through window_proc_row, which tries both, and not through
// filled, which takes a single class.
template <uint32_t Slot>
uint32_t game_window_proc(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const VmWindowProcFn fn = game_routines.window_procs[Slot];
  if (!fn)
    vm_fault(kVmFaultUnsupported, window_proc_row(game_window_proc<Slot>)->address,
             "call of a function that is not ported yet");
  return fn(ret, hwnd, msg, wparam, lparam);
}

// The member name in a row selects both the class constant, by token pasting, and the union member
// that is initialised, so the two cannot disagree. A new class needs a class_of_ constant named
// after its union member.
constexpr FarCodeEntry kStatic[] = {
#define VM_FAR_CODE(address, member, arg_bytes, name, native) \
  {address, class_of_##member, arg_bytes, #name, {.member = native}},
#include "machine/vm_farcode.def"
#undef VM_FAR_CODE
};
// vm_find_far_code takes its search range from this constant, so adding or removing a row means
// changing the constant too.
static_assert(sizeof kStatic / sizeof kStatic[0] == kVmStaticFarCodeCount, "the static part has 50 entries");

// The comparison is strict, so two rows with the same address fail the build as well as rows out
// of order. The binary search in vm_find_far_code depends on this order.
constexpr bool sorted_by_address() {
  for (uint32_t i = 1; i < kVmStaticFarCodeCount; ++i)
    if (kStatic[i - 1].address >= kStatic[i].address) return false;
  return true;
}
static_assert(sorted_by_address(), "vm_farcode.def must stay sorted by segment:offset");

// Filled from the front in order of registration; only the first g_runtime_count entries count.
FarCodeEntry g_runtime[kVmRuntimeFarCodeMax];

template <class Fn>
const FarCodeEntry* game_row(Fn VmFarCodeFn::*member, SignatureClass sig_class, Fn native) {
  // The class is compared first, so the union member is read only in rows that were initialised
  // with it.
  for (const FarCodeEntry& e : kStatic)
    if (e.sig_class == sig_class && e.native.*member == native) return &e;
  // Without a match the first row stands in, so the caller can read an address in any case.
  return &kStatic[0];
}

const FarCodeEntry* window_proc_row(VmWindowProcFn native) {
  for (const FarCodeEntry& e : kStatic) {
    // Each class is tested through its own union member, although both hold functions with the
    // same parameters.
    if (e.sig_class == kVmClassWindowProc && e.native.window_proc == native) return &e;
    if (e.sig_class == kVmClassDialogProc && e.native.dialog_proc == native) return &e;
  }
  return &kStatic[0];
}

// Reads only the member of the entry's own class.
bool has_native(const FarCodeEntry& e) {
  // sig_class says which union member is meaningful. A class outside the nine counts as having no
  // function, so such an entry cannot be called.
  switch (e.sig_class) {
    case kVmClassFarNoArgs: return e.native.far_noargs != nullptr;
    case kVmClassTimerProc: return e.native.timer_proc != nullptr;
    case kVmClassEnumProc: return e.native.enum_proc != nullptr;
    case kVmClassMovieCallback: return e.native.movie_callback != nullptr;
    case kVmClassWindowProc: return e.native.window_proc != nullptr;
    case kVmClassListCallback: return e.native.list_callback != nullptr;
    case kVmClassDialogProc: return e.native.dialog_proc != nullptr;
    case kVmClassCompare: return e.native.compare != nullptr;
    case kVmClassUnitCallback: return e.native.unit_callback != nullptr;
    default: return false;
  }
}
uint32_t g_runtime_count = 0;
}  // namespace

// Points to kVmStaticFarCodeCount rows in ascending address order; run-time entries are not among
// them.
const FarCodeEntry* vm_static_far_code() { return kStatic; }

const FarCodeEntry* vm_find_far_code(uint32_t address) {
  // Searches the half-open range [lower, upper) and ends when it is empty; 50 rows take at most 6
  // steps.
  uint32_t lower = 0, upper = kVmStaticFarCodeCount;
  while (lower < upper) {
    const uint32_t middle = lower + (upper - lower) / 2;
    if (kStatic[middle].address == address) return &kStatic[middle];
    if (kStatic[middle].address < address) lower = middle + 1;
    else upper = middle;
  }
  // Run-time entries are unsorted, but there are at most 8, so a linear search will do.
  // Registration refuses known addresses, so the order of the two searches never changes the
  // result.
  for (uint32_t i = 0; i < g_runtime_count; ++i)
    if (g_runtime[i].address == address) return &g_runtime[i];
  return nullptr;
}

int32_t vm_register_far_code(uint32_t address, uint16_t sig_class, uint16_t arg_bytes, const char* name,
                             VmFarCodeFn native) {
  // The high word of the address is the selector. Limiting it to FF00..FFEF keeps registered
  // entries in a range of their own.
  const uint32_t selector = address >> 16;
  if (selector < kVmFarCodeFirstSelector || selector > kVmFarCodeLastSelector) return -1;
  // Refuses a full list, and an address already known to either part, so an existing entry is
  // never replaced. The class and the function are not examined here; an empty function shows only
  // when the entry is called.
  if (g_runtime_count >= kVmRuntimeFarCodeMax || vm_find_far_code(address) != nullptr) return -1;
  g_runtime[g_runtime_count++] = FarCodeEntry{address, sig_class, arg_bytes, name, native};
  return 0;
}

void vm_reset_far_code() {
  // Clears the entries in place, so a pointer obtained earlier from vm_find_far_code for a
  // run-time entry then shows an empty one. Static rows are untouched.
  for (FarCodeEntry& e : g_runtime) e = FarCodeEntry{};
  g_runtime_count = 0;
}

const FarCodeEntry* vm_far_code_entry(uint32_t address, uint16_t sig_class) {
  const FarCodeEntry* e = vm_find_far_code(address);
  // e is dereferenced on the next line, so this code relies on vm_fault not returning.
  if (!e) vm_fault(kVmFaultBadCall, address, "call through a value that is not a code pointer");
  // The class fixes the parameter list and the union member. Calling through another class would
  // read the wrong member and pass arguments the target does not expect, so this test comes before
  // any use of native.
  if (e->sig_class != sig_class) vm_fault(kVmFaultBadCall, address, "call with a signature class the target does not have");
  // Catches rows whose own function is null. A game row holds a forwarding function and passes
  // this test even while its slot is empty; filled or game_window_proc then raises the fault.
  if (!has_native(*e)) vm_fault(kVmFaultUnsupported, address, "call of a function that is not ported yet");
  return e;
}

// The dispatchers share this pattern: the address picks the entry, and the class constant must
// match the union member named after it. Changing one without the other would defeat the class
// check.
uint32_t vm_call_far_noargs(FarPtr proc, uint32_t ret) {
  return vm_far_code_entry(proc, kVmClassFarNoArgs)->native.far_noargs(ret);
}

// ret is the 16-bit return address handed to the target as its first argument; proc is used only
// for the lookup and is not passed on.
uint32_t vm_call_timer_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t timer_id, uint32_t time) {
  return vm_far_code_entry(proc, kVmClassTimerProc)->native.timer_proc(ret, hwnd, msg, timer_id, time);
}

uint32_t vm_call_enum_proc(FarPtr proc, uint32_t ret, FarPtr logfont, FarPtr textmetric, uint16_t font_type,
                           uint32_t data) {
  return vm_far_code_entry(proc, kVmClassEnumProc)->native.enum_proc(ret, logfont, textmetric, font_type, data);
}

// The parameters have neutral names because the dispatcher only forwards them; their widths must
// match the movie_callback signature.
uint32_t vm_call_movie_callback(FarPtr proc, uint32_t ret, uint32_t a, uint32_t b, uint32_t c) {
  return vm_far_code_entry(proc, kVmClassMovieCallback)->native.movie_callback(ret, a, b, c);
}

uint32_t vm_call_window_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return vm_far_code_entry(proc, kVmClassWindowProc)->native.window_proc(ret, hwnd, msg, wparam, lparam);
}

// The middle argument is 16 bits wide, unlike that of the movie callback, so the two classes
// cannot stand in for each other.
uint32_t vm_call_list_callback(FarPtr proc, uint32_t ret, uint32_t a, uint16_t b, uint32_t c) {
  return vm_far_code_entry(proc, kVmClassListCallback)->native.list_callback(ret, a, b, c);
}

// Takes the same arguments as vm_call_window_proc but demands the dialog class: a window
// procedure's address given here is fault 6, even though the native call would look the same.
uint32_t vm_call_dialog_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return vm_far_code_entry(proc, kVmClassDialogProc)->native.dialog_proc(ret, hwnd, msg, wparam, lparam);
}

// a and b are far pointers to the elements, and the result comes back as the target returned it;
// its sign is not interpreted here.
uint32_t vm_call_compare(FarPtr proc, uint32_t ret, FarPtr a, FarPtr b) {
  return vm_far_code_entry(proc, kVmClassCompare)->native.compare(ret, a, b);
}

// Both arguments are 16-bit values, passed as nation and unit to the game's callbacks.
uint32_t vm_call_unit_callback(FarPtr proc, uint32_t ret, uint16_t a, uint16_t b) {
  return vm_far_code_entry(proc, kVmClassUnitCallback)->native.unit_callback(ret, a, b);
}

// For a target that pops its own arguments: the caller notes SP before pushing them and compares
// afterwards. Any difference, too much or too little popped, is a fault at the address of proc,
// raised here before later stack accesses go astray.
void vm_check_popped(uint16_t remembered_sp, FarPtr proc, const char* message) {
  if (vm_regs.sp != remembered_sp) vm_fault(kVmFaultNotPopped, proc, message);
}
