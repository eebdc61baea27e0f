// The compositions of one instance: the front screen's shown page with the layer-1 items into the
// replica bitmap (present mode 1), the layer-2 items over the game's own frame into the
// composite (present mode 2), each redrawing only what changed since the last; and the shown page
// as 8-bit pixels and the reads of its rectangles with the items drawn in.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "present/pres_surface.h"

namespace {

constexpr Rect kEmpty{0, 0, 0, 0};

Rect intersect(Rect a, Rect b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect scaled(Rect r, int32_t s) { return Rect{r.x0 * s, r.y0 * s, r.x1 * s, r.y1 * s}; }

DosSurface* shown_page(DosScreen* screen) { return &screen->pages[screen->shown_page > 3 ? 0 : screen->shown_page]; }

uint32_t rgb(const uint8_t* palette, uint8_t i) {
  return static_cast<uint32_t>(palette[3 * i]) << 16 | static_cast<uint32_t>(palette[3 * i + 1]) << 8 |
         palette[3 * i + 2];
}

// Walks the target pixels of r (already cut to the item and the target) that the item draws:
// target pixel (p, q) shows surface column (p - ox) g / div and row (q - oy) g / div, tested for
// cover at (p / unit, q / unit). Pixels the sampling would take from beyond the surface are left
// alone. put(p, q, colour) writes one.
template <typename Put>
void walk_item(const DosOverlayItem& item, Rect r, int32_t ox, int32_t oy, int32_t div, int32_t unit, Put put) {
  const DosSurface* s = item.surface;
  const int32_t g = s->scale == 2 ? 2 : 1;
  const bool plain = item.show_count <= 0 && item.cutout_count <= 0;
  // The first column and its remainder; each step right adds g / div, carried without a division.
  const int32_t first = (r.x0 - ox) * g;
  for (int32_t q = r.y0; q < r.y1; ++q) {
    const int32_t row = (q - oy) * g / div;
    if (row < 0 || row >= s->height) continue;
    const uint8_t* src = s->pixels + static_cast<size_t>(row) * static_cast<size_t>(s->pitch);
    int32_t col = first / div;
    int32_t rest = first % div;
    for (int32_t p = r.x0; p < r.x1; ++p) {
      if (col >= s->width) break;
      const uint8_t c = src[col];
      if ((c != 0 || item.opaque_zero) && (plain || dos_overlay_covers(&item, p / unit, q / unit))) put(p, q, c);
      rest += g;
      while (rest >= div) {
        rest -= div;
        ++col;
      }
    }
  }
}

// The layer-1 item over R of the replica bitmap at scale s.
void draw_replica_item(DosFrameState& f, const DosOverlayItem& item, Rect R, int32_t s) {
  if (!item.surface || !item.visible) return;
  const Rect box = scaled(dos_overlay_rect(&item), s);
  Rect r = intersect(R, box);
  host_rect_clip(&r, f.replica.width, f.replica.height);
  if (host_rect_empty(&r)) return;
  const uint8_t* palette = item.own_palette ? item.own_palette : f.front_rgb8;
  uint32_t* pixels = f.replica.pixels;
  const int32_t w = f.replica.width;
  walk_item(item, r, item.x * s, item.y * s, item.scale * s, s,
            [&](int32_t p, int32_t q, uint8_t c) { pixels[static_cast<size_t>(q) * w + p] = rgb(palette, c); });
}

// The finished pixel of every colour index, for each listed item in its palette.
using ItemColours = uint32_t[kDosOverlayItems][256];

void item_colours(const DosFrameState& f, const uint8_t* back, ItemColours& out) {
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    const uint8_t* palette = f.items[i].own_palette ? f.items[i].own_palette : back;
    for (int32_t c = 0; c < 256; ++c) out[i][c] = rgb(palette, static_cast<uint8_t>(c));
  }
}

// One row of a plain item (no show or cut-out rectangles): target pixel i of the row shows
// surface column (first + i) x g / scale, where g / scale is 1/2, 1 or 2.
void draw_plain_row(uint32_t* out, const uint8_t* src, int32_t first, int32_t n, int32_t g, int32_t scale,
                    const uint32_t* colours, bool opaque_zero) {
  if (g == scale) {
    src += first;
    if (opaque_zero) {
      for (int32_t i = 0; i < n; ++i) out[i] = colours[src[i]];
    } else {
      for (int32_t i = 0; i < n; ++i) out[i] = src[i] != 0 ? colours[src[i]] : out[i];
    }
    return;
  }
  const int32_t up = g > scale ? 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t col = up ? (first + i) << 1 : (first + i) >> 1;
    const uint8_t c = src[col];
    out[i] = c != 0 || opaque_zero ? colours[c] : out[i];
  }
}

// R of the composite: the host frame's pixels, then the layer-2 items.
void draw_composite_rect(DosFrameState& f, const Surface* host, Rect R, const ItemColours& colours) {
  uint32_t* out = f.composite.pixels;
  const int32_t w = f.composite.width;
  for (int32_t y = R.y0; y < R.y1; ++y) {
    std::memcpy(out + static_cast<size_t>(y) * w + R.x0, host->pixels + static_cast<size_t>(y) * host->width + R.x0,
                sizeof(uint32_t) * static_cast<size_t>(R.x1 - R.x0));
  }
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    const DosOverlayItem& item = f.items[i];
    if (item.layer != 2 || !item.surface || !item.visible) continue;
    Rect r = intersect(R, dos_overlay_rect(&item));
    host_rect_clip(&r, f.composite.width, f.composite.height);
    if (host_rect_empty(&r)) continue;
    const uint32_t* c = colours[i];
    const DosSurface* s = item.surface;
    const int32_t g = s->scale == 2 ? 2 : 1;
    if (item.show_count <= 0 && item.cutout_count <= 0) {
      // Columns of the row that sample inside the surface.
      int32_t n = r.x1 - r.x0;
      while (n > 0 && (r.x0 + n - 1 - item.x) * g / item.scale >= s->width) --n;
      for (int32_t q = r.y0; q < r.y1 && n > 0; ++q) {
        const int32_t row = (q - item.y) * g / item.scale;
        if (row >= s->height) break;
        draw_plain_row(out + static_cast<size_t>(q) * w + r.x0, s->pixels + static_cast<size_t>(row) * s->pitch,
                       r.x0 - item.x, n, g, item.scale, c, item.opaque_zero != 0);
      }
      continue;
    }
    walk_item(item, r, item.x, item.y, item.scale, 1,
              [&](int32_t p, int32_t q, uint8_t colour) { out[static_cast<size_t>(q) * w + p] = c[colour]; });
  }
}

// R with the parts under the keep-clear rectangles left as they are, and remembered.
void draw_around_keep(DosFrameState& f, const Surface* host, Rect R, const ItemColours& colours) {
  for (int32_t k = 0; k < f.keep_count; ++k) {
    const Rect both = intersect(R, f.keep_rects[k]);
    if (!host_rect_empty(&both)) host_rect_union(&f.kept, both);
  }
  for (int32_t y = R.y0; y < R.y1; ++y) {
    int32_t x = R.x0;
    while (x < R.x1) {
      for (bool moved = true; moved;) {
        moved = false;
        int32_t right = x;
        for (int32_t k = 0; k < f.keep_count; ++k) {
          const Rect& K = f.keep_rects[k];
          if (K.y0 <= y && y < K.y1 && K.x0 <= x) right = std::max(right, K.x1);
        }
        if (right > x) {
          x = right;
          moved = true;
        }
      }
      if (x >= R.x1) break;
      int32_t end = R.x1;
      for (int32_t k = 0; k < f.keep_count; ++k) {
        const Rect& K = f.keep_rects[k];
        if (K.y0 <= y && y < K.y1 && K.x0 > x) end = std::min(end, K.x0);
      }
      draw_composite_rect(f, host, Rect{x, y, end, y + 1}, colours);
      x = end;
    }
  }
}

}  // namespace

void dos_compose_replica(DosEngine* engine) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  DosScreen* front = &f.front;
  const int32_t s = front->pages[0].scale == 2 ? 2 : 1;
  if (s != f.bitmap_scale || f.replica.width != 320 * s || f.replica.height != 200 * s) {
    f.bitmap_scale = s;
    pres_surface_free(&f.replica);
    pres_surface_create(&f.replica, 320 * s, 200 * s);
    f.replica_pending = Rect{0, 0, f.replica.width, f.replica.height};
    f.replica_damage = f.replica_pending;
  }
  if (f.front_rgb8_changes != static_cast<int64_t>(front->palette.changes)) {
    dos_palette_to_rgb8(&front->palette, f.front_rgb8);
    f.front_rgb8_changes = front->palette.changes;
    f.replica_pending = Rect{0, 0, f.replica.width, f.replica.height};
  }
  DosSurface* page = shown_page(front);
  host_rect_union(&f.replica_pending, dos_surface_take_dirty(page));
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    DosOverlayItem& item = f.items[i];
    if (item.layer != 1 || !item.surface) continue;
    const Rect dirty = dos_surface_take_dirty(item.surface);
    if (!host_rect_empty(&dirty)) host_rect_union(&f.replica_pending, scaled(dos_overlay_map_rect(&item, dirty), s));
    if (item.own_palette && item.own_palette_counter != f.palette_stamps[i]) {
      f.palette_stamps[i] = item.own_palette_counter;
      host_rect_union(&f.replica_pending, scaled(dos_overlay_rect(&item), s));
    }
  }
  Rect R = f.replica_pending;
  host_rect_clip(&R, f.replica.width, f.replica.height);
  if (!host_rect_empty(&R)) {
    pres_surface_blit8(&f.replica, page->pixels, page->pitch, f.front_rgb8, R);
    for (int32_t i = 0; i < f.overlay_count; ++i) {
      if (f.items[i].layer == 1) draw_replica_item(f, f.items[i], R, s);
    }
    host_rect_union(&f.replica_damage, R);
  }
  f.replica_pending = kEmpty;
}

void dos_compose_host_overlays(DosEngine* engine, Surface* host) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  if (dos_overlay_count_layer(engine, 2) == 0) {
    if (f.composite_rebuild) {
      f.host_pending = Rect{0, 0, host->width, host->height};
      f.composite_rebuild = 0;
    }
    return;
  }
  if (!f.composite_exists || f.composite.width != host->width || f.composite.height != host->height) {
    if (f.composite_exists) pres_surface_free(&f.composite);
    pres_surface_create(&f.composite, host->width, host->height);
    f.composite_exists = 1;
    f.composite_rebuild = 1;
  }
  uint32_t generation = 0;
  const uint8_t* back = dos_palette_rgb8_cached(&f.cycles, &f.back.palette, &generation);
  if (generation != f.back_conversions_seen) {
    f.back_conversions_seen = generation;
    for (int32_t i = 0; i < f.overlay_count; ++i) {
      const DosOverlayItem& item = f.items[i];
      if (item.layer == 2 && !item.own_palette) host_rect_union(&f.layer2_pending, dos_overlay_rect(&item));
    }
  }
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    DosOverlayItem& item = f.items[i];
    if (item.layer != 2 || !item.surface) continue;
    const Rect dirty = dos_surface_take_dirty(item.surface);
    if (!host_rect_empty(&dirty)) host_rect_union(&f.layer2_pending, dos_overlay_map_rect(&item, dirty));
    if (item.own_palette && item.own_palette_counter != f.palette_stamps[i]) {
      f.palette_stamps[i] = item.own_palette_counter;
      host_rect_union(&f.layer2_pending, dos_overlay_rect(&item));
    }
  }
  Rect damage = f.layer2_pending;
  host_rect_union(&damage, f.host_pending);
  const bool rebuilt = f.composite_rebuild != 0;
  if (rebuilt) {
    damage = Rect{0, 0, host->width, host->height};
    f.composite_rebuild = 0;
  }
  host_rect_clip(&damage, host->width, host->height);
  if (!host_rect_empty(&damage)) {
    static_assert(sizeof(ItemColours) <= 16384, "on the stack");
    ItemColours colours;
    item_colours(f, back, colours);
    if (f.keep_count > 0 && !rebuilt) {
      draw_around_keep(f, host, damage, colours);
    } else {
      draw_composite_rect(f, host, damage, colours);
    }
    host_rect_union(&f.composite_damage, damage);
  }
  f.host_pending = kEmpty;
  f.layer2_pending = kEmpty;
}

namespace {

// The picture with its composed damage as its dirty rectangle; take hands the damage over.
Surface* hand_out(Surface* picture, Rect* damage, Rect* out, int32_t take) {
  picture->dirty = *damage;
  if (out) *out = *damage;
  if (take) {
    *damage = kEmpty;
    picture->dirty = kEmpty;
  }
  return picture;
}

}  // namespace

Surface* dos_compose_frame(DosEngine* engine, Surface* host, Rect* out, int32_t take) {
  const int32_t mode = dos_present_mode(engine);
  DosFrameState& f = engine->frame;
  f.last_host = host;
  if (mode == 1) {
    dos_compose_replica(engine);
    return hand_out(&f.replica, &f.replica_damage, out, take);
  }
  dos_compose_host_overlays(engine, host);
  if (dos_overlay_count_layer(engine, 2) == 0) {
    // The game's own frame, whose dirty rectangle is its owner's.
    Rect r = f.host_pending;
    host_rect_clip(&r, host->width, host->height);
    if (out) *out = r;
    if (take) f.host_pending = kEmpty;
    return host;
  }
  return hand_out(&f.composite, &f.composite_damage, out, take);
}

int32_t dos_indexed_frame(DosEngine* engine, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t palette[768]) {
  dos_frame_ready(engine);
  if (dos_present_mode(engine) != 1) return 0;
  DosFrameState& f = engine->frame;
  const bool wide = f.front.pages[0].scale == 2;
  const int32_t W = wide ? 640 : 320;
  const int32_t H = wide ? 400 : 200;
  const int32_t d = wide ? 2 : 1;
  DosSurface* page = shown_page(&f.front);
  bool any_visible = false;
  for (int32_t i = 0; i < f.overlay_count; ++i) any_visible |= f.items[i].layer == 1 && f.items[i].visible;
  if (any_visible) {
    for (int32_t y = 0; y < H; ++y) {
      std::memcpy(f.indexed + static_cast<size_t>(y) * W, page->pixels + static_cast<size_t>(y) * page->pitch,
                  static_cast<size_t>(std::min(W, page->width)));
    }
    for (int32_t i = 0; i < f.overlay_count; ++i) {
      const DosOverlayItem& item = f.items[i];
      if (item.layer != 1 || !item.visible || !item.surface) continue;
      const DosSurface* s = item.surface;
      const int32_t g = s->scale == 2 ? 2 : 1;
      const int32_t ext_w = (item.scale * d * s->width + g - 1) / g;
      const int32_t ext_h = (item.scale * d * s->height + g - 1) / g;
      Rect r{d * item.x, d * item.y, d * item.x + ext_w, d * item.y + ext_h};
      host_rect_clip(&r, W, H);
      if (host_rect_empty(&r)) continue;
      walk_item(item, r, d * item.x, d * item.y, item.scale * d, d,
                [&](int32_t p, int32_t q, uint8_t c) { f.indexed[static_cast<size_t>(q) * W + p] = c; });
    }
    *pixels = f.indexed;
  } else {
    *pixels = page->pixels;
  }
  *width = W;
  *height = H;
  dos_palette_to_rgb8(&f.front.palette, palette);
  return 1;
}

namespace {

// The shown page's part of r (DOS units) at k target pixels a unit, with the layer-1 items below
// the keyed one drawn in; out's positions stay relative to the unclipped r.
void read_front(DosEngine* engine, Rect r, uint16_t key, uint8_t* out, int32_t pitch, int32_t k) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  Rect c = r;
  host_rect_clip(&c, 320, 200);
  const DosSurface* page = shown_page(&f.front);
  const int32_t g = page->scale == 2 ? 2 : 1;
  if (host_rect_empty(&c) || !out || (k == 2 && g != 2)) return;
  const Rect t = scaled(c, k);
  uint8_t* const origin = out - static_cast<std::ptrdiff_t>(k * r.y0) * pitch - k * r.x0;
  for (int32_t y = t.y0; y < t.y1 && y * g / k < page->height; ++y) {
    const uint8_t* src = page->pixels + static_cast<size_t>(y * g / k) * page->pitch;
    uint8_t* to = origin + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int32_t x = t.x0; x < t.x1; ++x) to[x] = src[x * g / k];
  }
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    const DosOverlayItem& item = f.items[i];
    if (item.layer != 1) continue;
    if (item.key == key) break;
    if (!item.visible || !item.surface || item.scale == 0) continue;
    const Rect box = intersect(t, scaled(dos_overlay_rect(&item), k));
    if (host_rect_empty(&box)) continue;
    walk_item(item, box, k * item.x, k * item.y, k * item.scale, k, [&](int32_t x, int32_t y, uint8_t colour) {
      origin[static_cast<std::ptrdiff_t>(y) * pitch + x] = colour;
    });
  }
}

}  // namespace

void dos_read_front_rect(DosEngine* engine, Rect r, uint16_t key, uint8_t* out, int32_t pitch) {
  read_front(engine, r, key, out, pitch, 1);
}

void dos_read_front_rect2x(DosEngine* engine, Rect r, uint16_t key, uint8_t* out, int32_t pitch) {
  read_front(engine, r, key, out, pitch, 2);
}
