// The change tables: sums of the pixels that differ between frames, the static test of a
// footprint, failure for good, the retry of images still decoding, the 64-record limit, the
// tables switched off, and the time of the next compose.
#include "modern/compose/compose_change.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "host/host_api.h"
#include "host/host_verify.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "support/compose_scene_fixture.h"
#include "support/test_env.h"

namespace {

class ComposeChange : public ComposeSceneTest {
 protected:
  // An animated asset of two 64 x 64 frames that differ only at (px, py).
  int32_t two_frames(int32_t px, int32_t py) {
    // Both frames share one colour, so the single pixel at (px, py) is the whole difference. The
    // indices returned by the pack are what asset() takes.
    const int32_t a = pack.add_solid(64, 64, 0xFF102030);
    const int32_t b = pack.add_image(64, 64, [=](int32_t x, int32_t y) {
      return x == px && y == py ? 0xFFFFFFFFu : 0xFF102030u;
    });
    const int32_t asset = pack.add_asset(7, a);
    pack.set_frames(asset, {a, b}, {100, 100});
    pack.install();
    return asset;
  }
  // The pointer leads into the installed pack's state. In asset(two_frames(...)) the argument is
  // evaluated first, so the pack is installed before this reads it.
  const PackAsset* asset(int32_t i) { return &pack.state()->assets[i]; }
};

}  // namespace

TEST_F(ComposeChange, OnePixelDifferingCountsOneAndOnlyFootprintsOverItChange) {
  const PackAsset* a = asset(two_frames(40, 30));
  const ChangeTable* t = compose_asset_change_table(a);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->state.load(), kChangeReady);
  EXPECT_EQ(compose_change_table_count(t, 0, 0, 64, 64), 1);
  // The rectangle leaves out its right and lower ends, so 40 to 41 by 30 to 31 is the one pixel
  // that differs, and starting at 41 misses it.
  EXPECT_EQ(compose_change_table_count(t, 40, 30, 41, 31), 1);
  EXPECT_EQ(compose_change_table_count(t, 41, 0, 64, 64), 0);
  EXPECT_EQ(compose_change_table_count(t, -5, -5, 200, 200), 1) << "clamped to the table";
  EXPECT_EQ(compose_asset_static(a, 5.5, 5.5, 1, 1, 0), 1);
  EXPECT_EQ(compose_asset_static(a, 40.5, 30.5, 1, 1, 0), 0);
  // Half a footprint of 2.5; the rectangle starts one column further left and ends two further right.
  EXPECT_EQ(compose_asset_static(a, 43.4, 30.5, 1, 1, 0), 0);
  // 44.6 - 2.5 is 42.1, and one column further left starts the rectangle at 41, just past the
  // pixel at 40. For 43.4 it starts at 39 and covers it.
  EXPECT_EQ(compose_asset_static(a, 44.6, 30.5, 1, 1, 0), 1);
  EXPECT_EQ(compose_asset_static(a, 36.6, 30.5, 1, 1, 0), 0);
  // 36.4 + 2.5 is 38.9, and two further right ends the rectangle before column 40. For 36.6 the
  // sum is 39.1, the end is 41, and column 40 is inside.
  EXPECT_EQ(compose_asset_static(a, 36.4, 30.5, 1, 1, 0), 1);
  EXPECT_EQ(compose_asset_static(a, 46.5, 30.5, 1, 1, 0), 1);
  EXPECT_EQ(compose_asset_static(a, 46.5, 30.5, 1, 1, 1), 0) << "the wide footprint (6.5) reaches it";
  // Positions out of range are reported as changing, although no differing pixel is near.
  EXPECT_EQ(compose_asset_static(a, 2e6, 30.5, 1, 1, 0), 0) << "too far out to count";
}

TEST_F(ComposeChange, FramesOfDifferentSizesFailForGood) {
  const int32_t a = pack.add_solid(64, 64, 0xFF000000);
  const int32_t b = pack.add_solid(32, 64, 0xFF000000);
  const int32_t i = pack.add_asset(7, a);
  pack.set_frames(i, {a, b}, {100, 100});
  pack.install();
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr);
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeFailed);
  // The clock moves far beyond the wait for a retry, so a table that could still be retried would
  // show a new last_attempt here.
  compose_self().anim_clock += 10'000;
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr);
  // The attempt is stored as the clock plus one: it was made at 0, so 1 is kept.
  EXPECT_EQ(compose_self().change_tables[0].last_attempt, 1u) << "never attempted again";
}

TEST_F(ComposeChange, MostPixelsChangingGetsNoTable) {
  const int32_t a = pack.add_solid(8, 8, 0xFF000000);
  // Five of the eight rows differ, which is 40 of 64 pixels.
  const int32_t b = pack.add_image(8, 8, [](int32_t, int32_t y) { return y < 5 ? 0xFFFFFFFFu : 0xFF000000u; });
  const int32_t i = pack.add_asset(7, a);
  pack.set_frames(i, {a, b}, {100, 100});
  pack.install();
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr);
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeFailed);
}

TEST_F(ComposeChange, ImagesStillDecodingAreRetriedNoSoonerThan500Ms) {
  const int32_t i = two_frames(1, 1);
  // One missing frame is enough to put the build off. The record stays kChangeNotBuilt and not
  // kChangeFailed, which would rule out a retry.
  pack.decoding.insert(pack.state()->assets[i].frames.images[1]);
  compose_self().anim_clock = 1000;
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr);
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeNotBuilt);
  pack.decoding.clear();
  compose_self().anim_clock = 1500;
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr) << "499 ms after the attempt";
  // The attempt at 1000 is stored as 1001, so 1500 is 499 later and 1501 is the first time that
  // reaches 500.
  compose_self().anim_clock = 1501;
  EXPECT_NE(compose_asset_change_table(asset(i)), nullptr);
}

TEST_F(ComposeChange, TerrainRetryMarksTheImagesChanged) {
  const int32_t i = two_frames(1, 1);
  const int32_t* frames = pack.state()->assets[i].frames.images;
  pack.decoding.insert(frames[0]);
  compose_self().anim_clock = 100;
  // The last argument, 1, marks this as a terrain table, the kind that
  // compose_change_tables_retry() builds again.
  EXPECT_EQ(compose_change_table(frames, 2, 0, 1), nullptr);
  pack.decoding.clear();
  const int32_t generation = compose_self().change_generation;
  // The attempt was stored as 101: 599 is 498 later and too soon, while 601 is exactly 500 later.
  compose_self().anim_clock = 599;
  compose_change_tables_retry();
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeNotBuilt);
  compose_self().anim_clock = 601;
  compose_change_tables_retry();
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeReady);
  // Only a retry that succeeds moves the generation on; the one that came too soon left it alone.
  EXPECT_EQ(compose_self().change_generation, generation + 1);
  EXPECT_EQ(compose_self().change_images_changed, 1);
}

TEST_F(ComposeChange, OnlyTheImageStepRetriesAssetTables) {
  const int32_t i = two_frames(1, 1);
  pack.decoding.insert(pack.state()->assets[i].frames.images[1]);
  compose_self().anim_clock = 100;
  EXPECT_EQ(compose_asset_change_table(asset(i)), nullptr);
  pack.decoding.clear();
  // 700 is 599 after the stored attempt, so the wait is over and only the kind of table can hold
  // the retry back.
  compose_self().anim_clock = 700;
  compose_change_tables_retry();
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeNotBuilt) << "terrain tables only";
  compose_images();
  EXPECT_EQ(compose_self().change_tables[0].state.load(), kChangeReady);
  EXPECT_EQ(compose_self().change_images_changed, 0) << "an asset table does not ask for a full compose";
}

TEST_F(ComposeChange, The65thAnimationGetsNone) {
  const int32_t a = pack.add_solid(4, 4, 0xFF000000);
  const int32_t b = pack.add_solid(4, 4, 0xFF000000);
  // All the lists hold the same two images, yet each needs a record of its own, because a record
  // is known by the address of its list. The vector must therefore not grow once the first table
  // has been asked for.
  std::vector<std::array<int32_t, 2>> lists(kComposeChangeTables + 1, {a, b});
  pack.install();
  for (int32_t k = 0; k < kComposeChangeTables; ++k)
    EXPECT_NE(compose_change_table(lists[k].data(), 2, 0, 0), nullptr) << k;
  // With all records taken a new list gets null, and no older record is given up for it.
  EXPECT_EQ(compose_change_table(lists[kComposeChangeTables].data(), 2, 0, 0), nullptr);
  EXPECT_NE(compose_change_table(lists[3].data(), 2, 0, 0), nullptr) << "known keys are still served";
}

TEST_F(ComposeChange, TablesOffMakeEveryAnimatedSampleChange) {
  const PackAsset* a = asset(two_frames(40, 30));
  EXPECT_EQ(compose_asset_static(a, 5.5, 5.5, 1, 1, 0), 1);
  // Switching off also drops the record built above. Without a table the same sample counts as
  // changing, and asking again must not build one.
  compose_set_change_tables(0);
  EXPECT_EQ(compose_self().change_table_records.load(), 0);
  EXPECT_EQ(compose_asset_static(a, 5.5, 5.5, 1, 1, 0), 0);
  EXPECT_EQ(compose_asset_change_table(a), nullptr);
  EXPECT_EQ(compose_self().change_table_records.load(), 0) << "nothing is built while off";
  compose_set_change_tables(1);
  EXPECT_EQ(compose_asset_static(a, 5.5, 5.5, 1, 1, 0), 1);
}

TEST_F(ComposeChange, NextComposeTimeWaitsFourTimesTheComposeTime) {
  compose_self().anim_clock = 5000;
  // The second argument is the start of the compose in microseconds, while the clock counts
  // milliseconds. Passing now means a compose that took next to nothing.
  const uint64_t now = host_clock_us();
  EXPECT_GE(compose_next_compose_time(~uint64_t{0}, now), 5080);
  // Four times 10 ms is 40, so a change due at 5001 waits until 5040. The host clock runs on
  // during the call and can only lengthen the measured time, hence the lower bound in place of an
  // exact value.
  EXPECT_GE(compose_next_compose_time(5001, now - 10'000), 5040) << "a compose of 10 ms";
  // A change due later than the wait is kept as it is. This holds exactly as long as the call
  // takes less than 1000 ms, as 4 * 1000 would reach 9000.
  EXPECT_EQ(compose_next_compose_time(9000, now), 9000);
}

TEST_F(ComposeChange, ImageAtStepTakesTheReducedVariant) {
  const int32_t i = pack.add_solid(64, 32, 0xFF000000);
  pack.install();
  PackImage full{}, half{};
  ASSERT_EQ(compose_image_at_step(i, 0, &full), 0);
  // One step halves both sides, 64 by 32 to 32 by 16; the return value 0 means the image was
  // found.
  ASSERT_EQ(compose_image_at_step(i, 1, &half), 0);
  EXPECT_EQ(full.width, 64);
  EXPECT_EQ(half.width, 32);
  EXPECT_EQ(half.height, 16);
}

TEST_F(ComposeChange, VerifyModeCountsFirstBuildsForTheZoomLayerHold) {
  const int32_t i = two_frames(1, 1);
  const int32_t* frames = pack.state()->assets[i].frames.images;
  test_setenv("QOR64_MODERN_VERIFY", "1");
  // The variable has no effect until it is read, so the mode is read again after each change, also
  // at the end, where it would otherwise stay on for later tests.
  host_modern_verify_read();
  EXPECT_NE(compose_change_table(frames, 2, 0, 1), nullptr);
  EXPECT_EQ(compose_self().change_built_count, 1);
  EXPECT_EQ(compose_self().change_images_changed, 0) << "a first attempt is no retry";
  // The image step turns the count of first builds into the hold of the zoom layer and sets the
  // count back to 0, so one build is not counted twice.
  compose_images();
  EXPECT_EQ(zoom.verify_hold, 12);
  EXPECT_EQ(compose_self().change_built_count, 0);
  test_unsetenv("QOR64_MODERN_VERIFY");
  host_modern_verify_read();
}
