// The native redraw of the game's watched map drawing: the rules' draw routines for both
// variants (DOS art on variant 0, the game's own art on the mirror), the city-label passes, the
// DOS-art map painted whole after an instance change and the unit's square images for the blink.
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "present/probe.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/layer/zoom_game.h"
#include "present/core_snapshot.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// Where the game's map view stands: left and top count map squares, while scroll_x and scroll_y
// are pixels subtracted on top of that. View column c therefore starts at pixel c * 32 - scroll_x.
struct PmapRedrawView {
  int32_t left, top, scroll_x, scroll_y;
};

// Reads the four words afresh at each call and sign-extends them, so a view that starts above row
// 0 gives a small negative top and not a value near 65535.
PmapRedrawView pmap_redraw_view() {
  return PmapRedrawView{static_cast<int16_t>(pmap_read_word(gg::g_mapViewLeft.base())),
                        static_cast<int16_t>(pmap_read_word(gg::g_mapViewTop.base())),
                        static_cast<int16_t>(pmap_read_word(gg::g_mapScrollX.base())),
                        static_cast<int16_t>(pmap_read_word(gg::g_mapScrollY.base()))};
}

int32_t pmap_redraw_min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t pmap_redraw_max(int32_t a, int32_t b) { return a > b ? a : b; }

// The game draws a view square only on the map's rows and where the viewer knows it (every square
// on the city screen's map); any other it blacks out, and so does the whole repaint.
bool pmap_redraw_square_known(const WorldSnapshot* s, int32_t x, int32_t y) {
  // Rows do not wrap, so a view reaching past the top or bottom ends here. The column must already
  // lie on the map, because it goes straight into the index below.
  if (y < 0 || y > 49) return false;
  if (s->city_map_mode != 0) return true;
  // Squares are stored column by column, 50 rows each: column 2, row 3 is byte 2 * 50 + 3 = 103.
  return (s->seen_byte(s, x * 50 + y) & s->viewer_mask & 0xFF) != 0;
}

void pmap_redraw_black_square(DosSurface* map, int32_t px, int32_t py) {
  const int32_t x0 = pmap_redraw_max(px, 0), x1 = pmap_redraw_min(px + 32, map->width);
  const int32_t y0 = pmap_redraw_max(py, 0), y1 = pmap_redraw_min(py + 32, map->height);
  // A square wholly off to one side gives x1 below x0. The x0 < x1 test stops the loop then, since
  // a negative width would become a huge size_t for memset.
  for (int32_t y = y0; y < y1 && x0 < x1; ++y)
    std::memset(map->pixels + static_cast<size_t>(y) * map->pitch + x0, 0, static_cast<size_t>(x1 - x0));
}

Rect pmap_surface_extent(const DosSurface* s) {
  return Rect{0, 0, pmap_redraw_min(s->width, 32767), pmap_redraw_min(s->height, 32767)};
}

ZoomPort pmap_surface_port(DosSurface* s) { return ZoomPort{s->pixels, s->pitch, s->width, s->height}; }

// The map window's client bounds from its data block, all zero when it has none.
Rect pmap_client_bounds() {
  const uint16_t handle = pmap_read_word(gg::g_hMapWindowData.base());
  uint32_t address = 0, size = 0;
  // The bounds are four signed words at bytes 4 to 11, so a block shorter than 12 bytes counts as
  // having none.
  if (handle == 0 || pmap_game().global_info(handle, &address, &size) == 0 || size <= 11) return Rect{0, 0, 0, 0};
  return Rect{static_cast<int16_t>(pmap_read_word(address + 4)), static_cast<int16_t>(pmap_read_word(address + 6)),
              static_cast<int16_t>(pmap_read_word(address + 8)), static_cast<int16_t>(pmap_read_word(address + 10))};
}

// Clipping to the bounds: an empty side is written as 0, 0.
Rect pmap_clip_rect(Rect r, const Rect& b) {
  r = Rect{pmap_redraw_max(r.x0, b.x0), pmap_redraw_max(r.y0, b.y0), pmap_redraw_min(r.x1, b.x1),
           pmap_redraw_min(r.y1, b.y1)};
  // Only a reversed side collapses: 100..132 against 0..90 gives 100..90 and becomes 0..0, while
  // sides that merely touch keep their equal ends. pmap_mirror_labels recognises an empty result
  // by that pair of zeros.
  if (r.x1 < r.x0) r.x0 = r.x1 = 0;
  if (r.y1 < r.y0) r.y0 = r.y1 = 0;
  return r;
}

int32_t pmap_auto_flush() { return pmap_read_word(gg::g_autoFlushToWindow.base()) != 0 ? 1 : 0; }

// The blink images and the whole repaint run only when this is 1, as they lay squares out at a
// fixed 32 pixels.
int32_t pmap_scale_one() {
  return pmap_read_word(gg::g_tileScaleNum.base()) == pmap_read_word(gg::g_tileScaleDen.base()) ? 1 : 0;
}

struct PmapLabel {
  int32_t city, x, y;
};

int32_t pmap_labels(PmapLabel* out) {
  // The cap of 32 matches the arrays that both label passes hand in, so the three must change
  // together. City, x and y lie in parallel arrays of words, hence the step of 2 bytes.
  const int32_t count = pmap_redraw_min(pmap_read_word(gg::g_cityLabelCount.base()), 32);
  for (int32_t i = 0; i < count; ++i)
    out[i] = PmapLabel{pmap_read_word(gg::g_cityLabelCityIds.base() + 2 * i),
                       static_cast<int16_t>(pmap_read_word(gg::g_cityLabelX.base() + 2 * i)),
                       static_cast<int16_t>(pmap_read_word(gg::g_cityLabelY.base() + 2 * i))};
  return count;
}

const char* pmap_city_name(const WorldSnapshot* s, int32_t city) {
  return s->city_name(s, s->city_record(s, city)[22]);
}

// Here rect only selects labels: a chosen one is drawn against clip and can reach beyond rect.
void pmap_mirror_labels(const WorldSnapshot* s, const ZoomPort& port, const Rect& clip, const Rect& rect) {
  PmapLabel labels[32];
  const int32_t n = pmap_labels(labels);
  for (int32_t i = 0; i < n; ++i) {
    const PmapLabel& l = labels[i];
    // The box is 300 pixels wide and 20 high, centred under the 32-pixel square: a label at 200,
    // 100 spans 66..366 by 132..152.
    const Rect met = pmap_clip_rect(Rect{l.x - 134, l.y + 32, l.x + 166, l.y + 52}, rect);
    if ((met.x0 == 0 && met.x1 == 0) || (met.y0 == 0 && met.y1 == 0)) continue;
    // The zero-filled 33rd byte keeps the name terminated, since strncpy adds no terminator when
    // the source has 32 or more characters.
    char name[33]{};
    std::strncpy(name, pmap_city_name(s, l.city), 32);
    zoom_city_name_label(name, l.x, l.y, port, clip);
  }
}

// A first test on the position alone skips labels before their names are looked up; the second
// uses the rectangle worked out from the name. Unlike the mirror pass, rect also goes to the
// drawing call.
void pmap_dos_labels(const WorldSnapshot* s, DosSurface* surface, const Rect& rect) {
  PmapLabel labels[32];
  const int32_t n = pmap_labels(labels);
  const Rect whole = pmap_surface_extent(surface);
  for (int32_t i = 0; i < n; ++i) {
    const PmapLabel& l = labels[i];
    if (l.city >= 128 || zoom_dos_label_meets(l.x, l.y, whole, rect) == 0) continue;
    const char* name = pmap_city_name(s, l.city);
    Rect r{};
    if (zoom_dos_label_rect(name, l.x, l.y, whole, &r) == 0) continue;
    // The strict comparisons drop a label that only touches rect along an edge, and every label
    // when rect is empty.
    if (pmap_redraw_max(r.x0, rect.x0) < pmap_redraw_min(r.x1, rect.x1) &&
        pmap_redraw_max(r.y0, rect.y0) < pmap_redraw_min(r.y1, rect.y1))
      zoom_dos_city_label(name, l.x, l.y, surface, whole, rect);
  }
}

// Painting a square covers the parts of labels that lay over it, so with auto flush on the labels
// crossing it are drawn again afterwards. Without client bounds the label rectangle is empty and
// none is drawn.
void pmap_paint_dos_square(DosSurface* surface, int32_t x, int32_t y, int32_t px, int32_t py) {
  const WorldSnapshot* s = zoom_world_refresh();
  zoom_dos_paint_square(s, x, y, surface, px, py, pmap_surface_extent(surface));
  if (pmap_auto_flush() != 0)
    pmap_dos_labels(s, surface, pmap_clip_rect(Rect{px, py, px + 32, py + 32}, pmap_client_bounds()));
}

// The pixel origin of the unit's square; 1 when it meets the map's client area.
int32_t pmap_unit_origin(const WorldSnapshot* s, int32_t nation, int32_t unit, int32_t* ox, int32_t* oy) {
  // Bytes 1 and 2 of the record are the unit's column and row. With view left 10, column 12 and
  // scroll_x 8, the origin is 2 * 32 - 8 = 56. Both outputs are written even when the answer is 0.
  const uint8_t* u = s->unit_record(s, nation, unit);
  const PmapRedrawView v = pmap_redraw_view();
  *ox = static_cast<int16_t>(zoom_wrap_column(u[1] - v.left) * 32 - v.scroll_x);
  *oy = static_cast<int16_t>((u[2] - v.top) * 32 - v.scroll_y);
  Rect b{};
  // Filling the Rect as an array relies on its fields staying in the order x0, y0, x1, y1.
  for (int32_t i = 0; i < 4; ++i) (&b.x0)[i] = static_cast<int16_t>(pmap_read_word(gg::g_mapClientBounds.base() + 2 * i));
  const int32_t bottom = pmap_redraw_min(*oy + 32, b.y1), top = pmap_redraw_max(*oy, b.y0);
  if (bottom < top || (bottom == 0 && top == 0)) return 0;
  const int32_t right = pmap_redraw_min(*ox + 32, b.x1), left = pmap_redraw_max(*ox, b.x0);
  return right >= left && !(right == 0 && left == 0) ? 1 : 0;
}

// Fills out row by row, 1024 bytes in all. Pixels outside the surface come out as 0, so a square
// half off the edge still gives a full image.
void pmap_grab_square(const DosSurface* s, int32_t x, int32_t y, uint8_t* out) {
  for (int32_t j = 0; j < 32; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t sx = x + i, sy = y + j;
      out[j * 32 + i] =
          sx >= 0 && sy >= 0 && sx < s->width && sy < s->height ? s->pixels[static_cast<size_t>(sy) * s->pitch + sx] : 0;
    }
}


}  // namespace

// Finds the pixels of a city square that hinge on colour 10, for owners whose dark colour is 10.
// The square is painted twice into work buffers, with colour 10 remapped to 0 and then to 255;
// where the results differ, the pixel depends on that colour. pmap_apply_bevel later takes just
// those pixels from the game's own bitmap.
void pmap_check_bevel(int32_t x, int32_t y, int32_t px, int32_t py) {
  // Cleared first, so that an early return cannot leave an older square's mask waiting.
  pmap_room().bevel.pending = 0;
  const WorldSnapshot* s = zoom_world_refresh();
  const int32_t city = zoom_world_city_at(s, x, y);
  if (city < 0) return;
  const int32_t owner = s->city_record(s, city)[11];
  if (owner >= 8 || zoom_colours().dark[owner] != 10) return;
  const Rect clip{0, 0, 32, 32};
  // The remap outlives this call, so its previous value is kept and put back below; otherwise
  // later painting would go on with 255 for colour 10.
  const uint8_t was = zoom_colour_remap_set(10, 0);
  zoom_square_paint_port(s, x, y, ZoomPort{pmap_room().bevel.work[0], 32, 32, 32}, 0, 0, clip, 1);
  zoom_colour_remap_set(10, 255);
  zoom_square_paint_port(s, x, y, ZoomPort{pmap_room().bevel.work[1], 32, 32, 32}, 0, 0, clip, 1);
  zoom_colour_remap_set(10, was);
  int32_t any = 0;
  for (int32_t i = 0; i < 1024; ++i) {
    pmap_room().bevel.mask[i] = pmap_room().bevel.work[0][i] != pmap_room().bevel.work[1][i] ? 1 : 0;
    any |= pmap_room().bevel.mask[i];
  }
  if (any != 0) pmap_room().bevel.pending = 1, pmap_room().bevel.x = px, pmap_room().bevel.y = py;
}

// Copies the marked pixels from the game's offscreen bitmap, so it has to run after the game has
// drawn the square there.
void pmap_apply_bevel() {
  if (pmap_room().bevel.pending == 0) return;
  // The request is used up even if a check below fails; a mask kept for later could meet a square
  // that has changed since.
  pmap_room().bevel.pending = 0;
  const DosEngineOps* ops = pmap_ops();
  const uint16_t bitmap = pmap_read_word(gg::g_mapOffscreenPort.base() + 26);
  if (ops == nullptr || ops->bitmap_find == nullptr || bitmap == 0) return;
  DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 1, bitmap, 1);
  DosSurface* mirror = pmap_entry_surface(entry);
  CoreBitmapInfo info{};
  if (mirror == nullptr || pmap_entry_code(entry) != 1 || zoom_game().bitmap_info(bitmap, &info) == 0 ||
      info.depth != 8 || info.pixels == nullptr)
    return;
  const int32_t px = pmap_room().bevel.x, py = pmap_room().bevel.y;
  for (int32_t j = 0; j < 32; ++j)
    for (int32_t i = 0; i < 32; ++i) {
      const int32_t gx = px + i, gy = py + j;
      // The square may hang over any edge and the two bitmaps need not share a size, so each pixel
      // is checked against both.
      if (pmap_room().bevel.mask[j * 32 + i] == 0 || gx < 0 || gy < 0 || gx >= mirror->width || gy >= mirror->height ||
          gx >= info.width || gy >= info.height)
        continue;
      mirror->pixels[static_cast<size_t>(gy) * mirror->pitch + gx] =
          info.pixels[static_cast<size_t>(gy) * info.width + gx];
    }
  pmap_dirty(mirror, px, py, px + 32, py + 32);
  ++pmap_counters().bevels;
}

int32_t pmap_bevel_pending() { return pmap_room().bevel.pending; }
void pmap_clear_bevel() { pmap_room().bevel.pending = 0; }

// On the mirror the order matters: sprites and world are refreshed before painting, the bevel
// check only records what pmap_exit_map_tile will copy, and the labels come last so that they lie
// over the new square.
void pmap_draw_map_tile(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void*) {
  DosSurface* surface = pmap_entry_surface(entry);
  if (surface == nullptr) return;
  const int32_t x = pmap_arg_word(*event, 0), y = pmap_arg_word(*event, 1);
  const int32_t px = static_cast<int16_t>(pmap_arg_word(*event, 2)), py = static_cast<int16_t>(pmap_arg_word(*event, 3));
  if (variant == 0) {
    pmap_paint_dos_square(surface, x, y, px, py);
    ++pmap_counters().dos_squares;
    return;
  }
  const ZoomPort port = pmap_surface_port(surface);
  const Rect clip = pmap_surface_extent(surface);
  zoom_sprites_refresh();
  const WorldSnapshot* s = zoom_world_refresh();
  zoom_square_paint_port(s, x, y, port, px, py, clip, 1);
  pmap_check_bevel(x, y, px, py);
  pmap_dirty(surface, px, py, px + 32, py + 32);
  ++pmap_counters().squares;
  if (pmap_auto_flush() != 0)
    pmap_mirror_labels(s, port, clip, pmap_clip_rect(Rect{px, py, px + 32, py + 32}, pmap_client_bounds()));
}

void pmap_exit_map_tile(const CallEvent*, DosBitmapEntry*, uint32_t variant, const DosOverlaySummary*, void*) {
  if (variant == 1) pmap_apply_bevel();
}

// Nations from 8 and units from 128 up are refused before they index the unit records. Nothing is
// drawn when the unit's square misses the client area.
void pmap_draw_unit(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void*) {
  const int32_t n = pmap_arg_word(*event, 0), u = pmap_arg_word(*event, 1);
  DosSurface* surface = pmap_entry_surface(entry);
  if (n >= 8 || u >= 128 || surface == nullptr) return;
  const WorldSnapshot* s = zoom_world_refresh();
  int32_t ox = 0, oy = 0;
  if (pmap_unit_origin(s, n, u, &ox, &oy) == 0) return;
  if (variant == 0) {
    zoom_dos_paint_unit(s, n, u, surface, ox, oy, pmap_surface_extent(surface), 1);
    ++pmap_counters().dos_unit_draws;
    return;
  }
  zoom_sprites_refresh();
  zoom_unit_paint_port(s, n, u, pmap_surface_port(surface), ox, oy, pmap_surface_extent(surface), 1);
  pmap_dirty(surface, ox, oy, ox + 66, oy + 66);
  ++pmap_counters().unit_draws;
}

// Draws a unit at a position given by the caller and not at its map square, so there is no
// client-area test here; only the surface extent clips it.
void pmap_draw_unit_at(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void*) {
  const int32_t n = pmap_arg_word(*event, 0), u = pmap_arg_word(*event, 1);
  const auto sx = static_cast<int16_t>(pmap_arg_word(*event, 2)), sy = static_cast<int16_t>(pmap_arg_word(*event, 3));
  DosSurface* surface = pmap_entry_surface(entry);
  if (variant > 1 || n >= 8 || u >= 128 || surface == nullptr) return;
  const PmapRedrawView v = pmap_redraw_view();
  // The arguments are in half-size coordinates with the view's corner at 200, 8. They are shifted
  // and doubled: sx 216 with scroll_x 0 gives 32, one square in.
  const int32_t px = static_cast<int16_t>((sx - 200) * 2 - v.scroll_x);
  const int32_t py = static_cast<int16_t>((sy - 8) * 2 - v.scroll_y);
  const WorldSnapshot* s = zoom_world_refresh();
  if (variant == 0) {
    zoom_dos_paint_unit(s, n, u, surface, px, py, pmap_surface_extent(surface), 2);
    ++pmap_counters().dos_unit_draws;
    return;
  }
  zoom_sprites_refresh();
  zoom_unit_paint_port(s, n, u, pmap_surface_port(surface), px, py, pmap_surface_extent(surface), 2);
  pmap_dirty(surface, px, py, px + 66, py + 66);
  ++pmap_counters().unit_draws;
}

void pmap_draw_city_labels(const CallEvent* event, DosBitmapEntry* entry, uint32_t variant, void*) {
  DosSurface* surface = pmap_entry_surface(entry);
  if (surface == nullptr) return;
  const FarPtr at = zoom_game().call_farptr(*event, 0);
  Rect r{};
  // The offset wraps inside its segment: starting at offset 0xFFFE, the second word comes from
  // offset 0 of the same segment and not from the next one.
  for (int32_t i = 0; i < 4; ++i)
    (&r.x0)[i] = static_cast<int16_t>(pmap_read_word((at & 0xFFFF0000u) | ((at + 2 * i) & 0xFFFFu)));
  const WorldSnapshot* s = zoom_world_refresh();
  if (variant == 0) {
    pmap_dos_labels(s, surface, r);
    ++pmap_counters().dos_label_calls;
    return;
  }
  pmap_mirror_labels(s, pmap_surface_port(surface), pmap_surface_extent(surface), r);
  // The labels are clipped to the surface and not to r, so they can reach past r; hence the whole
  // surface is marked.
  pmap_dirty(surface, 0, 0, surface->width, surface->height);
  ++pmap_counters().label_calls;
}

// Builds both images on a scratch surface and only reads the map's own pixels. A return of 0
// leaves out zeroed, with valid at 0.
int32_t pmap_unit_square_images(int32_t nation, int32_t unit, UnitSquareImages* out) {
  std::memset(out, 0, sizeof *out);
  const DosEngineOps* ops = pmap_ops();
  const uint16_t bitmap = pmap_read_word(gg::g_mapOffscreenPort.base() + 26);
  const DosBitmapEntry* entry =
      ops != nullptr && ops->bitmap_find != nullptr && bitmap != 0 ? ops->bitmap_find(ops->engine, 1, bitmap, 0) : nullptr;
  DosSurface* map = pmap_entry_surface(entry);
  if (map == nullptr || nation < 0 || nation > 7 || unit < 0 || unit >= 128) return 0;
  if (pmap_read_word(gg::g_mapWindowPort.base()) == 0 || pmap_auto_flush() == 0 || pmap_scale_one() == 0) return 0;
  if (pmap_read_dword(gg::g_currentDialogPort.base()) != 0 || map->width <= 0 || map->height <= 0) return 0;
  const WorldSnapshot* s = zoom_world_refresh();
  const uint8_t* u = s->unit_record(s, nation, unit);
  if (u[2] >= 50) return 0;
  const PmapRedrawView v = pmap_redraw_view();
  const int32_t ux = u[1], uy = u[2];
  const int32_t x = zoom_wrap_column(ux - v.left) * 32 - v.scroll_x, y = (uy - v.top) * 32 - v.scroll_y;
  Rect r{x, y, x + 32, y + 32};
  const Rect bounds = pmap_client_bounds();
  // All-zero bounds mean that there is no data block. Clipping to them would empty the rectangle,
  // so the square stays whole instead.
  if (bounds.x0 != 0 || bounds.y0 != 0 || bounds.x1 != 0 || bounds.y1 != 0) r = pmap_clip_rect(r, bounds);

  // The work surface holds the map's pixels around the square, rows and columns both kept inside
  // the two surfaces (a unit on the top or bottom row reaches past them).
  std::vector<uint8_t> pixels(static_cast<size_t>(map->width) * map->height, 0);
  // The scratch surface has the map's size, so the painters can use the same pixel positions as on
  // the map.
  DosSurface work{};
  work.pixels = pixels.data(), work.width = map->width, work.height = map->height, work.pitch = map->width;
  work.generation = 1, work.scale = 1;
  // Two pixels of margin on each side: a square at x 64 copies columns 62 to 97.
  const int32_t c0 = pmap_redraw_max(x - 2, 0), c1 = pmap_redraw_min(x + 34, map->width);
  const int32_t r0 = pmap_redraw_max(y - 2, 0), r1 = pmap_redraw_min(y + 34, map->height);
  for (int32_t row = r0; row < r1 && c0 < c1; ++row)
    std::memcpy(work.pixels + static_cast<size_t>(row) * work.pitch + c0,
                map->pixels + static_cast<size_t>(row) * map->pitch + c0, static_cast<size_t>(c1 - c0));

  pmap_paint_dos_square(&work, ux, uy, x, y);
  // This grab must come before the unit is painted, as both images are read from the same surface.
  // If the unit's origin misses the client area, the two images are equal.
  pmap_grab_square(&work, x, y, out->without_unit);
  int32_t ox = 0, oy = 0;
  if (pmap_unit_origin(s, nation, unit, &ox, &oy) != 0)
    zoom_dos_paint_unit(s, nation, unit, &work, ox, oy, pmap_surface_extent(&work), 1);
  pmap_grab_square(&work, x, y, out->with_unit);
  out->x = x, out->y = y;
  for (int32_t i = 0; i < 4; ++i) out->rect[i] = static_cast<int16_t>((&r.x0)[i]);
  out->valid = 1;
  return 1;
}

// Repaints the map's surface from the world's state and then copies it to the window's. If the
// window's surface is absent or of another kind, only the copy is left out.
void pmap_rebuild_dos() {
  const DosEngineOps* ops = pmap_ops();
  const uint16_t window = pmap_read_word(gg::g_mapWindowPort.base());
  const uint16_t bitmap = pmap_read_word(gg::g_mapOffscreenPort.base() + 26);
  if (ops == nullptr || ops->bitmap_get == nullptr || window == 0 || bitmap == 0 || pmap_scale_one() == 0) return;
  DosBitmapEntry* map_entry = ops->bitmap_get(ops->engine, 1, bitmap, 0, 1);
  DosBitmapEntry* window_entry = ops->bitmap_get(ops->engine, 2, window, 0, 1);
  DosSurface* map = pmap_entry_surface(map_entry);
  if (map == nullptr || pmap_entry_code(map_entry) != 1) return;
  zoom_sprites_refresh();
  const WorldSnapshot* s = zoom_world_refresh();
  const PmapRedrawView v = pmap_redraw_view();
  for (int32_t r = 0; r < 64 && r * 32 - v.scroll_y < map->height; ++r) {
    // Squares showing only in part are drawn too: with scroll_x 8 and a width of 640, columns 0 to
    // 20 are painted, the last starting at pixel 632.
    for (int32_t c = 0; c < 80 && c * 32 - v.scroll_x < map->width; ++c) {
      const int32_t x = zoom_wrap_column(v.left + c), y = v.top + r;
      const int32_t px = c * 32 - v.scroll_x, py = r * 32 - v.scroll_y;
      if (!pmap_redraw_square_known(s, x, y)) {
        pmap_redraw_black_square(map, px, py);
      } else {
        zoom_dos_paint_square(s, x, y, map, px, py, pmap_surface_extent(map));
        // Units are painted only on squares without a city, so those standing in a city do not
        // show.
        if (zoom_world_city_at(s, x, y) < 0) {
          int32_t nation = -1;
          const int32_t unit = zoom_world_top_unit(s, x, y, &nation);
          if (unit >= 0) zoom_dos_paint_unit(s, nation, unit, map, px, py, pmap_surface_extent(map), 1);
        }
      }
      if (c * 32 + 32 - v.scroll_x >= map->width) break;
    }
    if (r * 32 + 32 - v.scroll_y >= map->height) break;
  }
  // Labels come last because they reach beyond their city's square, and a neighbour painted later
  // would cover them.
  pmap_dos_labels(s, map, pmap_surface_extent(map));
  pmap_dirty(map, 0, 0, map->width, map->height);
  DosSurface* win = pmap_entry_surface(window_entry);
  if (win == nullptr || pmap_entry_code(window_entry) != 3) return;
  // The surfaces may differ in size, so only the extent common to both is copied.
  const int32_t rows = pmap_redraw_min(map->height, win->height), bytes = pmap_redraw_min(map->width, win->width);
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(win->pixels + static_cast<size_t>(r) * win->pitch, map->pixels + static_cast<size_t>(r) * map->pitch,
                static_cast<size_t>(bytes));
  pmap_dirty(win, 0, 0, bytes, rows);
}

