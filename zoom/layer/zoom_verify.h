// The verify mode of the zoom layer's Modern shading: after a composition the redrawn area is
// shaded again without the cache and compared with what the frame shows (X lines of the speed log,
// "mmv" events of the present trace); and redrawn pixels whose world point had no valid source are
// counted. Nothing here changes the picture. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kZoomVerifyComposed = 2, kZoomVerifyImages = 12, kZoomVerifyCoverage = 13,
                         kZoomVerifyClip = 14;

// In the verify mode, a code above 0 becomes the next verification's kind (the slot zoom_verify_hold).
void zoom_verify_request(int32_t code);
// The pending request (0 none); taking it clears it.
int32_t zoom_verify_pending();
int32_t zoom_verify_take();
// The clip changed under a kept buffer: the next composition not held verifies every rectangle.
void zoom_verify_clip_changed();
int32_t zoom_verify_take_clip();
// The cache's states before the composition draws.
void zoom_cache_snapshot(int32_t modern);
void zoom_verify(const uint32_t* frame, int32_t width, int32_t height, const Rect* rects, int32_t count,
                 int32_t code);
void zoom_verify_coverage(const Rect& rendered, const Rect& r, const Rect& d, const Rect* p, int32_t n,
                          int32_t modern);
uint64_t zoom_verify_missing_total();
void zoom_verify_free();
