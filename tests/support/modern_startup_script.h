// The Modern startup's services as a scripted run wants them: the Modern style on, the pack ready
// and its startup art prepared (nothing to release), the rest the real ones; the caller then
// scripts the startup's phase record itself.
#pragma once
#include <cstdint>

#include "modern/screens/modern_startup.h"

inline ModernStartupServices modern_startup_scripted_services() {
  ModernStartupServices r = modern_startup_default_services();
  r.compose_is_on = [] { return int32_t{1}; };
  r.compose_ready = [] { return int32_t{1}; };
  r.art_readiness = [] { return int32_t{1}; };
  r.art_prepare_step = [] { return int32_t{1}; };
  r.art_release = [] {};
  return r;
}
