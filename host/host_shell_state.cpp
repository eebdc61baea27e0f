// The host shell's state as start-up saves it.
#include "host/host_shell_state.h"

int32_t host_native_panels_text(char16_t* out, uint32_t out_units) {
  // STAND-IN(host): the native panels' placements; until then none to save
  if (out_units > 0) out[0] = 0;
  return 0;
}

void host_set_native_panels(const char16_t*) {
  // STAND-IN(host): the native panels take their saved placements here; until then none are kept
}
