// The chrome's two wide loops: tiling a pack picture over a 1920 x 1080 frame, timed beside memcpy
// of the frame's bytes (x_memcpy), and reading text back from the 640 x 480 tag map's glyph tags,
// timed beside one pass that reads every tag through the same reader (x_read).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/chrome/chrome_canvas.h"
#include "modern/pack/pack_reader.h"
#include "tests/support/modern_pack_writer.h"

namespace {

void BM_ChromeTileImage(benchmark::State& state) {
  ModernPackTempDir dir("bench_chrome_tile");
  ModernPackWriter w;
  std::vector<uint32_t> pixels(96 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  w.set_manifest(R"({"startup":{"images":[{"role":"style/menubar","file":"t.png"}]}})")
      .add("t.png", modern_pack_png(96, 64, pixels));
  w.write_folder(dir.path / "pack");
  const char* message = nullptr;
  if (pack_load((dir.path / "pack").string().c_str(), &message) != 0) {
    state.SkipWithError(message);
    return;
  }
  const int32_t image = pack_startup_image("style/menubar");
  const ViewMapping view{1920, 1080, 640, 480, 1, 1, 1920, 1080, 0, 0, 0, 0, 1, 1, 0};
  std::vector<uint32_t> frame(1920 * 1080), source(1920 * 1080, 0x123456);
  ChromeCanvas canvas = chrome_canvas_make(frame.data(), 1920, 1080, &view);
  bench_beside_memcpy(state, frame.data(), source.data(), frame.size() * 4,
                      [&] { chrome_tile_image(&canvas, Rect{0, 0, 1920, 1080}, image, 7, 3, 1.5); });
  pack_unload();
}
BENCHMARK(BM_ChromeTileImage)->UseManualTime()->Unit(benchmark::kMillisecond);

// A tag map of text lines: 8 x 12 cells of glyphs 10 apart, a line every 16 rows.
struct TagMap {
  std::vector<uint32_t> tags = std::vector<uint32_t>(640 * 480, 0);
  TagMap() {
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const int32_t cx = x % 10, cy = y % 16;
        if (cx < 8 && cy < 12)
          tags[static_cast<size_t>(y) * 640 + x] =
              3u << 29 | 1u << 19 | static_cast<uint32_t>('A' + x / 10 % 26) << 11 | static_cast<uint32_t>(cx) << 6 |
              static_cast<uint32_t>(cy);
      }
  }
};
uint32_t bench_tag_reader(void* context, int32_t x, int32_t y) {
  const auto* m = static_cast<const TagMap*>(context);
  return x >= 0 && x < 640 && y >= 0 && y < 480 ? m->tags[static_cast<size_t>(y) * 640 + x] : 0;
}

void BM_ChromeReadTextRuns(benchmark::State& state) {
  TagMap map;
  std::vector<TextRun> runs(64);
  uint64_t sum = 0;
  bench_beside(
      state, "x_read",
      [&] {
        for (int32_t y = 0; y < 480; ++y)
          for (int32_t x = 0; x < 640; ++x) sum += bench_tag_reader(&map, x, y);
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        int32_t n = 0;
        for (int32_t y = 0; y < 480; y += 64)
          n += chrome_read_text_runs(bench_tag_reader, &map, 0, y, 640, y + 64, 6, runs.data(), 64);
        benchmark::DoNotOptimize(n);
      });
}
BENCHMARK(BM_ChromeReadTextRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
