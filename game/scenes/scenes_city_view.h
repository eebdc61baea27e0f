// Code segment 11B0: the city view (a ground picture with the city's houses, roads, buildings and
// wonders laid out at random from a seed of the city's name, the improvement bands, the citizens row
// and a caption) and the three animations played over a view left open (celebration, civil
// disorder, capture). Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>

// The view's grid: 19 columns by 12 rows, stored column by column (cell (column, row) at byte
// column * 12 + row); odd rows sit half a column to the right.
inline constexpr int32_t kCityViewColumns = 19, kCityViewRows = 12;
inline constexpr uint8_t kCityViewEmpty = 255, kCityViewRoad = 254, kCityViewCovered = 15;
inline constexpr uint8_t kCityViewBuildingBase = 15, kCityViewWonderBase = 64;

struct CityViewGrid {
  std::array<uint8_t, kCityViewColumns * kCityViewRows> cells{};
  // By the flat index, as the view's look-ups take it: a row of -1 or 12 reaches the neighbouring
  // column; an index outside the grid reads as empty.
  uint8_t at(int32_t column, int32_t row) const;
  void set(int32_t column, int32_t row, uint8_t value);
};

struct CityViewLayout {
  CityViewGrid grid;
  int16_t lower_road_row = 0;  // the second straight road's row, where the bit-8 building leans
};

// g_messageText := the city's name; rand seeded with the sum of its bytes taken signed. Gives the sum.
int16_t city_view_seed(uint32_t from, uint16_t city);
// Houses, roads, wonders and buildings from the seeded rand: the city record, g_wonderCities and
// half the owner's advance count (advances) decide it, the draws in the view's own order.
CityViewLayout city_view_layout(uint32_t from, uint16_t city, int16_t advances);
// The layout's steps. The walk of size * 8 houses from column 9, row 11; a wonder (w + 64) or building
// (n + 15) in up to 500 tries, false when every try collided; a house beside it is asked for only in
// the first 401 (wonder) or 351 (building) tries.
void city_view_houses(uint32_t from, CityViewGrid& grid, int8_t size, int16_t advances);
bool city_view_place_wonder(uint32_t from, CityViewGrid& grid, uint16_t wonder);
bool city_view_place_building(uint32_t from, CityViewGrid& grid, uint32_t bit);
// A road with no house, building or wonder beside it becomes empty.
void city_view_clear_lone_roads(CityViewGrid& grid);

// mode -1: the plain view, waits and closes; -2: drawn and left open for an animation; -3: after a
// founding, no citizens; 0 or more: an improvement shown as new (sound 44), then as -1.
uint32_t ShowCityView(uint32_t ret, uint16_t city, uint16_t mode);
uint32_t DrawCityViewRoadTile(uint32_t ret, uint16_t column, uint16_t row, uint16_t bits);
uint32_t DrawCityViewHouse(uint32_t ret, uint16_t column, uint16_t row, uint16_t variant, uint16_t kind);
// n below 48: building tile n; 48 and more: wonder n - 48 standing on the same foot.
uint32_t DrawCityViewBuilding(uint32_t ret, uint16_t column, uint16_t row, uint16_t n);
uint32_t DrawCityViewCitizens(uint32_t ret, uint16_t city, uint16_t x, uint16_t y, uint16_t width);
uint32_t LoadCityViewSprites(uint32_t ret, uint16_t mode, uint16_t owner, uint16_t city);
uint32_t FreeCityViewSprites(uint32_t ret, uint16_t mode, uint16_t owner, uint16_t city);

// Each plays over the view ShowCityView left open in mode -2 and closes it; with no view open they do
// nothing. Strips are clipped to the view's port: an inverted one copies nothing.
uint32_t PlayCityCaptureAnimation(uint32_t ret, uint16_t nation);
uint32_t PlayCivilDisorderAnimation(uint32_t ret);
uint32_t PlayCelebrationAnimation(uint32_t ret);
