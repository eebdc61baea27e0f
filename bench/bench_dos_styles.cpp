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

#include <cstdint>
#include <vector>

#include "bench/bench_round.h"
#include "bench_dos_present.h"
#include "dos/play/dos_title_module.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint16_t kStylesBenchTurn = 2;
constexpr uint64_t kStylesFrameUs = 1'000'000 / 60;

struct StylesMeasure {
  benchmark::State* state = nullptr;
  const PresentRecorder* recorder = nullptr;
  bool measured = false;
  BenchDosOpenings openings;
  BenchDosPresented presented;
};
StylesMeasure g_styles;

void styles_present_frames() {
  const RecordedCoreFrame* f = g_styles.recorder->last_frame();
  if (f == nullptr) return;
  const std::vector<uint8_t> pixels(f->pixels, f->pixels + static_cast<size_t>(f->width) * f->height);
  const std::vector<uint8_t> palette(f->palette, f->palette + 768);
  uint64_t now = w16_virtual_us();
  benchmark::State& state = *g_styles.state;
  for (auto _ : state)
    state.SetIterationTime(bench_dos_present_frame(pixels.data(), palette.data(), f->width, f->height,
                                                   now += kStylesFrameUs, &g_styles.presented));
  bench_dos_presented_counters(state, g_styles.presented);
  g_styles.measured = true;
}

// The short round (bench_round.h) only sees the styles present once: the intro and the Birth, which the
// three instances follow call by call and a real run plays whole, are cut by a key as each begins, as a
// player cuts them.
void styles_cut_openings() { bench_dos_cut_openings(g_styles.openings); }

void styles_listen() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        if (bench_short_round()) styles_cut_openings();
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
    g_styles = StylesMeasure{};
    g_styles.state = &state;
    g_styles.recorder = &present_;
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
  else if (g_styles.presented.blank) state.SkipWithError("a style presented no picture");
}
BENCHMARK(BM_DosStylesPresentedFramesAgainstWindows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
