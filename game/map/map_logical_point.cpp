// Code segment 1220: the logical screen's point mapping and the frames drawn through it. The point
// is rewritten where the caller keeps it (for the frames, their own argument words), so listeners
// read port pixels there on exit. All arithmetic is 16-bit and signed.
#include "game/map/map_logical_point.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_drawing.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

// Turns a logical point into pixels of the open dialog, the status window or the map, makes that
// target current and draws frames on it. The two mapped frames hand over the addresses of their
// own argument words, stop on mode 0, and then draw through the device context in g_graf. One
// takes its size in logical units, the other in pixels. The sunken frame does no mapping and draws
// around the rectangle it is given.
constexpr int16_t kStatusWidth = 200, kMapTop = 8;
constexpr uint32_t kGrafDc = 2;
constexpr uint32_t kDarkGrey = 0x808080, kLightGrey = 0xE0E0E0;
constexpr int16_t kSolidPen = 0;

using game_words::s16;
using game_words::u16;
using game_words::word;
// Looked up on each call, so a frame uses the context in place at the time it draws.
uint16_t graf_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), kGrafDc))); }
using game_words::arg;

void set_fore_colour(uint32_t from, uint16_t colour) {
  rt_call_caller_pops(SetForeColor, from, u16(vm_read8(vm_far_add(gg_addr(gg::g_egaToSystemColor), colour & 0xFFu))));
}

// The far corner of a logical size from the mapped corner: twice the size on the map, else scaled.
int16_t far_edge(uint32_t from, uint8_t mode, int16_t at, int16_t size, bool vertical) {
  // From pixel 100, a size of 10 ends at 120 on the map and at 116 elsewhere.
  if (mode == 2) return s16(at + 2 * size);
  const uint32_t scaled = vertical ? rt_call_caller_pops(ScaleLogicalY, from, u16(size))
                                   : rt_call_caller_pops(ScaleLogicalX, from, u16(size));
  return s16(at + s16(scaled));
}

}  // namespace

uint32_t MapLogicalPointToPort(uint32_t ret, FarPtr x, FarPtr y) {
  return fr_framed(VM_FN(MapLogicalPointToPort), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(MapLogicalPointToPort);
    const auto to_map = [&] {
      // Removes the map's logical origin, doubles, then subtracts the scroll in pixels. With no
      // scroll, the point (210, 18) becomes (20, 20); a horizontal scroll of 32 moves its x to
      // -12.
      vm_write16(y, u16(2 * (word(y) - kMapTop) - s16(gg_read16(gg::g_mapScrollY))));
      vm_write16(x, u16(2 * (word(x) - kStatusWidth) - s16(gg_read16(gg::g_mapScrollX))));
    };
    uint8_t mode = 0;
    // An open dialog takes every point, before any range test, so the status window and the map
    // are reachable only when no dialog is current.
    if (const FarPtr dialog = gg_read32(gg::g_currentDialogPort); dialog != 0) {
      if (gg_read16(gg::g_cityTileDrawMode) != 0) {
        to_map();
      } else {
        vm_write16(y, rt_call_caller_pops(ScaleLogicalY, from, u16(word(y))));
        vm_write16(x, rt_call_caller_pops(ScaleLogicalX, from, u16(word(x))));
      }
      gg_write32(gg::g_curWindowPort, 0, dialog);
      gg_write32(gg::g_currentGrPort, 0, gg_read32(gg::g_lastNonMainGrPort));
      mode = 3;
    } else if (word(x) >= 0 && word(x) < kStatusWidth) {
      // Only the window changes here; the current picture port stays as it was.
      gg_write32(gg::g_curWindowPort, 0, gg_addr(gg::g_statusWindowPort));
      // Mode 0 remains for a negative x, and for y below 8 when x is 200 or more.
      mode = 1;
    } else if (word(y) >= kMapTop && word(x) >= kStatusWidth) {
      to_map();
      rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_mapOffscreenPort));
      gg_write32(gg::g_curWindowPort, 0, gg_addr(gg::g_mapWindowPort));
      mode = 2;
    }
    // Only AL carries the mode; AH keeps its old contents, which is why callers narrow the result
    // to a byte.
    vm_set_al(mode);
    return static_cast<uint32_t>(vm_regs.ax);
  });
}

uint32_t FrameRectLogical(uint32_t ret, uint16_t, uint16_t, uint16_t width, uint16_t height, uint16_t colour) {
  return fr_framed(VM_FN(FrameRectLogical), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(FrameRectLogical);
    // There is no port argument here, so x and y are argument words 0 and 1.
    const FarPtr px = arg(bp, 0), py = arg(bp, 1);
    const auto mode = static_cast<uint8_t>(rt_call_caller_pops(MapLogicalPointToPort, from, px, py));
    if (mode == 0) return;
    set_fore_colour(from, colour);
    const int16_t x = word(px), y = word(py);
    const int16_t right = far_edge(from, mode, x, s16(width), false);
    const int16_t bottom = far_edge(from, mode, y, s16(height), true);
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    SetRect(r, x, y, right, bottom);
    FrameRect(graf_dc(), r, gg_read16(gg::g_hCurrentBrush));
  });
}

uint32_t FrameRectDoubleDevice(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                               uint16_t colour) {
  return fr_framed(VM_FN(FrameRectDoubleDevice), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(FrameRectDoubleDevice);
    const auto mode = static_cast<uint8_t>(rt_call_caller_pops(MapLogicalPointToPort, from, arg(bp, 0), arg(bp, 1)));
    if (mode == 0) return;
    set_fore_colour(from, colour);
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    // The parameters still hold the caller's pixels, since the mapping rewrote only the stack
    // words. Position (10, 10) with size 40 by 20 frames 10,10 to 50,30 and then 11,11 to 49,29.
    SetRect(r, s16(x), s16(y), s16(x + width), s16(y + height));
    FrameRect(graf_dc(), r, gg_read16(gg::g_hCurrentBrush));
    InflateRect(r, -1, -1);
    FrameRect(graf_dc(), r, gg_read16(gg::g_hCurrentBrush));
  });
}

uint32_t DrawSunkenFrame3(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(DrawSunkenFrame3), ret, [&](uint16_t bp) {
    const uint16_t dc = graf_dc();
    const uint16_t dark = CreatePen(kSolidPen, 1, kDarkGrey), light = CreatePen(kSolidPen, 1, kLightGrey);
    const uint16_t previous = SelectObject(dc, dark);
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    // Works on a copy, so the caller's rectangle keeps its values.
    vm_copy_far(r, rect, 8);
    // Right and bottom are exclusive, and the lines below need real pixel positions. 10,10,50,30
    // becomes 10,10,49,29, and the inflation makes it 7,7,52,32.
    vm_write_word_at(r, 2, u16(s16(vm_read_word_at(r, 2)) - 1));
    vm_write_word_at(r, 3, u16(s16(vm_read_word_at(r, 3)) - 1));
    InflateRect(r, 3, 3);
    // The rings shrink inwards and the last one, 9,9,50,30 in that example, still lies just
    // outside the caller's rectangle, so its contents are not drawn over.
    for (int32_t ring = 0; ring < 3; ++ring) {
      const int16_t left = word(r), top = word(vm_far_add(r, 2)), right = word(vm_far_add(r, 4)),
                    bottom = word(vm_far_add(r, 6));
      SelectObject(dc, dark);
      MoveTo(dc, left, bottom);
      LineTo(dc, left, top);
      LineTo(dc, right, top);
      // The light pass comes second, so the bottom-left pixel that both passes draw ends up light.
      SelectObject(dc, light);
      MoveTo(dc, left, bottom);
      LineTo(dc, right, bottom);
      LineTo(dc, right, top);
      InflateRect(r, -1, -1);
    }
    // Takes the light pen out of the DC before both pens are deleted.
    SelectObject(dc, previous);
    DeleteObject(dark);
    DeleteObject(light);
  });
}
