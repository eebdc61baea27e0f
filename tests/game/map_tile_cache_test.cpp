// The tile cache: entries filled in order up to 250, the one used longest ago replaced (its use
// compared signed, the lowest index on ties), hits keeping an entry young, a bitmap that could not
// be made cleared on the next lookup, and a flush that frees every bitmap but keeps the run's
// counts.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/map_tile_cache.h"
#include "game/map/map_tiles.h"
#include "gr_fixture.h"

namespace {

namespace tce = tile_cache_entry;

// Drives the tile cache through its insert, lookup and flush calls and checks the entries,
// counters and clock it keeps in the game's global memory. An insertion or a hit stamps its entry
// with the clock and then advances it, and these stamps decide which entry a full cache gives up.
// Tests that compare bitmap totals take a count first, since the pool may hold bitmaps of other
// owners.
class MapTileCacheTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    tile_ = new_tile(32, 32);
    call_(FillTileRect, VM_FN(FillTileRect), w(tile_), w(0), w(0), w(32), w(32), w(77));
    // Recolours only the last pixel, as the right and bottom bounds are exclusive. It must follow
    // the full fill, which would otherwise cover it; the two colours let a test check both ends of
    // a copied picture.
    call_(FillTileRect, VM_FN(FillTileRect), w(tile_), w(31), w(31), w(32), w(32), w(78));
  }
  uint16_t new_tile(int16_t width, int16_t height) {
    return static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(width), w(height), w(0)));
  }
  // Returns the new bitmap's handle, or 0 when none could be made. A tile argument of 0 stands for
  // the fixture's tile, so a zero handle cannot be passed on to the cache this way.
  uint16_t insert(uint32_t key, uint16_t variant, uint16_t tile = 0) {
    return static_cast<uint16_t>(
        call_(TileCacheInsert, VM_FN(TileCacheInsert), Dword{key}, w(variant), w(tile == 0 ? tile_ : tile)));
  }
  uint16_t lookup(uint32_t key, uint16_t variant) {
    return static_cast<uint16_t>(call_(TileCacheLookup, VM_FN(TileCacheLookup), Dword{key}, w(variant)));
  }
  static FarPtr entry(uint32_t i) { return gg_addr(gg::g_tileCache, i); }
  static uint16_t bitmap_of(uint32_t i) { return static_cast<uint16_t>(vm_read16(vm_far_add(entry(i), tce::kBitmap))); }
  static uint32_t key_of(uint32_t i) { return vm_read32(vm_far_add(entry(i), tce::kKey)); }
  static uint32_t last_use(uint32_t i) { return vm_read32(vm_far_add(entry(i), tce::kLastUse)); }
  static uint8_t variant_of(uint32_t i) { return static_cast<uint8_t>(vm_read8(vm_far_add(entry(i), tce::kVariant))); }
  // The entry holding the key, or -1.
  static int32_t slot(uint32_t key, uint8_t variant) {
    for (uint32_t i = 0; i < tce::kEntries; ++i)
      if (key_of(i) == key && variant_of(i) == variant && bitmap_of(i) != 0) return static_cast<int32_t>(i);
    return -1;
  }
  static uint32_t counter(const GameGlobal& g) { return gg_word(g); }
  // Live bitmaps in w16's pool.
  static uint32_t bitmaps() {
    uint32_t n = 0;
    for (uint32_t s = 0; s < kW16GdiHandleCount; ++s)
      if (const W16GdiObject* o = w16_gdi_slot_object(s); o != nullptr && o->type == kW16ObjBitmap) ++n;
    return n;
  }
  void fill(uint32_t n) {
    // A failed ASSERT leaves only this helper, not the test that called it. Key 0x1000 + k lands
    // in entry k only when the cache starts empty.
    for (uint32_t k = 0; k < n; ++k) ASSERT_NE(insert(0x1000 + k, 3), 0u) << k;
  }

  uint16_t tile_ = 0;
};

TEST_F(MapTileCacheTest, TheFirst250SquaresFillTheEntriesInOrder) {
  const uint32_t before = bitmaps();
  fill(250);
  for (uint32_t i = 0; i < tce::kEntries; ++i) {
    ASSERT_EQ(key_of(i), 0x1000 + i) << i;
    // The stamp is the clock before it advances, so the entries hold 0 to 249 while the clock ends
    // at 250.
    ASSERT_EQ(last_use(i), i) << "the clock at the insertion";
    ASSERT_EQ(variant_of(i), 3) << i;
  }
  EXPECT_EQ(counter(gg::g_tileCacheCount), 250u);
  EXPECT_EQ(counter(gg::g_tileCacheFilled), 250u);
  EXPECT_EQ(gg_read32(gg::g_tileCacheClock), 250u);
  EXPECT_EQ(bitmaps(), before + 250);
  // The bitmap holds the tile's picture and size, and the cache owns it: the tile stays the caller's.
  const uint16_t b = bitmap_of(7);
  EXPECT_EQ(GetBitmapDimension(b), 32u | 32u << 16);
  const W16Bitmap& picture = w16_gdi_object(b)->bitmap;
  EXPECT_EQ(picture.pixels[0], 77);
  EXPECT_EQ(picture.pixels[32 * 32 - 1], 78);
  call_(TileDispose, VM_FN(TileDispose), w(tile_));
  EXPECT_NE(w16_gdi_object(b), nullptr);
}

TEST_F(MapTileCacheTest, TheOldestEntryIsReplacedComparedSignedLowestIndexFirst) {
  struct Case {
    const char* what;
    std::vector<uint32_t> found;   // keys looked up (hits) after the filling
    std::vector<std::pair<uint32_t, uint32_t>> uses;  // entries whose lastUse is set by hand
    uint32_t replaced;
  };
  // After the filling, entry i has last use i and the clock is 250. A hit on 0x1000 moves entry 0
  // to 250 and leaves entry 1 the oldest. In the signed case 0x80000000 is below 0, so entry 200
  // goes first. In the last case entries 1, 4 and 9 all hold 1, and the lowest index wins.
  for (const Case& c : {Case{"nothing found since", {}, {}, 0},
                        Case{"a hit protects an entry", {0x1000}, {}, 1},
                        Case{"hits on 0 and 1", {0x1000, 0x1001}, {}, 2},
                        Case{"a use past 2^31 reads as negative", {}, {{200, 0x80000000u}}, 200},
                        Case{"equal uses: the lowest index", {}, {{5, 0}, {9, 0}}, 0},
                        Case{"equal oldest uses after 0", {0x1000}, {{9, 1}, {4, 1}}, 1}}) {
    SCOPED_TRACE(c.what);
    // Sets the clock and the count back to 0, so that each case starts from the same stamps.
    call_(FlushTileCache, VM_FN(FlushTileCache));
    fill(250);
    for (const uint32_t k : c.found) EXPECT_NE(lookup(k, 3), 0u);
    for (const auto& [i, use] : c.uses) vm_write32(vm_far_add(entry(i), tce::kLastUse), use);
    // The handle and the clock are both read before the insertion, which overwrites the entry and
    // advances the clock.
    const uint16_t old = bitmap_of(c.replaced);
    const uint32_t clock = gg_read32(gg::g_tileCacheClock);
    const uint16_t b = insert(0x7777, 3);
    EXPECT_EQ(slot(0x7777, 3), static_cast<int32_t>(c.replaced));
    EXPECT_EQ(bitmap_of(c.replaced), b);
    EXPECT_EQ(last_use(c.replaced), clock);
    EXPECT_EQ(w16_gdi_object(old), nullptr) << "the replaced bitmap is deleted";
    EXPECT_EQ(counter(gg::g_tileCacheCount), 250u);
    EXPECT_EQ(counter(gg::g_tileCacheFilled), 250u) << "only fresh entries count";
  }
}

TEST_F(MapTileCacheTest, LookupsHitOnKeyAndVariantAndCountEverything) {
  const uint16_t grass = insert(0x0F000000, 2);
  const uint16_t plains = insert(0x0F000000, 1);
  EXPECT_NE(grass, plains) << "one key, two terrains, two entries";
  EXPECT_EQ(counter(gg::g_tileCacheCount), 2u);
  const uint32_t clock = gg_read32(gg::g_tileCacheClock);
  EXPECT_EQ(lookup(0x0F000000, 1), plains);
  EXPECT_EQ(last_use(1), clock) << "the hit takes the clock";
  EXPECT_EQ(gg_read32(gg::g_tileCacheClock), clock + 1);
  // 0x102 cut to its low byte is 2, the variant grass was stored under.
  EXPECT_EQ(lookup(0x0F000000, 0x102), grass) << "the variant's low byte";
  EXPECT_EQ(lookup(0x0F000000, 3), 0u);
  EXPECT_EQ(lookup(0x0E000000, 2), 0u);
  EXPECT_EQ(counter(gg::g_tileCacheHits), 2u);
  EXPECT_EQ(counter(gg::g_tileCacheMisses), 2u);
  EXPECT_EQ(gg_read32(gg::g_tileCacheClock), clock + 2) << "misses leave the clock";
  // Only the entries in use are searched.
  gg_set_word(gg::g_tileCacheCount, 1);
  EXPECT_EQ(lookup(0x0F000000, 1), 0u);
  gg_set_word(gg::g_tileCacheCount, 2);
}

TEST_F(MapTileCacheTest, ABitmapThatWasNotMadeIsClearedByTheNextLookup) {
  // A tile of no width makes no bitmap; the entry keeps its key until it is looked up.
  const uint16_t narrow = new_tile(0, 32);
  EXPECT_EQ(insert(0x00ABCDEF, 4, narrow), 0u);
  EXPECT_EQ(key_of(0), 0x00ABCDEFu);
  EXPECT_EQ(bitmap_of(0), 0u);
  // The insertion stamped entry 0 with 0, the same value a cleared entry has. At 40, a lookup that
  // wrongly stamped the entry or advanced the clock would show.
  gg_write32(gg::g_tileCacheClock, 0, 40);
  // Key and variant match here, yet an entry without a bitmap counts as a miss.
  EXPECT_EQ(lookup(0x00ABCDEF, 4), 0u);
  EXPECT_EQ(key_of(0), 0u);
  EXPECT_EQ(last_use(0), 0u);
  EXPECT_EQ(variant_of(0), 4) << "the variant stays";
  EXPECT_EQ(counter(gg::g_tileCacheMisses), 1u);
  EXPECT_EQ(counter(gg::g_tileCacheHits), 0u);
  EXPECT_EQ(gg_read32(gg::g_tileCacheClock), 40u);
  // Drawn again: a fresh entry.
  EXPECT_NE(insert(0x00ABCDEF, 4), 0u);
  // The failed insertion used up entry 0, and clearing it does not return it: new entries are
  // taken in order until the cache is full.
  EXPECT_EQ(slot(0x00ABCDEF, 4), 1);
  // A tile that is not there makes no bitmap either, and reads nothing.
  EXPECT_EQ(insert(0x00FEDCBA, 4, 0xFFF0), 0u);
  EXPECT_EQ(key_of(2), 0x00FEDCBAu);
}

TEST_F(MapTileCacheTest, AFlushFreesEveryBitmapAndKeepsTheRunsCounts) {
  const uint32_t before = bitmaps();
  fill(250);
  // These hits give entries 0 to 19 the stamps 250 to 269, which leaves entry 20, with stamp 20,
  // as the oldest. The insertion of variant 5 below therefore replaces entry 20.
  for (uint32_t k = 0; k < 20; ++k) lookup(0x1000 + k, 3);
  lookup(0x9999, 3);
  insert(0x8888, 5);  // a replacement
  // Read just before the flush, when there have been 20 hits and one miss. The lookup near the end
  // must come after the comparison, because it adds another miss.
  const uint32_t hits = counter(gg::g_tileCacheHits), misses = counter(gg::g_tileCacheMisses);
  call_(FlushTileCache, VM_FN(FlushTileCache));
  EXPECT_EQ(bitmaps(), before);
  for (uint32_t i = 0; i < tce::kEntries; ++i) {
    ASSERT_EQ(bitmap_of(i), 0u) << i;
    ASSERT_EQ(key_of(i), 0u) << i;
    ASSERT_EQ(last_use(i), 0u) << i;
  }
  // Shows that the replacement went to entry 20, since its variant outlives the flush. Stale
  // variants do no harm to the lookup below, which still finds nothing.
  EXPECT_EQ(variant_of(20), 5) << "the variant bytes stay";
  EXPECT_EQ(variant_of(21), 3);
  EXPECT_EQ(counter(gg::g_tileCacheCount), 0u);
  EXPECT_EQ(counter(gg::g_tileCacheFilled), 0u);
  EXPECT_EQ(gg_read32(gg::g_tileCacheClock), 0u);
  EXPECT_EQ(counter(gg::g_tileCacheHits), hits);
  EXPECT_EQ(counter(gg::g_tileCacheMisses), misses);
  EXPECT_EQ(lookup(0x1000, 3), 0u) << "every lookup misses";
  EXPECT_NE(insert(0x4444, 3), 0u);
  EXPECT_EQ(slot(0x4444, 3), 0) << "the next insertion goes to entry 0";
  call_(FlushTileCache, VM_FN(FlushTileCache));
  EXPECT_EQ(bitmaps(), before);
}

}  // namespace
