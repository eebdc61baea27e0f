// The Modern startup's services as a scripted run wants them: the Modern style on, the pack ready
// and its startup art prepared (nothing to release), the rest the real ones; the caller then
// scripts the startup's phase record itself.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"

// The startup art prepared step by step, as the startup's step does, until it is ready (1) or failed
// (-1), at most two minutes (0 then); a batch out on the pool gets a moment between the steps.
inline int32_t startup_art_prepare_to_end() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int32_t r = 0;
  while (r == 0 && std::chrono::steady_clock::now() < end) {
    r = art_prepare_step();
    if (r == 0 && art_prep.batch > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return r;
}

inline ModernStartupServices modern_startup_scripted_services() {
  ModernStartupServices r = modern_startup_default_services();
  r.compose_is_on = [] { return int32_t{1}; };
  r.compose_ready = [] { return int32_t{1}; };
  r.art_readiness = [] { return int32_t{1}; };
  r.art_prepare_step = [] { return int32_t{1}; };
  r.art_release = [] {};
  return r;
}
