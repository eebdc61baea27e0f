// The window-event emitters.
#include "present/core_events.h"

#include <cstring>

#include "present/core_reentry.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/kernel/w16_clock.h"

namespace {
// Starts from a zeroed event, so fields an emitter leaves alone read as 0, and stamps the virtual
// time at the moment of creation, before any dispatch.
WindowEvent make_event(uint16_t kind, uint16_t handle) {
  WindowEvent e{};
  e.kind = kind;
  e.handle = handle;
  e.virtual_us = w16_virtual_us();
  return e;
}

void dispatch(const WindowEvent& e) {
  // A refused entry drops the event; it is not queued. The leave call belongs to a successful
  // enter alone, so the early return must stay ahead of it.
  if (!core_reentry_enter(1, e.kind)) return;
  probe_dispatch_window_event(e);
  core_reentry_leave();
}

// Gives 0 both for a zero handle and for a DC without a record, so a draw event can go out with no
// window.
uint16_t window_of_dc(uint16_t dc) {
  const W16Dc* d = dc != 0 ? w16_dc_record(dc) : nullptr;
  return d != nullptr ? d->window : 0;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
}  // namespace

// Each edge is clamped by itself, so a rectangle reaching out of range shrinks: left 32000 and
// right 40000 come out 767 wide.
void core_make_rect16(Rect16* out, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  *out = Rect16{clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
}

void core_emit_create_event(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style, uint16_t parent,
                            uint16_t id, uint16_t template_id, uint32_t template_name) {
  WindowEvent e = make_event(kind, window);
  e.create = WindowCreateFields{style, ex_style, parent, id, template_id, template_name};
  dispatch(e);
}

// The shared path for events that carry a single value; raise, control and edit events come
// through here.
void core_emit_window_event(uint16_t kind, uint16_t window, uint16_t value) {
  WindowEvent e = make_event(kind, window);
  e.value.value = value;
  dispatch(e);
}

void core_emit_move_event(uint16_t window, const Rect16& old_rect, const Rect16& new_rect) {
  WindowEvent e = make_event(kWinEvMoved, window);
  e.move.old_rect = old_rect;
  e.move.new_rect = new_rect;
  // Moved looks at the top left corner and sized at the extents, independently. Going from (0, 0,
  // 100, 50) to (10, 0, 110, 50) is moved but not sized; dragging just the left edge sets both.
  e.move.moved = old_rect.left != new_rect.left || old_rect.top != new_rect.top;
  e.move.sized = old_rect.right - old_rect.left != new_rect.right - new_rect.left ||
                 old_rect.bottom - old_rect.top != new_rect.bottom - new_rect.top;
  dispatch(e);
}

void core_emit_raise_event(uint16_t window, uint16_t above) { core_emit_window_event(kWinEvZOrder, window, above); }

void core_emit_control_event(uint16_t kind, uint16_t button, uint16_t state) {
  core_emit_window_event(kind, button, state);
}

void core_emit_listbox_event(uint16_t listbox, uint16_t action, int16_t item) {
  WindowEvent e = make_event(kWinEvListBox, listbox);
  e.value = WindowValueFields{action, item};
  dispatch(e);
}

void core_emit_edit_event(uint16_t edit, uint16_t action) { core_emit_window_event(kWinEvEdit, edit, action); }

void core_emit_menu_event(uint16_t kind, uint16_t window, uint16_t menu, uint8_t level, int16_t item,
                          const Rect16* rect) {
  WindowEvent e = make_event(kind, window);
  // A null rect is sent as an all-zero rectangle.
  e.menu = WindowMenuFields{menu, level, item, rect != nullptr ? *rect : Rect16{}};
  dispatch(e);
}

// Reads the DC from the record to find the window, so record must not be null. A caller that knows
// the window uses core_emit_dc_event directly.
void core_emit_draw_event(const DrawRecord* record) { core_emit_dc_event(record, window_of_dc(record->dc)); }

void core_emit_dc_event(const DrawRecord* record, uint16_t window) {
  WindowEvent e = make_event(kCoreEventDraw, window);
  // The event refers to the caller's record, which has to stay alive until dispatch returns.
  e.draw = record;
  dispatch(e);
}

void core_emit_damage_event(const W16Rect& rect) {
  WindowEvent e = make_event(kCoreEventDamage, 0);
  e.damage = WindowDamageFields{rect, rect};
  dispatch(e);
}

void core_emit_bitmap_event(uint16_t action, uint16_t bitmap, uint16_t dc, const W16Rect* rect) {
  WindowEvent e = make_event(kCoreEventBitmap, 0);
  WindowBitmapFields& b = e.bitmap;
  b.bitmap = bitmap;
  b.action = action;
  b.dc = dc;
  // A handle that is not a bitmap leaves the size and depth at 0, and the event is still sent.
  if (const W16GdiObject* o = w16_gdi_object_of_type(bitmap, kW16ObjBitmap)) {
    b.width = static_cast<uint16_t>(o->bitmap.width);
    b.height = static_cast<uint16_t>(o->bitmap.height);
    b.depth = o->bitmap.depth;
  }
  // Without a rect the whole bitmap is meant, so this must follow the size lookup; for an unknown
  // bitmap it comes out empty.
  b.rect = rect != nullptr ? *rect : W16Rect{0, 0, static_cast<int16_t>(b.width), static_cast<int16_t>(b.height)};
  dispatch(e);
}

void core_emit_palette_event(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc,
                             uint32_t flag, uint16_t window) {
  // Kinds outside the palette range are ignored, which relies on the palette kinds being numbered
  // between these two.
  if (kind < kCoreEventAnimatePalette || kind > kCoreEventCreatePalette) return;
  // Animate and realize carry both values and their handles; select the DC and window alone;
  // create its entry count, which w16 gives as the first value.
  const bool created = kind == kCoreEventCreatePalette;
  WindowEvent e = make_event(static_cast<uint16_t>(kind), window);
  WindowPaletteFields& p = e.palette;
  p.palette = palette;
  // Creating with value1 16 gives first 0 and count 16; animating with 10 and 20 gives first 10
  // and count 20.
  p.first = created ? 0 : static_cast<uint16_t>(value1);
  p.count = static_cast<uint16_t>(created ? value1 : value2);
  p.dc = dc;
  p.flag = static_cast<uint8_t>(flag);
  dispatch(e);
}

void core_emit_cursor_event(uint16_t cursor, uint16_t previous) {
  WindowEvent e = make_event(kWinEvCursor, 0);
  e.cursor = WindowCursorFields{cursor, previous};
  dispatch(e);
}

void core_emit_sound_event(uint16_t kind, uint32_t name, uint16_t flags) {
  WindowEvent e = make_event(kind, 0);
  e.sound = WindowSoundFields{name, flags};
  dispatch(e);
}

void core_emit_resize_event(int32_t width, int32_t height) {
  WindowEvent e = make_event(kWinEvResize, 0);
  e.resize = WindowResizeFields{width, height};
  dispatch(e);
}
