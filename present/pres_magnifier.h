// The popup and tool magnifier: a source rectangle of the presented 640 x 480 frame drawn at an
// integer factor into an output rectangle of the same frame, kept inside the frame; the mappings
// both ways and the output damage a change of the frame causes. Masks are rectangles that stay
// unmagnified over the output (windows lying over a popup).
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct Magnifier {
  int32_t factor;  // 1: off, the frame is copied unchanged
  int32_t src_x0, src_y0, src_x1, src_y1;
  int32_t mag_x0, mag_y0, mag_x1, mag_y1;
};

// The two tool windows, magnified with one common factor.
struct MagnifierPair {
  Magnifier a;
  Magnifier b;
};

// Around an anchor with the largest factor from min(n, 3) down to 2 that fits; no rectangle or an
// empty clip leaves the magnifier off.
void pres_mag_setup(Magnifier* m, const Rect* r, int32_t ax, int32_t ay, int32_t w, int32_t h, int32_t n);
// Against the nearer edges with exactly factor k; 1, or 0 (off) when k < 2 or it does not fit.
int32_t pres_mag_setup_edge(Magnifier* m, const Rect* r, int32_t w, int32_t h, int32_t k);
// Both tool windows with one factor, without letting their outputs overlap.
void pres_mag_pair_setup(MagnifierPair* p, const Rect* a, const Rect* b, int32_t w, int32_t h, int32_t n);
// Writes rectangle u of dst from src (both w x h); the hole (may be null) is left untouched.
void pres_mag_blit(const Magnifier* m, const Rect* masks, int32_t mask_count, const uint32_t* src, uint32_t* dst,
                   int32_t w, int32_t h, const Rect* u, const Rect* hole);
void pres_mag_copy_unmasked(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, const Rect* r,
                            const Rect* masks, int32_t mask_count);
// The output rectangles a change of c dirties; returns their number (at most 5 + mask_count).
int32_t pres_mag_damage(const Magnifier* m, const Rect* masks, int32_t mask_count, const Rect* c, Rect* out);
void pres_mag_rect_out(const Magnifier* m, const Rect* r, Rect* out);
void pres_mag_rect_in(const Magnifier* m, const Rect* r, Rect* out);
// When r is not empty and lies inside the source, replaces it by its output and answers 1.
int32_t pres_mag_rect_inside(const Magnifier* m, Rect* r);
// Output point to source point; 0 when the factor is below 2, or when any is 0 and the point
// lies outside the output.
int32_t pres_int_client_to_game(const Magnifier* m, int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t any);
int32_t pres_mag_differs(const Magnifier* a, const Magnifier* b);
