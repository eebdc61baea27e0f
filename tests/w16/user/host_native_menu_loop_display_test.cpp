// The Win16 menus' keep-alive step inside a real system menu loop (Wine + Xvfb): a popup menu
// tracked on a hidden window, the step run from the host's 15 ms timer, the game's own timer
// firing meanwhile, and the game's WM_QUIT closing the system menu and posted again for the
// game's loop.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <optional>

#include "host/host_native_menu.h"
#include "host/host_w16_hooks.h"
#include "support/host_input_double.h"
#include "support/host_popup_menu_loop.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_menu_fixture.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_native_menu.h"

namespace {

// The menu loop under test calls a host hook, which here opens a real popup menu and keeps its
// report in globals, since the hook is a plain function without a context. While the menu is up,
// the keep-alive step lets the window's timer messages through. The second one posts a quit, which
// has to close the menu, let the hook return and still be waiting in the queue.
PopupMenuLoopReport g_report;
int32_t g_loops = 0;

// The arguments are ignored; the result is the command chosen, 0 when the menu closes without a
// choice.
uint16_t system_menu_loop(int32_t, uint16_t) {
  ++g_loops;
  g_report = host_popup_menu_loop(20000);
  return static_cast<uint16_t>(g_report.command);
}

class HostNativeMenuLoopDisplay : public W16MenuFixture {
 protected:
  void SetUp() override {
    W16MenuFixture::SetUp();
    w16_input_reset(kW16TimingClassic);
    use_menus({{1, ne_menu_resource({{0, 0, "&File", {{0, 101, "&Open"}}}, {0, 300, "&Help"}})}});
    register_class({.name = "Main", .menu_name = 1});
    window_ = create("Main", "Game", kWsOverlappedWindow | kWsVisible, 20, 20, 400, 300);
    ASSERT_NE(GetMenu(window_), 0);
    g_report = PopupMenuLoopReport{};
    g_loops = 0;
    // Both hooks are in place before native menus are requested and applied, and the assertion
    // below stops the test if they did not become active.
    w16_host_hooks.native_menu_loop = system_menu_loop;
    host_native_menu_routines.keep_alive_step = w16_menu_loop_step;
    w16_request_native_menus(1);
    w16_apply_native_menus();
    ASSERT_EQ(w16_native_menus_active(), 1);
  }
  void TearDown() override {
    // The hooks are process-wide, so they go back to their defaults before the next test can reach
    // them.
    w16_host_hooks = W16HostHooks{};
    host_native_menu_routines = HostNativeMenuRoutines{};
    W16MenuFixture::TearDown();
  }
  HostInputDouble input_;
  uint16_t window_ = 0;
};

TEST_F(HostNativeMenuLoopDisplay, TheGamesTimerRunsInsideTheSystemMenuAndItsQuitEndsIt) {
  int32_t timers = 0;
  script(window_, [&timers](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Quitting on the second timer shows that the step keeps running after its first message.
    if (m.msg == kWmTimer && ++timers == 2) PostQuitMessage(3);
    return std::nullopt;
  });
  SetTimer(window_, 1, 20, 0);
  w16_menu_native_loop(window_, GetMenu(window_), 1, 0);

  ASSERT_EQ(g_loops, 1);
  EXPECT_EQ(g_report.ran, 1);
  EXPECT_EQ(g_report.entered, 1) << "the system's menu loop ran";
  // If the step failed to end the menu, the loop's guard would do so and the test would still
  // return; this flag tells the two apart.
  EXPECT_EQ(g_report.ended_by_guard, 0) << "the keep-alive step ended the menu";
  EXPECT_GE(g_report.ticks_in_menu, 2) << g_report.ticks << " ticks";
  EXPECT_GE(timers, 2) << "the game's timer fired inside the system's menu";
  EXPECT_EQ(g_report.command, 0u);
  EXPECT_EQ(host_native_menu_open(), 0);
  EXPECT_EQ(w16_tracking_active(), 0);
  EXPECT_EQ(w16_native_menu_window(), 0);

  const FarPtr msg = block(18);
  ASSERT_EQ(PeekMessage(msg, 0, 0, 0, 1), 1);
  EXPECT_EQ(vm_read16(vm_far_add(msg, 2)), kWmQuit) << "posted again for the game's loop";
  // The exit code must survive the reposting; it is in wParam, 4 bytes into the message.
  EXPECT_EQ(vm_read16(vm_far_add(msg, 4)), 3);
}

}  // namespace
#endif
