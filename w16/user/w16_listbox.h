// The LISTBOX control: text items with at most one selected, in one column or in several, with a
// scroll bar shown and hidden as the items need it. One W16ListBox per box, from WM_NCCREATE to
// WM_NCDESTROY, reached by window slot; the presentations read it through w16_listbox_info,
// w16_listbox_item_height and w16_listbox_item_text (w16_observer_queries.h).
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"

inline constexpr int32_t kW16ListBoxMaxItems = 4096;
inline constexpr int32_t kW16ListBoxItemMax = 255;  // characters of one item

// LB_ messages the box carries out; the rest of 0x400..0x42F stops the program.
inline constexpr uint16_t kW16LbAddString = 0x0401;
inline constexpr uint16_t kW16LbInsertString = 0x0402;
inline constexpr uint16_t kW16LbDeleteString = 0x0403;
inline constexpr uint16_t kW16LbResetContent = 0x0405;
inline constexpr uint16_t kW16LbSetCurSel = 0x0407;
inline constexpr uint16_t kW16LbGetCurSel = 0x0409;
inline constexpr uint16_t kW16LbGetText = 0x040A;
inline constexpr uint16_t kW16LbGetTextLen = 0x040B;
inline constexpr uint16_t kW16LbGetCount = 0x040C;
inline constexpr uint16_t kW16LbGetTopIndex = 0x040F;
inline constexpr uint16_t kW16LbSetColumnWidth = 0x0416;
inline constexpr uint16_t kW16LbSetTopIndex = 0x0418;
inline constexpr uint16_t kW16LbGetItemRect = 0x0419;
inline constexpr uint16_t kW16LbFirst = 0x0400;
inline constexpr uint16_t kW16LbLast = 0x042F;

inline constexpr int32_t kW16LbErr = -1;
inline constexpr int32_t kW16LbErrSpace = -2;

// Styles that change behaviour.
inline constexpr uint32_t kW16LbsNotify = 0x0001;
inline constexpr uint32_t kW16LbsSort = 0x0002;
inline constexpr uint32_t kW16LbsMultiColumn = 0x0200;

// Notification codes of WM_COMMAND's high lParam word.
inline constexpr uint16_t kW16LbnSelChange = 1;
inline constexpr uint16_t kW16LbnDblClk = 2;
inline constexpr uint16_t kW16LbnSetFocus = 4;
inline constexpr uint16_t kW16LbnKillFocus = 5;

inline constexpr const char* kW16ListBoxMessageText = "list box message not implemented (phase 4)";

struct W16ListBox {
  int32_t count;         // at most 4096
  int32_t capacity;      // of items: 16 at the first insertion, doubled when full
  char** items;          // NUL-terminated copies owned by the record
  int32_t selection;     // -1 for none
  int32_t top;           // first visible item; a multiple of the rows in a multi-column box
  int32_t column_width;  // LB_SETCOLUMNWIDTH; 0 or less: 15 times the width of "x"
  uint8_t focus;
  uint8_t tracking;        // the left button went down in the box
  uint8_t updating;        // inside w16_listbox_update_scroll
  uint8_t vertical_bar;    // WS_VSCROLL at WM_NCCREATE
  uint8_t horizontal_bar;  // WS_HSCROLL at WM_NCCREATE
  uint32_t serial;         // tells a new record in the same slot from the old one
};

// The record of a list box window, or null.
W16ListBox* w16_listbox_record(uint16_t window);

// Geometry in the box's font and client size.
int32_t w16_listbox_rows(uint16_t window);
int32_t w16_listbox_columns(uint16_t window);
int32_t w16_listbox_max_top(uint16_t window);
W16Rect w16_listbox_item_rect(uint16_t window, int32_t item);
// The item at a client point: exact (-1 outside the rows) or clamped to the nearest item.
int32_t w16_listbox_hit(uint16_t window, int32_t x, int32_t y, int32_t clamp);

// Inserts at the index (outside 0..count: appended) the far string; the index, or -2.
int32_t w16_listbox_insert(uint16_t window, int32_t index, uint32_t far_string);
// Selects the item as a click or a key does: shown, reported, LBN_SELCHANGE when it changed.
void w16_listbox_select(uint16_t window, int32_t item);
// Scrolls so that the item is visible.
void w16_listbox_show_item(uint16_t window, int32_t item);
void w16_listbox_clamp_top(uint16_t window);
// Shows, hides and sets the box's scroll bar; 0 when the record was replaced meanwhile.
int32_t w16_listbox_update_scroll(uint16_t window);
void w16_listbox_sync_scroll_pos(uint16_t window);
void w16_listbox_paint(uint16_t window, uint16_t dc);
// Repaints through GetDC while the box lives and is visible.
void w16_listbox_redraw(uint16_t window);
