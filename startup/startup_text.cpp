// Strict UTF-8 and code page 1252 conversions shared by the settings store and the
// single-instance check, identical in the Windows and the native build.
#include "startup/startup_text.h"

// Converts strictly between UTF-8 and UTF-16, widens code page 1252 bytes and handles
// zero-terminated UTF-16 buffers. The two codecs work on counted spans and add no terminator,
// while the startup_u16 helpers rely on one. A codec that fails partway leaves the characters
// converted so far in out, so the caller must discard them on -1.
int32_t startup_utf8_decode(const uint8_t* bytes, size_t size, char16_t* out, size_t out_units) {
  size_t n = 0;
  size_t i = 0;
  while (i < size) {
    const uint32_t b0 = bytes[i];
    uint32_t cp;
    size_t len;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1F;
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0F;
      len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
      // and by F5 and above, which would pass U+10FFFF.
      return -1;
    }
    // i is below size here, so the subtraction cannot wrap, and the check keeps the loop below
    // inside bytes.
    if (len > size - i) return -1;
    for (size_t k = 1; k < len; ++k) {
      const uint32_t b = bytes[i + k];
      if ((b & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points past the last plane.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    if (cp >= 0x10000) {
      if (out_units - n < 2) return -1;
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D
      // DE00.
      cp -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      if (n >= out_units) return -1;
      out[n++] = static_cast<char16_t>(cp);
    }
    i += len;
  }
  return static_cast<int32_t>(n);
}

int32_t startup_utf8_encode(const char16_t* text, size_t units, uint8_t* out, size_t out_size) {
  size_t n = 0;
  for (size_t i = 0; i < units; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate needs a low one right behind it; D83D DE00 gives 0x10000 + 0xF400 + 0x200
      // = U+1F600.
      if (i + 1 >= units || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return -1;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return -1;
    }
    uint8_t seq[4];
    size_t len;
    if (cp < 0x80) {
      seq[0] = static_cast<uint8_t>(cp);
      len = 1;
    } else if (cp < 0x800) {
      seq[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
      seq[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      len = 2;
    } else if (cp < 0x10000) {
      seq[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
      seq[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      seq[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      len = 3;
    } else {
      seq[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
      seq[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      seq[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      seq[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      len = 4;
    }
    if (len > out_size - n) return -1;
    for (size_t k = 0; k < len; ++k) out[n++] = seq[k];
  }
  return static_cast<int32_t>(n);
}

char16_t startup_cp1252_unit(uint8_t byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Outside 0x80 to 0x9F the byte value is already the code point: 0xE9 stays U+00E9, while 0x80
  // becomes U+20AC.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

size_t startup_u16_length(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int32_t startup_u16_copy(char16_t* out, size_t out_units, const char16_t* text) {
  if (out_units == 0) return -1;
  const size_t n = startup_u16_length(text);
  // n leaves out the zero, so a text of exactly out_units units does not fit either.
  if (n >= out_units) {
    out[0] = 0;
    return -1;
  }
  for (size_t i = 0; i <= n; ++i) out[i] = text[i];
  return 0;
}

int32_t startup_u16_equal(const char16_t* a, const char16_t* b) {
  size_t i = 0;
  while (a[i] != 0 && a[i] == b[i]) ++i;
  // The loop stopped at the first difference or at the end of a, so equal units here mean that
  // both texts ended together.
  return a[i] == b[i] ? 1 : 0;
}
