// What the two ZIP readers (zip_memory.cpp for archives in memory, zip_file.cpp for archive
// files) both know of the format: record signatures, the fixed fields of a central directory
// record, and names compared with "A".."Z" folded and "\" taken as "/".
// Each reader keeps its own rules on what it accepts.
#pragma once
#include <cstdint>

#include "host/host_bytes.h"

inline constexpr uint32_t kZipEndSignature = 0x06054B50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr uint32_t kZipCentralSignature = 0x02014B50;
inline constexpr uint32_t kZipLocalSignature = 0x04034B50;
inline constexpr uint32_t kZipCentralFixedBytes = 46;  // a central record before its name

// The length of the central directory record at r: its signature is right and its name, extra
// field and comment lie within the remaining bytes; 0 otherwise.
inline uint32_t zip_central_record_bytes(const uint8_t* r, uint64_t remaining) {
  if (remaining < kZipCentralFixedBytes || load_le32(r) != kZipCentralSignature) return 0;
  const uint32_t length = kZipCentralFixedBytes + load_le16(r + 28) + load_le16(r + 30) + load_le16(r + 32);
  return length <= remaining ? length : 0;
}

// The fixed fields of a central directory record (the 32-bit sizes and offset as stored).
struct ZipCentralFields {
  uint8_t made_by_system;     // 3 for Unix
  uint16_t flags;
  uint16_t method;
  uint16_t dos_time;
  uint16_t dos_date;
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t name_length;
  uint32_t extra_length;
  uint32_t comment_length;
  uint16_t disk_start;
  uint8_t attribute_top;      // the top byte of the external attributes (a Unix file type)
  uint32_t local_offset;
  const uint8_t* name;        // name_length bytes, then the extra field
};

inline ZipCentralFields zip_central_fields(const uint8_t* r) {
  ZipCentralFields f;
  f.made_by_system = r[5];
  f.flags = load_le16(r + 8);
  f.method = load_le16(r + 10);
  f.dos_time = load_le16(r + 12);
  f.dos_date = load_le16(r + 14);
  f.crc32 = load_le32(r + 16);
  f.compressed_size = load_le32(r + 20);
  f.uncompressed_size = load_le32(r + 24);
  f.name_length = load_le16(r + 28);
  f.extra_length = load_le16(r + 30);
  f.comment_length = load_le16(r + 32);
  f.disk_start = load_le16(r + 34);
  f.attribute_top = r[41];
  f.local_offset = load_le32(r + 42);
  f.name = r + kZipCentralFixedBytes;
  return f;
}

inline uint8_t zip_fold(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  return c == '\\' ? '/' : c;
}

inline bool zip_names_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (zip_fold(static_cast<uint8_t>(*a)) != zip_fold(static_cast<uint8_t>(*b))) return false;
    if (*a == 0) return true;
  }
}

// A 64-bit multiply-xor hash of the folded name from the given start value.
inline uint64_t zip_folded_hash(const char* name, uint64_t start) {
  uint64_t h = start;
  for (; *name != 0; ++name) h = (h ^ zip_fold(static_cast<uint8_t>(*name))) * 0x100000001B3u;
  return h;
}

// The key of zip_keyed_hash: drawn once per process, in [2, 2^61 - 2].
uint64_t zip_name_key();

// The hash the duplicate-name and lookup tables place names by. An archive comes from anyone,
// and names that share a slot of a fixed hash are cheap to find, which would make every
// table quadratic; so the folded name is read as a polynomial evaluated at a secret key modulo
// 2^61 - 1. Two different names then meet about as rarely as random values, whatever their
// author knew. The tables take the low bits, where the polynomial stays additive: names built
// from interchangeable pieces hash to the sums of a few values, which crowd into runs that
// linear probing walks. A fixed mix of all 64 bits, one-to-one so no two hashes newly meet,
// spreads those sums before a table cuts them.
inline uint64_t zip_keyed_hash_at(const char* name, uint64_t key) {
  constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
  uint64_t h = 0;
  for (; *name != 0; ++name) {
    // The folded byte plus one, so that names of different lengths are different polynomials.
    const unsigned __int128 product = static_cast<unsigned __int128>(h) * key + zip_fold(static_cast<uint8_t>(*name)) + 1;
    h = static_cast<uint64_t>(product & kPrime) + static_cast<uint64_t>(product >> 61);
    if (h >= kPrime) h -= kPrime;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return h;
}

inline uint64_t zip_keyed_hash(const char* name) { return zip_keyed_hash_at(name, zip_name_key()); }
