// STAND-IN(game): TruncateStringToWidth and StepActiveSequence until the GR dialogs' and the sequence
// player's segments bring them with their rows.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"

int16_t gr_standin_last_truncate_width = 0;

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  gr_standin_last_truncate_width = static_cast<int16_t>(width_px);
  return vm_regs.ax;
}

uint32_t StepActiveSequence(uint32_t ret) { return vm_regs.ax; }
