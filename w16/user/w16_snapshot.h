// Small questions about one window that the dialog manager, the controls, the menus and the
// tracking loops ask of the window manager, and the setters of the transient "pressed" and
// "highlighted" frame parts that the frame painter reads. Each takes a window handle first; a
// handle that names no live window gives the neutral answer noted and changes nothing.
#pragma once
#include <cstdint>
#include <string>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_frame_state.h"


// ---- queries (bad handle: 0, empty, or the outputs zeroed)
uint16_t w16_window_own_dc(uint16_t window);
uint32_t w16_window_style(uint16_t window);
// GWL_EXSTYLE, GWL_STYLE, GWL_WNDPROC, or four extra bytes at a non-negative index that fits.
uint32_t w16_window_long(uint16_t window, int32_t index);
std::u16string w16_window_text(uint16_t window);
// Replaces the text without WM_SETTEXT and reports it as a text change.
void w16_set_window_text_direct(uint16_t window, const std::u16string& text);
uint16_t w16_window_font_handle(uint16_t window);
int32_t w16_window_rect(uint16_t window, W16Rect* out);
void w16_client_origin(uint16_t window, int32_t* x, int32_t* y);
void w16_client_size(uint16_t window, int32_t* width, int32_t* height);
uint8_t w16_window_visible_flag(uint16_t window);
uint16_t w16_top_level_window(uint16_t window);
// WM_GETMINMAXINFO's tracking sizes; 1 while the window still lives afterwards.
int32_t w16_window_min_max(uint16_t window, int32_t* min_width, int32_t* min_height, int32_t* max_width,
                           int32_t* max_height);
uint16_t w16_class_style(uint16_t window);
uint16_t w16_class_brush(uint16_t window);
int32_t w16_class_is(uint16_t window, const char* name);
uint32_t w16_paint_generation();
// 1 once the window no longer holds the capture, or, with need_button, once the left button is up.
int32_t w16_capture_lost(uint16_t window, int32_t need_button);
// Grows a client rectangle into the window rectangle of that style.
void w16_adjust_window_rect(W16Rect* rect, uint32_t style, uint32_t ex_style, int32_t has_menu);
// A shown top-level window's system-menu box (a minimised one: its icon) and whether it has a
// dialog frame; 1 when the rectangle is not empty.
int32_t w16_system_box_rect(uint16_t window, W16Rect* out, int32_t* dialog_frame);
// A shown window's minimise (1) or maximise (other) box; 1 when not empty.
int32_t w16_caption_box_rect(uint16_t window, int32_t box, W16Rect* out);

// One shown scroll bar as the scroll-bar tracking reads it, in screen coordinates.
struct W16ScrollBarInfo {
  W16Rect first_arrow;   // up or left
  W16Rect second_arrow;  // down or right
  W16Rect track;         // empty when too short for a thumb
  W16Rect thumb;
  uint32_t vertical;
  int16_t minimum;
  int16_t maximum;
  int16_t position;
};
// Bar 0 horizontal, 1 vertical, of a shown window with that bar; 0 (out untouched) otherwise or
// when the bar has no room on the screen.
int32_t w16_scroll_bar_info(uint16_t window, int32_t bar, W16ScrollBarInfo* out);

// The frame painters' primitives for the controls and popups, in a COLORREF matched to the
// palette and tagged with the element set by w16_set_chrome_element.
void w16_skin_fill_rect(const W16Region* region, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        uint32_t colour);
// A menu text at (x, y) clipped to the rectangle: "&" marks dropped, the mnemonic underlined
// unless the skin is on.
void w16_skin_menu_text(const W16Region* region, const W16Rect& rect, int32_t x, int32_t y, const char* text,
                        uint32_t colour);
// A run of text at (x, y) clipped to the rectangle; the advance.
int32_t w16_skin_screen_text(const W16Region* region, const W16Rect& rect, int32_t x, int32_t y, const char* text,
                             int32_t length, uint32_t colour);

// ---- setters of the transient frame state; each redraws what changed
void w16_set_menu_bar_highlight(uint16_t window, int32_t item);
void w16_set_pressed_scroll_part(uint16_t window, int32_t bar, int32_t part, int32_t drag_offset);
void w16_set_pressed_caption_box(uint16_t window, int32_t box, int32_t pressed);
void w16_set_pressed_system_box(uint16_t window, int32_t pressed);
// Keeps the non-empty ones of the first 12 rectangles as the open popups' overlays.
void w16_set_menu_overlays(const W16Rect* rects, int32_t count);
void w16_set_chrome_element(uint32_t element, const int32_t* origin);
// Repaints a screen rectangle over all windows.
void w16_repaint_all_rect(const W16Rect& rect);
