// The PC's programmable interval timer, whose input clock both the DOS engine's frame clock and the
// small emulated PC behind the DOS sound drivers count time in.
#pragma once
#include <cstdint>

inline constexpr uint32_t kDosPitHz = 1193182;  // timer ticks a second
