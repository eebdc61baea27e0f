// The import into GameData: the archive it writes, what it leaves alone, and that every failure
// and every point at which the process may end leaves the old archive or the new one whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/zip_memory.h"
#include "host/host_api.h"
#include "host/host_platform.h"
#include "host/host_pinned.h"
#include "startup/intake/intake.h"
#include "startup/startup_fixture.h"
#include "support/command_output.h"
#include "support/dos_edition.h"
#include "support/edition_writer.h"
#include "support/game_rules.h"
#include "support/host_double.h"

namespace {

// The writer's file operations through the real ones, logged by name. One call can be made to
// fail, and the process can "end" after a number of calls: from then on nothing reaches the disk.
struct FileOpsRecorder {
  // The state is static because the operations are plain function pointers: the lambdas put into
  // them cannot capture an object. One recorder's settings are therefore shared by any other, and
  // constructing a new one clears the log.
  static inline std::vector<std::string> log;
  static inline std::string fail_op;     // this op's fail_nth call (from 0) fails
  static inline int32_t fail_nth = -1;
  static inline int32_t end_after = -1;  // calls allowed before the process ends; -1 never
  static inline bool corrupt_partial = false;  // reading the partial file back sees a changed byte
  static inline intptr_t partial_handle = -1;  // the partial file as open_read opened it

  // Resets the switches first, so a test must set fail_op, end_after or corrupt_partial after
  // constructing the recorder. Operations that change the file go through step; the reads below
  // are not logged, so an empty log means that nothing was written. Closing is not intercepted and
  // still works after the process has "ended".
  FileOpsRecorder() {
    log.clear();
    fail_op.clear();
    fail_nth = end_after = -1;
    corrupt_partial = false;
    StartupSystemOps& ops = startup_system();
    // A refused step returns -1 without reaching the real operation, so a failed write leaves no
    // bytes behind and a failed move leaves both files as they were.
    ops.create_file = [](const char16_t* p) -> intptr_t { return step("create") ? real().create_file(p) : -1; };
    ops.write_file = [](intptr_t f, const uint8_t* b, uint32_t n) -> int32_t {
      return step("write") ? real().write_file(f, b, n) : -1;
    };
    ops.seek_file = [](intptr_t f, uint64_t o) -> int32_t { return step("seek") ? real().seek_file(f, o) : -1; };
    ops.flush_file = [](intptr_t f) -> int32_t { return step("flush") ? real().flush_file(f) : -1; };
    ops.move_replace = [](const char16_t* a, const char16_t* b) -> int32_t {
      return step("move") ? real().move_replace(a, b) : -1;
    };
    ops.delete_file = [](const char16_t* p) -> int32_t { return step("delete") ? real().delete_file(p) : -1; };
    ops.read_file = [](const char16_t* p, uint8_t* b, uint32_t c, uint32_t* got) -> int32_t {
      const int32_t status = real().read_file(p, b, c, got);
      const std::u16string path(p);
      // Flips one bit in the middle of what was read, so the length stays right and only a
      // comparison of content can notice. Reads of 100 bytes or fewer pass unchanged.
      if (corrupt_partial && status == kStartupReadOk && *got > 100 &&
          path.find(u"qor64-import-partial.zip") != std::u16string::npos)
        b[*got / 2] ^= 0x40;
      return status;
    };
    // The same change when the partial file is read back in pieces.
    partial_handle = -1;
    // A piece is read by handle alone, without a path, so the handle of the partial file has to be
    // remembered when it is opened. Other files, the sources among them, then read back true.
    ops.open_read = [](const char16_t* p) -> intptr_t {
      const intptr_t file = real().open_read(p);
      if (std::u16string(p).find(u"qor64-import-partial.zip") != std::u16string::npos) partial_handle = file;
      return file;
    };
    ops.read_piece = [](intptr_t f, uint8_t* b, uint32_t n) -> int32_t {
      const int32_t got = real().read_piece(f, b, n);
      if (corrupt_partial && f == partial_handle && got > 100) b[got / 2] ^= 0x40;
      return got;
    };
  }
  // Switches off the failures but leaves the logging operations installed, so imports made
  // afterwards run normally through them. Tests rely on this to repeat an import after an ended
  // one.
  ~FileOpsRecorder() {
    fail_op.clear();
    fail_nth = end_after = -1;
    corrupt_partial = false;
  }
  static const StartupSystemOps& real() { return startup_system_default(); }
  // Counts calls since the last recorder was constructed, refused ones included.
  static int32_t count(const std::string& op) {
    int32_t n = 0;
    for (const std::string& s : log) n += s == op;
    return n;
  }
  // Both answers are worked out before the call is logged, so counting starts at 0. With end_after
  // at 3, the calls that find 0, 1 or 2 entries pass and the fourth is refused. Refused calls are
  // logged too, so the log keeps growing and no later call gets through. A fail_nth of -1 matches
  // no call.
  static bool step(const char* op) {
    const int32_t nth = count(op);
    const bool ended = end_after >= 0 && static_cast<int32_t>(log.size()) >= end_after;
    log.emplace_back(op);
    if (ended) return false;
    return !(fail_op == op && fail_nth == nth);
  }
};

// Each test gets an empty program folder without GameData, so the first import has to create it.
// The pinned rows are removed in TearDown, before the table that holds them is destroyed.
class IntakeImport : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = edition_windows_exe();
    table = pinned_table_for(&dos_edition(), nullptr, &exe);
    pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
    std::filesystem::create_directories(temp.file("prog"));
    program = at("prog");
  }
  void TearDown() override { pinned_install(nullptr, 0); }
  std::u16string at(std::string name) const { return temp.at(std::move(name)); }
  std::string text(const std::string& name) const { return cp1252_of(at(name)); }
  // Runs one import and leaves its results in the members: copied is 1 when an archive was written
  // and 0 when the files were already there, and out is the archive's path, empty after a failure.
  int32_t import(uint32_t kind, const std::string& source) {
    return intake_import(program.c_str(), kind, at(source).c_str(), out, &copied, msg, sizeof msg);
  }
  std::vector<uint8_t> archive(const std::string& name = "Qor-Windows.zip") const {
    return read_file_bytes(temp.file("prog/GameData/" + name));
  }
  // The partial file is what the writer fills before moving it over the archive, so it must be
  // gone after every import that was allowed to finish, successful or not.
  bool partial_left() const { return temp.exists("prog/GameData/qor64-import-partial.zip"); }

  SystemOpsGuard guard;
  HostDouble host;
  TempFolder temp;
  std::vector<uint8_t> exe;
  PinnedTable table;
  std::u16string program;
  char16_t out[260] = {};
  int32_t copied = -1;
  char msg[1200] = {};
};

// ZIP fields are stored low byte first: the bytes 21 00 give 0x0021. The shift binds tighter than
// the or, so no more brackets are needed.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16; }

// Returns the status of the shell command with its output hidden; zero means success, and the
// callers test for nothing finer.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

TEST_F(IntakeImport, ArchiveOfStoredEntriesInTheSetsOrder) {
  edition_write_folder(temp.file("win"), edition_windows());
  ASSERT_EQ(import(0, "win"), 0) << msg;
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(std::u16string(out), at("prog/GameData/Qor-Windows.zip"));
  EXPECT_FALSE(partial_left());

  // Collecting the same folder again gives the expected entries and their order, so the archive is
  // held against the set itself rather than a second list of names.
  IntakeFileSet set{};
  ASSERT_EQ(intake_collect_files(0, at("win").c_str(), &set, msg, sizeof msg), 0);
  const std::vector<uint8_t> bytes = archive();
  ZipArchive zip{};
  ASSERT_EQ(zip_open(&zip, bytes.data(), static_cast<uint32_t>(bytes.size()), msg, sizeof msg), 0) << msg;
  ASSERT_EQ(zip.entry_count, static_cast<uint32_t>(set.count));
  for (uint32_t n = 0; n < zip.entry_count; ++n) {
    const ZipEntry& entry = zip.entries[n];
    EXPECT_STREQ(entry.name, set.entries[n].name);
    EXPECT_EQ(entry.method, 0);
    // Bit 11 of the flags marks names as UTF-8. Bit 3, which would announce a data descriptor, has
    // to be clear for the sizes in the local header to count.
    EXPECT_EQ(entry.flags, 0x0800);
    EXPECT_EQ(entry.dos_time, 0);
    // In the DOS date the month is shifted left by 5 and the year counts from 1980, so month 1 and
    // day 1 give 32 + 1 = 0x0021. A fixed date keeps the archive the same for the same files,
    // whenever it is made.
    EXPECT_EQ(entry.dos_date, 0x0021);  // 1980-01-01
    // Offsets 10 and 12 in the local header hold the time and date, which must agree with the
    // central directory's.
    EXPECT_EQ(le16(bytes, entry.local_header_offset + 10), 0);
    EXPECT_EQ(le16(bytes, entry.local_header_offset + 12), 0x0021);
    EXPECT_EQ(le16(bytes, entry.local_header_offset + 4), 20);  // version needed
    EXPECT_EQ(le16(bytes, entry.local_header_offset + 6), 0x0800);
    // The local header carries the CRC-32 and sizes too: no data descriptor follows the data.
    EXPECT_EQ(le32(bytes, entry.local_header_offset + 14), entry.crc32);
    // Offset 18 is the compressed size and offset 22 the uncompressed one. They are equal because
    // the entry is stored.
    EXPECT_EQ(le32(bytes, entry.local_header_offset + 18), entry.uncompressed_size);
    EXPECT_EQ(le32(bytes, entry.local_header_offset + 22), entry.uncompressed_size);
    // One byte more than the entry, so that an empty entry still gets a real buffer; it is dropped
    // again before the comparison.
    std::vector<uint8_t> data(entry.uncompressed_size + 1);
    ASSERT_EQ(zip_read_entry(&zip, n, data.data(), msg, sizeof msg), 0) << msg;  // the CRC-32 holds
    data.pop_back();
    EXPECT_EQ(data, std::vector<uint8_t>(set.entries[n].data, set.entries[n].data + set.entries[n].size));
  }
  zip_close(&zip);
  intake_fileset_free(&set);

  const std::string path = temp.file("prog/GameData/Qor-Windows.zip").string();
  // From here a separate program judges the archive. The checks above have already run by the time
  // the test is skipped for want of the tools.
  if (run("command -v unzip && command -v zipinfo") != 0) GTEST_SKIP() << "unzip is not installed";
  EXPECT_EQ(run("unzip -t '" + path + "'"), 0);
  const std::string listing = command_output("zipinfo -v '" + path + "'");
  size_t stored = 0;
  // Counts occurrences by searching on from one place past the last hit, until none is left.
  for (size_t at = listing.find("none (stored)"); at != std::string::npos; at = listing.find("none (stored)", at + 1))
    ++stored;
  // qor.exe, the five resource files, the fonts and the sound effects.
  const size_t files = 7 + GameRules::sound_files().size();
  EXPECT_EQ(stored, files);
  size_t dated = 0;
  for (size_t at = listing.find("(DOS date/time):"); at != std::string::npos;
       at = listing.find("(DOS date/time):", at + 1)) {
    // Cuts out the rest of the line, so the date is looked for in this entry's own field and not
    // in a later one.
    const size_t end = listing.find('\n', at);
    EXPECT_NE(listing.substr(at, end - at).find("1980 Jan 1 00:00:00"), std::string::npos)
        << listing.substr(at, end - at);
    ++dated;
  }
  EXPECT_EQ(dated, files);
  EXPECT_EQ(listing.find("deflated"), std::string::npos);
  // Version 2.0 is the 20 read from the local header above.
  EXPECT_NE(listing.find("minimum software version required to extract:   2.0"), std::string::npos);
  EXPECT_NE(listing.find("file system or operating system of origin:      MS-DOS"), std::string::npos);
}

TEST_F(IntakeImport, SameFilesWriteNothingAChangedByteReplaces) {
  EditionFiles files = edition_windows();
  edition_write_folder(temp.file("win"), files);
  ASSERT_EQ(import(0, "win"), 0) << msg;
  const std::vector<uint8_t> first = archive();
  // Constructed after the first import, so that import's writes are not in the log and an empty
  // log speaks for the repeats alone.
  FileOpsRecorder recorder;
  // The same folder, the archive itself by another spelling and through a link: nothing written.
  std::vector<std::string> sources = {"win", "win/qor.exe", "prog/GameData/../GameData/Qor-Windows.zip"};
  std::error_code ec;
  // The error code keeps a system that does not allow links from throwing; the link is then left
  // out of the sources.
  std::filesystem::create_symlink(temp.file("prog/GameData/Qor-Windows.zip"), temp.file("link.zip"), ec);
  if (!ec) sources.push_back("link.zip");
  for (const std::string& source : sources) {
    // Reset so that the 0 checked below was written by this call.
    copied = -1;
    ASSERT_EQ(import(0, source), 0) << source << ": " << msg;
    EXPECT_EQ(copied, 0) << source;
    EXPECT_EQ(std::u16string(out), at("prog/GameData/Qor-Windows.zip"));
  }
  EXPECT_TRUE(FileOpsRecorder::log.empty());
  EXPECT_EQ(archive(), first);
  // One byte of one resource file differs: the archive is replaced.
  edition_write_bytes(temp.file("win/qordata2.rsc"), edition_changed(files["qordata2.rsc"], 17));
  ASSERT_EQ(import(0, "win"), 0) << msg;
  EXPECT_EQ(copied, 1);
  EXPECT_NE(archive(), first);
  // The repeats logged nothing, so this one move belongs to the replacement.
  EXPECT_EQ(FileOpsRecorder::count("move"), 1);
  // An upper-case archive is replaced under its own spelling.
  std::filesystem::rename(temp.file("prog/GameData"), temp.file("prog/moved"));  // two steps: a case-blind disk too
  std::filesystem::rename(temp.file("prog/moved"), temp.file("prog/GAMEDATA"));
  std::filesystem::rename(temp.file("prog/GAMEDATA/Qor-Windows.zip"), temp.file("prog/GAMEDATA/moved"));
  std::filesystem::rename(temp.file("prog/GAMEDATA/moved"), temp.file("prog/GAMEDATA/QOR-WINDOWS.ZIP"));
  // The archive now holds the changed resource, so putting the old bytes back forces another
  // replacement. The result must equal the very first archive, byte for byte.
  edition_write_bytes(temp.file("win/qordata2.rsc"), files["qordata2.rsc"]);
  ASSERT_EQ(import(0, "win"), 0) << msg;
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(std::u16string(out), at("prog/GAMEDATA/QOR-WINDOWS.ZIP"));
  EXPECT_EQ(read_file_bytes(temp.file("prog/GAMEDATA/QOR-WINDOWS.ZIP")), first);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.file("prog/GAMEDATA")))
    names.push_back(entry.path().filename().string());
  // A single name shows that no second archive was made under the usual spelling and that no
  // partial file was left. The same check on the program folder below rules out a second GameData.
  EXPECT_EQ(names, std::vector<std::string>{"QOR-WINDOWS.ZIP"});
  names.clear();
  for (const auto& entry : std::filesystem::directory_iterator(temp.file("prog")))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"GAMEDATA"});
}

TEST_F(IntakeImport, RefusalsBeforeAnythingIsWritten) {
  edition_write_folder(temp.file("win"), edition_windows());
  const std::string folder = text("prog");
  struct Case {
    uint32_t kind;
    std::string source;
    std::string sentence;
  };
  // Three refusals with three reasons: a kind out of range, a source that does not exist, and a
  // folder that exists but holds no qor.exe. The first gets the sentence about the location
  // although its source is good.
  const Case cases[] = {
      {7, "win", "The location of the files is empty or too long."},
      {0, "gone", text("gone") + " cannot be found."},
      {0, "prog", "The folder " + text("prog") + " holds no qor.exe of Qorvania for Windows."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import(c.kind, c.source), -1);
    EXPECT_EQ(std::string(msg), c.sentence);
    EXPECT_EQ(out[0], 0);
  }
  EXPECT_EQ(intake_import(program.c_str(), 0, u"", out, &copied, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The location of the files is empty or too long.");
  // GameData that cannot be written, and the original game directory.
  startup_system().write_probe = [](const char16_t*) { return -1; };
  EXPECT_EQ(import(0, "win"), -1);
  EXPECT_EQ(std::string(msg), "The Windows files could not be copied: the GameData folder in " + folder +
                                  " cannot be written. Move qor64 to a folder you can write to.");
  // The real probe goes back in, so the next refusal has to come from the folder the program is in
  // and not from the stub.
  startup_system().write_probe = startup_system_default().write_probe;
  std::filesystem::create_directories(temp.file("x/Original/QorWin"));
  program = at("x/Original/QorWin");
  EXPECT_EQ(import(0, "win"), -1);
  EXPECT_NE(std::string(msg).find("cannot be written."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temp.file("x/Original/QorWin/GameData/Qor-Windows.zip")));
}

// Each failure of the writer's steps: the old archive stays byte for byte and no partial file is left.
TEST_F(IntakeImport, InjectedFailuresLeaveTheOldArchive) {
  edition_write_folder(temp.file("old"), edition_sounds({"opening.wav", "wintune.wav"}));
  edition_write_folder(temp.file("new"), edition_sounds({"airnuke.wav", "opening.wav", "wintune.wav"}));
  ASSERT_EQ(import(6, "old"), 0) << msg;
  const std::vector<uint8_t> old_archive = archive("CustomMusicSfx.zip");
  const std::string folder = text("prog");
  const std::string name = "The Custom music and sound files";
  FileOpsRecorder recorder;
  // The failing imports below read the same files and so make the same writes, which lets this
  // count place a failure at the middle and the last write.
  ASSERT_EQ(import(6, "new"), 0);  // a dry run counts the writes
  const int32_t writes = FileOpsRecorder::count("write");
  // With more than ten writes, the first, the middle and the last are three different calls.
  ASSERT_GT(writes, 10);
  // The dry run succeeded and replaced the archive, so the old one has to be put back before the
  // failures start.
  std::filesystem::remove(temp.file("prog/GameData/CustomMusicSfx.zip"));
  edition_write_bytes(temp.file("prog/GameData/CustomMusicSfx.zip"), old_archive);
  struct Case {
    const char* op;
    int32_t nth;
    bool corrupt;
    std::string sentence;
  };
  const std::string disk = name + " could not be copied into GameData in " + folder + " (the disk may be full).";
  // The seek that fails is the second, number 1 counting from 0. The case with an empty operation
  // makes no call fail: it changes the bytes read back, so the written copy no longer matches.
  const Case cases[] = {
      {"create", 0, false, name + " could not be copied: no file can be made in GameData in " + folder + "."},
      {"write", 0, false, disk},
      {"write", writes / 2, false, disk},
      {"write", writes - 1, false, disk},
      {"seek", 1, false, disk},
      {"flush", 0, false, disk},
      {"", -1, true,
       "The copy of the Custom music and sound files in GameData in " + folder +
           " does not match the files chosen; nothing was changed."},
      {"move", 0, false, "The copy of the Custom music and sound files could not be put in place in GameData in " +
                             folder + "."},
  };
  // No case restores the archive: each relies on the one before having left it alone, and a case
  // that replaced it would show in the comparison below.
  for (const Case& c : cases) {
    // A new recorder per case empties the log, so nth counts from this import's first call. The
    // settings follow it because its constructor resets them.
    FileOpsRecorder again;
    FileOpsRecorder::fail_op = c.op;
    FileOpsRecorder::fail_nth = c.nth;
    FileOpsRecorder::corrupt_partial = c.corrupt;
    EXPECT_EQ(import(6, "new"), -1) << c.op << c.nth;
    EXPECT_EQ(std::string(msg), c.sentence) << c.op << c.nth;
    EXPECT_EQ(archive("CustomMusicSfx.zip"), old_archive) << c.op << c.nth;
    EXPECT_FALSE(partial_left()) << c.op << c.nth;
    EXPECT_EQ(out[0], 0);
  }
}

// The process ending after any step: GameData holds the old archive or the new one whole, and the
// next import clears what was left.
TEST_F(IntakeImport, ProcessEndAfterEachStep) {
  edition_write_folder(temp.file("old"), edition_sounds({"opening.wav"}));
  edition_write_folder(temp.file("new"), edition_sounds({"airnuke.wav", "opening.wav"}));
  edition_write_folder(temp.file("next"), edition_sounds({"wintune.wav"}));
  ASSERT_EQ(import(6, "old"), 0) << msg;
  const std::vector<uint8_t> old_archive = archive("CustomMusicSfx.zip");
  std::vector<uint8_t> new_archive;
  size_t steps = 0;
  {
    FileOpsRecorder dry;
    ASSERT_EQ(import(6, "new"), 0);
    new_archive = archive("CustomMusicSfx.zip");
    // The length of the log is the number of steps in a complete import, and the loop below stops
    // after each in turn.
    steps = FileOpsRecorder::log.size();
    // The move has to be the last step. Up to then the new files exist only in the partial file,
    // so ending earlier cannot touch the old archive.
    ASSERT_EQ(FileOpsRecorder::log.back(), "move");
  }
  int32_t leftovers = 0;
  // Both ends are included: 0 refuses the very first call, and end equal to steps lets the whole
  // import through.
  for (size_t end = 0; end <= steps; ++end) {
    edition_write_bytes(temp.file("prog/GameData/CustomMusicSfx.zip"), old_archive);
    {
      // Lives for this one import. Its destructor lifts the end, so the import from "next" below
      // can reach the disk.
      FileOpsRecorder ending;
      FileOpsRecorder::end_after = static_cast<int32_t>(end);
      import(6, "new");
    }
    // Deleting is refused as well once the process has "ended", so a partial file that was begun
    // stays behind, as it would after a real end.
    leftovers += partial_left();
    const std::vector<uint8_t> left = archive("CustomMusicSfx.zip");
    // With end at steps - 1 everything but the move went through, and the old archive must still
    // be there. Only end equal to steps gives the new one.
    EXPECT_EQ(left, end == steps ? new_archive : old_archive) << "ended after step " << end;
    // The files in "next" differ from both the old and the new set, so this import has to write,
    // and it must cope with the partial file left above.
    ASSERT_EQ(import(6, "next"), 0) << msg;
    EXPECT_EQ(copied, 1);
    EXPECT_FALSE(partial_left()) << "ended after step " << end;
  }
  // Guards the loop itself: if ended imports left nothing behind, the checks that leftovers are
  // cleared would pass without testing anything.
  EXPECT_GT(leftovers, 5);  // the ended imports did leave partial files behind
}

// The host allocations live at once, at their highest, while the watch is installed.
struct AllocationWatch {
  // Keeps the size of each block by address, because a release is given the pointer and not the
  // size. Static, as the hooks are plain function pointers without captures.
  static inline std::map<void*, size_t> live;
  static inline size_t bytes = 0, peak = 0;
  static inline HostPlatformOps saved{};
  AllocationWatch() {
    live.clear();
    bytes = peak = 0;
    // The copy must be taken before the hooks go in: they call through saved, and a later copy
    // would make them call themselves.
    saved = host_platform();
    host_platform().zalloc = [](size_t n) -> void* {
      void* p = saved.zalloc(n);
      if (p != nullptr) {
        live[p] = n;
        bytes += n;
        if (bytes > peak) peak = bytes;
      }
      return p;
    };
    host_platform().release = [](void* p) {
      const auto it = live.find(p);
      // A block allocated before the watch is not in the map. It is passed on to the real release
      // without being subtracted, so bytes cannot fall below zero.
      if (it != live.end()) {
        bytes -= it->second;
        live.erase(it);
      }
      saved.release(p);
    };
  }
  ~AllocationWatch() {
    host_platform().zalloc = saved.zalloc;
    host_platform().release = saved.release;
  }
};

// The import streams the files of a folder: making one resource file 24 MiB larger leaves its
// peak memory where it was (a whole-file read would add that twice over).
TEST_F(IntakeImport, PeakMemoryDoesNotGrowWithTheEdition) {
  EditionFiles files = edition_windows();
  edition_write_folder(temp.file("small"), files);
  // A reference into files, so growing it turns the map into the large edition. The small one must
  // be on disk before this point.
  std::vector<uint8_t>& resource = files.at("qordata0.rsc");
  uint32_t x = 0x9E3779B9u;
  const size_t small_size = resource.size();
  resource.resize(small_size + (size_t{24} << 20));
  for (size_t n = small_size; n < resource.size(); ++n) {
    // Filler from a fixed formula, the same on every run. The top byte is used because the low
    // bits of such a generator repeat after short cycles.
    x = x * 1103515245u + 12345u;
    resource[n] = static_cast<uint8_t>(x >> 24);
  }
  edition_write_folder(temp.file("large"), files);
  size_t peaks[2] = {};
  const char* const sources[2] = {"small", "large"};
  for (int i = 0; i < 2; ++i) {
    // Removes the archive of the run before, so both runs start without one and both write;
    // otherwise the second would also have an old archive to compare with.
    std::filesystem::remove_all(temp.file("prog/GameData"));
    AllocationWatch watch;
    ASSERT_EQ(import(0, sources[i]), 0) << msg;
    ASSERT_EQ(copied, 1);
    peaks[i] = AllocationWatch::peak;
  }
  // Allows 1 MiB of difference against 24 MiB of growth, so even one whole copy of the resource
  // held in memory would fail.
  EXPECT_LT(peaks[1], peaks[0] + (size_t{1} << 20)) << peaks[0] << " then " << peaks[1];
  // What was written is the large edition, byte for byte.
  const std::vector<uint8_t> bytes = archive();
  ZipArchive zip{};
  ASSERT_EQ(zip_open(&zip, bytes.data(), static_cast<uint32_t>(bytes.size()), msg, sizeof msg), 0) << msg;
  // The large edition was imported last, so the archive read here is its copy. A negative index
  // means that the name is not in it.
  const int32_t index = zip_find_path(&zip, "qordata0.rsc");
  ASSERT_GE(index, 0);
  std::vector<uint8_t> data(zip.entries[index].uncompressed_size + 1);
  ASSERT_EQ(zip_read_entry(&zip, static_cast<uint32_t>(index), data.data(), msg, sizeof msg), 0) << msg;
  data.pop_back();
  EXPECT_EQ(data, resource);
  zip_close(&zip);
}

// A file that grows between its size being taken and its bytes being read: the archive already
// there is not taken for the same files, and the copy, longer than the size chosen, is refused.
TEST_F(IntakeImport, FileThatGrowsAfterItsSizeWasTakenIsRefused) {
  EditionFiles files = edition_windows();
  edition_write_folder(temp.file("win"), files);
  ASSERT_EQ(import(0, "win"), 0) << msg;
  const std::vector<uint8_t> first = archive();
  std::vector<uint8_t> grown = files.at("qordata0.rsc");
  grown.push_back(0x5A);
  // Overwrites the source with one more byte than the archived copy has.
  edition_write_bytes(temp.file("win/qordata0.rsc"), grown);
  // The size is the one before the byte was added.
  startup_system().file_size = [](const char16_t* path) -> int64_t {
    const int64_t size = startup_system_default().file_size(path);
    // Takes the extra byte off again, so the size reported equals the archived entry's. Names and
    // sizes now agree, and only reading the file to its end can show the difference.
    return std::u16string(path).find(u"qordata0.rsc") != std::u16string::npos ? size - 1 : size;
  };
  copied = -1;
  EXPECT_EQ(import(0, "win"), -1);
  // Failure sets copied to 0 and does not leave the -1 put there before the call.
  EXPECT_EQ(copied, 0);
  EXPECT_NE(std::string(msg).find("does not match the files chosen"), std::string::npos) << msg;
  EXPECT_EQ(archive(), first);
  EXPECT_FALSE(partial_left());
}

TEST(IntakeZipWriter, LimitsOfNamesEntriesAndSize) {
  HostDouble host;
  SystemOpsGuard guard;
  // Every write is reported as complete without a file behind it, so the limits can be reached
  // without writing gigabytes.
  startup_system().write_file = [](intptr_t, const uint8_t*, uint32_t n) { return static_cast<int32_t>(n); };
  startup_system().seek_file = [](intptr_t, uint64_t) { return 0; };
  const std::string long_name(65536, 'n');
  ImportZipWriter writer{};
  // A ZIP name length is a 16-bit field, so 65535 bytes fit and 65536 do not. This counts as a
  // failure but not as too large, which is reported for the number of entries and the size of the
  // archive.
  intake_zip_add(&writer, long_name.c_str(), nullptr, 0, nullptr);
  EXPECT_EQ(writer.failed, 1u);
  EXPECT_EQ(writer.too_large, 0u);
  // The directory buffer belongs to the writer's user, who frees it before the struct is cleared
  // for the next case.
  host_free(writer.directory);

  writer = ImportZipWriter{};
  const std::string longest(65535, 'n');
  intake_zip_add(&writer, longest.c_str(), reinterpret_cast<const uint8_t*>("x"), 1, nullptr);
  EXPECT_EQ(writer.failed, 0u);
  // A path as the last argument asks for a copy from a file, which needs copy_buffer. It is null
  // here, so the add fails.
  intake_zip_add(&writer, "a", nullptr, 0, u"");  // a copy without a copy buffer
  EXPECT_EQ(writer.failed, 1u);
  EXPECT_EQ(writer.too_large, 0u);
  host_free(writer.directory);

  writer = ImportZipWriter{};
  // The entry count is a 16-bit field in a ZIP without ZIP64, which makes 65535 the most it can
  // state. The names may repeat, since the writer does not check them.
  for (uint32_t n = 0; n < 65535; ++n) intake_zip_add(&writer, "a", reinterpret_cast<const uint8_t*>(""), 0, nullptr);
  EXPECT_EQ(writer.failed, 0u);
  EXPECT_EQ(writer.entry_count, 65535u);
  // A directory record is 46 bytes and its name, here 47 in total, which makes 3,080,145 bytes.
  // Doubling from 65,536 reaches 2,097,152, which is too small, and then 4,194,304.
  EXPECT_EQ(writer.directory_length, 65535u * 47);
  EXPECT_EQ(writer.directory_capacity, 4194304u);  // doubled from 64 KiB
  intake_zip_add(&writer, "a", reinterpret_cast<const uint8_t*>(""), 0, nullptr);
  EXPECT_EQ(writer.failed, 1u);
  EXPECT_EQ(writer.too_large, 1u);
  EXPECT_EQ(writer.entry_count, 65535u);
  host_free(writer.directory);

  // The archive may reach 4,294,967,294 bytes and no more.
  writer = ImportZipWriter{};
  // The 31 bytes left are the 30 of a local header and one for the name. The first add brings
  // written exactly to the limit; the second needs 31 more and is refused as too large.
  writer.written = 4294967294u - 31;
  intake_zip_add(&writer, "a", reinterpret_cast<const uint8_t*>(""), 0, nullptr);
  EXPECT_EQ(writer.failed, 0u);
  intake_zip_add(&writer, "b", reinterpret_cast<const uint8_t*>(""), 0, nullptr);
  EXPECT_EQ(writer.failed, 1u);
  EXPECT_EQ(writer.too_large, 1u);
  host_free(writer.directory);

  // A short write is a failure, and sticky.
  startup_system().write_file = [](intptr_t, const uint8_t*, uint32_t n) { return static_cast<int32_t>(n / 2); };
  writer = ImportZipWriter{};
  intake_zip_add(&writer, "a", reinterpret_cast<const uint8_t*>("xy"), 2, nullptr);
  EXPECT_EQ(writer.failed, 1u);
  // The stub took half of the bytes, but written does not move: it counts complete writes.
  EXPECT_EQ(writer.written, 0u);
  // Finishing a failed writer must write nothing more, so written stays at 0.
  intake_zip_finish(&writer);
  EXPECT_EQ(writer.written, 0u);
  EXPECT_EQ(writer.too_large, 0u);
}

TEST(IntakeZipWriter, EntryCopiedFromAFile) {
  HostDouble host;
  SystemOpsGuard guard;
  TempFolder temp;
  // Two full buffers and 5 bytes over, so the copy needs several reads and ends on a short one.
  std::vector<uint8_t> big(kImportCopyBufferBytes * 2 + 5);
  // Without the shifted term the pattern would repeat every 256 bytes. Adding i >> 9 changes it
  // every 512, which helps a misplaced piece to show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  edition_write_bytes(temp.file("big.bin"), big);
  const std::u16string archive = temp.u16() + u"\\out.zip";
  std::vector<uint8_t> buffer(kImportCopyBufferBytes);
  ImportZipWriter writer{};
  writer.file = startup_system().create_file(archive.c_str());
  writer.copy_buffer = buffer.data();
  ASSERT_NE(writer.file, -1);
  intake_zip_add(&writer, "first", reinterpret_cast<const uint8_t*>("abc"), 3, nullptr);
  // No data and a size of 0, because the content and its length come from the file at the path.
  intake_zip_add(&writer, "dir/big.bin", nullptr, 0, (temp.u16() + u"\\big.bin").c_str());
  intake_zip_finish(&writer);
  // The file is closed before it is read back, and the directory is freed only after
  // intake_zip_finish has used it.
  startup_system().close_file(writer.file);
  host_free(writer.directory);
  ASSERT_EQ(writer.failed, 0u);
  const std::vector<uint8_t> bytes = read_file_bytes(temp.file("out.zip"));
  // written covers the whole archive, the central directory and end record included, so it has to
  // equal the size on disk.
  EXPECT_EQ(writer.written, bytes.size());
  ZipArchive zip{};
  char msg[600];
  ASSERT_EQ(zip_open(&zip, bytes.data(), static_cast<uint32_t>(bytes.size()), msg, sizeof msg), 0) << msg;
  ASSERT_EQ(zip.entry_count, 2u);
  std::vector<uint8_t> data(big.size() + 1);
  ASSERT_EQ(zip_read_entry(&zip, 1, data.data(), msg, sizeof msg), 0) << msg;
  data.pop_back();
  EXPECT_EQ(data, big);
  zip_close(&zip);
  // A file that cannot be opened fails the writer without a size limit.
  writer = ImportZipWriter{};
  // The buffer is supplied so that the missing file is the one reason to fail. Writes are stubbed
  // because this writer has no real file of its own.
  writer.copy_buffer = buffer.data();
  startup_system().write_file = [](intptr_t, const uint8_t*, uint32_t n) { return static_cast<int32_t>(n); };
  intake_zip_add(&writer, "gone", nullptr, 0, (temp.u16() + u"\\gone.bin").c_str());
  EXPECT_EQ(writer.failed, 1u);
  EXPECT_EQ(writer.too_large, 0u);
  // The entry was not counted, so a failed copy does not show up as an empty file.
  EXPECT_EQ(writer.entry_count, 0u);
}
