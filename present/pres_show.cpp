// Show and present. Composition writes into the host copy (or the scanline frame), never straight
// into the host frame, so that a compose pass can work ahead of what the window shows; a show
// brings the rectangle over and only then has the host put it on the screen.
#include "present/pres_show.h"

#include <cstring>

#include "host/host_present.h"
#include "modern/modern_routines.h"
#include "present/core_snapshot.h"
#include "present/diag/input_latency.h"  // speed_log_shown
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_frame.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_siblings.h"

namespace {

constexpr int32_t kSpecialCursorKind = 129;

PresController& ctl() { return pres_ctl; }

bool host_frame() { return ctl().host_pixels != nullptr && ctl().host_w > 0 && ctl().host_h > 0; }

bool startup_runs() { return modern_routines.startup_active() != 0; }

bool trace_ready() { return present_trace_on() && ctl().layout_ready; }

// Rows of r (clipped to the host frame) from the host copy into the host frame.
void copy_from_host_copy(Rect r) {
  PresController& c = ctl();
  if (!host_frame() || c.host_copy == nullptr) return;
  host_rect_clip(&r, c.host_w, c.host_h);
  if (host_rect_empty(&r)) return;
  const size_t bytes = static_cast<size_t>(r.x1 - r.x0) * 4;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(c.host_w) + static_cast<size_t>(r.x0);
    std::memcpy(c.host_pixels + at, c.host_copy + at, bytes);
  }
  if (trace_ready()) present_trace_shown(&c.view, &r);
}

void present_to_host(int32_t reason, const Rect& r, const Surface* s) {
  PresController& c = ctl();
  c.present_reason = reason;
  host_present_routines.present_rect(r.x0, r.y0, r.x1, r.y1, s != nullptr ? s->pixels : nullptr,
                                     s != nullptr ? s->width : 0, s != nullptr ? s->height : 0);
  c.present_reason = kPresentNone;
}

void count_present(int32_t reason) {
  PresController& c = ctl();
  if (!speed_log_on()) return;
  uint32_t frame = c.core_frames;
  if (reason == kPresentAdvance && pres_pass_mode()) frame = c.last_counted_frame;
  // A pass shows the frame it began at, when that is later.
  const uint32_t pass_start = pres_pass.start_frame;
  if (pres_runner_showing() != 0 && static_cast<int32_t>(pass_start - frame) > 0) frame = pass_start;
  if (frame > c.last_counted_frame) c.last_counted_frame = frame;
  speed_log_shown(static_cast<int32_t>(frame));
  speed_log_screen(startup_runs() ? modern_routines.startup_screen_name() : "game");
}

int32_t show_kind(int32_t reason) {
  const int32_t runner = pres_runner_showing();
  if (runner == 2) return 5;
  if (runner == 1) return 3;
  return reason == kPresentRelayout ? kTraceView : reason == kPresentCoreFrame ? kTraceCore : kTraceTick;
}

}  // namespace

void pres_show(int32_t reason, const Rect* rect, const Surface* s) {
  PresController& c = ctl();
  Rect r = *rect;
  if (pres_hold_active()) {
    // The window keeps the picture it had when the hold began; the host still runs its upkeep.
    pres_hold_count_show();
    present_to_host(reason, Rect{0, 0, 0, 0}, s);
    return;
  }
  if (pres_mag_in_use()) pres_mag_show_settle();
  if (!pres_mag_present_needed()) {
    if (c.crt_scanlines && c.scanline_frame != nullptr && host_frame() && c.layout_ready) {
      Rect a = pres_scanline_profile_update() ? Rect{0, 0, c.host_w, c.host_h} : r;
      host_rect_clip(&a, c.host_w, c.host_h);
      if (!host_rect_empty(&a)) {
        pres_crt_apply(&c.scanline_profile, c.scanline_frame, c.host_pixels, &a);
        if (trace_ready()) present_trace_shown(&c.view, &a);
      }
    } else if (pres_runner_showing() != 0) {
      copy_from_host_copy(r);
    } else {
      // What a pass wrote into the host copy but did not show yet stays out of the window.
      const Rect damage = pres_host_damage();
      Rect parts[4];
      const int32_t n = pres_rect_minus(&r, &damage, parts);
      for (int32_t i = 0; i < n; ++i) copy_from_host_copy(parts[i]);
    }
  } else {
    pres_mag_present(&r, s);
  }
  present_to_host(reason, r, s);
  if (!c.more_rects_follow) count_present(reason);
  if (trace_ready()) {
    const int32_t mod = modern_routines.compose_is_on() && !startup_runs() ? 1 : 0;
    present_trace_show(&c.view, &r, show_kind(reason), mod, c.core_frames);
  }
}

void pres_relayout_show() {
  PresController& c = ctl();
  pres_async_finish();
  if (c.layout_suspended) return;
  Rect damage{};
  const Surface* s = pres_presented_with_damage(&damage);
  if (s == nullptr || !pres_make_layout()) return;
  pres_pass_reset();
  if (!pres_hold_active()) {
    pres_hold_repaint_clear();
    Rect out{};
    pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), nullptr, &out);
    present_trace_composed(&c.view, nullptr, c.core_frames, modern_routines.compose_is_on() && !startup_runs());
    pres_frame_loop(s, &out, 1);
    pres_show(kPresentRelayout, &out, s);
  }
  c.relayout_pending = 0;
}

Surface* pres_presented_surface() {
  if (pres_shows_game_windows() && startup_runs()) return pres_windows_ops.surface(pres_windows_ops.context);
  const PresentationOps* ops = pres_effective_ops();
  Surface* s = ops->surface(ops->context);
  if (s == nullptr) return s;
  // The layers' frame has the layout's size, which is never the game screen's: the screen is sized
  // so that the layout fills the output, with room for the windows' frames that the layers leave out.
  Surface* layered = modern_routines.compose_layers_frame_surface(s);
  return layered != nullptr ? layered : s;
}

Surface* pres_presented_surface_ref() { return pres_presented_surface(); }

Surface* pres_presented_with_damage(Rect* damage) {
  pres_overlay_list_hand_over();
  if (pres_shows_game_windows() && startup_runs()) {
    modern_routines.compose_set_overlay_rects(nullptr, nullptr, -1);
    return pres_windows_ops.surface_with_damage(pres_windows_ops.context, damage);
  }
  const PresentationOps* ops = pres_effective_ops();
  Surface* s = ops->surface_with_damage(ops->context, damage);
  Surface* layered = modern_routines.compose_layers_present(s, damage);
  // The layout and the scaler follow pres_presented_surface: a layered frame that it does not give
  // (another size) is not shown through a scaler made for that one; the surface is shown whole.
  if (layered != nullptr && s != nullptr && layered != s) {
    const Surface* laid = pres_presented_surface();
    if (laid == nullptr || layered->width != laid->width || layered->height != laid->height) {
      if (damage != nullptr) *damage = Rect{0, 0, s->width, s->height};
      return s;
    }
  }
  return layered;
}

int32_t pres_present_reason() { return ctl().present_reason; }

int32_t pres_frame_pending() {
  if (pres_hold_active()) return 1;
  return (pres_hold_repaint_pending() && pres_pass_full() && pres_pass_mode()) ? 1 : 0;
}

uint32_t* pres_host_target() {
  PresController& c = ctl();
  pres_async_finish();
  if (c.crt_scanlines && c.scanline_frame != nullptr) return c.scanline_frame;
  if (c.host_copy != nullptr) return c.host_copy;
  return c.host_pixels;
}

void pres_pointer_update() {
  PresController& c = ctl();
  const PresentationOps* ops = pres_effective_ops();
  PointerImage image{};
  int32_t changed = 0;
  if (ops->pointer_image != nullptr && ops->pointer_image(ops->context, &image, &changed) == 1) {
    host_present_routines.set_cursor_image(image.pixels, image.width, image.height, image.hot_x, image.hot_y);
    c.pointer_from_presentation = 1;
    return;
  }
  if (pres_modern_pointer()) {
    c.pointer_from_pack = 1;
    c.pointer_from_presentation = 0;
    return;
  }
  if (c.game_cursor_set) {
    host_present_routines.set_cursor_resource(c.game_cursor_image, c.game_cursor_size, c.game_cursor_id);
  } else if (c.pointer_from_presentation || c.pointer_from_pack) {
    host_present_routines.set_cursor_resource(nullptr, 0, kHostArrowCursor);
  } else {
    return;
  }
  c.pointer_from_presentation = 0;
  c.pointer_from_pack = 0;
}

void pres_cursor_changed(const uint8_t* image, uint32_t size, uint16_t id) {
  // Without an image a number is one of the window manager's stock cursors (kind 1, "IDC/n" in a pack),
  // none kind 0; with one, the core's current cursor says which of the game's own it is.
  pres_cursor_note(image, size, id, image != nullptr ? core_cursor_kind() : id != 0 ? 1 : 0);
}

void pres_cursor_note(const uint8_t* image, uint32_t size, uint16_t id, int32_t kind) {
  PresController& c = ctl();
  c.game_cursor_image = image;
  c.game_cursor_size = size;
  c.game_cursor_id = id;
  c.game_cursor_set = 1;
  if (image == nullptr) {
    modern_routines.pack_set_cursor_state(kind, id);
    pres_pointer_update();
    return;
  }
  if (size > 4 && kind == kSpecialCursorKind) {
    c.special_cursor = image;
    c.special_cursor_size = size;
  }
  modern_routines.pack_set_cursor_state(kind, id);
  pres_pointer_update();
}

int32_t pres_special_cursor(const uint8_t** image, uint32_t* size) {
  const PresController& c = ctl();
  if (c.special_cursor == nullptr) return 0;
  *image = c.special_cursor;
  *size = c.special_cursor_size;
  return 1;
}

int32_t pres_special_cursor_image(PackCursorImage* out) {
  *out = PackCursorImage{};
  const PresController& c = ctl();
  if (c.special_cursor == nullptr || !modern_routines.compose_is_on() || !pres_shows_game_windows()) return 0;
  return modern_routines.pack_cursor_image_of(kSpecialCursorKind, c.game_cursor_id, out) != 0 ? 1 : 0;
}

int32_t pres_layers_present_due() {
  if (modern_routines.compose_layers_present_due()) return 1;
  if (!modern_routines.compose_layers_on()) return 0;
  const Surface* s = pres_presented_surface();
  return (s != nullptr && !host_rect_empty(&s->dirty)) ? 1 : 0;
}
