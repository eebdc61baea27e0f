// The message queue: posted messages ahead of waiting input, the full queue, mouse-move merging,
// the mouse-key flags, characters kept with key downs, and the snapshot's bytes.
#include "w16/user/w16_queue_fixture.h"

#include <functional>
#include <string>

namespace {

// Fills the shared global w16_queue through its posting calls, then compares what lies there by
// index. The fixture empties the queue and stops the clock before a case, so counts, indexes and
// times can be written as plain numbers. Where a case needs a state that posting alone does not
// give, such as a routed entry, it overwrites the entry in place. The snapshot cases check the
// same state again as bytes, and the return value tells how many were written.
class W16MessageQueue : public W16QueueTest {};

uint16_t vk_of(const W16QueuedMessage& e) { return e.wparam; }

TEST_F(W16MessageQueue, PostedMessagesGoAheadOfWaitingInputInTheOrderPosted) {
  w16_clock_reset(5000);
  // Three key downs wait first, so the posted messages below must get past them. The wParam of a
  // posted message is its expected place, which lets one array describe the whole order.
  for (uint16_t vk : {0x41, 0x42, 0x43}) ASSERT_EQ(w16_queue_post(0, kWmKeyDown, vk, 1, 0, 0), 0);
  ASSERT_EQ(w16_post_message(0x2002, 0x0400, 1, 0x10), 0);
  ASSERT_EQ(w16_post_message(0x2004, 0x0400, 2, 0x20), 0);
  ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x44, 1, 0, 0), 0);
  // At this point the queue reads 1, 2, 0x41, 0x42, 0x43, 0x44. The new message goes in at index
  // 2, behind the earlier posted ones and ahead of the keys.
  ASSERT_EQ(w16_post_message(0x2002, 0x0400, 3, 0x30), 0);

  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 7u);
  const uint16_t want[] = {1, 2, 3, 0x41, 0x42, 0x43, 0x44};
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(vk_of(q[i]), want[i]) << i;
    EXPECT_EQ(q[i].posted, i < 3 ? 1 : 0) << i;
    EXPECT_EQ(q[i].time, 5000u) << i;
    EXPECT_EQ(q[i].kind, kW16EntryPlain) << i;
  }
  // The window and lParam must have moved along with the wParam when entries shifted.
  EXPECT_EQ(q[1].hwnd, 0x2004);
  EXPECT_EQ(q[2].lparam, 0x30u);
}

TEST_F(W16MessageQueue, AFullQueueRefusesEveryNewEntryButAMoveStillMerges) {
  for (int i = 0; i < 119; ++i) ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x41, 1, 0, 0), 0);
  // The move goes in last, as entry 119, because merging looks at the newest entry. With the 119
  // key downs it brings the count to the capacity of 120.
  ASSERT_EQ(w16_queue_post(0, kWmMouseMove, 0, 0, 5, 6), 0);
  ASSERT_EQ(w16_queue.count, kW16QueueCapacity);

  EXPECT_EQ(w16_queue_post(0, kWmKeyDown, 0x42, 1, 0, 0), -1);
  EXPECT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x42, 1, 0x8062), -1);
  EXPECT_EQ(w16_post_message(0x2002, 0x0400, 0, 0), -1);
  W16QueuedMessage extra{};
  extra.hwnd = 0x2002;
  extra.message = 0x0400;
  // This call's result is not looked at, so the unchanged count and the key down still at index 0
  // show that nothing was inserted.
  w16_queue_insert_posted(extra);
  EXPECT_EQ(w16_queue.count, kW16QueueCapacity);
  EXPECT_EQ(w16_queue.entries[0].posted, 0);
  // Entry 118 is the newest key down. The refused 0x42 must not leave its character 0x8062 there.
  EXPECT_EQ(w16_queue.entries[118].character, 0);

  // A merge needs no free slot: entry 119 is updated in place, and its lParam becomes 8 << 16 | 7.
  EXPECT_EQ(w16_queue_post(0, kWmMouseMove, 0, 0, 7, 8), 0);
  EXPECT_EQ(w16_queue.count, kW16QueueCapacity);
  EXPECT_EQ(w16_queue.entries[119].lparam, 0x00080007u);
}

TEST_F(W16MessageQueue, MouseMovesMergeOnlyIntoAMoveOfTheSameSort) {
  // ASSERT_EQ returns from the lambda alone, so after a failed post the calling case still runs on
  // to its own checks.
  auto raw_move = [](int16_t x) { ASSERT_EQ(w16_queue_post(0, kWmMouseMove, 0, 0, x, 1), 0); };
  // Needs an empty queue, since it takes the move it has just posted to be entry 0. The entry is
  // initialised by position and so depends on the field order of W16QueuedMessage.
  auto routed = [&](uint16_t message) {
    raw_move(1);
    w16_queue.entries[0] = W16QueuedMessage{0x2002, message, 0, 0, 0, 1, 1, 0, 0, kW16EntryRouted, 1};
  };
  // The lParam deliberately disagrees with x and y, so the checks can tell a kept lParam
  // (0x00050005) from one built out of the position (0x00010009).
  auto to_window = [](uint16_t hwnd, int16_t x) {
    ASSERT_EQ(w16_queue_post(hwnd, kWmMouseMove, 0, 0x00050005, x, 1), 0);
  };
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> post;
    // 1 means the second message merged into the first, 2 means it was appended.
    uint32_t count;
    uint8_t last_kind;
  } const cases[] = {
      {"raw move after a raw move", [&] { raw_move(1); }, [&] { raw_move(9); }, 1, kW16EntryRawMouse},
      {"raw move after a routed move", [&] { routed(kWmMouseMove); }, [&] { raw_move(9); }, 1, kW16EntryRawMouse},
      {"raw move after a routed non-client move", [&] { routed(kWmNcMouseMove); }, [&] { raw_move(9); }, 1,
       kW16EntryRawMouse},
      {"raw move after a routed press", [&] { routed(kWmLButtonDown); }, [&] { raw_move(9); }, 2, kW16EntryRawMouse},
      {"raw move after a raw press", [] { ASSERT_EQ(w16_queue_post(0, kWmLButtonDown, 0, 0, 1, 1), 0); },
       [&] { raw_move(9); }, 2, kW16EntryRawMouse},
      {"raw move after a move to a window", [&] { to_window(0x2002, 1); }, [&] { raw_move(9); }, 2,
       kW16EntryRawMouse},
      {"move to a window after a raw move", [&] { raw_move(1); }, [&] { to_window(0x2002, 9); }, 2, kW16EntryPlain},
      {"move to the same window", [&] { to_window(0x2002, 1); }, [&] { to_window(0x2002, 9); }, 1, kW16EntryPlain},
      {"move to another window", [&] { to_window(0x2002, 1); }, [&] { to_window(0x2004, 9); }, 2, kW16EntryPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w16_queue_reset();
    c.before();
    c.post();
    ASSERT_EQ(w16_queue.count, c.count);
    const W16QueuedMessage& last = w16_queue.entries[c.count - 1];
    EXPECT_EQ(last.kind, c.last_kind);
    EXPECT_EQ(last.message, kWmMouseMove);
    // The first move has x = 1 and the second x = 9, so a merged entry must have taken the newer
    // position.
    EXPECT_EQ(last.x, 9);
    EXPECT_EQ(last.lparam, c.last_kind == kW16EntryRawMouse ? 0x00010009u : 0x00050005u);
  }
}

TEST_F(W16MessageQueue, MouseKeyFlagsFollowShiftControlAndTheButtonsIntoRawMouseWords) {
  // The steps build on one another. Shift adds 0x04, Control 0x08, left 0x01, right 0x02 and
  // middle 0x10, a double click counting as a press. Releases then take the bits away in another
  // order: 0x1F without left is 0x1E, without Shift 0x1A.
  struct Step {
    uint16_t message;
    uint16_t wparam;
    uint8_t flags;  // after the post
  } const steps[] = {
      {kWmKeyDown, 0x10, 0x04},       {kWmKeyDown, 0x11, 0x0C},       {kWmLButtonDown, 0, 0x0D},
      {kWmRButtonDblClk, 0, 0x0F},    {kWmMButtonDown, 0, 0x1F},      {kWmLButtonUp, 0, 0x1E},
      {kWmKeyUp, 0x10, 0x1A},         {kWmKeyUp, 0x11, 0x12},         {kWmRButtonUp, 0, 0x10},
      {kWmMButtonUp, 0, 0x00},        {kWmLButtonDblClk, 0, 0x01},    {kWmKeyDown, 0x41, 0x01},
  };
  int16_t x = 10;
  for (const Step& s : steps) {
    // The lParam 0xDEAD must not survive in a raw mouse entry, whose lParam is built from the
    // position: the first press comes at x = 12 and gives 0x012C000C.
    ASSERT_EQ(w16_queue_post(0, s.message, s.wparam, 0xDEAD, x, 300), 0);
    EXPECT_EQ(w16_mouse_key_flags(), s.flags) << std::hex << s.message << " " << s.wparam;
    const W16QueuedMessage& e = w16_queue.entries[w16_queue.count - 1];
    if (s.message >= kWmMouseMove) {
      EXPECT_EQ(e.kind, kW16EntryRawMouse);
      // The flags are taken after the message's own change, so a press includes its button and a
      // release no longer does.
      EXPECT_EQ(e.wparam, s.flags);
      EXPECT_EQ(e.lparam, static_cast<uint32_t>(300 << 16 | x));
    }
    ++x;
  }
  // A mouse message addressed to a window keeps its own words, but moves the mouse position.
  ASSERT_EQ(w16_queue_post(0x2002, kWmLButtonDown, 0x55, 0x00070008, 40, 50), 0);
  const W16QueuedMessage& e = w16_queue.entries[w16_queue.count - 1];
  EXPECT_EQ(e.wparam, 0x55);
  EXPECT_EQ(e.lparam, 0x00070008u);
  EXPECT_EQ(e.kind, kW16EntryPlain);
  uint16_t mx, my;
  w16_mouse_pos(&mx, &my);
  EXPECT_EQ(mx, 40);
  EXPECT_EQ(my, 50);
  EXPECT_EQ(e.x, 40);
}

TEST_F(W16MessageQueue, ACharacterStaysOnlyWithAKeyDownThatWentIn) {
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x41, 1, 0x8061), 0);
  ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x12, 1, 0, 0), 0);  // Alt: the latch makes system keys
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x42, 1, 0x8062), 0);
  // A kWmChar is not a key down, so its character is dropped and entry 3 holds 0.
  ASSERT_EQ(w16_queue_post_char(0x2002, kWmChar, 0x63, 1, 0x8063), 0);
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].character, 0x8061);
  EXPECT_EQ(q[2].message, kWmSysKeyDown);
  EXPECT_EQ(q[2].character, 0x8062);
  EXPECT_EQ(q[3].character, 0);
}

TEST_F(W16MessageQueue, SnapshotWritesHeaderKeyStatesAndEntriesByteForByte) {
  w16_clock_reset(1000);
  ASSERT_EQ(w16_queue_post(0, kWmMouseMove, 0, 0, 300, 200), 0);
  // These edits must come before the posted message below, which goes in at the front and pushes
  // the move to index 1.
  w16_queue.entries[0].hwnd = 0x2002;
  w16_queue.entries[0].kind = kW16EntryRouted;
  w16_queue.entries[0].routing = 2;  // HTCAPTION
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x41, 0x001E0001, 0x8061), 0);
  ASSERT_EQ(w16_post_message(0x2004, 0x0111, 7, 0x00010002), 0);
  w16_queue.quit = 1;
  w16_queue.quit_code = 0x1234;
  w16_queue.alt_latch = 1;
  w16_queue.key_state[0x41] = 0x81;
  w16_queue.last_key_down = W16LastKeyDown{0x2002, kWmSysKeyDown, 0x41, 0x8061};

  // Words are little-endian: quit, quit code, mouse x 300 and y 200, entry count 3, then the last
  // key down's window, key and character. The final word is 0xC461, the character 0x8061 with
  // 0x4400 added.
  const std::vector<uint8_t> header = {0x01, 0x00, 0x34, 0x12, 0x2C, 0x01, 0xC8, 0x00,
                                       0x03, 0x00, 0x02, 0x20, 0x41, 0x00, 0x61, 0xC4};
  // An entry takes 20 bytes. For a key down with a character, the last two hold the character
  // word, 0x8061 as 61 80, in place of byte and flags. The key down and the posted message were
  // given no position and carry the mouse's, 300 and 200.
  const std::vector<uint8_t> entries = {
      // posted: hwnd, message, wParam, lParam, time, x, y, byte, flags
      0x04, 0x20, 0x11, 0x01, 0x07, 0x00, 0x02, 0x00, 0x01, 0x00, 0xE8, 0x03, 0x00, 0x00,
      0x2C, 0x01, 0xC8, 0x00, 0x00, 0x01,
      // routed move: the byte is the hit-test code
      0x02, 0x20, 0x00, 0x02, 0x00, 0x00, 0x2C, 0x01, 0xC8, 0x00, 0xE8, 0x03, 0x00, 0x00,
      0x2C, 0x01, 0xC8, 0x00, 0x02, 0x04,
      // key down with its character
      0x00, 0x00, 0x00, 0x01, 0x41, 0x00, 0x01, 0x00, 0x1E, 0x00, 0xE8, 0x03, 0x00, 0x00,
      0x2C, 0x01, 0xC8, 0x00, 0x61, 0x80,
  };
  std::vector<uint8_t> want = header;
  std::vector<uint8_t> keys(256, 0);
  keys[0x41] = 0x81;
  want.insert(want.end(), keys.begin(), keys.end());
  want.insert(want.end(), entries.begin(), entries.end());

  std::vector<uint8_t> got(want.size() + 10, 0xEE);
  // The result is the 332 bytes written (16 + 256 + 3 x 20), not the size of the larger buffer.
  ASSERT_EQ(w16_queue_snapshot(got.data(), static_cast<uint32_t>(got.size())), want.size());
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + want.size()), want);

  // A short buffer is filled to its end, even inside a field, and nothing past it.
  for (uint32_t length : {0u, 3u, 17u, 16u + 256u + 7u}) {
    std::vector<uint8_t> cut(length + 4, 0xEE);
    ASSERT_EQ(w16_queue_snapshot(cut.data(), length), length);
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + length, want.begin())) << length;
    EXPECT_EQ(cut[length], 0xEE) << length;
  }
}

TEST_F(W16MessageQueue, ResetEmptiesEverythingButKeepsTheWindowManagersHooks) {
  const W16MouseHook route = [](W16QueuedMessage*) -> int32_t { return 1; };
  w16_set_mouse_hooks(route, nullptr);
  ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x12, 1, 0, 0), 0);
  ASSERT_EQ(w16_queue_post(0, kWmLButtonDown, 0, 0, 5, 5), 0);
  w16_queue.key_state[0x90] = 1;
  w16_queue.quit = 1;
  w16_queue_reset();
  std::vector<uint8_t> snap(400);
  // The buffer starts out zeroed, so the returned length of 272 is what shows that header and key
  // states were written with no entries after them.
  ASSERT_EQ(w16_queue_snapshot(snap.data(), 400), 16u + 256u);
  EXPECT_TRUE(std::all_of(snap.begin(), snap.begin() + 272, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(w16_queue.hooks.route_mouse, route);
  // A reset keeps the hooks, the one in TearDown included, so the route must be taken out here or
  // it would stay set for later tests.
  w16_set_mouse_hooks(nullptr, nullptr);
}

}  // namespace
