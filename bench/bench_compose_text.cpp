// A text-heavy frame: a dialog of twelve lines in the middle of the screen and the status window's
// lines at its right, every character a game glyph the pack redraws with its own antialiased
// glyphs, composed whole into a 1920 x 1080 frame (x2) and a 3840 x 2160 one (x4) with 1, 2 and
// all pool threads; x_memcpy is the compose's time over memcpy of the composed frame in the same run.
// The composed frame is checked against the one-thread frame. BM_ComposeTextAtlas is the same frame
// with each glyph sample taken over an atlas cell's area, as the pack's own glyphs are: the cost of a
// sample there is many times the plain shape's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/bench_compose_checked.h"
#include "bench/bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

// Lines of 7 x 9 glyphs over a panel fill, characters 'A' on.
void text_bench_lines(ComposeScene& scene, Rect panel, int32_t lines, int32_t per_line) {
  scene.fill(panel, 7);
  for (int32_t l = 0; l < lines; ++l)
    for (int32_t c = 0; c < per_line; ++c)
      scene.glyph(1, 'A' + (l * 7 + c) % 26, panel.x0 + 6 + 8 * c, panel.y0 + 6 + 12 * l, 7, 9, 200);
}

using TextBenchShape = std::function<uint32_t(uint32_t, double, double, double)>;

void text_bench_run(benchmark::State& state, const TextBenchShape& shape) {
  const int32_t fw = state.range(0) == 0 ? 1920 : 3840, fh = state.range(0) == 0 ? 1080 : 2160;
  const ViewMapping view = bench_compose_view(fw, fh);
  compose_fresh();
  PackFake pack;
  pack.glyph_asks_kept = 0;
  for (int32_t ch = 'A'; ch <= 'Z'; ++ch) pack.add_glyph(1, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
  pack.glyph_shape = shape;
  pack.add_asset(0, pack.add_solid(4, 4, 0xFF808080u));
  pack.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  {
    ComposeScene scene(640, 480);
    text_bench_lines(scene, Rect{120, 120, 420, 300}, 14, 36);  // the dialog
    text_bench_lines(scene, Rect{480, 0, 640, 480}, 38, 18);    // the status window
    scene.frame();
    ComposeSceneTarget target(scene, view, fw, fh);
    bench_full_composes_checked(state, target, view, fw, fh, static_cast<int32_t>(state.range(1)));
  }
  pack.glyph_shape = nullptr;
  compose_fresh();
}

// Arguments: frame (0: 1920 x 1080, 1: 3840 x 2160), threads (0: all).
void BM_ComposeText(benchmark::State& state) {
  text_bench_run(state, [](uint32_t, double x, double y, double) {
    const int32_t a = (static_cast<int32_t>(x * 31) ^ static_cast<int32_t>(y * 17)) & 255;
    return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
  });
}

// The same, each character's 7 x 9 glyph drawn from a 32 x 32 cell of a 512 x 512 atlas of white
// coverage, sampled over the area the destination pixel covers.
void BM_ComposeTextAtlas(benchmark::State& state) {
  constexpr int32_t kSide = 512, kCell = 32, kGw = 7, kGh = 9;
  std::vector<uint32_t> atlas(size_t{kSide} * kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      atlas[size_t(y) * kSide + x] = static_cast<uint32_t>((x * 7 ^ y * 13) & 255) << 24 | 0xFFFFFFu;
  text_bench_run(state, [&atlas](uint32_t tag, double x, double y, double footprint) -> uint32_t {
    if (x < 0 || y < 0 || x >= kGw || y >= kGh) return 0;
    const int32_t ch = static_cast<int32_t>(tag >> 11 & 255);
    const double cx = ch % 16 * kCell, cy = ch / 16 * kCell;
    const double sx = std::clamp(cx + x * kCell / kGw, cx + 0.5, cx + kCell - 0.5);
    const double sy = std::clamp(cy + y * kCell / kGh, cy + 0.5, cy + kCell - 0.5);
    return compose_sample_text(atlas.data(), kSide, kSide, sx, sy, footprint * kCell / kGw, footprint * kCell / kGh);
  });
}

void text_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t frame : {0, 1})
    for (int64_t threads : {1, 2, 0}) b->Args({frame, threads});
}

}  // namespace

BENCHMARK(BM_ComposeText)->Apply(text_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTextAtlas)->Apply(text_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
