// The pixels of map squares that hold a city: the square's terrain from the pack's cells with the
// placements over it, and inside the city's name-label box a dark glow under the letters and the
// nation's colour. Game pixels reach the world through the zoom view (one world pixel each) or the
// city screen's map box (a factor of 4/3). Runs in bands.
#pragma once
#include <cstdint>

struct CitySlot;
struct ComposePixel;
struct ComposeTagReader;
struct PackState;

int32_t compose_city_square_sample(const PackState* pack, int32_t square, int32_t x, int32_t y, uint32_t fx,
                                   uint32_t fy, double footprint_x, double footprint_y, uint32_t* colour);
int32_t compose_city_pixel(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t* colour);
// The same city art and placements for another game pixel (fractions its own only at the pixel's).
int32_t compose_city_pixel_at(const PackState* pack, int32_t x, int32_t y, const ComposePixel* pixel,
                              uint32_t* colour);
// 0 where compose_city_pixel_at answers 0 for game pixel (x, y) asked from any other pixel: no city
// square lies there.
int32_t compose_city_square_near(int32_t x, int32_t y);
uint32_t compose_city_label_glow(const PackState* pack, const ComposePixel* pixel, const CitySlot* slot, int32_t sx,
                                 int32_t sy, uint32_t colour);

// The zoom layer's city routine: 1 with a colour for the world pixel.
using ComposeCityRoutine = int32_t (*)(int32_t wx, int32_t wy, int32_t a, int32_t b, double step, uint32_t* colour);
int32_t compose_city_over(int32_t wx, int32_t wy, int32_t a, int32_t b, double step, ComposeCityRoutine routine,
                          uint32_t* colour);

// Before a picture is drawn at a world pixel of square (column, row): when a city stands there, the
// square's placements, which the zoom layer's city routine draws over the city's terrain, are
// gathered into the calling thread's list.
void compose_city_prepare(const PackState* pack, int64_t column, int32_t row, const ComposeTagReader* reader);
