// Layout, view and display settings: the 1:1 factor at the layout units, the sizes the host gives
// the game's screen, the aspect rule, the suspension while the native window takes its size, the
// zoom reset of 1:1 and the setters' clamps.
#include <gtest/gtest.h>

#include <vector>

#include "modern/modern_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "support/host_double.h"
#include "zoom/zoom_routines.h"

namespace {

// The tests put a host frame of a chosen size into the controller and check the view, the sizes
// and the state it derives. A fake presentation answers from the variables below, so a test can
// change gameplay, the native aspect or the zoom between two calls. The controller and the routine
// tables are global, so the fixture sets them up before each test and resets them afterwards. A
// view exists only while a host frame is set, so each test sets the frame before it reads one.
int32_t g_gameplay = 0;
int32_t g_keep = 0;
int32_t g_zoom = 0;
Surface g_picture{};
int32_t fake_gameplay(void*) { return g_gameplay; }
int32_t fake_keep(void*) { return g_keep; }
Surface* fake_surface(void*) { return &g_picture; }
Surface* fake_surface_with_damage(void*, Rect* damage) {
  *damage = Rect{0, 0, 0, 0};
  return &g_picture;
}
int32_t fake_follows(void*) { return 1; }

// The functions ignore their context and read the variables at call time, so changing an answer
// needs no new registration. Slots not named here keep their default.
const PresentationOps kClassic{.name = "amiga",
                               .follows_core_frames = fake_follows,
                               .surface_with_damage = fake_surface_with_damage,
                               .surface = fake_surface,
                               .keep_native_aspect = fake_keep,
                               .in_gameplay = fake_gameplay};

class PresLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // pres_init alone keeps settings such as the scale mode, so the clear comes first to stop one
    // test's settings from reaching the next.
    pres_controller_clear();
    pres_init();
    g_gameplay = g_keep = g_zoom = 0;
    zoom_routines.level = [] { return g_zoom; };
    // Stores the requested level where the level query reads it, so a test sees a zoom reset as a
    // change of g_zoom.
    zoom_routines.set_level = [](int32_t l) {
      g_zoom = l;
      return 1;
    };
  }
  void TearDown() override {
    // The controller was given a pointer into frame_, so it is taken back before the fixture
    // destroys the vector. The registry is likewise cleared before the picture its record hands
    // out is freed.
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    zoom_routines = ZoomRoutines{};
    modern_routines = ModernRoutines{};
    pres_surface_free(&g_picture);
  }
  void host_frame(int32_t w, int32_t h) {
    frame_.assign(static_cast<size_t>(w) * h, 0);
    // assign may move the pixels, so the pointer is handed over again after each change of size.
    pres_set_host_frame(frame_.data(), w, h);
  }
  // The classic record active with a picture of w x h.
  static void classic(int32_t w, int32_t h) {
    // Freed first because the aspect test calls this once per case. The first call meets a
    // zero-initialised surface.
    pres_surface_free(&g_picture);
    pres_surface_create(&g_picture, w, h);
    pres_ctl.registry[kKindAmiga] = &kClassic;
    pres_ctl.active_kind = kKindAmiga;
  }
  HostDouble host;
  std::vector<uint32_t> frame_;
};

TEST_F(PresLayout, OneToOneHeldTakesItsFactorFromTheLayoutUnits) {
  pres_set_one_to_one(1);
  int32_t w = 0, h = 0;
  // Held before any host frame exists: no size comes back, but the layout units of 2726 x 1600
  // apply to the frames that follow. One pixel more on either axis already takes factor 2.
  pres_hold_game(2726, 1600, &w, &h);
  const int32_t cases[][3] = {{2726, 1600, 1}, {2727, 1600, 2}, {2726, 1601, 2}, {1920, 1080, 1}};
  for (const auto& c : cases) {
    host_frame(c[0], c[1]);
    const ViewMapping* v = pres_view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->factor_x, c[2]) << c[0] << "x" << c[1];
    EXPECT_EQ(v->fit, 0);
  }
  pres_set_one_to_one(0);
  // 2727 / 640 gives 4 and 1600 / 480 gives 3, and the smaller one counts.
  host_frame(2727, 1600);
  EXPECT_EQ(pres_view()->factor_x, 3) << "integer mode: the largest factor that fits";
}

TEST_F(PresLayout, HoldGameGivesTheGameScreenItsSize) {
  int32_t w = 0, h = 0;
  EXPECT_EQ(pres_hold_game(2726, 1600, &w, &h), 0) << "no host frame";
  pres_set_one_to_one(1);
  host_frame(1920, 1080);
  ASSERT_EQ(pres_hold_game(2726, 1600, &w, &h), 1);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // Smaller than the 640 x 480 picture: the height limits the fit to 533 x 400, and the frame
  // measured in that scale is 720 x 480 game pixels.
  host_frame(600, 400);
  ASSERT_EQ(pres_hold_game(2726, 1600, &w, &h), 1);
  EXPECT_EQ(w, 720) << "600 x 640 / 533";
  EXPECT_EQ(h, 480);
  ASSERT_EQ(pres_hold_game_end(2726, 1600, &w, &h), 1);
  EXPECT_EQ(w, 720);
  // Never larger than the layout units: factor 2 fits, 3000 x 640 / 1280 = 1500 is cut to 1000.
  host_frame(3000, 1000);
  ASSERT_EQ(pres_hold_game_end(1000, 900, &w, &h), 1);
  EXPECT_EQ(w, 1000);
  // 1000 x 480 / 960 at factor 2, which is below the 900 units and so not cut.
  EXPECT_EQ(h, 500);
  // Without 1:1 the size is the one remembered at the first hold.
  pres_init();
  pres_set_one_to_one(0);
  host_frame(1280, 960);
  ASSERT_EQ(pres_hold_game_end(2726, 1600, &w, &h), 1);
  EXPECT_EQ(pres_ctl.held_w, 1280) << "integer factor 2";
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(PresLayout, AspectRule) {
  struct Case {
    // In bits, bit 0 asks for the intro aspect and bit 1 for the gameplay aspect. The result is
    // the one bit that applies, or 0.
    int32_t one_to_one, held, gameplay, keep;
    uint32_t bits;
    int32_t w, h;
    uint32_t want;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 320, 200, 1},  // the intro aspect for a 320 x 200 title screen
      {0, 0, 0, 1, 1, 320, 200, 0},  // unless the presentation keeps its native aspect
      {0, 0, 0, 0, 1, 640, 400, 0},  // only 320 x 200
      {0, 0, 0, 0, 0, 320, 200, 0},
      {0, 0, 1, 0, 3, 320, 200, 2},  // gameplay takes bit 1
      {0, 0, 1, 0, 1, 320, 200, 0},
      {1, 0, 1, 0, 3, 320, 200, 0},  // 1:1 in gameplay: none
      {1, 1, 0, 0, 3, 320, 200, 0},  // 1:1 held: none
      {1, 0, 0, 0, 1, 320, 200, 1},  // 1:1 that does not apply
  };
  for (const Case& c : cases) {
    classic(c.w, c.h);
    pres_ctl.one_to_one = c.one_to_one;
    pres_ctl.held = c.held;
    g_gameplay = c.gameplay;
    g_keep = c.keep;
    pres_ctl.aspect_bits = c.bits;
    EXPECT_EQ(pres_aspect_rule(c.w, c.h), c.want)
        << c.one_to_one << c.held << c.gameplay << c.keep << " bits " << c.bits << " " << c.w << "x" << c.h;
  }
  // The layout uses it: 4 x 5 for the title screen in 1920 x 1080.
  classic(320, 200);
  pres_ctl.one_to_one = pres_ctl.held = g_gameplay = g_keep = 0;
  pres_set_scaling(0, 0, 1);
  host_frame(1920, 1080);
  // 200 x 5 = 1000 rows fit into 1080, a sixth multiple would not.
  EXPECT_EQ(pres_view()->factor_y, 5);
  g_keep = 1;
  EXPECT_EQ(pres_layout_check(&g_picture), 1) << "another placement is a relayout";
}

TEST_F(PresLayout, NativeWindowResizeSuspendsTheLayoutForHalfASecond) {
  modern_routines.compose_native_windows = [] { return 1; };
  modern_routines.compose_layers_size_differs = [](int32_t, int32_t) { return 1; };
  pres_set_one_to_one(1);
  host_frame(1920, 1080);
  int32_t w = 0, h = 0;
  pres_hold_game(2726, 1600, &w, &h);
  EXPECT_EQ(pres_layout_usable(), 0);
  // One microsecond short of the half second. The next step reaches exactly 500000, which already
  // ends the suspension.
  host.counter_us += 499999;
  EXPECT_EQ(pres_layout_usable(), 0);
  EXPECT_EQ(pres_ctl.layout_suspended, 1);
  host.counter_us += 1;
  EXPECT_EQ(pres_layout_usable(), 1);
  EXPECT_EQ(pres_ctl.relayout_pending, 1) << "the suspension ends in one relayout";
  host.counter_us += 10;
  EXPECT_EQ(pres_layout_usable(), 1) << "the same mismatch does not suspend again";
  modern_routines.compose_layers_size_differs = [](int32_t, int32_t) { return 0; };
  EXPECT_EQ(pres_layout_usable(), 1);
  // The start time returns to 0 once the sizes agree.
  EXPECT_EQ(pres_ctl.suspend_since_us, 0u);
}

TEST_F(PresLayout, OneToOneResetsAZoomOutOnly) {
  classic(640, 480);
  g_gameplay = 1;
  g_zoom = -1;
  pres_set_one_to_one(1);
  EXPECT_EQ(g_zoom, 0);
  // Switched off in between so that the next call turns 1:1 on anew, with a zoom in this time,
  // which stays.
  pres_set_one_to_one(0);
  g_zoom = 1;
  pres_set_one_to_one(1);
  EXPECT_EQ(g_zoom, 1);
  pres_set_one_to_one(0);
  g_gameplay = 0;
  g_zoom = -1;
  pres_set_one_to_one(1);
  EXPECT_EQ(g_zoom, -1) << "not held and not in gameplay: 1:1 does not apply";
}

TEST_F(PresLayout, SettersResetAndBuffers) {
  EXPECT_EQ(pres_set_popup_scale(7), 3);
  EXPECT_EQ(pres_set_popup_scale(0), 1);
  EXPECT_EQ(pres_set_tool_scale(-2), 1);
  pres_set_scaling(1, 1, 7);
  int32_t mode = 0, filter = 0, bits = 0;
  pres_get_scaling(&mode, &filter, &bits);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(filter, 1);
  EXPECT_EQ(bits, 3);
  pres_set_monitor_size(1920, -1);
  // One negative side discards the pair: the valid width of 1920 is not kept either.
  EXPECT_EQ(pres_ctl.monitor_w, 0);

  host_frame(800, 600);
  EXPECT_EQ(pres_ctl.host_copy_count, 800 * 600);
  // The scanline buffer exists only while the setting is on, with one entry per host pixel.
  EXPECT_EQ(pres_ctl.scanline_count, 0);
  pres_set_crt_scanlines(1);
  EXPECT_EQ(pres_ctl.scanline_count, 800 * 600);
  pres_scanline_profile_update();
  EXPECT_EQ(pres_ctl.scanline_profile.lines, 960) << "twice the 480 rows of the game's screen";
  EXPECT_EQ(pres_ctl.scanline_profile.rows, 600);
  pres_set_crt_scanlines(0);
  EXPECT_EQ(pres_ctl.scanline_count, 0);
  EXPECT_EQ(pres_ctl.scanline_profile.prepared, 0);

  // Read before pres_init, which must raise it by one so that a holder of the old number can tell
  // the layout changed.
  const uint32_t generation = pres_layout_generation();
  pres_init();
  EXPECT_EQ(pres_layout_generation(), generation + 1);
  EXPECT_EQ(pres_view(), nullptr) << "the host frame is forgotten";
  EXPECT_EQ(pres_ctl.host_copy_count, 0);
  EXPECT_EQ(pres_ctl.scale_mode, 1) << "the settings stay";
}

TEST_F(PresLayout, ModernStartupIsFittedOnItsBackground) {
  // Static so that the lambda can return its address without a capture, and so that the address
  // stays valid until TearDown resets the routines.
  static Surface startup{};
  pres_surface_create(&startup, 1280, 800);
  modern_routines.startup_active = [] { return 1; };
  modern_routines.startup_frame = [] { return &startup; };
  host_frame(1920, 1080);
  const ViewMapping* v = pres_view();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->fit, 1);
  EXPECT_EQ(v->sharp, 1);
  // The height limits the fit: 1080 / 800 = 1.35, and 1280 x 1.35 = 1728.
  EXPECT_EQ(v->out_w, 1728);
  EXPECT_EQ(v->fill, 0x000D1012u);
  EXPECT_EQ(pres_screen_kind(), kScreenModernStartup);
  EXPECT_EQ(pres_follows_core_frames(), 0);
  pres_set_host_frame(nullptr, 0, 0);
  pres_surface_free(&startup);
}

}  // namespace
