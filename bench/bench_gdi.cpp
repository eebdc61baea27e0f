// The drawing calls against the memory operations under them: a 640 x 480 SRCCOPY BitBlt from
// an 8-bit bitmap to the screen against memcpy of 307,200 bytes, a full-screen FillRect against
// memset, glyphs per second through the glyph drawer and through TextOut, and masked 32 x 32
// sprite pairs. Each runs the whole Win16 call (target, clipping, dirty note, report) with
// chrome tags off and on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_w16_world.h"
#include "host/host_files.h"
#include "machine/vm_blocks.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_blt.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_region.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"

namespace {

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// The graphics subsystems as the platform starts them, with vgasys.fon when fonts-wine has it.
void start_graphics() {
  static bool started = false;
  if (started) return;
  started = true;
  bench_w16_start({.colours = BenchColours::kGreyRamp, .scratch = false, .fonts = true, .vgasys = true});
}

FarPtr far_block(uint32_t n) { return vm_far(vm_alloc_block(n, 0, nullptr), 0); }

uint16_t picture_dc(int16_t width, int16_t height, int32_t depth) {
  const uint16_t bitmap = CreateBitmap(width, height, 1, static_cast<uint16_t>(depth), 0);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  uint8_t* px = w16_gdi_object_of_type(bitmap, kW16ObjBitmap)->bitmap.pixels;
  for (int32_t i = 0; i < width * height; ++i) px[i] = static_cast<uint8_t>(depth == 1 ? (i / 3) & 1 : i * 7);
  return dc;
}

void BM_BitBltSrcCopy640x480(benchmark::State& state) {
  start_graphics();
  w16_set_chrome_tagging(static_cast<int32_t>(state.range(0)));
  const uint16_t source = picture_dc(kW, kH, 8);
  const uint16_t screen = GetDC(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BitBlt(screen, 0, 0, kW, kH, source, 0, 0, kW16SrcCopy));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
  ReleaseDC(0, screen);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_BitBltSrcCopy640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg: the destination's offset from a page boundary. Two page-aligned buffers (offset 0) hit
// a slow case of the string-move instruction on some processors, so 64 is the fair yardstick.
void BM_Memcpy307200(benchmark::State& state) {
  const size_t offset = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(kW * kH, 3), to(kW * kH + offset);
  for (auto _ : state) {
    std::memcpy(to.data() + offset, from.data(), kW * kH);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Memcpy307200)->Arg(64)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FillRectFullScreen(benchmark::State& state) {
  start_graphics();
  w16_set_chrome_tagging(static_cast<int32_t>(state.range(0)));
  const uint16_t screen = GetDC(0);
  const FarPtr rect = far_block(8);
  w16_write_far_rect(rect, W16Rect{0, 0, kW, kH});
  const uint16_t brush = CreateSolidBrush(0x808080);
  for (auto _ : state) benchmark::DoNotOptimize(FillRect(screen, rect, brush));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
  ReleaseDC(0, screen);
  DeleteObject(brush);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_FillRectFullScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Memset307200(benchmark::State& state) {
  std::vector<uint8_t> to(kW * kH);
  for (auto _ : state) {
    std::memset(to.data(), 7, to.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Memset307200)->Unit(benchmark::kMicrosecond);

// 64 characters of the built-in font per run, opaque, over the screen.
void BM_DrawGlyphs(benchmark::State& state) {
  start_graphics();
  w16_set_chrome_tagging(static_cast<int32_t>(state.range(0)));
  const W16DrawTarget t = w16_screen_target();
  uint8_t text[64];
  for (int i = 0; i < 64; ++i) text[i] = static_cast<uint8_t>('A' + i % 58);
  W16Rect drawn{};
  for (auto _ : state) {
    int32_t flag = 0;
    benchmark::DoNotOptimize(w16_draw_glyphs(&t, kW16BuiltinFontIndex, 3, 100, text, 64, 1, 0, 255, nullptr, &drawn, &flag));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_DrawGlyphs)->Arg(0)->Arg(1);

// The same through the Win16 TextOut with the system font (vgasys.fon).
void BM_TextOut(benchmark::State& state) {
  start_graphics();
  if (w16_system_font() < 0) {
    state.SkipWithError("fonts-wine's vgasys.fon is not installed");
    return;
  }
  const uint16_t screen = GetDC(0);
  const FarPtr text = far_block(64);
  for (uint32_t i = 0; i < 64; ++i) vm_write8(vm_far_add(text, i), 'a' + i % 26);
  for (auto _ : state) benchmark::DoNotOptimize(TextOut(screen, 3, 200, text, 64));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
  ReleaseDC(0, screen);
}
BENCHMARK(BM_TextOut);

// A masked sprite: SRCAND with a monochrome mask, then SRCINVERT with the 8-bit sprite.
void BM_MaskedPair32(benchmark::State& state) {
  start_graphics();
  w16_set_chrome_tagging(static_cast<int32_t>(state.range(0)));
  const uint16_t mask = picture_dc(32, 32, 1);
  const uint16_t sprite = picture_dc(32, 32, 8);
  const uint16_t screen = GetDC(0);
  for (auto _ : state) {
    BitBlt(screen, 300, 200, 32, 32, mask, 0, 0, kW16SrcAnd);
    BitBlt(screen, 300, 200, 32, 32, sprite, 0, 0, kW16SrcInvert);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  ReleaseDC(0, screen);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_MaskedPair32)->Arg(0)->Arg(1);

}  // namespace
