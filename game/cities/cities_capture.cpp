// Code segment 1038: the city text and input utilities. The 16-bit AppendCityName appends without a
// length check and a damaged saved game's name cell may lack its NUL; here every append is bounded
// by the message's 1,024 bytes and a name by its 32-byte cell.
#include "game/cities/cities_capture.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_texts.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;

constexpr uint16_t kCityCursor = 129;
constexpr uint16_t kPmRemove = 1;
// WaitForKeyOrClick's call of FlushInputEvents, which the presentations watch.
constexpr uint32_t kFlushCallReturn = 0x10380C3D;
constexpr uint16_t kClickBits = 0x0FFF;  // the click position is kept to 12 bits

FarPtr message() { return gg_addr(gg::g_messageText); }

uint16_t bounded_length(FarPtr p, uint16_t max) {
  uint16_t n = 0;
  while (n < max && vm_read8(vm_far_add(p, n)) != 0) ++n;
  return n;
}

// A pixel of the dialog in the game's logical units.
uint16_t logical(uint16_t pixel) {
  return static_cast<uint16_t>(s16(static_cast<uint16_t>(s16(pixel) * 5)) / 8) & kClickBits;
}

}  // namespace

FarPtr append_message_text(FarPtr text, uint16_t limit) {
  const uint16_t used = bounded_length(message(), kMessageTextLimit);
  const FarPtr end = vm_far_add(message(), used);
  const uint16_t room = static_cast<uint16_t>(kMessageTextLimit - used);
  const uint16_t n = bounded_length(text, limit < room ? limit : room);
  vm_copy_far(end, text, n);
  vm_write8(vm_far_add(end, n), 0);
  return end;
}

FarPtr set_message_text(FarPtr text, uint16_t limit) {
  vm_write8(message(), 0);
  return append_message_text(text, limit);
}

uint32_t AppendCityName(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(AppendCityName), ret, [&](uint16_t) {
    if (s16(city) == -1) return rt_set_dx_ax(append_message_text(gg_addr(gg::g_strNoCity)));
    const FarPtr name = gg_addr(gg::g_cityNames, city_record(city).name_index());
    return rt_set_dx_ax(append_message_text(name, kCityNameLimit));
  });
}

uint32_t WaitForKeyOrClick(uint32_t ret) {
  return fr_framed(VM_FN(WaitForKeyOrClick), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(WaitForKeyOrClick);
    rt_call_caller_pops(SetGameCursor, from, kCityCursor);
    rt_call_caller_pops(FlushInputEvents, kFlushCallReturn);
    const FarPtr msg = gg_addr(gg::g_msg);
    for (;;) {
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) continue;
      const uint16_t message = gg_read16(gg::g_msgMessage);
      if (message == kWmChar) return rt_set_ax(gg_read16(gg::g_msgWParam));
      if (message == kWmLButtonDown) {
        const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
        if (dialog != 0 && vm_read16(msg) == vm_read16(dialog)) {
          const uint32_t lparam = gg_read32(gg::g_msgLParam);
          gg_set_word(gg::g_mouseClickButton, 1);
          gg_set_word(gg::g_clickX, logical(static_cast<uint16_t>(lparam)));
          gg_set_word(gg::g_clickY, logical(static_cast<uint16_t>(lparam >> 16)));
        }
        return rt_set_ax(1);
      }
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  });
}
