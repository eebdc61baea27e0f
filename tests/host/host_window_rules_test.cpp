// The host window's size, placement and refresh decisions over made-up desktops.
#include <gtest/gtest.h>

#include "host/host_window_rules.h"

namespace {

// An overlapped window's frame at 96 DPI without a menu adds this much to the client area.
constexpr int32_t kFrameW = 16;
constexpr int32_t kFrameH = 39;
constexpr int32_t kCaption = 31;

TEST(HostWindowRules, ScaleIsTheLargestThatFitsTheWorkArea) {
  struct Case {
    int32_t work_w, work_h, scale;
  } cases[] = {
      {1920, 1040, 2},  // 1296 x 999 fits, 1936 x 1479 does not
      {1280, 1024, 1},  // 1280 x 960 needs 1296 wide
      {1296, 999, 2},   // exactly fits
      {1295, 999, 1},
      {5200, 3900, 8},  // never above 8
      {640, 480, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_choose_scale(c.work_w, c.work_h, kFrameW, kFrameH), c.scale) << c.work_w << "x" << c.work_h;
  }
}

TEST(HostWindowRules, VisibilityNeedsEnoughOfTheCaptionStripOnAMonitor) {
  const Rect monitor{0, 0, 1920, 1040};
  struct Case {
    Rect r;
    int32_t caption;
    int32_t visible;
    const char* what;
  } cases[] = {
      {{100, 100, 900, 700}, kCaption, 1, "wholly inside"},
      {{1858, 100, 2658, 700}, kCaption, 1, "62 = 2c columns of the caption left on the monitor"},
      {{1859, 100, 2659, 700}, kCaption, 0, "61 columns are too few"},
      {{100, -15, 900, 585}, kCaption, 1, "16 of 31 caption rows, half rounded up"},
      {{100, -16, 900, 584}, kCaption, 0, "15 rows are too few"},
      {{100, 1039, 900, 1639}, kCaption, 0, "one caption row left"},
      {{1900, 100, 1950, 400}, kCaption, 0, "narrow window: its whole width must show"},
      {{1870, 100, 1920, 400}, kCaption, 1, "narrow window wholly on the monitor"},
      {{1919, 1039, 2500, 1500}, 0, 1, "no caption height: one pixel is enough"},
      {{1920, 1039, 2500, 1500}, 0, 0, "not even one pixel"},
      {{100, 100, 100, 700}, kCaption, 0, "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(host_rect_visible(c.r, c.caption, &monitor, 1), c.visible) << c.what;

  const Rect two[] = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
  EXPECT_EQ(host_rect_visible(Rect{2000, 100, 2800, 700}, kCaption, two, 2), 1) << "on the second monitor";
  EXPECT_EQ(host_rect_visible(Rect{100, 100, 900, 700}, kCaption, nullptr, 0), 0) << "no monitors";
}

class HostPlacementTest : public ::testing::Test {
 protected:
  Rect monitors_[1] = {{0, 0, 1920, 1040}};
  HostPlacementInput in_{Rect{0, 0, 1920, 1040}, 1296, 999, 0, Rect{}, 3840, 2160, kCaption, monitors_, 1};
};

TEST_F(HostPlacementTest, WithoutASavedRectangleTheWindowIsCentred) {
  const HostPlacement p = host_place_window(in_);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.rect.x0, 312);
  EXPECT_EQ(p.rect.y0, 20);
  EXPECT_EQ(p.rect.x1, 312 + 1296);
  in_.window_height = 1200;  // taller than the work area: starts at its top
  EXPECT_EQ(host_place_window(in_).rect.y0, 0);
  EXPECT_EQ(host_place_window(in_).rect.x0, 312);
}

TEST_F(HostPlacementTest, SavedRectangleIsKeptOnlyWhereItCanBeReached) {
  in_.use_saved = 1;
  struct Case {
    Rect saved;
    Rect want;
    int32_t kind;
    const char* what;
  } cases[] = {
      {{200, 150, 1000, 750}, {200, 150, 1000, 750}, 1, "visible: exactly"},
      {{2200, 150, 3000, 750}, {0, 0, 800, 600}, 2, "on a monitor that is gone: its size at the corner"},
      {{-100, -50, 2100, 1400}, {0, 0, 1296, 999}, 2, "larger than the work area: min(W, work)"},
      {{300, 300, 300, 900}, {0, 0, 1296, 999}, 2, "no width"},
  };
  for (const Case& c : cases) {
    in_.saved = c.saved;
    const HostPlacement p = host_place_window(in_);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    EXPECT_EQ(p.rect.x0, c.want.x0) << c.what;
    EXPECT_EQ(p.rect.y0, c.want.y0) << c.what;
    EXPECT_EQ(p.rect.x1, c.want.x1) << c.what;
    EXPECT_EQ(p.rect.y1, c.want.y1) << c.what;
  }
  // Wider than the system lets a window be tracked: not taken as it is, even though visible.
  in_.saved = Rect{10, 10, 1010, 610};
  in_.max_track_width = 900;
  EXPECT_EQ(host_place_window(in_).kind, 2);
  in_.max_track_width = 0;  // no limit
  EXPECT_EQ(host_place_window(in_).kind, 1);
}

TEST_F(HostPlacementTest, ThePlacedWindowIsMovedBackWhenItEndsUpOutOfReach) {
  const HostPlacement placed = host_place_window(in_);
  const HostPlacement same = host_place_check(in_, placed, placed.rect);
  EXPECT_EQ(same.kind, 0);
  const HostPlacement back = host_place_check(in_, placed, Rect{5000, 5000, 5800, 5600});
  EXPECT_EQ(back.kind, 3);
  EXPECT_EQ(back.rect.x0, 0);
  EXPECT_EQ(back.rect.x1, 800);
  EXPECT_EQ(back.rect.y1, 600);
  in_.monitor_count = 0;  // nothing known about the monitors: no check
  EXPECT_EQ(host_place_check(in_, placed, Rect{5000, 5000, 5800, 5600}).kind, 0);
}

TEST(HostWindowRules, RefreshPeriodRoundsToTheNearestMicrosecond) {
  EXPECT_EQ(host_refresh_period_us(60), 16667u);
  EXPECT_EQ(host_refresh_period_us(144), 6944u);
  EXPECT_EQ(host_refresh_period_us(75), 13333u);
  EXPECT_EQ(host_refresh_period_us(1), 16667u);
  EXPECT_EQ(host_refresh_period_us(0), 16667u);
}

}  // namespace
