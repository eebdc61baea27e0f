// Cost of one movie tick whose only active entry is a dissolve over the whole 512 x 320 movie (the
// step through the 16-bit frames, the pixels brought into the front port's bitmap and the copy to
// the window) against a CopyPortBits of the same ports: the counter x_copy is the tick's time over
// the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/shell/shell_movie.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace bench_movie_tick {

namespace sp = sequence_player;

constexpr uint32_t kReturn = 0x10100123;
constexpr int16_t kWidth = 512, kHeight = 320;
constexpr int32_t kDuration = 400;
constexpr uint16_t kPlayer = 0xA000, kWindowPort = 0xA100, kScript = 0xA200, kRect = 0xA300;

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

// A player made by hand around a window port that draws into a memory DC: its two ports of the
// movie's size with pixel blocks, and one dissolve entry from tick 0 whose state is made.
void build_player() {
  vm_reset();
  for (const gg::Row& r : gg::kRows)
    if (!vm_selector_valid(r.global.segment)) vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  const int16_t rect[4] = {0, 0, kWidth, kHeight};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  const uint16_t screen = GetDC(0);
  const uint16_t dc = CreateCompatibleDC(screen);
  SelectObject(dc, CreateBitmap(kWidth, kHeight, 1, 8, 0));
  ReleaseDC(0, screen);
  vm_write16(vm_far_add(at(kWindowPort), 2), dc);
  const FarPtr p = at(kPlayer);
  vm_write32(vm_far_add(p, sp::kWindowPort), at(kWindowPort));
  vm_write_bytes(vm_far_add(p, sp::kClientRect), rect, sizeof rect);
  vm_write32(vm_far_add(p, sp::kScript), at(kScript));
  vm_write16(vm_far_add(p, sp::kEntryCount), 1);
  vm_write32(vm_far_add(p, sp::kEndTime), kDuration + 1);
  for (const uint32_t port : {sp::kFrontPort, sp::kBackPort}) {
    rt_call_caller_pops(GR_PortOpen, kReturn, vm_far_add(p, port), at(kRect), uint16_t{0}, uint32_t{0});
    const uint16_t pixels = GlobalAlloc(0x42, uint32_t{kWidth} * kHeight);
    const FarPtr bytes = GlobalLock(pixels);
    for (uint32_t i = 0; i < uint32_t{kWidth} * kHeight; ++i) vm_write8(vm_huge_add(bytes, i), 10 + i % 200);
    GlobalUnlock(pixels);
    vm_write16(vm_far_add(vm_far_add(p, port), gr_port::kPixels), pixels);
  }
  const FarPtr e = at(kScript);
  vm_write16(e, 13);
  vm_write32(vm_far_add(e, 14), kDuration);
  vm_write16(vm_far_add(e, 18), 120);  // the limit: pixels below it are painted
  rt_call_caller_pops(CreateDissolveState, kReturn, uint16_t{13}, uint16_t{120}, uint16_t{5}, uint32_t{0},
                      uint32_t{kDuration}, at(kRect), vm_far_add(p, sp::kBackPort), vm_far_add(p, sp::kFrontPort),
                      vm_far_add(e, 26));
}

void BM_MovieTickWithDissolve(benchmark::State& state) {
  build_player();
  const FarPtr p = at(kPlayer);
  double ns = 0;
  int32_t t = 1;
  for (auto _ : state) {
    // The clock one tick ahead of the position, somewhere between the dissolve's first and last.
    vm_write32(vm_far_add(p, sp::kPosition), static_cast<uint32_t>(t));
    const uint32_t now = static_cast<uint32_t>(uint64_t{w16_tick_count()} * 60 / 1000);
    vm_write32(vm_far_add(p, sp::kStartTick), now - static_cast<uint32_t>(t + 1));
    const auto start = std::chrono::steady_clock::now();
    rt_call_caller_pops(AdvanceMovie, kReturn, p);
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    t = t % (kDuration - 1) + 1;
  }
  ns /= static_cast<double>(state.iterations());
  if (vm_read32(vm_far_add(at(kScript), 26)) == 0) state.SkipWithError("the dissolve ended");

  const auto n = static_cast<uint64_t>(state.iterations());
  const FarPtr front = vm_far_add(p, sp::kFrontPort), back = vm_far_add(p, sp::kBackPort);
  const auto copy_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i)
    rt_call_caller_pops(CopyPortBits, kReturn, back, front, at(kRect), at(kRect), uint32_t{0});
  const double copy_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - copy_start).count() /
      static_cast<double>(n);
  state.counters["x_copy"] = ns / copy_ns;
}

BENCHMARK(BM_MovieTickWithDissolve)->Unit(benchmark::kMicrosecond);

}  // namespace bench_movie_tick
