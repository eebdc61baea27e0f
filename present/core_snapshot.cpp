// The snapshot wrappers and the private drawing of core_gdi_draw.
#include "present/core_snapshot.h"

#include <cstring>

#include "machine/vm_blocks.h"
#include "present/core_read.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_draw.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_text.h"
#include "w16/w16_adapters.h"

namespace {
const W16GdiObject* object_or_count(uint16_t handle, uint8_t type) {
  const W16GdiObject* o = w16_gdi_object_of_type(handle, type);
  if (o == nullptr) core_note_bad_handle(handle);
  return o;
}

// Rebuilt on every call of core_gdi_draw; a region of 256 rectangles is too big for the stack
// of a listener deep in the game's calls.
W16DrawTarget g_work;

bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }
}  // namespace

int32_t core_window_word(uint16_t window, int32_t index, uint16_t* value) {
  *value = 0;
  const bool exists = w16_window_routines.window_exists(window) != 0;
  if (index < 0 || !exists) {
    core_note_bad_handle(window);
    return 0;
  }
  *value = GetWindowWord(window, static_cast<int16_t>(index));
  return 1;
}

const uint8_t* core_screen(int32_t* width, int32_t* height) {
  *width = w16_screen_width();
  *height = w16_screen_height();
  return w16_screen_pixels();
}

const uint8_t* core_screen_palette() { return w16_screen_palette(); }

int32_t core_global_info(uint16_t handle, uint32_t* address, uint32_t* size) {
  const uint16_t selector = vm_selector_of_handle(handle);
  const DescriptorEntry* d = selector != 0 ? vm_descriptor(selector) : nullptr;
  if (d == nullptr) {
    core_note_bad_handle(handle);
    return 0;
  }
  *address = vm_far(selector, 0);
  *size = d->size;
  return 1;
}

int32_t core_bitmap_info(uint16_t bitmap, CoreBitmapInfo* out) {
  *out = CoreBitmapInfo{};
  const W16GdiObject* o = object_or_count(bitmap, kW16ObjBitmap);
  if (o == nullptr) return 0;
  const W16Bitmap& b = o->bitmap;
  *out = CoreBitmapInfo{static_cast<uint16_t>(b.width), static_cast<uint16_t>(b.height), b.depth, b.pixels,
                        b.selected_into};
  return 1;
}

int32_t core_palette_info(uint16_t palette, CorePaletteInfo* out) {
  *out = CorePaletteInfo{};
  const W16GdiObject* o = object_or_count(palette, kW16ObjPalette);
  if (o == nullptr) return 0;
  const W16Palette& p = o->palette;
  *out = CorePaletteInfo{static_cast<uint16_t>(p.count), p.entries,
                         static_cast<uint8_t>(w16_realized_palette() == palette ? 1 : 0), p.map};
  return 1;
}

int32_t core_font_info(uint16_t font, CoreFontInfo* out) {
  *out = CoreFontInfo{};
  const W16GdiObject* o = object_or_count(font, kW16ObjFont);
  if (o == nullptr) return 0;
  const int32_t index = o->font.font_index;
  out->font_index = index;
  if (!o->stock) std::memcpy(out->logfont, o->font.logfont, kW16LogFontBytes);
  out->height = static_cast<uint16_t>(w16_font_height(index));
  out->ascent = static_cast<uint16_t>(w16_font_ascent(index));
  out->resource_id = w16_font_resource_id(index);
  return 1;
}

int32_t core_dc_info(uint16_t dc, CoreDcInfo* out) {
  *out = CoreDcInfo{};
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) {
    core_note_bad_handle(dc);
    return 0;
  }
  *out = CoreDcInfo{d->kind,        static_cast<uint8_t>(d->clip_region != nullptr ? 1 : 0),
                    d->window,      d->pen,
                    d->brush,       d->font,
                    d->bitmap,      d->palette,
                    d->text_colour, d->bk_colour,
                    d->bk_mode,     d->poly_fill_mode,
                    d->text_align,  d->x,
                    d->y};
  return 1;
}

int32_t core_gdi_draw(const CoreGdiSurface* surface, CoreGdiOp* request) {
  CoreGdiOp& q = *request;
  q.result = 0;
  q.result2 = 0;
  q.drawn = Rect16{};
  const W16GdiObject* palette = w16_gdi_object_of_type(q.palette, kW16ObjPalette);
  if (palette == nullptr) palette = w16_gdi_object_of_type(w16_stock_handle(kW16DefaultPalette), kW16ObjPalette);
  if (q.op == kCoreGdiMatch) {
    q.result = w16_color_to_index_in(palette, q.match_color);
    return 1;
  }

  // Every check in 64 bits: no sum or product of the caller's values can wrap.
  const CoreGdiSurface* s = surface;
  if (s == nullptr || s->pixels == nullptr || s->one_bit != 0 || s->width < 1 || s->height < 1 ||
      s->stride < s->width || s->width > 32767 || s->height > 32767 ||
      static_cast<int64_t>(s->height) * s->stride > INT32_MAX)
    return -1;
  const int64_t ox = q.origin_x, oy = q.origin_y;
  if (!fits16(ox) || !fits16(oy)) return -1;
  for (int64_t v : {ox + q.rect.left, ox + q.rect.right, oy + q.rect.top, oy + q.rect.bottom, ox + q.x1, ox + q.x2,
                    oy + q.y1, oy + q.y2})
    if (!fits16(v)) return -1;

  W16Rect clip{0, 0, static_cast<int16_t>(s->width), static_cast<int16_t>(s->height)};
  if (!w16_rect_is_empty(q.clip)) {
    clip.left = q.clip.left > clip.left ? q.clip.left : clip.left;
    clip.top = q.clip.top > clip.top ? q.clip.top : clip.top;
    clip.right = q.clip.right < clip.right ? q.clip.right : clip.right;
    clip.bottom = q.clip.bottom < clip.bottom ? q.clip.bottom : clip.bottom;
    if (w16_rect_is_empty(clip)) return 0;
  }
  // Not the screen and no DC: the drawing marks no damage and makes no window event.
  W16DrawTarget& t = g_work;
  t.pixels = s->pixels;
  t.width = s->width;
  t.height = s->height;
  t.pitch = s->stride;
  t.monochrome = 0;
  t.tags = nullptr;
  t.tag_pitch = 0;
  t.origin_x = q.origin_x;
  t.origin_y = q.origin_y;
  w16_region_set_rect(&t.clip, clip);
  t.on_screen = 0;
  t.dc = nullptr;

  W16Rect drawn{};
  int32_t flag = 0;
  switch (q.op) {
    case kCoreGdiFill:
    case kCoreGdiFrame: {
      W16FillPattern pattern{};
      if (q.brush != 0) {
        const W16GdiObject* brush = object_or_count(q.brush, kW16ObjBrush);
        if (brush == nullptr) return -1;
        w16_brush_pattern_in(&pattern, brush, palette, q.pattern_fg, q.pattern_bg);
      } else {
        pattern.kind = kW16FillSolid;
        pattern.solid = q.color;
      }
      W16Drawn d{};
      if (q.op == kCoreGdiFill) w16_fill_rect_pattern(&t, &pattern, q.rect.left, q.rect.top, q.rect.right, q.rect.bottom, &d);
      else w16_frame_rect_pattern(&t, &pattern, q.rect, &d);
      drawn = d.rect;
      flag = d.flag;
      break;
    }
    case kCoreGdiLine: {
      W16Drawn d{};
      w16_draw_line(&t, q.x1, q.y1, q.x2, q.y2, q.color, q.pen_width < 1 ? 1 : q.pen_width, &d);
      drawn = d.rect;
      flag = d.flag;
      break;
    }
    case kCoreGdiText:
    case kCoreGdiDrawText: {
      if ((q.font != 0 && w16_gdi_object_of_type(q.font, kW16ObjFont) == nullptr) || q.text == nullptr ||
          q.text_length < 0) {
        core_note_bad_handle(q.font);
        return -1;
      }
      if (q.tag_plane != nullptr) {
        t.tags = q.tag_plane;
        t.tag_pitch = s->stride;
      }
      const int32_t font = w16_font_of_object(q.font);
      const int32_t n = q.text_length < kCoreGdiMaxText ? q.text_length : kCoreGdiMaxText;
      if (q.op == kCoreGdiText) {
        int32_t x = 0, y = 0;
        q.result = w16_text_out_aligned(&t, font, q.x1, q.y1, q.align, q.text, n, q.opaque, q.color, q.bk_index, &x,
                                        &y, &drawn, &flag);
      } else {
        q.result = w16_draw_text_formatted(&t, font, q.text, n, q.rect, q.format, q.opaque, q.color, q.bk_index,
                                           &q.result2, &drawn, &flag);
      }
      break;
    }
    default:
      return -1;
  }
  if (!flag) return 0;
  q.drawn = drawn;
  return 1;
}
