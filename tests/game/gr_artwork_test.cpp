// The 16-colour artwork conversion and the converted-picture cache on the machine and w16, with
// g_is16ColorDisplay set by hand (w16 has no 16-colour screen): cache files written and read back
// through the DOS layer, damaged files that read as absent, the disk-space limits set in the DOS
// layer, the questions answered as a player would (a key into the shown box), the conversion run
// under dialog 666 with its cancel, full disk and progress bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>
#include <vector>

#include "game/gr/gr_artwork.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/kernel/w16_dos.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A full run enters PreconvertPicture this many times, while the progress bar is given 330 as its
// total, so the last step's done value is one above the total.
constexpr uint32_t kPictureCount = 331;

// Calls of the conversion's routines, counted at their entry; a cancel can be pressed on entering
// the n-th PreconvertPicture.
struct Seen {
  // The counters are raised before they are compared, so they start at 1 and a cancel_at or
  // repaint_at of 0 never matches.
  uint32_t preconverts = 0, bars = 0, cancel_at = 0;
  std::vector<uint16_t> bar_done;  // DrawConversionProgressBar's done argument in order
  std::vector<uint16_t> bar_total;  // and its total
  // On entering the repaint_at-th PreconvertPicture the bar's frame is wiped and the dialog made
  // to need painting; on entering the bar of that step its frame's top edge is read.
  uint32_t repaint_at = 0;
  FarPtr rect_area = 0;
  // Starts as a value whose low 24 bits are not black, so the repaint test also fails if the pixel
  // is never read.
  uint32_t frame_top = 0xFFFFFFFF;
};
// Global because the hook is a plain function without a context argument. SetUp resets it, and a
// test that converts more than once must reset it before each run.
Seen g_seen;

// Runs before the body of the hooked routine, so what it changes is already in place when that
// routine starts. The dialog pointer can still be null here; otherwise it points to a port with
// the window handle at offset 0 and the device context at offset 2.
int32_t on_entry(uint16_t index, uint8_t, const FunctionRecord* record, uint32_t, uint16_t bp, uint16_t) {
  const FarPtr dialog = gg_read32(gg::g_artConversionDialog);
  const uint16_t dc = dialog != 0 ? static_cast<uint16_t>(vm_read16(vm_far_add(dialog, 2))) : 0;
  if (record == VM_FN(PreconvertPicture)) {
    // Stands in for the player's cancel: the conversion finds this result in the global as if the
    // dialog had set it.
    if (++g_seen.preconverts == g_seen.cancel_at) gg_set_word(gg::g_dialogResult, 0xFFFF);
    if (g_seen.preconverts == g_seen.repaint_at) {
      // The wiped area contains (150, 50), the pixel read later. Once it is white, only a new
      // drawing of the frame can make it black again.
      SetRect(g_seen.rect_area, 40, 40, 260, 90);
      FillRect(dc, g_seen.rect_area, GetStockObject(0));  // white
      // A null rectangle marks the whole window, so the dialog gets a paint request the next time
      // its messages are pumped.
      InvalidateRect(static_cast<uint16_t>(vm_read16(dialog)), 0, 0);
    }
  } else if (record == VM_FN(DrawConversionProgressBar)) {
    // Each picture that runs through enters PreconvertPicture and then the bar, so equal counts
    // mean the same step as the wipe above.
    if (++g_seen.bars == g_seen.repaint_at) g_seen.frame_top = GetPixel(dc, 150, 50);
    // Arguments above the far return address: dialog, bar, total, done, brush.
    g_seen.bar_total.push_back(static_cast<uint16_t>(vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6 + 8)))));
    // bp + 6 skips the saved BP (2 bytes) and the far return address (4). The two far pointers
    // take the next 8 and the total 2, which puts done at 10.
    g_seen.bar_done.push_back(static_cast<uint16_t>(vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6 + 10)))));
  }
  return 0;
}

class GrArtworkTest : public ShellDialogTest {
 protected:
  // Puts the globals that the game's start would have filled into a known state, then hooks the
  // two routines. The base fixture comes first because the machine's memory is written here.
  void SetUp() override {
    ShellDialogTest::SetUp();
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    // The game started in C:\QOR, the DOS layer's current folder.
    gg_set_word(gg::g_startupDrive, 3);
    // Seven bytes: six characters and the terminating zero, which the DOS layer needs to find the
    // end of the path.
    vm_write_bytes(gg_addr(gg::g_startupDir), "C:\\QOR", 7);
    gg_set_word(gg::g_is16ColorDisplay, 1);
    gg_set_word(gg::g_dialogResult, 0);
    gg_set_word(gg::g_artConversionDiskFull, 0);
    gg_set_word(gg::g_artConversionCancelled, 0);
    ASSERT_EQ(probe_add_listener(ProbeListener{&GrArtworkTest::answer_box, nullptr, this}), 0);
    g_seen = Seen{};
    const uint32_t keys[] = {VM_FN(PreconvertPicture)->address, VM_FN(DrawConversionProgressBar)->address};
    const uint8_t flags[] = {kVmHookOnEntry, kVmHookOnEntry};
    ASSERT_EQ(vm_set_call_hooks(keys, flags, 2, on_entry), 0);
  }
  // Takes back the hooks and the display flag before the base fixture goes, so that neither
  // outlasts the test that set them.
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    gg_set_word(gg::g_is16ColorDisplay, 0);
    ShellDialogTest::TearDown();
  }

  // A shown message box gets the next answer as the player's key: 'Y', 'N', or Escape for Cancel.
  static void answer_box(void* context, const WindowEvent& event) {
    // The listener is a static function, so the fixture arrives as the context registered in
    // SetUp. It hears other window events too; anything but a message box being shown is passed
    // over without using up an answer.
    auto* self = static_cast<GrArtworkTest*>(context);
    W16MsgBoxInfo info{};
    if (event.kind != kWinEvShown || w16_msgbox_info(event.handle, &info) == 0) return;
    ++self->questions_;
    // A question nobody expected is answered No, so it shows as a wrong answer, not a hang.
    const char answer = self->answers_.empty() ? 'N' : self->answers_.front();
    if (!self->answers_.empty()) self->answers_.pop_front();
    // Escape is a key press without a letter and goes in as a key-down message, the letters as
    // characters. Both are posted, not handled at once, so the box takes them from the queue in
    // its own message loop.
    if (answer == 0x1B)
      w16_queue_post(event.handle, kWmKeyDown, kVkEscape, 0, 0, 0);
    else
      w16_queue_post(event.handle, kWmChar, static_cast<uint8_t>(answer), 0, 0, 0);
  }

  // The 8 bytes that open a cache file: width, height and the length of the coded data, low byte
  // first. A width of 320 (0x140) becomes 40 01 in hex and a height of 200 becomes C8 00.
  static Bytes header(uint16_t width, uint16_t height, uint32_t length) {
    return {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  }
  // A picture resource of one colour, 6 x 4.
  void give_picture(int16_t id) { reopen_resources({rsc_picture(id, RscPicture{6, 4, {1, 2, 3}, Bytes(24, 0)})}); }

  // Gives the handle of a new global block, which the caller must free, or 0 when the picture
  // counts as absent. Width and height are left at header_out.
  uint16_t read_cache(int16_t id, FarPtr header_out) {
    return static_cast<uint16_t>(call_(ReadConvertedPictureFile, VM_FN(ReadConvertedPictureFile), w(id), Dword{header_out}));
  }
  // The block of pixels stays the caller's: the tests free it after the call.
  void write_cache(int16_t id, uint16_t width, uint16_t height, uint16_t pixels) {
    call_(WriteConvertedPictureFile, VM_FN(WriteConvertedPictureFile), w(id), w(width), w(height), w(pixels));
  }
  void convert() { call_(ConvertArtworkFor16ColorDisplay, VM_FN(ConvertArtworkFor16ColorDisplay)); }

  // Taken from the front, one for each box, so they must be queued in the order the questions
  // come.
  std::deque<char> answers_;
  uint32_t questions_ = 0;
};

TEST_F(GrArtworkTest, APictureOf320By200GoesToItsFileAndComesBackWithThreeSpareBytes) {
  const uint16_t block = GlobalAlloc(0x42, 320 * 200 + 5);
  // 64,005 bytes are asked for and 2,001 steps of 32 make 64,032. The whole block is coded, not
  // just the 64,000 pixels, which is why the size read back below is larger.
  ASSERT_EQ(GlobalSize(block), 64032u) << "the allocator's rounding";
  const FarPtr p = GlobalLock(block);
  Bytes picture(64000);
  // The first 100 pixels of each row are one long run, and after them no pixel equals the one
  // before it, so the coding meets both repeats and literals.
  for (uint32_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i % 320 < 100 ? 7 : i * 31 / 17);
  vm_write_bytes(p, picture.data(), 64000);
  GlobalUnlock(block);
  write_cache(1234, 320, 200, block);
  ASSERT_TRUE(files_.has(cache_name(1234)));
  const Bytes file = files_.contents(cache_name(1234));
  ASSERT_GE(file.size(), 8u);
  // The stored length counts the coded data alone, without the 8 header bytes.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), header(320, 200, static_cast<uint32_t>(file.size() - 8)));
  EXPECT_LT(file.size(), 64000u) << "coded";
  EXPECT_EQ(gg_word(gg::g_artConversionDiskFull), 0);

  const FarPtr got_header = scratch(0xB000);
  const uint16_t back = read_cache(1234, got_header);
  ASSERT_NE(back, 0u);
  // 64,032 + 3 = 64,035, which needs 2,002 steps of 32, or 64,064.
  EXPECT_EQ(GlobalSize(back), 64064u) << "64,032 decoded bytes and 3 more, rounded";
  Bytes pixels(64000);
  vm_read_bytes(GlobalLock(back), pixels.data(), 64000);
  GlobalUnlock(back);
  EXPECT_EQ(pixels, picture);
  // Read as one little-endian value, the width is the low word and the height the high word.
  EXPECT_EQ(vm_read32(got_header), 320u | 200u << 16);
  GlobalFree(back);
  GlobalFree(block);
}

TEST_F(GrArtworkTest, AShortOrDamagedFileReadsAsAbsent) {
  // A byte of 0x80 + n announces n literal bytes, so these 7 coded bytes decode to 6 pixels.
  const Bytes good_data = {0x80 + 6, 1, 2, 3, 4, 5, 6};  // 3 x 2 pixels as literals
  struct Case {
    const char* name;
    Bytes file;
    bool display16;
    bool found;
  };
  auto with = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Each damaged case breaks one thing in the sound file. The length of 600,001 comes twice: with
  // only 7 bytes behind it a short read could also explain the refusal, but with all the bytes
  // present only the length itself can. A 3 x 3 header wants 9 pixels where the data gives 6.
  const Case cases[] = {
      {"a sound file", with(header(3, 2, 7), good_data), true, true},
      {"not a 16-colour display", with(header(3, 2, 7), good_data), false, false},
      {"a header cut short", Bytes{3, 0, 2, 0, 7}, true, false},
      {"the coded data cut short", with(header(3, 2, 7), Bytes(good_data.begin(), good_data.begin() + 5)), true, false},
      {"a length past the work block", with(header(3, 2, 600001), good_data), true, false},
      {"a length past the work block, and the bytes to fill it", with(header(3, 2, 600001), Bytes(600001, 1)), true,
       false},
      {"fewer pixels than the picture has", with(header(3, 3, 7), good_data), true, false},
  };
  for (const Case& c : cases) {
    files_.put(cache_name(77), c.file);
    gg_set_word(gg::g_is16ColorDisplay, c.display16 ? 1 : 0);
    const uint32_t blocks = live_blocks();
    const uint16_t block = read_cache(77, scratch(0xB000));
    EXPECT_EQ(block != 0, c.found) << c.name;
    // A successful read leaves just the returned block allocated and a refused one leaves nothing,
    // so work blocks must be freed on every way out that the cases take.
    EXPECT_EQ(live_blocks(), blocks + (c.found ? 1 : 0)) << c.name;
    if (block != 0) {
      Bytes pixels(6);
      vm_read_bytes(GlobalLock(block), pixels.data(), 6);
      EXPECT_EQ(pixels, Bytes({1, 2, 3, 4, 5, 6})) << c.name;
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
  // The display flag is on, so the 0 below comes from the missing file and not from the display
  // check.
  gg_set_word(gg::g_is16ColorDisplay, 1);
  EXPECT_EQ(read_cache(78, scratch(0xB000)), 0u) << "no file";
}

TEST_F(GrArtworkTest, TheBlockReadBackHoldsTheDecodedBytesAndThreeMore) {
  // Blocks come in steps of 32 bytes: 29 decoded bytes and three more fill one, 30 need two.
  for (const auto& [decoded, size] : {std::pair<uint8_t, uint32_t>{29, 32}, {30, 64}}) {
    // The coded length is one more than the pixels, for the count byte in front of the literals.
    Bytes file = header(decoded, 1, decoded + 1u);
    file.push_back(static_cast<uint8_t>(0x80 + decoded));
    for (uint8_t i = 0; i < decoded; ++i) file.push_back(static_cast<uint8_t>(i + 1));
    files_.put(cache_name(79), file);
    const uint16_t block = read_cache(79, scratch(0xB000));
    ASSERT_NE(block, 0u) << int{decoded};
    EXPECT_EQ(GlobalSize(block), size) << int{decoded};
    // The literals run from 1 up to the count, so the last decoded byte equals the count and shows
    // that nothing was cut off.
    EXPECT_EQ(vm_read8(vm_far_add(GlobalLock(block), decoded - 1u)), decoded) << int{decoded};
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

TEST_F(GrArtworkTest, APictureIsStoredOnlyWithAMillionBytesToSpareBeyondIt) {
  const uint16_t block = GlobalAlloc(0x42, 20);
  // The space needed is reckoned from this block size of 32, not from the 16 pixels or the 20
  // bytes asked for: 1,000,032 free bytes are enough, one fewer is not.
  ASSERT_EQ(GlobalSize(block), 32u);
  w16_dos_set_disk_free(24391, 41, 1);  // 1,000,031 bytes
  write_cache(90, 4, 4, block);
  EXPECT_FALSE(files_.has(cache_name(90)));
  EXPECT_EQ(gg_word(gg::g_artConversionDiskFull), 1);
  w16_dos_set_disk_free(31251, 32, 1);  // 1,000,032 bytes
  // The disk-full flag is still 1 from the refused picture, yet this one is stored: the writer
  // looks at the space, not at the flag.
  write_cache(91, 4, 4, block);
  EXPECT_TRUE(files_.has(cache_name(91)));
  EXPECT_EQ(gg_word(gg::g_artConversionDiskFull), 1) << "never reset during the run";
  GlobalFree(block);
}

TEST_F(GrArtworkTest, TheDiskSpaceQuestionComesBelowNineMillionBytes) {
  std::string question;
  for (const char* piece : GameRules::kDiskSpaceQuestion) question += piece;
  struct Case {
    uint16_t clusters, sectors;
    std::deque<char> answers;
    uint32_t questions, result;
  };
  // 3000 x 3000 is exactly 9,000,000 and passes unasked; 2999 x 3001 is 8,999,999, the largest
  // amount that brings the question.
  const Case cases[] = {{3000, 3000, {}, 0, 1}, {2999, 3001, {'Y'}, 1, 1}, {2999, 3001, {'N'}, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clusters * c.sectors);
    w16_dos_set_disk_free(c.clusters, c.sectors, 1);
    answers_ = c.answers;
    questions_ = 0;
    // The routine's answer is 16 bits wide, so the upper half of the returned value is masked off.
    const uint32_t result =
        call_(ConfirmDiskSpaceForArtworkConversion, VM_FN(ConfirmDiskSpaceForArtworkConversion)) & 0xFFFF;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(questions_, c.questions);
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), question) << "built whether asked or not";
  }
}

TEST_F(GrArtworkTest, NoQuestionWithoutASixteenColourDisplayOrWithTheMarkerAndNothingOnNo) {
  give_picture(201);
  gg_set_word(gg::g_is16ColorDisplay, 0);
  convert();
  EXPECT_EQ(questions_, 0u);
  gg_set_word(gg::g_is16ColorDisplay, 1);
  // The marker's presence is what counts; it is empty here.
  files_.put("QOR16.OK", {});
  convert();
  EXPECT_EQ(questions_, 0u) << "the marker file";
  files_.drop("QOR16.OK");
  // Until now any box would have been counted even with no answer queued, so the zeros above do
  // mean that none was shown.
  answers_ = {'N'};
  convert();
  EXPECT_EQ(questions_, 1u);
  EXPECT_EQ(g_seen.preconverts, 0u);
  EXPECT_FALSE(files_.has(cache_name(201)));
}

TEST_F(GrArtworkTest, TheConversionReadsEveryPictureUnderItsDialogAndFillsTheBar) {
  // This is the only picture in the resources. The other ids find nothing to convert but still
  // count as steps of the bar.
  give_picture(201);
  answers_ = {'Y'};
  convert();
  EXPECT_EQ(questions_, 1u) << "enough disk space: one question";
  EXPECT_EQ(g_seen.preconverts, kPictureCount);
  EXPECT_EQ(g_seen.bars, kPictureCount);
  EXPECT_EQ(g_seen.bar_done.back(), kPictureCount);
  EXPECT_EQ(g_seen.bar_total, std::vector<uint16_t>(kPictureCount, 330)) << "one less than the pictures";
  EXPECT_TRUE(files_.has(cache_name(201)));
  EXPECT_FALSE(files_.has(cache_name(202))) << "an id without a picture makes no file";
  EXPECT_EQ(gg_word(gg::g_artConversionDialogActive), 0);
  EXPECT_EQ(gg_read32(gg::g_artConversionDialog), 0u);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << "the dialog is closed";
}

TEST_F(GrArtworkTest, ThePumpFramesTheBarAgainWhenTheDialogIsPainted) {
  give_picture(201);
  // The wipe happens as the third picture starts and the pixel is read as the third bar starts, so
  // the repaint has to happen between the two, while the conversion runs.
  g_seen.repaint_at = 3;
  g_seen.rect_area = scratch(0xB300);
  answers_ = {'Y'};
  convert();
  EXPECT_EQ(g_seen.bars, kPictureCount);
  EXPECT_EQ(g_seen.frame_top & 0xFFFFFFu, 0u) << "the frame is black again before the next bar";
}

TEST_F(GrArtworkTest, TheCacheLivesInTheStartUpFolder) {
  const Bytes file = {3, 0, 2, 0, 7, 0, 0, 0, 0x80 + 6, 1, 2, 3, 4, 5, 6};
  const FarPtr root = scratch(0xB400);
  vm_write_bytes(root, "C:\\", 4);
  // Read from another folder: the start-up folder is made current first.
  files_.put(cache_name(77), file);
  ASSERT_EQ(rt_call_caller_pops(rt16::chdir, 0x10080000, root), 0u);
  ASSERT_EQ(w16_dos_root_current(), 1);
  const uint16_t block = read_cache(77, scratch(0xB000));
  EXPECT_NE(block, 0u) << "found in C:\\QOR";
  // The reader leaves the start-up folder current and does not go back to the root.
  EXPECT_EQ(w16_dos_root_current(), 0);
  GlobalFree(block);
  // A start-up folder that cannot be made current: the file is created, nothing is written to it.
  vm_write_bytes(gg_addr(gg::g_startupDir), "C:\\NONE", 8);
  // A sound 3 x 2 picture with a real block, so the folder is the one thing that can stop the data
  // from being written.
  const uint16_t pixels = GlobalAlloc(0x42, 12);
  write_cache(92, 3, 2, pixels);
  EXPECT_TRUE(files_.has(cache_name(92)));
  EXPECT_TRUE(files_.contents(cache_name(92)).empty());
  GlobalFree(pixels);
}

TEST_F(GrArtworkTest, ACancelOrAFullDiskStopsTheRunAndResetsTheFlags) {
  give_picture(201);
  struct Case {
    const char* name;
    uint32_t cancel_at;  // 0: none
    bool full_disk;
    uint32_t bars;
  };
  // Picture 201 is the second one entered, so a cancel at 1 ends the run before any bar and a
  // cancel at 2 after one. On the full disk, 1000 x 1000 bytes fall short of a million plus the
  // picture.
  const Case cases[] = {
      {"cancel seen between pictures", 1, false, 0},
      {"cancel while picture 201 is dithered", 2, false, 1},
      {"no room for picture 201", 0, true, 1},
  };
  for (const Case& c : cases) {
    files_.drop(cache_name(201));
    // Both globals can carry over from the case before: the hook sets the cancel result, and a run
    // does not clear the disk-full flag.
    gg_set_word(gg::g_dialogResult, 0);
    gg_set_word(gg::g_artConversionDiskFull, 0);
    w16_dos_set_disk_free(c.full_disk ? 1000 : 3000, c.full_disk ? 1000 : 3000, 1);
    g_seen = Seen{};
    g_seen.cancel_at = c.cancel_at;
    // The full disk lies under nine million bytes and so brings two questions, the other cases
    // one. A spare answer is replaced when the next case fills the queue.
    answers_ = {'Y', 'Y'};
    convert();
    // The picture that ends the run was entered but gets no bar, hence one more entry than bars.
    EXPECT_EQ(g_seen.preconverts, c.bars + 1) << c.name;
    EXPECT_EQ(g_seen.bars, c.bars) << c.name;
    EXPECT_FALSE(files_.has(cache_name(201))) << c.name;
    EXPECT_EQ(gg_word(gg::g_artConversionCancelled), 0) << c.name;
    EXPECT_EQ(gg_word(gg::g_artConversionDialogActive), 0) << c.name;
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << c.name;
    EXPECT_EQ(gg_word(gg::g_artConversionDiskFull), c.full_disk ? 1 : 0) << c.name;
  }
}

TEST_F(GrArtworkTest, AfterKPicturesTheBarReachesKTimes198Over330) {
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, CreateBitmap(300, 100, 1, 8, 0));
  const FarPtr port = scratch(0xB000), bar = scratch(0xB100), whole = scratch(0xB200);
  // A minimal port: no window at offset 0 and the device context at offset 2, the same places
  // on_entry reads.
  vm_write16(port, 0);
  vm_write16(vm_far_add(port, 2), dc);
  // 198 pixels wide, from 51 up to but not including 249; the last row filled is 78.
  SetRect(bar, 51, 51, 249, 79);
  const uint16_t brush = CreateSolidBrush(0x00FF0000);
  for (const uint16_t k : {1, 2, 165, 329, 330}) {
    SCOPED_TRACE(k);
    SetRect(whole, 0, 0, 300, 100);
    FillRect(dc, whole, GetStockObject(4));  // black
    call_(DrawConversionProgressBar, VM_FN(DrawConversionProgressBar), Dword{port}, Dword{bar}, w(330), w(k),
          w(brush));
    // Worked in int and rounded down: k = 1 gives 0 pixels, 2 gives 1, 165 gives 99, 329 gives 197
    // and 330 the full 198. At 329 the product is 65,142, too large for a signed 16-bit value.
    const int16_t right = static_cast<int16_t>(51 + k * 198 / 330);
    // Black is taken from a pixel far outside the bar, so the comparisons hold whatever value the
    // bitmap's colours give for it.
    const uint32_t black = GetPixel(dc, 10, 10);
    EXPECT_EQ(GetPixel(dc, 51, 51) != black, right > 51) << "one picture is less than a pixel";
    if (right > 51) {
      // The last filled column and row. Together with the three checks below it pins the edges:
      // nothing at the right end, under row 78 or left of column 51.
      EXPECT_NE(GetPixel(dc, right - 1, 78), black);
    }
    EXPECT_EQ(GetPixel(dc, right, 60), black);
    EXPECT_EQ(GetPixel(dc, 60, 79), black);
    EXPECT_EQ(GetPixel(dc, 50, 60), black);
  }
}

}  // namespace
