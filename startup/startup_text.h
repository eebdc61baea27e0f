// Text conversions of the start-up file: one strict UTF-8 codec for the settings file in both
// builds (an invalid sequence is a failure, never a replacement character), code page 1252 for
// the game's own texts, and small helpers over zero-terminated UTF-16 buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes UTF-8 into out; the UTF-16 units written (no terminator added), or -1 for an invalid
// sequence (overlong, surrogate, above U+10FFFF, cut short) or when more than out_units are needed.
int32_t startup_utf8_decode(const uint8_t* bytes, size_t size, char16_t* out, size_t out_units);
// Encodes UTF-16 as UTF-8; the bytes written, or -1 for an unpaired surrogate or when more than
// out_size bytes are needed.
int32_t startup_utf8_encode(const char16_t* text, size_t units, uint8_t* out, size_t out_size);
// One code page 1252 byte as UTF-16 (the five unassigned bytes map to themselves).
char16_t startup_cp1252_unit(uint8_t byte);

// Length of a zero-terminated UTF-16 text.
size_t startup_u16_length(const char16_t* text);
// Copies text into out (out_units with its zero); 0, or -1 with out emptied when it does not fit.
int32_t startup_u16_copy(char16_t* out, size_t out_units, const char16_t* text);
// 1 when the two zero-terminated texts are equal unit for unit.
int32_t startup_u16_equal(const char16_t* a, const char16_t* b);
