// Code segment 10F0: PromptCityName, RunTextEntryDialog and NameDialogWndProc.
#include "game/map/map_name_dialog.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menuz.h"
#include "game/shell/shell_frames.h"
#include "game/shell/shell_gr_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Lets the player edit a proposed text in a dialog and hands the result back through
// g_messageText. PromptCityName puts a proposal there, and RunTextEntryDialog shows it and takes
// messages until a command ends it. While the dialog is open, NameDialogWndProc replaces its
// window procedure and leaves each command's id in g_nameDlgCommandId, which the loop tests after
// a message. That word is cleared on the way out, because a 101 left in it would end the next
// dialog at its first message.
constexpr FarPtr kProcAddress = 0x10F00266;
// The calls the presentations watch, by their return addresses.
constexpr uint32_t kEntryDialogReturn = 0x10F0002A, kNameDialogOpenReturn = 0x10F00083;

constexpr uint16_t kTemplate = 137, kOpenFlags = 0x61;  // centred and shown
constexpr uint16_t kAccept = 101, kCancel = 102, kFieldItem = 103, kPromptItem = 104;
constexpr uint16_t kPromptList = 151, kCityPrompt = 1, kCityNameChars = 31;
constexpr uint16_t kFieldFont = 17;
// Lies past the 31 characters a city name may have, so a selection from 0 to here covers the whole
// name.
constexpr uint16_t kSelectAllLast = 999;
constexpr uint16_t kNameDialogPmRemove = 1;
constexpr uint16_t kEnter = 13, kEscape = 27;
constexpr uint16_t kBeepStandard = 0xFFFF;
constexpr uint32_t kMessageBytes = 1024;

// RunTextEntryDialog's frame, offsets below BP.
constexpr uint16_t kPortVariable = 4, kNameDialogPreviousProc = 8, kNameDialogInstance = 12;
// NameDialogWndProc's frame.
constexpr uint16_t kNameDialogPaint = 32, kKeptBrush = 34;
constexpr uint32_t kNameDialogPaintRect = 4;

// The locals live on the emulated stack because the routines called here take far pointers to
// them.
FarPtr name_dialog_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }

}  // namespace

uint32_t PromptCityName(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(PromptCityName), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PromptCityName);
    // Empties the shared buffer first, so that no earlier message can stand before the proposal.
    vm_write8(gg_addr(gg::g_messageText), 0);
    rt_call_caller_pops(AppendCityName, from, city);
    const auto r = static_cast<uint16_t>(rt_call_caller_pops(RunTextEntryDialog, kEntryDialogReturn, kCityPrompt, kCityNameChars));
    // Also true when the dialog could not be opened: the buffer then still holds the proposal, and
    // the city gets that name. A typed name has at most 31 characters plus its zero.
    if (r != 0)
      rt16::rt_call_strcpy(from, gg_addr(gg::g_cityNames, city_record(city).name_index()), gg_addr(gg::g_messageText));
    return rt_set_ax(r);
  });
}

uint32_t RunTextEntryDialog(uint32_t ret, uint16_t prompt, uint16_t max_length) {
  return fr_framed(VM_FN(RunTextEntryDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RunTextEntryDialog);
    const FarPtr variable = name_dialog_local(bp, kPortVariable);
    const auto failed = static_cast<uint8_t>(rt_call_caller_pops(GR_DialogOpen, kNameDialogOpenReturn, kTemplate, kOpenFlags, variable));
    // The caller takes the proposal as accepted when no dialog could be made.
    if (failed != 0) return rt_set_ax(failed);
    const FarPtr port = vm_read32(variable);
    const auto dialog = static_cast<uint16_t>(vm_read16(port));
    const FarPtr text = gg_addr(gg::g_messageText);
    rt_call_caller_pops(SetDialogItemText, from, port, kPromptItem, kPromptList, prompt, FarPtr{0});
    // List 0 and string 0 go with a direct text pointer; the prompt above passes a list and string
    // number with a null pointer instead.
    rt_call_caller_pops(SetDialogItemText, from, port, kFieldItem, uint16_t{0}, uint16_t{0}, text);
    SetFocus(GetDlgItem(dialog, kFieldItem));
    SendMessage(GetDlgItem(dialog, kFieldItem), kWmSetFont, gg_read16(gg::g_qorFonts, kFieldFont), 0);
    rt_call_caller_pops(SelIText, from, port, kFieldItem, uint16_t{0}, kSelectAllLast);
    const FarPtr instance = MakeProcInstance(kProcAddress, gg_word(gg::g_hInstance));
    vm_write32(name_dialog_local(bp, kNameDialogInstance), instance);
    // SetWindowLong returns the procedure it replaces, which is kept in the frame to be put back
    // after the loop.
    vm_write32(name_dialog_local(bp, kNameDialogPreviousProc), static_cast<uint32_t>(SetWindowLong(dialog, kGwlWndProc, static_cast<int32_t>(instance))));

    const FarPtr msg = gg_addr(gg::g_msg);
    for (;;) {
      if (PeekMessage(msg, dialog, 0, 0, kNameDialogPmRemove) == 0) continue;
      // IsDialogMessage also dispatches the message, so the loop has no dispatch of its own.
      IsDialogMessage(dialog, msg);
      if (gg_word(gg::g_msgMessage) == kWmChar) {
        const uint16_t key = gg_word(gg::g_msgWParam);
        if (key == kEnter || key == kEscape) {
          // SendMessage returns after NameDialogWndProc has stored the id. The loop then peeks
          // again, so the id is acted on after the next message, such as the key's release.
          SendMessage(dialog, kW16WmCommand, key == kEnter ? kAccept : kCancel, 0);
          continue;
        }
      }
      const uint16_t command = gg_word(gg::g_nameDlgCommandId);
      if (command == kAccept) {
        rt_call_caller_pops(GetDialogItemText, from, port, kFieldItem, text);
        // With max_length 31 the zero lands at offset 31 and keeps characters 0 to 30. A negative
        // length, or one of 1024 or more, cuts nothing.
        if (s16(max_length) >= 0 && max_length < kMessageBytes) vm_write8(vm_far_add(text, max_length), 0);
        if (vm_read8(text) != 0) break;
        MessageBeep(kBeepStandard);
        // Without this the stale 101 would beep again at every following message.
        gg_set_word(gg::g_nameDlgCommandId, 0);
      } else if (command == kCancel) {
        vm_write8(text, 0);
        break;
      }
    }

    // The old procedure goes back before the instance thunk is freed, as the window would
    // otherwise still point at it.
    SetWindowLong(dialog, kGwlWndProc, static_cast<int32_t>(vm_read32(name_dialog_local(bp, kNameDialogPreviousProc))));
    FreeProcInstance(vm_read32(name_dialog_local(bp, kNameDialogInstance)));
    rt_call_caller_pops(GR_DialogClose, from, port);
    const uint16_t result = gg_word(gg::g_nameDlgCommandId) == kAccept ? 1 : 0;
    gg_set_word(gg::g_nameDlgCommandId, 0);
    return rt_set_ax(result);
  });
}

uint32_t NameDialogWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(NameDialogWndProc), ret, [&](uint16_t bp) -> uint32_t {
    switch (msg) {
      case kWmPaint: {
        const FarPtr paint = name_dialog_local(bp, kNameDialogPaint);
        const uint16_t dc = map_begin_dialog_paint(window, paint);
        const uint16_t brush = gg_word(gg::g_hGrayBrush);
        vm_write16(name_dialog_local(bp, kKeptBrush), SelectObject(dc, brush));
        FillRect(dc, vm_far_add(paint, kNameDialogPaintRect), brush);
        SelectObject(dc, static_cast<uint16_t>(vm_read16(name_dialog_local(bp, kKeptBrush))));
        EndPaint(window, paint);
        return rt_set_dx_ax(0);
      }
      case kWmCtlColor:
        return rt_set_dx_ax(map_colour_dialog_control(wparam));
      case kW16WmCommand:
        // For WM_COMMAND wparam is the control's id, so the edit field's notifications store 103
        // here, which the loop passes over.
        gg_set_word(gg::g_nameDlgCommandId, wparam);
        return rt_set_dx_ax(0);
      default: return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
    }
  });
}

void map_install_name_dialog_proc() { game_routines.window_procs[kGameNameDialogWndProc] = NameDialogWndProc; }
