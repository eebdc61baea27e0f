// The ring under the controller's passes: when the ring hides or comes back at an intake that changed
// no pixel, the next pass's job list holds its areas, and the pass leaves the frame a compose from
// scratch gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "modern/compose/compose_async.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_ring.h"
#include "modern/modern_routines.h"
#include "present/compose/pres_passes.h"
#include "present/pres_controller.h"
#include "present/pres_view.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kRingPassSlot = 3;
constexpr int32_t kRingPassPic = 9;
constexpr int32_t kRingPassW = 64, kRingPassH = 48;
constexpr int32_t kRingPassOutW = 128, kRingPassOutH = 96;

int64_t ring_pass_differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int64_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) ? 1 : 0;
  return n;
}

class ComposeRingPass : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    // The unit is opaque in its upper half: the ring shows under its lower half.
    const int32_t unit = pack.add_image(32, 32, [](int32_t, int32_t y) { return y < 16 ? 0xFF00C000u : 0x0000C000u; });
    pack.set_image_name(unit, "art/__unit__settlers.png");
    pack.add_asset(kRingPassPic, unit, 0, 0, 32, 32);
    pack.set_element("style/ring", pack.add_image(4, 4, [](int32_t, int32_t) { return 0x80F8D030u; }));
    pack.set_prov_picture(kRingPassSlot, kRingPassPic, 32, 32);
    modern_install_routines();
    pack.install();  // after the install, which puts the pack reader's own slots in
    pres_controller_clear();
    pres_pass = PresPass{};
    pres_ctl.view = view_;
    for (int32_t y = 0; y < kRingPassH; ++y)
      for (int32_t x = 0; x < kRingPassW; ++x) scene_.put(x, y, uint8_t(40 + (x / 8 + y / 8) % 3), 0);
    scene_.picture(kRingPassSlot, Rect{16, 8, 48, 40}, 60);
    scene_.frame();
  }
  void TearDown() override {
    pres_pass = PresPass{};
    pres_controller_clear();
    modern_routines = ModernRoutines{};
    ComposeSceneTest::TearDown();
  }
  // The frame as the verification makes it: the plain picture composed whole, the ring over it.
  std::vector<uint32_t> scratch(const ComposeSceneTarget& plain) {
    std::vector<uint32_t> f = plain.frame;
    const Rect whole{0, 0, kRingPassOutW, kRingPassOutH};
    compose_frame_snapshot(&plain.surface, f.data(), kRingPassOutW, kRingPassOutH, &view_, &whole);
    Rect damage = whole;
    compose_overlay_pass(f.data(), kRingPassOutW, kRingPassOutH, &view_, &damage);
    return f;
  }
  // One pass of the compositor's own redraw jobs into the last frame's bytes, as the controller runs
  // one with nothing pending: each job's plain picture, its compose, the ring over it. Its job count.
  int32_t pass(const ComposeSceneTarget& plain, std::vector<uint32_t>& frame) {
    const int32_t n = pres_pass_prepare(&plain.surface);
    for (int32_t i = 0; i < pres_pass.count; ++i) {
      Rect out{};
      pres_view_map_rect_out(&view_, &pres_pass.jobs[i], &out);
      host_rect_clip(&out, kRingPassOutW, kRingPassOutH);
      for (int32_t y = out.y0; y < out.y1; ++y)
        for (int32_t x = out.x0; x < out.x1; ++x)
          frame[size_t(y) * kRingPassOutW + x] = plain.frame[size_t(y) * kRingPassOutW + x];
      compose_frame_entry(&plain.surface, frame.data(), kRingPassOutW, kRingPassOutH, &view_, &out);
      compose_overlay_pass(frame.data(), kRingPassOutW, kRingPassOutH, &view_, &out);
    }
    pres_pass = PresPass{};
    return n;
  }
  ComposeScene scene_{kRingPassW, kRingPassH};
  ViewMapping view_ = compose_test_view(kRingPassW, kRingPassH, kRingPassOutW, kRingPassOutH);
};

}  // namespace

// The unit blinks off and on again by the ring's override while the game's frames change no pixel:
// each time the pass that follows recomposes the ring's area, once, and equals the compose from scratch.
TEST_F(ComposeRingPass, TheRingsAreasReachThePassAfterAnIntakeThatChangedNoPixel) {
  ComposeSceneTarget plain(scene_, view_, kRingPassOutW, kRingPassOutH);
  compose_ring_override(1, 16, 8);
  ASSERT_EQ(compose_self().ring.shown, 1);
  std::vector<uint32_t> frame = scratch(plain);
  ASSERT_GT(ring_pass_differing(frame, plain.frame), 0) << "the pack's pictures and the ring";
  pres_pass_prepare(&plain.surface);  // the jobs of the first look, already in the frame
  pres_pass = PresPass{};

  const Rect none{0, 0, 0, 0};
  for (const int32_t shown : {0, 1}) {
    compose_ring_override(shown, 16, 8);
    scene_.frame(&none);
    ASSERT_EQ(compose_self().ring.shown, shown);
    EXPECT_GT(pass(plain, frame), 0) << "shown " << shown;
    EXPECT_EQ(ring_pass_differing(frame, scratch(plain)), 0) << "shown " << shown;
    EXPECT_EQ(pass(plain, frame), 0) << "shown " << shown << ": nothing is left for the pass after";
  }
}
