// Overlay items, keep-clear rectangles, the damage books and the present-mode choice of one
// instance, and the surface module's reset.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_cycle.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kEventOverlayFull = 21;   // "elem_full"
constexpr int32_t kEventWindowsOver = 20;   // "w_over_n"

// A key identifies an item only within its layer, so both are compared: key 7 may be listed once
// in layer 1 and once in layer 2. Returns the drawing index, or -1 when the pair is not listed.
int32_t find_item(const DosFrameState& f, uint16_t key, uint8_t layer) {
  for (int32_t i = 0; i < f.overlay_count; ++i) {
    if (f.items[i].key == key && f.items[i].layer == layer) return i;
  }
  return -1;
}

// Lists a copy of the record, or replaces the one with the same key and layer. A replaced item
// keeps its place in the drawing order even when at_front is set. Returns -1, with the list
// unchanged, for a missing surface, a scale or layer other than 1 or 2, or a full list.
int32_t add_item(DosEngine* engine, const DosOverlayItem* item, bool at_front) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  if (!item->surface || (item->scale != 1 && item->scale != 2) || (item->layer != 1 && item->layer != 2)) return -1;
  const int32_t listed = find_item(f, item->key, item->layer);
  if (listed >= 0) {
    // The old rectangle must be damaged before the record is overwritten, and the new one after
    // it: an item moved from x 10 to x 50 leaves its old place to be redrawn too.
    dos_frame_damage(engine, f.items[listed].layer, dos_overlay_rect(&f.items[listed]));
    f.items[listed] = *item;
    f.palette_stamps[listed] = -1;
    dos_frame_damage(engine, item->layer, dos_overlay_rect(item));
    return 0;
  }
  // Tested after the lookup, so replacing a listed item still works with all 16 slots taken. It
  // also leaves a free slot for the shift further down.
  if (f.overlay_count >= kDosOverlayItems) {
    dos_data_count(kEventOverlayFull);
    return -1;
  }
  // Counted before the new item goes in, so zero means this is the first one of layer 2.
  if (item->layer == 2 && dos_overlay_count_layer(engine, 2) == 0) f.composite_rebuild = 1;
  int32_t at = f.overlay_count;
  if (at_front) {
    // palette_stamps runs parallel to items, so both arrays shift by one together; otherwise a
    // stamp would belong to the wrong item.
    std::memmove(&f.items[1], &f.items[0], sizeof(DosOverlayItem) * static_cast<size_t>(f.overlay_count));
    std::memmove(&f.palette_stamps[1], &f.palette_stamps[0], sizeof(int32_t) * static_cast<size_t>(f.overlay_count));
    at = 0;
  }
  f.items[at] = *item;
  f.palette_stamps[at] = -1;
  dos_frame_damage(engine, item->layer, dos_overlay_rect(item));
  ++f.overlay_count;
  return 0;
}

// The right and bottom edges are outside, so rectangles that share an edge never both contain a
// point.
bool inside(const Rect& r, int32_t u, int32_t v) { return r.x0 <= u && u < r.x1 && r.y0 <= v && v < r.y1; }

}  // namespace

void dos_frame_damage(DosEngine* engine, int32_t layer, Rect r) {
  DosFrameState& f = engine->frame;
  if (layer == 1) {
    // The replica's pending damage is kept in bitmap pixels, so layer 1's DOS units are
    // multiplied: at s = 2, {10, 20, 30, 40} becomes {20, 40, 60, 80}. Layer 2 is already in host
    // pixels.
    const int32_t s = f.bitmap_scale;
    host_rect_union(&f.replica_pending, Rect{r.x0 * s, r.y0 * s, r.x1 * s, r.y1 * s});
  } else if (layer == 2) {
    host_rect_union(&f.layer2_pending, r);
  }
}

Rect dos_overlay_rect(const DosOverlayItem* item) {
  if (!item->surface) return Rect{item->x, item->y, item->x, item->y};
  const DosSurface* s = item->surface;
  int32_t w = item->scale * s->width;
  int32_t h = item->scale * s->height;
  // A scale-2 surface has two pixels to a DOS unit, so the size is halved, rounding up to keep an
  // odd last pixel: width 5 at item scale 1 covers 3 units.
  if (s->scale == 2) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  return Rect{item->x, item->y, item->x + w, item->y + h};
}

Rect dos_overlay_map_rect(const DosOverlayItem* item, Rect r) {
  const int32_t s = item->scale;
  if (item->surface && item->surface->scale == 2) {
    // The near edges round down and the far edges round up for non-negative coordinates: at item
    // scale 1, pixels 3 to 5 map to units 1 to 3, so half-covered units are redrawn as well.
    return Rect{item->x + s * r.x0 / 2, item->y + s * r.y0 / 2, item->x + (s * r.x1 + 1) / 2,
                item->y + (s * r.y1 + 1) / 2};
  }
  return Rect{item->x + s * r.x0, item->y + s * r.y0, item->x + s * r.x1, item->y + s * r.y1};
}

// Cutouts are tested first and win over show rectangles. Without show rectangles, every point
// outside the cutouts is covered. Both counts are capped at their array sizes, so a larger count
// cannot read past the record.
int32_t dos_overlay_covers(const DosOverlayItem* item, int32_t u, int32_t v) {
  const int32_t cutouts = std::min(item->cutout_count, kDosCutoutRects);
  for (int32_t i = 0; i < cutouts; ++i) {
    if (inside(item->cutout_rects[i], u, v)) return 0;
  }
  if (item->show_count <= 0) return 1;
  const int32_t shows = std::min(item->show_count, kDosShowRects);
  for (int32_t i = 0; i < shows; ++i) {
    if (inside(item->show_rects[i], u, v)) return 1;
  }
  return 0;
}

int32_t dos_overlay_add(DosEngine* engine, const DosOverlayItem* item) { return add_item(engine, item, false); }

int32_t dos_overlay_add_front(DosEngine* engine, const DosOverlayItem* item) { return add_item(engine, item, true); }

void dos_overlay_remove(DosEngine* engine, uint16_t key, uint8_t layer) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  const int32_t i = find_item(f, key, layer);
  if (i < 0) return;
  // Has to come before the shift, which overwrites the record the rectangle is worked out from.
  dos_frame_damage(engine, layer, dos_overlay_rect(&f.items[i]));
  // The number of items drawn after this one: with 5 listed and i = 1, three records move down.
  const int32_t behind = f.overlay_count - i - 1;
  std::memmove(&f.items[i], &f.items[i + 1], sizeof(DosOverlayItem) * static_cast<size_t>(behind));
  std::memmove(&f.palette_stamps[i], &f.palette_stamps[i + 1], sizeof(int32_t) * static_cast<size_t>(behind));
  --f.overlay_count;
  // The count has already dropped, so this is the vacated last slot; clearing it leaves no stale
  // surface or palette pointer behind.
  std::memset(&f.items[f.overlay_count], 0, sizeof(DosOverlayItem));
  f.palette_stamps[f.overlay_count] = 0;
  // The host frame under the last layer-2 item has to come back whole.
  if (layer == 2 && dos_overlay_count_layer(engine, 2) == 0) f.composite_rebuild = 1;
}

// For a surface whose pixels changed while its item stayed in place: only the mapped part becomes
// pending. A key that is not listed is ignored.
void dos_overlay_touch(DosEngine* engine, uint16_t key, uint8_t layer, Rect r) {
  DosFrameState& f = engine->frame;
  const int32_t i = find_item(f, key, layer);
  if (i < 0) return;
  dos_frame_damage(engine, layer, dos_overlay_map_rect(&f.items[i], r));
}

int32_t dos_overlay_count_layer(const DosEngine* engine, int32_t layer) {
  const DosFrameState& f = engine->frame;
  int32_t n = 0;
  for (int32_t i = 0; i < f.overlay_count; ++i) n += f.items[i].layer == layer ? 1 : 0;
  return n;
}

void dos_set_keep_rects(DosEngine* engine, const Rect* rects, int32_t count) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  const int32_t n = count >= 0 && rects ? std::min(count, kDosKeepRects) : 0;
  // An unchanged list returns early, without composing or adding damage. The n == 0 test also
  // keeps memcmp away from a null rects.
  if (n == f.keep_count && (n == 0 || std::memcmp(rects, f.keep_rects, sizeof(Rect) * static_cast<size_t>(n)) == 0)) {
    return;
  }
  Surface* host = f.last_host ? f.last_host : f.host_frame;
  if (host && host->pixels && host->width >= 1 && host->height >= 1 && dos_overlay_count_layer(engine, 2) > 0) {
    // What is pending is composed under the rectangles it was made for.
    dos_compose_host_overlays(engine, host);
    f.last_host = host;
  }
  // The area left untouched under the old rectangles becomes pending again, so the next
  // composition can fill whatever the new ones no longer cover.
  if (!host_rect_empty(&f.kept)) {
    host_rect_union(&f.layer2_pending, f.kept);
    f.kept = Rect{0, 0, 0, 0};
  }
  int32_t stored = 0;
  // Collected aside because keep_rects is cleared before it is refilled. Empty rectangles are
  // dropped, so three given with one empty store a keep_count of 2.
  Rect taken[kDosKeepRects];
  for (int32_t i = 0; i < n; ++i) {
    if (!host_rect_empty(&rects[i])) taken[stored++] = rects[i];
  }
  std::memset(f.keep_rects, 0, sizeof f.keep_rects);
  std::memcpy(f.keep_rects, taken, sizeof(Rect) * static_cast<size_t>(stored));
  f.keep_count = stored;
}

void dos_invalidate_rect(DosEngine* engine, Rect r) {
  dos_frame_ready(engine);
  host_rect_union(&engine->frame.host_pending, r);
  engine->frame.screen_drawn = 1;
}

void dos_mark_screen_dirty(DosEngine* engine) {
  dos_frame_ready(engine);
  // Only sets the flag that dos_present_mode reads; unlike dos_invalidate_rect it adds no damage.
  engine->frame.screen_drawn = 1;
}

void dos_note_host_frame(DosEngine* engine, Surface* host) { engine->frame.host_frame = host; }

void dos_hold_replica(DosEngine* engine, int32_t flag) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  const uint8_t hold = flag != 0 ? 1 : 0;
  if (hold == f.hold) return;
  f.hold = hold;
  // A change in either direction makes the whole replica due to be handed out; a repeated call
  // with the same state does nothing.
  f.replica_damage = Rect{0, 0, f.replica.width, f.replica.height};
}

void dos_set_foreign_windows(DosEngine* engine, int32_t count) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  const int32_t was = f.foreign_windows;
  f.foreign_windows = std::max(count, 0);
  // Counts the event only on the step from no windows to some while the replica is active: going
  // from 1 to 2 windows adds nothing.
  if (was == 0 && f.foreign_windows > 0 && dos_top_replica_active(engine)) dos_data_count(kEventWindowsOver);
}

int32_t dos_foreign_windows(const DosEngine* engine) { return engine->frame.foreign_windows; }

int32_t dos_present_mode(DosEngine* engine) {
  dos_frame_ready(engine);
  const DosFrameState& f = engine->frame;
  // Until something is drawn after a reset the answer is 1, whatever the windows or the hold. A
  // recorded change on front page 0 raises its generation and ends this state, even when
  // screen_drawn was never set.
  if (!f.screen_drawn && f.front.pages[0].generation == f.front_generation_at_reset) return 1;
  // The hold stands in for an active replica, but foreign windows still force mode 2 afterwards.
  if (!dos_top_replica_active(engine) && !f.hold) return 2;
  return f.foreign_windows != 0 ? 2 : 1;
}

int32_t dos_present_kind(DosEngine* engine) { return dos_present_mode(engine) == 1 ? 1 : 2; }

// Returns the instance to its starting state while the screens keep their buffers and size. Listed
// surfaces and host frames are only forgotten, not freed, since they belong to others.
void dos_surface_reset(DosEngine* engine) {
  dos_frame_ready(engine);
  DosFrameState& f = engine->frame;
  dos_screen_clear(engine, &f.front);
  dos_screen_clear(engine, &f.back);
  dos_colour_cycles_clear(&f.cycles);
  std::memset(f.items, 0, sizeof f.items);
  f.overlay_count = 0;
  std::memset(f.palette_stamps, 0, sizeof f.palette_stamps);
  if (f.composite_exists) {
    pres_surface_free(&f.composite);
    f.composite_exists = 0;
  }
  // The clear keeps the page scale, so a doubled front screen gets a 640 x 400 replica here and a
  // single one 320 x 200.
  f.bitmap_scale = f.front.pages[0].scale == 2 ? 2 : 1;
  pres_surface_free(&f.replica);
  pres_surface_create(&f.replica, 320 * f.bitmap_scale, 200 * f.bitmap_scale);
  const Rect whole{0, 0, f.replica.width, f.replica.height};
  f.replica_pending = whole;
  f.replica_damage = whole;
  // Must follow dos_screen_clear, which raises the generation; a value read earlier would make the
  // cleared page count as drawn on in dos_present_mode.
  f.front_generation_at_reset = f.front.pages[0].generation;
  // The clear sets the palette counter back to 1, which an older cache could match by chance; -1
  // marks the cache as holding nothing.
  f.front_rgb8_changes = -1;
  f.back_conversions_seen = -1;
  f.layer2_pending = Rect{0, 0, 0, 0};
  f.composite_damage = Rect{0, 0, 0, 0};
  f.host_pending = Rect{0, 0, 0, 0};
  f.composite_rebuild = 1;
  f.screen_drawn = 0;
  f.foreign_windows = 0;
  f.hold = 0;
  std::memset(f.keep_rects, 0, sizeof f.keep_rects);
  f.keep_count = 0;
  f.kept = Rect{0, 0, 0, 0};
  f.last_host = nullptr;
  f.host_frame = nullptr;
}
