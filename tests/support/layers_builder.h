// Snapshots of the game's windows for the window-layer tests, built field by field: the screen,
// the three game windows (client inside a frame of one pixel and a caption of 18), the map
// window's menu bar and popups, each visible region one rectangle unless a test sets it.
#pragma once
#include <cstring>
#include <memory>

#include "modern/layers/layers.h"

struct LayersSnapBuilder {
  std::unique_ptr<GameWindowSnapshot> snap = std::make_unique<GameWindowSnapshot>();

  explicit LayersSnapBuilder(int32_t w = 640, int32_t h = 480) {
    std::memset(snap.get(), 0, sizeof(GameWindowSnapshot));
    snap->screen_width = w;
    snap->screen_height = h;
    snap->skin_colour = 0xC0C0C0u;
  }
  // Window i with the given client rectangle; its window rectangle adds the frame and caption.
  LayersSnapBuilder& window(int32_t i, Rect client, uint16_t handle = 0) {
    LayersWindowRecord& w = snap->windows[i];
    w.shown = 1;
    w.handle = handle != 0 ? handle : static_cast<uint16_t>(0x100 + i);
    w.client = client;
    w.window = Rect{client.x0 - 1, client.y0 - 19, client.x1 + 1, client.y1 + 1};
    w.region_count = 1;
    w.region[0] = client;
    return *this;
  }
  // The map window with the client given and its menu bar of `bar` rows just above it.
  LayersSnapBuilder& map(Rect client, int32_t bar = 0) {
    window(0, client);
    if (bar > 0) {
      snap->windows[0].window.y0 = client.y0 - bar - 19;
      snap->menu_bar = Rect{client.x0, client.y0 - bar, client.x1, client.y0};
      snap->menu_region_count = 1;
      snap->menu_region[0] = snap->menu_bar;
    }
    return *this;
  }
  LayersSnapBuilder& region(int32_t i, std::initializer_list<Rect> rects) {
    LayersWindowRecord& w = snap->windows[i];
    w.region_count = 0;
    for (const Rect& r : rects) w.region[w.region_count++] = r;
    return *this;
  }
  LayersSnapBuilder& popup(Rect r, uint8_t menu = 0, uint8_t box = 0) {
    const int32_t k = snap->popup_count++;
    snap->popup_visible[k] = r;
    snap->popup_window[k] = r;
    snap->popup_menu[k] = menu;
    snap->popup_box[k] = box;
    if (menu) snap->popup_skin[k] = Rect{r.x0, r.y0, r.x1 - 2, r.y1 - 2};
    return *this;
  }
  LayersSnapBuilder& skinned(uint32_t colour = 0xC0C0C0u) {
    snap->skinned = 1;
    snap->skin_colour = colour;
    return *this;
  }
  // Applies the snapshot as the refresh would (candidate, then the layout in force).
  const GameWindowSnapshot& apply() {
    compose_layers_candidate(snap.get());
    compose_layers_apply(snap.get());
    return *snap;
  }
};

// The usual arrangement: the map window at the left with a 20-row bar, the world map and the
// status window stacked at the right (status client of `status_rows`).
inline LayersSnapBuilder layers_three_windows(int32_t status_rows = 120) {
  LayersSnapBuilder b;
  b.map(Rect{1, 40, 480, 479}, 20);
  b.window(1, Rect{482, 20, 639, 120});
  b.window(2, Rect{482, 140, 639, 140 + status_rows});
  return b;
}

// A palette PNG (colour type 3, depth 8) of w x h pixels: index(x, y) picks from the 256
// colours colour(i) (0x00RRGGBB).
#include <vector>

#include "formats/png_write.h"
#include "host/host_api.h"

template <class Index, class Colour>
std::vector<uint8_t> layers_palette_png(int32_t w, int32_t h, Index index, Colour colour) {
  std::vector<uint8_t> raw;
  for (int32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int32_t x = 0; x < w; ++x) raw.push_back(static_cast<uint8_t>(index(x, y)));
  }
  uint64_t zlen = 0;
  uint8_t* z = deflate_fixed(raw.data(), raw.size(), &zlen);
  std::vector<uint8_t> plte;
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t c = colour(i);
    plte.push_back(static_cast<uint8_t>(c >> 16));
    plte.push_back(static_cast<uint8_t>(c >> 8));
    plte.push_back(static_cast<uint8_t>(c));
  }
  const uint8_t ihdr[13] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                            static_cast<uint8_t>(w),       static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                            static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),       8, 3, 0, 0, 0};
  std::vector<uint8_t> file(8 + 25 + 12 + plte.size() + 12 + zlen + 12);
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::memcpy(file.data(), sig, 8);
  uint8_t* p = file.data() + 8;
  p = png_write_chunk(p, "IHDR", ihdr, 13);
  p = png_write_chunk(p, "PLTE", plte.data(), static_cast<uint32_t>(plte.size()));
  p = png_write_chunk(p, "IDAT", z, static_cast<uint32_t>(zlen));
  p = png_write_chunk(p, "IEND", nullptr, 0);
  file.resize(static_cast<size_t>(p - file.data()));
  host_free(z);
  return file;
}
