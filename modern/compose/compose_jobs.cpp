/*
 * Answers, from the 16 x 8 pixel cell grid and the mirrored frame kept in the compositor's record,
 * which part of a rectangle carries given grid flags and which pixels of a cell touch a changed
 * palette entry. Two queries differ only in the flag mask they hand to compose_cells_with, while
 * compose_palette_near reads the mirror's pixels instead of the grid. The queries leave the record
 * as it is; only the merge switch writes to it.
 */
#include "modern/compose/compose_jobs.h"

#include <algorithm>
#include <cstring>

#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "present/pres_surface.h"

void compose_set_job_merge(int32_t flag) { compose_self().job_merge = flag != 0 ? 1 : 0; }

int32_t compose_cells_with(const Surface* surface, const Rect* rect, int32_t mask, Rect* out) {
  ComposeRecord& rec = compose_self();
  if (out == nullptr) return -1;
  *out = Rect{0, 0, 0, 0};
  if (surface == nullptr || rect == nullptr || rec.grid == nullptr || rec.full_pending != 0) return -1;
  const int32_t w = surface->width, h = surface->height;
  // The grid must have been sized for this surface, with partial cells at the right and bottom
  // counted whole: 100 x 50 pixels need 7 x 7 cells. With another size the index below would name
  // the wrong cell.
  if (rec.grid_width != (w + 15) / 16 || rec.grid_height != (h + 7) / 8) return -1;
  Rect r = *rect;
  host_rect_clip(&r, w, h);
  if (host_rect_empty(&r)) return 1;
  for (int32_t cy = r.y0 / 8; cy <= (r.y1 - 1) / 8; ++cy) {
    for (int32_t cx = r.x0 / 16; cx <= (r.x1 - 1) / 16; ++cx) {
      if ((rec.grid[int64_t{cy} * rec.grid_width + cx] & mask) == 0) continue;
      host_rect_extend(out, cx * 16, cy * 8, std::min(cx * 16 + 16, w), std::min(cy * 8 + 8, h));
    }
  }
  return 1;
}

int32_t compose_cells_palette(const Surface* surface, const Rect* rect, Rect* out) {
  return compose_cells_with(surface, rect, kGridStale | kGridBase, out);
}

int32_t compose_cells_unsafe(const Surface* surface, const Rect* rect, Rect* out) {
  return compose_cells_with(surface, rect, kGridStale, out);
}

int32_t compose_palette_near(int32_t k, int32_t r, uint8_t* marks) {
  ComposeRecord& rec = compose_self();
  std::memset(marks, 0, kComposeCellPixels);
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  const uint8_t* px = rec.mirror_pixels;
  if (px == nullptr || k < 0 || r < 0) return 0;
  const int32_t x0 = k * 16, x1 = std::min(x0 + 16, w);
  const int32_t y0 = r * 8;
  if (x0 >= x1 || y0 >= h) return 0;
  // Rows 8r - 1 to 8r + 8 of the cell's columns, each pixel marked with its left and right neighbour.
  uint8_t row_marks[10][16] = {};
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t y = y0 - 1 + i;
    if (y < 0 || y >= h) continue;
    const uint8_t* line = px + int64_t{y} * w;
    for (int32_t x = x0; x < x1; ++x) {
      bool m = rec.palette_changed[line[x]] != 0;
      if (x > 0) m = m || rec.palette_changed[line[x - 1]] != 0;
      if (x + 1 < w) m = m || rec.palette_changed[line[x + 1]] != 0;
      row_marks[i][x - x0] = m ? 1 : 0;
    }
  }
  int32_t any = 0;
  for (int32_t j = 0; j < 8 && y0 + j < h; ++j) {
    for (int32_t c = 0; c < x1 - x0; ++c) {
      // Entries j to j + 2 are the screen rows above, at and below pixel row j, because row_marks
      // starts at y0 - 1. Together with the sideways marks they cover the eight neighbours.
      const uint8_t m = row_marks[j][c] | row_marks[j + 1][c] | row_marks[j + 2][c];
      marks[j * 16 + c] = m;
      any |= m;
    }
  }
  return any;
}
