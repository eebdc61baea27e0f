// The compose entry, the band plan, the pool item, the merge, the isolated compose and the cover list.
#include "modern/compose/compose_entry.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_tiles.h"
#include "modern/compose/compose_track.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_ops.h"
#include "present/pres_scaler.h"
#include "present/pres_surface.h"

namespace {

// Prepares one compose of a destination rectangle, cuts it into bands of destination rows, runs
// them on the pool or inline, and folds what they report back into the compositor's record. The
// record from compose_self() holds the column tables, band buffers and grid that bands read, so a
// compose left running must finish before the next one rewrites them. The isolated compose wraps
// the same entry with changed settings and restores them afterwards. Covers wait in a queue in
// source coordinates until a usable view maps them into a bounded list of destination rectangles.
constexpr int64_t kInlineAsync = 4096;
// A synchronous compose as small as a cell row of a map border still goes to the pool: the passes
// after a scroll name a hundred such strips, and composed inline one after another they left the
// pool idle for half the pass.
constexpr int64_t kInlinePlain = 1024;
// Upper limits, in destination pixels, on the area a band must reach before it may be closed;
// compose_band_plan lowers them for small rectangles.
constexpr int64_t kBandAsync = 12288;
constexpr int64_t kBandPlain = 49152;
// Below this area a synchronous compose is cut as finely as an asynchronous one: in groups of eight
// source rows a strip of a cell row or two would make one band.
constexpr int64_t kCoarsePlain = 65536;

// Replaces the array that bands point into, so it may only run while no band is running.
void bands_reserve(int32_t n) {
  ComposeRecord& rec = compose_self();
  if (n <= rec.bands_capacity) return;
  auto* grown = static_cast<ComposeBand*>(host_calloc(sizeof(ComposeBand) * static_cast<uint64_t>(n)));
  if (rec.bands_capacity > 0) {
    // The bitwise copy hands the draw, grid slice and scratch buffers over to the new records.
    // That is why only the old array is freed below, not the buffers its records point to.
    std::memcpy(grown, rec.bands, sizeof(ComposeBand) * static_cast<size_t>(rec.bands_capacity));
  }
  host_free(rec.bands);
  rec.bands = grown;
  rec.bands_capacity = n;
}

// Grows the three tables together and discards their contents, so the caller has to fill them
// again. They are indexed by absolute destination column, so the width needed is the right edge
// and not the number of columns.
void columns_reserve(int32_t width) {
  ComposeRecord& rec = compose_self();
  if (width <= rec.col_capacity) return;
  host_free(rec.col_source);
  host_free(rec.col_fraction);
  host_free(rec.col_phase);
  rec.col_source = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(width)));
  rec.col_fraction = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * static_cast<uint64_t>(width)));
  rec.col_phase = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(width)));
  rec.col_capacity = width;
}

// Takes the source row under the centre of the destination row. With 480 source rows on 960 output
// rows and out_y 0, row 3 gives 3.5 x 0.5 = 1.75, so source row 1.
int32_t source_row(const ViewMapping* v, int32_t y) {
  return static_cast<int32_t>(compose_axis_position(y, v->out_y, v->src_h, v->out_h) / 65536);
}

// The band key of a destination row: its source row by the row unit; -1 above, -2 below the source.
int32_t row_key(const ViewMapping* v, int32_t y, int32_t unit) {
  // Tested before the division, which truncates toward zero: the row just above an enlarged view
  // would otherwise come out as source row 0 and share a key with the first real rows.
  if (y < v->out_y) return -1;
  const int32_t sy = source_row(v, y);
  if (sy >= v->src_h) return -2;
  return sy / unit;
}

// Clears the results of the last compose but leaves the grid slice and scratch with their
// capacities, and only zeroes the draw count, so the buffers are used again.
void reset_band(ComposeBand* b, int32_t first, int32_t end) {
  b->first_row = first;
  b->end_row = end;
  b->changed = Rect{0, 0, 0, 0};
  b->reused = b->composed = b->no_asset = b->nothing_drawn = 0;
  b->draws.count = 0;
  b->sample_rect = Rect{0, 0, 0, 0};
  b->sample_due = 0;
  b->sample_recorded = 0;
  b->start_us = b->end_us = 0;
}

// The size checks also protect the later divisions by out_w, out_h, src_w and src_h; no mapping
// code below repeats them for the frame entry.
bool can_compose_view(const Surface* source, const ViewMapping* view) {
  if (compose_is_on() == 0 || pack_routines.get() == nullptr || compose_self().mirror_valid == 0) return false;
  if (source == nullptr || view == nullptr) return false;
  if (view->out_w < 1 || view->out_h < 1 || view->src_w < 1 || view->src_h < 1) return false;
  return pres_active_kind() == kKindWindows;
}

// The cover queue needs only the view half of this test, because it maps rectangles and writes no
// pixels.
bool can_compose(const Surface* source, const uint32_t* dest, const ViewMapping* view, const Rect* clip) {
  return dest != nullptr && clip != nullptr && can_compose_view(source, view);
}

// Pack changes: new probe stamps or new text re-key the layout, and the covers scan runs again
// whenever the layout moved (between the placement snapshot and its comparison while forget
// regions are pending, so that changed placements are forgotten too).
void note_pack_changes(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  const int32_t stamps = pack_routines.prov_new_stamps();
  const int32_t text = pack_routines.text_generation();
  const bool changed = stamps != rec.prov_stamps_seen || text != rec.text_generation_seen;
  if (changed) {
    // When both counters moved, the reason given is the probes.
    compose_request_full(stamps != rec.prov_stamps_seen ? "probes" : "windows");
    rec.prov_stamps_seen = stamps;
    rec.text_generation_seen = text;
    rec.layout_dirty = 1;
    rec.full_reason_code = 1;
  }
  // A layout that has never been built passes this test even if no counter moved.
  if (!changed && rec.layout_dirty == 0 && rec.layout_built != 0) return;
  // The before and after comparison only serves pending forget regions, and a pending full compose
  // makes it needless, so either case takes the plain build.
  if (rec.regions_pending == 0 || rec.full_pending != 0) {
    compose_covers_build(pack);
    return;
  }
  // The snapshot has to come before the build, which would otherwise leave no earlier placements
  // to compare with.
  compose_place_snapshot();
  compose_covers_build(pack);
  compose_place_diff();
}

void fill_columns(const ViewMapping* v, int32_t left, int32_t right) {
  ComposeRecord& rec = compose_self();
  columns_reserve(right);
  for (int32_t x = left; x < right; ++x) {
    const int64_t p = compose_axis_position(x, v->out_x, v->src_w, v->out_w);
    // With 640 source columns on 1280 output columns and out_x 0, column 3 lies at 1.75: source 1,
    // fraction 49152. Left must not be below out_x, because for a negative position the truncating
    // division and the mask would not describe the same point.
    rec.col_source[x] = static_cast<int32_t>(p / 65536);
    rec.col_fraction[x] = static_cast<int32_t>(p & 0xFFFF);
  }
}

// Reserves nothing itself: fill_columns must have grown the table to the right edge first. With a
// period below 1 the table is left as it was.
void fill_phases(const ViewMapping* v, int32_t left, int32_t right) {
  ComposeRecord& rec = compose_self();
  if (rec.phase_x < 1) return;
  for (int32_t x = left; x < right; ++x) rec.col_phase[x] = static_cast<uint8_t>((x - v->out_x) % rec.phase_x);
}

// The sample slot rows a band clears for a compose that left them to its bands: its own and its
// share of those above and below the clipped rectangle, which no band composes.
void band_clear_slots(const ComposeContext* c, const ComposeBand* b, int32_t index) {
  // A band's own rows are cleared before it composes, so no other band has to be waited for.
  compose_sample_clear_rows(b->first_row, b->end_row);
  const int64_t outside = int64_t{c->top} + (c->dest_h - c->bottom);
  // Cutting at outside x index / band_count leaves neither gap nor overlap. With 100 rows, a
  // rectangle of rows 10 to 90 and 4 bands, there are 20 outside rows: band 1 gets 5 to 10 above,
  // band 2 gets 0 to 5 of those below, rows 90 to 95.
  const int32_t from = static_cast<int32_t>(outside * index / c->band_count);
  const int32_t to = static_cast<int32_t>(outside * (index + 1) / c->band_count);
  // The outside rows counted down from the top, those below the rectangle after those above it.
  compose_sample_clear_rows(from, std::min(to, c->top));
  // A share wholly on one side gives the call for the other side an end at or before its start
  // (band 0 above asks for 90 to 85 here), which must count as no rows.
  compose_sample_clear_rows(c->bottom + std::max(from, c->top) - c->top, c->bottom + to - c->top);
}

}  // namespace

int32_t compose_band_plan(const ViewMapping* view, const Rect* clipped) {
  ComposeRecord& rec = compose_self();
  const int32_t w = clipped->x1 - clipped->x0;
  const int32_t top = clipped->y0, bottom = clipped->y1;
  const bool fine =
      rec.async_allowed != 0 || rec.banded_isolated != 0 || int64_t{w} * (bottom - top) < kCoarsePlain;
  const int64_t base = fine ? kBandAsync : kBandPlain;
  const int32_t unit = fine ? 1 : 8;
  // Half of one worker's even share, so a small rectangle still yields about two bands per worker.
  // For 1920 x 1080 on 8 workers the share is 129600 and the coarse limit of 49152 decides: a band
  // may close once it has 26 rows.
  const int64_t share = int64_t{w} * (bottom - top) / (2 * int64_t{std::max(1, worker_count())});
  const int64_t threshold = std::max<int64_t>(1, std::min(base, share));
  // In the worst case a band is a single row, so the row count bounds the number of bands.
  bands_reserve(std::max(1, bottom - top) + 1);
  int32_t count = 0;
  int32_t start = top;
  int64_t area = 0;
  int32_t previous = row_key(view, top, unit);
  // Runs one step past the last row to close the final band; the key of 0 used there never decides
  // anything, since y == bottom closes the band by itself.
  for (int32_t y = top; y <= bottom; ++y) {
    const int32_t key = y < bottom ? row_key(view, y, unit) : 0;
    // Closing only where the key changes keeps destination rows of one source row unit in one
    // band, even when that takes the band past the threshold. The y > start test prevents empty
    // bands, and an empty rectangle gives a count of 0.
    if (y > start && (y == bottom || (key != previous && area >= threshold))) {
      reset_band(&rec.bands[count++], start, y);
      start = y;
      area = 0;
    }
    previous = key;
    area += w;
  }
  return count;
}

// Touches only its own band record, its thread state and its own rows, which lets bands run in any
// order; shared totals wait for compose_bands_merge.
void compose_band_run(void* context, int32_t index) {
  ComposeRecord& rec = compose_self();
  const auto* c = static_cast<const ComposeContext*>(context);
  ComposeBand* b = &rec.bands[index];
  b->start_us = host_clock_us();
  if (c->bands_clear_slots != 0) band_clear_slots(c, b, index);
  b->scratch_given = nullptr;
  if (c->scale_view != nullptr && c->scale_view->fit != 0 && c->scale_view->sharp != 0) {
    // Room for three rows of source width. The buffer stays with the record and is only replaced
    // when a wider view needs more.
    const int64_t need = 3 * int64_t{std::max(1, c->view.src_w)};
    if (b->scratch_capacity < need) {
      host_free(b->scratch);
      b->scratch = static_cast<uint32_t*>(host_calloc(sizeof(uint32_t) * static_cast<uint64_t>(need)));
      b->scratch_capacity = need;
    }
    b->scratch_given = b->scratch;
  }
  // Grid rows stand for 8 source rows, so the slice starts at the cell row holding the band's
  // first source row.
  const int32_t g0 = std::max(0, source_row(&c->view, b->first_row));
  b->grid_slice_row = g0 / 8;
  b->grid_slice_used = 0;
  if (rec.grid != nullptr && rec.grid_width > 0) {
    // The centre of the band's last row, end_row - 1, written as end_row less half a pixel. With
    // 480 source rows on 960 and out_y 0, end_row 16 gives 7.75, so source row 7, inclusive.
    int64_t g1 =
        (((int64_t{b->end_row} - c->view.out_y) * 65536 - 32768) * c->view.src_h) / (int64_t{c->view.out_h} * 65536);
    g1 = std::min<int64_t>({g1, c->view.src_h - 1, int64_t{rec.grid_height} * 8 - 1});
    if (g1 >= g0) {
      // Source rows 5 to 17 touch cell rows 0 to 2; with a grid 80 wide that is 240 bytes.
      const int64_t n = int64_t{rec.grid_width} * (g1 / 8 - g0 / 8 + 1);
      if (b->grid_slice_capacity < n) {
        host_free(b->grid_slice);
        b->grid_slice = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(n)));
        b->grid_slice_capacity = n;
      }
      // The buffer may hold marks from an earlier compose, and the merge would OR them into the
      // grid.
      std::memset(b->grid_slice, 0, static_cast<size_t>(n));
      b->grid_slice_used = n;
    }
  }
  ComposeThreadState& st = compose_thread();
  // Set only while this band composes, because the thread goes on to other work and must not keep
  // pointing at a finished band.
  st.pixel_band = b;
  compose_band(c, b);
  st.pixel_band = nullptr;
  b->end_us = host_clock_us();
}

// Walks the bands from top to bottom, so replayed draws keep the same order whichever band
// finished first. Out receives the union of the changed rectangles, which is empty if nothing
// changed.
void compose_bands_merge(int32_t count, ComposeBand* bands, Rect* out) {
  ComposeRecord& rec = compose_self();
  uint64_t sums[4] = {0, 0, 0, 0};
  Rect all{0, 0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    ComposeBand& b = bands[i];
    sums[0] += b.composed;
    sums[1] += b.no_asset;
    sums[2] += b.nothing_drawn;
    sums[3] += b.reused;
    host_rect_union(&all, b.changed);
    compose_draw_list_replay(&b.draws);
    if (rec.grid != nullptr && b.grid_slice != nullptr) {
      const int64_t at = int64_t{b.grid_slice_row} * rec.grid_width;
      // Keeps a slice from being written past the end of the grid.
      const int64_t limit = int64_t{rec.grid_width} * rec.grid_height - at;
      // Two bands can meet inside one cell row, for example at source row 4, and both then carry a
      // slice of it. OR keeps the marks of both where a copy would lose the first band's.
      for (int64_t k = 0; k < b.grid_slice_used && k < limit; ++k) rec.grid[at + k] |= b.grid_slice[k];
    }
    if (b.sample_recorded != 0) {
      host_rect_union(&rec.redraw_rect, b.sample_rect);
      // The earliest due time wins; without a pending redraw the old value means nothing and is
      // replaced.
      if (rec.redraw_pending == 0 || b.sample_due < rec.redraw_due) rec.redraw_due = b.sample_due;
      rec.redraw_pending = 1;
    }
  }
  // The counters take composed, no asset, nothing drawn and reused, in that order.
  for (int32_t k = 0; k < 4; ++k) rec.stats_record.counters[k] += sums[k];
  *out = all;
}

// Clip is both input and output: a synchronous compose replaces it with the area that changed,
// while the early returns and an asynchronous start leave it as given.
void compose_frame_entry(const Surface* source, uint32_t* dest, int32_t dest_w, int32_t dest_h, const ViewMapping* view,
                         Rect* clip) {
  ComposeRecord& rec = compose_self();
  // Running bands read the column tables, the planes and the grid this compose rewrites.
  compose_finish_pending();
  if (!can_compose(source, dest, view, clip)) return;
  const PackState* pack = pack_routines.get();
  if (pack->asset_count != rec.asset_first_use_count) compose_asset_first_use_resize(pack->asset_count);
  note_pack_changes(pack);

  const int32_t layers_on = compose_layers_on();
  rec.frame_matched = 0;
  // Only an unlayered source has to match the mirror's size. On a mismatch the queued covers are
  // dropped, but not by an isolated compose, which leaves the queue to the regular one.
  if (layers_on == 0 && (source->width != rec.mirror_width || source->height != rec.mirror_height)) {
    if (rec.isolated == 0) rec.cover_queue_count = 0;
    return;
  }
  rec.frame_matched = 1;
  compose_cover_queue_take(source, view);

  // Cutting to the view and the destination also keeps column numbers at 0 or above, as the tables
  // indexed by them require.
  const Rect clipped{std::max({clip->x0, view->out_x, 0}), std::max({clip->y0, view->out_y, 0}),
                     std::min({clip->x1, view->out_x + view->out_w, dest_w}),
                     std::min({clip->y1, view->out_y + view->out_h, dest_h})};
  if (host_rect_empty(&clipped)) return;

  int32_t recording = 0;
  // An isolated compose skips the frame bookkeeping and stays at recording 0, which also rules out
  // reuse below.
  if (rec.isolated == 0) {
    if (rec.caches_off != 0) {
      compose_request_full("windowless");
    } else {
      if (compose_layers_changed(layers_on) != 0) compose_request_full("windowless");
      recording = compose_frame_begin(source, dest_w, dest_h, view);
    }
  }

  const double scale_x = static_cast<double>(view->src_w) / view->out_w;
  const double scale_y = static_cast<double>(view->src_h) / view->out_h;
  fill_columns(view, clipped.x0, clipped.x1);
  compose_phase_tables(pack, view, scale_x, scale_y);
  compose_prepared_table();
  fill_phases(view, clipped.x0, clipped.x1);

  if (rec.isolated == 0 && rec.sample_slots != nullptr && (rec.sample_width != dest_w || rec.sample_height != dest_h)) {
    compose_sample_free_planes();
    compose_sample_reset();
  }
  // The slot plane is many megabytes: cleared by the bands on the pool beside their composing, it
  // took the pool a tenth of a whole compose before any band started.
  bool slots_owed = false;
  if (rec.isolated == 0 && rec.sample_slots != nullptr && rec.reuse_recorded == 0) {
    const bool whole = clipped.x0 == view->out_x && clipped.y0 == view->out_y &&
                       clipped.x1 >= view->out_x + view->out_w && clipped.y1 >= view->out_y + view->out_h;
    // The slots are cleared outright for a whole view without reuse, a layered picture, an
    // unrecorded compose or the tick of a full compose. Otherwise only the grid cells under the
    // rectangle are marked stale.
    if (!((whole && rec.reuse_enabled == 0) || layers_on != 0 || recording == 0 || rec.tick == rec.full_tick)) {
      // The last source column and row are inclusive, hence the + 1. At double size, output
      // columns 10 to 19 read source columns 5 to 9 and give 5 to 10.
      const Rect s{rec.col_source[clipped.x0], source_row(view, clipped.y0), rec.col_source[clipped.x1 - 1] + 1,
                   source_row(view, clipped.y1 - 1) + 1};
      compose_grid_mark(s, kGridStale, 0);
    } else {
      compose_sample_reset_tables();
      slots_owed = true;
    }
  }
  if (rec.sample_slots == nullptr) rec.reuse_recorded = 0;

  // The bands read the text halo mask; it is brought up to date here, before any of them runs.
  if (pack->glyph_font_count > 0) compose_text_mask(pack);

  // Starts zeroed, so bands_clear_slots stays 0 on the paths that never set it.
  ComposeContext c{};
  c.pack = pack;
  c.source = source;
  c.dest = dest;
  c.dest_w = dest_w;
  c.dest_h = dest_h;
  c.view = *view;
  c.left = clipped.x0;
  c.top = clipped.y0;
  c.right = clipped.x1;
  c.bottom = clipped.y1;
  c.layers_on = layers_on;
  c.slots_clear = slots_owed ? 1 : 0;
  c.recording = recording;
  c.reuse_allowed =
      rec.reuse_enabled != 0 && layers_on == 0 && recording != 0 && rec.sample_slots != nullptr && rec.caches_off == 0;
  c.scale_x = scale_x;
  c.scale_y = scale_y;
  // The scaler's own copy of the view: the caller's is gone when asynchronous bands run.
  const bool direct = rec.scale_view != nullptr && rec.scale_scaler != nullptr;
  c.scale_view = direct ? &rec.scale_scaler->view : nullptr;
  c.scale_source = direct ? rec.scale_source : nullptr;
  c.scaler = direct ? rec.scale_scaler : nullptr;
  rec.scale_taken = rec.scale_view != nullptr ? 1 : 0;

  compose_steady_begin(&c);
  compose_layer_pass_begin();
  const int64_t area = int64_t{clipped.x1 - clipped.x0} * (clipped.y1 - clipped.y0);
  const bool fine = rec.async_allowed != 0 || rec.banded_isolated != 0;
  int32_t bands = 0;
  if (worker_count() >= 2 && area >= (fine ? kInlineAsync : kInlinePlain)) {
    bands = compose_band_plan(view, &clipped);
    // One band gains nothing from the pool when the caller waits for it, so it is composed inline;
    // where asynchronous composing is allowed it is kept.
    if (bands < 2 && !(bands == 1 && rec.async_allowed != 0)) bands = 0;
  }
  // An asynchronous compose leaves the bands running after the entry returns: its plane is cleared
  // before they start, as is a compose of one band.
  const bool pooled = bands > 0 && !(rec.async_allowed != 0 && layers_on == 0);
  if (slots_owed && !pooled) compose_sample_reset_slots();
  if (bands > 0) {
    c.band_count = bands;
    rec.stats_record.counters[kStatBandedComposes] += 1;
    rec.stats_record.counters[kStatBands] += static_cast<uint64_t>(bands);
    compose_bands_begin(pack, scale_x, scale_y);
    if (rec.async_allowed != 0 && layers_on == 0) {
      // The bands outlive this call, so they get a copy in the record instead of the local
      // context.
      rec.async_context = c;
      // A nonzero result means nothing was started, and the same bands then run synchronously
      // below. Their slots were already cleared above, as pooled is false on this path.
      if (parallel_start(bands, compose_band_run, &rec.async_context) == 0) {
        compose_async_started_on(bands, *clip);
        return;
      }
    }
    c.bands_clear_slots = pooled && slots_owed ? 1 : 0;
    parallel_for(bands, compose_band_run, &c);
    compose_bands_end();
    // Merging has to wait until parallel_for has returned, since it reads results the bands are
    // still writing before that.
    compose_bands_merge(bands, rec.bands, clip);
    return;
  }
  c.band_count = 1;
  // A local record without a grid slice, so the merge skips its grid step; compose_band is called
  // directly and not through compose_band_run.
  ComposeBand one{};
  one.first_row = clipped.y0;
  one.end_row = clipped.y1;
  compose_band(&c, &one);
  compose_layer_pass_end();
  compose_bands_merge(1, &one, clip);
}

// Saves the settings the entry depends on, composes, and puts them back whichever way the entry
// returned. Pending bands are finished first because they read the same record.
void compose_isolated_frame(const Surface* source, uint32_t* dest, int32_t dest_w, int32_t dest_h,
                            const ViewMapping* view, Rect* clip, int32_t windowless) {
  ComposeRecord& rec = compose_self();
  const bool timed = speed_log_on() != 0;
  const uint64_t start = timed ? host_clock_us() : 0;
  compose_finish_pending();
  compose_memo_swap();
  const int32_t caches_off = rec.caches_off, reuse_recorded = rec.reuse_recorded, async_allowed = rec.async_allowed,
                banded = rec.banded_isolated, matched = rec.frame_matched;
  rec.reuse_recorded = 0;
  // Bands left running would still be reading these settings after they are restored, so this
  // compose must be synchronous.
  rec.async_allowed = 0;
  // Windowless forces the caches off; otherwise the current setting is kept.
  rec.caches_off = windowless != 0 ? 1 : caches_off;
  // Reset to 0 at the end and not to a saved value, so isolated composes must not be nested.
  rec.isolated = 1;
  rec.banded_isolated = 1;
  compose_frame_entry(source, dest, dest_w, dest_h, view, clip);
  rec.caches_off = caches_off;
  rec.reuse_recorded = reuse_recorded;
  rec.async_allowed = async_allowed;
  rec.banded_isolated = banded;
  rec.frame_matched = matched;
  rec.isolated = 0;
  // The second swap undoes the first and gives the regular compose its memo back.
  compose_memo_swap();
  if (timed) speed_log_section(kSpeedCompose, start);
}

void compose_cover_queue_take(const Surface* source, const ViewMapping* view) {
  ComposeRecord& rec = compose_self();
  // During an isolated compose the queue is left for the next regular one.
  if (rec.isolated != 0 || rec.cover_queue_count == 0 || !can_compose_view(source, view)) return;
  const int32_t layers_on = compose_layers_on();
  // A source of another size than the mirror is dropped by the compose that meets it, queue and all.
  if (layers_on == 0 && (source->width != rec.mirror_width || source->height != rec.mirror_height)) return;
  for (int32_t i = 0; i < rec.cover_queue_count; ++i) compose_cover_add(view, layers_on, rec.cover_queue[i]);
  rec.cover_queue_count = 0;
}

void compose_cover_add(const ViewMapping* view, int32_t windowless, Rect r) {
  if (windowless == 0) {
    compose_cover_map(view, r);
    return;
  }
  // The layered picture shows the game's screen in pieces, each moved by its own offset: a cover
  // is mapped once for every piece it reaches.
  const LayerLayout& l = *compose_layers_object();
  auto piece = [&](Rect source, int32_t dx, int32_t dy) {
    // A cover 10,10 to 30,30 meeting a part 0,0 to 20,40 that is moved 100 to the right gives
    // 110,10 to 120,30.
    const Rect i{std::max(r.x0, source.x0), std::max(r.y0, source.y0), std::min(r.x1, source.x1),
                 std::min(r.y1, source.y1)};
    if (host_rect_empty(&i)) return;
    compose_cover_map(view, Rect{i.x0 + dx, i.y0 + dy, i.x1 + dx, i.y1 + dy});
  };
  for (const LayerPart& p : l.parts)
    if (p.present != 0) piece(Rect{p.left, p.top, p.right, p.bottom}, p.dx, p.dy);
  // The count is capped so that the loop stays inside the popup array.
  for (int32_t k = 0; k < std::min(l.popup_count, kLayersPopupMax); ++k) {
    const LayerPopup& p = l.popups[k];
    piece(Rect{p.left, p.top, p.right, p.bottom}, p.dx, p.dy);
  }
}

void compose_cover_map(const ViewMapping* v, Rect r) {
  ComposeRecord& rec = compose_self();
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, v->src_w);
  r.y1 = std::min(r.y1, v->src_h);
  if (host_rect_empty(&r)) return;
  // Starts round down and ends round up, so the mapped cover never falls short of its source. With
  // 640 source columns on 1000 and out_x 0, source column 3 to 4 becomes output 4 to 7. The
  // products are 64-bit to avoid overflow.
  const Rect d{static_cast<int32_t>(v->out_x + int64_t{v->out_w} * r.x0 / v->src_w),
               static_cast<int32_t>(v->out_y + int64_t{v->out_h} * r.y0 / v->src_h),
               static_cast<int32_t>(v->out_x + (int64_t{v->out_w} * r.x1 + v->src_w - 1) / v->src_w),
               static_cast<int32_t>(v->out_y + (int64_t{v->out_h} * r.y1 + v->src_h - 1) / v->src_h)};
  compose_rect_list_add(rec.cover_list, &rec.cover_list_count, d);
}

void compose_rect_list_add(Rect* list, int32_t* count, Rect r) {
  if (host_rect_empty(&r)) return;
  if (*count < kComposeCoverListSize) {
    list[(*count)++] = r;
    return;
  }
  int32_t best = 0;
  int64_t best_growth = -1;
  for (int32_t i = 0; i < kComposeCoverListSize; ++i) {
    const Rect& e = list[i];
    Rect u = e;
    host_rect_union(&u, r);
    // A union contains the entry it came from, so growth is never negative and -1 can stand for no
    // candidate yet. Adding 10,0 to 12,10 to an entry 0,0 to 10,10 grows it by 20.
    const int64_t growth = int64_t{u.x1 - u.x0} * (u.y1 - u.y0) - int64_t{e.x1 - e.x0} * (e.y1 - e.y0);
    if (best_growth < 0 || growth < best_growth) {
      best = i;
      best_growth = growth;
    }
  }
  // The joined entry may cover more than was asked for, but no added area is lost.
  host_rect_union(&list[best], r);
}

void compose_fill_columns(const ViewMapping* view, int32_t left, int32_t right) { fill_columns(view, left, right); }

void compose_entry_free_columns() {
  ComposeRecord& rec = compose_self();
  host_free(rec.col_source);
  host_free(rec.col_fraction);
  host_free(rec.col_phase);
  rec.col_source = rec.col_fraction = nullptr;
  rec.col_phase = nullptr;
  // Without a capacity of 0, columns_reserve would return early and leave the tables null.
  rec.col_capacity = 0;
}

void compose_entry_free() {
  ComposeRecord& rec = compose_self();
  compose_entry_free_columns();
  // Goes through the full capacity and not the last band count, as records unused by the latest
  // plan still own buffers.
  for (int32_t i = 0; i < rec.bands_capacity; ++i) {
    compose_draw_list_free(&rec.bands[i].draws);
    host_free(rec.bands[i].grid_slice);
    host_free(rec.bands[i].scratch);
  }
  host_free(rec.bands);
  rec.bands = nullptr;
  rec.bands_capacity = 0;
  // These pointers are borrowed, so they are dropped and not freed.
  rec.scale_view = nullptr;
  rec.scale_source = nullptr;
  rec.scale_taken = 0;
  rec.cover_queue_count = 0;
}
