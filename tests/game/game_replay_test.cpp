// The replay log's records: kind and turn in the first two bytes, the arguments' low bytes, and
// the full log dropping what would reach byte 4,096 while the earlier records stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/units/units_lifecycle.h"
#include "game_function_test.h"

namespace {

class GameReplayTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    vm_fill_far(gg_addr(gg::g_replayLog), 0xEE, gg::g_replayLog.count);
  }
  void log(int16_t kind, int16_t count, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
    call_(AddReplayEvent, VM_FN(AddReplayEvent), w(kind), w(count), w(a1), w(a2), w(a3), w(a4));
  }
  int16_t length() { return static_cast<int16_t>(gg_read16(gg::g_replayLogLength)); }
  std::vector<uint8_t> bytes(uint32_t from, uint32_t n) {
    std::vector<uint8_t> out(n);
    vm_read_bytes(gg_byte_addr(gg::g_replayLog, from), out.data(), n);
    return out;
  }
};

TEST_F(GameReplayTest, RecordsCarryKindTurnAndTheArgumentsLowBytes) {
  gg_write16(gg::g_gameTurn, 0, 300);
  log(1, 4, 3, 17, 0x1FF, 44);  // a city founded on turn 300
  log(2, 1, 0x35, 99);          // only the first argument is logged
  gg_write16(gg::g_gameTurn, 0, 5);
  log(11, 3, 4, 0x12, 0x34);
  EXPECT_EQ(length(), 6 + 3 + 5);
  EXPECT_EQ(bytes(0, 15), (std::vector<uint8_t>{0x11, 0x2C, 3, 17, 0xFF, 44, 0x21, 0x2C, 0x35, 0xB0, 0x05, 4, 0x12,
                                                0x34, 0xEE}));
  EXPECT_TRUE(call_.trace().empty()) << "the log's writer is not watched";
}

TEST_F(GameReplayTest, AFullLogDropsWhatWouldReach4096) {
  struct Case {
    int16_t used, count, grows;
  };
  for (const Case& c : {Case{4090, 4, 0}, {4090, 2, 4}, {4090, 3, 5}, {4094, 0, 0}, {4093, 0, 2}, {4094, 4, 0}}) {
    gg_write16(gg::g_replayLogLength, 0, static_cast<uint16_t>(c.used));
    log(5, c.count, 1, 2, 3, 4);
    EXPECT_EQ(length(), c.used + c.grows) << c.used << " used, " << c.count << " arguments";
    EXPECT_EQ(bytes(c.used + c.grows, 1), std::vector<uint8_t>{0xEE}) << "nothing behind the record";
    vm_fill_far(gg_addr(gg::g_replayLog), 0xEE, gg::g_replayLog.count);
  }
}

}  // namespace
