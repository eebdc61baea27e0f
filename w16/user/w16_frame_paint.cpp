// The classic frame painter and the primitives every chrome painter draws with. Everything is
// clipped to a region the caller computed from the window tree, so a frame partly under other
// windows or popups is painted only where it shows; each filled rectangle is reported on its own.
#include "w16/user/w16_frame_paint.h"

#include <algorithm>
#include <cstring>

#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_text.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_skin.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_desktop.h"
#include "w16/w16_stubs.h"


namespace {


W16Rect screen_rect() {
  return w16_make_rect(0, 0, w16_screen_width(), w16_screen_height());
}

// Writes one byte per pixel without any bounds check; the caller must have cut the rectangle to
// the screen, and it must not be inverted.
void fill_pixels(const W16Rect& rect, uint8_t index) {
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  const size_t width = static_cast<size_t>(rect.right - rect.left);
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    std::memset(pixels + static_cast<size_t>(y) * pitch + rect.left, index, width);
  }
}

// The region cut to the rectangle, as a fresh region.
void region_within(const W16Region* region, const W16Rect& rect, W16Region* out) {
  w16_region_copy(out, region);
  w16_region_clip_rect(out, rect);
}

bool is_maximized(const W16Window* w) { return (w->style & kWsMaximize) != 0; }

// Box 1 is the minimize box, any other value the maximize box, which turns into the restore box
// while the window is maximized. The pressed state comes from the shared w16_frame_state and
// applies to a single box of a single window.
uint32_t box_element(const W16Window* w, int32_t box) {
  const bool pressed = w16_frame_state.caption_box_window == w->handle && w16_frame_state.caption_box == box;
  if (box == 1) return pressed ? kW16ElementMinBoxPressed : kW16ElementMinBox;
  if (is_maximized(w)) return pressed ? kW16ElementRestoreBoxPressed : kW16ElementRestoreBox;
  return pressed ? kW16ElementMaxBoxPressed : kW16ElementMaxBox;
}

const char* window_text(const W16Window* w) { return w->text != nullptr ? w->text : ""; }

}  // namespace

// ---- the chrome drawing state and the primitives ---------------------------------------------

void w16_set_chrome_part(uint32_t element, const W16Rect& origin) {
  // The element and its origin stay in force for the fills that follow, so a painter has to set
  // them again whenever it moves to another part or returns to an earlier one.
  w16_frame_state.chrome_element = element;
  w16_frame_state.chrome_x = origin.left;
  w16_frame_state.chrome_y = origin.top;
}

int32_t w16_frame_font() { return w16_window_text_font(); }

uint8_t w16_frame_index(uint32_t colour) { return w16_color_to_index(0, colour); }

void w16_fill_screen_region(const W16Region* region, const W16Rect& rect, uint8_t index, uint32_t fallback_tag) {
  const W16Rect screen = screen_rect();
  const bool tagging = w16_chrome_tagging_on() != 0;
  // Each region rectangle is handled separately, so a fill that is partly covered yields several
  // small pieces instead of one bounding box that would include pixels of other windows.
  for (int32_t i = 0; i < region->count; ++i) {
    W16Rect cut;
    if (!w16_intersect_rect(&cut, region->rects[i], rect)) continue;
    W16Rect on_screen;
    // Just the pixel write is limited to the screen. Tags, the dirty mark and the report all use
    // the piece before that cut.
    if (w16_intersect_rect(&on_screen, cut, screen)) fill_pixels(on_screen, index);
    if (tagging) {
      // With a chrome element set, the piece is tagged with that element and its origin; otherwise
      // it gets the caller's fallback tag.
      if (w16_frame_state.chrome_element != kW16ElementNone) {
        w16_tag_screen_rect(cut, w16_frame_state.chrome_element, w16_frame_state.chrome_x, w16_frame_state.chrome_y);
      } else {
        w16_fill_screen_tags(cut, fallback_tag);
      }
    }
    w16_mark_screen_dirty(cut);
    w16_report_screen_draw(kDrawFrame, cut, rect);
  }
}

void w16_fill_screen_colour(const W16Region* region, const W16Rect& rect, uint8_t index) {
  w16_fill_screen_region(region, rect, index, w16_colour_index_tag(index));
}

int32_t w16_draw_screen_text(const W16Region* region, const W16Rect& clip, int32_t x, int32_t y, const char* text,
                             int32_t length, uint8_t index) {
  W16DrawTarget target = w16_screen_target();
  // The target's own clip is narrowed twice, by the window's visible region and then by the
  // caller's rectangle, so text can neither cover another window nor leave its part.
  w16_region_intersect(&target.clip, region);
  w16_region_clip_rect(&target.clip, clip);
  // Starts empty, so a run that leaves it untouched is neither marked dirty nor reported.
  W16Rect drawn{};
  const int32_t advance = w16_draw_text_run(&target, w16_frame_font(), x, y, reinterpret_cast<const uint8_t*>(text),
                                            length, 0, index, 0, nullptr, &drawn);
  W16Rect part;
  if (!w16_rect_is_empty(drawn) && w16_intersect_rect(&part, drawn, clip)) {
    w16_mark_screen_dirty(part);
    w16_report_screen_draw(kDrawFrame, part, clip);
  }
  // The advance is returned whether or not any of the text was visible.
  return advance;
}

void w16_draw_menu_text(const W16Region* region, const W16Rect& clip, int32_t x, int32_t y, const char* text,
                        uint8_t index) {
  char label[kW16MenuTextMax + 1];
  int32_t mark = -1;
  const int32_t length = w16_menu_text_parse(text, label, sizeof label, &mark);
  w16_draw_screen_text(region, clip, x, y, label, length, index);
  // A negative mark means that no character is to be underlined. The skin draws its labels without
  // the underline.
  if (mark < 0 || w16_skin_active()) return;
  const int32_t font = w16_frame_font();
  const auto* chars = reinterpret_cast<const uint8_t*>(label);
  // The line starts after the characters before the mark and is as wide as the marked one. For the
  // label Exit with mark 1, it starts after the width of E and spans the x, one row below the
  // baseline row given by the ascent.
  const int32_t left = x + w16_text_width(font, chars, mark);
  const int32_t row = y + w16_font_ascent(font) + 1;
  W16Region within;
  // The fill below clips to a region but knows nothing of clip, so the region itself is cut first;
  // otherwise the underline of a truncated label could run past its item.
  region_within(region, clip, &within);
  w16_fill_screen_colour(&within, w16_make_rect(left, row, left + w16_text_width(font, chars + mark, 1), row + 1), index);
}

// Tags an area without painting it, for pixels that an earlier fill has already drawn under
// another element. It does nothing while tagging is off or no element is set.
void w16_tag_region_rect(const W16Region* region, const W16Rect& rect) {
  if (!w16_chrome_tagging_on() || w16_frame_state.chrome_element == kW16ElementNone) return;
  for (int32_t i = 0; i < region->count; ++i) {
    W16Rect cut;
    if (!w16_intersect_rect(&cut, region->rects[i], rect)) continue;
    w16_tag_screen_rect(cut, w16_frame_state.chrome_element, w16_frame_state.chrome_x, w16_frame_state.chrome_y);
  }
}

// Draws a hollow frame inside r as four fills. The corners are covered twice, which is harmless
// because the index is the same. With r at 0,0,200,100 and width 2, the bottom strip covers rows
// 98 and 99.
void w16_fill_frame_band(const W16Region* region, const W16Rect& r, int32_t width, uint8_t index) {
  w16_fill_screen_colour(region, w16_make_rect(r.left, r.top, r.right, r.top + width), index);
  w16_fill_screen_colour(region, w16_make_rect(r.left, r.bottom - width, r.right, r.bottom), index);
  w16_fill_screen_colour(region, w16_make_rect(r.left, r.top, r.left + width, r.bottom), index);
  w16_fill_screen_colour(region, w16_make_rect(r.right - width, r.top, r.right, r.bottom), index);
}

// ---- classic pieces ---------------------------------------------------------------------------

void w16_draw_raised_box(const W16Region* region, const W16Rect& q) {
  const uint8_t white = w16_frame_index(kW16ColourWhite);
  const uint8_t dark = w16_frame_index(kW16ColourDarkGrey);
  // The order matters: the grey face goes first and the edges are laid over it.
  w16_fill_screen_colour(region, q, w16_frame_index(kW16ColourLightGrey));
  // The white edges stop one pixel short, which leaves the top right and bottom left corner pixels
  // to the dark edges.
  w16_fill_screen_colour(region, w16_make_rect(q.left, q.top, q.right - 1, q.top + 1), white);
  w16_fill_screen_colour(region, w16_make_rect(q.left, q.top, q.left + 1, q.bottom - 1), white);
  w16_fill_screen_colour(region, w16_make_rect(q.left, q.bottom - 1, q.right, q.bottom), dark);
  w16_fill_screen_colour(region, w16_make_rect(q.right - 1, q.top, q.right, q.bottom), dark);
}

// Builds a triangle from four one-pixel strips. Directions 0 and 1 point up and down and use rows;
// 2 and 3 point left and right and use columns.
void w16_draw_arrow(const W16Region* region, const W16Rect& q, int32_t direction) {
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const int32_t cx = (q.left + q.right) / 2;
  const int32_t cy = (q.top + q.bottom) / 2;
  for (int32_t i = 0; i < 4; ++i) {
    // The half width runs 0, 1, 2, 3 for up and left, giving strips of 1, 3, 5 and 7 pixels, and
    // in reverse for down and right. In a box 18 pixels high starting at 0, cy is 9 and the strips
    // lie on rows 7 to 10.
    const int32_t h = direction == 0 || direction == 2 ? i : 3 - i;
    if (direction <= 1) {
      w16_fill_screen_colour(region, w16_make_rect(cx - h, cy - 2 + i, cx + h + 1, cy - 1 + i), black);
    } else {
      w16_fill_screen_colour(region, w16_make_rect(cx - 2 + i, cy - h, cx - 1 + i, cy + h + 1), black);
    }
  }
}

void w16_draw_caption_box(const W16Region* region, const W16Rect& q, int32_t pressed, int32_t glyph) {
  W16Rect area = q;
  if (pressed) {
    const uint8_t dark = w16_frame_index(kW16ColourDarkGrey);
    w16_fill_screen_colour(region, q, w16_frame_index(kW16ColourLightGrey));
    w16_fill_screen_colour(region, w16_make_rect(q.left, q.top, q.right, q.top + 1), dark);
    w16_fill_screen_colour(region, w16_make_rect(q.left, q.top, q.left + 1, q.bottom), dark);
    // The glyph of a pressed box moves one pixel right and down, so the button seems to sink. Only
    // the glyph moves; the face stays at q.
    area = w16_make_rect(q.left + 1, q.top + 1, q.right + 1, q.bottom + 1);
  } else {
    w16_draw_raised_box(region, q);
  }
  W16Region within;
  // The shifted area reaches one pixel beyond q, so the glyph is clipped to q to keep it off the
  // neighbouring part.
  region_within(region, q, &within);
  if (glyph != kW16GlyphRestore) {
    w16_draw_arrow(&within, area, glyph == kW16GlyphUp ? 0 : 1);
    return;
  }
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  // The restore glyph is a small up arrow centred in the upper half and a small down arrow in the
  // lower half. For an area from row 0 to 18, m is 9, y0 is 4 and y1 is 13, so the arrows cover
  // rows 3 to 5 and 12 to 14.
  const int32_t m = (area.top + area.bottom) / 2;
  const int32_t x0 = (area.left + area.right) / 2;
  const int32_t y0 = (area.top + m) / 2;
  const int32_t y1 = (m + area.bottom) / 2;
  for (int32_t i = 0; i < 3; ++i) {
    w16_fill_screen_colour(&within, w16_make_rect(x0 - i, y0 - 1 + i, x0 + i + 1, y0 + i), black);
  }
  // These rows shrink from 5 to 3 to 1 pixels, the mirror image of the loop above.
  for (int32_t i = 0; i < 3; ++i) {
    w16_fill_screen_colour(&within, w16_make_rect(x0 - 2 + i, y1 - 1 + i, x0 + 3 - i, y1 + i), black);
  }
}

void w16_draw_caption(const W16Window* w, const W16Region* region, const W16FrameLayout& f, uint32_t colour,
                      int32_t active) {
  W16ChromeScope scope;
  const W16Rect& c = f.caption;
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const uint32_t caption_element = active ? kW16ElementCaptionActive : kW16ElementCaptionInactive;
  w16_set_chrome_part(caption_element, c);
  // The colour stops one row early; the last row of the caption rectangle is the black line that
  // separates it from what lies below.
  w16_fill_screen_colour(region, w16_make_rect(c.left, c.top, c.right, c.bottom - 1), w16_frame_index(colour));
  w16_fill_screen_colour(region, w16_make_rect(c.left, c.bottom - 1, c.right, c.bottom), black);

  const W16Rect& s = f.system_box;
  if (!w16_rect_is_empty(s)) {
    // The box is shown as open when the shared frame state names this window, and then takes the
    // navy background and its own element.
    const bool open = w16_frame_state.system_box_window == w->handle;
    w16_set_chrome_part(open ? kW16ElementSysBoxOpen : kW16ElementSysBox, s);
    w16_fill_screen_colour(region, w16_make_rect(s.left, s.top, s.right - 1, s.bottom),
                           w16_frame_index(open ? kW16ColourNavy : kW16ColourLightGrey));
    // The last column of the system box is its separator from the title, so the grey fill above
    // leaves it out.
    w16_fill_screen_colour(region, w16_make_rect(s.right - 1, s.top, s.right, s.bottom), black);
    const int32_t m = (s.top + s.bottom) / 2;
    const uint8_t dark = w16_frame_index(kW16ColourDarkGrey);
    // A black bar three rows high, then a white core over its middle row, then a dark shadow below
    // and to the right. Drawing the white before the black would hide it.
    w16_fill_screen_colour(region, w16_make_rect(s.left + 3, m - 1, s.right - 3, m + 2), black);
    w16_fill_screen_colour(region, w16_make_rect(s.left + 4, m, s.right - 4, m + 1), w16_frame_index(kW16ColourWhite));
    w16_fill_screen_colour(region, w16_make_rect(s.left + 4, m + 2, s.right - 2, m + 3), dark);
    w16_fill_screen_colour(region, w16_make_rect(s.right - 3, m, s.right - 2, m + 2), dark);
  }
  const struct {
    const W16Rect& rect;
    int32_t box;
  } boxes[] = {{f.maximize_box, 2}, {f.minimize_box, 1}};
  for (const auto& b : boxes) {
    const W16Rect& m = b.rect;
    // The layout leaves the rectangle of an absent box at zero, so the style bits need no second
    // test here.
    if (w16_rect_is_empty(m)) continue;
    const uint32_t element = box_element(w, b.box);
    w16_set_chrome_part(element, m);
    // The first column is a black separator. The button takes the rest, 17 of the 18 pixels.
    w16_fill_screen_colour(region, w16_make_rect(m.left, m.top, m.left + 1, m.bottom), black);
    const int32_t glyph = b.box == 1 ? kW16GlyphDown : is_maximized(w) ? kW16GlyphRestore : kW16GlyphUp;
    // Derived from the chosen element, so the drawn look and the tag cannot disagree.
    const bool pressed = element == kW16ElementMinBoxPressed || element == kW16ElementMaxBoxPressed ||
                         element == kW16ElementRestoreBoxPressed;
    w16_draw_caption_box(region, w16_make_rect(m.left + 1, m.top, m.right, m.bottom), pressed, glyph);
  }

  // The boxes have changed the current element, so it is set back to the caption before the title
  // is drawn.
  w16_set_chrome_part(caption_element, c);
  const char* text = window_text(w);
  const W16Rect span = w16_caption_title_span(f);
  if (text[0] == '\0' || w16_rect_is_empty(span)) return;
  const int32_t font = w16_frame_font();
  const auto length = static_cast<int32_t>(std::strlen(text));
  const int32_t width = w16_text_width(font, reinterpret_cast<const uint8_t*>(text), length);
  const int32_t span_width = span.right - span.left;
  // A short title is centred in the free span. One wider than the span would start left of it, so
  // it is pinned to the left edge and loses only its end: a span of 100 and a text of 140 give an
  // offset of -20, raised to 0.
  const int32_t x = std::max<int32_t>(span.left, span.left + (span_width - width) / 2);
  // The black bottom row is left out of the height, so the text is centred in the coloured bar:
  // with 18 rows and a font 16 pixels high it starts one row down.
  const int32_t y = c.top + (c.bottom - 1 - c.top - w16_font_height(font)) / 2;
  w16_draw_screen_text(region, span, x, y, text, length,
                       w16_frame_index(active ? kW16ColourWhite : kW16ColourBlack));
}

// Gives the part of the caption that no box covers, without the black bottom row. It can come out
// empty or inverted in a narrow window, which is why w16_draw_caption tests it before drawing.
W16Rect w16_caption_title_span(const W16FrameLayout& f) {
  const W16Rect& c = f.caption;
  const int32_t left = !w16_rect_is_empty(f.system_box) ? f.system_box.right : c.left;
  int32_t right = c.right;
  // The minimize box lies left of the maximize box when both exist, so it is tested first and sets
  // the limit.
  if (!w16_rect_is_empty(f.minimize_box)) {
    right = f.minimize_box.left;
  } else if (!w16_rect_is_empty(f.maximize_box)) {
    right = f.maximize_box.left;
  }
  return w16_make_rect(left, c.top, right, c.bottom - 1);
}

int32_t w16_menu_bar_items(const W16Window* w, const W16Rect& bar, W16Rect* items, int32_t capacity) {
  // Limited by the menu, by the fixed maximum and by the caller's array, so items cannot overflow.
  // A count of zero or less lays out nothing.
  const int32_t count = std::min({w16_menu_item_count(w->menu), kW16MenuBarItemMax, capacity});
  const int32_t font = w16_frame_font();
  int32_t x = bar.left;
  int32_t laid = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* text = w16_menu_item_text_at(w->menu, i, kW16MfByPosition);
    char label[kW16MenuTextMax + 1];
    int32_t mark = -1;
    // An item without text still gets a rectangle, 16 pixels wide, so that the array index stays
    // equal to the menu position.
    const int32_t length = w16_menu_text_parse(text != nullptr ? text : "", label, sizeof label, &mark);
    const int32_t width = w16_text_width(font, reinterpret_cast<const uint8_t*>(label), length);
    // The 16 extra pixels are 8 on each side of the label; w16_draw_menu_bar starts the text 8
    // pixels in. A label of 30 pixels gives an item of 46. Items may run past the right end of the
    // bar, as they are not cut here.
    items[laid++] = w16_make_rect(x, bar.top, x + width + 16, bar.bottom - 1);
    x += width + 16;
  }
  return laid;
}

int32_t w16_menu_bar_rects(uint16_t window, W16Rect* bar, W16Rect* items, int32_t capacity) {
  *bar = W16Rect{};
  const W16Window* w = w16_window_record(window);
  // An unknown or invisible window leaves bar empty and returns 0, as does a window whose layout
  // has no menu bar.
  if (w == nullptr || !w16_window_visible(w)) return 0;
  W16FrameLayout f;
  w16_frame_layout(w, &f);
  if (w16_rect_is_empty(f.menu_bar)) return 0;
  *bar = f.menu_bar;
  return w16_menu_bar_items(w, f.menu_bar, items, capacity);
}

void w16_draw_menu_bar(const W16Window* w, const W16Region* region, const W16Rect& m) {
  W16ChromeScope scope;
  w16_set_chrome_part(kW16ElementMenuBar, m);
  w16_fill_screen_colour(region, w16_make_rect(m.left, m.top, m.right, m.bottom - 1), w16_frame_index(kW16ColourWhite));
  w16_fill_screen_colour(region, w16_make_rect(m.left, m.bottom - 1, m.right, m.bottom), w16_frame_index(kW16ColourBlack));
  W16Rect items[kW16MenuBarItemMax];
  // The same layout routine serves w16_menu_bar_rects, so the rectangles handed to callers match
  // what is painted, apart from the cut made below.
  const int32_t count = w16_menu_bar_items(w, m, items, kW16MenuBarItemMax);
  const int32_t font_height = w16_font_height(w16_frame_font());
  for (int32_t i = 0; i < count; ++i) {
    W16Rect item = items[i];
    // Items are cut to the bar, and one that begins beyond its right end is skipped.
    item.right = std::min(item.right, m.right);
    if (item.right <= item.left) continue;
    const bool lit = w16_frame_state.menu_window == w->handle && w16_frame_state.menu_item == i;
    if (lit) {
      w16_set_chrome_part(kW16ElementMenuBarHilite, item);
      w16_fill_screen_colour(region, item, w16_frame_index(w16_skin_active() ? kW16ColourBlack : kW16ColourNavy));
    }
    // Negative flags are ruled out before the bit test, because -1 has every bit set and would
    // look grayed. Grayed also takes precedence over lit, so a grayed item keeps its dark grey
    // text on the highlight.
    const int32_t flags = w16_menu_item_flags(w->menu, i, kW16MfByPosition);
    const uint32_t colour = flags >= 0 && (flags & kW16MfGrayed) != 0 ? kW16ColourDarkGrey
                            : lit                                     ? kW16ColourWhite
                                                                      : kW16ColourBlack;
    const char* text = w16_menu_item_text_at(w->menu, i, kW16MfByPosition);
    w16_draw_menu_text(region, item, item.left + 8, item.top + (item.bottom - item.top - font_height) / 2,
                       text != nullptr ? text : "", w16_frame_index(colour));
    // A lit item has switched the element, so it goes back to the bar for the items after it.
    w16_set_chrome_part(kW16ElementMenuBar, m);
  }
}

// ---- scroll bars ------------------------------------------------------------------------------

void w16_scroll_bar_layout(const W16Window* w, const W16FrameLayout& f, int32_t bar, W16ScrollBarLayout* out) {
  *out = W16ScrollBarLayout{};
  // Bar 1 is the vertical scroll bar; any other number selects the horizontal one. The same
  // numbers index the scroll_min, scroll_max and scroll_pos arrays below.
  out->vertical = bar == 1 ? 1 : 0;
  out->bar = bar == 1 ? f.vscroll : f.hscroll;
  if (w16_rect_is_empty(out->bar)) {
    out->bar = W16Rect{};
    return;
  }
  // The working rectangle keeps the bar's 1-pixel separator line out of the parts.
  W16Rect work = out->bar;
  const bool vertical = out->vertical != 0;
  if (vertical) {
    work.left = static_cast<int16_t>(work.left + 1);
  } else {
    work.top = static_cast<int16_t>(work.top + 1);
  }
  // From here on, s and e are the start and end along the scrolling direction, and the lambda
  // turns such a pair back into a rectangle, so one calculation serves both bars.
  const int32_t s = vertical ? work.top : work.left;
  const int32_t e = vertical ? work.bottom : work.right;
  const auto along = [&](int32_t from, int32_t to) {
    return vertical ? w16_make_rect(work.left, from, work.right, to) : w16_make_rect(from, work.top, to, work.bottom);
  };
  // In a bar shorter than one arrow, each arrow is cut to the bar; in one shorter than two arrows,
  // they overlap.
  out->first_arrow = along(s, std::min(s + kW16ScrollArrowLength, e));
  out->second_arrow = along(std::max(e - kW16ScrollArrowLength, s), e);
  const int32_t track_start = s + 16;
  const int32_t track_end = e - 16;
  // When the thumb would not fit between the arrows, track and thumb stay empty and the bar is
  // drawn with its arrows alone.
  if (track_end - track_start < kW16ScrollThumbLength) return;
  out->track = along(track_start, track_end);
  const int32_t room = track_end - track_start - kW16ScrollThumbLength;
  const int32_t index = vertical ? 1 : 0;
  const int32_t minimum = w->scroll_min[index];
  const int32_t maximum = w->scroll_max[index];
  // The position is scaled to the room left beside the thumb: a range of 0 to 100, position 25 and
  // room 80 give 20. An empty or inverted range gives 0 and avoids a division by zero.
  int32_t offset = maximum > minimum ? (w->scroll_pos[index] - minimum) * room / (maximum - minimum) : 0;
  const W16FrameState& tracking = w16_frame_state;
  if (tracking.scroll_window == w->handle && tracking.scroll_bar == index && tracking.scroll_drag_offset >= 0) {
    // During a drag the thumb follows the drag offset instead of scroll_pos, limited to the room
    // so that it cannot cover the second arrow. A negative offset means no drag is shown.
    offset = std::min<int32_t>(tracking.scroll_drag_offset, room);
  }
  out->thumb = along(track_start + offset, track_start + offset + kW16ScrollThumbLength);
}

// Window, bar and part must all match the shared tracking state, so at most one part of one bar
// shows as pressed.
int32_t w16_scroll_part_pressed(const W16Window* w, int32_t bar, int32_t part) {
  const W16FrameState& s = w16_frame_state;
  return s.scroll_window == w->handle && s.scroll_bar == bar && s.scroll_part == part ? 1 : 0;
}

void w16_scroll_bar_lines(const W16Region* region, const W16ScrollBarLayout& l) {
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const W16Rect& b = l.bar;
  // The long line fills the pixel that the layout kept out of the parts. The two short ones lie
  // just outside the arrow rectangles, so the arrows, drawn later, do not cover them.
  if (l.vertical) {
    w16_fill_screen_colour(region, w16_make_rect(b.left, b.top, b.left + 1, b.bottom), black);
    w16_fill_screen_colour(region, w16_make_rect(b.left, l.first_arrow.bottom, b.right, l.first_arrow.bottom + 1), black);
    w16_fill_screen_colour(region, w16_make_rect(b.left, l.second_arrow.top - 1, b.right, l.second_arrow.top), black);
  } else {
    w16_fill_screen_colour(region, w16_make_rect(b.left, b.top, b.right, b.top + 1), black);
    w16_fill_screen_colour(region, w16_make_rect(l.first_arrow.right, b.top, l.first_arrow.right + 1, b.bottom), black);
    w16_fill_screen_colour(region, w16_make_rect(l.second_arrow.left - 1, b.top, l.second_arrow.left, b.bottom), black);
  }
}

void w16_draw_scroll_bar(const W16Window* w, const W16Region* region, const W16FrameLayout& f, int32_t bar) {
  W16ScrollBarLayout l;
  w16_scroll_bar_layout(w, f, bar, &l);
  if (w16_rect_is_empty(l.bar)) return;
  W16Region within;
  // Cutting the region to the bar here keeps every later fill inside it, including those made by
  // the skin.
  region_within(region, l.bar, &within);
  if (w16_skin_active()) {
    w16_skin_draw_scroll_bar(w, &within, l, bar);
    return;
  }
  W16ChromeScope scope;
  const bool vertical = l.vertical != 0;
  w16_set_chrome_part(vertical ? kW16ElementVScrollTrack : kW16ElementHScrollTrack, l.bar);
  // The background goes first and is all there is to see of the track; lines, arrows and thumb are
  // laid over it.
  w16_fill_screen_colour(&within, l.bar, w16_frame_index(kW16ColourLightGrey));
  w16_scroll_bar_lines(&within, l);
  W16ScrollArrow arrows[2];
  w16_scroll_bar_arrows(l, arrows);
  for (const auto& a : arrows) {
    const W16Rect& q = *a.rect;
    const bool pressed = w16_scroll_part_pressed(w, bar, a.part) != 0;
    // Each pressed element name directly follows its released one.
    w16_set_chrome_part(a.element + (pressed ? 1 : 0), q);
    W16Rect glyph = q;
    if (pressed) {
      const uint8_t dark = w16_frame_index(kW16ColourDarkGrey);
      w16_fill_screen_colour(&within, q, w16_frame_index(kW16ColourLightGrey));
      w16_fill_screen_colour(&within, w16_make_rect(q.left, q.top, q.right, q.top + 1), dark);
      w16_fill_screen_colour(&within, w16_make_rect(q.left, q.top, q.left + 1, q.bottom), dark);
      // As with the caption boxes, a pressed arrow moves one pixel right and down while its face
      // stays in place.
      glyph = w16_make_rect(q.left + 1, q.top + 1, q.right + 1, q.bottom + 1);
    } else {
      w16_draw_raised_box(&within, q);
    }
    w16_draw_arrow(&within, glyph, a.direction);
  }
  if (w16_rect_is_empty(l.thumb)) return;
  const W16Rect& t = l.thumb;
  w16_set_chrome_part(vertical ? kW16ElementVScrollThumb : kW16ElementHScrollThumb, t);
  const uint8_t black = w16_frame_index(kW16ColourBlack);
  if (vertical) {
    // The thumb's first and last rows are black lines that set it off from the track, and the
    // raised box fills what lies between them.
    w16_fill_screen_colour(&within, w16_make_rect(t.left, t.top, t.right, t.top + 1), black);
    w16_fill_screen_colour(&within, w16_make_rect(t.left, t.bottom - 1, t.right, t.bottom), black);
    w16_draw_raised_box(&within, w16_make_rect(t.left, t.top + 1, t.right, t.bottom - 1));
  } else {
    w16_fill_screen_colour(&within, w16_make_rect(t.left, t.top, t.left + 1, t.bottom), black);
    w16_fill_screen_colour(&within, w16_make_rect(t.right - 1, t.top, t.right, t.bottom), black);
    w16_draw_raised_box(&within, w16_make_rect(t.left + 1, t.top, t.right - 1, t.bottom));
  }
}

// ---- the whole frame --------------------------------------------------------------------------

void w16_paint_frame(W16Window* w) {
  if (!w16_window_visible(w)) return;
  // Cleared only after the visibility test, so a hidden window keeps its pending repaint.
  w->frame_repaint_due = 0;
  W16ChromeScope scope;
  if ((w->style & kWsMinimize) != 0) {
    // A minimized window has no frame to draw, only the icon of its class; without one, nothing is
    // painted.
    const W16Class* c = w16_class(w->class_index);
    if (c == nullptr || c->icon == 0) return;
    W16Region visible;
    w16_compute_visible_region(w, w->window_rect, 1, &visible);
    w16_draw_icon(w, &visible);
    return;
  }
  W16Region n;
  w16_compute_visible_region(w, w->window_rect, 1, &n);
  // Taking the client area out of the region protects it: whatever the frame code fills from here
  // on, the window's contents stay untouched.
  w16_region_subtract_rect(&n, w->client_rect);
  W16FrameLayout f;
  w16_frame_layout(w, &f);
  const bool skin = w16_skin_active() != 0;
  const bool active = w->active_look != 0;
  w16_set_chrome_part(active ? kW16ElementFrameActive : kW16ElementFrameInactive, w->window_rect);

  const uint8_t black = w16_frame_index(kW16ColourBlack);
  const uint8_t white = w16_frame_index(kW16ColourWhite);
  const W16Rect& r = w->window_rect;
  const auto inset = [&](int32_t d) { return w16_make_rect(r.left + d, r.top + d, r.right - d, r.bottom - d); };
  // The band widths in each case must add up to the border width that chose it, or a gap opens
  // between the border and the inner rectangle: 1 + 2 + 1 or 1 + 1 + 2 for 4, and 1 + 1 + 1 for 3.
  switch (w16_frame_border(w->style, w->ex_style)) {
    case 4:
      w16_fill_frame_band(&n, r, 1, black);
      if (skin) {
        w16_fill_frame_band(&n, inset(1), 1, white);
        w16_fill_frame_band(&n, inset(2), 2, black);
      } else {
        w16_fill_frame_band(&n, inset(1), 2, w16_frame_index(active ? kW16ColourNavy : kW16ColourWhite));
        w16_fill_frame_band(&n, inset(3), 1, black);
      }
      break;
    case 3:
      w16_fill_frame_band(&n, r, 1, black);
      w16_fill_frame_band(&n, inset(1), 1, skin ? white : w16_frame_index(kW16ColourLightGrey));
      w16_fill_frame_band(&n, inset(2), 1, black);
      break;
    case 1:
      w16_fill_frame_band(&n, r, 1, black);
      break;
    default:
      break;
  }

  // What is left inside the border besides caption, menu bar and scroll bars: the size box.
  W16Region rest;
  region_within(&n, f.inner, &rest);
  for (const W16Rect* part : {&f.caption, &f.menu_bar, &f.vscroll, &f.hscroll}) {
    if (!w16_rect_is_empty(*part)) w16_region_subtract_rect(&rest, *part);
  }
  // This also covers any strip that a client rectangle smaller than the default leaves open inside
  // the border.
  w16_fill_screen_colour(&rest, f.inner, skin ? white : w16_frame_index(kW16ColourLightGrey));
  if (!skin && !w16_rect_is_empty(f.size_box)) {
    W16ChromeScope box_scope;
    w16_set_chrome_part(kW16ElementSizeBox, f.size_box);
    // The fill above has already painted the size box, but under the frame's element, so here it
    // is only tagged again as a part of its own. The skin draws its size box at the end instead.
    w16_tag_region_rect(&n, f.size_box);
  }

  if (!w16_rect_is_empty(f.caption)) {
    if (skin) {
      w16_skin_draw_caption(w, &n, f, active);
    } else {
      w16_draw_caption(w, &n, f, active ? kW16ColourNavy : kW16ColourWhite, active);
    }
  }
  if (!w16_rect_is_empty(f.menu_bar)) w16_draw_menu_bar(w, &n, f.menu_bar);
  // Called for both bars without a style test, since w16_draw_scroll_bar returns at once when the
  // layout gives an empty bar.
  w16_draw_scroll_bar(w, &n, f, 1);
  w16_draw_scroll_bar(w, &n, f, 0);
  if (skin && !w16_rect_is_empty(f.size_box)) w16_skin_draw_size_box(w, &n, f.size_box);
}

void w16_draw_frame(uint16_t window) {
  W16Window* w = w16_window_record(window);
  if (w != nullptr) w16_paint_frame(w);
}

// The record describes the piece that was actually drawn, while its arguments carry the full
// rectangle that was asked for, so a receiver can relate a clipped piece to the whole.
void w16_report_screen_draw(uint16_t kind, const W16Rect& drawn, const W16Rect& whole) {
  DrawRecord r;
  w16_describe_dc(&r, kind, 0, nullptr, &drawn);
  r.args[0] = whole.left;
  r.args[1] = whole.top;
  r.args[2] = whole.right;
  r.args[3] = whole.bottom;
  present_routines.emit_draw(&r);
}
