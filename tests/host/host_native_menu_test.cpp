// The keep-alive step around a system menu loop, over a fake platform: the first step decides
// whether the loop runs at all, each keep-alive tick steps once and a refusal ends the menu, and
// the host pump leaves the queue alone while the loop runs.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/host_native_menu.h"
#include "host/host_ring.h"
#include "support/host_input_scene.h"

namespace {

struct FakeMenu {
  std::deque<int32_t> answers;  // the steps' answers, then 1
  std::vector<std::string> calls;
  std::vector<uint64_t> ticks;  // the timer ids the loop's window gets
};
FakeMenu* g_menu = nullptr;

int32_t step() {
  g_menu->calls.push_back("step");
  if (g_menu->answers.empty()) return 1;
  const int32_t a = g_menu->answers.front();
  g_menu->answers.pop_front();
  return a;
}

uint32_t loop(void*, void*) {
  g_menu->calls.push_back(host_native_menu_open() ? "loop open" : "loop shut");
  pump_host_messages();
  for (uint64_t id : g_menu->ticks) g_menu->calls.push_back("tick " + std::to_string(host_native_menu_timer(id)));
  return 301;
}

class HostNativeMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    g_menu = &menu_;
    host_native_menu_routines.keep_alive_step = step;
    host_native_menu_ops() = HostNativeMenuOps{
        .timer = [](void* w, int32_t on) { g_menu->calls.push_back(std::string(on ? "timer on " : "timer off ") +
                                                                   static_cast<const char*>(w)); },
        .end_menu = [] { g_menu->calls.push_back("end"); },
    };
  }
  void TearDown() override {
    host_native_menu_routines = HostNativeMenuRoutines{};
    host_native_menu_ops() = host_native_menu_ops_default();
    g_menu = nullptr;
  }
  FakeMenu menu_;
  HostInputScene scene_;
  char window_[2] = "w";
};

TEST_F(HostNativeMenu, TheFirstStepDecidesAndEachTickStepsUntilARefusalEndsTheMenu) {
  struct Case {
    const char* name;
    std::deque<int32_t> answers;
    std::vector<uint64_t> ticks;
    uint32_t result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"refused at once: no loop", {0}, {}, 0u, {"step"}},
      {"kept, then refused",
       {1, 1, 1, 0},
       {kHostMenuKeepAliveTimer, 7, kHostMenuKeepAliveTimer, kHostMenuKeepAliveTimer},
       301u,
       {"step", "timer on w", "loop open", "step", "tick 1", "tick 0", "step", "tick 1", "step", "end", "tick 1",
        "timer off w"}},
  };
  for (const Case& c : cases) {
    menu_ = FakeMenu{c.answers, {}, c.ticks};
    const uint32_t pumps = scene_.pumps;
    EXPECT_EQ(host_native_menu_run(window_, loop, nullptr), c.result) << c.name;
    EXPECT_EQ(menu_.calls, c.calls) << c.name;
    EXPECT_EQ(scene_.pumps, pumps) << c.name << ": the pump left the queue to the menu loop";
    EXPECT_EQ(host_native_menu_open(), 0) << c.name;
  }
  // A tick still queued after the loop finds no menu: no step.
  menu_.calls.clear();
  EXPECT_EQ(host_native_menu_timer(kHostMenuKeepAliveTimer), 1);
  EXPECT_TRUE(menu_.calls.empty());
  pump_host_messages();
  EXPECT_EQ(scene_.pumps, 1u) << "the pump works again";
}

}  // namespace
