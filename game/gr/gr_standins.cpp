// STAND-IN(game): TickCount, GetHandleSize, BlockMove and TruncateStringToWidth until the GR
// library's toolbox segment brings them with their rows.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

int16_t gr_standin_last_truncate_width = 0;

uint32_t TickCount(uint32_t ret) { return rt_set_dx_ax(w16_tick_count() * 60u / 1000u); }

uint32_t GetHandleSize(uint32_t ret, uint16_t handle) { return rt_set_dx_ax(GlobalSize(handle)); }

uint32_t BlockMove(uint32_t ret, FarPtr source, FarPtr destination, uint32_t count) {
  vm_copy_far(destination, source, count);
  return vm_regs.ax;
}

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  gr_standin_last_truncate_width = static_cast<int16_t>(width_px);
  return vm_regs.ax;
}
