// The controller's parts that other work brings: verification checks, event filters, the
// presentation hold, compose passes and their jobs, frame parts and click regions, popup and
// tool scaling, the 68000 window mode, show and present, and the Birth replica. Each routine
// here is the least body the rest of the controller can run on.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_magnifier.h"
#include "present/pres_view.h"

struct WindowEvent;
struct CallEvent;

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

// Event filters: every event goes to the presentation whose record is the listener's context.
void pres_filter_window_event(void* context, const WindowEvent& event);
void pres_filter_call(void* context, const CallEvent& event);
void pres_birth_listener(void* context, const CallEvent& event);
void pres_own_window_listener(void* context, const WindowEvent& event);
void pres_own_call_listener(void* context, const CallEvent& event);

// The presentation hold.
int32_t pres_hold_active();
void pres_hold_begin(const char* step);
void pres_hold_reset();

// Compose passes, their jobs and the asynchronous job.
int32_t pres_pass_mode();
void pres_host_damage_clear();
void pres_async_finish();

// Frame parts and click regions.
void pres_click_regions_refresh(int32_t limited);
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
void pres_mag_mark_changed();
// 1 while a window move or size tracking runs with a magnifier above factor 1.
int32_t pres_mag_tracking_now();
const Magnifier* pres_mag_current_now();

// The 68000 window mode.
int32_t pres_window_mode_68k_usable();
void pres_window_mode_68k_view(ViewMapping* out, int32_t mode, uint32_t aspect);
int32_t pres_window_mode_68k_canvas(int32_t* width, int32_t* height);

// Show and present.
void pres_relayout_show();
void pres_pointer_update();

// The Birth replica and its driver.
int32_t pres_bs_driver_running();
int32_t pres_bs_shown();
void pres_bs_reset();
// 0 when the Birth store is open or opens now, else -1 with its message.
int32_t pres_bs_store_open(const char** message);
