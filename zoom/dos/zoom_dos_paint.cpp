// The DOS-art square: the steps draw over each other in the DOS program's order, pictures
// transparent in colour 0. A neighbour's column is folded into the map, its row is not.
#include <cstdio>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// Composes a map square, its city and its units from the DOS picture sheets. Each painter opens a
// square port, returns if the clip leaves nothing to show, then counts itself and draws from the
// ground upwards, so the order of the steps decides what stays visible. dos_paint_mode picks one
// of three styles, and the branches differ in pictures, colours and marks. Neighbours are numbered
// 1 to 8 and gathered into bit masks that select pictures. The ring's painter runs the same code
// at scale 1 and moves the counts to totals of its own.
constexpr int32_t kDosOcean = 10, kDosRiver = 11;

// fine is set only together with sixteen, so there are three styles: neither, sixteen alone
// (plain16 in the square painter) and both.
struct DosPaintMode {
  bool sixteen, fine;
};
DosPaintMode dos_paint_mode() {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr) return DosPaintMode{false, false};
  const bool sixteen = ops->sixteen_colours != nullptr && ops->sixteen_colours(ops->engine) == 1;
  const bool fine = sixteen && ops->base_picture_set != nullptr && ops->base_picture_set(ops->engine) != nullptr;
  return DosPaintMode{sixteen, fine};
}

// Also hands back the neighbour's row, which may be -1 or 50, so that each caller can decide
// whether such a row counts.
int32_t dos_paint_terrain_at(const WorldSnapshot* s, int32_t x, int32_t y, int32_t k, int32_t* row) {
  *row = y + s->dir_dy[k];
  return zoom_world_terrain(s, zoom_square_wrap_x(x + s->dir_dx[k]), *row);
}

// A map sprite one surface pixel right of and below the square's place, its dirty rectangle kept
// with the square's.
void dos_paint_moved_picture(DosSquarePort* p, int32_t index, int32_t dx, int32_t dy) {
  // The shift is made on a copy, so the square's own origin is unchanged for the pictures that
  // follow.
  DosSquarePort moved = *p;
  ++moved.port()->origin_x, ++moved.port()->origin_y;
  zoom_draw_sheet_picture(&moved, 10, index, dx, dy);
  for (int32_t i = 0; i < 4; ++i) p->pending[i] = moved.pending[i];
}

}  // namespace

// Gives 0 while the DOS data is unusable, so colours taken from the tables become colour 0 instead
// of reading absent data.
uint16_t zoom_dos_table_word(int32_t table, uint32_t row) {
  return dos_data_status() == 0 ? dos_data_table_word(table, row) : 0;
}

void zoom_dos_city(DosSquarePort* p, const WorldSnapshot* s, int32_t x, int32_t y) {
  const int32_t city = zoom_world_city_at(s, x, y);
  const DosEngineOps* ops = dos_routines.current_ops();
  if (city < 0 || ops == nullptr) return;
  const uint8_t* c = s->city_record(s, city);
  const int32_t o = c[11];
  // Byte 11 is the owner. Another nation's city shows byte 8 as its size, and a 0 there means no
  // mark at all; the human player's own city uses byte 7.
  if (o > 7 || (o != s->human_player && c[8] == 0)) return;
  const int32_t size = o == s->human_player ? c[7] : c[8];
  // Occupied means a unit on the square or byte 26 other than 255; either one adds the outer
  // frame.
  const bool occupied = zoom_world_unit_at(s, x, y, nullptr) >= 0 || c[26] != 255;
  char number[8];
  std::snprintf(number, sizeof number, "%d", size);
  // One digit starts at 6 and more digits at 3, which keeps the number roughly centred.
  const int32_t number_x = size < 10 ? 6 : 3;
  if (dos_paint_mode().fine) {
    // The fine style's frames sit on half DOS pixels.
    zoom_dos_fine_fill(p, 4, 4, 24, 24, ops->nation_colour != nullptr ? ops->nation_colour(ops->engine, o) : 0);
    zoom_dos_fine_frame(p, 2, 2, 28, 28, 29);
    zoom_dos_fine_frame(p, 3, 3, 26, 26, 29);
    zoom_dos_fine_frame(p, 4, 4, 24, 24, 16);
    zoom_draw_sheet_picture(p, 10, 28, 0, 0);
    // With bit 0 of byte 6 set, a picture takes the place of the number.
    if ((c[6] & 1) != 0) zoom_draw_sheet_picture(p, 11, 4, 5, 2);
    else zoom_dos_moved_text(p, number, number_x, 5, 31, 16);
    if (occupied) zoom_dos_fine_frame(p, 0, 0, 30, 30, 16);
    if ((c[0] & 0x80) != 0) zoom_draw_sheet_picture(p, 10, 29, 1, 1);
    zoom_dos_port_flush(p);
    return;
  }
  const int32_t main = zoom_dos_table_word(0, static_cast<uint32_t>(o)) & 0xFF;
  const int32_t second = zoom_dos_table_word(1, static_cast<uint32_t>(o)) & 0xFF;
  DosPort* port = p->port();
  const int32_t sx = p->square_x, sy = p->square_y;
  if (ops->frame_box != nullptr) {
    ops->frame_box(ops->engine, port, sx + 1, sy + 1, 13, 13, 15);
    ops->frame_box(ops->engine, port, sx + 2, sy + 1, 12, 12, second);
  }
  zoom_dos_plot_rect(p, 2, 2, 12, 12, main);
  zoom_draw_sheet_picture(p, 10, 28, 1, 1);
  // Follows the fill and picture 28 so that both are covered, and precedes the number, which keeps
  // its own colour.
  zoom_port_recolour_clipped(p, 2, 2, 12, 12, 5, second);
  if ((c[6] & 1) != 0) zoom_draw_sheet_picture(p, 11, 4, 5, 2);
  else if (ops->draw_text_plain != nullptr) ops->draw_text_plain(ops->engine, port, number, sx + number_x, sy + 5, 0);
  if (occupied && ops->frame_box != nullptr) ops->frame_box(ops->engine, port, sx, sy, 15, 15, 0);
  if ((c[0] & 0x80) != 0) zoom_draw_sheet_picture(p, 10, 29, 1, 1);
}

int32_t zoom_dos_fine_style() { return dos_paint_mode().fine ? 1 : 0; }

void zoom_dos_paint_square(const WorldSnapshot* s, int32_t x, int32_t y, DosSurface* surface, int32_t px, int32_t py,
                           const Rect& clip) {
  DosSquarePort p{};
  if (surface == nullptr || zoom_dos_square_port(&p, surface, clip, px, py) == 0) return;
  ++zoom_dos_paint_counters().dos_drawn_squares;
  const DosPaintMode mode = dos_paint_mode();
  const bool plain16 = mode.sixteen && !mode.fine;
  const int32_t t = zoom_world_terrain(s, x, y);
  const int32_t L = zoom_world_square_layers(s, x, y);
  // Mode 0 shows improvements and cities; any other value leaves out irrigation, mines and city
  // marks.
  const int32_t D = s->map_draw_mode;

  // 1. Base.
  if (t == kDosOcean && !plain16) {
    // Bit k - 1 stands for neighbour k being something other than ocean. Only rows from 50 on are
    // left out here; row -1 is judged by the terrain value it gives.
    int32_t m = 0;
    for (int32_t k = 1; k <= 8; ++k) {
      int32_t row = 0;
      if (dos_paint_terrain_at(s, x, y, k, &row) != kDosOcean && row < 50) m |= 1 << (k - 1);
    }
    static constexpr int32_t kQuarterX[4] = {0, 8, 8, 0}, kQuarterY[4] = {0, 0, 8, 8};
    // Each quarter takes three adjoining neighbours: 7, 8, 1 for the first, then 1, 2, 3, then 3,
    // 4, 5, then 5, 6, 7. For m = 0x1C the three-bit values are 0, 4, 7 and 1, giving pictures 0,
    // 17, 30 and 7.
    for (int32_t j = 0; j < 4; ++j)
      zoom_draw_sheet_picture(&p, 2, j + 4 * ((((m >> 6) | (m << 2)) >> (2 * j)) & 7), kQuarterX[j], kQuarterY[j]);
    // Six exact masks get one whole tile over the four quarters, so this has to come after them;
    // 0x1C, for instance, is land at neighbours 3, 4 and 5 only.
    if (!mode.fine) {
      static constexpr int32_t kWhole[6][2] = {{0x1C, 224}, {0xC1, 240}, {0x07, 256},
                                               {0x70, 272}, {0x8F, 288}, {0xF8, 304}};
      for (const auto& w : kWhole)
        if (m == w[0]) zoom_dos_tile(&p, 0, w[1], 100);
    }
    // River mouths lie on top of the coast, one picture for each of the neighbours 1, 3, 5 and 7.
    for (int32_t k = 1; k <= 7; k += 2) {
      int32_t row = 0;
      if (dos_paint_terrain_at(s, x, y, k, &row) == kDosRiver) zoom_draw_sheet_picture(&p, 3, k >> 1, 0, 0);
    }
  } else if (t == kDosOcean) {
    // Only four neighbours count in this style, which makes 16 tiles in a row: land at 1 and 5
    // gives o = 5 and the tile at 80.
    int32_t o = 0;
    for (int32_t k = 1; k <= 7; k += 2) {
      int32_t row = 0;
      if (dos_paint_terrain_at(s, x, y, k, &row) != kDosOcean && row <= 49) o |= 1 << (k >> 1);
    }
    zoom_dos_tile(&p, 3, 16 * o, 64);
  } else if (mode.fine) {
    zoom_draw_sheet_picture(&p, 7, 0, 0, 0);
  } else if (mode.sixteen) {
    zoom_dos_tile(&p, 3, 0, 80);
  } else {
    zoom_dos_tile(&p, 0, 256, 120);
  }

  // 2. Irrigation; on ocean straight on to pollution.
  const bool irrigated_sea = (L & 2) != 0 && t == kDosOcean;
  // A city on the square suppresses the irrigation picture.
  if ((L & 2) != 0 && t != kDosOcean && D == 0 && (L & 1) == 0) zoom_draw_sheet_picture(&p, 10, 4, 0, 0);

  // 3. Terrain detail, land only.
  if (!irrigated_sea && t != kDosOcean) {
    if (t == kDosRiver) {
      int32_t u = 0;
      for (int32_t k = 1; k <= 7; k += 2) {
        int32_t row = 0;
        const int32_t n = dos_paint_terrain_at(s, x, y, k, &row);
        // Rivers join ocean as well as river, so a river running into the sea has no gap.
        if (n == kDosRiver || n == kDosOcean) u |= 1 << (k >> 1);
      }
      if (mode.sixteen || (s->map_byte(s, x, y + 150) & 8) != 0) u += 16;
      // The low four bits are tested alone, as u may already include 16. A river with no such
      // neighbour gets no picture here except in the fine style.
      if ((u & 15) != 0 || mode.fine) zoom_draw_sheet_picture(&p, 7, u, 0, 0);
    } else if (!plain16) {
      int32_t u = 0;
      for (int32_t k = 1; k <= 7; k += 2) {
        int32_t row = 0;
        // Both ends of the map are checked, so a value read outside it cannot pass for the same
        // terrain.
        if (dos_paint_terrain_at(s, x, y, k, &row) == t && row >= 0 && row <= 49) u |= 1 << (k >> 1);
      }
      // Sixteen pictures per terrain: terrain 2 joined at neighbours 1 and 5 has u = 5 and takes
      // picture 37.
      if (t < 10) zoom_draw_sheet_picture(&p, 1, 16 * t + u, 0, 0);
      // Drawn where x + y leaves 0 or 3 when divided by 4, which gives a diagonal pattern that
      // does not depend on the view.
      if (t == 2 && ((-(x + y)) & 2) == 0) zoom_draw_sheet_picture(&p, 12, 0, 4, 4);
    } else if (t >= 0 && t <= 9) {
      // Two variants alternate like a chessboard, except for terrain 2: there (1, 0) gives 7 >> 1
      // = 3 and so variant 1.
      const int32_t parity = t == 2 ? ((11 * y + 7 * x) >> 1) & 1 : (x + y) & 1;
      zoom_draw_sheet_picture(&p, 1, 16 * t + parity, 0, 0);
    }
  }

  // 4. Pollution.
  if ((L & 64) != 0) {
    if (!plain16) {
      zoom_draw_sheet_picture(&p, 10, 6, 0, 0);
    } else {
      // No replacement colour is the source of another turn, so a pixel changes at most once and
      // the order does not matter.
      static constexpr int32_t kTurns[4][2] = {{2, 0}, {10, 15}, {9, 8}, {11, 0}};
      for (const auto& turn : kTurns) zoom_port_recolour_clipped(&p, 0, 0, 16, 16, turn[0], turn[1]);
    }
  }

  // 5. Roads and railroads toward each neighbour with a road.
  if ((L & 8) != 0) {
    bool any = false;
    for (int32_t k = 1; k <= 8; ++k) {
      const int32_t n = zoom_world_square_layers(s, zoom_square_wrap_x(x + s->dir_dx[k]), y + s->dir_dy[k]);
      if ((n & 8) == 0) continue;
      any = true;
      // Both ends must have a railroad; otherwise the piece between them is drawn as a road.
      const bool rail = (L & (1 | 16)) != 0 && (n & (1 | 16)) != 0;  // a city counts as a railroad
      zoom_draw_sheet_picture(&p, rail ? 5 : 4, k - 1, 0, 0);
    }
    // A road without neighbours would be invisible, so it becomes a 2 x 2 dot, colour 0 for a
    // railroad and 6 for a road.
    if (!any) zoom_dos_plot_rect(&p, 7, 7, 2, 2, (L & 16) != 0 ? 0 : 6);
  }

  // 6 to 9. Mine, special resource, hut, fortress.
  if ((L & 4) != 0 && D == 0) zoom_draw_sheet_picture(&p, 10, 5, 0, 0);
  if (t < 12 && zoom_world_has_special(s, x, y) != 0) zoom_draw_sheet_picture(&p, 10, 16 + t, 0, 0);
  if (zoom_world_has_hut(s, t, x, y) != 0) zoom_draw_sheet_picture(&p, 10, 31, 0, 0);
  if ((L & 32) != 0) zoom_draw_sheet_picture(&p, 10, 30, 0, 0);

  // 10. Unexplored edges.
  if (s->city_map_mode == 0 && D != 2)
    for (int32_t k = 1; k <= 7; k += 2) {
      const int32_t column = zoom_square_wrap_x(x + s->dir_dx[k]);
      // Each bit of the byte belongs to one player; a clear bit for the human player puts the edge
      // picture on that side.
      if ((s->seen_byte(s, column * 50 + y + s->dir_dy[k]) >> (s->human_player & 15) & 1) == 0)
        zoom_draw_sheet_picture(&p, 9, k >> 1, 0, 0);
    }

  // 11. The city mark.
  if ((L & 1) != 0 && D == 0) zoom_dos_city(&p, s, x, y);
  zoom_dos_port_flush(&p);
}

// A fortified unit shows picture 29 and a fortifying one the letter F, not both. The test for
// types above 27 matters only to other callers, since zoom_dos_paint_unit has already turned those
// types away.
void zoom_dos_unit_marks16(DosSquarePort* p, const WorldSnapshot* s, const uint8_t* u, int32_t nation,
                           int32_t domain) {
  const int32_t colour = nation == 1 ? 25 : 29;
  if ((u[0] & 8) != 0) dos_paint_moved_picture(p, 29, -2, -2);
  else if ((u[0] & 4) != 0) zoom_dos_mark_letter(p, "F", colour);
  if (nation == s->human_player && u[6] != 255) zoom_dos_mark_letter(p, "G", colour);
  if ((u[0] & 0xC3) != 0 && (u[3] > 27 || domain != 1)) {
    const char text[2] = {(u[0] & 1) != 0 ? 'S' : zoom_unit_letter(u[0], u[3]), 0};
    zoom_dos_mark_letter(p, text, colour);
    zoom_dos_fine_frame(p, 0, 0, 30, 30, 18);
    zoom_dos_port_flush(p);
  }
}

void zoom_dos_paint_unit(const WorldSnapshot* s, int32_t nation, int32_t slot, DosSurface* surface, int32_t px,
                         int32_t py, const Rect& clip, int32_t mode) {
  // The record is addressed by these numbers, so they are tested before it is read.
  if (nation < 0 || nation > 7 || slot < 0 || slot > 127) return;
  const uint8_t* u = s->unit_record(s, nation, slot);
  const int32_t type = u[3];
  if (type >= 28) return;
  DosSquarePort p{};
  if (surface == nullptr || zoom_dos_square_port(&p, surface, clip, px, py) == 0) return;
  // Two bytes, low one first, at offset 2 of the type's 22-byte record: type 3 has them at 68 and
  // 69.
  const int32_t domain = static_cast<int16_t>(s->unit_types[type * 22 + 2] | s->unit_types[type * 22 + 3] << 8);
  // Each nation has a run of 32 pictures: nation 1, type 3 is 99, and the highest, nation 7, type
  // 27, is 315.
  const int32_t sprite = 64 + 32 * nation + type;
  const DosPaintMode art = dos_paint_mode();
  if (mode == 1) {
    // Returns before the count, so a unit left out does not appear among the drawn ones. The
    // terrain is that of the unit's own square, taken from its record.
    if (zoom_world_terrain(s, u[1], u[2]) == kDosOcean && (u[0] & 1) != 0 && domain != 2) return;  // aboard
    // The stack's shadow one DOS pixel down and right (16-colour art: one surface pixel).
    if (u[10] != 255) {
      if (art.fine) {
        dos_paint_moved_picture(&p, sprite, 0, 0);
      } else {
        zoom_draw_sheet_picture(&p, 10, sprite, 1, 1);
      }
    }
  }
  ++zoom_dos_paint_counters().dos_drawn_units;
  // The unit's picture covers the same picture drawn shifted beneath it, leaving only an edge of
  // the shadow visible.
  zoom_draw_sheet_picture(&p, 10, sprite, 0, 0);
  const DosEngineOps* ops = dos_routines.current_ops();
  if (art.fine) {
    zoom_dos_unit_marks16(&p, s, u, nation, domain);
    zoom_dos_port_flush(&p);
    return;
  }
  if (ops == nullptr) return;
  const uint16_t colour = nation == 1 ? 9 : 15;
  // Every letter goes to the same spot, so a later one is drawn over an earlier one: F, then G,
  // then the order letter.
  const auto letter = [&](const char* text) {
    if (ops->draw_text_shadow != nullptr)
      ops->draw_text_shadow(ops->engine, p.port(), text, p.square_x + 4, p.square_y + 7, colour);
  };
  if ((u[0] & 8) != 0) zoom_draw_sheet_picture(&p, 10, 29, 0, 0);
  else if ((u[0] & 4) != 0) letter("F");
  if (nation == s->human_player && u[6] != 255) letter("G");
  // Bit 0 is left out of this mask, unlike in the fine style: here it is shown by the recolouring
  // below instead of an S.
  if ((u[0] & 0xC2) != 0 && domain != 1) {
    const char text[2] = {zoom_unit_letter(u[0], type), 0};
    letter(text);
    if (ops->frame_box != nullptr) ops->frame_box(ops->engine, p.port(), p.square_x - 1, p.square_y - 1, 15, 15, 7);
  }
  if ((u[0] & 1) != 0) {
    // Runs after the letters and the frame, so it covers the marks inside the square as well as
    // the unit's picture.
    zoom_port_recolour_clipped(&p, 0, 0, 16, 16, 5, 7);
    zoom_port_recolour_clipped(&p, 0, 0, 16, 16, 8, 7);
  }
  zoom_dos_port_flush(&p);
}

void zoom_dos_sprite(int32_t index, DosSurface* surface, int32_t x, int32_t y, const Rect& clip) {
  DosSquarePort p{};
  // Index and surface are tested first, so a refused sprite neither opens a port nor counts.
  if (index < 0 || index >= 320 || surface == nullptr || zoom_dos_square_port(&p, surface, clip, x, y) == 0) return;
  ++zoom_dos_paint_counters().dos_sprites;
  zoom_draw_sheet_picture(&p, 10, index, 0, 0);
  zoom_dos_port_flush(&p);
}

void zoom_ring_square(const WorldSnapshot* s, int32_t x, int32_t y, DosSurface* surface, int32_t px, int32_t py,
                      const Rect& clip) {
  PaintCounters& c = zoom_dos_paint_counters();
  // The painters add to the map's totals, so the values from before are kept: if squares goes from
  // 40 to 41, the ring gains 1 and the map's total returns to 40. Other counters, such as
  // dos_sprites, are not put back.
  const uint32_t squares = c.dos_drawn_squares, units = c.dos_drawn_units;
  dos_paint_scale() = 1;
  zoom_dos_paint_square(s, x, y, surface, px, py, clip);
  int32_t nation = -1;
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot >= 0) zoom_dos_paint_unit(s, nation, slot, surface, px, py, clip, 1);
  // The ring's own totals, apart from the squares and units the map shows.
  c.ring_squares += c.dos_drawn_squares - squares;
  c.ring_units += c.dos_drawn_units - units;
  c.dos_drawn_squares = squares, c.dos_drawn_units = units;
  // Map painting expects scale 2, so it has to be restored even when the clip let nothing be
  // drawn.
  dos_paint_scale() = 2;
}
