// The advance tick. The per-tick hook runs far more often than the display refreshes, so the
// advance paces itself: presentations that are not shown step at a lower rate, and pictures are
// presented at most once per refresh period, or less often when presenting is slow.
#include "present/pres_advance.h"

#include <algorithm>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "host/host_present.h"
#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/core_services.h"
#include "present/diag/input_latency.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_input.h"
#include "zoom/zoom_routines.h"

namespace {

// Each advance applies the pending choices, steps the styles' animations, then passes a series of
// early exits until only a picture that is due is left to compose. pres_tick and
// pres_advance_after_startup both go through pres_advance_now, which wraps pres_advance; compose
// then runs the jobs of an open pass or the frame loop over the plain frame. They share the
// controller record, above all last_present_us, which the time gates measure against.
// pres_backoff_update closes the loop by turning the cost of one present into the wait before the
// next.
constexpr uint64_t kForcePresent = ~uint64_t{0};
constexpr uint64_t kRecentInputUs = 400000;
constexpr uint64_t kPassInputUs = 4000000;
constexpr uint64_t kGameplayFrameUs = 2000000;
constexpr uint64_t kAdvanceTraceUs = 1000;
constexpr uint64_t kBackoffMaxUs = 200000;
constexpr uint64_t kBackoffBirthUs = 40000;

PresController& ctl() { return pres_ctl; }

bool host_frame() { return ctl().host_pixels != nullptr && ctl().host_w > 0 && ctl().host_h > 0; }
bool startup_runs() { return modern_routines.startup_active() != 0; }

// Less than the interval since the clock value `since`; a clock that went back is never within.
bool within(uint64_t now, uint64_t since, uint64_t interval) { return now >= since && now - since < interval; }

// On the host clock the longer of the two waits rules: a backoff of 40000 against a frame interval
// of 16667 gives 40 ms between presents, a backoff of 10000 gives 16.667 ms. On the core clock the
// backoff is ignored.
uint64_t present_interval() {
  const PresController& c = ctl();
  return c.own_clock ? std::max<uint64_t>(c.present_backoff_us, c.frame_interval_us) : c.frame_interval_us;
}

// Input counts as recent for 0.4 s, or for up to 4 s while a pass it may have caused is still
// open. A last_input_us of 0 means no input yet. A stamp at or after now also counts, since an
// event can be noted after this advance read its clock, and the subtraction below would then wrap.
bool recent_input(uint64_t now) {
  const PresController& c = ctl();
  if (!c.own_clock || !modern_routines.compose_is_on() || c.last_input_us == 0) return false;
  if (now <= c.last_input_us) return true;
  const uint64_t since = now - c.last_input_us;
  const bool pass_open = c.input_pass_pending || pres_pass_pending() || pres_pass_job_count() > 0;
  return since < kRecentInputUs || (pass_open && since < kPassInputUs);
}

void apply_pending_choices() {
  PresController& c = ctl();
  if (c.pending_kind >= 0) {
    // Only the first switch is kept: switched_from holds the style last laid out until
    // pres_advance has shown the new one and sets it back to -1.
    if (c.switched_from < 0) c.switched_from = c.active_kind;
    if (c.pending_kind < kPresRegistrySize && c.registry[c.pending_kind] != nullptr) c.active_kind = c.pending_kind;
    c.pending_kind = -1;
    // Clears the rate limit of the click regions, so the refresh later in this same advance
    // rebuilds them for the new style.
    pres_click_regions_refresh_reset();
  }
  if (c.pending_modern >= 0) {
    modern_routines.compose_set_enabled(c.pending_modern);
    c.pending_modern = -1;
  }
  if (c.pending_dos_instance >= 0) {
    // The early return leaves pending_dos_instance set, so the next advance tries again. It has to
    // stay the last step here, or a waiting instance would hold up the other choices too.
    const int32_t wanted = c.pending_dos_instance;
    // The shown instance keeps its overlays until they close; the switch waits for that.
    if (wanted != dos_routines.mux_shown_index() && dos_routines.bitmaps_overlay_count() > 0) return;
    if (dos_routines.mux_select(wanted)) {
      zoom_routines.set_dos_instance(wanted);
      const PresentationOps* shown = pres_record_in_force();
      // Changing the instance under a shown DOS style leaves active_kind as it is, so the switch
      // is marked by hand to get the new layout and picture.
      if (shown != nullptr && shown->shows_dos_instances && c.switched_from < 0) c.switched_from = c.active_kind;
    }
    c.pending_dos_instance = -1;
  }
}

// Asks every registered style, shown or not, and stops at the first that reports gameplay.
bool in_gameplay() {
  for (int32_t kind = 0; kind < kPresRegistrySize; ++kind) {
    const PresentationOps* ops = ctl().registry[kind];
    if (ops != nullptr && ops->in_gameplay != nullptr && ops->in_gameplay(ops->context) != 0) return true;
  }
  return false;
}

// Runs the frame routine of each registered style. The shown style is stepped on every call; on
// the host clock a hidden one waits out an interval, unless it draws a Birth sequence that is
// running. That interval is the frame interval, or at least 2 s during gameplay.
void step_frames(uint64_t now, uint64_t core_us, bool recent) {
  PresController& c = ctl();
  const bool gameplay = c.own_clock && in_gameplay();
  const bool traced = present_trace_on() != 0;
  uint64_t took[kPresRegistrySize] = {};
  uint64_t total = 0;
  for (int32_t kind = 0; kind < kPresRegistrySize; ++kind) {
    const PresentationOps* ops = c.registry[kind];
    if (ops == nullptr || ops->frame == nullptr) continue;
    const bool throttled = c.own_clock && kind != c.active_kind && !(ops->draws_birth_sequence && bs_running());
    if (throttled) {
      const uint64_t interval =
          (gameplay && c.frame_interval_us < kGameplayFrameUs) ? kGameplayFrameUs : uint64_t{c.frame_interval_us};
      // The shown presentation gets the time while the player is acting.
      if (gameplay && recent) continue;
      if (within(now, c.last_frame_us[kind], interval)) continue;
    }
    // Stamped for the shown style as well, so that one hidden by a later switch is measured from
    // its last real step.
    c.last_frame_us[kind] = now;
    const uint64_t start = traced ? host_clock_us() : 0;
    ops->frame(ops->context, core_us);
    if (traced) {
      took[kind] = host_clock_us() - start;
      total += took[kind];
    }
  }
  // Without tracing the total stays 0 and nothing is written. The total covers every style, but
  // the event carries the times of kinds 1 to 4 only.
  if (traced && total > kAdvanceTraceUs) {
    present_trace_event("adv-t", static_cast<int32_t>(took[1]), static_cast<int32_t>(took[2]),
                        static_cast<int32_t>(took[3]), static_cast<int32_t>(took[4]));
  }
}

// The host gets a new cursor image only when the style reports a change or has just taken the
// pointer over, not on every advance. A style that gives no image leaves the choice to
// pres_pointer_update.
void keep_pointer() {
  PresController& c = ctl();
  const PresentationOps* ops = pres_effective_ops();
  PointerImage image{};
  int32_t changed = 0;
  const int32_t given = ops->pointer_image != nullptr ? ops->pointer_image(ops->context, &image, &changed) : 0;
  if (given == 1) {
    if (changed || !c.pointer_from_presentation) {
      host_present_routines.set_cursor_image(image.pixels, image.width, image.height, image.hot_x, image.hot_y);
    }
    c.pointer_from_presentation = 1;
  } else if (c.pointer_from_presentation) {
    pres_pointer_update();
  }
}

// Scales the whole presented surface into the host target and lets the next passes compose it.
void start_whole_pass() {
  PresController& c = ctl();
  const Surface* s = pres_presented_surface();
  if (s == nullptr) return;
  Rect out{};
  pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), nullptr, &out);
  present_trace_composed(&c.view, nullptr, c.core_frames,
                         modern_routines.compose_is_on() && !startup_runs());
  pres_pass_reset();
  pres_pass_start_whole(s);
  pres_pointer_update();
}

void relayout_and_show(uint64_t now) {
  PresController& c = ctl();
  pres_relayout_show();
  pres_pointer_update();
  c.last_present_us = now;
  pres_backoff_update(now);
}

void run_jobs(uint64_t now) {
  // Running jobs rearms the flag, so the next compose may again put one timed frame loop ahead of
  // the pass.
  ctl().timed_frame_loop = 0;
  pres_compose_jobs(now);
}

// The compose at the end of an advance: the jobs of a pass, or the frame loop over the plain frame.
void compose(uint64_t now, const Surface* s, bool follows, bool layers_due) {
  // An open pass goes first, and a new one is prepared only when none is pending. The job count is
  // asked again after the prepare, as that call may have changed it.
  PresController& c = ctl();
  const bool passes = pres_pass_mode() != 0;
  if (pres_pass_job_count() > 0) return run_jobs(now);
  if (!pres_pass_pending() && passes && pres_pass_prepare(s) > 0) return run_jobs(now);
  if (pres_pass_job_count() > 0) return run_jobs(now);
  if (pres_pass_pending()) {
    // A due compositor timer may take one turn from a pending pass. timed_frame_loop then sends
    // the next compose with a pending pass to the jobs, so frequent timers cannot starve it.
    if (!c.timed_frame_loop && passes && modern_routines.compose_timer_due(now, nullptr)) {
      c.timed_frame_loop = 1;
    } else {
      return run_jobs(now);
    }
  }
  Rect client{0, 0, 0, 0};
  bool had_damage = false;
  const Surface* shown = s;
  // A style that follows the core's frames keeps its damage unread here unless its layers are due;
  // client then enters the frame loop empty and only what the loop adds to it is shown.
  if (!follows || layers_due) {
    Rect damage{};
    shown = pres_presented_with_damage(&damage);
    if (shown == nullptr) return;
    // The damage is clipped to the surface before scaling, because the scaler reads the pixels it
    // names.
    host_rect_clip(&damage, shown->width, shown->height);
    if (!host_rect_empty(&damage)) {
      had_damage = true;
      pres_scale_frame_timed(&c.scaler, shown->pixels, pres_host_target(), &damage, &client);
      present_trace_composed_client(&c.view, &client, c.core_frames);
    }
  }
  // The repaint request is dropped only here, past the gates, so a request made in an advance that
  // exits early waits for a compose that reaches the frame loop.
  c.chrome_repaint = 0;
  pres_frame_loop(shown, &client, 1);
  if (host_rect_empty(&client)) {
    // The 68000 window mode's panels take the new picture even though the window shows nothing new.
    if (c.laid_window_68k && !follows && had_damage) {
      // The empty window rectangle goes with the whole picture. The reason is set just around the
      // call and put back, and the present time moves so that this path is paced like the others.
      c.present_reason = kPresentAdvance;
      host_present_routines.present_rect(0, 0, 0, 0, shown->pixels, shown->width, shown->height);
      c.present_reason = kPresentNone;
      c.last_present_us = now;
    }
    return;
  }
  pres_show(kPresentAdvance, &client, shown);
  c.last_present_us = now;
  pres_backoff_update(now);
}

}  // namespace

void pres_tick() { pres_advance_now(w16_virtual_us()); }

void pres_advance_now(uint64_t core_us) {
  PresController& c = ctl();
  const bool timed = speed_log_on() != 0;
  const uint64_t start = timed ? host_clock_us() : 0;
  if (timed) speed_log_tick_begin(static_cast<int32_t>(c.core_frames));
  // The depth covers pres_advance alone: the magnified redraw runs after it has dropped again, yet
  // still inside the timed section.
  ++c.advance_depth;
  pres_advance(core_us);
  --c.advance_depth;
  if (pres_mag_in_use()) pres_mag_redraw();
  if (timed) speed_log_section(kSpeedTicks, start);
}

void pres_advance_after_startup(uint64_t core_us) {
  PresController& c = ctl();
  const uint64_t before = c.last_present_us;
  // No clock reading exceeds this value, so within() is false and the time gates let the advance
  // through. If nothing was presented the old time goes back, as otherwise later advances would be
  // forced too.
  c.last_present_us = kForcePresent;
  pres_advance_now(core_us);
  if (c.last_present_us == kForcePresent) c.last_present_us = before;
}

void pres_advance(uint64_t core_us) {
  PresController& c = ctl();
  const uint64_t now = c.own_clock ? host_clock_us() : core_us;

  // Never wait for the pool here: a busy compose makes this advance skip itself.
  if (modern_routines.compose_async_busy()) return;
  // An asynchronous compose that is no longer busy is finished first, before the steps below
  // change the style, the layout or the surfaces.
  if (pres_async_in_flight()) pres_async_finish();

  // On the core clock this is 1 whatever the time. It is not the gate itself: the tests before
  // compose measure the time again, on either clock.
  c.present_due = within(now, c.last_present_us, present_interval()) && c.own_clock ? 0 : 1;
  c.recent_input = recent_input(now) ? 1 : 0;
  modern_routines.compose_set_vskip_wanted(c.recent_input || pres_verify_on() ? 1 : 0);

  // Must come before step_frames, so that a newly chosen style is stepped as the shown one in this
  // very advance.
  apply_pending_choices();
  const bool switched = c.switched_from >= 0;

  step_frames(now, core_us, c.recent_input != 0);

  bs_advance(core_us);
  // The taking call stands first in the condition, so it is made whichever style is shown and a
  // change is not left over for a later switch to Windows.
  bool new_picture = bs_take_shown_changed() && pres_shows_game_windows() && host_frame();
  if (modern_routines.compose_ready()) {
    modern_routines.pack_loader_step();
    if (c.own_clock) modern_routines.pack_trim_images(c.held && !startup_runs() ? 1 : 0);
  }
  {
    const bool timed = speed_log_on() != 0;
    const uint64_t start = timed ? host_clock_us() : 0;
    modern_routines.startup_step(core_us);
    if (timed) speed_log_section(kSpeedStartup, start);
  }
  if (modern_routines.startup_take_drawn() && pres_shows_game_windows() && host_frame()) new_picture = true;

  modern_routines.compose_layers_refresh(c.active_kind);
  pres_click_regions_refresh(1);
  pres_mag_snapshot(1);
  if (modern_routines.compose_is_on() && pres_shows_game_windows() && !startup_runs() &&
      modern_routines.chrome_repaint_due()) {
    c.chrome_repaint = 1;
  }
  // Without a usable layout nothing below can place a picture. switched_from and chrome_repaint
  // are still set, so the work is done once a layout exists.
  if (!pres_layout_usable()) return;

  keep_pointer();

  zoom_routines.sync();
  c.last_advance_us = now;
  // While verifying, the compositor gets a clock fixed at 0, so the time of day does not enter
  // what it composes.
  modern_routines.compose_set_clock(pres_verify_on() ? 0 : now);
  modern_routines.compose_set_own_clock(c.own_clock);
  modern_routines.compose_sync();
  bool images_changed = modern_routines.compose_images() != 0;
  if (modern_routines.compose_is_on() && !c.pointer_from_presentation && modern_routines.pack_pointer_anim_due(now)) {
    pres_pointer_update();
  }

  bool whole_pass = false;
  // A changed picture under an unchanged layout is spread over passes instead of being laid out
  // and shown at once. pres_make_layout stands last so that it runs only when every other
  // condition holds.
  if ((images_changed || new_picture) && !switched && !c.relayout_pending && pres_pass_mode() && !pres_hold_active() &&
      pres_make_layout()) {
    start_whole_pass();
    images_changed = new_picture = false;
    whole_pass = true;
  }
  if (switched || new_picture || images_changed || c.relayout_pending) {
    relayout_and_show(now);
    c.switched_from = -1;
    // After a switch or a new picture everything has just been shown. With only changed images or
    // a pending relayout the advance goes on, and the time gate normally stops it, as
    // last_present_us is now.
    if (switched || new_picture) return;
  }
  if (whole_pass && c.own_clock) {
    // Starting the pass counts as a present, so its jobs begin in a later advance. On the core
    // clock the code falls through and may compose in this one.
    c.last_present_us = now;
    pres_job_delay_clear();
    return;
  }
  if (pres_hold_active() && pres_hold_step()) return;

  const bool follows = pres_follows_core_frames() != 0;
  const bool layers_due = pres_layers_present_due() != 0;
  // A style that follows the core's frames is presented from there. The advance goes on for it
  // only if the zoom, the layers, a timer, an animation, a pass or the chrome has something to do.
  if (follows && !zoom_routines.change_pending() && !layers_due && !modern_routines.compose_timer_due(now, nullptr) &&
      !modern_routines.compose_anim_due(now) && !pres_pass_pending() && pres_pass_job_count() == 0 && !c.chrome_repaint) {
    return;
  }
  if (!host_frame()) return;

  const Surface* s = pres_presented_surface();
  if ((!follows || layers_due) && pres_layout_check(s)) return relayout_and_show(now);

  const bool passes = pres_pass_mode() != 0;
  const bool pass_open = pres_pass_job_count() > 0 || pres_pass_pending();
  // While a pass is open, recent input or new damage replaces the present interval with the job
  // delay, so the reply to the player does not wait out the backoff.
  if (c.own_clock && (c.recent_input || (pass_open && pres_pass_has_new_damage())) && pass_open && passes) {
    if (within(now, c.last_present_us, pres_job_delay_us())) return;
  } else if (within(now, c.last_present_us, present_interval())) {
    return;
  }
  compose(now, s, follows, layers_due);
}

void pres_set_timing(int32_t mode, uint32_t interval_us) {
  PresController& c = ctl();
  c.own_clock = mode == 1 ? 1 : 0;
  // Forgets the last present, since its time may have been read from the other clock.
  c.last_present_us = 0;
  c.frame_interval_us = interval_us != 0 ? interval_us : kPresFrameIntervalUs;
}

void pres_timing(int32_t* mode, uint32_t* interval_us) {
  *mode = ctl().own_clock ? 1 : 0;
  *interval_us = ctl().frame_interval_us;
}

uint64_t pres_now_us(uint64_t core_us) { return ctl().own_clock ? host_clock_us() : core_us; }

int32_t pres_own_clock_held() {
  if (!ctl().own_clock) return -1;
  return ctl().held ? 1 : 0;
}

int32_t pres_present_due() { return ctl().present_due; }

void pres_note_input(const InputEvent* event) {
  PresController& c = ctl();
  if (event == nullptr || event->kind < kInputKeyDown || event->kind > kInputRightUp || event->kind == kInputMouseMove) {
    return;
  }
  const uint64_t now = host_clock_us();
  // 0 stands for no input yet, so a clock reading of 0 is stored as 1.
  c.last_input_us = now != 0 ? now : 1;
  c.input_frame = c.core_frames;
  c.input_pass_pending = 1;
}

void pres_set_focus(int32_t flag) { ctl().has_focus = flag != 0 ? 1 : 0; }
int32_t pres_has_focus() { return ctl().has_focus; }

// Measures from the start of the advance to now. A present of 10 ms gives a backoff of 40 ms, or
// 20 ms if the game slept at least 10 ms since the previous update; one of 60 ms would give 240 ms
// and is cut to 200 ms. During the startup's Birth the result is at least 40 ms.
void pres_backoff_update(uint64_t advance_us) {
  PresController& c = ctl();
  if (!c.own_clock) return;
  const uint64_t now = host_clock_us();
  const uint64_t elapsed = now > advance_us ? now - advance_us : 0;
  const uint64_t slept = w16_input_clock_total() - c.sleep_mark;
  // A game that sleeps at least as long as presenting takes can afford presents twice as often.
  const uint64_t factor = slept >= elapsed ? 2 : 4;
  uint64_t backoff = std::min(factor * elapsed, kBackoffMaxUs);
  if (modern_routines.startup_birth()) backoff = std::max(backoff, kBackoffBirthUs);
  c.present_backoff_us = backoff;
  // Moving the mark makes the next comparison count only sleep that follows this present.
  c.sleep_mark = w16_input_clock_total();
}

// Leaves the focus and the pending choices alone; those are not the advance's to reset.
void pres_advance_reset() {
  PresController& c = ctl();
  c.own_clock = 0;
  c.frame_interval_us = kPresFrameIntervalUs;
  c.present_due = 0;
  c.last_present_us = 0;
  c.present_backoff_us = 0;
  c.sleep_mark = 0;
  for (uint64_t& t : c.last_frame_us) t = 0;
  c.recent_input = 0;
  c.last_input_us = 0;
  c.input_pass_pending = 0;
  c.input_frame = 0;
  c.last_advance_us = 0;
  c.chrome_repaint = 0;
  c.timed_frame_loop = 0;
}
