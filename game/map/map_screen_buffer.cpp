// Code segment 11E8: the bounded byte reads and writes of the screen buffer behind
// g_lpScreenBuffer. Coordinates are compared unsigned, so a negative one is simply outside.
#include "game/map/map_screen_buffer.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

// The block: 320 columns by 200 rows, row-major.
constexpr uint16_t kBufferWidth = 320;
constexpr uint16_t kBufferHeight = 200;

// The byte's address: 16-bit offset arithmetic inside the block's selector.
FarPtr buffer_byte(uint16_t x, uint16_t y) {
  return vm_far_add(gg_read32(gg::g_lpScreenBuffer), static_cast<uint32_t>(y) * kBufferWidth + x);
}

}  // namespace

uint32_t GetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(GetScreenBufferPixel), ret, [&](uint16_t) {
    if (x >= kBufferWidth || y >= kBufferHeight) return rt_set_ax(0);
    return rt_set_ax(vm_read8(buffer_byte(x, y)));
  });
}

uint32_t SetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y, uint16_t value) {
  return fr_framed(VM_FN(SetScreenBufferPixel), ret, [&](uint16_t) {
    if (x < kBufferWidth && y < kBufferHeight) vm_write8(buffer_byte(x, y), value & 0xFFu);
  });
}
