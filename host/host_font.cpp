// Font fingerprints, family names and the font cache. A name table is read only as far as it lies
// inside the data: every offset is checked against the size before it is followed.
#include "host/host_font.h"

#include <cstring>

#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {
// Recognises fonts by their data and keeps the installed ones in a single fixed table for the
// process. A lookup hashes the data, confirms a candidate byte for byte, and otherwise installs
// the font, copies its data and reads its family name before adding it. Entries are only appended,
// so a returned pointer keeps its meaning until the cache is cleared.
constexpr uint64_t kFingerprintStart = 0xCBF29CE484222325ull;
constexpr uint64_t kFingerprintPrime = 0x100000001B3ull;

struct FontCache {
  HostFontEntry entries[kHostFontCacheEntries];
  int32_t count = 0;
};
FontCache g_cache;

// Subtracting after the first test avoids the wrap that at + bytes could have: at 90, 12 bytes of
// 100 fail because only 10 remain.
bool fits(uint64_t at, uint64_t bytes, uint64_t size_bytes) { return at <= size_bytes && bytes <= size_bytes - at; }

constexpr uint64_t kNoTable = ~uint64_t{0};

// The offset of the "name" table, or kNoTable when there is none to read.
uint64_t name_table(const uint8_t* data, uint64_t size_bytes) {
  uint64_t font = 0;
  // A collection stores the offset of its first font at byte 12, hence the 16 bytes needed; a
  // plain font starts at 0.
  if (size_bytes > 15 && std::memcmp(data, "ttcf", 4) == 0) font = load_be32(data + 12);
  if (!fits(font, 12, size_bytes)) return kNoTable;
  const uint32_t tables = load_be16(data + font + 4);
  for (uint32_t i = 0; i < tables; ++i) {
    const uint64_t record = font + 12 + 16ull * i;
    if (!fits(record, 16, size_bytes)) return kNoTable;
    const uint64_t offset = load_be32(data + record + 8);
    // The 6 bytes checked here are the table header, which nw_font_family reads without a check of
    // its own.
    if (std::memcmp(data + record, "name", 4) == 0 && fits(offset, 6, size_bytes)) return offset;
  }
  return kNoTable;
}
}  // namespace

uint64_t nw_font_fingerprint(const uint8_t* data, uint64_t size_bytes) {
  uint64_t hash = size_bytes ^ kFingerprintStart;
  // At 200,000 bytes the step is 3, so offsets 0, 3, 6 and so on are hashed.
  const uint64_t step = size_bytes < 65537 ? 1 : size_bytes / 65536;
  for (uint64_t at = 0; at < size_bytes; at += step) hash = (hash ^ data[at]) * kFingerprintPrime;
  return hash;
}

int32_t nw_font_family(const uint8_t* data, uint64_t size_bytes, char16_t* out, int32_t capacity) {
  if (data == nullptr || out == nullptr || capacity <= 0) return 0;
  const uint64_t table = name_table(data, size_bytes);
  if (table == kNoTable) return 0;
  const uint32_t records = load_be16(data + table + 2);
  // Text offsets in the records count from this storage area, not from the table or the file.
  const uint64_t storage = table + load_be16(data + table + 4);
  for (uint32_t i = 0; i < records; ++i) {
    const uint64_t record = table + 6 + 12ull * i;
    if (!fits(record, 12, size_bytes)) return 0;
    const uint8_t* r = data + record;
    if (load_be16(r) != 3 || load_be16(r + 6) != 1) continue;  // Windows platform, family name
    const uint32_t length = load_be16(r + 8);
    const uint64_t text = storage + load_be16(r + 10);
    const uint32_t units = length / 2;
    // Only the first family record counts, whatever its encoding and language.
    if (!fits(text, length, size_bytes) || units + 1 > static_cast<uint32_t>(capacity)) return 0;
    for (uint32_t u = 0; u < units; ++u) out[u] = static_cast<char16_t>(load_be16(data + text + 2 * u));
    out[units] = 0;
    // An empty name gives 0 even though out has been written.
    return out[0] != 0 ? 1 : 0;
  }
  return 0;
}

const HostFontEntry* host_font_cache_entry(const uint8_t* data, uint64_t size_bytes, const HostFontInstallOps& ops) {
  if (data == nullptr || size_bytes == 0) return nullptr;
  FontCache& c = g_cache;
  const uint64_t hash = nw_font_fingerprint(data, size_bytes);
  for (int32_t i = 0; i < c.count; ++i) {
    const HostFontEntry& e = c.entries[i];
    // The fingerprint samples the bytes; only the whole data says it is the same font.
    if (e.size_bytes == size_bytes && e.hash == hash && std::memcmp(e.bytes, data, size_bytes) == 0) return &e;
  }
  // Tested after the search, so a full cache still finds the fonts it holds.
  if (c.count == kHostFontCacheEntries || size_bytes > 0x7FFFFFFFu) return nullptr;
  HostFontEntry fresh{};
  uint32_t fonts = 0;
  fresh.font = ops.install(data, static_cast<uint32_t>(size_bytes), &fonts);
  if (fresh.font == nullptr) return nullptr;
  // An install that reports no fonts leaves bytes null and so shares the clean-up below.
  fresh.bytes = fonts != 0 ? static_cast<uint8_t*>(host_try_calloc(size_bytes)) : nullptr;
  if (fresh.bytes == nullptr || nw_font_family(data, size_bytes, fresh.family, kHostFontFamilyUnits) == 0) {
    ops.remove(fresh.font);
    if (fresh.bytes != nullptr) host_free(fresh.bytes);
    return nullptr;
  }
  std::memcpy(fresh.bytes, data, size_bytes);
  fresh.size_bytes = size_bytes;
  fresh.hash = hash;
  // The entry is stored and counted only once complete, so a failure leaves the cache as it was.
  c.entries[c.count] = fresh;
  return &c.entries[c.count++];
}

int32_t host_font_cache_count() { return g_cache.count; }

void host_font_cache_clear(const HostFontInstallOps& ops) {
  FontCache& c = g_cache;
  for (int32_t i = 0; i < c.count; ++i) {
    ops.remove(c.entries[i].font);
    host_free(c.entries[i].bytes);
    c.entries[i] = HostFontEntry{};
  }
  c.count = 0;
}
