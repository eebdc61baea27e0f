// The message pumps: keys reach the key queue (navigation keys as digits, characters through their
// WM_CHAR), other keyboard messages are dispatched, and a menu command that the map window records
// (posted, chosen with the mouse or sent by an accelerator) runs in the pump after DispatchMessage or
// TranslateAccelerator has returned; a WM_QUIT ends the game with its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "gr_fixture.h"
#include "machine/vm_callthru.h"
#include "support/host_input_double.h"
#include "support/ne_current_module.h"
#include "support/ne_user_resources.h"
#include "support/ne_writer.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr uint16_t kVkUpKey = 0x26, kVkB = 0x42, kVkF5 = 0x74, kVkF6 = 0x75;
constexpr uint16_t kInstance = 0x1422;
constexpr uint8_t kFVirtKey = 0x01;

class ShellPumpTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    const FarPtr name = register_map_window_class();
    window_ = CreateWindow(name, 0, 0, 0, 0, 200, 100, 0, 0, kInstance, 0);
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
  EXPECT_EQ(menu_commands_, (std::vector<uint16_t>{201}));
  EXPECT_EQ(commands_in_map_proc_, 0u);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 1) << "the command stays recorded until the next pump";

  // The next pump clears it first, so an idle pump runs nothing again.
  EXPECT_EQ(call_(PumpOneMessage, VM_FN(PumpOneMessage)), 1u);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 0);
  EXPECT_EQ(menu_commands_.size(), 1u);

  // The end-game command asks for no shutdown from the pump (only a quit of 1 does).
  ASSERT_EQ(w16_queue_post(window_, kW16WmCommand, 114, 0, 0, 0), 0);
  call_(PumpOneMessage, VM_FN(PumpOneMessage));
  EXPECT_EQ(gg_word(gg::g_quitRequested), 2);
  EXPECT_EQ(queued(), (std::vector<uint16_t>{369}));
}

TEST_F(ShellPumpTest, AnAcceleratorRunsItsCommandOutsideTheWindowProcedure) {
  NeWriter writer;
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(128),
                      ne_accelerators({{kFVirtKey, kVkF5, 201}, {kFVirtKey, kVkF6, 115}}));
  make_current_module(writer);
  gg_set_word(gg::g_hAccel, LoadAccelerators(kInstance, 128));
  ASSERT_NE(gg_word(gg::g_hAccel), 0);

  // The keyboard pump answers 0 so that a caller polling for keys stops, and leaves the command
  // recorded.
  ASSERT_EQ(w16_queue_post(window_, kWmKeyDown, kVkF5, 0, 0, 0), 0);
  EXPECT_EQ(keyboard(), 0);
  EXPECT_EQ(menu_commands_, (std::vector<uint16_t>{201}));
  EXPECT_EQ(commands_in_map_proc_, 0u);
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kW16WmCommand})) << "the key-down is not dispatched";
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 1);
  EXPECT_TRUE(queued().empty());

  // The general pump likewise runs it and dispatches nothing of the key.
  ASSERT_EQ(w16_queue_post(window_, kWmKeyDown, kVkF5, 0, 0, 0), 0);
  EXPECT_EQ(call_(PumpOneMessage, VM_FN(PumpOneMessage)), 1u);
  EXPECT_EQ(menu_commands_, (std::vector<uint16_t>{201, 201}));
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kW16WmCommand, kW16WmCommand}));
  EXPECT_EQ(commands_in_map_proc_, 0u);

  // The quit command's accelerator asks its question from the keyboard pump; with no dialog to
  // ask it in, the answer is the first choice and the game goes on.
  ASSERT_EQ(w16_queue_post(window_, kWmKeyDown, kVkF6, 0, 0, 0), 0);
  bool ended = false;
  try {
    keyboard();
  } catch (const HostExit&) {
    ended = true;
  }
  EXPECT_FALSE(ended);
  EXPECT_EQ(menu_commands_.back(), 115);
  EXPECT_EQ(gg_word(gg::g_quitRequested), 0);
  EXPECT_TRUE(queued().empty());
}

TEST_F(ShellPumpTest, AMouseMenuChoiceRunsAfterItsDispatchReturns) {
  const std::vector<uint8_t> bytes = ne_menu_resource({{0, 0, "&Game", {{0, 301, "&Tax"}}}, {0, 114, "&End"}});
  const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
  ASSERT_NE(bar, 0);
  const FarPtr name = scratch(0xC040);
  const uint16_t map = CreateWindow(name, 0, kWsOverlappedWindow | kWsVisible, 10, 10, 400, 300, 0, bar, kInstance, 0);
  ASSERT_NE(map, 0);
  vm_write16(gg_addr(gg::g_mapWindowPort), map);
  W16Rect rect_bar{}, items[2]{};
  ASSERT_EQ(w16_menu_bar_rects(map, &rect_bar, items, 2), 2);
  map_standin_notes = MapStandinNotes{};

  // A click on the plain bar item "End" chooses command 114 in the menu loop that the press's
  // dispatch runs; the pumps that follow run it once the message that carried it is dispatched.
  w16_input_reset(kW16TimingClassic);
  HostInputDouble input;
  const auto x = static_cast<int16_t>((items[1].left + items[1].right) / 2);
  const auto y = static_cast<int16_t>((items[1].top + items[1].bottom) / 2);
  for (const InputEvent& e : {input_mouse(kInputMouseMove, x, y), input_mouse(kInputLeftDown, x, y, 1),
                              input_mouse(kInputLeftUp, x, y, 0)})
    input.ring.push_back(e);
  for (int32_t i = 0; i < 50 && menu_commands_.empty(); ++i) call_(PumpOneMessage, VM_FN(PumpOneMessage));
  w16_input_reset(0);
  const std::vector<uint16_t>& seen = map_standin_notes.map_proc_messages;
  EXPECT_NE(std::find(seen.begin(), seen.end(), kWmNcLButtonDown), seen.end()) << "the press reached the window";
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), kW16WmCommand);
  EXPECT_EQ(menu_commands_, (std::vector<uint16_t>{114}));
  EXPECT_EQ(commands_in_map_proc_, 0u);
  EXPECT_EQ(gg_word(gg::g_quitRequested), 2);
}

TEST_F(ShellPumpTest, TheShimAnswersOneWithOrWithoutAMessage) {
  EXPECT_EQ(static_cast<uint8_t>(call_(GetNextEventShim, VM_FN(GetNextEventShim), w(7), w(8), w(9))), 1);
  ASSERT_EQ(w16_queue_post(window_, kWmKeyUp, 1, 0, 0, 0), 0);
  EXPECT_EQ(static_cast<uint8_t>(call_(GetNextEventShim, VM_FN(GetNextEventShim), w(7), w(8), w(9))), 1);
  EXPECT_EQ(map_standin_notes.map_proc_messages, (std::vector<uint16_t>{kWmKeyUp}));
}

TEST_F(ShellPumpTest, AQuitEndsTheProcessWithItsCode) {
  // The map window exists, so ShutdownGame saves the windows' places from their data blocks.
  for (const GameGlobal* data : {&gg::g_hMapWindowData, &gg::g_hWorldMapWindowData, &gg::g_hStatusWindowData})
    gg_set_word(*data, GlobalAlloc(0x42, 32));
  DgroupBuilder().runtime_time().runtime_startup().install();  // the exit's tables
  PostQuitMessage(3);
  int32_t code = -1;
  try {
    call_(PumpOneMessage, VM_FN(PumpOneMessage));
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(host_.reports.empty()) << "an end, not a fault (whose code is 3 too)";
  // ShutdownGame destroys the map window, whose procedure sees that; the quit itself is not dispatched.
  const std::vector<uint16_t>& seen = map_standin_notes.map_proc_messages;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kWmQuit), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), kWmDestroy), 0);
}

}  // namespace
