// The STATIC control: left, centred and right-aligned text, wrapped at spaces to the control's
// width and drawn line by line through DrawText.
#pragma once
#include <cstdint>

uint32_t w16_static_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
void w16_static_paint(uint16_t control, uint16_t dc);
// The width of a line with "&x" counted as x.
int32_t w16_prefix_text_width(int32_t font, const uint8_t* chars, int32_t count);
