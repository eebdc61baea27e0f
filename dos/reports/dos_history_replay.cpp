// The history replay's decoding, readers and drawing.
#include "dos/reports/dos_history_replay.h"

#include <cstdlib>
#include <cstring>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/reports/dos_graph.h"
#include "game/game_globals.h"
#include "present/pres_translit.h"

namespace {

// Turns the replay log and copies of the game's map and city tables into pictures and text lines.
// The map and the cities are read first into plain structs, and the drawing routines use only
// those. The base map goes down first, and the territory routine then repaints the land squares
// around one point by looking up the nearest city for each. Both leave the top 8 pixel rows to the
// event text. The menu comparison at the end is independent of the rest. This table gives each
// event type's full size, its two header bytes included.
constexpr uint8_t kReplayEventSizes[16] = {2, 6, 3, 3, 2, 4, 4, 2, 4, 6, 4, 5, 6, 4, 2, 2};
constexpr uint16_t kReplayOceanTerrain = 10;
constexpr uint32_t kReplayRowBytes = 320;

int32_t replay_body_at(const DosReplayMap* map, int32_t x, int32_t y) {
  // Off the map the answer is -1, which no stored body byte can equal, so a city with bad
  // coordinates never matches a land square.
  if (x < 0 || x >= kDosReplayWidth || y < 0 || y >= kDosReplayHeight) return -1;
  return map->body[y * kDosReplayWidth + x];
}

}  // namespace

uint16_t dos_report_replay_event(const uint8_t* log, int32_t length, int32_t position, DosReplayEvent* out) {
  *out = DosReplayEvent{};
  if (log == nullptr || position < 0 || length - position < 2) return 0xFFFF;
  const uint8_t* e = log + position;
  // The high nibble is the type and the other 12 bits are the turn: bytes 0x12 0x34 give type 1,
  // turn 0x234 = 564, and a next position 6 bytes on.
  out->type = static_cast<uint8_t>(e[0] >> 4);
  out->turn = static_cast<uint16_t>((e[0] & 0x0F) << 8 | e[1]);
  const int32_t size = kReplayEventSizes[out->type];
  // The arguments stay zero when the log ends inside the event. The position returned then lies
  // past the end, and the next call answers 0xFFFF.
  if ((out->type == 1 || out->type == 9) && length - position >= 6) std::memcpy(out->args, e + 2, 4);
  return static_cast<uint16_t>(position + size);
}

int32_t dos_core_read_map_row(DosMemoryReader reader, uint32_t buffer, int32_t row, uint8_t* out, uint32_t count) {
  if (reader == nullptr) return 0;
  const uint32_t selector = buffer & 0xFFFF0000u;
  // Only the low 16 bits move with the row; a carry must not reach the selector in the high half.
  const uint32_t offset = (buffer + kReplayRowBytes * static_cast<uint32_t>(row)) & 0xFFFFu;
  if (offset + count <= 0x10000u) return dos_read_whole(reader, selector | offset, out, count) ? 1 : 0;
  // A row that crosses the segment's end is read in two parts: 80 bytes at offset 0xFFE0 are 32
  // there and 48 from offset 0.
  const uint32_t first = 0x10000u - offset;
  if (!dos_read_whole(reader, selector | offset, out, first)) return 0;
  return dos_read_whole(reader, selector, out + first, count - first) ? 1 : 0;
}

int32_t dos_report_replay_read_map(DosReplayMap* map, DosMemoryReader reader) {
  *map = DosReplayMap{};
  if (reader == nullptr) return 0;
  uint8_t table[512];
  uint8_t pointer[4];
  if (!dos_read_whole(reader, gg::g_terrainByMapColor.base(), table, sizeof table)) return 0;
  if (!dos_read_whole(reader, gg::g_lpScreenBuffer.base(), pointer, sizeof pointer)) return 0;
  const uint32_t buffer = static_cast<uint32_t>(pointer[0] | pointer[1] << 8 | pointer[2] << 16 | pointer[3] << 24);
  uint8_t row[kDosReplayWidth];
  for (int32_t y = 0; y < kDosReplayHeight; ++y) {
    if (!dos_core_read_map_row(reader, buffer, y, row, kDosReplayWidth)) return 0;
    for (int32_t x = 0; x < kDosReplayWidth; ++x) {
      // The map byte is a colour, and the table holds one little-endian terrain word for each of
      // the 256 colours.
      const uint16_t terrain = static_cast<uint16_t>(table[2 * row[x]] | table[2 * row[x] + 1] << 8);
      map->water[y * kDosReplayWidth + x] = terrain == kReplayOceanTerrain ? 1 : 0;
    }
    // The body numbers lie 50 rows below the terrain in the same buffer and are kept as they are.
    if (!dos_core_read_map_row(reader, buffer, y + 50, map->body + y * kDosReplayWidth, kDosReplayWidth)) return 0;
  }
  return 1;
}

int32_t dos_report_replay_draw_map(DosEngine* engine, const DosReplayMap* map, DosPort* port) {
  dos_fill_rect(engine, port, 0, 0, 320, 200, 0);
  int32_t land = 0;
  // The polar rows stay black.
  for (int32_t y = 1; y <= 48; ++y)
    for (int32_t x = 0; x < kDosReplayWidth; ++x) {
      const bool water = map->water[y * kDosReplayWidth + x] != 0;
      // Squares are 4 pixels wide and high: row 1 starts at pixel 8, just under the text line, and
      // row 48 ends at pixel 199.
      dos_fill_rect(engine, port, 4 * x, 4 * y + 4, 4, 4, water ? 1 : 8);
      if (!water) ++land;
    }
  return land;
}

int32_t dos_report_replay_read_cities(DosReplayCities* cities, DosMemoryReader reader) {
  *cities = DosReplayCities{};
  if (reader == nullptr) return 0;
  uint8_t owner[256], y[256], x[256];
  if (!dos_read_whole(reader, gg::g_replayCityOwner.base(), owner, 256) ||
      !dos_read_whole(reader, gg::g_replayCityY.base(), y, 256) || !dos_read_whole(reader, gg::g_replayCityX.base(), x, 256))
    return 0;
  for (int32_t i = 0; i < kDosReplayCities; ++i) {
    cities->owner[i] = static_cast<int16_t>(owner[2 * i] | owner[2 * i + 1] << 8);
    cities->y[i] = static_cast<int16_t>(y[2 * i] | y[2 * i + 1] << 8);
    cities->x[i] = static_cast<int16_t>(x[2 * i] | x[2 * i + 1] << 8);
  }
  return 1;
}

int16_t dos_map_distance(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  int32_t dx = static_cast<int16_t>(std::abs(static_cast<int16_t>(x1 - x2)));
  if (dx > 40) dx = 80 - dx;  // the map wraps east to west
  const int32_t dy = static_cast<int16_t>(std::abs(static_cast<int16_t>(y1 - y2)));
  // Columns 2 and 78 are 76 apart, so 4 across the seam; with rows 3 apart the distance is 4 + 3 /
  // 2 = 5.
  return static_cast<int16_t>(dy < dx ? dx + dy / 2 : dy + dx / 2);
}

int32_t dos_report_replay_nearest_city(const DosReplayCities* cities, int32_t x, int32_t y, int16_t* distance) {
  int16_t best = 999;
  int32_t index = -1;
  for (int32_t i = 0; i < kDosReplayCities; ++i) {
    if (cities->owner[i] == -1) continue;
    const int16_t d = dos_map_distance(x, cities->x[i], y, cities->y[i]);
    // The strict comparison keeps the lower slot on a tie.
    if (d < best) {
      best = d;
      index = i;
    }
  }
  if (distance) *distance = best;
  return index;
}

int32_t dos_report_replay_draw_territory(DosEngine* engine, const DosReplayMap* map, const DosReplayCities* cities,
                                         const uint8_t* nation_colours, int32_t cx, int32_t cy, DosPort* port) {
  // The upper bounds are exclusive, so the block runs from 5 squares before the centre to 4 after
  // it. It is cut at the map's sides, not wrapped: a centre at column 2 covers columns 0-6.
  const int32_t x0 = dos_clamp(0, static_cast<int16_t>(cx - 5), 80), x1 = dos_clamp(0, static_cast<int16_t>(cx + 5), 80);
  const int32_t y0 = dos_clamp(2, static_cast<int16_t>(cy - 5), 49), y1 = dos_clamp(2, static_cast<int16_t>(cy + 5), 49);
  int32_t drawn = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      if (map->water[y * kDosReplayWidth + x] != 0) continue;
      int16_t d = 0;
      const int32_t i = dos_report_replay_nearest_city(cities, x, y, &d);
      int32_t colour = 8;
      // Only the nearest city is tried. If it is more than 5 away or on another body, the square
      // stays plain land, even when a farther city shares its body.
      if (d <= 5 && i >= 0 && replay_body_at(map, cities->x[i], cities->y[i]) == replay_body_at(map, x, y)) {
        const int32_t owner = cities->owner[i];
        // Distance 0 is the city's own square, which gets a marker colour instead of its owner's.
        if (d == 0) colour = owner == 1 ? 7 : 15;
        else colour = owner >= 0 && owner <= 7 ? nation_colours[owner] : 15;
      }
      dos_fill_rect(engine, port, 4 * x, 4 * y + 4, 4, 4, colour);
      ++drawn;
    }
  return drawn;
}

void dos_report_replay_line(DosEngine* engine, DosPort* given, const char* text, int32_t upper) {
  char copy[256];
  int32_t n = 0;
  // A null text leaves the copy empty, so the call just blanks the bar.
  for (; text != nullptr && text[n] != 0 && n < 255; ++n) {
    const char c = text[n];
    copy[n] = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  copy[n] = 0;
  char shown[256];
  shown[pres_text_to_ascii(copy, n, shown, sizeof shown)] = 0;
  // A local copy, so that the caller's port struct is not the one handed to the calls below.
  DosPort port = *given;
  // The width of 312 leaves 4 pixels free at each side of the 320.
  dos_fit_text(&port, shown, 312);
  dos_fill_rect(engine, &port, 0, 0, 320, 8, 15);
  if (port.scale == 2) {
    DosPort shifted;
    int32_t hx = 0, hy = 0;
    dos_port_offset(&shifted, &port, 4, 1, &hx, &hy);
    dos_draw_text_plain(engine, &shifted, shown, hx, hy, 0);
  } else {
    dos_draw_text_plain(engine, &port, shown, 4, 1, 0);
  }
}

int32_t dos_menu_text_matches(const char* game, const char* menu, int32_t length) {
  if (game == nullptr || menu == nullptr || length <= 0) return 0;
  int32_t m = 0, lines = 0;
  const char* g = game;
  while (m < length && menu[m] != 0) {
    // Every menu line after the first must begin with one space, which the game's text does not
    // have: "Yes_No" matches "Yes\n No".
    if (lines > 0) {
      if (menu[m] != ' ') return 0;
      ++m;
    }
    for (; m < length && menu[m] != 0 && menu[m] != '\n'; ++m) {
      // The game's item ending early, at "_" or at the end of the text, is a mismatch like a
      // differing letter.
      if (*g == 0 || *g == '_' || *g != menu[m]) return 0;
      ++g;
    }
    // The menu line is used up here, so the game's item must end at the same place; anything else
    // means it is longer.
    if (*g == '_') ++g;
    else if (*g != 0) return 0;
    ++lines;
    if (m < length && menu[m] == '\n') ++m;
    else break;
  }
  // Game text left over means it has items the menu lacks.
  return lines > 0 && *g == 0 ? 1 : 0;
}
