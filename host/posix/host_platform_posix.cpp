// The platform routines of the native (Linux) build, where the portable code is tested:
// debugger output goes to stderr, a report box is a line on stderr, the clock is monotonic.
#include "host/host_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

// The file system takes UTF-8 names here. An unpaired surrogate names no file.
std::FILE* posix_open_read(const char16_t* path) {
  std::string utf8;
  for (const char16_t* p = path; *p != 0; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c > 0xDBFF || p[1] < 0xDC00 || p[1] > 0xDFFF) return nullptr;
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00u);
      ++p;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return std::fopen(utf8.c_str(), "rb");
}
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
      .open_read = posix_open_read,
  };
  return ops;
}
