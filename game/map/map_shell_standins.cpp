// STAND-IN(game): the map room's routines that the shell's start and end call, until the map's
// segments arrive; the three window openers give the game real windows so the shell can run.
#include "game/map/map_shell_standins.h"

#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kDataBlockBytes = 32, kDataBlockRect = 20;
constexpr uint32_t kPortDc = 2, kPortPalette = 6, kPortRect = 10;
constexpr int16_t kSmallestMap = 160, kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kStyleOverlappedWindow = 0x00CF0000, kStylePopup = 0x80000000, kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleVisible = 0x10000000;

struct GameWindow {
  const GameGlobal& port;
  const GameGlobal& data;
  const GameGlobal& placement;  // its rectangle in g_preferences
  uint32_t placement_byte;
  uint32_t style;
};

// The class name: the map window's through g_lpszMainWndClass, the tool windows' in the data.
FarPtr class_name(const GameGlobal& port) {
  if (&port == &gg::g_mapWindowPort) return gg_read32(gg::g_lpszMainWndClass);
  return gg_addr(&port == &gg::g_worldMapWindowPort ? gg::g_strWdwSmMapClass : gg::g_strWdwStatusClass);
}

void open_window(const GameWindow& w) {
  int16_t r[4];
  for (uint32_t i = 0; i < 4; ++i)
    r[i] = static_cast<int16_t>(vm_read16(gg_byte_addr(w.placement, w.placement_byte + 2 * i)));
  if (&w.port == &gg::g_mapWindowPort && (r[2] - r[0] < kSmallestMap || r[3] - r[1] < kSmallestMap)) {
    r[0] = r[1] = 0;
    r[2] = kScreenWidth;
    r[3] = kScreenHeight;
  }
  const uint16_t owner = &w.port == &gg::g_mapWindowPort ? 0 : static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
  const FarPtr name = class_name(w.port);
  const uint16_t window = CreateWindow(name, name, w.style, r[0], r[1], static_cast<int16_t>(r[2] - r[0]),
                                       static_cast<int16_t>(r[3] - r[1]), owner, 0, gg_word(gg::g_hInstance), 0);
  const FarPtr port = gg_addr(w.port);
  vm_write16(port, window);
  vm_write16(vm_far_add(port, kPortDc), window != 0 ? GetDC(window) : 0);
  if (window != 0) GetWindowRect(window, vm_far_add(port, kPortRect));

  const uint16_t block = GlobalAlloc(kGmemMoveableZeroInit, kDataBlockBytes);
  gg_set_word(w.data, block);
  if (block == 0) return;
  const FarPtr data = GlobalLock(block);
  for (uint32_t i = 0; i < 8; ++i) vm_write8(vm_far_add(data, kDataBlockRect + i), vm_read8(vm_far_add(port, kPortRect + i)));
  GlobalUnlock(block);
}

}  // namespace

uint32_t WdwMapOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwMapOpen), ret, [](uint16_t) {
    open_window({gg::g_mapWindowPort, gg::g_hMapWindowData, gg::g_preferences, 0, kStyleOverlappedWindow | kStyleVisible});
  });
}

uint32_t WdwSmMapOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwSmMapOpen), ret, [](uint16_t) {
    open_window({gg::g_worldMapWindowPort, gg::g_hWorldMapWindowData, gg::g_preferences, 8,
                 kStylePopup | kStyleCaption | kStyleVisible});
  });
}

uint32_t WdwStatusOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwStatusOpen), ret, [](uint16_t) {
    open_window({gg::g_statusWindowPort, gg::g_hStatusWindowData, gg::g_preferences, 16,
                 kStylePopup | kStyleCaption | kStyleVisible});
  });
}

uint32_t AnimatePortPalette(uint32_t ret, FarPtr port, uint16_t palette_block, uint16_t first, uint16_t count) {
  return fr_framed(VM_FN(AnimatePortPalette), ret, [&](uint16_t) {
    const auto low = [](uint16_t v) { return static_cast<uint16_t>(v & 0xFFu); };
    if (palette_block != 0)
      rt_call_caller_pops(SetGodPaletteFromHandle, VM_FROM(AnimatePortPalette), palette_block, low(first), low(first),
                          low(count));
    vm_write16(vm_far_add(port, kPortPalette), gg_word(gg::g_hGodPalette));
  });
}

uint32_t RedrawStatusWindow(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(RedrawStatusWindow), ret, [](uint16_t) {});
}

uint32_t UpdateGameMenus(uint32_t ret) {
  return fr_framed(VM_FN(UpdateGameMenus), ret, [](uint16_t) {
    const auto window = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    if (window != 0) DrawMenuBar(window);
  });
}

uint32_t CenterMapViewOn(uint32_t ret, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(CenterMapViewOn), ret, [](uint16_t) {});
}
