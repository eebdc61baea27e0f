// A 16 x 16 SRCCOPY BitBlt into a window DC whose window lies under 0, 1, 10 and 30 overlapping
// top-level windows, against the same blit into a memory DC: the window DC computes its visible
// region from the tree on every call. The "rects" counter is the size of that region,
// "collapsed" is 1 when it overflowed to its bounding box, and "vs_memory" is the time of one blit
// as a multiple of the same blit into a memory DC, timed right after it in the same process.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_w16_world.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_blt.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_region.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

namespace {

constexpr int16_t kBlit = 16;

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  bench_w16_start({});
}

// A fresh window manager with the target window under `over` windows of 60 x 60 spread over it.
uint16_t target_under(int32_t over) {
  w16_register_standard_classes();
  w16_register_class("B", 0, kW16ProcDefWindow, 0, kW16ClassGame);
  const uint16_t target =
      w16_create_window_ex(0, "B", 0, 0, kWsPopup | kWsVisible, 0, 0, 640, 480, 0, 0, 0x1422, 0);
  for (int32_t i = 0; i < over; ++i) {
    w16_create_window_ex(0, "B", 0, 0, kWsPopup | kWsVisible, static_cast<int16_t>(40 + 95 * (i % 6)),
                         static_cast<int16_t>(30 + 85 * (i / 6)), 60, 60, 0, 0, 0x1422, 0);
  }
  return target;
}

// Seconds per blit of `count` blits into the DC.
double seconds_per_blit(uint16_t dest, uint16_t source, int64_t count) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < count; ++i) {
    benchmark::DoNotOptimize(BitBlt(dest, 8, 8, kBlit, kBlit, source, 0, 0, kW16SrcCopy));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(count);
}

uint16_t source_dc() {
  const uint16_t bitmap = CreateBitmap(kBlit, kBlit, 1, 8, 0);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  return dc;
}

void BM_BlitToWindowDc(benchmark::State& state) {
  start();
  const uint16_t window = target_under(static_cast<int32_t>(state.range(0)));
  const uint16_t source = source_dc();
  const uint16_t dc = GetDC(window);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dc, 8, 8, kBlit, kBlit, source, 0, 0, kW16SrcCopy));
  const double window_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() /
                                static_cast<double>(state.iterations());
  const uint16_t memory = CreateCompatibleDC(0);
  const uint16_t memory_bitmap = CreateBitmap(64, 64, 1, 8, 0);
  SelectObject(memory, memory_bitmap);
  state.counters["vs_memory"] = window_seconds / seconds_per_blit(memory, source, state.iterations());
  DeleteDC(memory);
  DeleteObject(memory_bitmap);
  W16Region region{};
  int32_t x = 0, y = 0;
  w16_client_region(window, &x, &y, &region);
  W16Rect box{};
  w16_region_bounds(&region, &box);
  state.counters["rects"] = region.count;
  state.counters["collapsed"] = region.count == 1 && box.right - box.left == 640 && state.range(0) > 0 ? 1 : 0;
  ReleaseDC(window, dc);
  DeleteDC(source);
}
BENCHMARK(BM_BlitToWindowDc)->Arg(0)->Arg(1)->Arg(10)->Arg(30);

void BM_BlitToMemoryDc(benchmark::State& state) {
  start();
  const uint16_t source = source_dc();
  const uint16_t dest = CreateCompatibleDC(0);
  SelectObject(dest, CreateBitmap(64, 64, 1, 8, 0));
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dest, 8, 8, kBlit, kBlit, source, 0, 0, kW16SrcCopy));
  DeleteDC(dest);
  DeleteDC(source);
}
BENCHMARK(BM_BlitToMemoryDc);

}  // namespace
