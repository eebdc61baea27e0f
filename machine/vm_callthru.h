// The call-through table: 16-bit far code addresses that the program hands out, mapped to the
// native functions that implement them and their signature class, with one dispatcher per class.
// Also the pseudo return addresses w16 passes when it calls back into game code, and the check
// that a callee-pops procedure did pop its arguments.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

enum SignatureClass : uint16_t {
  kVmClassFarNoArgs = 1,
  kVmClassTimerProc = 2,
  kVmClassEnumProc = 3,
  kVmClassMovieCallback = 4,
  kVmClassWindowProc = 5,
  kVmClassListCallback = 6,
  kVmClassDialogProc = 7,
  kVmClassCompare = 8,
  kVmClassUnitCallback = 9,
};

// Native functions by class: the 16-bit return address first, then the class's arguments;
// the result is AX zero-extended or DX x 65536 + AX.
using VmFarNoArgsFn = uint32_t (*)(uint32_t ret);
using VmTimerProcFn = uint32_t (*)(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t timer_id, uint32_t time);
using VmEnumProcFn = uint32_t (*)(uint32_t ret, FarPtr logfont, FarPtr textmetric, uint16_t font_type, uint32_t data);
using VmMovieCallbackFn = uint32_t (*)(uint32_t ret, uint32_t a, uint32_t b, uint32_t c);
using VmWindowProcFn = uint32_t (*)(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam);
using VmListCallbackFn = uint32_t (*)(uint32_t ret, uint32_t a, uint16_t b, uint32_t c);
using VmCompareFn = uint32_t (*)(uint32_t ret, FarPtr a, FarPtr b);
using VmUnitCallbackFn = uint32_t (*)(uint32_t ret, uint16_t a, uint16_t b);

// The member read is always the one of the entry's class; the dispatchers check the class first.
union VmFarCodeFn {
  VmFarNoArgsFn far_noargs;
  VmTimerProcFn timer_proc;
  VmEnumProcFn enum_proc;
  VmMovieCallbackFn movie_callback;
  VmWindowProcFn window_proc;
  VmListCallbackFn list_callback;
  VmWindowProcFn dialog_proc;
  VmCompareFn compare;
  VmUnitCallbackFn unit_callback;
};

struct FarCodeEntry {
  uint32_t address;     // segment:offset of the 16-bit code
  uint16_t sig_class;   // SignatureClass
  uint16_t arg_bytes;   // what the callee pops (callee-pops classes) or the caller drops
  const char* name;     // the 16-bit function's name
  VmFarCodeFn native;   // null member: a known address without an implementation
};

inline constexpr uint32_t kVmStaticFarCodeCount = 50;
inline constexpr uint32_t kVmRuntimeFarCodeMax = 8;
inline constexpr uint16_t kVmFarCodeFirstSelector = 0xFF00;  // run-time code lives at FF00..FFEF
inline constexpr uint16_t kVmFarCodeLastSelector = 0xFFEF;

// w16's return addresses when it calls into game code; they name the calling service.
inline constexpr uint32_t kW16ReturnWindowProc = 0xFFF00001;
inline constexpr uint32_t kW16ReturnDialogProc = 0xFFF00002;
inline constexpr uint32_t kW16ReturnTimerProc = 0xFFF00003;
inline constexpr uint32_t kW16ReturnEnumProc = 0xFFF00004;

// The fault-7 messages of the callers of callee-pops procedures.
inline constexpr const char* kVmWindowProcNotPopped = "window procedure did not pop its 10 argument bytes";
inline constexpr const char* kVmDialogProcNotPopped = "dialog procedure did not pop its 10 argument bytes";
inline constexpr const char* kVmTimerProcNotPopped = "timer procedure did not pop its 10 argument bytes";
inline constexpr const char* kVmEnumProcNotPopped = "font enumeration procedure did not pop its 14 argument bytes";

// The static entries (sorted), then the run-time ones in registration order; null when absent.
const FarCodeEntry* vm_find_far_code(uint32_t address);
// 0, or -1 when the selector is outside FF00..FFEF, 8 entries exist or the address is known.
// The name must outlive the registration.
int32_t vm_register_far_code(uint32_t address, uint16_t sig_class, uint16_t arg_bytes, const char* name,
                             VmFarCodeFn native);
void vm_reset_far_code();
// The entry after the checks every dispatcher makes: fault 6 when the address is unknown or of
// another class, fault 8 when it has no native function.
const FarCodeEntry* vm_far_code_entry(uint32_t address, uint16_t sig_class);
const FarCodeEntry* vm_static_far_code();  // kVmStaticFarCodeCount entries

uint32_t vm_call_far_noargs(FarPtr proc, uint32_t ret);
uint32_t vm_call_timer_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t timer_id, uint32_t time);
uint32_t vm_call_enum_proc(FarPtr proc, uint32_t ret, FarPtr logfont, FarPtr textmetric, uint16_t font_type,
                           uint32_t data);
uint32_t vm_call_movie_callback(FarPtr proc, uint32_t ret, uint32_t a, uint32_t b, uint32_t c);
uint32_t vm_call_window_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t vm_call_list_callback(FarPtr proc, uint32_t ret, uint32_t a, uint16_t b, uint32_t c);
uint32_t vm_call_dialog_proc(FarPtr proc, uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t vm_call_compare(FarPtr proc, uint32_t ret, FarPtr a, FarPtr b);
uint32_t vm_call_unit_callback(FarPtr proc, uint32_t ret, uint16_t a, uint16_t b);

// Fault 7 at the procedure's address with the caller's message unless SP is back at the value
// remembered before the arguments were pushed.
void vm_check_popped(uint16_t remembered_sp, FarPtr proc, const char* message);
