// The intake's graphics-mod routines with the real mod engine installed: identities of folders,
// ZIPs (ours and ones made by `zip`) and Modern packs, loading a classic mod, and copying mods
// into GameData: found again, numbered on a clash, named from their folder or ZIP, verified
// before they take a name that nothing else holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "options/mod_engine.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_fixture.h"
#include "support/host_backslash_paths.h"
#include "support/macrsc_writer.h"
#include "support/zip_writer.h"

namespace {

// The text is the only thing that varies, so two calls with the same text give the same bytes and
// two different texts give mods that count as different.
std::string resource(const std::string& text) {
  const auto bytes = macrsc_writer_build({macrsc_writer_res("TEXT", 1, text)}).bytes;
  return std::string(bytes.begin(), bytes.end());
}

// Entries are stored uncompressed and in the order given, with names taken as they stand, so a
// test can choose the folder prefix and letter case inside the ZIP.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ZipWriterEntry> entries;
  for (const auto& [name, data] : files) entries.push_back(zip_writer_stored(name, zip_writer_bytes(data)));
  const auto bytes = zip_writer_build(entries).bytes;
  return std::string(bytes.begin(), bytes.end());
}

// Names are pasted in without JSON escaping, so a caller has to escape them itself. For a.png and
// b.png the list reads ["a.png", "b.png"]; an empty vector gives an empty list.
std::string manifest(const std::vector<std::string>& files) {
  std::string text = "{\"format\": \"qor64-modern-pack\", \"files\": [";
  for (size_t i = 0; i < files.size(); ++i) text += (i ? ", \"" : "\"") + files[i] + "\"";
  return text + "]}";
}

// Each unit is cut to one char, which is right only for the plain ASCII paths these tests compare.
// The text must be non-null and end in a zero.
std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// Gives each test a temporary folder with a program folder in it, and one identity that read()
// fills and import() passes on.
class ModImport : public ::testing::Test {
 protected:
  void SetUp() override {
    options_install_routines();
    mod_identity_init(&identity);
    program = temp.at("program");
    // Only the program folder is made. GameData is left out, so a first import has to create it
    // itself.
    std::filesystem::create_directories(temp.file("program"));
  }
  void TearDown() override {
    // The routine tables and the notes outlive a test, so they are put back here; otherwise a
    // replaced move_new would still act in the next test.
    mod_identity_free(&identity);
    options_routines = OptionsRoutines{};
    intake_mod_ops() = intake_mod_ops_default();
    mod_notes_clear();
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(temp.file(name).parent_path());
    temp.write(name, bytes);
  }
  int32_t read(const std::string& name) {
    // Cleared first, so that a message checked afterwards can only come from this call.
    msg[0] = 0;
    return intake_read_mod(temp.at(name).c_str(), &identity, msg, sizeof msg);
  }
  // Reads the mod's identity and imports it; the list path in narrow text, or "" on failure.
  std::string import(const std::string& name) {
    // Neither 0 nor 1, so a test that expects one of those also proves that the import set the
    // value. A failed read returns its message after "read: ", which keeps it apart from a failed
    // import's empty string.
    copied = -1;
    if (read(name) != 0) return "read: " + std::string(msg);
    if (intake_import_mod(program.c_str(), temp.at(name).c_str(), &identity, copy_path, list_path, &copied, msg,
                          sizeof msg) != 0)
      return "";
    return narrow(list_path);
  }
  // Sorted because directory iteration has no fixed order. The iterator throws if GameData does
  // not exist, so call this only once something has created it.
  std::vector<std::string> gamedata() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temp.file("program/GameData")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder temp;
  SystemOpsGuard guard;
  HostBackslashPaths backslashes;
  std::u16string program;
  // Initialised in SetUp and freed in TearDown. Every read() replaces its contents, so a test that
  // compares two mods must copy the first one out.
  ModIdentity identity;
  // After an import, copy_path holds the full path of the file in GameData and list_path the same
  // file relative to the program folder, such as GameData\Mod-x.zip.
  char16_t copy_path[260], list_path[260];
  // 1 when the import wrote a new file, 0 when the mod was already in GameData.
  int32_t copied = -1;
  char msg[600];
};

TEST_F(ModImport, IdentitiesOfFolderZipAndZipMadeByZip) {
  put("mod/QORDATA1.RSC", resource("one"));
  put("mod/sub/readme.txt", "ignored");
  // Close to a mod file's name but not equal to it, so it must not count; the single entry
  // expected below is QORDATA1.RSC, with its name in lower case.
  put("mod/qordata0 copy.rsc", resource("ignored too"));
  ASSERT_EQ(read("mod"), 0) << msg;
  ASSERT_EQ(identity.count, 1u);
  EXPECT_STREQ(identity.entries[0].name, "qordata1.rsc");
  ModIdentity folder;
  mod_identity_copy(&folder, &identity);

  ASSERT_EQ(read("mod/QORDATA1.RSC"), 0) << msg;  // a file stands for its folder
  // Compared in both directions, so an equality that only checked whether one side's entries occur
  // in the other would be caught.
  EXPECT_TRUE(mod_identity_equal(&identity, &folder) && mod_identity_equal(&folder, &identity));
  EXPECT_EQ(read("mod/sub/readme.txt"), -1);  // whose folder holds no mod file

  // The same resource bytes lie under deep/ here, so equality shows that the folder inside the ZIP
  // is no part of the identity.
  put("ours.zip", zip_of({{"deep/qordata1.rsc", resource("one")}, {"deep/notes.txt", "x"}}));
  ASSERT_EQ(read("ours.zip"), 0) << msg;
  EXPECT_TRUE(mod_identity_equal(&identity, &folder) && mod_identity_equal(&folder, &identity));

  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  // Zipping the folder by name puts mod/ before every entry and takes in the subfolder and the
  // near-miss name as well, none of which may change the identity.
  const std::string command = "cd '" + temp.path().string() + "' && zip -qr made.zip mod";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(read("made.zip"), 0) << msg;
  EXPECT_TRUE(mod_identity_equal(&identity, &folder) && mod_identity_equal(&folder, &identity));
  mod_identity_free(&folder);
}

TEST_F(ModImport, ReadingFailuresLeaveTheIdentityEmpty) {
  put("empty/readme.txt", "x");
  struct Case {
    std::string name, message;
  } cases[] = {
      {"missing", "The graphics mod " + cp1252_of(temp.at("missing")) + " cannot be found."},
      {"empty",
       "This folder or ZIP holds no graphics mod: neither QorWin files (qordata0.rsc to qordata4.rsc) nor QorDOS "
       "pictures or palettes (the DOS game's .PIC and .PAL names)."},
  };
  for (const auto& c : cases) {
    // Puts an entry in beforehand, so the count of 0 below proves that a failed read empties the
    // identity and does not merely leave it alone.
    mod_identity_add_file(&identity, "left-over", nullptr, 0);
    EXPECT_EQ(read(c.name), -1);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(identity.count, 0u);
  }
  EXPECT_EQ(intake_read_mod(nullptr, &identity, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The graphics mod's name is empty or too long.");
}

TEST_F(ModImport, ModernPackIdentityFromFolderAndZipAlike) {
  // Four cases: a plain path, a backslash path (art\b.png once C++ and JSON have unescaped it), a
  // file that does not exist, and a path that climbs out of the pack. Only the first two may enter
  // the identity, and the other two do not make the read fail.
  const std::string listing = manifest({"art/a.png", "art\\\\b.png", "missing.png", "../outside.png"});
  put("pack/inner/manifest.json", listing);
  put("pack/inner/art/a.png", "A");
  put("pack/inner/art/b.png", "B");
  // This is exactly where ../outside.png leads from pack/inner, so its absence from the names
  // shows that the path was refused, not that the file was missing.
  put("pack/outside.png", "never read");
  ASSERT_EQ(read("pack"), 0) << msg;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < identity.count; ++i) names.push_back(identity.entries[i].name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"art/a.png", "art/b.png", "manifest.json"}));
  EXPECT_EQ(mod_files_kind(&identity), kModKindPack);
  ModIdentity folder;
  mod_identity_copy(&folder, &identity);

  // The second picture is spelt ART/B.PNG here, while the manifest says art and b.png; the
  // identity must still equal the folder's.
  put("pack.zip", zip_of({{"top/manifest.json", listing},
                          {"top/art/a.png", "A"},
                          {"top/ART/B.PNG", "B"}}));
  ASSERT_EQ(read("pack.zip"), 0) << msg;
  EXPECT_TRUE(mod_identity_equal(&identity, &folder) && mod_identity_equal(&folder, &identity));
  mod_identity_free(&folder);

  // The text contains the pack's format word, so the error is the pack's own and not the one for a
  // folder without a mod.
  put("bad/manifest.json", "qor64-modern-pack but not JSON");
  EXPECT_EQ(read("bad"), -1);
  EXPECT_STREQ(msg, "The Modern pack's manifest.json is not valid JSON.");
  EXPECT_EQ(identity.count, 0u);
}

TEST_F(ModImport, LoadingAClassicModMergesItAndReadingItKeepsTheNotes) {
  put("mod/qordata0.rsc", resource("zero"));
  // The set starts zeroed on the heap. mod_set_free releases its contents but not this block,
  // which is why it can be loaded again below and needs host_free at the end.
  ModSet* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  ASSERT_EQ(intake_load_mod(temp.at("mod").c_str(), set, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(set->merged, 1);
  ASSERT_NE(set->blocks[0], nullptr);
  mod_set_free(set);

  put("broken/qordata0.rsc", "not a resource file");
  mod_notes_set("Notes of the mod in use.");
  EXPECT_EQ(intake_load_mod(temp.at("broken").c_str(), set, msg, sizeof msg), -1);
  EXPECT_EQ(set->count, 0);  // freed
  // The file name is right, so this shows that reading an identity also checks the contents.
  EXPECT_EQ(read("broken"), -1);
  EXPECT_STREQ(mod_notes(), "Notes of the mod in use.");
  host_free(set);
}

TEST_F(ModImport, SameZipTwiceThenAClashAndNamesFromZips) {
  put("in/x.ZIP", zip_of({{"qordata0.rsc", resource("x")}}));
  EXPECT_EQ(import("in/x.ZIP"), "GameData\\Mod-x.zip") << msg;
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(temp.read("program/GameData/Mod-x.zip"), temp.read("in/x.ZIP"));  // copied file to file
  EXPECT_EQ(import("in/x.ZIP"), "GameData\\Mod-x.zip");
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(narrow(copy_path), narrow(temp.at("program/GameData/Mod-x.zip").c_str()));

  // Same base name but different contents, so it gets the next number. Importing it again must
  // look past Mod-x.zip and find the numbered copy.
  put("other/x.zip", zip_of({{"qordata0.rsc", resource("a different x")}}));
  EXPECT_EQ(import("other/x.zip"), "GameData\\Mod-x (2).zip");
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(import("other/x.zip"), "GameData\\Mod-x (2).zip");
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(gamedata(), (std::vector<std::string>{"Mod-x (2).zip", "Mod-x.zip"}));  // no partial file left

  // One already in GameData is listed where it is (final paths spelt the Windows way).
  startup_system().final_path = [](const char16_t* path, std::u16string* out) {
    const int32_t found = startup_system_default().final_path(path, out);
    for (char16_t& c : *out)
      if (c == u'/') c = u'\\';
    return found;
  };
  // Holds a mod not imported before. It keeps its own name and spelling, without the Mod- prefix.
  put("program/GameData/Chosen.Zip", zip_of({{"qordata2.rsc", resource("in place")}}));
  EXPECT_EQ(import("program/GameData/Chosen.Zip"), "GameData\\Chosen.Zip");
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(narrow(copy_path), narrow(temp.at("program/GameData/Chosen.Zip").c_str()));
}

TEST_F(ModImport, NamesFromFolders) {
  const std::string hundred(100, 'n');
  struct Case {
    std::string folder, listed;
  };
  // The 100-letter name is cut to 80 letters. A folder called .zip keeps its whole name, since an
  // extension is dropped only from a ZIP's name.
  std::vector<Case> cases = {
      {hundred, "GameData\\Mod-" + hundred.substr(0, 80) + ".zip"},
      {".zip", "GameData\\Mod-.zip.zip"},
  };
#ifndef _WIN32
  cases.push_back({"a|b?c", "GameData\\Mod-a_b_c.zip"});  // names Windows itself refuses
#endif
  int32_t n = 0;
  for (const auto& c : cases) {
    const std::string folder = "mods" + std::to_string(n) + "/" + c.folder;
    // The counter makes each case's contents differ; otherwise the second case would be found as
    // the first one's copy and nothing would be copied.
    put(folder + "/qordata1.rsc", resource("folder " + std::to_string(n++)));
    EXPECT_EQ(import(folder), c.listed) << msg;
    EXPECT_EQ(copied, 1);
    // The copy is a ZIP holding the same mod.
    EXPECT_EQ(import(folder + "/qordata1.rsc"), c.listed);  // a file stands for its folder
    EXPECT_EQ(copied, 0);
  }
}

TEST_F(ModImport, ModernPacksAreQorModernThenNumbered) {
  put("p1/pack/manifest.json", manifest({"a.png"}));
  put("p1/pack/a.png", "first");
  put("p1/pack/extra/kept.txt", "stored too");
  EXPECT_EQ(import("p1"), "GameData\\Qor-Modern.zip") << msg;
  EXPECT_EQ(copied, 1);
  // The manifest is the same as p1's and only the picture's bytes differ, which is enough to make
  // it another mod.
  put("p2/manifest.json", manifest({"a.png"}));
  put("p2/a.png", "second");
  EXPECT_EQ(import("p2"), "GameData\\Qor-Modern (2).zip") << msg;
  EXPECT_EQ(import("p1/pack/a.png"), "GameData\\Qor-Modern.zip");
  EXPECT_EQ(copied, 0);
  // The copy holds the pack folder's files under their paths inside the pack.
  ZipFile zip{};
  ASSERT_EQ(zipf_open(&zip, temp.at("program/GameData/Qor-Modern.zip").c_str(), msg, sizeof msg), 0);
  EXPECT_GE(zipf_find(&zip, "extra/kept.txt"), 0);
  EXPECT_GE(zipf_find(&zip, "manifest.json"), 0);
  zipf_close(&zip);
}

TEST_F(ModImport, NinetyNineNamesTaken) {
  put("x/qordata0.rsc", resource("x"));
  // Folders take the names here, so anything at a name counts as taken. The first has no number
  // and the rest run from (2) to (99), after which the import gives up.
  for (int32_t n = 1; n <= 99; ++n)
    std::filesystem::create_directories(
        temp.file("program/GameData/" + (n == 1 ? std::string("Mod-x.zip") : "Mod-x (" + std::to_string(n) + ").zip")));
  EXPECT_EQ(import("x"), "");
  EXPECT_EQ(std::string(msg), "GameData in " + cp1252_of(program) + " holds too many copies of this mod's name.");
}

TEST_F(ModImport, NothingInGameDataChangesUnlessTheCopyIsVerifiedAndNamed) {
  put("m.zip", zip_of({{"qordata0.rsc", resource("m")}}));
  // A copy that does not read back as the mod is deleted.
  startup_system().write_file = [](intptr_t file, const uint8_t* bytes, uint32_t size) {
    std::vector<uint8_t> spoiled(bytes, bytes + size);
    // Flips one byte in the middle of each write, index 5 of 10 for example, while the write still
    // reports success, so only reading the copy back can reveal it.
    spoiled[size / 2] ^= 0xFF;
    return startup_system_default().write_file(file, spoiled.data(), size);
  };
  EXPECT_EQ(import("m.zip"), "");
  EXPECT_EQ(std::string(msg), "The copy of the mod in GameData in " + cp1252_of(program) +
                                  " does not match the mod; nothing was added.");
  EXPECT_TRUE(gamedata().empty());
  startup_system().write_file = startup_system_default().write_file;

  // A file that appears at the name before the rename is never replaced.
  intake_mod_ops().move_new = [](const char16_t* from, const char16_t* to) {
    std::string path;
    // The target's backslashes become slashes so that fopen can create the file. The real move
    // then runs and meets a name that has just been taken.
    for (const char16_t* c = to; *c; ++c) path += *c == u'\\' ? '/' : static_cast<char>(*c);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("someone else's", f);
    std::fclose(f);
    return intake_mod_ops_default().move_new(from, to);
  };
  EXPECT_EQ(import("m.zip"), "");
  EXPECT_EQ(std::string(msg), "The copy of the mod could not be named in GameData in " + cp1252_of(program) + ".");
  EXPECT_EQ(temp.read("program/GameData/Mod-m.zip"), "someone else's");
  // The other file is the only one left, so the import also removed its own unfinished copy.
  EXPECT_EQ(gamedata(), std::vector<std::string>{"Mod-m.zip"});
  intake_mod_ops() = intake_mod_ops_default();

  // The game's own folder is never written to.
  const std::u16string original = temp.at("original/QORWIN");
  std::filesystem::create_directories(temp.file("original/QORWIN"));
  // Read first because the import needs the mod's identity; the fixture's import() is not used, as
  // it always targets the program folder.
  ASSERT_EQ(read("m.zip"), 0);
  EXPECT_EQ(intake_import_mod(original.c_str(), temp.at("m.zip").c_str(), &identity, copy_path, list_path, &copied,
                              msg, sizeof msg),
            -1);
  EXPECT_EQ(std::string(msg), "The mod could not be copied: the GameData folder in " + cp1252_of(original) +
                                  " cannot be written. Move qor64 to a folder you can write to, or copy the mod there "
                                  "yourself.");
  // The refusal comes before GameData is created, so the folder is left as it was.
  EXPECT_FALSE(std::filesystem::exists(temp.file("original/QORWIN/GameData")));
}

}  // namespace
