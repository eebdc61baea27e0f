// STAND-IN(game): TruncateStringToWidth and StepActiveSequence until the GR dialogs' and the sequence
// player's segments bring them with their rows; the converted-picture cache until
// its segment brings it.
#include "game/gr/gr_standins.h"

#include "machine/runtime/rt_call.h"

int16_t gr_standin_last_truncate_width = 0;
GrStandinNotes gr_standin_notes;

uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px) {
  gr_standin_last_truncate_width = static_cast<int16_t>(width_px);
  return vm_regs.ax;
}

uint32_t StepActiveSequence(uint32_t ret) { return vm_regs.ax; }

uint32_t ReadConvertedPictureFile(uint32_t ret, uint16_t picture_id, FarPtr header) {
  GrStandinNotes& n = gr_standin_notes;
  const uint16_t pixels = n.cached;
  n.cached = 0;
  if (pixels != 0) {
    vm_write16(header, static_cast<uint16_t>(n.cached_width));
    vm_write16(vm_far_add(header, 2), static_cast<uint16_t>(n.cached_height));
  }
  return rt_set_ax(pixels);
}

uint32_t WriteConvertedPictureFile(uint32_t ret, uint16_t picture_id, uint16_t width, uint16_t height,
                                   uint16_t pixels) {
  gr_standin_notes.written.push_back(static_cast<int16_t>(picture_id));
  return vm_regs.ax;
}
