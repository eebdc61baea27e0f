// Window state and geometry: the Win16 functions that read and change a window's place, size,
// visibility, text, stored words, enabled state, focus and capture (declared in w16_adapters.h),
// and the plain query the rest of w16 and the presentations share. Placing, showing, activation
// and focus themselves are the tree's and placing's operations, which these call.
#pragma once
#include <cstdint>

// 1 for a living window that is not being destroyed.
int32_t w16_is_window(uint16_t window);
