// The Windows Birth played natively in the whole program: start-up's sequence on the synthetic
// edition with the real presentation controller, the title menu's first choice starting a new game
// whose Birth movie the game seeks to its start; the DOS engine's Birth is a recorder stepping
// through the DOS story (scene 1 faded in, its pictures and captions, the fade to scene 2), and the
// controller's Birth driver shows the native replica as the windows presentation's surface. Its
// pictures at scene 1 faded in, at a caption and in the middle of the fade are the goldens; at the
// first caption it is the very picture the game's own movie draws under Wine (whole_shell.sh's
// golden). When the game's Birth is over the driver stops and the windows presentation shows its
// own surface again.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "present/birth/bs_driver.h"
#include "present/birth/bs_store.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "support/dos_birth_recorder.h"
#include "support/golden_png.h"
#include "support/test_files.h"
#include "whole/whole_computer_game.h"

namespace {

using namespace whole_computer_game;

constexpr uint64_t kVirtualLimitUs = 300'000'000;  // of w16's clock, far past the Birth's end
constexpr uint32_t kBirthDestroyReturn = 0x11E001E8;  // the game's Birth over

// A picture of the windows presentation's surface as it was shown at one step of the DOS story.
struct ShownPicture {
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  int32_t replica_frame = 0, picture = 0, caption = 0;
};

struct BirthRun {
  bool stop = false;
  bool out_of_time = false;
  std::string at_story_end;     // bs_diag_text when the DOS story reached its last step
  uint32_t frames_after_game_birth = 0;  // from the game's DestroySequencePlayer of its Birth on
  std::string after_game_birth;  // bs_diag_text two frames after it
  bool birth_surface_after = false;
};
BirthRun g_birth;

class WholeBirthTest : public WholeComputerGameTest {
 protected:
  void SetUp() override {
    WholeComputerGameTest::SetUp();
    g_birth = BirthRun{};
    // The controller itself, not the recorder, takes w16's reports and ticks.
    present_install_routines();
    // The Birth store reads the edition's resource files from the data folder.
    data_ = std::filesystem::temp_directory_path() / ("qor-wbirth-" + test_run_tag());
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    for (const auto& [name, bytes] : edition_windows())
      if (name.rfind("qordata", 0) == 0 || name.rfind("QorData", 0) == 0)
        std::ofstream(data_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(host_set_data_folder(data_.u16string().c_str()), 0);
  }
  void TearDown() override {
    WholeComputerGameTest::TearDown();
    bs_reset();
    bs_set_enabled(0);
    bs_assets_close();
    probe_clear();
    pres_controller_clear();
    host_close_all_files();
    host_set_data_folder(nullptr);
    std::filesystem::remove_all(data_);
  }

  // The program as qor64.exe starts it, with the observer, its listeners and the Birth's wish the
  // real ones; the run stops once g_birth.stop is set.
  int32_t run_birth() {
    StartupEntryServices services = platform_services(1234);
    const StartupEntryServices real = startup_entry_services_default();
    services.probe_init = real.probe_init;
    services.probe_add_listener = real.probe_add_listener;
    // The observer is set up just before the Birth's wish: a listener of ours then sees the game's
    // Birth end, whatever the driver made of it.
    static int32_t (*real_birth)(int32_t, const char**) = nullptr;
    real_birth = real.birth_unavailable;
    services.birth_unavailable = [](int32_t wanted, const char** reason) {
      probe_add_listener(ProbeListener{nullptr, [](void*, const CallEvent& e) {
        if (e.hook == kHookDestroySequencePlayer && e.phase == 1 && e.return_address == kBirthDestroyReturn)
          g_birth.frames_after_game_birth = 1;
      }, nullptr});
      return real_birth(wanted, reason);
    };
    static void (*real_begin)() = nullptr;
    real_begin = real.begin_game;
    services.begin_game = [] {
      w16_set_queue_hooks(&w16_window_filter, &WholeBirthTest::answer_anything, &w16_dispatch_to_window);
      real_begin();
    };
    startup_entry_services() = services;
    install_game();
    keep_faults();
    vm_set_statement_callback([](uint32_t) {
      if (g_birth.stop) throw HostExit{-2};
    });
    return run_sequence();
  }

  static ShownPicture shown() {
    ShownPicture p;
    const Surface* s = pres_windows_ops.surface(pres_windows_ops.context);
    if (s == nullptr || s != bs_surface()) return p;
    p.width = s->width;
    p.height = s->height;
    p.pixels.assign(s->pixels, s->pixels + static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
    if (const BirthReplica* r = bs_driver().slot.replica) {
      p.replica_frame = bs_driver().frame;
      p.picture = r->shown_picture;
      p.caption = r->shown_caption;
    }
    return p;
  }
  static std::filesystem::path golden(const char* name) {
    return std::filesystem::path(QOR_SOURCE_DIR) / "tests/whole/golden" / name;
  }

  std::filesystem::path data_;
};

// Scene 1 faded in, its first and second captions, and the fade out to scene 2 at its fourth of
// eight steps, each as the windows presentation shows it while the game plays its own Birth; then
// the end of the game's Birth.
TEST_F(WholeBirthTest, TheGamesBirthIsShownByTheNativeReplicaPacedByTheDosStory) {
  std::vector<DosBirthState> steps = {DosBirthState{kBsDosNone, 0, 0, 0, 0}, DosBirthState{kBsDosPre, 1, 0, 0, 0}};
  DosBirthRecorder::fade(&steps, kBsDosFadeIn, 1, 8);
  const size_t faded_in = steps.size();
  steps.push_back(DosBirthState{kBsDosPic, 1, 0, 0, 0});
  const size_t first_caption = steps.size();
  steps.push_back(DosBirthState{kBsDosText, 1, 0, 0, 0});
  const size_t caption = steps.size();
  steps.push_back(DosBirthState{kBsDosText, 2, 0, 0, 0});
  steps.push_back(DosBirthState{kBsDosClear, 2, 0, 0, 0});
  const size_t mid_fade = steps.size() + 4;
  DosBirthRecorder::fade(&steps, kBsDosFadeOut, 2, 8);
  DosBirthRecorder::fade(&steps, kBsDosFadeIn, 2, 8);
  steps.push_back(DosBirthState{kBsDosPic, 2, 0, 0, 0});
  const size_t last = steps.size();
  steps.push_back(DosBirthState{kBsDosSetup, 0, 0, 0, 0});

  DosBirthRecorder dos(steps);
  std::map<size_t, ShownPicture> pictures;
  dos.before_step = [&](size_t step) {
    if (w16_virtual_us() > kVirtualLimitUs) g_birth.stop = g_birth.out_of_time = true;
    // The driver's "done" is taken at the first advance after the game's end, seen at the second.
    if (g_birth.frames_after_game_birth != 0 && ++g_birth.frames_after_game_birth == 3) {
      g_birth.after_game_birth = bs_diag_text();
      g_birth.birth_surface_after =
          bs_surface() != nullptr || pres_windows_ops.surface(pres_windows_ops.context) == nullptr;
      g_birth.stop = true;
    }
    if (step == 0) return bs_running() != 0;  // the DOS story begins with the game's Birth
    if (step == faded_in || step == first_caption || step == caption || step == mid_fade) pictures[step] = shown();
    if (step == last && g_birth.at_story_end.empty()) g_birth.at_story_end = bs_diag_text();
    return true;
  };
  run_birth();
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  ASSERT_TRUE(g_birth.stop) << bs_diag_text();
  EXPECT_FALSE(g_birth.out_of_time) << "no end of the game's Birth in five minutes: " << bs_diag_text();
  // One advance a step of the story from "pre" on, the last at the script's end frame.
  EXPECT_EQ(g_birth.at_story_end, "bs enabled 1 starts 1 offs 0 shows 1 advances " + std::to_string(last) +
                                      " fails 0 state on f 1480")
      << "empty: the game's Birth ended before the DOS story";
  // The game's Birth over, the driver stops and the windows presentation shows its own surface.
  EXPECT_EQ(g_birth.after_game_birth.rfind("bs enabled 1 starts 1 offs 0 shows 1 advances ", 0), 0u)
      << g_birth.after_game_birth;
  EXPECT_NE(g_birth.after_game_birth.find(" fails 0 state off f 1480"), std::string::npos) << g_birth.after_game_birth;
  EXPECT_FALSE(g_birth.birth_surface_after);
  ASSERT_EQ(pictures.size(), 4u) << g_birth.at_story_end;

  struct Expected {
    size_t step;
    const char* file;
    int32_t picture, caption;
    bool ours = true;
  };
  const Expected expected[] = {
      {faded_in, "whole_birth_scene1.png", 128, 0},
      {caption, "whole_birth_caption.png", 128, 2},
      {first_caption, "birth_first_caption.png", 128, 1, false},  // the game's own, drawn under Wine
      {mid_fade, "whole_birth_mid_fade.png", 128, 0},
  };
  for (const Expected& e : expected) {
    const ShownPicture& p = pictures[e.step];
    SCOPED_TRACE(e.file);
    ASSERT_EQ(p.width, 640) << "not the Birth surface";
    ASSERT_EQ(p.height, 480);
    EXPECT_EQ(p.picture, e.picture);
    EXPECT_EQ(p.caption, e.caption) << "frame " << p.replica_frame;
    expect_golden_png(golden(e.file), p.pixels.data(), p.width, p.height, e.ours);
  }
}

}  // namespace
