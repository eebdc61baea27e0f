// PostMessage of w16's own code, for the parts of the window manager that post without
// seeing the rest of the queue.
#pragma once
#include <cstdint>

// Puts the message into the one queue as posted, ahead of waiting input: 0, or -1 when 120
// entries are in use.
int32_t w16_post_message(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam);
