// A picture pixel's colour from the pack over a 320 x 200 picture shown twice as large: sampled
// every time (caches off), through the frame memo, and from the prepared records. The counters
// memo_x and prepared_x are each path's time over the plain path's, measured in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/bench_round.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "present/pres_view.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/pack_fake.h"

namespace {

constexpr int32_t kPictureW = 320, kPictureH = 200, kSlot = 3, kPic = 7;

uint64_t lookup_frame(const PackState* pack) {
  uint64_t sum = 0;
  for (int32_t oy = 0; oy < 2 * kPictureH; ++oy)
    for (int32_t ox = 0; ox < 2 * kPictureW; ++ox) {
      ComposePixel p{};
      p.game_x = ox / 2;
      p.game_y = oy / 2;
      p.fraction_x = ox % 2 == 0 ? 16384 : 49152;
      p.fraction_y = oy % 2 == 0 ? 16384 : 49152;
      p.scale_x = p.scale_y = 0.5;
      p.dest_x = ox;
      p.dest_y = oy;
      const uint32_t tag = 0x20000000u | uint32_t(kSlot) << 21 | uint32_t(p.game_x) << 10 | uint32_t(p.game_y);
      int32_t drawn = 0, mode = 0;
      sum += compose_tag_colour(pack, tag, &p, &drawn, &mode);
    }
  return sum;
}

double seconds(const PackState* pack, uint64_t* sink) {
  const auto t0 = std::chrono::steady_clock::now();
  *sink += lookup_frame(pack);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PictureLookupPaths(benchmark::State& state) {
  compose_fresh();
  PackFake pack;
  const int32_t image = pack.add_image(2 * kPictureW, 2 * kPictureH, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 7 + y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x + y * 3);
  });
  pack.add_asset(kPic, image, 0, 0, kPictureW, kPictureH);
  pack.set_prov_picture(kSlot, kPic, kPictureW, kPictureH);
  pack.install();
  ViewMapping view{};
  view.src_w = kPictureW;
  view.src_h = kPictureH;
  view.out_w = 2 * kPictureW;
  view.out_h = 2 * kPictureH;
  uint64_t sink = 0;
  double plain = 0, memo = 0, prepared = 0;
  bool once = false;
  for (auto _ : state) {
    // The five iterations steady the ratios; the short round sees the three paths once.
    if (once && bench_short_round()) continue;
    once = true;
    compose_self().caches_off = 1;
    plain += seconds(pack.state(), &sink);
    compose_self().caches_off = 0;
    compose_prepared_free();
    compose_self().phase_scale_x = compose_self().phase_scale_y = 0;  // no prepared records: the memo answers
    seconds(pack.state(), &sink);                       // fills the memo
    memo += seconds(pack.state(), &sink);
    compose_phase_tables(pack.state(), &view, 0.5, 0.5);
    seconds(pack.state(), &sink);  // fills the records
    prepared += seconds(pack.state(), &sink);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["memo_x"] = memo / plain;
  state.counters["prepared_x"] = prepared / plain;
  compose_fresh();
}
BENCHMARK(BM_PictureLookupPaths)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
