// The map scroll shift: a map window scrolled under a still window moves the compositor's mirror,
// planes, grid, regions and placements, so that composing only what the passes then name gives the
// frame a compose from scratch gives; and the cases that move nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "modern/compose/compose_async.h"
#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_state.h"
#include "host/host_pool.h"
#include "present/diag/present_trace.h"
#include "present/pres_view.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

constexpr int32_t kShiftSlot = 6;
constexpr int32_t kShiftPic = 21;
constexpr uint16_t kShiftWindow = 7;

std::vector<int32_t> shift_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

uint32_t shift_art(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 4 & 0xFF) << 16 | uint32_t(y * 8 & 0xFF) << 8 | uint32_t((x ^ y) * 3 & 0xFF);
}

// A game screen with a map window whose client area is r, showing the world from the view origin:
// each world pixel a picture pixel of the world point (x mod 16, y mod 16), around it a palette fill.
class ComposeShift : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    const int32_t im = pack.add_image(16, 16, shift_art);
    pack.add_asset(kShiftPic, im, 0, 0, 16, 16);
    pack.set_prov_picture(kShiftSlot, kShiftPic, 16, 16);
    pack.install();
  }

  void window(Rect r, int32_t ox, int32_t oy) {
    r_ = r;
    zoom.map_window_at(r, ox, oy, kShiftWindow);
  }
  void scroll_to(int32_t ox, int32_t oy) {
    zoom.view.origin_x = ox;
    zoom.view.origin_y = oy;
  }
  void draw(ComposeScene& s) {
    s.fill(Rect{0, 0, s.width(), s.height()}, 9);
    for (int32_t y = r_.y0; y < r_.y1; ++y)
      for (int32_t x = r_.x0; x < r_.x1; ++x) {
        const int32_t wx = ((zoom.view.origin_x + x - r_.x0) % kComposeWorldWidth + kComposeWorldWidth) %
                           kComposeWorldWidth;
        const int32_t wy = zoom.view.origin_y + y - r_.y0;
        s.put(x, y, uint8_t(40 + (wx / 4 + wy / 4) % 11), scene_picture_tag(kShiftSlot, wx % 16, wy % 16));
      }
  }
  // The whole frame composed: what the first compose of a fresh compositor gives.
  void compose_all(ComposeSceneTarget& t, const ViewMapping& v) { compose_scene_whole(t, v); }
  // Composes only what the passes name; the source area composed (empty when a pass could not decide).
  std::vector<uint8_t> compose_jobs(ComposeSceneTarget& plain, std::vector<uint32_t>& frame, const ViewMapping& v) {
    std::vector<Rect> jobs(512);
    std::vector<uint8_t> covered;
    EXPECT_GE(compose_scene_jobs(plain, frame, v, jobs, nullptr, &covered), 0) << "the passes must decide";
    return covered;
  }
  // A fresh compositor's full compose of the scene as it stands.
  std::vector<uint32_t> from_scratch(ComposeScene& s, const ViewMapping& v, int32_t ow, int32_t oh) {
    return ComposeSceneTest::from_scratch(s, [this](ComposeScene& d) { draw(d); }, v, ow, oh);
  }

  Rect r_{};
};

struct ShiftCase {
  const char* name;
  int32_t screen_w, screen_h;
  Rect window;
  int32_t from_x, from_y, to_x, to_y;
  int32_t out_w, out_h;  // the view: the screen at this size
  int32_t moves;         // the shift moves the picture
  int32_t wrap;          // the output wrap distance it leaves
};

// The strongest check: after a scroll, composing only the exposed strips and what the regions name
// gives the frame a compose from scratch gives.
TEST_F(ComposeShift, ComposingWhatTheShiftLeavesGivesTheFrameOfAFullCompose) {
  const ShiftCase cases[] = {
      {"right 32", 192, 96, {16, 8, 176, 88}, 320, 64, 352, 64, 384, 192, 1, 0},
      {"up 32", 192, 96, {16, 8, 176, 88}, 320, 64, 320, 32, 384, 192, 1, 0},
      {"across the seam", 192, 96, {16, 8, 176, 88}, 2540, 64, 20, 64, 384, 192, 1, 0},
      {"wrap copy", 2560, 40, {10, 4, 2550, 36}, 100, 64, 140, 64, 2560, 40, 1, 2560},
      {"fit view", 192, 96, {16, 8, 176, 88}, 320, 64, 352, 64, 288, 144, 0, 0},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    ComposeScene scene(c.screen_w, c.screen_h);
    const ViewMapping v = compose_test_view(c.screen_w, c.screen_h, c.out_w, c.out_h);
    window(c.window, c.from_x, c.from_y);
    draw(scene);
    scene.frame();
    ComposeSceneTarget before(scene, v, c.out_w, c.out_h);
    compose_all(before, v);
    scene.frame();  // the shift's memory starts at an intake of a valid mirror
    std::vector<uint32_t> frame = before.frame;
    compose_jobs(before, frame, v);  // settles what the first compose left

    scroll_to(c.to_x, c.to_y);
    draw(scene);
    const Rect damage = c.window;
    scene.frame(&damage);
    ComposeSceneTarget plain(scene, v, c.out_w, c.out_h);
    Rect moved{};
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(compose_scroll_take(&moved, &dx, &dy), c.moves);
    if (c.moves != 0) {
      EXPECT_EQ(compose_self().blit_record.wrap, c.wrap);
      compose_scroll_blit(frame.data(), c.out_w, &moved, dx, dy);
    }
    const std::vector<uint8_t> covered = compose_jobs(plain, frame, v);
    ASSERT_FALSE(covered.empty());
    if (c.moves != 0) {
      // The middle of the moved picture is taken as it was moved; the exposed strip is composed.
      // (Every case here scrolls up by 32 or right by at most 40.)
      const bool up = c.to_y != c.from_y;
      const int32_t mx = (c.window.x0 + c.window.x1 - (up ? 0 : 40)) / 2;
      const int32_t my = (c.window.y0 + c.window.y1 + (up ? 32 : 0)) / 2;
      EXPECT_EQ(covered[size_t(my) * c.screen_w + mx], 0);
      const int32_t ex = up ? mx : c.window.x1 - 1 - (c.wrap != 0 ? 20 : 0);
      const int32_t ey = up ? c.window.y0 : my;
      EXPECT_EQ(covered[size_t(ey) * c.screen_w + ex], 1);
    }

    const std::vector<uint32_t> full = from_scratch(scene, v, c.out_w, c.out_h);
    int32_t differ = 0, first = -1;
    for (size_t i = 0; i < full.size(); ++i)
      if (full[i] != frame[i] && differ++ == 0) first = static_cast<int32_t>(i);
    EXPECT_EQ(differ, 0) << "first at " << first % c.out_w << "," << first / c.out_w << std::hex << " full "
                         << (first >= 0 ? full[first] : 0) << " composed " << (first >= 0 ? frame[first] : 0)
                         << " plain " << (first >= 0 ? plain.frame[first] : 0);
  }
}

// The frame and every record a scroll's jobs leave, for the comparison across pool sizes.
struct ShiftRecords {
  std::vector<uint32_t> frame, colours, words, groups, sample_base, sample_colour;
  std::vector<uint8_t> reach, text_run, grid;
  std::vector<uint64_t> slots, stats;
  std::vector<int64_t> redraw;  // the sample cache's pending rectangle, its flag, due time and the tick
  uint64_t banded = 0;
};

template <typename T>
std::vector<T> shift_plane(const T* plane, size_t n) {
  return plane != nullptr ? std::vector<T>(plane, plane + n) : std::vector<T>{};
}

// The passes after a scroll name many strips of a cell row or two, which the pool now composes in
// bands: at every pool size they give the frame and the records one thread gives.
TEST_F(ComposeShift, AScrollsJobsLeaveTheBytesAndRecordsOfOneThreadAtEveryPoolSize) {
  struct Case {
    const char* name;
    int32_t scale, to_x, to_y;
  };
  const Case cases[] = {{"right 32 at x2", 2, 352, 64}, {"up 32 at x2", 2, 320, 32}, {"left 32 at x3", 3, 288, 64}};
  const Rect win{16, 8, 176, 88};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t ow = 192 * c.scale, oh = 96 * c.scale;
    const ViewMapping v = compose_test_view(192, 96, ow, oh);
    const auto run = [&](int32_t threads) {
      restart();
      parallel_set_cap(threads);
      ComposeScene scene(192, 96);
      window(win, 320, 64);
      draw(scene);
      scene.frame();
      ComposeSceneTarget before(scene, v, ow, oh);
      compose_all(before, v);
      scene.frame();
      std::vector<uint32_t> frame = before.frame;
      compose_jobs(before, frame, v);
      scroll_to(c.to_x, c.to_y);
      draw(scene);
      scene.frame(&win);
      ComposeSceneTarget plain(scene, v, ow, oh);
      Rect moved{};
      int32_t dx = 0, dy = 0;
      EXPECT_EQ(compose_scroll_take(&moved, &dx, &dy), 1);
      compose_scroll_blit(frame.data(), ow, &moved, dx, dy);
      const uint64_t banded = compose_self().stats_record.counters[kStatBandedComposes];
      compose_jobs(plain, frame, v);
      const ComposeRecord& rec = compose_self();
      const size_t n = size_t(ow) * oh;
      ShiftRecords r;
      r.frame = frame;
      r.colours = shift_plane(reinterpret_cast<const uint32_t*>(rec.reuse_colour), n);
      r.words = shift_plane(rec.reuse_word, n);
      r.groups = shift_plane(rec.reuse_groups, n);
      r.reach = shift_plane(rec.reuse_reach, n);
      r.text_run = shift_plane(rec.reuse_text_run, n);
      r.grid = shift_plane(rec.grid, size_t(rec.grid_width) * rec.grid_height);
      if (rec.sample_width == ow && rec.sample_height == oh) {
        r.slots = shift_plane(rec.sample_slots, n);
        r.sample_base = shift_plane(rec.sample_base, n);
        r.sample_colour = shift_plane(rec.sample_colour, n);
      }
      r.stats.assign(rec.stats_record.counters, rec.stats_record.counters + 4);
      r.redraw = {rec.redraw_rect.x0, rec.redraw_rect.y0, rec.redraw_rect.x1,
                  rec.redraw_rect.y1, rec.redraw_pending, static_cast<int64_t>(rec.redraw_due),
                  rec.tick};
      r.banded = rec.stats_record.counters[kStatBandedComposes] - banded;
      return r;
    };
    const ShiftRecords one = run(1);
    ASSERT_FALSE(one.words.empty());
    ASSERT_GT(one.stats[kStatComposed], 0u);
    for (const int32_t threads : kPoolSizesUnderTest) {
      if (threads == 1) continue;
      const ShiftRecords many = run(threads);
      SCOPED_TRACE(testing::Message() << "pool " << worker_count());
      if (worker_count() >= 2) EXPECT_GT(many.banded, 0u) << "the jobs went to the pool";
      EXPECT_TRUE(many.frame == one.frame);
      EXPECT_TRUE(many.colours == one.colours);
      EXPECT_TRUE(many.words == one.words);
      EXPECT_TRUE(many.groups == one.groups);
      EXPECT_TRUE(many.reach == one.reach);
      EXPECT_TRUE(many.text_run == one.text_run);
      EXPECT_TRUE(many.grid == one.grid);
      EXPECT_TRUE(many.slots == one.slots);
      EXPECT_TRUE(many.sample_base == one.sample_base);
      EXPECT_TRUE(many.sample_colour == one.sample_colour);
      EXPECT_EQ(many.stats, one.stats);
      EXPECT_EQ(many.redraw, one.redraw);
    }
  }
  parallel_set_cap(0);
}

class ComposeShiftState : public ComposeShift {
 protected:
  // A 192 x 96 screen at x2 with the map window (16, 8, 176, 88) at view (320, 64), composed once.
  void start(Rect r = Rect{16, 8, 176, 88}, int32_t sw = 192, int32_t sh = 96) {
    scene_ = std::make_unique<ComposeScene>(sw, sh);
    view_ = compose_test_view(sw, sh, 2 * sw, 2 * sh);
    window(r, 320, 64);
    draw(*scene_);
    scene_->frame();
    target_ = std::make_unique<ComposeSceneTarget>(*scene_, view_, 2 * sw, 2 * sh);
    compose_all(*target_, view_);
    scene_->frame();  // the shift's memory starts at an intake of a valid mirror
    compose_requests_taken();
  }
  int32_t scroll(int32_t ox, int32_t oy) {
    scroll_to(ox, oy);
    draw(*scene_);
    compose_self().full_pending = 0;
    return compose_scroll_shift(scene_->pixels(), scene_->width(), scene_->height(),
                                Rect{0, 0, scene_->width(), scene_->height()});
  }
  std::unique_ptr<ComposeScene> scene_;
  std::unique_ptr<ComposeSceneTarget> target_;
  ViewMapping view_{};
};

TEST_F(ComposeShiftState, ARightScrollMovesThePictureLeftAndExposesTheRightStrip) {
  start();
  const std::vector<uint8_t> mirror(compose_self().mirror_pixels, compose_self().mirror_pixels + 192 * 96);
  const std::vector<uint32_t> words(compose_self().reuse_word, compose_self().reuse_word + 384 * 192);
  std::memset(compose_self().grid, 0, size_t(compose_self().grid_width) * compose_self().grid_height);
  compose_self().grid[3 * compose_self().grid_width + 5] = kGridReach;  // cell (5, 3): 80..96 x 24..32
  ComposeTraceCapture trace;
  ASSERT_EQ(scroll(352, 64), 1);
  EXPECT_EQ(compose_self().scroll_result.waiting, 1);
  EXPECT_EQ(shift_r(compose_self().scroll_result.rect), (std::vector<int32_t>{32, 16, 352, 176}));
  EXPECT_EQ(compose_self().scroll_result.dx, -64);
  EXPECT_EQ(compose_self().scroll_result.dy, 0);
  EXPECT_EQ(compose_self().scroll_result.wrap, 0);
  for (int32_t y = 8; y < 88; y += 7) {
    for (int32_t x = 16; x < 144; x += 5)
      ASSERT_EQ(compose_self().mirror_pixels[y * 192 + x], mirror[y * 192 + x + 32]) << x << "," << y;
    for (int32_t x = 144; x < 176; x += 3) {
      const int32_t i = y * 192 + x;
      ASSERT_EQ(compose_self().mirror_pixels[i], scene_->pixels()[i] ^ 1) << "exposed, flipped";
      // Each tag plane from its own plane of the screen (the second one holds nothing here).
      ASSERT_EQ(compose_self().mirror_tags[i], scene_->tags()[i]) << x << "," << y;
      ASSERT_EQ(compose_self().mirror_tags_aux[i], scene_->tags1() != nullptr ? scene_->tags1()[i] : 0u);
    }
    EXPECT_EQ(compose_self().mirror_pixels[y * 192 + 8], mirror[y * 192 + 8]) << "outside the window";
  }
  EXPECT_EQ(compose_self().reuse_word[20 * 384 + 40], words[20 * 384 + 40 + 64]);
  EXPECT_EQ(compose_self().reuse_word[20 * 384 + 300], 0u) << "the exposed output holds nothing";
  // The cells' flags moved with their pixels; those of the exposed strip know nothing.
  EXPECT_EQ(compose_self().grid[3 * compose_self().grid_width + 3], kGridReach);
  EXPECT_EQ(compose_self().grid[3 * compose_self().grid_width + 5], 0);
  EXPECT_EQ(compose_self().grid[3 * compose_self().grid_width + 9], kGridAll);
  EXPECT_EQ(compose_self().grid[3 * compose_self().grid_width + 10], kGridAll);
  EXPECT_EQ(compose_self().regions_pending, 1);
  // The four borders around the window, margin 128.
  ASSERT_GE(compose_self().regions.count, 4);
  const ForgetRegion* g = compose_self().regions.regions + compose_self().regions.count - 4;
  EXPECT_EQ(g[0], (ForgetRegion{15, 8, 16, 88, 128}));
  EXPECT_EQ(g[1], (ForgetRegion{176, 8, 177, 88, 128}));
  EXPECT_EQ(g[2], (ForgetRegion{16, 7, 176, 8, 128}));
  EXPECT_EQ(g[3], (ForgetRegion{16, 88, 176, 89, 128}));
  EXPECT_EQ(trace.named("shift"), (std::vector<std::string>{"shift -32 0 160 80"}));
  EXPECT_TRUE(trace.named("wrap").empty());
  EXPECT_EQ(scroll(352, 64), 0) << "the same origin again moves nothing";
}

TEST_F(ComposeShiftState, TheViewHasMovedUntilTheNextIntake) {
  start();
  EXPECT_EQ(compose_map_view_moved(), 0);
  scroll_to(352, 64);
  EXPECT_EQ(compose_map_view_moved(), 1) << "the game scrolled; its frame has not come yet";
  draw(*scene_);
  scene_->frame();
  EXPECT_EQ(compose_map_view_moved(), 0);
  zoom.view.exists = 0;
  scene_->frame();
  scroll_to(384, 64);
  EXPECT_EQ(compose_map_view_moved(), 0) << "no view at the last intake";
}

TEST_F(ComposeShiftState, WhatMovesNothing) {
  start();
  EXPECT_EQ(scroll(320 + 160, 64), 0) << "as wide as the window";
  EXPECT_EQ(compose_self().scroll_seen.valid, 1) << "remembered all the same";
  EXPECT_EQ(scroll(320 + 160 - 32, 64 + 80), 0) << "as high as the window";
  // Another window splits the map window into two visible pieces.
  zoom.clip.count = 2;
  zoom.clip.rects[0] = Rect{16, 8, 100, 88};
  zoom.clip.rects[1] = Rect{120, 8, 176, 88};
  EXPECT_EQ(scroll(320, 64), 0);
  zoom.clip.count = 1;
  zoom.clip.rects[0] = Rect{16, 8, 176, 88};
  EXPECT_EQ(scroll(352, 64), 1);
  // A hidden window forgets what it saw; the first scroll after it moves nothing.
  zoom.clip.state[1] = 1;
  EXPECT_EQ(scroll(384, 64), 0);
  EXPECT_EQ(compose_self().scroll_seen.valid, 0);
  zoom.clip.state[1] = 0;
  EXPECT_EQ(scroll(416, 64), 0);
  EXPECT_EQ(scroll(448, 64), 1);
  // A moved window is remembered but not shifted.
  zoom.clip.window_x = 18;
  EXPECT_EQ(scroll(480, 64), 0);
  EXPECT_EQ(compose_self().scroll_seen.x, 18);
}

TEST_F(ComposeShiftState, DistancesFoldIntoHalfTheWorldEitherWay) {
  start();
  struct Case {
    int32_t to_x, dx;  // the view's new x, one after the other from 320; the output shift (x2)
  };
  // 2520 to the right is 40 to the left, and the other way round; a whole world more is nothing.
  const Case cases[] = {{2840, 80}, {320, -80}, {2888, -16}};
  for (const Case& c : cases) {
    ASSERT_EQ(scroll(c.to_x, 64), 1) << c.to_x;
    EXPECT_EQ(compose_self().scroll_result.dx, c.dx) << c.to_x;
  }
}

TEST_F(ComposeShiftState, ALabelAcrossTheExposedEdgeIsForgottenWhole) {
  start();
  compose_self().city_slots = static_cast<CitySlot*>(host_calloc(sizeof(CitySlot) * 4000));
  for (int32_t i = 0; i < 4000; ++i) compose_self().city_slots[i].owner = kCityNone;
  auto city = [](int32_t square, int16_t name_width) {
    CitySlot& c = compose_self().city_slots[square];
    c.owner = 2;
    c.box_x0 = -4, c.box_y0 = 0, c.box_x1 = 31, c.box_y1 = 31;
    c.name_y = 10, c.name_height = 7, c.name_width = name_width;
  };
  city(15 * 50 + 3, 0);   // at the view 352: screen (144, 40), its box from 140, across the edge at 144
  city(12 * 50 + 3, 0);   // screen (48, 40): inside what moved
  // Left of the view (world x 320), its label 300 wide reaching from before the view to the edge.
  city(10 * 50 + 2, 300);
  compose_self().regions.count = 0;
  ASSERT_EQ(scroll(352, 64), 1);
  std::vector<std::vector<int32_t>> labels;
  for (int32_t i = 0; i < compose_self().regions.count; ++i) {
    const ForgetRegion& g = compose_self().regions.regions[i];
    if (g.margin == 8) labels.push_back({g.x0, g.y0, g.x1, g.y1});
  }
  EXPECT_EQ(labels, (std::vector<std::vector<int32_t>>{{-152, 8, 153, 40}, {140, 40, 176, 72}}));
}

TEST_F(ComposeShiftState, AWindowOfHalfTheWorldOrLessNeverWraps) {
  // 1280 wide, scrolled by 1000: the far end never shows the world's other side.
  start(Rect{0, 0, 1280, 40}, 1280, 40);
  ComposeTraceCapture trace;
  ASSERT_EQ(scroll(320 + 1000, 64), 1);
  EXPECT_EQ(compose_self().scroll_result.wrap, 0);
  EXPECT_EQ(compose_self().scroll_result.dx, -2000);
  EXPECT_TRUE(trace.named("wrap").empty());
}

TEST_F(ComposeShiftState, TheWrapCopyTakesTheIncomingStripFromTheOtherEnd) {
  start(Rect{10, 4, 2550, 36}, 2560, 40);
  ComposeTraceCapture trace;
  const std::vector<uint8_t> mirror(compose_self().mirror_pixels, compose_self().mirror_pixels + 2560 * 40);
  const std::vector<uint32_t> words(compose_self().reuse_word, compose_self().reuse_word + 5120 * 80);
  ASSERT_EQ(scroll(360, 64), 1);
  // The output planes wrap too: the strip's records are those of the picture's left end.
  for (int32_t x = 2 * 2530; x < 2 * 2550; x += 7)
    EXPECT_EQ(compose_self().reuse_word[20 * 5120 + x], words[20 * 5120 + x - 2 * 2520])
        << x;  // +40: the picture moves 40 left, 20 of them come round
  EXPECT_EQ(compose_self().scroll_result.wrap, 2 * 2560);
  EXPECT_EQ(trace.named("wrap"), (std::vector<std::string>{"wrap 20 2560 2530 2550"}));
  for (int32_t x = 2530; x < 2550; ++x)
    EXPECT_EQ(compose_self().mirror_pixels[10 * 2560 + x], mirror[10 * 2560 + x - 2520]) << x;
  for (int32_t x = 2510; x < 2530; ++x)
    EXPECT_EQ(compose_self().mirror_pixels[10 * 2560 + x], scene_->pixels()[10 * 2560 + x] ^ 1) << "exposed " << x;
  // A region at the left end comes round with the wrap copy, moved up with the picture too.
  compose_self().regions.count = 0;
  compose_region_add(&compose_self().regions, Rect{20, 10, 30, 20}, 3);
  ASSERT_EQ(scroll(400, 72), 1);
  bool came_round = false;
  for (int32_t i = 0; i < compose_self().regions.count; ++i)
    came_round = came_round || compose_self().regions.regions[i] == ForgetRegion{2540, 4, 2550, 12, 3};
  EXPECT_TRUE(came_round);
  compose_set_scroll_wrap(0);
  ASSERT_EQ(scroll(440, 72), 1);
  EXPECT_EQ(compose_self().scroll_result.wrap, 0) << "wrap copies forbidden";
  compose_set_scroll_wrap(1);
}

TEST_F(ComposeShiftState, TextRunsStayAndPlacementsMoveByTheirRules) {
  start();
  // Output pixel (100, 40) was drawn by a text-run replacement: source (50, 20), cell (3, 2).
  const int64_t text = 40 * 384 + 100;
  std::memset(compose_self().reuse_text_run, 0, 384 * 192);
  compose_self().reuse_text_run[text + 64] = 1;  // moves to text
  compose_self().reuse_word[text + 64] |= 1u;
  std::memset(compose_self().grid, 0, size_t(compose_self().grid_width) * compose_self().grid_height);
  compose_self().places.count = 0;
  auto add = [](Rect b) {
    AssetPlacement a{};
    a.asset = 1;
    a.origin_x = b.x0;
    a.origin_y = b.y0;
    a.bounds = a.place_rect = b;
    return compose_place_add(&a);
  };
  const int32_t inside = add(Rect{60, 20, 80, 40});   // moves 32 left
  const int32_t leaving = add(Rect{20, 20, 40, 40});  // moved out of the window: emptied
  const int32_t edge = add(Rect{40, 20, 60, 40});     // moved over the edge, still meeting it: kept
  const int32_t outside = add(Rect{100, 90, 120, 96});  // not in the window
  const int32_t grazing = add(Rect{42, 20, 50, 40});    // moved to meet only the window's outer 4: emptied
  compose_region_add(&compose_self().regions, Rect{100, 30, 110, 40}, 5);
  ASSERT_EQ(scroll(352, 64), 1);
  EXPECT_EQ(compose_self().reuse_word[text], 0u) << "the text run's pixel is composed again";
  EXPECT_NE(compose_self().grid[2 * compose_self().grid_width + 3] & kGridStale, 0);
  const AssetPlacement* p = compose_self().places.items;
  EXPECT_EQ(shift_r(p[inside].bounds), (std::vector<int32_t>{28, 20, 48, 40}));
  EXPECT_EQ(p[inside].origin_x, 28);
  EXPECT_EQ(compose_place_find(1, 28, 20), inside) << "found at its new origin";
  EXPECT_EQ(shift_r(p[leaving].bounds), (std::vector<int32_t>{-12, 20, -12, 20}));
  EXPECT_EQ(shift_r(p[edge].bounds), (std::vector<int32_t>{40, 20, 60, 40}));
  EXPECT_EQ(shift_r(p[outside].bounds), (std::vector<int32_t>{100, 90, 120, 96}));
  EXPECT_EQ(shift_r(p[grazing].bounds), (std::vector<int32_t>{10, 20, 10, 20}));
  bool moved_region = false;
  for (int32_t i = 0; i < compose_self().regions.count; ++i)
    moved_region = moved_region || compose_self().regions.regions[i] == ForgetRegion{68, 30, 78, 40, 5};
  EXPECT_TRUE(moved_region);
}

TEST_F(ComposeShiftState, ATextRunInTheLastColumnOfAWindowOfOddWidthIsComposedAgain) {
  // The window's output is 314 pixels wide, which the marks' blocks of eight do not fill.
  start(Rect{16, 8, 173, 88});
  std::memset(compose_self().reuse_text_run, 0, 384 * 192);
  for (const int32_t x : {281, 280}) {
    compose_self().reuse_text_run[40 * 384 + x] = 1;  // a scroll left moves it 64 output pixels right
    compose_self().reuse_word[40 * 384 + x] |= 1u;
  }
  ASSERT_EQ(scroll(288, 64), 1);
  EXPECT_EQ(compose_self().reuse_word[40 * 384 + 345], 0u) << "the last column";
  EXPECT_EQ(compose_self().reuse_word[40 * 384 + 344], 0u);
  EXPECT_NE(compose_self().reuse_word[40 * 384 + 343], 0u) << "a pixel beside them is kept";
}

// A 640 x 480 screen, banded by the covers scan, whose window shows the world in 16 x 16 tiles, a
// run of rows drawn from a wide picture at 4/3 picture pixels a screen pixel (whose probes read
// 48 pixels away) and a unit of a picture of its own.
class ComposeShiftCovers : public ComposeShift {
 protected:
  static constexpr int32_t kWideSlot = 8, kUnitSlot = 9, kTallSlot = 10;
  void SetUp() override {
    ComposeShift::SetUp();
    const int32_t wide = pack.add_image(64, 16, shift_art);
    pack.add_asset(22, wide, 0, 0, 64, 16);
    pack.set_prov_picture(kWideSlot, 22, 64, 16);
    const int32_t unit = pack.add_image(12, 12, [](int32_t x, int32_t y) { return 0xFF204080u + uint32_t(x * y); });
    pack.add_asset(23, unit, 0, 0, 12, 12);
    pack.set_prov_picture(kUnitSlot, 23, 12, 12);
    const int32_t tall = pack.add_image(8, 64, shift_art);
    pack.add_asset(24, tall, 0, 0, 8, 64);
    pack.set_prov_picture(kTallSlot, 24, 8, 64);
    pack.install();
  }
  void draw_all(ComposeScene& s) {
    draw(s);
    // Around the window the world as the first frame showed it, so that a probe across the
    // window's edge reads on after the shift and finds the picture moved under it.
    for (int32_t y = 0; y < s.height(); ++y)
      for (int32_t x = 0; x < s.width(); ++x) {
        if (x >= r_.x0 && x < r_.x1 && y >= r_.y0 && y < r_.y1) continue;
        const int32_t wx = 320 + x - r_.x0 + kComposeWorldWidth, wy = 64 + y - r_.y0 + 64;
        const bool wide = y >= r_.y0 + 100 && y < r_.y0 + 140;
        s.put(x, y, uint8_t(40 + wx % 11),
              wide ? scene_picture_tag(kWideSlot, wx * 4 / 3 % 64, y % 16) : scene_picture_tag(kShiftSlot, wx % 16, wy % 16));
      }
    for (int32_t y = r_.y0; y < r_.y1; ++y) {
      // Rows of the world at wide_world_, which a vertical scroll moves and so leaves nothing changed
      // in what still shows.
      const int32_t row = wide_world_ != 0 ? zoom.view.origin_y - 64 + y : y;
      if (row < r_.y0 + 100 || row >= r_.y0 + 140) continue;
      for (int32_t x = r_.x0; x < r_.x1; ++x) {
        const int32_t wx = ((zoom.view.origin_x + x - r_.x0) % kComposeWorldWidth + kComposeWorldWidth) %
                           kComposeWorldWidth;
        s.put(x, y, uint8_t(60 + wx % 7), scene_picture_tag(kWideSlot, wx * 4 / 3 % 64, row % 16));
      }
    }
    if (tall_ != 0) {
      // Two columns of the tall picture at 4/3 from two rows above tall_row_ to one past it, too short to
      // measure, and at tall_ 2 five more rows, over palette fills (a change from a palette fill to a
      // picture is more than a recolour).
      for (int32_t y = tall_row_ - 12; y < tall_row_ + 10; ++y)
        for (int32_t x = 300; x < 302; ++x) s.put(x, y, 9, compose_make_palette_tag(9));
      for (int32_t y = tall_row_ - 2; y < tall_row_ + (tall_ == 2 ? 6 : 1); ++y)
        for (int32_t x = 300; x < 302; ++x)
          s.put(x, y, uint8_t(90 + y % 5), scene_picture_tag(kTallSlot, x - 300, 20 + 4 * (y - tall_row_ + 2) / 3));
    }
    if (edge_run_ == 2) {
      // The same run at a still place, whose probe stops at the ninth pixel past it; at the intake
      // that pixel continues the run and the measure becomes 4/3.
      for (int32_t y = r_.y0 + 250; y < r_.y0 + 254; ++y) {
        for (int32_t x = r_.x0; x < r_.x1; ++x) s.put(x, y, 9, compose_make_palette_tag(9));
        for (int32_t k = 0; k < 4; ++k) s.put(100 + k, y, uint8_t(70 + k), scene_picture_tag(kWideSlot, 20 + 4 * k / 3, y % 16));
        if (far_ != 0) s.put(112, y, 75, scene_picture_tag(kWideSlot, 36, y % 16));
      }
    }
    if (edge_run_ == 3) {
      // The same run in the world, whose probe after the scroll right by 24 stops at the first pixel of
      // the strip that comes into view; there that pixel continues the run, where before the scroll
      // the probe stopped outside the window.
      for (int32_t y = r_.y0 + 250; y < r_.y0 + 254; ++y) {
        for (int32_t x = r_.x0; x < r_.x1; ++x) s.put(x, y, 9, compose_make_palette_tag(9));
        const int32_t at = 916 - zoom.view.origin_x + r_.x0;
        for (int32_t k = 0; k < 4; ++k) s.put(at + k, y, uint8_t(70 + k), scene_picture_tag(kWideSlot, 20 + 4 * k / 3, y % 16));
        if (far_ != 0 && at + 12 < r_.x1) s.put(at + 12, y, 75, scene_picture_tag(kWideSlot, 36, y % 16));
      }
    }
    if (edge_run_ == 5 || edge_run_ == 6) {
      // Twelve rows of two columns of the tall picture at 4/3 in the world: the first frame shows four of
      // them at the window's top (5) or bottom (6) edge, whose probes up or down stop outside the
      // window, and a scroll up or down by 8 brings the eight rows beyond them, which continue them,
      // into view.
      const int32_t first = edge_run_ == 5 ? 56 : 508;
      for (int32_t wy = first; wy < first + 12; ++wy) {
        const int32_t y = wy - zoom.view.origin_y + r_.y0;
        if (y < r_.y0 || y >= r_.y1) continue;
        for (int32_t x = 300; x < 302; ++x)
          s.put(x, y, uint8_t(90 + wy % 5), scene_picture_tag(kTallSlot, x - 300, 20 + 4 * (wy - first) / 3));
      }
    }
    if (edge_run_ == 4) {
      // Two runs in the world over a fill: the scroll left by 24 brings the first into the strip that
      // comes into view and the second, whose probes stay clear of that strip, well inside the window.
      for (int32_t y = r_.y0 + 250; y < r_.y0 + 254; ++y) {
        for (int32_t x = r_.x0; x < r_.x1; ++x) s.put(x, y, 9, compose_make_palette_tag(9));
        for (const int32_t world : {300, 340}) {
          const int32_t at = world - zoom.view.origin_x + r_.x0;
          for (int32_t k = 0; k < 4; ++k)
            if (at + k >= r_.x0 && at + k < r_.x1)
              s.put(at + k, y, uint8_t(70 + k), scene_picture_tag(kWideSlot, 20 + 4 * k / 3, y % 16));
        }
      }
    }
    if (edge_run_ == 1) {
      // Four pixels of the wide picture at 4/3, too short to measure, which the scroll right by 24
      // brings to the window's left edge, where the six pixels outside continue them.
      auto px = [](int32_t k) { return 20 + (4 * k >= 0 ? 4 * k / 3 : -((-4 * k + 2) / 3)); };
      for (int32_t y = r_.y0 + 200; y < r_.y0 + 204; ++y) {
        for (int32_t x = r_.x0; x < r_.x1; ++x) {
          const int32_t k = zoom.view.origin_x + x - r_.x0 - 344;
          if (k >= 0 && k < 4) {
            s.put(x, y, uint8_t(70 + k), scene_picture_tag(kWideSlot, px(k), y % 16));
          } else {
            s.put(x, y, 9, compose_make_palette_tag(9));
          }
        }
        for (int32_t x = r_.x0 - 6; x < r_.x0; ++x)
          s.put(x, y, uint8_t(70 + x), scene_picture_tag(kWideSlot, px(x - r_.x0), y % 16));
      }
    }
    if (unit_x_ >= 0)
      for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) s.put(unit_x_ + x, unit_y_ + y, uint8_t(80 + x), scene_picture_tag(kUnitSlot, x, y));
    if (border_ != 0) s.fill(Rect{0, 0, 200, 6}, uint8_t(border_));
  }
  // Every band the last scan repeated holds what scanning it whole finds: the hits it kept did not
  // change under it.
  void expect_repeated_bands_whole() {
    ComposeRecord& rec = compose_self();
    const ComposeCoversRecord& c = rec.covers_record;
    for (int32_t k = 0; k < c.listed_count; ++k) {
      const int32_t b = c.listed[k];
      const std::vector<PlacementHit> kept(rec.covers_bands[b].items, rec.covers_bands[b].items + rec.covers_bands[b].count);
      compose_covers_band(nullptr, b);
      const CoversHitList& whole = rec.covers_bands[b];
      int32_t first = -1;
      for (int32_t i = 0; i < std::min<int32_t>(whole.count, int32_t(kept.size())) && first < 0; ++i)
        if (std::memcmp(&whole.items[i], &kept[size_t(i)], sizeof(PlacementHit)) != 0) first = i;
      EXPECT_EQ(whole.count, int32_t(kept.size())) << "band " << b;
      EXPECT_EQ(first, -1) << "band " << b << " first differing hit at " << whole.items[first].x << ","
                           << whole.items[first].y;
    }
  }
  int32_t unit_x_ = -1, unit_y_ = 0, border_ = 0, edge_run_ = 0, far_ = 0, tall_ = 0, tall_row_ = 0, wide_world_ = 0;
};

struct ShiftCoversCase {
  const char* name;
  int32_t dx, dy;            // the view's move at the intake
  int32_t unit_from, unit_to;  // the unit's x on row 200 before and at the intake (-1 none)
  int32_t border;            // a palette fill drawn outside the window at the intake (0 none)
  int32_t scrolls;           // intakes, each moving the view by (dx, dy), before the pass
  int32_t async;             // a compose still running on the pool when the frame comes
  int32_t moved;             // the scan's hits moved with the first intake's shift
  int32_t edge_run;  // a short run of pixels that the scroll brings to pixels outside continuing it (1), that
                     // a pixel at the end of its probe continues at the intake (2), or whose probe the scroll
                     // makes end at the first pixel of the strip that came into view, which continues it (3), or
                     // that comes into view left of a run the scroll keeps (4), or that the scroll brings from
                     // the window's top (5) or bottom (6) edge, where the rows that come into view continue it
  int32_t wide_world = 0;  // the wide picture's rows move with the world (else they stay on the screen)
};

TEST_F(ComposeShiftCovers, AfterAShiftTheRepeatedBandsAndTheFrameAreThoseOfAWholeScan) {
  const ShiftCoversCase cases[] = {
      {"right 24", 24, 0, -1, -1, 0, 1, 0, 1, 0},
      {"a run comes to the window's edge", 24, 0, -1, -1, 0, 1, 0, 1, 1},
      {"left 13 and down 5", -13, 5, -1, -1, 0, 1, 0, 1, 0},
      {"up 8, a run comes down from the window's top edge", 0, -8, -1, -1, 0, 1, 0, 1, 5, 1},
      {"down 8, a run comes up from the window's bottom edge", 0, 8, -1, -1, 0, 1, 0, 1, 6, 1},
      {"a unit moves as the map scrolls", 32, 0, 300, 333, 0, 1, 0, 1, 0},
      {"a unit appears during a compose", 32, 0, -1, 40, 0, 1, 1, 1, 0},
      {"a unit vanishes without a scroll", 0, 0, 590, -1, 0, 1, 0, 0, 0},
      {"a pixel where a probe stopped continues its run", 0, 0, -1, -1, 0, 1, 0, 0, 2},
      {"a probe ends in the strip that came into view", 24, 0, -1, -1, 0, 1, 0, 1, 3},
      {"a run comes into view left of a kept one", -24, 0, -1, -1, 0, 1, 0, 1, 4},
      {"a change outside the window", 32, 0, -1, -1, 17, 1, 0, 1, 0},
      {"two scrolls before a pass", 32, 0, 300, 300, 0, 2, 0, 1, 0},
  };
  const ViewMapping v = compose_test_view(640, 480, 640, 480);
  for (const ShiftCoversCase& c : cases) {
    for (const int32_t size : kPoolSizesUnderTest) {
      SCOPED_TRACE(testing::Message() << c.name << ", pool " << size);
      restart();
      parallel_set_cap(size);
      ComposeScene scene(640, 480);
      window(Rect{16, 16, 624, 464}, 320, 64);
      unit_x_ = c.unit_from;
      unit_y_ = 200;
      border_ = 0;
      edge_run_ = c.edge_run;
      wide_world_ = c.wide_world;
      far_ = 0;
      draw_all(scene);
      scene.frame();
      ComposeSceneTarget before(scene, v, 640, 480);
      compose_all(before, v);
      scene.frame();
      std::vector<uint32_t> frame = before.frame;
      compose_jobs(before, frame, v);
      if (c.async != 0) {
        const Rect part{0, 0, 640, 240};
        Rect out{};
        compose_frame_async(&before.surface, frame.data(), 640, 480, &v, &part, &out);
      }
      for (int32_t k = 1; k <= c.scrolls; ++k) {
        scroll_to(320 + k * c.dx, 64 + k * c.dy);
        unit_x_ = c.unit_to;
        border_ = c.border;
        far_ = 1;
        draw_all(scene);
        scene.frame();
        if (k == 1 && size >= 2) EXPECT_EQ(compose_self().covers_record.seam_on, c.moved);
        // The controller blits each intake's scroll.
        Rect moved{};
        int32_t mdx = 0, mdy = 0;
        if (compose_scroll_take(&moved, &mdx, &mdy) != 0) compose_scroll_blit(frame.data(), 640, &moved, mdx, mdy);
      }
      if (c.scrolls > 1 && size >= 2)
        EXPECT_EQ(compose_self().covers_record.change_count, -1) << "a second move is not followed";
      if (c.async != 0) {
        Rect out{};
        compose_async_take(&out);
      }
      ComposeSceneTarget plain(scene, v, 640, 480);
      compose_jobs(plain, frame, v);
      if (size >= 2) {
        uint32_t scans = 0;
        int32_t listed = 0;
        compose_covers_stats(&scans, &listed);
        EXPECT_GE(listed, 1) << "the pass repeated bands";
      }
      expect_repeated_bands_whole();
      const std::vector<uint32_t> full =
          ComposeSceneTest::from_scratch(scene, [this](ComposeScene& d) { draw_all(d); }, v, 640, 480);
      int32_t differ = 0, first = -1;
      for (size_t i = 0; i < full.size(); ++i)
        if (full[i] != frame[i] && differ++ == 0) first = static_cast<int32_t>(i);
      EXPECT_EQ(differ, 0) << "first at " << first % 640 << "," << first / 640;
    }
  }
  parallel_set_cap(0);
}

// A band the scan does not repeat keeps its list even where a change beside it altered what its
// probes measure; when a later change repeats that band, it is scanned whole again.
TEST_F(ComposeShiftCovers, ABandLeftOutByAScanIsScannedWholeWhenItIsRepeated) {
  for (const int32_t size : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << "pool " << size);
    restart();
    parallel_set_cap(size);
    ComposeScene scene(640, 480);
    window(Rect{16, 16, 624, 464}, 320, 64);
    const int32_t bands = std::min(2 * worker_count(), kCoversBandsMax);
    tall_row_ = 480 / bands;  // the first band's end
    tall_ = 1;
    border_ = 0;
    draw_all(scene);
    scene.frame();
    compose_self().layout_dirty = 1;
    compose_covers_build(pack.state());
    // The run grows past the first band's end: only the second band is repeated.
    tall_ = 2;
    draw_all(scene);
    scene.frame();
    compose_covers_build(pack.state());
    ASSERT_EQ(compose_self().covers_record.listed_count, 1);
    EXPECT_EQ(compose_self().covers_record.listed[0], 1);
    expect_repeated_bands_whole();
    // A change at the top repeats the first band, whose hits of the run measure anew.
    border_ = 17;
    draw_all(scene);
    scene.frame();
    compose_covers_build(pack.state());
    ASSERT_GE(compose_self().covers_record.listed_count, 1);
    EXPECT_EQ(compose_self().covers_record.listed[0], 0);
    expect_repeated_bands_whole();
  }
  parallel_set_cap(0);
}

// Everything the shift moves or marks, byte for byte.
struct ShiftPlanes {
  std::vector<uint8_t> bytes;
  template <typename T>
  void take(const T* plane, size_t n) {
    ASSERT_NE(plane, nullptr);
    const auto* b = reinterpret_cast<const uint8_t*>(plane);
    bytes.insert(bytes.end(), b, b + n * sizeof(T));
  }
};

ShiftPlanes shift_planes() {
  const ComposeRecord& rec = compose_self();
  ShiftPlanes s;
  const size_t game = size_t(rec.mirror_width) * rec.mirror_height, out = size_t(rec.frame_width) * rec.frame_height;
  s.take(rec.mirror_pixels, game);
  s.take(rec.mirror_tags, game);
  s.take(rec.mirror_tags_aux, game);
  s.take(rec.reuse_colour, out);
  s.take(rec.reuse_word, out);
  s.take(rec.reuse_groups, out);
  s.take(rec.reuse_reach, out);
  s.take(rec.reuse_text_run, out);
  if (rec.sample_slots != nullptr && rec.sample_width == rec.frame_width && rec.sample_height == rec.frame_height) {
    s.take(rec.sample_slots, out);
    s.take(rec.sample_base, out);
    s.take(rec.sample_colour, out);
  }
  s.take(rec.grid, size_t(rec.grid_width) * rec.grid_height);
  return s;
}

// The pool shares out the planes' rows and the text runs' scan: what it leaves is what one thread
// leaves, whichever way the picture moves.
TEST_F(ComposeShiftState, ParallelPiecesMoveWhatOneThreadMoves) {
  struct Case {
    const char* name;
    int32_t to_x, to_y;
  };
  const Case cases[] = {{"right", 352, 64}, {"left and up", 300, 40}, {"down", 320, 88}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> by_threads[2];
    for (const int32_t threads : {1, 0}) {
      restart();
      start();
      ComposeRecord& rec = compose_self();
      // Text runs scattered over every row, so that each piece of the scan has some to forget.
      std::memset(rec.reuse_text_run, 0, size_t(rec.frame_width) * rec.frame_height);
      for (int32_t i = 0; i < rec.frame_width * rec.frame_height; i += 37) {
        rec.reuse_text_run[i] = 1;
        rec.reuse_word[i] |= 1u;
      }
      std::memset(rec.grid, 0, size_t(rec.grid_width) * rec.grid_height);
      parallel_set_cap(threads);
      const int32_t moved = scroll(c.to_x, c.to_y);
      parallel_set_cap(0);
      ASSERT_EQ(moved, 1);
      by_threads[threads == 0 ? 1 : 0] = shift_planes().bytes;
    }
    ASSERT_EQ(by_threads[0].size(), by_threads[1].size());
    size_t differ = 0;
    while (differ < by_threads[0].size() && by_threads[0][differ] == by_threads[1][differ]) ++differ;
    EXPECT_EQ(differ, by_threads[0].size()) << "first difference at byte " << differ;
  }
}

// A moved pixel is composed again where a text run drew it, or where it was composed ahead of the
// intake; every other moved record stays, and the cell of every forgotten pixel is stale.
TEST_F(ComposeShiftState, TheMovedTextRunsAndPixelsComposedAheadAreForgotten) {
  struct Case {
    const char* name;
    Rect window;  // 155 wide leaves a tail of the scan's eight-pixel steps
    int32_t to_x;   // from 320: the picture moves by 2 (320 - to_x) output pixels
    int32_t ahead;
  };
  const Case cases[] = {{"text runs", {16, 8, 176, 88}, 352, 0},
                        {"text runs, a tail", {16, 8, 171, 88}, 288, 0},
                        {"composed ahead", {16, 8, 171, 88}, 288, 1},
                        {"composed ahead, moved left", {16, 8, 171, 88}, 352, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start(c.window);
    ComposeRecord& rec = compose_self();
    const int32_t fw = rec.frame_width;
    const size_t n = size_t(fw) * rec.frame_height;
    std::memset(rec.reuse_text_run, 0, n);
    // Runs in clusters and alone, some on the last pixels of a row of the window.
    for (size_t i = 0; i < n; i += 37) rec.reuse_text_run[i] = 1;
    for (int32_t y = 16; y < 176; ++y) rec.reuse_text_run[size_t(y) * fw + 2 * c.window.x1 - 1] = 1;
    // The later half of the words composed one tick later, and that tick the intake's ahead tick.
    int32_t tick = 0;
    for (size_t i = 0; i < n; ++i) {
      if (rec.reuse_word[i] == 0) continue;
      tick = static_cast<int32_t>(rec.reuse_word[i] >> kReuseTickShift);
      if (i >= n / 2) rec.reuse_word[i] += 1u << kReuseTickShift;
    }
    ASSERT_GT(tick, 0);
    rec.ahead_tick = c.ahead != 0 ? tick + 1 : 0;
    const std::vector<uint32_t> words(rec.reuse_word, rec.reuse_word + n);
    const std::vector<uint8_t> runs(rec.reuse_text_run, rec.reuse_text_run + n);
    std::memset(rec.grid, 0, size_t(rec.grid_width) * rec.grid_height);
    ASSERT_EQ(scroll(c.to_x, 64), 1);
    const Rect o = rec.scroll_result.rect;
    const int32_t dx = rec.scroll_result.dx;
    ASSERT_EQ(dx, 2 * (320 - c.to_x));
    int32_t forgotten = 0, wrong = 0;
    for (int32_t y = o.y0; y < o.y1; ++y)
      for (int32_t x = std::max(o.x0, o.x0 + dx); x < std::min(o.x1, o.x1 + dx); ++x) {
        const size_t from = size_t(y) * fw + x - dx;
        const uint32_t w = words[from];
        const bool ahead = c.ahead != 0 && static_cast<int32_t>(w >> kReuseTickShift) > tick;
        const bool forget = w != 0 && (runs[from] != 0 || ahead);
        const uint32_t want = forget ? 0u : w;
        if (rec.reuse_word[size_t(y) * fw + x] != want && wrong++ == 0) ADD_FAILURE() << "word at " << x << "," << y;
        if (!forget) continue;
        ++forgotten;
        const int32_t cell = (y / 2 / 8) * rec.grid_width + x / 2 / 16;
        if ((rec.grid[cell] & kGridStale) == 0 && wrong++ == 0) ADD_FAILURE() << "cell of " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(forgotten, 0);
  }
}

}  // namespace

// A placement that moves up with the map, above the rows the intake changed, keeps its hits through
// the repeat, moved: they are the whole scan's, origins and all, and so is the frame.
// Beside its hits a repeated band keeps how far their probes read, which the next repeat's choice
// of the hits that hold is made from: the reaches a whole scan measures.
TEST_F(ComposeShiftCovers, AfterAShiftTheRepeatedBandsKeepTheReachesOfAWholeScan) {
  const ViewMapping v = compose_test_view(640, 480, 640, 480);
  // The scroll (dx, dy), the scene's edge run and whether its wide rows move with the world.
  const int32_t scrolls[][4] = {{24, 0, 3, 0}, {-13, 0, 3, 0}, {16, 8, 0, 1}, {0, -8, 5, 1}, {0, 8, 6, 1}};
  for (const auto& [dx, dy, edge_run, wide_world] : scrolls) {
    SCOPED_TRACE(testing::Message() << "scroll " << dx << "," << dy);
    restart();
    parallel_set_cap(3);
    ComposeScene scene(640, 480);
    window(Rect{16, 16, 624, 464}, 320, 64);
    edge_run_ = edge_run;
    wide_world_ = wide_world;
    draw_all(scene);
    scene.frame();
    ComposeSceneTarget before(scene, v, 640, 480);
    compose_all(before, v);
    scene.frame();
    std::vector<uint32_t> frame = before.frame;
    compose_jobs(before, frame, v);
    scroll_to(320 + dx, 64 + dy);
    far_ = 1;
    draw_all(scene);
    scene.frame();
    ASSERT_EQ(compose_self().covers_record.seam_on, 1);
    Rect moved{};
    int32_t mdx = 0, mdy = 0;
    if (compose_scroll_take(&moved, &mdx, &mdy) != 0) compose_scroll_blit(frame.data(), 640, &moved, mdx, mdy);
    ComposeSceneTarget plain(scene, v, 640, 480);
    compose_jobs(plain, frame, v);
    ComposeRecord& rec = compose_self();
    const ComposeCoversRecord& c = rec.covers_record;
    ASSERT_GE(c.listed_count, 1);
    for (int32_t k = 0; k < c.listed_count; ++k) {
      const int32_t b = c.listed[k];
      const CoversHitList& l = rec.covers_bands[b];
      const std::vector<CoversHitReach> kept(l.reach, l.reach + l.count);
      compose_covers_band(nullptr, b);
      const CoversHitList& whole = rec.covers_bands[b];
      ASSERT_EQ(whole.count, int32_t(kept.size())) << "band " << b;
      int32_t first = -1;
      for (int32_t i = 0; i < whole.count && first < 0; ++i)
        if (std::memcmp(&whole.reach[i], &kept[size_t(i)], sizeof(CoversHitReach)) != 0) first = i;
      EXPECT_EQ(first, -1) << "band " << b << " first differing reach at " << whole.items[first].x << ","
                           << whole.items[first].y;
    }
  }
  parallel_set_cap(0);
}

TEST_F(ComposeShiftCovers, APlacementThatScrollsUpWithTheMapKeepsItsMovedHits) {
  const ViewMapping v = compose_test_view(640, 480, 640, 480);
  for (const int32_t size : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << "pool " << size);
    restart();
    parallel_set_cap(size);
    ComposeScene scene(640, 480);
    window(Rect{16, 16, 624, 464}, 320, 64);
    unit_x_ = 300;
    unit_y_ = 60;
    draw_all(scene);
    scene.frame();
    ComposeSceneTarget before(scene, v, 640, 480);
    compose_all(before, v);
    scene.frame();
    std::vector<uint32_t> frame = before.frame;
    compose_jobs(before, frame, v);
    scroll_to(320, 64 + 5);
    unit_y_ = 55;
    far_ = 1;
    draw_all(scene);
    scene.frame();
    ASSERT_EQ(compose_self().covers_record.seam_on, 1);
    // The unit's rows are outside every change the intake noted, so its hits are the moved ones.
    const ComposeCoversRecord& c = compose_self().covers_record;
    for (int32_t k = 0; k < c.change_count; ++k)
      EXPECT_FALSE(c.changes[k].y0 < 55 + 12 + 10 && 55 - 10 < c.changes[k].y1) << "change " << k;
    Rect moved{};
    int32_t mdx = 0, mdy = 0;
    if (compose_scroll_take(&moved, &mdx, &mdy) != 0) compose_scroll_blit(frame.data(), 640, &moved, mdx, mdy);
    ComposeSceneTarget plain(scene, v, 640, 480);
    compose_jobs(plain, frame, v);
    bool unit_placed = false;
    for (int32_t i = 0; i < compose_self().places.count; ++i) {
      const AssetPlacement& a = compose_self().places.items[i];
      unit_placed = unit_placed || (a.origin_x == 300 && a.origin_y == 55);
    }
    EXPECT_TRUE(unit_placed) << "the unit's placement at its moved origin";
    expect_repeated_bands_whole();
    const std::vector<uint32_t> full =
        ComposeSceneTest::from_scratch(scene, [this](ComposeScene& d) { draw_all(d); }, v, 640, 480);
    EXPECT_TRUE(full == frame);
  }
  parallel_set_cap(0);
}
