// A neighbour's column is folded into the map, its row is not: rows -1 and 50 read whatever the
// layers hold there, as the painter does.
#include <cstring>

#include "zoom/dos/zoom_dos_square.h"
#include "zoom/world/zoom_world.h"

// Fills one flat record with what a map square shows: terrain, its eight neighbours, a city and
// the top unit. Columns wrap round the 80-wide map, so -1 becomes 79 and 80 becomes 0. The record
// is zeroed first, and each early return leaves the later fields at zero.
int32_t zoom_square_wrap_x(int32_t x) { return ((x % 80) + 80) % 80; }

void zoom_square_describe(const WorldSnapshot* s, int32_t x, int32_t y, SquareDescription* out) {
  std::memset(out, 0, sizeof *out);
  // Squares are numbered by column, 50 rows to each. An unseen centre sets only the flag, so its
  // terrain 0 means nothing.
  if ((s->seen_byte(s, x * 50 + y) & (s->viewer_mask & 0xFF)) == 0) {
    out->unseen = 1;
    return;
  }
  out->draw_mode = s->map_draw_mode;
  out->terrain = static_cast<int16_t>(zoom_world_terrain(s, x, y));
  out->layers = static_cast<int16_t>(zoom_world_square_layers(s, x, y));
  const int32_t human = s->human_player & 15;
  for (int32_t k = 1; k <= 8; ++k) {
    const int32_t nx = zoom_square_wrap_x(x + s->dir_dx[k]), ny = y + s->dir_dy[k];
    out->neighbour_terrain[k - 1] = static_cast<int16_t>(zoom_world_terrain(s, nx, ny));
    out->neighbour_layers[k - 1] = static_cast<int16_t>(zoom_world_square_layers(s, nx, ny));
    // Odd directions are the four sides: k = 1, 3, 5, 7 fill slots 0 to 3.
    if ((k & 1) == 0) continue;
    out->side_terrain[k >> 1] = out->neighbour_terrain[k - 1];
    // Sides test the human player's own bit, not the viewer mask used for the centre.
    if ((s->seen_byte(s, nx * 50 + ny) >> human & 1) == 0)
      out->unexplored_sides = static_cast<uint8_t>(out->unexplored_sides | 1 << (k >> 1));
  }
  out->high_bit = s->map_byte(s, x, y + 150) & 8;
  out->special = out->terrain < 12 && zoom_world_has_special(s, x, y) != 0 ? 1 : 0;
  out->hut = zoom_world_has_hut(s, out->terrain, x, y) != 0 ? 1 : 0;

  const int32_t city = (out->layers & 1) != 0 && out->draw_mode == 0 ? zoom_world_city_at(s, x, y) : -1;
  if (city >= 0) {
    const uint8_t* c = s->city_record(s, city);
    // Another nation's city appears only when c[8] is nonzero, and that byte is then its size.
    if (c[11] < 8 && (c[11] == s->human_player || c[8] != 0)) {
      out->city_shown = 1;
      out->city_owner = c[11];
      out->city_size = c[11] == s->human_player ? c[7] : c[8];
      const bool occupied = zoom_world_unit_at(s, x, y, nullptr) >= 0 || c[26] != 255;
      // Bit 0x80 shifted down by 5 lands on 4, clear of flags 1 and 2.
      out->city_flags = static_cast<uint8_t>((c[0] & 0x80) >> 5 | (c[6] & 1) | (occupied ? 2 : 0));
    }
  }

  int32_t nation = -1;
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot < 0 || slot >= 128 || nation < 0 || nation >= 8) return;
  const uint8_t* u = s->unit_record(s, nation, slot);
  const int32_t type = static_cast<int8_t>(u[3]);
  // The range check keeps a negative type from indexing the 22-byte rows.
  const bool sea = type >= 0 && type <= 27 && (s->unit_types[type * 22 + 2] | s->unit_types[type * 22 + 3] << 8) == 2;
  // Stored plus one, so 0 means no unit.
  out->unit_nation = static_cast<uint8_t>(nation + 1);
  out->unit_type = u[3];
  out->unit_status = u[0];
  out->unit_flags = static_cast<uint8_t>((u[10] != 255 ? 2 : 0) |
                                         (zoom_world_terrain(s, u[1], u[2]) == 10 && (u[0] & 1) != 0 && !sea ? 1 : 0) |
                                         (nation == s->human_player && u[6] != 255 ? 4 : 0));
}
