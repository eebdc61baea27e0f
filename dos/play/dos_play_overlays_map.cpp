// The play screen's small map: its copy of what the core's small map shows, read when the core drew
// the whole map, changed square by square by the core's plots, and drawn into the small-map surface.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/play/dos_play_overlays.h"
#include "game/game_globals.h"

namespace {

// The game's city table is read whole: 128 records of 28 bytes, 3584 bytes.
constexpr int32_t kAplayCityBytes = 28;
constexpr int32_t kAplayCities = 128;
constexpr uint16_t kAplayOceanTerrain = 10;

// The table of the main colour of each nation among the DOS data's tables.
constexpr int32_t kAplayNationColourTable = 0;

// The side of a map square in pixels: 1 at scale 1, and 2 at any other value.
int32_t aplay_map_square(const DosSmallMap* m) { return m->scale == 1 ? 1 : 2; }

// Clips to the surface, so callers may pass squares and frames partly or wholly outside it: x -1
// with width 2 fills column 0 alone. With nothing left, no pixel is written and no area marked
// dirty.
void aplay_map_fill(DosSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + w, s->width), y1 = std::min(y + h, s->height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int32_t row = y0; row < y1; ++row)
    std::memset(s->pixels + row * s->pitch + x0, colour & 0xFF, static_cast<size_t>(x1 - x0));
  dos_surface_dirty(s, x0, y0, x1, y1);
}

// Cells keep the untranslated colour numbers; the PC-98 shift is applied only on drawing.
int32_t aplay_map_colour(const DosSmallMap* m, int32_t c) { return m->pc98_colours ? dos_aplay_pc98_colour(c) : c; }

// The frame lies just outside the rectangle. With l 10, r 30 and s 2, the normal one covers
// columns 8 to 31 with 2-pixel sides; the PC-98 one has single lines and covers 8 to 30.
void aplay_map_frame(DosSurface* sf, const DosSmallMap* m, int32_t l, int32_t t, int32_t r, int32_t b) {
  const int32_t s = aplay_map_square(m);
  if (m->pc98_colours) {
    const int32_t w = r + s - l + 1, h = b + s - t + 1;
    aplay_map_fill(sf, l - s, t - s, w, 1, 30);
    aplay_map_fill(sf, l - s, b, w, 1, 30);
    aplay_map_fill(sf, l - s, t - s, 1, h, 30);
    aplay_map_fill(sf, r, t - s, 1, h, 30);
    return;
  }
  const int32_t w = r + 2 * s - l, h = b + 2 * s - t;
  aplay_map_fill(sf, l - s, t - s, w, s, 15);
  aplay_map_fill(sf, l - s, b, w, s, 15);
  aplay_map_fill(sf, r, t - s, s, h, 15);
  aplay_map_fill(sf, l - s, t - s, s, h, 15);
}

int32_t aplay_nation_colour(DosEngine* e, const DosSmallMap* m, int32_t nation) {
  if (m->pc98_colours) return dos_nation_colour(e, nation);
  return e->aplay.sources.word(kAplayNationColourTable, static_cast<uint32_t>(nation));
}

// Adds within the segment: the offset wraps at 64 KB and the selector stays the same.
FarPtr aplay_far_at(FarPtr base, uint32_t add) { return vm_far(vm_sel(base), (vm_off(base) + add) & 0xFFFFu); }

}  // namespace

int32_t dos_aplay_pc98_colour(int32_t c) {
  // Moves colours 0 to 15 into 16 to 31: sea 1 becomes 26, land 2 becomes 24. Several inputs share
  // a result, so it can't be undone; cells must therefore keep the plain numbers.
  static constexpr uint8_t kShift[16] = {0, 10, 8, 14, 4, 10, 3, 2, 1, 9, 6, 6, 4, 7, 5, 13};
  if (c >= 0 && c < 16) return 16 + kShift[c];
  return c;
}

void dos_aplay_read_small_map(DosEngine* e) {
  DosAplayModule& mod = e->aplay;
  uint16_t data_handle = 0;
  uint32_t block = 0, size = 0;
  uint8_t shown = 0;
  // The byte at offset 44 of the window's data block tells whether the map is shown. The size test
  // comes first so that the byte is known to lie inside the block. When hidden, the previous copy
  // stays as it was.
  if (!dos_aplay_read_word(e, gg::g_hWorldMapWindowData.base(), &data_handle) ||
      !mod.readers.block_info(data_handle, &block, &size) || size <= 44 ||
      !dos_aplay_read(e, aplay_far_at(block, 44), &shown, 1) || shown == 0) {
    dos_aplay_count(e, kAplaySmHidden);
    return;
  }
  // Everything is gathered here and copied to the module at the end, so a read that fails halfway
  // leaves the last good map in place. Being static, it is shared by all engine instances, and
  // calls must not overlap.
  static DosSmallMap scratch;  // a whole map: kept off the stack
  scratch = DosSmallMap{};
  // Set before the cities are placed, because aplay_nation_colour chooses its source by this flag.
  scratch.pc98_colours = static_cast<uint8_t>(dos_base_pieces_look(e));
  uint16_t w[9] = {};
  // The order here fixes the meaning of w[0] to w[8] below; a new entry must not shift the others.
  const FarPtr words[9] = {gg::g_smMapScale.base(),
                           gg::g_smMapViewFrame.base(),
                           aplay_far_at(gg::g_smMapViewFrame.base(), 2),
                           aplay_far_at(gg::g_smMapViewFrame.base(), 4),
                           aplay_far_at(gg::g_smMapViewFrame.base(), 6),
                           gg::g_mapViewLeft.base(),
                           gg::g_mapViewTop.base(),
                           gg::g_mapViewerQorMask.base(),
                           gg::g_humanPlayer.base()};
  bool ok = true;
  for (int32_t i = 0; i < 9 && ok; ++i) ok = dos_aplay_read_word(e, words[i], &w[i]) != 0;
  uint8_t buffer_ptr[4] = {};
  // One byte for each of the 80 x 50 squares.
  static uint8_t visibility[4000];
  static uint8_t terrain[512];
  static uint8_t cities[kAplayCities * kAplayCityBytes];
  ok = ok && dos_aplay_read(e, gg::g_lpScreenBuffer.base(), buffer_ptr, 4) &&
       dos_aplay_read(e, gg::g_tileVisibility.base(), visibility, sizeof visibility) &&
       dos_aplay_read(e, gg::g_terrainByMapColor.base(), terrain, sizeof terrain) &&
       dos_aplay_read(e, gg::g_cities.base(), cities, sizeof cities);
  if (!ok) {
    dos_aplay_count(e, kAplayBadRead);
    return;
  }
  scratch.scale = static_cast<int16_t>(w[0]);
  for (int32_t i = 0; i < 4; ++i) scratch.view_frame[i] = static_cast<int16_t>(w[1 + i]);
  scratch.view_left = static_cast<int16_t>(w[5]);
  scratch.view_top = static_cast<int16_t>(w[6]);
  // Only the low byte is used, since each visibility byte has eight bits to test it against.
  const uint8_t viewer = static_cast<uint8_t>(w[7] & 0xFF);
  const int32_t human = static_cast<int16_t>(w[8]);
  const FarPtr screen = vm_far(static_cast<uint32_t>(buffer_ptr[2] | buffer_ptr[3] << 8),
                               static_cast<uint32_t>(buffer_ptr[0] | buffer_ptr[1] << 8));
  for (int32_t y = 0; y < kDosAplayMapHeight; ++y) {
    uint8_t row[kDosAplayMapWidth];
    // The game's map has a row every 320 bytes, of which the first 80 are the squares.
    if (!dos_aplay_read(e, aplay_far_at(screen, static_cast<uint32_t>(320 * y)), row, sizeof row)) {
      dos_aplay_count(e, kAplayBadRead);
      return;
    }
    for (int32_t x = 0; x < kDosAplayMapWidth; ++x) {
      uint8_t cell = 0;
      // Visibility is stored column by column, unlike the rows above: x 3, y 7 is byte 157. A
      // square with no common bit stays 0, unseen.
      if (viewer & visibility[x * 50 + y]) {
        // A map colour picks a little-endian word from the terrain table; a byte index reaches at
        // most 511, the last of its 512 bytes.
        const uint16_t t = static_cast<uint16_t>(terrain[2 * row[x]] | terrain[2 * row[x] + 1] << 8);
        cell = t == kAplayOceanTerrain ? 1 : 2;
      }
      scratch.cells[y][x] = cell;
    }
  }
  // Cities come after the terrain because they replace its colour in the cell.
  for (int32_t i = 0; i < kAplayCities; ++i) {
    const uint8_t* c = cities + i * kAplayCityBytes;
    const int32_t cx = c[4], cy = c[5], status = c[6], seen = c[8], owner = c[11];
    // Leaves out records with status 255, owners outside 0 to 7, and cities with a zero seen byte
    // unless the human player owns them.
    if (status == 255 || owner > 7 || (seen == 0 && owner != human)) continue;
    // The coordinates are bytes and could reach 255, far outside the cell array.
    if (cx >= kDosAplayMapWidth || cy >= kDosAplayMapHeight) continue;
    scratch.cells[cy][cx] = static_cast<uint8_t>(aplay_nation_colour(e, &scratch, owner));
  }
  scratch.valid = 1;
  dos_aplay_copy_zoom(&scratch, mod.zoom);
  mod.small_map = scratch;
  dos_aplay_count(e, kAplaySmDraws);
  DosWindowPlacement p{};
  if (dos_aplay_place(e, gg::g_worldMapWindowPort.base(), &p, nullptr) && p.width > 0 && p.height > 0) {
    dos_aplay_size_small_map(e, p.width, p.height);
    // Needed even after the sizing call, which returns without drawing when the size hasn't
    // changed.
    dos_aplay_draw_small_map(&mod.map_surface, &mod.small_map);
  } else if (mod.map_allocated) {
    dos_aplay_draw_small_map(&mod.map_surface, &mod.small_map);
  }
}

// Works backwards from a system colour to its place in the 16-entry table; the first match wins.
// Place 6 is turned into land colour 2. Without a match, or when the table can't be read, the
// square keeps its kind: 1 for sea, 2 for the rest.
int32_t dos_aplay_plot_colour(DosEngine* e, int32_t index, int32_t was_ocean) {
  uint8_t table[16] = {};
  int32_t found = -1;
  if (dos_aplay_read(e, gg::g_egaToSystemColor.base(), table, sizeof table)) {
    for (int32_t i = 0; i < 16; ++i)
      if (table[i] == index) {
        found = i;
        break;
      }
  }
  if (found == 6) return 2;
  if (found >= 0) return found;
  return was_ocean ? 1 : 2;
}

void dos_aplay_plot_square(DosEngine* e) {
  DosAplayModule& mod = e->aplay;
  DosAplayPlot& p = mod.plot;
  if (!p.pending || !mod.small_map.valid) return;
  // Cleared before the exits below, so one plot isn't handled twice.
  p.pending = 0;
  // The module's own blink already colours this square; taking the core's blink plots too would
  // disturb its phase.
  if (e->blink.active && (p.return_address == kDosAplayWatchTable[kAplayWatchBlinkPlotA].return_address ||
                          p.return_address == kDosAplayWatchTable[kAplayWatchBlinkPlotB].return_address)) {
    dos_aplay_count(e, kAplayBlinkCore);
    return;
  }
  const bool inside = p.x >= 0 && p.x < kDosAplayMapWidth && p.y >= 0 && p.y < kDosAplayMapHeight;
  int32_t colour = -1;
  // A city's square takes its owner's colour from the city table, not the plotted colour. If no
  // city matches or the read fails, colour stays -1 and the general rule below decides.
  if (p.return_address == kDosAplayWatchTable[kAplayWatchCityPlot].return_address) {
    static uint8_t cities[kAplayCities * kAplayCityBytes];
    if (dos_aplay_read(e, gg::g_cities.base(), cities, sizeof cities)) {
      for (int32_t i = 0; i < kAplayCities; ++i) {
        const uint8_t* c = cities + i * kAplayCityBytes;
        if (c[6] != 255 && c[4] == (p.x & 0xFF) && c[5] == (p.y & 0xFF) && c[11] < 8) {
          colour = aplay_nation_colour(e, &mod.small_map, c[11]);
          break;
        }
      }
    } else {
      dos_aplay_count(e, kAplayBadRead);
    }
  }
  // The old cell must be looked at here, before the next line overwrites it, to know whether the
  // square was sea.
  if (colour < 0) colour = dos_aplay_plot_colour(e, p.colour, inside && mod.small_map.cells[p.y][p.x] == 1);
  if (inside) mod.small_map.cells[p.y][p.x] = static_cast<uint8_t>(colour);
  dos_aplay_count(e, kAplaySmPlots);
  if (mod.map_allocated) dos_aplay_plot_cell(&mod.map_surface, &mod.small_map, p.x, p.y, colour);
}

// Resizes only on a real change and then redraws from the copied map, so the surface doesn't wait
// for the core's next drawing.
void dos_aplay_size_small_map(DosEngine* e, int32_t width, int32_t height) {
  DosAplayModule& mod = e->aplay;
  DosSurface& s = mod.map_surface;
  if (mod.map_allocated && s.width == width && s.height == height) return;
  if (mod.map_allocated) {
    dos_surface_resize(&s, width, height);
  } else {
    dos_surface_alloc(&s, width, height, 0);
    s.screen_colours = 1;
    mod.map_allocated = 1;
  }
  if (mod.small_map.valid) dos_aplay_draw_small_map(&s, &mod.small_map);
}

void dos_aplay_draw_small_map(DosSurface* sf, const DosSmallMap* m) {
  const int32_t s = aplay_map_square(m);
  const int32_t fl = m->view_frame[0], ft = m->view_frame[1], fr = m->view_frame[2], fb = m->view_frame[3];
  // Where map column 0 and row 0 fall on the surface; the view's left column lands on the frame's
  // left edge.
  const int32_t x0 = fl - s * m->view_left, y0 = ft - s * m->view_top;
  // The world wraps sideways, so a second copy is drawn 80 squares away on the side that is open.
  // With s 2, frame left 50 and view left 10, x0 is 30 and the copy starts at -130; aplay_map_fill
  // cuts off what falls outside.
  const int32_t x1 = x0 > 0 ? x0 - 80 * s : x0 + 80 * s;
  const int32_t W = sf->width, H = sf->height;
  if (W > 0 && H > 0) {
    const int32_t ground = m->pc98_colours ? 16 : 0;
    // Clears the whole surface first, as the 50 rows of squares needn't cover it.
    for (int32_t row = 0; row < H; ++row) std::memset(sf->pixels + row * sf->pitch, ground, static_cast<size_t>(W));
    dos_surface_dirty(sf, 0, 0, W, H);
  }
  for (int32_t y = 0; y < kDosAplayMapHeight; ++y)
    for (int32_t x = 0; x < kDosAplayMapWidth; ++x) {
      const int32_t c = aplay_map_colour(m, m->cells[y][x]);
      aplay_map_fill(sf, x0 + s * x, y0 + s * y, s, s, c);
      aplay_map_fill(sf, x1 + s * x, y0 + s * y, s, s, c);
    }
  if (m->pc98_colours) {
    if (W > 0 && H > 0) {
      aplay_map_fill(sf, 0, H - 1, W, 1, 30);
      aplay_map_fill(sf, 0, 1, 1, H - 1, 30);
      // The top and right lines come last and so own the corners they share with the other two.
      aplay_map_fill(sf, 0, 0, W, 1, 31);
      aplay_map_fill(sf, W - 1, 0, 1, H, 31);
    }
  } else if (W / s > 0 && H / s > 0) {
    // At scale 2 the border keeps to whole 2-pixel steps: a height of 101 gives h2 100 and yb 98,
    // and the odd last row gets no border.
    const int32_t w2 = W - W % s, h2 = H - H % s;
    const int32_t yb = s == 1 ? H - 1 : 2 * (H / 2) - 2;
    aplay_map_fill(sf, 0, 0, w2, s, 8);
    aplay_map_fill(sf, 0, yb, w2, s, 15);
    aplay_map_fill(sf, s == 1 ? W - 1 : 2 * (W / 2) - 2, 0, s, h2, 8);
    aplay_map_fill(sf, 0, s, s, yb, 15);
  }
  if (m->zoom_on && m->zoom_left < m->zoom_right && m->zoom_top < m->zoom_bottom) {
    // The zoom rectangle replaces the view frame and is drawn three times, a world's width apart,
    // so the part that crosses the map's edge shows on the other side.
    for (const int32_t d : {-80 * s, 0, 80 * s})
      aplay_map_frame(sf, m, m->zoom_left + d, m->zoom_top, m->zoom_right + d, m->zoom_bottom);
  } else if (fl < fr && ft < fb) {
    aplay_map_frame(sf, m, fl, ft, fr, fb);
  }
}

void dos_aplay_plot_cell(DosSurface* sf, const DosSmallMap* m, int32_t x, int32_t y, int32_t colour) {
  const int32_t s = aplay_map_square(m);
  int32_t px = m->view_frame[0] + s * (x - m->view_left);
  const int32_t py = m->view_frame[1] + s * (y - m->view_top);
  // Brings the square back by one world width, in step with the two copies of the full drawing:
  // with s 2, frame left 50, view left 10 and x 75, px is 180 and becomes 20.
  if (px + s > 80 * s)
    px -= 80 * s;
  else if (px + s < 0)
    px += 80 * s;
  aplay_map_fill(sf, px, py, s, s, aplay_map_colour(m, colour));
}

void dos_aplay_set_cell(DosEngine* e, int32_t x, int32_t y, int32_t colour) {
  DosAplayModule& mod = e->aplay;
  // Ignores a square off the map, such as the -1, -1 of a blink with no unit, and any square
  // before the first full read.
  if (!mod.small_map.valid || x < 0 || y < 0 || x > 79 || y > 49) return;
  // Stored as well as drawn, so a later redraw of the whole map shows the same colour.
  mod.small_map.cells[y][x] = static_cast<uint8_t>(colour);
  if (mod.map_allocated) dos_aplay_plot_cell(&mod.map_surface, &mod.small_map, x, y, colour);
}
