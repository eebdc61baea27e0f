// Surface: the 32-bit picture every presentation draws into and hands to the controller, with
// the routines that subtract rectangles, track a surface's damage and convert the game's 8-bit
// screen into one. Rect and its simple helpers live in host/host_rect.h.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct Surface {
  int32_t width;     // at least 1 once created
  int32_t height;    // at least 1 once created
  uint32_t* pixels;  // width x height of 0x00RRGGBB, row after row (stride = width); owned
  Rect dirty;        // union of what changed since the consumer last took it
};

// The smallest rectangle holding every part of r that no rectangle of the list covers;
// (0, 0, 0, 0) when r is empty or wholly covered. Returns 1.
int32_t pres_rect_subtract(Rect r, const Rect* list, int32_t count, Rect* out);

// Black, wholly dirty, sizes below 1 taken as 1; never fails (the host allocator ends the
// program when memory runs out). Does not free a buffer the record already holds.
void pres_surface_create(Surface* s, int32_t width, int32_t height);
// Frees the pixels and zeroes the record.
void pres_surface_free(Surface* s);
// Unions the rectangle, clipped to the surface, into dirty.
void pres_surface_mark_dirty(Surface* s, Rect r);
// Converts the 8-bit source (in the surface's own coordinates, stride in bytes) through the
// palette (256 red, green, blue triples) inside the rectangle clipped to the surface, and
// marks that area dirty.
void pres_surface_blit8(Surface* s, const uint8_t* source, int32_t stride_bytes, const uint8_t* palette, Rect r);
// Chooses the processor's 512-bit byte permutes (when present) or the plain table loop for
// pres_surface_blit8; returns whether the permutes are now in use. Both give identical pixels;
// tests and benchmarks switch to compare them.
bool pres_blit8_select_accelerated(bool wanted);
// The widest of the plain loop, the AVX2 gathers and the 512-bit byte permutes that the processor
// has, up to `widest`; returns the one now in use.
enum : int32_t { kBlitPlain = 0, kBlitAvx2 = 1, kBlitAvx512 = 2 };
int32_t pres_blit8_select_path(int32_t widest);
