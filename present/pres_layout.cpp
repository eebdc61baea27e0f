// Layout, view and display settings, and the controller reset. The layout is a snapshot of what
// decided it; the check compares the snapshot with the present state so that only a real change
// costs a relayout and a whole show.
#include "present/pres_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/host_api.h"
#include "host/host_present.h"
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/core_reentry.h"
#include "present/pres_controller.h"
#include "present/pres_advance.h"
#include "present/pres_route.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "present/pres_window_list.h"
#include "zoom/zoom_routines.h"

namespace {

// Turns the display settings, the host frame and the current scene into one ViewMapping, and keeps
// the frame-sized buffers in step with it. The state is held in the shared controller. Setters
// such as pres_set_scaling store a value and, if a host frame is present, ask for a relayout with
// a show. pres_view_for holds the placing rules that the layout, the zoom view and the scanline
// profile share, and pointer positions are mapped back through the finished view. A host frame has
// to be set before a layout can be made, and pres_init drops both.
constexpr uint64_t kSuspendLimitUs = 500000;
constexpr uint32_t kStartupFill = 0x000D1012;  // dark blue-grey around the startup screens

PresController& ctl() { return pres_ctl; }

// Rounds up for a >= 0 and b > 0: 961 over 480 gives (961 + 479) / 480 = 3.
int32_t ceil_div(int32_t a, int32_t b) { return (a + b - 1) / b; }

bool host_frame() { return ctl().host_pixels != nullptr && ctl().host_w > 0 && ctl().host_h > 0; }

int32_t active_in_gameplay() {
  // A presentation without the callback counts as not in gameplay.
  const PresentationOps* ops = pres_effective_ops();
  return ops->in_gameplay != nullptr ? ops->in_gameplay(ops->context) : 0;
}


// The ceiling factor of 1:1 from the layout units.
int32_t unit_factor(int32_t cw, int32_t ch) {
  // With units of 640 x 480, a 1920 x 1080 client gives 3 from the height (2.25 rounded up) and 3
  // from the width. The units are divisors and must stay above zero.
  return std::max({ceil_div(ch, ctl().layout_unit_h), ceil_div(cw, ctl().layout_unit_w), 1});
}

void refresh_layers() {
  // The guard is entered only when nobody holds it, and took makes sure that only an entry made
  // here is left again, not one that belongs to a caller.
  const bool took = core_reentry_held() == 0 && core_reentry_enter(3, 1) != 0;
  modern_routines.compose_layers_refresh(ctl().active_kind);
  pres_click_regions_refresh(0);
  pres_mag_snapshot(0);
  if (took) core_reentry_leave();
}

// The buffer is replaced only when the pixel count changes, so going from 800 x 600 to 600 x 800
// keeps it. Without a host frame the count is 0 and the buffer is freed. The frame's pixels are
// copied afresh on each call that has one.
void remake_host_copy() {
  PresController& c = ctl();
  const int64_t count = host_frame() ? int64_t{c.host_w} * c.host_h : 0;
  if (count != c.host_copy_count) {
    host_free(c.host_copy);
    c.host_copy = count > 0 ? static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(count) * 4)) : nullptr;
    c.host_copy_count = count;
  }
  if (count > 0) std::memcpy(c.host_copy, c.host_pixels, static_cast<size_t>(count) * 4);
  pres_host_damage_clear();
}

void remake_scanline_frame() {
  PresController& c = ctl();
  // Switching the scanlines off counts as size 0, so this one routine allocates, resizes and frees
  // the buffer, and drops the profile with it.
  const int64_t count = (c.crt_scanlines && host_frame()) ? int64_t{c.host_w} * c.host_h : 0;
  if (count != c.scanline_count) {
    host_free(c.scanline_frame);
    c.scanline_frame = count > 0 ? static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(count) * 4)) : nullptr;
    c.scanline_count = count;
  }
  if (count == 0) pres_crt_free(&c.scanline_profile);
}

// Size clamp of an output size for the game's screen: never below 640 x 480, never above the
// layout units.
void clamp_size(int32_t ow, int32_t oh, int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) {
  // Scales the client back to game pixels: a 1920 wide host whose 640 pixel picture comes out 1280
  // wide gives 1920 * 640 / 1280 = 960. The product is taken in 64 bits, and the max keeps an
  // empty view from dividing by zero.
  int64_t x = int64_t{ctl().host_w} * 640 / std::max(ow, 1);
  int64_t y = int64_t{ctl().host_h} * 480 / std::max(oh, 1);
  x = x < 640 ? 640 : std::min<int64_t>(x, max_w);
  y = y < 480 ? 480 : std::min<int64_t>(y, max_h);
  *w = static_cast<int32_t>(x);
  *h = static_cast<int32_t>(y);
}

void take_units(int32_t max_w, int32_t max_h) {
  // Zero or a negative limit keeps the unit already stored, so a caller may pass 0 for no change
  // and the divisors in unit_factor are not overwritten with zero.
  if (max_w > 0) ctl().layout_unit_w = max_w;
  if (max_h > 0) ctl().layout_unit_h = max_h;
}

// The game's 640 x 480 screen in the host frame, in the current view mode with aspect bit 0.
void game_view(ViewMapping* v) {
  pres_view_for(v, 640, 480, ctl().host_w, ctl().host_h, pres_view_mode(), ctl().aspect_bits & kViewAspectTitle);
}

int32_t layers_on() { return modern_routines.compose_layers_on() != 0 ? 1 : 0; }

}  // namespace

int32_t pres_view_mode() { return pres_one_to_one_active() ? kViewOneToOne : ctl().scale_mode; }

// The order of the cases decides. A full-screen scene comes before 1:1, because a held layout
// keeps 1:1 active even while such a scene is shown. Gameplay then takes the stored bits, and in
// what remains only a 320 x 200 picture can be corrected.
uint32_t pres_aspect_rule(int32_t w, int32_t h) {
  const PresController& c = ctl();
  const bool title = w == 320 && h == 200 && (c.aspect_bits & kViewAspectTitle);
  if (pres_full_screen_scene()) return title ? kViewAspectTitle : 0;
  if (pres_one_to_one_active()) return 0;
  if (active_in_gameplay()) return c.aspect_bits & kViewAspectAll;
  const PresentationOps* ops = pres_effective_ops();
  // A presentation that lacks keep_native_aspect is treated as having no objection to the
  // correction.
  if (title && (ops->keep_native_aspect == nullptr || ops->keep_native_aspect(ops->context) == 0))
    return kViewAspectTitle;
  return 0;
}

// The client size is an argument because the scanline profile also asks for a view on the whole
// monitor; using host_w or host_h in here would give that caller a wrong answer.
void pres_view_for(ViewMapping* out, int32_t src_w, int32_t src_h, int32_t client_w, int32_t client_h, int32_t mode,
                   uint32_t aspect) {
  const PresController& c = ctl();
  // A full-screen scene overrides the mode and aspect of the caller, so 1:1 is replaced by the
  // plain scale mode here.
  if (pres_full_screen_scene()) {
    aspect = ((c.aspect_bits & kViewAspectTitle) && src_w == 320 && src_h == 200) ? kViewAspectTitle : 0;
    mode = c.scale_mode;
    // The startup screens are fitted to the client with fixed arguments, whatever scale mode,
    // filter and aspect the user has set.
    if (pres_shows_game_windows() && modern_routines.startup_active()) {
      pres_view_setup(out, client_w, client_h, src_w, src_h, kViewFit, 1, 0);
      out->fill = kStartupFill;
      return;
    }
  }
  if (pres_window_mode_68k_usable()) {
    return pres_window_mode_68k_view(out, client_w, client_h, src_w, src_h, mode, aspect);
  }
  if (mode == kViewOneToOne) {
    // The ceiling caps the whole-number factor and grows with the popup scale: a unit factor of 3
    // with popup factor 2 allows up to 6. In a play scene the base is pres_int_factor instead. The
    // aspect flags are not passed on in 1:1.
    const int32_t popup = pres_popup_factor();
    int32_t ceiling = unit_factor(client_w, client_h);
    if (pres_play_scene() != 0) {
      ceiling = popup * pres_int_factor(client_w, client_h);
    } else if (popup > 1) {
      ceiling = popup * ceiling;
    }
    return pres_view_setup_int(out, client_w, client_h, src_w, src_h, c.filter, ceiling);
  }
  pres_view_setup(out, client_w, client_h, src_w, src_h, mode, c.filter, aspect);
}

// Records each input next to the view it led to. pres_layout_check compares these same values, so
// an input added to the placing rules has to be stored here and tested there, or a change of it
// goes unnoticed.
int32_t pres_make_layout() {
  PresController& c = ctl();
  if (!host_frame()) {
    c.layout_ready = 0;
    return 0;
  }
  const Surface* s = pres_presented_surface();
  // Without a presented surface the layout is made for 640 x 480.
  const int32_t sw = s != nullptr ? s->width : 640, sh = s != nullptr ? s->height : 480;
  const uint32_t a = pres_aspect_rule(sw, sh);
  pres_view_for(&c.view, sw, sh, c.host_w, c.host_h, pres_view_mode(), a);
  // The scaler is prepared from the view computed just above, so these two calls can't change
  // places.
  pres_scaler_prepare(&c.scaler, &c.view);
  c.laid_w = sw;
  c.laid_h = sh;
  c.laid_aspect = a;
  c.laid_layers = layers_on();
  c.laid_one_to_one = pres_one_to_one_active();
  c.laid_full_scene = pres_full_screen_scene();
  c.laid_window_68k = pres_window_mode_68k_usable();
  c.laid_popup_factor = pres_popup_factor();
  c.layout_ready = 1;
  pres_one_to_one_zoom_reset();
  return 1;
}

// Runs the plain comparisons first and computes a trial view only when nothing but the aspect
// flags differ. A null surface counts as a change.
int32_t pres_layout_check(const Surface* s) {
  const PresController& c = ctl();
  if (!c.layout_ready || s == nullptr || s->width != c.laid_w || s->height != c.laid_h) return 1;
  if (layers_on() != c.laid_layers || pres_one_to_one_active() != c.laid_one_to_one ||
      pres_full_screen_scene() != c.laid_full_scene || pres_window_mode_68k_usable() != c.laid_window_68k ||
      pres_popup_factor() != c.laid_popup_factor) {
    return 1;
  }
  const uint32_t a = pres_aspect_rule(s->width, s->height);
  if (a == c.laid_aspect) return 0;
  // Only the aspect changed: a view that places the picture the same way needs no relayout.
  ViewMapping v{};
  pres_view_for(&v, s->width, s->height, c.host_w, c.host_h, pres_view_mode(), a);
  if (v.out_w == c.view.out_w && v.out_h == c.view.out_h && v.out_x == c.view.out_x && v.out_y == c.view.out_y) {
    // The layout is remade without a show so that the new flags are stored; otherwise each later
    // check would compute the trial view again.
    pres_make_layout();
    return 0;
  }
  return 1;
}

// While 1:1 runs with native windows, the size the game's screen should have can differ from the
// size the layers have now. The layout is then held back for up to half a second, after which it
// is used in spite of the difference.
int32_t pres_layout_usable() {
  PresController& c = ctl();
  const int32_t kind = c.active_kind;
  bool mismatch = false;
  if (host_frame() && pres_one_to_one_active() && modern_routines.compose_native_windows() &&
      (kind == kKindWindows || kind == kKindDos)) {
    int32_t w = 0, h = 0;
    // Passing the stored units back in leaves them as they are, so this works as a query for the
    // wanted size.
    if (pres_hold_game_end(c.layout_unit_w, c.layout_unit_h, &w, &h) && modern_routines.compose_layers_size_differs(w, h)) {
      mismatch = true;
    }
  }
  if (mismatch) {
    // The added 1 keeps the stamp from being 0, which stands for no wait in progress.
    const uint64_t now = host_clock_us() + 1;
    if (c.suspend_since_us == 0) c.suspend_since_us = now;
    // A wait stamped at 1000 holds the layout until 500999 and gives up at 501000. The stamp stays
    // while the sizes differ, so the wait doesn't start over; only a match clears it.
    if (now - c.suspend_since_us < kSuspendLimitUs) {
      c.layout_suspended = 1;
      return 0;
    }
  } else {
    c.suspend_since_us = 0;
  }
  // The end of a suspension asks for one relayout, since the flag tested here is cleared on the
  // next line.
  if (c.layout_suspended) c.relayout_pending = 1;
  c.layout_suspended = 0;
  return 1;
}

// Derives the line count and the output rows they spread over, then sets the profile up again only
// if one of its inputs moved.
int32_t pres_scanline_profile_update() {
  PresController& c = ctl();
  if (!c.layout_ready) return 0;
  const ViewMapping& v = c.view;
  // A DOS picture shown over the game is measured at half its source size, so 640 x 400 counts as
  // 320 x 200.
  const int32_t d = pres_screen_kind() == kScreenDosOverGame ? 2 : 1;
  const int32_t width_param = std::max(v.src_w / d, 1), h = std::max(v.src_h / d, 1);
  // A known monitor size is preferred to the host frame, so the measured rows don't depend on how
  // large the window is.
  const bool monitor = c.monitor_w > 0 && c.monitor_h > 0;
  const int32_t area_w = monitor ? c.monitor_w : c.host_w, area_h = monitor ? c.monitor_h : c.host_h;
  const PresentationOps* ops = pres_effective_ops();
  const bool windows = ops == &pres_windows_ops;
  int32_t lines = 2 * h, rows = v.out_h;
  ViewMapping q{};
  // Gameplay outside the Windows presentation is measured as a 320 x 200 picture with 400 lines,
  // whatever the size of the surface.
  if (!windows && ops->in_gameplay != nullptr && ops->in_gameplay(ops->context)) {
    pres_view_for(&q, 320, 200, area_w, area_h, pres_view_mode(), kViewAspectTitle);
    lines = 2 * 200;
    rows = q.out_h;
  } else if (windows && (v.src_w > 640 || v.src_h > 480)) {
    pres_view_for(&q, 640, 480, area_w, area_h, pres_view_mode(), 0);
    lines = 2 * 480;
    rows = q.out_h;
  } else if (monitor) {
    pres_view_for(&q, v.src_w, v.src_h, c.monitor_w, c.monitor_h, pres_view_mode(), c.laid_aspect);
    rows = q.out_h;
  }
  const CrtScanlines& p = c.scanline_profile;
  if (p.prepared && pres_view_equal(&p.view, &v) && p.width_param == width_param && p.lines == lines && p.rows == rows) {
    return 0;
  }
  pres_crt_setup(&c.scanline_profile, &v, width_param, lines, rows);
  return 1;
}

// Asynchronous work is finished before any buffer is freed. The user's settings, such as scale
// mode, filter, 1:1 and the popup and tool scales, are left alone on purpose of the reset's
// contract.
void pres_init() {
  PresController& c = ctl();
  pres_async_finish();
  pres_startup_reset();
  pres_hold_reset();
  pres_pass_reset();
  pres_runner = PresRunner{};
  pres_windows_free();
  pres_scaler_reset(&c.scaler);
  pres_crt_free(&c.scanline_profile);
  host_free(c.scanline_frame);
  c.scanline_frame = nullptr;
  // The count goes to 0 together with the pointer; the remake routines compare counts, and a stale
  // one would make them skip the allocation.
  c.scanline_count = 0;
  host_free(c.host_copy);
  c.host_copy = nullptr;
  c.host_copy_count = 0;
  // The frame is only forgotten, not freed, because its memory belongs to the host.
  c.host_pixels = nullptr;
  c.host_w = c.host_h = 0;
  c.layout_ready = 0;
  c.view = ViewMapping{};
  c.laid_w = c.laid_h = 0;
  c.laid_aspect = 0;
  c.laid_layers = c.laid_one_to_one = c.laid_full_scene = c.laid_window_68k = 0;
  c.held = c.held_w = c.held_h = 0;
  c.monitor_w = c.monitor_h = 0;
  c.relayout_pending = c.layout_suspended = 0;
  c.suspend_since_us = 0;
  pres_host_damage_clear();
  pres_mag_sets_clear();
  c.popup_hold = 0;
  c.laid_popup_factor = 1;
  for (PresScaler& s : c.panel_scalers) pres_scaler_reset(&s);
  c.active_kind = kKindWindows;
  // -1 means none, since the kinds serve as indices into the registry.
  c.pending_kind = c.pending_modern = c.pending_dos_instance = c.switched_from = -1;
  // Only the Windows presentation is registered after a reset; any other has to register again.
  for (const PresentationOps*& r : c.registry) r = nullptr;
  c.registry[kKindWindows] = &pres_windows_ops;
  pres_advance_reset();
  c.refusals = 0;
  c.game_cursor_set = 0;
  c.game_cursor_image = nullptr;
  c.game_cursor_size = 0;
  c.game_cursor_id = 0;
  c.special_cursor = nullptr;
  c.special_cursor_size = 0;
  c.pointer_from_presentation = c.pointer_from_pack = 0;
  c.parked = 0;
  c.prior_dirty = c.frame_damage = c.overlay_rect = Rect{0, 0, 0, 0};
  c.zoom_rect_known = c.zoom_rect_count = 0;
  c.skip_count = 0;
  c.due_rect = Rect{0, 0, 0, 0};
  pres_host_slots.input_state_reset();
  bs_reset();
  modern_routines.startup_free();
  modern_routines.compose_layers_reset();
  pres_click_regions_clear();
  // The generation counts on instead of going back to zero, so a number read before the reset no
  // longer matches.
  ++c.layout_generation;
}

// The pixel pointer is borrowed and must stay valid until the next call replaces it. A null
// pointer or an empty size takes the frame away.
void pres_set_host_frame(uint32_t* pixels, int32_t width, int32_t height) {
  PresController& c = ctl();
  pres_async_finish();
  pres_mag_sets_clear();
  pres_mag.popup_redraw = Rect{0, 0, 0, 0};
  if (pixels != nullptr && width > 0 && height > 0) {
    c.host_pixels = pixels;
    c.host_w = width;
    c.host_h = height;
    // Both buffers are brought to the new size before the relayout, which shows a whole frame.
    remake_host_copy();
    remake_scanline_frame();
    pres_relayout_show();
  } else {
    c.host_pixels = nullptr;
    c.host_w = c.host_h = 0;
    c.layout_ready = 0;
    // With the frame gone the counts come out as 0, so these calls free the buffers.
    remake_host_copy();
    remake_scanline_frame();
  }
}

// Values other than 1 become 0, so 1:1 can't be chosen as a mode here; it has its own setter. The
// aspect keeps its two low bits, so 7 is stored as 3.
void pres_set_scaling(int32_t mode, int32_t filter, uint32_t aspect_bits) {
  PresController& c = ctl();
  c.scale_mode = mode == 1 ? 1 : 0;
  c.filter = filter == 1 ? 1 : 0;
  c.aspect_bits = aspect_bits & 3;
  if (host_frame()) pres_relayout_show();
}

void pres_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect_bits) {
  *mode = ctl().scale_mode;
  *filter = ctl().filter;
  *aspect_bits = static_cast<int32_t>(ctl().aspect_bits);
}

int32_t pres_set_one_to_one(int32_t flag) {
  PresController& c = ctl();
  pres_async_finish();
  const int32_t before = c.one_to_one;
  c.one_to_one = flag != 0 ? 1 : 0;
  // This follows the assignment because the reset asks whether 1:1 is active, which depends on the
  // new flag.
  pres_one_to_one_zoom_reset();
  if (host_frame()) {
    refresh_layers();
    // The hold begins only on a real change, while the layers are refreshed and the picture shown
    // even if the flag stays the same.
    if (before != c.one_to_one) pres_hold_begin("hold-one");
    pres_relayout_show();
  }
  return c.one_to_one;
}

int32_t pres_one_to_one() { return ctl().one_to_one; }

int32_t pres_one_to_one_active() { return (ctl().one_to_one && (ctl().held || active_in_gameplay())) ? 1 : 0; }

int32_t pres_set_crt_scanlines(int32_t flag) {
  PresController& c = ctl();
  const int32_t v = flag != 0 ? 1 : 0;
  if (v == c.crt_scanlines) return v;
  c.crt_scanlines = v;
  // The scanline buffer has to exist, or be gone, before the relayout shows the picture with the
  // new setting.
  remake_scanline_frame();
  if (host_frame()) pres_relayout_show();
  return v;
}

int32_t pres_crt_scanlines() { return ctl().crt_scanlines; }

void pres_set_monitor_size(int32_t width, int32_t height) {
  PresController& c = ctl();
  // One missing dimension voids both, and the scanline profile then measures with the host frame.
  if (width <= 0 || height <= 0) width = height = 0;
  const bool changed = width != c.monitor_w || height != c.monitor_h;
  c.monitor_w = width;
  c.monitor_h = height;
  if (changed && c.crt_scanlines && c.scanline_frame != nullptr && host_frame() && c.layout_ready) pres_relayout_show();
}

int32_t pres_set_popup_scale(int32_t n) {
  PresController& c = ctl();
  n = std::clamp(n, 1, 3);
  if (n == c.popup_scale) return n;
  pres_async_finish();
  c.popup_scale = n;
  // Marks the change as the user's own, so pres_mag_settle doesn't hold the new popup magnifier
  // back for the zoom layer.
  pres_mag_mark_changed();
  if (host_frame()) pres_mag_snapshot_now();
  // The popup factor is part of the 1:1 ceiling. If it moved, the picture itself changes size and
  // the pointer has to follow; otherwise redrawing the magnifiers is enough.
  if (c.layout_ready && pres_popup_factor() != c.laid_popup_factor) {
    pres_relayout_show();
    pres_pointer_update();
  } else {
    pres_mag_redraw();
  }
  return n;
}

int32_t pres_popup_scale() { return ctl().popup_scale; }

// Redraws the magnifiers and asks for no relayout, unlike the popup scale.
int32_t pres_set_tool_scale(int32_t n) {
  PresController& c = ctl();
  n = std::clamp(n, 1, 3);
  if (n == c.tool_scale) return n;
  pres_async_finish();
  c.tool_scale = n;
  pres_mag_mark_changed();
  if (host_frame()) {
    pres_mag_snapshot_now();
    pres_mag_redraw();
  }
  return n;
}

int32_t pres_tool_scale() { return ctl().tool_scale; }

int32_t pres_tool_factor() {
  const PresController& c = ctl();
  // Reads the 68k mode the layout was made with, not the present setting, so that the factor
  // agrees with the picture on the screen.
  return (c.tool_scale > 1 && c.layout_ready && c.laid_window_68k && pres_one_to_one_active()) ? c.tool_scale : 1;
}

int32_t pres_set_native_windows(int32_t flag) {
  const int32_t before = modern_routines.compose_native_windows();
  modern_routines.compose_set_native_windows(flag != 0 ? 1 : 0);
  // The state is read back and compared, so a request that changes nothing costs no relayout. The
  // function returns 1 either way.
  if (modern_routines.compose_native_windows() != before && host_frame()) {
    refresh_layers();
    pres_relayout_show();
  }
  return 1;
}

int32_t pres_native_windows() { return modern_routines.compose_native_windows(); }

int32_t pres_layers_on() { return layers_on(); }

int32_t pres_set_chrome_image(const uint8_t* image, uint32_t size) {
  const int32_t r = modern_routines.compose_load_chrome(image, size);
  if (layers_on() && host_frame()) pres_relayout_show();
  return r;
}

// Only stores the flag; no show is asked for, and laid_window_68k keeps its value until the next
// layout.
void pres_set_window_mode_68k(int32_t flag) { ctl().window_mode_68k = flag != 0 ? 1 : 0; }

int32_t pres_68k_window_mode() { return (ctl().window_mode_68k && pres_scene_in_window()) ? 1 : 0; }

int32_t pres_window_mode_68k_laid() { return (ctl().layout_ready && ctl().laid_window_68k) ? 1 : 0; }

// The pointer leads into the controller, so the next relayout changes what it shows; copy the view
// if it has to last.
const ViewMapping* pres_view() {
  if (!ctl().layout_ready && !pres_make_layout()) return nullptr;
  return &ctl().view;
}

// Compares the current view with the one the game's screen would have under the plain settings.
// Both factors stay 1 when there is no layout.
void pres_pointer_scale(int32_t* fx, int32_t* fy) {
  *fx = *fy = 1;
  const ViewMapping* v = pres_view();
  if (v == nullptr) return;
  const PresController& c = ctl();
  int32_t sw = 640, sh = 480;
  const Surface* s = layers_on() ? pres_presented_surface() : &c.windows_surface;
  if (s != nullptr && s->width > 0 && s->height > 0) {
    sw = s->width;
    sh = s->height;
  }
  ViewMapping q{};
  if (pres_view_mode() == kViewOneToOne) {
    // The ceiling here leaves out the popup and play scene factors of pres_view_for, so that an
    // enlargement made by them shows up in the result.
    pres_view_setup_int(&q, c.host_w, c.host_h, sw, sh, c.filter, unit_factor(c.host_w, c.host_h));
  } else {
    pres_view_setup(&q, c.host_w, c.host_h, sw, sh, c.scale_mode, c.filter, c.aspect_bits & kViewAspectTitle);
  }
  pres_view_scale_factors(v, &q, fx, fy);
}

int32_t pres_client_to_game(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  return pres_client_to_game_part(x, y, -1, gx, gy, nullptr);
}

// Maps through the view first and then, with layers on, into the layer that was hit. The part is
// written only with layers on, so the caller has to preset it.
int32_t pres_client_to_game_part(int32_t x, int32_t y, int32_t part_wanted, int32_t* gx, int32_t* gy, int32_t* part) {
  int32_t sx = 0, sy = 0, hit = 0;
  if (ctl().layout_ready || pres_make_layout()) {
    hit = pres_view_point_to_source(&ctl().view, x, y, &sx, &sy);
  } else {
    // Without a layout, client pixels are taken as source pixels and clamped: on a 640 wide
    // surface x = 700 gives 639 with no hit.
    const Surface* s = pres_presented_surface();
    const int32_t w = s != nullptr ? s->width : 0, h = s != nullptr ? s->height : 0;
    hit = (x >= 0 && x < w && y >= 0 && y < h) ? 1 : 0;
    sx = std::clamp(x, 0, std::max(w - 1, 0));
    sy = std::clamp(y, 0, std::max(h - 1, 0));
  }
  if (layers_on()) {
    int32_t lx = sx, ly = sy, lp = 0;
    const int32_t layer_hit = modern_routines.compose_layer_hit(sx, sy, part_wanted, &lx, &ly, &lp);
    sx = lx;
    sy = ly;
    if (part != nullptr) *part = lp;
    // With a particular part wanted, the layer's answer alone counts, so a point outside the
    // picture can still belong to it. Otherwise both tests have to agree.
    hit = part_wanted >= 0 ? layer_hit : (hit && layer_hit) ? 1 : 0;
  }
  *gx = sx;
  *gy = sy;
  return hit;
}

void pres_zoom_view_setup(ViewMapping* out, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h) {
  pres_view_for(out, src_w, src_h, client_w, client_h, pres_view_mode(), pres_aspect_rule(src_w, src_h));
}

int32_t pres_hold_game(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) {
  PresController& c = ctl();
  if (!c.held) pres_hold_begin("hold-game");
  // Set before the size is worked out, because being held makes 1:1 active even outside gameplay
  // and game_view depends on that. It stays set when 0 is returned.
  c.held = 1;
  take_units(max_w, max_h);
  if (!host_frame()) return 0;
  ViewMapping v{};
  game_view(&v);
  if (v.out_w <= 0 || v.out_h <= 0) return 0;
  // Only a scaled size is remembered; in 1:1 pres_hold_game_end computes the size afresh.
  if (!c.one_to_one) {
    c.held_w = v.out_w;
    c.held_h = v.out_h;
  }
  clamp_size(v.out_w, v.out_h, c.layout_unit_w, c.layout_unit_h, w, h);
  return 1;
}

int32_t pres_hold_game_end(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) {
  PresController& c = ctl();
  int32_t ow = 0, oh = 0;
  // Three cases: 1:1 computes from the unit factor, a missing held size takes the hold now, and a
  // known one is weighed against the present view.
  if (c.one_to_one && (c.held || active_in_gameplay())) {
    take_units(max_w, max_h);
    if (!host_frame()) return 0;
    ViewMapping v{};
    pres_view_setup_int(&v, c.host_w, c.host_h, 640, 480, c.filter, unit_factor(c.host_w, c.host_h));
    ow = v.out_w;
    oh = v.out_h;
  } else if (c.held_w < 1 || c.held_h < 1) {
    if (!pres_hold_game(max_w, max_h, w, h)) return 0;
    ViewMapping v{};
    game_view(&v);
    ow = c.held_w > 0 ? c.held_w : v.out_w;
    oh = c.held_h > 0 ? c.held_h : v.out_h;
  } else {
    if (!host_frame()) return 0;
    ViewMapping v{};
    pres_view_setup(&v, c.host_w, c.host_h, 640, 480, pres_view_mode(), c.filter, c.aspect_bits & kViewAspectTitle);
    // The present view replaces the held size only when it is narrower: held at 1280, a view of
    // 960 is taken, while one of 1600 leaves 1280.
    const bool use_view = v.out_w > 0 && v.out_h > 0 && v.out_w < c.held_w;
    ow = use_view ? v.out_w : c.held_w;
    oh = use_view ? v.out_h : c.held_h;
  }
  clamp_size(ow, oh, c.layout_unit_w, c.layout_unit_h, w, h);
  int32_t pw = 0, ph = 0;
  // The layers may propose another size, which is bounded again: 500 x 2000 with units of 1920 x
  // 1440 becomes 640 x 1440.
  if (modern_routines.compose_layers_propose_size(*w, *h, &pw, &ph)) {
    *w = pw < 640 ? 640 : std::min(pw, c.layout_unit_w);
    *h = ph < 480 ? 480 : std::min(ph, c.layout_unit_h);
  }
  return 1;
}

uint32_t pres_layout_generation() { return ctl().layout_generation; }

int32_t pres_full_screen_scene() {
  const PresentationOps* r = pres_record_in_force();
  return r != nullptr && r->own_screen_shown != nullptr && r->own_screen_shown(r->context) != 0 ? 1 : 0;
}

void pres_one_to_one_zoom_reset() {
  // Only a level below zero is reset; an enlargement chosen by the user survives.
  if (pres_one_to_one_active() && zoom_routines.level() < 0) zoom_routines.set_level(0);
}

int32_t pres_modern_pointer() {
  if (!modern_routines.compose_is_on() || !pres_shows_game_windows()) return 0;
  // Done before the image is fetched, so that the pack has a cursor state even if the game has set
  // none.
  if (!ctl().game_cursor_set) modern_routines.pack_set_cursor_state(1, 0x7F00);
  PackCursorImage image{};
  if (!modern_routines.pack_cursor_image(&image)) return 0;
  // A host routine that scales by itself gets the full image; otherwise the image is reduced
  // below.
  const HostScaledCursorRoutine scaled = modern_routines.pack_host_cursor_routine();
  if (scaled != nullptr) {
    scaled(image.pixels, image.width, image.height, image.hot_x, image.hot_y, image.scale);
    return 1;
  }
  const double s = image.scale;
  // Rounds to the nearest size: 33 pixels at scale 2 give 16.5 + 0.5 = 17.
  const int32_t w = static_cast<int32_t>(std::trunc(image.width / s + 0.5));
  const int32_t h = static_cast<int32_t>(std::trunc(image.height / s + 0.5));
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return 0;
  uint32_t* small = static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(w) * h * 4));
  for (int32_t y = 0; y < h; ++y) {
    const int32_t sy = std::min(static_cast<int32_t>(std::trunc((y + 0.5) * s)), image.height - 1);
    for (int32_t x = 0; x < w; ++x) {
      // Takes the pixel under the centre of each target pixel. In the 33 pixel case above, x = 16
      // gives 16.5 * 2 = 33, one past the end, which the min brings back to 32.
      const int32_t sx = std::min(static_cast<int32_t>(std::trunc((x + 0.5) * s)), image.width - 1);
      small[y * w + x] = image.pixels[static_cast<ptrdiff_t>(sy) * image.width + sx];
    }
  }
  host_present_routines.set_cursor_image(small, w, h, static_cast<int32_t>(std::trunc(image.hot_x / s)),
                                   static_cast<int32_t>(std::trunc(image.hot_y / s)));
  // The reduced image lives only until here, so set_cursor_image has to be done with it when it
  // returns.
  host_free(small);
  return 1;
}
