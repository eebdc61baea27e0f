// The zoom layer over a fake game's map window whose screen and off-screen bitmap both show a
// world of known pixels, laid out for a frame view of the caller's choosing (a 640 x 480 frame at
// factor 1 unless changed) in the Windows art. By default the window is 480 x 416 at (80, 40) and
// the view at square (10, 5).
#pragma once
#include <vector>

#include "support/zoom_layer_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_state.h"

inline constexpr uint16_t kSceneMap = 0x0200, kSceneBitmap = 0x0500;
inline constexpr Rect kSceneClient{80, 40, 560, 456};  // 480 x 416

// The world's palette index at a world pixel: different in every column and row of a square.
inline uint8_t scene_world(int32_t x, int32_t y) { return static_cast<uint8_t>(((x * 7 + y * 13) & 0x7F) + 1); }

class ZoomLayerWorld {
 public:
  static constexpr uint32_t kSceneSentinel = 0xFF00FF;

  // Installs the layer over a map window at client (screen), the view at square (10, 5).
  void start(Rect client = kSceneClient) {
    zoom_reset();
    zoom_layer().forced_art = kZoomArtWindows;
    frame_view.present = 1;
    game.map_window(kSceneMap, client);
    game.set_offscreen_bitmap(kSceneBitmap);
    game.add_bitmap(kSceneBitmap, client.x1 - client.x0, client.y1 - client.y0);
    map = client;
    screen.assign(640 * 480, 0xEE);
    game.screen = screen.data(), game.screen_w = 640, game.screen_h = 480;
    palette.assign(768, 0);
    for (int32_t i = 0; i < 256; ++i) set_colour(i, uint32_t(i) * 0x010203u);
    target.assign(size_t(frame_view.view.client_w) * size_t(frame_view.view.client_h), kSceneSentinel);
    view_at(10, 5);
    frame();
  }
  void stop() { zoom_reset(); }

  void set_colour(int32_t i, uint32_t rgb) {
    palette[size_t(i) * 3] = uint8_t(rgb >> 16);
    palette[size_t(i) * 3 + 1] = uint8_t(rgb >> 8);
    palette[size_t(i) * 3 + 2] = uint8_t(rgb);
  }
  // The game's view at (left, top) squares plus scroll pixels, its window and bitmap showing the world there.
  void view_at(int32_t left, int32_t top, int32_t scroll_x = 0) {
    game.set_view(left, scroll_x, top, 0, 15, 13);
    zoom_view_update();
    paint_world();
  }
  void paint_world() {
    ZoomLayerGame::Bitmap& b = game.bitmaps[kSceneBitmap];
    const ZoomMapView& v = *zoom_view();
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x) {
        const uint8_t p = world(v.x + x, v.y + y);
        b.pixels[size_t(y) * b.width + x] = p;
        screen[size_t(y + map.y0) * 640 + x + map.x0] = p;
      }
    *zoom_pending_bitmap_rect() = Rect{0, 0, 0x7FFF, 0x7FFF};
  }
  void frame(Rect damage = Rect{0, 0, 640, 480}) {
    zoom_take_core_frame(screen.data(), 640, 480, palette.data(), &damage);
  }
  // Sets the level and lays the layer out at the next core frame; 0 when the level was refused.
  int32_t lay(int32_t level) {
    if (zoom_set_level(level, 0, 0, 0, nullptr) != 0) return 0;
    frame();
    return 1;
  }
  // Lays out again now, as a caller asking for fresh rectangles does.
  void relayout() {
    zoom_layer().layout_needed = 1;
    zoom_layout_step();
  }
  Rect compose(Rect damage = Rect{0, 0, 0, 0}) {
    zoom_compose(target.data(), frame_view.view.client_w, frame_view.view.client_h, &damage);
    return damage;
  }
  // The layer buffer's palette index at a frame pixel.
  uint8_t buffer_at(int32_t x, int32_t y) const {
    const ZoomLayerState& z = zoom_layer();
    return z.buffer8[size_t(y - z.buffer_rect.y0) * size_t(z.buffer_w) + size_t(x - z.buffer_rect.x0)];
  }
  uint32_t colour(uint8_t index) const { return zoom_copy_palette()[index]; }

  uint8_t (*world)(int32_t, int32_t) = scene_world;
  Rect map = kSceneClient;
  ZoomLayerGame game;
  ZoomLayerFrame frame_view;
  std::vector<uint8_t> screen, palette;
  std::vector<uint32_t> target;
};

inline bool scene_same(const Rect& a, const Rect& b) { return zoom_rect_equal(a, b) != 0; }
