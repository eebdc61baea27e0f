// The classic Win32 dialog template, built unit by unit. The array is fixed so a dialog needs no
// allocation; an append that does not fit is dropped and marks the template, because the header
// already promises the control and the system would read past the units.
#include "host/host_dialog_template.h"

#include "host/host_api.h"

namespace {

constexpr int32_t kControlCountUnit = 4;  // after style and extended style, two units each

void put(DialogTemplate* t, uint16_t unit) {
  if (t->count >= kDialogTemplateUnits) {
    t->overflow = 1;
    return;
  }
  t->units[t->count++] = unit;
}

void put_text(DialogTemplate* t, const char16_t* text) {
  if (text != nullptr) {
    for (; *text != 0; ++text) put(t, static_cast<uint16_t>(*text));
  }
  put(t, 0);
}

void put_long(DialogTemplate* t, uint32_t value) {
  put(t, static_cast<uint16_t>(value & 0xFFFF));
  put(t, static_cast<uint16_t>(value >> 16));
}

}  // namespace

void dialog_template_begin(DialogTemplate* t, uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height,
                           const char16_t* caption, uint16_t points, const char16_t* face) {
  t->count = 0;
  t->overflow = 0;
  put_long(t, style);
  put_long(t, 0);
  put(t, 0);  // controls, counted as they are added
  put(t, static_cast<uint16_t>(x));
  put(t, static_cast<uint16_t>(y));
  put(t, static_cast<uint16_t>(width));
  put(t, static_cast<uint16_t>(height));
  put(t, 0);  // no menu
  put(t, 0);  // the system's dialog class
  put_text(t, caption);
  if ((style & kDialogStyleSetFont) != 0) {
    put(t, points);
    put_text(t, face);
  }
}

void dialog_template_add_control(DialogTemplate* t, uint32_t style, int16_t x, int16_t y, int16_t width,
                                 int16_t height, uint16_t id, uint16_t class_atom, const char16_t* text) {
  ++t->units[kControlCountUnit];
  if ((t->count & 1) != 0) put(t, 0);
  put_long(t, style);
  put_long(t, 0);
  put(t, static_cast<uint16_t>(x));
  put(t, static_cast<uint16_t>(y));
  put(t, static_cast<uint16_t>(width));
  put(t, static_cast<uint16_t>(height));
  put(t, id);
  put(t, 0xFFFF);  // the class is an atom
  put(t, class_atom);
  put_text(t, text);
  put(t, 0);  // no creation data
}

uint16_t dialog_template_control_count(const DialogTemplate* t) { return t->units[kControlCountUnit]; }

int32_t dialog_template_ready(const DialogTemplate* t, const char* what) {
  if (t->overflow == 0) return 1;
  host_logf("host: the %s dialog's template passes %d units; the dialog is not shown", what, kDialogTemplateUnits);
  return 0;
}
