// The small services: system metrics, the beep, sndPlaySound with the DOS name rule before any
// name reaches the host, and WinHelp's diagnostic line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sound_routines.h"
#include "support/host_files_memory.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_services.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_fixture.h"

namespace {

// Calls the small user services the way a program would and checks both the answer and what
// arrived on the host side. SetUp points the host's play routine at a recorder, so plays land in
// one shared list, while files come from an in-memory double that also notes which names it was
// asked for. Reports to the window observer and the debugger output are read back through the base
// fixture. The sound routines and the screen size are global, so TearDown restores them; otherwise
// a resized screen would leak into the next test.
struct Played {
  std::string name;  // "(stop)" for a null name
  int32_t async;
  bool operator==(const Played&) const = default;
};

// The recorder is installed as a plain function and has no fixture to reach, so the list is a
// function static. It outlives each test, which is why SetUp clears it.
std::vector<Played>& played() {
  static std::vector<Played> p;
  return p;
}

void record_play(const char* name, int32_t async) { played().push_back(Played{name ? name : "(stop)", async}); }

class W16ServicesTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    played().clear();
    sound_routines.host_play_sound = record_play;
  }
  void TearDown() override {
    sound_routines = SoundRoutines{};
    w16_resize_screen(640, 480, 0);
    W16UserTest::TearDown();
  }
  HostFilesMemory files_;
};

TEST_F(W16ServicesTest, SystemMetricsFollowTheScreen) {
  struct Case {
    int16_t index;
    int16_t value;
  };
  // The last two indexes, -1 and 0x7FFF, lie outside the table and must answer 0 rather than read
  // past it.
  const Case fixed[] = {{2, 17}, {4, 20}, {7, 4}, {11, 32}, {15, 18}, {19, 1}, {22, 0}, {27, 0}, {28, 100},
                        {29, 28}, {32, 3}, {35, 28}, {36, 4}, {39, 64}, {42, 0}, {43, 0}, {-1, 0}, {0x7FFF, 0}};
  for (const Case& c : fixed) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  const int16_t screen[][4] = {{640, 480, 640, 460}, {800, 600, 800, 580}};
  for (const auto& s : screen) {
    w16_resize_screen(s[0], s[1], 0);
    EXPECT_EQ(GetSystemMetrics(0), s[0]);
    EXPECT_EQ(GetSystemMetrics(1), s[1]);
    // Metrics 16 and 17 are the client area of a full-screen window: the width is unchanged and
    // the height loses the 20 rows of metric 4, so 480 gives 460 and 600 gives 580.
    EXPECT_EQ(GetSystemMetrics(16), s[2]);
    EXPECT_EQ(GetSystemMetrics(17), s[3]);
  }
}

TEST_F(W16ServicesTest, MessageBeepIsReportedThenBeepsWhateverTheType) {
  const int beeps = host_.beeps;
  MessageBeep(0x40);
  MessageBeep(0xFFFF);
  EXPECT_EQ(host_.beeps, beeps + 2);
  const std::vector<RecordedWindowEvent> beep = events(kW16SoundEventBeep);
  ASSERT_EQ(beep.size(), 2u);
  EXPECT_EQ(beep[0].a, 0u);
  EXPECT_EQ(beep[0].b, 0x40u);
  EXPECT_EQ(beep[1].b, 0xFFFFu);
}

TEST_F(W16ServicesTest, OnlyDosNamesOfExistingFilesPlay) {
  files_.put("BELL.WAV", {1, 2, 3});
  files_.put_archive("DRUM.WAV", {1});
  // A file of this name really exists in the double, so the refusal below can come only from the
  // name rule and not from a missing file.
  files_.put("CON", {1});
  struct Case {
    const char* name;  // null: the null pointer
    uint16_t flags;
    int16_t result;
    std::vector<Played> plays;
  };
  // A name that cannot be played gives 1 without kW16SndNoDefault and 0 with it, and nothing
  // reaches the player either way. GONE.WAV shows both answers.
  const Case cases[] = {
      {"BELL.WAV", 0, 1, {{"BELL.WAV", 0}}},
      {"bell.wav", kW16SndAsync, 1, {{"BELL.WAV", 1}}},
      {"C:\\QOR\\BELL.WAV", kW16SndAsync | kW16SndNoDefault, 1, {{"BELL.WAV", 1}}},
      {"DRUM.WAV", 0, 1, {{"DRUM.WAV", 0}}},
      {nullptr, kW16SndNoDefault, 1, {{"(stop)", 0}}},
      {"GONE.WAV", 0, 1, {}},
      {"GONE.WAV", kW16SndNoDefault, 0, {}},
      {"..\\BELL.WAV", kW16SndNoDefault, 0, {}},
      {"D:\\BELL.WAV", kW16SndNoDefault, 0, {}},
      {"CON", kW16SndNoDefault, 0, {}},
      {"\\BELL.WAV", 0, 1, {}},
      {"BELL.WAVE.WAV", 0, 1, {}},  // two dots: no DOS name
  };
  for (const Case& c : cases) {
    const std::string what = c.name ? c.name : "(null)";
    played().clear();
    files_.names_seen.clear();
    present_.window_events.clear();
    const FarPtr name = c.name ? far_string(c.name) : 0;
    EXPECT_EQ(sndPlaySound(name, c.flags), c.result) << what;
    EXPECT_EQ(played(), c.plays) << what;
    // Even a refused name must not be looked up in its raw form: drive and directory are gone
    // before the host is asked, and a device name is not asked for at all.
    for (const std::string& seen : files_.names_seen) {
      EXPECT_EQ(seen.find_first_of(":\\"), std::string::npos) << what << " reached the host as " << seen;
      EXPECT_NE(seen, "CON") << what;
    }
    // One report is due for each call, refused ones included, and it carries the caller's own
    // pointer and flags.
    const std::vector<RecordedWindowEvent> reports = events(kW16SoundEventPlay);
    ASSERT_EQ(reports.size(), 1u) << what;
    EXPECT_EQ(reports[0].a, name) << what;
    EXPECT_EQ(reports[0].b, c.flags) << what;
  }
  // A name that cannot be read plays nothing and does not stop the program.
  played().clear();
  EXPECT_EQ(sndPlaySound(vm_far(0x7FF0, 0), kW16SndNoDefault), 0);
  EXPECT_EQ(sndPlaySound(vm_far(0x7FF0, 0), 0), 1);
  EXPECT_TRUE(played().empty());
}

TEST_F(W16ServicesTest, WinHelpLogsTheRequestAndShowsABoxUnlessItQuits) {
  host_.debug_outputs.clear();
  EXPECT_EQ(WinHelp(0, far_string("QORHELP.HLP"), kW16HelpQuit, 0), 1);
  // The quoted name is cut to 39 characters, so 50 letters leave 39 in the line.
  EXPECT_EQ(WinHelp(0, far_string(std::string(50, 'h')), kW16HelpQuit, 7), 1);
  // The pieces are joined first, so the check does not depend on how many writes a line takes.
  std::string log;
  for (const std::string& piece : host_.debug_outputs) log += piece;
  EXPECT_EQ(log, "WinHelp \"QORHELP.HLP\" command 00002 (no help viewer)\n"
                 "WinHelp \"" + std::string(39, 'h') + "\" command 00002 (no help viewer)\n");

  // Any other command goes on to the message box; a quit already posted ends it at once and is
  // posted again for the game's own loop.
  host_.debug_outputs.clear();
  PostQuitMessage(4);
  EXPECT_EQ(WinHelp(0, far_string("QORHELP.HLP"), 3, 0), 1);
  ASSERT_FALSE(host_.debug_outputs.empty());
  EXPECT_EQ(host_.debug_outputs[0].rfind("WinHelp \"QORHELP.HLP\" command 00003 (no help viewer)", 0), 0u);
  EXPECT_EQ(w16_queue.quit, 1);
  EXPECT_EQ(w16_queue.quit_code, 4);
}

}  // namespace
