// The zoom layer's DOS mode over the recorder: the hooks handed to the engine by the DOS reset,
// the live view's fills, the unit blink, the rectangles covering the map, the overlay mode and
// release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "present/pres_view.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/dos_engine_recorder.h"
#include "support/zoom_fresh_state.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/zoom_state.h"

namespace {

const DosMapSource* dos_view_test_source = nullptr;
decltype(&zoom_hook_paint_unit_drawn) dos_view_test_hook = nullptr;

class ZoomDosView : public ZoomFreshState, public ::testing::Test {
 protected:
  void SetUp() override {
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    for (int32_t i = 64; i < 320; ++i) recorder_.sheet_picture(10, i, 16, 16);
    dos_routines.mux_set_map_source = [](const DosMapSource* s) { dos_view_test_source = s; };
    dos_routines.mux_set_draw_hook = [](decltype(&zoom_hook_paint_unit_drawn) hook) { dos_view_test_hook = hook; };
    dos_view_test_source = nullptr, dos_view_test_hook = nullptr;
  }
  void TearDown() override {
    dos_data_close();
  }
  static DosSurface surface(std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
    DosSurface s{};
    s.pixels = pixels.data(), s.width = w, s.height = h, s.pitch = w, s.generation = 1;
    return s;
  }

  DosEngineRecorder recorder_;
  DosEditionSource source_{dos_edition()};
};

TEST_F(ZoomDosView, TheResetHandsTheHooksOverAfresh) {
  zoom_dos_paint_counters().dos_drawn_squares = 5;
  zoom_dos_paint_counters().ring_labels = 2;
  zoom_blink_start(3, 4);
  zoom_dos_overlay_record() = ZoomDosOverlayRecord{1, 0x2A, 10, 10};
  zoom_dos_reset_hooks();
  EXPECT_EQ(dos_view_test_source, zoom_map_square_hooks());
  EXPECT_EQ(dos_view_test_hook, &zoom_hook_paint_unit_drawn);
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 0u);
  EXPECT_EQ(zoom_dos_paint_counters().ring_labels, 0u);
  EXPECT_EQ(zoom_blink_state().active, 0);
  EXPECT_EQ(zoom_blink_state().starts, 0u) << "its counters too";
  EXPECT_EQ(recorder_.overlay_removes, (std::vector<std::string>{"remove 42 2"}));
  EXPECT_EQ(zoom_dos_paint_counters().dos_elem_removes, 0u) << "the reset's removal is not counted";
  EXPECT_EQ(zoom_dos_overlay_record().active, 0);

  // The layer's reset reaches it through the map-surface provider's install.
  dos_view_test_source = nullptr;
  zoom_steps().pmap_install(1);
  EXPECT_EQ(dos_view_test_source, nullptr) << "the mirror checks' install keeps the hooks";
  zoom_steps().pmap_install(0);
  EXPECT_EQ(dos_view_test_source, zoom_map_square_hooks());
}

TEST_F(ZoomDosView, TheDrawingHookPaintsOneUnitAsHookTen) {
  // The live world is empty here: unit 7 of nation 2 is a type-0 unit at (0, 0).
  DosScreen* screen = new DosScreen{};
  std::vector<uint8_t> page(320 * 200, 0);
  screen->pages[0] = surface(page, 320, 200);
  const Rect clip{0, 0, 320, 200};
  zoom_dos_paint_counters().dos_labels = 9;
  zoom_hook_paint_unit_drawn(2, 7, &screen->pages[0], 40, 50, &clip);
  zoom_hook_paint_unit_drawn(2, 7, nullptr, 40, 50, &clip);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"pic 10.128 40,50"})) << "one DOS pixel a surface pixel";
  EXPECT_EQ(recorder_.port_scales, (std::vector<int32_t>{1}));
  EXPECT_EQ(dos_paint_scale(), 2);
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_units, 0u) << "the engine's pictures are not counted";
  EXPECT_EQ(zoom_dos_paint_counters().dos_labels, 9u);
  delete screen;
}

TEST_F(ZoomDosView, TheLiveViewTakesBackThenFrontOutsideTheBoxes) {
  EXPECT_EQ(zoom_dos_view_alloc(0, 3), 0);
  ASSERT_EQ(zoom_dos_view_alloc(6, 3), 1);
  const uint8_t* kept = zoom_dos_live_view().pixels;
  EXPECT_EQ(zoom_dos_view_alloc(6, 3), 1);
  EXPECT_EQ(zoom_dos_live_view().pixels, kept) << "the same size is kept";

  // The map window's client at screen (10, 5), 6 x 3; the back surface a narrower 4 x 2 of 1s; the
  // front (the window's own surface, in the client's coordinates as the game draws into it, sized as
  // the window) holds 5s and a 6 at client (1, 1); the visible rectangle leaves out the window's
  // first column and last row, and a DOS box of layer 1 covers screen column 13 of row 6.
  std::vector<uint8_t> back_pixels(4 * 2, 1), front_pixels(8 * 4, 5);
  front_pixels[1 * 8 + 1] = 6;
  DosSurface back = surface(back_pixels, 4, 2), front = surface(front_pixels, 8, 4);
  ZoomMapWindow request{};
  request.x = 10, request.y = 5, request.width = 6, request.height = 3;
  request.visible_count = 1;
  request.visible[0] = Rect{11, 5, 40, 7};
  recorder_.layer1_boxes = {Rect{13, 6, 14, 7}};
  recorder_.all_boxes = {Rect{13, 6, 14, 7}, Rect{0, 0, 1, 1}};
  const uint32_t fills = zoom_step_counters().dos_fills;
  zoom_dos_view_fill(request, &front, &back);
  const ZoomDosLiveView& v = zoom_dos_live_view();
  const auto rows = [&] {
    std::vector<std::string> out;
    for (int32_t y = 0; y < v.height; ++y) {
      std::string row;
      for (int32_t x = 0; x < v.width; ++x) row += static_cast<char>('0' + v.pixels[y * v.width + x]);
      out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"155555", "165155", "000000"}));
  EXPECT_EQ(v.valid, 1);
  EXPECT_EQ(v.box_count, 2);
  EXPECT_EQ(zoom_step_counters().dos_fills, fills + 1);

  // Nothing changed: no fill counted. One front pixel changed: the view follows.
  zoom_dos_view_fill(request, &front, &back);
  EXPECT_EQ(zoom_step_counters().dos_fills, fills + 1);
  front_pixels[0 * 8 + 4] = 7;
  zoom_dos_view_fill(request, &front, &back);
  EXPECT_EQ(rows()[0], "155575");
  EXPECT_EQ(zoom_step_counters().dos_fills, fills + 2);
  // Without surfaces a valid view keeps what it had.
  zoom_dos_view_fill(request, nullptr, nullptr);
  EXPECT_EQ(rows()[0], "155575");
  EXPECT_EQ(zoom_dos_view_covers(10, 5), 0) << "the zoom view has another size";
  zoom_dos_view_free();
  EXPECT_EQ(zoom_dos_live_view().pixels, nullptr);
  EXPECT_EQ(zoom_dos_live_view().valid, 0);
}

TEST_F(ZoomDosView, TheBlinkFollowsTheEnginesRecord) {
  zoom_blink_start(8, 0);
  EXPECT_EQ(zoom_blink_state().active, 0) << "nation 8";
  zoom_blink_start(0, 128);
  EXPECT_EQ(zoom_blink_state().active, 0) << "slot 128";
  zoom_blink_start(3, 17);
  EXPECT_EQ(zoom_blink_state().active, 1);
  EXPECT_EQ(zoom_blink_state().stale, 1);
  EXPECT_EQ(zoom_blink_state().starts, 1u);

  // The engine blinks the unit: the images are taken (none yet) with the counters kept.
  recorder_.blink = DosUnitBlink{1, 0, 2, 3, 17, 0, 0, 0};
  zoom_dos_paint_counters().dos_drawn_squares = 4;
  EXPECT_EQ(zoom_blink_redraw(), 0);
  EXPECT_EQ(zoom_blink_state().captures, 1u);
  EXPECT_EQ(zoom_blink_state().stale, 0);
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 4u);
  zoom_blink_note_redraw();
  EXPECT_EQ(zoom_blink_state().stale, 1);
  // Another unit, or phase 0: the blink ends.
  recorder_.blink.unit = 18;
  EXPECT_EQ(zoom_blink_redraw(), 0);
  EXPECT_EQ(zoom_blink_state().active, 0);
  EXPECT_EQ(zoom_blink_state().stops, 1u);
  zoom_blink_note_redraw();
  EXPECT_EQ(zoom_blink_state().stale, 0) << "not while inactive";
  EXPECT_EQ(zoom_blink_redraw(), 0);
  EXPECT_EQ(zoom_blink_state().stops, 1u);

  // Without usable DOS data no blink starts.
  dos_data_close();
  zoom_blink_start(3, 17);
  EXPECT_EQ(zoom_blink_state().active, 0);
}

TEST_F(ZoomDosView, TheBlinkPutsOnlyRowsThatDiffer) {
  UnitSquareImages im{};
  im.valid = 1, im.x = 30, im.y = 2;
  im.rect[0] = 30, im.rect[1] = 2, im.rect[2] = 62, im.rect[3] = 10;  // cut to 8 rows by the window
  for (int32_t i = 0; i < 1024; ++i) im.without_unit[i] = 3, im.with_unit[i] = static_cast<uint8_t>(i % 32 == 0 ? 9 : 3);
  std::vector<uint8_t> pixels(40 * 20, 0);
  DosSurface s = surface(pixels, 40, 20);
  recorder_.dirtied.clear();
  EXPECT_EQ(zoom_blink_put(im, 1, &s), 1);
  ASSERT_EQ(recorder_.dirtied.size(), 1u);
  EXPECT_EQ(recorder_.dirtied[0].x0, 30);
  EXPECT_EQ(recorder_.dirtied[0].y0, 2);
  EXPECT_EQ(recorder_.dirtied[0].x1, 40) << "cut by the bitmap";
  EXPECT_EQ(recorder_.dirtied[0].y1, 10);
  EXPECT_EQ(pixels[2 * 40 + 30], 3);
  EXPECT_EQ(pixels[10 * 40 + 30], 0) << "below the rectangle";
  EXPECT_EQ(pixels[1 * 40 + 30], 0);
  EXPECT_EQ(zoom_blink_put(im, 1, &s), 0) << "the same again: nothing";
  EXPECT_EQ(recorder_.dirtied.size(), 1u);
  // With the unit (any phase but 1): its first column of each row differs.
  pixels[5 * 40 + 30] = 9;  // one row already shows it
  EXPECT_EQ(zoom_blink_put(im, 2, &s), 1);
  EXPECT_EQ(pixels[2 * 40 + 30], 9);
  EXPECT_EQ(pixels[2 * 40 + 31], 3);
  EXPECT_EQ(recorder_.dirtied.back().y0, 2);
  EXPECT_EQ(recorder_.dirtied.back().y1, 10);
}

TEST_F(ZoomDosView, RectanglesOverTheMapAndTheOverlay) {
  // The DOS boxes while no window layers run; empty ones dropped, at most 16.
  recorder_.all_boxes = {Rect{10, 10, 20, 20}, Rect{5, 5, 5, 9}, Rect{30, 0, 40, 4}};
  Rect out[20];
  EXPECT_EQ(zoom_map_visible_rects(nullptr, out, 20), 2);
  EXPECT_EQ(out[1].x0, 30);
  EXPECT_EQ(zoom_map_visible_rects(nullptr, out, 1), 1);
  recorder_.all_boxes.assign(20, Rect{0, 0, 2, 2});
  EXPECT_EQ(zoom_map_visible_rects(nullptr, out, 20), 16);
  ViewMapping twice{};
  pres_view_setup(&twice, 640, 400, 320, 200, 2 + 1, 0, 0);
  recorder_.all_boxes = {Rect{10, 10, 20, 20}};
  ASSERT_EQ(zoom_map_visible_rects(&twice, out, 4), 1);
  EXPECT_EQ(out[0].x0, 20);
  EXPECT_EQ(out[0].x1, 40);

  recorder_.presenting = 2;
  EXPECT_EQ(zoom_dos_overlay_mode(), 1);
  recorder_.presenting = 1;
  EXPECT_EQ(zoom_dos_overlay_mode(), 0);
  recorder_.presenting = 2;
  dos_data_close();
  EXPECT_EQ(zoom_dos_overlay_mode(), 0) << "DOS data not usable";

  zoom_dos_overlay_release();
  EXPECT_TRUE(recorder_.overlay_removes.empty()) << "none in use";
  zoom_dos_overlay_record() = ZoomDosOverlayRecord{1, 7, 64, 64};
  zoom_dos_overlay_release();
  EXPECT_EQ(recorder_.overlay_removes, (std::vector<std::string>{"remove 7 2"}));
  EXPECT_EQ(zoom_dos_paint_counters().dos_elem_removes, 1u);
  EXPECT_EQ(zoom_dos_overlay_record().active, 0);
}

}  // namespace
