// Forget regions and the placement comparison. A region's margin bounds how far from it a stale
// pixel can lie: within min(margin, 8) every record is forgotten, beyond that only those whose
// recorded reach says they looked that far.
#include "modern/compose/compose_forget.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/layers/layers.h"
#include "present/diag/present_trace.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

constexpr int32_t kLayerRectsMax = 36;

Rect region_rect(const ForgetRegion& e) { return Rect{e.x0, e.y0, e.x1, e.y1}; }
Rect grow(Rect r, int32_t m) { return Rect{r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m}; }
Rect unite(Rect a, Rect b) {
  return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The source frame the planes were laid out for.
int32_t source_w(const ViewMapping* v) {
  ComposeRecord& rec = compose_self();
  return rec.view_record[6] > 0 ? rec.view_record[6] : v->src_w;
}
int32_t source_h(const ViewMapping* v) {
  ComposeRecord& rec = compose_self();
  return rec.view_record[7] > 0 ? rec.view_record[7] : v->src_h;
}

bool slots_taken(int32_t out_w, int32_t out_h) {
  ComposeRecord& rec = compose_self();
  return rec.sample_slots != nullptr && rec.sample_width == out_w && rec.sample_height == out_h;
}

// Clears the records of the output pixels of o (all, or only those with a reach).
void clear_output(Rect o, int32_t out_w, int32_t out_h, bool reach_only) {
  ComposeRecord& rec = compose_self();
  if (rec.reuse_word == nullptr) return;
  const bool slots = slots_taken(out_w, out_h);
  compose_steady_forget_rows(o.y0, o.y1);
  for (int32_t y = o.y0; y < o.y1; ++y) {
    const int64_t row = static_cast<int64_t>(y) * out_w;
    for (int32_t x = o.x0; x < o.x1; ++x) {
      if (reach_only && rec.reuse_reach[row + x] == 0) continue;
      rec.reuse_word[row + x] = 0;
      if (slots) rec.sample_slots[row + x] = 0;
    }
  }
}

// Distance from a source position to a span [a0, a1): 0 inside.
int32_t span_distance(int32_t v, int32_t a0, int32_t a1) { return v < a0 ? a0 - v : v >= a1 ? v - a1 + 1 : 0; }

int32_t grown_capacity(int32_t count) { return count + count / 2 + 64; }

void add_bounds(const AssetPlacement& p) {
  ComposeRecord& rec = compose_self();
  compose_region_add(&rec.regions, p.bounds, kForgetPlacementMargin);
  rec.regions_pending = 1;
}

}  // namespace

int64_t compose_region_area(Rect r) {
  if (host_rect_empty(&r)) return 0;
  return int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
}

void compose_region_add(ForgetRegionList* list, Rect s, int32_t m) {
  if (host_rect_empty(&s)) return;
  for (int32_t i = 0; i < list->count; ++i) {
    ForgetRegion& e = list->regions[i];
    if (e.margin != m) continue;
    if (!(s.x0 <= e.x1 + m && e.x0 <= s.x1 + m && s.y0 <= e.y1 + m && e.y0 <= s.y1 + m)) continue;
    const Rect er = region_rect(e);
    const Rect u = unite(er, s);
    const Rect both = layers_rect_and(er, s);
    const int64_t waste = compose_region_area(u) - (compose_region_area(er) + compose_region_area(s) -
                                                    compose_region_area(both));
    if (waste <= std::max(compose_region_area(er), compose_region_area(s)) / 4 || list->count >= kForgetRegionsMax) {
      e.x0 = u.x0, e.y0 = u.y0, e.x1 = u.x1, e.y1 = u.y1;
      return;
    }
  }
  if (list->count < kForgetRegionsMax) {
    list->regions[list->count++] = ForgetRegion{s.x0, s.y0, s.x1, s.y1, m};
    return;
  }
  int32_t best = 0;
  int64_t best_growth = 0;
  for (int32_t i = 0; i < list->count; ++i) {
    const Rect er = region_rect(list->regions[i]);
    const int64_t growth = compose_region_area(unite(er, s)) - compose_region_area(er);
    if (i == 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  ForgetRegion& e = list->regions[best];
  const Rect u = unite(region_rect(e), s);
  e.x0 = u.x0, e.y0 = u.y0, e.x1 = u.x1, e.y1 = u.y1;
  e.margin = std::max(e.margin, m);
}

void compose_region_merge(ForgetRegionList* list, const ForgetRegionList* other) {
  for (int32_t i = 0; i < other->count; ++i) {
    const ForgetRegion& e = other->regions[i];
    compose_region_add(list, region_rect(e), e.margin);
  }
}

void compose_region_forget(int32_t out_w, int32_t out_h, const ViewMapping* view, const ForgetRegion* region) {
  ComposeRecord& rec = compose_self();
  const Rect e = region_rect(*region);
  if (host_rect_empty(&e)) return;
  const int32_t m = region->margin, n = std::min(m, kForgetNear);
  const int32_t sw = source_w(view), sh = source_h(view);
  compose_grid_mark(grow(e, n), kGridStale, 0);
  compose_grid_mark(grow(e, m), kGridStale, kGridReach);
  Rect near{};
  compose_map_rect_out(view, e, n, sw, sh, 1, out_w, out_h, &near);
  clear_output(near, out_w, out_h, false);

  if (rec.reuse_word == nullptr || view->out_w <= 0 || view->out_h <= 0) return;
  Rect r = grow(e, m);
  host_rect_clip(&r, sw, sh);
  if (host_rect_empty(&r)) return;
  Rect far_out{};
  compose_map_rect_out(view, e, m, sw, sh, 1, out_w, out_h, &far_out);
  const bool slots = slots_taken(out_w, out_h);
  for (int32_t cy = r.y0 / 8; cy <= (r.y1 - 1) / 8; ++cy) {
    for (int32_t cx = r.x0 / 16; cx <= (r.x1 - 1) / 16; ++cx) {
      const bool in_grid = rec.grid != nullptr && cx < rec.grid_width && cy < rec.grid_height;
      if (in_grid && (rec.grid[static_cast<int64_t>(cy) * rec.grid_width + cx] & kGridReach) == 0) continue;
      Rect cell{};
      compose_map_rect_out(view, Rect{cx * 16, cy * 8, cx * 16 + 16, cy * 8 + 8}, 0, sw, sh, 1, out_w, out_h, &cell);
      cell = layers_rect_and(cell, far_out);
      for (int32_t y = cell.y0; y < cell.y1; ++y) {
        const int32_t row_d = span_distance(compose_view_source_y(view, y), e.y0, e.y1);
        const int64_t row = static_cast<int64_t>(y) * out_w;
        bool cleared = false;
        for (int32_t x = cell.x0; x < cell.x1; ++x) {
          const int64_t p = row + x;
          const int32_t reach = rec.reuse_reach[p];
          if (reach == 0 || (rec.reuse_word[p] == 0 && !(slots && rec.sample_slots[p] != 0))) continue;
          const int32_t d = std::max(span_distance(compose_view_source_x(view, x), e.x0, e.x1), row_d);
          if (reach + 1 >= d) {
            rec.reuse_word[p] = 0;
            if (slots) rec.sample_slots[p] = 0;
            cleared = true;
          }
        }
        if (cleared) compose_steady_forget_rows(y, y + 1);
      }
    }
  }
}

int32_t compose_region_forget_layers(int32_t out_w, int32_t out_h, const ViewMapping* view, const Surface* source) {
  ComposeRecord& rec = compose_self();
  Rect mapped[kLayerRectsMax];
  for (int32_t i = 0; i < rec.regions.count; ++i) {
    const ForgetRegion& e = rec.regions.regions[i];
    for (int32_t p = 0; p < 2; ++p) {
      Rect r = grow(region_rect(e), p == 0 ? std::min(e.margin, kForgetNear) : e.margin);
      host_rect_clip(&r, source_w(view), source_h(view));
      if (host_rect_empty(&r)) continue;
      const int32_t n = compose_layers_map_rect_all(r, mapped, kLayerRectsMax);
      if (n < 0) return 0;
      for (int32_t k = 0; k < n; ++k) {
        compose_grid_mark(mapped[k], kGridStale, p == 0 ? 0 : kGridReach);
        Rect o{};
        compose_view_rect_out(out_w, out_h, view, source, &mapped[k], &o);
        clear_output(o, out_w, out_h, p == 1);
      }
      if (rec.trace_on != 0) present_trace_event("lfgW", e.x0, e.y0, e.x1, e.y1);
    }
  }
  return 1;
}

void compose_place_snapshot() {
  ComposeRecord& rec = compose_self();
  const ComposePlaceTable& t = rec.places;
  if (t.count > rec.forget_snapshot_capacity) {
    host_free(rec.forget_snapshot);
    rec.forget_snapshot_capacity = grown_capacity(t.count);
    rec.forget_snapshot = static_cast<AssetPlacement*>(
        host_calloc(sizeof(AssetPlacement) * static_cast<uint64_t>(rec.forget_snapshot_capacity)));
  }
  if (t.count > 0) std::memcpy(rec.forget_snapshot, t.items, sizeof(AssetPlacement) * static_cast<size_t>(t.count));
  rec.forget_snapshot_count = t.count;
  rec.forget_snapshot_covers = t.cover_count;
}

int32_t compose_place_same(const AssetPlacement* a, const AssetPlacement* b) {
  ComposeRecord& rec = compose_self();
  if (a->asset != b->asset || a->origin_x != b->origin_x || a->origin_y != b->origin_y) return 0;
  if (a->picture_units_x != b->picture_units_x || a->picture_units_y != b->picture_units_y ||
      a->screen_units_x != b->screen_units_x || a->screen_units_y != b->screen_units_y) {
    return 0;
  }
  if (std::memcmp(&a->bounds, &b->bounds, sizeof(Rect)) != 0 || a->recolour_colour != b->recolour_colour ||
      a->recolour_set != b->recolour_set || a->second_recolour != b->second_recolour) {
    return 0;
  }
  if (std::memcmp(&a->place_rect, &b->place_rect, sizeof(Rect)) != 0 ||
      std::memcmp(&a->text_rect, &b->text_rect, sizeof(Rect)) != 0 || a->text_hash != b->text_hash ||
      (a->text_region < 0) != (b->text_region < 0) || a->under_count != b->under_count) {
    return 0;
  }
  const ComposePlaceTable& t = rec.places;
  for (int32_t k = 0; k < std::min(a->under_count, 8); ++k) {
    const int32_t i = a->under[k], j = b->under[k];
    if (i >= 0 && i < rec.forget_snapshot_count && j >= 0 && j < t.count) {
      const AssetPlacement& u = rec.forget_snapshot[i];
      const AssetPlacement& v = t.items[j];
      if (u.asset != v.asset || u.origin_x != v.origin_x || u.origin_y != v.origin_y) return 0;
    } else if (i != j) {
      return 0;
    }
  }
  return 1;
}

void compose_place_diff() {
  ComposeRecord& rec = compose_self();
  const ComposePlaceTable& t = rec.places;
  if ((rec.forget_snapshot_count == 0) != (t.count == 0) || (rec.forget_snapshot_covers == 0) != (t.cover_count == 0)) {
    compose_request_full("covers");
    return;
  }
  if (t.count > rec.forget_matched_capacity) {
    host_free(rec.forget_matched);
    rec.forget_matched_capacity = grown_capacity(t.count);
    rec.forget_matched = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(rec.forget_matched_capacity)));
  }
  if (t.count > 0) std::memset(rec.forget_matched, 0, static_cast<size_t>(t.count));
  for (int32_t i = 0; i < rec.forget_snapshot_count; ++i) {
    const AssetPlacement& old_p = rec.forget_snapshot[i];
    const int32_t j = compose_place_find(old_p.asset, old_p.origin_x, old_p.origin_y);
    if (j < 0 || rec.forget_matched[j] != 0 || compose_place_same(&old_p, &t.items[j]) == 0) {
      add_bounds(old_p);
    } else {
      rec.forget_matched[j] = 1;
    }
  }
  for (int32_t j = 0; j < t.count; ++j) {
    if (rec.forget_matched[j] == 0) add_bounds(t.items[j]);
  }
}

void compose_place_snapshot_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.forget_snapshot);
  host_free(rec.forget_matched);
  rec.forget_snapshot = nullptr;
  rec.forget_matched = nullptr;
  rec.forget_snapshot_count = rec.forget_snapshot_capacity = rec.forget_snapshot_covers = 0;
  rec.forget_matched_capacity = 0;
}
