// The window tree: destruction order, activation and its line, focus, raising with owned
// popups, the window under a point, and the walks that survive procedures destroying windows.
#include "w16_user_fixture.h"

namespace {

// Builds small window trees and checks the order in which destruction, activation, focus and
// raising touch them. The base fixture logs the messages windows receive, and log lines name
// windows by handle: the first window a test makes is 2002, the next 2004 and so on, so the order
// of the create calls is part of each expectation. Reports to the observer are read by kind and
// compared separately from the messages. Some tests script a window procedure that destroys
// windows in the middle of a walk, and the walk must carry on or end without touching a freed
// record.
class W16Tree : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    register_class({.name = "W"});
  }
  static uint16_t popup(uint32_t more = 0, uint16_t owner = 0) {
    return create("W", "", kWsPopup | more, 0, 0, 50, 50, owner);
  }
  std::vector<std::string> activation_lines() const {
    std::vector<std::string> out;
    // A find from the back that may start only at position 0 is a test for the prefix.
    for (const std::string& line : host_.debug_outputs) {
      // Each line reaches the debugger output with its newline.
      if (line.rfind("w16: activate", 0) == 0) out.push_back(line.substr(0, line.size() - 1));
    }
    return out;
  }
};

TEST_F(W16Tree, DestroyingADialogWithTwoControls) {
  const uint16_t dialog = popup();
  const uint16_t first = create("W", "", kWsChild, 0, 0, 5, 5, dialog);
  const uint16_t second = create("W", "", kWsChild, 0, 0, 5, 5, dialog);
  const uint16_t grandchild = create("W", "", kWsChild, 0, 0, 5, 5, second);
  clear_log();
  present_.window_events.clear();
  EXPECT_EQ(DestroyWindow(dialog), 1);
  // DESTROY goes down the tree, a parent before its children, and NCDESTROY comes back up, a child
  // before its parent. The controls send the dialog no PARENTNOTIFY when they fall with it.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 DESTROY", "2004 DESTROY", "2004 NCDESTROY", "2006 DESTROY",
                                                   "2008 DESTROY", "2008 NCDESTROY", "2006 NCDESTROY",
                                                   "2002 NCDESTROY"}));
  // Records are freed children first.
  std::vector<uint16_t> freed;
  for (const RecordedWindowEvent& e : events(3)) freed.push_back(e.window);
  EXPECT_EQ(freed, (std::vector<uint16_t>{first, grandchild, second, dialog}));
  for (uint16_t h : {dialog, first, second, grandchild}) EXPECT_EQ(w16_window_record(h), nullptr);
  EXPECT_TRUE(top_levels().empty());
}

// Compares two siblings that die by a direct call: the one with kWsExNoParentNotify goes without a
// word to the parent.
TEST_F(W16Tree, DestroyingAChildNotifiesItsParentAndUnlinksIt) {
  const uint16_t parent = popup();
  const uint16_t a = create("W", "", kWsChild, 0, 0, 5, 5, parent, 3);
  const uint16_t b = create("W", "", kWsChild, 0, 0, 5, 5, parent, 4);
  const uint16_t quiet = create("W", "", kWsChild, 0, 0, 5, 5, parent, 5);
  w16_window_record(quiet)->ex_style = kWsExNoParentNotify;
  clear_log();
  EXPECT_EQ(DestroyWindow(b), 1);
  EXPECT_EQ(DestroyWindow(quiet), 1);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 PARENTNOTIFY", "2006 DESTROY", "2006 NCDESTROY",
                                                   "2008 DESTROY", "2008 NCDESTROY"}));
  EXPECT_EQ(user_doubles().log[0].wparam, kWmDestroy);
  // The high word is the child's id, 4, and the low word its handle.
  EXPECT_EQ(user_doubles().log[0].lparam, 4u << 16 | b);
  // With both later children gone, the first must be the only one left, with no link to a freed
  // sibling.
  EXPECT_EQ(w16_window_record(parent)->first_child, a);
  EXPECT_EQ(w16_window_record(a)->next_sibling, 0);
}

TEST_F(W16Tree, DestroyWindowRefusals) {
  const uint16_t h = popup();
  // Starts at -1, so the 0 checked below also proves that the nested call really ran.
  int16_t inner = -1;
  script(h, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmDestroy) inner = DestroyWindow(h);
    return std::nullopt;
  });
  EXPECT_EQ(DestroyWindow(0x2FFE), 0);
  EXPECT_EQ(DestroyWindow(w16_wm.desktop), 0);
  EXPECT_EQ(DestroyWindow(h), 1);
  EXPECT_EQ(inner, 0);  // already being destroyed
  EXPECT_EQ(DestroyWindow(h), 0);
}

TEST_F(W16Tree, OwnedWindowsGoFirst) {
  const uint16_t main = popup();
  const uint16_t owned = popup(0, main);
  const uint16_t owned_by_owned = popup(0, owned);
  const uint16_t other = popup();
  clear_log();
  EXPECT_EQ(DestroyWindow(main), 1);
  // Ownership is followed to its end before anything is destroyed: 2006 is owned by 2004, which is
  // owned by 2002, so they go in the reverse order. The unrelated fourth window stays.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2006 DESTROY", "2006 NCDESTROY", "2004 DESTROY", "2004 NCDESTROY",
                                                   "2002 DESTROY", "2002 NCDESTROY"}));
  EXPECT_EQ(top_levels(), (std::vector<uint16_t>{other}));
  (void)owned_by_owned;
}

TEST_F(W16Tree, DestroyingTheActiveWindowActivatesTheNextAndDropsTheFocus) {
  const uint16_t main = popup(kWsVisible);
  const uint16_t dialog = popup(kWsVisible, main);
  const uint16_t field = create("W", "", kWsChild | kWsVisible, 0, 0, 5, 5, dialog);
  // The focus sits on a control inside the dialog, so destroying the dialog takes away the active
  // window and the focus in one call.
  w16_set_focus_window(field);
  ASSERT_EQ(w16_wm.active, dialog);
  clear_log();
  EXPECT_EQ(DestroyWindow(dialog), 1);
  EXPECT_EQ(w16_wm.active, main);
  // The focus goes to the newly activated window, not back to some earlier holder.
  EXPECT_EQ(w16_wm.focus, main);
  // Hiding the dialog first repaints what it covered of main, then main is activated.
  EXPECT_EQ(log_lines({main}), (std::vector<std::string>{"2002 ERASEBKGND", "2002 QUERYNEWPALETTE", "2002 NCACTIVATE",
                                                         "2002 ACTIVATE", "2002 SETFOCUS"}));

  // The last window leaves nothing active: the application is told it lost the activation.
  clear_log();
  EXPECT_EQ(DestroyWindow(main), 1);
  EXPECT_EQ(w16_wm.active, 0);
  EXPECT_EQ(w16_wm.focus, 0);
  EXPECT_EQ(w16_wm.app_active, 0);
}

TEST_F(W16Tree, ActivationLineByteForByte) {
  const uint16_t h = create("W", "Map of the world", kWsPopup, -5, 10, 300, 200);
  const uint16_t untitled = popup();
  // The line prints left, top, right and bottom: 1000 + 3000 = 4000 and 2000 + 4000 = 6000. Its
  // fixed part is 51 characters long, which leaves 95 - 51 = 44 for the 120-character title.
  const uint16_t long_title = create("W", std::string(120, 'x'), kWsPopup, 1000, 2000, 3000, 4000);
  w16_activate_window(h);
  w16_activate_window(h);  // already active: no line, no message
  w16_activate_window(untitled);
  // A handle without a window is logged with neither rectangle nor title, yet it still becomes the
  // previous window named in the next line.
  w16_activate_window(0x2FFE);
  w16_activate_window(long_title);
  const std::string long_line = "w16: activate 2006 (was 2FFE) 1000,2000,4000,6000  " + std::string(44, 'x');
  EXPECT_EQ(activation_lines(), (std::vector<std::string>{
                                    "w16: activate 2002 (was 0000) -5,10,295,210  Map of the world",
                                    "w16: activate 2004 (was 2002) 0,0,50,50 ",
                                    "w16: activate 2FFE (was 2004)",
                                    long_line,
                                }));
  EXPECT_EQ(long_line.size(), 95u);  // the 96-character buffer with its NUL
}

TEST_F(W16Tree, OneActivateAppForTheFirstActivationOnly) {
  const uint16_t a = popup(kWsVisible);
  const uint16_t hidden = popup();
  const uint16_t child = create("W", "", kWsChild, 0, 0, 5, 5, a);
  clear_log();
  // Activating no window takes the activation from the whole application. The old window is told
  // first, then each top-level window gets ACTIVATEAPP from the top down, hidden ones included and
  // the child left out.
  w16_activate_window(0);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 NCACTIVATE", "2002 ACTIVATE", "2004 ACTIVATEAPP",
                                                   "2002 ACTIVATEAPP", "2002 KILLFOCUS"}));
  EXPECT_EQ(user_doubles().log[2].wparam, 0);
  EXPECT_EQ(user_doubles().log[2].lparam, 0x1422u);

  clear_log();
  w16_activate_window(a);
  // On the way back the order turns round: ACTIVATEAPP goes out to all top-level windows before
  // the window itself is activated.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2004 ACTIVATEAPP", "2002 ACTIVATEAPP", "2002 QUERYNEWPALETTE",
                                                   "2002 NCACTIVATE", "2002 ACTIVATE", "2002 SETFOCUS"}));
  EXPECT_EQ(user_doubles().log[0].wparam, 1);

  clear_log();
  w16_activate_window(hidden);
  // A switch between two windows of the same application sends no ACTIVATEAPP. The focus moves
  // last, after both activation messages.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 NCACTIVATE", "2002 ACTIVATE", "2004 QUERYNEWPALETTE",
                                                   "2004 NCACTIVATE", "2004 ACTIVATE", "2002 KILLFOCUS",
                                                   "2004 SETFOCUS"}));
  EXPECT_EQ(user_doubles().log[1].wparam, kWaInactive);
  // The window losing the activation is told who gets it, and entry 4 tells the new one who had
  // it.
  EXPECT_EQ(user_doubles().log[1].lparam, hidden);
  EXPECT_EQ(user_doubles().log[4].lparam, a);
  const std::vector<RecordedWindowEvent> active = events(8);
  EXPECT_EQ(active.back().window, hidden);
  EXPECT_EQ(active.back().a, a);
  (void)child;
}

TEST_F(W16Tree, ActivateAppBroadcastSkipsWindowsDestroyedOnTheWay) {
  const uint16_t last = popup();
  const uint16_t victim = popup();
  // New windows go on top, so this one, made last, is told first. Its procedure then frees both
  // itself and the window due next.
  const uint16_t first = popup();
  script(first, [=](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmActivateApp) {
      DestroyWindow(victim);
      DestroyWindow(first);
    }
    return std::nullopt;
  });
  clear_log();
  w16_activate_window(last);
  std::vector<uint16_t> told;
  for (const LoggedMessage& m : user_doubles().log) {
    if (m.msg == kWmActivateApp) told.push_back(m.window);
  }
  // The broadcast must still reach the last window: a walk that followed the links of a freed
  // window would lose it or read a dead record.
  EXPECT_EQ(told, (std::vector<uint16_t>{first, last}));
  EXPECT_EQ(w16_wm.active, last);
}

TEST_F(W16Tree, ActivatingAMinimisedWindowGivesItNoFocus) {
  const uint16_t a = popup(kWsVisible);
  ASSERT_EQ(w16_wm.focus, a);
  // An icon can be the active window, but the focus is then cleared rather than left with the
  // earlier window.
  const uint16_t icon = popup(kWsMinimize);
  w16_activate_window(icon);
  EXPECT_EQ(w16_wm.active, icon);
  EXPECT_EQ(w16_wm.focus, 0);
}

TEST_F(W16Tree, FocusMovesWithMessagesAndReports) {
  const uint16_t a = popup();
  const uint16_t b = create("W", "", kWsChild, 0, 0, 5, 5, a);
  w16_set_focus_window(a);
  clear_log();
  w16_set_focus_window(b);
  // Setting the focus to the window that already has it sends nothing, so the log below holds one
  // pair of messages.
  w16_set_focus_window(b);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 KILLFOCUS", "2004 SETFOCUS"}));
  // Each message names the other side: KILLFOCUS the window that gains the focus, SETFOCUS the one
  // that lost it.
  EXPECT_EQ(user_doubles().log[0].wparam, b);
  EXPECT_EQ(user_doubles().log[1].wparam, a);
  EXPECT_EQ(events(9).back().window, b);
  EXPECT_EQ(events(9).back().a, a);

  // A freed window loses the focus without messages.
  clear_log();
  DestroyWindow(b);
  EXPECT_EQ(w16_wm.focus, 0);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 PARENTNOTIFY", "2004 DESTROY", "2004 NCDESTROY"}));
}

TEST_F(W16Tree, RaisingAMainWindowWithTwoPopups) {
  const uint16_t main = popup();
  const uint16_t first = popup(0, main);
  const uint16_t second = popup(0, main);
  const uint16_t other = popup();
  ASSERT_EQ(top_levels(), (std::vector<uint16_t>{other, second, first, main}));
  present_.window_events.clear();
  clear_log();
  w16_raise_window(main);
  // The main window goes up first and its popups follow, each placed on top of the last, so an
  // owned window is never left below its owner. The popups keep their order among themselves.
  EXPECT_EQ(top_levels(), (std::vector<uint16_t>{second, first, main, other}));
  std::vector<uint16_t> raised;
  for (const RecordedWindowEvent& e : events(7)) {
    EXPECT_EQ(e.a, 0u);
    raised.push_back(e.window);
  }
  EXPECT_EQ(raised, (std::vector<uint16_t>{main, first, second}));
  EXPECT_TRUE(user_doubles().log.empty());  // raising does not activate
}

TEST_F(W16Tree, PointLookupPassesThroughDisabledChildren) {
  // The border moves the client area to (1, 1), so a child placed at 10 begins at screen position
  // 11.
  const uint16_t dialog = create("W", "", kWsPopup | kWsBorder | kWsVisible, 0, 0, 200, 100);
  const uint16_t below = create("W", "", kWsChild | kWsVisible, 10, 10, 50, 50, dialog);  // client (1, 1) based
  const uint16_t button = create("W", "", kWsChild | kWsVisible | kWsDisabled, 20, 20, 50, 50, dialog);
  const uint16_t hidden = create("W", "", kWsChild, 0, 0, 200, 100, dialog);
  // The button lies below "below" in z-order; raise it so it is the topmost child.
  W16Window* b = w16_window_record(button);
  // Taken out of the list before being linked again, or the list would hold the window twice.
  w16_unlink_window(b);
  w16_link_window_top(b);
  // On screen the enabled child covers 11 to 61 and the disabled one 21 to 71, both ways. (40, 40)
  // lies in both and falls through to the enabled one; (65, 65) lies only in the disabled one and
  // falls through to the dialog.
  struct Case {
    int32_t x, y;
    uint16_t expected;
  } cases[] = {
      {40, 40, below},     // the disabled button is transparent
      {65, 65, dialog},    // only the disabled button there
      {0, 50, dialog},     // the border: the dialog itself
      {150, 90, dialog},   // nothing but the hidden child
  };
  for (const Case& c : cases) EXPECT_EQ(w16_child_from_point(dialog, c.x, c.y), c.expected) << c.x << "," << c.y;
  (void)hidden;

  // A child reaching over its parent's frame does not take the frame's points.
  const uint16_t over = create("W", "", kWsChild | kWsVisible, -1, 30, 30, 30, dialog);
  EXPECT_EQ(w16_child_from_point(dialog, 0, 40), dialog);
  // The child starts at client x = -1, which is screen x = 0, but it answers only from x = 1,
  // where the client area begins.
  EXPECT_EQ(w16_child_from_point(dialog, 1, 40), over);
}

TEST_F(W16Tree, PaletteBroadcastReachesHiddenWindowsAndStopsAtADeath) {
  const uint16_t last = popup();
  const uint16_t middle = popup(kWsVisible);
  const uint16_t first = popup();
  clear_log();
  w16_window_routines.broadcast_palette_changed(first);
  // The order is from the top down, and the window named as the cause gets the message too.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2006 PALETTECHANGED", "2004 PALETTECHANGED",
                                                   "2002 PALETTECHANGED"}));
  EXPECT_EQ(user_doubles().log[0].wparam, first);

  // The middle window's procedure takes the last one away: the walk ends without touching it.
  script(middle, [=](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmPaletteChanged) DestroyWindow(last);
    return std::nullopt;
  });
  clear_log();
  w16_broadcast_palette_changed(0);
  // One PALETTECHANGED each for the first and middle windows, plus the last one's DESTROY and
  // NCDESTROY, make four. A fifth line would mean that the dead window was still sent the
  // broadcast.
  EXPECT_EQ(log_lines({first, middle, last}).size(), 4u);  // first, middle, then last's destruction
  EXPECT_EQ(log_lines().back(), "2002 NCDESTROY");
}

TEST_F(W16Tree, ShownAndTopLevelQueries) {
  const uint16_t parent = popup(kWsVisible);
  const uint16_t child = create("W", "", kWsChild | kWsVisible, 0, 0, 5, 5, parent);
  const uint16_t grand = create("W", "", kWsChild | kWsVisible, 0, 0, 5, 5, child);
  EXPECT_EQ(w16_top_level_of(grand), parent);
  EXPECT_EQ(w16_top_level_of(parent), parent);
  // A handle without a window comes back unchanged, not as 0.
  EXPECT_EQ(w16_top_level_of(0x2FFE), 0x2FFE);
  EXPECT_EQ(w16_window_visible(w16_window_record(grand)), 1);
  // The bit is set on the record directly, so only the query's walk up the parents can notice it.
  w16_window_record(child)->style |= kWsMinimize;
  EXPECT_EQ(w16_window_visible(w16_window_record(grand)), 0);  // an ancestor is minimised
  EXPECT_EQ(w16_window_visible(w16_window_record(child)), 1);  // the window itself may be
  w16_window_record(parent)->visible = 0;
  // The child's own visible field is still set; the hidden parent alone makes it count as not
  // visible.
  EXPECT_EQ(w16_window_visible(w16_window_record(child)), 0);
  // A window does not count as its own owner.
  EXPECT_EQ(w16_is_owned_by(parent, parent), 0);
}

}  // namespace
