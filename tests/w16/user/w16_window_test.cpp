// Classes and records, CreateWindow and its messages, the procedures behind every message.
#include "w16/gdi/w16_font.h"
#include "w16_user_fixture.h"

namespace {

// Each test drives the window manager through the 16-bit calls and checks three traces: the window
// and class records, the message log, and the events recorded by the presenter. Messages sent to a
// window run through logged_answer, which logs first, then asks the any script, then the window's
// own script, and falls back to DefWindowProc. The fixture resets the window manager before each
// test, so the literal handles and indexes hold: eight built-in classes take 0 to 7, the desktop
// is 0x2000, and new windows get 0x2002, 0x2004 and so on. Creating one more class or window early
// in a test shifts the numbers expected after it.
class W16Windows : public W16UserTest {};

TEST_F(W16Windows, ResetBuildsTheDesktopAndTheBuiltInClassesInOrder) {
  const W16Window* d = w16_window_record(w16_wm.desktop);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->handle, 0x2000);
  EXPECT_EQ(d->style, 0x92000000u);
  EXPECT_EQ(d->window_proc, kW16ProcDesktop);
  EXPECT_TRUE(same_rect(d->window_rect, W16Rect{0, 0, 640, 480}));
  EXPECT_EQ(d->visible, 1);
  const char* names[] = {"#32770", "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX", "#32769"};
  // The array order is the expected registration order, since a class is found by its index. A
  // ninth built-in class would also move the 8 and 0xC008 that later tests expect for their first
  // own class.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(w16_find_class(names[i]), i) << names[i];
  EXPECT_EQ(w16_class(0)->window_extra, 30);
  EXPECT_EQ(w16_class(1)->style, 0x000B);

  // Called twice on purpose: the class lands at index 8 and index 9 stays empty, so a repeated
  // call adds nothing.
  w16_register_msgbox_class();
  w16_register_msgbox_class();
  EXPECT_EQ(w16_find_class("#msgbox"), 8);
  EXPECT_EQ(w16_class(9), nullptr);
  EXPECT_EQ(w16_class(8)->background, 6);
  EXPECT_EQ(w16_window_text_font(), w16_system_font()) << "without the skin, window texts use the system font";
}

TEST_F(W16Windows, ClassNamesFoldOnlyAsciiLetters) {
  EXPECT_EQ(w16_find_class("button"), 1);
  // The name is a byte string with E9 on both sides of a letter. Only the t may match in either
  // case; C9 and E9 stay different bytes, so the lookup with C9 fails although its T would match.
  EXPECT_EQ(w16_register_class("\xE9t\xE9", 0, kW16ProcDefWindow, 0, 0), 8);
  EXPECT_EQ(w16_find_class("\xC9T\xC9"), -1);
  EXPECT_EQ(w16_find_class("\xE9T\xE9"), 8);
}

TEST_F(W16Windows, RegisterClassKeepsTheWndclassAndRefuses) {
  // The atom is 0xC000 plus the class index, here 8, the first free one after the built-in
  // classes.
  EXPECT_EQ(register_class({.name = "Map", .style = 0x28, .window_extra = 6, .cursor = 0x4444, .brush = 0x4446}),
            0xC008);
  const W16Class* c = w16_class(8);
  EXPECT_EQ(c->style, 0x28);
  EXPECT_EQ(c->window_proc, kLogProc);
  EXPECT_EQ(c->window_extra, 6);
  EXPECT_EQ(c->cursor, 0x4444);
  EXPECT_EQ(c->background, 0x4446);
  EXPECT_EQ(c->kind, kW16ClassGame);

  // For an empty name register_class writes 0 as the name pointer instead of the address of an
  // empty string.
  EXPECT_EQ(register_class({.name = ""}), 0);     // an atom (selector 0) as the name
  EXPECT_EQ(register_class({.name = "MAP"}), 0);  // already there, in another case
  // Map already holds index 8, so the loop starts at 9 and fills the table to its last slot. The
  // two refusals above must not have used a slot, or these atoms would be off by one.
  for (int32_t i = 9; i < kW16ClassCapacity; ++i) {
    EXPECT_EQ(register_class({.name = "C" + std::to_string(i)}), 0xC000 + i);
  }
  EXPECT_EQ(register_class({.name = "OneTooMany"}), 0);  // the 49th class
}

TEST_F(W16Windows, VisibleOverlappedWindowCreationOrder) {
  register_class({.name = "Qor"});
  const uint16_t h = create("Qor", "Main", kWsOverlappedWindow | kWsVisible, 10, 20, 300, 200);
  ASSERT_EQ(h, 0x2002);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{
                             "2002 GETMINMAXINFO", "2002 NCCREATE", "2002 NCCALCSIZE", "2002 CREATE", "2002 SIZE",
                             "2002 MOVE", "2002 SHOWWINDOW", "2002 NCPAINT", "2002 ERASEBKGND",
                             "2002 ACTIVATEAPP", "2002 QUERYNEWPALETTE",
                             "2002 NCACTIVATE", "2002 ACTIVATE", "2002 SETFOCUS"}));
  const std::vector<LoggedMessage>& log = user_doubles().log;
  // The indexes follow the order checked above: 4 is SIZE, 5 is MOVE. The frame takes 3 on each
  // side and the caption 19, so 300 by 200 leaves a client area of 294 by 175, with the height in
  // the high word.
  EXPECT_EQ(log[4].lparam, (200u - 3 - 19 - 3) << 16 | (300 - 6));  // client height, width
  EXPECT_EQ(log[5].lparam, (20u + 3 + 19) << 16 | (10 + 3));       // client top-left on the screen
  EXPECT_EQ(std::string(w16_window_record(h)->text), "Main");        // DefWindowProc's WM_NCCREATE
  EXPECT_EQ(w16_wm.active, h);
  EXPECT_EQ(w16_wm.focus, h);
  EXPECT_EQ(w16_main_window_flag, 1);

  ASSERT_EQ(events(1).size(), 1u);
  EXPECT_EQ(events(1)[0].a, kWsOverlappedWindow | kWsVisible);
  EXPECT_EQ(events(1)[0].c, w16_wm.desktop);
  ASSERT_EQ(events(7).size(), 1u);
  EXPECT_EQ(events(4).size(), 1u);
}

TEST_F(W16Windows, DefaultPositionsAndSizes) {
  register_class({.name = "W"});
  struct Case {
    int16_t x, width, height;
    W16Rect expected;
  } cases[] = {
      {kCwUseDefault, kCwUseDefault, 0, W16Rect{0, 0, 640, 480}},  // covers the screen
      {kCwUseDefault, 200, 100, W16Rect{0, 0, 200, 100}},          // top-left corner, its own size
  };
  for (const Case& c : cases) {
    // The y of 55 is passed in both cases, yet both expected rectangles start at 0: a default x
    // makes the window manager ignore y as well.
    const uint16_t h = create("W", "", kWsOverlappedWindow, c.x, 55, c.width, c.height);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(same_rect(w16_window_record(h)->window_rect, c.expected)) << c.x << " " << c.width;
  }
}

TEST_F(W16Windows, ThickFrameIsHeldToTheTrackingSizes) {
  register_class({.name = "W"});
  const uint16_t small = create("W", "", kWsPopup | kWsThickFrame, 5, 5, 50, 10);
  // The 50 by 10 asked for grows to the minimum of 100 by 28 with the top-left corner kept: 5 +
  // 100 = 105 and 5 + 28 = 33. The client rectangle lies 3 further in on each side.
  EXPECT_TRUE(same_rect(w16_window_record(small)->window_rect, W16Rect{5, 5, 105, 33}));
  EXPECT_TRUE(same_rect(w16_window_record(small)->client_rect, W16Rect{8, 8, 102, 30}));
  ASSERT_EQ(events(6).size(), 1u);
  // The event's old rectangle still has the requested 50 by 10, so the window was first placed as
  // asked and then enlarged.
  EXPECT_TRUE(same_rect(events(6)[0].old_rect, W16Rect{5, 5, 55, 15}));

  // A procedure that lowers the minimum keeps the size it asked for; the CREATESTRUCT has the
  // size before any holding.
  user_doubles().any = [](const LoggedMessage& m) -> std::optional<uint32_t> {
    // lparam is a far pointer to the MINMAXINFO, whose minimum tracking width and height are the
    // words at 12 and 14. The script goes on to return nothing, so DefWindowProc runs afterwards
    // and must leave the 20 and 5 in place.
    if (m.msg == kWmGetMinMaxInfo) {
      vm_write16(vm_far_add(m.lparam, 12), 20);
      vm_write16(vm_far_add(m.lparam, 14), 5);
    }
    if (m.msg == kWmCreate) {
      // The 16-bit CREATESTRUCT stores cy before cx and y before x.
      EXPECT_EQ(vm_read16(vm_far_add(m.lparam, 10)), 10u);  // cy
      EXPECT_EQ(vm_read16(vm_far_add(m.lparam, 12)), 50u);  // cx
      EXPECT_EQ(vm_read16(vm_far_add(m.lparam, 16)), 7u);   // x
      EXPECT_EQ(vm_read32(vm_far_add(m.lparam, 18)), kWsPopup | kWsThickFrame);
    }
    return std::nullopt;
  };
  const uint16_t asked = create("W", "", kWsPopup | kWsThickFrame, 7, 5, 50, 10);
  EXPECT_TRUE(same_rect(w16_window_record(asked)->window_rect, W16Rect{7, 5, 57, 15}));
}

TEST_F(W16Windows, RefusedCreationsGiveZero) {
  register_class({.name = "W"});
  EXPECT_EQ(CreateWindow(0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0), 0);  // the class as an atom
  EXPECT_EQ(create("Nope", "", 0, 0, 0, 10, 10), 0);
  EXPECT_EQ(create("W", "", kWsChild, 0, 0, 10, 10, 0x2FFE), 0);  // no parent
  // These refusals come before the first message, so no procedure ever hears of the window.
  EXPECT_TRUE(user_doubles().log.empty());

  // A known but unimplemented control class raises a fault instead of returning 0. The lower-case
  // name still finds the class, and the message shows the registered spelling.
  const CapturedFault f = capture_fault([] { create("button", "", kWsChild | 2, 0, 0, 10, 10, w16_wm.desktop); });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.message, "standard control not implemented yet (phase 4): BUTTON");
}

TEST_F(W16Windows, NcCreateZeroOrCreateMinusOneUndoTheWindow) {
  register_class({.name = "W"});
  user_doubles().any = [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmNcCreate) return 0u;
    return std::nullopt;
  };
  EXPECT_EQ(create("W", "", kWsPopup, 0, 0, 10, 10), 0);
  EXPECT_EQ(w16_window_record(0x2002), nullptr);
  // A zero from WM_NCCREATE skips NCCALCSIZE and CREATE, but the window still gets DESTROY and
  // NCDESTROY before its record goes.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2002 NCCREATE", "2002 DESTROY", "2002 NCDESTROY"}));
  // SetUp released the scratch selector to 0, so a mark of 0 shows that the failed creation gave
  // back whatever it took there.
  EXPECT_EQ(w16_scratch_mark(), 0u);

  // The freed handle waits until every never-used one has gone.
  clear_log();
  user_doubles().any = [](const LoggedMessage& m) -> std::optional<uint32_t> {
    // WM_CREATE refuses with -1, not 0. It comes later, so NCCALCSIZE is already in the log when
    // the window is undone.
    if (m.msg == kWmCreate) return 0xFFFFFFFFu;
    return std::nullopt;
  };
  EXPECT_EQ(create("W", "", kWsPopup, 0, 0, 10, 10), 0);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2004 NCCREATE", "2004 NCCALCSIZE", "2004 CREATE", "2004 DESTROY",
                                                   "2004 NCDESTROY"}));
  // An empty function makes logged_answer skip this step, and DefWindowProc accepts the creation
  // again.
  user_doubles().any = nullptr;
  // 0x2002 and 0x2004 are both free by now, yet the next unused handle is given out.
  EXPECT_EQ(create("W", "", kWsPopup, 0, 0, 10, 10), 0x2006);
}

TEST_F(W16Windows, ChildrenArePlacedInTheirParentAndLinkedAtTheBottom) {
  register_class({.name = "W"});
  const uint16_t parent = create("W", "", kWsPopup | kWsBorder, 100, 50, 200, 100);
  clear_log();
  const uint16_t first = create("W", "", kWsChild | kWsVisible, 10, 5, 30, 20, parent, 7);
  const uint16_t second = create("W", "", kWsChild, 0, 0, 30, 20, parent, 8);
  const W16Window* f = w16_window_record(first);
  // The one-pixel border puts the parent's client area at 101,51; adding 10,5 gives 111,56. For a
  // child, the menu argument of create is its id, 7 here.
  EXPECT_TRUE(same_rect(f->window_rect, W16Rect{111, 56, 141, 76}));
  EXPECT_EQ(f->id, 7);
  EXPECT_EQ(f->owner, 0);
  EXPECT_EQ(w16_window_record(parent)->first_child, first);
  EXPECT_EQ(f->next_sibling, second);
  // The parent hears of each child after its MOVE and before it is shown. The second child lacks
  // kWsVisible, so it gets no SHOWWINDOW.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2004 NCCREATE", "2004 NCCALCSIZE", "2004 CREATE", "2004 SIZE",
                                                   "2004 MOVE", "2002 PARENTNOTIFY", "2004 SHOWWINDOW",
                                                   "2006 NCCREATE", "2006 NCCALCSIZE", "2006 CREATE", "2006 SIZE",
                                                   "2006 MOVE", "2002 PARENTNOTIFY"}));
  EXPECT_EQ(user_doubles().log[4].lparam, 5u << 16 | 10);  // WM_MOVE relative to the parent's client area
  // WM_PARENTNOTIFY carries the child's id in the high word and its handle in the low word.
  EXPECT_EQ(user_doubles().log[5].lparam, 7u << 16 | first);
  const std::vector<RecordedWindowEvent> linked = events(7);
  EXPECT_EQ(linked.back().window, second);
  EXPECT_EQ(linked.back().a, first);  // it follows the first child
  EXPECT_EQ(w16_wm.active, 0);        // showing a child activates nothing
}

TEST_F(W16Windows, PopupOwnerIsTheTopLevelAncestorOfTheParent) {
  register_class({.name = "W"});
  const uint16_t main = create("W", "", kWsPopup, 0, 0, 100, 100);
  const uint16_t child = create("W", "", kWsChild, 0, 0, 10, 10, main);
  const uint16_t popup = create("W", "", kWsPopup, 0, 0, 10, 10, child);
  // The popup names the child as its parent, but the owner is found by climbing from there to
  // main, and the popup itself hangs under the desktop.
  EXPECT_EQ(w16_window_record(popup)->owner, main);
  EXPECT_EQ(w16_window_record(popup)->parent, w16_wm.desktop);
  EXPECT_EQ(w16_window_record(main)->owner, 0);
}

TEST_F(W16Windows, WindowProceduresThroughTheCallThroughTable) {
  register_class({.name = "Dlg", .proc = kLogDialogProc});
  const uint16_t h = create("Dlg", "", kWsPopup, 0, 0, 10, 10);
  script(h, [](const LoggedMessage&) -> std::optional<uint32_t> { return 0x12345678u; });
  const uint16_t sp = vm_regs.sp;
  EXPECT_EQ(SendMessage(h, 0x0400, 1, 2), 0x12345678u);  // class 7: DX:AX
  // The 10 argument bytes (three words and a long) are pushed by the caller and removed by
  // logging_proc, so the stack pointer must come back unchanged.
  EXPECT_EQ(vm_regs.sp, sp);

  struct Fault {
    uint32_t proc;
    int32_t kind;
    const char* message;
  } faults[] = {
      {0xFFF40009, 8, "unknown built-in procedure"},
      {0x10000010, 6, "window procedure is not a known code pointer"},
      {kNoPopProc, 7, "window procedure did not pop its 10 argument bytes"},
  };
  // The faults are, in order, an unknown number in the built-in range, an address where no far
  // code is registered, and a registered procedure that returns with the stack pointer unmoved.
  for (const Fault& c : faults) {
    const CapturedFault f = capture_fault([&] { w16_call_window_proc(c.proc, kW16ReturnWindowProc, h, 1, 0, 0); });
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.message, c.message);
  }
}

TEST_F(W16Windows, SendMessageOfBadHandlesAndBroadcasts) {
  register_class({.name = "W"});
  const uint16_t a = create("W", "", kWsPopup, 0, 0, 10, 10);
  const uint16_t b = create("W", "", kWsPopup, 0, 0, 10, 10);
  create("W", "", kWsChild, 0, 0, 5, 5, a);
  clear_log();
  EXPECT_EQ(SendMessage(0x2FFE, 0x0400, 0, 0), 0u);
  EXPECT_EQ(SendMessage(0xFFFF, 0x0400, 0, 0), 0u);  // every top-level window, hidden ones too; no children
  // A new popup goes on top, so the later window b (2004) is reached before a (2002). The "?" is
  // message_name's answer for a number outside its table.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"2004 ?", "2002 ?"}));
  (void)b;
}

TEST_F(W16Windows, BroadcastSkipsWindowsDestroyedOnTheWay) {
  register_class({.name = "W"});
  const uint16_t last = create("W", "", kWsPopup, 0, 0, 10, 10);
  const uint16_t middle = create("W", "", kWsPopup, 0, 0, 10, 10);
  const uint16_t first = create("W", "", kWsPopup, 0, 0, 10, 10);
  // The first one takes itself and the next one with it; a walk along the sibling links would
  // read freed records here.
  script(first, [=](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == 0x0400) {
      // The newest window is the topmost, so first gets the broadcast before middle and last. When
      // its script returns nothing, logged_answer still calls DefWindowProc with the handle just
      // destroyed.
      DestroyWindow(middle);
      DestroyWindow(first);
    }
    return std::nullopt;
  });
  clear_log();
  SendMessage(0xFFFF, 0x0400, 0, 0);
  std::vector<std::string> got;
  for (const LoggedMessage& m : user_doubles().log) {
    // Destroying the two windows logs messages of its own, so only the broadcast is kept. middle
    // is missing because it was gone before its turn.
    if (m.msg == 0x0400) got.push_back(std::to_string(m.window));
  }
  EXPECT_EQ(got, (std::vector<std::string>{std::to_string(first), std::to_string(last)}));
}

TEST_F(W16Windows, ClientRegionIsTheClientRectangleCutToTheScreen) {
  register_class({.name = "W"});
  const uint16_t h = create("W", "", kWsPopup | kWsBorder | kWsVisible, 600, 400, 100, 100);
  int32_t x = 0, y = 0;
  W16Region r{};
  ASSERT_EQ(w16_window_routines.client_region(h, &x, &y, &r), 0);
  EXPECT_EQ(x, 601);
  EXPECT_EQ(y, 401);
  ASSERT_EQ(r.count, 1);
  // The border moves the client area to 601,401 and its far corner to 699,499, which the 640 by
  // 480 screen cuts off.
  EXPECT_TRUE(same_rect(r.rects[0], W16Rect{601, 401, 640, 480}));
  EXPECT_EQ(w16_window_routines.client_region(0x2FFE, &x, &y, &r), -1);
  EXPECT_EQ(w16_window_routines.window_exists(h), 1);
}

}  // namespace
