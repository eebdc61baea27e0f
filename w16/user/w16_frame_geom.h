// The geometry of non-client frames: the border width, the nine frame rectangles, the default
// client rectangle and the default hit test. Painting the frame uses the same layout.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_window.h"

// The frame's rectangles in screen coordinates; all but inner are empty (zero) when absent.
struct W16FrameLayout {
  W16Rect inner;        // the window rectangle inside the border
  W16Rect caption;
  W16Rect system_box;
  W16Rect minimize_box;
  W16Rect maximize_box;
  W16Rect menu_bar;
  W16Rect vscroll;
  W16Rect hscroll;
  W16Rect size_box;
};

inline constexpr int32_t kW16CaptionHeight = 19;  // an 18-pixel bar and the line under it
inline constexpr int32_t kW16MenuBarHeight = 18;
inline constexpr int32_t kW16ScrollBarWidth = 16;

// 4 for a dialog frame, 3 for a thick frame, 1 for a plain border, else 0.
int32_t w16_frame_border(uint32_t style, uint32_t ex_style);
// 1 when the window draws a menu bar (not a child, has a menu, native menus not in use).
int32_t w16_window_has_menu_bar(const W16Window* w);
void w16_frame_layout(const W16Window* w, W16FrameLayout* out);
void w16_default_client_rect(const W16Window* w, W16Rect* out);
// The WM_NCHITTEST code of a screen point.
int16_t w16_nc_hit_test(const W16Window* w, int32_t x, int32_t y);
