// Cost of drawing tiles with a key colour: CompositeTileToBuffer and DrawTileToPortPixels of a
// 32 x 32 and a 320 x 200 tile with every fourth pixel transparent, and DrawTile of a 32 x 32 tile
// both display ways (composited in memory on a palette display; masked with three BitBlts on 16
// colours). The counter x_memcpy is the call's time over a memcpy of the tile's bytes; bytes per
// second count the tile's pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_tiles.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kPort = 0xA000, kRect = 0xA100;
constexpr int16_t kPortWidth = 320, kPortHeight = 200;
constexpr uint8_t kKey = 9;

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

// The machine with the data segments the routines read, the tile scale 1 / 1, a 320 x 200 port
// with a pixel block, and the display of the given kind.
void build(bool sixteen) {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const GameGlobal* g : {&gg::g_staticSystemColors, &gg::g_mapOffscreenPort, &gg::g_tileScaleNum,
                              &gg::g_tileDrawNoClip, &gg::g_dib16ColorPalette})
    vm_define_selector(g->segment, kDescData, nullptr, 0, 0x10000);
  gg_write16(gg::g_tileScaleNum, 0, 1);
  gg_write16(gg::g_tileScaleDen, 0, 1);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  const int16_t rect[4] = {0, 0, kPortWidth, kPortHeight};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, at(kPort), at(kRect), uint16_t{0}, uint32_t{0});
  const uint32_t bytes = uint32_t{kPortWidth} * kPortHeight;
  vm_write16(vm_far_add(at(kPort), gr_port::kPixels), GlobalAlloc(0x42, bytes));
  if (sixteen) {
    w16_display_caps = W16DisplayCaps{1, 4, 16, 0x0099};
    gg_write16(gg::g_noPaletteDevice, 0, 1);
    gg_write16(gg::g_is16ColorDisplay, 0, 1);
  }
}

// A tile block made directly (a 320 x 200 tile is past TileNew's 16-bit size), every fourth pixel
// the key.
uint16_t make_tile(int16_t width, int16_t height) {
  const uint32_t n = uint32_t(width) * uint32_t(height);
  const uint16_t tile = GlobalAlloc(0x42, n + 6);
  const FarPtr p = GlobalLock(tile);
  vm_write16(p, static_cast<uint16_t>(width));
  vm_write16(vm_far_add(p, 2), static_cast<uint16_t>(height));
  for (uint32_t i = 0; i < n; ++i) vm_write8(vm_huge_add(p, 4 + i), i % 4 == 1 ? kKey : 20 + i % 200);
  GlobalUnlock(tile);
  return tile;
}

// The call's time per iteration over a memcpy of the tile's bytes.
template <class Call>
void measure(benchmark::State& state, uint32_t bytes, Call call) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) call();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto native_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  const double native_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - native_start).count() /
      static_cast<double>(n);
  state.counters["x_memcpy"] = ns / native_ns;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_CompositeTileToBuffer(benchmark::State& state) {
  build(false);
  const auto width = static_cast<int16_t>(state.range(0)), height = static_cast<int16_t>(state.range(1));
  const uint16_t tile = make_tile(width, height);
  const FarPtr locked = GlobalLock(tile);
  const uint32_t bytes = uint32_t(width) * uint32_t(height);
  const FarPtr buffer = GlobalLock(GlobalAlloc(0x42, bytes));
  measure(state, bytes, [&] {
    rt_call_caller_pops(CompositeTileToBuffer, kReturn, locked, buffer, uint16_t{kKey}, uint16_t{0}, uint16_t{0});
  });
  if (vm_read8(vm_huge_add(buffer, bytes - 1)) != vm_read8(vm_huge_add(locked, 4 + bytes - 1)))
    state.SkipWithError("the tile was not composited");
}

void BM_DrawTileToPortPixels(benchmark::State& state) {
  build(false);
  const auto width = static_cast<int16_t>(state.range(0)), height = static_cast<int16_t>(state.range(1));
  const uint16_t tile = make_tile(width, height);
  measure(state, uint32_t(width) * uint32_t(height), [&] {
    rt_call_caller_pops(DrawTileToPortPixels, kReturn, tile, at(kPort), uint16_t{0}, uint16_t{0}, uint16_t{kKey});
  });
  const uint16_t pixels = static_cast<uint16_t>(vm_read16(vm_far_add(at(kPort), gr_port::kPixels)));
  if (vm_read8(GlobalLock(pixels)) != 20) state.SkipWithError("the tile was not drawn");
}

void BM_DrawTile(benchmark::State& state) {
  build(state.range(0) != 0);
  const uint16_t tile = make_tile(32, 32);
  measure(state, 32 * 32, [&] {
    rt_call_caller_pops(DrawTile, kReturn, tile, at(kPort), uint16_t{40}, uint16_t{30}, uint16_t{kKey});
  });
}

BENCHMARK(BM_CompositeTileToBuffer)->Args({32, 32})->Args({320, 200});
BENCHMARK(BM_DrawTileToPortPixels)->Args({32, 32})->Args({320, 200});
BENCHMARK(BM_DrawTile)->Arg(0)->Arg(1);

}  // namespace
