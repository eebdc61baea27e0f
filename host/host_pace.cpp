// Pacing through its routine table, so the wait can be swapped for a test clock.
#include "host/host_pace.h"

void host_pace(uint64_t target_us) { host_pace_routines.wait(target_us); }
