// Least bodies of the controller's parts that are not built yet.
#include "present/pres_siblings.h"

#include <cstring>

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

void pres_vskip(const Rect*) {
  // STAND-IN(present): the skip check of the verification; until then nothing is checked
}

void pres_vskip_count() {
  // STAND-IN(present): the skip count of the verification; until then nothing is counted
}

void pres_verify_presented(const Surface*, int32_t) {
  // STAND-IN(present): the presented-frame checks of the verification; until then nothing is checked
}

PresDamageNotes pres_frame_notes{};

void pres_frame_parts(int32_t, int32_t) {
  // STAND-IN(present): the frame parts of a core frame; until then w16's reports are taken as notes
  PresController& c = pres_ctl;
  PresDamageNotes n{};
  n.layer_count = -1;
  n.count = c.reported_count;
  std::memcpy(n.rects, c.reported_parts, sizeof n.rects);
  n.palette_changed = c.exact;
  if (c.popup_count >= 0) {
    n.layer_count = c.popup_count;
    std::memcpy(n.layer_rects, c.popup_rects, sizeof n.layer_rects);
    std::memcpy(n.layer_boxes, c.popup_boxes, sizeof n.layer_boxes);
    n.outside = c.popup_further;
  }
  c.reported_count = 0;
  c.reported = 0;
  c.exact = 0;
  c.popup_count = -1;
  pres_frame_notes = n;
}

void pres_frame_parts_end() {
  // STAND-IN(present): the frame parts' flags; until then none
}

int32_t pres_frame_parts_valid() {
  // STAND-IN(present): the frame parts; until then never valid
  return 0;
}

int32_t pres_frame_parts_taken() {
  // STAND-IN(present): the frame parts; until then never taken
  return 0;
}

int32_t pres_palette_steps(const Surface*, const Rect* d, Rect* out, int32_t capacity) {
  // STAND-IN(present): the palette steps; until then the damage as it is
  if (host_rect_empty(d) || capacity < 1) return 0;
  out[0] = *d;
  return 1;
}

void pres_overlays(const Surface*, const Rect*) {
  // STAND-IN(present): the overlay pass; until then no overlays
}

void pres_zoom_masks(const Rect*) {
  // STAND-IN(present): the zoom masks; until then none
}

void pres_click_regions_refresh(int32_t) {
  // STAND-IN(present): the click regions of menus and popups; until then none
}

void pres_click_regions_refresh_reset() {
  // STAND-IN(present): the click regions' refresh time; until then none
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

int32_t pres_mag_in_use() {
  const PresController& c = pres_ctl;
  return (c.popup_scale > 1 || c.tool_scale > 1 || pres_mag_set.popup.factor > 1 || pres_mag_set.tools.a.factor > 1 ||
          pres_mag_set.tools.b.factor > 1)
             ? 1
             : 0;
}

void pres_mag_show_settle() {
  // STAND-IN(present): settling the magnifier set at a show; until then the set stays
}

int32_t pres_mag_present_needed() {
  // STAND-IN(present): the popup redraw rectangle; until then only a factor above 1 needs the magnified show
  return (pres_mag_set.popup.factor > 1 || pres_mag_set.tools.a.factor > 1 || pres_mag_set.tools.b.factor > 1) ? 1 : 0;
}

void pres_mag_present(Rect*, const Surface*) {
  // STAND-IN(present): the magnified show; until then nothing is magnified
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

