/*
 * Paints a dialog's parts over the presented frame, using the boxes and labels already collected
 * in chrome_scene. Boxes are in game coordinates and go through chrome_rect_to_canvas before any
 * size is derived, so text and bevels are laid out in canvas pixels. chrome_draw_dialog sets the
 * painting order, and later parts cover earlier ones. The heading pass also borrows the shared
 * chrome_scene_scratch buffers for its masks, so their contents last only until another user fills
 * them. chrome_draw_frame_corners is a separate entry that needs only a canvas and a frame.
 */
#include "modern/chrome/chrome_dialog_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "modern/chrome/chrome_style.h"
#include "modern/pack/pack_reader.h"

namespace {

constexpr uint32_t kChromeDialogInk = 0xECE4CD;
constexpr uint32_t kChromeDialogChevron = 0xD6BE87;
constexpr uint32_t kChromeDialogCornerFill = 0xA78D58;
constexpr int32_t kChromeDialogHeadingMaterial = 32;

// The bevel unit of the panel faces at scale s.
int32_t chrome_dialog_bevel_unit(double s) { return s >= 2 ? static_cast<int32_t>(s / 1.5) : 1; }

// The run's length is passed along because its text has no terminator when all 64 bytes are used.
// The caller's array must have room for 64 codes.
int32_t chrome_dialog_codes(const TextRun& run, uint32_t* codes) {
  return static_cast<int32_t>(
      mtext_from_cp1252(reinterpret_cast<const uint8_t*>(run.text), static_cast<uint64_t>(run.length), codes, 64));
}

// A button's label as code points (their count) and its box on the canvas.
int32_t chrome_dialog_button(ChromeCanvas* c, const OutlinedButton& b, uint32_t* codes, Rect* box) {
  chrome_rect_to_canvas(box, c, Rect{b.x0, b.y0, b.x1, b.y1});
  return chrome_dialog_codes(b.label, codes);
}

Rect chrome_dialog_inset(Rect r, int32_t by) { return Rect{r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by}; }

// Matches the whole tag: 4 in the top three bits, 31 in the rest and nothing in between.
bool chrome_dialog_material31(uint32_t tag) { return tag == (4u << 29 | 31); }

// The two masks over area: the ink class, then the heading pixels the texture fills.
void chrome_dialog_heading_mask(Rect area, Rect client) {
  // Both masks are indexed from area's corner, row by row, so area must not be empty. The ink mask
  // is completed first because the second pass looks at all four neighbours, including the row
  // below.
  const int32_t w = area.x1 - area.x0, h = area.y1 - area.y0;
  chrome_grow_scratch(w * h);
  int32_t* ink = chrome_scene_scratch.first;
  int32_t* solid = chrome_scene_scratch.second;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ink[y * w + x] = chrome_ink_class(chrome_tag_source(area.x0 + x, area.y0 + y));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Neighbours of a border pixel can lie outside area, so they are looked up through
      // chrome_mask_or_tag and not by indexing ink directly.
      const int32_t gx = area.x0 + x, gy = area.y0 + y;
      int32_t set = chrome_dialog_material31(chrome_tag_source(gx, gy)) ||
                    chrome_outlined_glyph(chrome_tag_callback, nullptr, gx, gy, 0) != 0;
      // Thin outline edges stay as the game drew them: every neighbour must be ink too.
      set = set && chrome_mask_or_tag(ink, area, client, gx - 1, gy) != 0 &&
            chrome_mask_or_tag(ink, area, client, gx + 1, gy) != 0 &&
            chrome_mask_or_tag(ink, area, client, gx, gy - 1) != 0 &&
            chrome_mask_or_tag(ink, area, client, gx, gy + 1) != 0;
      solid[y * w + x] = set ? 1 : 0;
    }
}

// Works backwards from the clip: finds the game pixels it can show, masks those, then visits the
// canvas pixels over them and plots a texel wherever the mask is set. The origin is the client's
// canvas corner, which keeps the texture fixed to the window whatever part is being repainted.
void chrome_dialog_headings(ChromeCanvas* c, const ChromeLayer* layer, double s, int32_t origin_x, int32_t origin_y) {
  const ViewMapping* m = c->mapping;
  const int32_t image = chrome_asset_image_by_key(kChromeDialogHeadingMaterial);
  PackImage tex{};
  // The test is written as !(s > 0) so that a NaN scale is refused too; s becomes a divisor
  // through step.
  if (!(s > 0) || image < 0 || pack_image(image, &tex) != 0 || tex.pixels == nullptr || tex.width <= 0 || tex.height <= 0) return;
  const Rect client = layer->client;
  // Inverse of the view mapping for one axis. Low edges round down and high edges up so partly
  // covered game pixels are kept: with 640 game pixels shown over 1920 from 0, canvas 100 gives 33
  // as a low edge and 34 as a high one.
  const auto back = [](int32_t v, int32_t out, int32_t out_size, int32_t src, bool up) {
    const double g = static_cast<double>(v - out) * src / out_size;
    return static_cast<int32_t>(up ? std::ceil(g) : std::floor(g));
  };
  Rect area{back(c->clip.x0, m->out_x, m->out_w, m->src_w, false) - c->origin_x - 4,
            back(c->clip.y0, m->out_y, m->out_h, m->src_h, false) - c->origin_y - 4,
            back(c->clip.x1, m->out_x, m->out_w, m->src_w, true) - c->origin_x + 4,
            back(c->clip.y1, m->out_y, m->out_h, m->src_h, true) - c->origin_y + 4};
  area = Rect{std::max(area.x0, client.x0), std::max(area.y0, client.y0), std::min(area.x1, client.x1),
              std::min(area.y1, client.y1)};
  if (chrome_rect_empty(&area) != 0) return;
  chrome_dialog_heading_mask(area, client);
  // Fetched after the mask call, since that call sizes the scratch buffers.
  const int32_t* solid = chrome_scene_scratch.second;
  const int32_t aw = area.x1 - area.x0;
  // Only the canvas pixels over the area can meet the mask.
  Rect span{};
  chrome_rect_to_canvas(&span, c, area);
  span = Rect{span.x0 - 2, span.y0 - 2, span.x1 + 2, span.y1 + 2};
  if (chrome_clip_rect(c, &span) == 0) return;
  // Canvas pixels per texel. At s = 8 each texel covers two pixels; at s = 2 every second texel is
  // skipped.
  const double step = s / 4;
  for (int32_t y = span.y0; y < span.y1; ++y) {
    // The pixel's centre decides which game row it belongs to; the result is then made relative to
    // area to index the mask. The span is two pixels wider than area, hence the range check.
    const int32_t gy =
        static_cast<int32_t>(std::floor((y - m->out_y + 0.5) * m->src_h / m->out_h)) - c->origin_y - area.y0;
    if (gy < 0 || gy >= area.y1 - area.y0) continue;
    int64_t row = static_cast<int64_t>(std::floor((y - origin_y) / step)) % tex.height;
    // The remainder is negative left of or above the origin, so one texture size is added: row -1
    // of a 64-row texture becomes 63.
    if (row < 0) row += tex.height;
    for (int32_t x = span.x0; x < span.x1; ++x) {
      const int32_t gx =
          static_cast<int32_t>(std::floor((x - m->out_x + 0.5) * m->src_w / m->out_w)) - c->origin_x - area.x0;
      if (gx < 0 || gx >= aw || solid[gy * aw + gx] == 0) continue;
      int64_t col = static_cast<int64_t>(std::floor((x - origin_x) / step)) % tex.width;
      if (col < 0) col += tex.width;
      chrome_plot(c, x, y, tex.pixels[row * tex.width + col] & 0xFFFFFF, 255);
    }
  }
}

void chrome_dialog_badges(ChromeCanvas* c) {
  const TextAtlas* atlas = &chrome_style.body;
  for (int32_t i = 0; i < chrome_scene.unit_count; ++i) {
    const UnitBox& u = chrome_scene.units[i];
    if (u.badge == 0) continue;
    Rect box{};
    chrome_rect_to_canvas(&box, c, Rect{u.x0, u.y0, u.x1, u.y1});
    const uint32_t letter = static_cast<uint32_t>(u.badge);
    // A box 40 pixels high gives a 12-pixel letter and a 1.5-pixel shadow offset. The letter stops
    // one offset short of the right and bottom edges, so its shadow ends on the right edge.
    const double j = std::max(7.0, 0.3 * (box.y1 - box.y0));
    const double l = std::max(1.0, j / 8);
    const double pen = box.x1 - l - chrome_text_width(atlas, &letter, 1, j), baseline = box.y1 - l;
    // The shadow goes first so that the letter covers it.
    chrome_draw_text(c, atlas, &letter, 1, pen + l, baseline + l, j, 0x000000);
    chrome_draw_text(c, atlas, &letter, 1, pen, baseline, j, kChromeDialogInk);
  }
}

}  // namespace

// How far 'g' reaches below the baseline, as a share of the height of 'H'. With ascent 40, a 'g'
// at offset 20 and 30 high, and an 'H' 28 high, it is 10 / 28, about 0.36. A missing glyph or a
// flat 'H' gives 0.25.
double chrome_button_descent(const TextAtlas* atlas) {
  const TextAtlasGlyph* h = mtext_glyph_find(atlas, 'H');
  const TextAtlasGlyph* g = mtext_glyph_find(atlas, 'g');
  if (h == nullptr || h->h <= 0 || g == nullptr) return 0.25;
  return std::max(0.0, static_cast<double>(g->y_offset + g->h - atlas->ascent) / h->h);
}

// One size for all buttons: the smallest that any of them allows, or 0 when there are none.
double chrome_buttons_size(ChromeCanvas* c, const TextAtlas* atlas, double descent) {
  double common = 0;
  for (int32_t i = 0; i < chrome_scene.button_count; ++i) {
    uint32_t codes[64];
    Rect box{};
    const int32_t n = chrome_dialog_button(c, chrome_scene.buttons[i], codes, &box);
    // Letter height plus descent may fill 86% of the box: 30 pixels high with descent 0.25 gives
    // 20.64.
    double m = (box.y1 - box.y0) * 0.86 / (1 + descent);
    // Text width is measured at size 1 and scaled, with 0.8 of the size added as side room. A
    // label 4 wide counts as 4.8, so an 80-pixel box limits the size to about 16.7. An empty label
    // is limited by height alone.
    const double sum = chrome_text_width(atlas, codes, n, 1.0);
    const double w = sum > 0 ? sum + 0.8 : sum;
    if (w * m > box.x1 - box.x0) m = (box.x1 - box.x0) / w;
    common = i == 0 ? m : std::min(common, m);
  }
  return common;
}

// Starts at 36% of the face height and shrinks by 8% a step until the text clears two bevel units
// on each side or the size is no longer above 20% of the height. The last step can land below that
// mark: for height 100 it goes from 20.08 to 18.48.
double chrome_panel_label_size(const TextAtlas* atlas, const uint32_t* codes, int32_t count, double height,
                               double width, int32_t bevel_unit) {
  double f = 0.36 * height;
  while (chrome_text_width(atlas, codes, count, f) > width - 4.0 * bevel_unit && f > 0.2 * height) f *= 0.92;
  return f;
}

// Bevel width, outer inset and inner inset for a corner square of side l, in integer arithmetic: l
// = 32 gives 2, 3 and 11. The bevel width reaches 1 at l = 4, which is why
// chrome_draw_frame_corners skips smaller squares.
void chrome_corner_sizes(int32_t l, int32_t* r, int32_t* t, int32_t* inner) {
  *r = (l + 12) / 16;
  *t = (l * 3 + 16) / 32;
  *inner = (l * 11 + 16) / 32;
}

void chrome_draw_buttons(ChromeCanvas* c) {
  const TextAtlas* atlas = &chrome_style.body;
  if (chrome_scene.button_count <= 0) return;
  const double a = chrome_button_descent(atlas);
  const double size = chrome_buttons_size(c, atlas, a);
  for (int32_t i = 0; i < chrome_scene.button_count; ++i) {
    uint32_t codes[64];
    Rect box{};
    const int32_t n = chrome_dialog_button(c, chrome_scene.buttons[i], codes, &box);
    const double pen = box.x0 + ((box.x1 - box.x0) - chrome_text_width(atlas, codes, n, size)) / 2;
    // Centres the block of letter height plus descent, then goes down one letter height to the
    // baseline. For a 30-pixel box, size 20 and descent 0.25, the block is 25 high and the
    // baseline lies 22.5 below the top.
    const double baseline = box.y0 + ((box.y1 - box.y0) - (1 + a) * size) / 2 + size;
    chrome_draw_text(c, atlas, codes, n, pen, baseline, size, kChromeDialogInk);
  }
}

void chrome_draw_panel(ChromeCanvas* c, const PanelFace* face, double s) {
  const int32_t saved_layer = c->layer;
  // A face that is a window of its own is painted for that window.
  const int32_t cx = (face->x0 + face->x1) / 2, cy = (face->y0 + face->y1) / 2;
  // Only the first layer in the list that contains the face's centre is considered. If its edges
  // differ from the face by more than 2 game pixels, the face is part of that window and the
  // current layer stays.
  for (int32_t i = 0; i < chrome_scan_state.layer_count; ++i) {
    const Rect& w = chrome_scan_state.layers[i].window;
    if (cx < w.x0 || cx >= w.x1 || cy < w.y0 || cy >= w.y1) continue;
    if (std::abs(w.x0 - face->x0) <= 2 && std::abs(w.y0 - face->y0) <= 2 && std::abs(w.x1 - face->x1) <= 2 &&
        std::abs(w.y1 - face->y1) <= 2)
      c->layer = i;
    break;
  }
  Rect r{};
  chrome_rect_to_canvas(&r, c, Rect{face->x0, face->y0, face->x1, face->y1});
  const int32_t height = r.y1 - r.y0, width = r.x1 - r.x0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    // Shades from 52 in the top row to 32 in the bottom row; a 21-row face loses one per row.
    // Faces under two rows take 52, avoiding a division by zero.
    const int32_t v = height < 2 ? 52 : static_cast<int32_t>(52 - static_cast<double>(y - r.y0) / (height - 1) * 20);
    const uint32_t colour = static_cast<uint32_t>(v) << 16 | static_cast<uint32_t>(v + 3) << 8 | static_cast<uint32_t>(v + 5);
    chrome_fill_rect(c, Rect{r.x0, y, r.x1, y + 1}, colour, 255);
  }
  const int32_t unit = chrome_dialog_bevel_unit(s);
  chrome_bevel_std(c, r, std::max(1, unit / 2));
  // Centre of the face, then the chevron's measures: f scales with the face height, h is half its
  // span and d its stroke width.
  const double e = (r.x0 + r.x1) / 2.0, g = (r.y0 + r.y1) / 2.0, f = 0.22 * height, h = 1.6 * f;
  const double d = 0.9 * s + 0.6;
  if (face->arrow >= 1 && face->arrow <= 4) {
    double p[3][2];
    const double k = 0.8 * f;
    // The middle point is the tip. As y grows downwards, 1 points down, 2 up, 4 right and the
    // remaining value, 3, left.
    switch (face->arrow) {
      case 1: p[0][0] = e - h, p[0][1] = g - k, p[1][0] = e, p[1][1] = g + k, p[2][0] = e + h, p[2][1] = g - k; break;
      case 2: p[0][0] = e - h, p[0][1] = g + k, p[1][0] = e, p[1][1] = g - k, p[2][0] = e + h, p[2][1] = g + k; break;
      case 4: p[0][0] = e - k, p[0][1] = g - h, p[1][0] = e + k, p[1][1] = g, p[2][0] = e - k, p[2][1] = g + h; break;
      default: p[0][0] = e + k, p[0][1] = g - h, p[1][0] = e - k, p[1][1] = g, p[2][0] = e + k, p[2][1] = g + h; break;
    }
    const double reach = 2 * f + d;
    const int32_t x0 = static_cast<int32_t>(std::floor(e - reach)), x1 = static_cast<int32_t>(std::ceil(e + reach));
    const int32_t y0 = static_cast<int32_t>(std::floor(g - reach)), y1 = static_cast<int32_t>(std::ceil(g + reach));
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // Distance to the nearer stroke less half the stroke width, so 0 is the stroke's edge and
        // negative values are inside it. Coverage fades over one pixel around that edge: 0 gives
        // 128 and 0.25 gives 64.
        const double dist = std::min(chrome_segment_distance(px, py, p[0][0], p[0][1], p[1][0], p[1][1]),
                                     chrome_segment_distance(px, py, p[1][0], p[1][1], p[2][0], p[2][1])) -
                            d / 2;
        if (dist <= -0.5) {
          chrome_plot(c, x, y, kChromeDialogChevron, 255);
        } else if (dist < 0.5) {
          chrome_plot(c, x, y, kChromeDialogChevron, static_cast<int32_t>(std::lround((0.5 - dist) * 255)));
        }
      }
  } else if (face->run_count > 0 && face->run.length >= 1) {
    const TextAtlas* atlas = &chrome_style.body;
    uint32_t codes[64];
    const int32_t n = chrome_dialog_codes(face->run, codes);
    const double size = chrome_panel_label_size(atlas, codes, n, height, width, unit);
    const double pen = r.x0 + (width - chrome_text_width(atlas, codes, n, size)) / 2;
    // Centres by letter height alone, without the descent that buttons allow for: height 40 and
    // size 14 put the baseline 27 below the top.
    chrome_draw_text(c, atlas, codes, n, pen, r.y0 + (height + size) / 2, size, kChromeDialogInk);
  }
  // The layer may have been switched above, and the caller goes on drawing with the same canvas.
  c->layer = saved_layer;
}

void chrome_draw_frame_corners(ChromeCanvas* c, const PictureFrame* frame) {
  const int32_t p = frame->piece;
  // The order matches the bits of frame->corners: bit 0 top left, 1 top right, 2 bottom left, 3
  // bottom right.
  const Rect squares[4] = {{frame->x0, frame->y0, frame->x0 + p, frame->y0 + p},
                           {frame->x1 - p, frame->y0, frame->x1, frame->y0 + p},
                           {frame->x0, frame->y1 - p, frame->x0 + p, frame->y1},
                           {frame->x1 - p, frame->y1 - p, frame->x1, frame->y1}};
  for (int32_t k = 0; k < 4; ++k) {
    if ((frame->corners & (1u << k)) == 0) continue;
    Rect sq{};
    chrome_rect_to_canvas(&sq, c, squares[k]);
    const int32_t l = std::min(sq.x1 - sq.x0, sq.y1 - sq.y0);
    if (l <= 3) continue;
    chrome_fill_rect(c, sq, frame->colour, 255);
    int32_t r = 0, t = 0, inner = 0;
    chrome_corner_sizes(l, &r, &t, &inner);
    chrome_bevel_std(c, chrome_dialog_inset(sq, t), r);
    const Rect in = chrome_dialog_inset(sq, inner);
    // The inner square is dropped when its inset leaves one pixel or less.
    if (in.x1 - in.x0 > 1) {
      chrome_fill_rect(c, in, kChromeDialogCornerFill, 255);
      chrome_bevel_std(c, in, r);
    }
  }
}

void chrome_draw_dialog(ChromeCanvas* c, const ChromeLayer* layer, double s) {
  Rect client{};
  chrome_rect_to_canvas(&client, c, layer->client);
  chrome_dialog_headings(c, layer, s, client.x0, client.y0);
  chrome_draw_buttons(c);
  for (int32_t i = 0; i < chrome_scene.overlay_count; ++i) {
    const OverlayPicture& o = chrome_scene.overlays[i];
    Rect r{};
    chrome_rect_to_canvas(&r, c, Rect{o.x0, o.y0, o.x1, o.y1});
    chrome_draw_image(c, r, o.image, 0, 255);
  }
  // Badges follow the overlay pictures so that a letter is not covered by a picture on the same
  // box.
  chrome_dialog_badges(c);
  for (int32_t i = 0; i < chrome_scene.panel_count; ++i) chrome_draw_panel(c, &chrome_scene.panels[i], s);
}
