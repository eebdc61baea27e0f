// Where the cities stand and what the city screen shows: one slot per map square filled from the
// world snapshot's label query, with the row flags and the label cover map the label routines
// read; and the city screen's window and 5 x 5 map box read from the game's memory at every frame,
// mapped to world pixels, with the damage of every change. Built on the main thread outside
// composes; bands only read.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "w16/gdi/w16_region.h"

struct ComposePixel;
struct PackState;

// One map square's city: owner 255 none. The box fields are signed: a size box may start left of
// or above the square.
struct CitySlot {
  uint8_t owner;
  uint8_t box_shown;
  int8_t box_x0, box_y0, box_x1, box_y1;
  uint8_t name_y, name_height;
  int16_t name_width;
  uint32_t terrain_key;
};
static_assert(sizeof(CitySlot) == 16);

inline constexpr uint8_t kCityNone = 255;
inline constexpr int32_t kCityBoxSquare = 24;  // box pixels per map square
inline constexpr int32_t kCityBoxSide = 5 * kCityBoxSquare;
inline constexpr uint32_t kCitiesHashStart = 0x811C9DC5u;
inline constexpr uint32_t kCitiesHashPrime = 16777619u;

// The city screen's map box and its window, as the last read found them.
struct ComposeCityBox {
  int32_t shown;
  int32_t x, y;              // frame pixels of its top-left corner
  int32_t first_x, first_y;  // the world square in its top-left corner
  W16Region region;          // the city window's visible region
};
struct ComposeCityWindow {
  int32_t shown;
  W16Region region;
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeCitiesPart {
  CitySlot* city_slots{};  // 4,000, index column x 50 + row; null until the first build
  int32_t city_count{};
  uint8_t city_rows[50]{};
  uint8_t city_label_cover[80 * 50]{};  // index row x 80 + column
  uint32_t cities_hash{};
  ComposeCityBox city_box{};
  ComposeCityWindow city_window{};
};

void compose_cities_build();
void compose_cities_free();
void compose_cityscreen_read();

int32_t compose_citybox_has(int32_t x, int32_t y);
int32_t compose_citybox_scaled(const PackState* pack, int32_t asset, int32_t x, int32_t y);
int32_t compose_citybox_crossing(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t compose_citybox_to_world(int32_t x, int32_t y, uint32_t fx, uint32_t fy, int32_t* wx, int32_t* wy,
                                 uint32_t* wfx, uint32_t* wfy);
int32_t compose_citybox_terrain(const PackState* pack, const ComposePixel* pixel, uint32_t* colour);
int32_t compose_citybox_icon(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t* colour);
void compose_citybox_damage();
void compose_citywin_damage();
int32_t compose_citywin_contains(int32_t x, int32_t y);
int32_t compose_unit_in_citywin(const PackState* pack, int32_t x, int32_t y, uint32_t tag);
uint32_t compose_asset_centre_tag(const PackState* pack, int32_t asset, uint32_t tag, int32_t x, int32_t y);
void compose_city_walls_find();
// 1 when a city-walls pixel at (x, y) is hidden: it lies in the city window's region and the tag at
// the centre of its placement is a unit's (the walls stand behind the units on the city map).
int32_t compose_walls_hide(const PackState* pack, int32_t x, int32_t y, uint32_t centre_tag);

// The slot of the city square at a world pixel (x wraps every 2,560, also below 0), with the
// pixel's place in the square; null without a city there or for y outside 0..1599.
const CitySlot* compose_city_slot_at(int32_t wx, int32_t wy, int32_t* square_x, int32_t* square_y, int32_t* square);
