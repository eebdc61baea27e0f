// The customise-world dialog driven by scripted input: choosing by press and release, the headings'
// help and cursor, the keys, the window procedure's return, the failure exits and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_startup.h"
#include "game/shell/shell_hooks.h"
#include "world_dialogs_fixture.h"

namespace {

// Runs CustomizeWorldDialog with scripted steps and judges it by the parameters left in
// g_worldParams, the value returned and the calls made. A probe listener logs cursor ids, help
// pointers, picture copies and the procedure of closing windows into this object, while the steps
// given to run() act on the open dialog. The steps execute inside the dialog's own call, so run()
// comes back only after a key has ended the dialog or its opening has failed. Steps can thus read
// the logs halfway, and the test bodies read them at the end.
class WorldCustomizeDialogTest : public WorldDialogTest {
 protected:
  void SetUp() override {
    WorldDialogTest::SetUp();
    // The callback is static, so the test object travels as the listener's context.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &WorldCustomizeDialogTest::on_world_call, this}), 0);
  }
  static void on_world_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WorldCustomizeDialogTest*>(context);
    // Skipping the other phases leaves one log entry per call.
    if (e.phase != 1) return;
    // e.args is an offset in the data segment where the arguments lie: a word for the cursor id, a
    // 32-bit far pointer for the help text.
    if (e.callee == VM_FN(SetGameCursor)->address) self->cursors_.push_back(vm_read16(vm_far(kVmDataSelector, e.args)));
    if (e.callee == VM_FN(ShowHelpNote)->address) self->helps_.push_back(vm_read32(vm_far(kVmDataSelector, e.args)));
    if (e.callee == VM_FN(CopyPortToWindow)->address) ++self->copies_;
    if (e.callee == VM_FN(GR_DialogClose)->address) {
      // Two reads lead to the window: the argument is a far pointer, and the first word it points
      // to is the window handle. A handle without a record logs 0, so the number of closes stays
      // right.
      const W16Window* w = w16_window_record(static_cast<uint16_t>(vm_read16(vm_read32(vm_far(kVmDataSelector, e.args)))));
      self->closing_procs_.push_back(w != nullptr ? w->window_proc : 0);
    }
  }
  uint16_t run(std::vector<Step> steps) {
    dialog_steps_ = std::move(steps);
    dialog_step_ = 0;
    // Starting from 2 makes the dialog's own reset visible: a 1 found afterwards can only have
    // been written by the call.
    for (uint32_t p = 0; p < 4; ++p) gg_write16(gg::g_worldParams, p, 2);
    // Cut to 16 bits, an answer of minus one compares as 0xFFFF.
    return static_cast<uint16_t>(call_(CustomizeWorldDialog, VM_FN(CustomizeWorldDialog), Dword{gg_addr(gg::g_worldParams)}));
  }
  static std::vector<uint16_t> params() {
    std::vector<uint16_t> out;
    for (uint32_t p = 0; p < 4; ++p) out.push_back(gg_read16(gg::g_worldParams, p));
    return out;
  }
  // Counts a step's copies of the picture: a choice redraws its parameter, a heading everything.
  Step count_copies(uint32_t* into) {
    // Stores the running total, so a test subtracts two readings. The target must outlive run().
    return [this, into](uint16_t) { *into = copies_; };
  }
  // The key is posted, not sent, so it is handled after the step has returned.
  static Step key(uint16_t ch) {
    return [ch](uint16_t d) { post(d, kWmChar, ch); };
  }
  std::vector<uint16_t> cursors_;
  std::vector<uint32_t> closing_procs_;  // the dialog's procedure as GR_DialogClose finds it
  // Addresses, not texts: a test compares them with the address of the help global.
  std::vector<FarPtr> helps_;
  uint32_t copies_ = 0;
};

// Item ids are 803 + 4 * parameter + choice, with the heading in the fourth place: 805 is
// parameter 0, choice 2; 813 is parameter 2, choice 2; 814 is the heading of parameter 2.
TEST_F(WorldCustomizeDialogTest, APressAndReleaseOnOneChoiceSelectsItAndOnTwoChoicesNothing) {
  Shot first, chosen;
  uint32_t at_start = 0, after_choice = 0, after_same = 0, after_apart = 0;
  W16Rect client{};
  const Step where = [&client](uint16_t d) { client = w16_window_record(d)->client_rect; };
  // Counts stand in steps of their own because press_release only posts its messages; the redraw
  // they cause is finished when the next step runs.
  const uint16_t result = run({shot(&first), where, count_copies(&at_start),
                               press_release(805, 805),  // parameter 0, choice 2
                               count_copies(&after_choice),
                               press_release(805, 805), count_copies(&after_same),
                               press_release(811, 813),  // parameter 2: choices 0 and 2 apart
                               count_copies(&after_apart), press_release(813, 813), shot(&chosen), key(13)});
  EXPECT_EQ(result, 0u) << "Enter confirms";
  EXPECT_TRUE(client.left > 0 && client.top > 0) << "the dialog stands centred, its client away from the screen's corner";
  // 805 sets index 0 to 2 and 813 sets index 2 to 2, while 1 and 3 keep their starting value.
  EXPECT_EQ(params(), (std::vector<uint16_t>{2, 1, 2, 1})) << "the dialog starts at the middle parameters";
  // The running totals go 5, 7, 9, 9.
  EXPECT_EQ(at_start, 5u) << "the picture and the four values";
  EXPECT_EQ(after_choice - at_start, 2u) << "the old frame erased, the value redrawn";
  EXPECT_EQ(after_same - after_choice, 2u) << "the chosen one again redraws it unchanged";
  EXPECT_EQ(after_apart, after_same) << "a press and a release on two choices choose nothing";
  expect_golden("customize_world.png", first.rgb, first.width, first.height);
  expect_golden("customize_world_chosen.png", chosen.rgb, chosen.width, chosen.height);
  EXPECT_EQ(cursors_.front(), 129u);
  EXPECT_EQ(cursors_.back(), 132u) << "the wait cursor at the end";
}

TEST_F(WorldCustomizeDialogTest, AHeadingOpensItsHelpNoteAndThenEverythingIsDrawnAgain) {
  const char* names[4] = {"Land", "Temperature", "Climat", "Age"};
  for (uint32_t p = 0; p < 4; ++p) {
    const GameGlobal* g[4] = {&gg::g_szHelpLandMass, &gg::g_szHelpTemperature, &gg::g_szHelpClimate, &gg::g_szHelpAge};
    // A name that fits goes in with its terminator, so "Land" takes five bytes.
    vm_write_bytes(gg_addr(*g[p]), names[p], static_cast<uint32_t>(std::string(names[p]).size() < g[p]->count ? std::string(names[p]).size() + 1 : 1));
  }
  uint32_t before = 0, after = 0;
  // While the note is open it is the topmost dialog, so the second step receives the note's window
  // and the following ones the customise dialog's again.
  const uint16_t result = run({count_copies(&before), press_release(814, 814),
                               [](uint16_t note) { post(note, kW16WmCommand, 101); },  // the note, closed
                               count_copies(&after), key(27)});
  EXPECT_EQ(result, 1u) << "Esc cancels";
  ASSERT_EQ(helps_.size(), 1u);
  EXPECT_EQ(helps_[0], gg_addr(gg::g_szHelpClimate));
  EXPECT_EQ(after - before, 5u) << "the whole picture and all four parameters again";
  // Cancelling does not bring back the 2s that run() wrote; the reset values stay.
  EXPECT_EQ(params(), (std::vector<uint16_t>{1, 1, 1, 1}));
}

TEST_F(WorldCustomizeDialogTest, TheHelpCursorShowsOverAHeadingAndOtherKeysGoToTheKeyQueue) {
  std::vector<uint16_t> seen;
  std::vector<uint32_t> procs;
  uint16_t dialog = 0;
  const uint16_t result = run({[&](uint16_t d) {
                                 dialog = d;
                                 // Drops the cursors set while opening, so index 0 is the first
                                 // one the messages below cause.
                                 cursors_.clear();
                                 // SendMessage returns only after the window has handled the
                                 // message, so the flag can be read within the same step.
                                 SendMessage(d, 0x401, 805, 0);  // a choice: no help cursor
                                 SendMessage(d, 0x401, 810, 0);
                                 SendMessage(d, 0x401, 814, 0);  // already shown
                                 seen.push_back(gg_word(gg::g_customizeHelpCursor));
                                 SendMessage(d, kWmMouseMove, 0, 0);
                                 SendMessage(d, kWmMouseMove, 0, 0);
                                 seen.push_back(gg_word(gg::g_customizeHelpCursor));
                                 post(d, kWmChar, 'x');
                               },
                               [&](uint16_t d) {
                                 procs.push_back(w16_window_record(d)->window_proc);
                                 post(d, kWmChar, 13);
                               }});
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 0}));
  ASSERT_GE(cursors_.size(), 2u);
  // A second 134 for item 814 would stand at index 1; finding 129 there shows that two headings in
  // a row set the help cursor once.
  EXPECT_EQ(cursors_[0], 134u);
  EXPECT_EQ(cursors_[1], 129u);
  EXPECT_EQ(static_cast<uint8_t>(call_(IsKeyPending, VM_FN(IsKeyPending))), 1u);
  EXPECT_EQ(static_cast<uint16_t>(call_(GetQueuedKey, VM_FN(GetQueuedKey))), 'x');
  ASSERT_EQ(procs.size(), 1u);
  // Only the segment half of the far address is compared.
  EXPECT_EQ(procs[0] >> 16, 0x1108u) << "the dialog's procedure while it runs is the customise one's instance";
  ASSERT_EQ(closing_procs_.size(), 1u);
  EXPECT_EQ(closing_procs_[0], kQorDialogProc) << "the class's procedure is back before the dialog closes";
  EXPECT_NE(dialog, 0u);
}

// The picture's loader always answers 0, so of the two failure exits only the dialog's can be seen.
TEST_F(WorldCustomizeDialogTest, ADialogThatCannotBeOpenedAnswersMinusOneAndGivesBackTheBrush) {
  // This module has a name and no resources, so no dialog can be found in it.
  NeWriter none;
  none.module_name = "QOR";
  make_current_module(none);
  const uint32_t objects = w16_gdi_live_count();
  // No steps are given, as no dialog opens to receive them.
  EXPECT_EQ(run({}), 0xFFFFu);
  EXPECT_EQ(w16_gdi_live_count(), objects) << "the brush is deleted";
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
  // The parameters are reset before the opening is tried, so even this exit leaves 1s.
  EXPECT_EQ(params(), (std::vector<uint16_t>{1, 1, 1, 1}));
}

}  // namespace
