// The compositor's self-checks (the damage grid's merging, the chrome element cells), the palette
// cell counter and the wait limit of the asynchronous compose.
#include <algorithm>
#include <cstring>
#include <vector>

#include "modern/compose/compose_chrome.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_text.h"
#include "modern/compose/compose_tiles.h"

// On means no wait: the collect then never spins.
void compose_set_async_wait(int32_t on) { compose_self().async_wait_us = on != 0 ? 0 : 8000; }

namespace {

// Both corners are included, so block(30, 14, 34, 17) notes 5 x 4 tiles, which the half-open
// result shows as 30, 14, 35, 18.
void block(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) compose_tile_note(x, y);
}

// Draws a diagonal six tiles wide that moves one tile right per row, a shape that a single
// rectangle covers very badly.
void band(int32_t rows) {
  for (int32_t k = 0; k < rows; ++k)
    for (int32_t x = 100 + k; x <= 105 + k; ++x) compose_tile_note(x, 50 + k);
}

int32_t merged(Rect* out, int32_t n) { return compose_grid_merge(out, n); }

int64_t area(const Rect* r, int32_t n) {
  int64_t a = 0;
  for (int32_t i = 0; i < n; ++i) a += compose_rect_area(&r[i]);
  return a;
}

bool is(const Rect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return r.x0 == x0 && r.y0 == y0 && r.x1 == x1 && r.y1 == y1;
}

}  // namespace

// Returns 0, or the number of the first case that failed. It works on the compositor's own grid,
// so tiles noted before the call are lost.
int32_t compose_check_damage_grid() {
  compose_self().no_tiles = 0;
  Rect r[24];
  compose_grid_clear();
  block(30, 14, 34, 17);
  int32_t n = merged(r, 16);
  if (n != 1 || !is(r[0], 30, 14, 35, 18)) return 1;
  compose_grid_clear();
  band(400);
  n = merged(r, 16);
  // The whole bounding box of this band is 405 x 400 = 162000 tiles, so the area limit demands a
  // real split, while the cover test makes sure that no part of the band was dropped to get there.
  if (n < 2 || n > 4 || area(r, n) > 113248 || compose_rects_cover_band(r, n, 100, 50, 6, 400) == 0) return 2;
  compose_grid_clear();
  band(400);
  // With room for only one rectangle the merge must fall back to covering everything, whatever the
  // area.
  n = merged(r, 1);
  if (n != 1 || compose_rects_cover_band(r, 1, 100, 50, 6, 400) == 0) return 3;
  compose_grid_clear();
  if (merged(r, 16) != 0) return 4;
  band(2000);
  n = merged(r, 16);
  if (n <= 3 || area(r, n) > 1003000 || compose_rects_cover_band(r, n, 100, 50, 6, 2000) == 0) return 5;
  compose_grid_clear();
  block(30, 14, 34, 17);
  block(70, 30, 74, 33);
  n = merged(r, 16);
  // These two blocks are close enough to be joined into their common bounding box; the pair in the
  // last case is far apart and must stay two.
  if (n != 1 || !is(r[0], 30, 14, 75, 34)) return 6;
  compose_grid_clear();
  block(30, 14, 34, 17);
  block(1500, 900, 1504, 903);
  n = merged(r, 16);
  compose_grid_clear();
  return n == 2 ? 0 : 7;
}

int32_t compose_check_chrome_cells() {
  ComposeRecord& rec = compose_self();
  // -1 means that there was nothing to check, as distinct from 0 for no differences.
  if (rec.prov_armed == 0 || rec.chrome_cell_masks == nullptr) return -1;
  const int32_t cells = rec.chrome_cell_columns * rec.chrome_cell_rows;
  std::vector<uint64_t> kept(static_cast<size_t>(cells));
  // Reading a mask also refreshes a stale cell, so only cells the cache held as current can differ
  // later. A difference therefore means that mirror tags changed without their cells being marked.
  for (int32_t i = 0; i < cells; ++i)
    kept[static_cast<size_t>(i)] = compose_chrome_cell_mask(i % rec.chrome_cell_columns, i / rec.chrome_cell_columns);
  std::memset(rec.chrome_cell_stale, 1, static_cast<size_t>(cells));
  int32_t differing = 0;
  for (int32_t i = 0; i < cells; ++i) {
    const uint64_t fresh = compose_chrome_cell_mask(i % rec.chrome_cell_columns, i / rec.chrome_cell_columns);
    if (fresh != kept[static_cast<size_t>(i)]) ++differing;
  }
  return differing;
}

int32_t compose_palette_cells(const uint8_t* flags, uint8_t* pixel_flags) {
  ComposeRecord& rec = compose_self();
  uint8_t saved[256];
  // The caller's 256 flags stand in for the record's own during the count and are swapped back at
  // the end, so nothing else may use palette_changed meanwhile.
  std::memcpy(saved, rec.palette_changed, sizeof saved);
  std::memcpy(rec.palette_changed, flags, sizeof saved);
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  int32_t count = 0;
  if (rec.mirror_pixels != nullptr && w > 0 && h > 0) {
    const int32_t cw = (w + 15) / 16, ch = (h + 7) / 8;
    std::vector<uint8_t> touched(static_cast<size_t>(cw) * ch, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint8_t flagged = 0;
        // A pixel is flagged when it or any of its eight neighbours has a changed colour, so a
        // change at x = 16 also touches the cell that ends at x = 15. The break leaves only the
        // inner loop; the condition here ends the outer one.
        for (int32_t dy = -1; dy <= 1 && flagged == 0; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (rec.palette_changed[rec.mirror_pixels[static_cast<int64_t>(ny) * w + nx]] != 0) {
              flagged = 1;
              break;
            }
          }
        }
        // The optional output needs width x height bytes and is left unwritten when there is no
        // mirror.
        if (pixel_flags != nullptr) pixel_flags[static_cast<int64_t>(y) * w + x] = flagged;
        if (flagged != 0) touched[static_cast<size_t>(y / 8) * cw + x / 16] = 1;
      }
    }
    for (uint8_t t : touched) count += t;
  }
  std::memcpy(rec.palette_changed, saved, sizeof saved);
  return count;
}
