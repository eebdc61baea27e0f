// Presented frames of each DOS style against the windows style's, at the play screen of the whole
// program's computer game (qor64's start-up sequence over the synthetic edition, the synthetic DOS
// edition and PC-98 set, the three instances enabled), all in one run of the game. At the start of
// the second turn the game's last core frame is taken, and each iteration presents it whole once in
// the windows style (its picture blitted and taken with its damage) and once in each DOS style (its
// shown DOS page changed whole, as a scroll of its map view changes it, the instance told of the
// core frame, stepped one sixtieth of a second on, its surface taken with its damage), one after
// the other so that the four share every moment's load. The controller's scaling into the host
// window is left out: it depends on the window's size, not on the style. Counters: each style's
// presented frames per second (windows_fps, vga_fps, ega_fps, pc98_fps) and each DOS style's frame
// time over the windows style's (vga_x_windows, ega_x_windows, pc98_x_windows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_ops.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "present/pres_controller.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint16_t kStylesBenchTurn = 2;
constexpr uint64_t kStylesFrameUs = 1'000'000 / 60;

struct StylesMeasure {
  benchmark::State* state = nullptr;
  const PresentRecorder* recorder = nullptr;
  bool measured = false;
  bool blank = false;  // a style presented no picture
};
StylesMeasure g_styles;

double styles_seconds_since(std::chrono::steady_clock::time_point& t) {
  benchmark::ClobberMemory();
  const auto now = std::chrono::steady_clock::now();
  const double s = std::chrono::duration<double>(now - t).count();
  t = now;
  return s;
}

void styles_present_frames() {
  const RecordedCoreFrame* f = g_styles.recorder->last_frame();
  if (f == nullptr) return;
  const std::vector<uint8_t> pixels(f->pixels, f->pixels + static_cast<size_t>(f->width) * f->height);
  const std::vector<uint8_t> palette(f->palette, f->palette + 768);
  const int32_t width = f->width, height = f->height;
  uint64_t now = w16_virtual_us();
  double windows_s = 0, dos_s[kDosInstances] = {};
  benchmark::State& state = *g_styles.state;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    const auto start = t;
    Rect d{0, 0, width, height};
    pres_windows_blit(pixels.data(), width, height, palette.data(), &d);
    Rect taken{};
    if (pres_windows_ops.surface_with_damage(&taken) == nullptr) g_styles.blank = true;
    windows_s += styles_seconds_since(t);
    now += kStylesFrameUs;
    for (int32_t i = 0; i < kDosInstances; ++i) {
      DosEngine* e = dos_instance(i);
      const PresentationOps* dos = e->presentation;
      DosScreen* front = dos_front_screen(e);
      DosSurface* page = &front->pages[front->shown_page < kDosPages ? front->shown_page : 0];
      dos_dirty_flush(page, Rect{0, 0, page->width, page->height});
      d = Rect{0, 0, width, height};
      dos->invalidate(pixels.data(), width, height, palette.data(), &d);
      dos->frame(now);
      if (dos->surface_with_damage(&taken) == nullptr) g_styles.blank = true;
      dos_s[i] += styles_seconds_since(t);
    }
    state.SetIterationTime(std::chrono::duration<double>(t - start).count());
  }
  static const char* const kFps[kDosInstances] = {"vga_fps", "ega_fps", "pc98_fps"};
  static const char* const kRatio[kDosInstances] = {"vga_x_windows", "ega_x_windows", "pc98_x_windows"};
  const auto frames = static_cast<double>(state.iterations());
  state.counters["windows_fps"] = windows_s > 0 ? frames / windows_s : 0;
  for (int32_t i = 0; i < kDosInstances; ++i) {
    state.counters[kFps[i]] = dos_s[i] > 0 ? frames / dos_s[i] : 0;
    state.counters[kRatio[i]] = windows_s > 0 ? dos_s[i] / windows_s : 0;
  }
  g_styles.measured = true;
}

void styles_listen() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        if (g_styles.measured || gg_word(gg::g_gameTurn) < kStylesBenchTurn) return;
        styles_present_frames();
        g_run.stopped = true;
      },
      nullptr});
}

class StylesBench : public WholeDosRun {
 public:
  void TestBody() override {}
  void go(benchmark::State& state) {
    SetUp();
    g_styles = StylesMeasure{&state, &present_, false, false};
    g_run.on_begin = styles_listen;
    g_last_turn = kStylesBenchTurn + 1;
    run(1234);
    TearDown();
  }
};

void BM_DosStylesPresentedFramesAgainstWindows(benchmark::State& state) {
  StylesBench bench;
  bench.go(state);
  if (!g_styles.measured) state.SkipWithError("the play screen's second turn never came");
  else if (g_styles.blank) state.SkipWithError("a style presented no picture");
}
BENCHMARK(BM_DosStylesPresentedFramesAgainstWindows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
