// The transient frame state that the frame painters read: the chrome element and origin they tag
// with, and the parts drawn pressed or highlighted. Menus and the tracking loops set the parts
// through the window manager's setters; the window manager's reset clears it.
#pragma once
#include <cstdint>

struct W16FrameState {
  uint16_t menu_window;          // the highlighted menu-bar item's window
  int16_t menu_item;             // -1: none
  uint16_t scroll_window;        // the pressed non-client scroll bar's window, 0 none
  int32_t scroll_bar;            // 0 horizontal, 1 vertical
  int32_t scroll_part;           // 1 first arrow, 2 second arrow, other parts as tracking gives them
  int32_t scroll_drag_offset;    // the dragged thumb's offset, -1 while not dragging
  uint16_t caption_box_window;   // 0: no caption box pressed
  int32_t caption_box;           // 1 minimise, 2 maximise
  uint16_t system_box_window;    // the window whose system-menu box shows pressed
  uint32_t chrome_element;       // 0: none
  int32_t chrome_x;              // the point tags are measured from
  int32_t chrome_y;
};
extern W16FrameState w16_frame_state;
void w16_frame_state_reset();
