// The host's window choice: the start-up choice with QOR64_NATIVE_WINDOWS and refused native
// classes, what each change switches (window layers, skin, native-window mode) and in which order,
// changes deferred while a w16 window holds the capture, vetoes, withdrawal and the observers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_interface.h"
#include "host/host_w16_hooks.h"
#include "host/host_window_choice.h"
#include "support/host_double.h"
#include "support/host_input_scene.h"

namespace {

using Calls = std::vector<std::string>;

void choice_note(const std::string& text) { HostInputScene::current()->calls.push_back(text); }

int32_t g_register_answer = 0;  // what the native-window classes' registration answers
int32_t g_failed = 0;           // the native-window mode's failure mark

class WindowChoiceHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_window_choice_clear();
    g_register_answer = 0;
    g_failed = 0;
    host_native_mode_ops = HostNativeModeOps{
        .register_classes =
            [] {
              choice_note("nw-register");
              return g_register_answer;
            },
        .set_mode = [](int32_t on) { choice_note("nw-mode " + std::to_string(on)); },
        .destroy_all = [] { choice_note("nw-destroy"); },
        .menu_sync = [] { choice_note("nw-menu"); },
        .failed = [] { return g_failed; },
        .clear_failed = [] { choice_note("nw-clear"); },
    };
    host_shell_ops.repaint = [] { choice_note("repaint"); };
    host_shell_ops.rebuild_cursor = [] { choice_note("cursor"); };
    host_on_windowless([](int32_t on, int32_t style) {
      choice_note("windowless " + std::to_string(on) + " " + std::to_string(style));
    });
    host_on_window_presentation([](int32_t p) { choice_note("presentation " + std::to_string(p)); });
    host_on_native_menu([](int32_t f) { choice_note("menu " + std::to_string(f)); });
  }
  void TearDown() override {
    host_native_mode_ops = HostNativeModeOps{};
    host_shell_ops = HostShellOps{};
    w16_host_hooks = W16HostHooks{};
    host_window_choice_clear();
  }
  // The choice set up at start, the calls it made forgotten.
  void start(Choice choice, uint32_t invalid = 0) {
    host_set_window_choice(choice, invalid);
    scene.calls.clear();
  }
  const Choice& in_force() { return host_window_choice().applied; }
  const Choice& requested() { return host_window_choice().requested; }
  // One pass of the w16 input pump over the host.
  void pump() {
    InputEvent e;
    host_input_routines.pop = host_event_ring_pop;
    host_input_pop(&e);
    host_input_routines = HostInputRoutines{};
  }

  HostDouble host;
  HostInputScene scene;
};

TEST_F(WindowChoiceHostTest, NativeWindowsVariableCountsOnlyAsExactlyOneAndOncePerRun) {
  struct Case {
    const char16_t* value;  // null: not set
    int32_t presentation;
  } cases[] = {{u"1", 2}, {u"1 ", 0}, {u"true", 0}, {u"0", 0}, {u"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    host_window_choice_clear();
    host.environment.clear();
    if (c.value != nullptr) host.environment[u"QOR64_NATIVE_WINDOWS"] = c.value;
    host_set_window_choice(Choice{0, 0, 0}, 0);
    EXPECT_EQ(in_force().window_presentation, c.presentation);
    EXPECT_EQ(requested().window_presentation, c.presentation);
    // The variable is applied once: a second set-up keeps what the settings ask for.
    host_set_window_choice(Choice{0, 1, 0}, 0);
    EXPECT_EQ(in_force().window_presentation, 1);
  }
}

TEST_F(WindowChoiceHostTest, RefusedNativeClassesStartInWin31WithTheNativeBitWithdrawn) {
  g_register_answer = -1;
  host_set_window_choice(Choice{0, 2, 1}, 2);
  EXPECT_EQ(in_force().window_presentation, 0);
  EXPECT_EQ(in_force().native_menu, 1);
  EXPECT_EQ(requested().window_presentation, 2) << "the settings keep asking for native";
  EXPECT_EQ(host_window_choice().available, kChoiceWindowless | kChoiceSystem75 | kChoiceNativeMenu);
  EXPECT_EQ(host_window_choice_invalid_bits(), 2u);
  EXPECT_EQ(scene.calls, (Calls{"nw-register", "layers 0", "skin 0", "nw-destroy", "nw-mode 0", "nw-menu", "cursor",
                                "repaint", "refresh"}))
      << "nobody is told of the fall-back";
  EXPECT_EQ(w16_host_hooks.native_menu_loop, nw_menu_track);
  EXPECT_EQ(w16_host_hooks.forward_menu_key, nw_menu_post);

  // Refused once in a run, native is no longer offered and registration is not tried again.
  g_register_answer = 0;
  start(Choice{0, 2, 0});
  EXPECT_EQ(host_window_choice().available, 11u);
  EXPECT_EQ(in_force().window_presentation, 0);
}

TEST_F(WindowChoiceHostTest, SetUpSwitchesLayersSkinAndModeToTheChoiceInForce) {
  struct Case {
    Choice choice;
    Calls calls;
  } cases[] = {
      {{0, 0, 0}, {"layers 0", "skin 0", "nw-destroy", "nw-mode 0"}},
      {{1, 0, 0}, {"layers 1", "skin 0", "nw-destroy", "nw-mode 0"}},
      {{0, 1, 0}, {"layers 0", "skin 1", "nw-destroy", "nw-mode 0"}},
      {{0, 2, 0}, {"nw-register", "layers 0", "skin 0", "nw-mode 1"}},
      // Windowless: the classes are still needed for "native", but no native windows are in force.
      {{1, 2, 0}, {"nw-register", "layers 1", "skin 0", "nw-destroy", "nw-mode 0"}},
  };
  for (const Case& c : cases) {
    host_window_choice_clear();
    scene.calls.clear();
    host_set_window_choice(c.choice, 0);
    Calls expected = c.calls;
    expected.insert(expected.end(), {"nw-menu", "cursor", "repaint", "refresh"});
    EXPECT_EQ(scene.calls, expected) << c.choice.play_style << " " << c.choice.window_presentation;
  }
}

TEST_F(WindowChoiceHostTest, NativeRequestedDuringACaptureAppliesAtThePumpPassAfterIt) {
  start(Choice{0, 0, 0}, 7);
  scene.capture_held = 1;
  EXPECT_EQ(host_request_native_windows(), 1);
  EXPECT_EQ(in_force().window_presentation, 0) << "nothing changes while the capture is held";
  EXPECT_EQ(scene.calls, (Calls{"presentation 2", "save"})) << "the observers hear of the request";
  EXPECT_EQ(host_window_choice_invalid_bits(), 5u);

  scene.calls.clear();
  pump();
  EXPECT_EQ(in_force().window_presentation, 0);
  EXPECT_EQ(scene.calls, Calls{});

  scene.capture_held = 0;
  pump();
  EXPECT_EQ(in_force().window_presentation, 2);
  EXPECT_EQ(scene.calls, (Calls{"nw-register", "skin 0", "nw-mode 1"}));
}

TEST_F(WindowChoiceHostTest, AnIdenticalRequestCallsNoObserverAndSavesNothing) {
  start(Choice{0, 1, 1});
  EXPECT_EQ(host_request_window_choice(Choice{0, 1, 1}), 1);
  EXPECT_EQ(scene.calls, Calls{});

  EXPECT_EQ(host_request_window_choice(Choice{1, 1, 0}), 1);
  EXPECT_EQ(scene.calls, (Calls{"layers 1", "cursor", "repaint", "refresh", "nw-menu", "windowless 1 1", "menu 0",
                                "save"}))
      << "one save after all observers";
}

TEST_F(WindowChoiceHostTest, LeavingWindowlessWithNativeRequestedStartsTheModeAndReturningDestroys) {
  start(Choice{1, 2, 0});
  EXPECT_EQ(host_request_window_choice(Choice{0, 2, 0}), 1);
  EXPECT_EQ(scene.calls, (Calls{"nw-register", "layers 0", "cursor", "repaint", "refresh", "nw-mode 1",
                                "windowless 0 0", "save"}));

  scene.calls.clear();
  EXPECT_EQ(host_request_window_choice(Choice{1, 2, 0}), 1);
  EXPECT_EQ(scene.calls, (Calls{"layers 1", "cursor", "repaint", "refresh", "nw-mode 0", "nw-destroy",
                                "windowless 1 1", "save"}));
}

TEST_F(WindowChoiceHostTest, VetoedChangesKeepTheChoiceAndRestoreTheRequest) {
  start(Choice{0, 0, 0});
  g_register_answer = -1;
  EXPECT_EQ(host_request_window_choice(Choice{0, 2, 0}), 0);
  EXPECT_EQ(requested().window_presentation, 0);
  EXPECT_EQ(scene.calls, Calls{"nw-register"}) << "a veto at once tells nobody";

  // Deferred, then vetoed when applied: the observers see the earlier request again.
  scene.calls.clear();
  scene.capture_held = 1;
  EXPECT_EQ(host_request_window_choice(Choice{0, 2, 0}), 1);
  scene.capture_held = 0;
  pump();
  EXPECT_EQ(in_force().window_presentation, 0);
  EXPECT_EQ(requested().window_presentation, 0);
  EXPECT_EQ(scene.calls, (Calls{"presentation 2", "save", "nw-register", "presentation 0", "save"}));
}

TEST_F(WindowChoiceHostTest, WithdrawnNativeWindowsComeBackOnlyWhenAskedFor) {
  start(Choice{0, 2, 0});
  host_withdraw_native_windows();
  pump();
  EXPECT_EQ(in_force().window_presentation, 0);
  EXPECT_EQ(host_window_choice().available & kChoiceNative, 0u);
  EXPECT_EQ(host_native_windows_withdrawn(), 1);
  EXPECT_EQ(scene.calls, (Calls{"skin 0", "nw-mode 0", "nw-destroy", "refresh"}));

  scene.calls.clear();
  pump();
  EXPECT_EQ(scene.calls, Calls{}) << "withdrawn once per request";

  EXPECT_EQ(host_request_native_windows(), 1);
  EXPECT_EQ(in_force().window_presentation, 2);
  EXPECT_EQ(host_native_windows_withdrawn(), 0);
  EXPECT_EQ(scene.calls, (Calls{"nw-clear", "nw-register", "skin 0", "nw-mode 1"}))
      << "the request itself did not change, so nobody is told";

  // A mode that fails again at once is withdrawn again.
  start(Choice{0, 0, 0});
  g_register_answer = -1;
  g_failed = 1;
  EXPECT_EQ(host_request_native_windows(), 0);
  EXPECT_EQ(host_native_windows_withdrawn(), 0) << "a veto is not a withdrawal";
  g_register_answer = 0;
  scene.capture_held = 1;
  EXPECT_EQ(host_request_native_windows(), 1);
  EXPECT_EQ(host_native_windows_withdrawn(), 1);
}

}  // namespace
