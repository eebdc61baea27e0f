// The covers scan with its bands and incremental record, the noting of hits into placements, the
// dirty rows, the verify check, the change pass with the under lists and the bucket grid.
#include "modern/compose/compose_covers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"

namespace {

// Finds the mirror pixels that show a rectangle asset of the pack, gathers these hits into a table
// of placements, and derives from that table the pixel map, the under lists, the bucket grid and
// the cover plane. compose_covers_build drives it: bands of rows are scanned on the worker pool,
// each into its own hit list, and the calling thread alone turns the hits into placements. Between
// builds the mark, note and shift calls record what changed, so that the next build repeats only
// the dirty bands and keeps the hits that still hold. All state lives in the record that
// compose_self returns. A scroll shift is only indexed when it happens; the hits move when the
// next build reads them, or earlier through covers_move_now.
constexpr int32_t kFirstHitCapacity = 4096;
constexpr int32_t kFirstPreviousCapacity = 64;
// The farthest a drawing-step probe reads from its pixel, with one to spare.
constexpr int32_t kCoversProbeReach = 49;

// Room for n more hits, their reaches beside them.
void hit_reserve(CoversHitList& l, int32_t n) {
  if (l.count + n <= l.capacity) return;
  // Capacity doubles until the request fits: a full list of 4096 asked for 10000 more needs 14096
  // and grows to 16384. Both arrays are replaced, so pointers into the list must be taken after
  // this call.
  int32_t capacity = l.capacity == 0 ? kFirstHitCapacity : l.capacity;
  while (capacity < l.count + n) capacity *= 2;
  auto* items = static_cast<PlacementHit*>(host_calloc(sizeof(PlacementHit) * static_cast<uint64_t>(capacity)));
  auto* reach = static_cast<CoversHitReach*>(host_calloc(sizeof(CoversHitReach) * static_cast<uint64_t>(capacity)));
  if (l.count > 0) {
    std::memcpy(items, l.items, sizeof(PlacementHit) * static_cast<size_t>(l.count));
    std::memcpy(reach, l.reach, sizeof(CoversHitReach) * static_cast<size_t>(l.count));
  }
  host_free(l.items);
  host_free(l.reach);
  l.items = items;
  l.reach = reach;
  l.capacity = capacity;
}

inline void hit_append(CoversHitList& l, const PlacementHit& h, const CoversHitReach& reach) {
  if (l.count == l.capacity) hit_reserve(l, 1);
  l.items[l.count] = h;
  l.reach[l.count] = reach;
  l.count += 1;
}

void hit_list_free(CoversHitList& l) {
  host_free(l.items);
  host_free(l.reach);
  l = CoversHitList{};
}

// ceil(a / b) for a positive product, else 0.
int32_t ceil_positive(int64_t a, int32_t b) { return a > 0 ? static_cast<int32_t>((a + b - 1) / b) : 0; }

// 32-bit FNV-1a over the bytes. A null pointer gives the start value, as a text without characters
// does.
uint32_t text_hash(const char* text) {
  uint32_t h = 0x811C9DC5u;
  for (const char* p = text; p != nullptr && *p != 0; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
  return h;
}

void queue_bounds(const Rect& r) {
  ComposeRecord& rec = compose_self();
  compose_rect_list_add(rec.cover_queue, &rec.cover_queue_count, r);
}

int32_t band_first_row(int32_t height, int32_t b, int32_t bands) {
  // Band b ends where band b + 1 starts, so the bands cover each row exactly once. With 1000 rows
  // in 16 bands, band 5 starts at 5000 / 16 = 312 and band 6 at 375. The product is taken in 64
  // bits.
  return static_cast<int32_t>(int64_t{height} * b / bands);
}

// The old marks are dropped when the array grows, so the caller has to clear the part it uses.
void marks_reserve(int32_t n) {
  ComposeRecord& rec = compose_self();
  if (n <= rec.covers_marks_capacity) return;
  host_free(rec.covers_marks);
  rec.covers_marks_capacity = std::max(n, 2 * rec.covers_marks_capacity);
  rec.covers_marks = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(rec.covers_marks_capacity)));
}

// Edges are half-open: rectangles that only touch do not meet.
bool meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

void under_lists_whole(uint8_t* marks) {
  ComposeRecord& rec = compose_self();
  int32_t last_p = -1, last_asset = -1, last_picture = -1;
  for (int32_t y = 0; y < rec.mirror_height; ++y)
    for (int32_t x = 0; x < rec.mirror_width; ++x)
      compose_place_note_under(marks, x, y, &last_p, &last_asset, &last_picture);
}

// Checks the under lists that were built from the marked areas only: they are copied aside, built
// again from every mirror pixel and compared. The number of placements that differ and the origin
// of the first go to the log. The table is left with the lists of the full pass.
void under_lists_verify(uint8_t* marks) {
  ComposeRecord& rec = compose_self();
  ComposePlaceTable& t = rec.places;
  const size_t n = static_cast<size_t>(t.count);
  auto* kept = static_cast<AssetPlacement*>(host_calloc(sizeof(AssetPlacement) * std::max<size_t>(n, 1)));
  if (n > 0) std::memcpy(kept, t.items, sizeof(AssetPlacement) * n);
  for (int32_t i = 0; i < t.count; ++i) t.items[i].under_count = 0;
  under_lists_whole(marks);
  int32_t changed = 0, first_x = -1, first_y = -1;
  for (int32_t i = 0; i < t.count; ++i) {
    const AssetPlacement& a = kept[i];
    const AssetPlacement& b = t.items[i];
    // The counts are compared first, so memcmp reads only entries that both lists filled.
    const bool same = a.under_count == b.under_count &&
                      std::memcmp(a.under, b.under, sizeof(int32_t) * static_cast<size_t>(a.under_count)) == 0;
    if (same) continue;
    if (changed++ == 0) {
      first_x = b.origin_x;
      first_y = b.origin_y;
    }
  }
  host_free(kept);
  speed_log_x_line(static_cast<uint64_t>(changed), static_cast<uint64_t>(t.count), 0, 0, rec.mirror_width,
                   rec.mirror_height, first_x, first_y, 7);
}

// A piece of the grid's cell rows: the cells' counts, then (once the starts are known) their runs.
// Each cell's run is filled from the placements in index order whichever piece holds it, so the
// pieces may run side by side.
struct BucketGridJob {
  int32_t pieces;
  bool fill;
};

// The grid cells a placement's bounds meet, visited within cell rows [row0, row1).
template <class Visit>
void bucket_cells_of(const ComposeBucketGrid& g, const Rect& b, int32_t row0, int32_t row1, Visit&& visit) {
  if (host_rect_empty(&b)) return;
  // Cells are 16 pixels square and the end is exclusive: bounds from 10 to 33 touch cells 0, 1 and
  // 2, as (33 - 1) / 16 + 1 = 3. Clamping to row0 and row1 keeps a piece inside its own cell rows.
  const int32_t cy0 = std::max(b.y0 / 16, row0), cy1 = std::min({(b.y1 - 1) / 16 + 1, g.rows, row1});
  const int32_t cx1 = std::min((b.x1 - 1) / 16 + 1, g.columns);
  for (int32_t cy = cy0; cy < cy1; ++cy)
    for (int32_t cx = b.x0 / 16; cx < cx1; ++cx) visit(int64_t{cy} * g.columns + cx);
}

// Every piece walks all placements but touches only the cells of its own rows, so two pieces never
// write the same count or run and no lock is needed.
void bucket_grid_piece(void* context, int32_t piece) {
  const auto* job = static_cast<const BucketGridJob*>(context);
  ComposeRecord& rec = compose_self();
  ComposeBucketGrid& g = rec.buckets;
  const ComposePlaceTable& t = rec.places;
  const int32_t row0 = static_cast<int32_t>(int64_t{g.rows} * piece / job->pieces);
  const int32_t row1 = static_cast<int32_t>(int64_t{g.rows} * (piece + 1) / job->pieces);
  if (!job->fill) {
    for (int32_t i = 0; i < t.count; ++i) bucket_cells_of(g, t.items[i].bounds, row0, row1, [&](int64_t c) { g.count[c] += 1; });
    return;
  }
  const PackState* pack = rec.covers_band_pack;
  auto layer_of = [&](int32_t p) { return pack->assets[t.items[p].asset].layer; };
  for (int32_t i = 0; i < t.count; ++i) {
    const int32_t layer = layer_of(i), asset = t.items[i].asset;
    bucket_cells_of(g, t.items[i].bounds, row0, row1, [&](int64_t c) {
      int32_t* run = g.entries + g.start[c];
      // In the filling pass count is the cell's fill cursor: bucket_grid_build zeroed it after
      // taking the starts, and it ends at the cell's number of entries again.
      int32_t k = g.count[c]++;
      while (k > 0) {
        const int32_t e = run[k - 1];
        const int32_t el = layer_of(e);
        // Insertion by layer, then by asset. Only strictly greater entries move up, so placements
        // of the same asset stay in table order, which makes the run independent of how the rows
        // were split.
        if (!(el > layer || (el == layer && t.items[e].asset > asset))) break;
        run[k] = e;
        --k;
      }
      run[k] = i;
    });
  }
}

// Below this many entries the grid is built on the calling thread.
constexpr int64_t kBucketPoolEntries = 16384;

// Builds the grid in two passes over the placements: the first counts the entries of each cell,
// the second writes them into one shared array at the starts worked out in between.
void bucket_grid_build() {
  ComposeRecord& rec = compose_self();
  ComposeBucketGrid& g = rec.buckets;
  const int32_t columns = (rec.mirror_width + 15) / 16, rows = (rec.mirror_height + 15) / 16;
  if (columns != g.columns || rows != g.rows || g.start == nullptr) {
    host_free(g.start);
    host_free(g.count);
    g.columns = columns;
    g.rows = rows;
    const uint64_t cells = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
    g.start = static_cast<int32_t*>(host_calloc(4 * cells));
    g.count = static_cast<int32_t*>(host_calloc(4 * cells));
  }
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  std::memset(g.count, 0, 4 * std::max<size_t>(cells, 1));
  const ComposePlaceTable& t = rec.places;
  int64_t total = 0;
  for (int32_t i = 0; i < t.count; ++i) {
    const Rect& b = t.items[i].bounds;
    if (host_rect_empty(&b)) continue;
    // Must count the same cells as bucket_cells_of visits, because total sizes the entries array
    // that the second pass writes into.
    const int64_t across = std::min((b.x1 - 1) / 16 + 1, columns) - b.x0 / 16;
    const int64_t down = std::min((b.y1 - 1) / 16 + 1, rows) - b.y0 / 16;
    if (across > 0 && down > 0) total += across * down;
  }
  BucketGridJob job{1, false};
  const bool pooled = worker_count() >= 2 && rows >= 2 && total >= kBucketPoolEntries;
  // Two pieces per worker, but never more than there are cell rows: 8 workers and 68 rows give 16
  // pieces.
  if (pooled) job.pieces = std::min(rows, 2 * worker_count());
  auto run = [&] {
    if (pooled) {
      parallel_for(job.pieces, bucket_grid_piece, &job);
    } else {
      bucket_grid_piece(&job, 0);
    }
  };
  run();
  // The old entries aren't copied, since the second pass writes every run afresh. The array never
  // shrinks here.
  if (total > g.entries_capacity) {
    host_free(g.entries);
    g.entries = static_cast<int32_t*>(host_calloc(4 * static_cast<uint64_t>(total)));
    g.entries_capacity = total;
  }
  // Running sum of the counts: cells with 2, 0 and 3 entries start at 0, 2 and 2.
  int32_t running = 0;
  for (size_t c = 0; c < cells; ++c) {
    g.start[c] = running;
    running += g.count[c];
    g.count[c] = 0;
  }
  job.fill = true;
  run();
}

// The cover plane beside the grid, from the same placements and bounds.
void cover_plane_build() {
  ComposeRecord& rec = compose_self();
  // Switched off first, so every early return leaves the plane marked as not usable. It goes on
  // only after the whole plane is filled.
  rec.cover_plane_on = 0;
  const ComposePlaceTable& t = rec.places;
  const PackState* pack = rec.covers_band_pack;
  if (t.cover_count == 0 || pack == nullptr) return;
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  const int64_t n = int64_t{w} * h;
  if (n <= 0) return;
  if (n > rec.cover_plane_capacity) {
    host_free(rec.cover_plane);
    rec.cover_plane = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(n)));
    rec.cover_plane_capacity = n;
  }
  // One byte per mirror pixel, 1 inside the clipped bounds of a placement whose asset has a cover
  // and 0 elsewhere. Overlapping bounds just write 1 again.
  std::memset(rec.cover_plane, 0, static_cast<size_t>(n));
  for (int32_t i = 0; i < t.count; ++i) {
    const AssetPlacement& q = t.items[i];
    if (pack->assets[q.asset].cover == 0) continue;
    Rect b = q.bounds;
    host_rect_clip(&b, w, h);
    if (host_rect_empty(&b)) continue;
    for (int32_t y = b.y0; y < b.y1; ++y)
      std::memset(rec.cover_plane + int64_t{y} * w + b.x0, 1, static_cast<size_t>(b.x1 - b.x0));
  }
  rec.cover_plane_width = w;
  rec.cover_plane_height = h;
  rec.cover_plane_pack = pack;
  rec.cover_plane_on = 1;
}

}  // namespace

// The first rectangle asset of the picture behind a picture tag whose rectangle holds the tag's
// point; null at a whole-picture asset, which hides the lower ones.
const PackAsset* compose_rect_asset_of(const PackState* pack, uint32_t tag, int32_t* index) {
  // Only tags of kind 1 lead to a picture here; any other kind ends the search with null, and
  // index is then left as it was.
  if (pack == nullptr || compose_tag_kind(tag) != 1) return nullptr;
  const uint16_t* picture = pack_routines.prov_picture(compose_tag_picture(tag));
  if (picture == nullptr) return nullptr;
  const int32_t id = static_cast<int16_t>(picture[0]);
  if (id < 0 || id >= pack->pic_count) return nullptr;
  const PackPicRun& run = pack->pic_runs[id];
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  for (int32_t i = 0; i < run.count; ++i) {
    // The picture's run in asset_index sets the order of precedence: the first rectangle that
    // holds the point wins, even if a later one holds it too.
    const int32_t k = pack->asset_index[run.start + i];
    const PackAsset& a = pack->assets[k];
    if (a.w == 0) return nullptr;
    if (px >= a.x && py >= a.y && px < a.x + a.w && py < a.y + a.h) {
      *index = k;
      return &a;
    }
  }
  return nullptr;
}

namespace {

// Tells whether a pixel shows a rectangle asset and where that asset's origin would then lie on
// the screen. Besides the hit it reports how far the step probes read to each side, which
// hit_holds later needs to decide whether the hit can be kept. On 0 neither output is written.
int32_t covers_hit_reach(const PackState* pack, int32_t x, int32_t y, PlacementHit* hit, CoversHitReach* reach) {
  ComposeRecord& rec = compose_self();
  const int64_t at = int64_t{y} * rec.mirror_width + x;
  const uint32_t t = rec.mirror_tags[at];
  int32_t index = -1;
  const PackAsset* a = compose_rect_asset_of(pack, t, &index);
  if (a == nullptr) return 0;
  int32_t mode = 0;
  // The tag has to resolve against the palette index the mirror holds at this pixel; otherwise the
  // pixel is no hit. The mode it yields is stored as the hit's colour mode.
  if (pack_routines.prov_resolve(t, rec.mirror_pixels[at], &mode) == 0) return 0;
  int32_t screen_x = 1, screen_y = 1, left = 0, right = 0, up = 0, down = 0;
  // The scale is measured separately along the row and along the column, as picture units per
  // screen units, so the pixels read form a cross around (x, y).
  const int32_t units_x = compose_picture_step_reach(t, x, y, a, 1, 0, &screen_x, &left, &right);
  const int32_t units_y = compose_picture_step_reach(t, x, y, a, 0, 1, &screen_y, &up, &down);
  *hit = PlacementHit{x,
                      y,
                      index,
                      compose_ceil_sub(x, compose_tag_picture_x(t), a->x, units_x, screen_x),
                      compose_ceil_sub(y, compose_tag_picture_y(t), a->y, units_y, screen_y),
                      units_x,
                      units_y,
                      screen_x,
                      screen_y,
                      mode};
  *reach = CoversHitReach{static_cast<uint8_t>(left), static_cast<uint8_t>(right), static_cast<uint8_t>(up),
                          static_cast<uint8_t>(down)};
  return 1;
}

// Appends from left to right. Lists have to stay ordered by row and then by column, because the
// shift code finds pieces of a row by halving.
void scan_span(CoversHitList& l, int32_t y, int32_t x0, int32_t x1) {
  ComposeRecord& rec = compose_self();
  for (int32_t x = x0; x < x1; ++x) {
    PlacementHit hit;
    CoversHitReach reach;
    if (covers_hit_reach(rec.covers_band_pack, x, y, &hit, &reach) != 0) hit_append(l, hit, reach);
  }
}

}  // namespace

int32_t compose_covers_hit(const PackState* pack, int32_t x, int32_t y, PlacementHit* hit) {
  CoversHitReach reach;
  return covers_hit_reach(pack, x, y, hit, &reach);
}

namespace {

// The placement a hit belongs to, added when none near its origin is known; previous is the last
// hit's on its row.
int32_t covers_place_of_hit(const PackState* pack, const PlacementHit* hit, int32_t previous) {
  ComposeRecord& rec = compose_self();
  ComposePlaceTable& t = rec.places;
  int32_t p = previous;
  // Neighbouring pixels mostly belong to the same placement, so the last one is tried before the
  // table. Origins worked out from different pixels may differ by one through rounding, hence the
  // tolerance.
  if (p >= 0 && !(t.items[p].asset == hit->asset && std::abs(t.items[p].origin_x - hit->origin_x) <= 1 &&
                  std::abs(t.items[p].origin_y - hit->origin_y) <= 1)) {
    p = -1;
  }
  // Looks up the nine origins within one pixel, from upper left to lower right, and takes the
  // first that is known. The loops do not run at all when the previous placement fitted.
  for (int32_t i = -1; p < 0 && i <= 1; ++i)
    for (int32_t j = -1; p < 0 && j <= 1; ++j) p = compose_place_find(hit->asset, hit->origin_x + j, hit->origin_y + i);
  if (p < 0) {
    const PackAsset& a = pack->assets[hit->asset];
    AssetPlacement r{};
    r.asset = hit->asset;
    r.origin_x = hit->origin_x;
    r.origin_y = hit->origin_y;
    r.picture_units_x = hit->picture_units_x;
    r.picture_units_y = hit->picture_units_y;
    r.screen_units_x = hit->screen_units_x;
    r.screen_units_y = hit->screen_units_y;
    // Keeps the divisor of ceil_positive at 1 or more.
    const int32_t pux = std::max(1, r.picture_units_x), puy = std::max(1, r.picture_units_y);
    // The asset's size plus its overflow on each side, scaled to the screen and rounded outwards,
    // with one pixel more at the right and bottom. At 4 screen to 3 picture units, origin 100,
    // width 20 and overflow 4 give 100 - ceil(16 / 3) = 94 to 100 + ceil(96 / 3) + 1 = 133.
    r.bounds = Rect{r.origin_x - ceil_positive(int64_t{a.overflow} * r.screen_units_x, pux),
                    r.origin_y - ceil_positive(int64_t{a.overflow} * r.screen_units_y, puy),
                    r.origin_x + ceil_positive(int64_t{a.overflow + a.w} * r.screen_units_x, pux) + 1,
                    r.origin_y + ceil_positive(int64_t{a.overflow + a.h} * r.screen_units_y, puy) + 1};
    host_rect_clip(&r.bounds, rec.mirror_width, rec.mirror_height);
    // The asset's own rectangle, without the overflow and not clipped to the mirror: in the same
    // example 100 to 100 + ceil(80 / 3) = 127.
    r.place_rect = Rect{r.origin_x, r.origin_y, r.origin_x + ceil_positive(int64_t{a.w} * r.screen_units_x, pux),
                        r.origin_y + ceil_positive(int64_t{a.h} * r.screen_units_y, puy)};
    // The text region is taken at the hit that created the placement; later hits of the same
    // placement do not look again.
    r.text_region = pack_routines.text_region_at(hit->x, hit->y);
    if (r.text_region >= 0) {
      if (pack_routines.text_region_rect(r.text_region, &r.text_rect) == 0) r.text_rect = Rect{0, 0, 0, 0};
      r.text_hash = text_hash(pack_routines.text_region_text(r.text_region));
    }
    p = compose_place_add(&r);
    // cover_plane_build skips its work while this count is 0.
    if (a.cover != 0) t.cover_count += 1;
  }
  return p;
}

uint32_t covers_brightness(uint32_t v) { return ((v >> 16 & 255) * 77 + (v >> 8 & 255) * 150 + (v & 255) * 29) >> 8; }

uint32_t covers_mirror_colour(int64_t at) {
  const ComposeRecord& rec = compose_self();
  // Mirror pixels are palette indices and the palette has three bytes per entry, in the order red,
  // green, blue.
  const uint8_t* rgb = &rec.mirror_palette[3 * rec.mirror_pixels[at]];
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// The brightest recolour seen so far stays, the first of equals.
void covers_recolour(AssetPlacement& q, uint32_t colour, int32_t second) {
  // Only a strictly brighter colour replaces the one held, so the outcome depends on the order of
  // the hits when two are equally bright.
  if (q.recolour_set == 0 || covers_brightness(q.recolour_colour) < covers_brightness(colour)) {
    q.recolour_colour = colour;
    q.recolour_set = 1;
  }
  if (second != 0) q.second_recolour = 1;
}

}  // namespace

// Books one hit at a time, for the sequential scan. previous carries the placement from one hit to
// the next and has to be reset to -1 at each new row.
void compose_place_note(const PackState* pack, int32_t keep_pixel_map, const PlacementHit* hit, int32_t* previous) {
  ComposeRecord& rec = compose_self();
  const int32_t p = covers_place_of_hit(pack, hit, *previous);
  const int64_t at = int64_t{hit->y} * rec.mirror_width + hit->x;
  if (keep_pixel_map != 0 && rec.place_pixels != nullptr) {
    rec.place_pixels[at] = p;
    rec.hit_origins[at] = PlaceHitOrigin{hit->asset, hit->origin_x, hit->origin_y};
  }
  if (hit->colour_mode != 0) {
    const uint8_t c = rec.mirror_pixels[at];
    // A recoloured hit marks its palette index. The mask sums the 256 indices up in 32 groups of
    // eight: index 200 sets bit 25.
    rec.palette_unsafe[c] = 1;
    rec.place_palette_mask |= 1u << (c / 8);
    covers_recolour(rec.places.items[p], covers_mirror_colour(at), hit->colour_mode == 2 ? 1 : 0);
  }
  *previous = p;
}

void compose_covers_band(void*, int32_t band) {
  ComposeRecord& rec = compose_self();
  // Filled in a copy: the bands' lists share cache lines, which every append would bounce between threads.
  CoversHitList l = rec.covers_bands[band];
  l.count = 0;
  const int32_t h = rec.mirror_height;
  const int32_t y1 = band_first_row(h, band + 1, rec.covers_band_count);
  for (int32_t y = band_first_row(h, band, rec.covers_band_count); y < y1; ++y) scan_span(l, y, 0, rec.mirror_width);
  // The copy has to be stored back, since growing may have replaced its arrays and freed the ones
  // the record still points to.
  rec.covers_bands[band] = l;
}

namespace {

bool span_meets(const Rect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1;
}
bool span_inside(const Rect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x0 >= r.x0 && y0 >= r.y0 && x1 <= r.x1 && y1 <= r.y1;
}

// A kept hit is still what its pixel gives when neither its pixel nor a pixel its probes read
// changed, and, after a scroll shift, they all moved with it or none of them did.
bool hit_holds(const ComposeCoversRecord& c, const PlacementHit& h, const CoversHitReach& r) {
  // The pixels a hit depends on form a cross: the strip from x - left to x + right on its row, and
  // the strip from y - up to y + down in its column. A change beside both strips cannot alter the
  // hit.
  const int32_t rx0 = h.x - r.left, rx1 = h.x + r.right + 1, cy0 = h.y - r.up, cy1 = h.y + r.down + 1;
  for (int32_t i = 0; i < c.change_count; ++i) {
    if (span_meets(c.changes[i], rx0, h.y, rx1, h.y + 1) || span_meets(c.changes[i], h.x, cy0, h.x + 1, cy1))
      return false;
  }
  if (c.seam_on == 0) return true;
  // After a shift a hit survives when its whole cross lies in the area that moved, or wholly
  // outside the scrolled window. A cross over the border would read pixels that no longer lie the
  // same distance apart.
  const bool moved = span_inside(c.seam_kept, rx0, h.y, rx1, h.y + 1) && span_inside(c.seam_kept, h.x, cy0, h.x + 1, cy1);
  const bool apart = !span_meets(c.seam_window, rx0, h.y, rx1, h.y + 1) &&
                     !span_meets(c.seam_window, h.x, cy0, h.x + 1, cy1);
  return moved || apart;
}

// A list is in row order, so each row's hits are found by halving rather than by reading every hit,
// which would pass over the whole list once more before its copy.
void covers_shift_index(CoversShiftMove& m, int32_t band) {
  const ComposeRecord& rec = compose_self();
  const CoversHitList& l = rec.covers_bands[band];
  // Keeps the array pointers as they are at the shift. Until the move is done, these arrays have
  // to stay allocated and unwritten, also when a band's list is swapped to the spare.
  m.items[band] = l.items;
  m.reach[band] = l.reach;
  const PlacementHit* const end = l.items + l.count;
  const PlacementHit* at = l.items;
  const int32_t y1 = band_first_row(rec.mirror_height, band + 1, rec.covers_band_count);
  for (int32_t y = band_first_row(rec.mirror_height, band, rec.covers_band_count); y < y1; ++y) {
    const PlacementHit* next = std::partition_point(at, end, [y](const PlacementHit& h) { return h.y <= y; });
    const size_t r = static_cast<size_t>(y - m.ya);
    // Rows are indexed from ya, the first row of the first moved band. A row without hits gets an
    // empty range.
    m.row_first[r] = static_cast<int32_t>(at - l.items);
    m.row_end[r] = static_cast<int32_t>(next - l.items);
    at = next;
  }
}

// One piece of a moved row: hits [first, end) of a band's list as the shift found it, moved by (dx, dy).
struct CoversMovedRun {
  const PlacementHit* items;
  const CoversHitReach* reach;
  int32_t first, end, dx, dy;
};

// Row y of a band after the move, as at most three pieces in column order; their count.
int32_t covers_moved_row(const CoversShiftMove& m, int32_t y, CoversMovedRun out[3]) {
  const ComposeRecord& rec = compose_self();
  const int32_t h = rec.mirror_height, bands = rec.covers_band_count;
  constexpr int32_t kAll = 1 << 30;
  int32_t n = 0;
  // The hits of row from column x0 to x1, moved by (dx, dy).
  auto piece = [&](int32_t row, int32_t x0, int32_t x1, int32_t dx, int32_t dy) {
    const size_t r = static_cast<size_t>(row - m.ya);
    // The source row may lie in another band than the row being filled, so its band is searched
    // from the first moved one.
    int32_t source = m.b0;
    while (band_first_row(h, source + 1, bands) <= row) ++source;
    const PlacementHit* items = m.items[source];
    // A row's hits lie in column order: halving finds the piece without reading the hits before it.
    const PlacementHit* const row_end = items + m.row_end[r];
    const PlacementHit* const from =
        std::partition_point(items + m.row_first[r], row_end, [x0](const PlacementHit& h) { return h.x < x0; });
    const PlacementHit* const to = std::partition_point(from, row_end, [x1](const PlacementHit& h) { return h.x < x1; });
    const int32_t i = static_cast<int32_t>(from - items), j = static_cast<int32_t>(to - items);
    if (j > i) out[n++] = CoversMovedRun{items, m.reach[source], i, j, dx, dy};
  };
  // Rows above or below the window did not move and come back as one piece.
  if (y < m.window.y0 || y >= m.window.y1) {
    piece(y, -kAll, kAll, 0, 0);
    return n;
  }
  piece(y, -kAll, m.window.x0, 0, 0);
  // The kept area is given where it lies after the move, so the source is found by taking the
  // shift off: with sx = -16, kept columns 100 to 484 come from 116 to 500.
  if (y >= m.kept.y0 && y < m.kept.y1) piece(y - m.sy, m.kept.x0 - m.sx, m.kept.x1 - m.sx, m.sx, m.sy);
  piece(y, m.window.x1, kAll, 0, 0);
  return n;
}

PlacementHit covers_moved_hit(const CoversMovedRun& run, int32_t i) {
  PlacementHit hit = run.items[i];
  hit.x += run.dx;
  hit.y += run.dy;
  // The origin moves with the pixel, so the hit still leads to the same placement at its new
  // position. The scale and colour mode stay.
  hit.origin_x += run.dx;
  hit.origin_y += run.dy;
  return hit;
}

// Fills a band's spare list from the lists recorded at the shift, so bands can run side by side
// although they read each other's rows.
void covers_shift_band(void* context, int32_t item) {
  ComposeRecord& rec = compose_self();
  const auto* m = static_cast<const CoversShiftMove*>(context);
  const int32_t h = rec.mirror_height, bands = rec.covers_band_count, band = m->b0 + item;
  CoversHitList out = rec.covers_spare[band];
  out.count = 0;
  hit_reserve(out, rec.covers_bands[band].count);
  for (int32_t y = band_first_row(h, band, bands); y < band_first_row(h, band + 1, bands); ++y) {
    CoversMovedRun runs[3];
    const int32_t n = covers_moved_row(*m, y, runs);
    for (int32_t k = 0; k < n; ++k) {
      const CoversMovedRun& run = runs[k];
      const int32_t count = run.end - run.first;
      // A band can take in more hits than it held before, so each piece reserves its own room on
      // top of the first guess.
      hit_reserve(out, count);
      std::memcpy(out.reach + out.count, run.reach + run.first, sizeof(CoversHitReach) * static_cast<size_t>(count));
      for (int32_t i = run.first; i < run.end; ++i) out.items[out.count++] = covers_moved_hit(run, i);
    }
  }
  rec.covers_spare[band] = out;
}

// The move made now, for whatever reads the lists before a repeat would.
void covers_move_now() {
  ComposeRecord& rec = compose_self();
  CoversShiftMove& m = rec.covers_moving;
  if (m.on == 0) return;
  // Cleared before the work, so the same move can't be applied twice.
  m.on = 0;
  // The pool is used only when it isn't busy; a single band is moved on the calling thread.
  if (m.b1 - m.b0 > 1 && parallel_busy() == 0) {
    parallel_for(m.b1 - m.b0, covers_shift_band, &m);
  } else {
    for (int32_t b = 0; b < m.b1 - m.b0; ++b) covers_shift_band(&m, b);
  }
  // Swapped only after every band is written, because a band may read rows from its neighbours'
  // old lists.
  for (int32_t b = m.b0; b < m.b1; ++b) std::swap(rec.covers_bands[b], rec.covers_spare[b]);
}

// A repeated band from its last list: the changed areas scanned again, every other hit kept while
// it holds and found again where it does not. The same list as a scan of the whole band.
void covers_band_again(int32_t band) {
  ComposeRecord& rec = compose_self();
  const ComposeCoversRecord& c = rec.covers_record;
  const CoversHitList old = rec.covers_bands[band];
  CoversHitList l = rec.covers_spare[band];  // a copy, as the whole band's scan fills one
  l.count = 0;
  const int32_t h = rec.mirror_height, w = rec.mirror_width;
  const int32_t y1 = band_first_row(h, band + 1, rec.covers_band_count);
  // A band a scroll shift moved reads its rows where the shift found them.
  const bool moved = rec.covers_moving.on != 0 && band >= rec.covers_moving.b0 && band < rec.covers_moving.b1;
  // Where no change meets what still shows, a moved hit whose probes all read inside it holds, and
  // no changed span of its row lies over such hits or between them: a stretch of them is copied
  // and moved in one pass, without the test of each hit against the changes.
  bool kept_clear = moved && c.seam_on != 0;
  // One change that touches the kept area is enough to send every hit through the single test in
  // take.
  for (int32_t k = 0; kept_clear && k < c.change_count; ++k) kept_clear = !meets(c.changes[k], c.seam_kept);
  const Rect kept = c.seam_kept;
  int32_t i = 0;
  for (int32_t y = band_first_row(h, band, rec.covers_band_count); y < y1; ++y) {
    // The row's changed spans, in order and joined.
    int32_t spans[kCoversChangesMax][2];
    int32_t n = 0;
    for (int32_t k = 0; k < c.change_count; ++k) {
      const Rect& g = c.changes[k];
      if (y < g.y0 || y >= g.y1) continue;
      // Changes are cut to the mirror's width, and those left empty are skipped.
      const int32_t a = std::max(g.x0, 0), b = std::min(g.x1, w);
      if (a >= b) continue;
      int32_t j = n++;
      // Insertion by left edge; the number of changes is small and bounded by kCoversChangesMax.
      while (j > 0 && spans[j - 1][0] > a) {
        spans[j][0] = spans[j - 1][0];
        spans[j][1] = spans[j - 1][1];
        --j;
      }
      spans[j][0] = a;
      spans[j][1] = b;
    }
    int32_t m = 0;
    for (int32_t k = 0; k < n; ++k) {
      // Spans that overlap or touch become one, so no pixel is scanned twice: 10 to 20, 20 to 30
      // and 50 to 60 give 10 to 30 and 50 to 60.
      if (m > 0 && spans[k][0] <= spans[m - 1][1]) {
        spans[m - 1][1] = std::max(spans[m - 1][1], spans[k][1]);
      } else {
        spans[m][0] = spans[k][0];
        spans[m][1] = spans[k][1];
        ++m;
      }
    }
    int32_t s = 0;
    // Merges an old hit into the new row. Changed spans that end at or before it are scanned
    // first, which keeps the column order. A hit inside a span is dropped, because the span's scan
    // finds it again if it is still there, and a hit that no longer holds has just its own pixel
    // scanned.
    auto take = [&](const PlacementHit& hit, const CoversHitReach& reach) {
      while (s < m && spans[s][1] <= hit.x) {
        scan_span(l, y, spans[s][0], spans[s][1]);
        ++s;
      }
      if (s < m && spans[s][0] <= hit.x) return;
      if (hit_holds(c, hit, reach)) {
        hit_append(l, hit, reach);
      } else {
        scan_span(l, y, hit.x, hit.x + 1);
      }
    };
    if (moved) {
      CoversMovedRun runs[3];
      const int32_t pieces = covers_moved_row(rec.covers_moving, y, runs);
      for (int32_t k = 0; k < pieces; ++k) {
        const CoversMovedRun& run = runs[k];
        // The run's fields and the kept area as its unmoved hits see it, in locals: the stores of the
        // copy below could otherwise alias them, and each would be read again at every hit.
        const PlacementHit* const items = run.items;
        const CoversHitReach* const reach = run.reach;
        const int32_t dx = run.dx, dy = run.dy, end = run.end;
        // The kept area moved back into the run's source columns and rows, so the stored hits can
        // be compared without moving them first.
        const int32_t kx0 = kept.x0 - dx, kx1 = kept.x1 - dx, ky0 = kept.y0 - dy, ky1 = kept.y1 - dy;
        const auto holds_inside = [=](int32_t j) {
          const PlacementHit& h = items[j];
          const CoversHitReach& r = reach[j];
          return kept_clear && h.x - r.left >= kx0 && h.x + r.right < kx1 && h.y - r.up >= ky0 &&
                 h.y + r.down < ky1;
        };
        for (int32_t j = run.first; j < end;) {
          if (!holds_inside(j)) {
            take(covers_moved_hit(run, j), reach[j]);
            ++j;
            continue;
          }
          const int32_t x = items[j].x + dx;
          // Spans to the left of the stretch have to be appended before it, or the row would lose
          // its column order.
          while (s < m && spans[s][1] <= x) {
            scan_span(l, y, spans[s][0], spans[s][1]);
            ++s;
          }
          // The stretch is moved as it is copied: a copy and then a pass over the copy read every hit twice.
          hit_reserve(l, end - j);
          // Taken after the reserve, and after the scans above, since either may replace the
          // arrays.
          PlacementHit* out = l.items + l.count;
          CoversHitReach* out_reach = l.reach + l.count;
          do {
            PlacementHit h = items[j];
            h.x += dx;
            h.y += dy;
            h.origin_x += dx;
            h.origin_y += dy;
            *out++ = h;
            *out_reach++ = reach[j];
            ++j;
          } while (j < end && holds_inside(j));
          l.count = static_cast<int32_t>(out - l.items);
        }
      }
    } else {
      while (i < old.count && old.items[i].y < y) ++i;
      // The index i only moves forward through the old list, which works because both the list and
      // the loop go by rows.
      for (; i < old.count && old.items[i].y == y; ++i) take(old.items[i], old.reach[i]);
    }
    // Spans to the right of the last hit, or all of them on a row without hits.
    for (; s < m; ++s) scan_span(l, y, spans[s][0], spans[s][1]);
  }
  // The result goes to the spare list; the caller swaps it in.
  rec.covers_spare[band] = l;
}

// A band whose last list may not hold is scanned whole.
bool band_kept_whole(const ComposeCoversRecord& c, int32_t band) {
  // True when the last list can be reused: the changes are known one by one, the list was exact,
  // and no city box was shown at the last scan or is shown now.
  return c.change_count >= 0 && c.exact[band] != 0 && c.box_shown == 0 && compose_self().city_box.shown == 0;
}

// A moved band is read by the repeat only when the repeat takes every moved band from its list: a
// band left out would keep its list unmoved, and one scanned whole would write over rows its
// neighbours read.
void covers_move_unless_repeated() {
  ComposeRecord& rec = compose_self();
  const CoversShiftMove& m = rec.covers_moving;
  if (m.on == 0) return;
  const ComposeCoversRecord& c = rec.covers_record;
  for (int32_t b = m.b0; b < m.b1; ++b) {
    const bool listed = std::find(c.listed, c.listed + c.listed_count, b) != c.listed + c.listed_count;
    // A single moved band that fails the test is enough: the move is then made for all of them
    // before the repeat reads any list.
    if (!listed || !band_kept_whole(c, b)) {
      covers_move_now();
      return;
    }
  }
}

}  // namespace

void compose_covers_band_item(void* context, int32_t item) {
  ComposeRecord& rec = compose_self();
  // The item counts through the listed bands and is not itself a band number.
  const int32_t band = rec.covers_record.listed[item];
  if (!band_kept_whole(rec.covers_record, band)) {
    compose_covers_band(context, band);
    return;
  }
  covers_band_again(band);
  // Other bands may still be reading this band's old rows, but through the pointers recorded at
  // the shift. The swap only moves the old arrays to the spare slot and does not write to them.
  std::swap(rec.covers_bands[band], rec.covers_spare[band]);
}

// The array belongs to the record. It holds the covers from before the last build and can be
// replaced by the next one.
AssetPlacement* compose_covers_previous(int32_t* count) {
  ComposeRecord& rec = compose_self();
  *count = rec.covers_previous_count;
  return rec.covers_previous;
}

namespace {

void mark_rows_only(int32_t first_row, int32_t end_row) {
  // One row more is marked on each side of the change.
  const int32_t y0 = first_row - 1, y1 = end_row + 1;
  if (y0 >= y1) return;
  ComposeCoversRecord& r = compose_self().covers_record;
  if (r.dirty_lo >= r.dirty_hi) {
    r.dirty_lo = y0;
    r.dirty_hi = y1;
  } else {
    r.dirty_lo = std::min(r.dirty_lo, y0);
    r.dirty_hi = std::max(r.dirty_hi, y1);
  }
  // A negative count means there were too many separate ranges; from then on only the span from
  // dirty_lo to dirty_hi counts, until the next banded build resets it.
  if (r.range_count < 0) return;
  for (int32_t i = 0; i < r.range_count; ++i) {
    int32_t* g = r.ranges[i];
    // Ranges that touch are joined: rows 10 to 20 are held as 9 to 21, and marking 21 to 30, which
    // is 20 to 31, widens that to 9 to 31.
    if (g[0] <= y1 && y0 <= g[1]) {
      g[0] = std::min(g[0], y0);
      g[1] = std::max(g[1], y1);
      return;
    }
  }
  if (r.range_count == kCoversRangesMax) {
    r.range_count = -1;
    return;
  }
  r.ranges[r.range_count][0] = y0;
  r.ranges[r.range_count][1] = y1;
  r.range_count += 1;
}

// Past the last slot a change joins the last one: a larger area only scans more again.
void note_change(const Rect& r) {
  ComposeCoversRecord& c = compose_self().covers_record;
  // A negative count means the changes are not known, and a single area would add nothing, since
  // the bands are then scanned whole.
  if (c.change_count < 0 || host_rect_empty(&r)) return;
  if (c.change_count == kCoversChangesMax) {
    host_rect_union(&c.changes[kCoversChangesMax - 1], r);
    return;
  }
  c.changes[c.change_count++] = r;
}


}  // namespace

// Marks the rows for a repeat and also notes their full width as changed, so no old hit on them is
// kept.
void compose_covers_mark_rows(int32_t first_row, int32_t end_row) {
  mark_rows_only(first_row, end_row);
  note_change(Rect{0, first_row, compose_self().mirror_width, end_row});
}

// Marks the rows for a repeat without noting a changed area, so the hits in those bands are kept
// where they hold.
void compose_covers_note_rows(int32_t first_row, int32_t end_row) { mark_rows_only(first_row, end_row); }

// Notes an area without marking its rows. The bands to repeat are chosen by marked rows alone; for
// a band near the area that isn't repeated, the next build only records that its list is no longer
// exact.
void compose_covers_mark_changed(const Rect& changed) { note_change(changed); }

void compose_covers_shift(const Rect& window, const Rect& kept, const Rect exposed[2], int32_t sx, int32_t sy,
                          int32_t wrap) {
  ComposeRecord& rec = compose_self();
  ComposeCoversRecord& c = rec.covers_record;
  // The placements' bounds moved, the grid's cells did not; the hits' origins moved with the pixels.
  rec.cover_plane_on = 0;
  rec.hit_origins_on = 0;
  // A shift still pending from before is carried out first, since the index below has to describe
  // lists that match the pixels before this shift.
  covers_move_now();
  mark_rows_only(window.y0, window.y1);
  const int32_t bands = rec.covers_band_count, h = rec.mirror_height;
  // The lists can follow only one plain shift per build: no earlier change or shift, no wrap, no
  // city box, and the same bands and size as at the last scan.
  bool moves = c.valid != 0 && c.change_count == 0 && c.seam_on == 0 && wrap == 0 && c.box_shown == 0 &&
               rec.city_box.shown == 0 && bands > 0 && bands == c.bands && c.width == rec.mirror_width &&
               c.height == h && !host_rect_empty(&window);
  // The bands that hold the window's rows, whose lists all hold.
  int32_t b0 = bands, b1 = 0;
  for (int32_t b = 0; moves && b < bands; ++b) {
    if (band_first_row(h, b, bands) >= window.y1 || band_first_row(h, b + 1, bands) <= window.y0) continue;
    b0 = std::min(b0, b);
    b1 = b + 1;
    // Rows may move from any of these bands into another, so one inexact list rules the whole move
    // out.
    if (c.exact[b] == 0) moves = false;
  }
  if (!moves || b0 >= b1) {
    // Gives up on the old hits: every band repeated by the next build is scanned whole.
    c.change_count = -1;
    return;
  }
  // The lists move when the repeat reads them, each band taking the rows that move into it: a copy
  // of every hit now would be read once more by the repeat's own copy.
  CoversShiftMove& m = rec.covers_moving;
  m.window = window;
  m.kept = kept;
  m.sx = sx;
  m.sy = sy;
  m.b0 = b0;
  m.b1 = b1;
  // The row index covers whole bands and not just the window, because the repeat rebuilds each
  // band completely.
  m.ya = band_first_row(h, b0, bands);
  m.row_first.assign(static_cast<size_t>(band_first_row(h, b1, bands) - m.ya), 0);
  m.row_end.assign(m.row_first.size(), 0);
  for (int32_t b = b0; b < b1; ++b) covers_shift_index(m, b);
  m.on = 1;
  c.seam_on = 1;
  c.seam_window = window;
  c.seam_kept = kept;
  // The uncovered areas have no old hits, so they are noted as changes for the repeat to scan. An
  // empty one is ignored.
  note_change(exposed[0]);
  note_change(exposed[1]);
}

int32_t compose_covers_rows_dirty(int32_t first_row, int32_t end_row) {
  const ComposeCoversRecord& r = compose_self().covers_record;
  // With too many ranges the one enclosing span answers, which can report clean rows between two
  // changes as dirty but misses none.
  if (r.range_count < 0) return r.dirty_lo < end_row && first_row < r.dirty_hi ? 1 : 0;
  for (int32_t i = 0; i < r.range_count; ++i)
    if (r.ranges[i][0] < end_row && first_row < r.ranges[i][1]) return 1;
  return 0;
}

// Checks a repeat against a full scan. The repeated lists are copied end to end, all bands are
// scanned again, and the two sequences are compared hit by hit; the number of differences and the
// place of the first go to the log.
void compose_covers_verify(int32_t bands) {
  ComposeRecord& rec = compose_self();
  int64_t saved = 0;
  for (int32_t b = 0; b < bands; ++b) saved += rec.covers_bands[b].count;
  if (saved > rec.covers_saved_capacity) {
    host_free(rec.covers_saved);
    rec.covers_saved =
        static_cast<PlacementHit*>(host_calloc(sizeof(PlacementHit) * static_cast<uint64_t>(saved)));
    rec.covers_saved_capacity = saved;
  }
  int64_t at = 0;
  for (int32_t b = 0; b < bands; ++b) {
    if (rec.covers_bands[b].count > 0)
      std::memcpy(rec.covers_saved + at, rec.covers_bands[b].items,
                  sizeof(PlacementHit) * static_cast<size_t>(rec.covers_bands[b].count));
    at += rec.covers_bands[b].count;
  }
  // Overwrites the bands' lists, so the placements are afterwards made from the full scan.
  parallel_for(bands, compose_covers_band, nullptr);
  int64_t fresh = 0, differences = 0;
  int32_t first_x = -1, first_y = -1;
  auto differ = [&](const PlacementHit& h) {
    if (differences++ == 0) {
      first_x = h.x;
      first_y = h.y;
    }
  };
  for (int32_t b = 0; b < bands; ++b) {
    for (int32_t i = 0; i < rec.covers_bands[b].count; ++i, ++fresh) {
      const PlacementHit& h = rec.covers_bands[b].items[i];
      if (fresh >= saved || std::memcmp(&h, &rec.covers_saved[fresh], sizeof h) != 0) differ(h);
    }
  }
  // Hits that the full scan has no counterpart for, each counted as a difference.
  for (int64_t i = fresh; i < saved; ++i) differ(rec.covers_saved[i]);
  const ComposeCoversRecord& r = rec.covers_record;
  speed_log_x_line(static_cast<uint64_t>(differences), static_cast<uint64_t>(std::max(saved, fresh)),
                   static_cast<int32_t>(fresh), r.dirty_lo, rec.mirror_width, r.dirty_hi, first_x, first_y,
                   10);
}

// Works out what lies beneath the covers and which areas have to be redrawn because a cover came,
// went or changed. Needs the finished placement table, the pixel map and the covers kept from the
// build before.
void compose_covers_changes(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  ComposePlaceTable& t = rec.places;
  marks_reserve(std::max(1, t.count));
  std::memset(rec.covers_marks, 0, static_cast<size_t>(std::max(1, t.count)));
  for (int32_t i = 0; i < t.count; ++i) {
    if (pack->assets[t.items[i].asset].cover == 0) continue;
    // Covers are marked, and so is each placement whose bounds meet a cover's. The mark doesn't
    // spread further from a placement that has no cover.
    rec.covers_marks[i] = 1;
    for (int32_t j = 0; j < t.count; ++j)
      if (rec.covers_marks[j] == 0 && meets(t.items[j].bounds, t.items[i].bounds))
        rec.covers_marks[j] = 1;
  }
  if (rec.mirror_tags_aux != nullptr) {
    struct Span {
      int32_t x0, x1;
    };
    std::vector<Rect> rects;
    for (int32_t i = 0; i < t.count; ++i) {
      if (rec.covers_marks[i] == 0) continue;
      Rect r = t.items[i].bounds;
      // Two pixels are added on each side before the bounds are cut to the mirror.
      r = Rect{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2};
      host_rect_clip(&r, rec.mirror_width, rec.mirror_height);
      if (!host_rect_empty(&r)) rects.push_back(r);
    }
    int32_t last_p = -1, last_asset = -1, last_picture = -1;
    std::vector<Span> spans;
    for (int32_t y = 0; y < rec.mirror_height && !rects.empty(); ++y) {
      spans.clear();
      for (const Rect& r : rects)
        if (y >= r.y0 && y < r.y1) spans.push_back(Span{r.x0, r.x1});
      std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
      // Rectangles may overlap, so each row is visited from left to right with every pixel taken
      // once. This is the order of the full pass, which keeps the under lists in the same order
      // too.
      int32_t done = 0;  // every pixel left of it was visited
      for (const Span& s : spans) {
        for (int32_t x = std::max(s.x0, done); x < s.x1; ++x)
          compose_place_note_under(rec.covers_marks, x, y, &last_p, &last_asset, &last_picture);
        done = std::max(done, s.x1);
      }
    }
    if (host_modern_verify() != 0) under_lists_verify(rec.covers_marks);
  }
  for (int32_t i = 0; i < rec.covers_previous_count; ++i) {
    const AssetPlacement& old_p = rec.covers_previous[i];
    const int32_t j = compose_place_find(old_p.asset, old_p.origin_x, old_p.origin_y);
    // The old bounds are queued when the cover is gone from its origin, has no cover asset there
    // now, or differs in what compose_place_equal compares.
    if (j < 0 || pack->assets[t.items[j].asset].cover == 0 || compose_place_equal(&t.items[j], &old_p) == 0)
      queue_bounds(old_p.bounds);
  }
  for (int32_t j = 0; j < t.count; ++j) {
    if (pack->assets[t.items[j].asset].cover == 0) continue;
    bool kept = false;
    for (int32_t i = 0; i < rec.covers_previous_count && !kept; ++i)
      kept = compose_place_equal(&rec.covers_previous[i], &t.items[j]) != 0;
    // The new bounds of a cover without an equal one before. A cover that moved thus has both its
    // old and its new area queued.
    if (!kept) queue_bounds(t.items[j].bounds);
  }
}

namespace {

// The bands' hits as runs along a row of one asset and origin: the placement of a run's first hit
// is every other's (its origin is within one of theirs), so only the first is looked up, on the
// calling thread in band order; the pixel map and the palette marks come from each band's own
// thread. A run's recolour is its first brightest hit's, which the placement takes as the hits in
// turn would.
void covers_note_runs_item(void*, int32_t band) {
  ComposeRecord& rec = compose_self();
  const CoversHitList& l = rec.covers_bands[band];
  CoversNoteBand& out = rec.covers_note[band];
  out.runs.clear();
  std::memset(out.unsafe, 0, sizeof out.unsafe);
  for (int32_t i = 0; i < l.count;) {
    const PlacementHit& head = l.items[i];
    CoversNoteRun run{i, 0, -1, 0, 0, 0};
    uint32_t best = 0;
    for (; i < l.count; ++i) {
      const PlacementHit& h = l.items[i];
      // A run ends at the first hit that differs in row, asset or exact origin; the tolerance of
      // one pixel comes later, when the run's placement is looked up.
      if (h.y != head.y || h.asset != head.asset || h.origin_x != head.origin_x || h.origin_y != head.origin_y) break;
      if (h.colour_mode == 0) continue;
      const int64_t at = int64_t{h.y} * rec.mirror_width + h.x;
      // Marked in the band's own table, so that threads do not write to the shared one;
      // covers_note_bands merges them.
      out.unsafe[rec.mirror_pixels[at]] = 1;
      const uint32_t colour = covers_mirror_colour(at);
      // Only a strictly brighter hit takes over, the same rule as in covers_recolour, so the run
      // stands for its hits noted in turn.
      if (run.recolour < 0 || covers_brightness(colour) > best) {
        run.recolour = i;
        run.colour = colour;
        best = covers_brightness(colour);
      }
      if (h.colour_mode == 2) run.second = 1;
    }
    run.end = i;
    out.runs.push_back(run);
  }
}

// Writes the pixel map once each run's placement is known. A band holds only hits of its own rows,
// so the threads write to separate parts of the map.
void covers_note_pixels_item(void*, int32_t band) {
  ComposeRecord& rec = compose_self();
  const CoversHitList& l = rec.covers_bands[band];
  for (const CoversNoteRun& run : rec.covers_note[band].runs) {
    for (int32_t i = run.first; i < run.end; ++i) {
      const PlacementHit& h = l.items[i];
      const int64_t at = int64_t{h.y} * rec.mirror_width + h.x;
      rec.place_pixels[at] = run.placement;
      rec.hit_origins[at] = PlaceHitOrigin{h.asset, h.origin_x, h.origin_y};
    }
  }
}

// Books the hits in three steps: runs are formed on the pool, placements are found or added on the
// calling thread, and the pixel map is filled on the pool. The middle step stays on one thread
// because it changes the shared table, and going through the bands in order gives placements the
// same numbers whatever the threads' timing.
void covers_note_bands(const PackState* pack, int32_t keep, int32_t bands) {
  ComposeRecord& self = compose_self();
  parallel_for(bands, covers_note_runs_item, nullptr);
  for (int32_t b = 0; b < bands; ++b) {
    const CoversHitList& l = self.covers_bands[b];
    CoversNoteBand& note = self.covers_note[b];
    int32_t previous = -1, last_y = -1;
    for (CoversNoteRun& run : note.runs) {
      const PlacementHit& head = l.items[run.first];
      // As in the sequential scan, the shortcut to the last placement does not reach over to
      // another row.
      if (head.y != last_y) previous = -1;
      last_y = head.y;
      previous = run.placement = covers_place_of_hit(pack, &head, previous);
      if (run.recolour >= 0) covers_recolour(self.places.items[run.placement], run.colour, run.second);
    }
    for (int32_t c = 0; c < 256; ++c) {
      if (note.unsafe[c] == 0) continue;
      self.palette_unsafe[c] = 1;
      self.place_palette_mask |= 1u << (c / 8);
    }
  }
  if (keep == 0 || self.place_pixels == nullptr) return;
  parallel_for(bands, covers_note_pixels_item, nullptr);
}

}  // namespace

void compose_covers_build(const PackState* pack) {
  ComposeRecord& self = compose_self();
  // 1. The request.
  const int32_t dirty = self.layout_dirty;
  // Only a request of 2 allows the last lists to be reused; any other value leads to a full scan.
  const bool may_repeat = dirty == 2;
  const int32_t first_value = dirty == 2 ? 0
                              : dirty == 1
                                  ? (self.full_reason_code != 0 ? self.full_reason_code : 8)
                                  : 9;
  self.layout_dirty = 0;
  self.full_reason_code = 0;
  self.layout_built = 1;
  self.cover_plane_on = 0;
  self.hit_origins_on = 0;
  std::memset(self.palette_unsafe, 0, sizeof self.palette_unsafe);
  self.place_palette_mask = 0;
  self.covers_band_pack = pack;

  // 2. The covers of the last scan, then an empty table.
  ComposePlaceTable& t = self.places;
  self.covers_previous_count = 0;
  for (int32_t i = 0; i < t.count; ++i) {
    // The table may stem from another pack, so an asset number beyond the present pack's count is
    // skipped before it is used as an index.
    if (pack == nullptr || t.items[i].asset >= pack->asset_count || pack->assets[t.items[i].asset].cover == 0) continue;
    compose_grow(self.covers_previous, self.covers_previous_count,
                 self.covers_previous_capacity, kFirstPreviousCapacity);
    self.covers_previous[self.covers_previous_count++] = t.items[i];
  }
  // Has to come after the covers were copied out of the table.
  compose_place_clear();

  // 3. Nothing to scan: the old covers' areas are redrawn.
  ComposeCoversRecord& rec = self.covers_record;
  if (self.mirror_tags == nullptr || pack == nullptr || pack->asset_count == 0) {
    rec.valid = 0;
    // A pending shift is dropped, not carried out: with valid at 0 the lists aren't read again
    // before a full scan.
    self.covers_moving.on = 0;
    for (int32_t i = 0; i < self.covers_previous_count; ++i)
      queue_bounds(self.covers_previous[i].bounds);
    return;
  }

  // 4. The pixel map, only for a pack with covers.
  const int32_t w = self.mirror_width, h = self.mirror_height;
  const bool covers = pack->has_cover_rect != 0;
  if (covers) {
    if (self.place_pixels == nullptr || self.covers_pixels_width != w ||
        self.covers_pixels_height != h) {
      host_free(self.place_pixels);
      host_free(self.hit_origins);
      self.place_pixels = static_cast<int32_t*>(host_calloc(4ull * static_cast<uint64_t>(w) * h));
      self.hit_origins =
          static_cast<PlaceHitOrigin*>(host_calloc(sizeof(PlaceHitOrigin) * static_cast<uint64_t>(w) * h));
      self.covers_pixels_width = w;
      self.covers_pixels_height = h;
    }
    // -1 stands for a pixel without a placement, and compose_place_at_pixel passes it on as such.
    std::fill(self.place_pixels, self.place_pixels + int64_t{w} * h, -1);
  } else if (self.place_pixels != nullptr) {
    host_free(self.place_pixels);
    host_free(self.hit_origins);
    self.place_pixels = nullptr;
    self.hit_origins = nullptr;
    self.covers_pixels_width = self.covers_pixels_height = 0;
  }
  const int32_t keep = covers ? 1 : 0;

  // A small mirror or a pool of fewer than two workers is scanned pixel by pixel on this thread.
  // No band lists come of it, so the record is made invalid for the next build.
  if (worker_count() < 2 || int64_t{w} * h < kCoversBandedPixels) {
    // 5. Sequential.
    rec.valid = 0;
    self.covers_moving.on = 0;
    for (int32_t y = 0; y < h; ++y) {
      int32_t previous = -1;
      for (int32_t x = 0; x < w; ++x) {
        PlacementHit hit;
        if (compose_covers_hit(pack, x, y, &hit) != 0) compose_place_note(pack, keep, &hit, &previous);
      }
    }
  } else {
    // 6. Banded, repeating only the changed bands when the last scan still holds.
    const int32_t bands = std::min({2 * worker_count(), kCoversBandsMax, h});
    const int32_t stamps = pack_routines.prov_stamps();
    // Each bit is one reason why the last lists can't be used: no valid scan, another pack,
    // another size, another number of bands or other stamps. A repeat needs all of them clear.
    const int32_t flags = (rec.valid == 0 ? 1 : 0) | (rec.pack != pack ? 2 : 0) |
                          (rec.width != w || rec.height != h ? 4 : 0) | (rec.bands != bands ? 8 : 0) |
                          (rec.stamps != stamps ? 16 : 0);
    if (self.trace_on != 0) present_trace_event("cvr", first_value, flags, rec.dirty_lo, rec.dirty_hi);
    self.covers_band_count = bands;
    if (may_repeat && flags == 0) {
      rec.listed_count = 0;
      for (int32_t b = 0; b < bands; ++b)
        if (compose_covers_rows_dirty(band_first_row(h, b, bands), band_first_row(h, b + 1, bands)) != 0)
          rec.listed[rec.listed_count++] = b;
      rec.incremental_scans += 1;
      // Has to run after the bands are listed and before any is read, since it decides whether a
      // pending shift can be left to them.
      covers_move_unless_repeated();
      if (rec.listed_count == 1) {
        compose_covers_band_item(nullptr, 0);
      } else {
        parallel_for(rec.listed_count, compose_covers_band_item, nullptr);
      }
      self.covers_moving.on = 0;
      // A band not repeated keeps its list, which no longer holds where its probes could read a change.
      for (int32_t b = 0; b < bands; ++b) {
        // A change outside a band can still alter its hits through the probes. For rows 312 to 375
        // the range checked is 263 to 424, so a change at row 420 makes the list inexact although
        // the band itself isn't dirty.
        const int32_t y0 = band_first_row(h, b, bands) - kCoversProbeReach;
        const int32_t y1 = band_first_row(h, b + 1, bands) + kCoversProbeReach;
        // The city box's probes read the box wherever it is.
        bool near = rec.change_count < 0 || rec.box_shown != 0 || self.city_box.shown != 0 ||
                    (rec.seam_on != 0 && rec.seam_window.y0 < y1 && y0 < rec.seam_window.y1);
        for (int32_t k = 0; k < rec.change_count && !near; ++k)
          near = rec.changes[k].y0 < y1 && y0 < rec.changes[k].y1;
        if (near) rec.exact[b] = 0;
      }
      // Comes after the loop above, which may have cleared the flag of a band that was just
      // repeated.
      for (int32_t k = 0; k < rec.listed_count; ++k) rec.exact[rec.listed[k]] = 1;
      if (host_modern_verify() != 0) {
        compose_covers_verify(bands);
        // The check scanned every band whole, so all lists hold.
        std::memset(rec.exact, 1, sizeof rec.exact);
      }
    } else {
      self.covers_moving.on = 0;
      parallel_for(bands, compose_covers_band, nullptr);
      std::memset(rec.exact, 1, sizeof rec.exact);
    }
    // The lists now match the mirror, so the noted changes, the seam and the dirty rows start
    // afresh for the next build.
    rec.change_count = 0;
    rec.seam_on = 0;
    rec.box_shown = self.city_box.shown != 0 ? 1 : 0;
    rec.pack = pack;
    rec.width = w;
    rec.height = h;
    rec.bands = bands;
    rec.stamps = stamps;
    rec.valid = 1;
    rec.dirty_lo = rec.dirty_hi = 0;
    rec.range_count = 0;
    covers_note_bands(pack, keep, bands);
  }

  // 7. The composed squares' placements.
  compose_place_squares(pack);
  compose_place_city_squares(pack);
  compose_label_occlusion();
  compose_place_city_box(pack);

  // 8. What the covers changed, 9. the bucket grid.
  if (covers) compose_covers_changes(pack);
  bucket_grid_build();
  cover_plane_build();
  // Stores the mirror's update count beside the origins, which ties them to the mirror state they
  // were read from.
  self.hit_origins_updates = self.mirror_updates;
  self.hit_origins_on = self.place_pixels != nullptr && self.city_box.shown == 0 ? 1 : 0;
}

int32_t compose_place_note_under(uint8_t* marks, int32_t x, int32_t y, int32_t* last_placement, int32_t* last_asset,
                                 int32_t* last_picture) {
  ComposeRecord& rec = compose_self();
  const int32_t p = compose_place_at_pixel(x, y);
  // Only placements marked by the change pass get an under list, and only where a second plane of
  // tags exists.
  if (p < 0 || marks == nullptr || marks[p] == 0 || rec.mirror_tags_aux == nullptr) return 0;
  const uint32_t t = rec.mirror_tags_aux[int64_t{y} * rec.mirror_width + x];
  const uint16_t* record = compose_tag_kind(t) == 1 ? pack_routines.prov_picture(compose_tag_picture(t)) : nullptr;
  if (record == nullptr) return 0;
  const int32_t picture = static_cast<int16_t>(record[0]);
  int32_t asset = -1;
  if (compose_asset_at(rec.covers_band_pack, picture, compose_tag_picture_x(t), compose_tag_picture_y(t), &asset) ==
      nullptr)
    return 0;
  // A stretch of pixels with the same placement, asset and picture is looked up just once. The
  // three values are remembered even when nothing is added afterwards.
  if (p == *last_placement && asset == *last_asset && picture == *last_picture) return 0;
  *last_placement = p;
  *last_asset = asset;
  *last_picture = picture;
  ComposePixel pixel{};
  pixel.game_x = x;
  pixel.game_y = y;
  const int32_t q = compose_place_of_tag(t, &pixel);
  AssetPlacement& r = rec.places.items[p];
  // A list holds at most eight placements, none twice and never the placement itself; further ones
  // are left out.
  if (q < 0 || q == p || r.under_count >= 8 || std::find(r.under, r.under + r.under_count, q) != r.under + r.under_count)
    return 0;
  r.under[r.under_count++] = q;
  return 1;
}

// Answers -1 outside the map, at a pixel without a placement, and when there is no map because the
// pack has no cover rectangles.
int32_t compose_place_at_pixel(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (rec.place_pixels == nullptr || x < 0 || y < 0 || x >= rec.covers_pixels_width || y >= rec.covers_pixels_height)
    return -1;
  return rec.place_pixels[int64_t{y} * rec.covers_pixels_width + x];
}

void compose_covers_stats(uint32_t* incremental_scans, int32_t* listed) {
  ComposeRecord& rec = compose_self();
  *incremental_scans = rec.covers_record.incremental_scans;
  *listed = rec.covers_record.listed_count;
}

// Makes the next build scan every band. The lists keep their memory, and a pending shift is
// dropped because nothing will read it.
void compose_covers_invalidate() {
  compose_self().covers_record.valid = 0;
  compose_self().cover_plane_on = 0;
  compose_self().hit_origins_on = 0;
  compose_self().covers_moving.on = 0;
}

void compose_covers_free() {
  ComposeRecord& rec = compose_self();
  for (CoversHitList& l : rec.covers_bands) hit_list_free(l);
  for (CoversHitList& l : rec.covers_spare) hit_list_free(l);
  // Assigning a new vector lets go of the old one's memory, which clear() would keep.
  for (CoversNoteBand& n : rec.covers_note) n.runs = std::vector<CoversNoteRun>{};
  // The move holds pointers into the hit lists freed just above, so it has to go with them.
  rec.covers_moving = CoversShiftMove{};
  rec.covers_band_count = 0;
  rec.covers_band_pack = nullptr;
  host_free(rec.covers_previous);
  rec.covers_previous = nullptr;
  rec.covers_previous_count = rec.covers_previous_capacity = 0;
  host_free(rec.covers_saved);
  rec.covers_saved = nullptr;
  rec.covers_saved_capacity = 0;
  host_free(rec.covers_marks);
  rec.covers_marks = nullptr;
  rec.covers_marks_capacity = 0;
  host_free(rec.place_pixels);
  rec.place_pixels = nullptr;
  host_free(rec.hit_origins);
  rec.hit_origins = nullptr;
  rec.hit_origins_on = 0;
  rec.covers_pixels_width = rec.covers_pixels_height = 0;
  host_free(rec.cover_plane);
  rec.cover_plane = nullptr;
  rec.cover_plane_capacity = 0;
  rec.cover_plane_width = rec.cover_plane_height = 0;
  rec.cover_plane_pack = nullptr;
  rec.cover_plane_on = 0;
  host_free(rec.buckets.start);
  host_free(rec.buckets.count);
  host_free(rec.buckets.entries);
  rec.buckets = ComposeBucketGrid{};
  // Clears the valid flag and the noted changes as well, so the next build starts with a full
  // scan.
  rec.covers_record = ComposeCoversRecord{};
  rec.place_palette_mask = 0;
  rec.layout_built = 0;
}

