// RNC ProPack method 1: chunks of literal runs and back-references under three canonical code
// tables, in a bit stream of little-endian words with the literal bytes interleaved. The literal
// bytes sit wherever the reader's word position stands when they are needed, so the reader fetches
// a word exactly when it runs short of bits, never earlier; the table lookup below only peeks.
#include <cstring>

#include "formats/amiga_rsc.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

constexpr uint64_t kMaxInput = kAmigaMaxUnpacked + 18;
constexpr uint32_t kFastBits = 10;

struct Bits {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos = 0;    // next byte of the packed data
  uint64_t held = 0;   // bits not yet consumed, the next one lowest
  uint32_t count = 0;

  // The word a fetch would read now: a single last byte reads as that byte.
  uint32_t next_word() const { return pos + 1 < size ? load_le16(data + pos) : data[pos]; }

  // k is at most 16, so one word always covers what is missing.
  bool read(uint32_t k, uint32_t* value) {
    if (count < k) {
      if (pos >= size) return false;
      held |= uint64_t{next_word()} << count;
      count += 16;
      pos += 2;
    }
    *value = static_cast<uint32_t>(held & ((uint64_t{1} << k) - 1));
    held >>= k;
    count -= k;
    return true;
  }
};

struct Table {
  uint32_t symbols = 0;             // 0: never read
  uint16_t first_code[16] = {};     // canonical code of the first symbol of each length
  uint16_t count[16] = {};          // symbols of each length
  uint8_t by_length[16][16] = {};   // the symbols of each length, in increasing order
  uint16_t fast[1 << kFastBits];    // by the next kFastBits stream bits: symbol | length << 8, 0 = longer
};

uint32_t reverse_bits(uint32_t code, uint32_t length) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < length; ++i) r |= ((code >> i) & 1) << (length - 1 - i);
  return r;
}

bool read_table(Bits* bits, Table* t) {
  uint32_t symbols;
  if (!bits->read(5, &symbols) || symbols > 16) return false;
  if (symbols == 0) return t->symbols != 0;  // the previous table of this kind stays
  uint8_t lengths[16] = {};
  for (uint32_t s = 0; s < symbols; ++s) {
    uint32_t v;
    if (!bits->read(4, &v)) return false;
    lengths[s] = static_cast<uint8_t>(v);
  }
  *t = Table{};
  uint32_t running = 0, used = 0;
  for (uint32_t length = 1; length <= 15; ++length) {
    for (uint32_t s = 0; s < symbols; ++s) {
      if (lengths[s] != length) continue;
      if (running > 0xFFFF) return false;
      const uint32_t code = running >> (16 - length);
      running += 1u << (16 - length);
      if (t->count[length] == 0) t->first_code[length] = static_cast<uint16_t>(code);
      t->by_length[length][t->count[length]++] = static_cast<uint8_t>(s);
      ++used;
      if (length <= kFastBits) {
        const uint32_t r = reverse_bits(code, length);
        for (uint32_t j = 0; j < (1u << (kFastBits - length)); ++j) {
          t->fast[r | j << length] = static_cast<uint16_t>(s | length << 8);
        }
      }
    }
  }
  if (used == 0) return false;
  t->symbols = symbols;
  return true;
}

// A symbol's code, first bit most significant; then its value.
bool read_value(Bits* bits, const Table& t, uint32_t* value) {
  uint32_t symbol = 0;
  uint64_t peek = bits->held;
  uint32_t avail = bits->count;
  if (avail < kFastBits && bits->pos < bits->size) {
    peek |= uint64_t{bits->next_word()} << avail;
    avail += 16;
  }
  const uint16_t e = avail >= kFastBits ? t.fast[peek & ((1u << kFastBits) - 1)] : 0;
  if (e != 0) {
    uint32_t unused;
    bits->read(e >> 8, &unused);  // fetches just as reading bit by bit would
    symbol = e & 0xFF;
  } else {
    uint32_t code = 0, length = 0;
    for (;;) {
      uint32_t bit;
      if (++length > 15 || !bits->read(1, &bit)) return false;
      code = code << 1 | bit;
      if (t.count[length] != 0 && code >= t.first_code[length] && code - t.first_code[length] < t.count[length]) {
        symbol = t.by_length[length][code - t.first_code[length]];
        break;
      }
    }
  }
  if (symbol < 2) {
    *value = symbol;
    return true;
  }
  uint32_t extra;
  if (!bits->read(symbol - 1, &extra)) return false;
  *value = (1u << (symbol - 1)) + extra;
  return true;
}

// The packed stream after the header; 0 or an AmigaResult.
int32_t unpack(Bits& bits, uint32_t chunks, uint8_t* out, uint32_t out_size) {
  const uint8_t* packed = bits.data;
  const uint64_t packed_size = bits.size;
  Table tables[3];
  uint32_t at = 0;
  for (uint32_t c = 0; c < chunks; ++c) {
    for (Table& t : tables) {
      if (!read_table(&bits, &t)) return kAmigaMalformed;
    }
    uint32_t pieces;
    if (!bits.read(16, &pieces) || pieces == 0) return kAmigaMalformed;
    for (uint32_t p = 1; p <= pieces; ++p) {
      uint32_t literal;
      if (!read_value(&bits, tables[0], &literal)) return kAmigaMalformed;
      if (literal > out_size - at || literal > packed_size || bits.pos > packed_size - literal) return kAmigaMalformed;
      std::memcpy(out + at, packed + bits.pos, literal);
      at += literal;
      bits.pos += literal;
      if (p == pieces) break;
      uint32_t distance, count;
      if (!read_value(&bits, tables[1], &distance) || !read_value(&bits, tables[2], &count)) return kAmigaMalformed;
      const uint32_t back = distance + 1, n = count + 2;
      if (n > out_size - at || back > at) return kAmigaMalformed;
      // The copy may read what it writes, so the bytes repeat with period `back`: after the first
      // period, copy what is already written, doubling each time.
      uint8_t* to = out + at;
      const uint8_t* from = to - back;
      if (back == 1) {
        std::memset(to, *from, n);
      } else if (back >= n) {
        std::memcpy(to, from, n);
      } else {
        std::memcpy(to, from, back);
        for (uint32_t done = back; done < n;) {
          const uint32_t step = done < n - done ? done : n - done;
          std::memcpy(to + done, to, step);
          done += step;
        }
      }
      at += n;
    }
  }
  return at == out_size ? kAmigaOk : kAmigaMalformed;
}

}  // namespace

uint16_t amiga_rsc_crc16(const uint8_t* bytes, uint64_t length) {
  static const auto table = [] {
    struct T {
      uint16_t v[256];
    } t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t.v[i] = static_cast<uint16_t>(c);
    }
    return t;
  }();
  uint32_t crc = 0;
  for (uint64_t i = 0; i < length; ++i) crc = table.v[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return static_cast<uint16_t>(crc);
}

int32_t amiga_rsc_unpack_rnc(const uint8_t* bytes, uint64_t length, AmigaBuffer* out) {
  *out = AmigaBuffer{};
  if (bytes == nullptr || length == 0 || length > kMaxInput) return kAmigaRange;
  if (length < 3 || std::memcmp(bytes, "RNC", 3) != 0) {
    if (length > kAmigaMaxUnpacked) return kAmigaRange;
    out->data = static_cast<uint8_t*>(host_calloc(length));
    std::memcpy(out->data, bytes, length);
    out->size = static_cast<uint32_t>(length);
    return kAmigaOk;
  }
  if (length < 18) return kAmigaTruncated;
  if (bytes[3] != 1) return kAmigaUnsupported;
  const uint32_t unpacked = load_be32(bytes + 4);
  const uint32_t packed = load_be32(bytes + 8);
  if (unpacked == 0 || unpacked > kAmigaMaxUnpacked) return kAmigaRange;
  if (length != uint64_t{packed} + 18 || bytes[17] == 0) return kAmigaRange;
  if (amiga_rsc_crc16(bytes + 18, packed) != load_be16(bytes + 14)) return kAmigaCrc;
  Bits bits{bytes + 18, packed};
  uint32_t lead;
  if (!bits.read(2, &lead)) return kAmigaMalformed;
  if (lead != 0) return kAmigaUnsupported;
  uint8_t* data = static_cast<uint8_t*>(host_calloc(unpacked));
  int32_t r = unpack(bits, bytes[17], data, unpacked);
  if (r == kAmigaOk && amiga_rsc_crc16(data, unpacked) != load_be16(bytes + 12)) r = kAmigaCrc;
  if (r != kAmigaOk) {
    host_free(data);
    return r;
  }
  out->data = data;
  out->size = unpacked;
  return kAmigaOk;
}
