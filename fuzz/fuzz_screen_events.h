// The events the DOS screen modules' fuzz targets send: a window event, a create, show or destroy
// (or a bitmap event, kind 23) of some handle, with the dialog templates near the screens' own;
// and a game call of one of the module's hooks from one of its places, arguments in DGROUP.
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

inline CallEvent fuzz_screen_call_event(FuzzBytes& in, const uint16_t* hooks, uint32_t hook_count,
                                        const uint32_t* places, uint32_t place_count, uint64_t time) {
  CallEvent c{};
  c.hook = hooks[in.take(1) % hook_count];
  c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
  c.return_address = places[in.take(1) % place_count];
  c.args = 0x14200000 | in.take(2);
  c.virtual_us = time;
  return c;
}
