// MessageBox built from w16's own windows: a "#MsgBox" popup with the wrapped text, an optional
// icon square and one to three BUTTON children, run by a modal loop of its own. Boxes nest; the
// presentations read an open one through w16_msgbox_info (w16_observer_queries.h).
#pragma once
#include <cstdint>

inline constexpr int32_t kW16MsgBoxLines = 24;
inline constexpr int32_t kW16MsgBoxLineChars = 160;  // with the NUL
inline constexpr int32_t kW16MsgBoxTextMax = 1023;
inline constexpr int32_t kW16MsgBoxCaptionMax = 127;
inline constexpr int32_t kW16MsgBoxWrapWidth = 400;

// One open box, host memory for the life of its MessageBox call.
struct W16MsgBox {
  uint16_t box;
  int32_t button_count;  // 1 to 3
  uint16_t buttons[3];
  int32_t ids[3];        // IDOK 1 ... IDNO 7
  int32_t default_index;
  int32_t icon;          // MB_ICON value 0x10 to 0x40, 0 none
  int32_t line_count;    // 0 to 24
  char lines[kW16MsgBoxLines][kW16MsgBoxLineChars];
  int32_t text_x;        // client coordinates of the first line
  int32_t text_y;
  int32_t result;        // 0 until a button is chosen
  W16MsgBox* below;      // the box that was open when this one started
};

uint32_t w16_msgbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// No box is open.
void w16_msgbox_reset();
// Breaks the text into the box's lines (at most 24 kept, 159 characters each) in the system
// font; the widest line of all, kept or not, in pixels.
int32_t w16_msgbox_wrap_text(W16MsgBox* box, const char* text);
// The box's keys for a message to the box or its buttons: 1 when taken.
int32_t w16_msgbox_key(W16MsgBox* box, uint16_t msg, uint16_t wparam);
