// The city screen scene in both editions over a fake game and the zoom fake's world: following
// ProcessCity and the calls inside it, the gather's checks and figures, the page's panels, the
// blink phases of each edition, and the input with its selection modes and the scrolling sell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_city.h"
#include "m68/scenes/m68_production.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"
#include "support/zoom_fake.h"

namespace {

constexpr uint16_t kCityWindow = 0x200, kCityScrollDown = 0x201, kCityScrollUp = 0x202;
constexpr int32_t kCityX = 40, kCityY = 20, kCityOwner = 1;
constexpr FarPtr kCityListWords = vm_far(0x1260, 0x0400);
constexpr int16_t kRadius[21][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                    {-1, -1}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},  {1, 2},
                                    {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}, {0, 0}};

int32_t city_kind = 2, city_scene = 7;
uint64_t city_clock = 0;
int32_t city_active_kind() { return city_kind; }
uint64_t city_now(const M68Edition*) { return city_clock; }
int32_t city_shown_scene(const M68Edition*) { return city_scene; }

class CityTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  ZoomFake zoom;
  std::unique_ptr<M68OpenedSource> opened;
  M68CityModule* city = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  std::vector<uint8_t> types = std::vector<uint8_t>(28 * 22, 0);
  std::vector<uint8_t> rec = std::vector<uint8_t>(28, 0);
  InputEvent out[16] = {};

  void SetUp() override {
    city_kind = atari() ? 3 : 2;
    city_scene = 7;
    city_clock = 0;
    m68_screen_host = M68ScreenHost{city_active_kind, city_now, city_shown_scene};
    opened = std::make_unique<M68OpenedSource>(GetParam(), m68_edition_with_strings(atari(), m68_production_strings()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);  // as the presentation's init does
    city = static_cast<M68CityModule*>(host_calloc(sizeof(M68CityModule)));
    ASSERT_EQ(m68_city_init(edition(), city, opened->source), 1);
    zoom.install_world();
    zoom.snapshot.human_player = kCityOwner;
    zoom.snapshot.unit_types = types.data();
    for (size_t u = 0; u < 8 * 128; ++u) zoom.units[12 * u + 3] = 255;
    std::fill(zoom.seen.begin(), zoom.seen.end(), 0xFF);
    for (int32_t t = 0; t < 28; ++t) put_type(t, 6, 30);    // cost 30
    for (int32_t t = 1; t < 26; ++t) put_type(t, 4, 2);     // attack 2
    zoom.add_city(kCityX, kCityY, "Rome");
    game.window(kCityWindow, "DIALOG");
    game.windows[kCityWindow].client_rect = W16Rect{0, 0, 512, 320};
    game.regions[kCityWindow] = W16Rect{0, 0, 512, 320};
    game.active = kCityWindow;
    make_city(4);
    for (uint32_t i = 0; i < 54; ++i) game.bytes[gg::g_unhappyOverflow.base() + i] = 0;
    put_name(gg::g_cityNames.base(), "Rome");
    put16(gg::g_currentCity.base(), 0);
    put16(gg::g_government.base() + 2 * kCityOwner, 1);
    put16(gg::g_gameRuleFlags.base(), 0);
    put16(gg::g_cityInfoPanelMode.base(), 0);
    put16(gg::g_difficultyLevel.base(), 4);
    put16(gg::g_gameYear.base(), 100);
    for (int32_t n = 0; n < 8; ++n) {
      put16(gg::g_qorRank.base() + 2 * n, 0);
      put16(gg::g_capitalX.base() + 2 * n, kCityX);
      put16(gg::g_qorUnitCount.base() + 2 * n, 10);
      for (int32_t w = 0; w < 5; ++w) put16(gg::g_qorKnownAdvances.base() + 10 * n + 2 * w, 0);
    }
    for (int32_t i = 0; i <= 45; ++i) put16(gg::g_improvementTypes.base() + 6 * i, 60);
    for (int32_t w = 0; w < 22; ++w) {
      put16(gg::g_wonderCities.base() + 2 * w, 0xFFFF);
      put16(gg::g_wonderObsoleteAdvance.base() + 2 * w, 127);
    }
    put16(gg::g_spaceshipFlags.base(), 0);
    for (int32_t k = 0; k < 21; ++k) {
      put16(gg::g_cityRadiusDX.base() + 2 * k, static_cast<uint16_t>(kRadius[k][0]));
      put16(gg::g_cityRadiusDY.base() + 2 * k, static_cast<uint16_t>(kRadius[k][1]));
    }
    figures(2, 1, 0, 4, 3, 5);
  }
  void TearDown() override {
    m68_city_release(city);
    host_free(city);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_screen_host = saved_host;
  }
  M68CityState& st() { return city->state; }
  M68CityData& data() { return city->scene.data; }
  void put_type(int32_t t, int32_t word, int16_t v) {
    types[static_cast<size_t>(22 * t + 2 * word)] = static_cast<uint8_t>(v);
    types[static_cast<size_t>(22 * t + 2 * word + 1)] = static_cast<uint8_t>(v >> 8);
  }
  void put16(FarPtr at, uint16_t v) {
    game.words[at] = v;
    game.bytes[at] = static_cast<uint8_t>(v);
    game.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put_name(FarPtr at, const std::string& name) {
    for (uint32_t i = 0; i < 32; ++i) game.bytes[at + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
  }
  // The city record in the game and in the snapshot: worked squares 0, 1 and the centre.
  void make_city(int32_t size, int32_t production = 1, uint32_t improvements = 0) {
    std::fill(rec.begin(), rec.end(), 0);
    for (int32_t i = 0; i < 4; ++i) rec[static_cast<size_t>(i)] = static_cast<uint8_t>(improvements >> (8 * i));
    rec[4] = kCityX, rec[5] = kCityY, rec[7] = static_cast<uint8_t>(size), rec[9] = static_cast<uint8_t>(production);
    rec[11] = kCityOwner;
    rec[12] = 7, rec[14] = 12;
    const uint32_t worked = 1u | 2u | 1u << 20;
    for (int32_t i = 0; i < 4; ++i) rec[static_cast<size_t>(16 + i)] = static_cast<uint8_t>(worked >> (8 * i));
    rec[23] = rec[24] = rec[25] = rec[26] = rec[27] = 255;
    store_city();
  }
  void store_city() {
    for (uint32_t i = 0; i < 28; ++i) game.bytes[gg::g_cities.base() + i] = rec[i];
    zoom.cities[0] = rec;
  }
  void figures(int32_t happy, int32_t unhappy, int32_t overflow, int32_t food, int32_t shields, int32_t trade) {
    put16(gg::g_cityHappyCount.base(), static_cast<uint16_t>(happy));
    put16(gg::g_cityUnhappyCount.base(), static_cast<uint16_t>(unhappy));
    put16(gg::g_unhappyOverflow.base(), static_cast<uint16_t>(overflow));
    put16(gg::g_cityYields.base(), static_cast<uint16_t>(food));
    put16(gg::g_cityShieldTotal.base(), static_cast<uint16_t>(shields));
    put16(gg::g_cityTrade.base(), static_cast<uint16_t>(trade));
    for (const GameGlobal* g : {&gg::g_cityLuxury, &gg::g_cityTax, &gg::g_cityScience, &gg::g_cityShieldSupport,
                                &gg::g_cityCorruption, &gg::g_citySupportedSettlers, &gg::g_cityMilitaryUnitsAway,
                                &gg::g_cityPopPollutionFactor, &gg::g_cityShieldPollutionDivisor})
      put16(g->base(), 1);
  }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, uint64_t us = 0) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = us;
    m68_city_on_call(city, &e, nullptr);
  }
  void yields(int32_t square, int16_t food, int16_t shields, int16_t trade, int32_t kinds = 3) {
    call(22, 1, 0x10300000, {0, static_cast<uint16_t>(square), 1});
    const int16_t v[3] = {food, shields, trade};
    for (int32_t k = 0; k < kinds; ++k) {
      game.ax = static_cast<uint16_t>(v[k]);
      call(23, 2, 0x10300000, {0, 0, static_cast<uint16_t>(k)});
    }
    call(22, 2, 0x10300000);
  }
  void rows(int32_t count) {
    static constexpr uint32_t kSites[5] = {0x1030381A, 0x1030386E, 0x10303AD6, 0x10303DA3, 0x10303EC0};
    for (int32_t r = 0; r < count; ++r) call(24, 2, kSites[r], {0});
  }
  void copy() { call(93, 2, 0x1030571A, {0x0070, 0x1260}, city_clock); }
  // Opens the screen, records the worked squares' yields and the game's copy.
  void open(int32_t happy_rows = 5) {
    call(21, 1, 0x10000000, {0, 1});
    WindowEvent created = m68_dialog_created(kCityWindow, 148);
    m68_city_on_message(city, &created);
    call(71, 2, 0x103000F8);
    rows(happy_rows);
    yields(0, 2, 1, 0);
    yields(1, 0, 0, 0);
    yields(20, 2, 1, 1);
    copy();
  }
  // The game's improvement list as DrawCityImprovementList drew it: first shown, the building numbers - 1.
  void game_list(int32_t first, std::vector<int32_t> buildings) {
    put16(kCityListWords, static_cast<uint16_t>(first));
    put16(kCityListWords + 2, static_cast<uint16_t>(buildings.size()));
    for (size_t i = 0; i < buildings.size(); ++i)
      put16(kCityListWords + 4 + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(buildings[i]));
    call(28, 2, 0x10300000, {0, 0x0400, 0x1260, 0x0402, 0x1260, 0x0404, 0x1260});
  }
  uint8_t tag() const { return atari() ? 6 : 5; }
  InputEvent key(uint16_t vk, uint16_t character = 0, uint16_t kind = kInputKeyDown) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.character = character != 0 ? static_cast<uint16_t>(0x8000 | character) : 0;
    e.target = tag();
    return e;
  }
  InputEvent press(int32_t x, int32_t y, uint16_t kind = kInputLeftDown) const {
    InputEvent e{};
    e.kind = kind, e.x = static_cast<int16_t>(x), e.y = static_cast<int16_t>(y), e.target = tag();
    return e;
  }
  int32_t in(const InputEvent& e) {
    std::memset(out, 0, sizeof out);
    const int32_t n = m68_city_input(city, &e, out, 16);
    // Every press here is let go at once, so that the next one counts.
    InputEvent up = e;
    up.kind = e.kind == kInputKeyDown ? kInputKeyUp : e.kind == kInputRightDown ? kInputRightUp : kInputLeftUp;
    InputEvent spare[4];
    if (e.kind == kInputKeyDown || e.kind == kInputLeftDown || e.kind == kInputRightDown)
      m68_city_input(city, &up, spare, 4);
    return n;
  }
  // The one character an input wrote, -1 when it wrote anything else.
  int32_t written_char(int32_t n) const { return n == 1 && out[0].kind == kInputChar ? out[0].character & 0xFF : -1; }
  // Whether drawing picture cell (sx, sy, w, h) of sheet at (x, y) over the page changes nothing there.
  bool shows(const M68Picture* sheet, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
    M68Canvas& page = city->scene.page;
    std::vector<uint8_t> before(page.pixels, page.pixels + 320 * 200);
    m68_canvas_blit_picture(&page, sheet, static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(w),
                            static_cast<int16_t>(h), static_cast<int16_t>(x), static_cast<int16_t>(y), 2);
    const bool same = std::memcmp(before.data(), page.pixels, before.size()) == 0;
    std::memcpy(page.pixels, before.data(), before.size());
    return same;
  }
  bool icon(int32_t k, int32_t x, int32_t y) {
    return shows(city->scene.art.sp257, 129 + 8 * (k % 4), 33 + 8 * (k / 4), 7, 7, x, y);
  }
  bool citizen(int32_t strip, int32_t x, int32_t y) { return shows(city->scene.art.sp257, strip, 128, 8, 16, x, y); }
  void redraw() { m68_city_draw(&city->scene.page, &city->scene.art, zoom_routines.world_snapshot(), &data()); }
};

TEST_P(CityTest, FollowingTheGameGathersTheCityAtItsCopy) {
  open();
  ASSERT_EQ(st().drawn, 1);
  EXPECT_EQ(st().window, kCityWindow);
  EXPECT_EQ(st().waiting, 0);
  EXPECT_STREQ(data().heading, "ROME (Pop:100,000)");
  EXPECT_EQ(data().square_yields[0][0], 2);
  EXPECT_EQ(data().food_upkeep, 2 * 4 + 1);
  EXPECT_EQ(data().production_cost, 30);
  EXPECT_EQ(data().box_scale, 10) << "the viewer's own city";
  EXPECT_EQ(m68_city_update(city, 0), 1);
  // The game recomputing inside the open screen hides it until its next copy.
  call(21, 1, 0x10300000, {0, 0});
  EXPECT_EQ(st().drawn, 0);
  copy();
  EXPECT_EQ(st().drawn, 0) << "no gather while nested";
  call(21, 2, 0);
  copy();
  EXPECT_EQ(st().drawn, 1);
  // Another window active: not shown; the outermost exit closes the screen.
  game.active = 0x999;
  EXPECT_EQ(m68_city_update(city, 0), 0);
  game.active = kCityWindow;
  call(21, 2, 0);
  EXPECT_EQ(st().active, 0);
  EXPECT_EQ(m68_city_update(city, 0), 0);

  // Size 20: the long form of the population.
  make_city(20);
  figures(10, 5, 0, 20, 10, 10);
  open();
  ASSERT_EQ(st().drawn, 1);
  EXPECT_STREQ(data().heading, "ROME (Pop:2,100,000)");
  call(21, 2, 0);
  make_city(14);
  figures(7, 5, 0, 14, 10, 10);
  open();
  ASSERT_EQ(st().drawn, 1);
  EXPECT_STREQ(data().heading, "ROME (Pop:1,050,000)");
}

TEST_P(CityTest, TheGatherFailsOnWhatItCannotShow) {
  // HAPPY chosen while fewer than five rows were recorded.
  put16(gg::g_cityInfoPanelMode.base(), 1);
  open(4);
  EXPECT_EQ(st().drawn, 0);
  rows(5);
  copy();
  EXPECT_EQ(st().drawn, 1);
  put16(gg::g_cityInfoPanelMode.base(), 0);
  call(21, 2, 0);
  // A worked square whose shields were not recorded.
  call(21, 1, 0x10000000, {0, 1});
  yields(0, 2, 1, 0);
  yields(1, 1, 1, 0, 2);
  yields(20, 2, 1, 1);
  copy();
  EXPECT_EQ(st().drawn, 0);
  call(21, 2, 0);
  // Figures out of range, and the current city another one.
  put16(gg::g_cityTrade.base(), 1000);
  open();
  EXPECT_EQ(st().drawn, 0);
  call(21, 2, 0);
  put16(gg::g_cityTrade.base(), 5);
  put16(gg::g_currentCity.base(), 3);
  open();
  EXPECT_EQ(st().drawn, 0);
}

TEST_P(CityTest, BoxScaleHomeNamesAndBlockedProduction) {
  struct Scale {
    int32_t owner, rank, year, want;
  } scales[] = {{kCityOwner, 7, 100, 10}, {3, 7, 100, 6}, {3, 7, 0xFFFF, 8}, {3, 0, 100, 8}};
  for (const Scale& c : scales) {
    rec[11] = static_cast<uint8_t>(c.owner);
    store_city();
    put16(gg::g_government.base() + 2 * c.owner, 1);
    put16(gg::g_qorRank.base() + 2 * kCityOwner, static_cast<uint16_t>(c.rank));
    put16(gg::g_gameYear.base(), static_cast<uint16_t>(c.year));
    open();
    ASSERT_EQ(st().drawn, 1);
    EXPECT_EQ(data().box_scale, c.want) << c.owner << " " << c.rank << " " << c.year;
    call(21, 2, 0);
  }
  rec[11] = kCityOwner;
  store_city();

  // Units on the square: a home of two letters whole, a longer one cut, none.
  zoom.add_city(10, 10, "Ur");
  zoom.add_city(12, 10, "Thebes");
  zoom.cities[1][11] = zoom.cities[2][11] = kCityOwner;
  zoom.cities[1][6] = zoom.cities[2][6] = 255;
  zoom.add_unit(kCityOwner, 0, kCityX, kCityY, 2)[11] = 1;
  zoom.add_unit(kCityOwner, 1, kCityX, kCityY, 2)[11] = 2;
  zoom.add_unit(kCityOwner, 2, kCityX, kCityY, 2)[11] = 200;
  open();
  ASSERT_EQ(data().present_count, 3);
  EXPECT_STREQ(data().present[0].home_name, "Ur");
  EXPECT_STREQ(data().present[1].home_name, "The.");
  EXPECT_STREQ(data().present[2].home_name, "NONE");
  call(21, 2, 0);

  struct Blocked {
    const char* what;
    int32_t production;
    uint32_t improvements;
    uint16_t wonder_city, spaceship, units;
    int32_t want;
  } blocked[] = {
      {"a unit", 1, 0, 0xFFFF, 0, 10, 0},
      {"a unit at 127 units", 1, 0, 0xFFFF, 0, 127, 1},
      {"an improvement absent", -5, 0, 0xFFFF, 0, 10, 0},
      {"an improvement present", -5, 1u << 4, 0xFFFF, 0, 10, 1},
      {"a part without the bit", -22, 0, 0xFFFF, 0, 10, 0},
      {"a part with the bit", -22, 0, 0xFFFF, 1 << kCityOwner, 10, 1},
      {"a wonder nobody built", -26, 0, 0xFFFF, 0, 10, 0},
      {"a wonder built elsewhere", -26, 0, 5, 0, 10, 1},
  };
  for (const Blocked& c : blocked) {
    make_city(4, c.production, c.improvements);
    put16(gg::g_wonderCities.base() + 4, c.wonder_city);
    put16(gg::g_spaceshipFlags.base(), c.spaceship);
    put16(gg::g_qorUnitCount.base() + 2 * kCityOwner, c.units);
    open();
    ASSERT_EQ(st().drawn, 1) << c.what;
    EXPECT_EQ(data().blocked, c.want) << c.what;
    call(21, 2, 0);
  }
}

TEST_P(CityTest, TheGamesRulesForSupportTradePollutionAndContent) {
  // Size 2 under government 1: the third unit the city supports costs a shield, settlers a food.
  make_city(2, 1, 1u << 13 | 1u << 10 | 1u << 3);
  rec[10] = 12;  // trade
  rec[23] = 1;   // a route to city 1
  store_city();
  figures(1, 1, 0, 4, 50, 5);
  put16(gg::g_cityPopPollutionFactor.base(), 10);
  put16(gg::g_cityShieldPollutionDivisor.base(), 2);
  put16(gg::g_qorKnownAdvances.base() + 10 * kCityOwner + 2, 1 << 13);  // advance 29
  zoom.add_city(kCityX + 5, kCityY, "Veii");
  zoom.cities[1][10] = 20;
  zoom.cities[1][11] = 3;
  zoom.add_unit(kCityOwner, 0, kCityX, kCityY, 1)[11] = 0;
  zoom.units[12 * (128 * kCityOwner + 0) + 10] = 1;  // stacked with unit 1
  zoom.add_unit(kCityOwner, 1, kCityX + 1, kCityY, 2)[11] = 0;
  zoom.units[12 * (128 * kCityOwner + 1) + 1] = kCityX;  // on the city square too, not shown there
  zoom.units[12 * (128 * kCityOwner + 1) + 10] = 0;
  zoom.add_unit(kCityOwner, 2, kCityX + 2, kCityY, 1)[11] = 0;
  zoom.add_unit(kCityOwner, 3, kCityX + 2, kCityY, 0)[11] = 0;
  open();
  ASSERT_EQ(st().drawn, 1);
  ASSERT_EQ(data().supported_count, 4);
  const uint8_t shields[4] = {0, 0, 1, 1}, food[4] = {0, 0, 0, 1};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(data().supported[i].shield_mark, shields[i]) << i;
    EXPECT_EQ(data().supported[i].food_mark, food[i]) << i;
    EXPECT_EQ(data().supported[i].unhappy_mark, 0) << i;
  }
  EXPECT_STREQ(data().trade_texts[0], "Veii:+4} ") << "(12 + 20 + 4) / 8 with another owner";
  EXPECT_EQ(data().partner_x[0], kCityX + 5);
  EXPECT_EQ(data().pollution, 10 * 2 / 4 + 50 / 2 - 20);
  ASSERT_EQ(data().content_count, 3);
  EXPECT_EQ(data().content_buildings[0], 14);
  EXPECT_EQ(data().content_buildings[1], 11);
  EXPECT_EQ(data().content_buildings[2], 4);
  ASSERT_EQ(data().martial_count, 2) << "both of the owner's units on the square can attack";
  EXPECT_EQ(data().martial_kinds[0], 1);
  EXPECT_EQ(data().martial_kinds[1], 2);
  call(21, 2, 0);
  // Government 4: units that can attack away from the city make citizens unhappy, as do those away.
  put16(gg::g_government.base() + 2 * kCityOwner, 4);
  zoom.cities[1][11] = kCityOwner;
  open();
  ASSERT_EQ(st().drawn, 1);
  EXPECT_STREQ(data().trade_texts[0], "Veii:+2} ") << "divided by 16 with the same owner";
  EXPECT_EQ(data().military_unhappy, 1);
  EXPECT_EQ(data().martial_count, 0);
  EXPECT_EQ(data().supported[0].unhappy_mark, 0) << "on the city square";
  EXPECT_EQ(data().supported[2].unhappy_mark, 1) << "away";
  EXPECT_EQ(data().supported[3].unhappy_mark, 0) << "settlers";
  EXPECT_EQ(data().supported[3].food_mark, 2);
}

TEST_P(CityTest, ClosingCancelsASellAndOpeningKeepsTheLatches) {
  open();
  st().pending_sell = 3;
  WindowEvent destroyed = m68_window_event(kWinEvDestroyed, kCityWindow);
  m68_city_on_message(city, &destroyed);
  EXPECT_EQ(st().pending_sell, -1);
  EXPECT_EQ(st().drawn, 0);
  call(21, 2, 0);
  st().key_latch[13] = 1;
  st().button_latch = 2;
  st().mode = 'p';
  open();
  EXPECT_EQ(st().key_latch[13], 1);
  EXPECT_EQ(st().button_latch, 2);
  EXPECT_EQ(st().mode, 0);
  InputEvent release = key(13, 0, kInputKeyUp);
  EXPECT_EQ(m68_city_wants_input(city, &release), 1);
}

TEST_P(CityTest, ThePanelsDrawWhereTheirFiguresSay) {
  const M68Picture* sp257 = city->scene.art.sp257;
  ASSERT_NE(sp257, nullptr);
  open();
  ASSERT_EQ(st().drawn, 1);
  // Citizens at most 7 apart (size 20), 7 at size 25, 4 at 40: all of them happy, the last one on top.
  for (const auto& [size, step] : {std::pair{20, 7}, std::pair{25, 7}, std::pair{40, 4}}) {
    data().size = size;
    data().happy = size, data().unhappy = data().specialists = 0;
    redraw();
    const int32_t strip = 8 * ((size - 1) & 1);
    EXPECT_TRUE(citizen(strip, 8 + step * (size - 1), 8)) << size;
    EXPECT_FALSE(citizen(strip, 9 + step * (size - 1), 8)) << size;
  }
  call(21, 2, 0);
  open();
  ASSERT_EQ(st().drawn, 1);
  // A worked square making nothing shows the unhappy mark at its centre (square 1 at dx 1, dy -1).
  EXPECT_TRUE(icon(5, 160 + 16 + 5, 56 - 16 + 5));
  EXPECT_FALSE(icon(5, 160 + 5, 56 - 16 + 5));
  // Shields past the cost keep going below the box: stock 330 of cost 30 at scale 10 is 4
  // columns a row (e = 4), the last icon at row 8, under the box's 65 rows from 116.
  data().shield_stock = 330;
  redraw();
  EXPECT_TRUE(icon(1, 232 + (329 % 40) * 8 / 4, 117 + 8 * (329 / 40)));
  EXPECT_GE(117 + 8 * (329 / 40), 116 + 29 / 4 * 8 + 9);
  // Food icons stop at (size + 1) x scale.
  data().food_stock = 80;
  redraw();
  const int32_t last = 5 * 10 - 1;
  EXPECT_TRUE(icon(0, 4 + 8 * (last % 5), 116 + 8 * (last / 5)));
  EXPECT_FALSE(icon(0, 4 + 8 * ((last + 1) % 5), 116 + 8 * ((last + 1) / 5)));
  // Pollution: 1 spaced 8, 50 spaced 2, above 99 spaced 1.
  for (const auto& [pollution, step] : {std::pair{2, 8}, std::pair{50, 2}, std::pair{150, 1}}) {
    data().pollution = pollution;
    redraw();
    EXPECT_TRUE(shows(sp257, 48, 32, 16, 16, 98 + step * (pollution - 1), 161 + ((pollution - 1) & 1)))
        << pollution;
    EXPECT_FALSE(shows(sp257, 48, 32, 16, 16, 99 + step * (pollution - 1), 161 + ((pollution - 1) & 1)))
        << pollution;
  }
  // 15 list entries draw 14 rows and MORE; 14 none.
  for (const auto& [count, more] : {std::pair{15, true}, std::pair{14, false}}) {
    data().list_count = count;
    for (int32_t e = 0; e < count; ++e) {
      data().list[e].number = static_cast<uint8_t>(1 + e % 20);
      data().list[e].wonder = 0;
      std::snprintf(data().list[e].name, 64, "B");
    }
    redraw();
    const uint8_t* px = city->scene.page.pixels;
    EXPECT_EQ(px[89 * 320 + 288] == 9 && px[88 * 320 + 300] == 7 && px[92 * 320 + 315] == 1, more) << count;
  }
}

TEST_P(CityTest, TheBlinkPhasesOfEachEdition) {
  make_city(4, -5, 1u << 4);  // blocked: the improvement is present
  open();
  ASSERT_EQ(data().blocked, 1);
  auto change_button = [&](uint64_t now) {
    m68_city_update(city, now);
    return city->scene.screen.pixels[107 * 320 + 240] == 14 ? 1 : 0;
  };
  // The Amiga counts 220 ms from 0; the Atari ST 200 ms from the gather (at 0 here), its phase inverted.
  struct Case {
    uint64_t now;
    int32_t amiga, atari;
  } cases[] = {{0, 0, 1}, {210000, 0, 0}, {230000, 1, 0}, {410000, 1, 1}, {450000, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(change_button(c.now), atari() ? c.atari : c.amiga) << c.now;
  // The selection blinks from its start.
  st().mode = 'p', st().cursor = 12, st().selection_start = 1000000;
  auto outline = [&](uint64_t now) {
    m68_city_update(city, now);
    return city->scene.screen.pixels[56 * 320 + 160] == 15 ? 1 : 0;
  };
  EXPECT_EQ(outline(1000000), atari() ? 1 : 0);
  EXPECT_EQ(outline(1250000), atari() ? 0 : 1);
}

TEST_P(CityTest, KeysAndClicksBecomeTheGamesOwn) {
  make_city(6);
  rec[19] = static_cast<uint8_t>(2 << 2);  // two specialists
  store_city();
  figures(2, 1, 0, 4, 3, 5);
  zoom.add_unit(kCityOwner, 0, kCityX, kCityY, 2)[11] = 0;
  open();
  ASSERT_EQ(st().drawn, 1);
  struct Case {
    const char* what;
    InputEvent event;
    int32_t want;  // the character written, 0 nothing, -2 a click
  } cases[] = {
      {"a letter outside the list", key('X', 'x'), 27},
      {"a function key", key(112), 0},
      {"EXIT", press(300, 194), 27},
      {"an unlisted click", press(10, 150), 27},
      {"BUY", press(300, 110), 'b'},
      {"the HAPPY tab", press(140, 110), 'h'},
      {"RENAME", press(240, 195), 'r'},
      {"a right click on CHANGE", press(240, 110, kInputRightDown), 'a'},
      {"a right click elsewhere", press(100, 50, kInputRightDown), 27},
      {"the second specialist", press(56, 10), '2'},
      {"a worker", press(20, 10), '#'},
      {"a square of the map", press(176, 40), -2},
  };
  for (const Case& c : cases) {
    const int32_t n = in(c.event);
    if (c.want == -2) {
      EXPECT_EQ(n, 3) << c.what;
    } else if (c.want == 0) {
      EXPECT_EQ(n, 0) << c.what;
    } else {
      EXPECT_EQ(written_char(n), c.want) << c.what;
    }
  }
  // Enter in mode 'a' clicks the first row's unit at its game point.
  EXPECT_EQ(in(key('A', 'a')), 0);
  EXPECT_EQ(st().mode, 'a');
  EXPECT_EQ(m68_city_hides_pointer(city), 1);
  ASSERT_EQ(in(key(13)), 3);
  EXPECT_EQ(out[0].x, (8 * 168 + 4) / 5);
  EXPECT_EQ(out[0].y, (8 * 116 + 4) / 5);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[1].buttons, 1);
  EXPECT_EQ(in(key(27)), 0);
  EXPECT_EQ(st().mode, 0);
  // A held key counts once; its release is eaten.
  InputEvent b = key('B', 'b');
  EXPECT_EQ(m68_city_input(city, &b, out, 16), 1);
  EXPECT_EQ(m68_city_input(city, &b, out, 16), 0);
  InputEvent up = key('B', 0, kInputKeyUp);
  EXPECT_EQ(m68_city_wants_input(city, &up), 1);
  EXPECT_EQ(m68_city_input(city, &up, out, 16), 0);
  EXPECT_EQ(m68_city_wants_input(city, &up), 0);
  // Events of the game's own screen are not the scene's.
  InputEvent other = key('B', 'b');
  other.target = 0;
  EXPECT_EQ(in(other), 0);

  // Size 4: the citizens click the game point (10, 10).
  call(21, 2, 0);
  make_city(4);
  figures(2, 1, 0, 4, 3, 5);
  open();
  ASSERT_EQ(in(press(20, 10)), 3);
  EXPECT_EQ(out[0].x, 16);
  EXPECT_EQ(out[0].y, 16);
  // Another nation's city: every key and click writes Escape.
  call(21, 2, 0);
  rec[11] = 3;
  store_city();
  put16(gg::g_government.base() + 6, 1);
  open();
  ASSERT_EQ(st().drawn, 1);
  EXPECT_EQ(written_char(in(press(300, 110))), 27);
  EXPECT_EQ(written_char(in(key('B', 'b'))), 27);
  EXPECT_EQ(written_char(in(key(112))), 27);
}

TEST_P(CityTest, ASaleBeyondTheGamesRowsScrollsItsList) {
  uint32_t improvements = 0;
  for (int32_t b = 0; b < 14; ++b) improvements |= 1u << b;
  make_city(8, 1, improvements);
  figures(2, 1, 0, 4, 3, 5);
  game.window(kCityScrollDown, "BUTTON", kCityWindow, 151);
  game.regions[kCityScrollDown] = W16Rect{400, 200, 420, 220};
  game.window(kCityScrollUp, "BUTTON", kCityWindow, 152);
  game.regions[kCityScrollUp] = W16Rect{400, 100, 420, 120};
  std::vector<int32_t> list;
  for (int32_t b = 0; b < 14; ++b) list.push_back(b);
  open();
  game_list(0, list);
  ASSERT_EQ(st().game_list_valid, 1);
  ASSERT_EQ(data().list_count, 14);
  // A visible entry is clicked at once.
  ASSERT_EQ(in(press(310, 2 + 6 * 2)), 3);
  EXPECT_EQ(out[0].x, (8 * 260 + 4) / 5);
  EXPECT_EQ(out[0].y, (8 * ((2 * 15 + 7) / 2) + 4) / 5);
  // The 14th entry lies beyond the game's 12 rows: its scroll button first.
  EXPECT_EQ(in(press(310, 2 + 6 * 13)), 0);
  ASSERT_EQ(st().pending_sell, 13);
  EXPECT_EQ(m68_city_poll_input(city, out, 16), 3);
  EXPECT_EQ(out[0].x, 410);
  EXPECT_EQ(out[0].y, 210);
  EXPECT_EQ(m68_city_poll_input(city, out, 16), 0) << "waits for the list's redraw";
  game_list(2, list);
  ASSERT_EQ(m68_city_poll_input(city, out, 16), 3);
  EXPECT_EQ(out[0].x, (8 * 260 + 4) / 5);
  EXPECT_EQ(out[0].y, (8 * ((11 * 15 + 7) / 2) + 4) / 5);
  EXPECT_EQ(st().pending_sell, -1);
  // A sale not done in 5 s is dropped; so is one while another scene shows.
  game_list(0, list);
  in(press(310, 2 + 6 * 13));
  ASSERT_EQ(st().pending_sell, 13);
  city_clock += 5000000;
  EXPECT_EQ(m68_city_poll_input(city, out, 16), 0);
  EXPECT_EQ(st().pending_sell, -1);
  in(press(310, 2 + 6 * 13));
  city_scene = 5;
  EXPECT_EQ(m68_city_poll_input(city, out, 16), 0);
  EXPECT_EQ(st().pending_sell, -1);
}

TEST_P(CityTest, Goldens) {
  const std::string edition = atari() ? "atarist" : "amiga";
  zoom.add_unit(kCityOwner, 0, kCityX, kCityY, 2)[11] = 0;
  zoom.add_unit(kCityOwner, 1, kCityX + 1, kCityY, 0)[11] = 0;
  zoom.add_city(kCityX + 1, kCityY + 2, "Veii");
  zoom.cities[1][6] = 0;
  zoom.cities[1][11] = 3;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) zoom.map_bytes[static_cast<size_t>(y * 320 + x)] = (x + 2 * y) % 5 == 0 ? 1 : 0;
  zoom.terrain_by_colour[1] = 2;
  make_city(7, -5, 1u << 4 | 1u << 2 | 1u << 7);
  rec[23] = 1;
  store_city();
  struct Shot {
    const char* name;
    int32_t panel, mode;
  } shots[] = {{"info", 0, 'a'}, {"happy", 1, 'p'}, {"map", 2, 's'}};
  for (const Shot& s : shots) {
    put16(gg::g_cityInfoPanelMode.base(), static_cast<uint16_t>(s.panel));
    open();
    ASSERT_EQ(st().drawn, 1) << s.name;
    st().mode = s.mode;
    st().cursor = s.mode == 'p' ? 12 : 0;
    st().selection_start = 0;
    // The selection and the blocked CHANGE both in their shown phase.
    const uint64_t now = atari() ? 0 : 220000;
    ASSERT_EQ(m68_city_update(city, now), 1);
    m68_expect_golden(m68_canvas_surface(&city->scene.screen), "m68_city_" + std::string(s.name) + "_" + edition + ".png");
    call(21, 2, 0);
  }
}

// Rows 7 and 9 of the scene table in force, as the core drives them.
TEST(M68CityRowsTest, TheCoreHandsTheGamesCallsToRowsSevenAndNine) {
  M68FakeGame game;
  M68Reader reader{m68_edition_with_strings(false, m68_production_strings()), {}, {}, {}};
  M68Edition* e = m68_edition(kM68EditionAmiga);
  m68_reset(e);
  ASSERT_EQ(m68_init(e, M68Reader::read, &reader), 1) << m68_status_text(e);
  auto* city = static_cast<M68CityModule*>(m68_core(e)->states[7]);
  auto* production = static_cast<M68ProductionModule*>(m68_core(e)->states[9]);
  ASSERT_NE(city, nullptr);
  ASSERT_NE(production, nullptr);
  game.args[0] = 0, game.args[1] = 1;
  const CallEvent open = m68_call(21, 1, 0x10000000);
  m68_on_call(e, &open);
  EXPECT_EQ(city->state.active, 1);
  game.args[0] = 2, game.args[1] = 5;
  const CallEvent choose = m68_call(144, 1, 0x10300000);
  m68_on_call(e, &choose);
  EXPECT_EQ(production->state.nesting, 1);
  EXPECT_EQ(production->state.city, 5u);
  m68_reset(e);
  EXPECT_EQ(city->state.active, 0);
  EXPECT_EQ(production->state.nesting, 0);
  m68_release(e);
  *e->core = M68Core{};
}

INSTANTIATE_TEST_SUITE_P(Editions, CityTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
