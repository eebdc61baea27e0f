// The DOS menu bar's and drop-downs' answers to where a point falls: the deepest open drop-down,
// its row under the point, what the core is clicked at for it, and the bar's titles.
#include "dos/menus/dos_bar.h"

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu_bar.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/menus/dos_routing_answers.h"

namespace {

// Translates between host pixels, DOS menu rows and the points at which the core's own menu has to
// be clicked. Questions start from the deepest drop-down shown, found by dos_preskin_top_dropdown,
// and fall back to the bar when none is open. A box carries two views of its rows: menu, used for
// hit tests and the selected row, and content, which holds the core ids and rectangles that
// dos_bar_item_answer turns into a click. dos_preskin_pointer joins these for mouse input and may
// change the selected row; the other functions just report.
const DosBoxRecord* dos_bar_dropdown_box(const DosEngine* engine, int32_t level) {
  // Level 0, the answer for no open drop-down, ends here as null, so dos_preskin_focus_item can
  // pass the top level on unchecked.
  if (level < 1 || level > kDosDropDownLevels) return nullptr;
  const int32_t i = dos_preskin_box_by_key(engine, static_cast<uint16_t>(kDosBoxDropDownKey + level));
  return i < 0 ? nullptr : &engine->boxes.records[i];
}

bool dos_bar_in_box(const DosBoxRecord* box, int32_t x, int32_t y) {
  // Dividing by the surface's scale gives DOS pixels, and a DOS pixel is two host pixels: a
  // surface 200 wide at scale 2 covers 200 host pixels. The right and bottom edges are exclusive.
  const int32_t scale = dos_surface_scale(&box->surface);
  const int32_t w = 2 * box->surface.width / scale, h = 2 * box->surface.height / scale;
  return x >= box->host_x && x < box->host_x + w && y >= box->host_y && y < box->host_y + h;
}

bool dos_bar_row_disabled(const DosBoxRecord* box, int32_t row) {
  // The range test comes first so that the mask is never shifted by a negative count or by 32 and
  // more. Rows outside it count as enabled.
  return row >= 0 && row < 32 && ((box->content.disabled_mask >> row) & 1u) != 0;
}

bool dos_bar_tracking(const DosEngine* engine, int32_t level) {
  // An open drop-down is proof enough. Without one, the input hook decides if it is set, else the
  // core is asked.
  if (level > 0) return true;
  return (engine->input_core.menu_bar_open ? engine->input_core.menu_bar_open() : dos_core_menu_bar_open()) != 0;
}

// The answer of a release on an item row: 1 a click at the core item's centre, 0 a row that cannot
// be chosen (disabled or shown but not chosen), 2 no core item behind it.
int32_t dos_bar_item_answer(const DosBoxRecord* box, int32_t row, bool grayed_answers_zero, int16_t* x, int16_t* y,
                            int32_t* command) {
  if (row < 0 || row >= box->content.item_count || row >= kDosMenuRecordItems) return 2;
  // The disabled test precedes the id test, so a disabled row with no core item answers 0 and not
  // 2.
  if (dos_bar_row_disabled(box, row)) return 0;
  const uint16_t id = static_cast<uint16_t>(box->content.ids[row]);
  const int16_t* r = box->content.rects[row];
  // 0x4000 is the grayed mark that the drop-down builder adds to an id. It is masked off here, so
  // a grayed row still counts as having a core item if its rectangle is not empty.
  if ((id & ~0x4000u) == 0 || r[2] <= r[0] || r[3] <= r[1]) return 2;
  if ((id & 0x4000u) != 0) return grayed_answers_zero ? 0 : 2;
  *x = static_cast<int16_t>(r[0] + (r[2] - r[0]) / 2);
  *y = static_cast<int16_t>(r[1] + (r[3] - r[1]) / 2);
  // Any other id leaves *command as the caller set it, so a caller that reads it has to clear it
  // first.
  if (command != nullptr && id >= 105 && id <= 112) *command = id;
  return 1;
}

}  // namespace

int32_t dos_preskin_top_dropdown(const DosEngine* engine) {
  for (int32_t level = kDosDropDownLevels; level >= 1; --level) {
    const DosBoxRecord* box = dos_bar_dropdown_box(engine, level);
    // A box on another layer is passed over, and a lower level on layer 2 can then be the top one.
    if (box != nullptr && box->layer == 2) return level;
  }
  return 0;
}

int32_t dos_preskin_dropdown_hit(const DosEngine* engine, int32_t level, int32_t x, int32_t y, int32_t* row,
                                 int32_t* disabled) {
  *row = -1;
  *disabled = 0;
  const DosBoxRecord* box = dos_bar_dropdown_box(engine, level);
  if (box == nullptr || box->layer != 2 || !dos_bar_in_box(box, x, y)) return 0;
  int32_t off = 0;
  const int32_t r = dos_menu_row_at(&box->menu, (x - box->host_x) / 2, (y - box->host_y) / 2, &off);
  // The point is on the box but on no item, such as a border: still a hit, with the row left at
  // -1.
  if (r < 0 || r >= box->menu.item_count) return 1;
  *row = r;
  *disabled = r < 16 && ((box->menu.disabled_mask >> r) & 1u) != 0 ? 1 : 0;
  return 1;
}

int32_t dos_preskin_dropdown_item_centre(const DosEngine* engine, int32_t level, int32_t row, int16_t* x, int16_t* y,
                                         int32_t* command) {
  const DosBoxRecord* box = dos_bar_dropdown_box(engine, level);
  if (box == nullptr) return 2;
  return dos_bar_item_answer(box, row, true, x, y, command);
}

int32_t dos_preskin_orders_usable(const DosEngine* engine) {
  const DosUnitBlink* blink = dos_unit_blink(engine);
  // The unit must lie in 0 to 127 before it is used to read a record.
  if (blink == nullptr || !blink->active || blink->unit < 0 || blink->unit >= 128) return 0;
  DosMenuInfo info;
  if (!dos_read_unit_info(&info, dos_core_memory_reader, blink->nation, blink->unit)) return 0;
  return info.has_unit ? 1 : 0;
}

// Three kinds of answer: -1 off the bar, -2 on title 1 while no unit can take orders, else what
// dos_menu_title_at finds for the offset in DOS pixels.
int32_t dos_preskin_bar_hit(DosEngine* engine, int32_t x, int32_t y) {
  const DosBarState& bar = engine->bar;
  if (!bar.shown || x < bar.left || x >= bar.right || y < bar.top || y >= bar.bottom) return -1;
  const int32_t title = dos_menu_title_at((x - bar.left) / 2);
  if (title == 1 && !dos_preskin_orders_usable(engine)) return -2;
  return title;
}

int32_t dos_preskin_bar_on(const DosEngine* engine, uint16_t* window) {
  *window = engine->bar.shown ? engine->bar.window : 0;
  return engine->bar.shown ? 1 : 0;
}

int32_t dos_preskin_menu_open(const DosEngine* engine) { return dos_preskin_top_dropdown(engine) > 0 ? 1 : 0; }

DosMenu* dos_preskin_focus_menu(const DosEngine* engine, uint16_t* item_id) {
  const int32_t level = dos_preskin_top_dropdown(engine);
  if (level == 0) {
    *item_id = 0;
    return nullptr;
  }
  *item_id = static_cast<uint16_t>(kDosBoxDropDownKey + level);
  // The top level was just found through the same lookup, so the box is not null. The pointer
  // leads into the engine's own record, and writing through it changes the menu on show.
  return const_cast<DosMenu*>(&dos_bar_dropdown_box(engine, level)->menu);
}

int32_t dos_preskin_focus_item(DosEngine* engine, int16_t* x, int16_t* y, int32_t* command) {
  *command = 0;
  const DosBoxRecord* box = dos_bar_dropdown_box(engine, dos_preskin_top_dropdown(engine));
  if (box == nullptr || box->menu.selected < 0) return 2;
  return dos_bar_item_answer(box, box->menu.selected, true, x, y, command);
}

// Tries the top drop-down, the lower ones, the bar and then the menu covers, and the first that
// holds the point decides. On 0 nothing claimed the point and out_x and out_y are left unwritten.
int32_t dos_preskin_pointer(DosEngine* engine, int32_t kind, int32_t pressed, int32_t x, int32_t y, int16_t* out_x,
                            int16_t* out_y, int32_t* extra) {
  const int32_t level = dos_preskin_top_dropdown(engine);
  const bool selecting = kind == 1 || (kind == 0 && pressed != 0);
  const bool tracking = dos_bar_tracking(engine, level);
  *extra = 0;
  // Answers with the point dos_cover_free_corner supplies, for input that must not land on a core
  // item.
  auto neutral = [&](int32_t result) {
    dos_cover_free_corner(engine, out_x, out_y);
    return result;
  };
  if (level > 0) {
    const DosBoxRecord* box = dos_bar_dropdown_box(engine, level);
    const uint16_t key = box->content.key;
    if (dos_bar_in_box(box, x, y)) {
      int32_t row = -1, off = 0;
      row = dos_menu_row_at(&box->menu, (x - box->host_x) / 2, (y - box->host_y) / 2, &off);
      if (row >= box->menu.item_count) row = -1;
      *out_x = static_cast<int16_t>(box->anchor.anchor_x);
      *out_y = static_cast<int16_t>(box->anchor.anchor_y);
      if (selecting) {
        // Off the rows this selects -1, which clears the highlight. The comparison avoids
        // selecting the same row again while the pointer moves within it.
        if (row != box->menu.selected) dos_preskin_select_row(engine, key, row);
        return 2;
      }
      if (kind != 2 || row < 0) return 2;
      if (row != box->menu.selected) dos_preskin_select_row(engine, key, row);
      if (dos_bar_row_disabled(box, row)) return 2;
      // With false a grayed row answers 2, like a row with no core item, and the test below tells
      // them apart: the grayed one keeps the anchor point, the other gets the neutral point and 3.
      const int32_t answer = dos_bar_item_answer(box, row, false, out_x, out_y, extra);
      if (answer == 1) return 1;
      const uint16_t id = static_cast<uint16_t>(box->content.ids[row]);
      const int16_t* r = box->content.rects[row];
      if ((id & ~0x4000u) != 0 && r[2] > r[0] && r[3] > r[1]) return 2;  // shown but not chosen
      return neutral(3);
    }
    // Moving off the box with the button down drops the highlight before lower levels and the bar
    // are tried.
    if (selecting && box->menu.selected >= 0) dos_preskin_select_row(engine, key, -1);
    for (int32_t lower = level - 1; lower >= 1; --lower) {
      const DosBoxRecord* b = dos_bar_dropdown_box(engine, lower);
      if (b != nullptr && dos_bar_in_box(b, x, y)) return neutral(kind == 0 ? 2 : 3);
    }
  }
  const DosBarState& bar = engine->bar;
  if (bar.shown && x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom) {
    const int32_t title = dos_preskin_bar_hit(engine, x, y);
    // A title takes the point while a menu is tracked or on kind 1. A place on the bar without a
    // title falls through to the covers.
    if (title != -1 && (tracking || kind == 1)) {
      if (kind == 0 && pressed == 0) return neutral(2);
      // The one negative left here is -2, the title whose orders cannot be given.
      if (title < 0) return neutral(kind == 0 ? 2 : 3);
      for (int32_t i = 0; i < bar.count && i < kDosBarItems; ++i) {
        const DosBarItem& it = bar.items[i];
        // The click goes to the centre of the core's item for this title, so an item with an empty
        // rectangle is no use.
        if (it.dos_menu != title || it.right <= it.left || it.bottom <= it.top) continue;
        *out_x = static_cast<int16_t>(it.left + (it.right - it.left) / 2);
        *out_y = static_cast<int16_t>(it.top + (it.bottom - it.top) / 2);
        return 1;
      }
      return neutral(kind == 0 ? 2 : 3);
    }
  }
  // A cover being closed no longer holds the point back.
  for (const DosCover& c : engine->covers.slots)
    if (c.in_use && !c.closing && c.menu && x >= c.left && x < c.right && y >= c.top && y < c.bottom)
      return neutral(kind == 0 ? 2 : 3);
  return 0;
}
