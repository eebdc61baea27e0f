// Code segment 1038 (capture and trade routes): a city changing hands with its plunder, the advance a
// captor takes, the end of a nation's spaceship and a trade unit's mission; the city text and input
// utilities that many screens share, a city's name appended to the message and the wait for a key or
// a click, and the one bounded append that every message builder of the cities and the computer
// players uses.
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

// The decimal number appended (itoa through g_numberTextBuffer).
void append_message_number(uint32_t from, uint16_t value);

// The captor takes the city, by conquest (by_revolt 0) or by a revolt (1): a civil war or a new
// capital for the loser, the loser's spaceship when the capital falls, the plunder, the city's
// losses or its razing, the news, an advance taken, the loser's units homed there and the city's
// production. No result.
uint32_t CaptureCity(uint32_t ret, uint16_t captor, uint16_t city, uint16_t by_revolt);
// The nation's spaceship told lost (when it had begun one) and reset.
uint32_t CancelSpaceship(uint32_t ret, uint16_t nation);
// The gold a capture takes from the city's owner (the city's size at least 1).
uint32_t GetCityPlunderGold(uint32_t ret, uint16_t city);
// The taker gains one advance the giver knows and it lacks: the human chooses from a menu until a
// line is chosen, a computer takes the one it weighs highest (none when every weight is below 0).
uint32_t TakeAdvanceFromQor(uint32_t ret, uint16_t taker, uint16_t giver);
// A trade unit reaches the target city: the nation's gold and research grow by the route's value,
// the unit is deleted and its home city may record the route. AX 1.
uint32_t EstablishTradeRoute(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t target);

// The name of the city (its record's name index into g_cityNames, a free record's as well), or for
// -1 the text at 1420:0795; the result is where it begins in g_messageText.
uint32_t AppendCityName(uint32_t ret, uint16_t city);
// The character of a typed key, or 1 for a press of the left button (the position stored when it
// lands in the open game dialog). Input waiting before the call is dropped.
uint32_t WaitForKeyOrClick(uint32_t ret);
