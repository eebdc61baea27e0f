// The STATIC control: its few messages and the painter that breaks the text into lines at the
// last space that still fits, never inside a word, and hands each line to DrawText.
#include "w16/user/w16_static.h"

#include <cstring>

#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_text.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"

namespace {

// Every change repaints at once: the procedure lets DefWindowProc store the new text, font or
// enabled state and then runs the painter on a DC of its own, while WM_PAINT reaches the same
// painter through the shared control helper. The painter settles font and colours first, then cuts
// the text into lines and draws them from scratch memory. It keeps a window ref across the colour
// request and looks the record up again afterwards. Text beyond this many characters is not drawn.
constexpr int32_t kStaticTextMax = 255;

void redraw(uint16_t control) {
  const W16Window* w = w16_window_record(control);
  if (w == nullptr || !w16_window_visible(w)) return;
  const uint16_t dc = GetDC(control);
  if (dc == 0) return;
  w16_static_paint(control, dc);
  ReleaseDC(control, dc);
}

}  // namespace

// Copies the text without its prefix marks and measures the copy, so "&File" is five characters in
// and four measured. "&&" counts as one "&", and a lone "&" at the very end is kept, having
// nothing to mark.
int32_t w16_prefix_text_width(int32_t font, const uint8_t* chars, int32_t count) {
  if (count <= 0) return 0;
  uint8_t out[kW16TextMaxChars];
  int32_t n = 0;
  for (int32_t i = 0; i < count && n < kW16TextMaxChars; ++i) {
    if (chars[i] == '&' && i + 1 < count) ++i;
    out[n++] = chars[i];
  }
  return w16_text_width(font, out, n);
}

void w16_static_paint(uint16_t control, uint16_t dc) {
  const W16Window* w = w16_window_record(control);
  if (w == nullptr) return;
  const W16WindowRef ref = w16_window_ref(w);
  int32_t width = 0;
  int32_t height = 0;
  w16_control_client_size(control, &width, &height);
  if (width <= 0 || height <= 0) return;
  uint16_t old_font = 0;
  int32_t font = -1;
  if (w->font != 0) {
    old_font = SelectObject(dc, w->font);
    font = w16_font_of_object(w->font);
  } else {
    const W16Dc* d = w16_dc_record(dc);
    font = w16_font_of_object(d != nullptr ? d->font : 0);
  }
  const int32_t line_height = w16_font_height(font);
  // SS_LEFT, SS_CENTER and SS_RIGHT share the values 0, 1 and 2 with DT_LEFT, DT_CENTER and
  // DT_RIGHT, so the style bits serve directly as the DrawText format.
  const uint16_t format = static_cast<uint16_t>(w->style & 3);
  const uint32_t mark = w16_scratch_mark();
  if (w16_control_parent_colours(control, dc, kW16CtlColorStatic)) {
    const FarPtr rect = w16_scratch_alloc(8);
    const FarPtr buffer = w16_scratch_alloc(256);
    w = w16_window_of(ref);
    const int32_t length = w != nullptr && w->text != nullptr
                               ? static_cast<int32_t>(strnlen(w->text, kStaticTextMax))
                               : 0;
    if (rect != 0 && buffer != 0 && length > 0) {
      uint8_t text[kStaticTextMax];
      std::memcpy(text, w->text, static_cast<size_t>(length));
      int32_t start = 0;
      for (int32_t top = 0; top < height && start < length;) {
        int32_t scan = start;
        int32_t last_space = -1;
        while (scan < length && text[scan] != '\n' && text[scan] != '\r') {
          // The scan runs on to the line break even past the width, remembering the last space
          // that fits. With 8-pixel characters and a width of 80, "one two three" breaks at index
          // 7, since 56 pixels fit and the full 104 do not.
          if (text[scan] == ' ' && w16_prefix_text_width(font, text + start, scan - start) <= width) {
            last_space = scan;
          }
          ++scan;
        }
        int32_t end = scan;
        // A space at the start is no break point, as it would give an empty line.
        if (w16_prefix_text_width(font, text + start, scan - start) > width && last_space > start) end = last_space;
        // An empty line has a CR or LF at start and any other line has end past start, so next
        // moves forward on every pass and the loop ends.
        int32_t next = end;
        while (next < length && text[next] == ' ') ++next;
        if (next < length && text[next] == '\r') ++next;
        if (next < length && text[next] == '\n') ++next;
        // An empty line draws nothing but still takes up its height below.
        if (end > start) {
          vm_write_bytes(buffer, text + start, static_cast<uint32_t>(end - start));
          w16_write_far_rect(rect, W16Rect{0, static_cast<int16_t>(top), static_cast<int16_t>(width),
                                           static_cast<int16_t>(top + line_height)});
          DrawText(dc, buffer, static_cast<int16_t>(end - start), rect, format);
        }
        top += line_height;
        start = next;
      }
    }
  }
  w16_scratch_release(mark);
  if (old_font != 0 && w16_window_of(ref) != nullptr) SelectObject(dc, old_font);
}

uint32_t w16_static_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  switch (msg) {
    case kWmEnable:
    case kWmSetText:
    case kWmSetFont: {
      const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
      // For WM_SETFONT lparam is the redraw flag; the other two messages repaint regardless.
      if (msg != kWmSetFont || lparam != 0) redraw(window);
      return result;
    }
    case kWmPaint: return w16_control_paint_message(window, w16_static_paint);
    case kWmEraseBkgnd: return 1;
    case kW16WmGetDlgCode: return kW16DlgcStatic;
    default: return DefWindowProc(window, msg, wparam, lparam);
  }
}
