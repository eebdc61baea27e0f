// The city table and the city screen's box. The table is rebuilt from the world snapshot whenever
// the compositor refreshes its world; its hash tells a changed set of cities (a full compose). The
// city screen is read from the game's globals at every frame; a window or box that appears, moves
// or goes away damages both where it was and where it is now.
#include "modern/compose/compose_cities.h"

#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/diag/present_trace.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kCitiesMax = 128;
// Stride of the game's city table; within a record the column is the byte at offset 4 and the row
// the byte at offset 5.
constexpr int32_t kCityRecordBytes = 28;
constexpr int32_t kCityBoxLeft = 214, kCityBoxTop = 44;  // the box inside the city window
constexpr int32_t kCityDamageMargin = 128;
// The map in world pixels at 32 per square: 80 columns wide, 50 rows high. The width wraps around,
// the height does not.
constexpr int32_t kCityWorldWidth = 2560, kCityWorldHeight = 1600;

// Rounds down for a positive b, where plain division would round towards zero. With b = 32, -1
// gives -(32 / 32) = -1 and -33 gives -2; truncation would put -1 into square 0 beside the pixels
// that belong there.
int32_t cities_floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Right and bottom edges are outside. The count is also held to the array's capacity, so a larger
// count cannot run past the rectangles stored.
bool cities_region_has(const W16Region& r, int32_t x, int32_t y) {
  for (int32_t i = 0; i < r.count && i < kW16RegionCapacity; ++i) {
    const W16Rect& q = r.rects[i];
    if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return true;
  }
  return false;
}

// Compares the rectangles in order, so the same area cut up differently counts as a change. That
// costs extra damage but never misses a move.
bool cities_region_same(const W16Region& a, const W16Region& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count && i < kW16RegionCapacity; ++i) {
    const W16Rect &p = a.rects[i], &q = b.rects[i];
    if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom) return false;
  }
  return true;
}

bool cities_name_has(int32_t image, const char* part) {
  const char* name = pack_routines.image_name(image);
  return name != nullptr && std::strstr(name, part) != nullptr;
}

// The box's terrain under a pixel, with its next change left as a draw-list item.
int32_t cities_box_terrain(const PackState* pack, const ComposePixel* c, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (rec.squares_valid == 0 || rec.square_keys == nullptr || pack == nullptr || pack->terrain_sheet < 0) return 0;
  int32_t wx = 0, wy = 0;
  uint32_t wfx = 0, wfy = 0;
  if (compose_citybox_to_world(c->game_x, c->game_y, c->fraction_x, c->fraction_y, &wx, &wy, &wfx, &wfy) == 0)
    return 0;
  // Rows do not wrap: with the city on row 0 the box starts at row -2, and those pixels have no
  // terrain.
  if (wy < 0 || wy >= kCityWorldHeight) return 0;
  const int32_t sx = cities_floor_div(wx, 32), sy = wy / 32;
  // Columns wrap both ways. The first modulo can leave a negative rest, which the added width
  // lifts: sx = -2 becomes 78, sx = 81 becomes 1.
  const int32_t column = ((sx % kComposeMapColumns) + kComposeMapColumns) % kComposeMapColumns;
  const int32_t square = column * kComposeMapRows + sy;
  uint64_t next = kComposeNever;
  uint32_t sample = 0;
  // The offset inside the square is taken from the unwrapped sx, so it stays within 0..31 plus the
  // fraction. The footprint grows by 32/24 because one box pixel covers that many world pixels.
  if (compose_terrain_sample(rec.square_keys[square], rec.square_terrain[square], wx - 32 * sx + wfx / 65536.0,
                             wy - 32 * sy + wfy / 65536.0, c->scale_x * 32 / 24, c->scale_y * 32 / 24, &sample,
                             &next) == 0)
    return 0;
  *colour = sample & 0xFFFFFFu;
  if (next != kComposeNever) compose_draw_append(c->dest_x, c->dest_y, next);
  return 1;
}

void cities_damage(Rect r, const char* event) {
  ComposeRecord& rec = compose_self();
  // An empty rectangle leaves regions_pending alone, so it does not announce damage where there is
  // none.
  if (host_rect_empty(&r)) return;
  compose_region_add(&rec.regions, r, kCityDamageMargin);
  rec.regions_pending = 1;
  if (rec.trace_on != 0) present_trace_event(event, r.x0, r.y0, r.x1, r.y1);
}

// The visible region of the window whose handle the far pointer holds, with its origin.
bool cities_window_region(FarPtr handle_at, int32_t* x, int32_t* y, W16Region* region) {
  int32_t ok = 0;
  // Two reads are needed: the global holds a far pointer, and the window handle lies where that
  // points. Either read may fail, and a zero handle means no window.
  const uint32_t far = core_read32(handle_at, &ok);
  if (ok == 0) return false;
  const uint16_t h = core_read16(far, &ok);
  if (ok == 0 || h == 0) return false;
  // A window with no visible rectangle counts as absent. The outputs may already be written by
  // then, which is why the callers clear their structures after a false answer.
  return core_window_region(h, x, y, region) == 0 && region->count >= 1;
}

}  // namespace

// Refills the whole table on every call and hashes the cities as it goes. The hash does not decide
// whether the slots are written, only whether a full compose is requested at the end.
void compose_cities_build() {
  ComposeRecord& rec = compose_self();
  // Allocated at the first build and reused by later ones until compose_cities_free.
  if (rec.city_slots == nullptr)
    rec.city_slots = static_cast<CitySlot*>(host_calloc(sizeof(CitySlot) * kComposeMapSquares));
  // A zeroed slot is not an empty one: owner 0 would pass the test in compose_city_slot_at as a
  // city, so every slot needs kCityNone first.
  for (int32_t i = 0; i < kComposeMapSquares; ++i) {
    rec.city_slots[i] = CitySlot{};
    rec.city_slots[i].owner = kCityNone;
  }
  rec.city_count = 0;
  rec.city_label_count = 0;
  std::memset(rec.city_rows, 0, sizeof rec.city_rows);
  std::memset(rec.city_label_cover, 0, sizeof rec.city_label_cover);
  uint32_t hash = kCitiesHashStart;
  const WorldSnapshot* s = zoom_routines.world_copy();
  // While the monochrome query answers nonzero no city is entered. The table then stays empty and
  // the hash keeps its start value, which differs from that of a filled table and so triggers the
  // repaint when the mode changes.
  for (int32_t i = 0; i < kCitiesMax && zoom_routines.zoom_monochrome() == 0; ++i) {
    ZoomCityLabel label{};
    const int32_t owner = zoom_routines.zoom_city_label(s, i, &label);
    if (owner == -1) continue;
    const uint8_t* record = s->city_record(s, i);
    const int32_t x = record[4], y = record[5];
    // The square comes from raw record bytes, so it is checked before it becomes an index into the
    // slots, rows and cover map.
    if (x >= kComposeMapColumns || y >= kComposeMapRows) continue;
    // Slots run down the columns: column 3, row 7 is 3 * 50 + 7 = 157. The label cover map below
    // runs along the rows instead, so the two indices must not be mixed.
    const int32_t index = x * kComposeMapRows + y;
    CitySlot& slot = rec.city_slots[index];
    slot = CitySlot{};
    slot.owner = static_cast<uint8_t>(owner);
    slot.box_shown = static_cast<uint8_t>(label.size_box_shown);
    slot.box_x0 = static_cast<int8_t>(label.size_box_x);
    slot.box_y0 = static_cast<int8_t>(label.size_box_y);
    slot.box_x1 = static_cast<int8_t>(label.size_box_right);
    slot.box_y1 = static_cast<int8_t>(label.size_box_bottom);
    slot.name_y = static_cast<uint8_t>(label.name_y);
    slot.name_height = static_cast<uint8_t>(label.name_height);
    slot.name_width = static_cast<int16_t>(label.name_width);
    slot.terrain_key = zoom_routines.zoom_world_terrain_key(s, x, y);
    compose_label_bitmap_build(index, s->city_name(s, record[22]));
    rec.city_rows[y] = 1;
    const int32_t half = slot.name_width / 2, left = x * 32 - half;
    // Marks each square the name may reach, wrapping at the map's edge. For x = 0 and a name 60
    // wide, half is 30 and left is -30; g starts at floor(-17 / 32) = -1 and runs while g * 32 <=
    // 50, so columns 79, 0 and 1 are marked.
    for (int32_t g = cities_floor_div(left + 13, 32); g * 32 <= x * 32 + half + 20; ++g)
      rec.city_label_cover[y * kComposeMapColumns +
                           ((g % kComposeMapColumns) + kComposeMapColumns) % kComposeMapColumns] = 1;
    rec.city_count += 1;
    rec.city_label_count = rec.city_count;
    // The signed box edges go through uint8_t first; otherwise a negative edge such as -3 would
    // extend its sign and flood the higher bits of the hash instead of adding just 0xFD in its own
    // byte.
    hash = ((hash ^ static_cast<uint32_t>(index)) * kCitiesHashPrime) ^ slot.owner ^ uint32_t{slot.box_shown} << 8 ^
           uint32_t{static_cast<uint8_t>(slot.box_x0)} << 16 ^ uint32_t{static_cast<uint8_t>(slot.box_x1)} << 24;
    hash = (hash * kCitiesHashPrime) ^ static_cast<uint32_t>(static_cast<int32_t>(slot.name_width));
    hash = (hash * kCitiesHashPrime) ^ slot.terrain_key;
    hash = (hash * kCitiesHashPrime) ^ record[22];
    hash = hash * kCitiesHashPrime;
  }
  // An unchanged hash leaves the composed frame standing, even though the slots were written
  // again. A change also moves the epoch on.
  if (hash != rec.cities_hash) {
    rec.cities_hash = hash;
    rec.repaint_wanted = 1;
    rec.epoch += 1;
    compose_request_full("cities");
  }
}

void compose_cities_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.city_slots);
  rec.city_slots = nullptr;
  rec.city_count = 0;
  rec.city_label_count = 0;
  // No build starts from 0, so clearing the hash makes the next build, even one without cities,
  // differ from it and ask for a full compose.
  rec.cities_hash = 0;
  std::memset(rec.city_rows, 0, sizeof rec.city_rows);
  std::memset(rec.city_label_cover, 0, sizeof rec.city_label_cover);
}

void compose_cityscreen_read() {
  ComposeRecord& rec = compose_self();
  int32_t ok = 0, all = 1;
  const uint16_t active = core_read16(gg::g_cityScreenActive.base(), &ok);
  // One failed read of the two flags clears all, and then both box and window are treated as not
  // shown.
  all &= ok;
  const uint16_t map_mode = core_read16(gg::g_cityScreenMapMode.base(), &ok);
  all &= ok;

  // 1. The box: the city's square and the window's region.
  ComposeCityBox box{};
  // The box needs the map mode as well as an active city screen; the window further down needs
  // only the screen.
  if (all != 0 && active != 0 && map_mode != 0) {
    const uint16_t c = core_read16(gg::g_currentCity.base(), &ok);
    int32_t ox = 0, oy = 0;
    if (ok != 0 && c < kCitiesMax) {
      int32_t okx = 0, oky = 0;
      const uint8_t x = core_read8(gg_byte_addr(gg::g_cities, c * kCityRecordBytes + 4u), &okx);
      const uint8_t y = core_read8(gg_byte_addr(gg::g_cities, c * kCityRecordBytes + 5u), &oky);
      if (okx != 0 && oky != 0 && cities_window_region(gg::g_cityScreenWindow.base(), &ox, &oy, &box.region)) {
        box.shown = 1;
        box.x = ox + kCityBoxLeft;
        box.y = oy + kCityBoxTop;
        // The city stands in the middle of the 5 x 5 squares, so the corner is two squares up and
        // left. It may be negative: column 1 gives -1, which is wrapped later, when terrain or
        // slots are looked up.
        box.first_x = x - 2;
        box.first_y = y - 2;
      }
    }
    // Clears what a failed region query may have left behind, so that two hidden boxes compare as
    // equal and cause no damage at every frame.
    if (box.shown == 0) box = ComposeCityBox{};
  }

  // 2. The window, tracked whatever the map mode.
  ComposeCityWindow window{};
  int32_t wx = 0, wy = 0;
  if (all != 0 && active != 0 && cities_window_region(gg::g_cityScreenWindow.base(), &wx, &wy, &window.region)) {
    window.shown = 1;
  } else {
    window = ComposeCityWindow{};
  }

  // 3. A changed window damages where it was and where it is.
  if (window.shown != rec.city_window.shown || !cities_region_same(window.region, rec.city_window.region)) {
    // compose_citywin_damage reads the stored window, so the call before the assignment marks the
    // old region and the one after it the new region. Dropping either would leave stale pixels.
    compose_citywin_damage();
    rec.city_window = window;
    compose_citywin_damage();
  }
  // 4. The walls follow the window.
  compose_city_walls_find();
  // 5. Likewise the box.
  const ComposeCityBox& was = rec.city_box;
  if (box.shown != was.shown || box.x != was.x || box.y != was.y || box.first_x != was.first_x ||
      box.first_y != was.first_y || !cities_region_same(box.region, was.region)) {
    compose_citybox_damage();
    // The reference named was points at rec.city_box itself, so after this assignment it shows the
    // new box. All comparisons have to come before it.
    rec.city_box = box;
    compose_citybox_damage();
  }
}

int32_t compose_citybox_has(int32_t x, int32_t y) {
  const ComposeCityBox& b = compose_self().city_box;
  if (b.shown == 0) return 0;
  const int32_t dx = x - b.x, dy = y - b.y;
  // This check must precede the divisions: a dx of -5 divided by 24 would round to column 0 and
  // pass as inside.
  if (dx < 0 || dy < 0 || dx >= kCityBoxSide || dy >= kCityBoxSide) return 0;
  const int32_t column = dx / kCityBoxSquare, row = dy / kCityBoxSquare;
  // The four corner squares are not part of the city's map, which leaves 21 of the 25. The region
  // test after this drops pixels covered by other windows.
  if ((column == 0 || column == 4) && (row == 0 || row == 4)) return 0;
  return cities_region_has(b.region, x, y) ? 1 : 0;
}

int32_t compose_citybox_scaled(const PackState* pack, int32_t asset, int32_t x, int32_t y) {
  if (compose_citybox_has(x, y) == 0) return 0;
  // An asset that cannot be looked up counts as scaled; only a picture whose image name contains
  // "__icon__" is exempt.
  if (pack == nullptr || asset < 0 || asset >= pack->asset_count) return 1;
  return cities_name_has(pack->assets[asset].image, "__icon__") ? 0 : 1;
}

// Answers 1 when exactly one of the two points is within the box's outer square. Corner squares
// and the visible region are not considered, and two points outside on opposite sides give 0.
int32_t compose_citybox_crossing(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const ComposeCityBox& b = compose_self().city_box;
  if (b.shown == 0) return 0;
  auto in = [&](int32_t x, int32_t y) {
    return x >= b.x && y >= b.y && x < b.x + kCityBoxSide && y < b.y + kCityBoxSide;
  };
  return in(x0, y0) != in(x1, y1) ? 1 : 0;
}

int32_t compose_citybox_to_world(int32_t x, int32_t y, uint32_t fx, uint32_t fy, int32_t* wx, int32_t* wy,
                                 uint32_t* wfx, uint32_t* wfy) {
  ComposeRecord& rec = compose_self();
  // With an empty city table nothing is mapped, even while the box is on screen.
  if (rec.city_count == 0 || compose_citybox_has(x, y) == 0) return 0;
  const ComposeCityBox& b = rec.city_box;
  // Works in 16.16 fixed point. For dx = 37 and fx = 0x8000 the pixel is in square 1, 13.5 box
  // pixels along; times 32 / 24 that is 18.0, so wx is (1 + first_x) * 32 + 18 and wfx is 0. The
  // result is not wrapped and may be negative.
  const int32_t dx = x - b.x, dy = y - b.y;
  // The 24 box pixels of a square stand for its 32 world pixels.
  const int64_t ex = ((int64_t{dx % kCityBoxSquare} << 16) + (fx & 0xFFFF)) * 32 / kCityBoxSquare;
  const int64_t ey = ((int64_t{dy % kCityBoxSquare} << 16) + (fy & 0xFFFF)) * 32 / kCityBoxSquare;
  *wx = (dx / kCityBoxSquare + b.first_x) * 32 + static_cast<int32_t>(ex >> 16);
  *wy = (dy / kCityBoxSquare + b.first_y) * 32 + static_cast<int32_t>(ey >> 16);
  *wfx = static_cast<uint32_t>(ex & 0xFFFF);
  *wfy = static_cast<uint32_t>(ey & 0xFFFF);
  return 1;
}

int32_t compose_citybox_terrain(const PackState* pack, const ComposePixel* pixel, uint32_t* colour) {
  return cities_box_terrain(pack, pixel, colour);
}

int32_t compose_citybox_icon(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t* colour) {
  if (compose_citybox_has(pixel->game_x, pixel->game_y) == 0) return 0;
  int32_t index = -1;
  const PackAsset* asset = compose_rect_asset_of(pack, tag, &index);
  if (asset == nullptr || !cities_name_has(asset->image, "__icon__")) return 0;
  uint32_t c = 0;
  // The ground is sampled before anything is drawn, so a failure leaves the caller's colour
  // untouched. The icon then goes over it, and where the icon draws nothing the terrain remains.
  if (cities_box_terrain(pack, pixel, &c) == 0) return 0;
  ComposeThreadState& st = compose_thread();
  st.pixel_reach_on = 1;
  compose_track_distance(pixel->game_x, pixel->game_y, 33);
  compose_place_draw(pack, pixel, &c, compose_place_of_tag(tag, pixel), -1, nullptr);
  *colour = c & 0xFFFFFFu;
  return 1;
}

void compose_citybox_damage() {
  const ComposeCityBox& b = compose_self().city_box;
  if (b.shown == 0) return;
  cities_damage(Rect{b.x, b.y, b.x + kCityBoxSide, b.y + kCityBoxSide}, "csmf");
}

void compose_citywin_damage() {
  // A hidden window is stored with an empty region, so the loop adds nothing and shown needs no
  // test.
  const W16Region& r = compose_self().city_window.region;
  for (int32_t i = 0; i < r.count && i < kW16RegionCapacity; ++i)
    cities_damage(Rect{r.rects[i].left, r.rects[i].top, r.rects[i].right, r.rects[i].bottom}, "cswf");
}

int32_t compose_citywin_contains(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return rec.city_window.shown != 0 && cities_region_has(rec.city_window.region, x, y) ? 1 : 0;
}

int32_t compose_unit_in_citywin(const PackState* pack, int32_t x, int32_t y, uint32_t tag) {
  if (compose_citywin_contains(x, y) == 0 || compose_tag_kind(tag) != 1) return 0;
  int32_t index = -1;
  const PackAsset* asset = compose_rect_asset_of(pack, tag, &index);
  return asset != nullptr && cities_name_has(asset->image, "__unit__") ? 1 : 0;
}

uint32_t compose_asset_centre_tag(const PackState* pack, int32_t asset, uint32_t tag, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (pack == nullptr || asset < 0 || asset >= pack->asset_count || rec.mirror_tags == nullptr) return 0;
  const PackAsset& a = pack->assets[asset];
  // The pixel's offset within the asset; stepping back by it and forward by half the size reaches
  // the centre of the placement.
  const int32_t dx = compose_tag_picture_x(tag) - a.x, dy = compose_tag_picture_y(tag) - a.y;
  const ComposeCityBox& b = rec.city_box;
  int32_t cx = 0, cy = 0;
  // In the box pictures stand at three quarters of their size, so half the width becomes 3/8 of
  // it. For w = 32, dx = 8 and x = 100 the centre is 12 + 100 - 6 = 106, against 16 - 8 + 100 =
  // 108 elsewhere.
  if (b.shown != 0 && x >= b.x && y >= b.y && x < b.x + kCityBoxSide && y < b.y + kCityBoxSide) {
    cx = a.w * 3 / 8 + x - dx * 3 / 4;
    cy = a.h * 3 / 8 + y - dy * 3 / 4;
  } else {
    cx = a.w / 2 - dx + x;
    cy = a.h / 2 - dy + y;
  }
  // A centre beyond the frame has no tag to read, so the answer is 0, as for an unusable asset.
  if (cx < 0 || cy < 0 || cx >= rec.mirror_width || cy >= rec.mirror_height) return 0;
  return rec.mirror_tags[int64_t{cy} * rec.mirror_width + cx];
}

void compose_city_walls_find() {
  ComposeRecord& rec = compose_self();
  // -1 stands for no walls picture: the window is hidden, the pack is not loaded or no name
  // matches. Otherwise the first matching asset wins.
  int32_t found = -1;
  const PackState* pack = pack_routines.get();
  if (rec.city_window.shown != 0 && pack != nullptr && pack_routines.is_loaded() != 0) {
    for (int32_t i = 0; i < pack->asset_count && found < 0; ++i)
      if (cities_name_has(pack->assets[i].image, "__city__city_walls")) found = i;
  }
  // Damages the window only when the answer changes, for example when a pack is loaded while the
  // city screen is open. It relies on rec.city_window being up to date already.
  if (found != rec.walls_asset.load()) {
    compose_citywin_damage();
    rec.walls_asset.store(found);
  }
}

int32_t compose_walls_hide(const PackState* pack, int32_t x, int32_t y, uint32_t centre_tag) {
  return compose_unit_in_citywin(pack, x, y, centre_tag);
}

const CitySlot* compose_city_slot_at(int32_t wx, int32_t wy, int32_t* square_x, int32_t* square_y, int32_t* square) {
  ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0 || wy < 0 || wy >= kCityWorldHeight)
    return nullptr;
  const int32_t column_raw = cities_floor_div(wx, 32);
  // Wraps by whole map widths: wx = -1 has column_raw -1 and floor(-1 / 2560) = -1, so the column
  // is -1 + 80 = 79. The place in the square uses column_raw instead, giving -1 + 32 = 31.
  const int32_t column = column_raw - cities_floor_div(wx, kCityWorldWidth) * kComposeMapColumns;
  const int32_t index = column * kComposeMapRows + wy / 32;
  const CitySlot* slot = &rec.city_slots[index];
  // kCityNone has this bit set, as would any owner from 128 up, so all of those read as no city.
  if (slot->owner & 0x80) return nullptr;
  if (square_x != nullptr) *square_x = wx - 32 * column_raw;
  if (square_y != nullptr) *square_y = wy % 32;
  if (square != nullptr) *square = index;
  return slot;
}
