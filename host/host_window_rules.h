// The host window's decisions that need no window: the scale of the game's 640 x 480 screen for
// a work area, where a window goes over a list of monitors and whether a rectangle on them can
// still be grabbed by its caption, and the frame period of a refresh rate. The Win32 window
// measures the desktop and hands the numbers here, so these run and are tested anywhere.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

// The largest n from 8 down to 2 whose window (client 640n x 480n plus the frame's extra width
// and height) fits the work area in both directions; 1 when none does.
int32_t host_choose_scale(int32_t work_width, int32_t work_height, int32_t frame_width, int32_t frame_height);

// Whether some monitor work rectangle overlaps the rectangle's caption strip (its top caption
// rows) enough for the window to be dragged back: 2 x caption wide (the whole width for a narrow
// window) and half the strip high; 1 pixel each way without a caption height. Empty: never.
int32_t host_rect_visible(const Rect& r, int32_t caption, const Rect* monitors, int32_t monitor_count);

// What placement is given: the primary work area, the window size W x H for the layout size, the
// saved rectangle when it is used, the largest trackable size (not positive: no limit), the
// caption-and-top-frame height and the monitors' work rectangles.
struct HostPlacementInput {
  Rect work;
  int32_t window_width;
  int32_t window_height;
  int32_t use_saved;
  Rect saved;
  int32_t max_track_width;
  int32_t max_track_height;
  int32_t caption;
  const Rect* monitors;
  int32_t monitor_count;
};

// kind: 0 centred, 1 the saved rectangle, 2 a size at the work area's corner, 3 moved back after
// the placed window turned out not to be visible.
struct HostPlacement {
  Rect rect;
  int32_t kind;
};

HostPlacement host_place_window(const HostPlacementInput& in);
// The check after placing: the window's actual rectangle, when at least one monitor is known and
// it is not visible, goes to the work area's corner (kind 3); otherwise placed comes back as it is.
HostPlacement host_place_check(const HostPlacementInput& in, const HostPlacement& placed, const Rect& actual);

// The time between presents for a monitor's refresh rate, rounded to the nearest microsecond;
// a rate below 2 Hz (or an unreadable one, passed as 0) counts as 60 Hz.
uint32_t host_refresh_period_us(int32_t rate_hz);
