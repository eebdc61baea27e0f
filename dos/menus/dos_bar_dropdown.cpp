// The DOS drop-down of one open level of the core's menu: the DOS program's own lines when the
// popup leads to one of its menus, matched to the core's items, else the core popup's items as
// they stand, shown as a box over the host frame where the core's popup lies.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu_bar.h"
#include "dos/menus/dos_bar.h"
#include "present/core_snapshot.h"
#include "present/pres_translit.h"

namespace {

// Rebuilds the DOS drop-downs from the core's menu state and keeps them on screen for a moment
// when the core closes its own. dos_preskin_dropdown_sync runs through the levels, closing or
// holding those the core no longer has open and passing the others to dos_preskin_dropdown_build.
// That fills a fresh record from the DOS tables or from the core popup, restores the selected row
// and shows the box. The hold and the menu last built for a level live in engine->bar, so they
// outlast a single pass.
constexpr uint16_t kDosDropSeparator = 0x0800;
constexpr uint16_t kDosDropPopup = 0x0010;
constexpr uint16_t kDosDropChecked = 0x0008;
// Two bits; either of them makes an item grayed.
constexpr uint16_t kDosDropGrayed = 0x0003;
constexpr int32_t kDosDropItems = 64;
constexpr int32_t kDosDropText = 94;  // after the item's leading blank

uint64_t dos_drop_rect(const Rect16& r) {
  // Left takes the lowest 16 bits and bottom the highest. Going through uint16_t first stops a
  // negative edge from spreading ones over its neighbours: -1 becomes 0xFFFF.
  return static_cast<uint16_t>(r.left) | static_cast<uint64_t>(static_cast<uint16_t>(r.top)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(r.right)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(r.bottom)) << 48;
}

uint16_t dos_drop_code(const CoreMenuItem& item) {
  // A popup has no command of its own, so it is known by its first command with the top bit set:
  // first command 105 gives 0x8069, which cannot be taken for plain item 105.
  if ((item.flags & kDosDropPopup) != 0) return static_cast<uint16_t>(0x8000 | dos_menu_first_command(item.id));
  return item.id;
}

// The DOS lines' commands take the core items' rectangles, indexes and grayed state.
void dos_drop_match(DosMenuRecord* record, uint16_t menu) {
  CoreMenuItem item;
  for (int32_t k = 0; k < record->item_count; ++k) {
    const uint16_t code = static_cast<uint16_t>(record->ids[k]);
    // Code 0 is a line without a command, and there is nothing in the core to match it to.
    if (code == 0) continue;
    for (int32_t i = 0; i < kDosDropItems && core_menu_item(menu, i, &item); ++i) {
      // The first item with the code wins; the break below ends the search even if its rectangle
      // is unknown.
      if ((item.flags & kDosDropSeparator) != 0 || dos_drop_code(item) != code) continue;
      // Without a known rectangle the line takes neither place, index nor grayed mark from the
      // core.
      if (item.rect_known) {
        const Rect16& r = item.rect;
        record->rects[k][0] = r.left, record->rects[k][1] = r.top;
        record->rects[k][2] = r.right, record->rects[k][3] = r.bottom;
        record->indexes[k] = static_cast<int16_t>(i);
        // The mark shares the id's word: 105 becomes 0x4069, and dos_bar_item_answer masks it off
        // again.
        if ((item.flags & kDosDropGrayed) != 0) record->ids[k] = static_cast<int16_t>(code | 0x4000);
      }
      break;
    }
  }
}

void dos_drop_copy(DosMenuRecord* record, uint16_t menu, int32_t count) {
  CoreMenuItem item;
  for (int32_t i = 0; i < count && core_menu_item(menu, i, &item); ++i) {
    const uint64_t rect = dos_drop_rect(item.rect);
    const uint64_t* r = item.rect_known ? &rect : nullptr;
    int32_t added = -1;
    if ((item.flags & kDosDropSeparator) != 0) {
      added = dos_menu_add_item(record, " ", 1, 0, 0, r, static_cast<int16_t>(i), 1);
      // Whatever dos_menu_add_item stored, a separator ends with id 0, which stands for no core
      // item.
      if (added >= 0) record->ids[record->item_count - 1] = 0;
    } else {
      char text[kDosDropText + 2] = {};
      int32_t n = pres_text_to_ascii(item.label, static_cast<int32_t>(strnlen(item.label, sizeof item.label)), text,
                                     kDosDropText + 1);
      // A label that cannot be converted becomes an empty one, and the row is still added so that
      // the later rows keep their places.
      if (n < 0) n = 0;
      const char* tab = static_cast<const char*>(std::memchr(item.text, '\t', strnlen(item.text, sizeof item.text)));
      // The text after a tab is joined to the label by two extra characters, so it is left out
      // when the label has already used more than 92.
      if (tab != nullptr && tab[1] != 0 && n <= kDosDropText - 2) {
        text[n++] = 0x20;
        text[n++] = static_cast<char>(0x8F);
        // The room left shrinks with n, so both conversions stop at the same end: after 20
        // characters 75 remain, and 20 + 75 is 95 of the 96 bytes.
        const int32_t m = pres_text_to_ascii(tab + 1, static_cast<int32_t>(std::strlen(tab + 1)), text + n,
                                             kDosDropText - n + 1);
        if (m > 0) n += m;
      }
      added = dos_menu_add_item(record, text, static_cast<size_t>(n), 0, static_cast<int16_t>(dos_drop_code(item)), r,
                                static_cast<int16_t>(i), (item.flags & (kDosDropSeparator | kDosDropGrayed)) != 0);
    }
    // When the record takes no more rows the copy stops, and the rows already added stay.
    if (added < 0) return;
    const int32_t k = record->item_count - 1;
    // Checked rows past the sixteenth are added without a mark.
    if ((item.flags & kDosDropChecked) != 0 && k < 16) record->checked_mask |= 1u << k;
  }
}

}  // namespace

int32_t dos_preskin_dropdown_build(DosEngine* engine, int32_t level, const W16MenuState* state) {
  // The last test guards the core's own level array, which state->levels is indexed into below.
  if (level < 1 || level > kDosDropDownLevels || level >= kW16MenuLevels) return 0;
  DosBarState& bar = engine->bar;
  const W16MenuLevel& open = state->levels[level];
  const uint16_t menu = open.menu;
  const uint16_t key = static_cast<uint16_t>(kDosBoxDropDownKey + level);
  DosBoxRecord* shown = dos_preskin_box_of(engine, key);
  // Another menu at this level, or no box yet, counts as a new opening; otherwise this is a
  // refresh of what the user already sees.
  const bool is_new = menu != bar.level_menu[level] || shown == nullptr;
  DosMenuRecord record;
  dos_menu_record_init(&record, static_cast<int16_t>(key), 4, 0, 0);
  int32_t dos_menu = dos_menu_of_command(dos_menu_first_command(menu));
  if (dos_menu >= 0) {
    DosMenuInfo info;
    dos_read_unit_info(&info, dos_core_memory_reader, -1, -1);
    if (dos_build_dropdown(engine, dos_menu, &info, &record) >= 0) {
      dos_drop_match(&record, menu);
    } else {
      // The record is started over so that no line from the failed attempt stays in front of the
      // copied items.
      dos_menu_record_init(&record, static_cast<int16_t>(key), 4, 0, 0);
      dos_menu = -1;
    }
  }
  if (dos_menu < 0) dos_drop_copy(&record, menu, open.count);
  if (is_new) {
    // A first-level menu opened by mouse starts with no row selected, and otherwise the first row
    // is. Deeper levels select their first row even with the mouse.
    const bool pointer_mode = level == 1 && state->mouse != 0;
    record.selected = record.item_count > 0 && !pointer_mode ? 0 : kDosMenuNoRow;
    bar.level_menu[level] = menu;
  } else {
    // A refresh keeps the user's row. The negative value for none has to be mapped to
    // kDosMenuNoRow, because the record holds the row in a byte.
    record.selected = shown->menu.selected < 0 ? kDosMenuNoRow : static_cast<uint8_t>(shown->menu.selected);
  }
  DosBoxAnchor anchor{};
  const W16Rect& popup = open.level_rect;
  anchor.anchor_x = popup.left;
  anchor.anchor_y = popup.top;
  // A DOS menu is placed from the bar, two host pixels to each DOS pixel: a bar at left 100 and a
  // record x of 40 give 180. A copied popup keeps the core popup's corner.
  if (dos_menu >= 0) {
    anchor.anchor_x = state->bar_rect.left + 2 * record.x;
    anchor.anchor_y = state->bar_rect.top + 2 * record.y;
  }
  int32_t w = 640, h = 480;
  core_screen(&w, &h);
  anchor.screen_w = w;
  anchor.screen_h = h;
  anchor.left = popup.left, anchor.top = popup.top, anchor.right = popup.right, anchor.bottom = popup.bottom;
  // An empty menu counts as done. Forgetting the level's menu makes the next build treat it as a
  // new opening.
  if (record.item_count == 0 && record.line_count == 0) {
    dos_preskin_box_close(engine, key);
    bar.level_menu[level] = 0;
    return 1;
  }
  // A second-level drop-down about to be shown ends a hold whose menu the core has already closed.
  if (bar.hold_state == 2 && level == 2) bar.hold_state = 0;
  if (dos_preskin_show(engine, &record, &anchor) != 0) return 0;
  if (level == 1) ++bar.drop_sets;
  // Looked up again because the box may not have existed before the show; the earlier pointer can
  // be null.
  const DosBoxRecord* box = dos_preskin_box_of(engine, key);
  if (level <= 2 && box != nullptr) {
    DosPreskinStats& stats = engine->boxes.stats;
    const int32_t scale = dos_surface_scale(&box->surface);
    stats.drop[level - 1] = DosDropFigures{box->host_x,          box->host_y,        popup.left,
                                           popup.top,            box->menu.first_item, box->menu.row_height,
                                           record.item_count,    box->menu.left,     box->menu.right,
                                           2 * box->surface.width / scale, 2 * box->surface.height / scale};
    int32_t* p = stats.popup[level - 1];
    p[0] = popup.left, p[1] = popup.top, p[2] = popup.right + 2, p[3] = popup.bottom + 2;
  }
  return 1;
}

// The hold counts from the last event time that dos_preskin_dropdown_sync stored, not from a clock
// of its own.
uint64_t dos_preskin_hold_start(DosEngine* engine) {
  DosBarState& bar = engine->bar;
  ++bar.reopens;
  bar.hold_start = bar.last_event_time;
  bar.hold_state = 1;
  return bar.hold_start;
}

void dos_preskin_dropdown_sync(DosEngine* engine, uint64_t time) {
  DosBarState& bar = engine->bar;
  bar.last_event_time = time;
  W16MenuState state;
  const bool tracked = core_menu_state(&state) != 0;
  // A hold begun at 5000000 ends with the first event at 6000000 or later. This comes before the
  // levels are walked, so the same pass already closes what was held.
  if (bar.hold_state != 0 && bar.last_event_time > bar.hold_start + 999999) {
    ++bar.holds_ended;
    bar.hold_state = 0;
  } else if (bar.hold_state == 1 && !tracked) {
    // The core has closed its menu while the hold still runs, so the boxes stay up until time runs
    // out or the hold is ended.
    bar.hold_state = 2;
  }
  for (int32_t level = 1; level <= kDosDropDownLevels; ++level) {
    // The order matters: state is read just when the core reported one, and the level is checked
    // before it indexes the array.
    const bool open = tracked && level <= state.open_count && level < kW16MenuLevels && state.levels[level].menu != 0;
    if (!open) {
      // During a hold the box and its remembered menu are left alone, while the cover for the
      // level is released either way.
      if (bar.hold_state == 0) {
        dos_preskin_box_close(engine, static_cast<uint16_t>(kDosBoxDropDownKey + level));
        bar.level_menu[level] = 0;
      }
      dos_cover_release(engine, 1, static_cast<uint16_t>(level), 0);
      continue;
    }
    if (dos_preskin_dropdown_build(engine, level, &state) == 0) continue;
    const W16Rect& r = state.levels[level].level_rect;
    const int16_t popup[4] = {r.left, r.top, r.right, r.bottom};
    // The cover takes the core popup's rectangle, which can differ from where the DOS box was
    // placed.
    dos_preskin_cover_menu(engine, level, state.levels[level].menu, popup);
  }
}

void dos_preskin_hold_end(DosEngine* engine) {
  DosBarState& bar = engine->bar;
  if (bar.hold_state == 0) return;
  ++bar.holds_ended;
  // Cleared before the sync, which would otherwise go on keeping the closed levels. The stored
  // time is passed again, so no time passes for the module.
  bar.hold_state = 0;
  dos_preskin_dropdown_sync(engine, bar.last_event_time);
}
