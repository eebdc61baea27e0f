// The window events (WindowEvent kinds 1 to 31) that w16 reports through its emitters, and the
// controller's side of w16's core frames with their damage notes. Every emitter builds its record
// on the stack, stamps it with w16's clock and dispatches it to the listeners under the reentry
// flag; while the flag is held the event is lost and counted as dropped.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/gdi/w16_region.h"

// Left, top, right, bottom (right and bottom exclusive), each an i16.
using Rect16 = W16Rect;

// A WindowEvent's kind fields; every field a kind does not use is zero.
struct WindowCreateFields {  // 1, 2
  uint32_t style;
  uint32_t ex_style;
  uint16_t parent;
  uint16_t id;           // 1: child id or menu; 2: 0
  uint16_t template_id;  // 2
  uint32_t template_name;
};
struct WindowValueFields {  // 3 to 5, 7 to 11, 13, 15: one word (14: action and item)
  uint16_t value;
  int16_t item;
};
struct WindowMoveFields {  // 6
  Rect16 old_rect;
  Rect16 new_rect;
  uint8_t moved;
  uint8_t sized;
};
struct WindowMenuFields {  // 16 to 20
  uint16_t menu;
  uint8_t level;
  int16_t item;
  Rect16 rect;
};
struct WindowDamageFields {  // 22
  Rect16 rect;
  Rect16 again;
};
struct WindowBitmapFields {  // 23
  uint16_t bitmap;
  uint16_t action;
  uint16_t width;
  uint16_t height;
  uint8_t depth;
  Rect16 rect;
  uint16_t dc;
};
struct WindowPaletteFields {  // 24 to 27
  uint16_t palette;
  uint16_t first;
  uint16_t count;
  uint16_t dc;
  uint8_t flag;
};
struct WindowCursorFields {  // 28
  uint16_t cursor;
  uint16_t previous;
};
struct WindowSoundFields {  // 29, 30
  uint32_t name;
  uint16_t flags;
};
struct WindowResizeFields {  // 31
  int32_t width;
  int32_t height;
};

struct WindowEvent {
  uint16_t kind;
  uint16_t handle;  // the window the event is about, or 0
  uint32_t reserved;
  uint64_t virtual_us;
  union {
    WindowCreateFields create;
    WindowValueFields value;
    WindowMoveFields move;
    WindowMenuFields menu;
    const DrawRecord* draw;   // 21, valid during the dispatch only
    WindowDamageFields damage;
    WindowBitmapFields bitmap;
    WindowPaletteFields palette;
    WindowCursorFields cursor;
    WindowSoundFields sound;
    WindowResizeFields resize;
  };
};

enum WindowEventKind : uint16_t {
  kWinEvCreated = 1,
  kWinEvDialogCreated = 2,
  kWinEvDestroyed = 3,
  kWinEvShown = 4,
  kWinEvHidden = 5,
  kWinEvMoved = 6,
  kWinEvZOrder = 7,
  kWinEvActive = 8,
  kWinEvFocus = 9,
  kWinEvText = 10,
  kWinEvEnabled = 11,
  kWinEvButton = 13,
  kWinEvListBox = 14,
  kWinEvEdit = 15,
  kWinEvMenuTracking = 16,
  kWinEvPopupOpened = 17,
  kWinEvMenuItem = 18,
  kWinEvPopupClosed = 19,
  kWinEvSizeTracking = 20,
  kWinEvCursor = 28,
  kWinEvSound = 29,
  kWinEvBeep = 30,
  kWinEvResize = 31,
};

// Each 32-bit value clamped to -32768..32767.
void core_make_rect16(Rect16* out, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The emitters. None changes w16 state or returns a value.
void core_emit_create_event(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style, uint16_t parent,
                            uint16_t id, uint16_t template_id, uint32_t template_name);
// Kinds 3, 4, 5, 8, 9, 10, 11.
void core_emit_window_event(uint16_t kind, uint16_t window, uint16_t value);
// Moved: the left or top edge changed; sized: the width or the height.
void core_emit_move_event(uint16_t window, const Rect16& old_rect, const Rect16& new_rect);
void core_emit_raise_event(uint16_t window, uint16_t above);
void core_emit_control_event(uint16_t kind, uint16_t button, uint16_t state);
void core_emit_listbox_event(uint16_t listbox, uint16_t action, int16_t item);
void core_emit_edit_event(uint16_t edit, uint16_t action);
// Kinds 16 to 20; a null rectangle is a zero one.
void core_emit_menu_event(uint16_t kind, uint16_t window, uint16_t menu, uint8_t level, int16_t item,
                          const Rect16* rect);
// 21; the handle is the window of the record's DC (0 without one).
void core_emit_draw_event(const DrawRecord* record);
// 21 for a control that painted itself.
void core_emit_dc_event(const DrawRecord* record, uint16_t window);
// 22.
void core_emit_damage_event(const W16Rect& rect);
// 23 with a CoreBitmapReport action; a null rectangle means the whole bitmap. Width, height and
// depth are 0 when the handle is not a bitmap.
void core_emit_bitmap_event(uint16_t action, uint16_t bitmap, uint16_t dc, const W16Rect* rect);
// 24 AnimatePalette (first, count, touched), 25 RealizePalette (0, realized, DC, 1, window),
// 26 SelectPalette (DC, window), 27 CreatePalette (entry count as the first value).
void core_emit_palette_event(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc,
                             uint32_t flag, uint16_t window);
void core_emit_cursor_event(uint16_t cursor, uint16_t previous);
// 29 with the far address of the sound name (0 for none) and the flags; 30 with 0 and the beep type.
void core_emit_sound_event(uint16_t kind, uint32_t name, uint16_t flags);
void core_emit_resize_event(int32_t width, int32_t height);

// The entry of a core frame (present/pres_frame.h); called only between core_reentry_enter and
// core_reentry_leave.
void pres_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage);
