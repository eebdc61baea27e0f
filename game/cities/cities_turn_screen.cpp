// Code segment 1030, ProcessCity's own steps of the city screen: the set-up that opens the screen
// over the map window (menus, the dialog and its procedure, the two ports, the brush, the buttons,
// the map state), the city map with its radius squares, the frames round the squares another city
// works, the production menu item, and the tear-down that gives the map window back. A radius
// square's knowledge is read at its wrapped column, as the map draws it, and a row off the map is
// never known, so no square past the map's edge reads outside the visibility layer.
#include <string>

#include "game/cities/cities_panels.h"
#include "game/cities/cities_screen.h"
#include "game/cities/cities_turn_frame.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_small_map.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_unit_panel.h"
#include "machine/runtime/rt_call.h"
#include "w16/w16_imports.h"

namespace city_turn_frame {

namespace {

// The call of GR_DialogOpen that the presentations watch returns here.
constexpr uint32_t kOpenCallReturn = 0x103000F8;
// The two port opens' own call places: the DOS city screen tells the city's ports apart by them.
constexpr uint32_t kTurnScreenPortReturn = 0x103001A0, kTurnOverlayPortReturn = 0x103001C8;
constexpr FarPtr kWndProcAddress = 0x10309C17;
constexpr uint16_t kTemplate = 148, kOpenFlags = 65;
constexpr int16_t kGwlWndProc = -4;
constexpr int16_t kWidth = 512, kHeight = 320;
constexpr uint16_t kTransparent = 245;
constexpr uint16_t kMoveableZeroed = 0x42;
constexpr uint16_t kCityGroup = 701;
constexpr uint16_t kMenuGroupsClosed[] = {101, 201, 301, 401, 501};
constexpr uint16_t kDefaultsGroup = 601, kLastGroup = 801, kGreyedGroup = 301;
constexpr uint16_t kProductionItem = 703, kByCommand = 0, kProductionNames = 136;
constexpr uint16_t kUnitName = 10, kImprovementName = 8, kWonderName = 9;
constexpr int16_t kCellLeft = 214, kCellTop = 44, kCellSide = 24, kFrameSide = 25;
constexpr uint32_t kFrameColourEga = 4;
constexpr uint16_t kButtonPlainWords[] = {0, 0, 1, 2048, 1};
constexpr uint16_t kMapColumns = 80, kMapRows = 50;

struct Button {
  uint16_t id;
  int16_t left, top, right, bottom;
};
// Created in this order; the tear-down destroys 151, 152, 150.
constexpr Button kButtons[] = {{152, 340, 149, 425, 164}, {151, 426, 149, 510, 164}, {150, 211, 166, 246, 185}};
constexpr uint16_t kDestroyOrder[] = {1, 0, 2};

FarPtr rect_of(const CityTurn& t) { return t.at(kFrameRect); }
FarPtr dialog_of(const CityTurn& t) { return vm_read32(t.at(kFrameDialog)); }
uint16_t window_of(FarPtr dialog) { return vm_read16(dialog); }
uint16_t port_dc(const GameGlobal& port) { return vm_read16(vm_far_add(gg_addr(port), gr_port::kDc)); }
uint16_t map_window() { return vm_read16(gg_addr(gg::g_mapWindowPort)); }

FarPtr whole_screen(const CityTurn& t) {
  const FarPtr r = rect_of(t);
  SetRect(r, 0, 0, kWidth, kHeight);
  return r;
}

// Whether the human knows the square as the map shows it: the column wrapped, rows off the map
// unknown.
bool human_knows(int16_t x, int16_t y) {
  if (y < 0 || y >= static_cast<int16_t>(kMapRows)) return false;
  const int32_t column = ((x % kMapColumns) + kMapColumns) % kMapColumns;
  const uint16_t human = gg_read16(gg::g_humanPlayer);
  return (gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(column * kMapRows + y)) >> human & 1u) != 0;
}

// Radius square k's place, and whether the screen shows it (a human city's unknown squares not).
struct RadiusSquare {
  int16_t dx, dy, x, y;
};
RadiusSquare radius_square(const CityTurn& t, uint32_t k) {
  const int16_t dx = s16(gg_read16(gg::g_cityRadiusDX, k)), dy = s16(gg_read16(gg::g_cityRadiusDY, k));
  return {dx, dy, s16(t.x() + dx), s16(t.y() + dy)};
}
bool hidden_from_human(const CityTurn& t, const RadiusSquare& s) {
  return t.human_owner() && !human_knows(s.x, s.y);
}
bool foreign_units_on(const CityTurn& t, const RadiusSquare& s) {
  const int16_t there = s16(rt_call_caller_pops(GetTileUnitQor, t.from, u16(s.x), u16(s.y)));
  return there != -1 && there != t.owner();
}

}  // namespace

int16_t open_city_screen(const CityTurn& t) {
  const uint32_t from = t.from;
  rt_call_caller_pops(EnableMenuGroup, from, kCityGroup, u16(t.human_owner() ? 1 : 0));
  for (const uint16_t group : kMenuGroupsClosed) rt_call_caller_pops(EnableMenuGroup, from, group, uint16_t{0});
  rt_call_caller_pops(EnableMenuGroup, from, kDefaultsGroup, uint16_t{1});
  rt_call_caller_pops(EnableMenuGroup, from, kLastGroup, uint16_t{0});
  gg_set_word(gg::g_cityScreenActive, 1);
  gg_set_word(gg::g_mapWindowLocked, 1);
  gg_set_word(gg::g_mapResizePending, 0);

  const uint16_t opened =
      u16(rt_call_caller_pops(GR_DialogOpen, kOpenCallReturn, kTemplate, kOpenFlags, t.at(kFrameDialog)) & 0xFFu);
  if (opened != 0) return s16(opened);
  const FarPtr dialog = dialog_of(t);
  const FarPtr proc = MakeProcInstance(kWndProcAddress, gg_word(gg::g_hInstance));
  vm_write32(t.at(kFrameProcInstance), proc);
  vm_write32(t.at(kFrameOldProc),
             static_cast<uint32_t>(SetWindowLong(window_of(dialog), kGwlWndProc, static_cast<int32_t>(proc))));
  gg_write32(gg::g_cityScreenWindow, 0, dialog);
  t.set(kFrameBrush, s16(rt_call_caller_pops(CreateBrushForColorIndex, from, u16(gg_read8(gg::g_panelFillColor)))));

  const FarPtr r = whole_screen(t);
  const uint16_t colours = u16(rt_call_caller_pops(GetWindowPortColorTable, from, dialog));
  rt_call_caller_pops(GR_PortOpen, kTurnScreenPortReturn, gg_addr(gg::g_cityScreenPort), r, colours, uint32_t{0});
  rt_call_caller_pops(GR_PortOpen, kTurnOverlayPortReturn, gg_addr(gg::g_cityOverlayPort), r, colours, uint32_t{0});
  const FarPtr overlay_pixels = vm_far_add(gg_addr(gg::g_cityOverlayPort), gr_port::kPixels);
  if (vm_read16(overlay_pixels) != 0) GlobalFree(vm_read16(overlay_pixels));
  const uint32_t bytes = static_cast<uint32_t>(s16(vm_read16(vm_far_add(r, 4)))) *
                         static_cast<uint32_t>(s16(vm_read16(vm_far_add(r, 6))));
  vm_write16(overlay_pixels, GlobalAlloc(kMoveableZeroed, bytes));

  rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_cityScreenPort));
  FillRect(port_dc(gg::g_cityScreenPort), r, u16(t.get(kFrameBrush)));
  rt_call_caller_pops(RawPortFillColor, from, gg_addr(gg::g_cityOverlayPort), r, kTransparent);
  gg_write32(gg::g_lastNonMainGrPort, 0, gg_addr(gg::g_cityScreenPort));

  t.set(kFrameSavedScrollX, word_at(gg::g_mapScrollX));
  t.set(kFrameSavedScrollY, word_at(gg::g_mapScrollY));
  gg_set_word(gg::g_mapScrollX, 0);
  gg_set_word(gg::g_mapScrollY, 0);
  gg_set_word(gg::g_autoFlushToWindow, 0);
  gg_set_word(gg::g_cityScreenMapMode, 1);

  for (uint32_t b = 0; b < 3; ++b) {
    const Button& k = kButtons[b];
    SetRect(r, k.left, k.top, k.right, k.bottom);
    const uint16_t button = u16(rt_call_caller_pops(
        CreateOwnerDrawButton, from, dialog, r, gg_byte_addr(gg::g_strCityButtonCaptions, b), k.id,
        kButtonPlainWords[0], kButtonPlainWords[1], kButtonPlainWords[2], kButtonPlainWords[3], kButtonPlainWords[4]));
    vm_write16(vm_far_add(t.at(kFrameButtons), 2 * b), button);
  }
  rt_call_caller_pops(FlushInputEvents, from);
  start_city_screen_input(t);
  return 0;
}

void draw_city_map(const CityTurn& t) {
  const uint32_t from = t.from;
  rt_call_caller_pops(RawPortFillColor, from, gg_addr(gg::g_cityOverlayPort), whole_screen(t), kTransparent);
  rt_call_caller_pops(DrawCityPanelBox, from, gg_addr(gg::g_cityScreenPort), uint16_t{213}, uint16_t{43},
                      uint16_t{335}, uint16_t{165});
  gg_set_word(gg::g_mapViewLeft, u16(t.x() - 2));
  gg_set_word(gg::g_mapViewTop, u16(t.y() - 2));
  // The map squares are drawn at their view places before they go to their cells: that corner of
  // the current port starts from the background.
  const FarPtr r = rect_of(t);
  SetRect(r, 0, 0, 160, 160);
  const FarPtr current = gg_read32(gg::g_currentGrPort);
  FillRect(vm_read16(vm_far_add(current, gr_port::kDc)), r, u16(t.get(kFrameBrush)));
  rt_call_caller_pops(DrawCityMapTile, from, u16(t.x()), u16(t.y()), uint16_t{0});
  gg_set_word(gg::g_cityTileDrawMode, 1);
  for (uint32_t k = 0; k < gg_read16(gg::g_cityRadiusSquareCount); ++k) {
    const RadiusSquare s = radius_square(t, k);
    if (hidden_from_human(t, s)) continue;
    const uint16_t flag = foreign_units_on(t, s) ? 1 : 0;
    rt_call_caller_pops(DrawCityMapTile, from, u16(s.x), u16(s.y), flag);
  }
  gg_set_word(gg::g_cityTileDrawMode, 0);
}

void frame_taken_squares(const CityTurn& t) {
  const uint32_t from = t.from;
  const FarPtr r = rect_of(t);
  for (uint32_t k = 0; k < gg_read16(gg::g_cityRadiusSquareCount); ++k) {
    const RadiusSquare s = radius_square(t, k);
    if (hidden_from_human(t, s) || foreign_units_on(t, s)) continue;
    if (!t.taken(grid_cell(s.dx, s.dy))) continue;
    const uint16_t colour = gg_word(gg::g_monochromeMode) != 0 ? gg_read8(gg::g_monoDrawColor)
                                                              : gg_read8(gg::g_egaToSystemColor, kFrameColourEga);
    rt_call_caller_pops(SetForeColor, from, colour);
    SetRect(r, 0, 0, kFrameSide, kFrameSide);
    OffsetRect(r, s16((s.x - word_at(gg::g_mapViewLeft)) * kCellSide + kCellLeft),
               s16((s.y - word_at(gg::g_mapViewTop)) * kCellSide + kCellTop));
    const uint16_t dc = port_dc(gg::g_cityScreenPort);
    FrameRect(dc, r, gg_word(gg::g_hCurrentBrush));
    InflateRect(r, 1, 1);
    FrameRect(dc, r, gg_word(gg::g_hCurrentBrush));
    InflateRect(r, -1, -1);
  }
}

void name_production_menu_item(const CityTurn& t) {
  const int8_t p = t.rec.production_code();
  const uint16_t n = p >= 0 ? kUnitName : p >= -24 ? kImprovementName : kWonderName;
  const uint16_t menu = GetMenu(map_window());
  if (menu == 0) return;
  // The kind's name comes from the player's string list: the copy keeps to the buffer.
  const FarPtr text = t.at(kFrameMenuText);
  const FarPtr name = rt_call_caller_pops(GetIndCString, t.from, kProductionNames, n);
  uint32_t length = 0;
  for (const FarPtr piece : {name, gg_addr(gg::g_strProductionMenuSuffix)})
    for (uint32_t i = 0; piece != 0 && length + 1 < kMenuTextBytes; ++i, ++length) {
      const uint8_t c = vm_read8(vm_far_add(piece, i));
      if (c == 0) break;
      vm_write8(vm_far_add(text, length), c);
    }
  vm_write8(vm_far_add(text, length), 0);
  ModifyMenu(menu, kProductionItem, kByCommand, kProductionItem, text);
}

void close_city_screen(const CityTurn& t) {
  const uint32_t from = t.from;
  DeleteObject(u16(t.get(kFrameBrush)));
  const FarPtr dialog = dialog_of(t);
  SetWindowLong(window_of(dialog), kGwlWndProc, static_cast<int32_t>(vm_read32(t.at(kFrameOldProc))));
  FreeProcInstance(vm_read32(t.at(kFrameProcInstance)));
  rt_call_caller_pops(EnableMenuGroup, from, kCityGroup, uint16_t{0});
  for (const uint16_t group : kMenuGroupsClosed)
    if (group != kGreyedGroup) rt_call_caller_pops(EnableMenuGroup, from, group, uint16_t{1});
  rt_call_caller_pops(EnableMenuGroup, from, kDefaultsGroup, uint16_t{1});
  rt_call_caller_pops(EnableMenuGroup, from, kLastGroup, uint16_t{1});
  gg_set_word(gg::g_cityScreenActive, 0);
  gg_set_word(gg::g_mapScrollX, u16(t.get(kFrameSavedScrollX)));
  gg_set_word(gg::g_mapScrollY, u16(t.get(kFrameSavedScrollY)));
  gg_set_word(gg::g_autoFlushToWindow, 1);
  gg_set_word(gg::g_cityScreenMapMode, 0);
  for (const uint16_t b : kDestroyOrder)
    rt_call_caller_pops(DestroyButtonWindow, from, vm_read16(vm_far_add(t.at(kFrameButtons), 2u * b)));
  rt_call_caller_pops(GR_DialogClose, from, dialog);
  rt_call_caller_pops(GR_PortClose, from, gg_addr(gg::g_cityScreenPort));
  rt_call_caller_pops(GR_PortClose, from, gg_addr(gg::g_cityOverlayPort));
  gg_set_word(gg::g_mapWindowLocked, 0);
  if (gg_word(gg::g_mapResizePending) != 0) {
    const FarPtr m = gg_addr(gg::g_deferredMapSizeMsg);
    SendMessage(vm_read16(m), vm_read16(vm_far_add(m, 2)), vm_read16(vm_far_add(m, 4)), vm_read32(vm_far_add(m, 6)));
  }
  gg_set_word(gg::g_mapViewerQorMask, u16(1u << gg_read16(gg::g_humanPlayer)));
  rt_call_caller_pops(SetMapViewOrigin, from, u16(t.get(kFrameViewLeft)), u16(t.get(kFrameViewTop)));
  // A size change that waited redraws the map window itself when it arrives.
  if (gg_word(gg::g_mapResizePending) == 0) {
    rt_call_caller_pops(RedrawMapWindow, from, gg_addr(gg::g_mapWindowPort), uint16_t{0});
    rt_call_caller_pops(DrawSmTiles, from, gg_addr(gg::g_worldMapWindowPort));
  }
  gg_set_word(gg::g_mapResizePending, 0);
}

}  // namespace city_turn_frame
