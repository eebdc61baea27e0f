// The dialog replica's records, its following of the game's calls and window events, the choice of
// the box each frame, the word wrap and the menu item labels, and its screen record (scene 18).
#include "m68/dialogs/m68_dialog_replica.h"

#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "host/host_util.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_drop_down.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kRemRetSetGovernment = 0x116807E8;        // ShowTextDialog
constexpr uint32_t kRemRetCompleteResearchText = 0x11702874;  // ShowTextDialog
constexpr uint32_t kRemRetCompleteResearchWait = 0x11702664;  // WaitForKeyOrClick
constexpr uint32_t kRemRetHoldAudience = 0x11601C9B;         // ShowLeaderMessage
constexpr uint32_t kRemRetLeaderMenu = 0x1160337D;           // MenuZ
// Return addresses of three ShowTextNoteDialog calls; rem_note_kind uses them to tell the kinds of
// note apart.
constexpr uint32_t kRemRetInstantAdvice = 0x10E007E1, kRemRetErrorNote = 0x10E00842, kRemRetHelpNote = 0x10E00048;
constexpr uint32_t kRemRetNoteText = 0x10E0049C;  // TextBoxSetup
constexpr int32_t kRemMenuTextSize = 2048;
constexpr char kRemNoteTitle[] = "--- Qorvania Note ---";

// Reads a word argument as signed, so 0xFFFF becomes -1. Positions and the negative test on
// stack_arg1 depend on it.
int32_t rem_arg16s(const CallEvent* e, uint32_t n) {
  return static_cast<int16_t>(m68_game_reads.call_arg16(*e, n));
}
// An exit can arrive without a counted entry after a reset in the middle of a call. The depths
// minus one serve as array indexes, so they must not go below 0.
void rem_fall(int32_t* depth) {
  if (*depth > 0) --*depth;
}

void rem_capture_shown(M68ReplicaModule* m, M68Canvas* shown) {
  m68_canvas_capture_centred(&m->state.backdrop, shown, 0);
}

// MenuZ's entry: the choice list of the new level.
void rem_read_menu(M68ReplicaModule* m, const CallEvent* e, M68Canvas* shown) {
  M68ReplicaTrack& t = m->track;
  // The depth goes up even when there is no room to store the level, so that the exits still
  // balance.
  const int32_t n = t.menu_depth++;
  if (n >= kM68ReplicaLevels) return;
  M68ReplicaMenu& menu = t.menus[n];
  std::memset(&menu, 0, sizeof menu);
  menu.placed = 1;
  menu.x = rem_arg16s(e, 4);
  menu.y = rem_arg16s(e, 5);
  const bool from_text_dialog = e->return_address == kM68RetShowTextDialog0130 && t.text_dialog_depth >= 1 &&
                                t.text_dialog_depth <= kM68ReplicaLevels;
  uint32_t text_site = 0;
  if (from_text_dialog) {
    const int32_t level = t.text_dialog_depth - 1;
    // The position given to ShowTextDialog wins over MenuZ's own, unless it is (0, 0), in which
    // case MenuZ's arguments stand.
    if (t.text_dialog_x[level] != 0 || t.text_dialog_y[level] != 0) {
      menu.x = t.text_dialog_x[level];
      menu.y = t.text_dialog_y[level];
    }
    text_site = t.text_dialog_site[level];
    menu.keep_clear = text_site == kRemRetCompleteResearchText ? 1 : 0;
  }
  int32_t ok = 1;
  // The first argument is a far pointer to the window handle, not the handle itself.
  menu.window = static_cast<uint16_t>(m68_read16_ok(m68_game_reads.call_arg32(*e, 0), &ok));
  menu.picture_kind = m68_read16_ok(gg::g_messagePicture.base(), &ok);
  menu.as_list = m68_read16_ok(gg::g_messageUnderscoreAsList.base(), &ok) != 0 ? 1 : 0;
  // Holds only when the leader menu belongs to the audience's own message: another leader message
  // nested inside has a greater depth and does not match.
  menu.no_escape = e->return_address == kRemRetLeaderMenu && t.audience_leader_depth != 0 &&
                           t.audience_leader_depth == t.leader_depth
                       ? 1
                       : 0;
  // On a failed read the level stays in place with parsed at 0, and m68_replica_draw_box then
  // passes it over.
  if (ok != 0 && menu.window != 0) {
    static char raw[kRemMenuTextSize];
    if (m68_replica_read_string(m68_game_reads.call_arg32(*e, 2), raw, kRemMenuTextSize) != 0) {
      // The pieces between the "_" marks: the title, then the choices.
      int32_t pieces = 0;
      bool fits = true;
      const char* p = raw;
      const char* cut = std::strchr(p, '_');
      char piece[kRemMenuTextSize];
      // Splits at the underscores: "Attack?_No_Yes" gives the title "Attack?" and the items "No"
      // and "Yes". The first piece is the title even when it is empty. With more items than the
      // array holds the menu stays unparsed, since a shortened list would hide choices.
      for (int32_t k = 0;; ++k) {
        const size_t len = cut != nullptr ? static_cast<size_t>(cut - p) : std::strlen(p);
        std::memcpy(piece, p, len);
        piece[len] = '\0';
        if (k == 0) {
          m68_replica_convert_text(menu.title, sizeof menu.title, piece);
        } else if (pieces < kM68ReplicaItems) {
          m68_replica_convert_text(menu.items[pieces++], sizeof menu.items[0], piece);
        } else {
          fits = false;
          break;
        }
        if (cut == nullptr) break;
        p = cut + 1;
        cut = std::strchr(p, '_');
      }
      if (fits) {
        menu.parsed = 1;
        menu.item_count = pieces;
        // This title is put on two lines, and just at this call site. The comparison is made on
        // the converted text, so it depends on what m68_replica_convert_text leaves of the words.
        if (from_text_dialog && text_site == kRemRetSetGovernment &&
            std::strcmp(menu.title, "Select type of Government...") == 0)
          std::snprintf(menu.title, sizeof menu.title, "%s", "Select type of\nGovernment...");
      }
    }
  }
  // The picture behind the list.
  M68Canvas* behind = shown;
  const M68ReplicaWindow* slot = m68_replica_find_window(m, menu.window);
  // Chooses the picture behind the list. A window of these two templates has its own saved
  // picture, which is right only for the first menu on it; if an outer level already uses the same
  // window, what is shown now is taken instead.
  bool own = slot != nullptr && slot->own_backdrop != 0 && (slot->template_id == 136 || slot->template_id == 145);
  for (int32_t k = 0; own && k < n; ++k)
    if (t.menus[k].window == menu.window) own = false;
  if (own) {
    // A slot and its saved picture share one index, so the slot's place in windows finds the
    // canvas.
    behind = &m->state.window_backdrops[slot - t.windows];
  } else if (shown == nullptr || (shown == &m->state.canvas && n == 0)) {
    // At the outermost level this module's own canvas may already carry a box, so the plain
    // backdrop is used. At a deeper level that canvas is wanted, because the new list opens over
    // the older one.
    behind = &m->state.backdrop;
  }
  m68_canvas_capture_centred(&m->state.list_backdrops[n], behind, 0);
  // In list mode the pieces are lines to read, not choices: "Cities_Rome_Paris" becomes a title of
  // three lines with no items left.
  if (menu.parsed != 0 && menu.as_list != 0) {
    int32_t length = static_cast<int32_t>(std::strlen(menu.title));
    for (int32_t k = 0; k < menu.item_count; ++k) {
      const int32_t l = static_cast<int32_t>(std::strlen(menu.items[k]));
      // The line break, the item and the NUL need l + 2 bytes. At length 2040 an item of 5
      // characters is still accepted and one of 6 is refused, which makes the whole menu unparsed.
      if (l + 2 >= kRemMenuTextSize - length) {
        menu.parsed = 0;
        break;
      }
      menu.title[length++] = '\n';
      std::memcpy(menu.title + length, menu.items[k], static_cast<size_t>(l) + 1);
      length += l;
    }
    menu.item_count = 0;
  }
  // A new menu on a known window starts again from the first page.
  if (M68ReplicaWindow* s = m68_replica_find_window(m, menu.window)) s->page = 0;
}

// IsKeyPending from MenuZ: the controls of the choices and the game's selection.
void rem_refresh_menu(M68ReplicaMenu& menu) {
  // Remembered before live is overwritten: the game's selection is copied into selected only on
  // the first good poll or when selected is out of range. After that the replica's own highlight
  // is kept, though the game's selection may differ.
  const int32_t was_live = menu.live;
  int32_t ok = 1;
  menu.game_selection = m68_read16_ok(gg::g_menuSelection.base(), &ok);
  uint32_t mask = 0;
  for (int32_t j = 0; ok != 0 && j < menu.item_count; ++j) {
    const uint16_t control = m68_replica_find_child_id(menu.window, static_cast<uint16_t>(500 + j));
    W16WindowInfo info{};
    if (control == 0 || m68_game_reads.window_info(control, &info) == 0) {
      // A missing control or a failed read makes the menu not live for this poll, and
      // m68_replica_draw_box does not draw its choices until a later poll succeeds.
      ok = 0;
      break;
    }
    if (info.enabled == 0) mask |= 1u << j;
  }
  ++menu.key_polls;
  menu.disabled_mask = mask;
  menu.live = ok;
  // A negative selection from the game starts at the first item.
  if (!(was_live != 0 && menu.selected >= 0 && menu.selected < menu.item_count))
    menu.selected = menu.game_selection < 0 ? 0 : menu.game_selection;
}

// TextBoxSetup's entry: the dialog's text into its slot.
void rem_store_text(M68ReplicaModule* m, const CallEvent* e) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaWindow* slot = nullptr;
  // A note knows its window from the moment its dialog was created, so its text goes to that slot
  // even if another window is active. Text from other callers is taken to belong to the active
  // window.
  if (e->return_address == kRemRetNoteText) {
    W16WindowInfo info{};
    if (t.note_depth >= 1 && t.note_depth <= kM68ReplicaLevels) {
      const uint16_t w = static_cast<uint16_t>(t.note_window[t.note_depth - 1]);
      if (w != 0 && m68_game_reads.window_info(w, &info) != 0) {
        slot = m68_replica_find_window(m, w);
        if (slot != nullptr && slot->template_id != 135) slot = nullptr;
      }
    }
  } else {
    slot = m68_replica_find_window(m, m68_game_reads.active_window());
  }
  // A text_state of 2 marks text already loaded from the help file by rem_dialog_created, which
  // the game's text must not replace. Two templates take no text this way.
  if (slot == nullptr || slot->text_state == 2 || slot->template_id == 136 || slot->template_id == 145) return;
  // A failed read leaves text_state as it was, so the empty text is not marked as present.
  if (m68_replica_read_string(m68_game_reads.call_arg32(*e, 0), slot->text, sizeof slot->text) != 0)
    slot->text_state = 1;
}

// Both the call site and the file name have to match, without regard to case. Any other
// combination is an ordinary note, kind 0.
int32_t rem_note_kind(const CallEvent* e, const char* name) {
  if (e->return_address == kRemRetInstantAdvice && m68_replica_same_text(name, "HLP")) return kM68NoteAdvice;
  if (e->return_address == kRemRetErrorNote && m68_replica_same_text(name, "ERR")) return kM68NoteError;
  if (e->return_address == kRemRetHelpNote && m68_replica_same_text(name, "HLP")) return kM68NoteHelp;
  return 0;
}

void rem_dialog_created(M68ReplicaModule* m, const WindowEvent* e) {
  M68ReplicaTrack& t = m->track;
  int32_t k = 0;
  while (k < kM68ReplicaSlots && t.windows[k].window != 0) ++k;
  // With no free slot the dialog is not followed, and m68_replica_draw_box later finds no slot for
  // it and draws nothing.
  if (k == kM68ReplicaSlots) return;
  M68ReplicaWindow& slot = t.windows[k];
  std::memset(&slot, 0, sizeof slot);
  slot.window = e->handle;
  slot.template_id = e->create.template_id;
  slot.list_item = -1;
  M68ReplicaState* s = t.current;
  // GR_DialogOpen saved the picture for this depth before the window existed. It is copied to the
  // slot here because another dialog opened at the same depth would overwrite it. The canvas is
  // created on first use.
  if (s != nullptr && t.dialog_depth >= 1 && t.dialog_depth <= kM68ReplicaLevels) {
    M68Canvas* own = &s->window_backdrops[k];
    if (own->pixels == nullptr && s->art.edition != nullptr)
      m68_canvas_create(s->art.edition, own, kM68ScreenWidth, kM68ScreenHeight);
    slot.own_backdrop = own->pixels != nullptr
                            ? m68_canvas_capture_centred(own, &s->dialog_backdrops[t.dialog_depth - 1], 0)
                            : 0;
  }
  // The note's title, name and topic were read at ShowTextNoteDialog's entry, before there was a
  // window. This is where they are joined to the window's slot.
  if (slot.template_id == 135 && t.note_depth >= 1 && t.note_depth <= kM68ReplicaLevels) {
    const int32_t n = t.note_depth - 1;
    const M68ReplicaNote& note = t.notes[n];
    host_copy_text(slot.title, sizeof slot.title, note.title);
    // The handle is recorded only if the window belongs to the dialog level that the note itself
    // opened, so a dialog nested inside the note does not take its place.
    if (t.dialog_depth > 0 && t.note_dialog_level[n] == t.dialog_depth) t.note_window[n] = static_cast<int16_t>(e->handle);
    slot.note_kind = note.kind;
    if (note.kind == kM68NoteAdvice || note.kind == kM68NoteError) {
      host_copy_text(slot.title, sizeof slot.title, kRemNoteTitle);
      host_copy_text(slot.topic, sizeof slot.topic, note.topic);
      if (s != nullptr)
        slot.topic_lines =
            m68_replica_topic_line_count(s, note.kind == kM68NoteError ? "error.txt" : "help.txt", note.topic);
    } else if (note.kind == kM68NoteHelp) {
      // A help note is titled with its topic in capitals, at most 255 characters: "granary"
      // becomes "GRANARY". If help.txt has the topic, its text is used; otherwise text_state stays
      // 0 and TextBoxSetup may still supply the game's text.
      int32_t i = 0;
      for (; note.topic[i] != '\0' && i < 255; ++i) {
        const char c = note.topic[i];
        slot.title[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      }
      slot.title[i] = '\0';
      if (s != nullptr && m68_replica_topic_text(s, "help.txt", note.topic, slot.text) != 0) slot.text_state = 2;
    }
  } else if ((slot.template_id == 146 || slot.template_id == 147) && t.research_depth > 0) {
    int32_t ok = 1;
    t.research_target = m68_read16_ok(gg::g_researchTarget.base(), &ok);
    t.research_second = slot.template_id == 147 ? 1 : 0;
    // Without a readable target there is no fade either. With one, the fade starts from a copy of
    // the backdrop, because the backdrop itself can be replaced when another dialog opens.
    if (ok == 0) {
      t.research_target = -1;
    } else if (s != nullptr) {
      m68_canvas_capture_centred(&s->fade_from, &s->backdrop, 0);
      t.fade_window = static_cast<int16_t>(e->handle);
      t.fade_start = m68_clock_now(s->art.edition);
      t.fade_running = 1;
    }
  }
}

// Removes the handle from each place that remembers it. Handles can be used again, and a stale one
// would tie old keys, notes or a fade to an unrelated window.
void rem_window_destroyed(M68ReplicaModule* m, uint16_t h) {
  M68ReplicaTrack& t = m->track;
  for (int32_t c = 0; c < 256; ++c) {
    if (static_cast<uint16_t>(t.key_window[c]) == h || static_cast<uint16_t>(t.key_edit[c]) == h) {
      t.key_window[c] = t.key_edit[c] = 0;
      t.key_box[c] = 0;
    }
  }
  for (int16_t& w : t.note_window)
    if (static_cast<uint16_t>(w) == h) w = 0;
  if (static_cast<uint16_t>(t.fade_window) == h) t.fade_running = t.fade_window = 0;
  if (M68ReplicaWindow* slot = m68_replica_find_window(m, h)) {
    // Freed before the slot is cleared, along with the slot's index, so the next dialog to use
    // this slot starts with a fresh canvas.
    if (t.current != nullptr) m68_canvas_free(&t.current->window_backdrops[slot - t.windows]);
    std::memset(slot, 0, sizeof *slot);
  }
  // If the box being shown belonged to this window, its press and its pending action go too; -1
  // stands for none, as 0 is a valid item.
  if (h == static_cast<uint16_t>(t.window)) {
    t.shown = 0;
    t.window = 0;
    t.press_hit = -1;
    t.action.item = -1;
  }
}

}  // namespace

// Compares without regard to the case of a to z; other characters must be identical. Both strings
// have to end together, so "hlp" equals "HLP" but not "HLPX".
bool m68_replica_same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Reads up to the NUL or the buffer's end. Unterminated or unreadable text yields an empty string
// and 0, never a partial one. size must be at least 1, since the first byte is written on failure.
int32_t m68_replica_read_string(FarPtr at, char* out, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    int32_t ok = 0;
    out[i] = static_cast<char>(m68_read8(m68_far_add(at, static_cast<uint16_t>(i)), &ok));
    if (ok == 0) break;
    if (out[i] == '\0') return 1;
  }
  out[0] = '\0';
  return 0;
}

// Handle 0 marks a free slot, so searching for it would return an unused one; it is refused at the
// start.
M68ReplicaWindow* m68_replica_find_window(M68ReplicaModule* m, uint16_t window) {
  if (m == nullptr || window == 0) return nullptr;
  for (M68ReplicaWindow& w : m->track.windows)
    if (w.window == window) return &w;
  return nullptr;
}

// Creates the target on first use, so canvases for deep nesting cost nothing until that depth is
// reached. Returns 0 when it cannot be created or the capture fails.
int32_t m68_replica_capture_into(M68ReplicaState* s, M68Canvas* target, M68Canvas* source) {
  if (s == nullptr || target == nullptr) return 0;
  if (target->pixels == nullptr &&
      (s->art.edition == nullptr || m68_canvas_create(s->art.edition, target, kM68ScreenWidth, kM68ScreenHeight) == 0))
    return 0;
  return m68_canvas_capture_centred(target, source, 0);
}

void m68_replica_draw_text(M68Canvas* canvas, const M68Font* font, const char* text, int32_t x, int32_t y,
                           int32_t colour) {
  if (text == nullptr) return;
  m68_canvas_draw_text(canvas, font, static_cast<int16_t>(x), static_cast<int16_t>(y), text,
                       static_cast<int32_t>(std::strlen(text)), static_cast<uint8_t>(colour), 7, 0);
}

// Points track.current at this state, which the window events use to reach the canvases; the rest
// of the tracker is not cleared here. The dialog and window backdrops are not made here but when a
// dialog opens.
int32_t m68_replica_init(M68Edition*, void* context, const EditionSource* source) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || source == nullptr) return 0;
  M68ReplicaState& s = m->state;
  std::memset(&s, 0, sizeof s);
  s.source = source;
  m->track.current = &s;
  if (m68_map_art_load(&s.art, source) == 0) return 0;
  const M68Edition* e = s.art.edition;
  for (M68Canvas* c : {&s.canvas, &s.backdrop, &s.fade_from, &s.menu_backdrop})
    if (m68_canvas_create(e, c, kM68ScreenWidth, kM68ScreenHeight) == 0) return 0;
  m68_canvas_set_palette(&s.backdrop, s.art.sp256->palette);
  for (M68Canvas& c : s.list_backdrops)
    if (m68_canvas_create(e, &c, kM68ScreenWidth, kM68ScreenHeight) == 0) return 0;
  return 1;
}

// The tracker stays in place after the state is gone, so its pointer to the state is dropped as
// well. A pointer to some other state is left alone.
void m68_replica_release(void* context) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr) return;
  M68ReplicaState& s = m->state;
  for (M68Canvas* c : {&s.canvas, &s.backdrop, &s.fade_from, &s.menu_backdrop, &s.entry_backdrop, &s.spare_canvas})
    m68_canvas_free(c);
  for (M68Canvas& c : s.dialog_backdrops) m68_canvas_free(&c);
  for (M68Canvas& c : s.window_backdrops) m68_canvas_free(&c);
  for (M68Canvas& c : s.list_backdrops) m68_canvas_free(&c);
  std::memset(&s, 0, sizeof s);
  if (m->track.current == &s) m->track.current = nullptr;
}

// Forgets the followed calls and windows but keeps current over the memset, as the canvases are
// still reachable through it alone here. The pictures saved for single dialogs and windows are
// freed, since the slots that used them are now empty.
void m68_replica_reset(void* context) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr) return;
  M68ReplicaTrack& t = m->track;
  M68ReplicaState* current = t.current;
  std::memset(&t, 0, sizeof t);
  t.current = current;
  // Zero is a meaningful value in these four fields, so none has to be written as -1 after the
  // memset.
  t.action.item = t.press_hit = t.stack_result = t.research_target = -1;
  if (current == nullptr) return;
  current->shown_window = 0;
  current->chosen_canvas = nullptr;
  current->map_menus = current->cache_kept = 0;
  for (M68Canvas& c : current->dialog_backdrops) m68_canvas_free(&c);
  for (M68Canvas& c : current->window_backdrops) m68_canvas_free(&c);
  if (current->art.sp256 != nullptr) {
    m68_canvas_set_palette(&current->backdrop, current->art.sp256->palette);
    m68_canvas_fill(&current->backdrop, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0);
  }
}

// Stores values that m68_replica_update and m68_replica_draw_box read, so they have to be set
// before the update they are meant for.
void m68_replica_frame_fields(void* context, uint16_t shown_window, M68Canvas* chosen, int32_t map_menus) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr) return;
  m->state.shown_window = static_cast<int16_t>(shown_window);
  m->state.chosen_canvas = chosen;
  m->state.map_menus = map_menus;
}

// Keeps one depth counter for each kind of nested call: an entry stores its data at the old depth
// and raises it, an exit lowers it. The window events and the drawing read these counters to learn
// which call a window belongs to, so entries and exits must both be counted even beyond
// kM68ReplicaLevels.
void m68_replica_on_call(void* context, const CallEvent* e, M68Canvas* shown) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || e == nullptr) return;
  M68ReplicaTrack& t = m->track;
  M68ReplicaState& s = m->state;
  const bool entry = e->phase == 1, exit = e->phase == 2;
  switch (e->hook) {
    case kHookShowTextDialog:
      if (entry) {
        const int32_t level = t.text_dialog_depth++;
        if (level < kM68ReplicaLevels) {
          t.text_dialog_x[level] = rem_arg16s(e, 2);
          t.text_dialog_y[level] = rem_arg16s(e, 3);
          t.text_dialog_site[level] = e->return_address;
        }
      } else if (exit) {
        rem_fall(&t.text_dialog_depth);
      }
      break;
    case kHookGR_DialogOpen:
      if (entry) {
        const int32_t d = t.dialog_depth++;
        if (d < kM68ReplicaLevels) {
          // The picture is kept by depth for the window that is about to be created, and also
          // becomes the common backdrop for boxes without one of their own.
          m68_replica_capture_into(&s, &s.dialog_backdrops[d], shown);
          m68_canvas_capture_centred(&s.backdrop, &s.dialog_backdrops[d], 0);
        }
        // Ties the note to the dialog level just opened, so that rem_dialog_created can recognise
        // the note's window. The depth has been raised already, so the level counts from 1 and 0
        // means no dialog.
        if (e->return_address == kM68RetShowTextNoteDialog03C7 && t.note_depth >= 1 &&
            t.note_depth <= kM68ReplicaLevels)
          t.note_dialog_level[t.note_depth - 1] = t.dialog_depth;
      } else if (exit && t.dialog_depth > 0) {
        // Any note tied to the closing level is untied before the depth drops; otherwise the next
        // dialog at this depth would pass for the note's.
        for (int32_t i = 0; i < t.note_depth && i < kM68ReplicaLevels; ++i)
          if (t.note_dialog_level[i] == t.dialog_depth) t.note_dialog_level[i] = 0;
        --t.dialog_depth;
      }
      break;
    case kHookPromptCityName:
      if (entry) {
        // Only the outermost prompt saves the picture; a nested one would save it with the first
        // box already in it.
        if (t.entry_depth == 0) {
          t.entry_cache_valid = 0;
          t.entry_backdrop_ok =
              shown != nullptr && shown->pixels != nullptr && m68_canvas_clone(&s.entry_backdrop, shown) != 0 ? 1 : 0;
        }
        ++t.entry_depth;
      } else if (exit) {
        rem_fall(&t.entry_depth);
        if (t.entry_depth == 0) t.entry_backdrop_ok = s.cache_kept = t.shown = 0;
      }
      break;
    case kHookShowLeaderMessage:
      if (entry) {
        ++t.leader_depth;
        if (e->return_address == kRemRetHoldAudience) t.audience_leader_depth = t.leader_depth;
      } else if (exit) {
        // Compared before the depth is lowered, so that the audience ends with its own message and
        // not with one nested inside.
        if (t.leader_depth == t.audience_leader_depth) t.audience_leader_depth = 0;
        rem_fall(&t.leader_depth);
      }
      break;
    case kHookMenuZ:
      if (entry) {
        rem_read_menu(m, e, shown);
      } else if (exit) {
        rem_fall(&t.menu_depth);
        // After the decrement menu_depth is the index of the level that just ended. Clearing it
        // also sets live and parsed to 0, so a later menu at this level is not drawn from old
        // data.
        if (t.menu_depth < kM68ReplicaLevels) std::memset(&t.menus[t.menu_depth], 0, sizeof t.menus[0]);
        t.shown = 0;
        t.press_hit = t.action.item = -1;
      }
      break;
    case kHookIsKeyPending:
      if (entry && e->return_address == kM68RetMenuZ0AA5 && t.menu_depth >= 1 && t.menu_depth <= kM68ReplicaLevels)
        rem_refresh_menu(t.menus[t.menu_depth - 1]);
      break;
    case kHookCustomizeWorldDialog:
      if (entry) {
        ++t.world_depth;
        t.world_choices = m68_game_reads.call_arg32(*e, 0);
        t.choice = 1;
        rem_capture_shown(m, shown);
      } else if (exit) {
        rem_fall(&t.world_depth);
        t.shown = 0;
        t.action.item = -1;
      }
      break;
    case kHookCompleteResearch:
      if (entry) {
        // As with the city prompt, only the outermost call saves the backdrop.
        if (t.research_depth == 0) rem_capture_shown(m, shown);
        ++t.research_depth;
        t.research_arg = rem_arg16s(e, 0);
        t.research_wait = t.fade_running = 0;
      } else if (exit) {
        rem_fall(&t.research_depth);
        t.research_wait = t.fade_running = 0;
      }
      break;
    case kHookWaitForKeyOrClick:
      if (entry && t.research_depth > 0 && e->return_address == kRemRetCompleteResearchWait) t.research_wait = 1;
      if (exit) t.research_wait = 0;
      break;
    case kHookShowUnitStackDialog:
      if (entry) {
        t.stack_arg0 = rem_arg16s(e, 0);
        t.stack_arg1 = rem_arg16s(e, 1);
        t.stack_result = -1;
        rem_capture_shown(m, shown);
      }
      break;
    case kHookDrawUnitStackList:
      // The function's 16-bit result is in AX only at the moment of return, so it has to be read
      // at the exit.
      if (exit) t.stack_result = static_cast<int16_t>(m68_game_reads.reg_ax());
      break;
    case kHookShowTextNoteDialog:
      if (entry) {
        const int32_t n = t.note_depth++;
        if (n < kM68ReplicaLevels) {
          M68ReplicaNote& note = t.notes[n];
          std::memset(&note, 0, sizeof note);
          // Links left by an earlier note at this level must go before the new note opens its
          // dialog.
          t.note_dialog_level[n] = 0;
          t.note_window[n] = 0;
          // Three far pointers, each two words long, hence arguments 0, 2 and 4. An unreadable one
          // leaves an empty string.
          m68_replica_read_string(m68_game_reads.call_arg32(*e, 0), note.name, sizeof note.name);
          m68_replica_read_string(m68_game_reads.call_arg32(*e, 2), note.topic, sizeof note.topic);
          m68_replica_read_string(m68_game_reads.call_arg32(*e, 4), note.title, sizeof note.title);
          note.kind = rem_note_kind(e, note.name);
        }
        rem_capture_shown(m, shown);
      } else if (exit) {
        rem_fall(&t.note_depth);
        if (t.note_depth < kM68ReplicaLevels) {
          t.note_dialog_level[t.note_depth] = 0;
          t.note_window[t.note_depth] = 0;
        }
      }
      break;
    case kHookTextBoxSetup:
      if (entry) rem_store_text(m, e);
      break;
    default:
      break;
  }
}

void m68_replica_on_message(void* context, const WindowEvent* e) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr || e == nullptr) return;
  M68ReplicaTrack& t = m->track;
  switch (e->kind) {
    case kWinEvCreated:
      // A new window may get the handle of an old one, which must not then be taken for a note's
      // window.
      for (int16_t& w : t.note_window)
        if (static_cast<uint16_t>(w) == e->handle) w = 0;
      break;
    case kWinEvMenuTracking:
      // m68_replica_update compares this count with its stamp to learn whether the menus changed
      // since the last frame.
      ++t.menu_events;
      break;
    case kWinEvDialogCreated:
      rem_dialog_created(m, e);
      break;
    case kWinEvDestroyed:
      rem_window_destroyed(m, e->handle);
      break;
    case 21:
      if (e->handle != 0 && e->handle == static_cast<uint16_t>(t.window)) ++t.draw_count;
      break;
    case kWinEvEdit:
      if (e->value.value == 2) {
        // Waits for the event of the edit control, id 103 in a dialog of template 137. Until
        // edit_seen is set, m68_replica_draw_box does not draw the city name prompt.
        W16WindowInfo info{};
        if (m68_game_reads.window_info(e->handle, &info) != 0 && info.id == 103 &&
            m68_replica_same_text(info.class_name, "EDIT")) {
          M68ReplicaWindow* parent = m68_replica_find_window(m, info.parent);
          if (parent != nullptr && parent->template_id == 137) parent->edit_seen = 1;
        }
      }
      break;
    default:
      break;
  }
}

// Picks the box for window w, in order: a live menu on it, a message box, then the followed dialog
// by its template. It sets box before drawing and stores the drawing function's result in shown,
// which it also returns; 0 means nothing is drawn for this window.
int32_t m68_replica_draw_box(M68ReplicaModule* m, uint16_t w) {
  M68ReplicaTrack& t = m->track;
  M68ReplicaState& s = m->state;
  if (w == static_cast<uint16_t>(s.shown_window)) return 0;
  const int32_t d = t.menu_depth - 1;
  // parsed means the text was read, live means the last poll found the controls. Both are needed,
  // and only the innermost menu is considered.
  if (d >= 0 && d < kM68ReplicaLevels && t.menus[d].parsed != 0 && t.menus[d].live != 0 && t.menus[d].window == w) {
    t.menu_shown = d;
    t.box = kM68BoxChoices;
    t.choice = t.menus[d].selected;
    return t.shown = m68_replica_draw_choices(m);
  }
  W16WindowInfo info{};
  static W16MsgBoxInfo content;
  if (m68_game_reads.window_info(w, &info) != 0 && m68_replica_same_text(info.class_name, "#MsgBox") &&
      m68_game_reads.dialog_content(w, &content) != 0) {
    M68ReplicaWindow* slot = m68_replica_find_window(m, w);
    // A message box may have no slot yet, so one is made the first time it is drawn. Its
    // background is captured only then: a later capture could already contain the box.
    if (slot == nullptr) {
      for (M68ReplicaWindow& free_slot : t.windows) {
        if (free_slot.window == 0) {
          slot = &free_slot;
          break;
        }
      }
      if (slot == nullptr) return 0;
      std::memset(slot, 0, sizeof *slot);
      slot->window = w;
      slot->own_backdrop = m68_replica_capture_into(&s, &s.window_backdrops[slot - t.windows],
                                                    s.chosen_canvas != nullptr ? s.chosen_canvas : &s.backdrop);
    }
    t.box = kM68BoxDialog;
    return t.shown = m68_replica_draw_message_box(m, &content, slot);
  }
  M68ReplicaWindow* slot = m68_replica_find_window(m, w);
  if (slot == nullptr) return 0;
  switch (slot->template_id) {
    case 143:
      // The template alone is not enough here: the box needs data gathered at the entry of the
      // game's call, so it is drawn only while that call is running. The research windows below
      // are held to the same rule.
      if (t.world_depth <= 0) return 0;
      t.box = kM68BoxWorld;
      return t.shown = m68_replica_draw_world_custom(m, slot);
    case 146:
    case 147:
      if (t.research_depth <= 0) return 0;
      t.box = kM68BoxResearch;
      return t.shown = m68_replica_draw_research(m, slot);
    case 141:
      if (t.stack_arg1 < 0) return 0;
      t.box = kM68BoxStack;
      return t.shown = m68_replica_draw_unit_stack(m, slot);
    // These templates get no box from this scene, apart from the menus on them that were handled
    // above.
    case 129: case 130: case 136: case 140: case 142: case 145: case 148:
      return 0;
    case 137:
      // Outside PromptCityName a window of this template falls through to the ordinary dialog
      // drawing.
      if (t.entry_depth > 0) {
        if (slot->edit_seen == 0) return 0;
        t.box = kM68BoxDialog;
        return t.shown = m68_replica_draw_text_entry(m, slot);
      }
      break;
    default:
      break;
  }
  t.box = kM68BoxDialog;
  return t.shown = m68_replica_draw_dialog(m, slot);
}

// Runs once a frame. With menus open it draws them over a saved picture of what lies beneath;
// otherwise it leaves the choice to m68_replica_draw_box.
int32_t m68_replica_update(void* context, uint64_t) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  if (m == nullptr) return 0;
  M68ReplicaTrack& t = m->track;
  const uint16_t w = m68_game_reads.active_window();
  // Has to be worked out before the next line clears box. It is true when the last frame showed
  // menus on this same window and no menu event came since, so the saved picture beneath can be
  // used again.
  const bool keep = t.box == kM68BoxMenus && w == static_cast<uint16_t>(t.window) && t.menu_events == t.menu_stamp;
  t.box = t.shown = t.hit_count = t.edit = 0;
  M68ReplicaState& s = m->state;
  // cache_kept lasts a single frame: unless the drawing sets it again, the next update discards
  // the text entry cache.
  if (s.cache_kept == 0) t.entry_cache_valid = 0;
  s.cache_kept = 0;
  if (s.source == nullptr || m68_window_is_active(w) == 0) return 0;
  // A press or an action belongs to the window it began on and is dropped when another becomes
  // active.
  if (w != static_cast<uint16_t>(t.window)) {
    t.press_hit = t.action.item = -1;
    t.window = static_cast<int16_t>(w);
  }
  static W16MenuState menus;
  if (m68_game_reads.menu_state(&menus) != 0 && menus.open_count >= 1 && menus.open_count <= 7) {
    // With map_menus at 1, a single open menu holding an item with one of the five names is not
    // drawn here; the window gets its normal box instead.
    if (s.map_menus == 1 && menus.open_count == 1 && menus.levels[1].system_menu == 0) {
      CoreMenuItem item{};
      if (m68_menu_find_item(&menus, &item) != 0) {
        for (int32_t k = 0; k < 5; ++k)
          if (std::strcmp(item.label, m68_menu_name(k)) == 0) return m68_replica_draw_box(m, w);
      }
    }
    if (!keep) {
      M68Canvas* from = s.chosen_canvas;
      // Without a chosen canvas the box under the menus is drawn first and then captured from this
      // module's canvas. The hit areas and edit state from that drawing are cleared below, since
      // the menus now lie on top.
      if (from == nullptr) {
        if (m68_replica_draw_box(m, w) == 0) return 0;
        from = t.shown == 1 && t.current == &s ? &s.canvas : nullptr;
      }
      if (m68_canvas_capture_centred(&s.menu_backdrop, from, 1) == 0) return 0;
      t.hit_count = t.edit = 0;
      s.cache_kept = 0;
    }
    t.menu_stamp = t.menu_events;
    t.box = kM68BoxMenus;
    return t.shown = m68_replica_draw_menus(m, &menus);
  }
  return m68_replica_draw_box(m, w);
}

M68Canvas* m68_replica_canvas(void* context) {
  M68ReplicaModule* m = static_cast<M68ReplicaModule*>(context);
  // The canvas is offered only when this frame's drawing returned exactly 1 and the tracker still
  // points at this module's state.
  if (m == nullptr || m->track.shown != 1 || m->track.current != &m->state) return nullptr;
  return &m->state.canvas;
}
int32_t m68_replica_box_open(const void* context) {
  const M68ReplicaModule* m = static_cast<const M68ReplicaModule*>(context);
  return m != nullptr && m->track.shown == 1 && m->track.box == kM68BoxMenus ? 1 : 0;
}
int32_t m68_replica_hides_pointer(const void* context) {
  const M68ReplicaModule* m = static_cast<const M68ReplicaModule*>(context);
  return m != nullptr && m->track.box == kM68BoxResearch ? 1 : 0;
}

// Breaks text into lines no wider than width and returns their number. With room for 6 characters
// "red green" overflows at "red gre", is cut at the space, and gives "red" and "green". Text
// beyond kM68WrapLines lines is dropped.
int32_t m68_replica_wrap_text(const M68Edition* edition, const M68Font* font, const char* text, M68WrapLines* lines,
                              int32_t width) {
  if (lines == nullptr) return 0;
  std::memset(lines, 0, sizeof *lines);
  if (text == nullptr || text[0] == '\0') return 0;
  int32_t count = 0;
  char line[kM68WrapLineSize];
  int32_t length = 0;
  auto emit = [&](const char* from, int32_t n) {
    std::memcpy(lines->line[count], from, static_cast<size_t>(n));
    lines->line[count][n] = '\0';
    ++count;
  };
  for (const char* p = text; *p != '\0' && count < kM68WrapLines; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c == '\r' || c == '\n') {
      // A carriage return with a line feed is one break. Two breaks in a row emit an empty line,
      // so blank lines survive.
      if (c == '\r' && p[1] == '\n') ++p;
      emit(line, length);
      length = 0;
      continue;
    }
    if (c < 32) c = ' ';
    // Spaces at the start of a line are dropped, so indentation in the text is lost. Other control
    // characters, tabs included, were turned into spaces just before.
    if (c == ' ' && length == 0) continue;
    // The line buffer is full, so it is emitted as it stands, without looking for a space. This
    // may have been the last line allowed, hence the second test of count.
    if (length == kM68WrapLineSize - 2) {
      emit(line, length);
      length = 0;
      if (count >= kM68WrapLines) break;
    }
    line[length++] = static_cast<char>(c);
    if (m68_text_width(edition, font, line, length) > width) {
      int32_t cut = length - 1;
      while (cut > 0 && line[cut] != ' ') --cut;
      // Without a space the word is split before its last character. A single character wider than
      // the line is emitted alone; with a cut of 0 the line would never get shorter.
      if (cut <= 0) cut = length - 1 > 0 ? length - 1 : 1;
      emit(line, cut);
      // The spaces at the cut are skipped and the rest moves to the front, where the next
      // characters are added to it.
      int32_t rest = cut;
      while (rest < length && line[rest] == ' ') ++rest;
      std::memmove(line, line + rest, static_cast<size_t>(length - rest));
      length -= rest;
    }
  }
  if (length > 0 && count < kM68WrapLines) emit(line, length);
  return count;
}

// Puts a mark column before the text: '^' for a checked item (flag 0x0008), otherwise a space; an
// item that opens a submenu (0x0010) ends in " >". A checked "Sound" gives "^Sound", an unchecked
// "World" with a submenu " World >". The result is snprintf's length, which can exceed size when
// the label was cut.
int32_t m68_replica_item_label(char* out, int32_t size, const CoreMenuItem* item) {
  if (out == nullptr || size <= 0 || item == nullptr) return 0;
  char text[256];
  m68_replica_convert_text(text, sizeof text, item->label);
  return std::snprintf(out, static_cast<size_t>(size), "%c%s%s", (item->flags & 0x0008) != 0 ? '^' : ' ', text,
                       (item->flags & 0x0010) != 0 ? " >" : "");
}

// ---- the dialog replica's screen, scene 18 (its status-text name keeps "remaining dialogs")
M68ReplicaModule* m68_replica_module(M68Edition* edition) {
  return edition != nullptr ? static_cast<M68ReplicaModule*>(m68_core(edition)->states[kM68SceneDialogReplica]) : nullptr;
}

// Brought up by the game's GR_DialogOpen.
constexpr M68Screen kM68DialogReplicaScreen = {
    .name = "remaining dialogs",
    .state_size = sizeof(M68ReplicaModule),
    .init = m68_replica_init,
    .release = m68_replica_release,
    .reset = m68_replica_reset,
    .update = m68_replica_update,
    .canvas = m68_replica_canvas,
    .on_message = m68_replica_on_message,
    .on_call = m68_replica_on_call,
    .hides_pointer = m68_replica_hides_pointer,
    .box_open = m68_replica_box_open,
    .list_open = m68_replica_list_open,
    .wants_input = m68_replica_wants_input,
    .input = m68_replica_input,
    .idle_input = m68_replica_poll_input,
    .press_target = m68_replica_press_target,
    .route_press = m68_replica_route_press,
    .press_clear = m68_replica_press_clear,
    .frame_fields = m68_replica_frame_fields,
};
