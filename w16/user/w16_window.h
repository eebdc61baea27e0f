// The window manager's records: the 48-entry class table with the built-in classes, the
// 2048-slot window table of W16Window records behind handles 0x2000 + 2n, the window-manager
// globals and the desktop. Everything else of USER reads and changes windows through these.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/kernel/w16_handles.h"
#include "w16/user/w16_user_defs.h"

inline constexpr int32_t kW16ClassCapacity = 48;
inline constexpr int32_t kW16ClassNameMax = 39;  // characters, without the NUL
inline constexpr int32_t kW16WindowTextMax = 255;
inline constexpr uint16_t kW16ClassAtomBase = 0xC000;

// Built-in window procedures: a procedure value whose high word is 0xFFF4 names native code.
inline constexpr uint32_t kW16ProcDefWindow = 0xFFF40001;
inline constexpr uint32_t kW16ProcDialog = 0xFFF40002;
inline constexpr uint32_t kW16ProcDesktop = 0xFFF40003;
inline constexpr uint32_t kW16ProcControl = 0xFFF40004;
inline constexpr uint32_t kW16ProcMsgBox = 0xFFF40005;

// Class kinds.
inline constexpr uint32_t kW16ClassGame = 0;
inline constexpr uint32_t kW16ClassDialog = 2;
inline constexpr uint32_t kW16ClassDesktop = 3;
inline constexpr uint32_t kW16ClassControl = 4;
inline constexpr uint32_t kW16ClassMsgBox = 5;

// The game's instance handle, as its start-up code was given it (lParam of WM_ACTIVATEAPP).
inline constexpr uint32_t kW16GameInstance = 0x1422;

struct W16Class {
  uint32_t used;
  char name[kW16ClassNameMax + 1];  // compared without ASCII case
  uint16_t style;                   // CS_ bits
  uint32_t window_proc;             // 16:16, or a built-in procedure id
  uint16_t class_extra;             // kept, never given storage
  uint16_t window_extra;
  uint16_t instance;
  uint16_t icon;
  uint16_t cursor;
  uint16_t background;              // a brush, or a system colour index + 1
  uint32_t menu_name;               // far address or integer id
  uint32_t kind;                    // kW16ClassGame ... kW16ClassMsgBox
};

struct W16Window {
  uint16_t handle;
  int32_t class_index;
  uint32_t style;
  uint32_t ex_style;
  uint16_t parent;          // the desktop for a top-level window
  uint16_t owner;           // top-level windows only
  uint16_t id;              // child windows: the control id
  uint16_t menu;            // top-level windows: the menu handle
  uint32_t window_proc;
  uint16_t instance;
  W16Rect window_rect;      // screen coordinates
  W16Rect client_rect;      // screen coordinates
  uint8_t visible;
  uint8_t disabled;
  uint8_t being_destroyed;  // gets no input and counts as gone for routing
  uint8_t painted;
  uint8_t active_look;      // frame drawn active
  uint8_t erase_pending;
  uint8_t erase_failed;
  uint8_t frame_repaint_due;
  uint16_t extra_count;
  uint8_t* extra;           // extra_count + 1 zeroed bytes
  char* text;               // NUL-terminated, at most 255 characters; null when never set
  W16Region* update_region; // null until first invalidated
  uint16_t own_dc;
  uint16_t first_child;     // topmost child
  uint16_t next_sibling;    // next lower sibling
  uint16_t font;
  int16_t scroll_min[2];    // horizontal, vertical
  int16_t scroll_max[2];
  int16_t scroll_pos[2];
  W16Rect restore_rect;
  W16Rect icon_rect;
  uint8_t icon_known;
  uint8_t restore_maximized;
  uint8_t hidden_by_owner;
  uint32_t serial;          // creation serial: tells a reused handle from the old window
  uint8_t frameless;
  W16Rect frameless_insets;
  W16Rect last_frameless_rect;
};

// A window as observers name it: handles are reused, the serial is not.
struct W16WindowRef {
  uint16_t handle;
  uint32_t serial;
};

struct W16WindowManager {
  uint16_t desktop;
  uint16_t active;
  uint16_t focus;
  uint16_t capture;
  uint8_t app_active;       // WM_ACTIVATEAPP with wParam 1 was the last broadcast
  uint32_t serial_counter;
  uint32_t generation;      // freed windows and validated update regions
};
extern W16WindowManager w16_wm;

// The window manager's reset at platform start: frees every window, clears the classes,
// registers the built-in ones and creates the desktop without messages.
void w16_register_standard_classes();
void w16_register_msgbox_class();
// The font of window and menu texts: -2 (the built-in bitmap font) while the window skin is on,
// else the system font.
int32_t w16_window_text_font();

// Class table. Index of the first free entry filled with the values, or -1 when all are used.
int32_t w16_register_class(const char* name, uint16_t style, uint32_t window_proc, uint16_t window_extra,
                           uint32_t kind);
// Index of the first used entry of that name (ASCII letters folded), or -1.
int32_t w16_find_class(const char* name);
W16Class* w16_class(int32_t index);  // null for an index outside the table or unused
// ASCII-only case-insensitive equality; other bytes compare as they are.
int32_t w16_name_equal(const char* a, const char* b);

// Window table.
W16Window* w16_window_record(uint16_t handle);  // null unless live
uint16_t w16_window_handle_alloc();             // 0 when none is left
void w16_window_handle_free(uint16_t handle);
// Puts a fresh record (zeroed but for the handle) in the handle's slot.
W16Window* w16_window_attach_record(uint16_t handle);
// Takes the record out of its slot and frees it with its storage; the handle is not released.
void w16_window_release_record(uint16_t handle);
// The live window named by the reference, else null.
W16Window* w16_window_of(W16WindowRef ref);
W16WindowRef w16_window_ref(const W16Window* w);
// Replaces the window's text with at most 255 characters of text (null: none).
void w16_set_window_text_raw(W16Window* w, const char* text);

// The window routines GDI and the controller ask, installed by the reset.
void w16_install_window_routines();
// The client area's screen origin and its visible region, children cut out under
// WS_CLIPCHILDREN (w16_visrgn.cpp): 0, or -1 for a window that is not live.
int32_t w16_client_region(uint16_t window, int32_t* x, int32_t* y, W16Region* region);
