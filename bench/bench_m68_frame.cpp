// The 68000-edition core's scene choice with nothing changed: an idle m68_frame of the Amiga
// presentation over its synthetic edition, every scene row asked, during play with no scene shown,
// as a ratio (x_core_frame) to one full-damage core frame of the controller measured in the same run;
// and a Birth picture drawn whole at a new movie position each frame (picture, fade and line), as
// the same ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_report_ratio.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_birth.h"
#include "present/pres_controller.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "support/edition_m68.h"

namespace bench_m68_frame {

constexpr int32_t kW = 640, kH = 480;

double core_frame_ns(uint64_t n) {
  pres_controller_clear();
  pres_init();
  std::vector<uint32_t> host(1920 * 1080);
  pres_set_host_frame(host.data(), 1920, 1080);
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH), palette(768);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 640);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 37 + 11);
  const Rect whole{0, 0, kW, kH};
  pres_core_frame(pixels.data(), kW, kH, palette.data(), &whole);
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) pres_core_frame(pixels.data(), kW, kH, palette.data(), &whole);
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(n);
  pres_set_host_frame(nullptr, 0, 0);
  pres_controller_clear();
  return ns;
}

struct M68IdleFrame {
  M68Reader reader{M68AmigaEdition().all(), {}, {}, {}};
  M68Edition* e = m68_edition(kM68EditionAmiga);
  uint64_t t = 0;
  void up() {
    m68_init(e, M68Reader::read, &reader);
    m68_reset(e);
    m68_core(e)->phase.phase = 5;
  }
  int32_t draw() {
    t += 20000;
    m68_frame(e, t);
    return m68_current_scene(e);
  }
  void down() { m68_release(e); }
};

void BM_M68IdleFrame(benchmark::State& state) {
  M68IdleFrame bench;
  if (m68_init(bench.e, M68Reader::read, &bench.reader) == 0) {
    state.SkipWithError("the synthetic edition did not open");
    return;
  }
  bench_draw_ratio(state, bench, "x_core_frame", [](uint64_t n) { return core_frame_ns(n < 200 ? n : 200); });
}
BENCHMARK(BM_M68IdleFrame)->Unit(benchmark::kMicrosecond);

// Eight pictures 1000 positions apart with their fades and the synthetic story's lines.
std::vector<BirthScriptItem> birth_script() {
  static constexpr int32_t kLines[8] = {6, 6, 5, 5, 6, 5, 5, 6};
  std::vector<BirthScriptItem> items;
  int16_t line = 0;
  for (int32_t n = 1; n <= 8; ++n) {
    const int32_t s = 1000 * n;
    items.push_back(BirthScriptItem{kBsSwapAndShow, 0, 0, 0, 0, s, s, 0, 0, 0, 0});
    items.push_back(BirthScriptItem{kBsFadeIn, 0, 0, 0, 0, s, s + 100, 10, 0, 0, 0});
    for (int32_t j = 0; j < kLines[n - 1]; ++j)
      items.push_back(BirthScriptItem{kBsText, 0, 0, 0, 0, s + 150 + 100 * j, s + 230 + 100 * j, 139, ++line, 0, 0});
    items.push_back(BirthScriptItem{kBsFadeOut, 0, 0, 0, 0, s + 800, s + 900, 10, 0, 0, 0});
  }
  return items;
}

struct M68BirthFrame {
  M68Reader reader{M68AmigaEdition().all(), {}, {}, {}};
  M68Edition* e = m68_edition(kM68EditionAmiga);
  EditionSource* source = nullptr;
  M68BirthScene scene{};
  int32_t position = 1000;
  bool up() {
    char message[256];
    source = m68_source_open(e, M68Reader::read, &reader, message, sizeof message);
    if (source == nullptr || m68_birth_init(e, &scene, source) == 0) return false;
    const std::vector<BirthScriptItem> items = birth_script();
    const char* refused = nullptr;
    return bs_check_script(items.data(), static_cast<int32_t>(items.size()), scene.timing, &refused) == 0;
  }
  int32_t draw() {
    position = position >= 8900 ? 1000 : position + 7;
    m68_birth_draw(&scene, position);
    return scene.canvas.pixels[160 * 320 + 160];
  }
  void down() {
    m68_birth_release(&scene);
    m68_source_close(source);
  }
};

void BM_M68BirthFrame(benchmark::State& state) {
  M68BirthFrame bench;
  if (!bench.up()) {
    state.SkipWithError("the synthetic edition's Birth did not open");
    bench.down();
    return;
  }
  struct Drawn {
    M68BirthFrame& b;
    void up() {}
    int32_t draw() { return b.draw(); }
    void down() {}
  } drawn{bench};
  bench_draw_ratio(state, drawn, "x_core_frame", [](uint64_t n) { return core_frame_ns(n < 200 ? n : 200); });
  bench.down();
}
BENCHMARK(BM_M68BirthFrame)->Unit(benchmark::kMicrosecond);

}  // namespace bench_m68_frame
