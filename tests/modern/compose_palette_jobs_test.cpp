// Palette steps against a full compose: after one palette entry changes, composing only what the
// palette pass, the projection and the long-range jobs name gives the frame a compose from scratch
// gives, for a glyph's ink, a plain fill's entry (also under a cover) and the entry under a picture
// added over the game's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/host_rect.h"
#include "present/pres_view.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kPaletteJobsW = 128, kPaletteJobsH = 48;
constexpr int32_t kPaletteJobsSlot = 3, kPaletteJobsPic = 7, kPaletteJobsFont = 2;
constexpr int32_t kPaletteJobsAddedSlot = 4, kPaletteJobsAddedPic = 8;
constexpr int32_t kPaletteJobsCoverSlot = 5, kPaletteJobsCoverPic = 30;
constexpr uint8_t kPaletteJobsInk = 41, kPaletteJobsFill = 12, kPaletteJobsUnder = 9;

// A picture, a translucent picture added over game pixels of entry kPaletteJobsUnder and a plain
// fill side by side, under two lines of translucent glyphs inked in kPaletteJobsInk; on the fill a
// translucent cover whose overflow lies over the fill's pixels.
class ComposePaletteJobs : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    const int32_t image = pack.add_image(64, 48, [](int32_t x, int32_t y) {
      return 0xFF000000u | uint32_t(x * 7 + y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x + y * 3);
    });
    pack.add_asset(kPaletteJobsPic, image, 0, 0, 64, 48);
    pack.set_prov_picture(kPaletteJobsSlot, kPaletteJobsPic, 64, 48);
    const int32_t added = pack.add_asset(kPaletteJobsAddedPic, pack.add_solid(16, 16, 0x80FF8040));
    pack.asset(added).blend = 2;
    pack.set_prov_picture(kPaletteJobsAddedSlot, kPaletteJobsAddedPic, 32, 48);
    const int32_t cover = pack.add_asset(kPaletteJobsCoverPic, pack.add_solid(16, 16, 0x80204080u), 0, 0, 8, 8);
    pack.asset(cover).cover = 1;
    pack.asset(cover).overflow = 4;
    pack.set_prov_picture(kPaletteJobsCoverSlot, kPaletteJobsCoverPic, 8, 8);
    for (int32_t c = 'A'; c <= 'Z'; ++c) pack.add_glyph(kPaletteJobsFont, uint32_t(c), 0x80FFFFFFu);
    pack.install();
  }
  static void draw(ComposeScene& s) {
    s.picture(kPaletteJobsSlot, Rect{0, 0, 64, 48}, 20);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 64; x < 96; ++x) s.put(x, y, kPaletteJobsUnder, scene_picture_tag(kPaletteJobsAddedSlot, x - 64, y));
    s.fill(Rect{96, 0, 128, 48}, kPaletteJobsFill);
    s.picture(kPaletteJobsCoverSlot, Rect{110, 4, 118, 12}, 60);
    for (int32_t y = 20; y <= 32; y += 12)
      for (int32_t x = 8; x + 5 <= kPaletteJobsW - 8; x += 8)
        s.glyph(kPaletteJobsFont, 'A' + (x / 8) % 26, x, y, 5, 7, kPaletteJobsInk);
  }
  // A fresh compositor's first compose of the scene and the pass that settles what it left: the frame.
  std::vector<uint32_t> first_compose(ComposeScene& scene, const ViewMapping& v, int32_t ow, int32_t oh) {
    restart();
    draw(scene);
    scene.frame();
    ComposeSceneTarget start(scene, v, ow, oh);
    compose_scene_whole(start, v);
    std::vector<uint32_t> frame = start.frame;
    std::vector<Rect> jobs(512);
    scene.frame();
    EXPECT_GE(compose_scene_jobs(start, frame, v, jobs), 0);
    return frame;
  }
};

::testing::AssertionResult palette_jobs_same(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& full,
                                             int32_t width) {
  int32_t differ = 0, at = -1;
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i] != full[i] && differ++ == 0) at = static_cast<int32_t>(i);
  if (differ == 0) return ::testing::AssertionSuccess();
  char colours[48];
  std::snprintf(colours, sizeof colours, "full %06X, composed %06X", full[at], frame[at]);
  return ::testing::AssertionFailure() << differ << " pixels differ, the first at " << at % width << "," << at / width
                                       << ": " << colours;
}

struct PaletteJobsCase {
  const char* name;
  uint8_t entry;
  int32_t shown_x, shown_y;  // a game pixel of the entry (the fill's under the cover): composed
  int32_t out_w, out_h;      // the view: the screen at this size
};

TEST_F(ComposePaletteJobs, ComposingWhatThePassesNameAfterAPaletteStepGivesTheFrameOfAFullCompose) {
  const PaletteJobsCase cases[] = {
      {"glyph ink", kPaletteJobsInk, 8, 20, 256, 96},
      {"glyph ink, fit view", kPaletteJobsInk, 8, 20, 192, 72},
      {"plain fill", kPaletteJobsFill, 107, 2, 256, 96},
      {"plain fill, fit view", kPaletteJobsFill, 107, 2, 192, 72},
      {"under an added picture", kPaletteJobsUnder, 70, 4, 256, 96},
      {"under an added picture, fit view", kPaletteJobsUnder, 70, 4, 192, 72},
  };
  // Two steps of the entry after the first compose: the second starts from cells the first settled.
  const uint8_t steps[2][3] = {{200, 90, 55}, {30, 220, 140}};
  for (const PaletteJobsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewMapping v = compose_test_view(kPaletteJobsW, kPaletteJobsH, c.out_w, c.out_h);
    ComposeScene scene(kPaletteJobsW, kPaletteJobsH);
    uint8_t first[3];
    std::copy(scene.palette() + 3 * c.entry, scene.palette() + 3 * c.entry + 3, first);
    std::vector<std::vector<uint32_t>> full;
    for (const auto& colour : steps) {
      scene.set_colour(c.entry, colour[0], colour[1], colour[2]);
      full.push_back(from_scratch(scene, draw, v, c.out_w, c.out_h));
    }

    scene.set_colour(c.entry, first[0], first[1], first[2]);
    std::vector<uint32_t> frame = first_compose(scene, v, c.out_w, c.out_h);
    std::vector<Rect> jobs(512);

    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "first step" : "second step");
      scene.set_colour(c.entry, steps[k][0], steps[k][1], steps[k][2]);
      const Rect none{0, 0, 0, 0};
      scene.frame(&none);
      ComposeSceneTarget plain(scene, v, c.out_w, c.out_h);
      std::vector<uint8_t> covered;
      ASSERT_GT(compose_scene_jobs(plain, frame, v, jobs, nullptr, &covered), 0) << "the changed entry names nothing";
      EXPECT_EQ(covered[size_t(c.shown_y) * kPaletteJobsW + c.shown_x], 1);
      EXPECT_EQ(covered[size_t(44) * kPaletteJobsW + 20], 0) << "the picture far from the entry is left alone";
      EXPECT_TRUE(palette_jobs_same(frame, full[k], c.out_w));
    }
  }
}

// What the game draws over the scene between two composes.
struct RedrawCase {
  const char* name;
  Rect damage;  // the frame's damage
  void (*redraw)(ComposeScene&);
  int32_t out_w, out_h;
};

TEST_F(ComposePaletteJobs, ComposingWhatThePassesNameAfterARedrawGivesTheFrameOfAFullCompose) {
  const auto new_letter = [](ComposeScene& s) { s.glyph(kPaletteJobsFont, 'Q', 16, 20, 5, 7, kPaletteJobsInk); };
  const auto filled = [](ComposeScene& s) { s.fill(Rect{20, 6, 44, 14}, kPaletteJobsFill); };
  const auto over_added = [](ComposeScene& s) { s.fill(Rect{70, 30, 90, 44}, kPaletteJobsFill); };
  const RedrawCase cases[] = {
      {"a letter of the text", {16, 20, 21, 27}, new_letter, 256, 96},
      {"a letter of the text, fit view", {16, 20, 21, 27}, new_letter, 192, 72},
      {"a fill over the picture", {20, 6, 44, 14}, filled, 256, 96},
      {"a fill over the picture, fit view", {20, 6, 44, 14}, filled, 192, 72},
      {"a fill over the added picture", {70, 30, 90, 44}, over_added, 256, 96},
      {"a fill over the added picture, fit view", {70, 30, 90, 44}, over_added, 192, 72},
  };
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewMapping v = compose_test_view(kPaletteJobsW, kPaletteJobsH, c.out_w, c.out_h);
    ComposeScene scene(kPaletteJobsW, kPaletteJobsH);
    const auto redrawn = [&c](ComposeScene& s) {
      draw(s);
      c.redraw(s);
    };
    const std::vector<uint32_t> full = from_scratch(scene, redrawn, v, c.out_w, c.out_h);

    std::vector<uint32_t> frame = first_compose(scene, v, c.out_w, c.out_h);
    std::vector<Rect> jobs(512);

    c.redraw(scene);
    scene.frame(&c.damage);
    ComposeSceneTarget plain(scene, v, c.out_w, c.out_h);
    std::vector<uint8_t> covered;
    ASSERT_GT(compose_scene_jobs(plain, frame, v, jobs, nullptr, &covered), 0) << "the redraw names nothing";
    EXPECT_EQ(covered[size_t(c.damage.y0) * kPaletteJobsW + c.damage.x0], 1);
    EXPECT_EQ(covered[size_t(44) * kPaletteJobsW + 124], 0) << "the fill far from the redraw is left alone";
    EXPECT_TRUE(palette_jobs_same(frame, full, c.out_w));
  }
}

}  // namespace
