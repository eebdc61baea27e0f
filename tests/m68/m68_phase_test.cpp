// The game phase tracker over a fake game: phases, the title and setup menus, the setup answers,
// the name dialog and the briefing.
#include <gtest/gtest.h>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68_core_fixture.h"
#include "present/probe_tables.h"

namespace {

class M68Phase : public ::testing::Test {
 protected:
  void SetUp() override { m68_phase_reset(&r); }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, uint16_t ax = 0) {
    game.ax = ax;
    const CallEvent e = m68_call(hook, phase, ret);
    m68_phase_on_call(&r, &e);
  }
  void message(const WindowEvent& e) { m68_phase_on_message(&r, &e); }
  // The setup menu open with n controls, polled once with the selection at its value.
  void setup_menu(int32_t controls, int16_t selection) {
    call(kHookMenuZ, 1, kM68RetRunNewGameSetup0528);
    game.window(0x40, "QOR");
    for (int32_t i = 0; i < controls; ++i) message(m68_created(static_cast<uint16_t>(0x50 + i), 0x40, 500 + i));
    game.words[gg::g_menuSelection.base()] = static_cast<uint16_t>(selection);
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  }
  M68FakeGame game;
  GamePhaseRecord r{};
};

TEST_F(M68Phase, ResetGivesTheStartValuesAndTheTableTheSameThroughItsSlot) {
  EXPECT_EQ(r.phase, 0);
  EXPECT_EQ(r.change_counter, 1);
  EXPECT_EQ(r.selection, -1);
  EXPECT_EQ(r.title_choice, -1);
  EXPECT_EQ(r.last_setup_step, -1);
  EXPECT_EQ(r.last_setup_answer, -1);
  EXPECT_EQ(r.setup.step0_answer, -1);
  EXPECT_EQ(r.setup.step1_answer, 0);
  GamePhaseRecord other;
  std::memset(&other, 0x5A, sizeof other);
  m68_unset_phase_reset(&other);
  EXPECT_EQ(std::memcmp(&other, &r, sizeof r), 0);
}

TEST_F(M68Phase, StartUpPhasesFollowTheCallSites) {
  call(kHookCreateSequencePlayer, 1, kM68RetRunIntroAndTitleMenu00A5);
  EXPECT_EQ(r.phase, 1);
  call(kHookGR_DialogOpen, 2, kM68RetIntroMovieCallback06C5);
  EXPECT_EQ(r.phase, 2);
  call(kHookLoadGameFromFileDialog, 1, kM68RetIntroMovieCallback0807);
  EXPECT_EQ(r.phase, 6);
  call(kHookLoadGameFromFileDialog, 2, kM68RetIntroMovieCallback0807, 0);
  EXPECT_EQ(r.phase, 6) << "a load that returns 0 goes on loading";
  call(kHookLoadGameFromFileDialog, 2, kM68RetIntroMovieCallback0807, 0xFFFF);
  EXPECT_EQ(r.phase, 2) << "a cancelled load is back at the title";
  call(kHookSeekSequence, 1, kM68RetRunIntroAndTitleMenu01AA);
  EXPECT_EQ(r.phase, 3);
  call(kHookRunNewGameSetup, 1, kM68RetRunIntroAndTitleMenu020A);
  EXPECT_EQ(r.phase, 4);
  // Another site of a named call does nothing.
  call(kHookSeekSequence, 1, 0x11E00889);
  EXPECT_EQ(r.phase, 4);
  call(kHookRunNewGameSetup, 2, 0x12345678);
  EXPECT_EQ(r.phase, 5);
}

TEST_F(M68Phase, SetupMenuLearnsItsStepAndHighlight) {
  setup_menu(7, -1);
  EXPECT_EQ(r.menu_kind, 2);
  EXPECT_EQ(r.control_count, 7);
  EXPECT_EQ(r.setup.setup_step, 2);
  EXPECT_EQ(r.setup.setup_highlight, 0);
  EXPECT_EQ(r.menu_polled, 1);
  game.words[gg::g_menuSelection.base()] = 3;
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  EXPECT_EQ(r.setup.setup_highlight, 2);
  EXPECT_EQ(r.selection, 3);
  // A failed read changes nothing but the poll count.
  game.words.clear();
  const int32_t polls = r.poll_counter, counter = r.change_counter;
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  EXPECT_EQ(r.poll_counter, polls + 1);
  EXPECT_EQ(r.change_counter, counter);
  EXPECT_EQ(r.selection, 3);
}

TEST_F(M68Phase, FewControlsTellDifficultyFromNationsByControl102) {
  for (int32_t enabled : {0, 1}) {
    SCOPED_TRACE(enabled);
    m68_phase_reset(&r);
    game.windows.clear();
    game.children.clear();
    call(kHookMenuZ, 1, kM68RetRunNewGameSetup0528);
    game.window(0x40, "QOR");
    message(m68_created(0x51, 0x40, 500));
    game.window(0x51, "BUTTON", 0x40, 500);
    game.window(0x52, "BUTTON", 0x40, 102, 1, static_cast<uint8_t>(enabled));
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
    EXPECT_EQ(r.setup.setup_step, enabled);
  }
}

TEST_F(M68Phase, NationAnswerSkipsTheNationsTaken) {
  struct Case {
    int16_t result;
    int32_t answer, zero;
  };
  for (const Case c : {Case{6, 9, 0}, Case{5, 5, 0}, Case{0, 0, 1}}) {
    SCOPED_TRACE(c.result);
    m68_phase_reset(&r);
    r.setup.step1_answer = 2;
    setup_menu(7, -1);
    call(kHookMenuZ, 2, kM68RetRunNewGameSetup0528, static_cast<uint16_t>(c.result));
    EXPECT_EQ(r.setup.step2_answer, c.answer);
    EXPECT_EQ(r.step2_zero, c.zero);
    EXPECT_EQ(r.last_setup_step, 2);
    EXPECT_EQ(r.menu_open, 0);
  }
}

TEST_F(M68Phase, NameDialogIsStepThreeForACustomNationAndKeepsItsName) {
  for (int32_t answer : {0, 4}) {
    SCOPED_TRACE(answer);
    m68_phase_reset(&r);
    setup_menu(7, -1);
    call(kHookMenuZ, 2, kM68RetRunNewGameSetup0528, static_cast<uint16_t>(answer));
    call(kHookRunTextInputDialog, 1, kM68RetRunNewGameSetup056F);
    EXPECT_EQ(r.setup.setup_step, answer == 0 ? 3 : 4);
    message(m68_created(0x70, 0x60, 450));
    EXPECT_EQ(r.edit_handle, 0x70);
    game.edit_window = 0x70;
    game.edit = W16EditInfo{};
    std::strcpy(game.edit.text, "Qor\tan");
    game.edit.length = 6;
    game.edit.caret = 4;
    game.edit.anchor = 1;
    game.edit.focus = 1;
    message(m68_window_event(kWinEvEdit, 0x70, 2));
    EXPECT_STREQ(r.setup.name_text, "Qor an");
    EXPECT_EQ(r.setup.caret, 4);
    EXPECT_EQ(r.setup.selection_low, 1);
    EXPECT_EQ(r.setup.selection_high, 4);
    EXPECT_EQ(r.selection_seen, 1);
    call(kHookRunTextInputDialog, 2, kM68RetRunNewGameSetup056F);
    EXPECT_STREQ(r.setup.committed_name, answer == 0 ? "Qor an" : "");
    EXPECT_EQ(r.last_setup_step, -1);
    EXPECT_EQ(r.text_input_open, 0);
  }
}

TEST_F(M68Phase, BriefingDestructionPlaysOnOnce) {
  message(m68_dialog_created(0x90, 151));
  EXPECT_EQ(r.phase, 7);
  EXPECT_EQ(r.briefing_window, 0x90);
  const int32_t counter = r.change_counter;
  message(m68_window_event(kWinEvDestroyed, 0x90));
  EXPECT_EQ(r.phase, 5);
  EXPECT_EQ(r.change_counter, counter + 1);
  message(m68_window_event(kWinEvDestroyed, 0x90));
  EXPECT_EQ(r.change_counter, counter + 1);
}

TEST_F(M68Phase, TitleMenuSelectionAndOtherMenus) {
  call(kHookMenuZ, 1, kM68RetIntroMovieCallback0729);
  EXPECT_EQ(r.menu_kind, 1);
  call(kHookMenuZ, 2, kM68RetIntroMovieCallback0729, 3);
  EXPECT_EQ(r.title_choice, 3);
  EXPECT_EQ(r.title_shown, 1);
  // Any other MenuZ: kind 3, no setup field moves.
  r.setup.setup_step = 1;
  r.setup.setup_highlight = 2;
  const M68SetupBlock before = r.setup;
  call(kHookMenuZ, 1, kM68RetShowTextDialog0130);
  EXPECT_EQ(r.menu_kind, 3);
  game.words[gg::g_menuSelection.base()] = 4;
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  call(kHookMenuZ, 2, kM68RetShowTextDialog0130, 1);
  EXPECT_EQ(std::memcmp(&before, &r.setup, sizeof before), 0);
  EXPECT_EQ(r.last_setup_step, -1);
}

TEST_F(M68Phase, CallIsNeedsTheProbesSiteRecord) {
  CallEvent e = m68_call(kHookMenuZ, 1, kM68RetRunNewGameSetup0528);
  ASSERT_GE(e.site, 0);
  EXPECT_EQ(m68_call_is(&e, kHookMenuZ, kM68RetRunNewGameSetup0528), 1);
  EXPECT_EQ(m68_call_is(&e, kHookMenuZ, kM68RetIntroMovieCallback0729), 0);
  EXPECT_EQ(m68_call_is(&e, kHookIsKeyPending, kM68RetRunNewGameSetup0528), 0);
  e.site = -1;
  EXPECT_EQ(m68_call_is(&e, kHookMenuZ, kM68RetRunNewGameSetup0528), 0);
  EXPECT_EQ(m68_call_is(nullptr, kHookMenuZ, kM68RetRunNewGameSetup0528), 0);
  // Every site the tracker compares through the probes is one they hold.
  const struct {
    uint16_t hook;
    uint32_t ret;
  } sites[] = {{kHookCreateSequencePlayer, kM68RetRunIntroAndTitleMenu00A5},
               {kHookSetGameCursor, kM68RetIntroMovieCallback08D7},
               {kHookSeekSequence, kM68RetRunIntroAndTitleMenu01AA},
               {kHookSetGameCursor, kM68RetBirthMovieCallback094E},
               {kHookRunNewGameSetup, kM68RetRunIntroAndTitleMenu020A},
               {kHookGR_DialogClose, kM68RetRunIntroAndTitleMenu0217},
               {kHookMenuZ, kM68RetIntroMovieCallback0729},
               {kHookMenuZ, kM68RetRunNewGameSetup0528},
               {kHookIsKeyPending, kM68RetMenuZ0AA5},
               {kHookRunTextInputDialog, kM68RetRunNewGameSetup056F},
               {kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807},
               {kHookCustomizeWorldDialog, kM68RetIntroMovieCallback0826},
               {kHookShowHallOfFame, kM68RetIntroMovieCallback0847},
               {kHookFlushInputEvents, kM68RetWaitForKeyOrClick0C3D},
               {kHookGR_DialogOpen, kM68RetIntroMovieCallback06C5}};
  for (const auto& s : sites) {
    SCOPED_TRACE(kProbeHooks[s.hook].name);
    const CallEvent call = m68_call(s.hook, 1, s.ret);
    EXPECT_EQ(m68_call_is(&call, s.hook, s.ret), 1);
  }
}

TEST(M68CallSites, HookRowsNameTheirFunctions) {
  const struct {
    uint16_t row;
    const char* name;
  } rows[] = {{kHookMenuZ, "MenuZ"},
              {kHookShowTextDialog, "ShowTextDialog"},
              {kHookIsKeyPending, "IsKeyPending"},
              {kHookGR_DialogOpen, "GR_DialogOpen"},
              {kHookLoadGameFromFileDialog, "LoadGameFromFileDialog"},
              {kHookRunTextInputDialog, "RunTextInputDialog"},
              {kHookWaitForKeyOrClick, "WaitForKeyOrClick"},
              {kHookWdwMapOpen, "WdwMapOpen"},
              {kHookProcessCity, "ProcessCity"},
              {kHookPromptCityName, "PromptCityName"},
              {kHookDrawUnitStackList, "DrawUnitStackList"},
              {kHookCopyPortToWindow, "CopyPortToWindow"}};
  for (const auto& r : rows) {
    ASSERT_NE(kProbeHooks[r.row].name, nullptr) << r.name;
    EXPECT_STREQ(kProbeHooks[r.row].name, r.name);
  }
}

}  // namespace
