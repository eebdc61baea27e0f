// The covers scan: sequential and banded scans, the incremental scan of changed rows with its
// verify check, the dirty rows, noting hits into placements, the change pass with its queue and
// under lists.
#include "modern/compose/compose_covers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_trace.h"
#include "support/pool_starts.h"
#include "support/test_env.h"

namespace {

struct CoversScan {
  std::vector<AssetPlacement> places;
  std::vector<int32_t> pixels;
  std::vector<int32_t> origins;  // the asset and origin of each claimed pixel's hit, in pixel order
  int32_t covers = 0;
  bool operator==(const CoversScan& o) const {
    return covers == o.covers && pixels == o.pixels && origins == o.origins && places.size() == o.places.size() &&
           std::memcmp(places.data(), o.places.data(), sizeof(AssetPlacement) * places.size()) == 0;
  }
};

bool covers_same_rect(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

CoversScan covers_taken() {
  CoversScan s;
  s.places.assign(compose_self().places.items, compose_self().places.items + compose_self().places.count);
  s.covers = compose_self().places.cover_count;
  if (compose_self().place_pixels != nullptr)
    s.pixels.assign(compose_self().place_pixels,
                    compose_self().place_pixels + int64_t{compose_self().mirror_width} * compose_self().mirror_height);
  for (size_t i = 0; i < s.pixels.size(); ++i) {
    if (s.pixels[i] < 0) continue;
    const PlaceHitOrigin& o = compose_self().hit_origins[i];
    s.origins.insert(s.origins.end(), {o.asset, o.origin_x, o.origin_y});
  }
  return s;
}

class ComposeCovers : public ComposeSceneTest {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    set_verify(false);
    ComposeSceneTest::TearDown();
  }
  static void set_verify(bool on) {
    if (on) {
      test_setenv("QOR64_MODERN_VERIFY", "1");
    } else {
      test_unsetenv("QOR64_MODERN_VERIFY");
    }
    host_modern_verify_read();
  }
  void build(int32_t dirty = 1) {
    compose_self().layout_dirty = dirty;
    compose_covers_build(on_->state());
  }
  // A fresh compositor over a pack of the case's own, for a table whose every case builds its scene's assets.
  void restart_on(PackFake& own) {
    compose_fresh();
    own.install();
    zoom.install();
    compose_arm_provenance();
    compose_set_enabled(1);
    on_ = &own;
  }
  PackFake* on_ = &pack;
  int32_t find(int32_t asset, int32_t x, int32_t y) const { return compose_place_find(asset, x, y); }
};

}  // namespace

TEST_F(ComposeCovers, BandedScanEqualsTheSequentialOneHitForHit) {
  ComposeScene scene(640, 480);
  const ComposePlaceSceneAssets a = compose_place_scene(pack, scene);
  scene.frame();
  parallel_set_cap(1);
  build();
  const CoversScan sequential = covers_taken();
  ASSERT_GT(sequential.places.size(), 40u);
  ASSERT_GT(sequential.covers, 0);
  ASSERT_FALSE(sequential.pixels.empty());
  EXPECT_EQ(compose_self().covers_record.valid, 0);
  for (const AssetPlacement& p : sequential.places) EXPECT_NE(p.asset, a.hidden) << "behind a whole-picture asset";
  PlacementHit hit{};
  EXPECT_EQ(compose_covers_hit(pack.state(), 4 + 3 * 80 + 10, 4 + 10, &hit), 0);  // a block of picture C
  // The margin asset of block 0 at (4, 4): its bounds reach 3 pixels out and one past the far edge.
  const int32_t m = find(a.margin, 4, 4);
  ASSERT_GE(m, 0);
  EXPECT_TRUE(covers_same_rect(compose_self().places.items[m].bounds, Rect{1, 1, 4 + 35 + 1, 4 + 27 + 1}));
  EXPECT_TRUE(covers_same_rect(compose_self().places.items[m].place_rect, Rect{4, 4, 36, 28}));

  // Every pool size finds the same hits; from two threads on the scan is banded, two bands a thread.
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    const bool banded = worker_count() >= 2;
    compose_covers_invalidate();
    ComposeTraceCapture trace;
    build();
    EXPECT_EQ(covers_taken(), sequential);
    EXPECT_EQ(compose_self().covers_record.valid, banded ? 1 : 0);
    ASSERT_EQ(trace.named("cvr").size(), banded ? 1u : 0u);
    if (!banded) continue;
    EXPECT_EQ(compose_self().covers_record.bands, std::min(64, 2 * worker_count()));
    // A whole rebuild without a cause (8) over no valid scan (1), the first frame's rows dirty; the bands' count
    // and the rest stand as the size before left them, so only the first banded size sees every flag.
    const std::string line = trace.named("cvr")[0];
    EXPECT_EQ(line.substr(0, 6), "cvr 8 ");
    EXPECT_EQ(std::atoi(line.c_str() + 6) & 1, 1) << line;
  }
}

TEST_F(ComposeCovers, IncrementalScanAfterChangedRowsEqualsAFullOne) {
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    const bool banded = worker_count() >= 2;
    PackFake own;
    restart_on(own);
    ComposeScene scene(640, 480);
    compose_place_scene(own, scene);
    scene.frame();
    build();
    compose_requests_taken();
    // Block 2 of the first row (x 160..240) moves its cover one pixel down: rows 10 to 35 change.
    scene.fill(Rect{160, 0, 240, 64}, kPlaceSceneFill);
    scene.picture(kPlaceSceneSlotB, Rect{170, 11, 194, 35}, 90);
    const Rect damage{160, 0, 240, 64};
    scene.frame(&damage);
    ASSERT_EQ(compose_self().layout_dirty, 2);
    set_verify(true);
    ComposeXLineCapture log;
    compose_covers_build(on_->state());
    uint32_t scans = 0;
    int32_t listed = 0;
    compose_covers_stats(&scans, &listed);
    // One thread scans the whole frame each time and keeps no record to repeat bands from.
    EXPECT_EQ(scans, banded ? 1u : 0u);
    if (banded) {
      EXPECT_GE(listed, 1);
      EXPECT_LT(listed, compose_self().covers_record.bands);
    }
    int32_t seen = 0;
    for (const ComposeXLine& x : log.lines()) {
      if (x.kind != 10 && x.kind != 7) continue;
      seen |= x.kind == 10 ? 1 : 2;
      EXPECT_EQ(x.count, 0u) << "kind " << x.kind;
      EXPECT_GT(x.total, 0u) << "kind " << x.kind;
    }
    EXPECT_EQ(seen, banded ? 3 : 2) << "the check of repeated bands only where bands were repeated";
    set_verify(false);
    const CoversScan incremental = covers_taken();

    compose_covers_invalidate();
    build();
    EXPECT_EQ(covers_taken(), incremental);
    compose_covers_stats(&scans, &listed);
    EXPECT_EQ(scans, banded ? 1u : 0u);
    // The one-thread scan of the moved cover is the oracle at every size.
    parallel_set_cap(1);
    build();
    EXPECT_EQ(covers_taken(), incremental);
    restart_on(pack);
  }
}

TEST_F(ComposeCovers, OnePoolThreadOrASmallFrameWritesNoCvrAndTheNextBandedScanIsWhole) {
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    const int32_t pool = worker_count();
    SCOPED_TRACE(testing::Message() << "pool " << pool);
    const size_t banded = pool >= 2 ? 1u : 0u;
    PackFake own;
    restart_on(own);
    ComposeTraceCapture trace;
    {
      ComposeScene scene(640, 480);
      compose_place_scene(own, scene);
      scene.frame();
      build();
      ASSERT_EQ(compose_self().covers_record.valid, pool >= 2 ? 1 : 0);
      parallel_set_cap(1);
      build(2);
      EXPECT_EQ(trace.named("cvr").size(), banded);
      EXPECT_EQ(compose_self().covers_record.valid, 0);
      parallel_set_cap(size);
      build(2);
      ASSERT_EQ(trace.named("cvr").size(), 2 * banded);
      if (banded != 0) EXPECT_EQ(trace.named("cvr")[1], "cvr 0 1 0 0");  // changes seen, but no valid scan to build on
      uint32_t scans = 0;
      int32_t listed = 0;
      compose_covers_stats(&scans, &listed);
      EXPECT_EQ(scans, 0u);
    }
    ComposeScene small(512, 511);  // one row short of 262,144 pixels
    small.picture(kPlaceSceneSlotA, Rect{4, 4, 68, 52}, 20);
    small.frame();
    build();
    EXPECT_EQ(trace.named("cvr").size(), 2 * banded);
    EXPECT_EQ(compose_self().covers_record.valid, 0);
    EXPECT_GT(compose_self().places.count, 0);
    restart_on(pack);
  }
}

TEST_F(ComposeCovers, DirtyRowsWidenMergeAndTheNinthRangeSwitchesToTheOverallOne) {
  compose_covers_mark_rows(10, 12);  // [9, 13)
  compose_covers_mark_rows(13, 14);  // [12, 15) touches it
  compose_covers_mark_rows(5, 5);    // [4, 6) is a row of its own
  ASSERT_EQ(compose_self().covers_record.range_count, 2);
  EXPECT_EQ(compose_self().covers_record.ranges[0][0], 9);
  EXPECT_EQ(compose_self().covers_record.ranges[0][1], 15);
  EXPECT_EQ(compose_self().covers_record.dirty_lo, 4);
  EXPECT_EQ(compose_self().covers_record.dirty_hi, 15);
  EXPECT_EQ(compose_covers_rows_dirty(6, 9), 0);
  EXPECT_EQ(compose_covers_rows_dirty(14, 20), 1);
  for (int32_t k = 0; k < 6; ++k) compose_covers_mark_rows(100 + 10 * k, 101 + 10 * k);
  ASSERT_EQ(compose_self().covers_record.range_count, 8);
  EXPECT_EQ(compose_covers_rows_dirty(30, 90), 0);
  compose_covers_mark_rows(300, 301);
  EXPECT_EQ(compose_self().covers_record.range_count, -1);
  EXPECT_EQ(compose_covers_rows_dirty(30, 90), 1);  // inside the overall range [4, 302)
  EXPECT_EQ(compose_covers_rows_dirty(302, 400), 0);
}

TEST_F(ComposeCovers, AnOriginOnePixelOffJoinsThePlacementBeside) {
  const int32_t asset = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0xFF808080u), 0, 0, 16, 16);
  pack.install();
  ComposeScene scene(64, 48);
  scene.frame();
  compose_place_clear();
  auto hit = [&](int32_t x, int32_t ox, int32_t oy) { return PlacementHit{x, 10, asset, ox, oy, 1, 1, 1, 1, 0}; };
  int32_t previous = -1;
  PlacementHit h = hit(10, 10, 10);
  compose_place_note(pack.state(), 0, &h, &previous);
  ASSERT_EQ(previous, 0);
  h = hit(11, 11, 10);  // rounding of the scale put it one pixel right
  compose_place_note(pack.state(), 0, &h, &previous);
  EXPECT_EQ(previous, 0);
  previous = -1;
  h = hit(12, 10, 11);  // found through the index
  compose_place_note(pack.state(), 0, &h, &previous);
  EXPECT_EQ(previous, 0);
  previous = -1;
  h = hit(13, 12, 10);  // two off: a placement of its own
  compose_place_note(pack.state(), 0, &h, &previous);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(compose_self().places.count, 2);
  // The previous pixel's placement wins over one the index would find first.
  compose_place_clear();
  for (const int32_t o : {20, 18}) {
    h = hit(o, o, o);
    previous = -1;
    compose_place_note(pack.state(), 0, &h, &previous);
  }
  ASSERT_EQ(compose_self().places.count, 2);
  previous = 0;
  h = hit(19, 19, 19);
  compose_place_note(pack.state(), 0, &h, &previous);
  EXPECT_EQ(previous, 0);
}

TEST_F(ComposeCovers, ACoverMovedOnePixelOrOnlyRecolouredQueuesItsOldAndNewBounds) {
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(24, 24, 0xFF00FF00u), 0, 0, 24, 24);
  pack.asset(cover).cover = 1;
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 24, 24);
  pack.install();
  ComposeScene scene(64, 48);
  scene.picture(kPlaceSceneSlotB, Rect{10, 10, 34, 34}, 90);
  scene.frame();
  build();
  ASSERT_EQ(compose_self().places.cover_count, 1);
  EXPECT_EQ(compose_self().cover_queue_count, 1);  // a new cover
  const Rect old_bounds = compose_self().places.items[0].bounds;
  compose_self().cover_queue_count = 0;
  build();
  EXPECT_EQ(compose_self().cover_queue_count, 0) << "nothing changed";

  scene.clear();
  scene.picture(kPlaceSceneSlotB, Rect{11, 10, 35, 34}, 90);
  scene.frame();
  build();
  ASSERT_EQ(compose_self().cover_queue_count, 2);
  EXPECT_TRUE(covers_same_rect(compose_self().cover_queue[0], old_bounds));
  EXPECT_TRUE(covers_same_rect(compose_self().cover_queue[1], compose_self().places.items[0].bounds));
  EXPECT_FALSE(covers_same_rect(compose_self().cover_queue[0], compose_self().cover_queue[1]));

  compose_self().cover_queue_count = 0;
  pack.resolve_mode = 1;  // the same pixels, now recoloured
  build();
  EXPECT_EQ(compose_self().cover_queue_count, 2);
  EXPECT_EQ(compose_self().places.items[0].recolour_set, 1);
  compose_self().cover_queue_count = 0;
  scene.set_colour(95, 250, 250, 250);  // a brighter recoloured pixel
  scene.frame();
  build();
  EXPECT_EQ(compose_self().cover_queue_count, 2);
  EXPECT_EQ(compose_self().places.items[0].recolour_colour, 0xFAFAFAu);
}

TEST_F(ComposeCovers, ChangePassListsWhatLiesBeneathACoverAndAPackWithoutCoversKeepsNoPixelMap) {
  ComposeScene scene(64, 48);
  const ComposePlaceSceneAssets a = compose_place_scene(pack, scene);
  scene.clear();
  scene.picture(kPlaceSceneSlotA, Rect{0, 0, 64, 48}, 20);
  for (int32_t y = 4; y < 28; ++y) {
    for (int32_t x = 4; x < 28; ++x) {
      // Its first columns name the cover itself beneath, which never lists itself.
      const uint32_t own = scene_picture_tag(kPlaceSceneSlotB, x - 4, y - 4);
      const uint32_t beneath = x < 8 ? own : scene.tags()[y * 64 + x];
      scene.put(x, y, 90, own, beneath);
    }
  }
  scene.frame();
  build();
  const int32_t c = find(a.cover, 4, 4), m = find(a.margin, 0, 0);
  ASSERT_GE(c, 0);
  ASSERT_GE(m, 0);
  ASSERT_NE(compose_self().place_pixels, nullptr);
  EXPECT_EQ(compose_place_at_pixel(5, 5), c);
  // Its rows 0-19 lie over the margin asset, rows 20-23 over the opaque one (picture rows 24 on).
  ASSERT_EQ(compose_self().places.items[c].under_count, 2);
  EXPECT_EQ(compose_self().places.items[c].under[0], m);
  EXPECT_EQ(compose_self().places.items[c].under[1], find(a.opaque, 0, 24));

  // The same screen without cover assets.
  PackFake plain;
  plain.add_asset(kPlaceScenePicA, plain.add_solid(8, 8, 0xFF808080u), 0, 0, 32, 24);
  plain.add_asset(kPlaceScenePicB, plain.add_solid(8, 8, 0xFF408080u), 0, 0, 24, 24);
  plain.set_prov_picture(kPlaceSceneSlotA, kPlaceScenePicA, 64, 48);
  plain.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 24, 24);
  plain.install();
  compose_self().layout_dirty = 1;
  compose_covers_build(plain.state());
  EXPECT_EQ(compose_self().place_pixels, nullptr);
  ASSERT_GE(compose_self().places.count, 2);
  for (int32_t i = 0; i < compose_self().places.count; ++i) EXPECT_EQ(compose_self().places.items[i].under_count, 0);
  pack.install();
}

// A frame whose rows change only in picture tags is taken as recoloured, row by row until a row that is not;
// the covers scan must still repeat the bands of those rows.
TEST_F(ComposeCovers, RowsThatOnlyMovePictureTagsRepeatTheirBands) {
  struct TagsOnlyCase {
    const char* name;
    bool fill_below;  // a later row of the frame changes a fill, which ends taking rows as recoloured
  };
  const TagsOnlyCase cases[] = {{"the whole frame recoloured", false}, {"a fill changed below", true}};
  for (const TagsOnlyCase& c : cases) {
    for (const int32_t size : kPoolSizesUnderTest) {
      parallel_set_cap(size);
      SCOPED_TRACE(testing::Message() << c.name << ", pool " << worker_count());
      PackFake own;
      restart_on(own);
      ComposeScene scene(640, 480);
      compose_place_scene(own, scene);
      scene.frame();
      build();
      compose_requests_taken();
      // The part of picture A in the block at (160, 192) moves two pixels right and down over what plane 0 held
      // there; its pixels keep their entries.
      const int32_t w = scene.width();
      for (int32_t y = 202; y < 228; ++y)
        for (int32_t x = 200; x < 234; ++x) scene.tags()[y * w + x] = 0;
      for (int32_t y = 204; y < 228; ++y)
        for (int32_t x = 202; x < 234; ++x)
          scene.tags()[y * w + x] = scene_picture_tag(kPlaceSceneSlotA, x - 202, y - 204);
      Rect damage{160, 192, 240, 256};
      if (c.fill_below) {
        scene.fill(Rect{170, 420, 200, 424}, kPlaceSceneFill + 1);  // over picture A of the block at (160, 384)
        damage.y1 = 448;
      }
      scene.frame(&damage);
      ASSERT_EQ(compose_self().layout_dirty, 2);
      compose_covers_build(on_->state());
      const CoversScan incremental = covers_taken();
      compose_covers_invalidate();
      build();
      EXPECT_EQ(covers_taken(), incremental);
      restart_on(pack);
    }
  }
}

// The bucket grid is filled side by side on the pool when it holds many entries: every cell's run
// must still be the placements in (layer, asset) order, those of one asset in index order. Squares of
// a large picture down the left side reach across the place scene's own placements of other layers.
TEST_F(ComposeCovers, BucketGridOnThePoolEqualsTheOneThreadGrid) {
  ComposeScene scene(640, 480);
  compose_place_scene(pack, scene);
  constexpr int32_t kWideSlot = 9, kWidePic = 21;
  const int32_t wide = pack.add_asset(kWidePic, pack.add_solid(16, 16, 0xFF204060u), 0, 0, 320, 240);
  pack.asset(wide).layer = 2;
  pack.set_prov_picture(kWideSlot, kWidePic, 320, 240);
  pack.install();
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 160; ++x) scene.put(x, y, uint8_t(40 + x % 5), scene_picture_tag(kWideSlot, x % 32, y % 32));
  scene.frame();
  struct Grid {
    std::vector<std::vector<int32_t>> runs;
    bool operator==(const Grid&) const = default;
  };
  auto grid_taken = [] {
    const ComposeBucketGrid& g = compose_self().buckets;
    Grid out;
    for (int64_t c = 0; c < int64_t{g.columns} * g.rows; ++c)
      out.runs.emplace_back(g.entries + g.start[c], g.entries + g.start[c] + g.count[c]);
    return out;
  };
  parallel_set_cap(1);
  build();
  const Grid one = grid_taken();
  size_t entries = 0;
  for (const auto& run : one.runs) entries += run.size();
  ASSERT_GT(entries, 16384u) << "too few entries for the pool";
  // Where the wide squares reach over block (160, 0) the cell holds placements of both layers.
  const auto& mixed = one.runs[size_t{1} * compose_self().buckets.columns + 12];
  ASSERT_GT(mixed.size(), 2u);
  EXPECT_NE(compose_self().places.items[mixed.front()].asset, compose_self().places.items[mixed.back()].asset);
  for (size_t k = 1; k < mixed.size(); ++k) {
    const AssetPlacement& a = compose_self().places.items[mixed[k - 1]];
    const AssetPlacement& b = compose_self().places.items[mixed[k]];
    const int32_t la = pack.state()->assets[a.asset].layer, lb = pack.state()->assets[b.asset].layer;
    EXPECT_TRUE(la < lb || (la == lb && (a.asset < b.asset || (a.asset == b.asset && mixed[k - 1] < mixed[k]))))
        << "entry " << k;
  }
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    compose_covers_invalidate();
    build();
    EXPECT_TRUE(grid_taken() == one);
  }
}

// Recoloured hits on a banded scan: each placement keeps the first of its brightest colours and the
// second table's mark, and the palette entries under them are marked, as the one-thread scan leaves
// them. Entries 20 and 23 of picture A are equally bright in two colours, brighter than the rest.
// Picture A drawn again four rows lower over part of block 0 puts hits of one asset and one origin x
// but two origins y side by side on a row: two placements.
TEST_F(ComposeCovers, BandedScanNotesRecolouredAndStackedHitsAsTheSequentialOne) {
  ComposeScene scene(640, 480);
  const ComposePlaceSceneAssets a = compose_place_scene(pack, scene);
  scene.picture(kPlaceSceneSlotA, Rect{20, 10, 36, 28}, 20, 16, 2);
  pack.resolve_modes[kPlaceSceneSlotA] = 1;
  pack.resolve_modes[kPlaceSceneSlotB] = 2;
  for (int32_t e = 0; e < 256; ++e) scene.set_colour(e, uint8_t(e % 50), uint8_t(e % 40), uint8_t(e % 30));
  scene.set_colour(20, 255, 0, 0);
  scene.set_colour(23, 0, 130, 0);
  scene.frame();
  struct Recoloured {
    CoversScan scan;
    std::vector<uint8_t> unsafe;
    uint32_t mask;
    bool operator==(const Recoloured& o) const { return scan == o.scan && unsafe == o.unsafe && mask == o.mask; }
  };
  auto taken = [] {
    const ComposeRecord& rec = compose_self();
    return Recoloured{covers_taken(), std::vector<uint8_t>(rec.palette_unsafe, rec.palette_unsafe + 256),
                      rec.place_palette_mask};
  };
  parallel_set_cap(1);
  build();
  const Recoloured one = taken();
  int32_t red = 0, green = 0, second = 0;
  for (const AssetPlacement& p : one.scan.places) {
    red += p.recolour_set != 0 && p.recolour_colour == 0xFF0000u ? 1 : 0;
    green += p.recolour_set != 0 && p.recolour_colour == 0x008200u ? 1 : 0;
    second += p.second_recolour;
  }
  // Which of the two comes first along a placement's row depends on where the picture starts.
  EXPECT_GT(red, 0);
  EXPECT_GT(green, 0);
  EXPECT_GT(second, 0);
  EXPECT_EQ(one.unsafe[20], 1);
  EXPECT_EQ(one.unsafe[kPlaceSceneFill], 0) << "a fill is not recoloured";
  EXPECT_GE(find(a.margin, 4, 4), 0);
  EXPECT_GE(find(a.margin, 4, 8), 0);
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    compose_covers_invalidate();
    build();
    EXPECT_TRUE(taken() == one);
  }
}
