// The host's themed message box, its portable half: which types it shows itself, the button
// sets, the button labels, the dialog template and the layout arithmetic. The dialog runs in
// win/host_message_box_win.cpp (host_message_box, declared in host_shell_state.h); the native
// build prints the box instead.
#pragma once
#include <cstdint>

#include "host/host_dialog_template.h"

// Button ids as the system numbers them.
enum HostBoxButton : uint16_t {
  kHostBoxOk = 1,
  kHostBoxCancel = 2,
  kHostBoxAbort = 3,
  kHostBoxRetry = 4,
  kHostBoxIgnore = 5,
  kHostBoxYes = 6,
  kHostBoxNo = 7,
  kHostBoxTryAgain = 10,
  kHostBoxContinue = 11,
};

inline constexpr uint16_t kHostBoxIconId = 221;
inline constexpr uint16_t kHostBoxTextId = 222;

struct HostButtonSet {
  uint16_t ids[3];
  int32_t count;
  uint16_t esc;  // the id Esc gives, 0 when Esc does nothing
};

// 1 when the host's own box shows this type; anything else goes to the system's box unchanged.
int32_t host_message_box_supported(uint32_t type);
// The set for the type's low four bits (a supported type).
HostButtonSet host_button_set(uint32_t type);
// The index of the default button: the type's MB_DEFBUTTON number when the set has it, else 0.
int32_t host_box_default_index(uint32_t type, const HostButtonSet& set);
// The icon: 1 error, 2 question, 3 warning, 4 information, 0 none.
int32_t host_box_icon_index(uint32_t type);

// The label for a button id: the system's own when it gave one (non-empty, under 32 characters;
// null or empty when it gave none), else the built-in English one.
const char16_t* host_button_label(uint16_t id, const char16_t* system_label);
// The label as the platform gives it (Win32: the system's localised text first).
const char16_t* host_button_text(uint16_t id);

// The template: empty caption, 200 x 60 units at first, the hidden icon, the text, one owner-drawn
// button per id of the set; every control at (0, 0), 1 x 1 until the layout places it.
void host_message_box_template(DialogTemplate* t, const HostButtonSet& set);

// The box as one line for standard error, where a run without a visible screen can read it: "caption: text",
// every run of line breaks in the text folded to one space, in UTF-8 (an unpaired surrogate as U+FFFD), with a
// final line feed. Cut at a character's end to fit size bytes with its terminating zero; the bytes written.
uint32_t host_box_line(const char16_t* caption, const char16_t* text, char* out, uint32_t size);

// ---- layout
struct HostBoxRect {
  int32_t x, y, width, height;
};

// What the layout needs to know of the screen and the text, in pixels, measured by the platform.
struct HostBoxMetrics {
  int32_t base_x, base_y;      // the dialog font's base units (dialog units: x * base_x / 4, y * base_y / 8)
  int32_t monitor_width;       // of the monitor the dialog is on
  int32_t icon_size;           // the system icon size at the dialog's DPI; 0 without an icon
  int32_t caption_width;       // the caption's one-line width in the caption font
  int32_t caption_button_width;
  // The text's extent broken into lines no wider than limit (word breaking, edit-control rules).
  void (*measure_text)(void* context, int32_t limit, int32_t* width, int32_t* height);
  void* context;
  const int32_t* label_widths;  // each button label's one-line width, in the set's order
  int32_t button_count;
};

struct HostBoxLayout {
  HostBoxRect icon;
  HostBoxRect text;
  HostBoxRect buttons[3];
  int32_t band_top;  // where the button band starts
  int32_t client_width, client_height;
};

// Dialog units to pixels the way the system maps a dialog rectangle (rounded).
int32_t host_dlu_x(int32_t units, int32_t base_x);
int32_t host_dlu_y(int32_t units, int32_t base_y);
HostBoxLayout host_box_layout(const HostBoxMetrics& m);
// The window's top-left corner centred on the monitor, at its edge on an axis where it does not fit.
void host_box_centre(int32_t monitor_x, int32_t monitor_y, int32_t monitor_width, int32_t monitor_height,
                     int32_t width, int32_t height, int32_t* x, int32_t* y);
