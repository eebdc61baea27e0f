// The band composer: every destination pixel of a band whose source pixel still shows the game's
// own colour is reused from its record or composed again through the layers, in a fixed order.
// What depends only on the source pixel is worked out once per run of equal source columns.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <vector>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_terrain_span.h"
#include "modern/compose/compose_thread.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_scaler.h"
#include "present/pres_surface.h"

namespace {

// The answer of compose_layer_hit for a game window's client area.
constexpr int32_t kHitClient = 1;

uint32_t mirror_rgb(const uint8_t* palette, uint8_t index) {
  const uint8_t* p = &palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

uint32_t channel(uint32_t c, int32_t shift) { return c >> shift & 0xFF; }

// A drawn colour (ARGB) of blend mode over what lies beneath, each mode's three channels written out.
[[gnu::always_inline]] inline uint32_t blend(uint32_t colour, int32_t mode, uint32_t beneath) {
  const uint32_t a = colour >> 24;
  if (mode == 1) return colour & 0xFFFFFF;
  const uint32_t c0 = channel(colour, 0), c1 = channel(colour, 8), c2 = channel(colour, 16);
  const uint32_t b0 = channel(beneath, 0), b1 = channel(beneath, 8), b2 = channel(beneath, 16);
  if (mode == 2) {
    auto add = [a](uint32_t c, uint32_t b) { return std::min<uint32_t>(255, b + (c * a + 127) / 255); };
    return add(c2, b2) << 16 | add(c1, b1) << 8 | add(c0, b0);
  }
  if (mode == 3) {
    auto multiply = [a](uint32_t c, uint32_t b) {
      return (b * ((static_cast<int32_t>(a) * (static_cast<int32_t>(c) - 255) + 65025) / 255) + 127) / 255;
    };
    return multiply(c2, b2) << 16 | multiply(c1, b1) << 8 | multiply(c0, b0);
  }
  if (a == 255) return colour & 0xFFFFFF;
  auto over = [a](uint32_t c, uint32_t b) { return (b * (255 - a) + c * a + 127) / 255; };
  return over(c2, b2) << 16 | over(c1, b1) << 8 | over(c0, b0);
}

// A batch's colours over the pixels they were composed on (earlier, which the row holds), from the
// first that differs to the last: false where none differs. The changed pixels lie between those
// two, and most batches of a frame composed again change none, or all; the pixels between that
// did not change are written with the colours they hold.
bool band_write_changed(uint32_t* row, const uint32_t* results, const uint32_t* earlier, int32_t count, int32_t* lo,
                        int32_t* hi) {
  const size_t bytes = static_cast<size_t>(count) * 4;
  if (std::memcmp(results, earlier, bytes) == 0) return false;
  int32_t a = 0;
  while (results[a] == earlier[a]) ++a;
  int32_t b = count - 1;
  while (results[b] == earlier[b]) --b;
  std::memcpy(row + a, results + a, static_cast<size_t>(b - a + 1) * 4);
  *lo = a;
  *hi = b;
  return true;
}

// A pixel of the row on a city label, composed once the row is done.
struct BandLabelPixel {
  int32_t x, label, bx, by;
  uint32_t fraction_x;
};

struct Run {
  int32_t sx = -1;
  int32_t game_x = 0, game_y = 0;
  uint32_t colour = 0, tag = 0;
  int32_t tint = 0;
  int32_t prepared_offset = 0, prepared_mode = 0;
  uint8_t index = 0;
  int8_t composable = 0;
  int8_t resolved = -1;  // not asked yet
  int8_t prepared_asked = 0;
  int32_t sy = -1;
  ComposePrepared* prepared = nullptr;
  ComposePictureSampler* sampled = nullptr;  // the asset sampled here where it has no record

  // Field by field: a whole new record built on the stack and copied costs more than the pixels
  // of a run at magnification.
  void start(int32_t column, int32_t row) {
    sx = column;
    sy = row;
    composable = 0;
    game_x = game_y = 0;
    index = 0;
    colour = tag = 0;
    resolved = -1;
    tint = 0;
    prepared_asked = 0;
    prepared = nullptr;
    sampled = nullptr;
    prepared_offset = prepared_mode = 0;
  }
};

// A run of an earlier destination row of the band, by source column (and its source row). A line
// each: a row's slots are met again at the next row, and fewer lines stay nearer.
struct alignas(64) BandRunSlot {
  uint64_t call = 0;  // the band composer's call on this thread that kept it
  Run run;
};
static_assert(sizeof(BandRunSlot) == 64);

// Columns of a destination row whose pixels a span took beside the row above, which shows the same
// source row: that row's pass leaves them out.
struct BandAheadSpan {
  int32_t from, to;
};

bool needs_resolve(uint32_t tag) {
  const uint32_t k = tag >> 29;
  return tag >= 0x20000000u && k != 3 && k != 5;
}

// A batch of records starts in one grid cell.
void span_cells_start(ComposeSpanCells& cells, int64_t cell) {
  cells.count = 1;
  cells.cells[0] = cell;
}

// The batch of count pixels goes on into grid cell cell: false where it has no room for another
// cell, and is to be written first.
bool span_cells_enter(ComposeSpanCells& cells, int64_t cell, int32_t count) {
  if (cells.cells[cells.count - 1] == cell) return true;
  if (cells.count == ComposeSpanCells::kMax) return false;
  cells.ends[cells.count - 1] = count;
  cells.cells[cells.count] = cell;
  cells.count += 1;
  return true;
}

void reset_pixel_state(ComposeThreadState& st, int32_t layers_on, int32_t gx, int32_t gy) {
  compose_pixel_state_reset(st, layers_on != 0 ? 255 : 0, gx, gy);
}

// A band's rows, with rows of one source row composed in pairs or one at a time.
template <bool kPairs>
void band_rows(const ComposeContext* c, ComposeBand* band) {
  // The record in force is the same for the whole band: bound once, not loaded again after every
  // store through the frame's pointers.
  ComposeRecord& rec = compose_self();
  const ViewMapping& v = c->view;
  const PackState* pack = c->pack;
  const Surface* src = c->source;
  if (c->scale_view != nullptr && c->scale_source != nullptr && c->scaler != nullptr) {
    pres_scale_row(c->scaler, c->scale_source, c->dest, c->left, c->right, band->first_row, band->end_row,
                   band->scratch_given);
  }
  ComposeThreadState& st = compose_thread();
  const bool recording = c->recording != 0 && rec.reuse_word != nullptr;
  // A record is taken where it was made since the last whole compose, at an earlier tick or in this
  // compose: a whole compose (the pairs' loop) composes each pixel once, after no record of its tick,
  // so it asks for none.
  const bool takes = recording && !kPairs;
  const bool text_fonts = pack != nullptr && pack->text_run_font_count > 0;
  const bool glyph_fonts = pack != nullptr && pack->glyph_font_count > 0;
  // The sample cache's records of this frame's pixels, when it has planes of the frame's size.
  // Another band may make the planes meanwhile (under stripe 2); they start empty, so a band that
  // saw none has no record of its own to clear.
  uint64_t* const slots_seen = std::atomic_ref<uint64_t*>(rec.sample_slots).load(std::memory_order_acquire);
  const bool sampled = slots_seen != nullptr && rec.sample_width == c->dest_w && rec.sample_height == c->dest_h;
  // While the controller redraws animations the recorded pixels take their colours; otherwise a
  // pixel's record is taken when its reuse word says so and forgotten when it is composed anew.
  // An isolated compose draws into another frame and leaves the records alone.
  const bool reuse_row = sampled && rec.reuse_recorded != 0;
  const bool clear_row = sampled && rec.reuse_recorded == 0 && rec.isolated == 0;
  // The tables the pixels read, fixed while bands run.
  const int32_t* const col_source = rec.col_source;
  const int32_t* const col_fraction = rec.col_fraction;
  const uint8_t* const col_phase = rec.col_phase;
  const uint64_t* const sample_slots = sampled ? slots_seen : nullptr;
  const uint32_t* const sample_colour = sampled ? rec.sample_colour : nullptr;
  const uint32_t* const reuse_word = rec.reuse_word;
  const int32_t full_tick = rec.full_tick;
  // Prepared pictures, and the pictures the band samples itself, are taken a span at a time where
  // nothing but the picture makes the pixel.
  const bool spans = !reuse_row && rec.labels_active == 0 && c->layers_on == 0 && pack != nullptr &&
                     rec.city_count <= 0;
  // Fill and empty pixels likewise, where no text run, cover or glyph could draw over them.
  const bool fills = spans && !text_fonts && rec.places.cover_count == 0;
  const bool steady = rec.steady_on != 0;
  const bool terrain_spans = compose_terrain_spans_allowed(c, reuse_row ? 1 : 0) != 0;
  // Where the run of equal source columns holding each destination column ends: the same for
  // every row of the band.
  thread_local std::vector<int32_t> run_end;
  if (spans && c->right > c->left) {
    if (run_end.size() < static_cast<size_t>(c->right)) run_end.resize(static_cast<size_t>(c->right));
    run_end[static_cast<size_t>(c->right - 1)] = c->right;
    for (int32_t x = c->right - 2; x >= c->left; --x)
      run_end[static_cast<size_t>(x)] = col_source[x + 1] == col_source[x] ? run_end[static_cast<size_t>(x) + 1] : x + 1;
  }
  // The mirror's palette as the colours a run compares and records, for the band's runs.
  uint32_t palette_rgb[256];
  for (int32_t i = 0; i < 256; ++i) palette_rgb[i] = mirror_rgb(rec.mirror_palette, static_cast<uint8_t>(i));
  ComposePreparedLast prepared_last;
  // The runs of a source row, kept for the band's next destination row of the same source row:
  // what they found depends on the source pixel alone. A run is worked on in its slot: at
  // magnification a run is a pixel or two, and copying it out and back cost more than its pixels.
  thread_local std::vector<BandRunSlot> run_slots;
  thread_local uint64_t band_calls = 0;
  const uint64_t call = ++band_calls;
  if (run_slots.size() < static_cast<size_t>(std::max(src->width, 0))) run_slots.resize(static_cast<size_t>(src->width));
  // Stands for the run before a row's first: no source column, never written.
  Run no_run;
  // What the last run a record (or the band's sampler) of its picture's first asset answered
  // leaves for a later run of the same picture slot to take its answer from.
  ComposePreparedNext answered;
  // A row whose source row the next destination row shows too takes that row's prepared pixels
  // beside its own, once per run for both: the columns taken are that row's to leave out, and their
  // changed columns and count are kept apart until it comes.
  const bool pairs = kPairs && spans;
  thread_local std::vector<BandAheadSpan> ahead_taken, ahead_skip;
  int32_t ahead_row = -1, ahead_whole = -1, ahead_first = -1, ahead_last = -1;
  uint64_t ahead_composed = 0;
  for (int32_t y = band->first_row; y < band->end_row; ++y) {
    const int64_t py = compose_axis_position(y, v.out_y, v.src_h, v.out_h);
    const int32_t sy = static_cast<int32_t>(py / 65536);
    const uint32_t fy = static_cast<uint32_t>(py & 0xFFFF);
    const int32_t row_phase = rec.phase_y > 0 ? (y - v.out_y) % rec.phase_y : 0;
    const int64_t phase_row = int64_t{row_phase} * rec.phase_x;  // a prepared cell's phase row, in cells
    if (sy < 0 || sy >= src->height) {
      if (clear_row)
        for (int32_t x = c->left; x < c->right; ++x) compose_sample_clear(int64_t{y} * c->dest_w + x);
      continue;
    }
    uint32_t* row = c->dest + int64_t{y} * c->dest_w;
    // A row the row above took whole from its steady record, or took columns of: its own take
    // was asked there, before the row above was composed, and failed.
    if (ahead_whole == y) {
      ahead_whole = -1;
      continue;
    }
    const bool skipping = ahead_row == y;
    if (steady && !skipping && compose_steady_take(c, band, y, sy, row)) continue;
    // The next row, where this row takes its pixels beside its own, unless it is taken whole. What
    // that row's take reads, this row leaves alone.
    bool pair = false;
    int64_t phase_row_b = 0;
    if (pairs && !skipping && y + 1 < band->end_row &&
        compose_axis_position(y + 1, v.out_y, v.src_h, v.out_h) / 65536 == sy) {
      if (steady && compose_steady_take(c, band, y + 1, sy, row + c->dest_w)) {
        ahead_whole = y + 1;
      } else {
        pair = true;
        phase_row_b = int64_t{rec.phase_y > 0 ? (y + 1 - v.out_y) % rec.phase_y : 0} * rec.phase_x;
        ahead_taken.clear();
      }
    }
    const ComposeSteadyCounts counted = compose_steady_counts(band);
    // The pixels the row above composed of this row count as this row's.
    if (skipping) band->composed += ahead_composed;
    int32_t first = -1, last = -1;
    // The columns the row above took of this row, in order.
    size_t skip_index = 0;
    int32_t skip_from = INT32_MAX, skip_to = 0;
    auto next_skip = [&] {
      if (skip_index < ahead_skip.size()) {
        skip_from = ahead_skip[skip_index].from;
        skip_to = ahead_skip[skip_index].to;
        ++skip_index;
      } else {
        skip_from = INT32_MAX;
      }
    };
    if (skipping) next_skip();
    int32_t pair_first = -1, pair_last = -1;
    uint64_t pair_composed = 0;
    uint32_t* const row_b = row + c->dest_w;
    const int64_t row_pixel_b = int64_t{y + 1} * c->dest_w;
    const uint32_t fy_b = pair ? static_cast<uint32_t>(compose_axis_position(y + 1, v.out_y, v.src_h, v.out_h) & 0xFFFF) : 0;
    Run* run = &no_run;
    thread_local BandLabelPixel labelled[kLabelRowPixels];
    int32_t labelled_count = 0;
    const int64_t row_pixel = int64_t{y} * c->dest_w;
    const int64_t cell_row = int64_t{sy / 8} * rec.grid_width;
    // Source columns asked here are never negative: the division is a shift.
    auto cell_of = [&](int32_t sx) { return cell_row + static_cast<int32_t>(static_cast<uint32_t>(sx) / 16u); };
    const ComposeTerrainRow terrain_row{c, band, row, row_pixel, cell_row, y, sy, fy, row_phase,
                                        recording ? 1 : 0, clear_row ? 1 : 0, &first, &last};
    // Without window layers a run's game pixel is its source pixel: the row's mirror rows are
    // found once. Source columns asked here lie inside the source.
    const bool mirror_row_on = c->layers_on == 0 && sy < rec.mirror_height;
    const int64_t mirror_row = mirror_row_on ? int64_t{sy} * rec.mirror_width : 0;
    const uint8_t* const mirror_pixels_row = rec.mirror_pixels + mirror_row;
    const uint32_t* const mirror_tags_row = rec.mirror_tags != nullptr ? rec.mirror_tags + mirror_row : nullptr;
    const uint32_t* const source_row = src->pixels + int64_t{sy} * src->width;
    const int32_t mirror_w = rec.mirror_width;
    auto enter_run = [&](int32_t sx) {
      st.pixel_grid_cell = cell_of(sx);
      BandRunSlot& kept = run_slots[static_cast<size_t>(sx)];
      run = &kept.run;
      if (kept.call == call && run->sy == sy) return;
      kept.call = call;
      run->start(sx, sy);
      if (c->layers_on == 0) {
        if (!mirror_row_on || sx >= mirror_w) return;
        const uint8_t index = mirror_pixels_row[sx];
        const uint32_t colour = palette_rgb[index];
        run->game_x = sx;
        run->game_y = sy;
        run->index = index;
        run->colour = colour;
        run->tag = mirror_tags_row != nullptr ? mirror_tags_row[sx] : 0;
        run->composable = (source_row[sx] & 0xFFFFFF) == colour ? 1 : 0;
        return;
      }
      int32_t gx = sx, gy = sy;
      int32_t layer = 0;
      const bool inside = compose_layer_hit(sx, sy, -1, &gx, &gy, &layer) == kHitClient;
      if (inside && gx >= 0 && gy >= 0 && gx < rec.mirror_width && gy < rec.mirror_height) {
        const int64_t at = int64_t{gy} * rec.mirror_width + gx;
        run->game_x = gx;
        run->game_y = gy;
        run->index = rec.mirror_pixels[at];
        run->colour = palette_rgb[run->index];
        run->tag = rec.mirror_tags != nullptr ? rec.mirror_tags[at] : 0;
        run->composable = (source_row[sx] & 0xFFFFFF) == run->colour ? 1 : 0;
      }
    };
    // The layers' record of a pixel, as every layer is handed it, written where it is kept: made
    // aside and copied, it cost a sixth of a text-heavy compose.
    auto fill_pixel = [&](ComposePixel& px, int32_t x) {
      px = ComposePixel{};
      px.game_x = run->game_x;
      px.game_y = run->game_y;
      px.fraction_x = static_cast<uint32_t>(col_fraction[x]);
      px.fraction_y = fy;
      px.scale_x = c->scale_x;
      px.scale_y = c->scale_y;
      px.dest_x = x;
      px.dest_y = y;
      px.game_colour = run->colour;
      px.palette_index1 = run->index + 1;
      px.tint = run->tint;
    };
    auto layer_pixel = [&](int32_t x) {
      ComposePixel px;
      fill_pixel(px, x);
      return px;
    };
    auto resolve = [&] {
      int32_t tint = 0;
      run->resolved = pack_routines.prov_resolve(run->tag, run->index, &tint) != 0 ? 1 : 0;
      run->tint = tint;
    };
    auto ask_prepared = [&](int32_t x) __attribute__((always_inline)) {
      run->prepared_asked = 1;
      run->prepared = compose_prepared_next_at(answered, run->tag, run->game_x, run->game_y, &run->prepared_offset,
                                               &run->prepared_mode);
      if (run->prepared != nullptr) return;
      if (answered.sampler != nullptr) {
        run->sampled = compose_prepared_next_sampler_at(answered, run->tag, run->game_x, run->game_y,
                                                        &run->prepared_mode);
        if (run->sampled != nullptr) return;
      }
      const ComposePixel px = layer_pixel(x);
      int32_t first = -1;
      run->prepared = compose_prepared_at_band(pack, run->tag, &px, &prepared_last, &run->prepared_offset,
                                              &run->prepared_mode, &run->sampled, &first);
      if (first >= 0)
        compose_prepared_next_key(pack, run->tag, first, run->prepared, run->prepared == nullptr ? run->sampled : nullptr,
                                  &answered);
    };
    // Pixels taken from their runs' prepared pictures, from x on, until one needs more than its cell
    // (the first pixel not taken is returned and goes the general way from its start). Their reuse
    // records wait in a batch and are written together while one pixel state and one grid cell
    // stand for them all: a batch ends where a run's tint, a base dependency or the grid cell would
    // change what is recorded.
    // Kept inline by force: with the fill span beside it the compiler took it out of line, and the
    // full compose at x2 lost a sixth of its speed to the call and the state it reloads.
    auto prepared_span = [&](int32_t x) __attribute__((always_inline)) -> int32_t {
      constexpr int32_t kBatch = 256;
      uint32_t samples[kBatch], earlier[kBatch], results[kBatch], games[kBatch];
      uint8_t indices[kBatch];
      int32_t n = 0, batch_x = 0, batch_mode = 0;
      bool batch_base = false;
      int32_t batch_tint = -1;  // the palette entry a tinted batch noted
      ComposeSpanCells batch_cells;
      // The thread's pixel state is the reset state of a run of the span, with nothing noted since:
      // the next run's differs from it by the game pixel alone.
      bool pristine = false;
      // The next row's pixels of the same runs, batched alike and recorded from the state that row
      // would compose them in: reset, with the batch's tint noted. Taken from the span's first
      // column on, until one of them is not.
      uint32_t samples_b[kBatch], earlier_b[kBatch], results_b[kBatch], games_b[kBatch];
      uint8_t indices_b[kBatch];
      int32_t nb = 0, b_x = 0, b_mode = 0, b_tint = -1;
      bool b_base = false;
      ComposeSpanCells b_cells;
      bool b_on = pair;
      const int32_t b_from = x;
      int32_t b_to = x;
      auto flush_b = [&] {
        if (nb == 0) return;
        compose_blend_span(samples_b, earlier_b, results_b, nb, b_mode);
        int32_t lo = 0, hi = 0;
        if (band_write_changed(row_b + b_x, results_b, earlier_b, nb, &lo, &hi)) {
          if (pair_first < 0) pair_first = b_x + lo;
          pair_last = b_x + hi;
        }
        pair_composed += static_cast<uint64_t>(nb);
        b_cells.ends[b_cells.count - 1] = nb;
        if (recording)
          compose_reuse_record_span_reset(row_pixel_b + b_x, nb, results_b, b_base ? 1 : 0, earlier_b, indices_b,
                                          games_b, b_tint, b_cells);
        nb = 0;
      };
      auto flush = [&] {
        if (n == 0) return;
        compose_blend_span(samples, earlier, results, n, batch_mode);
        int32_t lo = 0, hi = 0;
        if (band_write_changed(row + batch_x, results, earlier, n, &lo, &hi)) {
          if (first < 0) first = batch_x + lo;
          last = batch_x + hi;
        }
        band->composed += static_cast<uint64_t>(n);
        batch_cells.ends[batch_cells.count - 1] = n;
        if (recording)
          compose_reuse_record_span(row_pixel + batch_x, n, results, batch_base ? 1 : 0, earlier, indices, games,
                                    &batch_cells);
        n = 0;
        if (batch_base) pristine = false;
      };
      // The state every pixel of the run starts from: reset, with the run's tint noted.
      auto start_state = [&] {
        reset_pixel_state(st, c->layers_on, run->game_x, run->game_y);
        pristine = run->tint == 0;
        if (run->tint != 0) compose_note_palette_use(run->index);
      };
      // A span of a row the row above took columns of stops where they start.
      const int32_t right = std::min(c->right, skip_from);
      // A sampled run's colours (and the next row's while it is taken) a few columns at a time,
      // from the axes its sampler keeps: the row's checks are made once for them all. The columns
      // go on into the next runs of the picture's row, which take them while their pixel is the
      // next of the same sampler and image: a run is two or three columns at a sharp fit.
      constexpr int32_t kRunChunk = 16;
      struct {
        uint32_t colours[kRunChunk], below[kRunChunk];
        const ComposePictureSampler* sampler = nullptr;
        uint32_t generation = 0, tag = 0;
        int32_t x = 0, got = 0;
      } run_taken;
      while (x < right) {
        const int32_t sx = col_source[x];
        if (sx < 0 || sx >= src->width) break;
        if (sx != run->sx) {
          // A batch still taken ends in the cell of the run before (the thread's): only a run in
          // another cell is entered into them.
          const int64_t cell = cell_of(sx);
          const bool new_cell = cell != st.pixel_grid_cell;
          if (n > 0 && (batch_tint >= 0 || (new_cell && !span_cells_enter(batch_cells, cell, n)))) flush();
          if (nb > 0 && (b_tint >= 0 || (new_cell && !span_cells_enter(b_cells, cell, nb)))) flush_b();
          enter_run(sx);
        }
        if (run->composable == 0 || run->tag >> 29 != 1) break;
        const int32_t end = std::min(run_end[static_cast<size_t>(x)], right);
        uint32_t* cell_colours = nullptr;
        const uint8_t* cell_flags = nullptr;
        uint32_t* cell_colours_b = nullptr;
        const uint8_t* cell_flags_b = nullptr;
        ComposePictureSampler* sampler = nullptr;  // the run's picture where no record holds it
        // A pixel with a sample-cache slot or a record to take goes the general way.
        auto blocked = [&](int32_t at) {
          const int64_t pixel = row_pixel + at;
          return (clear_row && (sample_slots[pixel] & 0xFFFF) != 0) ||
                 (takes && compose_reuse_word_current(reuse_word[pixel], full_tick));
        };
        if (blocked(x)) break;
        // What the run's first composed pixel asks, as the general path asks it.
        if (pristine) {
          st.pixel_source_x = run->game_x;
          st.pixel_source_y = run->game_y;
        } else {
          reset_pixel_state(st, c->layers_on, run->game_x, run->game_y);
          pristine = true;
        }
        if (run->resolved < 0) {
          resolve();
          pristine = false;
        }
        if (run->resolved == 0) break;
        if (run->prepared_asked == 0) {
          ask_prepared(x);
          pristine = false;
        }
        const ComposePrepared* p = run->prepared;
        const int32_t mode = run->prepared_mode;
        if (mode != kComposeBlendNormal && mode != kComposeBlendOpaque && mode != kComposeBlendAdd &&
            mode != kComposeBlendMultiply)
          break;
        if (p != nullptr && p->colours != nullptr) {
          const int64_t row_base = run->prepared_offset + phase_row * p->width;
          cell_colours = p->colours + row_base;
          cell_flags = p->flags + row_base;
          const int64_t row_base_b = run->prepared_offset + phase_row_b * p->width;
          cell_colours_b = p->colours + row_base_b;
          cell_flags_b = p->flags + row_base_b;
        } else if (run->sampled != nullptr && run->sampled->pixels != nullptr &&
                   run->sampled->generation == pack_routines.image_generation()) {
          // A sampler whose image is to be taken again is left to the pixel's own path, which
          // asks for the image once.
          sampler = run->sampled;
        } else {
          break;
        }
        const int32_t tint = run->tint;
        const uint8_t index = run->index;
        const uint32_t game = run->colour;
        const uint32_t tag = run->tag;
        const int32_t tint_key = tint != 0 ? index : -1;
        // The next row's pixels are sampled beside this row's where one tap a side makes them.
        if (sampler != nullptr && !sampler->bilinear) b_on = false;
        if (nb > 0 && tint_key != b_tint) flush_b();
        if (n > 0 && tint_key != batch_tint) {
          flush();
          start_state();
        } else if (tint != 0) {
          compose_note_palette_use(index);
          pristine = false;
        }
        // The run's pixels from its cells or its sampler, one loop for each source, tint and kind of
        // blend mode: the choice is the run's, and the pixels' loop tests only what varies by pixel.
        // A translucent normal colour stops the span (the layers below are looked for pixel by
        // pixel); an added or multiplied one below full alpha depends on the pixel beneath.
        // True where a pixel stopped the span.
        auto take = [&](auto from_sampler, auto tinted, auto blend_kind) __attribute__((always_inline)) -> bool {
          constexpr bool kSampled = decltype(from_sampler)::value;
          constexpr bool kTinted = decltype(tinted)::value;
          constexpr int32_t kKind = decltype(blend_kind)::value;  // 0 normal, 1 opaque, 2 added or multiplied
          int32_t run_at = 0, run_got = 0;  // in run_taken
          if constexpr (kSampled) {
            const auto& t = run_taken;
            // A sampler whose generation moved has taken its image again since. The next row's
            // colours need no test: once they stop in a span they are not taken again.
            if (t.sampler == sampler && t.generation == sampler->generation && x >= t.x && x < t.x + t.got &&
                tag == t.tag + (static_cast<uint32_t>(col_source[x] - col_source[t.x]) << 10)) {
              run_at = x - t.x;
              run_got = t.got;
            }
          }
          // A batch breaks where the base dependency, the mode or its room would change. The mode
          // stands within the run, so only the run's first pixel can break it by the mode, which its
          // limit says; a base-dependent batch is of added or multiplied colours, so outside those
          // the mode breaks it too.
          int32_t limit = n > 0 && mode != batch_mode ? n : kBatch;
          int32_t limit_b = nb > 0 && mode != b_mode ? nb : kBatch;
          for (;;) {
            uint32_t colour = 0;
            bool from_run = false;  // the next row's colour is in run_below
            if constexpr (kSampled) {
              if (run_at == run_got) {
                run_at = 0;
                run_got = compose_picture_sample_run(sampler, tag, x, std::min(right, x + kRunChunk), col_source,
                                                     col_fraction, fy, run_taken.colours, fy_b,
                                                     b_on ? run_taken.below : nullptr);
                run_taken.sampler = sampler;
                run_taken.generation = sampler->generation;
                run_taken.tag = tag;
                run_taken.x = x;
                run_taken.got = run_got;
              }
              if (run_at < run_got) {
                colour = run_taken.colours[run_at++];
                from_run = true;
              } else {
                run_at = run_got = 0;
                if (compose_picture_sample(sampler, tag, x, static_cast<uint32_t>(col_fraction[x]), fy, &colour) == 0)
                  return true;
              }
            } else {
              // A cell another band stores meanwhile may be taken here or left to the general path,
              // which reads or makes the same colour and record. The acquire orders only the
              // colour's load after its flag's: the run's own values are held outside memory.
              const uint8_t phase = col_phase[x];
              if (std::atomic_ref<const uint8_t>(cell_flags[phase]).load(std::memory_order_relaxed) == 0) return true;
              std::atomic_thread_fence(std::memory_order_acquire);
              colour = std::atomic_ref<uint32_t>(cell_colours[phase]).load(std::memory_order_relaxed);
            }
            if constexpr (kTinted) colour = compose_tag_tint(colour, tint, game, index);
            const uint32_t alpha = colour >> 24;
            if (kKind == 0 && alpha != 255) return true;
            const bool base = kKind == 2 && alpha < 255;
            if (n == limit || (kKind == 2 && n > 0 && base != batch_base)) {
              flush();
              start_state();
              limit = kBatch;
            }
            if (n == 0) {
              batch_x = x;
              batch_base = base;
              batch_mode = mode;
              batch_tint = tint_key;
              span_cells_start(batch_cells, st.pixel_grid_cell);
            }
            samples[n] = colour;
            earlier[n] = row[x];
            // Only a base-dependent batch's records read the game pixel beneath.
            if (base) {
              indices[n] = index;
              games[n] = game;
            }
            n += 1;
            if constexpr (kSampled) {
              // The next row's pixel of the run beside this one, batched as that row would batch it.
              auto take_below = [&](uint32_t colour_b) __attribute__((always_inline)) {
                if constexpr (kTinted) colour_b = compose_tag_tint(colour_b, tint, game, index);
                const uint32_t alpha_b = colour_b >> 24;
                if (kKind == 0 && alpha_b != 255) {
                  b_on = false;
                  return;
                }
                const bool base_b = kKind == 2 && alpha_b < 255;
                if (nb > 0 && (base_b != b_base || mode != b_mode || nb == kBatch)) flush_b();
                if (nb == 0) {
                  b_x = x;
                  b_base = base_b;
                  b_mode = mode;
                  b_tint = tint_key;
                  span_cells_start(b_cells, st.pixel_grid_cell);
                }
                samples_b[nb] = colour_b;
                earlier_b[nb] = row_b[x];
                if (base_b) {
                  indices_b[nb] = index;
                  games_b[nb] = game;
                }
                nb += 1;
                b_to = x + 1;
              };
              if (b_on) {
                const int64_t below = row_pixel_b + x;
                uint32_t colour_b = 0;
                if ((clear_row && (sample_slots[below] & 0xFFFF) != 0) ||
                    (takes && compose_reuse_word_current(reuse_word[below], full_tick))) {
                  b_on = false;
                } else if (from_run) {
                  take_below(run_taken.below[run_at - 1]);
                } else if (compose_picture_sample_below(sampler, tag, x, static_cast<uint32_t>(col_fraction[x]), fy_b,
                                                        &colour_b) != 0) {
                  take_below(colour_b);
                } else {
                  b_on = false;
                }
              }
            } else {
              // The next row's cell pixel, batched as take_below batches a sampled one, written out
              // here: the cell runs' loop through that lambda measured 2-4 % slower in a whole compose.
              if (b_on) {
                const int64_t below = row_pixel_b + x;
                if ((clear_row && (sample_slots[below] & 0xFFFF) != 0) ||
                    (takes && compose_reuse_word_current(reuse_word[below], full_tick)) ||
                    std::atomic_ref<const uint8_t>(cell_flags_b[col_phase[x]]).load(std::memory_order_relaxed) == 0) {
                  b_on = false;
                } else {
                  std::atomic_thread_fence(std::memory_order_acquire);
                  uint32_t colour_b =
                      std::atomic_ref<uint32_t>(cell_colours_b[col_phase[x]]).load(std::memory_order_relaxed);
                  if constexpr (kTinted) colour_b = compose_tag_tint(colour_b, tint, game, index);
                  const uint32_t alpha_b = colour_b >> 24;
                  if (kKind == 0 && alpha_b != 255) {
                    b_on = false;
                  } else {
                    const bool base_b = kKind == 2 && alpha_b < 255;
                    if (nb == limit_b || (kKind == 2 && nb > 0 && base_b != b_base)) {
                      flush_b();
                      limit_b = kBatch;
                    }
                    if (nb == 0) {
                      b_x = x;
                      b_base = base_b;
                      b_mode = mode;
                      b_tint = tint_key;
                      span_cells_start(b_cells, st.pixel_grid_cell);
                    }
                    samples_b[nb] = colour_b;
                    earlier_b[nb] = row_b[x];
                    if (base_b) {
                      indices_b[nb] = index;
                      games_b[nb] = game;
                    }
                    nb += 1;
                    b_to = x + 1;
                  }
                }
              }
            }
            if (++x >= end) return false;
            if (blocked(x)) return true;
          }
        };
        auto take_as = [&](auto from_sampler) __attribute__((always_inline)) -> bool {
          using Normal = std::integral_constant<int32_t, 0>;
          using Opaque = std::integral_constant<int32_t, 1>;
          using Blends = std::integral_constant<int32_t, 2>;
          const bool blends = mode == kComposeBlendAdd || mode == kComposeBlendMultiply;
          if (tint != 0) {
            if (blends) return take(from_sampler, std::true_type{}, Blends{});
            return mode == kComposeBlendNormal ? take(from_sampler, std::true_type{}, Normal{})
                                               : take(from_sampler, std::true_type{}, Opaque{});
          }
          if (blends) return take(from_sampler, std::false_type{}, Blends{});
          return mode == kComposeBlendNormal ? take(from_sampler, std::false_type{}, Normal{})
                                             : take(from_sampler, std::false_type{}, Opaque{});
        };
        if (sampler == nullptr ? take_as(std::false_type{}) : take_as(std::true_type{})) break;
      }
      flush();
      flush_b();
      if (b_to > b_from) ahead_taken.push_back(BandAheadSpan{b_from, b_to});
      return x;
    };
    // Fill and empty pixels no glyph reaches, from x on, until one needs more than its record (the
    // first pixel not taken is returned and goes the general way): nothing is drawn over them, so
    // they are counted and recorded a batch at a time, a batch ending where the record's class or
    // the grid cell would change.
    auto fill_span = [&](int32_t x) -> int32_t {
      constexpr int32_t kBatch = 256;
      uint32_t earlier[kBatch], games[kBatch];
      uint8_t indices[kBatch];
      int32_t n = 0, batch_x = 0, batch_cls = 0, last_gx = 0, last_gy = 0;
      auto flush = [&] {
        if (n == 0) return;
        if (batch_cls == 1) {
          band->no_asset += static_cast<uint64_t>(n);
        } else {
          band->nothing_drawn += static_cast<uint64_t>(n);
        }
        reset_pixel_state(st, c->layers_on, last_gx, last_gy);
        if (recording) compose_reuse_record_empty_span(row_pixel + batch_x, n, batch_cls, earlier, indices, games);
        n = 0;
      };
      const int32_t right = c->right;
      while (x < right) {
        const int32_t sx = col_source[x];
        if (sx < 0 || sx >= src->width) break;
        if (sx != run->sx) {
          if (n > 0 && cell_of(sx) != st.pixel_grid_cell) flush();
          enter_run(sx);
        }
        const uint32_t kind = run->tag >> 29;
        if (run->composable == 0 || (kind != 0 && kind != 4)) break;
        if (glyph_fonts && compose_glyph_clear(run->game_x, run->game_y) == 0) break;
        if (needs_resolve(run->tag) && run->resolved < 0) resolve();
        const int32_t cls = needs_resolve(run->tag) && run->resolved == 0 ? 1 : 2;
        const int32_t end = run_end[static_cast<size_t>(x)];
        bool stop = false;
        for (; x < end; ++x) {
          const int64_t pixel = row_pixel + x;
          if ((clear_row && (sample_slots[pixel] & 0xFFFF) != 0) ||
              (takes && compose_reuse_word_current(reuse_word[pixel], full_tick))) {
            stop = true;
            break;
          }
          if (n > 0 && (cls != batch_cls || n == kBatch)) flush();
          if (n == 0) {
            batch_x = x;
            batch_cls = cls;
          }
          earlier[n] = row[x];
          indices[n] = run->index;
          games[n] = run->colour;
          n += 1;
          last_gx = run->game_x;
          last_gy = run->game_y;
        }
        if (stop) break;
      }
      flush();
      return x;
    };
    for (int32_t x = c->left; x < c->right; ++x) {
      // Columns the row above took start on a picture pixel, where a span starts and stops at once.
      if (spans) {
        // A span starts only on a composable picture pixel: elsewhere it would stop at once.
        const int32_t sx = col_source[x];
        if (sx >= 0 && sx < src->width && sx != run->sx) enter_run(sx);
        if (run->sx == sx && run->composable != 0 && run->tag >> 29 == 1) {
          x = prepared_span(x);
          if (x >= c->right) break;
          if (x == skip_from) {
            x = skip_to - 1;
            next_skip();
            continue;
          }
        }
        if (fills && run->sx == col_source[x] && run->composable != 0 && (run->tag >> 29 == 0 || run->tag >> 29 == 4)) {
          x = fill_span(x);
          if (x >= c->right) break;
          if (x == skip_from) {
            x = skip_to - 1;
            next_skip();
            continue;
          }
        }
      }
      const int64_t pixel = row_pixel + x;
      if (reuse_row && (sample_slots[pixel] & 0xFFFF) != 0) {
        const uint32_t recorded = sample_colour[pixel];
        if (recorded != row[x]) {
          row[x] = recorded;
          if (first < 0) first = x;
          last = x;
        }
        continue;
      }
      const int32_t sx = col_source[x];
      if (sx < 0 || sx >= src->width) {
        if (clear_row) compose_sample_clear(pixel);
        continue;
      }
      if (sx != run->sx) enter_run(sx);
      if (run->composable == 0) {
        if (clear_row) compose_sample_clear(pixel);
        continue;
      }
      if (rec.labels_active != 0 && labelled_count < kLabelRowPixels) {
        BandLabelPixel& l = labelled[labelled_count];
        if (compose_label_lookup(run->game_x, run->game_y, run->tag, &l.label, &l.bx, &l.by) != 0) {
          l.x = x;
          l.fraction_x = static_cast<uint32_t>(col_fraction[x]);
          labelled_count += 1;
        }
      }
      if (terrain_spans && run->tag >> 29 == 2) {
        const int32_t to = compose_terrain_span(terrain_row, x);
        if (to > x) {
          x = to - 1;
          continue;
        }
      }

      uint32_t current = row[x];
      if (clear_row && (sample_slots[pixel] & 0xFFFF) != 0) {
        // The recorded colour stands while the pixel was composed from its sample alone since the
        // last whole compose; the replay has kept it up with the animation.
        const uint32_t w = reuse_word[pixel];
        if (recording && c->reuse_allowed != 0 && compose_reuse_sample_stands(w, full_tick)) {
          const uint32_t recorded = sample_colour[pixel];
          if (recorded != current) {
            row[x] = recorded;
            if (first < 0) first = x;
            last = x;
          }
          band->reused += 1;
          band->composed += 1;
          continue;
        }
        compose_sample_clear(pixel);
      }
      // A word of no class or from before the last whole compose is never taken: not asked.
      if (takes && compose_reuse_word_current(reuse_word[pixel], full_tick)) {
        uint32_t taken = current;
        const int32_t cls = compose_reuse_take(pixel, &taken, run->colour);
        if (cls != 0) {
          band->reused += 1;
          if (cls == 1) band->no_asset += 1;
          if (cls == 2) band->nothing_drawn += 1;
          if (cls == 3) {
            band->composed += 1;
            if (taken != current) {
              row[x] = taken;
              if (first < 0) first = x;
              last = x;
            }
          }
          continue;
        }
      }

      reset_pixel_state(st, c->layers_on, run->game_x, run->game_y);
      const uint32_t earlier = current;
      const uint32_t tag = run->tag;
      const uint32_t kind = tag >> 29;
      auto record = [&](int32_t cls, uint32_t colour, int32_t base) {
        if (recording) {
          compose_reuse_record(pixel, cls, colour, st.pixel_sample_request.flag == 0 ? 1 : 0, base, earlier, run->index,
                               run->colour);
        }
      };
      if (needs_resolve(tag) && run->resolved < 0) {
        int32_t tint = 0;
        run->resolved = pack_routines.prov_resolve(tag, run->index, &tint) != 0 ? 1 : 0;
        run->tint = tint;
      }
      if (needs_resolve(tag) && run->resolved == 0) {
        band->no_asset += 1;
        record(1, 0, 1);
        continue;
      }
      // The layers' record of the pixel, made when a layer is first asked: a pixel taken from its
      // run's prepared picture needs none.
      ComposePixel px;
      bool px_made = false;
      auto pixel_record = [&]() -> ComposePixel* {
        if (!px_made) {
          px_made = true;
          fill_pixel(px, x);
        }
        return &px;
      };

      auto write = [&](uint32_t colour) {
        if (colour != row[x]) {
          row[x] = colour;
          if (first < 0) first = x;
          last = x;
        }
      };

      // City squares replace the game's pixels as a whole.
      if (rec.city_count > 0 && pack != nullptr) {
        uint32_t city = 0;
        if (compose_city_pixel(pack, tag, pixel_record(), &city) != 0) {
          write(city);
          record(3, city, 0);
          band->composed += 1;
          continue;
        }
      }

      // Prepared pictures (or, without a record, the asset sampled here): one picture unit per game
      // pixel, looked up once per run-> An opaque colour is written as it is, an added or multiplied
      // one laid over the destination pixel as the general path below lays it.
      if (c->layers_on == 0 && kind == 1 && pack != nullptr) {
        if (run->prepared_asked == 0) {
          run->prepared_asked = 1;
          run->prepared = compose_prepared_at_band(pack, tag, pixel_record(), &prepared_last, &run->prepared_offset,
                                                  &run->prepared_mode, &run->sampled);
        }
        ComposePrepared* p = run->prepared;
        uint32_t colour = 0;
        bool found = false;
        if (p != nullptr && p->colours != nullptr && rec.phase_x > 0) {
          const int64_t at = run->prepared_offset + int64_t{row_phase} * rec.phase_x * p->width +
                             col_phase[x];
          if (std::atomic_ref<uint8_t>(p->flags[at]).load(std::memory_order_acquire) != 0) {
            colour = std::atomic_ref<uint32_t>(p->colours[at]).load(std::memory_order_relaxed);
            found = true;
          }
        } else if (run->sampled != nullptr) {
          found = compose_picture_sample(run->sampled, tag, x, static_cast<uint32_t>(col_fraction[x]), fy, &colour) != 0;
        }
        if (found) {
          if (run->tint != 0) colour = compose_tag_tint(colour, run->tint, run->colour, run->index);
          const int32_t mode = run->prepared_mode;
          const uint32_t alpha = colour >> 24;
          if (mode == kComposeBlendOpaque || (mode == kComposeBlendNormal && alpha == 255)) {
            write(colour & 0xFFFFFF);
            record(3, colour & 0xFFFFFF, 0);
            band->composed += 1;
            continue;
          }
          // Added and multiplied colours lie over the destination pixel; beneath a translucent
          // normal one the layers below are looked for pixel by pixel.
          if (mode == kComposeBlendAdd || mode == kComposeBlendMultiply) {
            const uint32_t result = blend(colour, mode, current);
            write(result);
            record(3, result, alpha < 255 ? 1 : 0);
            band->composed += 1;
            continue;
          }
        }
      }

      pixel_record();
      int32_t drawn = 0, mode = 0;
      uint32_t colour = 0;
      if (kind == 3) {
        uint32_t glyph = 0;
        if (glyph_fonts && compose_glyph_pixel(pack, tag, &px, &glyph) != 0) {
          write(glyph);
          record(3, glyph, 0);
          band->composed += 1;
          continue;
        }
        // A font the pack does not cover shows the game's own pixel.
        band->nothing_drawn += 1;
        record(2, 0, 1);
        continue;
      }
      if (kind == 5) {
        st.pixel_text_run = 1;
        colour = pack_routines.text_run(tag, px.game_x, px.game_y, px.fraction_x, px.fraction_y, px.scale_x, px.scale_y,
                                        x, y, &drawn, &mode);
      } else if (kind != 0) {
        colour = compose_tag_colour(pack, tag, &px, &drawn, &mode);
      }
      if (drawn == 0 && text_fonts && (kind == 0 || kind == 5 || tag != 0)) {
        st.pixel_text_run = 1;
        colour =
            pack_routines.text_run_scaled(pack, tag, px.game_x, px.game_y, px.scale_x, px.scale_y, x, y, &drawn, &mode);
      }
      // Placements over a recorded square: whatever they paint leaves the pixel opaque. One plain
      // recolour over the sampled colour is something the replay can redo.
      bool later_drew = false;   // a layer after the sampled picture changed the colour
      bool beyond_place = false; // a layer after the placements changed it
      const uint32_t sampled_colour = colour;
      int32_t recolour = 0;
      uint32_t recolour_base = 0;
      if (kind == 2 && rec.places.count > 0) {
        const uint32_t under_place = drawn != 0 ? blend(colour, mode, current) : current;
        uint32_t so_far = under_place;
        if (compose_place_draw_all(pack, &px, &so_far) != 0) {
          later_drew = true;
          if (st.pixel_recolour.count == 1 && drawn != 0 && under_place == (sampled_colour & 0xFFFFFFu)) {
            recolour = st.pixel_recolour.tint_index;
            recolour_base = st.pixel_recolour.base_colour;
          }
          colour = so_far | 0xFF000000u;
          mode = 1;
          drawn = 1;
        }
      }
      // Covers replace what lies under them, drawn or not.
      auto covered = [&](uint32_t under, uint32_t* out) {
        return rec.places.cover_count > 0 && compose_covers_draw(pack, tag, &px, under, out) != 0;
      };
      // Glyphs of the pack reach over the pixels around the game's text.
      auto halo = [&](uint32_t under, uint32_t* out) {
        return glyph_fonts && compose_glyph_step(pack, &px, under, out) != 0;
      };
      if (drawn == 0) {
        // Translucent covers show the scaled game pixel through them, and the pack's glyphs reach
        // over both: the result follows the scaled pixel's colour.
        uint32_t over = current;
        const bool was_covered = covered(current, &over);
        uint32_t near_text = over;
        const bool haloed = halo(over, &near_text);
        if (was_covered || haloed) {
          write(near_text);
          record(3, near_text, 1);
          band->composed += 1;
          continue;
        }
        band->nothing_drawn += 1;
        record(2, 0, 1);
        continue;
      }
      const uint32_t alpha = colour >> 24;
      uint32_t beneath = current;
      bool beneath_found = false;
      if (mode == 0 && alpha < 255 && kind == 1) {
        // A translucent picture over the map shows the pack's terrain and the placements beneath it.
        const uint32_t under =
            rec.mirror_tags_aux != nullptr
                ? rec.mirror_tags_aux[int64_t{run->game_y} * rec.mirror_width + run->game_x]
                : 0;
        uint32_t b = 0;
        if (compose_citybox_icon(pack, tag, &px, &b) != 0) {
          // An icon of the city screen's map box lies over the box's own terrain, not the game's.
          beneath = b;
          beneath_found = true;
        } else if (rec.square_records_on != 0 && compose_pixel_over_square(pack, tag, under, &px, &b) != 0) {
          beneath = b;
          beneath_found = true;
        } else if (rec.mirror_tags_aux != nullptr && under >> 29 != 2 &&
                   compose_pixel_layers(pack, tag, under, &px, &b) != 0) {
          beneath = b;
          beneath_found = true;
        }
      }
      if (!beneath_found && mode == 0 && alpha < 255 && rec.mirror_tags_aux != nullptr) {
        const uint32_t under =
            rec.mirror_tags_aux[int64_t{run->game_y} * rec.mirror_width + run->game_x];
        int32_t under_drawn = 0, under_mode = 0;
        st.pixel_plane1 = 1;
        const uint32_t u = under != 0 ? compose_tag_colour(pack, under, &px, &under_drawn, &under_mode) : 0;
        st.pixel_plane1 = 0;
        if (under_drawn != 0) beneath = blend(u, under_mode, current);
      }
      uint32_t result = blend(colour, mode, beneath);
      if (st.pixel_overlay_pending != 0) {
        const uint32_t o = st.pixel_overlay_colour;
        result = o >> 24 == 255 ? o & 0xFFFFFF : blend(o, 0, result);
        later_drew = beyond_place = true;
      }
      uint32_t over = 0;
      if (covered(result, &over)) {
        result = over;
        later_drew = beyond_place = true;
      }
      uint32_t near_text = 0;
      if (halo(result, &near_text)) {
        result = near_text;
        later_drew = beyond_place = true;
      }
      write(result);
      if (st.pixel_sample_request.flag != 0 && rec.isolated == 0) {
        // Only a colour the sampled cell alone made, or a plain recolour of it, can be redrawn from the cell.
        const bool alone = alpha == 255 && !later_drew && result == (colour & 0xFFFFFFu);
        const bool recoloured = recolour != 0 && !beyond_place && result == (compose_blend(recolour_base, sampled_colour, recolour - 1) & 0xFFFFFFu);
        if (!recoloured) recolour = 0;
        compose_sample_record(&px, alone || recoloured ? 0 : 1, -1, c->dest_w, c->dest_h, recolour, recolour_base,
                              result);
      }
      record(3, result, mode != 1 && alpha < 255 ? 1 : 0);
      band->composed += 1;
    }
    // The city labels over the row's finished colours.
    for (int32_t i = 0; i < labelled_count; ++i) {
      const BandLabelPixel& l = labelled[i];
      const uint32_t f = compose_label_draw(pack, l.label, l.bx, l.by, l.fraction_x, fy, c->scale_x, row[l.x]);
      if (f == row[l.x]) continue;
      row[l.x] = f;
      if (sampled && rec.isolated == 0) compose_sample_clear(int64_t{y} * c->dest_w + l.x);
      if (first < 0 || l.x < first) first = l.x;
      if (l.x > last) last = l.x;
    }
    if (steady) compose_steady_note(c, band, y, sy, counted);
    if (first >= 0) host_rect_extend(&band->changed, first, y, last + 1, y + 1);
    if (skipping && ahead_first >= 0) host_rect_extend(&band->changed, ahead_first, y, ahead_last + 1, y + 1);
    ahead_row = pair ? y + 1 : -1;
    if (pair) {
      std::swap(ahead_taken, ahead_skip);
      ahead_first = pair_first;
      ahead_last = pair_last;
      ahead_composed = pair_composed;
    }
  }
}

}  // namespace

void compose_band(const ComposeContext* c, ComposeBand* band) {
  // Rows are paired in a whole compose, where no record stands and a run's span goes on for long.
  // Where records stand a span stops at each, and the band's loop compiled with the pairs' state
  // beside it made an unchanged frame a sixth slower, though no pair was taken: that compose runs
  // a loop compiled without them.
  const ComposeRecord& rec = compose_self();
  if (rec.tick == rec.full_tick)
    band_rows<true>(c, band);
  else
    band_rows<false>(c, band);
}
