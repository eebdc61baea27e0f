// Host text back to the game's code page: the keyboard's characters and the file dialogs' names.
#pragma once
#include <cstdint>

// One UTF-16 unit to its code page 1252 byte without best-fit guesses; -1 for 0, for units above
// 0xFFFF and for anything the code page has no byte of its own for.
int32_t host_char_to_cp1252(uint32_t unit);
