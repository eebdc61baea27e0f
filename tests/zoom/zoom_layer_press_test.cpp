// Presses on the zoom layer: the point mapper's kinds and the host's codes over the scene's map
// window, the nearest visible point of a covered one, the 68000 map scenes' own answer to a point
// on the map, the small map's point of a square the short way round the world, and the ring
// press's events and refusals.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_translate.h"
#include "m68/m68_routines.h"
#include "present/pres_controller.h"
#include "zoom/layer/zoom_press.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

class ZoomPress : public ZoomLayerScene {
 protected:
  // The client point showing world pixel (wx, wy) at the layer's mapping.
  static void client_of(int64_t wx, int64_t wy, int32_t* x, int32_t* y) {
    const ZoomLayerMapping& m = zoom_layer().mapping;
    *x = static_cast<int32_t>(m.left + (wx - m.origin_x) * m.x_den / m.x_num);
    *y = static_cast<int32_t>(m.top + (wy - m.origin_y) * m.y_den / m.y_num);
  }
};

TEST_F(ZoomPress, PointsOnTheLayerByKindWithTheHostsCodes) {
  view_at(0, 0);
  lay(-1);
  // The map window's upper part only is visible; the layer, smaller in scale, still covers points
  // the game shows below it.
  game.windows[kSceneMap].visible = {Rect{80, 40, 560, 300}};
  frame();
  ASSERT_EQ(zoom_layer_shown(), 1);
  const struct {
    int64_t wx, wy;
    int32_t kind, game_x, game_y, square_x, square_y, code;
  } cases[] = {
      {100, 100, 1, 180, 140, 0, 0, 1},   // visible
      {100, 300, 2, 180, 299, 0, 0, 1},   // covered: the nearest visible point
      {500, 100, 3, 559, 140, 15, 3, 3},  // beyond the view: its square
      {-2, 100, 3, 80, 140, 79, 3, 3},    // left of the world's first column: the last column
  };
  for (const auto& c : cases) {
    int32_t x = 0, y = 0;
    client_of(c.wx, c.wy, &x, &y);
    ZoomPointResult r{};
    zoom_map_point(x, y, &r);
    EXPECT_EQ(r.kind, c.kind) << c.wx;
    EXPECT_EQ(r.game_x, c.game_x) << c.wx;
    EXPECT_EQ(r.game_y, c.game_y) << c.wx;
    EXPECT_EQ(r.square_x, c.square_x) << c.wx;
    EXPECT_EQ(r.square_y, c.square_y) << c.wx;
    HostMapperResult h{};
    zoom_press_host_mapper(x, y, &h);
    EXPECT_EQ(h.code, c.code) << c.wx;
    EXPECT_EQ(h.map_x, c.game_x) << c.wx;
    EXPECT_EQ(h.region_x, c.code == 3 ? c.square_x : 0) << c.wx;
    EXPECT_EQ(zoom_host_point_on_map(x, y), 1) << c.wx;
  }
  // Above and below the world (the layer's origin moved past its edge).
  for (const int32_t origin_y : {-10, 1600 - 40}) {
    zoom_layer().mapping.origin_y = origin_y;
    ZoomPointResult r{};
    zoom_map_point(100, origin_y < 0 ? 41 : 100, &r);
    EXPECT_EQ(r.kind, 4) << origin_y;
    HostMapperResult h{};
    zoom_press_host_mapper(100, origin_y < 0 ? 41 : 100, &h);
    EXPECT_EQ(h.code, 1);
  }
  // Off the layer: 0; the layer hidden: -1 whatever the point.
  ZoomPointResult r{};
  zoom_map_point(20, 20, &r);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(zoom_host_point_on_map(20, 20), 0);
  lay(0);
  zoom_map_point(200, 200, &r);
  EXPECT_EQ(r.kind, -1);
  HostMapperResult h{};
  zoom_press_host_mapper(200, 200, &h);
  EXPECT_EQ(h.code, -1);
}

TEST_F(ZoomPress, TheNearestVisiblePointTakesTheFirstRectangleOnATie) {
  game.windows[kSceneMap].visible = {Rect{80, 40, 100, 100}, Rect{119, 40, 140, 100}, Rect{0, 0, 0, 0}};
  frame();
  int32_t x = 109, y = 50;  // ten from either
  ASSERT_EQ(zoom_nearest_visible_point(&x, &y), 1);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(y, 50);
  x = 125, y = 200;
  ASSERT_EQ(zoom_nearest_visible_point(&x, &y), 1);
  EXPECT_EQ(x, 125);
  EXPECT_EQ(y, 99);
}

struct ZoomPressScreen {
  static inline uint8_t kind = 0;
  static inline int32_t scene = 0;
  static inline std::vector<int32_t> asked;  // edition, x, y of each map point question
  static uint8_t screen_kind(void*) { return kind; }
};

TEST_F(ZoomPress, TheAmigaAndAtariStMapScenesAnswerForTheirOwnMap) {
  lay(-1);
  const M68Routines kept_m68 = m68_routines;
  m68_routines.current_scene = [](int32_t) { return ZoomPressScreen::scene; };
  m68_routines.map_point_in_view = [](int32_t edition, int32_t x, int32_t y) {
    ZoomPressScreen::asked.insert(ZoomPressScreen::asked.end(), {edition, x, y});
    return x < 100 ? 1 : 0;
  };
  const struct {
    int32_t kind;
    uint8_t screen;
    int32_t scene, x;
    int32_t on_map;
    std::vector<int32_t> asked;
  } cases[] = {
      {kKindAtarist, 6, 0, 20, 1, {kM68Atarist, 20, 30}},  // the scene's slot decides
      {kKindAtarist, 6, 0, 200, 0, {kM68Atarist, 200, 30}},
      {kKindAmiga, 5, 5, 20, 1, {kM68Amiga, 20, 30}},
      {kKindAmiga, 5, 4, 20, 0, {}},  // another Amiga scene: not asked
      {kKindAmiga, 6, 5, 20, 0, {}},  // not the scenes' screen: the layer's own rectangles
  };
  for (const auto& c : cases) {
    PresentationOps ops{};
    ops.screen_kind = ZoomPressScreen::screen_kind;
    ZoomPressScreen::kind = c.screen, ZoomPressScreen::scene = c.scene, ZoomPressScreen::asked.clear();
    const PresentationOps* kept = pres_ctl.registry[c.kind];
    const int32_t kept_kind = pres_ctl.active_kind;
    pres_ctl.registry[c.kind] = &ops;
    pres_ctl.active_kind = c.kind;
    const int32_t on_map = zoom_host_point_on_map(c.x, 30);
    pres_ctl.registry[c.kind] = kept;
    pres_ctl.active_kind = kept_kind;
    EXPECT_EQ(on_map, c.on_map) << c.kind << " " << int(c.screen) << " " << c.x;
    EXPECT_EQ(ZoomPressScreen::asked, c.asked) << c.kind << " " << int(c.screen);
  }
  m68_routines = kept_m68;
}

class ZoomRingPress : public ZoomPress {
 protected:
  static constexpr uint16_t kSmall = 0x0300, kData = 0x0700;
  static constexpr uint32_t kBlock = 0x00500000;
  void SetUp() override {
    ZoomPress::SetUp();
    game.windows.erase(kSmall);
    game.capture = 0;
    game.small_map(kSmall, Rect{0, 300, 160, 400}, kData, kBlock, Rect{65, 40, 95, 60}, 2);
    // The view centred on column 2: 15 columns from 75.
    game.set_view(75, 0, 5, 0, 15, 13);
  }
  static InputEvent press(uint16_t kind, int16_t sx, int16_t sy) {
    InputEvent e{};
    e.kind = kind, e.x = sx, e.y = sy, e.buttons = 1 | 4, e.target = 4;
    return e;
  }
};

TEST_F(ZoomRingPress, ALeftPressBecomesAMoveAndAPressOnTheSmallMapTheShortWayRound) {
  InputEvent out[2]{};
  const uint32_t presses = zoom_step_counters().ring_press;
  const InputEvent down = press(kInputLeftDown, 78, 8);
  ASSERT_EQ(zoom_ring_press(&down, out, 2), 2);
  EXPECT_EQ(zoom_step_counters().ring_press, presses + 1);
  // Four squares left of the frame's centre (80 - 2 x 4), three rows up (50 - 2 x 3), in the window.
  EXPECT_EQ(out[0].kind, kInputMouseMove);
  EXPECT_EQ(out[0].x, 72);
  EXPECT_EQ(out[0].y, 344);
  EXPECT_EQ(out[0].buttons, 4);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[1].x, 72);
  EXPECT_EQ(out[1].y, 344);
  EXPECT_EQ(out[1].buttons, 5);
  EXPECT_EQ(out[1].target, 0);
  const InputEvent up = press(kInputLeftUp, 1, 1);
  ASSERT_EQ(zoom_ring_press(&up, out, 2), 1);
  EXPECT_EQ(out[0].kind, kInputLeftUp);
  EXPECT_EQ(out[0].x, 72);
  EXPECT_EQ(out[0].y, 344);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(zoom_ring_press(&up, out, 2), 0);  // a second release: nothing pressed
}

TEST_F(ZoomRingPress, RefusedPressesAreCountedAndTheirReleasesDropped) {
  const struct {
    const char* what;
    uint16_t down, up;
    int32_t room;
    void (*spoil)(ZoomLayerGame&);
  } cases[] = {
      {"right button", kInputRightDown, kInputRightUp, 2, [](ZoomLayerGame&) {}},
      {"no room", kInputLeftDown, kInputLeftUp, 1, [](ZoomLayerGame&) {}},
      {"minimised", kInputLeftDown, kInputLeftUp, 2,
       [](ZoomLayerGame& g) { g.windows[kSmall].info.style |= 0x20000000; }},
      {"not set up", kInputLeftDown, kInputLeftUp, 2, [](ZoomLayerGame& g) { g.set8(kBlock + 44, 0); }},
      {"short block", kInputLeftDown, kInputLeftUp, 2, [](ZoomLayerGame& g) { g.globals[kData].second = 44; }},
      {"captured", kInputLeftDown, kInputLeftUp, 2, [](ZoomLayerGame& g) { g.capture = 0x0999; }},
      {"off the small map", kInputLeftDown, kInputLeftUp, 2,
       [](ZoomLayerGame& g) { g.windows[kSmall].visible = {Rect{0, 300, 20, 310}}; }},
  };
  for (const auto& c : cases) {
    c.spoil(game);
    InputEvent out[2]{};
    const uint32_t refused = zoom_step_counters().ring_refused;
    const InputEvent down = press(c.down, 78, 8);
    EXPECT_EQ(zoom_ring_press(&down, out, c.room), 0) << c.what;
    EXPECT_EQ(zoom_step_counters().ring_refused, refused + 1) << c.what;
    const InputEvent up = press(c.up, 78, 8);
    EXPECT_EQ(zoom_ring_press(&up, out, 2), 0) << c.what;
    SetUp();
  }
}

}  // namespace

namespace {

// The small map's point of a square tries the world's copies nearest first, the one to the left before the one to
// the right: with the square's own copy hidden, which of the others shows decides the point.
using ZoomSmallMapPoint = ZoomStateTest;

TEST_F(ZoomSmallMapPoint, TheWrappedCopiesAreTriedNearestFirstLeftBeforeRight) {
  ZoomSmallMap m{};
  m.usable = 1;
  m.width = 400, m.height = 100;
  m.frame_left = 190, m.frame_right = 210, m.frame_top = 40, m.frame_bottom = 60;  // centre 200, 50
  m.scale = 1;
  m.view_left = 10, m.view_top = 10, m.view_columns = 20, m.view_rows = 20;  // the view's centre square is 20, 20
  // The copies of square 20, 20 lie at x 200 (its own), 280 (offset -80), 120 (80), 360 (-160) and 40 (160).
  const struct {
    const char* what;
    std::vector<int32_t> shown;  // the columns the visible rectangles hold
    int32_t found, x;
  } cases[] = {
      {"its own copy shown", {200, 280, 120, 360, 40}, 1, 200},
      {"its own copy hidden: the copy at -80", {280, 120, 360, 40}, 1, 280},
      {"then the copy at 80", {120, 360, 40}, 1, 120},
      {"then the copy at -160", {360, 40}, 1, 360},
      {"then the copy at 160", {40}, 1, 40},
      {"none shown", {}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.visible_count = 0;
    for (const int32_t column : c.shown) m.visible[m.visible_count++] = Rect{column, 0, column + 1, 100};
    int32_t x = -1, y = -1;
    EXPECT_EQ(zoom_small_map_square_point(m, 20, 20, &x, &y), c.found);
    EXPECT_EQ(x, c.x);
    if (c.found) {
      EXPECT_EQ(y, 50);
    }
  }
}

}  // namespace
