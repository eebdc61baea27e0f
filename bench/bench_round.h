// Whether the program runs the short round (--benchmark_min_time=0): every case once to its end,
// one iteration, nothing timed or compared, only that the case ends without an error. Inputs that
// are large only so that a real measurement is long and steady may then be smaller, where the case
// still takes every path it takes with the full size; every other run measures what it always did.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline bool bench_short_round() {
  static const bool short_round = [] {
    // The program's own arguments, as the benchmark library's main was given them.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    constexpr const char* kFlag = "--benchmark_min_time=";
    bool zero = false;
    for (std::string arg; std::getline(in, arg, '\0');) {
      if (arg.compare(0, std::strlen(kFlag), kFlag) != 0) continue;
      // The last one counts, as in the library; "0" and "0s" (seconds) are the round, "0x" (iterations) is not.
      const char* value = arg.c_str() + std::strlen(kFlag);
      char* end = nullptr;
      const double seconds = std::strtod(value, &end);
      zero = end != value && seconds == 0 && (*end == '\0' || std::strcmp(end, "s") == 0);
    }
    return zero;
  }();
  return short_round;
}

// `full` bytes in a real run, `short_size` in the short round.
inline size_t bench_round_bytes(size_t full, size_t short_size) { return bench_short_round() ? short_size : full; }
