// The active unit's ring: its search over the mirror's picture tags, its geometry and redraw
// areas, the override, the pixel rule under the unit's own picture and the cache.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_api.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/modern_routines.h"
#include "present/pres_view.h"
#include "support/compose_view.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"

namespace {

std::vector<int32_t> ring_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// A 200 x 120 mirror with a unit picture (id 5, slot 1) drawn at (100, 60).
class ComposeRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    // The unit's picture is opaque in its upper half only.
    unit_image_ = pack_.add_image(32, 32, [](int32_t, int32_t y) { return y < 16 ? 0xFF00FF00u : 0x0000FF00u; });
    pack_.set_image_name(unit_image_, "art/__unit__settlers.png");
    unit_ = pack_.add_asset(5, unit_image_, 0, 0, 32, 32);
    ring_image_ = pack_.add_image(4, 4, [](int32_t, int32_t) { return 0x80FF0000u; });
    pack_.set_element("style/ring", ring_image_);
    pack_.set_prov_picture(1, 5, 32, 32);
    pack_.install();
    compose_arm_provenance();
    compose_mirror_tags = static_cast<uint32_t*>(host_calloc(200 * 120 * 4));
    compose_mirror_width = 200;
    compose_mirror_height = 120;
    for (int32_t y = 60; y < 92; ++y)
      for (int32_t x = 100; x < 132; ++x) compose_mirror_tags[y * 200 + x] = compose_make_picture_tag(1, x - 100, y - 60);
  }
  void TearDown() override { compose_fresh(); }
  PackFake pack_;
  int32_t unit_image_ = -1, unit_ = -1, ring_image_ = -1;
};

TEST_F(ComposeRingTest, AUnitAssetAtTheSearchOriginGetsItsRingAndMarksItsArea) {
  compose_ring_override(1, 100, 60);
  ASSERT_EQ(compose_ring.shown, 1);
  EXPECT_EQ(compose_ring.asset, unit_);
  EXPECT_EQ(compose_ring.picture, 5);
  EXPECT_DOUBLE_EQ(compose_ring.width, 25.6);
  EXPECT_DOUBLE_EQ(compose_ring.height, 12.8);
  EXPECT_DOUBLE_EQ(compose_ring.left, 103.2);
  EXPECT_DOUBLE_EQ(compose_ring.top, 79.84);
  ASSERT_EQ(compose_cover_queue_count, 1);
  EXPECT_EQ(ring_r(compose_cover_queue[0]), (std::vector<int32_t>{98, 58, 134, 94}));

  // Nothing moved: nothing marked again. Off: hidden and its old area marked.
  compose_ring_update();
  EXPECT_EQ(compose_cover_queue_count, 1);
  compose_cover_queue_count = 0;
  compose_ring_override(0, 100, 60);
  EXPECT_EQ(compose_ring.shown, 0);
  EXPECT_EQ(compose_cover_queue_count, 1);
  // A negative mode follows the unit again without an update of its own.
  compose_ring_override(1, 100, 60);
  compose_ring_override(-1, 0, 0);
  EXPECT_EQ(compose_ring_override_mode, -1);
  EXPECT_EQ(compose_ring.shown, 1);
  // An origin more than 8 pixels from the asset's corner finds no unit.
  compose_ring_override(1, 91, 60);
  EXPECT_EQ(compose_ring.shown, 0);
  compose_ring_override(1, 92, 52);
  EXPECT_EQ(compose_ring.shown, 1);
}

TEST_F(ComposeRingTest, AnAssetWithoutTheUnitMarkOrAPackWithoutARingStyleGetsNone) {
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), unit_), 1);
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), 7), 0);
  pack_.set_image_name(unit_image_, "art/__city__walls.png");
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), unit_), 0);
  compose_ring_override(1, 100, 60);
  EXPECT_EQ(compose_ring.shown, 0);
  pack_.set_image_name(unit_image_, "art/__unit__settlers.png");
  pack_.set_element("style/ring", -1);
  compose_ring_reset();
  compose_ring_override(1, 100, 60);
  EXPECT_EQ(compose_ring.shown, 0);
}

TEST_F(ComposeRingTest, TheUnitHidesTheRingAndHalfAlphaMakesItOpaque) {
  compose_ring_override(1, 100, 60);
  ASSERT_EQ(compose_ring.shown, 1);
  const std::vector<uint32_t> strong(16, 0x80FF0000u), faint(16, 0x64FF0000u);
  const ComposeRingImage ring{strong.data(), 4, 4}, weak{faint.data(), 4, 4};
  const std::vector<uint32_t> opaque(32 * 32, 0xFF00FF00u), clear(32 * 32, 0x0000FF00u);
  const ComposeRingImage covers{opaque.data(), 32, 32}, open{clear.data(), 32, 32};
  const PackState* pack = pack_routines.get();
  const double cx = 116, cy = 86;  // inside the ring
  uint32_t c = 0x000000FFu;
  EXPECT_EQ(compose_ring_pixel(&ring, pack, unit_, &covers, cx, cy, 1, 1, &c), 0) << "under the unit";
  EXPECT_EQ(c, 0x000000FFu);
  ASSERT_EQ(compose_ring_pixel(&ring, pack, unit_, &open, cx, cy, 1, 1, &c), 1);
  EXPECT_EQ(c, 0x00FF0000u) << "alpha 128 is opaque";
  c = 0x000000FFu;
  ASSERT_EQ(compose_ring_pixel(&weak, pack, unit_, nullptr, cx, cy, 1, 1, &c), 1);
  // a = 100 / 255 x 2, k = 200: red 200, blue (55 x 255 + 127) / 255 = 55.
  EXPECT_EQ(c, 0x00C80037u);
  c = 0x000000FFu;
  EXPECT_EQ(compose_ring_pixel(&ring, pack, unit_, nullptr, 103.1, cy, 1, 1, &c), 0) << "left of the ring";
  EXPECT_EQ(compose_ring_pixel(&ring, pack, unit_, nullptr, cx, 92.64, 1, 1, &c), 0) << "its bottom edge";
}

TEST_F(ComposeRingTest, TheSameFramePresentedTwiceIsNotDarkened) {
  compose_ring_override(1, 100, 60);
  const std::vector<uint32_t> faint(16, 0x64FF0000u);
  const ComposeRingImage ring{faint.data(), 4, 4};
  std::vector<uint32_t> frame(200 * 120, 0x000000FFu);
  const Rect cache{100, 76, 132, 96};
  const int32_t values[8] = {};
  ASSERT_EQ(compose_ring_cache_prepare(cache, values), 1);
  const auto present = [&](Rect* dirty) {
    for (int32_t y = cache.y0; y < cache.y1; ++y)
      for (int32_t x = cache.x0; x < cache.x1; ++x)
        compose_ring_cached_pixel(frame.data(), 200, x, y, x + 0.5, y + 0.5, &ring, 1, 1, pack_routines.get(),
                                  nullptr, dirty);
  };
  Rect first{};
  present(&first);
  EXPECT_FALSE(host_rect_empty(&first));
  EXPECT_EQ(frame[86 * 200 + 116], 0x00C80037u);
  const std::vector<uint32_t> once = frame;
  Rect second{};
  ASSERT_EQ(compose_ring_cache_prepare(cache, values), 1);
  present(&second);
  EXPECT_NE(host_rect_empty(&second), 0);
  EXPECT_EQ(frame, once);
  // A new key clears the cache: the ring is drawn over the present colours once more.
  const int32_t moved[8] = {1};
  ASSERT_EQ(compose_ring_cache_prepare(cache, moved), 1);
  present(&second);
  EXPECT_FALSE(host_rect_empty(&second));
}

// The frame of the 200 x 120 screen composed at twice its size; the unit's lower half is clear.
class ComposeOverlay : public ComposeRingTest {
 protected:
  void SetUp() override {
    ComposeRingTest::SetUp();
    compose_set_enabled(1);
    ASSERT_EQ(compose_is_on(), 1);
    ASSERT_NE(compose_mirror_tags, nullptr);
    compose_ring_override(1, 100, 60);
    ASSERT_EQ(compose_ring.shown, 1);
  }
  Rect pass(Rect damage) {
    compose_overlay_pass(frame_.data(), 400, 240, &view_, &damage);
    return damage;
  }
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(400 * 240, 0x00000040u);
  ViewMapping view_ = compose_test_view(200, 120, 400, 240);
};

TEST_F(ComposeOverlay, TheRingIsDrawnOnceAndTheChangedPixelsJoinTheDamage) {
  const Rect all{0, 0, 400, 240};
  const Rect d = pass(Rect{0, 0, 10, 10});
  EXPECT_EQ(ring_r(d), (std::vector<int32_t>{0, 0, 10, 10})) << "a damage that misses the ring";
  EXPECT_EQ(frame_, std::vector<uint32_t>(400 * 240, 0x00000040u));

  const Rect first = pass(Rect{200, 150, 260, 200});
  EXPECT_EQ(ring_r(first), (std::vector<int32_t>{200, 150, 260, 200})) << "every change lies inside it";
  EXPECT_EQ(frame_[172 * 400 + 232], 0x00FF0000u) << "game point (116, 86)";
  const std::vector<uint32_t> once = frame_;
  const Rect second = pass(all);
  EXPECT_EQ(ring_r(second), ring_r(all));
  EXPECT_EQ(frame_, once) << "the second pass changes nothing";
}

TEST_F(ComposeOverlay, UntaggedGlyphAndChromePixelsAndAHiddenRingAreLeft) {
  const uint32_t kinds[3] = {0, 3u << 29, 5u << 29};
  for (int32_t i = 0; i < 3; ++i) compose_mirror_tags[86 * 200 + 110 + i] = kinds[i];
  pass(Rect{0, 0, 400, 240});
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(frame_[172 * 400 + 220 + 2 * i], 0x00000040u) << i;
  EXPECT_EQ(frame_[172 * 400 + 232], 0x00FF0000u);

  std::fill(frame_.begin(), frame_.end(), 0x00000040u);
  compose_ring_override(0, 0, 0);
  const Rect d = pass(Rect{0, 0, 400, 240});
  EXPECT_EQ(ring_r(d), (std::vector<int32_t>{0, 0, 400, 240}));
  EXPECT_EQ(frame_, std::vector<uint32_t>(400 * 240, 0x00000040u));
}

TEST_F(ComposeOverlay, TheInstalledSlotDrawsTheRing) {
  modern_install_routines();
  pack_.install();  // the install puts the pack reader's own slots in
  const Rect client{0, 0, 400, 240};
  modern_routines.compose_overlay_pass(nullptr, frame_.data(), 400, 240, &view_, &client);
  modern_routines = ModernRoutines{};
  EXPECT_EQ(frame_[172 * 400 + 232], 0x00FF0000u);
}

}  // namespace
