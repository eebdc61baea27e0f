/*
 * Serves a GameWorld's layers to the DOS engine as a table of plain function pointers. The
 * constructor fills that table with lambdas that capture nothing, so each one reaches its object
 * through the current() pointer, which the constructor sets and the destructor clears. A square's
 * x is wrapped around the map before a layer is read, and a square off the map gets a fixed answer
 * or no paint. The painters ask the table's own terrain and occupant routines, then take those
 * inner calls off the counts, so that the counts show what the engine asked.
 */
#include "support/dos_test_map_source.h"

#include "dos/core/surface/dos_surface.h"
#include "game/game_globals.h"
#include "support/game_rules.h"
#include "support/game_world.h"

namespace {

// Wraps x once only, so -1 becomes 79 and 80 becomes 0, but -81 becomes -1 and fails. A y outside
// 0 to 49 fails, as the map has no vertical wrap.
bool dwm_wrap(int32_t* x, int32_t y) {
  if (*x < 0) *x += 80;
  if (*x > 79) *x -= 80;
  return *x >= 0 && *x <= 79 && y >= 0 && y <= 49;
}

void dwm_fill(DosScreen* screen, int32_t px, int32_t py, int32_t w, int32_t h, uint8_t colour, const Rect* clip) {
  DosSurface* page = &screen->pages[0];
  for (int32_t y = py; y < py + h; ++y)
    for (int32_t x = px; x < px + w; ++x)
      if (x >= clip->x0 && x < clip->x1 && y >= clip->y0 && y < clip->y1) dos_surface_set_pixel(page, x, y, colour);
  // Pixels are set in unscaled coordinates, but the dirty rectangle is given in scaled ones, and
  // without the clip.
  const int32_t s = dos_surface_scale(page);
  dos_surface_dirty(page, px * s, py * s, (px + w) * s, (py + h) * s);
}

}  // namespace

DosTestMapSource*& DosTestMapSource::current() {
  static DosTestMapSource* map = nullptr;
  return map;
}

// Land types five apart share a colour; an unknown terrain of -1 gives 1, the same as ocean.
uint8_t DosTestMapSource::colour(int32_t terrain) { return static_cast<uint8_t>(terrain == kTerrainOcean ? 1 : 2 + terrain % 5); }

DosTestMapSource::DosTestMapSource(const GameWorld& world) : world_(world) {
  current() = this;
  table_.map_terrain = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.terrain;
    if (!dwm_wrap(&x, y)) return -1;
    const uint8_t c = m->world_.layer(kLayerTerrain, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    // The layer holds map colours, so the type is found by searching the colour table backwards; a
    // colour not in it gives -1.
    for (int32_t t = 0; t < 12; ++t)
      if (GameRules::kTerrainColor[t] == c) return t;
    return -1;
  };
  table_.map_improvements = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.improvements;
    if (!dwm_wrap(&x, y)) return 0;
    const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
    return m->world_.layer(kLayerImprovementsHigh, ux, uy) * 16 + m->world_.layer(kLayerImprovementsLow, ux, uy);
  };
  table_.map_has_special = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.special;
    // The wrap must run first: the set is searched with the wrapped x, so specials are entered
    // with x from 0 to 79.
    return dwm_wrap(&x, y) && m->specials.count({x, y}) ? 1 : 0;
  };
  table_.map_continent = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.continent;
    return dwm_wrap(&x, y) ? m->world_.layer(kLayerBody, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) : 0;
  };
  table_.map_occupant_nation = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.occupant;
    if (!dwm_wrap(&x, y)) return -1;
    const uint8_t b = m->world_.layer(kLayerUnits, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    // Bit 3 marks the square as occupied and the low three bits are the nation: 0x0D is nation 5,
    // and 0x05 is nobody.
    return (b & 8) != 0 ? b & 7 : -1;
  };
  table_.map_unit_at = [](int32_t, int32_t, int32_t* nation) -> int32_t {
    ++current()->calls.unit_at;
    *nation = -1;
    return -1;
  };
  table_.map_explored = [](int32_t x, int32_t y) -> int32_t {
    DosTestMapSource* m = current();
    ++m->calls.explored;
    // The visibility table runs column by column, 50 rows to each: x 2, y 3 is byte 103. The whole
    // byte is returned.
    return dwm_wrap(&x, y) ? gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(x * 50 + y)) : 0;
  };
  table_.map_paint_square = [](int32_t x, int32_t y, DosScreen* screen, int32_t px, int32_t py, const Rect* clip) {
    DosTestMapSource* m = current();
    ++m->calls.paint;
    if (!dwm_wrap(&x, y)) return;
    m->painted.push_back({x, y, px, py, 0});
    dwm_fill(screen, px, py, 16, 16, colour(m->table_.map_terrain(x, y)), clip);
    // The lookup above counted itself as an engine call, so it is taken back.
    --m->calls.terrain;
  };
  table_.map_paint_square_unit = [](int32_t x, int32_t y, DosScreen* screen, int32_t px, int32_t py, const Rect* clip) {
    DosTestMapSource* m = current();
    ++m->calls.paint_unit;
    if (!dwm_wrap(&x, y)) return;
    m->painted.push_back({x, y, px, py, 1});
    const int32_t t = m->table_.map_terrain(x, y);
    const int32_t n = m->table_.map_occupant_nation(x, y);
    m->calls.terrain -= 1;
    m->calls.occupant -= 1;
    dwm_fill(screen, px, py, 16, 16, colour(t), clip);
    if (n >= 0) dwm_fill(screen, px + 5, py + 5, 6, 6, static_cast<uint8_t>(16 + n), clip);
  };
  table_.map_paint_unit = [](int32_t nation, int32_t, DosScreen* screen, int32_t px, int32_t py, const Rect* clip) {
    ++current()->calls.paint_piece;
    dwm_fill(screen, px, py, 15, 15, static_cast<uint8_t>(16 + (nation & 7)), clip);
  };
}

DosTestMapSource::~DosTestMapSource() {
  // Only the object that is still current clears the pointer, so destroying an older one leaves a
  // newer one in place.
  if (current() == this) current() = nullptr;
}
