// DefWindowProc's answers, and the window DC of a window that has gone.
#include <cstring>

#include "w16_user_fixture.h"

namespace {

// Calls DefWindowProc directly on small windows and checks both its return value and what it
// leaves behind. SetUp registers a plain class W, with no brush or cursor, and tests that need
// more register their own class. Side effects are read from the window record, the message log of
// the user doubles, the recorded events, the beep counter and the screen bytes. Where
// DefWindowProc passes a message on, a script supplies the receiving window's answer. The last
// test turns from messages to a DC that is kept after its window is destroyed.
class W16DefProc : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    register_class({.name = "W"});
  }
  // Gives the wParams in log order, whichever window received them. The log grows over the whole
  // test, so a caller that wants the result of one call must clear it first.
  static std::vector<uint16_t> sent(uint16_t msg) {
    std::vector<uint16_t> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.msg == msg) out.push_back(m.wparam);
    }
    return out;
  }
};

TEST_F(W16DefProc, WindowTextMessages) {
  const uint16_t h = create("W", "Hello", kWsPopup, 0, 0, 10, 10);
  const FarPtr buffer = block(16);
  // The room counts the terminating zero: 3 leaves space for "He" and returns 2. With no room
  // nothing is written, so the 0x7F put there beforehand survives. That row must come first,
  // because after "He" the buffer would read as 0x7F followed by "e".
  struct Case {
    uint16_t room;
    uint32_t copied;
    std::string text;
  } cases[] = {{0, 0, "\x7F"}, {1, 0, ""}, {3, 2, "He"}, {16, 5, "Hello"}};
  for (const Case& c : cases) {
    vm_write8(buffer, 0x7F);
    EXPECT_EQ(DefWindowProc(h, kWmGetText, c.room, buffer), c.copied) << c.room;
    char got[16] = {};
    vm_read_string(buffer, got, sizeof got);
    EXPECT_EQ(std::string(got), c.text) << c.room;
  }
  EXPECT_EQ(DefWindowProc(h, kWmGetTextLength, 0, 0), 5u);
  // Drops the events of the creation, so that the count below belongs to the text change alone.
  present_.window_events.clear();
  // The stored text is cut to 255 characters, yet the call still reports success.
  EXPECT_EQ(DefWindowProc(h, kWmSetText, 0, far_string(std::string(300, 'y'))), 1u);
  EXPECT_EQ(DefWindowProc(h, kWmGetTextLength, 0, 0), 255u);
  EXPECT_EQ(events(10).size(), 1u);
  // A null pointer is accepted and empties the text.
  EXPECT_EQ(DefWindowProc(h, kWmSetText, 0, 0), 1u);
  EXPECT_EQ(DefWindowProc(h, kWmGetTextLength, 0, 0), 0u);
  EXPECT_EQ(DefWindowProc(0x2FFE, kWmGetTextLength, 0, 0), 0u);
}

TEST_F(W16DefProc, FixedAnswersFontAndClose) {
  const uint16_t h = create("W", "", kWsPopup, 0, 0, 10, 10);
  EXPECT_EQ(DefWindowProc(h, kWmQueryEndSession, 0, 0), 1u);
  EXPECT_EQ(DefWindowProc(h, kWmQueryOpen, 0, 0), 1u);
  // A popup without a parent has nobody to ask, so the default answer comes back.
  EXPECT_EQ(DefWindowProc(h, kWmMouseActivate, h, 0), kMaActivate);
  EXPECT_EQ(DefWindowProc(h, 0x0400, 0, 0), 0u);
  EXPECT_EQ(DefWindowProc(h, kWmSetFont, 0x4006, 0), 0u);
  EXPECT_EQ(DefWindowProc(h, kWmGetFont, 0, 0), 0x4006u);
  // The point is packed with y in the high word and x in the low one: (5, 5), inside this
  // borderless 10 by 10 window.
  EXPECT_EQ(DefWindowProc(h, kWmNcHitTest, 0, 5u << 16 | 5), static_cast<uint32_t>(kHtClient));
  EXPECT_EQ(DefWindowProc(h, kWmNcActivate, 1, 0), 1u);
  EXPECT_EQ(w16_window_record(h)->active_look, 1);
  // Closing destroys the window, so this has to stay the last message sent to h.
  EXPECT_EQ(DefWindowProc(h, kWmClose, 0, 0), 0u);
  EXPECT_EQ(w16_window_record(h), nullptr);
}

// The parent's scripted answers, 3 and 1, must come back unchanged as the child's own results.
TEST_F(W16DefProc, ChildrenAskTheirParentFirst) {
  const uint16_t parent = create("W", "", kWsPopup, 0, 0, 100, 100);
  const uint16_t child = create("W", "", kWsChild, 0, 0, 10, 10, parent);
  script(parent, [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmMouseActivate) return 3u;
    if (m.msg == kWmSetCursor) return 1u;
    return std::nullopt;
  });
  EXPECT_EQ(DefWindowProc(child, kWmMouseActivate, parent, 0), 3u);
  EXPECT_EQ(DefWindowProc(child, kWmSetCursor, child, 0), 1u);
}

TEST_F(W16DefProc, SetCursorBeepsOnDisabledPressesAndSetsTheClassCursor) {
  register_class({.name = "Pointer", .cursor = 0x2600});
  const uint16_t h = create("Pointer", "", kWsPopup, 0, 0, 10, 10);
  const uint16_t plain = create("W", "", kWsPopup, 0, 0, 10, 10);
  // The uint16_t cast matters for negative hit codes: sign extension would otherwise fill the high
  // word and overwrite the mouse message.
  const auto hit = [](int16_t code, uint16_t mouse) { return static_cast<uint32_t>(mouse) << 16 | uint16_t(code); };
  // The fields beeps and cursor_events are running totals, as nothing is cleared between rows. The
  // third row raises the cursor events from 0 to 1, and the last two must leave them there, so the
  // order of the rows is part of the test.
  struct Case {
    uint16_t window;
    uint32_t lparam;
    uint32_t result;
    int beeps;
    size_t cursor_events;
  } cases[] = {
      {h, hit(kHtError, kWmLButtonDown), 0, 1, 0},
      {h, hit(kHtError, 0x0200), 0, 1, 0},  // a move over a disabled window does not beep
      {h, hit(kHtClient, 0x0200), 1, 1, 1},
      {plain, hit(kHtClient, 0x0200), 0, 1, 1},
      {h, hit(kHtCaption, kWmLButtonDown), 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefWindowProc(c.window, kWmSetCursor, c.window, c.lparam), c.result) << std::hex << c.lparam;
    EXPECT_EQ(host_.beeps, c.beeps);
    EXPECT_EQ(events(28).size(), c.cursor_events);
  }
  EXPECT_EQ(events(30).size(), 1u);
  EXPECT_EQ(events(30)[0].b, 0u);  // MessageBeep (0)
  EXPECT_EQ(events(28)[0].a, 0x2600u);
}

TEST_F(W16DefProc, NonClientPressesBecomeSystemCommands) {
  const uint16_t h = create("W", "", kWsOverlappedWindow, 0, 0, 100, 100);
  const uint16_t child = create("W", "", kWsChild, 0, 0, 10, 10, h);
  // Only the mapping is looked at here: the windows keep the commands' own loops from running.
  user_doubles().any = [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmSysCommand) return 0u;
    return std::nullopt;
  };
  // Some commands carry the place of the press in their low four bits. The caption, hit code 2,
  // turns 0xF010 into 0xF012, and the left border, code 10, becomes size direction 1 in 0xF001.
  // The child has no caption or system menu style, so it gets no command from those places, while
  // its scroll bar still works.
  struct Case {
    uint16_t window;
    uint16_t msg;
    int16_t hit;
    int32_t command;  // -1: none
  } cases[] = {
      {h, kWmNcLButtonDown, kHtCaption, 0xF012},      {h, kWmNcLButtonDown, kHtSysMenu, 0xF093},
      {h, kWmNcLButtonDown, kHtMenu, 0xF090},         {h, kWmNcLButtonDown, kHtHScroll, 0xF086},
      {h, kWmNcLButtonDown, kHtVScroll, 0xF077},      {h, kWmNcLButtonDown, kHtLeft, 0xF001},
      {h, kWmNcLButtonDown, kHtBottomRight, 0xF008},  {h, kWmNcLButtonDown, kHtGrowBox, -1},
      {h, kWmNcLButtonDown, kHtZoom, -1},             {child, kWmNcLButtonDown, kHtCaption, -1},
      {child, kWmNcLButtonDown, kHtVScroll, 0xF077},  {h, kWmNcLButtonDblClk, kHtCaption, 0xF030},
      {h, kWmNcLButtonDblClk, kHtSysMenu, 0xF060},    {h, kWmNcLButtonDblClk, kHtHScroll, 0xF086},
      {child, kWmNcLButtonDblClk, kHtSysMenu, -1},
  };
  for (const Case& c : cases) {
    // Without this, the commands of earlier rows would still be in the list compared below.
    clear_log();
    EXPECT_EQ(DefWindowProc(c.window, c.msg, static_cast<uint16_t>(c.hit), 0x00050006), 0u);
    const std::vector<uint16_t> commands = sent(kWmSysCommand);
    if (c.command < 0) {
      EXPECT_TRUE(commands.empty()) << c.msg << " " << c.hit;
    } else {
      EXPECT_EQ(commands, (std::vector<uint16_t>{static_cast<uint16_t>(c.command)})) << c.msg << " " << c.hit;
      // The mouse position must travel with the command unchanged.
      EXPECT_EQ(user_doubles().log.back().lparam, 0x00050006u);
    }
  }
  // A caption double click restores a minimised or maximised window; without a maximise box it does nothing.
  w16_window_record(h)->style |= kWsMaximize;
  clear_log();
  DefWindowProc(h, kWmNcLButtonDblClk, kHtCaption, 0);
  EXPECT_EQ(sent(kWmSysCommand), (std::vector<uint16_t>{0xF120}));
  // The maximised state set above goes too, so that the missing box alone decides the outcome.
  w16_window_record(h)->style &= ~(kWsMaximize | kWsMaximizeBox);
  clear_log();
  DefWindowProc(h, kWmNcLButtonDblClk, kHtCaption, 0);
  EXPECT_TRUE(sent(kWmSysCommand).empty());
}

TEST_F(W16DefProc, EraseBackgroundFillsTheClientAreaWithTheClassBrush) {
  register_class({.name = "Grey", .brush = 2});  // system colour 1 + 1: stock object 1
  register_class({.name = "Bare"});
  const uint16_t grey = create("Grey", "", kWsPopup | kWsBorder | kWsVisible, 10, 10, 12, 8);
  const uint16_t bare = create("Bare", "", kWsPopup | kWsVisible, 30, 10, 12, 8);
  // Painted over after both windows are shown, so a byte that is still 5 was not touched by the
  // erase.
  std::memset(w16_screen_pixels(), 5, static_cast<size_t>(w16_screen_width()) * w16_screen_height());
  const uint16_t dc = GetDC(grey);
  EXPECT_EQ(DefWindowProc(grey, kWmEraseBkgnd, dc, 0), 1u);
  const uint8_t* s = w16_screen_pixels();
  // Pixels are addressed as y * 640 + x. The window covers x 10 to 21 and y 10 to 17; its one
  // pixel border leaves a client area of x 11 to 20 and y 11 to 16.
  const uint8_t filled = s[12 * 640 + 12];
  EXPECT_NE(filled, 5);
  EXPECT_EQ(s[11 * 640 + 11], filled);  // the client area's corner
  EXPECT_EQ(s[10 * 640 + 10], 5);       // the border stays
  EXPECT_EQ(s[17 * 640 + 21], 5);
  ReleaseDC(grey, dc);
  const uint16_t bare_dc = GetDC(bare);
  // A class without a brush erases nothing and says so by returning 0.
  EXPECT_EQ(DefWindowProc(bare, kWmEraseBkgnd, bare_dc, 0), 0u);
  EXPECT_EQ(s[12 * 640 + 32], 5);
  EXPECT_EQ(w16_scratch_mark(), 0u);
}

// The popup has to be hidden through its owner's closing before the opening message can be seen to
// bring it back.
TEST_F(W16DefProc, ShowWindowOfOwnedPopupsFollowsTheOwner) {
  const uint16_t owner = create("W", "", kWsPopup, 0, 0, 100, 100);
  const uint16_t popup = create("W", "", kWsPopup | kWsVisible, 0, 0, 10, 10, owner);
  DefWindowProc(popup, kWmShowWindow, 0, 1);  // SW_PARENTCLOSING
  EXPECT_EQ(w16_window_record(popup)->visible, 0);
  const uint16_t active = w16_wm.active;
  DefWindowProc(popup, kWmShowWindow, 1, 3);  // SW_PARENTOPENING, without activation
  EXPECT_EQ(w16_window_record(popup)->visible, 1);
  EXPECT_EQ(w16_wm.active, active);
  const uint16_t lone = create("W", "", kWsPopup | kWsVisible, 0, 0, 10, 10);
  DefWindowProc(lone, kWmShowWindow, 0, 1);  // no owner: nothing
  EXPECT_EQ(w16_window_record(lone)->visible, 1);
}

// A GetDC DC outlives its window; the next window to get that handle must not be drawn into.
TEST_F(W16DefProc, StaleWindowDcDrawsNothingIntoTheNextWindowOfItsHandle) {
  // Windows of this class are served by the default window procedure itself.
  register_class({.name = "Cheap", .proc = kW16ProcDefWindow});
  const uint16_t first = create("Cheap", "", kWsPopup, 0, 0, 40, 40);
  const uint16_t dc = GetDC(first);
  ASSERT_NE(dc, 0);
  DestroyWindow(first);
  uint16_t reused = 0;
  // The windows made here are kept, so each pass takes another handle until the first one comes
  // round again. The bound ends the loop if it never does, and the assertion after it then fails.
  for (int32_t i = 0; i < kW16WindowHandleCount && reused == 0; ++i) {
    const uint16_t h = create("Cheap", "", kWsPopup, 0, 0, 40, 40);
    ASSERT_NE(h, 0);
    if (h == first) reused = h;
  }
  ASSERT_EQ(reused, first);
  ShowWindow(reused, kSwShowNa);  // drawn into only where it shows
  std::memset(w16_screen_pixels(), 5, static_cast<size_t>(w16_screen_width()) * w16_screen_height());
  const FarPtr rect = block(8);
  w16_write_far_rect(rect, W16Rect{0, 0, 40, 40});
  const int32_t live = w16_dc_live_count();
  // The fill reports success even though it draws nothing.
  EXPECT_EQ(FillRect(dc, rect, w16_stock_handle(kW16BlackBrush)), 1);
  EXPECT_EQ(w16_screen_pixels()[10 * 640 + 10], 5);
  // The old DC can be released through the new window, as both share the handle, and it must leave
  // the live count.
  EXPECT_EQ(ReleaseDC(reused, dc), 1);
  EXPECT_EQ(w16_dc_live_count(), live - 1);

  // The counter-check: a new DC for the same handle does reach the same pixel, so the earlier fill
  // was stopped by the old DC and not by the window.
  const uint16_t fresh = GetDC(reused);
  FillRect(fresh, rect, w16_stock_handle(kW16BlackBrush));
  EXPECT_NE(w16_screen_pixels()[10 * 640 + 10], 5);
  ReleaseDC(reused, fresh);
}

}  // namespace
