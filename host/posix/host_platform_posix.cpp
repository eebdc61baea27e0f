// The platform routines of the native (Linux) build, where the portable code is tested:
// debugger output goes to stderr, a report box is a line on stderr, the clock is monotonic.
#include "host/host_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
void* posix_zalloc(size_t size_bytes) { return std::calloc(1, size_bytes); }
void posix_release(void* p) { std::free(p); }
void posix_debug_output(const char* text) { std::fputs(text, stderr); }
void posix_message_box(const char* title, const char* text) { std::fprintf(stderr, "[%s] %s\n", title, text); }
void posix_end_process(int32_t code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
uint64_t posix_counter_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}
void posix_local_time(HostLocalTime* out) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  out->year = static_cast<uint16_t>(local.tm_year + 1900);
  out->month = static_cast<uint8_t>(local.tm_mon + 1);
  out->day = static_cast<uint8_t>(local.tm_mday);
  out->weekday = static_cast<uint8_t>(local.tm_wday);
  out->hour = static_cast<uint8_t>(local.tm_hour);
  out->minute = static_cast<uint8_t>(local.tm_min);
  out->second = static_cast<uint8_t>(local.tm_sec);
  out->hundredths = static_cast<uint8_t>(ts.tv_nsec / 1000000 / 10);
}
void posix_beep() {}
}  // namespace

const HostPlatformOps& host_platform_default() {
  static const HostPlatformOps ops{
      .zalloc = posix_zalloc,
      .release = posix_release,
      .debug_output = posix_debug_output,
      .message_box = posix_message_box,
      .end_process = posix_end_process,
      .counter_us = posix_counter_us,
      .local_time = posix_local_time,
      .beep = posix_beep,
  };
  return ops;
}
