// Phase tables, prepared records and the asset mask. The tables are made on the main thread
// before the bands; records are made under stripe 3 and the mask under stripe 6 while a compose
// runs on the pool, and their readers see a made record through its atomic state.
#include "modern/compose/compose_prepared.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_cpu.h"
#include "present/pres_view.h"

namespace {

int32_t phases(int32_t out, int32_t src) {
  if (out <= 0 || src <= 0) return 0;
  const int32_t n = out / std::gcd(out, src);
  return n <= kComposePhaseMax ? n : 0;
}

void fractions(int32_t n, int32_t out, int32_t src, uint32_t* f) {
  for (int32_t i = 0; i < kComposePhaseMax; ++i)
    f[i] = i < n ? static_cast<uint32_t>((((int64_t{i} << 16) + 32768) * src / out) & 0xFFFF) : 0;
}

class PoolLock {
 public:
  explicit PoolLock(uint32_t stripe) : stripe_(stripe), held_(compose_self().on_pool != 0) {
    if (held_) host_stripe_lock(stripe_);
  }
  ~PoolLock() {
    if (held_) host_stripe_unlock(stripe_);
  }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

 private:
  uint32_t stripe_;
  bool held_;
};

}  // namespace

void compose_prepared_free() {
  ComposeRecord& rec = compose_self();
  for (int32_t i = 0; i < rec.prepared_count; ++i) {
    delete[] rec.prepared[i].colours;
    delete[] rec.prepared[i].flags;
  }
  delete[] rec.prepared;
  rec.prepared = nullptr;
  rec.prepared_count = 0;
  rec.prepared_bytes = 0;
}

void compose_phase_tables(const PackState* pack, const ViewMapping* view, double scale_x, double scale_y) {
  ComposeRecord& rec = compose_self();
  const int32_t px = phases(view->out_w, view->src_w), py = phases(view->out_h, view->src_h);
  uint32_t fx[kComposePhaseMax], fy[kComposePhaseMax];
  fractions(px, view->out_w, view->src_w, fx);
  fractions(py, view->out_h, view->src_h, fy);
  const int32_t stamps = pack_routines.prov_stamps();
  if (rec.prepared != nullptr &&
      ((pack != nullptr ? pack->asset_count : 0) != rec.prepared_count || scale_x != rec.phase_scale_x ||
       scale_y != rec.phase_scale_y || stamps != rec.phase_stamps || px != rec.phase_x || py != rec.phase_y ||
       std::memcmp(fx, rec.phase_fraction_x, sizeof fx) != 0 || std::memcmp(fy, rec.phase_fraction_y, sizeof fy) != 0))
    compose_prepared_free();
  rec.phase_x = px;
  rec.phase_y = py;
  std::memcpy(rec.phase_fraction_x, fx, sizeof fx);
  std::memcpy(rec.phase_fraction_y, fy, sizeof fy);
  rec.phase_scale_x = scale_x;
  rec.phase_scale_y = scale_y;
  rec.phase_stamps = stamps;
}

void compose_prepared_table() {
  ComposeRecord& rec = compose_self();
  if (rec.prepared != nullptr || rec.phase_x == 0 || rec.phase_y == 0) return;
  const PackState* pack = pack_routines.get();
  const int32_t count = pack != nullptr ? pack->asset_count : 0;
  if (count <= 0) return;
  rec.prepared = new ComposePrepared[static_cast<size_t>(count)]();
  rec.prepared_count = count;
}

ComposePrepared* compose_prepared_record(const PackAsset* asset, int32_t index, int32_t picture_slot) {
  ComposeRecord& rec = compose_self();
  if (rec.phase_x == 0 || rec.phase_y == 0 || index < 0) return nullptr;
  if (rec.prepared != nullptr && index < rec.prepared_count && rec.prepared[index].state.load() > 0)
    return &rec.prepared[index];
  PoolLock lock(kComposePreparedStripe);
  if (rec.prepared == nullptr) {
    const PackState* pack = pack_routines.get();
    const int32_t count = pack != nullptr ? pack->asset_count : 0;
    if (count <= 0) return nullptr;
    rec.prepared = new ComposePrepared[static_cast<size_t>(count)]();
    rec.prepared_count = count;
  }
  if (index >= rec.prepared_count) return nullptr;
  ComposePrepared& r = rec.prepared[index];
  if (r.state.load() == 0) {
    int32_t w = asset->w, h = asset->h;
    r.x0 = asset->w > 0 ? asset->x : 0;
    r.y0 = asset->w > 0 ? asset->y : 0;
    if (asset->w <= 0) {
      const auto* picture = reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(picture_slot));
      w = picture != nullptr ? picture->width : 0;
      h = picture != nullptr ? picture->height : 0;
    }
    const uint64_t cells = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) * uint64_t(rec.phase_x * rec.phase_y) : 0;
    if (cells == 0 || rec.prepared_bytes + 5 * cells > kComposePreparedBudget) {
      r.state.store(-1);
    } else {
      r.colours = new uint32_t[cells];
      r.flags = new uint8_t[cells]();
      r.width = w;
      rec.prepared_bytes += 5 * cells;
      r.state.store(h);
    }
  }
  return r.state.load() > 0 ? &r : nullptr;
}

namespace {

// The record's cell of the tag's picture pixel, once the asset is known to be prepared.
// Inline: a span asks it once per picture pixel, where a call and its arguments cost as much again.
[[gnu::always_inline]] inline ComposePrepared* prepared_cell(const PackAsset* asset, int32_t index, ComposePrepared* r,
                                                             uint32_t tag, int32_t* offset, int32_t* mode) {
  ComposeRecord& rec = compose_self();
  if (r == nullptr) return nullptr;
  const int32_t x = static_cast<int32_t>((tag >> 10) & 2047), y = static_cast<int32_t>(tag & 1023);
  if (x < r->x0 || y < r->y0 || x >= r->x0 + r->width || y >= r->y0 + r->state.load()) return nullptr;
  if (asset->starts_at_first_draw != 0 && index < rec.asset_first_use_count) {
    uint64_t zero = 0;
    rec.asset_first_use[index].compare_exchange_strong(zero, static_cast<uint64_t>(rec.anim_clock) + 1);
  }
  *mode = asset->blend;
  *offset = ((y - r->y0) * rec.phase_y * r->width + (x - r->x0)) * rec.phase_x;
  return r;
}

}  // namespace

ComposePrepared* compose_prepared_at(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* offset,
                                     int32_t* mode) {
  ComposeRecord& rec = compose_self();
  if (rec.caches_off != 0 || rec.places.cover_count > 0) return nullptr;
  // Pixels near text take the glyph layer's way.
  if (pack->glyph_font_count > 0 && compose_text_mask_at(pixel->game_x, pixel->game_y) != 0) return nullptr;
  int32_t slot = 0, index = -1, ux = 1, uy = 1;
  const PackAsset* asset = compose_asset_of_tag(pack, tag, pixel, &slot, &index, &ux, &uy);
  if (asset != nullptr && index == rec.walls_asset.load(std::memory_order_relaxed) &&
      compose_citywin_contains(pixel->game_x, pixel->game_y) != 0)
    return nullptr;
  if (asset == nullptr || asset->frames.count > 1 || asset->tint >= 0 || ux != 1 || uy != 1)
    return nullptr;
  return prepared_cell(asset, index, compose_prepared_record(asset, index, slot), tag, offset, mode);
}

namespace {

// Each thread's column tables, one per place of a band's samplers, and the serial that tells a
// sampler's entries from those of the samplers before it.
thread_local std::vector<ComposeSampleColumn> prepared_sampler_columns[kComposeSamplersKept];
thread_local uint64_t prepared_sampler_serial = 0;

// The asset's image and scales as the picture colour takes them for a still picture: its one
// frame, picture units of its rectangle (or of the whole picture) and its overflow margin, and the
// footprint of a destination pixel of one picture unit per game pixel.
bool prepared_sampler_take(ComposePictureSampler* s, double scale_x, double scale_y) {
  ComposeRecord& rec = compose_self();
  const PackAsset* asset = s->asset;
  s->pixels = nullptr;
  s->row_y = -1;
  s->below_y = -1;
  s->serial = ++prepared_sampler_serial;
  int64_t start = 0;
  if (asset->starts_at_first_draw != 0 && s->index < rec.asset_first_use_count)
    start = static_cast<int64_t>(rec.asset_first_use[s->index].load()) - 1;
  const int32_t frame = pack_routines.frame_image(&asset->frames, asset->image, rec.anim_clock, start);
  PackImage image{};
  if (pack_routines.image(frame, &image) != 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
    return false;
  // Read after the image is in: a decode that made room for it has moved the generation already.
  s->generation = pack_routines.image_generation();
  const auto* picture = reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(s->slot));
  const int32_t margin = asset->overflow;
  const int32_t aw = asset->w > 0 ? asset->w : (picture != nullptr ? picture->width : 0);
  const int32_t ah = asset->w > 0 ? asset->h : (picture != nullptr ? picture->height : 0);
  s->origin_x = margin - (asset->w > 0 ? asset->x : 0);
  s->origin_y = margin - (asset->w > 0 ? asset->y : 0);
  s->units_x = asset->scale_x > 0 ? asset->scale_x : double(image.width) / std::max(aw + 2 * margin, 1);
  s->units_y = asset->scale_y > 0 ? asset->scale_y : double(image.height) / std::max(ah + 2 * margin, 1);
  constexpr int32_t kUnits = 1;  // picture units per game pixel on each axis
  s->step_x = kUnits * scale_x * s->units_x;
  s->step_y = kUnits * scale_y * s->units_y;
  s->taps_x = compose_sample_taps(s->step_x);
  s->taps_y = compose_sample_taps(s->step_y);
  s->bilinear = s->taps_x == 1 && s->taps_y == 1;
  s->pixels = image.pixels;
  s->width = image.width;
  s->height = image.height;
  return true;
}

// The band's sampler of the asset as drawn from the slot, made when first asked for; null once
// the band keeps as many as it can.
ComposePictureSampler* prepared_sampler_of(ComposePreparedLast* last, const PackAsset* asset, int32_t index,
                                           int32_t slot, const ComposePixel* pixel) {
  const auto same = [&](int32_t i) { return last->samplers[i].index == index && last->samplers[i].slot == slot; };
  if (last->sampler_last >= 0 && same(last->sampler_last)) return &last->samplers[last->sampler_last];
  for (int32_t i = 0; i < last->sampler_count; ++i)
    if (same(i)) {
      last->sampler_last = i;
      return &last->samplers[i];
    }
  if (last->sampler_count == kComposeSamplersKept) return nullptr;
  ComposePictureSampler& s = last->samplers[last->sampler_count];
  s = ComposePictureSampler{};
  s.place = last->sampler_count++;
  last->sampler_last = s.place;
  s.asset = asset;
  s.index = index;
  s.slot = slot;
  s.scale_x = pixel->scale_x;
  s.scale_y = pixel->scale_y;
  prepared_sampler_take(&s, s.scale_x, s.scale_y);
  return &s;
}

}  // namespace

ComposePrepared* compose_prepared_at_band(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                          ComposePreparedLast* last, int32_t* offset, int32_t* mode,
                                          ComposePictureSampler** sampler, int32_t* first) {
  ComposeRecord& rec = compose_self();
  *sampler = nullptr;
  if (first != nullptr) *first = -1;
  if (rec.caches_off != 0 || rec.places.cover_count > 0) return nullptr;
  if (pack->glyph_font_count > 0 && compose_text_mask_at(pixel->game_x, pixel->game_y) != 0) return nullptr;
  const int32_t slot = static_cast<int32_t>((tag >> 21) & 255);
  if (slot != last->slot) {
    const auto* picture = reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(slot));
    last->slot = slot;
    last->picture_id = picture != nullptr ? picture->id : -1;
    last->index = -1;
    last->record = nullptr;
    last->first = -1;
    if (last->picture_id >= 0 && last->picture_id < pack->pic_count) {
      const PackPicRun& run = pack->pic_runs[last->picture_id];
      if (run.count > 0) last->first = pack->asset_index[run.start];
    }
  }
  if (last->picture_id < 0) return nullptr;
  const int32_t gx = pixel->game_x, gy = pixel->game_y;
  const int32_t x = compose_tag_picture_x(tag), y = compose_tag_picture_y(tag);
  // The first asset of the picture answers every point its rectangle holds.
  int32_t index = last->first;
  const PackAsset* asset = index >= 0 ? &pack->assets[index] : nullptr;
  if (asset == nullptr || (asset->w != 0 && (x < asset->x || y < asset->y || x >= asset->x + asset->w || y >= asset->y + asset->h)))
    asset = compose_asset_at(pack, last->picture_id, x, y, &index);
  if (asset == nullptr || asset->frames.count > 1 || asset->tint >= 0) return nullptr;
  if (index == rec.walls_asset.load(std::memory_order_relaxed) && compose_citywin_contains(gx, gy) != 0)
    return nullptr;
  // One picture pixel a game pixel: the next pixel on each axis shows the next picture pixel (the
  // step is the neighbour's whenever it gives one), or the step is measured in full.
  const uint32_t* plane = compose_thread().pixel_plane1 == 0 ? rec.mirror_tags : rec.mirror_tags_aux;
  const bool picture_tag = compose_tag_kind(tag) == 1 && plane != nullptr;
  const bool next_x = picture_tag && compose_tag_picture_x(tag) < 2047 && gx + 1 < rec.mirror_width && gy < rec.mirror_height && gx >= -1 && gy >= 0 &&
                      plane[int64_t{gy} * rec.mirror_width + gx + 1] == tag + (1u << 10);
  const bool next_y = picture_tag && compose_tag_picture_y(tag) < 1023 && gy + 1 < rec.mirror_height && gx < rec.mirror_width && gx >= 0 && gy >= -1 &&
                      plane[int64_t{gy + 1} * rec.mirror_width + gx] == tag + 1u;
  if ((!next_x && compose_neighbour_step(tag, gx, gy, 1, 0) != 1) ||
      (!next_y && compose_neighbour_step(tag, gx, gy, 0, 1) != 1))
    return nullptr;
  if (index != last->index) {
    last->index = index;
    last->record = compose_prepared_record(asset, index, slot);
  }
  if (last->record != nullptr || index < 0) {
    ComposePrepared* r = prepared_cell(asset, index, last->record, tag, offset, mode);
    if (first != nullptr && r != nullptr && index == last->first) *first = index;
    return r;
  }
  // No record for it: the band samples the asset itself, as the picture colour would.
  if (asset->starts_at_first_draw != 0 && index < rec.asset_first_use_count) {
    uint64_t zero = 0;
    rec.asset_first_use[index].compare_exchange_strong(zero, static_cast<uint64_t>(rec.anim_clock) + 1);
  }
  *mode = asset->blend;
  *sampler = prepared_sampler_of(last, asset, index, slot, pixel);
  if (first != nullptr && *sampler != nullptr && index == last->first) *first = index;
  return nullptr;
}

namespace {

constexpr int32_t kPreparedSamplerUnits = 1;  // picture units per game pixel on each axis

double prepared_sampler_position_y(const ComposePictureSampler* s, int32_t py, uint32_t fraction_y) {
  return (s->origin_y + py + fraction_y / 65536.0 * kPreparedSamplerUnits) * s->units_y;
}

// One expression for both rows' axes: the row below answers as the row would at its fraction.
ComposeSampleAxis prepared_sampler_row(const ComposePictureSampler* s, int32_t py, uint32_t fraction_y) {
  return compose_sample_axis(prepared_sampler_position_y(s, py, fraction_y) - 0.5, s->height);
}

}  // namespace

void compose_picture_sample_below_row(ComposePictureSampler* s, int32_t picture_y, uint32_t fraction_y) {
  s->below = prepared_sampler_row(s, picture_y, fraction_y);
  s->axis_rows[2] = s->pixels + int64_t{s->below.a} * s->width;
  s->axis_rows[3] = s->pixels + int64_t{s->below.b} * s->width;
  s->below_y = picture_y;
  s->below_fraction = fraction_y;
}

int32_t compose_picture_sample_made(ComposePictureSampler* s, uint32_t tag, int32_t x, uint32_t fraction_x,
                                    uint32_t fraction_y, uint32_t* colour) {
  // The image may have been given back meanwhile (an inline compose decodes as it goes).
  if ((s->pixels == nullptr || s->generation != pack_routines.image_generation()) &&
      !prepared_sampler_take(s, s->scale_x, s->scale_y))
    return 0;
  constexpr int32_t kUnits = 1;
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  const auto position_x = [&] { return (s->origin_x + px + fraction_x / 65536.0 * kUnits) * s->units_x; };
  if (py != s->row_y || fraction_y != s->row_fraction) {
    if (s->bilinear) {
      s->row = prepared_sampler_row(s, py, fraction_y);
      s->axis_rows[0] = s->pixels + int64_t{s->row.a} * s->width;
      s->axis_rows[1] = s->pixels + int64_t{s->row.b} * s->width;
    } else {
      compose_sample_tap_axes(prepared_sampler_position_y(s, py, fraction_y), s->step_y, s->taps_y, s->height,
                              s->row_taps);
    }
    s->row_y = py;
    s->row_fraction = fraction_y;
  }
  if (!s->bilinear) {
    // Every position of a wide footprint is met once a compose: the area memo would only miss.
    ComposeSampleAxis xs[4];
    compose_sample_tap_axes(position_x(), s->step_x, s->taps_x, s->width, xs);
    *colour = compose_sample_tap_average(s->pixels, s->width, xs, s->taps_x, s->row_taps, s->taps_y);
    return 1;
  }
  if (x < 0) {
    *colour = compose_sample_corners(s->pixels, s->width, compose_sample_axis(position_x() - 0.5, s->width), s->row);
    return 1;
  }
  if (x >= s->column_count) {
    std::vector<ComposeSampleColumn>& table = prepared_sampler_columns[s->place];
    if (static_cast<size_t>(x) >= table.size()) table.resize(static_cast<size_t>(x) + 1024, ComposeSampleColumn{});
    s->columns = table.data();
    s->column_count = static_cast<int32_t>(table.size());
  }
  ComposeSampleColumn& column = s->columns[x];
  if (column.serial != s->serial || column.picture_x != px || column.fraction != fraction_x)
    column = ComposeSampleColumn{s->serial, px, fraction_x, compose_sample_axis(position_x() - 0.5, s->width)};
  *colour = compose_sample_corners(s->pixels, s->width, column.axis, s->row);
  return 1;
}

namespace {

// The columns' arithmetic in its two forms, the plain lanes of two and the AVX2 lanes of four:
// each lane's operations are the same in the same order, so both answer to the bit, and a column
// keeps its image rows' channels as the plain lanes hold them, whichever form took them.
struct SampleLanesPlain {
  using Lanes = ComposeSampleLanes;
  [[gnu::always_inline]] static inline Lanes load(const ComposeSampleLanes& kept) { return kept; }
  [[gnu::always_inline]] static inline void store(ComposeSampleLanes& kept, Lanes h) { kept = h; }
  [[gnu::always_inline]] static inline Lanes across(const uint32_t* row, ComposeSampleAxis cx) {
    return compose_sample_across(row, cx);
  }
  [[gnu::always_inline]] static inline uint32_t down(Lanes top, Lanes bottom, ComposeSampleAxis cy) {
    return compose_sample_down(top, bottom, cy);
  }
};

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_SAMPLE_RUN_AVX2 1
static_assert(sizeof(ComposeSampleLanes) == 4 * sizeof(double));
// Not forced inline: these reach the loop only inside the AVX2 routine, which takes in all it calls.
struct SampleLanesAvx2 {
  struct Lanes {
    __m256d v;  // blue, green, red, alpha
  };
  __attribute__((target("avx2"))) static inline Lanes load(const ComposeSampleLanes& kept) {
    return Lanes{_mm256_loadu_pd(reinterpret_cast<const double*>(&kept))};
  }
  __attribute__((target("avx2"))) static inline void store(ComposeSampleLanes& kept, Lanes h) {
    _mm256_storeu_pd(reinterpret_cast<double*>(&kept), h.v);
  }
  __attribute__((target("avx2"))) static inline __m256d widen(uint32_t p) {
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p))));
  }
  __attribute__((target("avx2"))) static inline Lanes across(const uint32_t* row, ComposeSampleAxis cx) {
    return Lanes{_mm256_add_pd(_mm256_mul_pd(widen(row[cx.a]), _mm256_set1_pd(1 - cx.f)),
                               _mm256_mul_pd(widen(row[cx.b]), _mm256_set1_pd(cx.f)))};
  }
  __attribute__((target("avx2"))) static inline uint32_t down(Lanes top, Lanes bottom, ComposeSampleAxis cy) {
    const __m256d mixed = _mm256_add_pd(_mm256_mul_pd(top.v, _mm256_set1_pd(1 - cy.f)),
                                        _mm256_mul_pd(bottom.v, _mm256_set1_pd(cy.f)));
    const __m128i channels = _mm256_cvttpd_epi32(_mm256_add_pd(mixed, _mm256_set1_pd(0.5)));
    // Every channel lies within 0 .. 255, so the narrowing packs keep it as it is.
    const __m128i zero = _mm_setzero_si128();
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(channels, zero), zero)));
  }
};
#endif

// The image row's channels at the column's axis, taken from the column where it keeps them, else
// taken across and kept in place of the higher row of the two it keeps (rows go down the band).
template <class K>
[[gnu::always_inline]] inline typename K::Lanes sample_column_across(ComposeSampleColumn& c, const uint32_t* pixels,
                                                                     int32_t row) {
  if (c.across_row[0] == row) return K::load(c.across[0]);
  if (c.across_row[1] == row) return K::load(c.across[1]);
  const typename K::Lanes h = K::across(pixels, c.axis);
  const int32_t slot = c.across_row[0] <= c.across_row[1] ? 0 : 1;
  c.across_row[slot] = row;
  K::store(c.across[slot], h);
  return h;
}

// compose_picture_sample_run in the lanes of K.
template <class K>
[[gnu::always_inline]] inline int32_t sample_run(ComposePictureSampler* s, uint32_t tag, int32_t x, int32_t end,
                                                 const int32_t* col_source, const int32_t* col_fraction,
                                                 uint32_t fraction_y, uint32_t* colours, uint32_t fraction_below,
                                                 uint32_t* below) {
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  if (!s->bilinear || py != s->row_y || fraction_y != s->row_fraction || s->pixels == nullptr ||
      s->generation != pack_routines.image_generation())
    return 0;
  if (below != nullptr && (py != s->below_y || fraction_below != s->below_fraction))
    compose_picture_sample_below_row(s, py, fraction_below);
  if (end > s->column_count) end = s->column_count;
  ComposeSampleColumn* columns = s->columns;
  const uint64_t serial = s->serial;
  const ComposeSampleAxis row = s->row, under = s->below;
  const uint32_t* const* rows = s->axis_rows;
  // Picture column px is the one source column x shows; the picture row goes on at the next ones.
  const int32_t picture_x0 = px - col_source[x];
  int32_t n = 0;
  for (; x < end; ++x, ++n) {
    ComposeSampleColumn& c = columns[x];
    if (c.serial != serial || c.picture_x != picture_x0 + col_source[x] ||
        c.fraction != static_cast<uint32_t>(col_fraction[x]))
      break;
    const typename K::Lanes top = sample_column_across<K>(c, rows[0], row.a),
                            bottom = sample_column_across<K>(c, rows[1], row.b);
    colours[n] = K::down(top, bottom, row);
    if (below != nullptr) {
      // The row below mostly starts at this row's lower image row.
      const typename K::Lanes top_b = under.a == row.b ? bottom : sample_column_across<K>(c, rows[2], under.a);
      below[n] = K::down(top_b, sample_column_across<K>(c, rows[3], under.b), under);
    }
  }
  return n;
}

using SampleRun = int32_t (*)(ComposePictureSampler*, uint32_t, int32_t, int32_t, const int32_t*, const int32_t*,
                              uint32_t, uint32_t*, uint32_t, uint32_t*);

int32_t sample_run_plain(ComposePictureSampler* s, uint32_t tag, int32_t x, int32_t end, const int32_t* col_source,
                         const int32_t* col_fraction, uint32_t fraction_y, uint32_t* colours, uint32_t fraction_below,
                         uint32_t* below) {
  return sample_run<SampleLanesPlain>(s, tag, x, end, col_source, col_fraction, fraction_y, colours, fraction_below,
                                      below);
}

#ifdef QOR_SAMPLE_RUN_AVX2
__attribute__((target("avx2"), flatten)) int32_t sample_run_avx2(ComposePictureSampler* s, uint32_t tag, int32_t x,
                                                                 int32_t end, const int32_t* col_source,
                                                                 const int32_t* col_fraction, uint32_t fraction_y,
                                                                 uint32_t* colours, uint32_t fraction_below,
                                                                 uint32_t* below) {
  return sample_run<SampleLanesAvx2>(s, tag, x, end, col_source, col_fraction, fraction_y, colours, fraction_below,
                                     below);
}
#endif

SampleRun sample_run_best() {
#ifdef QOR_SAMPLE_RUN_AVX2
  if (pres_cpu_has_avx2()) return sample_run_avx2;
#endif
  return sample_run_plain;
}

// Chosen before any compose: asked for on the first call, the choice cost every call its test.
std::atomic<SampleRun> g_sample_run{sample_run_best()};

}  // namespace

// Out of the band's loop: inline there, its body cost the cell runs' loop beside it its registers.
int32_t compose_picture_sample_run(ComposePictureSampler* s, uint32_t tag, int32_t x, int32_t end,
                                   const int32_t* col_source, const int32_t* col_fraction, uint32_t fraction_y,
                                   uint32_t* colours, uint32_t fraction_below, uint32_t* below) {
  return g_sample_run.load(std::memory_order_relaxed)(s, tag, x, end, col_source, col_fraction, fraction_y, colours,
                                                      fraction_below, below);
}

bool compose_picture_sample_select_accelerated(bool wanted) {
  const SampleRun r = wanted ? sample_run_best() : sample_run_plain;
  g_sample_run.store(r, std::memory_order_relaxed);
  return r != sample_run_plain;
}

int32_t compose_is_mask_asset(const PackAsset* asset) {
  return asset != nullptr && asset->pic == 200 && asset->x == 386 && asset->y == 226 && asset->image >= 0 ? 1 : 0;
}

const ComposeMask* compose_asset_mask(const PackAsset* asset) {
  ComposeRecord& rec = compose_self();
  if (rec.prepared_mask.valid.load() != 0 && rec.prepared_mask.image == asset->image)
    return &rec.prepared_mask.mask;
  PackImage im{};
  if (pack_routines.image(asset->image, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0)
    return nullptr;
  PoolLock lock(kComposeMaskStripe);
  if (rec.prepared_mask.valid.load() != 0 && rec.prepared_mask.image == asset->image)
    return &rec.prepared_mask.mask;
  rec.prepared_mask.valid.store(0);
  const int32_t w = im.width, h = im.height;
  const int64_t n = int64_t{w} * h;
  if (rec.prepared_mask.capacity < 2 * n) {
    delete[] rec.prepared_mask.buffer;
    rec.prepared_mask.buffer = new uint8_t[static_cast<size_t>(2 * n)];
    rec.prepared_mask.capacity = 2 * n;
  }
  uint8_t* plane = rec.prepared_mask.buffer;
  uint8_t* scratch = rec.prepared_mask.buffer + n;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t m = 0;
      for (int32_t k = std::max(0, x - 4); k <= std::min(w - 1, x + 4); ++k)
        m = std::max(m, (im.pixels[int64_t{y} * w + k] >> 16) & 0xFFu);
      scratch[int64_t{y} * w + x] = static_cast<uint8_t>(m);
    }
  ComposeMask& mask = rec.prepared_mask.mask;
  mask = ComposeMask{plane, w, h, w, h, 0, 0};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t m = 0;
      for (int32_t k = std::max(0, y - 4); k <= std::min(h - 1, y + 4); ++k) m = std::max(m, scratch[int64_t{k} * w + x]);
      plane[int64_t{y} * w + x] = m;
      if (m != 0) {
        mask.x0 = std::min(mask.x0, x);
        mask.y0 = std::min(mask.y0, y);
        mask.x1 = std::max(mask.x1, x + 1);
        mask.y1 = std::max(mask.y1, y + 1);
      }
    }
  if (mask.x0 >= mask.x1) mask.x0 = mask.y0 = mask.x1 = mask.y1 = 0;
  rec.prepared_mask.image = asset->image;
  rec.prepared_mask.valid.store(1);
  return &mask;
}

void compose_asset_mask_free() {
  ComposeRecord& rec = compose_self();
  delete[] rec.prepared_mask.buffer;
  rec.prepared_mask.buffer = nullptr;
  rec.prepared_mask.capacity = 0;
  rec.prepared_mask.image = -1;
  rec.prepared_mask.valid.store(0);
}

void compose_prepared_next_key(const PackState* pack, uint32_t before_tag, int32_t first_index,
                               ComposePrepared* record, ComposePictureSampler* sampler, ComposePreparedNext* key) {
  ComposeRecord& rec = compose_self();
  *key = ComposePreparedNext{};
  if (first_index < 0 || rec.caches_off != 0 || rec.places.cover_count > 0) return;
  const PackAsset* asset = &pack->assets[first_index];
  key->asset = asset;
  key->record = record;
  key->sampler = sampler;
  key->first_index = first_index;
  key->slot = before_tag >> 21;
  key->glyphs = pack->glyph_font_count > 0;
  key->walls = &rec.walls_asset;
  key->planes[0] = rec.mirror_tags;
  key->planes[1] = rec.mirror_tags_aux;
  key->mirror_w = rec.mirror_width;
  key->mirror_h = rec.mirror_height;
  key->phase_x = rec.phase_x;
  key->phase_y = rec.phase_y;
  if (asset->starts_at_first_draw != 0 && first_index < rec.asset_first_use_count)
    key->first_use = &rec.asset_first_use[first_index];
  key->anim_clock = &rec.anim_clock;
}

ComposePrepared* compose_prepared_next(const PackState* pack, uint32_t tag, int32_t gx, int32_t gy, uint32_t before_tag,
                                       int32_t first_index, ComposePrepared* record, int32_t* offset, int32_t* mode) {
  if (record == nullptr) return nullptr;
  ComposePreparedNext key;
  compose_prepared_next_key(pack, before_tag, first_index, record, nullptr, &key);
  return compose_prepared_next_at(key, tag, gx, gy, offset, mode);
}

ComposePictureSampler* compose_prepared_next_sampler(const PackState* pack, uint32_t tag, int32_t gx, int32_t gy,
                                                     uint32_t before_tag, int32_t first_index,
                                                     ComposePictureSampler* sampler, int32_t* mode) {
  if (sampler == nullptr) return nullptr;
  ComposePreparedNext key;
  compose_prepared_next_key(pack, before_tag, first_index, nullptr, sampler, &key);
  return compose_prepared_next_sampler_at(key, tag, gx, gy, mode);
}
