// The editions' sources, the SNES image search and the Options data page: real folders and ZIPs
// of synthetic editions, the settings store on disk, and the system's dialog and boxes answered
// by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_api.h"
#include "host/host_interface.h"
#include "host/host_pinned.h"
#include "host/host_window.h"
#include "m68/m68_routines.h"
#include "present/pres_controller.h"
#include "snes/snes_routines.h"
#include "sound/sound_routines.h"
#include "startup/startup_fixture.h"
#include "startup/startup_run.h"
#include "startup/startup_sources.h"
#include "startup/startup_text.h"
#include "support/dos_edition.h"
#include "support/edition_writer.h"
#include "support/host_double.h"
#include "support/m68_listed_sources.h"
#include "support/zip_writer.h"

namespace {

// One message box as the code under test asked for it. The tests expect flags 0x40 after an import
// and 0x30 with a warning.
struct SourcesBox {
  std::string text;
  uint32_t flags;
  void* owner;
};
// One request to the edition dialog, kept so that title, chooser number and owner can be compared
// afterwards.
struct SourcesAsked {
  std::u16string title;
  int32_t chooser;
  void* owner;
};
// The doubles are lambdas without captures, so what they record and answer lives in globals; SetUp
// empties them because they outlast a test.
std::vector<SourcesBox> g_sources_boxes;
std::vector<SourcesAsked> g_sources_asked;
std::vector<std::u16string> g_sources_choices;  // what the dialog answers in turn; then cancelled
std::vector<std::u16string> g_sized;    // paths whose size was asked

// Keeps the low byte of each unit, which is enough for the ASCII texts compared here. The pointer
// must not be null, so wrapping a call in this also checks that it returned a text.
std::string sources_narrow(const char16_t* t) {
  std::string out;
  for (; *t != 0; ++t) out.push_back(static_cast<char>(*t));
  return out;
}

// Holds the program's path where the capture-free module_file_name double can reach it; SetUp
// assigns it anew for each test's folder.
std::u16string& module_path() {
  static std::u16string path;
  return path;
}

// Gives each test a temporary program folder and settings folder, with the dialog and message
// boxes replaced by recording doubles. The run, the settings store and the routine tables are
// globals, so TearDown has to reset them.
class StartupSources : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = edition_windows_exe();
    edition_pin_all(table, exe);
    g_sources_boxes.clear();
    g_sources_asked.clear();
    g_sources_choices.clear();
    g_sized.clear();
    StartupSystemOps& ops = startup_system();
    // The caption is checked here once for each box that any test provokes, so the tests
    // themselves compare just text, flags and owner.
    ops.message_box = [](void* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
      EXPECT_EQ(sources_narrow(caption), "Tam Orrin's Qorvania 64bit");
      g_sources_boxes.push_back({sources_narrow(text), flags, owner});
      return 1;
    };
    // Answers are used up from the front, one for each request. An empty list means cancel: 0 is
    // returned and the output string is left as it was.
    ops.open_edition_file = [](void* owner, const char16_t* title, int32_t chooser, std::u16string* out) {
      g_sources_asked.push_back({title, chooser, owner});
      if (g_sources_choices.empty()) return 0;
      *out = g_sources_choices.front();
      g_sources_choices.erase(g_sources_choices.begin());
      return 1;
    };
    // The import finds the program's folder by the module's name.
    module_path() = at("prog") + u"\\qor64.exe";
    // Returns the length without the terminating zero, or 0 when name and zero do not fit: a name
    // of 260 units needs a buffer of 261.
    ops.module_file_name = [](char16_t* out, uint32_t units) -> uint32_t {
      const std::u16string& name = module_path();
      if (name.size() >= units) return 0;
      std::copy(name.begin(), name.end(), out);
      out[name.size()] = 0;
      return static_cast<uint32_t>(name.size());
    };
    std::filesystem::create_directories(temp.file("prog"));
    std::filesystem::create_directories(temp.file("cfg"));
    // The reset comes before the program folder is filled in; the other way round it would wipe
    // the path just copied.
    startup_run = StartupRun{};
    startup_u16_copy(startup_run.paths.program_folder, 260, at("prog").c_str());
    // The settings folder is still empty, so the store starts without keys, and later saves go to
    // cfg/qor64.cfg.
    settings_load(&settings_store(), at("cfg").c_str());
  }
  void TearDown() override {
    // Sources are closed before the run is reset, because overwriting an open source would lose
    // the ZIP image it owns. Closing one that a test never opened has to work too.
    for (StartupSource* s : {&source, &startup_run.amiga, &startup_run.atari, &startup_run.pc98})
      startup_source_close(s);
    startup_run = StartupRun{};
    settings_store() = SettingsStore{};
    // Tests plug single routines into these tables; clearing them keeps such a lambda from
    // answering in a later test.
    m68_routines = M68Routines{};
    sound_routines = SoundRoutines{};
    snes_routines = SnesRoutines{};
    // The pinned data is taken out while the table and the exe bytes, both members of the fixture,
    // still exist.
    pinned_install(nullptr, 0);
  }

  std::u16string at(std::string name) const { return temp.at(std::move(name)); }
  void zip(const std::string& name, const EditionFiles& files, const std::string& prefix = "") const {
    // The prefix goes in front of each entry name, so "Amiga/game" with prefix "Qor/" is stored as
    // "Qor/Amiga/game".
    edition_write_bytes(temp.file(name), edition_zip(files, prefix));
  }
  void set(const char* key, const std::u16string& value) { settings_set(&settings_store(), key, value.c_str()); }
  // Looks at the store in memory, while saved() reads the file on disk. The tests check both where
  // a key has to vanish from both.
  static bool stored(const char* key) { return settings_lookup(&settings_store(), key) != nullptr; }
  std::string saved() const { return temp.exists("cfg/qor64.cfg") ? temp.read("cfg/qor64.cfg") : ""; }
  // A null buffer of size 0 asks for the size alone; -1 means that the source will not deliver the
  // file.
  int64_t size_of(const char* name) { return intake_source_read_file(&source, name, nullptr, 0); }

  SystemOpsGuard guard;
  HostDouble host;
  M68ListedSources m68_sources;
  TempFolder temp;
  std::vector<uint8_t> exe;
  PinnedTable table;
  // Zeroed so that TearDown can close it even when a test returns before opening it.
  StartupSource source{};
  // Just its address matters: it is a recognisable owner that the tests compare with what reached
  // the dialog and the boxes.
  int owner_window = 0;
  void* owner = &owner_window;
};

}  // namespace

// --- Sources -------------------------------------------------------------------------------------

TEST_F(StartupSources, OpenTakesAFolderAsItIsAndAZipWithExactlyOneProbe) {
  edition_write_folder(temp.file("amiga"), {{"game", {1, 2, 3}}});
  zip("top.zip", {{"game", {1, 2, 3}}});
  zip("deep.ZIP", {{"Amiga/game", {1, 2, 3}}, {"Amiga/readme", {4}}}, "Qor/");
  // The two probes differ in case and still count as two, so the archive is ambiguous and is
  // refused.
  zip("twice.zip", {{"a/game", {1}}, {"b/GAME", {2}}});
  zip("none.zip", {{"game.prg", {1}}});
  temp.write("bad.zip", "not a zip at all");
  struct Case {
    const char* name;
    int32_t result;
    bool zip;
    const char* prefix;
  };
  // The prefix is the probe's folder inside the ZIP with its slash: "Qor/Amiga/game" gives
  // "Qor/Amiga/". The row deep.ZIP also shows that the extension is recognised in upper case.
  const Case cases[] = {
      {"amiga", 0, false, ""},       {"nothing here", 0, false, ""},  // a folder is not checked
      {"top.zip", 0, true, ""},      {"deep.ZIP", 0, true, "Qor/Amiga/"},
      {"twice.zip", -1, false, ""},  {"none.zip", -1, false, ""},
      {"gone.zip", -1, false, ""},   {"bad.zip", -1, false, ""},
  };
  for (const Case& c : cases) {
    // Each open closes what the source held before (the sanitizer sees no leak).
    EXPECT_EQ(startup_source_open(&source, at(c.name).c_str(), "game"), c.result) << c.name;
    EXPECT_EQ(source.path, at(c.name)) << c.name;  // the path stays, also on failure
    EXPECT_EQ(source.zip_image != nullptr, c.zip) << c.name;
    EXPECT_STREQ(source.prefix, c.prefix) << c.name;
    if (c.result != 0) {
      // The failed path is still stored at this point, so a read must not take it for a usable
      // folder.
      EXPECT_EQ(size_of("game"), -1) << c.name;  // not located
    }
  }
  ASSERT_EQ(startup_source_open(&source, at("deep.ZIP").c_str(), "game"), 0);
  EXPECT_EQ(size_of("readme"), 1);  // read below the probe's folder
  // The path field has 260 units including the zero, so 259 is the longest that fits. This one is
  // refused whole, not cut short, and the ZIP opened before it is released.
  const std::u16string long_path(260, u'a');
  EXPECT_EQ(startup_source_open(&source, long_path.c_str(), "game"), -1);
  EXPECT_EQ(source.path[0], 0);
  EXPECT_EQ(source.zip_image, nullptr);
}

TEST_F(StartupSources, ZipReadsAnswerTheSizeAndRefuseWhatDoesNotFit) {
  const std::string long_name(251, 'n');  // with "Qor/" 255 bytes
  // One byte more than 16777216, the largest size the reader delivers.
  const std::vector<uint8_t> big(16777217, 7);
  std::vector<ZipWriterEntry> entries = {
      zip_writer_stored("Qor/game", {1, 2, 3}),      zip_writer_stored("Qor/fonts/qor/1", {9, 8}),
      zip_writer_stored("Qor/empty", {}),            zip_writer_stored("Qor/dir/", {}),
      zip_writer_stored("Qor/" + long_name, {5}),    zip_writer_stored("Qor/big", big),
  };
  edition_write_bytes(temp.file("e.zip"), zip_writer_build(entries).bytes);
  ASSERT_EQ(startup_source_open(&source, at("e.zip").c_str(), "game"), 0);
  ASSERT_STREQ(source.prefix, "Qor/");
  struct Case {
    std::string name;
    int64_t size;
  };
  // Case and the direction of slashes do not matter in names. Empty files and directory entries
  // answer -1 just like absent ones, so a caller never gets size 0.
  const Case cases[] = {
      {"game", 3},    {"GAME", 3},  {"fonts/qor/1", 2}, {"fonts\\qor\\1", 2}, {long_name, 1}, {long_name + "n", -1},
      {"empty", -1},  {"dir", -1},  {"dir/", -1},       {"missing", -1},      {"big", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(size_of(c.name.c_str()), c.size) << c.name;
  uint8_t buffer[3] = {};
  // Three bytes do not fit into two: the read is refused as a whole, not shortened.
  EXPECT_EQ(intake_source_read_file(&source, "game", buffer, 2), -1);  // too small a buffer
  EXPECT_EQ(intake_source_read_file(&source, "game", buffer, 3), 3);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(StartupSources, FolderReadsJoinWithBackslashesAndRefuseWhatDoesNotFit) {
  edition_write_folder(temp.file("amiga"), {{"game", {1, 2, 3}}, {"fonts/qor/1", {9, 8}}, {"empty", {}}});
  // The pair brackets the limit: 16777216 bytes are accepted, and one more is refused.
  for (const auto& [name, size] : {std::pair<const char*, uint64_t>{"amiga/max", 16777216}, {"amiga/big", 16777217}}) {
    edition_write_bytes(temp.file(name), {0});
    // resize_file needs an existing file, hence the single byte written first.
    std::filesystem::resize_file(temp.file(name), size);  // sparse: nothing is written
  }
  // Records the path and then asks the real routine, so the sizes below still come from the disk.
  startup_system().file_size = [](const char16_t* path) {
    g_sized.emplace_back(path);
    return startup_system_default().file_size(path);
  };
  ASSERT_EQ(startup_source_open(&source, at("amiga").c_str(), "game"), 0);
  struct Case {
    const char* name;
    int64_t size;
  };
  const Case cases[] = {{"game", 3}, {"fonts/qor/1", 2}, {"empty", -1}, {"missing", -1}, {"max", 16777216},
                        {"big", -1}};
  for (const Case& c : cases) EXPECT_EQ(size_of(c.name), c.size) << c.name;
  // Each read asks for the size once, so index 1 belongs to the second row. The name's forward
  // slashes must have become backslashes by then.
  EXPECT_EQ(g_sized[1], at("amiga") + u"\\fonts\\qor\\1");
  uint8_t buffer[3] = {};
  EXPECT_EQ(intake_source_read_file(&source, "game", buffer, 2), -1);
  EXPECT_EQ(intake_source_read_file(&source, "game", buffer, 3), 3);
  EXPECT_EQ(buffer[2], 3);

  // path + "\" + name + its zero: 388 units at most, whatever the file system would say.
  startup_system().file_size = [](const char16_t* path) -> int64_t {
    g_sized.emplace_back(path);
    return 5;
  };
  g_sized.clear();
  // 1 + 258 = 259 units, the longest folder path that the field can hold.
  const std::u16string folder = u"\\" + std::u16string(258, u'f');
  startup_u16_copy(source.path, 260, folder.c_str());
  // 259 for the folder, 1 for the backslash, 127 for the name and 1 for the zero make 388, which
  // just fits; a name of 128 would make 389.
  EXPECT_EQ(size_of(std::string(127, 'n').c_str()), 5);
  EXPECT_EQ(size_of(std::string(128, 'n').c_str()), -1);
  source.path[0] = 0;
  EXPECT_EQ(size_of("game"), -1);
  // Of the three reads just the first reached the file system: the overlong name and the empty
  // path are refused before a size is asked.
  EXPECT_EQ(g_sized.size(), 1u);
}

TEST_F(StartupSources, FolderSourceFeedsThePc98Loader) {
  edition_write_folder(temp.file("pc98"), edition_pc98());
  ASSERT_EQ(startup_source_open(&source, at("pc98").c_str(), "ysound.qrl"), 0);
  char failing[64] = "";
  // The reader is handed over as a callback with the source as its context, so the loader works
  // the same for a folder and for a ZIP.
  EXPECT_EQ(dos_pc98_load(intake_source_read_file, &source, failing), 1) << failing;
  EXPECT_EQ(dos_data_pc98_present(), 1);
  // The loaded PC-98 data is global and TearDown does not close it.
  dos_pc98_close();
}

// --- Sources from the settings -----------------------------------------------------------------

TEST_F(StartupSources, NoneKeepsTheSourceClosedAndNothingFallsBackToGameData) {
  std::filesystem::create_directories(temp.file("prog/GameData"));
  // A usable archive lies ready in GameData, so the -1 results below show that "none" really stops
  // the search and did not merely find nothing.
  zip("prog/GameData/Qor-Amiga.zip", {{"game", {1}}}, "A/");
  edition_write_folder(temp.file("cli"), {{"game", {2}}});
  // A marker: if "none" opened or closed anything on this source, the path would no longer read
  // like this.
  startup_u16_copy(source.path, 260, u"untouched");
  set("amiga_data", u"none");
  EXPECT_EQ(startup_source_from_setting(&source, nullptr, "amiga_data", 2, "game"), -1);
  EXPECT_EQ(startup_source_from_setting(&source, u"none", "amiga_data", 2, "game"), -1);
  EXPECT_EQ(sources_narrow(source.path), "untouched");
  // The command line wins over the setting and is opened as given.
  EXPECT_EQ(startup_source_from_setting(&source, at("cli").c_str(), "amiga_data", 2, "game"), 0);
  EXPECT_EQ(source.path, at("cli"));
  // The command line applies to this call alone; the "none" in the settings is not replaced or
  // removed.
  EXPECT_TRUE(stored("amiga_data"));
  // An empty setting and an absent one must both lead to GameData. The cast gives the two list
  // elements one type, without which the loop's list could not be deduced.
  for (const char16_t* value : {u"", static_cast<const char16_t*>(nullptr)}) {
    if (value) set("amiga_data", value); else settings_remove(&settings_store(), "amiga_data");
    EXPECT_EQ(startup_source_from_setting(&source, u"", "amiga_data", 2, "game"), 0);
    EXPECT_EQ(source.path, at("prog/GameData/Qor-Amiga.zip"));
    EXPECT_STREQ(source.prefix, "A/");
  }
  std::filesystem::remove(temp.file("prog/GameData/Qor-Amiga.zip"));
  // 0 does not promise that files were found: with the archive gone the path is empty and reads
  // answer -1. Just "none" gives a different result.
  EXPECT_EQ(startup_source_from_setting(&source, nullptr, "amiga_data", 2, "game"), 0);
  EXPECT_EQ(source.path[0], 0);
  EXPECT_EQ(size_of("game"), -1);
  // A value too long to be a path is opened as it is, and fails.
  set("amiga_data", std::u16string(300, u'x'));
  EXPECT_EQ(startup_source_from_setting(&source, nullptr, "amiga_data", 2, "game"), 0);
  // 300 units exceed the 259 that fit, so the path ends up empty. Unlike a path that has vanished,
  // this value keeps its key.
  EXPECT_EQ(source.path[0], 0);
  EXPECT_TRUE(stored("amiga_data"));
}

TEST_F(StartupSources, AVanishedSettingsPathGivesWayToGameDataAndLeavesTheFile) {
  std::filesystem::create_directories(temp.file("prog/GameData"));
  zip("prog/GameData/Qor-PC98.zip", edition_pc98());
  set("pc98_data", at("gone"));
  set("keep_me", u"1");
  // Saved up front so that the key is known to be on disk; its absence later then proves that the
  // file was rewritten.
  ASSERT_EQ(settings_save(&settings_store()), 0);
  ASSERT_NE(saved().find("pc98_data"), std::string::npos);
  EXPECT_EQ(startup_source_from_setting(&startup_run.pc98, nullptr, "pc98_data", 4, "ysound.qrl"), 0);
  EXPECT_EQ(startup_run.pc98.path, at("prog/GameData/Qor-PC98.zip"));
  EXPECT_EQ(intake_source_read_file(&startup_run.pc98, "YSOUND.QRL", nullptr, 0), 32086);
  // The fallback drops the dead key from memory and, by the next check, from the file as well, so
  // the next start goes to GameData directly.
  EXPECT_FALSE(stored("pc98_data"));
  EXPECT_EQ(saved().find("pc98_data"), std::string::npos) << saved();
  // Removing one key must not cost the user the others.
  EXPECT_NE(saved().find("keep_me"), std::string::npos);
}

TEST_F(StartupSources, AnExistingSettingsPathIsImportedUnlessTheImportFails) {
  edition_write_folder(temp.file("pc98"), edition_pc98());
  set("pc98_data", at("pc98"));
  ASSERT_EQ(settings_save(&settings_store()), 0);
  char16_t out[260];
  // The import builds the archive in GameData, and its path is returned in place of the old one.
  // The key goes too, since it would otherwise still lead to the old folder.
  EXPECT_EQ(std::u16string(startup_migrate_setting_path(4, "pc98_data", at("pc98").c_str(), out)),
            at("prog/GameData/Qor-PC98.zip"));
  EXPECT_TRUE(temp.exists("prog/GameData/Qor-PC98.zip"));
  EXPECT_FALSE(stored("pc98_data"));
  EXPECT_EQ(saved().find("pc98_data"), std::string::npos);

  // Files the import refuses: the old path stays in use and in the settings.
  edition_write_folder(temp.file("partial"), {{"YSOUND.QRL", edition_changed(edition_pc98_driver())}});
  set("pc98_data", at("partial"));
  EXPECT_EQ(std::u16string(startup_migrate_setting_path(4, "pc98_data", at("partial").c_str(), out)),
            at("partial"));
  EXPECT_TRUE(stored("pc98_data"));
  // The archive imported in the first half still lies in GameData, yet the existing folder from
  // the settings is preferred to it.
  EXPECT_EQ(startup_source_from_setting(&source, nullptr, "pc98_data", 4, "ysound.qrl"), 0);
  EXPECT_EQ(source.path, at("partial"));
}

// --- The SNES image ----------------------------------------------------------------------------

TEST_F(StartupSources, SnesSearchTakesSfcBeforeSmcThenArchiveOrder) {
  // The two forms differ in length, so the size alone tells the cases below which file was picked.
  const std::vector<uint8_t> bare = edition_snes(), headed = edition_snes(true);
  const uint32_t bare_size = static_cast<uint32_t>(bare.size()), headed_size = static_cast<uint32_t>(headed.size());
  // The .smc file comes first by name, but .sfc files are tried first, so the bare image wins. The
  // valid bytes in m.txt do not count because of the extension.
  edition_write_folder(temp.file("both"), {{"a.smc", headed}, {"z.sfc", bare}, {"m.txt", bare}});
  // a.sfc has altered contents and c.sfc is a directory, so the search must pass over both and go
  // on to b.SMC, whose extension is in upper case.
  edition_write_folder(temp.file("smc"), {{"a.sfc", edition_changed(bare)}, {"b.SMC", headed}, {"c.sfc/x", {1}}});
  // Valid bytes under the wrong extension and a right extension on a file of two bytes: neither is
  // enough alone.
  edition_write_folder(temp.file("neither"), {{"image.bin", bare}, {"short.sfc", {1, 2}}});
  // A file named directly is judged by its contents, so the .img extension does no harm here.
  edition_write_bytes(temp.file("one.img"), headed);
  edition_write_bytes(temp.file("bad.sfc"), edition_short(bare));
  // In a ZIP the entry order decides: a/bad.sfc fails the check, then b/QOR.SMC is taken although
  // a valid .sfc follows. The archives below reuse these entries by index.
  const std::vector<ZipWriterEntry> ordered = {
      zip_writer_stored("x/game.txt", bare),       zip_writer_stored("a/bad.sfc", edition_changed(bare)),
      zip_writer_stored("b/QOR.SMC", headed),      zip_writer_stored("c/qor.sfc", bare),
      zip_writer_stored(".sfc", bare),
  };
  edition_write_bytes(temp.file("ordered.zip"), zip_writer_build(ordered).bytes);
  edition_write_bytes(temp.file("bare.zip"), zip_writer_build({ordered[4], ordered[0], ordered[3]}).bytes);
  // Entry 4 is named ".sfc" and holds a valid image, yet nothing is found: an extension without a
  // name before it does not count.
  edition_write_bytes(temp.file("none.zip"), zip_writer_build({ordered[0], ordered[1], ordered[4]}).bytes);
  struct Case {
    const char* name;
    uint32_t size;
  };
  const Case cases[] = {
      {"both", bare_size},    {"smc", headed_size},        {"neither", 0},   {"one.img", headed_size},
      {"bad.sfc", 0},         {"ordered.zip", headed_size}, {"bare.zip", bare_size}, {"none.zip", 0},
      {"missing.zip", 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so a search that fails without setting the size to 0 is
    // noticed.
    uint32_t size = 99;
    uint8_t* image = intake_find_snes_image(at(c.name).c_str(), &size);
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(image != nullptr, c.size != 0) << c.name;
    if (image != nullptr) {
      EXPECT_EQ(image[0], c.size == headed_size ? 0xEE : bare[0]) << c.name;
    }
    // The caller owns the image and releases it with host_free. The call is also made for the null
    // of a failed search.
    host_free(image);
  }
  // The folder and its pattern must fit the listing's 267 units.
  for (const size_t length : {size_t{260}, size_t{261}}) {
    // Pads the last folder name to reach the exact length. If the path of "deep" has 40 units, 260
    // - 40 - 1 leaves 219 letters, the 1 being the separator.
    const std::string name = "deep/" + std::string(length - at("deep").size() - 1, 'd');
    edition_write_folder(temp.file(name), {{"q.sfc", bare}});
    ASSERT_EQ(at(name).size(), length);
    uint32_t size = 0;
    uint8_t* image = intake_find_snes_image(at(name).c_str(), &size);
    // The search adds 7 units to the folder: 260 + 7 = 267 fits, while 261 + 7 = 268 does not, and
    // then nothing is found although the file exists.
    EXPECT_EQ(size, length == 260 ? bare_size : 0) << length;
    host_free(image);
  }
}

// --- The Options data page ---------------------------------------------------------------------

TEST_F(StartupSources, EachChooserImportsWhatPassesItsCheck) {
  edition_write_folder(temp.file("amiga"), edition_amiga());
  zip("st.zip", edition_atari(), "ST/");
  edition_write_folder(temp.file("pc98"), edition_pc98());
  edition_write_folder(temp.file("snes"), {{"qor.sfc", edition_snes()}});
  struct Case {
    int32_t data_kind;
    const char* chosen;
    std::u16string title;
    int32_t chooser;
    const char* key;
    std::string archive;
  };
  // The data kinds 2, 4, 5 and 6 belong to the choosers 0 to 3. The PC-98 row answers with
  // readme.txt and still succeeds, because the folder of the chosen file is what gets imported.
  const Case cases[] = {
      {2, "amiga/game", u"Select game in the Amiga data folder, or a ZIP file of it", 0, "amiga_data",
       "Qor-Amiga.zip"},
      {4, "st.zip", u"Select GAME.PRG in the Atari ST folder, or a ZIP file of it", 1, "atari_data",
       "Qor-AtariST.zip"},
      {5, "pc98/readme.txt", u"Select YSOUND.QRL in the PC-98 folder, or a ZIP file of it", 2, "pc98_data",
       "Qor-PC98.zip"},
      {6, "snes/qor.sfc", u"Select the SNES cartridge image (.sfc or .smc), or a ZIP file of it", 3, "snes_data",
       "Qor-SNES.zip"},
  };
  for (const Case& c : cases) {
    set(c.key, u"D:\\old");
    g_sources_boxes.clear();
    g_sources_asked.clear();
    // Exactly one answer: a second request would be cancelled, and it would also break the count
    // of requests below.
    g_sources_choices = {at(c.chosen)};
    ASSERT_EQ(startup_choose_data_files(c.data_kind, owner), 1) << c.key;
    ASSERT_EQ(g_sources_asked.size(), 1u);
    EXPECT_EQ(g_sources_asked[0].title, c.title);
    EXPECT_EQ(g_sources_asked[0].chooser, c.chooser);
    EXPECT_EQ(g_sources_asked[0].owner, owner);
    EXPECT_TRUE(temp.exists("prog/GameData/" + c.archive)) << c.archive;
    // The key was set to an old path before the choice. It has to go, or it would take precedence
    // over the new archive.
    EXPECT_FALSE(stored(c.key));
    EXPECT_EQ(startup_run.changed_this_run[c.data_kind], 1);
    ASSERT_EQ(g_sources_boxes.size(), 1u) << c.key;
    EXPECT_EQ(g_sources_boxes[0].flags, 0x40u);
    EXPECT_NE(g_sources_boxes[0].text.find(c.archive), std::string::npos) << g_sources_boxes[0].text;
  }
  // Together with the check in the loop this shows that just the four imported kinds were marked.
  EXPECT_EQ(startup_run.changed_this_run[0] + startup_run.changed_this_run[1] + startup_run.changed_this_run[3], 0);
}

TEST_F(StartupSources, ChoosersWarnAndImportNothingOnRefusal) {
  EditionFiles amiga = edition_amiga();
  // The probe file remains, so the folder opens and the refusal comes from the import, which names
  // the absent file.
  amiga.erase("slam1.pal");
  edition_write_folder(temp.file("amiga"), amiga);
  // A complete Amiga archive, which serves below as the wrong edition for the other three
  // choosers.
  zip("amiga.zip", edition_amiga(), "");
  zip("twice.zip", {{"a/game", {1}}, {"b/game", {1}}});
  EditionFiles pc98 = edition_pc98();
  // The name is right but the contents are altered, so the chooser cannot go by the name alone.
  pc98["YSOUND.QRL"] = edition_changed(edition_pc98_driver());
  edition_write_folder(temp.file("pc98"), pc98);
  edition_write_folder(temp.file("snes"), {{"qor.sfc", edition_short(edition_snes())}});
  const std::string amiga_failed = "The selected Amiga files could not be opened.";
  const std::string pc98_failed = "The selected files do not hold the PC-98 edition's YSOUND.QRL.";
  const std::string snes_failed =
      "The selected file does not hold the cartridge image of the SNES edition (Tam Orrin's Qorvania, USA).";
  struct Case {
    int32_t data_kind;
    std::u16string chosen;
    std::string message;
  };
  // The first row expects the reason given by the import itself. The others expect the chooser's
  // own fixed text for its edition.
  const Case cases[] = {
      {2, at("amiga/game"), "slam1.pal: missing or unreadable"},  // the framework's own reason
      {2, at("twice.zip"), amiga_failed},
      {2, u"game", amiga_failed},  // a file without a folder
      {4, at("amiga.zip"), "The selected Atari ST files could not be opened."},
      {5, at("pc98/YSOUND.QRL"), pc98_failed},
      {5, at("amiga.zip"), pc98_failed},
      {6, at("snes/qor.sfc"), snes_failed},
      {6, at("amiga.zip"), snes_failed},
  };
  for (const Case& c : cases) {
    g_sources_boxes.clear();
    g_sources_choices = {c.chosen};
    EXPECT_EQ(startup_choose_data_files(c.data_kind, owner), 0) << c.message;
    ASSERT_EQ(g_sources_boxes.size(), 1u) << c.message;
    EXPECT_EQ(g_sources_boxes[0].text, c.message);
    EXPECT_EQ(g_sources_boxes[0].flags, 0x30u);
    EXPECT_EQ(g_sources_boxes[0].owner, owner);
    EXPECT_EQ(startup_run.changed_this_run[c.data_kind], 0);
  }
  // A refused import must not even create the GameData folder.
  EXPECT_FALSE(std::filesystem::exists(temp.file("prog/GameData")));
  // Cancelled: no box at all; a kind above 6 asks nothing.
  g_sources_boxes.clear();
  g_sources_asked.clear();
  for (int32_t kind : {2, 4, 5, 6, 7, -1}) EXPECT_EQ(startup_choose_data_files(kind, owner), 0) << kind;
  // Four of the six kinds reach the dialog; 7 and -1 return 0 before asking.
  EXPECT_EQ(g_sources_asked.size(), 4u);
  // The host's locate command asks on behalf of the host window.
  EXPECT_EQ(startup_locate_amiga(), 0);
  ASSERT_EQ(g_sources_asked.size(), 5u);
  EXPECT_EQ(g_sources_asked[4].owner, host_window_handle());
  EXPECT_EQ(g_sources_asked[4].chooser, 0);
  EXPECT_TRUE(g_sources_boxes.empty());
}

TEST_F(StartupSources, AtariNoteIsShownBeforeTheImport) {
  edition_write_folder(temp.file("st"), edition_atari());
  // Any text from the status routine stands for a note here. The box shows its own fixed wording,
  // not this string.
  m68_routines.m68_st_source_status = [](const EditionSource*) { return "SLAM1.LBM is short"; };
  g_sources_choices = {at("st/game.prg")};
  ASSERT_EQ(startup_choose_data_files(4, owner), 1);
  // Order matters: the note comes first with 0x30, then the import's report with 0x40. The note
  // warns but does not stop the import.
  ASSERT_EQ(g_sources_boxes.size(), 2u);
  EXPECT_EQ(g_sources_boxes[0].text,
            "These disks contain a truncated SLAM1.LBM. The Atari ST conquest cabinet cannot be shown completely. "
            "Other decoded artwork can be used.");
  EXPECT_EQ(g_sources_boxes[0].flags, 0x30u);
  EXPECT_EQ(g_sources_boxes[1].flags, 0x40u);
  EXPECT_TRUE(temp.exists("prog/GameData/Qor-AtariST.zip"));
}

TEST_F(StartupSources, DosChooserAndLocateCommandMarkTheDosFilesLocated) {
  edition_write_folder(temp.file("dos"), edition_dos());
  // The flag lives in the global controller, so it is cleared before the test and again at its
  // end.
  pres_set_dos_located(0);
  g_sources_choices.clear();
  EXPECT_EQ(startup_locate_dos(), 0);  // cancelled: still not located
  EXPECT_EQ(pres_ctl.dos_files_located, 0);
  // Static, because the capture-free lambda below could not reach an ordinary local variable.
  static std::vector<std::u16string> dos_choices;
  dos_choices = {at("dos")};
  startup_system().choose_path = [](void*, const char16_t*, int32_t, std::u16string* out) {
    if (dos_choices.empty()) return 0;
    *out = dos_choices.front();
    dos_choices.erase(dos_choices.begin());
    return 1;
  };
  EXPECT_EQ(startup_locate_dos(), 1);
  EXPECT_EQ(pres_ctl.dos_files_located, 1);
  // Cleared again so that the data page has to set the flag itself and does not pass on the locate
  // command's result.
  pres_set_dos_located(0);
  dos_choices = {at("dos")};
  EXPECT_EQ(startup_choose_data_files(1, owner), 1);
  EXPECT_EQ(pres_ctl.dos_files_located, 1);
  EXPECT_EQ(startup_run.changed_this_run[1], 1);
  pres_set_dos_located(0);
}

TEST_F(StartupSources, PathInUseFollowsAnImportOfThisRun) {
  startup_u16_copy(startup_run.pc98.path, 260, u"C:\\old\\pc98");
  startup_u16_copy(startup_run.locations.windows_source, 260, u"C:\\win.zip");
  EXPECT_EQ(sources_narrow(startup_data_path_configured(5)), "C:\\old\\pc98");
  EXPECT_EQ(sources_narrow(startup_data_path_in_use(5)), "C:\\old\\pc98");
  edition_write_folder(temp.file("pc98"), edition_pc98());
  g_sources_choices = {at("pc98/YSOUND.QRL")};
  ASSERT_EQ(startup_choose_data_files(5, owner), 1);
  // The configured path stays what the run started with; just the path in use moves on to the new
  // archive.
  EXPECT_EQ(sources_narrow(startup_data_path_configured(5)), "C:\\old\\pc98");
  EXPECT_EQ(startup_data_path_in_use(5), at("prog/GameData/Qor-PC98.zip"));
  set("pc98_data", u"E:\\pc98");
  // A setting made after the import takes precedence over the archive in GameData.
  EXPECT_EQ(sources_narrow(startup_data_path_in_use(5)), "E:\\pc98");
  std::filesystem::remove(temp.file("prog/GameData/Qor-PC98.zip"));
  set("pc98_data", u"");
  // With neither a setting nor an archive the answer is empty. The path from the start of the run
  // does not come back, because this kind was changed during the run.
  EXPECT_EQ(sources_narrow(startup_data_path_in_use(5)), "");
  for (int32_t kind : {7, -1}) {
    // Kinds out of range give an empty text, not null; sources_narrow would follow a null pointer.
    EXPECT_EQ(sources_narrow(startup_data_path_configured(kind)), "");
    EXPECT_EQ(sources_narrow(startup_data_path_in_use(kind)), "");
    EXPECT_EQ(startup_data_state(kind), 0);
  }
}

TEST_F(StartupSources, DataStateBits) {
  // Nothing loaded: Windows is always usable; a path in use adds 8.
  startup_u16_copy(startup_run.locations.windows_source, 260, u"C:\\win.zip");
  // As the two tables show, bit 1 means usable, 2 chosen again in this run, 4 a note to show and 8
  // a path in use. Kind 0 has 1 + 8 = 9 from the start.
  const int32_t none[kOptionsDataKinds] = {1 | 8, 0, 0, 0, 0, 0, 0};
  for (int32_t kind = 0; kind < kOptionsDataKinds; ++kind) EXPECT_EQ(startup_data_state(kind), none[kind]) << kind;

  DosEditionSource dos(dos_edition());
  ASSERT_EQ(dos_data_open(), 0);
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
  pres_ctl.registry[kKindAmiga] = &pres_windows_ops;
  pres_ctl.registry[kKindAtarist] = &pres_windows_ops;
  // Static, so the bytes stay valid for as long as the sound is set, until the null call near the
  // end withdraws it.
  static const uint8_t wav[4] = {1, 2, 3, 4};
  host_set_sfx(3, wav, sizeof wav);
  snes_routines.snes_rom_loaded = [] { return 1; };
  m68_routines.m68_st_status_text = [] { return "a note"; };
  startup_u16_copy(startup_run.atari.path, 260, u"C:\\st");
  startup_run.changed_this_run[6] = 1;  // the SNES files were chosen again this run
  // Kind 4 adds up to 1 + 4 + 8 = 13: registered, with a note and with a path. Kind 6 has 1 + 2 =
  // 3, since no path was given for it.
  const int32_t loaded[kOptionsDataKinds] = {1 | 8, 1, 1, 1, 1 | 4 | 8, 1, 1 | 2};
  for (int32_t kind = 0; kind < kOptionsDataKinds; ++kind) EXPECT_EQ(startup_data_state(kind), loaded[kind]) << kind;

  // The note shows only while the Atari ST files are usable; the SNES bank alone makes them usable.
  pres_ctl.registry[kKindAtarist] = nullptr;
  snes_routines.snes_rom_loaded = [] { return 0; };
  sound_routines.snd_snes_ready = [] { return 1; };
  dos_data_close();  // PC-98 needs the DOS data set as well
  // The path's 8 remains alone: without the registry entry the 1 goes, and the 4 goes with it
  // although the note routine still answers.
  EXPECT_EQ(startup_data_state(4), 8);
  EXPECT_EQ(startup_data_state(6), 1 | 2);
  EXPECT_EQ(startup_data_state(5), 0);
  EXPECT_EQ(startup_data_state(1), 0);
  // The sound, the PC-98 data and the controller are globals that TearDown does not reset, so the
  // test clears them itself.
  host_set_sfx(3, nullptr, 0);
  dos_pc98_close();
  pres_controller_clear();
}
