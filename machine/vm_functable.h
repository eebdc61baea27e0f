// FunctionRecord, the frame description of one function of the 16-bit program, and the
// FunctionTable, all records sorted by 16-bit address. The rows come from vm_functions.def,
// the one source every subsystem extends; game code names its record as VM_FN(name).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum VmFrameKind : uint8_t {
  kVmFrameNone = 0,      // no BP frame
  kVmFrameFarDs = 1,     // far frame, BP pushed with the far mark, DS saved below it
  kVmFrameFar = 2,       // far frame without saved DS
  kVmFrameBp = 3,        // plain BP frame
  kVmFrameTailJump = 4,  // a jump stub: never entered
};

enum VmSavedRegister : uint8_t {
  kVmSaveNone = 0,
  kVmSaveSi = 1,
  kVmSaveDi = 2,
  kVmSaveDs = 3,
};

// 32 bytes, little-endian, laid out as the read-only table of the 16-bit program's functions.
struct FunctionRecord {
  uint32_t address;       // segment:offset in the 16-bit program
  uint32_t reserved0;
  const char* name;
  uint16_t param_bytes;
  uint16_t popped_bytes;  // 0 for caller-pops functions
  uint8_t kind;           // VmFrameKind
  uint8_t far;            // 1: called with a far call (segment and offset pushed)
  uint8_t saves_ds;       // 1: DS pushed below the saved BP
  uint8_t saved_count;    // saved registers, 0 to 4
  uint8_t saved[4];       // VmSavedRegister codes in push order, 0 past saved_count
  uint16_t local_bytes;
  uint8_t reload_cx;      // 1: the epilogue reloads CX from the first local word
  uint8_t reserved1;
};
static_assert(sizeof(FunctionRecord) == 32 && offsetof(FunctionRecord, param_bytes) == 16 &&
                  offsetof(FunctionRecord, kind) == 20 && offsetof(FunctionRecord, saved) == 24 &&
                  offsetof(FunctionRecord, local_bytes) == 28 && offsetof(FunctionRecord, reload_cx) == 30,
              "FunctionRecord keeps the 32-byte row layout");

constexpr FunctionRecord vm_make_function_record(uint32_t address, const char* name, uint16_t param_bytes,
                                                 uint16_t popped_bytes, uint8_t kind, uint8_t far, uint8_t saves_ds,
                                                 uint16_t local_bytes, uint8_t reload_cx,
                                                 std::initializer_list<uint8_t> saved) {
  FunctionRecord r{address, 0, name, param_bytes, popped_bytes, kind, far, saves_ds,
                   static_cast<uint8_t>(saved.size()), {0, 0, 0, 0}, local_bytes, reload_cx, 0};
  uint32_t i = 0;
  for (uint8_t code : saved) {
    if (i < 4) r.saved[i] = code;
    ++i;
  }
  return r;
}

// The first row that breaks a rule (address order, kinds 1 and 2 far, kind 1 saving DS and
// kinds 0, 3, 4 not, at most four saved registers with codes 1-3, flags 0 or 1), or -1.
constexpr int32_t vm_function_table_fault(const FunctionRecord* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FunctionRecord& r = rows[i];
    bool ok = r.kind <= kVmFrameTailJump && r.far <= 1 && r.saves_ds <= 1 && r.reload_cx <= 1 &&
              r.saved_count <= 4 && r.reserved0 == 0 && r.reserved1 == 0 && r.name != nullptr;
    if ((r.kind == kVmFrameFarDs || r.kind == kVmFrameFar) && !r.far) ok = false;
    if ((r.kind == kVmFrameFarDs) != (r.saves_ds == 1)) ok = false;
    for (uint32_t k = 0; k < 4; ++k) {
      const bool used = k < r.saved_count;
      if (used && (r.saved[k] < kVmSaveSi || r.saved[k] > kVmSaveDs)) ok = false;
      if (!used && r.saved[k] != kVmSaveNone) ok = false;
    }
    if (i > 0 && rows[i - 1].address >= r.address) ok = false;
    if (!ok) return static_cast<int32_t>(i);
  }
  return -1;
}

enum VmFunctionIndex : uint32_t {
#define VM_FUNCTION(address, name, ...) kVmFn_##name,
#include "machine/vm_functions.def"
#undef VM_FUNCTION
  kVmFunctionCount
};

using FunctionTable = std::array<FunctionRecord, kVmFunctionCount>;

inline constexpr FunctionTable vm_function_table{{
#define VM_FUNCTION(address, name, param_bytes, popped_bytes, kind, far, saves_ds, local_bytes, reload_cx, ...) \
  vm_make_function_record(address, #name, param_bytes, popped_bytes, kind, far, saves_ds, local_bytes, reload_cx,   \
                          {__VA_ARGS__}),
#include "machine/vm_functions.def"
#undef VM_FUNCTION
}};

static_assert(vm_function_table_fault(vm_function_table.data(), vm_function_table.size()) < 0,
              "vm_functions.def: a row is out of address order or breaks the frame rules");

// Evaluated at compile time, so a record's address or entry is a constant at every call site
// rather than a call of the array's accessor, which unoptimised and instrumented builds keep.
consteval const FunctionRecord* vm_fn_record(uint32_t index) { return &vm_function_table[index]; }
consteval uint32_t vm_fn_address(uint32_t index) { return vm_function_table[index].address; }

// The record a game or runtime function passes to fr_enter and fr_leave.
#define VM_FN(name) (vm_fn_record(kVmFn_##name))
// The 16-bit return address of the calls a runtime function makes: its own entry, since the
// instruction addresses inside segment 1000 are not kept.
#define VM_FROM(name) (vm_fn_address(kVmFn_##name))
