// Fuzzes the Amiga readers. The first byte picks RNC unpacking, a hunk, the end of a one-code-hunk
// executable, a picture, an Atari ST picture or a font; the rest is the file. A failure must leave
// its output zeroed; a success must stay inside its input and its caps, and a font's every glyph
// and pixel is read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/amiga_rsc.h"

namespace {

void amiga_check(bool ok) {
  if (!ok) std::abort();
}

bool zeroed(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

void picture(const M68Picture& p, int32_t r, uint32_t max_colour) {
  if (r != 0) {
    amiga_check(zeroed(&p, sizeof p));
    return;
  }
  amiga_check(p.width >= 1 && p.width <= 640 && p.height >= 1 && p.height <= 400 && p.pixels != nullptr);
  volatile uint32_t sum = 0;
  for (uint32_t i = 0; i < uint32_t{p.width} * p.height; ++i) {
    amiga_check(p.pixels[i] < max_colour && p.pixels[i] < (p.colours > 0 ? p.colours : 256));
    if (p.mask != nullptr) sum = sum + p.mask[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 6;
  const uint8_t* file = data + 1;
  const size_t length = size - 1;
  switch (mode) {
    case 0: {
      AmigaBuffer out;
      const int32_t r = amiga_rsc_unpack_rnc(file, length, &out);
      amiga_check(r >= 0 && r <= 5);
      if (r == 0) {
        amiga_check(out.data != nullptr && out.size <= kAmigaMaxUnpacked);
        if (length < 3 || std::memcmp(file, "RNC", 3) != 0)
          amiga_check(out.size == length && std::memcmp(out.data, file, length) == 0);
      } else {
        amiga_check(out.data == nullptr && out.size == 0);
      }
      amiga_rsc_free_buffer(&out);
      break;
    }
    case 1: {
      for (uint32_t n = 0; n < 4; ++n) {
        const uint8_t* hunk = nullptr;
        uint32_t hunk_size = 0;
        const int32_t r = amiga_rsc_hunk_load(file, length, n, &hunk, &hunk_size);
        amiga_check(r >= 0 && r <= 5);
        if (r != 0 || hunk == nullptr) {
          amiga_check(hunk == nullptr && hunk_size == 0);
        } else {
          amiga_check(hunk >= file && hunk + hunk_size <= file + length);
        }
      }
      break;
    }
    case 2: {
      for (uint64_t position = 0; position < 8 && position <= length; ++position) {
        uint64_t end = 1;
        if (amiga_rsc_hunk_end(file, length, position, &end) == 1) {
          amiga_check(end >= 36 && end <= length - position);
        } else {
          amiga_check(end == 0);
        }
      }
      break;
    }
    case 3: {
      M68Picture p;
      const int32_t r = amiga_rsc_picture_load(file, length, &p);
      picture(p, r, 256);
      amiga_rsc_free_picture(&p);
      break;
    }
    case 4: {
      static uint8_t palette[768];
      M68Picture p;
      const int32_t r = amiga_rsc_ilbm_load(file, length, palette, &p);
      picture(p, r, 16);
      if (r == 0) amiga_check(p.height <= 200 && p.mask == nullptr);
      amiga_rsc_free_picture(&p);
      break;
    }
    case 5: {
      M68Font font;
      const int32_t r = amiga_rsc_font_load(file, length, &font);
      if (r != 0) {
        amiga_check(zeroed(&font, sizeof font));
        break;
      }
      uint32_t set = 0;
      for (uint32_t c = 0; c < 257; ++c) {
        M68Glyph g;
        if (!amiga_rsc_font_char(&font, c, &g)) {
          amiga_check(c < font.lo_char || c > font.hi_char);
          continue;
        }
        amiga_check(g.width <= 64);
        for (int32_t y = -1; y <= font.y_size; ++y) {
          for (int32_t x = -1; x <= g.width; ++x) {
            const int32_t bit = amiga_rsc_font_pixel(&font, &g, x, y);
            amiga_check(bit == 0 || bit == 1);
            if (x < 0 || y < 0 || x >= g.width || y >= font.y_size) amiga_check(bit == 0);
            set += static_cast<uint32_t>(bit);
          }
        }
      }
      (void)set;
      amiga_rsc_free_font(&font);
      break;
    }
  }
  return 0;
}
