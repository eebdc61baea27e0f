// The fake pack under the pool: bands composing on several threads at once ask it for reduced
// variants it makes on first use. A first compose on the pool gives the one thread's frame, and
// every worker asking every variant at once gets one variant each, with the right pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/host_pool.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kPackFakeW = 640, kPackFakeH = 480;
constexpr int32_t kPackFakeOutW = 160, kPackFakeOutH = 120;  // a quarter: the pictures come from reduced variants

class PackFakeConcurrent : public ComposeSceneTest {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
};

}  // namespace

// No one thread composes first, so the variants are made while the bands ask for them.
TEST_F(PackFakeConcurrent, AFirstComposeOnThePoolGivesTheFrameOfOneThread) {
  ComposeScene scene(kPackFakeW, kPackFakeH);
  compose_place_scene(pack, scene);
  const size_t n = size_t(kPackFakeW) * kPackFakeH;
  const std::vector<uint8_t> pixels(scene.pixels(), scene.pixels() + n), palette(scene.palette(), scene.palette() + 768);
  const std::vector<uint32_t> tags(scene.tags(), scene.tags() + n), tags1(scene.tags1(), scene.tags1() + n);
  // The arming in each fresh start made the tag planes anew.
  const auto draw = [&](ComposeScene& s) {
    W16TagBlock* record = w16_screen_tag_record();
    ASSERT_NE(record, nullptr);
    w16_tag_plane0(record);
    w16_tag_plane1(record);
    std::copy(pixels.begin(), pixels.end(), s.pixels());
    std::copy(tags.begin(), tags.end(), s.tags());
    std::copy(tags1.begin(), tags1.end(), s.tags1());
    for (int32_t e = 0; e < 256; ++e) s.set_colour(e, palette[3 * e], palette[3 * e + 1], palette[3 * e + 2]);
  };
  const ViewMapping v = compose_test_view(kPackFakeW, kPackFakeH, kPackFakeOutW, kPackFakeOutH);
  parallel_set_cap(8);
  const std::vector<uint32_t> pooled = from_scratch(scene, draw, v, kPackFakeOutW, kPackFakeOutH);
  parallel_set_cap(1);
  const std::vector<uint32_t> alone = from_scratch(scene, draw, v, kPackFakeOutW, kPackFakeOutH);
  EXPECT_EQ(pooled, alone);
}

namespace {

constexpr int32_t kPackFakeImages = 48, kPackFakeSteps = 3;

struct PackFakeAsks {
  int32_t first_image;
  PackImage got[64][kPackFakeImages * kPackFakeSteps];
};

// Every worker asks every variant, each from its own starting point, so that many are made at once.
void pack_fake_ask_all(void* context, int32_t index) {
  auto& asks = *static_cast<PackFakeAsks*>(context);
  for (int32_t k = 0; k < kPackFakeImages * kPackFakeSteps; ++k) {
    const int32_t at = (k + index * 7) % (kPackFakeImages * kPackFakeSteps);
    pack_routines.image_scaled(asks.first_image + at / kPackFakeSteps, 1 + at % kPackFakeSteps,
                               &asks.got[index][at]);
  }
}

}  // namespace

TEST_F(PackFakeConcurrent, VariantsAskedFromEveryWorkerAtOnceAreMadeOnceAndRight) {
  auto fill = [](int32_t i) {
    return [i](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(i) << 16 | uint32_t(y) << 8 | uint32_t(x); };
  };
  const auto held = std::make_unique<PackFakeAsks>();
  PackFakeAsks& asks = *held;
  asks.first_image = pack.add_image(24, 20, fill(0));
  for (int32_t i = 1; i < kPackFakeImages; ++i) pack.add_image(24 + i, 20 + i, fill(i));
  parallel_set_cap(8);
  parallel_for(64, pack_fake_ask_all, held.get());
  for (int32_t at = 0; at < kPackFakeImages * kPackFakeSteps; ++at) {
    const int32_t i = at / kPackFakeSteps, step = 1 + at % kPackFakeSteps;
    const PackImage& v = asks.got[0][at];
    ASSERT_EQ(v.width, (24 + i) >> step) << i << " " << step;
    ASSERT_EQ(v.height, (20 + i) >> step) << i << " " << step;
    for (int32_t w = 1; w < 64; ++w) EXPECT_EQ(asks.got[w][at].pixels, v.pixels) << "one variant, made once";
    const uint32_t corner = v.pixels[size_t(v.width) * v.height - 1];
    EXPECT_EQ(corner, fill(i)((v.width - 1) << step, (v.height - 1) << step)) << i << " " << step;
  }
}
