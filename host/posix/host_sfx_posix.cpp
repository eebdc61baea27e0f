// The native build has no wave output: the device never opens, so every effect answers -1.
#include "host/host_sfx.h"

namespace {
void* no_open(const uint8_t*, uint32_t) { return nullptr; }
int32_t no_prepare(void*, const uint8_t*, uint32_t) { return -1; }
int32_t no_call(void*) { return -1; }
void nothing(void*) {}
}  // namespace

const HostWaveOutOps& host_wave_out_ops_default() {
  static const HostWaveOutOps ops{no_open, no_prepare, no_call, no_call, no_call, nothing, nothing, nothing, no_call};
  return ops;
}
