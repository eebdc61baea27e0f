// STAND-IN(game): ShowTextDialog, DrawShapeAndFlush, RedrawMapSquare, DrawUnit, SetQorFont,
// DrawTileOpaque, DrawTile and RestoreMapAfterDialog until the map's dialog, drawing and tile segments arrive; they keep a note of each
// call instead of showing or drawing. The map windows' procedures, the control classes and
// CenterRectInRect likewise, with their least working bodies; MapLogicalPointToPort and
// DrawAxisAlignedLine already work as the map display's will, for the screen text.
#include "game/map/map_standins.h"

#include <utility>

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/shell/shell_hooks.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

MapStandinNotes map_standin_notes;

uint32_t ShowTextDialog(uint32_t ret, FarPtr text, uint16_t x, uint16_t y) {
  MapStandinNotes& n = map_standin_notes;
  ++n.text_dialogs;
  n.text = text;
  char copy[1024];
  vm_read_string(text, copy, sizeof copy);
  n.text_copy = copy;
  n.text_x = static_cast<int16_t>(x);
  n.text_y = static_cast<int16_t>(y);
  return rt_set_ax(0);
}

uint32_t DrawShapeAndFlush(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t shape) {
  MapStandinNotes& n = map_standin_notes;
  ++n.shapes;
  n.shape_port = port;
  n.shape_x = static_cast<int16_t>(x);
  n.shape_y = static_cast<int16_t>(y);
  n.shape = shape;
  return vm_regs.ax;
}

uint32_t RedrawMapSquare(uint32_t ret, uint16_t x, uint16_t y) {
  map_standin_notes.redrawn.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return vm_regs.ax;
}

uint32_t DrawUnit(uint32_t ret, uint16_t nation, uint16_t unit) {
  map_standin_notes.drawn_units.emplace_back(nation, unit);
  return rt_set_ax(1);
}

uint32_t SetQorFont(uint32_t ret, uint16_t font) {
  gg_write16(gg::g_currentFontIndex, 0, font);
  return vm_regs.ax;
}

uint32_t DrawTileOpaque(uint32_t ret, uint16_t shape, FarPtr port, uint16_t x, uint16_t y) {
  MapStandinNotes& n = map_standin_notes;
  ++n.opaque_tiles;
  n.opaque_port = port;
  n.opaque_x = static_cast<int16_t>(x);
  n.opaque_y = static_cast<int16_t>(y);
  n.opaque_shape = shape;
  return vm_regs.ax;
}

uint32_t DrawTile(uint32_t ret, uint16_t shape, FarPtr port, uint16_t x, uint16_t y, uint16_t transparent) {
  return fr_framed(VM_FN(DrawTile), ret, [&](uint16_t) {
    map_standin_notes.tiles.push_back(
        MapStandinNotes::Tile{shape, port, static_cast<int16_t>(x), static_cast<int16_t>(y), transparent});
  });
}

uint32_t RestoreMapAfterDialog(uint32_t ret, FarPtr window_port) {
  return fr_framed(VM_FN(RestoreMapAfterDialog), ret,
                   [&](uint16_t) { map_standin_notes.map_restores.push_back(window_port); });
}

namespace {

constexpr int16_t kStatusWidth = 200, kMapTop = 8;

// Logical units to a dialog's pixels: x 160 / 100 in 32 bits, truncated toward zero.
int16_t scale_logical(int16_t v) { return static_cast<int16_t>(int32_t{v} * 160 / 100); }
int16_t sword(FarPtr p) { return static_cast<int16_t>(vm_read16(p)); }

}  // namespace

uint32_t MapLogicalPointToPort(uint32_t ret, FarPtr x, FarPtr y) {
  return fr_framed(VM_FN(MapLogicalPointToPort), ret, [&](uint16_t) {
    const int16_t vx = sword(x), vy = sword(y);
    auto to_map = [&] {
      vm_write16(y, static_cast<uint16_t>(2 * (vy - kMapTop) - static_cast<int16_t>(gg_read16(gg::g_mapScrollY))));
      vm_write16(x, static_cast<uint16_t>(2 * (vx - kStatusWidth) - static_cast<int16_t>(gg_read16(gg::g_mapScrollX))));
    };
    if (const FarPtr dialog = gg_read32(gg::g_currentDialogPort); dialog != 0) {
      if (gg_read16(gg::g_cityTileDrawMode) != 0) {
        to_map();
      } else {
        vm_write16(y, static_cast<uint16_t>(scale_logical(vy)));
        vm_write16(x, static_cast<uint16_t>(scale_logical(vx)));
      }
      gg_write32(gg::g_curWindowPort, 0, dialog);
      gg_write32(gg::g_currentGrPort, 0, gg_read32(gg::g_lastNonMainGrPort));
      return rt_set_ax(3);
    }
    if (vx >= 0 && vx < kStatusWidth) {
      gg_write32(gg::g_curWindowPort, 0, gg_addr(gg::g_statusWindowPort));
      return rt_set_ax(1);
    }
    if (vy < kMapTop || vx < kStatusWidth) return rt_set_ax(0);
    to_map();
    rt_call_caller_pops(SetGrPort, VM_FROM(MapLogicalPointToPort), gg_addr(gg::g_mapOffscreenPort));
    gg_write32(gg::g_curWindowPort, 0, gg_addr(gg::g_mapWindowPort));
    return rt_set_ax(2);
  });
}

uint32_t DrawAxisAlignedLine(uint32_t ret, FarPtr port, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                             uint16_t colour) {
  return fr_framed(VM_FN(DrawAxisAlignedLine), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawAxisAlignedLine);
    if (x1 != x2 && y1 != y2) return;
    auto left = static_cast<int16_t>(x1), right = static_cast<int16_t>(x2);
    if (left > right) std::swap(left, right);
    const auto width = static_cast<int16_t>(right - left + 1);
    const auto height = static_cast<int16_t>(static_cast<int16_t>(y2) - static_cast<int16_t>(y1) + 1);
    // The point in the frame, as the mapping rewrites it in place; then the pixel rectangle.
    const FarPtr point = vm_stack_ptr(static_cast<uint16_t>(bp - 4));
    const FarPtr rect = vm_stack_ptr(static_cast<uint16_t>(bp - 12));
    vm_write16(point, static_cast<uint16_t>(left));
    vm_write16(vm_far_add(point, 2), y1);
    const uint32_t mode = rt_call_caller_pops(MapLogicalPointToPort, from, point, vm_far_add(point, 2)) & 0xFFu;
    if (mode == 0) return;
    const int16_t x = sword(point), y = sword(vm_far_add(point, 2));
    rt_call_caller_pops(SetForeColor, from, static_cast<uint16_t>(vm_read8(vm_far_add(gg_addr(gg::g_egaToSystemColor), colour))));
    const auto far_x = static_cast<int16_t>(x + (mode == 2 ? 2 * width : scale_logical(width)));
    const auto far_y = static_cast<int16_t>(y + (mode == 2 ? 2 * height : scale_logical(height)));
    if (far_x <= x || far_y <= y) return;
    SetRect(rect, x, y, far_x, far_y);
    const FarPtr graf = gg_read32(gg::g_graf);
    FillRect(static_cast<uint16_t>(vm_read16(vm_far_add(graf, 2))), rect, gg_read16(gg::g_hCurrentBrush));
  });
}

namespace {

constexpr uint16_t kCommandEndGame = 114, kCommandQuit = 115;
constexpr uint16_t kQuitKey = 369;
constexpr uint16_t kWindowProcArgBytes = 10;

}  // namespace

uint32_t TranslateNavKeyToDigit(uint32_t ret, uint16_t key) {
  struct Nav {
    uint16_t key;
    char digit;
  };
  static constexpr Nav kNav[] = {{kVkPrior, '9'}, {kVkNext, '3'}, {kVkEnd, '1'},   {kVkHome, '7'},
                                 {kVkLeft, '4'},  {kVkUp, '8'},   {kVkRight, '6'}, {kVkDown, '2'}};
  for (const Nav& n : kNav)
    if (n.key == key) {
      vm_set_al(static_cast<uint8_t>(n.digit));
      return vm_regs.ax;
    }
  vm_set_al(0);
  return vm_regs.ax;
}

uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam) {
  MapStandinNotes& n = map_standin_notes;
  n.menu_commands.push_back(id);
  if (n.map_proc_depth != 0) ++n.commands_in_map_proc;
  if (id != kCommandEndGame && id != kCommandQuit) return rt_set_ax(0);
  gg_set_word(gg::g_quitRequested, id == kCommandEndGame ? 2 : 1);
  rt_call_caller_pops(EnqueueKey, ret, kQuitKey);
  return rt_set_ax(1);
}

uint32_t WdwMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  map_standin_notes.map_proc_messages.push_back(msg);
  ++map_standin_notes.map_proc_depth;
  uint32_t result = 0;
  if (msg == kW16WmCommand) {
    gg_set_word(gg::g_pendingCommand, 1);
    gg_set_word(gg::g_pendingCommandId, wparam);
    gg_write32(gg::g_pendingCommandLParam, 0, lparam);
    gg_set_word(gg::g_pendingCommandHwnd, window);
  } else if (msg == kWmClose) {
    result = SendMessage(window, kW16WmCommand, kCommandQuit, 0);
  } else if (msg == kWmDestroy) {
    PostQuitMessage(0);
  } else {
    result = DefWindowProc(window, msg, wparam, lparam);
  }
  --map_standin_notes.map_proc_depth;
  vm_sp_add(kWindowProcArgBytes);
  return rt_set_dx_ax(result);
}

namespace {

uint32_t answer_by_default(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
  vm_sp_add(kWindowProcArgBytes);
  return rt_set_dx_ax(result);
}

}  // namespace

uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return answer_by_default(window, msg, wparam, lparam);
}

uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return answer_by_default(window, msg, wparam, lparam);
}

void map_install_window_procs() {
  game_routines.window_procs[kGameWdwMapProc] = WdwMapProc;
  game_routines.window_procs[kGameWdwSmMapProc] = WdwSmMapProc;
  game_routines.window_procs[kGameWdwStatusProc] = WdwStatusProc;
}

uint32_t RegisterRandomControlClasses(uint32_t ret, uint16_t instance) { return vm_regs.ax; }

uint32_t CenterRectInRect(uint32_t ret, FarPtr outer, FarPtr inner) {
  auto word = [](FarPtr rect, uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far_add(rect, 2 * i))); };
  const int16_t width = static_cast<int16_t>(word(inner, 2) - word(inner, 0));
  const int16_t height = static_cast<int16_t>(word(inner, 3) - word(inner, 1));
  const auto left = static_cast<int16_t>(static_cast<int16_t>(word(outer, 0) + word(outer, 2) - width) >> 1);
  const auto top = static_cast<int16_t>(static_cast<int16_t>(word(outer, 1) + word(outer, 3) - height) >> 1);
  const int16_t out[4] = {left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
  for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(inner, 2 * i), static_cast<uint16_t>(out[i]));
  return vm_regs.ax;
}
