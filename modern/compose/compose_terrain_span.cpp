// Terrain spans: the recorded squares of a band's row composed from their pictures at the view's
// phases. A square's record, cell pictures and drawing steps are found once per game pixel, not per
// destination pixel; each destination pixel then takes its place in the picture and is written,
// sampled and recorded in the order the general path keeps.
#include "modern/compose/compose_terrain_span.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain_kept.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_surface.h"

namespace {

std::atomic<int32_t> terrain_spans_on{1};

// The game pixel a span stands on, with what its square gives every destination pixel over it.
struct TerrainSpanPixel {
  int32_t sx = -1;
  uint32_t tag = 0;
  int32_t cx = 0, cy = 0, ux = 1, uy = 1;
  int32_t picture_row_index = 0;
  double y = 0, step_x = 0, step_y = 0;
  // The footprint of the last neighbours' steps taken, which the slot's footprint is compared with.
  bool stepped = false;
  int32_t step_ux = 0, step_uy = 0;
  double footprint_x = 0, footprint_y = 0;
  // Counts the changes of the record, footprint or point down the square: pixels of one count ask
  // the sample cache alike.
  uint32_t signature = 0;
  const PackProvRecord* record = nullptr;
  const ComposeTerrainSlot* slot = nullptr;
  ComposeTerrainPicture* picture = nullptr;
  ComposeTerrainPictureRow* picture_row = nullptr;
};

bool terrain_span_overridden(const PackState* pack, const PackProvRecord* record) {
  for (int32_t i = 0; i < pack->override_count; ++i) {
    const PackRecordOverride& o = pack->overrides[i];
    if (o.key == record->first_key && (o.variant == -1 || o.variant == record->second_key)) return true;
  }
  return false;
}

// The pixel state the band composer starts every pixel from, for a pixel outside window layers.
void terrain_span_reset(ComposeThreadState& st, int32_t gx, int32_t gy) {
  compose_pixel_state_reset(st, 0, gx, gy);
  // The placements' drawing forgets what it drew at the last pixel even where none lies.
  if (compose_self().places.count > 0) {
    st.pixel_places_drawn = 0;
    st.pixel_place_animated = 0;
  }
}

// Whether a placement may paint the game pixel: its cell of the covers scan's bucket grid lists one.
// The placements' drawing looks at no pixel outside a listed cell, so a pixel of an empty cell is
// composed as though the frame had no placements; the others go the general path.
bool terrain_span_placed(int32_t gx, int32_t gy) {
  return compose_self().places.count > 0 && compose_place_cell_listed(gx, gy) != 0;
}

// What a game pixel gives every destination pixel over it, whatever the destination row: it depends
// on the game pixel alone, fixed while a compose pass runs, so a thread keeps it per source column
// for the band's other destination rows over the same source row.
struct TerrainSpanColumn {
  uint64_t pass;  // 0: none
  const uint32_t* source;
  int32_t sy;
  int32_t ok;  // terrain of a drawn recorded square
  uint32_t tag;
  const PackProvRecord* record;
  int32_t ux, uy;
  int32_t cx, cy;  // the square's pixel
};

// The record of the last record number a column asked the pack for, in the pass it asked in: the
// game pixels of a square along a row ask for one record, which stands while a pass runs.
struct TerrainSpanRecordAsked {
  uint64_t pass = 0;  // 0: none
  uint32_t id = 0;
  const PackProvRecord* record = nullptr;
};
thread_local TerrainSpanRecordAsked terrain_span_record_asked;

const PackProvRecord* terrain_span_record(uint32_t id, uint64_t pass) {
  TerrainSpanRecordAsked& a = terrain_span_record_asked;
  if (pass != 0 && a.pass == pass && a.id == id) return a.record;
  const PackProvRecord* record = pack_routines.prov_record(id);
  a = TerrainSpanRecordAsked{pass, id, record};
  return record;
}

__attribute__((always_inline)) inline bool terrain_span_column(const ComposeTerrainRow& r, int32_t sx, uint64_t pass,
                                                               TerrainSpanColumn* k) {
  const ComposeContext* c = r.context;
  ComposeRecord& rec = compose_self();
  const Surface* src = c->source;
  const int32_t gx = sx, gy = r.sy;
  if (gx >= rec.mirror_width || gy >= rec.mirror_height || rec.mirror_tags == nullptr) return false;
  const int64_t at = int64_t{gy} * rec.mirror_width + gx;
  const uint32_t tag = rec.mirror_tags[at];
  if (compose_tag_kind(tag) != 2) return false;
  const uint8_t index = rec.mirror_pixels[at];
  const uint8_t* rgb = &rec.mirror_palette[index * 3];
  const uint32_t game_colour = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  if ((src->pixels[int64_t{gy} * src->width + sx] & 0xFFFFFF) != game_colour) return false;
  int32_t tint = 0;
  if (pack_routines.prov_resolve(tag, index, &tint) == 0) return false;
  const PackProvRecord* record = terrain_span_record(compose_tag_record(tag), pass);
  if (record == nullptr || terrain_span_overridden(c->pack, record)) return false;
  if (record->mask[compose_tag_square_y(tag) * 32 + compose_tag_square_x(tag)] == 0) return false;
  if (terrain_span_placed(gx, gy)) return false;
  // The steps of the game's drawing, measured here: the memo of the general path costs more to ask.
  const uint32_t* plane = compose_thread().pixel_plane1 != 0 ? rec.mirror_tags_aux : rec.mirror_tags;
  // Inside a square drawn at its size the next game pixel along shows the square's next pixel, the
  // tag one more in the square's coordinate (short of its last, whose one more is another record's):
  // a step of one, as the measure would find first.
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  const bool next_x =
      plane != nullptr && gx + 1 < w && compose_tag_square_x(tag) != 31 && plane[at + 1] == tag + (1u << 5);
  const bool next_y = plane != nullptr && gy + 1 < h && compose_tag_square_y(tag) != 31 && plane[at + w] == tag + 1u;
  k->ux = next_x ? 1 : compose_neighbour_step_on(plane, w, h, tag, gx, gy, 1, 0);
  k->uy = next_y ? 1 : compose_neighbour_step_on(plane, w, h, tag, gx, gy, 0, 1);
  k->tag = tag;
  k->cx = compose_tag_square_x(tag);
  k->cy = compose_tag_square_y(tag);
  k->record = record;
  return true;
}

// What taking a game pixel found.
enum TerrainSpanEntered : int32_t {
  kTerrainSpanLeft = 0,   // its pixels are not terrain of a drawn recorded square the span composes
  kTerrainSpanTaken = 1,  // its square's record, footprint or picture row was taken anew
  kTerrainSpanAlong = 2,  // the last pixel's square, steps and row: only the column moved on
};

// Takes the game pixel at source column sx of the row. Inline by force, with its column: called out
// of line from the span's two loops they cost a thirtieth more of a whole compose's instructions.
__attribute__((always_inline)) inline TerrainSpanEntered terrain_span_enter(const ComposeTerrainRow& r, int32_t sx,
                                                                            uint64_t pass, TerrainSpanColumn* columns,
                                                                            TerrainSpanPixel* p) {
  const ComposeContext* c = r.context;
  ComposeRecord& rec = compose_self();
  TerrainSpanColumn here;
  TerrainSpanColumn* k = &here;
  if (columns != nullptr) {
    k = &columns[sx];
  } else {
    here = TerrainSpanColumn{};
  }
  if (columns == nullptr || k->pass != pass || k->sy != r.sy || k->source != c->source->pixels) {
    k->ok = terrain_span_column(r, sx, pass, k) ? 1 : 0;
    k->pass = pass;
    k->sy = r.sy;
    k->source = c->source->pixels;
  }
  if (k->ok == 0) [[unlikely]]
    return kTerrainSpanLeft;
  // Along a square's row the next game pixel keeps the record, the steps and the picture row: the
  // tests below would all pass, so only the column is taken.
  if (k->record == p->record && p->picture_row != nullptr && k->ux == p->step_ux && k->uy == p->step_uy &&
      k->cy == p->cy && k->uy == p->uy) [[likely]] {
    p->sx = sx;
    p->tag = k->tag;
    p->cx = k->cx;
    p->ux = k->ux;
    return kTerrainSpanAlong;
  }
  const uint32_t tag = k->tag;
  // Along a square's row only the square's column changes: its record, footprint and picture row
  // are taken again where it meets the next square.
  if (k->record != p->record) [[unlikely]] {
    p->record = k->record;
    p->slot = nullptr;
  }
  const int32_t cx = k->cx, cy = k->cy;
  // Neighbours' steps change at a square's edges only: the footprint is worked out again there.
  if (!p->stepped || k->ux != p->step_ux || k->uy != p->step_uy) [[unlikely]] {
    p->stepped = true;
    p->step_ux = k->ux;
    p->step_uy = k->uy;
    p->footprint_x = k->ux * c->scale_x;
    p->footprint_y = k->uy * c->scale_y;
  }
  const double step_x = p->footprint_x, step_y = p->footprint_y;
  if (p->slot == nullptr || step_x != p->step_x || step_y != p->step_y) [[unlikely]] {
    int32_t refilled = 0;
    p->slot = compose_terrain_slot(p->record->value, p->record->second_key, step_x, step_y, &refilled);
    if (p->slot == nullptr) {
      p->record = nullptr;
      return kTerrainSpanLeft;
    }
    p->picture = compose_terrain_picture(*p->slot, refilled, step_x, step_y, rec.phase_x, rec.phase_y);
    p->picture_row = nullptr;
    p->step_x = step_x;
    p->step_y = step_y;
    p->signature += 1;
  }
  if (p->picture_row == nullptr || cy != p->cy || k->uy != p->uy) [[unlikely]] {
    const double y = r.fraction_y / 65536.0 * k->uy + cy;
    const int32_t picture_row = cy * rec.phase_y + r.row_phase;
    p->picture_row = compose_terrain_picture_row(p->picture, picture_row, y);
    p->picture_row_index = picture_row;
    p->y = y;
    p->cy = cy;
    p->uy = k->uy;
    p->signature += 1;
  }
  p->sx = sx;
  p->tag = tag;
  p->cx = cx;
  p->ux = k->ux;
  return kTerrainSpanTaken;
}

}  // namespace

void compose_terrain_spans_set(int32_t on) { terrain_spans_on.store(on != 0 ? 1 : 0, std::memory_order_relaxed); }

int32_t compose_terrain_spans_allowed(const ComposeContext* c, int32_t reuse_row) {
  const ComposeRecord& rec = compose_self();
  const PackState* pack = c->pack;
  return terrain_spans_on.load(std::memory_order_relaxed) != 0 && reuse_row == 0 && c->layers_on == 0 && pack != nullptr && pack->text_run_font_count <= 0 &&
                 pack->glyph_font_count <= 0 && rec.labels_active == 0 && rec.city_count <= 0 && rec.phase_x >= 1 &&
                 rec.phase_x <= kComposeTerrainPhaseMax && rec.phase_y >= 1 && rec.phase_y <= kComposeTerrainPhaseMax
             ? 1
             : 0;
}

namespace {

// Pixels written and waiting for their records: one grid cell, one pixel state and, for pixels
// left for the sample cache, one request (all but its x) stand for them all.
constexpr int32_t kTerrainSpanBatch = 256;
struct TerrainSpanBatchHead {
  int32_t n = 0, x = 0;
  int32_t game_x = 0;  // of the last pixel
  bool requested = false;
  int64_t cell = 0;
  ComposeSampleRequest request{};
};
struct TerrainSpanBatch {
  TerrainSpanBatchHead head;
  double xs[kTerrainSpanBatch];
  uint32_t results[kTerrainSpanBatch], earlier[kTerrainSpanBatch];
};

void terrain_span_flush(const ComposeTerrainRow& r, const TerrainSpanBatchHead& b, const double* xs,
                        const uint32_t* results, const uint32_t* earlier) {
  if (b.n <= 0) return;
  // The row's changed pixels are found here, where the batch holds each pixel's colour before and
  // after, rather than at every pixel as it is written.
  int32_t i = 0;
  while (i < b.n && results[i] == earlier[i]) ++i;
  if (i < b.n) {
    if (*r.first < 0) *r.first = b.x + i;
    int32_t j = b.n - 1;
    while (results[j] == earlier[j]) --j;
    *r.last = b.x + j;
  }
  const ComposeContext* c = r.context;
  ComposeThreadState& st = compose_thread();
  const int64_t first = r.row_pixel + b.x;
  st.pixel_grid_cell = b.cell;
  terrain_span_reset(st, b.game_x, r.sy);
  const bool recording = r.recording != 0;
  // The terrain's colours are not made from the game's pixels: their records read neither the game
  // colour nor its palette index, and none is kept for them.
  if (!b.requested) {
    if (recording) compose_reuse_record_span(first, b.n, results, 0, earlier, nullptr, nullptr);
    return;
  }
  st.pixel_sample_request = b.request;
  st.pixel_sample_request.x = xs[0];
  if (compose_self().isolated != 0 || compose_sample_record_span(b.x, r.y, b.n, xs, results, c->dest_w, c->dest_h)) {
    if (recording) compose_reuse_record_unkept_span(first, b.n);
    return;
  }
  // Pixels the sample cache cannot take go on the draw list, each with a state of its own.
  ComposePixel px{};
  px.dest_y = r.y;
  for (int32_t i = 0; i < b.n; ++i) {
    terrain_span_reset(st, b.game_x, r.sy);
    st.pixel_sample_request = b.request;
    st.pixel_sample_request.x = xs[i];
    px.dest_x = b.x + i;
    compose_sample_record(&px, 0, -1, c->dest_w, c->dest_h, 0, 0, results[i]);
    if (recording) compose_reuse_record(first + i, 3, results[i], 0, 0, earlier[i], 0, 0);
  }
}

// The band's next destination row, where it shows the same source row: its terrain pixels over the
// same game pixels have the same squares, steps, columns and points across, and differ only in the
// point down. A row's span samples that row's pixels beside its own and keeps them with the batches
// they fall in; the next row, when its span comes to the same column, writes and records them
// there, in its own turn, so the frame, the records and the thread's state follow as they would
// had that row sampled them itself. Nothing of the next row is written before it comes: a row its
// band does not compose (one taken from its steady record) finds its pixels as they were.
struct TerrainSpanAheadNote {
  int32_t from, to;  // the columns taken
  uint32_t batch_from, batch_to;
};
struct TerrainSpanAhead {
  // The row the pixels are kept for.
  const ComposeBand* band = nullptr;
  uint64_t pass = 0;
  const uint32_t* row = nullptr;
  int32_t y = -1;
  std::vector<TerrainSpanAheadNote> notes;
  size_t next = 0;  // the first note the row has not come to
  std::vector<TerrainSpanBatchHead> batches;
  std::vector<double> xs;  // by column
  std::vector<uint32_t> results;
};
thread_local TerrainSpanAhead terrain_span_ahead;

bool terrain_span_ahead_for(const TerrainSpanAhead& a, const ComposeTerrainRow& r, uint64_t pass, int32_t y,
                            const uint32_t* row) {
  return a.pass == pass && a.band == r.band && a.y == y && a.row == row;
}

// Whether the row takes the next one's pixels beside its own: where the next row of the band shows
// the same source row, in a whole compose, where spans run long (elsewhere the records stop them at
// most pixels, and the next row's pixels would mostly be sampled for nothing).
bool terrain_span_pairs(const ComposeTerrainRow& r) {
  const ComposeRecord& rec = compose_self();
  const ViewMapping& v = r.context->view;
  return rec.tick == rec.full_tick && r.y + 1 < r.band->end_row &&
         compose_axis_position(r.y + 1, v.out_y, v.src_h, v.out_h) / 65536 == r.sy;
}

// The pixels the row above took of this row, from note.from on: written and recorded as this row's
// span would have written and recorded them; the first column not taken is returned.
int32_t terrain_span_take_ahead(const ComposeTerrainRow& r, const TerrainSpanAhead& a,
                                const TerrainSpanAheadNote& note) {
  const ComposeContext* c = r.context;
  ComposeRecord& rec = compose_self();
  if (r.clear_row != 0 && c->slots_clear == 0) {
    // Each pixel's slot, forgotten where the span found one that does not stand.
    uint64_t* const slots = std::atomic_ref<uint64_t*>(rec.sample_slots).load(std::memory_order_acquire);
    for (int64_t p = r.row_pixel + note.from; p < r.row_pixel + note.to; ++p)
      if ((slots[p] & 0xFFFF) != 0) slots[p] = 0;
  }
  uint32_t earlier[kTerrainSpanBatch];
  uint64_t composed = 0;
  for (uint32_t i = note.batch_from; i < note.batch_to; ++i) {
    const TerrainSpanBatchHead& h = a.batches[i];
    const uint32_t* results = &a.results[static_cast<size_t>(h.x)];
    std::memcpy(earlier, r.row + h.x, static_cast<size_t>(h.n) * 4);
    std::memcpy(r.row + h.x, results, static_cast<size_t>(h.n) * 4);
    terrain_span_flush(r, h, &a.xs[static_cast<size_t>(h.x)], results, earlier);
    composed += static_cast<uint64_t>(h.n);
  }
  r.band->composed += composed;
  if (note.to < c->right) {
    const int32_t sx = rec.col_source[note.to];
    if (sx >= 0) compose_thread().pixel_grid_cell = r.cell_row + sx / 16;
  }
  return note.to;
}

// The span from x up to right; with kPair, the next row's pixels taken beside them into `ahead`.
template <bool kPair>
int32_t terrain_span_run(const ComposeTerrainRow& r, int32_t x, const int32_t right, TerrainSpanAhead* ahead) {
  const ComposeContext* c = r.context;
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  ComposeBand* band = r.band;
  const int32_t* const col_source = rec.col_source;
  const int32_t* const col_fraction = rec.col_fraction;
  const uint8_t* const col_phase = rec.col_phase;
  // After a compose's reset the slots of pixels not yet composed hold no record: none is read.
  uint64_t* const sample_slots = r.clear_row != 0 && c->slots_clear == 0
                                     ? std::atomic_ref<uint64_t*>(rec.sample_slots).load(std::memory_order_acquire)
                                     : nullptr;
  const uint32_t* const reuse_word = rec.reuse_word;
  const int32_t full_tick = rec.full_tick;
  const bool recording = r.recording != 0;
  const bool draw_list = st.pixel_no_draw_list == 0;
  const int32_t src_w = c->source->width;
  uint32_t* const row = r.row;
  TerrainSpanPixel p;
  const uint64_t pass = compose_layer_pass();
  thread_local std::vector<TerrainSpanColumn> column_facts;
  TerrainSpanColumn* columns = nullptr;
  if (pass != 0) {
    if (column_facts.size() < static_cast<size_t>(src_w)) column_facts.resize(static_cast<size_t>(src_w));
    columns = column_facts.data();
  }
  thread_local TerrainSpanBatch batch;
  TerrainSpanBatch& b = batch;
  // The pixels' stores may alias the batch's and the game pixel's fields: what the loop reads at every
  // pixel is held apart.
  int32_t n = 0;
  // A batch's pixels ask the sample cache alike: each game pixel's due time and signature, where its
  // pixels are requested, are known by a number that changes with either of them, and a pixel not
  // requested by 0; a pixel of another number starts another batch.
  uint32_t batch_key = 0, moving_key = 0, key_count = 0;
  uint64_t key_due = kComposeNever;
  uint32_t key_signature = 0;
  int64_t batch_cell = 0;
  int32_t batch_sx = 0;
  double ux = 1, cx = 0;
  ComposeTerrainPicturePlace* places = nullptr;
  uint32_t stamp = 0;
  uint64_t next_change = kComposeNever;
  int32_t composed = 0;
  auto flush = [&] {
    composed += n;
    b.head.n = n;
    b.head.game_x = batch_sx;
    terrain_span_flush(r, b.head, b.xs, b.results, b.earlier);
    n = 0;
  };
  const int32_t phase_x = rec.phase_x;
  ComposeTerrainPicturePlace* row_places = nullptr;
  // The square's state the pixels read, taken where it changes.
  const ComposeTerrainSlot* slot = nullptr;
  const PackProvRecord* record = nullptr;
  double picture_y = 0, step_x = 0, step_y = 0;
  // The next row's: its point down, places and batch. Its batches split where its own span's would:
  // at the same grid cells, numbers (the next row's pixels change their requests where this row's
  // do) and counts.
  bool lower = kPair;
  const int64_t row_pixel_b = r.row_pixel + c->dest_w;
  uint32_t fraction_b = 0;
  int32_t row_phase_b = 0;
  ComposeTerrainPicturePlace* row_places_b = nullptr;
  ComposeTerrainPicturePlace* places_b = nullptr;
  uint32_t stamp_b = 0;
  double picture_y_b = 0;
  TerrainSpanBatchHead head_b{};
  uint32_t batch_key_b = 0;
  const uint32_t batch_from = kPair ? static_cast<uint32_t>(ahead->batches.size()) : 0;
  if constexpr (kPair) {
    const ViewMapping& v = c->view;
    fraction_b = static_cast<uint32_t>(compose_axis_position(r.y + 1, v.out_y, v.src_h, v.out_h) & 0xFFFF);
    row_phase_b = (r.y + 1 - v.out_y) % rec.phase_y;
  }
  auto close_b = [&] {
    if (head_b.n > 0) ahead->batches.push_back(head_b);
    head_b.n = 0;
  };
  // Whether pixel x is one the span may compose: a record the general path would take there is
  // left to it. The next row's slot is only looked at: it is forgotten when that row comes.
  auto open = [&](int32_t at) __attribute__((always_inline)) {
    const int64_t pixel = r.row_pixel + at;
    if (sample_slots != nullptr && (sample_slots[pixel] & 0xFFFF) != 0) [[unlikely]] {
      const uint32_t w = reuse_word[pixel];
      if (recording && c->reuse_allowed != 0 && compose_reuse_sample_stands(w, full_tick)) return false;
      sample_slots[pixel] = 0;
    }
    return !(recording && compose_reuse_word_current(reuse_word[pixel], full_tick));
  };
  auto open_b = [&](int32_t at) __attribute__((always_inline)) {
    const int64_t pixel = row_pixel_b + at;
    if (sample_slots != nullptr && (sample_slots[pixel] & 0xFFFF) != 0) [[unlikely]] {
      if (recording && c->reuse_allowed != 0 && compose_reuse_sample_stands(reuse_word[pixel], full_tick))
        return false;
    }
    return !(recording && compose_reuse_word_current(reuse_word[pixel], full_tick));
  };
  // A game pixel at a time, then each destination pixel over it.
  while (x < right) {
    const int32_t sx = col_source[x];
    if (sx < 0 || sx >= src_w) [[unlikely]]
      break;
    if (!open(x)) [[unlikely]]
      break;
    const int64_t cell = r.cell_row + sx / 16;
    if (n > 0 && batch_cell != cell) flush();
    if constexpr (kPair) {
      if (head_b.n > 0 && head_b.cell != cell) close_b();
    }
    const TerrainSpanEntered entered = terrain_span_enter(r, sx, pass, columns, &p);
    if (entered == kTerrainSpanLeft) [[unlikely]]
      break;
    if (entered == kTerrainSpanTaken) [[unlikely]] {
      ux = p.ux;
      // The game pixel's places, one for each phase of the view across it, follow from the row's.
      row_places = compose_terrain_picture_places(p.picture, p.picture_row_index);
      stamp = p.picture_row->stamp;
      slot = p.slot;
      record = p.record;
      picture_y = p.y;
      step_x = p.step_x;
      step_y = p.step_y;
      next_change = slot->next_change;
      if (next_change == kComposeNever || !draw_list) {
        moving_key = 0;
      } else if (moving_key == 0 || next_change != key_due || p.signature != key_signature) {
        moving_key = ++key_count;
        key_due = next_change;
        key_signature = p.signature;
      }
      if constexpr (kPair) {
        if (lower) {
          picture_y_b = fraction_b / 65536.0 * p.uy + p.cy;
          const int32_t index_b = p.cy * rec.phase_y + row_phase_b;
          stamp_b = compose_terrain_picture_row(p.picture, index_b, picture_y_b)->stamp;
          row_places_b = compose_terrain_picture_places(p.picture, index_b);
        }
      }
    }
    cx = p.cx;
    places = row_places + p.cx * phase_x;
    if constexpr (kPair) {
      if (lower) places_b = row_places_b + p.cx * phase_x;
    }
    bool stop = false;
    for (;;) {
      const double sample_x = static_cast<uint32_t>(col_fraction[x]) / 65536.0 * ux + cx;
      int32_t still = 0;
      const uint8_t phase = col_phase[x];
      const uint32_t colour =
          compose_terrain_picture_at(places, stamp, phase, *slot, sample_x, picture_y, step_x, step_y, &still);
      // Beneath a translucent colour the layers below are looked for: the general path's.
      if (colour >> 24 != 255) [[unlikely]] {
        stop = true;
        break;
      }
      const uint32_t key = still != 0 ? 0 : moving_key;
      if (n > 0 && (key != batch_key || n == kTerrainSpanBatch)) [[unlikely]]
        flush();
      if (n == 0) [[unlikely]] {
        const uint64_t change = still != 0 ? kComposeNever : next_change;
        const bool requested = key != 0;
        b.head.x = x;
        b.head.requested = requested;
        batch_key = key;
        b.head.cell = batch_cell = cell;
        b.head.request = ComposeSampleRequest{requested ? 1 : 0, static_cast<int32_t>(record->value),
                                              record->second_key, 0, picture_y, step_x, step_y, change};
      }
      const uint32_t earlier = row[x];
      const uint32_t result = colour & 0xFFFFFF;
      row[x] = result;
      batch_sx = sx;
      b.xs[n] = sample_x;
      b.results[n] = result;
      b.earlier[n] = earlier;
      n += 1;
      if constexpr (kPair) {
        if (lower) [[likely]] {
          int32_t still_b = 0;
          const uint32_t colour_b =
              open_b(x) ? compose_terrain_picture_at(places_b, stamp_b, phase, *slot, sample_x, picture_y_b, step_x,
                                                     step_y, &still_b)
                        : 0;
          if (colour_b >> 24 != 255) [[unlikely]] {
            close_b();
            lower = false;
          } else {
            const uint32_t key_b = still_b != 0 ? 0 : moving_key;
            if (head_b.n > 0 && (key_b != batch_key_b || head_b.n == kTerrainSpanBatch)) [[unlikely]]
              close_b();
            if (head_b.n == 0) [[unlikely]] {
              const uint64_t change = still_b != 0 ? kComposeNever : next_change;
              const bool requested = key_b != 0;
              head_b.x = x;
              head_b.requested = requested;
              head_b.cell = cell;
              head_b.request = ComposeSampleRequest{requested ? 1 : 0, static_cast<int32_t>(record->value),
                                                    record->second_key, 0, picture_y_b, step_x, step_y, change};
              batch_key_b = key_b;
            }
            head_b.n += 1;
            head_b.game_x = sx;
            ahead->xs[static_cast<size_t>(x)] = sample_x;
            ahead->results[static_cast<size_t>(x)] = colour_b & 0xFFFFFF;
          }
        }
      }
      ++x;
      if (x >= right || col_source[x] != sx) break;
      if (!open(x)) [[unlikely]] {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  flush();
  band->composed += static_cast<uint64_t>(composed);
  if constexpr (kPair) {
    if (lower) close_b();
    const uint32_t batch_to = static_cast<uint32_t>(ahead->batches.size());
    if (batch_to > batch_from) {
      const TerrainSpanBatchHead& last = ahead->batches.back();
      ahead->notes.push_back(TerrainSpanAheadNote{ahead->batches[batch_from].x, last.x + last.n, batch_from, batch_to});
    }
  }
  if (x < c->right) {
    // The general path goes on from the grid cell of its pixel's column.
    const int32_t sx = col_source[x];
    if (sx >= 0) st.pixel_grid_cell = r.cell_row + sx / 16;
  }
  return x;
}

}  // namespace

int32_t compose_terrain_span(const ComposeTerrainRow& r, int32_t x) {
  const ComposeContext* c = r.context;
  const uint64_t pass = compose_layer_pass();
  if (pass == 0) return terrain_span_run<false>(r, x, c->right, nullptr);
  TerrainSpanAhead& a = terrain_span_ahead;
  if (terrain_span_ahead_for(a, r, pass, r.y, r.row)) {
    // The row above took pixels of this row: they are this row's from where they start, and the
    // row's own spans stop there.
    if (a.next < a.notes.size()) {
      const TerrainSpanAheadNote& note = a.notes[a.next];
      if (note.from == x) {
        a.next += 1;
        return terrain_span_take_ahead(r, a, note);
      }
      return terrain_span_run<false>(r, x, std::min(c->right, note.from), nullptr);
    }
    return terrain_span_run<false>(r, x, c->right, nullptr);
  }
  if (!terrain_span_pairs(r)) return terrain_span_run<false>(r, x, c->right, nullptr);
  uint32_t* const row_b = r.row + c->dest_w;
  if (!terrain_span_ahead_for(a, r, pass, r.y + 1, row_b)) {
    a.band = r.band;
    a.pass = pass;
    a.row = row_b;
    a.y = r.y + 1;
    a.notes.clear();
    a.next = 0;
    a.batches.clear();
    if (a.xs.size() < static_cast<size_t>(c->right)) {
      a.xs.resize(static_cast<size_t>(c->right));
      a.results.resize(static_cast<size_t>(c->right));
    }
  }
  return terrain_span_run<true>(r, x, c->right, &a);
}
