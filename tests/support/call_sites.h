// The calls a presentation tells apart by where they return to: a test records every watched call as
// its callee and return address, and checks that each site it names was called from there (at least
// once, or exactly as often as it says).
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct CallSite {
  const char* what;
  uint32_t callee, site;
  int64_t times = -1;  // -1: at least once
};

using CallPairs = std::vector<std::pair<uint32_t, uint32_t>>;

inline void expect_call_sites(const CallPairs& calls, std::initializer_list<CallSite> sites) {
  for (const CallSite& s : sites) {
    const int64_t n = std::count(calls.begin(), calls.end(), std::pair{s.callee, s.site});
    if (s.times < 0)
      EXPECT_GT(n, 0) << s.what;
    else
      EXPECT_EQ(n, s.times) << s.what;
  }
}
