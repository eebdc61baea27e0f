// Single-field window queries and the transient frame state. The queries read the records as
// they are and send nothing, except the min/max question, which is WM_GETMINMAXINFO itself.
#include "w16/user/w16_snapshot.h"

#include <algorithm>

#include "present/present_routines.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {

// Code page 1252's characters 0x80-0x9F; 0 where the code page has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t from_cp1252(uint8_t c) {
  // Outside 0x80 to 0x9F the code page agrees with Unicode, so the byte is the character. Byte
  // 0x80 becomes U+20AC, and a byte without an entry, such as 0x81, keeps its value.
  if (c < 0x80 || c >= 0xA0) return c;
  const char16_t u = kCp1252High[c - 0x80];
  return u != 0 ? u : c;
}

// The reverse search: U+2019 is found at index 18 and gives 0x92. A zero character returns on the
// first line, so it cannot match the table's empty entries.
char to_cp1252(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (int32_t i = 0; i < 32; ++i) {
    if (kCp1252High[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}

bool shown(const W16Window* w) { return w16_window_visible(w) != 0; }

void repaint_frame_of(uint16_t window) {
  W16Window* w = w16_window_record(window);
  // A window already being destroyed keeps its record for a while but must not be painted any
  // more.
  if (w != nullptr && !w->being_destroyed) w16_paint_frame(w);
}

}  // namespace

// ---- queries -----------------------------------------------------------------------------------

uint16_t w16_window_own_dc(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->own_dc : 0;
}

uint32_t w16_window_style(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->style : 0;
}

// Negative indexes name fields of the record and are tested first; the rest are byte offsets into
// the window's extra bytes. An unknown window or index gives 0, the same as a stored zero.
uint32_t w16_window_long(uint16_t window, int32_t index) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  if (index == kGwlExStyle) return w->ex_style;
  if (index == kGwlStyle) return w->style;
  if (index == kGwlWndProc) return w->window_proc;
  // All four bytes must lie within the extra bytes: with 8 of them, index 4 is the last valid one
  // and 5 gives 0.
  if (index < 0 || index + 4 > w->extra_count) return 0;
  const uint8_t* b = w->extra + index;
  // Put together byte by byte, low byte first, so an odd offset works and the host's byte order
  // does not matter: 78 56 34 12 reads as 0x12345678.
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

std::u16string w16_window_text(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  std::u16string out;
  // A window without text and a handle without a window both give the empty string.
  if (w == nullptr || w->text == nullptr) return out;
  for (const char* p = w->text; *p != '\0'; ++p) out.push_back(from_cp1252(static_cast<uint8_t>(*p)));
  return out;
}

// Changes the record without sending the window a message, so the program's window procedure does
// not see the change.
void w16_set_window_text_direct(uint16_t window, const std::u16string& text) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  std::string bytes;
  for (char16_t u : text) {
    // Stops at an embedded zero, because the text is stored as a C string, and at the length
    // limit. Each character becomes one byte, so counting bytes counts characters.
    if (u == 0 || bytes.size() >= kW16WindowTextMax) break;
    bytes.push_back(to_cp1252(u));
  }
  w16_set_window_text_raw(w, bytes.c_str());
  // Emitted after the text is stored, so a listener that reads it back finds the new one.
  present_routines.emit_window(10, window, 0);
}

uint16_t w16_window_font_handle(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->font : 0;
}

// On failure the output is left untouched, unlike the client queries below, which write zeros.
int32_t w16_window_rect(uint16_t window, W16Rect* out) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  *out = w->window_rect;
  return 1;
}

void w16_client_origin(uint16_t window, int32_t* x, int32_t* y) {
  const W16Window* w = w16_window_record(window);
  *x = w != nullptr ? w->client_rect.left : 0;
  *y = w != nullptr ? w->client_rect.top : 0;
}

void w16_client_size(uint16_t window, int32_t* width, int32_t* height) {
  const W16Window* w = w16_window_record(window);
  *width = w != nullptr ? w->client_rect.right - w->client_rect.left : 0;
  *height = w != nullptr ? w->client_rect.bottom - w->client_rect.top : 0;
}

// Returns the record's own flag as stored, where the drawing queries ask w16_window_visible
// instead.
uint8_t w16_window_visible_flag(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->visible : 0;
}

// The handle is checked first so that a stale one gives 0 instead of reaching the tree walk.
uint16_t w16_top_level_window(uint16_t window) {
  return w16_window_record(window) != nullptr ? w16_top_level_of(window) : 0;
}

// The outputs are zeroed before the check, so a failed call leaves defined values. The question
// goes to the window's own procedure, so program code can run before this returns.
int32_t w16_window_min_max(uint16_t window, int32_t* min_width, int32_t* min_height, int32_t* max_width,
                           int32_t* max_height) {
  *min_width = *min_height = *max_width = *max_height = 0;
  if (w16_window_record(window) == nullptr) return 0;
  return w16_min_max_track(window, min_width, min_height, max_width, max_height);
}

uint16_t w16_class_style(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  // The record holds only an index into the classes, so both the window and its class may turn out
  // to be missing; either gives 0.
  const W16Class* c = w != nullptr ? w16_class(w->class_index) : nullptr;
  return c != nullptr ? c->style : 0;
}

uint16_t w16_class_brush(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  const W16Class* c = w != nullptr ? w16_class(w->class_index) : nullptr;
  return c != nullptr ? c->background : 0;
}

int32_t w16_class_is(uint16_t window, const char* name) {
  const W16Window* w = w16_window_record(window);
  const W16Class* c = w != nullptr ? w16_class(w->class_index) : nullptr;
  return c != nullptr && w16_name_equal(c->name, name) ? 1 : 0;
}

uint32_t w16_paint_generation() { return w16_wm.generation; }

// Tracking loops poll this to learn when to stop. The button counts only while the window still
// holds the capture and need_button is set.
int32_t w16_capture_lost(uint16_t window, int32_t need_button) {
  if (w16_wm.capture != window) return 1;
  return need_button && (w16_queue.mouse_keys & kMkLButton) == 0 ? 1 : 0;
}

// Grows a client rectangle to the window rectangle around it: with a border of 4 and nothing else,
// 0, 0, 100, 50 becomes -4, -4, 104, 54.
void w16_adjust_window_rect(W16Rect* rect, uint32_t style, uint32_t ex_style, int32_t has_menu) {
  const int32_t b = w16_frame_border(style, ex_style);
  int32_t top = b;
  // kWsCaption is made of two style bits, and either alone means only a kind of border, so the
  // test compares both.
  if ((style & kWsCaption) == kWsCaption) top += kW16CaptionHeight;
  // In a child window the menu field is a control number and not a menu, so no bar height is
  // added.
  if ((style & kWsChild) == 0 && has_menu) top += kW16MenuBarHeight;
  const int32_t right = b + ((style & kWsVScroll) != 0 ? kW16ScrollBarWidth : 0);
  const int32_t bottom = b + ((style & kWsHScroll) != 0 ? kW16ScrollBarWidth : 0);
  *rect = W16Rect{static_cast<int16_t>(rect->left - b), static_cast<int16_t>(rect->top - top),
                  static_cast<int16_t>(rect->right + right), static_cast<int16_t>(rect->bottom + bottom)};
}

int32_t w16_system_box_rect(uint16_t window, W16Rect* out, int32_t* dialog_frame) {
  *out = W16Rect{};
  *dialog_frame = 0;
  const W16Window* w = w16_window_record(window);
  // Only a visible window directly under the desktop with a system menu qualifies; the outputs
  // were cleared above, so a refusal leaves an empty rectangle.
  if (w == nullptr || w->parent != w16_wm.desktop || (w->style & kWsSysMenu) == 0 || !shown(w)) return 0;
  *dialog_frame = (w->ex_style & kWsExDlgModalFrame) != 0 || (w->style & kWsCaption) == kWsDlgFrame ? 1 : 0;
  // A minimized window has no laid-out frame to take the box from, so its whole rectangle stands
  // for it.
  if ((w->style & kWsMinimize) != 0) {
    *out = w->window_rect;
  } else {
    W16FrameLayout layout;
    w16_frame_layout(w, &layout);
    *out = layout.system_box;
  }
  // The layout leaves the box empty when it has none, and that is reported as failure.
  return w16_rect_is_empty(*out) ? 0 : 1;
}

int32_t w16_caption_box_rect(uint16_t window, int32_t box, W16Rect* out) {
  *out = W16Rect{};
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || !shown(w)) return 0;
  W16FrameLayout layout;
  w16_frame_layout(w, &layout);
  *out = box == 1 ? layout.minimize_box : layout.maximize_box;
  return w16_rect_is_empty(*out) ? 0 : 1;
}

// Everything is worked out from the record on each call, so the tracking loop can call it again
// after a handler has moved, hidden or rescaled the bar.
int32_t w16_scroll_bar_info(uint16_t window, int32_t bar, W16ScrollBarInfo* out) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || bar < 0 || bar > 1 || !shown(w)) return 0;
  if ((w->style & (bar == 1 ? kWsVScroll : kWsHScroll)) == 0) return 0;
  W16FrameLayout frame;
  w16_frame_layout(w, &frame);
  W16ScrollBarLayout l;
  w16_scroll_bar_layout(w, frame, bar, &l);
  // The style bit alone is not enough: the layout may have found no room for the bar.
  if (w16_rect_is_empty(l.bar)) return 0;
  *out = W16ScrollBarInfo{l.first_arrow, l.second_arrow, l.track, l.thumb, static_cast<uint32_t>(l.vertical),
                          w->scroll_min[bar], w->scroll_max[bar], w->scroll_pos[bar]};
  return 1;
}

// ---- the painters' primitives for controls and popups ----------------------------------------

void w16_skin_fill_rect(const W16Region* region, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        uint32_t colour) {
  const W16Rect rect = w16_make_rect(left, top, right, bottom);
  if (w16_rect_is_empty(rect)) return;
  w16_fill_screen_colour(region, rect, w16_frame_index(colour));
}

void w16_skin_menu_text(const W16Region* region, const W16Rect& rect, int32_t x, int32_t y, const char* text,
                        uint32_t colour) {
  w16_draw_menu_text(region, rect, x, y, text, w16_frame_index(colour));
}

int32_t w16_skin_screen_text(const W16Region* region, const W16Rect& rect, int32_t x, int32_t y, const char* text,
                             int32_t length, uint32_t colour) {
  return w16_draw_screen_text(region, rect, x, y, text, length, w16_frame_index(colour));
}

// ---- setters -----------------------------------------------------------------------------------

void w16_set_menu_bar_highlight(uint16_t window, int32_t item) {
  W16FrameState& s = w16_frame_state;
  // Taken before menu_window is overwritten: a call with window 0 must still redraw the bar that
  // showed the old highlight.
  const uint16_t redraw = window != 0 ? window : s.menu_window;
  s.menu_item = static_cast<int16_t>(std::max(item, -1));
  // A negative item drops the owner as well, so no window is left marked as highlighted.
  s.menu_window = item < 0 ? 0 : window;
  const W16Window* w = w16_window_record(redraw);
  if (w == nullptr || !shown(w)) return;
  W16FrameLayout layout;
  w16_frame_layout(w, &layout);
  if (w16_rect_is_empty(layout.menu_bar)) return;
  W16Region visible;
  w16_compute_visible_region(w, layout.menu_bar, 0, &visible);
  w16_draw_menu_bar(w, &visible, layout.menu_bar);
}

// Part 0 with offset -1 means released and clears the owner. A thumb drag is part 0 with an offset
// of 0 or more, which keeps the owner set.
void w16_set_pressed_scroll_part(uint16_t window, int32_t bar, int32_t part, int32_t drag_offset) {
  W16FrameState& s = w16_frame_state;
  s.scroll_window = part != 0 || drag_offset >= 0 ? window : 0;
  s.scroll_bar = bar;
  s.scroll_part = part;
  s.scroll_drag_offset = drag_offset;
  // The painter reads the state just stored, so the redraw has to come last.
  w16_redraw_scroll_bar(window, bar);
}

void w16_set_pressed_caption_box(uint16_t window, int32_t box, int32_t pressed) {
  w16_frame_state.caption_box = box;
  // On release the box number stays, but no window handle matches the cleared owner, so the box is
  // painted as released.
  w16_frame_state.caption_box_window = pressed ? window : 0;
  repaint_frame_of(window);
}

void w16_set_pressed_system_box(uint16_t window, int32_t pressed) {
  W16FrameState& s = w16_frame_state;
  const uint16_t previous = s.system_box_window;
  const uint16_t now = pressed ? window : 0;
  // Stored before either repaint, so the old owner is painted released and the new one pressed. An
  // unchanged owner is not repainted.
  s.system_box_window = now;
  if (previous != now && previous != 0) repaint_frame_of(previous);
  if (now != previous && now != 0) repaint_frame_of(now);
}

// Replaces the whole list. Empty rectangles are dropped, yet they still count towards the
// capacity, since the limit applies to the input index.
void w16_set_menu_overlays(const W16Rect* rects, int32_t count) {
  W16MenuOverlays& o = w16_menu_overlays;
  o.count = 0;
  for (int32_t i = 0; i < std::min(count, kW16MenuOverlayCapacity); ++i) {
    if (!w16_rect_is_empty(rects[i])) o.rects[o.count++] = rects[i];
  }
}

// The element and origin stay in force for later drawing until set again. The origin is an x, y
// pair; null stands for 0, 0.
void w16_set_chrome_element(uint32_t element, const int32_t* origin) {
  w16_frame_state.chrome_element = element;
  w16_frame_state.chrome_x = origin != nullptr ? origin[0] : 0;
  w16_frame_state.chrome_y = origin != nullptr ? origin[1] : 0;
}

void w16_repaint_all_rect(const W16Rect& rect) { w16_repaint_screen_rect(rect, 0); }
