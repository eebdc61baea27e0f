// Calling the game's runtime functions from tests as 16-bit code calls them: the arguments
// pushed on the emulated stack in the callee's order and passed natively as well, a game
// statement's return address, and the stack checked to be balanced afterwards. RuntimeTest is a
// fresh machine with the runtime's DGROUP tables installed; w16's routine table keeps its
// defaults, so tests of the runtime over w16's DOS, KERNEL and tags (tests/w16/runtime) install
// it themselves. Header only, like machine_fixture.h.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "machine/vm.h"
#include "machine/vm_frame.h"
#include "support/dgroup_builder.h"
#include "support/machine_fixture.h"

// A 16-bit stack argument: one word, or two (far pointers and longs, high word pushed first).
struct Word {
  uint16_t value;
};
struct Dword {
  uint32_t value;
};

inline constexpr uint32_t kRtTestReturn = 0x10080123;     // the game statement after the call
inline constexpr uint32_t kRtTestStatement = 0x1008011E;  // the game statement making the call

enum class PushOrder { kLastFirst, kFirstFirst };

namespace rt_fixture_detail {
struct Pushed {
  uint32_t value;
  uint32_t words;
};
inline Pushed pushed(Word w) { return {w.value, 1}; }
inline Pushed pushed(Dword d) { return {d.value, 2}; }
inline uint32_t native(Word w) { return w.value; }
inline uint32_t native(Dword d) { return d.value; }
}  // namespace rt_fixture_detail

// Pushes the arguments (caller-pops functions: last first), calls fn with the test's return
// address and the same values, drops the arguments unless the record says the callee pops them,
// and checks that SP, BP, SI, DI, DS and the frame depth are back where they were.
template <PushOrder order = PushOrder::kLastFirst, class... P, class... A>
uint32_t rt_call(uint32_t (*fn)(uint32_t, P...), const FunctionRecord* record, A... args) {
  static_assert(sizeof...(P) == sizeof...(A), "one stack argument per native parameter");
  using namespace rt_fixture_detail;
  const VmRegisters before = vm_regs;
  const uint32_t depth = vm_shadow_depth;
  const std::array<Pushed, sizeof...(A)> list{pushed(args)...};
  uint32_t bytes = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Pushed& p = list[order == PushOrder::kLastFirst ? list.size() - 1 - i : i];
    if (p.words == 2) vm_push_far(p.value);
    else vm_push(p.value);
    bytes += 2 * p.words;
  }
  EXPECT_EQ(bytes, record->param_bytes) << record->name << ": argument bytes differ from its record";
  const uint32_t result = fn(kRtTestReturn, static_cast<P>(native(args))...);
  if (record->popped_bytes == 0) vm_sp_add(bytes);
  EXPECT_EQ(vm_regs.sp, before.sp) << record->name << " left the stack unbalanced";
  EXPECT_EQ(vm_regs.bp, before.bp) << record->name << " did not restore BP";
  EXPECT_EQ(vm_regs.si, before.si) << record->name << " did not restore SI";
  EXPECT_EQ(vm_regs.di, before.di) << record->name << " did not restore DI";
  EXPECT_EQ(vm_regs.ds, before.ds) << record->name << " did not restore DS";
  EXPECT_EQ(vm_shadow_depth, depth) << record->name << " left a frame behind";
  return result;
}

class RuntimeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DgroupBuilder().runtime_part_one().install();
    vm_trace_mark = kRtTestStatement;
  }

  // Texts and buffers of the tests live in DGROUP from 0x8000, clear of the runtime's data and
  // of the stack below 0xD8BE.
  static constexpr uint16_t kTextArea = 0x8000;

  FarPtr put_text(uint16_t offset, const std::string& text) {
    vm_write_bytes(vm_far(kVmDataSelector, offset), text.c_str(), static_cast<uint32_t>(text.size() + 1));
    return vm_far(kVmDataSelector, offset);
  }
  static std::string read_text(FarPtr p, uint32_t max = 4096) {
    std::string s;
    for (uint32_t i = 0; i < max; ++i) {
      const char c = static_cast<char>(vm_read8(vm_far_add(p, i)));
      if (c == '\0') break;
      s += c;
    }
    return s;
  }
  static std::string read_bytes(FarPtr p, uint32_t n) {
    std::string s(n, '\0');
    vm_read_bytes(p, s.data(), n);
    return s;
  }
};
