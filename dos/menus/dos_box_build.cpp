// A bound dialog description becomes a box: its position, the game's message and choices laid into
// a box content, placed by the call place's tag and shown; and what the game's window events do
// to the descriptions and their boxes (closing, unbinding, marking, the advisor box held on).
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_box_text.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_screen_replay.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"

namespace {

// Window events enter through dos_descriptions_message, which closes, covers or marks what belongs
// to the window and then runs dos_descriptions_pass. dos_description_build_box turns one bound
// description into a menu record, and dos_preskin_build_box shows that record and stores how the
// box is to follow its window. The parts share engine->descriptions, where window 0 means unbound,
// and engine->boxes. The advisor's hold starts in state 1 or 2 with its window set, and goes to 3
// when the box is held or to 0 when it is dropped.
constexpr uint16_t kBuildFirstChoice = 500, kBuildLastChoice = 520;
constexpr int32_t kBuildChoices = kBuildLastChoice - kBuildFirstChoice + 1;
constexpr uint8_t kBuildTagScience = 16, kBuildTagAdvisor = 17, kBuildTagSale = 18;
constexpr uint8_t kBuildSourceKeyed = 5;
constexpr int16_t kBuildLeaderTemplate = 142;
constexpr uint8_t kBuildMatchKeyed = 1, kBuildMatchOther = 2;
constexpr uint8_t kBuildKindMenu = 1, kBuildKindMsgbox = 2, kBuildKindHeld = 3;
constexpr int16_t kBuildTextTemplate = 136, kBuildListTemplate = 145;
constexpr uint8_t kBuildAnchorStatus = 2;

// The DOS program's own wording of the description's question, by its call place's tag: 0 none
// (the game's text), 5 a keyed DOS text, else the tag. lines gets a discovery's listed lines.
uint8_t build_text_source(const DosDialogDescription* d, size_t message, char* const choices[], int32_t count,
                          DosBoxText* out, int32_t* lines) {
  const int32_t t = d->tag;
  const int32_t len = static_cast<int32_t>(message);
  *lines = -1;
  // The tries run in a fixed order and the first that succeeds decides. The science text needs
  // choices and the discovery text needs none.
  if (t == kBuildTagScience && count > 0 && dos_box_science_text(d->text, len, choices, count, out)) return t;
  if (t == kBuildTagAdvisor && count == 0 && dos_box_discovery_text(d->text, len, out, lines)) return t;
  *lines = -1;
  // The reset of lines just above drops a value that a failed discovery try may have left.
  if (t == kBuildTagSale && dos_box_sale_text(d->text, len, choices, count, out)) return t;
  if ((t == 0 || t == 2) && d->captured_length != 0 && d->captured_length <= sizeof d->text) {
    // What follows the captured part is scanned with a bound, because the text may fill its array
    // without a closing zero.
    const char* rest = d->text + d->captured_length;
    size_t n = 0;
    while (d->captured_length + n < sizeof d->text && rest[n] != 0) ++n;
    // A "_" in the rest rules out the keyed text, since the message ends at the first one.
    if (std::memchr(rest, '_', n) == nullptr &&
        dos_box_keyed_text(&d->capture, rest, static_cast<int32_t>(n), count, out))
      return kBuildSourceKeyed;
  }
  // Tags 16 to 18 have their own texts above and never reach the table. Tag 2 can, when its keyed
  // try fails.
  if (t != 0 && (t < kBuildTagScience || t > kBuildTagSale) && count > 0 &&
      dos_box_table_text(t, choices, count, out))
    return t;
  return 0;
}

void build_unbind(DosEngine* e, uint16_t window) {
  DosDescriptionState& s = e->descriptions;
  for (int32_t i = 0; i < s.count; ++i)
    if (s.descriptions[i].window == window) s.descriptions[i].window = 0;
}

// The box B of the advisor's dialog stays up as the held advisor box once the dialog went.
void build_hold_advisor(DosEngine* e, DosBoxRecord* b) {
  DosAdvisorHold& a = e->descriptions.advisor;
  ++a.held;
  a.state = 3;
  a.exit_seen = 0;
  // At most one box may carry the advisor key, so an earlier held box is freed before this one
  // takes the key.
  for (DosBoxRecord& other : e->boxes.records)
    if (&other != b && other.in_use && other.content.key == kDosAdvisorBoxKey) dos_preskin_box_free(e, &other);
  // The overlay is registered under the old key and must go before the key changes, or nothing
  // would refer to it any more.
  if (b->layer != 0) dos_overlay_remove(e, b->content.key, b->layer);
  b->content.key = kDosAdvisorBoxKey;
  b->content.kind = kBuildKindHeld;
  // With its window gone the box cannot ask for a replay anchor. Free floating sends it to the
  // status window path of dos_preskin_follow_anchors instead.
  b->free_floating = 1;
  b->follows_replay_anchor = 0;
  // A box already on layer 2 is only placed again under its new key, while one on another layer is
  // rendered anew.
  if (b->layer != 2) {
    dos_preskin_box_render(e, b, 0);
  } else if (dos_preskin_box_place(e, b) == 0) {
    dos_stats_note_held(e, b);
  }
}

// The game's window W went away (destroyed or hidden): its box closes, or is held as the advisor
// box, and the descriptions bound to it are unbound.
void build_close(DosEngine* e, uint16_t w) {
  DosAdvisorHold& a = e->descriptions.advisor;
  DosBoxRecord* b = dos_preskin_box_of(e, w);
  // The test for zero keeps an event without a window from matching the cleared a.window.
  if (w != 0 && w == a.window && (a.state == 1 || a.state == 2)) {
    // State 2 means dos_preskin_input_pending has already handed out the Enter, so the box is held
    // even when this instance is no longer the shown one.
    const bool hold = a.state == 2 || dos_is_shown_instance(e) != 0;
    a.window = 0;
    if (hold && b != nullptr) {
      build_hold_advisor(e, b);
    } else {
      a.state = 0;
      if (b != nullptr) dos_preskin_box_free(e, b);
    }
  } else if (b != nullptr) {
    dos_preskin_box_free(e, b);
  }
  // Runs on each path, held box or not, because the handle no longer stands for a live dialog.
  build_unbind(e, w);
  dos_cover_release(e, 0, w, 0);
}

// A MenuZ choice destroyed takes its dialog's following box with it before the dialog itself goes.
void build_close_choice(DosEngine* e, uint16_t parent) {
  DosBoxRecord* b = parent != 0 ? dos_preskin_box_of(e, parent) : nullptr;
  // Boxes that do not follow an anchor stay until their own dialog closes.
  if (b == nullptr || b->content.kind != kBuildKindMenu || !b->follows_replay_anchor) return;
  dos_preskin_box_free(e, b);
  build_unbind(e, parent);
}

// A text dialog of the game's two templates shown as a DOS box keeps the core's picture under it.
void build_cover_text_dialog(DosEngine* e, const W16WindowInfo* info) {
  constexpr uint8_t kDialogKind = 2, kBoxClass = 3;
  const DosScreenStack& stack = e->screens;
  for (int32_t i = 0; i < stack.count; ++i) {
    const DosScreenEntry& entry = stack.entries[i];
    const DosScreenDef* def = entry.definition;
    if (def == nullptr || entry.window != info->hwnd || def->kind != kDialogKind || def->screen_class != kBoxClass)
      continue;
    // The first matching dialog entry for the window decides, and the search ends there even when
    // its template is neither of the two.
    if (def->template_id == kBuildTextTemplate || def->template_id == kBuildListTemplate)
      dos_preskin_cover_window(e, info);
    return;
  }
}

// The focus moved to a control: the message boxes' items standing for it take the highlight. A
// message box's items carry its buttons' ids, so a button of the box's window is found by its id.
void build_focus(DosEngine* e, uint16_t window) {
  if (window == 0) return;
  W16WindowInfo info{};
  // Without window information the focus can still match an item whose id is the window handle
  // itself.
  const bool known = core_window_info(window, &info) != 0;
  for (DosBoxRecord& b : e->boxes.records) {
    if (!b.in_use || b.content.kind != kBuildKindMsgbox) continue;
    for (int32_t k = 0; k < b.content.item_count && k < kDosMenuRecordRows; ++k) {
      const uint16_t id = static_cast<uint16_t>(b.content.ids[k]);
      const bool button = known && info.parent == b.content.key && id != 0 && info.id == id;
      if (id == window || button) dos_preskin_select_row(e, b.content.key, k);
    }
  }
}

}  // namespace

// Fixes the position of the two tagged boxes and leaves the record alone for other tags. The
// advisor box keeps its bottom edge while its top moves with the number of lines: 5 lines give y =
// 168 - 8 * 5 = 128.
void dos_preskin_place_by_tag(const DosDialogDescription* d, DosMenuRecord* r, int32_t lines) {
  constexpr int16_t kScienceX = 80, kScienceY = 64;
  constexpr int32_t kAdvisorBottom = 168, kAdvisorRow = 8;
  if (d->tag == kBuildTagScience) {
    r->x = kScienceX;
    r->y = kScienceY;
  } else if (d->tag == kBuildTagAdvisor) {
    int32_t n = lines;
    // A negative count means the caller has none, so the carriage returns in the game's text are
    // counted instead.
    if (n < 0) {
      n = 0;
      for (size_t i = 0; i < sizeof d->text && d->text[i] != 0; ++i) n += d->text[i] == '\r';
    }
    r->font = 2;
    r->x = 8;
    r->y = static_cast<int16_t>(kAdvisorBottom - kAdvisorRow * n);
  }
}

void dos_preskin_build_box(DosEngine* engine, const DosMenuRecord* content, int16_t template_id, uint8_t anchor_mode,
                           uint16_t given_x, int16_t given_y) {
  // Message boxes and the two text templates follow their window. Other boxes are shown without an
  // anchor.
  const bool follows = content->kind == kBuildKindMsgbox || template_id == kBuildTextTemplate ||
                       template_id == kBuildListTemplate;
  DosBoxAnchor anchor;
  std::memset(&anchor, 0, sizeof anchor);
  int32_t origin[3] = {0, 0, 0};
  const bool anchored =
      follows && dos_replay_anchor(engine, content->key, &anchor, anchor_mode, given_x, given_y, origin) != 0;
  // When showing fails nothing is recorded, so an earlier box keeps its old follow settings.
  if (dos_preskin_show(engine, content, anchored ? &anchor : nullptr) != 0) return;
  DosBoxRecord* box = dos_preskin_box_of(engine, content->key);
  if (box == nullptr) return;
  // follow_replay asks for the anchor again with this mode and position, so they must be the ones
  // used here.
  box->follows_replay_anchor = follows ? 1 : 0;
  box->template_id = template_id;
  box->anchor_mode = anchor_mode;
  box->given_x = given_x;
  box->given_y = given_y;
  if (box->layer == 2) dos_stats_note_abox(engine, box, origin);
}

void dos_description_build_box(DosEngine* engine, DosDialogDescription* d) {
  const uint16_t k = d->window;
  int16_t x = static_cast<int16_t>(d->position_given ? d->x : static_cast<int16_t>(d->arg4));
  int16_t y = static_cast<int16_t>(d->position_given ? d->y : static_cast<int16_t>(d->arg5));
  // A remembered position replaces both values. Without one, x and y keep what was set above, as
  // dos_box_position_of writes only on a match.
  const bool remembered = dos_box_position_of(engine, k, &x, &y) != 0;
  DosMenuRecord r;
  dos_menu_record_init(&r, static_cast<int16_t>(k), kBuildKindMenu, x, y);
  // Over a leader screen the box takes the leader's font in rows of 8, and the leader screen's own
  // dialog goes into its slot there.
  int32_t leader_font = 0;
  if (dos_leader_current(engine, &leader_font)) {
    r.font = static_cast<uint8_t>(leader_font);
    r.short_rows = 1;
  }
  if (d->template_id == kBuildLeaderTemplate && dos_leader_slot_pos(engine, k, &r.x, &r.y)) r.free_position = 1;

  // The game's message: the text up to its first "_".
  size_t message = 0;
  while (message < sizeof d->text && d->text[message] != 0 && d->text[message] != '_') ++message;

  // The choices: the window's controls 500 to 520, by their ids.
  static_assert(kBuildChoices <= kDosMenuRecordItems);
  // Indexed by control id and not by sibling order, so the choices come out in id order whatever
  // order the core lists the windows in.
  W16WindowInfo children[kBuildChoices];
  uint8_t stored[kBuildChoices] = {};
  int32_t count = 0;
  for (uint16_t c = core_first_child(k); c != 0; c = core_next_sibling(c)) {
    W16WindowInfo info{};
    if (!core_window_info(c, &info) || info.id < kBuildFirstChoice || info.id > kBuildLastChoice) continue;
    const int32_t slot = info.id - kBuildFirstChoice;
    children[slot] = info;
    stored[slot] = 1;
    // The count is the highest slot plus one and may span gaps: controls 500 and 503 give count 4
    // with 2 choices stored.
    if (slot + 1 > count) count = slot + 1;
  }
  int32_t choices = 0;
  for (int32_t i = 0; i < count; ++i) choices += stored[i];
  // A description matched before with items but now without controls is left as it is, so its
  // choices do not vanish from the box.
  if (choices == 0 && d->match_kind == kBuildMatchKeyed && d->item_count > 0) {
    // A keyed box waits for its choices.
    d->rebuild = 0;
    return;
  }

  char* choice_texts[kBuildChoices];
  // Packs the stored slots together, so the text sources see consecutive choices. The pointers
  // lead into children, which must stay in place until the texts are built.
  for (int32_t i = 0, k = 0; i < count; ++i)
    if (stored[i]) choice_texts[k++] = children[i].text;
  DosBoxText built;
  int32_t lines = -1;
  const uint8_t source = build_text_source(d, message, choice_texts, choices, &built, &lines);
  // The line count belongs to the DOS wording. With the game's own text, -1 makes the placing
  // count that text's lines.
  dos_preskin_place_by_tag(d, &r, source != 0 ? lines : -1);
  if (source != 0)
    dos_menu_wrap_text(&r, built.text, static_cast<size_t>(built.length), 0);
  else
    dos_menu_wrap_text(&r, d->text, message, 1);
  int32_t items = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!stored[i]) continue;
    const W16WindowInfo& c = children[i];
    const uint64_t rect = dos_box_pack_rect(&c.window_rect);
    const char* text = source != 0 ? built.choice[items] : c.text;
    if (dos_menu_add_item(&r, text, std::strlen(text), source == 0, static_cast<int16_t>(c.hwnd), &rect,
                          static_cast<int16_t>(i), c.enabled ? 0 : 1) >= 0)
      ++items;
  }
  r.selected = d->row;
  d->rebuild = 0;
  // With neither lines nor items there is nothing to show, so a box left from an earlier build is
  // closed too.
  if (r.line_count + r.item_count == 0) {
    dos_preskin_box_close(engine, k);
    return;
  }
  // A match once made is not replaced by a poorer one: with item_count 3, a rebuild that finds 2
  // items keeps the earlier hash, kind and counts.
  if (d->captured_length != 0 && !(d->match_kind != 0 && items < d->item_count)) {
    d->item_count = static_cast<uint8_t>(items);
    d->key_hash = dos_box_key_hash(d->capture.key, sizeof d->capture.key);
    d->match_kind = source == kBuildSourceKeyed ? kBuildMatchKeyed : kBuildMatchOther;
    if (source == kBuildSourceKeyed) {
      // The blanks of the message and of each choice are summed in the record's font, so this
      // needs r.font to be final.
      d->blank_count = static_cast<uint32_t>(dos_text_blank_count(built.text, built.length, r.font));
      for (int32_t i = 0; i < built.choices; ++i)
        d->blank_count += static_cast<uint32_t>(dos_text_blank_count(built.choice[i], kDosMenuRecordText, r.font));
    }
  }
  uint8_t mode = d->position_given;
  // An advisor box with a given position is tied to the status window instead, which also lends it
  // its half width as the least width.
  if (d->position_given && d->tag == kBuildTagAdvisor) mode = kBuildAnchorStatus;
  if (mode == kBuildAnchorStatus) {
    DosBoxAnchor status{};
    int16_t half = 0;
    // follow_held and follow_replay compare this width with the status window's later on and
    // render again when it differs.
    if (dos_box_status_anchor(engine, &status, &half)) r.min_width = half;
  }
  DosPreskinStats& stats = engine->boxes.stats;
  // Set only for the length of the build call, then copied to the mz fields and zeroed.
  stats.build_pair = source;
  stats.build_src = d->captured_length != 0 ? d->key_hash : 0;
  dos_preskin_build_box(engine, &r, d->template_id, mode, static_cast<uint16_t>(d->x), d->y);
  stats.mz_id = k;
  stats.mz_pair = stats.build_pair;
  stats.mz_src = stats.build_src;
  stats.build_pair = stats.build_src = 0;
  const DosBoxRecord* front = dos_preskin_box_of(engine, k);
  // Layer 1 is a box shown without an anchor.
  if (front != nullptr && front->layer == 1) {
    // Rebuilding the box of the same window does not count again, and neither does a box at a
    // remembered position.
    if (d->position_given && !remembered && stats.nbox_id != k) ++stats.nbox_n;
    stats.nbox_id = k;
    stats.nbox_x = front->menu.left;
    stats.nbox_y = front->menu.top;
    stats.nbox_dos = d->position_given;
    stats.nbox_anchor = remembered ? 1 : 0;
  }
  // Only a box that took a leader slot is reported to the leader screen, with the layout it really
  // got.
  const DosBoxRecord* shown = r.free_position ? front : nullptr;
  if (shown != nullptr)
    dos_leader_note_box(engine, shown->menu.left, shown->menu.top, shown->menu.first_item, shown->menu.item_count,
                        shown->menu.row_height, shown->menu.font);
}

void dos_descriptions_message(DosEngine* engine, const WindowEvent* event) {
  const uint16_t w = event->handle;
  // The information may be gone already for a destroyed window. Then the parent is 0 and the
  // choice step is skipped, but the closing below still runs.
  W16WindowInfo info{};
  const bool known = w != 0 && core_window_info(w, &info) != 0;
  const uint16_t parent = known ? info.parent : 0;
  switch (event->kind) {
    case kWinEvDestroyed:
      if (known && info.id >= kBuildFirstChoice && info.id <= kBuildLastChoice) build_close_choice(engine, parent);
      build_close(engine, w);
      // Positions are looked up by handle alone, so one left behind would apply to a later window
      // that gets the same handle. The cached anchor below is cleared for the same reason.
      dos_preskin_remember_position(engine, w, kDosBoxPositionClear, 0);
      if (w != 0 && engine->boxes.anchor_window == w) {
        engine->boxes.anchor_window = 0;
        engine->boxes.anchor_mode = 0;
        engine->boxes.anchor_x = engine->boxes.anchor_y = 0;
      }
      break;
    case kWinEvHidden:
      // Unlike a destroyed window, a hidden one keeps its remembered position and cached anchor
      // for when it is shown again.
      build_close(engine, w);
      dos_descriptions_mark(engine, w, parent);
      break;
    case kWinEvShown:
      if (known && std::strcmp(info.class_name, "#MsgBox") == 0) {
        dos_preskin_cover_window(engine, &info);
        dos_preskin_msgbox_box(engine, w);
        // A message box is built straight from its window and needs no description, so marking is
        // skipped.
        break;
      }
      if (known) build_cover_text_dialog(engine, &info);
      dos_descriptions_mark(engine, w, parent);
      break;
    case kWinEvFocus: build_focus(engine, w); break;
    case kWinEvText:
    case kWinEvEnabled: dos_descriptions_mark(engine, w, parent); break;
    default: break;
  }
  // Reached for each event, those with no case of their own included.
  dos_descriptions_pass(engine);
}
