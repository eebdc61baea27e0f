// The square queries over any WorldSnapshot: terrain, improvements, huts and special resources,
// the city or unit on a square and the unit a stack shows. None wraps x or y: callers do.
#include "zoom/world/zoom_world.h"

namespace {

constexpr int32_t kWorldSquaresOcean = 10;
constexpr int32_t kNoUnit = 255;
constexpr int32_t kStackWalkLimit = 128;  // a stack holds at most one nation's 128 slots

struct WorldUnit {
  uint8_t status, x, y, type, seen_by, next;
};
WorldUnit world_unit(const WorldSnapshot* s, int32_t nation, int32_t slot) {
  const uint8_t* r = s->unit_record(s, nation, slot);
  return WorldUnit{r[0], r[1], r[2], r[3], r[9], r[10]};
}
int32_t world_unit_type_word(const WorldSnapshot* s, int32_t type, int32_t word) {
  if (type < 0 || type > 27) return 0;
  const uint8_t* t = s->unit_types + type * 22 + word * 2;
  return static_cast<int16_t>(t[0] | t[1] << 8);
}
bool world_is_sea_unit(const WorldSnapshot* s, int32_t type) {
  return type >= 0 && type <= 27 && world_unit_type_word(s, type, 1) == 2;
}
// The lowest slot of the nation with a unit on the square, or -1.
int32_t world_first_slot(const WorldSnapshot* s, int32_t nation, int32_t x, int32_t y) {
  for (int32_t i = 0; i < 128; ++i) {
    const WorldUnit u = world_unit(s, nation, i);
    if (u.type != kNoUnit && u.x == x && u.y == y) return i;
  }
  return -1;
}

}  // namespace

int32_t zoom_world_terrain(const WorldSnapshot* s, int32_t x, int32_t y) {
  return s->terrain_by_colour[s->map_byte(s, x, y)];
}
int32_t zoom_world_improvements(const WorldSnapshot* s, int32_t x, int32_t y) {
  return s->map_byte(s, x, y + 150) * 16 + s->map_byte(s, x, y + 100);
}
int32_t zoom_world_square_layers(const WorldSnapshot* s, int32_t x, int32_t y) {
  return s->map_byte(s, x + 80, y + 150) * 16 + s->map_byte(s, x + 80, y + 100);
}

int32_t zoom_world_has_special(const WorldSnapshot* s, int32_t x, int32_t y) {
  if (y < 2 || y > 47) return 0;
  return ((x & 3) << 2 | (y & 3)) == ((13 * (x >> 2) + 11 * (y >> 2) + s->seed) & 15) ? 1 : 0;
}

int32_t zoom_world_has_hut(const WorldSnapshot* s, int32_t terrain, int32_t x, int32_t y) {
  if (terrain == kWorldSquaresOcean) return 0;
  if ((s->seen_byte(s, x * 50 + y) & 1) != 0) return 0;
  if (y < 2 || y > 47) return 0;
  if (((x & 3) << 2 | (y & 3)) != ((13 * (x >> 2) + 11 * (y >> 2) + 8 + s->seed) & 31)) return 0;
  return (zoom_world_improvements(s, x, y) & 1) == 0 ? 1 : 0;
}

int32_t zoom_world_city_at(const WorldSnapshot* s, int32_t x, int32_t y) {
  for (int32_t i = 0; i < 128; ++i) {
    const uint8_t* c = s->city_record(s, i);
    if (c[6] != 255 && c[4] == x && c[5] == y) return i;
  }
  return -1;
}

int32_t zoom_world_unit_at(const WorldSnapshot* s, int32_t x, int32_t y, int32_t* nation) {
  const uint8_t b = s->map_byte(s, x + 160, y);
  if ((b & 8) == 0) return -1;
  const int32_t n = b & 7;
  if (nation != nullptr) *nation = n;
  return world_first_slot(s, n, x, y);
}

int16_t zoom_world_defence_value(const WorldSnapshot* s, int32_t nation, int32_t slot) {
  const WorldUnit u = world_unit(s, nation, slot);
  const int32_t type = static_cast<int8_t>(u.type);
  const int32_t defence = world_unit_type_word(s, type, 5);
  const int32_t domain = world_unit_type_word(s, type, 1);
  const int32_t terrain = zoom_world_terrain(s, u.x, u.y);
  int16_t value;
  if (terrain == kWorldSquaresOcean) {
    if (domain != 2) return -32768;
    value = static_cast<int16_t>(defence * 16);
  } else if (domain == 1 || domain == 2) {
    value = static_cast<int16_t>(defence * 16);
  } else {
    const int32_t factor = terrain >= 0 && terrain <= 23 ? s->terrain_types[terrain * 8 + 1] : 0;
    const auto base = static_cast<int16_t>(defence * 8 * ((u.status & 8) != 0 ? 3 : 2));
    value = static_cast<int16_t>(base * factor);
  }
  if ((u.status & 0x20) != 0) value = static_cast<int16_t>(value + value / 2);
  return value;
}

int32_t zoom_world_stack_defender(const WorldSnapshot* s, int32_t nation, int32_t slot) {
  if (world_unit(s, nation, slot).next == kNoUnit) return slot;
  int32_t best = -1, best_value = -1;
  int32_t j = slot;
  for (int32_t weighed = 0; weighed < 10; ++weighed) {
    const int32_t v = zoom_world_defence_value(s, nation, j);
    if (v > best_value) {
      best = j;
      best_value = v;
    }
    const int32_t next = world_unit(s, nation, j).next;
    if (next == kNoUnit || next == slot) break;
    j = next;
  }
  return best >= 0 ? best : slot;
}

int32_t zoom_world_top_unit(const WorldSnapshot* s, int32_t x, int32_t y, int32_t* nation) {
  if (s->map_draw_mode != 0) return -1;
  const uint8_t b = s->map_byte(s, x + 160, y);
  if ((b & 8) == 0) return -1;
  const int32_t n = b & 7;
  const int32_t i = world_first_slot(s, n, x, y);
  if (i < 0) return -1;
  const WorldUnit first = world_unit(s, n, i);
  if (n != s->human_player && (first.seen_by >> (s->human_player & 15) & 1) == 0) return -1;
  if ((s->map_byte(s, x, y + 100) & 1) != 0) return -1;
  int32_t answer;
  if (zoom_world_terrain(s, first.x, first.y) == kWorldSquaresOcean && first.next != kNoUnit &&
      !world_is_sea_unit(s, first.type)) {
    // The ship that carries the stack; a ring that never comes back to i ends after a stack's size.
    answer = i;
    int32_t j = first.next;
    for (int32_t step = 0; step < kStackWalkLimit; ++step) {
      if (j == kNoUnit) return -1;
      if (j == i) break;
      const WorldUnit u = world_unit(s, n, j);
      if (world_is_sea_unit(s, u.type)) {
        answer = j;
        break;
      }
      j = u.next;
    }
  } else {
    answer = zoom_world_stack_defender(s, n, i);
  }
  const WorldUnit shown = world_unit(s, n, answer);
  if (zoom_world_terrain(s, shown.x, shown.y) == kWorldSquaresOcean && (shown.status & 1) != 0 &&
      !world_is_sea_unit(s, shown.type))
    return -1;
  if (nation != nullptr) *nation = n;
  return answer;
}
