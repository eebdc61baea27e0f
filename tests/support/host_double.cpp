// Installs the recording platform table for the lifetime of one HostDouble.
#include "support/host_double.h"

#include <algorithm>


namespace {
HostDouble* g_current = nullptr;
}

HostDouble* HostDouble::current() { return g_current; }

HostDouble::HostDouble() : saved_(host_platform()) {
  g_current = this;
  HostPlatformOps& ops = host_platform();
  // Memory keeps coming from the platform's own heap: blocks may outlive the double.
  ops.zalloc = [](size_t n) -> void* {
    return g_current->fail_allocations ? nullptr : host_platform_default().zalloc(n);
  };
  ops.release = [](void* p) { host_platform_default().release(p); };
  ops.debug_output = [](const char* t) { g_current->debug_outputs.emplace_back(t); };
  ops.message_box = [](const char* title, const char* text) {
    g_current->reports.push_back(std::string(title) + "|" + text);
  };
  ops.end_process = [](int32_t code) { throw HostExit{code}; };
  ops.counter_us = []() { return g_current->counter_us; };
  ops.local_time = [](HostLocalTime* out) { *out = g_current->local_time; };
  ops.utc_time = [](HostLocalTime* out) { *out = g_current->utc_time; };
  ops.env_text = [](const char16_t* name, char16_t* out, int32_t capacity) -> int32_t {
    auto it = g_current->environment.find(name);
    if (it == g_current->environment.end()) return -1;
    const auto length = static_cast<int32_t>(it->second.size());
    if (length < capacity) std::copy(it->second.c_str(), it->second.c_str() + length + 1, out);
    return length;
  };
  ops.beep = []() { ++g_current->beeps; };
}

HostDouble::~HostDouble() {
  host_platform() = saved_;
  g_current = nullptr;
}
