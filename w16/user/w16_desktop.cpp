// Desktop and icon painting. The desktop reports its fills as kind 13 so presentations can tell
// the background from frames; titles and icons go through the frame primitives (kind 11).
#include "w16/user/w16_desktop.h"

#include <algorithm>
#include <cstring>

#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_stubs.h"

namespace {


// Paints what lies behind the top-level windows: the background, the titles of minimised windows
// and their icons. w16_paint_desktop first reduces the wanted rectangle to the region that no
// visible window or open menu covers, fills it, and then draws the titles through the same region.
// Icon pictures come from the window's class through w16_icon_image and are drawn separately by
// w16_draw_icon. The background index is looked up anew for each paint, and its inverse serves the
// inverting pixels of icons.
uint8_t desktop_index() { return w16_frame_index(w16_desktop_colour()); }

// A window without text counts as an empty string, so the callers can measure it directly.
const char* text_of(const W16Window* w) { return w->text != nullptr ? w->text : ""; }

}  // namespace

void w16_icon_title_rect(const W16Window* w, const W16Rect& r, W16Rect* out) {
  const int32_t font = w16_frame_font();
  const char* text = text_of(w);
  const int32_t text_width =
      w16_text_width(font, reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
  // The text gets 2 pixels on either side, up to the maximum width. For an icon from 100 to 132
  // and a text 40 wide the title is 44 wide and runs from 94 to 138.
  const int32_t width = std::min(text_width + 4, kW16IconTitleMaxWidth);
  const int32_t left = (r.left + r.right) / 2 - width / 2;
  *out = w16_make_rect(left, r.bottom + 2, left + width, r.bottom + 4 + w16_font_height(font));
}

// The rectangle is passed separately from the record, so the title can be repainted for a position
// other than the window's present one.
void w16_repaint_icon_title(const W16Window* w, const W16Rect& window_rect) {
  W16Rect title{};
  w16_icon_title_rect(w, window_rect, &title);
  if (!w16_rect_is_empty(title)) w16_paint_desktop(title);
}

void w16_paint_desktop(const W16Rect& rect) {
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  if (desktop == nullptr) return;
  W16Region d;
  w16_region_set_rect(&d, rect);
  for (const W16Window* t = w16_window_record(desktop->first_child); t != nullptr;
       t = w16_window_record(t->next_sibling)) {
    // Minimised windows are taken out as well: their icon area is theirs to paint, and only the
    // title below it belongs to the desktop.
    if (t->visible) w16_region_subtract_rect(&d, t->window_rect);
  }
  // Open menus lie on top of everything and must not be painted over.
  for (int32_t i = 0; i < w16_menu_overlays.count; ++i) w16_region_subtract_rect(&d, w16_menu_overlays.rects[i]);

  const W16Rect screen = w16_make_rect(0, 0, w16_screen_width(), w16_screen_height());
  const uint8_t index = desktop_index();
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  for (int32_t i = 0; i < d.count; ++i) {
    W16Rect cut;
    // The fill writes straight into the screen's pixels, so each piece is cut to the screen first;
    // a piece wholly outside is skipped.
    if (!w16_intersect_rect(&cut, d.rects[i], screen)) continue;
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
      std::memset(pixels + static_cast<size_t>(y) * pitch + cut.left, index, static_cast<size_t>(cut.right - cut.left));
    }
    w16_tag_screen_rect(cut, kW16ElementDesktop, 0, 0);
    w16_mark_screen_dirty(cut);
    w16_report_screen_draw(kDrawDesktop, cut, rect);
  }

  W16ChromeScope scope;
  // The titles need a second pass, after the fill, which would otherwise wipe them out.
  for (const W16Window* t = w16_window_record(desktop->first_child); t != nullptr;
       t = w16_window_record(t->next_sibling)) {
    if (!t->visible || (t->style & kWsMinimize) == 0) continue;
    W16Rect title;
    w16_icon_title_rect(t, t->window_rect, &title);
    W16Rect part;
    if (!w16_intersect_rect(&part, title, rect) || !w16_intersect_rect(&part, part, screen)) continue;
    const bool active = t->active_look != 0;
    w16_set_chrome_part(active ? kW16ElementIconTitleActive : kW16ElementIconTitleInactive, title);
    const uint32_t fill = active ? (w16_skin_active() ? kW16ColourBlack : kW16ColourNavy) : kW16ColourWhite;
    // Clipping to the region keeps a title from running over a window that covers part of it.
    w16_fill_screen_colour(&d, part, w16_frame_index(fill));
    const char* text = text_of(t);
    w16_draw_screen_text(&d, part, title.left + 2, title.top + 1, text, static_cast<int32_t>(std::strlen(text)),
                         w16_frame_index(active ? kW16ColourWhite : kW16ColourBlack));
  }
}

void w16_draw_icon_image(const W16Region* region, int32_t x, int32_t y, const uint32_t* colours, const uint8_t* mask,
                         int32_t width, int32_t height) {
  const uint8_t inverse = static_cast<uint8_t>(~desktop_index());
  for (int32_t row = 0; row < std::min(height, kW16IconMaxSize); ++row) {
    for (int32_t column = 0; column < std::min(width, kW16IconMaxSize); ++column) {
      // The arrays are read with kW16IconMaxSize entries per row whatever the picture's width, so
      // they must be filled with that row length.
      const int32_t at = row * kW16IconMaxSize + column;
      uint8_t index = 0;
      if (mask[at] != 0) {
        // A transparent pixel of a non-black colour shows the desktop inverted.
        if (colours[at] == 0) continue;
        // The palette index is inverted, not the colour: desktop index 3 gives 252.
        index = inverse;
      } else {
        index = w16_frame_index(colours[at]);
      }
      w16_fill_screen_colour(region, w16_make_rect(x + column, y + row, x + column + 1, y + row + 1), index);
    }
  }
}

void w16_draw_icon(const W16Window* w, const W16Region* region) {
  W16ChromeScope scope;
  w16_set_chrome_part(kW16ElementIcon, w->window_rect);
  // The icon's area is cleared to the desktop colour first, because transparent pixels are not
  // drawn.
  w16_fill_screen_colour(region, w->window_rect, desktop_index());
  const W16Class* c = w16_class(w->class_index);
  if (c == nullptr) return;
  uint32_t colours[kW16IconMaxSize * kW16IconMaxSize] = {};
  uint8_t mask[kW16IconMaxSize * kW16IconMaxSize] = {};
  int32_t width = 0;
  int32_t height = 0;
  // A stock icon or unreadable picture has no image, and the window then shows only the cleared
  // area.
  if (!w16_icon_image(c->icon, colours, mask, &width, &height)) return;
  w16_draw_icon_image(region, w->window_rect.left, w->window_rect.top, colours, mask, width, height);
}
