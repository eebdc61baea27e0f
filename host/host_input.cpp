// Host input and layout through their routine table.
#include "host/host_input.h"

int32_t host_input_pop(InputEvent* out) { return host_input_routines.pop(out); }
int32_t host_layout_size(int32_t* width, int32_t* height) { return host_input_routines.layout_size(width, height); }
int32_t host_first_layout_size(int32_t* width, int32_t* height) {
  return host_input_routines.first_layout_size(width, height);
}
