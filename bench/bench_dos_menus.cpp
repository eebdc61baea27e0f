// A 640 x 480 cover taken beside eleven others (each of its pixels tested against them), beside
// memcpy of the core screen (307,200 bytes); the screen replay's watched draw calls; and the DOS
// menu bar's refresh finding nothing changed, with its time as a ratio to a refresh that redraws;
// the module's idle invalidate beside an invalidate part that only notes its name.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_w16_world.h"
#include "dos/core/dos_engine.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/dos_module_parts.h"
#include "dos/menus/dos_screen_replay.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"
#include "support/dos_bar_menu.h"
#include "support/dos_edition.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_window.h"

namespace {

void BM_DosCoverBesideEleven(benchmark::State& state) {
  constexpr int32_t kW = 640, kH = 480;
  std::unique_ptr<DosEngine> engine(new DosEngine);
  dos_engine_init(engine.get(), 0);
  dos_engine_reset_screens(engine.get());
  std::vector<uint8_t> screen(kW * kH);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13);
  const int16_t whole[4] = {0, 0, kW, kH};
  for (int16_t i = 0; i < 11; ++i) {
    const int16_t rect[4] = {static_cast<int16_t>(40 * i), static_cast<int16_t>(30 * i),
                             static_cast<int16_t>(40 * i + 60), static_cast<int16_t>(30 * i + 40)};
    dos_box_draw(engine.get(), 1, static_cast<uint16_t>(i), 0, rect, screen.data(), kW, whole, kW, kH);
  }
  std::vector<uint8_t> to(screen.size());
  bench_beside_memcpy(state, to.data(), screen.data(), to.size(), [&] {
    dos_box_draw(engine.get(), 0, 99, 0, whole, screen.data(), kW, whole, kW, kH);
    engine->covers.slots[11].in_use = 0;  // the slot is free again for the next round
  });
  dos_cover_clear(engine.get());
  dos_screen_free(engine.get(), &engine->frame.front);
  dos_screen_free(engine.get(), &engine->frame.back);
  pres_surface_free(&engine->frame.replica);
  pres_surface_free(&engine->frame.composite);
}
BENCHMARK(BM_DosCoverBesideEleven)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// 100,000 watched FillRectLogical calls captured at their entry, followed by the bitmap cache
// while they draw into their target and drawn again at their exit, against the same number of
// unwatched calls that the cache's probe index turns away; the ratio of the two times.
namespace {

uint16_t bench_replay_flags(uint16_t) { return 3; }
int16_t bench_replay_site(uint16_t, uint32_t) { return -1; }
DosScreenDef bench_replay_top{};
const DosScreenDef* bench_replay_top_screen(const DosEngine*) { return &bench_replay_top; }

void BM_DosReplayWatchedDraws(benchmark::State& state) {
  constexpr int32_t kCalls = 100000;
  constexpr uint32_t kArgs = 0x14208000u, kGraf = 0x1420A000u;
  constexpr uint16_t kBitmap = 0x44;
  vm_define_selector(0x1420, kDescScratch, nullptr, 0, 0x10000);
  for (uint16_t selector : {uint16_t{0x1408}, uint16_t{0x1260}, uint16_t{0x12D8}})
    vm_define_selector(selector, kDescScratch, nullptr, 0, 0x10000);
  const uint16_t words[] = {0, 0, 30, 40, 20, 10, 9};
  for (uint32_t i = 0; i < 7; ++i) vm_write16(kArgs + 2 * i, words[i]);
  vm_write32(gg::g_graf.base(), kGraf);
  vm_write16(kGraf + 2, 0x55);
  std::unique_ptr<DosEngine> engine(new DosEngine);
  DosEngine* e = engine.get();
  dos_engine_init(e, 0);
  e->probes = DosProbeQueries{bench_replay_flags, bench_replay_site};
  dos_frame_ready(e);
  dos_engine_reset_screens(e);
  dos_bitmaps_reset(e);
  bench_replay_top.id = 30;
  bench_replay_top.kind = 1;
  bench_replay_top.screen_class = 2;
  DosReplayReadOps ops{};
  ops.dc_target = [](uint16_t, uint8_t* kind, uint16_t* id) -> int32_t {
    *kind = kDosBitmapKindBitmap;
    *id = kBitmap;
    return 1;
  };
  ops.port_font = [](DosEngine*, uint32_t) { return int32_t{1}; };
  ops.top_screen = bench_replay_top_screen;
  ops.replica_active = [](const DosEngine*, int32_t) { return int32_t{1}; };
  ops.scripted_open = [](const DosEngine*) { return int32_t{0}; };
  dos_replay_set_read_ops(e, &ops);
  dos_replay_reset(e);
  dos_bitmap_create(e, kDosBitmapKindBitmap, kBitmap, 0, 1, 64, 48, 100, 76, 0, nullptr);
  DrawRecord fill{};
  fill.kind = kDrawFillRect;
  fill.bitmap = kBitmap;
  fill.args[2] = 8;
  fill.args[3] = 8;
  WindowEvent drawing{};
  drawing.kind = kCoreEventDraw;
  drawing.draw = &fill;
  CallEvent call{};
  call.hook = 204;
  call.return_address = 0x100;
  call.args = kArgs;
  CallEvent other = call;
  other.hook = 5;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kCalls; ++i) {
      call.phase = 1;
      dos_replay_call(e, &call);
      dos_bitmaps_call(e, &call);
      dos_bitmaps_message(e, &drawing);
      call.phase = 2;
      dos_bitmaps_call(e, &call);
      dos_replay_call(e, &call);
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kCalls; ++i) {
      other.phase = 1;
      dos_bitmaps_call(e, &other);
      other.phase = 2;
      dos_bitmaps_call(e, &other);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double watched = std::chrono::duration<double>(t1 - t0).count();
    const double unwatched = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(watched);
    state.counters["ratio"] = unwatched > 0 ? watched / unwatched : 0;
  }
  state.counters["draws"] = dos_replay_counters(e)->draws;
  dos_bitmaps_free(e);
  dos_screen_free(e, &e->frame.front);
  dos_screen_free(e, &e->frame.back);
  pres_surface_free(&e->frame.replica);
  pres_surface_free(&e->frame.composite);
}
BENCHMARK(BM_DosReplayWatchedDraws)->UseManualTime()->Unit(benchmark::kMillisecond);

// The synthetic edition open, a main window with a bar of eight titles and an engine over them;
// opened is 0 when the edition did not open. Taken down in reverse at the end.
struct BenchBarScene {
  DosEditionSource source{dos_edition_lettered()};
  uint16_t window = 0;
  std::unique_ptr<DosEngine> engine;
  int32_t opened = -1;
  BenchBarScene() {
    bench_w16_start({.colours = BenchColours::kStandard, .fonts = true, .classes = true});
    w16_register_class("BarMain", 0, kW16ProcDefWindow, 0, kW16ClassGame);
    source.pinned_table = pinned_table_for(&source.edition, nullptr);
    pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
    if (dos_data_open() != 0) return;
    opened = 0;
    const std::vector<uint8_t> bytes = dos_bar_menu_bytes();
    const uint16_t menu = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    window = w16_create_window_ex(0, "BarMain", 0, 0, kWsOverlappedWindow | kWsVisible, 0, 0, 640, 480, 0, menu,
                                  0x1422, 0);
    engine.reset(new DosEngine);
    dos_engine_init(engine.get(), 0);
    dos_engine_reset_screens(engine.get());
  }
  ~BenchBarScene() {
    if (opened != 0) return;
    DosEngine* e = engine.get();
    dos_preskin_reset(e);
    dos_screen_free(e, &e->frame.front);
    dos_screen_free(e, &e->frame.back);
    pres_surface_free(&e->frame.replica);
    pres_surface_free(&e->frame.composite);
    DestroyWindow(window);
    dos_data_close();
  }
};

// One refresh draws the bar, the timed ones find it unchanged; the ratio is their time over that of
// a refresh made to redraw.
void BM_DosBarSyncUnchanged(benchmark::State& state) {
  BenchBarScene scene;
  if (scene.opened != 0) {
    state.SkipWithError("the synthetic edition did not open");
    return;
  }
  DosEngine* e = scene.engine.get();
  dos_preskin_bar_sync(e);
  const uint32_t draws = e->bar.bar_draws;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    dos_preskin_bar_sync(e);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const bool unchanged = e->bar.bar_draws == draws;
  const double same = seconds_per_call([e] { dos_preskin_bar_sync(e); });
  const double redraw = seconds_per_call([e] {
    e->bar.count = 0;  // as if a title changed: drawn and sent again
    dos_preskin_bar_sync(e);
  });
  if (!unchanged || e->bar.bar_draws == draws) state.SkipWithError("the bar did not keep or redraw as expected");
  state.counters["ratio"] = same / redraw;
  state.counters["redraw_us"] = redraw * 1e6;
}
BENCHMARK(BM_DosBarSyncUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The menu-bar and box module's invalidate with nothing to do (the bar unchanged, a message box's
// box that stays with its window, no closing cover), as a ratio to the replica dialogs' invalidate
// part, which only notes its name.
void BM_DosPreskinIdleInvalidate(benchmark::State& state) {
  BenchBarScene scene;
  if (scene.opened != 0) {
    state.SkipWithError("the synthetic edition did not open");
    return;
  }
  const uint16_t dialog = w16_create_window_ex(0, "BarMain", 0, 0, kWsPopup | kWsVisible, 160, 120, 320, 200, 0, 0,
                                               0x1422, 0);
  DosEngine* e = scene.engine.get();
  e->frame.screen_drawn = 1;
  DosMenuRecord box;
  dos_menu_record_init(&box, static_cast<int16_t>(dialog), 2, 40, 30);
  dos_menu_wrap_text(&box, "The harvest is in.", 18, 0);
  const uint64_t rect = 0;
  dos_menu_add_item(&box, " OK", 3, 0, 0, &rect, 0, 0);
  dos_preskin_build_box(e, &box, 0, 0, 0, 0);
  dos_preskin_invalidate(e);
  const uint32_t draws = e->bar.bar_draws;
  const int32_t moves = e->boxes.stats.st_moves;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    dos_preskin_invalidate(e);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double idle = seconds_per_call([e] { dos_preskin_invalidate(e); });
  const double empty = seconds_per_call([e] { dos_rdlg_invalidate(e); });
  if (e->bar.bar_draws != draws || e->boxes.stats.st_moves != moves || dos_preskin_box_by_key(e, dialog) < 0)
    state.SkipWithError("the idle invalidate drew or moved something");
  state.counters["ratio"] = empty > 0 ? idle / empty : 0;
  state.counters["idle_us"] = idle * 1e6;
  dos_preskin_reset(e);
  DestroyWindow(dialog);
}
BENCHMARK(BM_DosPreskinIdleInvalidate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
