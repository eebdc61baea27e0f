// What the palace replica draws over the palace on page 0 while the player improves it: the prompt
// box, the labels over the sections that can grow, and the three boxes showing the chosen section
// in each variant (in the PC-98 look from the castle sheets, three like boxes).
#include <algorithm>
#include <cstring>

#include "dos/city/dos_palace.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/dos_module_parts.h"

namespace {

// A table text copied out of the table's storage, at most 159 characters; 0 when missing.
int32_t palp_table_text(DosEngine* e, int32_t table, char out[160]) {
  out[0] = 0;
  if (e->palace_source.table_copy == nullptr) return 0;
  uint32_t length = 0;
  const uint8_t* text = e->palace_source.table_copy(table, 0, &length);
  if (text == nullptr) return 0;
  const uint32_t n = std::min<uint32_t>(length, 159);
  std::memcpy(out, text, n);
  out[n] = 0;
  return 1;
}

// One piece of a VGA or EGA variant box: code c of the section at x, its row from table 55.
void palp_piece(DosEngine* e, DosSurface* page, const DosPicture* picture, int32_t code, int32_t variant,
                int32_t level, int32_t x, int32_t q) {
  DosPieceRect rect{};
  if (code < 0 || !dos_palace_piece_rect(code, variant, variant == 1, &rect)) return;
  const int32_t y = 1 + dos_palace_yofs(e, 15 * level + 5 * variant + q);
  dos_palace_draw_part(e, page, x, y, picture, &rect, 0);
}

// A sprite of a PC-98 variant box, bottom-aligned in the box's window.
void palp_sprite(DosSurface* page, const DosSpriteSheet* sheet, int32_t frame, int32_t g, int32_t window_x) {
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(sheet, frame, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (g - 159 < 0 || g - 1 >= page->width || page->height < 203) return;
  dos_pc98_draw_frame(sheet, frame, page->pixels + 21 * page->pitch + (g - 159), page->pitch, 158, 182, window_x,
                      178 - h);
  dos_surface_dirty(page, g - 159, 21, g - 1, 203);
}

}  // namespace

int32_t dos_palace_prompt_lines(char* text, char* lines[4]) {
  int32_t count = 1;
  lines[0] = text;
  for (char* p = text; *p != 0 && count < 4; ++p) {
    if (*p != '\n') continue;
    *p = 0;
    if (p[1] != 0) lines[count++] = p + 1;
  }
  return count;
}

int32_t dos_palace_prompt_x(int32_t right) { return right > 320 ? std::max(420 - right, 0) : 100; }

int32_t dos_palace_prompt(DosEngine* e, DosScreen* screen) {
  char text[160];
  if (!palp_table_text(e, kDosPalacePrompt, text)) return 0;
  char* lines[4]{};
  const int32_t count = dos_palace_prompt_lines(text, lines);
  DosPort port = dos_palace_page0_port(screen);
  DosMenu menu{};
  if (!dos_screen_form(screen)->doubled) {
    dos_menu_layout(e, &menu, screen, &port, lines, count, 40, 16);
  } else {
    menu.scheme = 13;
    dos_menu_layout(e, &menu, screen, &port, lines, count, 100, 32);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    dos_menu_bounds(&menu, &left, &top, &right, &bottom);
    if (right > 320) {
      menu = DosMenu{};
      menu.scheme = 13;
      dos_menu_layout(e, &menu, screen, &port, lines, count, dos_palace_prompt_x(right), 32);
    }
  }
  dos_menu_draw(e, screen, &port, &menu, lines);
  return 1;
}

void dos_palace_draw_label(DosEngine* e, DosScreen* screen, const char* text, int32_t x, int32_t y) {
  DosPort port = dos_palace_page0_port(screen);
  const char c = text[0];
  const bool single = c != 0 && text[1] == 0;
  if (dos_screen_form(screen)->doubled && single && ((c >= '1' && c <= '7') || (c >= 'A' && c <= 'C'))) {
    const int32_t px = c <= '7' ? 24 + 96 * (c - '1') : 80 + 240 * (c - 'A');
    const int32_t py = c <= '7' ? 140 : 320;
    dos_draw_text_half(e, &port, text, px + 1, py, 0);
    dos_draw_text_half(e, &port, text, px, py, 0);
    return;
  }
  dos_draw_text_shadow(e, &port, text, x, y, 14);
}

int32_t dos_palace_preview(DosEngine* e, DosScreen* screen, const DosPalaceSections* sections, int32_t n) {
  if (n < 1 || n > 7) return 0;
  if (dos_screen_form(screen)->doubled) return dos_palace_preview_pc98(e, screen, sections, n);
  const int32_t level = dos_palace_next_level(sections, n, 4);
  DosPort port = dos_palace_page0_port(screen);
  dos_blit(e, dos_screen_port(screen, 1), 0, 0, 320, 200, &port, 0, 0);
  const DosPicture* picture =
      e->palace_source.picture != nullptr ? e->palace_source.picture(kDosPalaceCastle + level) : nullptr;
  dos_fill_rect(e, &port, 16, 2, 288, 102, 9);
  char title[160];
  if (palp_table_text(e, kDosPalaceSelect, title)) dos_draw_text_centred(e, &port, title, 160, 3, 15);
  int8_t codes[2] = {-1, -1};
  dos_palace_piece_shape(sections, n, 0, codes);
  const int32_t kind = dos_palace_edge_kind(sections, n);
  const int32_t w1 = e->palace_source.table_word != nullptr ? static_cast<int16_t>(e->palace_source.table_word(kDosPalaceWidths, 1)) : 0;
  const int32_t w3 = e->palace_source.table_word != nullptr ? static_cast<int16_t>(e->palace_source.table_word(kDosPalaceWidths, 3)) : 0;
  DosSurface* page = &screen->pages[0];
  for (int32_t i = 1; i <= 3; ++i) {
    const int32_t v = i - 1, b = 100 * i;
    dos_fill_rect(e, &port, b - 80, 10, 80, 92, dos_screen_colours(screen)->palace_prompt_ground);
    if (picture != nullptr) {
      switch (kind) {
        case 0:
          if (n != 1) palp_piece(e, page, picture, codes[1], v, level, b - 64 + w3, 1);
          palp_piece(e, page, picture, codes[0], v, level, b - 64, 3);
          break;
        case 1:
          palp_piece(e, page, picture, codes[0], v, level, b - 64, 1);
          palp_piece(e, page, picture, codes[1], v, level, b - 64 + w1, 2);
          break;
        case 2: palp_piece(e, page, picture, codes[0], v, level, b - 64, 0); break;
        default: {
          int32_t r = b;
          if (n != 7) {
            palp_piece(e, page, picture, codes[0], v, level, b - 64, 1);
            r = b + w1;
          }
          palp_piece(e, page, picture, codes[1], v, level, v == 1 ? r - 67 : r - 66, 4);
          break;
        }
      }
    }
    const char digit[2] = {static_cast<char>('0' + i), 0};
    dos_draw_text_shadow(e, &port, digit, b - 44, 12, 15);
  }
  dos_surface_dirty(page, 0, 0, 320 * dos_surface_scale(page), 200 * dos_surface_scale(page));
  return picture != nullptr ? 1 : 0;
}

int32_t dos_palace_preview_pc98(DosEngine* e, DosScreen* screen, const DosPalaceSections* sections, int32_t n) {
  const int32_t set = e->palace.cached_set != kDosPalaceNoSet ? e->palace.cached_set
                                                             : dos_palace_sprite_set(e->palace_source.read);
  const int32_t t = dos_palace_next_level(sections, n, 3), f = 2 * t;
  DosSurface* page = &screen->pages[0];
  const DosSurface* from = &screen->pages[1];
  const int32_t row = std::min(page->width, from->width);
  for (int32_t y = 0; y < page->height && y < from->height; ++y)
    std::memcpy(page->pixels + y * page->pitch, from->pixels + y * from->pitch, static_cast<size_t>(row));
  DosSpriteSheet s1{}, s2{};
  const int32_t sheets = dos_palace_pc98_sheet(set, 1, &s1) && dos_palace_pc98_sheet(set, 2, &s2) ? 1 : 0;
  DosPort port = dos_palace_page0_port(screen);
  dos_fill_scheme_box(e, &port, 13, 32, 4, 576, 204);
  char title[160];
  if (palp_table_text(e, kDosPalaceSelect, title)) dos_draw_text_centred_box(e, &port, title, 320, 6, 0);
  const int32_t kind = dos_palace_edge_kind(sections, n);
  for (int32_t l = 1; l <= 3; ++l) {
    const int32_t g = 200 * l;
    dos_fill_pixels(e, &port, g - 160, 20, 160, 184, 14);
    dos_frame_rect(e, &port, g - 160, 20, 159, 183, 0);
    if (sheets) {
      switch (kind) {
        case 0:
          palp_sprite(page, &s2, f, g, 19);
          if (n == 3) palp_sprite(page, &s1, set == 3 ? f + 5 : f + 4, g, 69);
          break;
        case 1:
          palp_sprite(page, &s1, f + 4, g, 29);
          palp_sprite(page, &s1, f + 5, g, 77);
          break;
        case 2: palp_sprite(page, &s1, t, g, 26); break;
        default:
          if (n == 5) {
            palp_sprite(page, &s1, f + 4, g, 19);
            palp_sprite(page, &s2, f + 1, g, 67);
          } else {
            palp_sprite(page, &s2, f + 1, g, 19);
          }
          break;
      }
    }
    const char digit[2] = {static_cast<char>('0' + l), 0};
    dos_draw_text_half(e, &port, digit, g - 87, 24, 0);
    dos_draw_text_half(e, &port, digit, g - 88, 24, 0);
  }
  dos_surface_dirty(page, 0, 0, page->width, page->height);
  return sheets;
}
