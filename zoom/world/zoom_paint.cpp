// The map square painter in the game's art. Sprite numbers are the library's (the game's handle
// tables in order); the colours those of the square builder's colour state. Lines and text go
// through w16's own drawing so they land on the pixels the game's would.
#include "zoom/world/zoom_paint.h"

#include <cstdio>
#include <cstring>

#include "present/core_snapshot.h"
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_square.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

constexpr int32_t kPaintSpriteCity = 28, kPaintSpriteWalls = 29, kPaintSpriteFortified = 29;
constexpr int32_t kPaintSpriteEdges = 625, kPaintSpriteDisorder = 633, kPaintSpriteUnits = 64;
constexpr int32_t kPaintSixteenKey = 26;
constexpr uint8_t kPaintFree = 255;


struct PaintClip {
  int32_t x0, y0, x1, y1;
};
PaintClip paint_clip(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return PaintClip{x0 > port.x0 ? x0 : port.x0, y0 > port.y0 ? y0 : port.y0, x1 < port.x1 ? x1 : port.x1,
                   y1 < port.y1 ? y1 : port.y1};
}

uint32_t* paint_tag_at(const SquarePort& port, int32_t x, int32_t y) {
  uint32_t* plane = zoom_sq_tag_plane(port);
  return plane == nullptr ? nullptr : plane + static_cast<intptr_t>(y) * port.stride + x;
}

CoreGdiSurface paint_surface(const SquarePort& port) {
  return CoreGdiSurface{port.pixels, port.stride, port.y1 > 0 ? port.y1 : 1, port.stride, 0, nullptr, 0, 0};
}

int32_t paint_line_height() {
  const int32_t h = zoom_colours().font_height;
  return h > 0 ? h : 16;
}

SquarePort paint_port_of(const ZoomPort& surface, const Rect& clip) {
  SquarePort p{surface.pixels, surface.pitch, 0, 0, 0, 0};
  p.x0 = static_cast<int16_t>(clip.x0 > 0 ? clip.x0 : 0);
  p.y0 = static_cast<int16_t>(clip.y0 > 0 ? clip.y0 : 0);
  p.x1 = static_cast<int16_t>(clip.x1 < surface.width ? clip.x1 : surface.width);
  p.y1 = static_cast<int16_t>(clip.y1 < surface.height ? clip.y1 : surface.height);
  return p;
}

struct PaintUnit {
  uint8_t status, x, y, type, goto_x, next;
};
PaintUnit paint_unit(const WorldSnapshot* s, int32_t nation, int32_t slot) {
  const uint8_t* r = s->unit_record(s, nation, slot);
  return PaintUnit{r[0], r[1], r[2], r[3], r[6], r[10]};
}
int32_t paint_unit_domain(const WorldSnapshot* s, int32_t type) {
  if (type < 0 || type > 27) return 0;
  const uint8_t* t = s->unit_types + type * 22 + 2;
  return static_cast<int16_t>(t[0] | t[1] << 8);
}

// The city the human player may see drawn on (x, y): -1 none.
int32_t paint_city_shown(const WorldSnapshot* s, int32_t x, int32_t y) {
  if ((s->map_byte(s, x + 80, y + 100) & 1) == 0 || s->map_draw_mode != 0) return -1;
  const int32_t i = zoom_world_city_at(s, x, y);
  if (i < 0) return -1;
  const uint8_t* c = s->city_record(s, i);
  const int32_t owner = c[11];
  if (owner > 7 || (owner != s->human_player && c[8] == 0)) return -1;
  return i;
}
int32_t paint_city_size(const WorldSnapshot* s, const uint8_t* c) {
  return c[11] == s->human_player ? c[7] : c[8];
}
bool paint_city_occupied(const WorldSnapshot* s, int32_t x, int32_t y, const uint8_t* c) {
  return zoom_world_unit_at(s, x, y, nullptr) >= 0 || c[26] != kPaintFree;
}

uint8_t paint_edges(const WorldSnapshot* s, int32_t x, int32_t y) {
  uint8_t bits = 0;
  for (int32_t n = 1; n <= 7; n += 2) {
    const int32_t nx = ((x + s->dir_dx[n]) % 80 + 80) % 80;
    if ((s->seen_byte(s, nx * 50 + y + s->dir_dy[n]) >> (s->human_player & 15) & 1) == 0)
      bits = static_cast<uint8_t>(bits | 1u << ((n - 1) / 2));
  }
  return bits;
}

}  // namespace

void zoom_paint_set_tagged_target(const uint8_t* pixels, uint32_t* tags) {
  zoom_state().paint_tagged_pixels = pixels;
  zoom_state().paint_tagged_tags = pixels != nullptr ? tags : nullptr;
}

uint32_t* zoom_sq_tag_plane(const SquarePort& port) {
  const ZoomState& z = zoom_state();
  return port.pixels != nullptr && port.pixels == z.paint_tagged_pixels ? z.paint_tagged_tags : nullptr;
}

void zoom_sq_blit(const SquarePort& port, int32_t index, int32_t x, int32_t y, uint8_t transparent, int32_t opaque) {
  const MapSprite sprite = zoom_sprite(index);
  if (sprite.pixels == nullptr || sprite.width <= 0 || sprite.height <= 0) return;
  uint8_t key = transparent;
  if (zoom_colours().sixteen_colours != 0 && transparent != 255) key = kPaintSixteenKey;
  else if (transparent == 0) key = sprite.pixels[0];
  const PaintClip c = paint_clip(port, x, y, x + sprite.width, y + sprite.height);
  for (int32_t py = c.y0; py < c.y1; ++py) {
    const int32_t row = py - y;
    uint32_t* tags = paint_tag_at(port, 0, py);
    for (int32_t px = c.x0; px < c.x1; ++px) {
      const int32_t i = row * sprite.width + px - x;
      const uint8_t v = sprite.pixels[i];
      if (opaque == 0 && v == key) continue;
      port.pixels[static_cast<intptr_t>(py) * port.stride + px] = v;
      if (tags != nullptr) tags[px] = zoom_sprite_tag(sprite, i);
    }
  }
}

void zoom_sq_fill(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  const PaintClip c = paint_clip(port, x0, y0, x1, y1);
  for (int32_t y = c.y0; y < c.y1; ++y) {
    if (c.x0 >= c.x1) break;
    std::memset(port.pixels + static_cast<intptr_t>(y) * port.stride + c.x0, colour, c.x1 - c.x0);
  }
  zoom_sq_clear_tags(port, x0, y0, x1, y1);
}

void zoom_sq_frame(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  if (x0 >= x1 || y0 >= y1) return;
  zoom_sq_fill(port, x0, y0, x1, y0 + 1, colour);
  zoom_sq_fill(port, x0, y1 - 1, x1, y1, colour);
  zoom_sq_fill(port, x0, y0, x0 + 1, y1, colour);
  zoom_sq_fill(port, x1 - 1, y0, x1, y1, colour);
}

void zoom_sq_clear_tags(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (zoom_sq_tag_plane(port) == nullptr) return;
  const PaintClip c = paint_clip(port, x0, y0, x1, y1);
  for (int32_t y = c.y0; y < c.y1; ++y)
    for (int32_t x = c.x0; x < c.x1; ++x) *paint_tag_at(port, x, y) = 0;
}

void zoom_sq_line(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  if (port.x0 >= port.x1 || port.y0 >= port.y1) return;
  const CoreGdiSurface surface = paint_surface(port);
  CoreGdiOp op{};
  op.op = kCoreGdiLine;
  op.clip = Rect16{port.x0, port.y0, port.x1, port.y1};
  op.x1 = x0, op.y1 = y0, op.x2 = x1, op.y2 = y1;
  op.color = colour;
  op.pen_width = 2;
  if (core_gdi_draw(&surface, &op) < 0) zoom_world_count_bad_read();
  const int32_t lx = x0 < x1 ? x0 : x1, hx = x0 < x1 ? x1 : x0, ly = y0 < y1 ? y0 : y1, hy = y0 < y1 ? y1 : y0;
  zoom_sq_clear_tags(port, lx - 2, ly - 2, hx + 3, hy + 3);
}

int32_t zoom_sq_text(const SquarePort& port, int32_t x, int32_t y, const char* text, uint8_t colour,
                     W16TagBlock* extra) {
  if (text == nullptr || port.x0 >= port.x1 || port.y0 >= port.y1) return 0;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  const int32_t width = zoom_text_width(text);
  const int32_t line = paint_line_height();
  // The tags of the pixels the text changes become 0: a small rectangle is compared before and after.
  uint32_t* plane = zoom_sq_tag_plane(port);
  const PaintClip box = paint_clip(port, x, y, x + width + 1, y + line);
  const int32_t bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  uint8_t before[640 * 40];
  const bool compare = plane != nullptr && bw > 0 && bh > 0 && bw <= 640 && bh <= 40;
  if (compare)
    for (int32_t r = 0; r < bh; ++r)
      std::memcpy(before + r * bw, port.pixels + static_cast<intptr_t>(box.y0 + r) * port.stride + box.x0, bw);
  const CoreGdiSurface surface = paint_surface(port);
  CoreGdiOp op{};
  op.op = kCoreGdiText;
  op.clip = Rect16{port.x0, port.y0, port.x1, port.y1};
  op.x1 = x, op.y1 = y;
  op.color = colour;
  op.font = zoom_colours().font;
  op.text = reinterpret_cast<const uint8_t*>(text);
  op.text_length = length;
  op.tag_plane = extra;
  if (core_gdi_draw(&surface, &op) < 0) {
    zoom_world_count_bad_read();
    return 0;
  }
  if (plane != nullptr && bw > 0 && bh > 0) {
    for (int32_t r = 0; r < bh; ++r)
      for (int32_t c = 0; c < bw; ++c) {
        const intptr_t at = static_cast<intptr_t>(box.y0 + r) * port.stride + box.x0 + c;
        if (!compare || port.pixels[at] != before[r * bw + c]) plane[at] = 0;
      }
  }
  return op.result;
}

int32_t zoom_text_width(const char* text) {
  if (text == nullptr) return 0;
  uint8_t scratch = 0;
  const CoreGdiSurface surface{&scratch, 1, 1, 1, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiText;
  op.x1 = -32000, op.y1 = -32000;
  op.font = zoom_colours().font;
  op.text = reinterpret_cast<const uint8_t*>(text);
  op.text_length = static_cast<int32_t>(std::strlen(text));
  if (core_gdi_draw(&surface, &op) < 0) return 0;
  return op.result;
}

void zoom_sq_text_shadowed(const SquarePort& port, int32_t x, int32_t y, const char* text, int32_t c) {
  const ZoomColourState& k = zoom_colours();
  if (k.monochrome == 0) zoom_sq_text(port, k.font_ascent > 17 ? x + 1 : x, y + 1, text, k.remap[k.ega_to_system[0]]);
  zoom_sq_text(port, x, y, text, k.remap[k.ega_to_system[c & 15]]);
}

void zoom_square_paint(const WorldSnapshot* s, int32_t x, int32_t y, const SquarePort& port, int32_t px, int32_t py) {
  const ZoomColourState& k = zoom_colours();
  const uint32_t key = zoom_world_terrain_key(s, x, y);
  const int32_t terrain = zoom_world_terrain(s, x, y);
  const uint8_t known = s->map_byte(s, x + 80, y + 100);

  uint8_t picture[1024];
  uint32_t picture_tags[1024];
  uint32_t* plane = zoom_sq_tag_plane(port);
  if (plane != nullptr) zoom_square_picture_terrain_tags(s, x, y, key, terrain, picture, picture_tags);
  else zoom_square_picture(key, terrain, picture);
  const PaintClip c = paint_clip(port, px, py, px + 32, py + 32);
  for (int32_t row = c.y0; row < c.y1; ++row) {
    if (c.x0 >= c.x1) break;
    const int32_t from = (row - py) * 32 + c.x0 - px;
    const intptr_t at = static_cast<intptr_t>(row) * port.stride + c.x0;
    std::memcpy(port.pixels + at, picture + from, c.x1 - c.x0);
    if (plane != nullptr) std::memcpy(plane + at, picture_tags + from, (c.x1 - c.x0) * sizeof(uint32_t));
  }

  if (s->city_map_mode == 0 && s->map_draw_mode != 2) {
    const uint8_t edges = paint_edges(s, x, y);
    for (int32_t e = 0; e < 4; ++e)
      if ((edges >> e & 1) != 0) zoom_sq_blit(port, kPaintSpriteEdges + e, px, py, k.transparent, 0);
  }

  if ((known & 1) == 0 || s->map_draw_mode != 0) return;
  const int32_t city = paint_city_shown(s, x, y);
  if (city < 0) return;
  const uint8_t* r = s->city_record(s, city);
  const int32_t o = r[11];
  zoom_sq_frame(port, px, py, px + 32, py + 32, k.black);
  zoom_sq_fill(port, px + 3, py + 3, px + 29, py + 29, k.light[o]);
  zoom_sq_line(port, px + 2, py + 2, px + 2, py + 29, k.white);
  zoom_sq_line(port, px + 2, py + 29, px + 29, py + 29, k.white);
  const uint8_t dark = k.remap[k.dark[o]];
  zoom_sq_line(port, px + 29, py + 29, px + 29, py + 2, dark);
  zoom_sq_line(port, px + 29, py + 2, px + 2, py + 2, dark);
  if (k.monochrome == 0) zoom_sq_blit(port, kPaintSpriteCity, px + 2, py + 2, k.transparent, 0);
  if ((r[6] & 1) != 0) {
    zoom_sq_blit(port, kPaintSpriteDisorder, px + 10, py + 4, k.transparent, 0);
  } else {
    char number[8];
    std::snprintf(number, sizeof number, "%d", paint_city_size(s, r));
    zoom_sq_text(port, px + 16 - zoom_text_width(number) / 2, py + 9, number, k.black);
  }
  if (paint_city_occupied(s, x, y, r)) zoom_sq_frame(port, px + 1, py + 1, px + 31, py + 31, k.black);
  if ((r[0] & 0x80) != 0) zoom_sq_blit(port, kPaintSpriteWalls, px + 2, py + 2, k.transparent, 0);
}

int32_t zoom_unit_paint(const WorldSnapshot* s, const SquarePort& port, int32_t n, int32_t slot, int32_t px,
                        int32_t py, int32_t stack_look) {
  const ZoomColourState& k = zoom_colours();
  const PaintUnit u = paint_unit(s, n, slot);
  const int32_t type = static_cast<int8_t>(u.type);
  if (type < 0 || kPaintSpriteUnits + 32 * n + type >= 320) return 0;
  const int32_t c = n == 1 ? 11 : 15;
  const int32_t index = kPaintSpriteUnits + 32 * n + type;
  const MapSprite sprite = zoom_sprite(index);
  if (stack_look != 0 && u.next != kPaintFree) zoom_sq_blit(port, index, px + 2, py + 2, k.transparent, 0);

  if ((u.status & 1) != 0 && sprite.pixels != nullptr && sprite.width * sprite.height <= 4096) {
    // A sentry in greys: the nation's two colours turned to the EGA greys in a copy.
    const uint8_t key = k.sixteen_colours != 0 && k.transparent != 255 ? kPaintSixteenKey
                        : k.transparent == 0                           ? sprite.pixels[0]
                                                                       : k.transparent;
    const PaintClip cl = paint_clip(port, px, py, px + sprite.width, py + sprite.height);
    for (int32_t y = cl.y0; y < cl.y1; ++y)
      for (int32_t x = cl.x0; x < cl.x1; ++x) {
        const int32_t i = (y - py) * sprite.width + x - px;
        uint8_t v = sprite.pixels[i];
        if (v == key) continue;
        if (v == k.dark[n & 7]) v = k.ega_nearest[8];
        else if (v == k.light[n & 7]) v = k.ega_nearest[7];
        port.pixels[static_cast<intptr_t>(y) * port.stride + x] = v;
        if (uint32_t* t = paint_tag_at(port, x, y); t != nullptr) *t = zoom_sprite_tag(sprite, i);
      }
  } else {
    zoom_sq_blit(port, index, px, py, k.transparent, 0);
  }

  // The box of the figure's opaque pixels.
  int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  if (sprite.pixels != nullptr && sprite.width > 0 && sprite.height > 0) {
    const uint8_t key = k.transparent == 0 ? sprite.pixels[0] : k.transparent;
    bx0 = sprite.width, by0 = sprite.height;
    for (int32_t y = 0; y < sprite.height; ++y)
      for (int32_t x = 0; x < sprite.width; ++x)
        if (sprite.pixels[y * sprite.width + x] != key) {
          bx0 = x < bx0 ? x : bx0, by0 = y < by0 ? y : by0;
          bx1 = x + 1 > bx1 ? x + 1 : bx1, by1 = y + 1 > by1 ? y + 1 : by1;
        }
    if (bx1 == 0) bx0 = by0 = 0;
  }

  if ((u.status & 8) != 0) zoom_sq_blit(port, kPaintSpriteFortified, px, py, k.transparent, 0);
  else if ((u.status & 4) != 0) zoom_sq_text_shadowed(port, px + 8, py + 14, "F", c);
  if (n == s->human_player && u.goto_x != kPaintFree) zoom_sq_text_shadowed(port, px + 8, py + 14, "G", c);
  if ((u.status & 0xC2) != 0 && paint_unit_domain(s, type) != 1) {
    const char letter[2] = {zoom_unit_letter(u.status, type), 0};
    if (k.monochrome == 0)
      zoom_sq_text(port, px + 8 + (k.font_ascent > 17 ? 1 : 0), py + 15, letter, k.remap[k.ega_to_system[0]]);
    zoom_sq_text(port, px + 8, py + 14, letter, k.remap[k.ega_to_system[c]]);
    zoom_sq_frame(port, px + bx0, py + by0, px + bx1, py + by1, k.grey);
  }
  return 1;
}

char zoom_unit_letter(uint8_t status, int32_t type) {
  if ((status & 0xC2) == 0) return 0;
  // Later rules win.
  char letter = 'R';
  if ((status & 0x40) != 0) letter = type == 0 ? 'I' : '?';
  if ((status & 0x80) != 0) letter = 'M';
  if ((status & 0xC0) == 0xC0) letter = 'F';
  if ((status & 0x82) == 0x82) letter = 'P';
  return letter;
}

int32_t zoom_square_paint_at(const WorldSnapshot* s, int32_t x, int32_t y, const ZoomPort& surface, int32_t px,
                             int32_t py) {
  const SquarePort port = paint_port_of(surface, Rect{px, py, px + 32, py + 32});
  zoom_square_paint(s, x, y, port, px, py);
  int32_t nation = 0;
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot >= 0) zoom_unit_paint(s, port, nation, slot, px, py, 1);
  return slot;
}

void zoom_square_paint_port(const WorldSnapshot* s, int32_t x, int32_t y, const ZoomPort& surface, int32_t px,
                            int32_t py, const Rect& clip, int32_t what) {
  const SquarePort port = paint_port_of(surface, clip);
  if ((what & 1) != 0) zoom_square_paint(s, x, y, port, px, py);
  if ((what & 2) == 0) return;
  int32_t nation = 0;
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot >= 0) zoom_unit_paint(s, port, nation, slot, px, py, 1);
}

void zoom_unit_paint_port(const WorldSnapshot* s, int32_t nation, int32_t slot, const ZoomPort& surface, int32_t px,
                          int32_t py, const Rect& clip, int32_t mode) {
  if (nation < 0 || nation > 7 || slot < 0 || slot > 127) return;
  const SquarePort port = paint_port_of(surface, clip);
  if (mode == 1) {
    const PaintUnit u = paint_unit(s, nation, slot);
    const int32_t type = static_cast<int8_t>(u.type);
    const bool sea_unit = type >= 0 && type <= 27 && paint_unit_domain(s, type) == 2;
    if (zoom_world_terrain(s, u.x, u.y) == 10 && (u.status & 1) != 0 && !sea_unit) return;
    zoom_unit_paint(s, port, nation, slot, px, py, 1);
    return;
  }
  zoom_unit_paint(s, port, nation, slot, px, py, 0);
}

int32_t zoom_city_name_label_tagged(const char* text, int32_t x, int32_t y, const ZoomPort& surface, const Rect& clip,
                                    W16TagBlock* extra) {
  const ZoomColourState& k = zoom_colours();
  const SquarePort port = paint_port_of(surface, clip);
  const int32_t w = zoom_text_width(text);
  const int32_t X = x + (300 - w) / 2, Y = y + (20 - k.font_height) / 2;
  if (k.monochrome == 0) zoom_sq_text(port, X - 133, Y + 33, text, k.remap[0], extra);
  return zoom_sq_text(port, X - 134, Y + 32, text, k.remap[k.ega_to_system[14]], extra);
}

int32_t zoom_city_name_label(const char* text, int32_t x, int32_t y, const ZoomPort& surface, const Rect& clip) {
  return zoom_city_name_label_tagged(text, x, y, surface, clip, nullptr);
}

int32_t zoom_world_city_label(const WorldSnapshot* s, int32_t i, ZoomWorldCityLabel* out) {
  *out = ZoomWorldCityLabel{};
  out->owner = -1;
  if (i < 0 || i > 127 || s->map_draw_mode != 0) return -1;
  const uint8_t* c = s->city_record(s, i);
  if (c[6] == kPaintFree || c[4] >= 80 || c[5] >= 50) return -1;
  if ((zoom_world_square_layers(s, c[4], c[5]) & 1) == 0 || zoom_world_city_at(s, c[4], c[5]) != i) return -1;
  if (c[11] > 7 || (c[11] != s->human_player && c[8] == 0)) return -1;
  const int32_t h = zoom_colours().font_height > 0 ? zoom_colours().font_height : 14;
  if ((c[6] & 1) == 0) {
    char number[8];
    std::snprintf(number, sizeof number, "%d", paint_city_size(s, c));
    const int32_t width = zoom_text_width(number);
    out->number_shown = 1;
    out->number_top = 9;
    out->number_left = 16 - width / 2;
    out->number_right = out->number_left + width;
    out->number_bottom = h + 9;
  }
  out->name_width = zoom_text_width(s->city_name(s, c[22]));
  out->name_top = (20 - h) / 2 + 32;
  out->name_height = h + 1;
  out->owner = c[11];
  return out->owner;
}

void zoom_world_square_summary(const WorldSnapshot* s, int32_t x, int32_t y, ZoomSquareSummary* out) {
  *out = ZoomSquareSummary{};
  if ((s->viewer_mask & s->seen_byte(s, x * 50 + y)) == 0) {
    out->hidden = 1;
    return;
  }
  out->key = zoom_world_terrain_key(s, x, y);
  out->terrain = static_cast<int16_t>(zoom_world_terrain(s, x, y));
  if (s->map_draw_mode != 2) out->unexplored_edges = paint_edges(s, x, y);
  const int32_t city = paint_city_shown(s, x, y);
  if (city >= 0) {
    const uint8_t* c = s->city_record(s, city);
    out->has_city = 1;
    out->city_owner = c[11];
    out->city_size = static_cast<uint8_t>(paint_city_size(s, c));
    out->city_flags = static_cast<uint8_t>(((c[6] & 1) != 0 ? 1 : 0) | (paint_city_occupied(s, x, y, c) ? 2 : 0) |
                                           ((c[0] & 0x80) != 0 ? 4 : 0));
    out->city_colour = zoom_colours().remap[zoom_colours().dark[c[11]]];
  }
  int32_t nation = 0;
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot < 0) return;
  const PaintUnit u = paint_unit(s, nation, slot);
  out->unit_nation = static_cast<uint8_t>(nation + 1);
  out->unit_type = u.type;
  out->unit_status = u.status;
  out->unit_flags =
      static_cast<uint8_t>((u.next != kPaintFree ? 2 : 0) | (nation == s->human_player && u.goto_x != kPaintFree ? 1 : 0));
}

void zoom_paint_square_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py, const Rect* clip,
                               int32_t flags, ZoomSquareLooks* looks) {
  ZoomSquareLooks met{-1, -1};
  if (target != nullptr && target->pixels != nullptr && clip != nullptr) {
    zoom_sprites_refresh();
    const WorldSnapshot* s = zoom_world_refresh();
    const SquarePort port = paint_port_of(*target, *clip);
    if ((flags & kZoomPaintTerrain) != 0) {
      zoom_square_paint(s, x, y, port, px, py);
      const int32_t city = paint_city_shown(s, x, y);
      if (city >= 0) {
        const int32_t owner = s->city_record(s, city)[11];
        met.city_look = owner << 1 | (owner == s->human_player ? 1 : 0);
      }
    }
    int32_t nation = 0;
    const int32_t slot = (flags & kZoomPaintUnits) != 0 ? zoom_world_top_unit(s, x, y, &nation) : -1;
    if (slot >= 0 && zoom_unit_paint(s, port, nation, slot, px, py, 1) != 0) {
      const int32_t type = s->unit_record(s, nation, slot)[3] & 63;
      met.unit_look = (nation << 6 | type) << 1 | (nation == s->human_player ? 1 : 0);
    }
  }
  if (looks != nullptr) *looks = met;
}
