// The Open and Save As dialogs: the OPENFILENAME request in a test block, the host's dialog and
// replace question scripted by the in-memory files, and what comes back to the game (path,
// offsets, title, result, CommDlgExtendedError) with the COMMDLG lines in order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/host_files_memory.h"
#include "w16/commdlg/w16_file_dialog.h"
#include "w16/kernel/w16_platform.h"
#include "w16/w16_graphics_fixture.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint8_t kUntouched = 0xCC;  // what the game's buffers hold before the call
// Two kUntouched bytes read back as one 16-bit word, so an offset field that the call left alone
// compares equal to this.
constexpr uint16_t kUntouchedWord = 0xCCCC;

// The game's request; strings that are absent give null pointers.
struct Request {
  uint32_t struct_size = kW16OpenFileNameBytes;
  uint32_t flags = 0;
  std::optional<std::string> title;
  // Set by default, so a chosen name without a '.' gains .SAV unless a test replaces or removes
  // this.
  std::optional<std::string> default_extension = std::string("SAV");
  bool file = true;
  // Only the size the request claims. The real buffer stays 64 bytes, so a test can claim less and
  // still look at the bytes beyond the claim.
  uint32_t max_file = 64;
  bool file_title = false;
  uint32_t max_file_title = 0;
};

// Each save() or open() lays out a new request and stores its pointers in ofn_, file_ and
// file_title_, so the readers below describe the latest call only.
class W16FileDialogTest : public W16GraphicsTest {
 protected:
  void SetUp() override {
    W16GraphicsTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog call runs without
    // this selector.
    ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
    w16_scratch_release(0);
  }

  // The extra byte copies the terminating NUL. An empty string therefore still gets a block and a
  // non-null pointer, which keeps "" distinct from an absent string.
  FarPtr string_block(const std::string& text) {
    const FarPtr p = block(static_cast<uint32_t>(text.size()) + 1);
    vm_write_bytes(p, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
    return p;
  }

  // The 72-byte structure with every field the dialog does not own set to a marker, and the
  // path and title buffers (64 bytes each, whatever the sizes claim) filled with kUntouched.
  FarPtr lay_out(const Request& r) {
    ofn_ = block(kW16OpenFileNameBytes);
    // The marker fill has to come before the field writes below, which would otherwise be
    // overwritten.
    for (uint32_t i = 0; i < kW16OpenFileNameBytes; ++i) vm_write8(vm_far_add(ofn_, i), kUntouched);
    file_ = r.file ? block(64) : 0;
    file_title_ = r.file_title ? block(64) : 0;
    for (uint32_t i = 0; i < 64; ++i) {
      // Either buffer may be absent, and a null pointer must not be written through.
      if (file_ != 0) vm_write8(vm_far_add(file_, i), kUntouched);
      if (file_title_ != 0) vm_write8(vm_far_add(file_title_, i), kUntouched);
    }
    vm_write32(ofn_, r.struct_size);
    vm_write32(vm_far_add(ofn_, kW16OfnFile), file_);
    vm_write32(vm_far_add(ofn_, kW16OfnMaxFile), r.max_file);
    vm_write32(vm_far_add(ofn_, kW16OfnFileTitle), file_title_);
    vm_write32(vm_far_add(ofn_, kW16OfnMaxFileTitle), r.max_file_title);
    // The test is for presence, not for length: an empty title passes a pointer to a NUL, an
    // absent one passes 0.
    vm_write32(vm_far_add(ofn_, kW16OfnTitle), r.title ? string_block(*r.title) : 0);
    vm_write32(vm_far_add(ofn_, kW16OfnFlags), r.flags);
    vm_write32(vm_far_add(ofn_, kW16OfnDefExt), r.default_extension ? string_block(*r.default_extension) : 0);
    return ofn_;
  }

  int16_t save(const Request& r) { return GetSaveFileName(lay_out(r)); }
  int16_t open(const Request& r) { return GetOpenFileName(lay_out(r)); }

  // Needs an earlier save() or open() whose request had a path buffer. The local array is one byte
  // longer than the 64-byte buffer and starts zeroed.
  std::string path() const {
    char text[65] = {};
    vm_read_string(file_, text, sizeof text);
    return text;
  }
  std::string file_title() const {
    char text[65] = {};
    vm_read_string(file_title_, text, sizeof text);
    return text;
  }
  // Reads a 16-bit field of the structure after the call, such as the file and extension offsets.
  uint16_t field16(uint32_t offset) const { return static_cast<uint16_t>(vm_read16(vm_far_add(ofn_, offset))); }

  // The COMMDLG lines logged so far, without their line ends.
  std::vector<std::string> commdlg_lines() const {
    std::vector<std::string> out;
    for (const std::string& piece : host_.debug_outputs) {
      // rfind with position 0 matches only at the start of the piece, so this is a prefix test.
      // The outputs pile up across calls, and tests that compare whole lists clear them first.
      if (piece.rfind("COMMDLG", 0) != 0) continue;
      // Without a line end, find gives npos and substr keeps the whole piece.
      out.push_back(piece.substr(0, piece.find('\n')));
    }
    return out;
  }

  // Dialog answers are used up in order, one for each dialog shown. A nullopt answer cancels, and
  // so does a dialog that finds no answer left.
  HostFilesMemory files_;
  FarPtr ofn_ = 0;
  FarPtr file_ = 0;
  FarPtr file_title_ = 0;
};

TEST_F(W16FileDialogTest, ChosenNamesComeBackAsUpperCasePathsInTheGameDirectory) {
  struct Case {
    const char* chosen;
    std::optional<std::string> default_extension;
    const char* path;
    // Index of the first character after the '.', or of the closing NUL when there is no
    // extension. In C:\QOR\SAVE1.SAV the name starts at 7, the '.' is at 12 and the extension at
    // 13.
    uint16_t extension_at;
  };
  const Case cases[] = {
      {"save1", "SAV", "C:\\QOR\\SAVE1.SAV", 13},
      {"name.", std::nullopt, "C:\\QOR\\NAME", 11},   // no extension: the path length
      {"name.", "SAV", "C:\\QOR\\NAME", 11},          // a '.' keeps the default out
      {"quick", std::nullopt, "C:\\QOR\\QUICK", 12},
      {"quick", "", "C:\\QOR\\QUICK", 12},
      {"a.b", "SAV", "C:\\QOR\\A.B", 9},
      {"abcdefgh.xyz", "SAV", "C:\\QOR\\ABCDEFGH.XYZ", 16},
      {"$%'-_@~`", "sv", "C:\\QOR\\$%'-_@~`.SV", 16},
      {"!(){}^#&.s1", "SAV", "C:\\QOR\\!(){}^#&.S1", 16},
      {"CONS.SAV", "SAV", "C:\\QOR\\CONS.SAV", 12},  // only whole device names are refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    files_.dialog_answers = {std::string(c.chosen)};
    // The records grow with each call, so they are emptied for every case to make the counts below
    // belong to one call.
    files_.dialogs_asked.clear();
    host_.debug_outputs.clear();
    Request r;
    r.default_extension = c.default_extension;
    ASSERT_EQ(save(r), 1);
    EXPECT_EQ(path(), c.path);
    EXPECT_EQ(field16(kW16OfnFileOffset), 7);
    EXPECT_EQ(field16(kW16OfnFileExtension), c.extension_at);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(files_.dialogs_asked.size(), 1u);
    // A chosen file logs two lines, first the outcome and then the indented path.
    EXPECT_EQ(commdlg_lines(), (std::vector<std::string>{"COMMDLG GetSaveFileName: chosen",
                                                          std::string("COMMDLG   ") + c.path}));
  }
}

TEST_F(W16FileDialogTest, TheHostIsAskedWithModeCaptionAndDefaultExtensionOverTheLatestPicture) {
  present_first_frame();
  // Leaves a change on the screen that has not been presented yet, which the call must show before
  // the host's dialog covers it.
  w16_mark_screen_dirty(W16Rect{0, 0, 8, 8});
  const uint32_t frames = present_.frames;
  // A default extension is kept to 7 characters, too long for a name without its own '.'.
  files_.dialog_answers = {std::string("one"), std::nullopt};
  Request r;
  r.title = "Load a game";
  r.default_extension = "ABCDEFGHIJ";
  EXPECT_EQ(open(r), 0);
  // One more frame although the dialog is shown twice: the picture is presented once for the call,
  // not once for each question.
  EXPECT_EQ(present_.frames, frames + 1);
  ASSERT_EQ(files_.dialogs_asked.size(), 2u);
  // The second question must carry the same mode, caption and extension as the first; a refused
  // name changes none of them.
  for (const HostFilesMemory::DialogAsked& asked : files_.dialogs_asked) {
    EXPECT_EQ(asked.mode, 0);
    EXPECT_EQ(asked.caption, "Load a game");
    EXPECT_EQ(asked.default_extension, "ABCDEFG");
  }
  EXPECT_EQ(commdlg_lines(), (std::vector<std::string>{kW16FileDialogBadNameText, "COMMDLG GetOpenFileName: cancelled"}));

  struct Caption {
    std::optional<std::string> title;
    std::string asked;
  };
  // A caption is cut to 127 characters, and a null title and an empty one both reach the host as
  // an empty caption.
  const Caption captions[] = {{std::string(200, 'T'), std::string(127, 'T')}, {std::nullopt, ""}, {"", ""}};
  for (const Caption& c : captions) {
    files_.dialogs_asked.clear();
    files_.dialog_answers = {std::string("two")};
    Request s;
    s.title = c.title;
    s.default_extension = std::nullopt;
    EXPECT_EQ(save(s), 1);
    ASSERT_EQ(files_.dialogs_asked.size(), 1u);
    // The host sees mode 1 for a save and 0 for an open.
    EXPECT_EQ(files_.dialogs_asked[0].mode, 1);
    EXPECT_EQ(files_.dialogs_asked[0].caption, c.asked);
    EXPECT_EQ(files_.dialogs_asked[0].default_extension, "");
  }
}


// Names that break the 8.3 rule or name a DOS device never reach the host's files: the dialog is
// shown again after the log line and the next, good name is taken.
TEST_F(W16FileDialogTest, NamesThatAreNoDosNamesAskAgainAfterTheLogLine) {
  // The second answer has to exist, because the request below sets the must-exist flag.
  files_.put("OK.SAV", {1});
  struct Case {
    const char* chosen;
    const char* default_extension;
  };
  const Case cases[] = {
      {"abcdefghi", "SAV"},   // nine-letter base
      {"save1.save", "SAV"},  // four-letter extension
      {"x", "SAVE"},          // four-letter default extension
      {"", "SAV"},
      {".sav", "SAV"},
      {"a.b.c", "SAV"},       // a second '.'
      {"a b", "SAV"},
      {"a+b", "SAV"},
      {"a*", "SAV"},
      {"a?.sav", "SAV"},
      {"a\\b", "SAV"},
      {"a:b", "SAV"},
      {"\xE9t\xE9", "SAV"},   // outside the DOS name characters
      {"CON.SAV", "SAV"},
      {"con", "SAV"},
      {"NUL", ""},
      {"COM1", ""},
      {"lpt1.txt", "SAV"},
      {"aux.", "SAV"},
      {"prn", "SAV"},
      {"COM9.X", "SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The refused name comes first and the good one second, so each case needs exactly two
    // dialogs.
    files_.dialog_answers = {std::string(c.chosen), std::string("ok.sav")};
    files_.dialogs_asked.clear();
    files_.names_seen.clear();
    host_.debug_outputs.clear();
    Request r;
    // This flag makes the call look the chosen name up, which gives names_seen something to
    // record.
    r.flags = kW16OfnFileMustExist;
    r.default_extension = c.default_extension;
    ASSERT_EQ(open(r), 1);
    EXPECT_EQ(path(), "C:\\QOR\\OK.SAV");
    EXPECT_EQ(files_.dialogs_asked.size(), 2u);
    // Only the good name was looked up, so the name rules are applied before the existence check.
    // The lookup uses the bare name without the directory.
    EXPECT_EQ(files_.names_seen, std::vector<std::string>{"OK.SAV"});
    EXPECT_EQ(commdlg_lines(), (std::vector<std::string>{kW16FileDialogBadNameText, "COMMDLG GetOpenFileName: chosen",
                                                          "COMMDLG   C:\\QOR\\OK.SAV"}));
  }
}

TEST_F(W16FileDialogTest, APathBufferTooSmallGetsTheNeededSizeAndError3003) {
  struct Case {
    bool file;
    uint32_t max_file;
    // The size is a 16-bit word, so it is written only if the buffer claims at least 2 bytes: a
    // max_file of 2 gets it, 1 does not.
    bool size_written;  // the word 18 at the start of the buffer
  };
  // "SAVE12.SAV" makes the 17-character path C:\QOR\SAVE12.SAV.
  const Case cases[] = {{true, 10, true}, {true, 17, true}, {true, 2, true}, {true, 1, false},
                        {true, 0, false}, {false, 64, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_file);
    files_.dialog_answers = {std::string("save12")};
    files_.dialogs_asked.clear();
    Request r;
    r.file = c.file;
    r.max_file = c.max_file;
    r.file_title = true;
    r.max_file_title = 64;
    EXPECT_EQ(save(r), 0);
    EXPECT_EQ(CommDlgExtendedError(), kW16FnErrBufferTooSmall);
    if (c.file) {
      // 18 counts the 17 characters and the NUL, which is why a max_file of 17 still fails.
      EXPECT_EQ(vm_read16(file_), c.size_written ? 18u : kUntouchedWord);
      // The byte after the size word is unchanged, so no part of the path was copied.
      EXPECT_EQ(vm_read8(vm_far_add(file_, 2)), kUntouched);
    }
    // A failed call leaves both offsets and the title alone, even though the title buffer here is
    // large enough.
    EXPECT_EQ(field16(kW16OfnFileOffset), kUntouchedWord);
    EXPECT_EQ(field16(kW16OfnFileExtension), kUntouchedWord);
    EXPECT_EQ(vm_read8(file_title_), kUntouched);
  }
  // Exactly the path and its NUL fits.
  files_.dialog_answers = {std::string("save12")};
  files_.dialogs_asked.clear();
  Request fits;
  fits.max_file = 18;
  EXPECT_EQ(save(fits), 1);
  EXPECT_EQ(path(), "C:\\QOR\\SAVE12.SAV");
  // The NUL is at index 17, so index 18 is the first byte past the claimed size.
  EXPECT_EQ(vm_read8(vm_far_add(file_, 18)), kUntouched);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// Every call starts with the error cleared: a cancel after a failure leaves 0.
TEST_F(W16FileDialogTest, AStructureOfTheWrongSizeFailsWithError1AndACancelClearsIt) {
  // 71 and 73 lie on either side of the right size of 72, so the size must match exactly and a
  // larger structure is refused too.
  for (uint32_t size : {71u, 0u, 73u}) {
    Request r;
    r.struct_size = size;
    EXPECT_EQ(open(r), 0);
    EXPECT_EQ(CommDlgExtendedError(), kW16CdErrStructSize);
    EXPECT_EQ(vm_read8(file_), kUntouched);
  }
  // The size is checked before the host is asked, so none of the three calls showed a dialog.
  EXPECT_TRUE(files_.dialogs_asked.empty());
  // No answers have been scripted yet, so this dialog is cancelled.
  Request cancelled;
  EXPECT_EQ(save(cancelled), 0);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  Request small;
  // C:\QOR\SAVE1.SAV needs 17 bytes with its NUL, so 4 is too small. This leaves an error behind
  // for the next cancel to clear.
  small.max_file = 4;
  files_.dialog_answers = {std::string("save1")};
  files_.dialogs_asked.clear();
  EXPECT_EQ(save(small), 0);
  EXPECT_EQ(CommDlgExtendedError(), kW16FnErrBufferTooSmall);
  files_.dialogs_asked.clear();
  host_.debug_outputs.clear();
  // The failed save used up the only answer, so this call is cancelled without any new script.
  EXPECT_EQ(save(cancelled), 0);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(vm_read8(file_), kUntouched);
  EXPECT_EQ(commdlg_lines(), std::vector<std::string>{"COMMDLG GetSaveFileName: cancelled"});
}

TEST_F(W16FileDialogTest, HookAndTemplateFlagsStopTheProgram) {
  // Each flag stops the program by itself, and the last value shows that another flag beside it
  // makes no difference.
  for (uint32_t flag : {0x20u, 0x40u, 0x80u, 0x1000u | 0x40u}) {
    SCOPED_TRACE(flag);
    Request r;
    r.flags = flag;
    // Laid out outside the capture, so that only the dialog call can raise the fault being
    // checked.
    lay_out(r);
    const CapturedFault f = capture_fault([&] { GetOpenFileName(ofn_); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    EXPECT_EQ(f.message, kW16FileDialogHookText);
  }
  EXPECT_TRUE(files_.dialogs_asked.empty());
}

TEST_F(W16FileDialogTest, AnOpenThatMustFindItsFileAsksAgainForAMissingOne) {
  // Put in the archive only, so the second case shows that a file there satisfies the must-exist
  // check.
  files_.put_archive("DATA.SAV", {1});
  struct Case {
    int32_t mode;
    uint32_t flags;
    const char* first;
    bool asked_again;  // then the second answer, DATA.SAV, is taken
    const char* path;
  };
  const Case cases[] = {
      {0, kW16OfnFileMustExist, "missing", true, "C:\\QOR\\DATA.SAV"},
      {0, kW16OfnFileMustExist, "data", false, "C:\\QOR\\DATA.SAV"},  // the archive counts
      {0, 0, "missing", false, "C:\\QOR\\MISSING.SAV"},
      {1, kW16OfnFileMustExist, "missing", false, "C:\\QOR\\MISSING.SAV"},  // not for a save
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // When the first name is accepted the second answer stays unused; assigning the list afresh
    // drops it before the next case.
    files_.dialog_answers = {std::string(c.first), std::string("data")};
    files_.dialogs_asked.clear();
    host_.debug_outputs.clear();
    Request r;
    r.flags = c.flags;
    ASSERT_EQ(c.mode == 0 ? open(r) : save(r), 1);
    EXPECT_EQ(path(), c.path);
    EXPECT_EQ(files_.dialogs_asked.size(), c.asked_again ? 2u : 1u);
    const std::vector<std::string> lines = commdlg_lines();
    // A chosen file gives two lines, and asking again puts one more in front of them.
    ASSERT_EQ(lines.size(), c.asked_again ? 3u : 2u);
    if (c.asked_again) {
      EXPECT_EQ(lines[0], "COMMDLG GetOpenFileName: the chosen file does not exist; asking again");
    }
  }
}

TEST_F(W16FileDialogTest, ASaveOverAnExistingFileAsksToReplaceAndAsksAgainWhenDeclined) {
  files_.put("SAVE1.SAV", {1});
  files_.put_archive("SAVE2.SAV", {1});
  struct Case {
    int32_t mode;
    uint32_t flags;
    std::vector<std::optional<std::string>> answers;
    // One entry for each replace question: 0 declines and shows the dialog again, 1 accepts. With
    // answers save1, save2, save1 and replies 0, 0, 1, the third dialog ends the call with
    // SAVE1.SAV.
    std::vector<int32_t> replace;
    // The bare names put in the question, in order. SAVE2.SAV exists only in the archive and is
    // still asked about.
    std::vector<std::string> replace_asked;
    size_t dialogs;
    int16_t result;
    const char* path;
  };
  const Case cases[] = {
      {1, kW16OfnOverwritePrompt, {"save1", "new"}, {0}, {"SAVE1.SAV"}, 2, 1, "C:\\QOR\\NEW.SAV"},
      {1, kW16OfnOverwritePrompt, {"save1", "save2", "save1"}, {0, 0, 1}, {"SAVE1.SAV", "SAVE2.SAV", "SAVE1.SAV"}, 3,
       1, "C:\\QOR\\SAVE1.SAV"},
      {1, kW16OfnOverwritePrompt, {"save1", std::nullopt}, {0}, {"SAVE1.SAV"}, 2, 0, ""},
      {1, kW16OfnOverwritePrompt, {"new"}, {}, {}, 1, 1, "C:\\QOR\\NEW.SAV"},
      {1, 0, {"save1"}, {}, {}, 1, 1, "C:\\QOR\\SAVE1.SAV"},
      {0, kW16OfnOverwritePrompt, {"save1"}, {}, {}, 1, 1, "C:\\QOR\\SAVE1.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    files_.dialog_answers = c.answers;
    files_.replace_answers = c.replace;
    files_.dialogs_asked.clear();
    files_.replace_asked.clear();
    host_.debug_outputs.clear();
    Request r;
    r.flags = c.flags;
    ASSERT_EQ(c.mode == 0 ? open(r) : save(r), c.result);
    EXPECT_EQ(files_.replace_asked, c.replace_asked);
    EXPECT_EQ(files_.dialogs_asked.size(), c.dialogs);
    // After a cancel the buffer holds no path to compare.
    if (c.result == 1) {
      EXPECT_EQ(path(), c.path);
    }
    // A declined replace asks again without a line of its own.
    EXPECT_EQ(commdlg_lines().size(), c.result == 1 ? 2u : 1u);
  }
}

TEST_F(W16FileDialogTest, TheFileTitleIsWrittenOnlyWhenItFits) {
  struct Case {
    bool file_title;
    uint32_t max_file_title;
    bool written;
  };
  // "save1" makes the 9-character name SAVE1.SAV.
  const Case cases[] = {{true, 10, true}, {true, 64, true}, {true, 9, false}, {true, 0, false}, {false, 64, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_file_title);
    files_.dialog_answers = {std::string("save1")};
    files_.dialogs_asked.clear();
    Request r;
    r.file_title = c.file_title;
    r.max_file_title = c.max_file_title;
    // Unlike a short path buffer, a short or missing title buffer does not fail the call.
    ASSERT_EQ(save(r), 1);
    // A null title pointer leaves no buffer to look at; success is all that is checked.
    if (!c.file_title) continue;
    if (c.written) {
      EXPECT_EQ(file_title(), "SAVE1.SAV");
      // The 9 characters and the NUL fill indexes 0 to 9, so index 10 must be unchanged. This is
      // also why a size of 10 fits and 9 does not.
      EXPECT_EQ(vm_read8(vm_far_add(file_title_, 10)), kUntouched);
    } else {
      // A title that does not fit is left out whole, not cut short.
      EXPECT_EQ(vm_read8(file_title_), kUntouched);
    }
  }
}

}  // namespace
