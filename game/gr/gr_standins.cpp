// STAND-IN(game): TruncateStringToWidth until the GR dialogs' segment brings it with its row.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"

int16_t gr_standin_last_truncate_width = 0;

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  gr_standin_last_truncate_width = static_cast<int16_t>(width_px);
  return vm_regs.ax;
}
