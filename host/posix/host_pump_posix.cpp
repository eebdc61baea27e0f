// The native test build has no window system: nothing to pump, no capture, no window services;
// the waits sleep and the counter is the host platform's.
#include <time.h>

#include <chrono>
#include <thread>

#include "host/host_platform.h"
#include "host/host_ring.h"
#include "host/host_translate.h"

namespace {
void nothing() {}
// No queue wakes a sleep: it always ends on its time.
int32_t sleep_us(uint64_t us) {
  std::this_thread::sleep_for(std::chrono::microseconds(us));
  return 1;
}
void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
uint64_t counter_us() { return host_platform().counter_us(); }
void no_capture(int32_t) {}
uint64_t thread_cpu_us() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}
// No system queue: every event is handled as it is made.
int64_t no_age() { return 0; }

int32_t no_key(HostQueuedKey*) { return 0; }
uint32_t no_time() { return 0; }
int32_t key_up_now(uint16_t) { return 0; }
int32_t no_char(uint32_t, uint64_t, int64_t) { return -1; }
}  // namespace

const HostRingOps& host_ring_ops_default() {
  static const HostRingOps ops{
      .pump = nothing,
      .wait = sleep_us,
      .wait_ms = sleep_ms,
      .qpc_us = counter_us,
      .capture = no_capture,
      .toggle_full_screen = nothing,
      .exit_request = host_exit_request_least,
      .refresh_system_menu = nothing,
      .after_pump = nothing,
      .thread_cpu_us = thread_cpu_us,
      .message_age_us = no_age,
  };
  return ops;
}

const HostTranslateOps& host_translate_ops_default() {
  static const HostTranslateOps ops{
      .peek_key = no_key,
      .message_time = no_time,
      .key_down_now = key_up_now,
      .take_char = no_char,
  };
  return ops;
}
