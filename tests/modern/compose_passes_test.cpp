// A played sequence of frames composed pass by pass: after each change the controller's pass, which
// composes only what the palette pass, the projection and the long-range jobs name, leaves the frame
// a compose from scratch gives, at every pool size. The passes keep placements, records and rows
// from one frame to the next, so each step starts from what the steps before it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "host/host_pool.h"
#include "host/host_rect.h"
#include "present/pres_view.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

constexpr int32_t kPassesW = 640, kPassesH = 480;
constexpr int32_t kPassesOutW = 960, kPassesOutH = 720;
constexpr int32_t kPassesFont = 2;
constexpr uint8_t kPassesPanel = 85, kPassesInk = 41;
constexpr Rect kPassesPanelRect{480, 400, 640, 480};

// One change the game makes between two frames, and the damage it hands with it.
struct PassesStep {
  const char* name;
  void (*apply)(ComposeScene&);
  Rect damage;
};

// The part of picture A in the block at (160, 192) moved two pixels right and down in plane 0 alone:
// its pixels keep their entries, so the frame's rows change only in picture tags.
void passes_tags_moved(ComposeScene& s) {
  const int32_t w = s.width();
  for (int32_t y = 202; y < 228; ++y)
    for (int32_t x = 200; x < 234; ++x) s.tags()[y * w + x] = 0;
  for (int32_t y = 204; y < 228; ++y)
    for (int32_t x = 202; x < 234; ++x) s.tags()[y * w + x] = scene_picture_tag(kPlaceSceneSlotA, x - 202, y - 204);
}

// A line of the status panel written again over the line it held, the old glyphs kept beneath.
void passes_text_over(ComposeScene& s) {
  for (int32_t x = 488; x + 5 <= 632; x += 8) s.glyph(kPassesFont, 'A' + (x / 8 + 3) % 26, x + 1, 412, 5, 7, kPassesInk, true);
}

// The cover of the block at (160, 0) moved a pixel down (a unit's step).
void passes_cover_moved(ComposeScene& s) {
  s.fill(Rect{160, 0, 240, 64}, kPlaceSceneFill);
  s.picture(kPlaceSceneSlotB, Rect{170, 11, 194, 35}, 90);
}

// The panel's grey stepped, with no pixel drawn.
void passes_panel_step(ComposeScene& s) { s.set_colour(kPassesPanel, 120, 120, 120); }

// The panel cleared and written afresh.
void passes_text_new(ComposeScene& s) {
  s.fill(kPassesPanelRect, kPassesPanel);
  for (int32_t x = 490; x + 5 <= 630; x += 8) s.glyph(kPassesFont, 'A' + (x / 8) % 26, x, 420, 5, 7, kPassesInk);
}

// A fill over a picture's tags and a record square's, ending the frame's rows taken as recoloured.
void passes_fill_over(ComposeScene& s) { s.fill(Rect{8, 72, 60, 100}, kPlaceSceneFill + 1); }

const PassesStep kPassesSteps[] = {
    {"picture tags moved", passes_tags_moved, {160, 192, 240, 256}},
    {"text overdrawn on the panel", passes_text_over, {480, 400, 640, 440}},
    {"a cover moved", passes_cover_moved, {160, 0, 240, 64}},
    {"picture tags moved back, a fill below", [](ComposeScene& s) {
       for (int32_t y = 202; y < 228; ++y)
         for (int32_t x = 200; x < 234; ++x)
           s.tags()[y * s.width() + x] =
               x < 232 && y >= 202 && y < 226 ? scene_picture_tag(kPlaceSceneSlotA, x - 200, y - 202) : 0;
       passes_fill_over(s);
     }, {0, 64, 240, 256}},
    {"the panel's grey stepped", passes_panel_step, {0, 0, 0, 0}},
    {"the panel written afresh", passes_text_new, kPassesPanelRect},
};
constexpr int32_t kPassesStepCount = static_cast<int32_t>(sizeof kPassesSteps / sizeof kPassesSteps[0]);

// A fade's cases: where no layer draws and the game's own pixel shows, in the entry a palette step changes.
struct PassesFaded {
  const char* name;
  uint8_t entry;  // the stepped entry
  void (*draw)(ComposeScene&, uint8_t entry);
};
const PassesFaded kPassesFaded[] = {
    {"a palette fill", kPassesPanel, [](ComposeScene&, uint8_t) {}},
    {"untagged pixels", 86, [](ComposeScene& s, uint8_t e) {
       for (int32_t y = 400; y < 480; ++y)
         for (int32_t x = 0; x < 160; ++x) s.put(x, y, e, 0);
     }},
    {"a picture without art", 87, [](ComposeScene& s, uint8_t e) {
       for (int32_t y = 400; y < 480; ++y)
         for (int32_t x = 160; x < 320; ++x) s.put(x, y, e, scene_picture_tag(9, x - 160, y - 400));
     }},
};
const uint8_t kPassesGreys[] = {120, 150, 180};

class ComposePasses : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    for (int32_t c = 'A'; c <= 'Z'; ++c) pack.add_glyph(kPassesFont, uint32_t(c), 0x80FFFFFFu);
    scene_ = std::make_unique<ComposeScene>(kPassesW, kPassesH);
    compose_place_scene(pack, *scene_);
    scene_->set_colour(kPassesPanel, 0x55, 0x55, 0x55);
    scene_->fill(kPassesPanelRect, kPassesPanel);
    for (int32_t x = 488; x + 5 <= 632; x += 8) scene_->glyph(kPassesFont, 'A' + (x / 8) % 26, x, 412, 5, 7, kPassesInk);
    const size_t n = size_t(kPassesW) * kPassesH;
    pixels_.assign(scene_->pixels(), scene_->pixels() + n);
    tags_.assign(scene_->tags(), scene_->tags() + n);
    tags1_.assign(scene_->tags1(), scene_->tags1() + n);
    palette_.assign(scene_->palette(), scene_->palette() + 768);
  }
  void TearDown() override {
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
  // The first frame, then the first `steps` changes over it.
  void draw(ComposeScene& s, int32_t steps) const {
    // A restarted compositor armed the tag planes anew, the second one only when asked for.
    W16TagBlock* record = w16_screen_tag_record();
    ASSERT_NE(record, nullptr);
    w16_tag_plane0(record);
    w16_tag_plane1(record);
    std::copy(pixels_.begin(), pixels_.end(), s.pixels());
    std::copy(tags_.begin(), tags_.end(), s.tags());
    std::copy(tags1_.begin(), tags1_.end(), s.tags1());
    for (int32_t e = 0; e < 256; ++e) s.set_colour(e, palette_[3 * e], palette_[3 * e + 1], palette_[3 * e + 2]);
    for (int32_t k = 0; k < steps; ++k) kPassesSteps[k].apply(s);
  }
  // A faded case's scene: the first frame, the case's pixels and its entry at grey.
  std::function<void(ComposeScene&)> faded(const PassesFaded& c, uint8_t grey) const {
    return [this, &c, grey](ComposeScene& s) {
      draw(s, 0);
      c.draw(s, c.entry);
      s.set_colour(c.entry, grey, grey, grey);
    };
  }
  // The case's frames composed from scratch on one thread, one for each of the fade's greys.
  std::vector<std::vector<uint32_t>> faded_frames(const PassesFaded& c, const ViewMapping& v, int32_t w, int32_t h) {
    parallel_set_cap(1);
    std::vector<std::vector<uint32_t>> full;
    for (const uint8_t grey : kPassesGreys) full.push_back(from_scratch(*scene_, faded(c, grey), v, w, h));
    return full;
  }
  // A restarted compositor's whole compose of the case before the fade.
  ComposeSceneTarget faded_start(const PassesFaded& c, const ViewMapping& v, int32_t w, int32_t h) {
    restart();
    faded(c, 0x40)(*scene_);
    scene_->frame();
    ComposeSceneTarget start(*scene_, v, w, h);
    compose_scene_whole(start, v);
    return start;
  }
  std::unique_ptr<ComposeScene> scene_;
  std::vector<uint8_t> pixels_, palette_;
  std::vector<uint32_t> tags_, tags1_;
};

::testing::AssertionResult passes_same(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& full,
                                       int32_t width = kPassesOutW) {
  int32_t differ = 0, at = -1;
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i] != full[i] && differ++ == 0) at = static_cast<int32_t>(i);
  if (differ == 0) return ::testing::AssertionSuccess();
  char colours[48];
  std::snprintf(colours, sizeof colours, "full %06X, composed %06X", full[at], frame[at]);
  return ::testing::AssertionFailure() << differ << " pixels differ, the first at " << at % width << ","
                                       << at / width << ": " << colours;
}

}  // namespace

TEST_F(ComposePasses, EveryPassOfAPlayedSequenceGivesTheFrameOfACompositionFromScratch) {
  const ViewMapping v = compose_test_view(kPassesW, kPassesH, kPassesOutW, kPassesOutH);
  ComposeScene& scene = *scene_;
  // The oracles, one thread composing each moment afresh.
  parallel_set_cap(1);
  std::vector<std::vector<uint32_t>> full;
  for (int32_t k = 1; k <= kPassesStepCount; ++k)
    full.push_back(from_scratch(scene, [this, k](ComposeScene& s) { draw(s, k); }, v, kPassesOutW, kPassesOutH));

  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    restart();
    draw(scene, 0);
    scene.frame();
    ComposeSceneTarget start(scene, v, kPassesOutW, kPassesOutH);
    compose_scene_whole(start, v);
    std::vector<uint32_t> frame = start.frame;
    std::vector<Rect> jobs(512);
    scene.frame();
    ASSERT_GE(compose_scene_jobs(start, frame, v, jobs), 0);
    for (int32_t k = 0; k < kPassesStepCount; ++k) {
      SCOPED_TRACE(kPassesSteps[k].name);
      kPassesSteps[k].apply(scene);
      scene.frame(&kPassesSteps[k].damage);
      ComposeSceneTarget plain(scene, v, kPassesOutW, kPassesOutH);
      ASSERT_GE(compose_scene_jobs(plain, frame, v, jobs), 0) << "the passes must decide";
      EXPECT_TRUE(passes_same(frame, full[size_t(k)]));
    }
  }
}

// The controller composes a pass's jobs over several advances, and the game's frames keep coming between them: a
// palette step that reaches the mirror while a pass is half done is taken in by the pass's next job, so the jobs
// composed before it showed the colours before it. The next pass must compose those again, at every step of a fade,
// wherever no layer draws and the game's own pixel shows: a palette fill, pixels without a tag, a picture the pack
// has no art for. The window's own size, as the played road has it: there these pixels are the game's.

TEST_F(ComposePasses, APaletteStepBetweenThePassesJobsIsComposedByTheNextPass) {
  const ViewMapping v = compose_test_view(kPassesW, kPassesH, kPassesW, kPassesH);
  ComposeScene& scene = *scene_;
  const auto& greys = kPassesGreys;
  for (const PassesFaded& c : kPassesFaded) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<uint32_t>> full = faded_frames(c, v, kPassesW, kPassesH);
    for (const int32_t size : kPoolSizesUnderTest) {
      parallel_set_cap(size);
      SCOPED_TRACE(testing::Message() << "pool " << worker_count());
      const ComposeSceneTarget start = faded_start(c, v, kPassesW, kPassesH);
      std::vector<uint32_t> frame = start.frame;
      std::vector<Rect> jobs(512);
      const Rect none{0, 0, 0, 0};
      for (size_t k = 0; k < std::size(greys); ++k) {
        SCOPED_TRACE(testing::Message() << "grey " << int(greys[k]));
        // The step before: a pass planned over it and the upper half of its jobs composed.
        const uint8_t before = uint8_t(greys[k] - 10);
        scene.set_colour(c.entry, before, before, before);
        scene.frame(&none);
        ComposeSceneTarget planned(scene, v, kPassesW, kPassesH);
        const int32_t n = compose_projection_jobs(&planned.surface, kPassesW, kPassesH, &v, 1, jobs.data(),
                                                  int32_t(jobs.size()));
        ASSERT_GE(n, 1) << "the step must name a job";
        // The runner cuts the jobs a few rows at a time: the rows above the middle of what they name go first.
        Rect named{0, 0, 0, 0};
        for (int32_t i = 0; i < n; ++i) host_rect_union(&named, jobs[size_t(i)]);
        const int32_t middle = (named.y0 + named.y1) / 2;
        std::vector<Rect> upper, lower;
        for (int32_t i = 0; i < n; ++i) {
          const Rect& j = jobs[size_t(i)];
          if (j.y0 < middle) upper.push_back(Rect{j.x0, j.y0, j.x1, std::min(j.y1, middle)});
          if (j.y1 > middle) lower.push_back(Rect{j.x0, std::max(j.y0, middle), j.x1, j.y1});
        }
        compose_scene_run(planned, frame, v, upper, 0, int32_t(upper.size()));
        // This step lands; the pass's lower half composes over it.
        scene.set_colour(c.entry, greys[k], greys[k], greys[k]);
        scene.frame(&none);
        ComposeSceneTarget stepped(scene, v, kPassesW, kPassesH);
        compose_scene_run(stepped, frame, v, lower, 0, int32_t(lower.size()));
        // The next pass, planned as the controller plans a pass.
        const int32_t m = compose_projection_jobs(&stepped.surface, kPassesW, kPassesH, &v, 1, jobs.data(),
                                                  int32_t(jobs.size()));
        ASSERT_GE(m, 0) << "the passes must decide";
        compose_scene_run(stepped, frame, v, jobs, 0, m);
        EXPECT_TRUE(passes_same(frame, full[k], kPassesW));
      }
    }
  }
}

// Where the projection cannot plan (a window smaller than the game's screen), a pass composes what the frames handed
// as damage since the pass before, grown and joined by what the palette pass names while palette marks are pending.
// The palette pass settles a pixel where the game's own colour shows without looking at its entry: a step that lands
// while the pass is half done is taken in by the pass's next job and leaves no mark for the next pass. What repairs
// the rows composed before it is the step's damage, the box of the pixels showing the stepped entry, which the next
// pass composes.
namespace {

// The controller's pass when the projection cannot plan: the bands of the pending damage, grown and joined by what
// the palette pass names; the whole frame when the palette pass cannot decide.
std::vector<Rect> passes_band_jobs(const ComposeSceneTarget& plain, const ViewMapping& v, Rect pending) {
  Rect affected{};
  const int32_t r =
      compose_windowless_pass(&plain.surface, plain.width, plain.height, &v, 1, nullptr, &affected);
  const int32_t sw = plain.surface.width, sh = plain.surface.height;
  Rect d = pending;
  host_rect_clip(&d, sw, sh);
  if (r < 0) {
    d = Rect{0, 0, sw, sh};
  } else if (r > 0) {
    d = Rect{d.x0 - 1, d.y0 - 1, d.x1 + 1, d.y1 + 1};
    host_rect_clip(&d, sw, sh);
    host_rect_clip(&affected, sw, sh);
    if (!host_rect_empty(&affected)) host_rect_union(&d, affected);
  }
  std::vector<Rect> bands;
  for (int32_t y = d.y0; y < d.y1; y += 8) bands.push_back(Rect{d.x0, y, d.x1, std::min(y + 8, d.y1)});
  return bands;
}

// The box of the pixels showing the entry: the damage the game's screen hands with a step of that entry.
Rect passes_entry_box(ComposeScene& s, uint8_t entry) {
  Rect box{0, 0, 0, 0};
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x)
      if (s.pixels()[size_t(y) * s.width() + x] == entry) host_rect_extend(&box, x, y, x + 1, y + 1);
  return box;
}

}  // namespace

TEST_F(ComposePasses, APaletteStepBetweenTheBandJobsIsComposedByTheNextPassFromItsDamage) {
  constexpr int32_t kSmallW = 480, kSmallH = 360;
  const ViewMapping v = compose_test_view(kPassesW, kPassesH, kSmallW, kSmallH);
  ComposeScene& scene = *scene_;
  const auto& greys = kPassesGreys;
  for (const PassesFaded& c : kPassesFaded) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<uint32_t>> full = faded_frames(c, v, kSmallW, kSmallH);
    for (const int32_t size : kPoolSizesUnderTest) {
      parallel_set_cap(size);
      SCOPED_TRACE(testing::Message() << "pool " << worker_count());
      const ComposeSceneTarget start = faded_start(c, v, kSmallW, kSmallH);
      std::vector<uint32_t> frame = start.frame;
      const Rect damage = passes_entry_box(scene, c.entry);
      ASSERT_FALSE(host_rect_empty(&damage));
      std::vector<Rect> none(4);
      for (size_t k = 0; k < std::size(greys); ++k) {
        SCOPED_TRACE(testing::Message() << "grey " << int(greys[k]));
        // The step before: a pass over its damage, the upper half of its bands composed.
        const uint8_t before = uint8_t(greys[k] - 10);
        scene.set_colour(c.entry, before, before, before);
        scene.frame(&damage);
        ComposeSceneTarget planned(scene, v, kSmallW, kSmallH);
        ASSERT_EQ(compose_projection_jobs(&planned.surface, kSmallW, kSmallH, &v, 1, none.data(),
                                          int32_t(none.size())),
                  -1)
            << "the projection must leave this view to the bands";
        const std::vector<Rect> bands = passes_band_jobs(planned, v, damage);
        // The bands go from the top: those above the middle of the stepped pixels go first.
        const auto half = std::find_if(bands.begin(), bands.end(),
                                       [&damage](const Rect& b) { return b.y0 >= (damage.y0 + damage.y1) / 2; });
        ASSERT_TRUE(half != bands.begin() && half != bands.end()) << "the step must fall inside the pass";
        const std::vector<Rect> upper(bands.begin(), half), lower(half, bands.end());
        compose_scene_run(planned, frame, v, upper, 0, int32_t(upper.size()));
        // This step lands; the pass's lower half composes over it.
        scene.set_colour(c.entry, greys[k], greys[k], greys[k]);
        scene.frame(&damage);
        ComposeSceneTarget stepped(scene, v, kSmallW, kSmallH);
        compose_scene_run(stepped, frame, v, lower, 0, int32_t(lower.size()));
        ASSERT_FALSE(passes_same(frame, full[k], kSmallW)) << "the upper half must show the step before";
        // The next pass, over the damage the step handed.
        const std::vector<Rect> next = passes_band_jobs(stepped, v, damage);
        compose_scene_run(stepped, frame, v, next, 0, int32_t(next.size()));
        EXPECT_TRUE(passes_same(frame, full[k], kSmallW));
      }
    }
  }
}
