// The layer's reading of the game's map window (class, regions, outline, own list) and of its map
// view (updates, centre requests, the follow check, the draw-open debounce, bitmap events), and
// the fixed order in which the entries run the layer's other steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "present/core_events.h"
#include "present/diag/speed_log.h"
#include "present/probe_tables.h"
#include "support/zoom_fresh_state.h"
#include "support/zoom_layer_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

constexpr uint16_t kViewMap = 0x0200;
// A map square is 32 pixels, so 480 x 416 is 15 columns by 13 rows, the figures SetUp hands to
// set_view.
constexpr Rect kViewClient{80, 40, 560, 456};  // 480 x 416

// Counts microseconds and moves only when a test adds to it, so the two-second limit can be met to
// the exact tick.
uint64_t view_clock_now = 0;
uint64_t view_clock() { return view_clock_now; }

class ZoomLayerView : public ZoomFreshState, public ::testing::Test {
 protected:
  // The clock goes in before zoom_reset, so the reset already sees the fake time. The recorder is
  // emptied after it, so steps noted during the reset do not count. The layer has read neither
  // window nor view yet; each test decides when it does.
  void SetUp() override {
    zoom_clock_source() = view_clock;
    view_clock_now = 1000;
    zoom_reset();
    recorder.calls.clear();
    game.map_window(kViewMap, kViewClient);
    // Left column, pixels scrolled, top row, pixels scrolled, columns, rows: the view starts at
    // world pixel 32 * 10 = 320 across and 32 * 5 = 160 down.
    game.set_view(10, 0, 5, 0, 15, 13);
  }
  ZoomLayerGame game;
  ZoomStepsRecorder recorder;
};

TEST_F(ZoomLayerView, MapWindowClassIsQorWithoutRegardToCaseAndNothingElse) {
  const struct {
    const char* cls;
    bool taken;
  } cases[] = {{"QOR", true}, {"qor", true}, {"Qor", true}, {"QORX", false}, {"QO", false}, {"", false}};
  for (const auto& c : cases) {
    // strncpy fills the rest of the array with zeros, so no letter of a longer name stays behind:
    // after QORX the next name really is QO.
    std::strncpy(game.windows[kViewMap].info.class_name, c.cls, sizeof(W16WindowInfo::class_name));
    zoom_map_window_read();
    const ZoomMapWindow& w = *zoom_map_window();
    if (c.taken) {
      EXPECT_EQ(w.window, kViewMap) << c.cls;
      EXPECT_EQ(w.x, 80);
      EXPECT_EQ(w.y, 40);
      EXPECT_EQ(w.width, 480);
      EXPECT_EQ(w.height, 416);
      EXPECT_EQ(w.visible_count, 1);
      EXPECT_EQ(w.own_flag, 1);
    } else {
      // The three accepted spellings come first, so the record is full when QORX is read: the
      // comparison shows that a refused window clears the old values.
      const ZoomMapWindow zero{};
      EXPECT_EQ(std::memcmp(&w, &zero, sizeof w), 0) << c.cls << ": the record stays all zero";
    }
  }
}

TEST_F(ZoomLayerView, RegionsOver64CountMinusOneAnd64AreKeptAndTheOutlineIsCopied) {
  for (const int32_t n : {64, 65}) {
    auto& v = game.windows[kViewMap].visible;
    v.clear();
    for (int32_t i = 0; i < n; ++i) v.push_back(Rect{80 + i, 40, 81 + i, 456});
    game.windows[kViewMap].uncovered = v;
    game.outline = Rect16{100, 60, 300, 200};
    game.outline_thickness = 3;
    zoom_map_window_read();
    const ZoomMapWindow& w = *zoom_map_window();
    EXPECT_EQ(w.visible_count, n == 64 ? 64 : -1) << n;
    EXPECT_EQ(w.uncovered_count, n == 64 ? 64 : -1) << n;
    EXPECT_EQ(w.uncovered_flag, 1);
    // Checked with 65 strips too: the count then says -1 while the array holds the first 64, so a
    // reader must look at the count before using the rectangles.
    EXPECT_EQ(w.visible[63].x0, 80 + 63) << "the first 64 are stored";
    EXPECT_EQ(w.tracking, 1);
    EXPECT_EQ(w.tracking_left, 100);
    EXPECT_EQ(w.tracking_bottom, 200);
    EXPECT_EQ(w.tracking_thickness, 3);
    const ZoomClipRecord& clip = *zoom_map_window_clip();
    EXPECT_EQ(clip.count, w.visible_count);
    EXPECT_EQ(clip.outline_shown, 1);
    EXPECT_EQ(clip.outline_thickness, 3);
    EXPECT_EQ(clip.window, kViewMap);
    EXPECT_EQ(clip.window_w, 480);
  }
}

TEST_F(ZoomLayerView, AFramelessWindowAboveCutsTheOwnListIntoFourPiecesInOrder) {
  ZoomLayerGame::Window& above = game.add_window(0x0300, "POPUP", Rect{200, 100, 300, 200});
  above.info.frameless = 1;
  // Front to back: a window listed before the map window lies above it.
  game.top_level = {0x0300, kViewMap};
  ZoomLayerGame::Window& below = game.add_window(0x0400, "POPUP", Rect{90, 50, 100, 60});
  below.info.frameless = 1;
  game.top_level.push_back(0x0400);  // beneath the map window: no cut
  zoom_map_window_read();
  const ZoomMapWindow& w = *zoom_map_window();
  ASSERT_EQ(w.own_count, 4);
  // The upper and lower bands take the full width, the left and right pieces only the height of
  // the cut, 100 to 200, so the pieces do not overlap.
  const Rect want[4] = {{80, 40, 560, 100}, {80, 200, 560, 456}, {80, 100, 200, 200}, {300, 100, 560, 200}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(w.own[i].x0, want[i].x0) << i;
    EXPECT_EQ(w.own[i].y0, want[i].y0) << i;
    EXPECT_EQ(w.own[i].x1, want[i].x1) << i;
    EXPECT_EQ(w.own[i].y1, want[i].y1) << i;
  }
  EXPECT_EQ(zoom_point_in_layer(250, 150), 0) << "under the window above";
  EXPECT_EQ(zoom_point_in_visible(250, 150), 1);
  EXPECT_EQ(zoom_point_in_layer(250, 99), 1);
  EXPECT_EQ(zoom_point_in_layer(560, 99), 0) << "half-open";
  above.info.frameless = 0;
  zoom_map_window_read();
  EXPECT_EQ(zoom_map_window()->own_count, 1) << "a framed window above is the region's business";
}

TEST_F(ZoomLayerView, SubtractionThatWouldPass256PiecesGivesMinusOne) {
  // 4 free places must remain before each rectangle: 253 rectangles, the last cut in its middle, fill all
  // 256 places; a 254th rectangle finds only 3 free and overflows, cut or not.
  const struct {
    int32_t count;
    int32_t result;
  } cases[] = {{253, 256}, {254, -1}};
  for (const auto& c : cases) {
    std::vector<Rect> list(256);
    for (int32_t i = 0; i < c.count; ++i) list[size_t(i)] = Rect{2 * i, 0, 2 * i + 1, 10};
    const Rect last = list[size_t(c.count - 1)];
    // The last rectangle moves to y 20..30, clear of the others at y 0..10, so the cut hits it
    // alone. With 253 it starts at x 504; the cut at 508..510 lies inside it and leaves four
    // pieces: 252 + 4 = 256.
    list[size_t(c.count - 1)] = Rect{last.x0, 20, last.x0 + 10, 30};
    EXPECT_EQ(zoom_rects_subtract(list.data(), c.count, 256, Rect{last.x0 + 4, 24, last.x0 + 6, 26}), c.result)
        << c.count;
  }

  // Through the map window's own list.
  auto& v = game.windows[kViewMap].visible;
  v.clear();
  for (int32_t i = 0; i < 64; ++i) v.push_back(Rect{80 + 7 * i, 40, 85 + 7 * i, 456});
  ZoomLayerGame::Window& a = game.add_window(0x0300, "P", Rect{82, 100, 560, 200});
  a.info.frameless = 1;
  ZoomLayerGame::Window& b = game.add_window(0x0301, "P", Rect{81, 300, 560, 310});
  b.info.frameless = 1;
  ZoomLayerGame::Window& c = game.add_window(0x0302, "P", Rect{81, 400, 560, 410});
  c.info.frameless = 1;
  // Strip 0 starts left of each window and keeps a sliver there; the other 63 are cut right
  // across. The first window leaves 3 + 63 * 2 = 129 pieces, the second splits the 64 lower ones
  // and makes 194, and the third would make 259, past 256.
  game.top_level = {0x0300, 0x0301, 0x0302, kViewMap};
  zoom_map_window_read();
  EXPECT_EQ(zoom_map_window()->own_count, -1);
  // The point is in strip 0 above all three windows, so a list that had held would contain it.
  EXPECT_EQ(zoom_point_in_layer(81, 41), 0) << "an overflowed list holds nothing";
}

TEST_F(ZoomLayerView, ViewUpdateReadsTheGlobalsAndALockedMapDropsAPendingCentreRequest) {
  zoom_map_window_read();
  // Level 1 comes first because at level 0 the hook leaves no centre request.
  ASSERT_EQ(zoom_set_level(1, 0, 0, 0, nullptr), 0);
  game.args = {0, 70, 10};
  game.set_view(70, 7, 10, -3, 15, 11);
  zoom_on_call(game.call(kHookSetMapViewAndRedraw, 1));
  ASSERT_EQ(zoom_follow_state()->centre_request, 1);
  // Half the columns and rows, rounded down, added to the first square: 70 + 15 / 2 = 77 and 10 +
  // 11 / 2 = 15.
  EXPECT_EQ(zoom_follow_state()->centre_x, 77);
  EXPECT_EQ(zoom_follow_state()->centre_y, 15);

  game.set16(gg::g_mapWindowLocked.base(), 1);
  zoom_view_update();
  EXPECT_EQ(zoom_follow_state()->centre_request, 0);
  EXPECT_EQ(zoom_view()->generation, 0) << "the view is left alone";

  game.set16(gg::g_mapWindowLocked.base(), 0);
  zoom_on_call(game.call(kHookSetMapViewAndRedraw, 1));
  zoom_view_update();
  const ZoomMapView& v = *zoom_view();
  EXPECT_EQ(v.generation, 1);
  EXPECT_EQ(v.x, 32 * 70 + 7);
  EXPECT_EQ(v.y, 32 * 10 - 3);
  EXPECT_EQ(v.width, 480);
  EXPECT_EQ(v.height, 416);
  EXPECT_EQ(v.columns, 15);
  EXPECT_EQ(v.rows, 11);
  EXPECT_EQ(v.window, kViewMap);
  EXPECT_EQ(v.centre_count, 1);
  EXPECT_EQ(v.centre_x, 77);
  // 1 is a request still waiting, 2 one that a view update has taken up.
  EXPECT_EQ(zoom_follow_state()->centre_request, 2);

  // One global that cannot be read costs one bad read and stops the new view from counting: the
  // generation stays at 1.
  game.failing.insert(gg::g_mapScrollY.base());
  const uint32_t bad = zoom_bad_reads();
  zoom_view_update();
  EXPECT_EQ(zoom_bad_reads(), bad + 1);
  EXPECT_EQ(zoom_view()->generation, 1);
}

// The same call is made at level 0, at level 1 on the city screen and at level 1 on the plain map.
// Only the last leaves a request, so each condition shows by itself.
TEST_F(ZoomLayerView, SetMapViewAskesForTheCentreOnlyAboveLevelZero) {
  zoom_map_window_read();
  game.args = {0, 70, 10};
  zoom_on_call(game.call(kHookSetMapViewAndRedraw, 1));
  EXPECT_EQ(zoom_follow_state()->centre_request, 0) << "level 0";
  ASSERT_EQ(zoom_set_level(1, 0, 0, 0, nullptr), 0);
  game.set16(gg::g_cityScreenMapMode.base(), 1);
  zoom_on_call(game.call(kHookSetMapViewAndRedraw, 1));
  EXPECT_EQ(zoom_follow_state()->centre_request, 0) << "city screen";
  game.set16(gg::g_cityScreenMapMode.base(), 0);
  game.set_view(70, 0, 10, 0, 15, 11);
  zoom_on_call(game.call(kHookSetMapViewAndRedraw, 1));
  EXPECT_EQ(zoom_follow_state()->centre_request, 1);
  EXPECT_EQ(zoom_follow_state()->centre_x, 77);
  EXPECT_EQ(zoom_follow_state()->centre_y, 15);
}

TEST_F(ZoomLayerView, FollowCheckReadsTheViewOnlyWhileNoneWasRead) {
  game.set16(gg::g_mapViewerQorMask.base(), 0);
  // The last argument tells who called: with this value the check runs, with the 0x10080310
  // further down it does not.
  zoom_on_call(game.call(kHookProcessGameTurn, 1, 0x10080309));
  EXPECT_EQ(zoom_view()->generation, 1);
  EXPECT_EQ(zoom_view()->viewer_mask_empty, 1) << "the one place the flag is set";
  game.set_view(20, 0, 5, 0, 15, 13);
  zoom_follow_map_port();
  EXPECT_EQ(zoom_view()->generation, 1) << "once a view was read the follow check does nothing";
  EXPECT_EQ(zoom_view()->x, 320);
  game.set16(gg::g_mapViewerQorMask.base(), 2);
  zoom_view_update();
  EXPECT_EQ(zoom_view()->viewer_mask_empty, 0);
  zoom_view_update();
  game.set16(gg::g_mapViewerQorMask.base(), 0);
  zoom_view_update();
  EXPECT_EQ(zoom_view()->viewer_mask_empty, 0) << "only the follow check sets it";

  // Takes the generation back to 0; otherwise the check would do nothing merely because a view had
  // been read.
  zoom_reset();
  zoom_on_call(game.call(kHookProcessGameTurn, 1, 0x10080310));
  EXPECT_EQ(zoom_view()->generation, 0) << "another caller than the main loop";
  // The window is now 500 - 80 = 420 pixels wide against a port of 480. The check is called
  // directly, so the caller plays no part.
  game.windows[kViewMap].info.client_rect.right = 500;
  zoom_follow_map_port();
  EXPECT_EQ(zoom_view()->generation, 0) << "a window whose size is not the port's";
}

TEST_F(ZoomLayerView, DrawOpenHoldsForAtMostTwoSecondsAndLogsItsLineOnce) {
  const std::string path = ::testing::TempDir() + "zoom_layer_view_speed.log";
  std::FILE* log = std::fopen(path.c_str(), "w+");
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(speed_log_open(log, "zoom"), 0);
  EXPECT_EQ(zoom_view_draw_open(), 0) << "no view yet";
  zoom_view_update();
  EXPECT_EQ(zoom_view_draw_open(), 0) << "the window shows the view";
  // The game's globals now say column 11 while the layer last read 10. This difference opens the
  // hold, and the next call starts its two seconds.
  game.set_view(11, 0, 5, 0, 15, 13);
  EXPECT_EQ(zoom_view_draw_open(), 1);
  view_clock_now += 1999999;
  EXPECT_EQ(zoom_view_draw_open(), 1);
  view_clock_now += 1;
  EXPECT_EQ(zoom_view_draw_open(), 0);
  view_clock_now += 5000000;
  EXPECT_EQ(zoom_view_draw_open(), 0);
  zoom_view_update();
  EXPECT_EQ(zoom_view_draw_open(), 0);
  game.set_view(12, 0, 5, 0, 15, 13);
  EXPECT_EQ(zoom_view_draw_open(), 1) << "a new episode";
  // Closed before the file is opened again, or buffered lines could be absent from what is read.
  speed_log_close();
  log = std::fopen(path.c_str(), "r");
  ASSERT_NE(log, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, log) != nullptr) text += buffer;
  std::fclose(log);
  std::remove(path.c_str());
  size_t count = 0;
  // Two calls came after the first hold ran out, yet one line is expected; the second hold is
  // still running and has logged nothing.
  for (size_t at = text.find("zoom layer view draw open 2 s"); at != std::string::npos;
       at = text.find("zoom layer view draw open 2 s", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text;
  EXPECT_NE(text.find("F "), std::string::npos);
}

TEST_F(ZoomLayerView, BitmapEventsOfTheMapBitmapMarkItsRectangleOrTheWhole) {
  game.set_offscreen_bitmap(0x0500);
  WindowEvent e{};
  e.kind = 23;
  e.bitmap.bitmap = 0x0501;
  e.bitmap.action = kCoreBitmapDrawn;
  e.bitmap.rect = Rect16{1, 2, 3, 4};
  zoom_on_window_event(e);
  EXPECT_TRUE(host_rect_empty(zoom_pending_bitmap_rect())) << "another bitmap";
  e.bitmap.bitmap = 0x0500;
  zoom_on_window_event(e);
  // The marks are joined: (1, 2, 3, 4) and (10, 20, 30, 40) give (1, 2, 30, 40).
  e.bitmap.rect = Rect16{10, 20, 30, 40};
  zoom_on_window_event(e);
  Rect p = *zoom_pending_bitmap_rect();
  EXPECT_EQ(p.x0, 1);
  EXPECT_EQ(p.y0, 2);
  EXPECT_EQ(p.x1, 30);
  EXPECT_EQ(p.y1, 40);
  e.bitmap.rect = Rect16{5, 5, 5, 9};
  zoom_on_window_event(e);
  p = *zoom_pending_bitmap_rect();
  EXPECT_EQ(p.x1, 0x7FFF) << "an empty rectangle marks the whole bitmap";
  *zoom_pending_bitmap_rect() = Rect{0, 0, 0, 0};
  e.bitmap.action = kCoreBitmapChanged;
  e.bitmap.rect = Rect16{10, 20, 30, 40};
  zoom_on_window_event(e);
  EXPECT_EQ(zoom_pending_bitmap_rect()->y1, 0x7FFF) << "any other change marks the whole";
}

TEST_F(ZoomLayerView, EntriesRunTheLaterStepsInTheirFixedOrder) {
  std::vector<uint8_t> screen(640 * 480), palette(768);
  const Rect damage{0, 0, 0, 0};
  zoom_take_core_frame(screen.data(), 640, 480, palette.data(), &damage);
  const std::vector<std::string> frame = {"ring_refresh", "mirror_check_frame", "blink_redraw", "dos_overlay_sync",
                                          "dos_refresh",  "box_on_frame",       "compose_minimap"};
  EXPECT_EQ(recorder.calls, frame);
  recorder.calls.clear();
  zoom_sync();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"blink_redraw", "ring_refresh", "compose_minimap"}));
  recorder.calls.clear();
  // The list was cleared before the level is set, so the exact match after the sync also shows
  // that setting it runs none of the recorded steps.
  ASSERT_EQ(zoom_set_level(1, 0, 0, 0, nullptr), 0);
  zoom_sync();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"blink_redraw", "ring_refresh", "compose_minimap", "refresh"}));
  recorder.calls.clear();
  game.far_args[0] = gg::g_mapWindowPort.base();
  zoom_on_call(game.call(kHookRedrawMapRect, 2));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"mirror_on_call", "pmap_on_call", "blink_note_redraw"}));
  EXPECT_EQ(zoom_view()->generation, 1) << "the map window's redraw reads the view";
  recorder.calls.clear();
  // The human player's unit at (12, 9) starts blinking.
  game.set16(gg::g_humanPlayer.base(), 1);
  // Nation 1, unit 3: a nation takes 1536 bytes, which is 128 units of 12, and a unit's column and
  // row are its bytes 1 and 2.
  const FarPtr unit = gg::g_units.base() + 1536 + 3 * 12;
  game.set8(unit + 1, 12);
  game.set8(unit + 2, 9);
  game.args = {1, 3};
  zoom_on_call(game.call(kHookBlinkActiveUnitUntilInput, 1));
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"mirror_on_call", "pmap_on_call", "blink_start", "refresh"}));
  int32_t bx = 0, by = 0;
  EXPECT_EQ(zoom_blink_square(&bx, &by), 1);
  EXPECT_EQ(bx, 12);
  EXPECT_EQ(by, 9);
  // Nation and unit in one number: 128 * 1 + 3 = 131.
  EXPECT_EQ(zoom_follow_state()->last_active_unit, 131);
  zoom_on_call(game.call(kHookBlinkActiveUnitUntilInput, 2));
  EXPECT_EQ(zoom_blink_square(&bx, &by), 0) << "the exit clears it";
  recorder.calls.clear();
  WindowEvent e{};
  e.kind = 6;
  zoom_on_window_event(e);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pmap_on_window_event", "box_on_draw"}));

  // A record of its own that no reset has installed, with the same recorders in its steps.
  const ZoomSteps steps = zoom_steps();
  zoom_state_renew();
  // The recorders are put back by hand, so an empty list means that the entries held back, not
  // that nothing was listening.
  zoom_steps() = steps;
  recorder.calls.clear();
  zoom_on_call(game.call(kHookRedrawMapRect, 2));
  zoom_take_core_frame(screen.data(), 640, 480, palette.data(), &damage);
  zoom_sync();
  EXPECT_TRUE(recorder.calls.empty()) << "nothing runs before the reset installs the layer";
}

}  // namespace
