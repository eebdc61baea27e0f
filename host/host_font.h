// Fonts the Modern pack carries as plain data: their fingerprint, their family name from the
// "name" table, and the cache of fonts installed for the glyph rasteriser. Portable; installing a
// font into the system is a pair of routines the caller hands in.
#pragma once
#include <cstdint>

// A 64-bit FNV-1a hash over at most about 65,536 evenly spaced bytes, seeded with the size.
uint64_t nw_font_fingerprint(const uint8_t* data, uint64_t size_bytes);
// The family name (the first Windows-platform record of name id 1) of a font file or of the first
// font of a collection, as UTF-16 with a terminating zero: 1 when found and not empty, else 0.
int32_t nw_font_family(const uint8_t* data, uint64_t size_bytes, char16_t* out, int32_t capacity);

inline constexpr int32_t kHostFontCacheEntries = 16;
inline constexpr int32_t kHostFontFamilyUnits = 64;

struct HostFontEntry {
  uint64_t size_bytes;
  uint64_t hash;                            // nw_font_fingerprint of the data
  void* font;                               // the installed font
  char16_t family[kHostFontFamilyUnits];    // at most 63 units and a zero
  uint8_t* bytes;                           // a copy of the whole data, to tell apart fonts of one fingerprint
};

// How the system takes a font from memory (font handles as void*).
struct HostFontInstallOps {
  // Installs the data as a private font of the process: the handle and the number of fonts it
  // holds, null when it cannot.
  void* (*install)(const uint8_t* data, uint32_t size_bytes, uint32_t* fonts);
  void (*remove)(void* font);
};

// The cache entry of the data, installing and adding it when none matches; null when the cache is
// full, the data is larger than 2^31 - 1 bytes or cannot be installed, or has no family name.
// Entries stay for the run; calls must not overlap.
const HostFontEntry* host_font_cache_entry(const uint8_t* data, uint64_t size_bytes, const HostFontInstallOps& ops);
int32_t host_font_cache_count();
// Removes every entry's font with ops and empties the cache (tests).
void host_font_cache_clear(const HostFontInstallOps& ops);
