// Scale choice, placement over the monitors and the refresh period of the host window.
#include "host/host_window_rules.h"

#include <algorithm>

int32_t host_choose_scale(int32_t work_width, int32_t work_height, int32_t frame_width, int32_t frame_height) {
  for (int32_t n = 8; n >= 2; --n) {
    if (640 * n + frame_width <= work_width && 480 * n + frame_height <= work_height) return n;
  }
  return 1;
}

int32_t host_rect_visible(const Rect& r, int32_t caption, const Rect* monitors, int32_t monitor_count) {
  if (host_rect_empty(&r)) return 0;
  const int32_t width = r.x1 - r.x0;
  Rect strip = r;
  int32_t need_x = 1;
  int32_t need_y = 1;
  if (caption > 0) {
    strip.y1 = std::min(r.y1, r.y0 + caption);
    const int32_t strip_height = strip.y1 - strip.y0;
    need_y = std::max(1, (strip_height + 1) / 2);
    // A window narrower than two caption heights must show all of its width.
    need_x = caption * 2 < width ? caption * 2 : width;
  }
  for (int32_t i = 0; i < monitor_count; ++i) {
    const Rect& m = monitors[i];
    const int32_t ix = std::min(strip.x1, m.x1) - std::max(strip.x0, m.x0);
    const int32_t iy = std::min(strip.y1, m.y1) - std::max(strip.y0, m.y0);
    if (ix >= need_x && iy >= need_y) return 1;
  }
  return 0;
}

namespace {

int32_t work_width(const HostPlacementInput& in) { return in.work.x1 - in.work.x0; }
int32_t work_height(const HostPlacementInput& in) { return in.work.y1 - in.work.y0; }

// min(W, work) x min(H, work), or the given size when it is positive and fits, at the corner.
HostPlacement at_corner(const HostPlacementInput& in, int32_t w, int32_t h, int32_t kind) {
  if (w <= 0 || h <= 0 || w > work_width(in) || h > work_height(in)) {
    w = std::min(in.window_width, work_width(in));
    h = std::min(in.window_height, work_height(in));
  }
  return HostPlacement{Rect{in.work.x0, in.work.y0, in.work.x0 + w, in.work.y0 + h}, kind};
}

}  // namespace

HostPlacement host_place_window(const HostPlacementInput& in) {
  if (!in.use_saved) {
    // Centred; on an axis where the window is larger it starts at the work area's edge.
    const int32_t x = in.window_width > work_width(in) ? in.work.x0 : in.work.x0 + (work_width(in) - in.window_width) / 2;
    const int32_t y =
        in.window_height > work_height(in) ? in.work.y0 : in.work.y0 + (work_height(in) - in.window_height) / 2;
    return HostPlacement{Rect{x, y, x + in.window_width, y + in.window_height}, 0};
  }
  const int32_t w = in.saved.x1 - in.saved.x0;
  const int32_t h = in.saved.y1 - in.saved.y0;
  if (w <= 0 || h <= 0) return at_corner(in, 0, 0, 2);
  const bool within_track =
      (in.max_track_width <= 0 || w <= in.max_track_width) && (in.max_track_height <= 0 || h <= in.max_track_height);
  if (within_track && host_rect_visible(in.saved, in.caption, in.monitors, in.monitor_count)) {
    return HostPlacement{in.saved, 1};
  }
  return at_corner(in, w, h, 2);
}

HostPlacement host_place_check(const HostPlacementInput& in, const HostPlacement& placed, const Rect& actual) {
  if (in.monitor_count <= 0 || host_rect_visible(actual, in.caption, in.monitors, in.monitor_count)) return placed;
  return at_corner(in, actual.x1 - actual.x0, actual.y1 - actual.y0, 3);
}

uint32_t host_refresh_period_us(int32_t rate_hz) {
  const uint32_t rate = rate_hz < 2 ? 60u : static_cast<uint32_t>(rate_hz);
  return (1000000u + rate / 2) / rate;
}
