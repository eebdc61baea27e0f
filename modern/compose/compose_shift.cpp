// The map scroll shift: when the player scrolls the map the game redraws its whole map window, but
// everything the compositor keeps of that window is still right one scroll distance away. Moving
// the mirror, the tag planes, the reuse and sample planes, the cell grid, the forget regions and the
// placements by that distance leaves only the strips that came into view to compose. The world
// wraps every 2560 pixels, so a window wider than half the world can take its incoming strip from
// the picture's other end (the wrap copy).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host_pool.h"
#include "modern/compose/compose_chrome.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_track.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "w16/gdi/w16_screen.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kShiftPlaceSlack = 4;    // placements may paint this far outside the window
constexpr int32_t kShiftBorderMargin = 128;
constexpr int32_t kShiftLabelMargin = 8;
constexpr uint32_t kShiftSamplerField = 0xFFFF;
// Below this many bytes moved, or pixels scanned, handing the work to the pool costs more than it saves.
constexpr int64_t kShiftPoolBytes = 65536;
constexpr int64_t kShiftPoolPixels = 16384;
constexpr int32_t kShiftPlanesMax = 8;
constexpr int32_t kShiftBatchesMax = 2;

Rect shift_moved(Rect r, int32_t dx, int32_t dy) { return Rect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

// The geometry of one shift in game pixels.
struct ShiftPlan {
  Rect r;          // the map window's client area on the frame
  Rect moved;      // what still shows after the move
  Rect wrap_strip; // what the wrap copy fills (empty without one)
  Rect exposed[2]; // the vertical and the horizontal strip that came into view
  int32_t sx, sy;
  int32_t wrap;    // +-2560 with a wrap copy, else 0
};

void shift_plan_rects(ShiftPlan* p, int32_t wrap_width) {
  const Rect& r = p->r;
  p->moved = r;
  if (p->sx > 0) p->moved.x0 = r.x0 + p->sx;
  if (p->sx < 0) p->moved.x1 = r.x1 + p->sx;
  if (p->sy > 0) p->moved.y0 = r.y0 + p->sy;
  if (p->sy < 0) p->moved.y1 = r.y1 + p->sy;
  p->wrap_strip = Rect{0, 0, 0, 0};
  if (wrap_width > 0) {
    const int32_t x0 = p->sx <= 0 ? r.x1 - wrap_width : r.x0;
    p->wrap_strip = Rect{x0, p->moved.y0, x0 + wrap_width, p->moved.y1};
  }
  p->exposed[0] = p->exposed[1] = Rect{0, 0, 0, 0};
  if (p->sx < 0) p->exposed[0] = Rect{r.x1 + p->sx, r.y0, r.x1 - wrap_width, r.y1};
  if (p->sx > 0) p->exposed[0] = Rect{r.x0 + wrap_width, r.y0, r.x0 + p->sx, r.y1};
  if (p->sy < 0) p->exposed[1] = Rect{r.x0, r.y1 + p->sy, r.x1, r.y1};
  if (p->sy > 0) p->exposed[1] = Rect{r.x0, r.y0, r.x1, r.y0 + p->sy};
}

// A batch of planes moved by one distance. The planes are separate arrays, so they can move side by
// side; without a vertical move a plane's rows are independent too and its row ranges are shared
// out. The wrap copy goes through the one scratch row, so that batch stays on the calling thread.
struct ShiftPlane {
  void* array;
  int32_t size;
  const void* fill;
};
struct ShiftBatch {
  ShiftPlane planes[kShiftPlanesMax];
  int32_t count;
  int64_t stride;
  int32_t x, y, width, height;
  int32_t dx, dy, wrap;
  int32_t pieces;  // row ranges per plane
};

void shift_batch_add(ShiftBatch* b, void* array, int32_t size, const void* fill) {
  if (array != nullptr && b->count < kShiftPlanesMax) b->planes[b->count++] = ShiftPlane{array, size, fill};
}

void shift_batch_item(const ShiftBatch& b, int32_t i) {
  const ShiftPlane& p = b.planes[i / b.pieces];
  const int32_t k = i % b.pieces;
  const int32_t y0 = b.height * k / b.pieces, y1 = b.height * (k + 1) / b.pieces;
  compose_region_shift_piece(p.array, p.size, b.stride, b.x, b.y + y0, b.width, y1 - y0, b.dx, b.dy, b.wrap, p.fill);
}

// The batches handed to the pool, as one job: each batch's items follow the last one's.
struct ShiftShared {
  const ShiftBatch* batches[kShiftBatchesMax];
  int32_t count;
};

void shift_shared_item(void* context, int32_t i) {
  const ShiftShared& s = *static_cast<const ShiftShared*>(context);
  for (int32_t k = 0; k < s.count; ++k) {
    const ShiftBatch& b = *s.batches[k];
    const int32_t n = b.count * b.pieces;
    if (i < n) {
      shift_batch_item(b, i);
      return;
    }
    i -= n;
  }
}

// The mirror's planes and the output planes move by different distances but share no array, so
// what goes to the pool goes as one job: a job for each batch would wait twice for the pool.
void shift_batches_run(ShiftBatch* const* batches, int32_t n) {
  const int32_t workers = worker_count();
  ShiftShared shared{};
  int32_t items = 0;
  for (int32_t k = 0; k < n && k < kShiftBatchesMax; ++k) {
    ShiftBatch* b = batches[k];
    if (b->count == 0 || b->width <= 0 || b->height <= 0) continue;
    int64_t bytes = 0;
    for (int32_t i = 0; i < b->count; ++i) bytes += b->planes[i].size;
    bytes *= int64_t{b->width} * b->height;
    for (int32_t i = 0; i < b->count; ++i) compose_region_shift_note(b->planes[i].array);
    b->pieces = 1;
    if (b->wrap != 0 || workers < 2 || bytes < kShiftPoolBytes) {
      for (int32_t i = 0; i < b->count; ++i) shift_batch_item(*b, i);
      continue;
    }
    if (b->dy == 0) b->pieces = std::max(1, std::min(2 * workers, b->height));
    shared.batches[shared.count++] = b;
    items += b->count * b->pieces;
  }
  if (items > 0) parallel_for(items, shift_shared_item, &shared);
}

// The exposed strip's pixels as the new frame has them, but with bit 0 flipped so that the mirror
// update sees them changed; the tags as the screen has them now.
void shift_take_strip(const uint8_t* pixels, int32_t width, const Rect& s) {
  ComposeRecord& rec = compose_self();
  if (host_rect_empty(&s)) return;
  compose_chrome_mark_cells(s.x0, s.y0, s.x1, s.y1);
  const uint32_t* t0 = compose_screen_tags();
  const uint32_t* t1 = compose_screen_tags_plane1();
  // The planes in locals: the byte stores would otherwise have them read from the record again at
  // every pixel.
  uint8_t* const mirror = rec.mirror_pixels;
  uint32_t* const tags = rec.mirror_tags;
  uint32_t* const aux = rec.mirror_tags_aux;
  for (int32_t y = s.y0; y < s.y1; ++y) {
    for (int32_t x = s.x0; x < s.x1; ++x) {
      const int64_t i = int64_t{y} * width + x;
      mirror[i] = static_cast<uint8_t>(pixels[i] ^ 1u);
      if (tags != nullptr) tags[i] = t0 != nullptr ? t0[i] : 0;
      if (aux != nullptr) aux[i] = t1 != nullptr ? t1[i] : 0;
    }
  }
}

// The output planes inside o, by (dx, dy) output pixels, with the output wrap distance, into b.
void shift_output_batch(ShiftBatch* b, const Rect& o, int32_t dx, int32_t dy, int32_t wrap) {
  ComposeRecord& rec = compose_self();
  static constexpr uint32_t zero = 0;
  static constexpr uint8_t zero_byte = 0, far_byte = 255;
  static constexpr uint64_t zero_slot = 0;
  b->stride = rec.frame_width;
  b->x = o.x0, b->y = o.y0, b->width = o.x1 - o.x0, b->height = o.y1 - o.y0;
  b->dx = dx, b->dy = dy, b->wrap = wrap;
  shift_batch_add(b, rec.reuse_colour, 4, &zero);
  shift_batch_add(b, rec.reuse_word, 4, &zero);
  shift_batch_add(b, rec.reuse_groups, 4, &zero);
  shift_batch_add(b, rec.reuse_reach, 1, &far_byte);
  shift_batch_add(b, rec.reuse_text_run, 1, &zero_byte);
  if (rec.sample_width == rec.frame_width && rec.sample_height == rec.frame_height) {
    shift_batch_add(b, rec.sample_slots, 8, &zero_slot);
    shift_batch_add(b, rec.sample_base, 4, &zero);
    shift_batch_add(b, rec.sample_colour, 4, &zero);
  }
}

// The pending redraw of the sample records, moved with them.
void shift_output_redraw(const Rect& o, int32_t dx, int32_t dy, int32_t wrap, int32_t scale_x, int32_t signed_wrap,
                         int32_t sx) {
  ComposeRecord& rec = compose_self();
  if (rec.sample_width != rec.frame_width || rec.sample_height != rec.frame_height) return;
  if (rec.redraw_pending == 0) return;
  const Rect before = rec.redraw_rect;
  compose_rect_move_clip(&rec.redraw_rect, o, dx, dy);
  if (wrap > 0) {
    Rect copy = shift_moved(before, (sx + signed_wrap) * scale_x, dy);
    if (compose_rect_intersect(&copy, o) != 0) host_rect_union(&rec.redraw_rect, copy);
  }
}

// Text runs stay where they are on the screen while the map moves under them: their moved pixels
// are wrong and are composed again. The scan runs in pieces of whole grid rows, so that no two
// pieces mark the same cell.
struct ShiftTextScan {
  Rect o;
  int32_t scale_x, scale_y, width, height;
  int32_t unit_first, units, pieces;  // grid rows (8 game rows, from the view's top) the pieces share
};

void shift_text_rows(const ShiftTextScan& t, int32_t y0, int32_t y1) {
  ComposeRecord& rec = compose_self();
  const int32_t ox = rec.view_record[0], oy = rec.view_record[1];
  const bool samples =
      rec.sample_slots != nullptr && rec.sample_width == rec.frame_width && rec.sample_height == rec.frame_height;
  uint32_t* const words = rec.reuse_word;
  const uint8_t* const text_run = rec.reuse_text_run;
  uint64_t* const slots = samples ? rec.sample_slots : nullptr;
  uint8_t* const grid = rec.grid;
  const int64_t stride = rec.frame_width;
  const int32_t ahead_tick = rec.ahead_tick;
  const int32_t grid_w = rec.grid_width, grid_h = rec.grid_height;
  const Rect& o = t.o;
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t row = int64_t{y} * stride;
    const int32_t gy = (y - oy) / t.scale_y;
    const auto forget = [&](int32_t x) {
      const int64_t i = row + x;
      const uint32_t word = words[i];
      if (word == 0) return;
      const bool ahead = ahead_tick != 0 && static_cast<int32_t>(word >> kReuseTickShift) >= ahead_tick;
      if (text_run[i] == 0 && !ahead) return;
      words[i] = 0;
      if (slots != nullptr) slots[i] &= ~uint64_t{kShiftSamplerField};
      const int32_t gx = (x - ox) / t.scale_x;
      if (x < ox || y < oy || gx >= t.width || gy >= t.height) return;
      if (grid != nullptr && gx / 16 < grid_w && gy / 8 < grid_h) grid[int64_t{gy / 8} * grid_w + gx / 16] |= kGridStale;
    };
    if (ahead_tick != 0) {
      for (int32_t x = o.x0; x < o.x1; ++x) forget(x);
      continue;
    }
    // Nothing was composed ahead of the intake, so only text runs' pixels can go: the run plane is
    // a quarter of the words' bytes, and its zero stretches are stepped over eight at a time.
    int32_t x = o.x0;
    for (; x + 8 <= o.x1; x += 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, text_run + row + x, 8);
      if (eight == 0) continue;
      for (int32_t k = x; k < x + 8; ++k)
        if (text_run[row + k] != 0) forget(k);
    }
    for (; x < o.x1; ++x)
      if (text_run[row + x] != 0) forget(x);
  }
}

void shift_text_item(void* context, int32_t k) {
  const ShiftTextScan& t = *static_cast<const ShiftTextScan*>(context);
  const int32_t unit = 8 * t.scale_y, oy = compose_self().view_record[1];
  const int32_t a = t.unit_first + static_cast<int32_t>(int64_t{t.units} * k / t.pieces);
  const int32_t b = t.unit_first + static_cast<int32_t>(int64_t{t.units} * (k + 1) / t.pieces);
  const int32_t y0 = k == 0 ? t.o.y0 : std::max(t.o.y0, oy + a * unit);
  const int32_t y1 = k == t.pieces - 1 ? t.o.y1 : std::min(t.o.y1, oy + b * unit);
  shift_text_rows(t, y0, y1);
}

int32_t shift_floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void shift_forget_text_runs(const Rect& o, int32_t scale_x, int32_t scale_y, int32_t width, int32_t height) {
  ShiftTextScan t{o, scale_x, scale_y, width, height, 0, 0, 1};
  const int32_t workers = worker_count();
  const int64_t pixels = int64_t{o.x1 - o.x0} * (o.y1 - o.y0);
  if (workers < 2 || pixels < kShiftPoolPixels) {
    shift_text_rows(t, o.y0, o.y1);
    return;
  }
  const int32_t unit = 8 * scale_y, oy = compose_self().view_record[1];
  t.unit_first = shift_floor_div(o.y0 - oy, unit);
  t.units = shift_floor_div(o.y1 - 1 - oy, unit) + 1 - t.unit_first;
  t.pieces = std::max(1, std::min(2 * workers, t.units));
  parallel_for(t.pieces, shift_text_item, &t);
}

void shift_placements(AssetPlacement* items, int32_t count, const ShiftPlan& p) {
  Rect inner{p.r.x0 + kShiftPlaceSlack, p.r.y0 + kShiftPlaceSlack, p.r.x1 - kShiftPlaceSlack,
             p.r.y1 - kShiftPlaceSlack};
  for (int32_t i = 0; i < count; ++i) {
    AssetPlacement& a = items[i];
    if (host_rect_empty(&a.bounds) || compose_rect_within(a.bounds, p.r, kShiftPlaceSlack) == 0) continue;
    const Rect moved = shift_moved(a.bounds, p.sx, p.sy);
    int32_t dx = p.sx;
    if (compose_rect_within(moved, p.r, kShiftPlaceSlack) == 0) {
      const Rect wrapped = shift_moved(a.bounds, p.sx + p.wrap, p.sy);
      if (p.wrap != 0 && compose_rect_overlap(wrapped, p.r) != 0) {
        dx = p.sx + p.wrap;
      } else if (compose_rect_overlap(moved, inner) != 0) {
        continue;
      } else {
        // Gone from the window: kept as an empty record at the moved corner.
        a.origin_x += p.sx;
        a.origin_y += p.sy;
        a.bounds = a.place_rect = Rect{moved.x0, moved.y0, moved.x0, moved.y0};
        continue;
      }
    }
    a.origin_x += dx;
    a.origin_y += p.sy;
    a.bounds = shift_moved(a.bounds, dx, p.sy);
    if (!host_rect_empty(&a.place_rect)) a.place_rect = shift_moved(a.place_rect, dx, p.sy);
  }
}

void shift_regions(const ShiftPlan& p) {
  ForgetRegionList& list = compose_self().regions;
  // What lay in a region and came in again through the wrap copy.
  ForgetRegionList wrapped{};
  if (p.wrap != 0) {
    for (int32_t i = 0; i < list.count; ++i) {
      const ForgetRegion& g = list.regions[i];
      Rect t = shift_moved(Rect{g.x0, g.y0, g.x1, g.y1}, p.sx + p.wrap, p.sy);
      if (compose_rect_intersect(&t, p.wrap_strip) != 0) compose_region_add(&wrapped, t, g.margin);
    }
  }
  for (int32_t i = 0; i < list.count; ++i) {
    ForgetRegion& g = list.regions[i];
    Rect t{g.x0, g.y0, g.x1, g.y1};
    compose_rect_move_clip(&t, p.r, p.sx, p.sy);
    g.x0 = t.x0, g.y0 = t.y0, g.x1 = t.x1, g.y1 = t.y1;
  }
  for (int32_t i = 0; i < wrapped.count; ++i) {
    const ForgetRegion& g = wrapped.regions[i];
    compose_region_add(&list, Rect{g.x0, g.y0, g.x1, g.y1}, g.margin);
  }
  // Pixels just outside the window looked into it before the move.
  const Rect& r = p.r;
  compose_region_add(&list, Rect{r.x0 - 1, r.y0, r.x0, r.y1}, kShiftBorderMargin);
  compose_region_add(&list, Rect{r.x1, r.y0, r.x1 + 1, r.y1}, kShiftBorderMargin);
  compose_region_add(&list, Rect{r.x0, r.y0 - 1, r.x1, r.y0}, kShiftBorderMargin);
  compose_region_add(&list, Rect{r.x0, r.y1, r.x1, r.y1 + 1}, kShiftBorderMargin);
}

// A city label drawn across the edge between moved and newly drawn pixels is drawn whole again.
void shift_forget_labels(const ShiftPlan& p, int32_t client_x, int32_t client_y, int32_t view_x, int32_t view_y) {
  ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr) return;
  for (int32_t square = 0; square < 80 * 50; ++square) {
    const CitySlot& c = rec.city_slots[square];
    if (c.owner == kCityNone) continue;
    const int32_t x = square / 50 * 32, y = square % 50 * 32;
    Rect box{x + std::min<int32_t>(c.box_x0, 0), y + std::min<int32_t>(c.box_y0, 0),
             x + std::max<int32_t>(c.box_x1, 31) + 1, y + std::max<int32_t>(c.box_y1, 31) + 1};
    if (c.name_width > 0) {
      host_rect_union(&box, Rect{x + 14 - c.name_width / 2, y + c.name_y - 1, x + 19 + c.name_width / 2,
                                 y + c.name_y + c.name_height + 1});
    }
    int32_t left = ((box.x0 - view_x) % kComposeWorldWidth + kComposeWorldWidth) % kComposeWorldWidth;
    if (left + (box.x1 - box.x0) > kComposeWorldWidth) left -= kComposeWorldWidth;
    const Rect s{client_x + left, client_y + box.y0 - view_y, client_x + left + box.x1 - box.x0,
                 client_y + box.y1 - view_y};
    bool exposed = false;
    for (const Rect& e : p.exposed) exposed = exposed || compose_rect_overlap(s, e) != 0;
    if (!exposed) continue;
    if (compose_rect_overlap(s, p.moved) != 0 ||
        (p.wrap != 0 && compose_rect_overlap(s, p.wrap_strip) != 0)) {
      compose_region_add(&rec.regions, s, kShiftLabelMargin);
    }
  }
}

}  // namespace

int32_t compose_map_view_moved() {
  ComposeRecord& rec = compose_self();
  if (rec.synced_view == 0) return 0;
  const ZoomView* z = zoom_routines.zoom_view();
  if (z == nullptr) return 0;
  return z->origin_x != rec.synced_origin[0] || z->origin_y != rec.synced_origin[1] ? 1 : 0;
}

int32_t compose_scroll_shift(const uint8_t* pixels, int32_t width, int32_t height, const Rect& bounds) {
  ComposeRecord& rec = compose_self();
  // Running bands read everything the shift moves.
  compose_finish_pending();
  ComposeScrollSeen& seen = rec.scroll_seen;
  const ZoomClipRecord* w = zoom_routines.zoom_map_window();
  const ZoomView* z = zoom_routines.zoom_view();
  if (pixels == nullptr || rec.prov_armed == 0 || w16_screen_width() != width || w16_screen_height() != height ||
      w == nullptr || z == nullptr || w->count < 0 || w->window == 0 || w->state[0] == 0 || w->state[1] != 0 ||
      z->exists == 0 || z->window != w->window || w->window_w <= 0 || w->window_h <= 0) {
    seen.valid = 0;
    return 0;
  }
  Rect r{w->window_x, w->window_y, w->window_x + w->window_w, w->window_y + w->window_h};
  host_rect_clip(&r, width, height);
  const bool same_place = seen.valid != 0 && seen.window == w->window && seen.x == w->window_x &&
                          seen.y == w->window_y && seen.width == w->window_w && seen.height == w->window_h;
  if (same_place && seen.view_x == z->origin_x && seen.view_y == z->origin_y) return 0;
  if (host_rect_empty(&r) || compose_rect_within(r, bounds, 0) == 0) {
    seen.valid = 0;
    return 0;
  }
  const int32_t before_x = seen.view_x, before_y = seen.view_y;
  seen = ComposeScrollSeen{1, w->window, w->window_x, w->window_y, w->window_w, w->window_h, z->origin_x, z->origin_y};

  const int32_t* v = rec.view_record;
  if (!same_place || rec.full_pending != 0 || rec.reuse_colour == nullptr || rec.reuse_word == nullptr ||
      rec.reuse_groups == nullptr || rec.reuse_reach == nullptr || rec.reuse_text_run == nullptr ||
      compose_layers_on() != 0 || v[6] != width || v[7] != height || v[4] <= 0 || v[5] <= 0 || v[2] <= 0 || v[3] <= 0 ||
      v[2] % v[4] != 0 || v[3] % v[5] != 0) {
    return 0;
  }
  // The mirror is moved in place: it must be this frame's size.
  if (rec.mirror_pixels == nullptr || rec.mirror_width != width || rec.mirror_height != height) return 0;
  if (w->count != 1 || compose_rect_within(r, w->rects[0], 0) == 0) return 0;
  const int32_t scale_x = v[2] / v[4], scale_y = v[3] / v[5];

  ShiftPlan p{};
  p.r = r;
  int32_t d = (z->origin_x - before_x) % kComposeWorldWidth;
  if (d > kComposeWorldWidth / 2) d -= kComposeWorldWidth;
  if (d < -kComposeWorldWidth / 2) d += kComposeWorldWidth;
  p.sx = -d;
  p.sy = -(z->origin_y - before_y);
  const int32_t rw = r.x1 - r.x0, rh = r.y1 - r.y0;
  if (std::abs(p.sx) >= rw || std::abs(p.sy) >= rh) return 0;

  const Rect o{v[0] + r.x0 * scale_x, v[1] + r.y0 * scale_y, v[0] + r.x1 * scale_x, v[1] + r.y1 * scale_y};
  const Rect frame{0, 0, rec.frame_width, rec.frame_height};
  int32_t wrap_width = 0;
  const int32_t a = std::abs(p.sx);
  if (rec.scroll_wrap_allowed != 0 && compose_rect_within(o, frame, 0) != 0 &&
      compose_shift_scratch(static_cast<uint64_t>(o.x1 - o.x0) * 8) != 0 && rw < kComposeWorldWidth && a < rw &&
      kComposeWorldWidth - rw < a) {
    wrap_width = a + rw - kComposeWorldWidth;
    p.wrap = p.sx < 0 ? kComposeWorldWidth : -kComposeWorldWidth;
  }
  shift_plan_rects(&p, wrap_width);
  const int32_t wrap = p.wrap != 0 ? kComposeWorldWidth : 0;

  static constexpr uint8_t zero_byte = 0;
  static constexpr uint32_t zero = 0;
  ShiftBatch mirror{};
  mirror.stride = width;
  mirror.x = r.x0, mirror.y = r.y0, mirror.width = rw, mirror.height = rh;
  mirror.dx = p.sx, mirror.dy = p.sy, mirror.wrap = wrap;
  shift_batch_add(&mirror, rec.mirror_pixels, 1, &zero_byte);
  shift_batch_add(&mirror, rec.mirror_tags, 4, &zero);
  shift_batch_add(&mirror, rec.mirror_tags_aux, 4, &zero);
  Rect oc = o;
  const int32_t out_wrap = wrap * scale_x;
  const bool output = compose_rect_intersect(&oc, frame) != 0;
  ShiftBatch planes{};
  if (output) shift_output_batch(&planes, oc, p.sx * scale_x, p.sy * scale_y, out_wrap);
  ShiftBatch* const batches[kShiftBatchesMax] = {&mirror, &planes};
  shift_batches_run(batches, kShiftBatchesMax);
  compose_chrome_mark_cells(r.x0, r.y0, r.x1, r.y1);
  pack_routines.chrome_mark(r.x0, r.y0, r.x1, r.y1);
  for (const Rect& e : p.exposed) shift_take_strip(pixels, width, e);
  compose_grid_shift(r, p.sx, p.sy, p.wrap);

  if (output) {
    shift_output_redraw(oc, p.sx * scale_x, p.sy * scale_y, out_wrap, scale_x, p.wrap, p.sx);
    shift_forget_text_runs(oc, scale_x, scale_y, width, height);
  }

  shift_placements(rec.places.items, rec.places.count, p);
  if (rec.places.index != nullptr) {
    // The index is keyed by the origins just moved.
    std::memset(rec.places.index, 0, sizeof(uint32_t) * rec.places.index_capacity);
    for (int32_t i = 0; i < rec.places.count; ++i) compose_place_reindex(i);
  }
  int32_t previous = 0;
  AssetPlacement* covers = compose_covers_previous(&previous);
  shift_placements(covers, previous, p);

  shift_regions(p);
  shift_forget_labels(p, w->window_x, w->window_y, z->origin_x, z->origin_y);

  compose_covers_shift(r, p.moved, p.exposed, p.sx, p.sy, p.wrap);
  rec.regions_pending = 1;
  rec.text_mask_stale = 1;
  rec.mirror_updates += 1;
  rec.changes += 1;
  if (rec.layout_dirty != 1) rec.layout_dirty = 2;
  if (rec.trace_on != 0) {
    present_trace_event("shift", p.sx, p.sy, rw, rh);
    if (p.wrap != 0) present_trace_event("wrap", wrap_width, p.wrap, p.wrap_strip.x0, p.wrap_strip.x1);
  }
  rec.scroll_result = ComposeScrollResult{1, host_rect_empty(&o) ? 0 : 1, o, p.sx * scale_x, p.sy * scale_y, out_wrap};
  return 1;
}
