// The dialog replica: a game dialog rebuilt from its own controls (caption, static texts, one list
// box or one edit control, up to 24 push buttons) as the edition's bevelled box, with the help
// note's full-screen page, the note box and the text-entry box as its variants; and the edit field
// with its selection, caret and horizontal scroll.
#include <cstdio>
#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"
#include "present/pres_translit.h"

namespace {

// Hidden children count towards this limit too, because the sibling counter moves on even for a
// child that is skipped. A 129th child makes the read fail.
constexpr int32_t kRdlgChildren = 128;
constexpr int32_t kRdlgButtons = 24;
// Measured on the game's text before conversion: 41 characters are accepted, 42 reject the whole
// dialog.
constexpr int32_t kRdlgButtonText = 42;
constexpr int32_t kRdlgBody = 8192;
constexpr int32_t kRdlgActionsPerPage = 6;

struct RdlgButton {
  uint16_t handle, id;
  char label[128];
  int32_t disabled;
};

// One static record serves every draw. m68_replica_draw_dialog resets the buttons and the body,
// while title and wrapped keep old contents until the chosen variant writes them.
struct RdlgWork {
  RdlgButton buttons[kRdlgButtons];
  int32_t button_count;
  char body[kRdlgBody];
  int32_t body_length;
  char title[768];
  M68WrapLines wrapped;
};

int32_t rdlg_width(const M68ReplicaModule* m, const M68Font* f, const char* text) {
  return m68_text_width(m->state.art.edition, f, text, static_cast<int32_t>(std::strlen(text)));
}

// With own_backdrop set, the slot's position in track.windows picks the matching backdrop, so slot
// must point into that array and not at a copy.
M68Canvas* rdlg_behind(M68ReplicaModule* m, const M68ReplicaWindow* slot) {
  if (slot->own_backdrop != 0) return &m->state.window_backdrops[slot - m->track.windows];
  return &m->state.backdrop;
}

// The children taken into the work record; 0 when a child cannot be replicated.
int32_t rdlg_read_children(M68ReplicaModule* m, const M68ReplicaWindow* slot, const char* caption, RdlgWork* w) {
  M68ReplicaTrack& t = m->track;
  uint16_t child = m68_game_reads.first_child(slot->window);
  for (int32_t n = 0; child != 0; ++n, child = m68_game_reads.next_sibling(child)) {
    if (n == kRdlgChildren) return 0;
    W16WindowInfo info{};
    // This comes before the class tests, so a hidden control of an unknown class does not stop the
    // dialog from being replicated.
    if (m68_game_reads.window_info(child, &info) == 0 || info.shown == 0) continue;
    if (m68_replica_same_text(info.class_name, "EDIT")) {
      W16EditInfo edit{};
      // At most one edit field or one list box is taken, not both. The test relies on the caller
      // having zeroed t.edit and t.list_box before the walk.
      if (m68_game_reads.edit_info(child, &edit) == 0 || t.edit != 0 || t.list_box != 0) return 0;
      t.edit = static_cast<int16_t>(child);
      t.edit_info = edit;
    } else if (m68_replica_same_text(info.class_name, "LISTBOX")) {
      if (m68_game_reads.listbox_count(child) < 0 || t.list_box != 0 || t.edit != 0) return 0;
      t.list_box = static_cast<int16_t>(child);
    } else if (m68_replica_same_text(info.class_name, "BUTTON")) {
      W16ButtonInfo button{};
      if (m68_game_reads.button_info(child, &button) == 0 || (button.style & 15) > 6) return 0;
      // The low four bits are the button type. Only types 0 and 1, the plain and the default push
      // button, get past this line; a 25th button also rejects the dialog.
      if ((button.style & 15) > 1 || w->button_count == kRdlgButtons) return 0;
      if (std::strlen(info.text) >= kRdlgButtonText) return 0;
      RdlgButton& b = w->buttons[w->button_count++];
      b.handle = child;
      b.id = info.id;
      m68_replica_convert_text(b.label, sizeof b.label, info.text);
      b.disabled = info.enabled == 0 ? 1 : 0;
    } else if (m68_replica_same_text(info.class_name, "RandomUser")) {
      // A RandomUser control is tolerated only in template 135 with these exact ids, this style
      // and no text. It adds nothing to the work record; any other one rejects the dialog.
      if (slot->template_id != 135 || (info.id != 102 && info.id != 103) || info.style != 0x50000000u ||
          info.text[0] != '\0')
        return 0;
    } else if (m68_replica_same_text(info.class_name, "STATIC")) {
      const uint32_t kind = info.style & 31;
      // The type is tested before the text, so a static of another type rejects the dialog even
      // when it is empty.
      if (kind > 2 && kind != 12) return 0;
      // Compared in the game's own characters, before conversion. A static that repeats the
      // caption would otherwise show the title twice.
      if (info.text[0] == '\0' || std::strcmp(info.text, caption) == 0) continue;
      char line[1024];
      m68_replica_convert_text(line, sizeof line, info.text);
      const int32_t l = static_cast<int32_t>(std::strlen(line));
      // The 2 covers the line feed and the terminator. Text that does not fit rejects the dialog
      // instead of being cut, so the player is not shown half a message.
      if (w->body_length + l + 2 >= kRdlgBody) return 0;
      std::memcpy(w->body + w->body_length, line, static_cast<size_t>(l));
      w->body_length += l;
      // Each static ends its own line, so the texts of two neighbouring controls do not run
      // together when the body is wrapped.
      w->body[w->body_length++] = '\n';
      w->body[w->body_length] = '\0';
    } else {
      return 0;
    }
  }
  return 1;
}

// Replaces what the statics gave. Text beyond 8191 bytes is cut, hence the length is measured on
// the result. text must not point into w->body, since snprintf may not copy between overlapping
// buffers.
void rdlg_set_body(RdlgWork* w, const char* text) {
  std::snprintf(w->body, sizeof w->body, "%s", text);
  w->body_length = static_cast<int32_t>(std::strlen(w->body));
}

// The help note's page of 16 lines over the whole canvas.
int32_t rdlg_full_page(M68ReplicaModule* m, M68ReplicaWindow* slot, const M68Font* f, const char* caption,
                       RdlgWork* w) {
  M68ReplicaState& s = m->state;
  // 256 pixels of text starting at x 32 leave a margin of 32 on both sides of the 320 pixel
  // canvas.
  const int32_t n = m68_replica_wrap_text(s.art.edition, f, w->body, &w->wrapped, 256);
  // A line count that reaches the table's capacity is treated as too long, and the page is not
  // drawn.
  if (n >= kM68WrapLines) return 0;
  M68Canvas* c = &s.canvas;
  M68Canvas* behind = rdlg_behind(m, slot);
  if (behind->drawn_mark != 0) {
    if (m68_map_capture_around(c, behind, slot->window, 0, 0, 320, 200, 0) == 0) return 0;
    // Two fills, so that the canvas keeps the map's backdrop behind it.
    m68_fill(c, 0, 0, 320, 199, 2);
    m68_fill(c, 0, 199, 320, 1, 2);
  } else {
    m68_fill(c, 0, 0, 320, 200, 2);
  }
  if (slot->page * 16 >= n) slot->page = 0;
  for (int32_t i = 0; i < 16 && slot->page * 16 + i < n; ++i)
    m68_replica_draw_text(c, f, w->wrapped.line[slot->page * 16 + i], 32, 32 + i * f->y_size, 15);
  char footer[160];
  m68_replica_convert_text(footer, sizeof footer, slot->title[0] != '\0' ? slot->title : caption);
  // Centred on x 160: a footer 100 pixels wide starts at 110.
  m68_replica_draw_text(c, f, footer, 160 - rdlg_width(m, f, footer) / 2, 192, 0);
  // The whole-page hit is added before the page buttons. m68_replica_hit_at searches from the last
  // hit back, so a button added later wins over the page beneath it.
  m68_replica_add_hit(m, kM68HitWhole, 0, m68_replica_find_child_id(slot->window, 101), 0, 0, 320, 200, 0);
  if (slot->page > 0) m68_replica_draw_page_button(m, kM68HitBack, 0, 12, 176);
  // With 40 lines, page 1 still offers more because 32 is below 40; page 2 does not, because 48 is
  // not.
  if ((slot->page + 1) * 16 < n) m68_replica_draw_page_button(m, kM68HitMore, 0, 260, 176);
  slot->shown_page = slot->page;
  return 1;
}

// The text-entry box of template 137 inside the replica.
int32_t rdlg_entry_box(M68ReplicaModule* m, M68ReplicaWindow* slot, const M68Font* f) {
  M68ReplicaState& s = m->state;
  uint32_t length = 0;
  // The prompt comes from the game's own program strings; without it the box is refused rather
  // than shown blank.
  const char* prompt = m68_source_program_string(s.source, 107, 0, &length);
  if (prompt == nullptr) return 0;
  M68Canvas* c = &s.canvas;
  // The same rectangle that m68_replica_entry_frame fills next. The two must be changed together.
  if (m68_map_capture_around(c, rdlg_behind(m, slot), slot->window, 80, 80, 161, 33, 0) == 0) return 0;
  m68_replica_entry_frame(m, f, prompt);
  m68_replica_draw_edit_field(m, f, 90, 98, 100, 1);
  // The hit covers the inner white area of the frame. It has to follow the drawing of the field,
  // which sets char_first for the current scroll position.
  m68_replica_add_hit(m, kM68HitEdit, m->track.char_first, static_cast<uint16_t>(m->track.edit), 89, 97, 103, 10, 0);
  return 1;
}

// The bevelled box of the replica.
int32_t rdlg_box(M68ReplicaModule* m, M68ReplicaWindow* slot, const M68Font* f, const char* caption, RdlgWork* w) {
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  const M68Edition* e = s.art.edition;
  const int32_t lh = f->y_size == 9 ? 8 : f->y_size;
  // Buttons in the order of their control ids.
  for (int32_t i = 0; i < w->button_count; ++i) {
    for (int32_t j = i + 1; j < w->button_count; ++j) {
      W16WindowInfo a{}, b{};
      if (m68_game_reads.window_info(w->buttons[i].handle, &a) == 0 ||
          m68_game_reads.window_info(w->buttons[j].handle, &b) == 0)
        continue;
      // Ids are read afresh from the game for each pair. A pair with an unreadable window stays as
      // it is, and equal ids are not swapped.
      if (b.id < a.id) {
        const RdlgButton swap = w->buttons[i];
        w->buttons[i] = w->buttons[j];
        w->buttons[j] = swap;
      }
    }
  }
  m68_replica_convert_text(w->title, sizeof w->title, slot->title[0] != '\0' ? slot->title : caption);
  const int32_t tw = w->title[0] != '\0' ? rdlg_width(m, f, w->title) : 0;
  // A first wrap at the widest text allowed, 304 less 8, to learn how wide the lines really are.
  // The body is wrapped again below once the box width is settled.
  int32_t lines = m68_replica_wrap_text(e, f, w->body, &w->wrapped, 296);
  if (lines >= kM68WrapLines) return 0;
  // The width grows to the widest part through raise. The 8 pixels are the margins, as text starts
  // 4 pixels inside the box.
  int32_t width = tw + 8;
  auto raise = [&width](int32_t v) {
    if (v > width) width = v;
  };
  for (int32_t i = 0; i < lines; ++i) raise(rdlg_width(m, f, w->wrapped.line[i]) + 8);
  const uint16_t list = static_cast<uint16_t>(t.list_box);
  if (t.edit != 0) raise(120);
  char item[256], shown[768];
  if (list != 0) {
    t.list_count = m68_game_reads.listbox_count(list);
    t.list_selection = m68_game_reads.listbox_selection(list);
    raise(224);
    for (int32_t i = 0; i < t.list_count; ++i) {
      if (m68_game_reads.listbox_text(list, i, item, sizeof item) < 0) return 0;
      m68_replica_convert_text(shown, sizeof shown, item);
      raise(rdlg_width(m, f, shown) + 8);
    }
  }
  for (int32_t i = 0; i < w->button_count; ++i) raise(rdlg_width(m, f, w->buttons[i].label) + 19);
  // Nothing is shrunk to fit: a list item 297 pixels wide asks for 305 and the dialog is refused.
  if (width > 304) return 0;
  int32_t rows = list != 0 ? t.list_count : lines;
  if (width < 112 && rows > 12) width = 112;
  // Buttons are shown six at a time. With 14 buttons the pages start at 0, 6 and 12; page 3 would
  // start at 18 and falls back to the first.
  int32_t first = slot->action_page * kRdlgActionsPerPage;
  if (first >= w->button_count) slot->action_page = first = 0;
  const int32_t last = w->button_count < first + kRdlgActionsPerPage ? w->button_count : first + kRdlgActionsPerPage;
  const int32_t paged_buttons = w->button_count > kRdlgActionsPerPage ? 1 : 0;
  // Room for both "Actions" buttons side by side. At width 164 the left one covers x 4 to 77
  // including its 3 pixel edge, and the right one starts at 86.
  if (paged_buttons != 0) raise(164);
  int32_t widths[kRdlgActionsPerPage] = {};
  for (int32_t i = first; i < last; ++i) widths[i - first] = rdlg_width(m, f, w->buttons[i].label) + 8;
  // The box is usually narrower than the first wrap allowed, so the lines are broken again for the
  // final width. A list keeps one row per item.
  if (list == 0) {
    rows = m68_replica_wrap_text(e, f, w->body, &w->wrapped, width - 8);
    if (rows >= kM68WrapLines) return 0;
  }
  const int32_t has_title = w->title[0] != '\0' ? 1 : 0;
  const int32_t has_edit = t.edit != 0 ? 1 : 0;
  M68BoxLayout l{};
  if (m68_replica_box_layout(&l, width, rows, lh, has_title, has_edit, widths, last - first, paged_buttons) == 0)
    return 0;
  // The page buttons sit at x 4 and 56 and need a box of 112. Widening changes the line breaks, so
  // the text is wrapped again at 104 and the layout is computed a second time.
  if (l.paged != 0 && width < 112) {
    if (list == 0) {
      rows = m68_replica_wrap_text(e, f, w->body, &w->wrapped, 104);
      if (rows >= kM68WrapLines) return 0;
    }
    if (m68_replica_box_layout(&l, 112, rows, lh, has_title, has_edit, widths, last - first, paged_buttons) == 0)
      return 0;
  }
  // This template sits near the top left corner and not where the layout put it. x is 64 or less,
  // y is 8 or less and even, so that the box with its 3 pixel edge stays on the canvas. A width of
  // 300 gives x 17; a height of 192 gives 5, rounded down to y 4.
  if (slot->template_id == 131) {
    int32_t x = 317 - l.width < 64 ? 317 - l.width : 64;
    int32_t y = 200 - (l.height + 3) < 8 ? 200 - (l.height + 3) : 8;
    y &= ~1;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    m68_replica_move_layout(&l, x, y);
  }
  M68Canvas* c = &s.canvas;
  if (m68_map_capture_around(c, rdlg_behind(m, slot), slot->window, l.x, l.y, l.width + 3, l.height + 3, 0) == 0)
    return 0;
  m68_replica_tiled_box(m, l.x, l.y, l.width, l.height);
  if (has_title != 0) m68_replica_draw_text(c, f, w->title, l.x + 4, l.y + 3, 15);
  if (list != 0) {
    // rin_list_key moves by this many rows on the page keys, so it has to match the rows drawn.
    t.list_rows = l.page_lines;
    // An item outside the list, as after a change of its contents, starts again at the game's
    // selection, or at the first row when the game has none.
    if (slot->list_item < 0 || slot->list_item >= t.list_count)
      slot->list_item = t.list_selection > 0 ? t.list_selection : 0;
    // For a list the page follows the highlighted item: item 25 with 10 rows gives page 2.
    // page_lines is the divisor and must be at least 1.
    slot->page = slot->list_item / l.page_lines;
  }
  if (slot->page * l.page_lines >= rows) slot->page = 0;
  const int32_t top = slot->page * l.page_lines;
  for (int32_t row = top; row < top + l.page_lines && row < rows; ++row) {
    const int32_t y = l.text_y + (row - top) * lh;
    if (list != 0) {
      if (m68_game_reads.listbox_text(list, row, item, sizeof item) < 0) return 0;
      m68_replica_convert_text(shown, sizeof shown, item);
      // The bar and the row's hit below use the same rectangle, so a click lands on the row that
      // would light up.
      if (row == slot->list_item) m68_fill(c, l.x + 3, y - 1, l.width - 4, lh, 11);
      m68_replica_draw_text(c, f, shown, l.x + 4, y, 0);
      m68_replica_add_hit(m, kM68HitListRow, row, list, l.x + 3, y - 1, l.width - 4, lh, 0);
    } else {
      m68_replica_draw_text(c, f, w->wrapped.line[row], l.x + 4, y, 15);
    }
  }
  if (l.paged != 0) {
    // The value tells the page buttons apart: 1 turns a list, 0 turns text, and -1 further down
    // turns the action buttons.
    const int32_t value = list != 0 ? 1 : 0;
    if (slot->page > 0) m68_replica_draw_page_button(m, kM68HitBack, value, l.x + 4, l.page_row_y);
    if (top + l.page_lines < rows) m68_replica_draw_page_button(m, kM68HitMore, value, l.x + 56, l.page_row_y);
  }
  if (t.edit != 0) {
    m68_framed_box(c, static_cast<int16_t>(l.x + 4), static_cast<int16_t>(l.edit_row_y),
                   static_cast<int16_t>(l.width - 11), 11, 1);
    m68_replica_draw_edit_field(m, f, l.x + 6, l.edit_row_y + 2, l.width - 16, 0);
    m68_replica_add_hit(m, kM68HitEdit, t.char_first, static_cast<uint16_t>(t.edit), l.x + 5, l.edit_row_y + 1,
                        l.width - 10, 12, 0);
  }
  for (int32_t i = first; i < last; ++i) {
    const RdlgButton& b = w->buttons[i];
    W16WindowInfo info{};
    // The window is read again for its id. A button that is gone by now is left out and its place
    // stays empty.
    if (m68_game_reads.window_info(b.handle, &info) == 0) continue;
    m68_replica_draw_button(m, b.label, kM68HitButton, info.id, b.handle, l.x + 4 + l.button_x[i - first],
                            l.button_y + 14 * l.button_row[i - first], widths[i - first], b.disabled);
  }
  if (first > 0) m68_replica_labelled_button(m, "Actions <", kM68HitBack, -1, 0, l.x + 4, l.bottom_row_y, 70);
  if (last < w->button_count)
    m68_replica_labelled_button(m, "Actions >", kM68HitMore, -1, 0, l.x + l.width - 78, l.bottom_row_y, 70);
  if (w->button_count == 0 && list == 0 && t.edit == 0)
    m68_replica_add_hit(m, kM68HitWhole, 0, 0, l.x, l.y, l.width + 3, l.height + 3, 0);
  return 1;
}

}  // namespace

// The hit is 3 pixels larger each way than the size passed to the frame. The label is centred: 50
// pixels of text in a width of 70 start at x + 11. Without the font neither the button nor its hit
// exists.
void m68_replica_labelled_button(M68ReplicaModule* m, const char* label, int32_t kind, int32_t value, uint16_t control,
                                 int32_t x, int32_t y, int32_t w) {
  const M68Font* f = m68_source_font(m->state.source, 1);
  if (f == nullptr) return;
  m68_framed_box(&m->state.canvas, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), 11, 1);
  m68_replica_draw_text(&m->state.canvas, f, label, x + 1 + (w - rdlg_width(m, f, label)) / 2, y + 2, 11);
  m68_replica_add_hit(m, kind, value, control, x, y, w + 3, 14, 0);
}

// Each border is a fill inside a larger one: 159 by 31 in 161 by 33 leaves a one pixel edge, and
// the field does the same with 103 by 10 in 105 by 12. A null prompt leaves the heading out.
void m68_replica_entry_frame(M68ReplicaModule* m, const M68Font* f, const char* prompt) {
  M68Canvas* c = &m->state.canvas;
  m68_fill(c, 80, 80, 161, 33, 11);
  m68_fill(c, 81, 81, 159, 31, 15);
  if (prompt != nullptr) m68_replica_draw_text(c, f, prompt, 88, 82, 0);
  m68_fill(c, 88, 96, 105, 12, 0);
  m68_fill(c, 89, 97, 103, 10, 15);
}

// Draws one frame of the dialog and records its hits. 0 means that it cannot be replicated, which
// may show only after t.edit, t.list_box or part of the canvas has changed.
int32_t m68_replica_draw_dialog(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr) return 0;
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  const M68Font* f = m68_source_font(s.source, 1);
  if (f == nullptr) return 0;
  W16WindowInfo dialog{};
  if (m68_game_reads.window_info(slot->window, &dialog) == 0) return 0;
  m68_canvas_capture_centred(&s.canvas, rdlg_behind(m, slot), 0);
  // Must come before the children are read, as rdlg_read_children refuses a second edit field or
  // list box.
  t.edit = t.list_box = 0;
  // Static keeps the 8 KB body and the line table off the stack; in return the function must not
  // be entered twice at once.
  static RdlgWork work;
  RdlgWork* w = &work;
  w->button_count = 0;
  w->body[0] = '\0';
  w->body_length = 0;
  if (rdlg_read_children(m, slot, dialog.text, w) == 0) return 0;
  if (slot->template_id == 131 && t.list_box == 0) return 0;
  // Template 135 shows the slot's text in place of its statics, and nothing until text_state is
  // set. Other templates use the slot's text only when they have neither list nor edit field.
  if (slot->template_id == 135) {
    if (slot->text_state == 0) return 0;
    rdlg_set_body(w, slot->text);
  } else if (slot->text[0] != '\0' && t.list_box == 0 && t.edit == 0) {
    rdlg_set_body(w, slot->text);
  }
  // The order of these tests decides the variant. Help comes first whatever the template; what
  // fits no special case, such as template 137 with three buttons, gets the bevelled box.
  if (slot->note_kind == kM68NoteHelp) return rdlg_full_page(m, slot, f, dialog.text, w);
  if (slot->template_id == 135 && slot->note_kind != 0 && t.edit == 0 && t.list_box == 0 && w->button_count <= 1) {
    m68_replica_convert_text(w->title, sizeof w->title, slot->title[0] != '\0' ? slot->title : dialog.text);
    return m68_replica_draw_note(m, slot, w->body, w->title);
  }
  if (slot->template_id == 137 && t.edit != 0 && t.list_box == 0 && w->button_count <= 2)
    return rdlg_entry_box(m, slot, f);
  return rdlg_box(m, slot, f, dialog.text, w);
}

// Converts the game's text, scrolls it so that the caret is visible, leaves the character
// positions in the track for rin_edit_press, then draws selection, caret and text. A nonzero blink
// gives a flashing block instead of a thin line.
void m68_replica_draw_edit_field(M68ReplicaModule* m, const M68Font* f, int32_t x, int32_t y, int32_t width,
                                 int32_t blink) {
  if (m == nullptr || f == nullptr) return;
  M68ReplicaTrack& t = m->track;
  const M68Edition* e = m->state.art.edition;
  const W16EditInfo& info = t.edit_info;
  // At most 255 characters, because start needs one more entry for the end of the text. The game's
  // length is also cut to the characters really present.
  int32_t n = info.length < 0 ? 0 : info.length > 255 ? 255 : info.length;
  const int32_t text_n = static_cast<int32_t>(strnlen(info.text, sizeof info.text));
  if (n > text_n) n = text_n;
  auto clamp = [n](int32_t v) { return v < 0 ? 0 : v > n ? n : v; };
  const int32_t q = clamp(info.caret), a = clamp(info.anchor);
  char shown[3 * 255 + 1];
  int32_t start[256];
  int32_t length = 0;
  // One game character may become several letters, so start maps each to its place in shown. If
  // the second of three becomes two letters, start holds 0, 1, 3, 4.
  for (int32_t k = 0; k < n; ++k) {
    start[k] = length;
    const char* piece = pres_char_to_ascii(static_cast<uint8_t>(info.text[k]));
    for (; *piece != '\0' && length < 3 * 255; ++piece) shown[length++] = *piece;
  }
  start[n] = length;
  shown[length] = '\0';
  auto span = [&](int32_t from, int32_t to) {
    return m68_text_width(e, f, shown + start[from], start[to] - start[from]);
  };
  // The leftmost character from which the text up to the caret fits, with 4 pixels to spare. With
  // 6 pixel letters, width 100 and the caret at 20, this is 4, as 16 letters take 96. If not even
  // one character fits, the view starts at the caret.
  int32_t first = q;
  if (q == 0) {
    first = 0;
  } else {
    for (int32_t k = 0; k < q; ++k) {
      if (span(k, q) <= width - 4) {
        first = k;
        break;
      }
    }
  }
  int32_t end = first;
  while (end < n && span(first, end + 1) <= width) ++end;
  t.char_first = first;
  // Despite its name this holds the index after the last character shown, not their number.
  t.char_count = end;
  // Runs up to and including end: the extra entry is the right edge of the last character, needed
  // by the selection, the caret and the mouse.
  for (int32_t k = first; k <= end; ++k) t.char_x[k] = static_cast<int16_t>(x + span(first, k));
  M68Canvas* c = &m->state.canvas;
  // The anchor may lie on either side of the caret. When both are equal the range is empty and
  // nothing is highlighted.
  const int32_t low = a < q ? a : q, high = a < q ? q : a;
  for (int32_t k = first; k < end; ++k)
    if (k >= low && k < high) m68_fill(c, t.char_x[k], y - 1, t.char_x[k + 1] - t.char_x[k], 10, 11);
  if (info.focus != 0 && first <= q && q <= end) {
    const int32_t at = t.char_x[q];
    int32_t w = 1, colour = 0;
    bool draw = true;
    if (blink != 0) {
      // The clock counts microseconds, so the block is on for 80 ms and off for 80 ms.
      draw = (m68_clock_now(e) / 80000) % 2 == 0;
      colour = 11;
      // The block covers the character at the caret, or the width of a space at the end of the
      // text.
      w = q < end ? t.char_x[q + 1] - at : m68_text_width(e, f, " ", 1);
      if (w < 1) w = 1;
    }
    if (at + w > x + width) w = x + width - at;
    if (draw && w > 0) m68_fill(c, at, y - 1, w, 10, colour);
  }
  // Drawn last, so that the letters stay readable on top of the selection and the caret.
  m68_canvas_draw_text(c, f, static_cast<int16_t>(x), static_cast<int16_t>(y), shown + start[first],
                       start[end] - start[first], 0, 7, 0);
}
