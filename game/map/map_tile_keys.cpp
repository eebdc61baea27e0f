// Code segment 1118: the appearance key of a map square and the picture drawn from it. Neighbours
// are read as the 16-bit program reads them: some wrapped across the date line and limited to the
// map's rows, others taken at x + dx, y + dy as they stand, so that a square at the edge reads what
// the screen buffer holds beside it. All arithmetic is 16-bit.
#include "game/map/map_tile_keys.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/map/map_tiles.h"
#include "game/units/units_goto.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kOcean = kGgTerrainOcean, kRiver = 11, kGrassland = 2;
// Either bit at both ends of a road link turns it into a railroad link, so a city counts as
// railroad there.
constexpr uint16_t kCity = 0x01, kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10,
                   kFortress = 0x20, kPollution = 0x40, kCityOrRailroad = kCity | kRailroad;
constexpr uint16_t kImprovementsHighRow = 150;
constexpr uint8_t kRiverHighBit = 0x08;  // improvement bit 0x80 in the high nibble's layer
constexpr uint32_t kSideDirections[4] = {1, 3, 5, 7};

// Sprite table entries of the layers.
constexpr uint32_t kSpriteIrrigation = 4, kSpriteMine = 5, kSpritePollution = 6, kSpriteSpecial = 16,
                   kSpriteFortress = 30, kSpriteHut = 31;
// The coast table holds 8 corner patterns for each of 4 quarters, 32 entries, so the river mouths
// follow at 32. Adding 15 to a direction of 1 to 8 gives the railroad pieces at 16 to 23 of the
// road table.
constexpr uint32_t kWholeRiver = 8, kCoastRiverMouths = 32, kRailroadShapes = 15;
constexpr uint16_t kQuarter = 16, kShieldAt = 8;
constexpr uint16_t kDotFrom = 14, kDotTo = 18, kDotRailroad = 0, kDotRoad = 6;

// The compact form's fields.
constexpr uint32_t kCompactMine = 1u << 27, kCompactSpecial = 1u << 28, kCompactFortress = 1u << 29;
constexpr uint32_t kCompactKept = 0x1Fu << 22;  // pollution and the river bits of the class
// Thirteen bits hold R, which runs from 0 to 6560 for eight base-three digits, plus 6561 for the
// lone railroad. R ends at bit 20, just under the road bit.
constexpr uint32_t kCompactRShift = 8, kCompactRMask = 0x1FFF;
constexpr uint32_t kCoastShapeShift = 27;

// Signed step of direction i. The loops here pass 1 to 8; odd directions are the sides and even
// ones the corners.
int16_t dir_dx(uint32_t i) { return s16(gg_read16(gg::g_dirDX, i)); }
int16_t dir_dy(uint32_t i) { return s16(gg_read16(gg::g_dirDY, i)); }

uint16_t table_word(const GameGlobal& table, uint32_t i) {
  return static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(table), 2u * i)));
}

// The game's calls of one square, made from the routine being run.
struct Square {
  uint32_t from;
  uint16_t terrain(int16_t x, int16_t y) const {
    return u16(s16(rt_call_caller_pops(GetTerrainType, from, u16(x), u16(y))));
  }
  uint16_t known(int16_t x, int16_t y) const {
    return static_cast<uint16_t>(rt_call_caller_pops(GetKnownTileImprovements, from, u16(x), u16(y)));
  }
  int16_t wrap(int16_t x) const { return s16(rt_call_caller_pops(WrapMapX, from, u16(x))); }
  bool row_on_map(int16_t y) const { return rt_call_caller_pops(IsOnMap, from, uint16_t{0}, u16(y)) != 0; }
  // Direction i's terrain, wrapped; nullopt-like -1 when the row is off the map and rows count.
  int32_t wrapped_terrain(int16_t x, int16_t y, uint32_t i, bool rows_count) const {
    // Only the column is wrapped. The row is left as it falls, and the terrain is fetched even
    // when the row then proves to be off the map.
    const int16_t nx = wrap(s16(x + dir_dx(i))), ny = s16(y + dir_dy(i));
    const uint16_t t = terrain(nx, ny);
    if (rows_count && !row_on_map(ny)) return -1;
    return t;
  }
  uint16_t unwrapped_terrain(int16_t x, int16_t y, uint32_t i) const {
    return terrain(s16(x + dir_dx(i)), s16(y + dir_dy(i)));
  }
};

// Lays a piece over the tile with the shared transparent colour as key; without x and y it goes to
// the top left corner.
uint16_t overlay(uint32_t from, uint16_t piece, uint16_t tile, uint16_t x = 0, uint16_t y = 0) {
  return static_cast<uint16_t>(rt_call_caller_pops(OverlayTile, from, piece, tile, x, y,
                                                   uint16_t{gg_read8(gg::g_shapeTransparentColor)}));
}

}  // namespace

// Bit i - 1 of the mask stands for land in direction i. Only these six exact masks have a picture
// of the whole square: 0x07, for example, is land in directions 1, 2 and 3 and nowhere else. Any
// other mask, including 0, gives 0 and is drawn by quarters.
uint16_t CoastShapeOfLandMask(uint8_t land_mask) {
  switch (land_mask) {
    case 0x07: return 3;
    case 0x1C: return 1;
    case 0x70: return 4;
    case 0x8F: return 5;
    case 0xC1: return 2;
    case 0xF8: return 6;
    default: return 0;
  }
}

uint16_t CoastQuartersOfLandMask(uint8_t land_mask) {
  if (CoastShapeOfLandMask(land_mask) != 0) return 0;
  // Rotating by two lets quarter q read its three neighbours at bits 2q to 2q + 2. Quarter 0 gets
  // directions 7, 8 and 1, quarter 1 gets 1, 2 and 3, and so on. Direction 7 serves both the first
  // and last quarter, hence nine bits. Mask 0x01 gives 0x004: quarter 0 reads 4, quarter 1 reads
  // 1, the others 0.
  return u16(((land_mask << 2) | (land_mask >> 6)) & 0x1FF);
}

// An ocean key with the road bit is always in compact form when it comes from
// ComputeTileAppearanceKey, so the two bits together serve as the format's marker.
bool IsOceanRoadKey(uint32_t key) { return (key & tile_key::kOcean) != 0 && (key & tile_key::kRoad) != 0; }

// Packs the eight road codes into 13 bits to make room for the land mask, from which shape and
// quarters can both be worked out again. Mine, special and fortress move to bits 27 to 29, where
// the coast shape stood. The hut bit has no field here.
uint32_t EncodeOceanRoadKey(uint32_t key, uint8_t land_mask) {
  uint32_t r = 0;
  bool any_road = false;
  for (uint32_t i = 1; i <= 8; ++i) {
    const uint32_t code = tile_key::road_code(key, i);
    const uint32_t digit = code == 3 ? 2 : code == 2 ? 1 : 0;
    any_road = any_road || code != 0;
    // Direction 1 ends up as the highest digit. A lone road towards direction 8 gives R = 1; a
    // lone railroad link towards direction 1 gives 2 * 2187 = 4374.
    r = r * 3 + digit;
  }
  // Without links the digits cannot tell a railroad from a road, so the lone railroad gets the
  // value just past the largest digit string.
  if ((key & tile_key::kRailroad) != 0 && !any_road) r = tile_key::kRailOnly;
  uint32_t compact = tile_key::kOcean | tile_key::kRoad | (key & kCompactKept) | r << kCompactRShift | land_mask;
  if (key & tile_key::kMine) compact |= kCompactMine;
  if (key & tile_key::kSpecial) compact |= kCompactSpecial;
  if (key & tile_key::kFortress) compact |= kCompactFortress;
  return compact;
}

uint32_t DecodeOceanRoadKey(uint32_t compact) {
  const auto land_mask = static_cast<uint8_t>(compact);
  uint32_t r = (compact >> kCompactRShift) & kCompactRMask;
  uint32_t key = tile_key::kOcean | tile_key::kRoad | (compact & kCompactKept) |
                 uint32_t{CoastShapeOfLandMask(land_mask)} << kCoastShapeShift;
  bool railroad = r == tile_key::kRailOnly;
  if (!railroad) {
    // Digits come off lowest first, so the loop runs from direction 8 down to 1, the reverse of
    // the encoder.
    for (uint32_t i = 8; i >= 1; --i, r /= 3) {
      const uint32_t digit = r % 3;
      const uint32_t code = digit == 2 ? 3 : digit == 1 ? 2 : 0;
      // The railroad bit is inferred from a digit 2 or from kRailOnly. A railroad with plain road
      // links only comes back without it, which leaves the picture alone: RenderTileFromKey reads
      // the bit only when there is no link at all.
      railroad = railroad || digit == 2;
      key |= code << (4 + 2 * (8 - i));
    }
  }
  if (railroad) key |= tile_key::kRailroad;
  if (compact & kCompactMine) key |= tile_key::kMine;
  if (compact & kCompactSpecial) key |= tile_key::kSpecial;
  if (compact & kCompactFortress) key |= tile_key::kFortress;
  return key;
}

// Builds the class byte from the terrain and its neighbours, then adds the improvement fields
// below it. The order of the bits must match what RenderTileFromKey takes apart.
uint32_t ComputeTileAppearanceKey(uint32_t ret, uint16_t x_arg, uint16_t y_arg) {
  return fr_framed(VM_FN(ComputeTileAppearanceKey), ret, [&](uint16_t) {
    const Square sq{VM_FROM(ComputeTileAppearanceKey)};
    const int16_t x = s16(x_arg), y = s16(y_arg);
    const uint16_t t = sq.terrain(x, y);
    const uint16_t k = sq.known(x, y);
    const bool plain_view = gg_read16(gg::g_mapDrawMode) == 0;
    const bool irrigation = (k & kIrrigation) != 0 && (k & kCity) == 0 && plain_view;

    uint32_t c = 0;
    uint8_t land_mask = 0;
    uint16_t quarters = 0;
    if (t == kOcean) {
      for (uint32_t i = 1; i <= 8; ++i) {
        const int32_t n = sq.wrapped_terrain(x, y, i, true);
        // A row off the map gives -1 and counts as water, so no coast is drawn along the top or
        // bottom edge. River squares count as land.
        if (n >= 0 && n != kOcean) land_mask = static_cast<uint8_t>(land_mask | 1u << (i - 1));
      }
      c = 0x80u | uint32_t{CoastShapeOfLandMask(land_mask)} << 4;
      // River mouths use class bits 3 to 0 for directions 1, 3, 5 and 7, which are key bits 26 to
      // 23.
      for (uint32_t j = 0; j < 4; ++j)
        if (sq.wrapped_terrain(x, y, kSideDirections[j], false) == kRiver) c |= 8u >> j;
      quarters = CoastQuartersOfLandMask(land_mask);
    } else if (t == kRiver) {
      c = (irrigation ? 0x40u : 0) | 0x20u;
      for (uint32_t j = 0; j < 4; ++j) {
        const uint16_t n = sq.unwrapped_terrain(x, y, kSideDirections[j]);
        // A river joins both rivers and the sea. Class bits 0 to 3 hold the four sides and bit 4
        // the high improvement bit, together an index into 32 river shapes.
        if (n == kOcean || n == kRiver) c |= 1u << j;
      }
      const uint32_t high = rt_call_caller_pops(GetScreenBufferPixel, sq.from, u16(x), u16(y + kImprovementsHighRow));
      if (high & kRiverHighBit) c |= 0x10u;
    } else {
      c = irrigation ? 0x40u : 0;
      for (uint32_t j = 0; j < 4; ++j)
        if (sq.wrapped_terrain(x, y, kSideDirections[j], true) == t) c |= 2u << j;
      // The shield follows a fixed pattern of the coordinates: 0, 0 gives 0 and has it, while 1, 1
      // gives 18, whose bit 1 is set, and has none.
      if (t == kGrassland && (u16(7 * x + 11 * y) & 2) == 0) c |= 1;
    }

    uint32_t key = c << tile_key::kClassShift;
    if (k & kPollution) key |= tile_key::kPollution;
    if (k & kRoad) {
      key |= tile_key::kRoad;
      if (k & kRailroad) key |= tile_key::kRailroad;
      for (uint32_t i = 1; i <= 8; ++i) {
        const uint16_t n = sq.known(s16(x + dir_dx(i)), s16(y + dir_dy(i)));
        // A neighbour without a road gives no link, even if its other bits are set. Code 3 needs a
        // city or railroad on this square and on the neighbour.
        const uint32_t code = (n & kRoad) == 0 ? 0 : ((k & kCityOrRailroad) && (n & kCityOrRailroad)) ? 3 : 2;
        key |= code << (4 + 2 * (8 - i));
      }
    } else {
      // Quarters and road codes share the bits from 4 up, so the quarters are stored only when
      // there is no road.
      key |= uint32_t{quarters} << tile_key::kQuartersShift;
    }
    if ((k & kMine) && plain_view) key |= tile_key::kMine;
    if (rt_call_caller_pops(HasSpecialResource, sq.from, t, u16(x), u16(y)) & 0xFFFFu) key |= tile_key::kSpecial;
    if (rt_call_caller_pops(HasHut, sq.from, t, u16(x), u16(y)) & 0xFFFFu) key |= tile_key::kHut;
    if (k & kFortress) key |= tile_key::kFortress;
    // This comes last because the encoder moves fields that must already be set. The land mask
    // goes along since the quarters were not stored.
    if (t == kOcean && (k & kRoad)) key = EncodeOceanRoadKey(key, land_mask);
    return rt_set_dx_ax(key);
  });
}

uint32_t RenderTileFromKey(uint32_t ret, uint16_t tile, uint32_t key, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RenderTileFromKey), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RenderTileFromKey);
    // The key leaves out the terrain type, so it is read again from the square; it picks the land
    // shapes and the special resource sprite.
    const uint16_t t = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
    uint16_t quarters = 0;
    if (IsOceanRoadKey(key)) {
      // The land mask must be taken before the next line replaces the compact key with the normal
      // layout.
      quarters = CoastQuartersOfLandMask(static_cast<uint8_t>(key));
      key = DecodeOceanRoadKey(key);
    } else {
      // On land with a road these bits are road codes, but only the ocean branch uses the
      // quarters.
      quarters = u16((key >> tile_key::kQuartersShift) & 0x1FF);
    }
    const uint32_t c = (key >> tile_key::kClassShift) & 0xFF;
    const auto sprite = [](uint32_t i) { return table_word(gg::g_mapSprites, i); };

    // 1. The ground.
    if (key & tile_key::kOcean) {
      const uint32_t shape = (c >> 4) & 7;
      if (shape != 0) {
        rt_call_caller_pops(CopyTile, from, table_word(gg::g_wholeTileShapes, shape), tile);
      } else {
        // Quarters run clockwise from the top left, in the order CoastQuartersOfLandMask packs
        // them.
        static constexpr uint16_t kAt[4][2] = {{0, 0}, {kQuarter, 0}, {kQuarter, kQuarter}, {0, kQuarter}};
        for (uint32_t q = 0; q < 4; ++q)
          overlay(from, table_word(gg::g_coastShapes, ((quarters >> (2 * q)) & 7) * 4 + q), tile, kAt[q][0], kAt[q][1]);
      }
      for (uint32_t j = 0; j < 4; ++j)
        if (key & (1u << (26 - j))) overlay(from, table_word(gg::g_coastShapes, kCoastRiverMouths + j), tile);
    } else if (key & tile_key::kRiver) {
      rt_call_caller_pops(CopyTile, from, table_word(gg::g_wholeTileShapes, kWholeRiver), tile);
      // Irrigation goes down before the river, so that the river stays visible over it.
      if (key & tile_key::kIrrigation) overlay(from, sprite(kSpriteIrrigation), tile);
      overlay(from, table_word(gg::g_riverShapes, c & 0x1F), tile);
    } else {
      rt_call_caller_pops(CopyTile, from, table_word(gg::g_terrainShapes, t * 16u + ((key >> 24) & 15)), tile);
      if (key & tile_key::kIrrigation) overlay(from, sprite(kSpriteIrrigation), tile);
      // Key 0 makes OverlayTile take the shield's own first pixel as the transparent colour
      // instead of the shared one.
      if (key & tile_key::kGrassland)
        rt_call_caller_pops(OverlayTile, from, gg_read16(gg::g_grasslandShieldShape), tile, kShieldAt, kShieldAt,
                            uint16_t{0});
    }
    // 2. to 7., in the order of the key's fields from the top bit down.
    if (key & tile_key::kPollution) overlay(from, sprite(kSpritePollution), tile);
    if (key & tile_key::kRoad) {
      bool drawn = false;
      for (uint32_t i = 1; i <= 8; ++i) {
        const uint32_t code = tile_key::road_code(key, i);
        if ((code & 2) == 0) continue;
        overlay(from, table_word(gg::g_roadRailShapes, (code & 1) ? i + kRailroadShapes : i - 1), tile);
        drawn = true;
      }
      // A road that links to nothing becomes a 4 x 4 dot at pixels 14 to 17, the middle of the 32
      // x 32 tile.
      if (!drawn)
        rt_call_caller_pops(FillTileRect, from, tile, kDotFrom, kDotFrom, kDotTo, kDotTo,
                            (key & tile_key::kRailroad) ? kDotRailroad : kDotRoad);
    }
    if (key & tile_key::kMine) overlay(from, sprite(kSpriteMine), tile);
    if (key & tile_key::kSpecial)
      if (const uint16_t special = sprite(kSpriteSpecial + t); special != 0) overlay(from, special, tile);
    if (key & tile_key::kHut) overlay(from, sprite(kSpriteHut), tile);
    if (key & tile_key::kFortress) overlay(from, sprite(kSpriteFortress), tile);
    return rt_set_ax(1);
  });
}
