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

int32_t pres_mag_tracking_now() {
  // STAND-IN(present): move and size tracking under a magnifier; until then none
  return 0;
}

const Magnifier* pres_mag_current_now() {
  // STAND-IN(present): the magnifier the redraw is processing; until then the popup's
  return &pres_mag_set.popup;
}

