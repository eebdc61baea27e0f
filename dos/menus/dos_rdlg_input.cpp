// The replica dialogs' input: the replica a layer's input goes to, the selection it moves, the
// answers that keys, chosen rows and presses give, the rows under a point, whether the game's
// dialog takes input, and where the engine clicks on the game's own production and stack dialogs.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_rdlg.h"
#include "dos/play/dos_title.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/pres_translit.h"
#include "w16/user/w16_listbox.h"

namespace {

constexpr int32_t kRdlgInCountAdapt = 25;

// A replica takes input through dos_rdlg_of_layer only while it is on show, has been built at
// least once and its question is not going away; missing one of these makes the layer look as if
// it had no replica.
bool rdlg_in_live(const DosReplicaDialog& r) { return r.kind != kDosRdlgFree && r.shown && r.built && !r.closed; }

// The kinds whose rows are items of a box in the box module, so hit tests and highlighting go
// through dos_preskin calls. The unit stack is hit-tested by its own geometry, and the text entry
// and the note have no rows to choose.
bool rdlg_in_menu_kind(uint8_t kind) {
  return kind == kDosRdlgProduction || kind == kDosRdlgList || kind == kDosRdlgPurchase;
}

// Expects an answer the caller has already cleared: paths that decide nothing leave type at 0,
// with only the handle telling which dialog took the input.
void rdlg_in_answer(DosDialogAnswer* a, uint8_t action, int16_t value, uint16_t handle) {
  a->type = action;
  a->value = value;
  a->handle = handle;
}

// The answer for row i of the replica.
void rdlg_in_row_answer(DosEngine* e, DosReplicaDialog* r, int32_t i, int32_t alt, DosDialogAnswer* a) {
  a->handle = r->handle;
  // The purchase question never gives the cancel answer. Without choices it is dismissed, and with
  // choices a row outside 0 to rows - 1 stands for choice id 0, so leaving it still gives the game
  // a definite reply.
  if (r->kind == kDosRdlgPurchase) {
    if (r->rows == 0)
      a->type = 4;
    else
      rdlg_in_answer(a, 3, i >= 0 && i < r->rows ? r->row_values[i] : 0, r->handle);
    return;
  }
  if (i < 0) {
    a->type = 8;
    ++e->rdlg.counters.escapes;
    return;
  }
  if (r->kind == kDosRdlgList) {
    // Here i counts from the first visible row while the answer carries the list index: with top
    // 10, row 3 answers 13. A row past the end of the list leaves the type at 0.
    const int32_t j = r->top + i;
    if (j >= 0 && j < r->total) rdlg_in_answer(a, 1, static_cast<int16_t>(j), r->handle);
    return;
  }
  if (i >= r->rows) return;
  // The page switch is handled here and gives no action to the caller. The selection returns to
  // row 0 before the rebuild because the other page has its own rows and the old index may not
  // exist there.
  if (r->row_values[i] == -2) {
    r->page = r->page == 1 ? 2 : 1;
    ++e->rdlg.counters.pages;
    r->selected = 0;
    dos_rdlg_rebuild(e, r);
    return;
  }
  rdlg_in_answer(a, alt ? 2 : 1, r->row_values[i], r->handle);
}

// The unit-stack row under a point of the layer, -1 none.
int32_t rdlg_in_stack_row(const DosReplicaDialog* r, int32_t layer, int32_t x, int32_t y) {
  if (r->layer != layer) return -1;
  int32_t dx = x, dy = y;
  // On the host frame the replica is drawn at two host pixels per DOS pixel, so the offset from
  // its host corner is halved and added to the box's DOS corner before the DOS geometry below
  // applies.
  if (layer == 2) {
    dx = r->box_x + (x - r->host_x) / 2;
    dy = r->box_y + (y - r->host_y) / 2;
  }
  const int32_t n = r->unit_count;
  if (n <= 0 || dx < 101 || dx > 219) return -1;
  // Rows are 16 pixels high and the block moves up 8 pixels for each unit. With 3 units row 0
  // starts at 96 - 24 + 5 = 77, so y 93 gives row 1, and y 125 gives 3, which is past the last
  // row.
  const int32_t row = (dy - (96 - 8 * n) - 5) / 16;
  return row >= 0 && row < n ? row : -1;  // rounding towards zero: 15 pixels above row 0 still hit it
}

// The box row of this replica under the point, -1 none; its item index out.
int32_t rdlg_in_box_row(DosEngine* e, const DosReplicaDialog* r, int32_t layer, int32_t x, int32_t y,
                        int32_t* index) {
  DosBoxHit hit{};
  // The key must match because the box module reports whichever box lies under the point; without
  // the test a box of another dialog would be taken for a row of this one.
  if (!dos_preskin_item_at(e, layer, x, y, &hit) || hit.key != r->handle || hit.row < 0) return -1;
  if (index != nullptr) *index = hit.index;
  return hit.row;
}

}  // namespace

DosReplicaDialog* dos_rdlg_of_layer(DosEngine* e, int32_t layer) {
  const uint16_t active = core_active_window();
  // The game's active window decides first. Only when no live replica on the layer belongs to it
  // does the box module's window for that layer count, and that one must be live as well.
  for (DosReplicaDialog& r : e->rdlg.records)
    if (rdlg_in_live(r) && r.layer == layer && r.handle == active) return &r;
  int32_t kind = 0;
  const uint16_t window = dos_preskin_window_at_layer(e, layer, &kind);
  if (window == 0 || kind != 3) return nullptr;
  DosReplicaDialog* r = dos_rdlg_record(e, window);
  return r != nullptr && rdlg_in_live(*r) ? r : nullptr;
}

void dos_rdlg_select_row(DosEngine* e, DosReplicaDialog* r, int32_t index) {
  // Setting the same index again does nothing, not even a redraw, so a caller that needs the
  // picture renewed must call dos_rdlg_rebuild itself.
  if (index == r->selected) return;
  r->selected = static_cast<int16_t>(index);
  if (r->kind == kDosRdlgList) {
    const int32_t rows = std::max<int32_t>(r->rows, 1), t = r->top, n = r->total;
    const int32_t max_top = n > rows ? n - rows : 0;
    const int32_t j = std::max(index, 0), low = std::min(j, t);
    // Scrolls by the least amount that shows the item. With 10 rows, 40 items and top 5, index 3
    // gives top 3, index 12 keeps 5 and index 15 gives 6. The clamp keeps the last page full, so
    // top never passes 30.
    const int32_t top = std::clamp(j < rows + low ? low : j - rows + 1, 0, max_top);
    // A changed top needs new row texts and therefore a rebuild, while a move inside the view only
    // shifts the highlight. Index -1 also rebuilds, and since it scrolls as index 0 does, the list
    // returns to its start.
    if (top != t || index < 0) {
      r->top = static_cast<int16_t>(top);
      dos_rdlg_rebuild(e, r);
    } else {
      dos_preskin_select_row(e, r->handle, index - t);
    }
    return;
  }
  dos_preskin_select_row(e, r->handle, index);
}

void dos_rdlg_handle_key(DosEngine* e, int32_t layer, int32_t key, uint16_t chars, int32_t alt, DosDialogAnswer* a) {
  *a = DosDialogAnswer{};
  DosReplicaDialog* r = dos_rdlg_of_layer(e, layer);
  if (r == nullptr) return;
  ++e->rdlg.counters.keys;
  a->handle = r->handle;
  // These have nothing to move through, so whatever key arrives dismisses them. The test comes
  // before the alt test and so holds with alt down too.
  if (r->kind == kDosRdlgStack || (r->kind == kDosRdlgPurchase && r->rows == 0)) {
    a->type = 4;
    return;
  }
  if (!rdlg_in_menu_kind(r->kind)) return;
  // rdlg_in_row_answer wants a visible row, so a list's selection is made relative to its top.
  // With nothing selected the result is negative, and Enter or Space then acts as cancel, or as
  // choice id 0 on a purchase question.
  const int32_t row = r->kind == kDosRdlgList ? r->selected - r->top : r->selected;
  // With alt down only key 72 acts, choosing the selected row in the alternate way. The others
  // stop here, so alt with Enter or an arrow neither chooses nor moves.
  if (alt) {
    if (key == 72) rdlg_in_row_answer(e, r, row, 1, a);
    return;
  }
  switch (key) {
    case 13:
    case 32: rdlg_in_row_answer(e, r, row, 0, a); return;
    case 27:
      if (r->kind == kDosRdlgPurchase) {
        rdlg_in_answer(a, 3, 0, r->handle);
      } else {
        a->type = 8;
        ++e->rdlg.counters.escapes;
      }
      return;
    case 38:
      if (r->selected > 0) dos_rdlg_select_row(e, r, r->selected - 1);
      return;
    case 40: {
      // A list runs to its total rather than to its visible rows, so Down on the last visible row
      // scrolls on. Neither arrow wraps, and from no selection Down goes to row 0.
      const int32_t last = (r->kind == kDosRdlgList ? r->total : r->rows) - 1;
      if (r->selected < last) dos_rdlg_select_row(e, r, r->selected + 1);
      return;
    }
    default: break;
  }
  if ((chars & 0x8000) == 0) return;
  const uint8_t c = static_cast<uint8_t>(chars & 0xFF);
  if (r->kind == kDosRdlgList) {
    // The search begins after the current selection and does not wrap, so pressing the same letter
    // again steps through the matches below and stops at the last one.
    for (int32_t i = r->selected + 1; i < r->total; ++i) {
      char raw[128], text[128];
      const int32_t n = core_listbox_text(r->list_control, i, raw, sizeof raw);
      if (n < 0) continue;
      // The size passed is one short of the buffer, which leaves room for the terminating zero
      // written at the returned length.
      text[pres_text_to_ascii(raw, n, text, sizeof text - 1)] = 0;
      // Comparing only the low five bits makes the match ignore case: 'b' (0x62) and 'B' (0x42)
      // differ in bit 5, which the mask drops. Empty texts are skipped, since their zero byte is
      // no letter.
      if (text[0] != 0 && ((static_cast<uint8_t>(text[0]) ^ c) & 0x1F) == 0) {
        dos_rdlg_select_row(e, r, i);
        return;
      }
    }
    return;
  }
  const DosMenu* menu = dos_preskin_menu_of(e, r->handle);
  if (menu == nullptr) return;
  const int32_t next = dos_menu_next_with_key(menu, r->selected, c);
  // The search works on the box's own menu, so its result is checked against the replica's row
  // count before the selection moves; otherwise the selection could point past row_values.
  if (next >= 0 && next < r->rows) dos_rdlg_select_row(e, r, next);
}

void dos_rdlg_choose_row(DosEngine* e, uint16_t handle, int32_t row, int32_t alt, DosDialogAnswer* a) {
  *a = DosDialogAnswer{};
  DosReplicaDialog* r = dos_rdlg_record(e, handle);
  if (r == nullptr || !rdlg_in_menu_kind(r->kind)) return;
  // A row past the end becomes -1 and leaves the selection as it was; the answer is then cancel,
  // or choice id 0 or dismiss on a purchase question.
  const int32_t i = row < r->rows ? row : -1;
  if (i >= 0) dos_rdlg_select_row(e, r, r->kind == kDosRdlgList ? r->top + i : i);
  ++e->rdlg.counters.choices;
  // For a list the visible row is worked out again, because selecting may have scrolled it; using
  // the old row with a new top would answer a different item.
  rdlg_in_row_answer(e, r, r->kind == kDosRdlgList && i >= 0 ? r->selected - r->top : i, alt, a);
}

void dos_rdlg_press_replica(DosEngine* e, int32_t layer, int32_t right, int32_t x, int32_t y, DosDialogAnswer* a) {
  *a = DosDialogAnswer{};
  layer = layer == 2 ? 2 : 1;
  DosReplicaDialog* r = dos_rdlg_of_layer(e, layer);
  if (r == nullptr) return;
  ++e->rdlg.counters.presses;
  a->handle = r->handle;
  int32_t row = -1;
  if (r->built) row = rdlg_in_menu_kind(r->kind) ? rdlg_in_box_row(e, r, layer, x, y, nullptr)
                      : r->kind == kDosRdlgStack ? rdlg_in_stack_row(r, layer, x, y)
                                                 : -1;
  if (r->kind == kDosRdlgStack) {
    int32_t ok = 0;
    const uint16_t most = core_read16(gg::g_unitStackDlgMaxRows.base(), &ok);
    // A right press, or one beside the rows, dismisses the stack. A row is accepted only when the
    // game's own row limit could be read and the row lies below it; otherwise the press is counted
    // and the type stays 0.
    if (right || row < 0) {
      a->type = 4;
    } else if (!ok || row >= most) {
      dos_data_count(kRdlgInCountAdapt);
    } else {
      rdlg_in_answer(a, r->unit_count == 1 ? 6 : 5, static_cast<int16_t>(row), r->handle);
      // Forgets the unit that dos_rdlg_plan_probe reports, so a value from before this press
      // cannot be taken for its result.
      e->rdlg.stack_woken = -1;
    }
    return;
  }
  if (r->kind == kDosRdlgPurchase && r->rows == 0) {
    a->type = 4;
    return;
  }
  if (!rdlg_in_menu_kind(r->kind)) return;
  if (row >= r->rows) row = -1;
  // On the menu kinds a press only moves the selection and either button does the same; choosing
  // takes a key or dos_rdlg_choose_row. A press off the rows clears the selection.
  dos_rdlg_select_row(e, r, r->kind == kDosRdlgList && row >= 0 ? r->top + row : row);
  a->type = 7;
}

int32_t dos_rdlg_row_at(DosEngine* e, int32_t layer, uint16_t handle, int32_t x, int32_t y, int32_t* row,
                        int32_t* value) {
  *row = *value = -1;
  DosReplicaDialog* r = dos_rdlg_record(e, handle);
  if (r == nullptr || !r->built) return 0;
  // Changes nothing in the replica. For the box kinds value is the box's item index, which may
  // differ from the visible row; for the unit stack both outputs are the row.
  if (rdlg_in_menu_kind(r->kind)) {
    int32_t index = -1;
    const int32_t hit = rdlg_in_box_row(e, r, layer, x, y, &index);
    if (hit < 0) return 0;
    *row = hit;
    *value = index;
    return 1;
  }
  if (r->kind != kDosRdlgStack) return 0;
  const int32_t hit = rdlg_in_stack_row(r, layer, x, y);
  if (hit < 0) return 0;
  *row = *value = hit;
  return 1;
}

int32_t dos_rdlg_layer_kind(DosEngine* e, int32_t layer, uint16_t* handle, int32_t* ready) {
  *handle = 0;
  *ready = 0;
  const DosReplicaDialog* r = dos_rdlg_of_layer(e, layer);
  if (r == nullptr) return 0;
  *handle = r->handle;
  // What counts as ready depends on how the game waits: a purchase question must be the owner of
  // the menu being polled, a text entry needs the focus on its edit control, and the rest need
  // their window shown, enabled and active.
  if (r->kind == kDosRdlgPurchase) {
    const DosTitleState* t = dos_title_state(e);
    *ready = t->in_menu && t->menu_polling && t->menu_owner == r->handle;
  } else if (r->kind == kDosRdlgTextEntry) {
    *ready = r->edit_control != 0 && core_focus_window() == r->edit_control;
  } else {
    W16WindowInfo info{};
    *ready = core_window_info(r->handle, &info) && info.shown && info.enabled && core_active_window() == r->handle;
  }
  return r->kind;
}

DosReplicaDialog* dos_rdlg_current_list(DosEngine* e) {
  const uint16_t active = core_active_window();
  for (DosReplicaDialog& r : e->rdlg.records) {
    // The shown and built flags are not asked for, so planning works from the game's dialog even
    // when its replica is not on screen. The controls are looked up afresh on each call, and a
    // dialog without a list control gives null.
    if ((r.kind != kDosRdlgProduction && r.kind != kDosRdlgList) || r.handle != active) continue;
    dos_rdlg_find_controls(&r);
    return r.list_control != 0 ? &r : nullptr;
  }
  return nullptr;
}

int32_t dos_rdlg_production_centre(DosEngine* e, int16_t* x, int16_t* y) {
  const DosReplicaDialog* r = dos_rdlg_current_list(e);
  W16WindowInfo info{};
  if (r == nullptr || r->kind != kDosRdlgProduction || !core_window_info(r->click_control, &info) || !info.shown ||
      !info.enabled)
    return 0;
  *x = static_cast<int16_t>((info.window_rect.left + info.window_rect.right) / 2);
  *y = static_cast<int16_t>((info.window_rect.top + info.window_rect.bottom) / 2);
  return 1;
}

int32_t dos_rdlg_unit_row_point(DosEngine* e, int32_t row, int16_t* x, int16_t* y) {
  for (const DosReplicaDialog& r : e->rdlg.records) {
    W16WindowInfo info{};
    if (r.kind != kDosRdlgStack || !core_window_info(r.handle, &info) || !info.shown) continue;
    W16WindowInfo side{};
    // Rows reach from the dialog's left edge to 4 pixels before the side control, or before the
    // right client edge when that control has no window. With left 100 and edge 304 the point lies
    // at x 100 + 200 / 2 = 200.
    const int32_t edge = core_window_info(r.side_control, &side) ? side.window_rect.left : info.client_rect.right;
    const int32_t left = info.client_rect.left, top = info.client_rect.top, bottom = info.client_rect.bottom;
    if (edge - left - 4 < 2) return 0;
    // The game's rows are 33 pixels apart, and 21 puts the point inside the row: with top 40, row
    // 2 gives 40 + 66 + 21 = 127. A point at or below the client bottom is refused, so no click
    // leaves the dialog.
    const int32_t py = top + 33 * row + 21;
    if (py >= bottom) return 0;
    *x = static_cast<int16_t>(left + (edge - left - 4) / 2);
    *y = static_cast<int16_t>(py);
    return 1;
  }
  return 0;
}

// ---- the list planner of the expected-input script

namespace {

constexpr int32_t kRdlgPlanSteps = 16;
// Two values in one: the low word is the virtual key and the high word the scan code with its
// extended bit, so rdlg_plan_key splits 0x1470024 into key 0x24 and scan 0x147.
constexpr uint32_t kRdlgKeyHome = 0x1470024, kRdlgKeyEnd = 0x14F0023, kRdlgKeyPageUp = 0x1490021,
                   kRdlgKeyPageDown = 0x1510022;

// The list box as it stands when planning starts. The planners copy selection, top and focus and
// step the copies forward; rows counts the whole rows that fit in one column, and column_width is
// 0 for a list of one column.
struct RdlgListGeometry {
  int32_t count, selection, top, rows, item_height;
  int32_t left, top_edge, right, bottom;
  bool focused;
  int32_t column_width;
};

// Two separate limits apply: n counts the items written and used the input events they cost, and
// max bounds only the events. The helpers below check neither, so the planners must test both
// before adding a step.
struct RdlgPlan {
  DosScriptItem* out;
  int32_t max;
  int32_t n;
  int32_t used;
};

void rdlg_plan_click(RdlgPlan* p, int32_t x, int32_t y) {
  DosScriptItem& s = p->out[p->n++];
  s = DosScriptItem{};
  s.pointer = 1;
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  p->used += 3;
}

void rdlg_plan_key(RdlgPlan* p, uint32_t key) {
  DosScriptItem& s = p->out[p->n++];
  s = DosScriptItem{};
  s.key = static_cast<uint16_t>(key & 0xFFFF);
  s.scan = static_cast<uint16_t>(key >> 16);
  p->used += 2;
}

// The column width of a list box with the multi-column style, as the box lays out its columns; 0 for
// a list of one column, whatever the index shown over it looks like.
int32_t rdlg_plan_column_width(uint16_t list) {
  W16WindowInfo info{};
  if (!core_window_info(list, &info) || (info.style & kW16LbsMultiColumn) == 0) return 0;
  const W16Rect item = w16_listbox_item_rect(list, std::max(core_listbox_top(list), 0));
  return std::max(item.right - item.left, 0);
}

// The list control a plan works on, with the column width of a multi-column list.
uint16_t rdlg_plan_control(DosEngine* e, int32_t* column_width) {
  *column_width = 0;
  uint16_t list = 0;
  if (const DosReplicaDialog* r = dos_rdlg_current_list(e)) {
    list = r->list_control;
  } else {
    uint16_t window = 0, index_list = 0;
    // The index list counts only while its window is the active one, since planned keys would
    // otherwise go to another window.
    if (dos_lexo_index_cursor(e, &window, &index_list) && window == core_active_window()) list = index_list;
  }
  if (list != 0) *column_width = rdlg_plan_column_width(list);
  return list;
}

// Predicts how the list box reacts to each step and keeps the expected selection and top. When the
// budget or the 16 steps run out it returns the part that fits, with the state expected after it,
// so a later call can go on from there; -1 means not even one step fitted.
int32_t rdlg_plan_one_column(const RdlgListGeometry& g, int32_t t, RdlgPlan* p, int32_t* sel, int32_t* top) {
  int32_t s = g.selection, tp = g.top;
  bool focused = g.focused;
  const int32_t x = (g.left + g.right) / 2;
  // Captures tp by reference, so the y follows the predicted scrolling rather than the top at the
  // start.
  const auto row_y = [&](int32_t item) { return g.top_edge + (item - tp) * g.item_height + g.item_height / 2; };
  while (p->n < kRdlgPlanSteps && s != t) {
    if (t >= tp && t < tp + g.rows) {
      if (p->used + 3 > p->max) break;
      rdlg_plan_click(p, x, row_y(t));
      s = t;
      break;
    }
    // Keys reach the list only when it has the focus, so an unfocused one is first clicked on the
    // visible row nearest the target.
    if (!focused) {
      if (p->used + 3 > p->max) break;
      const int32_t r = t < tp ? tp : std::min(tp + g.rows - 1, g.count - 1);
      rdlg_plan_click(p, x, row_y(r));
      s = r;
      focused = true;
      continue;
    }
    if (p->used + 2 > p->max) break;
    // A page key moves the selection by one row less than the view. With 10 rows, 100 items and a
    // focused list at 0, target 35 takes four Page Down keys (9, 18, 27, 36); the view is then 27
    // to 36 and a click ends it, 11 events in all.
    const int32_t step = std::max(g.rows - 1, 1);
    if (s < 0 || t < g.rows) {
      rdlg_plan_key(p, kRdlgKeyHome);
      s = 0;
    } else if (t >= g.count - g.rows) {
      rdlg_plan_key(p, kRdlgKeyEnd);
      s = g.count - 1;
    } else if (t > s) {
      rdlg_plan_key(p, kRdlgKeyPageDown);
      s += step;
    } else {
      rdlg_plan_key(p, kRdlgKeyPageUp);
      s -= step;
    }
    s = std::clamp(s, 0, g.count - 1);
    // Follows the least scrolling that keeps the selection in view. The next click's position
    // depends on this top, so it must match what the list box really does.
    if (s < tp) tp = s;
    if (s >= tp + g.rows) tp = s - g.rows + 1;
    tp = std::clamp(tp, 0, std::max(g.count - g.rows, 0));
  }
  if (p->n == 0) return -1;
  *sel = s;
  *top = tp;
  return p->n;
}

int32_t rdlg_plan_columns_shown(const RdlgListGeometry& g) { return std::max((g.right - g.left) / g.column_width, 1); }

// A multi-column list's top item aligned to a column start.
int32_t rdlg_plan_aligned(const RdlgListGeometry& g, int32_t a) {
  // The last top leaves the final columns filling the view. With 10 rows, 95 items and 3 columns
  // shown there are 10 columns, so it is 10 x 7 = 70: item 47 aligns to 40, while 87 is held at
  // 70.
  const int32_t last_top = g.rows * std::max((g.count + g.rows - 1) / g.rows - rdlg_plan_columns_shown(g), 0);
  return std::clamp(a - a % g.rows, 0, last_top);
}

int32_t rdlg_plan_columns(const RdlgListGeometry& g, int32_t t, RdlgPlan* p, int32_t* sel, int32_t* top) {
  const int32_t rows = g.rows, columns = rdlg_plan_columns_shown(g), page = rows * columns;
  const auto aligned = [&](int32_t a) { return rdlg_plan_aligned(g, a); };
  // The top after item a has been brought into view from top b: unchanged if visible, a's own
  // column if before the view, else the top that puts a's column last. With 10 rows and 3 columns,
  // item 47 from top 0 gives 20, showing 20 to 49.
  const auto showing = [&](int32_t a, int32_t b) {
    if (b <= a && a < b + page) return b;
    return aligned(a < b ? a - a % rows : rows * (a / rows - columns + 1));
  };
  int32_t s = g.selection, tp = aligned(g.top);
  bool focused = g.focused;
  const auto click = [&](int32_t item) {
    rdlg_plan_click(p, g.left + g.column_width * (item / rows - tp / rows) + g.column_width / 2,
                    g.top_edge + g.item_height * (item % rows) + g.item_height / 2);
  };
  while (p->n < kRdlgPlanSteps && s != t) {
    if (t >= tp && t < tp + page) {
      if (p->used + 3 > p->max) break;
      click(t);
      s = t;
      break;
    }
    if (!focused) {
      if (p->used + 3 > p->max) break;
      const int32_t r = t < tp ? tp : std::min(tp + page - 1, g.count - 1);
      click(r);
      s = r;
      focused = true;
      continue;
    }
    if (p->used + 2 > p->max) break;
    // The top that End would lead to. It is worked out from the present top because the view stays
    // put when the last item is already visible; End is used only if the target shows on that
    // page.
    const int32_t m = showing(g.count - 1, tp);
    if (s < 0 || t < page) {
      rdlg_plan_key(p, kRdlgKeyHome);
      s = 0;
    } else if (m <= t && t < m + page) {
      rdlg_plan_key(p, kRdlgKeyEnd);
      s = g.count - 1;
    } else if (t > s) {
      rdlg_plan_key(p, kRdlgKeyPageDown);
      // Page keys move a full view here, rows times columns, unlike the one-column list, where one
      // row of the old view remains.
      s += page;
    } else {
      rdlg_plan_key(p, kRdlgKeyPageUp);
      s -= page;
    }
    s = std::clamp(s, 0, g.count - 1);
    tp = showing(s, tp);
  }
  if (p->n == 0) return -1;
  *sel = s;
  *top = tp;
  return p->n;
}

}  // namespace

uint16_t dos_rdlg_plan_list_control(DosEngine* e) {
  int32_t column_width = 0;
  return rdlg_plan_control(e, &column_width);
}

int32_t dos_rdlg_plan_list(DosEngine* e, int32_t target, DosScriptItem* out, int32_t budget) {
  DosRdlgState& st = e->rdlg;
  int32_t column_width = 0;
  const uint16_t list = rdlg_plan_control(e, &column_width);
  W16WindowInfo info{};
  CoreFontInfo font{};
  int32_t ok = 0;
  const uint16_t font_handle = core_read16(vm_far_add(gg::g_qorFonts.base(), 32), &ok);
  // The row height comes from the game's font and divides the client height below, so an
  // unreadable handle or a height of 0 is refused before any geometry is built.
  if (list == 0 || !core_window_info(list, &info) || !info.shown || !ok || !core_font_info(font_handle, &font) ||
      font.height == 0) {
    ++st.counters.refused;
    return -1;
  }
  RdlgListGeometry g{};
  g.count = core_listbox_count(list);
  g.selection = core_listbox_selection(list);
  g.top = core_listbox_top(list);
  g.item_height = font.height;
  g.left = info.client_rect.left;
  g.top_edge = info.client_rect.top;
  g.right = info.client_rect.right;
  g.bottom = info.client_rect.bottom;
  g.rows = std::max((g.bottom - g.top_edge) / g.item_height, 1);
  g.focused = core_focus_window() == list;
  g.column_width = column_width;
  int32_t n = -1, sel = g.selection, top = g.top;
  if (g.count > 0 && target >= 0 && target < g.count) {
    // Already on the target: no steps, but it still counts as a pick and is stored below, so the
    // probe can later tell whether the list stayed there.
    if (g.selection == target) {
      n = 0;
      if (column_width > 0) top = rdlg_plan_aligned(g, g.top);
    } else {
      RdlgPlan p{out, budget, 0, 0};
      n = column_width > 0 ? rdlg_plan_columns(g, target, &p, &sel, &top) : rdlg_plan_one_column(g, target, &p, &sel, &top);
    }
  }
  if (n < 0) {
    ++st.counters.refused;
    return -1;
  }
  ++st.counters.picks;
  st.pick_list = list;
  st.pick_selected = static_cast<int16_t>(sel);
  st.pick_top = static_cast<int16_t>(top);
  st.pick_valid = 1;
  return n;
}

int32_t dos_rdlg_plan_probe(DosEngine* e, DosScriptProbe* p) {
  p->mask |= 0x1C0;
  p->list_row = -1;
  p->list_unchanged = 0;
  int32_t column_width = 0;
  const uint16_t list = rdlg_plan_control(e, &column_width);
  p->list_up = list != 0;
  if (list != 0) {
    const DosRdlgState& s = e->rdlg;
    p->list_row = static_cast<int16_t>(core_listbox_selection(list));
    // Holds only while the same list has the selection and top predicted by the last plan. Steps
    // not yet taken in, or a list moved by something else, give 0.
    p->list_unchanged = s.pick_valid && s.pick_list == list && s.pick_selected == p->list_row &&
                        s.pick_top == core_listbox_top(list);
  }
  p->dialog_value = e->rdlg.stack_woken;
  return e->rdlg.stack_woken;
}
