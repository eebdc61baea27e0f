// Amiga hunk executables: the whole file is walked and checked before a hunk's data are handed
// out, and the disk font files (a one-code-hunk executable holding a font header and a text font
// record) are read into M68Font. Every length from the file is summed in 64 bits.
#include <cstring>

#include "formats/amiga_rsc.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

// Also the size of hunk_load's table on the stack, so the count must be checked before the table
// is filled.
constexpr uint32_t kMaxHunks = 256;
// In longwords: 16 MiB, which keeps a hunk's byte size within 32 bits.
constexpr uint32_t kMaxHunkLongs = 4194304;

// A cursor over the file that answers whether n more bytes are there.
struct Cursor {
  const uint8_t* data;
  uint64_t length;
  uint64_t pos;
  // Subtracts only after pos is known to lie within the file, so neither a large n nor a large pos
  // can wrap the sum.
  bool has(uint64_t n) const { return pos <= length && length - pos >= n; }
  // Reads without a check, relative to pos; callers must ask has() first.
  uint32_t long_at(uint64_t off) const { return load_be32(data + pos + off); }
};

// The blocks after one hunk up to its HUNK_END; 0 or an AmigaResult.
int32_t hunk_blocks(Cursor* c, uint32_t hunks, uint64_t hunk_bytes) {
  for (;;) {
    // A file that stops where a block type is due gives kAmigaUnsupported; one that stops where a
    // count is due inside a block gives kAmigaTruncated.
    if (!c->has(4)) return kAmigaUnsupported;
    const uint32_t type = c->long_at(0);
    c->pos += 4;
    if (type == kHunkEnd) return kAmigaOk;
    if (type == kHunkReloc32) {
      // Each group is a count, the number of the hunk pointed to and count offsets; a count of 0
      // ends the block.
      for (;;) {
        if (!c->has(4)) return kAmigaTruncated;
        const uint64_t count = c->long_at(0);
        c->pos += 4;
        if (count == 0) break;
        if (!c->has(4)) return kAmigaTruncated;
        if (c->long_at(0) >= hunks) return kAmigaMalformed;
        c->pos += 4;
        if (!c->has(4 * count)) return kAmigaMalformed;
        for (uint64_t i = 0; i < count; ++i) {
          const uint32_t offset = c->long_at(4 * i);
          // The patched longword must start on an even offset and fit in the hunk: 8 bytes allow
          // 0, 2 and 4. The size is tested before the subtraction, which would wrap for an empty
          // hunk.
          if ((offset & 1) != 0 || hunk_bytes < 4 || offset > hunk_bytes - 4) return kAmigaMalformed;
        }
        c->pos += 4 * count;
      }
    } else if (type == kHunkSymbol) {
      for (;;) {
        if (!c->has(4)) return kAmigaTruncated;
        const uint64_t name_longs = c->long_at(0);
        c->pos += 4;
        if (name_longs == 0) break;
        // After the length come the name and one longword of value: a name of 3 longwords takes 4
        // * 3 + 4 = 16 bytes.
        if (!c->has(4 * name_longs + 4)) return kAmigaTruncated;
        c->pos += 4 * name_longs + 4;
      }
    } else if (type == kHunkDebug) {
      if (!c->has(4)) return kAmigaTruncated;
      const uint64_t longs = c->long_at(0);
      // pos still stands on the length itself, hence the extra 4.
      if (!c->has(4 + 4 * longs)) return kAmigaTruncated;
      c->pos += 4 + 4 * longs;
    } else {
      return kAmigaUnsupported;
    }
  }
}

}  // namespace

int32_t amiga_rsc_hunk_load(const uint8_t* bytes, uint64_t length, uint32_t n, const uint8_t** out_data,
                            uint32_t* out_size) {
  // The outputs are cleared first and set only after the last check, so a failure never leaves a
  // partial answer. The data pointer leads into bytes, which must outlive it; a BSS hunk succeeds
  // with null and 0.
  if (out_data != nullptr) *out_data = nullptr;
  if (out_size != nullptr) *out_size = 0;
  if (bytes == nullptr || length > kAmigaMaxUnpacked) return kAmigaRange;
  if (length < 12 || load_be32(bytes) != kHunkHeader || load_be32(bytes + 4) != 0) return kAmigaMalformed;
  const uint32_t hunks = load_be32(bytes + 8);
  if (hunks < 1 || hunks > kMaxHunks || n >= hunks) return kAmigaMalformed;
  if (length < 20) {
    // The first or the last hunk number is missing: the last counts as 0.
    if ((length >= 16 && load_be32(bytes + 12) != 0) || hunks != 1) return kAmigaMalformed;
    return kAmigaTruncated;
  }
  // The first and last hunk numbers must span the whole table, since the sizes are read for every
  // hunk from 0.
  if (load_be32(bytes + 12) != 0 || load_be32(bytes + 16) != hunks - 1) return kAmigaMalformed;
  if (length < 20 + 4 * uint64_t{hunks}) return kAmigaTruncated;
  uint32_t sizes[kMaxHunks];
  for (uint32_t h = 0; h < hunks; ++h) {
    const uint32_t v = load_be32(bytes + 20 + 4 * h);
    if ((v >> 30) == 3) return kAmigaUnsupported;  // a memory-attribute longword would follow
    // The low 30 bits are the size in longwords; the top two are memory flags.
    sizes[h] = v & 0x3FFFFFFF;
    if (sizes[h] > kMaxHunkLongs) return kAmigaRange;
  }
  Cursor c{bytes, length, 20 + 4 * uint64_t{hunks}};
  const uint8_t* found = nullptr;
  uint32_t found_size = 0;
  for (uint32_t h = 0; h < hunks; ++h) {
    if (!c.has(4)) return kAmigaTruncated;
    // The same two flag bits may sit on the block type and are masked off before the comparison.
    const uint32_t type = c.long_at(0) & 0x3FFFFFFF;
    if (type != kHunkCode && type != kHunkData && type != kHunkBss) return kAmigaMalformed;
    if (!c.has(8)) return kAmigaTruncated;
    const uint32_t longs = c.long_at(4);
    // A hunk may store less than the header reserves for it, never more.
    if (longs > sizes[h]) return kAmigaMalformed;
    c.pos += 8;
    const uint64_t hunk_bytes = 4 * uint64_t{longs};
    // A BSS hunk gives a length but has no bytes in the file, so the cursor must not move over
    // any.
    if (type != kHunkBss) {
      if (!c.has(hunk_bytes)) return kAmigaTruncated;
      if (h == n) {
        found = bytes + c.pos;
        found_size = static_cast<uint32_t>(hunk_bytes);
      }
      c.pos += hunk_bytes;
    }
    // Relocations are checked against the bytes this hunk stores, not the size reserved in the
    // header.
    const int32_t r = hunk_blocks(&c, hunks, hunk_bytes);
    if (r != kAmigaOk) return r;
  }
  // Bytes after the last hunk make the file malformed; amiga_rsc_hunk_end is the one that accepts
  // data behind an executable.
  if (c.pos != length) return kAmigaMalformed;
  if (out_data != nullptr) *out_data = found;
  if (out_size != nullptr) *out_size = found_size;
  return kAmigaOk;
}

// Measures a one-hunk executable lying inside a larger block of data, by walking it from position
// to its HUNK_END. Returns 1 with the length, or 0 with a length of 0.
int32_t amiga_rsc_hunk_end(const uint8_t* bytes, uint64_t length, uint64_t position, uint64_t* out_length) {
  if (out_length != nullptr) *out_length = 0;
  // With one hunk the header takes 24 bytes, and the code block's type and length 8 more.
  if (bytes == nullptr || position > length || length - position < 32) return 0;
  Cursor c{bytes + position, length - position, 0};
  if (c.long_at(0) != kHunkHeader || c.long_at(24) != kHunkCode) return 0;
  const uint64_t code_bytes = 4 * uint64_t{c.long_at(28)};
  c.pos = 32;
  if (!c.has(code_bytes)) return 0;
  c.pos += code_bytes;
  for (;;) {
    if (!c.has(4)) return 0;
    const uint32_t type = c.long_at(0);
    c.pos += 4;
    if (type == kHunkEnd) {
      // Counted from position, not from the start of bytes.
      if (out_length != nullptr) *out_length = c.pos;
      return 1;
    }
    if (type == kHunkSymbol) {
      for (;;) {
        if (!c.has(4)) return 0;
        const uint64_t name_longs = c.long_at(0);
        c.pos += 4;
        if (name_longs == 0) break;
        if (!c.has(4 * name_longs + 4)) return 0;
        c.pos += 4 * name_longs + 4;
      }
    } else if (type == kHunkReloc32) {
      for (;;) {
        if (!c.has(4)) return 0;
        const uint64_t count = c.long_at(0);
        c.pos += 4;
        if (count == 0) break;
        // With a single hunk, relocations can only point to hunk 0. The offsets themselves are
        // stepped over unchecked.
        if (!c.has(4) || c.long_at(0) != 0) return 0;
        c.pos += 4;
        if (!c.has(4 * count)) return 0;
        c.pos += 4 * count;
      }
    } else {
      return 0;
    }
    if (!c.has(4)) return 0;  // every list is followed by another block
  }
}

namespace {

// Frees what the font holds and hands the result on, so a failing check can clean up and return in
// one statement.
int32_t font_fail(M68Font* font, int32_t result) {
  amiga_rsc_free_font(font);
  return result;
}

// One bit stands for each even offset: 92 is bit 6 of byte 5.
bool in_set(const uint8_t* set, uint64_t offset) { return (set[offset >> 4] >> ((offset >> 1) & 7)) & 1; }

}  // namespace

int32_t amiga_rsc_font_load(const uint8_t* bytes, uint64_t length, M68Font* font) {
  if (font == nullptr) return kAmigaRange;
  *font = M68Font{};
  AmigaBuffer buffer;
  const int32_t unpacked = amiga_rsc_unpack_rnc(bytes, length, &buffer);
  if (unpacked != kAmigaOk) return unpacked;
  // From here the font owns the unpacked file, so every later failure must go through font_fail.
  font->file = buffer.data;
  font->file_size = buffer.size;
  const uint8_t* f = buffer.data;
  const uint64_t size = buffer.size;
  if (size < 32 || load_be32(f) != kHunkHeader || load_be32(f + 4) != 0 || load_be32(f + 8) != 1 ||
      load_be32(f + 12) != 0 || load_be32(f + 16) != 0 || load_be32(f + 24) != kHunkCode) {
    return font_fail(font, kAmigaMalformed);
  }
  const uint64_t longs = load_be32(f + 28);
  const uint64_t hunk_size = 4 * longs;
  // The sums are 64-bit and cannot wrap. The minimum of 112 bytes covers every header field read
  // below, the last of which ends at 110.
  if (32 + hunk_size > size || longs > (load_be32(f + 20) & 0x3FFFFFFF) || hunk_size < 112) {
    return font_fail(font, kAmigaMalformed);
  }
  const uint8_t* h = f + 32;
  if (h[0] != 0x70 || h[1] != 0x00 || h[2] != 0x4E || h[3] != 0x75 || load_be16(h + 18) != 0x0F80) {
    return font_fail(font, kAmigaMalformed);
  }
  if (h[80] & 0x40) return font_fail(font, kAmigaUnsupported);  // a colour font

  // The relocations: a set of the hunk's even offsets, each listed once.
  uint8_t* relocated = static_cast<uint8_t*>(host_calloc(hunk_size / 16 + 1));
  Cursor c{f, size, 32 + hunk_size};
  // Failure is the starting point: only a HUNK_END exactly at the file's end changes it. Each way
  // out of the loop leads to the one host_free below.
  int32_t r = kAmigaMalformed;
  for (bool done = false; !done;) {
    if (!c.has(4)) break;
    const uint32_t type = c.long_at(0);
    c.pos += 4;
    if (type == kHunkEnd) {
      if (c.pos == size) r = kAmigaOk;
      break;
    }
    bool ok = true;
    if (type == kHunkSymbol) {
      for (;;) {
        if (!c.has(4)) { ok = false; break; }
        const uint64_t name_longs = c.long_at(0);
        c.pos += 4;
        if (name_longs == 0) break;
        if (!c.has(4 * name_longs + 4)) { ok = false; break; }
        c.pos += 4 * name_longs + 4;
      }
    } else if (type == kHunkReloc32) {
      for (;;) {
        if (!c.has(4)) { ok = false; break; }
        const uint64_t count = c.long_at(0);
        c.pos += 4;
        if (count == 0) break;
        if (!c.has(4) || c.long_at(0) != 0) { ok = false; break; }
        c.pos += 4;
        if (!c.has(4 * count)) { ok = false; break; }
        for (uint64_t i = 0; i < count && ok; ++i) {
          const uint32_t offset = c.long_at(4 * i);
          // A repeated offset is refused. hunk_size is at least 112 here, so the subtraction can't
          // wrap.
          ok = (offset & 1) == 0 && offset <= hunk_size - 4 && !in_set(relocated, offset);
          if (ok) relocated[offset >> 4] |= static_cast<uint8_t>(1 << ((offset >> 1) & 7));
        }
        if (!ok) break;
        c.pos += 4 * count;
      }
    } else {
      ok = false;
    }
    done = !ok;
  }
  if (r == kAmigaOk) {
    const uint32_t space = load_be32(h + 102), kern = load_be32(h + 106);
    // A pointer in the file is an offset that the loader would relocate, so each one in use must
    // be in the set. Character data and locations are required; spacing and kerning may be 0 for
    // none.
    if (!in_set(relocated, 92) || !in_set(relocated, 98) || (space != 0 && !in_set(relocated, 102)) ||
        (kern != 0 && !in_set(relocated, 106))) {
      r = kAmigaMalformed;
    }
  }
  host_free(relocated);
  if (r != kAmigaOk) return font_fail(font, r);

  // Points into the font's own file buffer. The table fields below stay offsets from this address
  // and are not turned into pointers.
  font->hunk = h;
  font->hunk_size = static_cast<uint32_t>(hunk_size);
  font->y_size = load_be16(h + 78);
  font->x_size = static_cast<int16_t>(load_be16(h + 82));
  font->baseline = load_be16(h + 84);
  font->lo_char = h[90];
  font->hi_char = h[91];
  font->char_data = load_be32(h + 92);
  font->modulo = load_be16(h + 96);
  font->char_loc = load_be32(h + 98);
  font->char_space = load_be32(h + 102);
  font->char_kern = load_be32(h + 106);
  const M68Font& t = *font;
  // Both ends count: 32 to 255 gives 224. If hi_char is below lo_char this can wrap, so the check
  // below tests their order before any sum that uses it.
  const uint64_t chars = uint64_t{t.hi_char} - t.lo_char + 1;
  const bool ok = t.y_size >= 1 && t.y_size <= 64 && t.baseline < t.y_size && t.x_size >= 0 && t.modulo != 0 &&
                  t.hi_char >= t.lo_char && t.char_data < hunk_size &&
                  t.char_data + uint64_t{t.modulo} * t.y_size <= hunk_size && t.char_loc < hunk_size &&
                  t.char_loc + 4 * chars <= hunk_size && t.char_space < hunk_size && t.char_kern < hunk_size &&
                  (t.char_space == 0 || t.char_space + 2 * chars <= hunk_size) &&
                  (t.char_kern == 0 || t.char_kern + 2 * chars <= hunk_size);
  if (!ok) return font_fail(font, kAmigaMalformed);
  // Each glyph must lie within one row of the shared strip: a modulo of 20 gives 160 bits, so
  // offset 155 with width 6 is refused.
  for (uint64_t i = 0; i < chars; ++i) {
    const uint32_t offset = load_be16(h + t.char_loc + 4 * i);
    const uint32_t width = load_be16(h + t.char_loc + 4 * i + 2);
    if (width > 64 || offset + width > uint32_t{t.modulo} * 8) return font_fail(font, kAmigaMalformed);
  }
  return kAmigaOk;
}

// Expects a font that amiga_rsc_font_load accepted, as the table reads rely on its checks. A
// character outside the range returns 0 and leaves the glyph untouched.
int32_t amiga_rsc_font_char(const M68Font* font, uint32_t character, M68Glyph* glyph) {
  if (font == nullptr || glyph == nullptr || font->file == nullptr) return 0;
  if (character < font->lo_char || character > font->hi_char) return 0;
  const uint32_t i = character - font->lo_char;
  const uint8_t* h = font->hunk;
  glyph->offset = load_be16(h + font->char_loc + 4 * i);
  glyph->width = load_be16(h + font->char_loc + 4 * i + 2);
  // Without a spacing table the advance is the font's common width; without a kerning table the
  // kerning is 0.
  glyph->spacing = font->char_space != 0 ? static_cast<int16_t>(load_be16(h + font->char_space + 2 * i)) : font->x_size;
  glyph->kerning = font->char_kern != 0 ? static_cast<int16_t>(load_be16(h + font->char_kern + 2 * i)) : 0;
  return 1;
}

int32_t amiga_rsc_font_pixel(const M68Font* font, const M68Glyph* glyph, int32_t x, int32_t y) {
  if (font == nullptr || glyph == nullptr || font->file == nullptr) return 0;
  if (x < 0 || y < 0 || x >= glyph->width || y >= font->y_size) return 0;
  // The glyphs of a font lie side by side in one wide bitmap, so the column is the glyph's offset
  // plus x.
  const uint32_t b = uint32_t{glyph->offset} + static_cast<uint32_t>(x);
  // Glyphs from amiga_rsc_font_char already pass this and the next test; they hold off one whose
  // fields were filled in otherwise.
  if (b >= uint32_t{font->modulo} * 8) return 0;
  const uint64_t at = uint64_t{font->char_data} + uint64_t{static_cast<uint32_t>(y)} * font->modulo + b / 8;
  if (at >= font->hunk_size) return 0;
  // The leftmost pixel is the highest bit: column 10 is bit 5 of the row's byte 1.
  return (font->hunk[at] >> (7 - b % 8)) & 1;
}
