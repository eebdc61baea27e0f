// One frame of the spaceship screen's star field on a port of the screen's size filled with black:
// the twenty stars erased, moved and drawn again, each pixel read and written through w16. Counter:
// x_80_getpixel, the time per frame over 80 GetPixel calls on the same port, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "game/ai/ai_spaceship.h"
#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_ports.h"
#include "machine/runtime/rt_call.h"
#include "support/game_machine.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_palette.h"
#include "w16/w16_imports.h"

namespace bench_spaceship_stars {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRectOffset = 0xC000;

FarPtr ship_port() { return gg_addr(gg::g_spaceshipPort); }
uint16_t port_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(ship_port(), gr_port::kDc))); }

// The port and its background index, and twenty stars spread over the ship's area.
bool build() {
  game_machine_start();
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  w16_font_start();
  rt_call_caller_pops(InitGodPalette, kReturn);
  const FarPtr r = vm_far(kVmDataSelector, kRectOffset);
  SetRect(r, 0, 0, 512, 320);
  if (rt_call_caller_pops(GR_PortOpen, kReturn, ship_port(), r, uint16_t{0}, uint32_t{0}) != 0) return false;
  gg_write8(gg::g_spaceBackgroundColor, 0,
            static_cast<uint8_t>(rt_call_caller_pops(GetPortPixelIndex, kReturn, ship_port(), uint16_t{2}, uint16_t{13})));
  for (uint32_t i = 0; i < 20; ++i) {
    gg_write16(gg::g_starX, i, static_cast<uint16_t>(6 + 18 * i));
    gg_write16(gg::g_starY, i, static_cast<uint16_t>(12 + 15 * i));
    gg_write16(gg::g_starColors, i, static_cast<uint16_t>(100 + i % 4));
    gg_write8(gg::g_starDrawn, i, 0);
  }
  return true;
}

double getpixel_ns(uint64_t n) {
  const uint16_t dc = port_dc();
  uint32_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i)
    for (int16_t k = 0; k < 80; ++k) sum += GetPixel(dc, static_cast<int16_t>(4 * k), static_cast<int16_t>(k + 12));
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}

void BM_AnimateSpaceshipStarfieldFrame(benchmark::State& state) {
  if (!build()) {
    state.SkipWithError("the port did not open");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rt_call_caller_pops(AnimateSpaceshipStarfield, kReturn);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["x_80_getpixel"] = ns / getpixel_ns(std::max<uint64_t>(state.iterations(), 1000));
}

BENCHMARK(BM_AnimateSpaceshipStarfieldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace bench_spaceship_stars
