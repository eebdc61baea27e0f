// STAND-IN(game): ConvertArtworkFor16ColorDisplay until the converted-picture cache arrives; it has
// no row yet, so it is a plain native without a frame.
#include "game/gr/gr_artwork_standins.h"

#include "machine/vm_regs.h"

uint32_t ConvertArtworkFor16ColorDisplay(uint32_t) { return vm_regs.ax; }
