// Raw DEFLATE decoding for the ZIP and PNG readers. A careful path reads the stream exactly as
// a byte-at-a-time, bit-by-bit decoder would (same refill calls, same flush points, same
// error codes); a table-driven fast path takes over whenever enough input and output room are
// at hand that it cannot behave differently.
#include "formats/inflate.h"

#include <cstring>

#include "formats/deflate_tables.h"
#include "host/host_api.h"

namespace {

// Entry of HuffmanTable.fast:
//   bits 0-3   bits the code takes (the whole code length, also in second-level entries)
//   bits 4-7   extra bits after the code (lengths, distances), or a link's second-level bits
//   bits 8-10  kind
//   bits 11-15 code and extra bits together (decoded entries only)
//   bits 16-31 value: literal or code-length symbol, base length or distance, link offset
enum EntryKind : uint32_t {
  kKindLiteral = 0,  // literal byte, or a code-length symbol
  kKindBase = 1,     // length or distance: base + extra bits
  kKindEnd = 2,      // end of block
  kKindLink = 3,     // continue in a second-level table
  kKindBad = 4,      // a symbol that exists in the code but not in DEFLATE (286, 287, 30, 31)
  kKindNone = 5,     // no code of a length the table covers starts here
};

enum TableKind { kCodeLengths, kLiteralLengths, kDistances };

constexpr uint32_t entry(uint32_t bits, uint32_t extra, uint32_t kind, uint32_t value) {
  return bits | extra << 4 | kind << 8 | value << 16;
}
constexpr uint32_t entry_bits(uint32_t e) { return e & 15; }
constexpr uint32_t entry_extra(uint32_t e) { return (e >> 4) & 15; }
constexpr uint32_t entry_kind(uint32_t e) { return (e >> 8) & 7; }
constexpr uint32_t entry_total(uint32_t e) { return (e >> 11) & 31; }
constexpr uint32_t entry_value(uint32_t e) { return e >> 16; }

constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                          11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr uint32_t kHistoryBytes = 32768;

// What a decoded symbol means, in the fast table's entry form (bit count left 0).
uint32_t symbol_entry(TableKind kind, uint32_t symbol) {
  if (kind == kCodeLengths) return entry(0, 0, kKindLiteral, symbol);
  if (kind == kLiteralLengths) {
    if (symbol < 256) return entry(0, 0, kKindLiteral, symbol);
    if (symbol == 256) return entry(0, 0, kKindEnd, 256);
    if (symbol <= 285) {
      return entry(0, kDeflateLengthExtra[symbol - 257], kKindBase, kDeflateLengthBase[symbol - 257]);
    }
    return entry(0, 0, kKindBad, symbol);
  }
  if (symbol < 30) return entry(0, kDeflateDistanceExtra[symbol], kKindBase, kDeflateDistanceBase[symbol]);
  return entry(0, 0, kKindBad, symbol);
}

// The code of `length` bits (1 to 15) with its bits in reading order, from two byte look-ups.
struct ByteReversal {
  uint8_t reversed[256];
  constexpr ByteReversal() : reversed() {
    for (uint32_t i = 0; i < 256; ++i) reversed[i] = static_cast<uint8_t>(deflate_reverse_bits(i, 8));
  }
};
constexpr ByteReversal kByteReversal;
inline uint32_t reversed_code(uint32_t code, int32_t length) {
  const uint32_t r16 = uint32_t{kByteReversal.reversed[code & 255]} << 8 | kByteReversal.reversed[(code >> 8) & 255];
  return r16 >> (16 - length);
}

// Builds a canonical code from its lengths. Returns what remains of the code space after the
// last length: 0 complete, positive incomplete, negative over-subscribed (the table is then
// unusable). Codes the fast table cannot hold are left as kKindNone there; the decoder then
// falls back to the counts and sorted symbols, which always decode exactly.
// The first level is as wide as the longest code up to a limit per kind: a block of short codes
// (barely compressible data: literals of 7 and 8 bits) then fills a quarter of the entries, and
// a complete code that fits the first level writes every entry of it once and nothing else.
int32_t huffman_build(HuffmanTable* t, const uint8_t* lengths, int32_t n, TableKind kind) {
  std::memset(t->count, 0, sizeof t->count);
  for (int32_t i = 0; i < n; ++i) t->count[lengths[i]]++;
  int32_t longest_code = 15;
  while (longest_code > 0 && t->count[longest_code] == 0) --longest_code;
  const int32_t widest = kind == kLiteralLengths ? 10 : kind == kDistances ? 8 : 7;
  t->root_bits = longest_code < 1 ? 1 : longest_code < widest ? longest_code : widest;
  const uint32_t root_size = 1u << t->root_bits;
  const auto clear_root = [t, root_size] {
    for (uint32_t i = 0; i < root_size; ++i) t->fast[i] = entry(0, 0, kKindNone, 0);
    std::memset(t->root_code_bits, 0, root_size);
  };
  if (t->count[0] == n) {
    clear_root();
    return 0;
  }

  int32_t left = 1;
  for (int32_t len = 1; len <= 15; ++len) {
    left = left * 2 - t->count[len];
    if (left < 0) {
      clear_root();
      return left;
    }
  }
  const int32_t root_bits = t->root_bits;
  const bool second_level = longest_code > root_bits;
  // A root index no code reaches (an incomplete code), or one whose longer codes find no room
  // for their table, must read as no code.
  if (left != 0 || second_level) clear_root();
  int16_t offsets[16];
  offsets[1] = 0;
  for (int32_t len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + t->count[len];
  for (int32_t i = 0; i < n; ++i) {
    if (lengths[i] != 0) t->symbol[offsets[lengths[i]]++] = static_cast<int16_t>(i);
  }

  // Second-level tables: one per root index that starts codes longer than the root, sized by
  // the longest of them. Codes come in canonical order, so a root index's codes are adjacent.
  uint8_t longest[1024];
  uint32_t code = 0;
  int32_t index = 0;
  if (second_level) {
    std::memset(longest, 0, root_size);
    for (int32_t len = 1; len <= 15; ++len) {
      for (int32_t k = 0; k < t->count[len]; ++k, ++code, ++index) {
        if (len <= root_bits) continue;
        const uint32_t root = reversed_code(code, len) & (root_size - 1);
        if (longest[root] < len) longest[root] = static_cast<uint8_t>(len);
      }
      code <<= 1;
    }
    uint32_t next_free = root_size;
    for (uint32_t root = 0; root < root_size; ++root) {
      if (longest[root] == 0) continue;
      const uint32_t sub_bits = longest[root] - root_bits;
      if (next_free + (1u << sub_bits) > static_cast<uint32_t>(kInflateFastEntries)) {
        longest[root] = 0;  // stays kKindNone: decoded bit by bit
        continue;
      }
      t->fast[root] = entry(root_bits, sub_bits, kKindLink, next_free);
      for (uint32_t i = 0; i < (1u << sub_bits); ++i) t->fast[next_free + i] = entry(0, 0, kKindNone, 0);
      next_free += 1u << sub_bits;
    }
  }

  code = 0;
  index = 0;
  for (int32_t len = 1; len <= 15; ++len) {
    for (int32_t k = 0; k < t->count[len]; ++k, ++code, ++index) {
      uint32_t e = symbol_entry(kind, static_cast<uint32_t>(t->symbol[index])) | len;
      e |= (len + entry_extra(e)) << 11;
      const uint32_t rev = reversed_code(code, len);
      if (len <= root_bits) {
        for (uint32_t i = rev; i < root_size; i += 1u << len) t->fast[i] = e;
        continue;
      }
      const uint32_t root = rev & (root_size - 1);
      if (longest[root] == 0) continue;
      const uint32_t link = t->fast[root];
      const uint32_t sub_size = 1u << entry_extra(link);
      for (uint32_t i = rev >> root_bits; i < sub_size; i += 1u << (len - root_bits)) {
        t->fast[entry_value(link) + i] = e;
      }
    }
    code <<= 1;
  }
  if (kind == kLiteralLengths) {
    for (uint32_t i = 0; i < root_size; ++i) t->root_code_bits[i] = static_cast<uint8_t>(entry_bits(t->fast[i]));
  }
  return left;
}

// The fast-table entry for the code at the bottom of `bits`: kKindNone when it is not there.
inline uint32_t table_lookup(const HuffmanTable* t, uint64_t bits) {
  uint32_t e = t->fast[bits & ((1u << t->root_bits) - 1)];
  if (entry_kind(e) == kKindLink) {
    e = t->fast[entry_value(e) + ((bits >> t->root_bits) & ((1u << entry_extra(e)) - 1))];
  }
  return e;
}

struct FixedTables {
  HuffmanTable literal;
  HuffmanTable distance;
  FixedTables() {
    uint8_t lengths[288];
    for (int32_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    huffman_build(&literal, lengths, 288, kLiteralLengths);
    for (int32_t i = 0; i < 30; ++i) lengths[i] = 5;
    huffman_build(&distance, lengths, 30, kDistances);
  }
};

const FixedTables& fixed_tables() {
  static const FixedTables tables;
  return tables;
}

struct DynamicTables {
  HuffmanTable literal;
  HuffmanTable distance;
  HuffmanTable code_lengths;
};

// --- Input -------------------------------------------------------------------------------

// Returns whole bytes held in the bit buffer to the input, so the position is exactly that of
// a reader that takes bytes only as it needs them. Only the fast path and table peeks take
// bytes ahead, and only from the current input buffer, so those always go back; bytes of an
// earlier buffer (held when a refill found the input ended) stay held, as they would there.
inline void give_back(InflateState* s) {
  uint64_t whole = static_cast<uint32_t>(s->bit_count) >> 3;
  if (whole > s->input_position) whole = s->input_position;
  s->input_position -= whole;
  s->bit_count -= static_cast<int32_t>(whole * 8);
  s->bit_buffer &= (uint64_t{1} << s->bit_count) - 1;
}

// Takes the next input buffer; false when there is none (the input has then ended for good).
bool next_input(InflateState* s) {
  if (s->input_ended) return false;
  if (s->refill != nullptr) {
    s->input_taken += s->input_size;
    const uint8_t* p = nullptr;
    uint64_t n = 0;
    if (s->refill(s->refill_context, &p, &n) == 0 && p != nullptr && n != 0) {
      s->input = p;
      s->input_size = n;
      s->input_position = 0;
      return true;
    }
    s->input = nullptr;
    s->input_size = 0;
    s->input_position = 0;
  }
  s->input_ended = 1;
  return false;
}

// Reads n bits (n <= 16). When the input ends first, the bits held stay and the answer is 0.
uint32_t read_bits(InflateState* s, int32_t n) {
  while (s->bit_count < n) {
    if (s->input_position == s->input_size && !next_input(s)) return 0;
    s->bit_buffer |= uint64_t{s->input[s->input_position++]} << s->bit_count;
    s->bit_count += 8;
  }
  const uint32_t v = static_cast<uint32_t>(s->bit_buffer & ((uint64_t{1} << n) - 1));
  s->bit_buffer >>= n;
  s->bit_count -= n;
  return v;
}

// Tops the bit buffer up from the current input buffer only (never refilling).
inline void peek_fill(InflateState* s) {
  while (s->bit_count <= 56 && s->input_position < s->input_size) {
    s->bit_buffer |= uint64_t{s->input[s->input_position++]} << s->bit_count;
    s->bit_count += 8;
  }
}

// Canonical decode one bit at a time; -1 when nothing matches within 15 bits or input ends.
int32_t decode_bit_by_bit(InflateState* s, const HuffmanTable* t) {
  int32_t code = 0, first = 0, index = 0;
  for (int32_t len = 1; len <= 15; ++len) {
    code |= static_cast<int32_t>(read_bits(s, 1));
    if (s->input_ended) return -1;
    const int32_t count = t->count[len];
    if (code - first < count) return t->symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

// Decodes one symbol into entry form. The table answers when the whole code is already at
// hand in the current input buffer; otherwise the bit-by-bit decode reads (and refills) as
// far as the code needs, exactly as the table would have.
bool decode_symbol(InflateState* s, const HuffmanTable* t, TableKind kind, uint32_t* out) {
  peek_fill(s);
  const uint32_t e = table_lookup(t, s->bit_buffer);
  const uint32_t k = entry_kind(e);
  if (k != kKindNone && k != kKindLink && static_cast<int32_t>(entry_bits(e)) <= s->bit_count) {
    s->bit_buffer >>= entry_bits(e);
    s->bit_count -= static_cast<int32_t>(entry_bits(e));
    give_back(s);
    *out = e;
    return true;
  }
  give_back(s);
  const int32_t symbol = decode_bit_by_bit(s, t);
  if (symbol < 0) return false;
  *out = symbol_entry(kind, static_cast<uint32_t>(symbol));
  return true;
}

// --- Output ------------------------------------------------------------------------------

int32_t make_room(InflateState* s, uint64_t n) {
  if (s->flush == nullptr) {
    return s->output_capacity - s->output_position < n ? kInflateNoRoom : kInflateOk;
  }
  if (n > s->expected_total - s->flushed_total - s->output_position) return kInflateNoRoom;
  if (s->output_position + n <= s->output_capacity) return kInflateOk;
  if (s->flush(s->flush_context, s->output + s->flushed_position,
               s->output_position - s->flushed_position) != 0) {
    return kInflateFlushFailed;
  }
  std::memmove(s->output, s->output + s->output_position - kHistoryBytes, kHistoryBytes);
  s->flushed_total += s->output_position - kHistoryBytes;
  s->output_position = kHistoryBytes;
  s->flushed_position = kHistoryBytes;
  return kInflateOk;
}

// Little-endian word moves: the pattern code below shifts bytes by their position in a word.
inline uint64_t get8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}
inline void put8(uint8_t* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  std::memcpy(p, &v, 8);
}
inline uint32_t get4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}
inline void put4(uint8_t* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  std::memcpy(p, &v, 4);
}

// kPhase[d][k] is k mod d, for the short periods of overlapping matches.
constexpr uint8_t kPhase[8][8] = {{0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1},
                                  {0, 1, 2, 0, 1, 2, 0, 1}, {0, 1, 2, 3, 0, 1, 2, 3},
                                  {0, 1, 2, 3, 4, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 0, 1},
                                  {0, 1, 2, 3, 4, 5, 6, 0}};
// kStep[d] is the largest multiple of d that is at most 8.
constexpr uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};

// Copies a match of `length` bytes (3 to 258) from `distance` back within the buffer at `base`; overlapping copies repeat
// the pattern. Writes exactly `length` bytes and reads none after them. Every path is a few
// word moves, with no call, so the decode loop keeps its state in registers.
inline void copy_match(const uint8_t* base, uint8_t* dst, uint64_t distance, uint32_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    if (length >= 8) {
      uint8_t* const end = dst + length;
      // A source a whole chunk back: four words at a time, all loaded before any is stored.
      if (distance >= 32) {
        while (dst + 32 <= end) {
          const uint64_t a = get8(src), b = get8(src + 8), c = get8(src + 16), e = get8(src + 24);
          put8(dst, a);
          put8(dst + 8, b);
          put8(dst + 16, c);
          put8(dst + 24, e);
          dst += 32;
          src += 32;
        }
        if (dst + 8 > end) {
          if (dst != end) put8(end - 8, get8(end - 8 - distance));
          return;
        }
      }
      do {
        put8(dst, get8(src));
        dst += 8;
        src += 8;
      } while (dst + 8 <= end);
      // The tail re-copies a few final bytes; they lie before the destination, so are final.
      if (dst != end) put8(end - 8, get8(end - 8 - distance));
      return;
    }
    // Source and destination are apart by more than the length: two overlapping moves.
    if (length >= 4) {
      const uint32_t head = get4(src), tail = get4(src + length - 4);
      put4(dst, head);
      put4(dst + length - 4, tail);
      return;
    }
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    return;
  }
  // A period shorter than a word: spread the `distance` bytes before dst over a word, which
  // then holds the first eight bytes of the match; store it at every multiple of the period
  // that still fits. The last store takes the pattern at its own phase, built in a register
  // (bytes past the word repeat those a whole number of periods before them).
  const uint32_t d = static_cast<uint32_t>(distance);
  uint64_t w;
  if (dst - base >= 8) {
    w = get8(dst - 8) >> (64 - 8 * d);
  } else {
    uint8_t seed[8] = {};
    for (uint32_t i = 0; i < d; ++i) seed[i] = src[i];
    w = get8(seed);
  }
  for (uint32_t span = d; span < 8; span *= 2) w |= w << (8 * span);
  if (length >= 8) {
    const uint32_t step = kStep[d];
    uint32_t i = 0;
    do {
      put8(dst + i, w);
      i += step;
    } while (i + 8 <= length);
    const uint32_t phase = kPhase[d][length - 8 - (i - step)];
    const uint64_t shifted = phase == 0 ? w : w >> (8 * phase) | w << (8 * (step - phase));
    put8(dst + length - 8, shifted);
    return;
  }
  if (length >= 4) {
    put4(dst, static_cast<uint32_t>(w));
    put4(dst + length - 4, static_cast<uint32_t>(w >> (8 * (length - 4))));
    return;
  }
  dst[0] = static_cast<uint8_t>(w);
  dst[1] = static_cast<uint8_t>(w >> 8);
  dst[2] = static_cast<uint8_t>(w >> 16);
}

// A match of 3 to 8 bytes with at least 8 bytes of room from dst: one word store that puts back
// the bytes after the match as they are, so nothing past the match changes.
inline void copy_short_match(const uint8_t* base, uint8_t* dst, uint64_t distance, uint32_t length) {
  uint64_t w;
  if (distance >= 8) {
    w = get8(dst - distance);
  } else if (dst - base >= 8) {
    const uint32_t d = static_cast<uint32_t>(distance);
    w = get8(dst - 8) >> (64 - 8 * d);
    for (uint32_t span = d; span < 8; span *= 2) w |= w << (8 * span);
  } else {
    copy_match(base, dst, distance, length);
    return;
  }
  const uint64_t keep = ~uint64_t{0} << (8 * length - 1) << 1;
  put8(dst, (w & ~keep) | (get8(dst) & keep));
}

// --- Blocks ------------------------------------------------------------------------------

// Decodes symbols while at least 8 input bytes remain in the current buffer, so nothing here
// can refill or run out. A symbol is taken only when its output fits without flushing or
// passing the expected total; that symbol, and anything else out of the ordinary, is left
// untouched for the careful path, which flushes or fails exactly where it must.
// Returns true when the end of the block was decoded.
bool fast_symbols(InflateState* s, const HuffmanTable* lit, const HuffmanTable* dist) {
  if (s->input_size - s->input_position < 8) return false;
  uint64_t out_end = s->output_capacity;
  if (s->flush != nullptr) {
    const uint64_t allowed = s->expected_total - s->flushed_total;
    if (allowed < out_end) out_end = allowed;
  }
  uint64_t pos = s->output_position;
  if (pos >= out_end) return false;

  uint8_t* const out = s->output;
  const uint8_t* in = s->input + s->input_position;
  const uint8_t* const in_last = s->input + s->input_size - 8;
  uint64_t bb = s->bit_buffer;
  uint32_t bc = static_cast<uint32_t>(s->bit_count);
  const uint64_t back_limit = s->flushed_total;
  const uint32_t lit_mask = (1u << lit->root_bits) - 1;
  const uint8_t* const lit_bits = lit->root_code_bits;
  const uint32_t dist_mask = (1u << dist->root_bits) - 1;
  bool end_of_block = false;

  // `e` is always the first-level entry of the bits at the bottom of bb, looked up as soon as
  // the previous symbol's bits are gone, so the table load overlaps the work still pending
  // (the literal store, the refill, the match copy). Bits above bit_count are zero or a copy
  // of the next input byte, and every lookup is made with at least 15 bits held, so it sees
  // exactly what it would after a refill.
  // `n` is the same entry's bit count from the byte table beside it: a run of literals waits on
  // that load alone, which takes a cycle less than the entry's (a byte index needs no scaling),
  // while the entry, read at the same time, only decides branches and gives the byte.
  bb |= get8(in) << bc;
  in += (63 - bc) >> 3;
  bc |= 56;
  uint32_t e = lit->fast[bb & lit_mask];
  uint32_t n = lit_bits[bb & lit_mask];
  while (in <= in_last) {
    bb |= get8(in) << bc;
    in += (63 - bc) >> 3;
    bc |= 56;
    if (entry_kind(e) == kKindLink) [[unlikely]] {
      e = lit->fast[entry_value(e) + ((bb >> lit->root_bits) & ((1u << entry_extra(e)) - 1))];
      n = entry_bits(e);
    }
    const uint32_t kind = entry_kind(e);
    if (kind == kKindLiteral) {
      if (pos == out_end) break;
      bb >>= n;
      bc -= n;
      out[pos++] = static_cast<uint8_t>(entry_value(e));
      // A second and a third literal fit in the bits left (at least 41, then 26) without another
      // load. After the third at least 11 bits are left: enough for a first-level look-up, and a
      // link's second level is only followed after the refill at the top of the loop.
      e = lit->fast[bb & lit_mask];
      n = lit_bits[bb & lit_mask];
      if (entry_kind(e) == kKindLiteral && pos != out_end) {
        bb >>= n;
        bc -= n;
        out[pos++] = static_cast<uint8_t>(entry_value(e));
        e = lit->fast[bb & lit_mask];  // at least 26 bits left
        n = lit_bits[bb & lit_mask];
        if (entry_kind(e) == kKindLiteral && pos != out_end) {
          bb >>= n;
          bc -= n;
          out[pos++] = static_cast<uint8_t>(entry_value(e));
          e = lit->fast[bb & lit_mask];
          n = lit_bits[bb & lit_mask];
        }
      }
      continue;
    }
    if (kind == kKindEnd) {
      bb >>= entry_bits(e);
      bc -= entry_bits(e);
      end_of_block = true;
      break;
    }
    if (kind != kKindBase) break;
    const uint64_t saved_bb = bb;
    const uint32_t saved_bc = bc;
    // One shift past the code and its extra bits, so the distance look-up waits on one step.
    const uint32_t length =
        entry_value(e) + static_cast<uint32_t>((bb >> entry_bits(e)) & ((1u << entry_extra(e)) - 1));
    bb >>= entry_total(e);
    bc -= entry_total(e);

    uint32_t d = dist->fast[bb & dist_mask];
    if (entry_kind(d) == kKindLink) {
      d = dist->fast[entry_value(d) + ((bb >> dist->root_bits) & ((1u << entry_extra(d)) - 1))];
    }
    if (entry_kind(d) != kKindBase) {
      bb = saved_bb;
      bc = saved_bc;
      break;
    }
    const uint32_t distance =
        entry_value(d) + static_cast<uint32_t>((bb >> entry_bits(d)) & ((1u << entry_extra(d)) - 1));
    bb >>= entry_total(d);
    bc -= entry_total(d);
    if (distance > back_limit + pos || length > out_end - pos) {
      bb = saved_bb;
      bc = saved_bc;
      break;
    }
    // At least 8 bits may be left: refill before the next lookup, which then runs during the copy.
    if (in > in_last) {
      copy_match(out, out + pos, distance, length);
      pos += length;
      break;
    }
    bb |= get8(in) << bc;
    in += (63 - bc) >> 3;
    bc |= 56;
    e = lit->fast[bb & lit_mask];
    n = lit_bits[bb & lit_mask];
    if (length <= 8 && out_end - pos >= 8) {
      copy_short_match(out, out + pos, distance, length);
    } else {
      copy_match(out, out + pos, distance, length);
    }
    pos += length;
  }

  s->output_position = pos;
  s->input_position = static_cast<uint64_t>(in - s->input);
  s->bit_buffer = bb;
  s->bit_count = static_cast<int32_t>(bc);
  give_back(s);
  return end_of_block;
}

// One symbol (a literal, a match or the end of the block), read with the careful primitives.
int32_t careful_symbol(InflateState* s, const HuffmanTable* lit, const HuffmanTable* dist,
                       bool* end_of_block) {
  uint32_t e;
  if (!decode_symbol(s, lit, kLiteralLengths, &e)) return kInflateInputEnded;
  switch (entry_kind(e)) {
    case kKindLiteral: {
      const int32_t r = make_room(s, 1);
      if (r != kInflateOk) return r;
      s->output[s->output_position++] = static_cast<uint8_t>(entry_value(e));
      return kInflateOk;
    }
    case kKindEnd:
      *end_of_block = true;
      return kInflateOk;
    case kKindBase:
      break;
    default:
      return kInflateBadLiteralSymbol;
  }
  const uint32_t length = entry_value(e) + read_bits(s, static_cast<int32_t>(entry_extra(e)));
  uint32_t d;
  if (!decode_symbol(s, dist, kDistances, &d)) return kInflateInputEnded;
  if (entry_kind(d) != kKindBase) return kInflateBadDistanceSymbol;
  const uint32_t distance = entry_value(d) + read_bits(s, static_cast<int32_t>(entry_extra(d)));
  if (s->input_ended) return kInflateInputEnded;
  if (distance > s->flushed_total + s->output_position) return kInflateDistanceTooFar;
  const int32_t r = make_room(s, length);
  if (r != kInflateOk) return r;
  copy_match(s->output, s->output + s->output_position, distance, length);
  s->output_position += length;
  return kInflateOk;
}

int32_t block_symbols(InflateState* s, const HuffmanTable* lit, const HuffmanTable* dist) {
  bool end_of_block = false;
  for (;;) {
    if (fast_symbols(s, lit, dist)) return kInflateOk;
    const int32_t r = careful_symbol(s, lit, dist, &end_of_block);
    if (r != kInflateOk) return r;
    if (end_of_block) return kInflateOk;
  }
}

int32_t stored_block(InflateState* s) {
  give_back(s);
  s->bit_buffer = 0;
  s->bit_count = 0;
  uint32_t header[4];
  for (uint32_t& b : header) b = read_bits(s, 8);
  if (s->input_ended) return kInflateInputEnded;
  uint64_t length = header[0] | header[1] << 8;
  const uint32_t complement = header[2] | header[3] << 8;
  if (complement != (~length & 0xFFFF)) return kInflateStoredLength;
  if (s->refill == nullptr && s->input_size - s->input_position < length) return kInflateInputEnded;
  while (length != 0) {
    if (s->input_position == s->input_size && !next_input(s)) return kInflateInputEnded;
    uint64_t piece = s->input_size - s->input_position;
    if (piece > length) piece = length;
    if (s->flush != nullptr && piece > 256) piece = 256;
    const int32_t r = make_room(s, piece);
    if (r != kInflateOk) return r;
    std::memcpy(s->output + s->output_position, s->input + s->input_position, piece);
    s->output_position += piece;
    s->input_position += piece;
    length -= piece;
  }
  return kInflateOk;
}

// Accepts a built code: complete, or the one incomplete form allowed, a single code of length 1.
bool code_usable(const HuffmanTable* t, int32_t built, int32_t n) {
  if (built < 0) return false;
  if (built == 0) return true;
  return n - t->count[0] == 1 && t->count[1] == 1;
}

int32_t dynamic_block(InflateState* s, DynamicTables* t) {
  const int32_t literal_count = static_cast<int32_t>(read_bits(s, 5)) + 257;
  const int32_t distance_count = static_cast<int32_t>(read_bits(s, 5)) + 1;
  const int32_t code_count = static_cast<int32_t>(read_bits(s, 4)) + 4;
  if (literal_count > 286 || distance_count > 30) return kInflateTooManyCodes;

  uint8_t lengths[320] = {};
  for (int32_t i = 0; i < code_count; ++i) {
    lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(read_bits(s, 3));
  }
  if (s->input_ended) return kInflateInputEnded;
  if (huffman_build(&t->code_lengths, lengths, 19, kCodeLengths) != 0) return kInflateCodeLengthCode;

  const int32_t total = literal_count + distance_count;
  std::memset(lengths, 0, sizeof lengths);
  int32_t index = 0;
  while (index < total) {
    uint32_t e;
    if (!decode_symbol(s, &t->code_lengths, kCodeLengths, &e)) return kInflateInputEnded;
    const uint32_t symbol = entry_value(e);
    if (symbol < 16) {
      lengths[index++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t length = 0;
    int32_t repeat;
    if (symbol == 16) {
      if (index == 0) return kInflateBadRepeat;
      length = lengths[index - 1];
      repeat = 3 + static_cast<int32_t>(read_bits(s, 2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int32_t>(read_bits(s, 3));
    } else {
      repeat = 11 + static_cast<int32_t>(read_bits(s, 7));
    }
    if (s->input_ended) return kInflateInputEnded;
    if (index + repeat > total) return kInflateBadRepeat;
    while (repeat-- > 0) lengths[index++] = length;
  }
  if (lengths[256] == 0) return kInflateNoEndOfBlock;
  int32_t built = huffman_build(&t->literal, lengths, literal_count, kLiteralLengths);
  if (!code_usable(&t->literal, built, literal_count)) return kInflateLiteralLengths;
  built = huffman_build(&t->distance, lengths + literal_count, distance_count, kDistances);
  if (!code_usable(&t->distance, built, distance_count)) return kInflateDistanceLengths;
  return block_symbols(s, &t->literal, &t->distance);
}

int32_t inflate_blocks(InflateState* s) {
  DynamicTables tables;
  for (;;) {
    const uint32_t last = read_bits(s, 1);
    const uint32_t type = read_bits(s, 2);
    if (s->input_ended) return kInflateInputEnded;
    int32_t r;
    if (type == 0) {
      r = stored_block(s);
    } else if (type == 1) {
      const FixedTables& fixed = fixed_tables();
      r = block_symbols(s, &fixed.literal, &fixed.distance);
    } else if (type == 2) {
      r = dynamic_block(s, &tables);
    } else {
      return kInflateBadBlockType;
    }
    if (r != kInflateOk) return r;
    if (last) return kInflateOk;
  }
}

uint64_t input_used(InflateState* s) {
  give_back(s);
  return s->input_taken + s->input_position;
}

}  // namespace

int32_t inflate_buffer64(const uint8_t* input, uint64_t input_size, uint8_t* output,
                         uint64_t output_size, uint64_t* input_used_out) {
  InflateState s{};
  s.input = input;
  s.input_size = input != nullptr ? input_size : 0;
  s.output = output;
  s.output_capacity = output != nullptr ? output_size : 0;
  int32_t r = inflate_blocks(&s);
  if (r == kInflateOk && s.output_position != output_size) r = kInflateWrongSize;
  if (input_used_out != nullptr) *input_used_out = input_used(&s);
  return r;
}

int32_t inflate_buffer(const uint8_t* input, uint32_t input_size, uint8_t* output,
                       uint32_t output_size, uint32_t* input_used_out) {
  uint64_t used = 0;
  const int32_t r = inflate_buffer64(input, input_size, output, output_size, &used);
  if (input_used_out != nullptr) *input_used_out = static_cast<uint32_t>(used);
  return r;
}

int32_t inflate_stream(InflateRefill refill, void* refill_context, InflateFlush flush,
                       void* flush_context, uint8_t* output, uint64_t expected_size,
                       uint64_t* input_used_out) {
  if (input_used_out != nullptr) *input_used_out = 0;
  if (flush == nullptr && output == nullptr) return kInflateNoRoom;
  InflateState s{};
  s.refill = refill;
  s.refill_context = refill_context;
  s.flush = flush;
  s.flush_context = flush_context;
  uint8_t* window = nullptr;
  if (flush != nullptr) {
    const uint64_t capacity = expected_size < kInflateWindowBytes ? (expected_size > 0 ? expected_size : 1)
                                                                  : kInflateWindowBytes;
    window = static_cast<uint8_t*>(host_calloc(capacity));
    s.output = window;
    s.output_capacity = capacity;
    s.expected_total = expected_size;
  } else {
    s.output = output;
    s.output_capacity = expected_size;
  }
  int32_t r = inflate_blocks(&s);
  if (r == kInflateOk && flush != nullptr && s.output_position > s.flushed_position) {
    if (flush(flush_context, window + s.flushed_position, s.output_position - s.flushed_position) != 0) {
      r = kInflateFlushFailed;
    }
  }
  if (r == kInflateOk && s.flushed_total + s.output_position != expected_size) r = kInflateWrongSize;
  if (input_used_out != nullptr) *input_used_out = input_used(&s);
  host_free(window);
  return r;
}
