// Code segment 11D0, the game's texts: named text resources loaded into g_messageText, the
// substitution of the five text tokens by their parameters, and a string cut to a width in
// logical units. Game-function convention (see game/map/map_screen_buffer.h); far pointers are
// one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// What a loaded text may fill of g_messageText, and the whole message's limit after substitution.
inline constexpr uint16_t kTextResourceLimit = 511;
inline constexpr uint16_t kMessageTextLimit = 1023;
inline constexpr uint16_t kTextTokenCount = 5;

uint32_t EmptyStub_11D0_0000(uint32_t ret, uint16_t value);
uint32_t LoadTextResource(uint32_t ret, FarPtr name, FarPtr section);
uint32_t AppendTextResource(uint32_t ret, FarPtr name, FarPtr section);
uint32_t LoadKingText(uint32_t ret, FarPtr section);
uint32_t SubstituteTextTokens(uint32_t ret);
uint32_t TruncateStringToLogicalWidth(uint32_t ret, FarPtr text, uint16_t width);
