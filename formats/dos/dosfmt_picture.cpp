// The chunk walker, the LZW layer (9 to at most 11 bits, dictionary reset when the widest code
// is outgrown) and the 90h run-length layer above it. The decoder's state lives on the stack.
#include "formats/dos/dosfmt_picture.h"

#include <cstring>

#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "options/options_routines.h"

namespace {

constexpr uint32_t kDictSize = 2048;
constexpr uint32_t kStackSize = 2048;
constexpr uint32_t kNone = 0xFFFF;
constexpr uint32_t kMaxChunk = 6144;

struct Lzw {
  const uint8_t* data;
  uint64_t pos;          // next byte of the stream
  uint64_t end;          // file length
  uint64_t total_bits;   // file length x 8
  uint64_t consumed;     // bits taken from the stream
  uint32_t bits;         // bit buffer, least significant first
  uint32_t held;         // bits in it
  uint32_t width, mask, max_width, next_free;
  bool first;
  uint32_t previous;
  uint8_t previous_first;  // first byte of the previous string
  uint16_t prefix[kDictSize];
  uint8_t suffix[kDictSize];
  uint8_t stack[kStackSize];
  uint32_t depth;
  int32_t error;
  // The run-length layer.
  uint8_t run;
  uint8_t last;
};

void lzw_reset(Lzw& z) {
  z.width = 9;
  z.mask = 511;
  z.next_free = 256;
  for (uint32_t i = 0; i < kDictSize; ++i) {
    z.prefix[i] = static_cast<uint16_t>(kNone);
    z.suffix[i] = static_cast<uint8_t>(i);
  }
  z.first = true;
}

// Decodes the next code onto the stack; false with z.error set on a defect.
bool lzw_code(Lzw& z) {
  while (z.held < z.width) {
    if (z.pos >= z.end) {
      z.error = kDosTruncated;
      return false;
    }
    // Refilled a little-endian word at a time; a last odd byte is a word of its own.
    uint32_t word = z.data[z.pos];
    if (z.pos + 1 < z.end) word |= uint32_t{z.data[z.pos + 1]} << 8;
    z.pos += z.pos + 1 < z.end ? 2 : 1;
    z.bits |= word << z.held;
    z.held += 16;
  }
  if (z.consumed + z.width > z.total_bits) {
    z.error = kDosLzwCode;
    return false;
  }
  const uint32_t code = z.bits & z.mask;
  z.bits >>= z.width;
  z.held -= z.width;
  z.consumed += z.width;

  uint32_t walk = code;
  uint32_t remembered = code;
  z.depth = 0;
  if (code >= z.next_free) {
    if (z.first) {
      z.error = kDosLzwCode;
      return false;
    }
    // Any code at or above the next free one reads as the previous string plus its own first
    // byte; damaged files rely on codes above it decoding this way, so it is kept.
    z.stack[z.depth++] = z.previous_first;
    walk = z.previous;
    remembered = z.next_free;
  }
  if (walk == 256 && !z.first) {
    z.error = kDosLzwCode;
    return false;
  }
  uint32_t steps = 0;
  while (walk >= 256) {
    if (walk == 256 || walk >= kDictSize || ++steps > kDictSize || z.depth >= kStackSize) {
      z.error = kDosLzwCode;
      return false;
    }
    z.stack[z.depth++] = z.suffix[walk];
    walk = z.prefix[walk];
  }
  if (z.depth >= kStackSize) {
    z.error = kDosLzwCode;
    return false;
  }
  const uint8_t first_byte = static_cast<uint8_t>(walk);
  z.stack[z.depth++] = first_byte;
  if (z.next_free >= kDictSize) {
    z.error = kDosLzwCode;
    return false;
  }
  z.prefix[z.next_free] = static_cast<uint16_t>(z.first ? 0 : z.previous);
  z.suffix[z.next_free] = first_byte;
  z.first = false;
  z.previous = remembered;
  z.previous_first = first_byte;
  if (++z.next_free > z.mask) {
    z.mask = z.mask * 2 + 1;
    if (++z.width > z.max_width) lzw_reset(z);
  }
  return true;
}

bool lzw_byte(Lzw& z, uint8_t* out) {
  if (z.depth == 0 && !lzw_code(z)) return false;
  *out = z.stack[--z.depth];
  return true;
}

bool rle_byte(Lzw& z, uint8_t* out) {
  if (z.run) {
    --z.run;
    *out = z.last;
    return true;
  }
  uint8_t b;
  if (!lzw_byte(z, &b)) return false;
  if (b == 0x90) {
    uint8_t n;
    if (!lzw_byte(z, &n)) return false;
    if (n == 0) {
      z.last = 0x90;
    } else {
      // n = 1 wraps to 255 more: 256 in all, as the edition's files expect.
      z.run = static_cast<uint8_t>(n - 2);
    }
    *out = z.last;
    return true;
  }
  z.last = b;
  *out = b;
  return true;
}

// The next n bytes of the run-length layer into out, as n calls of rle_byte would give them: the
// count given; fewer, with z.error set, on a defect. A picture is decoded a row at a time, and a
// call a byte through both layers was most of the decode: runs are filled whole, and the literal
// bytes of a decoded string copied off the stack until a run's marker.
uint32_t rle_bytes(Lzw& z, uint8_t* out, uint32_t n) {
  uint32_t i = 0;
  while (i < n) {
    if (z.run) {
      const uint32_t fill = z.run < n - i ? z.run : n - i;
      std::memset(out + i, z.last, fill);
      z.run = static_cast<uint8_t>(z.run - fill);
      i += fill;
      continue;
    }
    if (z.depth == 0 && !lzw_code(z)) return i;
    uint32_t depth = z.depth;
    const uint32_t start = i;
    while (depth > 0 && i < n && z.stack[depth - 1] != 0x90) out[i++] = z.stack[--depth];
    z.depth = depth;
    if (i > start) {
      z.last = out[i - 1];
      continue;
    }
    // A run's marker on top (the stack holds at least it here).
    if (!rle_byte(z, out + i)) return i;
    ++i;
  }
  return n;
}

}  // namespace

int32_t dos_pic_decode(const uint8_t* data, uint64_t length, DosPicture* out, uint8_t* pixel_buffer) {
  std::memset(out, 0, sizeof(*out));
  uint64_t at = 0;
  bool palette_seen = false;
  while (true) {
    if (length - at < 2) return kDosTruncated;
    if (data[at] == 'X') break;
    if (length - at < 4) return kDosTruncated;
    const uint32_t chunk = load_le16(data + at + 2);
    if (chunk > kMaxChunk) return kDosPictureChunk;
    const uint32_t size = chunk & ~1u;
    if (size > length - at - 4) return kDosTruncated;
    const uint8_t* body = data + at + 4;
    if (data[at] == 'M' && data[at + 1] == '0') {
      if (palette_seen || chunk > 770 || size == 0) return kDosPictureChunk;
      const uint8_t first = body[0], last = body[1];
      if (last < first || size < 3u * (last - first) + 5) return kDosPictureChunk;
      out->palette_first = first;
      out->palette_last = last;
      out->has_palette = 1;
      std::memcpy(out->palette, body + 2, size - 2);
      palette_seen = true;
    } else if (data[at] == 'E' && data[at + 1] == '0') {
      if (out->ega_map_seen) {
        out->ega_map_bad = 1;
      } else if (chunk != 0) {
        if (size == 0 || body[1] < body[0] || size < uint32_t{body[1]} - body[0] + 3) {
          out->ega_map_bad = 1;
        } else {
          out->ega_first = body[0];
          out->ega_last = body[1];
          out->ega_count = static_cast<uint16_t>(body[1] - body[0] + 1);
          std::memcpy(out->ega_map, body + 2, out->ega_count);
        }
      }
      out->ega_map_seen = 1;
    }
    at += 4 + size;
  }
  out->sixteen = data[at + 1] & 1;
  if (length - at < 8) return kDosTruncated;
  const uint32_t width = load_le16(data + at + 4), height = load_le16(data + at + 6);
  if (width == 0) return height == 0 ? kDosDecoded : kDosPictureSize;
  if (height == 0 || width > 320 || height > 200) return kDosPictureSize;
  if (length - at < 10) return kDosTruncated;

  Lzw z;
  z.data = data;
  z.pos = at + 9;
  z.end = length;
  z.total_bits = length * 8;
  z.consumed = 0;
  z.bits = 0;
  z.held = 0;
  z.max_width = data[at + 8] > 10 ? 11 : data[at + 8];
  z.previous = 0;
  z.previous_first = 0;
  z.depth = 0;
  z.error = 0;
  z.run = 0;
  z.last = 0;
  lzw_reset(z);
  const uint32_t row_bytes = out->sixteen ? (width + 1) / 2 : width;
  uint8_t packed[160];  // a 16-colour row's bytes, two pixels each
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = pixel_buffer + y * width;
    if (!out->sixteen) {
      if (rle_bytes(z, row, row_bytes) != row_bytes) return z.error;
      continue;
    }
    const uint32_t got = rle_bytes(z, packed, row_bytes);
    for (uint32_t i = 0; i < got; ++i) {
      row[2 * i] = packed[i] & 0x0F;
      if (2 * i + 1 < width) row[2 * i + 1] = packed[i] >> 4;
    }
    if (got != row_bytes) return z.error;
  }
  out->width = static_cast<int16_t>(width);
  out->height = static_cast<int16_t>(height);
  out->pixels = pixel_buffer;
  return kDosDecoded;
}

void dos_pic_apply_palette(const DosPicture* picture, uint8_t* palette) {
  if (!picture->has_palette) return;
  const uint32_t count = uint32_t{picture->palette_last} - picture->palette_first + 1;
  std::memcpy(palette + 3 * picture->palette_first, picture->palette, 3 * count);
}

void dos_mod_replace(int32_t file_index, const char* file_name, uint8_t** data, uint32_t* size) {
  uint32_t mod_size = 0;
  const uint8_t* mod = options_routines.mod_dos_replacement(file_index, &mod_size);
  if (!mod) return;
  auto* pixels = static_cast<uint8_t*>(host_calloc(kDosPictureBufferSize));
  auto* edition = static_cast<DosPicture*>(host_calloc(sizeof(DosPicture)));
  auto* replacement = static_cast<DosPicture*>(host_calloc(sizeof(DosPicture)));
  const int32_t edition_code = dos_pic_decode(*data, *size, edition, pixels);
  const int32_t mod_code = dos_pic_decode(mod, mod_size, replacement, pixels);
  if (mod_code != kDosDecoded) {
    options_routines.mod_note_add("The mod's ", file_name, " cannot be decoded; the original is used.");
  } else if (edition_code == kDosDecoded && edition->width == replacement->width &&
             edition->height == replacement->height && edition->sixteen == replacement->sixteen &&
             (edition->pixels != nullptr) == (replacement->pixels != nullptr)) {
    auto* copy = static_cast<uint8_t*>(host_calloc(mod_size));
    std::memcpy(copy, mod, mod_size);
    host_free(*data);
    *data = copy;
    *size = mod_size;
  } else {
    options_routines.mod_note_add("The mod's ", file_name,
                                  " does not have the original's size or kind; the original is used.");
  }
  host_free(replacement);
  host_free(edition);
  host_free(pixels);
}
