// The message pumps: keys reach the key queue (navigation keys as digits, characters through their
// WM_CHAR), other keyboard messages are dispatched, and a menu command that the map window records
// runs in the pump after DispatchMessage has returned; a WM_QUIT ends the game with its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "gr_fixture.h"
#include "machine/vm_callthru.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr FarPtr kMapProc = 0xFF100000;
constexpr uint16_t kVkUpKey = 0x26, kVkB = 0x42;

class ShellPumpTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    VmFarCodeFn native{};
    native.window_proc = WdwMapProc;
    ASSERT_EQ(vm_register_far_code(kMapProc, kVmClassWindowProc, 10, "WdwMapProc", native), 0);
    const FarPtr wc = scratch(0xC000), name = scratch(0xC040);
    vm_write_bytes(name, "QOR", 4);
    for (uint16_t i = 0; i < 26; i += 2) vm_write16(vm_far_add(wc, i), 0);
    vm_write32(vm_far_add(wc, 2), kMapProc);
    vm_write32(vm_far_add(wc, 22), name);
    ASSERT_NE(RegisterClass(wc), 0);
    window_ = CreateWindow(name, 0, 0, 0, 0, 200, 100, 0, 0, 0x1422, 0);
    ASSERT_NE(window_, 0);
    vm_write16(gg_addr(gg::g_mapWindowPort), window_);
    gg_write16(gg::g_keyQueueCount, 0, 0);
    gg_set_word(gg::g_quitRequested, 0);
    map_standin_notes = MapStandinNotes{};
  }
  void TearDown() override {
    vm_reset_far_code();
    GrTest::TearDown();
  }
  uint16_t keyboard() {
    return static_cast<uint8_t>(call_(ProcessKeyboardMessage, VM_FN(ProcessKeyboardMessage), Dword{scratch(0xC0A0)}));
  }
  std::vector<uint16_t> queued() {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < gg_read16(gg::g_keyQueueCount); ++i) out.push_back(gg_read16(gg::g_keyQueue, i));
    return out;
  }
  uint16_t window_ = 0;
};

TEST_F(ShellPumpTest, NavigationKeysQueueDigitsAndCharactersArriveThroughTheirWmChar) {
  ASSERT_EQ(w16_queue_post(window_, kWmKeyDown, kVkUpKey, 0, 0, 0), 0);
  ASSERT_EQ(w16_queue_post_char(window_, kWmKeyDown, kVkB, 0, 'b'), 0);
  ASSERT_EQ(w16_queue_post(window_, kWmKeyUp, kVkB, 0, 0, 0), 0);
  EXPECT_EQ(keyboard(), 1);
  EXPECT_EQ(queued(), (std::vector<uint16_t>{'8'}));
  EXPECT_EQ(keyboard(), 1) << "b's key-down";
  EXPECT_EQ(queued(), (std::vector<uint16_t>{'8'})) << "a character key waits for its WM_CHAR";
  EXPECT_TRUE(map_standin_notes.map_proc_messages.empty()) << "key-downs are not dispatched";
  EXPECT_EQ(keyboard(), 1) << "b's WM_CHAR";
  EXPECT_EQ(queued(), (std::vector<uint16_t>{'8', 'b'}));
  EXPECT_EQ(keyboard(), 1) << "the key-up";
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kWmKeyUp}));
  EXPECT_EQ(keyboard(), 0) << "nothing left";
}

TEST_F(ShellPumpTest, AMenuCommandRunsAfterDispatchReturns) {
  ASSERT_EQ(w16_queue_post(window_, kW16WmCommand, 201, 0, 0, 0), 0);
  EXPECT_EQ(call_(PumpOneMessage, VM_FN(PumpOneMessage)), 1u);
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kW16WmCommand}));
  EXPECT_EQ(map_standin_notes.menu_commands, (std::vector<uint16_t>{201}));
  EXPECT_EQ(map_standin_notes.commands_in_map_proc, 0u);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 1) << "the command stays recorded until the next pump";

  // The next pump clears it first, so an idle pump runs nothing again.
  EXPECT_EQ(call_(PumpOneMessage, VM_FN(PumpOneMessage)), 1u);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 0);
  EXPECT_EQ(map_standin_notes.menu_commands.size(), 1u);

  // The end-game command asks for no shutdown from the pump (only a quit of 1 does).
  ASSERT_EQ(w16_queue_post(window_, kW16WmCommand, 114, 0, 0, 0), 0);
  call_(PumpOneMessage, VM_FN(PumpOneMessage));
  EXPECT_EQ(gg_word(gg::g_quitRequested), 2);
  EXPECT_EQ(queued(), (std::vector<uint16_t>{369}));
}

TEST_F(ShellPumpTest, TheShimAnswersOneWithOrWithoutAMessage) {
  EXPECT_EQ(static_cast<uint8_t>(call_(GetNextEventShim, VM_FN(GetNextEventShim), w(7), w(8), w(9))), 1);
  ASSERT_EQ(w16_queue_post(window_, kWmKeyUp, 1, 0, 0, 0), 0);
  EXPECT_EQ(static_cast<uint8_t>(call_(GetNextEventShim, VM_FN(GetNextEventShim), w(7), w(8), w(9))), 1);
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kWmKeyUp}));
}

TEST_F(ShellPumpTest, AQuitEndsTheProcessWithItsCode) {
  PostQuitMessage(3);
  int32_t code = -1;
  try {
    call_(PumpOneMessage, VM_FN(PumpOneMessage));
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 3);
  // ShutdownGame destroys the map window, whose procedure sees that; the quit itself is not dispatched.
  const std::vector<uint16_t>& seen = map_standin_notes.map_proc_messages;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kWmQuit), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), kWmDestroy), 0);
}

}  // namespace
