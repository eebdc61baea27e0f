// Code segment 11E8: start-up and low-resources checks, the start-up tables, the tick wait and the
// key test.
#include "game/map/map_startup.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_string.h"
#include "machine/runtime/rt_time.h"
#include "machine/vm_frame.h"

using game_words::u16;

namespace {

// Each limit is the lowest reading that still passes, because the tests below compare with >= at
// start-up and with < for the warnings. A reading of exactly 2,500,000 bytes and 35 per cent
// starts the game, and exactly 10 per cent brings no warning.
constexpr uint32_t kStartupMinBytes = 2'500'000;
constexpr uint16_t kStartupMinPercent = 35;
constexpr uint32_t kWarnBytes = 1'000'000, kFinalWarnBytes = 300'000;
constexpr int16_t kWarnPercent = 10, kFinalWarnPercent = 8;
constexpr uint16_t kStopOk = 0x10, kExclamationOk = 0x30;
constexpr uint16_t kSystem = 0, kGdi = 1, kUser = 2;
constexpr uint32_t kScreenBufferBytes = 64000;
constexpr uint16_t kPmRemove = 1;
constexpr uint16_t kNameBytes = 32;
constexpr uint8_t kEgaColours[16] = {0, 4, 2, 6, 1, 5, 3, 7, 248, 252, 250, 254, 249, 253, 251, 255};

uint16_t map_window() { return static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))); }

// strcpy of an indexed string into its name slot, cut to the slot.
void copy_name(uint32_t from, const GameGlobal& table, uint32_t i, uint16_t list) {
  // Entry i starts i * 32 bytes into the table, so entry 3 fills bytes 96 to 127.
  const FarPtr slot = gg_byte_addr(table, i * kNameBytes);
  const auto text = static_cast<FarPtr>(rt_call_caller_pops(GetIndCString, from, list, u16(i)));
  // strncpy writes no terminator when the text has 31 characters or more, so the slot's last byte
  // is set to zero afterwards.
  rt16::rt_call_strncpy(from, slot, text, kNameBytes - 1);
  vm_write8(vm_far_add(slot, kNameBytes - 1), 0);
}

}  // namespace

// All four readings go into globals before the test, which reads them back from there. The user
// percentage is recorded but takes no part in the decision.
uint32_t CheckStartupResources(uint32_t ret) {
  return fr_framed(VM_FN(CheckStartupResources), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(CheckStartupResources);
    gg_write32(gg::g_startupFreeGlobalMem, 0, map_resource_meters.free_space(0));
    gg_set_word(gg::g_startupFreeGdiPct, map_resource_meters.free_resources(kGdi));
    gg_set_word(gg::g_startupFreeSysPct, map_resource_meters.free_resources(kSystem));
    gg_set_word(gg::g_startupFreeUserPct, map_resource_meters.free_resources(kUser));
    if (gg_read32(gg::g_startupFreeGlobalMem) >= kStartupMinBytes && gg_word(gg::g_startupFreeGdiPct) >= kStartupMinPercent &&
        gg_word(gg::g_startupFreeSysPct) >= kStartupMinPercent)
      return;
    MessageBox(map_window(), gg_addr(gg::g_strStartupRefusal), gg_addr(gg::g_strStartupRefusalCaption), kStopOk);
    rt_call_caller_pops(rt16::exit, from, uint16_t{1});
  });
}

// Two flags carry the progress from call to call: the first warning must have been shown before
// the second can be.
uint32_t CheckLowResourcesWarning(uint32_t ret) {
  return fr_framed(VM_FN(CheckLowResourcesWarning), ret, [](uint16_t) {
    const uint32_t m = map_resource_meters.free_space(0);
    const auto g = static_cast<int16_t>(map_resource_meters.free_resources(kGdi));
    const auto s = static_cast<int16_t>(map_resource_meters.free_resources(kSystem));
    // Any one low reading is enough. With 250,000 bytes free at the first call both limits are
    // passed, yet only this warning appears, and the return leaves the final one to the next call.
    // A third call shows nothing.
    if ((m < kWarnBytes || g < kWarnPercent || s < kWarnPercent) && gg_word(gg::g_lowMemWarningShown) == 0) {
      MessageBox(map_window(), gg_addr(gg::g_strLowMemWarning), gg_addr(gg::g_strLowMemWarningCaption), kExclamationOk);
      gg_set_word(gg::g_lowMemWarningShown, 1);
      return;
    }
    if ((m < kFinalWarnBytes || g < kFinalWarnPercent || s < kFinalWarnPercent) && gg_word(gg::g_lowMemWarningShown) == 1 &&
        gg_word(gg::g_lowMemFinalWarningShown) == 0) {
      MessageBox(map_window(), gg_addr(gg::g_strLowMemFinalWarning), gg_addr(gg::g_strLowMemFinalWarningCaption), kStopOk);
      gg_set_word(gg::g_lowMemFinalWarningShown, 1);
    }
  });
}

uint32_t InitGraphicsAndNameTables(uint32_t ret) {
  return fr_framed(VM_FN(InitGraphicsAndNameTables), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(InitGraphicsAndNameTables);
    for (uint32_t i = 0; i < 16; ++i) gg_write8(gg::g_egaToSystemColor, i, kEgaColours[i]);
    gg_set_word(gg::g_scratchShape32, rt_call_caller_pops(TileNew, from, uint16_t{32}, uint16_t{32}, uint16_t{0}));
    gg_write32(gg::g_lpScreenBuffer, 0, rt_call_caller_pops(NewPtr, from, kScreenBufferBytes));
    rt_call_caller_pops(SeedRandomFromClock, from);
    // time gives 32 bits and srand takes a word, so only the low 16 bits become the seed.
    rt_call_caller_pops(rt16::srand, from, static_cast<uint16_t>(rt_call_caller_pops(rt16::time, from, FarPtr{0})));
    // The index counts from 0 both in the string list and in the table, so string i of a list
    // always lands in slot i.
    for (uint32_t i = 0; i < 8; ++i) {
      copy_name(from, gg::g_qorAdjectives, i, 143);
      copy_name(from, gg::g_qorPluralNames, i, 144);
      copy_name(from, gg::g_leaderNames, i, 145);
    }
    for (uint32_t i = 0; i < 13; ++i) copy_name(from, gg::g_leaderTitles, i, 146);
    // 256 slots of 32 bytes take 8,192 bytes of g_cityNames.
    for (uint32_t i = 0; i < 256; ++i) copy_name(from, gg::g_cityNames, i, 135);
  });
}

// A wait of 0 ticks returns at once without taking any message.
uint32_t DelayTimerTicks(uint32_t ret, uint16_t ticks) {
  return fr_framed(VM_FN(DelayTimerTicks), ret, [&](uint16_t) {
    const FarPtr msg = gg_addr(gg::g_msg);
    gg_set_word(gg::g_delayTicks, ticks);
    // The counter is read afresh on each round, because it changes while messages are dispatched
    // inside the loop.
    while (gg_word(gg::g_delayTicks) != 0) {
      // An empty queue only leads back to the counter test; the zero window and range arguments
      // let messages of every kind through.
      if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) continue;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  });
}

uint32_t IsKeyPending(uint32_t ret) {
  return fr_framed(VM_FN(IsKeyPending), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(IsKeyPending);
    // The message record lies at the bottom of this routine's own stack frame.
    const FarPtr msg = vm_stack_ptr(u16(bp - VM_FN(IsKeyPending)->local_bytes));
    // The body is empty because the call does the work: it is repeated until it answers 0.
    while (static_cast<uint16_t>(rt_call_caller_pops(ProcessKeyboardMessage, from, msg)) != 0) {
    }
    // Only AL is set, and AH keeps what it held before, so a caller must test the low byte of the
    // result.
    vm_set_al(gg_word(gg::g_keyQueueCount) != 0 ? 1 : 0);
    return vm_regs.ax;
  });
}

uint32_t EmptyStub_11E8_0296(uint32_t ret) { return fr_framed(VM_FN(EmptyStub_11E8_0296), ret, [](uint16_t) {}); }
