// The frame parts a core frame takes of w16's report, the palette steps that narrow a frame's
// damage, the overlays and the chrome over composed rectangles (measured, queued as bands or
// composed), the zoom masks, and the click regions of open menus and menu bars.
#include <gtest/gtest.h>

#include <vector>

#include "pres_fixture.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/pres_overlays.h"
#include "present/pres_queries.h"
#include "present/core_snapshot.h"
#include "support/ne_writer.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_fixture.h"

namespace {

class PresOverlays : public PresFixture {
 protected:
  void SetUp() override {
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.active_kind = kKindWindows;
    pres_ctl.own_clock = 1;
    host_frame(640, 480);
    pres_view_setup_int(&pres_ctl.view, 640, 480, 640, 480, 0, 1);
    pres_ctl.layout_ready = 1;
    pres_pass = PresPass{};
    pres_runner = PresRunner{};
    pres_frame_notes = PresFrameParts{};
    pres_frame_notes.layer_count = -1;
    pres_surface_create(&s_, 640, 480);
    // What making the host frame drew.
    comp_.overlaid.clear();
    comp_.chrome.clear();
    comp_.chrome_kinds.clear();
    comp_.need_met.clear();
    comp_.composed.clear();
    comp_.measures = 0;
  }
  void TearDown() override {
    pres_pass = PresPass{};
    pres_runner = PresRunner{};
    pres_overlays_in_job = 0;
    pres_surface_free(&s_);
  }
  // w16's report of the coming frame, taken as a 640 x 480 frame begins.
  static void parts(const std::vector<Rect>& rects, int32_t exact) {
    pres_set_frame_parts(rects.data(), static_cast<int32_t>(rects.size()), exact);
    pres_frame_parts(640, 480);
  }

  FakeCompositor comp_;
  FakeZoom zoom_;
  Surface s_{};
};

TEST_F(PresOverlays, FramePartsTakeEightClippedPartsAndPopupPartsOnlyWhenValid) {
  std::vector<Rect> nine;
  for (int32_t i = 0; i < 9; ++i) nine.push_back(Rect{10 * i, 0, 10 * i + 5, 5});
  nine[2] = Rect{700, 10, 720, 20};  // outside the frame
  nine[3] = Rect{630, 470, 650, 490};
  parts(nine, 1);
  const PresFrameParts& f = pres_frame_notes;
  EXPECT_EQ(f.taken, 1);
  EXPECT_EQ(f.valid, 1);
  ASSERT_EQ(f.count, 7) << "8 of 9 reported, one outside the frame dropped";
  EXPECT_TRUE(rect_is(f.parts[2], Rect{630, 470, 640, 480})) << "clipped to the frame";
  EXPECT_TRUE(rect_is(f.parts[6], Rect{70, 0, 75, 5})) << "the ninth is never taken";
  EXPECT_TRUE(rect_is(f.parts_union, Rect{0, 0, 640, 480}));
  EXPECT_EQ(pres_ctl.reported, 0);
  EXPECT_EQ(pres_ctl.reported_count, 0);
  Rect got[8];
  EXPECT_EQ(pres_frame_parts_current(got, 8), 7);
  EXPECT_EQ(pres_frame_parts_current(got, 6), -1) << "they do not fit";
  pres_frame_parts_end();
  EXPECT_EQ(pres_frame_parts_taken(), 0);
  EXPECT_EQ(pres_frame_parts_current(got, 8), -1);

  // Popup parts: the key as reported, the drawn rectangle and the further one clipped.
  const Rect keys[2] = {{-5, -5, 50, 50}, {100, 100, 200, 200}};
  const Rect boxes[2] = {{-5, -5, 50, 50}, {600, 400, 700, 500}};
  const Rect further{620, 0, 660, 10};
  for (int32_t exact : {1, 0}) {
    pres_set_popup_parts(keys, boxes, 2, &further);
    parts({Rect{0, 0, 4, 4}}, exact);
    SCOPED_TRACE(exact);
    if (exact) {
      ASSERT_EQ(f.layer_count, 2);
      EXPECT_TRUE(rect_is(f.layer_rects[0], keys[0]));
      EXPECT_TRUE(rect_is(f.layer_boxes[0], Rect{0, 0, 50, 50}));
      EXPECT_TRUE(rect_is(f.layer_boxes[1], Rect{600, 400, 640, 480}));
      EXPECT_TRUE(rect_is(f.outside, Rect{620, 0, 640, 10}));
    } else {
      EXPECT_EQ(f.taken, 1);
      EXPECT_EQ(f.valid, 0);
      EXPECT_EQ(f.layer_count, -1) << "popup parts only with valid parts";
    }
    EXPECT_EQ(pres_ctl.popup_count, -1);
  }
  // No report: nothing taken.
  pres_frame_parts(640, 480);
  EXPECT_EQ(f.taken, 0);
  EXPECT_EQ(f.count, 0);
}

// The overlay list the window layers get with each core frame: the rectangles w16 drew, whether it
// marked its report complete or not (an empty list would leave the layers nothing to redraw).
struct OvHandedOver {
  int32_t count = -2;  // -2: never handed over
  std::vector<Rect> rects;
  std::vector<int32_t> tags;
};
OvHandedOver g_ov_handed;

TEST_F(PresOverlays, TheCoreFrameHandsTheLayersTheFramePartsTakenCompleteOrNot) {
  modern_routines.compose_set_overlay_rects = [](const Rect* rects, const int32_t* tags, int32_t n) {
    g_ov_handed = OvHandedOver{};
    g_ov_handed.count = rects == nullptr ? -1 : n;
    for (int32_t i = 0; rects != nullptr && i < n; ++i) {
      g_ov_handed.rects.push_back(rects[i]);
      g_ov_handed.tags.push_back(tags[i]);
    }
  };
  const Rect a{10, 10, 40, 30}, b{200, 100, 260, 150}, outside{700, 0, 720, 10};
  struct Case {
    const char* what;
    bool report;
    int32_t exact;
    std::vector<Rect> want;  // with tag -1 each; count -1 when empty and cleared is set
    bool cleared;
  };
  const Case cases[] = {
      {"incomplete: the parts", true, 0, {a, b}, false},
      {"complete: the frame's damage", true, 1, {Rect{10, 10, 260, 150}}, false},
      {"no report: cleared", false, 0, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each frame begins with the windows picture's dirty rectangle empty, as after a shown frame.
    pres_ctl.windows_surface.dirty = Rect{0, 0, 0, 0};
    if (k.report) {
      const Rect drawn[3] = {a, b, outside};
      pres_set_frame_parts(drawn, 3, k.exact);
    }
    paint(a, 7);
    paint(b, 7);
    g_ov_handed = OvHandedOver{};
    core_frame(Rect{10, 10, 260, 150});
    if (k.cleared) {
      EXPECT_EQ(g_ov_handed.count, -1);
      continue;
    }
    ASSERT_EQ(g_ov_handed.count, static_cast<int32_t>(k.want.size()));
    for (size_t i = 0; i < k.want.size(); ++i) {
      EXPECT_TRUE(rect_is(g_ov_handed.rects[i], k.want[i])) << i;
      EXPECT_EQ(g_ov_handed.tags[i], -1) << i;
    }
  }
}

TEST_F(PresOverlays, PaletteStepsWithoutValidPartsKeepWidenOrWholeTheDamage) {
  struct Case {
    const char* what;
    int32_t on;
    int32_t answer;
    Rect d;
    Rect want;
  };
  const Rect p{320, 240, 336, 248};
  const Case cases[] = {
      {"no compositor", 0, 1, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {"no palette change", 1, 0, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {"an entry every picture uses", 1, -1, {10, 10, 20, 20}, {0, 0, 640, 480}},
      {"a recomposed area", 1, 1, {10, 10, 20, 20}, {9, 9, 336, 248}},
      {"a recomposed area at the edge", 1, 1, {0, 0, 20, 20}, {0, 0, 336, 248}},
      {"a recomposed area and no damage", 1, 1, {0, 0, 0, 0}, p},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    comp_.on = k.on;
    comp_.palette = k.answer;
    comp_.palette_rect = p;
    Rect d = k.d;
    Rect out[16];
    EXPECT_EQ(pres_palette_steps(&s_, &d, out, 16), -1);
    EXPECT_TRUE(rect_is(d, k.want));
    EXPECT_EQ(pres_frame_notes.palette_stepped, 0);
  }
  // D over the whole surface without valid parts: the pass is not even asked.
  comp_.palette = -1;
  comp_.steps.clear();
  Rect whole{0, 0, 640, 480};
  Rect out[16];
  comp_.palette_leave = &whole;
  EXPECT_EQ(pres_palette_steps(&s_, &whole, out, 16), -1);
  EXPECT_EQ(comp_.palette_leave, &whole) << "no palette pass ran";
  // No change while the window layers presented: their own damage list.
  comp_.palette = 0;
  comp_.layers_on = comp_.layers_frame = 1;
  comp_.layer_damage_none = 0;
  comp_.layer_damage = {Rect{1, 2, 3, 4}, Rect{5, 6, 7, 8}};
  Rect d{10, 10, 20, 20};
  EXPECT_EQ(pres_palette_steps(&s_, &d, out, 16), 2);
  EXPECT_TRUE(rect_is(out[1], Rect{5, 6, 7, 8}));
}

TEST_F(PresOverlays, PaletteStepsWithValidPartsListPartsFrameAndEachDamageWithItsRing) {
  const Rect part{10, 10, 20, 20};
  const Rect frame_rect{300, 300, 310, 310};
  const Rect v{100, 100, 120, 110};
  const Rect p{400, 400, 416, 408};
  comp_.palette = 1;
  comp_.palette_rect = p;
  comp_.layers_on = comp_.layers_frame = 1;
  comp_.frame_rect = frame_rect;
  comp_.layer_damage_none = 0;
  comp_.layer_damage = {v};
  zoom_.rects = {Rect{200, 200, 260, 240}};

  parts({part}, 1);
  Rect d{0, 0, 5, 5};
  Rect out[16];
  ASSERT_EQ(pres_palette_steps(&s_, &d, out, 16), 8);
  const Rect want[8] = {part, frame_rect, v, {99, 99, 121, 100}, {99, 110, 121, 111}, {99, 100, 100, 110},
                        {120, 100, 121, 110}, p};
  for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(rect_is(out[i], want[i])) << i;
  ASSERT_EQ(comp_.steps.size(), 5u);
  EXPECT_EQ(comp_.steps[0].mode, 9);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(comp_.steps[i].mode, 1) << "the ring is stepped in mode 1";
  EXPECT_TRUE(rect_is(d, Rect{10, 10, 416, 408}));
  EXPECT_EQ(pres_frame_notes.palette_stepped, 1);
  ASSERT_NE(comp_.palette_leave, nullptr) << "the zoom layer's rectangle is left to it";
  EXPECT_TRUE(rect_is(comp_.palette_leave_rect, Rect{200, 200, 260, 240}));

  // The sharp filter at a scale that is not whole: the grown rectangle in one step, no ring.
  pres_view_setup(&pres_ctl.view, 1000, 750, 640, 480, kViewFit, 1, 0);
  comp_.steps.clear();
  parts({part}, 1);
  d = Rect{0, 0, 5, 5};
  ASSERT_EQ(pres_palette_steps(&s_, &d, out, 16), 4);
  EXPECT_TRUE(rect_is(out[2], Rect{99, 99, 121, 111}));
  ASSERT_EQ(comp_.steps.size(), 1u);
  EXPECT_EQ(comp_.steps[0].mode, 9);

  // A failing step makes D whole.
  comp_.step_answer = -1;
  parts({part}, 1);
  d = Rect{0, 0, 5, 5};
  EXPECT_EQ(pres_palette_steps(&s_, &d, out, 16), -1);
  EXPECT_TRUE(rect_is(d, Rect{0, 0, 640, 480}));
  // Without the layers: one step over D grown; D the parts, the step and p.
  comp_.step_answer = 1;
  comp_.layers_frame = 0;
  comp_.steps.clear();
  parts({part}, 1);
  d = Rect{50, 50, 60, 60};
  EXPECT_EQ(pres_palette_steps(&s_, &d, out, 16), -1);
  ASSERT_EQ(comp_.steps.size(), 1u);
  EXPECT_TRUE(rect_is(comp_.steps[0].r, Rect{49, 49, 61, 61}));
  EXPECT_TRUE(rect_is(d, Rect{10, 10, 416, 408}));
  EXPECT_EQ(pres_frame_notes.palette_stepped, 1);
}

TEST_F(PresOverlays, OverlaysWithTheZoomLayerShownNeverMeasureTheChrome) {
  zoom_.shown = 1;
  comp_.need = Rect{0, 0, 640, 480};
  Rect r{10, 10, 50, 50};
  pres_overlays(&s_, &r);
  EXPECT_EQ(comp_.measures, 0u);
  ASSERT_EQ(comp_.overlaid.size(), 1u);
  EXPECT_TRUE(rect_is(comp_.overlaid[0], Rect{10, 10, 50, 50}));
  ASSERT_EQ(comp_.chrome.size(), 1u);
  EXPECT_TRUE(comp_.composed.empty());
  EXPECT_TRUE(rect_is(r, Rect{10, 10, 50, 50}));
  EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{0, 0}));
}

TEST_F(PresOverlays, OverlaysQueueOrComposeTheChromesNeedBeyondTheRectangle) {
  const Rect r0{100, 100, 200, 120};
  // Band jobs still to come cover the need: nothing composed or queued, the need counts as met.
  pres_pass.running = 1;
  pres_pass.count = 2;
  pres_pass.next = 1;
  pres_pass.jobs[0] = Rect{0, 0, 640, 8};
  pres_pass.jobs[1] = Rect{0, 120, 640, 128};
  pres_pass.kinds[0] = pres_pass.kinds[1] = kPresJobBand;
  comp_.need = Rect{100, 100, 200, 126};
  Rect r = r0;
  pres_overlays(&s_, &r);
  EXPECT_EQ(comp_.measures, 1u);
  EXPECT_TRUE(comp_.composed.empty());
  EXPECT_EQ(pres_pass.count, 2);
  EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{1, 0}));
  ASSERT_EQ(comp_.overlaid.size(), 1u);
  EXPECT_TRUE(rect_is(comp_.overlaid[0], r0));

  // A need past them goes in as bands at the next job.
  comp_.need_met.clear();
  comp_.need = Rect{100, 100, 200, 140};
  r = r0;
  pres_overlays(&s_, &r);
  ASSERT_EQ(pres_pass.count, 4);
  EXPECT_TRUE(rect_is(pres_pass.jobs[1], Rect{100, 128, 200, 136}));
  EXPECT_TRUE(rect_is(pres_pass.jobs[2], Rect{100, 136, 200, 140}));
  EXPECT_TRUE(comp_.composed.empty());
  EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{1, 0}));

  // With no pass in force the rest is composed, overlaid, and r takes it in.
  pres_pass = PresPass{};
  pres_ctl.own_clock = 0;
  comp_.overlaid.clear();
  comp_.need_met.clear();
  comp_.need = Rect{100, 90, 200, 120};
  r = r0;
  pres_overlays(&s_, &r);
  ASSERT_EQ(comp_.composed.size(), 1u);
  EXPECT_TRUE(rect_is(comp_.composed[0], Rect{100, 90, 200, 120})) << "the whole need";
  ASSERT_EQ(comp_.overlaid.size(), 1u) << "r lies inside what was composed";
  EXPECT_TRUE(rect_is(r, Rect{100, 90, 200, 120}));
  EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{0, 0})) << "the pass handling was skipped";
  // A need beside r: the overlay over it, then over r's parts outside it.
  comp_.composed.clear();
  comp_.overlaid.clear();
  comp_.need = Rect{100, 90, 150, 110};
  r = r0;
  pres_overlays(&s_, &r);
  ASSERT_EQ(comp_.overlaid.size(), 3u);
  EXPECT_TRUE(rect_is(comp_.overlaid[0], Rect{100, 90, 150, 110}));
  EXPECT_TRUE(rect_is(comp_.overlaid[1], Rect{100, 110, 200, 120})) << "below first";
  EXPECT_TRUE(rect_is(comp_.overlaid[2], Rect{150, 100, 200, 110})) << "then the right";
  EXPECT_TRUE(rect_is(r, Rect{100, 90, 200, 120}));

  // A need inside r is no need.
  comp_.composed.clear();
  comp_.need = Rect{110, 105, 150, 115};
  r = r0;
  pres_overlays(&s_, &r);
  EXPECT_TRUE(comp_.composed.empty());
  EXPECT_TRUE(rect_is(r, r0));
}

TEST_F(PresOverlays, ZoomMasksDrawTheChromeOverWhatTheLayerCovers) {
  zoom_.rects = {Rect{0, 0, 100, 100}, Rect{300, 300, 400, 400}};
  const Rect r{50, 50, 350, 120};
  pres_zoom_masks(&r);
  EXPECT_TRUE(comp_.chrome.empty()) << "only while the layer is shown";
  zoom_.shown = 1;
  pres_zoom_masks(&r);
  ASSERT_EQ(comp_.chrome.size(), 1u);
  EXPECT_TRUE(rect_is(comp_.chrome[0], Rect{50, 50, 100, 100}));
  EXPECT_EQ(comp_.chrome_kinds, std::vector<int32_t>{2}) << "the Status window and small map may lie under it";
  comp_.layers_on = 1;
  pres_zoom_masks(&r);
  EXPECT_EQ(comp_.chrome_kinds, (std::vector<int32_t>{2, 1})) << "on their own layers they never do";
}

class PresClickRegionsTest : public PresFixture {
 protected:
  void SetUp() override {
    pres_ctl.active_kind = kKindWindows;
    pres_click_regions_clear();
  }
  void TearDown() override { pres_click_regions_clear(); }
};

TEST_F(PresClickRegionsTest, RefreshOnlyInUseAtMostOncePer8MsAndTheGenerationOnlyOnAChange) {
  PresClickRegions& r = pres_click_regions;
  r.count = 1;
  r.rects[0] = Rect{1, 1, 2, 2};
  const uint32_t g0 = pres_layout_generation();
  pres_click_regions_refresh(0);
  EXPECT_EQ(r.count, 1) << "not in use yet";
  pres_click_regions_mark_in_use();
  at(100000);
  pres_click_regions_refresh(0);
  EXPECT_EQ(r.count, 0) << "no menus open, no menu bars";
  EXPECT_EQ(pres_layout_generation(), g0 + 1);
  pres_click_regions_refresh(0);
  EXPECT_EQ(pres_layout_generation(), g0 + 1) << "the same regions keep the generation";

  // Limited: within 8 ms of the last refresh nothing happens.
  r.count = 1;
  at(107999);
  pres_click_regions_refresh(1);
  EXPECT_EQ(r.count, 1);
  at(108000);
  pres_click_regions_refresh(1);
  EXPECT_EQ(r.count, 0);
  r.count = 1;
  at(108001);
  pres_click_regions_refresh_reset();
  pres_click_regions_refresh(1);
  EXPECT_EQ(r.count, 0) << "a cleared time forces one";
  // Set from outside: left alone.
  r.count = 1;
  r.from_outside = 1;
  pres_click_regions_refresh(0);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(pres_click_region_hit(1, 1), 1);
  EXPECT_EQ(pres_click_region_hit(2, 1), 0);
  // Another kind: no regions.
  r.from_outside = 0;
  pres_ctl.active_kind = 1;
  pres_click_regions_refresh(0);
  EXPECT_EQ(r.count, 0);
}

// The regions from w16's windows: the visible parts of a top-level window's menu bar.
class PresClickRegionsW16 : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    pres_controller_clear();
    pres_ctl.active_kind = kKindWindows;
    pres_click_regions_clear();
    pres_click_regions_mark_in_use();
  }
  void TearDown() override {
    pres_click_regions_clear();
    pres_controller_clear();
    W16UserTest::TearDown();
  }
};

TEST_F(PresClickRegionsW16, TheVisiblePartsOfAMenuBarAreTheRegions) {
  const std::vector<uint8_t> bytes =
      ne_menu_resource({{kW16MfPopup, 0, "&Game", {{0, 10, "&New"}}}, {0, 11, "&Help"}});
  const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
  ASSERT_NE(bar, 0);
  const uint16_t main = create("STATIC", "Main", 0x00CF0000 | kWsVisible, 0, 0, 640, 480, 0, bar);
  ASSERT_NE(main, 0);
  uint16_t menu = 0;
  Rect16 bar_rect{};
  Rect16 items[8];
  ASSERT_GT(core_menu_bar_items(main, &menu, &bar_rect, items, 8), 0);
  const Rect b{bar_rect.left, bar_rect.top, bar_rect.right, bar_rect.bottom};
  const uint32_t g0 = pres_layout_generation();
  pres_click_regions_refresh(0);
  ASSERT_EQ(pres_click_regions.count, 1);
  EXPECT_TRUE(rect_is(pres_click_regions.rects[0], b));
  EXPECT_EQ(pres_layout_generation(), g0 + 1);
  EXPECT_EQ(pres_click_region_hit(b.x0 + 1, b.y0 + 1), 1);
  EXPECT_EQ(pres_click_region_hit(b.x0 + 1, b.y1), 0);

  // A window over the bar's middle leaves its two ends.
  const uint16_t over = create("STATIC", "", kWsVisible | kWsPopup, 100, 0, 50, 100);
  ASSERT_NE(over, 0);
  pres_click_regions_refresh(0);
  ASSERT_EQ(pres_click_regions.count, 2);
  EXPECT_TRUE(rect_is(pres_click_regions.rects[0], Rect{b.x0, b.y0, 100, b.y1}));
  EXPECT_TRUE(rect_is(pres_click_regions.rects[1], Rect{150, b.y0, b.x1, b.y1}));
  EXPECT_EQ(pres_layout_generation(), g0 + 2);
  pres_click_regions_refresh(0);
  EXPECT_EQ(pres_layout_generation(), g0 + 2) << "the same places keep the generation";
}

// The game's own screen presented, and the popup factor of the presentations scaling their popups.
uint8_t g_ps_screen_kind = 0;
uint8_t ps_screen_kind(void*) { return g_ps_screen_kind; }
int32_t ps_follows(void*) { return 1; }
Surface g_ps_surface{};
Surface* ps_surface(void*) { return &g_ps_surface; }
int32_t ps_gameplay(void*) { return 1; }
constexpr PresentationOps kPsOps{.name = "scaled",
                                 .follows_core_frames = ps_follows,
                                 .surface = ps_surface,
                                 .screen_kind = ps_screen_kind,
                                 .in_gameplay = ps_gameplay,
                                 .redraws_game_screen = 1,
                                 .own_popup_screen = kScreenDosWhole};
// The same slots standing in the Windows style, whose picture is the game's own windows.
constexpr PresentationOps kPsWindowsOps = [] {
  PresentationOps ops = kPsOps;
  ops.shows_game_windows = 1;
  ops.redraws_game_screen = ops.own_popup_screen = 0;
  return ops;
}();

TEST_F(PresOverlays, TheGameScreenPresentedAndThePopupFactorFollowKindAndScreen) {
  pres_ctl.registry[kKindDos] = &kPsOps;
  pres_ctl.registry[kKindWindows] = &kPsWindowsOps;
  g_ps_surface = Surface{640, 480, nullptr, {}};
  const Surface kept = pres_ctl.windows_surface;
  pres_ctl.windows_surface.width = 640;
  pres_ctl.windows_surface.height = 480;
  struct Case {
    int32_t kind;
    uint8_t screen;
    int32_t startup;
    int32_t want;
  };
  const Case cases[] = {{kKindWindows, 0, 0, 1}, {kKindWindows, 1, 0, 0}, {kKindWindows, 0, 1, 0},
                        {kKindDos, 0, 0, 1},     {kKindDos, 2, 0, 1},     {kKindDos, 1, 0, 0}};
  for (const Case& k : cases) {
    pres_ctl.active_kind = k.kind;
    g_ps_screen_kind = k.screen;
    comp_.on = 1;
    modern_routines.startup_active = k.startup ? +[] { return int32_t{1}; } : +[] { return int32_t{0}; };
    EXPECT_EQ(pres_game_screen_presented(), k.want) << k.kind << " " << int{k.screen} << " " << k.startup;
  }
  modern_routines.startup_active = modern_unset_zero;
  pres_ctl.active_kind = kKindDos;
  g_ps_screen_kind = 0;
  g_ps_surface.width = 320;
  EXPECT_EQ(pres_game_screen_presented(), 0) << "another size than the windows picture";

  // The popup factor: the scale on the dos screen kind 1 under 1:1, else 1.
  pres_ctl.popup_scale = 2;
  pres_ctl.one_to_one = 1;
  g_ps_screen_kind = 1;
  EXPECT_EQ(pres_popup_factor(), 2);
  g_ps_screen_kind = 0;
  EXPECT_EQ(pres_popup_factor(), 1);
  g_ps_screen_kind = 1;
  pres_ctl.one_to_one = 0;
  EXPECT_EQ(pres_popup_factor(), 1) << "1:1 does not apply";
  pres_ctl.one_to_one = 1;
  pres_ctl.popup_scale = 1;
  EXPECT_EQ(pres_popup_factor(), 1);
  pres_ctl.active_kind = kKindWindows;
  pres_ctl.popup_scale = 2;
  EXPECT_EQ(pres_popup_factor(), 1) << "the windows style magnifies popups through its magnifiers";
  pres_ctl.registry[kKindDos] = nullptr;
  pres_ctl.registry[kKindWindows] = &pres_windows_ops;
  pres_ctl.popup_scale = 1;
  pres_ctl.one_to_one = 0;
  pres_ctl.windows_surface = kept;
}

}  // namespace
