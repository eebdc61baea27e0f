// A recorder in the presentation controller's place, for the tests of the layers below it: while
// one exists it fills present_routines, keeps what w16 and the machine hand the controller
// (reports counted by WindowEvent with their last payloads, the last four core frames with the
// damage notes in force for each, ticks, region overflows) and plays the controller's reentry
// flag, which a test sets to play a busy controller. Its end puts the table's defaults back.
#pragma once
#include <cstdint>
#include <vector>

#include "host/host_rect.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/gdi/w16_region.h"

struct RecordedBitmapReport {
  uint16_t kind;     // a CoreBitmapReport
  uint16_t bitmap;
  uint16_t dc;
  W16Rect rect;      // zero when the emitter gave none
  uint8_t has_rect;
};

struct RecordedPaletteReport {
  uint32_t event;  // 24 to 27
  uint16_t palette;
  uint32_t value1;
  uint32_t value2;
  uint16_t dc;
  uint32_t flag;
  uint16_t window;
};

// One window event (WindowEvents 1 to 20 and 28 to 31) with its values in the emitter's order;
// rectangles are kept as given.
struct RecordedWindowEvent {
  uint16_t kind;
  uint16_t window;
  uint32_t a;
  uint32_t b;
  uint32_t c;
  uint32_t d;
  W16Rect old_rect;
  W16Rect new_rect;
};

// What the controller was handed of a new game cursor.
struct RecordedCursorImage {
  const uint8_t* image;
  uint32_t size;
  uint16_t id;
};

inline constexpr int32_t kRecordedDamageMax = 8;
inline constexpr int32_t kRecordedLayerMax = 12;
inline constexpr int32_t kRecordedCoreFrames = 4;

struct RecordedDamageNotes {
  Rect rects[kRecordedDamageMax];
  int32_t count;             // rectangles kept
  int32_t palette_changed;
  Rect layer_rects[kRecordedLayerMax];
  Rect layer_boxes[kRecordedLayerMax];
  int32_t layer_count;       // -1: no usable palette-damage information
  Rect outside;
};

struct RecordedCoreFrame {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  const uint8_t* palette;
  Rect damage;
  RecordedDamageNotes notes;  // as noted for this frame
};

class PresentRecorder {
 public:
  PresentRecorder();
  ~PresentRecorder();
  PresentRecorder(const PresentRecorder&) = delete;
  PresentRecorder& operator=(const PresentRecorder&) = delete;

  // The newest core frame, or null before the first.
  const RecordedCoreFrame* last_frame() const;

  int32_t reentry_flag = 0;       // the controller's flag, held by frames and call reports
  uint32_t reentry_dropped = 0;   // frames and call reports refused while it was held

  uint32_t delivered[32] = {};    // graphics reports by WindowEvent number
  uint32_t dropped = 0;           // graphics reports refused while the flag was held
  DrawRecord last_draw{};
  W16Rect last_damage{};
  RecordedBitmapReport last_bitmap{};
  RecordedPaletteReport last_palette{};
  std::vector<RecordedWindowEvent> window_events;  // in order; counted in delivered as well
  std::vector<RecordedCursorImage> cursor_images;  // in order

  uint32_t frames = 0;            // core frames received
  uint32_t damaged_frames = 0;    // of those, frames with a non-empty damage
  RecordedCoreFrame last[kRecordedCoreFrames] = {};  // the newest at (frames - 1) % 4
  RecordedDamageNotes pending{};  // the notes for the coming frame
  // What layer_rects answers: -1 while no window layers are in use.
  int32_t layer_count = -1;
  Rect layers[kRecordedLayerMax] = {};

  uint32_t region_overflows = 0;
  uint32_t ticks = 0;             // ticks that ran
  uint32_t ticks_dropped = 0;     // ticks refused while the flag was held
  uint32_t calls_reported = 0;    // call reports handed to the machine's callback

  // The recorder in force, or null.
  static PresentRecorder* current();
};
