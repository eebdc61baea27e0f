// The palette pass with the projection after one palette entry changed: the scene of
// bench_compose_scene.h under six lines of translucent glyphs inked in that entry, composed into
// 1920 x 1080 and 3840 x 2160 on 1, 2 and all of the pool's threads. Every iteration changes the
// entry's colour, takes the frame in, and composes what the palette pass, the projection and the
// long-range jobs then name; the frame that gives must be the full compose's, or the benchmark stops
// with an error. Its counters x_memcpy and x_full are its time over a memcpy of the composed frame
// and over a full compose of the same frame (bench_compose_scene.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_compose_scene.h"
#include "bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

// The ink of a page of text over the scene, drawn in the pack's translucent glyphs: every ink pixel
// follows the entry.
constexpr uint8_t kPaletteBenchEntry = 41;
constexpr int32_t kPaletteBenchFont = 2;
constexpr Rect kPaletteBenchText{40, 380, 600, 460};  // six lines of a message box

// Arguments: frame width, threads (0: all).
void BM_PalettePass(benchmark::State& state) {
  const int32_t fw = static_cast<int32_t>(state.range(0)), fh = fw * 9 / 16;
  const ViewMapping view = bench_compose_view(fw, fh);
  compose_fresh();
  PackFake pack;
  pack.glyph_asks_kept = 0;  // every ink pixel asks: a 4K frame's record would be millions long, and nothing reads it
  bench_scene_switch_on(pack);
  {
    ComposeScene scene(kBenchSceneW, kBenchSceneH);
    bench_scene_draw(scene);
    for (int32_t y = kPaletteBenchText.y0; y + 7 <= kPaletteBenchText.y1; y += 12)
      for (int32_t x = kPaletteBenchText.x0; x + 5 <= kPaletteBenchText.x1; x += 8)
        scene.glyph(kPaletteBenchFont, 'A' + (x / 8 + y / 12) % 26, x, y, 5, 7, kPaletteBenchEntry);
    for (int32_t c = 'A'; c <= 'Z'; ++c) pack.add_glyph(kPaletteBenchFont, uint32_t(c), 0x80FFFFFFu);
    pack.install();
    scene.frame();
    ComposeSceneTarget start(scene, view, fw, fh);
    parallel_set_cap(static_cast<int32_t>(state.range(1)));
    bench_scene_full(start, view);
    std::vector<uint32_t> frame = start.frame;
    std::vector<Rect> jobs(1024);
    int64_t area = 0;
    compose_requests_taken();

    int32_t step = 0, passes = 0, undecided = 0, unlike = 0;
    std::vector<ComposeSceneTarget> plain;
    bench_beside_full(
        state, frame,
        [&] {
          // The last pass's frame against the full compose of the same frame.
          if (!plain.empty() && plain[0].frame != frame) ++unlike;
          step ^= 1;
          scene.set_colour(kPaletteBenchEntry, uint8_t(step * 200), 90, uint8_t(255 - step * 200));
          plain.clear();
          plain.emplace_back(scene, view, fw, fh);
        },
        [&] {
          const Rect none{0, 0, 0, 0};
          scene.frame(&none);
          const int32_t n = compose_scene_jobs(plain[0], frame, view, jobs, &area);
          if (n < 0) ++undecided;
          if (n > 0) ++passes;
        },
        [&] {
          bench_scene_full(plain[0], view);
          compose_requests_taken();
        });
    if (!plain.empty() && plain[0].frame != frame) ++unlike;
    if (undecided != 0)
      state.SkipWithError("the projection could not decide after the palette change");
    else if (passes != static_cast<int32_t>(state.iterations()))
      state.SkipWithError("the changed entry named nothing");
    else if (unlike != 0)
      state.SkipWithError("composing what the passes named is not the full compose");

    // The share of the frame composed again per pass.
    state.counters["composed"] = state.iterations() > 0 ? double(area) / (double(state.iterations()) * fw * fh) : 0;
    parallel_set_cap(0);
  }
  compose_fresh();
}

BENCHMARK(BM_PalettePass)->Apply(bench_scene_args)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
