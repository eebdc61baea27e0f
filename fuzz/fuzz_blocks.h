// The game fuzzers' count of the machine's live global blocks (their first tiles), to check that
// a routine leaves no block behind.
#pragma once
#include <cstdint>

#include "machine/vm_blocks.h"

inline uint32_t fuzz_live_blocks() {
  uint32_t n = 0;
  for (uint32_t sel = 8; sel < 0x10000; sel += 8) {
    const DescriptorEntry* d = vm_descriptor(sel);
    if (d != nullptr && d->type == kDescBlockTile && d->first_selector == sel) ++n;
  }
  return n;
}
