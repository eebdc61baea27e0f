// Prepared pictures: at a magnification whose ratio reduces to at most 8 output pixels per step,
// every output pixel of a single-frame asset is one of at most 64 sub-pixel phases of one picture
// pixel, so a record per asset keeps each (picture pixel, phase) colour once composed. At other
// magnifications (a sharp fit has 9 phases a side) the band samples such an asset itself, with
// what the sample depends on taken once. Also the mask of the special city asset for the masked
// sampler.
#pragma once
#include <atomic>
#include <cstdint>

#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"

struct PackAsset;
struct PackState;
struct ViewMapping;

inline constexpr int32_t kComposePhaseMax = 8;
inline constexpr uint64_t kComposePreparedBudget = 100'663'296;  // 96 MiB of 5-byte cells
inline constexpr uint32_t kComposePreparedStripe = 3;
inline constexpr uint32_t kComposeMaskStripe = 6;

struct ComposePrepared {
  uint32_t* colours;  // width x height x phases, by picture row, phase row, picture column, phase column
  uint8_t* flags;     // set where a colour was stored
  int32_t x0, y0;     // the asset's rectangle origin in its picture
  int32_t width;
  std::atomic<int32_t> state;  // 0 not made, -1 refused, else made: its height
};
static_assert(sizeof(ComposePrepared) == 32);

// This part's variables in the compositor's record (compose_record.h).
struct ComposePreparedPart {
  // Phases per axis (0: no prepared pictures), their fractions (1/65536) and the key they were made for.
  int32_t phase_x{};
  int32_t phase_y{};
  uint32_t phase_fraction_x[kComposePhaseMax]{};
  uint32_t phase_fraction_y[kComposePhaseMax]{};
  double phase_scale_x{};
  double phase_scale_y{};
  int32_t phase_stamps{};
  ComposePrepared* prepared{};
  int32_t prepared_count{};
  uint64_t prepared_bytes{};
};

void compose_phase_tables(const PackState* pack, const ViewMapping* view, double scale_x, double scale_y);
void compose_prepared_free();
// Makes the table of records (main thread, before the bands): bands then only fill its entries.
void compose_prepared_table();
ComposePrepared* compose_prepared_record(const PackAsset* asset, int32_t index, int32_t picture_slot);
// The prepared record of the tag's asset at game pixel (x, y), with the offset of the tag's
// picture pixel's first cell and the asset's blend mode; null when prepared pictures do not apply.
struct ComposePixel;
ComposePrepared* compose_prepared_at(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* offset,
                                     int32_t* mode);
// A destination column's horizontal axis, and the sampler, picture column and fraction it was
// worked out for; and the last two image rows taken across at that axis with their channels
// (-1: none), which the next rows of the band meet again.
struct ComposeSampleColumn {
  uint64_t serial;
  int32_t picture_x;
  uint32_t fraction;
  ComposeSampleAxis axis;
  int32_t across_row[2] = {-1, -1};
  ComposeSampleLanes across[2]{};
};

// A picture asset the band samples itself where no prepared record holds it (the view has more
// phases than records keep, or the record was refused): everything its colour at a pixel depends
// on but the position, taken once for the band, so that each pixel costs one sample.
struct ComposePictureSampler {
  const PackAsset* asset = nullptr;
  int32_t index = -1, slot = -1;
  const uint32_t* pixels = nullptr;  // null: the image was not there when last asked
  int32_t width = 0, height = 0;
  uint32_t generation = 0;  // the pack's image generation the pixels were taken at
  int32_t origin_x = 0, origin_y = 0;  // the overflow margin less the asset's rectangle origin
  double units_x = 0, units_y = 0;     // image pixels per picture unit
  double scale_x = 0, scale_y = 0;     // source pixels per destination pixel
  double step_x = 0, step_y = 0;       // the footprint of one destination pixel
  bool bilinear = false;               // one tap on each axis
  int32_t taps_x = 1, taps_y = 1;
  // The vertical axis of the last picture row and row fraction asked for (its taps' axes where the
  // footprint takes several).
  int32_t row_y = -1;
  uint32_t row_fraction = 0;
  ComposeSampleAxis row{};
  ComposeSampleAxis row_taps[4]{};
  // The same for the row below, which the band samples beside the row where both show one source
  // row (bilinear only).
  int32_t below_y = -1;
  uint32_t below_fraction = 0;
  ComposeSampleAxis below{};
  // The image rows of the two axes (row.a, row.b, below.a, below.b), pointed at where each axis is
  // made: the runs of a destination row, two or three columns each at a sharp fit, read them again.
  const uint32_t* axis_rows[4]{};
  // The horizontal axis last worked out at each destination column (the thread's table of this
  // sampler's place in the band, its entries this sampler's while they hold its serial): the
  // band's rows of one picture meet the same columns at the same picture columns again.
  int32_t place = 0;
  uint64_t serial = 0;
  ComposeSampleColumn* columns = nullptr;
  int32_t column_count = 0;
};
// A band of a busy map meets dozens of unit and icon pictures; beyond these it takes the general path.
inline constexpr int32_t kComposeSamplersKept = 64;

// What the band composer's last prepared lookup learnt of a picture slot: its picture, and the
// record of the asset it found there; and the samplers of the assets it found without a record.
// Valid for one band: nothing it rests on changes while the bands run.
struct ComposePreparedLast {
  int32_t slot = -1;
  int32_t picture_id = -1;  // -1: no picture in the slot
  int32_t index = -1;       // the asset whose record is kept
  ComposePrepared* record = nullptr;
  int32_t first = -1;  // the picture's first asset
  // A run keeps its sampler for the band's later rows: entries are only ever added.
  ComposePictureSampler samplers[kComposeSamplersKept];
  int32_t sampler_count = 0;
  int32_t sampler_last = -1;  // the one given last: a run mostly asks for its neighbour's
};
// compose_prepared_at's answer, found without the tag lookup's cache: the picture of the slot and
// the asset's record are kept in last from one run of the band to the next. Where the asset would
// have a record but the view's phases or the budget give it none, *sampler is the band's sampler
// of it (else null).
// *first is the asset's index where a record or the band's sampler answered and the asset is the
// picture's first (-1 otherwise): what compose_prepared_next and compose_prepared_next_sampler
// need to answer the next pixel.
ComposePrepared* compose_prepared_at_band(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                          ComposePreparedLast* last, int32_t* offset, int32_t* mode,
                                          ComposePictureSampler** sampler, int32_t* first = nullptr);
// compose_prepared_at_band's answer at game pixel (gx, gy) for a picture tag of the slot of
// before_tag, which a record of the slot's first asset first_index answered: the slot's picture
// and that record stand for the band, so only what depends on the pixel itself is looked at
// again. Null where the full lookup is to be asked (never an answer of its own).
ComposePrepared* compose_prepared_next(const PackState* pack, uint32_t tag, int32_t gx, int32_t gy, uint32_t before_tag,
                                       int32_t first_index, ComposePrepared* record, int32_t* offset, int32_t* mode);
// The same where the band's sampler of the slot's first asset answered before_tag: that sampler
// with the asset's blend mode, or null where the full lookup is to be asked.
ComposePictureSampler* compose_prepared_next_sampler(const PackState* pack, uint32_t tag, int32_t gx, int32_t gy,
                                                     uint32_t before_tag, int32_t first_index,
                                                     ComposePictureSampler* sampler, int32_t* mode);
// What those two answers read beside the pixel, taken once where the full lookup answered: the
// band asks the next picture pixels inline, where a call with its arguments per source pixel cost
// more than the answer. Nothing it holds changes while the bands run but the walls asset, read
// through its atomic, and the thread's plane, read at each answer.
struct ComposePreparedNext {
  const PackAsset* asset = nullptr;  // the slot's first asset; null: every answer is null
  ComposePrepared* record = nullptr;
  ComposePictureSampler* sampler = nullptr;
  int32_t first_index = -1;
  uint32_t slot = 0;  // before_tag >> 21
  bool glyphs = false;
  const std::atomic<int32_t>* walls = nullptr;
  const uint32_t* planes[2]{};
  int32_t mirror_w = 0, mirror_h = 0;
  int32_t phase_x = 0, phase_y = 0;
  std::atomic<uint64_t>* first_use = nullptr;  // the asset's first draw to mark, or null
  const int64_t* anim_clock = nullptr;
};
void compose_prepared_next_key(const PackState* pack, uint32_t before_tag, int32_t first_index,
                               ComposePrepared* record, ComposePictureSampler* sampler, ComposePreparedNext* key);

// The slot's first asset where it answers the picture tag at game pixel (gx, gy) as it answered
// the key's tag (null where the full lookup is to be asked).
[[gnu::always_inline]] inline const PackAsset* compose_prepared_next_asset(const ComposePreparedNext& k, uint32_t tag,
                                                                           int32_t gx, int32_t gy) {
  if (k.asset == nullptr || compose_tag_kind(tag) != 1 || tag >> 21 != k.slot) return nullptr;
  if (k.glyphs && compose_text_mask_at(gx, gy) != 0) return nullptr;
  const int32_t x = compose_tag_picture_x(tag), y = compose_tag_picture_y(tag);
  const PackAsset* asset = k.asset;
  if (asset->w != 0 && (x < asset->x || y < asset->y || x >= asset->x + asset->w || y >= asset->y + asset->h))
    return nullptr;
  if (k.first_index == k.walls->load(std::memory_order_relaxed)) return nullptr;
  const uint32_t* plane = k.planes[compose_thread().pixel_plane1 == 0 ? 0 : 1];
  if (plane == nullptr) return nullptr;
  const int32_t mw = k.mirror_w, mh = k.mirror_h;
  if (static_cast<uint32_t>(gx) < static_cast<uint32_t>(mw) && static_cast<uint32_t>(gy) < static_cast<uint32_t>(mh)) {
    // A game pixel of the mirror, as the band's are: only the far edges bound its neighbours.
    const uint32_t* at = plane + int64_t{gy} * mw + gx;
    if (x >= 2047 || gx + 1 >= mw || at[1] != tag + (1u << 10)) return nullptr;
    if (y >= 1023 || gy + 1 >= mh || at[mw] != tag + 1u) return nullptr;
    return asset;
  }
  const bool next_x = x < 2047 && gx + 1 < mw && gy < mh && gx >= -1 && gy >= 0 &&
                      plane[int64_t{gy} * mw + gx + 1] == tag + (1u << 10);
  const bool next_y = y < 1023 && gy + 1 < mh && gx < mw && gx >= 0 && gy >= -1 &&
                      plane[int64_t{gy + 1} * mw + gx] == tag + 1u;
  if (!next_x || !next_y) return nullptr;
  return asset;
}

[[gnu::always_inline]] inline void compose_prepared_next_first_use(const ComposePreparedNext& k) {
  if (k.first_use == nullptr) return;
  uint64_t zero = 0;
  k.first_use->compare_exchange_strong(zero, static_cast<uint64_t>(*k.anim_clock) + 1);
}

// compose_prepared_next's answer from its key.
[[gnu::always_inline]] inline ComposePrepared* compose_prepared_next_at(const ComposePreparedNext& k, uint32_t tag,
                                                                        int32_t gx, int32_t gy, int32_t* offset,
                                                                        int32_t* mode) {
  ComposePrepared* r = k.record;
  if (r == nullptr) return nullptr;
  const PackAsset* asset = compose_prepared_next_asset(k, tag, gx, gy);
  if (asset == nullptr) return nullptr;
  const int32_t x = compose_tag_picture_x(tag), y = compose_tag_picture_y(tag);
  if (x < r->x0 || y < r->y0 || x >= r->x0 + r->width || y >= r->y0 + r->state.load()) return nullptr;
  compose_prepared_next_first_use(k);
  *mode = asset->blend;
  *offset = ((y - r->y0) * k.phase_y * r->width + (x - r->x0)) * k.phase_x;
  return r;
}

// compose_prepared_next_sampler's answer from its key.
[[gnu::always_inline]] inline ComposePictureSampler* compose_prepared_next_sampler_at(const ComposePreparedNext& k,
                                                                                     uint32_t tag, int32_t gx,
                                                                                     int32_t gy, int32_t* mode) {
  if (k.sampler == nullptr) return nullptr;
  const PackAsset* asset = compose_prepared_next_asset(k, tag, gx, gy);
  if (asset == nullptr) return nullptr;
  // As the full lookup marks the asset's first draw where it hands on its sampler.
  compose_prepared_next_first_use(k);
  *mode = asset->blend;
  return k.sampler;
}
// The colour (untinted, as a prepared cell holds it) that the tag's asset gives at the fractions
// of its picture pixel, drawn at destination column x (-1: none); 0 when its image is not there,
// and the pixel takes the general path.
int32_t compose_picture_sample_made(ComposePictureSampler* sampler, uint32_t tag, int32_t x, uint32_t fraction_x,
                                    uint32_t fraction_y, uint32_t* colour);
// The same, inline where the column and the row were met before (most pixels of a band).
inline int32_t compose_picture_sample(ComposePictureSampler* s, uint32_t tag, int32_t x, uint32_t fraction_x,
                                      uint32_t fraction_y, uint32_t* colour) {
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  if (s->bilinear && x >= 0 && x < s->column_count && py == s->row_y && fraction_y == s->row_fraction &&
      s->pixels != nullptr) {
    const ComposeSampleColumn& c = s->columns[x];
    if (c.serial == s->serial && c.picture_x == px && c.fraction == fraction_x &&
        s->generation == pack_routines.image_generation()) {
      *colour = compose_sample_corners(s->pixels, s->width, c.axis, s->row);
      return 1;
    }
  }
  return compose_picture_sample_made(s, tag, x, fraction_x, fraction_y, colour);
}

// Makes the vertical axis of the row below at its fraction.
void compose_picture_sample_below_row(ComposePictureSampler* s, int32_t picture_y, uint32_t fraction_y);

// The colours of destination columns x, x + 1 .. before end, as compose_picture_sample gives them,
// from the axes kept for the columns and the row: column x of the tag's picture pixel, and each
// column after it of the picture pixel as many picture columns on as its source column (of
// col_source) is beyond x's, so that a call goes on into the next runs of the picture's row. The
// count given stops at the first column whose axis is not kept (0 where the row is not the one
// kept). With below, the colours the row below at fraction_below gives too. Only what the
// sampler keeps to answer faster is changed (the row below's axis, the columns' image rows): a
// caller that stops early has changed no answer.
int32_t compose_picture_sample_run(ComposePictureSampler* s, uint32_t tag, int32_t x, int32_t end,
                                   const int32_t* col_source, const int32_t* col_fraction, uint32_t fraction_y,
                                   uint32_t* colours, uint32_t fraction_below, uint32_t* below);
// Chooses the AVX2 form of the runs' columns (when the processor has it) or the plain one;
// returns whether the AVX2 form is now in use. Tests switch to compare them.
bool compose_picture_sample_select_accelerated(bool wanted);

// The colour the row below at fraction_below gives at column x, where compose_picture_sample has
// just answered the tag's picture pixel there: 0 where the column's axis is not kept.
inline int32_t compose_picture_sample_below(ComposePictureSampler* s, uint32_t tag, int32_t x, uint32_t fraction_x,
                                            uint32_t fraction_below, uint32_t* colour) {
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  if (!s->bilinear || s->pixels == nullptr || x < 0 || x >= s->column_count) return 0;
  const ComposeSampleColumn& c = s->columns[x];
  if (c.serial != s->serial || c.picture_x != px || c.fraction != fraction_x) return 0;
  if (py != s->below_y || fraction_below != s->below_fraction) compose_picture_sample_below_row(s, py, fraction_below);
  *colour = compose_sample_corners(s->pixels, s->width, c.axis, s->below);
  return 1;
}

int32_t compose_is_mask_asset(const PackAsset* asset);
// The 9 x 9 maximum of the red channel of the asset's image, built once per image; null when the
// image cannot be decoded.
const ComposeMask* compose_asset_mask(const PackAsset* asset);
void compose_asset_mask_free();

struct ComposeAssetMaskSlot {
  ComposeMask mask{};
  uint8_t* buffer = nullptr;
  int64_t capacity = 0;
  int32_t image = -1;
  std::atomic<int32_t> valid{0};
};

// compose_prepared's own variables in the compositor's record (compose_record.h).
struct ComposePreparedOwn {
  ComposeAssetMaskSlot prepared_mask{};
};
