// Pacing of the game against the host clock. The host shell installs the routine that waits
// (pumping its messages, returning early on input or a pause); unset, pacing does not wait.
#pragma once
#include <cstdint>

inline void host_pace_unset_wait(uint64_t) {}

struct HostPaceRoutines {
  void (*wait)(uint64_t target_us) = host_pace_unset_wait;
};
inline HostPaceRoutines host_pace_routines;  // the table in force

// When the host clock is more than 500 microseconds short of the target, waits for it.
void host_pace(uint64_t target_us);
