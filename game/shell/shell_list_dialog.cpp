// Code segment 1098: the list-box dialog and its string-list routines.
#include "game/shell/shell_list_dialog.h"

#include "game/game_globals.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_frames.h"
#include "game/shell/shell_gr_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

constexpr FarPtr kSubclassProcAddress = 0x10981D56;
// RunListBoxDialog's call of GR_DialogOpen, which the presentations watch.
constexpr uint32_t kOpenCallReturn = 0x10981934;

constexpr uint16_t kOpenFlags = 0x61;
constexpr uint16_t kListItem = 103;
constexpr int16_t kMultiLeft = 16, kMultiTop = 16, kMultiRight = 496, kMultiBottom = 274;
constexpr int16_t kColumns = 3;
constexpr uint32_t kListStyle = 0x40000000u | 0x00800000u | 0x00100000u | kW16LbsNotify | kW16LbsSort;
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kDialogFontNumber = 16;
constexpr uint16_t kEnterKey = 13, kEscapeKey = 27;
constexpr uint16_t kOpaqueMode = 2;
constexpr uint32_t kControlText = 0x202020, kControlBack = 0xC0C0C0;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kRowBytes = 64, kChosenBytes = 32, kTextBuffer = 256;
constexpr uint16_t kListCallbackArgBytes = 10;

// RunListBoxDialog's frame.
constexpr uint16_t kSavedPort = 4, kDialogPort = 8, kListRect = 16, kClientRect = 24, kItemType = 26,
                   kItemHandle = 28, kSnapshot = 28 + gr_port::kBytes, kRow = kSnapshot + kRowBytes,
                   kChosen = kRow + kChosenBytes;

FarPtr list_dialog_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }
int16_t word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read_word_at(p, i)); }
uint16_t port_word(FarPtr port, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset))); }

void set_result(int16_t value) { gg_set_word(gg::g_dialogResult, static_cast<uint16_t>(value)); }

// A text copied into a frame buffer of `bytes`, cut to bytes - 1 characters and its NUL.
void copy_cut(FarPtr to, FarPtr text, uint16_t bytes) {
  uint16_t n = 0;
  while (n + 1u < bytes && vm_read8(vm_far_add(text, n)) != 0) ++n;
  vm_copy_far(to, text, n);
  vm_write8(vm_far_add(to, n), 0);
}

}  // namespace

uint32_t RunListBoxDialog(uint32_t ret, uint16_t id, uint16_t frame_style, uint16_t count, FarPtr table,
                          uint16_t unused, FarPtr selection, FarPtr callback) {
  return fr_framed(VM_FN(RunListBoxDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RunListBoxDialog);
    const FarPtr saved_port = list_dialog_local(bp, kSavedPort), port_variable = list_dialog_local(bp, kDialogPort);
    rt_call_caller_pops(GetPort, from, saved_port);
    const auto opened = static_cast<uint8_t>(rt_call_caller_pops(GR_DialogOpen, kOpenCallReturn, id, kOpenFlags,
                                                                 port_variable));
    if (opened != 0) return rt_set_ax(opened);
    const FarPtr port = vm_read32(port_variable);
    const auto dialog = port_word(port, 0);
    if (frame_style != 0) rt_call_caller_pops(DrawWindowFrame, from, port, frame_style);

    const bool multi = gg_word(gg::g_listDialogMultiColumn) != 0;
    const FarPtr list_rect = list_dialog_local(bp, kListRect);
    uint16_t list = 0;
    if (multi) {
      SetRect(list_rect, kMultiLeft, kMultiTop, kMultiRight, kMultiBottom);
    } else {
      rt_call_caller_pops(GetDItem, from, port, kListItem, list_dialog_local(bp, kItemType), list_dialog_local(bp, kItemHandle), list_rect,
                          uint16_t{0});
      list = static_cast<uint16_t>(vm_read16(list_dialog_local(bp, kItemHandle)));
    }
    rt_call_caller_pops(QdFrameRect, from, list_rect);

    // The dialog as drawn so far, frame included, is what the subclass paints back.
    const FarPtr client = list_dialog_local(bp, kClientRect), snapshot = list_dialog_local(bp, kSnapshot);
    GetClientRect(dialog, client);
    rt_call_caller_pops(GR_PortOpen, from, snapshot, client,
                        static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, port)), uint32_t{0});
    gg_write32(gg::g_listDialogSnapshotPort, 0, snapshot);
    BitBlt(port_word(snapshot, gr_port::kDc), 0, 0, static_cast<int16_t>(port_word(snapshot, gr_port::kWidth)),
           static_cast<int16_t>(port_word(snapshot, gr_port::kHeight)), port_word(port, 2), 0, 0, kSrcCopy);
    gg_set_word(gg::g_listDialogSnapshotValid, 1);

    InflateRect(list_rect, -1, -1);
    auto column_width = static_cast<int16_t>(word_at(list_rect, 2) - word_at(list_rect, 0));
    if (multi) {
      column_width = static_cast<int16_t>(column_width / kColumns);
      vm_write_word_at(list_rect, 2, static_cast<uint16_t>(word_at(list_rect, 0) + kColumns * column_width));
      list = CreateWindow(gg_addr(gg::g_szListboxClass), 0, kListStyle, word_at(list_rect, 0), word_at(list_rect, 1),
                          static_cast<int16_t>(word_at(list_rect, 2) - word_at(list_rect, 0)),
                          static_cast<int16_t>(word_at(list_rect, 3) - word_at(list_rect, 1)), dialog, kListItem,
                          gg_word(gg::g_hInstance), 0);
    }
    SendMessage(list, kW16LbSetColumnWidth, static_cast<uint16_t>(column_width), 0);
    SendMessage(list, kWmSetFont, gg_read16(gg::g_qorFonts, kDialogFontNumber), 0);
    SetFocus(list);

    const FarPtr row_text = list_dialog_local(bp, kRow);
    for (uint16_t i = 0; i < count; ++i) {
      copy_cut(row_text, vm_read32(vm_far_add(table, 4u * i)), kRowBytes);
      if (vm_read8(row_text) != 0) SendMessage(list, kW16LbAddString, 0, row_text);
    }
    SendMessage(list, kW16LbSetCurSel, static_cast<uint16_t>(vm_read16(selection)), 0);

    const FarPtr subclass = MakeProcInstance(kSubclassProcAddress, gg_word(gg::g_hInstance));
    const auto previous = static_cast<uint32_t>(SetWindowLong(dialog, kGwlWndProc, static_cast<int32_t>(subclass)));
    ShowWindow(list, kSwShow);

    auto current_row = [&] { return static_cast<uint16_t>(SendMessage(list, kW16LbGetCurSel, 0, 0)); };
    const FarPtr chosen = list_dialog_local(bp, kChosen);
    uint16_t result = kListDialogCancelled;
    for (bool finished = false; !finished;) {
      set_result(0);
      while (gg_word(gg::g_dialogResult) == 0)
        if (PeekMessage(gg_addr(gg::g_msg), 0, 0, 0, kPmRemove) != 0) IsDialogMessage(dialog, gg_addr(gg::g_msg));
      if (static_cast<int16_t>(gg_word(gg::g_dialogResult)) == -1) break;
      if (callback != 0) {
        const uint16_t row = current_row();
        // Every row was cut to the row buffer, so the row's whole text fits there; the chosen
        // text is that cut once more to its own buffer.
        SendMessage(list, kW16LbGetText, row, row_text);
        copy_cut(chosen, row_text, kChosenBytes);
        vm_write16(selection, row);
        ShowWindow(list, kSwHide);
        rt_push_args(port, row, chosen);
        vm_call_list_callback(callback, from, port, row, chosen);
        vm_sp_add(kListCallbackArgBytes);
        ShowWindow(list, kSwShow);
      }
      if (gg_word(gg::g_dialogResult) == 1 && !multi) {
        result = kListDialogChosen;
        finished = true;
      }
    }
    if (!multi) vm_write16(selection, current_row());

    SetWindowLong(dialog, kGwlWndProc, static_cast<int32_t>(previous));
    FreeProcInstance(subclass);
    gg_set_word(gg::g_listDialogSnapshotValid, 0);
    rt_call_caller_pops(GR_PortClose, from, snapshot);
    DestroyWindow(list);
    rt_call_caller_pops(GR_DialogClose, from, port);
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(saved_port));
    gg_set_word(gg::g_listDialogMultiColumn, 0);
    return rt_set_ax(result);
  });
}

uint32_t ListDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(ListDialogSubclassProc), ret, [&](uint16_t bp) -> uint32_t {
    switch (msg) {
      case kWmPaint: {
        const FarPtr paint = list_dialog_local(bp, 32);
        const uint16_t dc = BeginPaint(window, paint);
        SetBkMode(dc, kOpaqueMode);
        SetTextColor(dc, kControlText);
        SetBkColor(dc, kControlBack);
        if (gg_word(gg::g_listDialogSnapshotValid) != 0) {
          const FarPtr snapshot = gg_read32(gg::g_listDialogSnapshotPort);
          BitBlt(dc, 0, 0, static_cast<int16_t>(port_word(snapshot, gr_port::kWidth)),
                 static_cast<int16_t>(port_word(snapshot, gr_port::kHeight)), port_word(snapshot, gr_port::kDc), 0, 0,
                 kSrcCopy);
        }
        EndPaint(window, paint);
        return rt_set_dx_ax(0);
      }
      case kWmChar:
        if (wparam != kEnterKey && wparam != kEscapeKey) break;
        set_result(wparam == kEnterKey ? 1 : -1);
        return rt_set_dx_ax(0);
      case kW16WmCommand:
        if (wparam == kDialogOk || (wparam == kListItem && (lparam >> 16) == kW16LbnDblClk)) set_result(1);
        else if (wparam == kDialogCancel) set_result(-1);
        else break;
        return rt_set_dx_ax(1);
      default:
        if (!dialog_is_button_message(msg)) break;
        dialog_note_mouse(window, msg, lparam);
        return rt_set_dx_ax(0);
    }
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

namespace {
// The limit in force, if any.
bool g_bounded = false;
IndStringRangeBound g_bound{};
constexpr uint32_t kLongestCounted = 256;  // a length byte and up to 255 characters
}  // namespace

ScopedIndStringRangeBound::ScopedIndStringRangeBound(IndStringRangeBound bound) {
  g_bound = bound;
  g_bounded = true;
}
ScopedIndStringRangeBound::~ScopedIndStringRangeBound() { g_bounded = false; }

uint32_t LoadIndStringRange(uint32_t ret, uint16_t resource_id, uint16_t first, uint16_t last, FarPtr text_cursor,
                            FarPtr table_cursor, FarPtr counter) {
  return fr_framed(VM_FN(LoadIndStringRange), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadIndStringRange);
    for (auto i = static_cast<int16_t>(first); i <= static_cast<int16_t>(last); ++i) {
      const FarPtr text = vm_read32(text_cursor);
      uint32_t room = kLongestCounted;
      if (g_bounded) {
        if (vm_read16(counter) >= g_bound.max_count) return;
        room = vm_sel(text) != vm_sel(g_bound.text_end) || vm_off(g_bound.text_end) <= vm_off(text)
                   ? 0u
                   : vm_off(g_bound.text_end) - vm_off(text);
      }
      // Near the block's end the string is read aside first, so that its full length cannot
      // write past the block.
      const FarPtr read_to = room < kLongestCounted ? list_dialog_local(bp, kTextBuffer) : text;
      rt_call_caller_pops(GetIndString, from, read_to, resource_id, static_cast<uint16_t>(i));
      rt_call_caller_pops(PtoCstr, from, read_to);
      const auto n = static_cast<uint16_t>(lstrlen(read_to));
      if (n == 0) return;
      if (read_to != text) {
        if (n + 1u > room) return;
        for (uint32_t k = 0; k <= n; ++k) vm_write8(vm_far_add(text, k), vm_read8(vm_far_add(read_to, k)));
      }
      const FarPtr slot = vm_read32(table_cursor);
      vm_write32(slot, text);
      vm_write16(table_cursor, static_cast<uint16_t>(vm_off(slot) + 4u));
      vm_write16(text_cursor, static_cast<uint16_t>(vm_off(text) + n + 1u));
      vm_write16(counter, static_cast<uint16_t>(vm_read16(counter) + 1u));
    }
  });
}

uint32_t DrawIndStringInRect(uint32_t ret, uint16_t resource_id, uint16_t index, FarPtr rect, uint16_t flags,
                             uint16_t colour) {
  return fr_framed(VM_FN(DrawIndStringInRect), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawIndStringInRect);
    const FarPtr buffer = list_dialog_local(bp, kTextBuffer);
    rt_call_caller_pops(GetIndString, from, buffer, resource_id, index);
    rt_call_caller_pops(PtoCstr, from, buffer);
    rt_call_caller_pops(DrawTextInRect, from, buffer, rect, flags, colour);
  });
}
