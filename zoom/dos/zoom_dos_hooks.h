// The map-square hooks the DOS engine instances ask for the world (their map source), answered
// from a fresh live snapshot, and the DOS-art painters' scale and counters. Main thread only.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"  // DosMapSource, the routine table the hooks go through
#include "zoom/zoom_routines.h"

// The DOS-art painters' counters; the mirror checks print the first nine.
struct PaintCounters {
  uint32_t dos_drawn_squares, dos_drawn_units, dos_labels, dos_sprites, dos_no_art, dos_odd, dos_elem_sets,
      dos_elem_removes, dos_clip_over, ring_squares, ring_units, ring_labels;
};
PaintCounters& zoom_dos_paint_counters();
ZoomDosArtCounters zoom_dos_art_counters();

// 2: DOS art at twice its size (32 x 32 squares); 1: one DOS pixel per surface pixel.

// One turn of 80: below 0 adds 80, from 80 on takes 80 away.
int32_t zoom_wrap_column(int32_t x);

int32_t zoom_hook_terrain(int32_t x, int32_t y);
int32_t zoom_hook_improvements(int32_t x, int32_t y);
int32_t zoom_hook_special(int32_t x, int32_t y);
int32_t zoom_hook_body(int32_t x, int32_t y);
int32_t zoom_hook_unit_nation(int32_t x, int32_t y);
int32_t zoom_hook_unit_at(int32_t x, int32_t y, int32_t* nation);
int32_t zoom_hook_seen(int32_t x, int32_t y);
void zoom_hook_paint_square(int32_t x, int32_t y, DosScreen* surface, int32_t px, int32_t py, const Rect* clip);
void zoom_hook_paint_square_unit(int32_t x, int32_t y, DosScreen* surface, int32_t px, int32_t py, const Rect* clip);
void zoom_hook_paint_unit(int32_t nation, int32_t slot, DosScreen* surface, int32_t px, int32_t py, const Rect* clip);

// The ten hooks in their order.
const DosMapSource* zoom_map_square_hooks();
// Hook 10 as the replica dialogs' drawing hook, which hands the box's own surface rather than a screen.
void zoom_hook_paint_unit_drawn(int32_t nation, int32_t slot, DosSurface* surface, int32_t px, int32_t py,
                                const Rect* clip);
// Hands the hooks to every enabled DOS engine instance, hook 10 also as their replica dialogs'
// drawing hook.
void zoom_hooks_install();
// The zoom layer's DOS state afresh: its overlay taken off the engine (uncounted), the painters'
// counters and the unit blink cleared, the hooks installed.
void zoom_dos_reset_hooks();

// The DOS-art painters the painting hooks call (on the screen's page 0): square (x, y) with its
// top-left at surface pixel (px, py); and one unit, mode 1 on its square (a unit aboard a ship left
// out), mode 2 anywhere, with its marks and letters.
void zoom_dos_paint_square(const WorldSnapshot* s, int32_t x, int32_t y, DosSurface* surface, int32_t px, int32_t py,
                           const Rect& clip);
void zoom_dos_paint_unit(const WorldSnapshot* s, int32_t nation, int32_t slot, DosSurface* surface, int32_t px,
                         int32_t py, const Rect& clip, int32_t mode);
// A unit's marks in 16-colour art: the fortification, order letters raised over colour 17 and the
// fine frame. u is the unit's record, domain its type's (0 land, 1 air, 2 sea).
struct DosSquarePort;
void zoom_dos_unit_marks16(DosSquarePort* p, const WorldSnapshot* s, const uint8_t* u, int32_t nation,
                           int32_t domain);
// Map sprite index (below 320) at (x, y), "dos_sprites" when the port shows something.
void zoom_dos_sprite(int32_t index, DosSurface* surface, int32_t x, int32_t y, const Rect& clip);
// The ring's square and its unit at scale 1, counted in the ring's totals, not the map's.
void zoom_ring_square(const WorldSnapshot* s, int32_t x, int32_t y, DosSurface* surface, int32_t px, int32_t py,
                      const Rect& clip);
// City names in DOS art. The placement: the name converted for the DOS font into text (size
// bytes) and shortened to the room the rectangle leaves right of x, its place (lx, ly) under the
// square whose label point is (x, y); 0 when it falls below the rectangle's last row or no text
// remains.
int32_t zoom_dos_label_fit(const char* name, int32_t x, int32_t y, const Rect& rect, char* text, int32_t size,
                           int32_t* lx, int32_t* ly);
// The label placed within clip and drawn through a port clipped to port_clip ("dos_labels").
void zoom_dos_city_label(const char* name, int32_t x, int32_t y, DosSurface* surface, const Rect& clip,
                         const Rect& port_clip);
// 1 and the label's rectangle in surface pixels, 0 when it is not placed or has no extent.
int32_t zoom_dos_label_rect(const char* name, int32_t x, int32_t y, const Rect& clip, Rect* out);
// Whether a label at (x, y) within the surface rectangle can meet rect, without measuring its text.
int32_t zoom_dos_label_meets(int32_t x, int32_t y, const Rect& surface_rect, const Rect& rect);
// The ring's label: its rectangle under (x, y) at scale 1 and, with a surface, the text drawn
// (the ring's label total); 0 for an empty name.
int32_t zoom_ring_label(const char* name, int32_t x, int32_t y, DosSurface* surface, const Rect& clip, Rect* out);
// The mirror checks' DOS-look square and its unit, painted at the map surfaces' scale into their
// replica (a target whose rows are exactly its width).
void zoom_dos_paint_terrain_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py,
                                    const Rect* clip);
void zoom_dos_paint_unit_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py,
                                 const Rect* clip);
// The same replica's city labels in the DOS look, at the label point (px, py) of the city's square
// and fitted to the map picture within the replica (the DOS engine's picture of the map's offscreen
// bitmap gives its size): the label's rectangle (1 with it, 0 and an empty one when it is not
// placed or there is no picture), and its drawing through the clip.
int32_t zoom_dos_city_label_rect_checked(int32_t city, const char* name, int32_t px, int32_t py, Rect* out);
void zoom_dos_paint_city_label_checked(int32_t city, const char* name, int32_t px, int32_t py, const ZoomPort* target,
                                       const Rect* clip);
// 16-colour art with the base picture set.
int32_t zoom_dos_fine_style();
