// The Modern startup over the real startup art of a pack of our own: black while the art is being
// prepared over the game's intro, the intro once it is ready; a pack whose startup section is not
// complete leaves the game's own screen and says why in the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "pack_reader_fixture.h"

namespace {

struct MsaStartupWithArt : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    ModernStartupServices r = modern_startup_default_services();
    r.compose_is_on = [] { return int32_t{1}; };
    r.compose_ready = [] { return int32_t{1}; };
    r.active_kind = [] { return int32_t{0}; };
    r.now_us = [](uint64_t us) { return us; };
    r.host_focus = [] { return int32_t{1}; };
    r.frame_due = [] { return int32_t{1}; };
    r.own_clock_held = [] { return int32_t{0}; };
    modern_startup_services = r;
    modern_startup_reset();
  }
  void TearDown() override {
    modern_startup_reset();
    modern_startup_services = modern_startup_default_services();
    PackReaderTest::TearDown();
  }
  // Steps the startup in the game's intro until the art is no longer preparing (two minutes at most);
  // the views chosen on the way, each once.
  std::string step_until_prepared() {
    std::string views;
    modern_startup_state().phase.phase = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    uint64_t us = 0;
    while (std::chrono::steady_clock::now() < end) {
      modern_startup_step(us += 1000);
      const std::string name = modern_startup_name_of(modern_startup_state().chosen_view);
      if (views.size() < name.size() || views.compare(views.size() - name.size(), name.size(), name) != 0)
        views += (views.empty() ? "" : " ") + name;
      if (startup_art.readiness != 0) {
        modern_startup_step(us += 1000);
        return views + " " + modern_startup_name_of(modern_startup_state().chosen_view);
      }
      if (art_prep.batch > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ADD_FAILURE() << "the art stays at phase " << startup_art.phase;
    return views;
  }
};

TEST_F(MsaStartupWithArt, ACompleteSectionShowsBlackWhilePreparingThenTheIntro) {
  ModernPackWriter w;
  w.add_startup(modern_pack_startup());
  ASSERT_EQ(load_folder(w), "");
  EXPECT_EQ(step_until_prepared(), "black intro intro");
  EXPECT_EQ(modern_startup_active(), 1);
  const std::string status = modern_startup_status();
  EXPECT_EQ(status.rfind("modern startup: art ready, view 2, shown 1, intro own clock", 0), 0u) << status;
  // The startup's reset releases the art.
  modern_startup_reset();
  EXPECT_EQ(startup_art.readiness, 0);
  EXPECT_EQ(startup_art.backdrop, nullptr);
}

TEST_F(MsaStartupWithArt, AnIncompleteSectionLeavesTheGameAndSaysWhy) {
  ModernPackStartup section = modern_pack_startup();
  section.drop_image("intro-panorama");
  ModernPackWriter w;
  w.add_startup(section);
  ASSERT_EQ(load_folder(w), "");
  EXPECT_EQ(step_until_prepared(), "game game");
  EXPECT_EQ(modern_startup_active(), 0);
  EXPECT_STREQ(modern_startup_view_name(), "game");
  const std::string status = modern_startup_status();
  EXPECT_EQ(status.rfind("modern startup: art failed: startup: the pack has no complete startup section, view 0, "
                         "shown 0",
                         0),
            0u)
      << status;
}

}  // namespace
