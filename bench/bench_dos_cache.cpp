// The DOS bitmap cache under the game's drawing: 100,000 drawing events through 256 entries and
// 32 active overlays, timed in turn with the same events through an empty cache (counter
// x_empty: the full cache's time over the empty one's); and the 320 x 200 resampling copy of a
// host bitmap onto a followed dialog's entry beside memcpy of its 64,000 bytes (x_memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "present/core_events.h"

namespace {

constexpr int32_t kEvents = 100000;

uint16_t bench_cache_flags(uint16_t) { return 3; }
int16_t bench_cache_site(uint16_t, uint32_t) { return -1; }

int32_t bench_cache_claim(uint8_t, uint16_t, int32_t, int32_t, uint32_t, DosBitmapClaim* out, void**, void*) {
  *out = DosBitmapClaim{1, 20, 20, 0};
  return 1;
}
int32_t bench_cache_draw(DosBitmapEntry*, const DrawRecord*, void*) { return 1; }
int32_t bench_cache_resolve(const CallEvent* ev, uint8_t* kind, uint16_t* handle, void*) {
  *kind = 1;
  *handle = static_cast<uint16_t>(1 + (ev->return_address & 0xFF));
  return 1;
}

struct CacheBench {
  explicit CacheBench(bool full) : engine(new DosEngine) {
    DosEngine* e = engine.get();
    dos_engine_init(e, 0);
    e->probes = DosProbeQueries{bench_cache_flags, bench_cache_site};
    dos_bitmaps_reset(e);
    for (uint16_t h = 1; h <= 256; ++h) {
      WindowEvent ev{};
      ev.kind = kCoreEventBitmap;
      ev.bitmap.bitmap = h;
      ev.bitmap.action = kCoreBitmapCreated;
      ev.bitmap.width = 32;
      ev.bitmap.height = 32;
      dos_bitmaps_message(e, &ev);
    }
    if (!full) return;
    const DosBitmapProviderDesc desc{1, bench_cache_claim, bench_cache_draw, nullptr, nullptr, nullptr};
    dos_bitmaps_add_provider(e, "report", &desc, nullptr);
    for (uint16_t h = 1; h <= 256; ++h) dos_bitmap_get(e, 1, h, 0, 0);
    const DosProbeRule rule{5, 0, kDosRuleFollow, 1, bench_cache_resolve, nullptr, nullptr, nullptr};
    dos_bitmaps_set_rules(e, "report", &rule, 1);
    for (uint32_t i = 0; i < 32; ++i) {
      CallEvent c{};
      c.hook = 5;
      c.phase = 1;
      c.return_address = 0x100 + i * 7;
      dos_bitmaps_call(e, &c);
    }
  }
  ~CacheBench() { dos_bitmaps_free(engine.get()); }
  // The events: fills into the 256 bitmaps in turn.
  void run() {
    DrawRecord r{};
    r.kind = kDrawFillRect;
    r.args[2] = 8;
    r.args[3] = 8;
    WindowEvent ev{};
    ev.kind = kCoreEventDraw;
    ev.draw = &r;
    for (int32_t i = 0; i < kEvents; ++i) {
      r.bitmap = static_cast<uint16_t>(1 + (i & 0xFF));
      dos_bitmaps_draw_event(engine.get(), &ev);
    }
  }
  std::unique_ptr<DosEngine> engine;
};

void BM_DosCacheDrawingEvents(benchmark::State& state) {
  CacheBench full(true), empty(false);
  double full_s = 0, empty_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    empty.run();
    const auto t1 = std::chrono::steady_clock::now();
    full.run();
    const auto t2 = std::chrono::steady_clock::now();
    empty_s += std::chrono::duration<double>(t1 - t0).count();
    full_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["x_empty"] = empty_s > 0 ? full_s / empty_s : 0;
  state.counters["overlays"] = dos_bitmaps_overlay_count(full.engine.get(), 0);
}
BENCHMARK(BM_DosCacheDrawingEvents)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DosCacheScaledCopy(benchmark::State& state) {
  CacheBench b(false);
  DosEngine* e = b.engine.get();
  DosBitmapEntry* target = dos_bitmap_create(e, 1, 0x300, 0, 1, 320, 200, 512, 320, 0, nullptr);
  DosBitmapEntry* source = dos_bitmap_create(e, 1, 0x301, 0, 1, 320, 200, 512, 320, 0, nullptr);
  for (int32_t i = 0; i < 64000; ++i) source->own.pixels[i] = static_cast<uint8_t>(i * 7);
  DrawRecord r{};
  r.kind = kDrawBitBlt;
  r.args[2] = 512;
  r.args[3] = 320;
  r.rop_or_colour = 0xCC0020;
  std::vector<uint8_t> from(64000), to(64000);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] { dos_bitmap_scaled_copy(e, target, source, &r); });
}
BENCHMARK(BM_DosCacheScaledCopy)->UseManualTime();

}  // namespace
