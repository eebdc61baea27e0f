// Which files each edition kind takes from a source into the set the import writes: the set's own
// rules, then every kind from synthetic editions as folders, single files and ZIPs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_pinned.h"
#include "m68/m68_routines.h"
#include "startup/intake/intake.h"
#include "startup/startup_fixture.h"
#include "support/dos_edition.h"
#include "support/edition_writer.h"
#include "support/game_rules.h"
#include "support/host_double.h"
#include "support/m68_listed_sources.h"

namespace {

// Hands a test's bytes over as a host allocation, because the set takes ownership of the buffer
// passed to intake_fileset_add, even when it refuses the file. The extra byte keeps the request
// above zero for an empty vector, whose data() may be null, which is why the copy is skipped then.
uint8_t* owned(const std::vector<uint8_t>& bytes) {
  uint8_t* data = static_cast<uint8_t*>(host_calloc(bytes.size() + 1));
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return data;
}

// Keeps the order of the set's entries, so comparing the result with an expected vector checks the
// sorting as well as the membership.
std::vector<std::string> names_of(const IntakeFileSet& set) {
  std::vector<std::string> names;
  for (int32_t n = 0; n < set.count; ++n) names.emplace_back(set.entries[n].name);
  return names;
}

// Compares names exactly, including case. A name that is not in the set gives an empty vector, the
// same as an entry of no bytes, so an empty result stands for "not taken" only where the file is
// known to have content.
std::vector<uint8_t> bytes_of(const IntakeFileSet& set, const std::string& name) {
  for (int32_t n = 0; n < set.count; ++n)
    if (name == set.entries[n].name) return {set.entries[n].data, set.entries[n].data + set.entries[n].size};
  return {};
}

// TearDown runs before the members are destroyed, so the set is freed while HostDouble still
// exists and the pinned rows are taken out while the table still holds them. The operations guard
// is declared first and therefore destroyed last.
class IntakeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = edition_windows_exe();
    edition_pin_all(table, exe);
  }
  void TearDown() override {
    intake_fileset_free(&set);
    pinned_install(nullptr, 0);
  }
  std::u16string at(std::string name) const { return temp.at(std::move(name)); }
  std::string text(const std::string& name) const { return cp1252_of(at(name)); }
  // Collects into the one shared set without freeing it first. A later call in the same test
  // replaces what an earlier one collected, and msg keeps its old text unless the call writes a
  // new sentence.
  int32_t collect(uint32_t kind, const std::string& name) {
    return intake_collect_files(kind, at(name).c_str(), &set, msg, sizeof msg);
  }

  SystemOpsGuard guard;
  HostDouble host;
  M68ListedSources m68_sources;
  TempFolder temp;
  std::vector<uint8_t> exe;
  PinnedTable table;
  IntakeFileSet set{};
  char msg[1200] = {};
};

}  // namespace

TEST(IntakeFileSet, AddRefusesThe513thFileAndLongNames) {
  HostDouble host;
  IntakeFileSet set{};
  for (int32_t n = 0; n < kIntakeFileSetMax; ++n) {
    const std::string name = std::to_string(n) + ".bin";
    ASSERT_EQ(intake_fileset_add(&set, name.c_str(), owned({1, 2}), 2), 0);
  }
  EXPECT_EQ(intake_fileset_add(&set, "one-too-many", owned({3}), 1), -1);  // freed: no leak
  EXPECT_EQ(set.count, kIntakeFileSetMax);
  // Freeing must leave the set usable: the adds below go into the same variable, and its count
  // starts from nothing again.
  intake_fileset_free(&set);
  EXPECT_EQ(set.entries, nullptr);
  // A name of 63 characters is the longest accepted. One of 64 is refused, and the count stays at
  // 1.
  EXPECT_EQ(intake_fileset_add(&set, std::string(63, 'a').c_str(), owned({1}), 1), 0);
  EXPECT_EQ(intake_fileset_add(&set, std::string(64, 'b').c_str(), owned({1}), 1), -1);
  EXPECT_EQ(set.count, 1);
  intake_fileset_free(&set);
}

TEST(IntakeFileSet, OrderFoldsCaseFirstAndEqualityIsExact) {
  HostDouble host;
  struct Case {
    const char *a, *b;
    int32_t order;
  };
  // The pair B and a separates folding from plain byte order, in which 0x42 would come before
  // 0x61. A and a fold to the same letter, so their exact bytes decide, 0x41 before 0x61. The
  // underscore, 0x5F, sorts before a but would sort after A, so the folding has to be to lower
  // case. A name that is the start of another comes first.
  const Case cases[] = {{"apple", "Banana", -1}, {"B", "a", 1}, {"A", "a", -1}, {"a", "A", 1},
                        {"x", "x", 0},           {"x", "x.y", -1}, {"_", "a", -1}};
  for (const Case& c : cases) {
    IntakeFile a{}, b{};
    std::strcpy(a.name, c.a);
    std::strcpy(b.name, c.b);
    EXPECT_EQ(intake_fileset_order(&a, &b), c.order) << c.a << " " << c.b;
  }
  // Both files go in through the real add, with qor.exe the same in every set, so two sets can
  // differ only through the second file. Returning the struct passes its pointers to the caller,
  // who frees them once at the end of the test.
  auto make = [](const char* name, std::vector<uint8_t> bytes) {
    IntakeFileSet s{};
    intake_fileset_add(&s, "qor.exe", owned({9, 9}), 2);
    intake_fileset_add(&s, name, owned(bytes), static_cast<uint32_t>(bytes.size()));
    return s;
  };
  // Against base, each variant changes one thing: the last byte, the spelling of the name, or the
  // size. That way each refusal below has a single cause.
  IntakeFileSet base = make("x.rsc", {1, 2, 3}), same = make("x.rsc", {1, 2, 3}), byte = make("x.rsc", {1, 2, 4}),
                spelt = make("X.rsc", {1, 2, 3}), shorter = make("x.rsc", {1, 2}), empty_a{}, empty_b{};
  EXPECT_EQ(intake_fileset_equal(&base, &same), 1);
  EXPECT_EQ(intake_fileset_equal(&base, &byte), 0);
  EXPECT_EQ(intake_fileset_equal(&base, &spelt), 0);
  EXPECT_EQ(intake_fileset_equal(&base, &shorter), 0);
  EXPECT_EQ(intake_fileset_equal(&empty_a, &empty_b), 0);  // nothing is never "the same files"
  for (IntakeFileSet* s : {&base, &same, &byte, &spelt, &shorter}) intake_fileset_free(s);
}

TEST_F(IntakeFiles, WindowsFolderAndZipSubfolder) {
  const EditionFiles files = edition_windows();
  edition_write_folder(temp.file("win"), files);
  ASSERT_EQ(collect(0, "win"), 0) << msg;
  std::vector<std::string> expected = {"qor.exe",      "qordata0.rsc", "qordata1.rsc", "qordata2.rsc",
                                       "qordata3.rsc", "qordata4.rsc", "qorfonts.fon"};
  for (const GameRules::SoundFile& f : GameRules::sound_files()) expected.push_back(f.name);
  // The set is compared as a whole, so the expected names need the set's order too. A plain byte
  // sort gives it as long as no two names differ in order once case is folded.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_of(set), expected);  // s_nuke.wav and files of no edition stay behind
  EXPECT_EQ(bytes_of(set, "qordata3.rsc"), files.at("qordata3.rsc"));
  // In a ZIP the files are read beside qor.exe, in its upper-case subfolder; others elsewhere are not.
  EditionFiles zipped = {{"qordata0.rsc", {1, 2, 3}}};
  // Builds names such as GAMES/QOR/QORDATA0.RSC next to the three-byte qordata0.rsc at the root.
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (const auto& [name, bytes] : files) {
    std::string upper = "GAMES/QOR/" + name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    zipped[upper] = bytes;
  }
  edition_write_bytes(temp.file("win.zip"), edition_zip(zipped));
  ASSERT_EQ(collect(0, "win.zip"), 0) << msg;
  // The names come out in lower case although the ZIP spells them in capitals: the set uses the
  // edition's own spelling, not the source's.
  EXPECT_EQ(names_of(set), expected);
  EXPECT_EQ(bytes_of(set, "qor.exe"), exe);
  // Tells the two candidates apart: the decoy at the root has three bytes, so a match with the
  // edition's file proves that the one beside qor.exe was read.
  EXPECT_EQ(bytes_of(set, "qordata0.rsc"), files.at("qordata0.rsc"));
  // Only qor.exe is needed.
  edition_write_folder(temp.file("bare"), {{"QOR.EXE", exe}});
  ASSERT_EQ(collect(0, "bare"), 0) << msg;
  EXPECT_EQ(names_of(set), std::vector<std::string>{"qor.exe"});
  // A failed check leaves the set empty with the check's sentence.
  EXPECT_EQ(collect(0, "nowhere"), -1);
  // The collect before this one succeeded and left qor.exe in the set, so a count of zero shows
  // that the failed call dropped the earlier files as well.
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(std::string(msg), text("nowhere") + " is not a folder, qor.exe or a ZIP file of Qorvania for Windows.");
}

TEST_F(IntakeFiles, WindowsZipDeflatedByTheZipTool) {
  edition_write_folder(temp.file("tree/Qor"), edition_windows());
  // Uses an archive made by a separate program, so the reader is not tested solely against ZIPs
  // from the fixture's own writer. Where the tool cannot be run the test is skipped, not failed.
  if (!edition_zip_tool(temp.file("tree"), temp.file("made.zip"))) GTEST_SKIP() << "zip is not installed";
  ASSERT_EQ(collect(0, "made.zip"), 0) << msg;
  // The seven are qor.exe, the five resource files and qorfonts.fon.
  EXPECT_EQ(set.count, static_cast<int32_t>(7 + GameRules::sound_files().size()));  // and the sounds
  EXPECT_EQ(bytes_of(set, "qorfonts.fon"), edition_windows().at("qorfonts.fon"));
}

TEST_F(IntakeFiles, DosNamesAsListedAndDriversOnlyWhenRight) {
  EditionFiles files = edition_dos(true);  // every name in lower case
  uint32_t required = 0;
  // Counts the required files from the list itself, as the comparison adds 1 for each match. The
  // total below therefore follows the list if its memberships change.
  for (int32_t n = 0; n < kDosFileCount; ++n) required += dos_file_entry(n).membership == kDosRequired;
  files.erase("asound.qrl");  // of the fixture's own drivers only the two below count here
  files.erase("rsound.qrl");
  // isound.qrl is the fixture's own, of the right size and identity: taken
  files["tsound.qrl"] = std::vector<uint8_t>(dos_file_entry(160).size + 1, 2);  // wrong size: left out
  edition_write_folder(temp.file("dos"), files);
  ASSERT_EQ(collect(1, "dos"), 0) << msg;
  // The one file beyond the required ones is ISOUND.QRL. TSOUND.QRL is present but one byte longer
  // than entry 160 says, and that drops it without failing the import.
  EXPECT_EQ(static_cast<uint32_t>(set.count), required + 1);
  const std::vector<std::string> names = names_of(set);
  EXPECT_NE(std::find(names.begin(), names.end(), "ISOUND.QRL"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "TSOUND.QRL"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "QOR.EXE"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "QOR_UNP.EXE"), names.end());  // not a member
  for (const std::string& name : names)
    for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;  // spelt as the list spells them
}

TEST_F(IntakeFiles, AmigaMusicIsOptionalEveryOtherFileIsNot) {
  EditionFiles files = edition_amiga();
  files.erase("mao");
  edition_write_folder(temp.file("amiga"), files);
  ASSERT_EQ(collect(2, "amiga"), 0) << msg;
  // The total is the same 195 after both successful collects: leaving out mao does not fail the
  // first, and the second starts from the file game and must not add its files to those of the
  // first.
  EXPECT_EQ(set.count, 173 + 22);
  EXPECT_EQ(bytes_of(set, "fonts/qor/7"), files.at("fonts/qor/7"));
  // The single file "game" stands for its folder.
  ASSERT_EQ(collect(2, "amiga/game"), 0) << msg;
  EXPECT_EQ(set.count, 173 + 22);
  // Takes away a file that is not music. The refusal names the file, and the set is emptied
  // although the two collects before it succeeded.
  std::filesystem::remove(temp.file("amiga/king07.pix"));
  EXPECT_EQ(collect(2, "amiga"), -1);
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(std::string(msg), "The Amiga files at " + text("amiga") + " cannot be used: king07.pix: missing or unreadable.");
}

TEST_F(IntakeFiles, AtariStFromAZipSubfolder) {
  const EditionFiles files = edition_atari();
  edition_write_bytes(temp.file("st.zip"), edition_zip(files, "ST/", true));
  ASSERT_EQ(collect(3, "st.zip"), 0) << msg;
  EXPECT_EQ(set.count, 110);
  EXPECT_EQ(bytes_of(set, "wonders2.lbm"), files.at("wonders2.lbm"));
  EditionFiles lacking = files;
  lacking.erase("story.txt");
  edition_write_bytes(temp.file("short.zip"), edition_zip(lacking, "ST/"));
  EXPECT_EQ(collect(3, "short.zip"), -1);
  EXPECT_EQ(std::string(msg), "The Atari ST files at " + text("short.zip") + " cannot be used: story.txt: missing or unreadable.");
  // Here the search for game.prg fails before any list of files can be checked, so the sentence is
  // about the ZIP. In the case above the folder was found and one of its files was missing, so the
  // sentence names story.txt.
  edition_write_bytes(temp.file("none.zip"), edition_zip({{"readme", {1}}}));
  EXPECT_EQ(collect(3, "none.zip"), -1);
  EXPECT_EQ(std::string(msg), "The ZIP file " + text("none.zip") + " holds no game.prg.");
}

TEST_F(IntakeFiles, Pc98DriverRequiredPicturesOnlyWhenPinned) {
  EditionFiles files = edition_pc98();
  // Any picture of the edition will do. Taking the first from the edition's own table avoids tying
  // the test to one name.
  const std::string some = pc98_edition().files.begin()->first;
  files[some] = edition_changed(files[some]);
  edition_write_folder(temp.file("pc98"), files);
  ASSERT_EQ(collect(4, "pc98"), 0) << msg;
  EXPECT_EQ(set.count, 1 + 133 - 1);  // the changed picture is left out silently
  EXPECT_EQ(bytes_of(set, "YSOUND.QRL"), edition_pc98_driver());
  EXPECT_TRUE(bytes_of(set, some).empty());
  // The driver stays in place under its right name with changed content. It is refused all the
  // same, so the check goes by the bytes and not by the name, and unlike a changed picture it
  // stops the whole collect.
  edition_write_bytes(temp.file("pc98/YSOUND.QRL"), edition_changed(edition_pc98_driver()));
  EXPECT_EQ(collect(4, "pc98"), -1);
  EXPECT_EQ(std::string(msg), text("pc98") + " does not hold the PC-98 edition's YSOUND.QRL.");
}

TEST_F(IntakeFiles, SnesImageFromEachSourceWithoutItsHeader) {
  const std::vector<uint8_t> bare = edition_snes(), headed = edition_snes(true);
  edition_write_bytes(temp.file("sfc/notes.sfc"), {1, 2, 3});  // tried first, refused
  edition_write_bytes(temp.file("sfc/Game.SMC"), headed);
  edition_write_bytes(temp.file("single.smc"), headed);
  edition_write_bytes(temp.file("snes.zip"),
                      edition_zip({{"a/short.sfc", {1}}, {"b/game.txt", bare}, {"c/QOR.SFC", headed}}));
  // Whatever the file was called in the source, the set holds one entry named qorvania.sfc with
  // the bytes of the bare image, so the same cartridge gives the same set with or without a
  // header.
  for (const char* source : {"sfc", "single.smc", "snes.zip"}) {
    ASSERT_EQ(collect(5, source), 0) << source << ": " << msg;
    ASSERT_EQ(names_of(set), std::vector<std::string>{"qorvania.sfc"});
    EXPECT_EQ(bytes_of(set, "qorvania.sfc"), bare) << source;
  }
  edition_write_bytes(temp.file("other.sfc"), edition_changed(bare));
  EXPECT_EQ(collect(5, "other.sfc"), -1);
  EXPECT_EQ(std::string(msg), text("other.sfc") +
                                  " does not hold the cartridge image of the SNES edition (Tam Orrin's Qorvania, USA).");
  // A source that does not exist gets a different sentence from one that exists but holds the
  // wrong image.
  EXPECT_EQ(collect(5, "gone"), -1);
  EXPECT_EQ(std::string(msg), text("gone") + " cannot be found.");
}

TEST_F(IntakeFiles, SoundsTakeEverySlotAndOtherKindsAreRefused) {
  edition_write_folder(temp.file("snd"), edition_sounds({"OPENING.WAV", "s_nuke.wav"}));
  ASSERT_EQ(collect(6, "snd"), 0) << msg;
  // OPENING.WAV comes out in the lower-case spelling of its slot. s_nuke.wav is accepted by this
  // kind, while the Windows kind leaves it behind.
  EXPECT_EQ(names_of(set), (std::vector<std::string>{"opening.wav", "s_nuke.wav"}));
  // Kinds 0 to 6 are the ones the tests above collect, so 7 is the first value past them.
  EXPECT_EQ(collect(7, "snd"), -1);
  EXPECT_STREQ(msg, "qor64 cannot copy these files.");
}

TEST_F(IntakeFiles, TakeSaysWhyAFileIsNotTaken) {
  // The file with the 64-character name does exist on disk, so its refusal below comes from the
  // set's limit on names and not from a missing file.
  edition_write_folder(temp.file("src"), {{"a.bin", {1, 2, 3}}, {std::string(64, 'n'), {4}}});
  IntakeSource source{};
  ASSERT_EQ(intake_source_open(&source, at("src").c_str(), nullptr, msg, sizeof msg), 0);
  const std::u16string display = at("src");
  struct Case {
    std::string name;
    uint32_t limit;
    int32_t required, result;
    std::string sentence;  // after the path
  };
  // A missing file is an error only when it is required. A limit of 2 bytes against the 3 of a.bin
  // makes the file unreadable, and a name the set refuses is reported with the sentence for too
  // many files.
  const Case cases[] = {
      {"a.bin", 100, 1, 0, ""},
      {"gone.bin", 100, 0, 0, ""},
      {"gone.bin", 100, 1, -1, " holds no gone.bin."},
      {"a.bin", 2, 1, -1, ", a.bin cannot be read."},
      {std::string(64, 'n'), 100, 1, -1, " holds too many files."},
  };
  for (const Case& c : cases) {
    // Cleared so that a sentence left by the case before cannot pass for this one's.
    msg[0] = 0;
    EXPECT_EQ(intake_source_take(&source, &set, c.name.c_str(), c.limit, c.required, display.c_str(), msg, sizeof msg),
              c.result)
        << c.name;
    if (c.sentence.empty()) continue;
    // A sentence that starts with a comma needs "In " before the path, giving "In <path>, a.bin
    // cannot be read."; the others follow the path directly.
    const std::string expected = c.sentence[0] == ',' ? "In " + text("src") + c.sentence : text("src") + c.sentence;
    EXPECT_EQ(std::string(msg), expected);
  }
  // Of the five cases, the first alone adds a file. The optional missing one returns 0 and adds
  // nothing.
  EXPECT_EQ(set.count, 1);
  intake_source_close(&source);
}
