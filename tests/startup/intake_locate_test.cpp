// The start-up searches for the Windows, DOS and sound files, with their legacy settings keys,
// the not-found loop, the folder for saved games and the DOS folder against the Windows one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_pinned.h"
#include "startup/intake/intake.h"
#include "startup/startup_fixture.h"
#include "support/dos_edition.h"
#include "support/edition_writer.h"
#include "support/host_double.h"

namespace {

struct LocateBox {
  std::u16string text;
  uint32_t flags;
};
// These four vectors are globals because the dialogs are plain function pointers with no capture.
// They outlive a test, so SetUp must clear them or one test's boxes and answers would leak into
// the next.
std::vector<LocateBox> g_locate_boxes;
std::vector<int32_t> g_box_answers;      // answered in order; 2 (cancel) once used up
std::vector<std::u16string> g_locate_choices;  // paths the Open dialog gives, in order; then cancelled
std::vector<std::u16string> g_titles;

// Stands in for the message box: it records what was shown, then hands out the next queued answer.
// The fallback of 2 matters for the not-found loop, which ends on cancel, so a test that queues
// too few answers fails instead of hanging.
int32_t answer_box(void*, const char16_t* text, const char16_t*, uint32_t flags) {
  g_locate_boxes.push_back({text, flags});
  if (g_box_answers.empty()) return 2;
  const int32_t answer = g_box_answers.front();
  g_box_answers.erase(g_box_answers.begin());
  return answer;
}

// Stands in for the Open dialog. The title is recorded before the queue is checked, so g_titles
// counts cancelled dialogs too. On cancel it returns 0 and leaves *out untouched; 1 means a path
// was given.
int32_t choose(void*, const char16_t* title, int32_t, std::u16string* out) {
  g_titles.push_back(title);
  if (g_locate_choices.empty()) return 0;
  *out = g_locate_choices.front();
  g_locate_choices.erase(g_locate_choices.begin());
  return 1;
}

// Runs the searches against a real temporary folder, with only the dialogs and, in some tests, the
// write probe replaced. Each test starts with empty prog and cfg folders, so nothing is found
// until the test puts files there.
class IntakeLocate : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = edition_windows_exe();
    // The table is built from the same generated qor.exe that the editions contain, so those files
    // count as the pinned version. Passing a seed such as 3 or 9 to edition_windows_exe gives a
    // file that does not match.
    table = pinned_table_for(&dos_edition(), nullptr, &exe);
    pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
    g_locate_boxes.clear();
    g_box_answers.clear();
    g_locate_choices.clear();
    g_titles.clear();
    startup_system().message_box = answer_box;
    startup_system().choose_path = choose;
    std::filesystem::create_directories(temp.file("prog"));
    std::filesystem::create_directories(temp.file("cfg"));
    program = at("prog");
    settings_folder = at("cfg");
    settings_load(&store, settings_folder.c_str());
    // IntakePaths holds raw pointers into program and settings_folder, so neither string may be
    // reassigned while paths is in use.
    paths = IntakePaths{program.c_str(), settings_folder.c_str(), nullptr};
  }
  // Runs before the members are destroyed, so the pinned table is uninstalled while its rows still
  // exist.
  void TearDown() override {
    intake_locations_free(&locations);
    pinned_install(nullptr, 0);
  }
  std::u16string at(std::string name) const { return temp.at(std::move(name)); }
  void set(const char* key, const std::string& value) { settings_set_ascii(&store, key, value.c_str()); }
  void set_path(const char* key, const std::string& name) { settings_set(&store, key, at(name).c_str()); }
  bool has(const char* key) const { return settings_lookup(&store, key) != nullptr; }
  int32_t windows(const char16_t* data_arg = nullptr) {
    return intake_locate_windows(data_arg, nullptr, &paths, &store, &locations, msg, sizeof msg);
  }
  int32_t dos(const char16_t* dos_arg = nullptr) {
    return intake_locate_dos(nullptr, dos_arg, &paths, &store, &locations, msg, sizeof msg);
  }
  // Writes music_arg on every call, null included, so an argument from an earlier call cannot
  // carry over into a search that should start from GameData.
  int32_t music(const char16_t* music_arg = nullptr) {
    paths.music_arg = music_arg;
    return intake_locate_music(nullptr, nullptr, &paths, &store, &locations, msg, sizeof msg);
  }

  // Declared first and therefore destroyed last, after the host double and the temporary folder.
  SystemOpsGuard guard;
  HostDouble host;
  TempFolder temp;
  std::vector<uint8_t> exe;
  PinnedTable table;
  std::u16string program, settings_folder;
  SettingsStore store;
  IntakePaths paths{};
  // The kind fields tell where the files came from. As the tests pin them: 0 nothing, 1 command
  // line, 2 the GameData archive (also after an import), 3 beside the program, 4 a legacy folder
  // used in place, 5 chosen in the dialog.
  DataLocations locations{};
  char msg[1200] = {};
};

// Narrows UTF-16 by dropping the high byte, which is right only for ASCII. It serves to compare
// paths and box texts with char messages.
std::string text(const char16_t* t) {
  std::string out;
  for (; *t != 0; ++t) out.push_back(static_cast<char>(*t));
  return out;
}

}  // namespace

TEST_F(IntakeLocate, WindowsCommandLine) {
  edition_write_bytes(temp.file("win.zip"), edition_zip(edition_windows()));
  ASSERT_EQ(windows(at("win.zip").c_str()), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 1u);
  EXPECT_NE(locations.windows_zip, nullptr);
  EXPECT_EQ(std::u16string(locations.windows_source), at("win.zip"));
  // A folder, even a missing one, is taken unchecked: the data folder check comes later.
  for (const char* name : {"win", "missing"}) {
    // Free first, then reset: clearing the struct first would lose the pointers that the free
    // needs.
    intake_locations_free(&locations);
    locations = DataLocations{};
    ASSERT_EQ(windows(at(name).c_str()), 0);
    EXPECT_EQ(locations.windows_kind, 1u);
    EXPECT_EQ(std::u16string(locations.windows_folder), at(name));
    EXPECT_EQ(std::u16string(locations.windows_source), at(name));
  }
  edition_write_bytes(temp.file("bad.zip"), edition_zip({{"qor.exe", edition_windows_exe(3)}}));
  EXPECT_EQ(windows(at("bad.zip").c_str()), -1);
  EXPECT_NE(std::string(msg).find("does not hold the pinned qor.exe"), std::string::npos) << msg;
}

TEST_F(IntakeLocate, WindowsGameDataArchiveInAnyCase) {
  // The names differ in case from GameData/Qor-Windows.zip, yet the archive is found, and the
  // source is expected in the spelling used on disk.
  edition_write_bytes(temp.file("prog/gamedata/QOR-WINDOWS.ZIP"), edition_zip(edition_windows()));
  edition_write_folder(temp.file("old"), edition_windows());
  // The legacy folder is valid as well, so kind 2 below shows that GameData is searched before it.
  set_path("windows_data", "old");
  ASSERT_EQ(windows(), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 2u);
  EXPECT_EQ(std::u16string(locations.windows_source), at("prog/gamedata/QOR-WINDOWS.ZIP"));
  EXPECT_FALSE(has("windows_data"));  // the legacy key goes once GameData holds the files
  // The settings file exists now, so dropping the key was saved to disk and not just made in
  // memory.
  EXPECT_TRUE(temp.exists("cfg/qor64.cfg"));
  // A damaged archive stops the start.
  edition_write_bytes(temp.file("prog/gamedata/QOR-WINDOWS.ZIP"), {'P', 'K'});
  // A broken archive gives -1 instead of being passed over, so the player is not silently moved on
  // to other files.
  EXPECT_EQ(windows(), -1);
  EXPECT_NE(std::string(msg).find("cannot be used."), std::string::npos) << msg;
}

TEST_F(IntakeLocate, WindowsPreferredLegacyKeyComesFirst) {
  edition_write_bytes(temp.file("prog/GameData/Qor-Windows.zip"), edition_zip(edition_windows()));
  edition_write_folder(temp.file("old"), edition_windows());
  set_path("windows_data", "old");
  set("windows_preferred", "yes");  // only exactly "1" counts
  ASSERT_EQ(windows(), 0);
  EXPECT_EQ(locations.windows_kind, 2u);
  intake_locations_free(&locations);
  locations = DataLocations{};
  // Set again because the search before may drop the legacy key once GameData supplies the files.
  set_path("windows_data", "old");
  set("windows_preferred", "1");
  ASSERT_EQ(windows(), 0);
  // The preferred folder is imported (GameData already held its files) and its keys go.
  EXPECT_EQ(locations.windows_kind, 2u);
  EXPECT_EQ(std::u16string(locations.windows_source), at("prog/GameData/Qor-Windows.zip"));
  EXPECT_FALSE(has("windows_data"));
  EXPECT_FALSE(has("windows_preferred"));
  // When GameData cannot be written the folder is used in place and its keys stay.
  intake_locations_free(&locations);
  locations = DataLocations{};
  // With the archive gone, its absence at the end proves that nothing was imported.
  std::filesystem::remove(temp.file("prog/GameData/Qor-Windows.zip"));
  set_path("windows_data", "old");
  set("windows_preferred", "1");
  // The failing probe makes GameData count as unwritable, which rules out an import and leaves the
  // folder itself as the source.
  startup_system().write_probe = [](const char16_t*) { return -1; };
  ASSERT_EQ(windows(), 0);
  EXPECT_EQ(locations.windows_kind, 4u);
  EXPECT_EQ(std::u16string(locations.windows_folder), at("old"));
  EXPECT_TRUE(has("windows_data"));
  EXPECT_FALSE(temp.exists("prog/GameData/Qor-Windows.zip"));
}

TEST_F(IntakeLocate, WindowsBesideTheProgramThenLegacy) {
  edition_write_folder(temp.file("prog"), edition_windows());
  ASSERT_EQ(windows(), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 3u);
  EXPECT_EQ(std::u16string(locations.windows_folder), program);
  // A qor.exe beside the program that is not the pinned one stops the start.
  edition_write_bytes(temp.file("prog/qor.exe"), edition_windows_exe(9));
  EXPECT_EQ(windows(), -1);
  EXPECT_NE(std::string(msg).find("is not the pinned version"), std::string::npos);
  // Only the exe goes; the edition's other files stay in prog. Without a qor.exe the program
  // folder no longer counts as a candidate, and the search moves on to the legacy key.
  std::filesystem::remove(temp.file("prog/qor.exe"));
  edition_write_folder(temp.file("old"), edition_windows());
  // The key names the exe, not its folder. The search takes the folder around it, so the source
  // below is old, not old/qor.exe.
  set_path("windows_data", "old/qor.exe");
  startup_system().write_probe = [](const char16_t*) { return -1; };
  ASSERT_EQ(windows(), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 4u);  // GameData cannot be written: used in place
  EXPECT_EQ(std::u16string(locations.windows_source), at("old"));
  EXPECT_TRUE(has("windows_data"));
  // With the real probe back, the key that survived the last call is used again, this time for an
  // import. Keeping the key after use in place is what makes this later import possible.
  startup_system().write_probe = startup_system_default().write_probe;
  ASSERT_EQ(windows(), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 2u);  // imported
  EXPECT_EQ(std::u16string(locations.windows_source), at("prog/GameData/Qor-Windows.zip"));
  EXPECT_FALSE(has("windows_data"));
  // Neither the successes nor the rejected qor.exe opened a box; the question is kept for when
  // nothing is found.
  EXPECT_TRUE(g_locate_boxes.empty());
}

TEST_F(IntakeLocate, WindowsNotFoundLoop) {
  // Cancelled at once.
  ASSERT_EQ(windows(), -1);
  EXPECT_STREQ(msg, "Qorvania for Windows was not found, and no location was chosen.");
  ASSERT_EQ(g_locate_boxes.size(), 1u);
  EXPECT_EQ(g_locate_boxes[0].flags, 0x41u);  // OK and Cancel, information
  // rfind with position 0 compares only at the start, so this checks the opening of the text and
  // leaves the list of places after it free.
  EXPECT_EQ(text(g_locate_boxes[0].text.c_str()).rfind("Qorvania for Windows was not found.\n\nqor64 looks for", 0), 0u);
  EXPECT_TRUE(g_titles.empty());
  // OK, a wrong choice (warned), OK again, the dialog cancelled.
  g_locate_boxes.clear();
  // The three answers go to the question, the warning about the wrong choice, and the question
  // again. There is just one path, so the second dialog finds the queue empty and cancels. That
  // makes three boxes and two titles.
  g_box_answers = {1, 1, 1};
  g_locate_choices = {at("nothing")};
  EXPECT_EQ(windows(), -1);
  ASSERT_EQ(g_titles.size(), 2u);
  EXPECT_EQ(g_titles[0], u"Qorvania for Windows: choose qor.exe or a ZIP file");
  ASSERT_EQ(g_locate_boxes.size(), 3u);
  EXPECT_EQ(g_locate_boxes[1].flags, 0x30u);
  EXPECT_NE(text(g_locate_boxes[1].text.c_str()).find("is not a folder, qor.exe or a ZIP file"), std::string::npos);
}

TEST_F(IntakeLocate, DosNoneAndNone) {
  edition_write_bytes(temp.file("prog/GameData/Qor-DOS.zip"), {'P', 'K'});  // would stop the start
  // The word none ends the search before GameData is looked at; otherwise the damaged archive
  // there would give -1, as the call without an argument does below.
  ASSERT_EQ(dos(u"none"), 0);
  EXPECT_EQ(locations.dos_kind, 0u);
  EXPECT_EQ(dos(u"None"), -1);  // not the same word: checked as a path
  EXPECT_STREQ(msg, "None is not a folder, QOR.EXE or a ZIP file of Qorvania for DOS.");
  EXPECT_EQ(dos(), -1);
  EXPECT_NE(std::string(msg).find("cannot be used."), std::string::npos);
}

TEST_F(IntakeLocate, DosSearchOrder) {
  // DOS files are optional, so finding none is a success with kind 0, where the Windows search
  // would ask and then fail.
  ASSERT_EQ(dos(), 0);  // nothing anywhere: no DOS files
  EXPECT_EQ(locations.dos_kind, 0u);
  edition_write_folder(temp.file("QorDOS"), edition_dos());
  ASSERT_EQ(dos(at("QorDOS").c_str()), 0) << msg;
  EXPECT_EQ(locations.dos_kind, 1u);
  edition_write_bytes(temp.file("prog/GameData/qor-dos.ZIP"), edition_zip(edition_dos()));
  set_path("dos_data", "QorDOS");
  ASSERT_EQ(dos(), 0) << msg;
  EXPECT_EQ(locations.dos_kind, 2u);
  EXPECT_NE(locations.dos_zip, nullptr);
  EXPECT_FALSE(has("dos_data"));
  std::filesystem::remove(temp.file("prog/GameData/qor-dos.ZIP"));
  // The key has to be set anew, since the previous search removed it when GameData held the files.
  set_path("dos_data", "QorDOS");
  startup_system().write_probe = [](const char16_t*) { return -1; };
  ASSERT_EQ(dos(), 0);
  EXPECT_EQ(locations.dos_kind, 4u);  // GameData cannot be written: used in place
  EXPECT_EQ(std::u16string(locations.dos_source), at("QorDOS"));
  EXPECT_TRUE(has("dos_data"));
  set_path("dos_data", "gone");  // a legacy location no longer there is passed over quietly
  ASSERT_EQ(dos(), 0);
  EXPECT_EQ(locations.dos_kind, 0u);
  startup_system().write_probe = startup_system_default().write_probe;
  set_path("dos_data", "QorDOS");
  ASSERT_EQ(dos(), 0);
  EXPECT_EQ(locations.dos_kind, 2u);  // imported and verified
  // The import writes the archive under its own fixed spelling, not that of the qor-dos.ZIP
  // removed earlier.
  EXPECT_EQ(std::u16string(locations.dos_source), at("prog/GameData/Qor-DOS.zip"));
  EXPECT_NE(locations.dos_zip, nullptr);
  EXPECT_FALSE(has("dos_data"));
}

TEST_F(IntakeLocate, MusicFolderWithOneValidSound) {
  edition_write_folder(temp.file("snd"), edition_sounds({"OPENING.WAV"}));
  // The RIFF and WAVE marks are in place but the rest is junk, so the file is reported as invalid:
  // the marks alone do not make a sound valid.
  temp.write("snd/airnuke.wav", "RIFF....WAVEjunk and more junk");
  ASSERT_EQ(music(at("snd").c_str()), 0) << msg;
  EXPECT_EQ(locations.sound_kind, 1u);
  // Only loaded sounds are counted. The slots seen here are 0 for airnuke, 14 for opening and 23,
  // the last of 24, for wintune. One valid sound is enough for the folder to be accepted.
  EXPECT_EQ(locations.sound_count, 1);
  EXPECT_EQ(locations.sound_status[14], kSoundLoaded);
  EXPECT_EQ(locations.sound_status[0], kSoundInvalid);
  EXPECT_EQ(locations.sound_data[0], nullptr);
  EXPECT_EQ(locations.sound_status[23], kSoundAbsent);
  EXPECT_EQ(std::u16string(locations.sound_source), at("snd"));
  // A WAV file stands for its folder.
  ASSERT_EQ(music(at("snd/OPENING.WAV").c_str()), 0);
  EXPECT_EQ(std::u16string(locations.sound_source), at("snd"));
  intake_sounds_clear(&locations);
  EXPECT_EQ(music(u"none"), 0);
  EXPECT_EQ(locations.sound_kind, 0u);
  // This leaves only the invalid airnuke.wav. A folder named on the command line without one valid
  // sound is an error, not an empty result.
  std::filesystem::remove(temp.file("snd/OPENING.WAV"));
  EXPECT_EQ(music(at("snd").c_str()), -1);
  EXPECT_EQ(std::string(msg), text(at("snd").c_str()) +
                                  " has none of the game's 24 sound files (such as opening.wav) as a valid WAV file.");
  EXPECT_EQ(music(at("x.mp3").c_str()), -1);
  EXPECT_NE(std::string(msg).find("is not a folder, a WAV file or a ZIP file of music"), std::string::npos);
}

TEST_F(IntakeLocate, MusicZipWithTwoOpenings) {
  // Folder and case are ignored when matching names, so sfx/opening.wav and OPENING.WAV both claim
  // slot 14. Neither is picked: the slot is marked duplicate, and the count stays at 1 for
  // wintune.wav.
  EditionFiles files = edition_sounds({"sfx/opening.wav", "OPENING.WAV", "wintune.wav"});
  files["airnuke.wav"] = std::vector<uint8_t>(20, 0);
  edition_write_bytes(temp.file("snd.zip"), edition_zip(files));
  ASSERT_EQ(music(at("snd.zip").c_str()), 0) << msg;
  EXPECT_EQ(locations.sound_status[14], kSoundDuplicate);
  EXPECT_EQ(locations.sound_status[23], kSoundLoaded);
  EXPECT_EQ(locations.sound_status[0], kSoundInvalid);
  EXPECT_EQ(locations.sound_count, 1);
  ASSERT_NE(locations.sound_data[23], nullptr);
  EXPECT_EQ(std::vector<uint8_t>(locations.sound_data[23], locations.sound_data[23] + locations.sound_size[23]),
            files["wintune.wav"]);
}

TEST_F(IntakeLocate, MusicGameDataThenLegacy) {
  edition_write_bytes(temp.file("prog/GameData/CUSTOMMUSICSFX.zip"), edition_zip(edition_sounds({"opening.wav"})));
  // The two sources hold different sounds, so the loaded slot shows which was used: 14 for
  // GameData, 0 for the legacy folder.
  edition_write_folder(temp.file("old"), edition_sounds({"airnuke.wav"}));
  set_path("music_data", "old");
  ASSERT_EQ(music(), 0);
  EXPECT_EQ(locations.sound_kind, 2u);
  EXPECT_EQ(locations.sound_status[14], kSoundLoaded);
  EXPECT_FALSE(has("music_data"));
  std::filesystem::remove(temp.file("prog/GameData/CUSTOMMUSICSFX.zip"));
  set_path("music_data", "old");
  startup_system().write_probe = [](const char16_t*) { return -1; };
  ASSERT_EQ(music(), 0);
  EXPECT_EQ(locations.sound_kind, 4u);  // GameData cannot be written: used in place
  EXPECT_EQ(locations.sound_status[0], kSoundLoaded);
  EXPECT_TRUE(has("music_data"));
  set_path("music_data", "gone");
  ASSERT_EQ(music(), 0);
  EXPECT_EQ(locations.sound_kind, 0u);
  // The count must fall back to 0, since the same locations struct held a loaded sound from the
  // call before.
  EXPECT_EQ(locations.sound_count, 0);
  startup_system().write_probe = startup_system_default().write_probe;
  set_path("music_data", "old");
  ASSERT_EQ(music(), 0);
  EXPECT_EQ(locations.sound_kind, 2u);  // imported
  EXPECT_EQ(locations.sound_status[0], kSoundLoaded);
  EXPECT_EQ(std::u16string(locations.sound_source), at("prog/GameData/CustomMusicSfx.zip"));
  EXPECT_FALSE(has("music_data"));
}

TEST_F(IntakeLocate, LocateDataFreesEverythingOnALaterFailure) {
  edition_write_bytes(temp.file("win.zip"), edition_zip(edition_windows()));
  const std::u16string data = at("win.zip");
  ASSERT_EQ(startup_locate_data(data.c_str(), u"none", &paths, &store, &locations, msg, sizeof msg), 0);
  EXPECT_NE(locations.windows_zip, nullptr);
  intake_locations_free(&locations);
  // Kept in a named string because paths stores only the pointer, which must stay valid through
  // the call below. No such file is created, so the music step fails after the Windows archive has
  // been opened.
  const std::u16string bad_music = at("none.zip");
  paths.music_arg = bad_music.c_str();
  EXPECT_EQ(startup_locate_data(data.c_str(), u"none", &paths, &store, &locations, msg, sizeof msg), -1);
  EXPECT_EQ(locations.windows_zip, nullptr);
  // Freeing nulls the archive pointer but leaves the kind, so a nonzero kind does not prove that
  // files are still held.
  EXPECT_EQ(locations.windows_kind, 1u);
}

TEST_F(IntakeLocate, SaveFolderBesideTheProgramOrInSettings) {
  char16_t out[260];
  ASSERT_EQ(startup_save_folder(&paths, out, msg, sizeof msg), 0);
  EXPECT_EQ(std::u16string(out), program + u"\\Save");
  // In the original game directory the saves go to the settings folder.
  std::filesystem::create_directories(temp.file("g/ORIGINAL/qorwin"));
  const std::u16string original = at("g/ORIGINAL/qorwin/");
  IntakePaths in_original{original.c_str(), settings_folder.c_str(), nullptr};
  // The folder exists and the probe is not yet replaced, so the choice of the settings folder
  // comes from the directory's name and not from a failed write.
  ASSERT_EQ(startup_save_folder(&in_original, out, msg, sizeof msg), 0);
  EXPECT_EQ(std::u16string(out), settings_folder + u"\\Save");
  startup_system().write_probe = [](const char16_t*) { return -1; };
  EXPECT_EQ(startup_save_folder(&paths, out, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "No folder for the saved games can be written: neither Save in " + text(program.c_str()) +
                                  " nor Save in %LOCALAPPDATA%\\qor64.");
  // On failure the buffer is left as an empty string, not as the last folder tried.
  EXPECT_EQ(out[0], 0);
}

TEST_F(IntakeLocate, DosFolderMustNotBeTheWindowsFolder) {
  std::filesystem::create_directories(temp.file("data"));
  std::filesystem::create_directories(temp.file("other"));
  EXPECT_EQ(startup_check_dos_folder(at("data").c_str(), at("other").c_str(), msg, sizeof msg), 0);
  // Two equal names are accepted here because the folder does not exist, so matching text alone is
  // not a clash.
  EXPECT_EQ(startup_check_dos_folder(at("gone").c_str(), at("gone").c_str(), msg, sizeof msg), 0);
  EXPECT_EQ(startup_check_dos_folder(nullptr, at("data").c_str(), msg, sizeof msg), 0);
  // The texts differ but both lead to data, so the check has to resolve the paths before comparing
  // them. The message still quotes the path as it was given.
  EXPECT_EQ(startup_check_dos_folder(at("other/../data").c_str(), at("data").c_str(), msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "The DOS folder " + text(at("other/../data").c_str()) +
                                  " is the game's data directory; keep Qorvania for DOS in its own folder.");
  std::error_code ec;
  // The error_code form does not throw where links cannot be created; the link check is then
  // skipped.
  std::filesystem::create_directory_symlink(temp.file("data"), temp.file("link"), ec);
  if (!ec) {
    EXPECT_EQ(startup_check_dos_folder(at("link").c_str(), at("data").c_str(), msg, sizeof msg), -1);
  }
}

TEST_F(IntakeLocate, WindowsNotFoundLoopImportsTheChoice) {
  edition_write_folder(temp.file("chosen"), edition_windows());
  set_path("windows_data", "gone");
  // A single OK is queued, so a second question would be cancelled and the search would fail.
  // Success shows that the first choice was accepted.
  g_box_answers = {1};
  g_locate_choices = {at("chosen/qor.exe")};
  ASSERT_EQ(windows(), 0) << msg;
  EXPECT_EQ(locations.windows_kind, 5u);
  EXPECT_EQ(std::u16string(locations.windows_source), at("prog/GameData/Qor-Windows.zip"));
  EXPECT_NE(locations.windows_zip, nullptr);
  // The stale key pointing to a missing folder is dropped too, once the chosen files are in
  // GameData.
  EXPECT_FALSE(has("windows_data"));
  EXPECT_EQ(g_locate_boxes.size(), 1u);  // only the question: no warning
}
