// Calling a game function from a test: the watched calls it makes come back as events, the
// runtime's rand calls as a count, both per call.
#include "support/game_call.h"

#include <gtest/gtest.h>

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"

namespace {

// Stand-ins at two watched addresses: one draws n random numbers and calls the other, which
// is watched on entry and exit.
const FunctionRecord kDrawing = vm_make_function_record(0x11C8003D, "RandomBelow", 2, 0, kVmFrameFar, 1, 0, 0, 0, {});
const FunctionRecord kNested = vm_make_function_record(0x11C8008A, "DrawMapSprite", 0, 0, kVmFrameFar, 1, 0, 0, 0, {});

uint32_t nested(uint32_t ret) {
  fr_leave(&kNested, fr_enter(&kNested, ret));
  return 0;
}

uint32_t drawing(uint32_t ret, uint16_t n) {
  const uint16_t bp = fr_enter(&kDrawing, ret);
  uint32_t last = 0;
  for (uint16_t i = 0; i < n; ++i) last = rt16::rand(0x11C80050);
  nested(0x11C80055);
  fr_leave(&kDrawing, bp);
  return rt_set_ax(last);
}

uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }

class GameCallTest : public RuntimeTest {
 protected:
  GameCall call_;
};

TEST_F(GameCallTest, CountsDrawsAndRecordsWatchedCallsPerCall) {
  rt16::srand(kRtTestReturn, 1);
  uint32_t expected_seed = 1;
  for (uint16_t n : {uint16_t{3}, uint16_t{0}, uint16_t{1}}) {
    call_(drawing, &kDrawing, Word{n});
    EXPECT_EQ(call_.draws(), n);
    for (uint16_t i = 0; i < n; ++i) expected_seed = expected_seed * kRtRandMultiplier + 1;
    EXPECT_EQ(seed(), expected_seed) << "each counted draw is one step of the generator";
    // RandomBelow is watched on exit, DrawMapSprite on entry and exit; rand is never an event.
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"DrawMapSprite>", "DrawMapSprite<", "RandomBelow<"}));
    ASSERT_EQ(call_.events().size(), 3u);
    EXPECT_EQ(call_.events()[0].return_address, 0x11C80055u);
  }
  // A draw outside a call adds to the last call's until the next call begins.
  rt16::rand(kRtTestReturn);
  EXPECT_EQ(call_.draws(), 2u);
  call_.clear();
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_TRUE(call_.events().empty());
}

}  // namespace
