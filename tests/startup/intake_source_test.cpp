// Opening the player's sources and checking the Windows and DOS data against the pinned table:
// synthetic editions as folders, single files and ZIPs, and damaged copies of each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_pinned.h"
#include "startup/intake/intake.h"
#include "startup/startup_fixture.h"
#include "support/dos_edition.h"
#include "support/edition_writer.h"
#include "support/host_double.h"

namespace {

// Pins the synthetic Windows qor.exe and every DOS file by digest for the test's length.
struct PinnedEditions {
  explicit PinnedEditions(bool pin = true) {
    exe = edition_windows_exe();
    if (pin) {
      table = pinned_table_for(&dos_edition(), nullptr, &exe);
      pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
    } else {
      pinned_install(nullptr, 0);
    }
  }
  ~PinnedEditions() { pinned_install(nullptr, 0); }
  std::vector<uint8_t> exe;
  PinnedTable table;
};

class IntakeCheck : public ::testing::Test {
 protected:
  void TearDown() override { intake_locations_free(&locations); }
  // Windows-shaped: every separator after the temporary folder is a backslash.
  std::u16string at(std::string name) const { return temp.at(std::move(name)); }
  int32_t check_source(const std::string& name, int32_t dos) {
    return intake_check_source(at(name).c_str(), dos, &locations, msg, sizeof msg);
  }
  std::string path_text(const std::string& name) const {
    char out[520];
    intake_cp1252(at(name).c_str(), out);
    return out;
  }

  SystemOpsGuard guard;
  HostDouble host;
  PinnedEditions pinned;
  TempFolder temp;
  DataLocations locations{};
  char msg[1200] = {};
};

}  // namespace

TEST_F(IntakeCheck, ProgramPinnedBySizeAndDigest) {
  const std::vector<uint8_t>& exe = pinned.exe;
  EXPECT_EQ(intake_check_program(exe.data(), static_cast<uint32_t>(exe.size()), 0), 1);
  const std::vector<uint8_t> changed = edition_changed(exe, 1000);
  EXPECT_EQ(intake_check_program(changed.data(), static_cast<uint32_t>(changed.size()), 0), 0);
  const std::vector<uint8_t> cut = edition_short(exe);
  EXPECT_EQ(intake_check_program(cut.data(), static_cast<uint32_t>(cut.size()), 0), 0);
  const std::vector<uint8_t>& dos = dos_edition().files.at("QOR.EXE");
  EXPECT_EQ(intake_check_program(dos.data(), static_cast<uint32_t>(dos.size()), 1), 1);
  EXPECT_EQ(intake_check_program(dos.data(), static_cast<uint32_t>(dos.size()), 0), 0);
}

TEST(IntakeCheckUnpinned, RightSizedProgramAcceptedAndLoggedOnce) {
  HostDouble host;
  PinnedEditions unpinned(false);
  const std::vector<uint8_t> other = edition_windows_exe(7);  // any bytes of the right size
  EXPECT_EQ(intake_check_program(other.data(), static_cast<uint32_t>(other.size()), 0), 1);
  EXPECT_EQ(intake_check_program(other.data(), static_cast<uint32_t>(other.size()), 0), 1);
  const std::vector<uint8_t> cut = edition_short(other);
  EXPECT_EQ(intake_check_program(cut.data(), static_cast<uint32_t>(cut.size()), 0), 0);
  int lines = 0;
  for (const std::string& line : host.debug_outputs)
    lines += line.find("QOR.EXE is accepted by its size alone") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(IntakeCheck, WindowsFolderSingleFileAndZip) {
  edition_write_folder(temp.file("win"), edition_windows());
  ASSERT_EQ(check_source("win", 0), 0) << msg;
  EXPECT_EQ(std::u16string(locations.windows_folder), at("win"));
  EXPECT_EQ(std::u16string(locations.windows_source), at("win"));
  // qor.exe itself stands for its folder; another single file is refused.
  ASSERT_EQ(check_source("win/qor.exe", 0), 0) << msg;
  EXPECT_EQ(std::u16string(locations.windows_folder), at("win"));
  EXPECT_EQ(check_source("win/qor.fon", 0), -1);
  EXPECT_EQ(std::string(msg), path_text("win/qor.fon") + " is not a folder, qor.exe or a ZIP file of Qorvania for Windows.");
  // A ZIP with qor.exe in an upper-case subfolder.
  edition_write_bytes(temp.file("win.zip"), edition_zip(edition_windows(), "Qorvania/", true));
  ASSERT_EQ(check_source("win.zip", 0), 0) << msg;
  EXPECT_EQ(locations.windows_folder[0], 0);
  EXPECT_EQ(std::u16string(locations.windows_source), at("win.zip"));
  ASSERT_NE(locations.windows_zip, nullptr);
  EXPECT_EQ(static_cast<uintmax_t>(locations.windows_zip_size), std::filesystem::file_size(temp.file("win.zip")));
  // A folder check afterwards drops the ZIP image.
  ASSERT_EQ(check_source("win", 0), 0);
  EXPECT_EQ(locations.windows_zip, nullptr);
  EXPECT_EQ(locations.windows_zip_size, 0);
}

TEST_F(IntakeCheck, DeflatedZipMadeByTheZipTool) {
  edition_write_folder(temp.file("tree/Games/Qor"), edition_windows());
  if (!edition_zip_tool(temp.file("tree"), temp.file("made.zip"))) GTEST_SKIP() << "zip is not installed";
  ASSERT_EQ(check_source("made.zip", 0), 0) << msg;
}

// Each failure of the Windows checks with its sentence; none keeps an image.
TEST_F(IntakeCheck, WindowsRefusals) {
  EditionFiles changed = edition_windows();
  changed["qor.exe"] = edition_changed(changed["qor.exe"], 5000);
  edition_write_folder(temp.file("changed"), changed);
  EditionFiles cut = edition_windows();
  cut["qor.exe"] = edition_short(cut["qor.exe"]);
  edition_write_folder(temp.file("short"), cut);
  EditionFiles missing = edition_windows();
  missing.erase("qor.exe");
  edition_write_folder(temp.file("missing"), missing);
  edition_write_folder(temp.file("x/original/QorWin"), edition_windows());
  EditionFiles two;
  const std::vector<uint8_t> exe = edition_windows_exe();
  edition_write_bytes(temp.file("two.zip"), edition_zip({{"a/qor.exe", exe}, {"b/QOR.EXE", exe}}));
  edition_write_bytes(temp.file("none.zip"), edition_zip(missing));
  edition_write_bytes(temp.file("changed.zip"), edition_zip(changed));
  edition_write_bytes(temp.file("broken.zip"), {'P', 'K', 1, 2});
  struct Case {
    std::string name;
    std::string sentence;
  };
  const Case cases[] = {
      {"changed", path_text("changed") + "\\qor.exe is not the pinned version (its size or SHA-256 differs)."},
      {"short", path_text("short") + "\\qor.exe is not the pinned version (its size or SHA-256 differs)."},
      {"missing", "The folder " + path_text("missing") + " holds no qor.exe of Qorvania for Windows."},
      {"x/original/QorWin", "The folder " + path_text("x/original/QorWin") +
                                " is refused: qor64 never runs in the original game directory (original\\QORWIN)."},
      {"two.zip", "The ZIP file " + path_text("two.zip") + " holds more than one qor.exe."},
      {"none.zip", "The ZIP file " + path_text("none.zip") + " holds no qor.exe of Qorvania for Windows."},
      {"changed.zip",
       "The ZIP file " + path_text("changed.zip") + " does not hold the pinned qor.exe (its size or SHA-256 differs)."},
      {"nothing", path_text("nothing") + " is not a folder, qor.exe or a ZIP file of Qorvania for Windows."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_source(c.name, 0), -1) << c.name;
    EXPECT_EQ(std::string(msg), c.sentence);
    EXPECT_EQ(locations.windows_zip, nullptr);
  }
  EXPECT_EQ(check_source("broken.zip", 0), -1);
  EXPECT_EQ(std::string(msg).rfind("The ZIP file " + path_text("broken.zip") + " cannot be used. ", 0), 0u) << msg;
  startup_system().file_size = [](const char16_t*) -> int64_t { return 805306369; };
  EXPECT_EQ(check_source("changed.zip", 0), -1);
  EXPECT_EQ(std::string(msg), "The ZIP file " + path_text("changed.zip") + " is too large.");
}

TEST_F(IntakeCheck, DosFolderAndZip) {
  edition_write_folder(temp.file("dos"), edition_dos(true));  // lower-case names still match
  ASSERT_EQ(check_source("dos", 1), 0) << msg;
  EXPECT_EQ(std::u16string(locations.dos_source), at("dos"));
  EXPECT_EQ(locations.dos_zip, nullptr);
  edition_write_bytes(temp.file("dos.zip"), edition_zip(edition_dos(), "QOR/"));
  ASSERT_EQ(check_source("dos.zip", 1), 0) << msg;
  EXPECT_EQ(std::u16string(locations.dos_source), at("dos.zip"));
  EXPECT_NE(locations.dos_zip, nullptr);
  // The Windows check does not take a DOS edition.
  EXPECT_EQ(check_source("dos.zip", 0), -1);
}

TEST_F(IntakeCheck, DosRefusalsNameTheFile) {
  EditionFiles missing = edition_dos();
  missing.erase("FONTS.QR");
  edition_write_folder(temp.file("missing"), missing);
  EditionFiles changed = edition_dos();
  changed["ARCH.PIC"] = edition_changed(changed["ARCH.PIC"], 100);
  edition_write_folder(temp.file("changed"), changed);
  edition_write_bytes(temp.file("missing.zip"), edition_zip(missing, "q/"));
  EditionFiles cut = edition_dos();
  cut["ARCH.PIC"] = edition_short(cut["ARCH.PIC"]);
  edition_write_bytes(temp.file("short.zip"), edition_zip(cut));
  EditionFiles program = edition_dos();
  program["QOR.EXE"] = edition_changed(program["QOR.EXE"], 7);
  edition_write_folder(temp.file("program"), program);
  const std::string needs = "qor64 needs every file of Qorvania for DOS 475.05 for the DOS graphics.";
  const std::string differs =
      "is not the file of Qorvania for DOS qor64 knows (its size or SHA-256 differs). The DOS graphics need the "
      "unchanged files of version 475.05.";
  struct Case {
    std::string name;
    std::string sentence;
  };
  const Case cases[] = {
      {"missing", "The folder " + path_text("missing") + " holds no FONTS.QR. " + needs},
      {"changed", "In the folder " + path_text("changed") + ", ARCH.PIC " + differs},
      {"missing.zip", "The ZIP file " + path_text("missing.zip") + " holds no FONTS.QR next to QOR.EXE. " + needs},
      {"short.zip", "In the ZIP file " + path_text("short.zip") + ", ARCH.PIC " + differs},
      {"program", path_text("program") +
                      "\\QOR.EXE is not the DOS version qor64 knows (its size or SHA-256 differs). Version 475.05 "
                      "is required."},
      {"gone", path_text("gone") + " is not a folder, QOR.EXE or a ZIP file of Qorvania for DOS."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_source(c.name, 1), -1) << c.name;
    EXPECT_EQ(std::string(msg), c.sentence);
    EXPECT_EQ(locations.dos_zip, nullptr);
  }
  EXPECT_EQ(intake_check_folder(at("nowhere").c_str(), 1, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "The folder " + path_text("nowhere") + " does not exist.");
}

TEST_F(IntakeCheck, SourceOpensFoldersFilesAndZips) {
  edition_write_folder(temp.file("win"), edition_windows());
  edition_write_bytes(temp.file("win.zip"), edition_zip(edition_windows(), "Sub/Dir/"));
  IntakeSource source{};
  ASSERT_EQ(intake_source_open(&source, (at("win") + u"\\\\").c_str(), nullptr, msg, sizeof msg), 0) << msg;
  EXPECT_EQ(std::u16string(source.folder), at("win"));
  intake_source_close(&source);
  // Any single file stands for its folder.
  ASSERT_EQ(intake_source_open(&source, at("win/qor.fon").c_str(), nullptr, msg, sizeof msg), 0);
  EXPECT_EQ(std::u16string(source.folder), at("win"));
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(intake_source_load(&source, "QOR.FON", 1 << 20, &data, &size), 0);
  EXPECT_EQ(size, 4096u);
  host_free(data);
  EXPECT_EQ(intake_source_load(&source, "qorres.dll", 100, &data, &size), -1);  // above the limit
  EXPECT_EQ(intake_source_load(&source, "absent.dat", 100, &data, &size), 1);
  EXPECT_EQ(intake_source_reader(&source, "sounds.dat", nullptr, 0), 3000);
  std::vector<uint8_t> buffer(3000);
  EXPECT_EQ(intake_source_reader(&source, "sounds.dat", buffer.data(), 2999), -1);
  EXPECT_EQ(intake_source_reader(&source, "sounds.dat", buffer.data(), 3000), 3000);
  EXPECT_EQ(buffer, edition_windows().at("sounds.dat"));
  intake_source_close(&source);
  // A ZIP with an anchor: the anchor's folder is where the other names are looked for.
  ASSERT_EQ(intake_source_open(&source, at("win.zip").c_str(), "QOR.EXE", msg, sizeof msg), 0) << msg;
  EXPECT_STREQ(source.prefix, "Sub/Dir/");
  EXPECT_EQ(source.folder[0], 0);
  ASSERT_EQ(intake_source_load(&source, "QORRES.DLL", 1 << 20, &data, &size), 0);
  EXPECT_EQ(size, 20000u);
  host_free(data);
  EXPECT_EQ(intake_source_load(&source, "../qor.fon", 1 << 20, &data, &size), 1);
  intake_source_close(&source);
  EXPECT_EQ(source.image, nullptr);
  EXPECT_EQ(intake_source_open(&source, at("win.zip").c_str(), "nope.dat", msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "The ZIP file " + path_text("win.zip") + " holds no nope.dat.");
  EXPECT_EQ(source.image, nullptr);
  EXPECT_EQ(intake_source_open(&source, at("gone").c_str(), nullptr, msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), path_text("gone") + " cannot be found.");
}

TEST_F(IntakeCheck, SourceLoadsNamesWithFolders) {
  edition_write_folder(temp.file("src"), {{"music/a.mid", {1, 2, 3}}, {"B.DAT", {4}}});
  IntakeSource source{};
  ASSERT_EQ(intake_source_open(&source, at("src").c_str(), nullptr, msg, sizeof msg), 0);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(intake_source_load(&source, "music/a.mid", 100, &data, &size), 0);
  EXPECT_EQ(size, 3u);
  host_free(data);
  EXPECT_EQ(intake_source_load(&source, "music/none.mid", 100, &data, &size), 1);
  EXPECT_EQ(intake_source_load(&source, (std::string(60, 'm') + "/a.mid").c_str(), 100, &data, &size), 1);
  EXPECT_EQ(intake_source_load(&source, "b.dat", 100, &data, &size), 0);
  host_free(data);
  // The 68000 check's reader counts an empty file as absent.
  edition_write_bytes(temp.file("src/EMPTY"), {});
  EXPECT_EQ(intake_source_reader(&source, "EMPTY", nullptr, 0), -1);
  intake_source_close(&source);
}
