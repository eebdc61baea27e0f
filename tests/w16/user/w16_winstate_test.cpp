// Window state and geometry functions: moving with the screen and tracking-size rules, show
// commands and their activation, enabling, focus and capture, stored words and extra bytes, text,
// and the parent, child and dialog-item lookups.
#include "w16/user/w16_winstate.h"
#include "w16_user_fixture.h"

namespace {

// Drives the window functions on windows created afresh in each test and checks their effects in
// the return value, the window record, the shared w16_wm state and the log of messages. A visible
// popup takes the activation when it is created, so the order of creation decides which window
// starts out active. Creation may log messages of its own, so the log is cleared just before a
// call whose messages are compared. The log prints handles in hex, and a test's first window is
// 2002, its second 2004 and its third 2006. The handle 0x2FFE stands for no window throughout.
class W16WinState : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    // Six extra bytes are what the bounds in StoredWordsAndExtraBytes count on: the last word
    // starts at 4 and the last long at 2.
    register_class({.name = "W", .window_extra = 6});
  }
  // The size is 50 by 50 from (10, 10), so the untouched rectangle is {10, 10, 60, 60}. Pass 0 for
  // a hidden window that leaves activation and focus where they were.
  static uint16_t popup(uint32_t more = kWsVisible, uint16_t owner = 0) {
    return create("W", "", kWsPopup | more, 10, 10, 50, 50, owner);
  }
  // The record is dereferenced unchecked, so the handle must name an existing window; the same
  // holds for style_of.
  static W16Rect rect_of(uint16_t h) { return w16_window_record(h)->window_rect; }
  static uint32_t style_of(uint16_t h) { return w16_window_record(h)->style; }
};

TEST_F(W16WinState, MoveWindowKeepsTopLevelWindowsOnTheScreen) {
  // The border puts the client origin one pixel inside the window, at (101, 51). The child case
  // depends on it: 2000 + 101 = 2101 and -900 + 51 = -849.
  const uint16_t parent = create("W", "", kWsPopup | kWsBorder | kWsVisible, 100, 50, 300, 300);
  // Screen limits are 640 by 480. A window wholly outside is pulled back to the nearest edge, as
  // in 640 - 200 = 440 for the first case. When the width exceeds the screen, 640 - 700 would be
  // negative, so left becomes 0 and the right side hangs over.
  struct Case {
    const char* what;
    uint32_t style;
    int16_t x, y, cx, cy;
    W16Rect want;
  } cases[] = {
      {"overlapped beyond the right edge", 0, 2000, 100, 200, 100, {440, 100, 640, 200}},
      {"wider than the screen", 0, 2000, 100, 700, 100, {0, 100, 700, 200}},
      {"above and left of the screen", kWsPopup, -300, -200, 100, 100, {0, 0, 100, 100}},
      {"below the screen", kWsPopup, 20, 480, 100, 50, {20, 430, 120, 480}},
      {"left edge at the screen width", kWsPopup, 640, 100, 100, 50, {540, 100, 640, 150}},
      {"partly off stays", kWsPopup, -50, 400, 100, 100, {-50, 400, 50, 500}},
      {"a child goes anywhere, from its parent's client origin", kWsChild, 2000, -900, 10, 10,
       {2101, -849, 2111, -839}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t h = create("W", "", c.style, 0, 0, 10, 10, (c.style & kWsChild) != 0 ? parent : 0);
    EXPECT_EQ(MoveWindow(h, c.x, c.y, c.cx, c.cy, 0), 1);
    EXPECT_TRUE(same_rect(rect_of(h), c.want));
  }
  EXPECT_EQ(MoveWindow(0x2FFE, 0, 0, 10, 10, 1), 0);
  EXPECT_EQ(MoveWindow(w16_wm.desktop, 0, 0, 10, 10, 1), 0);
}

TEST_F(W16WinState, MoveWindowHoldsAThickFrameWithinTheTrackingSizes) {
  const uint16_t thick = create("W", "", kWsPopup | kWsThickFrame, 0, 0, 200, 200);
  EXPECT_EQ(MoveWindow(thick, 5, 5, 10, 10, 0), 1);
  // The 10 by 10 request is raised to the least tracking size, 100 by 28, giving 5 + 100 = 105 and
  // 5 + 28 = 33.
  EXPECT_TRUE(same_rect(rect_of(thick), W16Rect{5, 5, 105, 33}));
  EXPECT_EQ(MoveWindow(thick, 0, 0, 2000, 2000, 0), 1);
  // The upper limit is 646 by 486, six more than the screen in each direction.
  EXPECT_TRUE(same_rect(rect_of(thick), W16Rect{0, 0, 646, 486}));
  // Without a thick frame the size is taken as given.
  const uint16_t thin = popup(0);
  EXPECT_EQ(MoveWindow(thin, 5, 5, 10, 10, 0), 1);
  EXPECT_TRUE(same_rect(rect_of(thin), W16Rect{5, 5, 15, 15}));
}

TEST_F(W16WinState, MoveWindowSendsSizeAndMoveOnlyForChangesAndKeepsAMinimisedIconThere) {
  const uint16_t h = popup(0);
  const uint16_t c = create("W", "", kWsChild, 5, 5, 10, 10, h);
  clear_log();
  MoveWindow(h, 10, 10, 50, 50, 1);  // where it is
  EXPECT_TRUE(log_lines({h}).empty());
  MoveWindow(h, 30, 10, 50, 50, 1);
  EXPECT_EQ(log_lines({h}), (std::vector<std::string>{"2002 MOVE"}));
  // Children move with the client area.
  EXPECT_TRUE(same_rect(rect_of(c), W16Rect{35, 15, 45, 25}));
  clear_log();
  MoveWindow(h, 30, 10, 60, 50, 1);
  EXPECT_EQ(log_lines({h}), (std::vector<std::string>{"2002 SIZE"}));

  // Setting the bit directly marks the window minimised without going through ShowWindow, so the
  // next move is the first thing to record an icon position.
  w16_window_record(h)->style |= kWsMinimize;
  MoveWindow(h, 2000, 2000, 32, 32, 1);  // a minimised window is not brought back
  const W16Window* w = w16_window_record(h);
  EXPECT_TRUE(same_rect(w->icon_rect, W16Rect{2000, 2000, 2032, 2032}));
  EXPECT_EQ(w->icon_known, 1);
}

TEST_F(W16WinState, ShowWindowActivatesUnlessTheCommandSaysNot) {
  const uint16_t a = popup();
  const uint16_t b = popup();
  ASSERT_EQ(w16_wm.active, b);
  // The result tells whether the window was visible before the call, not whether the call changed
  // anything.
  EXPECT_EQ(ShowWindow(a, kSwShowNa), 1);
  EXPECT_EQ(w16_wm.active, b);
  EXPECT_EQ(ShowWindow(a, kSwShowNoActivate), 1);
  EXPECT_EQ(w16_wm.active, b);
  EXPECT_EQ(ShowWindow(a, kSwShow), 1);
  EXPECT_EQ(w16_wm.active, a);

  // Hidden windows: the result says they were not visible; SW_SHOWNA reveals without activation.
  const uint16_t hidden = popup(0);
  clear_log();
  EXPECT_EQ(ShowWindow(hidden, kSwShowNa), 0);
  EXPECT_EQ(w16_window_record(hidden)->visible, 1);
  EXPECT_EQ(w16_wm.active, a);
  // Revealed and repainted at once, but not activated.
  EXPECT_EQ(log_lines({hidden}), (std::vector<std::string>{"2006 SHOWWINDOW", "2006 NCPAINT", "2006 ERASEBKGND"}));
  EXPECT_EQ(ShowWindow(hidden, kSwHide), 1);
  EXPECT_EQ(w16_window_record(hidden)->visible, 0);
  EXPECT_EQ(ShowWindow(hidden, kSwHide), 0);
  EXPECT_EQ(ShowWindow(0x2FFE, kSwShow), 0);

  // A visible child is left alone by any command but SW_HIDE and SW_MINIMIZE.
  const uint16_t c = create("W", "", kWsChild | kWsVisible, 0, 0, 5, 5, a);
  clear_log();
  EXPECT_EQ(ShowWindow(c, kSwShowMaximized), 1);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(style_of(c) & kWsMaximize, 0u);
}

TEST_F(W16WinState, ShowStatesAndRestoringToMaximised) {
  const uint16_t other = popup();
  const uint16_t h = popup();
  ASSERT_EQ(w16_wm.active, h);
  EXPECT_EQ(ShowWindow(h, kSwShowMaximized), 1);
  EXPECT_NE(style_of(h) & kWsMaximize, 0u);
  // Minimising the active window hands the activation on.
  EXPECT_EQ(ShowWindow(h, kSwMinimize), 1);
  EXPECT_NE(style_of(h) & kWsMinimize, 0u);
  EXPECT_EQ(w16_wm.active, other);
  // The maximised state survives being minimised: restoring clears the minimise bit and leaves the
  // maximise bit set. The mask checks both at once.
  EXPECT_EQ(ShowWindow(h, kSwRestore), 1);
  EXPECT_EQ(style_of(h) & (kWsMinimize | kWsMaximize), kWsMaximize);
  EXPECT_EQ(w16_wm.active, h);

  // A window minimised from the normal state comes back to its rectangle.
  EXPECT_EQ(ShowWindow(other, kSwShowMinNoActive), 1);
  EXPECT_EQ(w16_wm.active, h);
  EXPECT_EQ(ShowWindow(other, kSwShowNormal), 1);
  EXPECT_EQ(style_of(other) & (kWsMinimize | kWsMaximize), 0u);
  EXPECT_TRUE(same_rect(rect_of(other), W16Rect{10, 10, 60, 60}));

  // A hidden window minimised is revealed minimised, without activation.
  const uint16_t hidden = popup(0);
  const uint16_t active = w16_wm.active;
  EXPECT_EQ(ShowWindow(hidden, kSwMinimize), 0);
  EXPECT_EQ(w16_window_record(hidden)->visible, 1);
  EXPECT_NE(style_of(hidden) & kWsMinimize, 0u);
  EXPECT_EQ(w16_wm.active, active);
}

TEST_F(W16WinState, EnableWindowSendsOnlyOnAChange) {
  const uint16_t h = popup();
  clear_log();
  // The event count further down expects exactly one entry, so events left by creating the window
  // must go first.
  present_.window_events.clear();
  // The result is whether the window was disabled before the call: 0 here, and 1 for the repeated
  // disable below.
  EXPECT_EQ(EnableWindow(h, 1), 0);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(IsWindowEnabled(h), 1);

  ASSERT_EQ(w16_wm.focus, h);
  EXPECT_EQ(EnableWindow(h, 0), 0);
  EXPECT_EQ(IsWindowEnabled(h), 0);
  EXPECT_NE(style_of(h) & kWsDisabled, 0u);
  EXPECT_EQ(w16_wm.focus, 0);  // no dialog names a window for the focus
  // The focus is taken away before ENABLE is sent, so the last log entry is the ENABLE, whose
  // wparam carries the new state.
  EXPECT_EQ(log_lines({h}), (std::vector<std::string>{"2002 KILLFOCUS", "2002 ENABLE"}));
  EXPECT_EQ(user_doubles().log.back().wparam, 0);
  ASSERT_EQ(events(11).size(), 1u);
  EXPECT_EQ(events(11)[0].window, h);

  clear_log();
  EXPECT_EQ(EnableWindow(h, 0), 1);  // already disabled
  EXPECT_TRUE(log_lines().empty());
  // Any nonzero argument enables; the message still carries 1, not the 7 passed in.
  EXPECT_EQ(EnableWindow(h, 7), 1);
  EXPECT_EQ(style_of(h) & kWsDisabled, 0u);
  EXPECT_EQ(user_doubles().log.back().wparam, 1);
  EXPECT_EQ(EnableWindow(0x2FFE, 1), 0);
  EXPECT_EQ(IsWindowEnabled(0x2FFE), 0);
}

TEST_F(W16WinState, SetFocusActivatesTheTopLevelWindowFirst) {
  const uint16_t a = popup();
  const uint16_t field = create("W", "", kWsChild | kWsVisible, 0, 0, 5, 5, a);
  const uint16_t b = popup();
  ASSERT_EQ(w16_wm.focus, b);
  EXPECT_EQ(SetFocus(field), b);
  EXPECT_EQ(w16_wm.active, a);
  EXPECT_EQ(w16_wm.focus, field);
  EXPECT_EQ(SetFocus(0x2FFE), 0);
  EXPECT_EQ(w16_wm.focus, field);
  // The flag is set by hand to imitate a window partway through destruction. Its record still
  // exists, yet it no longer counts as a window and SetFocus refuses it, leaving the focus on the
  // field.
  w16_window_record(b)->being_destroyed = 1;
  EXPECT_EQ(SetFocus(b), 0);
  EXPECT_EQ(w16_is_window(b), 0);
  EXPECT_EQ(w16_is_window(a), 1);
  // Focus 0 clears the focus but leaves the top-level window active.
  EXPECT_EQ(SetFocus(0), field);
  EXPECT_EQ(w16_wm.focus, 0);
  EXPECT_EQ(w16_wm.active, a);

  EXPECT_EQ(SetCapture(0x2FFE), 0);  // stored as given
  EXPECT_EQ(SetCapture(a), 0x2FFE);
  ReleaseCapture();
  EXPECT_EQ(w16_wm.capture, 0);
}

TEST_F(W16WinState, StoredWordsAndExtraBytes) {
  const uint16_t owner = popup();
  const uint16_t h = popup(kWsVisible, owner);
  const uint16_t c = create("W", "", kWsChild, 0, 0, 5, 5, h, 42);
  EXPECT_EQ(GetWindowWord(c, kGwwId), 42);
  EXPECT_EQ(GetWindowWord(c, kGwwHwndParent), h);
  EXPECT_EQ(GetWindowWord(h, kGwwHwndParent), owner);
  EXPECT_EQ(GetWindowWord(h, kGwwHInstance), 0x1422);
  EXPECT_EQ(GetWindowWord(h, -2), 0);
  // GWW_HWNDPARENT is not settable.
  EXPECT_EQ(SetWindowWord(c, kGwwHwndParent, owner), 0);
  EXPECT_EQ(GetParent(c), h);
  EXPECT_EQ(SetWindowWord(c, kGwwId, 7), 42);
  EXPECT_EQ(GetDlgCtrlID(c), 7);

  // Six extra bytes: words at 0 to 4, longs at 0 to 2; one past the bound reads 0 and writes nothing.
  EXPECT_EQ(SetWindowLong(h, 2, 0x12345678), 0);
  EXPECT_EQ(GetWindowWord(h, 2), 0x5678);
  EXPECT_EQ(GetWindowWord(h, 4), 0x1234);
  // A long at 3 would need bytes 3 to 6, and a word at 5 would need bytes 5 and 6, but the last
  // valid byte is 5.
  EXPECT_EQ(SetWindowLong(h, 3, 1), 0);
  EXPECT_EQ(GetWindowWord(h, 5), 0);
  EXPECT_EQ(SetWindowWord(h, 5, 0xFFFF), 0);
  EXPECT_EQ(SetWindowWord(h, 4, 0xBEEF), 0x1234);
  // The old value joins the new word at 4 to the untouched 0x5678 at 2, which also shows that the
  // refused writes changed nothing between them.
  EXPECT_EQ(static_cast<uint32_t>(SetWindowLong(h, 2, 0)), 0xBEEF5678u);
  EXPECT_EQ(w16_window_record(h)->extra[6], 0);

  // GWL_STYLE takes WS_VISIBLE without showing anything.
  const uint16_t hidden = popup(0);
  clear_log();
  EXPECT_EQ(static_cast<uint32_t>(SetWindowLong(hidden, kGwlStyle, static_cast<int32_t>(kWsPopup | kWsVisible))),
            kWsPopup);
  // Visibility is held in a field of its own, apart from the style bit, so writing the style
  // cannot reveal the window.
  EXPECT_EQ(w16_window_record(hidden)->visible, 0);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(SetWindowLong(hidden, kGwlWndProc, 0x12340000), static_cast<int32_t>(kLogProc));
  // The logging procedure is put back because 0x12340000 is just a test value; the result confirms
  // that it had been stored.
  EXPECT_EQ(SetWindowLong(hidden, kGwlWndProc, static_cast<int32_t>(kLogProc)), 0x12340000);
  EXPECT_EQ(SetWindowLong(hidden, kGwlExStyle, 5), 0);
  EXPECT_EQ(SetWindowLong(hidden, -8, 5), 0);
}

TEST_F(W16WinState, RectanglesPointsAndText) {
  const uint16_t h = create("W", "Hello", kWsPopup | kWsBorder, 100, 50, 200, 100);
  const FarPtr rect = block(8);
  GetWindowRect(h, rect);
  W16Rect r{};
  w16_read_far_rect(rect, &r);
  EXPECT_TRUE(same_rect(r, W16Rect{100, 50, 300, 150}));
  GetClientRect(h, rect);
  w16_read_far_rect(rect, &r);
  // The border takes one pixel from each side: 200 - 2 = 198 and 100 - 2 = 98.
  EXPECT_TRUE(same_rect(r, W16Rect{0, 0, 198, 98}));
  GetClientRect(0x2FFE, rect);  // a bad handle writes nothing
  w16_read_far_rect(rect, &r);
  EXPECT_TRUE(same_rect(r, W16Rect{0, 0, 198, 98}));
  const FarPtr point = block(4);
  vm_write16(point, 10);
  vm_write16(vm_far_add(point, 2), 20);
  ScreenToClient(h, point);
  // The client origin is (101, 51), so the point becomes 10 - 101 = -91 and 20 - 51 = -31. The
  // cast is needed because memory reads are unsigned.
  EXPECT_EQ(static_cast<int16_t>(vm_read16(point)), -91);
  EXPECT_EQ(static_cast<int16_t>(vm_read16(vm_far_add(point, 2))), -31);

  const FarPtr text = block(16);
  clear_log();
  EXPECT_EQ(GetWindowText(h, text, 0), 0);
  EXPECT_EQ(GetWindowText(h, text, -1), 0);
  EXPECT_TRUE(log_lines().empty());
  // The count includes the terminator, so 5 leaves room for four characters and the result is 4.
  EXPECT_EQ(GetWindowText(h, text, 5), 4);
  char got[16] = {};
  vm_read_string(text, got, sizeof got);
  EXPECT_STREQ(got, "Hell");
  SetWindowText(h, far_string("Bye"));
  EXPECT_STREQ(w16_window_record(h)->text, "Bye");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 GETTEXT", "2002 SETTEXT"}));
  EXPECT_EQ(GetWindowText(0x2FFE, text, 5), 0);
}

TEST_F(W16WinState, ParentsChildrenAndDialogItems) {
  // The last argument is a menu handle for a popup, but a control id for a child such as those
  // created below.
  const uint16_t menu_owner = create("W", "", kWsPopup, 0, 0, 50, 50, 0, 0x4321);
  const uint16_t dialog = popup(kWsVisible, menu_owner);
  const uint16_t first = create("W", "", kWsChild, 0, 0, 5, 5, dialog, 3);
  const uint16_t second = create("W", "", kWsChild, 0, 0, 5, 5, dialog, 3);
  const uint16_t nested = create("W", "", kWsChild, 0, 0, 5, 5, second, 9);
  EXPECT_EQ(GetDlgItem(dialog, 3), first);  // the topmost of equal ids
  EXPECT_EQ(GetDlgItem(dialog, 9), 0);      // direct children only
  EXPECT_EQ(GetDlgItem(second, 9), nested);
  EXPECT_EQ(GetDlgItem(0x2FFE, 3), 0);
  EXPECT_EQ(GetDlgCtrlID(dialog), 0);
  EXPECT_EQ(GetDesktopWindow(), w16_wm.desktop);
  EXPECT_EQ(GetParent(dialog), menu_owner);
  EXPECT_EQ(GetParent(menu_owner), 0);
  EXPECT_EQ(GetMenu(menu_owner), 0x4321);
  // Even with a menu value forced into its record, a child reports none, because GetMenu goes by
  // the kind of window.
  w16_window_record(nested)->menu = 0x1111;
  EXPECT_EQ(GetMenu(nested), 0);

  // The search climbs the whole parent chain, from nested through second to dialog. A window is
  // not its own child, and the desktop does not count as a parent of top-level windows.
  EXPECT_EQ(IsChild(dialog, nested), 1);
  EXPECT_EQ(IsChild(second, nested), 1);
  EXPECT_EQ(IsChild(first, nested), 0);
  EXPECT_EQ(IsChild(nested, nested), 0);
  EXPECT_EQ(IsChild(menu_owner, dialog), 0);  // owned, not a child
  EXPECT_EQ(IsChild(w16_wm.desktop, dialog), 0);
}

}  // namespace
