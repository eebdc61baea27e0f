// The compositor's services to the zoom layer over a 1920 x 1080 and a 3840 x 2160 zoom picture of
// the world at 0.75 world pixels per picture pixel: the square-art pass, and the pixel entries
// (city squares, assets, labels) row by row in the zoom layer's pool job with their caches warm;
// with 1, 2 and all pool threads (rows below); x_memcpy is the step's time over memcpy of the picture in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/pack_fake.h"
#include "tests/support/zoom_fake.h"

namespace {

constexpr double kZbenchScale = 0.75;

// The zoom layer's own picture of the world: a picture of slot 3 on every third square.
int32_t zbench_read(void*, int64_t x, int64_t y, uint32_t* tag, uint8_t* pixel) {
  if (((x >> 5) + (y >> 5)) % 3 == 0) {
    *tag = compose_make_picture_tag(3, static_cast<int32_t>(x & 31), static_cast<int32_t>(y & 31));
    *pixel = 1;
  } else {
    *tag = 0;
    *pixel = 0;
  }
  return 1;
}

struct ZbenchRows {
  uint32_t* pixels;
  int32_t width;
  ComposeTagReader reader;
};

void zbench_row(void* context, int32_t y) {
  auto* rows = static_cast<ZbenchRows*>(context);
  for (int32_t x = 0; x < rows->width; ++x) {
    const double wx = x * kZbenchScale, wy = y * kZbenchScale;
    const int64_t ix = static_cast<int64_t>(wx), iy = static_cast<int64_t>(wy);
    const uint32_t fx = static_cast<uint32_t>((wx - double(ix)) * 65536);
    const uint32_t fy = static_cast<uint32_t>((wy - double(iy)) * 65536);
    uint32_t& c = rows->pixels[size_t(y) * size_t(rows->width) + size_t(x)];
    uint32_t tag = 0;
    uint8_t pixel = 0;
    zbench_read(nullptr, ix, iy, &tag, &pixel);
    if (compose_zoom_entry_city(tag, pixel, ix, iy, fx, fy, kZbenchScale, &rows->reader, &c) == 0)
      compose_zoom_entry_assets(ix, iy, fx, fy, kZbenchScale, &rows->reader, c, &c);
    compose_zoom_entry_labels(ix, iy, fx, fy, kZbenchScale, x, y, &rows->reader, &c);
  }
}

// Arguments: picture (0: 1920 x 1080, 1: 3840 x 2160), threads (0: all), step (0: art, 1: entries).
void BM_ComposeZoom(benchmark::State& state) {
  const int32_t w = state.range(0) == 0 ? 1920 : 3840, h = state.range(0) == 0 ? 1080 : 2160;
  compose_fresh();
  PackFake pack;
  ZoomFake zoom;
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t y) {
    return PackFake::terrain_cell_colour(c, r) ^ uint32_t((x * 3 + y) & 15);
  });
  pack.set_prov_picture(3, 40, 32, 32);
  pack.add_asset(40, pack.add_image(32, 32, [](int32_t x, int32_t y) {
    return uint32_t((x * y) % 255) << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u;
  }), 0, 0, 32, 32);
  pack.add_glyph(1, 'A', 0xC0FFFFFFu);
  pack.add_glyph(1, 'Q', 0xC0FFFFFFu);
  pack.glyph_asks_kept = 0;
  pack.install();
  zoom.install();
  zoom.install_labels();
  compose_arm_provenance();
  compose_set_enabled(1);
  for (int32_t i = 0; i < 24; ++i)
    zoom.set_label(zoom.add_city(3 + 3 * i, 2 + (i * 7) % 40, i % 2 == 0 ? "Ankh" : "Quirm"), i % 8, 60, 1);
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, uint32_t((x + y) % 4) << 4, 3);
  compose_cities_build();
  {
    compose_square_map_make(w, h, 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double wx = x * kZbenchScale, wy = y * kZbenchScale;
        const int32_t c = static_cast<int32_t>(wx / 32), r = static_cast<int32_t>(wy / 32);
        compose_square_map.cells[size_t(y) * size_t(w) + size_t(x)] =
            ComposeSquareCell{static_cast<uint16_t>(c % 80 * 50 + r % 50 + 1), compose_fixed_11(wx - c * 32),
                              compose_fixed_11(wy - r * 32), 0};
      }
    compose_zoom_scale = kZbenchScale;
    std::vector<uint32_t> picture(size_t(w) * size_t(h), 0), copy(picture.size());
    const Rect whole{0, 0, w, h};
    Rect out{};
    compose_zoom_art(picture.data(), w, h, &whole, 1, &out);
    ZbenchRows rows{picture.data(), w, ComposeTagReader{&zbench_read, nullptr}};
    parallel_set_cap(static_cast<int32_t>(state.range(1)));
    bench_beside_memcpy(state, copy.data(), picture.data(), copy.size() * 4, [&] {
      if (state.range(2) == 0) {
        compose_zoom_art(picture.data(), w, h, &whole, 1, &out);
      } else if (compose_zoom_job_start(w, h) != 0) {
        parallel_for(h, zbench_row, &rows);
        compose_zoom_job_end();
      } else {
        for (int32_t y = 0; y < h; ++y) zbench_row(&rows, y);
      }
    });
    parallel_set_cap(0);
  }
  compose_fresh();
}

// Few rows: every row also runs once under the sanitizers, where the large picture's entries take
// seconds. The art pass at both sizes with 1, 2 and all threads but two at the large one; the
// entries with 1 and all threads, and at the large size with all.
void zoom_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t threads : {1, 2, 0}) b->Args({0, threads, 0});
  for (int64_t threads : {1, 0}) b->Args({1, threads, 0});
  for (int64_t threads : {1, 0}) b->Args({0, threads, 1});
  b->Args({1, 0, 1});
}

}  // namespace

BENCHMARK(BM_ComposeZoom)->Apply(zoom_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
