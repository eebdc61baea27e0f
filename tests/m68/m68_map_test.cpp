// The main map scene over a world of the zoom fake: the view's sizes, origin and clamps, following
// the active unit, the panels, the animations' timing, the scaling at every level and size, the
// handlers that follow the game's calls and window events, and the small services.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/scenes/m68_map.h"
#include "m68/core/m68_transitions.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_window_list.h"
#include "m68_core_fixture.h"
#include "support/edition_windows.h"
#include "support/zoom_fake.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr uint16_t kMapSceneWindow = 0x100;
constexpr FarPtr kMapSceneUnits = vm_far(0x1420, 0x62FC);
constexpr FarPtr kMapSceneAdvances = vm_far(0x12D8, 0x3F0E);

int32_t map_scene_w = 320, map_scene_h = 200;
int32_t map_scene_size(int32_t* w, int32_t* h) {
  *w = map_scene_w;
  *h = map_scene_h;
  return 1;
}
int32_t map_scene_point(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  *gx = x;
  *gy = y;
  return 1;
}
int32_t map_scene_screen_w = 640, map_scene_screen_h = 480;
int32_t map_scene_screen(int32_t* w, int32_t* h) {
  *w = map_scene_screen_w;
  *h = map_scene_screen_h;
  return *w > 0 && *h > 0 ? 1 : 0;
}
int32_t map_scene_native = 0, map_scene_window_mode = 0;
int32_t map_scene_native_windows() { return map_scene_native; }
int32_t map_scene_68k_mode() { return map_scene_window_mode; }
int32_t map_scene_kind = 2;
int32_t map_scene_active_kind() { return map_scene_kind; }
uint64_t map_scene_clock = 0;
uint64_t map_scene_now(const M68Edition*) { return map_scene_clock; }
// The zoom layer's ring press: a move and the press at 1000 + column, 2000 + row for the left
// button, nothing for the right; the release there.
std::vector<InputEvent> map_scene_rings;
int32_t map_scene_ring(const InputEvent* e, InputEvent* out, int32_t capacity) {
  static int16_t kept_x = 0, kept_y = 0;
  map_scene_rings.push_back(*e);
  if (e->kind == kInputRightDown || e->kind == kInputRightUp || capacity < 2) return 0;
  out[0] = *e;
  out[0].target = 0;
  if (e->kind == kInputLeftDown) kept_x = static_cast<int16_t>(1000 + e->x), kept_y = static_cast<int16_t>(2000 + e->y);
  out[0].x = kept_x, out[0].y = kept_y;
  if (e->kind == kInputLeftUp) return 1;
  out[1] = out[0];
  out[0].kind = kInputMouseMove;
  return 2;
}

class MapSceneTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  ZoomFake zoom;
  std::unique_ptr<M68OpenedSource> opened;
  M68MapModule* map = nullptr;

  void SetUp() override {
    map_scene_w = 320, map_scene_h = 200;
    m68_map_host = M68MapHost{map_scene_size,   map_scene_point,          map_scene_ring,
                              map_scene_screen, map_scene_native_windows, map_scene_68k_mode};
    m68_screen_host = M68ScreenHost{map_scene_active_kind, map_scene_now, saved_screen_host.current_scene};
    map_scene_screen_w = 640, map_scene_screen_h = 480;
    map_scene_native = map_scene_window_mode = 0;
    map_scene_kind = atari() ? 3 : 2;
    map_scene_clock = 0;
    map_scene_rings.clear();
    // The edition's six advisor lines, which the Advisors drop-down shows over the game's popup.
    M68AmigaEdition amiga;
    M68AtariEdition st;
    const auto lines = [](auto& e) {
      e.put_string(36, 524, " Lead\n Trade\n War\n");
      e.put_string(36, 616, " Folk\n Arts\n Law\n");
      return e.all();
    };
    opened = std::make_unique<M68OpenedSource>(GetParam(), atari() ? lines(st) : lines(amiga));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    map = static_cast<M68MapModule*>(host_calloc(sizeof(M68MapModule)));
    ASSERT_EQ(m68_map_init(edition(), map, opened->source), 1);
    zoom.install_world();
    zoom.snapshot.human_player = 1;
    zoom.snapshot.viewer_mask = 2;
    zoom.terrain_by_colour[1] = 2;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x) zoom.map_bytes[static_cast<size_t>(y * 320 + x)] = (x + y) % 3 == 0 ? 1 : 0;
    see_all(2);
    zoom.view.serial = 1;
    zoom.view.window = kMapSceneWindow;
    zoom.view.width = 480;
    zoom.view.height = 384;
    game.window(kMapSceneWindow, "QOR");
  }
  void TearDown() override {
    m68_map_release(map);
    host_free(map);
    m68_map_host = saved_host;
    m68_screen_host = saved_screen_host;
  }
  const M68MapHost saved_host = m68_map_host;
  const M68ScreenHost saved_screen_host = m68_screen_host;
  void see_all(uint8_t bits) { std::fill(zoom.seen.begin(), zoom.seen.end(), bits); }
  M68MapScene& sc() { return map->scene; }
  M68MapState& st() { return map->state; }
  uint8_t at(int32_t x, int32_t y) { return sc().screen.pixels[y * sc().screen.width + x]; }
  // Draws again at the same time with the change counter raised.
  int32_t redraw(uint64_t now = 0) {
    ++st().change;
    return m68_map_update(map, now);
  }
  void put_unit_bytes(int32_t nation, int32_t unit, std::vector<uint8_t> bytes) {
    const FarPtr at = kMapSceneUnits + static_cast<uint32_t>(12 * (128 * nation + unit));
    for (size_t i = 0; i < bytes.size(); ++i) game.bytes[at + static_cast<uint32_t>(i)] = bytes[i];
  }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args, uint64_t us = 0) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = us;
    m68_map_on_call(map, &e, nullptr);
  }
  void text_event(const std::string& text) {
    const FarPtr at = vm_far(0x1500, 0x100);
    for (size_t i = 0; i < text.size(); ++i) game.bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(text[i]);
    DrawRecord d{};
    d.kind = 8;
    d.string = at;
    d.count = static_cast<uint16_t>(text.size());
    WindowEvent e{};
    e.kind = 21;
    e.draw = &d;
    m68_map_on_message(map, &e);
  }
};

// The map's menu counts as shown only while the map is drawn with its drop-down open.
TEST_P(MapSceneTest, TheMenuIsShownOnlyOverADrawnMapWithItsDropDownOpen) {
  for (const auto& c : {std::array<int32_t, 3>{1, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}) {
    sc().drawn = c[0];
    sc().drop_down.shown = c[1];
    EXPECT_EQ(m68_map_menu_shown(map), c[2]) << c[0] << c[1];
  }
  EXPECT_EQ(m68_map_menu_shown(nullptr), 0);
}

TEST_P(MapSceneTest, VisibleWorldSizesByLevel) {
  struct Case {
    int32_t pixels, level, world;
  };
  for (const Case& c : {Case{240, 2, 120}, Case{240, -2, 480}, Case{241, -1, 322}, Case{240, 0, 240},
                        Case{240, 1, 160}, Case{240, 7, 240}})
    EXPECT_EQ(m68_map_visible(c.pixels, c.level), c.world) << c.pixels << " at " << c.level;
}

TEST_P(MapSceneTest, TheSmallScreenAtLevelZeroShowsFifteenByTwelveSquaresAndTheFixedBox) {
  zoom.view.origin_x = 64 * 32;  // the game's map at column 64, row 20
  zoom.view.origin_y = 20 * 32;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  EXPECT_EQ(sc().origin_x % 16, 0);
  EXPECT_EQ(sc().small_column, (sc().view_column - 32 + 80) % 80);
  EXPECT_EQ(sc().small_row, sc().view_row - 19);
  const int32_t top = sc().view_row - sc().small_row + 7;
  for (int32_t x = 31; x <= 48; ++x) EXPECT_EQ(at(x, top), 15) << x;
  for (int32_t y = top; y <= top + 10; ++y) EXPECT_TRUE(at(31, y) == 15 && at(48, y) == 15) << y;
  EXPECT_NE(at(30, top), 15);
  EXPECT_NE(at(49, top + 1), 15);
  EXPECT_EQ(at(40, top + 5) == 15, false) << "only the outline";
}

TEST_P(MapSceneTest, TheWorldsSeamShowsColumnSeventyNineThenColumnZero) {
  zoom.level = 2;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  sc().origin_x = 1275;
  sc().origin_y = 0;
  std::fill(zoom.seen.begin(), zoom.seen.end(), 0);
  for (int32_t y = 0; y < 50; ++y) zoom.seen[static_cast<size_t>(y)] = 2;  // column 0 alone seen
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().view_column, 79);
  auto lit = [&](int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t x = x0; x < x1; ++x)
      for (int32_t y = 8; y < 200; ++y) n += at(x, y) != 0;
    return n;
  };
  EXPECT_EQ(lit(80, 90), 0) << "column 79's last five world pixels are unseen";
  EXPECT_GT(lit(90, 122), 0) << "column 0 follows at x 90";
  EXPECT_EQ(lit(122, 320), 0);
}

TEST_P(MapSceneTest, TheOriginClampWithAndWithoutAdvanceEight) {
  ASSERT_EQ(m68_map_update(map, 0), 1);
  const int32_t vis_h = 192;
  for (const auto& [y, free, bound] : {std::tuple{-1000, -400, 0}, std::tuple{5000, 1200, 800 - vis_h},
                                       std::tuple{-7, -7, 0}, std::tuple{700, 700, 800 - vis_h}}) {
    st().advance8_known = 0;
    sc().origin_y = y;
    m68_map_clamp_origin(map, 0);
    EXPECT_EQ(sc().origin_y, free) << y;
    st().advance8_known = 1;
    sc().origin_y = y;
    m68_map_clamp_origin(map, 0);
    EXPECT_EQ(sc().origin_y, bound) << y;
  }
  // At level -2 a 200-high screen shows 384 rows: 0 to 416, not rounded.
  st().advance8_known = 1;
  sc().origin_y = 500;
  m68_map_clamp_origin(map, -2);
  EXPECT_EQ(sc().origin_y, 416);
  // Known from the game's word, the small map then shows rows 0-49.
  game.words[kMapSceneAdvances + 10] = 0x100;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(st().advance8_known, 1);
  EXPECT_EQ(sc().small_row, 0);
  // A view taller than the world centres it.
  map_scene_h = 808;
  zoom.level = -2;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_y, (800 - 1600) / 2);
}

TEST_P(MapSceneTest, TheActiveUnitMovesTheViewOnlyWhenItsSquareIsCut) {
  ASSERT_EQ(m68_map_update(map, 0), 1);
  const int32_t ox = sc().origin_x, oy = sc().origin_y;
  zoom.add_unit(1, 5, ox / 16 + 3, oy / 16 + 4);
  st().shown_unit.valid = 1, st().shown_unit.nation = 1, st().shown_unit.unit = 5;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, ox);
  EXPECT_EQ(sc().origin_y, oy);
  EXPECT_EQ(sc().last_unit, 128 + 5);
  zoom.add_unit(1, 7, ox / 16 + 14, oy / 16 + 11);  // the last whole column and row
  st().shown_unit.unit = 7;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, ox);
  EXPECT_EQ(sc().origin_y, oy);
  EXPECT_EQ(sc().last_unit, 128 + 7);
  // Column 15 from the view's left edge at level 0 lies past the 240-pixel view.
  const int32_t ux = (ox / 16 + 15) % 80, uy = oy / 16 + 4;
  zoom.add_unit(1, 6, ux, uy);
  st().shown_unit.unit = 6;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, ((16 * ux - 120 + 16) % 1280 + 1280) % 1280 / 16 * 16);
  EXPECT_EQ(sc().origin_y, (16 * uy - 96 + 16) / 16 * 16);
}

TEST_P(MapSceneTest, EndOfTurnBlinksEveryTwoHundredMilliseconds) {
  st().shown_unit.unit = 128;
  st().blinking = 1, st().blink_nation = 1, st().blink_unit = 128, st().blink_start = 1000000;
  auto sevens = [&] {
    int32_t n = 0;
    for (int32_t y = 124; y < 134; ++y)
      for (int32_t x = 4; x < 76; ++x) n += at(x, y) == 7;
    return n;
  };
  ASSERT_EQ(m68_map_update(map, 1000000), 1);
  const int32_t lit = sevens();
  ASSERT_EQ(m68_map_update(map, 1200000), 1);
  const int32_t dark = sevens();
  ASSERT_EQ(m68_map_update(map, 1400000), 1);
  EXPECT_GT(lit, dark);
  EXPECT_EQ(sevens(), lit);
  st().blinking = 0;
  ASSERT_EQ(redraw(1400000), 1);
  EXPECT_EQ(sevens(), dark);
}

TEST_P(MapSceneTest, TheUnitListFillsRowsUnderTheLinesAndStopsAt184) {
  auto panel_with = [&](int32_t lines, int32_t units) {
    M68StatusPanel& p = st().shown_unit;
    p = M68StatusPanel{};
    p.valid = 1, p.nation = 2, p.unit = 9, p.line_count = lines;
    for (int32_t i = 0; i < lines; ++i) std::snprintf(p.lines[i], 128, "%c", 0);  // empty lines
    p.unit_count = units;
    for (int32_t i = 0; i < units; ++i) p.units[i][3] = 1, p.unit_nations[i] = 2;
    EXPECT_EQ(redraw(), 1);
    return std::vector<uint8_t>(sc().screen.pixels, sc().screen.pixels + 320 * 200);
  };
  const auto none = panel_with(2, 0);
  const auto nine = panel_with(2, 9);
  int32_t top = 200, bottom = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 80; ++x)
      if (none[y * 320 + x] != nine[y * 320 + x]) {
        EXPECT_TRUE(x >= 8 && x < 72) << x;
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_GE(top, 119);
  EXPECT_LT(bottom, 151 + 16);
  EXPECT_GE(bottom, 151) << "the third row";
  const auto eleven_none = panel_with(11, 0);
  const auto eleven = panel_with(11, 9);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 80; ++x)
      if (eleven_none[y * 320 + x] != eleven[y * 320 + x]) EXPECT_TRUE(x >= 74 && y >= 192) << x << "," << y;
  EXPECT_NE(eleven_none, eleven) << "the \"+\"";
}

TEST_P(MapSceneTest, BlastHitAndLungeRunTheirStepsThenEnd) {
  ASSERT_EQ(m68_map_update(map, 0), 1);
  st().blast = 1, st().blast_x = 0, st().blast_y = 0, st().blast_start = 0;
  ASSERT_EQ(m68_map_update(map, 3400000), 1);
  EXPECT_EQ(st().anim_kind, 3);
  EXPECT_EQ(st().anim_frame, 27);
  EXPECT_EQ(st().anim_x, -14);
  ASSERT_EQ(m68_map_update(map, 3500000), 1);
  EXPECT_EQ(st().anim_kind, 0);
  st().blast = 0;
  st().lunge = 1, st().lunge_x0 = 1278, st().lunge_y0 = 40, st().lunge_dx = 1, st().lunge_dy = -1;
  st().lunge_start = 0;
  ASSERT_EQ(m68_map_update(map, 400000), 1);
  EXPECT_EQ(st().anim_kind, 1);
  EXPECT_EQ(st().anim_x, 8);  // ten steps over the seam
  EXPECT_EQ(st().anim_y, 30);
  ASSERT_EQ(m68_map_update(map, 440000), 1);
  EXPECT_EQ(st().anim_kind, 0);
  EXPECT_EQ(st().anim_x, 8) << "the position stays";
  st().lunge = 0;
  st().hit = 1, st().hit_start = 0, st().hit_x = 5, st().hit_y = 6;
  ASSERT_EQ(m68_map_update(map, 559999), 1);
  EXPECT_EQ(st().anim_frame, 6);
  ASSERT_EQ(m68_map_update(map, 640000), 1);
  EXPECT_EQ(st().anim_kind, 0);
}

TEST_P(MapSceneTest, ABlastNearTheEdgeIsDrawnInsideTheView) {
  ASSERT_EQ(m68_map_update(map, 0), 1);
  const auto before = std::vector<uint8_t>(sc().screen.pixels, sc().screen.pixels + 320 * 200);
  st().blast = 1, st().blast_x = sc().view_column, st().blast_y = sc().view_row, st().blast_start = 0;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  int32_t changed = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if (before[y * 320 + x] != at(x, y)) {
        ++changed;
        EXPECT_TRUE(x >= 80 && x < 124 && y >= 8 && y < 52) << x << "," << y;
      }
  EXPECT_GT(changed, 0);
}

TEST_P(MapSceneTest, EveryLevelAndSizeIsDrawnByTheScalingFormula) {
  for (const auto& [w, h] : {std::pair{320, 200}, std::pair{1360, 808}, std::pair{841, 509}}) {
    for (int32_t level = -2; level <= 2; ++level) {
      map_scene_w = w, map_scene_h = h;
      zoom.level = level;
      ASSERT_EQ(redraw(), 1) << w << "x" << h << " at " << level;
      if (level == 0) continue;
      int32_t m = 1, l = 1;
      m68_map_pair(level, &m, &l);
      const int32_t fx = ((sc().origin_x % 16) + 16) % 16, fy = ((sc().origin_y % 16) + 16) % 16;
      const M68Canvas& work = sc().work;
      int32_t lit = 0;
      for (int32_t y = 8; y < h; y += 7)
        for (int32_t x = 80; x < w; x += 5) {
          const uint8_t want = work.pixels[(24 + fy + (y - 8) * l / m) * work.width + 96 + fx + (x - 80) * l / m];
          ASSERT_EQ(at(x, y), want) << w << "x" << h << " at " << level << ": " << x << "," << y;
          lit += want != 0;
        }
      EXPECT_GT(lit, 0) << w << "x" << h << " at " << level;
    }
  }
}

TEST_P(MapSceneTest, TheMapIsDrawnFromTheWorldCopyWhateverTheLiveSnapshotSays) {
  // The live snapshot never counts copies (generation 0); the copy the layer took does.
  static WorldSnapshot live{};
  live = zoom.snapshot;
  live.generation = 0;
  zoom_routines.world_snapshot = [] { return static_cast<const WorldSnapshot*>(&live); };
  ASSERT_EQ(m68_map_update(map, 0), 1) << "drawn from the copy";
  zoom.snapshot.generation = 0;
  live.generation = 1;
  EXPECT_EQ(redraw(), 0) << "no copy taken yet: nothing to draw";
  EXPECT_EQ(sc().drawn, 0);
}

TEST_P(MapSceneTest, NothingNewDrawsOnceAndZoomKeepsTheAnchor) {
  ASSERT_EQ(m68_map_update(map, 0), 1);
  sc().screen.pixels[5000] = 99;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  EXPECT_EQ(sc().screen.pixels[5000], 99) << "not drawn again";
  ASSERT_EQ(redraw(), 1);
  EXPECT_NE(sc().screen.pixels[5000], 99);
  // Zooming to level 2 around (200, 100): the world point under it stays.
  const int32_t wx = sc().origin_x + 120, wy = sc().origin_y + 92;
  m68_map_zoom(map, 2, 1, 200, 100);
  EXPECT_EQ(sc().origin_x + 120 / 2, wx);
  EXPECT_EQ(sc().origin_y + 92 / 2, wy);
  EXPECT_EQ(sc().zoom_changed, 1);
  zoom.level = 2;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  EXPECT_EQ(sc().origin_x + 60, wx) << "the frame keeps the zoom's origin";
  EXPECT_EQ(sc().zoom_changed, 0);
}

TEST_P(MapSceneTest, CombatStartsTheAttackerAndItsLungeAcrossTheSeam) {
  put_unit_bytes(1, 3, {0, 79, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0});
  put_unit_bytes(2, 4, {0, 0, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0});
  call(36, 1, 0, {1, 3, 2, 4, 0});
  EXPECT_EQ(st().in_combat, 1);
  EXPECT_EQ(st().attacker_nation, -1) << "a fifth word of 0 records no attacker";
  call(36, 1, 0, {1, 3, 2, 4, 1});
  EXPECT_EQ(st().attacker_nation, 1);
  EXPECT_EQ(st().attacker_copy[6], 255);
  EXPECT_EQ(st().attacker_copy[10], 255);
  EXPECT_EQ(st().lunge_dx, 1) << "toward the defender across the seam";
  EXPECT_EQ(st().lunge_dy, 0);
  // Hits: the tile among words 32-39 of the map sprites.
  for (int32_t i = 0; i < 40; ++i) game.words[vm_far(0x1420, 0x9350) + 2 * i] = static_cast<uint16_t>(500 + i);
  for (const auto& [word, wait] : {std::pair{31, 0}, std::pair{32, 2}, std::pair{39, 2}, std::pair{40, 0}}) {
    st().combat_wait = 0;
    call(167, 1, 0x10500AEF, {static_cast<uint16_t>(500 + word)});
    EXPECT_EQ(st().combat_wait, wait) << word;
  }
  call(36, 2, 0, {});
  EXPECT_EQ(st().in_combat, 0);
}

TEST_P(MapSceneTest, PanelLinesTheirLimitsAndThePlusSign) {
  call(211, 1, 0, {1, 7});
  for (int32_t i = 0; i < 13; ++i) text_event("line" + std::to_string(i));
  text_event("+");
  call(126, 1, 0, {9, 0});  // a unit drawn: its letters are not lines
  text_event("V");
  call(126, 2, 0, {});
  call(211, 2, 0, {});
  EXPECT_EQ(st().shown_unit.line_count, 12);
  EXPECT_STREQ(st().shown_unit.lines[11], "line11");
  EXPECT_EQ(st().shown_unit.more, 1);
  EXPECT_EQ(st().shown_unit.unit, 7);
  call(62, 1, 0, {});
  for (int32_t i = 0; i < 4; ++i) text_event("n" + std::to_string(i));
  // The mini palace: slots of 14 pixels from its x.
  for (int32_t i = 0; i < 60; ++i) game.words[vm_far(0x1420, 0x9632) + 2 * i] = static_cast<uint16_t>(700 + i);
  call(63, 1, 0, {0, 0, 40});
  call(167, 1, 0, {705, 0, 0, 40 + 13});
  call(167, 1, 0, {706, 0, 0, 40 + 14 * 9});
  call(167, 1, 0, {707, 0, 0, 40 + 14 * 8});
  call(63, 2, 0, {});
  call(62, 2, 0, {});
  EXPECT_EQ(st().shown_status.line_count, 3);
  EXPECT_EQ(st().shown_status.palace[0], 5);
  EXPECT_EQ(st().shown_status.palace[8], 7);
  EXPECT_EQ(st().shown_status.valid, 1);
}

TEST_P(MapSceneTest, TrackingSerialAndTheMovesSteps) {
  WindowEvent begin{};
  begin.kind = 16;
  begin.handle = kMapSceneWindow;
  begin.menu.menu = 1;
  st().press_state[0] = 2, st().menu[0] = 1, st().press_window[0] = kMapSceneWindow;
  WindowEvent end = begin;
  end.menu.menu = 0;
  m68_map_on_message(map, &end);
  EXPECT_EQ(st().press_serial[0], 0) << "an end gives no serial";
  m68_map_on_message(map, &begin);
  m68_map_on_message(map, &end);
  EXPECT_EQ(st().tracking_serial, 3);
  EXPECT_EQ(st().press_serial[0], 2);
  // A unit move: eight frames at most.
  put_unit_bytes(1, 2, {0, 10, 10, 3, 0, 0, 0, 0, 0, 0, 255, 0});
  game.words[vm_far(0x12C8, 2 * 3)] = 1;
  game.words[vm_far(0x12D0, 2 * 3)] = 0xFFFF;
  call(185, 1, 0, {1, 2, 3});
  EXPECT_EQ(st().moving, 1);
  EXPECT_EQ(st().move_dy, -1);
  for (int32_t i = 0; i < 10; ++i)
    call(93, 2, 0x11C02F65, {0x44A4, 0x12D8, 0x0004, 0x12B0});
  EXPECT_EQ(st().move_step, 8);
}

TEST_P(MapSceneTest, ResetLabelAndColours) {
  st().blink_unit = 4;
  m68_map_reset(map);
  EXPECT_EQ(st().blink_unit, -1);
  EXPECT_EQ(st().change, 1);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(st().shown_status.palace[i], -1);
  EXPECT_EQ(st().shown_unit.icons[1], -1);
  std::vector<uint32_t> out(1024 * 65);
  int32_t width = 0;
  EXPECT_EQ(m68_render_label(map, "Ab", 1, 2, out.data(), 1025, 64, &width), 0);
  EXPECT_EQ(m68_render_label(map, "Ab", 1, 2, out.data(), 1024, 65, &width), 0);
  ASSERT_EQ(m68_render_label(map, "Ab", 0xFFFFFF, 0x123456, out.data(), 100, 64, &width), 1);
  const int32_t line = m68_source_font(opened->source, 1)->y_size;
  const int32_t top = (64 - line) / 2;
  int32_t first = 64, last = -1;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 100; ++x)
      if (out[y * 100 + x] == 0xFFFFFF) first = std::min(first, y), last = std::max(last, y);
  EXPECT_GE(first, top);
  EXPECT_LT(last, top + line);
  EXPECT_GT(width, 0);
  const uint8_t* kept = sc().label.pixels;
  ASSERT_EQ(m68_render_label(map, "C", 1, 2, out.data(), 10, 10, &width), 1);
  EXPECT_EQ(sc().label.pixels, kept) << "one canvas for every label";
  uint32_t colours[4] = {};
  ASSERT_EQ(m68_map_panel_colours(map, colours), 1);
  const uint8_t* p = sc().screen.palette;
  EXPECT_EQ(colours[1], static_cast<uint32_t>(p[24] << 16 | p[25] << 8 | p[26]));
}

TEST_P(MapSceneTest, PointInViewAndGameReady) {
  EXPECT_EQ(m68_map_point_in_view(map, 100, 100), 0) << "not drawn yet";
  ASSERT_EQ(m68_map_update(map, 0), 1);
  EXPECT_EQ(m68_map_point_in_view(map, 79, 100), 0);
  EXPECT_EQ(m68_map_point_in_view(map, 80, 100), 1);
  EXPECT_EQ(m68_map_point_in_view(map, 80, 7), 0);
  game.window(0x200, "DIALOG");
  game.active = 0x200;
  EXPECT_EQ(m68_map_game_ready(map), 0) << "a game dialog is active";
  EXPECT_EQ(m68_map_update(map, 0), 0);
  EXPECT_EQ(sc().drawn, 0);
  game.words[vm_far(0x12B0, 0x0034)] = 0x200;  // the status window
  EXPECT_EQ(m68_map_game_ready(map), 1);
}

TEST_P(MapSceneTest, AnEmptyViewerMaskShowsWhatTheHumanPlayerHasSeen) {
  // The game's map shows nobody's knowledge: the scene takes the human player's, unless the world
  // is revealed, the map hides units or the human player is no nation of the world.
  struct Case {
    uint8_t flag;
    int16_t mask, human, reveal, draw_mode;
    bool lit;
  };
  for (const Case& c : {Case{1, 0, 1, 0, 0, true}, Case{0, 0, 1, 0, 0, false}, Case{1, 0, 1, 0, 1, false},
                        Case{1, 0, 0, 0, 0, false}, Case{1, 4, 1, 0, 0, false}, Case{1, 0, 1, 1, 0, true}}) {
    zoom.view.viewer_mask_empty = c.flag;
    zoom.snapshot.viewer_mask = c.mask;
    zoom.snapshot.human_player = c.human;
    zoom.snapshot.reveal_all = c.reveal;
    zoom.snapshot.map_draw_mode = c.draw_mode;
    ASSERT_EQ(redraw(), 1);
    int32_t lit = 0;
    for (int32_t y = 8; y < 200; ++y)
      for (int32_t x = 80; x < 320; ++x) lit += at(x, y) != 0;
    EXPECT_EQ(lit > 0, c.lit) << int{c.flag} << " mask " << c.mask << " human " << c.human << " reveal " << c.reveal
                              << " mode " << c.draw_mode;
  }
  EXPECT_EQ(zoom.snapshot.viewer_mask, 0) << "the snapshot itself stays";
}

TEST_P(MapSceneTest, CentreRequestsMoveOnlyAMagnifiedViewAlreadyPlaced) {
  zoom.level = 2;
  zoom.view.centre_count = 1, zoom.view.centre_x = 70, zoom.view.centre_y = 40;
  ASSERT_EQ(m68_map_update(map, 0), 1);
  const int32_t ox = sc().origin_x, oy = sc().origin_y;
  EXPECT_EQ(ox, (480 / 2 + 0) / 2 - 120 / 2) << "the first frame centres on the game's view";
  EXPECT_EQ(sc().last_centre_serial, 1u);
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, ox) << "a request is taken once";
  EXPECT_EQ(sc().origin_y, oy);
  // Level 2 of a 320 x 200 screen shows 120 x 96 world pixels, level 1 160 x 128.
  zoom.view.centre_count = 2, zoom.view.centre_x = 30, zoom.view.centre_y = 20;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, 16 * 30 - 60 + 8);
  EXPECT_EQ(sc().origin_y, 16 * 20 - 48 + 8);
  zoom.level = 1;
  ASSERT_EQ(redraw(), 1);
  zoom.view.centre_count = 3, zoom.view.centre_x = 2, zoom.view.centre_y = 45;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(sc().origin_x, 1280 + 16 * 2 - 80 + 8) << "wrapped";
  EXPECT_EQ(sc().origin_y, 16 * 45 - 64 + 8);
  for (const int32_t level : {0, -1, -2}) {
    zoom.level = level;
    ASSERT_EQ(redraw(), 1);
    const int32_t kx = sc().origin_x, ky = sc().origin_y;
    zoom.view.centre_count += 1, zoom.view.centre_x = 10, zoom.view.centre_y = 10;
    ASSERT_EQ(redraw(), 1);
    EXPECT_EQ(sc().origin_x, kx) << level;
    EXPECT_EQ(sc().origin_y, ky) << level;
    EXPECT_EQ(sc().last_centre_serial, static_cast<uint32_t>(zoom.view.centre_count)) << level;
  }
}

TEST_P(MapSceneTest, CaptureAroundAGameWindow) {
  constexpr uint16_t kDialog = 0x300, kStatus = 0x400;
  game.window(kDialog, "DIALOG");
  game.windows[kDialog].window_rect = W16Rect{220, 140, 420, 340};  // centred on the 640 x 480 screen
  M68TestCanvas dst(edition(), 320, 200);
  m68_canvas_fill(dst.get(), 0, 0, 320, 200, 9);
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 0), 1) << "never drawn";
  EXPECT_EQ(dst.at(0, 0), 9);
  EXPECT_EQ(dst.at(319, 199), 9);
  ASSERT_EQ(m68_map_update(map, 0), 1);
  ASSERT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 0), 1);
  EXPECT_EQ(dst->backdrop, nullptr) << "the whole canvas from (0, 0)";
  EXPECT_EQ(std::memcmp(dst->pixels, sc().screen.pixels, 64000), 0);

  // Where the capture starts on the map's screen, for a canvas size, mode and offset.
  auto start = [&](int32_t mode, int32_t offset_x = 0, int32_t offset_y = 0) {
    EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, offset_x, offset_y, 320, 200, mode), 1);
    return std::pair<int32_t, int32_t>{dst->backdrop_x, dst->backdrop_y};
  };
  map_scene_w = 400, map_scene_h = 208;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(start(0), (std::pair{40, 4}));
  EXPECT_EQ(start(0, 10, 3), (std::pair{30, 1}));
  map_scene_window_mode = 1;
  EXPECT_EQ(start(0), (std::pair{80, 8})) << "clear of the panel column and the menu bar";
  EXPECT_EQ(start(2), (std::pair{0, 0}));
  map_scene_window_mode = 0;

  // Mode 1 stands on the status window: its window rectangle, its client one with native windows.
  map_scene_w = 1360, map_scene_h = 808;
  ASSERT_EQ(redraw(), 1);
  EXPECT_EQ(start(1), (std::pair{520, 304})) << "no status window: centred";
  game.window(kStatus, "WdwStatus");
  game.words[vm_far(0x12B0, 0x0034)] = kStatus;
  game.windows[kStatus].window_rect = W16Rect{320, 100, 480, 400};
  game.windows[kStatus].client_rect = W16Rect{330, 120, 470, 390};
  EXPECT_EQ(start(1), (std::pair{1360 * 320 / 640, 808 * 400 / 480 - 200}));
  map_scene_native = 1;
  EXPECT_EQ(start(1), (std::pair{1360 * 330 / 640, 808 * 390 / 480 - 200}));
  game.windows[kStatus].client_rect = W16Rect{330, 120, 345, 390};
  EXPECT_EQ(start(1), (std::pair{520, 304})) << "narrower than 16";
  game.windows[kStatus].client_rect = W16Rect{330, 120, 470, 390};
  game.windows[kStatus].style = 0x20000000;
  EXPECT_EQ(start(1), (std::pair{520, 304})) << "minimised";
  game.windows[kDialog].window_rect = W16Rect{0, 0, 40, 20};
  EXPECT_EQ(start(0), (std::pair{0, 0})) << "kept on the canvas";
  game.windows[kDialog].window_rect = W16Rect{600, 460, 640, 480};
  EXPECT_EQ(start(0), (std::pair{1360 - 320, 808 - 200}));

  // Refusals.
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 3), 0);
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 0, 0), 0);
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 1361, 200, 0), 0);
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, 0x777, 0, 0, 320, 200, 0), 0) << "no such window";
  EXPECT_EQ(m68_map_capture_around(nullptr, &sc().screen, kDialog, 0, 0, 320, 200, 0), 0);
  game.windows[kDialog].window_rect = W16Rect{300, 300, 300, 340};
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 0), 0) << "empty";
  game.windows[kDialog].window_rect = W16Rect{220, 140, 420, 340};
  game.windows[kDialog].shown = 0;
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 0), 0) << "hidden";
  game.windows[kDialog].shown = 1;
  map_scene_screen_w = 0;
  EXPECT_EQ(m68_map_capture_around(dst.get(), &sc().screen, kDialog, 0, 0, 320, 200, 0), 0) << "no game screen";
}

class MapInputTest : public MapSceneTest {
 protected:
  void SetUp() override {
    MapSceneTest::SetUp();
    ASSERT_EQ(m68_map_update(map, 0), 1);
    sc().origin_x = sc().origin_y = 0;
    game.windows[kMapSceneWindow].client_rect = W16Rect{10, 20, 490, 404};
    game.regions[kMapSceneWindow] = W16Rect{10, 20, 490, 404};
  }
  InputEvent ev(uint16_t kind, int32_t x, int32_t y, uint16_t buttons = 0) {
    InputEvent e{};
    e.kind = kind, e.x = static_cast<int16_t>(x), e.y = static_cast<int16_t>(y), e.buttons = buttons;
    e.target = atari() ? 6 : 5;
    return e;
  }
  InputEvent key(uint16_t kind, uint16_t vk) {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = atari() ? 6 : 5;
    return e;
  }
  int32_t in(const InputEvent& e) { return m68_map_input(map, &e, out, 16); }
  void menus() {
    const W16Rect advisors{100, 0, 160, 18};
    game.menu_bars[kMapSceneWindow] = {50, {W16Rect{10, 0, 50, 18}, advisors}};
    CoreMenuItem file{}, adv{};
    std::snprintf(file.label, sizeof file.label, "File");
    std::snprintf(adv.label, sizeof adv.label, "World");
    game.menu_items[50] = {file, adv};
    std::vector<CoreMenuItem> popup;
    for (int32_t k = 0; k < 4; ++k) {
      CoreMenuItem item{};
      std::snprintf(item.label, sizeof item.label, "Report %d", k);
      item.id = static_cast<uint16_t>(501 + ((k + 2) % 4));
      item.rect_known = 1;
      item.rect = W16Rect{100, static_cast<int16_t>(20 + 10 * k), 200, static_cast<int16_t>(30 + 10 * k)};
      popup.push_back(item);
    }
    game.menu_items[60] = popup;
  }
  void open_advisors() {
    game.menu_tracked = 1;
    game.menu = W16MenuState{};
    game.menu.owner = kMapSceneWindow;
    game.menu.open_count = 1;
    game.menu.levels[0].menu = 50;
    game.menu.levels[0].selected_rect = W16Rect{100, 0, 160, 18};
    game.menu.levels[1].menu = 60;
    game.menu.levels[1].count = 4;
  }
  InputEvent out[16] = {};
};

TEST_P(MapInputTest, APressOnTheMapClicksTheGamesMapWindow) {
  ASSERT_EQ(in(ev(kInputLeftDown, 96, 24, 1)), 2);
  EXPECT_EQ(out[0].kind, kInputMouseMove);
  EXPECT_EQ(out[0].buttons, 0);
  EXPECT_EQ(out[0].x, 10 + 32);
  EXPECT_EQ(out[0].y, 20 + 32);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[1].target, 0);
  EXPECT_EQ(out[1].x, 42);
  InputEvent release = ev(kInputLeftUp, 300, 150);
  release.character = 1;  // outside the shown scene
  release.target = 0;
  EXPECT_EQ(m68_map_wants_input(map, &release), 1);
  ASSERT_EQ(in(release), 1);
  EXPECT_EQ(out[0].x, -1);
  EXPECT_EQ(out[0].y, -1);
  EXPECT_EQ(m68_map_wants_input(map, &release), 0);
  // A point the game's map window does not show goes to the ring press; the right button nowhere.
  ASSERT_EQ(in(ev(kInputLeftDown, 80 + 16 * 20, 8 + 16 * 3, 1)), 0) << "past the screen";
  zoom.view.width = 64;
  ASSERT_EQ(in(ev(kInputLeftDown, 80 + 16 * 5, 8 + 16 * 3, 1)), 2);
  EXPECT_EQ(out[1].x, 1005);
  EXPECT_EQ(out[1].y, 2003);
  ASSERT_EQ(in(ev(kInputLeftUp, 80 + 16 * 5, 8 + 16 * 3)), 1);
  EXPECT_EQ(out[0].x, 1005);
  EXPECT_EQ(in(ev(kInputRightDown, 80 + 16 * 5, 8 + 16 * 3, 2)), 0);
  EXPECT_EQ(in(ev(kInputRightUp, 80 + 16 * 5, 8 + 16 * 3)), 0);
}

TEST_P(MapInputTest, TheStatusPanelBelowRow72OnlyWithTheEndOfTurnBox) {
  game.window(0x400, "WdwStatus");
  game.windows[0x400].client_rect = W16Rect{500, 100, 640, 340};
  game.regions[0x400] = W16Rect{500, 100, 640, 340};
  game.words[vm_far(0x12B0, 0x0034)] = 0x400;
  ASSERT_EQ(in(ev(kInputLeftDown, 20, 60, 1)), 2);
  EXPECT_EQ(out[1].x, (500 + 639) / 2);
  EXPECT_EQ(out[1].y, (101 + 129) / 2);
  in(ev(kInputLeftUp, 20, 60));
  EXPECT_EQ(in(ev(kInputLeftDown, 20, 150, 1)), 0);
  in(ev(kInputLeftUp, 20, 150));
  EXPECT_EQ(in(ev(kInputLeftDown, 20, 72, 1)), 0) << "row 72 is the unit panel's";
  in(ev(kInputLeftUp, 20, 72));
  ASSERT_EQ(in(ev(kInputLeftDown, 20, 71, 1)), 2);
  in(ev(kInputLeftUp, 20, 71));
  st().shown_unit.unit = 128;
  ASSERT_EQ(in(ev(kInputLeftDown, 20, 150, 1)), 2);
  EXPECT_EQ(out[1].y, (171 + 339) / 2);
}

TEST_P(MapInputTest, AnFKeyOpensItsMenuAndTheIdleRoutinePicksTheItem) {
  menus();
  ASSERT_EQ(in(key(kInputKeyDown, 119)), 2);  // F8: World's item 502
  EXPECT_EQ(out[0].kind, kInputLeftDown);
  EXPECT_EQ(out[0].buttons, 1);
  EXPECT_EQ(out[0].x, 130);
  EXPECT_EQ(out[1].kind, kInputLeftUp);
  EXPECT_EQ(st().pending_choice, 502);
  EXPECT_EQ(in(key(kInputKeyDown, 119)), 0) << "its repeat";
  EXPECT_EQ(in(key(kInputKeyDown, 114)), 0) << "F3 while a choice is pending";
  EXPECT_EQ(st().fkey_marks[2], 1);
  EXPECT_EQ(st().pending_choice, 502);
  EXPECT_EQ(m68_map_poll_input(map, out, 16), 0) << "no popup yet";
  EXPECT_EQ(st().pending_choice, 502);
  open_advisors();
  ASSERT_EQ(m68_map_poll_input(map, out, 16), 3);
  EXPECT_EQ(out[0].kind, kInputMouseMove);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[2].kind, kInputLeftUp);
  EXPECT_EQ(out[1].y, 55) << "id 502 is the popup's last item";
  EXPECT_EQ(st().pending_choice, 0);
  const InputEvent up = key(kInputKeyUp, 119);
  EXPECT_EQ(m68_map_wants_input(map, &up), 1);
  EXPECT_EQ(in(up), 0);
  EXPECT_EQ(st().fkey_marks[7], 0);
  // A popup that does not open within five seconds drops the choice.
  game.menu_tracked = 0;
  in(key(kInputKeyUp, 114));
  ASSERT_EQ(in(key(kInputKeyDown, 120)), 2);
  map_scene_clock = 4999999;
  EXPECT_EQ(m68_map_poll_input(map, out, 16), 0);
  EXPECT_EQ(st().pending_choice, 503);
  map_scene_clock = 5000000;
  EXPECT_EQ(m68_map_poll_input(map, out, 16), 0);
  EXPECT_EQ(st().pending_choice, 0);
}

// F1 to F6 open the game's report menu, found by its title as the game's menu bar reads it ("&"
// marks removed), and the idle routine picks the item of ids 401 to 406 once its popup is open.
TEST_P(MapInputTest, FOneToSixOpenTheAdvisorsMenuAndPickTheirReport) {
  const W16Rect title{200, 0, 270, 18};
  game.menu_bars[kMapSceneWindow] = {70, {W16Rect{10, 0, 50, 18}, W16Rect{60, 0, 120, 18}, title}};
  std::vector<CoreMenuItem> bar;
  for (const char* text : {"&Game", "&World", "&Advisors"}) {
    CoreMenuItem item{};
    std::snprintf(item.text, sizeof item.text, "%s", text);
    int32_t mark = -1;
    w16_menu_text_parse(item.text, item.label, sizeof item.label, &mark);
    bar.push_back(item);
  }
  game.menu_items[70] = bar;
  std::vector<CoreMenuItem> popup;
  for (int32_t k = 0; k < 6; ++k) {
    CoreMenuItem item{};
    std::snprintf(item.label, sizeof item.label, "Advisor %d", k);
    item.id = static_cast<uint16_t>(401 + (k + 3) % 6);  // the popup's order is not the ids'
    item.rect_known = 1;
    item.rect = W16Rect{200, static_cast<int16_t>(20 + 10 * k), 300, static_cast<int16_t>(30 + 10 * k)};
    popup.push_back(item);
  }
  game.menu_items[71] = popup;
  for (int32_t f = 0; f < 6; ++f) {
    const uint16_t vk = static_cast<uint16_t>(112 + f);
    game.menu_tracked = 0;
    ASSERT_EQ(in(key(kInputKeyDown, vk)), 2) << "F" << f + 1;
    EXPECT_EQ(out[0].kind, kInputLeftDown);
    EXPECT_EQ(out[0].x, (title.left + title.right) / 2);
    EXPECT_EQ(out[1].kind, kInputLeftUp);
    EXPECT_EQ(st().pending_choice, 401 + f);
    game.menu_tracked = 1;
    game.menu = W16MenuState{};
    game.menu.owner = kMapSceneWindow;
    game.menu.open_count = 1;
    game.menu.levels[0].menu = 70;
    game.menu.levels[0].selected_rect = title;
    game.menu.levels[1].menu = 71;
    game.menu.levels[1].count = 6;
    ASSERT_EQ(m68_map_poll_input(map, out, 16), 3) << "F" << f + 1;
    const int32_t row = (f + 3) % 6;  // the popup row of id 401 + f
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[1].y, 25 + 10 * row) << "F" << f + 1;
    EXPECT_EQ(st().pending_choice, 0);
    in(key(kInputKeyUp, vk));
  }
}

// The synthetic edition's own menu bar, each title's label as the game's menu-bar reads give it: F1 to F6 click the
// title whose popup holds the reports 401 to 406, F7 to F10 the one whose popup holds 501 to 504, and once that
// popup is open the idle routine picks each key's item.
TEST_P(MapInputTest, EveryFunctionKeyFindsItsMenuOnTheSyntheticEditionsBar) {
  const std::vector<NeMenuItem> edition = edition_menu();
  constexpr uint16_t kEditionBar = 80;
  std::vector<W16Rect> rects;
  std::vector<CoreMenuItem> bar;
  for (size_t t = 0; t < edition.size(); ++t) {
    const int16_t left = static_cast<int16_t>(10 + 60 * t);
    rects.push_back(W16Rect{left, 0, static_cast<int16_t>(left + 50), 18});
    CoreMenuItem title{};
    std::snprintf(title.text, sizeof title.text, "%s", edition[t].text.c_str());
    int32_t mark = -1;
    w16_menu_text_parse(title.text, title.label, sizeof title.label, &mark);
    bar.push_back(title);
    std::vector<CoreMenuItem> popup;
    for (size_t k = 0; k < edition[t].popup.size(); ++k) {
      CoreMenuItem item{};
      std::snprintf(item.label, sizeof item.label, "%s", edition[t].popup[k].text.c_str());
      item.id = edition[t].popup[k].id;
      item.rect_known = 1;
      item.rect = W16Rect{left, static_cast<int16_t>(20 + 10 * k), static_cast<int16_t>(left + 100),
                          static_cast<int16_t>(30 + 10 * k)};
      popup.push_back(item);
    }
    game.menu_items[static_cast<uint16_t>(kEditionBar + 1 + t)] = popup;
  }
  game.menu_bars[kMapSceneWindow] = {kEditionBar, rects};
  game.menu_items[kEditionBar] = bar;
  for (int32_t f = 0; f < 10; ++f) {
    const uint16_t vk = static_cast<uint16_t>(112 + f);
    const uint16_t wanted = static_cast<uint16_t>(f < 6 ? 401 + f : 501 + f - 6);
    size_t title = edition.size(), row = 0;
    for (size_t t = 0; t < edition.size() && title == edition.size(); ++t)
      for (size_t k = 0; k < edition[t].popup.size(); ++k)
        if (edition[t].popup[k].id == wanted) title = t, row = k;
    ASSERT_LT(title, edition.size()) << "the edition's menu holds no item " << wanted;
    game.menu_tracked = 0;
    ASSERT_EQ(in(key(kInputKeyDown, vk)), 2) << "F" << f + 1 << " finds no title of the edition's bar";
    EXPECT_EQ(out[0].kind, kInputLeftDown);
    EXPECT_EQ(out[0].x, (rects[title].left + rects[title].right) / 2) << "F" << f + 1 << " clicks " << bar[title].label;
    EXPECT_EQ(st().pending_choice, wanted);
    game.menu_tracked = 1;
    game.menu = W16MenuState{};
    game.menu.owner = kMapSceneWindow;
    game.menu.open_count = 1;
    game.menu.levels[0].menu = kEditionBar;
    game.menu.levels[0].selected_rect = rects[title];
    game.menu.levels[1].menu = static_cast<uint16_t>(kEditionBar + 1 + title);
    game.menu.levels[1].count = static_cast<uint16_t>(edition[title].popup.size());
    ASSERT_EQ(m68_map_poll_input(map, out, 16), 3) << "F" << f + 1;
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[1].x, rects[title].left + 50);
    EXPECT_EQ(out[1].y, static_cast<int32_t>(25 + 10 * row)) << "F" << f + 1;
    in(key(kInputKeyUp, vk));
  }
}

TEST_P(MapInputTest, AReleaseOverAnEntryClicksItsGameItem) {
  menus();
  ASSERT_EQ(in(ev(kInputLeftDown, 192, 3, 1)), 2);  // the World title
  EXPECT_EQ(out[1].x, 130);
  EXPECT_EQ(st().menu[0], 1);
  WindowEvent begin{};
  begin.kind = 16, begin.handle = kMapSceneWindow, begin.menu.menu = 1;
  m68_map_on_message(map, &begin);
  EXPECT_EQ(st().press_serial[0], st().tracking_serial);
  open_advisors();
  ASSERT_EQ(m68_drop_down_refresh(&sc().drop_down, opened->source, kMapSceneWindow), 1);
  const M68MenuList& l = sc().drop_down.list;
  ASSERT_EQ(in(ev(kInputLeftUp, l.x + 8, l.y + 4 + l.line_height / 2)), 1);
  EXPECT_EQ(out[0].kind, kInputLeftUp);
  EXPECT_EQ(out[0].x, 150);
  EXPECT_EQ(out[0].y, 25) << "entry 0, the popup's first item";
  EXPECT_EQ(m68_map_point_in_view(map, 200, 100), 0) << "a drop-down is shown";
}

TEST_P(MapInputTest, PressTargetsOfReleasesAndDragsAndClearingOneButton) {
  menus();
  ASSERT_EQ(in(ev(kInputLeftDown, 192, 3, 1)), 2);  // the World title: a menu press
  WindowEvent begin{};
  begin.kind = 16, begin.handle = kMapSceneWindow, begin.menu.menu = 1;
  m68_map_on_message(map, &begin);
  open_advisors();
  game.active = kMapSceneWindow;
  const int32_t serial = st().tracking_serial;
  struct Case {
    uint16_t kind;
    int32_t found;
  };
  for (const Case& c : {Case{kInputLeftUp, 1}, Case{kInputMouseMove, 1}, Case{kInputRightUp, 1},
                        Case{kInputLeftDown, 0}, Case{kInputRightDown, 0}, Case{kInputKeyDown, 0}}) {
    uint16_t window = 7;
    int32_t s = 7;
    const InputEvent e = ev(c.kind, 10, 10);
    EXPECT_EQ(m68_map_press_target(map, &e, &window, &s), c.found) << c.kind;
    EXPECT_EQ(window, c.found != 0 ? kMapSceneWindow : 0) << c.kind;
    EXPECT_EQ(s, c.found != 0 ? serial : 0) << c.kind;
  }
  uint16_t window = 0;
  int32_t s = 0;
  const InputEvent left_up = ev(kInputLeftUp, 10, 10), right_up = ev(kInputRightUp, 10, 10);
  game.active = 0x999;
  EXPECT_EQ(m68_map_press_target(map, &left_up, &window, &s), 0) << "another window is active";
  game.active = kMapSceneWindow;
  m68_map_on_message(map, &begin);  // a later tracking: the press no longer belongs to it
  EXPECT_EQ(m68_map_press_target(map, &left_up, &window, &s), 0);
  EXPECT_EQ(m68_map_press_target(map, &right_up, &window, &s), 1) << "no press: the tracking in force";
  EXPECT_EQ(s, st().tracking_serial);
  m68_map_press_clear(map, &right_up);
  EXPECT_EQ(st().press_state[0], 2) << "the right button's release leaves the left press";
  EXPECT_EQ(st().menu[0], 1);
  m68_map_press_clear(map, &left_up);
  EXPECT_EQ(st().press_state[0], 0);
  EXPECT_EQ(st().menu[0], 0);
  EXPECT_EQ(st().press_window[0], 0);
  EXPECT_EQ(st().press_serial[0], 0);
  EXPECT_EQ(m68_map_press_target(map, nullptr, &window, &s), 0);
}

TEST_P(MapInputTest, GoldensAtEveryLevelAndSizeAndWithADropDown) {
  zoom.add_unit(1, 3, 16, 20, 2);
  const int32_t city = zoom.add_city(18, 21, "Aldmoor");
  zoom.cities[static_cast<size_t>(city)][11] = 1;
  zoom.map_bytes[static_cast<size_t>((21 + 100) * 320 + 18 + 80)] = 1;
  zoom.view.origin_x = 8 * 32;
  zoom.view.origin_y = 14 * 32;
  st().shown_unit.valid = 1, st().shown_unit.nation = 1, st().shown_unit.unit = 3;
  const std::string edition = atari() ? "atarist" : "amiga";
  // The Atari ST canvases take the palette the source publishes: the scene palette of the tests.
  const std::vector<uint8_t> palette = m68_test_palette();
  M68PublishedPalette published(this->edition(), atari() ? palette.data() : nullptr);
  if (atari()) m68_canvas_set_palette(&sc().screen, palette.data());
  for (const auto& [w, h] : {std::pair{320, 200}, std::pair{1360, 808}}) {
    for (int32_t level = -2; level <= 2; ++level) {
      map_scene_w = w, map_scene_h = h;
      zoom.level = level;
      sc().origin_set = 0;
      ASSERT_EQ(redraw(), 1);
      m68_expect_golden(m68_canvas_surface(&sc().screen),
                        "m68_map_" + std::to_string(w) + "_" + std::to_string(level + 2) + "_" + edition + ".png");
    }
  }
  map_scene_w = 320, map_scene_h = 200;
  zoom.level = 0;
  menus();
  open_advisors();
  ASSERT_EQ(redraw(), 1);
  ASSERT_EQ(sc().drop_down.shown, 1);
  m68_expect_golden(m68_canvas_surface(&sc().screen), "m68_map_menu_" + edition + ".png");
}

INSTANTIATE_TEST_SUITE_P(Editions, MapInputTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

INSTANTIATE_TEST_SUITE_P(Editions, MapSceneTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
