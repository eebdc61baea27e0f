// The game's table of the 20 static colours for tests: a second data segment at 0x12D0 whose
// bytes from 0x66 hold red, green, blue and a flag byte per colour, filled with the usual
// 20 reserved colours of an 8-bit display. Header only: the binary that uses it links qor_machine.
#pragma once
#include <cstdint>

#include "machine/vm_blocks.h"

inline constexpr uint16_t kStaticColoursSelector = 0x12D0;
inline constexpr uint16_t kStaticColoursOffset = 0x66;

// Colour i goes to screen palette entry i (i < 10) or i + 236.
inline constexpr uint8_t kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The table's 80 bytes: red, green, blue and a flag byte per colour.
inline constexpr uint32_t kStaticColoursBytes = 80;
inline void fill_static_colours(uint8_t* table) {
  for (int i = 0; i < 20; ++i) {
    for (int c = 0; c < 3; ++c) table[4 * i + c] = kStaticColours[i][c];
    table[4 * i + 3] = 0xA5;  // the flag byte, which nobody reads
  }
}

// Defines the segment on a machine that does not have it yet; 0, or -1 when the selector is taken.
inline int32_t define_static_colours_segment() {
  uint8_t bytes[kStaticColoursOffset + kStaticColoursBytes] = {};
  fill_static_colours(bytes + kStaticColoursOffset);
  return vm_define_selector(kStaticColoursSelector, kDescData, bytes, sizeof bytes, 0x1000);
}
