// Recorded squares taken a span at a time against the same squares composed pixel by pixel: the
// frame, every reuse plane, the grid's cells, the sample cache's records, the rectangle reported
// changed and the pixel counts are the same after a whole compose, an incremental one, an isolated
// one and the replay at the animation's next frame, at every phase count and pool size, where spans
// meet holes in a square's mask, squares drawn at half size, at half height, two thirds as wide or
// as tall (ending beside tags one more than their last) or off the rows of their neighbours, still
// places beside changing ones, untagged pixels, terrain without colour and placements painting over
// some squares, rows of one game pixel over other cell rows (translucent on one of them), an animated
// cell still on its upper rows whichever thread samples it first; and the span forms of the reuse
// and sample records against their one-pixel forms; a compose of part of the frame with the reuse
// off, and a whole compose of some rows forgetting the sample records of every row, at pool sizes.
#include "modern/compose/compose_terrain_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "present/pres_surface.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_terrain_scene.h"
#include "support/compose_view.h"

namespace {

// What a compose leaves behind, the ticks left out of the reuse words.
struct TerrainSpanComposed {
  std::vector<uint32_t> frame, words, groups, sample_colour;
  std::vector<int32_t> colours;
  std::vector<uint8_t> reach, text_run, grid;
  std::vector<uint64_t> sample_slots;
  int32_t redraw[4]{};  // the replay's pending rectangle
  int32_t changed[4]{};  // the rectangle the compose reported changed
  uint64_t counted[4]{};  // the compose's pixel counts: composed, without asset, nothing drawn, reused
  int32_t pending = 0;
  uint64_t due = 0;
  bool operator==(const TerrainSpanComposed&) const = default;
};

// The due time of a replay that ran so long that it may have put the next one off (by four times
// its own running time in milliseconds past the clock), which no other run repeats.
constexpr uint64_t kTerrainSpanDueSlow = ~uint64_t{0};

// Bands on the pool add samplers to the table as they first meet them, so two samplers whose places
// in the table overlap take them in the order their bands got there: the number a slot holds then
// follows scheduling while the sampler it names does not. Slots name their sampler here by its rank
// among the table's samplers in order of key, variant and footprints, which every run shares.
void terrain_span_number_samplers_by_identity(const ComposeRecord& rec, std::vector<uint64_t>& slots) {
  if (rec.samplers == nullptr) return;
  const auto identity = [&](int32_t at) {
    const ComposeSampler& s = rec.samplers[at];
    return std::tuple(s.key, s.variant, s.footprint_x, s.footprint_y);
  };
  std::vector<int32_t> used;
  for (int32_t at = 0; at < kComposeSamplers; ++at)
    if (rec.samplers[at].in_use != 0) used.push_back(at);
  std::sort(used.begin(), used.end(), [&](int32_t a, int32_t b) { return identity(a) < identity(b); });
  std::vector<uint16_t> rank(kComposeSamplers + 1, 0);
  for (size_t i = 0; i < used.size(); ++i) rank[used[i] + 1] = static_cast<uint16_t>(i + 1);
  for (uint64_t& slot : slots) {
    const auto number = static_cast<size_t>(slot & 0xFFFF);
    if (number != 0) slot = (slot & ~uint64_t{0xFFFF}) | (number <= kComposeSamplers ? rank[number] : 0xFFFF);
  }
}

TerrainSpanComposed terrain_span_capture(const std::vector<uint32_t>& frame, const Rect& changed,
                                         const uint64_t (&counted_before)[4]) {
  const ComposeRecord& rec = compose_self();
  TerrainSpanComposed out;
  out.frame = frame;
  out.changed[0] = changed.x0;
  out.changed[1] = changed.y0;
  out.changed[2] = changed.x1;
  out.changed[3] = changed.y1;
  for (int32_t k = 0; k < 4; ++k) out.counted[k] = rec.stats_record.counters[k] - counted_before[k];
  const size_t n = frame.size();
  if (rec.reuse_word != nullptr) {
    for (size_t i = 0; i < n; ++i) out.words.push_back(rec.reuse_word[i] & ((1u << kReuseTickShift) - 1));
    out.colours.assign(rec.reuse_colour, rec.reuse_colour + n);
    out.reach.assign(rec.reuse_reach, rec.reuse_reach + n);
    out.text_run.assign(rec.reuse_text_run, rec.reuse_text_run + n);
    out.groups.assign(rec.reuse_groups, rec.reuse_groups + n);
  }
  if (rec.grid != nullptr) out.grid.assign(rec.grid, rec.grid + size_t(rec.grid_width) * rec.grid_height);
  if (rec.sample_slots != nullptr) {
    const size_t s = size_t(rec.sample_width) * rec.sample_height;
    out.sample_slots.assign(rec.sample_slots, rec.sample_slots + s);
    out.sample_colour.assign(rec.sample_colour, rec.sample_colour + s);
    terrain_span_number_samplers_by_identity(rec, out.sample_slots);
  }
  const Rect& r = rec.redraw_rect;
  out.redraw[0] = r.x0;
  out.redraw[1] = r.y0;
  out.redraw[2] = r.x1;
  out.redraw[3] = r.y1;
  out.pending = rec.redraw_pending;
  out.due = rec.redraw_due;
  return out;
}

// A whole compose, an incremental one, an isolated one into a frame of its own (which leaves the
// records alone) and the replay at the next frame, in that order.
struct TerrainSpanRun {
  TerrainSpanComposed whole, again, isolated, replayed;
};

class ComposeTerrainSpans : public ComposeSceneTest {
 protected:
  static constexpr int32_t kW = 128, kH = 96;

  void TearDown() override {
    compose_terrain_spans_set(1);
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }

  // The animated and still squares of the terrain scene, with a square whose mask has holes twice
  // (the two off each other's rows), a square of a cell without colour, the animated square drawn
  // at half size (two square pixels a game pixel each way) and an untagged column.
  void draw(ComposeScene& scene) {
    if (rowed) {
      draw_rowed(scene);
      return;
    }
    const ComposeTerrainSceneRecords records = compose_terrain_scene(pack, scene);
    PackProvRecord holed{};
    holed.first_key = kTerrainSceneAnimated | 1u;
    holed.width = holed.height = 32;
    holed.value = kTerrainSceneAnimated;
    for (int32_t i = 0; i < 32 * 32; ++i) holed.mask[i] = (i % 32) % 5 == 2 || (i / 32) % 7 == 3 ? 0 : 1;
    const uint32_t holed_id = pack.add_prov_record(holed);
    // An overlay code whose key has no overlay: a cell of no colour, which lets the layers below show.
    PackProvRecord clear{};
    clear.first_key = kTerrainSceneStill | 1u;
    clear.second_key = 64;
    clear.width = clear.height = 32;
    clear.value = kTerrainSceneStill;
    for (uint8_t& m : clear.mask) m = 1;
    const uint32_t clear_id = pack.add_prov_record(clear);
    // A land whose animated cell changes in its left half only: its squares hold still places
    // beside changing ones along a row.
    int32_t halves[2];
    for (int32_t f = 0; f < 2; ++f) {
      halves[f] = pack.add_image(256, 240, [f](int32_t x, int32_t y) {
        if (x >= 64 && x < 72 && y < 16) return compose_terrain_scene_gradient(x - 64, y, f);
        return PackFake::terrain_cell_colour(x / 16, y / 16);
      });
    }
    pack.add_animated({halves[0], halves[1]}, {4, 0});
    pack.set_animated_timing({100, 100});
    PackProvRecord half{};
    half.first_key = kTerrainSpanHalfAnimated | 1u;
    half.width = half.height = 32;
    half.value = kTerrainSpanHalfAnimated;
    for (uint8_t& m : half.mask) m = 1;
    const uint32_t half_id = pack.add_prov_record(half);
    if (placed) place_pictures();
    pack.install();
    // Starting inside a grid cell and off the rows of the animated square before it on the cell's
    // rows: the two ask the sample cache for other points down, with no cell edge between them.
    scene.record(holed_id, 72, 4, 41);
    // Beside itself off the rows of the others: two points down one square's pictures on a row.
    scene.record(holed_id, 64, 40, 41);
    scene.record(holed_id, 96, 32, 41);
    scene.record(clear_id, 0, 64, 43);
    scene.record(half_id, 32, 64, 40);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) scene.put(96 + x, 64 + y, 42, scene_record_tag(records.animated, 2 * x, 2 * y));
    // The left half of a square drawn at half height: along its rows the footprint's step down
    // changes and the step across does not.
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) scene.put(x, y, 40, scene_record_tag(records.animated, x, 2 * y));
    // A square drawn two thirds as wide, its game pixels a step of one and of two square pixels
    // across in turn: along its rows the footprint's step across changes at every game pixel. Its
    // last column, reached by a step of two, lies before the still square's first, whose tag is
    // the last column's one more.
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 21; ++x)
        scene.put(40 + x, 16 + y, 44, scene_record_tag(records.animated, x + x / 2 + 1, 16 + y));
      scene.put(61, 16 + y, 44, scene_record_tag(records.still, 0, 16 + y));
    }
    // Likewise down, two thirds as tall, over a row whose tags are the last row's one more: the
    // square's next column at its first row.
    for (int32_t x = 0; x < 16; ++x) {
      for (int32_t y = 0; y < 21; ++y)
        scene.put(112 + x, y, 44, scene_record_tag(records.animated, x, y + y / 2 + 1));
      scene.put(112 + x, 21, 44, scene_record_tag(records.animated, x + 1, 0));
    }
    for (int32_t y = 0; y < kH; ++y) scene.put(37, y, 3, 0);
    if (placed) {
      // Each picture's margin lies over the squares around it, the translucent one over animated land,
      // the opaque one's last painted column and row next to the bucket grid's empty cells.
      scene.picture(kSpanOpaqueSlot, Rect{36, 52, 44, 60}, 50);
      scene.picture(kSpanGlassSlot, Rect{70, 10, 78, 18}, 60);
      scene.picture(kSpanCoverSlot, Rect{100, 70, 108, 78}, 70);
    }
    scene.frame();
  }

  static constexpr uint32_t kTerrainSpanHalfAnimated = 4u << 24;  // land code 0, variant column 4
  static constexpr int32_t kSpanOpaqueSlot = 5, kSpanGlassSlot = 6, kSpanCoverSlot = 7;
  // Three 8 x 8 pictures with assets whose images reach three picture pixels past them: an opaque
  // one, a translucent one and a cover.
  void place_pictures() {
    const int32_t slots[3] = {kSpanOpaqueSlot, kSpanGlassSlot, kSpanCoverSlot};
    const uint32_t colours[3] = {0xFF2040A0u, 0x80C04010u, 0xFF10A050u};
    for (int32_t i = 0; i < 3; ++i) {
      pack.set_prov_picture(slots[i], 11 + i, 8, 8);
      const int32_t a = pack.add_asset(11 + i, pack.add_solid(14, 14, colours[i]), 0, 0, 8, 8);
      pack.asset(a).overflow = 3;
      if (slots[i] == kSpanCoverSlot) pack.asset(a).cover = 1;
    }
  }
  bool placed = false;

  // Squares whose cells are drawn at twice their size, their colours changing at every cell row:
  // an animated land, a still one and an overlay alone, translucent on some rows. Two destination
  // rows over one game pixel show two cell rows, and where one row's colour is translucent the
  // other's may not be.
  void draw_rowed(ComposeScene& scene) {
    auto cell = [this](int32_t x, int32_t y, int32_t frame) {
      if (lower && y < 40) frame = 0;
      return 0xFF000000u | uint32_t(3 * y + 8 * frame) << 16 | uint32_t(4 * x) << 8 | 0x30u;
    };
    auto sheet = [cell](int32_t c, int32_t r, int32_t x, int32_t y, int32_t frame) {
      if ((c == 3 || c == 4) && r == 0) return cell(x, y, c == 3 ? frame : 0);
      if (c == 0 && r == 14) {
        const bool glass = y == 3 || y == 6 || (y >= 40 && y < 44 && x >= 20);
        return (cell(x, y, 0) & 0xFFFFFFu) | (glass ? 0x80000000u : 0xFF000000u);
      }
      return PackFake::terrain_cell_colour(c, r);
    };
    pack.add_terrain_sheet(64, 16, 15,
                           [sheet](int32_t c, int32_t r, int32_t x, int32_t y) { return sheet(c, r, x, y, 0); });
    int32_t frames[2];
    for (int32_t f = 0; f < 2; ++f) {
      frames[f] = pack.add_image(
          1024, 960, [sheet, f](int32_t x, int32_t y) { return sheet(x / 64, y / 64, x % 64, y % 64, f); });
    }
    pack.add_animated({frames[0], frames[1]}, {3, 0});
    pack.set_animated_timing({100, 100});
    // The animated land, the still one, and the still one's overlay of column 0 alone.
    const uint32_t values[3] = {3u << 24, 4u << 24, 4u << 24 | 4u};
    uint32_t ids[3];
    for (int32_t i = 0; i < 3; ++i) {
      PackProvRecord r{};
      r.first_key = values[i] | 1u;
      r.second_key = i == 2 ? 64 : 0;
      r.width = r.height = 32;
      r.value = values[i];
      for (uint8_t& m : r.mask) m = 1;
      ids[i] = pack.add_prov_record(r);
    }
    pack.install();
    for (int32_t y = 0; y < kH; y += 32)
      for (int32_t x = 0; x < kW; x += 32) scene.record(ids[(x / 32 + y / 32) % 3], x, y, 40);
    scene.frame();
  }
  bool rowed = false;
  bool lower = false;  // the animated cell's frames differ on its lower rows only

  // f(target) over the scene drawn anew for a compositor of `threads` with the spans on or off.
  template <typename F>
  auto with_scene(const ViewMapping& view, int32_t threads, bool spans, F&& f) {
    restart();
    parallel_set_cap(threads);
    compose_terrain_spans_set(spans ? 1 : 0);
    compose_self().anim_clock = 0;
    ComposeScene scene(kW, kH);
    draw(scene);
    ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
    return f(t);
  }

  TerrainSpanRun run(const ViewMapping& view, int32_t threads, bool spans) {
    return with_scene(view, threads, spans, [&](ComposeSceneTarget& t) { return run_on(view, t); });
  }
  TerrainSpanRun run_on(const ViewMapping& view, ComposeSceneTarget& t) {
    TerrainSpanRun out;
    ComposeRecord& rec = compose_self();
    uint64_t before[4];
    auto count = [&] { std::copy_n(rec.stats_record.counters, 4, before); };
    auto whole = [&] {
      count();
      Rect r{0, 0, view.out_w, view.out_h};
      compose_frame_entry(&t.surface, t.frame.data(), view.out_w, view.out_h, &view, &r);
      return terrain_span_capture(t.frame, r, before);
    };
    compose_request_full("test");
    out.whole = whole();
    out.again = whole();
    // The last columns already hold their colours: only the columns before them are changed.
    std::vector<uint32_t> aside(t.frame.size(), 0x00654321u);
    for (int32_t y = 0; y < view.out_h; ++y)
      for (int32_t x = view.out_w - 5; x < view.out_w; ++x)
        aside[size_t(y) * view.out_w + x] = t.frame[size_t(y) * view.out_w + x];
    count();
    Rect all{0, 0, view.out_w, view.out_h};
    compose_isolated_frame(&t.surface, aside.data(), view.out_w, view.out_h, &view, &all, 0);
    out.isolated = terrain_span_capture(aside, all, before);
    rec.anim_clock = 100;
    count();
    Rect changed{};
    const uint64_t replay_start = host_clock_us();
    compose_replay(t.frame.data(), view.out_w, view.out_h, 100'000, &changed);
    const int64_t replay_ms = static_cast<int64_t>((host_clock_us() - replay_start) / 1000);
    out.replayed = terrain_span_capture(t.frame, changed, before);
    if (rec.anim_clock + 4 * replay_ms >= static_cast<int64_t>(out.replayed.due)) out.replayed.due = kTerrainSpanDueSlow;
    return out;
  }

  // A whole compose of the scene, then `between`, then a compose of rect: what the second left.
  template <typename F>
  TerrainSpanComposed whole_then(const ViewMapping& view, int32_t threads, bool spans, Rect rect, F&& between) {
    return with_scene(view, threads, spans, [&](ComposeSceneTarget& t) {
      compose_request_full("test");
      Rect all{0, 0, view.out_w, view.out_h};
      compose_frame_entry(&t.surface, t.frame.data(), view.out_w, view.out_h, &view, &all);
      between();
      uint64_t before[4];
      std::copy_n(compose_self().stats_record.counters, 4, before);
      compose_frame_entry(&t.surface, t.frame.data(), view.out_w, view.out_h, &view, &rect);
      return terrain_span_capture(t.frame, rect, before);
    });
  }
};

struct TerrainSpanView {
  const char* name;
  int32_t out_w, out_h;
};
constexpr TerrainSpanView kTerrainSpanViews[] = {
    {"x2", 2 * 128, 2 * 96}, {"x3", 3 * 128, 3 * 96}, {"x1.5", 192, 144}, {"x4 by x2.5", 4 * 128, 240}};

void terrain_span_expect_same(const TerrainSpanComposed& spans, const TerrainSpanComposed& pixels, int32_t width,
                              const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(spans.frame.size(), pixels.frame.size());
  for (size_t at = 0; at < spans.frame.size(); ++at) {
    ASSERT_EQ(spans.frame[at], pixels.frame[at]) << at % width << "," << at / width;
    if (!pixels.words.empty()) ASSERT_EQ(spans.words[at], pixels.words[at]) << at % width << "," << at / width;
    if (!pixels.sample_slots.empty())
      ASSERT_EQ(spans.sample_slots[at], pixels.sample_slots[at]) << at % width << "," << at / width;
  }
  // A due time put off by a slow replay is not compared.
  TerrainSpanComposed a = spans, b = pixels;
  if (a.due == kTerrainSpanDueSlow || b.due == kTerrainSpanDueSlow) a.due = b.due = 0;
  EXPECT_TRUE(a == b);
}

// Every compose of a run (whole, again, isolated, replayed) against the pixel-by-pixel run's.
void terrain_span_expect_run_same(const TerrainSpanRun& spans, const TerrainSpanRun& pixels, int32_t width) {
  terrain_span_expect_same(spans.whole, pixels.whole, width, "whole");
  terrain_span_expect_same(spans.again, pixels.again, width, "again");
  terrain_span_expect_same(spans.isolated, pixels.isolated, width, "isolated");
  terrain_span_expect_same(spans.replayed, pixels.replayed, width, "replayed");
}

}  // namespace

TEST_F(ComposeTerrainSpans, SpansGiveThePixelByPixelFramePlanesAndSamplesAtEveryPhaseAndPoolSize) {
  for (const TerrainSpanView& v : kTerrainSpanViews) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kW, kH, v.out_w, v.out_h);
    const TerrainSpanRun one = run(view, 1, false);
    ASSERT_EQ(one.whole.pending, 1) << "the animated squares were recorded for the replay";
    ASSERT_NE(one.whole.frame, one.replayed.frame) << "the replay drew the next frame";
    ASSERT_EQ(one.isolated.words, one.again.words) << "the isolated compose left the records";
    for (int32_t threads : {1, 2, 0}) {
      SCOPED_TRACE(threads);
      const TerrainSpanRun spans = run(view, threads, true);
      terrain_span_expect_run_same(spans, one, v.out_w);
    }
  }
}

// With the reuse of recorded pixels off, a compose of part of the frame after a whole one keeps the
// sample records it does not compose: the spans forget those of the pixels they compose again, as
// the pixel-by-pixel path does.
TEST_F(ComposeTerrainSpans, SpansForgetTheSampleRecordsOfThePixelsTheyComposeAgain) {
  const ViewMapping view = compose_test_view(kW, kH, 2 * kW, 2 * kH);
  const Rect upper{0, 0, view.out_w, view.out_h / 2};
  auto again = [&](int32_t threads, bool spans) {
    const TerrainSpanComposed out = whole_then(view, threads, spans, upper, [] { compose_set_reuse_enabled(0); });
    compose_set_reuse_enabled(1);
    return out;
  };
  const TerrainSpanComposed one = again(1, false);
  ASSERT_GT(one.counted[0], 0u) << "the upper half was composed again";
  for (int32_t threads : {1, 0}) {
    SCOPED_TRACE(threads);
    terrain_span_expect_same(again(threads, true), one, view.out_w, "upper half");
  }
}

// A whole compose of the middle of the frame after one of all of it: the pool's bands clear the
// sample records of their own rows (the columns beside the middle too) and of the rows above and
// below, which no band composes, as the one thread's compose clears them all before it starts.
TEST_F(ComposeTerrainSpans, AWholeComposeOfSomeRowsForgetsTheSampleRecordsOfEveryRow) {
  const ViewMapping view = compose_test_view(kW, kH, 2 * kW, 2 * kH);
  const Rect middle{view.out_w / 4, view.out_h / 3, 3 * view.out_w / 4, 2 * view.out_h / 3};
  auto outside_middle = [&](int32_t x, int32_t y) {
    return x < middle.x0 || x >= middle.x1 || y < middle.y0 || y >= middle.y1;
  };
  // The sample records outside the middle before its compose, and what that compose left.
  auto compose_middle = [&](int32_t threads, int32_t* outside_before) {
    return whole_then(view, threads, true, middle, [&] {
      const ComposeRecord& rec = compose_self();
      *outside_before = 0;
      for (int32_t y = 0; y < view.out_h; ++y)
        for (int32_t x = 0; x < view.out_w; ++x)
          *outside_before += outside_middle(x, y) && rec.sample_slots[size_t(y) * view.out_w + x] != 0 ? 1 : 0;
      compose_request_full("test");
    });
  };
  int32_t outside = 0;
  const TerrainSpanComposed one = compose_middle(1, &outside);
  ASSERT_GT(outside, view.out_w) << "the first compose recorded samples around the middle";
  for (int32_t y = 0; y < view.out_h; ++y)
    for (int32_t x = 0; x < view.out_w; ++x)
      if (outside_middle(x, y)) ASSERT_EQ(one.sample_slots[size_t(y) * view.out_w + x], 0u) << x << "," << y;
  for (int32_t threads : {2, 3, 0}) {
    SCOPED_TRACE(threads);
    int32_t pooled_outside = 0;
    const TerrainSpanComposed pooled = compose_middle(threads, &pooled_outside);
    EXPECT_EQ(pooled_outside, outside);
    terrain_span_expect_same(pooled, one, view.out_w, "the middle");
  }
}

namespace {

struct TerrainSpanStateCase {
  const char* name;
  int32_t anim_cached, draw_item, palette_dep, reach_on, text_run, reuse_recorded;
};

class ComposeTerrainSpanRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    compose_frame_begin(&frame_, 128, 96, &view_);
  }
  void TearDown() override { compose_fresh(); }
  Surface frame_{64, 48, nullptr, {}};
  ViewMapping view_ = compose_test_view(64, 48, 128, 96);
};

}  // namespace

// The span forms of the two records against as many calls of the one-pixel forms, from every pixel
// state they read: the same words, bytes, groups, grid bits, sample slots and pending rectangle.
TEST_F(ComposeTerrainSpanRecords, SpanRecordsAreTheOnePixelRecordsOfEveryPixel) {
  const TerrainSpanStateCase cases[] = {
      {"fresh", 0, 0, 0, 0, 0, 0},          {"sampled and replayed", 1, 0, 0, 0, 0, 1},
      {"sampled", 1, 0, 0, 0, 0, 0},        {"on the draw list", 0, 1, 0, 0, 0, 1},
      {"one palette entry", 1, 0, 1, 0, 0, 1}, {"palette groups", 0, 0, 2, 0, 0, 0},
      {"a reach past a byte", 0, 0, 0, 1, 1, 0},
  };
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  constexpr int32_t kCount = 5;
  for (const TerrainSpanStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    rec.reuse_recorded = c.reuse_recorded;
    auto state = [&](int64_t cell) {
      st = ComposeThreadState{};
      st.pixel_anim_cached = c.anim_cached;
      st.pixel_has_draw_item = c.draw_item;
      st.pixel_palette_dep = c.palette_dep;
      st.pixel_palette_groups = 0x30000005u;
      st.pixel_reach_on = c.reach_on;
      st.pixel_reach = 300;
      st.pixel_text_run = c.text_run;
      st.pixel_grid_cell = cell;
    };
    std::fill_n(rec.grid, size_t(rec.grid_width) * rec.grid_height, uint8_t{0});
    const int64_t one = 128 * 10 + 3, span = 128 * 20 + 3;
    for (int32_t i = 0; i < kCount; ++i) {
      state(1);
      compose_reuse_record(one + i, 3, 0x123456, 0, 0, 0x10, 7, 0x10);
    }
    state(2);
    compose_reuse_record_unkept_span(span, kCount);
    EXPECT_EQ(rec.grid[2], rec.grid[1]);
    for (int32_t i = 0; i < kCount; ++i) {
      EXPECT_EQ(rec.reuse_word[span + i], rec.reuse_word[one + i]) << i;
      EXPECT_EQ(rec.reuse_reach[span + i], rec.reuse_reach[one + i]) << i;
      EXPECT_EQ(rec.reuse_text_run[span + i], rec.reuse_text_run[one + i]) << i;
      EXPECT_EQ(rec.reuse_groups[span + i], rec.reuse_groups[one + i]) << i;
    }
  }

  // The sample records: one row pixel by pixel, the next as a span, each from its own pending state.
  const double xs[kCount] = {0.25, 0.75, 1.25, 1.75, 30.9};
  const uint32_t colours[kCount] = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F};
  auto request = [&] {
    st = ComposeThreadState{};
    st.pixel_sample_request = ComposeSampleRequest{1, 0x02000000, 0, 0, 7.5, 0.5, 0.5, 4242};
  };
  for (int32_t i = 0; i < kCount; ++i) {
    request();
    st.pixel_sample_request.x = xs[i];
    ComposePixel px{};
    px.dest_x = 40 + i;
    px.dest_y = 30;
    compose_sample_record(&px, 0, -1, 128, 96, 0, 0, colours[i]);
  }
  const Rect one_rect = rec.redraw_rect;
  const uint64_t one_due = rec.redraw_due;
  rec.redraw_rect = Rect{0, 0, 0, 0};
  rec.redraw_pending = 0;
  request();
  ASSERT_EQ(compose_sample_record_span(40, 31, kCount, xs, colours, 128, 96), 1);
  EXPECT_EQ(st.pixel_anim_cached, 1);
  EXPECT_EQ(rec.redraw_due, one_due);
  EXPECT_EQ(rec.redraw_rect.x0, one_rect.x0);
  EXPECT_EQ(rec.redraw_rect.x1, one_rect.x1);
  EXPECT_EQ(rec.redraw_rect.y0, one_rect.y0 + 1);
  EXPECT_EQ(rec.redraw_rect.y1, one_rect.y1 + 1);
  for (int32_t i = 0; i < kCount; ++i) {
    const int64_t above = 128 * 30 + 40 + i, below = above + 128;
    EXPECT_EQ(rec.sample_slots[below], rec.sample_slots[above]) << i;
    EXPECT_EQ(rec.sample_colour[below], rec.sample_colour[above]) << i;
  }
  EXPECT_EQ(compose_sample_record_span(125, 31, kCount, xs, colours, 128, 96), 0) << "past the frame's right edge";
}

// Placements in the frame: the squares' pixels they may paint go the general path, the others are
// still taken a span at a time, and the two give the same frame, planes and records.
TEST_F(ComposeTerrainSpans, SpansBesidePlacementsGiveThePixelByPixelFramePlanesAndSamples) {
  placed = true;
  for (const TerrainSpanView& v : {kTerrainSpanViews[0], kTerrainSpanViews[2]}) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kW, kH, v.out_w, v.out_h);
    const TerrainSpanRun one = run(view, 1, false);
    ASSERT_GE(compose_self().places.count, 3);
    ASSERT_EQ(compose_self().places.cover_count, 1);
    // The opaque picture's margin over a square, at its corner game pixel (46, 62).
    const int32_t sx = 46 * v.out_w / kW, sy = 62 * v.out_h / kH;
    ASSERT_EQ(one.whole.frame[size_t(sy) * v.out_w + sx], 0x2040A0u) << "the margin painted the square";
    for (int32_t threads : {1, 2, 0}) {
      SCOPED_TRACE(threads);
      const TerrainSpanRun spans = run(view, threads, true);
      terrain_span_expect_run_same(spans, one, v.out_w);
    }
  }
}

// Rows of one source row over squares whose cell rows differ under them: each row shows its own
// cell row, and where one row's colour is translucent the other row's span goes on without it.
TEST_F(ComposeTerrainSpans, RowsOfOneSourceRowTakeTheirOwnPointsDownTheSquare) {
  rowed = true;
  for (const TerrainSpanView& v : {kTerrainSpanViews[0], kTerrainSpanViews[1], kTerrainSpanViews[3]}) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kW, kH, v.out_w, v.out_h);
    const TerrainSpanRun one = run(view, 1, false);
    int32_t differ = 0;
    for (int32_t y = 0; y + 1 < v.out_h; ++y) {
      if (compose_axis_position(y, view.out_y, view.src_h, view.out_h) / 65536 !=
          compose_axis_position(y + 1, view.out_y, view.src_h, view.out_h) / 65536)
        continue;
      for (int32_t x = 0; x < v.out_w; ++x)
        differ += one.whole.frame[size_t(y) * v.out_w + x] != one.whole.frame[size_t(y + 1) * v.out_w + x] ? 1 : 0;
    }
    ASSERT_GT(differ, v.out_w) << "rows over one game pixel show other colours";
    for (int32_t threads : {1, 2, 0}) {
      SCOPED_TRACE(threads);
      const TerrainSpanRun spans = run(view, threads, true);
      terrain_span_expect_run_same(spans, one, v.out_w);
    }
  }
}

// An animated cell whose frames differ on its lower rows only: its upper rows are still places,
// and every pixel's record is the same whichever path composes it and however many threads share
// the bands (so whichever thread samples the cell first).
TEST_F(ComposeTerrainSpans, StillRowsOfAnAnimatedCellRecordTheSameOnEveryThread) {
  rowed = true;
  lower = true;
  for (const TerrainSpanView& v : {kTerrainSpanViews[0], kTerrainSpanViews[3]}) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kW, kH, v.out_w, v.out_h);
    const TerrainSpanRun one = run(view, 1, false);
    int32_t kept = 0;
    for (uint32_t w : one.whole.words) kept += (w & 3u) == 3u ? 1 : 0;
    ASSERT_GT(kept, 0) << "still pixels were recorded for reuse";
    ASSERT_NE(one.whole.frame, one.replayed.frame) << "the replay drew the next frame";
    for (bool spans : {false, true}) {
      for (int32_t threads : {1, 2, 3, 0}) {
        SCOPED_TRACE(testing::Message() << (spans ? "spans " : "pixels ") << threads);
        const TerrainSpanRun other = run(view, threads, spans);
        terrain_span_expect_run_same(other, one, v.out_w);
      }
    }
  }
}

// A pass asks the pack for its squares' records again: between two composes the pack grew its
// record table, which moved the records, and every square is of one record, so the first column of
// the second compose asks for the record the first compose asked for last.
TEST_F(ComposeTerrainSpans, APassTakesTheRecordsThePackHoldsThen) {
  parallel_set_cap(1);
  const ViewMapping view = compose_test_view(kW, kH, 2 * kW, 2 * kH);
  ComposeScene scene(kW, kH);
  const ComposeTerrainSceneRecords records = compose_terrain_scene(pack, scene);
  for (int32_t y = 0; y < kH; y += 32)
    for (int32_t x = 0; x < kW; x += 32) scene.record(records.animated, x, y, 40);
  scene.frame();
  ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
  compose_scene_whole(t, view);
  const std::vector<uint32_t> first = t.frame;
  for (int32_t i = 0; i < 1024; ++i) pack.add_prov_record(PackProvRecord{});
  std::fill(t.frame.begin(), t.frame.end(), 0u);
  compose_request_full("test");
  compose_scene_whole(t, view);
  EXPECT_EQ(t.frame, first);
}
