// The city map: the 5 x 5 squares around the city painted by the zoom layer's routines, the
// frames of the squares other cities work, and the food, shield and trade icons of every square
// the city works, with the yields computed by the game's own rules. As in the game, a yield off
// the map's columns is 0 and another city's squares across the x seam are not unwrapped; only
// the painters wrap x.
#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/draw/dos_piece.h"
#include "game/game_globals.h"

namespace {

constexpr Rect kCityMapClip{0, 0, 320, 200};

using CityPainter = void (*)(int32_t, int32_t, DosScreen*, int32_t, int32_t, const Rect*);

// Paints nothing while map_set is off or the routine is null, so callers need no test of their
// own.
void city_paint(DosEngine* e, CityPainter paint, int32_t x, int32_t y, int32_t px, int32_t py) {
  if (e->city.map_set && paint != nullptr) paint(x, y, dos_front_screen(e), px, py, &kCityMapClip);
}

// The caller chooses the answer for a missing query: 0 for flag words, -1 for a nation or terrain,
// so its ordinary empty case also covers that.
int32_t city_query(const DosEngine* e, int32_t (*query)(int32_t, int32_t), int32_t x, int32_t y, int32_t none) {
  return e->city.map_set && query != nullptr ? query(x, y) : none;
}

void city_icon(DosEngine* e, int32_t index, int32_t x, int32_t y) {
  DosCityModule& m = e->city;
  const DosPiece* piece = m.source.picture != nullptr ? m.source.picture(e, 10, index) : nullptr;
  if (piece != nullptr) dos_draw_picture_clipped(e, &m.city_port, x, y, piece);
}

int16_t city_word16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

// The mask is indexed [column + 2][row + 2] relative to the city, the same order dos_city_draw_map
// reads it in.
void dos_city_others_worked(const DosCitySnapshot* s, uint8_t mask[5][5]) {
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 5; ++j) mask[i][j] = 0;
  for (int32_t c = 0; c < kDosCityCount; ++c) {
    const uint8_t* r = s->cities[c].bytes;
    if (c == s->city || r[6] == 255) continue;
    const int32_t cx = r[4], cy = r[5];
    int32_t ax = s->x > cx ? s->x - cx : cx - s->x;
    // Columns wrap at 80: 78 and 2 differ by 76, which becomes 4.
    if (ax >= 41) ax = 80 - ax;
    const int32_t ay = s->y > cy ? s->y - cy : cy - s->y;
    // The longer side plus half the shorter: 4 across and 3 down gives 4 + 1 = 5 and is kept, 5
    // and 2 gives 6 and is skipped.
    const int32_t distance = ay < ax ? ax + ay / 2 : ay + ax / 2;
    if (distance > 5) continue;
    const uint32_t worked = uint32_t{r[16]} | uint32_t{r[17]} << 8 | uint32_t{r[18]} << 16 | uint32_t{r[19]} << 24;
    for (int32_t j = 0; j < kDosCityRadius; ++j) {
      // Entry 20 counts as worked even when its bit is clear.
      if (j != 20 && (worked >> j & 1) == 0) continue;
      const int32_t tx = s->radius_dx[j] + cx - s->x, ty = s->radius_dy[j] + cy - s->y;
      if (tx >= -2 && tx <= 2 && ty >= -2 && ty <= 2) mask[tx + 2][ty + 2] = 1;
    }
  }
  mask[2][2] = 0;
}

void dos_city_draw_map(DosEngine* e, const DosCitySnapshot* s) {
  const DosMapSource& map = e->city.map;
  // 81 pixels hold five 16-pixel squares and an edge: with the centre square at 160, 56 the first
  // one starts at 128, 24.
  dos_city_panel(e, 127, 23, 81, 81);
  uint8_t mask[5][5];
  dos_city_others_worked(s, mask);
  city_paint(e, map.map_paint_square, s->x, s->y, 160, 56);
  for (int32_t i = 0; i < kDosCityRadius; ++i) {
    const int32_t dx = s->radius_dx[i], dy = s->radius_dy[i];
    if (dx < -2 || dx > 2 || dy < -2 || dy > 2) continue;
    const int32_t x = s->x + dx, y = s->y + dy, px = 160 + 16 * dx, py = 56 + 16 * dy;
    // Only the human's city is held to explored squares. A missing query answers 0 and leaves just
    // the centre square painted above.
    if (s->owner == s->human && (city_query(e, map.map_explored, x, y, 0) >> s->owner & 1) == 0) continue;
    const int32_t occupant = city_query(e, map.map_occupant_nation, x, y, -1);
    if (occupant != -1 && occupant != s->owner) {
      city_paint(e, map.map_paint_square_unit, x, y, px, py);
      continue;
    }
    city_paint(e, map.map_paint_square, x, y, px, py);
    // The frame has to follow the square's own painting, which would cover it.
    if (mask[dx + 2][dy + 2]) dos_frame_box(e, &e->city.city_port, px, py, 15, 15, 12);
  }
}

void dos_city_draw_worked(DosEngine* e, const DosCitySnapshot* s) {
  for (int32_t i = 0; i < kDosCityRadius; ++i) {
    if ((s->worked_squares >> i & 1) == 0) continue;
    const int32_t dx = s->radius_dx[i], dy = s->radius_dy[i];
    const int32_t x = s->x + dx, y = s->y + dy, px = 160 + 16 * dx, py = 56 + 16 * dy;
    city_paint(e, e->city.map.map_paint_square, x, y, px, py);
    const int32_t counts[3] = {dos_city_square_yield(e, s, x, y, 0), dos_city_square_yield(e, s, x, y, 1),
                               dos_city_square_yield(e, s, x, y, 2)};
    const int32_t total = counts[0] + counts[1] + counts[2];
    // The step sets how many icons share a row, as a row ends after the first icon at 8 or beyond:
    // 8 gives two (0, 8), 5 gives three (0, 5, 10), 3 gives four (0, 3, 6, 9).
    const int32_t step = total <= 4 ? 8 : total <= 6 ? 5 : 3;
    int32_t ox = 0, oy = 0;
    for (int32_t kind = 0; kind < 3; ++kind)
      for (int32_t n = 0; n < counts[kind]; ++n) {
        city_icon(e, 8 + kind, px + 1 + ox, py + 1 + oy);
        if (ox >= 8) {
          oy += 8;
          ox = 0;
        } else {
          ox += step;
        }
      }
    if (total == 0) city_icon(e, 13, px + 5, py + 5);
  }
}

int32_t dos_city_square_yield(DosEngine* e, const DosCitySnapshot* s, int32_t x, int32_t y, int32_t kind) {
  const DosMapSource& map = e->city.map;
  if (y < 0 || y > 49 || x < 0 || x > 79 || !e->city.map_set || kind < 0 || kind > 2) return 0;
  const DosCitySource& source = e->city.source;
  uint8_t terrain[192], rules[144];
  if (source.read == nullptr || source.read(gg::g_terrainTypes.base(), terrain, sizeof terrain) != sizeof terrain ||
      source.read(gg::g_terrainImprovementRules.base(), rules, sizeof rules) != sizeof rules)
    return 0;
  const int32_t t = city_query(e, map.map_terrain, x, y, -1);
  if (t < 0 || t > 11) return 0;
  // Records 12 to 23 are the special forms of terrains 0 to 11, so the 24 records of 8 bytes fill
  // the 192 read.
  const int32_t record = city_query(e, map.map_has_special, x, y, 0) != 0 ? t + 12 : t;
  int16_t v = static_cast<int8_t>(terrain[8 * record + 2 + kind]);
  int32_t f = city_query(e, map.map_improvements, x, y, 0);
  // With rule flag 2 clear the square's real improvements are replaced by a fixed set for its
  // terrain, which has neither bit 16 nor bit 64.
  if ((s->rule_flags & 2) == 0) f = t == 1 ? 2 : t == 0 || t == 2 ? 10 : 12;
  if (t != 10) {
    // The rule word is stored negative: -2 adds 2 - 1 = 1, and -1 adds nothing.
    if (kind == 0 && (f & 2) != 0) v = static_cast<int16_t>(v - city_word16(rules + 12 * t) - 1);
    if (kind == 1 && (f & 4) != 0) v = static_cast<int16_t>(v - city_word16(rules + 12 * t + 4) - 1);
    if (kind == 2 && (f & 8) != 0 && t <= 2) v = static_cast<int16_t>(v + 1);
  }
  // Keeps shields only where x + y leaves 0 or 3 on division by 4. It zeroes the bonus added above
  // as well.
  if (kind == 1 && (t == 2 || t == 11) && (static_cast<int16_t>(-(x + y)) & 2) != 0) v = 0;
  if (kind == 2 && v != 0 && dos_city_wonder_city(s, 3) == s->city) v = static_cast<int16_t>(v + 1);
  // The order of these steps changes the result. Trade of 3 becomes 3 + 1 = 4 here, then 3 under
  // government 1 or 5 under government 4; adjusting first would round differently.
  if ((f & 16) != 0) v = static_cast<int16_t>(v + v / 2);
  const int32_t government = s->government[s->owner & 7];
  if (v > 2 && (s->status & 0x40) == 0 && government <= 1) v = static_cast<int16_t>(v - 1);
  if (kind == 2 && v != 0 && government >= ((s->status & 0x40) != 0 ? 2 : 4)) v = static_cast<int16_t>(v + 1);
  // Halves rounding up, so 3 becomes 2 and 1 stays 1.
  if ((f & 64) != 0) v = static_cast<int16_t>((v + 1) / 2);
  return v < 0 ? 0 : v;
}
