// The key queue: keys come out oldest first, a full queue drops what arrives, and an order-menu
// choice queues the letter at its position in the order keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/shell_hooks.h"
#include "gr_fixture.h"
#include "support/macrsc_writer.h"

namespace {

// Drives the queue routines through the fixture's `call_` and checks them against the game's own
// globals. `take()` consumes a key, while `queued()` reads the first `g_keyQueueCount` slots and
// leaves them in place. Each test first zeroes that count, which alone empties the queue, since
// slots past it are not read.
class ShellKeysTest : public GrTest {
 protected:
  void enqueue(uint16_t key) { call_(EnqueueKey, VM_FN(EnqueueKey), w(key)); }
  uint16_t take() { return static_cast<uint16_t>(call_(GetQueuedKey, VM_FN(GetQueuedKey))); }
  std::vector<uint16_t> queued() {
    std::vector<uint16_t> out;
    // Slot 0 holds the oldest key: a take moves the rest down, so no head index is needed.
    for (uint16_t i = 0; i < gg_read16(gg::g_keyQueueCount); ++i) out.push_back(gg_read16(gg::g_keyQueue, i));
    return out;
  }
};

TEST_F(ShellKeysTest, KeysComeOutOldestFirstThenZero) {
  gg_write16(gg::g_keyQueueCount, 0, 0);
  for (char c : std::string("abc")) enqueue(static_cast<uint16_t>(c));
  EXPECT_EQ(take(), 'a');
  EXPECT_EQ(queued(), (std::vector<uint16_t>{'b', 'c'}));
  EXPECT_EQ(take(), 'b');
  enqueue(369);
  EXPECT_EQ(take(), 'c');
  EXPECT_EQ(take(), 369);
  EXPECT_EQ(take(), 0);
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 0);
  EXPECT_EQ(take(), 0) << "an empty queue stays empty";
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 0);
}

TEST_F(ShellKeysTest, TheEleventhKeyIsDropped) {
  gg_write16(gg::g_keyQueueCount, 0, 0);
  std::vector<uint16_t> ten;
  for (uint16_t k = 1; k <= 10; ++k) {
    enqueue(k);
    ten.push_back(k);
  }
  enqueue(11);
  EXPECT_EQ(queued(), ten);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 9), 10);
  EXPECT_EQ(take(), 1);
  // Taking 1 moved 2 to 10 into slots 0 to 8, so 12 lands in slot 9.
  enqueue(12);
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 10);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 9), 12) << "a freed slot takes the next key";
}

TEST_F(ShellKeysTest, OrderMenuChoiceQueuesTheLetterAtItsPosition) {
  // Braces make this two bytes, a big-endian count of 19, not nineteen zeros.
  std::string list{0, 19};
  // Eighteen zero length bytes are empty strings, making the order keys string 19.
  for (int i = 1; i < 19; ++i) list += std::string(1, '\0');
  list += std::string(1, 5) + "fsgbp";
  open_resources({macrsc_writer_res("STR#", 152, list)});
  gg_write16(gg::g_keyQueueCount, 0, 0);
  // Positions count from zero: in "fsgbp", 3 is 'b'.
  for (uint16_t position : {0, 3, 4}) call_(PostOrderMenuKey, VM_FN(PostOrderMenuKey), w(position));
  EXPECT_EQ(queued(), (std::vector<uint16_t>{'f', 'b', 'p'}));
}

}  // namespace
