// The small map's highlight box: its place from the game's view frame and the layer's origin, one
// wrap width when the layer shows more than the world, the outline's copies over the wrap edge,
// and the frame colour learned from a half-and-half outline; then the box kept over a fake game's
// small map: the game's drawing watched, the patch into the Windows picture, the frame hidden
// under the game's image, what the DOS instances are told, the erase at level 0 and the covers.
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_routines.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "zoom/layer/zoom_box.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

class ZoomBox : public ZoomLayerScene {
 protected:
  // The small map at scale s with the game's view frame around the view at square (10, 5).
  static ZoomSmallMap small_map(int32_t s) {
    ZoomSmallMap m{};
    m.usable = m.shown = 1;
    m.width = 80 * s, m.height = 50 * s;
    m.scale = s;
    m.view_left = 10, m.view_top = 5, m.view_columns = 15, m.view_rows = 13;
    m.frame_left = 30 * s, m.frame_top = 20 * s, m.frame_right = 45 * s, m.frame_bottom = 33 * s;
    return m;
  }
};

TEST_F(ZoomBox, TheBoxFollowsTheLayersOriginAndIsOneWrapWideWhenTheLayerShowsMore) {
  Rect box{};
  EXPECT_EQ(zoom_box_compute(small_map(2), &box), 0);  // level 0
  lay(-1);
  ZoomLayerMapping& m = zoom_layer().mapping;
  ASSERT_EQ(zoom_layer().live, 1);
  const struct {
    int32_t scale, origin_x, origin_y, view_w, view_h;
    Rect box;
  } cases[] = {
      // Base (frame - view x s): (20, 15) at scale 1, (40, 30) at scale 2.
      {1, 320 - 80, 160, 640, 555, Rect{20 + 7, 15 + 5, 20 + 28 + 2, 15 + 23 + 2}},
      {2, 320 - 80, 160, 640, 555, Rect{40 + 15, 30 + 10, 40 + 55 + 2, 30 + 45 + 2}},
      {1, -16, -40, 640, 555, Rect{20 - 1, 15 + 0, 20 + 20 + 2, 15 + 17 + 2}},        // partly off the world's top
      {1, 100, 1400, 640, 555, Rect{20 + 3, 15 + 43, 20 + 24 + 2, 15 + 50 + 2}},      // cut at its bottom
      {2, 0, 0, 2600, 555, Rect{40, 30, 40 + 160 + 2, 30 + 35 + 2}},                 // wider than the world
      {1, 32, 0, 2560, 555, Rect{20 + 1, 15, 20 + 81 + 2, 15 + 18 + 2}},             // as wide: where it is
  };
  for (const auto& c : cases) {
    m.origin_x = c.origin_x, m.origin_y = c.origin_y, m.view_w = c.view_w, m.view_h = c.view_h;
    ASSERT_EQ(zoom_box_compute(small_map(c.scale), &box), 1) << c.origin_x;
    EXPECT_TRUE(scene_same(box, c.box)) << c.origin_x << ": " << box.x0 << "," << box.y0 << "," << box.x1 << ","
                                        << box.y1;
  }
  EXPECT_EQ(zoom_box_compute(small_map(3), &box), 0);
}

TEST_F(ZoomBox, TheOutlineCrossingTheRightEdgeIsDrawnAtTheLeftToo) {
  std::vector<uint8_t> mask(80 * 50, 9);
  zoom_box_mask(mask.data(), 80, 50, Rect{75, 10, 85, 14}, 80);
  const auto at = [&](int32_t x, int32_t y) { return mask[size_t(y) * 80 + x]; };
  for (int32_t x = 75; x < 80; ++x) EXPECT_EQ(at(x, 10) + at(x, 13), 2) << x;
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(at(x, 10) + at(x, 13), 2) << x;  // the copy at -80
  EXPECT_EQ(at(75, 11), 1);  // its left side
  EXPECT_EQ(at(4, 11), 1);   // its right side, moved
  EXPECT_EQ(at(76, 11) + at(3, 11) + at(40, 10) + at(5, 10), 0);
  int32_t marked = 0;
  for (const uint8_t v : mask) marked += v;
  EXPECT_EQ(marked, 2 * 10 + 2 * 2);
}

TEST_F(ZoomBox, TheFrameColourIsTheOutlinesMajorityTheLowerOnATieAndWhiteBeforeAny) {
  // A 10 x 6 frame at (2, 2): 28 outline pixels.
  std::vector<uint8_t> screen(20 * 12, 3);
  const Rect frame{2, 2, 12, 8};
  const auto paint = [&](int32_t over_ink) {
    int32_t n = 0;
    for (int32_t y = 2; y < 8; ++y)
      for (int32_t x = 2; x < 12; ++x)
        if (x == 2 || x == 11 || y == 2 || y == 7) screen[size_t(y) * 20 + x] = n++ < over_ink ? 0 : 15;
  };
  paint(14);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 0);  // 14 and 14
  paint(13);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 15);
  paint(15);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 0);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{4, 4, 9, 6}), -1);  // inside only

  std::vector<uint32_t> palette(256, 0x000000);
  palette[7] = 0xF0F0F0, palette[9] = 0xF0F0F0, palette[200] = 0xFFFF00;
  EXPECT_EQ(zoom_nearest_white(palette.data()), 7);
}

// The small map as the game shows it: an 80 x 50 window at scale 1 at (560, 380) whose pixels
// show square (0, 0) at its top-left, the game's frame around the view at square (10, 5).
class ZoomBoxKept : public ZoomLayerScene {
 protected:
  static constexpr uint16_t kSmall = 0x0300, kData = 0x0700;
  static constexpr uint32_t kBlock = 0x00500000;
  static constexpr Rect kClient{560, 380, 640, 430};
  static constexpr uint8_t kWhite = 250;

  struct Zoomed {
    int32_t on, left, top, right, bottom;
  };
  static inline std::vector<Zoomed> zoomed;
  static inline std::vector<Rect> invalidated;

  void SetUp() override {
    saved_ = dos_routines;
    dos_routines.mux_set_zoom = [](int32_t on, int32_t l, int32_t t, int32_t r, int32_t b) {
      zoomed.push_back(Zoomed{on, l, t, r, b});
    };
    dos_routines.mux_invalidate_rect = [](const Rect* r) { invalidated.push_back(*r); };
    zoomed.clear(), invalidated.clear();
    ZoomLayerScene::SetUp();
    game.small_map(kSmall, kClient, kData, kBlock, Rect{10, 5, 25, 18}, 1);
    set_colour(kWhite, 0xFFFFFF);
    paint_small_map([](int32_t x, int32_t y) { return uint8_t(1 + (x + 3 * y) % 40); });
    Surface& p = *pres_windows_frame();
    std::fill(p.pixels, p.pixels + size_t(p.width) * size_t(p.height), kSceneSentinel);
  }
  void TearDown() override {
    ZoomLayerScene::TearDown();
    dos_routines = saved_;
  }

  template <class F>
  void paint_small_map(F colour) {
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x) screen_at(x, y) = colour(x, y);
  }
  uint8_t& screen_at(int32_t x, int32_t y) { return screen[size_t(y + kClient.y0) * 640 + size_t(x + kClient.x0)]; }
  // The picture's pixel at small-map client (x, y).
  static uint32_t picture_at(int32_t x, int32_t y) {
    const Surface& p = *pres_windows_frame();
    return p.pixels[size_t(y + kClient.y0) * size_t(p.width) + size_t(x + kClient.x0)];
  }
  // The game drawing into the small map: the drawn part in client pixels, a FrameRect's rectangle.
  void draw(uint16_t kind, Rect drawn, Rect frame = Rect{}, uint16_t window = kSmall, uint8_t on_screen = 1) {
    DrawRecord d{};
    d.kind = kind;
    d.on_screen = on_screen;
    d.drawn = W16Rect{int16_t(drawn.x0 + kClient.x0), int16_t(drawn.y0 + kClient.y0), int16_t(drawn.x1 + kClient.x0),
                      int16_t(drawn.y1 + kClient.y0)};
    d.args[0] = int16_t(frame.x0), d.args[1] = int16_t(frame.y0), d.args[2] = int16_t(frame.x1),
    d.args[3] = int16_t(frame.y1);
    WindowEvent e{};
    e.kind = kCoreEventDraw;
    e.handle = window;
    e.draw = &d;
    zoom_on_window_event(e);
  }
  static bool on_outline(const Rect& r, int32_t x, int32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 && (x == r.x0 || x == r.x1 - 1 || y == r.y0 || y == r.y1 - 1);
  }
  static Rect box() {
    Rect r{};
    EXPECT_EQ(zoom_box_rect(&r), 1);
    return r;
  }

  DosRoutines saved_;
};

TEST_F(ZoomBoxKept, TheBoxIsPatchedIntoThePictureInWhiteAndTheDosInstancesAreToldOfIt) {
  Rect r{};
  EXPECT_EQ(zoom_box_rect(&r), 0) << "level 0: no box";
  lay(-1);
  const Rect b = box();
  ASSERT_GT(b.x0, 0);
  ASSERT_LT(b.x1, 80);
  ASSERT_LT(b.y1, 50);
  uint32_t outline = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      const bool ink = on_outline(b, x, y);
      outline += ink;
      EXPECT_EQ(picture_at(x, y), colour(ink ? kWhite : screen_at(x, y))) << x << "," << y;
    }
  const ZoomBoxStats& s = zoom_box_stats();
  EXPECT_EQ(s.ink, outline);
  EXPECT_EQ(s.patches, 1u);
  EXPECT_EQ(s.box[0], b.x0);
  EXPECT_EQ(s.box[3], b.y1);
  EXPECT_EQ(s.image_x, 0);
  EXPECT_EQ(s.image_y, 0);
  ASSERT_FALSE(zoomed.empty());
  const Zoomed& z = zoomed.back();
  EXPECT_EQ(z.on, 1);
  EXPECT_TRUE(scene_same(Rect{z.left, z.top, z.right, z.bottom}, Rect{b.x0, b.y0, b.x1 - 2, b.y1 - 2}));
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_TRUE(scene_same(invalidated[0], kClient));
  EXPECT_EQ(pres_windows_frame()->pixels[0], kSceneSentinel) << "only the small map is touched";
  Rect damage{};
  ASSERT_EQ(zoom_take_damage(&damage), 1);
  EXPECT_TRUE(damage.x0 <= kClient.x0 && damage.y0 <= kClient.y0 && damage.x1 >= kClient.x1 &&
              damage.y1 >= kClient.y1);

  // Nothing moved: a frame whose damage misses the small map draws nothing; one meeting it does.
  frame(Rect{0, 0, 100, 100});
  EXPECT_EQ(zoom_box_stats().patches, 1u);
  frame(Rect{600, 0, 2000000, 381});
  EXPECT_EQ(zoom_box_stats().patches, 2u);
  // The layer moves by a square: the box follows without any damage.
  zoom_layer().mapping.origin_x += 32;
  zoom_box_refresh();
  EXPECT_EQ(zoom_box_stats().patches, 3u);
  EXPECT_EQ(box().x0, b.x0 + 1);
  EXPECT_EQ(picture_at(b.x0, b.y0 + 2), colour(screen_at(b.x0, b.y0 + 2))) << "the old side is gone";
  // Over the world's right edge: the part beyond it shows at the small map's left.
  zoom_layer().mapping.origin_x = 2560 - 5 * 32;
  zoom_box_refresh();
  const Rect e = box();
  ASSERT_EQ(e.x0, 75);
  ASSERT_GT(e.x1, 80 + 2);
  for (int32_t x = 0; x < 80; ++x)
    EXPECT_EQ(picture_at(x, e.y0), colour(x >= 75 || x < e.x1 - 80 ? kWhite : screen_at(x, e.y0))) << x;
  EXPECT_EQ(picture_at(e.x1 - 81, e.y0 + 3), colour(kWhite)) << "its right side, moved";
}

TEST_F(ZoomBoxKept, TheGamesFrameIsLearnedAndHiddenUnderItsImage) {
  // The game's picture of the world, then its frame: 40 of the 52 outline pixels in colour 15, the
  // first 12 drawn over in 0. The image drawing covers rows 0..11 only.
  paint_small_map([](int32_t x, int32_t y) { return uint8_t(20 + (x + y) % 7); });
  draw(kDrawBitBlt, Rect{0, 0, 80, 12});
  const Rect game_frame{10, 5, 25, 18};
  int32_t n = 0;
  for (int32_t y = game_frame.y0; y < game_frame.y1; ++y)
    for (int32_t x = game_frame.x0; x < game_frame.x1; ++x)
      if (on_outline(game_frame, x, y)) screen_at(x, y) = n++ < 12 ? 0 : 15;
  ASSERT_EQ(n, 52);
  draw(kDrawFrameRect, Rect{10, 5, 25, 18}, game_frame);
  EXPECT_EQ(zoom_box_stats().drawings, 1u);
  EXPECT_EQ(zoom_box_stats().frames, 1u);
  // Ignored: drawn off the screen, into another window, or another event kind.
  draw(kDrawFillRect, Rect{0, 0, 80, 50}, Rect{}, kSmall, 0);
  draw(kDrawFillRect, Rect{0, 0, 80, 50}, Rect{}, kSceneMap);
  EXPECT_EQ(zoom_box_stats().drawings, 1u);

  lay(-1);
  const Rect b = box();
  const ZoomBoxStats& s = zoom_box_stats();
  uint32_t hidden = 0, unknown = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      if (on_outline(b, x, y)) {
        EXPECT_EQ(picture_at(x, y), colour(15)) << "the box in the frame's colour " << x << "," << y;
        continue;
      }
      const bool frame_pixel = on_outline(game_frame, x, y) && screen_at(x, y) == 15;
      const uint8_t under = uint8_t(20 + (x + y) % 7);
      if (frame_pixel && y < 12) {
        ++hidden;
        EXPECT_EQ(picture_at(x, y), colour(under)) << x << "," << y;
      } else {
        unknown += frame_pixel;
        EXPECT_EQ(picture_at(x, y), colour(screen_at(x, y))) << x << "," << y;
      }
    }
  EXPECT_GT(hidden, 0u);
  EXPECT_GT(unknown, 0u);
  EXPECT_EQ(s.hidden, hidden);
  EXPECT_EQ(s.unknown, unknown);

  // A later drawing over the frame's top row takes its mark away: it shows as the screen does
  // and is no longer a frame pixel hidden.
  uint32_t unmarked = 0;
  for (int32_t x = 10; x < 25; ++x) {
    unmarked += screen_at(x, 5) == 15 && !on_outline(b, x, 5);
    screen_at(x, 5) = 33;
  }
  ASSERT_GT(unmarked, 0u);
  draw(kDrawFillRect, Rect{10, 5, 25, 6});
  frame(kClient);
  for (int32_t x = 10; x < 25; ++x)
    if (!on_outline(b, x, 5)) {
      EXPECT_EQ(picture_at(x, 5), colour(33)) << x;
    }
  EXPECT_EQ(zoom_box_stats().hidden, hidden - unmarked);
}

TEST_F(ZoomBoxKept, LevelZeroErasesTheBoxOnceAndThenLeavesThePictureAlone) {
  lay(-1);
  const Rect b = box();
  ASSERT_EQ(picture_at(b.x0, b.y0), colour(kWhite));
  lay(0);
  EXPECT_EQ(picture_at(b.x0, b.y0), colour(screen_at(b.x0, b.y0)));
  EXPECT_EQ(zoom_box_stats().patches, 2u);
  ASSERT_FALSE(zoomed.empty());
  EXPECT_EQ(zoomed.back().on, 0);
  Surface& p = *pres_windows_frame();
  std::fill(p.pixels, p.pixels + size_t(p.width) * size_t(p.height), kSceneSentinel);
  frame(kClient);
  zoom_box_refresh();
  EXPECT_EQ(zoom_box_stats().patches, 2u);
  EXPECT_EQ(picture_at(b.x0, b.y0), kSceneSentinel);
}

TEST_F(ZoomBoxKept, PixelsUnderAWindowsOutlineKeepTheScreensColour) {
  // A window's drag outline, three pixels thick, whose left strip crosses the small map.
  lay(-1);
  const Rect b = box();
  game.outline = Rect16{int16_t(kClient.x0 + b.x0 + 4), 0, 639, 479};
  game.outline_thickness = 3;
  frame(kClient);
  for (int32_t x = b.x0; x < b.x1; ++x) {
    const bool covered = x >= b.x0 + 4 && x < b.x0 + 7;
    EXPECT_EQ(picture_at(x, b.y0), colour(covered ? screen_at(x, b.y0) : kWhite)) << x;
  }
}

TEST_F(ZoomBoxKept, NoDrawIntoAPictureOfAnotherSizeThanTheScreenNorOverABigSmallMap) {
  game.screen_h = 440;
  lay(-1);
  EXPECT_EQ(zoom_box_stats().patches, 0u);
  EXPECT_GE(zoom_box_stats().no_screen, 1u);
  EXPECT_EQ(picture_at(box().x0, box().y0), kSceneSentinel);
  game.screen_h = 480;
  game.windows[kSmall].info.client_rect.right = int16_t(kClient.x0 + 4097);
  frame(kClient);
  EXPECT_EQ(zoom_box_stats().patches, 0u) << "no planes that wide";
  game.windows[kSmall].info.client_rect.right = int16_t(kClient.x1);
  frame(kClient);
  EXPECT_EQ(zoom_box_stats().patches, 1u);
  // A taller small map partly above the screen: new planes, and only its rows on the screen are
  // read and patched.
  game.windows[kSmall].info.client_rect = W16Rect{560, -20, 640, 40};
  game.windows[kSmall].visible = {Rect{560, -20, 640, 40}};
  frame(kClient);
  EXPECT_EQ(zoom_box_stats().patches, 2u);
  ASSERT_EQ(invalidated.size(), 2u);
  EXPECT_TRUE(scene_same(invalidated[1], Rect{560, 0, 640, 40}));
  zoom_reset();
  EXPECT_EQ(zoom_box_stats().patches, 0u);
  EXPECT_EQ(zoom_box_rect(nullptr), 0);
}

}  // namespace
