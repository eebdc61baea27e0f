// The Qorlexicon replica: follows the game's section browser (ShowQorlexiconSection), its entry pages
// (ShowLexoEntry) and its stand-alone entries (ShowQorlexiconEntry) through their probes, draws the
// DOS index and pages instead, covers the game's screen while a stand-alone entry shows, claims the
// game's Qorlexicon windows and port bitmap, and answers the input router.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Both addresses are matched exactly against the return address of a call event, so that one
// hooked function can be handled differently depending on its caller.
constexpr uint32_t kLexoFromProduction = 0x11701C69;  // inside ChooseCityProduction
constexpr uint32_t kLexoPageCopySite = 0x10681B4E;    // inside ShowLexoEntry
constexpr uint16_t kLexoTemplate = 130;
// The covers go up on overlay layers 1 and 2 under these keys. Removal passes the same key and
// layer pairs, so the pairing must stay the same in both places.
constexpr uint16_t kLexoCoverKey1 = 0xFF58, kLexoCoverKey2 = 0xFF59;
constexpr int32_t kLexoSp256 = 145;

// ---- the default readers
const DosPicture* lexo_default_picture(int32_t n) {
  return dos_data_status() == kDosUsable ? dos_data_picture(n) : nullptr;
}
const uint8_t* lexo_default_table(int32_t n, uint32_t* size) {
  *size = 0;
  return dos_data_status() == kDosUsable ? dos_data_table(n, size) : nullptr;
}
const uint8_t* lexo_default_string(int32_t n, uint32_t i, uint32_t* size) {
  *size = 0;
  return dos_data_status() == kDosUsable ? dos_data_table_copy(n, i, size) : nullptr;
}
int32_t lexo_default_topic(int32_t file, const char* key, const uint8_t** text, uint32_t* size) {
  return dos_data_status() == kDosUsable ? dos_data_text_topic(file, key, text, size) : -1;
}
// Only the window's name is folded to upper case, so the wanted name must be passed in capitals.
// "ListBox" matches "LISTBOX". A shorter name fails on its terminator before the loop can read
// past it, and a longer one fails the final test for the end.
bool lexo_class_is(const char* name, const char* want) {
  for (; *want; ++name, ++want) {
    const char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 'a' + 'A') : *name;
    if (c != *want) return false;
  }
  return *name == 0;
}
// Looks through direct children only. The limit of 64 steps ends the walk even if the sibling
// chain were to loop.
uint16_t lexo_default_find_listbox(uint16_t window) {
  uint16_t child = window ? core_first_child(window) : 0;
  for (int32_t n = 0; child != 0 && n < 64; ++n, child = core_next_sibling(child)) {
    W16WindowInfo info{};
    if (core_window_info(child, &info) && info.id == 103 && lexo_class_is(info.class_name, "LISTBOX")) return child;
  }
  return 0;
}
// The focused button must be a direct child of the given window and have id 101, so focus in
// another window, or on another control, gives 0.
int32_t lexo_default_focus_is_button(uint16_t window) {
  const uint16_t focus = window ? core_focus_window() : 0;
  W16WindowInfo info{};
  if (focus == 0 || !core_window_info(focus, &info)) return 0;
  return info.parent == window && info.id == 101 && lexo_class_is(info.class_name, "BUTTON") ? 1 : 0;
}
int32_t lexo_default_screen_size(int32_t* width, int32_t* height) {
  *width = *height = 0;
  return core_screen(width, height) != nullptr ? 1 : 0;
}

// ---- the game's memory
bool lexo_read_word(DosEngine* e, FarPtr address, uint16_t* out) {
  uint8_t b[2] = {};
  const DosLexoReaders& r = e->lexo.readers;
  // A missing reader or a short read fails and leaves the output untouched, so callers must test
  // the result or supply their own value. The low byte comes first: bytes 34 12 read as 0x1234.
  if (!r.read_block || r.read_block(address, b, 2) != 2) return false;
  *out = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}
// Offsets stay within the address's segment.
FarPtr lexo_at(FarPtr base, uint32_t offset) { return (base & 0xFFFF0000u) | ((base + offset) & 0xFFFFu); }

void lexo_step(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t value) {
  const DosLexoModule& m = e->lexo;
  if (!m.observer) return;
  const DosStepReport report{name, mark, 1, 0, time, value};
  m.observer(m.observer_data, &report);
}

// ---- the replica-active flags the module sets and gives back
void lexo_claim_79(DosEngine* e) {
  DosLexoState& s = e->lexo.state;
  // A second claim must not save again: it would store the 1 set by the first claim, and the
  // release would then leave the flag on instead of giving back the earlier value.
  if (s.claimed_79) return;
  s.saved_79 = static_cast<uint8_t>(dos_replica_active(e, 79));
  dos_set_replica_active(e, 79, 1);
  s.claimed_79 = 1;
}
void lexo_release_79(DosEngine* e) {
  DosLexoState& s = e->lexo.state;
  // Without a claim there is no saved value to give back, so the release does nothing.
  if (!s.claimed_79) return;
  dos_set_replica_active(e, 79, s.saved_79);
  s.claimed_79 = 0;
}
// Flags 11 and 99 are claimed together but saved separately, since their earlier values may
// differ. Both the entry start and the page drawing may call this; the guard makes the later call
// harmless.
void lexo_claim_11_99(DosEngine* e) {
  DosLexoState& s = e->lexo.state;
  if (s.claimed_11_99) return;
  s.saved_11 = static_cast<uint8_t>(dos_replica_active(e, 11));
  s.saved_99 = static_cast<uint8_t>(dos_replica_active(e, 99));
  dos_set_replica_active(e, 11, 1);
  dos_set_replica_active(e, 99, 1);
  s.claimed_11_99 = 1;
}
void lexo_release_11_99(DosEngine* e) {
  DosLexoState& s = e->lexo.state;
  if (!s.claimed_11_99) return;
  dos_set_replica_active(e, 11, s.saved_11);
  dos_set_replica_active(e, 99, s.saved_99);
  s.claimed_11_99 = 0;
}

// Takes the overlays down but keeps both surfaces allocated, so the next cover can reuse them.
void lexo_remove_covers(DosEngine* e) {
  DosLexoCovers& c = e->lexo.covers;
  if (!c.shown) return;
  dos_overlay_remove(e, kLexoCoverKey1, 1);
  dos_overlay_remove(e, kLexoCoverKey2, 2);
  c.shown = 0;
}

// Allocated on first use, re-sized when the size differs.
void lexo_fit_surface(DosSurface* s, int32_t width, int32_t height) {
  if (!s->pixels)
    dos_surface_alloc(s, width, height, 0);
  else if (s->width != width || s->height != height)
    dos_surface_resize(s, width, height);
}

void lexo_entry_start(DosEngine* e, const CallEvent* ev) {
  DosLexoState& s = e->lexo.state;
  // An entry still marked active is ended first, so its covers, flags and screen go back before
  // its state is overwritten.
  if (s.entry_active) dos_lexo_end(e, ev->virtual_us);
  s.entry_active = 1;
  s.entry_window = 0;
  s.entry_from_production = ev->return_address == kLexoFromProduction ? 1 : 0;
  s.entry_page_drawn = 0;
  s.snapshot_taken = 0;
  s.whole_screen = dos_present_mode(e) == 1 ? 1 : 0;
  if (dos_foreign_windows(e) == 0) {
    // Walks the screen stack from the top, passing over gaps, kind 2 and ids 11 and 99. The first
    // other screen settles the matter: the flags are claimed now only if it is of kind 1 and its
    // replica is active. Otherwise they wait until dos_lexo_page draws the entry's page.
    for (int32_t i = dos_screen_stack_count(e) - 1; i >= 0; --i) {
      const DosScreenDef* d = dos_screen_stack_at(e, i);
      if (!d || d->kind == 2 || d->id == 99 || d->id == 11) continue;
      if (d->kind == 1 && dos_replica_active(e, d->id)) lexo_claim_11_99(e);
      break;
    }
  }
  DosScreen* front = dos_front_screen(e);
  // The plain-screen test also bounds the copy, because it checks that height times pitch fits the
  // snapshot buffer. The palette is kept as well, since drawing the page may replace it.
  if (dos_lexo_plain_screen(front)) {
    const DosSurface& p = front->pages[0];
    std::memcpy(e->lexo.snapshot, p.pixels, static_cast<size_t>(p.height) * static_cast<size_t>(p.pitch));
    e->lexo.snapshot_palette = front->palette;
    s.snapshot_taken = 1;
  }
}

void lexo_section_start(DosEngine* e, const CallEvent* ev) {
  DosLexoState& s = e->lexo.state;
  if (s.section_active) dos_lexo_section_end(e, ev->virtual_us);
  uint16_t number = 0;
  // An unreadable or too large number leaves the section inactive, and the page, input and end
  // code then ignore it. Zero is accepted and becomes category -1 below; 1 to 5 become 0 to 4.
  if (!lexo_read_word(e, ev->args, &number) || number > 5) return;
  s.index = DosLexoIndex{};
  s.section_active = 1;
  s.index_start = 0;
  s.category = static_cast<int8_t>(number - 1);
  s.list_window = 0;
  // The flag is claimed before the first index is drawn and is given back by dos_lexo_section_end.
  lexo_claim_79(e);
  dos_lexo_index(e, ev->virtual_us);
}

void lexo_page_left(DosEngine* e, const CallEvent* ev) {
  DosLexoState& s = e->lexo.state;
  // Remembered before the next line clears it. The index comes back only if a page was really
  // drawn and the section is what the player returns to; a stand-alone entry gets its old screen
  // back in dos_lexo_end.
  const bool shown = s.page_shown != 0;
  s.port_watch = s.page_shown = s.page_facts = s.turn_pending = 0;
  s.port_bitmap = 0;
  if (shown && s.section_active && !s.entry_active) dos_lexo_index(e, ev->virtual_us);
}

}  // namespace

void dos_lexo_reset(DosEngine* e) {
  DosLexoModule& m = e->lexo;
  m.context = DosLexoContext{};
  DosLexoReaders& r = m.readers;
  // The block reader doubles as the mark that readers are installed. A set put in place beforehand
  // survives a reset whole, including any members left null, which is why the other readers are
  // tested before use.
  if (!r.read_block) {
    r.read_block = core_read_block;
    r.picture = lexo_default_picture;
    r.table = lexo_default_table;
    r.table_string = lexo_default_string;
    r.text_topic = lexo_default_topic;
    r.style_picture = dos_style_picture;
    r.listbox_count = core_listbox_count;
    r.listbox_text = core_listbox_text;
    r.active_window = core_active_window;
    r.find_listbox = lexo_default_find_listbox;
    r.focus_is_button = lexo_default_focus_is_button;
    r.screen_size = lexo_default_screen_size;
  }
  dos_lexo_free(e);
  m.state = DosLexoState{};
  m.absorbed = 0;
}

void dos_lexo_free(DosEngine* e) {
  DosLexoCovers& c = e->lexo.covers;
  // The overlays go first, because their items were given pointers to the two surfaces freed next.
  lexo_remove_covers(e);
  dos_surface_free(&c.copy);
  dos_surface_free(&c.scaled);
  c = DosLexoCovers{};
}

void dos_lexo_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->lexo.observer = observer;
  e->lexo.observer_data = data;
}

// Plain means that page 0 has pixels, measures 320 by 200 times the screen's scale (640 by 400 at
// scale 2) and fits the snapshot buffer. Callers rely on this before copying raw bytes, so
// loosening it could overrun that buffer. The product is taken in 64 bits to avoid overflow, and a
// null screen gives 0.
int32_t dos_lexo_plain_screen(const DosScreen* screen) {
  if (!screen) return 0;
  const DosSurface& p = screen->pages[0];
  const int32_t scale = dos_screen_form(screen)->scale;
  return p.pixels && p.width == 320 * scale && p.height == 200 * scale &&
                 static_cast<int64_t>(p.height) * p.pitch <= kDosLexoSnapshotBytes
             ? 1
             : 0;
}

void dos_lexo_message(DosEngine* e, const WindowEvent* ev) {
  DosLexoState& s = e->lexo.state;
  if (ev->kind == kWinEvDialogCreated && ev->handle != 0 && ev->create.template_id == kLexoTemplate) {
    // The entry is tested first because it can be active while a section is too; the dialog then
    // belongs to the entry and the section keeps its list window.
    if (s.entry_active)
      s.entry_window = ev->handle;
    else if (s.section_active)
      s.list_window = ev->handle;
  } else if (ev->kind == kWinEvDestroyed && ev->handle != 0) {
    // Handles are forgotten on destruction, so a later window that gets the same number is not
    // taken for one of these.
    if (ev->handle == s.list_window) s.list_window = 0;
    if (ev->handle == s.entry_window) s.entry_window = 0;
  }
}

// Phase 1 is the call's entry and phase 2 its exit. A section draws its index, each page replaces
// it, and leaving the page redraws it. A stand-alone entry takes its snapshot first, draws its
// page when the inner page call arrives, and restores the screen on exit.
void dos_lexo_call(DosEngine* e, const CallEvent* ev) {
  DosLexoState& s = e->lexo.state;
  const bool entry = ev->phase == 1, exit = ev->phase == 2;
  switch (ev->hook) {
    case kHookShowQorlexiconEntry:
      if (entry) lexo_entry_start(e, ev);
      if (exit) dos_lexo_end(e, ev->virtual_us);
      break;
    case kHookShowQorlexiconSection:
      if (entry) lexo_section_start(e, ev);
      if (exit) dos_lexo_section_end(e, ev->virtual_us);
      break;
    case kHookShowLexoEntry:
      if (entry) dos_lexo_page(e, ev);
      if (exit) lexo_page_left(e, ev);
      break;
    case kHookCopyPortToWindow:
      // The game's own copy to the window turns a text page to its facts. A page with a pending
      // turn is left alone here, because dos_lexo_answer turns it on input; once the facts show,
      // further copies do nothing.
      if (entry && ev->return_address == kLexoPageCopySite && s.page_shown && !s.page_facts && !s.turn_pending)
        dos_lexo_turn(e, ev->virtual_us);
      break;
    default: break;
  }
}

// Busy means that the text side of a page is showing and its facts are still to come.
int32_t dos_lexo_busy(DosEngine* e) {
  const DosLexoState& s = e->lexo.state;
  return s.page_shown && !s.page_facts ? 1 : 0;
}

// Returns 4 for a page waiting for input to turn, 3 for another page, 2 for an entry without a
// page or an index whose list window is missing or not active, 1 for an index whose list window is
// active, and 0 otherwise. The page is tested first because the section or entry beneath it stays
// active. The window is filled in even when the result is 0.
int32_t dos_lexo_current(const DosEngine* e, uint16_t* window) {
  const DosLexoState& s = e->lexo.state;
  if (window) *window = s.entry_active ? s.entry_window : s.list_window;
  if (s.page_shown) return s.turn_pending ? 4 : 3;
  if (s.entry_active) return 2;
  if (!s.section_active || !s.index_shown) return 0;
  if (s.list_window == 0) return 2;
  const DosLexoReaders& r = e->lexo.readers;
  return r.active_window && r.active_window() == s.list_window ? 1 : 2;
}

// The output values are written only on success, and either pointer may be null.
int32_t dos_lexo_index_cursor(const DosEngine* e, uint16_t* window, uint16_t* listbox) {
  const DosLexoState& s = e->lexo.state;
  if (!s.section_active || s.list_window == 0 || !e->lexo.readers.find_listbox) return 0;
  const uint16_t list = e->lexo.readers.find_listbox(s.list_window);
  if (list == 0) return 0;
  if (window) *window = s.list_window;
  if (listbox) *listbox = list;
  return 1;
}

// Rebuilds everything from the category and index_start, so callers change those first and then
// call this. The context must be loaded before the build, which takes it as input, and the palette
// is copied from the back screen before drawing.
void dos_lexo_index(DosEngine* e, uint64_t time) {
  DosLexoModule& m = e->lexo;
  DosLexoState& s = m.state;
  DosScreen* front = dos_front_screen(e);
  dos_lexo_load_context(e, &m.context, -1);
  dos_lexo_build_index(&m.context, s.category, s.index_start, dos_double_front(e), &s.index);
  dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  dos_lexo_draw_index(e, front, &m.context, &s.index);
  dos_mark_screen_dirty(e);
  s.index_shown = 1;
  lexo_step(e, "lexo_index", "O8:0066", time, s.category);
}

void dos_lexo_section_end(DosEngine* e, uint64_t time) {
  DosLexoState& s = e->lexo.state;
  // A section refused at its start has claimed nothing, so its exit must neither touch the flag
  // nor ask for a fade.
  if (!s.section_active) return;
  lexo_release_79(e);
  dos_request_return_fade(e, 1);
  lexo_step(e, "lexo_end", "O8:0053", time, 1);
  s.section_active = 0;
  s.list_window = 0;
  s.index_shown = 0;
}

void dos_lexo_page(DosEngine* e, const CallEvent* ev) {
  DosLexoModule& m = e->lexo;
  DosLexoState& s = m.state;
  uint16_t kind = 0, index = 0;
  const bool read = lexo_read_word(e, lexo_at(ev->args, 8), &kind) && lexo_read_word(e, lexo_at(ev->args, 10), &index);
  // Set ahead of the argument check, so that dos_lexo_provider can claim the port bitmap even when
  // the page itself is not drawn. The remembered bitmap is dropped, since it belonged to the page
  // before.
  s.port_watch = 1;
  s.port_bitmap = 0;
  if (!read || kind < 1 || kind > 5 || (!s.section_active && !s.entry_active)) return;
  const int32_t category = kind - 1;
  // Kind 2 counts its topics one higher, so index 4 becomes topic 5. The index is signed: 0xFFFF
  // reads as -1, which gives topic 0 for kind 2 and -1 for the others.
  const int32_t topic = kind == 2 ? static_cast<int16_t>(index) + 1 : static_cast<int16_t>(index);
  uint16_t options = 0;
  // If the options can't be read, the page is still drawn, with the 0x40 option taken as off.
  if (!lexo_read_word(e, gg::g_gameOptions.base(), &options)) options = 0;
  dos_lexo_load_context(e, &m.context, kind == 1 ? topic : -1);
  DosScreen* front = dos_front_screen(e);
  if (s.entry_active && !s.whole_screen) dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  uint8_t palette16[48] = {};
  dos_picture_palette16(palette16, m.readers.picture ? m.readers.picture(kLexoSp256) : nullptr);
  uint32_t random = 0;
  dos_seed_random(e, &random, "border", static_cast<int32_t>(dos_named_counter_next(e, "border")));
  dos_lexo_draw_frame(e, front, &m.context, category, topic, s.entry_active && s.entry_from_production,
                      (options & 0x40) != 0, palette16, &random, &s.page);
  s.turn_pending = 0;
  // If the text is missing or fails to load, the facts are drawn at once, and no later copy or
  // input will turn the page. With text, kind 4 waits for input, while the other kinds turn on the
  // game's copy.
  if (s.page.has_text && dos_lexo_load_text(e, category, s.page.key)) {
    dos_lexo_draw_text(e, front, &s.page);
    s.page_facts = 0;
    s.turn_pending = kind == 4 ? 1 : 0;
  } else {
    dos_lexo_draw_facts(e, front, &m.context, &s.page);
    s.page_facts = 1;
  }
  s.page_shown = 1;
  if (s.entry_active) {
    s.entry_page_drawn = 1;
    lexo_claim_11_99(e);
    // Comes after the drawing, because the cover is made from the pixels of the finished front
    // page.
    dos_lexo_cover(e);
  }
  dos_mark_screen_dirty(e);
  // The reported value joins category and side: category 3 gives 300 for its text and 301 for its
  // facts.
  lexo_step(e, "lexo_page", "O8:062A", ev->virtual_us, category * 100 + (s.page_facts ? 1 : 0));
}

void dos_lexo_turn(DosEngine* e, uint64_t time) {
  DosLexoModule& m = e->lexo;
  DosLexoState& s = m.state;
  DosScreen* front = dos_front_screen(e);
  // The front page first gets back the picture saved under the cover, so that anything drawn on it
  // since then does not show up beside the facts.
  if (m.covers.shown && m.covers.copy.pixels && dos_lexo_plain_screen(front)) {
    dos_surface_copy_rect(&front->pages[0], 0, 0, &m.covers.copy, 0, 0, 320, 200);
    dos_surface_dirty(&front->pages[0], 0, 0, front->pages[0].width, front->pages[0].height);
  }
  dos_lexo_load_context(e, &m.context, s.page.category == 0 ? s.page.topic : -1);
  dos_lexo_draw_facts(e, front, &m.context, &s.page);
  // Renews the covers with the facts for a stand-alone entry; within a section it returns without
  // doing anything.
  dos_lexo_cover(e);
  // This stops a later port copy from turning the page again.
  s.page_facts = 1;
  dos_mark_screen_dirty(e);
  lexo_step(e, "lexo_page", "O8:087D", time, s.page.category * 100 + 1);
}

void dos_lexo_end(DosEngine* e, uint64_t time) {
  DosLexoModule& m = e->lexo;
  DosLexoState& s = m.state;
  // Makes a repeated end harmless, so the snapshot is not put back over whatever was drawn since.
  if (!s.entry_active) return;
  if (m.covers.shown) {
    lexo_remove_covers(e);
    dos_mark_screen_dirty(e);
  }
  DosScreen* front = dos_front_screen(e);
  // Only this entry's own snapshot goes back: an entry that began on a screen not plain took
  // none, and the buffer still holds an older entry's pixels.
  if (s.entry_page_drawn && s.snapshot_taken && dos_lexo_plain_screen(front)) {
    DosSurface& p = front->pages[0];
    std::memcpy(p.pixels, m.snapshot, static_cast<size_t>(p.height) * static_cast<size_t>(p.pitch));
    dos_surface_dirty(&p, 0, 0, p.width, p.height);
    dos_palette_copy_range(e, &front->palette, &m.snapshot_palette, 0, 255);
    dos_mark_screen_dirty(e);
  }
  lexo_release_11_99(e);
  // A fade is requested only if the entry drew a page; otherwise the screen was not changed by it.
  if (s.entry_page_drawn) dos_request_return_fade(e, s.whole_screen ? 0 : 1);
  lexo_step(e, "lexo_end", s.whole_screen ? "R:0866:25D7" : "R:0238:1B44", time, s.whole_screen ? 0 : 1);
  s.entry_active = 0;
  s.entry_window = 0;
  s.entry_page_drawn = 0;
  s.snapshot_taken = 0;
  s.port_watch = 0;
  s.page_shown = 0;
  s.turn_pending = 0;
}

// Puts up two overlays of the same page: an exact copy on layer 1, and on layer 2 a copy centred
// on a surface meant to span the game's screen at double size. Does nothing outside a stand-alone
// entry or on a screen that is not plain.
void dos_lexo_cover(DosEngine* e) {
  DosLexoModule& m = e->lexo;
  DosLexoCovers& c = m.covers;
  DosScreen* front = dos_front_screen(e);
  if (!m.state.entry_active || !dos_lexo_plain_screen(front)) return;
  DosSurface& page = front->pages[0];
  const uint8_t scale = static_cast<uint8_t>(dos_surface_scale(&page));
  lexo_fit_surface(&c.copy, page.width, page.height);
  c.copy.scale = scale;
  // The rectangle is given in 320 by 200 units whatever the scale, while the surfaces themselves
  // are sized in scaled pixels.
  dos_surface_copy_rect(&c.copy, 0, 0, &page, 0, 0, 320, 200);
  dos_surface_dirty(&c.copy, 0, 0, c.copy.width, c.copy.height);
  DosOverlayItem item{};
  item.key = kLexoCoverKey1;
  item.layer = 1;
  item.surface = &c.copy;
  item.scale = 1;
  item.opaque_zero = 1;
  item.visible = 1;
  item.own_palette_counter = c.generation;
  dos_overlay_add(e, &item);
  int32_t w0 = 0, h0 = 0;
  if (m.readers.screen_size && m.readers.screen_size(&w0, &h0) && w0 > 0 && h0 > 0) {
    // Half the screen size, rounded up so that the doubled surface reaches an odd last pixel, and
    // never below 320 by 200. A 1024 by 768 screen gives 512 by 384, with the page placed at 96,
    // 92. A screen 500 wide keeps 320, and the overlay then starts at x -70, cut evenly on both
    // sides.
    const int32_t w = w0 + 1 >= 642 ? (w0 + 1) / 2 : 320;
    const int32_t h = h0 + 1 >= 402 ? (h0 + 1) / 2 : 200;
    lexo_fit_surface(&c.scaled, w * scale, h * scale);
    c.scaled.scale = scale;
    // The page fills only the middle, and a reused surface still holds older pixels, so the margin
    // must be cleared first.
    dos_surface_clear(&c.scaled);
    dos_surface_copy_rect(&c.scaled, (w - 320) / 2, (h - 200) / 2, &page, 0, 0, 320, 200);
    dos_surface_dirty(&c.scaled, 0, 0, c.scaled.width, c.scaled.height);
    dos_palette_to_rgb8(&front->palette, c.rgb);
    // The colours are rewritten in the same array, so the pointer passed below never shows a
    // change; the counter does.
    c.generation += 1;
    DosOverlayItem scaled{};
    scaled.key = kLexoCoverKey2;
    scaled.layer = 2;
    scaled.surface = &c.scaled;
    scaled.x = (w0 - 2 * w) / 2;
    scaled.y = (h0 - 2 * h) / 2;
    scaled.scale = 2;
    scaled.opaque_zero = 1;
    scaled.visible = 1;
    scaled.own_palette = c.rgb;
    scaled.own_palette_counter = c.generation;
    dos_overlay_add(e, &scaled);
  }
  c.shown = 1;
}

// Finds the list box row for an index slot by way of the game's own data: the slot's entry gives a
// position in the item table, the table gives a far pointer to the name, and the name is searched
// for in the list box. A failed read, a null pointer or a missing window at any stage gives -1.
int32_t dos_lexo_list_item(DosEngine* e, int32_t slot) {
  DosLexoModule& m = e->lexo;
  const DosLexoState& s = m.state;
  if (slot < 0 || slot >= s.index.count || slot >= kDosLexoSlots) return -1;
  int16_t ids[5] = {}, ends[5] = {};
  uint16_t word = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    if (!lexo_read_word(e, gg::g_lexoSectionIds.base() + 2 * i, &word)) return -1;
    ids[i] = static_cast<int16_t>(word);
    if (!lexo_read_word(e, gg::g_lexoSectionEnds.base() + 2 * i, &word)) return -1;
    ends[i] = static_cast<int16_t>(word);
  }
  if (!lexo_read_word(e, gg::g_lexoEntryCount.base(), &word)) return -1;
  const int32_t category = s.index.entry_category[slot];
  if (category < 0 || category > 4) return -1;
  // The word still holds the entry count from the last read, so no other read may come between the
  // two.
  const int32_t position = dos_lexo_find_entry(category, s.index.entry[slot], ids, ends, static_cast<int16_t>(word));
  if (position < 0) return -1;
  uint16_t offset = 0, selector = 0;
  const FarPtr copy = gg::g_lexoItemsCopy.base();
  if (!lexo_read_word(e, copy, &offset) || !lexo_read_word(e, lexo_at(copy, 2), &selector)) return -1;
  // The selector forms the high half: selector 0x1234 with offset 0x0010 gives 0x12340010.
  const FarPtr table = static_cast<FarPtr>(selector) << 16 | offset;
  if (table == 0) return -1;
  // Each table item is a four-byte far pointer, so position 3 lies 12 bytes in.
  const FarPtr at = lexo_at(table, 4u * static_cast<uint32_t>(position));
  if (!lexo_read_word(e, at, &offset) || !lexo_read_word(e, lexo_at(at, 2), &selector)) return -1;
  const FarPtr name_at = static_cast<FarPtr>(selector) << 16 | offset;
  if (name_at == 0) return -1;
  char name[64] = {};
  // Reading 63 bytes leaves room for the terminator. A name near the end of its memory may come
  // back shorter and is then closed where the bytes stop.
  const uint32_t got = m.readers.read_block(name_at, name, 63);
  if (got == 0) return -1;
  name[got < 63 ? got : 63] = 0;
  if (!s.section_active || s.list_window == 0 || !m.readers.find_listbox) return -1;
  const uint16_t list = m.readers.find_listbox(s.list_window);
  if (list == 0 || !m.readers.listbox_count || !m.readers.listbox_text) return -1;
  const int32_t count = m.readers.listbox_count(list);
  for (int32_t i = 0; i < count; ++i) {
    char text[64] = {};
    if (m.readers.listbox_text(list, i, text, sizeof text) < 0) continue;
    text[63] = 0;
    // The match is exact, including case, and the first equal row wins if names repeat.
    if (std::strcmp(text, name) == 0) return i;
  }
  return -1;
}

void dos_lexo_answer(DosEngine* e, int32_t type, int32_t key, int32_t right, int32_t x, int32_t y, uint64_t time,
                     DosLexoAnswer* answer) {
  DosLexoModule& m = e->lexo;
  DosLexoState& s = m.state;
  *answer = DosLexoAnswer{};
  if (s.page_shown) {
    if (type == 2) return;
    if (s.turn_pending) {
      // The first key or click on a waiting text page only turns it. The answer stays empty, so
      // that input does not also leave the page.
      s.turn_pending = 0;
      dos_lexo_turn(e, time);
      return;
    }
    const uint16_t window = s.entry_active ? s.entry_window : s.list_window;
    answer->window = window;
    const bool button = m.readers.focus_is_button && m.readers.focus_is_button(window);
    // Enter gives action 9, as does Space while the window's button has the focus. Other keys and
    // pointer input give action 4.
    answer->action = type == 0 && (key == 13 || (key == 32 && button)) ? 9 : 4;
    return;
  }
  if (!s.section_active || !s.index_shown || s.entry_active || s.list_window == 0) return;
  if (type == 2) return;
  answer->window = s.list_window;
  if (type == 0) {
    answer->action = 8;
    return;
  }
  int32_t slot = -1;
  switch (dos_lexo_index_hit(&s.index, right, x, y, &slot)) {
    case 1: {
      const int32_t item = dos_lexo_list_item(e, slot);
      // The window is already filled in, but the action stays 0, so a slot with no matching row
      // picks nothing.
      if (item < 0) return;
      answer->action = 1;
      answer->item = static_cast<int16_t>(item);
      lexo_step(e, "lexo_pick", "O8:0603", time, item);
      return;
    }
    case 2:
      // The new start must be stored before the redraw, which builds the index from it.
      s.index_start = static_cast<int16_t>(dos_lexo_next_page_start(&s.index));
      dos_lexo_index(e, time);
      return;
    case 3: answer->action = 8; return;
    default: return;
  }
}

void dos_lexo_input(DosEngine* e, int32_t type, int32_t key, int32_t right, int32_t x, int32_t y, uint64_t time,
                    DosDialogAnswer* answer) {
  DosLexoAnswer lexo{};
  dos_lexo_answer(e, type, key, right, x, y, time, &lexo);
  *answer = DosDialogAnswer{};
  answer->type = lexo.action;
  answer->value = lexo.item;
  answer->handle = lexo.window;
}

int32_t dos_lexo_provider(DosEngine* e, uint8_t kind, uint16_t id, int32_t width, int32_t height, uint32_t variant,
                          DosBitmapClaim* out) {
  DosLexoState& s = e->lexo.state;
  if (variant != 0 || id == 0 || (!s.section_active && !s.entry_active) || !out) return 0;
  if (kind == kDosBitmapKindWindow) {
    // A window counts only while the section or entry it belongs to is active, so a handle left in
    // the state cannot claim anything by itself.
    auto ours = [&s](uint16_t w) {
      return w != 0 && ((s.section_active && w == s.list_window) || (s.entry_active && w == s.entry_window));
    };
    bool claimed = ours(id);
    W16WindowInfo info{};
    // Controls lying directly in one of these windows are claimed too, but deeper descendants are
    // not.
    if (!claimed && core_window_info(id, &info)) claimed = ours(info.parent);
    if (!claimed) return 0;
    *out = DosBitmapClaim{};
    out->units = 1;
    out->width = dos_size_to_dos(width) < 1 ? 1 : dos_size_to_dos(width);
    out->height = dos_size_to_dos(height) < 1 ? 1 : dos_size_to_dos(height);
    return 1;
  }
  if (kind == kDosBitmapKindBitmap && s.port_watch) {
    // Once matched, the id stays claimed until the page is left or another begins, even if the
    // word in the port changes meanwhile. The empty value 0 cannot match, as id 0 was turned away
    // above.
    bool claimed = id == s.port_bitmap;
    uint16_t word = 0;
    if (!claimed && lexo_read_word(e, gg::g_lexoPort.base() + 26, &word)) claimed = word == id;
    if (!claimed) return 0;
    s.port_bitmap = id;
    *out = DosBitmapClaim{};
    // Bitmap claims use units 2 and keep the given size, whereas window claims use units 1 and
    // convert it. Both are held to at least 1 by 1.
    out->units = 2;
    out->width = width < 1 ? 1 : width;
    out->height = height < 1 ? 1 : height;
    return 1;
  }
  return 0;
}

// The address itself is the identity: it differs for each engine, and dos_is_lexo_bitmap compares
// it without reading what it points to.
const void* dos_lexo_provider_data(const DosEngine* e) { return &e->lexo.provider_tag; }

int32_t dos_is_lexo_bitmap(const DosEngine* e, const DosBitmapEntry* entry) {
  return entry && entry->provider_data == dos_lexo_provider_data(e) ? 1 : 0;
}

void dos_lexo_count_absorbed(DosEngine* e) { e->lexo.absorbed += 1; }
