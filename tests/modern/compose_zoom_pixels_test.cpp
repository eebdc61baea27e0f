// The zoom layer's queries for Modern colours of world pixels: the nest and the images it waited
// for, the wake deadline, the placements around a point (handing more than sixteen to the unbounded
// routine), the city box's dark pixels with their darkened neighbours, a picture's recolour found in
// the world, and the world pixel's terrain path with the city over it and the second plane on top.
#include "modern/compose/compose_zoom_pixels.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_zoom_entries.h"
#include "support/compose_scene_fixture.h"

namespace {

// World pixels with a tag and an 8-bit pixel each; unpainted ones show the fill of index 10.
struct ZpxWorld {
  // The key is the world pixel as x, y and the value its tag with its 8-bit index.
  std::map<std::pair<int64_t, int64_t>, std::pair<uint32_t, uint8_t>> pixels;
  void put(int64_t x, int64_t y, uint32_t tag, uint8_t index) { pixels[{x, y}] = {tag, index}; }
  // Paints w by h pixels that show the picture from (ax, ay) on, with the index 1. Each tag names
  // its own point of the picture, so a reader can work back from any of them to where the
  // picture's corner lies.
  void paint(int32_t slot, int32_t ax, int32_t ay, int32_t w, int32_t h, int64_t ox, int64_t oy) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) put(ox + x, oy + y, compose_make_picture_tag(slot, ax + x, ay + y), 1);
  }
  // Static because the reader is a plain function with a context pointer beside it. It answers 1
  // for unpainted points too, so a test that needs a place without fills has to paint over the
  // default one.
  static int32_t read(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* index) {
    const auto* world = static_cast<const ZpxWorld*>(context);
    const auto it = world->pixels.find({x, y});
    *tag = it == world->pixels.end() ? compose_make_palette_tag(10) : it->second.first;
    *index = it == world->pixels.end() ? 10 : it->second.second;
    return 1;
  }
  // The reader points at this world and copies nothing: the world must outlive it, and pixels put
  // or erased later are seen through a reader made before.
  ComposeTagReader reader() { return ComposeTagReader{&ZpxWorld::read, this}; }
};

// The palette holds three bytes per index in the order red, green, blue, so index 9 starts at byte
// 27.
void zpx_set_palette(uint8_t index, uint32_t rgb) {
  compose_self().mirror_palette[3 * index] = static_cast<uint8_t>(rgb >> 16);
  compose_self().mirror_palette[3 * index + 1] = static_cast<uint8_t>(rgb >> 8);
  compose_self().mirror_palette[3 * index + 2] = static_cast<uint8_t>(rgb);
}

class ComposeZoomPixels : public ComposeSceneTest {
 protected:
  static constexpr int32_t kX = 2, kY = 1;  // the city's square
  // The pack's terrain art; before the pack is installed.
  void add_terrain() {
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
      return PackFake::terrain_cell_colour(c, r);
    });
  }
  // A city on square (kX, kY) with its box (4, 9) to (28, 17) in the square, and the square
  // tables filled around it.
  void city_on_filled_squares() {
    // The order matters: compose_cities_build takes the city and its label as they are at that
    // moment, so both must be set before it. The squares filled are columns 0 to 9 of rows 0 and
    // 1, world pixels below (320, 64); terrain asked for outside them would find empty tables.
    zoom.map_window(320, 64);
    zoom.install_labels();
    zoom.set_label(zoom.add_city(kX, kY, "Ankh"), 2, 40, 1);
    compose_cities_build();
    for (int32_t x = 0; x < 10; ++x)
      for (int32_t y = 0; y < 2; ++y) compose_square_set(x, y, 0, 3);
  }
  ZpxWorld world;
};

TEST_F(ComposeZoomPixels, OnlyTheOutermostEndMergesTheWaitedImages) {
  ComposeThreadState& st = compose_thread();
  compose_zoom_nest_begin();
  compose_zoom_nest_begin();
  // The thread's list is filled by hand, as a query that met an image still loading would leave
  // it.
  st.wait_images[0] = 5;
  st.wait_image_count = 1;
  compose_zoom_nest_end();
  EXPECT_EQ(compose_self().images_wanted.count, 0) << "a nested end merges nothing";
  compose_zoom_nest_end();
  ASSERT_EQ(compose_self().images_wanted.count, 1);
  EXPECT_EQ(compose_self().images_wanted.images[0], 5);
  EXPECT_EQ(compose_zoom_nest_depth(), 0);
  // Images 5 to 21 are 17 different ones. 5 is already in the list, 6 to 20 fill it to 16, and 21
  // finds no room and sets the overflow flag, so the loss is not silent.
  for (int32_t image = 5; image < 5 + 17; ++image) {
    compose_zoom_nest_begin();
    st.wait_images[0] = image;
    st.wait_image_count = 1;
    compose_zoom_nest_end();
  }
  EXPECT_EQ(compose_self().images_wanted.count, 16) << "5 was held already";
  EXPECT_EQ(compose_self().images_wanted.overflow, 1) << "the 17th distinct image";
  compose_zoom_nest_begin();
  EXPECT_EQ(st.wait_image_count, 0) << "the outermost begin empties the thread's list";
  compose_zoom_nest_end();
}

TEST_F(ComposeZoomPixels, TheWakeDeadlineOnlyComesNearer) {
  compose_self().wake_deadline = -1;
  const struct {
    // -1 stands for no deadline, both as the stored value and as the time offered. A plain minimum
    // would be wrong at both ends: it would keep the first -1 for good, and would let the later -1
    // replace 100.
    int64_t time, deadline;
  } steps[] = {{100, 100}, {200, 100}, {-1, 100}, {100, 100}, {50, 50}};
  for (const auto& s : steps) {
    compose_wake_deadline_lower(s.time);
    EXPECT_EQ(compose_self().wake_deadline, s.deadline) << s.time;
  }
}

TEST_F(ComposeZoomPixels, MoreThanSixteenPlacementsGoToTheUnboundedRoutine) {
  constexpr int32_t kSlot = 3, kPic = 7;
  pack.set_prov_picture(kSlot, kPic, 64, 64);
  const int32_t dot = pack.add_asset(kPic, pack.add_solid(1, 1, 0xFF0000FFu), 60, 0, 1, 1);
  const int32_t last = pack.add_asset(kPic, pack.add_solid(1, 1, 0xFFFF0000u), 62, 0, 1, 1);
  // An overflow of 40 lets a single painted pixel reach the point (60, 50) from as far away as
  // (32, 32), which is 28 columns and 18 rows off.
  pack.asset(dot).overflow = 40;
  pack.asset(last).overflow = 40;
  pack.install();
  ASSERT_EQ(compose_is_on(), 1);
  // The 16 pixels all show the picture's point (60, 0) at different places, so they cannot belong
  // to one drawing of the picture and count as 16 placements. The red one below makes 17.
  for (int32_t i = 0; i < 16; ++i) world.paint(kSlot, 60, 0, 1, 1, 32 + i, 32 + 2 * i);
  world.paint(kSlot, 62, 0, 1, 1, 64 + 3, 40);
  const ComposeTagReader reader = world.reader();
  uint32_t out = 0;
  ASSERT_EQ(compose_zoom_assets(60, 50, 0, 0, 1.0, &reader, 0x101010u, &out), 1);
  EXPECT_EQ(out, 0x0000FFu) << "seventeen: the unbounded routine, which keeps sixteen";
  // Taking the dot at (47, 62) away leaves 15 and the red one, just within the limit. The release
  // is needed because the same point is asked again and a kept answer would hide the change.
  world.pixels.erase({32 + 15, 32 + 30});
  compose_zoom_release();
  ASSERT_EQ(compose_zoom_assets(60, 50, 0, 0, 1.0, &reader, 0x101010u, &out), 1);
  EXPECT_EQ(out, 0xFF0000u) << "sixteen are drawn here, the higher index on top";
  EXPECT_EQ(compose_zoom_assets(60, 1600, 0, 0, 1.0, &reader, 0x101010u, &out), 0) << "below the world";
  EXPECT_EQ(compose_zoom_assets(60, 50, 0, 0, 1.0, nullptr, 0x101010u, &out), 0) << "no reader";
}

TEST_F(ComposeZoomPixels, DarkBoxPixelsTakeTheNationColourAndDarkenTheirNeighbours) {
  add_terrain();
  // A white placement whose overflow reaches over (8, 10) to (20, 22) of the square.
  pack.set_prov_picture(3, 7, 64, 64);
  const int32_t white = pack.add_asset(7, pack.add_solid(4, 4, 0xFFFFFFFFu), 0, 0, 4, 4);
  // The picture is painted at 12 to 15 across and 14 to 17 down. With 4 more on each side it
  // covers columns 8 to 19 and rows 10 to 21, so column 20 in the cases below is the first one
  // free of it.
  pack.asset(white).overflow = 4;
  pack.install();
  city_on_filled_squares();
  // The two greys differ by one step on purpose: 64 is the last luminance taken as dark, and 65 is
  // the first that is not.
  zpx_set_palette(9, 0x404040u);   // luminance 64: dark
  zpx_set_palette(10, 0x414141u);  // 65: light
  const int64_t x0 = kX * 32, y0 = kY * 32;
  world.put(x0 + 10, y0 + 12, compose_make_palette_tag(9), 9);
  world.put(x0 + 3, y0 + 12, compose_make_palette_tag(9), 9);  // dark, but outside the box
  world.paint(3, 0, 0, 4, 4, x0 + 12, y0 + 14);
  const ComposeTagReader reader = world.reader();
  const uint32_t nation = compose_nation_label_colour(2) & 0xFFFFFFu;
  // The bare terrain is sampled straight from the square's art, without the city routine, so that
  // the cases compare with a colour found another way.
  auto terrain = [&](int32_t m, int32_t l) {
    uint32_t v = 0;
    EXPECT_EQ(compose_city_square_sample(pack.state(), kX * 50 + kY, m, l, 0, 0, 1, 1, &v), 1);
    return v;
  };
  auto darkened = [](uint32_t c) {
    uint32_t out = 0;
    // Channel by channel, 220 parts of 0x1A1410 and 35 parts of the colour below, out of 255, with
    // 127 added for rounding. For white the red is (220 * 26 + 35 * 255 + 127) / 255 = 57, and the
    // whole colour becomes 0x393431.
    for (int32_t s = 0; s <= 16; s += 8)
      out |= ((220 * (0x1A1410u >> s & 0xFF) + 35 * (c >> s & 0xFF) + 127) / 255) << s;
    return out;
  };
  const struct {
    int32_t m, l;
    uint32_t expected;
    const char* what;
  } cases[] = {
      {10, 12, nation, "a dark box pixel"},
      {11, 13, darkened(0xFFFFFFu), "beside it, under the white placement"},
      {9, 11, darkened(0xFFFFFFu), "diagonally beside it"},
      {19, 21, 0xFFFFFFu, "the placement, far from dark pixels"},
      {20, 12, terrain(20, 12), "a light box pixel"},
      {21, 12, terrain(21, 12), "beside a light one"},
      {4, 12, terrain(4, 12), "a dark pixel outside the box darkens nothing"},
      {3, 12, terrain(3, 12), "nor is the box's margin itself dark"},
  };
  for (const auto& c : cases) {
    uint32_t tag = 0;
    uint8_t index = 0;
    // The tag and index are read from the world itself, so the query is handed the same pixel that
    // its reader would show at that point.
    ZpxWorld::read(&world, x0 + c.m, y0 + c.l, &tag, &index);
    // Filled beforehand with a value that is not expected by any case, so an answer of 1 without a
    // colour written would be noticed.
    uint32_t out = 0xDEADBEEFu;
    ASSERT_EQ(compose_zoom_city_pixel(tag, index, x0 + c.m, y0 + c.l, 0, 0, 1.0, &reader, &out), 1) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
  uint32_t out = 0;
  // (1, 1) lies left of and above the box. The answer 0 leaves a picture there to the caller,
  // whereas the fill at (3, 12), also outside, was answered with terrain.
  EXPECT_EQ(compose_zoom_city_pixel(compose_make_picture_tag(3, 0, 0), 1, x0 + 1, y0 + 1, 0, 0, 1.0, &reader, &out), 0)
      << "a picture outside the box";
}

TEST_F(ComposeZoomPixels, AWorldPixelEnclosedByFillsTakesTheNearestOnesColour) {
  pack.add_asset(7, pack.add_solid(4, 4, 0xFF000000u), 0, 0, 4, 4);
  pack.install();
  // The red byte carries the index, so the colour tells which fill was chosen: 20 gives 0x140203,
  // 21 gives 0x150203 and 24 gives 0x180203.
  for (int32_t i = 20; i <= 25; ++i) zpx_set_palette(static_cast<uint8_t>(i), 0x010000u * i + 0x0203u);
  // These hide the fixture's kX and kY inside this test: here they are world pixels, not the
  // city's square.
  constexpr int64_t kX = 300, kY = 200;
  const uint32_t picture = compose_make_picture_tag(3, 1, 1);
  struct Case {
    // The point counts as enclosed only if a fill is met in all four directions within 32 pixels,
    // and the nearest of the four gives the colour. With 5, 3, 10, 7 that is the right one; moving
    // the lower one from 32 to 33 breaks the enclosure although the others still stand.
    int32_t left, right, up, down;  // the fills' distances
    uint32_t between;               // a tag put one pixel above the centre, 0 none
    int32_t answer;
    uint32_t colour;
    const char* what;
  } cases[] = {
      {5, 3, 10, 7, 0, 2, 0x150203u, "the right one, 3 away, is nearest"},
      {2, 3, 10, 7, 0, 2, 0x140203u, "the left one"},
      {5, 3, 10, 32, 0, 2, 0x150203u, "32 away still counts"},
      {5, 3, 10, 33, 0, 0, 0, "33 away: no enclosure, no terrain art"},
      {5, 3, 10, 7, 0x40000400u, 0, 0, "a record pixel ends the search"},
      {5, 3, 10, 7, 0x60000000u | 1u << 19, 2, 0x150203u, "a glyph is passed over"},
  };
  const ComposeTagReader reader = world.reader();
  for (const Case& c : cases) {
    world.pixels.clear();
    // The picture is laid 40 pixels out on every side, past the 32 that are searched. Unpainted
    // points read as fill 10, and without this field they would enclose the point themselves.
    for (int64_t y = kY - 40; y <= kY + 40; ++y)
      for (int64_t x = kX - 40; x <= kX + 40; ++x) world.put(x, y, picture, 1);
    world.put(kX - c.left, kY, compose_make_palette_tag(20), 20);
    world.put(kX + c.right, kY, compose_make_palette_tag(21), 21);
    world.put(kX, kY - c.up, compose_make_palette_tag(22), 22);
    world.put(kX, kY + c.down, compose_make_palette_tag(23), 23);
    if (c.between != 0) world.put(kX, kY - 1, c.between, 0);
    // The cases ask about the same point, so the answer kept from the one before has to be
    // dropped.
    compose_zoom_release();
    uint32_t out = 0;
    EXPECT_EQ(compose_zoom_pixel(picture, kX, kY, 0, 0, 1.0, &reader, nullptr, &out), c.answer) << c.what;
    if (c.answer != 0) EXPECT_EQ(out, c.colour) << c.what;
  }
  // The cache answers the same point again without reading the world.
  world.pixels.clear();
  uint32_t out = 0;
  EXPECT_EQ(compose_zoom_pixel(picture, kX, kY, 0, 0, 1.0, &reader, nullptr, &out), 2);
  EXPECT_EQ(out, 0x150203u);

  // A fill beneath in the second plane gives its own colour.
  ZpxWorld beneath;
  beneath.put(kX + 1, kY, compose_make_palette_tag(24), 24);
  const ComposeTagReader second = beneath.reader();
  // The point is one to the right so that the kept answer does not apply. The answer 1 marks a
  // colour taken from the fill beneath, against 2 for one found by the search around.
  EXPECT_EQ(compose_zoom_pixel(picture, kX + 1, kY, 0, 0, 1.0, &reader, &second, &out), 1);
  EXPECT_EQ(out, 0x180203u);
}

TEST_F(ComposeZoomPixels, APictureAtAWorldPointTakesItsRecolourFromTheWorldAroundIt) {
  constexpr int32_t kSlot = 3, kPic = 7;
  pack.set_prov_picture(kSlot, kPic, 64, 64);
  const int32_t a = pack.add_asset(kPic, pack.add_solid(4, 4, 0xFF4080C0u), 0, 0, 4, 4);
  pack.set_tint(a, pack.add_solid(4, 4, 0xFFFF0000u));
  pack.install();
  zpx_set_palette(1, 0x806040u);
  // One pixel of the picture shows index 12, the rest index 1. The recolour must come from the
  // brighter 0xC0A080, although the pixel asked about shows index 1 itself.
  zpx_set_palette(12, 0xC0A080u);  // the brightest the picture shows
  const uint32_t tag = compose_make_picture_tag(kSlot, 1, 1);
  struct Case {
    int32_t mode;  // the recorder's colour table
    bool reader;
    uint32_t expected;
    const char* what;
  } cases[] = {
      {1, true, compose_tint(0xFF4080C0u, 0xC0A080u, 255), "the brightest recoloured pixel of its picture"},
      {2, true, compose_fade(compose_tint(0xFF4080C0u, 0xC0A080u, 255)), "the second table fades it"},
      {0, false, 0xFF4080C0u, "without a reader no recolour is found"},
  };
  int64_t origin = 100;
  for (const Case& c : cases) {
    pack.resolve_mode = c.mode;
    world.paint(kSlot, 0, 0, 4, 4, origin, 100);
    world.put(origin + 3, 102, compose_make_picture_tag(kSlot, 3, 2), 12);
    const ComposeTagReader reader = world.reader();
    uint32_t out = 0;
    // The tag is the picture's point (1, 1) and the place is one right of and one below the
    // painted corner, so the two agree on where this drawing of the picture begins.
    ASSERT_EQ(compose_zoom_tag_colour(tag, 1, origin + 1, 101, c.reader ? &reader : nullptr, 0, 0, 1.0, 0x101010u,
                                      &out),
              1)
        << c.what;
    EXPECT_EQ(out, c.expected & 0xFFFFFFu) << c.what;
    origin += 40;  // a fresh origin: the thread keeps found recolours per origin
  }
  // Where the world shows no recoloured pixel of the picture, the pixel's own colour table decides.
  const ComposeTagReader reader = world.reader();
  ComposePixel p{};
  p.game_colour = 0x123456u;
  p.pointer = &reader;
  // Nothing is painted near the point (1000, 100), so the search finds no pixel of the picture and
  // the colour table in tint is all that is left: 0 gives no recolour, 1 recolours towards the
  // pixel's own game colour, and 2 does so with the second table flagged.
  p.word1 = 1000;
  p.word2 = 100;
  for (const int32_t mode : {0, 1, 2}) {
    p.tint = mode;
    uint32_t towards = 0;
    int32_t second = -1;
    EXPECT_EQ(compose_under_applies(&pack.asset(a), a, tag, &p, &towards, &second), mode != 0 ? 1 : 0) << mode;
    if (mode != 0) EXPECT_EQ(towards, 0x123456u) << mode;
    if (mode != 0) EXPECT_EQ(second, mode == 2 ? 1 : 0) << mode;
  }
}

TEST_F(ComposeZoomPixels, TheTerrainPathPutsTheCityOverItAndTheSecondPlaneDrawsOnTop) {
  constexpr int32_t kSlot = 3, kPic = 7;
  add_terrain();
  pack.set_prov_picture(kSlot, kPic, 64, 64);
  pack.add_asset(kPic, pack.add_solid(4, 4, 0x80FF0000u), 0, 0, 4, 4);
  pack.install();
  city_on_filled_squares();
  zpx_set_palette(9, 0x404040u);
  const int64_t x0 = kX * 32, y0 = kY * 32;
  const uint32_t bare = compose_make_picture_tag(kSlot, 30, 30);  // a point of the picture no asset covers
  world.put(x0 + 20, y0 + 12, compose_make_palette_tag(9), 9);    // a dark box pixel
  world.put(x0 + 21, y0 + 12, bare, 1);
  world.put(x0 + 2, y0 + 2, bare, 1);
  const ComposeTagReader reader = world.reader();
  auto terrain = [&](int64_t x, int64_t y) {
    uint32_t v = 0;
    EXPECT_EQ(compose_zoom_square_terrain(pack.state(), x, y, 0, 0, 1.0, &v), 1);
    return v;
  };
  uint32_t city = 0;
  ASSERT_EQ(compose_zoom_city_pixel(bare, 1, x0 + 21, y0 + 12, 0, 0, 1.0, &reader, &city), 1);
  // Makes sure the city's colour and the terrain differ at this point; otherwise the check that
  // follows could not tell which of the two was returned.
  ASSERT_NE(city, terrain(x0 + 21, y0 + 12)) << "the box darkens beside its dark pixel";
  uint32_t out = 0;
  // The answer 3 stands for the terrain path. The city routine may change the colour on that path,
  // but the answer stays 3.
  EXPECT_EQ(compose_zoom_pixel(bare, x0 + 21, y0 + 12, 0, 0, 1.0, &reader, nullptr, &out), 3);
  EXPECT_EQ(out, city) << "the city routine answers over the terrain";
  EXPECT_EQ(compose_zoom_pixel(bare, x0 + 2, y0 + 2, 0, 0, 1.0, &reader, nullptr, &out), 3);
  EXPECT_EQ(out, terrain(x0 + 2, y0 + 2)) << "outside the box the city routine leaves the terrain";

  // A picture beneath, in the second plane, is drawn over the colour found, from the cache too:
  // over the terrain on a row of pictures, over the fill around a point the fills enclose.
  zpx_set_palette(10, 0x203040u);
  ZpxWorld beneath;
  const int64_t px = 5 * 32 + 7, py = 40, fx = 7 * 32 + 7, fy = 50;  // no city on these squares
  // The left search from px stops at this pixel, and so does the one from px + 1, which first
  // passes the picture at px. Neither point is enclosed, so both take the terrain. Around (fx, fy)
  // the unpainted world shows fill 10 next to the point on each side, which encloses it.
  world.put(px - 1, py, 0x40000400u, 0);  // a record pixel ends the search for fills
  world.put(px, py, bare, 1);
  world.put(px + 1, py, bare, 1);
  world.put(fx, fy, bare, 1);
  beneath.put(px, py, compose_make_picture_tag(kSlot, 1, 1), 1);
  beneath.put(px + 1, py, bare, 1);
  beneath.put(fx, fy, compose_make_picture_tag(kSlot, 1, 1), 1);
  const ComposeTagReader second = beneath.reader();
  const struct {
    int64_t x, y;
    int32_t answer;
    uint32_t expected;
    const char* what;
  } cases[] = {
      {px, py, 3, compose_blend(0x80FF0000u, terrain(px, py), 0), "drawn over the terrain"},
      {px + 1, py, 3, terrain(px + 1, py), "a picture point without an asset draws nothing"},
      {fx, fy, 2, compose_blend(0x80FF0000u, 0x203040u, 0), "drawn over the enclosing fill"},
  };
  // The second pass repeats the same points with nothing released. It must give the same colours:
  // if the kept colour already held the half-transparent picture, drawing the second plane over it
  // again would make it redder.
  for (int32_t pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      EXPECT_EQ(compose_zoom_pixel(bare, c.x, c.y, 0, 0, 1.0, &reader, &second, &out), c.answer) << c.what;
      EXPECT_EQ(out, c.expected & 0xFFFFFFu) << c.what << (pass == 0 ? "" : ", from the cache");
    }
}

// On a city's square the city routine draws the square's pictures over the terrain; a picture the
// second plane shows at the same place is then not drawn over it a second time.
TEST_F(ComposeZoomPixels, APictureTheCityDrewIsNotDrawnAgainFromTheSecondPlane) {
  constexpr int32_t kSlot = 3, kPic = 7;
  add_terrain();
  pack.set_prov_picture(kSlot, kPic, 64, 64);
  pack.add_asset(kPic, pack.add_solid(4, 4, 0x80FF0000u), 0, 0, 4, 4);
  pack.install();
  city_on_filled_squares();
  const int64_t x0 = kX * 32, y0 = kY * 32;
  const uint32_t bare = compose_make_picture_tag(kSlot, 30, 30);  // a unit's point no asset covers
  world.paint(kSlot, 0, 0, 4, 4, x0 + 20, y0 + 10);                // the picture, inside the box
  // Put after paint, so it replaces the picture's point (1, 1) in the first plane. The second
  // plane gets that very point back at the same place, which makes it the same drawing of the
  // picture and not another one.
  world.put(x0 + 21, y0 + 11, bare, 1);                             // the unit over one of its pixels
  ZpxWorld beneath;
  beneath.put(x0 + 21, y0 + 11, compose_make_picture_tag(kSlot, 1, 1), 1);
  const ComposeTagReader reader = world.reader(), second = beneath.reader();
  uint32_t city = 0;
  ASSERT_EQ(compose_zoom_city_pixel(bare, 1, x0 + 21, y0 + 11, 0, 0, 1.0, &reader, &city), 1);
  uint32_t terrain = 0;
  ASSERT_EQ(compose_zoom_square_terrain(pack.state(), x0 + 21, y0 + 11, 0, 0, 1.0, &terrain), 1);
  // Fixes what one drawing over the terrain looks like. The asset is half transparent, so a second
  // drawing would give a different colour and fail the checks below.
  ASSERT_EQ(city, compose_blend(0x80FF0000u, terrain, 0) & 0xFFFFFFu) << "the city drew the picture";
  for (int32_t pass = 0; pass < 2; ++pass) {
    uint32_t out = 0;
    EXPECT_EQ(compose_zoom_pixel(bare, x0 + 21, y0 + 11, 0, 0, 1.0, &reader, &second, &out), 3);
    EXPECT_EQ(out, city) << (pass == 0 ? "once" : "once, from the cache");
  }
  // Off the city's squares the same picture beneath is drawn (over the fill that encloses it).
  zpx_set_palette(10, 0x203040u);
  // The same arrangement on the square (6, 1), which has no city. No city routine has drawn the
  // picture there, so the second plane must, and the answer is 2 because fill 10 lies around the
  // painted pixels.
  const int64_t x1 = 6 * 32;
  world.paint(kSlot, 0, 0, 4, 4, x1 + 20, y0 + 10);
  world.put(x1 + 21, y0 + 11, bare, 1);
  beneath.put(x1 + 21, y0 + 11, compose_make_picture_tag(kSlot, 1, 1), 1);
  uint32_t out = 0;
  EXPECT_EQ(compose_zoom_pixel(bare, x1 + 21, y0 + 11, 0, 0, 1.0, &reader, &second, &out), 2);
  EXPECT_EQ(out, compose_blend(0x80FF0000u, 0x203040u, 0) & 0xFFFFFFu);
}

TEST_F(ComposeZoomPixels, TheEntriesRunTheirQueryInANestAndTheBackgroundIsFillZero) {
  ComposeThreadState& st = compose_thread();
  // An image left in the list from outside a nest. Had the entry called its query without opening
  // a nest of its own, 9 would be merged into the wanted images at the end.
  st.wait_images[0] = 9;
  st.wait_image_count = 1;
  const ComposeTagReader reader = world.reader();
  uint32_t out = 0;
  EXPECT_EQ(compose_zoom_entry_assets(10, 10, 0, 0, 1.0, &reader, 0, &out), 0);
  EXPECT_EQ(compose_zoom_nest_depth(), 0);
  EXPECT_EQ(compose_self().images_wanted.count, 0) << "the entry's begin emptied what an earlier query left";
  const struct {
    uint32_t tag;
    uint8_t pixel;
    // In a tag of kind 4 the low byte is the fill: 0x9FFFFF00 still counts as fill 0 with the bits
    // between set, while 0x80000001 does not. The pixel must be 0 as well, and neither kind 5 nor
    // a picture's tag is accepted.
    int32_t background;
  } cases[] = {{0, 0, 1}, {0x80000000u, 0, 1}, {0x9FFFFF00u, 0, 1}, {0x80000001u, 0, 0},
               {0xA0000000u, 0, 0}, {0, 1, 0}, {compose_make_picture_tag(1, 0, 0), 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(compose_zoom_background_tag(c.tag, c.pixel), c.background) << c.tag;
  // Adding 1 to the largest signed value is undefined in C++, so the step has to wrap as an
  // unsigned number: 0x7FFFFFFF goes on to 0x80000000. From -1 the plain sum would be 0, and the
  // bump moves on to 1.
  compose_self().zoom_generation = 0x7FFFFFFF;
  compose_zoom_generation_bump();
  EXPECT_EQ(compose_self().zoom_generation, static_cast<int32_t>(0x80000000u));
  compose_self().zoom_generation = -1;
  compose_zoom_generation_bump();
  EXPECT_EQ(compose_self().zoom_generation, 1) << "0 is skipped";
}

}  // namespace
