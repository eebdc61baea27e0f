// The name entry of the setup pages: a DOS box mirroring the game's edit control, its text, caret
// and length limit, in cells of the DOS font with a blinking caret. Nothing is edited here; the
// player's keys go to the game's control.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_setup.h"
#include "formats/dos/dosfmt_data.h"
#include "present/pres_translit.h"
#include "w16/user/w16_observer_queries.h"

namespace {

bool sname_double(DosEngine* e) { return dos_screen_form(dos_setup_screen(e))->doubled != 0; }

// Reads the edit control; 1 when it could be read.
int32_t sname_snapshot(DosEngine* e, uint16_t edit, DosEditSnapshot* out) {
  W16EditInfo info{};
  // When the control can't be read, the caller's snapshot is left as it was.
  if (!dos_setup_readers(e)->edit_info(edit, &info)) return 0;
  *out = DosEditSnapshot{};
  out->caret = static_cast<uint16_t>(std::max<int16_t>(info.caret, 0));
  out->limit = info.limit;
  // At most 255 characters are reported, which leaves the last byte of the 256 for the terminator
  // set below.
  const int32_t n = std::clamp<int32_t>(info.length, 0, 255);
  out->length = static_cast<uint16_t>(n);
  std::memcpy(out->text, info.text, sizeof out->text);
  out->text[255] = 0;
  return 1;
}

void sname_hide_caret(DosEngine* e) {
  DosSetupName& n = e->setup.name;
  // The caret is a recoloured patch of the field, so hiding it swaps the two colours back at the
  // place the last field draw stored. On a doubled screen that place is converted to pixels:
  // caret_x 115 with width 8 gives x 229 and width 16.
  if (n.drawn != 0 && n.caret_width > 0) {
    DosPort* port = dos_setup_screen(e)->port;
    if (sname_double(e))
      dos_recolour_rect(e, port, 2 * n.caret_x - 1, 158, 2 * n.caret_width, 20, 8, 13);
    else
      dos_port_recolour(e, port, n.caret_x, 105, n.caret_width, 10, 11, 15);
    dos_mark_screen_dirty(e);
  }
  n.caret_shown = 0;
}

}  // namespace

void dos_setup_name_clear(DosSetupName* name) { *name = DosSetupName{}; }

// Turns the control's text into ASCII cells, finds the caret among them, then picks the field's
// width and the first cell shown. The drawing methods use these results, so this runs before them
// whenever text, caret or limit change.
void dos_setup_field_layout(DosEngine* e, int32_t step) {
  DosSetupName& n = e->setup.name;
  const bool twice = sname_double(e);
  n.display_length = 0;
  n.caret_index = -1;
  int32_t i = 0;
  for (; i < 255 && n.text[i] != 0; ++i) {
    // One character can become several ASCII letters, so the caret's cell can differ from its
    // index: with caret 2, and one of the two characters before it written as two letters, the
    // caret cell is 3.
    if (i == n.caret) n.caret_index = n.display_length;
    for (const char* s = pres_char_to_ascii(static_cast<uint8_t>(n.text[i])); *s != 0 && n.display_length < 768; ++s)
      n.display[n.display_length++] = *s;
  }
  // A caret at or past the end stands in the cell after the last letter.
  if (n.caret >= i) n.caret_index = n.display_length;
  int32_t w = twice ? 15 : step == 3 ? 11 : 13;
  if (n.limit != 0 && n.limit < w) w = n.limit;
  const int32_t widest = twice ? 16 : 17;
  // One cell more than the text is kept for the caret. With w = 13 and widest 17, 12 letters use
  // 13 cells, 13 letters widen the field to 14, and 20 letters stop at 17 and scroll.
  int32_t visible = n.display_length + 1 <= w ? w : std::min(n.display_length + 1, widest);
  n.visible = static_cast<int16_t>(std::max(visible, 1));
  // Scrolling starts from the previous first cell, so the view moves just far enough to show the
  // caret. With 17 cells and the caret at 20, a view starting at 0 moves to 4.
  int32_t first = n.first;
  if (n.caret_index < first)
    first = n.caret_index;
  else if (n.caret_index >= first + n.visible)
    first = n.caret_index - n.visible + 1;
  // After letters are deleted the view is pulled back, so that at most the caret's cell is blank
  // behind the text when the text is longer than the field.
  const int32_t last_first = n.display_length - n.visible + 1;
  if (first > last_first) first = std::max(last_first, 0);
  n.first = static_cast<int16_t>(first);
}

void dos_setup_name_box(DosEngine* e, DosPort* port, int32_t step) {
  const bool twice = sname_double(e);
  if (twice) {
    // The fill takes coordinates of the 320-wide page and the frame takes doubled pixels, so both
    // describe one box: 108,63 is 216,126, and 142 by 30 is 284 by 60.
    dos_fill_rect(e, port, 108, 63, 142, 30, 13);
    dos_frame_rect(e, port, 216, 126, 284, 60, 12);
  } else {
    dos_fill_rect(e, port, 158, 88, 160, 32, 15);
    dos_frame_box(e, port, 158, 88, 160, 32, 11);
  }
  uint32_t size = 0;
  const uint8_t* title = dos_data_table_copy(step == 3 ? 20 : 19, 0, &size);
  if (title == nullptr) return;
  char text[33];
  int32_t k = 0;
  // The title is cut at 32 characters to leave room for the terminator, and ends sooner at a zero
  // or the table's end.
  while (k < 32 && static_cast<uint32_t>(k) < size && title[k] != 0) {
    text[k] = static_cast<char>(title[k]);
    ++k;
  }
  text[k] = 0;
  dos_draw_text_plain(e, port, text, twice ? 113 : 166, twice ? 65 : 90, 0);
}

// The frame's width follows the number of cells, so it has to be drawn again when that number
// changes: on a plain screen 13 cells give 8 * 13 + 8 = 112 pixels.
void dos_setup_field_frame(DosEngine* e, DosPort* port, int32_t cells) {
  if (sname_double(e)) {
    dos_fill_pixels(e, port, 226, 156, 17 * cells, 22, 13);
    dos_frame_rect(e, port, 226, 154, 16 * cells + 16, 26, 12);
    port->colour = port->background = 13;
  } else {
    dos_fill_rect(e, port, 166, 104, 7 * cells, 11, 15);
    dos_frame_box(e, port, 166, 103, 8 * cells + 8, 13, 0);
    port->colour = port->background = 15;
  }
}

void dos_setup_field_draw(DosEngine* e, DosPort* port) {
  DosSetupName& n = e->setup.name;
  const bool twice = sname_double(e);
  const int32_t cell_colour = twice ? 13 : 15;
  // Opaque characters: their cells keep the field's colour behind them.
  port->colour = port->background = static_cast<uint16_t>(cell_colour);
  port->font = 7;
  port->text_flags = 1;
  // Reset first, so the caret counts as absent until its cell is met in the loop; dos_setup_caret
  // draws nothing at width 0.
  n.caret_width = 0;
  int32_t x = twice ? 115 : 168;
  const int32_t y = twice ? 80 : 106;
  for (int32_t i = 0; i < n.visible; ++i) {
    const int32_t at = n.first + i;
    // Cells past the text are drawn as spaces, which wipes deleted letters and gives a caret at
    // the end a glyph width to mark.
    const char glyph[2] = {at < n.display_length ? n.display[at] : ' ', 0};
    dos_fill_rect(e, port, x, y, 8, 8, cell_colour);
    dos_draw_text_colour(e, port, glyph, x, y, 0);
    // The next cell starts after this glyph's own width, so the font number here has to match the
    // one set on the port above.
    const int32_t width = dos_glyph_width(7, static_cast<uint8_t>(glyph[0]));
    if (at == n.caret_index) {
      n.caret_x = static_cast<int16_t>(x);
      n.caret_width = static_cast<int16_t>(width);
    }
    x += width;
  }
}

void dos_setup_caret(DosEngine* e, int32_t on) {
  DosSetupName& n = e->setup.name;
  on = on ? 1 : 0;
  // Showing and hiding are colour swaps, so a call that asks for the present state does nothing
  // and leaves the screen unmarked.
  if (on == n.caret_shown) return;
  if (n.drawn == 0 || n.caret_width <= 0) {
    n.caret_shown = 0;
    return;
  }
  DosPort* port = dos_setup_screen(e)->port;
  if (sname_double(e))
    dos_recolour_rect(e, port, 2 * n.caret_x - 1, 158, 2 * n.caret_width, 20, on ? 13 : 8, on ? 8 : 13);
  else
    dos_port_recolour(e, port, n.caret_x, 105, n.caret_width, 10, on ? 15 : 11, on ? 11 : 15);
  n.caret_shown = static_cast<uint8_t>(on);
  dos_mark_screen_dirty(e);
}

// Compares the page with the one shown, rereads the control when its events moved on, restarts the
// blink, repaints as little as the change allows, and sets the caret last, once the field is in
// place.
void dos_setup_name_update(DosEngine* e, const DosTitleState* t, const DosSetupPage* page, uint64_t time,
                           int32_t phase) {
  DosSetupModule& m = e->setup;
  DosSetupName& n = m.name;
  const int32_t events = static_cast<int32_t>(static_cast<uint32_t>(t->text_control_events));
  // Decided before anything is repainted. A new page drops the old name state, so its text is read
  // as if for the first time.
  const bool fresh = !(m.shown && dos_setup_same_page(page, &m.shown_page));
  if (fresh) {
    dos_setup_name_clear(&n);
    dos_blink_start(&n.blink, time);
    n.blink_mark = events;
  }
  bool changed = false;
  // The control is read in phase 1 alone, and skipped when the held text is valid and neither the
  // window nor the event count has moved.
  if (phase == 1 && t->text_control != 0 && t->text_input_active &&
      !(n.valid && t->text_control == n.edit_window && events == n.edit_events)) {
    n.edit_window = t->text_control;
    n.edit_events = events;
    DosEditSnapshot snap;
    if (sname_snapshot(e, t->text_control, &snap) &&
        (!n.valid || std::strcmp(snap.text, n.text) != 0 || snap.caret != n.caret || snap.limit != n.limit)) {
      std::memcpy(n.text, snap.text, sizeof n.text);
      n.caret = snap.caret;
      n.limit = snap.limit;
      n.valid = 1;
      // Step 3 also keeps an ASCII copy of the tribe name. It is cleared first, so no letters of a
      // longer earlier name are left behind.
      if (page->step == 3) {
        std::memset(m.tribe_name_ascii, 0, sizeof m.tribe_name_ascii);
        pres_text_to_ascii(n.text, static_cast<int32_t>(std::strlen(n.text)), m.tribe_name_ascii, kDosSetupText);
      }
      changed = true;
    }
  }
  bool restarted = false;
  // Each new control event restarts the blink from the event's own time; a time of 0, or one later
  // than now, is replaced by the present time.
  if (events != n.blink_mark) {
    n.blink_mark = events;
    const uint64_t at = t->text_control_event_time;
    dos_blink_start(&n.blink, at == 0 || at > time ? time : at);
    restarted = true;
  }
  DosScreen* screen = dos_setup_screen(e);
  if (fresh) {
    // The layout comes first because dos_setup_draw takes the number of cells from n.visible.
    dos_setup_field_layout(e, page->step);
    dos_setup_show(e, page, -1, time);
  } else if (changed) {
    // The old caret has to go before the field is redrawn, since the redraw replaces caret_x and
    // caret_width and the old patch could no longer be found.
    if (n.caret_shown) sname_hide_caret(e);
    dos_setup_field_layout(e, page->step);
    // A narrower field would leave parts of its wider frame standing, so the whole box is painted
    // again. A field of the same or greater width covers the old one.
    if (n.visible < n.drawn) {
      dos_setup_name_box(e, screen->port, page->step);
      dos_setup_field_frame(e, screen->port, n.visible);
      dos_setup_field_draw(e, screen->port);
      n.drawn = n.visible;
      n.caret_shown = 0;
    } else {
      if (n.visible != n.drawn) {
        dos_setup_field_frame(e, screen->port, n.visible);
        n.drawn = n.visible;
      }
      dos_setup_field_draw(e, screen->port);
    }
    dos_mark_screen_dirty(e);
    dos_setup_note(e, "setup_field", "O23:06C1", n.caret_index, time);
  } else if (restarted && n.caret_shown) {
    sname_hide_caret(e);
  }
  // The caret shows while input is active, the page's step matches the title record's setup_kind,
  // and the blink is in its on phase.
  const bool on = t->text_input_active && page->step == t->setup_kind && dos_blink_on(e, &n.blink, time);
  dos_setup_caret(e, on ? 1 : 0);
}
