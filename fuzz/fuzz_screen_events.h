// The window event the DOS screen modules' fuzz targets send: a create, show or destroy (or a
// bitmap event, kind 23) of some handle, with the dialog templates near the screens' own.
#pragma once
#include <cstdint>

#include "fuzz_bytes.h"
#include "present/core_events.h"

inline WindowEvent fuzz_screen_window_event(FuzzBytes& in, uint64_t time) {
  WindowEvent w{};
  w.kind = static_cast<uint16_t>(1 + in.take(1) % 3);
  if (in.take(1) & 1) w.kind = 23;
  w.handle = static_cast<uint16_t>(in.take(1));
  w.create.template_id = static_cast<uint16_t>(147 + in.take(1) % 3);
  w.bitmap.bitmap = static_cast<uint16_t>(in.take(1));
  w.bitmap.action = static_cast<uint16_t>(in.take(1) % 4);
  w.virtual_us = time;
  return w;
}
