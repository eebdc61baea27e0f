// The surface module's state of one DOS engine instance (DosFrameState): its two screens, the
// overlay items drawn over the replica (layer 1, DOS units) or over the game's own frame
// (layer 2, host pixels), the keep-clear rectangles, the damage the compositions redraw and hand
// out, and the inputs of the present-mode choice; with the operations on them and the two
// compositions into 32-bit pictures.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_overlay_item.h"
#include "dos/core/surface/dos_surface.h"
#include "present/pres_surface.h"

inline constexpr int32_t kDosOverlayItems = 16;
inline constexpr int32_t kDosKeepRects = 12;

struct DosFrameState {
  uint8_t initialised;
  DosScreen front;  // presented
  DosScreen back;   // the working palette and the default screen of free surfaces
  DosScreen* default_screen;
  DosPaletteCycles cycles;  // also the back palette's 8-bit cache
  int32_t overlay_count;
  DosOverlayItem items[kDosOverlayItems];  // drawing order
  int32_t palette_stamps[kDosOverlayItems];  // own_palette_counter last composed, -1 after an add
  int32_t keep_count;
  Rect keep_rects[kDosKeepRects];  // host pixels
  Rect kept;                       // what the keep-clear rectangles left untouched
  Surface replica;                 // 320 s x 200 s
  int32_t bitmap_scale;            // s
  Surface composite;               // the host frame's size
  uint8_t composite_exists;
  uint8_t composite_rebuild;  // the next layer-2 composition redraws everything
  uint8_t front_rgb8[768];
  int64_t front_rgb8_changes;    // the front palette counter the cache holds; -1 none
  int64_t back_conversions_seen;  // the cycle set's RGB8 generation last composed; -1 none
  Rect replica_pending;   // bitmap pixels not yet composed
  Rect layer2_pending;    // host pixels not yet composed
  Rect host_pending;      // host pixels the game redrew
  Rect replica_damage;    // composed, not yet handed out
  Rect composite_damage;
  uint8_t screen_drawn;   // drawn on or invalidated since the reset
  int32_t front_generation_at_reset;
  uint8_t hold;
  int32_t foreign_windows;
  Surface* last_host;
  Surface* host_frame;
  uint8_t indexed[640 * 400];
};

// ---- overlay items, keep-clear rectangles and the present mode
int32_t dos_overlay_add(DosEngine* engine, const DosOverlayItem* item);
int32_t dos_overlay_add_front(DosEngine* engine, const DosOverlayItem* item);
void dos_overlay_remove(DosEngine* engine, uint16_t key, uint8_t layer);
// r in the item's surface pixels.
void dos_overlay_touch(DosEngine* engine, uint16_t key, uint8_t layer, Rect r);
int32_t dos_overlay_count_layer(const DosEngine* engine, int32_t layer);
int32_t dos_overlay_covers(const DosOverlayItem* item, int32_t u, int32_t v);
// The item's rectangle in its layer's units; {x, y, x, y} without a surface.
Rect dos_overlay_rect(const DosOverlayItem* item);
// A rectangle of the item's surface pixels in its layer's units, rounded outward.
Rect dos_overlay_map_rect(const DosOverlayItem* item, Rect r);
// Adds a rectangle of the layer's units to that layer's pending damage.
void dos_frame_damage(DosEngine* engine, int32_t layer, Rect r);
void dos_set_keep_rects(DosEngine* engine, const Rect* rects, int32_t count);
void dos_invalidate_rect(DosEngine* engine, Rect r);
void dos_mark_screen_dirty(DosEngine* engine);
void dos_note_host_frame(DosEngine* engine, Surface* host);
void dos_hold_replica(DosEngine* engine, int32_t flag);
void dos_set_foreign_windows(DosEngine* engine, int32_t count);
int32_t dos_foreign_windows(const DosEngine* engine);
int32_t dos_present_mode(DosEngine* engine);
int32_t dos_present_kind(DosEngine* engine);
void dos_surface_reset(DosEngine* engine);

// ---- the compositions
// The picture to present and its damage in out (when given); take hands the damage over.
Surface* dos_compose_frame(DosEngine* engine, Surface* host, Rect* out, int32_t take);
void dos_compose_replica(DosEngine* engine);
void dos_compose_host_overlays(DosEngine* engine, Surface* host);
// 1 with the shown page (and the visible layer-1 items) as 8-bit pixels and its palette in
// 8-bit RGB; 0 outside present mode 1.
int32_t dos_indexed_frame(DosEngine* engine, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t palette[768]);
// r in DOS units; out holds r's rows at pitch; items from the key on are left out.
void dos_read_front_rect(DosEngine* engine, Rect r, uint16_t key, uint8_t* out, int32_t pitch);
void dos_read_front_rect2x(DosEngine* engine, Rect r, uint16_t key, uint8_t* out, int32_t pitch);
