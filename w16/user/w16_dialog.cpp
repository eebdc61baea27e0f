// CreateDialog from the program's RT_DIALOG templates, GetDialogBaseUnits and the dialog records.
// The template is read from a scratch copy so that every field's far address can be handed to
// window creation as the game's own pointers would have been.
#include "w16/user/w16_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_w16_hooks.h"
#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_box.h"
#include "w16/kernel/w16_ne.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_adapters.h"

// In this file only CreateDialog reads it, and a nonzero value shrinks one particular template
// there. Every other template keeps its stored size.
uint8_t w16_game_adjust = 0;

namespace {
// Slots go with window handles, and handles are reused, so a record left over from a destroyed
// dialog would describe the next window in that slot. CreateDialog therefore zeroes its slot
// before filling it, and w16_dialog_forget zeroes it again.
W16DialogRecord g_records[kW16WindowHandleCount];

// These are byte positions in the 16-bit LOGFONT: the weight is the fifth 2-byte field, and the
// face name starts at 18 and fills the last 32 bytes, 18 + 32 = 50.
constexpr uint32_t kLogFontBytes = 50;
constexpr uint32_t kLogFontWeight = 8;
constexpr uint32_t kLogFontFace = 18;
// With its NUL a face of 31 characters fills the 32 bytes of the LOGFONT field exactly, so a
// longer name in a template must be cut before template_font writes it.
constexpr int32_t kFaceMax = 31;
constexpr size_t kLogColumns = 84;  // the class name is cut where the line reaches this column
constexpr const char* kDialogClass = "#32770";
// The order is fixed by the template format, since a class byte minus 0x80 is the index: 0x80
// gives BUTTON and 0x85 gives COMBOBOX.
constexpr const char* kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// A string copied into scratch memory (which the caller's mark releases); 0 when it does not fit.
FarPtr scratch_string(const char* text) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
  const FarPtr at = w16_scratch_alloc(n);
  if (at != 0) vm_write_bytes(at, text, n);
  return at;
}

// The dialog font from the template's point size and face; 0 when scratch memory is exhausted.
uint16_t template_font(uint16_t points, const char* face) {
  const FarPtr lf = w16_scratch_alloc(kLogFontBytes);
  if (lf == 0) return 0;
  // The point size at 96 dots per inch, rounded to the nearest pixel.
  const int32_t height = -((static_cast<int32_t>(points) * 96 + 36) / 72);
  // A negative height asks GDI for the character height instead of the cell height. For 8 points,
  // (8 * 96 + 36) / 72 = 804 / 72 = 11, so -11 is stored.
  vm_write16(lf, static_cast<uint16_t>(height));
  // 700 is the bold weight. The template fields read here give only a size and a face, so the
  // weight has to be set by hand.
  vm_write16(vm_far_add(lf, kLogFontWeight), 700);
  vm_write_bytes(vm_far_add(lf, kLogFontFace), face, static_cast<uint32_t>(std::strlen(face)) + 1);
  return CreateFontIndirect(lf);
}

void log_dialog(uint16_t id, const char* class_name, uint32_t count) {
  std::string line = "w16: CreateDialog " + std::to_string(id) + " " + class_name;
  // The cut comes before the count is appended, so a long class name never pushes the count off
  // the line.
  if (line.size() > kLogColumns) line.resize(kLogColumns);
  // Always two digits, the last two of the count: 7 is logged as 07 and 123 as 23.
  const char digits[] = {static_cast<char>('0' + count % 100 / 10), static_cast<char>('0' + count % 10), 0};
  line += " ";
  line += digits;
  host_log(line.c_str());
}

// Fails the creation after the dialog window exists.
uint16_t destroy_and_fail(W16WindowRef dialog, uint32_t mark) {
  // The dialog may already be gone, because creating a control or sending it a message runs window
  // procedures. The font is not deleted here: its record owns it by now, and w16_dialog_forget
  // deletes it with the record.
  if (w16_window_of(dialog) != nullptr) DestroyWindow(dialog.handle);
  w16_scratch_release(mark);
  return 0;
}

// Creates the controls in template order; 0 when the dialog had to be destroyed.
int32_t create_controls(DialogTemplateReader* r, W16WindowRef dialog, uint32_t count, uint16_t instance,
                        uint16_t font) {
  // The dialog is looked up again on each round, since the creation and the font message of the
  // previous control can end in its destruction.
  for (uint32_t i = 0; i < count && w16_window_of(dialog) != nullptr; ++i) {
    const int16_t x = static_cast<int16_t>(w16_tpl_read_word(r));
    const int16_t y = static_cast<int16_t>(w16_tpl_read_word(r));
    const int16_t cx = static_cast<int16_t>(w16_tpl_read_word(r));
    const int16_t cy = static_cast<int16_t>(w16_tpl_read_word(r));
    const uint16_t id = w16_tpl_read_word(r);
    const uint32_t low = w16_tpl_read_word(r);
    const uint32_t style = low | static_cast<uint32_t>(w16_tpl_read_word(r)) << 16;

    char class_name[kW16ClassNameMax + 1];
    // The address is taken before the first byte is consumed, so for a class given by name it
    // points at the whole string inside the template copy.
    FarPtr class_far = vm_far_add(r->base, r->pos);
    const uint8_t first = w16_tpl_read_byte(r);
    // A set high bit means a predefined class in a single byte with no string after it. Values
    // from 0x86 up lie beyond the table and fail the whole dialog.
    if ((first & 0x80) != 0) {
      if (first >= 0x86) return 0;
      std::strcpy(class_name, kPredefinedClasses[first - 0x80]);
      // A predefined class has no name in the template to point at, so window creation gets one in
      // scratch memory, which lasts until CreateDialog releases its mark.
      class_far = scratch_string(class_name);
      if (class_far == 0) return 0;
    } else {
      // The first character is read already; the rest follows up to the NUL.
      int32_t n = 0;
      for (uint8_t c = first; c != 0 && !r->overrun; c = w16_tpl_read_byte(r)) {
        // Characters beyond the limit are dropped but still consumed, which leaves the cursor on
        // the control's text field.
        if (n < kW16ClassNameMax) class_name[n++] = static_cast<char>(c);
      }
      class_name[n] = 0;
    }
    char text[kW16WindowTextMax + 1];
    // The local buffer only serves to move the cursor past the field. The window receives the far
    // address, which may be that of an ordinal.
    const FarPtr text_far = w16_tpl_read_text(r, text, sizeof text, nullptr);
    const uint32_t data_bytes = w16_tpl_read_byte(r);
    // The creation data starts right after its length byte. A length of 0 gives a null address.
    const FarPtr data_far = data_bytes != 0 ? vm_far_add(r->base, r->pos) : 0;
    for (uint32_t k = 0; k < data_bytes && !r->overrun; ++k) w16_tpl_read_byte(r);
    // One test is enough for all the fields above, because the overrun flag stays set once a read
    // has failed. It must come before the window is created from zeros.
    if (r->overrun) return 0;

    // WS_CHILD is added whatever the template says. Positions and sizes are dialog units, two
    // pixels each, so an x of 30 becomes 60.
    const uint16_t control = w16_create_window_ex(
        0, class_name, class_far, text_far, style | kWsChild, w16_clamp16(w16_dlu_to_pixels_x(x)),
        w16_clamp16(w16_dlu_to_pixels_y(y)), w16_clamp16(w16_dlu_to_pixels_x(cx)),
        w16_clamp16(w16_dlu_to_pixels_y(cy)), dialog.handle, id, instance, data_far);
    if (control == 0) return 0;
    W16DialogRecord* record = w16_window_of(dialog) != nullptr ? w16_dialog_record(dialog.handle) : nullptr;
    // The first BUTTON whose low style bits are 1, a default push button, supplies the id, and
    // later ones find the field taken. An id of 0 counts as none, so such a button does not keep a
    // later one out.
    if (record != nullptr && record->default_id == 0 && w16_name_equal(class_name, "BUTTON") &&
        (style & 0x0F) == 1) {
      record->default_id = id;
    }
    if (font != 0) w16_send(control, kWmSetFont, font, 0);
  }
  return w16_window_of(dialog) != nullptr ? 1 : 0;
}
}  // namespace

// ---- the template reader ---------------------------------------------------------------------

uint8_t w16_tpl_read_byte(DialogTemplateReader* r) {
  // The returned 0 also ends every text loop, so a template cut off inside a string cannot keep a
  // reader running.
  if (r->pos >= r->size) {
    r->overrun = 1;
    return 0;
  }
  return static_cast<uint8_t>(vm_read8(vm_far_add(r->base, r->pos++)));
}

uint16_t w16_tpl_read_word(DialogTemplateReader* r) {
  // The low byte is read in a statement of its own, because C++ does not fix the order in which
  // the operands of | are evaluated.
  const uint16_t low = w16_tpl_read_byte(r);
  return static_cast<uint16_t>(low | w16_tpl_read_byte(r) << 8);
}

FarPtr w16_tpl_read_text(DialogTemplateReader* r, char* buffer, uint32_t size, int32_t* ordinal) {
  const FarPtr at = vm_far_add(r->base, r->pos);
  buffer[0] = 0;
  // This looks at the byte without consuming it, after the bounds test, so that an ordinary string
  // is still read from its first character.
  if (r->pos < r->size && vm_read8(at) == 0xFF) {
    ++r->pos;
    const uint16_t value = w16_tpl_read_word(r);
    if (ordinal != nullptr) *ordinal = value;
    return at;
  }
  uint32_t n = 0;
  for (;;) {
    const uint8_t c = w16_tpl_read_byte(r);
    if (c == 0 || r->overrun) break;
    // The rest of an overlong string is consumed without being stored. With a size of 32, a
    // 40-character string leaves 31 characters in the buffer and the cursor after its NUL.
    if (n + 1 < size) buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = 0;
  return at;
}

// ---- records -------------------------------------------------------------------------------

W16DialogRecord* w16_dialog_record(uint16_t window) {
  if (window < kW16WindowHandleBase || window > 0x2FFE) return nullptr;
  // Handles go up in steps of two, so 0x2006 has index 3.
  return &g_records[(window - kW16WindowHandleBase) / 2];
}

void w16_dialog_forget(uint16_t window) {
  W16DialogRecord* record = w16_dialog_record(window);
  if (record == nullptr) return;
  // Only a font made from the template is deleted. The record is cleared afterwards, so a second
  // call for the same handle deletes nothing.
  if (record->is_dialog && record->owns_font && record->font != 0) DeleteObject(record->font);
  *record = W16DialogRecord{};
}

void w16_dialogs_reset() {
  // Only the records are zeroed; unlike w16_dialog_forget, this deletes no fonts.
  for (W16DialogRecord& r : g_records) r = W16DialogRecord{};
}

const NeResource* w16_find_dialog_template(FarPtr name) {
  const NeModule* m = ne_module();
  if (m == nullptr) return nullptr;
  // A selector of 0 marks an integer id, held in the offset, so there is no string to read.
  if (vm_sel(name) == 0) return ne_find_resource(m, kW16RtDialog, vm_off(name));
  // One character more than a name can hold, so that a longer name matches nothing.
  char text[17];
  vm_read_string(name, text, sizeof text);
  if (std::strlen(text) > 15) return nullptr;
  if (text[0] == '#') {
    uint32_t id = 0;
    // Digits are taken up to the first other character, so "#129" gives 129 and a lone "#" gives
    // 0.
    for (const char* p = text + 1; *p >= '0' && *p <= '9'; ++p) id = id * 10 + static_cast<uint32_t>(*p - '0');
    return ne_find_resource(m, kW16RtDialog, static_cast<uint16_t>(id));
  }
  // Only resources of the numeric dialog type that carry a name are compared, and the first match
  // wins.
  for (int32_t i = 0; i < m->resource_count; ++i) {
    const NeResource& r = m->resources[i];
    if (r.type_name[0] == 0 && r.type_id == kW16RtDialog && r.name[0] != 0 && w16_name_equal(r.name, text)) return &r;
  }
  return nullptr;
}

// ---- Win16 functions -----------------------------------------------------------------------

uint32_t GetDialogBaseUnits() { return kW16DialogBaseUnits; }

// The dialog is built hidden: window, record, font, controls, WM_INITDIALOG, focus, and only then
// the display. Once the window exists, code run by messages may destroy it, so each stage looks it
// up through its reference again. The result is 0 for a failure and also for a dialog destroyed on
// the way.
uint16_t CreateDialog(uint16_t instance, FarPtr template_name, uint16_t parent, FarPtr dialog_proc) {
  const NeModule* module = ne_module();
  const NeResource* resource = w16_find_dialog_template(template_name);
  if (module == nullptr || resource == nullptr) return 0;
  const uint8_t* bytes = ne_resource_data(module, resource);
  // The fixed header takes 13 bytes: 4 of style, 1 of count and 8 of position and size. A resource
  // of 12 bytes or fewer cannot hold it.
  if (bytes == nullptr || resource->length <= 12) return 0;

  // Taken before the first allocation, so that one release gives back the template copy, the
  // LOGFONT and the class names together.
  const uint32_t mark = w16_scratch_mark();
  const FarPtr copy = resource->length <= kW16ScratchBytes ? w16_scratch_alloc(resource->length) : 0;
  if (copy == 0) {
    w16_scratch_release(mark);
    return 0;
  }
  vm_write_bytes(copy, bytes, resource->length);
  DialogTemplateReader r{copy, resource->length, 0, 0};

  const uint32_t style = w16_tpl_read_word(&r) | static_cast<uint32_t>(w16_tpl_read_word(&r)) << 16;
  const uint32_t count = w16_tpl_read_byte(&r);
  const int16_t x = static_cast<int16_t>(w16_tpl_read_word(&r));
  const int16_t y = static_cast<int16_t>(w16_tpl_read_word(&r));
  int16_t cx = static_cast<int16_t>(w16_tpl_read_word(&r));
  int16_t cy = static_cast<int16_t>(w16_tpl_read_word(&r));
  char menu[kW16WindowTextMax + 1];
  int32_t menu_ordinal = 0;
  w16_tpl_read_text(&r, menu, sizeof menu, &menu_ordinal);
  char class_name[kW16ClassNameMax + 1];
  // The start value of -1 lets an ordinal of 0 be told from a string field.
  int32_t class_ordinal = -1;
  FarPtr class_far = w16_tpl_read_text(&r, class_name, sizeof class_name, &class_ordinal);
  char caption[kW16WindowTextMax + 1];
  const FarPtr caption_far = w16_tpl_read_text(&r, caption, sizeof caption, nullptr);

  if (menu[0] != 0 || menu_ordinal != 0) vm_fault(kVmFaultUnsupported, 0, kW16DialogMenuText);
  if (class_name[0] == 0 || class_ordinal >= 0) {
    std::strcpy(class_name, kDialogClass);
    class_far = scratch_string(kDialogClass);
  }

  uint16_t font = 0;
  // The size and face are present only with this bit, and they stand before the first control, so
  // they must be read here for the cursor to be right in create_controls.
  if ((style & kW16DsSetFont) != 0) {
    const uint16_t points = w16_tpl_read_word(&r);
    char face[kFaceMax + 1];
    w16_tpl_read_text(&r, face, sizeof face, nullptr);
    font = template_font(points, face);
  }
  if (r.overrun || class_far == 0) {
    // No record owns the font yet, so each failure up to the window's creation has to delete it
    // itself.
    if (font != 0) DeleteObject(font);
    w16_scratch_release(mark);
    return 0;
  }

  const uint16_t resource_id = resource->name_id;
  // The game's settings dialog is laid out for a slightly smaller frame than w16 draws.
  if (w16_game_adjust && resource_id == 129 && count == 0 && cx == 305 && cy == 120 &&
      std::strcmp(class_name, "QORDIALOG") == 0) {
    // In pixels the client area becomes 606 by 238 instead of 610 by 240.
    cx = 303;
    cy = 119;
  }
  log_dialog(resource_id, class_name, count);

  const int32_t left = w16_dlu_to_pixels_x(x), top = w16_dlu_to_pixels_y(y);
  W16Rect rect{w16_clamp16(left), w16_clamp16(top), w16_clamp16(left + w16_dlu_to_pixels_x(cx)),
               w16_clamp16(top + w16_dlu_to_pixels_y(cy))};
  const uint32_t ex_style = (style & kW16DsModalFrame) != 0 ? kWsExDlgModalFrame : 0;
  // The template gives the size of the client area, so the rectangle is widened by the frame and
  // caption before the window is created.
  w16_adjust_window_rect(&rect, style & ~kWsVisible, ex_style, 0);
  int32_t origin_x = 0, origin_y = 0;
  // Template positions count from the parent's client area. A popup needs screen coordinates, so
  // the parent's origin is added, but not for a child window or with the absolute alignment bit.
  if ((style & (kWsChild | kW16DsAbsAlign)) == 0 && w16_is_window(parent)) w16_client_origin(parent, &origin_x, &origin_y);
  const uint16_t dialog = w16_create_window_ex(
      ex_style, class_name, class_far, caption_far, style & ~kWsVisible, w16_clamp16(rect.left + origin_x),
      w16_clamp16(rect.top + origin_y), w16_clamp16(rect.right - rect.left), w16_clamp16(rect.bottom - rect.top),
      parent, 0, instance, 0);
  if (dialog == 0) {
    if (font != 0) DeleteObject(font);
    w16_scratch_release(mark);
    return 0;
  }
  // The reference is kept instead of the bare handle, so that the checks below notice when this
  // window has been destroyed.
  const W16WindowRef ref = w16_window_ref(w16_window_record(dialog));
  host_nw_trace("dialog", resource_id, dialog, resource_id == 0 ? resource->name : "");

  // The procedure is stored before the first message sent from here, so it is in place for the
  // font message and whatever the controls send.
  SetWindowLong(dialog, kW16DwlDlgProc, static_cast<int32_t>(dialog_proc));
  W16DialogRecord* record = w16_dialog_record(dialog);
  *record = W16DialogRecord{};
  record->is_dialog = 1;
  if (font != 0) {
    record->font = font;
    // From here on the font belongs to the record, and the failure paths below no longer delete
    // it.
    record->owns_font = 1;
    w16_send(dialog, kWmSetFont, font, 0);
  }

  if (w16_window_of(ref) != nullptr && !create_controls(&r, ref, count, instance, font)) {
    return destroy_and_fail(ref, mark);
  }
  // The release must wait for the controls, whose class, text and data addresses point into the
  // scratch copy.
  w16_scratch_release(mark);
  W16Window* w = w16_window_of(ref);
  if (w == nullptr) return 0;

  present_routines.emit_create(2, dialog, w->style, ex_style, parent, 0, resource_id, template_name);
  const uint16_t first = w16_next_tab_item(dialog, 0, 0);
  const W16Window* first_w = w16_window_record(first);
  const W16WindowRef first_ref = first_w != nullptr ? w16_window_ref(first_w) : W16WindowRef{0, 0};
  // A nonzero answer asks for the default focus; 0 means the procedure has chosen for itself. The
  // first control is checked again because the handler may have destroyed it.
  if (w16_send(dialog, kW16WmInitDialog, first, 0) != 0 && first != 0 && w16_window_of(first_ref) != nullptr &&
      w16_window_of(ref) != nullptr) {
    w16_dialog_set_focus(dialog, first);
  }
  // The visible bit was held back at creation, so the dialog appears only when its controls and
  // initial values are in place.
  if (w16_window_of(ref) != nullptr && (style & kWsVisible) != 0) ShowWindow(dialog, kSwShowNormal);
  return w16_window_of(ref) != nullptr ? dialog : 0;
}
