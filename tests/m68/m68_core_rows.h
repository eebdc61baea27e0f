// A recording scene table for the core's tests: every row logs its entries ("init 7", "call 15"),
// keeps the time and backdrop it was handed, and reports itself shown with a canvas while the test
// says so.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "m68_core_fixture.h"

struct M68CoreRecorder {
  std::vector<std::string> log;
  int32_t log_updates = 0;
  int32_t active[kM68SceneCount] = {};
  M68Canvas* canvases[kM68SceneCount] = {};
  int32_t fail_init = -1;
  int32_t card = 0, box = 0, list = 0, setup_ok = 1, map_menu = 0;
  int32_t finished[kM68SceneCount] = {};
  int32_t hides[kM68SceneCount] = {};
  uint64_t times[kM68SceneCount] = {};
  M68Canvas* backdrops[kM68SceneCount] = {};
  // What the core last told the remaining dialogs before their update.
  uint16_t shown_window = 0;
  M68Canvas* chosen = nullptr;
  int32_t map_menus = -1;
  static M68CoreRecorder& get() {
    static M68CoreRecorder r;
    return r;
  }
  void note(const char* what, int32_t scene) { log.push_back(std::string(what) + " " + std::to_string(scene)); }
};

template <int32_t S>
struct M68RecordingRow {
  static M68CoreRecorder& r() { return M68CoreRecorder::get(); }
  static int32_t init(M68Edition*, void*, const EditionSource*) {
    r().note("init", S);
    return r().fail_init == S ? 0 : 1;
  }
  static void release(void*) { r().note("release", S); }
  static void reset(void*) { r().note("reset", S); }
  static int32_t update(void*, uint64_t t) {
    if (r().log_updates != 0) r().note("update", S);
    r().times[S] = t;
    return r().active[S];
  }
  static M68Canvas* canvas(void*) { return r().canvases[S]; }
  static void on_message(void*, const WindowEvent* e) {
    r().note("message", S);
    r().times[S] = e->virtual_us;
  }
  static void on_call(void*, const CallEvent* e, M68Canvas* backdrop) {
    r().note("call", S);
    r().times[S] = e->virtual_us;
    r().backdrops[S] = backdrop;
  }
  static int32_t hides_pointer(const void*) { return r().hides[S]; }
  static int32_t finished(const void*) { return r().finished[S]; }
  static void draw_title(void*) {}
  static int32_t draw(M68Edition*, void*, const M68SetupBlock*) { return r().setup_ok; }
  static int32_t card_shown(const void*) { return r().card; }
  static int32_t box_open(const void*) { return r().box; }
  static int32_t list_open(const void*) { return r().list; }
  static void forget_view(void*) { r().note("forget", S); }
  static int32_t menu_shown(const void*) { return r().map_menu; }
  static void frame_fields(void*, uint16_t shown_window, M68Canvas* chosen, int32_t map_menus) {
    if (r().log_updates != 0) r().note("fields", S);
    r().shown_window = shown_window;
    r().chosen = chosen;
    r().map_menus = map_menus;
  }
  static M68Screen row() {
    const M68Screen* real = kM68Scenes.rows[S];
    M68Screen ops{real != nullptr ? real->name : nullptr, 0, init, release, reset, update, canvas, on_message,
                  on_call, hides_pointer, finished, draw_title, draw, card_shown, box_open, list_open, forget_view,
                  menu_shown};
    if (S == kM68SceneDialogReplica) ops.frame_fields = frame_fields;
    return ops;
  }
};

// Recording records for every scene with a module and the table over them; a test may change a
// copy's records and point a table of its own at them.
struct M68RecordingScenes {
  M68Screen screens[kM68SceneCount];
  M68SceneTable table;
  M68RecordingScenes(const M68RecordingScenes& other) : M68RecordingScenes() {
    for (int32_t s = 0; s < kM68SceneCount; ++s) screens[s] = other.screens[s];
  }
  M68RecordingScenes& operator=(const M68RecordingScenes&) = delete;
  M68RecordingScenes() : screens{}, table{} {
    for (int32_t s = 0; s < kM68SceneCount; ++s) table.rows[s] = kM68Scenes.rows[s] != nullptr ? &screens[s] : nullptr;
  }
};

template <size_t... I>
M68RecordingScenes m68_recording_table(std::index_sequence<I...>) {
  M68RecordingScenes t;
  ((t.screens[I] = M68RecordingRow<static_cast<int32_t>(I)>::row()), ...);
  return t;
}
inline const M68RecordingScenes& m68_recording_screens() {
  static const M68RecordingScenes t = m68_recording_table(std::make_index_sequence<kM68SceneCount>{});
  return t;
}
inline const M68SceneTable& m68_recording_scenes() { return m68_recording_screens().table; }

// Both editions' synthetic files, made once.
inline const EditionFiles& m68_core_files(int32_t edition) {
  static const EditionFiles amiga = M68AmigaEdition().all();
  static const EditionFiles atari = M68AtariEdition().all();
  return edition == kM68EditionAtariSt ? atari : amiga;
}

// One edition's core over the recording table with its synthetic files opened, and 320 x 200
// canvases for every scene; everything put back after the test.
class M68CoreTest : public M68EditionTest {
 protected:
  void SetUp() override {
    rec() = M68CoreRecorder{};
    m68_release(edition());
    // A record as the process starts with, whatever an earlier test opened: an init that succeeded
    // leaves the status text empty.
    *edition()->core = M68Core{};
    c = m68_core(edition());
    c->scenes = &m68_recording_scenes();
    for (int32_t s = 0; s < kM68SceneCount; ++s) m68_canvas_create(edition(), &canvases[s], 320, 200);
    for (int32_t s : {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) rec().canvases[s] = &canvases[s];
    reader.files = m68_core_files(GetParam());
    m68_reset(edition());
    rec().log.clear();
  }
  void TearDown() override {
    m68_release(edition());
    m68_reset(edition());
    *c = M68Core{};  // made again, unopened, on its next use
    for (M68Canvas& canvas : canvases) m68_canvas_free(&canvas);
    rec() = M68CoreRecorder{};
  }
  int32_t open() { return m68_init(edition(), M68Reader::read, &reader); }
  static M68CoreRecorder& rec() { return M68CoreRecorder::get(); }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, uint64_t us = 0) {
    const CallEvent e = m68_call(hook, phase, ret, us);
    m68_on_call(edition(), &e);
  }
  void message(const WindowEvent& e) { m68_on_message(edition(), &e); }
  void frame() { m68_frame(edition(), 1000000); }

  M68FakeGame game;
  M68Reader reader;
  M68Core* c = nullptr;
  M68Canvas canvases[kM68SceneCount] = {};
};
