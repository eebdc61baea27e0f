// Visible and clip regions from the window tree, and the four region queries built on them.
// Every call walks the tree anew and works in the caller's region only.
#include "w16/user/w16_visrgn.h"

#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_tree.h"

// Read by w16_compute_visible_region only; w16_build_clip_region leaves the menus out of account.
// The loop there trusts count, so a writer must keep it between 0 and kW16MenuOverlayCapacity.
W16MenuOverlays w16_menu_overlays;

namespace {
// A parent chain cannot be longer than the window table, so this bound only ends a walk over links
// that have come to form a ring.
constexpr int32_t kChainLimit = kW16WindowHandleCount;

// With a count of 0 the list is never read, which lets w16_compute_visible_region pass null.
bool listed(uint16_t handle, const uint16_t* windows, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (windows[i] != 0 && windows[i] == handle) return true;
  }
  return false;
}

// What a sibling above hides: a frameless one only its content, the host draws the rest.
W16Rect covered_by(const W16Window* w) { return w->frameless ? w16_frameless_content_rect(w) : w->window_rect; }

// Steps shared by both computations, after the start: the ancestors' client areas, the siblings
// above each level that clips by them, and the children when asked.
void cut_by_tree(const W16Window* w, int32_t clip_children, const uint16_t* windows, int32_t count, W16Region* out) {
  // Starts at the parent, since the window's own rectangle is already in the region. The desktop
  // ends the climb, so a top-level window loses nothing here.
  const W16Window* at = w16_window_record(w->parent);
  for (int32_t i = 0; at != nullptr && at->handle != w16_wm.desktop && i < kChainLimit; ++i) {
    w16_region_clip_rect(out, at->client_rect);
    at = w16_window_record(at->parent);
  }
  // The second climb starts at the window itself, because its own siblings hide it as well as
  // those of each ancestor.
  at = w;
  for (int32_t i = 0; at != nullptr && at->handle != w16_wm.desktop && i < kChainLimit; ++i) {
    const W16Window* parent = w16_window_record(at->parent);
    if (parent == nullptr) break;
    // For a child without WS_CLIPSIBLINGS in a top-level window, the child's siblings are skipped
    // but the windows above the top-level one are still cut.
    if (parent->handle == w16_wm.desktop || (at->style & kWsClipSiblings) != 0) {
      // The child list runs from the topmost down, so the entries met before the window itself are
      // exactly those above it.
      for (const W16Window* s = w16_window_record(parent->first_child); s != nullptr && s != at;
           s = w16_window_record(s->next_sibling)) {
        // The sibling's own flag is enough: both callers have already given up when the window or
        // an ancestor is not visible.
        if (s->visible && !listed(s->handle, windows, count)) w16_region_subtract_rect(out, covered_by(s));
      }
    }
    at = parent;
  }
  if (!clip_children) return;
  for (const W16Window* c = w16_window_record(w->first_child); c != nullptr; c = w16_window_record(c->next_sibling)) {
    if (c->visible && !listed(c->handle, windows, count)) w16_region_subtract_rect(out, c->window_rect);
  }
}

void start_on_screen(const W16Rect& rect, W16Region* out) {
  w16_region_set_rect(out, rect);
  w16_region_clip_rect(out, W16Rect{0, 0, static_cast<int16_t>(w16_screen_width()),
                                    static_cast<int16_t>(w16_screen_height())});
}
}  // namespace

W16Rect w16_frameless_content_rect(const W16Window* w) {
  const W16Rect& r = w->window_rect;
  const W16Rect& in = w->frameless_insets;
  W16Rect out{static_cast<int16_t>(r.left + in.left), static_cast<int16_t>(r.top + in.top),
              static_cast<int16_t>(r.right - in.right), static_cast<int16_t>(r.bottom - in.bottom)};
  // Insets larger than the window give an empty rectangle, not an inverted one: left 0, right 10
  // and insets of 8 give 8 and 2, and right is then raised to 8.
  if (out.right < out.left) out.right = out.left;
  if (out.bottom < out.top) out.bottom = out.top;
  return out;
}

void w16_compute_visible_region(const W16Window* w, const W16Rect& rect, int32_t clip_children, W16Region* out) {
  start_on_screen(rect, out);
  // Tested after the start so that the caller's region is overwritten in this case too and keeps
  // nothing from an earlier use.
  if (!w16_window_visible(w)) {
    w16_region_clear(out);
    return;
  }
  if (w->frameless) w16_region_clip_rect(out, w16_frameless_content_rect(w));
  for (int32_t i = 0; i < w16_menu_overlays.count; ++i) w16_region_subtract_rect(out, w16_menu_overlays.rects[i]);
  cut_by_tree(w, clip_children, nullptr, 0, out);
}

void w16_build_clip_region(const W16Window* w, const W16Rect& rect, int32_t clip_children, const uint16_t* windows,
                           int32_t count, W16Region* out) {
  start_on_screen(rect, out);
  if (!w16_window_visible(w)) {
    w16_region_clear(out);
    return;
  }
  cut_by_tree(w, clip_children, windows, count < 0 ? 0 : count, out);
}

int32_t w16_client_region(uint16_t window, int32_t* x, int32_t* y, W16Region* region) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return -1;
  *x = w->client_rect.left;
  *y = w->client_rect.top;
  w16_compute_visible_region(w, w->client_rect, (w->style & kWsClipChildren) != 0, region);
  return 0;
}

// ---- the presentations' region queries -----------------------------------------------------

int32_t w16_visible_region(uint16_t window, int32_t* x, int32_t* y, W16Region* out) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return -1;
  // A window being destroyed still has a record, so the call succeeds with its origin and an empty
  // region; -1 is kept for a handle without a record.
  if (!w->being_destroyed) return w16_client_region(window, x, y, out);
  *x = w->client_rect.left;
  *y = w->client_rect.top;
  w16_region_clear(out);
  return 0;
}

int32_t w16_window_region(uint16_t window, W16Region* out) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return -1;
  if (w->being_destroyed) {
    w16_region_clear(out);
  } else {
    // The children are not cut out, whatever WS_CLIPCHILDREN says: this region covers the whole
    // window rectangle, frame included.
    w16_compute_visible_region(w, w->window_rect, 0, out);
  }
  return 0;
}

int32_t w16_clip_region(uint16_t window, int32_t client, const uint16_t* windows, int32_t count, int32_t* x, int32_t* y,
                        W16Region* out) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return -1;
  const W16Rect& rect = client ? w->client_rect : w->window_rect;
  *x = rect.left;
  *y = rect.top;
  if (w->being_destroyed) {
    w16_region_clear(out);
    return 0;
  }
  // WS_CLIPCHILDREN takes effect for the client area only; with client 0 the children stay in the
  // region.
  const int32_t clip_children = client && (w->style & kWsClipChildren) != 0;
  w16_build_clip_region(w, rect, clip_children, windows, count, out);
  return 0;
}
