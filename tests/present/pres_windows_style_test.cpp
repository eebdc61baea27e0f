// The Windows style end to end: w16 draws (FillRect, BitBlt, TextOut, AnimatePalette), its flush
// hands the screen to the controller, and the host frame must equal the frame scaler applied to
// the palette conversion of w16's screen, byte for byte, in several host frame sizes and modes.
#include <gtest/gtest.h>

#include <cstring>

#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/pres_show.h"
#include "present/present_routines.h"
#include "support/present_fakes.h"
#include "w16/w16_drawing_fixture.h"

namespace {

class PresWindowsStyle : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    pres_controller_clear();
    pres_init();
    present_install_routines();
    presents_.reason_query = pres_present_reason;
    add_font(small_spec());
    dc_ = GetDC(0);
    select_font(dc_, "Small", 4);
    SetTextColor(dc_, 0xFFFFFF);
    SetBkColor(dc_, 0x000000);
  }
  void TearDown() override {
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    present_routines = PresentRoutines{};
    W16DrawingTest::TearDown();
  }

  void host_frame(int32_t w, int32_t h) {
    host_.assign(static_cast<size_t>(w) * h, 0x00ABCDEF);
    pres_set_host_frame(host_.data(), w, h);
  }

  // The screen through the palette, then through a scaler of its own for the host frame.
  std::vector<uint32_t> expected(int32_t mode, int32_t filter, ViewMapping* view) const {
    const int32_t sw = w16_screen_width(), sh = w16_screen_height();
    const uint8_t* px = w16_screen_pixels();
    const uint8_t* pal = w16_screen_palette();
    std::vector<uint32_t> picture(static_cast<size_t>(sw) * sh);
    for (size_t i = 0; i < picture.size(); ++i) {
      const uint8_t* c = pal + 3 * px[i];
      picture[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    }
    const int32_t w = pres_ctl.host_w, h = pres_ctl.host_h;
    pres_view_setup(view, w, h, sw, sh, mode, filter, 0);
    PresScaler scaler{};
    pres_scaler_prepare(&scaler, view);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0x00777777);
    Rect written{};
    pres_scale_frame(&scaler, picture.data(), out.data(), nullptr, &written);
    pres_scaler_reset(&scaler);
    return out;
  }

  int16_t text_out(int16_t x, int16_t y, const std::string& s) {
    return TextOut(dc_, x, y, far_text(s), static_cast<int16_t>(s.size()));
  }

  HostPresentRecorder presents_;
  std::vector<uint32_t> host_;
  uint16_t dc_ = 0;
};

TEST_F(PresWindowsStyle, DrawingAndAFlushReachTheHostFrameExactly) {
  const struct {
    int32_t w, h, mode, filter;
    bool border;
  } cases[] = {
      {1280, 960, 0, 0, false},  // integer x2
      {1920, 1080, 0, 0, true},  // integer x2 with a border
      {1920, 1080, 1, 1, true},  // sharp fit
      {800, 600, 1, 0, false},   // nearest fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.mode << " filter " << c.filter);
    clear_screen(3);
    w16_mark_screen_dirty(W16Rect{0, 0, 640, 480});
    pres_set_scaling(c.mode, c.filter, 0);
    host_frame(c.w, c.h);

    ASSERT_EQ(FillRect(dc_, far_rect(W16Rect{20, 30, 220, 130}), GetStockObject(kW16WhiteBrush)), 1);
    ASSERT_EQ(FillRect(dc_, far_rect(W16Rect{100, 200, 600, 470}), GetStockObject(1)), 1);
    ASSERT_EQ(text_out(40, 50, "ABxAB"), 1);
    ASSERT_EQ(BitBlt(dc_, 300, 10, 150, 120, dc_, 10, 20, kW16SrcCopy), 1);
    w16_flush_screen(1);
    ViewMapping view{};
    std::vector<uint32_t> want = expected(c.mode, c.filter, &view);
    EXPECT_TRUE(host_ == want) << "after the first flush";
    if (c.border) {
      EXPECT_GT(view.out_x + view.out_y, 0);
      EXPECT_EQ(host_[0], 0u) << "the border is black";
      EXPECT_EQ(host_.back(), 0u);
    }

    // A later, partial frame.
    const size_t before = presents_.presents.size();
    ASSERT_EQ(text_out(500, 400, "xx"), 1);
    ASSERT_EQ(FillRect(dc_, far_rect(W16Rect{5, 5, 9, 9}), GetStockObject(kW16BlackBrush)), 1);
    w16_flush_screen(1);
    want = expected(c.mode, c.filter, &view);
    EXPECT_TRUE(host_ == want) << "after a partial frame";
    ASSERT_GT(presents_.presents.size(), before);
    for (size_t i = before; i < presents_.presents.size(); ++i) {
      // The damage starts at (5, 5) and ends above row 410: the rest of the frame is not shown again.
      const Rect& r = presents_.presents[i].rect;
      EXPECT_GT(r.x0, view.out_x);
      EXPECT_GT(r.y0, view.out_y);
      EXPECT_LT(r.y1, view.out_y + view.out_h * 410 / 480 + 2);
      EXPECT_EQ(presents_.presents[i].reason, kPresentCoreFrame);
    }
  }
}

TEST_F(PresWindowsStyle, EachStepOfAPaletteCycleIsConvertedExactlyAndOnlyItsPixelsShown) {
  host_frame(1280, 960);
  // Four reserved entries (screen indexes 10 to 13) used by three small areas.
  std::vector<std::array<uint8_t, 4>> entries;
  for (uint8_t i = 0; i < 4; ++i) entries.push_back({static_cast<uint8_t>(40 * i), 100, 200, kW16PcReserved});
  const uint16_t pal = CreatePalette(logpalette(entries));
  SelectPalette(dc_, pal, 0);
  ASSERT_EQ(RealizePalette(dc_), 4);
  uint8_t* px = w16_screen_pixels();
  const W16Rect areas[] = {{50, 60, 58, 64}, {300, 200, 304, 210}, {310, 205, 320, 212}};
  for (int32_t a = 0; a < 3; ++a) {
    for (int32_t y = areas[a].top; y < areas[a].bottom; ++y)
      for (int32_t x = areas[a].left; x < areas[a].right; ++x) px[y * 640 + x] = static_cast<uint8_t>(10 + (x + a) % 4);
    w16_mark_screen_dirty(areas[a]);
  }
  w16_flush_screen(1);
  ViewMapping view{};
  ASSERT_TRUE(host_ == expected(0, 0, &view));

  const FarPtr colours = block(16);
  for (int32_t step = 1; step <= 4; ++step) {
    for (int32_t i = 0; i < 4; ++i) {
      const auto& e = entries[static_cast<size_t>((i + step) % 4)];
      for (uint32_t k = 0; k < 4; ++k) vm_write8(vm_far_add(colours, 4 * static_cast<uint32_t>(i) + k), e[k]);
    }
    const size_t before = presents_.presents.size();
    AnimatePalette(pal, 0, 4, colours);
    EXPECT_TRUE(host_ == expected(0, 0, &view)) << "step " << step;
    ASSERT_GT(presents_.presents.size(), before) << "step " << step;
    for (size_t i = before; i < presents_.presents.size(); ++i) {
      const Rect& r = presents_.presents[i].rect;
      EXPECT_TRUE(r.x0 >= 100 && r.y0 >= 120 && r.x1 <= 640 && r.y1 <= 424) << "step " << step << ": " << r.x0
                                                                             << "," << r.y0 << "," << r.x1 << ","
                                                                             << r.y1;
    }
  }
}

}  // namespace
