// The city screen's panels over a game world's snapshot: the citizens rows, the resources, the
// food storage, the happiness steps, the production box and its blocked test, the improvements
// list's paging, the units pane and the units in the city, the world inset, the figures that
// would divide by zero, and the goldens of the tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dos/city/dos_city_screen.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

struct PanelDraw {
  int32_t kind, index, x, y;
  bool operator==(const PanelDraw&) const = default;
};
std::vector<PanelDraw>& panel_draws() {
  static std::vector<PanelDraw> draws;
  return draws;
}
const DosPiece* (*panel_inner)(DosEngine*, int32_t, int32_t) = nullptr;
int32_t panel_at_x = 0, panel_at_y = 0;
// The style pictures as the engine gives them, each asked for noted with the drawing's place
// (the panels ask for a picture right before they draw it).
const DosPiece* panel_recording_picture(DosEngine* e, int32_t kind, int32_t index) {
  panel_draws().push_back({kind, index, 0, 0});
  return panel_inner != nullptr ? panel_inner(e, kind, index) : nullptr;
}

std::vector<std::tuple<int32_t, int32_t, int32_t>>& panel_painted() {
  static std::vector<std::tuple<int32_t, int32_t, int32_t>> painted;
  return painted;
}
void panel_paint_unit(int32_t, int32_t unit, DosScreen*, int32_t px, int32_t py, const Rect*) {
  panel_painted().emplace_back(unit, px, py);
}

constexpr uint16_t kPx = 30, kPy = 20;

class DosCityPanelsTest : public DosCityTest {
 protected:
  void SetUp() override {
    DosCityTest::SetUp();
    world->human(0);
    world->see_all(0);
    city = world->city(1, kPx, kPy, 0, 4);
    world->put_text(gg::g_cityNames, 1, "Qorton");
    gg_write16(gg::g_government, 0, 1);
    for (uint32_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    open_visit(1);
    record();
  }
  // Pictures are recorded by their kind and index; the place comes from the page (below).
  void record() {
    panel_inner = e()->city.source.picture;
    e()->city.source.picture = panel_recording_picture;
    panel_draws().clear();
  }
  DosCitySnapshot* snap() {
    EXPECT_EQ(dos_city_read_snapshot(e(), &e()->city.snapshot, 1), 1);
    dos_city_bind_ports(e());
    dos_fill_rect(e(), &e()->city.city_port, 0, 0, 320, 200, 0);
    panel_draws().clear();
    return &e()->city.snapshot;
  }
  int32_t count(int32_t kind, int32_t index) const {
    int32_t n = 0;
    for (const PanelDraw& d : panel_draws()) n += d.kind == kind && d.index == index;
    return n;
  }
  // 1 when the style piece shows whole at (x, y) of page 0, its colour 0 transparent.
  bool piece_at(int32_t kind, int32_t n, int32_t x, int32_t y, int32_t columns = 64) {
    const DosPiece* p = panel_inner(e(), kind, n);
    if (p == nullptr) return false;
    const int32_t s = dos_surface_scale(page());
    int32_t seen = 0;
    for (int32_t r = 0; r < p->height; ++r)
      for (int32_t c = 0; c < p->width && c < columns; ++c) {
        const uint8_t want = p->pixels[(r * s) * p->width * s + c * s];
        if (want == 0) continue;
        if (dos_draw_pixel(page(), (x + c) * s, (y + r) * s) != want) return false;
        ++seen;
      }
    return seen > 0;
  }
  uint8_t at(int32_t x, int32_t y) {
    const int32_t s = dos_surface_scale(page());
    return dos_draw_pixel(page(), x * s, y * s);
  }
  CityRecord city{};
};

TEST_F(DosCityPanelsTest, CitizensRowsSpaceByWidthAndSetApartTheirGroups) {
  DosCitySnapshot* s = snap();
  struct Case {
    int32_t size, width, spacing;
  };
  for (const Case c : {Case{10, 92, 7}, Case{14, 92, 6}, Case{30, 192, 6}, Case{0, 92, 7}}) {
    s->size = c.size;
    s->specialists = 0;
    EXPECT_EQ(dos_city_draw_citizens(e(), s, 100, 116, c.width, 0, 0, 0), c.spacing) << c.size;
  }
  // Two happy, no content, three unhappy with an overflow of two: the unhappy figures start 2
  // pixels after the happy ones and only the first two are recoloured.
  s->size = 5;
  snap();
  s->size = 5;
  s->specialists = 0;
  dos_city_draw_citizens(e(), s, 100, 116, 92, 2, 3, 2);
  EXPECT_TRUE(piece_at(11, 0, 100, 116, 7));
  EXPECT_TRUE(piece_at(11, 1, 107, 116, 7));
  EXPECT_TRUE(piece_at(11, 4, 130, 116)) << "the third unhappy figure keeps its colours";
  EXPECT_EQ(count(11, 2) + count(11, 3), 0);
  const DosPiece* unhappy = panel_inner(e(), 11, 4);
  ASSERT_NE(unhappy, nullptr);
  bool has5 = false;
  for (int32_t i = 0; i < unhappy->width * unhappy->height * dos_surface_scale(page()) * dos_surface_scale(page()); ++i)
    has5 = has5 || unhappy->pixels[i] == 5;
  const int32_t sc = dos_surface_scale(page());
  EXPECT_EQ(dos_draw_count(page(), 116 * sc, 116 * sc, 7 * sc, 14 * sc, 12) > 0, has5) << "5 became 12";
  EXPECT_EQ(dos_draw_count(page(), 116 * sc, 116 * sc, 7 * sc, 14 * sc, 5), 0);
  // With content citizens the unhappy ones are 2 more to the right.
  snap();
  s->size = 5;
  s->specialists = 1;
  s->specialist_types = 2;
  dos_city_draw_citizens(e(), s, 100, 116, 92, 1, 1, 0);
  EXPECT_TRUE(piece_at(11, 0, 100, 116, 7));
  EXPECT_TRUE(piece_at(11, 2, 109, 116, 7));
  EXPECT_TRUE(piece_at(11, 3, 116, 116, 7));
  EXPECT_TRUE(piece_at(11, 4, 125, 116, 7));
  EXPECT_EQ(count(11, 7), 1) << "the specialist of type 2";
  EXPECT_TRUE(piece_at(11, 7, 136, 116));
}

TEST_F(DosCityPanelsTest, ResourcesRowsStepAndSetApartTheSurplus) {
  DosCitySnapshot* s = snap();
  s->size = 2;
  s->settlers_supported = 0;
  s->food = 5;
  s->shields = s->trade = s->luxury = s->tax = s->science = s->corruption = s->shield_support = 0;
  dos_city_draw_resources(e(), s);
  for (int32_t x : {4, 12, 20, 28, 40}) EXPECT_TRUE(piece_at(10, 8, x, 33)) << x;
  EXPECT_EQ(count(10, 8), 5);
  // Food 2 of 6: the shortage's icons from 24 to 48, recoloured from 24 over 36.
  snap();
  s->size = 3;
  s->food = 2;
  dos_city_draw_resources(e(), s);
  EXPECT_EQ(count(10, 8), 2 + 4);
  const int32_t sc = dos_surface_scale(page());
  EXPECT_EQ(dos_draw_count(page(), 24 * sc, 33 * sc, 36 * sc, 8 * sc, 15), 0);
  EXPECT_TRUE(piece_at(10, 8, 4, 33));
  EXPECT_TRUE(piece_at(10, 8, 12, 33));
  // Luxury 0, tax 3, science 2.
  snap();
  s->food = 6;
  s->tax = 3;
  s->science = 2;
  dos_city_draw_resources(e(), s);
  for (int32_t x : {4, 12, 20}) EXPECT_TRUE(piece_at(10, 11, x, 57)) << x;
  for (int32_t x : {32, 40}) EXPECT_TRUE(piece_at(10, 12, x, 57)) << x;
  EXPECT_EQ(count(10, 14), 0);
}

TEST_F(DosCityPanelsTest, FoodStorageHoldsTheCostFactorsRows) {
  struct Case {
    int32_t owner, difficulty, stock, icons, last_x, last_y;
  };
  // Human (factor 10, rows 8 apart) and a computer's city at difficulty 0 (factor 16, 5 apart).
  for (const Case c : {Case{0, 2, 60, 50, 36, 116 + 8 * 9}, Case{1, 0, 200, 80, 4 + 8 * 4, 116 + 5 * 15},
                       Case{0, 2, 7, 7, 4 + 8, 124}, Case{0, 2, -5, 0, 0, 0}}) {
    DosCitySnapshot* s = snap();
    s->owner = c.owner;
    s->difficulty = static_cast<int16_t>(c.difficulty);
    s->food_stock = c.stock;
    s->improvements = 0;
    dos_city_draw_food_box(e(), s);
    EXPECT_EQ(count(10, 8), c.icons) << c.owner << " " << c.stock;
    if (c.icons > 0) EXPECT_TRUE(piece_at(10, 8, c.last_x, c.last_y)) << c.owner;
  }
  // The granary line, from x 5 to c x size + 9, only with improvement 3.
  std::vector<uint8_t> plain, granary;
  for (const uint32_t improvements : {0u, 4u}) {
    DosCitySnapshot* s = snap();
    s->food_stock = 0;
    s->improvements = improvements;
    dos_city_draw_food_box(e(), s);
    for (int32_t x = 3; x < 46; ++x) (improvements ? granary : plain).push_back(at(x, 155));
  }
  for (int32_t x = 3; x < 46; ++x) {
    if (x >= 5 && x <= 41)
      EXPECT_EQ(granary[x - 3], 1) << x;
    else
      EXPECT_EQ(granary[x - 3], plain[x - 3]) << x;
  }
  EXPECT_NE(plain, granary);
}

TEST_F(DosCityPanelsTest, HappinessStepsWorkOutTheRows) {
  // The base of a human city at difficulty 2 under government 1, index 3, 12 cities, size 6: 2.
  DosCitySnapshot* s = snap();
  s->city = 3;
  s->size = 6;
  s->specialists = 0;
  s->difficulty = 2;
  s->government[0] = 1;
  s->qor_city_count[0] = 12;
  s->luxury = 0;
  s->improvements = 0;
  e()->city.map_set = 0;
  dos_city_draw_happiness(e(), s, 1);
  EXPECT_EQ(count(11, 4) + count(11, 5), 2 * 2) << "two unhappy in the base row and again in the units row";
  EXPECT_EQ(count(11, 2) + count(11, 3), 4 * 2);
  // Units away under governments 4 and 5: 1 or 2 unhappy and a mark each.
  for (const auto& [government, marks] : {std::pair{4, 2}, std::pair{5, 4}}) {
    snap();
    s->city = 3;
    s->size = 6;
    s->difficulty = 2;
    s->government[0] = static_cast<int16_t>(government);
    s->qor_city_count[0] = 12;
    s->luxury = 0;
    s->improvements = 0;
    s->units_away = 2;
    dos_city_draw_happiness(e(), s, 1);
    EXPECT_EQ(count(10, 13), marks) << government;
  }
  // The wonders row only when the wonders change H - U.
  for (const bool wonder : {false, true}) {
    snap();
    s->size = 4;
    s->owner = 1;
    s->human = 0;
    s->luxury = 0;
    s->improvements = 0;
    s->wonder_cities[2] = wonder ? 1 : -1;
    s->cities[1].bytes[11] = 1;
    dos_city_draw_happiness(e(), s, 1);
    EXPECT_EQ(count(11, 0) + count(11, 1), wonder ? 1 : 0) << wonder;
    EXPECT_EQ(at(150, 116 + 2 * 16 + 14), wonder ? 1 : 0) << "the wonders row's line";
  }
  // Nothing is drawn with draw clear.
  snap();
  dos_city_draw_happiness(e(), s, 0);
  EXPECT_TRUE(panel_draws().empty());
}

TEST_F(DosCityPanelsTest, HappinessAtTheSettlingsAndTheBuildingsEdges) {
  struct Case {
    const char* what;
    int32_t owner, size, difficulty, city, cities;
    uint32_t improvements;
    int32_t unhappy;  // unhappy figures over every row drawn
  };
  const Case cases[] = {
      // Base u 4 on size 2: two unhappy and an overflow of two, which equals them and so stays; the
      // building's -3 then takes the overflow first: rows 2, 1, 1.
      {"an overflow equal to the unhappy", 0, 2, 5, 0, 16, 1u << 13, 4},
      // Another nation's city of size 7: u 4; improvement 14 leaves one: rows 4, 1, 1.
      {"improvement 14 takes three", 1, 7, 2, 0, 12, 1u << 13, 6},
      {"without improvement 14", 1, 7, 2, 0, 12, 0, 8},
  };
  for (const Case& c : cases) {
    DosCitySnapshot* s = snap();
    s->owner = c.owner;
    s->human = 0;
    s->city = c.city;
    s->size = c.size;
    s->specialists = 0;
    s->difficulty = static_cast<int16_t>(c.difficulty);
    s->government[c.owner] = 1;
    s->qor_city_count[c.owner] = static_cast<int16_t>(c.cities);
    s->luxury = 0;
    s->improvements = c.improvements;
    e()->city.map_set = 0;
    dos_city_draw_happiness(e(), s, 1);
    EXPECT_EQ(count(11, 4) + count(11, 5), c.unhappy) << c.what;
  }
}

TEST_F(DosCityPanelsTest, ProductionBoxScalesByCostAndStock) {
  DosCitySnapshot* s = snap();
  s->production = 3;
  s->unit_types[22 * 3 + 12] = 40;
  s->unit_types[22 * 3 + 13] = 0;
  s->shield_stock = 15;
  dos_city_draw_production(e(), s);
  EXPECT_EQ(at(230, 99), 1);
  EXPECT_EQ(at(318, 100), 1) << "89 wide";
  EXPECT_NE(at(319, 100), 1);
  EXPECT_EQ(at(230, 197), 1) << "99 high";
  EXPECT_NE(at(230, 198), 1);
  EXPECT_EQ(count(10, 9), 15);
  EXPECT_TRUE(piece_at(10, 9, 232 + 2 * 14, 117));
  EXPECT_TRUE(piece_at(10, 9, 232, 117, 2)) << "2 apart";
  snap();
  s->production = 3;
  s->unit_types[22 * 3 + 12] = 40;
  s->unit_types[22 * 3 + 13] = 0;
  s->shield_stock = 41;
  dos_city_draw_production(e(), s);
  EXPECT_TRUE(piece_at(10, 9, 232, 125)) << "forty a row";
}

TEST_F(DosCityPanelsTest, TheBlockedTest) {
  struct Case {
    int32_t production;
    uint32_t improvements;
    int32_t spaceship, units, wonder_city, blocked;
  };
  const Case cases[] = {
      {-23, 0, 1, 0, -1, 1}, {-23, 0, 2, 0, -1, 0}, {5, 0, 0, 127, -1, 1}, {5, 0, 0, 126, -1, 0},
      {-3, 4, 0, 0, -1, 1},  {-3, 2, 0, 0, -1, 0},  {-26, 0, 0, 0, 9, 1},  {-26, 0, 0, 0, -1, 0},
      {-46, 0, 0, 200, 3, 0},
  };
  for (const Case& c : cases) {
    DosCitySnapshot s{};
    s.owner = 0;
    s.production = c.production;
    s.improvements = c.improvements;
    s.spaceship_flags = static_cast<int16_t>(c.spaceship);
    s.qor_unit_count[0] = static_cast<int16_t>(c.units);
    for (int16_t& w : s.wonder_cities) w = -1;
    s.wonder_cities[2] = static_cast<int16_t>(c.wonder_city);
    EXPECT_EQ(dos_city_production_blocked(&s), c.blocked) << c.production;
  }
  // The drawing arms the blink with it; a computer's city is never blocked.
  city.set_production(static_cast<uint8_t>(-23));
  gg_write16(gg::g_spaceshipFlags, 0, 1);
  dos_city_draw(e(), 5000);
  EXPECT_TRUE(visit().button_blink_armed);
}

TEST_F(DosCityPanelsTest, ImprovementsListPagesAndWondersFillTheFirstPage) {
  DosCitySnapshot* s = snap();
  s->improvements = 0xFFFFF;  // twenty
  visit().first_row = 0;
  visit().has_more = 0;
  dos_city_draw_improvements(e(), s);
  EXPECT_EQ(visit().layout.improvement_rows, 14);
  EXPECT_TRUE(visit().has_more);
  EXPECT_EQ(visit().next_first_row, 14);
  visit().first_row = visit().next_first_row;
  dos_city_draw_improvements(e(), s);
  EXPECT_EQ(visit().layout.improvement_rows, 6);
  EXPECT_EQ(visit().next_first_row, 0) << "back to the first page";
  EXPECT_TRUE(visit().has_more) << "the paging button stays";
  visit() = DosCityVisit{};
  s->improvements = 1;
  for (int32_t w = 1; w <= 15; ++w) s->wonder_cities[w] = 1;
  dos_city_draw_improvements(e(), s);
  EXPECT_EQ(visit().layout.wonder_rows, 15);
  EXPECT_EQ(visit().layout.improvement_rows, 0);
  EXPECT_TRUE(visit().has_more);
}

TEST_F(DosCityPanelsTest, UnitsPaneAndTheUnitsInTheCity) {
  // Units of the city's own, all on its square, homed there; the pane and the list.
  DosMapSource table = *map->table();
  table.map_paint_unit = panel_paint_unit;
  dos_city_set_map_source(e(), &table);
  for (uint16_t k = 0; k < 14; ++k) world->unit(0, k, 1, kPx, kPy).set_home_city(1);
  panel_painted().clear();
  DosCitySnapshot* s = snap();
  s->info_mode = 0;
  dos_city_draw_units(e(), s);
  EXPECT_EQ(visit().layout.unit_count, 14);
  EXPECT_TRUE(piece_at(10, 64 + 1, 8, 69));
  EXPECT_TRUE(piece_at(10, 64 + 1, 104, 69)) << "the seventh";
  EXPECT_TRUE(piece_at(10, 64 + 1, 8, 85)) << "the eighth supported unit";
  for (uint16_t k = 14; k < 20; ++k) world->unit(0, k, 1, kPx, kPy).set_home_city(1);
  panel_painted().clear();
  s = snap();
  s->info_mode = 0;
  dos_city_draw_units(e(), s);
  EXPECT_TRUE(piece_at(10, 64 + 1, 8, 77)) << "the fifteenth";
  EXPECT_EQ(visit().layout.unit_count, 18) << "the nineteenth is not listed";
  ASSERT_EQ(panel_painted().size(), 18u);
  EXPECT_EQ(std::get<1>(panel_painted()[6]), 100);
  EXPECT_EQ(std::get<2>(panel_painted()[6]), 132) << "the seventh listed starts a row";
  EXPECT_EQ(std::get<1>(panel_painted()[5]), 190);
  EXPECT_EQ(std::get<2>(panel_painted()[5]), 116);
  EXPECT_EQ(std::get<0>(panel_painted()[6]), visit().layout.units[6]);
}

TEST_F(DosCityPanelsTest, WorldInsetColumnsAroundTheCapital) {
  DosCitySnapshot s{};
  s.human = 0;
  s.capital_x[0] = 70;
  struct Case {
    int32_t x, want;
  };
  for (const Case c : {Case{70, 161}, Case{20, 206}, Case{75, 168}, Case{40, 116}, Case{29, 101 + 79 * 3 / 2},
                       Case{30, 101}})
    EXPECT_EQ(dos_city_inset_x(&s, c.x), c.want) << c.x;
}

TEST_F(DosCityPanelsTest, FiguresThatWouldDivideByZeroDrawWithoutAFault) {
  struct Case {
    int32_t shields, trade, science, corruption, tax, luxury, stock, cost, settlers;
  };
  for (const Case c : {Case{-1, -1, 0, 0, 0, -2, 0, 0, 0}, Case{0, 0, -1, -1, 0, 0, -150, -20, 0},
                       Case{-1, 3, 0, 0, 0, 0, 0, 0, -1}}) {
    DosCitySnapshot* s = snap();
    s->size = 0;
    s->shields = static_cast<int16_t>(c.shields);
    s->trade = static_cast<int16_t>(c.trade);
    s->science = static_cast<int16_t>(c.science);
    s->corruption = static_cast<int16_t>(c.corruption);
    s->tax = static_cast<int16_t>(c.tax);
    s->luxury = static_cast<int16_t>(c.luxury);
    s->settlers_supported = static_cast<int16_t>(c.settlers);
    s->shield_stock = c.stock;
    s->production = -1;
    s->improvement_types[6] = static_cast<uint8_t>(c.cost & 0xFF);
    s->improvement_types[7] = static_cast<uint8_t>((c.cost >> 8) & 0xFF);
    s->food = 0;
    dos_city_draw_resources(e(), s);
    dos_city_draw_production(e(), s);
    dos_city_draw_food_box(e(), s);
  }
}

}  // namespace

namespace {

// The panels looked at in the three styles: tab 0 with units, trade routes and pollution, tab 1
// with its happiness rows, tab 2 with the world inset, a blocked production, a city of size 30.
TEST_F(DosCityPanelsTest, GoldensOfThePanels) {
  struct Scene {
    const char* name;
    int32_t tab, size, production;
  };
  const Scene scenes[] = {{"tab0", 0, 8, 2}, {"tab1", 1, 8, 2}, {"tab2", 2, 8, 2}, {"blocked", 0, 8, -3},
                          {"size30", 0, 30, 2}};
  const char* const styles[3] = {"vga", "ega", "pc98"};
  world->city(2, kPx + 6, kPy + 2, 0, 5);
  world->city(3, kPx - 20, kPy + 10, 1, 3);
  world->put_text(gg::g_cityNames, 2, "Ambel");
  world->put_text(gg::g_cityNames, 3, "Korr");
  city.set_trade_city(0, 2);
  city.set_trade_city(1, 3);
  city.set_trade(12);
  city.set_improvements(1u << 0 | 1u << 2 | 1u << 3 | 1u << 10 | 1u << 13);
  city.set_food(23);
  city.set_shields(17);
  city.set_specialists(2 | 1 << 2);
  city.set_worked_squares(1u << 20 | 1u << 26);
  gg_write16(gg::g_wonderCities, 4, 1);
  gg_write16(gg::g_capitalX, 0, kPx);
  for (uint16_t k = 0; k < 9; ++k) world->unit(0, k, static_cast<uint16_t>(k % 5 + 1), kPx, kPy).set_home_city(1);
  world->unit(0, 9, 0, kPx + 1, kPy).set_home_city(1);
  gg_write16(gg::g_cityYields, 0, 14);
  gg_write16(gg::g_cityYields, 1, 9);
  gg_write16(gg::g_cityYields, 2, 12);
  gg_write16(gg::g_cityYields, 3, 4);
  gg_write16(gg::g_cityTax, 0, 5);
  gg_write16(gg::g_cityScience, 0, 3);
  gg_write16(gg::g_cityCorruption, 0, 2);
  gg_write16(gg::g_cityShieldSupport, 0, 3);
  gg_write16(gg::g_cityHappyCount, 0, 2);
  gg_write16(gg::g_cityUnhappyCount, 0, 3);
  gg_write16(gg::g_unhappyOverflow, 0, 1);
  gg_write16(gg::g_cityShieldPollutionDivisor, 0, 1);
  gg_write16(gg::g_cityPopPollutionFactor, 0, 4);
  for (int32_t index = 0; index < 3; ++index) {
    for (const Scene& sc : scenes) {
      city.set_size(static_cast<uint8_t>(sc.size));
      city.set_production(static_cast<uint8_t>(sc.production));
      gg_write16(gg::g_cityInfoPanelMode, 0, static_cast<uint16_t>(sc.tab));
      start(index);
      open_visit(1);
      dos_city_draw(e(), 2000);
      ASSERT_TRUE(visit().drawn) << sc.name;
      EXPECT_EQ(visit().button_blink_armed, sc.production == -3 ? 1 : 0) << sc.name;
      const std::vector<uint32_t> picture = dos_draw_test_picture(page());
      dos_expect_golden(picture.data(), page()->width, page()->height,
                        std::string("city_panels_") + sc.name + "_" + styles[index] + ".png");
    }
  }
}

}  // namespace

namespace {

// A unit without a home in the city is listed under CITY_NONE's text, cut to three characters
// and "."; the text is compared with the same cut drawn by hand.
TEST_F(DosCityPanelsTest, AUnitWithoutAHomeIsListedUnderTheNoneText) {
  world->unit(0, 0, 1, kPx, kPy).set_home_city(255);
  DosCitySnapshot* s = snap();
  s->info_mode = 0;
  char none[kDosCityText];
  dos_city_name(e(), s, -1, none, sizeof none);
  ASSERT_GE(std::strlen(none), 3u) << "the data set's CITY_NONE text";
  dos_fill_rect(e(), &e()->city.city_port, 0, 0, 320, 200, 7);  // the text is in colour 0
  dos_city_draw_units(e(), s);
  ASSERT_EQ(visit().layout.unit_count, 1);
  const int32_t sc = dos_surface_scale(page());
  auto grab = [&] {
    std::vector<uint8_t> out;
    for (int32_t y = 131 * sc; y < 139 * sc; ++y)
      for (int32_t x = 100 * sc; x < 140 * sc; ++x) out.push_back(dos_draw_pixel(page(), x, y));
    return out;
  };
  const std::vector<uint8_t> listed = grab();
  EXPECT_GT(std::count(listed.begin(), listed.end(), 0), 0);
  dos_fill_rect(e(), &e()->city.city_port, 100, 131, 40, 8, 7);
  none[3] = '.';
  none[4] = 0;
  dos_draw_text_plain(e(), &e()->city.city_port, none, 100, 131, 0);
  EXPECT_EQ(grab(), listed) << none;
}

}  // namespace
