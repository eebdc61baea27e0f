// The sample cache's planes and samplers, recorded by the bands (allocation and the sampler table
// under stripe 2 on the pool, each pixel's slot by the band owning its row), and the replay into
// the frame: one job inline, or on the pool after the calling thread filled the cells they read.
#include "modern/compose/compose_samples.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_controller.h"
#include "zoom/zoom_routines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// SSE2 belongs to the base x86-64 instruction set, so the streaming stores below need no run-time
// test of the processor. Other targets take the plain fill.
#define QOR_SAMPLES_X86 1
#include <emmintrin.h>
#endif

static_assert(sizeof(ComposeSampler) == 16);

namespace {

// One stripe guards both the making of the planes and the sampler table, since a thread's first
// request may need both.
constexpr uint32_t kSampleStripe = 2;

// A thread's last sampler of a compose pass. Animated terrain asks for the same sampler pixel after
// pixel, and the table's lock made the bands queue on one another; the table only grows within a
// pass, so the index found stays the table's answer until the pass ends or the table is cleared.
struct SamplesLastFound {
  uint64_t record = 0, pass = 0;
  uint32_t cleared = 0;
  int32_t image = 0, variant = 0;
  double footprint_x = 0, footprint_y = 0;
  int32_t sampler = 0;
};
// It needs no lock, being the thread's own. It goes stale through the pass number, the record's
// serial or the samplers_cleared count, so nobody has to reach into other threads to reset it.
thread_local SamplesLastFound samples_last_found;

// Call it with stripe 2 held when on the pool, and while no slot plane exists, because it
// overwrites the pointers. The zeroed slots mean that no pixel has a record yet.
void allocate_planes(int32_t w, int32_t h) {
  ComposeRecord& rec = compose_self();
  const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  rec.sample_base = static_cast<uint32_t*>(host_calloc(n * 4));
  rec.sample_colour = static_cast<uint32_t*>(host_calloc(n * 4));
  rec.sample_width = w;
  rec.sample_height = h;
  // Bands starting meanwhile look at the slot plane without stripe 2: it is published last.
  std::atomic_ref<uint64_t*>(rec.sample_slots)
      .store(static_cast<uint64_t*>(host_calloc(n * 8)), std::memory_order_release);
}

}  // namespace

// Rounds v to 5 whole and 11 fraction bits, enough for positions from 0 to just under 32. For
// example 1.5 gives 1.5 * 2048 + 0.5 = 3072.5, kept as 3072. Larger values stop at 65535.
uint16_t compose_fixed_11(double v) {
  const double f = v * 2048 + 0.5;
  // Written as a negated comparison so that a NaN also ends here as 0; converting one to an
  // integer would be undefined.
  if (!(f > 0)) return 0;
  return f >= 65535 ? 65535 : static_cast<uint16_t>(f);
}

// Looks the sampler up by linear probing. Single entries are not removed, the table is cleared as
// a whole, so the first free entry proves the sampler absent and is also where it goes. On the
// pool the caller holds stripe 2.
int32_t compose_sampler_find(int32_t key, int32_t variant, double footprint_x, double footprint_y) {
  ComposeRecord& rec = compose_self();
  if (rec.samplers == nullptr)
    rec.samplers = static_cast<ComposeSampler*>(host_calloc(sizeof(ComposeSampler) * kComposeSamplers));
  // The entry keeps floats, so the search must compare floats too. A double such as 0.1 would
  // differ from its stored float and add a new entry on each call.
  const float fx = static_cast<float>(footprint_x), fy = static_cast<float>(footprint_y);
  // The hash just picks where probing starts; the full comparison below decides. The products are
  // unsigned so that they wrap around without undefined overflow.
  const uint32_t h = (static_cast<uint32_t>(static_cast<int32_t>(std::trunc(footprint_y * 1024))) * 131u ^
                      static_cast<uint32_t>(static_cast<int32_t>(std::trunc(footprint_x * 1024))) * 97u ^
                      static_cast<uint32_t>(key) * 31153u ^ static_cast<uint32_t>(variant) * static_cast<uint32_t>(-25033)) &
                     0xFFFFu;
  for (int32_t i = 0; i < kComposeSamplers; ++i) {
    // The mask works because the table's size is a power of two: from h = 4095 the second probe
    // goes to entry 0.
    const int32_t at = static_cast<int32_t>((h + static_cast<uint32_t>(i)) & (kComposeSamplers - 1));
    ComposeSampler& s = rec.samplers[at];
    if (s.in_use == 0) {
      // With at most 3072 of the 4096 entries used, at least 1024 stay free and probes stay short.
      // A full table still finds the samplers it already holds, as this test is reached just at a
      // free entry.
      if (rec.sampler_count >= kComposeSamplersMax) return 0;
      const PackState* pack = pack_routines.get();
      s = ComposeSampler{key, static_cast<int16_t>(variant), 1, 0, fx, fy};
      if (pack != nullptr)
        s.step = static_cast<uint8_t>(compose_terrain_step(pack->terrain_cell, footprint_x, footprint_y));
      rec.sampler_count += 1;
      // One above the index, so that 0 in a slot's low 16 bits can mean no record.
      return at + 1;
    }
    if (s.key == key && s.variant == static_cast<int16_t>(variant) && s.footprint_x == fx && s.footprint_y == fy)
      return at + 1;
  }
  return 0;
}

namespace {

// The sampler of the thread's request (the planes made on the first), 0 when the table is full.
int32_t samples_request_sampler(const ComposeSampleRequest& q, int32_t frame_w, int32_t frame_h) {
  ComposeRecord& rec = compose_self();
  SamplesLastFound& last = samples_last_found;
  const uint64_t pass = compose_layer_pass();
  // The path without the lock. A remembered 0 may be returned as well, since a table that is full
  // stays full until it is cleared. The test of the slot plane matters after
  // compose_sample_free_planes, which leaves samplers_cleared alone: the next request must go on
  // to make new planes.
  if (pass != 0 && last.pass == pass && last.record == rec.serial && last.cleared == rec.samplers_cleared &&
      last.image == q.image && last.variant == q.variant && last.footprint_x == q.footprint_x &&
      last.footprint_y == q.footprint_y && rec.sample_slots != nullptr)
    return last.sampler;
  const bool pool = rec.on_pool != 0;
  if (pool) host_stripe_lock(kSampleStripe);
  if (rec.sample_slots == nullptr) allocate_planes(frame_w, frame_h);
  const int32_t sampler = compose_sampler_find(q.image, q.variant, q.footprint_x, q.footprint_y);
  // Read while the stripe is still held, so that the count belongs to the same table as the index
  // just found.
  const uint32_t cleared = rec.samplers_cleared;
  if (pool) host_stripe_unlock(kSampleStripe);
  last = SamplesLastFound{rec.serial, pass, cleared, q.image, q.variant, q.footprint_x, q.footprint_y, sampler};
  return sampler;
}

}  // namespace

// A pixel ends in one of two places: in the planes, to be sampled again by the replay, or on the
// draw list through compose_draw_append, to be composed again.
void compose_sample_record(const ComposePixel* pixel, int32_t not_reproducible, int64_t due, int32_t frame_w,
                           int32_t frame_h, int32_t recolour, uint32_t recolour_colour, uint32_t final_colour) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const ComposeSampleRequest& q = st.pixel_sample_request;
  const uint64_t when = due == -1 ? q.due : static_cast<uint64_t>(due);
  // A pixel that cannot be reproduced asks for no sampler, so it neither takes a table entry nor
  // causes the planes to be made.
  const int32_t sampler = not_reproducible == 0 ? samples_request_sampler(q, frame_w, frame_h) : 0;
  const int32_t x = pixel->dest_x, y = pixel->dest_y;
  // The planes keep the size they were made with, so a frame of another size must not index them;
  // the same holds for a position outside the frame.
  if (not_reproducible != 0 || sampler == 0 || rec.sample_width != frame_w || rec.sample_height != frame_h || x < 0 ||
      y < 0 || x >= frame_w || y >= frame_h) {
    compose_draw_append(x, y, when);
    return;
  }
  const int64_t p = int64_t{y} * frame_w + x;
  // From the low bits up, 16 each: sampler, x, y, recolour. Sampler 5 at x 1.5 and y 0.25 without
  // a recolour gives 0x0000020000000000 + 0x0C000000 + 5.
  rec.sample_slots[p] = static_cast<uint64_t>(sampler) | uint64_t{compose_fixed_11(q.x)} << 16 |
                        uint64_t{compose_fixed_11(q.y)} << 32 | uint64_t(static_cast<uint16_t>(recolour)) << 48;
  // An old value may stay here for a pixel without a recolour, as the replay reads this plane just
  // where the slot's recolour is not 0.
  if (recolour != 0) rec.sample_base[p] = recolour_colour;
  rec.sample_colour[p] = final_colour;
  st.pixel_anim_cached = 1;
  compose_pending_point(x, y, when);
}

int32_t compose_sample_record_span(int32_t x, int32_t y, int32_t count, const double* xs, const uint32_t* colours,
                                   int32_t frame_w, int32_t frame_h) {
  // An empty span counts as recorded, so the caller has nothing to fall back on.
  if (count <= 0) return 1;
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const ComposeSampleRequest& q = st.pixel_sample_request;
  const int32_t sampler = samples_request_sampler(q, frame_w, frame_h);
  // Tested for the whole span before the first write, so a refused span leaves its slots, colours
  // and the pending region untouched.
  if (sampler == 0 || rec.sample_width != frame_w || rec.sample_height != frame_h || x < 0 || y < 0 ||
      x + count > frame_w || y >= frame_h)
    return 0;
  const int64_t p = int64_t{y} * frame_w + x;
  // The sampler and y are the same along the row and just x is added per pixel. The recolour bits
  // stay 0, which is why sample_base needs no write here.
  const uint64_t head = static_cast<uint64_t>(sampler) | uint64_t{compose_fixed_11(q.y)} << 32;
  for (int32_t i = 0; i < count; ++i) rec.sample_slots[p + i] = head | uint64_t{compose_fixed_11(xs[i])} << 16;
  std::memcpy(rec.sample_colour + p, colours, static_cast<size_t>(count) * 4);
  st.pixel_anim_cached = 1;
  // The row's first and last pixels span what every one of them would add.
  compose_pending_point(x, y, q.due);
  compose_pending_point(x + count - 1, y, q.due);
  return 1;
}

// The pixel is an index, y * width + x, and is not checked against the plane. The base and colour
// planes keep their values, as the replay skips an empty slot before it touches them.
void compose_sample_clear(int64_t pixel) {
  ComposeRecord& rec = compose_self();
  if (rec.sample_slots != nullptr) rec.sample_slots[pixel] = 0;
}

namespace {

// Pieces of the slot plane cleared at once on the pool: a whole frame's plane is many megabytes,
// which one thread took in full before the bands could start.
constexpr int32_t kSampleResetPieces = 32;
// 2 MiB of slots at 8 bytes each are 262,144 pixels, such as 512 by 512.
constexpr uint64_t kSampleResetParallelBytes = uint64_t{1} << 21;

// It lives on the stack of compose_sample_reset_slots, which relies on parallel_for returning
// after the last piece is done.
struct SampleResetJob {
  uint64_t* slots;
  uint64_t count;
};

void sample_reset_piece(void* context, int32_t i) {
  const SampleResetJob& job = *static_cast<const SampleResetJob*>(context);
  // Both ends use the same rounding, so neighbouring pieces meet without gap or overlap: 100 slots
  // give 0 to 3, then 3 to 6, and the last piece ends at 100.
  const uint64_t from = job.count * static_cast<uint64_t>(i) / kSampleResetPieces;
  const uint64_t to = job.count * static_cast<uint64_t>(i + 1) / kSampleResetPieces;
  std::memset(job.slots + from, 0, static_cast<size_t>(to - from) * 8);
}

}  // namespace

void compose_sample_reset_slots() {
  ComposeRecord& rec = compose_self();
  if (rec.sample_slots == nullptr) return;
  const uint64_t count = static_cast<uint64_t>(rec.sample_width) * static_cast<uint64_t>(rec.sample_height);
  // A loop of the pool's own items, or one started and still running, takes no loop of its own.
  if (count * 8 >= kSampleResetParallelBytes && rec.on_pool == 0 && worker_count() > 1 && parallel_busy() == 0) {
    SampleResetJob job{rec.sample_slots, count};
    parallel_for(kSampleResetPieces, sample_reset_piece, &job);
  } else {
    std::memset(rec.sample_slots, 0, static_cast<size_t>(count) * 8);
  }
}

void compose_sample_clear_rows(int32_t from, int32_t to) {
  ComposeRecord& rec = compose_self();
  // The range is clamped to the plane, so a caller may pass rows beyond it; an empty or reversed
  // range does nothing.
  from = std::max(from, 0);
  to = std::min(to, rec.sample_height);
  if (rec.sample_slots == nullptr || from >= to) return;
  const int64_t w = rec.sample_width;
  uint64_t* slot = rec.sample_slots + from * w;
  int64_t n = (to - from) * w;
#ifdef QOR_SAMPLES_X86
  // A band's rows are most of a megabyte: stored through the caches they would push out what the
  // band is about to read (the memset of the whole plane, being larger, went past them already).
  for (; n > 0 && (reinterpret_cast<uintptr_t>(slot) & 15) != 0; --n) *slot++ = 0;
  // The streaming store needs a 16-byte aligned address. Slots are 8 bytes, so the loop above
  // clears at most one of them to get there.
  const __m128i zero = _mm_setzero_si128();
  for (; n >= 2; n -= 2, slot += 2) _mm_stream_si128(reinterpret_cast<__m128i*>(slot), zero);
  // Streaming stores are weakly ordered. The fence puts them before the stores that follow, so
  // another thread told that the rows are done does not find old slots.
  _mm_sfence();
#endif
  // Clears the one slot that may be left over after the pairs, or the whole range where the
  // streaming loop is not built.
  std::fill_n(slot, n, uint64_t{0});
}

// Slots recorded earlier still hold indices into the emptied table, so they must be cleared as
// well before anything replays them.
void compose_sample_reset_tables() {
  ComposeRecord& rec = compose_self();
  compose_grid_mark_all(kGridStale);
  if (rec.samplers != nullptr) std::memset(rec.samplers, 0, sizeof(ComposeSampler) * kComposeSamplers);
  rec.sampler_count = 0;
  // Makes the sampler remembered by each thread miss on its next request, even within the same
  // pass.
  ++rec.samplers_cleared;
  rec.redraw_rect = Rect{0, 0, 0, 0};
  rec.redraw_pending = 0;
}

void compose_sample_reset() {
  compose_sample_reset_slots();
  compose_sample_reset_tables();
}

// The sampler table stays, as its size does not depend on the frame's. With the slot pointer null,
// the next request makes planes of the new size.
void compose_sample_free_planes() {
  ComposeRecord& rec = compose_self();
  host_free(rec.sample_slots);
  host_free(rec.sample_base);
  host_free(rec.sample_colour);
  rec.sample_slots = nullptr;
  rec.sample_base = nullptr;
  rec.sample_colour = nullptr;
  rec.sample_width = rec.sample_height = 0;
}

void compose_sample_free() {
  ComposeRecord& rec = compose_self();
  compose_cell_cache_free();
  compose_sample_free_planes();
  host_free(rec.samplers);
  rec.samplers = nullptr;
  ++rec.samplers_cleared;
  rec.sampler_count = 0;
  rec.redraw_rect = Rect{0, 0, 0, 0};
  rec.redraw_pending = 0;
}

// ---- the replay

namespace {

bool under_zoom(const ComposeReplayPass& r, int32_t x, int32_t y) {
  for (int32_t i = 0; i < r.zoom_count; ++i)
    if (x >= r.zoom[i].x0 && x < r.zoom[i].x1 && y >= r.zoom[i].y0 && y < r.zoom[i].y1) return true;
  return false;
}

// Job j covers the rows from job_top(j) up to job_top(j + 1). Ten rows in four jobs start at 0, 2,
// 5 and 7 and end at 10. The product is 64-bit so that it cannot overflow.
int32_t job_top(const ComposeReplayPass& r, int32_t j) {
  const int32_t h = r.rect.y1 - r.rect.y0;
  return r.rect.y0 + static_cast<int32_t>(int64_t{j} * h / r.jobs);
}

void list_samplers(void* context, int32_t j) {
  ComposeReplayPass& r = *static_cast<ComposeReplayPass*>(context);
  ComposeReplayPassJob& job = r.job[j];
  // One bit for each possible 16-bit index: index 130 is bit 2 of word 2. The vector stays in the
  // record between replays, so assigning it again can reuse its memory.
  job.seen.assign(65536 / 64, 0);
  job.samplers.clear();
  job.samplers.reserve(256);
  for (int32_t y = job_top(r, j); y < job_top(r, j + 1); ++y) {
    for (int32_t x = r.rect.x0; x < r.rect.x1; ++x) {
      const uint16_t s = static_cast<uint16_t>(compose_self().sample_slots[int64_t{y} * r.width + x] & 0xFFFF);
      if (s == 0 || under_zoom(r, x, y)) continue;
      const uint16_t i = static_cast<uint16_t>(s - 1);
      if ((job.seen[i >> 6] >> (i & 63) & 1u) != 0) continue;
      job.seen[i >> 6] |= uint64_t{1} << (i & 63);
      job.samplers.push_back(i);
    }
  }
}

// Redraws the job's rows from the cells' current frames. Pending bounds cover the recorded pixels
// outside the zoom rectangles, drawn bounds just those that were painted. Jobs own separate rows
// and results, so they need no lock among themselves.
void run_job(void* context, int32_t j) {
  ComposeRecord& rec = compose_self();
  ComposeReplayPass& r = *static_cast<ComposeReplayPass*>(context);
  ComposeReplayPassJob& job = r.job[j];
  job.has_pending = job.has_drawn = 0;
  job.pending = job.drawn = Rect{0, 0, 0, 0};
  job.earliest = kComposeNever;
  int32_t last = -1;
  const TerrainCellEntry* cell = nullptr;
  int32_t step_x = 0, step_y = 0;
  for (int32_t y = job_top(r, j); y < job_top(r, j + 1); ++y) {
    int32_t p0 = -1, p1 = -1, d0 = -1, d1 = -1;
    for (int32_t x = r.rect.x0; x < r.rect.x1; ++x) {
      const int64_t p = int64_t{y} * r.width + x;
      const uint64_t slot = rec.sample_slots[p];
      const int32_t s = static_cast<int32_t>(slot & 0xFFFF);
      if (s == 0 || under_zoom(r, x, y)) continue;
      if (p0 < 0) p0 = x;
      p1 = x;
      // Neighbouring pixels often share a sampler, so the cell and its steps are looked up again
      // just when the index changes. The starting -1 matches no slot.
      if (s != last) {
        last = s;
        const ComposeSampler& sm = rec.samplers[s - 1];
        cell = compose_scaled_image(static_cast<uint32_t>(sm.key), sm.variant, sm.step);
        if (cell != nullptr) {
          // A cell spans 32 units whatever its size in pixels, and the step is in cell pixels with
          // 16 fraction bits. A footprint of 0.5 on a 64-pixel cell gives 0.5 * 64 / 32 * 65536 =
          // 65536, one pixel.
          step_x = static_cast<int32_t>(double(sm.footprint_x) * cell->size / 32 * 65536);
          step_y = static_cast<int32_t>(double(sm.footprint_y) * cell->size / 32 * 65536);
        }
      }
      // Without a cell the frame keeps its old colour, but the pixel already counts as pending and
      // so stays in the region for a later replay.
      if (cell == nullptr) continue;
      const int32_t fx = static_cast<int32_t>(slot >> 16 & 0xFFFF), fy = static_cast<int32_t>(slot >> 32 & 0xFFFF);
      // Size times the 11-bit position is again cell pixels with 16 fraction bits, because 65536 /
      // 32 = 2048. Position 16 is stored as 32768; times 64 that is 2097152, or pixel 32.
      uint32_t c = compose_cell_sample(cell->pixels, cell->size, cell->size * fx, cell->size * fy, step_x, step_y) &
                   0xFFFFFFu;
      const int32_t recolour = static_cast<int32_t>(slot >> 48 & 0xFFFF);
      // The slot holds the recolour one above the value compose_blend takes, so that 0 can mean
      // none. Blending starts from the kept base colour, not the last result, so repeated replays
      // do not pile up.
      if (recolour != 0) c = compose_blend(rec.sample_base[p], c, recolour - 1) & 0xFFFFFFu;
      r.frame[p] = c;
      rec.sample_colour[p] = c;
      job.earliest = std::min(job.earliest, cell->next_change);
      if (d0 < 0) d0 = x;
      d1 = x;
    }
    if (p0 >= 0) {
      host_rect_extend(&job.pending, p0, y, p1 + 1, y + 1);
      job.has_pending = 1;
    }
    if (d0 >= 0) {
      host_rect_extend(&job.drawn, d0, y, d1 + 1, y + 1);
      job.has_drawn = 1;
    }
  }
}

}  // namespace

int32_t compose_replay(uint32_t* frame, int32_t width, int32_t height, uint64_t now_us, Rect* out) {
  ComposeRecord& rec = compose_self();
  compose_finish_pending();
  if (out != nullptr) *out = Rect{0, 0, 0, 0};
  if (compose_is_on() == 0 || rec.redraw_pending == 0) return 0;
  const uint64_t start_us = host_clock_us();
  const uint64_t ms = now_us / 1000;
  // Leaving here keeps the region and its due time, so a later call can still replay it. The due
  // time is in milliseconds, hence the division of now_us.
  if (ms < rec.redraw_due || rec.sample_slots == nullptr || frame == nullptr || width != rec.sample_width ||
      height != rec.sample_height || rec.samplers == nullptr || rec.frame_matched == 0 || pres_active_kind() != 0)
    return 0;
  Rect rect = rec.redraw_rect;
  rect.x0 = std::max(rect.x0, 0);
  rect.y0 = std::max(rect.y0, 0);
  rect.x1 = std::min(rect.x1, width);
  rect.y1 = std::min(rect.y1, height);
  // The region is emptied before the jobs run and rebuilt from their pending bounds afterwards, so
  // it shrinks to the pixels that still have a record.
  rec.redraw_rect = Rect{0, 0, 0, 0};
  rec.redraw_pending = 0;
  // Trimming has to come before the jobs, which hold pointers into the cached cells while they
  // draw.
  if (rec.cell_cache_count >= kComposeCellCacheTrim) compose_cell_cache_free();
  if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return 0;
  ComposeReplayPass& r = rec.samples_replay_state;
  r.frame = frame;
  r.width = width;
  r.rect = rect;
  r.zoom = nullptr;
  r.zoom_count = 0;
  if (zoom_routines.layer_shown() != 0) {
    const ZoomClipRecord* clip = zoom_routines.zoom_map_window();
    if (clip != nullptr && clip->count > 0) {
      r.zoom = clip->rects;
      r.zoom_count = std::min(clip->count, kZoomClipRects);
    }
  }
  const int64_t area = int64_t{rect.x1 - rect.x0} * (rect.y1 - rect.y0);
  const int32_t threads = worker_count();
  // No more jobs than rows, so each has at least one, and no more than the job array holds. Eight
  // workers on 1080 rows give min(1080, 16, 64) = 16 jobs.
  r.jobs = threads < 2 || area < kComposeReplayParallelPixels
               ? 1
               : std::max(1, std::min({rect.y1 - rect.y0, 2 * threads, kComposeReplayJobs}));
  if (r.jobs == 1) {
    run_job(&r, 0);
  } else {
    parallel_for(r.jobs, list_samplers, &r);
    // The cells are made here, once each, so that the jobs on the pool only read the cache.
    std::vector<uint64_t> seen(65536 / 64, 0);
    for (int32_t j = 0; j < r.jobs; ++j) {
      for (const uint16_t i : r.job[j].samplers) {
        // Different jobs may list the same sampler, so the lists are merged through a second bit
        // set.
        if ((seen[i >> 6] >> (i & 63) & 1u) != 0) continue;
        seen[i >> 6] |= uint64_t{1} << (i & 63);
        const ComposeSampler& sm = rec.samplers[i];
        // The result is dropped on purpose: the call is made to fill the cache before the drawing
        // jobs look the cell up.
        compose_scaled_image(static_cast<uint32_t>(sm.key), sm.variant, sm.step);
      }
    }
    parallel_for(r.jobs, run_job, &r);
  }
  uint64_t earliest = kComposeNever;
  int32_t drew = 0;
  for (int32_t j = 0; j < r.jobs; ++j) {
    const ComposeReplayPassJob& job = r.job[j];
    if (job.has_pending != 0) {
      // The jobs' results are joined on the calling thread once the loop is over, so the shared
      // region needs no lock.
      host_rect_union(&rec.redraw_rect, job.pending);
      rec.redraw_pending = 1;
    }
    if (job.has_drawn != 0) {
      if (out != nullptr) host_rect_union(out, job.drawn);
      drew = 1;
    }
    earliest = std::min(earliest, job.earliest);
  }
  rec.redraw_due = static_cast<uint64_t>(compose_next_compose_time(earliest, start_us));
  return drew;
}
