// STAND-IN(game): the map room's routines that the shell's start and end call, until the tool
// windows' and the menu's segments arrive; the two window openers give the game real windows.
#include "game/map/map_shell_standins.h"

#include "game/game_globals.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kDataBlockBytes = 32, kDataBlockRect = 20;
constexpr uint32_t kPortDc = 2, kPortRect = 10;
constexpr uint32_t kStylePopup = 0x80000000, kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleVisible = 0x10000000;

struct GameWindow {
  const GameGlobal& port;
  const GameGlobal& data;
  const GameGlobal& placement;  // its rectangle in g_preferences
  uint32_t placement_byte;
  uint32_t style;
};

// The tool windows' class names are in the data.
FarPtr class_name(const GameGlobal& port) {
  return gg_addr(&port == &gg::g_worldMapWindowPort ? gg::g_strWdwSmMapClass : gg::g_strWdwStatusClass);
}

void open_window(const GameWindow& w) {
  int16_t r[4];
  for (uint32_t i = 0; i < 4; ++i)
    r[i] = static_cast<int16_t>(vm_read16(gg_byte_addr(w.placement, w.placement_byte + 2 * i)));
  const auto owner = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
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

uint32_t RedrawStatusWindow(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(RedrawStatusWindow), ret, [](uint16_t) {});
}

uint32_t UpdateGameMenus(uint32_t ret) {
  return fr_framed(VM_FN(UpdateGameMenus), ret, [](uint16_t) {
    const auto window = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    if (window != 0) DrawMenuBar(window);
  });
}
