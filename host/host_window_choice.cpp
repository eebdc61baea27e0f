// The host's intake of the start-up window choice.
#include "host/host_window_choice.h"

void host_set_window_choice(Choice, uint32_t) {
  // STAND-IN(host): the host shell keeps the choice, adds its availability bits and installs the w16 hooks
}
