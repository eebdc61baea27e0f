// Code segment 11E8: the bounded byte reads and writes of the screen buffer behind
// g_lpScreenBuffer. Coordinates are compared unsigned, so a negative one is simply outside.
#include "game/map/map_screen_buffer.h"

#include "game/game_globals.h"
#include "game/map/map_screen_buffer_inline.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

uint32_t GetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y) { return map_screen_buffer_inline::get_pixel(ret, x, y); }

uint32_t SetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y, uint16_t value) {
  return fr_framed(VM_FN(SetScreenBufferPixel), ret, [&](uint16_t) {
    namespace buffer = map_screen_buffer_inline;
    if (x < buffer::kBufferWidth && y < buffer::kBufferHeight) vm_write8(buffer::buffer_byte(x, y), value & 0xFFu);
  });
}
