// The startup kit's shapes, fitted pictures, sheets, buttons, items, brightness and the title's
// shimmer. Every write goes through the canvas bounds, so a rectangle partly off the canvas draws
// its visible part.
#include "modern/screens/modern_startup_kit.h"

#include <algorithm>
#include <cmath>

#include "modern/chrome/mtext.h"

namespace {

bool kit_picture_empty(const StartupPicture& p) { return p.pixels == nullptr || p.width <= 0 || p.height <= 0; }

// Works on a copy, so callers keep the unclipped rectangle for their outline or scale.
Rect kit_clipped(Rect r) {
  host_rect_clip(&r, kMstartWidth, kMstartHeight);
  return r;
}

// The top byte of the colour is dropped, as in the other canvas writes here. A rectangle left
// empty by the clipping returns before a row range is built from it.
void kit_fill(uint32_t* canvas, Rect r, uint32_t colour) {
  r = kit_clipped(r);
  if (host_rect_empty(&r)) return;
  for (int32_t y = r.y0; y < r.y1; ++y)
    std::fill(canvas + y * kMstartWidth + r.x0, canvas + y * kMstartWidth + r.x1, colour & 0xFFFFFFu);
}

// The right and bottom edges are outside, so two rectangles that share an edge never both contain
// a point on it.
bool kit_inside(Rect r, int32_t x, int32_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// The whole-canvas pictures are 1280 x 800; a smaller one fills what it covers.
Rect kit_picture_area(const StartupPicture& p) {
  return Rect{0, 0, std::min(p.width, kMstartWidth), std::min(p.height, kMstartHeight)};
}

}  // namespace

// The start-up art's fits and samples call this several times a pixel. With t from 0 to 255 the four
// channels go side by side in 16-bit lanes of one word: a lane's a * s + b * t is at most 255 * 255, so
// no lane carries into the next, and (v + 1 + (v >> 8)) >> 8 is v / 255 for every such v. Any other t
// takes the channels one by one.
uint32_t art_lerp_colour(uint32_t a, uint32_t b, int32_t t) {
  // As unsigned, a negative t becomes a huge number, so this one comparison rejects both sides of
  // the range.
  if (static_cast<uint32_t>(t) <= 255) {
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kOnes = 0x0001000100010001ull;
    auto spread = [](uint32_t c) {
      return (uint64_t{c} & 0xFFu) | (uint64_t{c} & 0xFF00u) << 8 | (uint64_t{c} & 0xFF0000u) << 16 |
             (uint64_t{c} & 0xFF000000u) << 24;
    };
    const uint64_t v = spread(a) * static_cast<uint64_t>(255 - t) + spread(b) * static_cast<uint64_t>(t);
    // The mask on v >> 8 removes the bits that slid down from the lane above. For a channel going
    // from 200 to 100 at t = 51, v is 45900, and (45900 + 1 + 179) >> 8 = 180, the same as 45900 /
    // 255.
    const uint64_t q = ((v + kOnes + ((v >> 8) & kLanes)) >> 8) & kLanes;
    return static_cast<uint32_t>((q & 0xFFu) | (q >> 8 & 0xFF00u) | (q >> 16 & 0xFF0000u) | (q >> 24 & 0xFF000000u));
  }
  const int32_t s = 255 - t;
  const int32_t c0 = (static_cast<int32_t>(a & 0xFFu) * s + static_cast<int32_t>(b & 0xFFu) * t) / 255;
  const int32_t c1 = (static_cast<int32_t>((a >> 8) & 0xFFu) * s + static_cast<int32_t>((b >> 8) & 0xFFu) * t) / 255;
  const int32_t c2 = (static_cast<int32_t>((a >> 16) & 0xFFu) * s + static_cast<int32_t>((b >> 16) & 0xFFu) * t) / 255;
  const int32_t c3 = (static_cast<int32_t>(a >> 24) * s + static_cast<int32_t>(b >> 24) * t) / 255;
  return static_cast<uint32_t>(c0) | static_cast<uint32_t>(c1) << 8 | static_cast<uint32_t>(c2) << 16 |
         static_cast<uint32_t>(c3) << 24;
}

uint32_t art_blend_rgb(uint32_t a, uint32_t b, int32_t t) { return art_lerp_colour(a, b, t) & 0xFFFFFFu; }

// Bilinear sampling in which whole coordinates lie on pixel centres. Coordinates outside the
// picture take the nearest edge. All four channels are mixed, so the caller masks off the top byte
// if it wants plain colour.
uint32_t art_sample(const StartupPicture& picture, double x, double y) {
  if (kit_picture_empty(picture)) return 0;
  x = std::clamp(x, 0.0, static_cast<double>(picture.width - 1));
  y = std::clamp(y, 0.0, static_cast<double>(picture.height - 1));
  const int32_t x0 = static_cast<int32_t>(x);
  const int32_t y0 = static_cast<int32_t>(y);
  // The last column and row are their own neighbour, which keeps the reads inside the picture.
  const int32_t x1 = x0 + 1 < picture.width ? x0 + 1 : x0;
  const int32_t y1 = y0 + 1 < picture.height ? y0 + 1 : y0;
  // The fraction is below 1, so the weight is 0 to 254 and art_lerp_colour takes its fast path;
  // 2.5 gives 127.
  const int32_t fx = static_cast<int32_t>((x - x0) * 255);
  const int32_t fy = static_cast<int32_t>((y - y0) * 255);
  const uint32_t* row0 = picture.pixels + static_cast<int64_t>(y0) * picture.width;
  const uint32_t* row1 = picture.pixels + static_cast<int64_t>(y1) * picture.width;
  const uint32_t upper = art_lerp_colour(row0[x0], row0[x1], fx);
  const uint32_t lower = art_lerp_colour(row1[x0], row1[x1], fx);
  return art_lerp_colour(upper, lower, fy);
}

void mstart_outline(uint32_t* canvas, Rect r, uint32_t colour) {
  if (host_rect_empty(&r)) return;
  // Each edge lies inside r and is clipped by itself. Clipping r first would move an edge that is
  // off the canvas onto the canvas border.
  kit_fill(canvas, Rect{r.x0, r.y0, r.x1, r.y0 + 1}, colour);
  kit_fill(canvas, Rect{r.x0, r.y1 - 1, r.x1, r.y1}, colour);
  kit_fill(canvas, Rect{r.x0, r.y0, r.x0 + 1, r.y1}, colour);
  kit_fill(canvas, Rect{r.x1 - 1, r.y0, r.x1, r.y1}, colour);
}

void mstart_box(uint32_t* canvas, Rect r, uint32_t fill, uint32_t border) {
  if (host_rect_empty(&r)) return;
  kit_fill(canvas, r, fill);
  mstart_outline(canvas, r, border);
}

// One pixel thick, with the end excluded. Equal y0 and y1 make a horizontal line from x to x1;
// otherwise the line is vertical at x, and x1 is ignored.
void mstart_line(uint32_t* canvas, int32_t x, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (y0 == y1)
    kit_fill(canvas, Rect{x, y0, x1, y0 + 1}, colour);
  else
    kit_fill(canvas, Rect{x, y0, x + 1, y1}, colour);
}

// The dimmed picture is copied from the same position it has on the canvas, so the panel looks
// like a darker pane over the matching background. Without that picture only the gold outline is
// drawn.
void mstart_panel(uint32_t* canvas, const StartupPicture& dimmed, Rect r) {
  if (host_rect_empty(&r)) return;
  if (!kit_picture_empty(dimmed)) {
    Rect c = kit_clipped(r);
    const Rect area = kit_picture_area(dimmed);
    // A picture smaller than the canvas also limits the copy, so no row is read past its end.
    c.x1 = std::min(c.x1, area.x1);
    c.y1 = std::min(c.y1, area.y1);
    for (int32_t y = c.y0; y < c.y1; ++y)
      for (int32_t x = c.x0; x < c.x1; ++x)
        canvas[y * kMstartWidth + x] = dimmed.pixels[static_cast<int64_t>(y) * dimmed.width + x] & 0xFFFFFFu;
  }
  mstart_outline(canvas, r, kMstartGold);
}

void mstart_frame(uint32_t* canvas, const StartupPicture& tint, Rect r) {
  if (host_rect_empty(&r)) return;
  if (!kit_picture_empty(tint)) {
    const Rect c = kit_clipped(r);
    // The texture repeats from the canvas corner, not from the corner of r, so it lines up between
    // separate frames. Clipping has already made x and y non-negative, which the remainders need.
    for (int32_t y = c.y0; y < c.y1; ++y) {
      const uint32_t* row = tint.pixels + static_cast<int64_t>(y % tint.height) * tint.width;
      for (int32_t x = c.x0; x < c.x1; ++x) canvas[y * kMstartWidth + x] = row[x % tint.width] & 0xFFFFFFu;
    }
  }
  mstart_outline(canvas, r, kMstartGold);
}

// Scales the source by the smaller of the two ratios and centres it, so its proportions are kept.
// The bands left over in the destination are not painted and keep what was drawn before.
void mstart_fit_picture(uint32_t* canvas, const StartupPicture& picture, Rect source, Rect destination) {
  if (kit_picture_empty(picture) || host_rect_empty(&source) || host_rect_empty(&destination)) return;
  const double sw = source.x1 - source.x0, sh = source.y1 - source.y0;
  const double dw = destination.x1 - destination.x0, dh = destination.y1 - destination.y0;
  // A 400 x 200 source in a 200 x 200 destination gets s = 0.5, a height of 100 and a top 50 rows
  // down. This uses the unclipped destination, so a part off the canvas does not change the scale.
  const double s = std::min(dw / sw, dh / sh);
  const int32_t left = destination.x0 + static_cast<int32_t>((dw - sw * s) / 2);
  const int32_t top = destination.y0 + static_cast<int32_t>((dh - sh * s) / 2);
  // A pixel belongs to the picture when its centre maps inside the source; that keeps the full side
  // exact where the scale came from, whatever the rounding of sw x s.
  const Rect c = kit_clipped(destination);
  for (int32_t y = c.y0; y < c.y1; ++y) {
    const double v = (y - top + 0.5) / s;
    if (v < 0 || v >= sh) continue;
    for (int32_t x = c.x0; x < c.x1; ++x) {
      const double u = (x - left + 0.5) / s;
      if (u < 0 || u >= sw) continue;
      // The half pixel is taken off because u and v measure from pixel edges, while art_sample
      // counts from pixel centres.
      canvas[y * kMstartWidth + x] = art_sample(picture, u + source.x0 - 0.5, v + source.y0 - 0.5) & 0xFFFFFFu;
    }
  }
}

void mstart_framed_picture(uint32_t* canvas, const StartupPicture& tint, const StartupPicture& picture) {
  // The frame goes first, since its texture shows in the 7-pixel margin and in any bands the
  // fitted picture leaves.
  mstart_frame(canvas, tint, Rect{97, 225, 434, 606});
  if (!kit_picture_empty(picture))
    mstart_fit_picture(canvas, picture, Rect{0, 0, picture.width, picture.height}, Rect{104, 232, 427, 599});
}

Rect mstart_head_rect(int32_t difficulty) {
  static constexpr Rect kHeads[5] = {
      {120, 24, 375, 256}, {410, 183, 663, 416}, {120, 330, 375, 564}, {410, 480, 664, 720}, {120, 650, 375, 899}};
  // The empty rectangle makes mstart_head draw nothing for a difficulty outside 0 to 4.
  if (difficulty < 0 || difficulty > 4) return Rect{0, 0, 0, 0};
  return kHeads[difficulty];
}

Rect mstart_portrait_rect(int32_t tribe) {
  // Lists the tribe at each place of the sheet, five to a row. Tribe 9 is at position 7, so row 1,
  // column 2: {617, 344, 920, 667}.
  static constexpr int32_t kOrder[15] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 0};
  static constexpr int32_t kLeft[5] = {2, 310, 617, 924, 1231};
  static constexpr int32_t kRight[5] = {306, 613, 920, 1226, 1534};
  static constexpr int32_t kTop[3] = {2, 344, 672};
  static constexpr int32_t kBottom[3] = {339, 667, 1022};
  // A tribe that is not in the list, such as 8, gets the last place, which is tribe 0's portrait.
  int32_t position = 14;
  for (int32_t i = 0; i < 15; ++i)
    if (kOrder[i] == tribe) {
      position = i;
      break;
    }
  const int32_t row = position / 5, column = position % 5;
  return Rect{kLeft[column], kTop[row], kRight[column], kBottom[row]};
}

void mstart_head(uint32_t* canvas, const StartupPicture& sheet, int32_t difficulty, Rect destination) {
  const Rect source = mstart_head_rect(difficulty);
  if (!host_rect_empty(&source)) mstart_fit_picture(canvas, sheet, source, destination);
}

// With crop set, the source is trimmed to the destination's shape so that the portrait fills it
// without bands. Without crop, the whole portrait is fitted inside.
void mstart_portrait(uint32_t* canvas, const StartupPicture& sheet, int32_t tribe, Rect destination, int32_t crop) {
  Rect source = mstart_portrait_rect(tribe);
  const int64_t sw = source.x1 - source.x0, sh = source.y1 - source.y0;
  const int64_t dw = destination.x1 - destination.x0, dh = destination.y1 - destination.y0;
  if (crop && dw > 0 && dh > 0) {
    // Compares the two shapes by cross-multiplication, so no rounding enters the choice. The check
    // above keeps both divisions below from dividing by zero.
    if (dw * sh > sw * dh) {
      const int64_t height = dh * sw / dw;
      // Only a quarter of the surplus comes off the top, the rest off the bottom. Tribe 1's 304 x
      // 337 portrait in a 200 x 100 destination keeps 152 rows; 46 of the 185 spare ones go from
      // the top, leaving rows 48 to 199.
      source.y0 += static_cast<int32_t>((sh - height) / 4);
      source.y1 = source.y0 + static_cast<int32_t>(height);
    } else {
      const int64_t width = dw * sh / dh;
      // Spare width is split evenly between the sides.
      source.x0 += static_cast<int32_t>((sw - width) / 2);
      source.x1 = source.x0 + static_cast<int32_t>(width);
    }
  }
  mstart_fit_picture(canvas, sheet, source, destination);
}

void mstart_page_title(uint32_t* canvas, const char* text, int32_t prompt_state) {
  if (text != nullptr)
    mtext_draw_utf8(canvas, prompt_state == 2 ? 2 : 1, Rect{714, 120, 1094, 170}, text, kMstartText, 32);
}

// An unknown kind gives an empty rectangle, and mstart_button then draws nothing.
Rect mstart_button_rect(int32_t kind) {
  switch (kind) {
    case 1: return Rect{642, 713, 802, 749};
    case 2: return Rect{934, 607, 1094, 649};
    case 3: return Rect{934, 661, 1094, 703};
    default: return Rect{0, 0, 0, 0};
  }
}

void mstart_button(uint32_t* canvas, int32_t kind, const char* text, int32_t enabled, const StartupPointer* pointer) {
  const Rect r = mstart_button_rect(kind);
  if (host_rect_empty(&r)) return;
  // A button held down keeps the pressed border even when the pointer slides off, but the pressed
  // fill and the one-pixel shift of the text need the pointer inside. With a null pointer the
  // button is drawn at rest.
  const bool pressed = pointer != nullptr && pointer->pressed_button == kind;
  const bool pressed_inside = pressed && pointer->pressed_inside != 0;
  const bool over = pointer != nullptr && kit_inside(r, pointer->x, pointer->y);
  const uint32_t border = pressed ? kMstartPressed : enabled ? kMstartGold : kMstartGrey;
  const uint32_t fill = pressed_inside ? kMstartSelected : (enabled && over) ? kMstartOver : kMstartFill;
  mstart_box(canvas, r, fill, border);
  const int32_t nudge = pressed_inside ? 1 : 0;
  if (text != nullptr)
    mtext_draw_utf8(canvas, 3, Rect{r.x0 + nudge, r.y0 + nudge, r.x1 + nudge, r.y1 + nudge}, text,
                  enabled ? kMstartText : kMstartGrey, 37);
}

void mstart_item(uint32_t* canvas, Rect r, const char* text, int32_t highlighted, int32_t pointer_over,
                 int32_t pressed, int32_t focused_highlight, int32_t small) {
  // An item at rest gets no box, so the panel behind it shows through and only the text is drawn.
  // The border and the fill rank the states differently: focus decides the border first, while a
  // press decides the fill first.
  if (highlighted || pointer_over || pressed || focused_highlight) {
    const uint32_t border = focused_highlight ? kMstartGold : highlighted ? kMstartSelected : kMstartOver;
    const uint32_t fill = pressed       ? kMstartFill
                          : highlighted  ? kMstartSelected
                          : pointer_over ? kMstartOver
                                         : kMstartFill;
    mstart_box(canvas, r, fill, border);
  }
  const int32_t nudge = pressed ? 1 : 0;
  if (text != nullptr)
    mtext_draw_utf8(canvas, small ? 3 : 2, Rect{r.x0 + 14 + nudge, r.y0 + nudge, r.x1 - 10, r.y1 + nudge}, text,
                  kMstartText, 36);
}

void mstart_brightness(uint32_t* canvas, const StartupPicture& picture, int32_t level) {
  if (kit_picture_empty(picture)) return;
  // Level 40 keeps the colours and 20 turns 200 into 100. The clamp matters because the products
  // below are unsigned, where a negative level would become a huge factor.
  level = std::clamp(level, 0, 40);
  const Rect area = kit_picture_area(picture);
  for (int32_t y = 0; y < area.y1; ++y) {
    const uint32_t* from = picture.pixels + static_cast<int64_t>(y) * picture.width;
    uint32_t* to = canvas + y * kMstartWidth;
    for (int32_t x = 0; x < area.x1; ++x) {
      const uint32_t p = from[x];
      const uint32_t r = ((p >> 16) & 0xFFu) * level / 40, g = ((p >> 8) & 0xFFu) * level / 40,
                     b = (p & 0xFFu) * level / 40;
      to[x] = r << 16 | g << 8 | b;
    }
  }
}

void mstart_title_shimmer(uint32_t* canvas, const StartupPicture& title, int32_t y_shift, int32_t width,
                          uint32_t time_ms) {
  static constexpr int32_t kWave[16] = {0, 2, 4, 6, 8, 6, 4, 2, 0, -2, -4, -6, -8, -6, -4, -2};
  if (kit_picture_empty(title)) return;
  const int64_t time = time_ms;
  const int64_t q = time * 701 / 70000;
  // The phase advances about five steps a second, so one wave of 16 takes a little over three
  // seconds. At 1000 ms, q is 10 and p is (10 + 30) / 8 = 5. Wrapping at 256 leaves no jump, since
  // 256 is a multiple of 16.
  const uint8_t p = static_cast<uint8_t>((q + ((time * 701) / 10000 - q) / 2) / 8);
  const int32_t columns = std::min({width, title.width, kMstartWidth});
  for (int32_t ty = 0; ty < title.height; ++ty) {
    const int32_t y = ty + y_shift;
    // A negative y_shift pushes the top rows off the canvas; they are skipped, not squeezed in.
    if (y < 0 || y >= kMstartHeight) continue;
    const uint32_t* row = title.pixels + static_cast<int64_t>(ty) * title.width;
    uint32_t* out = canvas + y * kMstartWidth;
    for (int32_t x = 0; x < columns; ++x) {
      const uint32_t px = row[x];
      const int32_t a = static_cast<int32_t>(px >> 24);
      if (a == 0) continue;
      const int32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      // The band comes from the pixel's colour, not its position, so equal shades brighten and
      // darken together. Red 200 and green 150 give 550 / 16 = 34, band 2.
      const int32_t k = ((g + 2 * r) / 16) % 16;
      // Measured against the band's own resting value, so the lettering has its original colours
      // whenever p is a multiple of 16. Band 2 at p = 5 gives 2 - 4 = -2; at full alpha red and
      // green drop by 2, and blue by 1.
      const int32_t w = a * (kWave[(k + p) % 16] - kWave[k]);
      // The title's colours are already multiplied by alpha, so a channel may not exceed a. That
      // is also why only the canvas pixel is scaled below, by 255 - a, before the two are added.
      const int32_t shimmered[3] = {std::min(std::clamp(r + w / 255, 0, 255), a),
                                    std::min(std::clamp(g + w / 255, 0, 255), a),
                                    std::min(std::clamp(b + w / 510, 0, 255), a)};
      const uint32_t old = out[x];
      uint32_t mixed = 0;
      for (int32_t c = 0; c < 3; ++c) {
        const int32_t shift = 16 - 8 * c;
        const int32_t under = static_cast<int32_t>((old >> shift) & 0xFFu) * (255 - a) / 255;
        mixed |= static_cast<uint32_t>(std::min(under + shimmered[c], 255)) << shift;
      }
      out[x] = mixed;
    }
  }
}

void mstart_title_backdrop(uint32_t* canvas, const StartupPicture& menu_background, const StartupPicture& title,
                           const StartupPicture& dimmed) {
  // The order is background, lettering, panel, so the panel covers whatever lies beneath it.
  mstart_brightness(canvas, menu_background, 40);
  // 8283 ms is where the intro holds its lettering, (4264 - 3767) * 1000 / 60, with the same shift
  // of -23. Keep the two in step, or the title would jump when the intro gives way to this
  // backdrop.
  mstart_title_shimmer(canvas, title, -23, kMstartWidth, 8283);
  mstart_panel(canvas, dimmed, Rect{460, 490, 820, 758});
}
