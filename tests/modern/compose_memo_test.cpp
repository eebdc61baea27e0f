// The frame memo's keying and generations, its two banks, the draw lists and the damage they
// feed, and the growth of the damage tiles.
#include "modern/compose/compose_memo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "host/host_pool.h"

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tiles.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "support/pool_starts.h"

namespace {

// Each test works on the one state behind compose_self(), so the fixture resets it on both sides
// of a test. TearDown runs before the pack member is destroyed, so the reset happens while the
// pack is still there.
class ComposeMemo : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    pack.install();
  }
  void TearDown() override { compose_fresh(); }
  // The two fractions differ on purpose: shifted down by 13 they give 2 for x and 6 for y, so
  // mixing up the axes would change the index. The scale belongs to the bank's key rather than to
  // an entry, so a test changes it to force a new generation.
  static ComposePixel memo_pixel(double scale) {
    ComposePixel p{};
    p.scale_x = p.scale_y = scale;
    p.fraction_x = 0x4000;
    p.fraction_y = 0xC000;
    return p;
  }
  PackFake pack;
};

// Picture 7 sits from bit 21, x 100 from bit 10 and y 50 in the low ten bits. Adding 1 << 10
// therefore moves one x without touching the rest.
constexpr uint32_t kMemoTag = 0x20000000u | 7u << 21 | 100u << 10 | 50u;

// Units of 127 are the largest accepted, and each axis is tried alone at 128. The pointer case
// uses units and a scale that are otherwise fine, so the null can only come from the pointer.
TEST_F(ComposeMemo, UnitsOf128OrAPointerFieldGiveNull) {
  ComposePixel p = memo_pixel(0.5);
  EXPECT_EQ(compose_memo_lookup(kMemoTag, 128, 1, &p), nullptr);
  EXPECT_EQ(compose_memo_lookup(kMemoTag, 1, 128, &p), nullptr);
  EXPECT_NE(compose_memo_lookup(kMemoTag, 127, 127, &p), nullptr);
  p.pointer = &p;
  EXPECT_EQ(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
}

TEST_F(ComposeMemo, TheIndexFollowsTheHash) {
  // ((7 * 0x9E3779B1) ^ ((2 ^ 3 * 16) << 20) ^ (0xC000 >> 13) * 97 ^ (50 * 0x9E37)), mixed, plus
  // 100 * 8 + (0x4000 >> 13), within 2^20.
  uint32_t h = 7u * 0x9E3779B1u ^ ((2u ^ 3u * 16u) << 20) ^ 6u * 97u ^ 50u * 0x9E37u;
  // x and its fraction are left out of the mix and added afterwards, which gives each x eight
  // neighbouring entries, one for each value of the fraction's top three bits. The mask comes
  // last, so a run that passes the end of the table wraps to its start.
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  const uint32_t expected = ((h ^ (h >> 13)) + 800u + 2u) & 0xFFFFFu;
  EXPECT_EQ(compose_memo_index(kMemoTag, 2, 3, 0x4000, 0xC000), expected);
  ComposePixel p = memo_pixel(0.5);
  ComposeMemoEntry* e = compose_memo_lookup(kMemoTag, 2, 3, &p);
  EXPECT_EQ(e, compose_self().memo_bank.memo + expected);
  // The next x in the picture lands 8 entries on.
  EXPECT_EQ(compose_memo_index(kMemoTag + (1u << 10), 2, 3, 0x4000, 0xC000), (expected + 8) & 0xFFFFFu);
}

// The bank is keyed by scale and by the pack's stamps. Only a lookup off the pool may adopt a new
// key, because a tick in the middle of a banded pass would change the generation under the other
// bands.
TEST_F(ComposeMemo, ANewKeyOffThePoolTicksButOnThePoolGivesNull) {
  ComposePixel p = memo_pixel(0.5);
  ASSERT_NE(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  const uint16_t g = compose_self().memo_bank.generation;
  EXPECT_NE(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  EXPECT_EQ(compose_self().memo_bank.generation, g) << "the same key keeps the generation";

  compose_self().on_pool = 1;
  ComposePixel other = memo_pixel(0.25);
  EXPECT_EQ(compose_memo_lookup(kMemoTag, 1, 1, &other), nullptr);
  // Here the scale matches the bank again and only the stamps differ, so this shows that stamps
  // alone are enough to refuse on the pool.
  pack.prov_stamps = 9;
  EXPECT_EQ(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  EXPECT_EQ(compose_self().memo_bank.generation, g) << "the bands never re-key";
  EXPECT_EQ(compose_self().memo_bank.scale_x, 0.5);
  compose_self().on_pool = 0;

  EXPECT_NE(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  // Exactly one tick, for the new stamps: the two refused lookups left nothing behind in the bank.
  EXPECT_EQ(compose_self().memo_bank.generation, g + 1);
  EXPECT_EQ(compose_self().memo_bank.stamps, 9);
}

// Entries become stale by generation and are not cleared on each tick. Once the 16-bit counter
// comes round, an old entry stamped 2 would look current again, so the wrap has to zero the table.
TEST_F(ComposeMemo, AWrapSetsGenerationOneAndZeroesTheMemo) {
  ComposePixel p = memo_pixel(0.5);
  ComposeMemoEntry* e = compose_memo_lookup(kMemoTag, 1, 1, &p);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(compose_self().memo_bank.generation, 2);
  *e = ComposeMemoEntry{kMemoTag, 0x40000C000u & 0xFFFFFFFFu, 0xFF123456u, 2, 1, 1};
  // The first lookup left the generation at 2, and 2 + 65533 = 65535, the last value before the
  // wrap.
  for (int32_t i = 0; i < 65533; ++i) compose_memo_tick();
  EXPECT_EQ(compose_self().memo_bank.generation, 0xFFFF);
  EXPECT_EQ(e->colour, 0xFF123456u) << "no clearing before the wrap";
  compose_memo_tick();
  EXPECT_EQ(compose_self().memo_bank.generation, 1);
  EXPECT_EQ(e->colour, 0u);
  EXPECT_EQ(e->tag, 0u);
}

// The swap moves the table, generation and scale together, so entries keep matching the generation
// they were written under. A second swap puts the frame's bank back with its contents intact.
TEST_F(ComposeMemo, SwappingExchangesTheBanksWithTheirGenerations) {
  ComposePixel p = memo_pixel(0.5);
  ASSERT_NE(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  ComposeMemoEntry* frame_memo = compose_self().memo_bank.memo;
  compose_memo_swap();
  EXPECT_EQ(compose_self().memo_bank.memo, nullptr);
  EXPECT_EQ(compose_self().memo_bank.generation, 1);
  EXPECT_EQ(compose_self().memo_isolated_bank.memo, frame_memo);
  EXPECT_EQ(compose_self().memo_isolated_bank.generation, 2);
  EXPECT_EQ(compose_self().memo_isolated_bank.scale_x, 0.5);
  compose_memo_swap();
  // The highest generation is planted so that the tick made by the release has to wrap.
  compose_self().memo_isolated_bank.generation = 0xFFFF;
  compose_memo_release();
  EXPECT_EQ(compose_self().memo_isolated_bank.generation, 1) << "release skips 0";
  EXPECT_EQ(compose_self().memo_bank.memo, frame_memo) << "release leaves the frame bank alone";
}

// Both memos are first shown to exist, so the nulls after the invalidation mean something. The
// pending flag and its reason are cleared for the same purpose.
TEST_F(ComposeMemo, InvalidatingWhileOffGivesBackTheMemos) {
  ComposePixel p = memo_pixel(0.5);
  ASSERT_NE(compose_memo_lookup(kMemoTag, 1, 1, &p), nullptr);
  const uint32_t px[4] = {1, 2, 3, 4};
  compose_sample_area(px, 2, 2, 1.0, 1.0, 2.0, 2.0);
  ASSERT_NE(compose_sample_memo_slot(0), nullptr);
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_invalidate();
  EXPECT_EQ(compose_self().memo_bank.memo, nullptr);
  EXPECT_EQ(compose_sample_memo_slot(0), nullptr);
  EXPECT_STREQ(compose_self().full_reason, "invalidate");
  EXPECT_EQ(compose_self().full_pending, 1);
}

class ComposeDrawList : public ComposeMemo {};

// Bands read memo entries without their stripe while other bands overwrite them. Keys that share
// one entry are written and read from every thread at once; each key's colour is a function of it,
// so an answer put together from two writers' fields shows as a colour that is not its key's.
struct MemoConcurrentKey {
  uint32_t tag;
  ComposePixel pixel;
};
// One job is shared by all the bands. The keys are only read during the run, and the counters are
// atomic with relaxed order because just their totals matter, read after parallel_for returns.
struct MemoConcurrentJob {
  std::vector<MemoConcurrentKey> keys;
  std::atomic<int64_t> hits{0};
  std::atomic<int64_t> wrong{0};
};

// The multiplier is odd, so at equal units two different tags can't give the same colour, and a
// mixed-up answer between two tags shows.
uint32_t memo_concurrent_colour(uint32_t tag, uint32_t units) { return (tag * 0x9E3779B1u) ^ units * 0x01010101u; }

TEST(ComposeMemoConcurrent, ReadsWithoutTheStripeAreWholeEntriesAtEveryPoolSize) {
  // Tags of one picture column whose keys land on the same entry, two by two.
  std::unordered_map<uint32_t, uint32_t> first_of_index;
  std::vector<MemoConcurrentKey> keys;
  for (uint32_t id = 0; id < 256 && keys.size() < 8; ++id) {
    for (uint32_t y = 0; y < 1024 && keys.size() < 8; ++y) {
      const uint32_t tag = 0x20000000u | id << 21 | 5u << 10 | y;
      const uint32_t index = compose_memo_index(tag, 1, 1, 0x4000, 0xC000);
      // emplace leaves an existing index alone and returns the tag that claimed it first, so a
      // failed insert is a found pair.
      const auto [it, added] = first_of_index.emplace(index, tag);
      if (added) continue;
      for (const uint32_t t : {it->second, tag}) {
        MemoConcurrentKey k{t, ComposePixel{}};
        k.pixel.scale_x = k.pixel.scale_y = 0.5;
        k.pixel.fraction_x = 0x4000;
        k.pixel.fraction_y = 0xC000;
        keys.push_back(k);
      }
      // Dropping the index after a match keeps the list in strict pairs: keys 0 and 1 share an
      // entry, then 2 and 3, and so on. The checks at the end rely on 2 and 3 being partners.
      first_of_index.erase(it);
    }
  }
  ASSERT_EQ(keys.size(), 8u);
  for (const int32_t threads : kPoolSizesUnderTest) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    compose_fresh();
    PackFake pack;
    pack.install();
    parallel_set_cap(threads);
    MemoConcurrentJob job;
    job.keys = keys;
    // The memo is made off the pool, as the banded begin step makes it.
    ASSERT_NE(compose_memo_lookup(keys[0].tag, 1, 1, &keys[0].pixel), nullptr);
    // Set only after the lookup above has keyed the bank, since a new key on the pool gives null.
    // All the keys use one scale, so the bands' lookups match that bank.
    compose_self().on_pool = 1;
    parallel_for(
        64,
        [](void* context, int32_t item) {
          auto* j = static_cast<MemoConcurrentJob*>(context);
          const uint32_t key = 0x4000u << 16 | 0xC000u;
          for (int32_t n = 0; n < 4000; ++n) {
            // Neighbouring items start on different keys, and the units switch between 1 and 2
            // every eight steps. Sixteen steps thus cover all eight keys at both units, 250 times
            // over in 4000 steps.
            const MemoConcurrentKey& k = j->keys[static_cast<size_t>((n + item) % 8)];
            const uint32_t units = 1 + static_cast<uint32_t>((n / 8 + item) % 2);
            ComposeMemoEntry* e = compose_memo_lookup(k.tag, units, units, &k.pixel);
            uint32_t colour = 0;
            // A miss is a fair outcome when another band has overwritten the entry, so it is
            // answered with a write; only a hit with the wrong colour counts as an error.
            if (compose_memo_read(e, k.tag, key, units, units, &colour) != 0) {
              j->hits.fetch_add(1, std::memory_order_relaxed);
              if (colour != memo_concurrent_colour(k.tag, units)) j->wrong.fetch_add(1, std::memory_order_relaxed);
            } else {
              compose_memo_write(e, k.tag, key, units, units, memo_concurrent_colour(k.tag, units));
            }
          }
        },
        &job);
    compose_self().on_pool = 0;
    parallel_set_cap(0);
    EXPECT_EQ(job.wrong.load(), 0) << "of " << job.hits.load() << " hits";
    // Off the pool the last writer's entry answers.
    const MemoConcurrentKey& k = keys[3];
    ComposeMemoEntry* e = compose_memo_lookup(k.tag, 2, 2, &k.pixel);
    // This colour doesn't come from the key's formula, so reading it back proves that the answer
    // is this write and not a leftover of the run.
    compose_memo_write(e, k.tag, 0x4000u << 16 | 0xC000u, 2, 2, 0x12345678u);
    uint32_t colour = 0;
    EXPECT_EQ(compose_memo_read(e, k.tag, 0x4000u << 16 | 0xC000u, 2, 2, &colour), 1);
    EXPECT_EQ(colour, 0x12345678u);
    EXPECT_EQ(compose_memo_read(e, k.tag, 0x4000u << 16 | 0xC000u, 1, 2, &colour), 0) << "other units miss";
    EXPECT_EQ(compose_memo_read(e, keys[2].tag, 0x4000u << 16 | 0xC000u, 2, 2, &colour), 0)
        << "the tag sharing the entry misses";
    compose_fresh();
  }
}

TEST_F(ComposeDrawList, InlineItemsFeedTheDamageAndBandItemsWaitForTheMerge) {
  compose_draw_append(40, 20, 500);
  compose_draw_append(41, 22, 300);
  compose_draw_append(10, 5, static_cast<uint64_t>(-1));
  EXPECT_EQ(compose_self().anim_pending, 1);
  EXPECT_EQ(compose_self().anim_due, 300) << "never is later than any time";
  EXPECT_EQ(compose_self().anim_rect.x0, 10);
  EXPECT_EQ(compose_self().anim_rect.y1, 23);
  // Tiles are 16 pixels wide and high: (40, 20) and (41, 22) both fall in column 2, row 1, while
  // (10, 5) falls in column 0, row 0.
  EXPECT_EQ(compose_self().tile_count, 2);

  ComposeBand band{};
  // While the thread has a band set, appends go to that band's list. It must be cleared again
  // before later items can reach the damage directly.
  compose_thread().pixel_band = &band;
  for (int32_t i = 0; i < 1500; ++i) compose_draw_append(i, 100, 200);
  compose_thread().pixel_band = nullptr;
  EXPECT_EQ(band.draws.count, 1500);
  EXPECT_EQ(band.draws.capacity, 2048) << "1024 at first, doubled";
  EXPECT_EQ(compose_self().anim_due, 300) << "nothing reaches the damage until replayed";
  compose_draw_list_replay(&band.draws);
  EXPECT_EQ(compose_self().anim_due, 200);
  EXPECT_EQ(band.draws.count, 0);
  // Replaying empties the list, but giving back its storage is a separate call.
  compose_draw_list_free(&band.draws);
}

// An isolated item still marks the pixel as animated, though it leaves no draw item and no damage.
// The last append, with both switches off, shows that the earlier zeros came from the switches.
TEST_F(ComposeDrawList, IsolatedOrSuppressedItemsAreDropped) {
  ComposeThreadState& t = compose_thread();
  compose_self().isolated = 1;
  compose_draw_append(5, 5, 100);
  EXPECT_EQ(t.pixel_animated, 1);
  EXPECT_EQ(t.pixel_has_draw_item, 0);
  EXPECT_EQ(compose_self().anim_pending, 0);
  compose_self().isolated = 0;
  t.pixel_no_draw_list = 1;
  compose_draw_append(5, 5, 100);
  EXPECT_EQ(compose_self().anim_pending, 0);
  t.pixel_no_draw_list = 0;
  compose_draw_append(5, 5, 100);
  EXPECT_EQ(t.pixel_has_draw_item, 1);
  EXPECT_EQ(compose_self().anim_pending, 1);
}

TEST_F(ComposeDrawList, TilesGrowToTheLargestOfDoubleNeededAnd32) {
  compose_tile_note(-1, 4);
  EXPECT_EQ(compose_self().tiles, nullptr) << "negative coordinates mark nothing";
  compose_tile_note(17, 3);
  EXPECT_EQ(compose_self().tile_columns, 32);
  EXPECT_EQ(compose_self().tile_rows, 32);
  compose_tile_note(33 * 16, 40 * 16);  // needs 34 columns and 41 rows: doubling wins
  EXPECT_EQ(compose_self().tile_columns, 64);
  EXPECT_EQ(compose_self().tile_rows, 64);
  // Both axes grow together: 201 beats twice 64 for the columns, while the rows double to 128
  // although row 0 already fitted.
  compose_tile_note(200 * 16, 5);  // needs 201 columns
  EXPECT_EQ(compose_self().tile_columns, 201);
  EXPECT_EQ(compose_self().tile_rows, 128);
  // Pixel (17, 3) is in column 1 of row 0, so its index is 1 whatever the column count.
  const Rect kept = compose_self().tiles[1];
  EXPECT_EQ(kept.x0, 17);
  EXPECT_EQ(kept.x1, 18) << "old tiles survive the growth";
  EXPECT_EQ(compose_self().tile_count, 3);
  // Pixel (1, 1) lies in tile 0, which is still unmarked, so a note that got through would raise
  // the count to 4.
  compose_self().no_tiles = 1;
  compose_tile_note(1, 1);
  EXPECT_EQ(compose_self().tile_count, 3);
}

}  // namespace
