// Code segment 1110, the tile cache: at most 250 finished square pictures as device bitmaps, under
// their appearance key and a variant byte (the terrain type), the one used longest ago replaced
// when it is full. The cache owns its bitmaps; callers borrow them for one drawing. Game-function
// convention (see game/map/map_screen_buffer.h); the key is a doubleword, the variant the low byte
// of its word.
#pragma once
#include <cstdint>

// A g_tileCache entry (12 bytes).
namespace tile_cache_entry {
inline constexpr uint32_t kBitmap = 0, kKey = 2, kLastUse = 6, kVariant = 10;
inline constexpr uint32_t kEntries = 250;
}  // namespace tile_cache_entry

// AX the bitmap, or 0 (a miss).
uint32_t TileCacheLookup(uint32_t ret, uint32_t key, uint16_t variant);
// AX the new bitmap (0 when it could not be made); the tile stays the caller's.
uint32_t TileCacheInsert(uint32_t ret, uint32_t key, uint16_t variant, uint16_t tile);
uint32_t FlushTileCache(uint32_t ret);
