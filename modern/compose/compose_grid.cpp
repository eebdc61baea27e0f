// The dirty-cell grid and the palette pass. The pass runs its bands on the pool; each band
// settles or reports only its own grid rows, so the bands need no lock.
#include "modern/compose/compose_grid.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

// Keeps one flag byte per cell of 16 x 8 source pixels and uses the flags to limit the work after
// a palette change. Reset, mark and shift raise the flags or carry them along as the frame
// changes. compose_windowless_pass then maps grid cells to output pixels, has compose_palette_band
// test the reuse words under the flagged cells, and merges the bands' stale cells into one damage
// rectangle. The state lives in the compositor's record, and a pass runs only if the grid was last
// sized for the current source.
constexpr int32_t kCellW = 16;
constexpr int32_t kCellH = 8;
constexpr int64_t kPaletteBandPixels = 262144;

uint64_t grid_bytes() { return static_cast<uint64_t>(compose_self().grid_width) * compose_self().grid_height; }

bool groups_stale(uint32_t n, int32_t t, uint32_t changed) { return compose_groups_stale(n, t, changed) != 0; }

}  // namespace

// Bit g of n stands for entries 8g to 8g + 7. A group that changed now is stale at once; otherwise
// the pixel is stale if it was recorded before group_ticks[g]. With n = 0x20 only entries 40 to 47
// count: changed = 0x20 answers 1 directly, while changed = 0x01 leaves the answer to
// group_ticks[5].
int32_t compose_groups_stale(uint32_t n, int32_t t, uint32_t changed) {
  ComposeRecord& rec = compose_self();
  if ((n & changed) != 0) return 1;
  if (n == 0xFFFFFFFFu && t < rec.palette_tick) return 1;
  for (int32_t g = 0; g < 32; ++g) {
    if ((n >> g & 1) != 0 && t < rec.group_ticks[g]) return 1;
  }
  return 0;
}

void compose_grid_reset(int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  // Partial cells round up: a 641 x 480 frame takes 41 x 60 cells. A negative size counts as 0.
  const int32_t cols = (std::max(width, 0) + kCellW - 1) / kCellW;
  const int32_t rows = (std::max(height, 0) + kCellH - 1) / kCellH;
  if (rec.grid == nullptr || cols != rec.grid_width || rows != rec.grid_height) {
    host_free(rec.grid);
    rec.grid_width = cols;
    rec.grid_height = rows;
    // grid_bytes() multiplies the two sizes stored just above, so they must be set first. The
    // extra byte keeps the request above zero for an empty frame.
    rec.grid = static_cast<uint8_t*>(host_calloc(grid_bytes() + 1));
  }
  std::memset(rec.grid, kGridAll, grid_bytes());
}

void compose_grid_mark_all(uint8_t bits) {
  ComposeRecord& rec = compose_self();
  if (rec.grid == nullptr) return;
  for (uint64_t i = 0; i < grid_bytes(); ++i) rec.grid[i] |= bits;
}

void compose_grid_mark(Rect r, uint8_t bits, uint8_t only_if) {
  ComposeRecord& rec = compose_self();
  if (rec.grid == nullptr) return;
  // The one-pixel margin can pull in neighbouring cells: {16, 8, 32, 16} covers exactly one cell,
  // but grown to {15, 7, 33, 17} it touches columns 0 to 2 and rows 0 to 2. The clip then keeps
  // the cell indices inside the grid.
  r = Rect{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
  host_rect_clip(&r, rec.grid_width * kCellW, rec.grid_height * kCellH);
  if (host_rect_empty(&r)) return;
  for (int32_t cy = r.y0 / kCellH; cy <= (r.y1 - 1) / kCellH; ++cy) {
    uint8_t* row = rec.grid + static_cast<int64_t>(cy) * rec.grid_width;
    for (int32_t cx = r.x0 / kCellW; cx <= (r.x1 - 1) / kCellW; ++cx) {
      if (only_if == 0 || (row[cx] & only_if) != 0) row[cx] |= bits;
    }
  }
}

void compose_grid_shift(Rect r, int32_t dx, int32_t dy, int32_t wrap_dx) {
  ComposeRecord& rec = compose_self();
  if (rec.grid == nullptr || host_rect_empty(&r)) return;
  const uint64_t n = grid_bytes();
  // Source and destination cells overlap, so the flags are read from a copy; reading the live grid
  // would pick up cells this loop has already rewritten.
  uint8_t* old = static_cast<uint8_t*>(host_calloc(n + 1));
  std::memcpy(old, rec.grid, n);
  const int32_t gw = rec.grid_width, gh = rec.grid_height;
  const int32_t moves = wrap_dx != 0 ? 2 : 1;
  const int32_t move_dx[2] = {dx, dx + wrap_dx};
  for (int32_t cy = std::max(r.y0, 0) / kCellH; cy < gh && cy * kCellH < r.y1; ++cy) {
    for (int32_t cx = std::max(r.x0, 0) / kCellW; cx < gw && cx * kCellW < r.x1; ++cx) {
      const Rect cell{cx * kCellW, cy * kCellH, cx * kCellW + kCellW, cy * kCellH + kCellH};
      const Rect a{std::max(cell.x0, r.x0), std::max(cell.y0, r.y0), std::min(cell.x1, r.x1),
                   std::min(cell.y1, r.y1)};
      const bool inside = cell.x0 >= r.x0 && cell.y0 >= r.y0 && cell.x1 <= r.x1 && cell.y1 <= r.y1;
      // A cell wholly inside r gets all its pixels from the move, so its old flags are dropped. A
      // cell that r cuts keeps them as well, because its pixels outside r stay where they are.
      uint8_t flags = inside ? 0 : old[static_cast<int64_t>(cy) * gw + cx];
      int32_t covered = 0;
      for (int32_t m = 0; m < moves; ++m) {
        Rect s{a.x0 - move_dx[m], a.y0 - dy, a.x1 - move_dx[m], a.y1 - dy};
        s.x0 = std::max(s.x0, r.x0);
        s.x1 = std::min(s.x1, r.x1);
        if (s.x0 >= s.x1) continue;
        // Rows that would come from above or below r have no moved pixels, so the cell gets every
        // bit.
        if (s.y0 < r.y0 || s.y1 > r.y1) flags |= kGridAll;
        s.y0 = std::max(s.y0, r.y0);
        s.y1 = std::min(s.y1, r.y1);
        Rect t = s;
        host_rect_clip(&t, gw * kCellW, gh * kCellH);
        if (!host_rect_empty(&t)) {
          for (int32_t sy = t.y0 / kCellH; sy <= (t.y1 - 1) / kCellH; ++sy) {
            for (int32_t sx = t.x0 / kCellW; sx <= (t.x1 - 1) / kCellW; ++sx) {
              flags |= old[static_cast<int64_t>(sy) * gw + sx];
            }
          }
        }
        covered += s.x1 - s.x0;
      }
      // The copies' source widths must add up to the cell's width inside r. With r 64 wide, dx = 5
      // and wrap_dx = -64, cell 0 takes columns 0 to 10 from the first copy and 59 to 63 from the
      // second: 11 + 5 = 16, so it joins the flags of old cells 0 and 3. Without the wrap only 11
      // are covered and it gets kGridAll.
      rec.grid[static_cast<int64_t>(cy) * gw + cx] = covered < a.x1 - a.x0 ? kGridAll : flags;
    }
  }
  host_free(old);
}

void compose_grid_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.grid);
  rec.grid = nullptr;
  rec.grid_width = rec.grid_height = 0;
}

int32_t compose_view_source_x(const ViewMapping* view, int32_t x) {
  // Samples at the output pixel's centre in 16.16 fixed point. For 640 source columns shown on
  // 1280, output column 3 gives 3.5 * 640 / 1280 = 1.75, so column 1. The 64-bit operands keep the
  // products from overflowing.
  return static_cast<int32_t>((int64_t{x - view->out_x} * 65536 + 32768) * view->src_w /
                              (int64_t{view->out_w} * 65536));
}

int32_t compose_view_source_y(const ViewMapping* view, int32_t y) {
  return static_cast<int32_t>((int64_t{y - view->out_y} * 65536 + 32768) * view->src_h /
                              (int64_t{view->out_h} * 65536));
}

int32_t compose_set_palette_two_bands(int32_t on) {
  ComposeRecord& rec = compose_self();
  rec.grid_two_bands = on != 0 ? 1 : 0;
  return rec.grid_two_bands;
}

int32_t compose_palette_two_bands() { return compose_self().grid_two_bands; }

void compose_palette_work_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.grid_col_first);
  host_free(rec.grid_col_last);
  host_free(rec.grid_row_first);
  host_free(rec.grid_row_last);
  rec.grid_col_first = rec.grid_col_last = rec.grid_row_first = rec.grid_row_last = nullptr;
  rec.grid_work_cols = rec.grid_work_rows = 0;
}

void compose_palette_band(ComposePaletteContext* ctx, int32_t b) {
  ComposeRecord& rec = compose_self();
  ComposePaletteBand& band = ctx->band[b];
  band = ComposePaletteBand{};
  const int32_t rows = ctx->grid_h, cols = ctx->grid_w;
  const bool d = ctx->windowless != 0;
  const bool sampled = rec.sample_slots != nullptr && rec.sample_width == ctx->out_w && rec.sample_height == ctx->out_h;
  const Rect& k = ctx->clip;
  const bool clipped = !host_rect_empty(&k);
  const int32_t full_tick = rec.full_tick;
  // Both ends use the same formula, so neighbouring bands meet without gap or overlap: 60 rows in
  // 8 bands start 0 to 6, then 7 to 14.
  for (int32_t i = rows * b / ctx->bands; i < rows * (b + 1) / ctx->bands; ++i) {
    if (ctx->row_first[i] >= ctx->row_last[i]) continue;
    for (int32_t c = 0; c < cols; ++c) {
      if (ctx->col_first[c] >= ctx->col_last[c]) continue;
      uint8_t& g = rec.grid[static_cast<int64_t>(i) * cols + c];
      // A cell whose only reason to be examined is kGridLayout is skipped in a windowless pass and
      // examined in the others.
      if ((g & (kGridStale | kGridFull)) == 0 && (d || (g & kGridLayout) == 0)) continue;
      const Rect q{16 * c, 8 * i, std::min(16 * c + 16, ctx->src_w), std::min(8 * i + 8, ctx->src_h)};
      // Cells wholly inside the clip are cleared without being counted or reported; a cell the
      // clip only cuts is examined in full.
      if (clipped && q.x0 >= k.x0 && q.y0 >= k.y0 && q.x1 <= k.x1 && q.y1 <= k.y1) {
        g = 0;
        continue;
      }
      band.counters[0] += 1;
      int32_t reason = 0;
      uint8_t settled = 0;
      uint8_t reached = 0;
      const int32_t x0 = ctx->col_first[c], x1 = ctx->col_last[c];
      for (int32_t y = ctx->row_first[i]; y < ctx->row_last[i] && reason == 0; ++y) {
        const int64_t row = static_cast<int64_t>(y) * ctx->out_w;
        const uint32_t* words = rec.reuse_word + row;
        const uint8_t* reach = rec.reuse_reach + row;
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t w = words[x];
          reached |= reach[x];
          // Most pixels hold a plain stored colour of the current layout: nothing to settle but their reach.
          if ((w & 0x1F) == 3 && static_cast<int32_t>(w >> kReuseTickShift) >= full_tick) continue;
          const int64_t p = row + x;
          const uint32_t cls = w & 3;
          const int32_t t = static_cast<int32_t>(w >> kReuseTickShift);
          if (cls == 0) {
            // A pixel of class 0 has no reusable colour. It passes only in a windowless pass, when
            // it has a sample slot or is animated, and only while its noted palette groups, if it
            // has them, are not stale.
            const bool kept = d && ((sampled && (rec.sample_slots[p] & 0xFFFF) != 0) || (w & kReuseAnimated) != 0);
            if (!kept || ((w & kReuseGroupsNoted) != 0 && groups_stale(rec.reuse_groups[p], t, ctx->groups))) {
              reason = 1;
              break;
            }
            // Without noted groups the cell can be passed over until a pass that is not
            // windowless; with them it must be examined at the next palette change too.
            settled |= (w & kReuseGroupsNoted) == 0 ? kGridLayout : kGridStale;
          } else if (t < full_tick) {
            reason = 2;
            break;
          } else if (cls == 3 && (w & kReusePalette) != 0 && (w & kReuseGroups) != 0) {
            if (groups_stale(rec.reuse_groups[p], t, ctx->groups)) {
              reason = 3;
              break;
            }
            settled |= kGridStale;
          } else if (cls == 3 && (w & kReusePalette) != 0) {
            // A single palette entry sits in bits 5 to 12 of the word. Comparing with its tick
            // also catches a change made after this pixel was recorded but before this pass.
            const uint32_t e = (w >> 5) & 0xFF;
            if (rec.palette_changed[e] != 0 || t < rec.entry_ticks[e]) {
              reason = 4;
              break;
            }
            settled |= kGridStale;
          } else if ((w & kReusePalette) != 0) {
            settled |= kGridStale;
          } else if (cls == 3) {
            settled |= (w & kReuseBase) != 0 ? kGridBase : 0;
          } else {
            settled |= kGridBase;
          }
        }
      }
      if (reached != 0) settled |= kGridReach;
      // A stale cell keeps its old flags, so it stays due for examination until something else
      // resets them. The loops stop at the first stale pixel, since one is enough to report the
      // whole cell.
      if (reason != 0) {
        band.counters[reason] += 1;
        host_rect_union(&band.rect, q);
        host_rect_union(&band.reason_rect[reason - 1], q);
      } else {
        // Replaces the flags instead of adding to them: a cell with no palette-dependent pixels
        // loses kGridStale and kGridFull, and later passes skip it until it is marked again.
        g = settled;
      }
    }
  }
}

namespace {

// For each grid column (or row) the first and last + 1 output column (row) that shows it.
void map_axis(const ViewMapping* v, int32_t origin, int32_t size, int32_t out_size, int32_t source_size, int32_t cell,
              int32_t (*source_of)(const ViewMapping*, int32_t), int32_t* first, int32_t* last) {
  for (int32_t j = std::max(0, origin); j < std::min(origin + size, out_size); ++j) {
    const int32_t at = source_of(v, j);
    if (at < 0 || at >= source_size) continue;
    const int32_t c = at / cell;
    // first >= last means nothing is mapped yet, which is why the arrays must start zeroed. At 640
    // to 1280, grid column 0 gets 0 and 32. When shrinking, a cell may be hit by no output pixel;
    // its range stays empty and the band skips it.
    if (first[c] >= last[c]) first[c] = j;
    last[c] = j + 1;
  }
}

void palette_band_item(void* context, int32_t b) { compose_palette_band(static_cast<ComposePaletteContext*>(context), b); }

// The preconditions under which the reuse records describe this view's frame exactly.
bool pass_possible(const Surface* s, int32_t out_w, int32_t out_h, const ViewMapping* v) {
  ComposeRecord& rec = compose_self();
  if (compose_is_on() == 0 || rec.prov_armed == 0 || s == nullptr || v == nullptr || rec.caches_off != 0) {
    return false;
  }
  if (rec.reuse_colour == nullptr || rec.reuse_word == nullptr || rec.reuse_groups == nullptr ||
      rec.reuse_reach == nullptr || rec.grid == nullptr) {
    return false;
  }
  if (out_w != rec.frame_width || out_h != rec.frame_height || rec.full_pending != 0) return false;
  if (v->out_w <= 0 || v->out_h <= 0 || v->src_w <= 0 || v->src_h <= 0) return false;
  if (pack_routines.prov_stamps() != rec.prov_stamps_seen ||
      pack_routines.text_generation() != rec.text_generation_seen || pres_active_kind() != 0) {
    return false;
  }
  // Any move or resize of the view or source since view_record was stored makes the recorded
  // pixels belong to other places, so the pass refuses.
  const int32_t key[8] = {v->out_x, v->out_y, v->out_w, v->out_h, v->src_w, v->src_h, s->width, s->height};
  if (std::memcmp(key, rec.view_record, sizeof key) != 0) return false;
  return rec.grid_width == (s->width + 15) / 16 && rec.grid_height == (s->height + 7) / 8;
}

}  // namespace

int32_t compose_windowless_pass(const Surface* s, int32_t out_w, int32_t out_h, const ViewMapping* v,
                                int32_t windowless, const Rect* clip, Rect* out) {
  ComposeRecord& rec = compose_self();
  // The pass reads the reuse planes and the grid, which running bands write.
  compose_finish_pending();
  *out = Rect{0, 0, 0, 0};
  uint32_t groups = 0;
  for (int32_t i = 0; i < 256; ++i) {
    if (rec.palette_changed[i] == 0) continue;
    // One changed entry marked unsafe is enough to give up, even if the others could be followed.
    if (rec.palette_unsafe[i] != 0) return -1;
    groups |= 1u << (i / 8);
  }
  // Tested before pass_possible, so an unchanged palette answers 0 even when the records could not
  // be used.
  if (groups == 0) return 0;
  if (!pass_possible(s, out_w, out_h, v)) return -1;

  const int32_t cols = rec.grid_width, rows = rec.grid_height;
  if (cols > rec.grid_work_cols || rows > rec.grid_work_rows) {
    // The free zeroes the stored sizes, so it has to come before they are set.
    compose_palette_work_free();
    rec.grid_work_cols = cols;
    rec.grid_work_rows = rows;
    rec.grid_col_first = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(cols)));
    rec.grid_col_last = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(cols)));
    rec.grid_row_first = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(rows)));
    rec.grid_row_last = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(rows)));
  }
  // The arrays are reused between passes, and map_axis would take the last pass's ranges for its
  // own.
  std::memset(rec.grid_col_first, 0, sizeof(int32_t) * static_cast<size_t>(cols));
  std::memset(rec.grid_col_last, 0, sizeof(int32_t) * static_cast<size_t>(cols));
  std::memset(rec.grid_row_first, 0, sizeof(int32_t) * static_cast<size_t>(rows));
  std::memset(rec.grid_row_last, 0, sizeof(int32_t) * static_cast<size_t>(rows));
  map_axis(v, v->out_x, v->out_w, out_w, s->width, kCellW, compose_view_source_x, rec.grid_col_first,
           rec.grid_col_last);
  map_axis(v, v->out_y, v->out_h, out_h, s->height, kCellH, compose_view_source_y, rec.grid_row_first,
           rec.grid_row_last);

  int32_t bands = 1;
  if (rec.grid_two_bands != 0) {
    bands = 2;
  } else if (worker_count() >= 2 && int64_t{out_w} * out_h >= kPaletteBandPixels) {
    bands = 2 * worker_count();
  }
  // With 4 workers a 1280 x 720 output is above the threshold and gets 8 bands. No more bands than
  // grid rows are used, and an empty grid still gets one.
  bands = std::max(1, std::min({bands, rows, kPaletteBandsMax}));

  ComposePaletteContext& ctx = rec.grid_palette_context;
  ctx.out_w = out_w;
  ctx.out_h = out_h;
  ctx.grid_w = cols;
  ctx.grid_h = rows;
  ctx.bands = bands;
  ctx.src_w = s->width;
  ctx.src_h = s->height;
  ctx.windowless = windowless;
  ctx.clip = clip != nullptr && !host_rect_empty(clip) ? *clip : Rect{0, 0, 0, 0};
  ctx.groups = groups;
  ctx.col_first = rec.grid_col_first;
  ctx.col_last = rec.grid_col_last;
  ctx.row_first = rec.grid_row_first;
  ctx.row_last = rec.grid_row_last;
  if (bands < 2) {
    compose_palette_band(&ctx, 0);
  } else {
    // The merge below reads every band's result, so it relies on all bands having finished here.
    parallel_for(bands, palette_band_item, &ctx);
  }
  int32_t sums[5] = {};
  Rect reasons[4] = {};
  for (int32_t b = 0; b < bands; ++b) {
    host_rect_union(out, ctx.band[b].rect);
    for (int32_t k = 0; k < 5; ++k) sums[k] += ctx.band[b].counters[k];
    for (int32_t k = 0; k < 4; ++k) host_rect_union(&reasons[k], ctx.band[b].reason_rect[k]);
  }
  if (rec.trace_on != 0) {
    // Reasons 3 and 4 share the last value: 2 and 5 cells give 2 * 65536 + 5 = 131077.
    present_trace_event("wlpal", sums[0], sums[1], sums[2], (sums[3] << 16) + sums[4]);
    static const char* const kNames[4] = {"wlpal-1", "wlpal-2", "wlpal-3", "wlpal-4"};
    for (int32_t k = 0; k < 4; ++k) {
      if (!host_rect_empty(&reasons[k])) {
        present_trace_event(kNames[k], reasons[k].x0, reasons[k].y0, reasons[k].x1, reasons[k].y1);
      }
    }
  }
  return 1;
}
