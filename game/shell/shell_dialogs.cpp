// Code segment 1098: SetCurrentPort and ShowErrorMessage of the GR dialogs.
#include "game/shell/shell_dialogs.h"

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kMbIconHand = 0x10, kMbIconQuestion = 0x20, kMbIconExclamation = 0x30;
constexpr uint16_t kCaptionBytes = 10;  // the caption's copy on the frame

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
