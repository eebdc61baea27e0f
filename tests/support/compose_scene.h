// A game screen for the compositor's mirror tests: pictures, recorded squares, glyphs, palette
// fills and window chrome drawn into the w16 screen's 8-bit pixels and its two tag planes, a
// palette, and the frame handed to the mirror as the controller hands it. The compositor must be
// armed first (the scene uses the tag planes the arming made). Header-only: only the tests that
// link the compositor include it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_thread.h"
#include "present/pres_scaler.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"

// Tag words of each kind, as the provenance recorder and w16 write them.
inline uint32_t scene_picture_tag(int32_t slot, int32_t x, int32_t y) {
  return 0x20000000u | uint32_t(slot & 0xFF) << 21 | uint32_t(x & 0x7FF) << 10 | uint32_t(y & 0x3FF);
}
inline uint32_t scene_record_tag(uint32_t id, int32_t x, int32_t y) {
  return 0x40000000u | (id & 0x7FFFF) << 10 | uint32_t(x & 31) << 5 | uint32_t(y & 31);
}
inline uint32_t scene_glyph_tag(int32_t font, int32_t ch, int32_t x, int32_t y) {
  return 0x60000000u | uint32_t(font & 63) << 19 | uint32_t(ch & 0xFF) << 11 | uint32_t(x & 31) << 6 | uint32_t(y & 63);
}
inline uint32_t scene_fill_tag(uint8_t index) { return 0x80000000u | index; }
inline uint32_t scene_chrome_tag(int32_t element, int32_t x, int32_t y) {
  return 0xA0000000u | uint32_t(element & 63) << 23 | uint32_t(x & 0xFFF) << 11 | uint32_t(y & 0x7FF);
}

// The record a layer is handed for game pixel (x, y): fractions, square scale, the destination at the
// game pixel, and the game colour and palette index the mirror holds there (none without a mirror).
inline ComposePixel compose_scene_pixel(int32_t x, int32_t y, uint32_t fx = 0x8000, uint32_t fy = 0x8000,
                                        double scale = 1) {
  ComposePixel p{};
  p.game_x = x;
  p.game_y = y;
  p.fraction_x = fx;
  p.fraction_y = fy;
  p.scale_x = p.scale_y = scale;
  p.dest_x = x;
  p.dest_y = y;
  if (compose_self().mirror_pixels != nullptr && x >= 0 && y >= 0 && x < compose_self().mirror_width &&
      y < compose_self().mirror_height) {
    const uint8_t index = compose_self().mirror_pixels[y * compose_self().mirror_width + x];
    const uint8_t* c = &compose_self().mirror_palette[3 * index];
    p.palette_index1 = index + 1;
    p.game_colour = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  }
  return p;
}

class ComposeScene {
 public:
  ComposeScene(int32_t width, int32_t height) : w_(width), h_(height) {
    w16_resize_screen(width, height, 0);
    W16TagBlock* record = w16_screen_tag_record();
    if (record != nullptr) {
      w16_tag_plane0(record);
      w16_tag_plane1(record);
    }
    clear();
    for (int32_t i = 0; i < 256; ++i) set_colour(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
  }
  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  uint8_t* pixels() { return w16_screen_pixels(); }
  uint32_t* tags() { return w16_screen_tags(); }
  uint32_t* tags1() { return w16_screen_tags_plane1(); }
  uint8_t* palette() { return palette_; }

  void clear() {
    std::memset(pixels(), 0, size_t(w_) * h_);
    if (tags() != nullptr) std::memset(tags(), 0, size_t(w_) * h_ * 4);
    if (tags1() != nullptr) std::memset(tags1(), 0, size_t(w_) * h_ * 4);
  }
  // One pixel with its two tags (outside the screen: nothing).
  void put(int32_t x, int32_t y, uint8_t index, uint32_t tag0, uint32_t tag1 = 0) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const size_t i = size_t(y) * w_ + x;
    pixels()[i] = index;
    if (tags() != nullptr) tags()[i] = tag0;
    if (tags1() != nullptr) tags1()[i] = tag1;
  }
  // Game picture slot drawn at (x, y) from its point (px, py), each pixel index base + (x + y) % 7.
  void picture(int32_t slot, Rect r, uint8_t base, int32_t px = 0, int32_t py = 0) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        put(x, y, uint8_t(base + (x + y) % 7), scene_picture_tag(slot, px + x - r.x0, py + y - r.y0));
  }
  // A recorded 32 x 32 map square at (x, y).
  void record(uint32_t id, int32_t x, int32_t y, uint8_t index) {
    for (int32_t j = 0; j < 32; ++j)
      for (int32_t i = 0; i < 32; ++i) put(x + i, y + j, index, scene_record_tag(id, i, j));
  }
  // A glyph's ink: a w x h block at (x, y) over what plane 0 held (kept in plane 1 when under is set).
  void glyph(int32_t font, int32_t ch, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t ink, bool under = false) {
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) {
        const int32_t px = x + i, py = y + j;
        if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
        const uint32_t below = tags()[size_t(py) * w_ + px];
        put(px, py, ink, scene_glyph_tag(font, ch, i, j), under ? below : 0);
      }
    }
  }
  // A palette fill (also how a pack material shows on the screen).
  void fill(Rect r, uint8_t index) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) put(x, y, index, scene_fill_tag(index));
  }
  // A chrome element's instance over r, its origin at r's top-left.
  void chrome(int32_t element, Rect r, uint8_t index) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) put(x, y, index, scene_chrome_tag(element, x - r.x0, y - r.y0));
  }
  void set_colour(int32_t entry, uint8_t r, uint8_t g, uint8_t b) {
    palette_[3 * entry] = r;
    palette_[3 * entry + 1] = g;
    palette_[3 * entry + 2] = b;
  }
  // Hands the frame to the mirror with its damage (the whole screen when none), as the controller does.
  void frame(const Rect* damage = nullptr, bool with_palette = true) {
    const Rect whole{0, 0, w_, h_};
    compose_mirror_check(pixels(), w_, h_, with_palette ? palette_ : nullptr, damage != nullptr ? damage : &whole);
  }

 private:
  int32_t w_, h_;
  uint8_t palette_[768]{};
};

// What the controller hands a compose of a scene: the game surface presented from the mirror's
// pixels and palette (32-bit), and a host frame already holding its plain scaled picture (nearest
// the presentation's own scaler), with a marker colour around it.
struct ComposeSceneTarget {
  std::vector<uint32_t> surface_pixels;
  Surface surface{};
  std::vector<uint32_t> frame;
  int32_t width = 0, height = 0;

  // The surface points into surface_pixels: moved, never copied.
  ComposeSceneTarget(const ComposeSceneTarget&) = delete;
  ComposeSceneTarget(ComposeSceneTarget&&) = default;
  ComposeSceneTarget(ComposeScene& scene, const ViewMapping& view, int32_t frame_w, int32_t frame_h)
      : width(frame_w), height(frame_h) {
    const int32_t w = scene.width(), h = scene.height();
    surface_pixels.resize(size_t(w) * h);
    const uint8_t* pal = scene.palette();
    for (size_t i = 0; i < surface_pixels.size(); ++i) {
      const uint8_t* p = &pal[3 * scene.pixels()[i]];
      surface_pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    surface.width = w;
    surface.height = h;
    surface.pixels = surface_pixels.data();
    frame.assign(size_t(frame_w) * frame_h, 0x00123456u);
    PresScaler scaler{};
    pres_scaler_prepare(&scaler, &view);
    pres_scale_row(&scaler, surface_pixels.data(), frame.data(), std::max(0, view.out_x),
                   std::min(frame_w, view.out_x + view.out_w), std::max(0, view.out_y),
                   std::min(frame_h, view.out_y + view.out_h), nullptr);
    pres_scaler_reset(&scaler);
  }
};
