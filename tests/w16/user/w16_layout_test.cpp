// The screen layout: the game screen following the host's layout size, native menus, the skin,
// the map fill and frameless windows, the relayout question, the window-position patch and the
// side column, with the native-window trace recorded line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_input.h"
#include "host/host_w16_hooks.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/w16_imports.h"
#include "w16_user_fixture.h"

namespace {

// What the hooks below read and record. They are plain function pointers and cannot reach the
// fixture object, so this state is shared by the whole test program; SetUp and TearDown both
// replace it with a fresh value.
struct LayoutDoubles {
  std::vector<std::string> trace;  // "name a b text"
  int32_t layout_width = 0;        // 0: the host has no layout size
  int32_t layout_height = 0;
  std::vector<uint16_t> shown_natively;
  std::vector<std::pair<int32_t, int32_t>> saved_layouts;
};
LayoutDoubles& doubles() {
  static LayoutDoubles d;
  return d;
}

// A null text is written as an empty one, which leaves a space at the end of the line. The
// fixture's line() uses the same format, so whole lines can be compared.
void layout_record_trace(const char* name, uint32_t a, uint32_t b, const char* text) {
  char line[256];
  std::snprintf(line, sizeof line, "%s %u %u %s", name, a, b, text != nullptr ? text : "");
  doubles().trace.push_back(line);
}

int32_t host_layout(int32_t* width, int32_t* height) {
  *width = doubles().layout_width;
  *height = doubles().layout_height;
  return doubles().layout_width != 0 ? 1 : 0;
}

// Goes by the handle alone, so a new window that is given a listed handle counts as shown too. The
// test of the frameless walk depends on that.
int32_t shown_natively(uint16_t window) {
  for (uint16_t w : doubles().shown_natively) {
    if (w == window) return 1;
  }
  return 0;
}

int32_t save_layout(int32_t width, int32_t height) {
  doubles().saved_layouts.emplace_back(width, height);
  return 1;
}

// Starts from a 640 x 480 screen and a host without a layout size, so peek() leaves the screen
// size alone until a test sets layout_width. The four registered classes are the main window, the
// two side windows and one with no special role.
class W16LayoutTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    doubles() = LayoutDoubles{};
    w16_queue_reset();
    w16_host_hooks = W16HostHooks{.nw_trace = layout_record_trace};
    host_input_routines.layout_size = host_layout;
    ASSERT_NE(register_class({.name = "QOR"}), 0);
    ASSERT_NE(register_class({.name = "WdwSmMap"}), 0);
    ASSERT_NE(register_class({.name = "WdwStatus"}), 0);
    ASSERT_NE(register_class({.name = "Other"}), 0);
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body at once, perhaps inside a tracking loop. Leaving the
    // loop here keeps the next test from starting in a state where layout steps are held back.
    if (w16_tracking_active()) w16_tracking_leave();
    w16_host_hooks = W16HostHooks{};
    host_input_routines = HostInputRoutines{};
    w16_layout_screen_hook = w16_layout_screen_unset_hook;
    w16_layout_screen = W16LayoutScreen{};
    w16_queue_reset();
    doubles() = LayoutDoubles{};
    W16UserTest::TearDown();
  }

  // An unfiltered PeekMessage: the layout steps run at its start.
  static void peek() { PeekMessage(vm_far(kVmDataSelector, 0x0100), 0, 0, 0, 1); }

  // Marks the window visible in its record directly instead of calling ShowWindow. Later windows
  // come before earlier ones when the layout code walks them, so the order of calls to this helper
  // matters in the tests with reused handles.
  static uint16_t shown(const std::string& cls, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                        uint16_t menu = 0) {
    const uint16_t hwnd = create(cls, "", style, x, y, w, h, 0, menu);
    EXPECT_NE(hwnd, 0);
    if (W16Window* rec = w16_window_record(hwnd)) {
      rec->visible = 1;
      rec->style |= kWsVisible;
    }
    return hwnd;
  }
  // The handle must name a live window, as the record is used without a null check; client_of()
  // has the same precondition.
  static W16Rect rect_of(uint16_t hwnd) { return w16_window_record(hwnd)->window_rect; }
  static W16Rect client_of(uint16_t hwnd) { return w16_window_record(hwnd)->client_rect; }
  static std::vector<std::string>& trace() { return doubles().trace; }
  static std::vector<std::string> trace_of(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& line : trace()) {
      // The space after the name is part of the comparison, so asking for "map" would not also
      // return the "mapfill" and "mapblock" lines.
      if (line.compare(0, name.size() + 1, name + " ") == 0) out.push_back(line);
    }
    return out;
  }
  static std::string line(const char* name, uint32_t a, uint32_t b, const char* text) {
    char out[256];
    std::snprintf(out, sizeof out, "%s %u %u %s", name, a, b, text);
    return out;
  }
};

bool equal_rects(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Comparing rectangles as "left,top,right,bottom" text makes a failed expectation print all four
// edges.
std::string str(const W16Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// ---- the screen size ---------------------------------------------------------------------------

TEST_F(W16LayoutTest, TheScreenFollowsTheHostLayoutSizeWithinItsLimits) {
  struct Case {
    int32_t host_w, host_h, want_w, want_h;
  };
  // The width is kept within 640 to 2726 and the height within 480 to 1600, independently of each
  // other: 700 x 2000 keeps its width and has its height cut to 1600.
  const Case cases[] = {{3000, 2000, 2726, 1600}, {500, 300, 640, 480}, {1024, 768, 1024, 768}, {700, 2000, 700, 1600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.host_w) + "x" + std::to_string(c.host_h));
    // Puts the screen back for the next case. The first peek below expects no main window, so the
    // one from the case before must be gone by then, and the classes are registered again before a
    // new one is made.
    w16_resize_screen(640, 480, 0);
    w16_register_standard_classes();
    ASSERT_NE(register_class({.name = "QOR"}), 0);
    trace().clear();
    present_.window_events.clear();
    doubles().layout_width = c.host_w;
    doubles().layout_height = c.host_h;

    peek();
    EXPECT_EQ(w16_screen_width(), 640) << "no main window yet: the screen keeps its size";

    shown("QOR", kWsPopup, 0, 0, 100, 100);
    ASSERT_EQ(w16_main_window_flag, 1);
    peek();
    EXPECT_EQ(w16_screen_width(), c.want_w);
    EXPECT_EQ(w16_screen_height(), c.want_h);
    EXPECT_TRUE(equal_rects(rect_of(w16_wm.desktop), W16Rect{0, 0, static_cast<int16_t>(c.want_w),
                                                           static_cast<int16_t>(c.want_h)}));
    const std::vector<RecordedWindowEvent> resized = events(31);
    // A host size of 500 x 300 is raised to the 640 x 480 the screen already has, so there must be
    // neither a trace line nor a window event.
    if (c.want_w == 640 && c.want_h == 480) {
      EXPECT_TRUE(trace().empty());
      EXPECT_TRUE(resized.empty());
      continue;
    }
    ASSERT_EQ(resized.size(), 1u);
    // The first line comes from the resize itself and the second from the step that follows the
    // host. A resize started by making the main window, as in the next test, writes the first line
    // alone.
    EXPECT_EQ(trace(), (std::vector<std::string>{line("screen", c.want_w, c.want_h, "game screen (F105)"),
                                                 line("screen", c.want_w, c.want_h,
                                                      "game screen follows the host (F110)")}));
    trace().clear();
    // The host still reports its raw size, for example 3000 x 2000, while the screen is 2726 x
    // 1600. The comparison must use the limited size, or every peek would resize again.
    peek();
    EXPECT_TRUE(trace().empty()) << "the same size again changes nothing";
  }
}

TEST_F(W16LayoutTest, TheMainWindowTakesTheHostsFirstLayoutSize) {
  // This hook is used while the main window is being made, so the screen changes without a peek.
  // The ordinary layout size stays unset, which leaves this as the one source of 800 x 600.
  host_input_routines.first_layout_size = [](int32_t* w, int32_t* h) {
    *w = 800;
    *h = 600;
    return int32_t{1};
  };
  shown("Other", kWsPopup, 0, 0, 100, 100);
  EXPECT_EQ(w16_screen_width(), 640) << "only the game's main class";
  shown("QOR", kWsPopup, 0, 0, 100, 100);
  EXPECT_EQ(w16_screen_width(), 800);
  EXPECT_EQ(w16_screen_height(), 600);
  EXPECT_EQ(trace(), (std::vector<std::string>{"screen 800 600 game screen (F105)"}));
}

TEST_F(W16LayoutTest, NoScreenChangeDuringATrackingLoop) {
  shown("QOR", kWsPopup, 0, 0, 100, 100);
  doubles().layout_width = 1024;
  doubles().layout_height = 768;
  // A tracking loop holds back the resize and also the answer that a relayout is needed. Both come
  // back when the loop is left, because the host's size is read anew and nothing had to be stored
  // meanwhile.
  ASSERT_EQ(w16_tracking_enter(), 1);
  peek();
  EXPECT_EQ(w16_screen_width(), 640);
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0) << "nothing to lay out while a loop runs";
  w16_tracking_leave();
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1) << "the host's size differs from the screen";
  peek();
  EXPECT_EQ(w16_screen_width(), 1024);
  // The windows paint what the new size exposed; only then is the layout settled.
  const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
  // The limit of 16 rounds keeps a window that goes on asking for paint from hanging the test; the
  // expectation below would then fail instead.
  for (int32_t i = 0; i < 16 && PeekMessage(msg, 0, 0, 0, 1); ++i) DispatchMessage(msg);
  EXPECT_EQ(w16_native_relayout_needed(1024, 768), 0);
  // The arguments are the size the host last laid out. A value that differs from the screen is
  // enough to need a relayout, even with no paint waiting.
  EXPECT_EQ(w16_native_relayout_needed(1000, 768), 1) << "the host's last layout is another size";
}

// The screen grows by 384 in width. The anchored window ends at 500 + 140 = 640, the old right
// edge, so it moves to 884 and keeps its width. The overhanging one ends at 700, not on the edge,
// and stays where it is.
TEST_F(W16LayoutTest, GrowingRepaintsTheGainedStripAndFitsWindows) {
  const uint16_t main = shown("QOR", kWsPopup, 0, 0, 640, 480);
  const uint16_t anchored = shown("Other", kWsPopup, 500, 10, 140, 90);
  const uint16_t overhanging = shown("Other", kWsPopup, 600, 300, 100, 50);
  // Making the windows may leave update regions behind. They are cleared so that what is found
  // later comes from the resize alone.
  for (uint16_t h : {main, anchored, overhanging}) {
    if (W16Region* r = w16_window_record(h)->update_region) w16_region_clear(r);
  }
  doubles().layout_width = 1024;
  doubles().layout_height = 768;
  peek();
  EXPECT_EQ(str(rect_of(main)), "0,0,1024,768") << "the main window takes the screen beside the side column";
  EXPECT_EQ(str(rect_of(anchored)), "884,10,1024,100") << "a window on the right edge stays on it";
  EXPECT_EQ(str(rect_of(overhanging)), "600,300,700,350");
  const W16Region* update = w16_window_record(overhanging)->update_region;
  ASSERT_NE(update, nullptr) << "what the screen gained is repainted over the windows";
  W16Rect box{};
  w16_region_bounds(update, &box);
  // Of the window at 600 to 700 just the part right of the old edge at 640 is newly exposed, so
  // the update box starts at 640 and not at 600.
  EXPECT_EQ(str(box), "640,300,700,350");
}

// In the one-to-one view of native windows the main window is put beside the side column even
// when the size stays; other windows are left where they are.
TEST_F(W16LayoutTest, TheSameSizeStillPlacesTheMainWindowInTheOneToOneNativeView) {
  const uint16_t main = shown("QOR", kWsPopup, 200, 100, 300, 200);
  // A side window 161 wide gives a column of 160, as the main window overlaps it by one pixel.
  // That is the left edge of 160 expected at the end.
  shown("WdwSmMap", kWsPopup, 0, 0, 161, 120);
  const uint16_t other = shown("Other", kWsPopup, 100, 100, 140, 90);
  doubles().layout_width = 640;
  doubles().layout_height = 480;
  peek();
  EXPECT_EQ(str(rect_of(main)), "200,100,500,300") << "neither mode on: nothing to do";
  present_routines.one_to_one_active = [] { return int32_t{1}; };
  peek();
  EXPECT_EQ(str(rect_of(main)), "200,100,500,300") << "one-to-one alone is not enough";
  present_routines.native_windows = [] { return int32_t{1}; };
  peek();
  EXPECT_EQ(str(rect_of(main)), "160,0,640,480");
  EXPECT_EQ(str(rect_of(other)), "100,100,240,190");
  EXPECT_TRUE(trace().empty()) << "the size did not change";
}

// The 64-window list of fitting: a procedure answering a move may destroy the next window and
// make a new one with its handle, which must not be fitted as if it were the old window.
TEST_F(W16LayoutTest, FittingSkipsAWindowWhoseHandleWasReused) {
  shown("QOR", kWsPopup, 0, 0, 100, 100);
  // The window to be destroyed is made first, so the walk reaches the mover before it. In the
  // other order it would already have been handled when its handle is reused.
  const uint16_t doomed = shown("Other", kWsPopup, 10, 200, 100, 100);
  const uint16_t mover = shown("Other", kWsPopup, 500, 10, 140, 90);
  std::vector<uint16_t> held;
  // Takes every free handle, so that the one DestroyWindow releases is the one the new window
  // gets. They are given back before the first assertion, so a failure does not leave them taken.
  for (uint16_t h = w16_window_handle_alloc(); h != 0; h = w16_window_handle_alloc()) held.push_back(h);
  uint16_t newcomer = 0;
  script(mover, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Acts on the first move alone. Other messages, and moves after the replacement, return
    // nullopt and are handled in the default way.
    if (m.msg != kWmMove || newcomer != 0) return std::nullopt;
    DestroyWindow(doomed);
    // The right edge is 540 + 100 = 640. If the walk went by the handle alone, this window would
    // be shifted by 384 to 924,200,1024,300.
    newcomer = shown("Other", kWsPopup, 540, 200, 100, 100);  // on the old right edge
    return 0;
  });
  doubles().layout_width = 1024;
  doubles().layout_height = 768;
  peek();
  for (uint16_t h : held) w16_window_handle_free(h);
  ASSERT_EQ(newcomer, doomed) << "the fixture did not reuse the handle";
  EXPECT_EQ(str(rect_of(mover)), "884,10,1024,100");
  EXPECT_EQ(str(rect_of(newcomer)), "540,200,640,300") << "the new window was fitted as the destroyed one";
}

TEST_F(W16LayoutTest, RelayoutIsNeededForPaintsAndMenuRequestsButNotUnderTheCapture) {
  const uint16_t main = shown("QOR", kWsOverlappedWindow, 10, 10, 300, 200, 0x4002);
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0);
  // The second hook names the window waiting for WM_PAINT. This one reports a window at all times,
  // which leaves the paint as the one reason for a relayout until w16_dispatch_reset() takes the
  // hook away.
  w16_set_queue_hooks(&w16_window_filter, [](int32_t, uint16_t) -> uint16_t { return 0x2002; },
                      &w16_dispatch_to_window);
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1) << "a window waits for WM_PAINT";
  w16_dispatch_reset();
  w16_request_native_menus(1);
  w16_wm.capture = main;
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0) << "the menu switch waits for the capture";
  w16_wm.capture = 0;
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1);
  w16_set_map_fill(1);
  // Withdrawing the menu request leaves the map fill as the one open reason, so the next answers
  // are about the fill alone.
  w16_request_native_menus(0);
  w16_wm.capture = main;
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0) << "the map fill waits for the capture";
  w16_wm.capture = 0;
  w16_window_record(main)->style |= kWsMinimize;
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0) << "no shown main window to fill";
}

// ---- native menus and the skin -------------------------------------------------------------

TEST_F(W16LayoutTest, NativeMenusGrowAMainWindowsClientAreaByTheMenuBar) {
  const uint16_t main = shown("QOR", kWsOverlappedWindow, 10, 10, 300, 200, 0x4002);
  const uint16_t plain = shown("Other", kWsOverlappedWindow, 400, 10, 100, 100);
  const W16Rect before = client_of(main);
  const W16Rect plain_before = client_of(plain);
  uint16_t menu = 0;
  uint32_t serial = 1;
  EXPECT_EQ(w16_menu_bar_window(&menu, &serial), 0) << "no native menus yet";

  // The request is just noted here and carried out at the start of PeekMessage. Until then the
  // relayout question answers 1, which tells the host that a peek has work to do.
  w16_request_native_menus(1);
  EXPECT_EQ(w16_native_menus_active(), 0) << "a request waits for PeekMessage";
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1);
  peek();
  ASSERT_EQ(w16_native_menus_active(), 1);
  // The client area grows upwards by the 18 pixels of the menu bar, while its bottom and the
  // window rectangle stay. Switching back must restore the client area exactly.
  EXPECT_EQ(client_of(main).top, before.top - 18);
  EXPECT_EQ(client_of(main).bottom, before.bottom);
  EXPECT_TRUE(equal_rects(rect_of(main), W16Rect{10, 10, 310, 210})) << "the window itself stays";
  EXPECT_TRUE(equal_rects(client_of(plain), plain_before)) << "a window without a menu keeps its client area";
  EXPECT_EQ(trace(), (std::vector<std::string>{"menu 1 0 the native menu shows the menu bars (OPT-DISPLAY-NATIVE-MENU)"}));
  EXPECT_EQ(w16_menu_bar_window(&menu, &serial), main);
  EXPECT_EQ(menu, 0x4002);

  w16_request_native_menus(0);
  peek();
  EXPECT_TRUE(equal_rects(client_of(main), before));
}

TEST_F(W16LayoutTest, OpeningTheNativeMenuPostsTheMouseMenuCommand) {
  const uint16_t main = shown("QOR", kWsOverlappedWindow, 10, 10, 300, 200, 0x4002);
  EXPECT_EQ(w16_open_native_menu(), 0) << "no menu-bar window while native menus are off";
  w16_request_native_menus(1);
  peek();
  // Empties the queue after the peek, so that the count of 1 below is the posted command and
  // nothing else.
  w16_queue_reset();
  ASSERT_EQ(w16_open_native_menu(), 1);
  ASSERT_EQ(w16_queue.count, 1u);
  EXPECT_EQ(w16_queue.entries[0].hwnd, main);
  EXPECT_EQ(w16_queue.entries[0].message, kWmSysCommand);
  // SC_MOUSEMENU is 0xF090, and its low four bits carry the hit-test code, here 5 for the menu
  // bar.
  EXPECT_EQ(w16_queue.entries[0].wparam, 0xF095);

  w16_window_record(main)->style |= kWsDisabled;
  EXPECT_EQ(w16_open_native_menu(), 0);
  w16_window_record(main)->style &= ~kWsDisabled;
  ASSERT_EQ(w16_tracking_enter(), 1);
  EXPECT_EQ(w16_open_native_menu(), 0) << "not while a loop runs";
  // The count is still 1, so the refused calls for the disabled window and during the loop posted
  // nothing.
  EXPECT_EQ(w16_queue.count, 1u);
}

TEST_F(W16LayoutTest, SkinAndMenuRequestsWaitForTrackingAndCapture) {
  const uint16_t main = shown("QOR", kWsOverlappedWindow, 10, 10, 300, 200, 0x4002);
  const int32_t system_font = w16_window_text_font();
  // The two rounds also cover both directions: the first turns the skin and the native menus on
  // while a tracking loop blocks them, and the second turns them off while the capture does.
  for (const char* blocker : {"tracking", "capture"}) {
    SCOPED_TRACE(blocker);
    trace().clear();
    const bool tracking = std::string(blocker) == "tracking";
    if (tracking) {
      ASSERT_EQ(w16_tracking_enter(), 1);
    } else {
      w16_wm.capture = main;
    }
    // Asks for the opposite of the present state, so the same checks fit both rounds.
    const int32_t skin = 1 - w16_skin_active();
    const int32_t menus = 1 - w16_native_menus_active();
    w16_set_skin(skin);
    w16_request_native_menus(menus);
    peek();
    // While blocked, the old values stay in force and nothing is traced. The requests are kept,
    // however, and the peek after the block carries them out without being asked again.
    EXPECT_NE(w16_skin_active(), skin);
    EXPECT_NE(w16_native_menus_active(), menus);
    EXPECT_TRUE(trace().empty());
    if (tracking) {
      w16_tracking_leave();
    } else {
      w16_wm.capture = 0;
    }
    peek();
    EXPECT_EQ(w16_skin_active(), skin);
    EXPECT_EQ(w16_native_menus_active(), menus);
    EXPECT_EQ(w16_window_text_font(), skin ? -2 : system_font) << "the skin's texts use the built-in font";
    EXPECT_EQ(trace_of("skin"), (std::vector<std::string>{line("skin", skin, 0, "the System 7 skin (OPT-DISPLAY-SYS75)")}));
  }
}

// ---- the map fill and frameless windows ---------------------------------------------------------

TEST_F(W16LayoutTest, FillRectangleCoversTheScreenWithTheClientArea) {
  struct Case {
    const char* what;
    uint32_t style;
    uint32_t ex_style;
    uint16_t menu;
  };
  // w16_fill_screen_rect() must be the exact inverse of w16_default_client_rect() for each kind of
  // frame. A part missed in one of them, such as the scroll bars or the menu bar, would move an
  // edge of the client area off the screen's.
  const Case cases[] = {
      {"overlapped with menu and bars", kWsOverlappedWindow | kWsVScroll | kWsHScroll, 0, 0x4002},
      {"dialog frame", kWsPopup | kWsDlgFrame, 0, 0},
      {"modal frame", kWsPopup | kWsCaption, kWsExDlgModalFrame, 0},
      {"bare popup", kWsPopup, 0, 0},
      {"border only", kWsPopup | kWsBorder, 0, 0x4002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t hwnd = create("Other", "", c.style, 50, 50, 200, 100, 0, c.menu);
    W16Window* w = w16_window_record(hwnd);
    // The extended style is put into the record after creation, so the frame is worked out again
    // here from the style and the new window rectangle.
    w->ex_style = c.ex_style;
    w->window_rect = w16_fill_screen_rect(w);
    W16Rect client;
    w16_default_client_rect(w, &client);
    EXPECT_EQ(str(client), "0,0,640,480");
  }
}

// The restore rectangle is saved when the fill starts and used when it ends. In between the filled
// window has to follow the screen, and its own moves are undone.
TEST_F(W16LayoutTest, MapFillSavesTheRestoreRectangleAndPutsItBackOnAGrownScreen) {
  const uint16_t main = shown("QOR", kWsPopup | kWsCaption | kWsMaximize, -1, -20, 642, 501);
  W16Window* w = w16_window_record(main);
  w->restore_rect = W16Rect{100, 50, 640, 480};  // flush with the screen's right and bottom edges
  w16_set_map_fill(1);
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1) << "a shown main window is about to be filled";
  peek();
  ASSERT_EQ(w16_filled_map_window(), main);
  // The record is looked up again after the peek instead of relying on the pointer from before it.
  w = w16_window_record(main);
  EXPECT_EQ(w->style & kWsMaximize, 0u);
  // The caption style takes 1 pixel at the left, right and bottom and 20 at the top, so the window
  // overhangs the 640 x 480 screen by that much and its client area covers it exactly.
  EXPECT_EQ(str(w->window_rect), "-1,-20,641,481");
  EXPECT_EQ(str(w->client_rect), "0,0,640,480");
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 0);
  w->window_rect.right = 600;
  EXPECT_EQ(w16_native_relayout_needed(640, 480), 1) << "the filled window left its place";
  peek();
  EXPECT_EQ(str(w16_window_record(main)->window_rect), "-1,-20,641,481") << "and is put back";

  doubles().layout_width = 1024;
  doubles().layout_height = 768;
  peek();
  ASSERT_EQ(w16_screen_width(), 1024);
  w16_set_map_fill(0);
  peek();
  EXPECT_EQ(w16_filled_map_window(), 0);
  // The right edge was on 640 and the bottom on 480, so they move to 1024 and 768. The left and
  // top edges were not on the far edges and stay at 100 and 50, which stretches the window.
  EXPECT_EQ(str(rect_of(main)), "100,50,1024,768") << "edges on the old screen's edges follow the new ones";
  EXPECT_EQ(trace_of("mapfill"),
            (std::vector<std::string>{line("mapfill", 1, main, "the map window fills the screen (NATIVE-WINDOWS-08)"),
                                      line("mapfill", 0, main,
                                           "the map window back in its rectangle (NATIVE-WINDOWS-08)")}));
  EXPECT_EQ(trace_of("mapblock"),
            (std::vector<std::string>{"mapblock 0 0 the map window follows the want again"}));
}

TEST_F(W16LayoutTest, MapFillWaitsForTheCaptureAndTracesWhatItMisses) {
  w16_set_map_fill(1);
  // Two peeks without a main window must give a single line, as the same state is not traced
  // twice.
  peek();
  peek();
  EXPECT_EQ(trace_of("mapfill"),
            (std::vector<std::string>{"mapfill 2 0 no shown QOR window to fill (NATIVE-WINDOWS-08)"}))
      << "written once until a window is found";
  const uint16_t main = shown("QOR", kWsPopup, 10, 10, 100, 100);
  w16_wm.capture = main;
  peek();
  EXPECT_EQ(w16_filled_map_window(), 0);
  w16_wm.capture = 0;
  // The capture is released before the loop starts, so the second wait has the loop as its one
  // cause and is traced with its own number.
  ASSERT_EQ(w16_tracking_enter(), 1);
  peek();
  w16_tracking_leave();
  peek();
  EXPECT_EQ(w16_filled_map_window(), main);
  // A line is written when the reason for waiting changes: none, the capture with its window, a
  // system loop, and none again.
  EXPECT_EQ(trace_of("mapblock"),
            (std::vector<std::string>{
                "mapblock 0 0 the map window follows the want again",
                line("mapblock", 3, main, "the capture: the map window waits (NATIVE-WINDOWS-08)"),
                "mapblock 2 0 a system loop: the map window waits (NATIVE-WINDOWS-08)",
                "mapblock 0 0 the map window follows the want again"}));
}

// Handles are used again after a window is destroyed, so the fill stores the serial beside the
// handle. A mismatch has to answer as if nothing were filled, for the handle and for the record.
TEST_F(W16LayoutTest, AFilledWindowIsKnownByItsSerialNotItsHandle) {
  const uint16_t main = shown("QOR", kWsPopup, 10, 10, 100, 100);
  w16_set_map_fill(1);
  peek();
  ASSERT_EQ(w16_filled_map_window(), main);
  W16Window* w = w16_window_record(main);
  const uint32_t serial = w->serial;
  w->serial = serial + 1000;  // as if the handle now named a newer window
  EXPECT_EQ(w16_filled_map_window(), 0);
  EXPECT_EQ(w16_filled_map_record(), nullptr);
  w->serial = serial;
}

TEST_F(W16LayoutTest, WindowsTheHostShowsLoseTheirFrameWhileTheMapIsFilled) {
  const uint16_t map = shown("QOR", kWsPopup, 0, 0, 640, 480);
  const uint16_t status = shown("WdwStatus", kWsPopup | kWsCaption | kWsThickFrame, 10, 10, 150, 100);
  const uint16_t other = shown("Other", kWsPopup | kWsCaption, 300, 10, 150, 100);
  // The map window is on the list too, to show that being filled exempts it from losing its frame.
  doubles().shown_natively = {map, status, other};
  w16_update_native_windows();
  EXPECT_EQ(w16_window_frameless(status), 0) << "without the host's hook nothing is frameless";
  w16_host_hooks.native_window_shown = shown_natively;
  w16_update_native_windows();
  EXPECT_EQ(w16_window_frameless(status), 0) << "nor without a filled map window";

  w16_set_map_fill(1);
  peek();
  EXPECT_EQ(w16_window_frameless(map), 0) << "the filled window keeps its own frame";
  EXPECT_EQ(w16_window_frameless(status), 1);
  EXPECT_EQ(w16_window_frameless(other), 1);
  // The insets are left, top, right and bottom. The thick frame takes 3 on each side and the plain
  // border 1; the caption adds 19 at the top, giving 22 and 20.
  EXPECT_EQ(str(w16_window_record(status)->frameless_insets), "3,22,3,3");
  EXPECT_EQ(str(w16_window_record(other)->frameless_insets), "1,20,1,1");
  W16WindowInfo info;
  ASSERT_EQ(w16_window_info(status, &info), 1);
  EXPECT_EQ(info.frameless, 1);

  doubles().shown_natively = {map, other};
  // The log is cleared just before the peek, so the single message found is the one caused by
  // getting the frame back.
  clear_log();
  peek();
  EXPECT_EQ(w16_window_frameless(status), 0);
  const std::vector<std::string> status_log = log_lines({status});
  ASSERT_EQ(status_log.size(), 1u);
  EXPECT_NE(status_log[0].find(" NCPAINT"), std::string::npos) << "a window framed again paints its frame";
  // The window made last is traced first, as the walk goes from front to back. The filled map
  // window gets no line because its frame did not change.
  EXPECT_EQ(trace_of("frameless"),
            (std::vector<std::string>{line("frameless", 1, other, "the back end draws its frame (NW-09d)"),
                                      line("frameless", 1, status, "the back end draws its frame (NW-09d)"),
                                      line("frameless", 0, status, "the back end draws its frame (NW-09d)")}));
}

// A window framed again paints its frame; its procedure may destroy the next window and make a
// new one that is given the freed handle. The walk must not take the newcomer for the old window.
TEST_F(W16LayoutTest, TheFramelessWalkStopsAtAWindowWhoseHandleWasReused) {
  shown("QOR", kWsPopup, 0, 0, 640, 480);  // the map window to fill
  // Made before the window called first, so that the walk meets the other one earlier and this one
  // is destroyed before its turn.
  const uint16_t doomed = shown("Other", kWsPopup | kWsCaption, 300, 10, 150, 100);
  const uint16_t first = shown("Other", kWsPopup | kWsCaption, 10, 10, 150, 100);
  w16_host_hooks.native_window_shown = shown_natively;
  doubles().shown_natively = {first, doomed};
  w16_set_map_fill(1);
  peek();
  ASSERT_EQ(w16_window_frameless(first), 1);
  ASSERT_EQ(w16_window_frameless(doomed), 1);

  // Every never-used handle taken, so that the next window gets the one freed last.
  std::vector<uint16_t> held;
  for (uint16_t h = w16_window_handle_alloc(); h != 0; h = w16_window_handle_alloc()) held.push_back(h);
  uint16_t newcomer = 0;
  script(first, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmNcPaint || newcomer != 0) return std::nullopt;
    DestroyWindow(doomed);
    newcomer = shown("Other", kWsPopup | kWsCaption, 200, 200, 100, 100);
    return 0;
  });
  doubles().shown_natively = {doomed};  // first is framed again; the handle of doomed stays "shown"
  peek();
  for (uint16_t h : held) w16_window_handle_free(h);
  ASSERT_EQ(newcomer, doomed) << "the fixture did not reuse the handle";
  EXPECT_EQ(w16_window_frameless(first), 0);
  // The new window has a handle the host lists as shown, so a walk going by the handle alone would
  // take its frame away. The identity of the window has to be checked as well.
  EXPECT_EQ(w16_window_frameless(newcomer), 0) << "the new window was taken for the destroyed one";
}

// Switching the skin repaints every top-level frame; a procedure answering WM_NCPAINT may destroy
// the next window and make a new one under the freed handle, which the walk must not repaint.
TEST_F(W16LayoutTest, TheSkinWalkStopsAtAWindowWhoseHandleWasReused) {
  const uint16_t doomed = shown("Other", kWsPopup | kWsCaption, 300, 10, 150, 100);
  const uint16_t first = shown("Other", kWsPopup | kWsCaption, 10, 10, 150, 100);
  std::vector<uint16_t> held;
  for (uint16_t h = w16_window_handle_alloc(); h != 0; h = w16_window_handle_alloc()) held.push_back(h);
  uint16_t newcomer = 0;
  size_t created_at = 0;
  script(first, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmNcPaint || newcomer != 0) return std::nullopt;
    DestroyWindow(doomed);
    newcomer = shown("Other", kWsPopup | kWsCaption, 200, 200, 100, 100);
    // Making the window may log a frame paint of its own. The position is taken after that, so the
    // loop below looks at what the rest of the walk sent.
    created_at = user_doubles().log.size();
    return 0;
  });
  w16_set_skin(1);
  peek();
  for (uint16_t h : held) w16_window_handle_free(h);
  ASSERT_EQ(newcomer, doomed) << "the fixture did not reuse the handle";
  ASSERT_EQ(w16_skin_active(), 1);
  for (size_t i = created_at; i < user_doubles().log.size(); ++i) {
    const LoggedMessage& m = user_doubles().log[i];
    EXPECT_FALSE(m.window == newcomer && m.msg == kWmNcPaint) << "the new window was taken for the destroyed one";
  }
  // Switches the skin off again by the same request and peek, so that it does not stay on after
  // this test.
  w16_set_skin(0);
  peek();
}

// ---- the window-position patch and the side column ---------------------------------------------

TEST_F(W16LayoutTest, ThePatchStoresTheMapWindowsOwnRectangle) {
  const FarPtr record = vm_far(kVmDataSelector, 0x17B2);
  // The record holds three rectangles of four 16-bit values, at offsets 0, 8 and 16 for the map,
  // small map and status windows, followed by two more bytes. The values 1 to 12 make any changed
  // or shifted field visible.
  const uint8_t before[26] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 0xAB, 0xCD};
  w16_layout_screen_hook = save_layout;

  // The class name is in lower case here, and the window must still be recognised as the main
  // window.
  const uint16_t main = shown("qor", kWsPopup | kWsCaption, 100, 40, 500, 400);
  const uint16_t small_map = shown("WdwSmMap", kWsPopup, 0, 0, 120, 90);
  W16Window* sm = w16_window_record(small_map);
  sm->style |= kWsMinimize;
  sm->restore_rect = W16Rect{2, 3, 122, 93};
  // Filling the screen makes the window's present rectangle differ from its own one, so the test
  // can tell which of the two gets stored.
  w16_set_map_fill(1);
  peek();
  ASSERT_EQ(w16_filled_map_window(), main);
  vm_write_bytes(record, before, 26);  // after the windows: making them checks the record

  // The patch goes by the exact address and size of the record. An address 2 bytes further on and
  // a size of 24 must leave the data untouched and save no layout.
  w16_patch_window_positions(vm_far_add(record, 2), 26);
  w16_patch_window_positions(record, 24);
  uint8_t bytes[26];
  vm_read_bytes(record, bytes, 26);
  EXPECT_EQ(std::memcmp(bytes, before, 26), 0) << "another address or size is left alone";
  EXPECT_TRUE(doubles().saved_layouts.empty());

  w16_patch_window_positions(record, 26);
  const auto at = [&](uint32_t offset) { return static_cast<int16_t>(vm_read16(vm_far_add(record, offset))); };
  EXPECT_EQ(at(0), 100);
  EXPECT_EQ(at(2), 40);
  // The right and bottom edges are stored, not the width and height: 100 + 500 = 600 and 40 + 400
  // = 440.
  EXPECT_EQ(at(4), 600) << "the map window's own rectangle, not the full screen";
  EXPECT_EQ(at(6), 440);
  EXPECT_EQ(at(8), 2) << "a minimised window stores its restore rectangle";
  EXPECT_EQ(at(14), 93);
  EXPECT_EQ(at(16), 9) << "no status window: its part stays";
  vm_read_bytes(record, bytes, 26);
  EXPECT_EQ(bytes[24], 0xAB);
  EXPECT_EQ(bytes[25], 0xCD);
  // The screen size is kept along with the rectangles, and the save hook is called once with the
  // same 640 x 480.
  EXPECT_EQ(w16_layout_screen.width, 640);
  EXPECT_EQ(w16_layout_screen.height, 480);
  EXPECT_EQ(doubles().saved_layouts, (std::vector<std::pair<int32_t, int32_t>>{{640, 480}}));
}

TEST_F(W16LayoutTest, TheSideColumnIsTheWidestSideWindowOrTheLayers) {
  const uint16_t main = shown("QOR", kWsOverlappedWindow, 0, 0, 640, 480);
  const uint16_t m = main;
  EXPECT_EQ(w16_side_column_width(m), 0);
  shown("WdwSmMap", kWsPopup, 0, 0, 121, 90);
  const uint16_t status = shown("WdwStatus", kWsPopup, 0, 90, 141, 200);
  shown("Other", kWsPopup, 0, 0, 300, 90);
  // The column is the widest side window less one shared pixel: 141 gives 140 and 121 gives 120.
  // The class called Other is not a side window, so its width of 300 has no effect.
  EXPECT_EQ(w16_side_column_width(m), 140);
  w16_window_record(status)->style |= kWsMinimize;
  EXPECT_EQ(w16_side_column_width(m), 120) << "a minimised window does not count";
  shown("WdwStatus", kWsPopup, 0, 0, 600, 90);
  // A width of 600 would give 599, but the limit is 640 - 160 = 480, which keeps at least 160
  // pixels for the main window.
  EXPECT_EQ(w16_side_column_width(m), 480) << "at most the screen width less 160";

  present_routines.layers_side_column = [](int32_t* width) {
    *width = 150;
    return int32_t{1};
  };
  // The layers' answer replaces the one from the windows, which would still be 480. The main
  // window's sizing frame takes 3 pixels at the left, so 150 becomes 147.
  EXPECT_EQ(w16_side_column_width(m), 147) << "the window layers' column, less the frame";
}

}  // namespace
