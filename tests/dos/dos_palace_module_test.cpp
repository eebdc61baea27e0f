// The palace replica over scripted probes: an improvement from its start through the choices and
// the reveal to its end, the view alone, the refusals and lost windows, the end in each look, the
// claims of the provider "palace" with the leader's and the Qorlexicon's first, and the element hook.
#include <gtest/gtest.h>

#include <algorithm>

#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_boxes.h"
#include "dos/reports/dos_reports.h"
#include "present/probe_tables.h"
#include "tests/dos/dos_palace_fixture.h"

namespace {

// Drives the palace module the way the running game would: hook calls with a call place and a
// time, window events and keys or clicks go in, and the module's step, phase, busy flag, window
// handle and pages are read back. The steps it records in city_steps() carry a name, a mark and a
// value, and most tests judge by them. An improvement walks through steps 1 to 7 in order, so a
// test must feed the events in that order. SetUp leaves section 4 at level 1 and section 5 at
// level 0, which makes 5 the section that the click raises.
class DosPalaceReplica : public DosPalaceTest {
 protected:
  void SetUp() override {
    DosPalaceTest::SetUp();
    world->human(0);
    sections(palace_sections({{4, 1}, {5, 0}}));
  }
  // Keeps the recorded order, so a test can compare the whole sequence and not just the presence
  // of a step.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CityStep& s : city_steps()) out.push_back(s.name);
    return out;
  }
  bool reported(const std::string& name) const { return step_named(name) != nullptr; }
  // Through the choices: section 5 by a click, variant 1 by the key '2', the first view closed.
  void to_reveal(uint64_t time) {
    // The order matters: the click is taken only in the section wait and the key only in the
    // variant wait, so each wait has to be entered before its exit is played.
    to_section_wait();
    click_exit(kPalAtWaitSection, 200, 100);
    call(kHookWaitForKeyOrClick, 1, kPalAtWaitVariant, {}, 2100);
    key_exit(kPalAtWaitVariant, '2', 2200);
    window(kWinEvDestroyed, 0x400, 0, 2300);
    // Section 5 now stands at level 1 with variant 1, matching the click and the key '2', and it
    // does so before the reveal's view is opened.
    sections(palace_sections({{4, 1}, {5, 1}}, {{5, 1}}));
    call(kHookOpenPalaceView, 1, kPalAtReveal, {}, time);
    // The window event falls between the entry (1) and the exit (2) of the dialog's opening,
    // because the module takes a window as its view only until that exit.
    call(kHookGR_DialogOpen, 1, kPalAtViewDialog, {}, time);
    window(kWinEvDialogCreated, 0x410, 148, time);
    call(kHookGR_DialogOpen, 2, kPalAtViewDialog, {}, time);
  }
};

TEST_F(DosPalaceReplica, ImprovementThroughItsSteps) {
  // The second argument tells the entry of a game routine (1) from its exit (2), the third is the
  // place it was called from.
  call(kHookRunPalaceImprovement, 1, 0x10000020, {}, 1000);
  ASSERT_NE(step_named("palace"), nullptr);
  EXPECT_EQ(step_named("palace")->mark, "O17:0000");
  // An improvement records 124 and has replica 124 active. The view alone records 104 and leaves
  // 124 inactive.
  EXPECT_EQ(step_named("palace")->value, 124);
  EXPECT_EQ(dos_palace_showing(e()), 1);
  EXPECT_EQ(dos_palace_busy(e()), 1);
  EXPECT_EQ(dos_palace_phase(e()), 1);
  for (int32_t id : {25, 104, 124}) EXPECT_EQ(dos_replica_active(e(), id), 1) << id;
  EXPECT_EQ(std::memcmp(page(0)->pixels, page(1)->pixels, 320 * 200), 0) << "the palace shown at once";
  call(kHookShowTextDialog, 1, kPalAtOpening, {}, 1000);
  EXPECT_EQ(dos_palace_busy(e()), 0) << "the pointer for the opening text";
  // Dialog 136 is created while the text call is still open, so it is pinned at (20, 16). The same
  // kind of event after the call's exit, for 0x3F8 below, gets no place.
  window(kWinEvDialogCreated, 0x3F0, 136, 1000);
  int16_t x = 0, y = 0;
  EXPECT_EQ(dos_box_position_of(e(), 0x3F0, &x, &y), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 16);
  call(kHookShowTextDialog, 2, kPalAtOpening, {}, 1000);
  window(kWinEvDialogCreated, 0x3F8, 145, 1000);
  EXPECT_EQ(dos_box_position_of(e(), 0x3F8, &x, &y), 0) << "after the opening text nothing is pinned";
  call(kHookOpenPalaceView, 1, kPalAtFirstView, {}, 1000);
  EXPECT_EQ(pv().step, 1);
  // The first dialog 148 becomes the view's window. Once the dialog's opening has returned, a
  // second one must not replace the handle, or the later destroy event for 0x400 would go
  // unnoticed.
  window(kWinEvDialogCreated, 0x400, 148, 1000);
  EXPECT_EQ(dos_palace_window(e()), 0x400);
  call(kHookGR_DialogOpen, 2, kPalAtViewDialog, {}, 1000);
  window(kWinEvDialogCreated, 0x408, 148, 1000);
  EXPECT_EQ(dos_palace_window(e()), 0x400) << "the view's dialog was opened";
  // The handle has to be in the game's port record before the exit of the port's opening is
  // played, since that is when port_bitmap takes it over.
  vm_write16(gg::g_palacePort.base() + 26, 0x2C4);
  call(kHookGR_PortOpen, 2, kPalAtViewPort, {}, 1000);
  EXPECT_EQ(pv().port_bitmap, 0x2C4);
  call(kHookDrawCenteredShadowedScreenText, 1, kPalAtPrompt, {}, 1000);
  ASSERT_NE(step_named("palace_prompt"), nullptr);
  EXPECT_EQ(step_named("palace_prompt")->mark, "O17:0134");
  call(kHookWaitForKeyOrClick, 1, kPalAtWaitSection, {}, 1000);
  EXPECT_EQ(pv().step, 2);

  // A refused key must leave no trace: neither the step moves nor is a choice recorded, so the
  // game's own loop can simply wait once more.
  key_exit(kPalAtWaitSection, '9');
  EXPECT_EQ(pv().step, 2) << "a refused key waits again";
  EXPECT_FALSE(reported("palace_choice"));
  click_exit(kPalAtWaitSection, 200, 100);
  ASSERT_NE(step_named("palace_choice"), nullptr);
  EXPECT_EQ(step_named("palace_choice")->value, 5);
  EXPECT_EQ(step_named("palace_choice")->mark, "O17:030E");
  ASSERT_NE(step_named("palace_preview"), nullptr);
  EXPECT_EQ(step_named("palace_preview")->value, 1);
  EXPECT_EQ(pv().chosen, 5);
  EXPECT_EQ(pv().step, 3);
  EXPECT_EQ(dos_palace_phase(e()), 2);
  // Busy is set again between the choice and the next wait, and drops to 0 as soon as the variant
  // wait is entered.
  EXPECT_EQ(dos_palace_busy(e()), 1);
  EXPECT_EQ(pixel(0, 302, 50), 9) << "the variant boxes";
  call(kHookWaitForKeyOrClick, 1, kPalAtWaitVariant, {}, 2100);
  EXPECT_EQ(pv().step, 4);
  EXPECT_EQ(dos_palace_busy(e()), 0);
  // The keys count from 1 and the recorded variant from 0: '2' gives 1, and '4' lies past the
  // third and last variant.
  key_exit(kPalAtWaitVariant, '4', 2150);
  EXPECT_EQ(pv().step, 4) << "no such variant";
  key_exit(kPalAtWaitVariant, '2', 2200);
  ASSERT_NE(step_named("palace_style"), nullptr);
  EXPECT_EQ(step_named("palace_style")->value, 1);
  EXPECT_EQ(pv().step, 5);
  // Page 0 must equal page 1 again, which shows that page 1 kept the clean palace while the boxes
  // were drawn on page 0.
  EXPECT_EQ(std::memcmp(page(0)->pixels, page(1)->pixels, 320 * 200), 0) << "the boxes taken away";
  // In step 5 a destroyed window only clears the handle, because the improvement still has its
  // reveal to come. The same event in step 7 ends the showing.
  window(kWinEvDestroyed, 0x400, 0, 2300);
  EXPECT_EQ(dos_palace_showing(e()), 1) << "the first view's window only forgotten";
  EXPECT_EQ(dos_palace_window(e()), 0);

  sections(palace_sections({{4, 1}, {5, 1}}, {{5, 1}}));
  // Frame times are counted from here. The reveal still runs at 1,000,000 and is through at
  // 2,200,000, so the second frame call catches up in one go on the frames that fell due in
  // between.
  const uint64_t t = 3'000'000;
  call(kHookOpenPalaceView, 1, kPalAtReveal, {}, t);
  EXPECT_EQ(pv().step, 6);
  ASSERT_NE(step_named("palace_reveal"), nullptr);
  EXPECT_EQ(step_named("palace_reveal")->value, 20);
  EXPECT_EQ(step_named("palace_reveal")->mark, "O17:0780");
  window(kWinEvDialogCreated, 0x410, 148, t);
  EXPECT_EQ(dos_palace_window(e()), 0x410);
  dos_palace_frame(e(), t + 1'000'000);
  EXPECT_FALSE(reported("palace_reveal_end")) << "146 frames take longer";
  dos_palace_frame(e(), t + 2'200'000);
  ASSERT_NE(step_named("palace_reveal_end"), nullptr);
  EXPECT_EQ(step_named("palace_reveal_end")->mark, "O17:0788");
  EXPECT_EQ(step_named("palace_reveal_end")->value, 146);
  EXPECT_EQ(pv().step, 7);
  EXPECT_EQ(dos_palace_phase(e()), 3);
  EXPECT_EQ(std::memcmp(page(0)->pixels, page(1)->pixels, 320 * 200), 0) << "the improved palace dissolved in";
  // With the reveal finished, the loss of its window is what ends the module: the three replicas
  // are released and a return fade is set up.
  window(kWinEvDestroyed, 0x410, 0, t + 3'000'000);
  ASSERT_NE(step_named("palace_end"), nullptr);
  EXPECT_EQ(step_named("palace_end")->mark, "O17:07DC");
  EXPECT_EQ(step_named("palace_end")->value, 1);
  EXPECT_EQ(dos_palace_showing(e()), 0);
  for (int32_t id : {25, 104, 124}) EXPECT_EQ(dos_replica_active(e(), id), 0) << id;
  EXPECT_EQ(dos_return_fade_kind(e()), 1);
  const std::vector<std::string> order = names();
  const std::vector<std::string> want = {"palace",       "palace_prompt", "palace_choice", "palace_preview",
                                         "palace_style", "palace_reveal", "palace_reveal_end", "palace_end"};
  // The list of steps may hold those of other modules, so only names that begin with "palace" are
  // compared. A search with rfind from position 0 can match nowhere but at the start.
  std::vector<std::string> own;
  for (const std::string& n : order)
    if (n.rfind("palace", 0) == 0) own.push_back(n);
  EXPECT_EQ(own, want);
}

TEST_F(DosPalaceReplica, RevealCutShortByAKey) {
  to_reveal(3'000'000);
  // The key goes straight to the player 100,000 after the start, and the end is recorded at once,
  // without a further frame call. Its value is the number of frames reached, hence below 146, and
  // the step is the same 7 as after a full reveal.
  dos_seq_key(&e()->palace.player, 3'100'000);
  ASSERT_NE(step_named("palace_reveal_end"), nullptr);
  EXPECT_LT(step_named("palace_reveal_end")->value, 146);
  EXPECT_EQ(pv().step, 7);
}

TEST_F(DosPalaceReplica, SectionTenSkipsThePreview) {
  to_section_wait();
  // The key 'b' stands for section 10, which has no variants to choose from. The step jumps from 2
  // to 5, and the variant wait played afterwards must not pull it back to 4.
  key_exit(kPalAtWaitSection, 'b');
  ASSERT_NE(step_named("palace_choice"), nullptr);
  EXPECT_EQ(step_named("palace_choice")->value, 10);
  EXPECT_FALSE(reported("palace_preview"));
  EXPECT_EQ(pv().step, 5);
  call(kHookWaitForKeyOrClick, 1, kPalAtWaitVariant, {}, 2100);
  EXPECT_EQ(pv().step, 5) << "no variant wait follows";
}

TEST_F(DosPalaceReplica, LostWindowsAndFailedReads) {
  to_section_wait();
  click_exit(kPalAtWaitSection, 200, 100);
  call(kHookWaitForKeyOrClick, 1, kPalAtWaitVariant, {}, 2100);
  // Step 4 forgets its window and goes on waiting. The choice can still be made, as the click
  // further down proves.
  window(kWinEvDestroyed, 0x400, 0, 2150);
  EXPECT_EQ(dos_palace_showing(e()), 1) << "lost in step 4: forgotten";
  EXPECT_EQ(pv().step, 4);
  // The click globals unreadable: the variant's step does nothing.
  e()->palace_source.read = [](uint32_t address, void* buffer, uint32_t count) -> uint32_t {
    // Only reads that start at the click's x fail, with 0 bytes delivered. Every other address
    // goes through to the real memory, so the module's remaining state stays readable.
    return address == gg::g_clickX.base() ? 0 : core_read_block(address, buffer, count);
  };
  click_exit(kPalAtWaitVariant, 120, 50);
  EXPECT_EQ(pv().step, 4);
  // The same click with reads working again moves on to step 5, so it was the failed read and not
  // the position that held the step at 4.
  e()->palace_source.read = dos_palace_default_read;
  click_exit(kPalAtWaitVariant, 120, 50);
  EXPECT_EQ(pv().step, 5);
  call(kHookOpenPalaceView, 1, kPalAtReveal, {}, 3'000'000);
  window(kWinEvDialogCreated, 0x410, 148, 3'000'000);
  // The window goes only 100,000 into the reveal. Unlike in steps 4 and 5, the loss now ends the
  // module, even though the reveal has not run out.
  window(kWinEvDestroyed, 0x410, 0, 3'100'000);
  EXPECT_EQ(dos_palace_showing(e()), 0) << "lost in step 6: the end";
  EXPECT_NE(step_named("palace_end"), nullptr);

  // A failed read of the sections at the start leaves the module idle.
  city_steps().clear();
  // Fails just the one read that begins 6 bytes into the section variants. A single missing entry
  // is enough: the module must not start on half-read sections, and no step may be recorded, which
  // is why the list was emptied first.
  e()->palace_source.read = [](uint32_t address, void* buffer, uint32_t count) -> uint32_t {
    return address == gg::g_palaceSectionVariant.base() + 6 ? 0 : core_read_block(address, buffer, count);
  };
  call(kHookRunPalaceImprovement, 1, 0x10000020, {}, 5'000'000);
  EXPECT_EQ(dos_palace_showing(e()), 0);
  EXPECT_TRUE(city_steps().empty());
}

TEST_F(DosPalaceReplica, ViewAloneAndTheArrivalsCall) {
  // The call place alone decides: the same routine entered from the arrival starts nothing, while
  // from 0x10E00100 it starts the view by itself.
  call(kHookOpenPalaceView, 1, kPalAtArrival, {}, 1000);
  EXPECT_EQ(dos_palace_showing(e()), 0) << "from the spaceship's arrival: nothing";
  call(kHookOpenPalaceView, 1, 0x10E00100, {}, 1000);
  ASSERT_NE(step_named("palace"), nullptr);
  EXPECT_EQ(step_named("palace")->mark, "R:0403:0796");
  EXPECT_EQ(step_named("palace")->value, 104);
  EXPECT_EQ(dos_palace_phase(e()), 3);
  EXPECT_EQ(dos_replica_active(e(), 124), 0);
  window(kWinEvDialogCreated, 0x420, 148, 1000);
  EXPECT_EQ(dos_palace_window(e()), 0x420);
  // An exit counts only if it comes from a call place that could have started the view. Otherwise
  // the arrival's exit would clear busy too early.
  call(kHookOpenPalaceView, 2, kPalAtArrival, {}, 1000);
  EXPECT_EQ(dos_palace_busy(e()), 1) << "the arrival's exit leaves busy";
  call(kHookOpenPalaceView, 2, 0x10E00100, {}, 1000);
  EXPECT_EQ(dos_palace_busy(e()), 0);
  window(kWinEvDestroyed, 0x420, 0, 2000);
  ASSERT_NE(step_named("palace_end"), nullptr);
  EXPECT_EQ(step_named("palace_end")->mark, "R:0403:0826");
  EXPECT_EQ(dos_palace_showing(e()), 0);
}

TEST_F(DosPalaceReplica, EndPerLook) {
  // Index is the look, mode 1 an improvement and mode 2 the view alone. The recorded end value
  // agrees with the fade kind in each row. Look 1 differs by mode: its improvement clears the
  // page, its view alone keeps it, and both set the fade.
  struct Case {
    int32_t index, mode;
    bool page_kept;
    int32_t fade;
    const char* mark;
    int32_t value;
  } cases[] = {{0, 1, true, 1, "O17:07DC", 1},         {0, 2, true, 1, "R:0403:0826", 1},
               {1, 1, false, 1, "O17:07DC", 1},        {1, 2, true, 1, "R:0403:0826", 1},
               {2, 1, false, 0, "OVL17 1000:03B2", 0}, {2, 2, false, 0, "OVL17 1000:03B2", 0}};
  for (const Case& c : cases) {
    // Each case starts on a newly begun look, so neither steps nor page contents carry over from
    // the row before.
    begin(c.index);
    world->qor_id(0, 0);
    if (c.mode == 1) {
      call(kHookRunPalaceImprovement, 1, 0x10000020, {}, 1000);
      // No view window was ever created here, so the exit of the improvement routine itself has to
      // bring about the end.
      call(kHookRunPalaceImprovement, 2, 0x10000020, {}, 2000);
    } else {
      call(kHookOpenPalaceView, 1, 0x10E00100, {}, 1000);
      window(kWinEvDialogCreated, 0x420, 148, 1000);
      window(kWinEvDestroyed, 0x420, 0, 2000);
    }
    const std::string what = std::to_string(c.index) + " mode " + std::to_string(c.mode);
    ASSERT_NE(step_named("palace_end"), nullptr) << what;
    EXPECT_EQ(step_named("palace_end")->mark, c.mark) << what;
    EXPECT_EQ(step_named("palace_end")->value, c.value) << what;
    EXPECT_EQ(dos_return_fade_kind(e()), c.fade) << what;
    // The whole page is checked by pitch and height, since the PC-98 page is larger than 320 by
    // 200. One pixel other than 0 is enough for the page to count as kept.
    const size_t bytes = static_cast<size_t>(page(0)->pitch) * page(0)->height;
    const bool black = std::all_of(page(0)->pixels, page(0)->pixels + bytes, [](uint8_t v) { return v == 0; });
    EXPECT_EQ(!black, c.page_kept) << what;
    EXPECT_EQ(dos_palace_showing(e()), 0) << what;
  }
}

TEST_F(DosPalaceReplica, StartPalettes) {
  begin(0);
  call(kHookRunPalaceImprovement, 1, 0x10000020, {}, 1000);
  const DosPicture* back = dos_palace_default_picture(kDosPalaceBack);
  ASSERT_NE(back, nullptr);
  // Index 9 is the first component of entry 3, as an entry has three components. On VGA the
  // chunk's value is taken over as stored.
  EXPECT_EQ(front()->palette.rgb[9], back->palette[9]) << "VGA: CBACK.PIC's chunk";
  begin(2);
  world->qor_id(0, 13);  // set 3
  call(kHookRunPalaceImprovement, 1, 0x10000020, {}, 1000);
  const Pc98Picture* j = dos_pc98_picture("JCASTLE.PIC");
  ASSERT_NE(j, nullptr);
  // Index 16 is the second component of entry 5. The PC-98 value is not stored as it is but goes
  // through dos_pc98_component first.
  EXPECT_EQ(front()->palette.rgb[16], dos_pc98_component(j->palette[16]));
}

TEST_F(DosPalaceReplica, LabelsFromTheGamesCall) {
  to_section_wait();
  const uint16_t text_at = 0xFB00;
  const char label[] = "5";
  // The loop runs over sizeof label, 2 bytes, so the terminating zero is written with the digit.
  for (uint32_t i = 0; i < sizeof label; ++i) vm_write8(vm_far(kVmDataSelector, text_at + i), label[i]);
  std::vector<uint8_t> before(page(0)->pixels, page(0)->pixels + 320 * 200);
  // The text is passed as a far pointer with the offset before the selector, followed by x and y.
  call(kHookDrawShadowedScreenText, 1, kPalAtLabel, {text_at, static_cast<uint16_t>(kVmDataSelector >> 0), 210, 60}, 1500);
  std::vector<uint8_t> drawn(page(0)->pixels, page(0)->pixels + 320 * 200);
  // The page is put back to its state before the hook, then the label is drawn directly. Equal
  // pixels mean that the hook passed text and position on unchanged, and the check against the
  // earlier copy rules out that nothing was drawn at all.
  std::memcpy(page(0)->pixels, before.data(), before.size());
  dos_palace_draw_label(e(), front(), "5", 210, 60);
  EXPECT_EQ(std::memcmp(page(0)->pixels, drawn.data(), drawn.size()), 0);
  EXPECT_NE(before, drawn);
  call(kHookDrawShadowedScreenText, 1, 0x11580100, {text_at, static_cast<uint16_t>(kVmDataSelector), 20, 20}, 1500);
  EXPECT_EQ(std::memcmp(page(0)->pixels, drawn.data(), drawn.size()), 0) << "another call place";
}

TEST_F(DosPalaceReplica, ProviderAsksTheLeaderAndTheQorlexiconFirst) {
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x400, 640, 400, 0, &claim, &data), 0) << "idle";
  // While the leader is showing, its window gets the leader's own provider data, so later drawing
  // on that bitmap is led to the leader and not to the palace.
  e()->leader.phase = kDosLeaderShowing;
  e()->leader.window = 0x3A0;
  ASSERT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x3A0, 640, 400, 0, &claim, &data), 1);
  EXPECT_EQ(data, dos_leader_provider_data(e()));
  // The leader is reset first, so that the next claim can only be answered by the Qorlexicon.
  e()->leader = DosLeaderState{};
  e()->lexo.state.section_active = 1;
  e()->lexo.state.list_window = 0x500;
  ASSERT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x500, 640, 400, 0, &claim, &data), 1);
  EXPECT_EQ(data, dos_lexo_provider_data(e()));
  DosBitmapEntry lexo_entry{};
  lexo_entry.provider_data = data;
  // The count must rise by two, one for the drawing and one for the blit: both were handed on
  // because the entry carries the Qorlexicon's data.
  const int32_t absorbed = e()->lexo.absorbed;
  EXPECT_EQ(dos_palace_absorb_drawing(e(), &lexo_entry), 1);
  EXPECT_EQ(dos_palace_absorb_blit(e(), &lexo_entry, nullptr), 1);
  EXPECT_EQ(e()->lexo.absorbed, absorbed + 2);
  e()->lexo.state.section_active = 0;

  to_section_wait();
  ASSERT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x400, 640, 400, 0, &claim, &data), 1);
  EXPECT_EQ(data, &e()->palace.tag);
  EXPECT_EQ(claim.units, 1);
  // The claim is 400 by 250 for a window of 640 by 400, 5/8 of each side.
  EXPECT_EQ(claim.width, 400);
  EXPECT_EQ(claim.height, 250);
  EXPECT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x400, 640, 400, 1, &claim, &data), 0) << "variant 1";
  EXPECT_EQ(dos_palace_provider(e(), kDosBitmapKindWindow, 0x401, 640, 400, 0, &claim, &data), 0);
  // A height of 0 is claimed as 1, so the bitmap never gets an empty claim.
  ASSERT_EQ(dos_palace_provider(e(), kDosBitmapKindBitmap, 0x2C4, 300, 0, 0, &claim, &data), 1);
  EXPECT_EQ(claim.units, 2);
  EXPECT_EQ(claim.height, 1);
  // The game made its port's bitmap anew: the handle now at 1350:0070 is claimed and kept.
  vm_write16(gg::g_palacePort.base() + 26, 0x2D0);
  ASSERT_EQ(dos_palace_provider(e(), kDosBitmapKindBitmap, 0x2D0, 300, 200, 0, &claim, &data), 1);
  EXPECT_EQ(pv().port_bitmap, 0x2D0);
  // Only one port bitmap is claimed at a time: after 0x2D0 was taken over, the old handle is
  // refused.
  EXPECT_EQ(dos_palace_provider(e(), kDosBitmapKindBitmap, 0x2C4, 300, 200, 0, &claim, &data), 0);
  EXPECT_EQ(dos_palace_provider(e(), 3, 0x400, 300, 200, 0, &claim, &data), 0) << "other kinds";
  DosBitmapEntry own{}, other{};
  own.provider_data = &e()->palace.tag;
  // The first entry decides about a blit. With the palace's tag there it is absorbed, while the
  // tag on the second entry alone is not enough.
  EXPECT_EQ(dos_palace_absorb_blit(e(), &own, nullptr), 1);
  EXPECT_EQ(dos_palace_absorb_blit(e(), &other, &own), 0);
  EXPECT_EQ(dos_palace_absorb_blit(e(), nullptr, &own), 0);
  // A drawing is absorbed even on an entry without the palace's tag, unlike the blit above.
  EXPECT_EQ(dos_palace_absorb_drawing(e(), &other), 1);
  // The provider is registered under its name with the three routines.
  bool found = false;
  for (const DosBitmapProvider& p : e()->bitmaps.providers)
    if (std::string(p.name) == "palace") found = p.desc.claim != nullptr && p.desc.draw != nullptr && p.desc.blit;
  EXPECT_TRUE(found);
  bool hooked = false;
  // Both ends of the range must match, so a hook that covers only part of 4457 to 4469 does not
  // count.
  for (int32_t i = 0; i < e()->elements.hook_count; ++i)
    hooked |= e()->elements.hooks[i].first == 4457 && e()->elements.hooks[i].last == 4469;
  EXPECT_TRUE(hooked);
}

}  // namespace
