// The host's file dialog without its window: the built template against hand-written units and
// the overflow guard, the wildcard rule, the shape of listed names, the list over real folders
// and a data ZIP (the system's wildcards under Wine), the field's check and the remembered name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats_routines.h"
#include "host/host_api.h"
#include "host/host_dialog_template.h"
#include "host/host_file_dialog.h"
#include "host/host_files.h"
#include "host/host_ring.h"
#include "present/present_routines.h"
#include "support/host_double.h"
#include "support/test_files.h"
#include "support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint16_t> units_of(const DialogTemplate& t) { return std::vector<uint16_t>(t.units, t.units + t.count); }

TEST(HostDialogTemplate, TheFileDialogsUnitsAreTheClassicLayout) {
  // clang-format off
  const std::vector<uint16_t> expected = {
      0x08C0, 0x80C8, 0, 0, 4, 0, 0, 180, 130, 0, 0, 0,              // header, empty caption
      9, 'S', 'e', 'g', 'o', 'e', ' ', 'U', 'I', 0,                  // font
      0x0088, 0x5081, 0, 0, 7, 7, 166, 13, 101, 0xFFFF, 0x0081, 0, 0,  // edit at unit 22
      0,                                                             // to a 4-byte boundary
      0x0003, 0x50A1, 0, 0, 7, 25, 166, 78, 100, 0xFFFF, 0x0083, 0, 0,  // list box
      0,
      0x0001, 0x5001, 0, 0, 66, 108, 50, 15, 1, 0xFFFF, 0x0080, 'O', 'K', 0, 0,
      0,
      0x0000, 0x5001, 0, 0, 123, 108, 50, 15, 2, 0xFFFF, 0x0080, 'C', 'a', 'n', 'c', 'e', 'l', 0, 0};
  // clang-format on
  DialogTemplate t;
  host_file_dialog_template(&t);
  EXPECT_EQ(units_of(t), expected);
  EXPECT_EQ(t.overflow, 0);
  EXPECT_EQ(dialog_template_control_count(&t), 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t.units) % 4, 0u);
}

TEST(HostDialogTemplate, WithoutTheFontBitNoFontFollowsTheCaption) {
  DialogTemplate t;
  dialog_template_begin(&t, 0x80C80880, 1, 2, 30, 40, u"Hi", 9, u"Segoe UI");
  const std::vector<uint16_t> expected = {0x0880, 0x80C8, 0, 0, 0, 1, 2, 30, 40, 0, 0, 'H', 'i', 0};
  EXPECT_EQ(units_of(t), expected);
}

TEST(HostDialogTemplate, UnitsPastTheArrayAreDroppedAndTheTemplateIsRefused) {
  HostDouble host;
  DialogTemplate t;
  dialog_template_begin(&t, 0x80C808C0, 0, 0, 100, 100, u"Many", 9, u"Segoe UI");
  for (uint16_t i = 0; i < 40; ++i) dialog_template_add_control(&t, 0x50010000, 0, i, 50, 10, i, 0x0080, u"Button");
  EXPECT_EQ(t.count, kDialogTemplateUnits);
  EXPECT_EQ(t.overflow, 1);
  EXPECT_EQ(dialog_template_control_count(&t), 40) << "the header still declares every control";
  EXPECT_EQ(dialog_template_ready(&t, "test"), 0);
  std::string log;
  for (const std::string& piece : host.debug_outputs) log += piece;
  EXPECT_NE(log.find("the test dialog's template passes 512 units"), std::string::npos) << log;

  // Exactly 512 units is whole; one unit more is not.
  const std::u16string caption(500, u'x');  // 11 header units + 501 caption units
  dialog_template_begin(&t, 0, 0, 0, 10, 10, caption.c_str(), 0, nullptr);
  EXPECT_EQ(t.count, 512);
  EXPECT_EQ(dialog_template_ready(&t, "test"), 1);
  dialog_template_add_control(&t, 0, 0, 0, 1, 1, 1, 0x0082, nullptr);
  EXPECT_EQ(t.overflow, 1);
  EXPECT_EQ(dialog_template_ready(&t, "test"), 0);
}

TEST(HostFileDialogNames, WildcardRule) {
  struct Case {
    const char* pattern;
    const char* name;
    int32_t match;
  } cases[] = {
      {"*.*", "SAVE1.SAV", 1},  {"*.*", "NODOT", 1},     {"*.?", "NODOT", 0},
      {"*.SA?", "save1.sav", 1}, {"*.SA?", "SAVE1.SA", 0}, {"*.SA?", "SAVE1.SAVE", 0},
      {"*.SAV", "A.B.SAV", 1},   {"*.SAV", "X.SAV.BAK", 0},
      {"A*B", "AB", 1},          {"A*B", "axxb", 1},       {"A*B", "AXBX", 0},
      {"A*B", "AxBxB", 1},       {"A*B", "XAB", 0},        {"A?B", "AB", 0},
      {"*", "", 1},              {"?", "", 0},             {"a*", "A", 1},
      {"\xC9*", "\xE9X", 0},  // case is ignored for A-Z only
      {"\xC9*", "\xC9X", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(HostFileDialogNames, ListingShapeAndZipEntries) {
  struct Case {
    const char* name;
    int32_t shape;  // host_listing_shape
    int32_t zip;    // host_listing_zip_name under "*.*"
  } cases[] = {
      {"SAVE1.SAV", 1, 1},    {"ABCDEFGH.SAV", 1, 1}, {"NAME", 1, 1},        {"NAME.", 1, 1},
      {"A~1!.{}", 1, 1},      {"ABCDEFGHI", 0, 0},    {"ABCDEFGHI.SA", 0, 0}, {"A.SAVE", 0, 0},
      {"A.B.C", 0, 0},        {"SP ACE.SAV", 0, 0},   {"\x7F.SAV", 0, 0},    {"\xE9.SAV", 0, 0},
      {"", 0, 0},             {".SAV", 1, 0},         {"DIR/A.SAV", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_listing_shape(c.name), c.shape) << c.name;
    EXPECT_EQ(host_listing_zip_name(c.name, "*.*"), c.zip) << c.name;
  }
  EXPECT_EQ(host_listing_zip_name("save1.sav", "*.SAV"), 1);
  EXPECT_EQ(host_listing_zip_name("SAVE1.HOF", "*.SAV"), 0);

  char pattern[8];
  for (const auto& [extension, expected] : std::vector<std::pair<const char*, std::string>>{
           {"SAV", "*.SAV"}, {"s", "*.s"}, {"SAVE", "*.*"}, {"", "*.*"}, {nullptr, "*.*"}}) {
    host_file_dialog_pattern(extension, pattern);
    EXPECT_EQ(pattern, expected);
  }
}

TEST(HostFileDialogNames, AFolderEntryIsListedByItsLongNameOrItsShortOne) {
  struct Case {
    const char16_t* long_name;
    const char16_t* short_name;
    const char* listed;  // null: not listed
  } cases[] = {
      {u"Save1.sav", u"", "Save1.sav"},
      {u"A long name.sav", u"ALONGN~1.SAV", "ALONGN~1.SAV"},
      {u"\u00E9t\u00E9.sav", u"T~1.SAV", "T~1.SAV"},  // code page 1252 has them, but not in 33-126
      {u"\u0100.sav", u"", nullptr},
      {u"Longer than twelve.sav", u"ABCDEFGHIJKLM", nullptr},
  };
  for (const Case& c : cases) {
    char out[13] = "junk";
    EXPECT_EQ(host_listing_folder_name(c.long_name, c.short_name, out), c.listed != nullptr ? 1 : 0);
    EXPECT_STREQ(out, c.listed != nullptr ? c.listed : "");
  }
}

TEST(HostFileDialogNames, TheFieldTakesOneToTwelvePrintableCharacters) {
  struct Case {
    const char16_t* text;
    const char* name;  // null: refused
  } cases[] = {
      {u"SAVE1.SAV", "SAVE1.SAV"}, {u"ABCDEFGH.SAV", "ABCDEFGH.SAV"}, {u"~!", "~!"},
      {u"", nullptr},              {u"A B", nullptr},                 {u"ABCDEFGHI.SAV", nullptr},
      {u"\u20AC.SAV", nullptr},    {u"\u0100", nullptr},             {u"\u00E9", nullptr},
  };
  for (const Case& c : cases) {
    char out[13] = "kept";
    EXPECT_EQ(host_file_dialog_accept(c.text, out), c.name != nullptr ? 1 : 0) << c.name;
    EXPECT_STREQ(out, c.name != nullptr ? c.name : "kept");
  }
}

TEST(HostFileDialogListing, PrimaryFolderSecondFolderAndDataZipEachNameOnce) {
  const fs::path root = fs::temp_directory_path() / ("qor_fdlist_" + test_run_tag());
  fs::remove_all(root);
  for (const char* name : {"save/save1.sav", "save/Game2.SAV", "save/NOTES.TXT", "save/long name.sav",
                           "data/SAVE1.SAV", "data/DATA3.SAV", "data/HALL.HOF", "data/FOLDER.SAV/x"}) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
  formats_install_routines();
  ASSERT_EQ(host_set_save_folder((root / "save").u16string().c_str()), 0);
  ASSERT_EQ(host_set_data_folder((root / "data").u16string().c_str()), 0);

  const auto listed = [](const char* pattern) {
    HostDialogListing listing;
    host_file_dialog_listing(pattern, &listing);
    std::vector<std::string> names(listing.names, listing.names + listing.count);
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> sav = listed("*.SAV");
  // "long name.sav" has a short name on Windows only; the other names are the same everywhere.
  std::vector<std::string> plain;
  std::copy_if(sav.begin(), sav.end(), std::back_inserter(plain), [](const std::string& n) { return n.find('~') == n.npos; });
  EXPECT_EQ(plain, (std::vector<std::string>{"DATA3.SAV", "GAME2.SAV", "SAVE1.SAV"}));
  const std::vector<std::string> all = listed("*.*");
  EXPECT_NE(std::find(all.begin(), all.end(), "HALL.HOF"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "NOTES.TXT"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "FOLDER.SAV"), all.end()) << "folders are left out";
  EXPECT_TRUE(listed("..\\*.SAV").empty()) << "a pattern with a separator lists no folder";

  // The data ZIP in place of the data folder: entries below the prefix, none in a deeper folder.
  const std::vector<uint8_t> image =
      zip_writer_build({zip_writer_stored("Game/qor.exe", {'M', 'Z'}), zip_writer_stored("Game/save1.SAV", {1}),
                        zip_writer_stored("game/ZIP4.SAV", {1}), zip_writer_stored("Game/SUB/DEEP.SAV", {1}),
                        zip_writer_stored("Other/ELSE.SAV", {1}), zip_writer_stored("Game/TOOLONGNAME.SAV", {1})})
          .bytes;
  ASSERT_EQ(host_set_data_zip(image.data(), static_cast<uint32_t>(image.size())), 0);
  const std::vector<std::string> zipped = listed("*.SAV");
  plain.clear();
  std::copy_if(zipped.begin(), zipped.end(), std::back_inserter(plain), [](const std::string& n) { return n.find('~') == n.npos; });
  EXPECT_EQ(plain, (std::vector<std::string>{"GAME2.SAV", "SAVE1.SAV", "ZIP4.SAV"}));

  host_files_reset();
  formats_routines = FormatsRoutines{};
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

TEST(HostFileDialogListing, StopsAtTwoHundredFiftySixNamesAndUpperCases) {
  HostDialogListing listing{};
  host_listing_add(&listing, "save1.sav");
  host_listing_add(&listing, "SAVE1.SAV");
  host_listing_add(&listing, "Save1.Sav");
  EXPECT_EQ(listing.count, 1);
  EXPECT_STREQ(listing.names[0], "SAVE1.SAV");
  for (int32_t i = 0; i < 300; ++i) host_listing_add(&listing, ("N" + std::to_string(i) + ".SAV").c_str());
  EXPECT_EQ(listing.count, kFileDialogMostNames);
  EXPECT_STREQ(listing.names[255], "N254.SAV");
}

struct Asked {
  static inline std::vector<std::u16string> texts;
  static inline int32_t answer = 0;
  static int32_t ask(const char16_t* text) {
    texts.emplace_back(text);
    return answer;
  }
};

TEST(HostFileDialogReplace, ARememberedNameAnswersTheFirstQuestionOnly) {
  Asked::texts.clear();
  Asked::answer = 1;
  host_remember_saved_name("SAVE1.SAV");
  EXPECT_EQ(host_replace_question("save1.sav", Asked::ask), 1);
  EXPECT_TRUE(Asked::texts.empty());
  EXPECT_EQ(host_replace_question("save1.sav", Asked::ask), 1);
  ASSERT_EQ(Asked::texts.size(), 1u);
  EXPECT_EQ(Asked::texts[0], u"save1.sav already exists.\nDo you want to replace it?");
  Asked::answer = 0;
  EXPECT_EQ(host_replace_question("save1.sav", Asked::ask), 0) << "No keeps the file";

  // Another name is asked about, and the remembered one is gone after that question.
  host_remember_saved_name("SAVE1.SAV");
  EXPECT_EQ(host_replace_question("SAVE2.SAV", Asked::ask), 0);
  EXPECT_EQ(host_replace_question("SAVE1.SAV", Asked::ask), 0);
  EXPECT_EQ(Asked::texts.size(), 4u);

  // The question is cut at 95 characters; code page 1252 text is widened.
  const std::string long_name = std::string(80, 'N') + "\xE9";
  host_replace_question(long_name.c_str(), Asked::ask);
  const std::u16string expected = std::u16string(80, u'N') + u"\u00E9 already exist";  // 95 characters
  EXPECT_EQ(Asked::texts.back(), expected);
}

TEST(HostFileDialogReplace, TheSaveScreenRemembersItsNameAndTheNextDialogForgetsIt) {
  // A presentation whose save screen chooses SAVE1.SAV at once.
  present_routines = PresentRoutines{
      .startup_start = [](int32_t) { return 1; },
      .startup_finish = []() { return 0; },
      .startup_feed =
          [](const InputEvent*, char* name) {
            std::snprintf(name, 13, "SAVE1.SAV");
            return 1;
          },
  };
  // Events that were queued before the screen are set aside; the pump brings one to the screen.
  host_ring_ops().pump = []() {
    InputEvent key{};
    key.kind = kInputKeyDown;
    host_event_ring_push(key);
  };
  host_event_ring_reset();
  char name[13] = {};
  Asked::texts.clear();
  ASSERT_EQ(host_file_dialog_shown(1, "", "SAV", name), 1);
  EXPECT_STREQ(name, "SAVE1.SAV");
  EXPECT_EQ(host_replace_question("save1.sav", Asked::ask), 1);
  EXPECT_TRUE(Asked::texts.empty());

  // Remembered, then a new dialog (no screen: the native build's dialog cancels) forgets it.
  ASSERT_EQ(host_file_dialog_shown(1, "", "SAV", name), 1);
  present_routines = PresentRoutines{};
  EXPECT_EQ(host_file_dialog_shown(1, "", "SAV", name), 0);
  EXPECT_EQ(host_replace_question("SAVE1.SAV", Asked::ask), 0);
  EXPECT_EQ(Asked::texts.size(), 1u);
  host_ring_ops() = host_ring_ops_default();
  host_event_ring_reset();
}

}  // namespace
