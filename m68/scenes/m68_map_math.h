// The map scene's arithmetic: world columns and pixels wrap, rows round toward minus infinity.
#pragma once
#include <cstdint>

// v mod n in 0 to n - 1, also for negative v.
inline int32_t m68_map_mod(int32_t v, int32_t n) { return ((v % n) + n) % n; }
inline int32_t m68_map_floor_div(int32_t v, int32_t n) { return v >= 0 ? v / n : -((-v + n - 1) / n); }
// A zoom level outside -2 to 2 counts as 0.
inline int32_t m68_map_level_index(int32_t level) { return level >= -2 && level <= 2 ? level : 0; }
