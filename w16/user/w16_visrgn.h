// Visible and clip regions: which part of a window's rectangle can be seen on the one screen
// surface, computed from the window tree at every use (nothing is cached, so a region holds only
// until the next change of the tree, a rectangle, a visible flag or the menu overlays). Window
// DCs clip by the client region, the frame painter by the window region, the presentations ask
// for all of them.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_window.h"

// The screen rectangles of the open popup menus and their shadow strips; no window draws there.
// The window manager's reset empties the list.
inline constexpr int32_t kW16MenuOverlayCapacity = 12;
struct W16MenuOverlays {
  int32_t count;
  W16Rect rects[kW16MenuOverlayCapacity];
};
extern W16MenuOverlays w16_menu_overlays;

// The part of a frameless window the host does not cover with its own frame: the window rectangle
// less the insets, its right and bottom never left of or above its left and top.
W16Rect w16_frameless_content_rect(const W16Window* w);

// The visible part of a screen rectangle of the window: the screen, the window's own frameless
// content, the menu overlays, the ancestors' client areas, the siblings above it (always for
// top-level windows, else with WS_CLIPSIBLINGS) and, when asked, its visible children.
void w16_compute_visible_region(const W16Window* w, const W16Rect& rect, int32_t clip_children, W16Region* out);
// The same without the frameless cut of the window itself and the menu overlays, and leaving the
// siblings and children named in the list (zero entries ignored) where they are.
void w16_build_clip_region(const W16Window* w, const W16Rect& rect, int32_t clip_children, const uint16_t* windows,
                           int32_t count, W16Region* out);
