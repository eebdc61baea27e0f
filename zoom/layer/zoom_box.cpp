// The highlight box's geometry and colours. The small map draws the world around the game's view,
// so the box is placed from the game's view frame and moved by where the layer's origin stands.
#include "zoom/layer/zoom_box.h"

#include <cstring>

#include "zoom/layer/zoom_layer.h"

namespace {

int64_t box_floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t box_ceil_div(int64_t a, int64_t b) { return -box_floor_div(-a, b); }

}  // namespace

int32_t zoom_box_compute(const ZoomSmallMap& map, Rect* out) {
  const ZoomLayerState& z = zoom_layer;
  const ZoomLayerMapping& m = z.mapping;
  if (zoom_level() == 0 || z.live == 0 || m.valid == 0 || (map.scale != 1 && map.scale != 2)) return 0;
  const int32_t s = map.scale, wrap = 80 * s;
  const int32_t base_x = map.frame_left - map.view_left * s, base_y = map.frame_top - map.view_top * s;
  const int64_t x0 = box_floor_div(int64_t(m.origin_x) * s, 32), x1 = box_ceil_div((int64_t(m.origin_x) + m.view_w) * s, 32);
  const int64_t y0 = box_floor_div(int64_t(m.origin_y) * s, 32), y1 = box_ceil_div((int64_t(m.origin_y) + m.view_h) * s, 32);
  int64_t left = base_x, right = base_x + wrap;
  if (x1 - x0 <= wrap) left = base_x + x0, right = base_x + x1;
  if (left >= right) return 0;
  const int64_t top = base_y + (y0 > 0 ? y0 : 0), bottom = base_y + (y1 < 50 * s ? y1 : 50 * s);
  if (top >= bottom) return 0;
  *out = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right + 2),
              static_cast<int32_t>(bottom + 2)};
  return 1;
}

void zoom_box_mask(uint8_t* mask, int32_t width, int32_t height, const Rect& box, int32_t wrap) {
  std::memset(mask, 0, static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = box.y0 > 0 ? box.y0 : 0; y < box.y1 && y < height; ++y) {
    const bool edge_row = y == box.y0 || y == box.y1 - 1;
    for (const int32_t shift : {-wrap, 0, wrap})
      for (int32_t x = box.x0; x < box.x1; ++x) {
        if (!edge_row && x != box.x0 && x != box.x1 - 1) continue;
        const int32_t at = x + shift;
        if (at >= 0 && at < width) mask[static_cast<size_t>(y) * width + at] = 1;
      }
  }
}

int32_t zoom_box_frame_colour(const uint8_t* pixels, int32_t pitch, const Rect& frame, const Rect& bounds) {
  uint32_t counts[256] = {};
  uint32_t total = 0;
  for (int32_t y = bounds.y0; y < bounds.y1; ++y)
    for (int32_t x = bounds.x0; x < bounds.x1; ++x) {
      if (x < frame.x0 || x >= frame.x1 || y < frame.y0 || y >= frame.y1) continue;
      if (x != frame.x0 && x != frame.x1 - 1 && y != frame.y0 && y != frame.y1 - 1) continue;
      ++counts[pixels[static_cast<size_t>(y) * pitch + x]];
      ++total;
    }
  if (total == 0) return -1;
  int32_t best = 0;
  for (int32_t i = 1; i < 256; ++i)
    if (counts[i] > counts[best]) best = i;
  return best;
}

uint8_t zoom_nearest_white(const uint32_t* palette) {
  int64_t best = -1;
  uint8_t index = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t r = 255 - int64_t(palette[i] >> 16 & 0xFF), g = 255 - int64_t(palette[i] >> 8 & 0xFF),
                  b = 255 - int64_t(palette[i] & 0xFF);
    const int64_t d = r * r + g * g + b * b;
    if (best < 0 || d < best) best = d, index = static_cast<uint8_t>(i);
  }
  return index;
}
