// Code segments 11F8 and 1200, the indexed strings and small helpers many screens share: string n of
// a string list as a zero-terminated or a length-prefixed string in one 256-byte buffer, appending
// length-prefixed strings, the case-blind comparison of name pointers, centring a rectangle, the
// status window's sunken panel, and two routines whose effect nothing reads.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// n from 0; DX:AX g_indStringBuffer (13F8:0000), the next call overwrites it.
uint32_t GetIndCString(uint32_t ret, uint16_t list, uint16_t n);
uint32_t GetIndPString(uint32_t ret, uint16_t list, uint16_t n);
// Appends src's characters to dst; the sum is kept at 255 characters (the rest of src is dropped).
uint32_t PStrCat(uint32_t ret, FarPtr dst, FarPtr src);
// a and b point at far pointers to the names; AX as stricmp's.
uint32_t CompareCStrPtrsNoCase(uint32_t ret, FarPtr a, FarPtr b);
// inner keeps its size; its corner is (outer's sum - size) >> 1 in 16-bit arithmetic.
uint32_t CenterRectInRect(uint32_t ret, FarPtr outer, FarPtr inner);
// Filled in the game colour, light right and bottom edges one pixel outside, dark left and top.
uint32_t DrawSunkenPanel(uint32_t ret, FarPtr rect, uint16_t colour);
uint32_t EmptyPortStub_1200_014E(uint32_t ret, FarPtr port);
uint32_t SetUnusedFarPtr_B398(uint32_t ret, FarPtr value);

// The comparator into the call-through table's slot.
void map_install_callbacks();
