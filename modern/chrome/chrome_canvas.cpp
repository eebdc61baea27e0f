/*
 * Draws bevels, pictures, tiles and text into a canvas that shows the game's picture at another
 * scale. Shapes, pictures and glyphs end in chrome_plot, which maps the canvas pixel back to a
 * game pixel and draws only where that pixel's tag and layer allow it; tiling makes the same test
 * but stores its pixels itself. ChromeCanvas carries the state they share: the target, the clip,
 * the last ownership answers and the dirty rectangle. The remaining functions read instead of
 * draw: they rebuild text runs from glyph tags and find the texture for a material tag.
 */
#include "modern/chrome/chrome_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "modern/chrome/chrome_scan.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_query.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_reader.h"
#include "modern/pack/pack_regions.h"

// The ownership test and chrome_tag_callback read tags through this pointer, so replacing it
// changes both. It is called without a null check.
uint32_t (*chrome_tag_source)(int32_t x, int32_t y) = compose_tag_at;

namespace {

// The top three bits of a tag are its kind and bits 23 to 28 the element. Only elements 32 to 36
// of kind 5 count here.
bool chrome_canvas_popup_tag(uint32_t tag) {
  const uint32_t element = tag >> 23 & 0x3F;
  return (tag >> 29) == 5 && element >= 32 && element <= 36;
}

// Maps the centre of a canvas pixel to the game column under it; doubling both sides keeps the
// half pixel in integers. With src_w 640, out_w 1280 and out_x 0, x = 3 gives 640 * 7 / 2560 =
// 1.75, so column 1. The floor matters left of the picture: x = -1 gives column -1, where
// truncation would give 0.
int32_t chrome_canvas_game_x(const ViewMapping* m, int32_t x) {
  return static_cast<int32_t>(chrome_floor_div(int64_t{m->src_w} * (2 * (int64_t{x} - m->out_x) + 1),
                                               2 * int64_t{m->out_w}));
}
int32_t chrome_canvas_game_y(const ViewMapping* m, int32_t y) {
  return static_cast<int32_t>(chrome_floor_div(int64_t{m->src_h} * (2 * (int64_t{y} - m->out_y) + 1),
                                               2 * int64_t{m->out_h}));
}

// A scratch buffer has its own origin and pitch, while the canvas starts at 0, 0 with its width as
// pitch. Nothing is checked here, so the caller must have cut x and y first.
uint32_t* chrome_canvas_target(ChromeCanvas* c, int32_t x, int32_t y) {
  if (c->scratch != nullptr)
    return c->scratch + static_cast<int64_t>(y - c->scratch_y) * c->scratch_pitch + (x - c->scratch_x);
  return c->pixels + static_cast<int64_t>(y) * c->width + x;
}

// The bands of a bevel and the frame's rings go through here: cut, then every pixel plotted.
void chrome_canvas_band(ChromeCanvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  chrome_fill_rect(c, Rect{x0, y0, x1, y1}, colour, 255);
}

// Letters of an 8-bit Latin character set: from 0xC0 up everything counts except the
// multiplication sign 0xD7 and the division sign 0xF7.
bool chrome_canvas_letter(uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7);
}

// The tiling's column tables, kept between calls and grown for a wider rectangle.
std::vector<int32_t> chrome_tile_game_columns, chrome_tile_image_columns;

}  // namespace

// The canvas keeps the pixel and mapping pointers without owning them, so both must outlive it.
// The -1 in the two results means that no answer is cached yet, and -1 as layer turns the layer
// test off; a zero would be a real value in each of these fields.
ChromeCanvas chrome_canvas_make(uint32_t* pixels, int32_t width, int32_t height, const ViewMapping* mapping) {
  ChromeCanvas c{};
  c.pixels = pixels;
  c.width = width;
  c.height = height;
  c.mapping = mapping;
  c.clip = Rect{0, 0, width, height};
  c.layer = c.second_layer = -1;
  c.hit_result = c.cover_result = -1;
  return c;
}

// C++ division cuts toward zero, so a quotient with a remainder and operands of unlike sign is one
// too high: -1 / 4 gives 0 and is corrected to -1. The divisor must not be 0.
int64_t chrome_floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int32_t chrome_rect_empty(const Rect* r) { return r->x0 >= r->x1 || r->y0 >= r->y1 ? 1 : 0; }

// Cuts to the canvas as well as to the clip, so a clip reaching past the pixels does no harm. The
// rectangle is changed even when nothing is left and 0 is returned.
int32_t chrome_clip_rect(const ChromeCanvas* c, Rect* r) {
  r->x0 = std::max({r->x0, c->clip.x0, 0});
  r->y0 = std::max({r->y0, c->clip.y0, 0});
  r->x1 = std::min({r->x1, c->clip.x1, c->width});
  r->y1 = std::min({r->y1, c->clip.y1, c->height});
  return chrome_rect_empty(r) == 0 ? 1 : 0;
}

void chrome_dirty_add(ChromeCanvas* c, Rect r) {
  if (chrome_rect_empty(&r) != 0) return;
  // An empty dirty rectangle is replaced, not joined, so that its zero corner cannot stretch the
  // area to the canvas origin.
  if (c->dirty.x0 >= c->dirty.x1) {
    c->dirty = r;
    return;
  }
  host_rect_union(&c->dirty, r);
}

// Turns a screen point into the game point of the layer shown there, or returns 0 where no layer
// is hit. Without layers the two are the same.
int32_t chrome_map_point(ChromeCanvas* c, int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  if (c->layered == 0) {
    *gx = x;
    *gy = y;
    return 1;
  }
  // The last answer is kept, a miss included, until another point is asked. It therefore holds
  // only while the layers stay as they were when it was taken.
  if (c->hit_result < 0 || c->hit_x != x || c->hit_y != y) {
    int32_t sx = 0, sy = 0, layer = -1;
    c->hit_x = x;
    c->hit_y = y;
    c->hit_result = compose_layer_hit(x, y, -1, &sx, &sy, &layer) != 0 ? 1 : 0;
    c->hit_gx = sx;
    c->hit_gy = sy;
  }
  *gx = c->hit_gx;
  *gy = c->hit_gy;
  return c->hit_result;
}

// Decides whether a game pixel may be drawn over. On an enlarged picture several neighbouring
// canvas pixels share one game pixel, so remembering the last answer spares them the layer and tag
// lookups.
int32_t chrome_owns_pixel(ChromeCanvas* c, int32_t x, int32_t y) {
  if (c->cover_result >= 0 && c->cover_x == x && c->cover_y == y && c->cover_layer == c->layer)
    return c->cover_result;
  c->cover_x = x;
  c->cover_y = y;
  c->cover_layer = c->layer;
  // Refusal is stored first, so each early return below leaves a valid cached 0.
  c->cover_result = 0;
  int32_t gx = x, gy = y;
  if (c->layered != 0 && chrome_map_point(c, x, y, &gx, &gy) == 0) return 0;
  // Scratch drawing records which game pixels its result depends on. This comes before the popup
  // and layer tests because a refused pixel shaped the result too.
  if (c->scratch_on != 0) {
    if (c->source_extent.x0 >= c->source_extent.x1) {
      c->source_extent = Rect{gx, gy, gx + 1, gy + 1};
    } else {
      host_rect_extend(&c->source_extent, gx, gy, gx + 1, gy + 1);
    }
  }
  if (chrome_canvas_popup_tag(chrome_tag_source(gx, gy))) {
    c->popup_seen = 1;
    return 0;
  }
  // The layer under the pixel must be the canvas's own or, where one is set, its second layer.
  if (c->layer >= 0) {
    const int32_t under = chrome_layer_at(gx, gy);
    if (under != c->layer && (c->second_layer < 0 || under != c->second_layer)) return 0;
  }
  c->cover_result = 1;
  return 1;
}

// The bounds test comes before the mapping, so a pixel that passes may be handed to
// chrome_canvas_target without a further check.
int32_t chrome_owns_canvas_pixel(ChromeCanvas* c, int32_t x, int32_t y) {
  if (x < c->clip.x0 || x >= c->clip.x1 || y < c->clip.y0 || y >= c->clip.y1 || x < 0 || y < 0 || x >= c->width ||
      y >= c->height)
    return 0;
  return chrome_owns_pixel(c, chrome_canvas_game_x(c->mapping, x), chrome_canvas_game_y(c->mapping, y));
}

void chrome_plot(ChromeCanvas* c, int32_t x, int32_t y, uint32_t colour, int32_t coverage) {
  // Leaves before the ownership test, so a pixel with no coverage adds nothing to source_extent
  // and does not set popup_seen.
  if (coverage <= 0) return;
  if (chrome_owns_canvas_pixel(c, x, y) == 0) return;
  uint32_t* p = chrome_canvas_target(c, x, y);
  // A scratch value above 0xFFFFFF has bits beyond the 24 of a colour. Blending mixes its low bits
  // in and clears the high ones, so the flag is the only trace left of it.
  if (c->scratch_on != 0 && coverage < 255 && *p > 0xFFFFFF) c->overwrite = 1;
  if (coverage >= 255) {
    *p = colour & 0xFFFFFF;
  } else {
    const uint32_t old = *p, k = static_cast<uint32_t>(coverage);
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
      const uint32_t o = old >> shift & 0xFF, n = colour >> shift & 0xFF;
      // Adding 127 rounds the blend to the nearest step. Old 100, new 200 and coverage 64 give
      // (19100 + 12800 + 127) / 255 = 125.
      out |= ((o * (255 - k) + n * k + 127) / 255) << shift;
    }
    *p = out;
  }
  chrome_dirty_add(c, Rect{x, y, x + 1, y + 1});
}

// Cutting first bounds the loops by the visible area; each pixel still passes the ownership test.
// With partial coverage a second fill of the same area blends again.
void chrome_fill_rect(ChromeCanvas* c, Rect r, uint32_t colour, int32_t coverage) {
  if (chrome_clip_rect(c, &r) == 0) return;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) chrome_plot(c, x, y, colour, coverage);
}

// Two rings, each w thick. The dark bands come after the light ones and so take the top right and
// bottom left corners, which both colours cover. With w = 2 on a rectangle from 0 to 20, the outer
// ring takes columns 0-1 and 18-19, the inner one 2-3 and 16-17.
void chrome_bevel(ChromeCanvas* c, Rect r, int32_t w, uint32_t light, uint32_t inner, uint32_t dark) {
  w = std::max(w, 1);
  chrome_canvas_band(c, r.x0, r.y0, r.x1, r.y0 + w, light);
  chrome_canvas_band(c, r.x0, r.y0, r.x0 + w, r.y1, light);
  chrome_canvas_band(c, r.x0, r.y1 - w, r.x1, r.y1, dark);
  chrome_canvas_band(c, r.x1 - w, r.y0, r.x1, r.y1, dark);
  chrome_canvas_band(c, r.x0 + w, r.y0 + w, r.x1 - w, r.y0 + 2 * w, inner);
  chrome_canvas_band(c, r.x0 + w, r.y0 + w, r.x0 + 2 * w, r.y1 - w, inner);
  chrome_canvas_band(c, r.x0 + w, r.y1 - 2 * w, r.x1 - w, r.y1 - w, inner);
  chrome_canvas_band(c, r.x1 - 2 * w, r.y0 + w, r.x1 - w, r.y1 - w, inner);
}

void chrome_bevel_std(ChromeCanvas* c, Rect r, int32_t w) {
  chrome_bevel(c, r, w, kChromeBevelLight, kChromeBevelMiddle, kChromeBevelDark);
}

// Fits the picture into r with its proportions kept, centred, and samples it bilinearly. In flags,
// 1 mirrors left to right, 2 mirrors top to bottom and 4 draws it greyed and darkened. A picture
// that cannot be had draws nothing.
void chrome_draw_image(ChromeCanvas* c, Rect r, int32_t image, int32_t flags, int32_t coverage) {
  if (image < 0 || chrome_rect_empty(&r) != 0) return;
  Rect cut = r;
  if (chrome_clip_rect(c, &cut) == 0) return;
  PackImage im{};
  if (pack_image(image, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0) return;
  const int32_t rw = r.x1 - r.x0, rh = r.y1 - r.y0;
  double s = std::min(static_cast<double>(rh) / im.height, static_cast<double>(rw) / im.width);
  int32_t n = 0;
  // Four samples cannot stand for a strong reduction, so halved variants take over part of it and
  // s grows to match. A 256-pixel square in a 48-pixel one starts at s = 0.1875 and ends with n =
  // 2 and s = 0.75.
  while (1.0 / s >= 2.0 && n < 11) {
    s *= 2.0;
    ++n;
  }
  if (n > 0 && (pack_image_scaled(image, n, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0))
    return;
  const int32_t dw = static_cast<int32_t>(std::floor(im.width * s + 0.5));
  const int32_t dh = static_cast<int32_t>(std::floor(im.height * s + 0.5));
  const int32_t ox = r.x0 + (rw - dw) / 2, oy = r.y0 + (rh - dh) / 2;
  // The sampling below measures from ox and oy, not from the cut area, so a clip hides part of the
  // picture without shifting it.
  Rect area{ox, oy, ox + dw, oy + dh};
  if (chrome_clip_rect(c, &area) == 0) return;
  for (int32_t y = area.y0; y < area.y1; ++y)
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const double u = (x - ox + 0.5) / s - 0.5, v = (y - oy + 0.5) / s - 0.5;
      const double fu = std::floor(u), fv = std::floor(v);
      const double du = u - fu, dv = v - fv;
      double weight = 0, sum[3] = {0, 0, 0};
      for (int32_t k = 0; k < 4; ++k) {
        int32_t px = std::clamp(static_cast<int32_t>(fu) + (k & 1), 0, im.width - 1);
        int32_t py = std::clamp(static_cast<int32_t>(fv) + (k >> 1), 0, im.height - 1);
        // Mirroring comes after the clamp, so the weights still fit their neighbours and the edge
        // pixels repeat on the mirrored side as well.
        if ((flags & 1) != 0) px = im.width - 1 - px;
        if ((flags & 2) != 0) py = im.height - 1 - py;
        const uint32_t p = im.pixels[static_cast<int64_t>(py) * im.width + px];
        // Colour is weighted by alpha, so a transparent neighbour does not tint the edge. Opaque
        // red beside clear black at equal shares gives a weight of 0.5 and a sum of 127.5, hence
        // full red at half coverage.
        const double w = ((k & 1) != 0 ? du : 1 - du) * ((k >> 1) != 0 ? dv : 1 - dv) * (p >> 24) / 255.0;
        weight += w;
        sum[0] += w * (p >> 16 & 0xFF);
        sum[1] += w * (p >> 8 & 0xFF);
        sum[2] += w * (p & 0xFF);
      }
      // Also keeps the division below away from a zero weight.
      if (weight <= 0.001) continue;
      int32_t ch[3];
      for (int32_t i = 0; i < 3; ++i) ch[i] = static_cast<int32_t>(sum[i] / weight + 0.5);
      if ((flags & 4) != 0) {
        // The grey weights add up to 256, as do 216 and 40, which leave a little of the colour in;
        // 190 / 256 then darkens it. White becomes 189, and pure red becomes 76, 48, 48.
        const int32_t grey = (77 * ch[0] + 150 * ch[1] + 29 * ch[2]) >> 8;
        for (int32_t& v2 : ch) v2 = ((((grey * 216 + v2 * 40) >> 8) * 190 + 128) >> 8);
      }
      const uint32_t colour = static_cast<uint32_t>(ch[0]) << 16 | static_cast<uint32_t>(ch[1]) << 8 |
                              static_cast<uint32_t>(ch[2]);
      chrome_plot(c, x, y, colour, static_cast<int32_t>(std::lround(coverage * weight)));
    }
}

// One picture of the top left corner serves all four: it is mirrored across for the right side,
// down for the bottom and both ways for the bottom right. Corners under 4 pixels are left out.
void chrome_image_corners(ChromeCanvas* c, Rect r, int32_t image, int32_t b) {
  if (image < 0 || b < 4) return;
  chrome_draw_image(c, Rect{r.x0, r.y0, r.x0 + b, r.y0 + b}, image, 0, 255);
  chrome_draw_image(c, Rect{r.x1 - b, r.y0, r.x1, r.y0 + b}, image, 1, 255);
  chrome_draw_image(c, Rect{r.x1 - b, r.y1 - b, r.x1, r.y1}, image, 3, 255);
  chrome_draw_image(c, Rect{r.x0, r.y1 - b, r.x0 + b, r.y1}, image, 2, 255);
}

// Puts the corners down, then joins them with edges whose colours come from the middle column and
// middle row of the same picture. Each side of r must have room for two corners, or nothing is
// drawn.
void chrome_image_frame(ChromeCanvas* c, Rect r, int32_t image, int32_t b) {
  if (image < 0 || b < 4 || r.x1 - r.x0 < 2 * b || r.y1 - r.y0 < 2 * b) return;
  PackImage im{};
  if (pack_image(image, &im) != 0 || im.pixels == nullptr || im.width < 2 || im.height < 2) return;
  chrome_image_corners(c, r, image, b);
  // The corners may have decoded a variant; the edges sample the picture itself.
  if (pack_image(image, &im) != 0 || im.pixels == nullptr) return;
  for (int32_t k = 0; k < b / 2; ++k) {
    // Steps through the picture at the corners' scale, taking pixel centres. With a width of 64
    // and b = 16, k from 0 to 7 reads positions 2 to 30, the outer half of the picture.
    const int32_t t = static_cast<int32_t>((k + 0.5) * im.width / b);
    const uint32_t across = im.pixels[static_cast<int64_t>(std::min(t, im.height - 1)) * im.width + im.width / 2];
    const uint32_t down = im.pixels[static_cast<int64_t>(im.height / 2) * im.width + std::min(t, im.width - 1)];
    if ((across >> 24) != 0)
      for (int32_t x = r.x0 + b; x < r.x1 - b; ++x) {
        chrome_plot(c, x, r.y0 + k, across, static_cast<int32_t>(across >> 24));
        chrome_plot(c, x, r.y1 - k - 1, across, static_cast<int32_t>(across >> 24));
      }
    if ((down >> 24) != 0)
      for (int32_t y = r.y0 + b; y < r.y1 - b; ++y) {
        chrome_plot(c, r.x0 + k, y, down, static_cast<int32_t>(down >> 24));
        chrome_plot(c, r.x1 - k - 1, y, down, static_cast<int32_t>(down >> 24));
      }
  }
}

// The inverse of chrome_canvas_game_x for edges: the first canvas pixel whose centre lies at or
// past game edge x. At double size x = 1 gives ceil(2 - 0.5) = 2, and pixel 2 is the first that
// maps back to column 1.
int32_t chrome_x_to_canvas(const ViewMapping* m, int32_t x) {
  return m->out_x + static_cast<int32_t>(std::ceil(static_cast<double>(x) * m->out_w / m->src_w - 0.5));
}
int32_t chrome_y_to_canvas(const ViewMapping* m, int32_t y) {
  return m->out_y + static_cast<int32_t>(std::ceil(static_cast<double>(y) * m->out_h / m->src_h - 0.5));
}

// Both edges follow one rule, so rectangles that touch in the game touch on the canvas too,
// without gap or overlap.
void chrome_rect_frame_to_canvas(Rect* out, const ViewMapping* m, Rect r) {
  *out = Rect{chrome_x_to_canvas(m, r.x0), chrome_y_to_canvas(m, r.y0), chrome_x_to_canvas(m, r.x1),
              chrome_y_to_canvas(m, r.y1)};
}

void chrome_rect_to_canvas(Rect* out, const ChromeCanvas* c, Rect r) {
  chrome_rect_frame_to_canvas(out, c->mapping,
                              Rect{r.x0 + c->origin_x, r.y0 + c->origin_y, r.x1 + c->origin_x, r.y1 + c->origin_y});
}

// Sets glyphs with their capitals size canvas pixels high, the baseline at the given height. A
// canvas pixel's coverage is the mean alpha of the atlas area beneath it, so fractional positions
// and sizes need no rounding.
void chrome_draw_text(ChromeCanvas* c, const TextAtlas* atlas, const uint32_t* codes, int32_t count, double pen_x,
                      double baseline, double size, uint32_t colour) {
  if (atlas == nullptr || atlas->glyph_count == 0) return;
  const int32_t cap = chrome_atlas_cap_height(atlas);
  if (cap <= 0) return;  // no finite scale: no text
  const double v = size / cap;
  for (int32_t i = 0; i < count; ++i) {
    const TextAtlasGlyph* g = mtext_glyph_find(atlas, codes[i]);
    if (g == nullptr) {
      // A space without a glyph still moves the pen; another missing character takes no room.
      // chrome_text_width follows the same rule and has to change with this one.
      if (codes[i] == 32) pen_x += 0.3 * size;
      continue;
    }
    const double left = pen_x + g->x_offset * v, top = baseline - atlas->ascent * v + g->y_offset * v;
    const double right = left + g->w * v, bottom = top + g->h * v;
    const int32_t kx0 = std::max(static_cast<int32_t>(std::floor(left)), c->clip.x0);
    const int32_t kx1 = std::min(static_cast<int32_t>(std::ceil(right)), c->clip.x1);
    const int32_t ky0 = std::max(static_cast<int32_t>(std::floor(top)), c->clip.y0);
    const int32_t ky1 = std::min(static_cast<int32_t>(std::ceil(bottom)), c->clip.y1);
    // The area of one canvas pixel in atlas pixels. At v = 0.5 it is 4, so one full texel of 255
    // under the pixel gives 255 / 4, rounded to 64. Parts outside the glyph add nothing but still
    // count in the area, which softens the edges.
    const double area = 1.0 / (v * v);
    for (int32_t j = ky0; j < ky1; ++j) {
      const double fy0 = (j - top) / v, fy1 = (j + 1 - top) / v;
      for (int32_t k = kx0; k < kx1; ++k) {
        const double fx0 = (k - left) / v, fx1 = (k + 1 - left) / v;
        double sum = 0;
        const int32_t gy0 = std::max(static_cast<int32_t>(std::floor(fy0)), 0);
        const int32_t gy1 = std::min(static_cast<int32_t>(std::ceil(fy1)), static_cast<int32_t>(g->h));
        const int32_t gx0 = std::max(static_cast<int32_t>(std::floor(fx0)), 0);
        const int32_t gx1 = std::min(static_cast<int32_t>(std::ceil(fx1)), static_cast<int32_t>(g->w));
        for (int32_t gy = gy0; gy < gy1; ++gy) {
          const double oy = std::min(fy1, gy + 1.0) - std::max(fy0, static_cast<double>(gy));
          if (oy <= 0) continue;
          const uint8_t* row = atlas->alpha + static_cast<int64_t>(g->y + gy) * atlas->width + g->x;
          for (int32_t gx = gx0; gx < gx1; ++gx) {
            const double ox = std::min(fx1, gx + 1.0) - std::max(fx0, static_cast<double>(gx));
            if (ox > 0) sum += row[gx] * ox * oy;
          }
        }
        if (sum <= 0) continue;
        const double mean = sum / area;
        chrome_plot(c, k, j, colour, mean > 255 ? 255 : static_cast<int32_t>(mean + 0.5));
      }
    }
    pen_x += g->advance * v;
  }
}

double chrome_text_width(const TextAtlas* atlas, const uint32_t* codes, int32_t count, double size) {
  const int32_t cap = atlas != nullptr ? chrome_atlas_cap_height(atlas) : 0;
  double w = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TextAtlasGlyph* g = mtext_glyph_find(atlas, codes[i]);
    if (g == nullptr) {
      if (codes[i] == 32) w += 0.3 * size;
    } else if (cap > 0) {
      w += g->advance * size / cap;
    }
  }
  return w;
}

// Repeats a picture across r, with the pattern fixed to the origin and not to r, so separately
// drawn rectangles sharing an origin and scale continue one pattern. Picture alpha is ignored.
void chrome_tile_image(ChromeCanvas* c, Rect r, int32_t image, int32_t origin_x, int32_t origin_y, double scale) {
  if (image < 0 || chrome_clip_rect(c, &r) == 0) return;
  int32_t steps = 0;
  // Halved variants take over strong reductions, since only one picture pixel is read per canvas
  // pixel. A scale of 0.3 becomes 0.6 with one step.
  while (scale < 0.5 && steps < 11) {
    scale *= 2;
    ++steps;
  }
  PackImage im{};
  const int32_t got = steps > 0 ? pack_image_scaled(image, steps, &im) : pack_image(image, &im);
  if (got != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0) return;
  const int32_t w = r.x1 - r.x0;
  // Both tables grow together, so testing one is enough. They are shared by all canvases, so two
  // calls must not run at the same time.
  if (static_cast<int32_t>(chrome_tile_game_columns.size()) < w) {
    chrome_tile_game_columns.resize(static_cast<size_t>(w));
    chrome_tile_image_columns.resize(static_cast<size_t>(w));
  }
  int32_t* game_columns = chrome_tile_game_columns.data();
  int32_t* image_columns = chrome_tile_image_columns.data();
  for (int32_t i = 0; i < w; ++i) {
    const int32_t x = r.x0 + i;
    game_columns[i] = chrome_canvas_game_x(c->mapping, x);
    // The remainder keeps the sign of its dividend, so positions left of the origin are brought
    // back into the picture below: at scale 1 and width 64, three pixels left gives -3 and then
    // column 61.
    const int64_t ic = static_cast<int64_t>(std::floor((x - origin_x) / scale)) % im.width;
    image_columns[i] = static_cast<int32_t>(ic < 0 ? ic + im.width : ic);
  }
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const int32_t gy = chrome_canvas_game_y(c->mapping, y);
    int64_t ir = static_cast<int64_t>(std::floor((y - origin_y) / scale)) % im.height;
    if (ir < 0) ir += im.height;
    const uint32_t* row = im.pixels + ir * im.width;
    bool stored = false;
    for (int32_t i = 0; i < w; ++i) {
      // r is already cut and the game columns are known, so this asks for ownership directly
      // instead of mapping every pixel again as chrome_plot would.
      if (chrome_owns_pixel(c, game_columns[i], gy) == 0) continue;
      *chrome_canvas_target(c, r.x0 + i, y) = row[image_columns[i]] & 0xFFFFFF;
      stored = true;
    }
    // The whole row span is marked once anything in it was stored, which may include pixels left
    // untouched.
    if (stored) chrome_dirty_add(c, Rect{r.x0, y, r.x1, y + 1});
  }
}

// Projects the point on the line and holds t within the segment. From 0, 0 to 10, 0 the point 13,
// 4 has t = 1.3, cut to 1, and so lies 5 away. A segment of no length is measured as its first
// point.
double chrome_segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Gives chrome_tag_source the signature of a ChromeTagReader; the context is not used.
uint32_t chrome_tag_callback(void*, int32_t x, int32_t y) { return chrome_tag_source(x, y); }

// Rebuilds text from glyph tags in three steps: collect glyphs by origin and character, drop the
// unwanted ones, then join the rest row by row into runs. Returns the number of runs, at most
// capacity.
int32_t chrome_read_text_runs(ChromeTagReader reader, void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              int32_t gap, TextRun* runs, int32_t capacity) {
  if (reader == nullptr || runs == nullptr || capacity <= 0 || x0 >= x1 || y0 >= y1) return 0;
  struct Seen {
    int32_t ox, oy, font, left, right, inside;
    uint8_t ch;
  };
  static constexpr int32_t kMax = 512;
  std::vector<Seen> glyphs;
  glyphs.reserve(kMax);
  size_t last = SIZE_MAX;
  // A tag holds its pixel's offset from the glyph origin, up to 31 across and 63 down. Scanning
  // that much further finds the full width of glyphs that start inside, so the reader must accept
  // points beyond x1 and y1.
  for (int32_t y = y0; y < y1 + 63; ++y)
    for (int32_t x = x0; x < x1 + 31; ++x) {
      const uint32_t tag = reader(context, x, y);
      if ((tag >> 29) != 3) continue;
      const int32_t ox = x - static_cast<int32_t>(tag >> 6 & 0x1F), oy = y - static_cast<int32_t>(tag & 0x3F);
      if (ox < x0 || ox >= x1 || oy < y0 || oy >= y1) continue;
      const auto ch = static_cast<uint8_t>(tag >> 11 & 0xFF);
      const int32_t font = static_cast<int32_t>(tag >> 19 & 0x3F);
      const int32_t inside = x >= x0 && x < x1 && y >= y0 && y < y1 ? 1 : 0;
      // A glyph's pixels come in runs along a row: the last one found is asked first.
      const auto same = [&](const Seen& g) { return g.ox == ox && g.oy == oy && g.ch == ch; };
      auto it = last < glyphs.size() && same(glyphs[last]) ? glyphs.begin() + static_cast<ptrdiff_t>(last)
                                                           : std::find_if(glyphs.begin(), glyphs.end(), same);
      if (it != glyphs.end()) {
        last = static_cast<size_t>(it - glyphs.begin());
        it->left = std::min(it->left, x);
        it->right = std::max(it->right, x);
        it->inside |= inside;
      } else if (static_cast<int32_t>(glyphs.size()) < kMax) {
        last = glyphs.size();
        glyphs.push_back(Seen{ox, oy, font, x, x, inside, ch});
      }
    }
  // A glyph with its origin in the rectangle but no pixel of its own there is not wanted.
  // Character 0 marks it as removed from here on.
  for (Seen& g : glyphs)
    if (g.inside == 0) g.ch = 0;
  // Of equal glyphs in one font at most a pixel apart, the one further right or down stays. The
  // marks are kept aside so that the outcome does not depend on order: in a chain of three, the
  // first two go even if the second is judged first.
  std::vector<uint8_t> dropped(glyphs.size(), 0);
  for (size_t i = 0; i < glyphs.size(); ++i)
    for (size_t k = 0; k < glyphs.size() && dropped[i] == 0; ++k) {
      const int32_t dx = glyphs[k].ox - glyphs[i].ox, dy = glyphs[k].oy - glyphs[i].oy;
      if (k != i && glyphs[i].ch != 0 && glyphs[k].ch == glyphs[i].ch && glyphs[k].font == glyphs[i].font &&
          dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1 && (dx | dy) != 0)
        dropped[i] = 1;
    }
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (dropped[i] != 0) glyphs[i].ch = 0;
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const Seen& a, const Seen& b) { return a.oy != b.oy ? a.oy < b.oy : a.ox < b.ox; });
  int32_t n = 0;
  for (const Seen& g : glyphs) {
    if (g.ch == 0) continue;
    TextRun* run = n > 0 ? &runs[n - 1] : nullptr;
    // A new run starts on another row or after more than gap empty columns. right is one past the
    // last pixel, so a left equal to it means touching glyphs.
    if (run == nullptr || g.oy != run->y || g.left > run->right + gap || g.ox < run->x) {
      if (n == capacity) break;
      run = &runs[n++];
      *run = TextRun{};
      run->x = g.ox;
      run->y = g.oy;
      run->font = g.font;
      run->right = g.ox;
    } else if (run->length < 64 &&
               (g.left > run->right + 3 ||
                (chrome_canvas_letter(static_cast<uint8_t>(run->text[run->length - 1])) &&
                 chrome_canvas_letter(g.ch) && g.ox > run->right + 2))) {
      // A gap above 3 pixels makes a space; between two letters an origin more than 2 past right
      // is enough. With right at 50, a letter starting at 53 gets one, while a digit there does
      // not.
      run->text[run->length++] = ' ';
    }
    // Text beyond 64 characters is cut off, but right still moves on, so the run keeps its full
    // width.
    if (run->length < 64) run->text[run->length++] = static_cast<char>(g.ch);
    run->right = g.right + 1;
  }
  return n;
}

// Three answers: 0 for a look with several frames, -1 for one without a usable picture, 1 for a
// single picture. chrome_material_texture stops on 0 but looks further on -1.
int32_t chrome_anim_single_image(const PackLook* look) {
  if (look->frames.count > 1) return 0;
  PackImage im{};
  if (look->file < 0 || pack_image(look->file, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0)
    return -1;
  return 1;
}

uint8_t chrome_game_pixel(int32_t x, int32_t y) { return compose_game_pixel(x, y); }

// Finds the picture for a material tag: first the entry for its palette colour, then the pack's
// rules in order. On 0 the scales are not set; on 1 they are the game pixels covered by one canvas
// pixel, times the look's own scale.
int32_t chrome_material_texture(const ChromeCanvas* c, uint32_t tag, int32_t x, int32_t y, PackImage* out,
                                double* scale_x, double* scale_y) {
  const PackState* pack = pack_get();
  if ((tag >> 29) != kProvKindMaterial || pack == nullptr) return 0;
  const int32_t palette = static_cast<int32_t>(tag & 0xFF);
  const PackLook* taken = nullptr;
  const int32_t m = pack->material_by_colour[palette];
  if (m >= 0) {
    const PackMaterial& entry = pack->material_entries[m];
    const int32_t single = chrome_anim_single_image(&entry.look);
    if (single == 0) return 0;
    if (single == 1 && entry.match_colour == 0) taken = &entry.look;
    // An entry with match_colour set ends the search, so no rule is tried in its place.
    if (single == 1 && entry.match_colour != 0) return 0;
  }
  if (taken == nullptr) {
    const char* label = pack_region_class(pack_region_at(x, y));
    for (int32_t i = 0; i < pack->rule_count && taken == nullptr; ++i) {
      const PackRule& rule = pack->rules[i];
      // An index or kind of -1 and an empty window class match everything. The first matching rule
      // with a usable picture wins, so the order of the rules decides.
      if ((rule.kind != -1 && rule.kind != kProvKindMaterial) || (rule.index != -1 && rule.index != palette) ||
          (rule.window_class[0] != 0 && std::strcmp(rule.window_class, label != nullptr ? label : "") != 0))
        continue;
      const int32_t single = chrome_anim_single_image(&rule.look);
      if (single == 0) return 0;
      if (single == 1) taken = &rule.look;
    }
  }
  if (taken == nullptr || taken->blend == 2 || taken->blend == 3) return 0;
  if (pack_image(taken->file, out) != 0) return 0;
  const ViewMapping* v = c->mapping;
  *scale_x = static_cast<double>(v->src_w) / v->out_w * (taken->scale_x > 0 ? taken->scale_x : 1.0);
  *scale_y = static_cast<double>(v->src_h) / v->out_h * (taken->scale_y > 0 ? taken->scale_y : 1.0);
  return 1;
}
