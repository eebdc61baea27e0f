// Bitmap objects and their bits: device-dependent bits in both directions, 8-bit DIBs in, the
// dimension, and the tags that travel with the bits. Bits are read and written in host pieces
// as long as the checked translation allows, else byte by byte, so a bad pointer faults at the
// exact byte the game's own copy would have faulted at.
#include "w16/gdi/w16_bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/kernel/w16_handles.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_tags.h"

namespace {
// Walks count bytes from a huge address in pieces that end at tile edges: piece(first byte
// index, host bytes, n) where a whole piece translates to host memory, else byte(first byte
// index, address) one byte at a time.
template <typename Piece, typename Byte>
void walk_huge(FarPtr p, uint32_t count, Piece&& piece, Byte&& byte) {
  uint32_t i = 0;
  while (i < count) {
    const FarPtr at = vm_huge_add(p, i);
    // A piece stops at the end of the 64 KB tile: from offset 0xFFF0 at most 16 bytes are taken,
    // and the next address is worked out afresh from p.
    uint32_t n = 0x10000u - vm_off(at);
    if (n > count - i) n = count - i;
    // When the piece does not translate, only one byte goes the slow way before a piece is tried
    // again, so the walk returns to host pieces as soon as it can.
    if (uint8_t* host = vm_try_host(at, n)) {
      piece(i, host, n);
      i += n;
    } else {
      byte(i, at);
      ++i;
    }
  }
}

// Calls fn(first byte index, host bytes, n) over count bytes from a huge address.
template <typename Fn>
void read_huge(FarPtr p, uint32_t count, Fn&& fn) {
  // The slow path hands fn a piece of length 1, so callers need one routine for both paths.
  // Indices arrive in ascending order without gaps, but a piece may begin or end in the middle of
  // a row.
  walk_huge(p, count, fn, [&](uint32_t i, FarPtr at) {
    const uint8_t byte = static_cast<uint8_t>(vm_read8(at));
    fn(i, &byte, 1u);
  });
}

// Calls fn(first byte index, host bytes to fill, n) the same way and stores what it filled.
template <typename Fn>
void write_huge(FarPtr p, uint32_t count, Fn&& fn) {
  // The byte is stored only after fn has filled it. If the store faults, the bytes before it have
  // already been written.
  walk_huge(p, count, fn, [&](uint32_t i, FarPtr at) {
    uint8_t byte = 0;
    fn(i, &byte, 1u);
    vm_write8(at, byte);
  });
}

W16GdiObject* bitmap_object(uint16_t handle) { return w16_gdi_object_of_type(handle, kW16ObjBitmap); }

bool view_has_planes(const W16TagView& v) { return v.plane0 != nullptr || v.plane1 != nullptr; }

// Row and column of the Win16 bits' byte i, tracked without a division per byte.
struct BitsCursor {
  // Counted in Win16 bytes, padding included. x is therefore a byte column, which covers eight
  // pixels at depth 1.
  int32_t stride;
  int32_t x = 0;
  int32_t y = 0;
  explicit BitsCursor(int32_t s) : stride(s) {}
  // Needed at the start of a piece, which can fall anywhere in a row: with a stride of 4, byte 10
  // is row 2, column 2.
  void seek(uint32_t i) {
    y = static_cast<int32_t>(i / static_cast<uint32_t>(stride));
    x = static_cast<int32_t>(i % static_cast<uint32_t>(stride));
  }
  void next() {
    if (++x == stride) {
      x = 0;
      ++y;
    }
  }
};
}  // namespace

uint16_t w16_create_bitmap(int16_t width, int16_t height, int32_t depth) {
  if (width <= 0 || height <= 0) return 0;
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjBitmap, &o);
  if (h == 0) return 0;
  W16Bitmap& b = o->bitmap;
  b.width = width;
  b.height = height;
  b.planes = 1;
  b.depth = static_cast<uint8_t>(depth);
  // Pixels take one byte each at both depths and rows are packed without padding. The largest
  // product, 32767 * 32767, fits in 32 bits.
  const uint32_t pixels = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  b.pixels = w16_gdi_pixels_alloc(pixels);
  b.tags.entries = depth == 8 ? pixels : 0;  // depth-1 bitmaps never get tag planes
  return h;
}

// Rows are padded to 16 bits. At depth 1 a width of 17 needs 4 bytes; at depth 8 a width of 5
// needs 6. This is the layout of the caller's bits, not of the bitmap's own pixels.
int32_t w16_bitmap_stride(const W16Bitmap* bitmap) {
  if (bitmap->depth == 1) return (bitmap->width + 15) / 16 * 2;
  return (bitmap->width + 1) & ~1;
}

int32_t w16_block_tag_view(uint16_t first_selector, uint32_t linear_offset, W16TagView* view) {
  *view = W16TagView{};
  // The view only borrows the block's planes. When no record is found it stays empty, and
  // w16_tag_view_read then answers 0, so callers may ignore the -1.
  W16TagBlock* r = w16_chrome_tags_of_block(first_selector, 0);
  if (r == nullptr) return -1;
  *view = W16TagView{r->plane0, r->plane1, r->entries, linear_offset};
  return 0;
}

int32_t w16_far_tag_view(FarPtr address, W16TagView* view) {
  *view = W16TagView{};
  uint16_t first = 0;
  uint32_t offset = 0;
  if (!w16_chrome_tagging_on() || w16_block_offset(address, &first, &offset) != 0) return -1;
  return w16_block_tag_view(first, offset, view);
}

uint32_t w16_tag_view_read(const W16TagView* view, int32_t plane, uint32_t i) {
  const uint32_t* p = plane == 0 ? view->plane0 : view->plane1;
  // The sum is made in 64 bits so that a large offset cannot wrap round to a valid index:
  // 0xFFFFFFFF + 1 stays beyond entries instead of becoming 0.
  const uint64_t k = uint64_t{view->offset} + i;
  return p != nullptr && k < view->entries ? p[k] : 0;
}

void w16_set_pixel_tags(W16Bitmap* bitmap, uint32_t pixel, uint32_t tag0, uint32_t tag1) {
  // This bound also turns away depth-1 bitmaps, whose entry count is 0.
  if (pixel >= bitmap->tags.entries) return;
  // Only a non-zero tag asks for a plane through w16_tag_plane0 or w16_tag_plane1. A zero tag uses
  // the plane already there, if there is one, so that an old tag is cleared without a plane being
  // requested just to hold zeros.
  uint32_t* p0 = tag0 != 0 ? w16_tag_plane0(&bitmap->tags) : bitmap->tags.plane0;
  uint32_t* p1 = tag1 != 0 ? w16_tag_plane1(&bitmap->tags) : bitmap->tags.plane1;
  if (p0 != nullptr) p0[pixel] = tag0;
  if (p1 != nullptr) p1[pixel] = tag1;
}

uint32_t w16_bitmap_set_bits(W16GdiObject* object, FarPtr bits, uint32_t count) {
  W16Bitmap& b = object->bitmap;
  const int32_t stride = w16_bitmap_stride(&b);
  const uint32_t total = static_cast<uint32_t>(stride) * static_cast<uint32_t>(b.height);
  // The limit is the padded size, and the clamped count is what callers get back. CreateBitmap
  // passes UINT32_MAX to mean the whole bitmap.
  if (count > total) count = total;

  W16TagView view{};
  bool tags = false;
  if (w16_chrome_tagging_on() && b.tags.entries != 0) {
    w16_far_tag_view(bits, &view);
    // Tags must be handled if either side has planes. Untagged bits copied over a tagged bitmap
    // still have to clear the old tags, which the plain memcpy below would leave behind.
    tags = view_has_planes(view) || b.tags.plane0 != nullptr || b.tags.plane1 != nullptr;
  }

  BitsCursor c(stride);
  read_huge(bits, count, [&](uint32_t first, const uint8_t* src, uint32_t n) {
    if (b.depth == 8 && !tags && stride == b.width) {
      // An even width has no padding: the bits are the pixels, byte for byte.
      std::memcpy(b.pixels + first, src, n);
      return;
    }
    c.seek(first);
    if (b.depth == 8) {
      // A row's bytes are contiguous on both sides: copy each row's visible part in one piece and
      // step over its padding byte.
      uint32_t k = 0;
      while (k < n) {
        // A run ends at the end of the row or of the piece, whichever comes first. With width 5
        // and stride 6, a run from x = 4 is 2 bytes: one visible pixel and one padding byte that
        // is skipped.
        const uint32_t run = std::min(n - k, static_cast<uint32_t>(stride - c.x));
        if (c.x < b.width) {
          const uint32_t visible = std::min(run, static_cast<uint32_t>(b.width - c.x));
          // Rows in b.pixels are width bytes apart, not stride, so the source index and the pixel
          // index drift apart by one for each padded row.
          const uint32_t pixel = static_cast<uint32_t>(c.y) * b.width + c.x;
          std::memcpy(b.pixels + pixel, src + k, visible);
          if (tags) {
            for (uint32_t j = 0; j < visible; ++j) {
              // Tags are looked up by source byte, padding counted, and stored by pixel.
              const uint32_t i = first + k + j;
              w16_set_pixel_tags(&b, pixel + j, w16_tag_view_read(&view, 0, i), w16_tag_view_read(&view, 1, i));
            }
          }
        }
        k += run;
        c.x += static_cast<int32_t>(run);
        if (c.x == stride) {
          c.x = 0;
          ++c.y;
        }
      }
      return;
    }
    for (uint32_t k = 0; k < n; ++k, c.next()) {
      uint8_t* row = b.pixels + static_cast<size_t>(c.y) * b.width;
      // The highest bit is the leftmost pixel, and each bit becomes a byte of 0 or 1. At width 10,
      // the second byte supplies only pixels 8 and 9; its other six bits are ignored.
      for (int32_t bit = 0; bit < 8; ++bit) {
        const int32_t x = c.x * 8 + bit;
        if (x < b.width) row[x] = static_cast<uint8_t>(src[k] >> (7 - bit) & 1);
      }
    }
  });
  return count;
}

void w16_bitmap_tags_to_block(const W16Bitmap* bitmap, FarPtr bits, uint32_t count) {
  uint16_t first = 0;
  uint32_t offset = 0;
  if (!w16_chrome_tagging_on() || w16_block_offset(bits, &first, &offset) != 0) return;
  const uint32_t* from[2] = {bitmap->tags.plane0, bitmap->tags.plane1};
  W16TagBlock* r = w16_chrome_tags_of_block(first, from[0] != nullptr || from[1] != nullptr);
  if (r == nullptr) return;
  // A plane the bitmap lacks but the block already has is still picked up here, so that the loop
  // overwrites its old tags with 0.
  uint32_t* to[2] = {from[0] != nullptr ? w16_tag_plane0(r) : r->plane0,
                     from[1] != nullptr ? w16_tag_plane1(r) : r->plane1};
  const int32_t stride = w16_bitmap_stride(bitmap);
  BitsCursor c(stride);
  for (uint32_t i = 0; i < count; ++i, c.next()) {
    const uint64_t k = uint64_t{offset} + i;
    // k only grows, so the first index past the block's entries ends the work.
    if (k >= r->entries) break;
    const bool inside = c.x < bitmap->width;
    const size_t pixel = static_cast<size_t>(c.y) * bitmap->width + c.x;
    for (int32_t p = 0; p < 2; ++p) {
      // k counts bytes in the block, while pixel counts packed bitmap pixels. Padding bytes get
      // tag 0, and pixel is not used for them.
      if (to[p] != nullptr) to[p][k] = inside && from[p] != nullptr ? from[p][pixel] : 0;
    }
  }
}

uint32_t w16_bitmap_get_bits(W16GdiObject* object, FarPtr bits, uint32_t count) {
  const W16Bitmap& b = object->bitmap;
  const int32_t stride = w16_bitmap_stride(&b);
  const uint32_t total = static_cast<uint32_t>(stride) * static_cast<uint32_t>(b.height);
  if (count > total) count = total;
  // Uses the count already clamped to the bitmap, because the tag loop has no row limit of its own
  // and would read past the last row.
  w16_bitmap_tags_to_block(&b, bits, count);

  BitsCursor c(stride);
  write_huge(bits, count, [&](uint32_t first, uint8_t* dst, uint32_t n) {
    c.seek(first);
    if (b.depth == 8) {
      // Each row's visible part in one piece, its padding out as 0.
      uint32_t k = 0;
      while (k < n) {
        const uint32_t run = std::min(n - k, static_cast<uint32_t>(stride - c.x));
        // A piece can begin on the padding byte itself. Then visible is 0 and the memset covers
        // the whole run.
        const uint32_t visible = c.x < b.width ? std::min(run, static_cast<uint32_t>(b.width - c.x)) : 0;
        if (visible != 0)
          std::memcpy(dst + k, b.pixels + static_cast<size_t>(c.y) * b.width + c.x, visible);
        std::memset(dst + k + visible, 0, run - visible);
        k += run;
        c.x += static_cast<int32_t>(run);
        if (c.x == stride) {
          c.x = 0;
          ++c.y;
        }
      }
      return;
    }
    for (uint32_t k = 0; k < n; ++k, c.next()) {
      const uint8_t* row = b.pixels + static_cast<size_t>(c.y) * b.width;
      uint8_t byte = 0;
      for (int32_t bit = 0; bit < 8; ++bit) {
        const int32_t x = c.x * 8 + bit;
        // The reverse of the unpacking in w16_bitmap_set_bits: a non-zero pixel sets its bit,
        // leftmost pixel highest, and bits beyond the width stay 0.
        if (x < b.width && row[x] != 0) byte = static_cast<uint8_t>(byte | 0x80 >> bit);
      }
      dst[k] = byte;
    }
  });
  return count;
}

// Only the tag planes are released; the bitmaps themselves and their pixels stay in use.
void w16_free_bitmap_tags() {
  for (uint32_t slot = 0; slot < kW16GdiHandleCount; ++slot) {
    W16GdiObject* o = w16_gdi_slot_object(slot);
    if (o != nullptr && o->type == kW16ObjBitmap) w16_free_tag_planes(&o->bitmap.tags);
  }
}

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t CreateBitmap(int16_t width, int16_t height, uint16_t planes, uint16_t bits_per_pixel, FarPtr bits) {
  // Multiplied in 32 bits, because in 16 bits 0xFFFF times 0xFFFF would come out as 1 and pass as
  // a monochrome bitmap.
  const uint32_t depth = uint32_t{planes} * bits_per_pixel;
  if (depth != 1 && depth != 8) {
    host_log(kW16CreateBitmapDepthText);
    return 0;
  }
  const uint16_t h = w16_create_bitmap(width, height, static_cast<int32_t>(depth));
  if (h == 0) return 0;
  W16GdiObject* o = bitmap_object(h);
  if (bits != 0) w16_bitmap_set_bits(o, bits, UINT32_MAX);
  // Sent after the bits are stored, so the presenter is told of the bitmap with its contents
  // already in place.
  present_routines.emit_bitmap(kCoreBitmapCreated, h, 0, nullptr);
  return h;
}

int32_t SetBitmapBits(uint16_t bitmap, uint32_t bytes, FarPtr bits) {
  W16GdiObject* o = bitmap_object(bitmap);
  if (o == nullptr || bits == 0) return 0;
  const uint32_t n = w16_bitmap_set_bits(o, bits, bytes);
  present_routines.emit_bitmap(kCoreBitmapChanged, bitmap, 0, nullptr);
  return static_cast<int32_t>(n);
}

int32_t GetBitmapBits(uint16_t bitmap, int32_t bytes, FarPtr bits) {
  W16GdiObject* o = bitmap_object(bitmap);
  // A negative count has to be stopped before the cast: -1 would become 0xFFFFFFFF and be clamped
  // to the whole bitmap.
  if (o == nullptr || bits == 0 || bytes <= 0) return 0;
  return static_cast<int32_t>(w16_bitmap_get_bits(o, bits, static_cast<uint32_t>(bytes)));
}

uint32_t SetBitmapDimension(uint16_t bitmap, int16_t width, int16_t height) {
  W16GdiObject* o = bitmap_object(bitmap);
  if (o == nullptr) return 0;
  W16Bitmap& b = o->bitmap;
  // Width goes in the low word and height in the high word. The casts to uint16_t stop a negative
  // width from spreading its sign into the height: -1 gives 0x0000FFFF.
  const uint32_t old = static_cast<uint16_t>(b.dimension_x) | static_cast<uint32_t>(static_cast<uint16_t>(b.dimension_y)) << 16;
  b.dimension_x = width;
  b.dimension_y = height;
  return old;
}

uint32_t GetBitmapDimension(uint16_t bitmap) {
  const W16GdiObject* o = bitmap_object(bitmap);
  // A bad handle gives the same 0 as a dimension of 0 by 0, so the caller cannot tell them apart.
  if (o == nullptr) return 0;
  return static_cast<uint16_t>(o->bitmap.dimension_x) |
         static_cast<uint32_t>(static_cast<uint16_t>(o->bitmap.dimension_y)) << 16;
}

uint16_t CreateDIBitmap(uint16_t dc, FarPtr header, uint32_t init, FarPtr bits, FarPtr info, uint16_t usage) {
  if (header == 0) return 0;
  const int32_t width = static_cast<int32_t>(vm_read32(vm_far_add(header, 4)));
  int32_t height = static_cast<int32_t>(vm_read32(vm_far_add(header, 8)));
  // An out-of-range height becomes 0, which the support test below refuses. This also keeps
  // std::abs away from the one value it cannot negate, and lets rows fit in 16 bits.
  if (height < -32767 || height > 32767) height = 0;
  const uint32_t planes = vm_read16(vm_far_add(header, 12));
  const uint32_t bit_count = vm_read16(vm_far_add(header, 14));
  const uint32_t compression = vm_read32(vm_far_add(header, 16));
  const bool with_bits = (init & kW16CbmInit) != 0;
  // The colour usage, bits and info are checked only when the caller asks for initial bits;
  // otherwise they are not used.
  const bool supported = bit_count == 8 && compression == 0 && planes == 1 && width >= 1 && width <= 32767 &&
                         height != 0 && (!with_bits || (usage == 0 && bits != 0 && info != 0));
  if (!supported) vm_fault(kVmFaultUnsupported, 0, kW16DibUnsupportedText);

  const int32_t rows = std::abs(height);
  const uint16_t h = w16_create_bitmap(static_cast<int16_t>(width), static_cast<int16_t>(rows), 8);
  if (h == 0) return 0;
  if (with_bits) {
    W16Bitmap& b = bitmap_object(h)->bitmap;
    const uint32_t info_size = vm_read32(info);
    const uint32_t used = vm_read32(vm_far_add(info, 32));
    // A count of 0 or above 256 is read as a full table of 256 entries.
    const uint32_t colours = used >= 1 && used <= 256 ? used : 256;
    // A handle without a DC record is replaced by 0 for the colour matching.
    const uint16_t map_dc = w16_dc_record(dc) != nullptr ? dc : 0;
    uint8_t map[256] = {};  // indices beyond the table become 0
    // The colour table follows the info header, whose first field gives its own size.
    const FarPtr table = vm_far_add(info, info_size);
    for (uint32_t i = 0; i < colours; ++i) {
      const FarPtr q = vm_far_add(table, 4 * i);  // blue, green, red, reserved
      const uint32_t blue = vm_read8(q), green = vm_read8(vm_far_add(q, 1)), red = vm_read8(vm_far_add(q, 2));
      // Colours are matched once per table entry, which leaves a plain lookup for each pixel.
      map[i] = w16_color_to_index(map_dc, w16_rgb(red, green, blue));
    }

    W16TagView view{};
    w16_far_tag_view(bits, &view);
    // Only the source's planes matter here: the bitmap is new and has no old tags to clear.
    const bool tags = view_has_planes(view);
    // DIB rows are padded to 4 bytes, unlike the 2 of SetBitmapBits: a width of 5 takes 8.
    const uint32_t source_stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    for (int32_t u = 0; u < rows; ++u) {
      // With three rows, the first stored row lands in row 2 for height 3, and in row 0 for height
      // -3.
      const int32_t y = height > 0 ? rows - 1 - u : u;  // positive heights are stored bottom-up
      uint8_t* row = b.pixels + static_cast<size_t>(y) * width;
      const uint32_t row_start = static_cast<uint32_t>(u) * source_stride;
      // Reading row by row, and only width bytes of each, means the padding is never touched and
      // cannot fault.
      read_huge(vm_huge_add(bits, row_start), static_cast<uint32_t>(width),
                [&](uint32_t first, const uint8_t* src, uint32_t n) {
                  for (uint32_t k = 0; k < n; ++k) row[first + k] = map[src[k]];
                  if (!tags) return;
                  for (uint32_t k = 0; k < n; ++k) {
                    // Counted from the start of bits, padding included, because the view's offset
                    // belongs to that address and not to the current row.
                    const uint32_t i = row_start + first + k;
                    w16_set_pixel_tags(&b, static_cast<uint32_t>(y) * width + first + k,
                                       w16_tag_view_read(&view, 0, i), w16_tag_view_read(&view, 1, i));
                  }
                });
    }
  }
  present_routines.emit_bitmap(kCoreBitmapCreated, h, dc, nullptr);
  return h;
}
