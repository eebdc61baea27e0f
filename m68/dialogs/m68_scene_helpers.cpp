// The dialog scenes' shared helpers over the core's table of game questions.
#include "m68/dialogs/m68_scene_helpers.h"

#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "present/pres_translit.h"

// Builds bounded text buffers, finds game controls and reads game memory for the dialog scenes,
// going through m68_game_reads for what comes from the game. Text goes in through m68_text_append,
// which m68_text_append_ascii calls once per converted character, so both share its limit and
// write position. The 32-bit reads join two 16-bit ones, and the _and and _ok variants fold
// success into the caller's flag, which must therefore be set before the first read. The string
// readers stand on m68_read8.
int32_t m68_text_append(char* text, int32_t* position, const uint8_t* source, int32_t count) {
  if (text == nullptr || position == nullptr || source == nullptr || count < 0) return 0;
  const int32_t at = *position;
  // The last byte stays reserved for the NUL: at position 2000 a count of 47 fits, with the NUL at
  // 2047, and 48 is refused.
  if (at < 0 || at >= kM68TextBuffer || count >= kM68TextBuffer - at) return 0;
  std::memcpy(text + at, source, static_cast<size_t>(count));
  text[at + count] = '\0';
  *position = at + count;
  return 1;
}

int32_t m68_text_append_ascii(char* text, int32_t* position, const uint8_t* first, const uint8_t* end,
                              int32_t digits) {
  if (first == nullptr || end == nullptr || end <= first) return 0;
  const int64_t length = end - first;
  if (length > (digits != 0 ? 6 : 80)) return 0;
  for (const uint8_t* p = first; p < end; ++p) {
    const uint8_t c = *p;
    const bool allowed = digits != 0 ? (c >= '0' && c <= '9') || (c == '-' && p == first) : c >= 32 && c != '_';
    if (!allowed) return 0;
    const char* piece = pres_char_to_ascii(c);
    // One game character may become a piece of another length, so the piece is measured. A refusal
    // here leaves the earlier pieces in text and the position behind them.
    if (m68_text_append(text, position, reinterpret_cast<const uint8_t*>(piece),
                        static_cast<int32_t>(std::strlen(piece))) == 0)
      return 0;
  }
  return 1;
}

uint16_t m68_find_control(uint16_t window, uint16_t id) {
  if (window == 0) return 0;
  uint16_t child = m68_game_reads.first_child(window);
  // The limit of 128 ends the walk even if the sibling chain loops back on itself.
  for (int32_t n = 0; child != 0 && n < 128; ++n, child = m68_game_reads.next_sibling(child)) {
    W16WindowInfo info{};
    if (m68_game_reads.window_info(child, &info) != 0 && info.id == id) return child;
  }
  return 0;
}

int32_t m68_window_is_active(uint16_t window) {
  if (window == 0 || m68_game_reads.active_window() != window) return 0;
  W16WindowInfo info{};
  return m68_game_reads.window_info(window, &info) != 0 && info.shown != 0 && info.enabled != 0 ? 1 : 0;
}

uint8_t m68_read8(FarPtr address, int32_t* ok) {
  uint8_t b = 0;
  const int32_t read = m68_game_reads.read_block(address, &b, 1) == 1 ? 1 : 0;
  if (ok != nullptr) *ok = read;
  return read != 0 ? b : 0;
}

namespace {
uint32_t helpers_read32(FarPtr address, int32_t* ok) {
  int32_t lo_ok = 1, hi_ok = 1;
  const uint32_t lo = m68_game_reads.read16(address, &lo_ok);
  // The high word's offset wraps in its segment: for a low word at offset 0xFFFE it comes from
  // offset 0 of the same selector.
  const uint32_t hi = m68_game_reads.read16(m68_far_add(address, 2), &hi_ok);
  *ok = lo_ok != 0 && hi_ok != 0 ? 1 : 0;
  return *ok != 0 ? lo | hi << 16 : 0;
}
}  // namespace

int32_t m68_read16_ok(FarPtr address, int32_t* ok) {
  int32_t read = 1;
  const uint16_t v = m68_game_reads.read16(address, &read);
  if (read == 0) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  return static_cast<int16_t>(v);
}
uint8_t m68_read8_and(FarPtr address, int32_t* ok) {
  int32_t read = 0;
  const uint8_t v = m68_read8(address, &read);
  // Bitwise, so the flag should hold 0 or 1: a flag of 2 becomes 0 here after a good read, where
  // m68_read8_ok makes it 1.
  if (ok != nullptr) *ok &= read;
  return v;
}
uint32_t m68_read32_and(FarPtr address, int32_t* ok) {
  int32_t read = 0;
  const uint32_t v = helpers_read32(address, &read);
  if (ok != nullptr) *ok &= read;
  return v;
}
uint8_t m68_read8_ok(FarPtr address, int32_t* ok) {
  int32_t read = 0;
  const uint8_t v = m68_read8(address, &read);
  if (ok != nullptr) *ok = *ok != 0 && read != 0 ? 1 : 0;
  return v;
}
uint32_t m68_read32_ok(FarPtr address, int32_t* ok) {
  int32_t read = 0;
  const uint32_t v = helpers_read32(address, &read);
  if (ok != nullptr) *ok = *ok != 0 && read != 0 ? 1 : 0;
  return v;
}

int32_t m68_read_game_string(FarPtr address, char* out) {
  return m68_read_game_string_sized(address, out, kM68GameStringOut);
}

int32_t m68_read_game_string_sized(FarPtr address, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = '\0';
  char raw[128];
  // Read byte by byte up to the NUL, so a string that ends just before unreadable memory still
  // succeeds.
  for (int32_t i = 0; i < 128; ++i) {
    int32_t ok = 0;
    raw[i] = static_cast<char>(m68_read8(m68_far_add(address, static_cast<uint16_t>(i)), &ok));
    if (ok == 0) return 0;
    if (raw[i] == '\0') {
      pres_text_to_ascii(raw, i, out, size);
      return 1;
    }
  }
  return 0;
}

void m68_canvas_restore(M68Canvas* dst, M68Canvas* src) {
  if (dst == nullptr || src == nullptr) return;
  m68_canvas_set_palette(dst, src->palette);
  m68_canvas_copy(dst, src, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
}
