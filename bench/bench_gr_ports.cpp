// Cost of CopyPortBits between two 512 x 320 ports with raw pixels (the frame, the BitBlt of the
// ports' bitmaps and the raw copy of 320 rows through huge pointers) against a native copy of the
// same bytes: the counter x_native is the call's time over the native copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr int16_t kWidth = 512, kHeight = 320;
constexpr uint16_t kSource = 0xA000, kDestination = 0xA040, kRect = 0xA100;

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

// Two open ports of 512 x 320, the source with a pixel block, and the whole rectangle.
void build_ports() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const uint16_t selector : {gg::g_staticSystemColors.segment, gg::g_mapOffscreenPort.segment})
    vm_define_selector(selector, kDescData, nullptr, 0, 0x10000);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  const int16_t rect[4] = {0, 0, kWidth, kHeight};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  for (const uint16_t port : {kSource, kDestination})
    rt_call_caller_pops(GR_PortOpen, kReturn, at(port), at(kRect), uint16_t{0}, uint32_t{0});
  const uint16_t pixels = GlobalAlloc(0x42, uint32_t{kWidth} * kHeight);
  const FarPtr p = GlobalLock(pixels);
  for (uint32_t i = 0; i < uint32_t{kWidth} * kHeight; ++i) vm_write8(vm_huge_add(p, i), i * 7);
  GlobalUnlock(pixels);
  vm_write16(vm_far_add(at(kSource), gr_port::kPixels), pixels);
}

void BM_CopyPortBits(benchmark::State& state) {
  build_ports();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    rt_call_caller_pops(CopyPortBits, kReturn, at(kSource), at(kDestination), at(kRect), at(kRect), uint32_t{0});
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  // The copy really happened: the destination has its block and the source's last byte.
  const auto pixels = static_cast<uint16_t>(vm_read16(vm_far_add(at(kDestination), gr_port::kPixels)));
  const uint32_t last = uint32_t{kWidth} * kHeight - 1;
  if (pixels == 0 || vm_read8(vm_huge_add(GlobalLock(pixels), last)) != (last * 7 & 0xFFu))
    state.SkipWithError("the raw pixels were not copied");

  // The native copy: the same bytes, row by row between two host buffers.
  std::vector<uint8_t> from(size_t{kWidth} * kHeight, 7), to(size_t{kWidth} * kHeight);
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto native_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    for (int32_t row = 0; row < kHeight; ++row)
      std::memcpy(to.data() + size_t{kWidth} * row, from.data() + size_t{kWidth} * row, kWidth);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  const double native_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - native_start).count() /
      static_cast<double>(n);
  state.counters["x_native"] = ns / native_ns;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

BENCHMARK(BM_CopyPortBits);

}  // namespace
