// The menu and list window: layout, drawing, hit test, keys and the selection, which recolours the
// pixels already drawn rather than drawing again.
#include "dos/core/draw/dos_menu.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kReportCaptions = 6;
constexpr int32_t kReportSuffix = 92;
constexpr int32_t kMaskedItems = 16;  // items past these are never drawn disabled or checked
constexpr int32_t kSelectColour = 11;

bool item_line(const char* line) { return line[0] == ' ' || line[0] == '_'; }
bool has_caption(const DosMenu* m) { return m->caption >= 1 && m->caption <= 7 && m->framed; }
int32_t ceil_half(int32_t v) { return v >= 0 ? (v + 1) / 2 : v / 2; }
int32_t floor_half(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

void copy_row(char* out, uint32_t size, uint32_t* at, int32_t table, uint32_t row) {
  uint32_t length = 0;
  const uint8_t* text = dos_data_table_copy(table, row, &length);
  for (uint32_t i = 0; text && i < length && text[i] != 0 && *at + 1 < size; ++i)
    out[(*at)++] = static_cast<char>(text[i]);
  out[*at] = 0;
}

}  // namespace

int32_t dos_menu_layout(DosEngine*, DosMenu* menu, DosScreen* screen, DosPort* port, const char* const* lines,
                        int32_t count, int32_t x, int32_t y) {
  const DosMenu kept = *menu;
  std::memset(menu, 0, sizeof *menu);
  menu->fixed_rows = kept.fixed_rows;
  menu->disabled_mask = kept.disabled_mask;
  menu->checked_mask = kept.checked_mask;
  menu->footer = kept.footer;
  menu->caption = kept.caption;
  menu->caption_style = kept.caption_style;
  const bool scheme = kept.scheme >= 1 && kept.scheme <= kDosSchemes && port->scale == 2 && port->surface->scale == 2;
  menu->scheme = scheme ? kept.scheme : 0;
  menu->left = static_cast<int16_t>(x);
  menu->top = static_cast<int16_t>(y);
  menu->selected = -1;
  menu->font = static_cast<uint8_t>(port->font);

  menu->background = 7;
  menu->bar_colour = static_cast<int16_t>(y == 139 ? 8 : 22);
  if ((y & 1) != 0 && y != 139) {
    menu->background = static_cast<uint8_t>(dos_port_get_pixel(dos_screen_port(screen, 0), x, y));
    menu->bar_colour = -1;
  }
  menu->text_colour = menu->background == 15 ? 3 : 15;
  if (!screen->vga) menu->bar_colour = -1;

  const int32_t font_height = dos_font_height(port->font);
  int32_t h = font_height == 9 ? 8 : font_height;
  if (menu->fixed_rows) h = 8;
  menu->row_height = static_cast<int16_t>(h);
  if (scheme) {
    menu->row_height2 = static_cast<int16_t>(menu->fixed_rows ? 16 : 2 * font_height);
    menu->row_height = static_cast<int16_t>((menu->row_height2 | 1) / 2);
  }

  std::memset(menu->keys, 0xFF, sizeof menu->keys);
  menu->first_item = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (item_line(lines[i])) {
      if (menu->item_count < kDosMenuKeys) menu->keys[menu->item_count] = static_cast<uint8_t>(lines[i][1]);
      if (menu->first_item < 0) menu->first_item = static_cast<int16_t>(i);
      ++menu->item_count;
    }
    menu->text_width = static_cast<int16_t>(std::max<int32_t>(menu->text_width, dos_text_width(port, lines[i])));
  }
  const int32_t shown = std::max(count, 0);
  if (!scheme) {
    const int32_t fit = h > 0 ? (192 - y) / h : 0;
    menu->visible_rows = static_cast<int16_t>(std::min(shown, fit));
    menu->right = static_cast<int16_t>(x + 8 + menu->text_width);
    menu->bottom = static_cast<int16_t>(y + h * menu->visible_rows + (menu->footer ? 8 : 6));
  } else {
    menu->left2 = static_cast<int16_t>(2 * x);
    menu->top2 = static_cast<int16_t>(2 * y);
    menu->width2 = static_cast<int16_t>(2 * menu->text_width);
    const int32_t fit = menu->row_height2 > 0 ? (390 - 2 * y) / menu->row_height2 : 0;
    menu->visible_rows = static_cast<int16_t>(std::min(shown, fit));
    menu->right2 = static_cast<int16_t>(2 * (menu->text_width + 6 + x));
    menu->bottom2 = static_cast<int16_t>(2 * y + menu->row_height2 * menu->visible_rows + (menu->footer ? 22 : 10));
  }
  menu->framed = (y & 1) == 0 ? 1 : 0;
  if (has_caption(menu)) {
    char text[kDosCaptionBytes];
    if (dos_menu_caption_text(menu->caption - 1, text, sizeof text) >= 0)
      menu->caption_width = static_cast<int16_t>(dos_text_width(port, text));
    if (!scheme)
      menu->right = static_cast<int16_t>(std::max<int32_t>(menu->right, x + 8 + menu->caption_width));
    else
      menu->right2 = static_cast<int16_t>(std::max<int32_t>(menu->right2, 2 * x + 16 + 2 * menu->caption_width));
  }
  if (scheme) {
    menu->right = static_cast<int16_t>(ceil_half(menu->right2));
    menu->bottom = static_cast<int16_t>(ceil_half(menu->bottom2));
  }
  return menu->item_count;
}

void dos_menu_draw(DosEngine* engine, DosScreen* screen, DosPort* port, DosMenu* menu, const char* const* lines) {
  if (menu->scheme != 0) {
    dos_scheme_menu_draw(engine, port, menu, lines);
    return;
  }
  if (has_caption(menu))
    dos_caption_box(engine, screen, port, menu);
  else if (menu->framed)
    dos_fill_grey_box(engine, screen, port, menu->left, menu->top, menu->right - menu->left, menu->bottom - menu->top,
                        7);
  char help[kDosHelpTextBytes];
  if (menu->footer && dos_menu_help_text(engine, help)) {
    const uint16_t font = port->font;
    port->font = 2;
    dos_draw_text_plain(engine, port, help, menu->right - 74, menu->bottom - 4, 10);
    port->font = font;
  }
  port->colour = menu->text_colour;
  int32_t n = menu->visible_rows > 0 && item_line(lines[0]) ? 0 : -1;
  for (int32_t r = 0; r < menu->visible_rows; ++r) {
    const int32_t y = menu->top + r * menu->row_height;
    const char* line = lines[r];
    if (n < 0) {
      if (menu->row_height > 9) dos_draw_text_plain(engine, port, line, menu->left + 5, y + 6, 0);
      dos_draw_text_plain(engine, port, line, menu->left + 5, y + 5, menu->text_colour);
    } else {
      const bool masked = n < kMaskedItems;
      const uint16_t colour = masked && (menu->disabled_mask >> n & 1) != 0 ? 3 : 0;
      char copy[127];
      dos_draw_text_plain(engine, port, dos_menu_checked_line(menu, n, line, copy), menu->left + 5, y + 5, colour);
    }
    if (r + 1 < menu->visible_rows && item_line(lines[r + 1])) ++n;
  }
}

void dos_menu_bounds(const DosMenu* menu, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  if (menu->scheme == 0) {
    *left = menu->left;
    *top = menu->top;
    *right = menu->right + 3;
    *bottom = menu->bottom + 3;
    if (has_caption(menu)) {
      const int32_t t = std::clamp(menu->bottom - menu->top + 8, 61, 999);
      *left = menu->left - 42;
      *top = menu->top - 8;
      *bottom = std::max(menu->bottom + 3, menu->top - 5 + t);
    }
    return;
  }
  int32_t x = menu->left2, y = menu->top2, b = menu->bottom2 + 3;
  if (has_caption(menu)) {
    const int32_t t = std::clamp(menu->bottom2 - menu->top2 + 8, 61, 999);
    x = menu->left2 - 42;
    y = menu->top2 - 16;
    b = t + menu->top2 - 13;
  }
  *left = floor_half(x);
  *top = floor_half(y);
  *right = ceil_half(menu->right2 + 3);
  *bottom = ceil_half(b);
}

int32_t dos_menu_row_at(const DosMenu* menu, int32_t x, int32_t y, int32_t* disabled) {
  if (disabled) *disabled = 0;
  if (menu->row_height <= 0) return -1;
  int32_t item;
  if (menu->scheme == 0) {
    if (x < menu->left || x > menu->right) return -1;
    item = (y - menu->top - 4) / menu->row_height - menu->first_item;
  } else {
    if (2 * x + 1 < menu->left2 || 2 * x + 1 > menu->right2 || menu->row_height2 <= 0) return -1;
    item = (2 * y - menu->top2 - 3) / menu->row_height2 - menu->first_item;
  }
  if (item < 0 || item >= menu->item_count || menu->closed) return -1;
  if (disabled && item < kMaskedItems) *disabled = static_cast<int32_t>(menu->disabled_mask >> item & 1);
  return item;
}

int32_t dos_menu_next_with_key(const DosMenu* menu, int32_t position, int32_t key) {
  for (int32_t p = std::max(position + 1, 0); p < kDosMenuKeys; ++p) {
    if (menu->keys[p] == 0xFF || (menu->keys[p] & 31) != (key & 31)) continue;
    return p < menu->item_count && !menu->closed ? p : -1;
  }
  return -1;
}

void dos_menu_select(DosEngine* engine, DosPort* port, DosMenu* menu, int32_t item) {
  if (item == menu->selected) return;
  if (menu->scheme == 0) {
    if (menu->selected >= 0)
      dos_menu_row_recolour(engine, port, menu, menu->selected, kSelectColour, menu->background, 3, menu->bar_colour);
    if (item >= 0)
      dos_menu_row_recolour(engine, port, menu, item, menu->background, kSelectColour, menu->bar_colour, 3);
  } else {
    const int32_t c0 = dos_scheme_colour(menu->scheme, 0), c1 = dos_scheme_colour(menu->scheme, 1);
    auto recolour = [&](int32_t row, int32_t from, int32_t to) {
      dos_recolour_rect(engine, port, menu->left2 + 3, menu->top2 + 4 + (row + menu->first_item) * menu->row_height2,
                        menu->width2 + 5, menu->row_height2, from, to);
    };
    if (menu->selected >= 0) recolour(menu->selected, c1, c0);
    if (item >= 0) recolour(item, c0, c1);
  }
  menu->selected = static_cast<int8_t>(item);
}

void dos_menu_draw_bar(DosEngine* engine, DosScreen* screen, DosPort* port, DosMenu* menu, int32_t item, int32_t keep) {
  if (item < 0) return;
  if (menu->scheme == 0) {
    if (!screen->vga) return;
    dos_port_recolour(engine, port, menu->left + 3, menu->top + 4 + (item + menu->first_item) * menu->row_height,
                      menu->text_width + 5, menu->row_height, kSelectColour, keep ? kSelectColour : menu->text_colour);
    return;
  }
  const int32_t c1 = dos_scheme_colour(menu->scheme, 1), c2 = dos_scheme_colour(menu->scheme, 2),
                c3 = dos_scheme_colour(menu->scheme, 3);
  const int32_t x = menu->left2 + 3, y = menu->top2 + 4 + (item + menu->first_item) * menu->row_height2;
  dos_recolour_rect(engine, port, x, y, menu->width2 + 5, menu->row_height2, c1, c3);
  dos_recolour_rect(engine, port, x, y, menu->width2 + 5, menu->row_height2, c2, c1);
}

int32_t dos_menu_caption_text(int32_t n, char* buffer, uint32_t size) {
  if (!buffer || size == 0 || n < 0 || n > 6 || dos_data_status() != kDosUsable) return -1;
  uint32_t at = 0;
  buffer[0] = 0;
  copy_row(buffer, size, &at, kReportCaptions, static_cast<uint32_t>(n));
  if (n < 3) copy_row(buffer, size, &at, kReportSuffix, 0);
  return static_cast<int32_t>(at);
}
