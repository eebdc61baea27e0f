// The dialog replica's box toolkit (hits, child look-up, text conversion, the tiled box, push
// buttons, the paged layout) and the three drawers built on it: the game's message box, the unit
// stack list and the open menus.
#include <cstdio>
#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_drop_down.h"
#include "m68/scenes/m68_map.h"
#include "present/pres_translit.h"
#include "zoom/zoom_routines.h"

namespace {

const M68Font* box_font(const M68ReplicaModule* m, int32_t n) { return m68_source_font(m->state.source, n); }
// A 9-pixel font is set at 8 pixels a line; other sizes use their own height.
int32_t box_line_height(const M68Font* f) { return f->y_size == 9 ? 8 : f->y_size; }
int32_t box_width(const M68ReplicaModule* m, const M68Font* f, const char* text) {
  return m68_text_width(m->state.art.edition, f, text, static_cast<int32_t>(std::strlen(text)));
}
// Rounds towards minus infinity, where plain C++ division would round towards zero: -1 gives -(16
// / 16) = -1 and -17 gives -(32 / 16) = -2.
int32_t box_floor16(int32_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); }

// The picture behind a slot's box: its own capture, else the frozen backdrop.
M68Canvas* box_behind(M68ReplicaModule* m, const M68ReplicaWindow* slot) {
  // The slot's index comes from pointer subtraction, so slot must point into m->track.windows and
  // not at a copy.
  if (slot->own_backdrop != 0) return &m->state.window_backdrops[slot - m->track.windows];
  return &m->state.backdrop;
}

// Cuts characters off the end, in place, until the text measures no more than limit pixels; no
// ellipsis is added, and the text may end up empty.
void box_shorten(const M68ReplicaModule* m, const M68Font* f, char* text, int32_t limit) {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  while (n > 0 && m68_text_width(m->state.art.edition, f, text, n) > limit) text[--n] = '\0';
}

}  // namespace

// Appends one clickable area and returns a pointer into the table, so that a caller can fill in
// left, top, right and bottom afterwards, as the menu drawer does. A full table returns null and
// adds nothing.
M68ReplicaHit* m68_replica_add_hit(M68ReplicaModule* m, int32_t kind, int32_t value, uint16_t control, int32_t x,
                                   int32_t y, int32_t w, int32_t h, int32_t disabled) {
  if (m == nullptr || m->track.hit_count < 0 || m->track.hit_count >= kM68ReplicaHits) return nullptr;
  M68ReplicaHit& hit = m->track.hits[m->track.hit_count++];
  hit = M68ReplicaHit{kind, value, x, y, w, h, disabled, control, 0, 0, 0, 0};
  return &hit;
}

uint16_t m68_replica_find_child_id(uint16_t window, uint16_t id) { return m68_find_control(window, id); }

// Converts text to ASCII and always terminates out when size is positive; null text gives an empty
// string. One source character may turn into several.
void m68_replica_convert_text(char* out, int32_t size, const char* text) {
  if (out == nullptr || size <= 0) return;
  int32_t n = 0;
  out[0] = '\0';
  if (text == nullptr) return;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* piece = "\n";
    if (*p == '\r' || *p == '\n') {
      // CR LF counts as one line break, while a lone CR or LF is also one.
      if (*p == '\r' && p[1] == '\n') ++p;
    } else {
      piece = pres_char_to_ascii(static_cast<uint8_t>(*p));
    }
    const int32_t l = static_cast<int32_t>(std::strlen(piece));
    // Stops at the first piece that doesn't fit whole with its terminator: with size 4 and n = 2,
    // a two-character piece is refused because 2 + 2 >= 4.
    if (n + l >= size) break;
    std::memcpy(out + n, piece, static_cast<size_t>(l));
    n += l;
  }
  out[n] = '\0';
}

// Fills the box with a 32 by 16 tile cut from sp299, trimming the last column and row: a width of
// 70 takes tiles of 32, 32 and 6. The frame goes on last, over the edges of the tiling.
void m68_replica_tiled_box(M68ReplicaModule* m, int32_t x, int32_t y, int32_t w, int32_t h) {
  M68Canvas* c = &m->state.canvas;
  for (int32_t ty = 0; ty < h; ty += 16)
    for (int32_t tx = 0; tx < w; tx += 32)
      m68_canvas_blit_picture(c, m->state.art.sp299, 288, 120, static_cast<int16_t>(w - tx < 32 ? w - tx : 32),
                              static_cast<int16_t>(h - ty < 16 ? h - ty : 16), static_cast<int16_t>(x + 1 + tx),
                              static_cast<int16_t>(y + 1 + ty), 0);
  m68_framed_box(c, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                 static_cast<int16_t>(h), 0);
}

// Draws a push button and registers its hit, which is 3 pixels wider and higher than the 11-pixel
// frame. A disabled button still gets a hit, marked as disabled. Null comes back for a missing
// font or label, and also when the hit table is full, though the button is then already drawn.
M68ReplicaHit* m68_replica_draw_button(M68ReplicaModule* m, const char* label, int32_t kind, int32_t value,
                                       uint16_t control, int32_t x, int32_t y, int32_t w, int32_t disabled) {
  const M68Font* f = box_font(m, 1);
  if (f == nullptr || label == nullptr) return nullptr;
  m68_framed_box(&m->state.canvas, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), 11, 1);
  m68_replica_draw_text(&m->state.canvas, f, label, x + (w - box_width(m, f, label)) / 2 + 1, y + 2,
                        disabled != 0 ? 3 : 11);
  return m68_replica_add_hit(m, kind, value, control, x, y, w + 3, 14, disabled);
}

// Fixed 44-pixel button for paging; a kind other than kM68HitBack is labelled "More".
void m68_replica_draw_page_button(M68ReplicaModule* m, int32_t kind, int32_t value, int32_t x, int32_t y) {
  const M68Font* f = box_font(m, 1);
  if (f == nullptr) return;
  const char* word = kind == kM68HitBack ? "Back" : "More";
  m68_framed_box(&m->state.canvas, static_cast<int16_t>(x), static_cast<int16_t>(y), 44, 11, 1);
  m68_replica_draw_text(&m->state.canvas, f, word, x + (44 - box_width(m, f, word)) / 2 + 1, y + 2, 11);
  m68_replica_add_hit(m, kind, value, 0, x, y, 47, 14, 0);
}

// Places the rows of a box from top to bottom: title, text, page buttons, edit row, push buttons,
// bottom row. Returns 0 when the box can't be laid out. Example: a title, one button row and 25
// lines of 8 give fixed = 18 + 12 = 30 and room for 154 / 8 = 19 lines, so it pages with 140 / 8 =
// 17 lines and height 30 + 136 + 6 + 14 = 186.
int32_t m68_replica_box_layout(M68BoxLayout* l, int32_t width, int32_t lines, int32_t line_height, int32_t has_title,
                               int32_t edit_row, const int32_t* button_widths, int32_t button_count,
                               int32_t bottom_row) {
  if (l == nullptr || width < 8 || width > 304 || line_height < 1 || line_height > 16 || button_count < 0 ||
      button_count > 6 || (button_count > 0 && button_widths == nullptr))
    return 0;
  std::memset(l, 0, sizeof *l);
  l->width = width;
  int32_t offset = 0, row = 0;
  for (int32_t i = 0; i < button_count; ++i) {
    const int32_t v = button_widths[i];
    // Each button must fit a row by itself, with 3 extra pixels and the box's 8 pixels of margin;
    // this is why the first button of a row needs no wrap test.
    if (v < 8 || v + 3 > width - 8) return 0;
    // With width 112 the limit is 104: two 40-pixel buttons fit (48 + 3 + 40 = 91), while a third
    // would reach 139 and starts a new row.
    if (offset != 0 && offset + 3 + v > width - 8) {
      ++row;
      offset = 0;
    }
    l->button_x[i] = offset;
    l->button_row[i] = row;
    offset += v + 8;
  }
  const int32_t rows = button_count > 0 ? row + 1 : 0;
  const int32_t buttons = button_count > 0 ? rows * 14 + 4 : 0;
  // Height taken by everything except the text and the page buttons.
  const int32_t fixed = buttons + (bottom_row != 0 ? 14 : 0) + (edit_row != 0 ? 16 : 0) +
                        (has_title != 0 ? line_height + 4 : 0);
  const int32_t p = (184 - fixed) / line_height;
  if (p < 1 && lines > 0) return 0;
  l->paged = lines > p ? 1 : 0;
  if (l->paged != 0) {
    // 170 is 184 less the 14 pixels of the page button row, which exists only when the text is
    // paged.
    l->page_lines = (170 - fixed) / line_height;
    if (l->page_lines < 1) return 0;
  } else {
    l->page_lines = p;
  }
  const int32_t text = (lines < l->page_lines ? lines : l->page_lines) * line_height;
  const int32_t r = l->paged != 0 ? 14 : 0;
  // Centred on 317 rather than 320, leaving 3 pixels for what is drawn beyond the nominal width.
  l->x = (317 - width) / 2;
  l->height = fixed + text + 6 + r;
  l->y = (191 - (fixed + text + r)) / 2;
  // Top of the body below the title. The offsets below must agree with the heights summed in
  // fixed: 17 is 3 plus the page row's 14, and 19 is 3 plus the edit row's 16.
  const int32_t y0 = l->y + (has_title != 0 ? line_height + 4 : 0);
  l->text_y = y0 + 3;
  l->page_row_y = y0 + text + 3;
  l->edit_row_y = y0 + text + (l->paged != 0 ? 17 : 3);
  l->button_y = y0 + text + r + (edit_row != 0 ? 19 : 3) + (button_count > 0 ? 4 : 0);
  l->bottom_row_y = l->button_y + rows * 14;
  return l->height <= 190 ? 1 : 0;
}

// Moves a finished layout. The row positions are absolute and need the shift, which is taken
// before l->y is overwritten; button_x is relative to the box and stays as it is.
void m68_replica_move_layout(M68BoxLayout* l, int32_t x, int32_t y) {
  const int32_t shift = y - l->y;
  l->x = x;
  l->y = y;
  l->text_y += shift;
  l->page_row_y += shift;
  l->edit_row_y += shift;
  l->button_y += shift;
  l->bottom_row_y += shift;
}

// Draws the box and returns 1, or returns 0 if it can't be shown. Every refusal comes before the
// first canvas call, so a 0 leaves the canvas as it was. The text and wrap buffers are static, so
// calls must not overlap.
int32_t m68_replica_draw_message_box(M68ReplicaModule* m, const W16MsgBoxInfo* info, M68ReplicaWindow* slot) {
  if (m == nullptr || info == nullptr || slot == nullptr) return 0;
  if (info->button_count < 1 || info->button_count > 3 || info->line_count > 24) return 0;
  const M68Font* f = box_font(m, 1);
  if (f == nullptr) return 0;
  static char text[4096];
  int32_t length = 0;
  text[0] = '\0';
  for (int32_t i = 0; i < info->line_count; ++i) {
    char line[480];
    char raw[161];
    // A line may fill all 160 bytes without a terminator, so the copy has one byte more.
    std::memcpy(raw, info->lines[i], 160);
    raw[160] = '\0';
    m68_replica_convert_text(line, sizeof line, raw);
    const int32_t l = static_cast<int32_t>(std::strlen(line));
    // Leaves room for the line, its newline and the terminator.
    if (length + l + 1 >= 4094) return 0;
    std::memcpy(text + length, line, static_cast<size_t>(l));
    length += l;
    text[length++] = '\n';
    text[length] = '\0';
  }
  W16WindowInfo window{};
  // Stays empty if the window can't be read, and the box is then laid out without a title row.
  char title[768] = "";
  const bool window_read = m68_game_reads.window_info(slot->window, &window) != 0;
  if (window_read) m68_replica_convert_text(title, sizeof title, window.text);
  const int32_t title_width = box_width(m, f, title);
  const int32_t lh = box_line_height(f);
  static M68WrapLines wrapped;
  // The first wrap uses the widest text allowed, 304 less 8 of margin, just to find the natural
  // width of the box.
  int32_t n = m68_replica_wrap_text(m->state.art.edition, f, text, &wrapped, 296);
  // A full line table is refused, since the text may have been cut there.
  if (n >= kM68WrapLines) return 0;
  int32_t d = title_width + 8;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = box_width(m, f, wrapped.line[i]) + 8;
    if (w > d) d = w;
  }
  int32_t widths[3];
  char labels[3][32];
  for (int32_t i = 0; i < info->button_count; ++i) {
    char raw[9];
    std::memcpy(raw, info->buttons[i].label, 8);
    raw[8] = '\0';
    m68_replica_convert_text(labels[i], 32, raw);
    const int32_t lw = box_width(m, f, labels[i]);
    widths[i] = lw + 8;
    // Matches the layout's own test: the button is lw + 8 wide and needs 3 + 8 more. A 30-pixel
    // label gives a 38-pixel button and a box of at least 49.
    if (d < lw + 19) d = lw + 19;
  }
  if (d > 304) return 0;
  // Long, narrow text is widened to 112, which lowers the number of lines; the text is then
  // wrapped again to the final width.
  int32_t width = d < 112 && n > 12 ? 112 : d;
  n = m68_replica_wrap_text(m->state.art.edition, f, text, &wrapped, width - 8);
  M68BoxLayout l{};
  const int32_t has_title = title[0] != '\0' ? 1 : 0;
  if (m68_replica_box_layout(&l, width, n, lh, has_title, 0, widths, info->button_count, 0) == 0) return 0;
  // The page buttons start at 4 and 56 and are 44 wide, so a paged box needs the 112 pixels. The
  // new width changes the line count, hence the second wrap and layout.
  if (l.paged != 0 && width < 112) {
    width = 112;
    n = m68_replica_wrap_text(m->state.art.edition, f, text, &wrapped, 104);
    if (m68_replica_box_layout(&l, width, n, lh, has_title, 0, widths, info->button_count, 0) == 0) return 0;
  }
  M68Canvas* behind = box_behind(m, slot);
  W16WindowInfo desktop{};
  // The box follows the game window's position only when this backdrop's drawn_mark is zero and
  // both windows can be read; otherwise it stays centred.
  if (behind->drawn_mark == 0 && window_read &&
      m68_game_reads.window_info(m68_game_reads.desktop_window(), &desktop) != 0) {
    const W16Rect& dc = desktop.client_rect;
    // Offset of the window from a 512 by 320 area centred in the desktop's client area. With a
    // 640-wide client area starting at 0 and the window at 164, dx is 164 - 64 = 100.
    const int32_t dx = window.window_rect.left - dc.left - (dc.right - dc.left - 512) / 2;
    const int32_t dy = window.window_rect.top - dc.top - (dc.bottom - dc.top - 320) / 2;
    // Scales by 10/16, which takes 512 by 320 to 320 by 200; dx = 100 gives 1009 / 16 = 63. The
    // offset can be negative, which is why the division has to floor. y is made even.
    int32_t x = box_floor16(10 * dx + 9), y = box_floor16(10 * dy + 9) & ~1;
    if (y > 197 - l.height) y = 197 - l.height;
    // The clamp can give an odd y, so it is made even again: height 186 gives 11, then 10.
    if ((y & 1) != 0) --y;
    if (y < 0) y = 0;
    if (x > 317 - l.width) x = 317 - l.width;
    if (x < 0) x = 0;
    m68_replica_move_layout(&l, x, y);
  }
  M68Canvas* c = &m->state.canvas;
  // The background has to be in place before the box, since everything after this paints over it.
  m68_canvas_capture_centred(c, behind, 0);
  m68_map_capture_around(c, behind, slot->window, l.x, l.y, l.width + 3, l.height + 3, 0);
  m68_replica_tiled_box(m, l.x, l.y, l.width, l.height);
  if (has_title != 0) m68_replica_draw_text(c, f, title, l.x + 4, l.y + 3, 11);
  if (slot->page * l.page_lines >= n) slot->page = 0;
  const int32_t first = slot->page * l.page_lines;
  for (int32_t i = 0; i < l.page_lines && first + i < n; ++i)
    m68_replica_draw_text(c, f, wrapped.line[first + i], l.x + 4, l.text_y + lh * i, 15);
  if (l.paged != 0) {
    if (slot->page > 0) m68_replica_draw_page_button(m, kM68HitBack, 0, l.x + 4, l.page_row_y);
    if (first + l.page_lines < n) m68_replica_draw_page_button(m, kM68HitMore, 0, l.x + 56, l.page_row_y);
  }
  for (int32_t i = 0; i < info->button_count; ++i) {
    W16WindowInfo button{};
    const uint16_t control = info->buttons[i].window;
    // A control that can't be read is drawn as enabled.
    const int32_t disabled = m68_game_reads.window_info(control, &button) != 0 && button.enabled == 0 ? 1 : 0;
    m68_replica_draw_button(m, labels[i], kM68HitButton, static_cast<int16_t>(info->buttons[i].id), control,
                            l.x + 4 + l.button_x[i], l.button_y + 14 * l.button_row[i], widths[i], disabled);
  }
  return 1;
}

// Writes a unit's type name and its city name for one row of the stack list. line1 must hold 80
// bytes and line2 128. Without a font both are left at full length.
void m68_replica_stack_lines(const M68ReplicaModule* m, const WorldSnapshot* world, const uint8_t* unit, char* line1,
                             char* line2) {
  uint32_t block_size = 0;
  const uint8_t* block = m68_source_program_block(m->state.source, 113, &block_size);
  const int32_t type = unit[3];
  const char* name = "Unit";
  char type_name[35] = "";
  // The names are 34-byte entries from offset 3752, and the test asks for the end of the entry:
  // type 2 occupies 3820 to 3853 and needs a block of at least 3854 bytes. Otherwise the name
  // stays "Unit".
  if (type < 28 && block != nullptr && block_size >= static_cast<uint32_t>(3786 + 34 * type)) {
    std::memcpy(type_name, block + 3752 + 34 * type, 34);
    type_name[34] = '\0';
    name = type_name;
  }
  std::snprintf(line1, 80, "%s%s", name, (unit[0] & 0x20) != 0 ? " (V)" : "");
  line2[0] = '\0';
  // Values from 128 up mean no city; a city number without a record leaves the line empty.
  if (unit[11] >= 128) {
    std::snprintf(line2, 128, "%s", "NONE");
  } else if (const uint8_t* city = world->city_record(world, unit[11])) {
    m68_replica_convert_text(line2, 128, world->city_name(world, city[22]));
  }
  const M68Font* f = box_font(m, 1);
  if (f == nullptr) return;
  // Rows start their text at x 128, so 91 pixels end at 219, inside the box's right edge at 220.
  box_shorten(m, f, line1, 91);
  box_shorten(m, f, line2, 91);
}

// Lists the units chained from first_unit, one page at a time, and returns 0 before touching the
// canvas if there is nothing it can show.
int32_t m68_replica_draw_unit_stack(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr) return 0;
  const M68ReplicaTrack& t = m->track;
  const int32_t nation = t.stack_arg0, first_unit = t.stack_arg1;
  if (nation < 0 || nation > 7 || first_unit < 0 || first_unit > 127) return 0;
  const M68Font* f = box_font(m, 1);
  if (f == nullptr) return 0;
  const WorldSnapshot* world = zoom_routines.world_snapshot();
  if (world == nullptr || world->generation == 0) return 0;
  int32_t units[48];
  int32_t count = 0;
  // Follows byte 10 of each record to the next unit. The chain ends at a negative value or on
  // returning to the first unit, and the limit of 48 stops a loop that never comes back to it.
  for (int32_t u = first_unit; count < 48;) {
    const uint8_t* record = world->unit_record(world, nation, u);
    if (record == nullptr) return 0;
    units[count++] = u;
    const int8_t next = static_cast<int8_t>(record[10]);
    if (next < 0 || next == first_unit) break;
    u = next;
  }
  W16WindowInfo window{};
  if (m68_game_reads.window_info(slot->window, &window) != 0) {
    // Shows no more units than the game's own window has room for, at 33 pixels a row after 10 of
    // border: a client height of 340 gives 10.
    const int32_t fits = (window.client_rect.bottom - window.client_rect.top - 10) / 33;
    if (count > fits) count = fits;
  }
  if (count < 1) return 0;
  // Up to 12 units fill one page without buttons. Longer lists use 10 rows, whose box spans y 16
  // to 180 and leaves the buttons at 182 free.
  const int32_t page_size = count <= 12 ? 12 : 10;
  if (slot->page * page_size >= count) slot->page = 0;
  const int32_t first = slot->page * page_size;
  const int32_t rows = count - first < page_size ? count - first : page_size;
  // Keeps the box centred as the row count changes: 12 rows start at 0, 5 rows at 56.
  const int32_t y = 96 - 8 * rows;
  M68Canvas* c = &m->state.canvas;
  M68Canvas* behind = box_behind(m, slot);
  m68_canvas_capture_centred(c, behind, 0);
  // When paged, the height runs down to y 196 whatever the row count, so that it takes in the
  // buttons (182 + 14).
  m68_map_capture_around(c, behind, slot->window, 100, y, 123, count <= 12 ? 16 * rows + 8 : 8 * rows + 100, 0);
  m68_fill(c, 101, y + 1, 120, 16 * rows + 5, 3);
  m68_framed_box(c, 100, static_cast<int16_t>(y), 120, static_cast<int16_t>(16 * rows + 5), 0);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t number = units[first + r];
    const uint8_t* record = world->unit_record(world, nation, number);
    const int32_t ry = y + 5 + 16 * r;
    const int32_t type = record[3];
    char line1[80], line2[128];
    m68_replica_stack_lines(m, world, record, line1, line2);
    if (number == t.stack_result) m68_fill(c, 101, ry, 119, 16, 11);
    // The figure is drawn from a blank record holding just the type, so the unit's own flags don't
    // reach the art; 255 in byte 10 reads as -1, the end of a chain.
    uint8_t figure[12] = {};
    figure[3] = static_cast<uint8_t>(type);
    figure[6] = figure[10] = 255;
    m68_map_art_draw_unit(&m->state.art, c, world, nation, figure, 106, ry);
    m68_replica_draw_text(c, f, line1, 128, ry, 15);
    m68_replica_draw_text(c, f, line2, 128, ry + 8, 14);
    // The hit's value is the position in the chain, not the unit number.
    m68_replica_add_hit(m, kM68HitUnit, r + first, 0, 101, ry, 119, 16, 0);
  }
  if (slot->page > 0) m68_replica_draw_page_button(m, kM68HitBack, 0, 100, 182);
  if (first + rows < count) m68_replica_draw_page_button(m, kM68HitMore, 0, 164, 182);
  return 1;
}

namespace {

// Geometry of one open menu, indexed by its level; level 0 is the menu bar and has no box. anchor
// is the y of the highlighted row, or of the first row if none is, and the next level lines up
// with it. list marks a box drawn by the drop-down module; px and py hold its border point.
struct BoxLevel {
  int32_t x, y, w, h, anchor, items, list;
  int32_t px, py;
};

}  // namespace

// Works in two passes: the first measures and places every open level and can still give up with
// the canvas untouched, the second draws the boxes and adds the hits. The menu bar titles come
// last.
int32_t m68_replica_draw_menus(M68ReplicaModule* m, const W16MenuState* menus) {
  if (m == nullptr || menus == nullptr) return 0;
  const M68Font* f = box_font(m, 1);
  if (f == nullptr) return 0;
  const int32_t open = menus->open_count < 3 ? menus->open_count : 3;
  static M68DropDown drop;
  std::memset(&drop, 0, sizeof drop);
  BoxLevel levels[4] = {};
  int32_t level = 1;
  // If the drop-down can be built it supplies level 1, and the loop below then handles only the
  // deeper levels.
  if (m68_drop_down_build(&drop, m->state.source, menus) > 0) {
    const M68MenuList& l = drop.list;
    BoxLevel& b = levels[1];
    b = BoxLevel{l.x, l.y, l.width, l.height, l.y + 4, l.line_count, 1, 0, 0};
    if (drop.highlighted >= 0) b.anchor = l.y + 4 + l.line_height * drop.highlighted;
    if (m68_free_border_point(menus, 1, &b.px, &b.py) == 0) return 0;
    level = 2;
  }
  for (; level <= open; ++level) {
    const W16MenuLevel& g = menus->levels[level];
    BoxLevel& b = levels[level];
    b.items = g.count;
    // 22 rows make a box of 22 * 8 + 8 = 184 pixels, which still fits the 200-line screen below
    // the 8-pixel menu bar.
    if (b.items < 1 || b.items > 22) return 0;
    int32_t widest = 0;
    for (int32_t j = 0; j < b.items; ++j) {
      CoreMenuItem item{};
      if (m68_game_reads.menu_item(g.menu, j, &item) == 0) return 0;
      // Items with flag 0x0800 don't count towards the width and get no label, but they still take
      // up a row.
      if ((item.flags & 0x0800) != 0) continue;
      char label[300];
      m68_replica_item_label(label, sizeof label, &item);
      const int32_t w = box_width(m, f, label);
      if (w > widest) widest = w;
    }
    b.w = widest + 10 < 70 ? 70 : widest + 10;
    if (b.w > 317) return 0;
    b.h = 8 * b.items + 8;
    const BoxLevel& prev = levels[level - 1];
    b.x = level == 1 ? 12 : prev.x + prev.w + 2;
    // A submenu that would run off the right side opens to the left of its parent: a parent at
    // 200, 80 wide, puts a 70-wide child at 282, which overflows, so it goes to 200 - 70 - 2 =
    // 128.
    if (b.x + b.w + 3 > 320) b.x = level == 1 ? 317 - b.w : prev.x - b.w - 2;
    if (b.x < 0) b.x = 0;
    // Rows start 4 pixels inside the box, so this puts the child's first row level with the
    // parent's highlighted row.
    b.y = level == 1 ? 8 : prev.anchor - 4;
    if (b.y + b.h + 3 > 200) b.y = (197 - b.h) & ~1;
    if (b.y < 8) b.y = 8;
    // The cast turns 0xFFFF into -1, meaning that no row is highlighted.
    const int32_t highlighted = static_cast<int16_t>(g.selection);
    b.anchor = b.y + 8 * (highlighted > 0 ? highlighted : 0) + 4;
    if (m68_free_border_point(menus, level, &b.px, &b.py) == 0) return 0;
  }
  M68Canvas* c = &m->state.canvas;
  m68_canvas_capture_centred(c, &m->state.menu_backdrop, 1);
  for (level = 1; level <= open; ++level) {
    const BoxLevel& b = levels[level];
    const W16MenuLevel& g = menus->levels[level];
    // The box as a whole gets a hit before its rows do, tied to a one-pixel rectangle at the
    // border point found in the first pass.
    M68ReplicaHit* hit = m68_replica_add_hit(m, kM68HitMenuItem, level, 0, b.x, b.y, b.w + 3, b.h + 3, 0);
    if (hit == nullptr) return 0;
    hit->left = static_cast<int16_t>(b.px);
    hit->top = static_cast<int16_t>(b.py);
    hit->right = static_cast<int16_t>(b.px + 1);
    hit->bottom = static_cast<int16_t>(b.py + 1);
    if (b.list != 0) {
      m68_drop_down_draw(&drop, c, m->state.art.sp299);
    } else {
      m68_replica_tiled_box(m, b.x, b.y, b.w, b.h);
    }
    const int32_t highlighted = static_cast<int16_t>(g.selection);
    for (int32_t j = 0; j < b.items; ++j) {
      // The drop-down's entries needn't match the game's item numbers, so its own table is used
      // where it has one.
      const int32_t game_item = b.list != 0 && drop.entry_item[j] >= 0 ? drop.entry_item[j] : j;
      CoreMenuItem item{};
      if (m68_game_reads.menu_item(g.menu, game_item, &item) == 0) return 0;
      const int32_t disabled = (item.flags & 0x0003) != 0 ? 1 : 0;
      M68ReplicaHit* row = nullptr;
      if (b.list != 0) {
        const int32_t lh = drop.list.line_height;
        row = m68_replica_add_hit(m, kM68HitMenuItem, level, 0, b.x, b.y + 4 + lh * j, b.w + 1, lh, disabled);
      } else {
        // The highlight bar is filled before the label, which would otherwise be covered.
        if (j == highlighted) m68_fill(c, b.x + 3, b.y + 4 + 8 * j, b.w - 3, 8, 11);
        if ((item.flags & 0x0800) == 0) {
          char label[300];
          m68_replica_item_label(label, sizeof label, &item);
          m68_replica_draw_text(c, f, label, b.x + 5, b.y + 5 + 8 * j, disabled != 0 ? 3 : 0);
        }
        row = m68_replica_add_hit(m, kM68HitMenuItem, level, 0, b.x + 3, b.y + 4 + 8 * j, b.w - 3, 8, disabled);
      }
      if (row == nullptr) return 0;
      // Keeps the game's own rectangle for the item beside the drawn one, linking the row on this
      // canvas to its place in the game's menu.
      row->left = item.rect.left;
      row->top = item.rect.top;
      row->right = item.rect.right;
      row->bottom = item.rect.bottom;
    }
  }
  const W16MenuLevel& bar = menus->levels[0];
  for (int32_t k = 0; k < 8 && k < bar.count; ++k) {
    CoreMenuItem item{};
    // An unreadable title is just skipped here, whereas an unreadable item in an open menu ends
    // the drawing with 0.
    if (m68_game_reads.menu_item(bar.menu, k, &item) == 0) continue;
    for (int32_t n = 0; n < 5; ++n) {
      // Titles are matched by their text, so the hit's value n is the position in the edition's
      // menu bar, not the game's.
      if (std::strcmp(item.label, m68_menu_name(n)) != 0) continue;
      M68ReplicaHit* hit = m68_replica_add_hit(m, kM68HitMenuTitle, n, 0, m68_menu_x(n) - 3, 0,
                                               m68_menu_title_width(m->state.source, n) + 7, 8, 0);
      if (hit != nullptr) {
        hit->left = item.rect.left;
        hit->top = item.rect.top;
        hit->right = item.rect.right;
        hit->bottom = item.rect.bottom;
      }
    }
  }
  return 1;
}
