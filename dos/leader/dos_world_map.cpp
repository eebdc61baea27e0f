// The world-map report's reader, view, cells and pictures.
#include "dos/leader/dos_world_map.h"

#include <algorithm>

#include "dos/core/seq/dos_elements.h"
#include "dos/draw/dos_primitives.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_history_replay.h"
#include "game/game_globals.h"

namespace {

// Copies the game's world out of its memory into a DosWorldMap and paints that copy as a small
// map. dos_read_world_map has to return 1 first, since the view, cell and drawing code takes the
// world from the record alone. Both pictures go through world_each_visible, which gets the shifts
// from dos_world_view_origin once and turns squares into cells with dos_world_map_cell, so they
// agree on what is visible and differ in scale and colouring. The report functions at the end work
// from their arguments and do not touch the map.
constexpr int32_t kWorldWidth = 80, kWorldHeight = 50;
constexpr uint32_t kWorldFallbackBack = 3;  // bytes before a nation's first unit record
// Field offsets of the game's records as stored.
constexpr int32_t kCityX = 4, kCityY = 5, kCityStatus = 6, kCitySeenSize = 8, kCityOwner = 11;
constexpr int32_t kUnitX = 1, kUnitY = 2, kUnitType = 3, kUnitSeenBy = 9;

// Player 3 gives 0x08. The mask keeps the shift within the byte even for a record whose player was
// never checked.
uint8_t world_player_bit(const DosWorldMap* map) { return static_cast<uint8_t>(1u << (map->human_player & 7)); }

// The view once, then every visible cell with its square in row order; how many were visible.
template <class Draw>
int32_t world_each_visible(const DosWorldMap* map, Draw draw) {
  int16_t x_origin = 0, y_shift = 0;
  dos_world_view_origin(map, &x_origin, &y_shift);
  int32_t visible = 0;
  DosWorldMapCell cell;
  for (int32_t y = 0; y < kWorldHeight; ++y)
    for (int32_t x = 0; x < kWorldWidth; ++x) {
      dos_world_map_cell(map, x_origin, y_shift, x, y, &cell);
      if (!cell.visible) continue;
      ++visible;
      // The second argument is the row-major index into terrain, improvements and occupants:
      // column 5 of row 2 is 165.
      draw(cell, y * kWorldWidth + x);
    }
  return visible;
}

}  // namespace

// The record is cleared before anything is read, and a failing step returns at once, so after a 0
// it holds just the parts read up to then.
int32_t dos_read_world_map(DosWorldMap* map, DosMemoryReader reader, DosNationColour colour) {
  *map = DosWorldMap{};
  if (reader == nullptr) return 0;
  if (!dos_core_read_word(reader, gg::g_humanPlayer.base(), &map->human_player)) return 0;
  if (!dos_core_read_word(reader, gg::g_revealAll.base(), &map->reveal_all)) return 0;
  // The unsigned cast turns a negative player into a large number, so one comparison rejects both
  // ends. It has to come before the player indexes the capital table.
  if (static_cast<uint16_t>(map->human_player) > 7) return 0;
  const uint32_t capital = gg_addr(gg::g_capitalX, static_cast<uint32_t>(map->human_player));
  if (!dos_core_read_word(reader, capital, &map->capital_x)) return 0;
  if (!dos_read_whole(reader, gg::g_tileVisibility.base(), map->seen, sizeof map->seen)) return 0;
  // 256 entries of two bytes, one for each value a map byte can have, so the terrain lookup below
  // cannot run past the table.
  uint8_t table[512];
  if (!dos_read_whole(reader, gg::g_terrainByMapColor.base(), table, sizeof table)) return 0;
  if (!dos_read_whole(reader, gg::g_cities.base(), map->cities, sizeof map->cities)) return 0;
  if (!dos_read_whole(reader, gg::g_units.base(), map->units, sizeof map->units)) return 0;
  uint8_t w[4];
  if (!dos_read_whole(reader, gg::g_lpScreenBuffer.base(), w, 4)) return 0;
  const uint32_t buffer = static_cast<uint32_t>(w[0] | w[1] << 8 | w[2] << 16 | w[3] << 24);
  for (uint32_t n = 0; n < 8; ++n) {
    const uint32_t at = gg_addr(gg::g_units, n * kGgUnitSlots) - kWorldFallbackBack;
    if (!dos_read_whole(reader, at, &map->unit_seen_fallback[n], 1)) return 0;
    // Without a colour callback all eight nations get colour 15.
    map->nation_colour[n] = colour ? static_cast<uint8_t>(colour(n)) : 15;
  }
  // The occupants lie from column 160 of the buffer's rows.
  const uint32_t occupants = (buffer & 0xFFFF0000u) | ((buffer + 160) & 0xFFFFu);
  uint8_t row[kWorldWidth];
  for (int32_t y = 0; y < kWorldHeight; ++y) {
    if (!dos_core_read_map_row(reader, buffer, y, row, kWorldWidth)) return 0;
    // The map byte picks a low-byte-first entry: byte 10 reads table bytes 20 and 21.
    for (int32_t x = 0; x < kWorldWidth; ++x)
      map->terrain[y * kWorldWidth + x] = static_cast<int16_t>(table[2 * row[x]] | table[2 * row[x] + 1] << 8);
    // The improvements are rows 100 to 149 of the same buffer.
    if (!dos_core_read_map_row(reader, buffer, y + 100, map->improvements + y * kWorldWidth, kWorldWidth)) return 0;
    if (!dos_core_read_map_row(reader, occupants, y, map->occupants + y * kWorldWidth, kWorldWidth)) return 0;
  }
  return 1;
}

void dos_world_view_origin(const DosWorldMap* map, int16_t* x_origin, int16_t* y_shift) {
  *x_origin = static_cast<int16_t>(40 - map->capital_x);
  *y_shift = 0;
  // With everything revealed the map keeps its own columns and rows, and the capital no longer
  // matters.
  if (map->reveal_all != 0) {
    *x_origin = 0;
    return;
  }
  // Start values that the first holding replaces. Holdings on rows 10 to 20 give a shift of 25 -
  // 15 = 10 and land on rows 20 to 30. With no holding and no seen edge row the shift is -474,
  // which puts every row outside the picture.
  int32_t low = 999, high = 0;
  auto take = [&](int32_t y) {
    low = std::min(low, y);
    high = std::max(high, y);
  };
  const int32_t human = map->human_player & 7;
  // A unit type of 255 marks an empty slot, whose row must not widen the range.
  for (int32_t s = 0; s < 128; ++s)
    if (map->units[human][s][kUnitType] != 255) take(map->units[human][s][kUnitY]);
  // The owner is compared as a signed byte, so a stored 255 is -1 and matches no player.
  for (int32_t c = 0; c < 128; ++c)
    if (static_cast<int8_t>(map->cities[c][kCityOwner]) == map->human_player) take(map->cities[c][kCityY]);
  const uint8_t bit = world_player_bit(map);
  // The seen bytes run down the columns, 50 to a column, so these two are the top and bottom
  // squares of column x. One seen edge square stretches the range to the full height, and the
  // shift becomes 25 - 24 = 1.
  for (int32_t x = 0; x < kWorldWidth; ++x)
    if ((map->seen[x * kWorldHeight] & bit) != 0 || (map->seen[x * kWorldHeight + kWorldHeight - 1] & bit) != 0) {
      low = 0;
      high = kWorldHeight - 1;
      break;
    }
  *y_shift = static_cast<int16_t>(25 - (low + high) / 2);
}

void dos_world_map_cell(const DosWorldMap* map, int16_t x_origin, int16_t y_shift, int32_t x, int32_t y,
                        DosWorldMapCell* out) {
  *out = DosWorldMapCell{};
  // A square off the map leaves the cleared cell, whose visible is 0. The callers test that before
  // using anything else in it.
  if (x < 0 || x >= kWorldWidth || y < 0 || y >= kWorldHeight) return;
  const uint8_t bit = world_player_bit(map);
  if (map->reveal_all == 0) {
    // Seen bytes are indexed by column first, unlike the terrain, improvement and occupant arrays,
    // which go by row.
    if ((map->seen[x * kWorldHeight + y] & bit) == 0) return;
    // Rows shifted off the picture are dropped, while columns wrap around below.
    if (y + y_shift < 0 || y + y_shift >= kWorldHeight) return;
  }
  out->visible = 1;
  int32_t c = x + x_origin;
  // One wrap is enough: for a capital in columns 0 to 79 the shift lies between -39 and 40. With
  // the capital at 70 the shift is -30, so column 70 lands on 40 and column 5 on -25, which wraps
  // to 55.
  if (c < 0) c += kWorldWidth;
  else if (c >= kWorldWidth) c -= kWorldWidth;
  out->px = static_cast<int16_t>(4 * c);
  out->py = static_cast<int16_t>(4 * (y + y_shift));
  const int32_t square = y * kWorldWidth + x;
  const uint16_t t = static_cast<uint16_t>(map->terrain[square]);
  // Terrain 3 has its swatch at x 172. The parity of x + y switches between the rows at 111 and
  // 115, so neighbouring squares alternate. A negative terrain is large once unsigned and gets no
  // swatch.
  if (t <= 15) {
    out->swatch_x = static_cast<int16_t>(160 + 4 * t);
    out->swatch_y = static_cast<int16_t>(111 + 4 * ((x + y) & 1));
  } else {
    out->swatch_x = -1;
    out->swatch_y = -1;
  }
  const uint8_t o = map->occupants[square];
  // This branch returns on every path, so a unit standing in a city never gets a mark of its own.
  if ((map->improvements[square] & 1) != 0) {
    // A city square: its mark is the city's, in the colour of the occupant bits.
    for (int32_t s = 0; s < 128; ++s) {
      const uint8_t* city = map->cities[s];
      if (city[kCityStatus] == 255 || city[kCityX] != x || city[kCityY] != y) continue;
      // The city shows when its seen size is not zero, everything is revealed or the player owns
      // it. Otherwise the square stays plain terrain.
      if (city[kCitySeenSize] != 0 || map->reveal_all != 0 || static_cast<int8_t>(city[kCityOwner]) == map->human_player) {
        out->mark = 1;
        out->mark_colour = map->nation_colour[o & 7];
      }
      return;
    }
    return;
  }
  // Bit 8 of the occupant byte says that a unit is there, and the low three bits give its nation.
  if ((o & 8) == 0) return;
  const int32_t n = o & 7;
  bool seen = n == map->human_player || map->reveal_all != 0;
  if (!seen) {
    // Used when none of the nation's 128 records is a live unit on this square. The first record
    // that matches replaces it.
    uint8_t by = map->unit_seen_fallback[n];
    for (int32_t s = 0; s < 128; ++s) {
      const uint8_t* unit = map->units[n][s];
      if (unit[kUnitType] != 255 && unit[kUnitX] == x && unit[kUnitY] == y) {
        by = unit[kUnitSeenBy];
        break;
      }
    }
    seen = (by & bit) != 0;
  }
  if (seen) {
    out->mark = 2;
    out->mark_colour = map->nation_colour[n];
  }
}

int32_t dos_world_map_draw(DosEngine* engine, const DosWorldMap* map, DosPort* swatches, DosPort* target) {
  // Squares that are not visible are never painted, so they keep this colour 0.
  dos_fill_rect(engine, target, 0, 0, 320, 200, 0);
  return world_each_visible(map, [&](const DosWorldMapCell& cell, int32_t) {
    if (cell.swatch_x >= 0 && swatches != nullptr)
      dos_blit(engine, swatches, cell.swatch_x, cell.swatch_y, 4, 4, target, cell.px, cell.py);
    if (cell.mark == 1) {
      dos_fill_rect(engine, target, cell.px, cell.py, 4, 4, cell.mark_colour);
    } else if (cell.mark == 2) {
      // The shadow goes down first, one pixel lower and to the right, and the mark covers most of
      // it. Together they fill the 4 x 4 square without touching its neighbours.
      dos_fill_rect(engine, target, cell.px + 1, cell.py + 1, 3, 3, 0);
      dos_fill_rect(engine, target, cell.px, cell.py, 3, 3, cell.mark_colour);
    }
  });
}

int32_t dos_world_map_draw2x(DosEngine* engine, const DosWorldMap* map, DosPort* target) {
  dos_fill_pixels(engine, target, 0, 0, 640, 400, 0);
  return world_each_visible(map, [&](const DosWorldMapCell& cell, int32_t square) {
    const int32_t X = 2 * cell.px, Y = 2 * cell.py;
    // No swatch port is needed here: terrain 10 is painted in colour 10 and the other swatched
    // terrains in colour 8.
    if (cell.swatch_x >= 0) dos_fill_pixels(engine, target, X, Y, 8, 8, map->terrain[square] == 10 ? 10 : 8);
    if (cell.mark == 1) {
      dos_fill_pixels(engine, target, X, Y, 8, 8, cell.mark_colour);
      dos_frame_rect(engine, target, X, Y, 8, 8, 0);
      dos_frame_rect(engine, target, X + 2, Y + 2, 4, 4, 0);
    } else if (cell.mark == 2) {
      dos_fill_pixels(engine, target, X + 2, Y + 2, 5, 5, 0);
      dos_fill_pixels(engine, target, X + 1, Y + 1, 5, 5, cell.mark_colour);
    }
  });
}

int32_t dos_report_draw_bars(DosEngine* engine, DosPort* port, uint16_t x, uint16_t y, const int16_t ids[9]) {
  dos_draw_line(engine, port, x - 5, y + 13, x + 68, y + 13, 2);
  // A zero id leaves its seven-pixel place empty instead of closing the gap, and an element that
  // fails to draw is not counted.
  int32_t drawn = 0;
  for (int32_t i = 0; i < 9; ++i)
    if (ids[i] != 0 &&
        dos_draw_element(engine, port, static_cast<int16_t>(x + 7 * i), static_cast<int16_t>(y - 1),
                         static_cast<uint16_t>(ids[i])) != 0)
      ++drawn;
  return drawn;
}

int16_t dos_report_row_y(int32_t v, int32_t spacing) {
  const int16_t s = static_cast<int16_t>(spacing);
  // A spacing of 12 moves the row up 2, 9 or 10 moves it up 4, and 8 or less moves it up 5.
  const int32_t up = s > 10 ? 2 : s >= 9 ? 4 : 5;
  return static_cast<int16_t>(v - up);
}

int32_t dos_report_slot_x(int32_t a, int32_t b) {
  if (b < 0) return -1;
  // Slot 3 of group 2 is 56 + 38 + 24 = 118. The slot part is held between 0 and 160, so slot 20
  // and beyond share one place; in group 4 that is 292, the last x accepted.
  const int32_t s = 56 + 19 * b + std::min(std::max(8 * a, 0), 160);
  return s <= 292 ? s : -1;
}
