// GetScreenBufferPixel built into its caller: the map square queries read one byte of the screen
// buffer per question, and there the call's own cost (the out-of-line argument pushes, the call, the
// registers the callee saves) was as large as its frame. The 16-bit machine sees the same call: the
// same argument words pushed, the same frame built and removed through the function's record, the
// same byte read through the same checked accessor, the same AX and SP after it.
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace map_screen_buffer_inline {

// The block: 320 columns by 200 rows, row-major.
inline constexpr uint16_t kBufferWidth = 320;
inline constexpr uint16_t kBufferHeight = 200;

// The byte's address: 16-bit offset arithmetic inside the block's selector.
VM_INLINE FarPtr buffer_byte(uint16_t x, uint16_t y) {
  return vm_far_add(gg_read32(gg::g_lpScreenBuffer), static_cast<uint32_t>(y) * kBufferWidth + x);
}

// GetScreenBufferPixel itself: its frame and its body, with the arguments already pushed.
VM_INLINE uint32_t get_pixel(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(GetScreenBufferPixel), ret, [&](uint16_t) {
    if (x >= kBufferWidth || y >= kBufferHeight) return rt_set_ax(0);
    return rt_set_ax(vm_read8(buffer_byte(x, y)));
  });
}

}  // namespace map_screen_buffer_inline

// rt_call_caller_pops(GetScreenBufferPixel, from, x, y), inline.
VM_INLINE uint32_t map_screen_buffer_pixel(uint32_t from, uint16_t x, uint16_t y) {
  rt_call_detail::push_last_first_inline(x, y);
  const uint32_t result = map_screen_buffer_inline::get_pixel(from, x, y);
  vm_sp_add(rt_arg_bytes<uint16_t, uint16_t>);
  return result;
}
