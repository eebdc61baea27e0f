// A native map-square painter for the mirror checks' tests, drawing as the game's tile pipeline
// does on the tests' worlds: the square's 32 x 32 tile composed from its appearance key and terrain
// (the zoom layer's square picture), clipped. It knows no units, cities or unexplored edges, so it
// stands for the game only on worlds the viewer has seen whole and that hold none. `wrong_x`,
// `wrong_y`: a square whose pixel (4, 3) it flips, for a painter one pixel wrong. Header only.
#pragma once
#include <cstdint>

#include "zoom/zoom_routines.h"

class ZoomSquarePainter {
 public:
  ZoomSquarePainter() {
    saved_ = zoom_routines.zoom_paint_square;
    current() = this;
    zoom_routines.zoom_paint_square = &ZoomSquarePainter::paint;
  }
  ~ZoomSquarePainter() {
    zoom_routines.zoom_paint_square = saved_;
    current() = nullptr;
  }
  ZoomSquarePainter(const ZoomSquarePainter&) = delete;
  ZoomSquarePainter& operator=(const ZoomSquarePainter&) = delete;

  int32_t wrong_x = -1, wrong_y = -1;
  uint32_t squares = 0;  // squares painted

 private:
  static ZoomSquarePainter*& current() {
    static ZoomSquarePainter* p = nullptr;
    return p;
  }
  static void paint(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py, const Rect* clip,
                    int32_t flags, ZoomSquareLooks* looks) {
    if (looks != nullptr) *looks = ZoomSquareLooks{-1, -1};
    if ((flags & kZoomPaintTerrain) == 0) return;
    ZoomSquarePainter* self = current();
    ++self->squares;
    const WorldSnapshot* world = zoom_routines.world_snapshot();
    uint8_t tile[32 * 32];
    zoom_routines.zoom_square_quarters(zoom_routines.zoom_world_terrain_key(world, x, y),
                                       zoom_routines.zoom_world_terrain(world, x, y), tile);
    if (x == self->wrong_x && y == self->wrong_y) tile[3 * 32 + 4] ^= 1;
    for (int32_t r = 0; r < 32; ++r)
      for (int32_t c = 0; c < 32; ++c) {
        const int32_t tx = px + c, ty = py + r;
        if (tx < 0 || ty < 0 || tx >= target->width || ty >= target->height) continue;
        if (tx < clip->x0 || tx >= clip->x1 || ty < clip->y0 || ty >= clip->y1) continue;
        target->pixels[ty * target->pitch + tx] = tile[r * 32 + c];
      }
  }

  decltype(zoom_routines.zoom_paint_square) saved_;
};
