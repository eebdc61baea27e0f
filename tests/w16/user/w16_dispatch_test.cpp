// PeekMessage, TranslateMessage and DispatchMessage over the real queue and window manager: the
// order in which message sources are served, the routing of raw mouse input to windows with its
// double clicks and activation, the MSG bytes in game memory, idle time and pacing, and the
// calls into timer and window procedures. Window procedures are one logging native procedure at
// FF00:0000 that every test window shares, answering per window and message from a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/host_input_double.h"
#include "w16/user/w16_dispatch.h"
#include "host/host_w16_hooks.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_user_fixture.h"

namespace {

constexpr FarPtr kTimerProc = 0xFF030000;
constexpr FarPtr kLazyTimerProc = 0xFF040000;  // forgets to pop its arguments
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kPmNoRemove = 0;

// The timer procedures are registered as plain function pointers and cannot carry state, so the
// calls are collected in a global that SetUp clears.
std::vector<std::pair<uint16_t, uint32_t>> g_timer_calls;  // (timer id, time)

uint32_t timer_proc(uint32_t, uint16_t hwnd, uint16_t msg, uint16_t id, uint32_t time) {
  // The called procedure removes its own arguments, as in the Pascal convention: window, message
  // and id take 2 bytes each and the time 4, together the 10 bytes given at registration.
  vm_regs.sp = static_cast<uint16_t>(vm_regs.sp + 10);
  EXPECT_EQ(msg, kWmTimer);
  EXPECT_NE(hwnd, 0);
  g_timer_calls.emplace_back(id, time);
  return 0xFFFE;  // a negative 16-bit answer
}

// It returns without moving sp, so the 10 argument bytes stay on the stack and the caller's check
// has something to find.
uint32_t lazy_timer_proc(uint32_t, uint16_t, uint16_t, uint16_t, uint32_t) { return 0; }

// A host-side copy of the message, not an image of it: the compiler may pad this struct, while the
// game's MSG is packed into 18 bytes. It must be filled field by field, as read_msg does, and
// never by copying bytes.
struct Msg {
  uint16_t hwnd;
  uint16_t message;
  uint16_t wparam;
  uint32_t lparam;
  uint32_t time;
  int16_t x;
  int16_t y;
};

// Answers one message of a window with a value, leaving the others to DefWindowProc.
WindowScript answer(uint16_t msg, std::function<uint32_t()> value) {
  // The value is a function that runs each time the message arrives, so a test can give it side
  // effects, such as removing queue entries or calling PeekMessage from inside the window
  // procedure.
  return [msg, value](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == msg) return value();
    return std::nullopt;
  };
}

class W16DispatchTest : public W16UserTest {
 protected:
  // The base fixture has to be set up first, since the far code and the window classes are
  // registered in what it prepares. Each test then starts with an empty queue.
  void SetUp() override {
    W16UserTest::SetUp();
    g_timer_calls.clear();
    ASSERT_EQ(vm_register_far_code(kTimerProc, kVmClassTimerProc, 10, "TimerProc", {.timer_proc = &timer_proc}), 0);
    ASSERT_EQ(vm_register_far_code(kLazyTimerProc, kVmClassTimerProc, 10, "LazyTimerProc",
                                   {.timer_proc = &lazy_timer_proc}), 0);
    w16_queue_reset();
    register_classes();
  }
  void TearDown() override {
    w16_queue_reset();
    W16UserTest::TearDown();
  }

  // The two classes differ only in CS_DBLCLKS, so a different result between them comes from that
  // bit.
  static void register_classes() {
    ASSERT_NE(register_class({.name = "Plain"}), 0);
    ASSERT_NE(register_class({.name = "Dbl", .style = kCsDblClks}), 0);
  }
  // The window manager's reset with the test classes again, for a table's next case.
  static void fresh_window_manager() {
    // The reset drops the test classes as well, so they must be registered again before the next
    // window is created. Window handles from an earlier case must not be used after this.
    w16_register_standard_classes();
    register_classes();
    w16_queue_reset();
  }

  // A shown top-level window with a caption; not activated.
  static uint16_t popup(const char* cls, int16_t x, int16_t y, int16_t w, int16_t h) {
    const uint16_t hwnd = create(cls, "", kWsPopup | kWsCaption, x, y, w, h);
    EXPECT_NE(hwnd, 0);
    // Setting the flag directly shows the window without activating it. Tests that press a button
    // on the window therefore set w16_wm.active themselves unless activation is what they are
    // testing.
    if (W16Window* rec = w16_window_record(hwnd)) rec->visible = 1;
    return hwnd;
  }

  // One fixed place in the data segment holds the MSG for the whole fixture. Each successful peek
  // overwrites it, so read_msg gives the latest message and is meaningful only after a peek that
  // answered 1.
  static FarPtr msg_far() { return vm_far(kVmDataSelector, 0x0100); }
  static Msg read_msg() {
    const FarPtr p = msg_far();
    return Msg{static_cast<uint16_t>(vm_read16(p)),
               static_cast<uint16_t>(vm_read16(vm_far_add(p, 2))),
               static_cast<uint16_t>(vm_read16(vm_far_add(p, 4))),
               vm_read32(vm_far_add(p, 6)),
               vm_read32(vm_far_add(p, 10)),
               static_cast<int16_t>(vm_read16(vm_far_add(p, 14))),
               static_cast<int16_t>(vm_read16(vm_far_add(p, 16)))};
  }
  // The defaults mean no window filter, no message range (0 to 0) and removal, which is how an
  // ordinary message loop calls it.
  static int16_t peek(uint16_t hwnd = 0, uint16_t min = 0, uint16_t max = 0, uint16_t flags = kPmRemove) {
    return PeekMessage(msg_far(), hwnd, min, max, flags);
  }
  // The message PeekMessage removes next, or 0 for none.
  static uint16_t next_message() { return peek() ? read_msg().message : 0; }

  // Raw input as the pump makes it, with the message time chosen by the test.
  static void raw_mouse(uint16_t message, int16_t x, int16_t y, uint32_t time) {
    ASSERT_EQ(w16_queue_post(0, message, 0, 0, x, y), 0);
    // Posting takes no time argument, so the stamp is written into the newest entry afterwards.
    // Double clicks are judged by this message time and not by the clock, which lets the tests
    // state exact intervals.
    w16_queue.entries[w16_queue.count - 1].time = time;
  }

  // The log holds what window procedures were called with. A message that PeekMessage merely hands
  // back is not in it, so an empty result means that nothing was sent to the window.
  static std::vector<uint16_t> messages_to(uint16_t hwnd) {
    std::vector<uint16_t> out;
    for (const LoggedMessage& m : user_doubles().log)
      if (m.window == hwnd) out.push_back(m.msg);
    return out;
  }
};

// ---- where messages come from, and in which order

TEST_F(W16DispatchTest, QuitComesFirstButOnlyWithoutWindowFilter) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  ASSERT_EQ(w16_post_message(a, 0x0400, 7, 0), 0);
  // The quit request is made after the message to the window, yet an unfiltered peek must return
  // it first.
  PostQuitMessage(3);

  ASSERT_EQ(peek(a), 1);  // a window filter never sees WM_QUIT
  EXPECT_EQ(read_msg().message, 0x0400);
  ASSERT_EQ(w16_post_message(a, 0x0401, 0, 0), 0);
  ASSERT_EQ(peek(0, 0x0400, 0x0401), 1);  // nor does a range without 0x0012
  EXPECT_EQ(read_msg().message, 0x0401);

  ASSERT_EQ(w16_post_message(a, 0x0402, 0, 0), 0);
  // Looking without removing must leave the quit request pending, with the exit code 3 in wparam;
  // only the removing peek that follows uses it up.
  ASSERT_EQ(peek(0, 0, 0, kPmNoRemove), 1);
  EXPECT_EQ(read_msg().message, kWmQuit);
  EXPECT_EQ(read_msg().hwnd, 0);
  EXPECT_EQ(read_msg().wparam, 3);
  EXPECT_EQ(next_message(), kWmQuit);  // still there after PM_NOREMOVE, gone after PM_REMOVE
  EXPECT_EQ(next_message(), 0x0402);
  EXPECT_EQ(next_message(), 0);
}

TEST_F(W16DispatchTest, TimersWaitForAnEmptyQueueEvenBehindFilteredOutMessages) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  ASSERT_EQ(SetTimer(a, 5, 10, 0), 5);
  // The clock goes far beyond the 10 ms period, so the timer is due before the message is posted
  // and only the waiting message can hold it back. Periods that passed meanwhile are not made up:
  // a single WM_TIMER comes out.
  w16_advance_clock(100000);
  ASSERT_EQ(w16_post_message(a, 0x0400, 0, 0), 0);

  EXPECT_EQ(peek(0, kWmTimer, kWmTimer), 0);  // the filter rejects 0x0400, yet it blocks the timer
  EXPECT_EQ(next_message(), 0x0400);
  ASSERT_EQ(peek(), 1);
  const Msg m = read_msg();
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.message, kWmTimer);
  EXPECT_EQ(m.wparam, 5);
  EXPECT_EQ(m.lparam, 0u);
  EXPECT_EQ(next_message(), 0);  // fired once
}

TEST_F(W16DispatchTest, AWindowFilterTakesTheWindowAndItsDescendants) {
  const uint16_t a = popup("Plain", 0, 0, 200, 200);
  const uint16_t child = create("Plain", "", kWsChild, 10, 10, 50, 50, a);
  const uint16_t grandchild = create("Plain", "", kWsChild, 5, 5, 20, 20, child);
  const uint16_t other = popup("Plain", 300, 0, 100, 100);
  ASSERT_NE(grandchild, 0);
  // The message for the unrelated window is posted first, so each filtered peek has to step over
  // it. It keeps its place and is still there for the last, unfiltered peek.
  for (uint16_t to : {other, grandchild, a}) ASSERT_EQ(w16_post_message(to, 0x0400, to, 0), 0);

  ASSERT_EQ(peek(child), 1);
  EXPECT_EQ(read_msg().hwnd, grandchild);
  EXPECT_EQ(peek(child), 0);  // its parent's message is not its own
  ASSERT_EQ(peek(a), 1);
  EXPECT_EQ(read_msg().hwnd, a);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().hwnd, other);
}

TEST_F(W16DispatchTest, PeekWithoutRemoveChangesNothing) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  w16_wm.focus = a;
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x41, 0x001E0001, 0x8061), 0);
  // The snapshots compare the queue's recorded state byte by byte, so a change made by merely
  // looking would show. The focus window appears in the MSG that is handed out, while the waiting
  // entry stays as posted.
  uint8_t before[1024], after[1024];
  const uint32_t n = w16_queue_snapshot(before, sizeof before);

  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(peek(0, 0, 0, kPmNoRemove), 1);
    EXPECT_EQ(read_msg().message, kWmKeyDown);
    EXPECT_EQ(read_msg().hwnd, a);
  }
  ASSERT_EQ(w16_queue_snapshot(after, sizeof after), n);
  EXPECT_EQ(std::memcmp(before, after, n), 0);

  ASSERT_EQ(peek(), 1);
  // Bit 0x80 means down and bit 0x01 toggled. The key state changes when the message is taken out,
  // so the program sees keys in step with the messages it has read.
  EXPECT_EQ(w16_key_state(0x41), 0x81);  // down and toggled once it is taken out
  EXPECT_EQ(w16_queue.count, 0u);
}

// The game reads the 18-byte MSG straight from its memory.
TEST_F(W16DispatchTest, MsgIsWrittenAsEighteenLittleEndianBytes) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  ASSERT_EQ(w16_post_message(a, 0x0456, 0xBEEF, 0x12345678), 0);
  w16_queue.entries[0].time = 0xCAFEF00D;
  w16_queue.entries[0].x = -2;
  w16_queue.entries[0].y = 0x0102;
  // A guard byte just behind the MSG: if more than 18 bytes were written, 0x5A would be gone from
  // the end of the comparison.
  vm_write8(vm_far_add(msg_far(), 18), 0x5A);
  ASSERT_EQ(peek(), 1);
  uint8_t bytes[19];
  vm_read_bytes(msg_far(), bytes, sizeof bytes);
  // The 4-byte lparam starts at offset 6 and the time at offset 10, with no padding after the
  // three leading words. The negative x of -2 is stored as FE FF at offset 14.
  const uint8_t expected[19] = {static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8), 0x56, 0x04, 0xEF, 0xBE, 0x78,
                                0x56, 0x34, 0x12, 0x0D, 0xF0, 0xFE, 0xCA, 0xFE, 0xFF, 0x02, 0x01, 0x5A};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST_F(W16DispatchTest, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  const uint16_t b = popup("Plain", 0, 0, 100, 100);
  w16_wm.active = a;
  // With no focus, key-down and key-up go to the active window as their system forms, but WM_CHAR
  // keeps its number. With a focus the active window plays no part, which is why a stays active
  // throughout.
  struct Case {
    uint16_t focus;
    uint16_t posted;
    uint16_t hwnd;
    uint16_t message;
  } const cases[] = {
      {0, kWmKeyDown, a, kWmSysKeyDown},
      {0, kWmKeyUp, a, kWmSysKeyUp},
      {0, kWmChar, a, kWmChar},
      {b, kWmKeyDown, b, kWmKeyDown},
      {b, kWmKeyUp, b, kWmKeyUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posted);
    w16_wm.focus = c.focus;
    ASSERT_EQ(w16_queue_post(0, c.posted, 0x41, 0, 0, 0), 0);
    ASSERT_EQ(peek(), 1);
    EXPECT_EQ(read_msg().hwnd, c.hwnd);
    EXPECT_EQ(read_msg().message, c.message);
  }
  w16_wm.focus = 0;
  w16_wm.active = 0;
  ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x41, 0, 0, 0), 0);
  ASSERT_EQ(peek(), 1);  // nobody to receive it: as it came, addressed to no window
  EXPECT_EQ(read_msg().hwnd, 0);
  EXPECT_EQ(read_msg().message, kWmKeyDown);
}

// ---- mouse routing

TEST_F(W16DispatchTest, DoubleClicksFollowTimeDistanceClassAndArea) {
  // Client area of a captioned 200 x 100 popup at (100, 100) starts below its caption.
  struct Case {
    const char* what;
    const char* cls;
    int16_t y;       // 150: client area, 105: caption
    // The interval is inclusive: 500 ms still makes a double click and 501 does not. The distance
    // is lopsided: 2 left or 2 up is accepted and so is 1 right and down, but 2 right is not, as
    // in a 4-pixel box reaching from -2 to +1 around the first press.
    uint32_t dt_ms;  // message time of the second press after the first
    int16_t dx;
    int16_t dy;
    uint16_t first;
    uint16_t second;
  } const cases[] = {
      {"400 ms, 2 left", "Dbl", 150, 400, -2, 0, kWmLButtonDown, kWmLButtonDblClk},
      {"500 ms, 1 right and down", "Dbl", 150, 500, 1, 1, kWmLButtonDown, kWmLButtonDblClk},
      {"501 ms", "Dbl", 150, 501, 0, 0, kWmLButtonDown, kWmLButtonDown},
      {"2 right", "Dbl", 150, 400, 2, 0, kWmLButtonDown, kWmLButtonDown},
      {"2 up", "Dbl", 150, 400, 0, -2, kWmLButtonDown, kWmLButtonDblClk},
      {"3 up", "Dbl", 150, 400, 0, -3, kWmLButtonDown, kWmLButtonDown},
      {"class without CS_DBLCLKS", "Plain", 150, 400, 0, 0, kWmLButtonDown, kWmLButtonDown},
      {"caption without CS_DBLCLKS", "Plain", 105, 400, 1, 0, kWmNcLButtonDown, kWmNcLButtonDblClk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_window_manager();
    const uint16_t a = popup(c.cls, 100, 100, 200, 100);
    // The window is made active by hand so that the press does not go through WM_MOUSEACTIVATE.
    w16_wm.active = a;
    raw_mouse(kWmLButtonDown, 150, c.y, 10000);
    raw_mouse(kWmLButtonUp, 150, c.y, 10050);
    // The interval counts from the first press at 10000, not from the release at 10050, so dt_ms
    // is the exact value that is judged.
    raw_mouse(kWmLButtonDown, static_cast<int16_t>(150 + c.dx), static_cast<int16_t>(c.y + c.dy), 10000 + c.dt_ms);
    EXPECT_EQ(next_message(), c.first);
    next_message();
    EXPECT_EQ(next_message(), c.second);
  }
}

TEST_F(W16DispatchTest, ThirdPressAfterADoubleClickIsPlain) {
  const uint16_t a = popup("Dbl", 100, 100, 200, 100);
  w16_wm.active = a;
  // The presses are 100 ms apart at one point, so each is near enough to the one before. A double
  // click uses up the press it was built from, so the third press starts a new pair and the fourth
  // completes it.
  for (uint32_t t : {1000u, 1100u, 1200u, 1300u}) raw_mouse(kWmLButtonDown, 150, 150, t);
  EXPECT_EQ(next_message(), kWmLButtonDown);
  EXPECT_EQ(next_message(), kWmLButtonDblClk);
  EXPECT_EQ(next_message(), kWmLButtonDown);
  EXPECT_EQ(next_message(), kWmLButtonDblClk);
}

TEST_F(W16DispatchTest, ClientAndNonClientFormsCarryTheirOwnCoordinates) {
  const uint16_t a = popup("Plain", 100, 100, 200, 100);
  w16_wm.active = a;
  const W16Window* w = w16_window_record(a);
  raw_mouse(kWmLButtonDown, 150, 150, 0);
  ASSERT_EQ(peek(), 1);
  Msg m = read_msg();
  EXPECT_EQ(m.hwnd, a);
  // A client message carries the point relative to the client area, with y in the high word. The
  // expected value is taken from the record, so it holds whatever the height of the caption.
  EXPECT_EQ(m.lparam, static_cast<uint32_t>(150 - w->client_rect.top) << 16 | (150 - w->client_rect.left));
  EXPECT_EQ(m.x, 150);  // the MSG point stays on the screen
  raw_mouse(kWmRButtonDown, 150, 105, 0);
  ASSERT_EQ(peek(), 1);
  m = read_msg();
  // The non-client mouse messages lie 0x160 below the client ones, for example 0x204 - 0x160 =
  // 0xA4. They carry the hit code in wparam and the screen point, not the client point, in lparam.
  EXPECT_EQ(m.message, kWmRButtonDown - 0x160);
  EXPECT_EQ(m.wparam, static_cast<uint16_t>(kHtCaption));
  EXPECT_EQ(m.lparam, 105u << 16 | 150u);
}

TEST_F(W16DispatchTest, PressOnADisabledWindowOnlyAnswersWithTheCursor) {
  const uint16_t below = popup("Plain", 0, 0, 300, 300);
  const uint16_t disabled = popup("Plain", 50, 50, 100, 100);
  w16_window_record(disabled)->disabled = 1;
  w16_wm.active = below;
  raw_mouse(kWmLButtonDown, 80, 100, 0);
  clear_log();

  EXPECT_EQ(peek(), 0);
  EXPECT_EQ(messages_to(below), std::vector<uint16_t>{});
  ASSERT_EQ(messages_to(disabled), std::vector<uint16_t>{kWmSetCursor});
  EXPECT_EQ(user_doubles().log[0].wparam, disabled);
  // The low word 0xFFFE is -2, HTERROR, and the high word is the mouse message that caused it. The
  // press is then dropped: it leaves the queue although peek answers 0, and it does not fall
  // through to the window below.
  EXPECT_EQ(user_doubles().log[0].lparam, static_cast<uint32_t>(kWmLButtonDown) << 16 | 0xFFFEu);
  EXPECT_EQ(w16_queue.count, 0u);
  EXPECT_EQ(w16_wm.active, below);
}

TEST_F(W16DispatchTest, FilteredPeekRoutesButKeepsWhatItsRangeRejects) {
  const uint16_t a = popup("Plain", 100, 100, 200, 100);
  w16_wm.active = a;
  raw_mouse(kWmLButtonDown, 150, 105, 0);  // caption: becomes WM_NCLBUTTONDOWN

  // The range covers the client mouse messages only. The raw press lies inside it, but its routed
  // form does not, so routing has to happen before the range can be judged.
  EXPECT_EQ(peek(0, kWmMouseMove, kWmMButtonDblClk), 0);
  ASSERT_EQ(w16_queue.count, 1u);
  // The entry is rewritten in place with its final message and hit code. A later peek delivers it
  // from there without asking the window again, so the window sees one hit test per press.
  EXPECT_EQ(w16_queue.entries[0].kind, kW16EntryRouted);
  EXPECT_EQ(w16_queue.entries[0].message, kWmNcLButtonDown);
  EXPECT_EQ(w16_queue.entries[0].routing, static_cast<uint16_t>(kHtCaption));
  clear_log();
  EXPECT_EQ(next_message(), kWmNcLButtonDown);
  const std::vector<uint16_t> sent = messages_to(a);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), kWmNcHitTest), 0);  // routed once only

  raw_mouse(kWmLButtonDown, 150, 150, 0);  // client area: within the range
  ASSERT_EQ(peek(0, kWmMouseMove, kWmMButtonDblClk), 1);
  EXPECT_EQ(read_msg().message, kWmLButtonDown);
}

TEST_F(W16DispatchTest, APressOnAnInactiveWindowAsksToActivateThenSetsTheCursor) {
  struct Case {
    uint32_t answer;
    bool activated;
    bool delivered;
  } const cases[] = {{1, true, true}, {2, true, false}, {3, false, true}, {4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fresh_window_manager();
    const uint16_t back = popup("Plain", 100, 100, 200, 100);
    const uint16_t front = popup("Plain", 0, 0, 120, 120);
    w16_activate_window(front);
    script(back, answer(kWmMouseActivate, [&c] { return c.answer; }));
    // The point (250, 150) lies inside back, which spans 100 to 300 across, and outside front,
    // which ends at 120. The press therefore reaches the inactive window even though the other one
    // is above it.
    raw_mouse(kWmLButtonDown, 250, 150, 0);
    clear_log();

    // This expression makes the only peek of the case, so the checks after it rely on it having
    // run. For the answers 2 and 4 the press is eaten and no message comes back.
    EXPECT_EQ(peek() == 1 && read_msg().message == kWmLButtonDown, c.delivered);
    EXPECT_EQ(w16_wm.active == back, c.activated);
    const W16Window* desktop = w16_window_record(w16_wm.desktop);
    EXPECT_EQ(desktop->first_child == back, c.activated);  // raised as well
    // Activation may send further messages, so only the four whose order matters are kept before
    // comparing.
    std::vector<uint16_t> seen;
    for (uint16_t m : messages_to(back))
      if (m == kWmNcHitTest || m == kWmMouseActivate || m == kWmActivate || m == kWmSetCursor) seen.push_back(m);
    // The cursor is set whether or not the press is eaten.
    std::vector<uint16_t> expected{kWmNcHitTest, kWmMouseActivate};
    if (c.activated) expected.push_back(kWmActivate);
    expected.push_back(kWmSetCursor);
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(W16DispatchTest, CaptureTakesEveryMouseMessageAsClient) {
  const uint16_t a = popup("Plain", 100, 100, 200, 100);
  const uint16_t other = popup("Plain", 400, 300, 100, 100);
  w16_wm.active = other;
  // With capture set, the owner receives the press without a hit test, an activation question or a
  // cursor message, which the empty log confirms. Capture is set by hand here and so is cleared by
  // hand at the end.
  w16_wm.capture = a;
  raw_mouse(kWmLButtonDown, 450, 350, 0);  // over the other window
  clear_log();
  ASSERT_EQ(peek(), 1);
  const Msg m = read_msg();
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.message, kWmLButtonDown);
  EXPECT_EQ(w16_wm.active, other);  // no activation under capture
  EXPECT_EQ(messages_to(a), std::vector<uint16_t>{});
  w16_wm.capture = 0;
}

TEST_F(W16DispatchTest, HiddenFrameOfAFramelessWindowPassesClicksBelowUnlessForced) {
  // The host shows every window but the filled map window natively: their frames are its.
  ASSERT_NE(register_class({.name = "QOR"}), 0);
  const uint16_t below = popup("QOR", 0, 0, 400, 400);
  const uint16_t top = create("Plain", "", kWsPopup | kWsCaption | kWsThickFrame, 100, 100, 200, 100);
  w16_window_record(top)->visible = 1;
  // The hooks are global, and a failed assertion returns from the test early, so a destructor puts
  // them back.
  struct HooksBack {
    ~HooksBack() { w16_host_hooks = W16HostHooks{}; }
  } hooks_back;
  w16_host_hooks.native_window_shown = [](uint16_t) { return int32_t{1}; };
  w16_set_map_fill(1);
  w16_update_native_windows();
  ASSERT_EQ(w16_filled_map_window(), below);
  ASSERT_EQ(w16_window_frameless(top), 1);
  const W16Rect insets = w16_window_record(top)->frameless_insets;
  EXPECT_EQ(insets.left, 3);
  EXPECT_EQ(insets.top, 22) << "the border and the caption";
  // The window starts at x = 100 and its left inset is 3, so 102 lies in the hidden frame and
  // belongs to the window below, while 110 lies past the inset and hits the window itself.
  EXPECT_EQ(w16_window_from_point(102, 150), below);
  EXPECT_EQ(w16_window_from_point(110, 150), top);

  // One forced hit is granted at (101, 150), and the events arrive one pixel away at (102, 151),
  // so a near point must count too. The move leaves the count at 1, the first press takes it to 0,
  // and the second press falls through to the window below.
  w16_force_hit(top, 101, 150, 1);
  raw_mouse(kWmMouseMove, 102, 151, 0);  // a move uses the forced hit without using it up
  raw_mouse(kWmLButtonDown, 102, 151, 0);
  raw_mouse(kWmLButtonDown, 102, 151, 0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().hwnd, top);
  EXPECT_EQ(w16_forced_hit().count, 1);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().hwnd, top);
  EXPECT_EQ(w16_forced_hit().count, 0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().hwnd, below);
}

TEST_F(W16DispatchTest, AMouseEntryThatLeavesTheQueueWhileRoutedStopsTheRun) {
  const uint16_t a = popup("Plain", 100, 100, 200, 100);
  script(a, answer(kWmNcHitTest, [] {
    // The hit test removes the very entry that PeekMessage is routing. There is then no message
    // left to finish, and the run has to stop with a fault instead of carrying on with whatever
    // entry is now in that place.
    w16_queue_remove(0);
    return static_cast<uint32_t>(kHtClient);
  }));
  raw_mouse(kWmLButtonDown, 150, 150, 0);
  const CapturedFault f = capture_fault([] { peek(); });
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  EXPECT_EQ(f.message, kW16RoutedMouseLostText);
}

// A procedure answering WM_NCHITTEST may run its own message loop: the entry being routed is
// invisible to it, and the inner level's entry is routed with its own number.
TEST_F(W16DispatchTest, ANestedLoopDuringRoutingSkipsTheEntryBeingRouted) {
  const uint16_t a = popup("Plain", 100, 100, 200, 100);
  w16_wm.active = a;
  std::vector<uint16_t> inner;
  int32_t hit_tests = 0;
  script(a, answer(kWmNcHitTest, [&] {
    // The counter is raised before the nested peeks, so the hit test for the inner right press
    // finds 1 and does not nest again.
    if (hit_tests++ == 0) {
      inner.push_back(next_message());
      inner.push_back(next_message());
    }
    return static_cast<uint32_t>(kHtClient);
  }));
  raw_mouse(kWmLButtonDown, 150, 150, 0);
  raw_mouse(kWmRButtonDown, 160, 160, 0);
  EXPECT_EQ(next_message(), kWmLButtonDown);
  // The inner loop gets the right press and then nothing, although the left press is still in the
  // queue. The outer call delivers that one afterwards, and the routing counter is back at 0 once
  // both levels have finished.
  EXPECT_EQ(inner, (std::vector<uint16_t>{kWmRButtonDown, 0}));
  EXPECT_EQ(w16_queue.routing_counter, 0);
  EXPECT_EQ(next_message(), 0);
}

// ---- time, input and frames

TEST_F(W16DispatchTest, AnEmptyPollSpendsAMillisecondAndPacesThenTakesInput) {
  HostInputDouble input;
  w16_input_reset(kW16TimingClassic);
  input.ring.push_back(input_key(kInputKeyDown, 0x41, 0x1E, 0x8061));
  const uint64_t start = w16_virtual_us();
  const uint32_t ticks = present_.ticks;

  // The key waits in the host's ring, not in the queue. The scan finds nothing and the call
  // answers 0, and only then is the key moved into the queue, where the next call finds it.
  EXPECT_EQ(peek(), 0);  // unfiltered: what waits in the host comes in only after an empty scan
  EXPECT_EQ(w16_virtual_us() - start, kW16EmptyPollUs);
  EXPECT_EQ(input.pace_targets.size(), 1u);
  EXPECT_EQ(present_.ticks, ticks + 1);
  EXPECT_EQ(w16_queue.count, 1u);
  EXPECT_EQ(next_message(), kWmKeyDown);

  input.ring.push_back(input_key(kInputKeyUp, 0x41, 0x1E));
  EXPECT_EQ(peek(0, kWmKeyDown, kWmKeyUp), 1);  // filtered: takes input at its start
  EXPECT_EQ(input.ring.size(), 0u);
  EXPECT_EQ(input.pace_targets.size(), 1u);  // only an empty call paces
}

TEST_F(W16DispatchTest, PeekMessageFlushesADirtyScreen) {
  present_first_frame();
  // The clock is moved on after the first frame so that another one is due; the dirty rectangle
  // then gives that frame a reason.
  w16_advance_clock(20000);
  w16_mark_screen_dirty(W16Rect{0, 0, 8, 8});
  const uint32_t frames = present_.frames;
  EXPECT_EQ(peek(), 0);
  EXPECT_EQ(present_.frames, frames + 1);
}

TEST_F(W16DispatchTest, TheSamePaintWithoutProgressCostsAMillisecond) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  static uint16_t s_window = 0;
  s_window = a;
  // Only the paint hook is replaced, and the other two are passed back unchanged. The new one
  // names the same window on each call, like a program that takes WM_PAINT but never validates its
  // window.
  w16_set_queue_hooks(w16_queue.hooks.window_filter, [](int32_t, uint16_t) { return s_window; },
                      w16_queue.hooks.dispatch);
  // The first paint is free. The second finds the same window with nothing changed and costs one
  // pause, so a program spinning on WM_PAINT still lets time pass. A changed generation counts as
  // progress, so the third is free again.
  const uint64_t t0 = w16_virtual_us();
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().message, kWmPaint);
  EXPECT_EQ(read_msg().hwnd, a);
  EXPECT_EQ(w16_virtual_us(), t0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(w16_virtual_us(), t0 + kW16EmptyPollUs);
  w16_wm.generation++;  // something was validated meanwhile: no pause
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(w16_virtual_us(), t0 + kW16EmptyPollUs);
  ASSERT_EQ(peek(0, 0, 0, kPmNoRemove), 1);
  ASSERT_EQ(peek(0, 0, 0, kPmNoRemove), 1);
  EXPECT_EQ(w16_virtual_us(), t0 + kW16EmptyPollUs);  // looking never pauses
}

// ---- TranslateMessage and DispatchMessage

TEST_F(W16DispatchTest, TranslateMessagePostsOneCharacterPerKeyDown) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  w16_wm.active = a;
  w16_wm.focus = a;
  // The last argument carries the character for the key: its low byte 0x61 is the 'a' that comes
  // out as wparam of WM_CHAR below.
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x41, 0x001E0001, 0x8061), 0);
  ASSERT_EQ(w16_queue_post(0, kWmKeyUp, 0x41, 0xC01E0001, 0, 0), 0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(TranslateMessage(msg_far()), 1);
  // The answer is 1 again, but no second character may be posted. The order of the next two
  // messages proves it: one WM_CHAR, then directly the key-up.
  EXPECT_EQ(TranslateMessage(msg_far()), 1);  // the same key-down again: no second character
  ASSERT_EQ(peek(), 1);
  const Msg c = read_msg();
  EXPECT_EQ(c.message, kWmChar);  // ahead of the waiting key-up
  EXPECT_EQ(c.hwnd, a);
  EXPECT_EQ(c.wparam, 0x61);
  EXPECT_EQ(c.lparam, 0x001E0001u);
  EXPECT_EQ(TranslateMessage(msg_far()), 0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(read_msg().message, kWmKeyUp);
  // A key-up is accepted with the answer 1 but yields no character, so the queue stays empty. The
  // answer thus says that it was a key message, not that something was posted.
  EXPECT_EQ(TranslateMessage(msg_far()), 1);
  EXPECT_EQ(next_message(), 0);

  w16_wm.focus = 0;  // a system key-down gives WM_SYSCHAR
  ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, 0x42, 0x00300001, 0x8062), 0);
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(TranslateMessage(msg_far()), 1);
  EXPECT_EQ(next_message(), kWmSysChar);

  ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 0x70, 0x003B0001, 0, 0), 0);  // F1: no character
  w16_wm.focus = a;
  ASSERT_EQ(peek(), 1);
  EXPECT_EQ(TranslateMessage(msg_far()), 1);
  EXPECT_EQ(w16_queue.count, 0u);
}

TEST_F(W16DispatchTest, DispatchedTimersCallTheirProcedureOrTheWindow) {
  const uint16_t a = popup("Plain", 0, 0, 100, 100);
  // The MSG is written by hand, with the procedure's address in lparam at offset 6. Time and point
  // are not filled in, and the time the procedure receives is compared with the tick count.
  const auto dispatch = [](uint16_t hwnd, uint16_t id, uint32_t proc) {
    const FarPtr p = msg_far();
    vm_write16(p, hwnd);
    vm_write16(vm_far_add(p, 2), kWmTimer);
    vm_write16(vm_far_add(p, 4), id);
    vm_write32(vm_far_add(p, 6), proc);
    return DispatchMessage(p);
  };
  w16_advance_clock(3000000);
  const uint16_t sp = vm_regs.sp;
  EXPECT_EQ(dispatch(a, 9, kTimerProc), 0xFFFFFFFEu);  // the 16-bit answer, sign-extended
  EXPECT_EQ(vm_regs.sp, sp);
  ASSERT_EQ(g_timer_calls.size(), 1u);
  EXPECT_EQ(g_timer_calls[0].first, 9);
  EXPECT_EQ(g_timer_calls[0].second, w16_tick_count());

  clear_log();
  script(a, answer(kWmTimer, [] { return 0x12345u; }));
  // A window procedure's answer comes back with all 32 bits, unlike the timer procedure's, of
  // which the low 16 bits are kept and sign-extended: 0xFFFE became 0xFFFFFFFE above.
  EXPECT_EQ(dispatch(a, 4, 0), 0x12345u);
  ASSERT_EQ(user_doubles().log.size(), 1u);
  EXPECT_EQ(user_doubles().log[0].msg, kWmTimer);
  EXPECT_EQ(user_doubles().log[0].wparam, 4);

  EXPECT_EQ(dispatch(0, 4, 0), 0u);  // no window, no procedure

  const CapturedFault f = capture_fault([&] { dispatch(a, 1, kLazyTimerProc); });
  EXPECT_EQ(f.kind, kVmFaultNotPopped);
  EXPECT_EQ(f.address, kLazyTimerProc);
  EXPECT_EQ(f.message, kVmTimerProcNotPopped);
}

TEST_F(W16DispatchTest, DispatchWithoutAWindowManagerStops) {
  // With all three hooks cleared nothing can deliver a message to a window. A MSG with a nonzero
  // window must then stop the run, whereas one with window 0 and no procedure is answered with 0.
  w16_set_queue_hooks(nullptr, nullptr, nullptr);
  vm_write16(msg_far(), 0x2002);
  vm_write16(vm_far_add(msg_far(), 2), 0x0400);
  const CapturedFault f = capture_fault([] { DispatchMessage(msg_far()); });
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  EXPECT_EQ(f.message, kW16NoDispatchText);
}

TEST_F(W16DispatchTest, CursorAndKeyboardStateComeFromTheQueue) {
  // The move is only posted and never taken out, so the cursor position must follow the queue's
  // input already at posting time. The y of -4 reads back as 0xFFFC.
  ASSERT_EQ(w16_queue_post(0, kWmMouseMove, 0, 0, 33, -4), 0);
  const uint64_t t0 = w16_virtual_us();
  const FarPtr p = vm_far(kVmDataSelector, 0x0200);
  GetCursorPos(p);
  EXPECT_EQ(vm_read16(p), 33);
  EXPECT_EQ(vm_read16(vm_far_add(p, 2)), 0xFFFC);
  EXPECT_EQ(w16_virtual_us(), t0 + 50);

  uint8_t keys[256];
  // Since 7 is odd, i * 7 modulo 256 gives each key a different byte, so a shifted or swapped
  // entry would be noticed. For key 0x90 it is 1008, cut to 0xF0.
  for (int32_t i = 0; i < 256; ++i) keys[i] = static_cast<uint8_t>(i * 7);
  vm_write_bytes(p, keys, sizeof keys);
  SetKeyboardState(p);
  EXPECT_EQ(w16_virtual_us(), t0 + 50);
  EXPECT_EQ(w16_key_state(0x90), static_cast<uint8_t>(0x90 * 7));
  // The buffer is cleared so that the bytes compared must come from GetKeyboardState and not from
  // the table written before. The two reading calls cost 50 microseconds each and SetKeyboardState
  // none, which makes 100 in all.
  vm_write_bytes(p, std::vector<uint8_t>(256, 0).data(), 256);
  GetKeyboardState(p);
  uint8_t back[256];
  vm_read_bytes(p, back, sizeof back);
  EXPECT_EQ(std::memcmp(back, keys, sizeof keys), 0);
  EXPECT_EQ(w16_virtual_us(), t0 + 100);
}

}  // namespace
