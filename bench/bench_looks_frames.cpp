// Presented frames of the Modern, Amiga and Atari ST looks beside the Windows look's, at the map of the
// whole program's game (qor64's start-up sequence over the synthetic edition with the synthetic Amiga
// and Atari ST editions, so that the controller registers both 68000 presentations and they follow the
// game; a Modern pack of a terrain sheet and the units' pictures loaded before the game draws, so that
// its drawing records what each pixel came from; a player at the keys). When the world set up from
// one seed first waits for the player's order (the first map view), the game's last core frame is
// taken and each iteration presents it whole into a window of the case's size once in every look, one
// after the other so that the four share every moment's load: the Windows look its picture blitted
// and scaled into the window (the plain scaled game picture, the yardstick); the Modern look the same,
// then the whole frame composed over it by the compositor, as the controller draws with it on; each
// 68000 look told of the whole core frame, its map scene made to redraw whole, its frame stepped at
// the moment's time and its picture scaled into the window as the controller lays a picture of that
// size out. Each look's first two frames are drawn untimed before the iterations. Checks: each 68000
// look shows its map scene and its scene draws the change it is given at every frame; each of the
// Modern look's composes is whole, and its picture differs from the Windows one where the pack's art
// replaced the game's; and, the window filled with a colour of the frame's own before each look,
// every frame's checksum over the picture equals the look's second untimed one (a pixel left
// unwritten or drawn otherwise changes it).
// Counters: each look's presented frames per second (windows_fps, modern_fps, amiga_fps, atarist_fps)
// and each other look's frame time over the Windows look's in the same iterations (modern_x_windows,
// amiga_x_windows, atarist_x_windows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "m68/core/m68_core.h"
#include "m68/m68_routines.h"
#include "m68/scenes/m68_map.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/probe_tables.h"
#include "support/compose_fresh.h"
#include "support/edition_m68.h"
#include "support/modern_pack_writer.h"
#include "whole/whole_dos_run.h"

namespace bench_looks_frames {

using namespace whole_computer_game;

constexpr uint16_t kLooksLastTurn = 2;  // the run stops there when the player was never asked
enum LooksLook { kLooksWindows, kLooksModern, kLooksAmiga, kLooksAtariSt, kLooksCount };
constexpr const char* kLooksNames[kLooksCount] = {"windows", "modern", "amiga", "atarist"};
constexpr int32_t kLooksEditions[kLooksCount] = {-1, -1, kM68EditionAmiga, kM68EditionAtariSt};

struct LooksMeasure {
  benchmark::State* state = nullptr;
  const PresentRecorder* recorder = nullptr;
  int32_t host_w = 0, host_h = 0;
  bool measured = false;
  std::string error;  // the first check that failed
  int64_t frames = 0;
  double seconds[kLooksCount] = {};
};
LooksMeasure g_looks;

// The pixels of the picture's place in the window (its view's output clipped to the window).
uint64_t looks_checksum(const std::vector<uint32_t>& frame, int32_t w, int32_t h, const ViewMapping& view) {
  uint64_t sum = 1469598103934665603ull;
  for (int32_t y = std::max(view.out_y, 0); y < std::min(view.out_y + view.out_h, h); ++y)
    for (int32_t x = std::max(view.out_x, 0); x < std::min(view.out_x + view.out_w, w); ++x)
      sum = (sum ^ frame[static_cast<size_t>(y) * w + x]) * 1099511628211ull;
  return sum;
}

// One look's picture scaled into the window as the controller lays a picture of its size out.
struct LooksScaled {
  PresScaler scaler{};
  ViewMapping view{};
  int32_t src_w = 0, src_h = 0;
  void scale(const Surface* s, uint32_t* host, int32_t w, int32_t h) {
    if (s->width != src_w || s->height != src_h) {
      src_w = s->width, src_h = s->height;
      pres_view_for(&view, src_w, src_h, w, h, pres_view_mode(), pres_aspect_rule(src_w, src_h));
      pres_scaler_prepare(&scaler, &view);
    }
    // The picture alone, as the controller draws each frame once the window around it is filled.
    const Rect picture{0, 0, src_w, src_h};
    Rect out{};
    pres_scale_frame(&scaler, s->pixels, host, &picture, &out);
  }
  ~LooksScaled() { pres_scaler_reset(&scaler); }
};

double looks_since(std::chrono::steady_clock::time_point t0) {
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The moment's core frame and what each look presents it into.
struct LooksMoment {
  std::vector<uint8_t> pixels, palette;
  int32_t width = 0, height = 0;
  uint64_t at = 0;  // every frame at the moment's time: the active unit's blink would otherwise change the picture
  int32_t host_w = 0, host_h = 0;
  std::vector<uint32_t> host;
  LooksScaled scaled[kLooksCount];
};

// A colour of the frame's own under it: a pixel the look leaves unwritten changes the frame's checksum.
void looks_fill(LooksMoment& m, int64_t frame, int32_t look) {
  std::fill(m.host.begin(), m.host.end(), static_cast<uint32_t>(frame) * 0x9E3779B9u + static_cast<uint32_t>(look));
  benchmark::ClobberMemory();
}

// One look's whole frame of the moment into the window.
void looks_present(LooksMoment& m, int32_t look) {
  const Rect whole{0, 0, m.width, m.height};
  if (look == kLooksWindows || look == kLooksModern) {
    Rect d = whole;
    pres_windows_blit(m.pixels.data(), m.width, m.height, m.palette.data(), &d);
    Surface* ws = pres_windows_frame();
    // With the compositor on the controller scales the plain picture first and composes over it.
    m.scaled[look].scale(ws, m.host.data(), m.host_w, m.host_h);
    if (look == kLooksModern) {
      Rect taken = whole;
      modern_routines.compose_mirror_check(m.pixels.data(), m.width, m.height, m.palette.data(), &taken);
      compose_request_full("bench");
      const Rect client{0, 0, m.host_w, m.host_h};
      const int32_t tick = compose_self().tick;
      modern_routines.compose_frame(ws, m.host.data(), m.host_w, m.host_h, &m.scaled[look].view, &client);
      // Each compose moves the compositor's tick on, a whole one its mark of the last whole compose with it.
      const ComposeRecord& rec = compose_self();
      if ((rec.tick == tick || rec.full_tick != rec.tick) && g_looks.error.empty())
        g_looks.error = "the Modern look's compose was not whole";
    }
    return;
  }
  M68Edition* e = m68_edition(kLooksEditions[look]);
  const PresentationOps* ops = m68_presentation(kLooksEditions[look]);
  Rect d = whole;
  ops->invalidate(ops->context, m.pixels.data(), m.width, m.height, m.palette.data(), &d);
  // A change the map scene follows, so that it redraws whole; the scene notes the change it drew.
  auto* map = static_cast<M68MapModule*>(m68_core(e)->states[kM68SceneMap]);
  if (map == nullptr) {
    if (g_looks.error.empty()) g_looks.error = std::string("the ") + kLooksNames[look] + " look has no map scene";
    return;
  }
  const uint32_t drawn = map->scene.last_change;
  ++map->state.change;
  ops->frame(ops->context, m.at);
  Rect damage{};
  const Surface* s = ops->surface_with_damage(ops->context, &damage);
  if (s != nullptr) m.scaled[look].scale(s, m.host.data(), m.host_w, m.host_h);
  if ((s == nullptr || map->scene.last_change == drawn) && g_looks.error.empty())
    g_looks.error = std::string("the ") + kLooksNames[look] + " look's map scene did not redraw";
}

void looks_present_frames() {
  const RecordedCoreFrame* f = g_looks.recorder->last_frame();
  g_looks.measured = true;
  if (f == nullptr) {
    g_looks.error = "the game presented no core frame";
    return;
  }
  LooksMoment m;
  m.pixels.assign(f->pixels, f->pixels + static_cast<size_t>(f->width) * f->height);
  m.palette.assign(f->palette, f->palette + 768);
  m.width = f->width, m.height = f->height;
  m.at = w16_virtual_us();
  m.host_w = g_looks.host_w, m.host_h = g_looks.host_h;
  m.host.resize(static_cast<size_t>(m.host_w) * m.host_h);
  // What the controller hands the zoom layer at each core frame and advance, and the recorder in its place did
  // not: the layer's view and world copy, which the 68000 looks' map scenes draw.
  const Rect whole{0, 0, m.width, m.height};
  zoom_routines.take_core_frame(m.pixels.data(), m.width, m.height, m.palette.data(), &whole);
  zoom_routines.sync();
  modern_routines.compose_set_enabled(1);
  // Each look's first frame, untimed, makes the compositor's and the scenes' caches; the second, drawn over a fill
  // of its own, is the ground of the look's checks.
  uint64_t sums[kLooksCount] = {};
  std::vector<uint32_t> plain;
  for (int32_t look = 0; look < kLooksCount; ++look) {
    looks_present(m, look);
    looks_fill(m, 0, look);
    looks_present(m, look);
    sums[look] = looks_checksum(m.host, m.host_w, m.host_h, m.scaled[look].view);
    const int32_t edition = kLooksEditions[look];
    if (edition >= 0 && m68_current_scene(m68_edition(edition)) != kM68SceneMap && g_looks.error.empty())
      g_looks.error = std::string("the ") + kLooksNames[look] + " look showed no map scene";
    if (look == kLooksWindows) plain = m.host;
    // The Modern look's picture differs from the Windows look's where the pack's art replaced the game's.
    if (look == kLooksModern && looks_checksum(plain, m.host_w, m.host_h, m.scaled[look].view) == sums[look] &&
        g_looks.error.empty())
      g_looks.error = "the Modern look drew none of the pack's art";
  }
  benchmark::State& state = *g_looks.state;
  if (!g_looks.error.empty()) {
    modern_routines.compose_set_enabled(0);
    state.SkipWithError(g_looks.error.c_str());
    return;
  }
  for (auto _ : state) {
    double iteration = 0;
    for (int32_t look = 0; look < kLooksCount; ++look) {
      looks_fill(m, g_looks.frames + 1, look);
      const auto t0 = std::chrono::steady_clock::now();
      looks_present(m, look);
      const double s = looks_since(t0);
      g_looks.seconds[look] += s;
      iteration += s;
      const uint64_t sum = looks_checksum(m.host, m.host_w, m.host_h, m.scaled[look].view);
      if (sum != sums[look] && g_looks.error.empty())
        g_looks.error = std::string("the ") + kLooksNames[look] + " look's frame changed between full redraws";
    }
    ++g_looks.frames;
    state.SetIterationTime(iteration);
  }
  modern_routines.compose_set_enabled(0);
  const auto frames = static_cast<double>(g_looks.frames);
  for (int32_t look = 0; look < kLooksCount; ++look) {
    const std::string name = kLooksNames[look];
    state.counters[name + "_fps"] = g_looks.seconds[look] > 0 ? frames / g_looks.seconds[look] : 0;
    if (look != kLooksWindows)
      state.counters[name + "_x_windows"] =
          g_looks.seconds[kLooksWindows] > 0 ? g_looks.seconds[look] / g_looks.seconds[kLooksWindows] : 0;
  }
}

// A pack as the whole program's Modern runs load: a terrain sheet of the map's square size, each cell of a colour of
// its column and row, and the pictures of the 28 unit types (the tests' pack writer's).
void looks_write_pack(const std::filesystem::path& dir) {
  constexpr int32_t kCell = 32, kSide = kCell * 16;
  std::vector<uint32_t> sheet(static_cast<size_t>(kSide) * kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      sheet[static_cast<size_t>(y) * kSide + x] = 0xFF000000u | uint32_t(0x30 + 12 * (x / kCell)) << 16 |
                                                  uint32_t(0x40 + 10 * (y / kCell)) << 8 | uint32_t(x ^ y);
  ModernPackWriter pack;
  const std::string units = modern_pack_unit_assets(pack);
  pack.set_manifest(R"({"name":"looks","version":1,"terrain":{"sheet":"terrain.png","cell":32},"assets":[)" + units +
                    "]}");
  pack.add("terrain.png", modern_pack_png(kSide, kSide, sheet));
  pack.write_folder(dir);
}

class LooksBench : public WholeComputerGameTest {
 public:
  void TestBody() override {}
  void go(benchmark::State& state) {
    SetUp();
    saved_m68_ = m68_routines;
    saved_modern_ = modern_routines;
    saved_pack_ = pack_routines;
    m68_install_routines();
    modern_install_routines();
    world_.editions["amiga_data"] = m68_trial_amiga().all();
    world_.editions["atari_data"] = m68_trial_atari().all();
    looks_write_pack(dir_.path / "pack");
    pack_path_ = (dir_.path / "pack").string();
    g_run.probes = true;
    g_run.player = true;
    whole_dos_hand_on_window_events();
    g_looks = LooksMeasure{};
    g_looks.state = &state;
    g_looks.recorder = &present_;
    g_looks.host_w = static_cast<int32_t>(state.range(0));
    g_looks.host_h = static_cast<int32_t>(state.range(1));
    g_pack_path = pack_path_.c_str();
    g_run.on_begin = [] {
      if (modern_routines.compose_load_pack(g_pack_path) != 0) g_looks.error = "the pack did not load";
      modern_routines.compose_prepare();
      probe_add_listener(ProbeListener{
          nullptr,
          [](void*, const CallEvent& e) {
            if (g_looks.measured || e.hook != kHookBlinkActiveUnitUntilInput) return;
            looks_present_frames();
            g_run.stopped = true;
          },
          nullptr});
    };
    g_last_turn = kLooksLastTurn;
    run(1234);
    present_routines = g_dos_recorded_routines;
    TearDown();
    for (const int32_t edition : {kM68EditionAmiga, kM68EditionAtariSt}) m68_release(m68_edition(edition));
    compose_fresh();
    m68_routines = saved_m68_;
    modern_routines = saved_modern_;
    pack_routines = saved_pack_;
  }

 private:
  static inline const char* g_pack_path = nullptr;
  ModernPackTempDir dir_{"bench_looks_frames"};
  std::string pack_path_;
  M68Routines saved_m68_;
  ModernRoutines saved_modern_;
  PackRoutines saved_pack_;
};

void BM_LooksPresentedFramesAgainstWindows(benchmark::State& state) {
  LooksBench bench;
  bench.go(state);
  if (!g_looks.measured) state.SkipWithError("the game never waited for the player's first order");
  else if (!g_looks.error.empty() && !state.error_occurred()) state.SkipWithError(g_looks.error.c_str());
}
BENCHMARK(BM_LooksPresentedFramesAgainstWindows)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({640, 480})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace bench_looks_frames
