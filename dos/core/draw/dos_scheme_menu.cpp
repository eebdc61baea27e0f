// The menus drawn in a colour scheme on double-size screens (in half units), the captioned boxes
// of the report menus, the help footer and the row recolouring the selection moves with.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kHelpAvailable = 87;
constexpr int32_t kMaskedItems = 16;
constexpr int32_t kStyleSheetCaptions = 0;

bool item_line(const char* line) { return line[0] == ' ' || line[0] == '_'; }

}  // namespace

const char* dos_menu_checked_line(const DosMenu* menu, int32_t n, const char* line, char (&copy)[127]) {
  if (n >= kMaskedItems || (menu->checked_mask >> n & 1) == 0 || line[0] == 0) return line;
  std::strncpy(copy, line, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  copy[0] = '^';
  return copy;
}

int32_t dos_caption_box_height(int32_t height) {
  return height >= 53 && height <= 32759 ? std::min(height + 8, 999) : 61;
}

void dos_scheme_frame(DosEngine* engine, DosPort* port, const DosMenu* menu, int32_t x, int32_t y, int32_t w,
                      int32_t h) {
  DosPort fine = *port;  // the full-resolution primitives take surface pixels through it
  dos_fill_scheme_box(engine, &fine, menu->scheme, x, y, w, h);
  port->background = fine.background;
}

void dos_scheme_menu_draw(DosEngine* engine, DosPort* port, const DosMenu* menu, const char* const* lines) {
  const int32_t c2 = dos_scheme_colour(menu->scheme, 2), c3 = dos_scheme_colour(menu->scheme, 3);
  if (menu->caption >= 1 && menu->caption <= 7) {
    if (menu->framed) dos_scheme_caption_box(engine, port, menu);
  } else if (menu->framed) {
    dos_scheme_frame(engine, port, menu, menu->left2, menu->top2, menu->right2 - menu->left2,
                     menu->bottom2 - menu->top2);
  }
  char help[kDosHelpTextBytes];
  if (menu->footer && dos_menu_help_text(engine, help)) {
    const uint16_t font = port->font;
    port->font = 2;
    dos_draw_text_half(engine, port, help, menu->right2 - 148, menu->bottom2 - 18, static_cast<uint16_t>(c2));
    port->font = font;
  }
  port->colour = 16;
  int32_t n = menu->visible_rows > 0 && item_line(lines[0]) ? 0 : -1;
  for (int32_t i = 0; i < menu->visible_rows; ++i) {
    const int32_t y = menu->top2 + menu->row_height2 * i;
    if (n < 0) {
      dos_draw_text_half(engine, port, lines[i], menu->left2 + 5, y + 6, static_cast<uint16_t>(c2));
      dos_draw_text_half(engine, port, lines[i], menu->left2 + 5, y + 5, static_cast<uint16_t>(c2));
    } else {
      const bool disabled = n < kMaskedItems && (menu->disabled_mask >> n & 1) != 0;
      char copy[127];
      dos_draw_text_half(engine, port, dos_menu_checked_line(menu, n, lines[i], copy), menu->left2 + 5, y + 5,
                         static_cast<uint16_t>(disabled ? c3 : c2));
    }
    if (i + 1 < menu->visible_rows && item_line(lines[i + 1])) ++n;
  }
}

void dos_scheme_caption_box(DosEngine* engine, DosPort* port, const DosMenu* menu) {
  char text[kDosCaptionBytes];
  const bool has_text = dos_menu_caption_text(menu->caption - 1, text, sizeof text) >= 0;
  const int32_t height = dos_caption_box_height(menu->bottom2 - menu->top2);
  dos_scheme_frame(engine, port, menu, menu->left2 - 42, menu->top2 - 16, menu->right2 - menu->left2 + 42, height);
  if (menu->caption > 3) {
    const int32_t piece = menu->caption + (menu->caption_style == 0 ? 177 : 181);
    const DosPiece* picture = dos_base_picture_hi(engine, piece);
    if (picture) {
      DosPort shifted;
      int32_t hx = 0, hy = 0;
      dos_port_offset(&shifted, port, menu->left2 - 40, menu->top2, &hx, &hy);
      dos_draw_picture_clipped(engine, &shifted, hx, hy, picture);
    }
  }
  if (!has_text) return;
  dos_draw_text_half(engine, port, text, menu->left2 + 10, menu->top2 - 14,
                     static_cast<uint16_t>(dos_scheme_colour(menu->scheme, 2)));
  DosPort fine = *port;  // the full-resolution primitives take surface pixels through it
  dos_fill_pixels(engine, &fine, menu->left2 + 10, menu->top2 + 4, 2 * dos_text_width(port, text) + 1, 1, 25);
}

void dos_caption_box(DosEngine* engine, DosScreen* screen, DosPort* port, const DosMenu* menu) {
  char text[kDosCaptionBytes];
  const bool has_text = dos_menu_caption_text(menu->caption - 1, text, sizeof text) >= 0;
  const int32_t span = menu->bottom - menu->top;
  dos_fill_grey_box(engine, screen, port, menu->left - 42, menu->top - 8, menu->right - menu->left + 42,
                      dos_caption_box_height(span), 7);
  if (menu->caption > 3) {
    DosPort* sprites = dos_screen_port(screen, 2);
    if (sprites) {
      dos_blit(engine, sprites, menu->caption * 40, 140, 40, 60, port, menu->left - 40,
               span >= 53 ? menu->bottom - 59 : menu->top - 6);
    }
  } else {
    const DosPiece* picture = dos_style_picture(engine, kStyleSheetCaptions, menu->caption - 1);
    if (picture) dos_draw_picture_clipped(engine, port, menu->left - 40, menu->top - 5, picture);
  }
  if (!has_text) return;
  dos_draw_text_plain(engine, port, text, menu->left + 5, menu->top - 4, 15);
  dos_draw_line(engine, port, menu->left + 5, menu->top + 3, menu->left + 5 + dos_text_width(port, text),
                menu->top + 3, 11);
}

int32_t dos_menu_help_text(DosEngine* engine, char out[32]) {
  const DosCoreDrawState& state = engine->core_draw;
  if (state.help_text_set) {
    std::memcpy(out, state.help_text, kDosHelpTextBytes);
    return out[0] != 0 ? 1 : 0;
  }
  if (dos_data_status() != kDosUsable) return 0;
  uint32_t length = 0;
  const uint8_t* text = dos_data_table_copy(kHelpAvailable, 0, &length);
  if (!text) return 0;
  uint32_t n = 0;
  while (n < length && n < kDosHelpTextBytes - 1 && text[n] != 0) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  out[n] = 0;
  return n > 0 ? 1 : 0;
}

void dos_menu_set_help_text(DosEngine* engine, const char* text) {
  DosCoreDrawState& state = engine->core_draw;
  std::memset(state.help_text, 0, sizeof state.help_text);
  state.help_text_set = text != nullptr ? 1 : 0;
  if (text) std::strncpy(state.help_text, text, sizeof state.help_text - 1);
}

void dos_menu_row_recolour(DosEngine* engine, DosPort* port, const DosMenu* menu, int32_t row, int32_t from1,
                           int32_t to1, int32_t from2, int32_t to2) {
  const int32_t x = menu->left + 3, y = menu->top + 4 + (row + menu->first_item) * menu->row_height;
  dos_port_recolour(engine, port, x, y, menu->text_width + 5, menu->row_height, from1, to1);
  if (menu->bar_colour >= 0) dos_port_recolour(engine, port, x, y, menu->text_width + 5, menu->row_height, from2, to2);
}
