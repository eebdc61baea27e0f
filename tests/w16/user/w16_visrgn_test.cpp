// Visible and clip regions from the window tree: what covers a window (top-level windows above,
// siblings under WS_CLIPSIBLINGS, children under WS_CLIPCHILDREN, frameless content, menu
// overlays), what empties a region, the queries' outputs, and drawing through a window DC.
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_visrgn.h"
#include "w16_user_fixture.h"

namespace {

std::vector<std::string> rects_of(const W16Region& r) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < r.count; ++i) {
    const W16Rect& q = r.rects[i];
    out.push_back(std::to_string(q.left) + "," + std::to_string(q.top) + "," + std::to_string(q.right) + "," +
                  std::to_string(q.bottom));
  }
  return out;
}
using Rects = std::vector<std::string>;

class W16VisRgn : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    register_class({.name = "W"});
  }
  void TearDown() override {
    w16_menu_overlays = W16MenuOverlays{};
    W16UserTest::TearDown();
  }
  // Borderless, so the client rectangle is the window rectangle.
  static uint16_t top(int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t more = 0) {
    return create("W", "", kWsPopup | kWsVisible | more, x, y, cx, cy);
  }
  static uint16_t child(uint16_t parent, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t more = 0) {
    return create("W", "", kWsChild | kWsVisible | more, x, y, cx, cy, parent);
  }
  static Rects client(uint16_t h) {
    int32_t x = 0, y = 0;
    W16Region r{};
    EXPECT_EQ(w16_client_region(h, &x, &y, &r), 0);
    return rects_of(r);
  }
  static Rects window(uint16_t h) {
    W16Region r{};
    EXPECT_EQ(w16_window_region(h, &r), 0);
    return rects_of(r);
  }
};

TEST_F(W16VisRgn, TopLevelWindowsAboveCutHolesInTheirOrder) {
  const uint16_t low = top(0, 0, 200, 100);
  const uint16_t middle = top(50, 20, 50, 40);
  const uint16_t hidden = create("W", "", kWsPopup, 0, 0, 640, 480);  // above all, but not shown
  const uint16_t corner = top(600, 400, 100, 100);  // reaches off the screen, misses low
  EXPECT_EQ(client(low), (Rects{"0,0,200,20", "0,60,200,100", "0,20,50,60", "100,20,200,60"}));
  EXPECT_EQ(client(corner), (Rects{"600,400,640,480"}));
  EXPECT_EQ(window(hidden), Rects{});
  // Raised, the low window has its whole rectangle and the one it now covers has nothing.
  w16_raise_window(low);
  EXPECT_EQ(client(low), (Rects{"0,0,200,100"}));
  EXPECT_EQ(client(middle), Rects{});
}

TEST_F(W16VisRgn, EmptyUnlessTheWindowAndItsAncestorsAreShown) {
  const uint16_t parent = top(0, 0, 300, 300);
  const uint16_t c = child(parent, 10, 10, 50, 50);
  const uint16_t grandchild = child(c, 0, 0, 20, 20);
  EXPECT_EQ(client(grandchild), (Rects{"10,10,30,30"}));

  w16_window_record(c)->visible = 0;  // a hidden parent
  EXPECT_EQ(client(grandchild), Rects{});
  EXPECT_EQ(client(c), Rects{});
  w16_window_record(c)->visible = 1;

  // A minimised ancestor empties its descendants; the minimised window keeps its (icon) rectangle.
  W16Window* p = w16_window_record(parent);
  p->style |= kWsMinimize;
  p->window_rect = p->client_rect = W16Rect{16, 420, 48, 452};
  EXPECT_EQ(client(c), Rects{});
  EXPECT_EQ(client(grandchild), Rects{});
  EXPECT_EQ(window(parent), (Rects{"16,420,48,452"}));
}

TEST_F(W16VisRgn, ChildrenAreCutByAncestorsAndBySiblingsOnlyWithClipSiblings) {
  const uint16_t parent = top(100, 100, 300, 300);
  const uint16_t a = child(parent, 10, 10, 100, 100);  // topmost child
  const uint16_t b = child(parent, 50, 50, 100, 100);  // below a
  const uint16_t wide = child(parent, 250, 250, 200, 200);
  // Without WS_CLIPSIBLINGS both draw into the overlap.
  EXPECT_EQ(client(a), (Rects{"110,110,210,210"}));
  EXPECT_EQ(client(b), (Rects{"150,150,250,250"}));
  w16_window_record(b)->style |= kWsClipSiblings;
  EXPECT_EQ(client(b), (Rects{"150,210,250,250", "210,150,250,210"}));
  // Siblings above count only when they are shown; the upper sibling never loses to a lower one.
  w16_window_record(a)->visible = 0;
  EXPECT_EQ(client(b), (Rects{"150,150,250,250"}));
  w16_window_record(a)->visible = 1;
  w16_window_record(a)->style |= kWsClipSiblings;
  EXPECT_EQ(client(a), (Rects{"110,110,210,210"}));
  // The parent's client area bounds a child; the top-level windows above the parent cut it too.
  EXPECT_EQ(client(wide), (Rects{"350,350,400,400"}));
  top(0, 0, 380, 370);
  EXPECT_EQ(client(wide), (Rects{"350,370,400,400", "380,350,400,370"}));
}

TEST_F(W16VisRgn, ClipChildrenHolesAndTheClipListsExceptions) {
  const uint16_t parent = top(0, 0, 200, 200, kWsClipChildren);
  const uint16_t c = child(parent, 10, 10, 20, 20);
  const uint16_t hidden = create("W", "", kWsChild, 100, 100, 20, 20, parent);
  const Rects holed{"0,0,200,10", "0,30,200,200", "0,10,10,30", "30,10,200,30"};
  EXPECT_EQ(client(parent), holed);
  // The whole-window region never cuts the children.
  EXPECT_EQ(window(parent), (Rects{"0,0,200,200"}));

  uint16_t list[] = {0, c};
  int32_t x = -1, y = -1;
  W16Region r{};
  ASSERT_EQ(w16_clip_region(parent, 1, list, 2, &x, &y, &r), 0);
  EXPECT_EQ(rects_of(r), (Rects{"0,0,200,200"}));
  ASSERT_EQ(w16_clip_region(parent, 1, list, -3, &x, &y, &r), 0);  // a negative count lists none
  EXPECT_EQ(rects_of(r), holed);
  ASSERT_EQ(w16_clip_region(parent, 0, nullptr, 0, &x, &y, &r), 0);  // the window rectangle keeps children
  EXPECT_EQ(rects_of(r), (Rects{"0,0,200,200"}));

  // Without WS_CLIPCHILDREN the parent's client region covers its children.
  w16_window_record(parent)->style &= ~kWsClipChildren;
  EXPECT_EQ(client(parent), (Rects{"0,0,200,200"}));
  EXPECT_NE(hidden, 0);
}

TEST_F(W16VisRgn, FramelessWindowsHideOnlyTheirContent) {
  const uint16_t low = top(0, 0, 300, 300);
  const uint16_t fl = top(100, 100, 100, 100);
  W16Window* w = w16_window_record(fl);
  w->frameless = 1;
  w->frameless_insets = W16Rect{4, 20, 4, 4};
  EXPECT_EQ(client(low), (Rects{"0,0,300,120", "0,196,300,300", "0,120,104,196", "196,120,300,196"}));
  // Its own region is its content; the clip region leaves that cut out.
  EXPECT_EQ(window(fl), (Rects{"104,120,196,196"}));
  int32_t x = 0, y = 0;
  W16Region r{};
  ASSERT_EQ(w16_clip_region(fl, 0, nullptr, 0, &x, &y, &r), 0);
  EXPECT_EQ(rects_of(r), (Rects{"100,100,200,200"}));
  // Insets larger than the window give an empty content rectangle at its corner.
  w->frameless_insets = W16Rect{80, 90, 80, 90};
  const W16Rect content = w16_frameless_content_rect(w);
  EXPECT_TRUE(same_rect(content, W16Rect{180, 190, 180, 190}));
  EXPECT_EQ(window(fl), Rects{});
}

TEST_F(W16VisRgn, MenuOverlaysAreCutFromVisibleRegionsOnly) {
  const uint16_t h = top(0, 0, 200, 200);
  w16_menu_overlays.count = 2;
  w16_menu_overlays.rects[0] = W16Rect{50, 0, 100, 100};
  w16_menu_overlays.rects[1] = W16Rect{100, 2, 102, 102};  // its right shadow strip
  EXPECT_EQ(client(h), (Rects{"0,102,200,200", "0,100,100,102", "102,100,200,102", "0,0,50,100", "100,0,200,2",
                              "102,2,200,100"}));
  W16Region r{};
  int32_t x = 0, y = 0;
  ASSERT_EQ(w16_clip_region(h, 1, nullptr, 0, &x, &y, &r), 0);
  EXPECT_EQ(rects_of(r), (Rects{"0,0,200,200"}));
  // The window manager's reset empties the list.
  w16_register_standard_classes();
  EXPECT_EQ(w16_menu_overlays.count, 0);
}

TEST_F(W16VisRgn, QueriesOfADyingOrDeadWindow) {
  const uint16_t h = top(10, 20, 100, 100);
  w16_window_record(h)->being_destroyed = 1;
  int32_t x = -1, y = -1;
  W16Region r{};
  r.count = 5;
  ASSERT_EQ(w16_visible_region(h, &x, &y, &r), 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(r.count, 0);
  r.count = 5;
  ASSERT_EQ(w16_window_region(h, &r), 0);
  EXPECT_EQ(r.count, 0);
  r.count = 5;
  ASSERT_EQ(w16_clip_region(h, 0, nullptr, 0, &x, &y, &r), 0);
  EXPECT_EQ(r.count, 0);
  // A window DC keeps drawing while its window is being destroyed.
  ASSERT_EQ(w16_client_region(h, &x, &y, &r), 0);
  EXPECT_EQ(rects_of(r), (Rects{"10,20,110,120"}));

  // Dead handles answer -1 and leave every output alone.
  r.count = 7;
  x = y = 99;
  EXPECT_EQ(w16_client_region(0x2FFE, &x, &y, &r), -1);
  EXPECT_EQ(w16_visible_region(0x2FFE, &x, &y, &r), -1);
  EXPECT_EQ(w16_window_region(0x2FFE, &r), -1);
  EXPECT_EQ(w16_clip_region(0x2FFE, 1, nullptr, 0, &x, &y, &r), -1);
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 99);
}

TEST_F(W16VisRgn, TooManyHolesCollapseToTheBoundingBox) {
  const uint16_t low = top(0, 0, 400, 400);
  // A 20 x 20 grid of separate 4 x 4 windows over it: each hole splits a rectangle.
  for (int16_t i = 0; i < 400; ++i) {
    top(static_cast<int16_t>(10 + 19 * (i % 20)), static_cast<int16_t>(10 + 19 * (i / 20)), 4, 4);
  }
  W16Region r{};
  int32_t x = 0, y = 0;
  ASSERT_EQ(w16_client_region(low, &x, &y, &r), 0);
  EXPECT_EQ(W16GraphicsTest::log_lines(host_, kW16RegionOverflowText), 1u);
  EXPECT_LE(r.count, kW16RegionCapacity);
  // The topmost windows are cut first, so their holes went into the box; the last ones stay cut.
  EXPECT_TRUE(w16_region_contains(&r, 10 + 19 * 19 + 1, 10 + 19 * 19 + 1));
  EXPECT_FALSE(w16_region_contains(&r, 11, 11));
}

TEST_F(W16VisRgn, AWindowDcDrawsOnlyWhereItsWindowShows) {
  const uint16_t low = top(0, 0, 100, 100);
  top(40, 40, 20, 20);
  const uint16_t dc = GetDC(low);
  ASSERT_NE(dc, 0);
  const FarPtr rect = block(8);
  w16_write_far_rect(rect, W16Rect{0, 0, 100, 100});
  FillRect(dc, rect, w16_stock_handle(kW16WhiteBrush));
  ReleaseDC(low, dc);
  const uint8_t* px = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  EXPECT_EQ(px[10 * pitch + 10], 255);
  EXPECT_EQ(px[50 * pitch + 50], 0);  // under the window above
  EXPECT_EQ(px[99 * pitch + 99], 255);
  EXPECT_EQ(px[100 * pitch + 100], 0);
}

}  // namespace
