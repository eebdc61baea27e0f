// ViewMapping: where and at which magnification a picture stands in the host window's client
// area, and the mappings of points and rectangles between its pixels and the client's.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct ViewMapping {
  int32_t client_w, client_h;      // at least 1 each
  int32_t src_w, src_h;            // at least 1 each
  int32_t aspect_num, aspect_den;  // 1:1, or 6:5 (each source pixel 6/5 as tall as wide)
  int32_t out_w, out_h;            // the picture in client pixels
  int32_t out_x, out_y;            // its top-left; negative when larger than the client area
  int32_t factor_x, factor_y;      // integer magnification; 0 in fit mode
  int32_t fit;                     // 1 fit (non-integer), 0 integer
  int32_t sharp;                   // 1 area-weighted, 0 nearest
  uint32_t fill;                   // 0x00RRGGBB around the picture
};

inline constexpr int32_t kViewFit = 1;
inline constexpr int32_t kViewOneToOne = 2;  // integer at 1:1, aspect ignored
inline constexpr uint32_t kViewAspectTitle = 1;  // 6:5 pixels for a 320 x 200 source
inline constexpr uint32_t kViewAspectAll = 2;    // 6:5 pixels for any source

// Mode 1 fit, 2 integer at 1:1, else integer with the largest factors that fit; filter 1 sharp.
void pres_view_setup(ViewMapping* m, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h, int32_t mode,
                     int32_t filter, uint32_t aspect);
// Integer placement at the largest factor from n down that fits (at least 1); stays the fit of
// mode 2 when even factor 1 does not fit.
void pres_view_setup_int(ViewMapping* m, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h,
                         int32_t filter, int32_t n);
// The magnification the classic editions' 320 x 200 pictures get in a w x h area.
int32_t pres_int_factor(int32_t w, int32_t h);
// round(out / src) per axis, halves up, each 1..16; 1 and 1 without a mapping.
void pres_view_factors(const ViewMapping* m, int32_t* fx, int32_t* fy);
// The factors reported for the host cursor from the presented mapping p (may be null) and the
// picture mapping q.
void pres_view_scale_factors(const ViewMapping* p, const ViewMapping* q, int32_t* fx, int32_t* fy);
// Client point to source pixel, clamped into the picture; 1 when it was inside before clamping.
int32_t pres_view_point_to_source(const ViewMapping* m, int32_t x, int32_t y, int32_t* sx, int32_t* sy);
// Every client pixel the source rectangle touches; (0, 0, 0, 0) when empty.
void pres_view_map_rect_out(const ViewMapping* m, const Rect* r, Rect* out);
// The client pixels drawn from the source rectangle alone.
void pres_view_map_rect_in(const ViewMapping* m, const Rect* r, Rect* out);
// The source rectangle covering a client rectangle; 1 when not empty, else 0 and an empty one.
int32_t pres_view_rect_to_source(const ViewMapping* m, const Rect* c, Rect* out);
int32_t pres_view_equal(const ViewMapping* a, const ViewMapping* b);
