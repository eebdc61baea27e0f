// Frame geometry: the border widths, the frame layout of an overlapped window, the default
// client rectangle and the default hit test.
#include <gtest/gtest.h>

#include "w16/user/w16_frame_geom.h"

namespace {

// Checks border widths, part rectangles and hit codes as pure calculations on window records built
// by hand, with no window created and nothing painted. The window() helper fills a record and
// derives its client rectangle, and the layout and hit-test functions then read that record.
// Rectangles are half-open: right and bottom lie one past the last pixel, so a window from 10 to
// 310 is 300 wide and x 310 is already outside.
bool same(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fields not passed in stay zero. The client rectangle is computed last because it depends on the
// style, rectangle and menu set before it.
W16Window window(uint32_t style, W16Rect rect, uint16_t menu = 0, uint32_t ex_style = 0) {
  W16Window w{};
  w.style = style;
  w.ex_style = ex_style;
  w.window_rect = rect;
  w.menu = menu;
  w16_default_client_rect(&w, &w.client_rect);
  return w;
}

TEST(W16FrameGeom, BorderWidthsByStyle) {
  // The dialog frame wins over the thick frame, 4 against 3. In the Windows style bits a caption
  // is border plus dialog frame, so a plain caption must not be taken for a dialog frame: it gets
  // 1.
  struct Case {
    uint32_t style, ex_style;
    int32_t border;
  } cases[] = {
      {kWsDlgFrame, 0, 4},
      {kWsCaption | kWsThickFrame, kWsExDlgModalFrame, 4},
      {kWsCaption | kWsThickFrame, 0, 3},
      {kWsDlgFrame | kWsThickFrame, 0, 4},
      {kWsBorder, 0, 1},
      {kWsCaption, 0, 1},
      {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(w16_frame_border(c.style, c.ex_style), c.border) << std::hex << c.style;
}

TEST(W16FrameGeom, OverlappedWindowOfThreeHundredByTwoHundred) {
  const W16Window w = window(kWsOverlappedWindow, W16Rect{10, 10, 310, 210});
  // The border of 3 takes 10 to 13 and the caption 19 rows, 13 to 32, where the client area
  // starts. The boxes are 18 square, which leaves the caption's last row free below them.
  EXPECT_TRUE(same(w.client_rect, W16Rect{13, 32, 307, 207}));
  W16FrameLayout f;
  w16_frame_layout(&w, &f);
  EXPECT_TRUE(same(f.inner, W16Rect{13, 13, 307, 207}));
  EXPECT_TRUE(same(f.caption, W16Rect{13, 13, 307, 32}));
  EXPECT_TRUE(same(f.system_box, W16Rect{13, 13, 31, 31}));
  EXPECT_TRUE(same(f.maximize_box, W16Rect{289, 13, 307, 31}));
  EXPECT_TRUE(same(f.minimize_box, W16Rect{271, 13, 289, 31}));
  EXPECT_TRUE(same(f.menu_bar, W16Rect{}));
  EXPECT_TRUE(same(f.size_box, W16Rect{}));

  const W16Window with_menu = window(kWsOverlappedWindow, W16Rect{10, 10, 310, 210}, 0x2040);
  EXPECT_EQ(with_menu.client_rect.top, 50);
  w16_frame_layout(&with_menu, &f);
  EXPECT_TRUE(same(f.menu_bar, W16Rect{13, 32, 307, 50}));
  // A child's menu argument is its id: no menu bar.
  EXPECT_EQ(window(kWsChild | kWsCaption, W16Rect{0, 0, 100, 100}, 5).client_rect.top, 20);
}

TEST(W16FrameGeom, ScrollBarsSizeBoxAndSmallWindows) {
  const W16Window w = window(kWsBorder | kWsVScroll | kWsHScroll, W16Rect{0, 0, 100, 80});
  // Inside the border of 1 the window spans 1 to 99 by 1 to 79. Each bar takes 16, so the client
  // area ends at 83 and 63.
  EXPECT_TRUE(same(w.client_rect, W16Rect{1, 1, 83, 63}));
  W16FrameLayout f;
  w16_frame_layout(&w, &f);
  EXPECT_TRUE(same(f.vscroll, W16Rect{83, 1, 99, 63}));
  EXPECT_TRUE(same(f.hscroll, W16Rect{1, 63, 83, 79}));
  EXPECT_TRUE(same(f.size_box, W16Rect{83, 63, 99, 79}));
  EXPECT_TRUE(same(f.caption, W16Rect{}));

  // Too small for its frame: the client rectangle is empty at its top-left corner.
  EXPECT_TRUE(same(window(kWsOverlappedWindow, W16Rect{0, 0, 10, 10}).client_rect, W16Rect{3, 22, 7, 22}));
  // A minimised window has no frame.
  const W16Window icon = window(kWsOverlappedWindow | kWsMinimize, W16Rect{16, 420, 48, 452});
  EXPECT_TRUE(same(icon.client_rect, icon.window_rect));
  w16_frame_layout(&icon, &f);
  EXPECT_TRUE(same(f.inner, icon.window_rect));
  EXPECT_TRUE(same(f.caption, W16Rect{}));
}

TEST(W16FrameGeom, HitTestsOfAThickFrameAndADialogFrame) {
  const W16Window w = window(kWsOverlappedWindow | kWsVScroll | kWsHScroll, W16Rect{10, 10, 310, 210}, 0x2040);
  // Corners reach 18 pixels along each edge: x 27 is still top left, 28 is top; on the right 292
  // is corner and 291 is not.
  struct Case {
    int32_t x, y;
    int16_t code;
  } cases[] = {
      {9, 50, kHtNowhere},         {310, 50, kHtNowhere},        {100, 100, kHtClient},
      {10, 10, kHtTopLeft},        {27, 10, kHtTopLeft},         {10, 27, kHtTopLeft},
      {28, 10, kHtTop},            {10, 28, kHtLeft},            {292, 11, kHtTopRight},
      {309, 27, kHtTopRight},      {309, 28, kHtRight},          {309, 192, kHtBottomRight},
      {292, 209, kHtBottomRight},  {291, 209, kHtBottom},        {27, 209, kHtBottomLeft},
      {12, 192, kHtBottomLeft},    {20, 20, kHtSysMenu},         {280, 20, kHtReduce},
      {300, 20, kHtZoom},          {150, 20, kHtCaption},        {150, 40, kHtMenu},
      {300, 100, kHtVScroll},      {100, 200, kHtHScroll},       {300, 200, kHtGrowBox},
  };
  for (const Case& c : cases) EXPECT_EQ(w16_nc_hit_test(&w, c.x, c.y), c.code) << c.x << "," << c.y;

  // A dialog frame does not size: every border pixel is plain border.
  const W16Window dialog = window(kWsDlgFrame | kWsThickFrame, W16Rect{0, 0, 100, 100});
  for (const auto& [x, y] : {std::pair{0, 0}, {3, 50}, {99, 99}, {50, 96}}) {
    EXPECT_EQ(w16_nc_hit_test(&dialog, x, y), kHtBorder) << x << "," << y;
  }
  // The border of 4 covers 0 to 3, so this is the first client pixel.
  EXPECT_EQ(w16_nc_hit_test(&dialog, 4, 4), kHtClient);
  const W16Window icon = window(kWsOverlappedWindow | kWsMinimize, W16Rect{16, 420, 48, 452});
  // An icon's client rectangle equals its window rectangle, so the minimised case has to be
  // decided before the client test, which would otherwise claim this point.
  EXPECT_EQ(w16_nc_hit_test(&icon, 20, 430), kHtCaption);
}

}  // namespace
