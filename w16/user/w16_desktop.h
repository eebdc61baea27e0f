// The desktop behind the top-level windows and the minimised windows on it: the desktop colour,
// the class icons and the titles under them, painted straight onto the screen like the frames.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_window.h"

inline constexpr int32_t kW16IconTitleMaxWidth = 128;
inline constexpr int32_t kW16IconMaxSize = 32;

// The desktop colour over the screen rectangle where no top-level window or popup covers it,
// then the titles of the minimised windows inside it.
void w16_paint_desktop(const W16Rect& rect);
// The title rectangle under a minimised window whose window rectangle is the one given.
void w16_icon_title_rect(const W16Window* w, const W16Rect& window_rect, W16Rect* out);
// The desktop repainted under the title of a minimised window at a window rectangle, which draws
// the title again in the window's current look.
void w16_repaint_icon_title(const W16Window* w, const W16Rect& window_rect);
// A minimised window's class icon inside the region, on the desktop colour.
void w16_draw_icon(const W16Window* w, const W16Region* region);
// An icon picture at (x, y): colours as COLORREF, mask 1 for transparent, 32 entries per row.
void w16_draw_icon_image(const W16Region* region, int32_t x, int32_t y, const uint32_t* colours, const uint8_t* mask,
                         int32_t width, int32_t height);
