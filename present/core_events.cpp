// The controller's frame entry, damage notes and graphics reports, reduced to bookkeeping until
// the controller and its presentations exist. Reports obey the reentry flag already: while it is
// held they are counted as dropped and nothing else happens.
#include "present/core_events.h"

#include <cstring>

#include "present/core_reentry.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"

namespace {
PresDamageNotes empty_notes() {
  PresDamageNotes n{};
  n.layer_count = -1;
  return n;
}

PresFrameLog fresh_frame_log() {
  PresFrameLog log{};
  log.pending = empty_notes();
  log.layer_count = -1;
  return log;
}
}  // namespace

CoreEventLog core_event_log{};
PresFrameLog pres_frame_log = fresh_frame_log();

namespace {
bool deliverable() {
  if (core_reentry_flag != 0) {
    ++core_event_log.dropped;
    return false;
  }
  return true;
}

void count(uint32_t event) { ++core_event_log.delivered[event]; }
}  // namespace

void core_emit_draw_event(const DrawRecord* record) {
  // STAND-IN(present): the controller hands the report to every listener.
  if (!deliverable()) return;
  const W16Dc* d = w16_dc_record(record->dc);
  core_event_log.last_draw = *record;
  core_event_log.last_draw_window = d != nullptr ? d->window : 0;
  count(kCoreEventDraw);
}

void core_emit_damage_event(const W16Rect& rect) {
  // STAND-IN(present): the controller hands the report to every listener.
  if (!deliverable()) return;
  core_event_log.last_damage = rect;
  count(kCoreEventDamage);
}

void core_emit_bitmap_event(uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect) {
  // STAND-IN(present): the controller hands the report to every listener.
  if (!deliverable()) return;
  CoreBitmapEvent e{};
  e.kind = kind;
  e.bitmap = bitmap;
  e.dc = dc;
  if (const W16GdiObject* o = w16_gdi_object_of_type(bitmap, kW16ObjBitmap)) {
    e.width = o->bitmap.width;
    e.height = o->bitmap.height;
    e.depth = o->bitmap.depth;
  }
  e.rect = rect != nullptr ? *rect : W16Rect{0, 0, e.width, e.height};
  core_event_log.last_bitmap = e;
  count(kCoreEventBitmap);
}

void core_emit_palette_event(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc,
                             uint32_t flag, uint16_t window) {
  // STAND-IN(present): the controller hands the report to every listener.
  if (kind < kCoreEventAnimatePalette || kind > kCoreEventCreatePalette || !deliverable()) return;
  core_event_log.last_palette = CorePaletteEvent{kind, palette, value1, value2, dc, flag, window};
  count(kind);
}

const PresFrame* pres_last_frame() {
  if (pres_frame_log.frames == 0) return nullptr;
  return &pres_frame_log.last[(pres_frame_log.frames - 1) % kPresFrameLogSize];
}

void pres_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage) {
  // STAND-IN(present): the controller converts the frame and gives every presentation its invalidate call.
  PresFrame& f = pres_frame_log.last[pres_frame_log.frames % kPresFrameLogSize];
  f = PresFrame{pixels, width, height, palette, damage != nullptr ? *damage : Rect{}, pres_frame_log.pending};
  ++pres_frame_log.frames;
  if (!host_rect_empty(&f.damage)) ++pres_frame_log.damaged_frames;
  pres_frame_log.pending = empty_notes();
}

void pres_note_screen_damage(const Rect* rects, int32_t count, int32_t palette_changed) {
  // STAND-IN(present): the controller's frame keeps the notes.
  PresDamageNotes& n = pres_frame_log.pending;
  n.count = 0;
  if (rects != nullptr && count > 0) {
    n.count = count < kPresDamageListMax ? count : kPresDamageListMax;
    std::memcpy(n.rects, rects, sizeof(Rect) * static_cast<size_t>(n.count));
  }
  n.palette_changed = palette_changed;
}

void pres_note_palette_damage(const Rect* layer_rects, const Rect* layer_boxes, int32_t count, const Rect* outside) {
  // STAND-IN(present): the controller's frame keeps the notes.
  PresDamageNotes& n = pres_frame_log.pending;
  if (layer_rects == nullptr || layer_boxes == nullptr || outside == nullptr || count < 0 || count > kPresLayerMax) {
    n.layer_count = -1;
    return;
  }
  n.layer_count = count;
  std::memcpy(n.layer_rects, layer_rects, sizeof(Rect) * static_cast<size_t>(count));
  std::memcpy(n.layer_boxes, layer_boxes, sizeof(Rect) * static_cast<size_t>(count));
  n.outside = *outside;
}

int32_t pres_layer_rects(Rect* out, int32_t capacity) {
  // STAND-IN(present): the window layers of the presented picture answer.
  const int32_t n = pres_frame_log.layer_count;
  if (n < 0 || out == nullptr || capacity < n) return -1;
  std::memcpy(out, pres_frame_log.layers, sizeof(Rect) * static_cast<size_t>(n));
  return n;
}

void core_events_reset() {
  core_event_log = CoreEventLog{};
  pres_frame_log = fresh_frame_log();
}
