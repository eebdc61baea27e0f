// The game turn: the nations' steps in order (a resumed game, the treasury cap, an abandoned turn, a
// destroyed human), the calendar, the funds warning, the disasters' start, the every-50th-turn census
// in the replay, the palace rewards, the retirement notice and the end of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "units_turn_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Builds the notes a computer nation's whole step leaves, in call order. Each text is the
// function's name, a space and the nation, as on_turn_call's notes read, so full_step(4) begins
// with "ProcessQorCitiesAndAiRates 4". ShowCityScreen is noted by the fixture too but is not in
// the list, so a city screen opening in a step would fail the comparison.
Calls full_step(int n) {
  const std::string s = " " + std::to_string(n);
  return {"ProcessQorCitiesAndAiRates" + s, "ProcessQorGovernmentAndDiplomacy" + s, "AIAnalyzeQorStrategy" + s,
          "RebuildAiObjectives" + s, "MoveQorUnits" + s};
}

TEST_F(TurnTest, AResumedGameBeginsWithTheHumanWithoutItsCityStep) {
  world().alive(0xFF);
  world().human(3);
  hold_all(0xFE);
  set(gg::g_resumeAfterLoad, 2);
  // Each computer city's purchase spends 2 x treasury / 512 before the cap: 116 here.
  set(gg::g_treasury, 31000, 5);
  set(gg::g_treasury, 30116, 6);
  set(gg::g_treasury, 30117, 7);
  turn();
  // The human's step has four calls and not five: the city step is the one a resumed game leaves
  // out. Nations 0 to 2 are alive yet missing here, because the resumed turn starts at the human's
  // number and goes upwards.
  Calls expected = {"ProcessQorGovernmentAndDiplomacy 3", "AIAnalyzeQorStrategy 3", "RebuildAiObjectives 3",
                    "MoveQorUnits 3"};
  for (int n = 4; n < 8; ++n) {
    const Calls step = full_step(n);
    expected.insert(expected.end(), step.begin(), step.end());
  }
  EXPECT_EQ(calls(), expected);
  EXPECT_EQ(get(gg::g_resumeAfterLoad), 0);
  // The three treasuries come to the cap from different sides. Nation 6 spends 2 x 58 = 116 of
  // 30116 and lands on 30000 exactly; nation 7 is left with 30001 and nation 5, spending 2 x 60 =
  // 120, with 30880, and both are cut down to 30000.
  EXPECT_EQ(get(gg::g_treasury, 5), 30000);
  EXPECT_EQ(get(gg::g_treasury, 6), 30000);
  EXPECT_EQ(get(gg::g_treasury, 7), 30000);
  EXPECT_EQ(get(gg::g_gameTurn), 2);

  // The next turn is whole for every nation, the barbarians first.
  units_standin_notes.turn_calls.clear();
  turn();
  EXPECT_EQ(calls("MoveQorUnits"), (Calls{"MoveQorUnits 0", "MoveQorUnits 1", "MoveQorUnits 2", "MoveQorUnits 3",
                                          "MoveQorUnits 4", "MoveQorUnits 5", "MoveQorUnits 6", "MoveQorUnits 7"}));
  // Eight city steps, so the human's is back: the first turn set g_resumeAfterLoad to 0, and
  // skipping the city step lasts for that one turn.
  EXPECT_EQ(calls("ProcessQorCitiesAndAiRates").size(), 8u);
}

TEST_F(TurnTest, WithoutAHumanEveryLivingNationStepsAndTheRecountFollowsTheMask) {
  world().alive(0x25);  // nations 0, 2 and 5
  hold_all(0x24);
  set(gg::g_qorTechCount, 9, 2);
  set(gg::g_qorTechCount, 30, 4);  // dead: not counted
  set(gg::g_qorTechCount, 12, 5);
  set(gg::g_unitLimitWarned, 1);
  set(gg::g_disorderAnimShownThisTurn, 1);
  // A stale score in every slot shows that the turn starts the scores afresh. Nations without a
  // city, living or dead, must come out at 0 and not at 77.
  for (uint32_t n = 0; n < 8; ++n) set(gg::g_qorScore, 77, n);
  turn();
  EXPECT_EQ(calls("MoveQorUnits"), (Calls{"MoveQorUnits 0", "MoveQorUnits 2", "MoveQorUnits 5"}));
  // The count follows the bits of the mask, so nation 0 is in it although it holds no city. The
  // highest advance count follows the same mask: nation 5's 12 wins over the 30 of nation 4, whose
  // bit is clear.
  EXPECT_EQ(get(gg::g_aliveQorCount), 3);
  EXPECT_EQ(get(gg::g_maxQorTechCount), 12);
  EXPECT_EQ(get(gg::g_unitLimitWarned), 0);
  EXPECT_EQ(get(gg::g_disorderAnimShownThisTurn), 0);
  // Each city's turn scores its size: the cities holding nations 2 and 5.
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(get(gg::g_qorScore, n), n == 2 || n == 5 ? 1 : 0) << "nation " << n;
  EXPECT_TRUE(calls("DrawStatusQorPanels").empty());
}

TEST_F(TurnTest, AnAnsweredMoveAbandonsTheRestOfTheTurn) {
  world().alive(0x07);
  world().human(1);
  hold(1);
  // The scripted player answers the human's first wait with the order to abandon the turn. Nation
  // 2 is alive in the mask 0x07 and would move next, so its missing MoveQorUnits note is what
  // shows that the loop stopped.
  player_.inputs = {key_input(kOrderAbandonTurn)};
  turn();
  EXPECT_EQ(calls("MoveQorUnits"), (Calls{"MoveQorUnits 0", "MoveQorUnits 1"}));
  EXPECT_EQ(get(gg::g_gameTurn), 1) << "neither the turn nor the year advance";
  EXPECT_EQ(get(gg::g_gameYear), -4000);
  EXPECT_EQ(call_.draws(), 1u) << "no world events, only the human city's pollution";
}

TEST_F(TurnTest, AHumanWithoutCitiesOrSettlersIsDestroyedAtTheWatchedCall) {
  world().human(2);
  set(gg::g_gameYear, 100);
  turn();
  std::vector<std::string> sites;
  // An event's site is an index into kProbeCallSites, so events with a negative site must be
  // dropped before the label is looked up.
  for (const CallEvent& e : call_.events())
    if (e.phase == 1 && e.site >= 0) sites.push_back(kProbeCallSites[e.site].label);
  EXPECT_EQ(sites, std::vector<std::string>{"ShowQorvaniaDestroyed@1088:0189"});
  EXPECT_EQ(get(gg::g_quitRequested), -1);
  EXPECT_EQ(get(gg::g_peaceTurns), 1) << "an AD year counts";
  EXPECT_TRUE(calls("MoveQorUnits").empty()) << "a game that ends moves no units";
  EXPECT_EQ(get(gg::g_gameTurn), 1);

  // Ending from the menu runs the end-of-game sequence there; a plain quit does not.
  for (const int16_t quit : {2, 1}) {
    units_standin_notes.turn_calls.clear();
    // The order 2, then 1 matters: the city placed in the first pass stays for the second. Without
    // a city the human would be destroyed again and the turn would end before any movement, so
    // on_move would never set the quit value.
    if (quit == 2) hold(2);
    set(gg::g_quitRequested, 0);
    on_move = nullptr;
    // on_move is a plain function pointer, so its lambda can't capture the loop's variable; the
    // value goes through a static. A static is initialised only once, hence the separate
    // assignment in each pass.
    static int16_t g_quit;
    g_quit = quit;
    on_move = [](int16_t) { set(gg::g_quitRequested, g_quit); };
    turn();
    EXPECT_EQ(calls("ShowPowerGraph").size(), quit == 2 ? 1u : 0u) << quit;
    EXPECT_EQ(get(gg::g_gameTurn), 1) << quit;
  }
}

TEST_F(TurnTest, TheCalendar) {
  struct Case {
    int16_t year;
    uint16_t ship_flags;
    int16_t next;
  };
  // The step is 20 years up to 980, 10 at 1000 and 1490, 5 at 1745, 2 at 1840 and 1848, and 1 at
  // 1850. There is no year 0: -20 + 20 and -1 + 1 both give 1, and 1 + 20 is pulled back to 20. A
  // flag in bits 1, 2 or 7 makes the step 1 at any date, while 0x100 leaves it at 10.
  const Case cases[] = {{-40, 0, -20}, {-20, 0, 1},      {1, 0, 20},      {20, 0, 40},     {980, 0, 1000},
                        {1000, 0, 1010}, {1490, 0, 1500}, {1745, 0, 1750}, {1840, 0, 1842}, {1848, 0, 1850},
                        {1850, 0, 1851}, {-3000, 0x04, -2999}, {-1, 0x80, 1}, {1200, 0x02, 1201}, {1200, 0x100, 1210}};
  for (const Case& c : cases) {
    set(gg::g_gameYear, c.year);
    set(gg::g_spaceshipFlags, c.ship_flags);
    for (uint32_t n = 0; n < 8; ++n) set(gg::g_qorResearchProgress, 100 + n, n);
    turn();
    EXPECT_EQ(get(gg::g_gameYear), c.next) << c.year;
    // Research progress doubles only in the turn that crosses into AD, from -20 or from -1; the
    // turn from 1 to 20 leaves it alone. Each nation starts with its own value, 100 + n, so a
    // mix-up between slots would show.
    const bool doubled = c.next == 1;
    for (uint32_t n = 0; n < 8; ++n)
      EXPECT_EQ(get(gg::g_qorResearchProgress, n), doubled ? 2 * (100 + n) : 100 + n) << c.year << " nation " << n;
  }
}

TEST_F(TurnTest, TheFundsWarning) {
  struct Case {
    int16_t cities, before, after;
    bool warned;
  };
  static int16_t g_after;
  world().human(1);
  hold(1);
  // The new treasury is written as nation 1's movement begins, after its city step, so income or
  // purchases there can't disturb the figure the warning is judged by. The check on n keeps
  // another nation's movement from writing it too early.
  on_move = [](int16_t n) {
    if (n == 1) set(gg::g_treasury, g_after, 1);
  };
  // The warning needs a second city, a treasury that ends below 100 and a real fall: 95 to 85
  // warns but 95 to 94 does not. Ending on exactly 100 is enough to stay silent, even after a fall
  // from 200.
  for (const Case& c : {Case{2, 95, 85, true}, {2, 95, 94, false}, {1, 95, 85, false}, {2, 120, 99, true},
                        {2, 100, 100, false}, {2, 200, 100, false}}) {
    // Status 255 empties the slot, so the second city of an earlier case does not count in a case
    // that wants one city.
    city_record(99).set_status(255);
    if (c.cities == 2) quiet(world().city(99, 40, 40, 1));
    set(gg::g_treasury, c.before, 1);
    g_after = c.after;
    text_dialogs_.clear();
    turn();
    // This must be an ASSERT: the lines below read text_dialogs_[0], which does not exist when no
    // dialog was shown.
    ASSERT_EQ(text_dialogs_.size(), c.warned ? 1u : 0u) << c.before << " -> " << c.after;
    if (c.warned) {
      EXPECT_EQ(text_dialogs_[0].x, 80);
      EXPECT_EQ(text_dialogs_[0].y, 80);
      EXPECT_EQ(text_dialogs_[0].text, gg_addr(gg::g_messageText));
      EXPECT_EQ(get(gg::g_messagePicture), 4);
    }
  }
}

TEST_F(TurnTest, NoDisasterBeforeTurn51ThenOneDrawAndAnotherAfterCityZero) {
  const auto disasters = [this] {
    const std::vector<std::string> trace = call_.trace();
    return std::count(trace.begin(), trace.end(), std::string("ProcessCityDisaster>"));
  };
  world().alive(0x02);
  hold(1);
  const CityRecord six = world().city(0, 10, 10, 1, 6);
  quiet(six);
  set(gg::g_difficultyLevel, 0);
  for (const int16_t t : {0, 50}) {
    six.set_food(0);  // its squares feed four of the six: no famine in the turn
    set(gg::g_gameTurn, t);
    seed(1234);
    turn();
    EXPECT_EQ(disasters(), 0) << t;
    EXPECT_EQ(call_.draws(), 1u) << "only the wonder's lot";
  }
  // Turn 51: the world events draw once (a wonder's lot on difficulty 0 with no human), then the
  // disaster; find seeds whose disaster draw is city 0, whose disaster's own draw (one of ten) is an
  // outcome that cannot strike this city on the open sea and draws nothing more, and then another.
  int found = 0;
  for (uint32_t s = 1; s < 20000 && found < 1; ++s) {
    // The model repeats the turn's draws in their order: the wonder's lot of 21, the disaster's
    // city of 128, the outcome of ten, and the city once more. A seed is kept only if the first
    // city is 0, the outcome is below 6 and the second city is not 0, which gives the four draws
    // and the single disaster expected below. A change to the order of draws in the turn must be
    // made here as well.
    Rand r{s};
    r.below(21);
    if (r.below(128) != 0) continue;
    if (r.below(10) >= 6) continue;
    if (r.below(128) == 0) continue;
    six.set_food(0);
    set(gg::g_gameTurn, 51);
    seed(s);
    turn();
    EXPECT_EQ(disasters(), 1) << s;
    EXPECT_EQ(call_.draws(), 4u) << "city 0 is drawn again";
    ++found;
  }
  // Without this check the test would pass with nothing examined if no seed below 20000 fitted.
  EXPECT_EQ(found, 1);
}

TEST_F(TurnTest, EveryFiftiethTurnTheCensusGoesIntoTheReplay) {
  world().human(2);
  world().alive(0xBE);  // 1-5 and 7 alive, 6 dead
  hold_all(0xBE);                 // the human's third city: 1 person
  world().city(0, 10, 10, 2, 3);  // 1 + 2 + 3 = 6 people
  world().city(1, 20, 10, 2, 2);  // 1 + 2 = 3
  set(gg::g_gameYear, 1000);
  for (uint16_t n = 1; n < 8; ++n) set(gg::g_qorTechCount, 10 * n, n);  // dead 6 counts too
  set(gg::g_gameTurn, 49);
  // Turn 49 becomes 50, and the census is taken on the new number. The human's people are 1 + 6 +
  // 3 = 10, the last byte of the first event; the second event packs the ranking two nations to a
  // byte, so 0x72 is nation 7, then 2. The two closing 0xEE bytes are the fixture's fill and prove
  // that nothing was written past the events.
  turn();
  EXPECT_EQ(get(gg::g_maxQorTechCount), 70);
  EXPECT_EQ(get(gg::g_researchCostLeaderBonus), 6);
  // The power follows the advances and 8 for each size of the cities: ranks 7 to 1 go to nations 7
  // (78), 2 (20 + 48), 5, 4, 3 and 1 (10 per advance + 8) and the dead 6, which the event leaves out.
  EXPECT_EQ(replay(13), (std::vector<uint8_t>{0xB0, 50, 3, 0, 10, 0xC0, 50, 0x72, 0x54, 0x31, 0x00, 0xEE, 0xEE}));
  set(gg::g_replayLogLength, 0);
  set(gg::g_gameTurn, 50);
  turn();
  EXPECT_EQ(get(gg::g_replayLogLength), 0) << "turn 51 is no census";
}

TEST_F(TurnTest, TheResearchLeadersBonusIsKeptInBounds) {
  world().human(1);
  hold(1);
  struct Case {
    int16_t year, most, turn;
    int16_t bonus;
  };
  // Ten advances at turn 50 give 5; 40 at turn 100 stop at the upper bound 6, and 2 at turn 100
  // stop at 0. A BC year gives 0 however many advances there are. The bonus starts at 99, so the
  // zeros must really be written.
  for (const Case& c : {Case{1000, 10, 49, 5}, {1000, 2, 99, 0}, {-500, 40, 49, 0}, {1000, 40, 99, 6}}) {
    for (uint16_t n = 1; n < 8; ++n) set(gg::g_qorTechCount, n == 4 ? c.most : 0, n);
    set(gg::g_gameYear, c.year);
    set(gg::g_gameTurn, c.turn);
    set(gg::g_researchCostLeaderBonus, 99);
    turn();
    EXPECT_EQ(get(gg::g_researchCostLeaderBonus), c.bonus) << c.year << " " << c.most << " " << c.turn;
  }
}

TEST_F(TurnTest, TheHistorianComesWhenItsTurnIsReached) {
  set(gg::g_difficultyLevel, 1);
  for (const int16_t next : {3, 2}) {  // after the turn: 2
    units_standin_notes.turn_calls.clear();
    set(gg::g_gameTurn, 1);
    set(gg::g_nextHistorianTurn, next);
    seed(4321);
    Rand model{4321};
    // The model has to use up the two wonder lots, four draws in all, before it reaches the
    // historian's own draw. That draw sets the next visit 20 to 59 turns after turn 2.
    for (int i = 0; i < 2; ++i) model.below(i == 0 ? 21 : 128);  // difficulty 1, no human: one whole lot...
    for (int i = 0; i < 2; ++i) model.below(i == 0 ? 21 : 128);  // ...and the second
    const int16_t expected = static_cast<int16_t>(model.below(40) + 2 + 20);
    turn();
    EXPECT_EQ(calls("ShowHistorianReport").size(), next == 2 ? 1u : 0u) << next;
    EXPECT_EQ(get(gg::g_nextHistorianTurn), next == 2 ? expected : next) << next;
  }
}

TEST_F(TurnTest, PalaceThresholds) {
  struct Case {
    int16_t difficulty, n, threshold;
  };
  // The threshold climbs with the number of the improvement and drops with difficulty: the fourth
  // needs 36 on difficulty 0 but 11 on difficulty 5. Number 0 gives 1, not 0.
  for (const Case& c : {Case{0, 1, 4}, {0, 2, 11}, {0, 3, 22}, {0, 4, 36}, {5, 4, 11}, {3, 1, 3}, {0, 0, 1}}) {
    set(gg::g_difficultyLevel, c.difficulty);
    EXPECT_EQ(call_(GetPalaceImprovementThreshold, VM_FN(GetPalaceImprovementThreshold), w(c.n)), c.threshold)
        << c.difficulty << " " << c.n;
  }
}

TEST_F(TurnTest, APalaceRewardATurnUpToTheThirtySeventh) {
  world().human(1);
  const CityRecord palace = world().city(3, 10, 10, 1, 1);
  quiet(palace);
  set(gg::g_gameOptions, 0x80);
  // The score is the city's one content citizen and five points a future advance.
  ASSERT_EQ(call_(ShowQorvaniaScore, VM_FN(ShowQorvaniaScore), w(1), w(0)), 1u);
  struct Case {
    int16_t count, score;
    bool palace;
    uint16_t options, flags;
    int16_t after;
    bool shown;
  };
  // A score is made of one citizen and five points per future advance, so it must be one more than
  // a multiple of 5: 36 is 1 + 5 x 7. That 36 is exactly the fourth threshold on difficulty 0, so
  // reaching it is enough. At count 37 the counter still moves to 38 but no reward is shown. A
  // missing palace, option 0x80 off or flag 0x100 leaves the counter alone.
  for (const Case& c : {Case{0, 6, true, 0x80, 0, 1, true}, {0, 1, true, 0x80, 0, 0, false},
                        {3, 36, true, 0x80, 0, 4, true}, {36, 30001, true, 0x80, 0, 37, true},
                        {37, 30001, true, 0x80, 0, 38, false}, {0, 101, false, 0x80, 0, 0, false},
                        {0, 101, true, 0x00, 0, 0, false}, {0, 101, true, 0x80, 0x100, 0, false}}) {
    units_standin_notes.turn_calls.clear();
    // The cases share one city, and growth would add a citizen to the score, so its food store is
    // emptied before each turn.
    palace.set_food(0);
    city_record(3).set_improvements(c.palace ? 1u : 0u);
    set(gg::g_palaceImprovementCount, c.count);
    set(gg::g_gameOptions, c.options);
    set(gg::g_spaceshipFlags, c.flags);
    set(gg::g_futureTechCount, (c.score - 1) / 5);
    turn();
    EXPECT_EQ(get(gg::g_palaceImprovementCount), c.after) << c.count << " " << c.score;
    EXPECT_EQ(calls("RunPalaceImprovement"),
              c.shown ? Calls{"RunPalaceImprovement " + std::to_string(c.after)} : Calls{})
        << c.count << " " << c.score;
  }
}

TEST_F(TurnTest, WonderScoresAndThePollutionPenaltyAfterALoad) {
  world().human(1);
  hold(1);
  world().city(4, 10, 10, 3, 2);
  set(gg::g_wonderCities, 4, 2);
  set(gg::g_wonderCities, 4, 9);
  set(gg::g_wonderCities, 128, 10);  // a wonder whose city is gone
  set(gg::g_pollutedTileCount, 3);
  set(gg::g_postLoadTurnState, -3);
  turn();
  EXPECT_EQ(get(gg::g_qorScore, 3), 50);
  EXPECT_EQ(get(gg::g_qorScore, 1), 1) << "no penalty in the first turn after a load, the city's size";
  EXPECT_EQ(get(gg::g_postLoadTurnState), -2);
  turn();
  // The city's 1 less 10 for each of the 3 polluted squares. The state goes from -3 to -2 in the
  // turn without a penalty and from -2 to 0 in the one that charges it.
  EXPECT_EQ(get(gg::g_qorScore, 1), -29);
  EXPECT_EQ(get(gg::g_postLoadTurnState), 0);
}

TEST_F(TurnTest, RetirementAndTheFinalYearOnDifficultyTwo) {
  world().human(1);
  hold(1);
  set(gg::g_difficultyLevel, 2);
  set(gg::g_gameOptions, 0x02);
  world().put_text(gg::g_leaderNames, 1, "Lee");
  world().put_text(gg::g_leaderTitles, 0, "Chief ");
  set(gg::g_government, 0, 1);  // the title of anarchy, which the turns here do not end
  world().put_text(gg::g_strRetirementMiddle, 0, "+");
  world().put_text(gg::g_strRetirementEnd, 0, " retires");
  world().put_text(gg::g_strFinalYearNews, 0, " ends");
  world().put_text(gg::g_strGameOverNews, 0, "over");
  set(gg::g_gameYear, 2039);
  set(gg::g_gameTurn, 10);
  turn();
  // The notice comes when 2039 turns to 2040, twenty years before the end on this difficulty. The
  // short texts show the order of the parts: title, middle, name, ending. The final year's news
  // uses the name without its title.
  EXPECT_EQ(scenes_.newspaper_texts, std::vector<std::string>{"Chief +Lee retires"});
  EXPECT_EQ(get(gg::g_quitRequested), 0);

  // 2059 -> 2060 on a 50th turn: the end without an autosave (the save dialog would be watched).
  scenes_.clear();
  set(gg::g_gameYear, 2059);
  set(gg::g_gameTurn, 49);
  turn();
  EXPECT_EQ(scenes_.newspaper_texts, std::vector<std::string>{"Lee ends"});
  EXPECT_EQ(calls("ShowPowerGraph").size(), 1u);
  EXPECT_EQ(calls("RunReplayMenu").size(), 1u);
  EXPECT_NE(get(gg::g_spaceshipFlags) & 0x100, 0);
  EXPECT_EQ(get(gg::g_quitRequested), 1) << "the question shows nothing here and answers the first choice";
  for (const std::string& t : call_.trace()) EXPECT_EQ(t.find("ShowSaveFileDialog"), std::string::npos) << t;

  // A game that went on gets no second sequence.
  units_standin_notes.turn_calls.clear();
  set(gg::g_quitRequested, 0);
  set(gg::g_gameYear, 2059);
  turn();
  // The year reaches 2060 again, but flag 0x100, left set by the first ending, holds the sequence
  // back.
  EXPECT_TRUE(calls("ShowPowerGraph").empty());
}

TEST_F(TurnTest, TheAutosaveEveryFiftiethTurnSkipsTheFinalYear) {
  world().human(1);
  hold(1);
  struct Case {
    uint16_t options;
    int16_t difficulty, year, turn;
    bool saved;
  };
  // A save needs option 0x02 and a new turn number divisible by 50, so 49 saves and 48 does not.
  // On difficulty 2 the year 2059 becomes 2060, the final one, and is skipped; 2058 becomes 2059
  // and still saves.
  for (const Case& c : {Case{0x02, 0, 1000, 49, true}, {0x00, 0, 1000, 49, false}, {0x02, 0, 1000, 48, false},
                        {0x02, 2, 2059, 49, false}, {0x02, 2, 2058, 49, true}}) {
    set(gg::g_gameOptions, c.options);
    set(gg::g_difficultyLevel, c.difficulty);
    set(gg::g_gameYear, c.year);
    set(gg::g_gameTurn, c.turn);
    set(gg::g_spaceshipFlags, 0x100);  // no end-of-game sequence in the way
    set(gg::g_quitRequested, 0);
    turn();
    const std::vector<std::string> t = call_.trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), std::string("ShowSaveFileDialog>")), c.saved ? 1 : 0)
        << c.options << " " << c.difficulty << " " << c.year << " " << c.turn;
  }
}

TEST_F(TurnTest, AnArrivingSpaceshipEndsTheGameWithItsNews) {
  world().human(1);
  hold(1);
  world().put_text(gg::g_qorAdjectives, 5, "Eastern");
  world().put_text(gg::g_strSpaceshipNews, 0, " ship lands");
  set(gg::g_gameYear, 1900);
  set(gg::g_spaceshipFlags, 0x28);  // 3 and 5 launched
  set(gg::g_spaceshipArrivalYear, 1901, 3);
  set(gg::g_spaceshipArrivalYear, 1901, 5);
  // With a ship under way the year moves by one, from 1900 to 1901, which is the arrival year of
  // both ships. The human is nation 1, yet the news, the arrival and the Hall of Fame entry all go
  // to nation 5.
  turn();
  EXPECT_EQ(get(gg::g_spaceshipArrivedQor), 5) << "the highest nation wins";
  EXPECT_EQ(scenes_.newspaper_texts, std::vector<std::string>{"Eastern ship lands"});
  EXPECT_EQ(calls("ShowSpaceshipArrival"), Calls{"ShowSpaceshipArrival 5"});
  EXPECT_EQ(calls("InsertHallOfFameEntry"), Calls{"InsertHallOfFameEntry 5"});
}

TEST_F(TurnTest, TheEndOfGameSequence) {
  world().human(4);
  set(gg::g_palaceImprovementCount, 9);
  set(gg::g_futureTechCount, 321 / 5);  // a score of 320 with no city
  struct Case {
    int16_t quit;
    uint16_t flags;
    Calls expected;
  };
  // SaveHallOfFame is not watched (the Hall of Fame's tests see it write the file).
  const Calls score = {"ShowQorvaniaScore 4 1", "ShowQorvaniaRatingRanking 3 320", "LoadHallOfFame",
                       "InsertHallOfFameEntry 6"};
  auto with = [](Calls head, const Calls& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Quit value 1 includes the replay menu and 2 leaves it out. Flag 0x100 drops the whole score
  // part, from ShowQorvaniaScore to the Hall of Fame entry, but not the power graph. The score is
  // 5 x (321 / 5) = 5 x 64 = 320, and the 6 in the Hall of Fame entry is the argument given to
  // RunEndGameSequence.
  for (const Case& c : {Case{1, 0, with({"ShowPowerGraph", "RunReplayMenu"}, score)},
                        Case{2, 0, with({"ShowPowerGraph"}, score)}, Case{1, 0x100, {"ShowPowerGraph", "RunReplayMenu"}},
                        Case{2, 0x100, {"ShowPowerGraph"}}}) {
    units_standin_notes.turn_calls.clear();
    set(gg::g_quitRequested, c.quit);
    set(gg::g_spaceshipFlags, c.flags);
    call_(RunEndGameSequence, VM_FN(RunEndGameSequence), w(6));
    EXPECT_EQ(calls(), c.expected) << c.quit << " " << c.flags;
  }
}

}  // namespace
