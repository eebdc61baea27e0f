// In-memory dialog templates for the host's own dialogs (the file dialog, the About box, the
// themed message box, the exit confirmation): the classic Win32 layout written unit by unit into
// a fixed array, so a dialog is plain data that tests compare and the system reads as it is.
#pragma once
#include <cstdint>

inline constexpr int32_t kDialogTemplateUnits = 512;

// Class atoms of the system's predefined control classes.
inline constexpr uint16_t kDialogClassButton = 0x0080;
inline constexpr uint16_t kDialogClassEdit = 0x0081;
inline constexpr uint16_t kDialogClassStatic = 0x0082;
inline constexpr uint16_t kDialogClassListBox = 0x0083;

// The style bit that makes the header carry a font (point size and face follow the caption).
inline constexpr uint32_t kDialogStyleSetFont = 0x00000040;

struct DialogTemplate {
  alignas(4) uint16_t units[kDialogTemplateUnits];  // the system wants the template on a 4-byte boundary
  int32_t count;     // units used
  int32_t overflow;  // 1 once an append was dropped: the header then promises controls the units lack
};

// Starts the template afresh: style and no extended style, no controls yet, position and size in
// dialog units, no menu, the system's dialog class, the caption (null: empty) with its zero, and
// with kDialogStyleSetFont in style the point size and the face (null: empty) with its zero.
void dialog_template_begin(DialogTemplate* t, uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height,
                           const char16_t* caption, uint16_t points, const char16_t* face);
// Appends one control on a 4-byte boundary and counts it in the header: style, no extended
// style, position and size in dialog units, id, the class atom, the text (null: empty) with its
// zero, no creation data. Units past the 512th are dropped and set overflow.
void dialog_template_add_control(DialogTemplate* t, uint32_t style, int16_t x, int16_t y, int16_t width,
                                 int16_t height, uint16_t id, uint16_t class_atom, const char16_t* text);
// The number of controls the header declares.
uint16_t dialog_template_control_count(const DialogTemplate* t);
// 1 when the template may be handed to the system. An overflowed one is refused with a log line
// naming the dialog (what): its caller treats the dialog as cancelled.
int32_t dialog_template_ready(const DialogTemplate* t, const char* what);
