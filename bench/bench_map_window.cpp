// Full redraws of the main map window in column order (RedrawMapWindow mode 0: every visible
// square drawn into the off-screen port, the port copied to the window once) at 640 x 480 and
// 2560 x 1600, with a cold tile cache (emptied before every redraw) and a warm one. Counters:
// squares_per_s, and x_memcpy, the redraw's time over a memcpy of the same pixels measured in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_tile_cache.h"
#include "game/map/map_window.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRect = 0xA100;
constexpr int16_t kRing[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

uint16_t solid_tile(uint8_t colour) {
  const uint16_t tile = GlobalAlloc(0x42, 32 * 32 + 6);
  const FarPtr p = GlobalLock(tile);
  vm_write16(p, 32);
  vm_write16(vm_far_add(p, 2), 32);
  for (uint32_t i = 0; i < 32 * 32; ++i) vm_write8(vm_far_add(p, 4 + i), colour);
  GlobalUnlock(tile);
  return tile;
}

// Every data segment of the game's globals, a world of land of terrain 5 with roads (known to the
// human, every square seen), the terrain pieces it needs, the map window with its data record and
// its off-screen port at the client's size, and w16's screen, objects and DCs.
void build(int16_t width, int16_t height) {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const gg::Row& r : gg::kRows)
    if (vm_descriptor(r.global.segment) == nullptr || vm_descriptor(r.global.segment)->type != kDescData)
      vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  gg_write16(gg::g_tileScaleNum, 0, 1);
  gg_write16(gg::g_tileScaleDen, 0, 1);
  for (uint32_t i = 0; i < 9; ++i) {
    gg_write16(gg::g_dirDX, i, static_cast<uint16_t>(kRing[i][0]));
    gg_write16(gg::g_dirDY, i, static_cast<uint16_t>(kRing[i][1]));
  }
  for (uint32_t c = 0; c < 17; ++c) gg_write16(gg::g_terrainByMapColor, c, c == 5 ? 5 : 10);
  const uint16_t buffer = GlobalAlloc(0x42, 64000);
  const FarPtr pixels = GlobalLock(buffer);
  gg_write32(gg::g_lpScreenBuffer, 0, pixels);
  for (uint32_t y = 0; y < 50; ++y)
    for (uint32_t x = 0; x < 80; ++x) {
      vm_write8(vm_far_add(pixels, y * 320 + x), 5);                     // terrain 5
      vm_write8(vm_far_add(pixels, (y + 100) * 320 + x + 80), 0x08);     // a known road
    }
  for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0xFF);
  gg_write16(gg::g_humanPlayer, 0, 1);
  for (uint32_t i = 0; i < 16; ++i) gg_write16(gg::g_terrainShapes, 5 * 16 + i, solid_tile(static_cast<uint8_t>(20 + i)));
  for (uint32_t i = 0; i < 8; ++i) gg_write16(gg::g_roadRailShapes, i, solid_tile(9));
  gg_write8(gg::g_shapeTransparentColor, 0, 9);
  const int16_t rect[4] = {0, 0, width, height};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, gg_addr(gg::g_mapOffscreenPort), at(kRect), uint16_t{0}, uint32_t{0});
  // The window: a memory DC with a bitmap of the client's size stands for its screen DC.
  const FarPtr port = gg_addr(gg::g_mapWindowPort);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, CreateBitmap(width, height, 1, 8, 0));
  vm_write16(port, 0x3333);
  vm_write16(vm_far_add(port, 2), dc);
  vm_write_bytes(vm_far_add(port, 10), rect, sizeof rect);
  const uint16_t data = GlobalAlloc(0x42, 46);
  const FarPtr record = GlobalLock(data);
  vm_write_bytes(vm_far_add(record, 4), rect, sizeof rect);
  vm_write32(vm_far_add(record, 32), port);
  vm_write8(vm_far_add(record, 44), 1);
  GlobalUnlock(data);
  gg_set_word(gg::g_hMapWindowData, data);
  gg_set_word(gg::g_mapViewerQorMask, 1u << 1);
}

double memcpy_ns(uint32_t bytes, uint64_t n) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}

void BM_RedrawMapWindow(benchmark::State& state) {
  const auto width = static_cast<int16_t>(state.range(0)), height = static_cast<int16_t>(state.range(1));
  const bool cold = state.range(2) != 0;
  build(width, height);
  const FarPtr window = gg_addr(gg::g_mapWindowPort);
  const auto redraw = [&] { return rt_call_caller_pops(RedrawMapWindow, kReturn, window, uint16_t{0}); };
  redraw();
  const uint32_t squares = static_cast<uint32_t>((width + 31) / 32) * static_cast<uint32_t>((height + 31) / 32);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (cold) rt_call_caller_pops(FlushTileCache, kReturn);
    benchmark::DoNotOptimize(redraw());
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["squares_per_s"] = static_cast<double>(squares) * 1e9 / ns;
  state.counters["x_memcpy"] = ns / memcpy_ns(static_cast<uint32_t>(width) * static_cast<uint32_t>(height),
                                              state.iterations());
}

}  // namespace

BENCHMARK(BM_RedrawMapWindow)
    ->ArgNames({"width", "height", "cold"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({2560, 1600, 1})
    ->Args({2560, 1600, 0})
    ->Unit(benchmark::kMillisecond);
