// Least working bodies of the stand-ins declared in w16_stubs.h.
#include "w16/w16_stubs.h"

void w16_patch_window_positions(uint32_t, uint32_t) {
  // STAND-IN(w16): the screen layout's window-position patch replaces this.
}
