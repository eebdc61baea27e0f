// Code segment 1110: a map square drawn into the current GR port (the map's off-screen port unless
// another is current) and copied to the window square by square while g_autoFlushToWindow is set.
// What is drawn mixes the human's knowledge with the truth: improvements from the known layer,
// terrain, resources and huts real; a foreign city only once its size was seen, a foreign unit
// only with the human's bit in its seenBy. The visibility bytes of the dark edges are read at
// x x 50 + y without testing the row, so rows -1 and 50 fall on the neighbouring columns' bytes
// and, at the map's two corners, on the bytes just outside the table in the same data segment.
#include "game/map/map_square_drawing.h"

#include <cstring>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_squares.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/map/map_tile_cache.h"
#include "game/map/map_tile_keys.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_main.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;
using game_words::word;

constexpr int16_t kSquare = 32, kMapRows = kGgMapHeight;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kFreeSlot = kGgFreeSlot;
constexpr uint16_t kOcean = kGgTerrainOcean;
constexpr uint16_t kImprovementCity = 0x01;
constexpr uint32_t kWindowDataClient = 4;
constexpr uint32_t kScreenFont = 16;  // the screen-text record's font number
constexpr uint16_t kLetterFont = 3, kPlainFont = 1;
constexpr int16_t kDomainAir = 1, kDomainSea = 2;
constexpr uint32_t kUnitTypeDomain = 2;

// Square pictures of g_mapSprites.
constexpr uint32_t kSpriteCity = 28, kSpriteFortified = 29, kSpriteImprovement8 = 29, kSpriteUnits = 64;
constexpr uint32_t kCitizenDisorder = 4;
constexpr uint32_t kCityImprovement8 = 0x80;
constexpr uint8_t kCityDisorder = 0x01;

// Unit status bits.
constexpr uint8_t kSentried = 0x01, kFortifying = 0x04, kFortified = 0x08, kWork = 0xC2;
constexpr uint8_t kLetterBit = 0x02, kIrrigateBit = 0x40, kMineBit = 0x80;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;
constexpr int16_t kSolidPen = 0, kPenWidth = 2, kTransparent = 1;
constexpr uint16_t kSizeFont = 8;

uint8_t byte_of(const GameGlobal& table, uint32_t i) { return gg_read8(table, i); }
uint16_t sprite(uint32_t i) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapSprites), 2u * i))); }
uint16_t key_colour() { return uint16_t{gg_read8(gg::g_shapeTransparentColor)}; }
int16_t dir_dx(uint32_t i) { return s16(gg_read16(gg::g_dirDX, i)); }
int16_t dir_dy(uint32_t i) { return s16(gg_read16(gg::g_dirDY, i)); }
bool monochrome() { return gg_word(gg::g_monochromeMode) != 0; }
uint16_t human() { return gg_word(gg::g_humanPlayer); }

int16_t unit_domain(uint16_t type) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + kUnitTypeDomain)));
}

void use_map_port_if_none(uint32_t from) {
  if (gg_read32(gg::g_currentGrPort) == 0) rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_mapOffscreenPort));
}

int16_t wrap(uint32_t from, int16_t x) { return s16(rt_call_caller_pops(WrapMapX, from, u16(x))); }

// The column and row of a square in the map view.
int16_t view_column(uint32_t from, int16_t x) { return wrap(from, s16(x - s16(gg_word(gg::g_mapViewLeft)))); }
int16_t view_row(int16_t y) { return s16(y - s16(gg_word(gg::g_mapViewTop))); }

void set_fore(uint32_t from, uint8_t colour) { rt_call_caller_pops(SetForeColor, from, uint16_t{colour}); }

bool scale_is_one(uint32_t from, uint16_t bp) {
  const FarPtr num = vm_stack_ptr(u16(bp - 10)), den = vm_stack_ptr(u16(bp - 12));
  rt_call_caller_pops(GetTileScale, from, num, den);
  return vm_read16(num) == vm_read16(den);
}

// A fresh 32 x 32 picture of the square from its key; the caller disposes of it.
uint16_t render(uint32_t from, uint32_t key, uint16_t x, uint16_t y) {
  const auto tile = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, uint16_t{32}, uint16_t{32}, uint16_t{0}));
  rt_call_caller_pops(RenderTileFromKey, from, tile, key, x, y);
  return tile;
}

void frame_black(uint16_t dc, FarPtr r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const uint16_t brush = CreateSolidBrush(kBlack);
  SetRect(r, left, top, right, bottom);
  FrameRect(dc, r, brush);
  DeleteObject(brush);
}

// The box of a city the human may see: black frame, the owner's colour inside, light and dark
// edges, the city picture, the size or the disorder picture, the frame of units inside and the
// mark of improvement 8.
void draw_city(uint32_t from, uint16_t bp, uint16_t city, int16_t x, int16_t y, int16_t px, int16_t py) {
  const CityRecord c = city_record(city);
  const FarPtr port = gg_read32(gg::g_currentGrPort);
  const uint16_t dc = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kDc)));
  const FarPtr r = vm_stack_ptr(u16(bp - 8));
  const uint8_t owner = c.owner();
  const uint8_t light = byte_of(gg::g_qorLightColor, owner), dark = byte_of(gg::g_qorDarkColor, owner);
  const uint16_t palette = gg_word(gg::g_hGodLogPalette);
  GlobalLock(palette);

  const uint16_t black = CreateSolidBrush(kBlack);
  set_fore(from, byte_of(gg::g_egaToSystemColor, 0));
  SetRect(r, px, py, s16(px + kSquare), s16(py + kSquare));
  FrameRect(dc, r, black);
  set_fore(from, monochrome() ? byte_of(gg::g_uiColors, 0) : light);
  DeleteObject(black);

  SetRect(r, s16(px + 3), s16(py + 3), s16(px + kSquare - 3), s16(py + kSquare - 3));
  const auto inside = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, uint16_t{26}, uint16_t{26}, uint16_t{0}));
  rt_call_caller_pops(ReplaceTileColor, from, inside, uint16_t{0}, uint16_t{light});
  rt_call_caller_pops(DrawTileOpaque, from, inside, port, u16(px + 3), u16(py + 3));
  rt_call_caller_pops(TileDispose, from, inside);

  const uint16_t white = CreatePen(kSolidPen, kPenWidth, kWhite);
  set_fore(from, monochrome() ? gg_read8(gg::g_monoDrawColor) : byte_of(gg::g_uiColors, 0));
  uint16_t previous = SelectObject(dc, white);
  MoveTo(dc, s16(px + 2), s16(py + 2));
  LineTo(dc, s16(px + 2), s16(py + 29));
  LineTo(dc, s16(px + 29), s16(py + 29));
  set_fore(from, monochrome() ? gg_read8(gg::g_monoDrawColor) : dark);
  SelectObject(dc, previous);
  DeleteObject(white);

  const uint32_t dark_rgb = rt_call_caller_pops(GetColorIndexRGB, from, uint16_t{dark});
  const uint16_t shade = CreatePen(kSolidPen, kPenWidth, dark_rgb);
  previous = SelectObject(dc, shade);
  LineTo(dc, s16(px + 29), s16(py + 2));
  LineTo(dc, s16(px + 2), s16(py + 2));
  SelectObject(dc, previous);
  DeleteObject(shade);
  GlobalUnlock(palette);

  const bool unscaled = scale_is_one(from, bp);
  if (!monochrome() || !unscaled)
    rt_call_caller_pops(DrawTile, from, sprite(kSpriteCity), port, u16(px + 2), u16(py + 2), key_colour());

  const uint8_t size = owner == human() ? c.size() : c.seen_size();
  const FarPtr text = gg_addr(gg::g_messageText), number = gg_addr(gg::g_numberTextBuffer);
  vm_write8(text, 0);
  rt_call_caller_pops(rt16::itoa, from, uint16_t{size}, number, uint16_t{10});
  rt16::rt_call_strcat(from, text, number);

  if (c.status() & kCityDisorder) {
    const uint16_t disorder = gg_read16(gg::g_citizenShapes, kCitizenDisorder);
    rt_call_caller_pops(DrawTile, from, disorder, port, u16(px + 10), u16(py + 4), key_colour());
  } else if (unscaled) {
    set_fore(from, byte_of(gg::g_egaToSystemColor, 0));
    SetBkMode(dc, kTransparent);
    rt_call_caller_pops(SetQorFont, from, kSizeFont);
    const uint16_t font = gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex));
    const uint16_t old_font = SelectObject(dc, font);
    const uint32_t old_colour = SetTextColor(dc, kBlack);
    const auto length = static_cast<int16_t>(rt_call_caller_pops(rt16::strlen, from, text));
    const auto width = static_cast<uint16_t>(GetTextExtent(dc, text, length));
    TextOut(dc, s16(px + kSquare / 2 - (width >> 1)), s16(py + 9), text, length);
    SetTextColor(dc, old_colour);
    SelectObject(dc, old_font);
  }

  const auto units = static_cast<uint16_t>(rt_call_caller_pops(FindUnitAtTile, from, u16(x), u16(y)));
  if (units != kNone || c.stored_unit(0) != kFreeSlot) {
    set_fore(from, gg_read8(gg::g_monoDrawColor));
    frame_black(dc, r, s16(px + 1), s16(py + 1), s16(px + kSquare - 1), s16(py + kSquare - 1));
  }
  if (c.improvements() & kCityImprovement8)
    rt_call_caller_pops(DrawTile, from, sprite(kSpriteImprovement8), port, u16(px + 2), u16(py + 2), key_colour());
}

// The sprite of a nation's unit type.
uint32_t unit_sprite_index(uint16_t nation, uint16_t type) { return kSpriteUnits + 32u * nation + type; }

// The letter of a unit's terrain work (status AND 0xC2 not 0); later rules override earlier ones.
char work_letter(uint8_t work, uint16_t type) {
  char letter = 0;
  if (work == kLetterBit) letter = 'R';
  if ((work & kIrrigateBit) && !(work & kMineBit)) letter = type == 0 ? 'I' : '?';
  if ((work & kMineBit) && (work & kLetterBit)) letter = 'P';
  if ((work & kMineBit) && (work & kIrrigateBit) && !(work & kLetterBit)) letter = 'F';
  if (work == kMineBit) letter = 'M';
  return letter;
}

}  // namespace

uint32_t RedrawMapSquare(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RedrawMapSquare), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RedrawMapSquare);
    rt_call_caller_pops(RestoreBlockXY, from, x, y);
    if (gg_word(gg::g_mapDrawMode) != 0) return;
    const auto unit = static_cast<uint16_t>(rt_call_caller_pops(FindUnitAtTile, from, x, y));
    if (unit == kNone) return;
    const uint16_t nation = gg_word(gg::g_foundUnitQor2);
    if (nation != human() && ((unit_record(nation, unit).seen_by() >> human()) & 1u) == 0) return;
    if ((rt_call_caller_pops(GetTileImprovements, from, x, y) & kImprovementCity) == 0)
      rt_call_caller_pops(DrawUnitStack, from, nation, unit);
  });
}

uint32_t RestoreBlockXY(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RestoreBlockXY), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RestoreBlockXY);
    const int16_t px = s16(view_column(from, s16(x)) * kSquare - s16(gg_word(gg::g_mapScrollX)));
    const int16_t py = s16(view_row(s16(y)) * kSquare - s16(gg_word(gg::g_mapScrollY)));
    return rt_set_ax(rt_call_caller_pops(DrawMapTile, kRestoreBlockDrawMapTileReturn, x, y, u16(px), u16(py)));
  });
}

uint32_t DrawMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t px_arg, uint16_t py_arg) {
  return fr_framed(VM_FN(DrawMapTile), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawMapTile);
    if (s16(y) < 0 || s16(y) >= kMapRows || vm_read16(gg_addr(gg::g_mapWindowPort)) == 0) return rt_set_ax(0);
    use_map_port_if_none(from);
    rt_call_caller_pops(SetGrPort, from, gg_read32(gg::g_currentGrPort));
    const FarPtr port = gg_read32(gg::g_currentGrPort);
    const int16_t px = s16(px_arg), py = s16(py_arg);

    const auto terrain = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
    const auto known = static_cast<uint16_t>(rt_call_caller_pops(GetKnownTileImprovements, from, x, y));
    const uint32_t key = rt_call_caller_pops(ComputeTileAppearanceKey, from, x, y);
    auto bitmap = static_cast<uint16_t>(rt_call_caller_pops(TileCacheLookup, kDrawMapTileLookupReturn, key, terrain));
    if (bitmap == 0) {
      const uint16_t tile = render(from, key, x, y);
      bitmap = static_cast<uint16_t>(rt_call_caller_pops(TileCacheInsert, kDrawMapTileInsertReturn, key, terrain, tile));
      rt_call_caller_pops(TileDispose, from, tile);
    }
    if (!scale_is_one(from, bp) && gg_word(gg::g_noPaletteDevice) != 0) {
      // Scaled without a palette: the picture is drawn from a fresh tile, not the cached bitmap.
      const uint16_t tile = render(from, key, x, y);
      rt_call_caller_pops(DrawTileOpaque, from, tile, port, px_arg, py_arg);
      rt_call_caller_pops(TileDispose, from, tile);
    } else {
      rt_call_caller_pops(PortTileBlt, from, bitmap, port, px_arg, py_arg);
    }

    if (gg_word(gg::g_cityScreenMapMode) == 0 && gg_word(gg::g_mapDrawMode) != 2) {
      for (uint32_t i = 1; i <= 7; i += 2) {
        const int16_t nx = wrap(from, s16(s16(x) + dir_dx(i))), ny = s16(s16(y) + dir_dy(i));
        const FarPtr visibility = gg_addr(gg::g_tileVisibility);
        const FarPtr seen = vm_far(vm_sel(visibility), u16(vm_off(visibility) + nx * kMapRows + ny));
        if (((vm_read8(seen) >> human()) & 1u) == 0)
          rt_call_caller_pops(DrawTile, from, gg_read16(gg::g_unexploredEdgeShapes, (i - 1) / 2), port, px_arg, py_arg,
                              key_colour());
      }
    }

    if ((known & kImprovementCity) && gg_word(gg::g_mapDrawMode) == 0) {
      const auto city = static_cast<uint16_t>(rt_call_caller_pops(FindCityAt, from, x, y));
      if (city != kNone && (city_record(city).owner() == human() || city_record(city).seen_size() != 0))
        draw_city(from, bp, city, s16(x), s16(y), px, py);
    }

    if (gg_word(gg::g_autoFlushToWindow) != 0) {
      const FarPtr window = gg_addr(gg::g_mapWindowPort);
      const auto data = static_cast<uint16_t>(rt_call_caller_pops(GetWindowDataHandle, from, window));
      const FarPtr record = GlobalLock(data);
      const FarPtr r = vm_stack_ptr(u16(bp - 8));
      SetRect(r, px, py, s16(px + kSquare), s16(py + kSquare));
      rt_call_caller_pops(SectRect, from, r, vm_far_add(record, kWindowDataClient), r);
      rt_call_caller_pops(DrawCityLabels, from, r);
      rt_call_caller_pops(CopyPortToWindow, 0x11100D9Au, port, window, r, r);  // its own return address
      GlobalUnlock(data);
    }
    return rt_set_ax(1);
  });
}

uint32_t DrawUnitStack(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(DrawUnitStack), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawUnitStack);
    use_map_port_if_none(from);
    const UnitRecord u = unit_record(nation, unit);
    const uint16_t terrain = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, u.x(), u.y()));
    if (terrain != kOcean || u.next_in_stack() == kFreeSlot || unit_domain(u.type()) == kDomainSea) {
      const auto best = static_cast<uint16_t>(rt_call_caller_pops(FindBestDefenderInStack, from, nation, unit));
      rt_call_caller_pops(DrawUnit, from, nation, best);
      return;
    }
    // At sea the ship that carries the stack stands for it. A ring is at most a nation's 128 slots
    // long, so a broken one cannot hold the walk.
    uint16_t at = u.next_in_stack();
    for (uint32_t steps = 0; at != unit && at != kFreeSlot && steps < 128; ++steps) {
      const UnitRecord other = unit_record(nation, at);
      if (unit_domain(other.type()) == kDomainSea) {
        rt_call_caller_pops(DrawUnit, from, nation, at);
        return;
      }
      at = other.next_in_stack();
    }
    rt_call_caller_pops(DrawUnit, from, nation, unit);
  });
}

uint32_t DrawUnit(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(DrawUnit), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawUnit);
    use_map_port_if_none(from);
    const UnitRecord u = unit_record(nation, unit);
    const int16_t column = view_column(from, s16(u.x())), row = view_row(s16(u.y()));
    const int16_t px = s16(column * kSquare - s16(gg_word(gg::g_mapScrollX)));
    const int16_t py = s16(row * kSquare - s16(gg_word(gg::g_mapScrollY)));
    const uint32_t on_screen =
        rt_call_caller_pops(IsRectOnMapScreen, from, u16(px), u16(py), u16(kSquare), u16(kSquare)) & 0xFFu;
    if (on_screen == 0) return rt_set_ax(0);
    if ((u.status() & kSentried) && unit_domain(u.type()) != kDomainSea &&
        rt_call_caller_pops(GetTerrainType, from, u.x(), u.y()) == kOcean)
      return rt_set_ax(0);  // carried by a ship, which is drawn instead
    if (u.next_in_stack() != kFreeSlot)
      rt_call_caller_pops(DrawTile, from, sprite(unit_sprite_index(nation, u.type())), gg_read32(gg::g_currentGrPort),
                          u16(px + 2), u16(py + 2), key_colour());
    rt_call_caller_pops(DrawUnitAt, from, nation, unit, u16(200 + 16 * column), u16(8 + 16 * row));
    return rt_set_ax(1);
  });
}

uint32_t DrawUnitAt(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t lx, uint16_t ly) {
  return fr_framed(VM_FN(DrawUnitAt), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawUnitAt);
    use_map_port_if_none(from);
    const uint16_t kept_flush = gg_word(gg::g_autoFlushToWindow);
    gg_set_word(gg::g_autoFlushToWindow, 0);
    const UnitRecord u = unit_record(nation, unit);
    const uint8_t status = u.status();
    const uint32_t s = unit_sprite_index(nation, u.type());

    if (status & kSentried) {
      // Sentries in greys: the nation's two colours become the EGA greys in a copy of the figure.
      const uint16_t figure = sprite(s);
      // A figure that is not there (no sprites loaded) gives an empty copy, not a read through null.
      uint16_t width = 0, height = 0;
      if (const FarPtr record = GlobalLock(figure); record != 0) {
        width = static_cast<uint16_t>(vm_read16(vm_far_add(record, tile_record::kWidth)));
        height = static_cast<uint16_t>(vm_read16(vm_far_add(record, tile_record::kHeight)));
        GlobalUnlock(figure);
      }
      const auto copy = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, width, height, uint16_t{0}));
      rt_call_caller_pops(CopyTile, from, figure, copy);
      const auto nearest = [](uint32_t ega) { return uint16_t{gg_read8(gg::g_egaNearestColors, ega)}; };
      rt_call_caller_pops(ReplaceTileColor, from, copy, uint16_t{gg_read8(gg::g_qorDarkColor, nation)}, nearest(8));
      rt_call_caller_pops(ReplaceTileColor, from, copy, uint16_t{gg_read8(gg::g_qorLightColor, nation)}, nearest(7));
      rt_call_caller_pops(ReplaceTileColor, from, copy, nearest(15), nearest(15));
      rt_call_caller_pops(DrawShapeAndFlush, from, gg_read32(gg::g_pScreenPort), lx, ly, copy);
      rt_call_caller_pops(TileDispose, from, copy);
    } else {
      rt_call_caller_pops(DrawMapSprite, from, u16(s), lx, ly);
    }

    // The figure's outline in the port, for the work frame.
    const FarPtr px = vm_stack_ptr(u16(bp - 2)), py = vm_stack_ptr(u16(bp - 4)), r = vm_stack_ptr(u16(bp - 12));
    vm_write16(px, lx);
    vm_write16(py, ly);
    rt_call_caller_pops(MapLogicalPointToPort, from, px, py);
    rt_call_caller_pops(GetTileOpaqueBounds, from, sprite(s), r, key_colour());
    OffsetRect(r, word(px), word(py));

    const FarPtr screen = gg_read32(gg::g_pScreenPort);
    vm_write16(vm_far_add(screen, kScreenFont), kLetterFont);
    const uint16_t colour = nation == 1 ? 11 : 15;
    const uint16_t mark_x = u16(s16(lx) + 4), mark_y = u16(s16(ly) + 7);
    if (status & kFortified)
      rt_call_caller_pops(DrawMapSprite, from, u16(kSpriteFortified), lx, ly);
    else if (status & kFortifying)
      rt_call_caller_pops(DrawShadowedScreenText, from, gg_addr(gg::g_szFortifyLetter), mark_x, mark_y, colour);
    if (nation == human() && u.goto_x() != kFreeSlot)
      rt_call_caller_pops(DrawShadowedScreenText, from, gg_addr(gg::g_szGotoLetter), mark_x, mark_y, colour);
    if ((status & kWork) != 0 && unit_domain(u.type()) != kDomainAir) {
      const FarPtr text = gg_addr(gg::g_messageText);
      vm_write8(text, static_cast<uint8_t>(work_letter(status & kWork, u.type())));
      vm_write8(vm_far_add(text, 1), 0);
      rt_call_caller_pops(DrawShadowedScreenText, from, text, mark_x, mark_y, colour);
      set_fore(from, gg_read8(gg::g_egaToSystemColor, 7));
      const uint16_t grey = CreateSolidBrush(kGrey);
      FrameRect(static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_currentGrPort), gr_port::kDc))), r, grey);
      DeleteObject(grey);
    }

    gg_set_word(gg::g_autoFlushToWindow, kept_flush);
    if (kept_flush != 0) rt_call_caller_pops(FlushSquareToWindow, from, lx, ly);
    vm_write16(vm_far_add(screen, kScreenFont), kPlainFont);
  });
}
