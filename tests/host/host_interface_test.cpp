// The host interface: what the setters keep and refuse, the style switch's order (the Custom
// graphics first, nothing after a kind already in force), the initial style's fall-back and the
// layout-size answers that mark a game in progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_files_fs.h"
#include "host/host_interface.h"
#include "host/host_window_choice.h"
#include "present/present_routines.h"
#include "support/host_input_scene.h"
#include "support/test_files.h"

namespace {

using Calls = std::vector<std::string>;

// The host's own window services recorded beside the scene's calls.
class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both hooks capture nothing and look the scene up when they run, so they append to the same
    // list as the scene's fakes and a test can compare one order across both.
    host_shell_ops.repaint = [] { HostInputScene::current()->calls.emplace_back("repaint"); };
    host_shell_ops.rebuild_cursor = [] { HostInputScene::current()->calls.emplace_back("cursor"); };
  }
  void TearDown() override {
    // These tables are global and outlive the fixture, so they go back to their empty or default
    // state here; host_fs is among them because a test below replaces its folder check.
    host_shell_ops = HostShellOps{};
    host_input_routines = HostInputRoutines{};
    host_fs() = host_fs_default();
  }
  // Built before SetUp and destroyed after TearDown, so the hooks are gone before the scene they
  // write to is.
  HostInputScene scene;
};

TEST_F(InterfaceTest, SfxSlotsKeepDataOnlyWithASizeAndFormatsOnlyInRange) {
  static const uint8_t wave[4] = {1, 2, 3, 4};
  struct Case {
    int32_t slot;
    const uint8_t* data;
    uint32_t size;
    const uint8_t* kept_data;
    uint32_t kept_size;
    // What host_sfx_replaced answers after this single call: 1 only when data and size were both
    // kept.
    int32_t replaced;
  } cases[] = {
      {3, wave, 4, wave, 4, 1},
      {3, wave, 0, nullptr, 0, 0},     // a size of 0 stores neither
      {3, nullptr, 4, nullptr, 0, 0},  // nor does a size without data
      {23, wave, 4, wave, 4, 1},
  };
  for (const Case& c : cases) {
    // Starting from nothing makes the count the result of this one call, not of the rows before
    // it.
    host_interface_clear();
    host_set_sfx(c.slot, c.data, c.size);
    const HostSfxSlot* s = host_sfx_slot(c.slot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data, c.kept_data) << c.slot << " " << c.size;
    EXPECT_EQ(s->size_bytes, c.kept_size) << c.slot << " " << c.size;
    EXPECT_EQ(host_sfx_replaced(), c.replaced) << c.slot << " " << c.size;
  }

  // Slot 23 still holds the wave from the last row; without this the count of 0 expected below
  // would fail.
  host_interface_clear();
  host_set_sfx(24, wave, 4);
  host_set_sfx(-1, wave, 4);
  EXPECT_EQ(host_sfx_replaced(), 0) << "slots outside 0..23 are ignored";
  EXPECT_EQ(host_sfx_slot(24), nullptr);

  const int32_t formats[][2] = {{0, 0}, {5, 5}, {6, 0}, {-1, 0}};
  for (const auto& [code, kept] : formats) {
    // A valid format goes in first, so a kept 0 shows that a code outside 0..5 resets the format;
    // had the call been ignored, the 3 would remain.
    host_set_sfx_format(7, 3);
    host_set_sfx_format(7, code);
    EXPECT_EQ(host_sfx_slot(7)->format, kept) << code;
  }
  // Both ends of the name table, then the first index past it, which answers null.
  EXPECT_STREQ(host_sfx_name(0), "airnuke.wav");
  EXPECT_STREQ(host_sfx_name(23), "wintune.wav");
  EXPECT_EQ(host_sfx_name(24), nullptr);
}

TEST_F(InterfaceTest, SettingsStatusAndWindowRectKeepOnlyWhatIsValid) {
  const int32_t statuses[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& [status, kept] : statuses) {
    // Starting from 2 tells a reset from a refusal: status 3 must leave 0, not the 2 set just
    // before.
    host_set_settings_status(2);
    host_set_settings_status(status);
    EXPECT_EQ(host_settings_status(), kept) << status;
  }

  // The order is left, top, right, bottom, so this is 800 x 600; the last argument is a flag, and
  // 7 is kept as 1.
  host_set_window_rect(10, 20, 810, 620, 7);
  EXPECT_EQ(host_window_rect().valid, 1);
  EXPECT_EQ(host_window_rect().maximised, 1);
  host_set_window_rect(10, 20, 10, 620, 0);
  EXPECT_EQ(host_window_rect().valid, 0) << "left = right is not a rectangle to restore";
  // The same rule for height: top and bottom are both 620.
  host_set_window_rect(10, 620, 810, 620, 0);
  EXPECT_EQ(host_window_rect().valid, 0);
}

// The name room behind each folder: 20 units for the frame dumps, 24 for the presented ones, all
// under 260. Every folder is said to exist here, so only the length decides.
TEST_F(InterfaceTest, DumpFoldersLeaveRoomForTheirFileNames) {
  host_fs().kind = [](const char16_t*) { return kFsFolder; };
  // Worked at the edges: 235 + 24 = 259 fits under 260 and 236 + 24 = 260 does not; for the frame
  // dumps 239 + 20 = 259 fits and 240 + 20 = 260 does not.
  struct Case {
    size_t length;
    int32_t frames;
    int32_t presented;
  } cases[] = {{235, 0, 0}, {236, 0, -1}, {239, 0, -1}, {240, -1, -1}};
  for (const Case& c : cases) {
    const std::u16string folder(c.length, u'd');
    EXPECT_EQ(host_set_dump_frames_dir(folder.c_str()), c.frames) << c.length;
    EXPECT_EQ(host_set_dump_presented_dir(folder.c_str()), c.presented) << c.length;
  }
  EXPECT_EQ(host_set_dump_frames_dir(nullptr), 0) << "null switches the dumps off";
  EXPECT_EQ(host_set_dump_presented_dir(u""), 0);
}

TEST_F(InterfaceTest, DumpFoldersMustExist) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qor64-iface-" + test_run_tag());
  // The first two calls must find no folder, so anything already under this name is removed before
  // they run.
  fs::remove_all(dir);
  const std::string narrow = dir.string();
  const std::u16string folder(narrow.begin(), narrow.end());
  EXPECT_EQ(host_set_dump_frames_dir(folder.c_str()), -1);
  EXPECT_EQ(host_set_dump_presented_dir(folder.c_str()), -1);
  fs::create_directories(dir);
  EXPECT_EQ(host_set_dump_frames_dir(folder.c_str()), 0);
  EXPECT_EQ(host_set_dump_presented_dir(folder.c_str()), 0);
  // The accepted folders stay set after the test and TearDown does not touch them, so both dumps
  // are switched off before the directory is deleted.
  host_set_dump_frames_dir(nullptr);
  host_set_dump_presented_dir(nullptr);
  fs::remove_all(dir);
}

// host_set_style and host_switch_style: the next-style request goes to the Custom graphics first;
// a kind in force or refused ends the switch before the menu and the style routine.
TEST_F(InterfaceTest, StyleSwitchAsksCustomGraphicsFirstAndReportsOnlyAcceptedKinds) {
  // Static because the next_style lambda below captures nothing; both are set again for each run.
  static int32_t custom_answer = 0;
  static int32_t custom_asked = 0;
  struct Case {
    int32_t kind;
    bool custom;
    int32_t custom_answer;
    // The window choice's answer: 0 accepts the kind, 1 says it is already in force, -1 refuses
    // it. Only 0 lets the switch reach the refresh and the style routine.
    int32_t choose_answer;
    Calls calls;
    int32_t asked;
  } cases[] = {
      {-1, true, 1, 0, {}, 1},
      {-1, true, 0, 0, {"present", "choose -1", "refresh", "style 4"}, 1},
      {-1, false, 0, 0, {"present", "choose -1", "refresh", "style 4"}, 0},
      {3, true, 1, 0, {"present", "choose 3", "refresh", "style 4"}, 0},  // only the next style asks it
      {4, false, 0, 1, {"present", "choose 4"}, 0},                        // already in force
      {2, false, 0, -1, {"present", "choose 2"}, 0},                       // refused
  };
  for (const Case& c : cases) {
    // Both entry points must give the same calls for every row.
    for (void (*run)(int32_t) : {host_set_style, host_switch_style}) {
      host_interface_clear();
      // Registered after the clear, which would otherwise drop it.
      host_on_style([](int32_t kind) { HostInputScene::current()->calls.push_back("style " + std::to_string(kind)); });
      CustomGraphicsOps custom{};
      custom.next_style = [] {
        ++custom_asked;
        return custom_answer;
      };
      host_set_custom_graphics_ops(c.custom ? &custom : nullptr);
      custom_answer = c.custom_answer;
      custom_asked = 0;
      scene.choose_answer = c.choose_answer;
      // The style routine is told the kind in force, not the one asked for: with 4 here, a request
      // for 3 records "choose 3" and then "style 4".
      scene.kind_in_force = 4;
      scene.calls.clear();
      run(c.kind);
      EXPECT_EQ(scene.calls, c.calls) << c.kind << " " << c.custom << " " << c.choose_answer;
      EXPECT_EQ(custom_asked, c.asked) << c.kind;
    }
  }

  host_interface_clear();  // no style routine: the switch still happens
  scene.calls.clear();
  // The last row left -1 here, which would end the switch right after "choose 5".
  scene.choose_answer = 0;
  host_set_style(5);
  EXPECT_EQ(scene.calls, (Calls{"present", "choose 5", "refresh"}));
}

TEST_F(InterfaceTest, InitialStyleFallsBackToWindowsWhenRefused) {
  struct Case {
    int32_t kind;
    // The one kind the scene turns down, -1 for none. With 5 refused, 5 is tried, then 0, and 0 is
    // returned; an out-of-range 6 is never tried and goes straight to 0.
    int32_t refused;
    int32_t shown;
    Calls calls;
  } cases[] = {
      {1, -1, 1, {"initial 1", "refresh"}},
      {5, 5, 0, {"initial 5", "initial 0", "refresh"}},
      {6, -1, 0, {"initial 0", "refresh"}},  // 0..5 only
  };
  for (const Case& c : cases) {
    scene.initial_refused = c.refused;
    scene.calls.clear();
    EXPECT_EQ(host_set_initial_style(c.kind), c.shown) << c.kind;
    EXPECT_EQ(scene.calls, c.calls) << c.kind;
  }
}

TEST_F(InterfaceTest, DisplaySettersHandOnAFlagAndTheirFollowUps) {
  // Flags arrive as 0 or 1 whatever was passed (7 and 9 become 1), while the two scales go through
  // unchanged. The wheel zoom records only its refresh, so its value is read back after the loop.
  struct Case {
    void (*set)(int32_t);
    int32_t value;
    Calls calls;
  } cases[] = {
      {host_set_one_to_one, 7, {"one-to-one 1", "cursor", "repaint", "refresh"}},
      {host_set_popup_scale, 3, {"popup-scale 3", "repaint"}},
      {host_set_tool_scale, 2, {"tool-scale 2", "repaint"}},
      {host_set_scanlines, 9, {"scanlines 1", "refresh"}},
      {host_set_wheel_zoom, 0, {"refresh"}},
  };
  for (const Case& c : cases) {
    scene.calls.clear();
    c.set(c.value);
    EXPECT_EQ(scene.calls, c.calls) << c.calls.front();
  }
  // Relies on the table's last row having set the zoom to 0.
  EXPECT_EQ(host_wheel_zoom(), 0);
  host_set_wheel_zoom(5);
  EXPECT_EQ(host_wheel_zoom(), 1);
}

TEST_F(InterfaceTest, TheFirstLayoutQueryMarksAGameInProgress) {
  int32_t w = 0, h = 0;
  // Must come before the install below, since the answer 0 depends on it.
  EXPECT_EQ(host_first_layout_size(&w, &h), 0) << "nothing before the interface is installed";
  host_interface_install();
  scene.layout_w = 1280;
  scene.layout_h = 960;
  // Leaves only what the two queries record; together they give a single hold-end and hold pair,
  // in that order.
  scene.calls.clear();
  ASSERT_EQ(host_layout_size(&w, &h), 1);
  EXPECT_EQ(host_game_in_progress(), 0) << "only the first layout query starts a game";
  ASSERT_EQ(host_first_layout_size(&w, &h), 1);
  EXPECT_EQ(host_game_in_progress(), 1);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  EXPECT_EQ(scene.calls, (Calls{"hold-end 2726x1600", "hold 2726x1600"}));
}

TEST_F(InterfaceTest, SlotsReplaceAndEmptySlotsAreSkipped) {
  static int32_t first = 0, second = 0;
  host_on_settings_save([] { ++first; });
  host_on_settings_save([] { ++second; });
  // A second registration takes the slot over, so one save runs the second routine and never the
  // first.
  host_settings_save_now();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Null empties the slot: the next save calls nothing and second stays at 1.
  host_on_settings_save(nullptr);
  host_settings_save_now();
  EXPECT_EQ(second, 1);

  CustomGraphicsOps custom{};
  custom.mod_count = [] { return 3; };
  host_set_custom_graphics_ops(&custom);
  // An assertion that stops the test, because the next line calls through this pointer.
  ASSERT_NE(host_custom_graphics_ops().mod_count, nullptr);
  EXPECT_EQ(host_custom_graphics_ops().mod_count(), 3);
  host_set_custom_graphics_ops(nullptr);
  EXPECT_EQ(host_custom_graphics_ops().mod_count, nullptr);
}

// Without a host window only w16's relayout question counts; the native-window mode is not asked.
TEST_F(InterfaceTest, ScreenStaleWithoutAWindowAsksOnlyForARelayout) {
  static int32_t relayout = 0, admitted = 0;
  // Answers for 800 x 600 alone, so the 0 for 640 x 480 shows that the caller's size reaches the
  // question unchanged.
  present_routines.w16_relayout_needed = [](int32_t w, int32_t h) { return w == 800 && h == 600 ? relayout : 0; };
  // The mode claims to be on with a stale menu, so the later 0 with no relayout due shows that
  // neither answer counted.
  host_native_mode_ops.mode_on = [] { return 1; };
  host_native_mode_ops.admit = [] { ++admitted; };
  host_native_mode_ops.menu_stale = [] { return 1; };
  relayout = 1;
  EXPECT_EQ(host_screen_stale(800, 600), 1);
  EXPECT_EQ(host_screen_stale(640, 480), 0);
  relayout = 0;
  EXPECT_EQ(host_screen_stale(800, 600), 0);
  EXPECT_EQ(admitted, 0);
  // TearDown does not reset this table, so the test does it itself.
  host_native_mode_ops = HostNativeModeOps{};
}

}  // namespace
