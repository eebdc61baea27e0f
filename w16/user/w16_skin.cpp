// The skin's pieces. They draw through the frame painter's primitives, so tags, dirty marking and
// drawing reports are the same as in the classic look; only glyphs and the track pattern go pixel
// by pixel.
#include "w16/user/w16_skin.h"

#include <algorithm>
#include <cstring>

#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/w16_stubs.h"

namespace {

// Drawn pointing up; w16_draw_glyph turns it for the other three directions. The dots inside stay
// unpainted, so the white laid under the arrow shows through.
constexpr const char* kArrowOutline[] = {
    "....#....", "...#.#...", "..#...#..", ".#.....#.", "###...###", "..#...#..", "..#...#..", "..#####..",
};
constexpr const char* kArrowFilled[] = {
    "....#....", "...###...", "..#####..", ".#######.", "#########", "..#####..", "..#####..", "..#####..",
};
constexpr const char* kCloseBox[] = {
    "###########", "#.........#", "#.........#", "#.........#", "#.........#", "#.........#",
    "#.........#", "#.........#", "#.........#", "#.........#", "###########",
};
constexpr const char* kZoomBox[] = {
    "###########", "#.....#...#", "#.....#...#", "#.....#...#", "#.....#...#", "#.....#...#",
    "#######...#", "#.........#", "#.........#", "#.........#", "###########",
};
constexpr const char* kCollapseBox[] = {
    "###########", "#.........#", "#.........#", "#.........#", "#.........#", "###########",
    "#.........#", "#.........#", "#.........#", "#.........#", "###########",
};
constexpr const char* kSizeBox[] = {
    "######....", "#....#....", "#....#....", "#....#####", "#....#...#",
    "######...#", "...#.....#", "...#.....#", "...#.....#", "...#######",
};

// N comes from the table itself, so the row count cannot drift from the art. The glyph keeps only
// a pointer, so the rows must outlive it, as these file-level tables do.
template <size_t N>
constexpr W16SkinGlyph glyph_of(const char* const (&rows)[N]) {
  return W16SkinGlyph{rows, static_cast<int32_t>(N)};
}

// These sizes serve the centring sums only and must be changed together with the tables above;
// drawing follows the strings.
constexpr int32_t kBoxGlyphSize = 11;
constexpr int32_t kArrowWidth = 9;
constexpr int32_t kArrowHeight = 8;
// Six black lines at offsets 0, 2, 4, 6, 8 and 10 span 11 rows, the same height as a box glyph.
constexpr int32_t kStripeRows = 11;


// The 50 % pattern of the track: black where x + y is odd.
void fill_checkered(const W16Region* region, const W16Rect& rect) {
  // Pixels are written straight to the screen here, so this function must also do the tagging,
  // dirty marking and reporting for each piece.
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const uint8_t white = w16_frame_index(kW16ColourWhite);
  const W16Rect screen = w16_make_rect(0, 0, w16_screen_width(), w16_screen_height());
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  for (int32_t i = 0; i < region->count; ++i) {
    W16Rect cut;
    if (!w16_intersect_rect(&cut, region->rects[i], rect)) continue;
    W16Rect on;
    // Region pieces are not assumed to lie on the screen, so raw writes are cut to it to stay
    // inside the pixel buffer.
    if (w16_intersect_rect(&on, cut, screen)) {
      for (int32_t y = on.top; y < on.bottom; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        // Parity comes from screen coordinates, not from the piece, so separately redrawn pieces
        // join without a seam: (3, 4) is black and (4, 4) is white.
        for (int32_t x = on.left; x < on.right; ++x) row[x] = ((x + y) & 1) != 0 ? black : white;
      }
    }
    // With no element set, the tags are cleared to 0; otherwise tags of whatever was drawn there
    // before would remain under the new pixels.
    if (w16_chrome_tagging_on()) {
      if (w16_frame_state.chrome_element != kW16ElementNone) {
        w16_tag_screen_rect(cut, w16_frame_state.chrome_element, w16_frame_state.chrome_x, w16_frame_state.chrome_y);
      } else {
        w16_fill_screen_tags(cut, 0);
      }
    }
    w16_mark_screen_dirty(cut);
    w16_report_screen_draw(kDrawFrame, cut, rect);
  }
}

bool maximized(const W16Window* w) { return (w->style & kWsMaximize) != 0; }

}  // namespace

// The header declares these extern. Without that earlier declaration a const at namespace scope
// would be local to this file.
const W16SkinGlyph kW16GlyphArrowOutline = glyph_of(kArrowOutline);
const W16SkinGlyph kW16GlyphArrowFilled = glyph_of(kArrowFilled);
const W16SkinGlyph kW16GlyphCloseBox = glyph_of(kCloseBox);
const W16SkinGlyph kW16GlyphZoomBox = glyph_of(kZoomBox);
const W16SkinGlyph kW16GlyphCollapseBox = glyph_of(kCollapseBox);
const W16SkinGlyph kW16GlyphSizeBox = glyph_of(kSizeBox);

void w16_draw_glyph(const W16Region* region, int32_t x, int32_t y, const char* const* rows, int32_t row_count,
                    int32_t orientation, uint8_t index) {
  // Orientations 1 and 3 reverse the row order, and 2 and 3 swap rows with columns; 3 does both.
  const bool flip = orientation == 1 || orientation == 3;
  const bool diagonal = orientation == 2 || orientation == 3;
  for (int32_t i = 0; i < row_count; ++i) {
    // For the 8-row arrow the tip in row 0 gets r = 7 when flipped. That puts it at the bottom in
    // orientation 1 and at the right in orientation 3.
    const int32_t r = flip ? row_count - 1 - i : i;
    for (int32_t j = 0; rows[i][j] != '\0'; ++j) {
      if (rows[i][j] != '#') continue;
      const int32_t px = diagonal ? x + r : x + j;
      const int32_t py = diagonal ? y + j : y + r;
      // One-pixel fills keep the clipping to the region in the shared primitive, at the price of
      // one call per black pixel.
      w16_fill_screen_colour(region, w16_make_rect(px, py, px + 1, py + 1), index);
    }
  }
}

void w16_skin_draw_box(const W16Region* region, const W16Rect& q, const W16SkinGlyph& glyph, int32_t pressed) {
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  // In a box 20 wide the glyph starts (20 - 11) / 2 = 4 pixels in; an odd remainder goes to the
  // right or bottom.
  const int32_t gx = q.left + (q.right - q.left - kBoxGlyphSize) / 2;
  const int32_t gy = q.top + (q.bottom - q.top - kBoxGlyphSize) / 2;
  // A 13 x 13 white field leaves a one-pixel rim around the glyph, which keeps the caption stripes
  // from touching it.
  w16_fill_screen_colour(region, w16_make_rect(gx - 1, gy - 1, gx + 12, gy + 12), w16_frame_index(kW16ColourWhite));
  w16_draw_glyph(region, gx, gy, glyph.rows, glyph.row_count, 0, black);
  // The outline is already black, so a pressed box becomes a solid 11 x 11 square.
  if (pressed) w16_fill_screen_colour(region, w16_make_rect(gx + 1, gy + 1, gx + 10, gy + 10), black);
}

// Paints from back to front: white ground, stripes, a gap for the title, the boxes, then the text.
// An inactive caption gets neither stripes nor boxes, and its title is grey.
void w16_skin_draw_caption(const W16Window* w, const W16Region* region, const W16FrameLayout& f, int32_t active) {
  W16ChromeScope scope;
  const W16Rect& c = f.caption;
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const uint32_t caption_element = active ? kW16ElementCaptionActive : kW16ElementCaptionInactive;
  w16_set_chrome_part(caption_element, c);
  // The last row is left out because the next fill makes it the black line under the caption;
  // later centring leaves it out too.
  w16_fill_screen_colour(region, w16_make_rect(c.left, c.top, c.right, c.bottom - 1), w16_frame_index(kW16ColourWhite));
  w16_fill_screen_colour(region, w16_make_rect(c.left, c.bottom - 1, c.right, c.bottom), black);

  const W16Rect span = w16_caption_title_span(f);
  const char* text = w->text != nullptr ? w->text : "";
  const auto length = static_cast<int32_t>(std::strlen(text));
  const int32_t font = w16_frame_font();
  const int32_t text_width = w16_text_width(font, reinterpret_cast<const uint8_t*>(text), length);
  // A title wider than its span starts at the left edge and loses its end. With span 20 to 120,
  // width 40 starts at 50, while width 130 would start at 5 and is moved to 20.
  const int32_t x = std::max<int32_t>(span.left, span.left + (span.right - span.left - text_width) / 2);
  const bool titled = length > 0 && !w16_rect_is_empty(span);

  if (active) {
    // For a caption from 0 to 20 this gives (19 - 11) / 2 = 4, so the stripes lie on rows 4 to 14.
    const int32_t y0 = c.top + (c.bottom - 1 - c.top - kStripeRows) / 2;
    // Two pixels stay free at each side; a caption too narrow for that gets no stripes rather than
    // reversed rectangles.
    if (c.left + 2 < c.right - 2) {
      for (int32_t k = 0; k <= 10; k += 2) {
        w16_fill_screen_colour(region, w16_make_rect(c.left + 2, y0 + k, c.right - 2, y0 + k + 1), black);
      }
    }
    // Blanks the stripes behind the title with 6 pixels to spare on each side, held within the
    // span so the gap does not reach the boxes.
    if (titled) {
      w16_fill_screen_colour(region,
                             w16_make_rect(std::max<int32_t>(x - 6, span.left), y0,
                                       std::min<int32_t>(x + text_width + 6, span.right), y0 + kStripeRows),
                             w16_frame_index(kW16ColourWhite));
    }
    if (!w16_rect_is_empty(f.system_box)) {
      // The look comes from the shared frame state, which w16_set_pressed_system_box changes
      // before it asks for a repaint.
      const bool open = w16_frame_state.system_box_window == w->handle;
      w16_set_chrome_part(open ? kW16ElementSysBoxOpen : kW16ElementSysBox, f.system_box);
      w16_tag_region_rect(region, f.system_box);
      w16_skin_draw_box(region, f.system_box, kW16GlyphCloseBox, open);
    }
    // The numbers 2 and 1 are those kept in w16_frame_state.caption_box. The entries hold
    // references into the layout and live only for this call.
    const struct {
      const W16Rect& rect;
      int32_t box;
      const W16SkinGlyph& glyph;
    } boxes[] = {{f.maximize_box, 2, kW16GlyphZoomBox}, {f.minimize_box, 1, kW16GlyphCollapseBox}};
    for (const auto& b : boxes) {
      if (w16_rect_is_empty(b.rect)) continue;
      const bool pressed = w16_frame_state.caption_box_window == w->handle && w16_frame_state.caption_box == b.box;
      // A maximized window's zoom box is named as the restore box, though the glyph drawn is the
      // same.
      uint32_t element = b.box == 1 ? kW16ElementMinBox : maximized(w) ? kW16ElementRestoreBox : kW16ElementMaxBox;
      // Each pressed element name directly follows its released one.
      if (pressed) element += 1;
      w16_set_chrome_part(element, b.rect);
      w16_tag_region_rect(region, b.rect);
      w16_skin_draw_box(region, b.rect, b.glyph, pressed);
    }
    // The boxes changed the current part; setting it back makes the title count as caption and not
    // as the last box.
    w16_set_chrome_part(caption_element, c);
  }
  if (!titled) return;
  const int32_t y = c.top + (c.bottom - 1 - c.top - w16_font_height(font)) / 2;
  w16_draw_screen_text(region, span, x, y, text, length,
                       w16_frame_index(active ? kW16ColourBlack : kW16ColourDarkGrey));
}

// The whole bar is whitened first and each piece is laid over it, so the thumb must come last to
// cover the checkered track.
void w16_skin_draw_scroll_bar(const W16Window* w, const W16Region* region, const W16ScrollBarLayout& l, int32_t bar) {
  W16ChromeScope scope;
  const bool vertical = l.vertical != 0;
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const uint8_t white = w16_frame_index(kW16ColourWhite);
  w16_set_chrome_part(vertical ? kW16ElementVScrollTrack : kW16ElementHScrollTrack, l.bar);
  w16_fill_screen_colour(region, l.bar, white);
  // A bar too short for a shaft still gets its lines and arrows.
  if (!w16_rect_is_empty(l.track)) fill_checkered(region, l.track);
  w16_scroll_bar_lines(region, l);
  W16ScrollArrow arrows[2];
  w16_scroll_bar_arrows(l, arrows);
  for (const auto& a : arrows) {
    const W16Rect& q = *a.rect;
    const bool pressed = w16_scroll_part_pressed(w, bar, a.part) != 0;
    // As in the caption, a pressed element is taken as the released one plus 1.
    w16_set_chrome_part(a.element + (pressed ? 1 : 0), q);
    w16_tag_region_rect(region, q);
    const W16SkinGlyph& g = pressed ? kW16GlyphArrowFilled : kW16GlyphArrowOutline;
    // Turned on the diagonal, a horizontal bar's arrow is 8 wide and 9 high.
    const int32_t x = q.left + (q.right - q.left - (vertical ? kArrowWidth : kArrowHeight)) / 2;
    // In a 17 x 17 box both offsets come to 4, but in other sizes the swapped width and height
    // matter.
    const int32_t y = q.top + (q.bottom - q.top - (vertical ? kArrowHeight : kArrowWidth)) / 2;
    w16_draw_glyph(region, x, y, g.rows, g.row_count, a.direction, black);
  }
  // An empty thumb rectangle means the layout has no thumb to show, and the bar is complete
  // without it.
  if (w16_rect_is_empty(l.thumb)) return;
  const W16Rect& t = l.thumb;
  w16_set_chrome_part(vertical ? kW16ElementVScrollThumb : kW16ElementHScrollThumb, t);
  w16_fill_screen_colour(region, t, white);
  // Only the two ends across the direction of travel are lined here: top and bottom for a vertical
  // bar, left and right for a horizontal one.
  if (vertical) {
    w16_fill_screen_colour(region, w16_make_rect(t.left, t.top, t.right, t.top + 1), black);
    w16_fill_screen_colour(region, w16_make_rect(t.left, t.bottom - 1, t.right, t.bottom), black);
  } else {
    w16_fill_screen_colour(region, w16_make_rect(t.left, t.top, t.left + 1, t.bottom), black);
    w16_fill_screen_colour(region, w16_make_rect(t.right - 1, t.top, t.right, t.bottom), black);
  }
}

void w16_skin_draw_size_box(const W16Window* w, const W16Region* region, const W16Rect& z) {
  W16ChromeScope scope;
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  w16_set_chrome_part(kW16ElementSizeBox, z);
  w16_fill_screen_colour(region, z, w16_frame_index(kW16ColourWhite));
  w16_fill_screen_colour(region, w16_make_rect(z.left, z.top, z.left + 1, z.bottom), black);
  w16_fill_screen_colour(region, w16_make_rect(z.left, z.top, z.right, z.top + 1), black);
  // The box is painted for other windows too, but the two squares appear only when the frame can
  // be dragged to size.
  if ((w->style & kWsThickFrame) != 0) {
    w16_draw_glyph(region, z.left + 3, z.top + 3, kW16GlyphSizeBox.rows, kW16GlyphSizeBox.row_count, 0, black);
  }
}
