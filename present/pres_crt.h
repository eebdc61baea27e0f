// CRT scanlines: the presented picture darkened between the scanlines of an emulated display, in
// linear light, after scaling. Each picture row gets a level from a cosine-shaped profile across
// its scanline; each pixel is scaled by a gain of that level and its brightest channel, so bright
// pixels bloom into the gaps while dark ones fall off.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_view.h"

struct CrtScanlines {
  int32_t prepared;
  ViewMapping view;     // the mapping the profile was made for
  int32_t width_param;  // compared by the controller only
  int32_t lines;        // scanlines over the picture's height
  uint8_t* profile;     // one level per picture row (out_h entries)
  int32_t alternate;    // 1: rows alternate between the centre and the gap
  int32_t rows;         // rows the scanlines are spread over
  // Per level of the profile, while they are few: the finished channel for every brightest
  // channel m and channel c <= m in the low byte of [m * (m + 1) / 2 + c], and that of m itself
  // in the high byte, so a pixel costs two look-ups (the other channels; the brightest comes with
  // either).
  uint16_t* shades;         // 256 * 257 / 2 entries per slot
  int16_t shade_slot[256];  // slot of each level, -1 without one
};

// Frees a previous profile, builds the process's tables on first use and makes the profile;
// rows below 1 become the mapping's out_h.
void pres_crt_setup(CrtScanlines* c, const ViewMapping* m, int32_t width_param, int32_t lines, int32_t rows);
// Writes the rectangle of dst from src (both client_w x client_h).
void pres_crt_apply(const CrtScanlines* c, const uint32_t* src, uint32_t* dst, const Rect* r);
void pres_crt_clip(const CrtScanlines* c, const Rect* r, Rect* out);
// The level of a picture row, -1 when not prepared or outside the picture.
int32_t pres_crt_level_at(const CrtScanlines* c, int32_t row);
void pres_crt_free(CrtScanlines* c);
// Chooses the vector look-ups (when the processor has them) or the plain loop for profiles of few
// levels; returns whether the vector path is now in use. Both give the same bytes; tests and
// benchmarks switch to compare them.
bool pres_crt_select_accelerated(bool wanted);
// The widest of the plain loop, the eight-pixel and the sixteen-pixel look-ups that the processor
// has, up to `widest`; returns the one now in use.
enum : int32_t { kCrtPlain = 0, kCrtAvx2 = 1, kCrtAvx512 = 2 };
int32_t pres_crt_select_path(int32_t widest);
// The conversion tables (built on first call): 256 to-linear, 65536 to-display, 256 x 256 gains
// indexed [level * 256 + channel].
void pres_crt_tables(const uint16_t** to_linear, const uint8_t** to_display, const uint32_t** gain);
