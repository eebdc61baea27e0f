// The frame services and the asynchronous compose's state.
#include "modern/compose/compose_async.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/speed_log.h"
#include "present/pres_scaler.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {}

namespace {

constexpr int32_t kWaitStepUs = 100;

// The clock is read only while the speed log is on.
struct ComposeTiming {
  bool on = false;
  uint64_t start = 0;
};
ComposeTiming timing_start() {
  ComposeTiming t;
  t.on = speed_log_on() != 0;
  if (t.on) t.start = host_clock_us();
  return t;
}
void timing_end(const ComposeTiming& t) {
  if (t.on) speed_log_section(kSpeedCompose, t.start);
}
void count_pixels(const Rect& r) {
  if (speed_log_on() != 0 && host_rect_empty(&r) == 0)
    speed_log_add_pixels(static_cast<uint64_t>(r.x1 - r.x0) * static_cast<uint64_t>(r.y1 - r.y0));
}

void measure(int32_t n) {
  ComposeRecord& rec = compose_self();
  const ComposeContext& c = rec.async_context;
  uint64_t pixels = 0, time = 0;
  for (int32_t i = 0; i < n; ++i) {
    const ComposeBand& b = rec.bands[i];
    pixels += static_cast<uint64_t>(c.right - c.left) * static_cast<uint64_t>(b.end_row - b.first_row);
    time += b.end_us - b.start_us;
  }
  if (pixels == 0) return;
  const double value = static_cast<double>(time) * 1000.0 / static_cast<double>(pixels);
  rec.ns_per_pixel = rec.ns_per_pixel <= 0 || value > rec.ns_per_pixel ? value : 0.75 * rec.ns_per_pixel + 0.25 * value;
}

}  // namespace

void compose_async_started_on(int32_t n, Rect asked) {
  ComposeRecord& rec = compose_self();
  rec.async_in_flight = 1;
  rec.async_started = n;
  rec.async_collect = n;
  rec.async_start_us = host_clock_us();
  rec.async_rect = asked;
}

void compose_finish_pending() {
  ComposeRecord& rec = compose_self();
  if (rec.async_in_flight == 0) return;
  const ComposeTiming start = timing_start();
  parallel_finish();
  rec.async_in_flight = 0;
  const int32_t n = std::min(rec.async_collect, rec.async_started);
  measure(n);
  compose_bands_end();
  rec.async_cut_row = -1;
  if (n < rec.async_started) {
    const ViewMapping& v = rec.async_context.view;
    const int32_t r = rec.bands[n].first_row;
    rec.async_cut_row =
        static_cast<int32_t>(std::max<int64_t>(0, compose_axis_position(r, v.out_y, v.src_h, v.out_h) / 65536));
    rec.async_rect.y1 = std::min(rec.async_rect.y1, r);
    rec.async_rect.y0 = std::min(rec.async_rect.y0, rec.async_rect.y1);
  }
  Rect merged{0, 0, 0, 0};
  compose_bands_merge(n, rec.bands, &merged);
  host_rect_union(&rec.async_rect, merged);
  rec.async_ready = 1;
  timing_end(start);
}

void compose_frame(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                   const Rect* rect) {
  const ComposeTiming start = timing_start();
  compose_finish_pending();
  if (rect == nullptr) return;
  count_pixels(*rect);
  Rect r = *rect;
  compose_frame_entry(s, frame, width, height, view, &r);
  timing_end(start);
}

int32_t compose_frame_async(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* source_rect, Rect* out) {
  ComposeRecord& rec = compose_self();
  *out = Rect{0, 0, 0, 0};
  if (view != nullptr && source_rect != nullptr) pres_view_map_rect_out(view, source_rect, out);
  compose_finish_pending();
  // The bands scale the plain picture into their own rows before they compose them.
  if (view != nullptr && s != nullptr) {
    pres_scaler_prepare(&rec.async_scaler, view);
    rec.scale_view = view;
    rec.scale_source = s->pixels;
    rec.scale_scaler = &rec.async_scaler;
  }
  rec.scale_taken = 0;
  const ComposeTiming start = timing_start();
  rec.async_ready = 0;
  count_pixels(*out);
  rec.async_allowed = 1;
  rec.async_cut_row = -1;
  Rect r = *out;
  compose_frame_entry(s, frame, width, height, view, &r);
  rec.async_allowed = 0;
  timing_end(start);
  // A compose that never reached its bands still leaves the plain picture, never a stale one.
  if (rec.scale_taken == 0 && host_rect_empty(out) == 0 && rec.scale_scaler != nullptr) {
    pres_scale_row(rec.scale_scaler, s->pixels, frame, out->x0, out->x1, out->y0, out->y1, nullptr);
  }
  rec.scale_view = nullptr;
  rec.scale_source = nullptr;
  rec.scale_scaler = nullptr;
  return rec.async_in_flight;
}

int32_t compose_async_busy() { return compose_self().async_in_flight != 0 && parallel_busy() != 0 ? 1 : 0; }

void compose_async_wait(int32_t* cut_row) {
  ComposeRecord& rec = compose_self();
  if (cut_row != nullptr) *cut_row = -1;
  if (rec.async_in_flight != 0) {
    uint64_t now = host_clock_us();
    while (now - rec.async_start_us < rec.async_wait_budget && parallel_busy() != 0) {
      const uint64_t until = now + kWaitStepUs;
      while ((now = host_clock_us()) < until) {
      }
    }
    const int32_t claimed = parallel_cancel();
    if (claimed >= 0 && claimed < rec.async_started) rec.async_collect = claimed;
    compose_finish_pending();
  }
  if (rec.async_ready != 0 && cut_row != nullptr) *cut_row = rec.async_cut_row;
}

int32_t compose_async_take(Rect* out) {
  ComposeRecord& rec = compose_self();
  compose_finish_pending();
  if (rec.async_ready == 0) return 0;
  *out = rec.async_rect;
  rec.async_ready = 0;
  return 1;
}

int32_t compose_thread_share(const ViewMapping* v, int32_t w, int32_t limit, int32_t budget_us) {
  ComposeRecord& rec = compose_self();
  const int32_t workers = worker_count();
  if (rec.ns_per_pixel <= 0 || v == nullptr || w <= 0 || limit <= 0 || workers - 1 < 1) return limit;
  if (v->src_w <= 0 || v->src_h <= 0 || v->out_w <= 0 || v->out_h <= 0) return limit;
  const double o = static_cast<double>(v->out_w) * w / v->src_w * (static_cast<double>(v->out_h) / v->src_h);
  if (o < 1) return limit;
  const int64_t r = std::max<int64_t>(1, static_cast<int64_t>((o + 12288 - 1) / o));
  const int64_t t = std::max<int64_t>(
      1, static_cast<int64_t>(static_cast<double>(budget_us) * 1000 / (static_cast<double>(r) * o * rec.ns_per_pixel)));
  return static_cast<int32_t>(std::min<int64_t>(limit, t * (workers - 1) * r));
}

void compose_set_banded_isolated(int32_t flag) { compose_self().banded_isolated = flag != 0 ? 1 : 0; }

// The colour plane of the sample cache arrives with it; until then the slots alone decide.
void compose_set_reuse_recorded(int32_t flag) {
  ComposeRecord& rec = compose_self();
  rec.reuse_recorded = flag != 0 && rec.sample_slots != nullptr ? 1 : 0;
}

void compose_set_reuse_enabled(int32_t flag) { compose_self().reuse_enabled = flag != 0 ? 1 : 0; }

void compose_drop_sample_cache() {
  if (compose_self().sample_slots != nullptr) compose_sample_reset();
}

void compose_frame_isolated(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* rect) {
  if (rect == nullptr) return;
  Rect r = *rect;
  compose_isolated_frame(s, frame, width, height, view, &r, 0);
}

void compose_frame_isolated_uncached(const Surface* s, uint32_t* frame, int32_t width, int32_t height,
                                     const ViewMapping* view, const Rect* rect) {
  if (rect == nullptr) return;
  Rect r = *rect;
  compose_isolated_frame(s, frame, width, height, view, &r, 1);
}

void compose_frame_snapshot(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* rect) {
  ComposeRecord& rec = compose_self();
  if (rect == nullptr) return;
  const Rect redraw_rect = rec.redraw_rect;
  const uint64_t redraw_due = rec.redraw_due;
  const int32_t redraw_pending = rec.redraw_pending;
  const Rect anim_rect = rec.anim_rect;
  const int32_t caches_off = rec.caches_off, full_pending = rec.full_pending,
                reuse_recorded = rec.reuse_recorded, matched = rec.frame_matched;
  const char* reason = rec.full_reason;
  const int64_t anim_due = rec.anim_due, wake = rec.wake_deadline;
  const int32_t anim_pending = rec.anim_pending;
  const int32_t grid_w = rec.grid_width, grid_h = rec.grid_height;
  const int32_t first_use_count = rec.asset_first_use_count;
  const int32_t sample_w = rec.sample_width, sample_h = rec.sample_height;
  const int32_t sampler_count = rec.sampler_count;

  compose_finish_pending();
  // The side compose records nothing and resets the sample cache: the frame's records are put back.
  const uint64_t sample_pixels = static_cast<uint64_t>(sample_w) * static_cast<uint64_t>(sample_h);
  auto saved = [](const void* plane, uint64_t bytes) -> void* {
    if (plane == nullptr || bytes == 0) return nullptr;
    void* copy = host_calloc(bytes);
    std::memcpy(copy, plane, bytes);
    return copy;
  };
  void* slots = saved(rec.sample_slots, sample_pixels * 8);
  void* bases = saved(rec.sample_base, sample_pixels * 4);
  void* colours = saved(rec.sample_colour, sample_pixels * 4);
  void* samplers = saved(rec.samplers, sizeof(ComposeSampler) * kComposeSamplers);
  uint8_t* grid = nullptr;
  const uint64_t grid_bytes = static_cast<uint64_t>(grid_w) * static_cast<uint64_t>(grid_h);
  if (rec.grid != nullptr && grid_bytes > 0) {
    grid = static_cast<uint8_t*>(host_calloc(grid_bytes));
    std::memcpy(grid, rec.grid, grid_bytes);
  }
  uint64_t* first_use = nullptr;
  if (rec.asset_first_use != nullptr && first_use_count > 0) {
    first_use = static_cast<uint64_t*>(host_calloc(8 * static_cast<uint64_t>(first_use_count)));
    for (int32_t i = 0; i < first_use_count; ++i) first_use[i] = rec.asset_first_use[i].load();
  }

  rec.async_allowed = 0;
  rec.caches_off = 1;
  rec.no_tiles = 1;
  rec.reuse_recorded = 0;
  Rect r = *rect;
  compose_frame_entry(s, frame, width, height, view, &r);

  rec.caches_off = caches_off;
  rec.full_pending = full_pending;
  rec.full_reason = reason;
  rec.reuse_recorded = reuse_recorded;
  rec.no_tiles = 0;
  if (grid != nullptr && rec.grid != nullptr && rec.grid_width == grid_w &&
      rec.grid_height == grid_h) {
    std::memcpy(rec.grid, grid, grid_bytes);
  }
  if (first_use != nullptr && rec.asset_first_use_count == first_use_count) {
    for (int32_t i = 0; i < first_use_count; ++i) rec.asset_first_use[i].store(first_use[i]);
  }
  if (rec.sample_width == sample_w && rec.sample_height == sample_h) {
    auto put_back = [](void* plane, const void* copy, uint64_t bytes) {
      if (plane != nullptr && copy != nullptr) std::memcpy(plane, copy, bytes);
    };
    put_back(rec.sample_slots, slots, sample_pixels * 8);
    put_back(rec.sample_base, bases, sample_pixels * 4);
    put_back(rec.sample_colour, colours, sample_pixels * 4);
  }
  if (rec.samplers != nullptr) {
    if (samplers != nullptr) {
      std::memcpy(rec.samplers, samplers, sizeof(ComposeSampler) * kComposeSamplers);
    } else {
      std::memset(rec.samplers, 0, sizeof(ComposeSampler) * kComposeSamplers);
    }
  }
  rec.sampler_count = sampler_count;
  host_free(slots);
  host_free(bases);
  host_free(colours);
  host_free(samplers);
  host_free(grid);
  host_free(first_use);
  rec.redraw_rect = redraw_rect;
  rec.redraw_due = redraw_due;
  rec.redraw_pending = redraw_pending;
  rec.anim_due = anim_due;
  rec.anim_pending = anim_pending;
  rec.wake_deadline = wake;
  rec.anim_rect = anim_rect;
  rec.frame_matched = matched;
}

void compose_bands_begin(const PackState* pack, double scale_x, double scale_y) {
  ComposeRecord& rec = compose_self();
  pack_routines.parallel_begin();
  if (pack != nullptr) pack_routines.glyphs_prepare(pack);
  if (rec.caches_off == 0) {
    ComposePixel scales{};
    scales.scale_x = scale_x;
    scales.scale_y = scale_y;
    compose_memo_lookup(0, 0, 0, &scales);
  }
  if (rec.cell_slots == nullptr)
    rec.cell_slots = static_cast<ComposeCellSlot*>(host_calloc(sizeof(ComposeCellSlot) * kComposeCellSlots));
  rec.on_pool = 1;
}

void compose_bands_end() {
  compose_self().on_pool = 0;
  compose_layer_pass_end();
  compose_cell_overflow_end();
  pack_routines.parallel_end();
}

void compose_frame_mode(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                        const Rect* rect, int32_t mode) {
  if (mode == 0) {
    compose_frame_isolated(s, frame, width, height, view, rect);
  } else {
    compose_frame_isolated_uncached(s, frame, width, height, view, rect);
  }
}

int32_t compose_vskip_wanted() { return compose_self().hold; }
void compose_set_vskip_wanted(int32_t flag) { compose_self().hold = flag != 0 ? 1 : 0; }
