// The screen mirror's update at every core frame, on the main thread: a 640 x 480 and a 1920 x 1080
// screen with both tag planes, unchanged (every row compared as a block) and with one text line
// recoloured inside a dialog's text rectangle (compared, classified, copied). The counter x_memcpy
// is the update's time over a memcpy of the screen with its two tag planes (9 bytes a pixel) in the
// same iteration (bench_beside_memcpy.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

// Arguments: screen width, whether a text line changes each frame.
void BM_MirrorUpdate(benchmark::State& state) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = width == 640 ? 480 : 1080;
  const bool line = state.range(1) != 0;
  compose_fresh();
  PackFake pack;
  pack.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  const Rect text{100, 200, 500, 216};
  pack.add_text_rect(text, "Dialog");
  {
    ComposeScene scene(width, height);
    scene.picture(3, Rect{0, 0, width, height}, 40);
    scene.chrome(7, Rect{90, 180, 510, 196}, 20);
    scene.fill(text, 15);
    for (int32_t x = 110; x < 480; x += 8) scene.glyph(2, 'a' + x % 26, x, 202, 6, 12, 9);
    scene.frame();
    uint8_t ink = 9;
    const size_t bytes = size_t(width) * height * 9;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    bench_beside_memcpy(state, to.data(), from.data(), bytes, [&] {
      if (line) {
        ink = ink == 9 ? 11 : 9;
        for (int32_t y = 202; y < 214; ++y)
          for (int32_t x = 110; x < 486; ++x)
            if ((scene.tags()[size_t(y) * width + x] >> 29) == 3) scene.pixels()[size_t(y) * width + x] = ink;
      }
      scene.frame();
      compose_self().regions.count = 0;
    });
  }
  compose_fresh();
}

BENCHMARK(BM_MirrorUpdate)
    ->ArgNames({"width", "line"})
    ->ArgsProduct({{640, 1920}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
