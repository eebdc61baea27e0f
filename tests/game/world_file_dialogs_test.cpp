// The saved games' dialogs through the host's dialog double: the proposed name, the folder kept for
// both dialogs, a cancelled load that leaves the game and the cursor alone, the watched calls, and
// the name stripping with its 19-character bound.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/world/world_file_dialogs.h"
#include "world_saves_fixture.h"

namespace {

// Runs the save and load dialogs against a host double that takes its answers from
// files_.dialog_answers and records the questions in files_.dialogs_asked. A test queues a file
// name, or nullopt for a cancel, and then calls save_dialog() or load_dialog(). Both go through
// game(), which numbers the calls so that cursor changes can be assigned to the latest one.
// Results are read from the game's globals, the files in memory and the call events; the stripping
// test works on a plain text without a dialog.
constexpr uint32_t kShowSaveFileDialog = 0x10982538, kSetGameCursor = 0x1098096C;
constexpr uint32_t kLoadGameFromFileDialog = 0x1130000E;

class FileDialogsTest : public SavesTest {
 protected:
  void SetUp() override {
    SavesTest::SetUp();
    // The common dialogs check a chosen name in w16's scratch memory.
    ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
    w16_scratch_release(0);
    // One letter per suffix keeps the expected names short: N ends a year below zero, P a year
    // from zero on.
    world().put_text(gg::g_strNegativeYearSuffix, 0, "N");
    world().put_text(gg::g_strYearSuffix, 0, "P");
    world().put_text(gg::g_strOpenDialogTitle, 0, "T2F78");
    world().put_text(gg::g_strOpenDefaultExtension, 0, "SVE");
    world().put_text(gg::g_strSaveDefaultExtension, 0, "SVE");
    // Player 2 is the human one, hence the leader's name at index 2 in the tests.
    world().human(2);
    gg_write16(gg::g_difficultyLevel, 0, 1);
    // Id and slot are made equal, so index 2 means the same player either way.
    for (uint32_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &FileDialogsTest::on_event, this}), 0);
  }
  uint32_t save_dialog() { return game(SaveGameAsDialog, VM_FN(SaveGameAsDialog)); }
  uint32_t load_dialog() { return game(LoadGameFromFileDialog, VM_FN(LoadGameFromFileDialog), Word{0x2222}); }
  // SetGameCursor's ids since the last call began, read at its entry.
  std::vector<uint16_t> cursors() const {
    std::vector<uint16_t> out;
    // Entries with a lower number belong to earlier calls and are passed over.
    for (const auto& [at, id] : cursor_log_)
      if (at >= call_start_) out.push_back(id);
    return out;
  }
  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<FileDialogsTest*>(context);
    // Logging the entry alone gives one id per call; the number stored beside it is that of the
    // running game() call.
    if (e.callee == kSetGameCursor && e.phase == kVmHookEventEntry)
      self->cursor_log_.emplace_back(self->calls_, static_cast<uint16_t>(vm_read16(vm_far(kVmDataSelector, e.args))));
  }
  template <class... A>
  uint32_t game(A... a) {
    // Must be raised before the call, as the listener stamps its entries with calls_ while the
    // call runs. After a save numbered 1, a load numbered 2 sees only entries stamped 2.
    call_start_ = ++calls_;
    return call_(a...);
  }
  std::vector<std::pair<uint32_t, uint16_t>> cursor_log_;
  uint32_t calls_ = 0, call_start_ = 0;
  // The routine works in place: the result is read from the address where the text was put.
  std::string strip(const std::string& text) {
    const FarPtr p = put_text(kTextArea + 0x200, text);
    call_(StripNonAlphanumeric, VM_FN(StripNonAlphanumeric), Dword{p});
    return read_text(p);
  }
};

TEST_F(FileDialogsTest, TheProposedNameIsLeaderAndYear) {
  struct Case {
    const char* leader;
    int16_t year;
    const char* proposed;
  };
  // The name is built from the leader's first three characters, stripped, then the year without
  // its sign and the suffix: "Ab-cd" gives "Ab-", then "Ab", then "Ab2500N". The accented byte
  // counts among the three but is dropped, leaving "le".
  const std::vector<Case> cases = {
      {"Ab-cd", -2500, "Ab2500N"},
      {"Xy", 1850, "Xy1850P"},
      {"Washington", 0, "Was0P"},
      {"\xC9le", -1, "le1N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader);
    world().put_text(gg::g_leaderNames, 2, c.leader);
    gg_write16(gg::g_gameYear, 0, static_cast<uint16_t>(c.year));
    // A cancel leaves the proposed name in the buffer, where it can be read.
    files_.dialog_answers = {std::nullopt};
    save_dialog();
    EXPECT_EQ(read_text(gg_addr(gg::g_ofnFileBuffer)), c.proposed);
    ASSERT_EQ(files_.dialogs_asked.size(), 1u);
    EXPECT_EQ(files_.dialogs_asked[0].mode, 1);
    EXPECT_EQ(files_.dialogs_asked[0].default_extension, "SVE");
    EXPECT_TRUE(cursors().empty());
    EXPECT_TRUE(files_.replaces.empty());
    // Emptied so that the next row again finds exactly one question.
    files_.dialogs_asked.clear();
  }
}

TEST_F(FileDialogsTest, ASaveThroughTheDialogAndTheFolderItLeaves) {
  world().put_text(gg::g_leaderNames, 2, "Ab");
  gg_write16(gg::g_gameYear, 0, 1850);
  gg_write16(gg::g_gameTurn, 0, 77);
  files_.dialog_answers = {std::string("game1.sav")};
  save_dialog();
  EXPECT_TRUE(files_.has("GAME1.SAV"));
  // A save sets cursor 132 and puts 129 back before it returns.
  EXPECT_EQ(cursors(), (std::vector<uint16_t>{132, 129}));
  // The call the presentations watch, with its return address.
  bool watched = false;
  for (const CallEvent& e : call_.events())
    if (e.callee == kShowSaveFileDialog && e.phase == kVmHookEventEntry) {
      EXPECT_EQ(e.return_address, 0x1198017Du);
      watched = true;
    }
  EXPECT_TRUE(watched);
  EXPECT_EQ(read_text(gg_addr(gg::g_lastSaveDir)), "C:\\QOR\\");
  // After the save only the folder is left in the buffer, the file name being cut off; after a
  // load the full path stays.
  EXPECT_EQ(read_text(gg_addr(gg::g_ofnFileBuffer)), "C:\\QOR\\");

  // Changes the turn in memory, so the 77 found later can only come from the file.
  gg_write16(gg::g_gameTurn, 0, 5);
  files_.dialog_answers = {std::string("game1.sav")};
  EXPECT_EQ(load_dialog(), 1u);
  EXPECT_EQ(gg_read16(gg::g_gameTurn), 77u);
  // Unlike the save, the load does not set 129 again.
  EXPECT_EQ(cursors(), std::vector<uint16_t>{132});
  const std::vector<std::string> trace = call_.trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "LoadGameFromFileDialog>");
  EXPECT_EQ(trace.back(), "LoadGameFromFileDialog<");
  // The list was not emptied in between, so index 0 is the save's question and index 1 the load's.
  ASSERT_EQ(files_.dialogs_asked.size(), 2u);
  EXPECT_EQ(files_.dialogs_asked[1].mode, 0);
  EXPECT_EQ(files_.dialogs_asked[1].caption, "T2F78");
  EXPECT_EQ(read_text(gg_addr(gg::g_ofnFileBuffer)), "C:\\QOR\\GAME1.SAV");
}

TEST_F(FileDialogsTest, ACancelledLoadChangesNothing) {
  gg_write16(gg::g_gameTurn, 0, 9);
  files_.dialog_answers = {std::nullopt};
  EXPECT_EQ(load_dialog(), 0xFFFFu);
  EXPECT_TRUE(cursors().empty());
  EXPECT_EQ(gg_read16(gg::g_gameTurn), 9u);
  // The exact list shows that no other watched function ran between entry and leave.
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"LoadGameFromFileDialog>", "LoadGameFromFileDialog<"}));
  // A chosen file that is no saved game: the loader's answer.
  files_.put("BAD.SAV", {1, 2, 3});
  files_.dialog_answers = {std::string("bad.sav")};
  // A cancel and an unreadable file give the same answer. The cursor tells them apart: 132 is set
  // once a file has been chosen.
  EXPECT_EQ(load_dialog(), 0xFFFFu);
  ASSERT_FALSE(cursors().empty());
  EXPECT_EQ(cursors().front(), 132u);
}

TEST_F(FileDialogsTest, StrippingKeepsDigitsAndLetters) {
  struct Case {
    std::string text, kept;
  };
  // Bytes 0x80 and 0xE9 count as neither letter nor digit and go the way of '-' and '_'. The last
  // text has 31 characters that would all be kept, but copying stops at 19, so the closing 9 is
  // lost.
  const std::vector<Case> cases = {
      {"a b.c9", "abc9"},
      {"", ""},
      {"Zz\x80\xE9-09_", "Zz09"},
      {std::string(30, 'q') + "9", std::string(19, 'q')},
  };
  for (const Case& c : cases) EXPECT_EQ(strip(c.text), c.kept) << c.text;
}

}  // namespace
