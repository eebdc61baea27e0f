// The compositor under the controller: the frame loop composes a scene into the host frame through
// the routine table, and the frame services time their composes in the speed log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"
#include "present/pres_controller.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/golden_png.h"

namespace {

constexpr int32_t kLoopSlot = 5;
constexpr int32_t kLoopPic = 11;
constexpr int32_t kLoopW = 128, kLoopH = 96;

uint32_t loop_stripes(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t((x / 4 % 2) * 0xC0 + 0x20) << 16 | uint32_t(y * 9 & 0xFF) << 8 | 0x40u;
}

class ComposeFrameLoop : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    modern_install_routines();
    pres_controller_clear();
    pres_init();
    host_.assign(size_t(kLoopW) * kLoopH, 0xFF123456u);
    pres_set_host_frame(host_.data(), kLoopW, kLoopH);
    // The layout the controller would make for a 64 x 48 game screen at x2.
    pres_ctl.view = compose_test_view(64, 48, kLoopW, kLoopH);
    pres_scaler_prepare(&pres_ctl.scaler, &pres_ctl.view);
    pres_ctl.layout_ready = 1;
  }
  void TearDown() override {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    pres_hold_reset();
    modern_routines = ModernRoutines{};
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
  // A replaced picture over a plain background with a palette fill across it.
  void build_scene(ComposeScene& scene) {
    const int32_t im = pack.add_image(40, 30, loop_stripes);
    pack.add_asset(kLoopPic, im, 0, 0, 20, 15);
    pack.set_prov_picture(kLoopSlot, kLoopPic, 20, 15);
    pack.install();
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) scene.put(x, y, uint8_t(100 + (x + y) / 8), 0);
    scene.picture(kLoopSlot, Rect{10, 6, 30, 21}, 30);
    scene.fill(Rect{0, 30, 64, 38}, 4);
    scene.frame();
  }
  std::vector<uint32_t> host_;
};

}  // namespace

TEST_F(ComposeFrameLoop, TheFrameLoopComposesTheSceneIntoTheHostFrame) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  ComposeSceneTarget t(scene, pres_ctl.view, kLoopW, kLoopH);
  // As in a core frame: the plain picture scaled into the controller's target (which the show
  // copies to the window), then the loop composes over it.
  uint32_t* target = pres_host_target();
  const Rect source{0, 0, 64, 48};
  Rect r{};
  pres_scale_frame_timed(&pres_ctl.scaler, t.surface.pixels, target, &source, &r);
  ASSERT_TRUE(r.x0 == 0 && r.y0 == 0 && r.x1 == kLoopW && r.y1 == kLoopH);
  const std::vector<uint32_t> plain(target, target + size_t(kLoopW) * kLoopH);
  pres_frame_loop(&t.surface, &r, 1);
  EXPECT_NE(std::vector<uint32_t>(target, target + plain.size()), plain) << "the pack's pictures replace the game's";
  expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden/compose_frame_loop.png", target,
                    kLoopW, kLoopH);
}

// The loop adds nothing of its own: the compose entry alone, on a fresh compositor, gives the
// picture of the loop.
TEST_F(ComposeFrameLoop, TheComposeEntryAloneGivesTheLoopsPicture) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  ComposeSceneTarget direct(scene, pres_ctl.view, kLoopW, kLoopH);
  Rect clip{0, 0, kLoopW, kLoopH};
  compose_frame_entry(&direct.surface, direct.frame.data(), kLoopW, kLoopH, &pres_ctl.view, &clip);
  expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden/compose_frame_loop.png",
                    direct.frame.data(), kLoopW, kLoopH);
}

TEST_F(ComposeFrameLoop, FrameServicesTimeTheirComposesOnlyWhileTheLogIsOn) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  ComposeSceneTarget t(scene, pres_ctl.view, kLoopW, kLoopH);
  const Rect whole{0, 0, kLoopW, kLoopH};
  const SpeedLogSection& composes = speed_log_state.sections[kSpeedCompose];

  compose_frame(&t.surface, t.frame.data(), kLoopW, kLoopH, &pres_ctl.view, &whole);
  EXPECT_EQ(composes.count, 0u) << "the log is off";
  EXPECT_EQ(speed_log_state.composed_pixels, 0u);

  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(speed_log_open(log, "compose"), 0);
  compose_frame(&t.surface, t.frame.data(), kLoopW, kLoopH, &pres_ctl.view, &whole);
  EXPECT_EQ(composes.count, 1u);
  EXPECT_EQ(speed_log_state.composed_pixels, uint64_t(kLoopW) * kLoopH);

  // An asynchronous compose counts its out rectangle when it starts and is timed again when its
  // bands are collected; an isolated frame is timed without counting pixels.
  parallel_set_cap(4);
  const Rect source{8, 8, 40, 24};
  Rect out{};
  compose_frame_async(&t.surface, t.frame.data(), kLoopW, kLoopH, &pres_ctl.view, &source, &out);
  EXPECT_EQ(speed_log_state.composed_pixels, uint64_t(kLoopW) * kLoopH + 64u * 32u);
  const uint32_t after_start = composes.count;
  EXPECT_EQ(after_start, 2u);
  const bool pending = compose_self().async_in_flight != 0;
  Rect taken{};
  compose_async_take(&taken);
  EXPECT_EQ(composes.count, after_start + (pending ? 1u : 0u));
  const uint32_t before_isolated = composes.count;
  const uint64_t pixels = speed_log_state.composed_pixels;
  Rect clip = whole;
  compose_frame_isolated(&t.surface, t.frame.data(), kLoopW, kLoopH, &pres_ctl.view, &clip);
  EXPECT_EQ(composes.count, before_isolated + 1);
  EXPECT_EQ(speed_log_state.composed_pixels, pixels);
}
