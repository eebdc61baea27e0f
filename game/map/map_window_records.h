// What the game's three windows share of their records: rectangles of four signed words in the
// machine's memory, a routine's locals below its frame, and the two tool windows' creation and the
// answers their procedures give alike (the move noted in the window's data, the tracking limits).
// The WindowPort: +0 the window, +2 its DC, +6 the palette, +10 the client rectangle. The
// WindowData: +4 the client rectangle, +12 the size limits, +20 the window rectangle, +28 and +30
// the client's place on the screen, +32 the port, +44 shown.
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "machine/vm_memory.h"
#include "w16/w16_imports.h"

namespace map_records {

inline constexpr uint32_t kPortDc = 2, kPortPalette = 6, kPortClient = 10;
inline constexpr uint32_t kDataClient = 4, kDataLimits = 12, kDataWindowRect = 20, kDataX = 28, kDataY = 30,
                          kDataPort = 32, kDataShown = 44;

inline FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(game_words::u16(bp - below)); }
inline int16_t word_at(FarPtr p, uint32_t i) { return game_words::s16(vm_read16(vm_far_add(p, 2 * i))); }
inline void put_word(FarPtr p, uint32_t i, int16_t v) { vm_write16(vm_far_add(p, 2 * i), game_words::u16(v)); }

struct Rect {
  int16_t left, top, right, bottom;
  int16_t width() const { return game_words::s16(right - left); }
  int16_t height() const { return game_words::s16(bottom - top); }
  Rect moved(int16_t dx, int16_t dy) const {
    using game_words::s16;
    return {s16(left + dx), s16(top + dy), s16(right + dx), s16(bottom + dy)};
  }
};
inline Rect read_rect(FarPtr p) { return {word_at(p, 0), word_at(p, 1), word_at(p, 2), word_at(p, 3)}; }
inline FarPtr put_rect(FarPtr p, Rect r) {
  put_word(p, 0, r.left);
  put_word(p, 1, r.top);
  put_word(p, 2, r.right);
  put_word(p, 3, r.bottom);
  return p;
}

inline bool shown(FarPtr data) { return data != 0 && vm_read8(vm_far_add(data, kDataShown)) != 0; }

// A tool window of the class, owned by the map window, into its port with its DC and the palette.
inline uint16_t create_tool_window(const GameGlobal& class_name, const GameGlobal& title, uint32_t style, int16_t x,
                                   int16_t y, int16_t width, int16_t height, FarPtr port) {
  const auto owner = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
  const uint16_t window = CreateWindow(gg_addr(class_name), gg_addr(title), style, x, y, width, height, owner, 0,
                                       gg_word(gg::g_hInstance), 0);
  vm_write16(port, window);
  vm_write16(vm_far_add(port, kPortPalette), gg_word(gg::g_hGodPalette));
  vm_write16(vm_far_add(port, kPortDc), GetDC(window));
  return window;
}

// A window's place (left, top, width, height) from the rectangle the preferences kept, when that
// is at least the least size; false otherwise.
struct Place {
  int16_t x, y, width, height;
};
inline bool saved_place(const GameGlobal& kept, int16_t least_width, int16_t least_height, Place* place) {
  const Rect r = read_rect(gg_addr(kept));
  if (r.width() < least_width || r.height() < least_height) return false;
  *place = {r.left, r.top, r.width(), r.height()};
  return true;
}

// A tool window's new data: its kind, shown, its place and rectangle, the size limits, its port
// and its client area (into the port as well).
inline void fill_tool_data(FarPtr data, uint16_t kind, const Place& p, Rect limits, FarPtr port, uint16_t window) {
  using game_words::s16;
  using game_words::u16;
  vm_write16(data, kind);
  vm_write8(vm_far_add(data, kDataShown), 1);
  vm_write16(vm_far_add(data, kDataX), u16(p.x));
  vm_write16(vm_far_add(data, kDataY), u16(p.y));
  put_rect(vm_far_add(data, kDataWindowRect), {p.x, p.y, s16(p.x + p.width), s16(p.y + p.height)});
  put_rect(vm_far_add(data, kDataLimits), limits);
  vm_write32(vm_far_add(data, kDataPort), port);
  GetClientRect(window, vm_far_add(data, kDataClient));
  put_rect(vm_far_add(port, kPortClient), read_rect(vm_far_add(data, kDataClient)));
}

// WM_MOVE: the client's new place (lParam) and the window's rectangle into the data.
inline void note_move(uint16_t handle, uint16_t window, uint32_t lparam) {
  const FarPtr data = GlobalLock(handle);
  vm_write16(vm_far_add(data, kDataX), game_words::u16(static_cast<uint16_t>(lparam)));
  vm_write16(vm_far_add(data, kDataY), game_words::u16(static_cast<uint16_t>(lparam >> 16)));
  GetWindowRect(window, vm_far_add(data, kDataWindowRect));
  GlobalUnlock(handle);
}

// WM_GETMINMAXINFO: the tracking sizes from the data's limits, each with one sizing frame added.
inline void answer_min_max(uint16_t handle, uint32_t lparam) {
  using game_words::s16;
  const FarPtr data = GlobalLock(handle);
  const Rect limits = read_rect(vm_far_add(data, kDataLimits));
  const int16_t cx = s16(gg_word(gg::g_cxFrame)), cy = s16(gg_word(gg::g_cyFrame));
  const FarPtr info = FarPtr{lparam};
  put_word(info, 6, s16(limits.left + cx));
  put_word(info, 7, s16(limits.top + cy));
  put_word(info, 8, s16(limits.right + cx));
  put_word(info, 9, s16(limits.bottom + cy));
  GlobalUnlock(handle);
}

}  // namespace map_records
