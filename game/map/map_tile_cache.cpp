// Code segment 1110: the tile cache in g_tileCache with its counters, a linear search of the
// entries in use and a use clock compared as signed 32-bit values to find the oldest.
#include "game/map/map_tile_cache.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_tiles.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace tile_cache_entry;
using game_words::s16;
using game_words::u16;

constexpr uint16_t kUseDib = 1, kPlanes = 1, kBitsPerPixel = 8;

FarPtr entry(uint32_t i) { return gg_addr(gg::g_tileCache, i); }
uint16_t bitmap(FarPtr e) { return static_cast<uint16_t>(vm_read16(vm_far_add(e, kBitmap))); }
uint32_t key_of(FarPtr e) { return vm_read32(vm_far_add(e, kKey)); }
int32_t last_use(FarPtr e) { return static_cast<int32_t>(vm_read32(vm_far_add(e, kLastUse))); }
void set_bitmap(FarPtr e, uint16_t b) { vm_write16(vm_far_add(e, kBitmap), b); }
void set_key(FarPtr e, uint32_t k) { vm_write32(vm_far_add(e, kKey), k); }
void set_last_use(FarPtr e, uint32_t t) { vm_write32(vm_far_add(e, kLastUse), t); }

void count(const GameGlobal& counter) { gg_set_word(counter, u16(gg_word(counter) + 1)); }

// The entry's last use becomes the clock, which then moves on.
void touch(FarPtr e) {
  const uint32_t clock = gg_read32(gg::g_tileCacheClock);
  set_last_use(e, clock);
  gg_write32(gg::g_tileCacheClock, 0, clock + 1);
}

}  // namespace

uint32_t TileCacheLookup(uint32_t ret, uint32_t key, uint16_t variant) {
  return fr_framed(VM_FN(TileCacheLookup), ret, [&](uint16_t) {
    const int16_t in_use = s16(gg_word(gg::g_tileCacheCount));
    for (int16_t i = 0; i < in_use; ++i) {
      const FarPtr e = entry(static_cast<uint32_t>(i));
      if (key_of(e) != key || vm_read8(vm_far_add(e, kVariant)) != (variant & 0xFFu)) continue;
      const uint16_t b = bitmap(e);
      if (b == 0) {
        // Its bitmap was never made: the entry matches nothing any more and the square is drawn anew.
        set_last_use(e, 0);
        set_key(e, 0);
        count(gg::g_tileCacheMisses);
        return rt_set_ax(0);
      }
      touch(e);
      count(gg::g_tileCacheHits);
      return rt_set_ax(b);
    }
    count(gg::g_tileCacheMisses);
    return rt_set_ax(0);
  });
}

uint32_t TileCacheInsert(uint32_t ret, uint32_t key, uint16_t variant, uint16_t tile) {
  return fr_framed(VM_FN(TileCacheInsert), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(TileCacheInsert);
    const int16_t in_use = s16(gg_word(gg::g_tileCacheCount));
    FarPtr e = 0;
    if (in_use < static_cast<int16_t>(kEntries)) {
      e = entry(static_cast<uint32_t>(in_use));
      gg_set_word(gg::g_tileCacheCount, u16(in_use + 1));
      count(gg::g_tileCacheFilled);
    } else {
      uint32_t oldest = 0;
      for (uint32_t i = 1; i < kEntries; ++i)
        if (last_use(entry(i)) < last_use(entry(oldest))) oldest = i;
      e = entry(oldest);
      if (const uint16_t b = bitmap(e); b != 0) DeleteObject(b);
      set_bitmap(e, 0);
    }
    const FarPtr pixels = GlobalLock(tile);
    set_key(e, key);
    vm_write8(vm_far_add(e, kVariant), variant & 0xFFu);
    // A tile that could not be had makes no bitmap, as a bitmap that cannot be made: the entry waits
    // empty for the next lookup to clear it.
    uint16_t b = 0;
    if (pixels != 0) {
      const int16_t width = s16(vm_read16(vm_far_add(pixels, tile_record::kWidth)));
      const int16_t height = s16(vm_read16(vm_far_add(pixels, tile_record::kHeight)));
      // The rows are handed over as they lie, so they must be of even length (map squares are 32 wide).
      b = static_cast<uint16_t>(rt_call_caller_pops(CreatePortBitmap, from, gg_word(gg::g_hColorTable), kUseDib,
                                                    u16((width + 1) & ~1), u16(height), kPlanes, kBitsPerPixel,
                                                    vm_far_add(pixels, tile_record::kPixels)));
      SetBitmapDimension(b, width, height);
    }
    set_bitmap(e, b);
    touch(e);
    GlobalUnlock(tile);
    return rt_set_ax(b);
  });
}

uint32_t FlushTileCache(uint32_t ret) {
  return fr_framed(VM_FN(FlushTileCache), ret, [](uint16_t) {
    gg_set_word(gg::g_tileCacheFilled, 0);
    for (uint32_t i = 0; i < kEntries; ++i) {
      const FarPtr e = entry(i);
      if (const uint16_t b = bitmap(e); b != 0) DeleteObject(b);
      set_bitmap(e, 0);
      set_last_use(e, 0);
      set_key(e, 0);
    }
    gg_write32(gg::g_tileCacheClock, 0, 0);
    gg_set_word(gg::g_tileCacheCount, 0);
  });
}
