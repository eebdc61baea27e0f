// The zoom layer's square map and what keeps it: made on the main thread only (a pool job finds it
// made or gets no job), noted into by the row painter's threads, each for its own pixels, cleared
// and shifted with the zoom picture's scrolls.
#include "modern/compose/compose_zoom_map.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "zoom/zoom_routines.h"

namespace {

// Both sides must match exactly: cells are addressed as y x width + x, so a map of equal area but
// another width would give the wrong cells.
bool zmap_has(int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  return rec.square_map.cells != nullptr && rec.square_map.width == width && rec.square_map.height == height;
}

}  // namespace

void compose_square_map_free() {
  ComposeRecord& rec = compose_self();
  std::free(rec.square_map.cells);
  rec.square_map.cells = nullptr;
  rec.square_map.width = rec.square_map.height = 0;
}

// A map of the right size is kept with its notes. Otherwise the old one is freed before allowed is
// looked at, so a call with allowed 0 still drops a map of another size.
int32_t compose_square_map_make(int32_t width, int32_t height, int32_t allowed) {
  ComposeRecord& rec = compose_self();
  if (zmap_has(width, height)) return 1;
  compose_square_map_free();
  if (allowed == 0 || width <= 0 || height <= 0) return 0;
  // The zeroes of calloc carry meaning: square 0 is no square and mark 0 is drawn by no pass.
  auto* cells = static_cast<ComposeSquareCell*>(std::calloc(size_t(width) * size_t(height), sizeof(ComposeSquareCell)));
  if (cells == nullptr) return 0;
  rec.square_map.cells = cells;
  rec.square_map.width = width;
  rec.square_map.height = height;
  rec.square_map.allocations += 1;
  return 1;
}

int32_t compose_square_map_ensure(int32_t width, int32_t height, int32_t allowed) {
  // While the pool paints, other threads hold positions in the cells, so the map may be neither
  // freed nor replaced here; a map of another size is simply reported as missing.
  if (compose_self().parallel_layers != 0) return zmap_has(width, height) ? 1 : 0;
  return compose_square_map_make(width, height, allowed);
}

uint16_t compose_square_map_next_mark() {
  ComposeRecord& rec = compose_self();
  // The mark has 16 bits, so 65535 + 1 becomes 0. Zero means not drawn, which is why it is never
  // handed out and the count goes on at 1.
  const uint16_t next = static_cast<uint16_t>(rec.square_map.mark + 1);
  if (next != 0) {
    rec.square_map.mark = next;
    return next;
  }
  // The counter wrapped: no record may carry a mark that a coming pass takes again.
  rec.square_map.mark = 1;
  if (rec.square_map.cells != nullptr) {
    const size_t n = size_t(rec.square_map.width) * size_t(rec.square_map.height);
    for (size_t i = 0; i < n; ++i) rec.square_map.cells[i].mark = 0;
  }
  return 1;
}

ComposeZoomSquare& compose_zoom_square() {
  // One per thread, so that the square set by compose_zoom_terrain_pixel is the one
  // compose_zoom_map_note reads on the same thread, whatever the other rows do.
  thread_local ComposeZoomSquare square{};
  return square;
}

void compose_zoom_picture_set(uint32_t* pixels, int32_t stride, int32_t rows, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  ComposeZoomPicture next{pixels, stride, rows, x, y};
  // Unusable arguments all become the same empty picture, so repeating them in different forms
  // takes no new mark.
  if (pixels == nullptr || stride <= 0 || rows <= 0) next = ComposeZoomPicture{};
  const ComposeZoomPicture& p = rec.zoom_picture;
  if (next.pixels != p.pixels || next.stride != p.stride || next.rows != p.rows || next.x != p.x || next.y != p.y) {
    rec.zoom_picture = next;
    // A moved or replaced picture does not hold what earlier passes wrote, so a new mark makes the
    // cells count as undrawn. An identical call keeps the mark and with it the work done.
    compose_square_map_next_mark();
  }
}

void compose_zoom_map_note(int32_t x, int32_t y, int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  const ComposeZoomSquare& s = compose_zoom_square();
  // Without a current square the cell keeps what it held.
  if (s.on == 0 || x < 0 || y < 0 || x >= width || y >= height) return;
  if (compose_square_map_ensure(width, height, 1) == 0) return;
  // The index is stored plus one to keep 0 free for none: column 3, row 7 is index 157 and is
  // stored as 158. The mark returns to 0, because the painter has just overwritten the pixel and
  // the next pass has to draw it again.
  rec.square_map.cells[size_t(y) * size_t(width) + size_t(x)] =
      ComposeSquareCell{static_cast<uint16_t>(s.index + 1), compose_fixed_11(s.x), compose_fixed_11(s.y), 0};
  if (rec.parallel_layers != 0) {
    // Other rows' threads note the same scale: the test before the lock must not tear.
    std::atomic_ref<double> scale(rec.zoom_scale);
    if (s.scale != scale.load(std::memory_order_relaxed)) {
      host_stripe_lock(7);
      scale.store(s.scale, std::memory_order_relaxed);
      host_stripe_unlock(7);
    }
  } else {
    rec.zoom_scale = s.scale;
  }
}

void compose_zoom_map_clear(int32_t row, int32_t x0, int32_t x1, int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  if (rec.parallel_layers != 0) {
    // In a pool job a map of another size is left alone, since other threads may be using it;
    // outside one it is freed, as its notes no longer fit the picture.
    if (!zmap_has(width, height)) return;
  } else if (!zmap_has(width, height)) {
    compose_square_map_free();
    return;
  }
  if (row < 0 || row >= height) return;
  // The columns are half-open, [x0, x1), and are clipped to the map; an empty range clears
  // nothing.
  const int32_t a = x0 > 0 ? x0 : 0, b = x1 < width ? x1 : width;
  if (a >= b) return;
  std::memset(&rec.square_map.cells[size_t(row) * size_t(width) + size_t(a)], 0,
              size_t(b - a) * sizeof(ComposeSquareCell));
}

// Moves the notes inside the clipped rectangle by (dx, dy), as the picture's pixels moved, and
// clears the cells whose source lies outside it. A null rectangle moves nothing, but a map of
// another size is freed even then.
void compose_zoom_map_shift(const Rect* rect, int32_t dx, int32_t dy, int32_t width, int32_t height) {
  if (!zmap_has(width, height)) {
    compose_square_map_free();
    return;
  }
  if (rect == nullptr) return;
  const int32_t x0 = rect->x0 > 0 ? rect->x0 : 0, y0 = rect->y0 > 0 ? rect->y0 : 0;
  const int32_t x1 = rect->x1 < width ? rect->x1 : width, y1 = rect->y1 < height ? rect->y1 : height;
  if (x0 >= x1 || y0 >= y1) return;
  const int32_t span = x1 - x0;
  ComposeSquareCell* cells = compose_self().square_map.cells;
  for (int32_t k = 0; k < y1 - y0; ++k) {
    // Rows are walked against the direction of the move, so each source is read before it is
    // overwritten. With rows 0 to 9 and dy = 2, row 9 takes row 7 first, and rows 1 and 0, which
    // have no source, are cleared last.
    const int32_t row = dy > 0 ? y1 - 1 - k : y0 + k;
    ComposeSquareCell* dst = cells + size_t(row) * size_t(width);
    const int32_t source = row - dy;
    if (source < y0 || source >= y1 || dx >= span || -dx >= span) {
      std::memset(dst + x0, 0, size_t(span) * sizeof(ComposeSquareCell));
      continue;
    }
    const ComposeSquareCell* src = cells + size_t(source) * size_t(width);
    // The columns that keep a source: [x0 + dx, x1) from [x0, x1 - dx) for dx >= 0, else the mirror.
    const int32_t to = dx >= 0 ? x0 + dx : x0, from = dx >= 0 ? x0 : x0 - dx, n = span - (dx >= 0 ? dx : -dx);
    // With dy = 0 source and target are the same row and overlap, hence memmove. For columns 0 to
    // 9 and dx = 3, seven cells go from column 0 to column 3 and columns 0 to 2 are cleared; for
    // dx = -3 they go from column 3 to column 0 and columns 7 to 9 are cleared.
    std::memmove(dst + to, src + from, size_t(n) * sizeof(ComposeSquareCell));
    if (dx > 0) std::memset(dst + x0, 0, size_t(dx) * sizeof(ComposeSquareCell));
    if (dx < 0) std::memset(dst + x1 + dx, 0, size_t(-dx) * sizeof(ComposeSquareCell));
  }
}

int32_t compose_zoom_job_start(int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  // A job already running is not joined or restarted.
  if (rec.parallel_layers != 0) return 0;
  compose_finish_pending();
  const PackState* pack = pack_routines.get();
  if (rec.on_pool != 0 || pack == nullptr || worker_count() < 2 || parallel_busy() != 0 || width <= 0 || height <= 0)
    return 0;
  // The map and the records have to be ready before parallel_layers is raised, because
  // compose_square_map_ensure makes nothing after that.
  if (compose_square_map_make(width, height, 1) == 0 || compose_zoom_records_ready() == 0) return 0;
  compose_bands_begin(pack, rec.memo_bank.scale_x, rec.memo_bank.scale_y);
  rec.parallel_layers = 1;
  return 1;
}

void compose_zoom_job_end() {
  ComposeRecord& rec = compose_self();
  // Does nothing without a started job, so it may be called whether or not the start gave 1.
  if (rec.parallel_layers == 0) return;
  rec.parallel_layers = 0;
  compose_bands_end();
}

int32_t compose_tag_is_plain(uint32_t tag) { return compose_tag_kind(tag) <= 2 ? 1 : 0; }

// Walks the span and stops at the first change it cannot class. The classes and the rectangle may
// by then hold earlier pixels of the span, so they mean something only when the result is 1.
int32_t compose_mirror_classify_span(int32_t x0, int32_t y, int32_t start, int32_t count, const uint8_t* old_pixels,
                                     const uint32_t* old_tags, const uint32_t* old_tags_aux, Rect* out,
                                     uint32_t* classes) {
  ComposeRecord& rec = compose_self();
  if (rec.mirror_pixels == nullptr || y < 0 || y >= rec.mirror_height) return 0;
  for (int32_t i = start; i < start + count; ++i) {
    const int32_t x = x0 + i;
    if (x < 0 || x >= rec.mirror_width) return 0;
    const size_t k = size_t(y) * size_t(rec.mirror_width) + size_t(x);
    // A missing tag plane reads as tag 0, on the old side as on the new.
    const uint32_t n0 = rec.mirror_tags != nullptr ? rec.mirror_tags[k] : 0;
    const uint32_t n1 = rec.mirror_tags_aux != nullptr ? rec.mirror_tags_aux[k] : 0;
    const uint32_t o0 = old_tags != nullptr ? old_tags[i] : 0, o1 = old_tags_aux != nullptr ? old_tags_aux[i] : 0;
    if (old_pixels[i] == rec.mirror_pixels[k] && o0 == n0 && o1 == n1) continue;
    uint32_t cls = 2;
    if (o0 == n0 && o1 == n1) {
      if (compose_tag_kind(n0) >= 6 || compose_tag_kind(n1) >= 6) return 0;
      // Only the colour index changed here. It counts as text when the first plane is of kind 3
      // and the second is of kind 3 or 0.
      cls = compose_tag_kind(n0) == 3 && (compose_tag_kind(n1) == 3 || compose_tag_kind(n1) == 0) ? 1 : 2;
    } else {
      // A tag changed, so the old and the new tags of both planes must all be plain; one other
      // kind refuses the whole span.
      for (const uint32_t t : {n0, n1, o0, o1})
        if (compose_tag_is_plain(t) == 0) return 0;
    }
    *classes |= cls;
    host_rect_extend(out, x, y, x + 1, y + 1);
  }
  return 1;
}

void compose_world_squares() {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  const WorldSnapshot* snapshot = zoom_routines.world_copy();
  if (compose_is_on() == 0 || pack == nullptr || pack->terrain_sheet < 0 || snapshot == nullptr ||
      snapshot->generation == 0)
    return;
  const uint32_t serial = snapshot->generation;
  const bool valid = rec.squares_valid != 0 && rec.square_keys != nullptr && rec.zmap_world.built != 0;
  // The classic timing mode looks at an unchanged world at most every 0.1 s.
  if (rec.reuse_enabled != 0 && valid && serial == rec.zmap_world.serial) {
    const uint64_t now = host_clock_us();
    // This return comes before the forced build and the reset count are looked at, so in this mode
    // they too wait for the next look when the serial is unchanged.
    if (now - rec.zmap_world.time_us < 100000) return;
    rec.zmap_world.time_us = now;
  }
  bool forced = zoom_routines.zoom_square_build() != 0;
  const uint32_t resets = zoom_routines.zoom_world_resets();
  if (resets != rec.zmap_world.resets) {
    // The count is stored at once, so that one reset forces one rebuild and not one at every call.
    rec.zmap_world.resets = resets;
    forced = true;
  }
  if (valid && !forced && serial == rec.zmap_world.serial) return;
  if (rec.square_keys == nullptr) compose_square_set(0, 0, 0, 0);  // allocates all three tables
  if (rec.square_keys == nullptr || rec.square_terrain == nullptr || rec.square_quarters == nullptr) return;
  rec.zmap_world.serial = serial;
  rec.zmap_world.built = 1;
  const uint32_t epoch = rec.epoch;
  uint8_t ocean[4000];
  // The mask uses the tables' own order, x x 50 + y over 80 columns of 50 rows, and is handed over
  // complete before any key is marked below.
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) ocean[x * 50 + y] = zoom_routines.zoom_world_terrain(snapshot, x, y) == 10 ? 1 : 0;
  compose_world_changed(ocean);
  int32_t changed = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      const int32_t at = x * 50 + y;
      const int32_t code = zoom_routines.zoom_world_terrain(snapshot, x, y);
      const uint32_t key = zoom_routines.zoom_world_terrain_key(snapshot, x, y);
      // Each square owns 1,024 bytes, 32 rows of 32, which compose_zoom_terrain_pixel later
      // compares with the painter's pattern.
      zoom_routines.zoom_square_quarters(key, code, rec.square_quarters + size_t(at) * 1024);
      const uint32_t marked = compose_water_mark(key, x, y);
      // The count serves only the trace; the tables are written whether or not a square differs.
      if (rec.square_keys[at] != marked || rec.square_terrain[at] != static_cast<uint8_t>(code)) ++changed;
      rec.square_terrain[at] = static_cast<uint8_t>(code);
      rec.square_keys[at] = marked;
    }
  // Raised only after all 4,000 squares are filled, since the pixel queries take this flag as
  // leave to read the tables.
  rec.squares_valid = 1;
  compose_cities_build();
  if (rec.trace_on != 0)
    present_trace_event("sqd", static_cast<int32_t>(serial), valid ? changed : -1,
                        static_cast<int32_t>(rec.epoch - epoch), static_cast<int32_t>(rec.epoch));
}
