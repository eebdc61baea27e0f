// The zoom layer's view of the running game's map: the game's three windows on a world of its own,
// the layer installed and reset as the controller does, its call and window listeners fed by the
// probe. After the map is drawn the view equals the game's globals; after the game scrolls, the
// layer's copy of the map window equals its pixels: the screen where the window shows, the
// off-screen bitmap elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/map_window.h"
#include "game/tool_windows_fixture.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "present/probe.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "support/zoom_layer_game.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "zoom/layer/zoom_box.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

class WholeZoomLayer : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();
    ToolWindowTest::SetUp();
    zoom_install_routines();
    zoom_routines.reset();
    ASSERT_GE(probe_add_listener(ProbeListener{&WholeZoomLayer::window_event, &WholeZoomLayer::call, this}), 0);
    world().island({"5555", "5555", "55.."}, 4, 4);
    view(2, 2);
  }
  void TearDown() override {
    zoom_routines.reset();
    zoom_routines = ZoomRoutines{};
    ToolWindowTest::TearDown();
  }
  static void call(void*, const CallEvent& e) { zoom_routines.on_call(e); }
  static void window_event(void*, const WindowEvent& e) { zoom_routines.on_window_event(e); }
  void core_frame() {
    const Rect damage{0, 0, w16_screen_width(), w16_screen_height()};
    zoom_routines.take_core_frame(w16_screen_pixels(), w16_screen_width(), w16_screen_height(), w16_screen_palette(),
                                  &damage);
  }
  void expect_view_is_the_games() {
    const ZoomMapView& v = *zoom_view();
    EXPECT_GT(v.generation, 0);
    EXPECT_EQ(v.x, 32 * int16_t(gg_word(gg::g_mapViewLeft)) + int16_t(gg_word(gg::g_mapScrollX)));
    EXPECT_EQ(v.y, 32 * int16_t(gg_word(gg::g_mapViewTop)) + int16_t(gg_word(gg::g_mapScrollY)));
    EXPECT_EQ(v.columns, int16_t(gg_word(gg::g_mapViewCols)));
    EXPECT_EQ(v.rows, int16_t(gg_word(gg::g_mapViewRows)));
    EXPECT_EQ(v.window, core_read16(gg::g_mapWindowPort.base()));
    const W16Rect& c = w16_window_record(v.window)->client_rect;
    EXPECT_EQ(v.width, c.right - c.left);
    EXPECT_EQ(v.height, c.bottom - c.top);
  }
  // Every pixel of the copy against the screen (visible parts) or the off-screen bitmap.
  void expect_copy_is_the_windows() {
    const ZoomMapWindow& w = *zoom_map_window();
    const ZoomMapCopy& c = *zoom_map_copy();
    ASSERT_NE(w.window, 0);
    ASSERT_EQ(c.width, w.width);
    ASSERT_EQ(c.height, w.height);
    CoreBitmapInfo bitmap{};
    ASSERT_EQ(core_bitmap_info(w.bitmap, &bitmap), 1);
    ASSERT_GE(bitmap.width, w.width);  // the bitmap may be wider than the client
    const Rect* list = w.own_flag != 0 ? w.own : w.visible;
    const int32_t count = w.own_flag != 0 ? w.own_count : w.visible_count;
    ASSERT_GT(count, 0);
    int32_t wrong = 0, from_screen = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        const int32_t sx = x + w.x, sy = y + w.y;
        bool shown = false;
        for (int32_t i = 0; i < count; ++i)
          shown = shown || (sx >= list[i].x0 && sx < list[i].x1 && sy >= list[i].y0 && sy < list[i].y1);
        const uint8_t want = shown ? w16_screen_pixels()[sy * w16_screen_width() + sx] : bitmap.pixels[y * bitmap.width + x];
        from_screen += shown ? 1 : 0;
        wrong += c.pixels[y * c.width + x] != want ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(from_screen, 0);
  }
  void redraw(int32_t mode) {
    call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(mode));
  }
};

TEST_F(WholeZoomLayer, TheViewFollowsTheGameAndTheCopyItsMapWindow) {
  EXPECT_EQ(zoom_view()->generation, 0);
  redraw(0);
  expect_view_is_the_games();
  core_frame();
  expect_copy_is_the_windows();
  const int32_t x = zoom_view()->x, generation = zoom_view()->generation;
  call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(1));
  expect_view_is_the_games();
  EXPECT_GT(zoom_view()->generation, generation);
  EXPECT_NE(zoom_view()->x, x) << "the game scrolled";
  core_frame();
  expect_copy_is_the_windows();
  EXPECT_EQ(zoom_map_copy()->position_x, zoom_view()->x);
  EXPECT_EQ(zoom_routines.zoom_view_map_window(), zoom_view()->window);
  EXPECT_EQ(zoom_routines.zoom_map_window()->window, zoom_view()->window);
  // The window layers fill the holes moved popups leave in the map from this picture: it must lie on the
  // map's client area, not its frame, and carry the game's colours.
  ZoomSnesSquare pic{};
  ASSERT_EQ(zoom_routines.zoom_snes_square(zoom_view()->window, &pic), 1);
  const W16Rect& client = w16_window_record(zoom_view()->window)->client_rect;
  EXPECT_EQ((std::vector<int32_t>{pic.x, pic.y, pic.width, pic.height}),
            (std::vector<int32_t>{client.left, client.top, client.right - client.left, client.bottom - client.top}));
  EXPECT_EQ(pic.pixels, zoom_map_copy()->pixels);
  const uint8_t* rgb = w16_screen_palette();
  int32_t wrong_colours = 0;
  for (int32_t i = 0; i < 256; ++i)
    wrong_colours += pic.colours[i] != (uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);
  EXPECT_EQ(wrong_colours, 0);
  EXPECT_EQ(zoom_routines.zoom_snes_square(uint16_t(zoom_view()->window + 1), &pic), 0) << "another window";
}

// The DOS instances, the 68000 map scene and the compositor read the view through the table: it must be
// the layer's, its serial new at every read of the game's view.
TEST_F(WholeZoomLayer, TheTablesViewIsTheLayersWithItsSerialAndTheMapWindowAsPicture) {
  EXPECT_EQ(zoom_routines.zoom_view()->serial, 0u);
  EXPECT_EQ(zoom_routines.zoom_view()->exists, 0);
  redraw(0);
  core_frame();
  const ZoomView first = *zoom_routines.zoom_view();
  EXPECT_EQ(first.exists, 1);
  EXPECT_EQ(first.serial, static_cast<uint32_t>(zoom_view()->generation));
  EXPECT_NE(first.serial, 0u);
  ASSERT_EQ((std::vector<int32_t>{first.origin_x, first.origin_y, first.width, first.height, first.window}),
            (std::vector<int32_t>{zoom_view()->x, zoom_view()->y, zoom_view()->width, zoom_view()->height,
                                  zoom_view()->window}));
  const W16Rect& client = w16_window_record(first.window)->client_rect;
  EXPECT_EQ((std::vector<int32_t>{first.picture_x, first.picture_y, first.picture_w, first.picture_h}),
            (std::vector<int32_t>{client.left, client.top, client.right - client.left, client.bottom - client.top}));
  ASSERT_GT(first.visible_count, 0);
  EXPECT_EQ(zoom_routines.zoom_point_in_layer(first.visible[0][0], first.visible[0][1]), 1);
  EXPECT_EQ(first.zoomed, 0);
  call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(1));
  EXPECT_GT(zoom_routines.zoom_view()->serial, first.serial);
  EXPECT_EQ(zoom_routines.zoom_view()->origin_x, zoom_view()->x);
  EXPECT_NE(zoom_routines.zoom_view()->origin_x, first.origin_x);
}

TEST_F(WholeZoomLayer, TheHostAndStartUpReachTheLevelThroughTheTable) {
  zoom_routines.reset();
  EXPECT_EQ(zoom_routines.zoom_set_level(1, 0, 0, 0, nullptr, 0), 1) << "level 1 before the map window is read";
  EXPECT_EQ(zoom_routines.level(), 1);
  redraw(0);
  core_frame();
  EXPECT_EQ(zoom_routines.in_blocked(), 0);
  EXPECT_EQ(zoom_routines.command(3, 1, 0, 0, 0), 0);
  EXPECT_EQ(zoom_routines.in_blocked(), 1) << "at level 2";
  EXPECT_EQ(zoom_routines.command(4, 9, 0, 0, 0), 0);
  EXPECT_EQ(zoom_routines.level(), -2);
  EXPECT_NE(zoom_routines.command(4, 1, 0, 0, 0), 0) << "nothing below -2: the host reports nothing";
  char text[64] = "x";
  EXPECT_EQ(zoom_routines.zoom_set_level(5, 0, 0, 0, text, sizeof text), 0);
  EXPECT_STREQ(text, "there is no such zoom level");
  EXPECT_EQ(zoom_routines.set_level(0), 1);
  EXPECT_EQ(zoom_routines.level(), 0);
  const std::string line = zoom_routines.stats_line();
  EXPECT_EQ(line.rfind("pmap level_plus2 2 active 0 ", 0), 0u) << line;
}

TEST_F(WholeZoomLayer, AtLevelTwoEveryLayerPixelIsTheCopysPixelAtItsWorldPoint) {
  ZoomLayerFrame frame;  // the 640 x 480 screen at factor 1
  zoom_layer().forced_art = kZoomArtWindows;
  redraw(0);
  core_frame();
  ASSERT_EQ(zoom_routines.set_level(2), 1);
  core_frame();
  ASSERT_EQ(zoom_routines.layer_shown(), 1);
  std::vector<uint32_t> target(640 * 480, 0x00FF00FF);
  Rect damage{0, 0, 0, 0};
  zoom_routines.compose(target.data(), 640, 480, &damage);
  Rect rects[16];
  const int32_t n = zoom_routines.layer_rects(640, 480, rects, 16);
  ASSERT_GT(n, 0);
  const uint32_t* palette = zoom_copy_palette();
  int64_t checked = 0, wrong = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t y = rects[i].y0; y < rects[i].y1; ++y)
      for (int32_t x = rects[i].x0; x < rects[i].x1; ++x) {
        int64_t wx = 0, wy = 0;
        ASSERT_EQ(zoom_point_to_world(x, y, &wx, &wy), 1);
        ASSERT_EQ(zoom_copy_contains(int32_t(wx), int32_t(wy)), 1) << "level 2 stays inside the game's view";
        wrong += target[size_t(y) * 640 + size_t(x)] != palette[zoom_copy_pixel(int32_t(wx), int32_t(wy))] ? 1 : 0;
        ++checked;
      }
  EXPECT_EQ(wrong, 0);
  const ZoomMapWindow& w = *zoom_map_window();
  EXPECT_EQ(checked, int64_t(w.width) * w.height) << "the whole window, nothing lies over it";
  EXPECT_EQ(zoom_layer().mapping.view_w, (w.width + 1) / 2);
}

// The Modern compositor on over a pack with a terrain sheet, beside the installed layer: its square
// tables and city slots must come from the world copy the layer takes when the game redraws its
// map, the live snapshot (generation 0 by design) being no source for them.
TEST_F(WholeZoomLayer, TheCompositorsSquareTablesAndCitySlotsComeFromTheWorldCopyNotTheLiveSnapshot) {
  struct Off {
    ~Off() { compose_fresh(); }
  } off;
  PackFake pack;
  compose_fresh();
  compose_arm_provenance();
  pack.set_terrain(pack.add_solid(16, 16, 0xFF000000u), 16);
  pack.install();
  zoom_install_routines();
  compose_set_enabled(1);
  ASSERT_EQ(compose_is_on(), 1);
  const auto terrain_wrong = [](const WorldSnapshot* s) {
    int32_t wrong = 0;
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y)
        wrong += compose_self().square_terrain[x * 50 + y] != uint8_t(zoom_world_terrain(s, x, y)) ? 1 : 0;
    return wrong;
  };
  redraw(0);
  core_frame();
  EXPECT_EQ(zoom_routines.world_snapshot()->generation, 0u) << "the live snapshot";
  const uint32_t serial = zoom_routines.world_copy()->generation;
  ASSERT_GT(serial, 0u) << "the map's redraw took a copy";
  EXPECT_EQ(zoom_routines.zoom_world_serial(), serial);
  ASSERT_EQ(compose_self().squares_valid, 1) << "the tables were built from the copy";
  EXPECT_EQ(terrain_wrong(zoom_world_refresh()), 0) << "the game's world, square by square";
  EXPECT_EQ(compose_self().square_terrain[5 * 50 + 5], uint8_t(zoom_world_terrain(zoom_world_refresh(), 5, 5)));
  EXPECT_NE(compose_self().square_terrain[5 * 50 + 5], 10) << "the island";
  EXPECT_EQ(compose_self().square_terrain[40 * 50 + 30], 10) << "the sea";
  EXPECT_EQ(compose_pack_draws_map(), 1);

  // A square changed in the game's memory alone changes nothing: the copy, not the live world, is the
  // source; the next copy (the map redrawn) brings it in.
  world().island({"5"}, 40, 30);
  core_frame();
  EXPECT_EQ(compose_self().square_terrain[40 * 50 + 30], 10) << "no copy taken yet";
  redraw(0);
  core_frame();
  EXPECT_GT(zoom_routines.world_copy()->generation, serial);
  EXPECT_NE(compose_self().square_terrain[40 * 50 + 30], 10);
  EXPECT_EQ(terrain_wrong(zoom_world_refresh()), 0);

  // The city slots likewise: a city founded in the game's memory is in them once a copy holds it.
  const auto human = static_cast<uint16_t>(gg_word(gg::g_humanPlayer));
  world().city(0, 5, 5, human);
  world().known(5, 5, 0x01);
  compose_cities_build();
  ASSERT_NE(compose_self().city_slots, nullptr);
  EXPECT_EQ(compose_self().city_slots[5 * 50 + 5].owner, kCityNone) << "not in the copy yet";
  redraw(0);
  core_frame();
  EXPECT_EQ(compose_self().city_slots[5 * 50 + 5].owner, human);
}

TEST_F(WholeZoomLayer, TheControllersHostTargetHoldsTheLayerInItsRectanglesAndTheGameElsewhere) {
  pres_controller_clear();
  pres_init();
  std::vector<uint32_t> host(1280 * 960, 0x00ABCDEF);
  pres_set_host_frame(host.data(), 1280, 960);
  const Rect full{0, 0, 640, 480};
  redraw(0);
  pres_core_frame(w16_screen_pixels(), 640, 480, w16_screen_palette(), &full);
  ASSERT_EQ(zoom_routines.set_level(2), 1);
  pres_core_frame(w16_screen_pixels(), 640, 480, w16_screen_palette(), &full);
  const bool shown = zoom_routines.layer_shown() == 1;
  Rect rects[16];
  const int32_t n = zoom_routines.layer_rects(1280, 960, rects, 16);
  const uint8_t* screen = w16_screen_pixels();
  const uint8_t* rgb = w16_screen_palette();
  const uint32_t* palette = zoom_copy_palette();
  // The small map, host pixels: the highlight box around the layer's area is patched in there.
  ZoomSmallMap sm{};
  const bool small_read = zoom_small_map_read(&sm) != 0;
  const Rect small{2 * sm.client_x, 2 * sm.client_y, 2 * (sm.client_x + sm.width), 2 * (sm.client_y + sm.height)};
  const int64_t ink = zoom_box_stats().ink;
  int64_t layer = 0, wrong_layer = 0, wrong_game = 0, boxed = 0;
  for (int32_t y = 0; y < 960; ++y)
    for (int32_t x = 0; x < 1280; ++x) {
      bool in = false;
      for (int32_t i = 0; i < n; ++i) in = in || zoom_rect_contains(rects[i], x, y) != 0;
      const uint32_t got = host[size_t(y) * 1280 + size_t(x)];
      if (in) {
        int64_t wx = 0, wy = 0;
        zoom_point_to_world(x, y, &wx, &wy);
        wrong_layer += got != palette[zoom_copy_pixel(int32_t(wx), int32_t(wy))] ? 1 : 0;
        ++layer;
      } else {
        const uint8_t* c = rgb + 3 * screen[size_t(y / 2) * 640 + size_t(x / 2)];
        const int64_t differs = got != (uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]) ? 1 : 0;
        (zoom_rect_contains(small, x, y) != 0 ? boxed : wrong_game) += differs;
      }
    }
  pres_set_host_frame(nullptr, 0, 0);
  pres_controller_clear();
  ASSERT_TRUE(shown);
  ASSERT_GT(n, 0);
  const ZoomMapWindow& w = *zoom_map_window();
  EXPECT_EQ(layer, int64_t(4) * w.width * w.height) << "the map window at factor 2";
  EXPECT_EQ(wrong_layer, 0);
  EXPECT_EQ(wrong_game, 0);
  ASSERT_TRUE(small_read);
  EXPECT_GT(boxed, 0) << "the small map shows the box";
  EXPECT_LE(boxed, 4 * ink) << "and nothing else of its own";
}

}  // namespace
