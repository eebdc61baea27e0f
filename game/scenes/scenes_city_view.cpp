// Code segment 11B0: the city view and its animations. The layout is a function of the city record,
// the wonder table, the owner's advances and the rand the city's name seeds, so one city always shows
// the same streets; the view leaves rand where its layout ends. All arithmetic is 16-bit, divisions
// rounding toward zero.
#include "game/scenes/scenes_city_view.h"

#include <algorithm>
#include <span>

#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_startup.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_panels.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The calls of AnimatePaletteFromGrPort that the presentations watch.
constexpr uint32_t kViewPaletteCall = 0x11B00ACF, kCitizensPaletteCall = 0x11B01352;
constexpr uint32_t kCapturePaletteCall = 0x11B01D64, kDisorderPaletteCall = 0x11B02119;
constexpr uint32_t kCelebrationPaletteCall = 0x11B02442;
// ShowCityView's calls that the presentations tell apart by where they return to: the view's
// window, the citizens, the name line, the caller's caption or the year line, the finished
// picture and the wait.
constexpr uint32_t kViewDialogCall = 0x11B00A3B, kViewCitizensCall = 0x11B01016, kViewNameCall = 0x11B01068;
constexpr uint32_t kViewCaptionCall = 0x11B010AC, kViewShownCall = 0x11B010FE, kViewWaitCall = 0x11B01135;
// Each animation's copy of a frame to the window and its key test after it, told apart the same way.
constexpr uint32_t kCaptureFrameCall = 0x11B01EF4, kCaptureKeyCall = 0x11B01EFF;
constexpr uint32_t kDisorderFrameCall = 0x11B022C4, kDisorderKeyCall = 0x11B022CF;
constexpr uint32_t kCelebrationFrameCall = 0x11B0261A, kCelebrationKeyCall = 0x11B02625;

constexpr uint16_t kStoryDialog = 148, kStoryDialogFlags = 65;
constexpr uint16_t kCityViewBusyCursor = 132, kArrowCursor = 129;
constexpr uint16_t kGroundPicture = 3333, kWonderPicture = 3334, kBuildingPicture = 3335, kModernBuildingPicture = 3336;
constexpr uint16_t kHousePicture = 3337, kRoadPicture = 3338, kCitizensPicture = 3339;
// The view takes palette entries 72 to 167 and the figures 168 to 231, so loading figures leaves
// the colours of the streets alone.
constexpr uint16_t kViewColours = 72, kViewColourCount = 96, kFigureColours = 168, kFigureColourCount = 64;
// Spans both ranges above, 72 to 231, for the port in which figures are drawn over the view.
constexpr uint16_t kAnimationColours = 72, kAnimationColourCount = 160;
constexpr uint16_t kKeyHigh = 0x1300;
constexpr uint16_t kNewImprovementSound = 44;
// At most 119 characters are copied, so the caption and its ending zero fit the 128 bytes.
constexpr uint16_t kCaptionLimit = 120, kCaptionBytes = 128;
constexpr uint16_t kCaptionFont = 8, kNameFont = 5, kPlainFont = 1, kCaptionColour = 14;
constexpr int16_t kPortWidth = 512;
// Houses are five kinds of four variants, and roads have one tile for each combination of four
// neighbour bits. Wonders count from 1, so their 22 entries hold numbers 1 to 21 and entry 0 is
// not filled.
constexpr uint16_t kHouseTiles = 20, kRoadTiles = 16, kBuildingTiles = 23, kWonders = 22, kCitizenTiles = 9;
// Advances that change pictures.
constexpr uint16_t kAdvanceModernBuildings = 37, kAdvancePavedRoads = 58, kAdvanceCitizenDress = 35;
constexpr uint16_t kAdvanceCelebration = 35, kAdvanceDisorder = 13, kAdvanceCaptureA = 34, kAdvanceCaptureB = 58;
constexpr uint16_t kCityViewGmemMoveableZeroInit = 66;

// Local bytes of the frames (below BP).
constexpr uint16_t kViewCaption = kCaptionBytes, kViewRect = kViewCaption + 8;
constexpr uint16_t kLoadPort = gr_port::kBytes, kCityViewLoadRect = kLoadPort + 8;
constexpr uint16_t kCitizensPort = gr_port::kBytes, kCitizensRect = kCitizensPort + 8;
// An offset is the one before it plus the block's own size, because a local at BP - n fills upward
// from there. A change to one size moves the blocks below it.
constexpr uint16_t kAnimPicture = gr_port::kBytes, kAnimWork = kAnimPicture + gr_port::kBytes;
constexpr uint16_t kAnimStrip = kAnimWork + 8, kAnimBase = kAnimStrip + 8, kAnimClient = kAnimBase + 8;

FarPtr city_view_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
void set_rect(FarPtr r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetRect(r, s16(static_cast<uint32_t>(left)), s16(static_cast<uint32_t>(top)), s16(static_cast<uint32_t>(right)),
          s16(static_cast<uint32_t>(bottom)));
}
int16_t rect_word(FarPtr r, uint32_t i) { return s16(vm_read16(vm_far_add(r, 2 * i))); }
int16_t sheet_word(const GameGlobal& g, uint32_t entry, uint32_t i) { return s16(vm_read16(vm_far_add(gg_addr(g, entry), 2 * i))); }

// A logical coordinate in port pixels.
int16_t pixels(int32_t logical) { return vm_idiv16(static_cast<int32_t>(s16(static_cast<uint32_t>(logical * 16))), 10); }

bool holds(uint16_t city, uint16_t wonder) { return gg_read16(gg::g_wonderCities, wonder) == city; }
// Improvement n is bit n of the record, but its picture is tile n - 1: bit 8 goes with tile 7.
bool has_bit(uint16_t city, uint32_t bit) { return ((city_record(city).improvements() >> bit) & 1u) != 0; }
bool city_view_knows(uint32_t from, uint16_t nation, uint16_t advance) {
  return (rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) & 0xFFFFu) != 0;
}
// Draws from the sequence the city's name seeded, so the number and order of these calls are part
// of the layout. One call more or less changes everything placed after it.
int16_t random_below(uint32_t from, uint16_t n) { return s16(rt_call_caller_pops(RandomBelow, from, n)); }
int16_t city_view_clamp(uint32_t from, int32_t v, int32_t low, int32_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}
FarPtr view_port() { return gg_addr(gg::g_cityViewPort); }
FarPtr view_dialog() { return gg_read32(gg::g_cityViewDialog); }
// The low byte is the colour tiles leave transparent, so g_cityViewTransparentColor must be set
// before the first tile is drawn.
uint16_t view_key() { return static_cast<uint16_t>(kKeyHigh | (gg_read16(gg::g_cityViewTransparentColor) & 0xFFu)); }
uint16_t port_palette(FarPtr port) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPalette))); }

void draw_view_tile(uint32_t from, uint16_t tile, int32_t x, int32_t y) {
  rt_call_caller_pops(DrawTileToPortPixels, from, tile, view_port(), u16(x), u16(y), view_key());
}
// Returns a new tile handle that the caller must pass to TileDispose; r is scratch space. The
// active animation is updated before the cut, so long runs of cuts do not hold it up.
uint16_t city_view_cut(uint32_t from, FarPtr port, FarPtr r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rt_call_caller_pops(UpdateActiveAnimation, from);
  set_rect(r, left, top, right, bottom);
  return static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, port, r));
}

// Neighbour j (1-8) of a cell, the rows' stagger taken into account.
uint8_t neighbour(const CityViewGrid& grid, const int16_t* dx, const int16_t* dy, int32_t column, int32_t row, int32_t j) {
  // Odd rows are drawn half a cell to the right, so a step up from an odd row gains a column and a
  // step down from an even row loses one. From column 4, row 3, the direction (0, -1) reads column
  // 5, row 2.
  int32_t s = 0;
  if ((row & 1) != 0 && dy[j] < 0) s = 1;
  if ((row & 1) == 0 && dy[j] > 0) s = -1;
  return grid.at(column + dx[j] + s, row + dy[j]);
}
void directions(int16_t* dx, int16_t* dy) {
  for (uint32_t j = 0; j <= 8; ++j) {
    dx[j] = s16(gg_read16(gg::g_dirDX, j));
    dy[j] = s16(gg_read16(gg::g_dirDY, j));
  }
}

bool is_placed(uint8_t v) { return v <= 127; }
// The comparison is signed, so values from 128 up are negative and do not count as solid. Houses,
// 0 to 9, fall below 15, which is why wonders and buildings may replace them.
bool is_solid(uint8_t v) { return static_cast<int8_t>(v) >= 15; }

struct Cell {
  int8_t dc, dr;
};
// Offsets from the anchor cell, as column and row.
constexpr Cell kWonderClear[] = {{0, 0}, {1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}};
constexpr Cell kWonderNoRoad[] = {{0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Cell kWonderNear[] = {{0, 0}, {1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}};
// The anchor (0, 0) is absent because it holds the value that gets drawn; the cells listed are
// marked as covered, so nothing is drawn from them.
constexpr Cell kWonderCover[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {-1, 1}, {1, -1}, {2, -1}, {3, -1}};
constexpr Cell kBuildingCells[] = {{0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Cell kBuildingCover[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
constexpr Cell kCornerCells[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
// The demand for something nearby is dropped late in the search: wonders have tries 401 to 499
// without it and buildings 351 to 499.
constexpr int kPlaceTries = 500, kWonderNearTries = 401, kBuildingNearTries = 351;

// Where a wonder or building may stand: the cells that must hold nothing solid, those that must not
// be road, those of which one must hold something (in the first tries only), and those it covers.
struct Footprint {
  std::span<const Cell> clear, no_road, near, cover;
  int16_t columns;
  int near_tries;
};
// 15 limits a wonder's anchor to columns 1 to 15, one fewer than a building gets, as its cells
// reach further right.
constexpr Footprint kWonderPlace{kWonderClear, kWonderNoRoad, kWonderNear, kWonderCover, 15, kWonderNearTries};
constexpr Footprint kBuildingPlace{kBuildingCells, kBuildingCells, kBuildingCells, kBuildingCover, 16, kBuildingNearTries};

// Tries random anchors until one passes the footprint's tests, then writes the anchor and the
// covered cells. A failed try writes nothing but still uses two random numbers, so what is already
// on the grid affects later placements too. After 500 failures the grid is unchanged and the
// answer is false.
bool place(uint32_t from, CityViewGrid& g, const Footprint& f, uint8_t anchor) {
  for (int tries = 0; tries < kPlaceTries; ++tries) {
    // The column is drawn before the row, and swapping them would rearrange the cities. Rows run
    // from 1 to 10.
    const int32_t c = random_below(from, static_cast<uint16_t>(f.columns)) + 1, r = random_below(from, 10) + 1;
    // near starts out true once the early tries are over, which switches that test off.
    bool ok = true, near = tries >= f.near_tries;
    for (const Cell& k : f.clear) ok = ok && !is_solid(g.at(c + k.dc, r + k.dr));
    for (const Cell& k : f.no_road) ok = ok && g.at(c + k.dc, r + k.dr) != kCityViewRoad;
    for (const Cell& k : f.near) near = near || is_placed(g.at(c + k.dc, r + k.dr));
    if (!ok || !near) continue;
    g.set(c, r, anchor);
    for (const Cell& k : f.cover) g.set(c + k.dc, r + k.dr, kCityViewCovered);
    // Below 7 rows, the cell two rows under the anchor opens when its value's three low bits are clear.
    if (r < 7 && (g.at(c + 1, r + 2) & 7u) == 0) g.set(c + 1, r + 2, kCityViewEmpty);
    return true;
  }
  return false;
}

}  // namespace

uint8_t CityViewGrid::at(int32_t column, int32_t row) const {
  // Cells lie column after column. The bound is on this flat index, not on column and row
  // separately, so row -1 of column 3 reads the last row of column 2, while an index outside the
  // whole grid reads as empty.
  const int32_t i = column * kCityViewRows + row;
  return i >= 0 && i < static_cast<int32_t>(cells.size()) ? cells[static_cast<size_t>(i)] : kCityViewEmpty;
}
void CityViewGrid::set(int32_t column, int32_t row, uint8_t value) {
  const int32_t i = column * kCityViewRows + row;
  // Writes outside the grid are dropped, so footprints that hang over its ends need no checks of
  // their own.
  if (i >= 0 && i < static_cast<int32_t>(cells.size())) cells[static_cast<size_t>(i)] = value;
}

// Adds up the bytes of the city's name and seeds rand with the sum: "AB" gives 65 + 66 = 131. It
// overwrites g_messageText and leaves the name there; ShowCityView saves its caption beforehand
// and later draws the name from that buffer.
int16_t city_view_seed(uint32_t from, uint16_t city) {
  const FarPtr text = gg_addr(gg::g_messageText);
  vm_write8(text, 0);
  rt_call_caller_pops(AppendCityName, from, city);
  int16_t sum = 0;
  for (uint32_t i = 0; i < gg::g_messageText.count; ++i) {
    // Bytes count as signed, so one of 0xE9 adds -23. Reading them unsigned would give such names
    // another seed and another city.
    const auto c = static_cast<int8_t>(vm_read8(vm_far_add(text, i)));
    if (c == 0) break;
    sum = s16(static_cast<uint32_t>(sum + c));
  }
  rt_call_caller_pops(rt16::srand, from, u16(sum));
  return sum;
}

// Walks at random from column 9, row 11 and puts a house on each empty cell it meets, aiming at
// eight for each point of size. Size 0 places none.
void city_view_houses(uint32_t from, CityViewGrid& g, int8_t size, int16_t t) {
  int16_t dx[9], dy[9];
  directions(dx, dy);
  int32_t column = 9, row = 11;
  for (int32_t placed = 0, misses = 0; placed < size * 8; ++placed) {
    if (g.at(column, row) == kCityViewEmpty) {
      const int16_t d = s16(rt_call_caller_pops(ApproxDistance, from, u16(column - 9), u16(row - 10)));
      // Houses rank higher near the centre and with more advances. With t = 30, d = 3 and size 8,
      // 27 / 3 = 9 less 0 or 1 is held between 5 and 8, giving 8. The cap of 9 keeps the result
      // within the ten house values.
      const int32_t level = city_view_clamp(from, vm_idiv16(t - d, 3) - random_below(from, 2), vm_idiv16(t, 6),
                                  vm_idiv16(size, 4) + 6);
      g.set(column, row, static_cast<uint8_t>(std::min(level, 9)));
      // A walk that strays too far starts again from the middle: at size 10 the limit is 80, so a
      // distance of 9 sends it back.
      if (d * d > size * 8) {
        column = 9;
        row = 11;
      }
    } else if (++misses < 999) {
      // An occupied cell does not use up a house until 999 such steps have been made. After that
      // it does, which makes the loop end on a crowded grid.
      --placed;
    }
    const int16_t r = random_below(from, 8);
    // The walk moves by plain grid steps without the stagger, and the clamps hold it to columns
    // 0-18 and rows 0-11.
    column = city_view_clamp(from, column + dx[r + 1], 0, 18);
    row = city_view_clamp(from, row + dy[r + 1], 0, 11);
  }
}

// False means no room was found. The layout ignores that answer, so such a wonder is left out of
// the picture.
bool city_view_place_wonder(uint32_t from, CityViewGrid& g, uint16_t w) {
  return place(from, g, kWonderPlace, static_cast<uint8_t>(w + kCityViewWonderBase));
}

bool city_view_place_building(uint32_t from, CityViewGrid& g, uint32_t n) {
  return place(from, g, kBuildingPlace, static_cast<uint8_t>(n + kCityViewBuildingBase));
}

// Later steps write over earlier ones: houses, roads, randomly placed wonders and buildings, then
// the fixed places. That order also fixes the order of the random draws, so moving a step gives
// existing cities other streets.
CityViewLayout city_view_layout(uint32_t from, uint16_t city, int16_t t) {
  CityViewLayout out;
  CityViewGrid& g = out.grid;
  g.cells.fill(kCityViewEmpty);
  const CityRecord record = city_record(city);
  const auto size = static_cast<int8_t>(record.size());

  city_view_houses(from, g, size, t);

  // Roads: two straight ones and two slanting.
  for (int16_t base : {int16_t{4}, int16_t{8}}) {
    // The first road lies in row 4 or 5, the second in row 8 or 9.
    const int16_t at = s16(static_cast<uint32_t>(base + random_below(from, 2)));
    for (int32_t c = 2; c <= 16; ++c) g.set(c, at, kCityViewRoad);
    // Cells 0 and 18 of the road's row are emptied of any house, beyond the road's own columns 2
    // to 16.
    g.set(18, at, kCityViewEmpty);
    g.set(0, at, kCityViewEmpty);
    // Set on both passes, so the row of the second road is the one that stays.
    out.lower_road_row = at;
  }
  // The slanting roads start from column 9 to 12 and 14 to 17. They move one column left every two
  // rows, which the half-cell stagger turns into an even slant: from base 9, rows 1 and 2 use
  // column 8 and row 11 uses column 3.
  const int16_t p = s16(static_cast<uint32_t>(9 + random_below(from, 4)));
  const int16_t q = s16(static_cast<uint32_t>(14 + random_below(from, 4)));
  for (int16_t base : {p, q})
    for (int32_t e = 1; e <= 11; ++e) g.set(base - (e + 1) / 2, e, kCityViewRoad);

  // Wonder 7 is drawn at a fixed place, so the corner cells are reserved before the random
  // placements begin.
  if (holds(city, 7))
    for (const Cell& k : kCornerCells) g.set(k.dc, k.dr, kCityViewCovered);

  // Wonders, but those drawn in fixed places; then buildings, but those of the bands and fixed places.
  for (uint16_t w = 1; w <= 21; ++w)
    if (holds(city, w) && w != 1 && w != 3 && w != 7 && w != 15) city_view_place_wonder(from, g, w);
  // Counts down, so higher numbers choose their places first. Numbers 7, 12 and 18 are drawn as
  // bands by ShowCityView, and 8 and 19 get fixed cells below.
  for (uint32_t n = 23; n >= 1; --n)
    if (has_bit(city, n) && n != 7 && n != 8 && n != 12 && n != 18 && n != 19) city_view_place_building(from, g, n);

  // A two-by-two block at the right edge, replacing whatever was placed there. The value 34 less
  // 16 is tile 18, the picture of improvement 19.
  if (has_bit(city, 19)) {
    g.set(18, 8, kCityViewCovered);
    g.set(18, 7, kCityViewCovered);
    g.set(17, 8, kCityViewCovered);
    g.set(17, 7, 34);
  }
  if (has_bit(city, 8)) {
    const int32_t b = out.lower_road_row;
    // Stands at the left end of the lower road, one row above it, and covers the road's first
    // cells. The value 23 less 16 is tile 7, the picture of improvement 8.
    g.set(0, b - 1, 23);
    for (const Cell& k : {Cell{1, -1}, Cell{2, -1}, Cell{0, 0}, Cell{1, 0}, Cell{2, 0}}) g.set(k.dc, b + k.dr, kCityViewCovered);
  }
  return out;
}

// Empties a road cell when none of its eight neighbours counts as placed. This must be done before
// drawing, because road tiles are chosen by which neighbours are still road.
void city_view_clear_lone_roads(CityViewGrid& g) {
  int16_t dx[9], dy[9];
  directions(dx, dy);
  for (int32_t row = 0; row < kCityViewRows; ++row)
    for (int32_t column = 0; column < kCityViewColumns; ++column) {
      if (g.at(column, row) != kCityViewRoad) continue;
      bool beside = false;
      for (int32_t j = 1; j <= 8; ++j) beside = beside || is_placed(neighbour(g, dx, dy, column, row, j));
      if (!beside) g.set(column, row, kCityViewEmpty);
    }
}

uint32_t DrawCityViewRoadTile(uint32_t ret, uint16_t column, uint16_t row, uint16_t bits) {
  return fr_framed(VM_FN(DrawCityViewRoadTile), ret, [&](uint16_t) {
    const int32_t c = s16(column), r = s16(row);
    // The four neighbour bits pick the tile, and logical units become pixels at 16 to 10: column
    // 3, row 1 is x = 51, pixel 81, and y = 58, pixel 92.
    draw_view_tile(VM_FROM(DrawCityViewRoadTile), gg_read16(gg::g_cityViewRoadTiles, bits & 15u),
                   pixels(16 * c + 8 * (r & 1) - 5), pixels(8 * r + 50));
  });
}

uint32_t DrawCityViewHouse(uint32_t ret, uint16_t column, uint16_t row, uint16_t variant, uint16_t kind) {
  return fr_framed(VM_FN(DrawCityViewHouse), ret, [&](uint16_t) {
    const int32_t c = s16(column), r = s16(row);
    // The 50-pixel house starts higher than the 13-pixel road of the same row so that their feet
    // nearly meet: in row 0 the house covers 41 to 91 and the road 80 to 93.
    draw_view_tile(VM_FROM(DrawCityViewHouse), gg_read16(gg::g_cityViewHouseTiles, (kind * 4u + variant) % kHouseTiles),
                   pixels(16 * c + 8 * (r & 1)), pixels(8 * r + 26));
  });
}

// Draws an improvement for n below 48 and wonder n - 48 from there on. Wonders differ in height,
// so they are placed by their bottom edge.
uint32_t DrawCityViewBuilding(uint32_t ret, uint16_t column, uint16_t row, uint16_t n) {
  return fr_framed(VM_FN(DrawCityViewBuilding), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawCityViewBuilding);
    const int32_t c = s16(column), r = s16(row);
    // Held at 0 or more, because column 0 of an even row would otherwise start at -9.
    const int16_t x = pixels(city_view_clamp(from, 16 * c + 8 * (r & 1) - 9, 0, 999));
    if (n < 48) return draw_view_tile(from, gg_read16(gg::g_cityViewBuildingTiles, n % kBuildingTiles), x, pixels(8 * r + 16));
    const uint16_t w = static_cast<uint16_t>((n - 48) % kWonders);
    // Word 3 must already be a height, which ShowCityView sees to before it draws. A wonder 40
    // high in row 2 starts at 82 - 40 = 42, pixel 67.
    draw_view_tile(from, gg_read16(gg::g_cityViewWonderTiles, w), x,
                   pixels(8 * r + 66 - sheet_word(gg::g_wonderViewRects, w, 3)));
  });
}

// Reads one picture at a time into a port on this frame, cuts its tiles and closes it before the
// next, so the port's space is reused. The tile handles stay in globals until FreeCityViewSprites
// gets the same mode and city.
uint32_t LoadCityViewSprites(uint32_t ret, uint16_t mode, uint16_t owner, uint16_t city) {
  return fr_framed(VM_FN(LoadCityViewSprites), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadCityViewSprites);
    const FarPtr port = city_view_local(bp, kLoadPort), r = city_view_local(bp, kCityViewLoadRect);
    auto stub = [&] { rt_call_caller_pops(EmptyStub_11E8_0296, from); };
    auto read = [&](uint16_t picture) { rt_call_caller_pops(GR_PicRead, from, picture, kViewColours, port); };
    auto close = [&] {
      rt_call_caller_pops(GR_PortClose, from, port);
      stub();
    };
    stub();
    read(kHousePicture);
    for (int32_t k = 0; k < 5; ++k)
      for (int32_t v = 0; v < 4; ++v) {
        // A kind's four variants form a two-by-two block 64 logical units wide. Kind 1, variant 3
        // runs from pixel 155 to 204 across and from 52 to 102 down.
        const int32_t shift = 32 * (v & 1), top = 1 + 51 * (v / 2);
        gg_write16(gg::g_cityViewHouseTiles, static_cast<uint32_t>(k * 4 + v),
                   city_view_cut(from, port, r, vm_idiv16((64 * k + 1 + shift) * 16, 10), top,
                       vm_idiv16((64 * k + 32 + shift) * 16, 10), top + 50));
      }
    close();
    read(kRoadPicture);
    // The paved set lies two 13-pixel rows below the plain one. With it, tile 9 is the second in
    // its row, at 38 to 76 across and from 39 down.
    const int32_t band = city_view_knows(from, owner, kAdvancePavedRoads) ? 26 : 0;
    for (int32_t i = 0; i < kRoadTiles; ++i) {
      const int32_t top = (i / 8) * 13 + band;
      gg_write16(gg::g_cityViewRoadTiles, static_cast<uint32_t>(i),
                 city_view_cut(from, port, r, vm_idiv16((i & 7) * 384, 10), top, vm_idiv16((i & 7) * 384 + 384, 10), top + 13));
    }
    close();
    read(city_view_knows(from, owner, kAdvanceModernBuildings) ? kModernBuildingPicture : kBuildingPicture);
    for (uint32_t n = 0; n < kBuildingTiles; ++n) {
      // Tiles 21 and 22 are cut for every city because they are the repeated pieces of two bands.
      const bool wanted = has_bit(city, n + 1) || mode == n + 1 || n == 21 || n == 22;
      // The sheet runs downward, four 80-pixel tiles to a column: tile 5 starts at 80, 80.
      const auto left = static_cast<int32_t>(n / 4 * 80), top = static_cast<int32_t>(n % 4 * 80);
      // A picture that is not wanted stores 0, replacing the handle left by an earlier view.
      gg_write16(gg::g_cityViewBuildingTiles, n, wanted ? city_view_cut(from, port, r, left + 1, top + 1, left + 80, top + 80) : 0);
    }
    close();
    read(kWonderPicture);
    for (uint16_t w = 1; w < kWonders; ++w) {
      const auto& s = gg::g_wonderSheetRects;
      gg_write16(gg::g_cityViewWonderTiles, w,
                 holds(city, w) ? city_view_cut(from, port, r, sheet_word(s, w, 0), sheet_word(s, w, 1), sheet_word(s, w, 2) + 1,
                                      sheet_word(s, w, 3) + 1)
                                : 0);
    }
    close();
  });
}

uint32_t FreeCityViewSprites(uint32_t ret, uint16_t mode, uint16_t, uint16_t city) {
  return fr_framed(VM_FN(FreeCityViewSprites), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FreeCityViewSprites);
    auto dispose = [&](const GameGlobal& g, uint32_t i) { rt_call_caller_pops(TileDispose, from, gg_read16(g, i)); };
    for (uint32_t i = 0; i < kHouseTiles; ++i) dispose(gg::g_cityViewHouseTiles, i);
    for (uint32_t i = 0; i < kRoadTiles; ++i) dispose(gg::g_cityViewRoadTiles, i);
    // This condition has to match the one LoadCityViewSprites used. If mode or the city's
    // improvements differed between the two calls, tiles would stay allocated or a handle of 0
    // would be disposed of.
    for (uint32_t n = 0; n < kBuildingTiles; ++n)
      if (has_bit(city, n + 1) || mode == n + 1 || n == 21 || n == 22) dispose(gg::g_cityViewBuildingTiles, n);
    for (uint16_t w = 1; w < kWonders; ++w)
      if (holds(city, w)) dispose(gg::g_cityViewWonderTiles, w);
  });
}

// Draws one row of people: happy, content, unhappy, then specialists. The counts come from globals
// that must already be worked out for this city, and are trimmed to its size before use.
uint32_t DrawCityViewCitizens(uint32_t ret, uint16_t city, uint16_t x, uint16_t y, uint16_t width) {
  return fr_framed(VM_FN(DrawCityViewCitizens), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawCityViewCitizens);
    const FarPtr port = city_view_local(bp, kCitizensPort), r = city_view_local(bp, kCitizensRect);
    rt_call_caller_pops(GR_PicRead, from, kCitizensPicture, kFigureColours, port);
    rt_call_caller_pops(AnimatePaletteFromGrPort, kCitizensPaletteCall, view_dialog(), port, kFigureColours,
                        kFigureColourCount);
    // The view port must know the figures' colours as well as the window, since the figures are
    // drawn into it and the animations later copy its palette.
    rt_call_caller_pops(CopyPaletteEntries, from, port_palette(port), kFigureColours, port_palette(view_port()),
                        kFigureColours, kFigureColourCount);
    // The dress follows the human player's advances, not those of the city's owner.
    const bool dressed = city_view_knows(from, gg_read16(gg::g_humanPlayer), kAdvanceCitizenDress);
    uint16_t tiles[kCitizenTiles];
    for (int32_t k = 0; k < kCitizenTiles; ++k)
      tiles[k] = city_view_cut(from, port, r, 56 * k, dressed ? 0 : 102, 56 * k + 57, dressed ? 97 : 199);
    rt_call_caller_pops(GR_PortClose, from, port);

    const int32_t s = static_cast<int8_t>(city_record(city).size());
    // Figures stand 19 pixels apart until the row is too wide, and then they overlap: 22 people
    // need 418 of 409 pixels, so the step becomes 18.
    const int32_t step = s16(width) < s * 19 && s != 0 ? vm_idiv16(s16(width), s) : 19;
    int32_t happy = city_view_clamp(from, s16(gg_read16(gg::g_cityHappyCount)), 0, s);
    int32_t unhappy = city_view_clamp(from, s16(gg_read16(gg::g_cityUnhappyCount)), 0, s);
    const int32_t specialists = s16(gg_read16(gg::g_citySpecialistCount));
    const int32_t workers = city_view_clamp(from, s - specialists, 0, 99);
    // Takes one from both counts until they fit the people who work. Size 5 with one specialist
    // has 4 workers, so 3 happy and 3 unhappy become 2 and 2. Both stop at 0 and workers is not
    // negative, so the loop ends.
    while (workers < happy + unhappy) {
      happy = std::max(happy - 1, 0);
      unhappy = std::max(unhappy - 1, 0);
    }
    int32_t at = s16(x);
    auto figure = [&](uint16_t tile) {
      rt_call_caller_pops(DrawTileToPortPixels, from, tile, view_port(), u16(at), y, uint16_t{0});
      at += step;
    };
    for (int32_t i = 0; i < happy; ++i) figure(tiles[i & 1]);
    // A gap follows a group only when the group has somebody in it.
    if (happy > 0) at += 12;
    // Whoever is left over; with more specialists than people this is negative and its loop draws
    // nobody.
    const int32_t content = s - happy - unhappy - specialists;
    for (int32_t i = 0; i < content; ++i) figure(tiles[2 + (i & 1)]);
    if (content > 0) at += 12;
    for (int32_t i = 0; i < unhappy; ++i) figure(tiles[4 + (i & 1)]);
    at += 19;
    for (int32_t i = 0; i < specialists; ++i)
      figure(tiles[(5 + (rt_call_caller_pops(GetCitySpecialistType, from, u16(i)) & 3u)) % kCitizenTiles]);
    for (uint16_t tile : tiles) rt_call_caller_pops(TileDispose, from, tile);
  });
}

// Builds the whole picture in the view port, then copies it to the window in one go. A mode of 0
// or more plays a sound, -1 adds the citizens, and -2 returns with the dialog and port still open
// for an animation to use and close.
uint32_t ShowCityView(uint32_t ret, uint16_t city, uint16_t mode_word) {
  return fr_framed(VM_FN(ShowCityView), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowCityView);
    const int16_t first_mode = s16(mode_word);
    int16_t mode = first_mode;
    gg_set_word(gg::g_cityViewTransparentColor, gg_read16(gg::g_is16ColorDisplay) == 1 ? 26 : 161);
    rt_call_caller_pops(SetGameCursor, from, kCityViewBusyCursor);
    const CityRecord record = city_record(city);
    const auto owner = static_cast<uint16_t>(static_cast<int8_t>(record.owner()));
    const int16_t advances = vm_idiv16(s16(gg_read16(gg::g_qorTechCount, owner & 7u)), 2);
    // Turns right and bottom edges into widths and heights in place, once per run: a left of 10
    // and right of 49 become a width of 40. Wonder 1's third word exceeds 300 only before the
    // change, so later views skip it.
    if (sheet_word(gg::g_wonderViewRects, 1, 2) > 300)
      for (uint32_t w = 1; w < kWonders; ++w) {
        const FarPtr e = gg_addr(gg::g_wonderViewRects, w);
        vm_write16(vm_far_add(e, 4), u16(rect_word(e, 2) - rect_word(e, 0) + 1));
        vm_write16(vm_far_add(e, 6), u16(rect_word(e, 3) - rect_word(e, 1) + 1));
      }

    // The caller's caption, when it fits; a longer one is dropped, so the name and year show.
    const FarPtr caption = city_view_local(bp, kViewCaption), message = gg_addr(gg::g_messageText);
    vm_write8(caption, 0);
    // Must run before city_view_seed, which writes the city's name over the message.
    if (rt_call_caller_pops(rt16::strlen, from, message) < kCaptionLimit)
      rt_call_caller_pops(rt16::strcpy, from, caption, message);

    // Nothing may draw a random number between the seed and the layout, or the city would stop
    // looking the same each time.
    city_view_seed(from, city);
    CityViewLayout layout = city_view_layout(from, city, advances);
    CityViewGrid& grid = layout.grid;

    gg_write32(gg::g_cityViewDialog, 0, 0);
    if ((rt_call_caller_pops(GR_DialogOpen, kViewDialogCall, kStoryDialog, kStoryDialogFlags,
                             gg_addr(gg::g_cityViewDialog)) &
         0xFFFFu) != 0) {
      // Zero tells the animations that there is no view to play over. No sprites are loaded yet,
      // so there is nothing to free.
      gg_write32(gg::g_cityViewDialog, 0, 0);
      return;
    }
    rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{0}, uint16_t{0}, uint16_t{320},
                        uint16_t{200}, uint16_t{1});
    rt_call_caller_pops(SetGameCursor, from, kCityViewBusyCursor);
    rt_call_caller_pops(LoadCityViewSprites, from, u16(mode), owner, city);
    const bool sound = mode >= 0;
    // The sprites were loaded for the caller's mode, but from here on the drawing treats a sound
    // mode as an ordinary view.
    if (sound) mode = -1;

    rt_call_caller_pops(GR_PicRead, from, kGroundPicture, kViewColours, view_port());
    rt_call_caller_pops(AnimatePaletteFromGrPort, kViewPaletteCall, view_dialog(), view_port(), kViewColours,
                        kViewColourCount);
    rt_call_caller_pops(SetGrPort, from, view_port());

    for (uint16_t w : {1, 15, 3, 7}) {
      if (!holds(city, w) || mode == w + 24) continue;
      const int16_t left = sheet_word(gg::g_wonderViewRects, w, 0), top = sheet_word(gg::g_wonderViewRects, w, 1);
      // Small shifts from the table's left edge: one unit left when it is under 10, otherwise two
      // right, with 80 more for wonder 3.
      const int32_t x0 = (left < 10 ? left - 1 : left + 2) + (w == 3 ? 80 : 0);
      draw_view_tile(from, gg_read16(gg::g_cityViewWonderTiles, w), pixels(x0), w == 15 ? pixels(top - 6) : 0);
    }
    auto building = [&](uint32_t tile, int32_t x, int32_t y) {
      draw_view_tile(from, gg_read16(gg::g_cityViewBuildingTiles, tile), x, y);
    };
    // Seven pieces, 45 units apart from 0 to 270. Wonder 7 occupies the corner, so with it the
    // band begins at 45.
    if (has_bit(city, 18) && mode != 19)
      for (int32_t o = holds(city, 7) ? 45 : 0; o < 310; o += 45) building(17, pixels(o), 3);

    city_view_clear_lone_roads(grid);
    int16_t dx[9], dy[9];
    directions(dx, dy);
    // Rows go from top to bottom, so nearer buildings are drawn over the ones behind them.
    for (int32_t row = 0; row < kCityViewRows; ++row)
      for (int32_t column = 0; column < kCityViewColumns; ++column) {
        const uint8_t v = grid.at(column, row);
        const auto c = u16(column), r = u16(row);
        if (v == kCityViewEmpty) {
          // Puts the plain road tile, with no links, on alternate empty cells that have something
          // on their left, from column 3 on.
          if (column >= 3 && grid.at(column - 1, row) != kCityViewEmpty && ((column + row) & 1) != 0)
            rt_call_caller_pops(DrawCityViewRoadTile, from, c, r, uint16_t{0});
        } else if (v == kCityViewCovered) {
        } else if (v == kCityViewRoad) {
          // Directions 1, 3, 5 and 7 give bits 0 to 3: roads at directions 1 and 5 make 1 + 4 = 5.
          uint16_t bits = 0;
          for (int32_t k = 0; k < 4; ++k)
            if (neighbour(grid, dx, dy, column, row, 2 * k + 1) == kCityViewRoad) bits = static_cast<uint16_t>(bits | 1u << k);
          rt_call_caller_pops(DrawCityViewRoadTile, from, c, r, bits);
        } else if (v < kCityViewCovered) {
          // Houses of value 2 and up alternate from cell to cell, while the two lowest follow the
          // city's number and so look alike across one city. Value 7 at column 4, row 3 gives
          // variant 2 + 1 = 3 of kind 3.
          const uint16_t variant = static_cast<uint16_t>((v & 1u) * 2 + (v >= 2 ? (column + row) & 1 : city & 1u));
          rt_call_caller_pops(DrawCityViewHouse, from, c, r, variant, static_cast<uint16_t>(v / 2));
        } else if (v != mode + 14 && v != mode + 40) {
          rt_call_caller_pops(DrawCityViewBuilding, from, c, r, static_cast<uint16_t>(v - 16));
        }
      }

    if (has_bit(city, 7) && mode != 8) {
      // The pieces leave a wider gap between 129 and 191, pixels 206 to 305, and tile 6 is then
      // set at pixel 227 within it.
      for (int32_t o : {0, 43, 86, 129, 191, 234, 277}) building(22, pixels(o), 172);
      building(6, 227, 172);
    }
    // Drawn after the band above and 12 pixels lower, so it lies in front. Its end piece, tile 11,
    // goes over the first repeated one.
    if (has_bit(city, 12) && mode != 13) {
      for (int32_t o = 0; o < 310; o += 46) building(21, pixels(o), 184);
      building(11, 0, 184);
    }
    if (sound) rt_call_caller_pops(PlaySoundEffect, from, kNewImprovementSound, uint16_t{0});
    if (gg_read16(gg::g_monochromeMode) != 0 || first_mode == -1)
      rt_call_caller_pops(DrawCityViewCitizens, kViewCitizensCall, city, uint16_t{38}, uint16_t{214}, uint16_t{409});

    // The tiles must be in the port by now; the captions are added afterwards.
    rt_call_caller_pops(GR_PortDataToBitmap, from, view_port(), uint16_t{0});
    auto text = [&](uint32_t site, FarPtr t, uint16_t y) {
      rt_call_caller_pops(DrawCenteredShadowedScreenText, site, t, uint16_t{160}, y, kCaptionColour);
    };
    if (vm_read8(caption) != 0) {
      gr_set_screen_font(kCaptionFont);
      text(kViewCaptionCall, caption, 15);
    } else {
      gr_set_screen_font(kNameFont);
      // Relies on the message still holding the name city_view_seed wrote, so no step in between
      // may use that buffer. It is then emptied for the year text, which is appended.
      text(kViewNameCall, message, 2);
      vm_write8(message, 0);
      rt_call_caller_pops(AppendGameYearText, from);
      text(kViewCaptionCall, message, 17);
    }
    gr_set_screen_font(kPlainFont);

    const FarPtr r = city_view_local(bp, kViewRect);
    set_rect(r, 0, 0, s16(vm_read16(vm_far_add(view_port(), gr_port::kWidth))),
             s16(vm_read16(vm_far_add(view_port(), gr_port::kHeight))));
    rt_call_caller_pops(CopyPortToWindow, kViewShownCall, view_port(), view_dialog(), r, r);
    // Takes the caller's mode, the one the sprites were loaded with, and comes before the -2
    // return so that both ways out free them.
    rt_call_caller_pops(FreeCityViewSprites, from, u16(first_mode), owner, city);
    if (mode == -2) return;
    rt_call_caller_pops(SetGameCursor, from, kArrowCursor);
    rt_call_caller_pops(WaitForKeyOrClick, kViewWaitCall);
    rt_call_caller_pops(GR_PortClose, from, view_port());
    rt_call_caller_pops(GR_DialogClose, from, view_dialog());
    gg_write32(gg::g_cityViewDialog, 0, 0);
  });
}

namespace {

// One of the three animations over the open view.
struct CityAnimation {
  uint32_t palette_call, frame_call, key_call;
  uint16_t picture;
  int32_t tile_left_step, tile_left_add, tile_width, tile_top_step, tile_height;  // tile k's rectangle
  int32_t start, step, end;        // x runs from start by step while it stays on the near side of end
  int32_t lowest_x;                // a figure is drawn while its x lies from lowest_x to 511
  // True for eight figures marching in step across a full-width strip that stays put; false for
  // four figures spaced by the offset tables, inside a 300-pixel strip that moves with them.
  bool capture;
};

int32_t figure_count(const CityAnimation& a) { return a.capture ? 8 : 4; }

// Plays over the view that ShowCityView left open in mode -2, and uses it up: the view's port and
// dialog are closed at the end, so a second animation needs a new view.
void play_city_animation(uint32_t from, uint16_t bp, const CityAnimation& a) {
  const FarPtr dialog = view_dialog();
  if (dialog == 0) return;  // the view could not be opened: nothing to play over
  const FarPtr picture = city_view_local(bp, kAnimPicture), work = city_view_local(bp, kAnimWork);
  const FarPtr strip = city_view_local(bp, kAnimStrip), base = city_view_local(bp, kAnimBase), client = city_view_local(bp, kAnimClient);
  rt_call_caller_pops(GR_PicRead, from, a.picture, kFigureColours, picture);
  uint16_t tiles[10];
  for (int32_t k = 0; k < 10; ++k) {
    const int32_t left = (k % 4) * a.tile_left_step + a.tile_left_add, top = (k / 4) * a.tile_top_step;
    tiles[k] = city_view_cut(from, picture, strip, left, top, left + a.tile_width, top + a.tile_height);
  }
  rt_call_caller_pops(AnimatePaletteFromGrPort, a.palette_call, dialog, picture, kFigureColours, kFigureColourCount);
  // Must come before the copy into the work port's palette further down, which takes the figures'
  // colours from the view port.
  rt_call_caller_pops(CopyPaletteEntries, from, port_palette(picture), kFigureColours, port_palette(view_port()),
                      kFigureColours, kFigureColourCount);
  rt_call_caller_pops(GR_PortClose, from, picture);

  GetClientRect(static_cast<uint16_t>(vm_read16(dialog)), client);
  rt_call_caller_pops(GR_PortOpen, from, work, client,
                      static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, dialog)), uint32_t{0});
  // Multiplied in 32 bits, because 512 by 320 is 163840 and would not fit in 16.
  const int32_t bytes = int32_t{s16(vm_read16(vm_far_add(work, gr_port::kWidth)))} *
                        s16(vm_read16(vm_far_add(work, gr_port::kHeight)));
  vm_write16(vm_far_add(work, gr_port::kPixels), GlobalAlloc(kCityViewGmemMoveableZeroInit, static_cast<uint32_t>(bytes)));
  rt_call_caller_pops(SetGrPort, from, work);
  rt_call_caller_pops(CopyPaletteEntries, from, port_palette(view_port()), kAnimationColours, port_palette(work),
                      kAnimationColours, kAnimationColourCount);

  // 140 rows, moved down by 180 in the loop: only rows 180 to 320 of the view are redrawn.
  SetRect(base, 0, 0, s16(static_cast<uint32_t>(a.capture ? kPortWidth : 300)), 140);
  const int32_t view_width = s16(vm_read16(vm_far_add(view_port(), gr_port::kWidth)));
  const int32_t view_height = s16(vm_read16(vm_far_add(view_port(), gr_port::kHeight)));
  uint32_t t = rt_call_caller_pops(TickCount, from);
  const int16_t first_offset = s16(gg_read16(gg::g_cityAnimFigureXOffsets, 0));
  int32_t x = a.start;
  for (int32_t n = 0;; ++n) {
    rt_call_caller_pops(UpdateActiveAnimation, from);
    vm_copy_far(strip, base, 8);
    if (a.capture)
      OffsetRect(strip, 0, 180);
    else
      OffsetRect(strip, s16(static_cast<uint32_t>(first_offset + x - 8)), 180);
    // Kept inside the view's port: a strip that has left it is empty and copies nothing.
    const int32_t left = std::max<int32_t>(rect_word(strip, 0), 0), top = std::max<int32_t>(rect_word(strip, 1), 0);
    const int32_t right = std::min<int32_t>({rect_word(strip, 2), kPortWidth, view_width});
    const int32_t bottom = std::min<int32_t>(rect_word(strip, 3), view_height);
    const bool empty = left >= right || top >= bottom;
    set_rect(strip, left, top, empty ? left : right, empty ? top : bottom);
    // Puts the untouched view back over the last frame's figures. The new ones are drawn in the
    // work port and reach the window in one copy, so no half-drawn frame is seen.
    if (!empty) rt_call_caller_pops(RawPortToPort, from, view_port(), work, strip, strip, uint32_t{0});
    for (int32_t i = figure_count(a) - 1; i >= 0; --i) {
      // Sets which figure overlaps which: the capture draws from its last figure to its leader,
      // the others from figure 0 upward.
      const int32_t k = a.capture ? i : figure_count(a) - 1 - i;
      // In a capture the leader is at x and the rest follow 76 pixels apart: at x = 200, figure 2
      // is at 48.
      const int32_t fx = a.capture ? x - 76 * k : s16(gg_read16(gg::g_cityAnimFigureXOffsets, static_cast<uint32_t>(k))) + x;
      const int32_t fy = a.capture ? 196 : s16(gg_read16(gg::g_cityAnimFigureYOffsets, static_cast<uint32_t>(k))) + 190;
      // The ten tiles form a cycle. Outside a capture the figures are three tiles apart in it: at
      // n = 4, figure 2 shows (4 + 6) % 10 = 0.
      const int32_t frame = a.capture ? n % 10 : (n + 3 * k) % 10;
      if (fx < a.lowest_x || fx > 511) continue;
      rt_call_caller_pops(UpdateActiveAnimation, from);
      rt_call_caller_pops(DrawTileToPortPixels, from, tiles[frame], work, u16(fx), u16(fy), uint16_t{0});
    }
    rt_call_caller_pops(GR_PortDataToBitmap, from, work, uint16_t{0});
    if (!empty) rt_call_caller_pops(CopyPortToWindow, a.frame_call, work, dialog, strip, strip);
    if ((rt_call_caller_pops(IsKeyPending, a.key_call) & 0xFFu) != 0 || (rt_call_caller_pops(Button, from) & 0xFFFFu) != 0)
      break;
    // The next frame is due 6 ticks after the last due time, not after now, so a slow frame is
    // made up by shorter waits.
    t += 6;
    while (rt_call_caller_pops(TickCount, from) < t) {
    }
    x += a.step;
    // The test turns round with the direction, since the celebration runs leftward.
    if (a.step < 0 ? x <= a.end : x >= a.end) break;
  }

  // Wipes the figures from the window with the clean view, unless the last strip was empty.
  if (rect_word(strip, 0) < rect_word(strip, 2)) rt_call_caller_pops(CopyPortToWindow, from, view_port(), dialog, strip, strip);
  // Discards the key or click that stopped the animation, so it does not act on the next screen.
  rt_call_caller_pops(FlushInputEvents, from);
  for (uint16_t tile : tiles) rt_call_caller_pops(TileDispose, from, tile);
  rt_call_caller_pops(GR_PortClose, from, work);
  rt_call_caller_pops(GR_PortClose, from, view_port());
  rt_call_caller_pops(GR_DialogClose, from, dialog);
  gg_write32(gg::g_cityViewDialog, 0, 0);
}

}  // namespace

uint32_t PlayCityCaptureAnimation(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(PlayCityCaptureAnimation), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PlayCityCaptureAnimation);
    // At the end position, 1056, the eighth figure would be at 1056 - 532 = 524, past the last
    // drawn x of 511, so the whole column has marched off.
    CityAnimation a{kCapturePaletteCall, kCaptureFrameCall, kCaptureKeyCall, 3346, 128, 0, 127, 127, 125, -80, 8, 1056, -75, true};
    if (view_dialog() == 0) return;
    // The second advance matters only together with the first; knowing it alone keeps the default
    // picture. The sheets differ in row height, so the tile step and height change along with the
    // picture.
    if (city_view_knows(from, nation, kAdvanceCaptureA)) {
      if (city_view_knows(from, nation, kAdvanceCaptureB)) {
        a.picture = 3344;
        a.tile_top_step = 119;
        a.tile_height = 118;
      } else {
        a.picture = 3345;
        a.tile_top_step = 128;
        a.tile_height = 126;
      }
    }
    play_city_animation(from, bp, a);
  });
}

uint32_t PlayCivilDisorderAnimation(uint32_t ret) {
  return fr_framed(VM_FN(PlayCivilDisorderAnimation), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PlayCivilDisorderAnimation);
    if (view_dialog() == 0) return;
    const bool modern = city_view_knows(from, gg_read16(gg::g_humanPlayer), kAdvanceDisorder);
    // The two sheets are cut differently, so the tile measures go with the picture. Both run x
    // from -76 by 8 and end at 676, the first value not below 672, after 94 frames.
    const CityAnimation a = modern ? CityAnimation{kDisorderPaletteCall, kDisorderFrameCall, kDisorderKeyCall, 3342, 128, 0, 128, 123, 123, -76, 8, 672, -75, false}
                                   : CityAnimation{kDisorderPaletteCall, kDisorderFrameCall, kDisorderKeyCall, 3343, 131, 6, 112, 128, 128, -76, 8, 672, -75, false};
    play_city_animation(from, bp, a);
  });
}

uint32_t PlayCelebrationAnimation(uint32_t ret) {
  return fr_framed(VM_FN(PlayCelebrationAnimation), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PlayCelebrationAnimation);
    if (view_dialog() == 0) return;
    const uint16_t picture = city_view_knows(from, gg_read16(gg::g_humanPlayer), kAdvanceCelebration) ? 3341 : 3340;
    // The negative step brings the figures in from the right. x goes from 672 down to -104 in 98
    // frames, and the next value, -112, passes the end at -106.
    play_city_animation(from, bp, CityAnimation{kCelebrationPaletteCall, kCelebrationFrameCall, kCelebrationKeyCall, picture, 128, 0, 126, 127, 127, 672, -8, -106, -105, false});
  });
}
