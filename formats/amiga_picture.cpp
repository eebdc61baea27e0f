// The 68000 editions' pictures: the Amiga edition's packed pictures (9- to 11-bit LZW with 90h
// runs on top), IFF ILBM pictures, and the Atari ST edition's 5-plane ILBM files, all into
// M68Picture. Every count from a file is checked against the bytes that are really there.
#include <array>
#include <bit>
#include <cstring>

#include "formats/amiga_rsc.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

// Turns picture files into one byte per pixel plus a palette. amiga_rsc_picture_load unwraps the
// file, then picks the packed or the ILBM decoder by its first two bytes. The packed path feeds
// lzw_decode's strings into a RunSink, which expands runs and ends the loop once the pixels are
// full. The ILBM path gathers the plane rows first and merges their bits afterwards, while
// amiga_rsc_ilbm_load merges plane by plane and takes its palette from the caller. A null picture
// is refused; otherwise the record is zeroed at the start, and a failed call leaves it empty.
constexpr uint32_t kLzwTable = 2048;    // codes up to 11 bits
constexpr uint32_t kLzwStack = 2048;    // bytes of one expanded string
// A row takes another run only while fewer than 320 / 8 = 40 bytes are filled, and one run gives
// at most 129, so 39 + 129 = 168 is the most it can reach.
constexpr uint32_t kStRowBuffer = 168;  // bytes of one decoded ST plane row

// A plane byte's eight bits as eight bytes of 0 or 1 in memory order, its top bit first.
constexpr auto kSpreadBits = [] {
  std::array<uint64_t, 256> t{};
  for (uint32_t b = 0; b < 256; ++b)
    for (uint32_t k = 0; k < 8; ++k) {
      const uint64_t bit = (b >> (7 - k)) & 1;
      // The shift depends on the host's byte order so that the stored bytes do not: 0x80 is 1 in
      // the lowest byte on a little-endian host and in the highest on a big-endian one, and both
      // store 1,0,0,0,0,0,0,0.
      t[b] |= std::endian::native == std::endian::little ? bit << (8 * k) : bit << (8 * (7 - k));
    }
  return t;
}();

int32_t fail(M68Picture* picture, int32_t result) {
  amiga_rsc_free_picture(picture);
  return result;
}

// The 90h run layer over the LZW output: pixels below 32, runs of the last pixel.
struct RunSink {
  uint8_t* pixels;
  uint32_t total;
  uint32_t at = 0;
  // Runs leave it unchanged, so a second run straight after the first extends the same pixel; a
  // run before the first pixel repeats 0.
  uint8_t last = 0;
  // Kept between calls because a marker can end one LZW string while its count begins the next.
  bool run_pending = false;

  // false on a malformed byte; done() says when the picture is full.
  bool put(uint8_t byte) {
    if (run_pending) {
      run_pending = false;
      // The count includes the pixel already written, so 7, 90h, 4 gives four 7s: one as a literal
      // and byte - 1 = 3 here. Counts 0 and 1 are refused, as is a run past the last pixel.
      if (byte < 2 || byte - 1u > total - at) return false;
      std::memset(pixels + at, last, byte - 1u);
      at += byte - 1u;
      return true;
    }
    if (byte == 0x90) {
      run_pending = true;
      return true;
    }
    if (byte >= 32) return false;
    // Has no bounds check of its own: the caller must make sure that at is below total, as the
    // loop in put_reversed does.
    pixels[at++] = byte;
    last = byte;
    return true;
  }
  bool done() const { return at == total; }
  // A string off the LZW stack, its last byte first (stack[count - 1]), as put() byte by byte
  // until the picture is full: the pixels between two run markers copied in one go.
  bool put_reversed(const uint8_t* stack, uint32_t count) {
    uint32_t i = count;
    while (i > 0 && at != total) {
      if (!run_pending) {
        uint8_t* out = pixels + at;
        const uint32_t room = total - at;
        uint32_t n = 0;
        while (i > 0 && n < room && stack[i - 1] < 32) out[n++] = stack[--i];
        if (n > 0) {
          at += n;
          last = out[n - 1];
          continue;
        }
      }
      // Reached for a byte the fast copy cannot take: a run count, a marker, or a value of 32 or
      // more, which put() refuses unless it is a count.
      if (!put(stack[--i])) return false;
    }
    return true;
  }
};

bool lzw_decode(const uint8_t* bytes, uint64_t length, RunSink* sink) {
  uint16_t prefix[kLzwTable];
  uint8_t suffix[kLzwTable];
  uint8_t stack[kLzwStack + 1];
  // The code stream starts in the header's byte 70, skips byte 71 and goes on in words from 72.
  // The first 9-bit code is thus byte 70 plus the lowest bit of the first word.
  uint64_t held = bytes[70];
  uint32_t count = 8;
  uint64_t pos = 72;
  uint32_t width = 9, next = 256, prev = 0;
  while (!sink->done()) {
    while (count < width) {
      if (pos + 2 > length) return false;
      // Words are big-endian but codes leave from the low end, so a new word goes above the bits
      // still held. At most 10 bits are left over here, so 64 bits are ample.
      held |= uint64_t{load_be16(bytes + pos)} << count;
      count += 16;
      pos += 2;
    }
    const uint32_t c = static_cast<uint32_t>(held & ((1u << width) - 1));
    held >>= width;
    count -= width;
    // Only next itself may be used before it is defined. Code 256 is refused, so the first code
    // after a start or a table reset has to be a plain byte.
    if (c > next || c == 256) return false;
    // The string of c (or, for the code not yet defined, of prev) onto the stack, last byte first.
    uint32_t sp = 0;
    uint32_t x = c;
    // This string is prev's plus its own first byte. After code 5 next is 257; if 257 follows,
    // prev's 5 goes to stack[1] and is copied to stack[0], giving 5, 5.
    if (c == next) {
      if (prev >= next || next == 256) return false;
      x = prev;
      sp = 1;  // the slot of the byte that follows prev's string, filled below
    }
    uint32_t steps = 0;
    while (x > 255) {
      if (x >= next || x == 256 || ++steps > kLzwTable || sp >= kLzwStack) return false;
      stack[sp++] = suffix[x];
      x = prefix[x];
    }
    if (sp >= kLzwStack) return false;
    stack[sp++] = static_cast<uint8_t>(x);
    const uint8_t first = static_cast<uint8_t>(x);
    if (c == next) stack[0] = first;
    if (!sink->put_reversed(stack, sp)) return false;
    // The new entry is the previous string plus this string's first byte. The entry made by the
    // first code after a reset lands in slot 256, whose stale prefix does no harm because 256 is
    // refused everywhere.
    prefix[next] = static_cast<uint16_t>(prev);
    suffix[next] = first;
    if (++next == (1u << width)) {
      // When next reaches 2048 the table starts over at 9-bit codes, with no clear code in the
      // stream and no realignment of the held bits. This also keeps next inside prefix and suffix.
      if (width == 11) {
        width = 9;
        next = 256;
      } else {
        ++width;
      }
    }
    prev = c;
  }
  return true;
}

// One ByteRun1 plane row of row_bytes: runs and copies stay inside the row.
bool byterun1_row(const uint8_t* body, uint64_t body_size, uint64_t* pos, uint8_t* row, uint32_t row_bytes) {
  uint32_t filled = 0;
  while (filled < row_bytes) {
    if (*pos >= body_size) return false;
    const uint32_t n = body[(*pos)++];
    // 128 is a no-op here, unlike in amiga_rsc_ilbm_load, where it is a run of 129.
    if (n == 128) continue;
    if (n < 128) {
      const uint32_t copy = n + 1;
      if (copy > row_bytes - filled || body_size - *pos < copy) return false;
      std::memcpy(row + filled, body + *pos, copy);
      *pos += copy;
      filled += copy;
    } else {
      // For example, 254 repeats the next byte 3 times, while a control byte of 2 copies 3 bytes.
      const uint32_t repeat = 257 - n;
      if (repeat > row_bytes - filled || *pos >= body_size) return false;
      std::memset(row + filled, body[(*pos)++], repeat);
      filled += repeat;
    }
  }
  return true;
}

}  // namespace

int32_t amiga_rsc_picture_packed(const uint8_t* bytes, uint64_t length, M68Picture* picture) {
  if (picture == nullptr) return kAmigaRange;
  std::memset(picture, 0, sizeof *picture);
  // 74 bytes hold the 72-byte header area and the first word of codes, so the fixed offsets below
  // need no further checks.
  if (bytes == nullptr || length < 74) return kAmigaTruncated;
  if (bytes[0] != 0x02 || bytes[1] != 0x06 || bytes[71] != 11) return kAmigaUnsupported;
  const uint32_t width = load_be16(bytes + 2), height = load_be16(bytes + 4);
  if (width > 320 || height > 200 || !amiga_rsc_picture_alloc(picture, width, height)) return kAmigaRange;
  picture->colours = 32;
  for (uint32_t i = 0; i < 32; ++i) {
    const uint32_t word = load_be16(bytes + 6 + 2 * i);
    if (word > 0x0FFF) return fail(picture, kAmigaMalformed);
    // Times 17 stretches 0..15 over 0..255: the word 0F80h becomes 255, 136, 0.
    picture->palette[3 * i] = static_cast<uint8_t>(((word >> 8) & 15) * 17);
    picture->palette[3 * i + 1] = static_cast<uint8_t>(((word >> 4) & 15) * 17);
    picture->palette[3 * i + 2] = static_cast<uint8_t>((word & 15) * 17);
  }
  RunSink sink{picture->pixels, width * height};
  if (!lzw_decode(bytes, length, &sink)) return fail(picture, kAmigaMalformed);
  return kAmigaOk;
}

int32_t amiga_rsc_picture_ilbm(const uint8_t* bytes, uint64_t length, M68Picture* picture) {
  if (picture == nullptr) return kAmigaRange;
  std::memset(picture, 0, sizeof *picture);
  if (bytes == nullptr || length < 12 || std::memcmp(bytes, "FORM", 4) != 0 || std::memcmp(bytes + 8, "ILBM", 4) != 0) {
    return kAmigaUnsupported;
  }
  const uint64_t form_size = load_be32(bytes + 4);
  // Bytes after the FORM are tolerated; the chunk walk stops at form_end.
  if (form_size > length - 8) return kAmigaTruncated;
  const uint64_t form_end = form_size + 8;
  if (form_end <= 12) return kAmigaMalformed;
  const uint8_t *bmhd = nullptr, *cmap = nullptr, *body = nullptr, *camg = nullptr;
  uint32_t cmap_size = 0;
  uint64_t body_size = 0;
  for (uint64_t p = 12; p < form_end;) {
    if (form_end - p < 8) return kAmigaTruncated;
    const uint8_t* id = bytes + p;
    const uint64_t size = load_be32(bytes + p + 4);
    // Sizes are held in 64 bits, so adding the pad byte cannot wrap. An odd chunk needs its pad
    // byte even at the end of the FORM.
    if (size + (size & 1) > form_end - p - 8) return kAmigaTruncated;
    const uint8_t* data = bytes + p + 8;
    if (std::memcmp(id, "BMHD", 4) == 0) {
      if (bmhd != nullptr || size != 20) return kAmigaMalformed;
      bmhd = data;
    } else if (std::memcmp(id, "CMAP", 4) == 0) {
      if (cmap != nullptr || size < 3 || size > 768 || size % 3 != 0) return kAmigaMalformed;
      cmap = data;
      cmap_size = static_cast<uint32_t>(size);
    } else if (std::memcmp(id, "BODY", 4) == 0) {
      if (body != nullptr) return kAmigaMalformed;
      body = data;
      body_size = size;
    } else if (std::memcmp(id, "CAMG", 4) == 0) {
      if (camg != nullptr || size != 4) return kAmigaMalformed;
      camg = data;
    }
    p += 8 + size + (size & 1);
  }
  if (bmhd == nullptr || cmap == nullptr || body == nullptr) return kAmigaMalformed;
  if (camg != nullptr) {
    picture->display_mode = static_cast<int32_t>(load_be32(camg));
    if (picture->display_mode & (0x800 | 0x80)) return fail(picture, kAmigaUnsupported);  // HAM, extra half-brite
  }
  const uint32_t width = load_be16(bmhd), height = load_be16(bmhd + 2);
  const uint32_t planes = bmhd[8], masking = bmhd[9], compression = bmhd[10];
  if (planes < 1 || planes > 8 || masking > 2 || compression > 1) return fail(picture, kAmigaUnsupported);
  const int32_t display_mode = picture->display_mode;
  if (!amiga_rsc_picture_alloc(picture, width, height)) return fail(picture, kAmigaRange);
  picture->display_mode = display_mode;
  picture->masking = static_cast<uint8_t>(masking);
  picture->transparent_colour = static_cast<int16_t>(load_be16(bmhd + 12));
  picture->colours = static_cast<uint16_t>(cmap_size / 3);
  // Only the high four bits of a component count, so E0h and EFh both become 14 * 17 = 238. The
  // 768-byte limit on CMAP keeps i within 256 colours.
  for (uint32_t i = 0; i < cmap_size; ++i) picture->palette[i] = static_cast<uint8_t>((cmap[i] >> 4) * 17);

  // Plane rows are padded to 16 bits: width 320 takes 40 bytes, width 321 takes 42.
  const uint32_t row_bytes = ((width + 15) >> 4) * 2;
  // With masking 1 a mask plane follows the colour planes in every row, and it has to be unpacked
  // even though it adds no index bits.
  const uint32_t row_planes = planes + (masking == 1 ? 1 : 0);
  const uint64_t total = uint64_t{row_bytes} * row_planes * height;
  uint8_t* rows = static_cast<uint8_t*>(host_calloc(total));
  bool ok = true;
  if (compression == 1) {
    uint64_t pos = 0;
    // pos runs on from row to row, so a packed run may not cross a row's end.
    for (uint64_t r = 0; r < uint64_t{row_planes} * height && ok; ++r) {
      ok = byterun1_row(body, body_size, &pos, rows + r * row_bytes, row_bytes);
    }
  } else if (body_size == total) {
    std::memcpy(rows, body, total);
  } else {
    ok = false;
  }
  // Planar to chunky eight pixels at a time: one byte of every plane row gives eight indices.
  for (uint32_t y = 0; y < height && ok; ++y) {
    const uint8_t* row = rows + uint64_t{y} * row_planes * row_bytes;
    uint8_t* out = picture->pixels + uint64_t{y} * width;
    uint8_t* mask = picture->mask + uint64_t{y} * width;
    for (uint32_t x0 = 0; x0 < width && ok; x0 += 8) {
      uint8_t eight[8] = {};
      for (uint32_t j = 0; j < planes; ++j) {
        const uint32_t b = row[j * row_bytes + (x0 >> 3)];
        for (uint32_t k = 0; k < 8; ++k) eight[k] = static_cast<uint8_t>(eight[k] | ((b >> (7 - k)) & 1) << j);
      }
      const uint32_t mask_byte = masking == 1 ? row[planes * row_bytes + (x0 >> 3)] : 0xFF;
      // The last group may be partial: width 13 gives 8 pixels, then 5. Padding bits past the
      // width are neither stored nor checked against the palette.
      const uint32_t count = width - x0 < 8 ? width - x0 : 8;
      for (uint32_t k = 0; k < count; ++k) {
        // An index without a CMAP entry rejects the whole picture, so stored pixels stay below
        // colours.
        if (eight[k] >= picture->colours) {
          ok = false;
          break;
        }
        out[x0 + k] = eight[k];
        // The mask starts at FFh, so only transparent pixels need writing.
        if (masking == 2 && static_cast<int32_t>(eight[k]) == picture->transparent_colour) mask[x0 + k] = 0;
        if (masking == 1 && ((mask_byte >> (7 - k)) & 1) == 0) mask[x0 + k] = 0;
      }
    }
  }
  // Errors after the allocation set ok instead of returning, so that rows is released on this one
  // path.
  host_free(rows);
  return ok ? kAmigaOk : fail(picture, kAmigaMalformed);
}

int32_t amiga_rsc_picture_load(const uint8_t* bytes, uint64_t length, M68Picture* picture) {
  if (picture == nullptr) return kAmigaRange;
  std::memset(picture, 0, sizeof *picture);
  AmigaBuffer data;
  // Data without an RNC header comes back as a plain copy, so both kinds of file continue alike
  // and data must be freed below.
  const int32_t unpacked = amiga_rsc_unpack_rnc(bytes, length, &data);
  if (unpacked != kAmigaOk) return unpacked;
  const bool packed = data.size >= 2 && data.data[0] == 0x02 && data.data[1] == 0x06;
  const int32_t r = packed ? amiga_rsc_picture_packed(data.data, data.size, picture)
                           : amiga_rsc_picture_ilbm(data.data, data.size, picture);
  amiga_rsc_free_buffer(&data);
  if (r != kAmigaOk) amiga_rsc_free_picture(picture);
  return r;
}

int32_t amiga_rsc_ilbm_load(const uint8_t* bytes, uint64_t length, const uint8_t* palette, M68Picture* picture) {
  if (picture == nullptr) return kAmigaRange;
  std::memset(picture, 0, sizeof *picture);
  // BMHD has to be the first chunk, which fixes its fields at offset 20; 40 bytes cover it
  // completely.
  if (bytes == nullptr || palette == nullptr || length < 40 || std::memcmp(bytes, "FORM", 4) != 0 ||
      std::memcmp(bytes + 8, "ILBMBMHD", 8) != 0) {
    return kAmigaMalformed;
  }
  const uint32_t width = load_be16(bytes + 20), height = load_be16(bytes + 22);
  if (width < 8 || width > 320 || height < 1 || height > 400 || bytes[28] != 5 || bytes[30] != 1) {
    return kAmigaUnsupported;
  }
  uint64_t body = 0, body_end = 0;
  for (uint64_t p = 12;;) {
    if (p > length || length - p < 8) return kAmigaTruncated;  // no BODY
    const uint64_t size = load_be32(bytes + p + 4);
    if (std::memcmp(bytes + p, "BODY", 4) == 0) {
      body = p + 8;
      // A BODY size larger than the file is cut to the bytes present, and the row loop then
      // decides whether they suffice.
      body_end = size <= length - body ? body + size : length;
      break;
    }
    if (size > length - p - 8) return kAmigaTruncated;
    if ((size & 1) != 0 && p + 8 + size == length) return kAmigaTruncated;  // no pad byte
    p += 8 + size + (size & 1);
  }
  const uint32_t rows = height < 200 ? height : 200;
  // The result can be ignored: widths 8..320 and rows 1..200 lie within the allocator's limits.
  amiga_rsc_picture_alloc(picture, width, rows);
  // These pictures carry no mask, so users of the record must accept a null one.
  host_free(picture->mask);
  picture->mask = nullptr;
  picture->colours = 16;
  std::memcpy(picture->palette, palette, sizeof picture->palette);

  uint8_t row[kStRowBuffer];
  // Rounds down, not up to a word: with width 13 one byte per plane is used and pixels 8 to 12 are
  // left as allocated.
  const uint32_t wanted = width / 8;
  const uint32_t columns = width & ~7u;
  uint64_t pos = body;
  for (uint32_t y = 0; y < rows; ++y) {
    uint8_t* out = picture->pixels + uint64_t{y} * width;
    for (uint32_t plane = 0; plane < 5; ++plane) {
      if (y == rows - 1 && plane == 4) break;  // the files' last row may lack its fifth plane
      uint32_t filled = 0;
      while (filled < wanted) {
        if (pos >= body_end) return fail(picture, kAmigaTruncated);
        const uint32_t n = bytes[pos++];
        // Bytes a run yields beyond wanted stay in row and are dropped, since the next plane
        // starts again at filled 0.
        const uint32_t count = n < 128 ? n + 1 : 257 - n;
        if (count > kStRowBuffer - filled) return fail(picture, kAmigaTruncated);
        if (n < 128) {
          if (body_end - pos < count) return fail(picture, kAmigaTruncated);
          std::memcpy(row + filled, bytes + pos, count);
          pos += count;
        } else {
          if (pos >= body_end) return fail(picture, kAmigaTruncated);
          std::memset(row + filled, bytes[pos++], count);
        }
        filled += count;
      }
      // The fifth plane is unpacked only to move pos past it; four planes give the 16 colours set
      // above.
      if (plane == 4) continue;
      // Eight pixels a plane byte: its bits spread one to a byte, leftmost pixel first.
      for (uint32_t x = 0; x < columns; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, out + x, 8);
        // Plane 2 adds 4 to a pixel, for instance. The OR needs pixels that start at zero.
        eight |= kSpreadBits[row[x >> 3]] << plane;
        std::memcpy(out + x, &eight, 8);
      }
    }
  }
  return kAmigaOk;
}
