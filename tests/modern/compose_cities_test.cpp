// The city table from the snapshot's label query (slots, label cover, the hash that asks for a full
// compose), the city screen's window and map box read from the game's globals with their damage,
// box membership and the box's world mapping, the slot at a world pixel and the nation colours.
#include "modern/compose/compose_cities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_memory.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "support/compose_fresh.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/zoom_fake.h"
#include "w16/user/w16_user_fixture.h"
#include "w16/user/w16_winstate.h"

namespace {

// Puts a fake label query behind the city table. The tests change the fake's cities, owners and
// widths and then call compose_cities_build(), which reads them anew on each call.
class ComposeCities : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is reset before the fake is installed. In the other order the reset could undo the
    // installation.
    compose_fresh();
    zoom.install();
    zoom.install_labels();
  }
  void TearDown() override { compose_fresh(); }
  // Adds a city together with its label and returns its index, by which a test can later change
  // the same city in the fake's vectors, such as label_owner.
  int32_t city(int32_t x, int32_t y, int32_t owner, int32_t width, const char* name = "Ankh") {
    const int32_t i = zoom.add_city(x, y, name);
    zoom.set_label(i, owner, width);
    return i;
  }
  ZoomFake zoom;
};

// Recomputes the table's hash for exactly one city, independently of the code under test. It
// follows the FNV-1a pattern, XOR and then multiply by the prime, but takes 32 bits at a time. The
// shifts bind tighter than the XORs, so owner, 0, 4 and 28 are packed into one word. Those three
// constants are fixed here, so the helper fits just the cities whose slot yields them.
uint32_t cities_expected_hash(int32_t x, int32_t y, uint32_t owner, int32_t width, uint32_t key, uint32_t name) {
  const uint32_t p = 16777619u;
  uint32_t h = 0x811C9DC5u;
  h = ((h ^ uint32_t(x * 50 + y)) * p) ^ owner ^ 0u << 8 ^ 4u << 16 ^ 28u << 24;
  h = (h * p) ^ uint32_t(width);
  h = (h * p) ^ key;
  h = (h * p) ^ name;
  return h * p;
}

}  // namespace

TEST_F(ComposeCities, BuildFillsTheSlotsAndHashesWhatItEntered) {
  city(3, 4, 2, 40);
  const int32_t hidden = city(10, 10, 5, 60);
  // An owner of -1 makes the query refuse the city, although the fake still lists it.
  zoom.label_owner[hidden] = -1;
  // Takes requests left from the setup, so the pending full compose seen below can come from the
  // build alone.
  compose_requests_taken();
  compose_cities_build();
  ASSERT_NE(compose_self().city_slots, nullptr);
  // Slots are indexed by column * 50 + row, so (3, 4) is slot 154. The same number returns in the
  // terrain key.
  const CitySlot& s = compose_self().city_slots[3 * 50 + 4];
  EXPECT_EQ(s.owner, 2);
  EXPECT_EQ(s.name_width, 40);
  EXPECT_EQ(s.name_y, 39);
  EXPECT_EQ(s.box_x0, 4);
  EXPECT_EQ(s.terrain_key, 0x100u + 154u);
  EXPECT_EQ(compose_self().city_slots[10 * 50 + 10].owner, kCityNone) << "a city the query refuses";
  EXPECT_EQ(compose_self().city_count, 1);
  // This counter is indexed by the row alone: row 4 holds one city, and the refused one at row 10
  // must not be counted.
  EXPECT_EQ(compose_self().city_rows[4], 1);
  EXPECT_EQ(compose_self().city_rows[10], 0);
  EXPECT_EQ(compose_self().cities_hash, cities_expected_hash(3, 4, 2, 40, 0x100u + 154u, 0))
      << "the refused city left out";
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "cities");

  // The first request is taken before the second build. Otherwise it would still be pending and
  // hide whether an unchanged hash stays silent.
  compose_requests_taken();
  compose_cities_build();
  EXPECT_EQ(compose_self().full_pending, 0) << "the same cities ask for nothing";
  zoom.label_owner[0] = 3;
  compose_cities_build();
  EXPECT_EQ(compose_self().full_pending, 1) << "a new owner changes the hash";
}

TEST_F(ComposeCities, MonochromeEntersNoCity) {
  city(3, 4, 2, 40);
  zoom.monochrome = 1;
  compose_cities_build();
  EXPECT_EQ(compose_self().city_count, 0);
  // This is the hash's start value: with no city mixed in, it comes out untouched.
  EXPECT_EQ(compose_self().cities_hash, 0x811C9DC5u);
  EXPECT_EQ(compose_self().city_slots[3 * 50 + 4].owner, kCityNone);
  EXPECT_EQ(compose_self().labels[3 * 50 + 4], nullptr) << "no bitmap drawn";
}

TEST_F(ComposeCities, LabelCoverWrapsAroundTheWorld) {
  struct Case {
    int32_t column, width;
    // A width of 100 covers two columns on either side, so at column 0 the columns -2 and -1 wrap
    // to 78 and 79. A width of 30 still takes in one neighbour on each side, though it is less
    // than a square's 32 pixels. A width of 0 covers the city's own column alone.
    std::vector<int32_t> covered;
  } cases[] = {
      {0, 100, {78, 79, 0, 1, 2}},
      {40, 30, {39, 40, 41}},
      {79, 0, {79}},
  };
  for (const Case& c : cases) {
    compose_fresh();
    zoom.install();
    zoom.install_labels();
    // The fake outlives the loop's passes, so its vectors are emptied by hand. A city of the last
    // case would otherwise add its cover to this one.
    zoom.cities.clear();
    zoom.names.clear();
    zoom.label_owner.clear();
    zoom.label_layout.clear();
    city(c.column, 5, 1, c.width);
    compose_cities_build();
    std::vector<int32_t> got;
    // The cover is stored by rows, as row * 80 + column, unlike the city slots, which are stored
    // by columns.
    for (int32_t g = 0; g < 80; ++g)
      if (compose_self().city_label_cover[5 * 80 + g] != 0) got.push_back(g);
    // The cases list the columns from left to right across the world's seam, while the loop above
    // collects them in rising order. Sorting makes the two comparable.
    std::vector<int32_t> want = c.covered;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "column " << c.column << " width " << c.width;
    for (int32_t g = 0; g < 80; ++g) EXPECT_EQ(compose_self().city_label_cover[4 * 80 + g], 0) << "other rows";
  }
}

TEST_F(ComposeCities, SlotAtAWorldPixelWrapsColumns) {
  city(79, 3, 1, 40);
  city(0, 49, 2, 40);
  compose_cities_build();
  int32_t sx = 0, sy = 0, square = 0;
  // The world is 80 * 32 = 2560 pixels wide, so x -1 becomes 2559: column 79, pixel 31. The y of
  // 103 gives row 3, pixel 7, and the square is 79 * 50 + 3 = 3953.
  const CitySlot* s = compose_city_slot_at(-1, 3 * 32 + 7, &sx, &sy, &square);
  ASSERT_NE(s, nullptr) << "x -1 lies in column 79";
  EXPECT_EQ(sx, 31);
  EXPECT_EQ(sy, 7);
  EXPECT_EQ(square, 79 * 50 + 3);
  // The y here is 1599, the last row of pixels that holds squares. The next call uses 1600 = 50 *
  // 32, which must be refused, because rows do not wrap as columns do.
  EXPECT_NE(compose_city_slot_at(2560 + 5, 49 * 32 + 31, &sx, &sy, &square), nullptr) << "one world to the right";
  EXPECT_EQ(sx, 5);
  EXPECT_EQ(compose_city_slot_at(5, 1600, &sx, &sy, &square), nullptr) << "y 1600 has no city";
  EXPECT_EQ(compose_city_slot_at(5, -1, &sx, &sy, &square), nullptr);
  EXPECT_EQ(compose_city_slot_at(40, 3 * 32, &sx, &sy, &square), nullptr) << "no city in column 1";
}

// Dark colours are lightened by a factor f that depends on the luminance. Each channel moves
// towards 255, the more the further away it is. For pure red f is 52, so the two zero channels
// rise to 52 (0x34) and the full one stays at 255.
TEST_F(ComposeCities, NationColoursOfLuminance112AreKeptDarkerLightened) {
  struct Case {
    uint8_t r, g, b;
    uint32_t want;
  } cases[] = {
      {112, 112, 112, 0x707070u},  // luminance 112: kept
      {111, 111, 111, 0x707070u},  // 111: f = (28814 - 28416) / 144 = 2 lightens it
      {255, 0, 0, 0xFF3434u},      // e = 76: f = (28814 - 19456) / 179 = 52
      {0, 0, 0, 0x707070u},        // e = 0: f = 112
  };
  uint8_t saved[768];
  // The test writes into the shared mirror palette, so the old contents are put back at the end.
  std::memcpy(saved, compose_self().mirror_palette, sizeof saved);
  for (const Case& c : cases) {
    // Nation 3 is looked up at palette entry 103, three bytes per entry in the order red, green,
    // blue.
    compose_self().mirror_palette[3 * 103] = c.r;
    compose_self().mirror_palette[3 * 103 + 1] = c.g;
    compose_self().mirror_palette[3 * 103 + 2] = c.b;
    EXPECT_EQ(compose_nation_label_colour(3), c.want) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
  std::memcpy(compose_self().mirror_palette, saved, sizeof saved);
}

namespace {

constexpr int32_t kBoxWindowX = 50, kBoxWindowY = 40;

// The city screen: its window in the game's globals, the current city and the map mode.
class ComposeCityScreen : public W16UserTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, because the window and the memory writes below depend on it.
    // TearDown goes the opposite way and resets the compositor while the base still stands.
    W16UserTest::SetUp();
    compose_fresh();
    zoom.install();
    zoom.install_labels();
    for (uint16_t sel : {uint16_t{0x1260}, uint16_t{0x1330}}) vm_define_selector(sel, kDescData, nullptr, 0, 0x200);
    register_class(ClassSpec{"CityWin"});
    window = create("CityWin", "", kWsPopup | kWsVisible, kBoxWindowX, kBoxWindowY, 440, 300);
    // The game's global does not hold the window handle itself but a far pointer to it. The handle
    // is written into a block of its own, and the block's address goes into the global.
    handle_at = block(2);
    vm_write16(handle_at, window);
    vm_write32(gg::g_cityScreenWindow.base(), handle_at);
    vm_write16(gg::g_cityScreenActive.base(), 1);
    vm_write16(gg::g_cityScreenMapMode.base(), 1);
    vm_write16(gg::g_currentCity.base(), 7);
    // City records are 28 bytes long, so record 7 starts at byte 196, and its column and row are
    // the bytes at offsets 4 and 5.
    vm_write8(gg_byte_addr(gg::g_cities, 7 * 28 + 4), 20);
    vm_write8(gg_byte_addr(gg::g_cities, 7 * 28 + 5), 15);
    // The label query needs a city on the same square (20, 15). Its slot appears once
    // compose_cities_build() runs, which the setup leaves to the tests.
    const int32_t i = zoom.add_city(20, 15, "Ankh");
    zoom.set_label(i, 1, 40);
  }
  void TearDown() override {
    compose_fresh();
    W16UserTest::TearDown();
  }
  // Some forget region (regions that touch are merged) holds the rectangle.
  bool damaged(Rect r) const {
    for (int32_t i = 0; i < compose_self().regions.count; ++i) {
      const ForgetRegion& g = compose_self().regions.regions[i];
      if (g.x0 <= r.x0 && g.y0 <= r.y0 && g.x1 >= r.x1 && g.y1 >= r.y1 && g.margin == 128) return true;
    }
    return false;
  }
  ZoomFake zoom;
  uint16_t window = 0;
  FarPtr handle_at = 0;
};

}  // namespace

TEST_F(ComposeCityScreen, TheBoxShowsTheCitysSurroundingsAtTheWindowsPlace) {
  compose_cityscreen_read();
  ASSERT_EQ(compose_self().city_box.shown, 1);
  EXPECT_EQ(compose_self().city_box.x, kBoxWindowX + 214);
  EXPECT_EQ(compose_self().city_box.y, kBoxWindowY + 44);
  // The box shows 5 x 5 squares with the city in the middle, so it begins two squares before it:
  // 20 - 2 = 18 and 15 - 2 = 13.
  EXPECT_EQ(compose_self().city_box.first_x, 18);
  EXPECT_EQ(compose_self().city_box.first_y, 13);
  EXPECT_EQ(compose_self().city_window.shown, 1);
  const int32_t bx = compose_self().city_box.x, by = compose_self().city_box.y;
  // A square takes 24 pixels, so the box is 120 wide and 119 is the last offset inside. The four
  // corner squares do not belong to it: (23, 23) is still in a corner, while (24, 0) is just past
  // it.
  struct Case {
    int32_t dx, dy, in;
  } cases[] = {{5, 5, 0}, {100, 110, 0}, {100, 5, 0}, {5, 100, 0}, {30, 30, 1}, {60, 2, 1},
               {24, 0, 1}, {23, 23, 0}, {119, 60, 1}, {120, 60, 0}, {-1, 60, 0}, {60, 119, 1}};
  for (const Case& c : cases) EXPECT_EQ(compose_citybox_has(bx + c.dx, by + c.dy), c.in) << c.dx << " " << c.dy;
  EXPECT_EQ(compose_citybox_crossing(bx + 5, by + 5, bx - 1, by), 1) << "a corner square still lies in the square";
  // Both points lie in the 120-pixel square, so nothing is crossed, although compose_citybox_has()
  // gives 0 for the first and 1 for the second.
  EXPECT_EQ(compose_citybox_crossing(bx + 5, by + 5, bx + 60, by + 60), 0);
}

TEST_F(ComposeCityScreen, ABoxPixelMapsToWorldPixelsAtFourThirds) {
  compose_cityscreen_read();
  int32_t wx = 0, wy = 0;
  uint32_t fx = 0, fy = 0;
  const int32_t bx = compose_self().city_box.x, by = compose_self().city_box.y;
  // The mapping depends on the city's slot, so it fails until the table has been built.
  EXPECT_EQ(compose_citybox_to_world(bx + 47, by + 24, 0, 0, &wx, &wy, &fx, &fy), 0) << "no city entered yet";
  compose_cities_build();
  // The 24 box pixels of a square stand for 32 world pixels. Offset 47 is one square and 23
  // pixels: column 18 + 1 = 19, and 23 * 4 / 3 = 30.67. The whole part is the pixel, and the rest
  // is a 16-bit fraction, 2/3 of 65536 cut to 43690.
  ASSERT_EQ(compose_citybox_to_world(bx + 47, by + 24, 0, 0, &wx, &wy, &fx, &fy), 1);
  EXPECT_EQ(wx, 19 * 32 + 30) << "dx 23 inside its square gives 30 pixels";
  EXPECT_EQ(fx, 43690u) << "and a fraction into the square";
  EXPECT_EQ(wy, 14 * 32);
  EXPECT_EQ(fy, 0u);
  // The two fractions passed in are in 1/65536 of a pixel: 0x8000 is 0.5 and 0xC000 is 0.75. They
  // are added before the scaling, so they can move the result by a whole pixel: 12 rows give 16,
  // 12.75 give 17.
  ASSERT_EQ(compose_citybox_to_world(bx + 60, by + 36, 0x8000, 0xC000, &wx, &wy, &fx, &fy), 1);
  EXPECT_EQ(wx, 20 * 32 + 16 + 0);  // (12 + 0.5) x 4 / 3 = 16.67
  EXPECT_EQ(fx, 43690u);
  EXPECT_EQ(wy, 14 * 32 + 17);  // (12 + 0.75) x 4 / 3 = 17
  EXPECT_EQ(fy, 0u);
}

TEST_F(ComposeCityScreen, MapModeZeroHidesTheBoxAndKeepsTheWindow) {
  vm_write16(gg::g_cityScreenMapMode.base(), 0);
  compose_cityscreen_read();
  EXPECT_EQ(compose_self().city_box.shown, 0);
  EXPECT_EQ(compose_self().city_box.region.count, 0);
  // The point is the middle of where the box would be, so the answer 0 comes from the box being
  // hidden and not from its shape.
  EXPECT_EQ(compose_citybox_has(kBoxWindowX + 214 + 60, kBoxWindowY + 44 + 60), 0);
  EXPECT_EQ(compose_self().city_window.shown, 1);
  EXPECT_GE(compose_self().city_window.region.count, 1);
  EXPECT_EQ(compose_citywin_contains(kBoxWindowX + 10, kBoxWindowY + 10), 1);
  EXPECT_EQ(compose_citywin_contains(kBoxWindowX - 1, kBoxWindowY + 10), 0);
  vm_write16(gg::g_cityScreenActive.base(), 0);
  compose_cityscreen_read();
  EXPECT_EQ(compose_self().city_window.shown, 0) << "the city screen closed";
}

TEST_F(ComposeCityScreen, AMovedWindowDamagesOldAndNewRegionsAndBoxes) {
  compose_cityscreen_read();
  const Rect old_box{compose_self().city_box.x, compose_self().city_box.y, compose_self().city_box.x + 120,
                     compose_self().city_box.y + 120};
  EXPECT_TRUE(damaged(old_box)) << "the box that appeared";
  EXPECT_EQ(compose_self().regions_pending, 1);
  // The damage and its pending flag are both cleared, so the next read starts clean and has to
  // find nothing new.
  compose_self().regions.count = 0;
  compose_self().regions_pending = 0;
  compose_cityscreen_read();
  EXPECT_EQ(compose_self().regions.count, 0) << "nothing moved";

  // Alone, the box is damaged at its own size.
  vm_write16(gg::g_cityScreenMapMode.base(), 0);
  compose_cityscreen_read();
  ASSERT_EQ(compose_self().regions.count, 1);
  EXPECT_EQ(compose_self().regions.regions[0], (ForgetRegion{old_box.x0, old_box.y0, old_box.x1, old_box.y1, 128}));
  vm_write16(gg::g_cityScreenMapMode.base(), 1);
  compose_cityscreen_read();
  // Showing the box again has damaged it once more. That is dropped, so the regions below come
  // from the move.
  compose_self().regions.count = 0;

  // The move is smaller than the window, so old and new places overlap and their regions may be
  // merged. The checks therefore ask for containment, not for equal rectangles.
  MoveWindow(window, kBoxWindowX + 30, kBoxWindowY + 20, 440, 300, 1);
  compose_cityscreen_read();
  const Rect new_box{old_box.x0 + 30, old_box.y0 + 20, old_box.x1 + 30, old_box.y1 + 20};
  EXPECT_TRUE(damaged(old_box));
  EXPECT_TRUE(damaged(new_box));
  EXPECT_TRUE(damaged(Rect{kBoxWindowX, kBoxWindowY, kBoxWindowX + 440, kBoxWindowY + 300})) << "the old window";
  EXPECT_TRUE(damaged(Rect{kBoxWindowX + 30, kBoxWindowY + 20, kBoxWindowX + 470, kBoxWindowY + 320}))
      << "the new window";
  EXPECT_EQ(compose_self().city_box.x, new_box.x0);
}

namespace {

// The city window's special assets: city walls, a unit and an icon, with their pictures on screen.
class ComposeCityAssets : public ComposeSceneTest {
 protected:
  // Each kind of asset is told by its image's name: the walls' file name, "__unit__" or
  // "__icon__". Pictures 8, 9 and 10 are then tied to the assets numbered 50, 51 and 52, so a
  // scene can draw them by picture number.
  void SetUp() override {
    ComposeSceneTest::SetUp();
    const int32_t walls_image = pack.add_solid(32, 32, 0xFF8899AAu);
    pack.set_image_name(walls_image, "gfx/town__city__city_walls.png");
    walls = pack.add_asset(50, walls_image, 0, 0, 32, 32);
    const int32_t unit_image = pack.add_solid(16, 16, 0xFF112233u);
    pack.set_image_name(unit_image, "gfx/__unit__settlers.png");
    unit = pack.add_asset(51, unit_image, 0, 0, 16, 16);
    const int32_t icon_image = pack.add_solid(8, 8, 0xFF445566u);
    pack.set_image_name(icon_image, "gfx/__icon__food.png");
    icon = pack.add_asset(52, icon_image, 0, 0, 8, 8);
    pack.set_prov_picture(8, 50, 32, 32);
    pack.set_prov_picture(9, 51, 16, 16);
    pack.set_prov_picture(10, 52, 8, 8);
    pack.install();
  }
  // Sets the window's state directly, without the game's globals. The walls asset is derived from
  // that state, so it must be looked up again after each change of the window.
  void open_window(W16Rect r) {
    compose_self().city_window.shown = 1;
    compose_self().city_window.region.count = 1;
    compose_self().city_window.region.rects[0] = r;
    compose_city_walls_find();
  }
  // These keep what add_asset() returned, which is what the compositor's functions take, and not
  // the numbers 50 to 52.
  int32_t walls = 0, unit = 0, icon = 0;
};

}  // namespace

TEST_F(ComposeCityAssets, WallsBehindAUnitOfTheCityWindowAreHidden) {
  ComposeScene scene(320, 240);
  // The walls' centre is (116, 116), inside the unit drawn next. The second walls have theirs at
  // (216, 116), where no picture lies.
  scene.picture(8, Rect{100, 100, 132, 132}, 20);
  scene.picture(9, Rect{112, 112, 128, 128}, 40);  // a unit over the walls' centre
  scene.picture(8, Rect{200, 100, 232, 132}, 20);  // walls with nothing at their centre
  scene.frame();
  EXPECT_EQ(compose_self().walls_asset.load(), -1) << "no city window";
  open_window(W16Rect{90, 90, 250, 150});
  EXPECT_EQ(compose_self().walls_asset.load(), walls);
  // The pixel (105, 103) shows the walls, since the unit begins at 112. This lets the test start
  // at a visible wall pixel and find the unit's tag at the centre.
  const uint32_t walls_tag = scene.tags()[103 * 320 + 105], unit_tag = scene.tags()[116 * 320 + 116];
  EXPECT_EQ(compose_asset_centre_tag(pack.state(), walls, walls_tag, 105, 103), unit_tag);
  EXPECT_EQ(compose_unit_in_citywin(pack.state(), 105, 103, unit_tag), 1);
  EXPECT_EQ(compose_unit_in_citywin(pack.state(), 105, 103, walls_tag), 0) << "walls are no unit";
  EXPECT_EQ(compose_unit_in_citywin(pack.state(), 60, 103, unit_tag), 0) << "outside the window's region";

  ComposePixel px = compose_scene_pixel(105, 103);
  int32_t drawn = 0, mode = 0;
  // Colour 0 with drawn set to 1 means that the walls are handled and leave nothing visible, which
  // differs from a tag that could not be drawn.
  EXPECT_EQ(compose_tag_colour(pack.state(), walls_tag, &px, &drawn, &mode), 0u);
  EXPECT_EQ(drawn, 1) << "drawn fully transparent";
  px.game_x = 205;
  const uint32_t bare = compose_tag_colour(pack.state(), scene.tags()[103 * 320 + 205], &px, &drawn, &mode);
  EXPECT_EQ(bare, 0xFF8899AAu) << "walls with no unit at their centre are drawn";

  // Closing the window is not enough by itself: the lookup has to run again before the walls asset
  // returns to -1.
  compose_self().city_window = ComposeCityWindow{};
  compose_city_walls_find();
  EXPECT_EQ(compose_self().walls_asset.load(), -1) << "the walls follow the window";
}

TEST_F(ComposeCityAssets, IconsOfTheBoxKeepTheirScale) {
  compose_self().city_box.shown = 1;
  compose_self().city_box.x = 100;
  compose_self().city_box.y = 60;
  compose_self().city_box.region.count = 1;
  compose_self().city_box.region.rects[0] = W16Rect{100, 60, 220, 180};
  // The point is 50 and 40 pixels into the box, in square (2, 1), which belongs to it. A unit
  // there takes the box's scale.
  EXPECT_EQ(compose_citybox_scaled(pack.state(), unit, 150, 100), 1);
  EXPECT_EQ(compose_citybox_scaled(pack.state(), icon, 150, 100), 0) << "an icon is drawn at the screen's scale";
  EXPECT_EQ(compose_citybox_scaled(pack.state(), unit, 105, 65), 0) << "a corner square";
  compose_self().city_box = ComposeCityBox{};
}

TEST_F(ComposeCityAssets, TheBoxsEdgeSeparatesTheColourJustOutsideARectangle) {
  ComposeScene scene(320, 240);
  scene.fill(Rect{0, 0, 100, 240}, 11);
  scene.fill(Rect{100, 0, 320, 240}, 12);
  scene.frame();
  compose_self().city_box.shown = 1;
  compose_self().city_box.x = 100;
  compose_self().city_box.y = 60;
  // The rectangle's left edge is 1 pixel away, the bottom 4 and the top 5. Just outside the left
  // edge is column 99, where colour 11 lies but the box does not. The bottom edge is the next
  // nearest, and the pixel below it has colour 12.
  ComposePixel px = compose_scene_pixel(101, 100);
  // The left edge is nearest, but it lies outside the box the pixel is in: the bottom one answers.
  const Rect r{100, 95, 110, 105};
  uint32_t out = 0;
  ASSERT_EQ(compose_edge_colour(pack.state(), &px, &r, &out), 1);
  EXPECT_EQ(out, 0x0CF354u) << "colour 12";
  // With the box gone, the same call on the same pixel goes back to the nearest edge, the left
  // one.
  compose_self().city_box = ComposeCityBox{};
  ASSERT_EQ(compose_edge_colour(pack.state(), &px, &r, &out), 1);
  EXPECT_EQ(out, 0x0BF44Du) << "colour 11 without a box";
}

TEST_F(ComposeCityAssets, TheBoxShowsTheTerrainAndTheGroundUnderItsIcons) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return PackFake::terrain_cell_colour(c, r);
  });
  pack.install();
  // Every square of the world gets the same terrain, so the colours do not depend on which squares
  // the box shows.
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, 0, 3);
  zoom.install_labels();
  const int32_t c = zoom.add_city(20, 15, "Ankh");
  zoom.set_label(c, 1, 40);
  // The box's terrain goes through the city's slot, so the table must be built before any box
  // pixel is asked for.
  compose_cities_build();
  ComposeScene scene(320, 240);
  scene.picture(10, Rect{150, 100, 158, 108}, 20);  // an icon in the box
  scene.picture(9, Rect{170, 100, 186, 116}, 40);   // a unit in the box
  scene.frame();
  // The box is set up by hand to match the city at (20, 15): shown, placed at (100, 60), its first
  // square being (18, 13).
  compose_self().city_box = ComposeCityBox{1, 100, 60, 18, 13, {}};
  compose_self().city_box.region.count = 1;
  compose_self().city_box.region.rects[0] = W16Rect{100, 60, 220, 180};
  uint32_t colour = 0, terrain = 0;
  ComposePixel px = compose_scene_pixel(152, 102);
  ASSERT_EQ(compose_citybox_terrain(pack.state(), &px, &terrain), 1);
  // The terrain colour comes with an empty top byte, so it can be compared with other colours
  // without masking.
  EXPECT_EQ(terrain >> 24, 0u);
  EXPECT_EQ(compose_citybox_icon(pack.state(), scene.tags()[102 * 320 + 152], &px, &colour), 1);
  EXPECT_EQ(colour, terrain) << "nothing else is placed under the icon";
  px = compose_scene_pixel(172, 102);
  // The function answers for icons alone. For the unit it returns 0 and leaves the drawing to
  // others.
  EXPECT_EQ(compose_citybox_icon(pack.state(), scene.tags()[102 * 320 + 172], &px, &colour), 0) << "a unit";
  px = compose_scene_pixel(105, 65);
  EXPECT_EQ(compose_citybox_terrain(pack.state(), &px, &terrain), 0) << "a corner square";
  compose_self().city_box = ComposeCityBox{};
}

// A translucent icon of the box, composed by the band composer: its pixels lie over the box's pack
// terrain (the ground under the icon), not over the game's own picture of the box.
TEST_F(ComposeCityAssets, TheBandComposesATranslucentIconOverTheBoxTerrain) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return PackFake::terrain_cell_colour(c, r);
  });
  // The alpha of 0x80 lets the ground show through, so the composed pixel reveals what was placed
  // under the icon.
  const int32_t glass_image = pack.add_solid(8, 8, 0x80445566u);
  pack.set_image_name(glass_image, "gfx/__icon__trade.png");
  pack.add_asset(53, glass_image, 0, 0, 8, 8);
  pack.set_prov_picture(11, 53, 8, 8);
  pack.install();
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, 0, 3);
  zoom.install_labels();
  const int32_t c = zoom.add_city(20, 15, "Ankh");
  zoom.set_label(c, 1, 40);
  compose_cities_build();
  ComposeScene scene(320, 240);
  scene.picture(11, Rect{150, 100, 158, 108}, 20);
  scene.frame();
  compose_self().city_box = ComposeCityBox{1, 100, 60, 18, 13, {}};
  compose_self().city_box.region.count = 1;
  compose_self().city_box.region.rects[0] = W16Rect{100, 60, 220, 180};
  // View and frame have the same size as the scene, so the pixel (152, 102) of the game is found
  // at the same place in the composed frame.
  const ViewMapping view = compose_test_view(320, 240, 320, 240);
  ComposeSceneTarget t(scene, view, 320, 240);
  compose_scene_whole(t, view);
  ComposePixel px = compose_scene_pixel(152, 102);
  uint32_t terrain = 0;
  ASSERT_EQ(compose_citybox_terrain(pack.state(), &px, &terrain), 1);
  // If the terrain happened to equal the game's own colour, the blend would be the same over
  // either, and the test would prove nothing.
  ASSERT_NE(terrain & 0xFFFFFFu, px.game_colour) << "the box terrain is not the game's colour";
  uint32_t want = 0;
  // Blends blue, green and red one after another: the icon counts 128 of 255, the ground the
  // remaining 127, and 127 is added for rounding. Over a ground channel of 0, the icon's 0x66
  // gives (102 * 128 + 127) / 255 = 51.
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const uint32_t b = terrain >> shift & 0xFF, s = 0x445566u >> shift & 0xFF;
    want |= ((b * 127 + s * 128 + 127) / 255) << shift;
  }
  EXPECT_EQ(t.frame[102 * 320 + 152], want);
  compose_self().city_box = ComposeCityBox{};
}
