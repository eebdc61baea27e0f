// Code segment 1220: RunTextInputDialog and TextInputSubclassWndProc.
#include "game/map/map_text_input.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr FarPtr kSubclassAddress = 0x12201936;
constexpr uint16_t kMaxChoices = 24;
constexpr uint16_t kOkItem = 101, kSecondItem = 102, kPromptId = 400, kFieldId = 450;
// Both styles make visible child windows; the field's adds a border and a tab stop.
constexpr uint32_t kPromptStyle = 0x50000000, kFieldStyle = 0x50810000;
constexpr uint16_t kFieldFont = 17, kSelectAllLast = 999;
constexpr uint16_t kTextInputPmRemove = 1, kReturnKey = 13;
constexpr int16_t kLightGrayBrush = 1;
// Counts the terminating zero, so GetWindowText delivers at most 63 characters.
constexpr int16_t kTextBytes = 64;

// RunTextInputDialog's frame, offsets below BP.
constexpr uint16_t kPreviousProc = 4, kInstance = 8;
// TextInputSubclassWndProc's.
constexpr uint16_t kPaint = 32;

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Splits a packed corner: 0x00140064 gives 100 from the low word (left) and 20 from the high word
// (top).
int16_t low(uint32_t v) { return s16(v & 0xFFFFu); }
int16_t high(uint32_t v) { return s16(v >> 16); }

// Slot 0 holds the field's window. Zero means there is no field, which the procedure uses to
// recognise a repeated command.
uint16_t field() { return gg_read16(gg::g_menuItemWindows, 0); }

void destroy_windows() {
  DestroyWindow(field());
  gg_write16(gg::g_menuItemWindows, 0, 0);
  if (gg_word(gg::g_dialogTitleStatic) != 0) {
    DestroyWindow(gg_word(gg::g_dialogTitleStatic));
    gg_set_word(gg::g_dialogTitleStatic, 0);
  }
}

}  // namespace

// Runs modally: the window gets TextInputSubclassWndProc for the duration, the loop pumps
// messages, and the procedure reports the end through g_menuDialogResult. The two child windows
// are destroyed by the procedure, not here.
uint32_t RunTextInputDialog(uint32_t ret, FarPtr port, FarPtr prompt, FarPtr text, uint32_t prompt_left_top,
                            uint32_t prompt_right_bottom, uint32_t field_left_top, uint32_t field_right_bottom,
                            FarPtr backdrop) {
  return fr_framed(VM_FN(RunTextInputDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RunTextInputDialog);
    const auto window = static_cast<uint16_t>(vm_read16(port));
    const uint16_t instance_of = gg_word(gg::g_hInstance);
    gg_write32(gg::g_dialogBackdropPort, 0, backdrop);
    const FarPtr instance = MakeProcInstance(kSubclassAddress, instance_of);
    vm_write32(local(bp, kInstance), instance);
    // The old procedure and the instance thunk are kept in the frame, since both are needed again
    // after the loop.
    vm_write32(local(bp, kPreviousProc), static_cast<uint32_t>(SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(instance))));
    // Cleared before the windows are made, so a command arriving in between finds no field and
    // changes nothing.
    for (uint32_t j = 0; j < kMaxChoices; ++j) gg_write16(gg::g_menuItemWindows, j, 0);
    gg_set_word(gg::g_dialogTitleStatic, 0);
    if (prompt != 0)
      gg_set_word(gg::g_dialogTitleStatic,
                  CreateWindow(gg_addr(gg::g_strTextInputPromptClass), prompt, kPromptStyle, low(prompt_left_top),
                               high(prompt_left_top), s16(low(prompt_right_bottom) - low(prompt_left_top)),
                               s16(high(prompt_right_bottom) - high(prompt_left_top)), window, kPromptId, instance_of, 0));
    gg_write16(gg::g_menuItemWindows, 0,
               CreateWindow(gg_addr(gg::g_strTextInputFieldClass), text, kFieldStyle, low(field_left_top),
                            high(field_left_top), s16(low(field_right_bottom) - low(field_left_top)),
                            s16(high(field_right_bottom) - high(field_left_top)), window, kFieldId, instance_of, 0));
    SetFocus(field());
    // The end position lies far beyond the 63 characters that can be read back, so the whole
    // initial text is selected.
    rt_call_caller_pops(SelIText, from, port, kFieldId, uint16_t{0}, kSelectAllLast);
    SendMessage(GetDlgItem(window, kFieldId), kWmSetFont, gg_read16(gg::g_qorFonts, kFieldFont), 0);
    InvalidateRect(window, 0, 1);
    // Must be zero before the loop, or a result left from an earlier dialog would end it at the
    // first message.
    gg_set_word(gg::g_menuDialogResult, 0);

    // Return is looked for in the last message taken, also in passes that took none: the command
    // is sent again until the next message ends the loop.
    const FarPtr msg = gg_addr(gg::g_msg);
    for (;;) {
      // PeekMessage does not wait, so the loop keeps turning while the queue is empty. The result
      // is tested only after a message has been taken, and the message that ends the loop is
      // removed without being dispatched.
      if (PeekMessage(msg, 0, 0, 0, kTextInputPmRemove) != 0) {
        if (gg_word(gg::g_menuDialogResult) != 0) break;
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
      if (gg_word(gg::g_msgMessage) == kWmChar && gg_word(gg::g_msgWParam) == kReturnKey)
        SendMessage(window, kW16WmCommand, kOkItem, 0);
    }

    // The old procedure goes back before the thunk is freed; otherwise the next message to the
    // window would call through a freed address.
    SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(vm_read32(local(bp, kPreviousProc))));
    FreeProcInstance(vm_read32(local(bp, kInstance)));
    const uint16_t result = gg_word(gg::g_menuDialogResult);
    // The buffer was filled by the procedure before the field was destroyed. The caller's text
    // needs room for 64 bytes.
    if (result == 1) rt16::rt_call_strcpy(from, text, gg_addr(gg::g_textInputBuffer));
    return rt_set_ax(result);
  });
}

// Messages it does not handle go to DefDlgProc, not to the procedure that was replaced.
uint32_t TextInputSubclassWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(TextInputSubclassWndProc), ret, [&](uint16_t bp) -> uint32_t {
    switch (msg) {
      case kWmPaint: {
        const FarPtr paint = local(bp, kPaint);
        const uint16_t dc = map_begin_dialog_paint(window, paint);
        map_paint_dialog_background(dc, paint, GetStockObject(kLightGrayBrush));
        EndPaint(window, paint);
        return rt_set_dx_ax(0);
      }
      // Nothing is erased here, because the paint case draws the background itself.
      case kWmEraseBkgnd: return rt_set_dx_ax(0);
      case kWmCtlColor:
        return rt_set_dx_ax(map_colour_dialog_control(wparam));
      case kW16WmCommand:
        if (wparam == kOkItem || wparam == kSecondItem) {
          // Return keeps sending 101 until the loop ends; once the field is gone there is nothing
          // to read, and reading it again would lose the typed text.
          if (field() == 0) return rt_set_dx_ax(1);
          // Must come before destroy_windows, since the text lives in the field's window until
          // then. Item 102 skips it and leaves the buffer alone.
          if (wparam == kOkItem) GetWindowText(field(), gg_addr(gg::g_textInputBuffer), kTextBytes);
          destroy_windows();
          // Both values are nonzero, which is what ends the loop; 0xFFFF is -1 to a caller reading
          // AX as signed.
          gg_set_word(gg::g_menuDialogResult, wparam == kOkItem ? 1 : 0xFFFF);
          return rt_set_dx_ax(1);
        }
        return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
      default: return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
    }
  });
}

void map_install_text_input_proc() {
  game_routines.window_procs[kGameTextInputSubclassWndProc] = TextInputSubclassWndProc;
}
