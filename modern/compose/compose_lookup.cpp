// Tag lookup and the colours of picture, record and material tags. A picture pixel of a
// single-frame asset at a phase of the view is taken from its prepared record or the frame memo
// once composed; everything else is sampled from the pack's decoded frames.
#include "modern/compose/compose_lookup.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"

namespace {

int32_t tag_kind(uint32_t tag) { return static_cast<int32_t>(tag >> 29); }

uint32_t palette_rgb(uint8_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

const PackProvPicture* prov_picture(int32_t slot) {
  return reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(slot));
}

// A context that carries its own base colour (a layer composing on another's behalf).
bool own_base(const ComposePixel* pixel) { return pixel->pointer != nullptr; }

int32_t phase_of(uint32_t fraction, const uint32_t* fractions, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (fractions[i] == fraction) return i;
  return -1;
}

// The asked-for tint towards the game colour at full strength; tint 2 also fades.
uint32_t tinted(uint32_t colour, const ComposePixel* pixel) {
  return compose_tag_tint(colour, pixel->tint, pixel->game_colour, pixel->palette_index1 - 1);
}

// The tag cache's answer for the pixel's tag, or null. The last lookup answers whichever plane asks;
// one kept for its column only the plane it read. Inline: a picture pixel asks at every destination
// pixel, and all but the first over a game pixel find it here.
[[gnu::always_inline]] inline const ComposeTagCache* tag_cache_kept(const PackState* pack, uint32_t tag,
                                                                    const ComposePixel* pixel) {
  const ComposeRecord& rec = compose_self();
  if (rec.caches_off != 0 || own_base(pixel)) return nullptr;
  ComposeThreadState& st = compose_thread();
  auto same_key = [&](const ComposeTagCache& e) {
    return e.tag == tag && e.x == pixel->game_x && e.y == pixel->game_y && e.valid != 0 && e.pack == pack &&
           e.mirror_updates == rec.mirror_updates && e.record_serial == rec.serial;
  };
  const ComposeTagCache& last = st.tag_cache[st.tag_last];
  if (same_key(last) && last.stamps == pack_routines.prov_stamps()) return &last;
  const int32_t at = static_cast<int32_t>(static_cast<uint32_t>(pixel->game_x) & (kComposeTagColumns - 1));
  const ComposeTagCache& c = st.tag_cache[at];
  if (same_key(c) && c.plane1 == st.pixel_plane1 && c.stamps == pack_routines.prov_stamps()) {
    st.tag_last = at;
    return &c;
  }
  return nullptr;
}

// The lookup the tag cache did not answer, kept for the pixel's column.
[[gnu::noinline]] const PackAsset* asset_of_tag_fresh(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                                      int32_t* picture_slot, int32_t* asset_index, int32_t* units_x,
                                                      int32_t* units_y) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const int32_t stamps = pack_routines.prov_stamps();
  const int32_t at = static_cast<int32_t>(static_cast<uint32_t>(pixel->game_x) & (kComposeTagColumns - 1));
  ComposeTagCache& c = st.tag_cache[at];
  const int32_t slot = static_cast<int32_t>((tag >> 21) & 255);
  int32_t index = -1, ux = 1, uy = 1;
  const PackProvPicture* picture = prov_picture(slot);
  const PackAsset* asset =
      picture != nullptr
          ? compose_asset_at(pack, picture->id, static_cast<int32_t>((tag >> 10) & 2047), static_cast<int32_t>(tag & 1023), &index)
          : nullptr;
  if (asset != nullptr) {
    ux = compose_neighbour_step(tag, pixel->game_x, pixel->game_y, 1, 0);
    uy = compose_neighbour_step(tag, pixel->game_x, pixel->game_y, 0, 1);
  } else {
    index = -1;
  }
  if (!own_base(pixel)) {
    st.tag_last = at;
    c = ComposeTagCache{tag,   pixel->game_x, pixel->game_y, st.pixel_plane1, pack, rec.serial, rec.mirror_updates,
                        stamps, 1,            slot,          index,           ux,   uy,         asset};
  }
  *picture_slot = slot;
  *asset_index = index;
  *units_x = ux;
  *units_y = uy;
  return asset;
}

uint32_t picture_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* drawn,
                        int32_t* mode) {
  ComposeRecord& rec = compose_self();
  int32_t slot = 0, index = -1, ux = 1, uy = 1;
  const PackAsset* asset = nullptr;
  if (const ComposeTagCache* e = tag_cache_kept(pack, tag, pixel)) {
    slot = e->picture_slot;
    index = e->asset_index;
    ux = e->units_x;
    uy = e->units_y;
    asset = static_cast<const PackAsset*>(e->asset);
  } else {
    asset = asset_of_tag_fresh(pack, tag, pixel, &slot, &index, &ux, &uy);
  }
  if (asset == nullptr) return 0;
  // 2. City walls behind a unit of the city window are drawn fully transparent.
  if (index >= 0 && index == rec.walls_asset.load(std::memory_order_relaxed) && pixel->pointer == nullptr &&
      compose_walls_hide(pack, pixel->game_x, pixel->game_y,
                         compose_asset_centre_tag(pack, index, tag, pixel->game_x, pixel->game_y)) != 0) {
    *drawn = 1;
    *mode = 0;
    return 0;
  }
  const int32_t px = static_cast<int32_t>((tag >> 10) & 2047), py = static_cast<int32_t>(tag & 1023);
  // 3. The start of an animation that starts at its first draw.
  int64_t start = 0;
  if (asset->starts_at_first_draw != 0 && index >= 0 && index < rec.asset_first_use_count) {
    uint64_t zero = 0;
    rec.asset_first_use[index].compare_exchange_strong(zero, static_cast<uint64_t>(rec.anim_clock) + 1);
    start = static_cast<int64_t>(rec.asset_first_use[index].load()) - 1;
  }
  // 4. The prepared record or the memo.
  const bool single = asset->frames.count <= 1 && asset->tint < 0;
  uint32_t* prepared_colour = nullptr;
  uint8_t* prepared_flag = nullptr;
  ComposeMemoEntry* memo = nullptr;
  const uint32_t memo_key = pixel->fraction_x << 16 | (pixel->fraction_y & 0xFFFF);
  if (rec.caches_off == 0 && single) {
    if (ux == 1 && uy == 1 && pixel->pointer == nullptr && pixel->scale_x == rec.phase_scale_x &&
        pixel->scale_y == rec.phase_scale_y) {
      const int32_t phx = phase_of(pixel->fraction_x, rec.phase_fraction_x, rec.phase_x);
      const int32_t phy = phase_of(pixel->fraction_y, rec.phase_fraction_y, rec.phase_y);
      ComposePrepared* r = phx >= 0 && phy >= 0 ? compose_prepared_record(asset, index, slot) : nullptr;
      if (r != nullptr && px >= r->x0 && py >= r->y0 && px < r->x0 + r->width && py < r->y0 + r->state.load()) {
        const int64_t cell =
            ((int64_t{py - r->y0} * rec.phase_y + phy) * r->width + (px - r->x0)) * rec.phase_x +
            phx;
        prepared_colour = &r->colours[cell];
        prepared_flag = &r->flags[cell];
        if (std::atomic_ref<uint8_t>(*prepared_flag).load(std::memory_order_acquire) != 0) {
          // Kept untinted, as the memo keeps it: the tint is the pixel's, not the picture's.
          *drawn = 1;
          *mode = asset->blend;
          return tinted(std::atomic_ref<uint32_t>(*prepared_colour).load(std::memory_order_relaxed), pixel);
        }
      }
    }
    if (prepared_colour == nullptr) {
      memo = compose_memo_lookup(tag, static_cast<uint32_t>(ux), static_cast<uint32_t>(uy), pixel);
      if (memo != nullptr) {
        uint32_t c = 0;
        const bool hit = compose_memo_read(memo, tag, memo_key, static_cast<uint32_t>(ux), static_cast<uint32_t>(uy),
                                           &c) != 0;
        if (hit) {
          *drawn = 1;
          *mode = asset->blend;
          return tinted(c, pixel);
        }
      }
    }
  }
  // 5. The frame (and the one it blends into).
  PackImage image{}, second{};
  int32_t weight = 0;
  int32_t frame;
  if (asset->frames.interpolate != 0 && asset->frames.count > 1) {
    int32_t next = -1;
    frame = pack_routines.frame_pair(&asset->frames, rec.anim_clock, start, &next, &weight);
    if (weight != 0 && (next < 0 || pack_routines.image(next, &second) != 0 || second.pixels == nullptr)) weight = 0;
  } else {
    frame = pack_routines.frame_image(&asset->frames, asset->image, rec.anim_clock, start);
  }
  if (pack_routines.image(frame, &image) != 0 || image.pixels == nullptr) return 0;
  // 6. The sample in asset units.
  const PackProvPicture* picture = prov_picture(slot);
  const int32_t margin = asset->overflow;
  const int32_t aw = asset->w > 0 ? asset->w : (picture != nullptr ? picture->width : 0);
  const int32_t ah = asset->w > 0 ? asset->h : (picture != nullptr ? picture->height : 0);
  const double sx = margin + (px - (asset->w > 0 ? asset->x : 0)) + pixel->fraction_x / 65536.0 * ux;
  const double sy = margin + (py - (asset->w > 0 ? asset->y : 0)) + pixel->fraction_y / 65536.0 * uy;
  const double ppu_x = asset->scale_x > 0 ? asset->scale_x : double(image.width) / std::max(aw + 2 * margin, 1);
  const double ppu_y = asset->scale_y > 0 ? asset->scale_y : double(image.height) / std::max(ah + 2 * margin, 1);
  const double fx = ux * pixel->scale_x * ppu_x, fy = uy * pixel->scale_y * ppu_y;
  const bool masked = compose_is_mask_asset(asset) != 0 && asset->tint >= 0;
  const ComposeMask* mask = masked ? compose_asset_mask(asset) : nullptr;
  auto sample = [&](const PackImage& im) {
    if (mask != nullptr)
      return compose_sample_masked(im.pixels, im.width, im.height, mask, sx * ppu_x, sy * ppu_y, fx, fy);
    return compose_sample_area(im.pixels, im.width, im.height, sx * ppu_x, sy * ppu_y, fx, fy);
  };
  uint32_t colour = sample(image);
  if (weight != 0) colour = compose_mix(colour, sample(second), weight);
  // 7. Keep it for the next pixel at this phase.
  if (prepared_colour != nullptr) {
    // Bands that meet the same picture pixel at the same phase store the same colour at once.
    std::atomic_ref<uint32_t>(*prepared_colour).store(colour, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(*prepared_flag).store(1, std::memory_order_release);
  } else if (memo != nullptr) {
    compose_memo_write(memo, tag, memo_key, static_cast<uint32_t>(ux), static_cast<uint32_t>(uy), colour);
  }
  // 8. Tint: towards the game colour, or with an under-image towards its placement's recolour.
  if (!masked && asset->tint < 0) {
    colour = tinted(colour, pixel);
  } else if (!masked) {
    uint32_t towards = 0;
    int32_t faded = 0;
    PackImage under{};
    if (compose_under_applies(asset, index, tag, pixel, &towards, &faded) != 0 &&
        pack_routines.image(asset->tint, &under) == 0 && under.pixels != nullptr) {
      const uint32_t t = compose_sample_area(under.pixels, under.width, under.height, sx * ppu_x, sy * ppu_y, 1, 1) >> 16 & 0xFF;
      if (t != 0) {
        compose_note_palette_use(pixel->palette_index1 - 1);
        colour = compose_tint(colour, towards, static_cast<int32_t>(t));
      }
      if (faded != 0) colour = compose_fade(colour);
    }
  }
  // 9. Ask to be composed again when the frame changes, unless nothing changes under the footprint.
  if (asset->frames.count > 1 && compose_asset_static(asset, sx * ppu_x, sy * ppu_y, fx, fy, 0) == 0)
    compose_pixel_draw_append(pixel, compose_asset_next_change(&asset->frames, start, asset->starts_at_first_draw));
  *drawn = 1;
  *mode = asset->blend;
  return colour;
}

// Out of line, as is the material colour: the picture colour is the one asked at most pixels, and its
// callers should not set up these two's frames on its way.
[[gnu::noinline]] uint32_t record_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                         int32_t* drawn, int32_t* mode) {
  ComposeRecord& rec = compose_self();
  const PackProvRecord* record = pack_routines.prov_record((tag >> 10) & 0x7FFFF);
  const int32_t cx = static_cast<int32_t>((tag >> 5) & 31), cy = static_cast<int32_t>(tag & 31);
  if (record == nullptr || record->mask[cy * 32 + cx] == 0) return 0;
  int32_t ux = 1, uy = 1;
  compose_neighbour_steps(tag, pixel->game_x, pixel->game_y, &ux, &uy);
  const double x = pixel->fraction_x / 65536.0 * ux + cx, y = pixel->fraction_y / 65536.0 * uy + cy;
  for (int32_t i = 0; i < pack->override_count; ++i) {
    const PackRecordOverride& o = pack->overrides[i];
    if (o.key != record->first_key || (o.variant != -1 && o.variant != record->second_key)) continue;
    PackImage im{};
    const int32_t frame = pack_routines.frame_image(&o.frames, o.image, rec.anim_clock, 0);
    if (pack_routines.image(frame, &im) != 0 || im.pixels == nullptr) continue;
    const double kx = im.width / 32.0, ky = im.height / 32.0;
    const uint32_t colour = compose_sample_area(im.pixels, im.width, im.height, x * kx, y * ky,
                                                ux * pixel->scale_x * kx, uy * pixel->scale_y * ky);
    if (o.frames.count > 1) compose_pixel_draw_append(pixel, compose_anim_next_change(&o.frames, rec.anim_clock));
    *drawn = 1;
    *mode = o.blend;
    return colour;
  }
  // A terrain cell sampled at one place is left for the sample cache when it changes over time.
  uint32_t colour = 0;
  uint64_t change = kComposeNever;
  const double fx = ux * pixel->scale_x, fy = uy * pixel->scale_y;
  if (compose_terrain_sample(record->value, record->second_key, x, y, fx, fy, &colour, &change) == 0) return 0;
  ComposeThreadState& st = compose_thread();
  if (change != kComposeNever && st.pixel_no_draw_list == 0)
    st.pixel_sample_request =
        ComposeSampleRequest{1, static_cast<int32_t>(record->value), record->second_key, x, y, fx, fy, change};
  *drawn = 1;
  *mode = 0;
  return colour;
}

int64_t floor_mod(int64_t a, int64_t n) { return ((a % n) + n) % n; }

[[gnu::noinline]] uint32_t material_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                           int32_t* drawn, int32_t* mode) {
  ComposeRecord& rec = compose_self();
  const int32_t index = pack->materials[tag & 0xFF];
  if (index < 0 || index >= pack->asset_count) return 0;
  const PackAsset& m = pack->assets[index];
  compose_thread().pixel_text_run = 1;
  PackImage im{};
  const int32_t frame = pack_routines.frame_image(&m.frames, m.image, rec.anim_clock, 0);
  if (pack_routines.image(frame, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0) return 0;
  const double step_x = (m.scale_x > 0 ? m.scale_x : 1.0) * pixel->scale_x;
  const double step_y = (m.scale_y > 0 ? m.scale_y : 1.0) * pixel->scale_y;
  // Anchored on the destination frame, so neighbouring views of one place line up.
  const int64_t x = floor_mod(static_cast<int64_t>(std::floor(pixel->dest_x * step_x)), im.width);
  const int64_t y = floor_mod(static_cast<int64_t>(std::floor(pixel->dest_y * step_y)), im.height);
  uint32_t colour = im.pixels[y * im.width + x];
  if (m.tint >= 0) {
    compose_note_palette_use(pixel->palette_index1 - 1);
    colour = compose_tint(colour, pixel->game_colour, 256);
  }
  if (m.frames.count > 1) compose_pixel_draw_append(pixel, compose_anim_next_change(&m.frames, rec.anim_clock));
  *drawn = 1;
  *mode = m.blend;
  return colour;
}

}  // namespace

const PackAsset* compose_asset_at(const PackState* pack, int32_t picture_id, int32_t x, int32_t y, int32_t* index) {
  if (pack == nullptr || picture_id < 0 || picture_id >= pack->pic_count) return nullptr;
  const PackPicRun& run = pack->pic_runs[picture_id];
  for (int32_t i = 0; i < run.count; ++i) {
    const int32_t k = pack->asset_index[run.start + i];
    const PackAsset& a = pack->assets[k];
    if (a.w == 0 || (x >= a.x && y >= a.y && x < a.x + a.w && y < a.y + a.h)) {
      if (index != nullptr) *index = k;
      return &a;
    }
  }
  return nullptr;
}

const PackAsset* compose_asset_of_tag(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                      int32_t* picture_slot, int32_t* asset_index, int32_t* units_x,
                                      int32_t* units_y) {
  if (const ComposeTagCache* e = tag_cache_kept(pack, tag, pixel)) {
    *picture_slot = e->picture_slot;
    *asset_index = e->asset_index;
    *units_x = e->units_x;
    *units_y = e->units_y;
    return static_cast<const PackAsset*>(e->asset);
  }
  return asset_of_tag_fresh(pack, tag, pixel, picture_slot, asset_index, units_x, units_y);
}

uint32_t compose_tag_tint(uint32_t colour, int32_t tint, uint32_t game_colour, int32_t palette_index) {
  if (tint == 0) return colour;
  compose_note_palette_use(palette_index);
  colour = compose_tint(colour, game_colour, 256);
  return tint == 2 ? compose_fade(colour) : colour;
}

uint32_t compose_tag_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* drawn,
                            int32_t* mode) {
  *drawn = 0;
  *mode = 0;
  if (pack == nullptr) return 0;
  switch (tag_kind(tag)) {
    case 1:
      return picture_colour(pack, tag, pixel, drawn, mode);
    case 2:
      return record_colour(pack, tag, pixel, drawn, mode);
    case 6:
    case 7:
      return material_colour(pack, tag, pixel, drawn, mode);
    default:
      return 0;
  }
}

uint32_t compose_tagged_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t palette_index,
                               int32_t* drawn, int32_t* mode) {
  *drawn = 0;
  *mode = 0;
  ComposeThreadState& st = compose_thread();
  uint32_t colour = 0;
  if (tag_kind(tag) == 5) {
    colour = pack_routines.text_run(tag, pixel->game_x, pixel->game_y, pixel->fraction_x, pixel->fraction_y,
                                    pixel->scale_x, pixel->scale_y, pixel->dest_x, pixel->dest_y, drawn, mode);
    if (*drawn != 0) st.pixel_text_run = 1;
  } else if (tag >= 0x20000000u && tag_kind(tag) != 3) {
    int32_t resolve_mode = 0;
    if (pack_routines.prov_resolve(tag, static_cast<uint8_t>(palette_index), &resolve_mode) != 0)
      colour = compose_tag_colour(pack, tag, pixel, drawn, mode);
  }
  if (*drawn == 0 && pack != nullptr && pack->text_run_font_count > 0) {
    colour = pack_routines.text_run_scaled(pack, tag, pixel->game_x, pixel->game_y, pixel->scale_x, pixel->scale_y,
                                           pixel->dest_x, pixel->dest_y, drawn, mode);
    if (*drawn != 0) st.pixel_text_run = 1;
  }
  return colour;
}

namespace {

void asset_scales(const PackAsset* asset, const PackImage* image, int32_t pw, int32_t ph, double* kx, double* ky) {
  *kx = asset->scale_x > 0 ? asset->scale_x : (pw > 0 ? double(image->width) / pw : 1.0);
  *ky = asset->scale_y > 0 ? asset->scale_y : (ph > 0 ? double(image->height) / ph : 1.0);
}

}  // namespace

uint32_t compose_asset_sample(const PackAsset* asset, const PackImage* image, int32_t picture_w, int32_t picture_h,
                              double x, double y, double footprint_x, double footprint_y) {
  double kx, ky;
  asset_scales(asset, image, picture_w, picture_h, &kx, &ky);
  return compose_sample_area(image->pixels, image->width, image->height, x * kx, y * ky, footprint_x * kx,
                             footprint_y * ky);
}

uint32_t compose_asset_sample_masked(const PackAsset* asset, const PackImage* image, int32_t picture_w,
                                     int32_t picture_h, double x, double y, double footprint_x, double footprint_y) {
  double kx, ky;
  asset_scales(asset, image, picture_w, picture_h, &kx, &ky);
  const ComposeMask* mask = compose_asset_mask(asset);
  if (mask == nullptr)
    return compose_sample_area(image->pixels, image->width, image->height, x * kx, y * ky, footprint_x * kx,
                               footprint_y * ky);
  return compose_sample_masked(image->pixels, image->width, image->height, mask, x * kx, y * ky, footprint_x * kx,
                               footprint_y * ky);
}

uint32_t compose_beneath_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t colour,
                                int32_t* translucent) {
  ComposeRecord& rec = compose_self();
  *translucent = 1;
  if (rec.mirror_tags_aux == nullptr || tag_kind(tag) != 1) return colour;
  const int32_t x = pixel->game_x, y = pixel->game_y;
  if (x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) return colour;
  const uint32_t u = rec.mirror_tags_aux[int64_t{y} * rec.mirror_width + x];
  uint32_t found = 0;
  if ((rec.square_records_on != 0 && compose_pixel_over_square(pack, tag, u, pixel, &found) != 0) ||
      (compose_tag_kind(u) != 2 && compose_pixel_layers(pack, tag, u, pixel, &found) != 0)) {
    *translucent = 0;
    return found;
  }
  ComposePixel copy = *pixel;
  copy.tint = 0;
  int32_t drawn = 0, mode = 0;
  const uint32_t c = compose_tag_colour(pack, u, &copy, &drawn, &mode);
  if (drawn == 0) return colour;
  if (mode == kComposeBlendOpaque) {
    *translucent = 0;
    return c & 0xFFFFFFu;
  }
  if (mode == kComposeBlendAdd || mode == kComposeBlendMultiply) return compose_blend(c | 0xFF000000u, colour, mode);
  *translucent = (c >> 24) != 255 ? 1 : 0;
  return compose_blend(c, colour, kComposeBlendNormal);
}

namespace {

// The pixel just outside a rectangle nearest a game pixel, on the frame and on the pixel's side of the
// city map box's edge; false where there is none.
bool edge_nearest(const Rect& r, int32_t x, int32_t y, int32_t* found_x, int32_t* found_y) {
  const ComposeRecord& rec = compose_self();
  struct Candidate {
    int32_t x, y, distance;
  };
  const Candidate c[4] = {{r.x0 - 1, y, std::abs(x - (r.x0 - 1))},
                          {r.x1, y, std::abs(r.x1 - x)},
                          {x, r.y0 - 1, std::abs(y - (r.y0 - 1))},
                          {x, r.y1, std::abs(r.y1 - y)}};
  int32_t best = -1;
  for (int32_t i = 0; i < 4; ++i) {
    if (c[i].x < 0 || c[i].y < 0 || c[i].x >= rec.mirror_width || c[i].y >= rec.mirror_height) continue;
    // The city map box's edge separates what lies on either side of it.
    if (compose_citybox_crossing(x, y, c[i].x, c[i].y) != 0) continue;
    if (best < 0 || c[i].distance < c[best].distance) best = i;
  }
  if (best < 0) return false;
  *found_x = c[best].x;
  *found_y = c[best].y;
  return true;
}

// A thread's last nearest edge pixel per game column within a compose pass: the destination pixels
// over one game pixel ask it of the same rectangle, and the frame's size and the city box stand
// while a pass runs.
struct LookupEdgeFound {
  uint64_t pass = 0, record = 0;
  int32_t x = 0, y = 0;
  Rect r{};
  bool found = false;
  int32_t found_x = 0, found_y = 0;
};
constexpr int32_t kLookupEdgeColumns = 1024;
thread_local LookupEdgeFound lookup_edge_found[kLookupEdgeColumns];

// The colour the mirror's game pixel at (x, y) shows as its tag draws it there, asked as the pixel
// would ask it, with the pixel's tint or without; its palette entry is noted as read.
__attribute__((always_inline)) inline uint32_t lookup_mirror_colour(const PackState* pack, const ComposePixel* pixel,
                                                              int32_t x, int32_t y, bool tinted) {
  const ComposeRecord& rec = compose_self();
  const int64_t at = int64_t{y} * rec.mirror_width + x;
  const uint8_t index = rec.mirror_pixels[at];
  compose_note_palette_use(index);
  const uint32_t base = palette_rgb(index);
  ComposePixel moved = *pixel;
  moved.game_x = x;
  moved.game_y = y;
  if (!tinted) moved.tint = 0;
  moved.game_colour = base;
  moved.palette_index1 = index + 1;
  int32_t drawn = 0, mode = 0;
  const uint32_t s = compose_tagged_colour(pack, rec.mirror_tags[at], &moved, index, &drawn, &mode);
  return drawn != 0 ? compose_blend(s, base, mode) : base;
}

}  // namespace

int32_t compose_edge_colour(const PackState* pack, const ComposePixel* pixel, const Rect* r, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  st.pixel_reach_on = 1;
  const int32_t x = pixel->game_x, y = pixel->game_y;
  const uint64_t pass = compose_layer_pass();
  int32_t kx = 0, ky = 0;
  bool found = false;
  LookupEdgeFound& kept = lookup_edge_found[static_cast<uint32_t>(x) & (kLookupEdgeColumns - 1)];
  if (pass != 0 && kept.pass == pass && kept.record == rec.serial && kept.x == x && kept.y == y &&
      std::memcmp(&kept.r, r, sizeof *r) == 0) {
    found = kept.found;
    kx = kept.found_x;
    ky = kept.found_y;
  } else {
    found = edge_nearest(*r, x, y, &kx, &ky);
    if (pass != 0) kept = LookupEdgeFound{pass, rec.serial, x, y, *r, found, kx, ky};
  }
  if (!found || rec.mirror_tags == nullptr || rec.mirror_pixels == nullptr) return 0;
  st.pixel_reach = std::max(st.pixel_reach, std::max(std::abs(kx - x), std::abs(ky - y)) + 1);
  *out = lookup_mirror_colour(pack, pixel, kx, ky, false);
  return 1;
}

int32_t compose_place_of_under_tag(uint32_t tag, const ComposePixel* pixel) {
  ComposeThreadState& st = compose_thread();
  const int32_t saved = st.pixel_plane1;
  st.pixel_plane1 = 1;
  const int32_t p = compose_place_of_tag(tag, pixel);
  st.pixel_plane1 = saved;
  return p;
}

int32_t compose_image_is_icon(int32_t image) {
  const char* name = pack_routines.image_name(image);
  return name != nullptr && std::strstr(name, "__icon__") != nullptr ? 1 : 0;
}

namespace {

// A thread's last search under covers per game column within a compose pass. Where it ends follows
// from the pixel, the covers it passes over, the tag planes, the pixel map and the recorder's
// answers, which stand while a pass runs (the recorder's through its stamps), so the other
// destination pixels over the same game pixel take it as it was found; the reach each notes is its own.
constexpr int32_t kCoversNeighbourColumns = 1024;
constexpr int32_t kCoversNeighbourKept = 16;
struct CoversNeighbourFound {
  uint64_t pass = 0, record = 0;
  int32_t stamps = 0;
  int32_t x = 0, y = 0, count = -1;
  int32_t list[kCoversNeighbourKept] = {};
  int32_t distance = 0;  // 0: none within 64
  int32_t found_x = 0, found_y = 0;
};
thread_local CoversNeighbourFound covers_neighbour_found[kCoversNeighbourColumns];

// The nearest pixel along the row or column that the covers leave open and whose tag resolves; its
// distance, 0 none within 64.
int32_t covers_neighbour_search(const int32_t* placements, int32_t count, int32_t x, int32_t y, int32_t* found_x,
                                int32_t* found_y) {
  const ComposeRecord& rec = compose_self();
  const int32_t width = rec.mirror_width, height = rec.mirror_height;
  const uint32_t* tags = rec.mirror_tags;
  const uint8_t* pixels = rec.mirror_pixels;
  for (int32_t d = 1; d <= 64; ++d) {
    const int32_t nx[4] = {x - d, x + d, x, x}, ny[4] = {y, y, y - d, y + d};
    for (int32_t i = 0; i < 4; ++i) {
      if (nx[i] < 0 || ny[i] < 0 || nx[i] >= width || ny[i] >= height) continue;
      const int64_t at = int64_t{ny[i]} * width + nx[i];
      const uint32_t t = tags[at];
      if (tag_kind(t) == 3 || tag_kind(t) == 5) continue;
      // A pixel of the covers themselves is passed over before its tag is resolved, the dearer test.
      const int32_t p = compose_place_at_pixel(nx[i], ny[i]);
      if (p >= 0 && std::find(placements, placements + count, p) != placements + count) continue;
      int32_t resolve_mode = 0;
      if (pack_routines.prov_resolve(t, pixels[at], &resolve_mode) == 0) continue;
      *found_x = nx[i];
      *found_y = ny[i];
      return d;
    }
  }
  return 0;
}

}  // namespace

int32_t compose_covers_neighbour_colour(const PackState* pack, const ComposePixel* pixel, const int32_t* placements,
                                        int32_t count, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  st.pixel_reach_on = 1;
  if (rec.mirror_tags == nullptr || rec.mirror_pixels == nullptr) return 0;
  const int32_t x = pixel->game_x, y = pixel->game_y;
  const int32_t from_source = std::max(std::abs(x - st.pixel_source_x), std::abs(y - st.pixel_source_y));
  const uint64_t pass = compose_layer_pass();
  const int32_t stamps = pass != 0 ? pack_routines.prov_stamps() : 0;
  CoversNeighbourFound* kept =
      pass != 0 && count <= kCoversNeighbourKept
          ? &covers_neighbour_found[static_cast<uint32_t>(x) & (kCoversNeighbourColumns - 1)]
          : nullptr;
  int32_t d = 0, nx = 0, ny = 0;
  if (kept != nullptr && kept->pass == pass && kept->record == rec.serial && kept->stamps == stamps && kept->x == x &&
      kept->y == y && kept->count == count && std::equal(placements, placements + count, kept->list)) {
    d = kept->distance;
    nx = kept->found_x;
    ny = kept->found_y;
  } else {
    d = covers_neighbour_search(placements, count, x, y, &nx, &ny);
    if (kept != nullptr) {
      kept->pass = pass;
      kept->record = rec.serial;
      kept->stamps = stamps;
      kept->x = x;
      kept->y = y;
      kept->count = count;
      std::copy(placements, placements + count, kept->list);
      kept->distance = d;
      kept->found_x = nx;
      kept->found_y = ny;
    }
  }
  // The reach the search took is noted once, before the colour is asked.
  if (d == 0) {
    st.pixel_reach = std::max(st.pixel_reach, 64 + 1 + from_source);
    return 0;
  }
  st.pixel_reach = std::max(st.pixel_reach, d + 1 + from_source);
  *out = lookup_mirror_colour(pack, pixel, nx, ny, true);
  return 1;
}

// The animation's next change for a pixel drawn at clock, measured from start; -1 once an
// animation that starts at its first draw has played through.
int64_t compose_asset_next_change(const PackFrames* frames, int64_t start, int32_t from_first_draw) {
  ComposeRecord& rec = compose_self();
  if (from_first_draw == 0) return compose_anim_next_change(frames, rec.anim_clock);
  const int64_t t = rec.anim_clock - start;
  int64_t period = 0;
  for (int32_t i = 0; i < frames->count; ++i) period += frames->duration_ms[i];
  if (t >= period) return -1;
  const int64_t n = compose_anim_next_change(frames, t);
  return n < 0 ? -1 : n + start;
}

void compose_pixel_draw_append(const ComposePixel* pixel, int64_t due) {
  ComposeThreadState& st = compose_thread();
  if (st.pixel_no_draw_list != 0) return;
  st.pixel_animated = 1;
  compose_draw_append(pixel->dest_x, pixel->dest_y, static_cast<uint64_t>(due));
}

void compose_draw_append_ref(int32_t x, int32_t y, uint64_t due) { compose_draw_append(x, y, due); }

uint32_t compose_sample_text(const uint32_t* pixels, int32_t width, int32_t height, double x, double y, double step_x,
                             double step_y) {
  return compose_sample_area(pixels, width, height, x, y, step_x, step_y);
}

uint32_t compose_sample_text_reduced(int32_t image, int32_t width, int32_t height, const uint32_t* pixels, double x,
                                     double y, double footprint_x, double footprint_y) {
  const double larger = std::max(footprint_x, footprint_y);
  if (larger > 1.5) {
    int32_t level = 0;
    for (double f = larger; f > 1.5 && level < 11; f /= 2) ++level;
    PackImage v{};
    if (width > 0 && height > 0 && pack_routines.image_scaled(image, level, &v) == 0 && v.pixels != nullptr) {
      const double kx = double(v.width) / width, ky = double(v.height) / height;
      return compose_sample_area(v.pixels, v.width, v.height, x * kx, y * ky, footprint_x * kx, footprint_y * ky);
    }
    PackImage full{};
    if (pack_routines.image(image, &full) == 0 && full.pixels != nullptr)
      return compose_sample_area(full.pixels, full.width, full.height, x, y, footprint_x, footprint_y);
  }
  return compose_sample_area(pixels, width, height, x, y, footprint_x, footprint_y);
}


