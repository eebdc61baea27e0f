// The active unit's ring: its search over the mirror's picture tags, its geometry and redraw
// areas, the override, the pixel rule under the unit's own picture and the cache.
#include "modern/compose/compose_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/modern_routines.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_view.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"
#include "w16/user/w16_user_fixture.h"

namespace {

std::vector<int32_t> ring_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// A 200 x 120 mirror with a unit picture (id 5, slot 1) drawn at (100, 60).
struct RingScene {
  void build() {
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
    compose_self().mirror_tags = static_cast<uint32_t*>(host_calloc(200 * 120 * 4));
    compose_self().mirror_width = 200;
    compose_self().mirror_height = 120;
    for (int32_t y = 60; y < 92; ++y)
      for (int32_t x = 100; x < 132; ++x)
        compose_self().mirror_tags[y * 200 + x] = compose_make_picture_tag(1, x - 100, y - 60);
  }
  PackFake pack_;
  int32_t unit_image_ = -1, unit_ = -1, ring_image_ = -1;
};

class ComposeRingTest : public ::testing::Test, public RingScene {
 protected:
  void SetUp() override { build(); }
  void TearDown() override { compose_fresh(); }
};

TEST_F(ComposeRingTest, AUnitAssetAtTheSearchOriginGetsItsRingAndMarksItsArea) {
  compose_ring_override(1, 100, 60);
  ASSERT_EQ(compose_self().ring.shown, 1);
  EXPECT_EQ(compose_self().ring.asset, unit_);
  EXPECT_EQ(compose_self().ring.picture, 5);
  EXPECT_DOUBLE_EQ(compose_self().ring.width, 25.6);
  EXPECT_DOUBLE_EQ(compose_self().ring.height, 12.8);
  EXPECT_DOUBLE_EQ(compose_self().ring.left, 103.2);
  EXPECT_DOUBLE_EQ(compose_self().ring.top, 79.84);
  ASSERT_EQ(compose_self().cover_queue_count, 1);
  EXPECT_EQ(ring_r(compose_self().cover_queue[0]), (std::vector<int32_t>{98, 58, 134, 94}));

  // Nothing moved: nothing marked again. Off: hidden and its old area marked.
  compose_ring_update();
  EXPECT_EQ(compose_self().cover_queue_count, 1);
  compose_self().cover_queue_count = 0;
  compose_ring_override(0, 100, 60);
  EXPECT_EQ(compose_self().ring.shown, 0);
  EXPECT_EQ(compose_self().cover_queue_count, 1);
  // A negative mode follows the unit again without an update of its own.
  compose_ring_override(1, 100, 60);
  compose_ring_override(-1, 0, 0);
  EXPECT_EQ(compose_self().ring_override_mode, -1);
  EXPECT_EQ(compose_self().ring.shown, 1);
  // An origin more than 8 pixels from the asset's corner finds no unit.
  compose_ring_override(1, 91, 60);
  EXPECT_EQ(compose_self().ring.shown, 0);
  compose_ring_override(1, 92, 52);
  EXPECT_EQ(compose_self().ring.shown, 1);
}

// An asset without a width takes its picture's size as the recorder read it (40 x 24), or 32 x 32
// when the recorder read none.
TEST_F(ComposeRingTest, AnAssetWithoutAWidthTakesItsPicturesSize) {
  struct Case {
    int32_t picture_w, picture_h;
    double width, height, left, top;
    std::vector<int32_t> area;
  };
  const Case cases[] = {
      {40, 24, 32, 16, 104, 71.68, {98, 58, 142, 86}},
      {0, 0, 25.6, 12.8, 103.2, 79.84, {98, 58, 134, 94}},
  };
  for (const Case& c : cases) {
    compose_ring_reset();
    compose_self().cover_queue_count = 0;
    PackFake pack;
    const int32_t image = pack.add_image(40, 24, [](int32_t, int32_t) { return 0xFF00FF00u; });
    pack.set_image_name(image, "art/__unit__settlers.png");
    const int32_t whole = pack.add_asset(5, image, 0, 0, 0, 0);
    pack.set_element("style/ring", pack.add_image(4, 4, [](int32_t, int32_t) { return 0x80FF0000u; }));
    pack.set_prov_picture(1, 5, c.picture_w, c.picture_h);
    pack.install();
    compose_ring_override(1, 100, 60);
    ASSERT_EQ(compose_self().ring.shown, 1) << c.picture_w;
    EXPECT_EQ(compose_self().ring.asset, whole);
    EXPECT_DOUBLE_EQ(compose_self().ring.width, c.width) << c.picture_w;
    EXPECT_DOUBLE_EQ(compose_self().ring.height, c.height) << c.picture_w;
    EXPECT_DOUBLE_EQ(compose_self().ring.left, c.left) << c.picture_w;
    EXPECT_DOUBLE_EQ(compose_self().ring.top, c.top) << c.picture_w;
    ASSERT_GE(compose_self().cover_queue_count, 1);
    EXPECT_EQ(ring_r(compose_self().cover_queue[compose_self().cover_queue_count - 1]), c.area) << c.picture_w;
    // Hidden again, the old area goes at the same size.
    compose_self().cover_queue_count = 0;
    compose_ring_override(0, 100, 60);
    ASSERT_EQ(compose_self().cover_queue_count, 1);
    EXPECT_EQ(ring_r(compose_self().cover_queue[0]), c.area) << c.picture_w;
  }
}

TEST_F(ComposeRingTest, AnAssetWithoutTheUnitMarkOrAPackWithoutARingStyleGetsNone) {
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), unit_), 1);
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), 7), 0);
  pack_.set_image_name(unit_image_, "art/__city__walls.png");
  EXPECT_EQ(compose_is_unit_asset(pack_routines.get(), unit_), 0);
  compose_ring_override(1, 100, 60);
  EXPECT_EQ(compose_self().ring.shown, 0);
  pack_.set_image_name(unit_image_, "art/__unit__settlers.png");
  pack_.set_element("style/ring", -1);
  compose_ring_reset();
  compose_ring_override(1, 100, 60);
  EXPECT_EQ(compose_self().ring.shown, 0);
}

TEST_F(ComposeRingTest, TheUnitHidesTheRingAndHalfAlphaMakesItOpaque) {
  compose_ring_override(1, 100, 60);
  ASSERT_EQ(compose_self().ring.shown, 1);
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
  const int32_t values[kComposeRingKeyValues] = {};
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
  const int32_t moved[kComposeRingKeyValues] = {1};
  ASSERT_EQ(compose_ring_cache_prepare(cache, moved), 1);
  present(&second);
  EXPECT_FALSE(host_rect_empty(&second));
}

// Without an override the ring follows the game's active unit square through the zoom layer's view:
// world (96, 320) for square (3, 10), shown at (100, 60) by a view of world (0, 288) on whose picture
// at (4, 28) a world point lies 4 right and 260 up.
class ComposeRingFollow : public W16UserTest, public RingScene {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    build();
    ASSERT_EQ(vm_define_selector(0x13B8, kDescData, nullptr, 0, 0x100), 0);
    zoom.view.exists = 1;
    zoom.view.origin_x = 0;
    zoom.view.origin_y = 288;
    zoom.view.width = 200;
    zoom.view.height = 120;
    zoom.view.picture_x = 4;
    zoom.view.picture_y = 28;
    zoom.install();
  }
  void TearDown() override {
    compose_fresh();
    W16UserTest::TearDown();
  }
  void unit_at(int32_t x, int32_t y) {
    vm_write16(gg::g_activeUnitX.base(), static_cast<uint16_t>(x));
    vm_write16(gg::g_activeUnitY.base(), static_cast<uint16_t>(y));
  }
  ZoomFake zoom;
};

TEST_F(ComposeRingFollow, TheRingFindsTheActiveUnitsSquareInEachWrappedCopyAndMarksTheWorld) {
  // The same square 80 columns either way is the same place on the map.
  for (int32_t x : {3, 83, -77}) {
    compose_self().ring = ComposeRing{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    unit_at(x, 10);
    compose_ring_update();
    ASSERT_EQ(compose_self().ring.shown, 1) << x;
    EXPECT_EQ(compose_self().ring.origin_x, 100) << x;
    EXPECT_EQ(compose_self().ring.origin_y, 60) << x;
    EXPECT_EQ(compose_self().ring.offset_x, 4) << x;
    EXPECT_EQ(compose_self().ring.offset_y, -260) << x;
  }
  // Its area, on the game screen and less the offsets in the zoom layer's world.
  ASSERT_FALSE(zoom.world_marks.empty());
  EXPECT_EQ(ring_r(zoom.world_marks.back()), (std::vector<int32_t>{94, 318, 130, 354}));
  EXPECT_EQ(ring_r(compose_self().cover_queue[0]), (std::vector<int32_t>{98, 58, 134, 94}));
  // A square outside the view, or a suspended view: no ring, and its old place marked again.
  const size_t marks = zoom.world_marks.size();
  unit_at(40, 10);
  compose_ring_update();
  EXPECT_EQ(compose_self().ring.shown, 0);
  EXPECT_EQ(zoom.world_marks.size(), marks + 1);
  unit_at(3, 10);
  compose_ring_update();
  ASSERT_EQ(compose_self().ring.shown, 1);
  zoom.view.suspended = 1;
  compose_ring_update();
  EXPECT_EQ(compose_self().ring.shown, 0);
  EXPECT_EQ(zoom.world_marks.size(), marks + 2) << "no world mark while the view is suspended";
  // An override still wins over the unit.
  zoom.view.suspended = 0;
  unit_at(40, 10);
  compose_ring_override(1, 100, 60);
  EXPECT_EQ(compose_self().ring.shown, 1);
  EXPECT_EQ(compose_self().ring.offset_x, 0);
}

// The zoom layer over the map window of a frame twice the game screen's size: its picture, 196 x 92 at (4, 28)
// on the game screen, shows the world from (80, 320) at twice its scale. The ring that follows the unit goes where
// the layer shows it, through the layer's scale and the view, not onto the game's place of the unit under it.
TEST_F(ComposeRingFollow, OverTheZoomLayerOfTheMapWindowTheRingGoesWhereTheLayerShowsTheUnit) {
  compose_set_enabled(1);
  ASSERT_EQ(compose_is_on(), 1);
  zoom.view.active = zoom.view.zoomed = 1;
  zoom.view.picture_w = 196;
  zoom.view.picture_h = 92;
  zoom.view.scale_x = zoom.view.scale_y = 2.0;
  zoom.view.world_x = 80;
  zoom.view.world_y = 320;
  zoom.view.visible_count = 1;
  const int32_t window[4] = {4, 28, 200, 120};
  std::copy(window, window + 4, zoom.view.visible[0]);
  unit_at(3, 10);
  compose_ring_update();
  ASSERT_EQ(compose_self().ring.shown, 1);
  const ViewMapping view = compose_test_view(200, 120, 400, 240);
  std::vector<uint32_t> frame(400 * 240, 0x00000040u);
  const auto pass = [&] {
    Rect damage{0, 0, 400, 240};
    compose_overlay_pass(frame.data(), 400, 240, &view, &damage);
  };
  pass();
  // The ring's middle, game point (116, 86.24): world (112, 346.24), picture (68, 80.48), frame (136, 160.96).
  EXPECT_EQ(frame[160 * 400 + 136], 0x00FF0000u);
  EXPECT_EQ(frame[160 * 400 + 110], 0x00FF0000u) << "at the layer's scale, 51 pixels wide";
  EXPECT_EQ(frame[160 * 400 + 170], 0x00FF0000u);
  EXPECT_EQ(frame[160 * 400 + 86], 0x00FF0000u) << "its left end, game point (103.6, 86.1)";
  EXPECT_EQ(frame[160 * 400 + 84], 0x00000040u);
  EXPECT_EQ(frame[172 * 400 + 232], 0x00000040u) << "the game's place of the unit, under the layer";
  // The layer's world origin 10 to the right moves the ring 40 frame pixels left; the cache is made anew.
  std::fill(frame.begin(), frame.end(), 0x00000040u);
  zoom.view.world_x = 90;
  pass();
  EXPECT_EQ(frame[160 * 400 + 96], 0x00FF0000u);
  EXPECT_EQ(frame[160 * 400 + 170], 0x00000040u);
  // Only inside the layer's visible rectangles (game screen points): one that ends at game x 60 keeps the ring's
  // part left of frame x 120.
  std::fill(frame.begin(), frame.end(), 0x00000040u);
  zoom.view.world_x = 80;
  const int32_t left[4] = {4, 28, 60, 120};
  std::copy(left, left + 4, zoom.view.visible[0]);
  pass();
  EXPECT_EQ(frame[160 * 400 + 110], 0x00FF0000u);
  EXPECT_EQ(frame[160 * 400 + 119], 0x00FF0000u);
  EXPECT_EQ(frame[160 * 400 + 120], 0x00000040u);
  EXPECT_EQ(frame[160 * 400 + 136], 0x00000040u);
}

// The frame of the 200 x 120 screen composed at twice its size; the unit's lower half is clear.
class ComposeOverlay : public ComposeRingTest {
 protected:
  void SetUp() override {
    ComposeRingTest::SetUp();
    compose_set_enabled(1);
    ASSERT_EQ(compose_is_on(), 1);
    ASSERT_NE(compose_self().mirror_tags, nullptr);
    compose_ring_override(1, 100, 60);
    ASSERT_EQ(compose_self().ring.shown, 1);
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

// The zoom layer's 400 x 240 picture at twice the world's scale covers the frame: the ring goes into
// its visible rectangles wherever the game's pixels under it are, tagged or not.
TEST_F(ComposeOverlay, OverTheZoomLayersPictureTheRingFollowsItsScaleAndVisibleRectangles) {
  ZoomFake zoom;
  zoom.view.exists = zoom.view.active = zoom.view.zoomed = 1;
  zoom.view.picture_w = 400;
  zoom.view.picture_h = 240;
  zoom.view.scale_x = zoom.view.scale_y = 2.0;
  zoom.view.visible_count = 1;
  const int32_t whole[4] = {0, 0, 400, 240};
  std::copy(whole, whole + 4, zoom.view.visible[0]);
  zoom.install();
  const Rect all{0, 0, 400, 240};
  const std::vector<uint32_t> untouched = frame_;
  for (int32_t y = 60; y < 92; ++y)
    for (int32_t x = 100; x < 132; ++x) compose_self().mirror_tags[y * 200 + x] = 0;  // no game tags under it
  pass(all);
  // The ring spans game x 103.2 to 128.8: picture x 206 to 258.
  EXPECT_EQ(frame_[172 * 400 + 232], 0x00FF0000u) << "game point (116, 86) at the picture's scale";
  EXPECT_EQ(frame_[172 * 400 + 250], 0x00FF0000u);
  EXPECT_EQ(frame_[172 * 400 + 190], 0x00000040u);
  // The picture's world origin 10 to the right moves the ring 20 pixels left; the cache is made anew.
  std::fill(frame_.begin(), frame_.end(), 0x00000040u);
  zoom.view.world_x = 10;
  pass(all);
  EXPECT_EQ(frame_[172 * 400 + 190], 0x00FF0000u);
  EXPECT_EQ(frame_[172 * 400 + 250], 0x00000040u);
  // Outside the visible rectangles nothing is drawn.
  std::fill(frame_.begin(), frame_.end(), 0x00000040u);
  const int32_t left[4] = {0, 0, 200, 240};
  std::copy(left, left + 4, zoom.view.visible[0]);
  zoom.view.world_x = 0;
  const Rect d = pass(all);
  EXPECT_EQ(frame_, untouched);
  EXPECT_EQ(ring_r(d), ring_r(all));
  // A picture of another size than the frame is not the zoom case: the plain one finds no tags.
  zoom.view.picture_w = 399;
  std::copy(whole, whole + 4, zoom.view.visible[0]);
  pass(all);
  EXPECT_EQ(frame_, untouched);
}

TEST_F(ComposeOverlay, UntaggedGlyphAndChromePixelsAndAHiddenRingAreLeft) {
  const uint32_t kinds[3] = {0, 3u << 29, 5u << 29};
  for (int32_t i = 0; i < 3; ++i) compose_self().mirror_tags[86 * 200 + 110 + i] = kinds[i];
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
