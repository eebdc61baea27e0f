// The writer's zlib compressor: one last DEFLATE block of fixed Huffman codes, matches from a
// 3-byte hash with chains of earlier positions (48 candidates, 32 KiB window, no lazy
// matching). Simple and fast rather than small; the exact bytes follow from these choices.
#include <cstring>

#include "formats/deflate_tables.h"
#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

constexpr int32_t kWindow = 32768;
constexpr int32_t kMaxDistance = 32767;
constexpr int32_t kMaxMatch = 258;
constexpr int32_t kChainCandidates = 48;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // a table entry that holds no position

// Per-count and per-distance lookups built from the DEFLATE tables (the "largest index whose
// base is at most the value" of each), so the hot loop does no search.
struct Tables {
  uint8_t length_index[kMaxMatch + 1];
  uint8_t distance_index_low[257];   // distances 1-256
  uint8_t distance_index_high[256];  // distances 257-32,768 by (distance - 1) >> 7
  uint16_t literal_code[256];        // fixed codes bit-reversed, ready to go out lowest bit first
  uint8_t literal_bits[256];
  uint16_t length_code[29];
  uint8_t length_bits[29];
  uint8_t distance_code[30];
};

constexpr int32_t largest_index_at_most(const uint16_t* bases, int32_t count, uint32_t value) {
  int32_t index = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (bases[i] <= value) index = i;
  }
  return index;
}

constexpr Tables make_tables() {
  Tables t{};
  for (uint32_t n = 3; n <= kMaxMatch; ++n) {
    t.length_index[n] = static_cast<uint8_t>(largest_index_at_most(kDeflateLengthBase, 29, n));
  }
  for (uint32_t d = 1; d <= 256; ++d) {
    t.distance_index_low[d] = static_cast<uint8_t>(largest_index_at_most(kDeflateDistanceBase, 30, d));
  }
  // Above 256 every distance base is 1 more than a multiple of 128, so the index is constant
  // over each run of 128 distances.
  for (uint32_t k = 2; k < 256; ++k) {
    t.distance_index_high[k] = static_cast<uint8_t>(largest_index_at_most(kDeflateDistanceBase, 30, k * 128 + 1));
  }
  for (uint32_t v = 0; v < 256; ++v) {
    if (v < 144) {
      t.literal_code[v] = static_cast<uint16_t>(deflate_reverse_bits(0x30 + v, 8));
      t.literal_bits[v] = 8;
    } else {
      t.literal_code[v] = static_cast<uint16_t>(deflate_reverse_bits(0x190 + (v - 144), 9));
      t.literal_bits[v] = 9;
    }
  }
  for (uint32_t i = 0; i < 29; ++i) {
    uint32_t symbol = 257 + i;
    if (symbol < 280) {
      t.length_code[i] = static_cast<uint16_t>(deflate_reverse_bits(symbol - 256, 7));
      t.length_bits[i] = 7;
    } else {
      t.length_code[i] = static_cast<uint16_t>(deflate_reverse_bits(0xC0 + (symbol - 280), 8));
      t.length_bits[i] = 8;
    }
  }
  for (uint32_t i = 0; i < 30; ++i) t.distance_code[i] = static_cast<uint8_t>(deflate_reverse_bits(i, 5));
  return t;
}

constexpr Tables kPngWriteDeflateTables = make_tables();

void grow(BitWriter* w, uint64_t need) {
  if (w->length + need <= w->capacity) return;
  uint64_t capacity = w->capacity;
  while (w->length + need > capacity) capacity = capacity * 2 + 4096;
  auto* bytes = static_cast<uint8_t*>(host_calloc(capacity));
  if (w->length > 0) std::memcpy(bytes, w->bytes, w->length);
  host_free(w->bytes);
  w->bytes = bytes;
  w->capacity = capacity;
}

inline void put_bits(BitWriter* w, uint32_t value, int32_t n) {
  w->bits |= (value & ((1u << n) - 1)) << w->bit_count;
  w->bit_count += n;
  if (w->bit_count >= 8) {
    grow(w, 4);
    while (w->bit_count >= 8) {
      w->bytes[w->length++] = static_cast<uint8_t>(w->bits);
      w->bits >>= 8;
      w->bit_count -= 8;
    }
  }
}

inline uint32_t hash3(const uint8_t* p) { return ((((uint32_t{p[0]} << 5) ^ p[1]) << 5) ^ p[2]) & 0x7FFFu; }

// Equal bytes of a and b, at most limit.
inline int32_t match_length(const uint8_t* a, const uint8_t* b, int32_t limit) {
  int32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

void bit_put_code(BitWriter* writer, uint32_t code, int32_t n) {
  put_bits(writer, deflate_reverse_bits(code, n), n);
}

void bit_put_bits(BitWriter* writer, uint32_t value, int32_t n) { put_bits(writer, value, n); }

uint8_t* deflate_fixed(const uint8_t* data, uint64_t length, uint64_t* length_out) {
  const Tables& t = kPngWriteDeflateTables;
  BitWriter w{};
  grow(&w, length / 4 + 64);
  w.bytes[0] = 0x78;
  w.bytes[1] = 0x01;
  w.length = 2;
  put_bits(&w, 1, 1);  // last block
  put_bits(&w, 1, 2);  // fixed Huffman codes

  auto* head = static_cast<uint32_t*>(host_calloc(kWindow * sizeof(uint32_t)));
  auto* chain = static_cast<uint32_t*>(host_calloc(kWindow * sizeof(uint32_t)));
  std::memset(head, 0xFF, kWindow * sizeof(uint32_t));

  // Table entries are 4-byte positions, so only the first 4 GiB less one byte take part in
  // matching; anything past that goes out as literals.
  const uint64_t hashed_end = length < kEmpty ? length : kEmpty;
  uint64_t j = 0;
  while (j < length) {
    const uint64_t left = length - j;
    int32_t best = 0;
    int32_t best_distance = 0;
    uint32_t h = 0;
    uint32_t c = kEmpty;
    const bool hashed = left >= 3 && j < hashed_end;
    if (hashed) {
      h = hash3(data + j);
      c = head[h];
      const int32_t limit = left < kMaxMatch ? static_cast<int32_t>(left) : kMaxMatch;
      uint32_t candidate = c;
      for (int32_t tries = 0; candidate != kEmpty && tries < kChainCandidates; ++tries) {
        const uint64_t distance = j - candidate;
        if (distance > kMaxDistance) break;
        // A longer match must also agree at the best length so far; none can beat the limit.
        if (best == limit) break;
        if (best == 0 || data[candidate + best] == data[j + best]) {
          int32_t n = match_length(data + j, data + candidate, limit);
          if (n > best) {
            best = n;
            best_distance = static_cast<int32_t>(distance);
            if (n == kMaxMatch) break;
          }
        }
        candidate = chain[candidate & (kWindow - 1)];
      }
    }
    if (best >= 3) {
      const uint32_t li = t.length_index[best];
      put_bits(&w, t.length_code[li], t.length_bits[li]);
      if (kDeflateLengthExtra[li]) {
        put_bits(&w, static_cast<uint32_t>(best) - kDeflateLengthBase[li], kDeflateLengthExtra[li]);
      }
      const uint32_t di = best_distance <= 256 ? t.distance_index_low[best_distance]
                                               : t.distance_index_high[(best_distance - 1) >> 7];
      put_bits(&w, t.distance_code[di], 5);
      if (kDeflateDistanceExtra[di]) {
        put_bits(&w, static_cast<uint32_t>(best_distance) - kDeflateDistanceBase[di], kDeflateDistanceExtra[di]);
      }
      const uint64_t end = j + static_cast<uint64_t>(best);
      for (uint64_t g = j; g < end && g + 3 <= length && g < hashed_end; ++g) {
        const uint32_t hg = hash3(data + g);
        chain[g & (kWindow - 1)] = head[hg];
        head[hg] = static_cast<uint32_t>(g);
      }
      j = end;
      continue;
    }
    if (hashed) {
      chain[j & (kWindow - 1)] = c;
      head[h] = static_cast<uint32_t>(j);
    }
    const uint8_t v = data[j];
    put_bits(&w, t.literal_code[v], t.literal_bits[v]);
    ++j;
  }
  put_bits(&w, 0, 7);  // end of block
  if (w.bit_count > 0) put_bits(&w, 0, 8 - w.bit_count);
  host_free(head);
  host_free(chain);

  const uint32_t sum = adler32(data, length);
  grow(&w, 4);
  store_be32(w.bytes + w.length, sum);
  w.length += 4;
  *length_out = w.length;
  return w.bytes;
}
