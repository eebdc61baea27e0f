// Code segment 1108: world creation's start and the click poll. The Earth always gets the middle
// parameters, whatever the customise dialog left.
#include "game/world/world_customize.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_smmap_standin.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_standins.h"
#include "game/world/world_generate.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint32_t kGenerateReturn = 0x11080216;
constexpr uint16_t kWaitCursor = 132, kStopSound = 1;
constexpr uint16_t kNewWorld = 0, kEarth = 2, kCustomWorld = 3;
constexpr uint16_t kSavedPort = 4, kEvent = 20;  // below bp

void middle_parameters() {
  for (uint32_t p = 0; p < gg::g_worldParams.count; ++p) gg_write16(gg::g_worldParams, p, 1);
}

uint16_t window_of(const GameGlobal& port) { return static_cast<uint16_t>(vm_read16(gg_addr(port))); }

}  // namespace

uint32_t BeginWorldCreation(uint32_t ret) {
  return fr_framed(VM_FN(BeginWorldCreation), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BeginWorldCreation);
    rt_call_caller_pops(SetGameCursor, from, kWaitCursor);
    rt_call_caller_pops(PlaySoundEffect, from, kStopSound, kStopSound);
    switch (gg_word(gg::g_mainMenuChoice)) {
      case kNewWorld:
        middle_parameters();
        rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{0});
        break;
      case kEarth:
        middle_parameters();
        rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{1});
        break;
      case kCustomWorld: rt_call_caller_pops(GenerateWorldMap, kGenerateReturn, uint16_t{0}); break;
      default: break;
    }
    return rt_set_ax(1);
  });
}

uint32_t PollMouseClick(uint32_t ret) {
  return fr_framed(VM_FN(PollMouseClick), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PollMouseClick);
    const FarPtr saved = vm_stack_ptr(u16(bp - kSavedPort)), event = vm_stack_ptr(u16(bp - kEvent));
    rt_call_caller_pops(GetPort, from, saved);
    rt_call_caller_pops(GetNextEventShim, from, u16(event & 0xFFFFu), u16(event >> 16), uint16_t{0});
    gg_set_word(gg::g_clickX, 0);
    gg_set_word(gg::g_clickY, 0);
    uint16_t button = gg_word(gg::g_mouseButtonDown) != 0 ? 1 : gg_word(gg::g_rightButtonDown) != 0 ? 2 : 0;
    gg_set_word(gg::g_mouseClickButton, button);
    const uint16_t under = gg_word(gg::g_mouseHwnd);
    if (button != 0 && under != 0) {
      const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
      if (under == window_of(gg::g_mapWindowPort)) {
        gg_set_word(gg::g_clickX, gg_word(gg::g_mouseX));
        gg_set_word(gg::g_clickY, gg_word(gg::g_mouseY));
      } else if (under == window_of(gg::g_statusWindowPort)) {
        gg_set_word(gg::g_mouseClickButton, 0);
      } else if (under == window_of(gg::g_worldMapWindowPort)) {
        rt_call_caller_pops(CenterMapOnSmMapClick, from, gg_addr(gg::g_worldMapWindowPort), gg_word(gg::g_mouseX),
                            gg_word(gg::g_mouseY));
        rt_call_caller_pops(FlushInputEvents, from);
        gg_set_word(gg::g_mouseClickButton, 0);
      } else if (dialog != 0 && under == vm_read16(dialog)) {
        gg_set_word(gg::g_clickX, u16(s16(u16(s16(gg_word(gg::g_mouseX)) * 10)) / 16));
        gg_set_word(gg::g_clickY, u16(s16(u16(s16(gg_word(gg::g_mouseY)) * 10)) / 16));
      }
    }
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(saved));
  });
}

uint32_t TransitionStub_1108_01A9(uint32_t ret, uint16_t, uint16_t b) {
  return fr_framed(VM_FN(TransitionStub_1108_01A9), ret, [&](uint16_t) { return rt_set_ax(b); });
}
