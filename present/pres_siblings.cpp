// Least bodies of the controller's parts that are not built yet.
#include "present/pres_siblings.h"

#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/probe.h"

namespace {
MagnifierSet factor_one_set() {
  MagnifierSet s{};
  s.popup.factor = 1;
  s.tools.a.factor = 1;
  s.tools.b.factor = 1;
  return s;
}
}  // namespace

MagnifierSet pres_mag_set = factor_one_set();
MagnifierSet pres_mag_pass_set = factor_one_set();

void pres_mag_sets_clear() {
  pres_mag_set = factor_one_set();
  pres_mag_pass_set = factor_one_set();
}

int32_t pres_verify_on() {
  // STAND-IN(present): the verification checks; until then off
  return 0;
}

void pres_filter_window_event(void* context, const WindowEvent& event) {
  // STAND-IN(present): the controller's window-event filters; until then every event is forwarded
  const PresentationOps* ops = static_cast<const PresentationOps*>(context);
  if (ops != nullptr && ops->on_window_event != nullptr) ops->on_window_event(&event);
}

void pres_filter_call(void* context, const CallEvent& event) {
  // STAND-IN(present): the controller's call filters; until then every call is forwarded
  const PresentationOps* ops = static_cast<const PresentationOps*>(context);
  if (ops != nullptr && ops->on_call != nullptr) ops->on_call(&event);
}

void pres_birth_listener(void*, const CallEvent&) {
  // STAND-IN(present): the Birth driver's call listener; until then no Birth
}

void pres_own_window_listener(void*, const WindowEvent&) {
  // STAND-IN(present): the controller's own window listener; until then nothing
}

void pres_own_call_listener(void*, const CallEvent&) {
  // STAND-IN(present): the controller's own call listener; until then nothing
}

int32_t pres_hold_active() {
  // STAND-IN(present): the presentation hold; until then no hold
  return 0;
}

void pres_hold_begin(const char*) {
  // STAND-IN(present): the presentation hold; until then no hold
}

void pres_hold_reset() {
  // STAND-IN(present): the presentation hold's state and counters; until then none
}

int32_t pres_pass_mode() {
  // STAND-IN(present): compose passes; until then off
  return 0;
}

void pres_host_damage_clear() {
  // STAND-IN(present): the compose pass's host damage; until then none
}

void pres_async_finish() {
  // STAND-IN(present): the compose job runner; until then nothing is in flight
}

void pres_click_regions_refresh(int32_t) {
  // STAND-IN(present): the click regions of menus and popups; until then none
}

void pres_click_regions_clear() {
  // STAND-IN(present): the click regions; until then none
}

int32_t pres_click_region_hit(int32_t, int32_t) {
  // STAND-IN(present): the click regions; until then none
  return 0;
}

int32_t pres_frame_parts_current(Rect*, int32_t) {
  // STAND-IN(present): the frame parts of the current frame; until then never valid
  return -1;
}

int32_t pres_popup_factor() {
  // STAND-IN(present): popup and tool scaling; until then factor 1
  return 1;
}

void pres_mag_snapshot(int32_t) {
  // STAND-IN(present): the popup and tool snapshot; until then factor-1 sets
}

void pres_mag_snapshot_now() {
  // STAND-IN(present): the popup and tool snapshot; until then factor-1 sets
}

void pres_mag_redraw() {
  // STAND-IN(present): the magnified redraw; until then nothing is magnified
}

void pres_mag_mark_changed() {
  // STAND-IN(present): the magnifiers' changed flag; until then nothing is magnified
}

int32_t pres_mag_tracking_now() {
  // STAND-IN(present): move and size tracking under a magnifier; until then none
  return 0;
}

const Magnifier* pres_mag_current_now() {
  // STAND-IN(present): the magnifier the redraw is processing; until then the popup's
  return &pres_mag_set.popup;
}

int32_t pres_window_mode_68k_usable() {
  // STAND-IN(present): the 68000 window mode; until then unusable
  return 0;
}

void pres_window_mode_68k_view(ViewMapping* out, int32_t, uint32_t) {
  // STAND-IN(present): the 68000 window mode's view; until then unusable
  *out = ViewMapping{};
}

int32_t pres_window_mode_68k_canvas(int32_t* width, int32_t* height) {
  // STAND-IN(present): the 68000 window mode's canvas; until then none
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}

void pres_relayout_show() {
  // STAND-IN(present): show and present; until then the layout is made and nothing is shown
  pres_ctl.relayout_pending = 0;
  pres_make_layout();
}

void pres_pointer_update() {
  // STAND-IN(present): the pointer update of show and present; until then nothing
}

int32_t pres_bs_driver_running() {
  // STAND-IN(present): the Birth driver; until then no Birth
  return 0;
}

int32_t pres_bs_shown() {
  // STAND-IN(present): the Birth replica; until then not shown
  return 0;
}

void pres_bs_reset() {
  // STAND-IN(present): the Birth replica's state; until then none
}

int32_t pres_bs_store_open(const char** message) {
  // STAND-IN(present): the Birth store; until then there is nothing to open
  if (message) *message = nullptr;
  return 0;
}
