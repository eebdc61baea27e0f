// The FileSpec routines over the files in memory, one table: the name's length, a failed open that
// writes no handle, a create, reads and writes in 32 KiB pieces across a 64 KiB tile, a short
// file, the total's 0:0, the length that keeps the position, and the delete that deletes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine/runtime/rt_io.h"
#include "world_saves_fixture.h"

namespace {

// The runtime's read and write calls: the count asked and the count they gave.
struct Piece {
  // The second count is smaller than the first where the file ends, as in {32768, 20000}.
  uint16_t asked, got;
  // Lets whole lists of pieces be compared with EXPECT_EQ.
  bool operator==(const Piece&) const = default;
};
// A global, because the hook is a plain function that is given no context.
std::vector<Piece> g_pieces;
// Carries the count from the entry event to the leave event of the same call; one variable is
// enough while the recorded function does not call itself.
uint16_t g_asked = 0;
int32_t record_piece(uint16_t, uint8_t event, const FunctionRecord*, uint32_t, uint16_t bp, uint16_t) {
  // The saved bp and the far return address take 6 bytes, the file handle 2 and the far buffer
  // pointer 4, which puts the count at bp + 12. The read and write calls share this layout.
  if (event == kVmHookEventEntry) g_asked = static_cast<uint16_t>(vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 12))));
  // On leaving, AX holds the 16-bit return value, the number of bytes transferred.
  if (event == kVmHookEventLeave) g_pieces.push_back(Piece{g_asked, vm_regs.ax});
  return 0;
}

class FileSpecTest : public SavesTest {
 protected:
  // Hooks one function at entry and leave and empties the list, so it belongs right before the
  // routine whose pieces are wanted.
  static void record_pieces(const FunctionRecord* record) {
    g_pieces.clear();
    const uint32_t key = record->address;
    const uint8_t flags = kVmHookOnEntry | kVmHookOnLeave;
    ASSERT_EQ(vm_set_call_hooks(&key, &flags, 1, record_piece), 0);
  }
  static Bytes counting(uint32_t n) {
    Bytes b(n);
    // The term i / 251 keeps the pattern from repeating every 256 bytes. Byte 0 is 0 but byte
    // 32768 is 130, so a piece put at the wrong 32 KiB offset shows up in the comparison.
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
  }
  // A global block of n bytes (at the start of a 64 KiB tile, as the game's blocks are).
  FarPtr huge_block(uint32_t n) {
    // 0x42 asks for a movable block filled with zeros, which has to be locked to obtain its
    // address. Only one handle is kept, so a case can hold one block at a time.
    block_ = GlobalAlloc(0x42, n);
    EXPECT_NE(block_, 0u);
    return GlobalLock(block_);
  }
  static Bytes read_huge(FarPtr p, uint32_t n) {
    Bytes b(n);
    // A far offset has 16 bits and would wrap at 64 KiB; vm_huge_add carries over, so byte 65536
    // is read from the next tile.
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(p, i)));
    return b;
  }
  uint32_t open(FarPtr s, uint16_t flags, FarPtr handle) {
    return call_(OpenFileSpec, VM_FN(OpenFileSpec), Dword{s}, Word{flags}, Dword{handle});
  }
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    // Frees only what is still held: the loop over the cases sets block_ to 0 after freeing, which
    // prevents a second free here.
    if (block_ != 0) GlobalFree(block_);
    SavesTest::TearDown();
  }
  uint16_t block_ = 0;
};

TEST_F(FileSpecTest, TheRoutinesCase) {
  // Both results lie beyond the text at kTextArea + 0x200, which has 0x100 bytes before it would
  // reach the handle.
  const FarPtr handle = vm_far(kVmDataSelector, kTextArea + 0x300);
  const FarPtr total = vm_far(kVmDataSelector, kTextArea + 0x310);
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"a 12-character name",
       [&] {
         const FarPtr s = spec("");
         const FarPtr name = put_text(kTextArea + 0x200, "GAME0001.SAV");
         EXPECT_EQ(call_(MakeFileSpec, VM_FN(MakeFileSpec), Dword{name}, Dword{s}), 0u);
         // The terminator is not counted: 8 letters and digits, the dot and 3 more make 12.
         EXPECT_EQ(vm_read16(vm_far_add(s, file_spec::kPathLength)), 12u);
         EXPECT_EQ(read_text(vm_far_add(s, file_spec::kPath)), "GAME0001.SAV");
       }},
      {"0x8004 on a missing file",
       [&] {
         const FarPtr s = spec("C:\\QOR\\MISSING.SAV");
         // A marker that shows whether a failed open touches the caller's word.
         vm_write16(handle, 0x1234);
         EXPECT_EQ(open(s, kFileSpecReadWrite, handle), 1u);
         EXPECT_EQ(vm_read16(handle), 0x1234u);
         // A spec's first word is its file handle; the failed open leaves that alone as well.
         EXPECT_EQ(vm_read16(s), 0xBEEFu);
         EXPECT_FALSE(files_.has("MISSING.SAV"));
       }},
      {"0x8102 creates",
       [&] {
         const FarPtr s = spec("C:\\QOR\\NEW.SAV");
         EXPECT_EQ(open(s, kFileSpecWriteCreate, handle), 0u);
         // A successful open stores the handle twice, in the caller's word and in the spec, where
         // the later calls find it.
         EXPECT_EQ(vm_read16(handle), vm_read16(s));
         EXPECT_TRUE(files_.has("NEW.SAV"));
         EXPECT_EQ(call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s}), 0u);
         EXPECT_EQ(files_left_open(), 0);
       }},
      {"100,000 bytes read in four pieces across a tile",
       [&] {
         // The file is longer than the read, so the count ends the loop and not the end of the
         // file.
         files_.put("LONG.SAV", counting(120000));
         const FarPtr s = spec("C:\\QOR\\LONG.SAV");
         ASSERT_EQ(open(s, kFileSpecReadOnly, handle), 0u);
         const FarPtr to = huge_block(140000);
         record_pieces(VM_FN(read));
         EXPECT_EQ(call_(ReadFileSpec, VM_FN(ReadFileSpec), Dword{s}, Dword{100000}, Dword{to}, Dword{total}), 0u);
         // 3 * 32768 = 98304 leaves 1696 for the last piece. The first two pieces fill 65536 bytes
         // exactly, so the third begins in the next tile.
         EXPECT_EQ(g_pieces, (std::vector<Piece>{{32768, 32768}, {32768, 32768}, {32768, 32768}, {1696, 1696}}));
         EXPECT_EQ(vm_read32(total), 100000u);
         const Bytes want = counting(120000);
         EXPECT_EQ(read_huge(to, 100000), Bytes(want.begin(), want.begin() + 100000));
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
       }},
      {"107,194 asked of a 20,000-byte file",
       [&] {
         files_.put("SHORT.SAV", counting(20000));
         const FarPtr s = spec("C:\\QOR\\SHORT.SAV");
         ASSERT_EQ(open(s, kFileSpecReadOnly, handle), 0u);
         const FarPtr to = huge_block(kSaveImageBytes);
         record_pieces(VM_FN(read));
         EXPECT_EQ(call_(ReadFileSpec, VM_FN(ReadFileSpec), Dword{s}, Dword{kSaveImageBytes}, Dword{to}, Dword{total}),
                   0u);
         // A short piece does not end the loop; the following read that gives 0 does. The answer
         // is still 0, so a caller learns of a short file only from the total.
         EXPECT_EQ(g_pieces, (std::vector<Piece>{{32768, 20000}, {32768, 0}}));
         EXPECT_EQ(vm_read32(total), 20000u);
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
       }},
      {"40,000 bytes written as 32,768 and 7,232",
       [&] {
         const FarPtr s = spec("C:\\QOR\\OUT.SAV");
         ASSERT_EQ(open(s, kFileSpecWriteCreate, handle), 0u);
         const FarPtr from = huge_block(40000);
         const Bytes data = counting(40000);
         for (uint32_t i = 0; i < data.size(); ++i) vm_write8(vm_huge_add(from, i), data[i]);
         record_pieces(VM_FN(__write));
         EXPECT_EQ(call_(WriteFileSpec, VM_FN(WriteFileSpec), Dword{s}, Dword{40000}, Dword{from}, Dword{total}), 0u);
         // 40000 - 32768 = 7232.
         EXPECT_EQ(g_pieces, (std::vector<Piece>{{32768, 32768}, {7232, 7232}}));
         EXPECT_EQ(vm_read32(total), 40000u);
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
         EXPECT_EQ(files_.contents("OUT.SAV"), data);
       }},
      {"a total of 0:0 is not written, a full disk answers 1",
       [&] {
         const FarPtr s = spec("C:\\QOR\\OUT.SAV");
         ASSERT_EQ(open(s, kFileSpecWriteCreate, handle), 0u);
         const FarPtr from = put_text(kTextArea + 0x200, std::string(81, 'x'));
         vm_write32(total, 0xCAFEF00D);
         EXPECT_EQ(call_(WriteFileSpec, VM_FN(WriteFileSpec), Dword{s}, Dword{81}, Dword{from}, Dword{0}), 0u);
         EXPECT_EQ(vm_read32(total), 0xCAFEF00Du);
         // With a cap of 0 the write takes no bytes, as on a full disk, and fewer bytes than asked
         // count as a failure. -1 lifts the cap.
         files_.short_write_cap = 0;
         EXPECT_EQ(call_(WriteFileSpec, VM_FN(WriteFileSpec), Dword{s}, Dword{81}, Dword{from}, Dword{total}), 1u);
         files_.short_write_cap = -1;
         // Now the write itself fails, and the total keeps its marker.
         files_.fail_writes_from = 0;
         vm_write32(total, 0xCAFEF00D);
         EXPECT_EQ(call_(WriteFileSpec, VM_FN(WriteFileSpec), Dword{s}, Dword{81}, Dword{from}, Dword{total}), 1u);
         EXPECT_EQ(vm_read32(total), 0xCAFEF00Du);
         // The switches belong to the fixture that all cases share, so they are put back for the
         // next case.
         files_.fail_writes_from = -1;
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
       }},
      {"the length keeps the position",
       [&] {
         files_.put("LONG.SAV", counting(70000));
         const FarPtr s = spec("C:\\QOR\\LONG.SAV");
         ASSERT_EQ(open(s, kFileSpecReadOnly, handle), 0u);
         const FarPtr to = put_text(kTextArea + 0x200, "");
         // Moves the position to 5, which the length query must not disturb.
         ASSERT_EQ(call_(ReadFileSpec, VM_FN(ReadFileSpec), Dword{s}, Dword{5}, Dword{to}, Dword{0}), 0u);
         EXPECT_EQ(call_(GetFileSpecEOF, VM_FN(GetFileSpecEOF), Dword{s}, Dword{total}), 0u);
         EXPECT_EQ(vm_read32(total), 70000u);
         ASSERT_EQ(call_(ReadFileSpec, VM_FN(ReadFileSpec), Dword{s}, Dword{1}, Dword{to}, Dword{0}), 0u);
         // The next byte is number 5, value 5 * 7 = 35; a position left at the start or the end
         // would not give it.
         EXPECT_EQ(vm_read8(to), counting(6)[5]);
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
       }},
      {"the delete deletes nothing",
       [&] {
         files_.put("KEEP.SAV", counting(10));
         // The answer is 1 although the file exists and stays.
         EXPECT_EQ(call_(DeleteFileSpecStub, VM_FN(DeleteFileSpecStub), Dword{spec("C:\\QOR\\KEEP.SAV")}), 1u);
         EXPECT_TRUE(files_.has("KEEP.SAV"));
       }},
      {"create opens read and write",
       [&] {
         const FarPtr s = spec("C:\\QOR\\HALL.DAT");
         EXPECT_EQ(call_(CreateFileSpec, VM_FN(CreateFileSpec), Dword{s}, Word{0}), 0u);
         // The first word no longer holds its marker, so the new handle was stored in the spec.
         EXPECT_NE(vm_read16(s), 0xBEEFu);
         EXPECT_TRUE(files_.has("HALL.DAT"));
         call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{s});
         files_.fail_opens = true;
         const FarPtr t = spec("C:\\QOR\\HALL2.DAT");
         EXPECT_EQ(call_(CreateFileSpec, VM_FN(CreateFileSpec), Dword{t}, Word{0}), 1u);
         // A failed create leaves the marker in place.
         EXPECT_EQ(vm_read16(t), 0xBEEFu);
         files_.fail_opens = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT that fails inside a case leaves only that case's function, so the hooks and the
    // block are cleared here and not at the end of the cases.
    c.run();
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    if (block_ != 0) GlobalFree(block_);
    block_ = 0;
  }
}

}  // namespace
