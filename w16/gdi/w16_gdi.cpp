// The GDI object pool and the stock objects, with the Win16 functions that create, select and
// delete pens, brushes, fonts and palettes (bitmaps are made in w16_bitmap.cpp). Deleting is
// refused while a DC still holds the object, so a DC never points at a freed record.
#include "w16/gdi/w16_gdi.h"

#include <cstring>
#include <initializer_list>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_bytes.h"
#include "w16/gdi/w16_dc.h"
#include "w16/kernel/w16_handles.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"


namespace {
// Slots run in step with g_table: a live handle has its record at slot_of(handle), and a free one
// has null there. w16_gdi_alloc and w16_gdi_free change both together, along with g_live.
W16GdiObject* g_pool[kW16GdiHandleCount];
W16GdiObject g_stock[kW16StockCount];
W16HandleTable g_table;
uint32_t g_live = 0;

// Handles step by 2, so with the base 0x4000 handle 0x4006 gives slot 3. Nothing is range-checked
// here; callers pass handles the table has just issued or confirmed.
int32_t slot_of(uint16_t handle) { return (handle - kW16GdiHandleBase) / 2; }

// A spare is out of bounds to the address sanitizer until it is handed out again, so a pointer kept
// past its object's deletion is still caught.
void gdi_spare_hide(void* p, size_t bytes) {
#if defined(ASAN_POISON_MEMORY_REGION)
  ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p;
  (void)bytes;
#endif
}
void gdi_spare_show(void* p, size_t bytes) {
#if defined(ASAN_UNPOISON_MEMORY_REGION)
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p;
  (void)bytes;
#endif
}

// Freed records and small pixel stores wait here for the next object, so a drawing loop that makes
// and deletes a brush (and the bitmap it is made of) per square asks the host for no memory. Both
// come back zeroed, as fresh ones would.
constexpr uint32_t kGdiSpareRecords = 64;
// Used as a stack: the record freed last is handed out first. Records in it own no pixels, tags or
// palette arrays, since those were released before the record came here.
W16GdiObject* g_gdi_spare_records[kGdiSpareRecords];
uint32_t g_gdi_spare_record_count = 0;

struct GdiSparePixels {
  uint8_t* pixels;
  // The exact size of the store. w16_gdi_pixels_alloc reuses a store only for a request of this
  // same size.
  uint32_t bytes;
};
constexpr uint32_t kGdiSparePixelSlots = 16, kGdiSparePixelMostBytes = 1024;
GdiSparePixels g_gdi_spare_pixels[kGdiSparePixelSlots];
uint32_t g_gdi_spare_pixel_count = 0;
uint32_t g_gdi_spare_pixel_victim = 0;  // the slot a full cache gives up next

// Takes ownership of the pixels, either caching them or giving them back to the host. The size
// must be the one they were allocated with, because the cache files them under it: an 8 x 8 bitmap
// waits as 64 bytes and serves only another request for 64.
void gdi_release_pixels(uint8_t* pixels, uint32_t bytes) {
  if (pixels == nullptr) return;
  if (bytes == 0 || bytes > kGdiSparePixelMostBytes) {
    host_free(pixels);
    return;
  }
  gdi_spare_hide(pixels, bytes);
  if (g_gdi_spare_pixel_count < kGdiSparePixelSlots) {
    g_gdi_spare_pixels[g_gdi_spare_pixel_count++] = GdiSparePixels{pixels, bytes};
    return;
  }
  // With all 16 slots taken, the slots are replaced in rotation, so a cache full of sizes nobody
  // asks for any more is gradually renewed.
  GdiSparePixels& victim = g_gdi_spare_pixels[g_gdi_spare_pixel_victim];
  g_gdi_spare_pixel_victim = (g_gdi_spare_pixel_victim + 1) % kGdiSparePixelSlots;
  // The store leaves the cache here, so it must be addressable again before the host gets it back.
  gdi_spare_show(victim.pixels, victim.bytes);
  host_free(victim.pixels);
  victim = GdiSparePixels{pixels, bytes};
}

// The static colours as the screen's start-up loaded them, each mapped to its own index.
void stock_default_palette(int32_t n) {
  W16GdiObject& o = g_stock[n];
  o.type = kW16ObjPalette;
  o.stock = 1;
  W16Palette& p = o.palette;
  p.count = 20;
  p.entries = static_cast<uint8_t*>(host_calloc(20 * 4));
  p.map = static_cast<uint8_t*>(host_calloc(20));
  const uint8_t* screen = w16_screen_palette();
  for (int32_t i = 0; i < 20; ++i) {
    // The 20 static colours sit at both ends of the screen palette: entries 0-9 keep their number,
    // and 10-19 become 246-255.
    const int32_t index = i < 10 ? i : i + 236;
    // Screen entries are 3 bytes and logical palette entries 4; the fourth byte, the flags, stays
    // 0 from the calloc.
    std::memcpy(&p.entries[i * 4], &screen[index * 3], 3);
    p.map[i] = static_cast<uint8_t>(index);
  }
  // Marks the map as usable, so colour lookups through this palette read it directly.
  // RealizePalette turns stock palettes away, so this map is not rebuilt there.
  p.mapped = 1;
}
}  // namespace

void w16_stock_pen(int32_t n, int16_t style, uint32_t colour) {
  g_stock[n].type = kW16ObjPen;
  g_stock[n].stock = 1;
  g_stock[n].pen = W16Pen{.style = style, .width = 1, .colour = colour};
}

void w16_stock_brush(int32_t n, int16_t style, uint32_t colour) {
  g_stock[n].type = kW16ObjBrush;
  g_stock[n].stock = 1;
  g_stock[n].brush.style = style;
  g_stock[n].brush.colour = colour;
}

// Asks the routine table at the moment of the call. While the fonts have not filled that table,
// the index is -1 and the LOGFONT is left untouched.
void w16_stock_font(int32_t n) {
  W16GdiObject& o = g_stock[n];
  o.type = kW16ObjFont;
  o.stock = 1;
  o.font.font_index = w16_font_routines.system_font();
  if (o.font.font_index >= 0) w16_font_routines.fill_logfont(o.font.font_index, o.font.logfont);
}

void w16_gdi_start() {
  for (uint32_t slot = 0; slot < kW16GdiHandleCount; ++slot) {
    if (g_pool[slot] == nullptr) continue;
    // Owned data goes first, as the record holds the only pointers to it used here. The records
    // themselves go straight to the host, not to the spare list; spares already waiting stay there
    // across a restart.
    w16_gdi_free_data(g_pool[slot]);
    host_free(g_pool[slot]);
    g_pool[slot] = nullptr;
  }
  for (W16GdiObject& o : g_stock) {
    // Must come before the memset, which would wipe the palette's pointers. On the first run the
    // type is 0 and nothing is released.
    w16_gdi_free_data(&o);
    std::memset(&o, 0, sizeof o);
  }
  w16_handle_table_init(&g_table, kW16GdiHandleBase, kW16GdiHandleCount);
  g_live = 0;

  w16_stock_brush(kW16WhiteBrush, kW16BrushSolid, 0xFFFFFF);
  w16_stock_brush(kW16LtGrayBrush, kW16BrushSolid, 0xC0C0C0);
  w16_stock_brush(kW16GrayBrush, kW16BrushSolid, 0x808080);
  w16_stock_brush(kW16DkGrayBrush, kW16BrushSolid, 0x404040);
  w16_stock_brush(kW16BlackBrush, kW16BrushSolid, 0x000000);
  w16_stock_brush(kW16NullBrush, kW16BrushHollow, 0);
  w16_stock_pen(kW16WhitePen, 0, 0xFFFFFF);
  w16_stock_pen(kW16BlackPen, 0, 0x000000);
  w16_stock_pen(kW16NullPen, kW16PenNull, 0);
  // Slot 9 stays empty.
  for (int32_t n : {kW16OemFixedFont, kW16AnsiFixedFont, kW16AnsiVarFont, kW16SystemFont, kW16DeviceDefaultFont,
                    kW16SystemFixedFont}) {
    w16_stock_font(n);
  }
  // Copies colours out of the screen palette, so the static colours have to be loaded there before
  // w16_gdi_start runs.
  stock_default_palette(kW16DefaultPalette);
}

W16GdiObject* w16_gdi_object(uint16_t handle) {
  // Only even handles from 0x0E00 to 0x0E20 are stock handles; others are left to the pool's
  // table. 0x0E12 is the empty slot 9, whose type 0 makes the result null.
  if (handle >= kW16StockBase && handle <= kW16StockBase + 2 * (kW16StockCount - 1) && (handle & 1) == 0) {
    W16GdiObject* o = &g_stock[(handle - kW16StockBase) / 2];
    return o->type != 0 ? o : nullptr;
  }
  if (!w16_handle_valid(&g_table, handle)) return nullptr;
  return g_pool[slot_of(handle)];
}

W16GdiObject* w16_gdi_object_of_type(uint16_t handle, uint8_t type) {
  W16GdiObject* o = w16_gdi_object(handle);
  return o != nullptr && o->type == type ? o : nullptr;
}

uint16_t w16_stock_handle(int32_t n) { return static_cast<uint16_t>(kW16StockBase + 2 * n); }

// On failure the out pointer is not written, so callers test the handle before they touch the
// record.
uint16_t w16_gdi_alloc(uint8_t type, W16GdiObject** out) {
  const uint16_t handle = w16_handle_alloc(&g_table);
  if (handle == 0) {
    host_log(kW16GdiExhaustedText);
    return 0;
  }
  W16GdiObject* o = nullptr;
  if (g_gdi_spare_record_count != 0) {
    o = g_gdi_spare_records[--g_gdi_spare_record_count];
    // A spare must be made addressable before it is zeroed, and zeroed because it still holds the
    // fields of the object that was deleted.
    gdi_spare_show(o, sizeof *o);
    w16_zero(o);
  } else {
    o = static_cast<W16GdiObject*>(host_calloc(sizeof(W16GdiObject)));
  }
  o->type = type;
  g_pool[slot_of(handle)] = o;
  ++g_live;
  if (out != nullptr) *out = o;
  return handle;
}

uint8_t* w16_gdi_pixels_alloc(uint32_t bytes) {
  for (uint32_t i = 0; i < g_gdi_spare_pixel_count; ++i) {
    if (g_gdi_spare_pixels[i].bytes != bytes) continue;
    uint8_t* pixels = g_gdi_spare_pixels[i].pixels;
    // The last store moves into the gap, which keeps the used slots contiguous. The rotation index
    // goes back to 0 when it falls outside them.
    g_gdi_spare_pixels[i] = g_gdi_spare_pixels[--g_gdi_spare_pixel_count];
    if (g_gdi_spare_pixel_victim >= g_gdi_spare_pixel_count) g_gdi_spare_pixel_victim = 0;
    gdi_spare_show(pixels, bytes);
    std::memset(pixels, 0, bytes);
    return pixels;
  }
  return static_cast<uint8_t*>(host_calloc(bytes));
}

// Releases what the record points to but not the record, and clears the pointers so they do not
// outlive their memory. Pens, brushes and fonts keep everything inside the record and need
// nothing.
void w16_gdi_free_data(W16GdiObject* object) {
  if (object->type == kW16ObjBitmap) {
    const W16Bitmap& b = object->bitmap;
    // The size is worked out again from width and height, so these must still be the values the
    // pixels were allocated for.
    gdi_release_pixels(b.pixels, static_cast<uint32_t>(b.width) * static_cast<uint32_t>(b.height));
    object->bitmap.pixels = nullptr;
    w16_free_tag_planes(&object->bitmap.tags);
  } else if (object->type == kW16ObjPalette) {
    host_free(object->palette.entries);
    host_free(object->palette.map);
    object->palette.entries = nullptr;
    object->palette.map = nullptr;
  }
}

void w16_gdi_free(uint16_t handle) {
  if (!w16_handle_valid(&g_table, handle)) return;
  // A reference to the pool slot, so setting it to null below empties the slot itself.
  W16GdiObject*& o = g_pool[slot_of(handle)];
  w16_gdi_free_data(o);
  if (g_gdi_spare_record_count < kGdiSpareRecords) {
    // Hidden only after w16_gdi_free_data, which still reads the record.
    gdi_spare_hide(o, sizeof *o);
    g_gdi_spare_records[g_gdi_spare_record_count++] = o;
  } else {
    host_free(o);
  }
  o = nullptr;
  w16_handle_free(&g_table, handle);
  --g_live;
}

W16GdiObject* w16_gdi_slot_object(uint32_t slot) {
  // Checked before the handle is computed, because the cast to 16 bits would wrap: slot 32768
  // would come out as 0x4000, the handle of slot 0.
  if (slot >= kW16GdiHandleCount) return nullptr;
  return w16_gdi_object(static_cast<uint16_t>(kW16GdiHandleBase + 2 * slot));
}

uint32_t w16_gdi_live_count() { return g_live; }

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t CreatePen(int16_t style, int16_t width, uint32_t color) {
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjPen, &o);
  if (h != 0) o->pen = W16Pen{.style = style, .width = width, .colour = color};
  return h;
}

uint16_t CreateSolidBrush(uint32_t color) {
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjBrush, &o);
  if (h != 0) {
    o->brush.style = kW16BrushSolid;
    o->brush.colour = color;
  }
  return h;
}

uint16_t CreatePatternBrush(uint16_t bitmap) {
  const W16GdiObject* b = w16_gdi_object_of_type(bitmap, kW16ObjBitmap);
  // Tested before allocating, so a bad bitmap handle uses up no pool slot.
  if (b == nullptr) return 0;
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjBrush, &o);
  if (h == 0) return 0;
  const W16Bitmap& bm = b->bitmap;
  o->brush.style = kW16BrushPattern;
  o->brush.mono_pattern = bm.depth == 1 ? 1u : 0u;
  // Copied now: later changes to the bitmap do not reach the brush.
  // A bitmap narrower or shorter than 8 repeats across the pattern.
  // The rows and columns wrap by counting, not by a division per byte.
  for (int32_t y = 0, from_y = 0; y < 8; ++y) {
    const uint8_t* row = bm.pixels + from_y * bm.width;
    uint8_t* to = o->brush.pattern + y * 8;
    // Only the first 8 columns of a wider bitmap count. A bitmap 3 wide fills each row with its
    // columns 0,1,2,0,1,2,0,1.
    if (bm.width >= 8) {
      std::memcpy(to, row, 8);
    } else {
      for (int32_t x = 0, from_x = 0; x < 8; ++x) {
        to[x] = row[from_x];
        if (++from_x == bm.width) from_x = 0;
      }
    }
    if (++from_y == bm.height) from_y = 0;
  }
  return h;
}

uint16_t CreateFontIndirect(FarPtr logfont) {
  uint8_t lf[kW16LogFontBytes];
  vm_read_bytes(logfont, lf, sizeof lf);
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjFont, &o);
  if (h == 0) return 0;
  std::memcpy(o->font.logfont, lf, sizeof lf);
  // The match is made against the fonts loaded at this point, and the LOGFONT is kept beside it as
  // the game gave it.
  o->font.font_index = w16_font_routines.match_font(lf);
  return h;
}

uint16_t CreatePalette(FarPtr logpalette) {
  const uint32_t count = vm_read16(vm_far_add(logpalette, 2));
  // The count comes from game memory and sizes the read into the 1024-byte buffer below, so it has
  // to be checked before that read.
  if (count == 0 || count > 256) return 0;
  uint8_t entries[256 * 4];
  vm_read_bytes(vm_far_add(logpalette, 4), entries, count * 4);
  W16GdiObject* o = nullptr;
  const uint16_t h = w16_gdi_alloc(kW16ObjPalette, &o);
  if (h == 0) return 0;
  W16Palette& p = o->palette;
  p.count = static_cast<int16_t>(count);
  p.entries = static_cast<uint8_t*>(host_calloc(count * 4));
  // Allocated but not yet meaningful: mapped is still 0, so colours resolve to the nearest static
  // colour until RealizePalette fills the map.
  p.map = static_cast<uint8_t*>(host_calloc(count));
  std::memcpy(p.entries, entries, count * 4);
  present_routines.emit_palette(kCoreEventCreatePalette, h, count, 0, 0, 0, 0);
  return h;
}

uint16_t GetStockObject(int16_t index) {
  if (index < 0 || index >= kW16StockCount) return 0;
  return w16_gdi_object(w16_stock_handle(index)) != nullptr ? w16_stock_handle(index) : 0;
}

uint16_t SelectObject(uint16_t dc, uint16_t object) {
  W16Dc* d = w16_dc_record(dc);
  W16GdiObject* o = w16_gdi_object(object);
  if (d == nullptr || o == nullptr) return 0;
  uint16_t old = 0;
  switch (o->type) {
    case kW16ObjPen:
      old = d->pen;
      d->pen = object;
      return old;
    case kW16ObjBrush:
      old = d->brush;
      d->brush = object;
      return old;
    case kW16ObjFont:
      old = d->font;
      d->font = object;
      return old;
    case kW16ObjBitmap: {
      if (d->kind != kW16DcMemory) return 0;
      // A bitmap can be in only one memory DC at a time. Selecting it again into the DC that
      // already holds it is allowed.
      if (o->bitmap.selected_into != 0 && o->bitmap.selected_into != dc) return 0;
      old = d->bitmap;
      // The old bitmap is let go before the new one is marked. When both are the same bitmap, the
      // reverse order would leave it marked as free while the DC still holds it.
      if (W16GdiObject* previous = w16_gdi_object_of_type(old, kW16ObjBitmap)) previous->bitmap.selected_into = 0;
      o->bitmap.selected_into = dc;
      d->bitmap = object;
      return old;
    }
    default:
      return 0;  // palettes go through SelectPalette
  }
}

// Only records the choice and reports it; the screen palette and the entry map change in
// RealizePalette. The third argument is ignored.
uint16_t SelectPalette(uint16_t dc, uint16_t palette, int16_t) {
  W16Dc* d = w16_dc_record(dc);
  if (d == nullptr || w16_gdi_object_of_type(palette, kW16ObjPalette) == nullptr) return 0;
  const uint16_t old = d->palette;
  d->palette = palette;
  present_routines.emit_palette(kCoreEventSelectPalette, palette, 0, 0, dc, 0, d->window);
  return old;
}

int16_t DeleteObject(uint16_t object) {
  W16GdiObject* o = w16_gdi_object(object);
  if (o == nullptr) return 0;
  // Reports success but frees nothing, so a game may delete stock objects without losing them.
  if (o->stock) return 1;
  if (w16_object_selected(object) || (o->type == kW16ObjBitmap && o->bitmap.selected_into != 0)) {
    host_log(kW16DeleteSelectedText);
    return 0;
  }
  // Otherwise a new palette given the same handle would be taken for the one now realized.
  if (o->type == kW16ObjPalette) w16_forget_realized_palette(object);
  if (o->type == kW16ObjBitmap) {
    present_routines.emit_bitmap(kCoreBitmapDeleted, object, 0, nullptr);
    // A memory DC must not later delete whatever object reuses this handle as its own bitmap.
    w16_forget_own_bitmap(object);
  }
  // Comes last, because the steps above still need the handle and the record.
  w16_gdi_free(object);
  return 1;
}
