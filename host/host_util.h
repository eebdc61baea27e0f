// Small host services for the Win16 layer and the host's own dialogs and reports.
#pragma once
#include <cstddef>
#include <cstdint>

// A new zero-terminated UTF-16 string (free it with host_free) converted from the 8-bit
// zero-terminated text in the code page (every caller passes 1252); empty when the conversion
// yields nothing, null only when memory runs out.
char16_t* host_to_wide(const char* text, uint32_t code_page);

// Copies text into out, a buffer of size bytes, cut after size - 1 bytes and ended (nothing at all
// into no bytes): what snprintf(out, size, "%s", text) leaves, without a format to check.
inline void host_copy_text(char* out, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = 0;
  for (; n + 1 < size && text[n] != 0; ++n) out[n] = text[n];
  out[n] = 0;
}
