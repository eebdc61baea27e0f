// STAND-IN(game): AnimatePaletteFromGrPort until the map window's palette segment arrives.
#include "game/map/map_dialog_standins.h"

#include "game/gr/gr_ports.h"
#include "game/map/map_shell_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

// Reads the colour-table handle from the picture port and passes it to AnimatePortPalette with the
// window port, keeping just the low bytes of first and count, so stray high bytes cannot widen the
// palette range.
uint32_t AnimatePaletteFromGrPort(uint32_t ret, FarPtr window_port, FarPtr gr_port, uint16_t first, uint16_t count) {
  return fr_framed(VM_FN(AnimatePaletteFromGrPort), ret, [&](uint16_t) {
    const auto table = static_cast<uint16_t>(vm_read16(vm_far_add(gr_port, gr_port::kPalette)));
    rt_call_caller_pops(AnimatePortPalette, VM_FROM(AnimatePaletteFromGrPort), window_port, table,
                        static_cast<uint16_t>(first & 0xFFu), static_cast<uint16_t>(count & 0xFFu));
  });
}
