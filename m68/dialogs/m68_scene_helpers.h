// What every dialog scene shares: the 2048-byte text buffers with their write position, the game's
// controls and active window, the readers that fold each read's success into one flag (each with
// its own rule, as its callers rely on), the game's strings, far-address and big-endian arithmetic
// and the two canvas shorthands. One definition each, for both editions.
#pragma once
#include <cstdint>

#include "m68/core/m68_canvas.h"
#include "machine/vm_memory.h"

inline constexpr int32_t kM68TextBuffer = 2048;
inline constexpr int32_t kM68GameStringOut = 512;

// Copies count bytes at *position with a NUL behind them: 1, or 0 with nothing changed when source
// is null, the position is 2048 or more, or count is not less than 2048 minus the position.
int32_t m68_text_append(char* text, int32_t* position, const uint8_t* source, int32_t count);
// The game text from first to end converted character by character: 1 when all of it went in; 0
// (stopping at once) for a null pointer, an empty piece, one over 80 bytes (6 in digits mode), a
// character not allowed (text: 32 and above but "_"; digits: "0"-"9" and a leading "-") or a
// conversion that does not fit.
int32_t m68_text_append_ascii(char* text, int32_t* position, const uint8_t* first, const uint8_t* end,
                              int32_t digits);
// The first child of window (at most 128 looked at) whose control id is id; 0 when none.
uint16_t m68_find_control(uint16_t window, uint16_t id);
// 1 when window is not 0, is the game's active window, and is readable, shown and enabled.
int32_t m68_window_is_active(uint16_t window);

// The readers. _ok16: a failed read clears the flag (never sets it), the value sign-extended.
int32_t m68_read16_ok(FarPtr address, int32_t* ok);
// _and: the flag becomes flag AND the read's success, bitwise.
uint8_t m68_read8_and(FarPtr address, int32_t* ok);
uint32_t m68_read32_and(FarPtr address, int32_t* ok);
// _ok: the flag becomes 1 when it was non-zero and the read succeeded, else 0.
uint8_t m68_read8_ok(FarPtr address, int32_t* ok);
uint32_t m68_read32_ok(FarPtr address, int32_t* ok);
// The NUL-ended game string at address (the offset wrapping in its segment), at most 127
// characters, converted into out (512 bytes): 1, or 0 on a failed read or no NUL in 128 bytes.
int32_t m68_read_game_string(FarPtr address, char* out);
// The same into a buffer of size bytes (the conversion cut to fit).
int32_t m68_read_game_string_sized(FarPtr address, char* out, int32_t size);
// The byte at address, 1/0 through ok (always written).
uint8_t m68_read8(FarPtr address, int32_t* ok);

// The offset moved by delta modulo 65536, the selector kept.
constexpr FarPtr m68_far_add(FarPtr address, uint16_t delta) {
  return (address & 0xFFFF0000u) | ((address + delta) & 0xFFFFu);
}
// The signed big-endian word at bytes[index] and bytes[index + 1].
constexpr int16_t m68_be16(const uint8_t* bytes, int32_t index) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[index] << 8 | bytes[index + 1]));
}
// dst takes src's palette and its whole 320 x 200 picture.
void m68_canvas_restore(M68Canvas* dst, M68Canvas* src);
inline void m68_fill(M68Canvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  m68_canvas_fill(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                  static_cast<int16_t>(h), static_cast<uint8_t>(colour));
}
