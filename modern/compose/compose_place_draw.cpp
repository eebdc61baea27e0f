// Placement sampling, the placement of a tag, the tint source, the drawing order, the placements
// and the covers over a pixel, and the shared mixes. Runs in bands on pool threads: it reads the
// placement table, the bucket grid, the pixel map, the tag planes and the pack, and writes only
// the calling thread's pixel state and draw list.
#include "modern/compose/compose_place_draw.h"

#include <algorithm>
#include <cstring>

#include "modern/compose/compose_change.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_track.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"

namespace {

constexpr int32_t kCoversAtPixel = 16;
constexpr int32_t kPlaceDrawNotSought = -2;

bool in_frame(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return x >= 0 && y >= 0 && x < rec.mirror_width && y < rec.mirror_height;
}

bool in_rect(const Rect& r, int32_t x, int32_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

uint32_t palette_rgb(int32_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// The pixel's bucket cell as a run of entries; false when the grid has none there.
// Asked at every destination pixel the covers may reach: the frame test as two unsigned comparisons.
[[gnu::always_inline]] inline bool cell_of(int32_t x, int32_t y, const int32_t** entries, int32_t* count) {
  const ComposeRecord& rec = compose_self();
  const ComposeBucketGrid& g = rec.buckets;
  if (g.start == nullptr || g.entries == nullptr) return false;
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(rec.mirror_width) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(rec.mirror_height))
    return false;
  const int32_t cx = static_cast<int32_t>(static_cast<uint32_t>(x) / 16),
                cy = static_cast<int32_t>(static_cast<uint32_t>(y) / 16);
  if (cx >= g.columns || cy >= g.rows) return false;
  const int64_t c = int64_t{cy} * g.columns + cx;
  *count = g.count[c];
  *entries = g.entries + g.start[c];
  return *count > 0;
}

// The placement of asset index around the tag's origin at the pixel: the nine positions, first
// found wins; with want_recolour only placements whose recolour is set count.
// A thread's last picture steps of a compose pass, per game column and tag plane, with the placements
// they led to. The destination pixels of one game pixel ask for the same steps, on the rows below it
// as well as along it, and a cover's pixel asks for its own tag's and the lower plane's tag's in
// turn; within a pass the tag planes, the city box, the pack and the placement table that the steps
// and the search read stay as they are, so what was found stays the answer for the same question.
struct PlaceDrawLastSteps {
  uint64_t record = 0, pass = 0;
  uint32_t tag = 0;
  int32_t x = 0, y = 0, plane1 = 0, index = 0;
  const PackAsset* asset = nullptr;
  int32_t origin_x = 0, origin_y = 0;
  int32_t placement[2] = {kPlaceDrawNotSought, kPlaceDrawNotSought};  // without, with a recolour wanted
};
constexpr int32_t kPlaceDrawStepColumns = 1024;
thread_local PlaceDrawLastSteps place_draw_last_steps[2][kPlaceDrawStepColumns];

int32_t place_around_sought(const PlaceDrawLastSteps& s, bool want_recolour) {
  for (int32_t j = -1; j <= 1; ++j) {
    for (int32_t k = -1; k <= 1; ++k) {
      const int32_t p = compose_place_find(s.index, s.origin_x + k, s.origin_y + j);
      if (p >= 0 && (!want_recolour || compose_self().places.items[p].recolour_set != 0)) return p;
    }
  }
  return -1;
}

// The origin the covers scan found for the asset at the pixel, where the steps would read what it read.
bool place_scanned_origin(const PackAsset* a, int32_t index, uint32_t tag, const ComposePixel* pixel, int32_t plane1,
                          int32_t* origin_x, int32_t* origin_y) {
  const ComposeRecord& rec = compose_self();
  const int32_t x = pixel->game_x, y = pixel->game_y;
  if (rec.hit_origins_on == 0 || plane1 != 0 || rec.hit_origins_updates != rec.mirror_updates ||
      rec.city_box.shown != 0 || rec.mirror_tags == nullptr || rec.covers_pixels_width != rec.mirror_width ||
      rec.covers_pixels_height != rec.mirror_height ||
      static_cast<uint32_t>(x) >= static_cast<uint32_t>(rec.mirror_width) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(rec.mirror_height))
    return false;
  const int64_t at = int64_t{y} * rec.mirror_width + x;
  if (rec.place_pixels[at] < 0 || rec.mirror_tags[at] != tag) return false;
  const PlaceHitOrigin& o = rec.hit_origins[at];
  if (o.asset != index || rec.covers_band_pack == nullptr || a != &rec.covers_band_pack->assets[index]) return false;
  *origin_x = o.origin_x;
  *origin_y = o.origin_y;
  return true;
}

int32_t place_around(const PackAsset* a, int32_t index, uint32_t tag, const ComposePixel* pixel, bool want_recolour) {
  const uint64_t pass = compose_layer_pass();
  const uint64_t record = compose_self().serial;
  const int32_t plane1 = compose_thread().pixel_plane1;
  PlaceDrawLastSteps& last =
      place_draw_last_steps[plane1 != 0 ? 1 : 0][static_cast<uint32_t>(pixel->game_x) & (kPlaceDrawStepColumns - 1)];
  if (pass == 0 || last.pass != pass || last.record != record || last.tag != tag || last.x != pixel->game_x ||
      last.y != pixel->game_y || last.plane1 != plane1 || last.asset != a || last.index != index) {
    PlaceDrawLastSteps found{};
    found.record = record;
    found.pass = pass;
    found.tag = tag;
    found.x = pixel->game_x;
    found.y = pixel->game_y;
    found.plane1 = plane1;
    found.index = index;
    found.asset = a;
    if (!place_scanned_origin(a, index, tag, pixel, plane1, &found.origin_x, &found.origin_y)) {
      int32_t screen_x = 1, screen_y = 1;
      const int32_t units_x = compose_picture_step(tag, pixel->game_x, pixel->game_y, a, 1, 0, &screen_x);
      const int32_t units_y = compose_picture_step(tag, pixel->game_x, pixel->game_y, a, 0, 1, &screen_y);
      found.origin_x = compose_ceil_sub(pixel->game_x, compose_tag_picture_x(tag), a->x, units_x, screen_x);
      found.origin_y = compose_ceil_sub(pixel->game_y, compose_tag_picture_y(tag), a->y, units_y, screen_y);
    }
    if (pass == 0) return place_around_sought(found, want_recolour);
    last = found;
  }
  int32_t& p = last.placement[want_recolour ? 1 : 0];
  if (p == kPlaceDrawNotSought) p = place_around_sought(last, want_recolour);
  return p;
}

// The area sample of an image, on a reduced variant when asked and the footprint is large.
uint32_t sample_image(int32_t image, const PackImage& im, double x, double y, double fx, double fy, bool reduce) {
  if (reduce) {
    double s = std::max(fx, fy);
    int32_t k = 0;
    while (s > 1.5 && k < 11) {
      s /= 2;
      ++k;
    }
    PackImage v{};
    if (k >= 1 && pack_routines.image_scaled(image, k, &v) == 0 && v.pixels != nullptr && v.width > 0 &&
        v.height > 0) {
      const double kx = double(v.width) / im.width, ky = double(v.height) / im.height;
      return compose_sample_area(v.pixels, v.width, v.height, x * kx, y * ky, fx * kx, fy * ky);
    }
  }
  return compose_sample_area(im.pixels, im.width, im.height, x, y, fx, fy);
}

// A thread's drawing list of covers per game column for the compose pass. The list at a game pixel
// follows from its tag, its cell, its text region and the placement table, which all stand while a
// pass runs, so the other destination pixels over the same game pixel take it as it was found.
struct CoversDrawLastList {
  uint64_t record = 0, pass = 0;
  uint32_t tag = 0;
  int32_t x = 0, y = 0, plane1 = 0;
  int32_t count = 0;
  bool own_covered = false;
  int32_t list[kCoversAtPixel] = {};
};
thread_local CoversDrawLastList covers_draw_last_list[kPlaceDrawStepColumns];

}  // namespace

int32_t compose_place_sample(const PackState* pack, int32_t placement, const ComposePixel* pixel, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  const AssetPlacement& q = rec.places.items[placement];
  const PackAsset& a = pack->assets[q.asset];
  const int32_t x = pixel->game_x, y = pixel->game_y;
  // 1. Inside what it may paint; 2. city walls behind a unit of the city window paint nothing.
  if (!in_rect(q.bounds, x, y)) return 0;
  if (q.asset == rec.walls_asset.load(std::memory_order_relaxed) && pixel->pointer == nullptr) {
    const int32_t cx = (q.bounds.x0 + q.bounds.x1) / 2, cy = (q.bounds.y0 + q.bounds.y1) / 2;
    const uint32_t centre = cx >= 0 && cy >= 0 && cx < rec.mirror_width &&
                                    cy < rec.mirror_height && rec.mirror_tags != nullptr
                                ? rec.mirror_tags[int64_t{cy} * rec.mirror_width + cx]
                                : 0;
    if (compose_walls_hide(pack, x, y, centre) != 0) return 0;
  }
  // 3. The position in picture pixels of the asset rectangle, within the overflow margin.
  const double mx = double(q.picture_units_x) / q.screen_units_x, my = double(q.picture_units_y) / q.screen_units_y;
  const double px = (x - q.origin_x) * mx + pixel->fraction_x / 65536.0 * mx;
  const double py = (y - q.origin_y) * my + pixel->fraction_y / 65536.0 * my;
  const int32_t ov = a.overflow;
  if (px < -ov || px >= a.w + ov || py < -ov || py >= a.h + ov) return 0;
  // 4. The start of an animation that starts when first drawn.
  int64_t start = 0;
  if (a.starts_at_first_draw != 0 && q.asset < rec.asset_first_use_count) {
    const uint64_t first = rec.asset_first_use[q.asset].load();
    start = first != 0 ? static_cast<int64_t>(first) - 1 : 0;
  }
  ComposeThreadState& st = compose_thread();
  const int32_t varying = st.pixel_time_varying;
  // 6. The frame, with the one it blends into.
  PackImage image{}, second{};
  int32_t weight = 0, frame, next = -1;
  if (a.frames.interpolate != 0 && a.frames.count > 1) {
    frame = pack_routines.frame_pair(&a.frames, rec.anim_clock, start, &next, &weight);
    if (weight != 0 && (next < 0 || pack_routines.image(next, &second) != 0 || second.pixels == nullptr)) weight = 0;
  } else {
    frame = pack_routines.frame_image(&a.frames, a.image, rec.anim_clock, start);
  }
  if (pack_routines.image(frame, &image) != 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
    return 0;
  // 7. Image pixels per picture pixel, the position and the footprint.
  auto scales = [&](const PackImage& im, double* sx, double* sy) {
    *sx = a.scale_x > 0 ? a.scale_x : double(im.width) / std::max(1, a.w + 2 * ov);
    *sy = a.scale_y > 0 ? a.scale_y : double(im.height) / std::max(1, a.h + 2 * ov);
  };
  const bool masked = compose_is_mask_asset(&a) != 0 && a.tint >= 0;
  const ComposeMask* mask = masked ? compose_asset_mask(&a) : nullptr;
  const bool reduce = a.frames.interpolate == 0 && a.frames.count <= 1;
  double X = 0, Y = 0, fx = 0, fy = 0;
  auto sample = [&](int32_t index, const PackImage& im) {
    double sx, sy;
    scales(im, &sx, &sy);
    X = (ov + px) * sx;
    Y = (ov + py) * sy;
    fx = mx * pixel->scale_x * sx;
    fy = my * pixel->scale_y * sy;
    if (mask != nullptr) return compose_sample_masked(im.pixels, im.width, im.height, mask, X, Y, fx, fy);
    return sample_image(index, im, X, Y, fx, fy, reduce);
  };
  // 8, 9. The sample, mixed with the next frame's.
  uint32_t colour = 0;
  if (weight > 0) {
    const uint32_t s2 = sample(next, second);
    colour = compose_mix(sample(frame, image), s2, weight);
  } else {
    colour = sample(frame, image);
  }
  // 10. Tint towards the placement's recolour, then the faded look.
  if (mask == nullptr) {
    PackImage tint{};
    if (q.recolour_set != 0 && a.tint >= 0 && pack_routines.image(a.tint, &tint) == 0 && tint.pixels != nullptr) {
      const uint32_t t = compose_sample_area(tint.pixels, tint.width, tint.height, X, Y, 1, 1) >> 16 & 0xFF;
      if (t > 0) {
        st.pixel_palette_groups |= rec.place_palette_mask;
        st.pixel_palette_dep = 2;
        colour = compose_tint(colour, q.recolour_colour, static_cast<int32_t>(t));
      }
    }
    if (q.second_recolour != 0) colour = compose_fade(colour);
  }
  // 11. Ask to be composed again at the next frame change, unless nothing changes under the footprint.
  if (a.frames.count > 1) {
    const int32_t wide = a.frames.interpolate == 0 && weight == 0 ? 1 : 0;
    if (compose_asset_static(&a, X, Y, fx, fy, wide) != 0) {
      st.pixel_time_varying = varying;
    } else {
      compose_pixel_draw_append(pixel, compose_asset_next_change(&a.frames, start, a.starts_at_first_draw));
    }
  }
  *out = colour;
  return 1;
}

int32_t compose_place_of_tag(uint32_t tag, const ComposePixel* pixel) {
  if (compose_tag_kind(tag) != 1 || compose_self().places.count == 0) return -1;
  // Only this routine seeks the placement without a recolour, and always with the asset the tag's
  // rectangle gives, which stands for the pass: a step kept with that answer needs no asset lookup.
  const uint64_t pass = compose_layer_pass();
  const int32_t plane1 = compose_thread().pixel_plane1;
  const PlaceDrawLastSteps& last =
      place_draw_last_steps[plane1 != 0 ? 1 : 0][static_cast<uint32_t>(pixel->game_x) & (kPlaceDrawStepColumns - 1)];
  if (pass != 0 && last.pass == pass && last.record == compose_self().serial && last.tag == tag &&
      last.x == pixel->game_x && last.y == pixel->game_y && last.plane1 == plane1 &&
      last.placement[0] != kPlaceDrawNotSought)
    return last.placement[0];
  int32_t index = -1;
  const PackAsset* a = compose_rect_asset_of(pack_routines.get(), tag, &index);
  if (a != nullptr) return place_around(a, index, tag, pixel, false);
  // A tag of a whole picture, or of no asset, has no placement: kept with no asset, which no search
  // for a placement's recolour asks with, so that the pixel's other destination pixels ask no more.
  if (pass != 0) {
    PlaceDrawLastSteps& kept =
        place_draw_last_steps[plane1 != 0 ? 1 : 0][static_cast<uint32_t>(pixel->game_x) & (kPlaceDrawStepColumns - 1)];
    kept = PlaceDrawLastSteps{};
    kept.record = compose_self().serial;
    kept.pass = pass;
    kept.tag = tag;
    kept.x = pixel->game_x;
    kept.y = pixel->game_y;
    kept.plane1 = plane1;
    kept.index = -1;
    kept.placement[0] = -1;
  }
  return -1;
}

int32_t compose_under_applies(const PackAsset* asset, int32_t asset_index, uint32_t tag, const ComposePixel* pixel,
                              uint32_t* colour, int32_t* second) {
  ComposeRecord& rec = compose_self();
  // A world pixel of the zoom layer finds its recolour in the world around it, not in the frame.
  if (asset->w > 0 && pixel->pointer != nullptr) {
    const auto* reader = static_cast<const ComposeTagReader*>(pixel->pointer);
    if (reader->pixel == nullptr) return 0;
    const ComposeRecolourSource source{pixel->word1, pixel->word2, reader->pixel, reader->context, pixel->game_colour,
                                       pixel->tint};
    return compose_square_recolour(asset, static_cast<uint32_t>(asset_index), tag, &source, colour, second);
  }
  if (asset->w > 0 && in_frame(pixel->game_x, pixel->game_y) && rec.places.count > 0 && compose_tag_kind(tag) == 1) {
    const int32_t p = place_around(asset, asset_index, tag, pixel, true);
    if (p >= 0) {
      *colour = rec.places.items[p].recolour_colour;
      *second = rec.places.items[p].second_recolour;
      return 1;
    }
  }
  if (pixel->tint == 0) return 0;
  *colour = pixel->game_colour;
  *second = pixel->tint == 2 ? 1 : 0;
  return 1;
}

int32_t compose_place_above(const PackState* pack, int32_t a, int32_t b) {
  ComposeRecord& rec = compose_self();
  const AssetPlacement& p = rec.places.items[a];
  const AssetPlacement& q = rec.places.items[b];
  const PackAsset& A = pack->assets[p.asset];
  const PackAsset& B = pack->assets[q.asset];
  if (A.layer != B.layer) return A.layer > B.layer ? 1 : 0;
  auto lists = [](const AssetPlacement& r, int32_t i) {
    for (int32_t k = 0; k < std::min(r.under_count, 8); ++k)
      if (r.under[k] == i) return true;
    return false;
  };
  const bool a_over = lists(p, b), b_over = lists(q, a);
  if (a_over != b_over) return a_over ? 1 : 0;
  if (A.pic == B.pic) {
    auto inside = [](const Rect& r, const Rect& s) {
      return r.x0 >= s.x0 && r.y0 >= s.y0 && r.x1 <= s.x1 && r.y1 <= s.y1 && std::memcmp(&r, &s, sizeof r) != 0;
    };
    if (inside(p.place_rect, q.place_rect)) return 1;
    if (inside(q.place_rect, p.place_rect)) return 0;
  }
  if (A.cover == 0) return 0;
  if (B.cover == 0) return 1;
  if (p.place_rect.y1 != q.place_rect.y1) return p.place_rect.y1 > q.place_rect.y1 ? 1 : 0;
  const int64_t area_a = int64_t{p.place_rect.x1 - p.place_rect.x0} * (p.place_rect.y1 - p.place_rect.y0);
  const int64_t area_b = int64_t{q.place_rect.x1 - q.place_rect.x0} * (q.place_rect.y1 - q.place_rect.y0);
  if (area_a != area_b) return area_a > area_b ? 1 : 0;
  return a > b ? 1 : 0;
}

int32_t compose_place_draw(const PackState* pack, const ComposePixel* pixel, uint32_t* colour, int32_t excluded,
                           int32_t watched, int32_t* watched_drawn) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  st.pixel_places_drawn = 0;
  st.pixel_overlay_pending = 0;
  st.pixel_place_animated = 0;
  st.pixel_recolour = ComposeRecolour{};
  const int32_t* entries = nullptr;
  int32_t count = 0;
  if (rec.places.count == 0 || !cell_of(pixel->game_x, pixel->game_y, &entries, &count)) return 0;
  int32_t state = 0, drawn = 0;  // state: 0 no overlay, 1 overlay pending, 2 applied
  uint32_t overlay = 0;
  int32_t region = -2;  // not looked up yet
  auto apply_overlay = [&] { *colour = overlay >> 24 == 255 ? overlay & 0xFFFFFFu : compose_blend(overlay, *colour, 0); };
  for (int32_t e = 0; e < count; ++e) {
    const int32_t p = entries[e];
    if (p == excluded) continue;
    const AssetPlacement& q = rec.places.items[p];
    const PackAsset& a = pack->assets[q.asset];
    if (st.pixel_base_layers_only != 0 && a.layer > 1) continue;
    if (region == -2) region = pack_routines.text_region_at(pixel->game_x, pixel->game_y);
    if (q.text_region != region) continue;
    uint32_t s = 0;
    if (compose_place_sample(pack, p, pixel, &s) == 0) continue;
    if (p == watched && watched_drawn != nullptr) *watched_drawn = 1;
    if (s >> 24 == 0 && a.blend != kComposeBlendOpaque) continue;
    if (a.layer <= 1) {
      uint32_t base = 0;
      if (state == 0 && drawn == 0 && compose_overlay_split_at(pack, pixel, &base, &overlay) != 0) {
        *colour = base;
        state = 1;
      }
    } else if (state == 1) {
      apply_overlay();
      state = 2;
    }
    *colour = compose_blend(s, *colour, a.blend);
    drawn = 1;
    st.pixel_places_drawn += 1;
    st.pixel_place_sample = s;
    st.pixel_place_blend = a.blend;
    if (a.frames.count > 1) st.pixel_place_animated = 1;
  }
  if (drawn != 0 && state == 0 && st.pixel_place_animated == 0) {
    const uint32_t s = st.pixel_place_sample;
    st.pixel_recolour = ComposeRecolour{st.pixel_place_blend + 1,
                                        s >> 24 < 255 && st.pixel_place_blend != kComposeBlendOpaque ? 1 : 0,
                                        st.pixel_places_drawn, s};
  }
  if (state == 1) {
    if (excluded >= 0 && pack->assets[rec.places.items[excluded].asset].layer <= 1) {
      st.pixel_overlay_pending = 1;
      st.pixel_overlay_colour = overlay;
      return drawn;
    }
    apply_overlay();
  }
  return drawn;
}

int32_t compose_place_cell_listed(int32_t x, int32_t y) {
  const int32_t* entries = nullptr;
  int32_t count = 0;
  return cell_of(x, y, &entries, &count) ? 1 : 0;
}

int32_t compose_place_draw_all(const PackState* pack, const ComposePixel* pixel, uint32_t* colour) {
  return compose_place_draw(pack, pixel, colour, -1, -1, nullptr);
}

namespace {

// The covers over a pixel whose bucket cell lists placements: out of line, so that the many pixels in
// cells that list none leave compose_covers_draw without its set-up.
[[gnu::noinline]] int32_t covers_draw_listed(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                             uint32_t current, uint32_t* out, const int32_t* entries, int32_t count) {
  ComposeRecord& rec = compose_self();
  const uint32_t kind = compose_tag_kind(tag);
  const int32_t x = pixel->game_x, y = pixel->game_y;
  const AssetPlacement* items = rec.places.items;
  const uint64_t pass = compose_layer_pass();
  const int32_t plane1 = compose_thread().pixel_plane1;
  CoversDrawLastList& last = covers_draw_last_list[static_cast<uint32_t>(x) & (kPlaceDrawStepColumns - 1)];
  const bool kept = pass != 0 && last.pass == pass && last.record == rec.serial && last.tag == tag && last.x == x &&
                    last.y == y && last.plane1 == plane1;
  if (kept && last.count == 0) return 0;
  const int64_t at = int64_t{y} * rec.mirror_width + x;
  const uint32_t under_tag = rec.mirror_tags_aux != nullptr ? rec.mirror_tags_aux[at] : 0;
  if (!kept) {
    CoversDrawLastList found_list{};
    found_list.record = rec.serial;
    found_list.pass = pass;
    found_list.tag = tag;
    found_list.x = x;
    found_list.y = y;
    found_list.plane1 = plane1;
    // 2. The covers holding the pixel, in the cell's order.
    int32_t found[kCoversAtPixel];
    int32_t n = 0;
    for (int32_t e = 0; e < count && n < kCoversAtPixel; ++e) {
      const int32_t p = entries[e];
      if (pack->assets[items[p].asset].cover != 0 && in_rect(items[p].bounds, x, y)) found[n++] = p;
    }
    if (n > 0) {
      // 3. The pixel's own placement, and whether one of the covers is it.
      const int32_t region = pack_routines.text_region_at(x, y);
      const int32_t own = kind == 1 ? compose_place_of_tag(tag, pixel) : -1;
      bool own_covered = false;
      for (int32_t i = 0; i < n; ++i)
        if (found[i] == own && items[own].text_region == region) own_covered = true;
      // 4. The drawing list, bottom to top.
      int32_t under = -2;  // not looked up yet
      int32_t* list = found_list.list;
      int32_t m = 0;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t c = found[i];
        if (items[c].text_region != region) continue;
        if (c != own && !own_covered) {
          if (own < 0) {
            if (under == -2)
              under = rec.mirror_tags_aux != nullptr ? compose_place_of_under_tag(under_tag, pixel) : -1;
            if (c == under) continue;
          } else if (compose_place_above(pack, own, c) != 0) {
            continue;
          }
        }
        int32_t k = m++;
        while (k > 0 && compose_place_above(pack, list[k - 1], c) != 0) {
          list[k] = list[k - 1];
          --k;
        }
        list[k] = c;
      }
      found_list.count = m;
      found_list.own_covered = own_covered;
    }
    last = found_list;
  }
  const int32_t m = last.count;
  if (m == 0) return 0;
  const bool own_covered = last.own_covered;
  // A copy: the colour beneath may be composed through this routine again on this thread.
  int32_t list[kCoversAtPixel];
  std::copy(last.list, last.list + m, list);
  auto listed = [&](int32_t p) { return std::find(list, list + m, p) != list + m; };
  // 6. The colour beneath the covers.
  uint32_t colour = current;
  if (own_covered) {
    const uint32_t uk = compose_tag_kind(under_tag);
    const int32_t p = uk == 1 ? compose_place_of_under_tag(under_tag, pixel) : -1;
    int32_t index = -1;
    if (uk == 1) {
      const auto* pic = reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(compose_tag_picture(under_tag)));
      const int32_t ux = compose_tag_picture_x(under_tag), uy = compose_tag_picture_y(under_tag);
      if (pic != nullptr && pic->pixels != nullptr && ux < pic->width && uy < pic->height)
        index = pic->pixels[int64_t{uy} * pic->width + ux];
    } else if (uk == 2) {
      const PackProvRecord* r = pack_routines.prov_record(compose_tag_record(under_tag));
      const int32_t ux = compose_tag_square_x(under_tag), uy = compose_tag_square_y(under_tag);
      if (r != nullptr && ux < r->width && uy < r->height) index = r->pixels[uy * 32 + ux];
    } else if (uk == 4) {
      index = static_cast<int32_t>(under_tag & 0xFF);
    }
    if (!listed(p) && index >= 0) {
      compose_note_palette_use(index);
      colour = palette_rgb(index);
      ComposePixel copy = *pixel;
      copy.game_colour = colour;
      copy.palette_index1 = 0;
      ComposeThreadState& st = compose_thread();
      const int32_t plane1 = st.pixel_plane1;
      st.pixel_plane1 = 1;
      int32_t drawn = 0, mode = 0;
      const uint32_t c = compose_tag_colour(pack, under_tag, &copy, &drawn, &mode);
      st.pixel_plane1 = plane1;
      if (drawn != 0) colour = compose_blend(c, colour, mode);
    } else if (compose_covers_neighbour_colour(pack, pixel, list, m, &colour) == 0) {
      colour = current;
    }
  }
  // 7. The covers over it.
  bool any = false;
  for (int32_t i = 0; i < m; ++i) {
    uint32_t s = 0;
    if (compose_place_sample(pack, list[i], pixel, &s) == 0) continue;
    colour = compose_blend(s, colour, pack->assets[items[list[i]].asset].blend);
    any = true;
  }
  if (!any) return 0;
  *out = colour;
  return 1;
}

}  // namespace

int32_t compose_covers_draw_cell(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t current,
                                 uint32_t* out) {
  const int32_t* entries = nullptr;
  int32_t count = 0;
  if (!cell_of(pixel->game_x, pixel->game_y, &entries, &count)) return 0;
  return covers_draw_listed(pack, tag, pixel, current, out, entries, count);
}

uint32_t compose_mix(uint32_t a, uint32_t b, int32_t weight) {
  const uint32_t da = static_cast<uint32_t>(256 - weight) * (a >> 24);
  const uint32_t db = static_cast<uint32_t>(weight) * (b >> 24);
  const uint32_t e = da + db;
  if (e == 0) return 0;
  uint32_t out = ((e << 16) + 0x800000u) & 0xFF000000u;
  for (int32_t s = 0; s <= 16; s += 8) {
    const uint32_t v = (e / 2 + db * (b >> s & 0xFF) + da * (a >> s & 0xFF)) / e;
    out |= std::min<uint32_t>(v, 255) << s;
  }
  return out;
}

uint32_t compose_mix_plain(uint32_t a, uint32_t b, int32_t weight) {
  if (a == b) return a;
  const uint32_t w = static_cast<uint32_t>(weight);
  uint32_t out = 0;
  for (int32_t s = 0; s <= 24; s += 8) out |= ((w * (b >> s & 0xFF) + (256 - w) * (a >> s & 0xFF) + 128) / 256) << s;
  return out;
}

void compose_rect_add_point(Rect* r, int32_t x, int32_t y) {
  if (host_rect_empty(r)) {
    *r = Rect{x, y, x + 1, y + 1};
    return;
  }
  r->x0 = std::min(r->x0, x);
  r->y0 = std::min(r->y0, y);
  r->x1 = std::max(r->x1, x + 1);
  r->y1 = std::max(r->y1, y + 1);
}
