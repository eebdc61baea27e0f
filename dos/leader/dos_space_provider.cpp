// The provider "space": the spaceship window and the game's off-screen port are the module's own
// bitmaps, marked by the window and port tags. The game's star pixels and part tiles never reach
// them, nor its copies into the port: the replica draws parts and stars there itself.
#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/draw/dos_box.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_primitives.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/leader/dos_arrive.h"
#include "dos/leader/dos_space_module.h"
#include "w16/gdi/w16_draw_record.h"

namespace {

// Bounded by the array size as well as tile_count, so a larger count cannot read past the array.
bool spv_in_tiles(const DosSpaceState& s, uint16_t id) {
  for (int32_t i = 0; i < s.tile_count && i < kDosSpaceTiles; ++i)
    if (s.tile_bitmaps[i] == id) return true;
  return false;
}

int32_t spv_claim(uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height, uint32_t variant,
                  DosBitmapClaim* out, void** out_data, void* data) {
  return dos_space_provider_make(static_cast<DosEngine*>(data), kind, id, host_width, host_height, variant, out,
                                 out_data);
}
int32_t spv_draw(DosBitmapEntry* entry, const DrawRecord* record, void* data) {
  return dos_space_provider_draw(static_cast<DosEngine*>(data), entry, record);
}
int32_t spv_copy(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord* record, void* data) {
  return dos_space_provider_copy(static_cast<DosEngine*>(data), target, source, record);
}
constexpr DosBitmapProviderDesc kSpvProvider{1, spv_claim, spv_draw, spv_copy, nullptr, nullptr};

}  // namespace

void dos_space_add_provider(DosEngine* e) { dos_bitmaps_add_provider(e, "space", &kSpvProvider, e); }

// Ownership is decided by address alone: the entry's data pointer is compared with the addresses
// of the three tag bytes, whose values are never read. A null entry gives kDosSpaceNoTag, so
// callers can pass a lookup's result unchecked.
int32_t dos_space_bitmap_tag(DosEngine* e, const DosBitmapEntry* entry) {
  if (entry == nullptr) return kDosSpaceNoTag;
  const void* d = dos_bitmap_data(e, entry);
  for (int32_t t = 0; t < 3; ++t)
    if (d == &e->space.tags[t]) return t;
  return kDosSpaceNoTag;
}

// Returns 1 with the size and tag filled in for a bitmap of the module, 0 for one that is not its
// concern, and -1 for the arrival's bitmaps and the watched part tiles.
int32_t dos_space_provider_make(DosEngine* e, uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height,
                                uint32_t variant, DosBitmapClaim* out, void** out_data) {
  DosSpaceState& s = e->space.state;
  if (variant != 0 || id == 0) return 0;
  const DosArriveState& a = e->space.arrive;
  // The arrival's handles are tested before the window and port check below, because that check
  // returns 0 when no spaceship screen is open.
  if (kind == kDosBitmapKindBitmap && dos_arrive_bitmap_index(e, id) >= 0) return -1;
  if (kind == kDosBitmapKindWindow && a.armed && (id == a.dialog_window || id == a.palace_window)) {
    const int32_t w = dos_size_to_dos(host_width), h = dos_size_to_dos(host_height);
    out->units = 1;
    out->width = w > 1 ? w : 1;
    out->height = h > 1 ? h : 1;
    out->surface_scale = 0;
    *out_data = &e->space.tags[kDosSpaceArriveTag];
    return 1;
  }
  if (s.window == 0 && s.port_bitmap == 0) return 0;
  int32_t tag = kDosSpaceNoTag;
  if (kind == kDosBitmapKindWindow) {
    if (id == s.window) tag = kDosSpaceWindowTag;
  } else if (kind == kDosBitmapKindBitmap) {
    if (id == s.port_bitmap) {
      tag = kDosSpacePortTag;
    } else if (s.port_bitmap == 0 && !spv_in_tiles(s, id) && id == dos_space_port_handle(e)) {
      s.port_bitmap = id;
      tag = kDosSpacePortTag;
    } else if (s.tile_watch && spv_in_tiles(s, id)) {
      return -1;
    }
  }
  if (tag == kDosSpaceNoTag) return 0;
  // Sizes are converted to DOS pixels and kept at 1 or more, so a tiny host bitmap still gets a
  // surface.
  const int32_t w = dos_size_to_dos(host_width), h = dos_size_to_dos(host_height);
  out->units = 1;
  out->width = w > 1 ? w : 1;
  out->height = h > 1 ? h : 1;
  out->surface_scale = dos_front_form(e)->provider_scale;
  *out_data = &e->space.tags[tag];
  return 1;
}

// Returns 1 when the record is dealt with here, which includes dropping it, and 0 when it is left
// to the caller.
int32_t dos_space_provider_draw(DosEngine* e, DosBitmapEntry* entry, const DrawRecord* record) {
  DosSpaceState& s = e->space.state;
  const int32_t tag = dos_space_bitmap_tag(e, entry);
  if (tag == kDosSpaceArriveTag) return 1;
  if (record->kind == kDrawSetPixel) return 1;
  // Comes before the erase_once test, so a fill dropped during the tile watch does not use up that
  // flag.
  if (tag == kDosSpacePortTag && s.tile_watch) return 1;
  if (record->kind != kDrawFillRect) return 0;
  // Skips exactly one fill of the port; the flag clears itself and the next fill erases as usual.
  if (tag == kDosSpacePortTag && s.erase_once) {
    s.erase_once = 0;
    return 1;
  }
  DosSurface* surface = entry->surface;
  if (surface == nullptr) return 1;
  Rect r{};
  dos_rect_to_dos(&r, 1, record->args[0], record->args[1], record->args[2], record->args[3]);
  // Limits and loops are in DOS pixels, but the dirty rectangle is in surface pixels. At scale 2,
  // columns 10 to 20 are reported as 20 to 40.
  const int32_t g = dos_surface_scale(surface);
  const int32_t x0 = r.x0 > 0 ? r.x0 : 0, y0 = r.y0 > 0 ? r.y0 : 0;
  const int32_t x1 = r.x1 < surface->width / g ? r.x1 : surface->width / g;
  const int32_t y1 = r.y1 < surface->height / g ? r.y1 : surface->height / g;
  if (x0 < x1 && y0 < y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) dos_surface_set_pixel(surface, x, y, 0);
    dos_surface_dirty(surface, x0 * g, y0 * g, x1 * g, y1 * g);
  }
  // Only the window is shown at once; a change in the port reaches the front screen when it is
  // copied to the window.
  if (tag == kDosSpaceWindowTag) dos_space_show_rect(e, entry, r.x0, r.y0, r.x1, r.y1);
  return 1;
}

int32_t dos_space_provider_copy(DosEngine* e, DosBitmapEntry* target, DosBitmapEntry* source,
                                const DrawRecord* record) {
  const int32_t tag = dos_space_bitmap_tag(e, target);
  if (tag == kDosSpaceArriveTag || tag == kDosSpacePortTag) return 1;
  // 0xCC0020 is the plain source copy. Other raster operations, and sources that are not a
  // different bitmap, are left to the caller.
  if (tag != kDosSpaceWindowTag || source == nullptr || source == target || source->kind != kDosBitmapKindBitmap ||
      record->rop_or_colour != 0xCC0020u)
    return 0;
  DosSurface* dst = target->surface;
  const DosSurface* src = source->surface;
  if (dst == nullptr || src == nullptr) return 1;
  Rect r{};
  dos_rect_to_dos(&r, 1, record->args[0], record->args[1], record->args[2], record->args[3]);
  const int32_t gd = dos_surface_scale(dst), gs = dos_surface_scale(src);
  const int32_t dw = dst->width / gd, dh = dst->height / gd, sw = src->width / gs, sh = src->height / gs;
  // Starts as an inside-out rectangle that each copied pixel widens. If nothing is copied it stays
  // empty, and nothing is marked or shown.
  int32_t cx0 = dw, cy0 = dh, cx1 = 0, cy1 = 0;
  // Works backwards from each DOS pixel of the target: to its host position, across to the host
  // position in the source, then to the source's DOS pixel. Source pixels out of range are skipped
  // and leave the target as it was.
  for (int32_t v = r.y0 > 0 ? r.y0 : 0; v < r.y1 && v < dh; ++v) {
    const int32_t hy = dos_coord_from_dos(1, v) - record->args[1];
    // Rounding to host units can land just before the rectangle's start; the clamp keeps that from
    // reading ahead of source_y.
    const int32_t sy = dos_coord_to_dos(1, (hy > 0 ? hy : 0) + record->source_y);
    if (sy < 0 || sy >= sh) continue;
    for (int32_t u = r.x0 > 0 ? r.x0 : 0; u < r.x1 && u < dw; ++u) {
      const int32_t hx = dos_coord_from_dos(1, u) - record->args[0];
      const int32_t sx = dos_coord_to_dos(1, (hx > 0 ? hx : 0) + record->source_x);
      if (sx < 0 || sx >= sw) continue;
      // Equal scales copy the whole block, which keeps full-resolution detail such as a one-pixel
      // star: at scale 2, DOS pixel (3, 5) is columns 6-7 of rows 10-11. Unequal scales carry one
      // colour per DOS pixel.
      if (gd == gs) {
        for (int32_t i = 0; i < gd; ++i)
          for (int32_t k = 0; k < gd; ++k)
            dst->pixels[(v * gd + i) * dst->pitch + u * gd + k] = src->pixels[(sy * gs + i) * src->pitch + sx * gs + k];
      } else {
        dos_surface_set_pixel(dst, u, v, dos_surface_get_pixel(src, sx, sy));
      }
      if (u < cx0) cx0 = u;
      if (v < cy0) cy0 = v;
      if (u + 1 > cx1) cx1 = u + 1;
      if (v + 1 > cy1) cy1 = v + 1;
    }
  }
  if (cx0 < cx1 && cy0 < cy1) {
    dos_surface_dirty(dst, cx0 * gd, cy0 * gd, cx1 * gd, cy1 * gd);
    dos_space_show_rect(e, target, cx0, cy0, cx1, cy1);
  }
  return 1;
}

void dos_space_show_rect(DosEngine* e, DosBitmapEntry* entry, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  if (!e->space.state.showing || entry == nullptr || entry->surface == nullptr) return;
  DosScreen* front = dos_front_screen(e);
  // A window entry that draws straight on page 0 is already on show, and copying would be onto
  // itself.
  if (front == nullptr || entry->surface == &front->pages[0]) return;
  dos_surface_copy_rect(&front->pages[0], left, top, entry->surface, left, top, right, bottom);
  dos_mark_screen_dirty(e);
}

// The replay's filter in front of the one installed before it: the game's fills of the top band and
// the right panel take the DOS nation colours, its part frames become the DOS grid's, and on the
// PC-98 screen the filter draws the two border lines itself at full resolution.
namespace {

// Places in the game's code, matched against request->place to tell which drawing is being
// replayed.
constexpr uint32_t kSpfTopBand = 0x10700413, kSpfPanel = 0x1070075C, kSpfFrame = 0x1070068A,
                   kSpfLeftLine = 0x10700770, kSpfBottomLine = 0x10700786;

// With no earlier filter the answer is 1, which lets the request go ahead unchanged.
int32_t spf_chain(DosEngine* e, DosReplayDraw* request, DosBitmapEntry* entry) {
  if (e->space.chained == nullptr) return 1;
  return e->space.chained(request, entry, e->space.chained_data);
}

int32_t spf_filter(DosReplayDraw* request, DosBitmapEntry* entry, void* data) {
  return dos_space_replay_filter(static_cast<DosEngine*>(data), request, entry);
}

}  // namespace

// Only the low byte counts. Colour 18 asks for nation colour 2: from row 2 of table 0 on the
// 16-colour screen, or on PC-98 from dos_nation_colour less 16, so that 20 becomes 4. Without a
// table the colour stays as it is.
int32_t dos_space_colour(DosEngine* e, int32_t c) {
  const int32_t low = c & 0xFF;
  if (low < 16 || low > 23) return low;
  if (dos_double_front(e)) return (dos_nation_colour(e, low - 16) - 16) & 0xFF;
  return e->space.source.table_word != nullptr ? e->space.source.table_word(0, static_cast<uint32_t>(low - 16)) & 0xFF
                                               : low;
}

void dos_space_add_filter(DosEngine* e) {
  void* data = nullptr;
  const DosReplayFilterFn now = dos_replay_provider(e, &data);
  // When the filter is already installed the saved one is kept. Saving spf_filter as its own
  // predecessor would make spf_chain call itself without end.
  if (now != spf_filter) {
    e->space.chained = now;
    e->space.chained_data = data;
  }
  dos_replay_set_provider(e, spf_filter, e);
}

// Returns 1 to let the replay draw the request, perhaps with a new colour, and 0 when it was drawn
// here or is to be dropped.
int32_t dos_space_replay_filter(DosEngine* e, DosReplayDraw* request, DosBitmapEntry* entry) {
  DosSpaceState& s = e->space.state;
  const int32_t tag = dos_space_bitmap_tag(e, entry);
  if (tag == kDosSpaceArriveTag) return 0;
  if (s.window == 0 || tag != kDosSpacePortTag) return spf_chain(e, request, entry);
  const bool doubled = dos_double_front(e);
  switch (request->place) {
    case kSpfTopBand:
    case kSpfPanel: request->a[4] = static_cast<int16_t>(dos_space_colour(e, request->a[4])); return 1;
    case kSpfFrame:
      // The saved frame is drawn once; later requests from this place draw nothing until
      // frame_pending is set again. A 72 x 48 frame at (48, 68) becomes a box at (32, 40) with
      // extents 3 * 16 - 1 = 47 and 2 * 16 - 1 = 31, and on PC-98 (64, 80) with 95 and 63.
      if (request->probe == kHookFrameRectDoubleDevice && s.frame_pending) {
        int32_t column = 0, row = 0;
        dos_space_grid(s.frame_x, s.frame_y, &column, &row);
        DosPort port{};
        dos_bitmap_port(&port, entry);
        if (doubled)
          dos_frame_rect(e, &port, column * 32 - 32, row * 32 + 16, (s.frame_w / 24) * 32 - 1, (s.frame_h / 24) * 32 - 1,
                         12);
        else
          dos_frame_box(e, &port, column * 16 - 16, row * 16 + 8, (s.frame_w / 24) * 16 - 1, (s.frame_h / 24) * 16 - 1,
                        12);
        s.frame_pending = 0;
      }
      return 0;
    case kSpfLeftLine:
    case kSpfBottomLine: {
      const int32_t colour = dos_space_colour(e, request->a[4]);
      // On the 16-colour screen only the colour changes and the replay still draws the line.
      if (!doubled) {
        request->a[4] = static_cast<int16_t>(colour);
        return 1;
      }
      DosPort port{};
      dos_bitmap_port(&port, entry);
      // The left line runs 384 rows from row 16 and so ends on row 399, where the bottom line
      // lies.
      if (request->place == kSpfLeftLine)
        dos_fill_pixels(e, &port, 0, 16, 1, 384, colour);
      else
        dos_fill_pixels(e, &port, 0, 399, 481, 1, colour);
      return 0;
    }
    default: return spf_chain(e, request, entry);
  }
}
