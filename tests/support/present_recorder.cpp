// The recorder's slots: the same bookkeeping the controller's stand-ins keep, taken over by the
// tests of the lower layers so that the controller can change without touching them.
#include "support/present_recorder.h"

#include <cstring>

namespace {
PresentRecorder* g_current_recorder = nullptr;

// Has no null check, so the table's functions may run only between a recorder's construction and
// its end.
PresentRecorder& rec() { return *g_current_recorder; }

RecordedDamageNotes empty_notes() {
  RecordedDamageNotes n{};
  // A zeroed count would read as valid information about no layers, so -1 marks that none was
  // given.
  n.layer_count = -1;
  return n;
}

// Reports are refused while the flag is held, as the controller refuses them.
bool deliverable() {
  // The flag is only looked at, not taken, so a delivered report does not block the next one.
  // Refusals count in dropped, apart from the refused entries in reentry_dropped.
  if (rec().reentry_flag != 0) {
    ++rec().dropped;
    return false;
  }
  return true;
}

int32_t reentry_enter(uint32_t, uint32_t) {
  if (rec().reentry_flag != 0) {
    ++rec().reentry_dropped;
    return 0;
  }
  rec().reentry_flag = 1;
  return 1;
}

// There is no nesting count: this clears the flag whoever set it, so a caller that reentry_enter
// refused must not call it.
void reentry_leave() { rec().reentry_flag = 0; }

int32_t reentry_held() { return rec().reentry_flag != 0 ? 1 : 0; }

void count_region_overflow() { ++rec().region_overflows; }

void report_call(VmCallHook callback, uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                 uint32_t return_address, uint16_t bp, uint16_t sp) {
  // The flag stays held while the callback runs, so a graphics report or tick raised inside it is
  // refused and counted as dropped.
  if (!reentry_enter(2, hook_index)) return;
  ++rec().calls_reported;
  callback(hook_index, event, record, return_address, bp, sp);
  reentry_leave();
}

void frame_tick() {
  if (rec().reentry_flag != 0) {
    ++rec().ticks_dropped;
    return;
  }
  ++rec().ticks;
}

void emit_draw(const DrawRecord* record) {
  if (!deliverable()) return;
  rec().last_draw = *record;
  ++rec().delivered[kCoreEventDraw];
}

void emit_damage(const W16Rect& rect) {
  if (!deliverable()) return;
  rec().last_damage = rect;
  ++rec().delivered[kCoreEventDamage];
}

void emit_bitmap(uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect) {
  if (!deliverable()) return;
  // A null rectangle is stored as zeros, and has_rect tells it from a real rectangle of zeros.
  rec().last_bitmap = RecordedBitmapReport{kind, bitmap, dc, rect != nullptr ? *rect : W16Rect{},
                                           static_cast<uint8_t>(rect != nullptr)};
  ++rec().delivered[kCoreEventBitmap];
}

void emit_palette(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc, uint32_t flag,
                  uint16_t window) {
  // The range is tested first, so a kind outside it is ignored without counting as dropped, and
  // the kind can index delivered.
  if (kind < kCoreEventAnimatePalette || kind > kCoreEventCreatePalette || !deliverable()) return;
  rec().last_palette = RecordedPaletteReport{kind, palette, value1, value2, dc, flag, window};
  ++rec().delivered[kind];
}

void window_event(RecordedWindowEvent e) {
  if (!deliverable()) return;
  // The kind is used directly as an index, so it must be below 32, the size of delivered.
  ++rec().delivered[e.kind];
  rec().window_events.push_back(e);
}

void emit_create(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style, uint16_t parent, uint16_t id,
                 uint16_t, uint32_t) {
  // The emitter's last two arguments are unnamed and not kept.
  window_event(RecordedWindowEvent{kind, window, style, ex_style, parent, id, {}, {}});
}
void emit_window(uint16_t kind, uint16_t window, uint16_t value) {
  window_event(RecordedWindowEvent{kind, window, value, 0, 0, 0, {}, {}});
}
void emit_move(uint16_t window, const W16Rect& old_rect, const W16Rect& new_rect) {
  // The one event that fills both rectangles; a menu event puts its single one in old_rect.
  window_event(RecordedWindowEvent{6, window, 0, 0, 0, 0, old_rect, new_rect});
}
void emit_raise(uint16_t window, uint16_t above) { window_event(RecordedWindowEvent{7, window, above, 0, 0, 0, {}, {}}); }
void emit_control(uint16_t kind, uint16_t window, uint16_t value) {
  window_event(RecordedWindowEvent{kind, window, value, 0, 0, 0, {}, {}});
}
void emit_listbox(uint16_t window, uint16_t change, int16_t value) {
  // The signed value is widened with its sign: -1 is stored as 0xFFFFFFFF, and a cast to int32_t
  // gives -1 back.
  window_event(RecordedWindowEvent{14, window, change, static_cast<uint32_t>(value), 0, 0, {}, {}});
}
void emit_edit(uint16_t window, uint16_t change) { window_event(RecordedWindowEvent{15, window, change, 0, 0, 0, {}, {}}); }
void emit_menu(uint16_t kind, uint16_t window, uint16_t menu, uint8_t level, int16_t item, const W16Rect* rect) {
  // The level goes in b and the item in c, sign-extended as for a list box, so compare a negative
  // item after a cast to int32_t.
  window_event(RecordedWindowEvent{kind, window, menu, level, static_cast<uint32_t>(item), 0,
                                   rect != nullptr ? *rect : W16Rect{}, {}});
}
void emit_cursor(uint16_t cursor, uint16_t previous) {
  window_event(RecordedWindowEvent{28, 0, cursor, previous, 0, 0, {}, {}});
}
void emit_sound(uint16_t kind, uint32_t name, uint16_t flags) {
  window_event(RecordedWindowEvent{kind, 0, name, flags, 0, 0, {}, {}});
}
void emit_resize(int32_t width, int32_t height) {
  window_event(RecordedWindowEvent{31, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 0, {}, {}});
}

void cursor_changed(const uint8_t* image, uint32_t size, uint16_t id) {
  // Not held back by the reentry flag and not counted in delivered. The image bytes are not
  // copied.
  rec().cursor_images.push_back(RecordedCursorImage{image, size, id});
}

void core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, const Rect* damage) {
  PresentRecorder& r = rec();
  // The index is taken before frames is raised: the fifth frame finds frames at 4 and overwrites
  // slot 0.
  RecordedCoreFrame& f = r.last[r.frames % kRecordedCoreFrames];
  // The notes are copied into the frame, but pixels and palette stay pointers into the caller's
  // buffers. A null damage is stored as an empty rectangle.
  f = RecordedCoreFrame{pixels, width, height, palette, damage != nullptr ? *damage : Rect{}, r.pending};
  ++r.frames;
  if (!host_rect_empty(&f.damage)) ++r.damaged_frames;
  // Notes hold for one frame only; without this reset, a frame that came with none would seem to
  // carry the previous ones.
  r.pending = empty_notes();
}

void note_screen_damage(const Rect* rects, int32_t count, int32_t palette_changed) {
  RecordedDamageNotes& n = rec().pending;
  n.count = 0;
  if (rects != nullptr && count > 0) {
    // Rectangles past the eighth are dropped, and the count says 8 for a call with 11. The palette
    // flag below is stored even when there are no rectangles.
    n.count = count < kRecordedDamageMax ? count : kRecordedDamageMax;
    std::memcpy(n.rects, rects, sizeof(Rect) * static_cast<size_t>(n.count));
  }
  n.palette_changed = palette_changed;
}

void note_palette_damage(const Rect* layer_rects, const Rect* layer_boxes, int32_t count, const Rect* outside) {
  RecordedDamageNotes& n = rec().pending;
  if (layer_rects == nullptr || layer_boxes == nullptr || outside == nullptr || count < 0 ||
      count > kRecordedLayerMax) {
    // Only the count is reset; the arrays may still hold older rectangles, so read them only up to
    // a count of zero or more. A count of 0 with valid pointers is accepted and still stores
    // outside.
    n.layer_count = -1;
    return;
  }
  n.layer_count = count;
  std::memcpy(n.layer_rects, layer_rects, sizeof(Rect) * static_cast<size_t>(count));
  std::memcpy(n.layer_boxes, layer_boxes, sizeof(Rect) * static_cast<size_t>(count));
  n.outside = *outside;
}

int32_t layer_rects(Rect* out, int32_t capacity) {
  const int32_t n = rec().layer_count;
  // Fails as a whole when the layers do not fit, so a caller never gets part of the list. Zero
  // layers is a valid answer of 0, but out must still not be null.
  if (n < 0 || out == nullptr || capacity < n) return -1;
  std::memcpy(out, rec().layers, sizeof(Rect) * static_cast<size_t>(n));
  return n;
}
}  // namespace

PresentRecorder::PresentRecorder() {
  // Needed before the first frame: the member's own initializer leaves layer_count at 0, which
  // would pass for usable information.
  pending = empty_notes();
  g_current_recorder = this;
  present_routines = PresentRoutines{
      .reentry_enter = reentry_enter,
      .reentry_leave = reentry_leave,
      .reentry_held = reentry_held,
      .count_region_overflow = count_region_overflow,
      .report_call = report_call,
      .frame_tick = frame_tick,
      .emit_draw = emit_draw,
      .emit_damage = emit_damage,
      .emit_bitmap = emit_bitmap,
      .emit_palette = emit_palette,
      .emit_create = emit_create,
      .emit_window = emit_window,
      .emit_move = emit_move,
      .emit_raise = emit_raise,
      .emit_control = emit_control,
      .emit_listbox = emit_listbox,
      .emit_edit = emit_edit,
      .emit_menu = emit_menu,
      .emit_cursor = emit_cursor,
      .emit_sound = emit_sound,
      .emit_resize = emit_resize,
      .cursor_changed = cursor_changed,
      .core_frame = core_frame,
      .note_screen_damage = note_screen_damage,
      .note_palette_damage = note_palette_damage,
      .layer_rects = layer_rects,
  };
}

PresentRecorder::~PresentRecorder() {
  present_routines = PresentRoutines{};
  g_current_recorder = nullptr;
}

const RecordedCoreFrame* PresentRecorder::last_frame() const {
  if (frames == 0) return nullptr;
  // frames counts one past the newest, so after 6 frames this is slot 5 % 4 = 1. The pointer leads
  // into the ring, and the fourth frame after this one overwrites what it shows.
  return &last[(frames - 1) % kRecordedCoreFrames];
}

PresentRecorder* PresentRecorder::current() { return g_current_recorder; }
