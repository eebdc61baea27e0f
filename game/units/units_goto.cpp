// Code segment 1128: the column wrap every caller applies before a square query.
#include "game/units/units_goto.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t WrapMapX(uint32_t ret, uint16_t x) {
  return fr_framed(VM_FN(WrapMapX), ret, [&](uint16_t) {
    constexpr int16_t kMapWidth = kGgMapWidth;
    const int16_t v = static_cast<int16_t>(x);
    return rt_set_ax(static_cast<uint16_t>(v < 0 ? v + kMapWidth : v >= kMapWidth ? v - kMapWidth : v));
  });
}
