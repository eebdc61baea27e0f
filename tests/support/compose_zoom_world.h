// A world the zoom layer paints with Modern art, for the compositor's zoom tests and benchmarks: a
// pack of terrain cells, one asset of picture slot 3, glyphs and a window picture; cities with
// their labels; the zoom layer's own picture of that world (slot 3's picture on every third
// square, the window background elsewhere); the square map of a zoom picture; and a row painter
// that asks the pixel entries what each pixel shows, as the zoom layer's rows do. Header-only,
// like pack_fake.h.
#pragma once
#include <cstdint>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"

struct ComposeZoomWorld {
  // A fresh compositor on over the pack and the zoom layer, with the world's art and cities.
  static void build(PackFake& pack, ZoomFake& zoom, int32_t cities) {
    compose_fresh();
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t y) {
      return PackFake::terrain_cell_colour(c, r) ^ uint32_t((x * 3 + y) & 15);
    });
    pack.set_prov_picture(3, 40, 32, 32);
    pack.add_asset(40, pack.add_image(32, 32, [](int32_t x, int32_t y) {
      return uint32_t((x * y) % 255) << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u;
    }), 0, 0, 32, 32);
    pack.add_glyph(1, 'A', 0xC0FFFFFFu);
    pack.add_glyph(1, 'Q', 0xC0FFFFFFu);
    pack.add_window_picture(-1, -1, "", pack.add_image(8, 8, [](int32_t x, int32_t y) {
      return 0xFF000000u | uint32_t(x * 30) << 8 | uint32_t(y * 30);
    }));
    pack.install();
    zoom.install();
    zoom.install_labels();
    compose_arm_provenance();
    compose_set_enabled(1);
    for (int32_t i = 0; i < cities; ++i)
      zoom.set_label(zoom.add_city(3 + 3 * i % 77, 2 + i % 6 * 2, i % 2 == 0 ? "Ankh" : "Quirm"), i % 8, 60, 1);
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, uint32_t((x + y) % 4) << 4, 3);
    compose_cities_build();
  }

  static int32_t read(void*, int64_t x, int64_t y, uint32_t* tag, uint8_t* pixel) {
    if (((x >> 5) + (y >> 5)) % 3 == 0) {
      *tag = compose_make_picture_tag(3, static_cast<int32_t>(x & 31), static_cast<int32_t>(y & 31));
      *pixel = 1;
    } else {
      *tag = 0;
      *pixel = 0;
    }
    return 1;
  }

  // The square map of a w x h picture showing the world from (ox, oy) at scale world pixels per
  // picture pixel.
  static void map(int32_t w, int32_t h, double ox, double oy, double scale) {
    compose_square_map_make(w, h, 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double wx = ox + x * scale, wy = oy + y * scale;
        const int32_t c = static_cast<int32_t>(wx / 32), r = static_cast<int32_t>(wy / 32);
        compose_self().square_map.cells[size_t(y) * size_t(w) + size_t(x)] =
            ComposeSquareCell{static_cast<uint16_t>(c % 80 * 50 + r % 50 + 1), compose_fixed_11(wx - c * 32),
                              compose_fixed_11(wy - r * 32), 0};
      }
    compose_self().zoom_scale = scale;
  }

  struct Rows;
  // One picture row of the square map noted as the zoom layer's painter notes it, pixel by pixel.
  static void note_row(void* context, int32_t y);

  struct Rows {
    uint32_t* pixels;
    int32_t width;
    double ox, oy, scale;
    ComposeTagReader reader;
  };
  static Rows rows(uint32_t* pixels, int32_t width, double ox, double oy, double scale) {
    return Rows{pixels, width, ox, oy, scale, ComposeTagReader{&ComposeZoomWorld::read, nullptr}};
  }
  // One picture row over what the art drew: the city squares, else the assets, then the labels.
  static void row(void* context, int32_t y) {
    auto* rows = static_cast<Rows*>(context);
    for (int32_t x = 0; x < rows->width; ++x) {
      const double wx = rows->ox + x * rows->scale, wy = rows->oy + y * rows->scale;
      const int64_t ix = static_cast<int64_t>(wx), iy = static_cast<int64_t>(wy);
      const uint32_t fx = static_cast<uint32_t>((wx - double(ix)) * 65536);
      const uint32_t fy = static_cast<uint32_t>((wy - double(iy)) * 65536);
      uint32_t& c = rows->pixels[size_t(y) * size_t(rows->width) + size_t(x)];
      uint32_t tag = 0;
      uint8_t pixel = 0;
      read(nullptr, ix, iy, &tag, &pixel);
      if (compose_zoom_entry_city(tag, pixel, ix, iy, fx, fy, rows->scale, &rows->reader, &c) == 0)
        compose_zoom_entry_assets(ix, iy, fx, fy, rows->scale, &rows->reader, c, &c);
      compose_zoom_entry_labels(ix, iy, fx, fy, rows->scale, x, y, &rows->reader, &c);
    }
  }
};

inline void ComposeZoomWorld::note_row(void* context, int32_t y) {
  const auto* rows = static_cast<const Rows*>(context);
  ComposeZoomSquare& s = compose_zoom_square();
  for (int32_t x = 0; x < rows->width; ++x) {
    const double wx = rows->ox + x * rows->scale, wy = rows->oy + y * rows->scale;
    const int32_t c = static_cast<int32_t>(wx / 32), r = static_cast<int32_t>(wy / 32);
    s = ComposeZoomSquare{1, c % 80 * 50 + r % 50, wx - c * 32, wy - r * 32, rows->scale};
    compose_zoom_map_note(x, y, rows->width, compose_self().square_map.height);
  }
  s.on = 0;
}
