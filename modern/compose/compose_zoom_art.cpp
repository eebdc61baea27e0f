// The square-art pass. Jobs own disjoint rows of the picture and of the shared picture; on the pool
// they first only collect the squares their rows show, the calling thread fetches each square's
// cell once in rectangle and job order (the order one thread would meet them in), and only then
// do the jobs draw from the fetched cells.
#include "modern/compose/compose_zoom_art.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/speed_log.h"

namespace {

// The pass object is made on first use and stays in the record until compose_zoom_art_free deletes
// it, so its rectangles, jobs and flags outlive a call. Whoever starts a pass must set the fields
// it depends on.
ZartPass& zart() {
  ComposeRecord& rec = compose_self();
  if (rec.zart_pass == nullptr) rec.zart_pass = new ZartPass{};
  return *rec.zart_pass;
}

// Tells whether the square's bit was set before the call; with set it also marks it. Index 70 is
// bit 6 of word 1. The index must lie below kZartSquares, the size of the bitmap.
bool zart_seen(ZartJob& j, int32_t index, bool set) {
  const uint64_t bit = uint64_t{1} << (index & 63);
  const bool was = (j.seen[index >> 6] & bit) != 0;
  if (set) j.seen[index >> 6] |= bit;
  return was;
}

// Rows run from y0 up to but not including y1. The empty rectangle and kComposeNever are the
// neutral starting values that drawing extends or lowers.
void zart_job_reset(ZartJob& j, int32_t y0, int32_t y1) {
  j.y0 = y0;
  j.y1 = y1;
  std::memset(j.seen, 0, sizeof j.seen);
  j.list.clear();
  j.changed = Rect{0, 0, 0, 0};
  j.drawn = 0;
  j.earliest = kComposeNever;
}

// Runs on pool threads: it only reads the map and writes nothing but its own job's bitmap and
// list. A square is listed once per job, under the first rectangle that shows it there. Comparing
// with previous spares the bitmap test along a run of one square.
void zart_collect(ZartPass& p, ZartJob& j) {
  const ComposeSquareCell* map = compose_self().square_map.cells;
  for (size_t r = 0; r < p.rects.size(); ++r) {
    const Rect& q = p.rects[r];
    for (int32_t y = std::max(q.y0, j.y0); y < std::min(q.y1, j.y1); ++y) {
      int32_t previous = 0;
      for (int32_t x = q.x0; x < q.x1; ++x) {
        const ComposeSquareCell& c = map[size_t(y) * size_t(p.width) + size_t(x)];
        if (c.square == 0 || (p.skip_marked && c.mark == p.mark) || c.square == previous) continue;
        previous = c.square;
        // Rectangle 3 with square index 5 packs to 3 << 12 | 5 = 12293. Indexes below 4000 fit the
        // low 12 bits, which leaves 20 bits for the rectangle; compose_zoom_squares keeps larger
        // rectangle counts off the pool for this reason.
        if (!zart_seen(j, c.square - 1, true)) j.list.push_back(uint32_t(r) << 12 | uint32_t(c.square - 1));
      }
    }
  }
}

// Serves phase 0, where it fetches cells itself, and phase 2, where it only reads what zart_fetch
// stored and so never touches the cell cache from a pool thread. Pixels whose cell could not be
// had keep their old colour.
void zart_draw(ZartPass& p, ZartJob& j, int32_t job) {
  ComposeRecord& rec = compose_self();
  // A small direct-mapped table over the cell cache for phase 0. Squares 5 and 261 share slot 5,
  // so the stored index is checked before use. A null image is not accepted as a hit, so a failed
  // fetch is tried again at the square's next run.
  struct Recent {
    int32_t index;
    const TerrainCellEntry* image;
  };
  Recent recent[256];
  if (p.phase == 0)
    for (Recent& r : recent) r = Recent{-1, nullptr};
  ComposeSquareCell* map = rec.square_map.cells;
  const ComposeZoomPicture& shared = rec.zoom_picture;
  for (const Rect& q : p.rects) {
    for (int32_t y = std::max(q.y0, j.y0); y < std::min(q.y1, j.y1); ++y) {
      // Here previous starts at -1 because it holds a zero-based index, and 0 is a real square;
      // zart_collect compares the one-based number and can start at 0.
      int32_t previous = -1, first = q.x1, last = -1;
      const TerrainCellEntry* image = nullptr;
      for (int32_t x = q.x0; x < q.x1; ++x) {
        ComposeSquareCell& c = map[size_t(y) * size_t(p.width) + size_t(x)];
        if (c.square == 0 || (p.skip_marked && c.mark == p.mark)) continue;
        const int32_t index = c.square - 1;
        if (index != previous) {
          previous = index;
          if (p.phase == 2) {
            image = p.fetched[index];
            // The run this job's own first fetch failed on stays undrawn, as one thread leaves it.
            if (p.twice[index] == job && zart_seen(j, index, false)) {
              // The bit set while collecting serves as a one-time flag: clearing it makes this run
              // the only one skipped, and the job's next run of the same square draws.
              j.seen[index >> 6] &= ~(uint64_t{1} << (index & 63));
              image = nullptr;
            }
          } else {
            Recent& r = recent[index & 255];
            if (r.index != index || r.image == nullptr) {
              const int32_t square = index;
              r = Recent{index, compose_scaled_image(rec.square_keys[square], rec.square_terrain[square], p.step)};
            }
            image = r.image;
          }
        }
        if (image == nullptr) continue;
        // Sample position and step both grow with the image's size, so the coordinates kept in the
        // map do not depend on the resolution of the pack's cells. A size of 64 at scale 0.5 gives
        // 64 x 0.5 / 32 x 65536 = 65536.
        const int32_t step = static_cast<int32_t>(image->size * p.scale / 32 * 65536);
        const uint32_t colour =
            compose_cell_sample(image->pixels, image->size, image->size * c.x, image->size * c.y, step, step) &
            0xFFFFFFu;
        p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = colour;
        if (p.write_through) {
          // The mark is what a kind 1 redraw looks for to leave this pixel alone. It is set even
          // when the pixel falls outside the shared picture and nothing is copied there.
          c.mark = p.mark;
          const int32_t sx = x - shared.x, sy = y - shared.y;
          if (shared.pixels != nullptr && sx >= 0 && sy >= 0 && sx < shared.stride && sy < shared.rows)
            shared.pixels[size_t(sy) * size_t(shared.stride) + size_t(sx)] = colour;
        }
        // Only pixels really drawn count here, so a square that is skipped or has no image cannot
        // cause a wake-up.
        j.earliest = std::min(j.earliest, image->next_change);
        first = std::min(first, x);
        last = x;
      }
      if (last >= 0) {
        host_rect_extend(&j.changed, first, y, last + 1, y + 1);
        j.drawn = 1;
      }
    }
  }
}

// Runs on the calling thread between the two pool phases, since compose_scaled_image works on the
// shared cell cache. The draw phase then makes no such calls.
void zart_fetch(ZartPass& p, int32_t jobs) {
  ComposeRecord& rec = compose_self();
  for (int32_t i = 0; i < kZartSquares; ++i) {
    p.fetched[i] = nullptr;
    p.twice[i] = -1;
  }
  bool done[kZartSquares] = {};
  for (size_t r = 0; r < p.rects.size(); ++r)
    for (int32_t j = 0; j < jobs; ++j)
      for (const uint32_t e : p.jobs[j].list) {
        // Taking the rectangles in the outer loop restores the one-thread order. If job 0 lists
        // square 5 in rectangle 0 and square 9 in rectangle 1, and job 1 lists square 9 in
        // rectangle 0, then 9 is fetched on behalf of job 1, not job 0.
        if ((e >> 12) != r) continue;
        const int32_t index = static_cast<int32_t>(e & 0xFFF);
        if (done[index]) continue;
        done[index] = true;
        const TerrainCellEntry* image = compose_scaled_image(rec.square_keys[index], rec.square_terrain[index], p.step);
        // A second try stands for the retry that phase 0 makes at the square's next run. When it
        // succeeds, the job is noted so that its first run stays undrawn; when it fails too, the
        // square stays undrawn in the whole pass.
        if (image == nullptr) {
          image = compose_scaled_image(rec.square_keys[index], rec.square_terrain[index], p.step);
          if (image != nullptr) {
            p.twice[index] = static_cast<int8_t>(j);
            p.retried += 1;
          } else {
            p.failed += 1;
          }
        }
        p.fetched[index] = image;
      }
  for (int32_t j = 0; j < jobs; ++j) p.jobs[j].list.clear();
}

// The pass's result: the union of the jobs' rectangles and their earliest change.
int32_t zart_merge(const ZartPass& p, int32_t jobs, Rect* out, uint64_t* earliest) {
  int32_t drawn = 0;
  for (int32_t j = 0; j < jobs; ++j) {
    if (p.jobs[j].drawn != 0) {
      host_rect_union(out, p.jobs[j].changed);
      drawn = 1;
    }
    *earliest = std::min(*earliest, p.jobs[j].earliest);
  }
  return drawn;
}

// One job over the rows, on the calling thread, into pixels; the cache keys are put back after.
void zart_reference(ZartPass& p, uint32_t* pixels, int32_t top, int32_t bottom, ComposeCellKey* keys_after,
                    int32_t* count_after, Rect* out, uint64_t* earliest, int32_t* drawn) {
  // Borrows the pass and its job 0, so it must run before the real jobs are reset or after they
  // are merged. Restoring the cache keys lets the real pass start from the same cache state as the
  // reference.
  ComposeCellKey* saved = compose_self().zart_keys_saved;
  int32_t saved_count = 0;
  compose_cell_cache_save(saved, &saved_count);
  uint32_t* kept_pixels = p.pixels;
  const bool kept_write = p.write_through;
  const int32_t kept_phase = p.phase;
  p.pixels = pixels;
  // With write-through left on, the reference would mark the map's cells, and a pass that skips
  // marked cells would then find nothing to draw. skip_marked itself is kept, so both passes leave
  // out the same pixels.
  p.write_through = false;
  p.phase = 0;
  ZartJob& j = p.jobs[0];
  zart_job_reset(j, top, bottom);
  zart_draw(p, j, 0);
  *out = Rect{0, 0, 0, 0};
  *earliest = kComposeNever;
  *drawn = zart_merge(p, 1, out, earliest);
  // Must come before the restore, or the caller would get the keys from before the reference pass.
  if (keys_after != nullptr) compose_cell_cache_save(keys_after, count_after);
  compose_cell_cache_restore(saved, saved_count);
  p.pixels = kept_pixels;
  p.write_through = kept_write;
  p.phase = kept_phase;
}

// The scratch only grows. When memory runs out it is released and the caller goes without the
// comparison; the picture itself is not affected.
bool zart_scratch_grow(size_t n) {
  ComposeRecord& rec = compose_self();
  if (rec.zart_scratch.size() >= n) return true;
  try {
    rec.zart_scratch.resize(n);
  } catch (...) {
    rec.zart_scratch = std::vector<uint32_t>();
    return false;
  }
  return true;
}

// The rectangles clipped to the picture (empty ones kept in their places), the rows they span and
// their area.
void zart_clip(const Rect* rects, int32_t count, int32_t width, int32_t height, std::vector<Rect>* clipped,
               int32_t* top, int32_t* bottom, uint64_t* area) {
  clipped->clear();
  *top = height;
  *bottom = 0;
  *area = 0;
  for (int32_t i = 0; i < count; ++i) {
    Rect r{std::max(rects[i].x0, 0), std::max(rects[i].y0, 0), std::min(rects[i].x1, width),
           std::min(rects[i].y1, height)};
    // Emptied rather than dropped, so that positions still match the caller's list. If nothing is
    // left, top stays at height and bottom at 0. Overlapping rectangles count twice in the area.
    if (r.x0 >= r.x1 || r.y0 >= r.y1) r = Rect{0, 0, 0, 0};
    clipped->push_back(r);
    if (r.x0 >= r.x1) continue;
    *area += uint64_t(r.x1 - r.x0) * uint64_t(r.y1 - r.y0);
    *top = std::min(*top, r.y0);
    *bottom = std::max(*bottom, r.y1);
  }
}

// Pixels of a rectangle that the square map names, compared with the scratch's reference.
struct ZartCompare {
  uint64_t differ = 0, examined = 0;
  int32_t first_x = -1, first_y = -1;
};
void zart_compare(const uint32_t* pixels, int32_t width, const Rect& r, ZartCompare* c) {
  ComposeRecord& rec = compose_self();
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const size_t k = size_t(y) * size_t(width) + size_t(x);
      if (rec.square_map.cells[k].square == 0) continue;
      ++c->examined;
      if (pixels[k] == rec.zart_scratch[k]) continue;
      if (c->differ++ == 0) {
        c->first_x = x;
        c->first_y = y;
      }
    }
}

// Step 1 of the art pass and its redraw: the picture, a map of its size, the pack's terrain art.
bool zart_ready(const uint32_t* pixels, int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  if (pixels == nullptr) return false;
  if (rec.square_map.cells == nullptr) return false;
  // The map is indexed with the picture's width, so one of another size would name the wrong
  // squares. It is freed here, and the pass reports that it drew nothing.
  if (rec.square_map.width != width || rec.square_map.height != height) {
    compose_square_map_free();
    return false;
  }
  const PackState* pack = pack_routines.get();
  return compose_is_on() != 0 && pack != nullptr && rec.squares_valid != 0 && pack->terrain_sheet >= 0;
}

}  // namespace

// The phase is changed only between parallel_for calls, so the jobs of one call all read the same
// value without a lock.
void compose_zoom_squares_job(void* context, int32_t job) {
  ZartPass& p = *static_cast<ZartPass*>(context);
  if (p.phase == 1) {
    zart_collect(p, p.jobs[job]);
  } else {
    zart_draw(p, p.jobs[job], job);
  }
}

int32_t compose_zoom_squares(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count,
                             int32_t kind, Rect* out, uint64_t* earliest) {
  ComposeRecord& rec = compose_self();
  *out = Rect{0, 0, 0, 0};
  *earliest = kComposeNever;
  const PackState* pack = pack_routines.get();
  if (pixels == nullptr || rects == nullptr || count <= 0 || pack == nullptr || rec.square_map.cells == nullptr ||
      rec.square_map.width != width || rec.square_map.height != height || rec.square_keys == nullptr)
    return 0;
  ZartPass& p = zart();
  p.pixels = pixels;
  p.width = width;
  p.height = height;
  p.scale = rec.zoom_scale;
  p.step = compose_terrain_step(pack->terrain_cell, p.scale, p.scale);
  p.mark = rec.square_map.mark;
  const bool shared = rec.zoom_picture.pixels != nullptr;
  // With a shared picture, kind 0 writes through, kind 1 also skips marked cells, and kind 2 does
  // neither. Without one both flags are off, as no marks are written that a redraw could go by.
  p.write_through = kind != 2 && shared;
  p.skip_marked = kind == 1 && shared;
  p.retried = p.failed = 0;
  uint64_t area = 0;
  int32_t top = 0, bottom = 0;
  zart_clip(rects, count, width, height, &p.rects, &top, &bottom, &area);
  int32_t jobs = 1;
  const int32_t threads = worker_count();
  // Pays for the pool only from 65536 pixels on, such as 256 x 256. More than 7 rows guarantees at
  // least two jobs of four rows; 1080 rows with 8 threads give min(270, min(16, 64)) = 16 jobs.
  if (kind != 2 && area > 65535 && count < 1048576 && threads > 1 && rec.on_pool == 0 && parallel_busy() == 0 &&
      rec.parallel_layers == 0 && bottom - top > 7)
    jobs = std::min((bottom - top) / 4, std::min(2 * threads, kZartJobsMax));
  int32_t drawn = 0;
  if (jobs > 1) {
    const bool verify = host_modern_verify() != 0;
    ComposeCellKey* expected = rec.zart_keys_expected;
    int32_t expected_count = 0, expected_drawn = 0;
    Rect expected_rect{0, 0, 0, 0};
    uint64_t expected_earliest = kComposeNever;
    bool compared = false;
    if (verify && zart_scratch_grow(size_t(width) * size_t(height))) {
      // The reference starts from the picture as it is now, at the same offsets, so pixels that
      // neither pass draws compare equal. It has to be copied before the real pass changes them.
      std::memcpy(rec.zart_scratch.data() + size_t(top) * size_t(width), pixels + size_t(top) * size_t(width),
                  size_t(bottom - top) * size_t(width) * sizeof(uint32_t));
      zart_reference(p, rec.zart_scratch.data(), top, bottom, expected, &expected_count, &expected_rect,
                     &expected_earliest, &expected_drawn);
      compared = true;
    }
    for (int32_t j = 0; j < jobs; ++j)
      zart_job_reset(p.jobs[j], top + (bottom - top) * j / jobs, top + (bottom - top) * (j + 1) / jobs);
    // Collect, fetch and draw must follow in this order: the fetch needs the complete lists of all
    // jobs, and the draw needs the finished table.
    p.phase = 1;
    parallel_for(jobs, compose_zoom_squares_job, &p);
    zart_fetch(p, jobs);
    p.phase = 2;
    parallel_for(jobs, compose_zoom_squares_job, &p);
    drawn = zart_merge(p, jobs, out, earliest);
    if (compared) {
      ZartCompare c;
      zart_compare(pixels, width, Rect{0, top, width, bottom}, &c);
      speed_log_x_line(c.differ, c.examined, 0, top, width, bottom, c.first_x, c.first_y, 5);
      ComposeCellKey* after = rec.zart_keys_after;
      int32_t after_count = 0;
      compose_cell_cache_save(after, &after_count);
      // Counts the cache keys that differ, plus one each for the earliest time, the drawn flag
      // with its rectangle, and the key count.
      uint64_t state_differ = 0;
      for (int32_t i = 0; i < kComposeCellCache; ++i)
        if (std::memcmp(&after[i], &expected[i], sizeof after[i]) != 0) ++state_differ;
      if (*earliest != expected_earliest) ++state_differ;
      if (drawn != expected_drawn || out->x0 != expected_rect.x0 || out->y0 != expected_rect.y0 ||
          out->x1 != expected_rect.x1 || out->y1 != expected_rect.y1)
        ++state_differ;
      if (after_count != expected_count) ++state_differ;
      speed_log_x_line(state_differ, static_cast<uint64_t>(after_count), out->x0, out->y0, out->x1, out->y1, p.failed,
                       p.retried, 6);
    }
  } else {
    p.phase = 0;
    zart_job_reset(p.jobs[0], top, bottom);
    zart_draw(p, p.jobs[0], 0);
    drawn = zart_merge(p, 1, out, earliest);
  }
  // The pass object is used again, so the flags are not left set for a later caller.
  p.write_through = p.skip_marked = false;
  return drawn;
}

int32_t compose_zoom_art(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count, Rect* out) {
  ComposeRecord& rec = compose_self();
  *out = Rect{0, 0, 0, 0};
  if (!zart_ready(pixels, width, height)) return 0;
  const uint64_t start = host_clock_us();
  compose_cell_cache_tick();
  // A new mark before drawing makes the marks of earlier passes stale, so a later redraw skips
  // just what has been drawn since this point.
  compose_square_map_next_mark();
  // Taken after the tick, so that it holds the cell generation this pass draws with;
  // compose_zoom_art_redraw compares against it.
  rec.zart_recorded = ZartRecorded{1, rec.square_map.allocations, rec.anim_clock, rec.cell_generation};
  uint64_t earliest = kComposeNever;
  const int32_t drawn = compose_zoom_squares(pixels, width, height, rects, count, 0, out, &earliest);
  if (earliest != kComposeNever && (rec.wake_deadline == -1 || static_cast<int64_t>(earliest) < rec.wake_deadline))
    rec.wake_deadline = static_cast<int64_t>(earliest);
  // Also holds back a deadline that was set before this call. With the clock at 1000 the result is
  // never below 1080.
  if (rec.wake_deadline != -1)
    rec.wake_deadline =
        std::max(compose_next_compose_time(static_cast<uint64_t>(rec.wake_deadline), start), rec.anim_clock + 80);
  return drawn;
}

// Adds to the recorded pass as long as the map is still the same allocation. Otherwise a detached
// call draws without recording anything, and any other call falls back to the full pass.
int32_t compose_zoom_art_redraw(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count,
                                int32_t detached, Rect* out) {
  ComposeRecord& rec = compose_self();
  *out = Rect{0, 0, 0, 0};
  if (!zart_ready(pixels, width, height)) return 0;
  if (rec.zart_recorded.on != 0 && rec.zart_recorded.allocations == rec.square_map.allocations) {
    const uint64_t start = host_clock_us();
    const int64_t clock = rec.anim_clock;
    // The new pixels are drawn at the recorded pass's clock, so animated squares show the same
    // frame as their neighbours already in the picture. The real clock is put back after the check
    // below, which needs the recorded one too.
    rec.anim_clock = rec.zart_recorded.clock;
    if (rec.cell_generation != rec.zart_recorded.cell_generation) {
      compose_cell_cache_tick();
      rec.zart_recorded.cell_generation = rec.cell_generation;
    }
    uint64_t earliest = kComposeNever;
    const int32_t drawn =
        compose_zoom_squares(pixels, width, height, rects, count, detached != 0 ? 2 : 1, out, &earliest);
    if (detached == 0 && host_modern_verify() != 0) compose_square_map_verify(pixels, width, height, rects, count);
    rec.anim_clock = clock;
    if (detached != 0) return drawn;
    if (rec.wake_deadline == -1 && earliest != kComposeNever) {
      const uint64_t now = host_clock_us();
      const int64_t elapsed_ms = now > start ? static_cast<int64_t>((now - start) / 1000) : 0;
      // Slow redraws are spaced out: one that took 25 ms at clock 5000 wakes no sooner than 5100.
      // Unlike the full pass, a deadline already set is left as it is.
      rec.wake_deadline = std::max(static_cast<int64_t>(earliest), rec.anim_clock + 4 * elapsed_ms);
    }
    return drawn;
  }
  if (detached != 0) {
    compose_cell_cache_tick();
    uint64_t earliest = kComposeNever;
    return compose_zoom_squares(pixels, width, height, rects, count, 2, out, &earliest);
  }
  return compose_zoom_art(pixels, width, height, rects, count, out);
}

void compose_square_map_verify(const uint32_t* pixels, int32_t width, int32_t height, const Rect* rects,
                               int32_t count) {
  ComposeRecord& rec = compose_self();
  if (rects == nullptr || count <= 0 || pixels == nullptr || rec.square_map.cells == nullptr ||
      rec.square_map.width != width || rec.square_map.height != height || rec.square_keys == nullptr)
    return;
  const PackState* pack = pack_routines.get();
  if (pack == nullptr) return;
  ZartPass& p = zart();
  std::vector<Rect> clipped;
  int32_t top = 0, bottom = 0;
  uint64_t area = 0;
  zart_clip(rects, count, width, height, &clipped, &top, &bottom, &area);
  if (top >= bottom || !zart_scratch_grow(size_t(width) * size_t(height))) return;
  std::memcpy(rec.zart_scratch.data() + size_t(top) * size_t(width), pixels + size_t(top) * size_t(width),
              size_t(bottom - top) * size_t(width) * sizeof(uint32_t));
  p.rects = clipped;
  p.width = width;
  p.height = height;
  p.scale = rec.zoom_scale;
  p.step = compose_terrain_step(pack->terrain_cell, p.scale, p.scale);
  // The reference draws marked cells as well, so pixels kept from earlier passes are compared with
  // a fresh drawing.
  p.skip_marked = false;
  Rect ignored{};
  uint64_t earliest = kComposeNever;
  int32_t drawn = 0;
  zart_reference(p, rec.zart_scratch.data(), top, bottom, nullptr, nullptr, &ignored, &earliest, &drawn);
  ZartCompare c;
  for (const Rect& r : clipped) zart_compare(pixels, width, r, &c);
  speed_log_x_line(c.differ, c.examined, 0, top, width, bottom, c.first_x, c.first_y, 10);
}

void compose_zoom_art_free() {
  ComposeRecord& rec = compose_self();
  // With the record cleared, the next redraw that is not detached runs a full pass.
  rec.zart_recorded = ZartRecorded{};
  delete rec.zart_pass;
  rec.zart_pass = nullptr;
  // Assigning an empty vector gives the memory back, which clear() would not do.
  rec.zart_scratch = std::vector<uint32_t>();
}
