// The band composer's prepared pictures against its general path: pictures of every blend mode, at
// every tint the pack can ask for, give the same pixels and the same reuse records whether each
// pixel is sampled afresh, composed while its prepared cell is filled, or taken from the cell, and
// whether one thread or the pool fills the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

struct BandBlendCase {
  const char* name;
  int32_t blend;
  uint32_t alpha;  // of every pixel of the asset's image
};

constexpr BandBlendCase kBandBlendCases[] = {
    {"normal opaque", kComposeBlendNormal, 0xFF}, {"normal translucent", kComposeBlendNormal, 0x80},
    {"opaque", kComposeBlendOpaque, 0x60},        {"add", kComposeBlendAdd, 0x90},
    {"add whole", kComposeBlendAdd, 0xFF},        {"multiply", kComposeBlendMultiply, 0xC0},
};
constexpr int32_t kBandCaseCount = static_cast<int32_t>(sizeof kBandBlendCases / sizeof kBandBlendCases[0]);

// What a compose leaves: the frame and every reuse plane (the tick left out of the words).
struct BandComposed {
  std::vector<uint32_t> frame, words;
  std::vector<int32_t> colours;
  std::vector<uint8_t> reach, text_run;
  bool operator==(const BandComposed&) const = default;
};

class ComposeBandPaths : public ComposeSceneTest {
 protected:
  static constexpr int32_t kW = 56, kH = 20;

  void TearDown() override {
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
  // One 8 x 20 picture per case, each replaced by a 16 x 40 gradient of the case's alpha.
  void add_assets() {
    for (int32_t i = 0; i < kBandCaseCount; ++i) {
      const BandBlendCase& k = kBandBlendCases[i];
      const int32_t im = pack.add_image(16, 40, [&k](int32_t x, int32_t y) {
        return k.alpha << 24 | uint32_t(x * 15) << 16 | uint32_t(y * 6) << 8 | uint32_t((x * y) & 0xFF);
      });
      const int32_t a = pack.add_asset(10 + i, im);
      pack.asset(a).blend = k.blend;
      pack.set_prov_picture(i + 1, 10 + i, 8, kH);
    }
  }
  // The pictures side by side at (ox, oy), tinted as asked.
  static void draw_at(ComposeScene& scene, int32_t ox, int32_t oy) {
    for (int32_t i = 0; i < kBandCaseCount; ++i)
      scene.picture(i + 1, Rect{ox + 8 * i, oy, ox + 8 * i + 8, oy + kH}, uint8_t(30 + 9 * i));
    // The first picture again, drawn at half its width: two picture pixels a game pixel, which
    // the prepared cells of the full-size drawing do not show.
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < 4; ++x)
        scene.put(ox + 48 + x, oy + y, uint8_t(30 + (x + y) % 7), scene_picture_tag(1, 2 * x, y));
  }
  void draw(ComposeScene& scene, int32_t tint) {
    pack.resolve_mode = tint;
    pack.install();
    for (int32_t oy = 0; oy < scene.height(); oy += kH)
      for (int32_t ox = 0; ox < scene.width(); ox += kW) draw_at(scene, ox, oy);
    scene.frame();
  }

  static BandComposed compose(ComposeScene& scene, const ViewMapping& view, bool whole = true) {
    if (whole) compose_request_full("test");
    const int32_t fw = view.out_w, fh = view.out_h;
    ComposeSceneTarget t(scene, view, fw, fh);
    compose_scene_whole(t, view);
    BandComposed out;
    out.frame = t.frame;
    const ComposeRecord& rec = compose_self();
    const size_t n = size_t(fw) * fh;
    if (rec.reuse_word != nullptr) {
      for (size_t i = 0; i < n; ++i) out.words.push_back(rec.reuse_word[i] & ((1u << kReuseTickShift) - 1));
      out.colours.assign(rec.reuse_colour, rec.reuse_colour + n);
      out.reach.assign(rec.reuse_reach, rec.reuse_reach + n);
      out.text_run.assign(rec.reuse_text_run, rec.reuse_text_run + n);
    }
    return out;
  }
};

// The same, for the pool's tests.
class ComposeBandPathsParallel : public ComposeBandPaths {};

}  // namespace

TEST_F(ComposeBandPaths, PreparedPicturesOfEveryBlendModeGiveTheGeneralPathsPixelsAndRecords) {
  constexpr int32_t fw = 2 * kW, fh = 2 * kH;
  const ViewMapping view = compose_test_view(kW, kH, fw, fh);
  add_assets();
  for (int32_t tint : {0, 1, 2}) {
    SCOPED_TRACE(tint);
    restart();
    ComposeScene scene(kW, kH);
    draw(scene, tint);
    // Every pixel sampled afresh: the caches off.
    compose_self().caches_off = 1;
    const BandComposed general = compose(scene, view);
    compose_self().caches_off = 0;
    // The general path fills the prepared cells, then every pixel is taken from them.
    const BandComposed filling = compose(scene, view);
    const BandComposed prepared = compose(scene, view);
    ASSERT_NE(compose_self().prepared, nullptr);
    for (int32_t i = 0; i <= kBandCaseCount; ++i) {
      SCOPED_TRACE(i < kBandCaseCount ? kBandBlendCases[i].name : "half width");
      for (int32_t y = 0; y < fh; ++y)
        for (int32_t x = 16 * i; x < 16 * i + (i < kBandCaseCount ? 16 : 8); ++x) {
          const size_t at = size_t(y) * fw + x;
          ASSERT_EQ(filling.frame[at], general.frame[at]) << x << "," << y;
          ASSERT_EQ(prepared.frame[at], general.frame[at]) << x << "," << y;
          ASSERT_EQ(prepared.words[at], filling.words[at]) << x << "," << y;
          ASSERT_EQ(prepared.colours[at], filling.colours[at]) << x << "," << y;
        }
    }
    EXPECT_TRUE(prepared == filling);
    // The scene shows its pack: no column is left as the game drew it.
    ComposeSceneTarget plain(scene, view, fw, fh);
    for (int32_t i = 0; i < kBandCaseCount; ++i) EXPECT_NE(general.frame[16 * i + 3], plain.frame[16 * i + 3]);
  }
}

// A normal picture whose pixels are opaque but for an alpha of 254 here and there: only the
// opaque ones are taken from their cells, and the nearly opaque ones are laid over what lies
// beneath as the general path lays them, with their records.
TEST_F(ComposeBandPaths, ANearlyOpaqueNormalPixelIsNotTakenAsAnOpaqueOne) {
  constexpr int32_t fw = 2 * kW, fh = 2 * kH;
  const ViewMapping view = compose_test_view(kW, kH, fw, fh);
  const int32_t im = pack.add_image(16, 40, [](int32_t x, int32_t y) {
    return ((x + y) % 3 == 0 ? 0xFEu : 0xFFu) << 24 | uint32_t(x * 15) << 16 | uint32_t(y * 6) << 8 | 0x40u;
  });
  pack.add_asset(10, im);
  pack.set_prov_picture(1, 10, 8, kH);
  pack.install();
  ComposeScene scene(kW, kH);
  for (int32_t ox = 0; ox + 8 <= kW; ox += 8) scene.picture(1, Rect{ox, 0, ox + 8, kH}, 30);
  scene.frame();
  compose_self().caches_off = 1;
  const BandComposed general = compose(scene, view);
  compose_self().caches_off = 0;
  const BandComposed filling = compose(scene, view);
  const BandComposed prepared = compose(scene, view);
  ASSERT_EQ(prepared.frame.size(), general.frame.size());
  for (size_t at = 0; at < general.frame.size(); ++at) {
    ASSERT_EQ(prepared.frame[at], general.frame[at]) << at % fw << "," << at / fw;
    ASSERT_EQ(prepared.words[at], filling.words[at]) << at % fw << "," << at / fw;
  }
  EXPECT_TRUE(prepared == filling);
}

// Nine copies of the pictures shown three times as large, so that the compose runs in bands and
// the bands fill the cells of the same pictures at once.
TEST_F(ComposeBandPathsParallel, EveryPoolSizeFillsAndTakesTheCellsOfOneThread) {
  const ViewMapping view = compose_test_view(3 * kW, 3 * kH, 9 * kW, 9 * kH);
  add_assets();
  std::vector<BandComposed> one;
  for (int32_t threads : {1, 2, 3, 0}) {
    SCOPED_TRACE(threads);
    restart();
    parallel_set_cap(threads);
    ComposeScene scene(3 * kW, 3 * kH);
    draw(scene, 2);
    std::vector<BandComposed> got;
    got.push_back(compose(scene, view));
    got.push_back(compose(scene, view));
    if (threads == 1) {
      one = got;
      EXPECT_EQ(one[1], one[0]);
      continue;
    }
    EXPECT_TRUE(got[0] == one[0]) << "filling";
    EXPECT_TRUE(got[1] == one[1]) << "taken";
  }
}

// A run whose first pixel's cell an earlier compose stored, but not its second's: the stored cell
// is taken and the other pixel composed as the general path composes it, in every blend mode.
TEST_F(ComposeBandPaths, ARunWithOnlyItsFirstCellStoredTakesItAndComposesTheOtherPixel) {
  constexpr int32_t fw = 2 * kW, fh = 2 * kH;
  const ViewMapping view = compose_test_view(kW, kH, fw, fh);
  add_assets();
  restart();
  ComposeScene fresh(kW, kH);
  draw(fresh, 0);
  const BandComposed filling = compose(fresh, view);
  for (int32_t i = 0; i < kBandCaseCount; ++i) {
    SCOPED_TRACE(kBandBlendCases[i].name);
    restart();
    ComposeScene scene(kW, kH);
    draw(scene, 0);
    // The frame up to the first pixel of a run in the case's picture, both destination rows of
    // every source row: the run's cells of the first phase column are stored, the second's not.
    compose_request_full("test");
    ComposeSceneTarget part(scene, view, fw, fh);
    Rect clip{0, 0, 16 * i + 5, fh};
    compose_frame_entry(&part.surface, part.frame.data(), fw, fh, &view, &clip);
    EXPECT_TRUE(compose(scene, view) == filling);
  }
}

// What a band learnt of a source row's runs holds for its own compose only: the same rows composed
// again after the game drew there show the new drawing.
TEST_F(ComposeBandPaths, TheSameRowsComposedAgainAfterTheGameDrewThereShowTheNewDrawing) {
  constexpr int32_t fw = 2 * kW, fh = 2 * kH;
  const ViewMapping view = compose_test_view(kW, kH, fw, fh);
  add_assets();
  restart();
  ComposeScene scene(kW, kH);
  draw(scene, 0);
  ComposeSceneTarget t(scene, view, fw, fh);
  compose_scene_whole(t, view);
  Rect rows{0, 10, fw, 12};  // the output rows of source row 5
  compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &rows);
  // The second picture over the first one's part of row 5.
  scene.picture(2, Rect{0, 5, 8, 6}, 40, 0, 5);
  const Rect damage{0, 5, 8, 6};
  scene.frame(&damage);
  ComposeSceneTarget again(scene, view, fw, fh);
  t.surface_pixels = again.surface_pixels;
  t.surface.pixels = t.surface_pixels.data();
  std::copy(again.frame.begin() + 10 * fw, again.frame.begin() + 12 * fw, t.frame.begin() + 10 * fw);
  rows = Rect{0, 10, fw, 12};
  compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &rows);
  const std::vector<uint32_t> whole = from_scratch(
      scene, [&](ComposeScene& s) { draw(s, 0); s.picture(2, Rect{0, 5, 8, 6}, 40, 0, 5); }, view, fw, fh);
  for (int32_t y = 10; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(t.frame[size_t(y) * fw + x], whole[size_t(y) * fw + x]) << x << "," << y;
}

namespace {

// Pictures of the span tests: each blend mode at the tint the pack gives its slot.
struct BandSpanCase {
  int32_t blend;
  uint32_t alpha;
  int32_t tint;
};
constexpr BandSpanCase kBandSpanCases[] = {
    {kComposeBlendNormal, 0xFF, 0}, {kComposeBlendAdd, 0x90, 0},      {kComposeBlendAdd, 0x90, 1},
    {kComposeBlendMultiply, 0xC0, 2}, {kComposeBlendOpaque, 0x60, 1}, {kComposeBlendNormal, 0xFF, 1},
    {kComposeBlendNormal, 0x80, 0}, {kComposeBlendAdd, 0xFF, 0},      {kComposeBlendMultiply, 0x70, 0},
};
constexpr int32_t kBandSpanCount = static_cast<int32_t>(sizeof kBandSpanCases / sizeof kBandSpanCases[0]);

// BandComposed with the planes a span writes besides: the palette groups and the grid's cells.
struct BandSpanComposed {
  BandComposed planes;
  std::vector<uint32_t> groups;
  std::vector<uint8_t> grid;
  bool operator==(const BandSpanComposed&) const = default;
};

class ComposeBandSpans : public ComposeBandPaths {
 protected:
  static constexpr int32_t kSw = 160, kSh = 120;

  // Each view at pools of 1, 2, 3 and all threads, every time from a fresh compositor, given what
  // the view adds to the pack (prepare), and a fresh scene as draw makes it.
  template <class View, size_t N, class Prepare, class Draw, class Run>
  void each_view_and_pool(const View (&views)[N], Prepare prepare, Draw draw, Run run) {
    for (const View& v : views) {
      SCOPED_TRACE(v.name);
      const ViewMapping view = compose_test_view(kSw, kSh, v.out_w, v.out_h);
      for (int32_t threads : {1, 2, 3, 0}) {
        SCOPED_TRACE(threads);
        restart();
        prepare(v);
        parallel_set_cap(threads);
        ComposeScene scene(kSw, kSh);
        draw(scene);
        run(v, view, scene);
      }
    }
  }
  // The same with the span pictures drawn.
  template <class View, size_t N, class Run>
  void each_view_and_pool(const View (&views)[N], Run run) {
    add_span_assets();
    each_view_and_pool(views, [](const View&) {}, draw_spans, run);
  }

  void add_span_assets() {
    for (int32_t i = 0; i < kBandSpanCount; ++i) {
      const BandSpanCase& k = kBandSpanCases[i];
      const int32_t im = pack.add_image(128, 128, [&k](int32_t x, int32_t y) {
        return k.alpha << 24 | uint32_t(x * 2) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
      });
      const int32_t a = pack.add_asset(40 + i, im);
      pack.asset(a).blend = k.blend;
      pack.set_prov_picture(i + 1, 40 + i, 64, 64);
      pack.resolve_modes[i + 1] = k.tint;
    }
    pack.install();
  }
  // Strips of uneven widths, so that pictures, tints and blend modes meet inside grid cells and
  // every picture stands beside every other one somewhere; a column without a tag now and then.
  static void draw_spans(ComposeScene& scene) {
    constexpr int32_t widths[] = {5, 7, 3, 9, 11, 6, 13, 1};
    int32_t strip = 0;
    for (int32_t y0 = 0; y0 < kSh; y0 += 8) {
      const int32_t band = y0 / 8;
      for (int32_t x0 = 0; x0 < kSw; ++strip) {
        const int32_t w = std::min(widths[strip % 8], kSw - x0);
        const int32_t slot = (strip * (band % 4 + 1)) % kBandSpanCount + 1;
        scene.picture(slot, Rect{x0, y0, x0 + w, y0 + 8}, uint8_t(20 + 11 * slot), x0 % 48, y0 % 48);
        x0 += w;
      }
      for (int32_t y = y0; y < y0 + 8; ++y) scene.put((band * 37) % kSw, y, 3, 0);
    }
    scene.frame();
  }
  static BandSpanComposed compose_span(ComposeScene& scene, const ViewMapping& view, bool whole = true) {
    ComposeRecord& rec = compose_self();
    if (rec.grid != nullptr) std::fill_n(rec.grid, size_t(rec.grid_width) * rec.grid_height, uint8_t{0});
    BandSpanComposed out;
    out.planes = compose(scene, view, whole);
    const size_t n = size_t(view.out_w) * view.out_h;
    out.groups.assign(rec.reuse_groups, rec.reuse_groups + n);
    out.grid.assign(rec.grid, rec.grid + size_t(rec.grid_width) * rec.grid_height);
    return out;
  }
};

class ComposeBandSpansParallel : public ComposeBandSpans {};

struct BandSpanView {
  const char* name;
  int32_t out_w, out_h;
};
constexpr BandSpanView kBandSpanViews[] = {
    {"x2", 2 * 160, 2 * 120}, {"x3", 3 * 160, 3 * 120}, {"x1.5", 240, 180}};

}  // namespace

// Prepared pixels taken a span at a time against the same pixels composed one by one while their
// cells are filled: the frame, every reuse plane and the grid's cells are the same, whatever the
// pool's size, where spans are cut at picture edges, tint changes, translucent and untagged
// pixels, grid cells and band edges.
TEST_F(ComposeBandSpansParallel, SpansGiveThePixelByPixelFramePlanesAndCellsAtEveryPoolSize) {
  add_span_assets();
  for (const BandSpanView& v : kBandSpanViews) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kSw, kSh, v.out_w, v.out_h);
    BandSpanComposed one_filling, one_taken;
    for (int32_t threads : {1, 2, 3, 0}) {
      SCOPED_TRACE(threads);
      restart();
      parallel_set_cap(threads);
      ComposeScene scene(kSw, kSh);
      draw_spans(scene);
      // The first compose makes the grid; the cells it filled are given back, so that the next one
      // composes every pixel by itself again.
      compose(scene, view);
      compose_prepared_free();
      const BandSpanComposed filling = compose_span(scene, view);
      const BandSpanComposed taken = compose_span(scene, view);
      ASSERT_NE(compose_self().prepared, nullptr);
      for (size_t at = 0; at < filling.planes.frame.size(); ++at) {
        ASSERT_EQ(taken.planes.frame[at], filling.planes.frame[at]) << at % v.out_w << "," << at / v.out_w;
        ASSERT_EQ(taken.planes.words[at], filling.planes.words[at]) << at % v.out_w << "," << at / v.out_w;
      }
      EXPECT_TRUE(taken == filling);
      if (threads == 1) {
        one_filling = filling;
        one_taken = taken;
        continue;
      }
      EXPECT_TRUE(filling == one_filling);
      EXPECT_TRUE(taken == one_taken);
    }
  }
}

namespace {

// Views whose phases no prepared record keeps, so that the band samples every picture itself: a
// sharp fit (9 a side), an odd fit (25 across, 3 down) and a reduction wide enough for several taps.
// A view and the hash of what the base code's compose of it left.
struct BandHashedView {
  const char* name;
  int32_t out_w, out_h;
  uint64_t planes;
};
constexpr BandHashedView kBandSampledViews[] = {
    {"sharp fit", 360, 270, 0x198cb60c762dcd0full},
    {"odd fit", 250, 180, 0x3dd3b42113e71140ull},
    {"wide footprint", 61, 45, 0xbe2dd82aeed92fb3ull}};

uint64_t band_sampled_hash(const BandSpanComposed& c) {
  uint64_t h = 14695981039346656037ull;
  const auto add = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  add(c.planes.frame.data(), c.planes.frame.size() * 4);
  add(c.planes.words.data(), c.planes.words.size() * 4);
  add(c.planes.colours.data(), c.planes.colours.size() * 4);
  add(c.planes.reach.data(), c.planes.reach.size());
  add(c.planes.text_run.data(), c.planes.text_run.size());
  add(c.groups.data(), c.groups.size() * 4);
  add(c.grid.data(), c.grid.size());
  return h;
}

}  // namespace

// The pictures the band samples itself, taken a span at a time: the frame, every reuse plane and
// the grid's cells are those the pixel-by-pixel compose left (its planes' hash), at every pool
// size, composed once and again.
TEST_F(ComposeBandSpansParallel, SampledSpansGiveThePixelByPixelPlanesAtEveryPoolSize) {
  each_view_and_pool(kBandSampledViews, [&](const BandHashedView& v, const ViewMapping& view, ComposeScene& scene) {
    compose(scene, view);
    const BandSpanComposed first = compose_span(scene, view);
    const BandSpanComposed again = compose_span(scene, view);
    EXPECT_EQ(compose_self().prepared_bytes, 0u);
    EXPECT_EQ(band_sampled_hash(first), v.planes) << std::hex << band_sampled_hash(first);
    EXPECT_TRUE(again == first);
  });
}

namespace {

// Views where destination rows show the same source row two or three at a time, and at times one,
// with the hash of what the row-by-row compose of the base code left (band_pair_hash).
constexpr BandHashedView kBandPairViews[] = {
    {"x2", 2 * 160, 2 * 120, 0x677a70bcb1ef6354ull},
    {"x3", 3 * 160, 3 * 120, 0xef2d6d0b560037fbull},
    {"x1.5", 240, 180, 0xd23860d7232c1f8dull},
    {"x2.5 down", 320, 300, 0x160873120e0f559cull}};

// What one compose leaves: every plane, the counts it adds and the rectangle it changed.
struct BandPairComposed {
  BandSpanComposed planes;
  uint64_t counts[4];
  Rect changed;
};

uint64_t band_pair_hash(const BandPairComposed& c) {
  uint64_t h = band_sampled_hash(c.planes);
  const auto add = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  add(c.counts, sizeof c.counts);
  add(&c.changed, sizeof c.changed);
  return h;
}

}  // namespace

class ComposeBandPairs : public ComposeBandSpans {
 protected:
  // The scene composed over its plain picture, as the controller does, with the rows named drawn
  // over first (their bits drawn_bits flipped), inside clip (the whole frame where empty).
  static BandPairComposed compose_pair(ComposeScene& scene, const ViewMapping& view, bool whole,
                                       std::initializer_list<int32_t> drawn_over = {}, Rect clip = {},
                                       uint32_t drawn_bits = 0x010101u) {
    ComposeRecord& rec = compose_self();
    if (rec.grid != nullptr) std::fill_n(rec.grid, size_t(rec.grid_width) * rec.grid_height, uint8_t{0});
    if (whole) compose_request_full("test");
    uint64_t before[4];
    std::copy(compose_stats()->counters, compose_stats()->counters + 4, before);
    ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
    for (int32_t y : drawn_over)
      for (int32_t x = 0; x < view.out_w; ++x) t.frame[size_t(y) * view.out_w + x] ^= drawn_bits;
    Rect r = host_rect_empty(&clip) ? Rect{0, 0, view.out_w, view.out_h} : clip;
    compose_frame_entry(&t.surface, t.frame.data(), view.out_w, view.out_h, &view, &r);
    BandPairComposed out{};
    out.planes.planes.frame = t.frame;
    const size_t n = size_t(view.out_w) * view.out_h;
    for (size_t i = 0; i < n; ++i) out.planes.planes.words.push_back(rec.reuse_word[i] & ((1u << kReuseTickShift) - 1));
    out.planes.planes.colours.assign(rec.reuse_colour, rec.reuse_colour + n);
    out.planes.planes.reach.assign(rec.reuse_reach, rec.reuse_reach + n);
    out.planes.planes.text_run.assign(rec.reuse_text_run, rec.reuse_text_run + n);
    out.planes.groups.assign(rec.reuse_groups, rec.reuse_groups + n);
    out.planes.grid.assign(rec.grid, rec.grid + size_t(rec.grid_width) * rec.grid_height);
    for (int32_t k = 0; k < 4; ++k) out.counts[k] = compose_stats()->counters[k] - before[k];
    out.changed = r;
    return out;
  }
};

// Destination rows of one source row composed together from their prepared cells: each row's
// pixels, every reuse plane, the grid's cells, the counts and the changed rectangle are those of the
// base code's row-by-row compose (their hash) at every pool size: whole composes (one over two rows
// drawn over in one channel), composes where
// nothing changed (the rows taken from their records, then whole from their steady records), where
// the frame was drawn over in a pair of rows and in the upper row alone of another pair, after the
// game redrew a few rows, and of an untinted opaque picture pixel and the one below it alone.
TEST_F(ComposeBandPairs, RowsOfOneSourceRowGiveTheRowByRowPlanesCountsAndChanges) {
  each_view_and_pool(kBandPairViews, [&](const BandHashedView& v, const ViewMapping& view, ComposeScene& scene) {
    // The first compose makes the grid and fills the cells the next ones take.
    compose_pair(scene, view, true);
    const BandPairComposed whole = compose_pair(scene, view, true);
    uint64_t h = band_pair_hash(whole);
    // Drawn over in the red channel alone: the pixels beneath added colours are not kept.
    h = h * 31 + band_pair_hash(compose_pair(scene, view, true, {75, 76}, {}, 0x010000u));
    const BandPairComposed unchanged = compose_pair(scene, view, false);
    EXPECT_GT(unchanged.counts[3], 0u);  // pixels taken from their records
    h = h * 31 + band_pair_hash(unchanged);
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false, {74, 75, 100}));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    scene.picture(3, Rect{21, 17, 90, 19}, 55, 4, 2);
    scene.picture(6, Rect{40, 60, 47, 75}, 88, 0, 0);
    scene.frame();
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    scene.picture(2, Rect{0, 18, 160, 19}, 66, 9, 1);
    scene.frame();
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    // The lower row of a pair and a column of an untinted opaque picture there: the two pixels
    // change, each row's its own.
    const auto source_row = [&](int32_t y) { return compose_axis_position(y, view.out_y, kSh, view.out_h) / 65536; };
    int32_t lower = 70;
    while (source_row(lower) != source_row(lower - 1)) ++lower;
    int32_t opaque = 0;
    const std::vector<uint32_t>& words = whole.planes.planes.words;
    while ((words[size_t(lower) * view.out_w + opaque] & (3u | kReuseBase | kReusePalette)) != 3u) ++opaque;
    const BandPairComposed two = compose_pair(scene, view, true, {}, Rect{opaque, lower - 1, opaque + 1, lower + 1});
    EXPECT_EQ(two.changed.x0, opaque);
    EXPECT_EQ(two.changed.y0, lower - 1);
    EXPECT_EQ(two.changed.x1, opaque + 1);
    EXPECT_EQ(two.changed.y1, lower + 1);
    h = h * 31 + band_pair_hash(two);
    EXPECT_EQ(h, v.planes) << std::hex << h;
  });
}

namespace {

// Views whose phases no prepared record keeps, where destination rows show one source row two to
// five at a time, with the hash of what the row-by-row compose of the base code left: a sharp fit,
// the same at twice the height, an odd fit and a reduction whose footprint takes several taps.
constexpr BandHashedView kBandSampledPairViews[] = {
    {"sharp fit", 360, 270, 0xbc81ec9981249ac8ull},
    {"sharp fit, nine halves down", 360, 540, 0x429d94563dbab696ull},
    {"odd fit", 250, 180, 0xec96380d68170a25ull},
    {"wide footprint", 61, 45, 0x8eae027b260aedbeull}};

}  // namespace

// Destination rows of one source row composed together where the band samples the pictures itself:
// each row's pixels, every reuse plane, the grid's cells, the counts and the changed rectangle are
// those of the base code's row-by-row compose at every pool size, through whole composes (one over
// rows drawn over in one channel), unchanged ones, rows drawn over, the game's redrawing and a clip
// of two rows.
TEST_F(ComposeBandPairs, SampledRowsOfOneSourceRowGiveTheRowByRowPlanesCountsAndChanges) {
  each_view_and_pool(kBandSampledPairViews, [&](const BandHashedView& v, const ViewMapping& view, ComposeScene& scene) {
    compose_pair(scene, view, true);
    uint64_t h = band_pair_hash(compose_pair(scene, view, true));
    EXPECT_EQ(compose_self().prepared_bytes, 0u);
    h = h * 31 + band_pair_hash(compose_pair(scene, view, true, {v.out_h / 3, v.out_h / 3 + 1}, {}, 0x010000u));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false, {v.out_h / 4, v.out_h / 4 + 1, v.out_h / 2}));
    scene.picture(3, Rect{21, 17, 90, 19}, 55, 4, 2);
    scene.picture(6, Rect{40, 60, 47, 75}, 88, 0, 0);
    scene.frame();
    h = h * 31 + band_pair_hash(compose_pair(scene, view, false));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, true, {}, Rect{7, v.out_h / 2 - 1, v.out_w - 3, v.out_h / 2 + 1}));
    h = h * 31 + band_pair_hash(compose_pair(scene, view, true));
    EXPECT_EQ(h, v.planes) << std::hex << h;
  });
}

namespace {

// Fills and empty pixels between pictures and glyphs: the planes' hash the pixel-by-pixel compose
// left, a whole compose and an incremental one after it (which takes most pixels from their records).
struct BandFillView {
  const char* name;
  int32_t out_w, out_h;
  int32_t resolved;  // what the pack answers for a fill's (and a picture's) record
  int32_t text_fonts;  // the pack's text-run fonts: every pixel asks its text run
  uint64_t planes;
};
constexpr BandFillView kBandFillViews[] = {
    {"x2", 320, 240, 1, 0, 0xce2034041b9946feull},
    {"x3", 480, 360, 1, 0, 0x09dd61b8f06bfb3eull},
    {"x1.5", 240, 180, 1, 0, 0xac24864811b0a603ull},
    {"sharp fit", 360, 270, 1, 0, 0x38a50ac9c44b8344ull},
    {"x2 unresolved", 320, 240, 0, 0, 0xa64b66b79c7d14feull},
    {"x2 text runs", 320, 240, 1, 1, 0x3830e7676e43d6beull}};

}  // namespace

class ComposeBandFills : public ComposeBandSpans {
 protected:
  void add_fill_assets(int32_t resolved, int32_t text_fonts) {
    for (int32_t ch = 'A'; ch <= 'H'; ++ch) pack.add_glyph(1, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
    pack.resolve_answer = resolved;
    pack.set_text_run_fonts(text_fonts);
    add_span_assets();
  }
  // Two fills meeting inside a grid cell over the empty screen, a line of glyphs on each, pictures
  // standing in a third fill, and untagged pixels of another colour on the empty rows.
  static void draw_fills(ComposeScene& scene) {
    scene.fill(Rect{5, 3, 77, 50}, 7);
    scene.fill(Rect{77, 3, 150, 50}, 9);
    scene.fill(Rect{0, 60, kSw, kSh}, 12);
    for (int32_t c = 0; c < 16; ++c) scene.glyph(1, 'A' + c % 8, 9 + 8 * c, 8 + (c / 8) * 20, 7, 9, 200);
    for (int32_t i = 0; i < 5; ++i) {
      scene.glyph(1, 'A' + i, 4 + 30 * i, 104, 7, 9, 200);
      scene.picture(i + 1, Rect{17 + 30 * i, 70 + 3 * i, 26 + 30 * i, 100}, uint8_t(20 + 11 * (i + 1)), 0, 0);
    }
    for (int32_t x = 3; x < kSw; x += 13) scene.put(x, 55, 3, 0);
    scene.frame();
  }
};

// Fill and empty pixels taken a span at a time: the frame, every reuse plane and the grid's cells are
// those the pixel-by-pixel compose left (its planes' hash), at every pool size, where spans are cut by
// fill edges, glyphs' reach, pictures, untagged pixels, grid cells and pixels whose scaled base is
// not the game colour.
TEST_F(ComposeBandFills, FillSpansGiveThePixelByPixelPlanesAtEveryPoolSize) {
  each_view_and_pool(
      kBandFillViews, [&](const BandFillView& v) { add_fill_assets(v.resolved, v.text_fonts); }, draw_fills,
      [&](const BandFillView& v, const ViewMapping& view, ComposeScene& scene) {
        const BandSpanComposed whole = compose_span(scene, view);
        const BandSpanComposed after = compose_span(scene, view, false);
        const uint64_t h = band_sampled_hash(whole) * 31 + band_sampled_hash(after);
        EXPECT_EQ(h, v.planes) << std::hex << h;
        // The fills' records are of the class the pack's answer gives them.
        const uint32_t fill_class = v.resolved != 0 ? 2u : 1u;
        EXPECT_GT(std::count_if(whole.planes.words.begin(), whole.planes.words.end(),
                                [&](uint32_t w) { return (w & 3u) == fill_class; }),
                  v.out_w * v.out_h / 4);
      });
}
