// The host's questions and w16's frame inputs: the kept frame parts, clicks through a magnified
// popup, the native panel's picture at the tool factor, the Modern pointer and who takes input.
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_routines.h"
#include "host/host_present.h"
#include "modern/modern_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_queries.h"
#include "present/pres_siblings.h"
#include "present/pres_show.h"
#include "support/host_double.h"
#include "w16/user/w16_window.h"

namespace {

class PresQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    pres_controller_clear();
    pres_init();
  }
  void TearDown() override {
    // The controller keeps a pointer to the frame, and the panel test's vector is gone once its
    // body ends, so the pointer is dropped first.
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    // The tables are global. Resetting them removes the hooks that the tests installed.
    modern_routines = ModernRoutines{};
    dos_routines = DosRoutines{};
    pres_host_slots = PresHostSlots{};
    host_present_routines = HostPresentRoutines{};
  }
  HostDouble host;
};

TEST_F(PresQueries, FrameAndPopupPartsKeepWhatTheFrameCanUse) {
  // Thirteen is one more than the popup list takes. Each rectangle's x0 is its own index, so a
  // kept entry shows where it came from.
  Rect rects[13];
  for (int32_t i = 0; i < 13; ++i) rects[i] = Rect{i, 0, i + 1, 1};
  // Eleven parts are cut to the first eight, and a negative count is treated as zero.
  pres_set_frame_parts(rects, 11, 1);
  EXPECT_EQ(pres_ctl.reported_count, 8);
  EXPECT_EQ(pres_ctl.reported_parts[7].x0, 7);
  EXPECT_EQ(pres_ctl.exact, 1);
  EXPECT_EQ(pres_ctl.reported, 1);
  pres_set_frame_parts(rects, -3, 0);
  EXPECT_EQ(pres_ctl.reported_count, 0);
  EXPECT_EQ(pres_ctl.exact, 0);

  const Rect further{5, 6, 7, 8};
  // The boxes start one entry later than the parts, so a first box with x0 of 1 shows that the two
  // arrays are not mixed up.
  pres_set_popup_parts(rects, rects + 1, 12, &further);
  EXPECT_EQ(pres_ctl.popup_count, 12);
  EXPECT_EQ(pres_ctl.popup_boxes[0].x0, 1);
  EXPECT_EQ(pres_ctl.popup_further.y1, 8);
  // Unlike frame parts, popup parts are not cut: one too many, or no further rectangle, marks the
  // whole set invalid with -1. A shortened popup list is never kept.
  pres_set_popup_parts(rects, rects, 13, &further);
  EXPECT_EQ(pres_ctl.popup_count, -1);
  pres_set_popup_parts(rects, rects, 2, nullptr);
  EXPECT_EQ(pres_ctl.popup_count, -1);
  Rect u{};
  EXPECT_EQ(pres_frame_parts_union(&u), 0) << "no frame parts are valid yet";
}

TEST_F(PresQueries, ClicksThroughAMagnifiedPopup) {
  const Rect popup{100, 100, 200, 150};
  pres_mag_setup(&pres_mag_set.popup, &popup, 150, 125, 640, 480, 2);
  ASSERT_EQ(pres_mag_set.popup.factor, 2);
  const Magnifier& m = pres_mag_set.popup;
  int32_t gx = 0, gy = 0;
  // The click lands on the popup's own pixel (120, 110).
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 0), 1);
  EXPECT_EQ(gx, 120);
  EXPECT_EQ(gy, 110);
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 - 1, m.mag_y0, &gx, &gy, 0), 0) << "outside the output";
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 - 1, m.mag_y0, &gx, &gy, 1), 1) << "asked for the popup: any point";
  // The mask covers output offsets 40-60 by 20-30, so it contains the point clicked before, and
  // the same click now misses the popup.
  pres_mag_set.masks[0] = Rect{m.mag_x0 + 40, m.mag_y0 + 20, m.mag_x0 + 60, m.mag_y0 + 30};
  pres_mag_set.mask_count = 1;
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 0), 0) << "a mask window over the popup";
  pres_mag_set.mask_count = 0;

  // Holds are counted: after two holds and one release the popup is still held, and even the flag
  // that accepts any point does not get past that.
  pres_popup_hold(1);
  pres_popup_hold(1);
  pres_popup_hold(0);
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 0), 0) << "held";
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 1), 0);
  pres_popup_hold(0);
  // This release has no matching hold. If the count went to -1, a later hold would only bring it
  // back to 0 and have no effect.
  pres_popup_hold(0);
  EXPECT_EQ(pres_ctl.popup_hold, 0) << "never below 0";
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 0), 1);

  // The rectangle is rewritten in output pixels: 110 lies 10 pixels inside the popup, which
  // becomes 20 at factor 2.
  Rect r{110, 110, 120, 120};
  EXPECT_EQ(pres_rect_in_scaled_popup(&r), 1);
  EXPECT_EQ(r.x0, m.mag_x0 + 20);
  // Starts at 90, left of the popup's edge at 100. A rectangle only partly inside is refused.
  Rect across{90, 110, 120, 120};
  EXPECT_EQ(pres_rect_in_scaled_popup(&across), 0);

  pres_mag_sets_clear();
  EXPECT_EQ(pres_popup_to_game(m.mag_x0 + 41, m.mag_y0 + 21, &gx, &gy, 1), 0) << "factor 1: nothing is mapped";
}

TEST_F(PresQueries, PanelsShowThePictureAtTheToolFactor) {
  Surface* s = pres_windows_frame();
  // Each pixel holds its own index, so a value read from the panel tells exactly which source
  // pixel it was taken from.
  for (int32_t i = 0; i < 640 * 480; ++i) s->pixels[i] = static_cast<uint32_t>(i);
  std::vector<uint32_t> frame(640 * 480);
  pres_set_one_to_one(1);
  int32_t w = 0, h = 0;
  pres_hold_game(2726, 1600, &w, &h);
  pres_set_tool_scale(2);
  pres_set_host_frame(frame.data(), 640, 480);
  ASSERT_NE(pres_view(), nullptr);
  const Rect panel{100, 50, 300, 200};
  std::vector<uint32_t> pixels(200 * 150);
  // Panel rows are 200 pixels long, the panel's width, while src counts in the surface's rows of
  // 640.
  auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * 200 + x]; };
  auto src = [](int32_t x, int32_t y) { return static_cast<uint32_t>(y * 640 + x); };

  ASSERT_EQ(pres_render_panel(0, &panel, pixels.data()), 1);
  EXPECT_EQ(at(0, 0), src(100, 50)) << "tool factor 1 without the 68000 window mode";
  EXPECT_EQ(at(1, 0), src(101, 50));

  // The scale of 2 was set before the first render but has no effect until the layout is marked
  // this way.
  pres_ctl.laid_window_68k = 1;  // the layout made in the 68000 window mode
  ASSERT_EQ(pres_tool_factor(), 2);
  ASSERT_EQ(pres_render_panel(1, &panel, pixels.data()), 1);
  EXPECT_EQ(at(0, 0), src(100, 50)) << "the panel's corner is the origin";
  EXPECT_EQ(at(1, 1), src(100, 50));
  EXPECT_EQ(at(2, 0), src(101, 50)) << "twice as large";
  // The last pixel (199, 149) halves to (99, 74), and with the panel's corner (100, 50) that is
  // source pixel (199, 124).
  EXPECT_EQ(at(199, 149), src(199, 124));

  // Panel numbers 0 and 1 are accepted. Number 2 and an empty rectangle are both refused.
  EXPECT_EQ(pres_render_panel(2, &panel, pixels.data()), 0);
  const Rect empty{5, 5, 5, 9};
  EXPECT_EQ(pres_render_panel(0, &empty, pixels.data()), 0);
}

// The fakes have no captures, so what they receive is kept in globals for the test to compare.
std::vector<uint32_t> g_cursor;
int32_t g_cursor_w = 0, g_cursor_h = 0, g_hot_x = 0, g_hot_y = 0, g_image_size = 64;
int32_t g_state_kind = 0, g_state_id = 0, g_scaled_calls = 0;

int32_t fake_cursor_image(PackCursorImage* out) {
  // Static because the image hands out a pointer into this buffer, which is read after the
  // function has returned.
  static std::vector<uint32_t> pixels;
  pixels.resize(static_cast<size_t>(g_image_size) * g_image_size);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i);
  *out = PackCursorImage{pixels.data(), g_image_size, g_image_size, 10, 11, 2.0};
  return 1;
}

TEST_F(PresQueries, ModernPointerScaledDownWithoutTheHostRoutine) {
  modern_routines.compose_is_on = [] { return 1; };
  modern_routines.pack_cursor_image = fake_cursor_image;
  modern_routines.pack_set_cursor_state = [](int32_t kind, uint16_t id) {
    g_state_kind = kind;
    g_state_id = id;
  };
  host_present_routines.set_cursor_image = [](const uint32_t* p, int32_t w, int32_t h, int32_t hx, int32_t hy) {
    // The pixels are copied during the call, since the test reads them only after the pointer
    // routine has returned.
    g_cursor.assign(p, p + static_cast<size_t>(w) * h);
    g_cursor_w = w;
    g_cursor_h = h;
    g_hot_x = hx;
    g_hot_y = hy;
  };
  g_image_size = 64;
  ASSERT_EQ(pres_modern_pointer(), 1);
  EXPECT_EQ(g_state_kind, 1) << "the game has set no cursor: the arrow";
  EXPECT_EQ(g_state_id, 0x7F00);
  // A 64-pixel image at scale 2.0 becomes 32 pixels. The hot spot (10, 11) is divided too, and 5.5
  // is cut to 5.
  ASSERT_EQ(g_cursor_w, 32);
  ASSERT_EQ(g_cursor_h, 32);
  EXPECT_EQ(g_hot_x, 5);
  EXPECT_EQ(g_hot_y, 5);
  for (int32_t y = 0; y < 32; ++y) {
    // Each output pixel is one source pixel, not an average: (0, 0) takes source (1, 1), whose
    // value is 65.
    for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(g_cursor[y * 32 + x], static_cast<uint32_t>((2 * y + 1) * 64 + 2 * x + 1));
  }

  // Zeroed so that the check after the refused image shows that the host was not called at all.
  g_cursor_w = 0;
  g_image_size = 600;
  EXPECT_EQ(pres_modern_pointer(), 0) << "300 pixels is above 256";
  EXPECT_EQ(g_cursor_w, 0);

  g_scaled_calls = 0;
  modern_routines.pack_host_cursor_routine = []() -> HostScaledCursorRoutine {
    return [](const uint32_t*, int32_t w, int32_t, int32_t, int32_t, double s) {
      // A call with the right width and scale adds 1 and a wrong one adds 100, so a total of 1
      // means exactly one correct call.
      g_scaled_calls += (w == 600 && s == 2.0) ? 1 : 100;
    };
  };
  EXPECT_EQ(pres_modern_pointer(), 1);
  EXPECT_EQ(g_scaled_calls, 1) << "the host's routine takes the picture unchanged";

  pres_ctl.active_kind = kKindDos;
  EXPECT_EQ(pres_modern_pointer(), 0) << "only over the windows style";
}

// The game's SetCursor reaches the pack's lookup: a stock cursor (no image, its number) as the window
// manager's (the arrow is "IDC/32512"), a cursor of the game's own resources (with its number) or none as
// kind 0.
TEST_F(PresQueries, TheGamesCursorReachesThePackWithItsKind) {
  modern_routines.pack_set_cursor_state = [](int32_t kind, uint16_t id) {
    g_state_kind = kind;
    g_state_id = id;
  };
  const uint8_t bytes[8] = {};
  struct Case {
    const uint8_t* image;
    uint32_t size;
    uint16_t id;
    int32_t kind;
  } const cases[] = {{nullptr, 0, 0x7F00, 1}, {nullptr, 0, 0x7F02, 1}, {bytes, 8, 129, 0}, {nullptr, 0, 0, 0}};
  for (const Case& c : cases) {
    // A value that no case expects, so a hook that was not called cannot pass on the previous
    // case's result.
    g_state_kind = -1;
    pres_cursor_changed(c.image, c.size, c.id);
    EXPECT_EQ(g_state_kind, c.kind) << c.id;
    EXPECT_EQ(g_state_id, c.id);
  }
}

TEST_F(PresQueries, WhoTakesTheInput) {
  EXPECT_EQ(pres_wants_input(), 0);
  // A suspended layout is enough by itself, with no DOS record installed.
  pres_ctl.layout_suspended = 1;
  EXPECT_EQ(pres_wants_input(), 1);
  pres_ctl.layout_suspended = 0;
  dos_routines.presentation = [] {
    // The shown instance holds its frame.
    static const PresentationOps record{.name = "dos", .holds_input = [](void*) { return int32_t{1}; }};
    return &record;
  };
  EXPECT_EQ(pres_wants_input(), 0) << "the dos style is not active";
  // The same record counts now: its holds_input is consulted only while the dos kind is active.
  pres_ctl.active_kind = kKindDos;
  EXPECT_EQ(pres_wants_input(), 1);
  EXPECT_EQ(pres_point_hits_region(10, 10), 0) << "the dos style has no click regions";

  EXPECT_EQ(pres_core_has_capture(), 0);
  w16_wm.capture = 0x2004;
  EXPECT_EQ(pres_core_has_capture(), 1) << "a w16 window holds the mouse";
  // TearDown does not reset the window manager's state, so the capture is given back here.
  w16_wm.capture = 0;
}

}  // namespace
