// Explaining the game's plain drawing on map surfaces: what the provider can carry out natively
// on the DOS-art surface or the mirror (answered 1, the engine does nothing more) and what it
// leaves to the engine's replay with one unexplained line (answered 0).
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

constexpr uint32_t pmap_explain_copy_rop = 0xCC0020;


int32_t pmap_explain_min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t pmap_explain_max(int32_t a, int32_t b) { return a > b ? a : b; }

// Variant 0 is the DOS art, any other the mirror; callers fold it to 0 or 1 to index
// explain_marks. An engine table without the routine reads as DOS art.
uint32_t pmap_explain_variant(const DosBitmapEntry* entry) {
  const DosEngineOps* ops = pmap_ops();
  return ops != nullptr && ops->bitmap_variant != nullptr ? ops->bitmap_variant(ops->engine, entry) : 0;
}

// The rectangle as the game asked for it: unclipped, and in the coordinates of its own drawing
// call.
Rect pmap_op_rect(const DrawRecord* r) { return Rect{r->args[0], r->args[1], r->args[2], r->args[3]}; }

// Where the record lands on the surface, clipped to it; empty when nothing is to be done.
Rect pmap_dest_rect(const DrawRecord* r, MapSurfaceCode code, const DosSurface* s) {
  // An empty drawn rectangle means the game's call changed no pixels, so the callers answer 1 and
  // count "nothing".
  if (r->drawn.left >= r->drawn.right || r->drawn.top >= r->drawn.bottom) return Rect{0, 0, 0, 0};
  Rect d{r->drawn.left, r->drawn.top, r->drawn.right, r->drawn.bottom};
  // On screen the drawn rectangle is in screen pixels, the surface in client pixels. With the
  // client area at (100, 50), a left edge of 110 becomes 10. Without the window's record the
  // requested rectangle stands in.
  if (r->on_screen != 0) {
    W16WindowInfo info{};
    const uint16_t window = pmap_read_word(gg::g_mapWindowPort.base());
    if (code == 3 && zoom_game().window_info(window, &info) != 0) {
      d = Rect{d.x0 - info.client_rect.left, d.y0 - info.client_rect.top, d.x1 - info.client_rect.left,
               d.y1 - info.client_rect.top};
    } else {
      d = pmap_op_rect(r);
    }
  }
  // The cap at 32767 keeps the edges within the 16-bit rectangles that pmap_rect16 makes of them.
  d = Rect{pmap_explain_max(d.x0, 0), pmap_explain_max(d.y0, 0), pmap_explain_min(d.x1, pmap_explain_min(s->width, 32767)),
           pmap_explain_min(d.y1, pmap_explain_min(s->height, 32767))};
  return d.x0 < d.x1 && d.y0 < d.y1 ? d : Rect{0, 0, 0, 0};
}

int32_t pmap_rect_empty(const Rect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1 ? 1 : 0; }

int32_t pmap_reaches_outside(const Rect& op, const Rect& d) {
  return op.x0 < d.x0 || op.y0 < d.y0 || op.x1 > d.x1 || op.y1 > d.y1 ? 1 : 0;
}

uint16_t pmap_dc_palette(uint16_t dc) { return dc != 0 ? pmap_game().dc_palette(dc) : 0; }

// No clipping here: the rectangle must already lie on the surface, as the one from pmap_dest_rect
// does.
void pmap_fill(DosSurface* s, const Rect& r, uint8_t colour) {
  for (int32_t y = r.y0; y < r.y1; ++y)
    std::memset(s->pixels + static_cast<size_t>(y) * s->pitch + r.x0, colour, static_cast<size_t>(r.x1 - r.x0));
  pmap_dirty(s, r.x0, r.y0, r.x1, r.y1);
}

// Returns 0, the answer that makes the engine replay the drawing, so callers can return its result
// directly.
int32_t pmap_log_and_replay(const char* name, MapSurfaceCode code, const DrawRecord* r) {
  const Rect op = pmap_op_rect(r);
  pmap_log_unexplained(name, code, r->kind, op.x0, op.y0, op.x1, op.y1);
  return 0;
}

Rect16 pmap_rect16(const Rect& r) {
  return Rect16{static_cast<int16_t>(r.x0), static_cast<int16_t>(r.y0), static_cast<int16_t>(r.x1),
                static_cast<int16_t>(r.y1)};
}

// The shape or text drawn on the mirror as w16 draws it, clipped to the destination rectangle;
// what it reports drawn is marked dirty, a refused draw counts "bad_read".
void pmap_mirror_gdi(DosSurface* s, const DrawRecord* r, const Rect& op, const Rect& d) {
  const uint16_t palette = pmap_dc_palette(r->dc);
  CoreGdiOp q{};
  // The whole shape goes in as rect and the limit as clip. Passing the clipped rectangle as the
  // shape would put a frame's edges or a text's origin in the wrong place.
  q.rect = pmap_rect16(op);
  q.clip = pmap_rect16(d);
  uint8_t text[kCoreGdiMaxText];
  if (r->kind == kDrawFillRect || r->kind == kDrawFrameRect) {
    q.op = r->kind == kDrawFillRect ? kCoreGdiFill : kCoreGdiFrame;
    q.brush = r->brush;
    q.palette = palette;
    q.pattern_fg = r->text_colour;
    q.pattern_bg = r->bk_colour;
  } else {
    q.op = r->kind == kDrawTextOut ? kCoreGdiText : kCoreGdiDrawText;
    // The length is cut to the buffer's size, and a null string address gives 0 characters. After
    // a short read the characters that did arrive are still drawn.
    const uint32_t n = r->string != 0 ? (r->count < kCoreGdiMaxText ? r->count : uint32_t{kCoreGdiMaxText}) : 0;
    const uint32_t got = n != 0 ? pmap_game().read_block(r->string, text, n) : 0;
    if (got != n) zoom_world_count_bad_read();
    q.text = text;
    q.text_length = static_cast<int32_t>(got);
    q.x1 = r->args[4], q.y1 = r->args[5];
    q.align = r->text_align;
    q.format = r->format;
    q.font = r->font;
    // Text is written as palette indices, so both colours are matched first; fills and frames hand
    // over the brush with the palette and the two pattern colours instead.
    q.color = pmap_colour_match(r->text_colour, palette);
    q.bk_index = pmap_colour_match(r->bk_colour, palette);
    // Mode 2 is the opaque background mode of Windows: the cells behind the characters are painted
    // in bk_index.
    q.opaque = r->bk_mode == 2 ? 1 : 0;
  }
  const CoreGdiSurface target{s->pixels, s->width, s->height, s->pitch, 0, nullptr, 0, 0};
  // Below 0 is refused, 0 drew nothing, above 0 left the touched rectangle in q.drawn, which can
  // be smaller than the clip.
  const int32_t drawn = pmap_game().gdi_draw(&target, &q);
  if (drawn < 0) zoom_world_count_bad_read();
  if (drawn > 0) pmap_dirty(s, q.drawn.left, q.drawn.top, q.drawn.right, q.drawn.bottom);
}

int32_t pmap_explain_draw(DosBitmapEntry* entry, const DrawRecord* r, void*) {
  const MapSurfaceCode code = pmap_entry_code(entry);
  DosSurface* s = pmap_entry_surface(entry);
  // The entry is not a map surface of this provider or has no pixels: left to the engine with no
  // counter and no log line.
  if (code == 0 || s == nullptr) return 0;
  PmapCounters& c = pmap_counters();
  const Rect d = pmap_dest_rect(r, code, s);
  const int32_t variant = pmap_explain_variant(entry) == 0 ? 0 : 1;
  // Nothing lands on the surface, so the drawing is reported as done and the engine has nothing to
  // replay.
  if (pmap_rect_empty(d) != 0) {
    ++(variant == 0 ? c.dos_nothing : c.nothing);
    return 1;
  }
  const Rect op = pmap_op_rect(r);
  // The brush is tried out only for fills; the test paints a sample and is skipped for the other
  // kinds.
  const int32_t black_fill =
      r->kind == kDrawFillRect &&
      pmap_solid_brush(r->brush, pmap_dc_palette(r->dc), r->text_colour, r->bk_colour) != 0;
  // What was drawn and what was asked for can differ, so the fill keeps to the part they share. It
  // may be empty, and the fill still counts as explained.
  const Rect area{pmap_explain_max(d.x0, op.x0), pmap_explain_max(d.y0, op.y0), pmap_explain_min(d.x1, op.x1),
                  pmap_explain_min(d.y1, op.y1)};
  if (variant == 0) {
    if (black_fill != 0) {
      // On the DOS art black is index 0, whatever index the game's palette matches for it.
      if (pmap_rect_empty(area) == 0) pmap_fill(s, area, 0);
      ++c.dos_fills;
      return 1;
    }
    ++c.dos_unexplained;
    return pmap_log_and_replay("dos-draw", code, r);
  }
  if (r->kind == kDrawFillRect && pmap_reaches_outside(op, d) != 0) ++c.clipped;
  // On the mirror the four known kinds are drawn whether or not they count as explained. Of these
  // only a black fill ends here with 1; the others are logged and replayed as well.
  if (r->kind == kDrawFillRect || r->kind == kDrawFrameRect || r->kind == kDrawTextOut || r->kind == kDrawText)
    pmap_mirror_gdi(s, r, op, d);
  if (black_fill != 0) {
    ++c.fills;
    return 1;
  }
  ++c.replays;
  return pmap_log_and_replay("draw", code, r);
}

// Copies the record's source pixels into the destination within D (the record's rectangle,
// the surface, the source).
void pmap_copy_pixels(DosSurface* to, const uint8_t* from, int32_t width, int32_t height, int32_t pitch,
                      const DrawRecord* r, const Rect& d) {
  const Rect op = pmap_op_rect(r);
  // The offset from a destination pixel to its source pixel: a copy to x = 100 from source x = 20
  // gives dx = -80, so column 100 reads column 20.
  const int32_t dx = r->source_x - op.x0, dy = r->source_y - op.y0;
  // Each edge is held by the request, by D, by the surface and by the source. With dx = -80 and a
  // source 64 wide, columns 80 to 143 are the only ones with a source pixel.
  const int32_t x0 = pmap_explain_max(pmap_explain_max(op.x0, d.x0), pmap_explain_max(0, -dx));
  const int32_t x1 = pmap_explain_min(pmap_explain_min(op.x1, d.x1), pmap_explain_min(to->width, width - dx));
  const int32_t y0 = pmap_explain_max(pmap_explain_max(op.y0, d.y0), pmap_explain_max(0, -dy));
  const int32_t y1 = pmap_explain_min(pmap_explain_min(op.y1, d.y1), pmap_explain_min(to->height, height - dy));
  if (x0 >= x1 || y0 >= y1) return;
  const size_t row = static_cast<size_t>(x1 - x0);
  // Rows staged first: the source may be the destination itself.
  std::vector<uint8_t> staged(row * static_cast<size_t>(y1 - y0));
  for (int32_t y = y0; y < y1; ++y)
    std::memcpy(staged.data() + row * static_cast<size_t>(y - y0),
                from + static_cast<size_t>(y + dy) * pitch + static_cast<size_t>(x0 + dx), row);
  for (int32_t y = y0; y < y1; ++y)
    std::memcpy(to->pixels + static_cast<size_t>(y) * to->pitch + x0, staged.data() + row * static_cast<size_t>(y - y0),
                row);
  pmap_dirty(to, x0, y0, x1, y1);
}

int32_t pmap_explain_copy(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord* r, void*) {
  const MapSurfaceCode code = pmap_entry_code(target);
  DosSurface* s = pmap_entry_surface(target);
  if (code == 0 || s == nullptr) return 0;
  PmapCounters& c = pmap_counters();
  const int32_t variant = pmap_explain_variant(target) == 0 ? 0 : 1;
  const Rect op = pmap_op_rect(r);
  PmapTileMark& mark = pmap_room().explain_marks[variant];
  // pmap_dos_tile or pmap_mirror_tile has already dealt with this tile and left its surface and
  // corner. The copy to the same place is answered 1, so that the engine does not paint over it.
  // The mark is used up, and a second copy to that corner is treated as an ordinary one.
  if (mark.set != 0 && mark.code == code && op.x0 == mark.x && op.y0 == mark.y) {
    mark = PmapTileMark{};
    return 1;
  }
  const Rect d = pmap_dest_rect(r, code, s);
  if (pmap_rect_empty(d) != 0) {
    ++(variant == 0 ? c.dos_nothing : c.nothing);
    return 1;
  }
  // Only a source that is itself a map surface has native pixels to copy; a missing or foreign one
  // leaves from null.
  const MapSurfaceCode source_code = source != nullptr ? pmap_entry_code(source) : 0;
  DosSurface* from = source_code != 0 ? pmap_entry_surface(source) : nullptr;
  if (variant == 0) {
    // The source surface holds DOS art already, so a plain copy carries it over unchanged. Other
    // raster operations mix source and destination and are left to the replay, as are sources
    // without DOS art.
    if (from != nullptr && r->rop_or_colour == pmap_explain_copy_rop) {
      pmap_copy_pixels(s, from->pixels, from->width, from->height, from->pitch, r, d);
      ++c.dos_copies;
      return 1;
    }
    ++c.dos_unexplained;
    return pmap_log_and_replay("dos-copy", code, r);
  }
  if (pmap_reaches_outside(op, d) != 0) ++c.clipped;
  if (r->rop_or_colour == pmap_explain_copy_rop) {
    if (from != nullptr) {
      // The game's bevel pixels go in before the square leaves the map's bitmap.
      if (source_code == 1) pmap_apply_bevel();
      pmap_copy_pixels(s, from->pixels, from->width, from->height, from->pitch, r, d);
      ++c.copies;
      return 1;
    }
    // A bitmap of the game's own (a sprite sheet): its pixels are copied, the engine replays all the same.
    const uint16_t bitmap = static_cast<uint16_t>(r->args[5]);
    CoreBitmapInfo info{};
    // The copy takes one byte per pixel and uses the width as the row length too, so it is limited
    // to 8-bit bitmaps whose pixels can be reached.
    if (r->source_on_screen == 0 && bitmap != 0 && zoom_game().bitmap_info(bitmap, &info) != 0 && info.depth == 8 &&
        info.pixels != nullptr)
      pmap_copy_pixels(s, info.pixels, info.width, info.height, info.width, r, d);
  }
  ++c.replays;
  return pmap_log_and_replay("copy", code, r);
}

void pmap_explain_resized(DosBitmapEntry*, int32_t, int32_t, void*) { ++pmap_counters().resizes; }

void pmap_explain_freed(DosBitmapEntry* entry, void*) {
  const MapSurfaceCode code = pmap_entry_code(entry);
  if (code == 0) return;
  const int32_t variant = pmap_explain_variant(entry) == 0 ? 0 : 1;
  // A mark left behind would swallow the first matching copy to a later surface with the same
  // code.
  if (pmap_room().explain_marks[variant].set != 0 && pmap_room().explain_marks[variant].code == code)
    pmap_room().explain_marks[variant] = PmapTileMark{};
  // Only the DOS-art surface can be the one the overlay shows, so freeing a mirror leaves the
  // overlay alone.
  if (variant == 0) zoom_dos_overlay_drop_for(pmap_entry_surface(entry));
}

// Far pointers arrive as two argument words, offset first: 0x0010 and 0x1234 make 0x12340010.
FarPtr pmap_explain_farptr(uint16_t lo, uint16_t hi) { return static_cast<FarPtr>(hi) << 16 | lo; }

// The port of a DrawTile call: its surface code and the bitmap word's address, 0 for another.
MapSurfaceCode pmap_tile_port(FarPtr port, uint16_t* bitmap) {
  MapSurfaceCode code = 0;
  // Only the two offscreen ports count. For any other port 0 is returned and the bitmap word is
  // left as the caller set it.
  if (port == gg::g_mapOffscreenPort.base()) code = 1;
  if (port == gg::g_offscreenPort.base()) code = 2;
  if (code == 0) return 0;
  *bitmap = pmap_read_word(port + 26);
  return *bitmap != 0 ? code : 0;
}

int32_t pmap_in_move_or_combat() {
  const DosEngineOps* ops = pmap_ops();
  if (ops == nullptr || ops->bitmaps_overlay_data == nullptr) return 0;
  // The rules for these two hooks only mark, so data for either means that the game is inside a
  // unit move or a combat.
  return ops->bitmaps_overlay_data(ops->engine, kHookAnimateUnitMove) != nullptr ||
                 ops->bitmaps_overlay_data(ops->engine, kHookResolveCombat) != nullptr
             ? 1
             : 0;
}

}  // namespace

uint8_t pmap_colour_match(uint32_t colour, uint16_t palette) {
  uint8_t pixel = 0;
  const CoreGdiSurface surface{&pixel, 1, 1, 1, 0, nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiMatch;
  op.palette = palette;
  op.match_color = colour;
  // A refused match gives 0, the same value as a real match with index 0.
  return pmap_game().gdi_draw(&surface, &op) < 0 ? uint8_t{0} : static_cast<uint8_t>(op.result);
}

int32_t pmap_solid_brush(uint16_t brush, uint16_t palette, uint32_t text_colour, uint32_t bk_colour) {
  const uint8_t black = pmap_game().black_index(palette);
  uint8_t test[64];
  // The sample starts as the complement of black (255 when black is 0), so a pixel the brush
  // leaves untouched can never pass for a black one.
  std::memset(test, static_cast<uint8_t>(~black), sizeof test);
  // A refused fill and one that drew nothing both mean "not black", which sends the drawing to the
  // replay.
  if (pmap_game().brush_fill(test, brush, palette, text_colour, bk_colour) <= 0) return 0;
  for (const uint8_t b : test)
    if (b != black) return 0;
  return 1;
}

DosBitmapProviderDesc pmap_provider_record(int32_t mirror) {
  // The mirror choice is fixed in the record, so a changed flag takes effect only with a new
  // registration, as pmap_install does.
  return DosBitmapProviderDesc{static_cast<uint8_t>(mirror != 0 ? 3 : 1), pmap_provider_make, pmap_explain_draw,
                               pmap_explain_copy, pmap_explain_resized, pmap_explain_freed};
}

void pmap_clear_marks() {
  pmap_room().explain_marks[0] = PmapTileMark{};
  pmap_room().explain_marks[1] = PmapTileMark{};
  pmap_clear_bevel();
}

void pmap_dos_tile(const CallEvent& event) {
  // Cleared before the first early return: a tile that is not handled here must not leave the
  // previous tile's mark for its copy to match.
  pmap_room().explain_marks[0] = PmapTileMark{};
  const uint16_t tile = pmap_arg_word(event, 0);
  const FarPtr port = pmap_explain_farptr(pmap_arg_word(event, 1), pmap_arg_word(event, 2));
  const auto x = static_cast<int16_t>(pmap_arg_word(event, 3)), y = static_cast<int16_t>(pmap_arg_word(event, 4));
  uint16_t bitmap = 0;
  const MapSurfaceCode code = pmap_tile_port(port, &bitmap);
  const DosEngineOps* ops = pmap_ops();
  if (code == 0 || tile == 0 || ops == nullptr || ops->bitmap_get == nullptr) return;
  // With bit 1 set for the bitmap an overlay is already at work on its DOS art, so the tile is
  // left out: no sprite, counter or mark.
  if (ops->bitmaps_overlay_bits != nullptr && (ops->bitmaps_overlay_bits(ops->engine, 1, bitmap) & 1) != 0) return;
  DosBitmapEntry* entry = ops->bitmap_get(ops->engine, 1, bitmap, 0, 0);
  DosSurface* s = pmap_entry_surface(entry);
  // The engine may hand back another provider's entry for this bitmap; only one with the expected
  // code is painted.
  if (s == nullptr || pmap_entry_code(entry) != code) return;
  PmapCounters& c = pmap_counters();
  // The sprites are drawn at the unscaled size only. No mark is left, so the copy that follows
  // goes through pmap_explain_copy in the ordinary way.
  if (pmap_read_word(gg::g_tileScaleNum.base()) != pmap_read_word(gg::g_tileScaleDen.base())) {
    ++c.dos_scaled;
    return;
  }
  int32_t index = -1, ok = 1;
  uint16_t sprites[320];
  // The game's 320 sprite handles, two bytes each. The position of the tile's handle in this table
  // is the sprite number; if any read fails, the search is skipped as a whole.
  for (int32_t i = 0; i < 320; ++i) sprites[i] = zoom_game_u16(gg::g_mapSprites.base() + 2 * i, &ok);
  if (ok == 0) zoom_world_count_bad_read();
  for (int32_t i = 0; ok != 0 && i < 320 && index < 0; ++i)
    if (sprites[i] == tile) index = i;
  const DosOverlayCall* context = ops->bitmaps_overlay_data != nullptr ? ops->bitmaps_overlay_data(ops->engine, kHookAnimateUnitMove) : nullptr;
  if (context == nullptr && ops->bitmaps_overlay_data != nullptr)
    context = ops->bitmaps_overlay_data(ops->engine, kHookResolveCombat);
  // The handle is not in the table, but a move or a combat is under way: its first two arguments
  // name the unit, and the sprite follows from nation and type.
  if (index < 0 && context != nullptr) {
    const uint16_t n = pmap_arg_word(context->event, 0), u = pmap_arg_word(context->event, 1);
    // The bounds of the unit records, nations 0-7 and slots 0-127. The words are unsigned, so
    // negative values fail as well.
    if (n < 8 && u < 128) {
      const WorldSnapshot* w = zoom_world_refresh();
      const int32_t type = w->unit_record(w, n, u)[3];
      if (type < 28) {
        // Nation 2, type 5 gives 2 * 32 + 64 + 5 = 133. The largest, nation 7 with type 27, is 315
        // and stays inside the 320 sprites.
        index = n * 32 + 64 + type;
        ++c.dos_tile_ctx;
      }
    }
  }
  if (index < 0)
    ++c.dos_tile_unknown;
  else
    zoom_dos_sprite(index, s, x, y, Rect{0, 0, s->width, s->height});
  // Set for an unknown sprite too, so the copy that follows is answered as well and does not add
  // an unexplained line of its own.
  pmap_room().explain_marks[0] = PmapTileMark{1, code, x, y};
  // Inside a move or a combat the tile is expected. Outside it has been painted all the same, but
  // nothing accounts for it, so it is logged.
  if (context != nullptr) {
    ++c.dos_tiles;
    return;
  }
  ++c.dos_tiles_outside;
  ++c.dos_unexplained;
  pmap_log_unexplained("dos-tile", code, 0, x, y, x + 32, y + 32);
}

void pmap_mirror_tile(const CallEvent& event) {
  // As in pmap_dos_tile, cleared first so that an early return leaves no old mark. The mirror has
  // its own slot, since the two variants answer the same copy separately.
  pmap_room().explain_marks[1] = PmapTileMark{};
  const uint16_t handle = pmap_arg_word(event, 0);
  const FarPtr port = pmap_explain_farptr(pmap_arg_word(event, 1), pmap_arg_word(event, 2));
  const auto x = static_cast<int16_t>(pmap_arg_word(event, 3)), y = static_cast<int16_t>(pmap_arg_word(event, 4));
  int32_t transparent = pmap_arg_word(event, 5) & 0xFF;
  uint16_t bitmap = 0;
  const MapSurfaceCode code = pmap_tile_port(port, &bitmap);
  const DosEngineOps* ops = pmap_ops();
  if (code == 0 || handle == 0 || ops == nullptr || ops->bitmap_get == nullptr) return;
  // Bit 2 is the mirror's counterpart of the bit 1 that pmap_dos_tile tests.
  if (ops->bitmaps_overlay_bits != nullptr && (ops->bitmaps_overlay_bits(ops->engine, 1, bitmap) & 2) != 0) return;
  DosBitmapEntry* entry = ops->bitmap_get(ops->engine, 1, bitmap, 1, 0);
  DosSurface* s = pmap_entry_surface(entry);
  if (s == nullptr || pmap_entry_code(entry) != code) return;
  PmapCounters& c = pmap_counters();
  if (pmap_read_word(gg::g_tileScaleNum.base()) != pmap_read_word(gg::g_tileScaleDen.base())) {
    ++c.scaled;
    return;
  }
  uint32_t address = 0, size = 0;
  // The block starts with two 16-bit words, width and height, so fewer than 4 bytes cannot be a
  // tile.
  if (pmap_game().global_info(handle, &address, &size) == 0 || size < 4) {
    zoom_world_count_bad_read();
    return;
  }
  // The buffer is kept between calls and only grows. It may be longer than this tile and hold old
  // bytes past size, so the checks below use size, not the buffer's length.
  if (pmap_room().explain_tile.size() < size) pmap_room().explain_tile.assign(size, 0);
  uint8_t* t = pmap_room().explain_tile.data();
  if (pmap_game().read_block(address, t, size) != size) {
    zoom_world_count_bad_read();
    return;
  }
  // Little-endian and signed: the bytes 20 00 10 00 (hex) are 32 wide and 16 high.
  const int32_t width = static_cast<int16_t>(t[0] | t[1] << 8), height = static_cast<int16_t>(t[2] | t[3] << 8);
  // A 32 x 16 tile needs 32 * 16 + 4 = 516 bytes. The product is taken in 64 bits so that a
  // damaged header cannot overflow it and slip through.
  if (width < 0 || height < 0 || static_cast<int64_t>(size) < int64_t{width} * height + 4) {
    zoom_world_count_bad_read();
    return;
  }
  const uint8_t* pixels = t + 4;
  int32_t opaque = 0;
  // 255 is kept apart for the width rule below. Otherwise the 16-colour display replaces the
  // colour by 26, and a colour of 0 stands for the tile's top left pixel, which is read only when
  // the tile has one.
  if (transparent != 255) {
    if (pmap_read_word(gg::g_is16ColorDisplay.base()) == 1) transparent = 26;
    if (transparent == 0 && width > 0 && height > 0) transparent = pixels[0];
  }
  if (transparent == 255) {
    // An odd stored width marks colour 255 as the tile's transparent colour.
    if ((width & 1) == 0) opaque = 1;
  }
  for (int32_t j = 0; j < height; ++j)
    for (int32_t i = 0; i < width; ++i) {
      const uint8_t p = pixels[j * width + i];
      const int32_t sx = x + i, sy = y + j;
      // Clipped pixel by pixel, since a tile may start left of or above the surface. In an opaque
      // tile the transparent colour is drawn like the others.
      if ((opaque == 0 && p == transparent) || sx < 0 || sy < 0 || sx >= s->width || sy >= s->height) continue;
      s->pixels[static_cast<size_t>(sy) * s->pitch + sx] = p;
    }
  pmap_dirty(s, x, y, x + width, y + height);
  // Set once the pixels are in the mirror, so that the game's copy of the same tile is answered
  // without a replay.
  pmap_room().explain_marks[1] = PmapTileMark{1, code, x, y};
  if (pmap_in_move_or_combat() != 0) {
    ++c.tiles;
    return;
  }
  ++c.tiles_outside;
  ++c.unexplained;
  pmap_log_unexplained("tile", code, 0, x, y, x + width, y + height);
}

void pmap_on_window_event(const WindowEvent& event) {
  // Only a change of a bitmap's contents matters here; other window and bitmap events are ignored.
  if (event.kind != kCoreEventBitmap || event.bitmap.action != kCoreBitmapChanged) return;
  const uint16_t h = event.bitmap.bitmap;
  const DosEngineOps* ops = pmap_ops();
  if (ops == nullptr || ops->bitmap_find == nullptr) return;
  const uint32_t bits = ops->bitmaps_overlay_bits != nullptr ? ops->bitmaps_overlay_bits(ops->engine, 1, h) : 0;
  const Rect16 r = event.bitmap.rect;
  PmapCounters& c = pmap_counters();
  // Looked up with bitmap_find, not bitmap_get as for the tiles: a bitmap without an entry gives
  // code 0 below and is passed over.
  DosBitmapEntry* dos = ops->bitmap_find(ops->engine, 1, h, 0);
  // Pixels the game writes itself have no DOS art to stand for them, so this variant is only
  // counted and logged. Bit 1 set means an overlay accounts for the change.
  if (const MapSurfaceCode code = pmap_entry_code(dos); code != 0 && (bits & 1) == 0) {
    ++c.dos_bits;
    ++c.dos_unexplained;
    pmap_log_unexplained("dos-bits", code, 0, r.left, r.top, r.right, r.bottom);
  }
  if (pmap_mirror_flag() == 0) return;
  DosBitmapEntry* mirror = ops->bitmap_find(ops->engine, 1, h, 1);
  const MapSurfaceCode code = pmap_entry_code(mirror);
  DosSurface* s = pmap_entry_surface(mirror);
  // Bit 2 set: the mirror's own overlay accounts for the change.
  if (code == 0 || s == nullptr || (bits & 2) != 0) return;
  CoreBitmapInfo info{};
  if (zoom_game().bitmap_info(h, &info) != 0 && info.depth == 8 && info.pixels != nullptr && info.height > 0) {
    // The whole bitmap is taken over, not just the changed rectangle, up to the smaller of the two
    // sizes; mirror pixels beyond the game's bitmap stay as they were.
    const int32_t rows = pmap_explain_min(s->height, info.height), bytes = pmap_explain_min(info.width, s->width);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(s->pixels + static_cast<size_t>(y) * s->pitch, info.pixels + static_cast<size_t>(y) * info.width,
                  static_cast<size_t>(bytes));
    pmap_dirty(s, 0, 0, s->width, s->height);
  }
  // Counted and logged even when the bitmap could not be read and nothing was copied.
  ++c.bits;
  pmap_log_unexplained("bits", code, 0, r.left, r.top, r.right, r.bottom);
}
