// The Modern startup in the real presentation controller over the synthetic edition's game
// windows: with the startup's phase record scripted (the title, then play), the controller's
// advances present the startup's 1280 x 800 canvas into the host frame while it shows, and the
// game's own 640 x 480 picture once its view is the game's again.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/map_window.h"
#include "game/tool_windows_fixture.h"
#include "modern/modern_routines.h"
#include "modern/pack/pack_routines.h"
#include "modern/screens/modern_startup.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "present/pres_surface.h"
#include "support/modern_startup_script.h"
#include "support/present_fakes.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"

namespace {

class WholeModernStartup : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();
    ToolWindowTest::SetUp();
    saved_ = modern_routines;
    saved_pack_ = pack_routines;
    modern_install_routines();
    modern_startup_services = modern_startup_scripted_services();
    pres_controller_clear();
    pres_init();
    pres_set_host_frame(host_.data(), 1280, 960);
    world().island({"5555", "5555", "55.."}, 4, 4);
    view(2, 2);
  }
  void TearDown() override {
    pres_set_host_frame(nullptr, 0, 0);
    pres_controller_clear();
    modern_startup_reset();
    modern_startup_services = modern_startup_default_services();
    modern_routines = saved_;
    pack_routines = saved_pack_;
    ToolWindowTest::TearDown();
  }
  void redraw(int32_t mode) {
    call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(mode));
  }
  // One core frame of the whole screen and one advance at the given time.
  void frame_and_advance(uint64_t us) {
    const Rect full{0, 0, 640, 480};
    pres_core_frame(w16_screen_pixels(), 640, 480, w16_screen_palette(), &full);
    pres_advance(us);
  }
  // Host pixels that are not the game's screen at factor 2.
  int64_t host_not_the_game() const {
    const uint8_t* screen = w16_screen_pixels();
    const uint8_t* rgb = w16_screen_palette();
    int64_t wrong = 0;
    for (int32_t y = 0; y < 960; ++y)
      for (int32_t x = 0; x < 1280; ++x) {
        const uint8_t* c = rgb + 3 * screen[size_t(y / 2) * 640 + size_t(x / 2)];
        wrong += host_[size_t(y) * 1280 + size_t(x)] != (uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]) ? 1 : 0;
      }
    return wrong;
  }

  std::vector<uint32_t> host_ = std::vector<uint32_t>(1280 * 960, 0x00ABCDEF);
  HostPresentRecorder presents_;
  ModernRoutines saved_;
  PackRoutines saved_pack_;
};

TEST_F(WholeModernStartup, TheControllerPresentsTheStartupsCanvasWhileItShowsThenTheGamesPicture) {
  redraw(0);
  // No phase yet and the art ready: the startup's intro replaces the game's screen from the first advance.
  frame_and_advance(100000);
  EXPECT_EQ(modern_routines.startup_active(), 1);
  EXPECT_STREQ(modern_routines.startup_screen_name(), "intro");
  ASSERT_FALSE(presents_.presents.empty()) << "the startup's picture is presented";
  const RecordedPresent intro = presents_.presents.back();
  EXPECT_EQ(intro.pixels, modern_startup_frame()->pixels);
  EXPECT_EQ(intro.width, 1280);
  EXPECT_EQ(intro.height, 800);
  EXPECT_GT(host_not_the_game(), 0) << "the host frame does not show the game's screen";

  // The game at its title and the intro over: the startup's menu, still its canvas.
  GamePhaseRecord& phase = modern_startup_state().phase;
  phase.phase = 2;
  modern_startup_state().intro_done = 1;
  presents_.presents.clear();
  frame_and_advance(200000);
  EXPECT_STREQ(modern_routines.startup_screen_name(), "menu");
  ASSERT_FALSE(presents_.presents.empty()) << "the menu's new picture is presented";
  EXPECT_EQ(presents_.presents.back().pixels, modern_startup_frame()->pixels);
  EXPECT_EQ(presents_.presents.back().width, 1280);

  // Play: within 3 s of the menu the last picture holds; then the view is the game's and the controller
  // presents the game's own picture again.
  phase.phase = 5;
  frame_and_advance(1000000);
  EXPECT_EQ(modern_startup_state().chosen_view, kStartupViewHold);
  EXPECT_EQ(modern_routines.startup_active(), 1);
  presents_.presents.clear();
  frame_and_advance(3300000);
  EXPECT_EQ(modern_startup_state().chosen_view, kStartupViewGame);
  EXPECT_EQ(modern_routines.startup_active(), 0);
  EXPECT_STREQ(modern_routines.startup_screen_name(), "game");
  ASSERT_FALSE(presents_.presents.empty()) << "the game's picture is presented";
  const RecordedPresent& game = presents_.presents.back();
  EXPECT_EQ(game.pixels, pres_windows_frame()->pixels);
  EXPECT_EQ(game.width, 640);
  EXPECT_EQ(game.height, 480);
  EXPECT_EQ(host_not_the_game(), 0) << "the host frame holds the game's screen at factor 2";
}

}  // namespace
