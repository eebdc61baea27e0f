// Code segment 1038 (capture and trade routes): so far the city text and input utilities that many
// screens share, a city's name appended to the message and the wait for a key or a click, and the
// one bounded append that every message builder of the cities and the computer players uses.
// Game-function convention (see game/map/map_screen_buffer.h); a far result comes in DX:AX.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// A city name cell holds at most this many characters before its NUL.
inline constexpr uint16_t kCityNameLimit = 31;

// Appends at most `limit` characters of the text to g_messageText, never past character 1,023, and
// keeps the NUL; an unterminated message is first cut at 1,023. The result is where the appended
// text begins (the message's end when nothing fits). Host code: the game's strcat unbounded.
FarPtr append_message_text(FarPtr text, uint16_t limit = 0xFFFF);
// g_messageText emptied, then the text appended.
FarPtr set_message_text(FarPtr text, uint16_t limit = 0xFFFF);

// The name of the city (its record's name index into g_cityNames, a free record's as well), or for
// -1 the text at 1420:0795; the result is where it begins in g_messageText.
uint32_t AppendCityName(uint32_t ret, uint16_t city);
// The character of a typed key, or 1 for a press of the left button (the position stored when it
// lands in the open game dialog). Input waiting before the call is dropped.
uint32_t WaitForKeyOrClick(uint32_t ret);
