// The pacing slot: a plain routine variable, so the wait can be swapped for a test clock.
#include "host/host_pace.h"

namespace {
HostPaceRoutine g_pace = nullptr;
}  // namespace

HostPaceRoutine& host_pace_routine() { return g_pace; }

void host_pace(uint64_t target_us) {
  if (g_pace) g_pace(target_us);
}
