// STAND-IN(game): WaitForKeyOrClick (segment 1038) until the cities' segment brings it.
#include "game/cities/cities_standins.h"

#include "game/game_globals.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {
constexpr uint16_t kWmKeyDown = 0x0100, kWmLButtonDown = 0x0201;
constexpr uint16_t kPmRemove = 1;
}  // namespace

uint32_t WaitForKeyOrClick(uint32_t ret) {
  return fr_framed(VM_FN(WaitForKeyOrClick), ret, [&](uint16_t) {
    const FarPtr msg = gg_addr(gg::g_msg);
    for (bool done = false; !done;) {
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) continue;
      const uint16_t message = gg_word(gg::g_msgMessage);
      done = message == kWmKeyDown || message == kWmLButtonDown;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  });
}
