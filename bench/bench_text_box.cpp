// Cost of a text box: TextBoxSetup and TextBoxDraw of a 1,023-byte paragraph in a 300-pixel box
// (what MenuZ redraws), each stated as its time over one GetTextExtent of the whole text in the
// same run (the counter x_extent).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/reports/reports_text_boxes.h"
#include "machine/runtime/rt_call.h"
#include "bench_w16_world.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace bench_text_box {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kPort = 0xA000, kRect = 0xA100, kGrowth = 0xA110, kText = 0xB000;
constexpr int16_t kBoxWidth = 300;

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

// The machine, a 640 x 480 port current with the system font (fonts-wine's vgasys.fon when
// installed), and the paragraph.
uint16_t build() {
  bench_w16_start({.colours = BenchColours::kStandard, .data_segment = true, .fonts = true, .vgasys = true,
                   .reset_clock = true});
  vm_define_selector(gg::g_currentFontIndex.segment, kDescData, nullptr, 0, 0x10000);
  const int16_t rect[4] = {0, 0, 640, 480};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, at(kPort), at(kRect), uint16_t{0}, uint32_t{0});
  rt_call_caller_pops(SetGrPort, kReturn, at(kPort));
  std::string text;
  for (int i = 0; text.size() < 1023; ++i) text += (i % 9 == 8) ? "paragraph\r" : "words of a ";
  text.resize(1023);
  vm_write_bytes(at(kText), text.c_str(), 1024);
  return static_cast<uint16_t>(vm_read16(vm_far_add(at(kPort), gr_port::kDc)));
}

uint16_t setup() {
  const int16_t rect[4] = {10, 10, 10 + kBoxWidth, 20};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  return static_cast<uint16_t>(rt_call_caller_pops(TextBoxSetup, kReturn, at(kText), at(kRect), at(kGrowth)));
}

// The call's time per iteration over one GetTextExtent of the whole text.
template <class Call>
void measure(benchmark::State& state, uint16_t dc, Call call) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) call();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto extent_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(GetTextExtent(dc, at(kText), 1023));
  const double extent_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - extent_start).count() /
      static_cast<double>(n);
  state.counters["x_extent"] = ns / extent_ns;
}

void BM_TextBoxSetup(benchmark::State& state) {
  const uint16_t dc = build();
  measure(state, dc, [] { GlobalFree(setup()); });
}

void BM_TextBoxDraw(benchmark::State& state) {
  const uint16_t dc = build();
  const uint16_t box = setup();
  if (box == 0) state.SkipWithError("no record");
  measure(state, dc, [&] { rt_call_caller_pops(TextBoxDraw, kReturn, box, uint16_t{2}); });
}

BENCHMARK(BM_TextBoxSetup);
BENCHMARK(BM_TextBoxDraw);

}  // namespace bench_text_box
