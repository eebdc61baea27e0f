// Covers over the host frame: the pixels a cover keeps beside older ones, the cover surface's size,
// the slots' limit, releasing and closing, the one overlay item and its palette, the keep
// rectangles, the cover lists and the free corner.
#include "dos/menus/dos_covers.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos/core/dos_engine.h"
#include "dos_engine_fixture.h"
#include "dos_golden.h"
#include "present/probe.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kCoverW = 64, kCoverH = 48;

class DosCoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data counters belong to no engine, so counts left by another test would otherwise reach
    // the checks here.
    dos_data_reset_counters();
    dos_engine_reset_screens(e);
  }
  void TearDown() override { dos_cover_clear(e); }
  // A core screen of kCoverW x kCoverH filled with one value.
  std::vector<uint8_t> screen(uint8_t v) const { return std::vector<uint8_t>(kCoverW * kCoverH, v); }
  // Draws a cover whose source is the whole core screen of w x h, so a target pixel takes the core
  // pixel at the same place. menu is 1 for a menu cover and 0 for a window cover; the result is 0,
  // or -1 when no cover was made.
  int32_t take(int32_t menu, uint16_t key, int16_t sub, int16_t l, int16_t t, int16_t r, int16_t b,
               const std::vector<uint8_t>& pixels, int32_t w = kCoverW, int32_t h = kCoverH) {
    const int16_t rect[4] = {l, t, r, b};
    const int16_t src[4] = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    return dos_box_draw(e, menu, key, sub, rect, pixels.data(), w, src, w, h);
  }
  uint8_t at(int32_t x, int32_t y) { return e->covers.surface.pixels[y * e->covers.surface.pitch + x]; }
  // All covers share one overlay item, so the tests expect 0 or 1 here however many are drawn.
  int32_t listed() {
    int32_t n = 0;
    for (int32_t i = 0; i < e->frame.overlay_count; ++i) n += e->frame.items[i].key == kDosCoverKey ? 1 : 0;
    return n;
  }
  DosTestEngine e{0};
};

TEST_F(DosCoverTest, AnOverlappingCoverKeepsTheOlderOnesPixels) {
  ASSERT_EQ(take(0, 5, 0, 0, 0, 20, 20, screen(3)), 0);
  // The rectangles overlap from 10 to 20 both ways, where the later cover must not write.
  ASSERT_EQ(take(0, 6, 0, 10, 10, 30, 30, screen(7)), 0);
  EXPECT_EQ(at(15, 15), 3) << "under the first cover";
  EXPECT_EQ(at(25, 25), 7);
  EXPECT_EQ(at(5, 25), 0) << "outside both";
  EXPECT_EQ(e->covers.drawn, 2u);
  EXPECT_EQ(listed(), 1);
  ASSERT_EQ(e->frame.overlay_count, 1);
  const DosOverlayItem& item = e->frame.items[0];
  EXPECT_EQ(item.layer, 2);
  EXPECT_EQ(item.show_count, 2);
  EXPECT_EQ(item.show_rects[1], (Rect{10, 10, 30, 30}));
  // The item points at the covers' palette instead of holding a copy.
  EXPECT_EQ(item.own_palette, e->covers.palette);
}

TEST_F(DosCoverTest, PixelsOutsideTheSourceAreZeroAndTheRectangleIsClipped) {
  const std::vector<uint8_t> part(10 * 10, 9);
  const int16_t rect[4] = {-4, -4, 100, 15};
  // The 10 x 10 buffer holds core pixels 5 to 14 each way, so its first byte belongs to (5, 5),
  // while (4, 5) and (15, 14) lie just outside. The target rectangle is clipped to 0..64 by 0..15.
  const int16_t src[4] = {5, 5, 15, 15};
  ASSERT_EQ(dos_box_draw(e, 1, 2, 0, rect, part.data(), 10, src, kCoverW, kCoverH), 0);
  EXPECT_EQ(at(5, 5), 9);
  EXPECT_EQ(at(14, 14), 9);
  EXPECT_EQ(at(4, 5), 0);
  EXPECT_EQ(at(15, 14), 0);
  Rect r[12];
  ASSERT_EQ(dos_preskin_cover_rects(e, r, 12, -1), 1);
  EXPECT_EQ(r[0], (Rect{0, 0, kCoverW, 15}));
  // Starts at the right edge, so clipping leaves nothing. The result is -1 as for full slots, but
  // without a count.
  const int16_t off[4] = {kCoverW, 0, kCoverW + 5, 5};
  EXPECT_EQ(dos_box_draw(e, 1, 2, 0, off, part.data(), 10, src, kCoverW, kCoverH), -1);
  EXPECT_EQ(e->covers.refused, 0u) << "an empty rectangle counts nothing";
}

TEST_F(DosCoverTest, AnotherScreenSizeDropsAllCovers) {
  ASSERT_EQ(take(0, 5, 0, 0, 0, 20, 20, screen(3)), 0);
  const std::vector<uint8_t> big(80 * 60, 4);
  // A core screen of another size replaces the surface and forgets the first cover. Pixel (15, 15)
  // lay under that cover and would otherwise have stayed 3.
  ASSERT_EQ(take(0, 6, 0, 10, 10, 30, 30, big, 80, 60), 0);
  EXPECT_EQ(e->covers.surface.width, 80);
  Rect r[12];
  ASSERT_EQ(dos_preskin_cover_rects(e, r, 12, -1), 1);
  EXPECT_EQ(r[0], (Rect{10, 10, 30, 30}));
  EXPECT_EQ(e->covers.surface.pixels[15 * 80 + 15], 4) << "the dropped cover no longer keeps its pixels";
}

TEST_F(DosCoverTest, AThirteenthCoverIsRefused) {
  // One-pixel covers side by side, each with its own key, use up the twelve slots without
  // overlapping.
  for (int16_t i = 0; i < kDosCoverSlots; ++i)
    ASSERT_EQ(take(0, static_cast<uint16_t>(i), 0, i, 0, static_cast<int16_t>(i + 1), 1, screen(1)), 0);
  EXPECT_EQ(take(0, 99, 0, 20, 20, 30, 30, screen(1)), -1);
  EXPECT_EQ(e->covers.refused, 1u);
  EXPECT_EQ(dos_data_counter(21), 1u);
  EXPECT_EQ(e->covers.drawn, 12u);
}

TEST_F(DosCoverTest, ReleasingMarksClosingAndSendsKeepRectangles) {
  ASSERT_EQ(take(1, 2, 100, 0, 0, 10, 10, screen(1)), 0);   // 0: menu level 2
  ASSERT_EQ(take(1, 2, 200, 10, 0, 20, 10, screen(1)), 0);  // 1: menu level 2, another popup
  ASSERT_EQ(take(1, 1, 100, 20, 0, 30, 10, screen(1)), 0);  // 2: menu level 1
  ASSERT_EQ(take(0, 2, 100, 30, 0, 40, 10, screen(1)), 0);  // 3: a window cover of handle 2
  const uint32_t before = dos_preskin_keep_generation(e);
  // A sub-key of 0 matches every sub-key, so slots 0 and 1 go together: two closes but one new
  // generation. The menu flag and the key must both match, which spares slots 3 and 2.
  dos_cover_release(e, 1, 2, 0);
  EXPECT_EQ(dos_preskin_keep_generation(e), before + 1);
  EXPECT_EQ(e->covers.closes, 2u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(e->covers.slots[i].closing, i < 2 ? 1 : 0) << i;
  EXPECT_EQ(e->frame.keep_count, 2);
  dos_cover_release(e, 1, 1, 300);
  EXPECT_EQ(e->covers.slots[2].closing, 0) << "another sub-key";
  EXPECT_EQ(dos_preskin_keep_generation(e), before + 2) << "sent also when none was marked";
  dos_cover_release(e, 0, 2, 100);
  EXPECT_EQ(e->covers.slots[3].closing, 1);

  // closing picks the covers: 1 the closing ones, 0 those still open, -1 both. The rectangles come
  // out in slot order.
  struct Case {
    int32_t closing;
    std::vector<Rect> rects;
  };
  const Case cases[] = {{1, {{0, 0, 10, 10}, {10, 0, 20, 10}, {30, 0, 40, 10}}},
                        {0, {{20, 0, 30, 10}}},
                        {-1, {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {30, 0, 40, 10}}}};
  for (const Case& c : cases) {
    Rect r[12];
    const int32_t n = dos_preskin_cover_rects(e, r, 12, c.closing);
    EXPECT_EQ(std::vector<Rect>(r, r + n), c.rects) << c.closing;
  }
  Rect two[2];
  EXPECT_EQ(dos_preskin_cover_rects(e, two, 2, -1), 2) << "at most count";
  EXPECT_EQ(e->frame.items[0].show_count, 4) << "closing covers stay shown";
}

TEST_F(DosCoverTest, SendingTwiceAddsTheItemOnceAndAPaletteChangeResends) {
  ASSERT_EQ(take(0, 5, 0, 0, 0, 20, 20, screen(3)), 0);
  e->frame.overlay_count = 0;  // forget the listing: only a new send would add it again
  dos_cover_send(e);
  EXPECT_EQ(e->frame.overlay_count, 0) << "nothing changed";
  uint8_t palette[768] = {};
  dos_box_set_palette(e, palette);
  EXPECT_EQ(e->covers.palette_changes, 0u) << "the same palette";
  // A null palette is not counted as a change, so the altered byte below brings the count to 1,
  // not 2.
  dos_box_set_palette(e, nullptr);
  palette[5] = 40;
  dos_box_set_palette(e, palette);
  EXPECT_EQ(e->covers.palette_changes, 1u);
  ASSERT_EQ(e->frame.overlay_count, 1);
  EXPECT_EQ(e->frame.items[0].own_palette_counter, 1);
  // Clearing takes the item off the list and gives up the surface's pixels.
  dos_cover_clear(e);
  EXPECT_EQ(listed(), 0);
  EXPECT_EQ(e->covers.surface.pixels, nullptr);
}

TEST_F(DosCoverTest, FreeCornerAvoidsTheBarAndOpenMenuCovers) {
  int16_t x = -1, y = -1;
  dos_cover_free_corner(e, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 479) << "no cover surface: 640 x 480";
  // The bar covers both top corners and the menu cover the bottom left one, which leaves the
  // bottom right, (63, 47), as right and bottom edges are exclusive.
  e->covers.bar_shown = 1;
  e->covers.bar = Rect{0, 0, kCoverW, 8};
  ASSERT_EQ(take(1, 1, 0, 0, 40, 10, kCoverH, screen(1)), 0);
  dos_cover_free_corner(e, &x, &y);
  EXPECT_EQ(x, kCoverW - 1);
  EXPECT_EQ(y, kCoverH - 1);
  ASSERT_EQ(take(0, 1, 0, 50, 40, kCoverW, kCoverH, screen(1)), 0);
  dos_cover_free_corner(e, &x, &y);
  EXPECT_EQ(x, kCoverW - 1) << "a window cover does not count";
  // This menu cover takes the last free corner, and the bottom left comes back as the fallback.
  ASSERT_EQ(take(1, 2, 0, 54, 30, kCoverW, kCoverH, screen(1)), 0);
  dos_cover_free_corner(e, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, kCoverH - 1) << "all four covered";
  dos_cover_release(e, 1, 1, 0);
  dos_cover_free_corner(e, &x, &y);
  EXPECT_EQ(x, 0) << "a closing cover leaves its corner free";
  EXPECT_EQ(y, kCoverH - 1);
}

TEST_F(DosCoverTest, GoldenCoversOverTheHostFrame) {
  // The game's own screen shows (present mode 2): the covers lie over the host frame.
  dos_test_ramp_palette(&dos_front_screen(e)->palette);
  dos_surface_dirty(&dos_front_screen(e)->pages[0], 0, 0, 320, 200);
  dos_screens_reset(e);
  dos_set_replica_active(e, 1, 1);
  // The call is passed on while the replica is active; it is switched off again before any cover
  // is drawn.
  const CallEvent title = dos_test_call(198, 1);
  dos_screens_call(e, &title);
  dos_set_replica_active(e, 1, 0);
  std::vector<uint8_t> core(640 * 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) core[y * 640 + x] = static_cast<uint8_t>((x / 20 + y / 20) % 2 ? 4 : 9);
  uint8_t palette[768] = {};
  // The values wrap to bytes: colour 4 becomes (100, 175, 240), colour 9 (225, 75, 28) and colour
  // 0 (0, 255, 0), so the rectangle named black does not come out black.
  for (int32_t i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i * 25);
    palette[3 * i + 1] = static_cast<uint8_t>(255 - i * 20);
    palette[3 * i + 2] = static_cast<uint8_t>(i * 60);
  }
  dos_box_set_palette(e, palette);
  const int16_t whole[4] = {0, 0, 640, 480};
  const int16_t menu_rect[4] = {40, 30, 200, 150};
  const int16_t window_rect[4] = {150, 100, 400, 300};
  const int16_t black[4] = {450, 300, 600, 420};
  ASSERT_EQ(dos_box_draw(e, 1, 1, 0, menu_rect, core.data(), 640, whole, 640, 480), 0);
  // Starting one byte on shifts the squares a column left, so the golden can tell the two covers
  // apart where they overlap, 150 to 200 across and 100 to 150 down. The older menu cover keeps
  // its pixels there.
  ASSERT_EQ(dos_box_draw(e, 0, 0x55, 0, window_rect, core.data() + 1, 640, whole, 640, 480), 0);
  const int16_t none[4] = {0, 0, 0, 0};
  ASSERT_EQ(dos_box_draw(e, 0, 0x56, 0, black, nullptr, 640, none, 640, 480), 0);  // colour 0 shows
  DosTestHost host(640, 480, 7);
  Rect damage{};
  Surface* shown = dos_compose_frame(e, host, &damage, 1);
  ASSERT_NE(shown, nullptr);
  // The frame returned is the engine's own composite surface, only borrowed here.
  ASSERT_EQ(shown, &e->frame.composite);
  dos_expect_golden(shown->pixels, shown->width, shown->height, "covers_host.png");
}

}  // namespace
