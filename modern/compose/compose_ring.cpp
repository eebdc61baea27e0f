// The active unit's ring: found under the game's active unit square (or an override's point), marked
// for redraw on the game screen and in the zoom layer's world when it moves, and drawn by the overlay
// pass through its pixel rule and cache.
#include "modern/compose/compose_ring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"
#include "present/core_read.h"
#include "present/pres_view.h"
#include "zoom/zoom_routines.h"

namespace {

// The first value names the drawing path (0 straight onto the game's picture, 1 zoomed, 2 over the
// layer), so equal numbers from two paths cannot match. The layer path fills the most slots, 11:
// three integers and four doubles of two slots each. A smaller size would let it write past the
// key.
constexpr int32_t kRingKeyValues = kComposeRingKeyValues;

// An asset's size: its rectangle's, or for one without a width its picture's (when the recorder read
// one), else 32 x 32.
void ring_asset_size(const PackAsset& a, int32_t picture_w, int32_t picture_h, int32_t* w, int32_t* h) {
  // Only the width decides: an asset with a width gives its own height too, whatever the picture's
  // size is.
  if (a.w > 0) {
    *w = a.w;
    *h = a.h;
  } else if (picture_w > 0 && picture_h > 0) {
    *w = picture_w;
    *h = picture_h;
  } else {
    *w = *h = 32;
  }
}

// The asset of a picture tag whose rectangle holds the tagged position (one without a width at once),
// with the picture's id and size.
int32_t ring_asset_at(const PackState* pack, uint32_t tag, int32_t* picture, int32_t* picture_w, int32_t* picture_h) {
  const auto* record = reinterpret_cast<const PackProvPicture*>(pack_routines.prov_picture(compose_tag_picture(tag)));
  if (record == nullptr) return -1;
  const int32_t id = record->id;
  if (id < 0 || id >= pack->pic_count) return -1;
  *picture = id;
  *picture_w = record->width;
  *picture_h = record->height;
  // The run is a slice of asset_index, which in turn holds indices into assets, so k and not the
  // loop counter is the asset's number.
  const PackPicRun& run = pack->pic_runs[id];
  const int32_t px = compose_tag_picture_x(tag), py = compose_tag_picture_y(tag);
  for (int32_t i = 0; i < run.count; ++i) {
    const int32_t k = pack->asset_index[run.start + i];
    const PackAsset& a = pack->assets[k];
    // The first match in run order wins where rectangles overlap. The right and bottom edges are
    // exclusive: an asset with x 64 and width 32 holds positions 64 to 95.
    if (a.w == 0 || (px >= a.x && py >= a.y && px < a.x + a.w && py < a.y + a.h)) return k;
  }
  return -1;
}

bool ring_map_usable(const ZoomView* z) { return z != nullptr && z->exists != 0 && z->suspended == 0; }

// Compares what the search finds. The left, top, width and height are left out because
// compose_ring_geometry derives them afterwards; at the time of the comparison the new ring still
// carries the old ones.
bool ring_same(const ComposeRing& a, const ComposeRing& b) {
  return a.shown == b.shown && a.asset == b.asset && a.picture == b.picture && a.origin_x == b.origin_x &&
         a.origin_y == b.origin_y && a.search_x == b.search_x && a.search_y == b.search_y &&
         a.offset_x == b.offset_x && a.offset_y == b.offset_y && a.picture_w == b.picture_w &&
         a.picture_h == b.picture_h;
}

}  // namespace

// The element is looked up once per pack pointer, and a negative result is kept as well, so a pack
// without the style is not searched again at each call. compose_ring_reset clears the remembered
// pack to force a new lookup.
int32_t compose_ring_style() {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (pack == nullptr) return -1;
  if (pack != rec.ring_style_pack) {
    rec.ring_style_pack = pack;
    rec.ring_style = pack_routines.element_find("style/ring");
  }
  return rec.ring_style;
}

// The test is by image name: an asset counts as a unit when "__unit__" occurs anywhere in it. An
// index out of range gives 0, so a failed search result may be passed in.
int32_t compose_is_unit_asset(const PackState* pack, int32_t asset) {
  if (pack == nullptr || asset < 0 || asset >= pack->asset_count) return 0;
  const char* name = pack_routines.image_name(pack->assets[asset].image);
  return name != nullptr && std::strstr(name, "__unit__") != nullptr ? 1 : 0;
}

// Gives the top left of the 32 x 32 square to search, in game screen pixels, and the offset that
// turns world pixels into screen pixels (screen = world + offset). When it returns 0 the four
// outputs are left untouched.
int32_t compose_ring_position(int32_t* x, int32_t* y, int32_t* offset_x, int32_t* offset_y) {
  ComposeRecord& rec = compose_self();
  if (rec.ring_override_mode >= 0) {
    *x = rec.ring_override_x;
    *y = rec.ring_override_y;
    *offset_x = 0;
    *offset_y = 0;
    return 1;
  }
  const ZoomView* z = zoom_routines.zoom_view();
  if (!ring_map_usable(z)) return 0;
  int32_t ok_x = 1, ok_y = 1;
  // The cast to int16_t keeps the sign of the 16-bit value. A read that clears its flag makes the
  // position unknown, and the function then reports no place rather than using the number.
  const int32_t ux = static_cast<int16_t>(core_read16(gg::g_activeUnitX.base(), &ok_x));
  const int32_t uy = static_cast<int16_t>(core_read16(gg::g_activeUnitY.base(), &ok_y));
  if (ok_x == 0 || ok_y == 0) return 0;
  // The map wraps every 80 squares: the copy of the square the window shows, if any.
  for (int32_t k = -1; k <= 2; ++k) {
    // Squares are 32 pixels. For ux = 5 the copies tried are columns -75, 5, 85 and 165, at world
    // x -2400, 160, 2720 and 5280, and the first one in view is taken.
    const int32_t wx = (ux + 80 * k) * 32, wy = uy * 32;
    if (zoom_routines.zoom_point_in_view(wx, wy) == 0) continue;
    *offset_x = z->picture_x - z->origin_x;
    *offset_y = z->picture_y - z->origin_y;
    *x = wx + *offset_x;
    *y = wy + *offset_y;
    return 1;
  }
  return 0;
}

// Needs picture_w and picture_h already set in ring, and an asset index in range, since neither is
// checked here. The ring is 0.8 of the asset's width, half as high as wide, centred across the
// asset and with its middle at 0.82 of the height. A 32 x 32 asset at (100, 50) with no own x or y
// gives width 25.6, height 12.8, left 103.2 and top 69.84.
void compose_ring_geometry(const PackState* pack, int32_t asset, int32_t x, int32_t y, ComposeRing* ring) {
  int32_t w = 32, h = 32;
  const PackAsset& a = pack->assets[asset];
  ring_asset_size(a, ring->picture_w, ring->picture_h, &w, &h);
  ring->width = 0.8 * w;
  ring->height = ring->width * 0.5;
  ring->left = x + a.x + (w - ring->width) * 0.5;
  ring->top = y + a.y + 0.82 * h - ring->width * 0.25;
}

// Queues the unit's whole area, not just the ring's, for redraw. It reads rec.ring for the
// picture's size, so it has to be called while rec.ring still describes the ring being marked.
void compose_ring_mark(int32_t asset, int32_t picture, int32_t x, int32_t y, int32_t offset_x, int32_t offset_y) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (pack == nullptr || asset < 0 || asset >= pack->asset_count) return;
  const PackAsset& a = pack->assets[asset];
  int32_t w = 32, h = 32;
  // The ring's own picture is the one whose size the update kept (the old ring's when its area goes).
  const bool known = picture == rec.ring.picture;
  ring_asset_size(a, known ? rec.ring.picture_w : 0, known ? rec.ring.picture_h : 0, &w, &h);
  const int32_t m = a.overflow;
  // The rectangle grows by the asset's overflow and two more pixels on each side. A 32 x 32 asset
  // at (100, 50) with overflow 4 gives 94, 44 to 138, 88.
  const Rect area{x + a.x - m - 2, y + a.y - m - 2, x + a.x + w + m + 2, y + a.y + h + m + 2};
  compose_rect_list_add(rec.cover_queue, &rec.cover_queue_count, area);
  // The zoom layer takes world pixels, so the offset is taken off again. It must be the offset the
  // ring was found with: for an old ring that is the stored one, not the present one.
  if (ring_map_usable(zoom_routines.zoom_view()))
    zoom_routines.zoom_mark_world_rect(area.x0 - offset_x, area.y0 - offset_y, area.x1 - offset_x,
                                       area.y1 - offset_y);
}

// Searches the square for a tagged pixel of a unit picture and, only if the result differs from
// the stored ring, marks the old place and the new one. Starting from a copy with shown cleared
// means that a hidden ring which stays hidden compares equal and marks nothing.
void compose_ring_update() {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  ComposeRing next = rec.ring;
  next.shown = 0;
  int32_t sx = 0, sy = 0, ox = 0, oy = 0;
  const bool ready = pack != nullptr && rec.prov_armed != 0 && rec.mirror_tags != nullptr && compose_ring_style() >= 0;
  // Override mode 0 skips the search, so the ring is hidden; a negative mode follows the game's
  // unit and mode 1 uses the given point.
  if (ready && rec.ring_override_mode != 0 && compose_ring_position(&sx, &sy, &ox, &oy) != 0) {
    next.search_x = sx;
    next.search_y = sy;
    next.offset_x = ox;
    next.offset_y = oy;
    for (int32_t y = sy; y < sy + 32 && next.shown == 0; ++y) {
      for (int32_t x = sx; x < sx + 32; ++x) {
        if (x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) continue;
        const uint32_t t = rec.mirror_tags[int64_t{y} * rec.mirror_width + x];
        if (compose_tag_kind(t) != 1) continue;
        int32_t picture = 0, picture_w = 0, picture_h = 0;
        const int32_t k = ring_asset_at(pack, t, &picture, &picture_w, &picture_h);
        if (k < 0 || compose_is_unit_asset(pack, k) == 0) continue;
        const PackAsset& a = pack->assets[k];
        // The pixel's screen position less its position inside the picture is where the picture's
        // own origin was drawn.
        const int32_t px = x - compose_tag_picture_x(t), py = y - compose_tag_picture_y(t);
        // A neighbour's picture may reach into the searched square, so the asset's corner must lie
        // within 8 pixels of the square's corner on both axes. With the square at x 320, a corner
        // at 326 passes and one at 330 is passed over, and the search goes on.
        if (std::abs(px + a.x - sx) > 8 || std::abs(py + a.y - sy) > 8) continue;
        next.shown = 1;
        next.asset = k;
        next.picture = picture;
        next.picture_w = picture_w;
        next.picture_h = picture_h;
        next.origin_x = px;
        next.origin_y = py;
        break;
      }
    }
  }
  if (ring_same(next, rec.ring)) return;
  const ComposeRing old = rec.ring;
  // This has to come before rec.ring is replaced: the mark takes the old picture's size from
  // there, and with the new ring in place it could fall back to 32 x 32 and leave part of the old
  // area unmarked.
  if (old.shown != 0) compose_ring_mark(old.asset, old.picture, old.origin_x, old.origin_y, old.offset_x, old.offset_y);
  rec.ring = next;
  if (next.shown != 0) {
    // The geometry goes straight into rec.ring, as next still holds the previous ring's. It is
    // worked out only for a ring that is shown.
    compose_ring_geometry(pack, next.asset, next.origin_x, next.origin_y, &rec.ring);
    compose_ring_mark(next.asset, next.picture, next.origin_x, next.origin_y, next.offset_x, next.offset_y);
  }
}

// A negative mode returns to following the game's unit but leaves the ring as it is until the next
// compose_ring_update; the other modes take effect at once.
void compose_ring_override(int32_t mode, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  rec.ring_override_x = x;
  rec.ring_override_y = y;
  if (mode < 0) {
    rec.ring_override_mode = -1;
    return;
  }
  rec.ring_override_mode = mode != 0 ? 1 : 0;
  compose_ring_update();
}

// Blends one ring pixel into colour and returns 1, or returns 0 with colour untouched. The point
// is in the same game screen pixels as the ring's geometry, so callers must map frame pixels back
// first. The footprints say how many image pixels one frame pixel spans, each in its own image.
int32_t compose_ring_pixel(const ComposeRingImage* ring, const PackState* pack, int32_t unit_asset,
                           const ComposeRingImage* unit, double x, double y, double ring_footprint,
                           double unit_footprint, uint32_t* colour) {
  const ComposeRing& r = compose_self().ring;
  if (ring == nullptr || ring->pixels == nullptr || r.width <= 0 || r.height <= 0) return 0;
  const double u = (x - r.left) / r.width, v = (y - r.top) / r.height;
  if (u < 0 || u >= 1 || v < 0 || v >= 1) return 0;
  const double ix = u * ring->width, iy = v * ring->height;
  const uint32_t sample = compose_sample_area(ring->pixels, ring->width, ring->height, ix, iy, ring_footprint,
                                              ring_footprint);
  // The image's opacity is doubled and capped: an alpha of 96 becomes about 0.75, and 128 or more
  // is fully opaque.
  double a = (sample >> 24) / 255.0 * 2;
  if (a > 1) a = 1;
  if (a <= 0) return 0;
  double c = 0;
  if (unit != nullptr && unit->pixels != nullptr && pack != nullptr && unit_asset >= 0 &&
      unit_asset < pack->asset_count) {
    const PackAsset& ua = pack->assets[unit_asset];
    // The unit's image has a border of overflow pixels around the asset, so its first pixel lies
    // that far left of and above the asset's corner.
    const double ux = x - (ua.x + r.origin_x - ua.overflow), uy = y - (ua.y + r.origin_y - ua.overflow);
    if (ux >= 0 && uy >= 0 && ux < unit->width && uy < unit->height) {
      c = (compose_sample_area(unit->pixels, unit->width, unit->height, ux, uy, unit_footprint, unit_footprint) >>
           24) /
          255.0;
    }
  }
  // The unit's own opacity c takes away from the ring, which therefore seems to pass behind the
  // unit. With a = 0.5 and c = 0.25 the weight is 0.375 * 255 + 0.5, cut to 96. Without a unit
  // image c stays 0 and the ring is drawn over everything.
  const int32_t k = static_cast<int32_t>((1 - c) * a * 255 + 0.5);
  if (k <= 0) return 0;
  const uint32_t old = *colour;
  uint32_t out = 0;
  for (int32_t s = 0; s < 24; s += 8) {
    const uint32_t rc = sample >> s & 0xFF, oc = old >> s & 0xFF;
    // Adding 127 rounds the division to the nearest value. For weight 96, ring 200 and old 100 the
    // sum is 19200 + 15900 + 127 = 35227, which gives 138. The loop ends before bit 24, so the top
    // byte of the result is 0.
    out |= ((static_cast<uint32_t>(k) * rc + (255 - static_cast<uint32_t>(k)) * oc + 127) / 255) << s;
  }
  *colour = out;
  return 1;
}

// Keeps the cached pixels while the rectangle, asset, offsets and the caller's mapping values are
// all unchanged; otherwise starts new zeroed buffers, in which no pixel counts as drawn. The key
// is compared as raw bytes, so callers must pass every value set, with the unused ones zero.
int32_t compose_ring_cache_prepare(const Rect& rect, const int32_t values[kComposeRingKeyValues]) {
  ComposeRecord& rec = compose_self();
  int32_t key[kComposeRingKeySize] = {rect.x0,        rect.y0,           rect.x1,          rect.y1,
                                      rec.ring.asset, rec.ring.offset_x, rec.ring.offset_y};
  for (int32_t i = 0; i < kRingKeyValues; ++i) key[7 + i] = values[i];
  if (rec.ring_key_set != 0 && rec.ring_colours != nullptr && std::memcmp(key, rec.ring_key, sizeof key) == 0) return 1;
  const int64_t area = std::max<int64_t>(int64_t{rect.x1 - rect.x0} * (rect.y1 - rect.y0), 1);
  host_free(rec.ring_colours);
  host_free(rec.ring_drawn);
  rec.ring_colours = static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(area) * 4));
  rec.ring_drawn = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(area)));
  rec.ring_cache_size = area;
  rec.ring_cache_rect = rect;
  std::memcpy(rec.ring_key, key, sizeof key);
  rec.ring_key_set = 1;
  return 1;
}

// Stops the ring from being blended twice. The colour left in the frame is remembered, and a pixel
// that still has it is skipped; a different colour means the pixel was composed again and needs
// the ring afresh. Call it after compose_ring_cache_prepare, which sets the rectangle that the
// index is counted from.
void compose_ring_cached_pixel(uint32_t* pixels, int32_t stride, int32_t x, int32_t y, double gx, double gy,
                               const ComposeRingImage* ring, double ring_footprint, double unit_footprint,
                               const PackState* pack, const ComposeRingImage* unit, Rect* dirty) {
  ComposeRecord& rec = compose_self();
  const Rect& c = rec.ring_cache_rect;
  if (rec.ring_colours == nullptr || x < c.x0 || y < c.y0 || x >= c.x1 || y >= c.y1) return;
  // With a rectangle from (10, 20) to x 50, pixel (12, 21) has index 1 * 40 + 2 = 42.
  const int64_t i = int64_t{y - c.y0} * (c.x1 - c.x0) + (x - c.x0);
  uint32_t& px = pixels[int64_t{y} * stride + x];
  const uint32_t now = px & 0xFFFFFF;
  if (rec.ring_drawn[i] != 0 && now == rec.ring_colours[i]) return;
  uint32_t colour = now;
  if (compose_ring_pixel(ring, pack, rec.ring.asset, unit, gx, gy, ring_footprint, unit_footprint, &colour) != 0) {
    px = colour;
    host_rect_extend(dirty, x, y, x + 1, y + 1);
  }
  // A pixel the ring does not touch is stored as well, with its unchanged colour, so that it too
  // is skipped next time.
  rec.ring_colours[i] = colour;
  rec.ring_drawn[i] = 1;
}

// Drops the cache, the ring and the looked-up style without marking any area for redraw. The
// override's mode and point are kept.
void compose_ring_reset() {
  ComposeRecord& rec = compose_self();
  host_free(rec.ring_colours);
  host_free(rec.ring_drawn);
  rec.ring_colours = nullptr;
  rec.ring_drawn = nullptr;
  rec.ring_cache_size = 0;
  rec.ring_cache_rect = Rect{0, 0, 0, 0};
  rec.ring_key_set = 0;
  std::memset(rec.ring_key, 0, sizeof rec.ring_key);
  rec.ring = ComposeRing{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  rec.ring_style_pack = nullptr;
  rec.ring_style = -1;
}

namespace {

// Stores the exact bits, high half first, so that even the smallest change of a scale or origin
// makes the key differ. Each double takes two key slots.
void ring_key_double(int32_t* out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  out[0] = static_cast<int32_t>(bits >> 32);
  out[1] = static_cast<int32_t>(bits & 0xFFFFFFFFu);
}

// The ring over the zoom layer's picture, in its visible rectangles.
void ring_overlay_zoomed(uint32_t* frame, int32_t width, int32_t height, const ZoomView& z, const ComposeRingImage& ring,
                         double t, double f, const PackState* pack, const ComposeRingImage& unit, Rect* damage) {
  const ComposeRing& r = compose_self().ring;
  const double wx = r.left - r.offset_x, wy = r.top - r.offset_y;
  // Rounded outwards and widened by a pixel, so that frame pixels partly under the ring's edge are
  // inside; those that miss it are turned away by compose_ring_pixel.
  Rect box{static_cast<int32_t>(std::floor((wx - z.world_x) * z.scale_x)) + z.picture_x - 1,
           static_cast<int32_t>(std::floor((wy - z.world_y) * z.scale_y)) + z.picture_y - 1,
           static_cast<int32_t>(std::ceil((wx + r.width - z.world_x) * z.scale_x)) + z.picture_x + 1,
           static_cast<int32_t>(std::ceil((wy + r.height - z.world_y) * z.scale_y)) + z.picture_y + 1};
  host_rect_clip(&box, width, height);
  if (host_rect_empty(&box)) return;
  int32_t key[kRingKeyValues] = {1, z.world_x, z.world_y, z.picture_x, z.picture_y};
  ring_key_double(key + 5, z.scale_x);
  ring_key_double(key + 7, z.scale_y);
  // The cache is prepared for the whole box, before the damage narrows it. Were the damage part of
  // the key, each new damaged area would throw the remembered pixels away.
  if (compose_ring_cache_prepare(box, key) == 0) return;
  const Rect area{std::max(box.x0, damage->x0), std::max(box.y0, damage->y0), std::min(box.x1, damage->x1),
                  std::min(box.y1, damage->y1)};
  if (host_rect_empty(&area)) return;
  Rect changed{0, 0, 0, 0};
  for (int32_t i = 0; i < z.visible_count && i < 16; ++i) {
    const int32_t x0 = std::max(area.x0, z.visible[i][0]), y0 = std::max(area.y0, z.visible[i][1]);
    const int32_t x1 = std::min(area.x1, z.visible[i][2]), y1 = std::min(area.y1, z.visible[i][3]);
    for (int32_t k = y0; k < y1; ++k) {
      // The pixel's centre is taken back to world pixels, and the offset then leads to the screen
      // position where the ring was found. With scale 2, picture_y 0 and world_y 100, row 10 gives
      // 10.5 / 2 + 100 = 105.25 before the offset.
      const double gy = (k - z.picture_y + 0.5) / z.scale_y + z.world_y + r.offset_y;
      for (int32_t j = x0; j < x1; ++j) {
        const double gx = (j - z.picture_x + 0.5) / z.scale_x + z.world_x + r.offset_x;
        compose_ring_cached_pixel(frame, width, j, k, gx, gy, &ring, t, f, pack, &unit, &changed);
      }
    }
  }
  host_rect_union(damage, changed);
}

// The ring over the zoom layer's picture where the layer covers the map window inside a larger frame: the
// picture's points are points of the game screen, which the view maps to the frame. The game's own unit under
// the layer is where the ring was found, not where the layer shows it.
void ring_overlay_layer(uint32_t* frame, int32_t width, int32_t height, const ViewMapping& v, const ZoomView& z,
                        const ComposeRingImage& ring, double t, double f, const PackState* pack,
                        const ComposeRingImage& unit, Rect* damage) {
  const ComposeRing& r = compose_self().ring;
  const double kx = static_cast<double>(v.out_w) / v.src_w, ky = static_cast<double>(v.out_h) / v.src_h;
  // Output pixels per world pixel, and the world origin's place in the frame.
  const double sx = z.scale_x * kx, sy = z.scale_y * ky;
  const double ox = z.picture_x * kx + v.out_x, oy = z.picture_y * ky + v.out_y;
  const double wx = r.left - r.offset_x, wy = r.top - r.offset_y;
  Rect box{static_cast<int32_t>(std::floor((wx - z.world_x) * sx + ox)) - 1,
           static_cast<int32_t>(std::floor((wy - z.world_y) * sy + oy)) - 1,
           static_cast<int32_t>(std::ceil((wx + r.width - z.world_x) * sx + ox)) + 1,
           static_cast<int32_t>(std::ceil((wy + r.height - z.world_y) * sy + oy)) + 1};
  host_rect_clip(&box, width, height);
  if (host_rect_empty(&box)) return;
  int32_t key[kRingKeyValues] = {2, z.world_x, z.world_y};
  ring_key_double(key + 3, sx);
  ring_key_double(key + 5, sy);
  ring_key_double(key + 7, ox);
  ring_key_double(key + 9, oy);
  if (compose_ring_cache_prepare(box, key) == 0) return;
  const Rect area{std::max(box.x0, damage->x0), std::max(box.y0, damage->y0), std::min(box.x1, damage->x1),
                  std::min(box.y1, damage->y1)};
  if (host_rect_empty(&area)) return;
  Rect changed{0, 0, 0, 0};
  for (int32_t k = area.y0; k < area.y1; ++k) {
    // There are two steps back: from the frame to the game screen here, then from the screen to
    // the world. The middle value is needed by itself, because the layer's visible rectangles are
    // in game screen pixels.
    const double y = (k - v.out_y + 0.5) / ky;
    const double gy = (y - z.picture_y) / z.scale_y + z.world_y + r.offset_y;
    for (int32_t j = area.x0; j < area.x1; ++j) {
      const double x = (j - v.out_x + 0.5) / kx;
      bool shown = false;
      for (int32_t i = 0; i < z.visible_count && i < 16 && !shown; ++i)
        shown = x >= z.visible[i][0] && y >= z.visible[i][1] && x < z.visible[i][2] && y < z.visible[i][3];
      if (!shown) continue;
      const double gx = (x - z.picture_x) / z.scale_x + z.world_x + r.offset_x;
      compose_ring_cached_pixel(frame, width, j, k, gx, gy, &ring, t, f, pack, &unit, &changed);
    }
  }
  host_rect_union(damage, changed);
}

}  // namespace

// Draws the ring that compose_ring_update last stored, within the damage, and picks one of three
// mappings from frame to game. It does nothing while the compositor is off or its layers are on.
void compose_overlay_pass(uint32_t* frame, int32_t width, int32_t height, const ViewMapping* v, Rect* damage) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  const ComposeRing& r = rec.ring;
  if (r.shown == 0 || pack == nullptr || frame == nullptr || damage == nullptr || v == nullptr) return;
  if (v->out_w <= 0 || v->out_h <= 0 || v->src_w <= 0 || v->src_h < 1 || host_rect_empty(damage)) return;
  if (r.asset < 0 || r.asset >= pack->asset_count || r.width <= 0) return;
  const int32_t style = compose_ring_style();
  if (style < 0 || compose_is_on() == 0 || compose_layers_on() != 0) return;

  const PackAsset& a = pack->assets[r.asset];
  int32_t uw = 32, uh = 32;
  ring_asset_size(a, r.picture_w, r.picture_h, &uw, &uh);
  const int32_t m = a.overflow;
  PackImage unit_image{};
  // Stays without pixels when the unit's image cannot be had; the ring is then still drawn, only
  // with nothing in front of it.
  ComposeRingImage unit{nullptr, 0, 0};
  if (pack_routines.image(a.image, &unit_image) == 0 && unit_image.pixels != nullptr && unit_image.width > 0 &&
      unit_image.height > 0) {
    unit = ComposeRingImage{unit_image.pixels, uw + 2 * m, uh + 2 * m};
    if (unit.width > unit_image.width) unit.width = unit_image.width;
    if (unit.height > unit_image.height) unit.height = unit_image.height;
  }
  // The zoom layer's picture is the frame: the ring goes into it at the zoom layer's scale.
  const ZoomView* z = zoom_routines.zoom_view();
  const WorldSnapshot* world = zoom_routines.world_copy();
  const bool layer = z != nullptr && world != nullptr && world->generation != 0 && z->active != 0 && z->zoomed != 0 &&
                     z->exists != 0 && z->suspended == 0 && z->scale_x > 0 && z->scale_y > 0;
  const bool zoomed = layer && z->picture_w == width && z->picture_h == height;
  // A layer over the map window of a larger frame hides the game's map there: while the ring follows the unit,
  // it goes into the layer's picture too, not onto the game's place of the unit.
  const bool over_layer = layer && !zoomed && rec.ring_override_mode < 0;
  // Game pixels per frame pixel across. A 640 wide source shown 1280 wide gives 0.5, and under a
  // layer at scale 2 it gives 0.25.
  const double f = zoomed       ? 1.0 / z->scale_x
                   : over_layer ? static_cast<double>(v->src_w) / v->out_w / z->scale_x
                                : static_cast<double>(v->src_w) / v->out_w;
  int32_t level = 0;
  // Each level halves q until it is at most 2. For a ring 25.6 wide and f = 1, q runs 10, 5, 2.5,
  // 1.25 and the level is 3.
  for (double q = 256.0 / r.width * f; q > 2 && level < 11; q /= 2) ++level;
  PackImage variant{};
  if (pack_routines.image_scaled(style, level, &variant) != 0 || variant.pixels == nullptr || variant.width <= 0 ||
      variant.height <= 0) {
    return;
  }
  const ComposeRingImage ring{variant.pixels, variant.width, variant.height};
  // The footprint comes from the width of the variant actually received, so it fits whichever
  // level was chosen.
  const double t = variant.width / r.width * f;

  if (zoomed) {
    ring_overlay_zoomed(frame, width, height, *z, ring, t, f, pack, unit, damage);
    return;
  }
  if (over_layer) {
    ring_overlay_layer(frame, width, height, *v, *z, ring, t, f, pack, unit, damage);
    return;
  }
  Rect box{static_cast<int32_t>(std::floor(r.left * v->out_w / v->src_w)) + v->out_x - 1,
           static_cast<int32_t>(std::floor(r.top * v->out_h / v->src_h)) + v->out_y - 1,
           static_cast<int32_t>(std::ceil((r.left + r.width) * v->out_w / v->src_w)) + v->out_x + 1,
           static_cast<int32_t>(std::ceil((r.top + r.height) * v->out_h / v->src_h)) + v->out_y + 1};
  host_rect_clip(&box, width, height);
  if (host_rect_empty(&box)) return;
  const int32_t key[kRingKeyValues] = {0, v->out_x, v->out_y, v->out_w, v->out_h, v->src_w, v->src_h};
  if (compose_ring_cache_prepare(box, key) == 0) return;
  Rect area{std::max(box.x0, damage->x0), std::max(box.y0, damage->y0), std::min(box.x1, damage->x1),
            std::min(box.y1, damage->y1)};
  if (host_rect_empty(&area)) return;
  Rect changed{0, 0, 0, 0};
  for (int32_t k = area.y0; k < area.y1; ++k) {
    const double gy = (k - v->out_y + 0.5) * v->src_h / v->out_h;
    for (int32_t j = area.x0; j < area.x1; ++j) {
      const double gx = (j - v->out_x + 0.5) * v->src_w / v->out_w;
      // The floor, not a plain cast, keeps points just left of or above the picture negative, so
      // the check below drops them; a cast would turn -0.5 into 0.
      const int32_t px = static_cast<int32_t>(std::floor(gx)), py = static_cast<int32_t>(std::floor(gy));
      if (px < 0 || py < 0 || px >= rec.mirror_width || py >= rec.mirror_height || rec.mirror_tags == nullptr) {
        continue;
      }
      const uint32_t kind = compose_tag_kind(rec.mirror_tags[int64_t{py} * rec.mirror_width + px]);
      // The tag under the pixel decides whether the ring may show there; anything with another
      // kind of tag stays uncovered by it.
      if (kind != 1 && kind != 2) continue;
      // While the ring follows the unit it is also kept inside the map's layer; a ring placed by
      // an override is not limited this way.
      if (rec.ring_override_mode < 0 && zoom_routines.zoom_point_in_layer(px, py) == 0) continue;
      compose_ring_cached_pixel(frame, width, j, k, gx, gy, &ring, t, f, pack, &unit, &changed);
    }
  }
  host_rect_union(damage, changed);
}

void compose_overlay_slot(const Surface*, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                          const Rect* client) {
  if (client == nullptr) return;
  // The pass may change the rectangle it is given, so it gets a copy and the caller's stays as it
  // was.
  Rect damage = *client;
  compose_overlay_pass(frame, width, height, view, &damage);
}
