// Scripted probe events for the DOS screen modules' tests, through the engine's own entries: a game
// call whose argument words lie in DGROUP at the fixture's place, a window event; the probe tables'
// stand-ins (every hook reported, a call-site record from the hook and the return address); and an
// instance's style sheets cut from the open data set (VGA for instance 0, else EGA).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/draw/dos_style_sheets.h"
#include "formats/dos/dosfmt_data.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"

inline uint16_t dos_test_every_hook(uint16_t) { return 3; }
inline int16_t dos_test_any_site(uint16_t hook, uint32_t return_address) {
  return static_cast<int16_t>((return_address ^ hook * 7919u) & 0x3FFF);
}

inline void dos_test_call(DosEngine* e, uint16_t args_at, uint16_t hook, uint8_t phase, uint32_t at,
                          std::initializer_list<uint16_t> args, uint64_t time) {
  uint32_t i = 0;
  for (uint16_t a : args) vm_write16(vm_far(kVmDataSelector, static_cast<uint16_t>(args_at + 2 * i++)), a);
  CallEvent c{};
  c.hook = hook;
  c.phase = phase;
  c.return_address = at;
  c.site = dos_test_any_site(hook, at);
  c.virtual_us = time;
  c.args = vm_far(kVmDataSelector, args_at);
  dos_engine_call(e, &c);
}

inline void dos_test_window(DosEngine* e, uint16_t kind, uint16_t handle, uint16_t template_id, uint64_t time) {
  WindowEvent w{};
  w.kind = kind;
  w.handle = handle;
  w.virtual_us = time;
  w.create.template_id = template_id;
  dos_engine_message(e, &w);
}

inline void dos_test_style_sheets(DosEngine* e, int32_t index) {
  DosBinding binding{};
  uint16_t main_colours[8]{}, second_colours[8]{};
  ASSERT_EQ(dos_data_bind(&binding, main_colours, second_colours), 0);
  if (index == 0)
    ASSERT_EQ(dos_style_sheets_build_vga(e, binding.pictures, main_colours, second_colours, nullptr), 0);
  else if (!dos_style_sheets_ega_built(e))
    ASSERT_EQ(dos_style_sheets_build_ega(e, &binding, main_colours, second_colours, nullptr), 0);
}
