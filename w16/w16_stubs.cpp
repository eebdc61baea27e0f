// Least working bodies of the stand-ins declared in w16_stubs.h.
#include "w16/w16_stubs.h"

uint32_t w16_input_pump_count = 0;

void w16_input_pump(uint32_t) {
  // STAND-IN(w16): the message queue's input pump replaces this count.
  ++w16_input_pump_count;
}

void w16_patch_window_positions(uint32_t, uint32_t) {
  // STAND-IN(w16): the screen layout's window-position patch replaces this.
}
