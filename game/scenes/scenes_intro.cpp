// Code segment 11E0: the intro and the title menu.
#include "game/scenes/scenes_intro.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {
constexpr uint16_t kWmKeyDown = 0x0100, kWmLButtonDown = 0x0201;
constexpr uint16_t kPmRemove = 1;
}  // namespace

uint32_t PumpMessagesCheckSkipInput(uint32_t ret) {
  return fr_framed(VM_FN(PumpMessagesCheckSkipInput), ret, [&](uint16_t) {
    const FarPtr msg = gg_addr(gg::g_msg);
    bool seen = false;
    while (PeekMessage(msg, 0, 0, 0, kPmRemove) != 0) {
      const uint16_t message = gg_word(gg::g_msgMessage);
      if (message == kWmKeyDown || message == kWmLButtonDown) seen = true;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    vm_regs.ax = static_cast<uint16_t>((vm_regs.ax & 0xFF00u) | (seen ? 1u : 0u));
    return static_cast<uint32_t>(vm_regs.ax);
  });
}
