// The LISTBOX control's procedure: its items, selection and top item, the keyboard, mouse and
// scroll-bar rules, and its painter, which draws through the GDI functions so that every item
// reports itself. Any send may let the game destroy the box or replace its record (a new window
// in the same slot), so every step after one checks the record by slot and serial.
#include "w16/user/w16_listbox.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_w16_hooks.h"
#include "machine/vm_fault.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_adapters.h"

namespace {
constexpr uint16_t kMsgHScroll = 0x0114;
// The layout decides which of the two scroll messages counts: multi-column boxes scroll sideways
// by whole columns, the others up and down by items.
constexpr uint16_t kMsgVScroll = 0x0115;
constexpr uint32_t kDlgCodes = 0x81;  // DLGC_WANTARROWS | DLGC_WANTCHARS


constexpr int16_t kSbHorz = 0;
constexpr int16_t kSbVert = 1;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDarkGrey = 0x808080;
// Colours are 0x00BBGGRR, with blue in the high byte, so 0x800000 is half-strength blue.
constexpr uint32_t kNavy = 0x800000;
constexpr int16_t kTransparent = 1;
constexpr uint16_t kItemFormat = kW16DtSingleLine | kW16DtNoPrefix;
// Size of the scratch buffer the painter copies each item into; an item of kW16ListBoxItemMax
// bytes plus its terminator has to fit.
constexpr uint32_t kTextBufferBytes = 256;

// List-box events of WindowEvent 14.
constexpr uint16_t kEventInserted = 1;
constexpr uint16_t kEventDeleted = 2;
constexpr uint16_t kEventReset = 3;
constexpr uint16_t kEventSelection = 4;
constexpr uint16_t kEventTop = 5;

// Each record is owned by its slot: made at WM_NCCREATE, and freed with its items by free_box at
// WM_NCDESTROY, on forget or at free_all.
W16ListBox* g_boxes[kW16ControlSlots] = {};
// Never set back, not even by w16_listbox_free_all, so a BoxRef kept from an earlier box does not
// match a later one in the same slot.
uint32_t g_serial_counter = 0;

// Handles from 0x2000 to 0x2FFE map to slots in steps of two, so 0x2006 gives slot 3. Anything
// else gives -1, which callers must test before indexing g_boxes.
int32_t slot_of(uint16_t window) {
  if (window < 0x2000 || window > 0x2FFE) return -1;
  return (window - 0x2000) / 2;
}

// A record as a step that sends remembers it.
struct BoxRef {
  // Both parts are needed. The window alone would also match a new box in the same slot, and a
  // kept pointer could refer to freed memory.
  uint16_t window;
  uint32_t serial;
};
BoxRef ref_of(uint16_t window, const W16ListBox* box) { return BoxRef{window, box->serial}; }
// Gives the record again only if the slot still holds the same serial and the window still exists;
// otherwise null, and the caller must stop using its old pointer.
W16ListBox* box_of(BoxRef ref) {
  W16ListBox* box = w16_listbox_record(ref.window);
  return box != nullptr && box->serial == ref.serial && w16_is_window(ref.window) != 0 ? box : nullptr;
}

// The slot is emptied before the memory goes, so a lookup can't find a half-freed record. An empty
// slot is fine, which lets creation, destruction and free_all call this without checking.
void free_box(int32_t slot) {
  W16ListBox* box = g_boxes[slot];
  if (box == nullptr) return;
  g_boxes[slot] = nullptr;
  for (int32_t i = 0; i < box->count; ++i) host_free(box->items[i]);
  host_free(static_cast<void*>(box->items));
  host_free(box);
}

// A missing window reads as style 0, so it counts as a single-column, unsorted box that has no
// bars and sends no optional notifications.
uint32_t style_of(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->style : 0;
}
bool multi_column(uint16_t window) { return (style_of(window) & kW16LbsMultiColumn) != 0; }

int32_t client_width(uint16_t window) {
  int32_t width = 0, height = 0;
  w16_control_client_size(window, &width, &height);
  return width;
}

// A width of zero or less means none was set, and the default is 15 times the width of "x": with
// an x of 7 pixels, 105. The floor of 1 matters because w16_listbox_columns and w16_listbox_hit
// divide by the result.
int32_t column_width(uint16_t window, const W16ListBox* box) {
  int32_t width = box->column_width;
  if (width <= 0) width = 15 * w16_text_width(w16_window_font(window), reinterpret_cast<const uint8_t*>("x"), 1);
  return std::max(width, 1);
}

// Items on one full page, counting whole rows and columns only: 5 rows in 3 columns make 15.
int32_t page_of(uint16_t window) {
  return multi_column(window) ? w16_listbox_rows(window) * w16_listbox_columns(window) : w16_listbox_rows(window);
}

// Rounds up for a of zero or more and b above zero: 23 items in columns of 5 need (23 + 4) / 5 = 5
// columns.
int32_t ceil_div(int32_t a, int32_t b) { return (a + b - 1) / b; }

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// ASCII letters folded to upper case, byte by byte.
int32_t compare_folded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const uint8_t x = upper(static_cast<uint8_t>(*a)), y = upper(static_cast<uint8_t>(*b));
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// Sends WM_COMMAND with the control id in wparam, the code in the high word of lparam and the
// window in the low word: code 1 from window 0x2006 is 0x00012006. The parent may destroy the box
// while handling it, so a caller must not use its record afterwards without box_of.
void notify(uint16_t window, uint16_t code) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || w16_is_window(w->parent) == 0) return;
  w16_send(w->parent, kW16WmCommand, static_cast<uint16_t>(GetDlgCtrlID(window)),
           static_cast<uint32_t>(code) << 16 | window);
}
void notify_if_asked(uint16_t window, uint16_t code) {
  if ((style_of(window) & kW16LbsNotify) != 0) notify(window, code);
}

void event(uint16_t window, uint16_t kind, int32_t value) {
  present_routines.emit_listbox(window, kind, static_cast<int16_t>(value));
}

// The bar comes first because showing or hiding it changes the client area that the repaint fills.
// A result of 0 means the box went away during the update, and then nothing is drawn.
void update_and_redraw(uint16_t window) {
  if (w16_listbox_update_scroll(window) == 1) w16_listbox_redraw(window);
}

// After a change of the top item: its event, the bar's position and a repaint.
void top_moved(uint16_t window, const W16ListBox* box) {
  event(window, kEventTop, box->top);
  w16_listbox_sync_scroll_pos(window);
  w16_listbox_redraw(window);
}

// The index must be valid. Deleting the selected item clears the selection; deleting one before it
// moves the selection along with its item, so selection 5 becomes 4 when item 2 goes. The top item
// is left alone, so callers must follow with an update that clamps it.
void delete_item(W16ListBox* box, int32_t index) {
  host_free(box->items[index]);
  std::memmove(box->items + index, box->items + index + 1, sizeof(char*) * static_cast<size_t>(box->count - index - 1));
  --box->count;
  if (box->selection == index) {
    box->selection = -1;
  } else if (index < box->selection) {
    --box->selection;
  }
}

// Shared end of adding and inserting. The text may be at most kW16ListBoxItemMax bytes, which both
// callers ensure with their buffers, because the hex copy for the trace is sized for that. Returns
// the index used, or kW16LbErrSpace with the items unchanged.
int32_t insert_chars(uint16_t window, W16ListBox* box, int32_t index, const char* text) {
  if (box->count >= kW16ListBoxMaxItems) return kW16LbErrSpace;
  // Anything out of range appends, which is how an insert at -1 lands at the end.
  if (index < 0 || index > box->count) index = box->count;
  if (box->count == box->capacity) {
    // Room grows 16, 32, 64 and so on. The old array is released only after its pointers are
    // copied, so a failed allocation leaves the box as it was.
    const int32_t capacity = box->capacity == 0 ? 16 : box->capacity * 2;
    auto** items = static_cast<char**>(host_calloc(sizeof(char*) * static_cast<uint64_t>(capacity)));
    if (items == nullptr) return kW16LbErrSpace;
    if (box->count > 0) std::memcpy(items, box->items, sizeof(char*) * static_cast<size_t>(box->count));
    host_free(static_cast<void*>(box->items));
    box->items = items;
    box->capacity = capacity;
  }
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(host_calloc(length + 1));
  if (copy == nullptr) return kW16LbErrSpace;
  // The terminator isn't copied: the extra last byte must already be zero from host_calloc.
  std::memcpy(copy, text, length);
  std::memmove(box->items + index + 1, box->items + index, sizeof(char*) * static_cast<size_t>(box->count - index));
  box->items[index] = copy;
  ++box->count;

  char hex[2 * kW16ListBoxItemMax + 1];
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < length; ++i) {
    // Two hex digits for each byte, high half first, so "A" is traced as 41 and no item byte can
    // upset the trace line.
    hex[2 * i] = kDigits[static_cast<uint8_t>(text[i]) >> 4];
    hex[2 * i + 1] = kDigits[static_cast<uint8_t>(text[i]) & 15];
  }
  hex[2 * length] = '\0';
  host_nw_trace("lbitem", static_cast<uint32_t>(index), window, hex);

  // Keeps the selection on the same item: with item 3 selected, an insert at 3 makes it 4. No
  // selection (-1) stays as it is, since the index is never negative here.
  if (box->selection >= index) ++box->selection;
  event(window, kEventInserted, index);
  update_and_redraw(window);
  return index;
}

// In a sorted box the new item goes before the first one that compares greater, so "bee" lands at
// 1 between "Ant" and "Cat", and equal strings keep the order they were added in. This relies on
// the items being in order already; inserting at an index does not keep them so.
int32_t add_string(uint16_t window, W16ListBox* box, uint32_t far_string) {
  char text[kW16ListBoxItemMax + 1];
  vm_read_string(far_string, text, sizeof text);
  int32_t index = box->count;
  if ((style_of(window) & kW16LbsSort) != 0) {
    for (int32_t i = 0; i < box->count; ++i) {
      if (compare_folded(box->items[i], text) > 0) {
        index = i;
        break;
      }
    }
  }
  return insert_chars(window, box, index, text);
}

// Negative codes go back to the game as 32-bit two's complement, so -1 is 0xFFFFFFFF.
uint32_t answer(int32_t value) { return static_cast<uint32_t>(value); }

// The game's own way to select: -1 clears the selection, and the parent gets no selection-change
// notification, unlike with w16_listbox_select.
uint32_t set_cur_sel(uint16_t window, W16ListBox* box, int32_t index) {
  if (index < -1 || index >= box->count) return answer(kW16LbErr);
  box->selection = index;
  const int32_t top = box->top;
  const BoxRef ref = ref_of(window, box);
  w16_listbox_show_item(window, index);
  event(window, kEventSelection, index);
  // The index was accepted before the event, so it is still the answer if the box has gone by now.
  if (box_of(ref) == nullptr) return answer(index);
  if (box->top != top) {
    event(window, kEventTop, box->top);
    w16_listbox_sync_scroll_pos(window);
  }
  w16_listbox_redraw(window);
  return answer(index);
}

// Success is reported even when the wanted top is cut back: with 10 items and 4 rows, asking for 9
// gives top 6 and the answer 0.
uint32_t set_top_index(uint16_t window, W16ListBox* box, int32_t index) {
  if (index < 0 || index >= box->count) return answer(kW16LbErr);
  box->top = index;
  w16_listbox_clamp_top(window);
  top_moved(window, box);
  return 0;
}

// Returns the length without the terminator but writes length + 1 bytes. No size is passed, so the
// game's buffer must have room for them.
uint32_t get_text(const W16ListBox* box, int32_t index, uint32_t far_buffer, bool copy) {
  if (index < 0 || index >= box->count) return answer(kW16LbErr);
  const char* item = box->items[index];
  const uint32_t length = static_cast<uint32_t>(std::strlen(item));
  if (copy && far_buffer != 0) vm_write_bytes(far_buffer, item, length + 1);
  return length;
}

void key(uint16_t window, W16ListBox* box, uint16_t vk) {
  if (box->count == 0) return;
  const bool multi = multi_column(window);
  const int32_t rows = w16_listbox_rows(window);
  const int32_t page = page_of(window);
  // Left and Right move by a whole column in a multi-column box; in a single column they act like
  // Up and Down.
  const int32_t step = multi ? rows : 1;
  const int32_t v = box->selection;
  int32_t target = 0;
  switch (vk) {
    // A single-column page move keeps one row of overlap: with 5 rows, Page Down from item 10 goes
    // to 14. With a page of one item that would be no move at all, so it steps by one instead.
    // Multi-column boxes move by the full page and stay on the same row.
    case kVkPrior: target = page > 1 ? (multi ? v - page : v + 1 - page) : v - 1; break;
    case kVkNext: target = page > 1 ? (multi ? v + page : v + page - 1) : v + 1; break;
    case kVkEnd: target = box->count - 1; break;
    case kVkHome: target = 0; break;
    case kVkLeft: target = v - step; break;
    case kVkUp: target = v - 1; break;
    case kVkRight: target = v + step; break;
    case kVkDown: target = v + 1; break;
    default: return;
  }
  // With nothing selected, each handled key starts at the first item, End included.
  if (v < 0) target = 0;
  w16_listbox_select(window, std::clamp(target, 0, box->count - 1));
}

// The search begins after the selection and wraps round, so repeating a letter cycles through its
// matches. With 4 items and item 2 selected it tries 3, 0, 1 and then 2 itself. Control characters
// are ignored and empty items never match.
void type_ahead(uint16_t window, const W16ListBox* box, uint16_t ch) {
  if (ch < 32 || ch == 127 || box->count == 0) return;
  const uint8_t wanted = upper(static_cast<uint8_t>(ch));
  const int32_t first = box->selection >= 0 ? box->selection + 1 : 0;
  for (int32_t k = 0; k < box->count; ++k) {
    const int32_t i = (first + k) % box->count;
    const auto c = static_cast<uint8_t>(box->items[i][0]);
    if (c != 0 && upper(c) == wanted) {
      w16_listbox_select(window, i);
      return;
    }
  }
}

void scroll(uint16_t window, W16ListBox* box, uint16_t msg, uint16_t code, uint32_t lparam) {
  const bool multi = multi_column(window);
  // A message for the other direction is dropped, as are codes above 7, such as the end-of-scroll
  // code 8.
  if ((msg == kMsgHScroll) != multi || code > 7) return;
  const int32_t line = multi ? w16_listbox_rows(window) : 1;
  const int32_t page = page_of(window);
  int32_t top = box->top;
  switch (code) {
    case 0: top -= line; break;
    case 1: top += line; break;
    case 2: top -= page; break;
    case 3: top += page; break;
    case 4:
    // The thumb position is the signed low word of lparam and counts lines: at position 3 with 5
    // rows per column, the top item becomes 15.
    case 5: top = line * static_cast<int16_t>(lparam & 0xFFFF); break;
    case 6: top = 0; break;
    case 7: top = w16_listbox_max_top(window); break;
    default: break;
  }
  const int32_t old = box->top;
  box->top = top;
  // Clamping comes before the comparison, so scrolling further at either end causes no event and
  // no repaint.
  w16_listbox_clamp_top(window);
  if (box->top != old) top_moved(window, box);
}

void mouse_button(uint16_t window, W16ListBox* box, uint16_t msg, uint32_t lparam) {
  const int32_t x = static_cast<int16_t>(lparam & 0xFFFF);
  const int32_t y = static_cast<int16_t>(lparam >> 16);
  // The item is found before the focus moves, because SetFocus sends messages that can alter the
  // box; w16_listbox_select checks the item's range again.
  const int32_t item = w16_listbox_hit(window, x, y, 0);
  const BoxRef ref = ref_of(window, box);
  if (box->focus == 0) {
    SetFocus(window);
    if (box_of(ref) == nullptr) return;
  }
  if (item != -1) w16_listbox_select(window, item);
  // The selection may have notified the parent, so the record is checked once more before tracking
  // is stored in it.
  if (box_of(ref) == nullptr) return;
  if (msg == kWmLButtonDown) {
    // Only a plain press starts a drag. It does so even when it hit no item, so moving onto an
    // item afterwards still selects it.
    SetCapture(window);
    box->tracking = 1;
  } else if (item != -1) {
    notify_if_asked(window, kW16LbnDblClk);
  }
}

// Draws the focus item's dotted frame with SetPixel and tags its border, keeping glyph pixels.
void focus_frame(uint16_t window, uint16_t dc, const W16ListBox* box) {
  // Without a selection the frame marks the top item. If the selected item is scrolled out of
  // view, no frame is drawn.
  const int32_t item = box->selection >= 0 ? box->selection : box->top;
  if (item < box->top || item >= box->top + page_of(window) || item >= box->count) return;
  const W16Rect r = w16_listbox_item_rect(window, item);
  const bool selected = item == box->selection;
  const uint32_t colour = selected ? kWhite : kBlack;
  // Every second pixel is set to make the dots, while the tags below cover the whole border.
  for (int32_t x = r.left; x < r.right; x += 2) {
    SetPixel(dc, static_cast<int16_t>(x), r.top, colour);
    SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(r.bottom - 1), colour);
  }
  for (int32_t y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, static_cast<int16_t>(y), colour);
    SetPixel(dc, static_cast<int16_t>(r.right - 1), static_cast<int16_t>(y), colour);
  }
  W16DrawTarget target;
  if (w16_dc_target(dc, &target) != 0 || target.tags == nullptr) return;
  uint32_t* plane = w16_tag_plane0(target.tags);
  if (plane == nullptr) return;
  const uint32_t element = selected ? kW16ElementListBoxHilite : kW16ElementListBoxFocus;
  auto tag = [&](int32_t x, int32_t y) {
    const int32_t sx = target.origin_x + x, sy = target.origin_y + y;
    // The clip test has to come first, since it keeps the plane index below within the area this
    // DC may draw on.
    if (!w16_region_contains(&target.clip, sx, sy)) return;
    if (w16_tag_kind(plane[static_cast<int64_t>(sy) * target.tag_pitch + sx]) == kW16TagKindGlyph) return;
    const W16Rect one{static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(sx + 1),
                      static_cast<int16_t>(sy + 1)};
    w16_tag_chrome_rect(&target, one, element, target.origin_x, target.origin_y);
  };
  for (int32_t x = r.left; x < r.right; ++x) {
    tag(x, r.top);
    // The test keeps a frame one pixel high from tagging its single row twice; the columns below
    // do the same for a width of one, and leave out the corners already tagged.
    if (r.bottom - 1 > r.top) tag(x, r.bottom - 1);
  }
  for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
    tag(r.left, y);
    if (r.right - 1 > r.left) tag(r.right - 1, y);
  }
}

// Tags a rectangle in DC coordinates with a chrome element through the DC's clip.
void tag_control_rect(uint16_t dc, const W16Rect& rect, uint32_t element) {
  W16DrawTarget target;
  if (w16_dc_target(dc, &target) != 0 || target.tags == nullptr) return;
  const W16Rect want{static_cast<int16_t>(target.origin_x + rect.left), static_cast<int16_t>(target.origin_y + rect.top),
                     static_cast<int16_t>(target.origin_x + rect.right),
                     static_cast<int16_t>(target.origin_y + rect.bottom)};
  // The clip region is a list of rectangles, so the tag is laid down piece by piece where each
  // overlaps the wanted area.
  for (int32_t i = 0; i < target.clip.count; ++i) {
    W16Rect part;
    if (w16_intersect_rect(&part, want, target.clip.rects[i])) {
      w16_tag_chrome_rect(&target, part, element, target.origin_x, target.origin_y);
    }
  }
}
}  // namespace

// Null for a handle outside the range or a slot without a box. The pointer lasts only until the
// box is freed, so look it up again after anything that sends.
W16ListBox* w16_listbox_record(uint16_t window) {
  const int32_t slot = slot_of(window);
  return slot >= 0 ? g_boxes[slot] : nullptr;
}

void w16_listbox_free_all() {
  for (int32_t slot = 0; slot < kW16ControlSlots; ++slot) free_box(slot);
}

void w16_listbox_forget(uint16_t window) {
  const int32_t slot = slot_of(window);
  if (slot >= 0) free_box(slot);
}

int32_t w16_listbox_item_height(uint16_t window) {
  if (w16_listbox_record(window) == nullptr) return 0;
  return std::max(w16_font_height(w16_window_font(window)), 1);
}

// Whole rows only and at least 1, because callers divide by it: a client height of 50 with items
// of 16 gives 3.
int32_t w16_listbox_rows(uint16_t window) {
  int32_t width = 0, height = 0;
  w16_control_client_size(window, &width, &height);
  return std::max(height / std::max(w16_listbox_item_height(window), 1), 1);
}

int32_t w16_listbox_columns(uint16_t window) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return 1;
  return std::max(client_width(window) / column_width(window, box), 1);
}

// The highest top that still fills the box. Single column: 10 items in 4 rows give 6.
// Multi-column: 23 items with 5 rows and 3 columns fill 5 columns, so (5 - 3) * 5 = 10, the first
// item of a column.
int32_t w16_listbox_max_top(uint16_t window) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return 0;
  const int32_t rows = w16_listbox_rows(window);
  if (!multi_column(window)) return std::max(box->count - rows, 0);
  return std::max(ceil_div(box->count, rows) - w16_listbox_columns(window), 0) * rows;
}

// The item's range is not checked, and items before the top get negative coordinates. Multi-column
// example: with 5 rows and top 5, item 12 is in column 2 - 1 = 1 and row 2.
W16Rect w16_listbox_item_rect(uint16_t window, int32_t item) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return W16Rect{};
  const int32_t height = w16_listbox_item_height(window);
  if (!multi_column(window)) {
    return W16Rect{0, static_cast<int16_t>((item - box->top) * height), static_cast<int16_t>(client_width(window)),
                   static_cast<int16_t>((item - box->top + 1) * height)};
  }
  const int32_t rows = w16_listbox_rows(window);
  const int32_t width = column_width(window, box);
  const int32_t left = width * (item / rows - box->top / rows);
  const int32_t top = item % rows * height;
  return W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                 static_cast<int16_t>(top + height)};
}

// With clamp 0, a point outside the client area or below the last whole row gives -1. With clamp
// 1, used while dragging, the point is pulled to the nearest row and column, and a spot past the
// last item gives the last item, or -1 in an empty box.
int32_t w16_listbox_hit(uint16_t window, int32_t x, int32_t y, int32_t clamp) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return -1;
  const int32_t height = w16_listbox_item_height(window);
  const int32_t rows = w16_listbox_rows(window);
  const int32_t width = client_width(window);
  int32_t row = 0;
  if (clamp == 0) {
    if (x < 0 || y < 0 || x >= width || y >= rows * height) return -1;
    row = y / height;
  } else {
    row = std::max(y, 0) / height;
  }
  int32_t item = box->top;
  if (multi_column(window)) {
    const int32_t column_w = column_width(window, box);
    // Rounding up lets the partly visible last column be hit: a width of 250 with columns of 100
    // allows columns 0 to 2.
    const int32_t column = std::min(std::max(x, 0) / column_w, ceil_div(width, column_w) - 1);
    item = rows * column + box->top;
  }
  item += std::min(row, rows - 1);
  if (item < box->count) return item;
  return clamp != 0 && box->count > 0 ? box->count - 1 : -1;
}

int32_t w16_listbox_insert(uint16_t window, int32_t index, uint32_t far_string) {
  W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return kW16LbErr;
  char text[kW16ListBoxItemMax + 1];
  vm_read_string(far_string, text, sizeof text);
  return insert_chars(window, box, index, text);
}

// Selection by the user, from keys and mouse. The parent's notification comes last, once the
// state, events and drawing are done, and only if the item really changed; after the redraw only
// local values are used.
void w16_listbox_select(uint16_t window, int32_t item) {
  W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr || item < 0 || item >= box->count) return;
  const int32_t previous = box->selection;
  const int32_t top = box->top;
  box->selection = item;
  w16_listbox_show_item(window, item);
  event(window, kEventSelection, item);
  if (box->top != top) {
    event(window, kEventTop, box->top);
    w16_listbox_sync_scroll_pos(window);
  }
  w16_listbox_redraw(window);
  if (item != previous) notify_if_asked(window, kW16LbnSelChange);
}

// Moves the top no further than needed and neither draws nor reports, which is left to the caller.
// An item already on the page changes nothing.
void w16_listbox_show_item(uint16_t window, int32_t item) {
  W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr || item < 0 || item >= box->count) return;
  if (item >= box->top && item < box->top + page_of(window)) return;
  const int32_t rows = w16_listbox_rows(window);
  if (!multi_column(window)) {
    // An item below the page becomes its last row: with 4 rows and top 0, item 6 gives top 3.
    box->top = item < box->top ? item : item - rows + 1;
  } else {
    // The top stays on a column start. With 5 rows, 3 columns and top 0, item 17 is in column 3,
    // so the top becomes 5 * (3 - 3 + 1) = 5 and that column is the rightmost whole one.
    box->top = item < box->top ? item - item % rows : rows * (item / rows - w16_listbox_columns(window) + 1);
  }
  w16_listbox_clamp_top(window);
}

void w16_listbox_clamp_top(uint16_t window) {
  W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return;
  // Rounds down to the start of a column, so with 5 rows top 7 becomes 5; painting and hit-testing
  // both count from a top that starts a column.
  if (multi_column(window)) box->top -= box->top % w16_listbox_rows(window);
  box->top = std::max(std::min(box->top, w16_listbox_max_top(window)), 0);
}

// Brings the bar's range, position and visibility in line with the items. Returns 0 if there is no
// box or it went away on the way, else 1, also for a nested call, which leaves the work to the
// outer one.
int32_t w16_listbox_update_scroll(uint16_t window) {
  W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return 0;
  // Changing the bar can resize the client area, and the WM_SIZE that follows leads back here; the
  // flag stops that from recursing.
  if (box->updating != 0) return 1;
  const BoxRef ref = ref_of(window, box);
  box->updating = 1;
  const int32_t old_top = box->top;
  // Showing or hiding the bar changes how many rows or columns fit, so the figures are worked out
  // again after each change. Three passes bound the loop in case the bar's presence keeps tipping
  // the result.
  for (int32_t pass = 0; pass < 3; ++pass) {
    const bool multi = multi_column(window);
    w16_listbox_clamp_top(window);
    // The flags hold the style at creation, so a box made without a bar never gains one here. The
    // current style can't tell, since it shows only whether the bar is visible now.
    if ((multi ? box->horizontal_bar : box->vertical_bar) == 0) break;
    const int16_t bar = multi ? kSbHorz : kSbVert;
    const bool shown = (style_of(window) & (multi ? kWsHScroll : kWsVScroll)) != 0;
    const int32_t rows = w16_listbox_rows(window);
    const int32_t n = multi ? ceil_div(box->count, rows) : box->count;
    const int32_t v = multi ? w16_listbox_columns(window) : rows;
    if (n > v) {
      // The range counts columns in a multi-column box and items otherwise: 10 items in 4 rows
      // give 0 to 6.
      SetScrollRange(window, bar, 0, static_cast<int16_t>(n - v), shown ? 1 : 0);
      // The updating flag is not cleared on this way out, because the record that held it is no
      // longer this box's.
      if (box_of(ref) == nullptr) return 0;
      SetScrollPos(window, bar, static_cast<int16_t>(multi ? box->top / rows : box->top), 1);
      if (box_of(ref) == nullptr) return 0;
      if (shown) break;
    } else {
      if (!shown) break;
      // An empty range hides the bar, which gives the client area back.
      SetScrollRange(window, bar, 0, 0, 1);
      if (box_of(ref) == nullptr) return 0;
    }
  }
  // The last pass may have changed the client size after its own clamp, so the top is held in
  // range once more before it is compared and reported.
  w16_listbox_clamp_top(window);
  if (box->top != old_top) event(window, kEventTop, box->top);
  box->updating = 0;
  return 1;
}

void w16_listbox_sync_scroll_pos(uint16_t window) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr) return;
  const bool multi = multi_column(window);
  // With the bar hidden there is no thumb to move, and the position is left for
  // w16_listbox_update_scroll to set when the bar returns.
  if ((style_of(window) & (multi ? kWsHScroll : kWsVScroll)) == 0) return;
  const int32_t position = multi ? box->top / w16_listbox_rows(window) : box->top;
  SetScrollPos(window, multi ? kSbHorz : kSbVert, static_cast<int16_t>(position), 1);
}

void w16_listbox_paint(uint16_t window, uint16_t dc) {
  W16ListBox* box = w16_listbox_record(window);
  const W16Window* w = w16_window_record(window);
  int32_t width = 0, height = 0;
  w16_control_client_size(window, &width, &height);
  if (box == nullptr || w == nullptr || width <= 0 || height <= 0) return;
  const BoxRef ref = ref_of(window, box);
  const uint16_t font = w->font;
  const uint16_t old_font = font != 0 ? SelectObject(dc, font) : 0;

  uint32_t brush = 0;
  if (w16_is_window(w->parent) != 0) {
    // The parent may set the DC's colours here and returns the background brush. As this is a
    // send, both the box and the window record are fetched again below.
    brush = w16_send(w->parent, kWmCtlColor, dc, static_cast<uint32_t>(kW16CtlColorListBox) << 16 | window);
  }
  box = box_of(ref);
  w = w16_window_record(window);
  if (box == nullptr || w == nullptr) return;

  // The GDI calls take far pointers, so rectangles and text pass through scratch memory, which is
  // given back to this mark at the end. The one rectangle is reused for every fill and text call.
  const uint32_t mark = w16_scratch_mark();
  const FarPtr rect = w16_scratch_alloc(8);
  const FarPtr text = w16_scratch_alloc(kTextBufferBytes);
  if (rect != 0 && text != 0) {
    w16_write_far_rect(rect, W16Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    // Stock object 0 is the white brush, used when the parent supplies none.
    FillRect(dc, rect, brush != 0 ? static_cast<uint16_t>(brush) : GetStockObject(0));
    // Comes after the parent's turn, so that a disabled box is grey whatever text colour the
    // parent chose.
    if (w->disabled != 0) SetTextColor(dc, kDarkGrey);

    const bool multi = multi_column(window);
    // One column more than a full page, so that a partly visible column at the right is painted
    // too: 5 rows and 3 columns allow 20 items. The loop stops at the first column that starts
    // beyond the client area.
    const int32_t end = box->top + page_of(window) + (multi ? w16_listbox_rows(window) : 0);
    for (int32_t i = box->top; i < box->count && i < end; ++i) {
      const W16Rect item = w16_listbox_item_rect(window, i);
      if (item.left >= width) break;
      const char* chars = box->items[i];
      const uint32_t length = static_cast<uint32_t>(std::strlen(chars));
      vm_write_bytes(text, chars, length + 1);
      const bool selected = i == box->selection;
      uint32_t old_colour = 0;
      int16_t old_mode = 0;
      if (selected) {
        w16_write_far_rect(rect, item);
        const uint16_t hilite = CreateSolidBrush(kNavy);
        FillRect(dc, rect, hilite);
        DeleteObject(hilite);
        // Tagged before the text is drawn, so that DrawText's output comes on top of the
        // highlight.
        tag_control_rect(dc, item, kW16ElementListBoxHilite);
        old_colour = SetTextColor(dc, kWhite);
        // Transparent mode keeps the navy bar visible behind the letters. Colour and mode are put
        // back after the text so that the next item has the parent's settings again.
        old_mode = SetBkMode(dc, kTransparent);
      }
      W16Rect text_rect = item;
      text_rect.left = static_cast<int16_t>(text_rect.left + 2);
      w16_write_far_rect(rect, text_rect);
      DrawText(dc, text, static_cast<int16_t>(length), rect, kItemFormat);
      if (selected) {
        SetTextColor(dc, old_colour);
        SetBkMode(dc, old_mode);
      }
    }
    if (box->focus != 0) focus_frame(window, dc, box);
  }
  w16_scratch_release(mark);
  if (font != 0 && box_of(ref) != nullptr) SelectObject(dc, old_font);
}

// Paints at once through its own DC instead of waiting for WM_PAINT. The DC is released even if
// the box was destroyed during the paint.
void w16_listbox_redraw(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || w->visible == 0 || w16_listbox_record(window) == nullptr) return;
  const uint16_t dc = GetDC(window);
  if (dc == 0) return;
  w16_listbox_paint(window, dc);
  ReleaseDC(window, dc);
}

uint32_t w16_listbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const int32_t slot = slot_of(window);
  if (slot < 0) return 0;
  if (msg == kWmNcCreate) {
    // Clears out a record left in this slot, so that it can't leak or be taken for the new box's.
    free_box(slot);
    auto* box = static_cast<W16ListBox*>(host_calloc(sizeof(W16ListBox)));
    // If the allocation fails the slot stays empty, and later messages for the window simply go to
    // DefWindowProc.
    if (box != nullptr) {
      const uint32_t style = style_of(window);
      // The record starts zeroed, and a selection of 0 would mean the first item.
      box->selection = -1;
      box->vertical_bar = (style & kWsVScroll) != 0 ? 1 : 0;
      box->horizontal_bar = (style & kWsHScroll) != 0 ? 1 : 0;
      box->serial = ++g_serial_counter;
      g_boxes[slot] = box;
    }
    return DefWindowProc(window, msg, wparam, lparam);
  }
  if (msg == kWmNcDestroy) {
    free_box(slot);
    return DefWindowProc(window, msg, wparam, lparam);
  }
  W16ListBox* box = g_boxes[slot];
  if (box == nullptr) return DefWindowProc(window, msg, wparam, lparam);
  // Signed, so that wparam 0xFFFF reads as -1, the value for no selection or for appending.
  const auto index = static_cast<int16_t>(wparam);
  switch (msg) {
    case kWmSetFocus:
    case kWmKillFocus:
      box->focus = msg == kWmSetFocus ? 1 : 0;
      w16_listbox_redraw(window);
      // Sent whether or not the style asks for notifications, and last, because the box may be
      // gone afterwards.
      notify(window, msg == kWmSetFocus ? kW16LbnSetFocus : kW16LbnKillFocus);
      return 0;
    case kWmSize: update_and_redraw(window); return 0;
    case kWmEnable: w16_listbox_redraw(window); return 0;
    case kWmPaint: return w16_control_paint_message(window, w16_listbox_paint);
    // Answers that the background is done, since the painter fills the whole client area itself.
    case kWmEraseBkgnd: return 1;
    case kWmSetFont: {
      // The font must be stored first, because the item height and so the rows and bar range
      // follow from it. The low word of lparam says whether to redraw.
      const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
      if (w16_listbox_update_scroll(window) == 1 && (lparam & 0xFFFF) != 0) w16_listbox_redraw(window);
      return result;
    }
    case kW16WmGetDlgCode: return kDlgCodes;
    case kWmKeyDown: key(window, box, wparam); return 0;
    case kWmChar: type_ahead(window, box, wparam); return 0;
    case kMsgHScroll:
    case kMsgVScroll: scroll(window, box, msg, wparam, lparam); return 0;
    case kWmMouseMove:
      // Both tests are needed: the capture may have passed to another window while tracking was
      // still set.
      if (box->tracking != 0 && w16_wm.capture == window) {
        const int32_t item = w16_listbox_hit(window, static_cast<int16_t>(lparam & 0xFFFF),
                                             static_cast<int16_t>(lparam >> 16), 1);
        // Skipping the item already selected avoids a repaint for each small movement.
        if (item != -1 && item != box->selection) w16_listbox_select(window, item);
      }
      return 0;
    case kWmLButtonDown:
    case kWmLButtonDblClk: mouse_button(window, box, msg, lparam); return 0;
    case kWmLButtonUp:
      if (box->tracking != 0) {
        box->tracking = 0;
        if (w16_wm.capture == window) ReleaseCapture();
      }
      return 0;
    case kW16LbAddString: return answer(add_string(window, box, lparam));
    case kW16LbInsertString:
      // Both -1 and the item count append; anything further out is refused here, before the insert
      // could turn it into an append.
      if (index < -1 || index > box->count) return answer(kW16LbErr);
      return answer(w16_listbox_insert(window, index, lparam));
    case kW16LbDeleteString:
      if (index < 0 || index >= box->count) return answer(kW16LbErr);
      delete_item(box, index);
      event(window, kEventDeleted, index);
      {
        const BoxRef ref = ref_of(window, box);
        update_and_redraw(window);
        // The update can destroy the box, so the remaining count is read from a checked record,
        // with 0 as the answer if it has gone.
        box = box_of(ref);
      }
      return box != nullptr ? answer(box->count) : 0;
    // Items are deleted from the end, so none has to be shifted, and the selection clears itself
    // when its item goes.
    case kW16LbResetContent:
      while (box->count > 0) delete_item(box, box->count - 1);
      box->top = 0;
      event(window, kEventReset, -1);
      update_and_redraw(window);
      return 0;
    case kW16LbSetCurSel: return set_cur_sel(window, box, index);
    case kW16LbGetCurSel: return answer(box->selection);
    case kW16LbGetText: return get_text(box, index, lparam, true);
    case kW16LbGetTextLen: return get_text(box, index, 0, false);
    case kW16LbGetCount: return answer(box->count);
    case kW16LbGetTopIndex: return answer(box->top);
    case kW16LbSetColumnWidth:
      // Zero or a negative width brings back the default from column_width.
      box->column_width = index;
      update_and_redraw(window);
      return 0;
    case kW16LbSetTopIndex: return set_top_index(window, box, index);
    case kW16LbGetItemRect:
      if (index < 0 || index >= box->count || lparam == 0) return answer(kW16LbErr);
      w16_write_far_rect(lparam, w16_listbox_item_rect(window, index));
      return 1;
    default: break;
  }
  // A message in the list-box range that has no case above is raised as a fault instead of being
  // quietly passed on.
  if (msg >= kW16LbFirst && msg <= kW16LbLast) vm_fault(kVmFaultUnsupported, msg, kW16ListBoxMessageText);
  return DefWindowProc(window, msg, wparam, lparam);
}

// The three results are written in both cases, so a caller that ignores the return value still
// reads an empty box with no selection.
int32_t w16_listbox_info(uint16_t window, int32_t* count, int32_t* selection, int32_t* top) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr || w16_window_record(window) == nullptr) {
    *count = 0;
    *selection = -1;
    *top = 0;
    return 0;
  }
  *count = box->count;
  *selection = box->selection;
  *top = box->top;
  return 1;
}

// The text still belongs to the box: the pointer is good only until the item is deleted or the box
// freed, so copy it before anything that could do either.
const char* w16_listbox_item_text(uint16_t window, int32_t item) {
  const W16ListBox* box = w16_listbox_record(window);
  if (box == nullptr || item < 0 || item >= box->count) return nullptr;
  return box->items[item];
}
