// Pictures at a view with more sub-pixel phases than prepared records keep (the sharp fit of a
// 640 x 480 screen to 1080 rows has 9 a side, an odd fit 25 across and 3 down): the band samples
// each asset itself,
// and every pixel, record and sample equals what the general path makes of it, at every phase,
// for channels at their extremes, for every blend mode and tint, and at every pool size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "present/pres_cpu.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

// A picture asset of the scene: its image's size over the picture's, blend mode and alpha, and
// whatever else the general path takes into its sample.
struct PreparedSampledAsset {
  const char* name;
  int32_t image_x, image_y;  // image pixels per picture unit, as a fraction over 4
  int32_t blend;
  uint32_t alpha;
  int32_t overflow;
  double scale;  // the asset's own picture units, 0: from the sizes
  Rect rect;     // of the picture, empty: the whole picture
};

constexpr PreparedSampledAsset kPreparedSampledAssets[] = {
    {"twice, opaque", 8, 8, kComposeBlendNormal, 0xFF, 0, 0, {}},
    {"translucent", 4, 4, kComposeBlendNormal, 0x80, 0, 0, {}},
    {"opaque mode", 5, 7, kComposeBlendOpaque, 0x60, 0, 0, {}},
    {"add", 13, 3, kComposeBlendAdd, 0x90, 0, 0, {}},
    {"multiply", 6, 6, kComposeBlendMultiply, 0xC0, 0, 0, {}},
    {"several taps a side", 16, 16, kComposeBlendNormal, 0xFF, 0, 0, {}},
    {"overflow margin", 4, 4, kComposeBlendNormal, 0xFF, 3, 0, {}},
    {"own scale", 4, 4, kComposeBlendNormal, 0xFF, 0, 1.7, {}},
    {"rectangle of the picture", 6, 5, kComposeBlendNormal, 0xFF, 1, 0, {5, 3, 21, 19}},
};
constexpr int32_t kPreparedSampledCount =
    static_cast<int32_t>(sizeof kPreparedSampledAssets / sizeof kPreparedSampledAssets[0]);

// A channel value at every extreme, neighbours far apart: 0, 255 and the values beside them and
// beside the middle, so that every rounding of a weight shows.
uint32_t prepared_extreme(int32_t x, int32_t y, int32_t shift) {
  constexpr uint32_t kValues[] = {0, 255, 1, 254, 127, 128, 0, 255, 255, 0};
  return kValues[(x * 3 + y * 7 + shift) % 10];
}

uint32_t prepared_extreme_pixel(int32_t x, int32_t y, uint32_t alpha) {
  const uint32_t a = alpha == 0xFF ? 0xFF : (alpha + prepared_extreme(x, y, 9)) / 2;
  return a << 24 | prepared_extreme(x, y, 0) << 16 | prepared_extreme(x, y, 3) << 8 | prepared_extreme(x, y, 6);
}

// What a compose leaves: the frame and every reuse plane (the tick left out of the words).
struct PreparedSampledFrame {
  std::vector<uint32_t> frame, words;
  std::vector<int32_t> colours;
  std::vector<uint8_t> reach, text_run;
  bool operator==(const PreparedSampledFrame&) const = default;
};

class ComposePreparedSampled : public ComposeSceneTest {
 protected:
  static constexpr int32_t kW = 640, kH = 480;
  static constexpr int32_t kPicW = 24, kPicH = 20;  // each asset's picture

  void TearDown() override {
    parallel_set_cap(0);
    compose_picture_sample_select_accelerated(true);
    ComposeSceneTest::TearDown();
  }
  // One picture per asset, at slots 1 .. count.
  void add_assets() {
    for (int32_t i = 0; i < kPreparedSampledCount; ++i) {
      const PreparedSampledAsset& k = kPreparedSampledAssets[i];
      const int32_t w = k.rect.x1 > 0 ? k.rect.x1 - k.rect.x0 : kPicW, h = k.rect.x1 > 0 ? k.rect.y1 - k.rect.y0 : kPicH;
      const int32_t iw = (w + 2 * k.overflow) * k.image_x / 4, ih = (h + 2 * k.overflow) * k.image_y / 4;
      const int32_t im = pack.add_image(iw, ih, [&k](int32_t x, int32_t y) { return prepared_extreme_pixel(x, y, k.alpha); });
      const int32_t a = k.rect.x1 > 0 ? pack.add_asset(20 + i, im, k.rect.x0, k.rect.y0, w, h) : pack.add_asset(20 + i, im);
      pack.asset(a).blend = k.blend;
      pack.asset(a).overflow = k.overflow;
      pack.asset(a).scale_x = pack.asset(a).scale_y = k.scale;
      pack.set_prov_picture(i + 1, static_cast<uint16_t>(20 + i), kPicW, kPicH);
    }
  }
  // The pictures side by side over the whole screen, row after row, each at its own size, two rows
  // of pictures alike; below the first row each starts at a picture pixel of its own, so that one
  // destination column shows several picture columns of one asset within a few rows, and one
  // destination row several picture rows.
  void draw(ComposeScene& scene, int32_t tint) {
    pack.resolve_mode = tint;
    pack.install();
    int32_t i = 0;
    for (int32_t oy = 0; oy + kPicH <= scene.height(); oy += kPicH)
      for (int32_t ox = 0, column = 0; ox + kPicW <= scene.width(); ox += kPicW, ++i, ++column) {
        const int32_t sx = oy > 0 ? i * 5 % 7 : 0, sy = oy > 0 ? i * 3 % 5 : 0;
        scene.picture((column + oy / kPicH / 2) % kPreparedSampledCount + 1, Rect{ox, oy, ox + kPicW - sx, oy + kPicH - sy},
                      uint8_t(30 + 9 * (i % 20)), sx, sy);
      }
    scene.frame();
  }
  static PreparedSampledFrame compose(ComposeScene& scene, const ViewMapping& view) {
    compose_request_full("test");
    ComposeSceneTarget t(scene, view, view.client_w, view.client_h);
    compose_scene_whole(t, view);
    PreparedSampledFrame out;
    out.frame = t.frame;
    const ComposeRecord& rec = compose_self();
    const size_t n = t.frame.size();
    if (rec.reuse_word != nullptr) {
      for (size_t p = 0; p < n; ++p) out.words.push_back(rec.reuse_word[p] & ((1u << kReuseTickShift) - 1));
      out.colours.assign(rec.reuse_colour, rec.reuse_colour + n);
      out.reach.assign(rec.reuse_reach, rec.reuse_reach + n);
      out.text_run.assign(rec.reuse_text_run, rec.reuse_text_run + n);
    }
    return out;
  }
  // The band's own samples give the frame of the general path, every pixel sampled afresh through
  // the layers (the caches, and so the records, off).
  static void expect_the_general_paths_frame(ComposeScene& scene, const ViewMapping& view) {
    compose_self().caches_off = 1;
    const PreparedSampledFrame general = compose(scene, view);
    compose_self().caches_off = 0;
    const PreparedSampledFrame sampled = compose(scene, view);
    ASSERT_EQ(sampled.frame.size(), general.frame.size());
    for (size_t p = 0; p < general.frame.size(); ++p)
      ASSERT_EQ(sampled.frame[p], general.frame[p]) << p % view.client_w << "," << p / view.client_w;
  }
};

class ComposePreparedSampledParallel : public ComposePreparedSampled {};

// The sharp fit of the screen to 1080 rows, centred in 1920 columns, and an odd fit of 25 phases
// across and 3 down, wider than the screen's shape.
const ViewMapping kPreparedSharpFit = compose_test_view(640, 480, 1440, 1080);
const ViewMapping kPreparedOddFit = compose_test_view(640, 480, 1000, 720);

ViewMapping prepared_centred(ViewMapping v, int32_t client_w) {
  v.client_w = client_w;
  v.out_x = (client_w - v.out_w) / 2;
  return v;
}

// The fraction of phase i of an axis of out pixels showing src: as the column and row rules give it.
uint32_t prepared_phase_fraction(int32_t i, int32_t out, int32_t src) {
  return static_cast<uint32_t>((((int64_t{i} << 16) + 32768) * src / out) & 0xFFFF);
}

}  // namespace

TEST_F(ComposePreparedSampled, EveryPhaseOfEveryPicturePixelSamplesAsTheGeneralPath) {
  add_assets();
  // The first asset's animation would start at its first draw: the band's sampler marks it.
  pack.asset(0).starts_at_first_draw = 1;
  pack.install();
  compose_asset_first_use_resize(pack.state()->asset_count);
  compose_self().anim_clock = 1234;
  ComposeScene scene(kW, kH);
  draw(scene, 0);
  const struct {
    const char* name;
    ViewMapping view;
    int32_t phases_x, phases_y;
  } views[] = {{"sharp fit", kPreparedSharpFit, 9, 9}, {"odd fit", kPreparedOddFit, 25, 3}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    const double scale_x = double(kW) / v.view.out_w, scale_y = double(kH) / v.view.out_h;
    compose_phase_tables(pack.state(), &v.view, scale_x, scale_y);
    for (int32_t i = 0; i < kPreparedSampledCount; ++i) {
      SCOPED_TRACE(kPreparedSampledAssets[i].name);
      // The picture of asset i first drawn at column 24 i of the first row.
      const int32_t gx0 = kPicW * i;
      ComposePreparedLast last;
      for (int32_t py = 0; py < kPicH; ++py)
        for (int32_t px = 0; px < kPicW; ++px) {
          const uint32_t tag = scene_picture_tag(i + 1, px, py);
          ComposePixel at = compose_scene_pixel(gx0 + px, py);
          at.scale_x = scale_x;
          at.scale_y = scale_y;
          int32_t offset = 0, mode = -1;
          ComposePictureSampler* sampler = nullptr;
          compose_self().caches_off = 0;
          ASSERT_EQ(compose_prepared_at_band(pack.state(), tag, &at, &last, &offset, &mode, &sampler), nullptr);
          const Rect& r = kPreparedSampledAssets[i].rect;
          if (r.x1 > 0 && (px < r.x0 || py < r.y0 || px >= r.x1 || py >= r.y1)) {
            ASSERT_EQ(sampler, nullptr);  // no asset there
            continue;
          }
          ASSERT_NE(sampler, nullptr) << px << "," << py;
          EXPECT_EQ(mode, kPreparedSampledAssets[i].blend);
          if (i == 0) EXPECT_EQ(compose_self().asset_first_use[0].load(), 1235u);
          for (int32_t j = 0; j < v.phases_y; ++j)
            for (int32_t k = 0; k < v.phases_x; ++k) {
              at.fraction_x = prepared_phase_fraction(k, v.view.out_w, kW);
              at.fraction_y = prepared_phase_fraction(j, v.view.out_h, kH);
              uint32_t sampled = 0;
              compose_self().caches_off = 0;
              // Each phase of each picture column at a destination column of its own, and once
              // without one.
              const int32_t column = px * v.phases_x + k;
              ASSERT_EQ(compose_picture_sample(sampler, tag, column, at.fraction_x, at.fraction_y, &sampled), 1);
              uint32_t uncached = 0;
              ASSERT_EQ(compose_picture_sample(sampler, tag, -1, at.fraction_x, at.fraction_y, &uncached), 1);
              ASSERT_EQ(uncached, sampled);
              compose_self().caches_off = 1;
              int32_t drawn = 0, general_mode = -1;
              const uint32_t general = compose_tag_colour(pack.state(), tag, &at, &drawn, &general_mode);
              ASSERT_EQ(drawn, 1);
              ASSERT_EQ(sampled, general) << px << "," << py << " phase " << k << "," << j;
            }
        }
    }
  }
  compose_self().caches_off = 0;
}

// Where records hold the picture, or nothing may be kept, the band takes no sampler.
TEST_F(ComposePreparedSampled, RecordsCachesOffAndAnimatedAssetsTakeNoSampler) {
  add_assets();
  const int32_t animated = pack.add_asset(40, pack.add_solid(4, 4, 0xFF102030));
  pack.set_frames(animated, {0, 1}, {100, 100});
  pack.set_prov_picture(kPreparedSampledCount + 1, 40, kPicW, kPicH);
  ComposeScene scene(kW, kH);
  draw(scene, 0);
  scene.picture(kPreparedSampledCount + 1, Rect{0, 460, kPicW, kH}, 30);
  scene.frame();
  const ViewMapping twice = compose_test_view(kW, kH, 2 * kW, 2 * kH);
  const struct {
    const char* name;
    const ViewMapping* view;
    int32_t slot;
    int32_t caches_off;
    bool record, sampler;
  } cases[] = {
      {"sharp fit", &kPreparedSharpFit, 1, 0, false, true},
      {"twice: a record", &twice, 1, 0, true, false},
      {"caches off", &kPreparedSharpFit, 1, 1, false, false},
      {"animated", &kPreparedSharpFit, kPreparedSampledCount + 1, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double sx = double(kW) / c.view->out_w, sy = double(kH) / c.view->out_h;
    compose_phase_tables(pack.state(), c.view, sx, sy);
    compose_self().caches_off = c.caches_off;
    const int32_t gy = c.slot == 1 ? 4 : 464;
    ComposePixel at = compose_scene_pixel(3, gy);
    at.scale_x = sx;
    at.scale_y = sy;
    ComposePreparedLast last;
    int32_t offset = 0, mode = 0;
    ComposePictureSampler* sampler = nullptr;
    const ComposePrepared* r = compose_prepared_at_band(pack.state(), scene_picture_tag(c.slot, 3, 4), &at, &last,
                                                        &offset, &mode, &sampler);
    EXPECT_EQ(r != nullptr, c.record);
    EXPECT_EQ(sampler != nullptr, c.sampler);
    compose_self().caches_off = 0;
  }
}

// A run of a span takes its prepared answer from the last run of its picture slot that a record of
// the slot's first asset, or the band's sampler of it, answered: wherever it takes one, the full
// lookup gives the same record or sampler, cell offset, blend mode and first asset, over pictures of one asset, a picture whose first asset
// holds only its left part beside a second asset, pictures cut at their edges and the screen's,
// the halo of a glyph and the city walls in the city window.
TEST_F(ComposePreparedSampled, TheAnswerTakenFromTheSlotsLastRunIsTheFullLookups) {
  add_assets();
  constexpr int32_t kSplit = 10;
  const int32_t left = pack.add_asset(41, pack.add_solid(kSplit, kPicH, 0xFF305070), 0, 0, kSplit, kPicH);
  pack.add_asset(41, pack.add_solid(kPicW - kSplit, kPicH, 0x80705030), kSplit, 0, kPicW - kSplit, kPicH);
  pack.set_prov_picture(kPreparedSampledCount + 1, 41, kPicW, kPicH);
  ComposeScene scene(kW, kH);
  draw(scene, 0);
  scene.picture(kPreparedSampledCount + 1, Rect{0, kH - kPicH, kPicW, kH}, 30);
  scene.picture(kPreparedSampledCount + 1, Rect{100, kH - kPicH, 100 + kPicW - 4, kH - 3}, 40, 4, 3);
  // Patches of the first picture drawn at every second picture row and at every second column:
  // one picture pixel a game pixel no longer holds there. A column of the picture at one unit a
  // pixel left of each answers first, so that the patch's runs follow a run of their slot.
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t col = -1; col < 8; ++col) {
      if (col < 0) {
        scene.put(300 + col, 200 + r, 50, scene_picture_tag(1, 0, r));
        scene.put(400 + col, 200 + r, 50, scene_picture_tag(1, 0, r));
        continue;
      }
      scene.put(300 + col, 200 + r, 50, scene_picture_tag(1, col, 2 * r));
      scene.put(400 + col, 200 + r, 50, scene_picture_tag(1, 2 * col, r));
    }
  // A glyph of the pack amid a picture: the pixels of its halo take the glyph layer's way.
  pack.add_glyph(2, 'H', 0xFFFFFFFFu);
  // The first asset's animation would start at its first draw: an answer taken from the last run
  // marks it as the full lookup does.
  pack.asset(0).starts_at_first_draw = 1;
  pack.install();
  compose_asset_first_use_resize(pack.state()->asset_count);
  compose_self().anim_clock = 1234;
  scene.glyph(2, 'H', 225, 100, 1, 1, 90);
  scene.frame();
  ASSERT_NE(compose_text_mask(pack.state()), nullptr);
  // The second picture's asset stands for the city walls, hidden within the city window, whose
  // left edge cuts pictures of it.
  compose_self().walls_asset.store(1);
  compose_self().city_window.shown = 1;
  compose_self().city_window.region.count = 1;
  compose_self().city_window.region.rects[0] = W16Rect{kW / 2, 0, kW / 2 + 70, kH};
  // At twice the size records answer; at the sharp fit the band's samplers.
  const struct {
    const char* name;
    ViewMapping view;
    double scale;
  } views[] = {{"twice", compose_test_view(kW, kH, 2 * kW, 2 * kH), 0.5}, {"sharp fit", kPreparedSharpFit, 640.0 / 1440}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    compose_phase_tables(pack.state(), &v.view, v.scale, v.scale);
    const ComposeRecord& rec = compose_self();
    ComposePreparedLast last;
    uint32_t answered_tag = 0;
    int32_t answered_first = -1;
    ComposePrepared* answered = nullptr;
    ComposePictureSampler* answered_sampler = nullptr;
    int32_t taken = 0, taken_left = 0, refused_right = 0;
    for (int32_t gy = 0; gy < kH; ++gy)
      for (int32_t gx = 0; gx < kW; ++gx) {
        const uint32_t tag = rec.mirror_tags[int64_t{gy} * rec.mirror_width + gx];
        if (compose_tag_kind(tag) != 1) continue;
        ComposePixel at = compose_scene_pixel(gx, gy);
        at.scale_x = at.scale_y = v.scale;
        // The answers from the last run first, from an unmarked first draw.
        if (answered_first >= 0) rec.asset_first_use[answered_first].store(0);
        int32_t next_offset = -1, next_mode = -1, sampler_mode = -1;
        ComposePrepared* next = compose_prepared_next(pack.state(), tag, gx, gy, answered_tag, answered_first, answered,
                                                      &next_offset, &next_mode);
        ComposePictureSampler* next_sampler = compose_prepared_next_sampler(
            pack.state(), tag, gx, gy, answered_tag, answered_first, answered_sampler, &sampler_mode);
        ASSERT_TRUE(next == nullptr || next_sampler == nullptr);
        if (next != nullptr || next_sampler != nullptr)
          EXPECT_EQ(rec.asset_first_use[answered_first].load(), answered_first == 0 ? 1235u : 0u) << gx << ", " << gy;
        int32_t offset = -1, mode = -1, first = -2;
        ComposePictureSampler* sampler = nullptr;
        ComposePrepared* full =
            compose_prepared_at_band(pack.state(), tag, &at, &last, &offset, &mode, &sampler, &first);
        const bool split = static_cast<int32_t>(tag >> 21 & 255) == kPreparedSampledCount + 1;
        if (next != nullptr || next_sampler != nullptr) {
          taken += 1;
          if (split) taken_left += 1;
          ASSERT_EQ(next, full) << gx << ", " << gy;
          ASSERT_EQ(next_sampler, next != nullptr ? nullptr : sampler) << gx << ", " << gy;
          if (next != nullptr) EXPECT_EQ(next_offset, offset) << gx << ", " << gy;
          EXPECT_EQ(next != nullptr ? next_mode : sampler_mode, mode) << gx << ", " << gy;
          EXPECT_EQ(first, answered_first) << gx << ", " << gy;
        } else if (split && compose_tag_picture_x(tag) >= kSplit && (full != nullptr || sampler != nullptr)) {
          refused_right += 1;
          EXPECT_LT(first, 0) << "the second asset is not the picture's first";
        }
        if (first >= 0) {
          answered_tag = tag;
          answered_first = first;
          answered = full;
          answered_sampler = full == nullptr ? sampler : nullptr;
        }
      }
    EXPECT_GT(taken, kW * kH / 2) << "most picture pixels follow the one before";
    EXPECT_GT(taken_left, 0);
    EXPECT_GT(refused_right, 0);
  }
  EXPECT_EQ(pack.state()->asset_index[pack.state()->pic_runs[41].start], left);
}

// The answer taken from the slot's last run is refused wherever the full lookup refuses every
// answer (caches off, covers on the screen), and marks the first draw of the pack's last asset as
// of its first.
TEST_F(ComposePreparedSampled, TheAnswerFromTheLastRunIsRefusedWhereTheFullLookupIs) {
  add_assets();
  const int32_t last_asset = kPreparedSampledCount - 1;  // slot kPreparedSampledCount's only asset
  pack.asset(last_asset).starts_at_first_draw = 1;
  ComposeScene scene(kW, kH);
  pack.install();
  compose_asset_first_use_resize(pack.state()->asset_count);
  ASSERT_EQ(pack.state()->asset_count, kPreparedSampledCount);
  compose_self().anim_clock = 77;
  scene.picture(kPreparedSampledCount, Rect{100, 100, 116, 116}, 30, 5, 3);
  scene.frame();
  const ViewMapping view = compose_test_view(kW, kH, 2 * kW, 2 * kH);
  compose_phase_tables(pack.state(), &view, 0.5, 0.5);
  const ComposeRecord& rec = compose_self();
  auto tag_at = [&](int32_t gx, int32_t gy) { return rec.mirror_tags[int64_t{gy} * rec.mirror_width + gx]; };
  ComposePixel at = compose_scene_pixel(100, 100);
  at.scale_x = at.scale_y = 0.5;
  ComposePreparedLast last;
  int32_t offset = -1, mode = -1, first = -1;
  ComposePictureSampler* sampler = nullptr;
  ComposePrepared* full = compose_prepared_at_band(pack.state(), tag_at(100, 100), &at, &last, &offset, &mode, &sampler, &first);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(first, last_asset);
  rec.asset_first_use[last_asset].store(0);
  const uint32_t next_tag = tag_at(101, 100);
  int32_t next_offset = -1, next_mode = -1;
  ASSERT_EQ(compose_prepared_next(pack.state(), next_tag, 101, 100, tag_at(100, 100), first, full, &next_offset, &next_mode),
            full);
  EXPECT_EQ(rec.asset_first_use[last_asset].load(), 78u);
  compose_self().caches_off = 1;
  EXPECT_EQ(compose_prepared_next(pack.state(), next_tag, 101, 100, tag_at(100, 100), first, full, &next_offset, &next_mode),
            nullptr);
  compose_self().caches_off = 0;
  compose_self().places.cover_count = 1;
  EXPECT_EQ(compose_prepared_next(pack.state(), next_tag, 101, 100, tag_at(100, 100), first, full, &next_offset, &next_mode),
            nullptr);
  compose_self().places.cover_count = 0;
}

// A picture pixel in the screen's last column has no neighbour to its right: the pixel that follows
// it in memory, the next row's first, is not one, even where it holds the picture's next column.
// Here the last column shows every second picture column, so the full lookup measures a step of
// two and leaves it to the general path; taken from the slot's last run instead, it would be
// composed at one picture unit a pixel. Every pixel equals the general path's, at twice the size
// (records) and at the sharp fit (samplers).
TEST_F(ComposePreparedSampled, ThePixelAfterTheScreensLastColumnIsNoNeighbourOfIt) {
  add_assets();
  const struct {
    const char* name;
    ViewMapping view;
  } views[] = {{"twice", compose_test_view(kW, kH, 2 * kW, 2 * kH)}, {"sharp fit", kPreparedSharpFit}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    restart();
    ComposeScene scene(kW, kH);
    pack.install();
    // A picture of slot 1 on the rows first: its runs answer for the slot.
    scene.picture(1, Rect{100, 100, 100 + kPicW, 100 + kPicH}, 30);
    constexpr int32_t kPx = 4, kPy = 5, kRow = 105;
    scene.put(kW - 2, kRow, 31, scene_picture_tag(1, kPx - 2, kPy));
    scene.put(kW - 1, kRow, 32, scene_picture_tag(1, kPx, kPy));
    scene.put(kW - 1, kRow + 1, 33, scene_picture_tag(1, kPx, kPy + 1));
    scene.put(0, kRow + 1, 34, scene_picture_tag(1, kPx + 1, kPy));
    scene.frame();
    parallel_set_cap(1);
    compose_self().caches_off = 1;
    const PreparedSampledFrame general = compose(scene, v.view);
    compose_self().caches_off = 0;
    const PreparedSampledFrame taken = compose(scene, v.view);
    ASSERT_EQ(taken.frame.size(), general.frame.size());
    for (size_t p = 0; p < general.frame.size(); ++p)
      ASSERT_EQ(taken.frame[p], general.frame[p]) << p % v.view.client_w << "," << p / v.view.client_w;
  }
}

// A sampler outlives the pixels it took when the pack gives its image back and decodes it anew:
// it samples the image the pack holds now. One still loading gives nothing until it is in.
TEST_F(ComposePreparedSampled, ASamplerTakesTheImageAgainWhenThePackGaveItBack) {
  const int32_t im = pack.add_solid(48, 40, 0xFF204060);
  pack.add_asset(20, im);
  pack.set_prov_picture(1, 20, kPicW, kPicH);
  ComposeScene scene(kW, kH);
  draw(scene, 0);
  compose_phase_tables(pack.state(), &kPreparedSharpFit, double(kW) / 1440, double(kH) / 1080);
  ComposePixel at = compose_scene_pixel(5, 5);
  at.scale_x = double(kW) / 1440;
  at.scale_y = double(kH) / 1080;
  const uint32_t tag = scene_picture_tag(1, 5, 5);
  ComposePreparedLast last;
  int32_t offset = 0, mode = 0;
  ComposePictureSampler* sampler = nullptr;
  compose_prepared_at_band(pack.state(), tag, &at, &last, &offset, &mode, &sampler);
  ASSERT_NE(sampler, nullptr);
  uint32_t c = 0;
  ASSERT_EQ(compose_picture_sample(sampler, tag, 7, 0x8000, 0x8000, &c), 1);
  EXPECT_EQ(c, 0xFF204060u);
  // Given back and decoded again into other memory, with other pixels.
  pack.replace_image(im, [](int32_t, int32_t) { return 0xFF0A0B0Cu; });
  ASSERT_EQ(compose_picture_sample(sampler, tag, 7, 0x8000, 0x8000, &c), 1);
  EXPECT_EQ(c, 0xFF0A0B0Cu);
  // Given back and not decoded yet.
  pack.replace_image(im, [](int32_t, int32_t) { return 0xFF112233u; });
  pack.decoding.insert(im);
  EXPECT_EQ(compose_picture_sample(sampler, tag, 7, 0x8000, 0x8000, &c), 0);
  pack.decoding.clear();
  ASSERT_EQ(compose_picture_sample(sampler, tag, 7, 0x8000, 0x8000, &c), 1);
  EXPECT_EQ(c, 0xFF112233u);
}

// Whole frames of the sharp fit and the odd fit, at every tint, with the runs' columns sampled in
// their plain form and in their AVX2 form where the processor has it: the band's own samples give
// the general path's pixels and records, composed once and again.
TEST_F(ComposePreparedSampled, SharpAndOddFitFramesEqualTheGeneralPathsAtEveryTint) {
  EXPECT_EQ(compose_picture_sample_select_accelerated(true), pres_cpu_has_avx2());
  add_assets();
  const struct {
    const char* name;
    ViewMapping view;
  } views[] = {{"sharp fit", prepared_centred(kPreparedSharpFit, 1920)}, {"odd fit", kPreparedOddFit}};
  for (const auto& v : views) {
    for (int32_t tint : {0, 1, 2})
      for (const bool accelerated : {false, true}) {
        SCOPED_TRACE(testing::Message() << v.name << ", tint " << tint << ", "
                                        << (compose_picture_sample_select_accelerated(accelerated) ? "AVX2" : "plain"));
        restart();
        ComposeScene scene(kW, kH);
        draw(scene, tint);
        // Every pixel sampled afresh through the layers, the caches (and so the records) off.
        compose_self().caches_off = 1;
        const PreparedSampledFrame general = compose(scene, v.view);
        compose_self().caches_off = 0;
        const PreparedSampledFrame sampled = compose(scene, v.view);
        const PreparedSampledFrame again = compose(scene, v.view);
        ASSERT_EQ(sampled.frame.size(), general.frame.size());
        ASSERT_EQ(sampled.words.size(), sampled.frame.size());
        for (size_t p = 0; p < general.frame.size(); ++p) {
          const int32_t x = static_cast<int32_t>(p % v.view.client_w), y = static_cast<int32_t>(p / v.view.client_w);
          ASSERT_EQ(sampled.frame[p], general.frame[p]) << x << "," << y;
          // A composed pixel's record holds the colour it was given.
          if ((sampled.words[p] & 3u) == 3) ASSERT_EQ(static_cast<uint32_t>(sampled.colours[p]), sampled.frame[p]) << x << "," << y;
        }
        EXPECT_TRUE(again == sampled);
        // The pack shows: the pictures are not left as the game drew them.
        ComposeSceneTarget plain(scene, v.view, v.view.client_w, v.view.client_h);
        int64_t differ = 0;
        for (size_t p = 0; p < plain.frame.size(); ++p) differ += plain.frame[p] != sampled.frame[p] ? 1 : 0;
        EXPECT_GT(differ, int64_t{v.view.out_w} * v.view.out_h / 2);
      }
  }
}

// More pictures in one band than it keeps samplers for: those past the last it keeps take the
// general path, and every pixel is the general path's.
TEST_F(ComposePreparedSampled, ABandOfMorePicturesThanItKeepsSamplersForGivesTheGeneralPathsFrame) {
  constexpr int32_t kPictures = kComposeSamplersKept + 6, kSide = 8;
  for (int32_t i = 0; i < kPictures; ++i) {
    const int32_t im = pack.add_image(2 * kSide, 2 * kSide, [i](int32_t x, int32_t y) {
      return prepared_extreme_pixel(x + i, y + 2 * i, 0xFF);
    });
    pack.add_asset(20 + i, im);
    pack.set_prov_picture(i + 1, static_cast<uint16_t>(20 + i), kSide, kSide);
  }
  ComposeScene scene(kW, kH);
  pack.install();
  for (int32_t i = 0; i < kPictures; ++i) scene.picture(i + 1, Rect{kSide * i, 0, kSide * i + kSide, kSide}, 40);
  scene.frame();
  // One thread: the whole frame is one band.
  parallel_set_cap(1);
  expect_the_general_paths_frame(scene, kPreparedSharpFit);
}

// One picture drawn whole down a few rows, then in pieces side by side that jump along its row
// (on, back, down a row): a sampled run's call goes on into the columns of the next runs, which the
// rows above left holding the picture's next columns, and those stand only for the runs that
// show the picture row's next pixels.
TEST_F(ComposePreparedSampled, PiecesOfOnePictureThatJumpAlongItsRowGiveTheGeneralPathsFrame) {
  const PreparedSampledAsset& k = kPreparedSampledAssets[0];
  const int32_t im = pack.add_image(kPicW * k.image_x / 4, kPicH * k.image_y / 4,
                                    [](int32_t x, int32_t y) { return prepared_extreme_pixel(x, y, 0xFF); });
  pack.add_asset(20, im);
  pack.set_prov_picture(1, 20, kPicW, kPicH);
  ComposeScene scene(kW, kH);
  pack.install();
  constexpr int32_t kPiece = 4;
  for (int32_t oy = 0; oy + 8 <= kH; oy += 8) {
    scene.picture(1, Rect{0, oy, kPicW, oy + 4}, 40);
    // From picture column 0, each piece's first column: on by one, on by two, back by seven, on by a row.
    const struct {
      int32_t px, py;
    } pieces[] = {{0, 4}, {kPiece + 1, 4}, {2 * kPiece + 3, 4}, {2 * kPiece, 4}, {3 * kPiece, 5}};
    for (int32_t i = 0; i < 5; ++i)
      scene.picture(1, Rect{kPiece * i, oy + 4, kPiece * i + kPiece, oy + 8}, 40, pieces[i].px, pieces[i].py);
  }
  scene.frame();
  for (int32_t threads : {1, 3}) {
    SCOPED_TRACE(threads);
    parallel_set_cap(threads);
    expect_the_general_paths_frame(scene, kPreparedSharpFit);
  }
}

TEST_F(ComposePreparedSampledParallel, TheSharpFitAtEveryPoolSizeGivesOneThreadsBytes) {
  add_assets();
  const ViewMapping view = prepared_centred(kPreparedSharpFit, 1920);
  PreparedSampledFrame one;
  for (int32_t threads : kPoolSizesUnderTest) {
    SCOPED_TRACE(threads);
    restart();
    parallel_set_cap(threads);
    ComposeScene scene(kW, kH);
    draw(scene, 2);
    const PreparedSampledFrame got = compose(scene, view);
    if (threads == 1) {
      one = got;
      continue;
    }
    EXPECT_TRUE(got == one);
  }
}
