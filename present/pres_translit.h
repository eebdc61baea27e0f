// Game text to ASCII: the game's code page 1252 strings become printable ASCII for the
// other editions' fonts, each letter or sign above 127 as the ASCII letters closest to it.
#pragma once
#include <cstdint>

// The display text of one byte: one to three characters, zero-terminated, valid for the
// life of the program.
const char* pres_char_to_ascii(uint8_t byte);
// Converts exactly length bytes (a zero byte gives "?") while the result still fits with its
// terminating zero, stopping at the first piece that does not fit. Returns the characters
// written; a buffer size of 0 (or less) writes nothing and returns 0.
int32_t pres_text_to_ascii(const char* text, int32_t length, char* buffer, int32_t buffer_size);
