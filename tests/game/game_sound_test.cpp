// Sound effects by number: what reaches the host (a play, a stop or nothing), the start-up folder
// chosen first, the fold of the second leader numbers, and the watched entry with its number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/world_sound.h"
#include "game_resource_test.h"
#include "sound/sound_routines.h"
#include "w16/kernel/w16_platform.h"

namespace {

std::vector<std::string>& played() {
  static std::vector<std::string> v;
  return v;
}
// Names as the host gets them (the DOS layer's upper case), written in lower case.
void record_play(const char* name, int32_t async) {
  std::string s = name == nullptr ? "(stop)" : name;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  played().push_back(s + (name != nullptr && !async ? " (waits)" : ""));
}

class GameSoundTest : public GameResourceTest {
 protected:
  void SetUp() override {
    GameResourceTest::SetUp();
    w16_platform_start();  // sndPlaySound takes the name through the platform's scratch memory
    sound_routines.host_play_sound = record_play;
    played().clear();
    for (const GameRules::SoundFile& f : GameRules::sound_files()) {
      std::string upper = f.name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      files_.put(upper, {1});
    }
    gg_write16(gg::g_soundEnabled, 0, 1);
    gg_write16(gg::g_gameOptions, 0, 0x10);
    gg_write16(gg::g_soundIdRemap, 0, 1);
  }
  void TearDown() override {
    sound_routines = SoundRoutines{};
    GameResourceTest::TearDown();
  }
  std::string play(int n, uint16_t second = 1) {
    played().clear();
    call_(PlaySoundEffect, VM_FN(PlaySoundEffect), w(n), Word{second});
    std::string s;
    for (const std::string& p : played()) s += (s.empty() ? "" : ", ") + p;
    return s;
  }
  static std::string name_of(uint16_t number) {
    for (const GameRules::SoundFile& f : GameRules::sound_files())
      if (f.number == number) return f.name;
    return "?";
  }
};

TEST_F(GameSoundTest, NumbersPlayStopOrNothing) {
  struct Case {
    uint16_t enabled, options, remap;
    int number;
    std::string heard;
  };
  const std::vector<Case> cases = {
      {0, 0x10, 1, 1, ""},  // no sound at all: not even a stop
      {0, 0x10, 1, 3, ""},
      {1, 0x00, 1, 0, "(stop)"},  // the option off still stops
      {1, 0x00, 1, 1, "(stop)"},
      {1, 0x00, 1, 3, ""},
      {1, 0x10, 1, 3, "opening.wav"},
      {1, 0x10, 1, 19, name_of(5)},
      {1, 0x10, 1, 32, name_of(18)},
      {1, 0x10, 1, 4, "opening.wav"},
      {1, 0x10, 1, 41, "s_land.wav"},
      {1, 0x10, 0, 19, ""},
      {1, 0x10, 0, 32, ""},
      {1, 0x10, 0, 4, ""},
      {1, 0x10, 0, 41, ""},
      {1, 0x10, 0, 5, name_of(5)},
      {1, 0x10, 1, 36, ""},
      {1, 0x10, 1, 44, ""},
      {1, 0x10, 1, -1, ""},  // code 127: not a stop, no file
      {1, 0x10, 1, 43, "cannon.wav"},
  };
  for (const Case& c : cases) {
    gg_write16(gg::g_soundEnabled, 0, c.enabled);
    gg_write16(gg::g_gameOptions, 0, c.options);
    gg_write16(gg::g_soundIdRemap, 0, c.remap);
    for (uint16_t second : {1, 3, 0xFFFF})
      EXPECT_EQ(play(c.number, second), c.heard) << c.number << " enabled " << c.enabled << " options " << c.options
                                                 << " remap " << c.remap << " second " << second;
  }
  // Every number with a file: its name.
  for (const GameRules::SoundFile& f : GameRules::sound_files()) EXPECT_EQ(play(f.number), f.name) << f.number;
}

TEST_F(GameSoundTest, TheStartupFolderIsChosenBeforeEachEffect) {
  vm_write_bytes(gg_addr(gg::g_startupDir), "C:\\", 4);
  gg_write16(gg::g_startupDrive, 0, 0);  // none recorded: the folder stays
  play(3);
  EXPECT_EQ(w16_dos_root_current(), 0);
  gg_write16(gg::g_soundEnabled, 0, 0);
  gg_write16(gg::g_startupDrive, 0, 3);
  play(1);
  EXPECT_EQ(w16_dos_root_current(), 0);  // no sound: nothing done
  gg_write16(gg::g_soundEnabled, 0, 1);
  gg_write16(gg::g_gameOptions, 0, 0);
  EXPECT_EQ(play(1), "(stop)");
  EXPECT_EQ(w16_dos_root_current(), 1);  // drive C selected, then its folder
}

TEST_F(GameSoundTest, TheWatchedEntryCarriesTheNumber) {
  play(38, 3);
  ASSERT_FALSE(call_.events().empty());
  const CallEvent& entry = call_.events().front();
  EXPECT_EQ(entry.callee, VM_FN(PlaySoundEffect)->address);
  EXPECT_EQ(entry.phase, 1);
  EXPECT_EQ(vm_read16(entry.args), 38u);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"PlaySoundEffect>"}));  // watched at its entry only
}

}  // namespace
