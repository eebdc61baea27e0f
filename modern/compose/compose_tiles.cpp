// The damage tiles and their merging into at most n rectangles. Partners are looked for only
// within 64 list positions, which keeps the pair merging linear per merge; the row pass joins most
// tiles before any pair is weighed.
#include "modern/compose/compose_tiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/host_api.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"

namespace {

// Collects noted pixels into a growing grid of bounding boxes and reduces these to a short
// rectangle list. compose_tile_note fills the grid during a frame, compose_grid_merge reads it
// without emptying it, and compose_grid_clear empties it for the next round. The merge runs in
// three stages over one shared list in the record: merge_row joins tiles row by row,
// compose_grid_pair_merge joins the cheapest pairs, and a last folding enforces the caller's
// limit. The list and its side arrays are kept between calls, so their contents mean something
// only within one merge.
constexpr int32_t kGridMinimum = 32;
constexpr int32_t kMergeFirstCapacity = 256;

// Frees the old block and returns a zeroed one holding the first old_count elements. Passing 0
// drops the old contents, which suits arrays that are refilled before they are read.
template <typename T>
T* grow_array(T* old, int32_t old_count, int32_t new_count) {
  auto* fresh = static_cast<T*>(host_calloc(sizeof(T) * static_cast<uint64_t>(new_count)));
  if (old != nullptr && old_count > 0) std::memcpy(fresh, old, sizeof(T) * static_cast<size_t>(old_count));
  host_free(old);
  return fresh;
}

Rect united(const Rect& a, const Rect& b) {
  Rect u = a;
  host_rect_union(&u, b);
  return u;
}

// Growing moves the list, so pointers and references into it end here; callers keep the returned
// index instead.
int32_t append_merge_rect(const Rect& r, int64_t area) {
  ComposeMergeState& m = compose_self().tiles_merge;
  if (m.count == m.capacity) {
    const int32_t capacity = m.capacity == 0 ? kMergeFirstCapacity : m.capacity * 2;
    m.list = grow_array(m.list, m.count, capacity);
    m.capacity = capacity;
  }
  m.list[m.count] = ComposeMergeRect{r, area, 0};
  return m.count++;
}

// One tile row: each run of non-empty tiles joins a rectangle of the row above that it overlaps
// when the union stays within 125 % of the pieces, else starts one.
void merge_row(int32_t j, int32_t& previous_count, int32_t& current_count) {
  ComposeRecord& rec = compose_self();
  ComposeMergeState& m = rec.tiles_merge;
  const Rect* row = rec.tiles + static_cast<int64_t>(j) * rec.tile_columns;
  current_count = 0;
  for (int32_t i = 0; i < rec.tile_columns;) {
    if (host_rect_empty(&row[i])) {
      ++i;
      continue;
    }
    Rect s = row[i];
    for (++i; i < rec.tile_columns && !host_rect_empty(&row[i]); ++i) host_rect_union(&s, row[i]);
    const int64_t g = compose_rect_area(&s);
    int32_t taker = -1;
    for (int32_t k = 0; k < previous_count; ++k) {
      ComposeMergeRect& p = m.list[m.previous_row[k]];
      // Only the columns are compared. A vertical gap between the two boxes still counts, as area
      // of the union that neither piece covers.
      if (!(s.x0 < p.r.x1 && p.r.x0 < s.x1)) continue;
      const Rect u = united(p.r, s);
      // A run of 48 x 16 (768) under a piece of 64 x 16 (1024) gives a union of 2048: 1792 * 5 =
      // 8960 reaches 2048 * 4 = 8192, so they join.
      if ((g + p.area) * 5 >= compose_rect_area(&u) * 4) {
        p.r = u;
        p.area += g;
        taker = m.previous_row[k];
        break;
      }
    }
    if (taker < 0) taker = append_merge_rect(s, g);
    m.list[taker].last_row = j;
    // Two runs of this row can join the same rectangle, which must be offered to the next row only
    // once.
    bool listed = false;
    for (int32_t k = 0; k < current_count; ++k) listed = listed || m.current_row[k] == taker;
    if (!listed && current_count < m.row_capacity) m.current_row[current_count++] = taker;
  }
  // A rectangle that no run of this row joined drops out of the lists here, so later rows cannot
  // extend it.
  std::swap(m.previous_row, m.current_row);
  previous_count = current_count;
}

}  // namespace

int64_t compose_rect_area(const Rect* r) { return int64_t{r->x1 - r->x0} * (r->y1 - r->y0); }

// The area the union covers beyond both rectangles: 0 for two tiles side by side, negative when
// they overlap, as the shared part is subtracted twice.
int64_t compose_rect_merge_cost(const Rect* a, const Rect* b) {
  const Rect u = united(*a, *b);
  return compose_rect_area(&u) - compose_rect_area(a) - compose_rect_area(b);
}

void compose_grid_grow(int32_t columns, int32_t rows) {
  ComposeRecord& rec = compose_self();
  const int32_t new_columns = std::max({rec.tile_columns * 2, columns, kGridMinimum});
  const int32_t new_rows = std::max({rec.tile_rows * 2, rows, kGridMinimum});
  auto* fresh = static_cast<Rect*>(host_calloc(sizeof(Rect) * static_cast<uint64_t>(new_columns) * new_rows));
  // The row length changes, so each old row is copied to its new offset. With no grid yet
  // tile_rows is 0 and nothing is read.
  for (int32_t j = 0; j < rec.tile_rows; ++j) {
    std::memcpy(fresh + static_cast<int64_t>(j) * new_columns, rec.tiles + static_cast<int64_t>(j) * rec.tile_columns,
                sizeof(Rect) * static_cast<size_t>(rec.tile_columns));
  }
  host_free(rec.tiles);
  rec.tiles = fresh;
  rec.tile_columns = new_columns;
  rec.tile_rows = new_rows;
}

void compose_tile_note(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  // Negative coordinates must go before the division, which rounds towards zero and would put x =
  // -5 into column 0.
  if (rec.no_tiles != 0 || x < 0 || y < 0) return;
  const int32_t tx = x / kComposeTileSize;
  const int32_t ty = y / kComposeTileSize;
  if (tx >= rec.tile_columns || ty >= rec.tile_rows) compose_grid_grow(tx + 1, ty + 1);
  Rect& t = rec.tiles[static_cast<int64_t>(ty) * rec.tile_columns + tx];
  if (host_rect_empty(&t)) {
    t = Rect{x, y, x + 1, y + 1};
    ++rec.tile_count;
  } else {
    host_rect_extend(&t, x, y, x + 1, y + 1);
  }
}

void compose_grid_clear() {
  ComposeRecord& rec = compose_self();
  if (rec.tile_count > 0 && rec.tiles != nullptr) {
    std::memset(rec.tiles, 0, sizeof(Rect) * static_cast<size_t>(rec.tile_columns) * rec.tile_rows);
  }
  rec.tile_count = 0;
}

void compose_tiles_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.tiles);
  rec.tiles = nullptr;
  rec.tile_columns = rec.tile_rows = rec.tile_count = 0;
}

void compose_merge_free() {
  ComposeMergeState& m = compose_self().tiles_merge;
  host_free(m.list);
  host_free(m.previous_row);
  host_free(m.current_row);
  host_free(m.partner);
  host_free(m.cost);
  m = ComposeMergeState{};
}

// Finds the cheapest live partner within 64 positions on either side; on a tie the lower index
// stays. With none in reach the partner is -1 and the cost the largest value.
void compose_grid_best_partner(int32_t i, int32_t count) {
  ComposeMergeState& m = compose_self().tiles_merge;
  m.partner[i] = -1;
  m.cost[i] = std::numeric_limits<int64_t>::max();
  const int32_t last = std::min(i + kComposePartnerReach, count - 1);
  for (int32_t j = std::max(0, i - kComposePartnerReach); j <= last; ++j) {
    if (j == i || m.list[j].area < 0) continue;
    const int64_t c = compose_rect_merge_cost(&m.list[i].r, &m.list[j].r);
    if (c < m.cost[i]) {
      m.cost[i] = c;
      m.partner[i] = j;
    }
  }
}

int32_t compose_grid_pair_merge(int32_t count) {
  ComposeMergeState& m = compose_self().tiles_merge;
  if (count < 2) return count;
  if (m.pair_capacity < m.capacity) {
    m.partner = grow_array(m.partner, 0, m.capacity);
    m.cost = grow_array(m.cost, 0, m.capacity);
    m.pair_capacity = m.capacity;
  }
  for (int32_t i = 0; i < count; ++i) compose_grid_best_partner(i, count);
  for (;;) {
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (m.list[i].area < 0 || m.partner[i] < 0 || m.cost[i] >= kComposeMergeWasteLimit) continue;
      if (best < 0 || m.cost[i] < m.cost[best]) best = i;
    }
    if (best < 0) break;
    const int32_t other = m.partner[best];
    const int32_t lo = std::min(best, other);
    const int32_t hi = std::max(best, other);
    host_rect_union(&m.list[lo].r, m.list[hi].r);
    m.list[lo].area += m.list[hi].area;
    // The merged entry stays in place, marked by its negative area, because partners are stored as
    // list positions. The list is closed up only after the last merge.
    m.list[hi].area = -1;
    for (int32_t j = 0; j < count; ++j) {
      if (m.list[j].area < 0) continue;
      // The grown rectangle and all that had chosen either half search again, so no live entry
      // keeps a partner that is gone. Other entries near lo need only weigh the new rectangle
      // against their present choice.
      if (j == lo || m.partner[j] == best || m.partner[j] == other) {
        compose_grid_best_partner(j, count);
      } else if (j >= lo - kComposePartnerReach && j <= lo + kComposePartnerReach) {
        const int64_t c = compose_rect_merge_cost(&m.list[j].r, &m.list[lo].r);
        if (c < m.cost[j]) {
          m.cost[j] = c;
          m.partner[j] = lo;
        }
      }
    }
  }
  int32_t live = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (m.list[i].area >= 0) m.list[live++] = m.list[i];
  }
  return live;
}

int32_t compose_grid_merge(Rect* out, int32_t n) {
  ComposeRecord& rec = compose_self();
  if (n <= 0 || rec.tiles == nullptr || rec.tile_count == 0) return 0;
  ComposeMergeState& m = rec.tiles_merge;
  if (m.row_capacity < rec.tile_columns + 1) {
    m.row_capacity = rec.tile_columns + 1;
    m.previous_row = grow_array(m.previous_row, 0, m.row_capacity);
    m.current_row = grow_array(m.current_row, 0, m.row_capacity);
  }
  m.count = 0;
  int32_t previous_count = 0;
  int32_t current_count = 0;
  for (int32_t j = 0; j < rec.tile_rows; ++j) merge_row(j, previous_count, current_count);
  int32_t count = compose_grid_pair_merge(m.count);
  // Still too many: neighbours in the list are joined whatever they waste, halving the count each
  // pass. With n = 4, 10 becomes 5 and then 3. An n of 0 would never be reached, hence the early
  // return above.
  while (count > n) {
    int32_t k = 0;
    for (int32_t i = 0; i < count; i += 2, ++k) {
      ComposeMergeRect merged = m.list[i];
      if (i + 1 < count) {
        host_rect_union(&merged.r, m.list[i + 1].r);
        merged.area += m.list[i + 1].area;
      }
      m.list[k] = merged;
    }
    count = k;
  }
  for (int32_t i = 0; i < count; ++i) out[i] = m.list[i].r;
  return count;
}

// The band is slanted: each row starts one pixel further right. With x 10, y 20, width 3 and 2
// rows it is 10 to 12 on row 20 and 11 to 13 on row 21. Each pixel may be covered by a different
// rectangle; an empty band counts as covered.
int32_t compose_rects_cover_band(const Rect* rects, int32_t count, int32_t x, int32_t y, int32_t width,
                                 int32_t rows) {
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t k = 0; k < width; ++k) {
      const int32_t px = x + i + k;
      const int32_t py = y + i;
      bool inside = false;
      for (int32_t r = 0; r < count && !inside; ++r) {
        inside = px >= rects[r].x0 && px < rects[r].x1 && py >= rects[r].y0 && py < rects[r].y1;
      }
      if (!inside) return 0;
    }
  }
  return 1;
}
