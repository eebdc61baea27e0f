// The city screen's panels and icons.
#include "game/cities/cities_panels.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t DrawCityPanelBox(uint32_t ret, FarPtr, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawCityPanelBox), ret, [](uint16_t) {});
}

uint32_t DrawCitySolidPanelBox(uint32_t ret, FarPtr, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawCitySolidPanelBox), ret, [](uint16_t) {});
}

uint32_t DrawCityScreenTitle(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawCityScreenTitle), ret, [](uint16_t) { return rt_set_ax(14); });
}

uint32_t DrawCityPeopleRowToOverlay(uint32_t ret, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawCityPeopleRowToOverlay), ret, [](uint16_t) { return rt_set_ax(14); });
}

uint32_t DrawImprovementIcon(uint32_t ret, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawImprovementIcon), ret, [](uint16_t) {});
}

uint32_t DrawCityImprovementList(uint32_t ret, uint16_t, FarPtr, FarPtr count, FarPtr) {
  return fr_framed(VM_FN(DrawCityImprovementList), ret, [&](uint16_t) { vm_write16(count, 0); });
}

uint32_t DrawCityWorldMapPanel(uint32_t ret) {
  return fr_framed(VM_FN(DrawCityWorldMapPanel), ret, [](uint16_t) {});
}

uint32_t PlotCityWorldMapSquare(uint32_t ret, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(PlotCityWorldMapSquare), ret, [](uint16_t) {});
}

uint32_t Superimpose(uint32_t ret, FarPtr, FarPtr, FarPtr) {
  return fr_framed(VM_FN(Superimpose), ret, [](uint16_t) {});
}
