// The test oracle for inflate: each step done the plain way, one byte, one bit and one symbol
// at a time (see inflate_reference.h).
#include "inflate_reference.h"

#include <cstring>
#include <vector>

namespace {

// Canonical Huffman table: `count` holds the number of codes of each length, `symbol` the symbols
// ordered by length and then value. `direct` is indexed by the next 9 bits and holds length << 12
// | symbol; 0 means no code of 9 bits or fewer starts that way, since a real entry has a length of
// at least 1.
struct Table {
  int16_t count[16];
  int16_t symbol[288];
  uint16_t direct[512];
};

struct Ref {
  const uint8_t* in = nullptr;
  uint64_t in_size = 0, in_pos = 0, in_taken = 0;
  InflateRefill refill = nullptr;
  void* refill_ctx = nullptr;
  uint32_t bitbuf = 0;
  int32_t bitcnt = 0;
  uint8_t* out = nullptr;
  uint64_t out_cap = 0, out_pos = 0;
  InflateFlush flush = nullptr;
  void* flush_ctx = nullptr;
  // `flushed_total` counts the bytes that have slid out of the window, so `flushed_total +
  // out_pos` is the whole output so far; `flushed_pos` marks where the undelivered bytes in the
  // window begin.
  uint64_t flushed_total = 0, expected_total = 0, flushed_pos = 0;
  bool ended = false;
};

// Call it only when the current piece is used up, as its full size is added to `in_taken`. `ended`
// is sticky: after one failed or empty refill the routine is not asked again.
bool more_input(Ref* s) {
  if (s->ended) return false;
  if (s->refill) {
    s->in_taken += s->in_size;
    const uint8_t* p = nullptr;
    uint64_t n = 0;
    if (s->refill(s->refill_ctx, &p, &n) == 0 && p && n) {
      s->in = p;
      s->in_size = n;
      s->in_pos = 0;
      return true;
    }
    s->in = nullptr;
    s->in_size = s->in_pos = 0;
  }
  s->ended = true;
  return false;
}

// Running out of input returns 0, which is also a valid value, so callers must test `ended` before
// trusting what they read.
uint32_t bits(Ref* s, int32_t n) {
  while (s->bitcnt < n) {
    if (s->in_pos == s->in_size && !more_input(s)) return 0;
    s->bitbuf |= uint32_t{s->in[s->in_pos++]} << s->bitcnt;
    s->bitcnt += 8;
  }
  const uint32_t v = s->bitbuf & ((1u << n) - 1);
  s->bitbuf = n == 32 ? 0 : s->bitbuf >> n;
  s->bitcnt -= n;
  return v;
}

// Returns 0 for a complete code or no codes at all, a negative number when the lengths claim too
// many codes, a positive one when some are left over. Lengths {1, 2, 2} take `left` from 1 to 2 -
// 1 = 1, then to 2 - 2 = 0: complete, with codes 0, 10 and 11.
int32_t build(Table* t, const uint8_t* lengths, int32_t n) {
  std::memset(t, 0, sizeof *t);
  for (int32_t i = 0; i < n; ++i) t->count[lengths[i]]++;
  if (t->count[0] == n) return 0;
  int32_t left = 1;
  for (int32_t len = 1; len <= 15; ++len) {
    left = left * 2 - t->count[len];
    if (left < 0) return left;
  }
  int16_t offs[16] = {};
  for (int32_t len = 1; len < 15; ++len) offs[len + 1] = offs[len] + t->count[len];
  for (int32_t i = 0; i < n; ++i)
    if (lengths[i]) t->symbol[offs[lengths[i]]++] = static_cast<int16_t>(i);
  int32_t code = 0, idx = 0;
  for (int32_t len = 1; len <= 15; ++len) {
    for (int32_t k = 0; k < t->count[len]; ++k, ++code, ++idx) {
      if (len > 9) continue;
      int32_t rev = 0;
      for (int32_t b = 0; b < len; ++b) rev |= ((code >> b) & 1) << (len - 1 - b);
      // Codes arrive first bit lowest, so the index is the reversed code, repeated for every value
      // of the bits above it: code 10 of length 2 reverses to 01 and fills entries 1, 5, 9 and so
      // on.
      for (int32_t i = rev; i < 512; i += 1 << len) t->direct[i] = static_cast<uint16_t>(len << 12 | t->symbol[idx]);
    }
    code <<= 1;
  }
  return left;
}

// Buffer mode reads ahead up to 32 bits, so whole unused bytes may sit in `bitbuf`; `stored` and
// the buffer entry point give them back. The bit-by-bit path serves streams, codes longer than 9
// bits and the last few bits of a buffer.
int32_t decode(Ref* s, const Table* t) {
  if (!s->refill) {
    while (s->bitcnt <= 24 && s->in_pos < s->in_size) {
      s->bitbuf |= uint32_t{s->in[s->in_pos++]} << s->bitcnt;
      s->bitcnt += 8;
    }
    if (s->bitcnt >= 9 && t->direct[s->bitbuf & 511] != 0) {
      const int32_t e = t->direct[s->bitbuf & 511];
      s->bitbuf >>= e >> 12;
      s->bitcnt -= e >> 12;
      return e & 0xFFF;
    }
  }
  int32_t code = 0, first = 0, index = 0;
  for (int32_t len = 1; len <= 15; ++len) {
    code |= static_cast<int32_t>(bits(s, 1));
    if (s->ended) return -1;
    const int32_t count = t->count[len];
    // `first` is the lowest code of this length and `index` the number of shorter codes. With
    // lengths {1, 2, 2} and bits 1, 0: 1 - 0 is not below 1, so `index` becomes 1 and `first` 2;
    // then code 2 - 2 = 0 gives symbol[1].
    if (code - first < count) return t->symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// Must run before `n` bytes are written, and may move `out_pos`, so positions taken earlier no
// longer hold. With a flush routine, the expected total is checked before anything is delivered.
int32_t room(Ref* s, uint64_t n) {
  if (!s->flush) return s->out_cap - s->out_pos < n ? -2 : 0;
  if (s->flushed_total + s->out_pos + n > s->expected_total) return -2;
  if (s->out_pos + n <= s->out_cap) return 0;
  if (s->flush(s->flush_ctx, s->out + s->flushed_pos, s->out_pos - s->flushed_pos) != 0) return -15;
  // The last 32768 bytes stay as history, the farthest a distance can reach (24577 + 8191). They
  // have already been delivered, hence `flushed_pos` starts after them.
  std::memmove(s->out, s->out + s->out_pos - 32768, 32768);
  s->flushed_total += s->out_pos - 32768;
  s->out_pos = s->flushed_pos = 32768;
  return 0;
}

const uint16_t kLBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                             67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

int32_t codes(Ref* s, const Table* lit, const Table* dist) {
  for (;;) {
    const int32_t sym = decode(s, lit);
    if (sym < 0) return -10;
    if (sym < 256) {
      if (int32_t r = room(s, 1)) return r;
      s->out[s->out_pos++] = static_cast<uint8_t>(sym);
      continue;
    }
    if (sym == 256) return 0;
    if (sym >= 286) return -11;
    // Symbol 266 has base 13 and one extra bit, so it means a length of 13 or 14.
    const uint32_t len = kLBase[sym - 257] + bits(s, kLExtra[sym - 257]);
    const int32_t dsym = decode(s, dist);
    if (dsym < 0) return -10;
    if (dsym > 29) return -12;
    const uint64_t d = kDBase[dsym] + bits(s, kDExtra[dsym]);
    if (s->ended) return -10;
    if (d > s->flushed_total + s->out_pos) return -13;
    if (int32_t r = room(s, len)) return r;
    // Copying byte by byte matters when the source overlaps the target: distance 1 with length 5
    // repeats the last byte five times.
    for (uint32_t i = 0; i < len; ++i, ++s->out_pos) s->out[s->out_pos] = s->out[s->out_pos - d];
  }
}

int32_t stored(Ref* s) {
  // Stored data starts on a byte boundary: whole bytes read ahead go back to the input and the
  // remaining bits are dropped. In stream mode fewer than 8 bits are held here, so `in_pos` does
  // not move.
  s->in_pos -= static_cast<uint64_t>(s->bitcnt / 8);
  s->bitbuf = 0;
  s->bitcnt = 0;
  uint32_t b[4];
  for (auto& v : b) v = bits(s, 8);
  if (s->ended) return -10;
  uint64_t len = b[0] | b[1] << 8;
  // The length is followed by its complement: 05 00 FA FF passes as length 5.
  if ((b[2] | b[3] << 8) != (~len & 0xFFFF)) return -3;
  if (!s->refill && s->in_size - s->in_pos < len) return -10;
  while (len) {
    if (s->in_pos == s->in_size && !more_input(s)) return -10;
    uint64_t piece = s->in_size - s->in_pos < len ? s->in_size - s->in_pos : len;
    // Small pieces keep each request to `room` short, so the window slides only when nearly full.
    if (s->flush && piece > 256) piece = 256;
    if (int32_t r = room(s, piece)) return r;
    std::memcpy(s->out + s->out_pos, s->in + s->in_pos, piece);
    s->out_pos += piece;
    s->in_pos += piece;
    len -= piece;
  }
  return 0;
}

// An incomplete code is accepted only when it is a single code of length 1. An empty distance
// table also passes, which suits a block of literals alone.
bool usable(const Table* t, int32_t built, int32_t n) {
  return built == 0 || (built > 0 && n - t->count[0] == 1 && t->count[1] == 1);
}

int32_t dynamic(Ref* s) {
  static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const int32_t nlen = static_cast<int32_t>(bits(s, 5)) + 257;
  const int32_t ndist = static_cast<int32_t>(bits(s, 5)) + 1;
  const int32_t ncode = static_cast<int32_t>(bits(s, 4)) + 4;
  if (nlen > 286 || ndist > 30) return -4;
  uint8_t lengths[320] = {};
  for (int32_t i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<uint8_t>(bits(s, 3));
  if (s->ended) return -10;
  Table lencode, lit, dist;
  if (build(&lencode, lengths, 19) != 0) return -5;
  std::memset(lengths, 0, sizeof lengths);
  int32_t index = 0;
  // Literal and distance lengths form one list, so a repeat may run across the border between
  // them, but not past the end.
  while (index < nlen + ndist) {
    const int32_t sym = decode(s, &lencode);
    if (sym < 0) return -10;
    if (sym < 16) {
      lengths[index++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t len = 0;
    int32_t rep;
    if (sym == 16) {
      if (index == 0) return -6;
      len = lengths[index - 1];
      rep = 3 + static_cast<int32_t>(bits(s, 2));
    } else if (sym == 17) {
      rep = 3 + static_cast<int32_t>(bits(s, 3));
    } else {
      rep = 11 + static_cast<int32_t>(bits(s, 7));
    }
    if (s->ended) return -10;
    if (index + rep > nlen + ndist) return -6;
    while (rep--) lengths[index++] = len;
  }
  // Without a code for 256 the block could never end.
  if (lengths[256] == 0) return -9;
  if (!usable(&lit, build(&lit, lengths, nlen), nlen)) return -7;
  if (!usable(&dist, build(&dist, lengths + nlen, ndist), ndist)) return -8;
  return codes(s, &lit, &dist);
}

int32_t run(Ref* s) {
  for (;;) {
    const uint32_t last = bits(s, 1);
    const uint32_t type = bits(s, 2);
    if (s->ended) return -10;
    int32_t r;
    if (type == 0) {
      r = stored(s);
    } else if (type == 1) {
      uint8_t l[288];
      for (int32_t i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      Table lit, dist;
      build(&lit, l, 288);
      for (int32_t i = 0; i < 30; ++i) l[i] = 5;
      // Only 30 of the 32 five-bit codes are assigned, so this build reports an incomplete code;
      // the result is ignored.
      build(&dist, l, 30);
      r = codes(s, &lit, &dist);
    } else if (type == 2) {
      r = dynamic(s);
    } else {
      return -1;
    }
    if (r) return r;
    if (last) return 0;
  }
}

}  // namespace

// A null input counts as empty and a null output as having no room. `input_used` is set on failure
// too, without the whole bytes still held in `bitbuf`.
int32_t reference_inflate_buffer(const uint8_t* input, uint64_t input_size, uint8_t* output,
                                 uint64_t output_size, uint64_t* input_used) {
  Ref s;
  s.in = input;
  s.in_size = input ? input_size : 0;
  s.out = output;
  s.out_cap = output ? output_size : 0;
  int32_t r = run(&s);
  if (r == 0 && s.out_pos != output_size) r = -14;
  if (input_used) *input_used = s.in_pos - static_cast<uint64_t>(s.bitcnt / 8);
  return r;
}

int32_t reference_inflate_stream(InflateRefill refill, void* refill_context, InflateFlush flush,
                                 void* flush_context, uint8_t* output, uint64_t expected_size,
                                 uint64_t* input_used) {
  if (input_used) *input_used = 0;
  if (!flush && !output) return -2;
  Ref s;
  s.refill = refill;
  s.refill_ctx = refill_context;
  s.flush = flush;
  s.flush_ctx = flush_context;
  std::vector<uint8_t> window;
  if (flush) {
    window.resize(kInflateWindowBytes);
    s.out = window.data();
    s.out_cap = kInflateWindowBytes;
    s.expected_total = expected_size;
  } else {
    s.out = output;
    s.out_cap = expected_size;
  }
  int32_t r = run(&s);
  // Delivers what is left in the window after a good end. This comes before the size check, so a
  // stream that ends short still hands over its bytes before returning -14.
  if (r == 0 && flush && s.out_pos > s.flushed_pos &&
      flush(flush_context, s.out + s.flushed_pos, s.out_pos - s.flushed_pos) != 0) {
    r = -15;
  }
  if (r == 0 && s.flushed_total + s.out_pos != expected_size) r = -14;
  if (input_used) *input_used = s.in_taken + s.in_pos;
  return r;
}

// Pass 0 to start, or the previous result to continue: the inversions at entry and exit cancel
// between calls. Each byte is taken low nibble first.
uint32_t reference_crc32(uint32_t crc, const uint8_t* data, uint64_t length) {
  static const uint32_t nibble[16] = {
      0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
      0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};
  crc = ~crc;
  for (uint64_t i = 0; i < length; ++i) {
    crc ^= data[i];
    crc = (crc >> 4) ^ nibble[crc & 15];
    crc = (crc >> 4) ^ nibble[crc & 15];
  }
  return ~crc;
}
