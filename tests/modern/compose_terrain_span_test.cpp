// Recorded squares taken a span at a time against the same squares composed pixel by pixel: the
// frame, every reuse plane, the grid's cells and the sample cache's records are the same after a
// whole compose, an incremental one, an isolated one and the replay at the animation's next frame,
// at every phase count and pool size, where spans meet holes in a square's mask, squares drawn at
// half size or off the rows of their neighbours, untagged pixels and terrain without colour.
#include "modern/compose/compose_terrain_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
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
  int32_t pending = 0;
  uint64_t due = 0;
  bool operator==(const TerrainSpanComposed&) const = default;
};

TerrainSpanComposed terrain_span_capture(const std::vector<uint32_t>& frame) {
  const ComposeRecord& rec = compose_self();
  TerrainSpanComposed out;
  out.frame = frame;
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
    pack.install();
    // Beside itself off the rows of the others: two points down one square's pictures on a row.
    scene.record(holed_id, 64, 40, 41);
    scene.record(holed_id, 96, 32, 41);
    scene.record(clear_id, 0, 64, 43);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) scene.put(96 + x, 64 + y, 42, scene_record_tag(records.animated, 2 * x, 2 * y));
    for (int32_t y = 0; y < kH; ++y) scene.put(37, y, 3, 0);
    scene.frame();
  }

  TerrainSpanRun run(const ViewMapping& view, int32_t threads, bool spans) {
    restart();
    parallel_set_cap(threads);
    compose_terrain_spans_set(spans ? 1 : 0);
    compose_self().anim_clock = 0;
    ComposeScene scene(kW, kH);
    draw(scene);
    ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
    TerrainSpanRun out;
    compose_request_full("test");
    compose_scene_whole(t, view);
    out.whole = terrain_span_capture(t.frame);
    ComposeRecord& rec = compose_self();
    compose_scene_whole(t, view);
    out.again = terrain_span_capture(t.frame);
    std::vector<uint32_t> aside(t.frame.size(), 0x00654321u);
    Rect all{0, 0, view.out_w, view.out_h};
    compose_isolated_frame(&t.surface, aside.data(), view.out_w, view.out_h, &view, &all, 0);
    out.isolated = terrain_span_capture(aside);
    rec.anim_clock = 100;
    Rect changed{};
    compose_replay(t.frame.data(), view.out_w, view.out_h, 100'000, &changed);
    out.replayed = terrain_span_capture(t.frame);
    return out;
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
  EXPECT_TRUE(spans == pixels);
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
      terrain_span_expect_same(spans.whole, one.whole, v.out_w, "whole");
      terrain_span_expect_same(spans.again, one.again, v.out_w, "again");
      terrain_span_expect_same(spans.isolated, one.isolated, v.out_w, "isolated");
      terrain_span_expect_same(spans.replayed, one.replayed, v.out_w, "replayed");
    }
  }
}
