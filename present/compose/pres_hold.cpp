#include "present/compose/pres_hold.h"

#include "host/host_api.h"
#include "host/host_interface.h"
#include "host/host_present.h"
#include "modern/modern_routines.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/diag/present_trace.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/pres_show.h"
#include "present/pres_surface.h"
#include "w16/user/w16_input.h"

PresHold pres_hold{};

namespace {

constexpr uint64_t kPhRepresentUs = 8000;
constexpr uint64_t kPhLimitUs = 8000000;
constexpr uint64_t kPhIdleAfterFreshUs = 12000;
constexpr uint64_t kPhFreshWindowUs = 80000;
constexpr uint64_t kPhIdleWithoutFreshUs = 100000;
constexpr int64_t kPhFreshPixels = 0x4000;

bool ph_startup_runs() { return modern_routines.startup_active() != 0; }
uint64_t ph_idle_total() { return w16_input_clock_total(); }
int32_t ph_ms_since_start(uint64_t now) { return static_cast<int32_t>((now - pres_hold.start_us) / 1000); }

void ph_trace(const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (present_trace_on()) present_trace_event(name, a, b, c, d);
}

// The presented surface, whole, to the host's present with the advance's kind.
void ph_represent() {
  PresController& c = pres_ctl;
  const Surface* s = pres_presented_surface();
  c.present_reason = kPresentAdvance;
  host_present_routines.present_rect(0, 0, 0, 0, s != nullptr ? s->pixels : nullptr, s != nullptr ? s->width : 0,
                                     s != nullptr ? s->height : 0);
  c.present_reason = kPresentNone;
}

bool ph_stale_for(const Surface* s) { return s != nullptr && host_screen_stale(s->width, s->height) != 0; }

}  // namespace

int32_t pres_hold_active() {
  const PresController& c = pres_ctl;
  return (pres_hold.holding && c.own_clock && c.held && pres_shows_game_windows() && !ph_startup_runs() &&
          c.host_pixels != nullptr && pres_follows_core_frames())
             ? 1
             : 0;
}

void pres_hold_event(const char* name) {
  PresHold& h = pres_hold;
  const PresController& c = pres_ctl;
  if (h.holding || !c.own_clock || !c.held) return;
  h.start_us = host_clock_us();
  h.holding = 1;
  h.repaint_pending = 0;
  h.idle_ref = ph_idle_total();
  h.fresh_seen = 0;
  h.shown = 0;
  h.last_stale = 1;
  ph_trace(name, c.host_w, c.host_h, c.laid_w, c.laid_h);
}

void pres_hold_core_frame(const Surface* s, int32_t relayout) {
  PresHold& h = pres_hold;
  const PresController& c = pres_ctl;
  if (h.holding) {
    if (ph_stale_for(s)) {
      h.fresh_seen = 0;
    } else {
      const Rect& d = h.last_damage;
      const int64_t pixels = host_rect_empty(&d) ? 0 : int64_t{d.x1 - d.x0} * (d.y1 - d.y0);
      if (h.fresh_seen && pixels < kPhFreshPixels) return;
      h.fresh_seen = 1;
      h.fresh_us = host_clock_us();
    }
    h.idle_ref = ph_idle_total();
    return;
  }
  if (relayout && c.own_clock && c.held && ph_stale_for(s)) pres_hold_event("hold-begin");
}

void pres_hold_end(int32_t repaint, const char* name) {
  PresHold& h = pres_hold;
  PresController& c = pres_ctl;
  const int32_t active = pres_hold_active();
  if (!h.holding) return;
  const uint64_t now = host_clock_us();
  h.holding = 0;
  ph_trace(name, h.shown, ph_ms_since_start(now), c.laid_w, c.laid_h);
  h.shown = 0;
  if (!repaint || !active || !pres_make_layout()) return;
  const Surface* s = pres_presented_surface();
  if (s == nullptr) return;
  if (pres_pass_mode()) {
    pres_async_finish();
    Rect out{};
    pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), nullptr, &out);
    present_trace_composed(&c.view, nullptr, c.core_frames, modern_routines.compose_is_on() && !ph_startup_runs());
    pres_pass_reset();
    pres_pass_start_whole(s);
    h.repaint_pending = 1;
  } else {
    pres_relayout_show();
  }
  pres_pointer_update();
}

int32_t pres_hold_step() {
  PresHold& h = pres_hold;
  const PresController& c = pres_ctl;
  const uint64_t now = host_clock_us();
  if (pres_hold_active()) {
    if (h.shown < 0) {
      h.shown = 0;
      h.last_stale = -1;
    }
    if (now >= h.last_present_us && now - h.last_present_us < kPhRepresentUs) return 1;
    h.last_present_us = now;
    ph_represent();
    if (pres_hold_active()) {
      if (now - h.start_us >= kPhLimitUs) {
        pres_hold_end(1, "hold-limit");
        return 0;
      }
      const Surface* s = pres_windows_frame();
      const int32_t stale = ph_stale_for(s) ? 1 : 0;
      if (stale != h.last_stale) {
        ph_trace("hold-pending", stale, ph_ms_since_start(now), s->width, s->height);
        h.last_stale = stale;
      }
      if (stale) {
        h.fresh_seen = 0;
        h.idle_ref = ph_idle_total();
        return 1;
      }
      const uint64_t idle = ph_idle_total() - h.idle_ref;
      if (h.fresh_seen) {
        if (idle < kPhIdleAfterFreshUs && now - h.fresh_us < kPhFreshWindowUs) return 1;
      } else if (idle < kPhIdleWithoutFreshUs) {
        return 1;
      }
      pres_hold_end(1, "hold-end");
      return 0;
    }
  } else if (h.holding && c.own_clock && c.held && pres_shows_game_windows() && ph_startup_runs()) {
    if (h.shown >= 0) {
      ph_trace("hold-wait", c.host_w, c.host_h, c.laid_w, c.laid_h);
      h.shown = -1;
    }
    h.start_us = now;
    h.fresh_seen = 0;
    h.idle_ref = ph_idle_total();
    return 0;
  }
  if (h.holding) {
    h.holding = 0;
    ph_trace("hold-off", h.shown, ph_ms_since_start(now), c.laid_w, c.laid_h);
    h.shown = 0;
  }
  return 0;
}

void pres_hold_count_show() {
  if (pres_hold.shown >= 0) ++pres_hold.shown;
}

void pres_hold_reset() { pres_hold = PresHold{}; }
void pres_hold_repaint_clear() { pres_hold.repaint_pending = 0; }
int32_t pres_hold_repaint_pending() { return pres_hold.repaint_pending; }
