// Code segment 1098: SetCurrentPort and ShowErrorMessage of the GR dialogs, and the message pumps.
#include "game/shell/shell_dialogs.h"

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menu_bar.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_main.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kMbIconHand = 0x10, kMbIconQuestion = 0x20, kMbIconExclamation = 0x30;
constexpr uint16_t kCaptionBytes = 10;  // the caption's copy on the frame
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kFirstKeyMessage = 0x0100, kLastKeyMessage = 0x0108;
constexpr uint16_t kMsgMessage = 2, kMsgWParam = 4;  // MSG fields

uint16_t map_window() { return static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))); }

// A pending menu command runs now that the message that set it has been handled; a quit that it
// confirms ends the game here.
void run_pending_command(uint32_t from) {
  if (gg_word(gg::g_pendingCommand) == 0) return;
  rt_call_caller_pops(HandleMenuCommand, from, gg_word(gg::g_pendingCommandId),
                      gg_read32(gg::g_pendingCommandLParam, 0));
  if (gg_word(gg::g_quitRequested) == 1) rt_call_caller_pops(ShutdownGame, from);
}

}  // namespace

uint32_t SetCurrentPort(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(SetCurrentPort), ret,
                   [&](uint16_t) { rt_call_caller_pops(SetPort, VM_FROM(SetCurrentPort), port); });
}

uint32_t ShowErrorMessage(uint32_t ret, uint32_t code, FarPtr text) {
  return fr_framed(VM_FN(ShowErrorMessage), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowErrorMessage);
    uint16_t flags = 0;
    FarPtr shown = text;
    switch (vm_read8(text)) {
      case '!': flags = kMbIconExclamation; break;
      case '*': flags = kMbIconHand; break;
      case '?': flags = kMbIconQuestion; break;
      default: break;
    }
    if (flags != 0) shown = vm_far_add(text, 1);
    const FarPtr caption = vm_stack_ptr(static_cast<uint16_t>(bp - kCaptionBytes));
    rt16::rt_call_strcpy(from, caption, gg_addr(gg::g_szQorErrorCaption));
    const uint16_t owner = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
    return rt_set_ax(static_cast<uint16_t>(MessageBox(owner, shown, caption, flags)));
  });
}

uint32_t ProcessKeyboardMessage(uint32_t ret, FarPtr msg) {
  return fr_framed(VM_FN(ProcessKeyboardMessage), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessKeyboardMessage);
    if (PeekMessage(msg, 0, kFirstKeyMessage, kLastKeyMessage, kPmRemove) == 0) return rt_set_ax(0);
    const uint16_t window = map_window();
    if (window != 0 && TranslateAccelerator(window, gg_word(gg::g_hAccel), msg) != 0) {
      run_pending_command(from);
      return rt_set_ax(0);
    }
    const uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, kMsgMessage)));
    const uint16_t wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, kMsgWParam)));
    if (TranslateMessage(msg) != 0) {
      if (message == kWmKeyDown) {
        rt_call_caller_pops(TranslateNavKeyToDigit, from, wparam);
        const uint16_t key = static_cast<uint8_t>(vm_regs.ax);
        if (key != 0) rt_call_caller_pops(EnqueueKey, from, key);
      } else {
        DispatchMessage(msg);
      }
    } else if (message == kWmChar) {
      rt_call_caller_pops(EnqueueKey, from, wparam);
    } else {
      DispatchMessage(msg);
    }
    return rt_set_ax(1);
  });
}

uint32_t PumpOneMessage(uint32_t ret) {
  return fr_framed(VM_FN(PumpOneMessage), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PumpOneMessage);
    gg_set_word(gg::g_pendingCommand, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    if (PeekMessage(msg, 0, 0, 0, kPmRemove) != 0) {
      const uint16_t window = map_window();
      if (window == 0 || TranslateAccelerator(window, gg_word(gg::g_hAccel), msg) == 0) {
        if (gg_word(gg::g_msgMessage) == kWmQuit) rt_call_caller_pops(ShutdownGame, from);
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
    }
    run_pending_command(from);
    return rt_set_ax(1);
  });
}

uint32_t GetNextEventShim(uint32_t ret, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(GetNextEventShim), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(GetNextEventShim);
    const auto answer = static_cast<uint8_t>(rt_call_caller_pops(PumpOneMessage, from));
    vm_set_al(answer);
    return vm_regs.ax;
  });
}
