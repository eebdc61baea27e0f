// The hooks refuse rows outside the map and fold a column once, so columns -80 to 159 reach every
// square; what lies further out is not folded again and reads whatever the layers hold there.
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "present/core_read.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"


namespace {


// Answers the DOS engine's questions about single map squares and paints squares and units for it.
// A question passes the row test, has its column folded and is then read from the snapshot
// zoom_world_refresh returns. Painting calls also go through dos_hooks_paint, which lends the
// painters scale 1 and puts their counters back afterwards. The engine receives the hooks as one
// table through zoom_hooks_install, which zoom_dos_reset_hooks runs last. The checked functions at
// the end bypass the hooks and paint into a caller's pixels at the scale then in force.
bool dos_hooks_row_refused(int32_t y) { return static_cast<uint32_t>(y) >= 50; }

// Painting hooks draw one DOS pixel per surface pixel, and the engine's own pictures stay out of
// the painters' statistics.
template <class F>
void dos_hooks_paint(F paint) {
  // The whole record is copied, so everything paint counts is undone by the copy back, not just
  // squares and units.
  const PaintCounters kept = zoom_dos_room().hooks_counters;
  dos_paint_scale() = 1;
  paint();
  zoom_dos_room().hooks_counters = kept;
  // The scale goes to 2 whatever it was before, so a caller working at scale 1 has to set it again
  // after a hook has painted.
  dos_paint_scale() = 2;
}

// A null screen becomes a null surface, on which both painters return before drawing.
DosSurface* dos_hooks_page(DosScreen* screen) { return screen != nullptr ? &screen->pages[0] : nullptr; }

// Keeps the low 16 bits of each coordinate as a signed value, so 65535 becomes -1. A null clip
// gives an empty rectangle, not an unlimited one.
Rect dos_hooks_clip(const Rect* clip) {
  if (clip == nullptr) return Rect{0, 0, 0, 0};
  const auto i16 = [](int32_t v) { return static_cast<int32_t>(static_cast<int16_t>(v)); };
  return Rect{i16(clip->x0), i16(clip->y0), i16(clip->x1), i16(clip->y1)};
}

// The entries are matched by position, and several neighbours share a signature, so two swapped
// hooks would still compile. The engine is given this table's address, which stays valid as the
// table is static.
const DosMapSource dos_hooks_table{zoom_hook_terrain,        zoom_hook_improvements,      zoom_hook_special,
                                   zoom_hook_body,           zoom_hook_unit_nation,       zoom_hook_unit_at,
                                   zoom_hook_seen,           zoom_hook_paint_square,      zoom_hook_paint_square_unit,
                                   zoom_hook_paint_unit};

}  // namespace

PaintCounters& zoom_dos_paint_counters() { return zoom_dos_room().hooks_counters; }

// Copies nine fields by position; the ring's three totals are left out.
ZoomDosArtCounters zoom_dos_art_counters() {
  const PaintCounters& c = zoom_dos_room().hooks_counters;
  return ZoomDosArtCounters{c.dos_drawn_squares, c.dos_drawn_units, c.dos_labels,       c.dos_sprites,  c.dos_no_art,
                            c.dos_odd,           c.dos_elem_sets,   c.dos_elem_removes, c.dos_clip_over};
}

// -1 becomes 79 and 83 becomes 3, while -81 becomes -1 and is still outside the map.
int32_t zoom_wrap_column(int32_t x) { return x < 0 ? x + 80 : x >= 80 ? x - 80 : x; }

// A refused row gives -1 because 0 is itself a terrain number, with pictures of its own in the
// painter.
int32_t zoom_hook_terrain(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return -1;
  return zoom_world_terrain(zoom_world_refresh(), zoom_wrap_column(x), y);
}
int32_t zoom_hook_improvements(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return 0;
  return zoom_world_improvements(zoom_world_refresh(), zoom_wrap_column(x), y);
}
int32_t zoom_hook_special(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return 0;
  return zoom_world_has_special(zoom_world_refresh(), zoom_wrap_column(x), y);
}
int32_t zoom_hook_body(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return 0;
  const WorldSnapshot* s = zoom_world_refresh();
  // This layer is read 50 rows further down, so map row 7 is read at row 57.
  return s->map_byte(s, zoom_wrap_column(x), y + 50);
}
int32_t zoom_hook_unit_nation(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return -1;
  const WorldSnapshot* s = zoom_world_refresh();
  const uint8_t b = s->map_byte(s, zoom_wrap_column(x) + 160, y);
  // Bit 3 says whether the low three bits hold a nation: 0x0B gives nation 3, 0x03 gives -1.
  return (b & 8) != 0 ? b & 7 : -1;
}
int32_t zoom_hook_unit_at(int32_t x, int32_t y, int32_t* nation) {
  // Set before the row test, so a refused row leaves -1 in both the result and nation.
  if (nation != nullptr) *nation = -1;
  if (dos_hooks_row_refused(y)) return -1;
  return zoom_world_unit_at(zoom_world_refresh(), zoom_wrap_column(x), y, nation);
}
int32_t zoom_hook_seen(int32_t x, int32_t y) {
  if (dos_hooks_row_refused(y)) return 0;
  // The fold is done on the index, 4000 being 80 columns of 50 rows: column -1, row 10 gives -40,
  // then 3960, which is 79 * 50 + 10.
  int32_t i = x * 50 + y;
  if (x < 0) i += 4000;
  else if (x >= 80) i -= 4000;
  const WorldSnapshot* s = zoom_world_refresh();
  return s->seen_byte(s, i);
}

void zoom_hook_paint_square(int32_t x, int32_t y, DosScreen* surface, int32_t px, int32_t py, const Rect* clip) {
  if (dos_hooks_row_refused(y)) return;
  dos_hooks_paint([&] { zoom_dos_paint_square(zoom_world_refresh(), zoom_wrap_column(x), y, dos_hooks_page(surface), px, py,
                                         dos_hooks_clip(clip)); });
}

void zoom_hook_paint_square_unit(int32_t x, int32_t y, DosScreen* surface, int32_t px, int32_t py, const Rect* clip) {
  if (dos_hooks_row_refused(y)) return;
  dos_hooks_paint([&] {
    const WorldSnapshot* s = zoom_world_refresh();
    const int32_t wx = zoom_wrap_column(x);
    const Rect c = dos_hooks_clip(clip);
    zoom_dos_paint_square(s, wx, y, dos_hooks_page(surface), px, py, c);
    int32_t nation = -1;
    // Without a surface nothing can be drawn, so the unit is not looked up. The square has to be
    // painted first, as the unit lies on top of it.
    const int32_t slot = surface != nullptr ? zoom_world_top_unit(s, wx, y, &nation) : -1;
    if (slot >= 0) zoom_dos_paint_unit(s, nation, slot, dos_hooks_page(surface), px, py, c, 1);
  });
}

// There is no row test, as the unit is named by nation and slot; zoom_dos_paint_unit checks the
// range of both.
void zoom_hook_paint_unit(int32_t nation, int32_t slot, DosScreen* surface, int32_t px, int32_t py, const Rect* clip) {
  dos_hooks_paint(
      [&] { zoom_dos_paint_unit(zoom_world_refresh(), nation, slot, dos_hooks_page(surface), px, py, dos_hooks_clip(clip), 2); });
}

const DosMapSource* zoom_map_square_hooks() { return &dos_hooks_table; }

void zoom_hook_paint_unit_drawn(int32_t nation, int32_t slot, DosSurface* surface, int32_t px, int32_t py,
                                const Rect* clip) {
  if (surface == nullptr) return;
  dos_hooks_paint(
      [&] { zoom_dos_paint_unit(zoom_world_refresh(), nation, slot, surface, px, py, dos_hooks_clip(clip), 2); });
}

void zoom_hooks_install() {
  dos_routines.mux_set_map_source(&dos_hooks_table);
  dos_routines.mux_set_draw_hook(zoom_hook_paint_unit_drawn);
}

// Clearing the palette makes the next zoom_dos_palette call convert again even if the engine's
// change counter has not moved.
void zoom_dos_reset_hooks() {
  zoom_dos_overlay_release_quietly();
  zoom_dos_room().hooks_counters = PaintCounters{};
  zoom_blink_clear();
  zoom_dos_palette_clear();
  zoom_hooks_install();
}



namespace {

// The mirror checks' replica as a DOS surface of its own (rows of exactly its width).
bool dos_hooks_replica(const ZoomPort* target, DosSurface* out) {
  // The pitch must equal the width, so a target with padded rows is turned down and nothing is
  // painted.
  if (target == nullptr || target->pixels == nullptr || target->pitch != target->width || target->width <= 0 ||
      target->height <= 0)
    return false;
  *out = DosSurface{};
  // The pixels are borrowed, not copied: what is drawn on out lands directly in the target, which
  // has to outlive it.
  out->pixels = target->pixels, out->width = target->width, out->height = target->height, out->pitch = target->pitch;
  out->generation = 1;
  return true;
}

// The replica holds the map's offscreen picture one square in from every side, and its labels are
// fitted as on the DOS engine's picture of that bitmap: to the picture's extent, here moved in by
// the square. No picture, no fit.
constexpr int32_t kDosHooksReplicaBorder = 32;
constexpr uint32_t kDosHooksPortBitmap = 26;  // the port record's bitmap handle
bool dos_hooks_label_fit(Rect* out) {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->bitmap_find == nullptr || ops->bitmap_surface == nullptr) return false;
  const uint16_t bitmap = core_read16(gg::g_mapOffscreenPort.base() + kDosHooksPortBitmap);
  DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 1, bitmap, 0);
  const DosSurface* s = entry != nullptr ? ops->bitmap_surface(ops->engine, entry) : nullptr;
  if (s == nullptr || s->width <= 0 || s->height <= 0) return false;
  // A 640 x 480 picture gives the rectangle 32, 32, 672, 512.
  const int32_t b = kDosHooksReplicaBorder;
  *out = Rect{b, b, b + (s->width < 32767 ? s->width : 32767), b + (s->height < 32767 ? s->height : 32767)};
  return true;
}

}  // namespace

// The result is emptied before any test, because zoom_dos_label_rect leaves out alone when it
// returns 0.
int32_t zoom_dos_city_label_rect_checked(int32_t, const char* name, int32_t px, int32_t py, Rect* out) {
  if (out == nullptr) return 0;
  *out = Rect{0, 0, 0, 0};
  Rect fit{};
  if (name == nullptr || !dos_hooks_label_fit(&fit)) return 0;
  return zoom_dos_label_rect(name, px, py, fit, out);
}

void zoom_dos_paint_city_label_checked(int32_t, const char* name, int32_t px, int32_t py, const ZoomPort* target,
                                       const Rect* clip) {
  DosSurface surface;
  Rect fit{};
  if (name == nullptr || clip == nullptr || !dos_hooks_replica(target, &surface) || !dos_hooks_label_fit(&fit))
    return;
  // The label is shortened to fit but drawn through clip, so a small clip cuts the drawing without
  // changing the text.
  zoom_dos_city_label(name, px, py, &surface, fit, *clip);
}

// Unlike the hooks, this passes x and y on unfolded and untested, leaves the scale alone and lets
// the square count in the painters' statistics.
void zoom_dos_paint_terrain_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py,
                                    const Rect* clip) {
  DosSurface surface;
  if (clip == nullptr || !dos_hooks_replica(target, &surface)) return;
  zoom_dos_paint_square(zoom_world_refresh(), x, y, &surface, px, py, *clip);
}

void zoom_dos_paint_unit_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py,
                                 const Rect* clip) {
  DosSurface surface;
  if (clip == nullptr || !dos_hooks_replica(target, &surface)) return;
  const WorldSnapshot* s = zoom_world_refresh();
  int32_t nation = -1;
  // A negative slot means there is no unit to show, and the replica is left as it was.
  const int32_t slot = zoom_world_top_unit(s, x, y, &nation);
  if (slot >= 0) zoom_dos_paint_unit(s, nation, slot, &surface, px, py, *clip, 1);
}
