// The setup pages: which page the game's new-game questions call for, the answers kept from the
// game's menus, the windows claimed in the bitmap cache and the reports of every page and row.
#include "dos/play/dos_setup.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/leader/dos_leader.h"
#include "dos/play/dos_title.h"
#include "dos/play/dos_title_module.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/pres_translit.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Keeps a replica of the new-game questions in step with the title module's record.
// dos_setup_begin starts a session; each dos_setup_event then lets the text box go first, ends the
// session outside states 7 and 8, or calls dos_setup_sync. That takes the last menu's answer,
// picks form and step, and passes a page to dos_setup_show, which redraws only when the page
// differs from the shown one. Apart from this, window messages record handles that the bitmap
// provider claims, so the game's own drawing into them can be skipped. Everything is kept in the
// engine's DosSetupModule.
constexpr int32_t kSetupFileEvent = 2;
constexpr int32_t kSetupTableEvent = 3;
constexpr int32_t kSetupProviderEvent = 13;
constexpr int32_t kSetupSeqEvent = 22;
// The sibling walk gives up after this many children: a broken chain must not hang the engine.
constexpr int32_t kSetupChildWalk = 1024;

const char* const kSetupPagePlace[3] = {"O5:003A", "O5:012E", "O5:0309"};
const char* const kSetupResultPlace[3] = {"O5:00C0", "O5:01C6", "O5:0587"};

constexpr DosSetupReaders kSetupCoreReaders = {core_first_child, core_next_sibling, core_window_info, core_edit_info,
                                               core_read_block};

// Forgets the session but leaves the screen, tracked windows, intro window, reader table, report
// callback and seen_menu_count alone, as those outlive one run of pages. An answer of -1 means
// none given yet.
void setup_state_clear(DosSetupModule& m) {
  m.active = m.shown = m.list_valid = m.live = 0;
  m.custom_tribe_chosen = 0;
  m.controls_window = 0;
  m.controls_read = 0;
  m.kept_tribe_row = 0;
  m.form = m.step = 0;
  m.requested_row = 0;
  m.difficulty = m.difficulty_row = m.opponents = m.competition_row = m.tribe_row = -1;
  m.controls = DosSetupControls{};
  std::memset(m.tribe_name_ascii, 0, sizeof m.tribe_name_ascii);
  dos_setup_name_clear(&m.name);
}

void setup_untrack(DosSetupModule& m, uint16_t handle) {
  for (int32_t i = 0; i < m.tracked_count; ++i) {
    if (m.tracked[i] != handle) continue;
    // The last entry fills the gap, so order is not kept. One match is enough, because
    // dos_setup_message removes a handle before adding it.
    m.tracked[i] = m.tracked[m.tracked_count - 1];
    m.tracked[--m.tracked_count] = 0;
    return;
  }
}

bool setup_is_tracked(const DosSetupModule& m, uint16_t handle) {
  for (int32_t i = 0; i < m.tracked_count; ++i)
    if (m.tracked[i] == handle) return true;
  return false;
}

// The control's text without its '&' marks ("&&" keeps one), cut to 31 characters, in ASCII;
// the fallback when the control gave none.
void setup_control_text(const char* text, const char* fallback, char out[kDosSetupText]) {
  char plain[kDosSetupText] = {};
  int32_t n = 0;
  for (int32_t i = 0; text[i] != 0 && n < kDosSetupText - 1; ++i) {
    if (text[i] == '&') {
      // A single mark is dropped and a doubled one leaves one behind: "Save && E&xit" becomes
      // "Save & Exit".
      if (text[i + 1] != '&') continue;
      ++i;
    }
    plain[n++] = text[i];
  }
  // Zeroing the whole field ends the strncpy below and also lets name-entry pages be compared byte
  // by byte.
  std::memset(out, 0, kDosSetupText);
  if (n == 0) {
    std::strncpy(out, fallback, kDosSetupText - 1);
    return;
  }
  pres_text_to_ascii(plain, n, out, kDosSetupText);
}

DosSetupPage setup_make_page(const DosSetupModule& m, uint8_t form, uint8_t step) {
  // Starts from zero, so custom_tribe and tribe_name stay empty unless dos_setup_sync fills them
  // for a name entry.
  DosSetupPage p{};
  p.form = form;
  p.step = step;
  p.difficulty = m.difficulty;
  p.difficulty_row = m.difficulty_row;
  p.opponents = m.opponents;
  p.competition_row = m.competition_row;
  p.tribe_row = m.tribe_row;
  // Only a default: setup_choice_page replaces it while the game's menu is up.
  p.no_back = step == 0 ? 1 : 0;
  setup_control_text(m.controls_read ? m.controls.text : "", "Go Back", p.back_text);
  setup_control_text(m.controls_read ? m.controls.first_text : "", "Custom.", p.first_item_text);
  return p;
}

// A control's text into its field, as strncpy to one short of the field: the rest zeroed, the last byte kept.
void setup_copy_control_text(char (&out)[kDosSetupText], const char* text) {
  // The last byte is not written, so the text ends only because setup_read_controls clears the
  // record first.
  std::memset(out, 0, kDosSetupText - 1);
  std::memcpy(out, text, strnlen(text, kDosSetupText - 1));
}

// Decides both whether dos_setup_sync follows the game's question and whether a choice page counts
// as live. The row must be known, since it is matched against the list's item numbers.
bool setup_menu_up(const DosTitleState* t) {
  return t->state == 8 && t->in_menu && t->menu_polling && t->menu_kind == 2 && t->menu_row >= 0;
}

void setup_read_controls(DosEngine* e, const DosTitleState* t) {
  DosSetupModule& m = e->setup;
  const DosSetupReaders* r = dos_setup_readers(e);
  // Owner and menu count are noted before the walk; dos_setup_sync compares them later to tell
  // whether these controls are still the current ones.
  m.controls_window = t->menu_owner;
  m.controls_menu_count = static_cast<uint32_t>(t->setup_menu_count);
  if (t->menu_owner == 0) {
    m.controls_read = 0;
    return;
  }
  m.controls = DosSetupControls{};
  bool found = false;
  int32_t walked = 0;
  for (uint16_t c = r->first_child(t->menu_owner); c != 0 && walked < kSetupChildWalk;
       c = r->next_sibling(c), ++walked) {
    W16WindowInfo info{};
    if (!r->window_info(c, &info)) continue;
    // Ends the text whatever the reader stored, as it is measured and copied as a string.
    info.text[sizeof info.text - 1] = 0;
    // The first child with id 102 wins, while for id 500 a later one replaces an earlier one.
    if (info.id == 102 && !found) {
      found = true;
      m.controls.list_control = c;
      m.controls.enabled = info.enabled ? 1 : 0;
      setup_copy_control_text(m.controls.text, info.text);
    } else if (info.id == 500) {
      setup_copy_control_text(m.controls.first_text, info.text);
    }
  }
  // Without the id 102 child neither label is used, and the next phase 1 sync with the menu up
  // reads again.
  m.controls_read = found ? 1 : 0;
}

// The answer of the game's last setup menu, once per menu.
void setup_take_answer(DosEngine* e, const DosTitleState* t) {
  DosSetupModule& m = e->setup;
  // The count changes with each menu, so a sync that finds it unchanged has no new answer. It is
  // stored before the result is examined, so a rejected result is not looked at twice.
  if (static_cast<uint32_t>(t->setup_menu_count) == m.seen_menu_count) return;
  m.seen_menu_count = static_cast<uint32_t>(t->setup_menu_count);
  const int32_t r = static_cast<int8_t>(t->setup_menu_result);
  const int32_t s = t->setup_menu_kind;
  if (r < 0 || s > 2) return;
  if (s == 0) {
    // Results above 4 are held at 4, the last difficulty.
    m.difficulty = m.difficulty_row = static_cast<int8_t>(std::min(r, 4));
    m.form = 2;
    m.step = 0;
  } else if (s == 1) {
    // Row 0 means 6 opponents and row 4 means 2; any later row also gives 2.
    m.opponents = static_cast<int8_t>(6 - r >= 2 ? 6 - r : 2);
    m.competition_row = static_cast<int8_t>(r);
    m.form = 2;
    m.step = 1;
  } else if (r > 0) {
    // Item 0 is the custom tribe, so item 1 is DOS row 0.
    m.tribe_row = static_cast<int8_t>(r - 1);
    m.custom_tribe_chosen = 0;
    m.form = 2;
    m.step = 2;
  } else {
    // The custom tribe has no DOS row: the tribe list stays under the name entry that follows.
    m.custom_tribe_chosen = 1;
    m.tribe_row = -1;
    const bool list_shown = m.shown && m.shown_page.form == 1 && m.shown_page.step == 2 && m.list_valid;
    // Reads the selection only from a tribe list that is on show; otherwise row 0 is kept.
    m.kept_tribe_row = list_shown && m.list.menu.selected >= 0 ? m.list.menu.selected : 0;
  }
}

// Callers test this before they use m.list's selection, which may belong to another step or to a
// failed draw.
bool setup_list_shown(const DosSetupModule& m, int32_t step) {
  return m.shown && m.shown_page.form == 1 && m.shown_page.step == step && m.list_valid;
}

// With the menu up, the highlight follows the game's row; once it is gone, the shown page holds
// still until an answer or another question changes it.
void setup_choice_page(DosEngine* e, const DosTitleState* t, DosSetupPage* page, uint64_t time) {
  DosSetupModule& m = e->setup;
  const int32_t step = page->step;
  m.live = setup_menu_up(t) && t->setup_kind == step ? 1 : 0;
  int32_t row;
  if (m.live) {
    // Flag 0 removes the way back on every step, -1 only on the first.
    page->no_back = t->setup_choice_flag == 0 || (t->setup_choice_flag == -1 && step == 0) ? 1 : 0;
    DosSetupList scratch;
    // A scratch list finds the row without touching m.list, which still describes what is on the
    // screen.
    if (dos_setup_build_list(&scratch, step, page)) {
      row = -1;
      for (int32_t i = 0; i < std::min(scratch.rows, kDosSetupLines); ++i) {
        // DOS rows and game items need not be numbered alike: if row_items[2] is 5, menu row 5
        // highlights DOS row 2.
        if (scratch.row_items[i] == t->menu_row) {
          row = i;
          break;
        }
      }
    } else {
      row = m.requested_row;
    }
    // An item without a DOS row leaves the highlight where it was, or at row 0 when this list is
    // not shown.
    if (row < 0) row = setup_list_shown(m, step) && m.list.menu.selected >= 0 ? m.list.menu.selected : 0;
  } else {
    const bool same = m.shown && m.shown_page.form == 1 && m.shown_page.step == step;
    // Keeps what the live menu last said about going back, in place of the default from
    // setup_make_page.
    if (same) page->no_back = m.shown_page.no_back;
    row = setup_list_shown(m, step) ? m.list.menu.selected : m.requested_row;
  }
  dos_setup_show(e, page, row, time);
}

}  // namespace

const DosSetupReaders* dos_setup_readers(const DosEngine* e) {
  return e->setup.readers_set ? &e->setup.readers : &kSetupCoreReaders;
}

void dos_setup_set_readers(DosEngine* e, const DosSetupReaders* readers) {
  e->setup.readers_set = readers != nullptr ? 1 : 0;
  // The table is copied, so the caller's own may go away afterwards.
  e->setup.readers = readers != nullptr ? *readers : DosSetupReaders{};
}

int32_t dos_setup_same_page(const DosSetupPage* a, const DosSetupPage* b) {
  if (a->form != b->form || a->step != b->step) return 0;
  // Name entries compare whole; the other forms compare only the answers their picture depends on.
  // A change from 5 to 4 opponents therefore makes a new tribe page but leaves the competition
  // list the same page.
  if (a->form == 3) return std::memcmp(a, b, sizeof *a) == 0 ? 1 : 0;
  const int32_t s = a->step;
  const bool choice_made = a->form == 2;
  // The difficulty list comes before any answer, so nothing else can tell two of them apart.
  if (s == 0 && !choice_made) return 1;
  if (a->difficulty != b->difficulty || a->difficulty_row != b->difficulty_row) return 0;
  if ((s == 1 && choice_made) || s == 2) {
    if (a->opponents != b->opponents || a->competition_row != b->competition_row) return 0;
  }
  if (s == 2 && choice_made && a->tribe_row != b->tribe_row) return 0;
  return 1;
}

void dos_setup_note(DosEngine* e, const char* name, const char* place, int32_t value, uint64_t time) {
  if (e->setup.report) e->setup.report(e->setup.report_data, name, place, value, time);
}

void dos_setup_set_report(DosEngine* e, DosSetupReport report, void* data) {
  e->setup.report = report;
  e->setup.report_data = data;
}

// Leaves the report callback and the readers as they were set.
void dos_setup_reset(DosEngine* e) {
  DosSetupModule& m = e->setup;
  setup_state_clear(m);
  m.screen = nullptr;
  m.tracked_count = 0;
  std::memset(m.tracked, 0, sizeof m.tracked);
  m.intro_window = 0;
  m.diffs_loaded = 0;
  dos_init_text_reset(e);
  dos_return_fade_reset(e);
  static constexpr DosBitmapProviderDesc kSetupProvider = {1, dos_setup_provider, dos_setup_skip_drawing,
                                                           dos_setup_skip_copy, nullptr, nullptr};
  // The engine is passed as the provider's data and comes back as the data pointer in the provider
  // and both skip callbacks. A refused registration is only counted.
  if (dos_bitmaps_add_provider(e, "setup", &kSetupProvider, e) < 0) dos_data_count(kSetupProviderEvent);
}

void dos_setup_message(DosEngine* e, const WindowEvent* w) {
  DosSetupModule& m = e->setup;
  if (w->kind == 1 || w->kind == 3) {
    // A handle may be given to a later window, so a stale entry would claim the wrong one.
    setup_untrack(m, w->handle);
    if (w->handle == m.intro_window) m.intro_window = 0;
    return;
  }
  if (w->kind != 2) return;
  // Also done on creation, so a reused handle is listed once at most and an old claim does not
  // pass to a window of another template.
  setup_untrack(m, w->handle);
  if (w->handle == 0) return;
  const uint16_t t = w->create.template_id;
  if (t == 148 && dos_title_intro_opening(e)) m.intro_window = w->handle;
  // Template 135 counts only while a custom state is set; the other three always do.
  if (t == 143 || t == 144 || t == 151 || (t == 135 && dos_custom_state(e) != 0)) {
    if (m.tracked_count >= kDosSetupTracked) {
      // With all kDosSetupTracked slots taken the window is counted but not claimed, and the
      // game's drawing into it is not skipped here.
      dos_data_count(kSetupSeqEvent);
      return;
    }
    m.tracked[m.tracked_count++] = w->handle;
  }
}

int32_t dos_setup_provider(uint8_t kind, uint16_t handle, int32_t host_width, int32_t host_height, uint32_t variant,
                           DosBitmapClaim* out, void** out_data, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  // Returning 0 declines the entry; only kind 2 with variant 0 and a real handle is considered.
  if (e == nullptr || kind != 2 || variant != 0 || handle == 0) return 0;
  DosSetupModule& m = e->setup;
  const int32_t fame = dos_fame_value(e);
  // Takes precedence over the tracked list: a handle in both gets the second marker and so the
  // conditional skip.
  const bool second = handle == m.intro_window || (fame != 0 && handle == fame);
  if (!second && !setup_is_tracked(m, handle)) return 0;
  out->units = 1;
  out->width = dos_size_to_dos(host_width);
  out->height = dos_size_to_dos(host_height);
  *out_data = second ? &m.markers[1] : &m.markers[0];
  return 1;
}

namespace {
// 1 skip the game's drawing into the entry: always for the setup windows; the intro dialog and the
// Hall of Fame window only while a replica stands for them.
int32_t setup_skip_entry(DosEngine* e, const DosBitmapEntry* entry) {
  if (e == nullptr || entry == nullptr) return 0;
  // The marker's address is the whole message; its value is never read.
  const void* d = dos_bitmap_data(e, entry);
  if (d == &e->setup.markers[0]) return 1;
  if (d != &e->setup.markers[1]) return 0;
  // Only state 9 with no Hall of Fame showing returns 0 and lets the game draw.
  return dos_fame_showing(e) == 0 && dos_title_state(e)->state == 9 ? 0 : 1;
}
}  // namespace

int32_t dos_setup_skip_drawing(DosBitmapEntry* entry, const DrawRecord*, void* data) {
  return setup_skip_entry(static_cast<DosEngine*>(data), entry);
}

// The target alone decides; copies out of a claimed window into another are not stopped here.
int32_t dos_setup_skip_copy(DosBitmapEntry* target, DosBitmapEntry*, const DrawRecord*, void* data) {
  return setup_skip_entry(static_cast<DosEngine*>(data), target);
}

void dos_setup_begin(DosEngine* e, const DosTitleState* t, uint64_t time) {
  if (t->state != 7 && t->state != 8) return;
  DosSetupModule& m = e->setup;
  setup_state_clear(m);
  // Counts the menu already answered as seen, so an earlier setup's result is not taken as the
  // first answer. It has to come before the sync below.
  m.seen_menu_count = static_cast<uint32_t>(t->setup_menu_count);
  // Shows the first page at once; the sync then moves to whichever question the game is really on.
  dos_setup_start(e, dos_front_screen(e), 0, 0, time);
  dos_setup_sync(e, t, time, 0);
}

void dos_setup_start(DosEngine* e, DosScreen* screen, int32_t step, int32_t row, uint64_t time) {
  DosSetupModule& m = e->setup;
  if (screen != nullptr) m.screen = screen;
  if (m.screen == nullptr) m.screen = dos_front_screen(e);
  // Forced, so page 1 is loaded again even if diffs_loaded is set.
  dos_setup_load_diffs(e, m.screen, 1);
  m.active = 1;
  m.form = 1;
  // Held to what the field can store: 300 becomes 127.
  m.requested_row = static_cast<int8_t>(std::clamp(row, -128, 127));
  m.step = step >= 0 && step <= 2 ? static_cast<uint8_t>(step) : 0;
  const DosSetupPage page = setup_make_page(m, m.form, m.step);
  // Makes dos_setup_show draw in full even when the page equals the last one.
  m.shown = 0;
  dos_setup_show(e, &page, row, time);
}

void dos_setup_event(DosEngine* e, const DosTitleState* t, uint64_t time, int32_t phase) {
  DosSetupModule& m = e->setup;
  // While the text box handles the event, the pages are dropped and nothing below runs.
  if (dos_init_text_update(e, t, time, phase)) {
    if (m.active) setup_state_clear(m);
    return;
  }
  if (!m.active) return;
  if (t->state != 7 && t->state != 8) {
    dos_setup_end(e);
    return;
  }
  dos_setup_sync(e, t, time, phase);
}

void dos_setup_sync(DosEngine* e, const DosTitleState* t, uint64_t time, int32_t phase) {
  DosSetupModule& m = e->setup;
  // Comes first so that a question already up overrides the choice-made form set here.
  setup_take_answer(e, t);
  if (setup_menu_up(t) && t->setup_kind <= 2) {
    // Controls are read in phase 1 only, and again only when the owner or menu count changed or
    // the last read failed.
    if (phase == 1 && (!m.controls_read || t->menu_owner != m.controls_window ||
                       static_cast<uint32_t>(t->setup_menu_count) != m.controls_menu_count))
      setup_read_controls(e, t);
    if (t->setup_kind == 2 && t->menu_item_count >= 7) {
      // Recovers the number of opponents from the length of the tribe menu: 7 items give 2 and 15
      // give 6. Results outside 2 to 6 are ignored.
      const int32_t o = (t->menu_item_count - 3) / 2;
      if (o >= 2 && o <= 6) m.opponents = static_cast<int8_t>(o);
    }
    m.form = 1;
    m.step = t->setup_kind;
  } else if (t->text_input_active && (t->setup_kind == 3 || t->setup_kind == 4)) {
    m.form = 3;
    m.step = t->setup_kind;
  } else if (m.form == 0) {
    return;
  }
  DosSetupPage page = setup_make_page(m, m.form, m.step);
  if (m.form == 3) {
    m.live = 0;
    page.custom_tribe = m.step == 3 || m.custom_tribe_chosen ? 1 : 0;
    // The leader's page repeats the tribe name only if that tribe was a custom one.
    if (m.step == 4 && m.custom_tribe_chosen) std::memcpy(page.tribe_name, m.tribe_name_ascii, kDosSetupText);
    dos_setup_name_update(e, t, &page, time, phase);
  } else if (m.form == 2) {
    m.live = 0;
    // A choice-made page has no list, hence no row.
    dos_setup_show(e, &page, -1, time);
  } else {
    setup_choice_page(e, t, &page, time);
  }
}

void dos_setup_show(DosEngine* e, const DosSetupPage* page, int32_t row, uint64_t time) {
  DosSetupModule& m = e->setup;
  if (m.shown && dos_setup_same_page(page, &m.shown_page)) {
    // Stored even for the same page, because the comparison skips no_back and the label texts on
    // list pages.
    m.shown_page = *page;
    // A row of -1 is accepted and clears the way for no selection; rows past the end are ignored.
    if (m.list_valid && row != m.list.menu.selected && row >= -1 && row < m.list.menu.item_count) {
      dos_menu_select(e, dos_setup_screen(e)->port, &m.list.menu, row);
      dos_mark_screen_dirty(e);
      dos_setup_note(e, "setup_row", "R:1D05:0238", row, time);
    }
    return;
  }
  m.shown_page = *page;
  const int32_t drew = dos_setup_draw(e, page, row);
  m.shown = 1;
  // Set only after a successful draw, since the row queries and later moves use m.list on its
  // word.
  m.list_valid = page->form == 1 && drew ? 1 : 0;
  if (page->form == 1 && !drew) dos_data_count(kSetupTableEvent);
  dos_mark_screen_dirty(e);
  const int32_t s = page->step;
  if (page->form == 1) {
    // The step goes in the high part: step 2 with row 3 reports 515. A list that failed reports
    // one less than its step's base, 255 for step 1.
    dos_setup_note(e, "setup_page", kSetupPagePlace[std::min(s, 2)],
                   m.list_valid ? s * 256 + m.list.menu.selected : s * 256 - 1, time);
  } else if (page->form == 3) {
    dos_setup_note(e, "setup_name", s == 3 ? "O23:0173" : "O23:00D6", s * 256 + page->custom_tribe, time);
  } else {
    const int32_t v = s == 0 ? page->difficulty : s == 1 ? page->opponents : page->tribe_row;
    dos_setup_note(e, "setup_result", kSetupResultPlace[std::min(s, 2)], s * 256 + v, time);
  }
}

// Leaves the text box alone, unlike dos_setup_clear.
void dos_setup_end(DosEngine* e) { setup_state_clear(e->setup); }

void dos_setup_clear(DosEngine* e) {
  setup_state_clear(e->setup);
  dos_init_text_hide(e);
}

int32_t dos_setup_pick_row(DosEngine* e, int32_t row, uint64_t time) {
  DosSetupModule& m = e->setup;
  // Refused while the game's menu is live, as the next sync would move the highlight back to the
  // game's row.
  if (!m.active || !m.shown || m.shown_page.form != 1 || !m.list_valid || m.live) return 0;
  // Rows with a negative item number cannot be picked, and picking the selected row again reports
  // nothing.
  if (row < 0 || row >= m.list.menu.item_count || row >= kDosSetupLines || m.list.row_items[row] < 0 ||
      row == m.list.menu.selected)
    return 0;
  m.requested_row = static_cast<int8_t>(row);
  dos_menu_select(e, dos_setup_screen(e)->port, &m.list.menu, row);
  dos_mark_screen_dirty(e);
  dos_setup_note(e, "setup_row", "R:1D05:0238", row, time);
  return 1;
}

uint16_t dos_setup_list_control(const DosEngine* e) {
  return e->setup.controls_read ? e->setup.controls.list_control : 0;
}

// ---- the queries the input routing asks (dos/play/dos_title.h)
int32_t dos_setup_active(const DosEngine* e) { return e->setup.active && e->setup.shown ? 1 : 0; }
int32_t dos_setup_form(const DosEngine* e) { return dos_setup_active(e) ? e->setup.shown_page.form : 0; }
// Not guarded: after the session ends it still gives the last page's step, so dos_setup_form tells
// whether it is current.
int32_t dos_setup_step(const DosEngine* e) { return e->setup.shown_page.step; }
uint16_t dos_setup_current(const DosEngine* e) { return dos_setup_active(e) ? dos_title_state(e)->menu_owner : 0; }

DosMenu* dos_setup_choice_list(const DosEngine* e, int32_t which) {
  // Drops const so the caller can work on the engine's own menu, not a copy.
  DosEngine* m = const_cast<DosEngine*>(e);
  if (which != 1 || dos_setup_form(e) != 1 || !e->setup.list_valid) return nullptr;
  return &m->setup.list.menu;
}

// Without a valid list both counts are 0 and the result is null. The row count is clamped to the
// array's length, so indexes below it stay inside row_items.
const int8_t* dos_setup_row_items(const DosEngine* e, int32_t* rows, int32_t* items) {
  if (dos_setup_form(e) != 1 || !e->setup.list_valid) {
    *rows = 0;
    *items = 0;
    return nullptr;
  }
  *rows = std::clamp<int32_t>(e->setup.list.menu.item_count, 0, kDosSetupLines);
  *items = e->setup.list.items;
  return e->setup.list.row_items;
}
