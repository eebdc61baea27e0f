// STAND-IN(game): TickCount, GetHandleSize, BlockMove, TruncateStringToWidth and ShowErrorMessage until the GR
// library's toolbox segment brings them with their rows.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

int16_t gr_standin_last_truncate_width = 0;

uint32_t TickCount(uint32_t ret) { return rt_set_dx_ax(w16_tick_count() * 60u / 1000u); }

uint32_t GetHandleSize(uint32_t ret, uint16_t handle) { return rt_set_dx_ax(GlobalSize(handle)); }

uint32_t BlockMove(uint32_t ret, FarPtr source, FarPtr destination, uint32_t count) {
  // Huge pointers: each piece ends where either side reaches the end of its 64 KiB tile.
  for (uint32_t done = 0; done < count;) {
    const FarPtr s = vm_huge_add(source, done), d = vm_huge_add(destination, done);
    const uint32_t room = 0x10000u - (vm_off(s) > vm_off(d) ? vm_off(s) : vm_off(d));
    const uint32_t n = count - done < room ? count - done : room;
    vm_copy_far(d, s, n);
    done += n;
  }
  return vm_regs.ax;
}

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  gr_standin_last_truncate_width = static_cast<int16_t>(width_px);
  return vm_regs.ax;
}

GrStandinErrors gr_standin_errors;

uint32_t ShowErrorMessage(uint32_t ret, uint32_t value, FarPtr text) {
  ++gr_standin_errors.shown;
  gr_standin_errors.value = value;
  gr_standin_errors.text = text;
  return vm_regs.ax;
}
