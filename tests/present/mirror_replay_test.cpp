// The mirror's settled, dos-settled and present checks over a small map window: the offscreen
// picture copied when a redraw begins, the redraw's calls logged, and the replica of painters the
// test sets compared with what the "game" (the test, drawing as those painters do) left.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/diag/mirror_checks.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/mirror_support.h"
#include "support/dos_engine_recorder.h"
#include "w16/w16_drawing_fixture.h"
#include "w16/w16_imports.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kReplayW = 96, kReplayH = 64;  // three squares by two
constexpr uint16_t kReplayArgs = 0x8000, kReplayRect = 0x8100, kReplayLabelRect = 0x8200;
constexpr uint16_t kReplayWindow = 0x77;

// The world the painters read: what is seen, one unit and one city.
struct ReplayWorld {
  uint8_t seen[4000];
  uint8_t cities[128][28];
  int32_t unit_x, unit_y;
  int32_t city_x, city_y;
  int32_t wrong_x = -1, wrong_y = -1;  // one pixel the native painter gets wrong
  WorldSnapshot snapshot;
};
ReplayWorld g_replay_world;

uint8_t replay_seen(const WorldSnapshot*, int32_t i) { return i >= 0 && i < 4000 ? g_replay_world.seen[i] : 0; }
const uint8_t* replay_city(const WorldSnapshot*, int32_t i) { return g_replay_world.cities[i & 127]; }
const char* replay_name(const WorldSnapshot*, int32_t) { return "Alba"; }
const WorldSnapshot* replay_snapshot() { return &g_replay_world.snapshot; }
int32_t replay_layers(const WorldSnapshot*, int32_t x, int32_t y) {
  return x == g_replay_world.city_x && y == g_replay_world.city_y ? 1 : 0;
}
int32_t replay_city_at(const WorldSnapshot* s, int32_t x, int32_t y) { return replay_layers(s, x, y) ? 3 : -1; }

uint8_t replay_colour(int32_t x, int32_t y, int32_t dos) {
  return static_cast<uint8_t>(16 + (x * 7 + y * 3) % 150 + (dos ? 60 : 0));
}

// A block of one colour into pixels of the pitch and size, clipped to the rectangle.
void replay_block(uint8_t* pixels, int32_t pitch, int32_t w, int32_t h, const Rect& clip, int32_t x0, int32_t y0,
                  int32_t bw, int32_t bh, uint8_t colour) {
  for (int32_t y = y0; y < y0 + bh; ++y)
    for (int32_t x = x0; x < x0 + bw; ++x)
      if (x >= 0 && y >= 0 && x < w && y < h && x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1)
        pixels[y * pitch + x] = colour;
}

// The square as the painters draw it: its colour, and the unit's 8 x 8 mark where the unit is.
void replay_square(uint8_t* pixels, int32_t pitch, int32_t w, int32_t h, const Rect& clip, int32_t x, int32_t y,
                   int32_t px, int32_t py, int32_t flags, int32_t dos) {
  if (flags & kZoomPaintTerrain) replay_block(pixels, pitch, w, h, clip, px, py, 32, 32, replay_colour(x, y, dos));
  if ((flags & kZoomPaintUnits) && x == g_replay_world.unit_x && y == g_replay_world.unit_y)
    replay_block(pixels, pitch, w, h, clip, px + 12, py + 12, 8, 8, dos ? 251 : 250);
}
void replay_label_block(uint8_t* pixels, int32_t pitch, int32_t w, int32_t h, const Rect& clip, int32_t px,
                        int32_t py, int32_t dos) {
  replay_block(pixels, pitch, w, h, clip, px + 6, py + 26, 20, 10, dos ? 241 : 240);
}

void replay_paint(int32_t x, int32_t y, const ZoomPort* port, int32_t px, int32_t py, const Rect* clip, int32_t flags,
                  ZoomSquareLooks* looks) {
  replay_square(port->pixels, port->pitch, port->width, port->height, *clip, x, y, px, py, flags, 0);
  const bool unit = (flags & kZoomPaintUnits) && x == g_replay_world.unit_x && y == g_replay_world.unit_y;
  *looks = ZoomSquareLooks{unit ? 5 : -1, -1};
  if ((flags & kZoomPaintTerrain) && x == g_replay_world.wrong_x && y == g_replay_world.wrong_y)
    port->pixels[(py + 3) * port->pitch + px + 4] ^= 1;
}
void replay_dos_terrain(int32_t x, int32_t y, const ZoomPort* port, int32_t px, int32_t py, const Rect* clip) {
  replay_square(port->pixels, port->pitch, port->width, port->height, *clip, x, y, px, py, kZoomPaintTerrain, 1);
}
void replay_dos_unit(int32_t x, int32_t y, const ZoomPort* port, int32_t px, int32_t py, const Rect* clip) {
  replay_square(port->pixels, port->pitch, port->width, port->height, *clip, x, y, px, py, kZoomPaintUnits, 1);
}
void replay_label(int32_t, const char*, int32_t px, int32_t py, const ZoomPort* port, const Rect* clip) {
  replay_label_block(port->pixels, port->pitch, port->width, port->height, *clip, px, py, 0);
}
void replay_dos_label(int32_t, const char*, int32_t px, int32_t py, const ZoomPort* port, const Rect* clip) {
  replay_label_block(port->pixels, port->pitch, port->width, port->height, *clip, px, py, 1);
}
int32_t replay_dos_label_rect(int32_t, const char*, int32_t px, int32_t py, Rect* out) {
  *out = Rect{px + 6, py + 26, px + 26, py + 36};
  return 1;
}

ZoomClipRecord g_replay_clip{};
const ZoomClipRecord* replay_clip() { return &g_replay_clip; }

class MirrorReplayTest : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    for (const uint16_t segment : {gg::g_mapWindowPort.segment, gg::g_mapOffscreenPort.segment,
                                   gg::g_mapViewLeft.segment, gg::g_mapScrollX.segment})
      ASSERT_EQ(vm_define_selector(segment, kDescData, nullptr, 0, 0x10000), 0);
    core_read_stats_reset();
    saved_ = zoom_routines;
    g_replay_world = ReplayWorld{};
    WorldSnapshot& s = g_replay_world.snapshot;
    s = *zoom_routines.world_snapshot();
    s.seen_byte = replay_seen;
    s.city_record = replay_city;
    s.city_name = replay_name;
    s.viewer_mask = 1 << 1;
    s.human_player = 1;
    for (uint8_t& b : g_replay_world.seen) b = 1 << 1;
    g_replay_world.unit_x = g_replay_world.unit_y = g_replay_world.city_x = g_replay_world.city_y = -1;
    zoom_routines.world_snapshot = replay_snapshot;
    zoom_routines.zoom_world_square_layers = replay_layers;
    zoom_routines.zoom_world_city_at = replay_city_at;
    zoom_routines.zoom_paint_square = replay_paint;
    zoom_routines.zoom_dos_paint_terrain = replay_dos_terrain;
    zoom_routines.zoom_dos_paint_unit = replay_dos_unit;
    zoom_routines.zoom_paint_city_label = replay_label;
    zoom_routines.zoom_dos_paint_city_label = replay_dos_label;
    zoom_routines.zoom_dos_city_label_rect = replay_dos_label_rect;
    zoom_routines.zoom_map_window = replay_clip;
    g_replay_clip = ZoomClipRecord{};

    bitmap_ = CreateBitmap(kReplayW, kReplayH, 1, 8, 0);
    dc_ = CreateCompatibleDC(0);
    SelectObject(dc_, bitmap_);
    const FarPtr off = gg::g_mapOffscreenPort.base();
    vm_write16(off + 12, kReplayW);
    vm_write16(off + 14, kReplayH);
    vm_write16(off + 24, dc_);
    vm_write16(off + 26, bitmap_);
    const FarPtr port = gg::g_mapWindowPort.base();
    vm_write16(port, kReplayWindow);
    put_rect(port + 10, 0, 0, kReplayW, kReplayH);
    uint16_t handle = 0;
    const uint16_t data = vm_alloc_block(64, 0, &handle);
    ASSERT_NE(data, 0);
    put_rect(vm_far(data, 4), 0, 0, kReplayW, kReplayH);
    vm_write16(gg::g_hMapWindowData.base(), handle);
    brush_ = CreateSolidBrush(0x00408020);
    vm_write16(gg::g_hEraseBrush.base(), brush_);
    view(10, 5, 0, 0);
  }
  void TearDown() override {
    mirror_checks_end();
    zoom_routines = saved_;
    W16DrawingTest::TearDown();
  }

  static void put_rect(FarPtr at, int16_t l, int16_t t, int16_t r, int16_t b) {
    const int16_t words[4] = {l, t, r, b};
    for (uint32_t i = 0; i < 4; ++i) vm_write16(at + 2 * i, static_cast<uint16_t>(words[i]));
  }
  static void view(int16_t left, int16_t top, int16_t scroll_x, int16_t scroll_y) {
    vm_write16(gg::g_mapViewLeft.base(), static_cast<uint16_t>(left));
    vm_write16(gg::g_mapViewTop.base(), static_cast<uint16_t>(top));
    vm_write16(gg::g_mapScrollX.base(), static_cast<uint16_t>(scroll_x));
    vm_write16(gg::g_mapScrollY.base(), static_cast<uint16_t>(scroll_y));
  }
  static void take(void* self, const char* text) { static_cast<MirrorReplayTest*>(self)->lines_.push_back(text); }
  void start(int32_t type = 1) { ASSERT_EQ(mirror_checks_start(type, &MirrorReplayTest::take, this), 0); }

  // A call event whose argument words (dwords for far pointers) sit in DGROUP.
  void call(uint16_t hook, uint8_t phase, uint32_t ret, const std::vector<uint16_t>& words) {
    mirror_on_call(mirror_test_event(hook, phase, ret, words, kReplayArgs));
  }
  static std::vector<uint16_t> far(FarPtr p) { return {static_cast<uint16_t>(p), static_cast<uint16_t>(p >> 16)}; }
  void tiles(uint8_t phase, uint16_t mode, FarPtr window = gg::g_mapWindowPort.base()) {
    std::vector<uint16_t> w = far(window);
    w.push_back(mode);
    for (uint16_t v : far(gg::g_mapOffscreenPort.base())) w.push_back(v);
    call(219, phase, 0x12081AF0, w);
  }
  void redraw_rect(uint8_t phase, int16_t l, int16_t t, int16_t r, int16_t b) {
    put_rect(vm_far(kVmDataSelector, kReplayRect), l, t, r, b);
    std::vector<uint16_t> w = far(gg::g_mapWindowPort.base());
    for (uint16_t v : far(vm_far(kVmDataSelector, kReplayRect))) w.push_back(v);
    call(217, phase, 0x12080100, w);
  }
  void square_call(int16_t x, int16_t y) {
    call(127, 1, 0x12081B45, {static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
  }
  void unit_call() { call(125, 1, 0x11100E00, {1, 0}); }
  void labels_call(uint32_t ret, int16_t l, int16_t t, int16_t r, int16_t b) {
    put_rect(vm_far(kVmDataSelector, kReplayLabelRect), l, t, r, b);
    call(221, 1, ret, far(vm_far(kVmDataSelector, kReplayLabelRect)));
  }

  // The game's drawing into the offscreen bitmap, as the painters draw.
  uint8_t* pixels() { return w16_gdi_object(bitmap_)->bitmap.pixels; }
  void game_square(int32_t x, int32_t y, int32_t px, int32_t py, int32_t flags = 3) {
    replay_square(pixels(), kReplayW, kReplayW, kReplayH, Rect{0, 0, kReplayW, kReplayH}, x, y, px, py, flags, 0);
  }
  void game_erase(int16_t l, int16_t t, int16_t r, int16_t b) {
    const FarPtr rect = vm_far(kVmDataSelector, 0x8300);
    put_rect(rect, l, t, r, b);
    FillRect(dc_, rect, brush_);
  }
  void game_fill_zero(int32_t l, int32_t t, int32_t r, int32_t b) {
    replay_block(pixels(), kReplayW, kReplayW, kReplayH, Rect{0, 0, kReplayW, kReplayH}, l, t, r - l, b - t, 0);
  }
  std::string at_time(const std::string& tail) {
    char head[64];
    std::snprintf(head, sizeof head, "virtual_us %llu ", static_cast<unsigned long long>(core_virtual_time()));
    return head + tail;
  }

  ZoomRoutines saved_;
  uint16_t bitmap_ = 0, dc_ = 0, brush_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(MirrorReplayTest, AFullRedrawSettlesWithAnOkLineAndTheCallSummary) {
  start();
  g_replay_world.seen[11 * 50 + 6] = 0;  // one square the viewer has not seen
  g_replay_world.unit_x = 12;
  g_replay_world.unit_y = 5;
  tiles(1, 0);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) {
      if (i == 1 && j == 1) continue;
      game_square(10 + i, 5 + j, 32 * i, 32 * j);
    }
  game_fill_zero(32, 32, 64, 64);
  tiles(2, 0);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time("kind settled rect 0 0 96 64 ok pixels 6144 call DrawTilesToPort mode 0 "
                                             "ops 0 squares 0 labels 0"));
  mirror_checks_end();
  EXPECT_EQ(lines_[1], "end mirror checks 1 mismatches 0 unexplained 0 key 0 render 0 settled 1 mismatched 0 0 0 "
                       "keys 0 units 1 cities 0");
}

TEST_F(MirrorReplayTest, APainterOnePixelWrongGivesTheExactMismatchLine) {
  start();
  g_replay_world.wrong_x = 11;
  g_replay_world.wrong_y = 5;
  view(10, 5, 8, 0);  // scrolled: a fourth column shows in part
  tiles(1, 0);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 2; ++j) game_square(10 + i, 5 + j, 32 * i - 8, 32 * j);
  tiles(2, 0);
  ASSERT_EQ(lines_.size(), 1u);
  char tail[160];
  std::snprintf(tail, sizeof tail,
                "kind settled rect 0 0 96 64 MISMATCH pixels 1 first 28 3 core %X ours %X call DrawTilesToPort mode 0 "
                "ops 0 squares 0 labels 0",
                replay_colour(11, 5, 0), replay_colour(11, 5, 0) ^ 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time(tail));
}

TEST_F(MirrorReplayTest, ARevealingRedrawReplaysItsLoggedCallsAcrossTheDateLine) {
  view(79, 5, 0, 0);
  start();
  g_replay_world.seen[0 * 50 + 6] = 0;
  g_replay_world.unit_x = 0;
  g_replay_world.unit_y = 5;
  g_replay_world.city_x = 1;
  g_replay_world.city_y = 5;
  g_replay_world.cities[3][11] = 1;  // the viewer's own city
  tiles(1, 1);
  unit_call();  // a unit before any square is not logged
  // Square 79,5 and the wrapped 0,5 with its unit; 0,6 unseen and erased with its labels.
  square_call(79, 5);
  game_square(79, 5, 0, 0, 1);
  square_call(0, 5);
  game_square(0, 5, 32, 0, 1);
  unit_call();
  game_square(0, 5, 32, 0, 2);
  game_erase(32, 32, 64, 64);
  labels_call(0x12081B69, 32, 32, 64, 64);
  // 1,5 holds the city: its square, then the labels another caller draws over it.
  square_call(1, 5);
  game_square(1, 5, 64, 0, 1);
  labels_call(0x11100560, 64, 0, 96, 32);
  replay_label_block(pixels(), kReplayW, kReplayW, kReplayH, Rect{64, 0, 96, 32}, 64, 0, 0);
  tiles(2, 1);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time("kind settled rect 0 0 96 64 ok pixels 6144 call DrawTilesToPort mode 1 "
                                             "ops 6 squares 3 labels 1"));
}

TEST_F(MirrorReplayTest, AnOverflowingOpLogReportsOurs2000) {
  start();
  tiles(1, 1);
  for (uint32_t i = 0; i < kMirrorOpLogSize + 1; ++i) square_call(10, 5);
  tiles(2, 1);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time("kind settled rect 0 0 0 0 MISMATCH pixels 1 first -1 -1 core 2000 ours "
                                             "2000 call DrawTilesToPort mode 1 ops 8192 squares 8192 labels 0"));
}

TEST_F(MirrorReplayTest, ARedrawnStripReachesTheWindowsEdgeAndErasesUnseenSquares) {
  start();
  g_replay_world.seen[12 * 50 + 6] = 0;
  // The picture shifted left by a square, as a scroll leaves it, and the exposed strip redrawn.
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) game_square(9 + i, 5 + j, 32 * i, 32 * j);
  redraw_rect(1, 64, 0, 96, 64);
  game_square(12, 5, 64, 0);
  game_erase(64, 32, 96, 64);
  redraw_rect(2, 0, 0, 0, 0);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time("kind settled rect 64 0 96 64 ok pixels 6144 call RedrawMapRect mode 0 "
                                             "ops 0 squares 0 labels 0"));
}

// Rectangles inside the window: the area reaches a square further right and down (two where a
// side is not whole squares), as far as the window; the squares from the rectangle's own, one more
// each way (two where a side is not whole squares), are drawn whole where seen, the unseen ones of
// column 12 erased, which the game does whole and the replica within the area.
TEST_F(MirrorReplayTest, ARedrawnRectangleReachesOneOrTwoSquaresFurther) {
  struct Case {
    int16_t rect[4];
    int32_t columns, rows;  // the squares from the rectangle's own that the game draws
    const char* line;
  };
  const Case cases[] = {
      {{0, 0, 32, 32}, 2, 2, "kind settled rect 0 0 64 64 ok pixels 6144"},
      {{32, 0, 40, 20}, 2, 2, "kind settled rect 32 0 96 64 ok pixels 6144"},
      {{0, 0, 20, 10}, 2, 2, "kind settled rect 0 0 84 64 ok pixels 6144"},
  };
  g_replay_world.seen[12 * 50 + 5] = g_replay_world.seen[12 * 50 + 6] = 0;
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lines_.clear();
    game_fill_zero(0, 0, kReplayW, kReplayH);
    redraw_rect(1, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    for (int32_t i = 0; i < c.columns; ++i)
      for (int32_t j = 0; j < c.rows; ++j) {
        const int32_t column = c.rect[0] / 32 + i, row = c.rect[1] / 32 + j;
        if (column == 2)
          game_erase(64, static_cast<int16_t>(32 * row), 96, static_cast<int16_t>(32 * row + 32));
        else
          game_square(10 + column, 5 + row, 32 * column, 32 * row);
      }
    redraw_rect(2, 0, 0, 0, 0);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].substr(lines_[0].find("kind")),
              std::string(c.line) + " call RedrawMapRect mode 0 ops 0 squares 0 labels 0");
  }
}

TEST_F(MirrorReplayTest, OnlyTheMapWindowsRedrawsAreCheckedAndAResizedPictureIsAMismatch) {
  start();
  tiles(1, 0, vm_far(kVmDataSelector, 0x8400));
  tiles(2, 0);
  tiles(1, 2);
  tiles(2, 2);
  EXPECT_EQ(mirror_counts().checks, 0u) << "another window, and mode 2";
  tiles(1, 0);
  const uint16_t other = CreateBitmap(kReplayW, kReplayH + 1, 1, 8, 0);
  vm_write16(gg::g_mapOffscreenPort.base() + 26, other);
  tiles(2, 0);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 1 " + at_time("kind settled rect 0 0 0 0 MISMATCH pixels 1 first -1 -1 core 0 ours 0 "
                                             "call "));
}

TEST_F(MirrorReplayTest, ACaptureWithoutMemoryIsCountedAndChecksNothing) {
  start();
  host_.fail_allocations = true;
  tiles(1, 0);
  host_.fail_allocations = false;
  tiles(2, 0);
  EXPECT_EQ(mirror_counts().checks, 0u);
  EXPECT_EQ(core_read_stats().no_memory, 1u);
}

class MirrorDosReplayTest : public MirrorReplayTest {
 protected:
  void SetUp() override {
    MirrorReplayTest::SetUp();
    was_ = pres_ctl.registry[kKindDos];
    pres_ctl.registry[kKindDos] = &kDos;
    zoom_routines.zoom_register_map_provider = [](int32_t) { return 0; };
  }
  void TearDown() override {
    mirror_checks_end();
    pres_ctl.registry[kKindDos] = was_;
    MirrorReplayTest::TearDown();
  }
  static constexpr uint32_t key(uint32_t kind, uint16_t handle, uint32_t variant) {
    return (kind | 0x80) << 24 | variant << 16 | handle;
  }
  DosSurface* map_picture() { return dos_.picture(key(1, bitmap_, 0), kReplayW, kReplayH); }
  void dos_square(DosSurface* s, int32_t x, int32_t y, int32_t px, int32_t py, int32_t flags = 3) {
    replay_square(s->pixels, s->pitch, s->width, s->height, Rect{0, 0, s->width, s->height}, x, y, px, py, flags, 1);
  }

  static inline const PresentationOps kDos{.shows_dos_instances = 1};
  const PresentationOps* was_ = nullptr;
  DosEngineRecorder dos_;
};

TEST_F(MirrorDosReplayTest, TheDosPictureOfTheRedrawIsReplayedWithTheDosArt) {
  g_replay_world.unit_x = 10;
  g_replay_world.unit_y = 6;
  DosSurface* s = map_picture();
  start(2);
  tiles(1, 0);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) {
      game_square(10 + i, 5 + j, 32 * i, 32 * j);
      dos_square(s, 10 + i, 5 + j, 32 * i, 32 * j);
    }
  tiles(2, 0);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorDosSettled], 1u);
  EXPECT_EQ(mirror_counts().mismatched, 0u);
  // The DOS picture one pixel off, then gone before the redraw ends.
  tiles(1, 0);
  s->pixels[40 * kReplayW + 70] = 9;
  tiles(2, 0);
  ASSERT_EQ(lines_.size(), 3u);
  char tail[160];
  std::snprintf(tail, sizeof tail, "kind dos-settled rect 0 0 96 64 MISMATCH pixels 1 first 70 40 core 9 ours %X",
                replay_colour(12, 6, 1));
  EXPECT_EQ(lines_[2], "mirror 4 " + at_time(tail));
  tiles(1, 0);
  dos_.forget(key(1, bitmap_, 0));
  tiles(2, 0);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorDosSettled], 2u) << "skipped";
  // A picture the DOS engine makes during the redraw is replayed from nothing.
  tiles(1, 0);
  s = map_picture();
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) dos_square(s, 10 + i, 5 + j, 32 * i, 32 * j);
  tiles(2, 0);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorDosSettled], 3u);
  // A resized offscreen bitmap is a settled mismatch and skips the DOS picture.
  tiles(1, 0);
  vm_write16(gg::g_mapOffscreenPort.base() + 26, CreateBitmap(kReplayW, 8, 1, 8, 0));
  tiles(2, 0);
  mirror_checks_end();
  EXPECT_NE(lines_.back().find(" dos_settled 3 dos_mismatched 1 dos_skipped 2 "), std::string::npos) << lines_.back();
}

TEST_F(MirrorDosReplayTest, ThePresentCheckComparesTheVisibleWindowOutsideTheOutline) {
  constexpr int32_t kFrameW = 320, kFrameH = 240, kX = 100, kY = 50;
  g_replay_clip.window = kReplayWindow;
  g_replay_clip.window_x = kX;
  g_replay_clip.window_y = kY;
  g_replay_clip.window_w = kReplayW;
  g_replay_clip.window_h = kReplayH;
  g_replay_clip.count = 1;
  g_replay_clip.rects[0] = Rect{kX, kY, kX + kReplayW, kY + kReplayH};
  std::vector<uint8_t> frame(kFrameW * kFrameH, 0);
  start(2);
  mirror_present_check(frame.data(), kFrameW, kFrameH, nullptr);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorPresent], 0u) << "no DOS picture of the window";
  DosSurface* s = dos_.picture(key(2, kReplayWindow, 1), kReplayW, kReplayH);
  for (int32_t y = 0; y < kReplayH; ++y)
    for (int32_t x = 0; x < kReplayW; ++x) {
      s->pixels[y * kReplayW + x] = static_cast<uint8_t>(x ^ y);
      frame[(kY + y) * kFrameW + kX + x] = static_cast<uint8_t>(x ^ y);
    }
  // A drag outline over the window: what differs under its strips is not compared.
  g_replay_clip.outline_shown = 1;
  g_replay_clip.outline_left = kX + 10;
  g_replay_clip.outline_top = kY + 10;
  g_replay_clip.outline_right = kX + 50;
  g_replay_clip.outline_bottom = kY + 40;
  g_replay_clip.outline_thickness = 2;
  frame[(kY + 10) * kFrameW + kX + 20] ^= 0xFF;
  mirror_present_check(frame.data(), kFrameW, kFrameH, nullptr);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorPresent], 1u);
  EXPECT_EQ(mirror_counts().mismatched, 0u);
  EXPECT_TRUE(lines_.empty());
  // Nothing changed: only the damage and the picture's dirty rectangle, moved to the window.
  frame[(kY + 60) * kFrameW + kX + 90] ^= 0xFF;  // outside both
  frame[(kY + 5) * kFrameW + kX + 5] ^= 0xFF;
  s->dirty = Rect{4, 4, 8, 8};
  const Rect damage{kX + 30, kY + 20, kX + 34, kY + 24};
  mirror_present_check(frame.data(), kFrameW, kFrameH, &damage);
  ASSERT_EQ(lines_.size(), 1u);
  char tail[160];
  std::snprintf(tail, sizeof tail, "kind present rect %d %d %d %d MISMATCH pixels 1 first %d %d core %X ours 0",
                kX + 4, kY + 4, kX + 8, kY + 8, kX + 5, kY + 5, 0xFFu);
  EXPECT_EQ(lines_[0], "mirror 3 " + at_time(tail)) << "the damage first, then the dirty rectangle";
  // A window a column wider than the DOS picture: that column differs with our value 256.
  frame[(kY + 60) * kFrameW + kX + 90] ^= 0xFF;
  frame[(kY + 5) * kFrameW + kX + 5] ^= 0xFF;
  g_replay_clip.window_w = kReplayW + 1;
  g_replay_clip.rects[0].x1 = kX + kReplayW + 1;
  mirror_present_check(frame.data(), kFrameW, kFrameH, nullptr);
  ASSERT_EQ(lines_.size(), 2u);
  std::snprintf(tail, sizeof tail, "kind present rect %d %d %d %d MISMATCH pixels 64 first %d %d core 0 ours 100",
                kX, kY, kX + kReplayW + 1, kY + kReplayH, kX + kReplayW, kY);
  EXPECT_EQ(lines_[1], "mirror 4 " + at_time(tail));
  g_replay_clip.count = -1;
  mirror_present_check(frame.data(), kFrameW, kFrameH, nullptr);
  dos_.forget(key(2, kReplayWindow, 1));
  g_replay_clip.count = 1;
  mirror_present_check(frame.data(), kFrameW, kFrameH, nullptr);
  mirror_checks_end();
  EXPECT_NE(lines_.back().find(" present 4 present_mismatched 2 present_pixels "), std::string::npos) << lines_.back();
  EXPECT_NE(lines_.back().find(" present_skipped 1 present_noshadow 2 "), std::string::npos) << lines_.back();
}

}  // namespace
