// The DC pool, its live list and the Win16 DC functions. A drawing call turns its DC into a
// W16DrawTarget (memory DCs draw into their selected bitmap, window and screen DCs into the
// screen) and reports what it drew through w16_note_drawn_rect.
#include "w16/gdi/w16_dc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/host_api.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_bitmap.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_bytes.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/kernel/w16_handles.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"


namespace {
// A DC is live when its handle is allocated in g_table, its record here is filled and its slot is
// in the live list. w16_alloc_dc sets up all three and w16_free_dc undoes all three, so a change
// to one must keep the others in step.
W16Dc g_dcs[kW16DcCapacity];
W16HandleTable g_table;
// Dense list of live DC slots, and each slot's place in it; scans over all DCs walk only this.
int32_t g_live[kW16DcCapacity];
// Valid just for live slots, where g_live[g_live_place[slot]] == slot; entries of freed slots are
// stale until live_add rewrites them.
int32_t g_live_place[kW16DcCapacity];
int32_t g_live_count = 0;

// Handles step by two, so base + 6 is slot 3. There is no range check here: the handle must
// already have passed the table's validation.
int32_t slot_of(uint16_t dc) { return (dc - kW16DcHandleBase) / 2; }
uint16_t handle_of(const W16Dc* d) { return static_cast<uint16_t>(kW16DcHandleBase + 2 * (d - g_dcs)); }

void live_add(int32_t slot) {
  g_live_place[slot] = g_live_count;
  g_live[g_live_count++] = slot;
}

// Constant time: the last entry moves into the gap, so the list keeps no order. Removing slot 4
// from 4, 7, 9 leaves 9, 7. The slot must be live, or a stale place would overwrite another DC's
// entry.
void live_remove(int32_t slot) {
  const int32_t place = g_live_place[slot];
  const int32_t last = g_live[--g_live_count];
  g_live[place] = last;
  g_live_place[last] = place;
}

W16Rect screen_rect() {
  return W16Rect{0, 0, static_cast<int16_t>(w16_screen_width()), static_cast<int16_t>(w16_screen_height())};
}

// SetBkColor and SetTextColor: the old COLORREF, or 80000000h for a bad DC.
uint32_t set_colour(uint16_t dc, uint32_t W16Dc::*field, uint32_t color) {
  W16Dc* d = w16_dc_record(dc);
  return d != nullptr ? std::exchange(d->*field, color) : 0x80000000u;
}

// SetBkMode and SetPolyFillMode, whose modes are both 1 or 2: the old mode, or 0.
int16_t set_mode(uint16_t dc, uint16_t W16Dc::*field, int16_t mode) {
  W16Dc* d = w16_dc_record(dc);
  // A refused mode leaves the field unchanged. Accepted modes are nonzero, which lets 0 stand for
  // failure.
  if (d == nullptr || (mode != 1 && mode != 2)) return 0;
  return static_cast<int16_t>(std::exchange(d->*field, static_cast<uint16_t>(mode)));
}
}  // namespace

void w16_dc_start() {
  // The clip regions are heap blocks owned by their DCs, so they go before the memset wipes the
  // pointers to them.
  for (W16Dc& d : g_dcs) host_free(d.clip_region);
  std::memset(g_dcs, 0, sizeof g_dcs);
  g_live_count = 0;
  w16_handle_table_init(&g_table, kW16DcHandleBase, kW16DcCapacity);
  w16_display_caps = W16DisplayCaps{};
}

// Returns 0 and leaves *out untouched when the pool is full. The new DC has no bitmap, window or
// clip region; the caller fills in what its kind needs.
uint16_t w16_alloc_dc(uint8_t kind, W16Dc** out) {
  const uint16_t dc = w16_handle_alloc(&g_table);
  if (dc == 0) {
    host_log(kW16DcExhaustedText);
    return 0;
  }
  const int32_t slot = slot_of(dc);
  W16Dc& d = g_dcs[slot];
  d = W16Dc{};
  d.in_use = 1;
  d.kind = kind;
  d.pen = w16_stock_handle(kW16BlackPen);
  d.brush = w16_stock_handle(kW16WhiteBrush);
  d.font = w16_stock_handle(kW16SystemFont);
  d.palette = w16_stock_handle(kW16DefaultPalette);
  d.text_colour = 0x000000;
  d.bk_colour = 0xFFFFFF;
  d.bk_mode = 2;
  d.poly_fill_mode = 1;
  live_add(slot);
  if (out != nullptr) *out = &d;
  return dc;
}

void w16_free_dc(uint16_t dc) {
  W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return;
  // The bitmap's back link is cleared only if it still names this DC. d->bitmap is zeroed before
  // DeleteObject because this DC is still in the live list, and w16_object_selected would go on
  // reporting the bitmap as selected.
  if (d->kind == kW16DcMemory) {
    W16GdiObject* b = w16_gdi_object_of_type(d->bitmap, kW16ObjBitmap);
    if (b != nullptr && b->bitmap.selected_into == dc) b->bitmap.selected_into = 0;
    d->bitmap = 0;
    if (d->own_bitmap != 0) DeleteObject(d->own_bitmap);
  }
  host_free(d->clip_region);
  live_remove(slot_of(dc));
  *d = W16Dc{};
  // The handle is released last, when the slot is already blank and out of the live list.
  w16_handle_free(&g_table, dc);
}

uint16_t w16_get_window_dc(uint16_t window, int32_t persistent) {
  W16Dc* d = nullptr;
  const uint16_t dc = w16_alloc_dc(window != 0 ? kW16DcWindow : kW16DcScreen, &d);
  if (dc == 0) return 0;
  d->window = window;
  // The serial lets w16_dc_target notice that the window behind this DC is no longer the one it
  // was made for.
  d->window_serial = w16_window_routines.window_serial(window);
  d->persistent = persistent ? 1 : 0;
  return dc;
}

W16Dc* w16_dc_record(uint16_t dc) {
  if (!w16_handle_valid(&g_table, dc)) return nullptr;
  return &g_dcs[slot_of(dc)];
}

// Returns -1 for a bad DC, or for a memory DC whose bitmap handle no longer names a bitmap; the
// target is then only partly filled and must not be drawn into.
int32_t w16_dc_target(uint16_t dc, W16DrawTarget* target) {
  W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return -1;
  // Field by field: the clip's 4 KB of rectangles are written by whatever sets the clip, and
  // zeroing them on every drawing call was most of a small fill's cost.
  target->pixels = nullptr;
  target->width = target->height = target->pitch = 0;
  target->monochrome = 0;
  target->tags = nullptr;
  target->tag_pitch = 0;
  target->origin_x = target->origin_y = 0;
  // A zero count is enough to empty the clip: readers such as w16_for_each_clipped stop at the
  // count and never see the old rectangles.
  target->clip.count = 0;
  target->on_screen = 0;
  target->dc = d;
  if (d->kind == kW16DcMemory) {
    W16GdiObject* o = w16_gdi_object_of_type(d->bitmap, kW16ObjBitmap);
    if (o == nullptr) return -1;
    W16Bitmap& b = o->bitmap;
    target->pixels = b.pixels;
    target->width = b.width;
    target->height = b.height;
    // Pixels take one byte each with no row padding, so the pitch is the width, not
    // w16_bitmap_stride: a monochrome bitmap 5 wide has pitch 5 but stride 2.
    target->pitch = b.width;
    target->monochrome = b.depth == 1 ? 1 : 0;
    w16_region_set_rect(&target->clip, W16Rect{0, 0, b.width, b.height});
    // A null tags pointer tells the drawing code to skip tag work; monochrome bitmaps always get
    // one.
    if (w16_chrome_tagging_on() && b.depth != 1) {
      target->tags = &b.tags;
      target->tag_pitch = b.width;
    }
    return 0;
  }
  target->pixels = w16_screen_pixels();
  target->width = w16_screen_width();
  target->height = w16_screen_height();
  target->pitch = target->width;
  target->on_screen = 1;
  target->tags = w16_screen_tag_record();
  target->tag_pitch = target->width;
  if (d->kind == kW16DcScreen) {
    w16_region_set_rect(&target->clip, screen_rect());
    return 0;
  }
  int32_t x = 0, y = 0;
  // The serial is compared first, so a DC that outlived its window never asks for the region of
  // another window that now has the same handle.
  if (w16_window_routines.window_serial(d->window) != d->window_serial ||
      w16_window_routines.client_region(d->window, &x, &y, &target->clip) != 0) {
    // No visible region: the call still succeeds and draws nothing.
    w16_region_clear(&target->clip);
    return 0;
  }
  // Clip rectangles are in screen coordinates and callers add the origin to theirs: with origin
  // (100, 40), DC point (10, 5) is screen pixel (110, 45).
  target->origin_x = x;
  target->origin_y = y;
  if (d->paint_clip && d->clip_region != nullptr) w16_region_intersect(&target->clip, d->clip_region);
  // The final cut to the screen keeps the parts of a window beyond its edges from reaching past
  // the pixel store.
  w16_region_clip_rect(&target->clip, screen_rect());
  return 0;
}

// The rectangle is in store coordinates. Null or empty means nothing was drawn and reports
// nothing.
void w16_note_drawn_rect(const W16DrawTarget* target, const W16Rect* rect) {
  if (target == nullptr || rect == nullptr || w16_rect_is_empty(*rect)) return;
  if (target->on_screen) {
    w16_mark_screen_dirty(*rect);
  } else if (target->dc != nullptr && target->dc->kind == kW16DcMemory) {
    present_routines.emit_bitmap(kCoreBitmapDrawn, target->dc->bitmap, handle_of(target->dc), rect);
  }
}

void w16_describe_dc(DrawRecord* record, uint16_t kind, uint16_t dc, const W16DrawTarget* target,
                     const W16Rect* drawn) {
  // Clears the whole record, so callers add their own fields afterwards, as BitBlt does with args
  // and rop_or_colour.
  w16_zero(record);
  record->kind = kind;
  record->dc = dc;
  record->on_screen = target != nullptr ? static_cast<uint8_t>(target->on_screen != 0) : 1;
  if (drawn != nullptr) record->drawn = *drawn;
  record->draw_mode = 13;
  const W16Dc* d = w16_dc_record(dc);
  // For a bad DC the record keeps the fields set so far and zeros for the rest.
  if (d == nullptr) return;
  if (d->kind == kW16DcMemory) record->bitmap = d->bitmap;
  record->text_colour = d->text_colour;
  record->bk_colour = d->bk_colour;
  record->bk_mode = d->bk_mode;
  record->text_align = d->text_align;
  record->font = d->font;
  record->brush = d->brush;
  record->pen = d->pen;
}

void w16_note_and_describe(DrawRecord* record, uint16_t kind, uint16_t dc, const W16DrawTarget* target,
                           const W16Rect* drawn) {
  w16_note_drawn_rect(target, drawn);
  w16_describe_dc(record, kind, dc, target, drawn);
}

int32_t w16_object_selected(uint16_t handle) {
  // Unset fields hold 0, as bitmap does in a window DC, so handle 0 would otherwise match.
  if (handle == 0) return 0;
  for (int32_t i = 0; i < g_live_count; ++i) {
    const W16Dc& d = g_dcs[g_live[i]];
    if (d.pen == handle || d.brush == handle || d.font == handle || d.bitmap == handle || d.palette == handle) {
      return 1;
    }
  }
  return 0;
}

// Without this, w16_free_dc would later call DeleteObject on a handle that is gone or names a
// newer object.
void w16_forget_own_bitmap(uint16_t bitmap) {
  for (int32_t i = 0; i < g_live_count; ++i) {
    W16Dc& d = g_dcs[g_live[i]];
    if (d.own_bitmap == bitmap) d.own_bitmap = 0;
  }
}

void w16_rect_accumulate(W16Rect* accumulator, int32_t* flag, int32_t x, int32_t y, int32_t width, int32_t height) {
  const W16Rect r{w16_clamp16(x), w16_clamp16(y), w16_clamp16(x + width), w16_clamp16(y + height)};
  // The first rectangle replaces the accumulator; a union with its zeroed start value would
  // stretch the result to (0, 0). Later ones widen it: (10, 10)-(20, 20) and (40, 5)-(50, 15) give
  // (10, 5)-(50, 20).
  if (*flag == 0) {
    *accumulator = r;
    *flag = 1;
    return;
  }
  accumulator->left = std::min(accumulator->left, r.left);
  accumulator->top = std::min(accumulator->top, r.top);
  accumulator->right = std::max(accumulator->right, r.right);
  accumulator->bottom = std::max(accumulator->bottom, r.bottom);
}

int32_t w16_dc_live_count() { return g_live_count; }

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t CreateCompatibleDC(uint16_t dc) {
  // The given DC is only checked for validity; none of its settings carry over to the new one.
  if (dc != 0 && w16_dc_record(dc) == nullptr) return 0;
  W16Dc* d = nullptr;
  const uint16_t h = w16_alloc_dc(kW16DcMemory, &d);
  if (h == 0) return 0;
  const uint16_t bitmap = w16_create_bitmap(1, 1, 1);
  if (bitmap == 0) {
    // Both bitmap fields are still 0 here, so w16_free_dc has no bitmap to delete.
    w16_free_dc(h);
    return 0;
  }
  d->bitmap = bitmap;
  // Kept apart from d->bitmap so that the 1 x 1 bitmap can still be deleted after another has been
  // selected in its place.
  d->own_bitmap = bitmap;
  w16_gdi_object(bitmap)->bitmap.selected_into = h;
  return h;
}

int16_t DeleteDC(uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr || d->kind != kW16DcMemory) return 0;
  w16_free_dc(dc);
  return 1;
}

uint16_t GetDC(uint16_t window) {
  if (window == 0) return w16_get_window_dc(0, 0);
  if (!w16_window_routines.window_exists(window)) return 0;
  // A window with a DC of its own gets that same handle on each call, and no new slot is used.
  const uint16_t own = w16_window_routines.own_dc(window);
  if (own != 0) return own;
  return w16_get_window_dc(window, 0);
}

int16_t ReleaseDC(uint16_t, uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr || d->kind == kW16DcMemory) return 0;
  // A persistent DC stays allocated and keeps its settings, yet the call reports success.
  if (!d->persistent) w16_free_dc(dc);
  return 1;
}

int16_t GetDeviceCaps(uint16_t dc, int16_t index) {
  if (w16_dc_record(dc) == nullptr) return 0;
  // An unlisted index returns 0, the same as a bad DC. The colour-related answers come from
  // w16_display_caps, which w16_dc_start resets.
  switch (index) {
    case 0: return 0x030A;    // DRIVERVERSION
    case 2: return 1;         // TECHNOLOGY: raster display
    case 4: return 208;       // HORZSIZE
    case 6: return 156;       // VERTSIZE
    case 8: return static_cast<int16_t>(w16_screen_width());   // HORZRES
    case 10: return static_cast<int16_t>(w16_screen_height()); // VERTRES
    case 12: return w16_display_caps.bits_pixel;  // BITSPIXEL
    case 14: return w16_display_caps.planes;      // PLANES
    case 16: return -1;       // NUMBRUSHES
    case 18: return -1;       // NUMPENS
    case 24: return w16_display_caps.num_colors;  // NUMCOLORS
    case 30: return 0x0022;   // LINECAPS
    case 32: return 8;        // POLYGONALCAPS
    case 34: return 0x2004;   // TEXTCAPS
    case 36: return 1;        // CLIPCAPS
    case 38: return w16_display_caps.raster_caps;  // RASTERCAPS
    case 40: return 36;       // ASPECTX
    case 42: return 36;       // ASPECTY
    case 44: return 51;       // ASPECTXY
    case 88: return 96;       // LOGPIXELSX
    case 90: return 96;       // LOGPIXELSY
    case 104: return 256;     // SIZEPALETTE
    case 106: return 20;      // NUMRESERVED
    case 108: return 18;      // COLORRES
    default: return 0;
  }
}

uint32_t GetBkColor(uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  // 0 is also the COLORREF of black, so unlike SetBkColor this cannot tell a bad DC from a valid
  // answer.
  return d != nullptr ? d->bk_colour : 0;
}

uint32_t GetTextColor(uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  return d != nullptr ? d->text_colour : 0;
}

uint32_t SetBkColor(uint16_t dc, uint32_t color) { return set_colour(dc, &W16Dc::bk_colour, color); }
uint32_t SetTextColor(uint16_t dc, uint32_t color) { return set_colour(dc, &W16Dc::text_colour, color); }

int16_t GetBkMode(uint16_t dc) {
  const W16Dc* d = w16_dc_record(dc);
  return d != nullptr ? static_cast<int16_t>(d->bk_mode) : 0;
}

int16_t SetBkMode(uint16_t dc, int16_t mode) { return set_mode(dc, &W16Dc::bk_mode, mode); }
int16_t SetPolyFillMode(uint16_t dc, int16_t mode) { return set_mode(dc, &W16Dc::poly_fill_mode, mode); }

uint16_t SetTextAlign(uint16_t dc, uint16_t align) {
  W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return 0;
  const uint16_t old = d->text_align;
  d->text_align = align;
  return old;
}

uint32_t MoveTo(uint16_t dc, int16_t x, int16_t y) {
  W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return 0;
  // Old x goes in the low word and old y in the high word. The casts to uint16_t stop a negative x
  // from spilling its sign into y: (-1, 2) packs as 0002FFFFh.
  const uint32_t old = static_cast<uint16_t>(d->x) | static_cast<uint32_t>(static_cast<uint16_t>(d->y)) << 16;
  d->x = x;
  d->y = y;
  return old;
}
