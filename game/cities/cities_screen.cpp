// The city screen's window and buttons.
#include "game/cities/cities_screen.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

uint32_t CityScreenWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(CityScreenWndProc), ret,
                   [&](uint16_t) -> uint32_t { return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam)); });
}

uint32_t CreateOwnerDrawButton(uint32_t ret, FarPtr, FarPtr, FarPtr, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                               uint16_t) {
  return fr_framed(VM_FN(CreateOwnerDrawButton), ret, [](uint16_t) { return rt_set_ax(0); });
}

uint32_t DestroyButtonWindow(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(DestroyButtonWindow), ret, [](uint16_t) {});
}

uint32_t OnCityButtonDrawItem(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(OnCityButtonDrawItem), ret, [](uint16_t) {});
}

uint32_t DrawCityScreenButtons(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(DrawCityScreenButtons), ret, [](uint16_t) {});
}

uint32_t DrawArrowButton(uint32_t ret, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawArrowButton), ret, [](uint16_t) {});
}

uint32_t DrawExitButton(uint32_t ret, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawExitButton), ret, [](uint16_t) {});
}

uint32_t DrawButtonBevel(uint32_t ret, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DrawButtonBevel), ret, [](uint16_t) {});
}

uint32_t SetCityScrollButtonDisabled(uint32_t ret, uint16_t id, uint16_t flag) {
  return fr_framed(VM_FN(SetCityScrollButtonDisabled), ret, [&](uint16_t) {
    if (id == kCityScrollUpButton) gg_set_word(gg::g_cityScrollUpDisabled, flag);
    if (id == kCityScrollDownButton) gg_set_word(gg::g_cityScrollDownDisabled, flag);
  });
}

uint32_t PaintCityScreenWindow(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(PaintCityScreenWindow), ret, [](uint16_t) {});
}

uint32_t PumpCityScreenMessage(uint32_t ret, FarPtr, FarPtr result) {
  return fr_framed(VM_FN(PumpCityScreenMessage), ret, [&](uint16_t) {
    vm_write16(result, 0);
    return rt_set_ax(1);
  });
}

void cities_install_screen_procs() { game_routines.window_procs[kGameCityScreenWndProc] = CityScreenWndProc; }
