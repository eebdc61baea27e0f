// The zoom layer's pictures composed on one thread, two and all: the square art, then the pixel
// entries (cities, assets, labels) over it row by row inside the zoom layer's pool job.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"

namespace {

constexpr int32_t kZparW = 480, kZparH = 240;
constexpr double kZparScale = 0.75, kZparX = 200, kZparY = 40;

// The zoom layer's own picture of the world: a picture of slot 3 on every third square, the
// window background elsewhere.
int32_t zpar_read(void*, int64_t x, int64_t y, uint32_t* tag, uint8_t* pixel) {
  const int64_t c = x >> 5, r = y >> 5;
  if ((c + r) % 3 == 0) {
    *tag = compose_make_picture_tag(3, static_cast<int32_t>(x & 31), static_cast<int32_t>(y & 31));
    *pixel = 1;
  } else {
    *tag = 0;
    *pixel = 0;
  }
  return 1;
}

struct ZparRows {
  uint32_t* pixels;
  ComposeTagReader reader;
};

void zpar_row(void* context, int32_t y) {
  auto* rows = static_cast<ZparRows*>(context);
  for (int32_t x = 0; x < kZparW; ++x) {
    const double wx = kZparX + x * kZparScale, wy = kZparY + y * kZparScale;
    const int64_t ix = static_cast<int64_t>(wx), iy = static_cast<int64_t>(wy);
    const uint32_t fx = static_cast<uint32_t>((wx - double(ix)) * 65536), fy = static_cast<uint32_t>((wy - double(iy)) * 65536);
    uint32_t& c = rows->pixels[size_t(y) * kZparW + size_t(x)];
    uint32_t tag = 0;
    uint8_t pixel = 0;
    zpar_read(nullptr, ix, iy, &tag, &pixel);
    if (compose_zoom_entry_city(tag, pixel, ix, iy, fx, fy, kZparScale, &rows->reader, &c) == 0)
      compose_zoom_entry_assets(ix, iy, fx, fy, kZparScale, &rows->reader, c, &c);
    compose_zoom_entry_labels(ix, iy, fx, fy, kZparScale, x, y, &rows->reader, &c);
  }
}

std::vector<uint32_t> zpar_compose(int32_t threads) {
  compose_fresh();
  PackFake pack;
  ZoomFake zoom;
  pack.install();
  zoom.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  parallel_set_cap(threads);
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t y) {
    return PackFake::terrain_cell_colour(c, r) ^ uint32_t((x * 3 + y) & 15);
  });
  pack.set_prov_picture(3, 40, 32, 32);
  pack.add_asset(40, pack.add_image(32, 32, [](int32_t x, int32_t y) {
    return uint32_t((x * y) % 255) << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u;
  }), 0, 0, 32, 32);
  pack.add_glyph(1, 'A', 0xC0FFFFFFu);
  pack.add_glyph(1, 'Q', 0xC0FFFFFFu);
  pack.add_window_picture(-1, -1, "", pack.add_image(8, 8, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 30) << 8 | uint32_t(y * 30);
  }));
  pack.install();
  zoom.install_labels();
  for (int32_t i = 0; i < 6; ++i) zoom.set_label(zoom.add_city(7 + 2 * i, 2 + i, i % 2 == 0 ? "Ankh" : "Quirm"), i, 60, 1);
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, uint32_t((x + y) % 4) << 4, 3);
  compose_cities_build();
  compose_mirror_palette[3 * 100] = 220;
  compose_mirror_palette[3 * 103 + 1] = 180;

  std::vector<uint32_t> picture(size_t(kZparW) * kZparH, 0);
  ComposeZoomSquare& s = compose_zoom_square();
  for (int32_t y = 0; y < kZparH; ++y)
    for (int32_t x = 0; x < kZparW; ++x) {
      const double wx = kZparX + x * kZparScale, wy = kZparY + y * kZparScale;
      const int32_t c = static_cast<int32_t>(wx / 32), r = static_cast<int32_t>(wy / 32);
      s = ComposeZoomSquare{1, c * 50 + r, wx - c * 32, wy - r * 32, kZparScale};
      compose_zoom_map_note(x, y, kZparW, kZparH);
    }
  s.on = 0;
  ViewMapping view{};
  view.src_w = kZparW;
  view.src_h = kZparH;
  view.out_w = kZparW;
  view.out_h = kZparH;
  compose_zoom_prepare(&view);
  const Rect whole{0, 0, kZparW, kZparH};
  Rect out{};
  EXPECT_EQ(compose_zoom_art(picture.data(), kZparW, kZparH, &whole, 1, &out), 1);
  ZparRows rows{picture.data(), ComposeTagReader{&zpar_read, nullptr}};
  if (compose_zoom_job_start(kZparW, kZparH) != 0) {
    parallel_for(kZparH, zpar_row, &rows);
    compose_zoom_job_end();
  } else {
    for (int32_t y = 0; y < kZparH; ++y) zpar_row(&rows, y);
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

TEST_F(ComposeZoomParallel, OneTwoAndAllThreadsGiveTheSamePicture) {
  parallel_set_cap(0);
  const int32_t all = worker_count();
  const std::vector<uint32_t> one = zpar_compose(1);
  size_t drawn = 0;
  for (const uint32_t c : one) drawn += c != 0 ? 1 : 0;
  EXPECT_GT(drawn, one.size() * 99 / 100) << "the art covers the picture (label shadows are black)";
  for (const int32_t threads : {2, all}) {
    const std::vector<uint32_t> many = zpar_compose(threads);
    ASSERT_EQ(many.size(), one.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}

}  // namespace
