// Code segment 10D0: GR ports. Raw pixel rows are reached with huge-pointer steps, so a port's
// block may pass 64 KiB; nothing but the destination's right and bottom edges is clipped.
#include "game/gr/gr_ports.h"

#include <algorithm>

#include "game/game_globals.h"
#include "game/gr/gr_packed_dib.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace gr_port;

// Opens and closes off-screen ports and moves images between them. A port can hold its image
// twice: as a device bitmap in a memory DC, moved with BitBlt, and as raw bytes in a global block,
// moved row by row. CopyPortBits carries both, RawPortFillColor and RawPortToPort touch just the
// bytes, and CopyPortToWindow just the bitmap, so a raw change alone does not alter what is
// blitted. GR_PortOpen must fill the record first; it leaves the pixel handle 0, which later
// routines test to see whether raw bytes exist.
constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kPaletteBlockBytes = 1024;
constexpr int16_t kBitsPixel = 12, kPlanes = 14;
constexpr uint32_t kSrcCopy = 0x00CC0020;

uint16_t field(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }
// Signed view of the same word, for sizes that enter comparisons and differences with rectangle
// edges, which may be negative.
int16_t sfield(FarPtr port, uint32_t offset) { return static_cast<int16_t>(field(port, offset)); }
void set_field(FarPtr port, uint32_t offset, uint32_t v) { vm_write16(vm_far_add(port, offset), v); }
// The index counts words, while field() takes byte offsets. For a rectangle 0 to 3 are left, top,
// right and bottom, so word 2 is the one written at byte offset 4.
int16_t word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read_word_at(p, i)); }

// The current drawing port, kept on the frame while a routine draws, and put back.
FarPtr remember_graf(uint32_t from, uint16_t bp) {
  // The four bytes just below BP hold the saved pointer until restore_graf reads it back, so a
  // routine using this pair must keep its other frame data below BP - 4.
  const FarPtr saved = vm_stack_ptr(static_cast<uint16_t>(bp - 4));
  rt_call_caller_pops(GetPort, from, saved);
  return saved;
}
void restore_graf(uint32_t from, FarPtr saved) { rt_call_caller_pops(SetPort, from, vm_read32(saved)); }

// Reports and comes back: the raw routines return straight after it, while GR_PortOpen carries on.
void message(uint32_t from, const GameGlobal& text) {
  rt_call_caller_pops(ShowErrorMessage, from, uint32_t{0}, gg_addr(text));
}

// h rows of w bytes from (sx, sy) of one pixel block to (dx, dy) of another, each pointer stepping
// by its own row width.
void copy_rows(FarPtr source, int16_t source_row, int16_t sx, int16_t sy, FarPtr destination, int16_t destination_row,
               int16_t dx, int16_t dy, int16_t w, int16_t h) {
  // The offset is worked out in 32 bits because it can pass 65535: row 200 of a 640-byte row at
  // column 10 is 200 * 640 + 10 = 128010. The huge add then carries it into the following
  // segments.
  FarPtr s = vm_huge_add(source, static_cast<uint32_t>(int32_t{sy} * source_row + sx));
  FarPtr d = vm_huge_add(destination, static_cast<uint32_t>(int32_t{dy} * destination_row + dx));
  // A height of zero or less copies nothing, which is what a rectangle wholly below the clipped
  // bottom edge gives.
  for (int16_t row = 0; row < h; ++row) {
    hmemcpy(d, s, w);
    s = vm_huge_add(s, static_cast<uint32_t>(int32_t{source_row}));
    d = vm_huge_add(d, static_cast<uint32_t>(int32_t{destination_row}));
  }
}

// Clears either global only if it names this very port, so dropping one port leaves another
// current port in place.
void forget(FarPtr port) {
  if (gg_read32(gg::g_currentGrPort) == port) gg_write32(gg::g_currentGrPort, 0, 0);
  if (gg_read32(gg::g_lastNonMainGrPort) == port) gg_write32(gg::g_lastNonMainGrPort, 0, 0);
}

}  // namespace

// The caller's palette handle is only recorded in the port; it is not selected into the DC here.
// AX is 0 on return in every case.
uint32_t GR_PortOpen(uint32_t ret, FarPtr port, FarPtr rect, uint16_t palette, uint32_t unused) {
  return fr_framed(VM_FN(GR_PortOpen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GR_PortOpen);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    const uint16_t screen = GetDC(0);
    const uint16_t dc = CreateCompatibleDC(screen);
    // The screen DC only serves as the model for the memory DC, so it goes back at once; it is a
    // shared resource that must not be held.
    ReleaseDC(0, screen);
    const FarPtr local = vm_stack_ptr(static_cast<uint16_t>(bp - 8));
    vm_copy_far(local, rect, 8);
    // Moving the copy to the origin turns its right and bottom into width and height: (10, 20,
    // 330, 220) becomes (0, 0, 320, 200). The caller's rectangle stays unchanged.
    OffsetRect(local, static_cast<int16_t>(-word_at(local, 0)), static_cast<int16_t>(-word_at(local, 1)));
    const int16_t width = word_at(local, 2), height = word_at(local, 3);
    for (uint32_t offset : {0u, 2u, kBounds, kBounds + 2}) set_field(port, offset, 0);
    set_field(port, kBounds + 4, width);
    set_field(port, kWidth, width);
    set_field(port, kBounds + 6, height);
    set_field(port, kHeight, height);
    // No raw bytes yet. They come from outside this routine or from the first CopyPortBits whose
    // source has some.
    set_field(port, kPixels, 0);
    const uint16_t block = GlobalAlloc(kGmemMoveableZeroInit, kPaletteBlockBytes);
    set_field(port, kPalette, block);
    // A failed allocation does not stop the opening; the handle remains 0, and GR_PortClose skips
    // freeing it.
    if (block == 0) message(from, gg::g_strPortNoPaletteMemory);
    set_field(port, kRowWidth, width);
    // Rounds the bitmap's width up to an even number: 321 gives 322, 320 stays 320. The width and
    // row width in the record keep the exact value, so the raw rows carry no such padding.
    const auto even = static_cast<int16_t>((width + 1) / 2 * 2);
    // With no flag and no bits this takes CreatePortBitmap's plain branch. Planes and depth are
    // asked of the DC because a colour bitmap can only be selected into a DC of the same format.
    const uint16_t bitmap = static_cast<uint16_t>(
        rt_call_caller_pops(CreatePortBitmap, from, uint16_t{0}, uint16_t{0}, static_cast<uint16_t>(even),
                            static_cast<uint16_t>(height), static_cast<uint16_t>(GetDeviceCaps(dc, kPlanes)),
                            static_cast<uint16_t>(GetDeviceCaps(dc, kBitsPixel)), FarPtr{0}));
    // The bitmap the new DC came with is kept, since GR_PortClose has to select it back.
    set_field(port, kPreviousBitmap, SelectObject(dc, bitmap));
    set_field(port, kBitmap, bitmap);
    set_field(port, kCallerPalette, palette);
    // Both fields hold the same handle, so the block must be freed through one of them only.
    set_field(port, kColorTable, block);
    set_field(port, kDc, dc);
    return rt_set_ax(0);
  });
}

// The order matters: the globals drop the port before its contents go, and the port's bitmap
// leaves the DC before DeleteObject, which cannot delete a bitmap that is still selected.
uint32_t GR_PortClose(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(GR_PortClose), ret, [&](uint16_t) {
    forget(port);
    rt_call_caller_pops(DebugTraceFunction, VM_FROM(GR_PortClose), FarPtr{0});
    const uint16_t dc = field(port, kDc);
    SelectObject(dc, field(port, kPreviousBitmap));
    DeleteDC(dc);
    DeleteObject(field(port, kBitmap));
    if (field(port, kPixels) != 0) GlobalFree(field(port, kPixels));
    if (field(port, kPalette) != 0) GlobalFree(field(port, kPalette));
    // Zeroed handles make the closed record read as a port without pixels, palette or DC. Its
    // sizes are left standing.
    for (uint32_t offset : {kPixels, kPalette, kColorTable, kDc, kBitmap}) set_field(port, offset, 0);
  });
}

// Only detaches the port from the two globals; its DC, bitmap and blocks live on.
uint32_t ForgetGrPort(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(ForgetGrPort), ret, [&](uint16_t) { forget(port); });
}

// Hands out the global handle, not an address, so the receiver has to lock it. The port still owns
// the block.
uint32_t GetPortColorTable(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(GetPortColorTable), ret, [&](uint16_t) { return rt_set_ax(field(port, kPalette)); });
}

uint32_t RawPortFillColor(uint32_t ret, FarPtr port, FarPtr rect, uint16_t colour) {
  return fr_framed(VM_FN(RawPortFillColor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RawPortFillColor);
    const uint16_t pixels = field(port, kPixels);
    if (pixels == 0) return message(from, gg::g_strFillNoPixels);
    // Edges are exclusive, and clipping comes before the width is taken: in a port 320 wide, a
    // rectangle from 300 to 400 gets right = 320 and so fills 20 bytes a row.
    vm_write16(vm_far_add(rect, 4), static_cast<uint16_t>(std::min(word_at(rect, 2), sfield(port, kWidth))));
    vm_write16(vm_far_add(rect, 6), static_cast<uint16_t>(std::min(word_at(rect, 3), sfield(port, kHeight))));
    const int16_t left = word_at(rect, 0), top = word_at(rect, 1);
    const auto w = static_cast<uint16_t>(word_at(rect, 2) - left);
    const int16_t row_width = sfield(port, kRowWidth);
    const FarPtr base = GlobalLock(pixels);
    // Each row starts at y * row width + left, in 32 bits as in copy_rows. If top is not above the
    // clipped bottom, nothing is written.
    for (int16_t y = top; y < word_at(rect, 3); ++y)
      rt_call_caller_pops(rt16::memset, from, vm_huge_add(base, static_cast<uint32_t>(int32_t{y} * row_width + left)),
                          static_cast<uint16_t>(colour & 0xFFu), w);
    GlobalUnlock(pixels);
  });
}

uint32_t CopyPortBits(uint32_t ret, FarPtr source, FarPtr destination, FarPtr source_rect, FarPtr destination_rect,
                      uint32_t unused) {
  return fr_framed(VM_FN(CopyPortBits), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(CopyPortBits);
    const FarPtr saved = remember_graf(from, bp);
    const int16_t dl = word_at(destination_rect, 0), dt = word_at(destination_rect, 1);
    // The extent is the destination's, cut at its port: left 300 and right 400 in a 320-wide port
    // leave 20 columns. The same w and h serve the bitmap and the raw copy, which keeps the two
    // images alike.
    const auto w = static_cast<int16_t>(std::min(word_at(destination_rect, 2), sfield(destination, kWidth)) - dl);
    const auto h = static_cast<int16_t>(std::min(word_at(destination_rect, 3), sfield(destination, kHeight)) - dt);
    const int16_t sl = word_at(source_rect, 0), st = word_at(source_rect, 1);
    BitBlt(field(destination, kDc), dl, dt, w, h, field(source, kDc), sl, st, kSrcCopy);
    // A source without raw bytes passes on its bitmap alone, and the destination's own bytes stay
    // as they were.
    if (field(source, kPixels) != 0) {
      if (field(destination, kPixels) == 0) {
        // One byte a pixel, multiplied in 32 bits: 640 by 480 needs 307200 bytes. The block starts
        // zeroed, so pixels outside the copied area read as 0.
        const int32_t bytes = int32_t{sfield(destination, kWidth)} * sfield(destination, kHeight);
        set_field(destination, kPixels, GlobalAlloc(kGmemMoveableZeroInit, static_cast<uint32_t>(bytes)));
      }
      // Read after the allocation above, so that a block just made is the one locked.
      const uint16_t s = field(source, kPixels), d = field(destination, kPixels);
      copy_rows(GlobalLock(s), sfield(source, kRowWidth), sl, st, GlobalLock(d), sfield(destination, kRowWidth), dl, dt,
                w, h);
      GlobalUnlock(s);
      GlobalUnlock(d);
    }
    restore_graf(from, saved);
  });
}

uint32_t RawPortToPort(uint32_t ret, FarPtr source, FarPtr destination, FarPtr source_rect, FarPtr destination_point,
                       uint32_t unused) {
  return fr_framed(VM_FN(RawPortToPort), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RawPortToPort);
    // Both tests come before the drawing port is saved, so these early returns have nothing to put
    // back.
    if (field(source, kPixels) == 0) return message(from, gg::g_strCopyNoSourcePixels);
    if (field(destination, kPixels) == 0) return message(from, gg::g_strCopyNoDestinationPixels);
    const FarPtr saved = remember_graf(from, bp);
    const uint16_t s = field(source, kPixels), d = field(destination, kPixels);
    const FarPtr d_base = GlobalLock(d);
    const FarPtr s_base = GlobalLock(s);
    const int16_t sl = word_at(source_rect, 0), st = word_at(source_rect, 1);
    // The size comes from the source rectangle and nothing is clipped here: the caller must see
    // that it fits both ports.
    copy_rows(s_base, sfield(source, kRowWidth), sl, st, d_base, sfield(destination, kRowWidth),
              word_at(destination_point, 0), word_at(destination_point, 1),
              static_cast<int16_t>(word_at(source_rect, 2) - sl), static_cast<int16_t>(word_at(source_rect, 3) - st));
    GlobalUnlock(d);
    GlobalUnlock(s);
    restore_graf(from, saved);
  });
}

uint32_t CopyPortToWindow(uint32_t ret, FarPtr port, FarPtr window_port, FarPtr source_point, FarPtr destination_rect) {
  return fr_framed(VM_FN(CopyPortToWindow), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(CopyPortToWindow);
    const FarPtr saved = remember_graf(from, bp);
    const int16_t left = word_at(destination_rect, 0), top = word_at(destination_rect, 1);
    // The window record starts with the window handle, followed by its DC. The destination
    // rectangle sets the size and the source gives only a corner, so there is no scaling.
    BitBlt(static_cast<uint16_t>(vm_read_word_at(window_port, 1)), left, top,
           static_cast<int16_t>(word_at(destination_rect, 2) - left), static_cast<int16_t>(word_at(destination_rect, 3) - top),
           field(port, kDc), word_at(source_point, 0), word_at(source_point, 1), kSrcCopy);
    // The area has just been drawn, so it is taken out of the window's update region and causes no
    // further paint request.
    ValidateRect(static_cast<uint16_t>(vm_read16(window_port)), destination_rect);
    restore_graf(from, saved);
  });
}

// Works on bare DC handles, so no drawing port is saved; BitBlt's own result goes back in AX.
uint32_t BlitDCRect(uint32_t ret, uint16_t source_dc, uint16_t destination_dc, FarPtr source_point,
                    FarPtr destination_rect) {
  return fr_framed(VM_FN(BlitDCRect), ret, [&](uint16_t) {
    const int16_t left = word_at(destination_rect, 0), top = word_at(destination_rect, 1);
    return rt_set_ax(static_cast<uint16_t>(
        BitBlt(destination_dc, left, top, static_cast<int16_t>(word_at(destination_rect, 2) - left),
               static_cast<int16_t>(word_at(destination_rect, 3) - top), source_dc, word_at(source_point, 0),
               word_at(source_point, 1), kSrcCopy)));
  });
}

uint32_t SetGrPort(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(SetGrPort), ret, [&](uint16_t) {
    // SetPort gets the record embedded in the port, whose second word is the DC, the same layout
    // as a window's record.
    rt_call_caller_pops(SetPort, VM_FROM(SetGrPort), vm_far_add(port, kRecord));
    gg_write32(gg::g_currentGrPort, 0, port);
    // The map's off-screen port never enters this global, so it still names the last other port
    // while the map is current.
    if (port != gg_addr(gg::g_mapOffscreenPort)) gg_write32(gg::g_lastNonMainGrPort, 0, port);
  });
}

uint32_t TileShapeInPort(uint32_t ret, FarPtr port, FarPtr rect, uint16_t shape) {
  return fr_framed(VM_FN(TileShapeInPort), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(TileShapeInPort);
    const FarPtr s = GlobalLock(shape);
    // A shape block begins with its width and height. Both must be non-zero, as they are divisors
    // below.
    const int16_t shape_width = word_at(s, 0), shape_height = word_at(s, 1);
    const int16_t width = sfield(port, kWidth), height = sfield(port, kHeight);
    if (word_at(rect, 1) < 0) vm_write16(vm_far_add(rect, 2), 0);
    if (word_at(rect, 0) < 0) vm_write16(rect, 0);
    vm_write16(vm_far_add(rect, 4), static_cast<uint16_t>(std::min(word_at(rect, 2), width)));
    vm_write16(vm_far_add(rect, 6), static_cast<uint16_t>(std::min(word_at(rect, 3), height)));
    // The counts come from the whole port, and the loops include the last index to cover a partial
    // tile: 640 over 100 gives 6, so 7 columns reach 700. The rectangle only sets the starting
    // corner.
    const int16_t columns = vm_idiv16(width, shape_width), rows = vm_idiv16(height, shape_height);
    int16_t y = word_at(rect, 1);
    for (int16_t row = 0; row <= rows; ++row, y = static_cast<int16_t>(y + shape_height)) {
      int16_t x = word_at(rect, 0);
      for (int16_t column = 0; column <= columns; ++column, x = static_cast<int16_t>(x + shape_width))
        rt_call_caller_pops(DrawTileOpaque, from, shape, port, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    }
    if (shape != 0) GlobalUnlock(shape);
  });
}

uint32_t CreatePortBitmap(uint32_t ret, uint16_t palette_block, uint16_t dib_flag, uint16_t width, uint16_t height,
                          uint16_t planes, uint16_t bits_per_pixel, FarPtr bits) {
  return fr_framed(VM_FN(CreatePortBitmap), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CreatePortBitmap);
    // The packed DIB route needs a device without palette, a non-zero low byte in the flag and
    // actual bits. Otherwise planes and depth describe the bits, and the palette block is not
    // used.
    if (gg_read16(gg::g_noPaletteDevice) != 0 && (dib_flag & 0xFFu) != 0 && bits != 0) {
      const auto dib = static_cast<uint16_t>(
          rt_call_caller_pops(BuildPackedDib8, from, width, height, bits, palette_block));
      return rt_set_ax(rt_call_caller_pops(CreateBitmapFromPackedDib, from, dib));
    }
    return rt_set_ax(CreateBitmap(static_cast<int16_t>(width), static_cast<int16_t>(height), planes, bits_per_pixel,
                                  bits));
  });
}
