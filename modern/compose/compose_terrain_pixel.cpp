// The terrain a Modern pixel shows: at a map square of the map window, under a picture that covers
// the terrain (searched outward along the four axes for the nearest recorded square), and the
// special resource's overlay apart from its base; the compositions of a picture over a square and
// over the tags beneath it; the tint and ink rules.
#include "modern/compose/compose_terrain_pixel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"

namespace {

constexpr int32_t kUnderReach = 48;
// A square's tag more than its own 32 pixels away cannot end the search, whatever its place in the square.
constexpr int32_t kUnderSquareReach = 31;
// The game's own ocean art: picture resource 200, x 640 to 895, y 352 to 383.
constexpr int32_t kOceanPicture = 200;

uint32_t rgb_of(uint32_t c, int32_t shift) { return c >> shift & 0xFF; }

uint32_t luminance(uint32_t c) { return (29 * rgb_of(c, 0) + 150 * rgb_of(c, 8) + 77 * rgb_of(c, 16)) >> 8; }

uint32_t palette_rgb(uint8_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}


void note_change(const ComposePixel* pixel, uint64_t next) {
  if (next != kComposeNever) compose_draw_append(pixel->dest_x, pixel->dest_y, next);
}

// A tag's own asset composed as the layer beneath the pixel.
uint32_t under_tag_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* drawn,
                          int32_t* mode) {
  ComposeThreadState& st = compose_thread();
  const int32_t saved = st.pixel_plane1;
  st.pixel_plane1 = 1;
  ComposePixel copy = *pixel;
  const uint32_t c = compose_tag_colour(pack, tag, &copy, drawn, mode);
  st.pixel_plane1 = saved;
  return c;
}

bool in_ocean_art(uint32_t tag) {
  if (compose_tag_kind(tag) != 1) return false;
  const uint16_t* picture = pack_routines.prov_picture(compose_tag_picture(tag));
  const int32_t x = compose_tag_picture_x(tag), y = compose_tag_picture_y(tag);
  return picture != nullptr && picture[0] == kOceanPicture && x >= 640 && x <= 895 && y >= 352 && y <= 383;
}

}  // namespace

namespace {

uint64_t layer_pass_last = 0;  // the main thread's alone

}  // namespace

void compose_layer_pass_begin() { compose_layer_pass_now.store(++layer_pass_last, std::memory_order_relaxed); }
void compose_layer_pass_end() { compose_layer_pass_now.store(0, std::memory_order_relaxed); }

void compose_square_record_set(int32_t x, int32_t y, uint32_t record_id) {
  ComposeRecord& rec = compose_self();
  if (x < 0 || x >= kComposeMapColumns || y < 0 || y >= kComposeMapRows) return;
  if (rec.square_records == nullptr)
    rec.square_records = static_cast<uint32_t*>(host_calloc(sizeof(uint32_t) * kComposeMapSquares));
  rec.square_records[x * kComposeMapRows + y] = record_id;
  rec.square_records_on = 1;
}

void compose_square_records_free() {
  ComposeRecord& rec = compose_self();
  rec.city_label_count = 0;
  host_free(rec.square_records);
  rec.square_records = nullptr;
  rec.square_records_on = 0;
}

int32_t compose_terrain_at(const ComposePixel* pixel, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (rec.square_keys == nullptr || rec.squares_valid == 0) return 0;
  int32_t square = 0, sx = 0, sy = 0;
  if (compose_map_square_at(pixel->game_x, pixel->game_y, &square, &sx, &sy) == 0) return 0;
  const uint32_t key = rec.square_keys[square];
  uint64_t next = kComposeNever;
  if (compose_terrain_sample(key, rec.square_terrain[square], sx + pixel->fraction_x / 65536.0,
                             sy + pixel->fraction_y / 65536.0, pixel->scale_x, pixel->scale_y, colour, &next) == 0)
    return 0;
  note_change(pixel, next);
  compose_thread().pixel_open_sea = static_cast<int32_t>(key >> 31);
  return 1;
}

namespace {

// What the search for the recorded square under a game pixel found: it depends on the game pixel alone
// (the tags around it, the records and the city box, all fixed while a compose runs), so a thread keeps
// it per game column for the other destination pixels of that game pixel; only the sampling at the
// pixel's own fractions is done again.
struct TerrainUnderMemo {
  uint64_t pass;
  int32_t x, y;
  int32_t steps;  // the distance searched: where the square was found, or the whole reach
  int32_t found;
  uint32_t value;
  int32_t second_key;
  int32_t px, py, units;
};
constexpr int32_t kTerrainUnderColumns = 1024;
thread_local TerrainUnderMemo terrain_under_memo[kTerrainUnderColumns];

constexpr int32_t kTerrainUnderDx[4] = {-1, 1, 0, 0}, kTerrainUnderDy[4] = {0, 0, -1, 1};

// Whether a square's tag at distance i in direction d could end the search. The drawing's step is 1 to
// 16: where a step of 1 already leaves the square, every step does, and neither the record nor the
// step need be read.
bool terrain_under_reaches(uint32_t t, int32_t i, int32_t d) {
  if (compose_tag_kind(t) != 2) return false;
  const int32_t nearest_x = compose_tag_square_x(t) - kTerrainUnderDx[d] * i;
  const int32_t nearest_y = compose_tag_square_y(t) - kTerrainUnderDy[d] * i;
  return nearest_x >= 0 && nearest_x <= 31 && nearest_y >= 0 && nearest_y <= 31;
}

// The search's step at distance i in direction d: true with the square found there (into m).
bool terrain_under_probe(int32_t x, int32_t y, int32_t i, int32_t d, TerrainUnderMemo* m) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const int32_t nx = x + kTerrainUnderDx[d] * i, ny = y + kTerrainUnderDy[d] * i;
  if (nx < 0 || ny < 0 || nx >= rec.mirror_width || ny >= rec.mirror_height) return false;
  const uint32_t* planes[2] = {rec.mirror_tags, rec.mirror_tags_aux};
  bool same_side = false;
  for (int32_t plane = 0; plane < 2; ++plane) {
    if (planes[plane] == nullptr) continue;
    const uint32_t t = planes[plane][int64_t{ny} * rec.mirror_width + nx];
    if (!terrain_under_reaches(t, i, d)) continue;
    // The city screen's map box shows other squares at another scale than the screen around it; asked
    // once, and only of a tag that could end the search, since it stands for both planes.
    if (!same_side) {
      if (compose_citybox_crossing(x, y, nx, ny) != 0) return false;
      same_side = true;
    }
    const PackProvRecord* r = pack_routines.prov_record(compose_tag_record(t));
    if (r == nullptr || r->first_key == 0) continue;
    int32_t o = 1;
    if (plane == 0) {
      const int32_t saved = st.pixel_plane1;
      st.pixel_plane1 = 0;
      o = compose_neighbour_step(t, nx, ny, kTerrainUnderDx[d] != 0 ? 1 : 0, kTerrainUnderDy[d] != 0 ? 1 : 0);
      st.pixel_plane1 = saved;
    }
    const int32_t px = compose_tag_square_x(t) - o * kTerrainUnderDx[d] * i;
    const int32_t py = compose_tag_square_y(t) - o * kTerrainUnderDy[d] * i;
    if (px < 0 || px > 31 || py < 0 || py > 31) continue;
    *m = TerrainUnderMemo{m->pass, m->x, m->y, i, 1, r->value, r->second_key, px, py, o};
    return true;
  }
  return false;
}

// Distance by distance, each in the four directions in turn: the first square found.
void terrain_under_search(int32_t x, int32_t y, TerrainUnderMemo* m) {
  m->found = 0;
  m->steps = kUnderReach;
  for (int32_t i = 1; i <= kUnderReach; ++i)
    for (int32_t d = 0; d < 4; ++d)
      if (terrain_under_probe(x, y, i, d, m)) return;
}

// Within a compose a thread marks, row by row as the search reaches them, the screen pixels that hold a
// square's tag on either plane, by row and by column: only those can end the search, so it steps from
// mark to mark in each direction and takes them in the order of distance and direction the search
// above would.
constexpr int32_t kTerrainUnderBitsW = 1024, kTerrainUnderBitsH = 1024;
struct TerrainUnderBits {
  uint64_t row_pass[kTerrainUnderBitsH];
  uint64_t rows[kTerrainUnderBitsH][kTerrainUnderBitsW / 64];
  uint64_t columns[kTerrainUnderBitsW][kTerrainUnderBitsH / 64];
  uint64_t ready_pass;
  int32_t ready_from, ready_to;  // rows known marked in ready_pass
  // A row's last pixel, and a column's, whose search found no mark to its left (above it) that could
  // end it. A square's tag that cannot end a search from a pixel cannot end one from farther right
  // (lower down) either, so a later search there reads no mark beyond that pixel.
  uint64_t left_clear_pass[kTerrainUnderBitsH], up_clear_pass[kTerrainUnderBitsW];
  int32_t left_clear_x[kTerrainUnderBitsH], up_clear_y[kTerrainUnderBitsW];
};
thread_local TerrainUnderBits terrain_under_bits;

// Rows from to to (inclusive) marked for the pass.
void terrain_under_rows(int32_t from, int32_t to, uint64_t pass) {
  TerrainUnderBits& b = terrain_under_bits;
  if (b.ready_pass == pass && from >= b.ready_from && to <= b.ready_to) return;
  ComposeRecord& rec = compose_self();
  const int32_t w = rec.mirror_width;
  for (int32_t y = from; y <= to; ++y) {
    if (b.row_pass[y] == pass) continue;
    uint64_t* words = b.rows[y];
    std::memset(words, 0, sizeof b.rows[y]);
    const uint32_t* p0 = rec.mirror_tags != nullptr ? rec.mirror_tags + int64_t{y} * w : nullptr;
    const uint32_t* p1 = rec.mirror_tags_aux != nullptr ? rec.mirror_tags_aux + int64_t{y} * w : nullptr;
    const uint64_t bit = uint64_t{1} << (y & 63);
    for (int32_t x = 0; x < w; ++x) {
      const bool marked =
          (p0 != nullptr && compose_tag_kind(p0[x]) == 2) || (p1 != nullptr && compose_tag_kind(p1[x]) == 2);
      uint64_t& column = b.columns[x][y >> 6];
      if (marked) {
        words[x >> 6] |= uint64_t{1} << (x & 63);
        column |= bit;
      } else {
        column &= ~bit;
      }
    }
    b.row_pass[y] = pass;
  }
  if (b.ready_pass == pass && from <= b.ready_to + 1 && to >= b.ready_from - 1) {
    b.ready_from = std::min(b.ready_from, from);
    b.ready_to = std::max(b.ready_to, to);
  } else {
    b.ready_pass = pass;
    b.ready_from = from;
    b.ready_to = to;
  }
}

// The next distance from `from` on in direction d whose mark could end the search (a tag of either plane
// that terrain_under_reaches), or past the reach (its rows marked); leftward and upward no mark below
// `lowest` is read. The marks it passes over would fail the search's step before it reads anything
// else, so they are left unprobed. Inline and one per direction: the search asks it four times before
// its first step, and its frame and its choices of direction cost more than the marks it reads.
template <int32_t d>
[[gnu::always_inline]] inline int32_t terrain_under_next(int32_t x, int32_t y, int32_t from, int32_t lowest) {
  const ComposeRecord& rec = compose_self();
  const TerrainUnderBits& b = terrain_under_bits;
  constexpr bool across = d < 2, increasing = (d & 1) != 0;
  const int32_t at = across ? x : y, size = across ? rec.mirror_width : rec.mirror_height;
  const uint64_t* words = across ? b.rows[y] : b.columns[x];
  const int32_t lo = increasing ? at + from : std::max({0, at - kUnderSquareReach, lowest});
  const int32_t hi = increasing ? std::min(size - 1, at + kUnderSquareReach) : at - from;
  if (hi < lo) return kUnderReach + 1;
  const uint32_t* planes[2] = {rec.mirror_tags, rec.mirror_tags_aux};
  const int64_t w = rec.mirror_width;
  const auto reaching = [&](int32_t p) {
    const int64_t cell = across ? int64_t{y} * w + p : int64_t{p} * w + x;
    const int32_t i = std::abs(p - at);
    return (planes[0] != nullptr && terrain_under_reaches(planes[0][cell], i, d)) ||
           (planes[1] != nullptr && terrain_under_reaches(planes[1][cell], i, d));
  };
  // Word by word from the pixel outward, each word's marks nearest first.
  constexpr int32_t step = increasing ? 1 : -1;
  for (int32_t k = increasing ? lo >> 6 : hi >> 6; increasing ? k <= hi >> 6 : k >= lo >> 6; k += step) {
    uint64_t v = words[k];
    if (k == lo >> 6) v &= ~uint64_t{0} << (lo & 63);
    if (k == hi >> 6 && (hi & 63) != 63) v &= (uint64_t{1} << ((hi & 63) + 1)) - 1;
    while (v != 0) {
      const int32_t bit = increasing ? std::countr_zero(v) : 63 - std::countl_zero(v);
      const int32_t p = k * 64 + bit;
      if (reaching(p)) return std::abs(p - at);
      v &= ~(uint64_t{1} << bit);
    }
  }
  return kUnderReach + 1;
}

int32_t terrain_under_next(int32_t x, int32_t y, int32_t d, int32_t from, int32_t lowest) {
  switch (d) {
    case 0:
      return terrain_under_next<0>(x, y, from, lowest);
    case 1:
      return terrain_under_next<1>(x, y, from, lowest);
    case 2:
      return terrain_under_next<2>(x, y, from, lowest);
    default:
      return terrain_under_next<3>(x, y, from, lowest);
  }
}

void terrain_under_search_marked(int32_t x, int32_t y, uint64_t pass, TerrainUnderMemo* m) {
  m->found = 0;
  m->steps = kUnderReach;
  if (y < 0 || y >= compose_self().mirror_height || x >= compose_self().mirror_width) {
    terrain_under_search(x, y, m);
    return;
  }
  terrain_under_rows(std::max(0, y - kUnderSquareReach),
                     std::min(compose_self().mirror_height - 1, y + kUnderSquareReach), pass);
  TerrainUnderBits& b = terrain_under_bits;
  const int32_t lowest[4] = {b.left_clear_pass[y] == pass && b.left_clear_x[y] < x ? b.left_clear_x[y] : 0, 0,
                             b.up_clear_pass[x] == pass && b.up_clear_y[x] < y ? b.up_clear_y[x] : 0, 0};
  int32_t next[4] = {terrain_under_next<0>(x, y, 1, lowest[0]), terrain_under_next<1>(x, y, 1, 0),
                     terrain_under_next<2>(x, y, 1, lowest[2]), terrain_under_next<3>(x, y, 1, 0)};
  if (next[0] > kUnderReach) {
    b.left_clear_pass[y] = pass;
    b.left_clear_x[y] = x;
  }
  if (next[2] > kUnderReach) {
    b.up_clear_pass[x] = pass;
    b.up_clear_y[x] = y;
  }
  for (;;) {
    int32_t d = 0;
    for (int32_t k = 1; k < 4; ++k)
      if (next[k] < next[d]) d = k;
    if (next[d] > kUnderReach) return;
    if (terrain_under_probe(x, y, next[d], d, m)) return;
    next[d] = terrain_under_next(x, y, d, next[d] + 1, lowest[d]);
  }
}

// The search's answer for a game pixel, searched afresh: out of line, so that the destination pixels
// whose game pixel a thread already searched in the pass pay no frame for it.
thread_local TerrainUnderMemo terrain_under_alone;

[[gnu::noinline]] const TerrainUnderMemo* terrain_under_searched(int32_t x, int32_t y, uint64_t pass) {
  if (pass == 0 || x < 0) {
    terrain_under_alone = TerrainUnderMemo{};
    terrain_under_search(x, y, &terrain_under_alone);
    return &terrain_under_alone;
  }
  TerrainUnderMemo* m = &terrain_under_memo[x & (kTerrainUnderColumns - 1)];
  const ComposeRecord& rec = compose_self();
  if (rec.mirror_width <= kTerrainUnderBitsW && rec.mirror_height <= kTerrainUnderBitsH)
    terrain_under_search_marked(x, y, pass, m);
  else
    terrain_under_search(x, y, m);
  m->pass = pass;
  m->x = x;
  m->y = y;
  return m;
}

}  // namespace

int32_t compose_terrain_under(const ComposePixel* pixel, uint32_t* colour) {
  ComposeThreadState& st = compose_thread();
  st.pixel_reach_on = 1;
  st.pixel_open_sea = 0;
  const int32_t x = pixel->game_x, y = pixel->game_y;
  const int32_t from_source = std::max(std::abs(x - st.pixel_source_x), std::abs(y - st.pixel_source_y));
  const uint64_t pass = compose_layer_pass();
  const TerrainUnderMemo* m = &terrain_under_memo[x & (kTerrainUnderColumns - 1)];
  if (pass == 0 || x < 0 || m->pass != pass || m->x != x || m->y != y) m = terrain_under_searched(x, y, pass);
  // Every distance searched counts towards the pixel's reach, up to the one where the square was found.
  st.pixel_reach = std::max(st.pixel_reach, m->steps + from_source + 1);
  if (m->found == 0) return 0;
  const int32_t o = m->units;
  uint64_t next = kComposeNever;
  if (compose_terrain_sample(m->value, m->second_key, m->px + pixel->fraction_x / 65536.0 * o,
                             m->py + pixel->fraction_y / 65536.0 * o, pixel->scale_x * o, pixel->scale_y * o, colour,
                             &next) == 0)
    return 0;
  note_change(pixel, next);
  st.pixel_open_sea = static_cast<int32_t>(m->value >> 31);
  return 1;
}

int32_t compose_overlay_split(uint32_t key, int32_t code, double x, double y, double step_x, double step_y,
                              uint32_t game_colour, uint32_t* base, uint32_t* overlay, uint64_t* next_change) {
  if ((key & 4u) == 0 || static_cast<uint32_t>(code) > 11) return 0;
  uint32_t whole = 0, under = 0, alone = 0;
  uint64_t n0 = kComposeNever, n1 = kComposeNever, n2 = kComposeNever;
  if (compose_terrain_sample(key, code, x, y, step_x, step_y, &whole, &n0) == 0) return 0;
  for (int32_t shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int32_t>(rgb_of(whole, shift)) - static_cast<int32_t>(rgb_of(game_colour, shift))) > 3)
      return 0;
  if (compose_terrain_sample(key & ~4u, code, x, y, step_x, step_y, &under, &n1) == 0) return 0;
  if ((under & 0xFFFFFFu) == (whole & 0xFFFFFFu)) return 0;
  if (compose_terrain_sample(key, code + 64, x, y, step_x, step_y, &alone, &n2) == 0 || alone >> 24 == 0) return 0;
  // The base stands in for the pixel's colour, which has no alpha; the overlay keeps its own.
  *base = under & 0xFFFFFFu;
  *overlay = alone;
  *next_change = std::min({n0, n1, n2});
  return 1;
}

int32_t compose_overlay_split_at(const PackState*, const ComposePixel* pixel, uint32_t* base, uint32_t* overlay) {
  ComposeRecord& rec = compose_self();
  if (rec.square_keys == nullptr || rec.squares_valid == 0 || rec.city_label_count <= 0) return 0;
  int32_t square = 0, sx = 0, sy = 0;
  double x = 0, y = 0, factor = 1;
  if (compose_map_square_at(pixel->game_x, pixel->game_y, &square, &sx, &sy) != 0) {
    x = sx + pixel->fraction_x / 65536.0;
    y = sy + pixel->fraction_y / 65536.0;
  } else {
    // The city screen's map box: 24 box pixels for the 32 of a square.
    int32_t wx = 0, wy = 0;
    uint32_t wfx = 0, wfy = 0;
    if (compose_citybox_to_world(pixel->game_x, pixel->game_y, pixel->fraction_x, pixel->fraction_y, &wx, &wy, &wfx,
                                 &wfy) == 0 ||
        wy < 0 || wy > 1599)
      return 0;
    const int32_t column = wx >= 0 ? wx / 32 : -((-wx + 31) / 32);
    square = ((column % kComposeMapColumns) + kComposeMapColumns) % kComposeMapColumns * kComposeMapRows + wy / 32;
    x = wx - column * 32 + wfx / 65536.0;
    y = wy - wy / 32 * 32 + wfy / 65536.0;
    factor = 4.0 / 3.0;
  }
  uint64_t next = kComposeNever;
  if (compose_overlay_split(rec.square_keys[square], rec.square_terrain[square], x, y, pixel->scale_x * factor,
                            pixel->scale_y * factor, pixel->game_colour, base, overlay, &next) == 0)
    return 0;
  note_change(pixel, next);
  return 1;
}

int32_t compose_record_excludes(const PackProvRecord* record, uint32_t tag, int32_t x, int32_t y) {
  if (record == nullptr || compose_tag_kind(tag) != 1) return 0;
  const int32_t slot = compose_tag_picture(tag);
  const int32_t dx = compose_tag_picture_x(tag) - x, dy = compose_tag_picture_y(tag) - y;
  // The stated count may run past the elements a record holds; only those are read.
  const int32_t n = std::min<int32_t>(record->element_count, 16);
  for (int32_t i = 0; i < n; ++i) {
    const PackProvElement& e = record->elements[i];
    if (e.picture_slot == slot && e.x == dx && e.y == dy) return 1;
  }
  return 0;
}

int32_t compose_list_has(const int32_t* list, int32_t key) {
  for (int32_t i = 0; i < list[0]; ++i)
    if (list[1 + i] == key) return 1;
  return 0;
}

int32_t compose_asset_is_ground(const PackState* pack, int32_t asset) {
  return pack != nullptr && asset >= 0 && asset < pack->asset_count && pack->assets[asset].layer < 2 ? 1 : 0;
}

int32_t compose_pixel_over_square(const PackState* pack, uint32_t tag0, uint32_t tag1, const ComposePixel* pixel,
                                  uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (rec.square_records_on == 0 || rec.square_records == nullptr || compose_tag_kind(tag1) >= 5) return 0;
  int32_t square = 0, sx = 0, sy = 0;
  if (compose_map_square_at(pixel->game_x, pixel->game_y, &square, &sx, &sy) == 0) return 0;
  const PackProvRecord* record = pack_routines.prov_record(rec.square_records[square] & 0x7FFFFFFFu);
  if (record == nullptr || compose_record_excludes(record, tag0, sx, sy) != 0) return 0;
  uint32_t c = 0;
  if (compose_terrain_at(pixel, &c) == 0) return 0;
  c &= 0xFFFFFFu;
  ComposeThreadState& st = compose_thread();
  st.pixel_reach_on = 1;
  compose_track_distance(pixel->game_x, pixel->game_y, 33);
  const int32_t own = compose_place_of_tag(tag0, pixel);
  const int32_t beneath = compose_place_of_under_tag(tag1, pixel);
  const int32_t drew = compose_place_draw(pack, pixel, &c, own, beneath, nullptr);
  if (compose_tag_kind(tag1) == 1 && drew == 0) {
    int32_t drawn = 0, mode = 0;
    const uint32_t s = under_tag_colour(pack, tag1, pixel, &drawn, &mode);
    if (drawn != 0) c = compose_blend(s, c, mode);
  }
  *colour = c;
  return 1;
}

int32_t compose_pixel_layers(const PackState* pack, uint32_t tag0, uint32_t tag1, const ComposePixel* pixel,
                             uint32_t* colour) {
  const int32_t own = compose_place_of_tag(tag0, pixel);
  // Over a city's square what lies beneath is the city's own art, whatever the game drew there.
  if (tag1 == 0 || compose_tag_kind(tag1) >= 5) {
    uint32_t c = 0;
    if (compose_city_pixel_at(pack, pixel->game_x, pixel->game_y, pixel, &c) != 0) {
      *colour = c;
      return 1;
    }
  }
  const int32_t beneath = compose_place_of_under_tag(tag1, pixel);
  if (compose_tag_kind(tag1) >= 5) {
    const uint8_t index = static_cast<uint8_t>(tag1 & 0xFF);
    compose_note_palette_use(index);
    uint32_t c = palette_rgb(index);
    int32_t drawn = 0, mode = 0;
    const uint32_t s = under_tag_colour(pack, tag1, pixel, &drawn, &mode);
    if (drawn != 0) c = compose_blend(s, c, mode);
    *colour = c;
    return 1;
  }
  uint32_t c = 0;
  int32_t drew = 0;
  if (compose_terrain_under(pixel, &c) != 0 || compose_terrain_at(pixel, &c) != 0) {
    c &= 0xFFFFFFu;
    drew = compose_place_draw(pack, pixel, &c, own, beneath, nullptr);
  } else if (own < 0 || compose_edge_colour(pack, pixel, &compose_self().places.items[own].bounds, &c) == 0) {
    return 0;
  }
  // On open sea the game's ocean art under a unit would show through the pack's sea: it is left out.
  const bool ocean = compose_thread().pixel_open_sea != 0 && in_ocean_art(tag1);
  if (compose_tag_kind(tag1) == 1 && drew == 0 && !ocean) {
    int32_t drawn = 0, mode = 0;
    const uint32_t s = under_tag_colour(pack, tag1, pixel, &drawn, &mode);
    if (drawn != 0) c = compose_blend(s, c, mode);
  }
  *colour = c;
  return 1;
}

uint32_t compose_tint(uint32_t colour, uint32_t tint, int32_t strength) {
  const uint32_t s = static_cast<uint32_t>(std::clamp(strength, 0, 255));
  const uint32_t l = luminance(colour);
  uint32_t out = colour & 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const uint32_t toward = (rgb_of(tint, shift) * l + 127) / 255;
    out |= (((255 - s) * rgb_of(colour, shift) + s * toward + 127) / 255) << shift;
  }
  return out;
}

uint32_t compose_ink_colour(const PackState* pack, uint32_t colour, uint32_t reference, int32_t role) {
  if (pack == nullptr || pack->ink_threshold <= 0 || (role != 4 && role != 5)) return colour;
  const uint32_t threshold = static_cast<uint32_t>(pack->ink_threshold);
  return luminance(colour) < threshold && luminance(reference) < threshold ? pack->ink_colour : colour;
}

uint32_t compose_ink_grey(const PackState* pack, uint32_t colour, uint32_t reference, int32_t role) {
  if (compose_ink_colour(pack, colour, reference, role) == colour) return colour;
  const uint32_t r = rgb_of(colour, 16), g = rgb_of(colour, 8), b = rgb_of(colour, 0);
  if (std::max({r, g, b}) - std::min({r, g, b}) < 32) return colour;
  const uint32_t l = std::max<uint32_t>(luminance(colour), 0x18);
  return l << 16 | l << 8 | l;
}
