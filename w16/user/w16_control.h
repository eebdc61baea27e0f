// The standard controls: the one built-in procedure behind BUTTON, EDIT, STATIC and LISTBOX, the
// per-window control state that buttons and edit controls share, which classes and styles are
// supported, and the painting steps every control painter has in common (parent colours, fills
// tagged with the current chrome element, the kind-10 drawing report).
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

inline constexpr int32_t kW16ControlSlots = 2048;

// One record per window slot, (handle - 0x2000) / 2.
struct W16ControlState {
  uint8_t pushed;       // a button is drawn pressed
  uint8_t focus;        // buttons and edit controls
  uint8_t tracking;     // the left button went down on the control and the capture is held
  uint8_t space_held;   // the space bar went down on the button
  uint8_t initialised;  // edit: anchor, caret and limit are set
  uint8_t modified;     // edit
  int16_t anchor;       // edit: where the selection began
  int16_t caret;        // edit: the moving end of the selection
  uint16_t limit;       // edit: EM_LIMITTEXT
  uint8_t own_border;   // edit: WS_BORDER at WM_NCCREATE, drawn by the control
};

// Messages and answers of the controls and their parents.
inline constexpr uint16_t kW16WmDrawItem = 0x002B;
inline constexpr uint16_t kW16WmGetDlgCode = 0x0087;
inline constexpr uint16_t kW16WmCommand = 0x0111;
inline constexpr uint32_t kW16DlgcStatic = 0x0100;
inline constexpr uint32_t kW16DlgcDefPushButton = 0x2010;
inline constexpr uint32_t kW16DlgcUndefPushButton = 0x2020;

// Control types of WM_CTLCOLOR's high word.
inline constexpr uint16_t kW16CtlColorEdit = 1;
inline constexpr uint16_t kW16CtlColorListBox = 2;
inline constexpr uint16_t kW16CtlColorButton = 3;
inline constexpr uint16_t kW16CtlColorStatic = 6;

// Chrome elements of control pixels.
inline constexpr uint32_t kW16ElementButtonPush = 37;
inline constexpr uint32_t kW16ElementButtonDefault = 39;
inline constexpr uint32_t kW16ElementEditFrame = 41;
inline constexpr uint32_t kW16ElementListBoxHilite = 44;
inline constexpr uint32_t kW16ElementListBoxFocus = 45;

// The built-in procedure 0xFFF40004: EDIT to w16_edit_proc, STATIC to the static control, LISTBOX
// to w16_listbox_proc, every other class to the button.
uint32_t w16_control_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_edit_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t w16_listbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// 1 when w16 implements the class with that style.
int32_t w16_standard_control_supported(const char* class_name, uint32_t style);
// Window creation's check: stops the program with fault 8 naming the class when it answers 0.
void w16_check_control_supported(const char* class_name, uint32_t style);

// The record of a handle in 0x2000..0x2FFE, else null (even for a dead window: callers check).
W16ControlState* w16_control_state(uint16_t window);
// Clears every record and frees every list box (the window manager's reset).
void w16_controls_reset();
// Clears one record and frees the window's list box (window destruction).
void w16_control_forget(uint16_t window);
// The list boxes' side of the two above.
void w16_listbox_free_all();
void w16_listbox_forget(uint16_t window);

// ---- what the control painters share
// WM_CTLCOLOR to the parent (wParam the DC, lParam the control and the type); a non-zero brush
// fills the client rectangle. 1 when the control still lives afterwards, else 0: stop painting.
int32_t w16_control_parent_colours(uint16_t control, uint16_t dc, uint16_t type);
// The chrome element that w16_fill_control_rect tags its pixels with; 0 for colour tags.
void w16_set_control_element(uint32_t element);
uint32_t w16_control_element();
// Fills (x0, y0)-(x1, y1) in DC coordinates with a palette index through the target's clip,
// tagging as above, and grows the bounds (store coordinates; *flag 0 until the first growth).
void w16_fill_control_rect(const W16DrawTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint8_t colour, W16Rect* bounds, int32_t* flag);
// Grows the bounds by a rectangle in store coordinates (text runs report those).
void w16_control_grow_bounds(const W16Rect& drawn, W16Rect* bounds, int32_t* flag);
// The end of a control painter: notes the bounds as drawn and reports a DrawRecord of kind 10
// for the DC with the rectangle (0, 0, width, height), naming the control.
void w16_control_report_paint(uint16_t control, uint16_t dc, const W16DrawTarget* target, const W16Rect* bounds,
                              int32_t flag);
// The font index of the control's text: its WM_SETFONT font, else the system font.
int32_t w16_window_font(uint16_t window);
// Client width and height of a living window; 0, 0 otherwise.
void w16_control_client_size(uint16_t window, int32_t* width, int32_t* height);
// A control's WM_PAINT: BeginPaint with a PAINTSTRUCT in scratch memory, the painter on its DC,
// EndPaint. Answers 0, the message's result.
uint32_t w16_control_paint_message(uint16_t window, void (*painter)(uint16_t window, uint16_t dc));
