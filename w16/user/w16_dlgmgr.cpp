// The dialog manager: what a dialog window does by default, its keyboard interface and the
// focus services the window manager asks of it. Dialogs are modeless; the game runs its own
// loops around PeekMessage and IsDialogMessage.
#include "w16/user/w16_dlgmgr.h"

#include "machine/vm_callthru.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_regs.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_adapters.h"

namespace {

// Holds handles instead of record pointers, so the searches can step both ways by index and look
// each record up afresh. Only the first count entries mean anything.
struct ChildList {
  uint16_t handles[kW16DialogChildMax];
  int32_t count;
};

// The dialog's children in z-order; those past the 64th are not seen.
ChildList children_of(uint16_t dialog) {
  ChildList list{};
  const W16Window* d = w16_window_record(dialog);
  if (d == nullptr) return list;
  for (const W16Window* c = w16_window_record(d->first_child); c != nullptr && list.count < kW16DialogChildMax;
       c = w16_window_record(c->next_sibling)) {
    list.handles[list.count++] = c->handle;
  }
  return list;
}

// Gives -1 for a window that is not in the list, which includes 0 and a grandchild. Callers with a
// nested control must first reduce it with w16_dialog_child_of.
int32_t position_of(const ChildList& list, uint16_t window) {
  int32_t at = -1;
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.handles[i] == window) at = i;
  }
  return at;
}

// A dead handle reads as style 0, so the tab and group searches see neither a tab stop nor a group
// start there.
uint32_t style_of(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->style : 0;
}

uint32_t command_lparam(uint16_t item) { return item; }

uint16_t item_id(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->id : 0;
}
}  // namespace

// ---- calling the dialog procedure ------------------------------------------------------------

uint32_t w16_call_dialog_proc(uint32_t proc, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // The stack pointer is taken before the pushes. The arguments are 2 + 2 + 2 + 4 = 10 bytes and
  // the callee has to pop them, so after the call sp must be back at this value.
  const uint16_t sp = vm_regs.sp;
  rt_push_args_pascal(dialog, msg, wparam, lparam);
  const uint32_t result = vm_call_dialog_proc(proc, kW16ReturnDialogProc, dialog, msg, wparam, lparam);
  vm_check_popped(sp, proc, kW16DialogProcNotPopped);
  return result;
}

uint32_t w16_dialog_class_proc(uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const W16Window* w = w16_window_record(dialog);
  if (w == nullptr) return 0;
  // The dialog procedure may destroy its own dialog. The reference taken here lets the check after
  // the call tell the old window from a dead one before anything touches it again.
  const W16WindowRef ref = w16_window_ref(w);
  const uint32_t proc = w16_window_long(dialog, kW16DwlDlgProc);
  if (proc != 0) {
    // Only the low 16 bits count as the answer: a result of 0x00010000 is 0 here and leads to the
    // default handling.
    const uint16_t answer = static_cast<uint16_t>(w16_call_dialog_proc(proc, dialog, msg, wparam, lparam));
    if (w16_window_of(ref) == nullptr) return 0;
    if (answer != 0) {
      // For these messages the answer is itself the result, such as a brush for WM_CTLCOLOR. For
      // the others non-zero only means "handled", and the real result is what the procedure stored
      // in the window long at kW16DwlMsgResult.
      switch (msg) {
        case kWmCtlColor:
        case kW16WmVKeyToItem:
        case kW16WmCharToItem:
        case kW16WmQueryDragIcon:
        case kW16WmCompareItem:
        case kW16WmInitDialog: return answer;
        default: return w16_window_long(dialog, kW16DwlMsgResult);
      }
    }
  }
  return w16_dialog_default(dialog, msg, wparam, lparam);
}

uint32_t DefDlgProc(uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return w16_dialog_class_proc(dialog, msg, wparam, lparam);
}

// ---- default handling ----------------------------------------------------------------------

uint32_t w16_dialog_default(uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  switch (msg) {
    case kWmActivate:
      if (wparam == 0) {
        w16_dialog_save_focus(dialog);
      } else {
        w16_dialog_restore_focus(dialog);
      }
      return 0;
    case kWmSetFocus: w16_dialog_restore_focus(dialog); return 0;
    case kWmClose: {
      // Closing is turned into the Cancel command, and the dialog procedure decides what follows;
      // nothing is destroyed here. A disabled Cancel item blocks the close, while a dialog without
      // one still gets the command, with 0 as the item in lParam.
      const uint16_t cancel = GetDlgItem(dialog, kW16IdCancel);
      if (cancel == 0 || IsWindowEnabled(cancel)) w16_send(dialog, kW16WmCommand, kW16IdCancel, command_lparam(cancel));
      return 0;
    }
    case kWmEraseBkgnd: {
      const W16Window* w = w16_window_record(dialog);
      if (w == nullptr) return 0;
      const W16WindowRef ref = w16_window_ref(w);
      // The dialog asks itself for the brush by message, so its own procedure can choose it. The
      // lParam has the control type above the handle: dialog 0x0120 gives 0x00040120. That handler
      // may also destroy the dialog, hence the second look at the reference.
      const uint16_t brush = static_cast<uint16_t>(
          w16_send(dialog, kWmCtlColor, wparam, static_cast<uint32_t>(kW16CtlColorDlg) << 16 | dialog));
      if (brush == 0 || w16_window_of(ref) == nullptr) return 0;
      // GetClientRect and FillRect take a far pointer, so the rectangle of four 16-bit values
      // needs memory the emulated side can address. The mark is released on both paths, or each
      // erase would use up scratch space.
      const uint32_t mark = w16_scratch_mark();
      const FarPtr rect = w16_scratch_alloc(8);
      if (rect != 0) {
        GetClientRect(dialog, rect);
        FillRect(wparam, rect, brush);
      }
      w16_scratch_release(mark);
      return 1;
    }
    case kWmShowWindow:
      if (wparam == 0) w16_dialog_save_focus(dialog);
      return DefWindowProc(dialog, msg, wparam, lparam);
    case kW16WmNextDlgCtl: {
      uint16_t target = wparam;
      // A non-zero low word of lParam means wParam is the window to focus. With 0, wParam is a
      // direction instead, non-zero for backward, and the search starts from the child holding the
      // focus.
      if ((lparam & 0xFFFF) == 0) {
        target = w16_next_tab_item(dialog, w16_dialog_child_of(dialog, w16_wm.focus), wparam != 0 ? 1 : 0);
      }
      if (target != 0) SetFocus(target);
      return 0;
    }
    case kW16DmGetDefId: {
      const W16DialogRecord* record = w16_dialog_record(dialog);
      if (record == nullptr || record->default_id == 0) return 0;
      // The marker in the high word separates a real id from no answer: id 5 comes back as
      // 0x534B0005. IsDialogMessage tests it and falls back to kW16IdOk when it is missing.
      return static_cast<uint32_t>(kW16DcHasDefId) << 16 | record->default_id;
    }
    case kW16DmSetDefId: {
      W16DialogRecord* record = w16_dialog_record(dialog);
      if (record != nullptr) record->default_id = wparam;
      return 1;
    }
    default: return DefWindowProc(dialog, msg, wparam, lparam);
  }
}

// ---- order and focus -------------------------------------------------------------------------

int32_t w16_window_usable(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr && w->visible && (w->style & kWsDisabled) == 0 ? 1 : 0;
}

uint16_t w16_next_tab_item(uint16_t dialog, uint16_t from, int32_t previous) {
  const ChildList list = children_of(dialog);
  const int32_t n = list.count;
  const int32_t c = from != 0 ? position_of(list, from) : -1;
  // The loop runs up to j == n, so with a known start the last candidate is the start itself, and
  // a lone tab stop finds itself again.
  for (int32_t j = 1; j <= n; ++j) {
    int32_t at;
    if (c >= 0) {
      // The extra + n keeps the index positive, as % keeps the sign in C++. With 4 children, going
      // back from index 0 gives (-1 % 4 + 4) % 4 = 3, the last child.
      at = previous ? ((c - j) % n + n) % n : (c + j) % n;
    } else {
      // Without a start the search covers the whole list once: from index 0 forward, or from n - 1
      // backward.
      at = previous ? n - j : j - 1;
    }
    const uint16_t h = list.handles[at];
    if ((style_of(h) & kW16WsTabStop) != 0 && w16_window_usable(h)) return h;
  }
  return 0;
}

uint16_t w16_next_group_item(uint16_t dialog, uint16_t from, int32_t previous) {
  const ChildList list = children_of(dialog);
  const int32_t c = position_of(list, from);
  if (c < 0) return 0;
  // A group begins at the nearest child with WS_GROUP at or before the start, and ends just before
  // the next one that has it. Without such marks it reaches to the ends of the list.
  int32_t start = 0;
  for (int32_t i = c; i >= 0; --i) {
    if ((style_of(list.handles[i]) & kW16WsGroup) != 0) {
      start = i;
      break;
    }
  }
  int32_t end = list.count;
  for (int32_t i = c + 1; i < list.count; ++i) {
    if ((style_of(list.handles[i]) & kW16WsGroup) != 0) {
      end = i;
      break;
    }
  }
  const int32_t size = end - start;
  for (int32_t m = 1; m <= size; ++m) {
    // Steps are counted from the group's start and wrapped by its size. In a group at 2 to 4,
    // going back from 2 gives step -1, which wraps to 2 and picks index 4. The last step returns
    // to the starting window, so it can be the result.
    const int32_t step = previous ? c - start - m : c - start + m;
    const uint16_t h = list.handles[start + (step % size + size) % size];
    if (w16_window_usable(h)) return h;
  }
  return 0;
}

// Climbs until the parent is the dialog: for an edit field inside a panel inside the dialog the
// result is the panel. The dialog itself gives 0, since it is not its own child.
uint16_t w16_dialog_child_of(uint16_t dialog, uint16_t window) {
  uint16_t w = window;
  // A parent chain is never longer than the window table.
  for (int32_t depth = 0; depth < kW16WindowHandleCount && w != 0; ++depth) {
    const W16Window* rec = w16_window_record(w);
    if (rec == nullptr) return 0;
    // GetParent can name the owner of a popup, so the climb stops at a window without WS_CHILD.
    // Otherwise an owned popup would count as part of the dialog.
    const uint16_t parent = (rec->style & kWsChild) != 0 ? GetParent(w) : 0;
    if (parent == dialog) return w;
    w = parent;
  }
  return 0;
}

void w16_dialog_save_focus(uint16_t dialog) {
  W16DialogRecord* record = w16_dialog_record(dialog);
  const uint16_t focus = w16_wm.focus;
  // A focus that already lies outside the dialog is not recorded, so the earlier memory survives.
  if (record != nullptr && focus != 0 && w16_dialog_child_of(dialog, focus) != 0) record->saved_focus = focus;
}

void w16_dialog_restore_focus(uint16_t dialog) {
  const W16DialogRecord* record = w16_dialog_record(dialog);
  const uint16_t saved = record != nullptr ? record->saved_focus : 0;
  // The remembered window may have been destroyed or moved out since it was saved. Then the first
  // tab stop takes the focus, and with no tab stop the focus stays where it is.
  if (saved != 0 && w16_dialog_child_of(dialog, saved) != 0) {
    SetFocus(saved);
    return;
  }
  const uint16_t first = w16_next_tab_item(dialog, 0, 0);
  if (first != 0) SetFocus(first);
}

uint16_t w16_dialog_saved_focus(uint16_t dialog) {
  const W16DialogRecord* record = w16_dialog_record(dialog);
  if (record == nullptr || !record->is_dialog || record->saved_focus == 0) return 0;
  return w16_dialog_child_of(dialog, record->saved_focus) != 0 ? record->saved_focus : 0;
}

void w16_dialog_set_focus(uint16_t dialog, uint16_t window) {
  if (window == 0) return;
  const W16Window* d = w16_window_record(dialog);
  if (d != nullptr && w16_window_visible(d)) {
    SetFocus(window);
    return;
  }
  W16DialogRecord* record = w16_dialog_record(dialog);
  // A hidden dialog only remembers the window; w16_dialog_restore_focus applies it on a later
  // activation or WM_SETFOCUS.
  if (record != nullptr) record->saved_focus = window;
}

uint16_t w16_dialog_focus_after_disable(uint16_t window) {
  uint16_t at = window;
  uint16_t dialog = 0;
  // Looks for the nearest enclosing dialog, which may itself be a child of another window.
  // Reaching a window without WS_CHILD first ends the search with 0, so a top-level window has no
  // successor here.
  for (int32_t depth = 0; depth < kW16WindowHandleCount; ++depth) {
    const W16Window* w = w16_window_record(at);
    if (w == nullptr || (w->style & kWsChild) == 0) return 0;
    at = w->parent;
    const W16DialogRecord* record = w16_dialog_record(at);
    if (record != nullptr && record->is_dialog && w16_window_record(at) != nullptr) {
      dialog = at;
      break;
    }
  }
  if (dialog == 0 || !w16_window_usable(dialog)) return 0;
  const W16DialogRecord* record = w16_dialog_record(dialog);
  // The order of choice is the default item, the first tab stop, then the dialog itself. The
  // window being disabled is excluded by handle, so the result does not depend on whether its
  // style bit is already set.
  if (record->default_id != 0) {
    const uint16_t item = GetDlgItem(dialog, static_cast<int16_t>(record->default_id));
    if (item != 0 && item != window && w16_window_usable(item)) return item;
  }
  const uint16_t first = w16_next_tab_item(dialog, 0, 0);
  return first != 0 && first != window ? first : dialog;
}

int32_t w16_dialog_takes_char(uint16_t dialog) {
  const W16DialogRecord* record = w16_dialog_record(dialog);
  const W16Window* w = w16_window_record(dialog);
  if (record == nullptr || !record->is_dialog || w == nullptr || w->being_destroyed) return 0;
  if ((w->style & kWsChild) != 0 || !w16_window_usable(dialog)) return 0;
  return GetDlgItem(dialog, kW16IdCancel) == 0 ? 1 : 0;
}

int32_t w16_dialog_post_char(uint16_t dialog, uint16_t character, uint32_t lparam) {
  if (!w16_dialog_takes_char(dialog)) return 1;
  return w16_queue_post(dialog, kWmChar, character, lparam, 0, 0);
}

// ---- Win16 functions -----------------------------------------------------------------------

int16_t IsDialogMessage(uint16_t dialog, FarPtr msg) {
  // The message structure lies in emulated memory; window, message and wParam are the 16-bit words
  // at offsets 0, 2 and 4.
  const uint16_t hwnd = static_cast<uint16_t>(vm_read16(msg));
  const uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
  const uint16_t wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
  // A result of 0 tells the caller's loop that the message belongs elsewhere and still needs
  // dispatching. After 1 the caller must not dispatch it again.
  if (!w16_is_window(dialog) || hwnd == 0 || (hwnd != dialog && !IsChild(dialog, hwnd))) return 0;
  if (message == kWmKeyDown) {
    // The control is asked on each key press which keys it wants for itself. A break in the cases
    // below leaves the switch and sends the key on through TranslateMessage and DispatchMessage.
    const uint32_t code = w16_send(hwnd, kW16WmGetDlgCode, 0, 0);
    // This is 0 when the dialog itself has the key. Tab then starts from no child and arrow keys
    // find no group.
    const uint16_t g = w16_dialog_child_of(dialog, hwnd);
    const bool all = (code & kW16DlgcWantAllKeys) != 0;
    switch (wparam) {
      case kVkTab:
        if ((code & kW16DlgcWantTab) != 0 || all) break;
        if (const uint16_t next = w16_next_tab_item(dialog, g, (w16_key_state(kVkShift) & 0x80) != 0 ? 1 : 0)) {
          SetFocus(next);
        }
        return 1;
      case kVkReturn: {
        if (all) break;
        uint16_t id;
        // Return on a push button presses that button, not the default one. From another control
        // it uses the dialog's default id.
        if (g != 0 && (code & (kW16DlgcDefPushBit | kW16DlgcUndefPushBit)) != 0) {
          id = item_id(g);
        } else {
          const uint32_t def = w16_send(dialog, kW16DmGetDefId, 0, 0);
          id = (def >> 16) == kW16DcHasDefId ? static_cast<uint16_t>(def) : kW16IdOk;
        }
        const uint16_t item = GetDlgItem(dialog, static_cast<int16_t>(id));
        // A missing item does not stop the command: a dialog without an OK button still gets
        // kW16IdOk on Return. Only an existing but disabled item blocks it. The key is consumed
        // either way.
        if (item == 0 || IsWindowEnabled(item)) w16_send(dialog, kW16WmCommand, id, command_lparam(item));
        return 1;
      }
      case kVkEscape:
        if (all) break;
        w16_send(dialog, kW16WmCommand, kW16IdCancel, command_lparam(GetDlgItem(dialog, kW16IdCancel)));
        return 1;
      case kVkLeft:
      case kVkUp:
      case kVkRight:
      case kVkDown: {
        if ((code & kW16DlgcWantArrows) != 0 || all) break;
        const uint16_t next = w16_next_group_item(dialog, g, wparam == kVkLeft || wparam == kVkUp ? 1 : 0);
        // When the search wraps round to the starting child, the focus is not set again.
        if (next != 0 && next != g) SetFocus(next);
        return 1;
      }
      default: break;
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return 1;
}

uint32_t SendDlgItemMessage(uint16_t dialog, int16_t id, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // A missing item gives 0, which the caller cannot tell from an item that answered 0.
  const uint16_t item = GetDlgItem(dialog, id);
  return item != 0 ? w16_send(item, msg, wparam, lparam) : 0;
}
