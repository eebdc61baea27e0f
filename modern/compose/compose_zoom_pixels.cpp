/*
 * Finds the colour that the pack's art gives one zoom pixel, named by a world point and a 16-bit
 * fraction inside it; a result of 0 means no colour came from here. A pixel under a picture is
 * first sorted into fill or terrain, and that decision is cached per thread. Terrain then goes
 * through the city layer, which calls back into the city query, and that in turn lays assets and
 * tag pictures over its sample. The queries share the thread's wait list, its list of drawn
 * pictures and its current square, while the square tables and the wake deadline lie in the
 * compositor's record.
 */
#include "modern/compose/compose_zoom_pixels.h"

#include <algorithm>

#include "host/host_pool.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/pack/pack_routines.h"

namespace {

// The nests open on this thread; only the outermost clears the wait list and hands it on.
thread_local int32_t zpx_nest = 0;

uint32_t zpx_palette(uint8_t index) {
  // Three bytes an entry, the first going to the top channel: index 2 reads bytes 6 to 8.
  const uint8_t* p = compose_self().mirror_palette + 3 * index;
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

bool zpx_contains(const SquarePlacement& p, int64_t x, int64_t y) {
  // The far edges are excluded, so placements that touch do not both claim the shared edge.
  return x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1;
}

// Towards the box's dark outline: each channel (220 x dark + 35 x c + 127) / 255.
uint32_t zpx_darken(uint32_t c) {
  constexpr uint32_t kDark = 0x1A1410u;
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8)
    out |= ((220 * (kDark >> shift & 0xFF) + 35 * (c >> shift & 0xFF) + 127) / 255) << shift;
  return out;
}

}  // namespace

void compose_zoom_nest_begin() {
  // An inner begin leaves the list alone, since it already holds what the outer query waits for.
  if (zpx_nest++ == 0) compose_thread().wait_image_count = 0;
}

void compose_zoom_nest_end() {
  // An end without a begin is ignored, so the depth cannot fall below 0 and spoil the next nest.
  if (zpx_nest <= 0) return;
  if (--zpx_nest != 0) return;
  ComposeThreadState& st = compose_thread();
  // No more than four waiting images are read, whatever the count says.
  const int32_t n = std::min(st.wait_image_count, 4);
  if (n > 0) {
    const bool pool = compose_self().on_pool != 0;
    // On the pool several threads may end their nests at once, so the shared set is changed under
    // the stripe lock; off the pool the lock is left out.
    if (pool) host_stripe_lock(7);
    for (int32_t i = 0; i < n; ++i) compose_images_want(st.wait_images[i]);
    if (pool) host_stripe_unlock(7);
  }
  st.wait_image_count = 0;
}

int32_t compose_zoom_nest_depth() { return zpx_nest; }

void compose_wake_deadline_lower(int64_t time) {
  ComposeRecord& rec = compose_self();
  // -1 stands for no deadline, in the argument as in the record. It must not enter the comparison,
  // where it would count as the earliest time.
  if (time == -1) return;
  const bool pool = rec.on_pool != 0;
  if (pool) host_stripe_lock(7);
  // The earliest time asked for wins: with 500 stored, 700 changes nothing and 300 replaces it.
  // Test and store stay under one lock, or a later time could overwrite an earlier one.
  if (rec.wake_deadline == -1 || time < rec.wake_deadline) rec.wake_deadline = time;
  if (pool) host_stripe_unlock(7);
}

// Gathers the placements of the point's square, picks those that cover the point and blends them
// over the base in list order. When none covers it the result is 0 and out is not written.
int32_t compose_zoom_assets(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                            const ComposeTagReader* reader, uint32_t base, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (compose_is_on() == 0 || pack == nullptr || pack->asset_count <= 0 || reader == nullptr ||
      reader->pixel == nullptr || y > 1599)
    return 0;
  // Floor division keeps points left of the world's origin in the right square: x = -5 lies in
  // column -1 at inner position 27, where plain division would give column 0.
  const int64_t column = compose_floor_div(x, 32), row = compose_floor_div(y, 32);
  if (row < 0) return 0;
  SquarePlacementList* list = compose_square_gather(pack, column, static_cast<int32_t>(row), reader);
  const bool base_only = compose_thread().pixel_base_layers_only != 0;
  int32_t taken[16];
  int32_t n = 0;
  for (int32_t i = 0; i < list->count; ++i) {
    const SquarePlacement& p = list->items[i];
    if (!zpx_contains(p, x, y) || (base_only && pack->assets[p.asset].layer > 1)) continue;
    // A seventeenth placement does not fit, so the whole pixel goes to the general routine.
    // Nothing has been blended or noted up to here, so no work is done twice.
    if (n == 16) return compose_square_assets_colour(x, y, fx, fy, scale, reader, base, out);
    taken[n++] = i;
  }
  if (n == 0) return 0;
  // The terrain beneath a ground asset: its base stands in, its overlay goes over the ground.
  uint32_t colour = base, overlay = 0;
  bool held = false;
  // The first placement taken decides whether there is ground art, and the square tables are read
  // only once they are valid.
  if (pack->assets[list->items[taken[0]].asset].layer <= 1 && rec.squares_valid != 0 && rec.square_keys != nullptr) {
    // Columns wrap around the 80 of the world: -1 becomes 79 and 81 becomes 1. Rows do not wrap.
    const int32_t square = static_cast<int32_t>(((column % 80) + 80) % 80) * 50 + static_cast<int32_t>(row);
    uint32_t under = 0;
    uint64_t next = kComposeNever;
    if (compose_overlay_split(rec.square_keys[square], rec.square_terrain[square],
                              double(x - column * 32) + fx / 65536.0, double(y - row * 32) + fy / 65536.0, scale, scale,
                              base, &under, &overlay, &next) != 0) {
      colour = under;
      // The overlay is held back until the ground assets are down, so that they do not cover it.
      held = true;
      if (next != kComposeNever) compose_wake_deadline_lower(static_cast<int64_t>(next));
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    SquarePlacement& p = list->items[taken[k]];
    const PackAsset& a = pack->assets[p.asset];
    // The first asset above layer 1 closes the ground, so the overlay goes in just before it, and
    // only once.
    if (held && a.layer > 1) {
      colour = compose_blend(overlay, colour, 0);
      held = false;
    }
    // The recolour is looked up once per placement and kept in the gathered list: 0 is not asked
    // yet, 1 is none, 2 is found. Later pixels served by the same entry skip the search.
    if (p.recolour_state == 0) {
      ComposeSquareRecolour r{};
      if (a.tint >= 0 && compose_square_recolour_of(pack, p.asset, p.origin_x, p.origin_y, p.picture_slot, reader,
                                                    &r) != 0) {
        p.recolour_state = 2;
        p.recolour_colour = r.colour;
        p.second_recolour = r.second;
      } else {
        p.recolour_state = 1;
      }
    }
    const ComposeSquareRecolour known{p.recolour_colour, p.second_recolour};
    uint32_t s = 0;
    // An asset without a sample at this point leaves the colour as it is and is not noted as
    // drawn.
    if (compose_square_asset_sample(pack, p.asset, p.origin_x, p.origin_y, x, y, fx, fy, scale,
                                    p.recolour_state == 2 ? &known : nullptr, &s) == 0)
      continue;
    colour = compose_blend(s, colour, a.blend);
    // A picture drawn for the pixel here is not drawn again by the picture drawing of its plane beneath.
    ComposeThreadState& st = compose_thread();
    // Asset and origin together name one picture in the world, and compose_picture_asset_pixel
    // compares both.
    if (st.drawn_picture_count < kComposeDrawnPictures)
      st.drawn_pictures[st.drawn_picture_count++] = ComposeDrawnPicture{p.asset, p.origin_x, p.origin_y};
  }
  // No asset above the ground followed, so the overlay is still due.
  if (held) colour = compose_blend(overlay, colour, 0);
  *out = colour & 0x00FFFFFFu;
  return 1;
}

// Resolves a picture tag of kind 1 through the pack's layers and blends the result over base. When
// the tag is of another kind, does not resolve or draws nothing, the result is 0 and out keeps its
// value.
int32_t compose_zoom_tag_colour(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, const ComposeTagReader* reader,
                                uint32_t fx, uint32_t fy, double scale, uint32_t base, uint32_t* out) {
  const PackState* pack = pack_routines.get();
  if (pack == nullptr || compose_tag_kind(tag) != 1) return 0;
  int32_t mode = 0;
  if (pack_routines.prov_resolve(tag, pixel, &mode) == 0) return 0;
  ComposePixel p{};
  p.game_x = -1;
  p.game_y = -1;
  p.fraction_x = fx;
  p.fraction_y = fy;
  p.scale_x = scale;
  p.scale_y = scale;
  p.game_colour = zpx_palette(pixel);
  // Stored plus one, so that index 0 differs from the field's cleared value.
  p.palette_index1 = pixel + 1;
  p.tint = mode;
  // The reader and the world point let the layers find an under-image's recolour in the world.
  p.pointer = reader;
  p.word1 = static_cast<int32_t>(x);
  p.word2 = static_cast<int32_t>(y);
  ComposeThreadState& st = compose_thread();
  // The old value is put back after the call and not simply cleared, since an outer query may have
  // set the flag itself.
  const int32_t kept = st.pixel_no_draw_list;
  st.pixel_no_draw_list = 1;
  int32_t drawn = 0, blend = 0;
  const uint32_t c = compose_tag_colour(pack, tag, &p, &drawn, &blend);
  st.pixel_no_draw_list = kept;
  if (drawn == 0) return 0;
  *out = compose_blend(c, base, blend) & 0x00FFFFFFu;
  return 1;
}

// Tells whether the game's pixel at (x, y) is dark and lies in the city's box, which is how the
// box's lettering and lines are found. (m, l) is the same point in the city's own coordinates, and
// the caller must move both together. Picture pixels of kind 1 never count, however dark.
int32_t compose_city_box_dark(const CitySlot* city, int32_t m, int32_t l, int64_t x, int64_t y,
                              const ComposeTagReader* reader) {
  if (city == nullptr || m < city->box_x0 || m >= city->box_x1 || l < city->box_y0 || l >= city->box_y1) return 0;
  if (reader == nullptr || reader->pixel == nullptr) return 0;
  uint32_t tag = 0;
  uint8_t index = 0;
  if (reader->pixel(reader->context, x, y, &tag, &index) == 0 || compose_tag_kind(tag) == 1) return 0;
  // A luminance of 64 still counts as dark, 65 does not.
  return compose_luminance(zpx_palette(index)) <= 64 ? 1 : 0;
}

// Tries the city's art first, then the label colours and last the label itself. A point on a city
// with an owner is settled in the first part, either with a colour or with 0, and does not go on
// to the labels.
int32_t compose_zoom_city_pixel(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, uint32_t fx, uint32_t fy,
                                double scale, const ComposeTagReader* reader, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (compose_is_on() == 0 || pack == nullptr || (pack->asset_count <= 0 && pack->terrain_sheet < 0) ||
      rec.city_slots == nullptr || rec.city_count == 0)
    return 0;
  const bool have_reader = reader != nullptr && reader->pixel != nullptr;
  const uint32_t kind = compose_tag_kind(tag);
  int32_t m = 0, l = 0, square = -1;
  // The range of y is tested before the lookup, which takes 32-bit world coordinates.
  const CitySlot* city = y <= 1599 && y >= 0 ? compose_city_slot_at(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                                    &m, &l, &square)
                                             : nullptr;
  if (city != nullptr && city->owner != kCityNone) {
    // The box grown by one pixel on each side, because the darkened rim below falls on the
    // neighbours of dark pixels, which can lie just outside the box.
    const bool inside = city->box_shown != 0 && m >= city->box_x0 - 1 && m < city->box_x1 + 1 &&
                        l >= city->box_y0 - 1 && l < city->box_y1 + 1;
    // Outside the box a picture of kind 1 is not the city's to draw, and kind 2 is refused
    // everywhere.
    if ((kind == 1 && !inside) || kind == 2) return 0;
    uint32_t v = 0;
    if (compose_city_square_sample(pack, square, m, l, fx, fy, scale, scale, &v) == 0) return 0;
    if (have_reader) {
      if (kind == 1) {
        ComposeThreadState& st = compose_thread();
        // Under a picture tag only assets of layers 0 and 1 may lie beneath, as the tag's own
        // picture follows on top. The flag belongs to the thread and must be cleared again, or
        // later pixels would lose their upper assets.
        st.pixel_base_layers_only = 1;
        compose_zoom_assets(x, y, fx, fy, scale, reader, v, &v);
        st.pixel_base_layers_only = 0;
        // The base goes in by value, so v can be base and result at once; without a picture v
        // stays as it was.
        compose_zoom_tag_colour(tag, pixel, x, y, reader, fx, fy, scale, v, &v);
      } else {
        compose_zoom_assets(x, y, fx, fy, scale, reader, v, &v);
      }
    }
    if (inside && have_reader) {
      if (compose_city_box_dark(city, m, l, x, y, reader) != 0) {
        // Dark box pixels take the owner's colour in place of the art.
        v = compose_nation_label_colour(city->owner);
      } else {
        bool near = false;
        // Looks at the eight neighbours and stops at the first dark one, which is enough to darken
        // this pixel as part of the rim.
        for (int32_t dy = -1; dy <= 1 && !near; ++dy)
          for (int32_t dx = -1; dx <= 1 && !near; ++dx)
            if ((dx != 0 || dy != 0) && compose_city_box_dark(city, m + dx, l + dy, x + dx, y + dy, reader) != 0)
              near = true;
        if (near) v = zpx_darken(v);
      }
    }
    *out = v & 0x00FFFFFFu;
    return 1;
  }
  if (kind != 1 && compose_is_label_colour(pixel) != 0) {
    // Only an owner of 0 or more settles the pixel; otherwise the label lookup below still gets
    // its turn.
    const int32_t owner = compose_label_owner_at_world(static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (owner >= 0) {
      *out = compose_nation_label_colour(owner) & 0x00FFFFFFu;
      return 1;
    }
  }
  const int32_t label = compose_label_at_world(static_cast<int32_t>(x), static_cast<int32_t>(y));
  uint32_t c = 0;
  if (compose_label_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), label, &c) == 0) return 0;
  *out = c & 0x00FFFFFFu;
  return 1;
}

namespace {

// One remembered decision for a world pixel. Kind 1 holds a final colour, kind 2 the fill that
// encloses the point, and kind 3 only says that terrain has to be sampled again.
struct ZpxCacheEntry {
  int32_t generation;
  int64_t x, y;
  uint32_t tag;
  ComposeTagReader reader, second;
  int32_t kind;
  uint32_t colour;
  uint32_t second_tag;
  uint8_t second_index;
};
thread_local ZpxCacheEntry zpx_cache[kZoomPixelCache];
thread_local uint64_t zpx_cache_serial = 0;  // the record serial it was filled under

bool zpx_same(const ComposeTagReader& a, const ComposeTagReader* b) {
  // A null second reader is stored as a pair of nulls, so it is compared in that form too.
  const ComposeTagReader k = b != nullptr ? *b : ComposeTagReader{nullptr, nullptr};
  return a.pixel == k.pixel && a.context == k.context;
}

// 1 with the nearest fill colour when fills (kind 4) close the point in on all four sides within
// 32 pixels; pictures and glyphs between are passed over, anything else ends the search.
int32_t zpx_enclosed(int64_t x, int64_t y, const ComposeTagReader* reader, const ComposeTagReader* second,
                     bool through_second, uint32_t* colour) {
  static constexpr int32_t kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  int32_t nearest = 0;
  for (int32_t d = 0; d < 4; ++d) {
    bool ended = false;
    for (int32_t k = 1; k <= 32 && !ended; ++k) {
      const int64_t px = x + kDirections[d][0] * k, py = y + kDirections[d][1] * k;
      uint32_t t = 0;
      uint8_t index = 0;
      if (reader->pixel(reader->context, px, py, &t, &index) == 0) t = 0;
      // Where the first plane shows a picture, the second plane's tag takes its place, so the
      // search can find a fill beneath the picture.
      if (compose_tag_kind(t) == 1 && through_second && second != nullptr && second->pixel != nullptr &&
          second->pixel(second->context, px, py, &t, &index) == 0)
        t = 0;
      const uint32_t kind = compose_tag_kind(t);
      if (kind == 4) {
        // The first direction always sets the colour, as nothing has been measured before it.
        // Later ones replace it only when strictly nearer: distances 9, 4, 4 and 12 keep the fill
        // of the second direction.
        if (d == 0 || k < nearest) {
          nearest = k;
          *colour = zpx_palette(static_cast<uint8_t>(t & 0xFF));
        }
        ended = true;
      } else if (kind != 1 && kind != 3) {
        return 0;
      }
    }
    // One side open after 32 steps is enough to refuse. The colour may have been written by then
    // and counts only with a result of 1.
    if (!ended) return 0;
  }
  return 1;
}

// The query the city routine answers for: the layers' city routine takes no reader of its own.
thread_local const ComposeTagReader* zpx_city_reader = nullptr;
thread_local uint32_t zpx_city_tag = 0;

int32_t zpx_city_routine(int32_t wx, int32_t wy, int32_t fx, int32_t fy, double step, uint32_t* colour) {
  const ComposeTagReader* reader = zpx_city_reader;
  uint32_t t = 0;
  uint8_t index = 0;
  // A failed read leaves index 0, so the city query still runs with a defined value.
  if (reader == nullptr || reader->pixel(reader->context, wx, wy, &t, &index) == 0) index = 0;
  return compose_zoom_city_pixel(zpx_city_tag, index, wx, wy, static_cast<uint32_t>(fx), static_cast<uint32_t>(fy),
                                 step, reader, colour);
}

// The terrain of the point's square with a city put over it; repeated on every call, since both
// follow the animation clock.
int32_t zpx_terrain_path(const PackState* pack, uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy,
                         double scale, const ComposeTagReader* reader, uint32_t* colour) {
  if (compose_zoom_square_terrain(pack, x, y, fx, fy, scale, colour) == 0) return 0;
  // The callback finds its reader and tag only through these two thread variables, so they must be
  // set before compose_city_over.
  zpx_city_reader = reader;
  zpx_city_tag = tag;
  compose_city_over(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(fx),
                    static_cast<int32_t>(fy), scale, &zpx_city_routine, colour);
  // Cleared at once, since the reader belongs to the caller and must not be used after this query.
  zpx_city_reader = nullptr;
  return 1;
}

// What lies beneath in the second plane: a picture there is drawn over the colour found.
void zpx_second_over(const ZpxCacheEntry& e, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                     const ComposeTagReader* reader, uint32_t* colour) {
  const PackState* pack = pack_routines.get();
  compose_picture_asset_pixel(pack, e.second_tag, e.second_index, x, y, fx, fy, scale, reader, colour);
}

}  // namespace

// Draws the picture of a tag when the pack has an asset for that spot of it. The result 1 means
// such an asset exists, even if it was drawn earlier or gave no colour; in both cases colour stays
// unchanged.
int32_t compose_picture_asset_pixel(const PackState* pack, uint32_t tag, uint8_t pixel, int64_t x, int64_t y,
                                    uint32_t fx, uint32_t fy, double step, const ComposeTagReader* reader,
                                    uint32_t* colour) {
  if (pack == nullptr || compose_tag_kind(tag) != 1) return 0;
  const uint16_t* picture = pack_routines.prov_picture(compose_tag_picture(tag));
  if (picture == nullptr) return 0;
  // The id is read as signed, so 0xFFFF becomes -1 and is refused before it can index the runs.
  const int32_t id = static_cast<int16_t>(picture[0]);
  if (id < 0 || id >= pack->pic_count) return 0;
  const PackPicRun& run = pack->pic_runs[id];
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  int32_t asset = -1;
  for (int32_t i = 0; i < run.count && asset < 0; ++i) {
    const int32_t k = pack->asset_index[run.start + i];
    const PackAsset& a = pack->assets[k];
    // The first match in the run's order wins. An asset of width 0 matches every point of the
    // picture, the others only their own rectangle.
    if (a.w == 0 || (px >= a.x && py >= a.y && px < a.x + a.w && py < a.y + a.h)) asset = k;
  }
  if (asset < 0) return 0;
  const PackAsset& a = pack->assets[asset];
  ComposeThreadState& st = compose_thread();
  if (a.w != 0) {
    // The asset's corner in world coordinates: at x = 100, with picture column 12 and an asset
    // starting at column 8, the origin is 96. It has to agree with the origin noted by
    // compose_zoom_assets for the comparison below to work.
    const int64_t origin_x = x - (px - a.x), origin_y = y - (py - a.y);
    compose_city_prepare(pack, compose_floor_div(x, 32), static_cast<int32_t>(compose_floor_div(y, 32)), reader);
    for (int32_t i = 0; i < st.drawn_picture_count; ++i) {
      const ComposeDrawnPicture& d = st.drawn_pictures[i];
      if (d.asset == asset && d.origin_x == origin_x && d.origin_y == origin_y) return 1;
    }
  }
  uint32_t c = 0;
  if (compose_zoom_tag_colour(tag, pixel, x, y, reader, fx, fy, step, *colour, &c) != 0) *colour = c;
  return 1;
}

// Decides what a picture of kind 1 or 2 leaves to be seen beneath it. The result 1 is a fill
// straight under the picture, 2 a fill that encloses the point, 3 terrain with cities, and 0
// nothing.
int32_t compose_zoom_pixel(uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                           const ComposeTagReader* reader, const ComposeTagReader* second, uint32_t* out) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  const uint32_t kind = compose_tag_kind(tag);
  if ((kind != 1 && kind != 2) || compose_is_on() == 0 || pack == nullptr ||
      (pack->asset_count <= 0 && pack->terrain_sheet < 0) || y > 1599 || reader == nullptr ||
      reader->pixel == nullptr)
    return 0;
  // The pictures drawn for this pixel so far: none.
  compose_thread().drawn_picture_count = 0;
  // Its generations start again with every record: entries of another record are forgotten.
  const uint64_t serial = rec.serial;
  if (zpx_cache_serial != serial) {
    for (ZpxCacheEntry& stale : zpx_cache) stale = ZpxCacheEntry{};
    zpx_cache_serial = serial;
  }
  // 512 columns by 2 rows, addressed by the low bits: x = 600, y = 3 uses entry 512 + 88. Points
  // 512 columns or 2 rows apart share an entry, so the whole key is compared before it is used.
  ZpxCacheEntry& e = zpx_cache[(y & 1) * 512 + (x & 511)];
  // The fraction is not part of the key, as many output pixels can fall on one world pixel. For
  // this reason kinds 2 and 3 keep only what holds for the whole world pixel, and the rest is
  // drawn again on a hit.
  if (e.generation == rec.zoom_generation && e.x == x && e.y == y && e.tag == tag && zpx_same(e.reader, reader) &&
      zpx_same(e.second, second)) {
    if (e.kind == 1) {
      *out = e.colour;
      return 1;
    }
    uint32_t c = e.colour;
    if (e.kind == 3 && zpx_terrain_path(pack, tag, x, y, fx, fy, scale, reader, &c) == 0) return 0;
    zpx_second_over(e, x, y, fx, fy, scale, reader, &c);
    *out = c;
    return e.kind;
  }
  // Entered as terrain from the start; the tests below change the kind when they find a fill. If
  // the terrain then has no sample, the next hit goes straight to it and tries again.
  e = ZpxCacheEntry{rec.zoom_generation,
                    x,
                    y,
                    tag,
                    *reader,
                    second != nullptr ? *second : ComposeTagReader{nullptr, nullptr},
                    3,
                    0,
                    0,
                    0};
  const CitySlot* city = y >= 0 ? compose_city_slot_at(static_cast<int32_t>(x), static_cast<int32_t>(y), nullptr,
                                                       nullptr, nullptr)
                                : nullptr;
  bool through_second = false;
  if (kind == 1 && second != nullptr && second->pixel != nullptr) {
    uint32_t t = 0;
    uint8_t index = 0;
    if (second->pixel(second->context, x, y, &t, &index) != 0) {
      e.second_tag = t;
      e.second_index = index;
      // A city on the square bars this shortcut and the enclosure test, so that its art is drawn
      // and not a flat fill.
      if (compose_tag_kind(t) == 4 && city == nullptr) {
        e.kind = 1;
        e.colour = zpx_palette(static_cast<uint8_t>(t & 0xFF));
        *out = e.colour;
        return 1;
      }
      through_second = compose_tag_kind(t) == 1 || compose_tag_kind(t) == 3;
    }
  }
  if (kind == 1 && city == nullptr) {
    uint32_t c = 0;
    if (zpx_enclosed(x, y, reader, second, through_second, &c) != 0) {
      e.kind = 2;
      // Kept without the second plane's picture, which depends on the fraction and is laid over
      // again at every hit.
      e.colour = c;
      zpx_second_over(e, x, y, fx, fy, scale, reader, &c);
      *out = c;
      return 2;
    }
  }
  uint32_t c = 0;
  if (zpx_terrain_path(pack, tag, x, y, fx, fy, scale, reader, &c) == 0) return 0;
  zpx_second_over(e, x, y, fx, fy, scale, reader, &c);
  *out = c;
  return 3;
}

// Samples the ground of the square under the point from the world tables. It writes colour only on
// success, and needs neither a reader nor a pattern.
int32_t compose_zoom_square_terrain(const PackState* pack, int64_t x, int64_t y, uint32_t fx, uint32_t fy,
                                    double scale, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (rec.squares_valid == 0 || rec.square_keys == nullptr || pack == nullptr || pack->terrain_sheet < 0) return 0;
  const int64_t column = compose_floor_div(x, 32), row = compose_floor_div(y, 32);
  // The world has 50 rows and does not wrap from top to bottom, unlike its columns.
  if (row < 0 || row > 49) return 0;
  const int32_t square = static_cast<int32_t>(((column % 80) + 80) % 80) * 50 + static_cast<int32_t>(row);
  uint32_t c = 0;
  uint64_t next = kComposeNever;
  if (compose_terrain_sample(rec.square_keys[square], rec.square_terrain[square],
                             double(x - column * 32) + fx / 65536.0, double(y - row * 32) + fy / 65536.0, scale, scale,
                             &c, &next) == 0)
    return 0;
  // An animated sample names the time of its next change, and the shared deadline is lowered to
  // it.
  if (next != kComposeNever) compose_wake_deadline_lower(static_cast<int64_t>(next));
  *colour = c & 0xFFFFFFu;
  return 1;
}

ComposeZoomTerrainSample& compose_zoom_terrain_last() {
  thread_local ComposeZoomTerrainSample last{};
  return last;
}

// Draws terrain only where the painter's game pixels still agree with the square's own picture, so
// that units, text or other things on top are not painted over. A success also leaves the square
// and the inner point for compose_zoom_map_note.
int32_t compose_zoom_terrain_pixel(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                   const int32_t pattern[5], uint32_t* out) {
  ComposeRecord& rec = compose_self();
  // Both thread records are switched off before the first test, so that a refused pixel cannot
  // pass on the square of the pixel before it.
  compose_zoom_terrain_last().on = 0;
  ComposeZoomSquare& current = compose_zoom_square();
  current.on = 0;
  const PackState* pack = pack_routines.get();
  if (compose_is_on() == 0 || pack == nullptr || pack->terrain_sheet < 0 ||
      (rec.squares_valid == 0 && pack->asset_count <= 0) || y >= 1600 || y < 0 || rec.square_keys == nullptr ||
      rec.square_quarters == nullptr)
    return 0;
  const int64_t column = compose_floor_div(x, 32), row = y / 32;
  const int32_t square = static_cast<int32_t>(((column % 80) + 80) % 80) * 50 + static_cast<int32_t>(row);
  const int32_t m = static_cast<int32_t>(x - column * 32), l = static_cast<int32_t>(y - row * 32);
  const uint8_t* table = rec.square_quarters + size_t(square) * 1024;
  // The table holds 32 rows of 32 indices, and the pixel itself must match exactly.
  if (table[l * 32 + m] != pattern[0]) return 0;
  // One matching neighbour of the pair is enough; only two differing ones refuse. At columns 0 and
  // 31 the test is left out, as one neighbour lies in another square: m = 31 would read the first
  // index of the next row.
  if (m >= 1 && m <= 30 && table[l * 32 + m - 1] != pattern[1] && table[l * 32 + m + 1] != pattern[2]) return 0;
  if (l >= 1 && l <= 30 && table[(l - 1) * 32 + m] != pattern[3] && table[(l + 1) * 32 + m] != pattern[4]) return 0;
  uint32_t c = 0;
  uint64_t next = kComposeNever;
  const double px = m + fx / 65536.0, py = l + fy / 65536.0;
  if (compose_terrain_sample(rec.square_keys[square], rec.square_terrain[square], px, py, scale, scale, &c, &next) == 0)
    return 0;
  if (next != kComposeNever) {
    compose_wake_deadline_lower(static_cast<int64_t>(next));
    // Noted only for ground that changes with time, so its switch also tells that the last pixel
    // is animated.
    compose_zoom_terrain_last() = ComposeZoomTerrainSample{1, square, px, py, scale};
  }
  current = ComposeZoomSquare{1, square, px, py, scale};
  *out = c & 0xFFFFFFu;
  return 1;
}
