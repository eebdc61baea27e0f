// Code segment 11A8: tile sprites and their drawing. Pixel rows are reached with huge-pointer steps
// (a tile or a port's block may pass 64 KiB) and through the machine's memory only, so geometry that
// the callers promise and break faults at a block's limit as the 16-bit program does. The tile scale
// multiplies in 16 bits and divides unchecked: a zero denominator is the machine's divide fault.
#include "game/map/map_tiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace tile_record;

constexpr uint16_t kTilesGmemMoveableZeroInit = 0x0042;
// Key 255 asks for every pixel to be drawn. On a 16-colour display any other key is replaced by
// 26.
constexpr uint8_t kOpaqueKey = 255, kSixteenColourKey = 26;
constexpr uint32_t kTilesSrcCopy = 0x00CC0020, kSrcInvert = 0x00660046, kSrcAnd = 0x008800C6;
// Indices for GetDeviceCaps.
constexpr int16_t kBitsPixel = 12, kPlanes = 14;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

using game_words::s16;
using game_words::u16;
int16_t tiles_word_at(FarPtr p, uint32_t offset) { return s16(vm_read16(vm_far_add(p, offset))); }
// Rounds up to an even number: 185 becomes 186, 184 stays.
int16_t even(int16_t v) { return s16((v + 1) & ~1); }

// A locked tile: its block and size.
struct Tile {
  // The pointer holds only while the caller keeps the block locked; this type neither locks nor
  // unlocks.
  FarPtr base;
  int16_t width, height;
  // Indices count from the first pixel, past the size words. The huge step is needed because a
  // large tile runs over a 64 KiB boundary.
  FarPtr pixel(int32_t i) const { return vm_huge_add(base, kPixels + static_cast<uint32_t>(i)); }
  uint8_t first() const { return static_cast<uint8_t>(vm_read8(vm_far_add(base, kPixels))); }
  // Key 0 stands for the first pixel.
  uint8_t key(uint16_t k) const { return (k & 0xFFu) == 0 ? first() : static_cast<uint8_t>(k); }
};
Tile view(FarPtr p) { return Tile{p, tiles_word_at(p, kWidth), tiles_word_at(p, kHeight)}; }

// n bytes at a huge pointer, split at the 64 KiB steps: each piece goes to move(piece, host, bytes).
template <class Byte, class Move>
void huge_span(FarPtr p, Byte* host, uint32_t n, Move move) {
  while (n != 0) {
    // The piece ends at the next 64 KiB boundary at the latest: 32 bytes from offset 0xFFF0 go as
    // 16 and 16.
    const uint32_t k = std::min<uint32_t>(n, 0x10000u - (p & 0xFFFFu));
    move(p, host, k);
    p = vm_huge_add(p, k);
    host += k;
    n -= k;
  }
}
// A piece inside the block is one host copy; one past its limit takes the byte loop, which faults
// at the first byte outside as the machine does.
void huge_read(FarPtr p, uint8_t* out, uint32_t n) {
  huge_span(p, out, n, [](FarPtr at, uint8_t* host, uint32_t k) {
    if (const uint8_t* span = vm_try_host(at, k)) std::memcpy(host, span, k);
    else vm_read_bytes(at, host, k);
  });
}
void huge_write(FarPtr p, const uint8_t* in, uint32_t n) {
  huge_span(p, in, n, [](FarPtr at, const uint8_t* host, uint32_t k) {
    if (uint8_t* span = vm_try_host(at, k)) std::memcpy(span, host, k);
    else vm_write_bytes(at, host, k);
  });
}

// rows of columns pixels from source (rows source_step apart) to destination (destination_step
// apart): every pixel when all, else each that differs from key.
void blend_rows(FarPtr source, int32_t source_step, FarPtr destination, int32_t destination_step, int32_t columns,
                int32_t rows, bool all, uint8_t key) {
  // A negative count would become an enormous vector size. OverlayTile also arrives here with 0
  // for two tiles of one pixel.
  if (columns <= 0) return;
  std::vector<uint8_t> s(static_cast<size_t>(columns)), d(static_cast<size_t>(columns));
  const auto n = static_cast<uint32_t>(columns);
  for (int32_t r = 0; r < rows; ++r) {
    huge_read(source, s.data(), n);
    if (all) {
      huge_write(destination, s.data(), n);
    } else {
      // The destination row is read, mixed and written back whole, so pixels under the key are
      // rewritten with the value they already had.
      huge_read(destination, d.data(), n);
      for (uint32_t i = 0; i < n; ++i)
        if (s[i] != key) d[i] = s[i];
      huge_write(destination, d.data(), n);
    }
    source = vm_huge_add(source, static_cast<uint32_t>(source_step));
    destination = vm_huge_add(destination, static_cast<uint32_t>(destination_step));
  }
}

// The error-accumulating scale num / den: both accumulators start at num >> 1 and each source row
// and pixel adds num; while one reaches den it gives back den and yields a destination row or
// pixel. A pixel is written when all or it differs from key; the position advances either way.
void scale_rows(FarPtr source, int32_t source_step, int16_t columns, int16_t rows, FarPtr destination,
                int32_t destination_step, int16_t num, int16_t den, bool all, uint8_t key) {
  std::vector<uint8_t> s(static_cast<size_t>(std::max<int16_t>(columns, 0)));
  // With 3 / 2 the accumulator starts at 1; the first row raises it to 4 and yields two rows, the
  // second raises 0 to 3 and yields one, so two rows become three. With 1 / 2 it starts at 0 and
  // only every second row yields.
  auto row_acc = s16(num >> 1);
  for (int16_t r = 0; r < rows; ++r) {
    row_acc = s16(row_acc + num);
    // The source row is read at most once however often it repeats, and not at all when the scale
    // drops it.
    bool loaded = false;
    while (row_acc >= den) {
      row_acc = s16(row_acc - den);
      if (!loaded) huge_read(vm_huge_add(source, static_cast<uint32_t>(r * source_step)), s.data(), s.size());
      loaded = true;
      auto col_acc = s16(num >> 1);
      uint32_t at = 0;
      for (int16_t c = 0; c < columns; ++c) {
        col_acc = s16(col_acc + num);
        while (col_acc >= den) {
          col_acc = s16(col_acc - den);
          const uint8_t p = s[static_cast<size_t>(c)];
          if (all || p != key) vm_write8(vm_huge_add(destination, at), p);
          // The column counts transparent pixels too, otherwise the rest of the row would slide
          // left.
          ++at;
        }
      }
      destination = vm_huge_add(destination, static_cast<uint32_t>(destination_step));
    }
  }
}

struct Scale {
  int16_t num, den;
  // Compares the two numbers only, so 2 / 2 is as good as 1 / 1 and takes the unscaled paths.
  bool scaled() const { return num != den; }
  // A size at the scale: a 16-bit product, truncating division (a zero den faults).
  int16_t of(int16_t v) const { return vm_idiv16(s16(v * num), den); }
};
Scale scale_globals() { return Scale{s16(gg_read16(gg::g_tileScaleNum)), s16(gg_read16(gg::g_tileScaleDen))}; }

void message(uint32_t from, const GameGlobal& text) {
  rt_call_caller_pops(ShowErrorMessage, from, uint32_t{0}, gg_addr(text));
}

uint16_t port_word(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }

}  // namespace

// Writes through far pointers into machine memory, which is why the callers here reserve words on
// the machine's stack for the answer.
uint32_t GetTileScale(uint32_t ret, FarPtr num, FarPtr den) {
  return fr_framed(VM_FN(GetTileScale), ret, [&](uint16_t) {
    vm_write16(num, gg_read16(gg::g_tileScaleNum));
    vm_write16(den, gg_read16(gg::g_tileScaleDen));
  });
}

// Stores both words unchecked. The scale is shared state: it applies to later draws until it is
// set again.
uint32_t SetTileScale(uint32_t ret, uint16_t num, uint16_t den) {
  return fr_framed(VM_FN(SetTileScale), ret, [&](uint16_t) {
    gg_write16(gg::g_tileScaleNum, 0, num);
    gg_write16(gg::g_tileScaleDen, 0, den);
  });
}

// Returns the handle of an unlocked tile, or 0 when the allocation fails. The block is zeroed, so
// pixels that nobody writes read as 0. The last argument is ignored.
uint32_t TileNew(uint32_t ret, uint16_t width, uint16_t height, uint16_t) {
  return fr_framed(VM_FN(TileNew), ret, [&](uint16_t) {
    rt_call_caller_pops(DebugTraceFunction, VM_FROM(TileNew), gg_addr(gg::g_strTraceTileNew));
    // The whole product: the leader's body of 185 x 213 and the other cuts of 32 KiB or more are
    // tiles too (the pixels are reached through huge pointers). A negative side asks for too much.
    const auto bytes = static_cast<uint32_t>(int32_t{s16(width)} * s16(height) + kPixels + kSpare);
    const uint16_t tile = GlobalAlloc(kTilesGmemMoveableZeroInit, bytes);
    if (tile == 0) return rt_set_ax(0);
    const FarPtr p = GlobalLock(tile);
    vm_write16(vm_far_add(p, kWidth), width);
    vm_write16(vm_far_add(p, kHeight), height);
    GlobalUnlock(tile);
    return rt_set_ax(tile);
  });
}

// Handle 0 is accepted and frees nothing, so a failed TileNew needs no test before disposal.
uint32_t TileDispose(uint32_t ret, uint16_t tile) {
  return fr_framed(VM_FN(TileDispose), ret, [&](uint16_t) {
    rt_call_caller_pops(DebugTraceFunction, VM_FROM(TileDispose), gg_addr(gg::g_strTraceTileDispose));
    if (tile != 0) GlobalFree(tile);
  });
}

// Finds the smallest rectangle around the pixels that differ from the key, with key 0 meaning the
// first pixel. Handle 0 leaves bounds untouched.
uint32_t GetTileOpaqueBounds(uint32_t ret, uint16_t tile, FarPtr bounds, uint16_t key) {
  return fr_framed(VM_FN(GetTileOpaqueBounds), ret, [&](uint16_t) {
    if (tile == 0) return;
    const Tile t = view(GlobalLock(tile));
    // The edges start inside out, so the first opaque pixel sets all four, and a tile without one
    // stays inverted.
    int16_t left = t.width, top = t.height, right = 0, bottom = 0;
    const uint8_t k = t.key(key);
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int16_t>(t.width, 0)));
    for (int16_t y = 0; y < t.height; ++y) {
      huge_read(t.pixel(int32_t{y} * t.width), row.data(), row.size());
      for (int16_t x = 0; x < t.width; ++x) {
        if (row[static_cast<size_t>(x)] == k) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // Right and bottom become exclusive. A single opaque pixel at 5, 7 gives 5, 7, 6, 8. In an
    // empty 32 x 32 tile right is 1 and left 32, which selects the zero rectangle.
    ++right;
    ++bottom;
    if (right < left || bottom < top)
      SetRect(bounds, 0, 0, 0, 0);
    else
      for (uint32_t i = 0; const int16_t v : {left, top, right, bottom}) vm_write_word_at(bounds, i++, u16(v));
    GlobalUnlock(tile);
  });
}

uint32_t ReplaceTileColor(uint32_t ret, uint16_t tile, uint16_t from, uint16_t to) {
  return fr_framed(VM_FN(ReplaceTileColor), ret, [&](uint16_t) {
    if (tile == 0) return;
    const Tile t = view(GlobalLock(tile));
    const auto n = static_cast<uint32_t>(int32_t{t.width} * t.height);
    std::vector<uint8_t> pixels(n);
    huge_read(t.pixel(0), pixels.data(), n);
    std::replace(pixels.begin(), pixels.end(), static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    huge_write(t.pixel(0), pixels.data(), n);
    GlobalUnlock(tile);
  });
}

// Right and bottom are exclusive: 14 to 18 fills pixels 14 to 17. Nothing is clipped to the tile,
// so the caller must keep the rectangle inside it.
uint32_t FillTileRect(uint32_t ret, uint16_t tile, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                      uint16_t colour) {
  return fr_framed(VM_FN(FillTileRect), ret, [&](uint16_t) {
    if (tile == 0) return;
    const Tile t = view(GlobalLock(tile));
    for (int16_t y = s16(top); y < s16(bottom); ++y)
      for (int16_t x = s16(left); x < s16(right); ++x) vm_write8(t.pixel(int32_t{y} * t.width + x), colour & 0xFFu);
    GlobalUnlock(tile);
  });
}

uint32_t CopyTile(uint32_t ret, uint16_t source, uint16_t destination) {
  return fr_framed(VM_FN(CopyTile), ret, [&](uint16_t) {
    if (source == 0 || destination == 0) return;
    const Tile s = view(GlobalLock(source)), d = view(GlobalLock(destination));
    // Equal sizes have the same row layout, so one copy does for the whole picture.
    if (s.width == d.width && s.height == d.height) {
      hmemcpy(d.pixel(0), s.pixel(0), int32_t{s.width} * s.height);
    } else {
      // Otherwise only the common top left part is copied, each side stepping by its own width,
      // and the rest of the destination keeps its pixels. draw_masked uses this to put an odd tile
      // into one of even width.
      const int16_t columns = std::min(s.width, d.width);
      for (int16_t y = 0; y < std::min(s.height, d.height); ++y)
        hmemcpy(d.pixel(int32_t{y} * d.width), s.pixel(int32_t{y} * s.width), columns);
    }
    GlobalUnlock(source);
    GlobalUnlock(destination);
  });
}

// At equal scale the bitmap goes straight to the port. Otherwise it takes a detour through a
// temporary port and a tile, because DrawTileOpaque knows how to scale. The bitmap remains the
// caller's.
uint32_t PortTileBlt(uint32_t ret, uint16_t bitmap, FarPtr port, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(PortTileBlt), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PortTileBlt);
    rt_call_caller_pops(DebugTraceFunction, from, gg_addr(gg::g_strTracePortTileBlt));
    // Width is in the low word and height in the high word. This is the size recorded with the
    // bitmap by SetBitmapDimension, not one measured from its pixels.
    const uint32_t size = GetBitmapDimension(bitmap);
    const auto width = s16(size & 0xFFFFu), height = s16(size >> 16);
    const uint16_t port_dc = port_word(port, gr_port::kDc);
    const uint16_t dc = CreateCompatibleDC(port_dc);
    const uint16_t previous = SelectObject(dc, bitmap);
    const FarPtr num = vm_stack_ptr(u16(bp - 2)), den = vm_stack_ptr(u16(bp - 4));
    rt_call_caller_pops(GetTileScale, from, num, den);
    if (vm_read16(num) == vm_read16(den)) {
      BitBlt(port_dc, s16(x), s16(y), width, height, dc, 0, 0, kTilesSrcCopy);
    } else {
      // The stack area is laid out downwards: two scale words, then the port record, then the
      // 8-byte rectangle. The offsets must stay apart or the calls overwrite each other's data.
      const FarPtr temp = vm_stack_ptr(u16(bp - 4 - gr_port::kBytes));
      const FarPtr rect = vm_stack_ptr(u16(bp - 12 - gr_port::kBytes));
      SetRect(rect, 0, 0, width, height);
      rt_call_caller_pops(GR_PortOpen, from, temp, rect, gg_read16(gg::g_hGodPalette), FarPtr{0});
      const auto bytes = static_cast<uint32_t>(int32_t{width} * height);
      const uint16_t pixels = GlobalAlloc(kTilesGmemMoveableZeroInit, bytes);
      // The pixel block has to be in the port before TileExtract runs, which gives up with a
      // message when the field is 0.
      vm_write16(vm_far_add(temp, gr_port::kPixels), pixels);
      GetBitmapBits(bitmap, static_cast<int32_t>(bytes), GlobalLock(pixels));
      GlobalUnlock(pixels);
      const auto tile = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, temp, rect));
      rt_call_caller_pops(DrawTileOpaque, from, tile, port, x, y);
      rt_call_caller_pops(TileDispose, from, tile);
      rt_call_caller_pops(GR_PortClose, from, temp);
    }
    // The old bitmap goes back in before the DC is deleted, so that the caller's bitmap is no
    // longer selected anywhere.
    SelectObject(dc, previous);
    DeleteDC(dc);
  });
}

// Cuts a rectangle out of a port's pixels into a new tile, which the caller must dispose of.
// Returns 0 when the port has no pixels, the tile cannot be made or the block cannot be locked.
uint32_t TileExtract(uint32_t ret, FarPtr port, FarPtr rect) {
  return fr_framed(VM_FN(TileExtract), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(TileExtract);
    const uint16_t block = port_word(port, gr_port::kPixels);
    if (block == 0) {
      message(from, gg::g_strTileExtractNoPixels);
      return rt_set_ax(0);
    }
    const FarPtr local = vm_stack_ptr(u16(bp - 8));
    vm_copy_far(local, rect, 8);
    const int16_t left = tiles_word_at(local, 0), top = tiles_word_at(local, 2);
    // Right and bottom are exclusive, so the differences are the full size of the tile.
    const auto w = s16(tiles_word_at(local, 4) - left), h = s16(tiles_word_at(local, 6) - top);
    const auto tile = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, u16(w), u16(h), uint16_t{0}));
    if (tile == 0) return rt_set_ax(0);
    const FarPtr pixels = GlobalLock(block);
    if (pixels == 0) {
      // The tile already exists at this point and would be lost without the disposal.
      rt_call_caller_pops(TileDispose, from, tile);
      message(from, gg::g_strTileExtractNoLock);
      return rt_set_ax(0);
    }
    const Tile t = view(GlobalLock(tile));
    const int16_t row_length = s16(port_word(port, gr_port::kRowWidth));
    FarPtr source = vm_huge_add(pixels, static_cast<uint32_t>(int32_t{top} * row_length + left));
    int16_t columns = w, rows = h;
    // Only the right and bottom are cut to the port. With a port 100 wide, left 80 and width 32,
    // 20 columns are copied; the tile stays 32 wide and its other columns keep the 0 from TileNew.
    if (s16(port_word(port, gr_port::kWidth)) < left + w) columns = s16(port_word(port, gr_port::kWidth) - left);
    if (s16(port_word(port, gr_port::kHeight)) < top + h) rows = s16(port_word(port, gr_port::kHeight) - top);
    FarPtr destination = t.pixel(0);
    for (int16_t r = 0; r < rows; ++r) {
      hmemcpy(destination, source, columns);
      // Source and destination advance by different widths: the port's row length and the tile's
      // own.
      source = vm_huge_add(source, static_cast<uint32_t>(int32_t{row_length}));
      destination = vm_huge_add(destination, static_cast<uint32_t>(int32_t{t.width}));
    }
    GlobalUnlock(tile);
    GlobalUnlock(block);
    return rt_set_ax(tile);
  });
}

// Lays the source over the destination at x, y, leaving out pixels equal to the key. Key 0 takes
// the source's first pixel, so such a piece must have a transparent corner.
uint32_t OverlayTile(uint32_t ret, uint16_t source, uint16_t destination, uint16_t x, uint16_t y, uint16_t key) {
  return fr_framed(VM_FN(OverlayTile), ret, [&](uint16_t) {
    if (source == 0 || destination == 0) return;
    const Tile s = view(GlobalLock(source)), d = view(GlobalLock(destination));
    const uint8_t k = s.key(key);
    if (s.width == d.width && s.height == d.height && x == 0 && y == 0) {
      // Storage order, all but the last pixel.
      blend_rows(s.pixel(0), 0, d.pixel(0), 0, int32_t{s.width} * s.height - 1, 1, false, k);
    } else {
      // Only what passes the right or bottom edge is cut: a 16-pixel piece at x = 24 in a 32-pixel
      // tile keeps 8 columns. A position beyond the edge gives no rows or columns and draws
      // nothing.
      const int16_t rows = std::min(s.height, s16(d.height - s16(y)));
      const int16_t columns = std::min(s.width, s16(d.width - s16(x)));
      if (rows > 0 && columns > 0)
        blend_rows(s.pixel(0), s.width, d.pixel(int32_t{s16(y)} * d.width + s16(x)), d.width, columns, rows, false, k);
    }
    GlobalUnlock(source);
    GlobalUnlock(destination);
  });
}

uint32_t DrawTileOpaque(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawTileOpaque), ret, [&](uint16_t) {
    rt_call_caller_pops(DrawTile, VM_FROM(DrawTileOpaque), tile, port, x, y, uint16_t{kOpaqueKey});
  });
}

uint32_t DrawTile(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key) {
  return fr_framed(VM_FN(DrawTile), ret, [&](uint16_t) {
    if (tile == 0) return;
    // The opaque key is left alone. Any other key is replaced, 0 included, so on a 16-colour
    // display the first pixel no longer decides.
    if ((key & 0xFFu) != kOpaqueKey && gg_read16(gg::g_is16ColorDisplay) == 1) key = kSixteenColourKey;
    rt_call_caller_pops(DrawTileImpl, VM_FROM(DrawTile), tile, port, x, y, key);
  });
}

// The key is passed on as it is, without the first-pixel meaning of 0. DrawTileImpl has settled
// that before draw_masked calls here.
uint32_t CreateTileMaskBitmap(uint32_t ret, uint16_t tile, uint16_t key) {
  return fr_framed(VM_FN(CreateTileMaskBitmap), ret, [&](uint16_t) {
    const Tile t = view(GlobalLock(tile));
    const uint32_t mask = rt_call_caller_pops(CreateMaskBitmapFromPixels, VM_FROM(CreateTileMaskBitmap), u16(t.width),
                                              u16(t.height), t.pixel(0), key);
    GlobalUnlock(tile);
    return rt_set_ax(mask);
  });
}

// Turns pixels stored in rows of exactly width bytes into a one-bit mask where a set bit means
// transparent. Returns 0 when the work buffer cannot be had; otherwise the caller deletes the
// bitmap.
uint32_t CreateMaskBitmapFromPixels(uint32_t ret, uint16_t width, uint16_t height, FarPtr pixels, uint16_t key) {
  return fr_framed(VM_FN(CreateMaskBitmapFromPixels), ret, [&](uint16_t) {
    // Rounding the width to even never crosses a multiple of 16, so the bitmap has as many 16-bit
    // words in a row as the loop below writes.
    const int16_t w = s16(width), h = s16(height), row_bytes = even(w);
    const uint16_t buffer = GlobalAlloc(kTilesGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{row_bytes} * h));
    if (buffer == 0) return rt_set_ax(0);
    const FarPtr bits = GlobalLock(buffer);
    const auto k = static_cast<uint8_t>(key);
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int16_t>(w, 0)));
    FarPtr source = pixels, out = bits;
    for (int16_t y = 0; y < h; ++y) {
      huge_read(source, row.data(), row.size());
      source = vm_huge_add(source, static_cast<uint32_t>(row.size()));
      for (int16_t group = 0; group < w; group = s16(group + 16)) {
        const int16_t count = std::min<int16_t>(16, s16(w - group));
        // Bit 15 - k for pixel k of the group; the bits after a short group's last pixel are set.
        uint16_t word = count < 16 ? u16((1u << (16 - count)) - 1u) : 0;
        for (int16_t i = 0; i < count; ++i)
          if (row[static_cast<size_t>(group + i)] == k) word = u16(word | (0x8000u >> i));
        // The high byte goes first because a bitmap's leftmost pixel is the top bit of its first
        // byte.
        vm_write8(out, word >> 8);
        vm_write8(vm_huge_add(out, 1), word & 0xFFu);
        out = vm_huge_add(out, 2);
      }
    }
    // CreateBitmap takes its own copy of the bits, so the buffer can be freed right after.
    const uint16_t mask = CreateBitmap(row_bytes, h, 1, 1, bits);
    GlobalUnlock(buffer);
    GlobalFree(buffer);
    return rt_set_ax(mask);
  });
}

namespace {

// The palette way: the port's pixels under the tile come back into a buffer, the tile is
// composited over them in memory, and the result goes back: two BitBlts on the port.
void draw_composited(uint32_t from, FarPtr tile, uint16_t port_dc, int16_t x, int16_t y, int16_t w, int16_t h,
                     uint16_t key, bool scaled) {
  // Rows of an 8-bit bitmap are padded to whole words. CompositeTileToBuffer is asked for the same
  // even rows below, so the two agree on where each row starts.
  const int16_t row = even(w);
  const auto bytes = static_cast<uint32_t>(int32_t{row} * h);
  const FarPtr buffer = rt_call_caller_pops(NewPtr, from, bytes);
  const uint16_t dc = CreateCompatibleDC(port_dc);
  const auto bitmap = static_cast<uint16_t>(rt_call_caller_pops(
      CreatePortBitmap, from, uint16_t{0}, uint16_t{1}, u16(row), u16(h), uint16_t{1}, uint16_t{8}, FarPtr{0}));
  const uint16_t previous = SelectObject(dc, bitmap);
  // The background is fetched first, since transparent pixels are simply not written and must
  // already hold what the port shows.
  BitBlt(dc, 0, 0, w, h, port_dc, x, y, kTilesSrcCopy);
  GetBitmapBits(bitmap, static_cast<int32_t>(bytes), buffer);
  rt_call_caller_pops(CompositeTileToBuffer, from, tile, buffer, key, uint16_t{scaled}, uint16_t{1});
  SetBitmapBits(bitmap, bytes, buffer);
  BitBlt(port_dc, x, y, w, h, dc, 0, 0, kTilesSrcCopy);
  // GDI does not delete a bitmap that is still selected, so the old one is put back first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  rt_call_caller_pops(DisposPtr, from, buffer);
}

// The way without a palette: the tile as a display bitmap of even rows, put down opaque, or through
// its key mask with XOR, AND, XOR in black on white: three BitBlts on the port.
void draw_masked(uint32_t from, uint16_t tile, FarPtr locked, uint16_t port_dc, int16_t x, int16_t y, int16_t w,
                 int16_t h, uint16_t key, bool scaled) {
  const int16_t row = even(w);
  uint16_t source = tile, scaled_tile = 0;
  if (scaled) {
    scaled_tile = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, u16(row), u16(h), uint16_t{0}));
    const FarPtr pixels = vm_far_add(GlobalLock(scaled_tile), kPixels);
    // Scaling writes only opaque pixels. Filling with the key beforehand makes all others, the
    // padding column included, transparent for the mask.
    rt_call_caller_pops(rt16::memset, from, pixels, u16(key & 0xFFu), u16(row * h));
    rt_call_caller_pops(CompositeTileToBuffer, from, locked, pixels, key, uint16_t{1}, uint16_t{1});
    GlobalUnlock(scaled_tile);
    source = scaled_tile;
  }
  // An odd tile needs this copy even when unscaled: 185 columns go into rows of 186, as the
  // bitmap's word-aligned rows require.
  const auto copy = static_cast<uint16_t>(rt_call_caller_pops(TileNew, from, u16(row), u16(h), uint16_t{0}));
  rt_call_caller_pops(CopyTile, from, source, copy);
  const Tile c = view(GlobalLock(copy));
  const auto image = static_cast<uint16_t>(rt_call_caller_pops(
      CreatePortBitmap, from, uint16_t{0}, uint16_t{1}, u16(even(c.width)), u16(c.height),
      u16(GetDeviceCaps(port_dc, kPlanes)), u16(GetDeviceCaps(port_dc, kBitsPixel)), c.pixel(0)));
  GlobalUnlock(copy);
  rt_call_caller_pops(TileDispose, from, copy);
  const uint16_t image_dc = CreateCompatibleDC(port_dc), mask_dc = CreateCompatibleDC(port_dc);
  const uint16_t previous_image = SelectObject(image_dc, image);
  if ((key & 0xFFu) == kOpaqueKey) {
    BitBlt(port_dc, x, y, w, h, image_dc, 0, 0, kTilesSrcCopy);
  } else {
    // The mask comes from source, which still holds the key colour and the real width, not from
    // the padded copy.
    const auto mask = static_cast<uint16_t>(rt_call_caller_pops(CreateTileMaskBitmap, from, source, key));
    const uint16_t previous_mask = SelectObject(mask_dc, mask);
    // When a one-bit bitmap is drawn in colour, clear bits take the text colour and set bits the
    // background colour. Black and white turn the mask into all zeros or all ones for the AND.
    const uint32_t text = SetTextColor(port_dc, kBlack);
    const uint32_t background = SetBkColor(port_dc, kWhite);
    // The first XOR leaves D ^ S. The AND keeps that where the mask is set and clears it
    // elsewhere. The second XOR then gives D under transparent pixels and S under opaque ones.
    BitBlt(port_dc, x, y, w, h, image_dc, 0, 0, kSrcInvert);
    BitBlt(port_dc, x, y, w, h, mask_dc, 0, 0, kSrcAnd);
    BitBlt(port_dc, x, y, w, h, image_dc, 0, 0, kSrcInvert);
    SelectObject(mask_dc, previous_mask);
    DeleteObject(mask);
    // The port's DC belongs to the caller, so both colours are restored.
    SetBkColor(port_dc, background);
    SetTextColor(port_dc, text);
  }
  SelectObject(image_dc, previous_image);
  DeleteObject(image);
  if (scaled_tile != 0) rt_call_caller_pops(TileDispose, from, scaled_tile);
  DeleteDC(image_dc);
  DeleteDC(mask_dc);
}

}  // namespace

// Settles the key and the drawn size, then picks the way that suits the display. The tile stays
// locked until the drawing is done, because both ways use the pointer.
uint32_t DrawTileImpl(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key) {
  return fr_framed(VM_FN(DrawTileImpl), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawTileImpl);
    const FarPtr locked = GlobalLock(tile);
    const Tile t = view(locked);
    // The key is settled here once, so that the compositing and the mask work with the same
    // colour.
    if ((key & 0xFFu) == 0) key = t.first();
    const FarPtr num = vm_stack_ptr(u16(bp - 2)), den = vm_stack_ptr(u16(bp - 4));
    rt_call_caller_pops(GetTileScale, from, num, den);
    const Scale scale{s16(vm_read16(num)), s16(vm_read16(den))};
    int16_t w = t.width, h = t.height;
    // The division happens only when the two numbers differ, and it comes before any drawing.
    if (scale.scaled()) {
      w = scale.of(w);
      h = scale.of(h);
    }
    const uint16_t port_dc = port_word(port, gr_port::kDc);
    // Only the value 1 selects the mask way; anything else goes through the buffer.
    if (gg_read16(gg::g_noPaletteDevice) != 1)
      draw_composited(from, locked, port_dc, s16(x), s16(y), w, h, key, scale.scaled());
    else
      draw_masked(from, tile, locked, port_dc, s16(x), s16(y), w, h, key, scale.scaled());
    GlobalUnlock(tile);
  });
}

// Writes the tile into a plain pixel buffer, scaled by the shared scale when the flag is set.
// Transparent pixels are not touched, so the caller decides beforehand what shows through.
uint32_t CompositeTileToBuffer(uint32_t ret, FarPtr tile, FarPtr destination, uint16_t key, uint16_t scale,
                               uint16_t even_rows) {
  return fr_framed(VM_FN(CompositeTileToBuffer), ret, [&](uint16_t) {
    const Tile t = view(tile);
    const Scale s = scale_globals();
    int16_t width = t.width;
    if (scale != 0) {
      width = s.of(t.width);
      s.of(t.height);  // unused, but its division faults as the width's does
    }
    const uint8_t k = t.key(key);
    // An odd width gets one extra byte per row if the caller wants even rows: 185 pixels step by
    // 186.
    const int16_t gap = even_rows == 1 && (width & 1) != 0 ? 1 : 0;
    const int32_t step = width + gap;
    if (scale != 0)
      scale_rows(t.pixel(0), t.width, t.width, t.height, destination, step, s.num, s.den, k == kOpaqueKey, k);
    else if (k == kOpaqueKey && gap == 0)
      hmemcpy(destination, t.pixel(0), int32_t{t.width} * t.height);
    else
      blend_rows(t.pixel(0), t.width, destination, step, t.width, t.height, false, k);
  });
}

// Draws into the port's pixel block in memory, without its DC. A missing tile or block brings a
// message and no drawing.
uint32_t DrawTileToPortPixels(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key) {
  return fr_framed(VM_FN(DrawTileToPortPixels), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawTileToPortPixels);
    // This routine is reached without DrawTile, so it makes the same 16-colour replacement itself.
    if (gg_read16(gg::g_is16ColorDisplay) == 1 && (key & 0xFFu) != kOpaqueKey) key = kSixteenColourKey;
    if (tile == 0) return message(from, gg::g_strTileDrawNoTile);
    const Tile t = view(GlobalLock(tile));
    const uint16_t block = port_word(port, gr_port::kPixels);
    if (block == 0) {
      message(from, gg::g_strTileDrawNoPixels);
      GlobalUnlock(tile);
      return;
    }
    const FarPtr pixels = GlobalLock(block);
    const uint8_t k = t.key(key);
    const int16_t port_width = s16(port_word(port, gr_port::kWidth)), port_height = s16(port_word(port, gr_port::kHeight));
    const int16_t row_length = s16(port_word(port, gr_port::kRowWidth));
    const int16_t origin_x = s16(port_word(port, gr_port::kBounds)), origin_y = s16(port_word(port, gr_port::kBounds + 2));
    const bool no_clip = gg_read16(gg::g_tileDrawNoClip) != 0;
    int16_t px = s16(x), py = s16(y), w = t.width, h = t.height;
    int32_t skip = 0;  // into the tile's pixels
    // Wrapping the drawing in a lambda lets its early returns still reach the two unlocks below.
    auto draw = [&] {
      if (py >= port_height || px >= port_width) return;
      if (py < 0) {
        // Rows above the port are skipped in the tile: at y = -3 drawing starts three tile widths
        // in, with three rows fewer, at port row 0.
        skip += int32_t{-py} * t.width;
        h = s16(h + py);
        py = 0;
        if (h < 1) return;
      }
      // The no-clip flag lifts only the limits at the bottom and right. The top and left are
      // always cut, as the position must not be negative below.
      if (py + h >= port_height && !no_clip) h = s16(port_height - py);
      if (px < 0) {
        skip += -px;
        w = s16(w + px);
        px = 0;
        if (w < 1) return;
      }
      if (px + w >= port_width && !no_clip) w = s16(port_width - px);
      // The bounds' left and top shift port coordinates to the place in the block where the port's
      // area begins, and rows step by the block's row length rather than the port's width.
      const FarPtr at = vm_huge_add(pixels, static_cast<uint32_t>(origin_x + int32_t{s16(py + origin_y)} * row_length + px));
      const Scale s = scale_globals();
      const bool all = k == kOpaqueKey;
      if (s.scaled()) {
        scale_rows(t.pixel(skip), t.width, w, h, at, row_length, s.num, s.den, all, k);
      } else {
        // An opaque run of exactly 32 columns reads the tile as consecutive 32-byte rows.
        const int32_t source_step = all && w == 32 ? 32 : t.width;
        blend_rows(t.pixel(skip), source_step, at, row_length, w, h, all, k);
      }
    };
    draw();
    GlobalUnlock(tile);
    GlobalUnlock(block);
  });
}
