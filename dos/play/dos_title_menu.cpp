// The title menu replica: the DOS program's boxed title menu over the title picture, drawn when the
// DOS program drew it, its row following the game's own menu, its chosen row barred.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_title.h"
#include "dos/play/dos_title_module.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kTitleMenuTable = 4;
constexpr int32_t kLogoPicture = 86;
constexpr int32_t kMissingPicture = 2;

DosTitleMenu& title_menu_of(DosEngine* e) { return e->title.title_menu; }

void report(DosEngine* e, const char* name, const char* place, uint32_t count, uint64_t t, int32_t value) {
  const DosStepReport r{name, place, 1, count, t, value};
  dos_step_forward(e, &r);
}

bool intro_up(DosEngine* e) { return e->title.intro_active != 0; }

// True while the game's own title menu is polling with a row set; during that time its row takes
// precedence over the one kept here.
bool game_polls_title(const DosTitleState& r) {
  return r.in_menu && r.menu_kind == 1 && r.menu_polling && r.menu_row >= 0;
}

int32_t current_row(DosEngine* e) {
  const DosTitleState& r = e->title.record;
  // When the game's menu isn't polling, the row last set by dos_title_pick_row is used, or 0 after
  // a clear.
  return game_polls_title(r) ? r.menu_row : title_menu_of(e).current_row;
}

void menu_row(DosEngine* e, int32_t row, uint64_t t) {
  DosTitleMenu& m = title_menu_of(e);
  // An unchanged or out-of-range row returns early, so a row step is reported just for a real
  // move.
  if (row < 0 || row >= m.menu.item_count || row == m.menu.selected) return;
  dos_menu_select(e, dos_front_screen(e)->port, &m.menu, row);
  report(e, "title_row", "R:1D05:0238", dos_title_frames(e, t), t, row);
}

const uint8_t* default_text(uint32_t* length) { return dos_data_table_copy(kTitleMenuTable, 0, length); }

// The lines of TITLE_MENU into the text buffer; their number.
int32_t split_lines(DosEngine* e) {
  DosTitleMenu& m = title_menu_of(e);
  uint32_t length = 0;
  // A menu_text function set on the module replaces the built-in table; either one returns the
  // text and stores its length.
  const uint8_t* text = (e->title.menu_text ? e->title.menu_text : default_text)(&length);
  int32_t count = 0;
  uint32_t used = 0;
  uint32_t begin = 0;
  // Lines are taken at their newlines, so a tail without one is dropped. A missing text gives 0
  // lines.
  for (uint32_t i = 0; text != nullptr && i < length && count < kDosTitleMenuLines; ++i) {
    if (text[i] != '\n') continue;
    const uint32_t n = i - begin;
    // The first line that doesn't fit, counting its terminator, ends the split, so the menu keeps
    // an unbroken run of lines from the top.
    if (used + n + 1 > kDosTitleMenuText) break;
    std::memcpy(m.text + used, text + begin, n);
    m.text[used + n] = 0;
    m.lines[count++] = m.text + used;
    used += n + 1;
    begin = i + 1;
  }
  return count;
}

// The raw row copies below move 200 rows of 320 bytes, so a page of another size must be turned
// away first.
bool title_page(DosSurface* page) { return page->pixels != nullptr && page->width == 320 && page->height == 200; }

}  // namespace

void dos_title_menu_clear(DosEngine* e) {
  DosTitleMenu& m = title_menu_of(e);
  m.menu_state = 0;
  m.box_done = 0;
  m.current_row = 0;
  m.box_pending = 0;
  m.line_count = 0;
  m.picture_saved = 0;
  m.generation_mark = 0;
  std::memset(&m.menu, 0, sizeof m.menu);
  // Zero would mean the first row is selected, so the cleared menu is set to no row.
  m.menu.selected = -1;
}

// Lays out and draws the menu, selects the row and sets menu_state. State 1 is a menu waiting for
// a choice; state 2 is one already chosen, drawn with the bar on its row.
void dos_title_menu_show(DosEngine* e, int32_t row, uint8_t state, const char* name, const char* place,
                         uint32_t count, uint64_t t) {
  DosTitleMenu& m = title_menu_of(e);
  const int32_t lines = split_lines(e);
  // Without any line the problem is counted and menu_state stays as it was.
  if (lines == 0) {
    dos_data_count(kDosTitleProblem);
    return;
  }
  m.line_count = lines;
  DosScreen* screen = dos_front_screen(e);
  DosPort* port = screen->port;
  m.menu.disabled_mask = 0;
  m.menu.checked_mask = 0;
  const DosScreenForm* form = dos_front_form(e);
  m.menu.fixed_rows = form->title_fixed_rows;
  dos_menu_layout(e, &m.menu, screen, port, m.lines, lines, 100, form->title_menu_top);
  dos_menu_draw(e, screen, port, &m.menu, m.lines);
  // This has to follow the layout, as dos_title_menu_clear leaves item_count at 0 and any row
  // would then be refused.
  if (row < 0 || row >= m.menu.item_count) row = -1;
  dos_menu_select(e, port, &m.menu, row);
  if (state == 2) dos_menu_draw_bar(e, screen, port, &m.menu, row, 0);
  m.menu_state = state;
  dos_mark_screen_dirty(e);
  report(e, name, place, count, t, row);
}

void dos_title_box_check(DosEngine* e) {
  DosTitleMenu& m = title_menu_of(e);
  // The box is dealt with once per clear, and not before the intro has shown the title.
  if (m.box_done || !intro_up(e) || !dos_intro_title_shown(e)) return;
  m.box_done = 1;
  // Saved before the menu is drawn over the page, so dos_title_picture_draw can bring back the
  // bare picture.
  dos_title_picture_save(e);
  // With a preselected entry the box is held back in state 3 until dos_title_box asks for it. If
  // that request came earlier, box_pending is set and the menu is drawn at once.
  if (dos_intro_preselect(e) >= 0 && !m.box_pending) {
    m.menu_state = 3;
    return;
  }
  const DosTitleModule& t = e->title;
  const int8_t choice = t.record.title_choice;
  // A choice made before the box appeared is drawn as chosen: choice 2 gives row 2 in state 2,
  // while -1 gives the current row in state 1.
  dos_title_menu_show(e, choice >= 0 ? choice : current_row(e), choice >= 0 ? 2 : 1, "title_box", "R:01A8:0494",
                      t.title_step_count, t.title_step_time);
}

void dos_title_menu_mirror(DosEngine* e, uint64_t t) {
  DosTitleMenu& m = title_menu_of(e);
  const DosTitleState& r = e->title.record;
  if (!intro_up(e) || m.menu_state != 1 || !game_polls_title(r)) return;
  // A game row beyond this menu's items has no counterpart here, so the highlight is taken away,
  // and reported once, as the next call finds nothing selected.
  if (r.menu_row < m.menu.item_count) {
    menu_row(e, r.menu_row, t);
  } else if (m.menu.selected >= 0) {
    dos_menu_select(e, dos_front_screen(e)->port, &m.menu, -1);
    report(e, "title_row", "R:1D05:0238", dos_title_frames(e, t), t, -1);
  }
}

// Moves the menu to its chosen state. A waiting menu first gets its row moved to the choice; if
// the player stopped before any box was drawn, the menu is drawn directly as chosen.
void dos_title_menu_choice(DosEngine* e, uint64_t t) {
  DosTitleMenu& m = title_menu_of(e);
  // Run first, so the state tested below already reflects a title that has just come up.
  dos_title_box_check(e);
  DosScreen* screen = dos_front_screen(e);
  if (intro_up(e)) {
    const int32_t r = e->title.record.title_choice;
    if (m.menu_state == 1) {
      if (r >= 0 && r < m.menu.item_count) {
        menu_row(e, r, t);
        if (dos_sixteen_colours(e) || m.menu.fixed_rows) {
          dos_menu_draw_bar(e, screen, screen->port, &m.menu, r, 0);
          dos_mark_screen_dirty(e);
        }
      }
      m.menu_state = 2;
      report(e, "title_chosen", "R:01A8:04B8", dos_title_frames(e, t), t, r);
    } else if (m.menu_state == 0 && !m.box_done && e->title.intro_player.state == kDosSeqStopped) {
      m.box_done = 1;
      screen->port->font = 1;
      dos_title_menu_show(e, r, 2, "title_box", "R:01A8:0494", dos_title_frames(e, t), t);
    }
  }
  // Taken after the drawing above; dos_title_menu_reopen compares it to see whether page 0 has
  // changed since the choice.
  m.generation_mark = screen->pages[0].generation;
}

void dos_title_menu_reopen(DosEngine* e, uint64_t t) {
  DosTitleModule& mod = e->title;
  DosTitleMenu& m = mod.title_menu;
  DosTitleState& r = mod.record;
  // There is something to reopen only when a choice was made and the menu is in the chosen or held
  // state.
  if (!intro_up(e) || r.title_choice < 0 || (m.menu_state != 2 && m.menu_state != 3)) return;
  const bool shown = mod.shown_check2 ? mod.shown_check2() != 0 : dos_is_shown_instance(e) != 0;
  // For choice 3, or when this instance isn't the shown one, the picture is painted anew.
  // Otherwise the page is left alone, and a changed generation marks the picture as not kept.
  if (r.title_choice == 3 || !shown) {
    dos_title_picture_draw(e, t);
    mod.picture_kept = 1;
  } else if (dos_front_screen(e)->pages[0].generation != m.generation_mark) {
    mod.picture_kept = 0;
  }
  report(e, "title_shape", "-", dos_title_frames(e, t), t, mod.picture_kept);
  // The old choice is withdrawn before the menu is shown in state 1, since dos_title_box returns
  // early while a choice stands.
  r.title_choice = -1;
  m.current_row = 0;
  dos_title_menu_show(e, game_polls_title(r) ? r.menu_row : 0, 1, "title_redraw", "R:01A8:0807",
                      dos_title_frames(e, t), t);
}

void dos_title_picture_save(DosEngine* e) {
  DosTitleMenu& m = title_menu_of(e);
  DosScreen* screen = dos_front_screen(e);
  DosSurface* page = &screen->pages[0];
  // Cleared before the size test, so a page that can't be saved doesn't leave an older picture
  // marked as valid.
  m.picture_saved = 0;
  if (!title_page(page)) return;
  // Copied row by row because the page's pitch may differ from the 320 bytes a saved row takes.
  for (int32_t y = 0; y < 200; ++y) std::memcpy(m.picture + y * 320, page->pixels + y * page->pitch, 320);
  m.palette = screen->palette;
  m.picture_saved = 1;
}

void dos_title_picture_draw(DosEngine* e, uint64_t t) {
  DosTitleMenu& m = title_menu_of(e);
  DosScreen* screen = dos_front_screen(e);
  DosSurface* page = &screen->pages[0];
  if (!title_page(page)) {
    dos_data_count(kDosTitleProblem);
    return;
  }
  int32_t value = 0;
  // The saved picture is restored with its palette. Without one the page is cleared and the logo's
  // middle band drawn; the reported value is 1 for the saved picture and 0 otherwise.
  if (m.picture_saved) {
    for (int32_t y = 0; y < 200; ++y) std::memcpy(page->pixels + y * page->pitch, m.picture + y * 320, 320);
    dos_palette_copy_range(e, &screen->palette, &m.palette, 0, 255);
    value = 1;
  } else {
    for (int32_t y = 0; y < 200; ++y) std::memset(page->pixels + y * page->pitch, 0, 320);
    const DosPicture* logo = dos_data_picture(kLogoPicture);
    if (logo != nullptr && logo->pixels != nullptr && logo->width == 320 && logo->height == 200) {
      dos_screen_set_ega_map(screen, logo);
      // Rows 64 to 143 of the logo are copied and the rest stays 0. With sixteen colours the rows
      // go through dos_put_pixel_row; otherwise the bytes are copied and the logo's palette is set
      // afterwards.
      for (int32_t y = 64; y < 144; ++y) {
        if (dos_sixteen_colours(e))
          dos_put_pixel_row(e, page, 0, y, logo->pixels + y * 320, 320);
        else
          std::memcpy(page->pixels + y * page->pitch, logo->pixels + y * 320, 320);
      }
      if (!dos_sixteen_colours(e)) dos_palette_from_picture_range(e, &screen->palette, logo);
    } else {
      dos_data_count(kMissingPicture);
    }
  }
  // The rows were written straight into the page's memory, so the changed area has to be reported
  // by hand.
  dos_surface_dirty(page, 0, 0, 320, 200);
  screen->port->font = 1;
  dos_mark_screen_dirty(e);
  report(e, "title_picture", "O2:0BAB", dos_title_frames(e, t), t, value);
}

void dos_title_load_fill(DosEngine* e, uint64_t t) {
  dos_fill_rect(e, dos_front_screen(e)->port, 0, 0, 320, 200, 7);
  e->title.load_filled = 1;
  dos_mark_screen_dirty(e);
  report(e, "load_fill", "R:01A8:07E4", dos_title_frames(e, t), t, 7);
}

void dos_title_box(DosEngine* e, uint64_t t) {
  // The call is noted before the first test, so it appears in the answers even when the intro
  // isn't up.
  dos_module_note(e->answers, "dos_title_box");
  if (!intro_up(e)) return;
  dos_title_frame(e, t);
  DosTitleMenu& m = title_menu_of(e);
  // The intro is tested again because advancing the module may have ended it.
  if (!intro_up(e) || e->title.record.title_choice >= 0) return;
  // A held box is drawn now. If the title hasn't come up yet and an entry is preselected, the
  // request is remembered for dos_title_box_check.
  if (m.menu_state == 3)
    dos_title_menu_show(e, current_row(e), 1, "title_box", "R:01A8:0494", dos_title_frames(e, t), t);
  else if (!m.box_done && dos_intro_preselect(e) >= 0)
    m.box_pending = 1;
}

int32_t dos_title_pick_row(DosEngine* e, uint64_t t, int32_t row) {
  dos_title_frame(e, t);
  // The routing's trace, which its tests read.
  if (e->answers != nullptr) {
    e->answers->selected_by = 4;
    e->answers->selected_item = row;
  }
  DosTitleMenu& m = title_menu_of(e);
  // The pick is refused while the game's own menu is polling, since that menu then sets the row
  // through dos_title_menu_mirror.
  if (!intro_up(e) || m.menu_state != 1 || row < 0 || row >= m.menu.item_count ||
      game_polls_title(e->title.record))
    return 0;
  // Kept besides the selection, so current_row finds the picked row when the game's menu isn't
  // polling.
  m.current_row = static_cast<int8_t>(row);
  menu_row(e, row, t);
  return 1;
}

// The running intro player gets the key first, then the running birth player unless
// dos_birth_in_post holds for it. In other cases the key is dropped. Its value is cut to 16 bits.
void dos_title_queue_key(DosEngine* e, uint64_t t, int32_t key) {
  dos_title_frame(e, t);
  dos_module_note(e->answers, "dos_title_queue_key", key);
  DosTitleModule& m = e->title;
  if (dos_seq_running(&m.intro_player))
    dos_seq_queue_due(&m.intro_player, t, static_cast<uint16_t>(key));
  else if (dos_seq_running(&m.birth_player) && !dos_birth_in_post(&m.birth_player))
    dos_seq_queue_due(&m.birth_player, t, static_cast<uint16_t>(key));
}

// The stored state can outlast the intro, so 0 is reported once the intro is down.
int32_t dos_title_menu_state(const DosEngine* e) { return e->title.intro_active ? e->title.title_menu.menu_state : 0; }

DosMenu* dos_title_menu_record(const DosEngine* e) {
  const uint8_t s = dos_title_menu_state(e);
  // In states 0 and 3 no menu is on show, so callers must expect null. The pointer leads to the
  // live record, and changes made through it affect the module.
  return s == 1 || s == 2 ? const_cast<DosMenu*>(&e->title.title_menu.menu) : nullptr;
}
