// World creation's start by the title menu's choice, the click poll by the window under the mouse,
// and the transition stub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_standins.h"
#include "game/world/world_customize.h"
#include "gr_fixture.h"
#include "machine/runtime/rt_mem.h"
#include "support/rsc_writer.h"

namespace {

// Calls world creation's start, the click poll and the transition stub directly, setting the
// game's globals beforehand and reading them back afterwards. For world creation the recorded call
// events also show the order of the first calls and the argument handed to GenerateWorldMap. The
// cases are table rows within one test and the globals outlive a row, so every row writes its
// inputs again before calling.
class WorldCustomizeTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_offscreenPort));
    // The notes are a global shared between tests, so they are emptied here.
    map_standin_notes = MapStandinNotes{};
  }
  // Turns the call events into function names in the order of the calls. An address missing from
  // the function table adds nothing, so positions count known functions only.
  std::vector<std::string> watched() const {
    std::vector<std::string> out;
    for (const CallEvent& e : call_.events()) {
      if (e.phase != 1) continue;
      for (const FunctionRecord& f : vm_function_table)
        if (f.address == e.callee) out.push_back(f.name);
    }
    return out;
  }
  static std::vector<uint16_t> params() {
    std::vector<uint16_t> out;
    for (uint32_t p = 0; p < 4; ++p) out.push_back(gg_read16(gg::g_worldParams, p));
    return out;
  }
};

TEST_F(WorldCustomizeTest, WorldCreationFollowsTheTitleMenusChoice) {
  reopen_resources({rsc_picture(137, rsc_earth_map())});
  struct Case {
    int16_t choice;
    int16_t generated;  // GenerateWorldMap's argument, -1 not called
    std::vector<uint16_t> params;
  } cases[] = {{0, 0, {1, 1, 1, 1}}, {2, 1, {1, 1, 1, 1}}, {3, 0, {2, 0, 2, 0}}, {5, -1, {2, 0, 2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // Seeds 2, 0, 2, 0. No seed is 1, so four 1s prove a reset and the seed itself proves that
    // choices 3 and 5 leave the parameters alone.
    for (uint32_t p = 0; p < 4; ++p) gg_write16(gg::g_worldParams, p, p % 2 == 0 ? 2 : 0);
    gg_set_word(gg::g_mainMenuChoice, static_cast<uint16_t>(c.choice));
    // The same seed for every row makes the random numbers repeat from row to row.
    rt16::srand(kRtTestReturn, 3);
    EXPECT_EQ(call_(BeginWorldCreation, VM_FN(BeginWorldCreation)) & 0xFFFF, 1u);
    EXPECT_EQ(params(), c.params);
    const std::vector<std::string> calls = watched();
    // Stops here if the list is too short, since the next lines index up to 2.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "BeginWorldCreation");
    EXPECT_EQ(calls[1], "SetGameCursor");
    EXPECT_EQ(calls[2], "PlaySoundEffect") << "the sound stops first";
    int generates = 0;
    for (const CallEvent& e : call_.events()) {
      if (e.phase != 1 || e.callee != VM_FN(GenerateWorldMap)->address) continue;
      ++generates;
      // A far call takes five bytes, so the one at offset 0211 returns to 0216.
      EXPECT_EQ(e.return_address, 0x11080216u) << "the call at 1108:0211";
      EXPECT_GE(e.site, 0) << "a watched call site";
      EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, e.args)), static_cast<uint16_t>(c.generated));
    }
    // For choice 5 the loop's argument check is not reached; this count alone shows that no map
    // was generated.
    EXPECT_EQ(generates, c.generated < 0 ? 0 : 1);
  }
}

TEST_F(WorldCustomizeTest, TheClickPollReportsTheButtonAndWhereByTheWindowUnderTheMouse) {
  constexpr uint16_t kMap = 0x101, kSmall = 0x102, kStatus = 0x103, kDialog = 0x104, kOther = 0x105;
  // The first word of a port is its window's handle, so storing a made-up handle there is enough
  // for the poll to recognise the window.
  vm_write16(gg_addr(gg::g_mapWindowPort), kMap);
  vm_write16(gg_addr(gg::g_worldMapWindowPort), kSmall);
  vm_write16(gg_addr(gg::g_statusWindowPort), kStatus);
  const FarPtr dialog_port = scratch(0xC100);
  vm_write16(dialog_port, kDialog);
  struct Case {
    const char* what;
    uint16_t left, right, under;
    bool dialog_open;
    uint16_t button;
    int16_t x, y;
    bool small_map_click;
  } cases[] = {
      {"both buttons", 1, 1, kMap, false, 1, 300, 120, false},
      {"right only", 0, 1, kMap, false, 2, 300, 120, false},
      {"no button", 0, 0, kMap, false, 0, 0, 0, false},
      {"the status window", 1, 0, kStatus, false, 0, 0, 0, false},
      {"the small map", 1, 0, kSmall, false, 0, 0, 0, true},
      {"a dialog", 1, 0, kDialog, true, 1, 399, 75, false},
      {"a dialog not open", 1, 0, kDialog, false, 1, 0, 0, false},
      {"another window", 1, 0, kOther, false, 1, 0, 0, false},
      {"no window", 0, 1, 0, false, 2, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_mouseButtonDown, c.left);
    gg_set_word(gg::g_rightButtonDown, c.right);
    gg_set_word(gg::g_mouseHwnd, c.under);
    // Over the dialog, positions shrink to five eighths with the fraction dropped: 639 gives 399
    // (from 399.375) and 120 gives 75. Over the map, 300 and 120 come back unscaled.
    gg_set_word(gg::g_mouseX, c.under == kDialog ? 639 : 300);
    gg_set_word(gg::g_mouseY, 120);
    // With the port at 0 the dialog's handle matches no known window: the button is still
    // reported, the position is 0, 0.
    gg_write32(gg::g_currentDialogPort, 0, c.dialog_open ? dialog_port : 0);
    // No row expects 7, so an expected 0 must have been written by the poll.
    gg_set_word(gg::g_clickX, 7);
    gg_set_word(gg::g_clickY, 7);
    const FarPtr port = scratch(0xC200);
    gg_write32(gg::g_graf, 0, port);
    call_(PollMouseClick, VM_FN(PollMouseClick));
    // The status window swallows the button, while an unknown window keeps it and loses only the
    // position.
    EXPECT_EQ(gg_word(gg::g_mouseClickButton), c.button);
    EXPECT_EQ(s16(gg_word(gg::g_clickX)), c.x);
    EXPECT_EQ(s16(gg_word(gg::g_clickY)), c.y);
    // The small map's click goes on to it and the input is flushed, the mouse's state with it (the
    // centring itself is the small map's, shown with its own window in its tests).
    EXPECT_EQ(gg_word(gg::g_mouseHwnd), c.small_map_click ? 0 : c.under);
    EXPECT_EQ(gg_word(gg::g_mouseButtonDown), c.small_map_click ? 0 : c.left);
    EXPECT_EQ(gg_read32(gg::g_graf), port) << "the port restored";
  }
}

TEST_F(WorldCustomizeTest, TheTransitionStubAnswersItsSecondWord) {
  // The pair 5, 0 tells the second word from the first and from a sum or an OR of both.
  for (const auto& [a, b] : {std::pair{0, 1}, {1, 1}, {5, 0}}) {
    EXPECT_EQ(call_(TransitionStub_1108_01A9, VM_FN(TransitionStub_1108_01A9), w(a), w(b)) & 0xFFFF,
              static_cast<uint32_t>(b));
  }
}

}  // namespace
