// The 16-bit program's words as its code reads them: a value's low word taken signed or unsigned, a
// word in memory taken signed, and the argument words of a far frame (BP + 6 onwards). The game's
// segments share these rather than each keeping its own casts.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "machine/vm_regs.h"

namespace game_words {

inline int16_t s16(uint32_t v) { return static_cast<int16_t>(v); }
inline uint16_t u16(int32_t v) { return static_cast<uint16_t>(v); }
inline int16_t word(FarPtr p) { return s16(vm_read16(p)); }
// Argument word i of the far frame whose BP is bp.
inline FarPtr arg(uint16_t bp, uint32_t i) { return vm_stack_ptr(u16(static_cast<int32_t>(bp + 6 + 2 * i))); }

}  // namespace game_words
