// The PNG readers over one chunk walk: signature, chunk bounds and CRCs, header forms, palette
// and transparency, the zlib stream read across its IDAT chunks, row filters and Adam7
// placement. Every size a file declares is checked against what its bytes can hold before
// anything that large is allocated, because the files come from mods and packs, not from us.
#include "formats/png_read.h"

#include <cstring>

#include "formats/inflate.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

struct Pass {
  uint32_t x_start, y_start, x_step, y_step;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// DEFLATE gives at most 258 bytes for two bits (a one-bit length code and a one-bit distance
// code), so a stream of n bytes never inflates past 1,032 x n.
constexpr uint64_t kMaxInflateRatio = 1032;

constexpr const char* kNotPng = "The file is not a PNG image (no PNG signature).";
constexpr const char* kNoIend = "The PNG image ends before its IEND chunk.";
constexpr const char* kLeavesFile = "A PNG chunk leaves the file.";
constexpr const char* kBadCrc = "A PNG chunk's CRC is wrong (the file is damaged).";
constexpr const char* kNoIhdr = "The PNG image does not start with its IHDR chunk.";
constexpr const char* kBadMethods = "The PNG image uses an unknown compression, filter or interlace method.";
constexpr const char* kBadForm = "The PNG image's colour type or bit depth is not valid.";
constexpr const char* kBadSize = "The PNG image's size is not valid.";
constexpr const char* kSecondIhdr = "The PNG image has a second IHDR chunk.";
constexpr const char* kBadPalette = "The PNG image's palette is not valid.";
constexpr const char* kIdatSplit = "The PNG image's IDAT chunks are not consecutive.";
constexpr const char* kUnknownCritical = "The PNG image has an unknown critical chunk.";
constexpr const char* kNoData = "The PNG image has no image data.";
constexpr const char* kNoPalette = "The PNG image has no palette.";
constexpr const char* kBadZlibHeader = "The PNG image's data stream has a bad header.";
constexpr const char* kBadInflate = "The PNG image's data do not inflate to its rows.";
constexpr const char* kBadFilter = "The PNG image has an unknown row filter.";
constexpr const char* kBadIndex = "The PNG image uses a colour its palette does not have.";
// The narrower reader's own refusals.
constexpr const char* kIndexedMethods = "The PNG image uses an unknown compression or filter method.";
constexpr const char* kIndexedInterlaced = "The PNG image is interlaced (not supported).";
constexpr const char* kIndexedForm = "The PNG image's colour type or bit depth is not supported.";
constexpr const char* kNotAccepted = "The PNG image's size is not accepted.";

bool type_is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

struct Reader {
  bool indexed;            // png_read_indexed's rules
  uint64_t max_pixels;     // png_read: the caller's bound on width x height
  uint32_t largest_side;   // png_read_indexed: the side limit, already capped
  uint32_t width;
  uint32_t height;
  uint32_t depth;
  uint32_t colour;
  uint32_t interlace;
  uint32_t palette[256];   // alpha << 24 | red << 16 | green << 8 | blue
  uint32_t palette_count;
  bool grey_key_set;
  uint32_t grey_key;       // raw sample of the transparent grey
  bool rgb_key_set;
  uint32_t key_red, key_green, key_blue;
  uint64_t idat_total;     // bytes of image data over all IDAT chunks
  uint64_t first_idat;     // offset of the first IDAT chunk
  uint32_t idat_chunks;
};

const char* check_header(Reader* r, const uint8_t* d) {
  r->width = load_be32(d);
  r->height = load_be32(d + 4);
  r->depth = d[8];
  r->colour = d[9];
  const uint32_t compression = d[10];
  const uint32_t filter = d[11];
  r->interlace = d[12];
  const uint32_t depth = r->depth;
  if (r->indexed) {
    if (compression != 0 || filter != 0) return kIndexedMethods;
    if (r->interlace != 0) return kIndexedInterlaced;
    const bool form = (depth == 8 && (r->colour == 0 || r->colour == 2 || r->colour == 4 || r->colour == 6)) ||
                      (r->colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8));
    if (!form) return kIndexedForm;
    const uint32_t limit = r->largest_side;
    if (limit < 1 || r->width == 0 || r->height == 0 || r->width > limit || r->height > limit) return kNotAccepted;
    return nullptr;
  }
  if (compression != 0 || filter != 0 || r->interlace > 1) return kBadMethods;
  bool form = false;
  switch (r->colour) {
    case 0: form = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: form = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2:
    case 4:
    case 6: form = depth == 8 || depth == 16; break;
    default: break;
  }
  if (!form) return kBadForm;
  if (r->width == 0 || r->height == 0 || (r->width | r->height) & 0x80000000u) return kBadSize;
  if (uint64_t{r->width} * r->height > r->max_pixels) return kNotAccepted;
  return nullptr;
}

// Walks the chunks up to IEND, collecting the header, palette, transparency and the extent
// of the image data.
const char* walk_chunks(Reader* r, const uint8_t* data, uint64_t size) {
  uint64_t pos = 8;
  bool first = true;
  bool idat_closed = false;  // a chunk came after the image data
  for (;;) {
    if (size - pos < 12) return kNoIend;
    const uint32_t length = load_be32(data + pos);
    if ((length & 0x80000000u) != 0 || length > size - pos - 12) return kLeavesFile;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    if (crc32_update(0, type, uint64_t{length} + 4) != load_be32(body + length)) return kBadCrc;
    if (first) {
      if (!type_is(type, "IHDR") || length != 13) return kNoIhdr;
      if (const char* e = check_header(r, body)) return e;
      first = false;
    } else if (type_is(type, "IHDR")) {
      return kSecondIhdr;
    } else if (type_is(type, "PLTE")) {
      if (r->idat_chunks > 0 || length == 0 || length % 3 != 0 || length > 768) return kBadPalette;
      r->palette_count = length / 3;
      for (uint32_t i = 0; i < r->palette_count; ++i) {
        r->palette[i] = 0xFF000000u | uint32_t{body[3 * i]} << 16 | uint32_t{body[3 * i + 1]} << 8 | body[3 * i + 2];
      }
    } else if (type_is(type, "tRNS")) {
      // The narrower reader has no alpha, so it reads tRNS as any ancillary chunk.
      if (!r->indexed) {
        if (r->colour == 3) {
          for (uint32_t i = 0; i < length && i < 256; ++i) {
            r->palette[i] = (r->palette[i] & 0x00FFFFFFu) | uint32_t{body[i]} << 24;
          }
        } else if (r->colour == 0 && length >= 2) {
          r->grey_key_set = true;
          r->grey_key = load_be16(body);
        } else if (r->colour == 2 && length >= 6) {
          r->rgb_key_set = true;
          r->key_red = load_be16(body);
          r->key_green = load_be16(body + 2);
          r->key_blue = load_be16(body + 4);
        }
      }
    } else if (type_is(type, "IDAT")) {
      if (idat_closed) return kIdatSplit;
      if (r->idat_chunks++ == 0) r->first_idat = pos;
      r->idat_total += length;
    } else if (type_is(type, "IEND")) {
      return nullptr;
    } else if ((type[0] & 0x20) == 0) {
      return kUnknownCritical;
    }
    if (r->idat_chunks > 0 && !type_is(type, "IDAT")) idat_closed = true;
    pos += uint64_t{length} + 12;
  }
}

uint32_t pass_extent(uint32_t size, uint32_t start, uint32_t step) {
  return start < size ? (size - start + step - 1) / step : 0;
}

// The raw size of every pass's rows with their filter bytes; false when it cannot be counted in
// 64 bits (no file could inflate to it anyway).
bool raw_size_of(const Reader& r, const Pass* passes, int32_t count, uint32_t bits_per_pixel, uint64_t* out) {
  uint64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t pw = pass_extent(r.width, passes[i].x_start, passes[i].x_step);
    const uint64_t ph = pass_extent(r.height, passes[i].y_start, passes[i].y_step);
    if (pw == 0) continue;
    const uint64_t row = (bits_per_pixel * pw + 7) / 8 + 1;  // below 2^38: no overflow
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(row, ph, &bytes) || __builtin_add_overflow(total, bytes, &total)) return false;
  }
  *out = total;
  return true;
}

// The Paeth predictor, with p - a, p - b and p - c written out so no branch depends on p.
inline uint8_t paeth(int32_t a, int32_t b, int32_t c) {
  const int32_t pa = b > c ? b - c : c - b;
  const int32_t pb = a > c ? a - c : c - a;
  const int32_t pc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes one row's filter in place, U bytes to the filter unit (the row length is a multiple of
// it). prev is the row above, or null for a pass's first row, which counts as zeros. The bytes
// to the left and above-left are carried in locals rather than reloaded from the row.
template <uint32_t U>
bool unfilter_units(uint8_t filter, uint8_t* __restrict row, const uint8_t* __restrict prev, uint64_t n) {
  uint8_t left[U] = {};
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (uint64_t i = 0; i < n; i += U) {
        for (uint32_t k = 0; k < U; ++k) left[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + left[k]);
      }
      return true;
    case 2:
      if (prev != nullptr) {
        for (uint64_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      }
      return true;
    case 3:
      if (prev == nullptr) {
        for (uint64_t i = 0; i < n; i += U) {
          for (uint32_t k = 0; k < U; ++k) left[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + (left[k] >> 1));
        }
        return true;
      }
      for (uint64_t i = 0; i < n; i += U) {
        for (uint32_t k = 0; k < U; ++k) {
          left[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + ((uint32_t{left[k]} + prev[i + k]) >> 1));
        }
      }
      return true;
    case 4: {
      if (prev == nullptr) {
        // With no row above the predictor is always the byte to the left.
        return unfilter_units<U>(1, row, nullptr, n);
      }
      uint8_t above_left[U] = {};
      for (uint64_t i = 0; i < n; i += U) {
        for (uint32_t k = 0; k < U; ++k) {
          const uint8_t above = prev[i + k];
          left[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + paeth(left[k], above, above_left[k]));
          above_left[k] = above;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// False for a filter type above 4.
bool unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prev, uint64_t n, uint32_t unit) {
  switch (unit) {
    case 1: return unfilter_units<1>(filter, row, prev, n);
    case 2: return unfilter_units<2>(filter, row, prev, n);
    case 3: return unfilter_units<3>(filter, row, prev, n);
    case 4: return unfilter_units<4>(filter, row, prev, n);
    case 6: return unfilter_units<6>(filter, row, prev, n);
    default: return unfilter_units<8>(filter, row, prev, n);
  }
}

inline uint32_t sample_below_8(const uint8_t* row, uint64_t k, uint32_t depth) {
  const uint64_t bit = k * depth;
  const uint32_t shift = 8 - depth - static_cast<uint32_t>(bit & 7);
  return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

// Turns one unfiltered row of pw pixels into 32-bit pixels at out, step apart. Sets *bad_index
// when a palette index has no entry.
void convert_row(const Reader& r, const uint8_t* row, uint64_t pw, uint32_t* out, uint64_t step, bool* bad_index) {
  const uint32_t depth = r.depth;
  switch (r.colour) {
    case 3: {
      const uint32_t count = r.palette_count;
      for (uint64_t c = 0; c < pw; ++c) {
        const uint32_t index = depth == 8 ? row[c] : sample_below_8(row, c, depth);
        if (index >= count) {
          *bad_index = true;
          return;
        }
        out[c * step] = r.palette[index];
      }
      return;
    }
    case 0:
      for (uint64_t c = 0; c < pw; ++c) {
        uint32_t raw;
        uint32_t g;
        if (depth == 16) {
          raw = load_be16(row + 2 * c);
          g = raw >> 8;
        } else if (depth == 8) {
          raw = row[c];
          g = raw;
        } else {
          raw = sample_below_8(row, c, depth);
          g = depth == 1 ? raw * 255 : depth == 2 ? raw * 85 : raw * 17;
        }
        const uint32_t alpha = r.grey_key_set && raw == r.grey_key ? 0 : 255;
        out[c * step] = alpha << 24 | g << 16 | g << 8 | g;
      }
      return;
    case 4:
      for (uint64_t c = 0; c < pw; ++c) {
        const uint32_t g = depth == 16 ? row[4 * c] : row[2 * c];
        const uint32_t a = depth == 16 ? row[4 * c + 2] : row[2 * c + 1];
        out[c * step] = a << 24 | g << 16 | g << 8 | g;
      }
      return;
    case 2:
      if (depth == 8) {
        for (uint64_t c = 0; c < pw; ++c) {
          const uint8_t* p = row + 3 * c;
          const bool key = r.rgb_key_set && p[0] == r.key_red && p[1] == r.key_green && p[2] == r.key_blue;
          out[c * step] = (key ? 0u : 0xFF000000u) | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
      } else {
        for (uint64_t c = 0; c < pw; ++c) {
          const uint8_t* p = row + 6 * c;
          const bool key =
              r.rgb_key_set && load_be16(p) == r.key_red && load_be16(p + 2) == r.key_green && load_be16(p + 4) == r.key_blue;
          out[c * step] = (key ? 0u : 0xFF000000u) | uint32_t{p[0]} << 16 | uint32_t{p[2]} << 8 | p[4];
        }
      }
      return;
    case 6:
      if (depth == 8) {
        for (uint64_t c = 0; c < pw; ++c) {
          const uint8_t* p = row + 4 * c;
          out[c * step] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
      } else {
        for (uint64_t c = 0; c < pw; ++c) {
          const uint8_t* p = row + 8 * c;
          out[c * step] = uint32_t{p[6]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[2]} << 8 | p[4];
        }
      }
      return;
    default:
      return;
  }
}

void set_message(char* msg, uint64_t msg_size, const char* sentence) {
  if (msg == nullptr || msg_size == 0) return;
  size_t n = std::strlen(sentence);
  if (n > msg_size - 1) n = static_cast<size_t>(msg_size - 1);
  std::memcpy(msg, sentence, n);
  msg[n] = '\0';
}

// Adler-32 carried on from an earlier value, so a stream can be summed piece by piece.
uint32_t adler32_update(uint32_t adler, const uint8_t* data, uint64_t length) {
  uint32_t a = adler & 0xFFFFu;
  uint32_t b = adler >> 16;
  while (length > 0) {
    // 5,552 bytes is the longest run whose sums cannot overflow 32 bits before reduction.
    uint64_t run = length < 5552 ? length : 5552;
    length -= run;
    while (run >= 8) {
      a += data[0]; b += a;
      a += data[1]; b += a;
      a += data[2]; b += a;
      a += data[3]; b += a;
      a += data[4]; b += a;
      a += data[5]; b += a;
      a += data[6]; b += a;
      a += data[7]; b += a;
      data += 8;
      run -= 8;
    }
    while (run-- > 0) {
      a += *data++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

// Byte k of the image data as if its IDAT chunks were joined (k below their total).
uint8_t idat_byte(const Reader& r, const uint8_t* data, uint64_t k) {
  uint64_t pos = r.first_idat;
  for (;;) {
    const uint32_t length = load_be32(data + pos);
    if (k < length) return data[pos + 8 + k];
    k -= length;
    pos += uint64_t{length} + 12;
  }
}

// Hands the deflate data to inflate one IDAT body at a time, where it lies in the file.
struct IdatFeed {
  const uint8_t* data;
  uint64_t next;          // offset of the next IDAT chunk
  uint32_t chunks_left;
  uint64_t skip;          // bytes still to pass over (the zlib header)
};

int32_t idat_refill(void* context, const uint8_t** input, uint64_t* input_size) {
  auto* f = static_cast<IdatFeed*>(context);
  while (f->chunks_left > 0) {
    const uint32_t length = load_be32(f->data + f->next);
    const uint8_t* body = f->data + f->next + 8;
    f->next += uint64_t{length} + 12;
    --f->chunks_left;
    if (f->skip >= length) {
      f->skip -= length;
      continue;
    }
    *input = body + f->skip;
    *input_size = length - f->skip;
    f->skip = 0;
    return 0;
  }
  return 1;
}

// Rows are unfiltered and turned into pixels as inflate hands them over, so no buffer of the
// whole raw image is ever made: two rows and inflate's window stay in cache. What a whole-image
// decode would report still decides the outcome: a stream that fails to inflate outranks any
// row, and in each pass a bad filter outranks a bad index, the first faulty pass winning.
struct RowSink {
  const Reader* r;
  uint32_t* pixels;
  const Pass* passes;
  int32_t pass_count;
  uint32_t bits_per_pixel;
  uint32_t unit;
  uint8_t* row;           // the row being filled: filter byte, then samples
  uint8_t* prev;          // the row above it, unfiltered
  int32_t pass;           // current pass; pass_count when every row is in
  uint64_t pw, ph, n;     // its width, height and row bytes less the filter byte
  uint64_t y;             // row within the pass
  uint64_t filled;        // bytes of `row` so far
  bool bad_filter, bad_index;
  const char* error;      // of the first faulty pass
  uint32_t adler;         // of the bytes handed over so far
};

// Moves to the next pass with rows from `from` on.
void sink_enter_pass(RowSink* k, int32_t from) {
  for (k->pass = from; k->pass < k->pass_count; ++k->pass) {
    const Pass& pass = k->passes[k->pass];
    k->pw = pass_extent(k->r->width, pass.x_start, pass.x_step);
    k->ph = pass_extent(k->r->height, pass.y_start, pass.y_step);
    if (k->pw != 0 && k->ph != 0) break;
  }
  k->n = (k->bits_per_pixel * k->pw + 7) / 8;
  k->y = 0;
  k->filled = 0;
  k->bad_filter = false;
  k->bad_index = false;
}

void sink_row(RowSink* k) {
  if (k->error == nullptr && !k->bad_filter) {
    const Pass& pass = k->passes[k->pass];
    if (!unfilter_row(k->row[0], k->row + 1, k->y == 0 ? nullptr : k->prev + 1, k->n, k->unit)) {
      k->bad_filter = true;
    } else if (!k->bad_index) {
      uint32_t* out = k->pixels + (pass.y_start + k->y * pass.y_step) * uint64_t{k->r->width} + pass.x_start;
      convert_row(*k->r, k->row + 1, k->pw, out, pass.x_step, &k->bad_index);
    }
  }
  uint8_t* t = k->prev;
  k->prev = k->row;
  k->row = t;
  k->filled = 0;
  if (++k->y < k->ph) return;
  if (k->error == nullptr) k->error = k->bad_filter ? kBadFilter : k->bad_index ? kBadIndex : nullptr;
  sink_enter_pass(k, k->pass + 1);
}

int32_t sink_flush(void* context, const uint8_t* bytes, uint64_t count) {
  auto* k = static_cast<RowSink*>(context);
  k->adler = adler32_update(k->adler, bytes, count);
  // inflate never hands over more than the raw size, so every byte belongs to a row.
  while (count > 0 && k->pass < k->pass_count) {
    uint64_t take = k->n + 1 - k->filled;
    if (take > count) take = count;
    std::memcpy(k->row + k->filled, bytes, take);
    k->filled += take;
    bytes += take;
    count -= take;
    if (k->filled == k->n + 1) sink_row(k);
  }
  return 0;
}

const char* decode(Reader* r, const uint8_t* data, uint64_t size, PngImage* image) {
  if (data == nullptr || size <= 32 || std::memcmp(data, kSignature, 8) != 0) return kNotPng;
  if (const char* e = walk_chunks(r, data, size)) return e;
  if (r->idat_chunks == 0 || r->idat_total < 6) return kNoData;
  if (r->colour == 3 && r->palette_count == 0) return kNoPalette;

  const uint32_t channels = r->colour == 4 ? 2 : r->colour == 2 ? 3 : r->colour == 6 ? 4 : 1;
  const uint32_t bits_per_pixel = channels * r->depth;
  const uint32_t unit = bits_per_pixel / 8 > 0 ? bits_per_pixel / 8 : 1;
  const bool interlaced = r->interlace == 1;
  const Pass* passes = interlaced ? kAdam7 : &kWhole;
  const int32_t pass_count = interlaced ? 7 : 1;
  uint64_t raw_size = 0;
  const bool countable = raw_size_of(*r, passes, pass_count, bits_per_pixel, &raw_size);

  const uint32_t cmf = idat_byte(*r, data, 0);
  const uint32_t flg = idat_byte(*r, data, 1);
  if ((cmf & 0x0F) != 8 || (cmf & 0x80) != 0 || (flg & 0x20) != 0 || (cmf << 8 | flg) % 31 != 0) {
    return kBadZlibHeader;
  }
  const uint64_t deflate_size = r->idat_total - 2;
  // A raw size the stream cannot reach is refused before anything is allocated.
  if (!countable || raw_size / kMaxInflateRatio > r->idat_total - 6) return kBadInflate;

  // The widest row is the whole image's (a pass never has more pixels across).
  const uint64_t row_bytes = (uint64_t{bits_per_pixel} * r->width + 7) / 8 + 1;
  auto* rows = static_cast<uint8_t*>(host_calloc(2 * row_bytes));
  auto* pixels = static_cast<uint32_t*>(host_calloc(uint64_t{r->width} * r->height * 4));
  RowSink sink{};
  sink.r = r;
  sink.pixels = pixels;
  sink.passes = passes;
  sink.pass_count = pass_count;
  sink.bits_per_pixel = bits_per_pixel;
  sink.unit = unit;
  sink.row = rows;
  sink.prev = rows + row_bytes;
  sink.adler = 1;
  sink_enter_pass(&sink, 0);
  IdatFeed feed{data, r->first_idat, r->idat_chunks, 2};
  uint64_t used = 0;
  const int32_t result = inflate_stream(idat_refill, &feed, sink_flush, &sink, nullptr, raw_size, &used);
  host_free(rows);
  const uint32_t trailer = deflate_size - used >= 4 ? uint32_t{idat_byte(*r, data, 2 + used)} << 24 |
                                                          uint32_t{idat_byte(*r, data, 3 + used)} << 16 |
                                                          uint32_t{idat_byte(*r, data, 4 + used)} << 8 |
                                                          idat_byte(*r, data, 5 + used)
                                                    : 0;
  const bool inflated = result == kInflateOk && deflate_size - used >= 4 &&
                        trailer == sink.adler;
  const char* error = !inflated ? kBadInflate : sink.error;
  if (error != nullptr) {
    host_free(pixels);
    return error;
  }
  if (r->indexed) {
    const uint64_t count = uint64_t{r->width} * r->height;
    for (uint64_t i = 0; i < count; ++i) pixels[i] &= 0x00FFFFFFu;
  }
  image->width = static_cast<int32_t>(r->width);
  image->height = static_cast<int32_t>(r->height);
  image->pixels = pixels;
  return nullptr;
}

int32_t run(Reader* r, const uint8_t* data, uint64_t size, PngImage* image, char* msg, uint64_t msg_size) {
  *image = PngImage{};
  for (uint32_t& entry : r->palette) entry = 0xFF000000u;  // opaque black
  if (const char* e = decode(r, data, size, image)) {
    set_message(msg, msg_size, e);
    *image = PngImage{};
    return -1;
  }
  return 0;
}

}  // namespace

int32_t png_read(const uint8_t* data, uint64_t size, PngImage* image, char* msg, uint64_t msg_size,
                 uint64_t max_pixels) {
  Reader r{};
  r.max_pixels = max_pixels;
  return run(&r, data, size, image, msg, msg_size);
}

int32_t png_read_indexed(const uint8_t* data, uint32_t size, int32_t largest_side, PngImage* image, char* msg,
                         uint64_t msg_size) {
  Reader r{};
  r.indexed = true;
  r.largest_side = largest_side < 0 ? 0 : largest_side > 4096 ? 4096 : static_cast<uint32_t>(largest_side);
  return run(&r, data, size, image, msg, msg_size);
}

void png_free(PngImage* image) {
  if (image == nullptr) return;
  host_free(image->pixels);
  *image = PngImage{};
}

uint32_t adler32(const uint8_t* data, uint64_t length) { return adler32_update(1, data, length); }
