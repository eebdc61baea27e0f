// The emulated DOS: the path table (accepted names with their 8.3 form, refused names with their
// error, devices and streams included), the 20 handles, reads and writes that wrap inside their
// segment, IOCTL, directories, the fixed answers, INT 1Ah and the functions that stop the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/vm.h"
#include "support/host_double.h"
#include "support/host_files_memory.h"
#include "support/machine_fixture.h"
#include "support/present_recorder.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_routines.h"
#include "w16/w16_stubs.h"

namespace {

constexpr uint16_t kPathOffset = 0x0900;  // clear of the wrapped buffers at F800-07FF

// Test bytes that reveal misplaced blocks. i * 31 alone repeats every 256 bytes; adding i >> 8
// shifts each block by one. With seed 7, byte 0 is 7, byte 256 is 8 and byte 4096 is 23, so a
// chunk read twice or out of order does not compare equal.
std::vector<uint8_t> pattern(uint32_t n, uint32_t seed = 7) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
  return v;
}

class W16Dos : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The handle table and the current directory outlive a test, so each one puts them back to the
    // five devices and the game directory.
    w16_reset_dos_handles();
  }

  PresentRecorder present_;

  // Writes the path with its terminating NUL to one fixed place. The next call overwrites it, so
  // only one path at a time can be held here.
  FarPtr put_path(const std::string& path) {
    vm_write_bytes(vm_far(kVmDataSelector, kPathOffset), path.c_str(), static_cast<uint32_t>(path.size() + 1));
    return vm_far(kVmDataSelector, kPathOffset);
  }

  // Runs one INT 21h call and returns the registers as the service left them. Carry goes in clear,
  // so a set carry in the result comes from the service. AH selects the function and AL its
  // subfunction or mode.
  DosRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t ds = kVmDataSelector) {
    DosRegs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = ds;
    r.carry = 0;
    dos_int21(&r);
    return r;
  }
  // For the functions that take their path in DS:DX. The current directory functions are included,
  // but rename needs a second path and builds its own registers.
  DosRegs call_path(uint16_t ax, const std::string& path, uint16_t cx = 0) {
    put_path(path);
    return call(ax, 0, cx, kPathOffset);
  }
  // The handle, or a test failure with the DOS error.
  uint16_t open(const std::string& path, uint8_t access) {
    // Access is 0 for read, 1 for write and 2 for both. EXPECT does not stop the test, so after a
    // failure the returned number is the DOS error and not a handle.
    const DosRegs r = call_path(static_cast<uint16_t>(0x3D00 | access), path);
    EXPECT_EQ(r.carry, 0) << path << ": error " << r.ax;
    return r.ax;
  }
  uint16_t create(const std::string& path) {
    const DosRegs r = call_path(0x3C00, path, 0x20);
    EXPECT_EQ(r.carry, 0) << path << ": error " << r.ax;
    return r.ax;
  }

  HostFilesMemory files_;
};

}  // namespace

TEST_F(W16Dos, PathTableResolvesToPlain83NamesOfTheGameDirectory) {
  struct Case {
    bool root_current;
    const char* path;
    int32_t error;
    int32_t kind;
    const char* name;
  };
  // The prefix is 7 characters, so the 121 letters end exactly at 128 and the final \X is never
  // seen. The name is then shortened to eight letters like any other.
  const std::string long_path = "C:\\QOR\\" + std::string(121, 'a') + "\\X";  // cut at 128 bytes
  // Error 3 stands for a bad drive or directory, 2 for a bad or unknown last name, and device
  // names give 2 even as a directory. Kind and name count only when the error is 0. Device names
  // are refused with any extension, in either case and with a blank before the dot, while COM0,
  // COM10 and CONSOLE are ordinary files.
  const Case cases[] = {
      // accepted
      {false, "C:\\QOR\\SAVE.SAV", 0, kDosPathFile, "SAVE.SAV"},
      {false, "\\QOR\\SAVE.SAV", 0, kDosPathFile, "SAVE.SAV"},
      {false, "SAVE.SAV", 0, kDosPathFile, "SAVE.SAV"},
      {true, "qor\\..\\QOR\\save.sav", 0, kDosPathFile, "SAVE.SAV"},
      {false, "c:/qor/./hall.dat", 0, kDosPathFile, "HALL.DAT"},
      {false, "LONGFILENAME.TEXT", 0, kDosPathFile, "LONGFILE.TEX"},
      {false, "NOEXT.", 0, kDosPathFile, "NOEXT"},
      {false, "..\\..\\QOR\\X", 0, kDosPathFile, "X"},  // ".." stops at the root
      {false, long_path.c_str(), 0, kDosPathFile, "AAAAAAAA"},
      {false, "COM0", 0, kDosPathFile, "COM0"},
      {false, "COM10.SAV", 0, kDosPathFile, "COM10.SAV"},
      {false, "LPTX.SAV", 0, kDosPathFile, "LPTX.SAV"},
      {false, "CONSOLE", 0, kDosPathFile, "CONSOLE"},
      {false, "NULL.TXT", 0, kDosPathFile, "NULL.TXT"},
      {false, "C:\\QOR\\", 0, kDosPathGameDir, ""},
      {false, "C:\\QOR", 0, kDosPathGameDir, ""},
      {false, "", 0, kDosPathGameDir, ""},
      {false, "C:", 0, kDosPathGameDir, ""},
      {true, "", 0, kDosPathRoot, ""},
      {false, "C:\\", 0, kDosPathRoot, ""},
      {false, "..", 0, kDosPathRoot, ""},
      // refused by the DOS rules
      {false, "D:\\X", 3, 0, ""},
      {false, "C:\\SAVE.SAV", 2, 0, ""},
      {false, "C:\\X\\Y", 3, 0, ""},
      {false, "C:\\X\\", 3, 0, ""},
      {false, "C:\\QOR\\\\SAVE.SAV", 3, 0, ""},
      {false, "C:\\QOR\\SAVE.SAV\\", 3, 0, ""},
      {false, "C:\\QOR\\A\\B\\C\\D", 3, 0, ""},
      {false, "A.B.C", 2, 0, ""},
      {false, "A*.SAV", 2, 0, ""},
      {false, "WHAT?", 2, 0, ""},
      {false, "A\"B", 2, 0, ""},
      {false, "A+B", 2, 0, ""},
      {false, "A|B", 2, 0, ""},
      {false, "A\x01" "B", 2, 0, ""},
      // refused so that no device or stream name reaches the host
      {false, "C:\\QOR\\SAVE.SAV:ZONE", 2, 0, ""},
      {false, "SAVE:$DATA", 2, 0, ""},
      {false, "CON", 2, 0, ""},
      {false, "con.txt", 2, 0, ""},
      {false, "NUL", 2, 0, ""},
      {false, "AUX.SAV", 2, 0, ""},
      {false, "prn", 2, 0, ""},
      {false, "COM1", 2, 0, ""},
      {false, "com9.sav", 2, 0, ""},
      {false, "LPT1", 2, 0, ""},
      {false, "LPT9.X", 2, 0, ""},
      {false, "CONIN$", 2, 0, ""},
      {false, "conout$.txt", 2, 0, ""},
      {false, "CON .SAV", 2, 0, ""},
      {false, "COM\xB9", 2, 0, ""},
      {false, "C:\\QOR\\NUL\\X", 2, 0, ""},
  };
  for (const Case& c : cases) {
    // Puts the game directory back as the current one; otherwise a case that moved to the root
    // would change how the relative paths after it resolve.
    w16_reset_dos_handles();
    if (c.root_current) {
      // Must come before the path under test is stored, because this call writes its own path into
      // the same buffer.
      ASSERT_EQ(call_path(0x3B00, "\\").carry, 0);
    }
    const FarPtr p = put_path(c.path);
    char name[13];
    std::memset(name, 0, sizeof name);
    // A value that is no expected kind, so a resolver that leaves it unset is noticed.
    int32_t kind = -1;
    EXPECT_EQ(dos_resolve_path(p, name, sizeof name, &kind), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(kind, c.kind) << c.path;
      EXPECT_STREQ(name, c.name) << c.path;
    }
  }
}

TEST_F(W16Dos, FileNameDoorGivesOnlyFileNamesAndChecksTheBuffer) {
  char name[13];
  EXPECT_EQ(w16_dos_file_name(put_path("C:\\QOR\\tune.wav"), name, sizeof name), 0);
  EXPECT_STREQ(name, "TUNE.WAV");
  // The resolver accepts a directory with error 0, but this function wants a file and turns it
  // into 5, access denied.
  EXPECT_EQ(w16_dos_file_name(put_path("C:\\QOR"), name, sizeof name), 5);
  EXPECT_EQ(w16_dos_file_name(put_path("C:\\"), name, sizeof name), 5);
  EXPECT_EQ(w16_dos_file_name(put_path("..\\x.fon"), name, sizeof name), 2);
  EXPECT_EQ(w16_dos_file_name(put_path("D:\\x.fon"), name, sizeof name), 3);
  EXPECT_EQ(w16_dos_file_name(put_path("aux"), name, sizeof name), 2);
  EXPECT_EQ(w16_dos_file_name(put_path("TUNE.WAV"), name, 8), 3);  // 8 characters and the NUL need 9
  EXPECT_EQ(w16_dos_file_name(put_path("TUNE.WAV"), name, 9), 0);
}

TEST_F(W16Dos, RefusedNamesNeverReachTheHost) {
  // The host does hold a file with this name, so an open that got through would succeed.
  files_.put("CON", {1});
  for (const char* path : {"CON", "con.sav", "SAVE.SAV:ZONE", "LPT3", "..\\..\\X", "D:\\SAVE.SAV"}) {
    EXPECT_EQ(call_path(0x3D00, path).carry, 1) << path;
    EXPECT_EQ(call_path(0x3C00, path).carry, 1) << path;
    EXPECT_EQ(call_path(0x4100, path).carry, 1) << path;
    EXPECT_EQ(call_path(0x4300, path).carry, 1) << path;
  }
  // The carry checks alone would also pass if the host had refused the names. The empty list shows
  // that it was never asked.
  EXPECT_TRUE(files_.names_seen.empty());
}

TEST_F(W16Dos, TwentyHandlesTheTwentyFirstOpenIsError4) {
  files_.put("DATA.BIN", pattern(10));
  // Handles 0 to 4 are the standard devices, so 15 opens fill 5 to 19, each taking the lowest free
  // number.
  for (uint16_t h = 5; h < kDosHandleCount; ++h) ASSERT_EQ(open("DATA.BIN", 0), h);
  DosRegs r = call_path(0x3D00, "DATA.BIN");
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 4);
  // Still 15: the refused open left no host slot behind.
  EXPECT_EQ(files_.open_slot_count(), 15);

  // A closed standard device handle is free like any other, and is then the lowest.
  EXPECT_EQ(call(0x3E00, 0).carry, 0);
  EXPECT_EQ(open("DATA.BIN", 0), 0);
  EXPECT_EQ(call(0x3E00, 9).carry, 0);
  // Handle 0 now holds a host file, which made 16 slots, and closing handle 9 gives one back.
  EXPECT_EQ(files_.open_slot_count(), 15);
  r = call(0x3E00, 9);
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 6);
  // 20 is one past the table and gets the same error as a free handle.
  EXPECT_EQ(call(0x3E00, 20).ax, 6);

  w16_reset_dos_handles();  // closes every host slot
  EXPECT_EQ(files_.open_slot_count(), 0);
  // The reset also turns handle 0 from a file back into a device.
  EXPECT_EQ(w16_dos_handle(0)->device, 1);
  EXPECT_EQ(w16_dos_handle(5)->in_use, 0);
}

TEST_F(W16Dos, OpenAndCreateErrors) {
  files_.put("SAVE.SAV", pattern(4));
  // An archive file exists for the host but cannot be deleted, which is enough here for the case
  // of a file that exists and fails to open.
  files_.put_archive("RULES.DAT", pattern(4));
  struct Case {
    uint16_t ax;
    const char* path;
    uint16_t error;
  } const cases[] = {
      {0x3D03, "SAVE.SAV", 12},    // access mode 3, although the file exists
      {0x3D00, "MISSING.SAV", 2},  // the host has no such file
      {0x3D00, "C:\\QOR", 5},      // a directory
      {0x3C00, "C:\\", 5},
      {0x3D00, "C:\\SAVE.SAV", 2},
  };
  for (const Case& c : cases) {
    const DosRegs r = call_path(c.ax, c.path);
    EXPECT_EQ(r.carry, 1) << c.path;
    EXPECT_EQ(r.ax, c.error) << c.path;
  }
  // The sharing bits of AL are ignored.
  EXPECT_EQ(call_path(0x3D40, "SAVE.SAV").carry, 0);

  // A host that fails: 5 when the file exists or for a create, else 2.
  files_.fail_opens = true;
  EXPECT_EQ(call_path(0x3D00, "RULES.DAT").ax, 5);
  EXPECT_EQ(call_path(0x3D00, "OTHER.DAT").ax, 2);
  EXPECT_EQ(call_path(0x3C00, "OTHER.DAT").ax, 5);
}

TEST_F(W16Dos, StandardDevicesReadNothingAndSwallowWrites) {
  // Zero bytes without an error is how DOS reports the end of a file. Writes return the full
  // count, since a smaller one would look like a full disk to the program.
  DosRegs r = call(0x3F00, 0, 100, 0x0200);
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 0);
  r = call(0x4000, 1, 10, 0x0200);
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 10);
  EXPECT_EQ(call(0x3F00, 7, 10, 0x0200).ax, 6);
}

TEST_F(W16Dos, ReadsAndWritesWrapInsideTheSegmentAt4096ByteChunks) {
  const std::vector<uint8_t> data = pattern(10000);
  files_.put("BIG.DAT", data);
  const uint16_t h = open("BIG.DAT", 2);
  // 4096 bytes at F800: the chunk runs to FFFF and goes on at offset 0 of the same segment.
  DosRegs r = call(0x3F00, h, 0x1000, 0xF800);
  ASSERT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 0x1000);
  std::vector<uint8_t> got(0x1000);
  vm_read_bytes(vm_far(kVmDataSelector, 0xF800), got.data(), 0x1000);
  EXPECT_EQ(got, std::vector<uint8_t>(data.begin(), data.begin() + 0x1000));
  // The last byte of the chunk: 0x800 bytes fill F800 to FFFF and the other 0x800 fill 0000 to
  // 07FF.
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 0x07FF)), data[0xFFF]);

  // The rest, asked as 0xFFFF bytes, comes in chunks of 4096 and stops at the end of the file.
  files_.read_sizes.clear();
  r = call(0x3F00, h, 0xFFFF, 0x2000);
  EXPECT_EQ(r.ax, 10000 - 0x1000);
  // These are the sizes asked for, not received. 5,904 bytes are left: the first read gets 4,096,
  // the second gets 1,808, and that short result ends the loop without a third read.
  EXPECT_EQ(files_.read_sizes, (std::vector<uint32_t>{4096, 4096}));

  // A write from a buffer that wraps writes the same bytes in the same order.
  const uint16_t w = create("COPY.DAT");
  // The buffer still holds the first 4,096 bytes of the file. The second read went to 2000 and up,
  // and the paths lie at 0900, both outside the wrapped range.
  r = call(0x4000, w, 0x1000, 0xF800);
  ASSERT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 0x1000);
  EXPECT_EQ(files_.contents("COPY.DAT"), std::vector<uint8_t>(data.begin(), data.begin() + 0x1000));
}

TEST_F(W16Dos, HostErrorsEndTransfersAndAccessModesAreKept) {
  files_.put("BIG.DAT", pattern(9000));
  uint16_t h = open("BIG.DAT", 0);
  files_.fail_reads_from = 1;  // the second chunk fails: the first one counts
  DosRegs r = call(0x3F00, h, 9000, 0x1000);
  // A transfer that moved something reports success with the count so far, so the program does not
  // lose track of the 4,096 bytes it has. Only a failure with nothing moved sets carry.
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 4096);
  r = call(0x3F00, h, 10, 0x1000);  // nothing moved at all
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 5);
  files_.fail_reads_from = -1;
  EXPECT_EQ(call(0x4000, h, 10, 0x1000).ax, 5);  // write on a read-only handle

  // A second handle on the same file. The access mode belongs to the handle, not to the file.
  const uint16_t w = open("BIG.DAT", 1);
  const size_t reads = files_.read_sizes.size();
  EXPECT_EQ(call(0x3F00, w, 10, 0x1000).ax, 5);  // read on a write-only handle
  EXPECT_EQ(files_.read_sizes.size(), reads) << "refused before the host is asked";
  files_.fail_writes_from = 0;
  r = call(0x4000, w, 10, 0x1000);
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 5);
}

TEST_F(W16Dos, IoctlAnswersDeviceWordsAndTheWrittenBit) {
  // Bit 7 marks a device, and the answer is given in both AX and DX.
  struct {
    uint16_t handle;
    uint16_t info;
  } const devices[] = {{0, 0x80D3}, {1, 0x80D3}, {2, 0x80D3}, {3, 0x80C0}, {4, 0x80C0}};
  for (const auto& d : devices) {
    const DosRegs r = call(0x4400, d.handle);
    EXPECT_EQ(r.ax, d.info);
    EXPECT_EQ(r.dx, d.info);
  }
  const uint16_t h = create("NEW.SAV");
  // For a file the low bits are the drive, 2 for C:, and bit 6 means not written yet. The write
  // below clears it, so 0x0042 becomes 0x0002.
  EXPECT_EQ(call(0x4400, h).dx, 0x0042);
  EXPECT_EQ(call(0x4000, h, 3, 0x0200).ax, 3);
  DosRegs r = call(0x4400, h);
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 0x0002);
  EXPECT_EQ(r.dx, 0x0002);

  r = call(0x4401, h, 0, 0x1234);  // set: accepted, changes nothing
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.dx, 0x1234);
  // A subfunction that is not offered gives 1, while a free handle gives 6.
  EXPECT_EQ(call(0x4402, h).ax, 1);
  EXPECT_EQ(call(0x4400, 12).ax, 6);
}

TEST_F(W16Dos, ZeroByteWriteCutsTheFileAndSeekMovesBothWays) {
  files_.put("LOG.TXT", pattern(100));
  const uint16_t h = open("LOG.TXT", 2);
  // CX:DX is one signed 32-bit offset, so FFFF:FFF6 is -10 and the position becomes 100 - 10 = 90.
  // The new position comes back in DX:AX.
  DosRegs r = call(0x4202, h, 0xFFFF, 0xFFF6);  // 10 bytes before the end
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_EQ(r.ax, 90);
  // A write with count 0 sets the file's length to the current position, here 90. It also counts
  // as a write for the IOCTL bit, although no byte moves.
  r = call(0x4000, h, 0, 0x0200);
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(files_.contents("LOG.TXT").size(), 90u);
  EXPECT_EQ(call(0x4400, h).dx, 0x0002);

  // Seeking beyond the end is allowed and does not fail. From 65,538, going back 2 gives 65,536,
  // which is 1 in DX and 0 in AX.
  r = call(0x4200, h, 0x0001, 0x0002);  // CX:DX = 65538
  EXPECT_EQ(r.dx, 1);
  EXPECT_EQ(r.ax, 2);
  r = call(0x4201, h, 0xFFFF, 0xFFFE);  // back 2 bytes
  EXPECT_EQ(r.dx, 1);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(call(0x4203, h).ax, 1);               // origin above 2
  EXPECT_EQ(call(0x4200, 15).ax, 6);              // free handle
  EXPECT_EQ(call(0x4201, h, 0x8000, 0).ax, 1);    // a position before the start: the host fails
  r = call(0x4200, 1, 0, 500);                    // a device is always at 0
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_EQ(r.ax, 0);
}

TEST_F(W16Dos, DeleteAndAttributes) {
  files_.put("OLD.SAV", pattern(5));
  files_.put_archive("RULES.DAT", pattern(5));
  EXPECT_EQ(call_path(0x4100, "OLD.SAV").carry, 0);
  EXPECT_FALSE(files_.has("OLD.SAV"));
  EXPECT_EQ(call_path(0x4100, "OLD.SAV").ax, 2);
  EXPECT_EQ(call_path(0x4100, "RULES.DAT").ax, 5);  // exists, but the host cannot delete it
  EXPECT_EQ(call_path(0x4100, "C:\\QOR").ax, 5);
  EXPECT_EQ(call_path(0x4100, "C:\\OLD.SAV").ax, 2);

  DosRegs r = call_path(0x4300, "RULES.DAT");
  EXPECT_EQ(r.carry, 0);
  // 0x20 is the archive attribute, given for a file; 0x10 below marks a directory.
  EXPECT_EQ(r.cx, 0x20);
  EXPECT_EQ(call_path(0x4300, "C:\\QOR").cx, 0x10);
  EXPECT_EQ(call_path(0x4300, "C:\\").cx, 0x10);
  EXPECT_EQ(call_path(0x4300, "GONE.SAV").ax, 2);
  r = call_path(0x4301, "RULES.DAT", 0x0001);  // set: accepted without effect
  EXPECT_EQ(r.carry, 0);
  EXPECT_EQ(r.cx, 0x0001);
}

// Rename replaces a file of the new name in one step through the host; its errors leave both files.
TEST_F(W16Dos, RenameMovesOverTheNewNameAndCloseReportsTheHost) {
  // The old name sits in the usual path buffer, so the new one needs a place of its own; both must
  // be in memory during the call.
  const uint16_t kNewPathOffset = kPathOffset + 0x100;
  // Function 56h takes the old name in DS:DX and the new one in ES:DI, which the shared call
  // helper does not set.
  auto rename = [&](const std::string& from, const std::string& to) {
    put_path(from);
    vm_write_bytes(vm_far(kVmDataSelector, kNewPathOffset), to.c_str(), static_cast<uint32_t>(to.size() + 1));
    DosRegs r{};
    r.ax = 0x5600;
    r.dx = kPathOffset;
    r.ds = kVmDataSelector;
    r.es = kVmDataSelector;
    r.di = kNewPathOffset;
    dos_int21(&r);
    return r;
  };
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    bool fail_move;
    uint16_t error;  // 0: moved
  };
  const Case cases[] = {
      {"over an older file", "GAME.$$$", "C:\\QOR\\game.sav", false, 0},
      {"onto a new name", "GAME.$$$", "NEW.SAV", false, 0},
      {"a missing file", "NONE.$$$", "GAME.SAV", false, 2},
      {"a directory", "GAME.$$$", "C:\\QOR", false, 5},
      {"a refused name", "GAME.$$$", "CON", false, 2},
      {"a host that cannot move", "GAME.$$$", "GAME.SAV", true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt for each case, because a successful rename uses up the source and replaces the
    // target. The two files differ in length and seed, so a comparison of contents tells which one
    // is there.
    files_.put("GAME.$$$", pattern(10, 1));
    files_.put("GAME.SAV", pattern(20, 2));
    // A case before this one may have created it, and the second case needs a name that is free.
    files_.drop("NEW.SAV");
    files_.fail_moves = c.fail_move;
    const DosRegs r = rename(c.from, c.to);
    files_.fail_moves = false;
    EXPECT_EQ(r.carry, c.error != 0 ? 1 : 0);
    if (c.error != 0) {
      EXPECT_EQ(r.ax, c.error);
      EXPECT_EQ(files_.contents("GAME.$$$"), pattern(10, 1));
      EXPECT_EQ(files_.contents("GAME.SAV"), pattern(20, 2));
    } else {
      EXPECT_FALSE(files_.has("GAME.$$$"));
      // Picks the file the case should have produced: the target may be written with a directory
      // and in small letters, but the host knows it by its plain name.
      EXPECT_EQ(files_.contents(std::string(c.to).find("NEW") != std::string::npos ? "NEW.SAV" : "GAME.SAV"),
                pattern(10, 1));
    }
  }
  // A close the host could not finish is reported; the handle is free all the same.
  const uint16_t h = open("GAME.SAV", 1);
  files_.fail_closes = true;
  const DosRegs r = call(0x3E00, h);
  files_.fail_closes = false;
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 5);
  // Error 6 and not 5: the failed close released the handle, so a second close finds it free.
  EXPECT_EQ(call(0x3E00, h).ax, 6);
}

TEST_F(W16Dos, ChangeAndReadTheCurrentDirectory) {
  // Reads the current directory into a buffer filled with X, so the result shows exactly where
  // writing stopped. QOR and its NUL take four bytes and leave the fifth X; the root is an empty
  // string and changes only the first byte.
  auto cwd = [&](uint16_t drive = 0) {
    DosRegs r{};
    r.ax = 0x4700;
    r.dx = drive;
    r.ds = kVmDataSelector;
    r.si = 0x0300;
    vm_write_bytes(vm_far(kVmDataSelector, 0x0300), "XXXXX", 5);
    dos_int21(&r);
    EXPECT_EQ(r.carry, 0);
    EXPECT_EQ(r.ax, 0x0100);
    std::string s;
    for (uint16_t i = 0; i < 5; ++i) s.push_back(static_cast<char>(vm_read8(vm_far(kVmDataSelector, 0x0300 + i))));
    return s;
  };
  EXPECT_EQ(cwd(), std::string("QOR\0X", 5));
  EXPECT_EQ(cwd(3), std::string("QOR\0X", 5));  // C: named
  EXPECT_EQ(call_path(0x3B00, "C:\\").carry, 0);
  EXPECT_EQ(w16_dos_root_current(), 1);
  EXPECT_EQ(cwd(), std::string("\0XXXX", 5));
  EXPECT_EQ(call_path(0x3B00, "qor").carry, 0);
  EXPECT_EQ(w16_dos_root_current(), 0);

  files_.put("SAVE.SAV", {});
  EXPECT_EQ(call_path(0x3B00, "SAVE.SAV").ax, 3);  // a file
  EXPECT_EQ(call_path(0x3B00, "C:\\ELSE").ax, 3);  // resolution error 2 reported as 3
  EXPECT_EQ(call_path(0x3B00, "D:\\").ax, 3);
  // The three failed changes leave the current directory as it was.
  EXPECT_EQ(w16_dos_root_current(), 0);

  // DS and SI stay 0 here. A buffer at selector 0 faults, so the drive has to be refused before
  // anything is written.
  for (uint16_t drive : {1, 2, 4}) {  // A:, B:, D:
    DosRegs r{};
    r.ax = 0x4700;
    r.dx = drive;
    dos_int21(&r);
    EXPECT_EQ(r.carry, 1) << drive;
    EXPECT_EQ(r.ax, 15) << drive;
  }
}

TEST_F(W16Dos, FixedAnswersDateAndTime) {
  host_.local_time = HostLocalTime{2031, 7, 4, 5, 21, 9, 30, 47};
  // BX and CX go in as 0x1111 and 0x2222; where those values come back, the function must leave
  // the register alone. For the time, 21:09 is 15 09 in CX and 30.47 seconds is 1E 2F in DX. For
  // free space, 0x7FFF clusters of 8 sectors of 512 bytes come to just under 128 MB.
  struct Case {
    uint16_t ax, dx;
    uint16_t want_ax, want_bx, want_cx, want_dx;
  } const cases[] = {
      {0x0E07, 0x0004, 0x0E05, 0x1111, 0x2222, 0x0004},  // select disk: 5 drives, C: stays
      {0x1900, 0x0000, 0x1902, 0x1111, 0x2222, 0x0000},
      {0x3000, 0x0000, 0x0005, 0xFF00, 0x0000, 0x0000},
      {0x3600, 0x0000, 0x0008, 0x7FFF, 0x0200, 0xFFF0},
      {0x3600, 0x0003, 0x0008, 0x7FFF, 0x0200, 0xFFF0},
      {0x3600, 0x0001, 0xFFFF, 0x1111, 0x2222, 0x0001},
      {0x2A00, 0x0000, 0x2A05, 0x1111, 2031, 0x0704},
      {0x2C00, 0x0000, 0x2C00, 0x1111, 0x1509, 0x1E2F},
  };
  for (const Case& c : cases) {
    const DosRegs r = call(c.ax, 0x1111, 0x2222, c.dx);
    EXPECT_EQ(r.carry, 0) << std::hex << c.ax;
    EXPECT_EQ(r.ax, c.want_ax) << std::hex << c.ax;
    EXPECT_EQ(r.bx, c.want_bx) << std::hex << c.ax;
    EXPECT_EQ(r.cx, c.want_cx) << std::hex << c.ax;
    EXPECT_EQ(r.dx, c.want_dx) << std::hex << c.ax;
  }
  // The time of day offers a frame and runs the controller's tick first.
  const uint32_t flushes = w16_flush_request_count, ticks = present_.ticks;
  call(0x2C00);
  EXPECT_EQ(w16_flush_request_count, flushes + 1);
  EXPECT_EQ(present_.ticks, ticks + 1);
}

TEST_F(W16Dos, BiosTimeOfDayInTicks) {
  // CX:DX is the number of ticks since midnight, rounded down. Noon is 786,520 = 12 * 65,536 + 88,
  // so CX is 0x000C and DX 0x0058; one second is 18.2 ticks and gives 18.
  struct Case {
    uint8_t hour, minute, second, hundredths;
    uint16_t cx, dx;
  } const cases[] = {
      {12, 0, 0, 0, 0x000C, 0x0058},  // 786,520
      {0, 0, 0, 0, 0, 0},
      {23, 59, 59, 99, 0x0018, 0x00AF},  // 1,573,039
      {0, 0, 1, 0, 0, 18},
  };
  for (const Case& c : cases) {
    host_.local_time = HostLocalTime{2026, 1, 1, 4, c.hour, c.minute, c.second, c.hundredths};
    DosRegs r{};
    // AH 0 reads the clock. AL goes in as FF to show that the service sets it to 0, which means
    // midnight has not passed since the last read.
    r.ax = 0x00FF;
    r.carry = 1;
    dos_int1a(&r);
    EXPECT_EQ(r.ax, 0x0000);
    EXPECT_EQ(r.cx, c.cx);
    EXPECT_EQ(r.dx, c.dx);
    EXPECT_EQ(r.carry, 1);  // not touched
  }
}

TEST_F(W16Dos, UnofferedServicesStopTheProgramAndExitEndsIt) {
  // A service that is not offered raises a machine fault and does not return an error code, so the
  // program cannot go on with a wrong answer.
  CapturedFault f = capture_fault([&] { call(0x4E00, 0, 0, 0x0123); });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.address, 0x14200123u);  // DS:DX of the call
  EXPECT_EQ(f.message, "INT 21h function not emulated");
  EXPECT_EQ(f.exit_code, 3);
  for (uint16_t ax : {0x0D00, 0x4D00, 0x0100}) EXPECT_EQ(capture_fault([&] { call(ax); }).kind, 8);

  f = capture_fault([&] {
    DosRegs r{};
    r.ax = 0x0100;
    dos_int1a(&r);
  });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.message, "INT 1Ah service not emulated");

  try {
    // Function 4Ch ends the program with AL as its exit code. The host double throws in place of
    // ending the process, so reaching the next line means that the call returned.
    call(0x4C07);
    ADD_FAILURE() << "INT 21h 4Ch returned";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 7);
  }
}

TEST_F(W16Dos, BadBufferAddressesFaultThroughTheMachine) {
  files_.put("DATA.BIN", pattern(64));
  const uint16_t h = open("DATA.BIN", 0);
  // Handle and file are good here, so the fault comes from the buffer at selector 0. The second
  // call faults earlier, while the path is being read.
  CapturedFault f = capture_fault([&] { call(0x3F00, h, 16, 0, 0); });
  EXPECT_EQ(f.kind, 2);
  f = capture_fault([&] {
    DosRegs r{};
    r.ax = 0x3D00;
    r.ds = 0x7FF0;  // never defined
    dos_int21(&r);
  });
  EXPECT_EQ(f.kind, 3);
}

// The machine's INT 21h reaches these services once w16 has installed its routines.
TEST_F(W16Dos, MachineInt21AnswersThroughDosAndWritesBackAllButDs) {
  w16_install_routines();
  vm_regs.ax = 0x3000;  // DOS version
  vm_regs.bx = 0x1111;
  vm_regs.cx = 0x2222;
  vm_regs.si = 0x3333;
  // The argument of vm_int21 is the data selector for the call. The register holds a different
  // value, to show that it is neither used for the call nor overwritten by it.
  vm_regs.ds = 0x4444;
  EXPECT_EQ(vm_int21(0x1420), 0);
  EXPECT_EQ(vm_regs.ax, 0x0005);
  EXPECT_EQ(vm_regs.bx, 0xFF00);
  EXPECT_EQ(vm_regs.cx, 0x0000);
  EXPECT_EQ(vm_regs.si, 0x3333);
  EXPECT_EQ(vm_regs.ds, 0x4444);

  vm_regs.ax = 0x4E00;  // find first: not offered
  vm_regs.dx = 0x0040;
  CapturedFault f = capture_fault([] { vm_int21(0x1420); });
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  // The selector comes from the argument, 0x1420, and the offset from DX.
  EXPECT_EQ(f.address, 0x14200040u);
  EXPECT_EQ(f.message, "INT 21h function not emulated");
}
