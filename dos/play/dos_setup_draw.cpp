// The setup pages as the DOS program drew them: DIFFS.PIC in page 1 as the background, the
// question as a DOS menu built from the setup tables, and the answers given summed up on the left.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_setup.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kSdrawDiffsFile = 40;
constexpr int32_t kSdrawFileEvent = 2;
constexpr int32_t kSdrawTribeStride = 58;
constexpr int32_t kSdrawTribeRows = 16;

// Appends a piece to the page text, cut to what still fits in 639 characters.
void sdraw_append(char* buffer, int32_t* length, const char* piece, int32_t n) {
  // One byte is held back for the terminator written below. A full buffer gives room 0, so later
  // pieces are dropped and no failure is reported.
  const int32_t room = kDosSetupListText - 1 - *length;
  const int32_t take = std::clamp(n, 0, std::max(room, 0));
  std::memcpy(buffer + *length, piece, static_cast<size_t>(take));
  *length += take;
  buffer[*length] = 0;
}

// Table n's text appended; false when the table is missing.
bool sdraw_append_table(char* buffer, int32_t* length, int32_t n) {
  uint32_t size = 0;
  const uint8_t* text = dos_data_table_copy(n, 0, &size);
  if (text == nullptr) return false;
  // The text ends at its first zero or at the table's end, whichever comes first, so a table
  // without a zero is taken whole.
  int32_t k = 0;
  while (static_cast<uint32_t>(k) < size && text[k] != 0) ++k;
  sdraw_append(buffer, length, reinterpret_cast<const char*>(text), k);
  return true;
}

// TRIBE_RECORDS row j's text at the byte, at most max characters; false when the row lies beyond
// the table.
bool sdraw_tribe_text(int32_t j, int32_t at, int32_t max, char* out) {
  // Emptied first, so a false return still leaves the caller a valid empty string.
  out[0] = 0;
  uint32_t size = 0;
  const uint8_t* table = dos_data_table(18, &size);
  // The whole row must lie inside the table: row 15 needs 16 * 58 = 928 bytes. The callers read at
  // most bytes 16 to 31 or 32 to 53, so they stay within the row.
  if (table == nullptr || j < 0 || j >= kSdrawTribeRows ||
      static_cast<uint32_t>((j + 1) * kSdrawTribeStride) > size)
    return false;
  const uint8_t* p = table + j * kSdrawTribeStride + at;
  int32_t n = 0;
  // A field that fills all max bytes has no zero of its own, so out needs max + 1 bytes for the
  // one added below.
  while (n < max && p[n] != 0) {
    out[n] = static_cast<char>(p[n]);
    ++n;
  }
  out[n] = 0;
  return true;
}

DosPort* sdraw_page1(DosScreen* screen) { return dos_screen_port(screen, 1); }

// A scratch list of the step drawn with the kept row marked by the selection bar.
void sdraw_marked_list(DosEngine* e, DosScreen* screen, int32_t step, const DosSetupPage* page, int32_t kept) {
  // The answered list is laid out in a local record, so e->setup.list is left for the question
  // still open.
  DosSetupList scratch;
  if (!dos_setup_draw_list(e, screen, &scratch, step, page, kept)) return;
  const int32_t row = kept >= 0 && kept < scratch.menu.item_count ? kept : -1;
  dos_menu_draw_bar(e, screen, screen->port, &scratch.menu, row, 0);
}

// Paints the page from the background up, going through the questions in order and stopping at
// page->step. Returns 1 when the open question's list was drawn into m.list, and 0 when that list
// could not be built or the page has none.
int32_t sdraw_choice(DosEngine* e, DosScreen* screen, const DosSetupPage* page, int32_t row) {
  DosSetupModule& m = e->setup;
  DosPort* port = screen->port;
  port->font = 7;
  dos_blit(e, sdraw_page1(screen), 0, 0, 320, 200, port, 0, 0);
  const int32_t step = page->step;
  if (step == 0 && page->form == 1) return dos_setup_draw_list(e, screen, &m.list, 0, page, row);
  if (page->difficulty >= 0) {
    // The left 150 columns become the summary area. The portrait at x 20 is 53 wide and ends at
    // 73, clear of the panel that starts at 150.
    dos_fill_rect(e, port, 0, 0, 150, 200, 0);
    dos_setup_draw_portrait(e, screen, page->difficulty, 20, 100);
    dos_setup_restore_panel(e, screen);
  }
  if (step == 0) return 0;
  if (step == 1 && page->form == 1) return dos_setup_draw_list(e, screen, &m.list, 1, page, row);
  sdraw_marked_list(e, screen, 1, page, page->competition_row);
  if (page->difficulty >= 0 && page->opponents >= 0) {
    // Drawn from the largest offset down, so the portrait at 20,100 ends up on top. With opponents
    // 3 the four copies go to 26,109, then 24,106, 22,103 and 20,100.
    for (int32_t n = page->opponents; n >= 0; --n)
      dos_setup_draw_portrait(e, screen, page->difficulty, 20 + 2 * n, 100 + 3 * n);
  }
  if (step == 1) return 0;
  // Takes the competition list off the right side again before the tribe question is drawn there.
  dos_setup_restore_panel(e, screen);
  if (dos_screen_form(screen)->doubled && page->opponents > 5) dos_blit(e, sdraw_page1(screen), 150, 100, 160, 80, port, 150, 115);
  if (page->form == 1) return dos_setup_draw_list(e, screen, &m.list, 2, page, row);
  sdraw_marked_list(e, screen, 2, page, page->tribe_row);
  char name[kDosSetupText + 8];
  dos_setup_tribe_name(page->tribe_row, page->opponents, name);
  if (name[0] != 0) dos_draw_text_centred(e, port, name, 46, 92, 15);
  // Paints over the tribe list drawn above, so the answers on the left remain and the right side
  // is blank.
  dos_fill_rect(e, port, 150, 0, 170, 200, 0);
  return 0;
}

}  // namespace

DosScreen* dos_setup_screen(DosEngine* e) {
  // The front screen is looked up on the first call and kept; later calls return the same pointer.
  if (e->setup.screen == nullptr) e->setup.screen = dos_front_screen(e);
  return e->setup.screen;
}

void dos_setup_tribe_name(int32_t tribe_row, int32_t opponents, char out[kDosSetupText + 8]) {
  out[0] = 0;
  if (tribe_row < 0 || opponents < 0) return;
  // Undoes the two-column order of dos_setup_build_list, where each column holds opponents + 1
  // rows for 2 to 6 opponents. With 4 opponents, rows 0 to 4 are records 1 to 5, and row 5 is 5 -
  // 4 + 8 = record 9.
  const int32_t k = tribe_row <= opponents ? tribe_row + 1 : tribe_row - opponents + 8;
  char plural[17];
  if (!sdraw_tribe_text(k, 16, 16, plural)) return;
  // A text at byte 16 of the record is used as it stands; when it is empty, the name at byte 32 is
  // joined with the suffix from table 17.
  if (plural[0] != 0) {
    std::memcpy(out, plural, sizeof plural);
    return;
  }
  char name[23];
  // The result needs no check, since the same row already passed the bounds test above.
  sdraw_tribe_text(k, 32, 22, name);
  std::strcpy(out, name);
  uint32_t size = 0;
  const uint8_t* suffix = dos_data_table_copy(17, 0, &size);
  if (suffix == nullptr) return;
  int32_t n = 0;
  while (static_cast<uint32_t>(n) < size && suffix[n] != 0) ++n;
  const int32_t have = static_cast<int32_t>(std::strlen(name));
  // The suffix is added whole or not at all: a name of 22 characters takes one of up to 13.
  // Otherwise the bare name stays.
  if (have + n < 36) {
    std::memcpy(out + have, suffix, static_cast<size_t>(n));
    out[have + n] = 0;
  }
}

// Joins the step's tables into one text, splits it at the newlines into list->text, then finds the
// selectable rows by each line's first character.
int32_t dos_setup_build_list(DosSetupList* list, int32_t step, const DosSetupPage* page) {
  std::memset(list, 0, sizeof *list);
  list->end_mark = -1;
  char text[kDosSetupListText];
  int32_t length = 0;
  text[0] = 0;
  bool ok = true;
  if (step == 0) {
    ok = sdraw_append_table(text, &length, 11);
  } else if (step == 1) {
    ok = sdraw_append_table(text, &length, 12);
    // The rows run from 7 down to 3, each digit followed by table 13's text, so row 0 stands for 7
    // and row 4 for 3.
    for (int32_t n = 7; n >= 3; --n) {
      const char digit = static_cast<char>('0' + n);
      sdraw_append(text, &length, &digit, 1);
      ok = sdraw_append_table(text, &length, 13) && ok;
    }
  } else {
    ok = sdraw_append_table(text, &length, 14);
    // Each column gets c + 1 tribes, so between 3 and 7 whatever the page holds. With 5 opponents
    // the first column is records 1 to 6 and the second 9 to 14.
    const int32_t c = std::clamp<int32_t>(page->opponents, 2, 6);
    for (int32_t column = 0; column < 2; ++column) {
      for (int32_t j = 1; j <= c + 1; ++j) {
        char name[23];
        ok = sdraw_tribe_text(column == 0 ? j : j + 8, 32, 22, name) && ok;
        sdraw_append(text, &length, name, static_cast<int32_t>(std::strlen(name)));
        ok = sdraw_append_table(text, &length, column == 0 ? 15 : 16) && ok;
      }
    }
  }
  int32_t stored = 0;
  int32_t start = 0;
  // A line counts when its newline is reached, so a tail without one is left out and the tables
  // have to supply the line ends.
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] != '\n') continue;
    const int32_t n = i - start;
    if (list->line_count < kDosSetupLines && stored + n + 2 <= kDosSetupListText) {
      std::memcpy(list->text + stored, text + start, static_cast<size_t>(n));
      list->text[stored + n] = 0;
      // The line pointers lead into this record's own text, so a plain copy of a DosSetupList
      // would still point into the source.
      list->lines[list->line_count++] = list->text + stored;
      stored += n + 1;
    }
    start = i + 1;
  }
  int32_t found = 0;
  for (int32_t i = 0; i < list->line_count; ++i) {
    const char first = list->lines[i][0];
    if (first != ' ' && first != '_') continue;
    // In step 2 the items are numbered from 1, as item 0 has no row in this list: row 0 is item 1,
    // and 12 rows make 13 items.
    if (found < kDosSetupLines) list->row_items[found] = static_cast<int8_t>(step == 2 ? found + 1 : found);
    ++found;
  }
  list->rows = std::min(found, kDosSetupLines);
  list->items = list->rows + (step == 2 ? 1 : 0);
  // A missing table or record makes the result 0, even though the lines that were found stay in
  // the list.
  return ok && list->line_count > 0 && found > 0 ? 1 : 0;
}

int32_t dos_setup_draw_list(DosEngine* e, DosScreen* screen, DosSetupList* list, int32_t step,
                            const DosSetupPage* page, int32_t row) {
  if (!dos_setup_build_list(list, step, page)) return 0;
  DosPort* port = screen->port;
  list->menu.fixed_rows = 0;
  list->menu.disabled_mask = 0;
  // The build zeroes the whole record, menu included, so the scheme has to be set after it.
  list->menu.scheme = dos_screen_form(screen)->setup_list_scheme;
  dos_menu_layout(e, &list->menu, screen, port, list->lines, list->line_count, 160, 35);
  dos_menu_draw(e, screen, port, &list->menu, list->lines);
  // The row can be checked here but not earlier, because the build left item_count at 0. A row out
  // of range selects nothing.
  dos_menu_select(e, port, &list->menu, row >= 0 && row < list->menu.item_count ? row : -1);
  return 1;
}

int32_t dos_setup_load_diffs(DosEngine* e, DosScreen* screen, int32_t force) {
  DosSetupModule& m = e->setup;
  // An earlier load is reused unless force is set. When a forced reload finds no picture, the call
  // returns 0 but the loaded flag keeps its value.
  if (m.diffs_loaded && !force) return 1;
  DosScreen* s = screen != nullptr ? screen : dos_setup_screen(e);
  const DosPicture* picture = dos_data_picture(kSdrawDiffsFile);
  if (picture == nullptr) {
    dos_data_count(kSdrawFileEvent);
    return 0;
  }
  m.diffs_loaded = dos_page_load_picture(e, s, 1, picture, 1, 1) ? 1 : 0;
  return m.diffs_loaded;
}

void dos_setup_draw_portrait(DosEngine* e, DosScreen* screen, int32_t d, int32_t x, int32_t y) {
  if (d < 0 || d > 4) return;
  // The portraits alternate between two columns, each 35 rows below the last: even d at x 21, odd
  // at x 80. For d = 3 the source is 80,111.
  dos_blit(e, sdraw_page1(screen), d % 2 == 0 ? 21 : 80, 6 + 35 * d, 53, 47, screen->port, x, y);
}

void dos_setup_restore_panel(DosEngine* e, DosScreen* screen) {
  dos_blit(e, sdraw_page1(screen), 150, 0, 160, 200, screen->port, 150, 0);
}

int32_t dos_setup_draw(DosEngine* e, const DosSetupPage* page, int32_t row) {
  DosSetupModule& m = e->setup;
  DosScreen* screen = dos_setup_screen(e);
  if (page->form != 3) return sdraw_choice(e, screen, page, row);
  // A copy is changed, so the caller's page keeps its real step and form while the tribe page is
  // drawn as the background of the name box.
  DosSetupPage tribe = *page;
  tribe.step = 2;
  tribe.custom_tribe = 0;
  std::memset(tribe.tribe_name, 0, sizeof tribe.tribe_name);
  // While a tribe name is typed, or when one was, the tribe list is drawn with its kept row.
  // Otherwise form 2 shows the listed tribe's name on the left and blanks the right.
  if (page->step == 3 || page->custom_tribe) {
    tribe.form = 1;
    sdraw_choice(e, screen, &tribe, m.kept_tribe_row);
  } else {
    tribe.form = 2;
    sdraw_choice(e, screen, &tribe, -1);
  }
  DosPort* port = screen->port;
  if (page->step == 4 && page->custom_tribe) {
    char name[kDosSetupText];
    std::memcpy(name, page->tribe_name, sizeof name);
    // The copy takes the whole field, so the last byte is forced to zero in case the name fills
    // it.
    name[kDosSetupText - 1] = 0;
    dos_draw_text_centred(e, port, name, 46, 92, 15);
    dos_fill_rect(e, port, 150, 0, 170, 200, 0);
  }
  // The box goes first because the field lies inside it. The cell count comes from
  // dos_setup_field_layout, which must have run for the current text.
  dos_setup_name_box(e, port, page->step);
  dos_setup_field_frame(e, port, m.name.visible);
  dos_setup_field_draw(e, port);
  // Later updates compare against the drawn width to decide what to repaint. The fresh field
  // carries no caret, so the flag is cleared to match.
  m.name.drawn = m.name.visible;
  m.name.caret_shown = 0;
  return 0;
}
