// The mirror checks' tests' call events: a watched call from a return address whose argument words
// the test writes into DGROUP at the given offset, as the game's stack holds them.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"
#include "present/probe.h"

inline CallEvent mirror_test_event(uint16_t hook, uint8_t phase, uint32_t ret, const std::vector<uint16_t>& words,
                                   uint16_t at) {
  for (uint32_t i = 0; i < words.size(); ++i) vm_write16(vm_far(kVmDataSelector, at + 2 * i), words[i]);
  CallEvent e{};
  e.hook = hook;
  e.phase = phase;
  e.far = 1;
  e.return_address = ret;
  e.site = -1;
  e.args = vm_far(kVmDataSelector, at);
  return e;
}
