// The compose entry and its band plan, the band composer, the asynchronous compose with its
// collection and cut, and the frame services around them.
#include "modern/compose/compose_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_track.h"
#include "modern/layers/layers.h"
#include "modern/modern_routines.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_terrain_scene.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

// A view inside a larger host frame (the client area is the frame).
ViewMapping entry_view(int32_t src_w, int32_t src_h, int32_t out_w, int32_t out_h, int32_t out_x, int32_t out_y,
                       int32_t frame_w, int32_t frame_h) {
  ViewMapping v = compose_test_view(src_w, src_h, out_w, out_h, out_x, out_y);
  v.client_w = frame_w;
  v.client_h = frame_h;
  return v;
}

constexpr int32_t kEntrySlot = 3;
constexpr int32_t kEntryPic = 7;

uint32_t entry_gradient(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 4 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
}

// What one compose leaves: the frame, the reuse planes, the grid and the statistics.
bool entry_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

struct EntryResult {
  std::vector<uint32_t> frame, words, colours;
  std::vector<uint8_t> grid;
  std::vector<uint64_t> stats;
  bool operator==(const EntryResult&) const = default;
};

class ComposeEntry : public ComposeSceneTest {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
  // A 64 x 48 scene: a replaced picture, a material fill, an untagged patch and one pixel the
  // game did not draw (the cursor's).
  void build_scene(ComposeScene& scene) {
    const int32_t im = pack.add_image(64, 48, entry_gradient);
    pack.add_asset(kEntryPic, im, 0, 0, 32, 24);
    pack.set_prov_picture(kEntrySlot, kEntryPic, 32, 24);
    const int32_t mat = pack.add_asset(0, pack.add_image(16, 16, entry_gradient));
    pack.asset(mat).blend = 2;
    pack.set_material(9, mat);
    pack.install();
    scene.picture(kEntrySlot, Rect{4, 4, 36, 28}, 20);
    scene.fill(Rect{30, 20, 60, 44}, 9);
    scene.frame();
  }
  // Composes the whole output of the scene with the pool capped at threads; async lets the bands
  // run on after the call and collects them.
  EntryResult compose(ComposeScene& scene, const ViewMapping& view, int32_t fw, int32_t fh, int32_t threads,
                      bool async) {
    parallel_set_cap(threads);
    ComposeSceneTarget t(scene, view, fw, fh);
    EntryResult r;
    Rect clip{0, 0, fw, fh};
    if (async) {
      const Rect source{0, 0, scene.width(), scene.height()};
      compose_frame_async(&t.surface, t.frame.data(), fw, fh, &view, &source, &clip);
      // Taken without a wait: all bands collected, however slow the build.
      Rect taken{};
      compose_async_take(&taken);
    } else {
      compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &clip);
    }
    // Then an incremental compose over a cleared grid, so that the bands' grid bits must be merged.
    if (compose_self().grid != nullptr)
      std::memset(compose_self().grid, 0, size_t(compose_self().grid_width) * compose_self().grid_height);
    scene.fill(Rect{8, 8, 24, 24}, 9);
    const Rect damage{8, 8, 24, 24};
    scene.frame(&damage);
    ComposeSceneTarget again(scene, view, fw, fh);
    t.surface_pixels = again.surface_pixels;
    t.surface.pixels = t.surface_pixels.data();
    clip = Rect{0, 0, fw, fh};
    compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &clip);
    r.frame = t.frame;
    const size_t n = size_t(fw) * fh;
    if (compose_self().reuse_word != nullptr) {
      r.words.assign(compose_self().reuse_word, compose_self().reuse_word + n);
      r.colours.assign(compose_self().reuse_colour, compose_self().reuse_colour + n);
    }
    if (compose_self().grid != nullptr)
      r.grid.assign(compose_self().grid,
                    compose_self().grid + size_t(compose_self().grid_width) * compose_self().grid_height);
    r.stats.assign(compose_self().stats_record.counters, compose_self().stats_record.counters + 4);
    return r;
  }
  // The scene built and composed whole into a 128 x 96 frame.
  ComposeSceneTarget composed_scene(ComposeScene& scene, const ViewMapping& view) {
    build_scene(scene);
    ComposeSceneTarget t(scene, view, 128, 96);
    Rect clip{0, 0, 128, 96};
    compose_frame_entry(&t.surface, t.frame.data(), 128, 96, &view, &clip);
    return t;
  }
  // A fresh compositor with the same scene.
  void restart() {
    TearDown();
    SetUp();
  }
};

}  // namespace

TEST_F(ComposeEntry, ColumnRuleHoldsPastThirtyTwoBits) {
  // ((x - 0) x 65536 + 32768) x 640 passes 2^31 from x of about 52: each column still maps to x / 3.
  ComposeScene scene(640, 8);
  scene.frame();
  pack.install();
  const ViewMapping view = compose_test_view(640, 8, 1920, 24);
  ComposeSceneTarget t(scene, view, 1920, 24);
  Rect clip{0, 0, 1920, 24};
  compose_frame_entry(&t.surface, t.frame.data(), 1920, 24, &view, &clip);
  ASSERT_GE(compose_self().col_capacity, 1920);
  for (int32_t x = 0; x < 1920; ++x) {
    ASSERT_EQ(compose_self().col_source[x], x / 3) << x;
    ASSERT_EQ(compose_self().col_fraction[x], int32_t((int64_t(x % 3) * 65536 + 32768) / 3)) << x;
  }
  EXPECT_EQ(compose_axis_position(2159, 0, 480, 2160) / 65536, 479);
}

TEST_F(ComposeEntry, BandPlanKeepsSourceRowsWholeAndReachesTheThreshold) {
  struct Case {
    int32_t src_h, out_h, width;
    int32_t fine;
  };
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    // The threshold shares the area out two bands a thread of the pool in force.
    const int64_t halves = 2 * int64_t{worker_count()};
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    for (const Case c :
         {Case{48, 120, 200, 1}, Case{48, 120, 200, 0}, Case{480, 1080, 1920, 0}, Case{7, 100, 300, 1}}) {
      compose_self().async_allowed = c.fine;
      const ViewMapping view = compose_test_view(64, c.src_h, c.width, c.out_h);
      const Rect clipped{0, 0, c.width, c.out_h};
      const int32_t n = compose_band_plan(&view, &clipped);
      ASSERT_GE(n, 1);
      // A plain compose smaller than 65,536 pixels is cut as finely as an asynchronous one.
      const bool fine = c.fine != 0 || int64_t(c.width) * c.out_h < 65536;
      const int32_t unit = fine ? 1 : 8;
      const int64_t threshold =
          std::max<int64_t>(1, std::min<int64_t>(fine ? 12288 : 49152, int64_t(c.width) * c.out_h / halves));
      int32_t row = 0;
      for (int32_t i = 0; i < n; ++i) {
        const ComposeBand& b = compose_self().bands[i];
        EXPECT_EQ(b.first_row, row);
        EXPECT_GT(b.end_row, b.first_row);
        if (i + 1 < n) {
          EXPECT_GE(int64_t(b.end_row - b.first_row) * c.width, threshold);
          const int64_t above = compose_axis_position(b.end_row - 1, 0, c.src_h, c.out_h) / 65536 / unit;
          const int64_t below = compose_axis_position(b.end_row, 0, c.src_h, c.out_h) / 65536 / unit;
          EXPECT_NE(above, below) << "a band split the rows of one source row";
        }
        row = b.end_row;
      }
      EXPECT_EQ(row, c.out_h);
    }
    // A band closes as soon as it reaches the threshold: 125 x 80 shared out, in whole rows of 125 pixels (at a
    // pool of 4, 1,250 pixels: ten rows, eight bands).
    compose_self().async_allowed = 1;
    const ViewMapping view = compose_test_view(64, 80, 125, 80);
    const Rect clipped{0, 0, 125, 80};
    const int64_t threshold = std::min<int64_t>(12288, 125 * 80 / halves);
    const int32_t rows = static_cast<int32_t>((threshold + 124) / 125);
    EXPECT_EQ(compose_band_plan(&view, &clipped), (80 + rows - 1) / rows);
    EXPECT_EQ(compose_self().bands[0].end_row, rows);
    compose_self().async_allowed = 0;
  }
}

TEST_F(ComposeEntry, ChoiceOfInlineBandedAndThePool) {
  ComposeScene scene(64, 64);
  build_scene(scene);
  const ViewMapping view = compose_test_view(64, 64, 128, 128);
  struct Case {
    int32_t width, height, banded_isolated, async;
    uint64_t banded;  // banded composes counted where the pool has a second thread; a pool of one is inline
  };
  const Case cases[] = {
      {65, 63, 1, 0, 0},    // 4,095 pixels: inline
      {64, 64, 1, 0, 1},    // 4,096: banded
      {33, 31, 0, 0, 0},    // 1,023 without the finer rule: inline
      {32, 32, 0, 0, 1},    // 1,024: banded
      {128, 128, 0, 0, 1},  // 16,384: banded
      {128, 128, 1, 0, 1},  // the finer rule: banded
      {64, 64, 0, 1, 1},    // async allowed, one band: still to the pool
  };
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    const bool pooled = worker_count() >= 2;
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    for (const Case& c : cases) {
      ComposeSceneTarget t(scene, view, 128, 128);
      compose_self().stats_record = ComposeStats{};
      compose_self().banded_isolated = c.banded_isolated;
      compose_self().async_allowed = c.async;
      Rect clip{0, 0, c.width, c.height};
      compose_frame_entry(&t.surface, t.frame.data(), 128, 128, &view, &clip);
      const int32_t in_flight = compose_self().async_in_flight;
      compose_finish_pending();
      compose_self().async_allowed = 0;
      compose_self().banded_isolated = 0;
      EXPECT_EQ(compose_self().stats_record.counters[kStatBandedComposes], pooled ? c.banded : 0u)
          << c.width << " x " << c.height;
      // Where the pool takes no started loop (one thread, one processor) the one band is composed at once.
      EXPECT_EQ(in_flight, pool_starts_loops() ? c.async : 0) << "the pool took the one band asynchronously";
    }
  }
}

TEST_F(ComposeEntry, ClipMissingTheOutputLeavesFrameAndRectangle) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  const ViewMapping view = entry_view(64, 48, 128, 96, 32, 16, 200, 140);
  ComposeSceneTarget t(scene, view, 200, 140);
  const std::vector<uint32_t> before = t.frame;
  Rect clip{0, 0, 30, 140};
  compose_frame_entry(&t.surface, t.frame.data(), 200, 140, &view, &clip);
  EXPECT_EQ(t.frame, before);
  EXPECT_TRUE(entry_same(clip, Rect{0, 0, 30, 140}));
}

TEST_F(ComposeEntry, SeventeenthCoverMergesIntoTheOneThatGrowsLeast) {
  const ViewMapping view = compose_test_view(64, 64, 64, 64);
  for (int32_t i = 0; i < 16; ++i) compose_cover_map(&view, Rect{i * 4, 0, i * 4 + 2, 2});
  compose_cover_map(&view, Rect{40, 60, 42, 64});  // nearest in growth: the cover at x 40
  ASSERT_EQ(compose_self().cover_list_count, 16);
  EXPECT_TRUE(entry_same(compose_self().cover_list[10], Rect{40, 0, 42, 64}));
  EXPECT_TRUE(entry_same(compose_self().cover_list[9], Rect{36, 0, 38, 2}));
  // On a tie the first listed cover takes it.
  compose_self().cover_list_count = 0;
  for (int32_t i = 0; i < 16; ++i) compose_cover_map(&view, Rect{0, 0, 2, 2});
  compose_cover_map(&view, Rect{4, 4, 6, 6});
  EXPECT_TRUE(entry_same(compose_self().cover_list[0], Rect{0, 0, 6, 6}));
  EXPECT_TRUE(entry_same(compose_self().cover_list[15], Rect{0, 0, 2, 2}));
  // Mapping rounds the right and bottom outwards to whole pixels.
  compose_self().cover_list_count = 0;
  const ViewMapping fit = compose_test_view(64, 48, 100, 75);
  compose_cover_map(&fit, Rect{1, 1, 3, 3});
  EXPECT_TRUE(entry_same(compose_self().cover_list[0], Rect{1, 1, 5, 5}));
}

TEST_F(ComposeEntry, BandComposerLeavesWhatTheGameDidNotDraw) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  const ViewMapping view = compose_test_view(64, 48, 128, 96);
  ComposeSceneTarget t(scene, view, 128, 96);
  // The cursor drew over game pixel (10, 10): its four output pixels keep the scaled picture.
  t.surface_pixels[10 * 64 + 10] = 0x00FEFEFE;
  for (int32_t dy = 0; dy < 2; ++dy)
    for (int32_t dx = 0; dx < 2; ++dx) t.frame[size_t(20 + dy) * 128 + 20 + dx] = 0x00FEFEFE;
  const std::vector<uint32_t> before = t.frame;
  Rect clip{0, 0, 128, 96};
  compose_frame_entry(&t.surface, t.frame.data(), 128, 96, &view, &clip);
  EXPECT_EQ(t.frame[20 * 128 + 20], 0x00FEFEFEu);
  EXPECT_EQ(t.frame[21 * 128 + 21], 0x00FEFEFEu);
  EXPECT_NE(t.frame[24 * 128 + 24], before[24 * 128 + 24]) << "the picture beside it is composed";
  EXPECT_EQ(t.frame[2 * 128 + 2], before[2 * 128 + 2]) << "untagged pixels keep the scaled picture";
  EXPECT_FALSE(host_rect_empty(&clip));
  EXPECT_GT(compose_self().stats_record.counters[kStatComposed], 0u);
}

TEST_F(ComposeEntry, PictureWithoutAssetCountsAsNoAsset) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  pack.resolve_answer = 0;
  const ViewMapping view = compose_test_view(64, 48, 64, 48);
  ComposeSceneTarget t(scene, view, 64, 48);
  const std::vector<uint32_t> before = t.frame;
  Rect clip{4, 4, 20, 20};  // the picture only
  compose_frame_entry(&t.surface, t.frame.data(), 64, 48, &view, &clip);
  EXPECT_EQ(t.frame, before);
  EXPECT_EQ(compose_self().stats_record.counters[kStatNoAsset], 16u * 16u);
  EXPECT_EQ(compose_self().stats_record.counters[kStatComposed], 0u);
}

TEST_F(ComposeEntry, UnchangedComposeReusesEveryPixelByItsClass) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  scene.put(50, 5, 9, scene_picture_tag(kEntrySlot + 1, 0, 0));  // a picture the pack does not replace
  scene.frame();
  const ViewMapping view = compose_test_view(64, 48, 128, 96);
  ComposeSceneTarget t(scene, view, 128, 96);
  Rect clip{0, 0, 128, 96};
  compose_frame_entry(&t.surface, t.frame.data(), 128, 96, &view, &clip);
  const ComposeStats first = compose_self().stats_record;
  const std::vector<uint32_t> composed = t.frame;
  compose_self().stats_record = ComposeStats{};
  clip = Rect{0, 0, 128, 96};
  compose_frame_entry(&t.surface, t.frame.data(), 128, 96, &view, &clip);
  EXPECT_EQ(t.frame, composed);
  const uint64_t* c = compose_self().stats_record.counters;
  EXPECT_EQ(c[kStatReused],
            first.counters[kStatComposed] + first.counters[kStatNoAsset] + first.counters[kStatNothingDrawn]);
  EXPECT_EQ(c[kStatComposed], first.counters[kStatComposed]);
  EXPECT_EQ(c[kStatNoAsset], first.counters[kStatNoAsset]);
  EXPECT_EQ(c[kStatNothingDrawn], first.counters[kStatNothingDrawn]);
  EXPECT_GT(c[kStatNothingDrawn], 0u);
}

TEST_F(ComposeEntry, IncrementalComposeAfterAForgetRegionEqualsAFullOne) {
  ComposeScene scene(64, 48);
  const ViewMapping view = compose_test_view(64, 48, 128, 96);
  ComposeSceneTarget t = composed_scene(scene, view);
  Rect clip{0, 0, 128, 96};
  // The game redraws part of the picture as a fill: one forget region.
  scene.fill(Rect{8, 8, 16, 16}, 9);
  const Rect damage{8, 8, 16, 16};
  scene.frame(&damage);
  ComposeSceneTarget again(scene, view, 128, 96);
  std::vector<uint32_t> incremental = t.frame;
  // The frame holds the last picture except where the game redrew: there the new scaled picture.
  for (int32_t y = 16; y < 32; ++y)
    for (int32_t x = 16; x < 32; ++x) incremental[size_t(y) * 128 + x] = again.frame[size_t(y) * 128 + x];
  clip = Rect{0, 0, 128, 96};
  compose_frame_entry(&again.surface, incremental.data(), 128, 96, &view, &clip);
  EXPECT_GT(compose_self().stats_record.counters[kStatReused], 0u);
  ComposeSceneTarget full(scene, view, 128, 96);
  compose_request_full("test");
  clip = Rect{0, 0, 128, 96};
  compose_frame_entry(&full.surface, full.frame.data(), 128, 96, &view, &clip);
  EXPECT_EQ(incremental, full.frame);
}

TEST_F(ComposeEntry, ParallelBandsGiveTheInlinePixels) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  const int32_t all = worker_count();
  struct View {
    ViewMapping v;
    int32_t fw, fh;
  };
  ViewMapping sharp = entry_view(64, 48, 150, 113, 5, 3, 160, 120);
  sharp.sharp = 1;
  const View views[] = {{compose_test_view(64, 48, 128, 96), 128, 96},
                        {entry_view(64, 48, 150, 113, 5, 3, 160, 120), 160, 120},
                        {sharp, 160, 120}};
  for (const View& v : views) {
    restart();
    build_scene(scene);
    const EntryResult inline_one = compose(scene, v.v, v.fw, v.fh, 1, false);
    for (int32_t threads : {2, all}) {
      for (bool async : {false, true}) {
        for (int32_t fine : {0, 1}) {
          restart();
          build_scene(scene);
          compose_self().banded_isolated = fine;
          const EntryResult r = compose(scene, v.v, v.fw, v.fh, threads, async);
          compose_self().banded_isolated = 0;
          EXPECT_EQ(r, inline_one) << threads << " threads, async " << async << ", fine " << fine;
        }
      }
    }
  }
}

// The animated-terrain scene at its first and at a blended moment: cells are painted by the bands
// (the cell composer's cache under stripe 0, the animated-cell table under stripe 1).
TEST_F(ComposeEntry, ParallelBandsGiveTheInlinePixelsWithTerrain) {
  const int32_t all = worker_count();
  const ViewMapping views[] = {compose_test_view(64, 48, 128, 96), entry_view(64, 48, 150, 113, 5, 3, 160, 120)};
  for (const ViewMapping& v : views) {
    const int32_t fw = v.client_w, fh = v.client_h;
    for (int64_t clock : {0, 150}) {
      auto run = [&](int32_t threads, bool async) {
        restart();
        compose_self().anim_clock = clock;
        ComposeScene scene(64, 48);
        compose_terrain_scene(pack, scene);
        scene.frame();
        return compose(scene, v, fw, fh, threads, async);
      };
      const EntryResult inline_one = run(1, false);
      for (int32_t threads : {2, all})
        for (bool async : {false, true})
          EXPECT_EQ(run(threads, async), inline_one) << fw << " wide at " << clock << ", " << threads << " threads";
    }
  }
}

// The placement scene at the game's size, shrunk by half and by a ratio of its own: with one thread its covers
// scan is sequential and the compose inline; with more, both run in bands, and the second compose
// of each run repeats only the scan's changed bands.
TEST_F(ComposeEntry, ParallelBandsGiveTheInlinePixelsWithPlacements) {
  struct View {
    ViewMapping v;
    int32_t fw, fh;
  };
  const View views[] = {{compose_test_view(640, 480, 320, 240), 320, 240},
                        {entry_view(640, 480, 400, 300, 5, 3, 410, 306), 410, 306}};
  for (const View& v : views) {
    auto run = [&](int32_t threads, bool async, int32_t fine) {
      restart();
      ComposeScene scene(640, 480);
      compose_place_scene(pack, scene);
      scene.frame();
      compose_self().banded_isolated = fine;
      const EntryResult r = compose(scene, v.v, v.fw, v.fh, threads, async);
      compose_self().banded_isolated = 0;
      EXPECT_GT(compose_self().places.count, 40);
      EXPECT_GT(compose_self().places.cover_count, 0);
      return r;
    };
    const EntryResult inline_one = run(1, false, 0);
    for (const int32_t threads : kPoolSizesUnderTest) {
      for (bool async : {false, true}) {
        for (int32_t fine : {0, 1}) {
          if (fine != 0 && &v != &views[0]) continue;  // the fine plan once is enough
          if (threads == 1 && !async && fine == 0) continue;  // the inline compose itself
          const EntryResult r = run(threads, async, fine);
          EXPECT_EQ(r, inline_one) << v.fw << " wide, " << threads << " threads, async " << async << ", fine " << fine;
        }
      }
    }
  }
}

TEST_F(ComposeEntry, PlacementsPaintOverRecordedSquaresAndCoversOverWhatTheyHide) {
  PackProvRecord record{};
  record.first_key = 0x77;
  record.width = record.height = 32;
  for (int32_t i = 0; i < 32 * 32; ++i) record.mask[i] = 1;
  const uint32_t id = pack.add_prov_record(record);
  pack.add_override(0x77, -1, pack.add_solid(32, 32, 0xFF0000FFu));
  const int32_t margin = pack.add_asset(kPlaceScenePicA, pack.add_solid(16, 16, 0xFF00FF00u), 0, 0, 8, 8);
  pack.asset(margin).overflow = 4;
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(12, 12, 0xFFFF0000u), 0, 0, 8, 8);
  pack.asset(cover).cover = 1;
  pack.asset(cover).overflow = 2;
  pack.set_prov_picture(kPlaceSceneSlotA, kPlaceScenePicA, 8, 8);
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 8, 8);
  pack.install();
  ComposeScene scene(64, 48);
  scene.fill(Rect{0, 0, 64, 48}, 30);
  scene.record(id, 0, 0, 0);
  scene.picture(kPlaceSceneSlotA, Rect{34, 4, 42, 12}, 20);
  scene.picture(kPlaceSceneSlotB, Rect{40, 20, 48, 28}, 90);
  scene.frame();
  const ViewMapping view = compose_test_view(64, 48, 64, 48);
  ComposeSceneTarget t(scene, view, 64, 48);
  Rect clip{0, 0, 64, 48};
  compose_frame_entry(&t.surface, t.frame.data(), 64, 48, &view, &clip);
  const struct {
    int32_t x, y;
    uint32_t colour;
  } cases[] = {{28, 6, 0x0000FFu}, {31, 6, 0x00FF00u}, {38, 22, 0xFF0000u}, {44, 24, 0xFF0000u}, {37, 30, 0}};
  for (const auto& c : cases) {
    const uint32_t want = c.colour != 0 ? c.colour : t.surface_pixels[size_t(c.y) * 64 + c.x];
    EXPECT_EQ(t.frame[size_t(c.y) * 64 + c.x], want) << c.x << ", " << c.y;
  }
  // A reset empties the placements; the next compose scans again.
  const int32_t count = compose_self().places.count;
  ASSERT_GT(count, 0);
  compose_reset();
  EXPECT_EQ(compose_self().places.count, 0);
  clip = Rect{0, 0, 64, 48};
  compose_frame_entry(&t.surface, t.frame.data(), 64, 48, &view, &clip);
  EXPECT_EQ(compose_self().places.count, count);
}

// The pack's glyphs reach over the pixels next to the game's text after the covers have been
// drawn there: a cover beside a word does not hide the word's halo.
TEST_F(ComposeEntry, TheTextHaloLiesOverTheCovers) {
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(12, 12, 0xFFFF0000u), 0, 0, 8, 8);
  pack.asset(cover).cover = 1;
  pack.asset(cover).overflow = 2;
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 8, 8);
  pack.add_glyph(2, 'W', 0x80FFFFFFu);
  pack.install();
  ComposeScene scene(64, 48);
  scene.fill(Rect{0, 0, 64, 48}, 30);
  scene.picture(kPlaceSceneSlotB, Rect{40, 20, 48, 28}, 90);
  scene.glyph(2, 'W', 49, 22, 1, 5, 200);  // just right of the picture, inside the cover's margin
  scene.glyph(2, 'W', 48, 27, 1, 1, 200);  // and beside the picture's own corner pixel
  scene.frame();
  const ViewMapping view = compose_test_view(64, 48, 64, 48);
  ComposeSceneTarget t(scene, view, 64, 48);
  Rect clip{0, 0, 64, 48};
  compose_frame_entry(&t.surface, t.frame.data(), 64, 48, &view, &clip);
  ASSERT_GT(compose_self().places.cover_count, 0);
  // Beside the word an undrawn pixel under the cover's margin, and the picture's own pixel.
  for (const auto& [x, y] : {std::pair{48, 24}, std::pair{47, 27}}) {
    const ComposePixel px = compose_scene_pixel(x, y);
    uint32_t haloed = 0;
    ASSERT_EQ(compose_glyph_step(pack.state(), &px, 0xFF0000u, &haloed), 1) << x;
    ASSERT_NE(haloed, 0xFF0000u) << x;
    EXPECT_EQ(t.frame[size_t(y) * 64 + x], haloed) << x << ", " << y << ": the halo over the cover";
  }
  EXPECT_EQ(t.frame[size_t(24) * 64 + 44], 0xFF0000u) << "far from it: the cover alone";
}

TEST_F(ComposeEntry, CutAfterThreeBands) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  const ViewMapping view = compose_test_view(64, 48, 256, 192);
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    compose_request_full("test");
    ComposeSceneTarget t(scene, view, 256, 192);
    compose_self().async_allowed = 1;
    compose_self().stats_record = ComposeStats{};
    // 49,152 pixels in bands of 12,288 at most, two bands a thread: four at one or two threads, eight at four.
    const Rect whole{0, 0, 256, 192};
    const int32_t planned = compose_band_plan(&view, &whole);
    ASSERT_GE(planned, 4);
    Rect clip{0, 0, 256, 192};
    compose_frame_entry(&t.surface, t.frame.data(), 256, 192, &view, &clip);
    compose_self().async_allowed = 0;
    if (worker_count() < 2 || !pool_starts_loops()) {
      // One thread composes inline; one processor runs the bands at once: nothing is left to cut or take.
      EXPECT_EQ(compose_self().async_in_flight, 0);
      EXPECT_EQ(compose_self().stats_record.counters[kStatBands], worker_count() < 2 ? 0u : uint64_t(planned));
      Rect taken{};
      EXPECT_EQ(compose_async_take(&taken), 0);
      continue;
    }
    ASSERT_EQ(compose_self().async_in_flight, 1);
    ASSERT_EQ(compose_self().async_started, planned);
    parallel_finish();  // the bands are done; the collection counts only the first three
    compose_self().async_in_flight = 1;
    compose_self().async_collect = 3;
    const int32_t r = compose_self().bands[3].first_row;
    compose_finish_pending();
    EXPECT_EQ(compose_self().async_cut_row, int32_t(compose_axis_position(r, 0, 48, 192) / 65536));
    EXPECT_EQ(compose_self().async_cut_row, r / 4);
    Rect taken{};
    ASSERT_EQ(compose_async_take(&taken), 1);
    EXPECT_EQ(taken.y1, r);
    EXPECT_EQ(compose_async_take(&taken), 0);
  }
}

TEST_F(ComposeEntry, WaitWithNothingInFlightAndTheThreadShare) {
  int32_t cut = 5;
  compose_async_wait(&cut);
  EXPECT_EQ(cut, -1);
  Rect taken{};
  EXPECT_EQ(compose_async_take(&taken), 0);
  const ViewMapping view = compose_test_view(640, 480, 1920, 1440);
  EXPECT_EQ(compose_thread_share(&view, 640, 100, 16000), 100) << "no measure yet";
  compose_self().ns_per_pixel = 2.0;
  parallel_set_cap(1);
  EXPECT_EQ(compose_thread_share(&view, 640, 100, 16000), 100) << "one thread";
  parallel_set_cap(5);
  // o = 1920 x 3 = 5,760 output pixels a row; r = 3 rows a band; t = 16,000,000 / (17,280 x 2) = 462; a share
  // for each worker beside the calling thread (four in a pool of five, fewer in a smaller pool).
  const int32_t workers = worker_count() - 1;
  EXPECT_EQ(compose_thread_share(&view, 640, 100000, 16000), workers >= 1 ? 462 * workers * 3 : 100000);
  EXPECT_EQ(compose_thread_share(&view, 640, 100, 16000), 100);
}

TEST_F(ComposeEntry, CostFollowsARiseAtOnceAndAFallByAQuarter) {
  compose_self().async_context = ComposeContext{};
  compose_self().async_context.left = 0;
  compose_self().async_context.right = 100;
  auto collect = [](uint64_t us) {
    ComposeBand& b = compose_self().bands[0];
    b.first_row = 0;
    b.end_row = 4;
    b.start_us = 1000;
    b.end_us = 1000 + us;
    compose_self().async_in_flight = 1;
    compose_self().async_started = compose_self().async_collect = 1;
    compose_finish_pending();
  };
  const ViewMapping view = compose_test_view(64, 48, 64, 48);
  const Rect clipped{0, 0, 100, 4};
  ASSERT_GE(compose_band_plan(&view, &clipped), 1);  // the first band record, which collect sets
  collect(400);  // 400 us over 400 pixels: 1,000 ns a pixel
  EXPECT_DOUBLE_EQ(compose_self().ns_per_pixel, 1000.0);
  collect(1200);
  EXPECT_DOUBLE_EQ(compose_self().ns_per_pixel, 3000.0);
  collect(400);
  EXPECT_DOUBLE_EQ(compose_self().ns_per_pixel, 2500.0);
}

TEST_F(ComposeEntry, SnapshotLeavesRequestAndGridAsTheyWere) {
  ComposeScene scene(64, 48);
  const ViewMapping view = compose_test_view(64, 48, 128, 96);
  ComposeSceneTarget t = composed_scene(scene, view);
  compose_request_full("later");
  ASSERT_NE(compose_self().grid, nullptr);
  compose_self().grid[3] = 0x5A;
  const std::vector<uint8_t> grid(compose_self().grid,
                                  compose_self().grid + size_t(compose_self().grid_width) * compose_self().grid_height);
  ComposeSceneTarget side(scene, view, 128, 96);
  const Rect whole{0, 0, 128, 96};
  compose_frame_snapshot(&side.surface, side.frame.data(), 128, 96, &view, &whole);
  EXPECT_NE(side.frame, ComposeSceneTarget(scene, view, 128, 96).frame) << "the snapshot composed";
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "later");
  EXPECT_EQ(std::vector<uint8_t>(compose_self().grid, compose_self().grid + grid.size()), grid);
  EXPECT_EQ(compose_self().no_tiles, 0);
}

TEST_F(ComposeEntry, InvalidateWhileOnAndResetAtTheLastGeneration) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  compose_requests_taken();
  const uint8_t* mirror = compose_self().mirror_pixels;
  ASSERT_NE(mirror, nullptr);
  compose_invalidate();
  EXPECT_EQ(compose_self().mirror_pixels, mirror) << "nothing freed while on";
  EXPECT_STREQ(compose_self().full_reason, "invalidate");
  EXPECT_EQ(compose_self().full_reason_code, 6);

  ComposePixel scales{};
  scales.scale_x = scales.scale_y = 0.5;
  ComposeMemoEntry* e = compose_memo_lookup(0x20000000u, 1, 1, &scales);
  ASSERT_NE(e, nullptr);
  e->tag = 0x20000000u;
  compose_self().memo_bank.generation = 0xFFFF;
  compose_reset();
  EXPECT_EQ(compose_self().memo_bank.generation, 1);
  EXPECT_EQ(e->tag, 0u) << "the memo is zeroed when the generation wraps";
  EXPECT_EQ(compose_self().cover_list_count, 0);
}

TEST_F(ComposeEntry, ControllerTableComposesThroughTheFacade) {
  modern_install_routines();
  ComposeScene scene(64, 48);
  build_scene(scene);
  const ViewMapping view = compose_test_view(64, 48, 128, 96);
  ComposeSceneTarget t(scene, view, 128, 96);
  const std::vector<uint32_t> before = t.frame;
  const Rect client{0, 0, 128, 96};
  modern_routines.compose_frame(&t.surface, t.frame.data(), 128, 96, &view, &client);
  EXPECT_NE(t.frame, before);
  modern_routines.compose_set_vskip_wanted(1);
  EXPECT_EQ(compose_self().hold, 1);
  modern_routines.compose_set_own_clock(0);
  EXPECT_EQ(compose_self().reuse_enabled, 0);
  modern_routines = ModernRoutines{};
}

TEST_F(ComposeEntry, PassesThatReadWhatBandsWriteCollectFirst) {
  ComposeScene scene(64, 48);
  build_scene(scene);
  parallel_set_cap(4);
  const ViewMapping view = compose_test_view(64, 48, 256, 192);
  ComposeSceneTarget t(scene, view, 256, 192);
  auto start = [&] {
    compose_self().async_allowed = 1;
    Rect clip{0, 0, 256, 192};
    compose_frame_entry(&t.surface, t.frame.data(), 256, 192, &view, &clip);
    compose_self().async_allowed = 0;
    // One processor: the pool takes no started loop and the compose is done at once.
    ASSERT_EQ(compose_self().async_in_flight, pool_starts_loops() ? 1 : 0);
  };
  start();
  Rect out{};
  compose_windowless_pass(&t.surface, 256, 192, &view, 0, nullptr, &out);
  EXPECT_EQ(compose_self().async_in_flight, 0) << "the palette pass";
  start();
  compose_replay(t.frame.data(), 256, 192, 0, &out);
  EXPECT_EQ(compose_self().async_in_flight, 0) << "the replay";
  start();
  compose_scroll_shift(scene.pixels(), 64, 48, Rect{0, 0, 64, 48});
  EXPECT_EQ(compose_self().async_in_flight, 0) << "the scroll shift";
  start();
  scene.frame();
  EXPECT_EQ(compose_self().async_in_flight, 0) << "the mirror check";
}

// Rows found steady (every pixel taken from its record) are taken whole at their next compose. After
// any one change a run of composes must leave, compose by compose, what the pixel walk leaves (every
// row dropped before each compose): the frame, the changed rectangle, the counts, the records and the
// grid; over the plain picture, as the controller composes, also what a compose from scratch leaves.
TEST_F(ComposeEntry, SteadyRowsLeaveWhatThePixelWalkLeavesAfterEverySingleChange) {
  struct Run {
    ComposeScene* scene;
    std::unique_ptr<ComposeSceneTarget> t;
    std::vector<uint32_t> plain;
    ViewMapping view;
    int32_t fw, fh;
    Rect clip;
    std::vector<std::pair<size_t, uint32_t>> pokes;  // drawn over the destination before the next compose
    bool labels_once = false;                         // the next compose draws city labels (none lie there)
    // The game's new frame handed to the mirror, and the surface and plain picture made from it.
    void redrawn(const Rect* damage) {
      scene->frame(damage);
      ComposeSceneTarget again(*scene, view, fw, fh);
      t->surface_pixels = again.surface_pixels;
      t->surface.pixels = t->surface_pixels.data();
      plain = again.frame;
    }
    void resized(const ViewMapping& v, int32_t w, int32_t h) {
      view = v;
      fw = w;
      fh = h;
      clip = Rect{0, 0, w, h};
      t = std::make_unique<ComposeSceneTarget>(*scene, view, fw, fh);
      plain = t->frame;
    }
  };
  struct Change {
    const char* name;
    std::function<void(Run&)> apply;
    bool as_from_scratch = true;  // the records' own changes leave what no compose from scratch gives
  };
  const Change changes[] = {
      {"nothing", [](Run&) {}},
      {"a palette entry of the picture", [](Run& r) {
         r.scene->set_colour(22, 1, 2, 3);
         const Rect none{0, 0, 0, 0};
         r.redrawn(&none);
       }},
      {"a palette entry of the fill", [](Run& r) {
         r.scene->set_colour(9, 200, 100, 50);
         const Rect none{0, 0, 0, 0};
         r.redrawn(&none);
       }},
      {"the game redrew part of the picture", [](Run& r) {
         r.scene->fill(Rect{8, 8, 16, 16}, 9);
         const Rect damage{8, 8, 16, 16};
         r.redrawn(&damage);
       }},
      {"the picture moved by a pixel", [](Run& r) {
         r.scene->fill(Rect{4, 4, 36, 28}, 0);
         r.scene->picture(kEntrySlot, Rect{5, 4, 37, 28}, 20);
         const Rect damage{4, 4, 37, 28};
         r.redrawn(&damage);
       }},
      {"the game's surface drawn over since the mirror's copy", [](Run& r) {
         r.t->surface_pixels[size_t(10) * 64 + 12] ^= 0x00FFFFFFu;
       }},
      {"the destination drawn over", [](Run& r) {
         r.pokes = {{size_t(20) * r.fw + 20, 0x00ABCDEFu}, {size_t(60) * r.fw + 100, 0x00010203u}};
       }},
      // A pixel beneath the added fill that differs from its game colour in red alone is not the game's.
      {"the destination drawn over in red alone", [](Run& r) {
         const size_t at = size_t(60) * r.fw + 100;
         r.pokes = {{at, r.plain[at] ^ 0x00800000u}};
       }},
      // A compose that takes no row recomposes the drawn-over pixels; its records must not stand for the row.
      {"the destination drawn over, then a compose with city labels", [](Run& r) {
         r.pokes = {{size_t(60) * r.fw + 100, 0x00010203u}};
         r.labels_once = true;
       }},
      {"a full compose asked for", [](Run&) { compose_request_full("test"); }},
      {"the pack's text changed", [this](Run&) { ++pack.text_generation; }},
      {"the pack reset", [](Run&) { compose_reset(); }},
      {"the animation clock", [](Run&) { compose_set_clock(5000000); }},
      // The tick starts again at the full compose's old tick: every record is spoiled though no tick moved.
      {"the tick restarts", [](Run&) { compose_self().tick = kReuseTickLimit - 1; }},
      {"the records' planes moved", [](Run& r) {
         const uint32_t zero = 0;
         compose_region_shift(compose_self().reuse_word, 4, r.fw, 0, 0, r.fw, r.fh, 0, 2, 0, &zero);
       },
       false},
      {"records cleared by a forget region", [](Run&) {
         compose_region_add(&compose_self().regions, Rect{40, 30, 44, 34}, 8);
         compose_self().regions_pending = 1;
       }},
      // Over pixels that looked nowhere beyond their own: only the region's nearest pixels are forgotten.
      {"records cleared by a forget region off the pictures", [](Run&) {
         compose_region_add(&compose_self().regions, Rect{52, 2, 60, 8}, 8);
         compose_self().regions_pending = 1;
       }},
      // Far reaching records: a margin of 128 reaches them all.
      {"records cleared far from a forget region", [](Run& r) {
         // The records of source row 5 looked 60 pixels around them.
         std::memset(compose_self().reuse_reach + size_t(10) * r.fw, 60, size_t(r.fw));
         for (int32_t i = 0; i < compose_self().grid_width * compose_self().grid_height; ++i)
           compose_self().grid[i] |= kGridReach;
         compose_region_add(&compose_self().regions, Rect{62, 46, 64, 48}, 128);
         compose_self().regions_pending = 1;
       }},
      {"a part of the frame", [](Run& r) { r.clip = Rect{10, 12, 100, 70}; }},
      {"the frame size", [](Run& r) { r.resized(entry_view(64, 48, 150, 113, 5, 3, 160, 120), 160, 120); }},
      {"the threads", [](Run&) { parallel_set_cap(2); }},
      // Through layers that show no game window no pixel is composed, and none is taken from its record.
      {"the window layers on", [](Run&) { layers_state().on = 1; }},
  };
  for (const Change& change : changes) {
    for (bool over_plain : {true, false}) {
      std::vector<EntryResult> walked, taken;
      for (bool walk : {true, false}) {
        restart();
        ComposeScene scene(64, 48);
        build_scene(scene);
        parallel_set_cap(0);
        // Bands from 4,096 pixels: the rows are composed on the pool.
        compose_self().banded_isolated = 1;
        Run r{&scene, nullptr, {}, compose_test_view(64, 48, 128, 96), 128, 96, Rect{0, 0, 128, 96}, {}, false};
        r.resized(r.view, 128, 96);
        std::vector<EntryResult>& out = walk ? walked : taken;
        auto compose_once = [&] {
          if (walk) compose_steady_drop();
          if (over_plain) r.t->frame = r.plain;
          for (const auto& [at, colour] : r.pokes) r.t->frame[at] = colour;
          r.pokes.clear();
          Rect clip = r.clip;
          if (r.labels_once) compose_self().labels_active = 1;
          compose_frame_entry(&r.t->surface, r.t->frame.data(), r.fw, r.fh, &r.view, &clip);
          if (r.labels_once) compose_self().labels_active = 0;
          r.labels_once = false;
          EntryResult e;
          e.frame = r.t->frame;
          e.frame.insert(e.frame.end(), {uint32_t(clip.x0), uint32_t(clip.y0), uint32_t(clip.x1), uint32_t(clip.y1)});
          const size_t n = size_t(r.fw) * r.fh;
          e.words.assign(compose_self().reuse_word, compose_self().reuse_word + n);
          e.colours.assign(compose_self().reuse_colour, compose_self().reuse_colour + n);
          e.grid.assign(compose_self().grid,
                        compose_self().grid + size_t(compose_self().grid_width) * compose_self().grid_height);
          e.stats.assign(compose_self().stats_record.counters, compose_self().stats_record.counters + 4);
          out.push_back(std::move(e));
        };
        for (int32_t k = 0; k < 3; ++k) compose_once();
        if (!walk) {
          int32_t steady = 0;
          for (const ComposeSteadyRow& row : compose_self().steady_rows)
            steady += row.serial == compose_self().steady_serial ? 1 : 0;
          // Over the composed frame the rows of the added fill are composed afresh every time.
          EXPECT_GE(steady, over_plain ? 96 - 2 : 48) << change.name;
        }
        change.apply(r);
        for (int32_t k = 0; k < 3; ++k) compose_once();
        if (over_plain && !walk && change.as_from_scratch) {
          compose_request_full("test");
          r.t->frame = r.plain;
          Rect clip = r.clip;
          compose_frame_entry(&r.t->surface, r.t->frame.data(), r.fw, r.fh, &r.view, &clip);
          EXPECT_EQ(std::vector<uint32_t>(out.back().frame.begin(), out.back().frame.end() - 4), r.t->frame)
              << change.name << ": from scratch";
        }
        compose_self().banded_isolated = 0;
        layers_state().on = 0;
      }
      ASSERT_EQ(walked.size(), taken.size());
      for (size_t k = 0; k < walked.size(); ++k)
        EXPECT_TRUE(walked[k] == taken[k]) << change.name << (over_plain ? ", over the plain picture" : "")
                                           << ", compose " << k;
    }
  }
}
