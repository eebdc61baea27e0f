// The controller's parts that other work brings: verification checks, the presentation
// hold, compose passes and their jobs, frame parts and click regions, popup and
// tool scaling, the 68000 window mode, show and present, and the Birth replica. Each routine
// here is the least body the rest of the controller can run on.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_controller.h"
#include "present/pres_magnifier.h"
#include "present/pres_view.h"
#include "present/compose/pres_hold.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"

struct WindowEvent;
struct CallEvent;
struct Surface;

inline constexpr int32_t kPresMaskMax = 16;

// The popup magnifier, the two tool magnifiers and the masks that stay unmagnified over them.
struct MagnifierSet {
  Magnifier popup;
  MagnifierPair tools;
  Rect masks[kPresMaskMax];
  int32_t mask_count;
};

// The set the host's mouse mapping reads, and the one the compose pass works from.
extern MagnifierSet pres_mag_set;
extern MagnifierSet pres_mag_pass_set;
// Both sets back to factor 1 with no masks.
void pres_mag_sets_clear();

// Verification checks.
int32_t pres_verify_on();

// Verification checks of presented frames and skipped areas.
void pres_vskip(const Rect* surface_rect);
void pres_vskip_count();
void pres_verify_presented(const Surface* s, int32_t whole_list);



// Frame parts, palette steps, overlays and click regions. The frame parts' stand-in takes what w16
// reported for the frame (pres_set_frame_parts, pres_set_popup_parts) as the frame's notes.
inline constexpr int32_t kPresLayerMax = 12;
struct PresDamageNotes {
  Rect rects[kPresFramePartsMax];
  int32_t count;             // rectangles kept
  int32_t palette_changed;   // the exact flag
  Rect layer_rects[kPresLayerMax];
  Rect layer_boxes[kPresLayerMax];
  int32_t layer_count;       // -1: no usable popup parts
  Rect outside;
};
extern PresDamageNotes pres_frame_notes;
void pres_frame_parts(int32_t width, int32_t height);
void pres_frame_parts_end();
int32_t pres_frame_parts_valid();
int32_t pres_frame_parts_taken();
// D as at most capacity rectangles after the palette steps: their count.
int32_t pres_palette_steps(const Surface* s, const Rect* d, Rect* out, int32_t capacity);
void pres_overlays(const Surface* s, const Rect* client);
void pres_zoom_masks(const Rect* client);
void pres_click_regions_refresh(int32_t limited);
// The next limited refresh runs whatever the time of the last one.
void pres_click_regions_refresh_reset();
void pres_click_regions_clear();
// 1 when the point (game-screen coordinates) lies on a click region.
int32_t pres_click_region_hit(int32_t x, int32_t y);
// The current frame's parts: count, or -1 when not valid or they do not fit.
int32_t pres_frame_parts_current(Rect* out, int32_t capacity);

// Popup and tool scaling.
int32_t pres_popup_factor();
void pres_mag_snapshot(int32_t limited);
void pres_mag_snapshot_now();
void pres_mag_redraw();
// 1 when a magnifier is in use: a scale setting or one of the current set's factors above 1.
int32_t pres_mag_in_use();
// The settling of the set at a show, and the magnified drawing that may widen the rectangle.
void pres_mag_show_settle();
int32_t pres_mag_present_needed();
void pres_mag_present(Rect* r, const Surface* s);
void pres_mag_mark_changed();
// 1 while a window move or size tracking runs with a magnifier above factor 1.
int32_t pres_mag_tracking_now();
const Magnifier* pres_mag_current_now();


