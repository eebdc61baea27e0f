// The Qorlexicon scene's following of the game: its section index, its lone entries and its entry
// windows with their modal loops, the dialog's list box, the index and entry pages shown, the input
// that drives the game's list to a choice or answers an entry with Return, and the fades.
#include "m68/dialogs/m68_lexicon.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_report_scenes.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

// These are compared with a call's return address to tell which place in the game made it. The
// first marks a lone entry as coming from production, and the other two tell the modal loop's
// first run from its second. A loop call from elsewhere leaves the page state as it is.
constexpr uint32_t kLexRetFromProduction = 0x11701C69, kLexRetFirstLoop = 0x1068125C, kLexRetSecondLoop = 0x10681B6F;
constexpr uint16_t kLexDialogTemplate = 130, kLexListId = 103, kLexOpenId = 101, kLexCloseId = 102;
constexpr uint64_t kLexChoiceLife = 5000000;

// Dereferences the loaded edition without a check, and lex_now passes the same edition on. The
// entry points that reach these helpers first return when the edition is null, so a new caller has
// to keep that test.
const M68EditionTraits& lex_traits(const M68LexiconModule* m) { return *m->state.art.edition->traits; }
bool lex_own_kind(const M68LexiconModule* m) { return m68_screen_host.active_kind() == lex_traits(m).kind; }
uint64_t lex_now(const M68LexiconModule* m) { return m68_screen_host.clock_now(m->state.art.edition); }
bool lex_scene_shown(const M68LexiconModule* m) {
  return m68_screen_host.current_scene(m->state.art.edition) == kM68SceneLexicon;
}

int32_t lex_return(InputEvent* out, int32_t room) { return m68_make_key(out, room, 13, 28, 13); }
// Writes a key-down and its key-up as one pair. With room for fewer than two events it writes
// nothing and returns 0, so the game is not left with a key held down, and the poll can try again.
int32_t lex_arrow(InputEvent* out, int32_t room, bool up) {
  if (room < 2) return 0;
  out[0] = InputEvent{};
  out[0].kind = kInputKeyDown;
  out[0].vk = up ? 38 : 40;
  out[0].scan = up ? 328 : 336;
  out[1] = out[0];
  out[1].kind = kInputKeyUp;
  return 2;
}

// A click on a game control: the list box's first visible row, else the centre of its region's
// first rectangle, when that point shows.
int32_t lex_click(const M68LexiconModule* m, uint16_t window, InputEvent* out, int32_t room) {
  W16WindowInfo info{};
  W16Region region{};
  if (room < 3 || window == 0 || m68_game_reads.window_info(window, &info) == 0 || info.shown == 0 ||
      info.enabled == 0 || m68_game_reads.client_region(window, &region) == 0 || region.count < 1)
    return 0;
  const W16Rect& r = region.rects[0];
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  // The list box is clicked near its top left corner instead of its centre. A client area starting
  // at (40, 30) gives (42, 31).
  if (window == m->track.list_box) {
    x = info.client_rect.left + 2;
    y = info.client_rect.top + 1;
  }
  // The list box point comes from the client rectangle, not from the region, so it may fall
  // outside the part that shows. Right and bottom are exclusive: for a rectangle from 10 to 20, x
  // may be 10 to 19.
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return 0;
  return m68_make_click(static_cast<int16_t>(x), static_cast<int16_t>(y), out);
}

// Starts a fade that ends in the game's window being closed: mode 1 for an entry, mode 2 for the
// index. Nothing is sent here. m68_lexicon_update steps the fade and sets close_done, then
// m68_lexicon_poll_input sends the Return or the click.
void lex_start_close(M68LexiconModule* m, int32_t mode, uint16_t window) {
  M68LexiconTracker& t = m->track;
  t.close_mode = mode;
  t.close_window = window;
  t.close_start = lex_now(m);
  t.close_sent = t.close_done = 0;
  // close_from keeps the starting palette, both as the source of the fade's steps and to restore
  // the picture if the close is called off. close_palette holds the current step and starts out
  // equal to it.
  std::memcpy(t.close_from, m->state.shown.palette, sizeof t.close_from);
  std::memcpy(t.close_palette, m->state.shown.palette, sizeof t.close_palette);
}

// Turns a row of the drawn index page into a position in the game's own list box and leaves it for
// m68_lexicon_poll_input to carry out. If no position is found, clearing list_known makes
// m68_lexicon_active report the index as inactive until the list box is shown again.
void lex_choose(M68LexiconModule* m, int32_t item) {
  M68LexiconTracker& t = m->track;
  const int32_t position = m68_lexicon_list_index(m, item);
  if (position < 0) {
    t.list_known = 0;
    return;
  }
  t.pending_choice = position;
  t.choice_step = 0;
  // The deadline ends a choice the game does not respond to. While a choice is pending
  // m68_lexicon_input ignores presses on the index, so without this limit a stalled choice could
  // lock it.
  t.choice_deadline = lex_now(m) + kLexChoiceLife;
}

void lex_next_page(M68LexiconModule* m) {
  // The next start is worked out from the page now laid out, so it has to be taken before the
  // layout below overwrites index_page.
  m->track.page_start = dos_routines.lexo_next_page_start(&m->state.index_page);
  m68_lexicon_layout_index(m);
}

// The human player, the advance's giver and the texts option the entry page needs: 1, 0 on a
// failed read or a value out of range.
bool lex_read_entry(M68LexiconModule* m) {
  M68LexiconTracker& t = m->track;
  DosLexoContext& x = m->state.texts;
  int32_t ok = 1;
  // The number is read as unsigned, so a stored negative value comes out large and fails the same
  // test as 8 and above.
  const uint16_t human = m68_game_reads.read16(gg::g_humanPlayer.base(), &ok);
  if (ok == 0 || human > 7) return false;
  x.human = static_cast<int16_t>(human);
  x.source = -1;
  std::memset(x.source_name, 0, sizeof x.source_name);
  // An advance's giver is looked up for category 0 alone. Other categories keep source -1 and an
  // empty name, as set above.
  if (t.category == 0) {
    if (t.entry < 0 || t.entry > 71) return false;
    uint8_t byte = 0;
    // The table holds one byte per advance, 72 to a player: player 2 and entry 10 read offset 72 *
    // 2 + 10 = 154. The bound on entry keeps the read inside that player's row.
    if (m68_game_reads.read_block(gg::g_advanceSource.base() + static_cast<uint32_t>(72 * human + t.entry), &byte, 1) != 1)
      return false;
    const int8_t from = static_cast<int8_t>(byte);
    if (from < -2 || from > 7) return false;
    x.source = from;
    // Values from -2 to 0 are passed on as they are with no name. From 1 up, the value also picks
    // a 32-byte name slot, so 3 starts at offset 96.
    if (from >= 1) {
      char plural[32];
      const FarPtr at = gg::g_qorPluralNames.base() + static_cast<uint32_t>(32 * from);
      int32_t n = 0;
      // The name is read byte by byte up to its terminator. Reaching 32 means the slot holds no
      // terminator, and the entry is refused instead of running on into the next slot.
      for (; n < 32; ++n) {
        uint8_t c = 0;
        if (m68_game_reads.read_block(m68_far_add(at, static_cast<uint16_t>(n)), &c, 1) != 1) return false;
        plural[n] = static_cast<char>(c);
        if (c == 0) break;
      }
      if (n == 32) return false;
      if (pres_text_to_ascii(plural, n, x.source_name, sizeof x.source_name) >= 31) return false;
    }
  }
  const uint16_t options = m68_game_reads.read16(gg::g_gameOptions.base(), &ok);
  if (ok == 0) return false;
  t.texts_option = (options & 0x40) != 0 ? 1 : 0;
  return true;
}

// On entry it resets the index's state; otherwise, when the call ends, it drops the index and any
// choice still waiting. The section argument counts from 1 while t.section counts from 0, so 3
// becomes section 2. Numbers above 5 get no index here and leave index_mode at 0.
void lex_follow_section(M68LexiconModule* m, const CallEvent* e, M68Canvas* canvas) {
  M68LexiconTracker& t = m->track;
  if (e->phase == 1) {
    const uint16_t number = m68_game_reads.call_arg16(*e, 0);
    t.page_start = t.from_production = 0;
    t.section = static_cast<int16_t>(number) - 1;
    t.index_mode = number <= 5 ? 1 : 0;
    t.list_box = t.index_dialog = 0;
    t.list_known = 0;
    t.pending_choice = -1;
    t.close_sent = t.close_done = t.backdrop_fade = t.close_mode = 0;
    if (t.index_mode != 0) {
      // The palette is kept on index_canvas because both the index and an entry opened from it
      // take their colours from there.
      m68_canvas_set_palette(&m->state.index_canvas,
                             canvas != nullptr ? canvas->palette : m->state.art.sp256->palette);
      m68_lexicon_layout_index(m);
    }
    return;
  }
  t.list_known = t.index_mode = 0;
  t.list_box = t.index_dialog = 0;
  t.pending_choice = -1;
  t.close_mode = 0;
}

// Follows an entry opened on its own, not from the index. From the call until the page is drawn,
// the caller's picture is held in shown, so the scene can take over without a gap. Without a
// canvas there is nothing to hold, and the scene stays inactive until the entry window's page is
// ready.
void lex_follow_lone_entry(M68LexiconModule* m, const CallEvent* e, M68Canvas* canvas) {
  M68LexiconTracker& t = m->track;
  t.entry_dialog = 0;
  t.backdrop_fade = t.close_mode = 0;
  if (e->phase != 1) {
    t.from_production = t.page_shown = t.backdrop_given = t.modal_running = 0;
    t.entry_dialog_mode = t.entry_mode = 0;
    t.pending_choice = -1;
    return;
  }
  t.entry_dialog_mode = 1;
  t.pending_choice = -1;
  t.from_production = e->return_address == kLexRetFromProduction ? 1 : 0;
  t.backdrop_given = canvas != nullptr ? 1 : 0;
  // Until the entry dialog exists, this window stands for it: the backdrop counts as current while
  // the same window remains active.
  t.active_at_entry = m68_game_reads.active_window();
  if (canvas == nullptr) return;
  m68_canvas_restore(&m->state.shown, canvas);
  // Coming from diplomacy, the old picture is faded out before the page appears. It needs its own
  // copy, because the page is drawn into shown while the fade is still running.
  if (m68_screen_host.current_scene(m->state.art.edition) == kM68SceneDiplomacy) {
    t.backdrop_fade = 1;
    m68_canvas_restore(&m->state.backdrop, canvas);
    std::memcpy(t.backdrop_palette, canvas->palette, sizeof t.backdrop_palette);
    t.backdrop_fade_start = lex_now(m);
  }
}

// Picks the topic and draws the entry's first page before its modal loop starts. Each early return
// leaves page_ready at 0, which makes m68_lexicon_active report 0 for the whole entry. When the
// entry ends with an index behind it, that index is laid out afresh and waits for its list box to
// be shown again.
void lex_follow_entry(M68LexiconModule* m, const CallEvent* e) {
  M68LexiconTracker& t = m->track;
  t.modal_running = t.page_shown = 0;
  if (e->phase != 1) {
    t.page_ready = t.close_pending = t.entry_mode = 0;
    t.entry_window = 0;
    t.backdrop_fade = t.close_mode = 0;
    if (t.index_mode != 0) {
      m68_lexicon_layout_index(m);
      t.list_known = 0;
    }
    return;
  }
  t.entry_mode = 1;
  t.second_page_pending = t.close_pending = 0;
  t.pending_choice = -1;
  t.close_mode = 0;
  t.page_ready = 0;
  int32_t ok = 1;
  // The first argument is a far pointer to the window object, whose first word is read as the
  // window handle.
  const uint16_t window = m68_game_reads.read16(m68_game_reads.call_arg32(*e, 0), &ok);
  t.entry_window = ok != 0 ? window : 0;
  if (ok == 0 || (t.index_mode == 0 && t.entry_dialog_mode == 0)) return;
  int32_t category = 0, entry = 0;
  if (dos_routines.lexo_topic(m68_game_reads.call_arg16(*e, 4), m68_game_reads.call_arg16(*e, 5), &category, &entry) ==
      0)
    return;
  t.category = category;
  t.entry = entry;
  t.page_ready = 1;
  // An entry from the index keeps the index's colours, and a lone one with a backdrop keeps the
  // palette already in shown. The stock palette serves when neither applies.
  if (t.index_mode != 0 && t.entry_dialog_mode == 0) {
    m68_canvas_set_palette(&m->state.shown, m->state.index_canvas.palette);
  } else if (t.backdrop_given == 0) {
    m68_canvas_set_palette(&m->state.shown, m->state.art.sp256->palette);
  }
  const bool drawn = lex_read_entry(m) && m68_lexicon_show_entry(m, 0) != 0;
  t.page_ready = t.page_shown = drawn ? 1 : 0;
  // A category 3 entry with a blurb turns to its second page within this module: the first press
  // draws page 1 and sends the game nothing, and the second press starts the close.
  t.second_page_pending = drawn && t.category == 3 && t.has_blurb != 0 ? 1 : 0;
}

// Ties the drawn page to the loop the game is waiting in. Outside category 3, the Return that ends
// the first loop lets the game go on to the second, and entering that one is what draws page 1.
void lex_follow_modal(M68LexiconModule* m, const CallEvent* e) {
  M68LexiconTracker& t = m->track;
  if (t.entry_mode == 0 || t.page_ready == 0) return;
  if (e->phase != 1) {
    t.modal_running = t.close_pending = 0;
    return;
  }
  if (e->return_address == kLexRetFirstLoop) {
    t.modal_running = t.page_shown = 1;
    // With no blurb there is nothing to read on the first page, so m68_lexicon_poll_input answers
    // this loop with a Return by itself. Category 3 is left out because its Return is sent after
    // the closing fade.
    t.close_pending = t.has_blurb == 0 && t.category != 3 ? 1 : 0;
  } else if (e->return_address == kLexRetSecondLoop) {
    const int32_t drawn = m68_lexicon_show_entry(m, 1);
    t.page_ready = t.page_shown = t.modal_running = drawn;
  }
}

// Tells whether the window the backdrop fade belongs to is still the active one. It checks the
// entry window first, then the entry dialog, then the window that was active when the call began.
bool lex_backdrop_valid(const M68LexiconModule* m) {
  const M68LexiconTracker& t = m->track;
  if (t.entry_mode != 0) return t.page_ready != 0 && m68_window_is_active(t.entry_window) != 0;
  if (t.entry_dialog_mode != 0) {
    if (t.entry_dialog != 0) return m68_window_is_active(t.entry_dialog) != 0;
    return t.active_at_entry != 0 && t.active_at_entry == m68_game_reads.active_window();
  }
  return false;
}

bool lex_close_valid(const M68LexiconModule* m) {
  const M68LexiconTracker& t = m->track;
  if (t.close_mode == 1)
    return t.entry_mode != 0 && t.page_ready != 0 && t.close_window == t.entry_window &&
           (t.modal_running != 0 || t.close_sent != 0);
  if (t.close_mode == 2) return t.index_mode != 0 && t.list_known != 0 && t.close_window == t.index_dialog;
  return false;
}

// Moves the cursor, chooses a row, turns the page or starts the close. A key with no other meaning
// here closes the index.
bool lex_index_input(M68LexiconModule* m, const InputEvent* e) {
  M68LexiconTracker& t = m->track;
  const DosLexoIndex& page = m->state.index_page;
  if (e->kind == kInputKeyDown) {
    const uint16_t vk = e->vk;
    if (vk >= 37 && vk <= 40) {
      if (page.count <= 0) return true;
      // The first arrow press starts from row 0 and then still moves, so Down lands on row 1 when
      // there is one, while Up stays on row 0.
      if (t.cursor < 0) t.cursor = 0;
      if (vk == 38 && t.cursor > 0) --t.cursor;
      if (vk == 40 && t.cursor + 1 < page.count) ++t.cursor;
      // Left and right jump a column of 26 rows and do nothing where the target row does not
      // exist. With 40 rows, right from 10 goes to 36, but from 20 it stays, as 46 is past the
      // end.
      if (vk == 37 && t.cursor >= 26) t.cursor -= 26;
      if (vk == 39 && t.cursor + 26 < page.count) t.cursor += 26;
      t.index_dirty = 1;
    } else if (vk == 13 || vk == 32) {
      if (t.cursor < 0) {
        if (page.count <= 0) return true;
        t.cursor = 0;
        t.index_dirty = 1;
      }
      lex_choose(m, t.cursor);
    } else if (vk == 77) {
      lex_next_page(m);
    } else {
      lex_start_close(m, 2, t.index_dialog);
    }
    return true;
  }
  int32_t item = -1;
  switch (dos_routines.lexo_index_hit(&page, e->kind == kInputRightDown ? 1 : 0, e->x, e->y, &item)) {
    case 1: lex_choose(m, item); break;
    case 2: lex_next_page(m); break;
    case 3: lex_start_close(m, 2, t.index_dialog); break;
    default: break;
  }
  return true;
}

}  // namespace


int32_t m68_lexicon_init(M68Edition*, void* context, const EditionSource* source) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr) return 0;
  // Zeroing first lets the failure path hand all three canvases to m68_lexicon_release, whichever
  // of them had been created. load_source has to come before the canvases because they are made
  // from its edition.
  std::memset(&module->state, 0, sizeof module->state);
  M68LexiconState& s = module->state;
  if (m68_lexicon_load_source(&s, source) == 0 || m68_canvas_create(s.art.edition, &s.shown, 320, 200) == 0 ||
      m68_canvas_create(s.art.edition, &s.index_canvas, 320, 200) == 0 ||
      m68_canvas_create(s.art.edition, &s.backdrop, 320, 200) == 0) {
    m68_lexicon_release(module);
    return 0;
  }
  m68_lexicon_reset(module);
  return 1;
}

void m68_lexicon_release(void* context) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr) return;
  m68_canvas_free(&module->state.shown);
  m68_canvas_free(&module->state.index_canvas);
  m68_canvas_free(&module->state.backdrop);
  std::memset(&module->state, 0, sizeof module->state);
}

void m68_lexicon_reset(void* context) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr) return;
  std::memset(&module->track, 0, sizeof module->track);
  // Both use -1 for none, since 0 is a valid row and a valid list position.
  module->track.cursor = module->track.pending_choice = -1;
}

void m68_lexicon_layout_index(M68LexiconModule* module) {
  M68LexiconTracker& t = module->track;
  dos_routines.lexo_build_index_vga(&module->state.texts, t.section, t.page_start, &module->state.index_page);
  t.index_dirty = 1;
  // The old cursor was a row of the previous layout, so it is dropped. The drawing itself waits
  // for m68_lexicon_active, which sees index_dirty.
  t.cursor = -1;
}

int32_t m68_lexicon_show_entry(M68LexiconModule* module, int32_t page) {
  M68LexiconTracker& t = module->track;
  M68LexiconState& s = module->state;
  // The page number is recorded even if drawing fails or the backdrop still covers the page, so
  // that m68_lexicon_update can draw the same page again once the fade is over.
  t.page = page;
  const int32_t drawn =
      m68_lexicon_draw_page(&s.shown, &s, t.category, t.entry, t.from_production, t.texts_option, page, &t.has_blurb);
  // During the fade the page is drawn for its has_blurb result, then covered by the backdrop in
  // its current faded colours. Phase 2 means the fade is finished and waiting for a page: the
  // first page drawn then stays visible and ends it.
  if (drawn != 0 && t.backdrop_fade == 1) {
    m68_canvas_copy(&s.shown, &s.backdrop, 0, 0, 320, 200, 0, 0);
    m68_canvas_set_palette(&s.shown, t.backdrop_palette);
  } else if (drawn != 0 && t.backdrop_fade == 2) {
    t.backdrop_fade = 0;
  }
  return drawn;
}

void m68_lexicon_on_call(void* context, const CallEvent* event, M68Canvas* canvas) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || event == nullptr || module->state.art.edition == nullptr) return;
  // A canvas without pixels is treated as no canvas, so the handlers below need just the null
  // test.
  if (canvas != nullptr && canvas->pixels == nullptr) canvas = nullptr;
  switch (event->hook) {
    case kHookShowQorlexiconSection: lex_follow_section(module, event, canvas); return;
    case kHookShowQorlexiconEntry: lex_follow_lone_entry(module, event, canvas); return;
    case kHookShowLexoEntry: lex_follow_entry(module, event); return;
    case kHookRunLexoModalLoop: lex_follow_modal(module, event); return;
    default: return;
  }
}

void m68_lexicon_on_message(void* context, const WindowEvent* event) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68LexiconTracker& t = module->track;
  const uint16_t h = event->handle;
  switch (event->kind) {
    case kWinEvDialogCreated:
      if (event->create.template_id != kLexDialogTemplate) return;
      // Both kinds of dialog use one template, so the mode decides which it is. The lone entry is
      // tested first, as its call may run while an index is still open.
      if (t.entry_dialog_mode != 0) {
        t.entry_dialog = h;
      } else if (t.index_mode != 0) {
        t.index_dialog = h;
      }
      return;
    case kWinEvShown: {
      W16WindowInfo info{};
      if (t.index_mode == 0 || m68_game_reads.window_info(h, &info) == 0) return;
      // The handle is accepted as the index's list on parent, control number and class together.
      // The parent test relies on the dialog's creation having been seen before its list box is
      // shown.
      if (info.parent != t.index_dialog || info.id != kLexListId || std::strcmp(info.class_name, "LISTBOX") != 0) return;
      t.list_box = h;
      t.list_known = 1;
      t.pending_choice = -1;
      return;
    }
    case kWinEvHidden:
      if (h != 0 && h == t.list_box) {
        t.list_known = 0;
        t.pending_choice = -1;
      }
      return;
    case kWinEvDestroyed:
      if (h == 0) return;
      if (h == t.index_dialog || h == t.list_box) {
        t.list_known = 0;
        t.list_box = 0;
        t.pending_choice = -1;
        t.close_mode = 0;
      }
      if (h == t.entry_window || h == t.entry_dialog) {
        // A destroyed window can no longer take a Return, so waiting closes and fades are dropped
        // here, without waiting for the game's call to end.
        t.modal_running = t.page_ready = t.close_pending = 0;
        t.backdrop_fade = t.close_mode = 0;
      }
      return;
    case kWinEvListBox:
      // The count is how m68_lexicon_poll_input learns that the list has handled its last click or
      // arrow.
      if (h != 0 && h == t.list_box) ++t.list_changes;
      return;
    default: return;
  }
}

// Besides answering whether the scene is on screen, this redraws a changed index and copies it
// into shown, so calling it has an effect. An entry takes precedence over a held backdrop, and
// both over the index.
int32_t m68_lexicon_active(void* context) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || module->state.art.edition == nullptr) return 0;
  M68LexiconTracker& t = module->track;
  M68LexiconState& s = module->state;
  if (t.entry_mode != 0) return t.page_ready != 0 && t.page_shown != 0 && m68_window_is_active(t.entry_window) != 0;
  if (t.entry_dialog_mode != 0 && t.backdrop_given != 0) {
    if (t.entry_dialog != 0) return m68_window_is_active(t.entry_dialog);
    return t.active_at_entry == m68_game_reads.active_window() ? 1 : 0;
  }
  if (t.index_mode == 0 || t.list_known == 0 || m68_window_is_active(t.index_dialog) == 0) return 0;
  if (t.index_dirty != 0) {
    m68_lexicon_draw_index(&s.index_canvas, &s, &s.index_page, t.cursor);
    t.index_dirty = 0;
  }
  // The palette is set on each pass through here, so a closing index has to use the fade's current
  // step. The index's own palette would undo the fade.
  m68_canvas_set_palette(&s.shown, t.close_mode == 2 ? t.close_palette : s.index_canvas.palette);
  m68_canvas_copy(&s.shown, &s.index_canvas, 0, 0, 320, 200, 0, 0);
  return 1;
}

int32_t m68_lexicon_hides_pointer(const void* context) {
  const M68LexiconModule* module = static_cast<const M68LexiconModule*>(context);
  if (module == nullptr) return 0;
  const M68LexiconTracker& t = module->track;
  return t.backdrop_fade != 0 || t.close_mode != 0 || (t.entry_mode != 0 && t.has_blurb != 0 && t.page == 0) ? 1 : 0;
}

int32_t m68_lexicon_wants_input(const void* context, const InputEvent* event) {
  const M68LexiconModule* module = static_cast<const M68LexiconModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  return m68_report_wants(module->track.keys_down, module->track.buttons, event);
}

int32_t m68_lexicon_input(void* context, const InputEvent* event, InputEvent* out, int32_t room) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || event == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  M68LexiconTracker& t = module->track;
  // Releases are handled ahead of the tests below, so a key or button let go after the scene has
  // left the screen is still cleared from the held state.
  if (m68_report_release(t.keys_down, &t.buttons, event) != 0) return 0;
  // The press is noted last in this chain, so one refused by an earlier test is not recorded as
  // held.
  if (event->target != lex_traits(module).screen_kind || m68_lexicon_active(module) != 1 || !lex_scene_shown(module) ||
      m68_report_press(t.keys_down, &t.buttons, event) == 0)
    return 0;
  if (t.backdrop_fade != 0 || t.close_mode != 0) return 0;
  if (t.entry_mode != 0) {
    // Input is ignored while an automatic Return is due or no loop is waiting to receive one.
    if (t.close_pending != 0 || t.modal_running == 0) return 0;
    if (t.second_page_pending != 0) {
      t.second_page_pending = 0;
      t.page_ready = m68_lexicon_show_entry(module, 1);
      return 0;
    }
    // This ends the game's first loop without a fade, since a second page follows. Later pages,
    // and category 3, go through the closing fade instead.
    if (t.page == 0 && t.category != 3) {
      // The loop stops waiting only once its Return is written.
      const int32_t n = lex_return(out, room);
      if (n != 0) t.modal_running = 0;
      return n;
    }
    lex_start_close(module, 1, t.entry_window);
    return 0;
  }
  if (t.index_mode != 0 && t.list_known != 0 && t.pending_choice < 0) lex_index_input(module, event);
  return 0;
}

// Feeds the game at most one step per call: the Return or click after a closing fade, the
// automatic Return, or the next move of a pending choice. A choice is dropped as soon as the scene
// is not the active one.
int32_t m68_lexicon_poll_input(void* context, InputEvent* out, int32_t room) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  M68LexiconTracker& t = module->track;
  if (!lex_own_kind(module) || !lex_scene_shown(module) || m68_lexicon_active(module) != 1) {
    t.pending_choice = -1;
    return 0;
  }
  if (t.backdrop_fade == 1) return 0;
  if (t.close_mode != 0) {
    // The window is closed after the fade has finished, and just once. If there is no room,
    // close_sent stays 0 and the next poll tries again.
    if (t.close_done == 0 || t.close_sent != 0) return 0;
    const int32_t n = t.close_mode == 1 ? lex_return(out, room)
                                        : lex_click(module, m68_find_control(t.index_dialog, kLexCloseId), out, room);
    if (n != 0) {
      t.close_sent = 1;
      if (t.close_mode == 1) t.modal_running = 0;
    }
    return n;
  }
  if (t.close_pending != 0 && t.modal_running != 0) {
    // The wait ends only once its Return is written: without room it stays for the next poll.
    const int32_t n = lex_return(out, room);
    if (n != 0) t.close_pending = t.modal_running = 0;
    return n;
  }
  if (t.pending_choice < 0) return 0;
  if (lex_now(module) >= t.choice_deadline) {
    t.pending_choice = -1;
    return 0;
  }
  const uint16_t focus = m68_game_reads.focus_window();
  // The list box needs the focus before arrows can reach it, so it is clicked first. If it already
  // has the focus, the click is skipped and the selection is compared at once.
  if (t.choice_step == 0 && focus != t.list_box) {
    const int32_t n = lex_click(module, t.list_box, out, room);
    if (n != 0) {
      t.choice_step = 2;
      t.list_changes_seen = t.list_changes;
    }
    return n;
  }
  if (focus != t.list_box) return 0;
  // After a click or an arrow, nothing more is sent until the list box has reported a change.
  // Otherwise the selection read below could be the old one, and an extra arrow would overshoot.
  if (t.choice_step == 2 && t.list_changes == t.list_changes_seen) return 0;
  const int32_t selection = m68_game_reads.listbox_selection(t.list_box);
  // The choice is walked one row at a time. With row 3 selected and 5 wanted, it sends Down,
  // waits, sees 4, sends Down, waits, sees 5, then clicks the open button. The choice is cleared
  // before that click, so it is not repeated.
  if (selection == t.pending_choice) {
    t.pending_choice = -1;
    return lex_click(module, m68_find_control(t.index_dialog, kLexOpenId), out, room);
  }
  const int32_t n = lex_arrow(out, room, selection > t.pending_choice);
  if (n != 0) {
    t.choice_step = 2;
    t.list_changes_seen = t.list_changes;
  }
  return n;
}

// Finds the list box position for row n of the index page. It looks up the entry's position in the
// game's table, reads the name stored there, and searches the list box for the same text. -1
// stands for any failed read, value out of range or missing name.
int32_t m68_lexicon_list_index(M68LexiconModule* module, int32_t n) {
  const DosLexoIndex& page = module->state.index_page;
  if (n < 0 || n >= page.count) return -1;
  int16_t ids[5], ends[5];
  int32_t ok = 1;
  for (int32_t i = 0; i < 5; ++i) {
    ids[i] = static_cast<int16_t>(m68_game_reads.read16(gg::g_lexoSectionIds.base() + 2u * i, &ok));
    ends[i] = static_cast<int16_t>(m68_game_reads.read16(gg::g_lexoSectionEnds.base() + 2u * i, &ok));
  }
  const int16_t count = static_cast<int16_t>(m68_game_reads.read16(gg::g_lexoEntryCount.base(), &ok));
  if (ok == 0 || count < 1 || count > 256) return -1;
  const int32_t position = dos_routines.lexo_find_entry(page.entry_category[n], page.entry[n], ids, ends, count);
  if (position < 0) return -1;
  uint8_t pointer[4];
  if (m68_game_reads.read_block(gg::g_lexoItemsCopy.base(), pointer, 4) != 4) return -1;
  // The far pointer is stored low byte first: bytes 34 12 78 56 in hex give 0x56781234. The top
  // byte is cast before its shift so that it is not shifted into the sign bit of an int.
  const FarPtr items = static_cast<FarPtr>(pointer[0] | pointer[1] << 8 | pointer[2] << 16) |
                       static_cast<FarPtr>(pointer[3]) << 24;
  // Table items are far pointers of 4 bytes, so position 10 is read at offset 40.
  if (m68_game_reads.read_block(m68_far_add(items, static_cast<uint16_t>(4 * position)), pointer, 4) != 4) return -1;
  const FarPtr at = static_cast<FarPtr>(pointer[0] | pointer[1] << 8 | pointer[2] << 16) |
                    static_cast<FarPtr>(pointer[3]) << 24;
  char name[128];
  int32_t length = 0;
  for (; length < 128; ++length) {
    uint8_t c = 0;
    if (m68_game_reads.read_block(m68_far_add(at, static_cast<uint16_t>(length)), &c, 1) != 1) return -1;
    name[length] = static_cast<char>(c);
    if (c == 0) break;
  }
  if (length == 128) return -1;
  const int32_t items_in_list = m68_game_reads.listbox_count(module->track.list_box);
  if (items_in_list < 1 || items_in_list > 256) return -1;
  for (int32_t i = 0; i < items_in_list; ++i) {
    char text[128];
    const int32_t got = m68_game_reads.listbox_text(module->track.list_box, i, text, sizeof text);
    // An overlong row ends the whole search, while a row whose text cannot be read, given as a
    // negative length, is just passed over. With equal names the first row wins.
    if (got > 126) return -1;
    if (got >= 0 && std::strcmp(text, name) == 0) return i;
  }
  return -1;
}

// Advances the two fades, then reports whether the scene is active. A fade whose window is no
// longer current is called off and its colours are put back, so the picture does not stay dark.
int32_t m68_lexicon_update(void* context, uint64_t now) {
  M68LexiconModule* module = static_cast<M68LexiconModule*>(context);
  if (module == nullptr || module->state.art.edition == nullptr) return m68_lexicon_active(module);
  M68LexiconTracker& t = module->track;
  M68LexiconState& s = module->state;
  const M68Edition* edition = s.art.edition;
  if (t.backdrop_fade != 0) {
    if (lex_own_kind(module) && lex_backdrop_valid(module)) {
      if (t.backdrop_fade == 1) {
        const uint32_t ticks = static_cast<uint32_t>(m68_ticks_since(edition, now, t.backdrop_fade_start));
        uint8_t faded[768];
        const int32_t done = m68_fade_out(edition, s.backdrop.palette, ticks, 2, faded);
        std::memcpy(t.backdrop_palette, faded, sizeof faded);
        m68_canvas_set_palette(&s.shown, t.backdrop_palette);
        if (done != 0) {
          t.backdrop_fade = 2;
          // If the entry's page is already known it is drawn now, which also ends phase 2.
          // Otherwise phase 2 lasts until the entry call draws its page.
          if (t.entry_mode != 0 && t.page_ready != 0) m68_lexicon_show_entry(module, t.page);
        }
      }
    } else {
      // Cleared before the redraw, because m68_lexicon_show_entry would otherwise cover the page
      // with the backdrop again.
      t.backdrop_fade = 0;
      if (t.entry_mode != 0 && t.page_ready != 0) {
        m68_lexicon_show_entry(module, t.page);
      } else {
        m68_canvas_set_palette(&s.shown, s.backdrop.palette);
      }
    }
  }
  if (t.close_mode != 0) {
    if (lex_own_kind(module) && lex_close_valid(module) && m68_window_is_active(t.close_window) != 0) {
      const uint32_t ticks = static_cast<uint32_t>(m68_ticks_since(edition, now, t.close_start));
      t.close_done = m68_fade_out(edition, t.close_from, ticks, 2, t.close_palette);
      m68_canvas_set_palette(&s.shown, t.close_palette);
    } else {
      t.close_sent = t.close_done = t.close_mode = 0;
      m68_canvas_set_palette(&s.shown, t.close_from);
    }
  }
  return m68_lexicon_active(module);
}

// ---- the Qorlexicon's screen, scene 11
M68Canvas* m68_lexicon_canvas(void* context) {
  M68LexiconModule* m = static_cast<M68LexiconModule*>(context);
  return m != nullptr ? &m->state.shown : nullptr;
}

// Brought up by the game's ShowQorlexiconEntry, ShowQorlexiconSection, ShowLexoEntry.
constexpr M68Screen kM68LexiconScreen = {
    .name = "Qorlexicon",
    .state_size = sizeof(M68LexiconModule),
    .init = m68_lexicon_init,
    .release = m68_lexicon_release,
    .reset = m68_lexicon_reset,
    .update = m68_lexicon_update,
    .canvas = m68_lexicon_canvas,
    .on_message = m68_lexicon_on_message,
    .on_call = m68_lexicon_on_call,
    .hides_pointer = m68_lexicon_hides_pointer,
    .wants_input = m68_lexicon_wants_input,
    .input = m68_lexicon_input,
    .idle_input = m68_lexicon_poll_input,
};
