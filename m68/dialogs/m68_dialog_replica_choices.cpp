// The game's menu dialog as the edition draws it: a long text first in pages of 18 lines, then the
// choices box with its text, the choices cut into pages under the row budget, and a report picture
// with its heading beside and above it when the game's message picture asks for one.
#include <cstdio>
#include <cstring>

#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"

namespace {

// 18 lines of 8 pixels starting at y + 5 end at y + 149, clear of the button row at y + 166.
constexpr int32_t kRchTextPageLines = 18;

int32_t rch_width(const M68ReplicaModule* m, const M68Font* f, const char* text) {
  return m68_text_width(m->state.art.edition, f, text, static_cast<int32_t>(std::strlen(text)));
}

// The heading of block 39's table for picture kind k, or null.
const char* rch_heading(const M68ReplicaModule* m, int32_t kind) {
  // Reads a table of four-byte big-endian offsets that starts at byte 112: kind 3 sits at 124 and
  // needs a block of at least 128 bytes. A negative kind, a short block or an offset beyond the
  // signed range gives null.
  uint32_t size = 0;
  const uint8_t* block = m68_source_program_block(m->state.source, 39, &size);
  const uint32_t at = 112 + 4 * static_cast<uint32_t>(kind);
  if (block == nullptr || kind < 0 || at + 4 > size) return nullptr;
  const uint32_t offset = static_cast<uint32_t>(block[at]) << 24 | static_cast<uint32_t>(block[at + 1]) << 16 |
                          static_cast<uint32_t>(block[at + 2]) << 8 | block[at + 3];
  if (offset > 0x7FFFFFFFu) return nullptr;
  uint32_t length = 0;
  return m68_source_program_string(m->state.source, 39, static_cast<int32_t>(offset), &length);
}

// Draws one page of a long text in a box of fixed size and returns 0 if the background can't be
// captured.
int32_t rch_text_pages(M68ReplicaModule* m, const M68ReplicaMenu& menu, const M68Font* f, const M68WrapLines& lines,
                       int32_t count, int32_t page, int32_t pages, uint16_t help) {
  M68ReplicaState& s = m->state;
  // At most 15, because 15 + 302 + 3 reaches the screen width of 320; likewise 15 + 182 + 3 = 200
  // for y.
  int32_t x = menu.x < 0 ? 0 : menu.x > 15 ? 15 : menu.x;
  // The clamp keeps y odd or even as it was (40 becomes 14, 41 becomes 15), because the tiled box
  // below is drawn only at an even y.
  int32_t y = menu.y > 15 ? ((menu.y & 1) != 0 ? 15 : 14) : menu.y;
  if (y < 0) y = 0;
  M68Canvas* c = &s.canvas;
  if (m68_map_capture_around(c, &s.list_backdrops[m->track.menu_shown], menu.window, x, y, 305, 185,
                             menu.keep_clear != 0 ? 1 : 0) == 0)
    return 0;
  if ((y & 1) == 0) m68_replica_tiled_box(m, x, y, 302, 182);
  for (int32_t n = 0; n < kRchTextPageLines && page * kRchTextPageLines + n < count; ++n)
    m68_replica_draw_text(c, f, lines.line[page * kRchTextPageLines + n], x + 5, y + 5 + 8 * n, 15);
  const int32_t row = y + 166;
  if (page > 0) m68_replica_labelled_button(m, "Back", kM68HitBack, 0, 0, x + 4, row, 44);
  if (page + 1 < pages) {
    // The last page's button says "Choices" but is an ordinary More hit: the page after the last
    // one is the choices box. Without choices the page ends with an OK button tied to child
    // control 101.
    m68_replica_labelled_button(m, "More", kM68HitMore, 0, 0, x + 252, row, 44);
  } else if (menu.item_count > 0) {
    m68_replica_labelled_button(m, "Choices", kM68HitMore, 0, 0, x + 240, row, 56);
  } else {
    m68_replica_labelled_button(m, "OK", kM68HitWhole, 0, m68_replica_find_child_id(menu.window, 101), x + 256, row,
                                40);
  }
  if (help != 0) m68_replica_labelled_button(m, "Help", kM68HitHelp, 0, help, x + 128, row, 44);
  return 1;
}

}  // namespace

// Draws the menu on top of the list, either as a page of its long text or as the choices box.
// Returns 1 when something was drawn and 0 when the menu can't be shown. The wrap tables are
// static, so calls must not overlap.
int32_t m68_replica_draw_choices(M68ReplicaModule* m) {
  if (m == nullptr) return 0;
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  if (t.menu_shown < 0 || t.menu_shown >= kM68ReplicaLevels) return 0;
  M68ReplicaMenu& menu = t.menus[t.menu_shown];
  const M68Font* f = m68_source_font(s.source, 1);
  if (f == nullptr) return 0;
  const M68ReplicaWindow* slot = m68_replica_find_window(m, menu.window);
  const int32_t page = slot != nullptr ? slot->page : 0;
  const uint16_t help = m68_replica_find_help_button(menu.window);
  // The separate choice-box drawer gets the first try, and the code below runs only if it
  // declines.
  if (m68_replica_draw_choice_box(m, &menu, f) != 0) return 1;
  const M68Picture* picture = nullptr;
  int32_t column = 0;
  const int32_t kind = menu.picture_kind;
  if (kind >= 3 && kind <= 6) {
    picture = m68_replica_box_picture(m, &column, kind);
  } else if (kind >= 0 && kind <= 2) {
    picture = m68_source_picture(s.source, "sp299.pix");
  }
  // If the picture can't be found, the menu is laid out as a plain box, whatever its kind.
  const bool pictured = picture != nullptr;
  static M68WrapLines lines;
  const int32_t count = m68_replica_wrap_text(s.art.edition, f, menu.title, &lines, pictured ? 242 : 282);
  if (count >= kM68WrapLines) return 0;
  // Up to five lines stand above the choices. Longer text is read in pages first and leaves one
  // line here for the prompt; empty text also takes one line.
  const int32_t text_lines = count >= 1 && count <= 5 ? count : 1;
  // Rounds up: 40 lines give 57 / 18 = 3 pages.
  const int32_t pages = count <= 5 ? 0 : (count + kRchTextPageLines - 1) / kRchTextPageLines;
  M68Canvas* c = &s.canvas;
  M68Canvas* behind = &s.list_backdrops[t.menu_shown];
  m68_canvas_capture_centred(c, behind, 0);
  // Once the slot's page number reaches pages, the text has been read and the choices follow.
  if (page < pages) return rch_text_pages(m, menu, f, lines, count, page, pages, help);

  // The choices box.
  const int32_t budget = 18 - text_lines > 8 ? 18 - text_lines : 8;
  // 8 pixels less than the width used for the text, since choices are indented.
  const int32_t choice_width = pictured ? 234 : 274;
  static M68WrapLines choice_lines;
  int32_t heights[kM68ReplicaItems] = {};
  int32_t page_first[kM68ReplicaItems + 1] = {};
  int32_t page_count = 1, total = 0;
  const int32_t items = menu.item_count < 0                  ? 0
                        : menu.item_count > kM68ReplicaItems ? kM68ReplicaItems
                                                             : menu.item_count;
  for (int32_t k = 0; k < items; ++k) {
    int32_t l = m68_replica_wrap_text(s.art.edition, f, menu.items[k], &choice_lines, choice_width);
    // An empty choice still takes up a row.
    if (l == 0) l = 1;
    if (l > 16 || l > budget) return 0;
    heights[k] = l;
    // A choice is never split between pages. With a budget of 14 and three choices of 6 lines, the
    // first two make 12 and the third starts page 1, so page_first[1] is 2.
    if (k > 0 && total + l > budget) {
      page_first[page_count++] = k;
      total = 0;
    }
    total += l;
  }
  // Closing entry, so that page p always runs from page_first[p] up to page_first[p + 1].
  page_first[page_count] = items;
  int32_t shown_page = 0;
  // The page shown is the one holding the selected choice; it isn't stored separately.
  for (int32_t p = 1; p < page_count; ++p)
    if (page_first[p] <= menu.selected) shown_page = p;
  const int32_t from = page_first[shown_page], to = page_first[shown_page + 1];
  int32_t shown_lines = 0;
  for (int32_t k = from; k < to; ++k) shown_lines += heights[k];
  const int32_t body = 8 * (text_lines + shown_lines);
  const int32_t space = rch_width(m, f, " ");
  int32_t widest = 0;
  for (int32_t i = 0; i < text_lines; ++i) {
    const int32_t w = rch_width(m, f, lines.line[i]);
    if (w > widest) widest = w;
  }
  // Only the choices on the shown page are measured, so the width can differ from page to page.
  for (int32_t k = from; k < to; ++k) {
    const int32_t l = m68_replica_wrap_text(s.art.edition, f, menu.items[k], &choice_lines, choice_width);
    for (int32_t i = 0; i < l; ++i) {
      const int32_t w = rch_width(m, f, choice_lines.line[i]) + space;
      if (w > widest) widest = w;
    }
  }
  int32_t width = widest + 8;
  // At 154 the three buttons fit side by side: Back from 4 to 48, Help from 55 to 99 and More from
  // 106 to 150.
  if ((page_count > 1 || pages > 0) && width < 154) width = 154;
  if (help != 0 && width < 78) width = 78;
  char heading[128] = "";
  if (pictured) {
    const char* h = rch_heading(m, kind);
    if (h != nullptr) {
      std::snprintf(heading, sizeof heading, "%s%s", h, kind <= 2 ? " report:" : "");
      if (rch_width(m, f, heading) + 8 > width) width = rch_width(m, f, heading) + 8;
    }
  }
  if (width > (pictured ? 262 : 304)) return 0;
  const int32_t button_row = page_count > 1 || pages > 0 ? 14 : help != 0 ? 2 : 0;
  const int32_t u = body + button_row;
  if (u + 6 > 182) return 0;
  const int32_t r = pictured ? 42 : 0;
  // The picture takes 42 pixels to the left of the text, so the clamp works on the left edge of
  // the whole box and r is added back afterwards. A pictured menu at x 10 gives -32, then 0, then
  // 42.
  int32_t x = menu.x - r < (pictured ? 275 : 317) - width ? menu.x - r : (pictured ? 275 : 317) - width;
  if (x < 0) x = 0;
  x += r;
  const int32_t top = pictured ? menu.y - 8 : menu.y;
  // Each limit is 197 less the height of the box: 61 for a short pictured box, u + 14 for a taller
  // one and u + 6 for a plain one.
  const int32_t lowest = pictured ? (u < 47 ? 136 : 183 - u) : 191 - u;
  int32_t y = lowest < top ? lowest : top;
  // Keeps y odd or even as the menu asked, since a plain box gets its tiles only at an even y.
  if ((y & 1) != (top & 1)) --y;
  if (y < 0) y = 0;
  if (pictured) y += 8;
  // Never lower than 61, so that the picture fits beside a short text.
  const int32_t band = u + 14 > 61 ? u + 14 : 61;
  const int32_t outer = pictured ? band + 3 : u + 9;
  if (m68_map_capture_around(c, behind, menu.window, x - r, y - (pictured ? 8 : 0), width + 3 + r, outer,
                             menu.keep_clear != 0 ? 1 : 0) == 0)
    return 0;
  if (pictured) {
    m68_replica_tiled_box(m, x - 42, y - 8, width + 42, band);
    if (kind <= 2) {
      m68_canvas_blit_picture(c, picture, static_cast<int16_t>(160 + 42 * kind), 142, 41, 58,
                              static_cast<int16_t>(x - 40), static_cast<int16_t>(y - 5), 2);
    } else {
      // Once the body is taller than 47 the picture moves down with it, which keeps it at the foot
      // of the box.
      m68_canvas_blit_picture(c, picture, static_cast<int16_t>(40 * column), 0, 40, 60, static_cast<int16_t>(x - 40),
                              static_cast<int16_t>(y - 6 + (u - 47 > 0 ? u - 47 : 0)), 0);
    }
    if (heading[0] != '\0') {
      m68_replica_draw_text(c, f, heading, x + 5, y - 4, 15);
      m68_fill(c, x + 5, y + 3, rch_width(m, f, heading), 1, 11);
    }
  } else if ((y & 1) == 0) {
    m68_replica_tiled_box(m, x, y, width, u + 6);
  }
  if (pages > 0) {
    m68_replica_draw_text(c, f, "Choose an option:", x + 5, y + 5, 15);
  } else {
    for (int32_t i = 0; i < text_lines; ++i) m68_replica_draw_text(c, f, lines.line[i], x + 5, y + 5 + 8 * i, 15);
  }
  int32_t row_lines = text_lines;
  for (int32_t k = from; k < to; ++k) {
    const int32_t row_y = y + 5 + 8 * row_lines;
    const int32_t disabled = (menu.disabled_mask >> k & 1u) != 0 ? 1 : 0;
    // Recolours the pattern under the row instead of filling it, and does so before the text is
    // drawn, so that just the background changes.
    if (k == menu.selected) {
      m68_canvas_replace_colour(c, static_cast<int16_t>(x + 3), static_cast<int16_t>(row_y - 1),
                                static_cast<int16_t>(width - 3), static_cast<int16_t>(8 * heights[k]), 7, 11);
      m68_canvas_replace_colour(c, static_cast<int16_t>(x + 3), static_cast<int16_t>(row_y - 1),
                                static_cast<int16_t>(width - 3), static_cast<int16_t>(8 * heights[k]), 21, 9);
    }
    // Wrapped again because choice_lines holds one choice at a time, and the measuring loops left
    // a different one in it.
    const int32_t l = m68_replica_wrap_text(s.art.edition, f, menu.items[k], &choice_lines, choice_width);
    for (int32_t i = 0; i < l; ++i)
      m68_replica_draw_text(c, f, choice_lines.line[i], x + 5 + space, row_y + 8 * i, disabled != 0 ? 3 : 0);
    m68_replica_add_hit(m, kM68HitChoice, k, 0, x + 3, row_y - 1, width - 3, 8 * heights[k], disabled);
    row_lines += heights[k];
  }
  // With nothing to choose, the entire box acts as one button for child control 101.
  if (items == 0)
    m68_replica_add_hit(m, kM68HitWhole, 0, m68_replica_find_child_id(menu.window, 101), x, y, width, u + 6, 0);
  const int32_t buttons_y = u + y - 6;
  if (shown_page > 0) {
    // The value is the target page's first choice plus 2, so it is at least 2 and can't be
    // mistaken for the 0 used to move through the long text: a page starting at choice 5 gives 7.
    m68_replica_labelled_button(m, "Back", kM68HitBack, page_first[shown_page - 1] + 2, 0, x + 4, buttons_y, 44);
  } else if (pages > 0) {
    // From the first page of choices, Back returns to the long text.
    m68_replica_labelled_button(m, "Back", kM68HitBack, 0, 0, x + 4, buttons_y, 44);
  }
  if (shown_page + 1 < page_count)
    m68_replica_labelled_button(m, "More", kM68HitMore, page_first[shown_page + 1] + 2, 0, x + width - 48, buttons_y,
                                44);
  if (help != 0) m68_replica_labelled_button(m, "Help", kM68HitHelp, 0, help, x - 22 + width / 2, buttons_y, 44);
  return 1;
}
