// DefWindowProc: what a window does with a message its procedure leaves to the system.
#include <algorithm>
#include <cstring>

#include "present/present_routines.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_movesize.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {
// DefWindowProc looks up the window's record and answers each message from it, changing the
// record, painting, or passing the matter on. Presses on the frame are not carried out here: they
// are translated to a system command and sent back to the window as WM_SYSCOMMAND, so its own
// procedure sees the command first. Child windows let their parent decide about the cursor and
// mouse activation. A handle without a record gets 0 for every message.
constexpr uint32_t kLParamName = 22;  // CREATESTRUCT's lpszName

// A null pointer removes the text, while a string is cut to kW16WindowTextMax characters. The
// change is reported in both cases.
void set_text_from(W16Window* w, FarPtr text) {
  if (text == 0) {
    w16_set_window_text_raw(w, nullptr);
  } else {
    char buffer[kW16WindowTextMax + 1];
    vm_read_string(text, buffer, sizeof buffer);
    w16_set_window_text_raw(w, buffer);
  }
  present_routines.emit_window(10, w->handle, 0);
}

uint32_t text_length(const W16Window* w) { return w->text != nullptr ? static_cast<uint32_t>(std::strlen(w->text)) : 0; }

// The answer 0 means that the class has no background and nothing was erased. A value above 21 is
// taken as a brush handle.
uint32_t erase_background(const W16Window* w, uint16_t dc) {
  const W16Class* c = w16_class(w->class_index);
  const uint16_t value = c != nullptr ? c->background : 0;
  if (value == 0) return 0;
  // Values 1 to 21 are a system colour + 1.
  uint16_t brush = value;
  // System colours are reduced to two stock brushes: values 2 and 16 take stock handle 1, the
  // others, such as 6, stock handle 0.
  if (value <= 21) brush = w16_stock_handle(value == 2 || value == 16 ? 1 : 0);
  // FillRect takes a far pointer, so the rectangle has to lie in the program's memory; releasing
  // to the mark gives the scratch space back.
  const uint32_t mark = w16_scratch_mark();
  const FarPtr rect = w16_scratch_alloc(8);
  if (rect != 0) {
    w16_write_far_rect(rect, W16Rect{0, 0, static_cast<int16_t>(w->client_rect.right - w->client_rect.left),
                                     static_cast<int16_t>(w->client_rect.bottom - w->client_rect.top)});
    FillRect(dc, rect, brush);
  }
  w16_scratch_release(mark);
  return 1;
}

// The system command of a press on a non-client part, or 0 for none.
uint16_t press_command(const W16Window* w, int16_t hit) {
  // The scroll bars come before the child test because child windows have them too. The low digit
  // added to a command carries the part that was hit.
  if (hit == kHtHScroll) return kScHScroll + 6;
  if (hit == kHtVScroll) return kScVScroll + 7;
  if ((w->style & kWsChild) != 0) return 0;
  if (hit == kHtCaption) return kScMove + 2;
  if (hit == kHtSysMenu) return kScMouseMenu + 3;
  if (hit == kHtMenu) return kScMouseMenu;
  // Border hits from kHtLeft on become size directions from 1 on: left, 10, gives kScSize + 1, and
  // bottom right, 17, gives kScSize + 8.
  if (hit >= kHtLeft && hit <= kHtBottomRight) return static_cast<uint16_t>(kScSize + hit - 9);
  return 0;
}

uint16_t double_click_command(const W16Window* w, int16_t hit) {
  // The second click of a quick pair on a scroll bar must scroll like the first.
  if (hit == kHtHScroll || hit == kHtVScroll) return press_command(w, hit);
  if ((w->style & kWsChild) != 0) return 0;
  if (hit == kHtCaption) {
    if ((w->style & (kWsMinimize | kWsMaximize)) != 0) return kScRestore;
    return (w->style & kWsMaximizeBox) != 0 ? kScMaximize : 0;
  }
  return hit == kHtSysMenu ? kScClose : 0;
}
}  // namespace

uint32_t DefWindowProc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  switch (msg) {
    case kWmSetText:
      set_text_from(w, lparam);
      // WS_CAPTION consists of two style bits, so both must be set; one alone is only a border.
      if (w->visible && (w->style & kWsCaption) == kWsCaption) w16_paint_frame(w);
      return 1;
    case kWmGetText: {
      // The buffer size includes the closing zero: size 5 and the text "Notepad" give "Note", a
      // zero and the answer 4. Size 0 has to leave first, since the subtraction below would wrap.
      if (wparam == 0) return 0;
      const uint32_t n = std::min<uint32_t>(wparam - 1u, text_length(w));
      if (n > 0) vm_write_bytes(lparam, w->text, n);
      vm_write8(vm_far_add(lparam, n), 0);
      return n;
    }
    case kWmGetTextLength: return text_length(w);
    case kWmPaint: w16_default_paint(window); return 0;
    case kWmClose: DestroyWindow(window); return 0;
    case kWmQueryEndSession:
    case kWmQueryOpen: return 1;
    case kWmEraseBkgnd: return erase_background(w, wparam);
    case kWmShowWindow:
      // Owned popups follow their owner: lparam 1 is the owner being minimised, 3 its being
      // restored, and the popup then returns without taking the activation.
      if ((w->style & kWsPopup) != 0 && w->owner != 0) {
        if (lparam == 1 && wparam == 0 && w->visible) w16_hide_window(w);
        else if (lparam == 3 && wparam != 0 && !w->visible) w16_reveal_window(w, kSwShowNoActivate);
      }
      return 0;
    case kWmCtlColor:
      SetBkColor(wparam, 0xFFFFFF);
      SetTextColor(wparam, 0x000000);
      // The sender fills the control's background with the brush answered here, so it matches the
      // white text background.
      return w16_stock_handle(kW16WhiteBrush);
    case kWmSetCursor: {
      if ((w->style & kWsChild) != 0 && w16_send(w->parent, msg, wparam, lparam) != 0) return 1;
      // The parent's procedure may have destroyed this window during the send, so the record is
      // looked up again.
      w = w16_window_record(window);
      if (w == nullptr) return 0;
      const auto hit = static_cast<int16_t>(lparam & 0xFFFF);
      const auto mouse = static_cast<uint16_t>(lparam >> 16);
      if (hit == kHtError && (mouse == kWmLButtonDown || mouse == kWmRButtonDown || mouse == kWmMButtonDown)) {
        w16_message_beep(0);
        return 0;
      }
      const W16Class* c = w16_class(w->class_index);
      if (hit == kHtClient && c != nullptr && c->cursor != 0) {
        w16_set_cursor(c->cursor);
        return 1;
      }
      return 0;
    }
    case kWmMouseActivate:
      if ((w->style & kWsChild) != 0) {
        const uint32_t answer = w16_send(w->parent, msg, wparam, lparam);
        if (answer != 0) return answer;
      }
      return kMaActivate;
    case kWmSetFont: w->font = wparam; return 0;
    case kWmGetFont: return w->font;
    case kWmNcCreate:
      // The name pointer is at offset 22 of the 16-bit CREATESTRUCT, after the parameter, four
      // words of position and size, three handles and the style.
      if (lparam != 0) set_text_from(w, vm_read32(vm_far_add(lparam, kLParamName)));
      return 1;
    case kWmNcCalcSize: w16_default_client_rect(w, &w->client_rect); return 0;
    case kWmNcHitTest:
      // The coordinates are signed, as a window may lie left of or above the screen. A negative
      // hit code is sign-extended into the answer.
      return static_cast<uint32_t>(static_cast<int32_t>(w16_nc_hit_test(
          w, static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>(lparam >> 16))));
    case kWmNcPaint: w16_paint_frame(w); return 0;
    case kWmNcActivate:
      // The look is stored first because the frame and the icon title are painted from it.
      w->active_look = wparam != 0 ? 1 : 0;
      w16_paint_frame(w);
      // A minimised window shows its look in the title under its icon, which lies on the desktop.
      if ((w->style & kWsMinimize) != 0 && w16_window_visible(w)) w16_repaint_icon_title(w, w->window_rect);
      return 1;
    case kWmNcLButtonDown: {
      const auto hit = static_cast<int16_t>(wparam);
      // The minimise and maximise boxes have no command on the press; tracking takes over from
      // here.
      if ((w->style & kWsChild) == 0 && (hit == kHtReduce || hit == kHtZoom)) {
        w16_track_caption_box(window, hit == kHtReduce ? 1 : 2, lparam);
        return 0;
      }
      const uint16_t command = press_command(w, hit);
      if (command != 0) w16_send(window, kWmSysCommand, command, lparam);
      return 0;
    }
    case kWmNcLButtonDblClk: {
      const uint16_t command = double_click_command(w, static_cast<int16_t>(wparam));
      if (command != 0) w16_send(window, kWmSysCommand, command, lparam);
      return 0;
    }
    case kWmSysKeyDown:
    case kWmSysKeyUp:
    case kWmSysChar: return w16_menu_syskey(window, msg, wparam, lparam);
    case kWmSysCommand: return w16_menu_syscommand(window, wparam, lparam);
    default: return 0;
  }
}
