// Platform start, the scratch selector's stack discipline and exhaustion, the environment rules
// and the task: the PSP and environment block bytes, DGROUP's instance words and the registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/static_colours.h"
#include "w16/kernel/w16_platform.h"

namespace {

std::vector<uint8_t> far_bytes(uint32_t p, uint32_t n) {
  std::vector<uint8_t> out(n);
  vm_read_bytes(p, out.data(), n);
  return out;
}

std::vector<uint8_t> platform_bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class W16Platform : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(define_static_colours_segment(), 0);  // the screen's start-up reads them
    ASSERT_EQ(w16_set_environment(nullptr, 0), 0);
    w16_platform_start();
  }
  // The environment in force outlives the test: a later test of the same process expects the default one.
  void TearDown() override {
    w16_set_environment(nullptr, 0);
    MachineTest::TearDown();
  }
  size_t exhausted_lines() const {
    size_t n = 0;
    for (const std::string& line : host_.debug_outputs) n += line.find(kW16ScratchExhaustedText) != std::string::npos;
    return n;
  }
};

TEST_F(W16Platform, StartDefinesTheScratchSelectorOnceInOrder) {
  const DescriptorEntry* d = vm_descriptor(kW16ScratchSelector);
  EXPECT_EQ(d->type, kDescScratch);
  EXPECT_EQ(d->limit, 0xFFFFu);

  // A second start keeps the segment and its bytes but empties the scratch.
  ASSERT_NE(w16_scratch_alloc(10), 0u);
  vm_write8(vm_far(kW16ScratchSelector, 0xFFFF), 0x5A);
  uint8_t* base = d->base;
  w16_platform_start();
  EXPECT_EQ(d->base, base);
  EXPECT_EQ(vm_read8(vm_far(kW16ScratchSelector, 0xFFFF)), 0x5Au);
  EXPECT_EQ(w16_scratch_mark(), 0u);

  uint32_t count = 0;
  const W16StartRoutine* rows = w16_platform_start_routines(&count);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(rows[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{"palettes and the screen", "fonts", "GDI objects and stock objects",
                                             "device contexts", "window manager and standard classes"}));
}

TEST_F(W16Platform, ScratchRoundsToEvenAndZeroFills) {
  EXPECT_EQ(w16_scratch_alloc(3), 0x7FF80000u);
  EXPECT_EQ(w16_scratch_mark(), 4u);
  EXPECT_EQ(w16_scratch_alloc(1), 0x7FF80004u);
  EXPECT_EQ(w16_scratch_alloc(1), 0x7FF80006u);
  EXPECT_EQ(w16_scratch_mark(), 8u);

  // Memory handed out again after a release is zero again.
  vm_fill_far(0x7FF80000u, 0xEE, 8);
  w16_scratch_release(0);
  const uint32_t p = w16_scratch_alloc(8);
  EXPECT_EQ(far_bytes(p, 8), std::vector<uint8_t>(8, 0));
}

TEST_F(W16Platform, ScratchNestsAsAStack) {
  const uint32_t outer = w16_scratch_mark();
  ASSERT_EQ(w16_scratch_alloc(18), 0x7FF80000u);  // a MSG
  const uint32_t inner = w16_scratch_mark();
  ASSERT_EQ(w16_scratch_alloc(32), 0x7FF80012u);
  w16_scratch_release(inner);
  EXPECT_EQ(w16_scratch_mark(), 18u);
  w16_scratch_release(0x1000);  // above the level: nothing changes
  EXPECT_EQ(w16_scratch_mark(), 18u);
  w16_scratch_release(outer);
  EXPECT_EQ(w16_scratch_mark(), 0u);
}

TEST_F(W16Platform, ScratchExhaustionLogsAndKeepsTheLevel) {
  ASSERT_EQ(w16_scratch_alloc(0x8000), 0x7FF80000u);
  // Ends exactly at 65,536: still fits.
  ASSERT_EQ(w16_scratch_alloc(0x7FFF), 0x7FF88000u);
  EXPECT_EQ(w16_scratch_mark(), 0x10000u);
  EXPECT_EQ(exhausted_lines(), 0u);

  struct Case {
    uint32_t release_to;
    uint32_t n;
  };
  for (const Case c : {Case{0x10000, 1}, Case{0xFFFE, 3}, Case{0, 0x10001}, Case{0, 0xFFFFFFFF}, Case{0, 0}}) {
    w16_scratch_release(c.release_to);
    const size_t lines = exhausted_lines();
    EXPECT_EQ(w16_scratch_alloc(c.n), 0u) << c.n;
    EXPECT_EQ(w16_scratch_mark(), c.release_to) << c.n;
    EXPECT_EQ(exhausted_lines(), lines + 1) << c.n;
  }
  ASSERT_EQ(w16_scratch_alloc(0xFFFD), 0x7FF80000u);
  EXPECT_EQ(w16_scratch_alloc(2), 0x7FF8FFFEu);
}

TEST_F(W16Platform, ScratchOverASmallerSegmentFaultsInsteadOfOverrunning) {
  // A 7FF8 that was already in use is left as it is; the scratch then stays inside its limit.
  vm_reset();
  ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescData, nullptr, 0, 64), 0);
  ASSERT_EQ(define_static_colours_segment(), 0);
  w16_platform_start();
  EXPECT_EQ(vm_descriptor(kW16ScratchSelector)->type, kDescData);
  EXPECT_EQ(w16_scratch_alloc(64), 0x7FF80000u);
  const CapturedFault f = capture_fault([] { w16_scratch_alloc(2); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, 0x7FF80040u);
  EXPECT_EQ(f.exit_code, 3);
}

TEST_F(W16Platform, DefaultTaskBytesAndRegisters) {
  W16TaskRegisters regs{};
  ASSERT_EQ(w16_init_task(&regs), 0);

  const uint16_t psp = regs.es;
  const uint16_t env = w16_environment_selector();
  EXPECT_EQ(psp, 0x1428);  // the first blocks after reset
  EXPECT_EQ(env, 0x1430);
  EXPECT_EQ(vm_descriptor(psp)->size, 256u);
  EXPECT_EQ(vm_descriptor(env)->size, 75u);

  std::vector<uint8_t> want_psp(256, 0);
  want_psp[0x00] = 0xCD;
  want_psp[0x01] = 0x20;
  want_psp[0x2C] = env & 0xFF;
  want_psp[0x2D] = env >> 8;
  want_psp[0x81] = 0x0D;
  EXPECT_EQ(far_bytes(vm_far(psp, 0), 256), want_psp);

  const std::string want_env = std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\WINDOWS\0windir=C:\\WINDOWS\0\0", 58) +
                               std::string("\x01\x00", 2) + std::string("C:\\QOR\\QOR.EXE\0", 15);
  ASSERT_EQ(want_env.size(), 75u);
  EXPECT_EQ(far_bytes(vm_far(env, 0), 75), platform_bytes_of(want_env));

  const uint16_t want_words[8] = {0, 0, 0, 0, 0, 0xB4BE, 0xD8BE, 0xD8BE};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 2 * i)), want_words[i]) << i;

  EXPECT_EQ(regs.ax, 1);
  EXPECT_EQ(regs.bx, 0x0081);
  EXPECT_EQ(regs.cx, 0x2400);
  EXPECT_EQ(regs.dx, 1);
  EXPECT_EQ(regs.di, 0x1422);
  EXPECT_EQ(regs.si, 0);
  EXPECT_EQ(regs.es, psp);
}

TEST_F(W16Platform, InstanceWordsOverwriteWhatWasThere) {
  vm_fill_far(vm_far(kVmDataSelector, 0), 0xFF, 0x12);
  W16TaskRegisters regs{};
  ASSERT_EQ(w16_init_task(&regs), 0);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0x02)), 0u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0x08)), 0u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0x10)), 0xFFFFu);  // beyond the eight words
}

TEST_F(W16Platform, EnvironmentBlocksAcceptedAndRefused) {
  struct Case {
    std::string block;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {std::string("A\0\0", 3), 0},
      {std::string("A=1\0B=2\0\0", 9), 0},
      {std::string("\0\0", 2), -1},       // below 3 bytes
      {std::string("\0A\0\0", 4), -1},    // empty first string
      {std::string("AB\0", 3), -1},       // no closing empty string
      {std::string("A\0\0B", 4), -1},     // last byte not NUL
      {std::string("A\0B\0", 4), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(c.block.data()), c.block.size()), c.result)
        << testing::PrintToString(c.block);
  }
  std::string longest(kW16EnvironmentMaxBytes, 'x');
  longest[kW16EnvironmentMaxBytes - 2] = longest[kW16EnvironmentMaxBytes - 1] = '\0';
  EXPECT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(longest.data()), kW16EnvironmentMaxBytes), 0);
  std::string too_long = longest + std::string(1, '\0');
  EXPECT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(too_long.data()), kW16EnvironmentMaxBytes + 1), -1);
}

TEST_F(W16Platform, TaskCarriesTheEnvironmentInForce) {
  const std::string block("A=1\0\0", 5);
  ASSERT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(block.data()), 5), 0);
  // A refused block leaves the one before in force.
  const std::string bad("B=2\0X", 5);
  ASSERT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(bad.data()), 5), -1);
  W16TaskRegisters regs{};
  ASSERT_EQ(w16_init_task(&regs), 0);
  const uint16_t env = w16_environment_selector();
  EXPECT_EQ(vm_descriptor(env)->size, 22u);
  EXPECT_EQ(far_bytes(vm_far(env, 0), 22), platform_bytes_of(block + std::string("\x01\x00", 2) + std::string("C:\\QOR\\QOR.EXE\0", 15)));
  EXPECT_EQ(vm_read16(vm_far(regs.es, 0x2C)), env);
}

TEST_F(W16Platform, TaskFailsWhenEitherBlockCannotBeAllocated) {
  // Use up the fresh selectors, leaving none and then exactly one.
  std::vector<uint16_t> blocks;
  while (uint16_t sel = vm_alloc_block(1, 0, nullptr)) blocks.push_back(sel);
  W16TaskRegisters regs{};
  EXPECT_EQ(w16_init_task(&regs), -1);

  ASSERT_EQ(vm_free_block(blocks.back()), 0);
  EXPECT_EQ(w16_init_task(&regs), -1);  // the PSP fits, the environment does not
}

}  // namespace
