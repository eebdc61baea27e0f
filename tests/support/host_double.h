// Test doubles for the host platform: record debugger output and report boxes, fail
// allocations on demand, drive the counter by hand, set the environment, and turn the end of the process into
// a HostExit exception so that paths which never return can be tested in-process.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/host_platform.h"

struct HostExit {
  int32_t code;
};

class HostDouble {
 public:
  HostDouble();
  ~HostDouble();
  HostDouble(const HostDouble&) = delete;
  HostDouble& operator=(const HostDouble&) = delete;

  std::vector<std::string> debug_outputs;  // each piece handed to the debugger output
  std::vector<std::string> reports;        // "title|text" of each report box
  uint64_t counter_us = 1000000;           // the performance counter the clock reads
  bool fail_allocations = false;
  HostLocalTime local_time{2026, 12, 17, 4, 12, 0, 0, 0};
  HostLocalTime utc_time{2026, 12, 17, 4, 11, 0, 0, 0};
  std::map<std::u16string, std::u16string> environment;  // the only variables set
  int beeps = 0;

  static HostDouble* current();

 private:
  HostPlatformOps saved_;
};
