// Installs the scripted ring and the pacing clock for the lifetime of one HostInputDouble.
#include "support/host_input_double.h"

#include "host/host_api.h"
#include "host/host_pace.h"
#include "support/host_double.h"

namespace {
HostInputDouble* g_current_input = nullptr;
}

HostInputDouble* HostInputDouble::current() { return g_current_input; }

HostInputDouble::HostInputDouble() {
  g_current_input = this;
  host_input_routines = HostInputRoutines{.pop = [](InputEvent* out) -> int32_t {
    ++g_current_input->pops;
    if (g_current_input->ring.empty()) return 0;
    *out = g_current_input->ring.front();
    g_current_input->ring.pop_front();
    return 1;
  }};
  host_pace_routines = HostPaceRoutines{.wait = [](uint64_t target_us) {
    g_current_input->pace_targets.push_back(target_us);
    HostDouble* host = HostDouble::current();
    const uint64_t now = host_clock_us();
    if (host != nullptr && target_us > now) host->counter_us += target_us - now;
  }};
}

HostInputDouble::~HostInputDouble() {
  host_input_routines = HostInputRoutines{};
  host_pace_routines = HostPaceRoutines{};
  g_current_input = nullptr;
}
