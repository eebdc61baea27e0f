// A scripted host event ring behind host_input_pop and a test clock that host_pace moves: while
// one exists, the pump takes its events from `ring` and every pace moves the HostDouble's
// counter forward to the target (or only records it without a HostDouble). Its end puts the
// tables' defaults back.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "host/host_input.h"

class HostInputDouble {
 public:
  HostInputDouble();
  ~HostInputDouble();
  HostInputDouble(const HostInputDouble&) = delete;
  HostInputDouble& operator=(const HostInputDouble&) = delete;

  std::deque<InputEvent> ring;        // taken oldest first
  uint32_t pops = 0;                  // calls of host_input_pop, empty ones included
  std::vector<uint64_t> pace_targets; // what host_pace was given, in order

  static HostInputDouble* current();
};

inline InputEvent input_key(uint16_t kind, uint16_t vk, uint16_t scan, uint16_t character = 0) {
  return InputEvent{kind, vk, scan, character, 0, 0, 0, 0, 0};
}
inline InputEvent input_char(uint8_t c, uint16_t scan = 0, uint16_t to_dialog = 0, int16_t dialog = 0) {
  return InputEvent{kInputChar, 0, scan, c, dialog, 0, to_dialog, 0, 0};
}
inline InputEvent input_mouse(uint16_t kind, int16_t x, int16_t y, uint16_t buttons = 0) {
  return InputEvent{kind, 0, 0, 0, x, y, buttons, 0, 0};
}
