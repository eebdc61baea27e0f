// What finishes a composed rectangle in the Modern style (the compositor's overlay pass and the
// Modern chrome over it, the chrome kept above the zoom layer), the narrowing of a core frame's
// damage when the game only stepped its palette, the rectangles w16 drew in a frame, and the
// windows presentation's click regions. Main thread only; every drawing step finishes a job in
// flight first.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_controller.h"

struct Surface;

inline constexpr int32_t kPresLayerMax = kPresPopupPartsMax;
inline constexpr int32_t kPresClickRegionsMax = 64;

// What the core frame took of w16's report when it began.
struct PresFrameParts {
  int32_t taken;        // w16 had reported when the frame began
  int32_t valid;        // taken and marked complete: the parts are the frame's whole change
  Rect parts[kPresFramePartsMax];
  int32_t count;
  Rect parts_union;
  int32_t palette_stepped;  // the palette steps narrowed this frame's damage
  // The frame's popup parts: key rectangles (as reported) and drawn rectangles (clipped), -1 none.
  Rect layer_rects[kPresLayerMax];
  Rect layer_boxes[kPresLayerMax];
  int32_t layer_count;
  Rect outside;
};
extern PresFrameParts pres_frame_notes;

// The click regions (game screen coordinates) that the host's point is tested against.
struct PresClickRegions {
  Rect rects[kPresClickRegionsMax];
  int32_t count;
  int32_t from_outside;  // set from outside: the refresh leaves them alone
  int32_t in_use;        // the host asked about a point
  uint64_t last_us;      // host time of the last refresh; 0 forces one
};
extern PresClickRegions pres_click_regions;

// Takes w16's report for the frame that begins; the end clears taken and valid again.
void pres_frame_parts(int32_t width, int32_t height);
void pres_frame_parts_end();
int32_t pres_frame_parts_valid();
int32_t pres_frame_parts_taken();
// The current frame's parts: count, or -1 when not valid or they do not fit.
int32_t pres_frame_parts_current(Rect* out, int32_t capacity);

// Narrows the surface damage d after a palette change: the count of client rectangles put into
// out, or -1 when the caller is to use d (which may have been widened).
int32_t pres_palette_steps(const Surface* s, Rect* d, Rect* out, int32_t capacity);
// The chrome and the overlay pass over r, r grown by what was composed for them. The const form
// keeps the caller's rectangle.
void pres_overlays(const Surface* s, Rect* r);
void pres_overlays(const Surface* s, const Rect* r);
// Set while a pass job's overlays run (the chrome's need may then be queued as bands).
extern int32_t pres_overlays_in_job;
void pres_overlay_rect(const Surface* s, const Rect* client);
void pres_zoom_masks(const Rect* client);

// flag 1 from the advance (at most once per 8 ms), 0 from the core frame step.
void pres_click_regions_refresh(int32_t limited);
// The next limited refresh runs whatever the time of the last one.
void pres_click_regions_refresh_reset();
void pres_click_regions_clear();
// 1 when the point (game-screen coordinates) lies on a click region.
int32_t pres_click_region_hit(int32_t x, int32_t y);
// From the host's first question on, the refreshes keep the regions current.
void pres_click_regions_mark_in_use();
