// Placements inside the squares the game composed from several pictures: the covers scan sees only
// picture tags, so a rectangle asset of a picture drawn into a composed tile is placed from the
// tile's provenance record instead, for the map window's squares, the terrain records under its
// cities and the 25 squares of the city screen's map box. Runs after the covers scan's own passes.
#include <algorithm>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"
#include "zoom/zoom_routines.h"

// The element's asset: the first of its picture's run whose rectangle holds the element's point;
// the walk ends at an asset without a rectangle. -1 none.
int32_t compose_element_asset(const PackState* pack, const PackProvElement& e) {
  const uint16_t* picture = pack_routines.prov_picture(e.picture_slot);
  if (picture == nullptr) return -1;
  const int32_t id = static_cast<int16_t>(picture[0]);
  if (id < 0 || id >= pack->pic_count) return -1;
  const PackPicRun& run = pack->pic_runs[id];
  const int32_t px = e.x + e.offset_x, py = e.y + e.offset_y;
  for (int32_t i = 0; i < run.count; ++i) {
    const int32_t k = pack->asset_index[run.start + i];
    const PackAsset& a = pack->assets[k];
    if (a.w == 0) return -1;
    if (px >= a.x && py >= a.y && px < a.x + a.w && py < a.y + a.h) return k;
  }
  return -1;
}

namespace {

constexpr int32_t kSquaresOcean = 10;
constexpr uint32_t kSquaresNoted = 0x80000000u;

// The record holds at most 16 elements whatever its count byte says.
int32_t squares_elements(const PackProvRecord* r) { return std::min<int32_t>(r->element_count, 16); }

// Every element of a record whose asset is found: f(asset index, asset x - element x, asset y - element y).
template <typename F>
void squares_each_element(const PackState* pack, const PackProvRecord* r, F&& f) {
  for (int32_t i = 0; i < squares_elements(r); ++i) {
    const PackProvElement& e = r->elements[i];
    const int32_t asset = compose_element_asset(pack, e);
    if (asset < 0) continue;
    const PackAsset& a = pack->assets[asset];
    f(asset, a.x - e.x, a.y - e.y);
  }
}

void squares_note(const PackState* pack, int32_t x, int32_t y, int32_t asset, int32_t origin_x, int32_t origin_y,
                  int32_t picture_units, int32_t screen_units) {
  const PlacementHit hit{x, y, asset, origin_x, origin_y, picture_units, picture_units, screen_units, screen_units, 0};
  int32_t previous = -1;
  compose_place_note(pack, 0, &hit, &previous);
}

// The first composite record whose tag in a block lies at its own place in the record, plane 0
// first; 0 none.
uint32_t squares_block_record(int32_t left, int32_t top, int32_t size, bool own_place) {
  ComposeRecord& rec = compose_self();
  const uint32_t* planes[2] = {rec.mirror_tags, rec.mirror_tags_aux};
  for (const uint32_t* plane : planes) {
    if (plane == nullptr) continue;
    for (int32_t y = std::max(top, 0); y < std::min(top + size, rec.mirror_height); ++y)
      for (int32_t x = std::max(left, 0); x < std::min(left + size, rec.mirror_width); ++x) {
        const uint32_t t = plane[int64_t{y} * rec.mirror_width + x];
        if (compose_tag_kind(t) != 2) continue;
        if (own_place && (compose_tag_square_x(t) != x - left || compose_tag_square_y(t) != y - top)) continue;
        const PackProvRecord* r = pack_routines.prov_record(compose_tag_record(t));
        if (r != nullptr && r->mask_flag != 0) return compose_tag_record(t);
      }
  }
  return 0;
}

// Every square centre of the map window: (frame x, frame y, square index).
template <typename F>
void squares_each_centre(F&& f) {
  ComposeRecord& rec = compose_self();
  if (rec.squares_valid == 0 || rec.mirror_tags == nullptr) return;
  const ZoomView* z = zoom_routines.zoom_view();
  // While a scroll is pending the squares are not where the view says.
  if (z == nullptr || z->exists == 0 || z->suspended != 0 || compose_map_view_moved() != 0) return;
  const int32_t xs = z->origin_x, ys = z->origin_y;
  for (int32_t r = ys - (ys & 31) + 16; r < ys + z->height; r += 32) {
    if (r < ys) continue;
    for (int32_t c = xs - (((xs % 32) + 32) % 32) + 16; c < xs + z->width; c += 32) {
      if (c < xs) continue;
      const int32_t x = z->picture_x + c - xs, y = z->picture_y + r - ys;
      if (x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) continue;
      int32_t square = 0, sx = 0, sy = 0;
      if (compose_map_square_at(x, y, &square, &sx, &sy) == 0 || sx != 16 || sy != 16) continue;
      f(x, y, square);
    }
  }
}

bool squares_has_city(int32_t square) {
  ComposeRecord& rec = compose_self();
  return rec.city_slots != nullptr && rec.city_slots[square].owner != kCityNone;
}

// 3 v / 4 rounded away from zero.
int32_t squares_box_scale(int32_t v) { return v >= 0 ? (3 * v + 3) / 4 : -((-3 * v + 3) / 4); }

}  // namespace

void compose_place_squares(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  if (rec.square_records != nullptr)
    for (int32_t i = 0; i < rec.squares_listed_count; ++i)
      rec.square_records[rec.squares_listed[i]] = 0;
  rec.squares_listed_count = 0;
  if (pack == nullptr) return;
  squares_each_centre([&](int32_t x, int32_t y, int32_t square) {
    if (squares_has_city(square) || rec.square_terrain[square] == kSquaresOcean) return;
    const int64_t at = int64_t{y} * rec.mirror_width + x;
    const uint32_t t = rec.mirror_tags[at];
    int32_t mode = 0;
    if (compose_tag_kind(t) != 1 || pack_routines.prov_resolve(t, rec.mirror_pixels[at], &mode) == 0) return;
    const int32_t left = x - 16, top = y - 16;
    const uint32_t id = squares_block_record(left, top, 32, true);
    const PackProvRecord* r = id != 0 ? pack_routines.prov_record(id) : nullptr;
    if (r != nullptr) {
      const int32_t slot = compose_tag_picture(t);
      for (int32_t i = 0; i < squares_elements(r); ++i) {
        const PackProvElement& e = r->elements[i];
        // The centre shows this element at its own place: the covers scan placed it already.
        if (e.picture_slot == slot && e.x + 16 == compose_tag_picture_x(t) && e.y + 16 == compose_tag_picture_y(t))
          return;
      }
    }
    compose_square_record_set(square / kComposeMapRows, square % kComposeMapRows, id | kSquaresNoted);
    rec.squares_listed[rec.squares_listed_count++] = square;
    if (r == nullptr) return;
    squares_each_element(pack, r, [&](int32_t asset, int32_t dx, int32_t dy) {
      squares_note(pack, x, y, asset, left + dx, top + dy, 1, 1);
    });
  });
}

void compose_place_city_squares(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  if (pack == nullptr || rec.city_slots == nullptr || rec.city_count == 0) return;
  squares_each_centre([&](int32_t x, int32_t y, int32_t square) {
    const CitySlot& s = rec.city_slots[square];
    if (s.owner >= 128 || s.terrain_key == 0) return;
    const PackProvRecord* r =
        pack_routines.prov_record(pack_routines.prov_find(s.terrain_key, rec.square_terrain[square]));
    if (r == nullptr) return;
    squares_each_element(pack, r, [&](int32_t asset, int32_t dx, int32_t dy) {
      if (pack->assets[asset].layer <= 1) squares_note(pack, x, y, asset, x + dx - 16, y + dy - 16, 1, 1);
    });
  });
}

void compose_place_city_box(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  if (pack == nullptr || rec.city_box.shown == 0 || rec.mirror_tags == nullptr) return;
  for (int32_t row = 0; row < 5; ++row)
    for (int32_t column = 0; column < 5; ++column) {
      const int32_t bx = rec.city_box.x + kCityBoxSquare * column,
                    by = rec.city_box.y + kCityBoxSquare * row;
      const int32_t cx = bx + 12, cy = by + 12;
      if (compose_citybox_has(cx, cy) == 0) continue;
      const uint32_t id = squares_block_record(bx, by, kCityBoxSquare, false);
      const PackProvRecord* r = id != 0 ? pack_routines.prov_record(id) : nullptr;
      if (r == nullptr) continue;
      squares_each_element(pack, r, [&](int32_t asset, int32_t dx, int32_t dy) {
        squares_note(pack, cx, cy, asset, bx + squares_box_scale(dx), by + squares_box_scale(dy), 4, 3);
      });
    }
}
