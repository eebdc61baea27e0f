// The frame loop on a 1280 x 960 host frame (the picture at x2): the zoom layer alone without
// a compositor, redraws kept apart or merged, the skip list's limit and the late redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "present/pres_frame_loop.h"
#include "pres_fixture.h"

namespace {

class PresFrameLoop : public PresFixture {
 protected:
  PresFrameLoop() { host_frame(1280, 960); }
  const Surface* picture() { return pres_windows_frame(); }
};

TEST_F(PresFrameLoop, WithoutACompositorOnlyTheZoomLayerIsDrawnOverTheRectangleAndItsReleasedArea) {
  FakeZoom zoom;
  zoom.released = Rect{5, 5, 15, 15};
  Rect r{0, 0, 4, 4};
  pres_frame_loop(picture(), &r, 1);
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 30, 30}));
  ASSERT_EQ(zoom.drawn.size(), 1u);
  EXPECT_TRUE(rect_is(zoom.drawn[0], Rect{0, 0, 30, 30}));
}

TEST_F(PresFrameLoop, ARedrawFarFromTheDamageIsDueApartANearOneMerges) {
  FakeCompositor comp;
  FakeZoom zoom;
  const struct {
    Rect damage;        // client
    Rect redraw;        // surface
    Rect r, due;        // client
  } cases[] = {
      {{0, 0, 10, 10}, {250, 250, 255, 255}, {0, 0, 10, 10}, {500, 500, 510, 510}},
      {{0, 0, 100, 100}, {50, 0, 55, 50}, {0, 0, 110, 100}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    comp.redraws = {c.redraw};
    comp.composed.clear();
    Rect r = c.damage;
    pres_ctl.rect_compose = 1;
    pres_frame_loop(picture(), &r, 1);
    pres_ctl.rect_compose = 0;
    EXPECT_TRUE(rect_is(r, c.r));
    EXPECT_TRUE(rect_is(pres_ctl.due_rect, c.due));
    ASSERT_EQ(comp.composed.size(), 2u) << "the damage and the redraw";
    EXPECT_TRUE(rect_is(comp.composed[1], Rect{2 * c.redraw.x0, 2 * c.redraw.y0, 2 * c.redraw.x1, 2 * c.redraw.y1}));
  }
  // Without the per-rectangle compose a far redraw joins the rectangle too.
  comp.redraws = {cases[0].redraw};
  Rect r = cases[0].damage;
  pres_frame_loop(picture(), &r, 1);
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 510, 510}));
  EXPECT_TRUE(rect_is(pres_ctl.due_rect, Rect{0, 0, 0, 0}));
}

TEST_F(PresFrameLoop, WhatTheZoomLayerRecolouredBesideADueRedrawIsOverlaidMaskedAndShownWithIt) {
  FakeCompositor comp;
  FakeZoom zoom;
  zoom.shown = 1;
  const Rect layer{500, 400, 520, 480};  // client, beside the due redraw and away from the damage
  zoom.rects = {layer};
  // The layer recolours its pixels once, on the first compose that finds the palette changed.
  zoom.grows = layer;
  comp.redraws = {Rect{250, 250, 255, 255}};
  Rect r{0, 0, 10, 10};
  pres_ctl.rect_compose = 1;
  pres_frame_loop(picture(), &r, 1);
  pres_ctl.rect_compose = 0;
  const Rect due{500, 400, 520, 510};
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 10, 10}));
  EXPECT_TRUE(rect_is(pres_ctl.due_rect, due)) << "shown with the redraw";
  ASSERT_EQ(zoom.drawn.size(), 2u);
  EXPECT_TRUE(rect_is(zoom.drawn[0], Rect{500, 500, 510, 510}));
  EXPECT_TRUE(rect_is(zoom.drawn[1], r)) << "no longer grows: the recolouring is done";
  // The damage and the redraw are overlaid as they are composed, then what the layer drew over each.
  ASSERT_EQ(comp.overlaid.size(), 4u);
  EXPECT_TRUE(rect_is(comp.overlaid[2], due));
  EXPECT_TRUE(rect_is(comp.overlaid[3], r));
  const auto masked =
      std::count_if(comp.chrome.begin(), comp.chrome.end(), [&](const Rect& c) { return rect_is(c, layer); });
  EXPECT_EQ(masked, 1) << "the masks over the recoloured layer";
}

TEST_F(PresFrameLoop, TheZoomLayersAreaIsLeftOutOfTheCompose) {
  FakeCompositor comp;
  FakeZoom zoom;
  zoom.rects = {Rect{100, 100, 200, 200}};
  Rect r{0, 0, 300, 300};
  pres_frame_loop(picture(), &r, 1);
  ASSERT_EQ(comp.composed.size(), 4u) << "above, below, left and right of the zoom layer";
  for (const Rect& c : comp.composed) {
    EXPECT_FALSE(c.x0 < 200 && 100 < c.x1 && c.y0 < 200 && 100 < c.y1);
  }
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 300, 300}));
  ASSERT_FALSE(zoom.drawn.empty());
  EXPECT_TRUE(rect_is(zoom.drawn.back(), Rect{0, 0, 300, 300})) << "the zoom layer draws over all of it";

  // Once the layer has moved away the rectangle is composed whole.
  comp.composed.clear();
  zoom.rects = {Rect{400, 400, 500, 500}};
  Rect again{0, 0, 300, 300};
  pres_frame_loop(picture(), &again, 1);
  ASSERT_EQ(comp.composed.size(), 1u);
  EXPECT_TRUE(rect_is(comp.composed[0], Rect{0, 0, 300, 300}));
}

TEST(PresRect, PartsOutsideComeAboveBelowLeftRight) {
  const struct {
    Rect a, b;
    std::vector<Rect> parts;
  } cases[] = {
      {{0, 0, 10, 10}, {3, 4, 6, 7}, {{0, 0, 10, 4}, {0, 7, 10, 10}, {0, 4, 3, 7}, {6, 4, 10, 7}}},
      {{0, 0, 10, 10}, {-5, 5, 20, 20}, {{0, 0, 10, 5}}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {{0, 0, 10, 10}}},  // touching only
      {{0, 0, 10, 10}, {5, 5, 5, 9}, {{0, 0, 10, 10}}},     // an empty b
      {{0, 0, 0, 10}, {0, 0, 5, 5}, {}},                    // an empty a
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {}},                   // wholly covered
  };
  for (const auto& c : cases) {
    Rect out[4];
    const int32_t n = pres_rect_minus(&c.a, &c.b, out);
    ASSERT_EQ(n, static_cast<int32_t>(c.parts.size()));
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(rect_is(out[i], c.parts[static_cast<size_t>(i)])) << i;
  }
  // A list of cuts, kept to the cap after each.
  const Rect r{0, 0, 10, 10};
  const Rect list[2] = {{0, 0, 10, 2}, {4, 4, 6, 6}};
  Rect out[8];
  ASSERT_EQ(pres_rect_minus_list(&r, list, 2, out, 8), 4);
  EXPECT_TRUE(rect_is(out[0], Rect{0, 2, 10, 4}));
  EXPECT_TRUE(rect_is(out[3], Rect{6, 4, 10, 6}));
  EXPECT_EQ(pres_rect_minus_list(&r, list, 2, out, 2), 2);
}

TEST_F(PresFrameLoop, ACutByMoreRectanglesThanTheSkipListHoldsKeepsTheRestWhole) {
  // Twenty strips across the rectangle, each cutting one more piece off.
  Rect strips[20];
  for (int32_t i = 0; i < 20; ++i) strips[i] = Rect{10 * i, 0, 10 * i + 5, 10};
  const Rect whole{0, 0, 200, 10};
  Rect pieces[kPresCutPiecesMax];
  Rect skips[kPresSkipMax];
  int32_t skip_count = 0;
  const int32_t n = pres_rect_cut(&whole, strips, 20, pieces, skips, &skip_count, nullptr, nullptr);
  EXPECT_EQ(skip_count, kPresSkipMax);
  EXPECT_TRUE(rect_is(skips[15], strips[15]));
  int64_t area = 0;
  for (int32_t i = 0; i < n; ++i) area += int64_t{pieces[i].x1 - pieces[i].x0} * (pieces[i].y1 - pieces[i].y0);
  for (int32_t i = 0; i < skip_count; ++i) area += int64_t{skips[i].x1 - skips[i].x0} * (skips[i].y1 - skips[i].y0);
  EXPECT_EQ(area, 2000) << "nothing lost, only not skipped";
  EXPECT_TRUE(rect_is(pieces[n - 1], Rect{155, 0, 200, 10}));

  // A cut inside an entry that covers it joins that entry instead of taking a new one.
  skip_count = 1;
  skips[0] = Rect{0, 0, 4, 4};
  const Rect cover{0, 0, 8, 8};
  const Rect r{2, 2, 20, 20};
  pres_rect_cut(&r, &cover, 1, pieces, skips, &skip_count, nullptr, nullptr);
  EXPECT_EQ(skip_count, 1);
  EXPECT_TRUE(rect_is(skips[0], Rect{0, 0, 8, 8}));
}

TEST_F(PresFrameLoop, OnlyAFreshLoopAsksForTheLateRedraw) {
  FakeCompositor comp;
  comp.late = Rect{600, 600, 620, 620};
  Rect r{0, 0, 10, 10};
  pres_frame_loop(picture(), &r, 0);
  EXPECT_EQ(comp.late_asks, 0u);
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 10, 10}));
  pres_frame_loop(picture(), &r, 1);
  EXPECT_EQ(comp.late_asks, 1u);
  EXPECT_TRUE(rect_is(r, Rect{0, 0, 620, 620}));
}

}  // namespace
