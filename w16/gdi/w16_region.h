// Rectangles in the Win16 layout and W16Region, the ordered rectangle lists that hold update,
// visible and clip regions and the screen's damage. The order of the rectangles is behaviour:
// drawing clips against the list in order and painting walks it in order.
#pragma once
#include <cstdint>

// The Win16 RECT: four signed 16-bit values, right and bottom exclusive.
struct W16Rect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

inline constexpr int32_t kW16RegionCapacity = 256;

struct W16Region {
  int32_t count;                        // rectangles in use, 0 to 256
  W16Rect rects[kW16RegionCapacity];    // the first count are in use
};

// The diagnostic written when a region overflows outside presentation code.
inline constexpr const char* kW16RegionOverflowText =
    "w16: region exceeds 256 rectangles; replaced by its bounding box";

void w16_region_clear(W16Region* region);
void w16_region_set_rect(W16Region* region, const W16Rect& rect);
void w16_region_copy(W16Region* dest, const W16Region* source);
int32_t w16_region_is_empty(const W16Region* region);
void w16_region_bounds(const W16Region* region, W16Rect* out);
int32_t w16_region_contains(const W16Region* region, int32_t x, int32_t y);
void w16_region_offset(W16Region* region, int32_t dx, int32_t dy);
void w16_region_add_rect(W16Region* region, const W16Rect& rect);
void w16_region_union_rect(W16Region* region, const W16Rect& rect);
void w16_region_subtract_rect(W16Region* region, const W16Rect& rect);
void w16_region_clip_rect(W16Region* region, const W16Rect& rect);
void w16_region_intersect(W16Region* region, const W16Region* other);
void w16_region_collapse(W16Region* region);

int32_t w16_rect_is_empty(const W16Rect& rect);
int32_t w16_intersect_rect(W16Rect* out, const W16Rect& a, const W16Rect& b);

// Four 16-bit words at a far address; the offset wraps inside its segment, the selector stays.
void w16_read_far_rect(uint32_t far_address, W16Rect* out);
void w16_write_far_rect(uint32_t far_address, const W16Rect& rect);
