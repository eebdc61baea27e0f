// Fixed-point samplers, view rectangles and asset frames. The bilinear sampler works on two lanes
// of two channels at once (alpha with green, red with blue), each 16-bit half holding a channel.
#include "modern/compose/compose_fixed.h"

#include <algorithm>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

// Samples square images at 16.16 fixed-point positions, converts rectangles between source and
// output pixels, and picks the images of an animated asset. The cell sampler averages several
// bilinear samples when a step spans more than one and a half pixels, and otherwise is one
// bilinear sample. Rectangle mapping rounds outward, so that a mapped area does not miss pixels
// its source touches.
constexpr uint32_t kLaneMask = 0x00FF00FF;
// Adds 128 to both halves, so the shift by 8 rounds to nearest.
constexpr uint32_t kLaneHalf = 0x00800080;

// ceil(a / b) for b > 0, of either sign of a.
int64_t ceil_div(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// The weights add up to 256, so a half reaches at most 255 x 256 + 128 = 65408 and never carries
// into its neighbour. The mask removes the low bits the shift brings down from the upper half.
uint32_t lane_mix(uint32_t a, uint32_t b, uint32_t w) { return ((w * b + (256 - w) * a + kLaneHalf) >> 8) & kLaneMask; }

}  // namespace

// Expects n x n pixels with n at least 1. Positions outside the image repeat its edge pixels.
uint32_t compose_sample_bilinear_fixed(const uint32_t* pixels, int32_t n, int32_t x, int32_t y) {
  // Pixel centres lie at half positions: x = 98304, or 1.5, becomes 65536, which is exactly pixel
  // 1 with weight 0.
  const int32_t u = x - 32768;
  const int32_t v = y - 32768;
  const int32_t last = n - 1;
  // The shift rounds negative values down, so x = 0 gives -1, and clamping makes both columns 0.
  const int32_t c0 = std::clamp(u >> 16, 0, last);
  const int32_t c1 = std::clamp((u >> 16) + 1, 0, last);
  const int32_t r0 = std::clamp(v >> 16, 0, last);
  const int32_t r1 = std::clamp((v >> 16) + 1, 0, last);
  const uint32_t fx = static_cast<uint32_t>(u >> 8) & 255;
  const uint32_t fy = static_cast<uint32_t>(v >> 8) & 255;
  const uint32_t p00 = pixels[static_cast<int64_t>(r0) * n + c0];
  const uint32_t p01 = pixels[static_cast<int64_t>(r0) * n + c1];
  const uint32_t p10 = pixels[static_cast<int64_t>(r1) * n + c0];
  const uint32_t p11 = pixels[static_cast<int64_t>(r1) * n + c1];
  const uint32_t ag_top = lane_mix((p00 >> 8) & kLaneMask, (p01 >> 8) & kLaneMask, fx);
  const uint32_t ag_bottom = lane_mix((p10 >> 8) & kLaneMask, (p11 >> 8) & kLaneMask, fx);
  const uint32_t rb_top = lane_mix(p00 & kLaneMask, p01 & kLaneMask, fx);
  const uint32_t rb_bottom = lane_mix(p10 & kLaneMask, p11 & kLaneMask, fx);
  // Not shifted back, because the upper byte of each half already sits where alpha and green
  // belong; only red and blue move down by 8.
  const uint32_t ag = fy * ag_bottom + (256 - fy) * ag_top + kLaneHalf;
  const uint32_t rb = fy * rb_bottom + (256 - fy) * rb_top + kLaneHalf;
  return (ag & 0xFF00FF00u) | ((rb >> 8) & kLaneMask);
}

int32_t compose_cell_taps(int32_t step) {
  if (step < 98305) return 1;
  if (step > 262144) return 4;
  return (step + 32768) >> 16;
}

uint32_t compose_cell_sample(const uint32_t* pixels, int32_t n, int32_t x, int32_t y, int32_t step_x,
                             int32_t step_y) {
  const int32_t nx = compose_cell_taps(step_x);
  const int32_t ny = compose_cell_taps(step_y);
  if (nx == 1 && ny == 1) return compose_sample_bilinear_fixed(pixels, n, x, y);
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < ny; ++i) {
    // Taps sit at the centres of equal parts of the step. Two taps over a step of 2 pixels around
    // 5.0 fall on 4.5 and 5.5.
    const int64_t sy = int64_t{y} - step_y / 2 + int64_t{step_y} * (2 * i + 1) / (2 * ny);
    for (int32_t j = 0; j < nx; ++j) {
      const int64_t sx = int64_t{x} - step_x / 2 + int64_t{step_x} * (2 * j + 1) / (2 * nx);
      const uint32_t c = compose_sample_bilinear_fixed(pixels, n, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      for (int32_t k = 0; k < 4; ++k) sum[k] += (c >> (24 - 8 * k)) & 255;
    }
  }
  const uint32_t count = static_cast<uint32_t>(nx * ny);
  uint32_t out = 0;
  // Half the count is added for rounding; at most 16 taps of 255 fit easily in the sums.
  for (int32_t k = 0; k < 4; ++k) out |= ((sum[k] + count / 2) / count) << (24 - 8 * k);
  return out;
}

// Needs a view with nonzero source sizes, by which it divides. The margin is in source pixels and
// is applied before the clip.
void compose_map_rect_out(const ViewMapping* view, Rect r, int32_t margin, int32_t clip_w, int32_t clip_h,
                          int32_t empty_maps_nothing, int32_t out_w, int32_t out_h, Rect* out) {
  r = Rect{r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin};
  host_rect_clip(&r, clip_w, clip_h);
  if (empty_maps_nothing != 0 && host_rect_empty(&r)) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const int64_t sw = view->src_w, sh = view->src_h, dw = view->out_w, dh = view->out_h;
  // One more output pixel is added on both sides: at double size with out_x 0, source 10 to 20
  // becomes 19 to 41. Starts are limited only from below and ends only from above, so an area
  // outside the output comes back with its end at or before its start.
  const int64_t x0 = view->out_x + dw * r.x0 / sw - 1;
  const int64_t x1 = view->out_x + ceil_div(int64_t{r.x1} * dw, sw) + 1;
  const int64_t y0 = view->out_y + dh * r.y0 / sh - 1;
  const int64_t y1 = view->out_y + ceil_div(int64_t{r.y1} * dh, sh) + 1;
  *out = Rect{static_cast<int32_t>(std::max<int64_t>(x0, 0)), static_cast<int32_t>(std::max<int64_t>(y0, 0)),
              static_cast<int32_t>(std::min<int64_t>(x1, out_w)), static_cast<int32_t>(std::min<int64_t>(y1, out_h))};
}

void compose_rect_to_view(int32_t client_w, int32_t client_h, const ViewMapping* view, const Rect* frame_rect,
                          int32_t margin, Rect* out) {
  // The 0 means an empty rectangle is not singled out and still goes through the mapping, unlike
  // in compose_view_rect_out, which also clips to the surface and not to the view's source.
  compose_map_rect_out(view, *frame_rect, margin, view->src_w, view->src_h, 0, client_w, client_h, out);
}

void compose_view_rect_out(int32_t w, int32_t h, const ViewMapping* view, const Surface* surface, const Rect* r,
                           Rect* out) {
  compose_map_rect_out(view, *r, 0, surface->width, surface->height, 1, w, h, out);
}

void compose_rect_from_view(const ViewMapping* view, int32_t frame_w, int32_t frame_h, const Rect* client_rect,
                            Rect* out) {
  const int64_t sw = view->src_w, sh = view->src_h, dw = view->out_w, dh = view->out_h;
  // This direction divides by the output size, so a view without one gives an empty rectangle.
  if (dw <= 0 || dh <= 0) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const int64_t x0 = sw * (client_rect->x0 - view->out_x) / dw;
  const int64_t y0 = sh * (client_rect->y0 - view->out_y) / dh;
  // At half scale back, client columns 5 to 7 become source 2 to 4: the start rounds down from 2.5
  // and the end up from 3.5.
  const int64_t x1 = ceil_div(int64_t{client_rect->x1 - view->out_x} * sw, dw);
  const int64_t y1 = ceil_div(int64_t{client_rect->y1 - view->out_y} * sh, dh);
  *out = Rect{static_cast<int32_t>(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX)),
              static_cast<int32_t>(std::clamp<int64_t>(y0, INT32_MIN, INT32_MAX)),
              static_cast<int32_t>(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)),
              static_cast<int32_t>(std::clamp<int64_t>(y1, INT32_MIN, INT32_MAX))};
  // Clipping comes after the 64-bit results were limited to 32 bits, so huge values cannot wrap
  // into the frame.
  host_rect_clip(out, frame_w, frame_h);
}

// Returns the result of loading the first image, where 0 means success. Second may be read only if
// weight is not 0.
int32_t compose_asset_frames(const PackAsset* asset, int64_t clock_offset_ms, PackImage* image, PackImage* second,
                             int32_t* weight) {
  const int64_t t = compose_self().anim_clock + clock_offset_ms;
  const PackFrames& frames = asset->frames;
  if (frames.interpolate != 0 && frames.count > 1) {
    int32_t next = -1;
    int32_t w = 0;
    const int32_t first = pack_routines.frame_pair(&frames, t, 0, &next, &w);
    const int32_t result = pack_routines.image(first, image);
    // If the second image cannot be loaded, the weight drops to 0 and the first is shown unblended
    // instead of failing the asset.
    if (w != 0 && pack_routines.image(next, second) != 0) w = 0;
    *weight = w;
    return result;
  }
  *weight = 0;
  return pack_routines.image(pack_routines.frame_image(&frames, asset->image, t, 0), image);
}

int32_t compose_floor_int(double v) { return v < 0 ? static_cast<int32_t>(v - 1) : static_cast<int32_t>(v); }
