// Presented frames of the DOS city screen and of a report in each DOS style against the windows
// style's, in one run of the whole program (qor64's start-up sequence over the synthetic edition,
// the synthetic DOS edition and PC-98 set, the three instances enabled, the game's drawing handed
// on to them as the controller hands it on, so that their city and report modules draw). A key
// cuts the intro and another the Birth; the player founds a city at the first order and its
// screen comes; at the start of the second turn the player asks for the city status report. At
// each screen's moment (the game waiting for the player, nothing left to paint) the game's last
// core frame is taken and presented whole in the four styles frame after frame, one sixtieth of a
// second apart (bench_dos_present.h). The city screen's frames are the benchmark's iterations, the
// report presents as many. Counters per screen (city_..., report_...): each style's presented
// frames per second (windows_fps, vga_fps, ega_fps, pc98_fps) and each DOS style's frame time over
// the windows style's (vga_x_windows, ega_x_windows, pc98_x_windows).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_dos_present.h"
#include "dos/play/dos_title_module.h"
#include "game/reports/reports_advisors.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint16_t kScreensReportTurn = 2;
constexpr uint64_t kScreensFrameUs = 1'000'000 / 60;
constexpr int32_t kScreensFrames = 120;  // each screen's frames per style
enum ScreensMoment { kScreensCity, kScreensReport, kScreensMoments };

struct ScreensMeasure {
  benchmark::State* state = nullptr;
  const PresentRecorder* recorder = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
  BenchDosOpenings openings;
  bool asked_report = false;
  bool measured[kScreensMoments] = {};
  bool undrawn = false;  // a DOS style had not drawn the screen at its moment
  BenchDosPresented presented[kScreensMoments];
};
ScreensMeasure g_screens;

// The moment's frames: the city screen's under the benchmark's loop, the report's as many.
void screens_measure(int32_t moment) {
  const RecordedCoreFrame* f = g_screens.recorder->last_frame();
  if (f == nullptr) return;
  g_screens.measured[moment] = true;
  const std::vector<uint8_t> pixels(f->pixels, f->pixels + static_cast<size_t>(f->width) * f->height);
  const std::vector<uint8_t> palette(f->palette, f->palette + 768);
  uint64_t now = w16_virtual_us();
  BenchDosPresented* p = &g_screens.presented[moment];
  if (moment == kScreensCity) {
    for (auto _ : *g_screens.state)
      g_screens.state->SetIterationTime(
          bench_dos_present_frame(pixels.data(), palette.data(), f->width, f->height, now += kScreensFrameUs, p));
  } else {
    while (p->frames < g_screens.presented[kScreensCity].frames)
      bench_dos_present_frame(pixels.data(), palette.data(), f->width, f->height, now += kScreensFrameUs, p);
  }
}

// As the controller runs the program: the core frames handed on and a frame on the game's clock.
void screens_listen() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        whole_dos_hand_on_core_frame(g_screens.recorder, &g_screens.core_frames);
        // The intro and the Birth cut by a key as each begins, as a player cuts them: the screens
        // measured come after both, and the run is the shorter.
        bench_dos_cut_openings(g_screens.openings);
        const uint64_t now = w16_virtual_us();
        if (now < g_screens.next_frame_us) return;
        g_screens.next_frame_us = now + kScreensFrameUs;
        dos_mux_presentation()->frame(dos_mux_presentation()->context, now);
      },
      nullptr});
}

// At the second turn's start the player asks for the city status report of the human nation, as
// the menu bar's choice does.
void screens_ask_report() {
  if (gg_word(gg::g_gameTurn) != kScreensReportTurn || g_screens.asked_report) return;
  g_screens.asked_report = true;
  present_routines.reentry_leave();
  rt_call_caller_pops(ShowCityStatus, kWinMainReturn, gg_word(gg::g_humanPlayer));
  present_routines.reentry_enter(2, 0);
  g_run.stopped = true;
}

class ScreensBench : public WholeDosRun {
 public:
  void TestBody() override {}
  void go(benchmark::State& state) {
    SetUp();
    g_screens = ScreensMeasure{};
    g_screens.state = &state;
    g_screens.recorder = &present_;
    g_run.player = true;
    g_run.keys = {'b'};
    g_run.on_begin = [] {
      screens_listen();
      w16_set_queue_hooks(&w16_window_filter, &ScreensBench::answer_at_moments, &w16_dispatch_to_window);
    };
    g_run.on_turn = screens_ask_report;
    g_last_turn = kScreensReportTurn;
    run(1234);
    TearDown();
  }

  // Each screen's moment, once the game waits for the player and nothing is left to paint: the
  // city screen as its dialog waits, the report as its key is waited for.
  static uint16_t answer_at_moments(int32_t all_windows, uint16_t filter_window) {
    if (w16_next_paint_window(all_windows, filter_window) == 0) {
      if (!g_screens.measured[kScreensCity] && gg_word(gg::g_cityScreenActive) != 0 &&
          gg_read32(gg::g_currentDialogPort) != 0 &&
          gg_read32(gg::g_currentDialogPort) == gg_read32(gg::g_cityScreenWindow)) {
        whole_dos_hand_on_core_frame(g_screens.recorder, &g_screens.core_frames);
        for (int32_t i = 0; i < kDosInstances; ++i)
          if (dos_instance(i)->city.visit.drawn == 0) g_screens.undrawn = true;
        screens_measure(kScreensCity);
      }
      if (!g_screens.measured[kScreensReport] && g_screens.asked_report && g_run.key_waited) {
        whole_dos_hand_on_core_frame(g_screens.recorder, &g_screens.core_frames);
        for (int32_t i = 0; i < kDosInstances; ++i)
          if (dos_instance(i)->report.state.shown == 0) g_screens.undrawn = true;
        screens_measure(kScreensReport);
      }
    }
    return answer_anything(all_windows, filter_window);
  }
};

void BM_DosScreensPresentedFramesAgainstWindows(benchmark::State& state) {
  ScreensBench bench;
  bench.go(state);
  if (!g_screens.measured[kScreensCity]) {
    state.SkipWithError("the city screen never waited for the player");
    return;
  }
  if (!g_screens.measured[kScreensReport]) state.SkipWithError("the report never waited for the player");
  else if (g_screens.undrawn) state.SkipWithError("a DOS style had not drawn its screen");
  else if (g_screens.presented[kScreensCity].blank || g_screens.presented[kScreensReport].blank)
    state.SkipWithError("a style presented no picture");
  static const char* const kPrefix[kScreensMoments] = {"city_", "report_"};
  for (int32_t m = 0; m < kScreensMoments; ++m) bench_dos_presented_counters(state, g_screens.presented[m], kPrefix[m]);
}
BENCHMARK(BM_DosScreensPresentedFramesAgainstWindows)
    ->Iterations(kScreensFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
