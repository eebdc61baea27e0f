#include <algorithm>

#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"

namespace {

inline constexpr int32_t kSqaCandidates = 16;

struct SqaCandidate {
  int32_t asset;
  int64_t origin_x, origin_y;
  uint8_t picture_slot;
};

}  // namespace

int32_t compose_square_asset_sample(const PackState* pack, int32_t asset, int64_t origin_x, int64_t origin_y,
                                    int64_t x, int64_t y, uint32_t fx, uint32_t fy, double footprint,
                                    const ComposeSquareRecolour* recolour, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  const PackAsset& a = pack->assets[asset];
  const ComposeMask* mask = compose_is_mask_asset(&a) != 0 && a.tint >= 0 ? compose_asset_mask(&a) : nullptr;
  PackImage image{}, second{};
  int32_t weight = 0, frame, next = -1;
  if (a.frames.interpolate != 0 && a.frames.count > 1) {
    frame = pack_routines.frame_pair(&a.frames, rec.anim_clock, 0, &next, &weight);
    if (weight != 0 && (next < 0 || pack_routines.image(next, &second) != 0 || second.pixels == nullptr)) weight = 0;
  } else {
    frame = pack_routines.frame_image(&a.frames, a.image, rec.anim_clock, 0);
  }
  if (pack_routines.image(frame, &image) != 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
    return 0;
  const int32_t ov = a.overflow;
  const double px = double(x - origin_x) + fx / 65536.0 + ov, py = double(y - origin_y) + fy / 65536.0 + ov;
  auto sample = [&](const PackImage& im) {
    const double sx = a.scale_x > 0 ? a.scale_x : double(im.width) / std::max(1, a.w + 2 * ov);
    const double sy = a.scale_y > 0 ? a.scale_y : double(im.height) / std::max(1, a.h + 2 * ov);
    if (mask != nullptr)
      return compose_sample_masked(im.pixels, im.width, im.height, mask, px * sx, py * sy, footprint * sx,
                                   footprint * sy);
    return compose_sample_area(im.pixels, im.width, im.height, px * sx, py * sy, footprint * sx, footprint * sy);
  };
  uint32_t s = sample(image);
  if (weight > 0) s = compose_mix(s, sample(second), weight);
  PackImage tint{};
  if (mask == nullptr && recolour != nullptr && a.tint >= 0) {
    if (pack_routines.image(a.tint, &tint) == 0 && tint.pixels != nullptr && tint.width > 0 && tint.height > 0) {
      const double tx = px * (double(tint.width) / std::max(1, a.w + 2 * ov));
      const double ty = py * (double(tint.height) / std::max(1, a.h + 2 * ov));
      const uint32_t t = compose_sample_area(tint.pixels, tint.width, tint.height, tx, ty, 1, 1) >> 16 & 0xFF;
      if (t != 0) {
        compose_thread().pixel_palette_groups = 0xFFFFFFFFu;
        s = compose_tint(s, recolour->colour, static_cast<int32_t>(t));
      }
    }
    if (recolour->second != 0) s = compose_fade(s);
  }
  *out = s;
  return 1;
}

int32_t compose_square_recolour_of(const PackState* pack, int32_t asset, int64_t origin_x, int64_t origin_y,
                                   int32_t picture_slot, const ComposeTagReader* reader, ComposeSquareRecolour* out) {
  const PackAsset& a = pack->assets[asset];
  if (a.tint < 0 || a.w <= 0 || reader == nullptr || reader->pixel == nullptr) return 0;
  const ComposeRecolourSource source{origin_x, origin_y, reader->pixel, reader->context, 0, 0};
  const uint32_t tag = compose_make_picture_tag(picture_slot, a.x, a.y);
  out->colour = 0;
  out->second = 0;
  return compose_square_recolour(&a, static_cast<uint32_t>(asset), tag, &source, &out->colour, &out->second);
}

int32_t compose_square_assets_colour(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double footprint,
                                     const ComposeTagReader* reader, uint32_t colour, uint32_t* out) {
  const PackState* pack = pack_routines.get();
  if (pack == nullptr) return 0;
  const int64_t sx = compose_floor_div(x, 32), sy = compose_floor_div(y, 32);
  const int32_t reach = pack->max_overflow > 0 ? 1 : 0;
  const bool city = compose_thread().pixel_base_layers_only != 0;
  SqaCandidate found[kSqaCandidates];
  int32_t n = 0;
  for (int64_t r = sy - reach; r <= sy + reach; ++r) {
    if (r < 0 || r > 49) continue;
    for (int64_t c = sx - reach; c <= sx + reach; ++c) {
      const SquareRecord* rec = compose_square_record(pack, c, static_cast<int32_t>(r), reader);
      if (rec == nullptr) continue;
      for (int32_t e = 0; e < rec->count && n < kSqaCandidates; ++e) {
        const SquareRecordEntry& en = rec->entries[e];
        const PackAsset& a = pack->assets[en.asset];
        const int64_t ox = c * 32 + en.dx, oy = r * 32 + en.dy;
        if (x < ox - a.overflow || x >= ox + a.w + a.overflow || y < oy - a.overflow || y >= oy + a.h + a.overflow)
          continue;
        if (city && a.layer > 1) continue;
        found[n++] = SqaCandidate{en.asset, ox, oy, en.picture_slot};
      }
    }
  }
  if (n == 0) return 0;
  std::stable_sort(found, found + n, [pack](const SqaCandidate& a, const SqaCandidate& b) {
    const int32_t la = pack->assets[a.asset].layer, lb = pack->assets[b.asset].layer;
    return la != lb ? la < lb : a.asset < b.asset;
  });
  for (int32_t i = 0; i < n; ++i) {
    const SqaCandidate& c = found[i];
    ComposeSquareRecolour recolour{};
    const bool known = compose_is_mask_asset(&pack->assets[c.asset]) == 0 &&
                       compose_square_recolour_of(pack, c.asset, c.origin_x, c.origin_y, c.picture_slot, reader,
                                                  &recolour) != 0;
    uint32_t s = 0;
    if (compose_square_asset_sample(pack, c.asset, c.origin_x, c.origin_y, x, y, fx, fy, footprint,
                                    known ? &recolour : nullptr, &s) == 0)
      continue;
    colour = compose_blend(s, colour, pack->assets[found[i].asset].blend);
  }
  *out = colour & 0x00FFFFFFu;
  return 1;
}
