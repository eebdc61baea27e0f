// The Win16 import binding: the w16 functions the game imports and their import adapters
// (`BitBlt_adapter`, ...), all generated from w16_imports.def. An adapter makes the emulated
// machine look as it would around a far call into Windows: return address pushed, the callee's
// argument bytes removed, the result left in AX or DX:AX.
#pragma once
#include <cstdint>
#include <type_traits>

#include "machine/vm_memory.h"
#include "machine/vm_regs.h"
#include "w16/w16_imports.h"

enum class W16ResultRegs : uint8_t { NONE, AX, DXAX };


// One adapter per w16 function; its native parameters are the function's own, after the
// caller's far return address. Nothing is looked up, allocated or logged.
template <auto Fn, W16ResultRegs R>
struct W16Adapter;

template <class Result>
constexpr bool w16_result_fits(W16ResultRegs regs) {
  if constexpr (std::is_void_v<Result>) return regs == W16ResultRegs::NONE;
  else return sizeof(Result) == (regs == W16ResultRegs::AX ? 2u : regs == W16ResultRegs::DXAX ? 4u : 0u);
}

template <class Result, class... Params, Result (*Fn)(Params...), W16ResultRegs R>
struct W16Adapter<Fn, R> {
  static_assert(((sizeof(Params) == 2 || sizeof(Params) == 4) && ...), "Win16 parameters are 16 or 32 bits");
  static_assert(w16_result_fits<Result>(R), "the result type must fit the result registers");

  // What the 16-bit callee removes with its far return.
  static constexpr uint16_t arg_bytes = static_cast<uint16_t>((0u + ... + sizeof(Params)));

  static Result call(FarPtr return_address, Params... args) {
    const uint16_t sp = vm_regs.sp;
    vm_push_far(return_address);
    if constexpr (std::is_void_v<Result>) {
      Fn(args...);
      vm_regs.sp = static_cast<uint16_t>(sp + arg_bytes);
    } else {
      const Result result = Fn(args...);
      vm_regs.sp = static_cast<uint16_t>(sp + arg_bytes);
      const auto bits = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Result>>(result));
      vm_regs.ax = static_cast<uint16_t>(bits);
      if constexpr (R == W16ResultRegs::DXAX) vm_regs.dx = static_cast<uint16_t>(bits >> 16);
      return result;
    }
  }
};

#define W16_IMPORT(state, module, name, arg_bytes, regs, result, params) \
  inline constexpr auto& name##_adapter = W16Adapter<&name, W16ResultRegs::regs>::call;
#include "w16/w16_imports.def"
#undef W16_IMPORT

// The import list as data, for diagnostics and tests.
struct W16ImportInfo {
  const char* module;
  const char* name;
  uint16_t arg_bytes;
  W16ResultRegs regs;
  uint8_t built;  // 0: still the stand-in that stops the program
};

namespace w16_import_detail {
inline constexpr uint8_t state_TODO = 0;
inline constexpr uint8_t state_BUILT = 1;
}  // namespace w16_import_detail

inline constexpr W16ImportInfo kW16Imports[] = {
#define W16_IMPORT(state, module, name, arg_bytes, regs, result, params) \
  {#module, #name, arg_bytes, W16ResultRegs::regs, w16_import_detail::state_##state},
#include "w16/w16_imports.def"
#undef W16_IMPORT
};
inline constexpr uint32_t kW16ImportCount = sizeof kW16Imports / sizeof kW16Imports[0];
static_assert(kW16ImportCount == 141, "the game imports 141 Win16 functions");

constexpr uint32_t w16_unimplemented_count() {
  uint32_t n = 0;
  for (const W16ImportInfo& i : kW16Imports) n += i.built ? 0u : 1u;
  return n;
}

// Stops the program with fault 8 and the message; the stand-ins of functions not built yet.
[[noreturn]] void w16_not_implemented(const char* message);
