// The defaults of the layer's steps, which its tests run on: nothing shown, drawn, freed or pending
// where the zoom install (zoom/zoom_install.cpp) hands in the map surface provider and the DOS overlay sync
// and live refresh; the mirror checks' steps and the layer's own are the real ones.
#include "zoom/layer/zoom_steps.h"

#include "modern/compose/compose_zoom_map.h"
#include "present/diag/mirror_checks.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/layer/zoom_box.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_press.h"
#include "zoom/layer/zoom_ring.h"


namespace {

// Until the install: the map surface provider takes no call and no window event.
void steps_call(const CallEvent&) {}
void steps_window(const WindowEvent&) {}
// The map-surface provider's reset hands the zoom layer's DOS state and hooks over afresh.
int32_t steps_pmap_install(int32_t checking) {
  if (checking == 0) zoom_dos_reset_hooks();
  return 0;
}
void steps_nothing() {}

void steps_blink_note(const CallEvent&) { zoom_blink_note_redraw(); }

void steps_mirror_call(const CallEvent& e) { mirror_on_call(e); }
void steps_mirror_frame(const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage) {
  mirror_present_check(pixels, width, height, damage);
}

}  // namespace

ZoomSteps zoom_steps_defaults() {
  ZoomSteps s{};
  s.mirror_on_call = steps_mirror_call;
  s.mirror_check_frame = steps_mirror_frame;
  s.pmap_on_call = steps_call;
  s.pmap_on_window_event = steps_window;
  s.pmap_install = steps_pmap_install;
  s.ring_refresh = zoom_ring_refresh;
  s.ring_free = zoom_ring_free;
  s.blink_redraw = zoom_blink_redraw;
  s.blink_start = zoom_blink_start;
  s.blink_note_redraw = steps_blink_note;
  s.dos_view_free = zoom_dos_view_free;
  s.dos_overlay_sync = steps_nothing;
  s.dos_refresh = steps_nothing;
  s.box_on_frame = zoom_box_on_frame;
  s.box_on_draw = zoom_box_on_draw;
  s.box_release = zoom_box_release;
  // The compositor's square tables follow the world here, so that the pack's terrain sheet can draw the layer's
  // squares in the Modern style.
  s.compose_minimap = compose_world_squares;
  s.refresh = zoom_refresh;
  s.source_ready = zoom_source_ready;
  s.layer_release = zoom_layer_release;
  s.frame_view = zoom_frame_view_slot;
  s.request_redraw = zoom_request_redraw_slot;
  s.invalidate_world = zoom_invalidate_world;
  s.point_to_world = zoom_point_to_world;
  s.press_reset = zoom_press_reset;
  return s;
}

