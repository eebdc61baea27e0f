// The zoom layer's pictures composed at every pool size under test: the square map noted row by row
// and the pixel entries (cities, assets, labels) over the square art, each inside the zoom layer's
// pool job.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_zoom_art.h"
#include "present/pres_view.h"
#include "support/compose_zoom_world.h"
#include "support/pool_starts.h"

namespace {

constexpr int32_t kZparW = 480, kZparH = 240;
constexpr double kZparScale = 0.75, kZparX = 200, kZparY = 40;

std::vector<uint32_t> zpar_compose(int32_t threads) {
  PackFake pack;
  ZoomFake zoom;
  ComposeZoomWorld::build(pack, zoom, 6);
  parallel_set_cap(threads);
  compose_self().mirror_palette[3 * 100] = 220;
  compose_self().mirror_palette[3 * 103 + 1] = 180;
  std::vector<uint32_t> picture(size_t(kZparW) * kZparH, 0);
  ComposeZoomWorld::Rows rows = ComposeZoomWorld::rows(picture.data(), kZparW, kZparX, kZparY, kZparScale);
  // The square map noted row by row, on the pool when the zoom layer's job is granted.
  const bool pooled = compose_zoom_job_start(kZparW, kZparH) != 0;
  // Refused only where the pool takes no loop: one thread, or one processor.
  EXPECT_TRUE(pooled || threads == 1 || !pool_starts_loops()) << "the zoom layer's job was refused";
  if (pooled) {
    parallel_for(kZparH, ComposeZoomWorld::note_row, &rows);
    compose_zoom_job_end();
  } else {
    compose_square_map_make(kZparW, kZparH, 1);
    for (int32_t y = 0; y < kZparH; ++y) ComposeZoomWorld::note_row(&rows, y);
  }
  EXPECT_EQ(compose_self().zoom_scale, kZparScale);
  ViewMapping view{};
  view.src_w = view.out_w = kZparW;
  view.src_h = view.out_h = kZparH;
  compose_zoom_prepare(&view);
  const Rect whole{0, 0, kZparW, kZparH};
  Rect out{};
  EXPECT_EQ(compose_zoom_art(picture.data(), kZparW, kZparH, &whole, 1, &out), 1);
  if (compose_zoom_job_start(kZparW, kZparH) != 0) {
    parallel_for(kZparH, ComposeZoomWorld::row, &rows);
    compose_zoom_job_end();
  } else {
    EXPECT_TRUE(threads == 1 || !pool_starts_loops()) << "the zoom layer's job was refused";
    for (int32_t y = 0; y < kZparH; ++y) ComposeZoomWorld::row(&rows, y);
  }
  compose_fresh();
  return picture;
}

class ComposeZoomParallel : public ::testing::Test {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    compose_fresh();
  }
};

TEST_F(ComposeZoomParallel, EveryPoolSizeGivesThePictureOfOneThread) {
  const std::vector<uint32_t> one = zpar_compose(1);
  size_t drawn = 0;
  for (const uint32_t c : one) drawn += c != 0 ? 1 : 0;
  EXPECT_GT(drawn, one.size() * 99 / 100) << "the art covers the picture (label shadows are black)";
  for (const int32_t threads : kPoolSizesUnderTest) {
    const std::vector<uint32_t> many = zpar_compose(threads);
    ASSERT_EQ(many.size(), one.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}

}  // namespace
