// Pacing of the game against the host clock. The host shell installs the routine that waits
// (pumping its messages, returning early on input or a pause); unset, pacing does not wait.
#pragma once
#include <cstdint>

using HostPaceRoutine = void (*)(uint64_t target_us);

// The routine in force, or null.
HostPaceRoutine& host_pace_routine();

// When the host clock is more than 500 microseconds short of the target, waits for it.
void host_pace(uint64_t target_us);
