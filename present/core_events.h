// The controller's side of w16's graphics: the core frame with its damage notes, and the
// drawing, damage, bitmap and palette reports (WindowEvents 21 to 27), which w16 reaches through
// present_routines. A stand-in until the controller arrives: frames and notes are kept in small
// records, and every report is counted (or counted as dropped while the reentry flag is held)
// with its last payload kept for present's own tests.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/gdi/w16_region.h"

struct CoreBitmapEvent {
  uint16_t kind;
  uint16_t bitmap;
  uint16_t dc;
  int16_t width;
  int16_t height;
  uint8_t depth;
  W16Rect rect;  // the whole bitmap when the emitter gave none
};

struct CorePaletteEvent {
  uint32_t event;  // 24 to 27
  uint16_t palette;
  uint32_t value1;
  uint32_t value2;
  uint16_t dc;
  uint32_t flag;
  uint16_t window;
};

// What the stand-in keeps of the reports.
struct CoreEventLog {
  uint32_t delivered[32];  // by WindowEvent number
  uint32_t dropped;        // reports refused while the reentry flag was held
  DrawRecord last_draw;
  uint16_t last_draw_window;
  W16Rect last_damage;
  CoreBitmapEvent last_bitmap;
  CorePaletteEvent last_palette;
};
extern CoreEventLog core_event_log;

// WindowEvent 21; its handle is the window of the record's DC (0 without one).
void core_emit_draw_event(const DrawRecord* record);
// WindowEvent 22: a rectangle of the screen was drawn.
void core_emit_damage_event(const W16Rect& rect);
// WindowEvent 23 with the bitmap's size and depth; a null rectangle means the whole bitmap.
void core_emit_bitmap_event(uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect);
// WindowEvents 24 AnimatePalette (start, count, touched), 25 RealizePalette (0, changed, DC,
// 1, window), 26 SelectPalette (DC, window) and 27 CreatePalette (entry count); the kind given
// is the event number.
void core_emit_palette_event(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc,
                             uint32_t flag, uint16_t window);

// Core frames. The stand-in keeps the last few frames it was given and the damage notes that
// were in force for each, newest last.
inline constexpr int32_t kPresDamageListMax = 8;
inline constexpr int32_t kPresLayerMax = 12;

struct PresDamageNotes {
  Rect rects[kPresDamageListMax];
  int32_t count;             // rectangles kept
  int32_t palette_changed;
  Rect layer_rects[kPresLayerMax];
  Rect layer_boxes[kPresLayerMax];
  int32_t layer_count;       // -1: no usable palette-damage information
  Rect outside;
};

struct PresFrame {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  const uint8_t* palette;
  Rect damage;
  PresDamageNotes notes;     // as noted for this frame
};

inline constexpr int32_t kPresFrameLogSize = 4;
struct PresFrameLog {
  uint32_t frames;           // core frames received
  uint32_t damaged_frames;   // of those, frames with a non-empty damage
  PresFrame last[kPresFrameLogSize];  // the newest at (frames - 1) % size
  PresDamageNotes pending;   // the notes for the coming frame
  // What pres_layer_rects answers: -1 while no window layers are in use.
  int32_t layer_count;
  Rect layers[kPresLayerMax];
};
extern PresFrameLog pres_frame_log;
// The newest frame, or null before the first.
const PresFrame* pres_last_frame();

// The entry of a core frame; called only between core_reentry_enter and core_reentry_leave.
void pres_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage);
// Keeps up to 8 rectangles (a negative count keeps none) and the flag for the coming frame.
void pres_note_screen_damage(const Rect* rects, int32_t count, int32_t palette_changed);
// Keeps the compose-layer rectangles, the box of animated pixels inside each and the box of
// those outside all; a count above 12 or a null pointer marks the information unusable.
void pres_note_palette_damage(const Rect* layer_rects, const Rect* layer_boxes, int32_t count, const Rect* outside);
// The window-layer rectangles and their number, or -1 when layers are not in use or the
// capacity is too small.
int32_t pres_layer_rects(Rect* out, int32_t capacity);

// Back to no frames, no notes, no layers and no counted reports.
void core_events_reset();
