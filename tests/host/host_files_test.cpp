// The game's file services over real temporary folders (natively and under Wine): the save
// folder, data folder and data ZIP fallbacks, the name rules, listings, whole-file reads, the
// DOS source and the system font.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/formats_routines.h"
#include "host/host_api.h"
#include "host/host_data_source.h"
#include "host/host_files.h"
#include "host/host_files_fs.h"
#include "host/host_find.h"
#include "host/host_platform.h"
#include "host/host_util.h"
#include "support/test_files.h"
#include "support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void put_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string text_of(const fs::path& path) {
  const std::vector<uint8_t> b = read_file_bytes(path);
  return std::string(b.begin(), b.end());
}

// Counts allocations of 1 MiB or more while it lives.
struct BigAllocations {
  static inline int count = 0;
  HostPlatformOps saved = host_platform();
  BigAllocations() {
    count = 0;
    host_platform().zalloc = [](size_t n) -> void* {
      if (n >= 1048576) ++count;
      return host_platform_default().zalloc(n);
    };
  }
  ~BigAllocations() { host_platform() = saved; }
};

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qor_files_" + test_run_tag() + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(save());
    fs::create_directories(data());
    formats_install_routines();
    host_files_install_routines();
  }
  void TearDown() override {
    host_files_reset();
    host_file_routines = HostFileRoutines{};
    host_data_routines = HostDataRoutines{};
    host_hook_routines = HostHookRoutines{};
    formats_routines = FormatsRoutines{};
    host_fs() = host_fs_default();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path save() const { return root / "save"; }
  fs::path data() const { return root / "data"; }
  void use_folders() {
    ASSERT_EQ(host_set_save_folder(save().u16string().c_str()), 0);
    ASSERT_EQ(host_set_data_folder(data().u16string().c_str()), 0);
  }
  // A data ZIP with qor.exe in a folder and the given files beside it; the image stays alive.
  void use_zip(const std::vector<ZipWriterEntry>& entries, const std::string& prefix = "Game/") {
    std::vector<ZipWriterEntry> all{zip_writer_stored(prefix + "qor.exe", bytes_of("MZ"))};
    all.insert(all.end(), entries.begin(), entries.end());
    image = zip_writer_build(all).bytes;
    ASSERT_EQ(host_set_save_folder(save().u16string().c_str()), 0);
    ASSERT_EQ(host_set_data_zip(image.data(), static_cast<uint32_t>(image.size())), 0);
  }
  fs::path root;
  std::vector<uint8_t> image;
};

TEST_F(HostFiles, WritingAFileOfTheDataFolderWritesACopyInTheSaveFolder) {
  struct Case {
    const char* name;
    int32_t access, create, truncate;
    const char* saved;  // the save folder's file after "xy" was written at the start
  } cases[] = {
      {"GAME.SAV", 1, 0, 0, "xycdef"},
      {"GAME.SAV", 2, 1, 0, "xycdef"},
      {"GAME.SAV", 1, 0, 1, "xy"},  // truncate: an empty new file, nothing copied
      {"GAME.SAV", 1, 1, 1, "xy"},
      {"SUB/GAME.SAV", 1, 0, 0, "xycdef"},  // the folder level is made in the save folder
  };
  use_folders();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " access " + std::to_string(c.access) + " truncate " + std::to_string(c.truncate));
    fs::remove_all(save());
    fs::create_directories(save());
    put_file(data() / fs::path(c.name), "abcdef");
    const int32_t slot = host_file_open(c.name, c.access, c.create, c.truncate);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(host_file_write(slot, "xy", 2), 2);
    EXPECT_EQ(host_file_close(slot), 0);
    EXPECT_EQ(text_of(save() / fs::path(c.name)), c.saved);
    EXPECT_EQ(text_of(data() / fs::path(c.name)), "abcdef");
  }
  // A plain read serves the data folder's file without copying it.
  fs::remove_all(save());
  fs::create_directories(save());
  const int32_t slot = host_file_open("GAME.SAV", 0, 0, 0);
  char got[8] = {};
  EXPECT_EQ(host_file_read(slot, got, 8), 6);
  EXPECT_STREQ(got, "abcdef");
  EXPECT_FALSE(fs::exists(save() / "GAME.SAV"));
  // Missing everywhere: only create makes it.
  EXPECT_EQ(host_file_open("NEW.SAV", 1, 0, 0), -1);
  EXPECT_EQ(host_file_open("NEW.SAV", 0, 0, 1), -1);
  EXPECT_GE(host_file_open("NEW.SAV", 1, 1, 0), 0);
  EXPECT_TRUE(fs::exists(save() / "NEW.SAV"));
}

TEST_F(HostFiles, AZipEntryIsServedFromMemoryAndReadOnly) {
  use_zip({zip_writer_deflated("Game/MAP.DAT", bytes_of("0123456789")), zip_writer_stored("Game/SUB/", {})});
  EXPECT_EQ(host_file_exists("map.dat"), 1);
  EXPECT_EQ(host_file_exists("SUB"), 0);  // a folder entry is no file
  const int32_t slot = host_file_open("map.dat", 0, 0, 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(host_file_size(slot), 10);
  char got[16] = {};
  EXPECT_EQ(host_file_read(slot, got, 4), 4);
  EXPECT_STREQ(got, "0123");
  EXPECT_EQ(host_file_write(slot, "x", 1), -1);
  EXPECT_EQ(host_file_truncate(slot), -1);
  EXPECT_EQ(host_file_seek(slot, 5, 2), 15);  // past the end is allowed
  EXPECT_EQ(host_file_read(slot, got, 4), 0);
  EXPECT_EQ(host_file_seek(slot, -16, 1), -1);
  // The last position below 2 GiB is allowed; one more byte fails and leaves the position.
  EXPECT_EQ(host_file_seek(slot, 0x7FFFFFFF, 0), 0x7FFFFFFF);
  EXPECT_EQ(host_file_seek(slot, 1, 1), -1);
  EXPECT_EQ(host_file_seek(slot, 0, 1), 0x7FFFFFFF);
  EXPECT_EQ(host_file_seek(slot, -2, 2), 8);
  EXPECT_EQ(host_file_read(slot, got, 4), 2);
  EXPECT_EQ(host_file_close(slot), 0);
  EXPECT_FALSE(fs::exists(save() / "MAP.DAT"));
  // Writing it copies the entry into the save folder first.
  const int32_t written = host_file_open("MAP.DAT", 2, 0, 0);
  ASSERT_GE(written, 0);
  EXPECT_EQ(host_file_seek(written, 0, 2), 10);
  EXPECT_EQ(host_file_write(written, "!", 1), 1);
  host_file_close(written);
  EXPECT_EQ(text_of(save() / "MAP.DAT"), "0123456789!");
  // Creating a file in a folder the ZIP holds makes that folder in the save folder.
  EXPECT_GE(host_file_open("SUB/NEW.SAV", 1, 1, 0), 0);
  EXPECT_TRUE(fs::exists(save() / "SUB" / "NEW.SAV"));
}

TEST_F(HostFiles, SlotsFailOutsideTheirRangeAndAreReusedLowestFirst) {
  use_folders();
  put_file(save() / "A.DAT", "abc");
  for (int32_t slot : {-1, 0, 63, 64}) {
    SCOPED_TRACE(slot);
    char byte;
    EXPECT_EQ(host_file_read(slot, &byte, 1), -1);
    EXPECT_EQ(host_file_write(slot, &byte, 1), -1);
    EXPECT_EQ(host_file_seek(slot, 0, 0), -1);
    EXPECT_EQ(host_file_size(slot), -1);
    EXPECT_EQ(host_file_truncate(slot), -1);
    EXPECT_EQ(host_file_close(slot), -1);
  }
  for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(host_file_open("A.DAT", 0, 0, 0), i);
  EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), -1);
  EXPECT_EQ(host_file_close(17), 0);
  EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), 17);
  host_hook_routines.close_file_slots();  // what the process's exits call
  EXPECT_EQ(host_file_size(0), -1);
  EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), 0);
  // Truncating a folder file cuts it at the position.
  const int32_t slot = host_file_open("A.DAT", 2, 0, 0);
  EXPECT_EQ(host_file_seek(slot, 1, 0), 1);
  EXPECT_EQ(host_file_seek(slot, 0, 3), -1);
  EXPECT_EQ(host_file_truncate(slot), 0);
  EXPECT_EQ(host_file_size(slot), 1);
  host_close_all_files();  // Windows deletes no file that is still open
  EXPECT_EQ(host_file_delete("A.DAT"), 0);
  EXPECT_EQ(host_file_delete("A.DAT"), -1);
}

TEST(HostFileNames, GameNamesStayInsideTheirFolder) {
  struct Case {
    const char* name;
    int32_t valid;
  } cases[] = {
      {"CON", 0},          {"con.sav", 0},     {"SAVE/NUL.TXT", 0}, {"A..B", 0},        {"/A", 0},
      {"\\A", 0},          {"CONIN$", 0},      {"conout$.txt", 0},  {"COM1", 0},        {"lpt9.x", 0},
      {"PRN /X", 0},       {"AUX .SAV", 0},    {"A:B", 0},          {"A*B", 0},         {"A?B", 0},
      {"A|B", 0},          {"A<B", 0},         {"A\"B", 0},         {"A\x7f", 0},       {"A\x80", 0},
      {"A\tB", 0},         {"", 0},            {"COM0", 1},         {"LPTX.SAV", 1},    {"CONX", 1},
      {"CON1", 1},         {"SAVE/GAME.SAV", 1}, {"A.B.C", 1},      {"NUL/", 0},        {"SAVE\\CON\\X", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(host_valid_game_name(c.name), c.valid) << c.name;
  EXPECT_EQ(host_valid_game_name(std::string(127, 'a').c_str()), 1);
  EXPECT_EQ(host_valid_game_name(std::string(128, 'a').c_str()), 0);

  char16_t out[16];
  EXPECT_EQ(host_game_file_path(u"C:\\g", "S/A.SAV", out, 13), 0);  // exactly the units with the zero
  EXPECT_EQ(std::u16string(out), u"C:\\g\\S\\A.SAV");
  EXPECT_EQ(host_game_file_path(u"C:\\g", "S/A.SAV", out, 12), -1);
  EXPECT_EQ(host_game_file_path(u"", "A.SAV", out, 16), -1);
  EXPECT_EQ(host_game_file_path(nullptr, "A.SAV", out, 16), -1);
  EXPECT_EQ(host_game_file_path(u"C:\\g", "CON", out, 16), -1);
}

TEST_F(HostFiles, RefusedNamesOpenNothing) {
  use_folders();
  for (const char* name : {"CONIN$", "CONOUT$", "CON", "con.sav", "A..B", "/A"}) {
    EXPECT_EQ(host_file_open(name, 1, 1, 0), -1) << name;
    EXPECT_EQ(host_file_exists(name), 0) << name;
  }
  EXPECT_GE(host_file_open("COM0", 1, 1, 0), 0);
  EXPECT_TRUE(fs::exists(save() / "COM0"));
}

TEST_F(HostFiles, FindFilePicksTheFirstNameByCodeUnits) {
  put_file(save() / "abc.sav", "lower");
  put_file(save() / "Abc.SAV", "mixed");
  fs::create_directories(save() / "ABC.DIR");
  char16_t out[300];
  const std::u16string folder = save().u16string() + u"\\/";
  ASSERT_EQ(host_find_file(folder.c_str(), "ABC.SAV", 0, out, 300), 1);
  const size_t count = std::distance(fs::directory_iterator(save()), fs::directory_iterator());
  if (count == 3) {
    EXPECT_EQ(std::u16string(out), save().u16string() + u"\\Abc.SAV");
  } else {
    std::printf("[ note ] this file system folds case: one of Abc.SAV and abc.sav is kept\n");
  }
  EXPECT_EQ(host_find_file(save().u16string().c_str(), "abc.dir", 0, out, 300), 0);
  EXPECT_EQ(host_find_file(save().u16string().c_str(), "abc.dir", 1, out, 300), 1);
  const uint32_t exact = static_cast<uint32_t>(save().u16string().size() + 9);
  EXPECT_EQ(host_find_file(save().u16string().c_str(), "abc.dir", 1, out, exact), 1);
  EXPECT_EQ(host_find_file(save().u16string().c_str(), "abc.dir", 1, out, exact - 1), 0);
}

TEST_F(HostFiles, ListingNamesEachSavedGameOnceWithTheFirstPlacesTime) {
  put_file(save() / "Game1.SAV", "1");
  put_file(save() / "TOOLONGNAME.SAV", "x");
  put_file(save() / "NOTE.TXT", "x");
  fs::create_directories(save() / "DIR.SAV");
  const auto saved_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(save() / "Game1.SAV", saved_time);
  ZipWriterEntry zip_game1 = zip_writer_stored("Game/GAME1.sav", bytes_of("z"));
  ZipWriterEntry zip_game2 = zip_writer_stored("game/game2.sav", bytes_of("z"));
  zip_game2.dos_date = 0x5A21;  // 2025-01-01
  zip_game2.dos_time = 0x6000;  // 12:00:00
  use_zip({zip_game1, zip_game2, zip_writer_stored("Game/SUB/GAME3.SAV", bytes_of("z")),
           zip_writer_stored("Other/GAME4.SAV", bytes_of("z"))});

  HostFileEntry list[8];
  ASSERT_EQ(host_list_files("sav", list, 8), 2);
  EXPECT_STREQ(list[0].name, "Game1.SAV");
  std::vector<HostFolderEntry> entries;
  ASSERT_EQ(host_list_folder(save().u16string().c_str(), &entries), 0);
  for (const HostFolderEntry& e : entries)
    if (e.name == u"Game1.SAV") {
      EXPECT_EQ(list[0].write_time, e.write_time);
    }
  EXPECT_STREQ(list[1].name, "game2.sav");
  EXPECT_EQ(list[1].write_time, host_fs().local_dos_time(0x5A21, 0x6000));
  EXPECT_NE(list[1].write_time, 0u);
  EXPECT_EQ(host_list_files("SAV", list, 1), 1);
  EXPECT_EQ(host_list_files("", list, 8), 0);
  EXPECT_EQ(host_list_files("SAVE", list, 8), 0);
  EXPECT_EQ(host_list_files("SAV", nullptr, 8), 0);
  EXPECT_EQ(host_list_files("SAV", list, 0), 0);
}

TEST_F(HostFiles, WholeFileReadsAnswerWithTheirCodes) {
  put_file(save() / "Hall.DAT", "12345");
  put_file(save() / "EMPTY.DAT", "");
  use_zip({zip_writer_deflated("Game/ZIP.DAT", bytes_of("abcdef")), zip_writer_stored("Game/ZIPEMPTY.DAT", {})});
  struct Case {
    const char* name;
    uint32_t buffer_size;
    bool buffer;
    int32_t result;
    uint32_t size;  // reported; 99 when left alone
  } cases[] = {
      {"HALL.DAT", 5, true, 0, 5},   {"HALL.DAT", 4, true, 2, 5},      {"HALL.DAT", 5, false, 3, 5},
      {"EMPTY.DAT", 0, false, 0, 0}, {"ZIP.DAT", 6, true, 0, 6},      {"zip.dat", 5, true, 2, 6},
      {"ZIP.DAT", 6, false, 3, 6},   {"ZIPEMPTY.DAT", 0, false, 0, 0}, {"NONE.DAT", 9, true, 1, 99},
      {"SUB/HALL.DAT", 9, true, 1, 99}, {"HALL.DATA", 9, true, 1, 99}, {"", 9, true, 1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.buffer_size));
    char buffer[16] = {};
    uint32_t size = 99;
    EXPECT_EQ(host_read_game_file(c.name, c.buffer ? buffer : nullptr, c.buffer_size, &size), c.result);
    EXPECT_EQ(size, c.size);
    if (c.result == 0 && c.size > 0) {
      EXPECT_EQ(std::string(buffer), c.size == 5 ? "12345" : "abcdef");
    }
  }
}

// A graphics mod that replaces QORDATA1.RSC (index 1) by the game's own bytes with "+mod"
// appended, read through the reader it is handed; with fail set the merge produces nothing.
struct FakeMod {
  static inline bool fail = false;
  static inline std::vector<std::string> asked;  // names the host asked about
  FakeMod() {
    fail = false;
    asked.clear();
    host_mod_routines = HostModRoutines{
        .replacement_index =
            [](const char* name) {
              asked.emplace_back(name);
              return std::string(name) == "QORDATA1.RSC" ? 1 : -1;
            },
        .read_replacement = [](int32_t index, const char* name, HostGameFileReader reader, uint8_t** data,
                               uint32_t* size) -> int32_t {
          uint32_t own = 0;
          if (fail || index != 1 || reader(name, nullptr, 0, &own) != 2) return 0;
          auto* bytes = static_cast<uint8_t*>(host_calloc(own + 4));
          EXPECT_EQ(reader(name, bytes, own, &own), 0);
          std::memcpy(bytes + own, "+mod", 4);
          *data = bytes;
          *size = own + 4;
          return 1;
        },
    };
  }
  ~FakeMod() { host_mod_routines = HostModRoutines{}; }
};

TEST_F(HostFiles, TheCurrentModReplacesPlainReadsOfItsFiles) {
  FakeMod mod;
  use_folders();
  put_file(data() / "QORDATA1.RSC", "own");
  put_file(data() / "OTHER.RSC", "other");
  auto read_slot = [](int32_t slot) {
    char got[16] = {};
    const int32_t n = host_file_read(slot, got, sizeof got);
    host_file_close(slot);
    return std::string(got, n > 0 ? n : 0);
  };
  EXPECT_EQ(read_slot(host_file_open("QORDATA1.RSC", 0, 0, 0)), "own+mod");
  EXPECT_EQ(read_slot(host_file_open("OTHER.RSC", 0, 0, 0)), "other");
  // Opening to write asks no mod and copies the game's own file into the save folder.
  mod.asked.clear();
  const int32_t slot = host_file_open("QORDATA1.RSC", 2, 0, 0);
  EXPECT_EQ(read_slot(slot), "own");
  EXPECT_TRUE(mod.asked.empty());

  // Whole-file reads answer from the merged data with the usual codes.
  char buffer[16] = {};
  uint32_t size = 0;
  EXPECT_EQ(host_read_game_file("QORDATA1.RSC", buffer, 6, &size), 2);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(host_read_game_file("QORDATA1.RSC", nullptr, 16, &size), 3);
  EXPECT_EQ(host_read_game_file("QORDATA1.RSC", buffer, 16, &size), 0);
  EXPECT_EQ(std::string(buffer, size), "own+mod");
  // A merge that produces nothing serves the file as it is.
  mod.fail = true;
  EXPECT_EQ(read_slot(host_file_open("QORDATA1.RSC", 0, 0, 0)), "own");
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(host_read_game_file("QORDATA1.RSC", buffer, 16, &size), 0);
  EXPECT_EQ(std::string(buffer, size), "own");
}

TEST_F(HostFiles, LocationSettersCheckTheirInput) {
  const std::u16string long_path(244, u'x');
  EXPECT_EQ(host_set_save_folder(long_path.c_str()), -1);
  EXPECT_EQ(host_set_save_folder(long_path.substr(1).c_str()), 0);
  EXPECT_EQ(host_set_data_folder(long_path.c_str()), -1);
  EXPECT_EQ(host_set_data_folder(long_path.substr(1).c_str()), 0);
  const std::vector<uint8_t> two = zip_writer_build({zip_writer_stored("a/qor.exe", bytes_of("1")),
                                                     zip_writer_stored("b/QOR.EXE", bytes_of("2"))}).bytes;
  const std::vector<uint8_t> none = zip_writer_build({zip_writer_stored("a/qor.ex", bytes_of("1"))}).bytes;
  EXPECT_EQ(host_set_data_zip(two.data(), static_cast<uint32_t>(two.size())), -1);
  EXPECT_EQ(host_set_data_zip(none.data(), static_cast<uint32_t>(none.size())), -1);
  EXPECT_EQ(host_set_data_zip(none.data(), 10), -1);
  // The data folder and the data ZIP exclude each other; a trailing separator is dropped.
  put_file(data() / "D.DAT", "d");
  use_zip({zip_writer_stored("Game/Z.DAT", bytes_of("z"))});
  EXPECT_EQ(host_file_exists("Z.DAT"), 1);
  ASSERT_EQ(host_set_data_folder((data().u16string() + u"\\").c_str()), 0);
  EXPECT_EQ(host_file_exists("Z.DAT"), 0);
  EXPECT_EQ(host_file_exists("D.DAT"), 1);
  ASSERT_EQ(host_set_data_zip(image.data(), static_cast<uint32_t>(image.size())), 0);
  EXPECT_EQ(host_file_exists("D.DAT"), 0);
}

// Declared sizes the stored bytes cannot produce are refused before any memory is taken.
TEST_F(HostFiles, ZipEntriesOfUnreachableSizesFailWithoutAllocating) {
  ZipWriterEntry deflated = zip_writer_deflated("Game/DEFLATED.DAT", std::vector<uint8_t>(16, 'a'));
  ASSERT_EQ(deflated.payload.size(), 21u);  // one stored DEFLATE block around 16 bytes
  deflated.uncompressed_size = 67108864;
  use_zip({deflated});
  BigAllocations big;
  EXPECT_EQ(host_file_open("DEFLATED.DAT", 0, 0, 0), -1);
  EXPECT_EQ(host_file_open("DEFLATED.DAT", 1, 0, 0), -1);  // the copy into the save folder as well
  EXPECT_FALSE(fs::exists(save() / "DEFLATED.DAT"));
  std::vector<uint8_t> room(16);
  EXPECT_EQ(host_read_game_file("DEFLATED.DAT", room.data(), 16, nullptr), 2);
  EXPECT_EQ(big.count, 0);

  // Archives declaring 4 GiB, or a stored entry larger than its bytes, do not open at all.
  ZipWriterEntry huge = zip_writer_stored("Game/HUGE.DAT", bytes_of("0123456789"));
  huge.uncompressed_size = 0xFFFFFFFFu;
  ZipWriterEntry stored = zip_writer_stored("Game/STORED.DAT", bytes_of("0123456789"));
  stored.uncompressed_size = 67108864;
  for (const ZipWriterEntry& entry : {huge, stored}) {
    SCOPED_TRACE(entry.name);
    const std::vector<uint8_t> bad = zip_writer_build({zip_writer_stored("Game/qor.exe", bytes_of("MZ")), entry}).bytes;
    EXPECT_EQ(host_set_data_zip(bad.data(), static_cast<uint32_t>(bad.size())), -1);
    EXPECT_EQ(host_file_open(entry.name.c_str() + 5, 0, 0, 0), -1);
  }
  EXPECT_EQ(big.count, 0);
}

TEST_F(HostFiles, TheDosSourceAnswersEachCode) {
  char buffer[16];
  EXPECT_EQ(host_read_data_file("QOR.EXE", buffer, 2), 1);
  EXPECT_EQ(host_dos_data_path(), nullptr);
  put_file(data() / "Qor.Exe", "MZ");
  put_file(data() / "PIC.PAL", "palette");
  ASSERT_EQ(host_set_dos_data(data().u16string().c_str(), nullptr, 0), 0);
  EXPECT_STREQ(host_dos_data_path(), data().string().c_str());
  struct Case {
    const char* name;
    uint32_t size;
    int32_t result;
  } folder_cases[] = {{"qor.exe", 2, 0}, {"PIC.PAL", 7, 0}, {"PIC.PAL", 6, 3}, {"PIC.PAL", 8, 3},
                      {"NONE.PAL", 7, 2}, {"../PIC.PAL", 7, 2}, {"", 7, 2}};
  for (const Case& c : folder_cases) EXPECT_EQ(host_read_data_file(c.name, buffer, c.size), c.result) << c.name;

  ZipWriterEntry bad_crc = zip_writer_stored("DOS/BAD.PAL", bytes_of("palette"));
  bad_crc.crc32 ^= 1;
  const std::vector<uint8_t> dos = zip_writer_build({zip_writer_stored("DOS/QOR_UNP.EXE", bytes_of("MZ")),
                                                     zip_writer_deflated("dos/PIC.PAL", bytes_of("palette")),
                                                     zip_writer_stored("PIC2.PAL", bytes_of("palette")),
                                                     zip_writer_stored("DOS/DIR.PAL/", {}), bad_crc}).bytes;
  ASSERT_EQ(host_set_dos_data(u"C:\\dos.zip", dos.data(), static_cast<uint32_t>(dos.size())), 0);
  EXPECT_STREQ(host_dos_data_path(), "C:\\dos.zip");
  const Case zip_cases[] = {{"qor_unp.exe", 2, 0}, {"PIC.PAL", 7, 0}, {"PIC.PAL", 6, 3}, {"PIC2.PAL", 7, 2},
                            {"DIR.PAL", 0, 2},      {"BAD.PAL", 7, 4}, {"BAD.PAL", 8, 3}};
  for (const Case& c : zip_cases) EXPECT_EQ(host_read_data_file(c.name, buffer, c.size), c.result) << c.name;
  EXPECT_EQ(std::memcmp(buffer, "palette", 7), 0);

  const std::vector<uint8_t> two = zip_writer_build({zip_writer_stored("a/QOR_UNP.EXE", bytes_of("1")),
                                                     zip_writer_stored("b/qor_unp.exe", bytes_of("2"))}).bytes;
  EXPECT_EQ(host_set_dos_data(u"C:\\two.zip", two.data(), static_cast<uint32_t>(two.size())), -1);
  EXPECT_EQ(host_read_data_file("QOR_UNP.EXE", buffer, 1), 1);
  EXPECT_EQ(host_set_dos_data(std::u16string(260, u'x').c_str(), nullptr, 0), -1);
  EXPECT_EQ(host_set_dos_data(u"", nullptr, 0), 0);
  EXPECT_EQ(host_dos_data_path(), nullptr);
}

// Failures of the platform's calls: a copy that cannot be written leaves no partial file behind,
// and a DOS file that cannot be opened or read whole answers 4.
TEST_F(HostFiles, FailedCallsOfThePlatformLeaveNothingBehind) {
  use_folders();
  put_file(data() / "GAME.SAV", "abcdef");
  host_fs().write = [](int64_t, const void*, uint32_t) -> int32_t { return -1; };
  EXPECT_EQ(host_file_open("GAME.SAV", 1, 0, 0), -1);
  EXPECT_FALSE(fs::exists(save() / "GAME.SAV"));
  static int calls;
  calls = 0;
  host_fs().write = [](int64_t file, const void* buffer, uint32_t count) -> int32_t {
    return calls++ == 0 ? host_fs_default().write(file, buffer, count < 2 ? count : 2) : -1;
  };
  EXPECT_EQ(host_file_open("GAME.SAV", 1, 0, 0), -1);  // part written, then a failure
  EXPECT_FALSE(fs::exists(save() / "GAME.SAV"));
  host_fs() = host_fs_default();
  put_file(save() / "GAME.SAV", "mine");  // the copy never replaces a file already there
  const int32_t slot = host_file_open("GAME.SAV", 1, 0, 0);
  ASSERT_GE(slot, 0);
  host_file_close(slot);
  EXPECT_EQ(text_of(save() / "GAME.SAV"), "mine");

  put_file(root / "dos" / "PIC.PAL", "palette");
  ASSERT_EQ(host_set_dos_data((root / "dos").u16string().c_str(), nullptr, 0), 0);
  char buffer[8];
  calls = 0;
  host_fs().read = [](int64_t file, void* out, uint32_t count) -> int32_t {
    return calls++ == 0 ? host_fs_default().read(file, out, count < 3 ? count : 3) : 0;
  };
  EXPECT_EQ(host_read_data_file("PIC.PAL", buffer, 7), 4);  // fewer bytes than the size
  host_fs().open = [](const char16_t*, int32_t, int32_t) -> int64_t { return -1; };
  EXPECT_EQ(host_read_data_file("PIC.PAL", buffer, 7), 4);
}

bool zip_tool_present() {
#if defined(_WIN32)
  return false;
#else
  return std::system("zip -v >/dev/null 2>&1") == 0;
#endif
}

TEST_F(HostFiles, ArchivesMadeByZip) {
  if (!zip_tool_present()) GTEST_SKIP() << "zip is not installed (or not reachable from this build)";
  put_file(root / "in" / "QorWin" / "QOR.EXE", "MZ windows");
  put_file(root / "in" / "QorWin" / "HALL.DAT", std::string(3000, 'h'));
  put_file(root / "in" / "Dos" / "QOR_UNP.EXE", "MZ dos");
  put_file(root / "in" / "Dos" / "PIC.PAL", std::string(768, 'p'));
  const std::string cd = "cd '" + (root / "in").string() + "' && ";
  ASSERT_EQ(std::system((cd + "zip -q -r -X ../win.zip QorWin && zip -q -r -X ../dos.zip Dos").c_str()), 0);
  image = read_file_bytes(root / "win.zip");
  ASSERT_EQ(host_set_save_folder(save().u16string().c_str()), 0);
  ASSERT_EQ(host_set_data_zip(image.data(), static_cast<uint32_t>(image.size())), 0);
  char buffer[4000];
  uint32_t size = 0;
  EXPECT_EQ(host_read_game_file("hall.dat", buffer, sizeof buffer, &size), 0);
  EXPECT_EQ(std::string(buffer, size), std::string(3000, 'h'));
  const int32_t slot = host_file_open("QOR.EXE", 0, 0, 0);
  EXPECT_EQ(host_file_read(slot, buffer, 100), 10);

  const std::vector<uint8_t> dos = read_file_bytes(root / "dos.zip");
  ASSERT_EQ(host_set_dos_data(u"dos.zip", dos.data(), static_cast<uint32_t>(dos.size())), 0);
  EXPECT_EQ(host_read_data_file("pic.pal", buffer, 768), 0);
  EXPECT_EQ(host_read_data_file("QOR_UNP.EXE", buffer, 6), 0);
}

// ---- Utilities -----------------------------------------------------------------------------

std::u16string g_windows_folder;
uint32_t serve_windows_folder(char16_t* out, uint32_t capacity) {
  if (g_windows_folder.size() >= capacity) return 0;
  std::copy(g_windows_folder.begin(), g_windows_folder.end(), out);
  out[g_windows_folder.size()] = 0;
  return static_cast<uint32_t>(g_windows_folder.size());
}

TEST_F(HostFiles, TheSystemFontIsReadOnceWithinItsSizeLimit) {
  host_fs().windows_folder = serve_windows_folder;
  g_windows_folder = root.u16string();
  const fs::path font = root / "Fonts" / "vgasys.fon";
  struct Case {
    uint32_t size;
    bool kept;
  } cases[] = {{0, false}, {1, true}, {0xFFFFFF, true}, {0x1000000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    host_files_reset();
    put_file(font, std::string(c.size, 'f'));
    uint32_t size = 7;
    const uint8_t* first = host_vgasys_font(&size);
    EXPECT_EQ(first != nullptr, c.kept);
    EXPECT_EQ(size, c.kept ? c.size : 0u);
    fs::remove(font);
    put_file(font, "x");  // neither a change nor a new file is seen again
    EXPECT_EQ(host_vgasys_font(&size), first);
    EXPECT_EQ(size, c.kept ? c.size : 0u);
    fs::remove(font);
  }
  host_files_reset();
  EXPECT_EQ(host_vgasys_font(nullptr), nullptr);  // missing
}

TEST(HostUtilities, ToWideConvertsCodePage1252) {
  char16_t* empty = host_to_wide("", 1252);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  host_free(empty);

  char all[256];
  for (int i = 1; i < 256; ++i) all[i - 1] = static_cast<char>(i);
  all[255] = 0;
  char16_t* wide = host_to_wide(all, 1252);
  ASSERT_NE(wide, nullptr);
  static constexpr char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  for (int i = 1; i < 256; ++i)
    EXPECT_EQ(wide[i - 1], i >= 0x80 && i < 0xA0 ? kHigh[i - 0x80] : static_cast<char16_t>(i)) << "byte " << i;
  EXPECT_EQ(wide[255], 0);
  host_free(wide);
}

// Another process that holds a file open through the platform's own open, as the game holds its
// files, until released: on Windows a copy of this test program (HostFilesHolder.Run), elsewhere a
// fork. The process marks that it holds the file by creating file + ".held", and lets go once
// that marker is gone.
void hold_until_released(const fs::path& file) {
  const int64_t held = host_fs().open(file.u16string().c_str(), 0, kFsOpenExisting);
  if (held < 0) return;
  const fs::path marker = file.string() + ".held";
  put_file(marker, "");
  for (int i = 0; i < 3000 && fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_fs().close(held);
}

class HeldElsewhere {
 public:
  explicit HeldElsewhere(const fs::path& file) : marker_(file.string() + ".held") {
    fs::remove(marker_);
#ifdef _WIN32
    wchar_t exe[1024];
    GetModuleFileNameW(nullptr, exe, 1024);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=HostFilesHolder.Run";
    // The child runs its one test whatever shard this process is.
    SetEnvironmentVariableW(L"QOR64_HOLD_FILE", file.wstring().c_str());
    SetEnvironmentVariableW(L"GTEST_TOTAL_SHARDS", nullptr);
    SetEnvironmentVariableW(L"GTEST_SHARD_INDEX", nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
    }
    SetEnvironmentVariableW(L"QOR64_HOLD_FILE", nullptr);
#else
    pid_ = fork();
    if (pid_ == 0) {
      hold_until_released(file);
      _exit(0);
    }
#endif
    for (int i = 0; i < 1500 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    holding_ = fs::exists(marker_);
  }
  ~HeldElsewhere() {
    std::error_code ignored;
    fs::remove(marker_, ignored);
#ifdef _WIN32
    if (process_ != nullptr) {
      WaitForSingleObject(process_, 60000);
      CloseHandle(process_);
    }
#else
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
#endif
  }
  bool holding() const { return holding_; }

 private:
  fs::path marker_;
  bool holding_ = false;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

#ifdef _WIN32
TEST(HostFilesHolder, Run) {
  wchar_t file[1024];
  if (GetEnvironmentVariableW(L"QOR64_HOLD_FILE", file, 1024) == 0)
    GTEST_SKIP() << "runs only as the process that holds a file for the replace test";
  hold_until_released(fs::path(file));
}
#endif

// The replace of a finished partial file over a saved game, through the platform's real calls
// (natively and under Wine): the target takes all of the new bytes in one step, and a failure
// keeps both files. A target held open without delete sharing blocks the move on Windows only.
TEST_F(HostFiles, ReplaceMovesAFinishedFileOverTheOldOne) {
  use_folders();
  struct Case {
    const char* what;
    bool source, target;
    int32_t result;
  };
  const Case cases[] = {
      {"over a longer file", true, true, 0},
      {"onto a new name", true, false, 0},
      {"a missing source", false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(save() / "GAME.$$$");
    fs::remove(save() / "GAME.SAV");
    if (c.source) put_file(save() / "GAME.$$$", "new");
    if (c.target) put_file(save() / "GAME.SAV", "the old and longer save");
    EXPECT_EQ(host_file_replace("GAME.$$$", "GAME.SAV"), c.result);
    if (c.result == 0) {
      EXPECT_EQ(text_of(save() / "GAME.SAV"), "new");
      EXPECT_FALSE(fs::exists(save() / "GAME.$$$"));
    } else {
      EXPECT_EQ(text_of(save() / "GAME.SAV"), "the old and longer save");
    }
  }
  EXPECT_EQ(host_file_replace("../GAME.$$$", "GAME.SAV"), -1);

  put_file(save() / "GAME.$$$", "new");
  put_file(save() / "GAME.SAV", "held");
  const int64_t held = host_fs().open((save() / "GAME.SAV").u16string().c_str(), 0, kFsOpenExisting);
  ASSERT_GE(held, 0);
  const int32_t result = host_file_replace("GAME.$$$", "GAME.SAV");
  char got[8] = {};
  EXPECT_EQ(host_fs().read(held, got, 8), 4);
  EXPECT_STREQ(got, "held");  // the holder reads what it opened either way
  host_fs().close(held);
#ifdef _WIN32
  EXPECT_EQ(result, -1);
  EXPECT_EQ(text_of(save() / "GAME.SAV"), "held");
  EXPECT_EQ(text_of(save() / "GAME.$$$"), "new");
#else
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text_of(save() / "GAME.SAV"), "new");
#endif

  // The same with the target held by another process; once it lets go the replace goes through.
  put_file(save() / "GAME.$$$", "newer");
  put_file(save() / "GAME.SAV", "held elsewhere");
  {
    const HeldElsewhere holder(save() / "GAME.SAV");
    ASSERT_TRUE(holder.holding());
#ifdef _WIN32
    EXPECT_EQ(host_file_replace("GAME.$$$", "GAME.SAV"), -1);
    EXPECT_EQ(text_of(save() / "GAME.SAV"), "held elsewhere");
    EXPECT_EQ(text_of(save() / "GAME.$$$"), "newer");
#else
    EXPECT_EQ(host_file_replace("GAME.$$$", "GAME.SAV"), 0);
#endif
  }
  if (fs::exists(save() / "GAME.$$$")) {
    EXPECT_EQ(host_file_replace("GAME.$$$", "GAME.SAV"), 0);
  }
  EXPECT_EQ(text_of(save() / "GAME.SAV"), "newer");
  EXPECT_FALSE(fs::exists(save() / "GAME.$$$"));
}

// The system's own Windows folder when it holds the font (Windows), else a folder holding
// fonts-wine's copy; through the platform's real file calls either way.
TEST_F(HostFiles, TheSystemFontOfFontsWine) {
  const std::vector<uint8_t> wine = read_file_bytes("/usr/share/wine/fonts/vgasys.fon");
  if (wine.empty()) GTEST_SKIP() << "fonts-wine's vgasys.fon is not installed";
  uint32_t size = 0;
  const uint8_t* font = host_vgasys_font(&size);
  if (font == nullptr) {
    put_file(root / "Fonts" / "vgasys.fon", std::string(wine.begin(), wine.end()));
    g_windows_folder = root.u16string();
    host_fs().windows_folder = serve_windows_folder;
    host_files_reset();
    font = host_vgasys_font(&size);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(font, font + size), wine);
  }
  ASSERT_GT(size, 64u);
  EXPECT_EQ(font[0], 'M');
  EXPECT_EQ(font[1], 'Z');
  EXPECT_EQ(host_vgasys_font(nullptr), font);
}

}  // namespace
