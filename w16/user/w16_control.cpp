// The standard controls' procedure and what its painters share: the dispatch by class, the table
// of supported classes and styles, the per-window state records, and the fills and reports of
// the controls that paint straight into their DC's target.
#include "w16/user/w16_control.h"

#include <cstring>
#include <string>

#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_tags.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_button.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_static.h"
#include "w16/user/w16_window.h"

namespace {

W16ControlState g_states[kW16ControlSlots];
// The chrome element the fills are tagged with; 0 makes them tag by colour instead.
uint32_t g_element = 0;

// The message names at most 47 characters of the registered class name.
constexpr size_t kFaultClassChars = 47;

}  // namespace

// Even handles from 0x2000 to 0x2FFE map to slots 0 to 2047, so 0x2006 is slot 3, and
// kW16ControlSlots must cover them all. Only the range is checked: a non-null result does not
// prove that the window exists, so callers also look up its record.
W16ControlState* w16_control_state(uint16_t window) {
  if (window < 0x2000 || window > 0x2FFE) return nullptr;
  return &g_states[(window - 0x2000) / 2];
}

void w16_controls_reset() {
  std::memset(g_states, 0, sizeof g_states);
  g_element = 0;
  w16_listbox_free_all();
}

// Slots belong to handles, not windows. Without this a new window given the same handle would
// start with the old one's pressed or focus state.
void w16_control_forget(uint16_t window) {
  if (W16ControlState* s = w16_control_state(window)) *s = W16ControlState{};
  w16_listbox_forget(window);
}

int32_t w16_standard_control_supported(const char* class_name, uint32_t style) {
  const uint32_t low = style & 0xFFFF;
  if (w16_name_equal(class_name, "BUTTON")) {
    const uint32_t kind = style & 0x0F;
    return kind == kW16BsPushButton || kind == kW16BsDefPushButton || kind == kW16BsOwnerDraw ? 1 : 0;
  }
  if (w16_name_equal(class_name, "EDIT")) return low == 0 ? 1 : 0;
  if (w16_name_equal(class_name, "STATIC")) return low <= 2 ? 1 : 0;
  // The mask names the refused bits of the low word, leaving 0x0347 allowed: style 0x0003 passes,
  // 0x0008 does not. The high word is ignored.
  if (w16_name_equal(class_name, "LISTBOX")) return (style & 0xFCB8) == 0 ? 1 : 0;
  return 0;
}

void w16_check_control_supported(const char* class_name, uint32_t style) {
  if (w16_standard_control_supported(class_name, style)) return;
  // The fault keeps the pointer: the text must outlive this call.
  static std::string message;
  message = std::string(kW16ControlNotImplementedText) + std::string(class_name).substr(0, kFaultClassChars);
  vm_fault(kVmFaultUnsupported, 0, message.c_str());
}

uint32_t w16_control_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  if (w16_control_state(window) == nullptr) return 0;
  const W16Window* w = w16_window_record(window);
  const W16Class* c = w != nullptr ? w16_class(w->class_index) : nullptr;
  if (c == nullptr) return 0;
  if (w16_name_equal(c->name, "EDIT")) return w16_edit_proc(window, msg, wparam, lparam);
  if (w16_name_equal(c->name, "STATIC")) return w16_static_proc(window, msg, wparam, lparam);
  if (w16_name_equal(c->name, "LISTBOX")) return w16_listbox_proc(window, msg, wparam, lparam);
  // A class that is none of the three above is handled as a button, so a new control class needs
  // its own test before this line.
  return w16_button_proc(window, msg, wparam, lparam);
}

// ---- painting

int32_t w16_control_parent_colours(uint16_t control, uint16_t dc, uint16_t type) {
  const W16Window* w = w16_window_record(control);
  if (w == nullptr) return 0;
  const W16WindowRef ref = w16_window_ref(w);
  const uint16_t parent = GetParent(control);
  if (parent != 0) {
    const uint32_t brush = w16_send(parent, kWmCtlColor, dc, static_cast<uint32_t>(type) << 16 | control);
    w = w16_window_of(ref);
    if (w == nullptr) return 0;
    // Only the low word is the brush handle; 0 leaves the background as it is.
    if ((brush & 0xFFFF) != 0) {
      const uint32_t mark = w16_scratch_mark();
      const FarPtr rect = w16_scratch_alloc(8);
      if (rect != 0) {
        int32_t width = 0;
        int32_t height = 0;
        w16_control_client_size(control, &width, &height);
        w16_write_far_rect(rect, W16Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
        FillRect(dc, rect, static_cast<uint16_t>(brush));
      }
      w16_scratch_release(mark);
    }
  }
  return w16_window_of(ref) != nullptr ? 1 : 0;
}

void w16_set_control_element(uint32_t element) { g_element = element; }

uint32_t w16_control_element() { return g_element; }

void w16_control_grow_bounds(const W16Rect& drawn, W16Rect* bounds, int32_t* flag) {
  // An empty rectangle must not count as drawn, or it would set the flag and stretch the bounds to
  // its position.
  if (w16_rect_is_empty(drawn)) return;
  w16_rect_accumulate(bounds, flag, drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top);
}

void w16_fill_control_rect(const W16DrawTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint8_t colour, W16Rect* bounds, int32_t* flag) {
  // Saturates instead of wrapping: a plain cast would turn 40000 into -25536 and put the edge on
  // the wrong side.
  const auto clamp = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  const W16Rect want{clamp(x0 + target->origin_x), clamp(y0 + target->origin_y), clamp(x1 + target->origin_x),
                     clamp(y1 + target->origin_y)};
  if (w16_rect_is_empty(want)) return;
  // A monochrome target stores 0 or 1, so every non-zero index becomes 1. The colour tag below
  // still uses the index as passed.
  const uint8_t value = target->monochrome ? static_cast<uint8_t>(colour != 0 ? 1 : 0) : colour;
  // The clip is the only limit on the writes, so its rectangles must lie inside the target's
  // pixels. With a pitch of 640, row 2 and left 10 start at byte 1290.
  for (int32_t i = 0; i < target->clip.count; ++i) {
    W16Rect piece;
    if (!w16_intersect_rect(&piece, want, target->clip.rects[i])) continue;
    for (int32_t y = piece.top; y < piece.bottom; ++y) {
      std::memset(target->pixels + static_cast<size_t>(y) * static_cast<size_t>(target->pitch) + piece.left, value,
                  static_cast<size_t>(piece.right - piece.left));
    }
    if (target->tags != nullptr) {
      if (g_element != 0) {
        w16_tag_chrome_rect(target, piece, g_element, target->origin_x, target->origin_y);
      } else {
        w16_fill_chrome_tags_rect(target, piece, w16_colour_index_tag(colour));
      }
    }
    w16_control_grow_bounds(piece, bounds, flag);
  }
}

void w16_control_report_paint(uint16_t control, uint16_t dc, const W16DrawTarget* target, const W16Rect* bounds,
                              int32_t flag) {
  // The bounds mean something only once the flag is set. The draw record below is emitted either
  // way and covers the whole client area, not just what was drawn.
  if (flag != 0) w16_note_drawn_rect(target, bounds);
  int32_t width = 0;
  int32_t height = 0;
  w16_control_client_size(control, &width, &height);
  const auto clamp = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  const W16Rect whole{0, 0, clamp(width), clamp(height)};
  DrawRecord record;
  w16_describe_dc(&record, kDrawControl, dc, target, &whole);
  present_routines.emit_draw(&record);
}

int32_t w16_window_font(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  if (w != nullptr && w->font != 0) return w16_font_of_object(w->font);
  return w16_system_font();
}

void w16_control_client_size(uint16_t window, int32_t* width, int32_t* height) {
  // A missing window measures 0 x 0, which w16_button_paint takes as nothing to paint.
  const W16Window* w = w16_window_record(window);
  *width = w != nullptr ? w->client_rect.right - w->client_rect.left : 0;
  *height = w != nullptr ? w->client_rect.bottom - w->client_rect.top : 0;
}

uint32_t w16_control_paint_message(uint16_t window, void (*painter)(uint16_t window, uint16_t dc)) {
  const uint32_t mark = w16_scratch_mark();
  const FarPtr paint = w16_scratch_alloc(kW16PaintStructBytes);
  // EndPaint is called even when BeginPaint gave no DC, and before the release, because the paint
  // structure lies in the scratch memory. When that memory is exhausted the painter is not called
  // at all.
  if (paint != 0) {
    const uint16_t dc = BeginPaint(window, paint);
    if (dc != 0) painter(window, dc);
    EndPaint(window, paint);
  }
  w16_scratch_release(mark);
  return 0;
}
