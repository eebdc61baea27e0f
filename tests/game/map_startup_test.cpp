// The start-up check and the low-resources warnings over measured figures a test sets, the start-up
// tables with the name lists cut to their slots, the tick wait on w16's virtual clock, and the key
// test that takes only keyboard messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_startup.h"
#include "game/shell/shell_main.h"
#include "machine/runtime/rt_startup.h"
#include "game_resource_test.h"
#include "support/dgroup_builder.h"
#include "support/rsc_writer.h"
#include "w16/kernel/w16_clock.h"

namespace {

// Defaults are plentiful on every count, so a row that names only some members changes just those:
// `{900'000}` keeps 75, 80 and 75 percent and is short of memory alone.
struct Figures {
  uint32_t bytes = 10'000'000;
  uint16_t system = 75, gdi = 80, user = 75;
};
// At namespace scope because the meter hooks are lambdas without captures; a test changes what the
// game measures by assigning here before the call.
Figures g_figures;

class MapStartupTest : public GameResourceTest {
 protected:
  void SetUp() override {
    GameResourceTest::SetUp();
    DgroupBuilder().runtime_time().runtime_startup().install();
    // The variable outlives a single test, so figures left by the previous one are wiped here.
    g_figures = Figures{};
    map_resource_meters.free_space = [](uint16_t) { return g_figures.bytes; };
    // Kind 0 reads the system figure, 1 the GDI figure, and any other kind the user figure.
    map_resource_meters.free_resources = [](uint16_t kind) {
      return kind == 0 ? g_figures.system : kind == 1 ? g_figures.gdi : g_figures.user;
    };
    expect_message_boxes();
    // Five bytes, so the terminating zero is written along with the four letters.
    vm_write_bytes(gg_addr(gg::g_strStringListType), "STR#", 5);
  }
  void TearDown() override {
    // The hooks are global too; left in place they would go on feeding `g_figures` to later tests
    // in the same process.
    map_resource_meters = MapResourceMeters{};
    GameResourceTest::TearDown();
  }
  // The function, with a WM_QUIT waiting so that a message box it shows ends as its loop starts;
  // the process's exit code, or -1 when it returned.
  int32_t run(uint32_t (*fn)(uint32_t), const FunctionRecord* record) {
    PostQuitMessage(0);
    try {
      call_(fn, record);
    } catch (const HostExit& e) {
      return e.code;
    }
    // A call that shows no box leaves the WM_QUIT unread, and it would otherwise reach the next
    // message loop.
    MSG_drain();
    return -1;
  }
  static void MSG_drain() {
    const FarPtr msg = scratch(0xC0C0);
    // 0x12 as both ends of the range takes WM_QUIT alone, and the final 1 removes it; other queued
    // messages stay.
    while (PeekMessage(msg, 0, 0x12, 0x12, 1) != 0) {
    }
  }
  static constexpr uint16_t kInstance = 0x1422;
  static FarPtr scratch(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
  std::vector<std::string> box_lines() const {
    std::vector<std::string> out;
    for (const Box& b : boxes_) out.push_back(b.line + "|" + b.caption);
    return out;
  }
};

TEST_F(MapStartupTest, StartUpRefusesTooLittleMemoryOrResources) {
  struct Case {
    Figures f;
    int32_t exit;
  };
  // The rows sit on both sides of each limit: 2,499,999 bytes is refused and 2,500,000 passes; 34
  // percent of system or GDI is refused and 35 passes. User resources at 0 still pass.
  for (const Case& c : {Case{{2'499'999, 35, 35, 35}, 1}, {{2'500'000, 35, 35, 30}, -1}, {{2'500'000, 34, 80, 75}, 1},
                        {{2'500'000, 75, 34, 75}, 1}, {{0xFF0000, 75, 80, 0}, -1}}) {
    // The weights tell apart rows with equal memory: the third gives 2,501,118 and the fourth
    // 2,500,899.
    SCOPED_TRACE(c.f.bytes + c.f.system * 7 + c.f.gdi * 11);
    g_figures = c.f;
    boxes_.clear();
    EXPECT_EQ(run(CheckStartupResources, VM_FN(CheckStartupResources)), c.exit);
    // The measured figures must be stored whether the start is refused or not, so these checks
    // stand outside the branch.
    EXPECT_EQ(gg_read32(gg::g_startupFreeGlobalMem), c.f.bytes);
    EXPECT_EQ(gg_word(gg::g_startupFreeSysPct), c.f.system);
    EXPECT_EQ(gg_word(gg::g_startupFreeGdiPct), c.f.gdi);
    EXPECT_EQ(gg_word(gg::g_startupFreeUserPct), c.f.user) << "kept, not tested";
    if (c.exit == 1) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].line + "|" + boxes_[0].caption,
                std::string(GameRules::kStartupRefusal) + "|" + GameRules::kStartupRefusalCaption);
      EXPECT_EQ(boxes_[0].icon, 0x10u);
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
  }
}

TEST_F(MapStartupTest, EachLowResourcesWarningOnceAndTheSecondNeverWithTheFirst) {
  const std::string first = std::string(GameRules::kLowMemWarning) + "|" + GameRules::kLowMemWarningCaption;
  const std::string second = std::string(GameRules::kLowMemFinalWarning) + "|" + GameRules::kLowMemFinalWarningCaption;
  using Boxes = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<Figures> turns;
    std::vector<Boxes> shown;  // the boxes of each call
  } cases[] = {
      {"900,000 warns once; 250,000 later gives the second once",
       {{900'000}, {900'000}, {250'000}, {250'000}},
       {{first}, {}, {second}, {}}},
      {"both conditions at once: the first now, the second in the next call",
       {{250'000}, {250'000}, {250'000}},
       {{first}, {second}, {}}},
      {"few GDI or system resources warn too", {{5'000'000, 75, 9}, {5'000'000, 7, 80}}, {{first}, {second}}},
      {"enough says nothing", {{1'000'000, 10, 10}, {1'000'000, 10, 10}}, {{}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both flags are cleared per case, not per turn, because they carry the "once" rule from one
    // call to the next.
    gg_set_word(gg::g_lowMemWarningShown, 0);
    gg_set_word(gg::g_lowMemFinalWarningShown, 0);
    std::vector<Boxes> shown;
    for (const Figures& f : c.turns) {
      g_figures = f;
      boxes_.clear();
      EXPECT_EQ(run(CheckLowResourcesWarning, VM_FN(CheckLowResourcesWarning)), -1) << "the game goes on";
      shown.push_back(box_lines());
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MapStartupTest, TheStartUpTablesAndNamesCutToTheirSlots) {
  // 255 characters is the most a string list's length byte can express. Uncut, such a name in slot
  // 1 would run on into slot 8.
  const std::string longest(255, 'L');
  std::vector<std::string> cities = {longest, "Second"};
  open_resources({rsc_string_list(143, {"Adj0", longest}), rsc_string_list(144, {"Plural0"}),
                  rsc_string_list(145, {longest, "Leader1"}), rsc_string_list(146, {"Title0"}),
                  rsc_string_list(135, cities)});
  call_(InitGraphicsAndNameTables, VM_FN(InitGraphicsAndNameTables));
  // Entries 0 to 7 swap bits 0 and 2 of the index, and 8 to 15 do the same counted from 248: 3
  // becomes 6, and 11 becomes 254.
  const uint8_t ega[16] = {0, 4, 2, 6, 1, 5, 3, 7, 248, 252, 250, 254, 249, 253, 251, 255};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(gg_read8(gg::g_egaToSystemColor, i), ega[i]) << i;
  EXPECT_NE(gg_word(gg::g_scratchShape32), 0u);
  EXPECT_NE(gg_read32(gg::g_lpScreenBuffer), 0u);
  // Slots are 32 bytes but up to 64 are read, so a name lacking its zero at byte 31 shows up as
  // too long.
  auto name = [](const GameGlobal& g, uint32_t i) { return read_text(gg_byte_addr(g, 32 * i), 64); };
  EXPECT_EQ(name(gg::g_qorAdjectives, 0), "Adj0");
  EXPECT_EQ(name(gg::g_qorAdjectives, 1), std::string(31, 'L')) << "cut at 31 characters";
  EXPECT_EQ(name(gg::g_qorAdjectives, 2), "") << "the next slot untouched";
  EXPECT_EQ(name(gg::g_leaderNames, 0), std::string(31, 'L'));
  EXPECT_EQ(name(gg::g_leaderNames, 1), "Leader1");
  EXPECT_EQ(name(gg::g_qorPluralNames, 0), "Plural0");
  EXPECT_EQ(name(gg::g_leaderTitles, 0), "Title0");
  EXPECT_EQ(name(gg::g_cityNames, 0), std::string(31, 'L'));
  EXPECT_EQ(name(gg::g_cityNames, 1), "Second");
  EXPECT_EQ(name(gg::g_cityNames, 255), "");
  EXPECT_EQ(gg_word(gg::g_menuDisabledMask), 0u) << "the word after the city names is not written";
}

TEST_F(MapStartupTest, DelayTimerTicksWaitsOnTheVirtualClockWhileMessagesFlow) {
  const FarPtr name = put_text(0xC800, "STATIC");
  const uint16_t label = CreateWindow(name, name, 0, 0, 0, 20, 20, 0, 0, kInstance, 0);
  ASSERT_NE(label, 0u);
  ASSERT_NE(SetTimer(0, 0, 5, VM_FROM(TimerProc)), 0);
  const FarPtr text = put_text(0xC840, "done");
  const FarPtr back = scratch(0xC880);
  // The first tick comes within one tick of the start.
  struct Case {
    uint16_t ticks;
    uint64_t least_us, most_us;
    const char* label_text;
  };
  // A tick is 54,925 microseconds. As the first may come at once or almost a full tick later, 18
  // ticks need at least 17 periods, 933,725 microseconds; the upper bound of 19 leaves one spare.
  for (const Case& c : {Case{0, 0, 0, "STATIC"}, {18, 17 * 54'925, 19 * 54'925, "done"}}) {
    SCOPED_TRACE(c.ticks);
    // The posted text change is the probe: the label reads "done" only if the wait dispatched it.
    ASSERT_EQ(w16_queue_post(label, kWmSetText, 0, text, 0, 0), 0);
    const uint64_t start = w16_virtual_us();
    call_(DelayTimerTicks, VM_FN(DelayTimerTicks), w(c.ticks));
    const uint64_t spent = w16_virtual_us() - start;
    EXPECT_GE(spent, c.least_us);
    EXPECT_LE(spent, c.most_us);
    EXPECT_EQ(gg_word(gg::g_delayTicks), 0u);
    GetWindowText(label, back, 16);
    EXPECT_EQ(read_text(back), c.label_text) << "0 handles no message; 18 dispatches what comes";
    // After the 0 row the text change is still queued. It is dispatched here, then the label is
    // reset; otherwise the 18 row would find "done" already there and prove nothing.
    const FarPtr msg = scratch(0xC0C0);
    while (PeekMessage(msg, 0, 0, 0, 1) != 0) DispatchMessage(msg);
    SetWindowText(label, name);
  }
  DestroyWindow(label);
}

TEST_F(MapStartupTest, IsKeyPendingTakesOnlyKeysAndLeavesTheMouse) {
  const FarPtr name = put_text(0xC800, "STATIC");
  const uint16_t target = CreateWindow(name, name, 0, 0, 0, 20, 20, 0, 0, kInstance, 0);
  // Starts with no stored key, since one left over would already count as pending.
  gg_set_word(gg::g_keyQueueCount, 0);
  // The mouse messages are queued ahead of the key, so finding the key later means passing over
  // them.
  ASSERT_EQ(w16_queue_post(target, kWmLButtonDown, 1, 0x00050005, 0, 0), 0);
  ASSERT_EQ(w16_queue_post(target, kWmMouseMove, 0, 0x00060006, 0, 0), 0);
  EXPECT_EQ(call_(IsKeyPending, VM_FN(IsKeyPending)) & 0xFF, 0u);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"IsKeyPending>"})) << "watched on entry";
  const FarPtr msg = scratch(0xC0C0);
  // 0x200 to 0x209 spans the mouse messages, and the final 0 looks without removing, so the count
  // at the end still finds both.
  ASSERT_NE(PeekMessage(msg, 0, 0x200, 0x209, 0), 0) << "the mouse messages stay queued";
  ASSERT_EQ(w16_queue_post(target, kWmChar, 'k', 0, 0, 0), 0);
  EXPECT_EQ(call_(IsKeyPending, VM_FN(IsKeyPending)) & 0xFF, 1u);
  EXPECT_EQ(gg_word(gg::g_keyQueueCount), 1u);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), 'k');
  EXPECT_EQ(call_(IsKeyPending, VM_FN(IsKeyPending)) & 0xFF, 1u) << "the queue itself is not changed";
  int mouse = 0;
  while (PeekMessage(msg, 0, 0x200, 0x209, 1) != 0) ++mouse;
  EXPECT_EQ(mouse, 2);
  DestroyWindow(target);
}

}  // namespace
