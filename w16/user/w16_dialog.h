// Dialog templates and CreateDialog: the RT_DIALOG reader over a scratch copy of the template,
// dialog units, the dialog window and its controls in template order, the dialog font, the
// first focus, and the per-window dialog record that the dialog manager (w16_dlgmgr.h) reads.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

struct NeResource;

// The switch of w16's adjustments for this game (its dialog templates among them). 0 until
// start-up sets it after w16_platform_start.
extern uint8_t w16_game_adjust;

// Template style bits read by CreateDialog.
inline constexpr uint32_t kW16DsAbsAlign = 0x01;
inline constexpr uint32_t kW16DsSetFont = 0x40;
inline constexpr uint32_t kW16DsModalFrame = 0x80;
inline constexpr uint16_t kW16RtDialog = 5;
inline constexpr uint32_t kW16DialogBaseUnits = 0x00100008;  // 8 x 16 pixels: 1 dialog unit = 2 pixels
inline constexpr const char* kW16DialogMenuText = "CreateDialog: dialog templates with menus are not implemented";

// One per window slot, indexed like the window table; all zero for a window that is not a dialog.
struct W16DialogRecord {
  uint8_t is_dialog;    // made by CreateDialog
  uint8_t owns_font;    // font made from the template, deleted with the dialog
  uint16_t font;        // GDI font handle, 0 for none
  uint16_t saved_focus; // the focused window inside the dialog when it was deactivated or hidden
  uint16_t default_id;  // control id of the default push button, 0 for none
};

// A cursor over a template copied into 16-bit memory. Reads at or past the end give 0, leave
// the position and set the overrun flag.
struct DialogTemplateReader {
  FarPtr base;
  uint32_t size;
  uint32_t pos;
  uint8_t overrun;
};
uint8_t w16_tpl_read_byte(DialogTemplateReader* r);
uint16_t w16_tpl_read_word(DialogTemplateReader* r);
// A text field: 0xFF and an ordinal (buffer emptied, *ordinal set when asked) or a NUL-terminated
// string of which at most size - 1 characters are kept. The field's far address.
FarPtr w16_tpl_read_text(DialogTemplateReader* r, char* buffer, uint32_t size, int32_t* ordinal);

inline int32_t w16_dlu_to_pixels_x(int32_t dlu) { return dlu * 2; }
inline int32_t w16_dlu_to_pixels_y(int32_t dlu) { return dlu * 2; }

// The program module's RT_DIALOG resource named by an integer id (selector 0), "#digits" or a
// string compared without ASCII case; null when there is none.
const NeResource* w16_find_dialog_template(FarPtr name);
// Null for a handle outside 0x2000..0x2FFE.
W16DialogRecord* w16_dialog_record(uint16_t window);
// A destroyed window's record cleared, its template font deleted first.
void w16_dialog_forget(uint16_t window);
// Every record cleared, with the window manager's reset.
void w16_dialogs_reset();
