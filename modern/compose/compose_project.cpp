// The projection pass: the cells the grid and the pending forget regions point at are tested
// against the reuse records of the output pixels they project to. Pieces of grid rows run on the
// pool; each writes only its own rows' marks and flags, the rectangles are built afterwards.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

constexpr int32_t kProjectPiecesMax = 64;
constexpr int64_t kProjectPiecePixels = 262144;

struct ProjectContext {
  int32_t out_w, out_h;
  int32_t grid_w, grid_h;
  int32_t pieces;
  int32_t classic;
  int32_t changed;     // any palette entry changed
  uint32_t groups;     // bit g: one of entries 8g to 8g + 7 changed
  const ForgetRegionList* regions;
  int32_t examined[kProjectPiecesMax];
};

// Replaces a pair of tables with n zeroed entries each when they hold fewer.
template <typename T>
void project_grow(T** first, T** second, int64_t* have, int64_t n) {
  if (*first != nullptr && *have >= n) return;
  host_free(*first);
  host_free(*second);
  const uint64_t bytes = sizeof(T) * static_cast<uint64_t>(std::max<int64_t>(n, 1));
  *first = static_cast<T*>(host_calloc(bytes));
  *second = static_cast<T*>(host_calloc(bytes));
  *have = n;
}

void project_reserve(int32_t cols, int32_t rows, int32_t out_rows) {
  ComposeRecord& rec = compose_self();
  project_grow(&rec.project_near, &rec.project_far, &rec.project_cells, int64_t{cols} * rows);
  project_grow(&rec.project_col_first, &rec.project_col_last, &rec.project_cols, cols);
  project_grow(&rec.project_row_first, &rec.project_row_last, &rec.project_rows, rows);
  if (rec.project_row_source == nullptr || rec.project_out_rows < out_rows) {
    host_free(rec.project_row_source);
    rec.project_row_source = static_cast<int32_t*>(host_calloc(4 * static_cast<uint64_t>(std::max(out_rows, 1))));
    rec.project_out_rows = out_rows;
  }
}

int32_t project_distance(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo) return lo - v;
  if (v >= hi) return v - (hi - 1);
  return 0;
}

// A valid pixel of a far cell is stale when it looked into a region from where it lies.
bool project_reaches(const ProjectContext& c, int32_t sx, int32_t sy, int32_t reach) {
  for (int32_t i = 0; i < c.regions->count; ++i) {
    const ForgetRegion& g = c.regions->regions[i];
    const int32_t d = std::max(project_distance(sx, g.x0, g.x1), project_distance(sy, g.y0, g.y1));
    if (reach + 1 >= d && g.margin + 2 >= d) return true;
  }
  return false;
}

// The least distance project_distance gives over [a, b]: it falls to its least value (0 on a
// region, 1 just before an empty one) and rises after it, so the nearest point of [a, b] to where
// it is least gives it.
int32_t project_least_distance(int32_t a, int32_t b, int32_t lo, int32_t hi) {
  const int32_t least = lo < hi ? lo : lo - 1;
  return project_distance(std::clamp(least, a, b), lo, hi);
}

// The least distance at which a pixel of the cell's source area [x0, x1] x [y0, y1] could look
// into a region: a pixel nearer to no region than its reach + 1 looked into none. Regions whose
// margin stops short of the whole cell are left out, as project_reaches would leave them out at
// every pixel of it. INT32_MAX when no region comes near.
int32_t project_cell_reach_floor(const ProjectContext& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t floor = INT32_MAX;
  for (int32_t i = 0; i < c.regions->count; ++i) {
    const ForgetRegion& g = c.regions->regions[i];
    const int32_t d =
        std::max(project_least_distance(x0, x1, g.x0, g.x1), project_least_distance(y0, y1, g.y0, g.y1));
    if (g.margin + 2 >= d) floor = std::min(floor, d);
  }
  return floor;
}

// A cell the piece examines, while its grid row's output rows are read.
struct ProjectCell {
  int32_t k;
  int32_t reach_floor;
  bool far;
  bool stale;
  uint8_t settled;
};

void project_piece(ProjectContext* c, int32_t p) {
  ComposeRecord& rec = compose_self();
  const int32_t gw = c->grid_w;
  const int32_t r0 = c->grid_h * p / c->pieces, r1 = c->grid_h * (p + 1) / c->pieces;
  const bool sampled = rec.sample_slots != nullptr && rec.sample_width == c->out_w && rec.sample_height == c->out_h;
  const int32_t full_tick = rec.full_tick;
  // The planes and tables in locals: the calls in the pixel loop would otherwise have them read
  // from the record again at every pixel.
  const uint32_t* const words = rec.reuse_word;
  const uint32_t* const groups = rec.reuse_groups;
  const uint8_t* const reaches = rec.reuse_reach;
  const uint64_t* const slots = sampled ? rec.sample_slots : nullptr;
  const int32_t* const col_source = rec.col_source;
  const int32_t* const row_source = rec.project_row_source;
  const uint8_t* const changed = rec.palette_changed;
  const int32_t* const entry_ticks = rec.entry_ticks;
  // Without a palette change no cell has a mark.
  const bool quiet = c->changed == 0;
  std::vector<ProjectCell> cells;
  cells.reserve(static_cast<size_t>(gw));
  std::vector<uint8_t> marks(quiet ? 0 : static_cast<size_t>(gw) * kComposeCellPixels);
  // Whether the pixel at px (output column x, source row sy) of the cell no longer holds; else what
  // it asks of the cell's next plan. near: the game pixel under it, or one beside it, shows a
  // changed entry.
  const auto pixel_stale = [&](ProjectCell& cell, int64_t px, int32_t x, int32_t sy, bool near) {
    const uint32_t w = words[px];
    const uint32_t cls = w & 3;
    const int32_t t = static_cast<int32_t>(w >> kReuseTickShift);
    const int32_t sx = col_source[x];
    const bool slot = slots != nullptr && (slots[px] & 0xFFFF) != 0;
    bool stale = false;
    if (cls == 1 || cls == 2) {
      // No layer drew here, so the game's own colour shows: stale once its entry (or one of its groups)
      // changed after it was composed, also when a compose took the change in before this plan and
      // left no mark of it.
      stale = t < full_tick || near;
      if (!stale && (w & kReusePalette) != 0) {
        stale = (w & kReuseGroups) != 0 ? compose_groups_stale(groups[px], t, c->groups) != 0
                                        : t < entry_ticks[(w >> 5) & 0xFF];
      }
    } else if (cls == 3) {
      if (t < full_tick) {
        stale = true;
      } else if ((w & kReusePalette) != 0 && (w & kReuseGroups) != 0) {
        stale = compose_groups_stale(groups[px], t, c->groups) != 0;
      } else if ((w & kReusePalette) != 0) {
        const uint32_t e = (w >> 5) & 0xFF;
        stale = changed[e] != 0 || t < entry_ticks[e] || ((w & kReuseBase) != 0 && near);
      } else {
        stale = (w & kReuseBase) != 0 && near;
      }
    } else {
      stale = c->classic == 0 || (!slot && (w & kReuseAnimated) == 0) ||
              ((w & kReuseGroupsNoted) != 0 && compose_groups_stale(groups[px], t, c->groups) != 0);
    }
    const uint8_t reach = reaches[px];
    if (!stale && cell.far && reach != 0 && reach + 1 >= cell.reach_floor) stale = project_reaches(*c, sx, sy, reach);
    if (stale) return true;
    uint8_t& settled = cell.settled;
    if (cls != 0) {
      if ((w & kReusePalette) != 0) settled |= kGridStale;
      if (cls != 3 || (w & kReuseBase) != 0) settled |= kGridBase;
    } else if ((w & kReuseGroupsNoted) == 0 && (slot || (w & kReuseAnimated) != 0)) {
      settled |= kGridLayout;
    } else {
      settled |= kGridStale;
    }
    if (reach != 0) settled |= kGridReach;
    return false;
  };
  int32_t examined = 0;
  for (int32_t r = r0; r < r1; ++r) {
    if (rec.project_row_first[r] >= rec.project_row_last[r]) continue;
    cells.clear();
    for (int32_t k = 0; k < gw; ++k) {
      const int64_t cell = int64_t{r} * gw + k;
      if (rec.project_near[cell] != 0 || rec.project_col_first[k] >= rec.project_col_last[k]) continue;
      const uint8_t f = rec.grid[cell];
      const bool far = rec.project_far[cell] != 0;
      const bool other = (f & (kGridStale | kGridFull)) != 0 || (far && (f & kGridReach) != 0) ||
                         (c->classic == 0 && (f & kGridLayout) != 0);
      const bool for_base = c->changed != 0 && (f & kGridBase) != 0;
      if (!other && !for_base) continue;
      if (!quiet) {
        const int32_t any = compose_palette_near(k, r, marks.data() + cells.size() * kComposeCellPixels);
        if (!other && any == 0) continue;
      }
      examined += 1;
      // Most pixels of a far cell lie farther from every region than they reach: the regions are
      // walked only for the others.
      const int32_t reach_floor = far ? project_cell_reach_floor(*c, 16 * k, 8 * r, 16 * k + 15, 8 * r + 7) : 0;
      cells.push_back(ProjectCell{k, reach_floor, far, false, 0});
    }
    if (cells.empty()) continue;
    // The cells' pixels row by row across the grid row, so that the planes are read in order: a
    // cell's own 16 rows apart are each a stride away from the last.
    const int32_t y1 = rec.project_row_last[r];
    for (int32_t y = rec.project_row_first[r]; y < y1; ++y) {
      const int32_t sy = row_source[y];
      const int64_t row = int64_t{y} * c->out_w;
      for (size_t i = 0; i < cells.size(); ++i) {
        ProjectCell& cell = cells[i];
        if (cell.stale) continue;
        const int32_t x0 = rec.project_col_first[cell.k], x1 = rec.project_col_last[cell.k];
        if (quiet) {
          for (int32_t x = x0; x < x1; ++x) {
            const int64_t px = row + x;
            const uint32_t w = words[px];
            // A picture's pixel composed since the last full compose, off every palette entry and
            // looking into no region, stays as it is.
            if ((w & (3u | kReusePalette)) == 3u && static_cast<int32_t>(w >> kReuseTickShift) >= full_tick) {
              const uint8_t reach = reaches[px];
              if (!cell.far || reach == 0 || reach + 1 < cell.reach_floor) {
                if ((w & kReuseBase) != 0) cell.settled |= kGridBase;
                if (reach != 0) cell.settled |= kGridReach;
                continue;
              }
            }
            if (pixel_stale(cell, px, x, sy, false)) {
              cell.stale = true;
              break;
            }
          }
          continue;
        }
        const uint8_t* const cell_marks = marks.data() + i * kComposeCellPixels;
        const int32_t mark_base = (sy - 8 * r) * 16 - 16 * cell.k;
        for (int32_t x = x0; x < x1; ++x) {
          if (pixel_stale(cell, row + x, x, sy, cell_marks[mark_base + col_source[x]] != 0)) {
            cell.stale = true;
            break;
          }
        }
      }
    }
    for (const ProjectCell& cell : cells) {
      const int64_t at = int64_t{r} * gw + cell.k;
      if (cell.stale) {
        rec.project_near[at] = 1;
      } else {
        rec.grid[at] = cell.settled;
      }
    }
  }
  c->examined[p] = examined;
}

void project_piece_item(void* context, int32_t p) { project_piece(static_cast<ProjectContext*>(context), p); }

// The cells meeting r grown by g on every side, clipped to the screen, get the mark.
void project_mark(uint8_t* marks, const ForgetRegion& r, int32_t g, int32_t w, int32_t h, int32_t gw) {
  Rect a{r.x0 - g, r.y0 - g, r.x1 + g, r.y1 + g};
  host_rect_clip(&a, w, h);
  if (host_rect_empty(&a)) return;
  for (int32_t cy = a.y0 / 8; cy <= (a.y1 - 1) / 8; ++cy)
    for (int32_t cx = a.x0 / 16; cx <= (a.x1 - 1) / 16; ++cx) marks[int64_t{cy} * gw + cx] = 1;
}

bool project_possible(const Surface* s, int32_t out_w, int32_t out_h, const ViewMapping* v, int32_t capacity) {
  ComposeRecord& rec = compose_self();
  if (compose_is_on() == 0 || pack_routines.get() == nullptr || rec.mirror_valid == 0) return false;
  if (s == nullptr || v == nullptr || capacity < 1 || rec.caches_off != 0) return false;
  if (rec.reuse_word == nullptr || rec.reuse_groups == nullptr || rec.reuse_reach == nullptr) return false;
  if (rec.frame_width != out_w || rec.frame_height != out_h || rec.full_pending != 0) return false;
  if (compose_layers_on() != 0) return false;
  if (s->width != rec.mirror_width || s->height != rec.mirror_height) return false;
  if (v->out_w <= 0 || v->out_h <= 0 || v->src_w <= 0 || v->src_h <= 0) return false;
  if (v->out_w < v->src_w || v->out_h < v->src_h) return false;
  if (pack_routines.prov_new_stamps() != rec.prov_stamps_seen ||
      pack_routines.text_generation() != rec.text_generation_seen || pres_active_kind() != 0) {
    return false;
  }
  const int32_t key[8] = {v->out_x, v->out_y, v->out_w, v->out_h, v->src_w, v->src_h, s->width, s->height};
  return std::memcmp(key, rec.view_record, sizeof key) == 0;
}

// The covers scan again when the layout moved, between the placement snapshot and its comparison
// while regions are pending, so that changed placements are forgotten too.
void project_layout() {
  const PackState* pack = pack_routines.get();
  if (compose_self().regions_pending != 0) {
    compose_place_snapshot();
    compose_covers_build(pack);
    compose_place_diff();
  } else {
    compose_covers_build(pack);
  }
}

// The runs of marked cells as rectangles (whole cells clipped to the screen); a full list takes the
// rest of the screen below its last rectangle's top. skip, when given, drops the rectangles inside it.
int32_t project_runs(const uint8_t* marks, int32_t gw, int32_t gh, int32_t mw, int32_t mh, const Rect* skip, Rect* out,
                     int32_t capacity) {
  int32_t n = 0;
  for (int32_t r = 0; r < gh; ++r) {
    for (int32_t a = 0; a < gw;) {
      if (marks[int64_t{r} * gw + a] == 0) {
        ++a;
        continue;
      }
      int32_t b = a;
      while (b < gw && marks[int64_t{r} * gw + b] != 0) ++b;
      const Rect run{16 * a, 8 * r, std::min(16 * b, mw), std::min(8 * r + 8, mh)};
      a = b;
      if (skip != nullptr && run.x0 >= skip->x0 && run.y0 >= skip->y0 && run.x1 <= skip->x1 && run.y1 <= skip->y1) {
        continue;
      }
      if (n == capacity) {
        out[n - 1] = Rect{0, out[n - 1].y0, mw, mh};
        return n;
      }
      out[n++] = run;
    }
  }
  return n;
}

}  // namespace

int32_t compose_projection_jobs(const Surface* s, int32_t out_w, int32_t out_h, const ViewMapping* v, int32_t classic,
                                Rect* out, int32_t capacity) {
  ComposeRecord& rec = compose_self();
  if (out == nullptr || !project_possible(s, out_w, out_h, v, capacity)) return -1;
  const uint64_t started = rec.trace_on != 0 ? host_clock_us() : 0;
  if (rec.layout_dirty != 0 || rec.layout_built == 0) {
    project_layout();
    if (rec.full_pending != 0 || (rec.cover_queue_count != 0 && rec.regions_pending == 0)) return -1;
  }
  ForgetRegionList& local = rec.project_regions;
  local.count = 0;
  if (rec.regions_pending != 0) compose_region_merge(&local, &rec.regions);

  ProjectContext c{};
  for (int32_t i = 0; i < 256; ++i) {
    if (rec.palette_changed[i] == 0) continue;
    c.changed = 1;
    c.groups |= 1u << (i / 8);
  }
  const int32_t mw = rec.mirror_width, mh = rec.mirror_height;
  if (rec.grid == nullptr || rec.grid_width != (mw + 15) / 16 || rec.grid_height != (mh + 7) / 8) return -1;
  const int32_t gw = rec.grid_width, gh = rec.grid_height;
  project_reserve(gw, gh, out_h);
  std::memset(rec.project_near, 0, static_cast<size_t>(int64_t{gw} * gh));
  std::memset(rec.project_far, 0, static_cast<size_t>(int64_t{gw} * gh));
  for (int32_t i = 0; i < local.count; ++i) {
    const ForgetRegion& g = local.regions[i];
    project_mark(rec.project_near, g, 2 + std::min(g.margin, kForgetNear), mw, mh, gw);
    project_mark(rec.project_far, g, 2 + g.margin, mw, mh, gw);
  }

  const int32_t left = std::max(0, v->out_x), right = std::min(v->out_x + v->out_w, out_w);
  if (right > left) compose_fill_columns(v, left, right);
  std::fill(rec.project_col_first, rec.project_col_first + gw, 0);
  std::fill(rec.project_col_last, rec.project_col_last + gw, 0);
  std::fill(rec.project_row_first, rec.project_row_first + gh, 0);
  std::fill(rec.project_row_last, rec.project_row_last + gh, 0);
  for (int32_t x = left; x < right; ++x) {
    const int32_t sx = rec.col_source[x];
    if (sx < 0 || sx >= mw) continue;
    const int32_t k = sx / 16;
    if (rec.project_col_first[k] >= rec.project_col_last[k]) rec.project_col_first[k] = x;
    rec.project_col_last[k] = x + 1;
  }
  for (int32_t y = std::max(0, v->out_y); y < std::min(v->out_y + v->out_h, out_h); ++y) {
    const int32_t sy = compose_view_source_y(v, y);
    rec.project_row_source[y] = sy;
    if (sy < 0 || sy >= mh) continue;
    const int32_t r = sy / 8;
    if (rec.project_row_first[r] >= rec.project_row_last[r]) rec.project_row_first[r] = y;
    rec.project_row_last[r] = y + 1;
  }

  int32_t pieces = 1;
  if (compose_palette_two_bands() != 0) {
    pieces = 2;
  } else if (worker_count() >= 2 && int64_t{out_w} * out_h >= kProjectPiecePixels) {
    pieces = 2 * worker_count();
  }
  pieces = std::max(1, std::min({pieces, kProjectPiecesMax, gh}));
  c.out_w = out_w;
  c.out_h = out_h;
  c.grid_w = gw;
  c.grid_h = gh;
  c.pieces = pieces;
  c.classic = classic;
  c.regions = &local;
  const uint64_t prepared = rec.trace_on != 0 ? host_clock_us() : 0;
  if (pieces < 2) {
    project_piece(&c, 0);
  } else {
    parallel_for(pieces, project_piece_item, &c);
  }
  for (int32_t p = 0; p < pieces; ++p) rec.stats_record.counters[kStatJobCounts] += c.examined[p];
  const uint64_t pieced = rec.trace_on != 0 ? host_clock_us() : 0;

  // The near cells as rectangles, runs of consecutive rows merged while four fifths stay dirty.
  const bool merge = rec.job_merge != 0 && capacity <= 512;
  std::vector<int64_t>& area = rec.project_area;
  area.assign(static_cast<size_t>(capacity), 0);
  int32_t n = 0;
  for (int32_t r = 0; r < gh; ++r) {
    const int32_t top = 8 * r, bottom = std::min(8 * r + 8, mh);
    for (int32_t a = 0; a < gw;) {
      if (rec.project_near[int64_t{r} * gw + a] == 0) {
        ++a;
        continue;
      }
      int32_t b = a;
      while (b < gw && rec.project_near[int64_t{r} * gw + b] != 0) ++b;
      const Rect run{16 * a, top, std::min(16 * b, mw), bottom};
      const int64_t run_area = int64_t{run.x1 - run.x0} * (bottom - top);
      a = b;
      bool joined = false;
      if (merge) {
        for (int32_t i = 0; i < n; ++i) {
          Rect& q = out[i];
          if (q.y1 != top || q.x1 <= run.x0) continue;
          if (q.x0 >= run.x1) continue;
          const int32_t ux0 = std::min(q.x0, run.x0), ux1 = std::max(q.x1, run.x1);
          const int64_t sum = area[i] + run_area;
          if (5 * sum >= 4 * (int64_t{ux1 - ux0} * (bottom - q.y0))) {
            q = Rect{ux0, q.y0, ux1, bottom};
            area[i] = sum;
            joined = true;
          }
          break;
        }
      }
      if (joined) continue;
      if (n == capacity) {
        out[n - 1] = Rect{0, out[n - 1].y0, mw, mh};
        return n;
      }
      out[n] = run;
      area[n] = run_area;
      ++n;
    }
  }
  if (rec.trace_on != 0) {
    const uint64_t done = host_clock_us();
    present_trace_event("pj-t", static_cast<int32_t>(prepared - started), static_cast<int32_t>(pieced - prepared),
                        static_cast<int32_t>(done - pieced), c.changed);
  }
  if (n == 0 && rec.cover_queue_count != 0) return -1;
  rec.stats_record.counters[kStatJobPasses] += 1;
  rec.stats_record.counters[kStatJobRects] += n;
  return n;
}

int32_t compose_long_jobs(const Surface* s, int32_t out_w, int32_t out_h, const ViewMapping* v, const Rect* covered,
                          Rect* out, int32_t capacity) {
  ComposeRecord& rec = compose_self();
  if (rec.regions_pending == 0 || rec.regions.count < 1 || compose_is_on() == 0 ||
      rec.mirror_valid == 0) {
    return 0;
  }
  if (s == nullptr || v == nullptr || out == nullptr || capacity < 1) return 0;
  if (rec.reuse_colour == nullptr || rec.reuse_reach == nullptr ||
      rec.frame_width != out_w || rec.frame_height != out_h) {
    return 0;
  }
  const int32_t mw = rec.mirror_width, mh = rec.mirror_height;
  if (s->width != mw || s->height != mh || v->out_w <= 0 || v->out_h <= 0 || v->src_w <= 0 || v->src_h <= 0) return 0;
  if (rec.grid == nullptr || rec.grid_width != (mw + 15) / 16 ||
      rec.grid_height != (mh + 7) / 8)
    return 0;
  const int32_t gw = rec.grid_width, gh = rec.grid_height;

  // The cells wholly inside the covered rectangle.
  int32_t c0 = 0, c1 = 0, k0 = 0, k1 = 0;
  Rect cover{0, 0, 0, 0};
  if (covered != nullptr) {
    cover = *covered;
    host_rect_clip(&cover, mw, mh);
  }
  const bool has_cover = !host_rect_empty(&cover);
  if (has_cover) {
    c0 = (cover.x0 + 15) / 16;
    c1 = cover.x1 == mw ? gw : cover.x1 / 16;
    k0 = (cover.y0 + 7) / 8;
    k1 = cover.y1 == mh ? gh : cover.y1 / 8;
    if (c0 == 0 && k0 == 0 && c1 >= gw && k1 >= gh) return 0;
  }
  const auto in_cover = [&](int32_t c, int32_t k) { return has_cover && c >= c0 && c < c1 && k >= k0 && k < k1; };

  if (rec.full_pending == 0 && pack_routines.prov_new_stamps() == rec.prov_stamps_seen &&
      pack_routines.text_generation() == rec.text_generation_seen &&
      (rec.layout_dirty != 0 || rec.layout_built == 0)) {
    project_layout();
  }
  const int64_t cells = int64_t{gw} * gh;
  if (rec.project_long == nullptr || rec.project_long_cells < cells) {
    host_free(rec.project_long);
    rec.project_long = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(cells)));
    rec.project_long_cells = cells;
  }
  std::memset(rec.project_long, 0, static_cast<size_t>(cells));
  // Every output column's source column, found once for all the regions' cells.
  std::vector<int32_t>& source_x = rec.project_long_source_x;
  source_x.resize(static_cast<size_t>(out_w));
  for (int32_t x = 0; x < out_w; ++x) source_x[static_cast<size_t>(x)] = compose_view_source_x(v, x);
  uint8_t* const marks = rec.project_long;
  const uint8_t* const reaches = rec.reuse_reach;
  const int32_t g = (v->src_w + v->out_w - 1) / v->out_w + 2;
  for (int32_t i = 0; i < rec.regions.count; ++i) {
    const ForgetRegion& rg = rec.regions.regions[i];
    if (rg.x0 >= rg.x1 || rg.y0 >= rg.y1) continue;
    project_mark(rec.project_long, rg, g + std::min(rg.margin, kForgetNear), mw, mh, gw);
    const Rect grown{rg.x0, rg.y0, rg.x1, rg.y1};
    Rect o{};
    compose_rect_to_view(out_w, out_h, v, &grown, rg.margin, &o);
    Rect a{rg.x0 - rg.margin, rg.y0 - rg.margin, rg.x1 + rg.margin, rg.y1 + rg.margin};
    host_rect_clip(&a, mw, mh);
    if (host_rect_empty(&a)) continue;
    for (int32_t k = a.y0 / 8; k <= (a.y1 - 1) / 8; ++k) {
      for (int32_t c = a.x0 / 16; c <= (a.x1 - 1) / 16; ++c) {
        if ((rec.grid[int64_t{k} * gw + c] & kGridReach) == 0 || in_cover(c, k)) continue;
        const Rect cell_rect{16 * c, 8 * k, std::min(16 * c + 16, mw), std::min(8 * k + 8, mh)};
        Rect q{};
        compose_rect_to_view(out_w, out_h, v, &cell_rect, 0, &q);
        q = Rect{std::max(q.x0, o.x0), std::max(q.y0, o.y0), std::min(q.x1, o.x1), std::min(q.y1, o.y1)};
        if (host_rect_empty(&q)) continue;
        for (int32_t y = q.y0; y < q.y1; ++y) {
          const int32_t sy = compose_view_source_y(v, y);
          const int32_t dy = project_distance(sy, rg.y0, rg.y1);
          const uint8_t* const row = reaches + int64_t{y} * out_w;
          for (int32_t x = q.x0; x < q.x1; ++x) {
            const uint8_t reach = row[x];
            if (reach == 0) continue;
            const int32_t sx = source_x[static_cast<size_t>(x)];
            const int32_t d = std::max(project_distance(sx, rg.x0, rg.x1), dy);
            if (reach + 1 < d || sx < 0 || sy < 0 || sx >= mw || sy >= mh) continue;
            marks[int64_t{sy / 8} * gw + sx / 16] = 1;
          }
        }
      }
    }
  }
  return project_runs(rec.project_long, gw, gh, mw, mh, has_cover ? &cover : nullptr, out, capacity);
}

void compose_projection_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.project_long);
  rec.project_long = nullptr;
  rec.project_long_cells = 0;
  host_free(rec.project_near);
  host_free(rec.project_far);
  host_free(rec.project_col_first);
  host_free(rec.project_col_last);
  host_free(rec.project_row_first);
  host_free(rec.project_row_last);
  host_free(rec.project_row_source);
  rec.project_near = rec.project_far = nullptr;
  rec.project_col_first = rec.project_col_last = rec.project_row_first = rec.project_row_last = nullptr;
  rec.project_row_source = nullptr;
  rec.project_cells = rec.project_cols = rec.project_rows = rec.project_out_rows = 0;
}
