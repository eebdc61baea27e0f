// Code segment 1088: the game turn. Every nation's step, then the world's events, the calendar and
// the end of the game. The random draws of the turn keep the 16-bit program's order exactly, since a
// replayed or compared game depends on the sequence.
#include "game/units/units_turn.h"

#include <algorithm>

#include "game/ai/ai_objectives.h"
#include "game/ai/ai_strategy.h"
#include "game/ai/ai_diplomacy.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_pass.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_founding.h"
#include "game/cities/cities_score.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_startup.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_history.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_replay.h"
#include "game/scenes/scenes_endings.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/scenes/scenes_palace.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_panels.h"
#include "game/units/units_active_loop.h"
#include "game/units/units_standins.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_file_dialogs.h"
#include "game/world/world_generate.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint32_t kDestroyedCallReturn = 0x1088018E;  // the destruction screen's call, which presentations watch
constexpr uint8_t kFreeCity = 0xFF;
// The slot count is also the bound for random draws of a city, so a draw may well land on a free
// slot. Callers test live_city before they use the record.
constexpr uint16_t kCitySlots = 128;
constexpr uint16_t kTreasuryCap = 30000;
constexpr uint16_t kShipUnderWayBits = 0x00FE;  // a launched spaceship of nations 1-7
constexpr uint16_t kEndCelebrated = 0x0100;
constexpr int16_t kFinalYear = 2100, kRetirementYear = 2080;  // less 20 per difficulty level
constexpr int16_t kLastPalaceReward = 37;
constexpr uint16_t kOptionAutosave = 0x02, kOptionPalace = 0x80;
constexpr uint16_t kTerrainOcean = 10;
constexpr uint16_t kUnitSentry = 0x01;
constexpr uint16_t kShip = 17, kBigShip = 18, kSeaRaider = 3, kLateSeaRaider = 7, kLeader = 26;
constexpr uint16_t kRebel = 6, kRebelB = 10, kLateRebel = 4, kLateRebelB = 9;
constexpr int16_t kAdvanceNoSeaRaids = 58, kAdvanceLateSeaRaiders = 56, kAdvanceLateRebels = 35,
                  kAdvanceMiddleRebels = 34;
constexpr int16_t kTurnWonders = 21, kWonderGranted = 17, kWonderTwoAdvances = 14, kAdvanceWonderGranted = 46;
constexpr uint16_t kPeace = 0x02, kContact = 0x01, kTurnedAgainstHuman = 0x100, kDiplomacyNoWonders = 0x04,
                   kDiplomacyEmbassyPicture = 0x40;

int16_t word_of(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
void set_word(const GameGlobal& g, uint32_t i, int32_t v) { gg_write16(g, i, u16(v)); }
FarPtr message() { return gg_addr(gg::g_messageText); }
int16_t turn_human() { return word_of(gg::g_humanPlayer); }
// A game can run without a human player, with g_humanPlayer at -1. Test this before using the
// human's number as a table index.
bool has_human() { return turn_human() >= 0 && turn_human() < static_cast<int16_t>(kGgNations); }

int16_t turn_random_below(uint32_t from, int16_t n) { return s16(rt_call_caller_pops(RandomBelow, from, u16(n))); }
int16_t clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : v > high ? high : v; }

// The low three bits hold a nation number, and zero counts as undiscovered. Nation 0 as the first
// discoverer would therefore read the same as nobody.
bool world_discovered(int16_t advance) { return (gg_read16(gg::g_advanceFirstDiscoverer, u16(advance)) & 7u) != 0; }
// No nation (the turn of a game without a human player) knows nothing.
bool knows(uint32_t from, int16_t nation, int16_t advance) {
  if (nation < 0) return false;
  return rt_call_caller_pops(PlayerKnowsAdvance, from, u16(nation), u16(advance)) != 0;
}
// A free slot is marked in the status byte, so the owner and size of a record mean something only
// after this test.
bool live_city(uint16_t k) { return city_record(k).status() != kFreeCity; }
int16_t owner_of(uint16_t k) { return static_cast<int8_t>(city_record(k).owner()); }

void show_message(uint32_t from, uint16_t x, uint16_t y) { rt_call_caller_pops(ShowTextDialog, from, message(), x, y); }
// LoadKingText also replaces the text tokens, so the parameters they stand for must be set before
// this call. The finished text stays in the message buffer for show_message or ShowTextDialog.
void king_text(uint32_t from, const GameGlobal& name) {
  vm_write8(message(), 0);
  rt_call_caller_pops(LoadKingText, from, gg_addr(name));
}
// The caller puts the news text into the message buffer first.
void newspaper(uint32_t from) { rt_call_caller_pops(ShowNewspaper, from, uint16_t{0xFFFF}); }
// Adds back the 20 years that each difficulty level takes off, so one constant serves all levels:
// at level 3 the year 2040 gives 2040 + 60 = 2100. The callers test for equality, which works
// because the calendar moves a single year a turn from 1850 on and cannot jump over the value.
int16_t final_year_offset() { return s16(u16(word_of(gg::g_gameYear) + 20 * word_of(gg::g_difficultyLevel))); }
uint16_t tribe_sound(int16_t nation) {
  const uint32_t tribe = gg_read16(gg::g_playerQorId, u16(nation));
  return vm_read16(vm_far_add(gg_addr(gg::g_qorAttributes, tribe), 8));
}

// The calendar's step: fine in the modern years, one a turn while a spaceship travels.
int16_t year_step(int16_t year) {
  // This test comes first because it overrides the table below: with a ship under way even an
  // early year advances by one, so an arrival year that is compared for equality cannot be stepped
  // over.
  if ((gg_word(gg::g_spaceshipFlags) & kShipUnderWayBits) != 0) return 1;
  if (year < 1000) return 20;
  if (year < 1500) return 10;
  if (year < 1750) return 5;
  if (year < 1850) return 2;
  return 1;
}

void advance_calendar() {
  // There is no year 0. Coming from -20 the sum is 0 and becomes 1; the next step gives 21, which
  // is pulled back to 20, so the years run -20, 1, 20, 40.
  int16_t year = s16(u16(word_of(gg::g_gameYear) + year_step(word_of(gg::g_gameYear))));
  if (year == 0) {
    year = 1;
    // The crossing into the positive years happens once, and there the research progress of all
    // nations, living or not, is doubled.
    for (uint32_t n = 0; n < kGgNations; ++n)
      gg_write16(gg::g_qorResearchProgress, n, u16(gg_read16(gg::g_qorResearchProgress, n) << 1));
  }
  if (year == 21) year = 20;
  set_word(gg::g_gameYear, 0, year);
}

// Every 50th turn: the autosave, the research leader's bonus and the replay's two census events.
void fiftieth_turn(uint32_t from) {
  // The caller has already ruled out -1, which matters because this number indexes the city counts
  // below without another test.
  const int16_t h = turn_human();
  if ((gg_word(gg::g_gameOptions) & kOptionAutosave) != 0 && final_year_offset() != kFinalYear) {
    rt_call_caller_pops(SaveGameAsDialog, from);
    rt_call_caller_pops(RepaintMainWindows, from);
  }
  // Recounts the maximum over nations 1 to 7, leaving out nation 0 and without looking at who is
  // alive. ProcessGameTurn's own count at the start of the turn covers living nations, nation 0
  // included.
  int16_t most = 0;
  for (uint32_t n = 1; n < kGgNations; ++n) most = std::max(most, word_of(gg::g_qorTechCount, n));
  set_word(gg::g_maxQorTechCount, 0, most);
  // The bonus is how far the best nation is ahead of one advance per nine turns, kept within 0 to
  // 6 and zero in negative years. With 25 advances at turn 200 it is 25 - 22 = 3.
  int16_t bonus = 0;
  if (word_of(gg::g_gameYear) >= 0)
    bonus = clamp(s16(u16(most - word_of(gg::g_gameTurn) / 9)), 0, 6);
  set_word(gg::g_researchCostLeaderBonus, 0, bonus);
  // The population is split into a high and a low part for the event: 1000 is passed as 3 and 232.
  const int16_t people = s16(rt_call_caller_pops(ComputeQorPopulation, from, u16(h)));
  rt_call_caller_pops(AddReplayEvent, from, uint16_t{11}, uint16_t{3}, gg_read16(gg::g_qorCityCount, u16(h)),
                      u16(people / 256), u16(people & 255), uint16_t{0});
  // Packs the nations by rank, two to a word: rank / 2 picks the word, and an odd rank goes into
  // the upper four bits. Nation 3 at rank 7 adds 48 to ranks[3], nation 5 at rank 6 adds 5, giving
  // 53. Rank 7 is the strongest, so passing ranks[3] first lists the nations from the top down.
  uint16_t ranks[4] = {};
  for (uint16_t j = 1; j < kGgNations; ++j) {
    if ((gg_word(gg::g_aliveQorsMask) >> j & 1u) == 0) continue;
    const int16_t r = word_of(gg::g_qorRank, j);
    ranks[(r / 2) & 3] |= (r & 1) != 0 ? u16(j * 16) : j;
  }
  rt_call_caller_pops(AddReplayEvent, from, uint16_t{12}, uint16_t{4}, ranks[3], ranks[2], ranks[1], ranks[0]);
}

// Bit 0 of a city's improvements is the one tested. A human without such a city gets no palace
// reward, whatever the score.
bool human_has_palace() {
  for (uint16_t k = 0; k < kCitySlots; ++k)
    if (live_city(k) && owner_of(k) == turn_human() && (city_record(k).improvements() & 1u) != 0) return true;
  return false;
}

void palace_reward(uint32_t from) {
  if (!has_human() || !human_has_palace() || (gg_word(gg::g_gameOptions) & kOptionPalace) == 0 ||
      (gg_word(gg::g_spaceshipFlags) & kEndCelebrated) != 0)
    return;
  // The score is compared with the threshold of the next improvement, and at most one is granted a
  // turn however far the score is ahead.
  const int16_t score = s16(rt_call_caller_pops(ShowQorvaniaScore, from, u16(turn_human()), uint16_t{0}));
  const int16_t count = word_of(gg::g_palaceImprovementCount);
  const int16_t needed = s16(rt_call_caller_pops(GetPalaceImprovementThreshold, from, u16(count + 1)));
  if (score < needed) return;
  // The count goes on rising past the last reward, and with it the next threshold. Beyond 37 no
  // scene is run, but RunEndGameSequence still uses the count for the rating.
  set_word(gg::g_palaceImprovementCount, 0, count + 1);
  if (count + 1 <= kLastPalaceReward) rt_call_caller_pops(RunPalaceImprovement, from, u16(count + 1));
}

// The end of the game: the conquest, the arrival and the final year, each with its news; then the
// end-of-game sequence once a game and the question whether to go on.
void end_of_game(uint32_t from) {
  rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_strGameOverNews));
  // A conquest is handled first and clears the arrival, so the spaceship's scene and news below
  // are skipped and the end sequence receives -1.
  if (gg_word(gg::g_conquestVictory) != 0) {
    rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_strConquestNews));
    set_word(gg::g_spaceshipArrivedQor, 0, -1);
    newspaper(from);
    rt_call_caller_pops(ShowConquerorEnding, from);
  }
  const int16_t arrived = word_of(gg::g_spaceshipArrivedQor);
  if (arrived != -1) {
    rt_call_caller_pops(ShowSpaceshipArrival, from, u16(arrived));
    rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_qorAdjectives, u16(arrived) & 7u));
    rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strSpaceshipNews));
    newspaper(from);
  }
  if (final_year_offset() == kFinalYear && has_human()) {
    rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_leaderNames, u16(turn_human())));
    rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strFinalYearNews));
    // The nation's own sound accompanies the news, and the call after the newspaper switches to
    // sound 1. grant_wonder brackets its dialogs in the same way.
    rt_call_caller_pops(PlaySoundEffect, from, tribe_sound(turn_human()), uint16_t{3});
    newspaper(from);
    rt_call_caller_pops(PlaySoundEffect, from, uint16_t{1}, uint16_t{1});
  }
  if ((gg_word(gg::g_spaceshipFlags) & kEndCelebrated) == 0)
    rt_call_caller_pops(RunEndGameSequence, from, gg_word(gg::g_spaceshipArrivedQor));
  // Set after the sequence, since RunEndGameSequence returns early once this bit is there. From
  // then on a game that is continued gets neither the hall of fame entry nor palace rewards again.
  gg_set_word(gg::g_spaceshipFlags, gg_word(gg::g_spaceshipFlags) | kEndCelebrated);
  // After a conquest there is no question about going on: the quit request is set and the function
  // ends.
  if (gg_word(gg::g_conquestVictory) != 0) {
    gg_set_word(gg::g_quitRequested, 1);
    return;
  }
  king_text(from, gg::g_szGoOnQuestionText);
  const int16_t choice = s16(rt_call_caller_pops(ShowTextDialog, from, message(), uint16_t{80}, uint16_t{80}));
  // The first answer, 0, gives 1 and quits; answer 1 gives 0 and lets the game go on.
  set_word(gg::g_quitRequested, 0, 1 - choice);
}

// One nation's step; false when the turn ends with it.
bool nation_step(uint32_t from, uint16_t n) {
  // The order within a step matters: the cities' pass comes first, then the treasury cap,
  // government and diplomacy, the strategy and objectives, and last the units' moves. Returning
  // false makes ProcessGameTurn stop at once, so the world's events are skipped and neither the
  // turn counter nor the year advances.
  const int16_t h = turn_human();
  // Cleared for dead nations too, before the test below, so no score of the previous turn is left
  // when scores_of_the_turn adds to it.
  set_word(gg::g_qorScore, n, 0);
  const bool resuming = gg_word(gg::g_resumeAfterLoad) != 0;
  // After loading a game the turn is taken up at the human: nations with lower numbers are passed
  // over.
  if ((gg_word(gg::g_aliveQorsMask) >> n & 1u) == 0 || (s16(n) < h && resuming)) return true;
  // The human's city pass is not run a second time for a resumed turn. The flag is cleared after
  // the human's moves, so the nations that follow are processed in full.
  if (!resuming) rt_call_caller_pops(ProcessQorCitiesAndAiRates, from, n);
  if (word_of(gg::g_treasury, n) > static_cast<int16_t>(kTreasuryCap)) gg_write16(gg::g_treasury, n, kTreasuryCap);
  rt_call_caller_pops(ProcessQorGovernmentAndDiplomacy, from, n);
  rt_call_caller_pops(AIAnalyzeQorStrategy, from, n);
  rt_call_caller_pops(RebuildAiObjectives, from, n);
  if (s16(n) == h) {
    rt_call_caller_pops(DrawStatusQorPanels, from);
    // Having neither cities nor settlers means the human is out. The request becomes -1, which is
    // non-zero and so prevents the moves below, but is not 2, so the end-of-game sequence is not
    // run from here.
    if (gg_read16(gg::g_qorCityCount, n) == 0 && gg_read16(gg::g_qorSettlersCount, n) == 0) {
      rt_call_caller_pops(ShowQorvaniaDestroyed, kDestroyedCallReturn);
      set_word(gg::g_quitRequested, 0, -1);
    }
    if (word_of(gg::g_gameYear) > 0) set_word(gg::g_peaceTurns, 0, word_of(gg::g_peaceTurns) + 1);
  }
  rt_call_caller_pops(CheckLowResourcesWarning, from);
  // A non-zero result from the moves ends the turn right here, before the resume flag is cleared.
  if (gg_word(gg::g_quitRequested) == 0 && rt_call_caller_pops(MoveQorUnits, from, n) != 0) return false;
  gg_set_word(gg::g_resumeAfterLoad, 0);
  // A quit request ends the turn unless the game has been conquered. In that case the remaining
  // nations and events still run, so that ProcessGameTurn reaches end_of_game. The value 2 asks
  // for the end sequence before leaving.
  if (gg_word(gg::g_quitRequested) != 0 && gg_word(gg::g_conquestVictory) == 0) {
    if (gg_word(gg::g_quitRequested) == 2)
      rt_call_caller_pops(RunEndGameSequence, from, gg_word(gg::g_spaceshipArrivedQor));
    return false;
  }
  return true;
}

// From turn 51 on, a random slot is tried once a turn, and a draw of a free slot or an unsuitable
// city means no disaster. The city needs size 5 or more and an owner with more than one city, so a
// nation's last city is spared.
void city_disaster(uint32_t from) {
  if (word_of(gg::g_gameTurn) <= 50) return;
  int16_t k = 0;
  do {
    k = turn_random_below(from, kCitySlots);
    const uint16_t slot = u16(k);
    // A draw of 0 is handled like the others and then repeated, so the number of random draws here
    // varies. Changing the loop would shift the draws that come later in the turn.
    if (live_city(slot) && word_of(gg::g_qorCityCount, u16(owner_of(slot)) & 7u) > 1 &&
        static_cast<int8_t>(city_record(slot).size()) >= 5)
      rt_call_caller_pops(ProcessCityDisaster, from, slot);
  } while (k == 0);
}

// Receives the treasury as it stood at the start of the turn, so the difference is this turn's
// gain or loss.
void funds_warning(uint32_t from, int16_t before) {
  if (!has_human() || gg_word(gg::g_quitRequested) != 0) return;
  const uint16_t h = u16(turn_human());
  const int16_t now = word_of(gg::g_treasury, h);
  if (word_of(gg::g_qorCityCount, h) <= 1 || now >= 100) return;
  // Projects the turn's change ten turns ahead. With 80 left after 90 the sum is 80 - 100 = -20
  // and the warning appears; with 95 left after 100 it is 45 and nothing is shown.
  if (s16(u16(now + 10 * s16(u16(now - before)))) >= 0) return;
  if ((gg_word(gg::g_humanQorsMask) >> h & 1u) == 0) return;
  king_text(from, gg::g_szFundsWarningText);
  gg_set_word(gg::g_messagePicture, 4);
  show_message(from, 80, 80);
}

// Runs after all nation steps, because each step clears its nation's score at the start. A wonder
// is worth 25 points to whoever owns its city now, so a captured city takes the points along.
void scores_of_the_turn() {
  for (uint32_t w = 1; w <= kTurnWonders; ++w) {
    const int16_t city = word_of(gg::g_wonderCities, w);
    // Values that name no city slot, such as -1 for a wonder not yet built, are passed over before
    // they can index the city table.
    if (city == -1 || city == 128 || city < 0 || city >= kCitySlots) continue;
    const uint32_t owner = u16(owner_of(u16(city))) & 7u;
    set_word(gg::g_qorScore, owner, word_of(gg::g_qorScore, owner) + 25);
  }
  // A small countdown delays the pollution penalty. State -3 becomes -2 and skips the deduction
  // this turn; on the next turn -2 takes the deduction and becomes 0. Other states deduct 10
  // points per polluted square without changing.
  const int16_t state = word_of(gg::g_postLoadTurnState);
  if (state == -3) {
    set_word(gg::g_postLoadTurnState, 0, -2);
    return;
  }
  if (has_human()) {
    const uint16_t h = u16(turn_human());
    set_word(gg::g_qorScore, h, word_of(gg::g_qorScore, h) - 10 * word_of(gg::g_pollutedTileCount));
  }
  if (state == -2) set_word(gg::g_postLoadTurnState, 0, 0);
}

// Appears once, 20 years before the final year: at level 3 that is 2020, since 2020 + 60 = 2080.
// The sentence is put together from the title for the current government, the leader's name and
// two fixed pieces.
void retirement_notice(uint32_t from) {
  if (final_year_offset() != kRetirementYear || !has_human()) return;
  const uint16_t h = u16(turn_human());
  const uint32_t government = gg_read16(gg::g_government, h);
  rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_leaderTitles, government));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strRetirementMiddle));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_leaderNames, h));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strRetirementEnd));
  newspaper(from);
}

}  // namespace

// Turn-wide counters are set up first, then nations 0 to 7 take their steps in order, and the
// world's part follows if none of them ended the turn. The turn number and the year advance in the
// middle: the uprisings, the warming, the disaster and the power ranking see the old values, while
// the reports, the scores and the end-of-game tests see the new ones.
uint32_t ProcessGameTurn(uint32_t ret) {
  return fr_framed(VM_FN(ProcessGameTurn), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessGameTurn);
    // Taken before any income or spending, for funds_warning to compare with later.
    const int16_t before = has_human() ? word_of(gg::g_treasury, u16(turn_human())) : int16_t{0};
    for (const GameGlobal* g : {&gg::g_unitLimitWarned, &gg::g_disorderAnimShownThisTurn, &gg::g_maxQorTechCount,
                                &gg::g_aliveQorCount})
      gg_set_word(*g, 0);
    // The living nations are counted and the highest number of advances is found before the first
    // step, so all nations work with the same totals.
    for (uint32_t n = 0; n < kGgNations; ++n) {
      if ((gg_word(gg::g_aliveQorsMask) >> n & 1u) == 0) continue;
      set_word(gg::g_aliveQorCount, 0, word_of(gg::g_aliveQorCount) + 1);
      set_word(gg::g_maxQorTechCount, 0, std::max(word_of(gg::g_maxQorTechCount), word_of(gg::g_qorTechCount, n)));
    }
    for (uint16_t n = 0; n < kGgNations; ++n)
      if (!nation_step(from, n)) return;

    rt_call_caller_pops(ProcessBarbarianUprisings, from);
    rt_call_caller_pops(ProcessGlobalWarmingAndAiWonders, from);
    city_disaster(from);
    rt_call_caller_pops(UpdateQorPowerRanking, from);
    funds_warning(from, before);
    // The turn number moves before the tests below, so the 50-turn work falls on the new number.
    set_word(gg::g_gameTurn, 0, word_of(gg::g_gameTurn) + 1);
    advance_calendar();
    if (word_of(gg::g_gameTurn) % 50 == 0 && turn_human() != -1) fiftieth_turn(from);
    if (word_of(gg::g_gameTurn) >= word_of(gg::g_nextHistorianTurn)) {
      // The next report is due 20 to 59 turns from now: at turn 100 a draw of 15 sets turn 135.
      // The draw is made before the report is shown.
      const int16_t draw = turn_random_below(from, 40);
      set_word(gg::g_nextHistorianTurn, 0, draw + word_of(gg::g_gameTurn) + 20);
      rt_call_caller_pops(ShowHistorianReport, from);
    }
    scores_of_the_turn();
    palace_reward(from);
    rt_call_caller_pops(DrawStatusQorPanels, from);

    // An arrival counts for one turn, so last turn's value is cleared first. If several ships are
    // due in the same year, the nation with the highest number is kept.
    set_word(gg::g_spaceshipArrivedQor, 0, -1);
    for (uint16_t n = 1; n < kGgNations; ++n)
      if ((gg_word(gg::g_spaceshipFlags) >> n & 1u) != 0 &&
          word_of(gg::g_spaceshipArrivalYear, n) == word_of(gg::g_gameYear))
        set_word(gg::g_spaceshipArrivedQor, 0, n);
    retirement_notice(from);
    // Most turns end here. An arrival, a conquest or the final year leads on to end_of_game.
    if (word_of(gg::g_spaceshipArrivedQor) == -1 && gg_word(gg::g_conquestVictory) == 0 &&
        final_year_offset() != kFinalYear)
      return;
    end_of_game(from);
  });
}

// Reached from end_of_game and from a nation's step when the quit request is 2. The power graph is
// shown either way, and the replay menu is left out for that request.
uint32_t RunEndGameSequence(uint32_t ret, uint16_t arrived) {
  return fr_framed(VM_FN(RunEndGameSequence), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RunEndGameSequence);
    rt_call_caller_pops(ShowPowerGraph, from);
    if (gg_word(gg::g_quitRequested) != 2) rt_call_caller_pops(RunReplayMenu, from);
    // Once the end has been celebrated the score, the rating and the hall of fame are skipped, so
    // one game is not entered twice.
    if ((gg_word(gg::g_spaceshipFlags) & kEndCelebrated) != 0) return;
    const uint16_t score = u16(rt_call_caller_pops(ShowQorvaniaScore, from, gg_word(gg::g_humanPlayer), uint16_t{1}));
    // Two palace improvements make one step of the rating: 9 improvements give 9 / 2 - 1 = 3, and
    // none give -1.
    const int16_t rating = s16(u16(word_of(gg::g_palaceImprovementCount) / 2 - 1));
    rt_call_caller_pops(ShowQorvaniaRatingRanking, from, u16(rating), score);
    // The stored list is loaded first, the new entry is put into it, and the result is written
    // back. Another order would lose the earlier entries or the new one.
    rt_call_caller_pops(LoadHallOfFame, from);
    rt_call_caller_pops(InsertHallOfFameEntry, from, arrived);
    rt_call_caller_pops(SaveHallOfFame, from);
  });
}

namespace {

// An ocean square of a body of 16 squares or more with no units on it: where a raiding party lands.
bool raid_site(uint32_t from, int16_t x, int16_t y) {
  return rt_call_caller_pops(GetTerrainType, from, u16(x), u16(y)) == kTerrainOcean &&
         s16(rt_call_caller_pops(GetTileUnitQor, from, u16(x), u16(y))) == -1 &&
         s16(rt_call_caller_pops(GetBodySize, from, u16(x), u16(y))) >= 16;
}

void sea_raid(uint32_t from) {
  // A world with no such square would draw for ever; look first, without drawing.
  bool any = false;
  // The scan covers rows 3 to 46, the same rows the draw below can produce.
  for (int16_t x = 0; x < static_cast<int16_t>(kGgMapWidth) && !any; ++x)
    for (int16_t y = 3; y <= 46 && !any; ++y) any = raid_site(from, x, y);
  if (!any) return;
  int16_t x = 0, y = 0;
  do {
    x = turn_random_below(from, 80);
    y = s16(u16(turn_random_below(from, 44) + 3));
  } while (!raid_site(from, x, y));
  // The raid grows by one step every 150 turns, up to 3: turn 100 gives 1, turn 200 gives 2 and
  // turn 320 gives 3, which also brings the bigger ship.
  const int16_t r = clamp(s16(u16(word_of(gg::g_gameTurn) / 150 + 1)), 1, 3);
  rt_call_caller_pops(CreateUnit, from, uint16_t{0}, r < 3 ? kShip : kBigShip, u16(x), u16(y));
  const uint16_t raider = world_discovered(kAdvanceLateSeaRaiders) ? kLateSeaRaider : kSeaRaider;
  // The ship is already on the square when its party is created there. The loop makes r raiders
  // and then the leader, so at turn 320 three raiders and one leader. A unit that could not be
  // created returns -1 and is skipped.
  for (int16_t t = 0; t <= r; ++t) {
    const int16_t unit =
        s16(rt_call_caller_pops(CreateUnit, from, uint16_t{0}, t == r ? kLeader : raider, u16(x), u16(y)));
    if (unit == -1) continue;
    const UnitRecord u = unit_record(0, u16(unit));
    u.set_status(u.status() | kUnitSentry);
  }
}

// Squares are stored column by column, 50 to a column, and each bit of the byte stands for the
// nation of that number.
uint8_t visibility(int16_t x, int16_t y) { return gg_read8(gg::g_tileVisibility, u16(x * 50 + y)); }

// Centres the view on the nearest city, not on the landing square, and names that city in the
// text.
void announce_uprising(uint32_t from, uint16_t city) {
  const CityRecord c = city_record(city);
  rt_call_caller_pops(CenterMapViewOn, from, u16(turn_human()), uint16_t{c.x()}, uint16_t{c.y()});
  rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_strUprisingStart));
  // The later advance is tested first, since a world that has it may have the middle one as well.
  const GameGlobal& who = world_discovered(kAdvanceLateRebels)     ? gg::g_strUprisingLate
                          : world_discovered(kAdvanceMiddleRebels) ? gg::g_strUprisingMiddle
                                                                   : gg::g_strUprisingEarly;
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(who));
  rt_call_caller_pops(AppendCityName, from, city);
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strUprisingEnd));
  gg_set_word(gg::g_messagePicture, 2);
  show_message(from, 100, 32);
}

// One slot is drawn a turn, and it must hold a city of the human. That city only sets where the
// search begins: the party lands near whichever city is nearest to the chosen square, which may
// belong to another nation.
void land_uprising(uint32_t from) {
  const int16_t k = turn_random_below(from, kCitySlots);
  if (!live_city(u16(k)) || owner_of(u16(k)) != turn_human()) return;
  // The plunder value acts as a percentage: a city worth 30 gets past this line in 30 of 100
  // draws.
  if (turn_random_below(from, 100) >= s16(rt_call_caller_pops(GetCityPlunderGold, from, u16(k)))) return;
  const CityRecord home = city_record(u16(k));
  // Candidate squares lie up to 6 columns and rows from the city. After 98 failures the last pass
  // still makes its two draws before giving up, which keeps the random sequence the same.
  for (int i = 1; i <= 99; ++i) {
    int16_t x = s16(u16(home.x() + turn_random_below(from, 13) - 6));
    const int16_t y = s16(u16(home.y() + turn_random_below(from, 13) - 6));
    if (i == 99) return;
    // The candidates are not bounded: a column beyond the edge wraps round, a row off the map is no candidate.
    x = s16(rt_call_caller_pops(WrapMapX, from, u16(x)));
    if (y < 0 || y >= static_cast<int16_t>(kGgMapHeight)) continue;
    const int16_t n = s16(rt_call_caller_pops(FindNearestCity, from, u16(x), u16(y)));
    if (n < 0) continue;
    const CityRecord near = city_record(u16(n));
    const int16_t d = s16(rt_call_caller_pops(MapDistance, from, u16(x), uint16_t{near.x()}, u16(y), uint16_t{near.y()}));
    // The nearest city must be at least 6 away, so the party does not appear right beside a city.
    if (d < 6) continue;
    if (rt_call_caller_pops(CheckAdjacentForeignUnits, from, uint16_t{0}, u16(x), u16(y)) != 0) continue;
    if (rt_call_caller_pops(GetTerrainType, from, u16(x), u16(y)) == kTerrainOcean) continue;
    if (s16(rt_call_caller_pops(GetTileUnitQor, from, u16(x), u16(y))) != -1) continue;
    // Land of the same body as the nearest city is required, so the party is not put on a separate
    // island.
    if (rt_call_caller_pops(GetBodyId, from, uint16_t{near.x()}, uint16_t{near.y()}) !=
        rt_call_caller_pops(GetBodyId, from, u16(x), u16(y)))
      continue;
    const bool humans = owner_of(u16(n)) == turn_human();
    // The dialog comes before the units are created, and only if the human can see the square and
    // the nearest city is the human's.
    if (humans && has_human() && (visibility(x, y) >> turn_human() & 1u) != 0) announce_uprising(from, u16(n));
    // Bigger cities draw bigger parties: for size 10 the draw is 0 to 4, raised to at least 2. The
    // loop below then creates m followers and one leader, so m + 1 units.
    const int16_t m = clamp(turn_random_below(from, s16(static_cast<int8_t>(near.size()) / 2)), 2, 99);
    const bool late = world_discovered(kAdvanceLateRebels);
    for (int16_t j = 0; j <= m; ++j) {
      // The types change in groups of four: followers 0 to 3 are of the first type, 4 to 7 of the
      // second, 8 to 11 of the first again.
      const bool second = (j & 4) != 0;
      const uint16_t type = j == m ? kLeader : late ? (second ? kLateRebelB : kLateRebel) : (second ? kRebelB : kRebel);
      const int16_t unit = s16(rt_call_caller_pops(CreateUnit, from, uint16_t{0}, type, u16(x), u16(y)));
      if (unit != -1) {
        const UnitRecord u = unit_record(0, u16(unit));
        // Nations that see the square also see the new unit from the start.
        u.set_seen_by(u.seen_by() | visibility(x, y));
      }
      if (humans) rt_call_caller_pops(RedrawMapSquare, from, u16(x), u16(y));
    }
    return;
  }
}

}  // namespace

uint32_t ProcessBarbarianUprisings(uint32_t ret) {
  return fr_framed(VM_FN(ProcessBarbarianUprisings), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessBarbarianUprisings);
    const int16_t turn = word_of(gg::g_gameTurn);
    // Barbarians start earlier at higher levels: at level 0 from turn 150, at level 4 from turn
    // 30.
    if (turn < 150 - 30 * word_of(gg::g_difficultyLevel)) return;
    // Sea raids come every eighth turn, on turns 7, 15, 23 and so on, until the advance that ends
    // them is known in the world. The land uprising is tried every turn.
    if (s16(u16(turn + 1)) % 8 == 0 && !world_discovered(kAdvanceNoSeaRaids)) sea_raid(from);
    land_uprising(from);
  });
}

uint32_t UpdateQorPowerRanking(uint32_t ret) {
  return fr_framed(VM_FN(UpdateQorPowerRanking), ret, [&](uint16_t) {
    // Dead nations keep power 0. They still receive a rank below, so ranks 1 to 7 are always
    // handed out in full.
    int16_t power[kGgNations] = {};
    for (uint16_t n = 1; n < kGgNations; ++n) {
      if ((gg_word(gg::g_aliveQorsMask) >> n & 1u) == 0) continue;
      // City size weighs most here: a treasury of 320, 12 advances and a total city size of 30
      // give 10 + 12 + 240 = 262. The loop below adds each unit type's active count times the word
      // at offset 12 of its type record.
      uint16_t p = u16(word_of(gg::g_treasury, n) / 32 + word_of(gg::g_qorTechCount, n) +
                       8 * word_of(gg::g_qorTotalCitySize, n));
      for (uint32_t t = 0; t < static_cast<uint32_t>(kGgUnitTypes); ++t)
        p = u16(p + gg_read16(gg::g_activeUnits, n * kGgUnitTypes + t) *
                        vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, t), 12)));
      power[n] = s16(p);
    }
    const int16_t turn = word_of(gg::g_gameTurn);
    // The history has 150 periods of four turns, which is why it stops at turn 600. The four turns
    // of a period write to the same place, so the last of them remains; turns 40 to 43 all use
    // period 10.
    if (turn < 600) {
      const uint32_t period = static_cast<uint32_t>((turn / 4) % 150);
      for (uint16_t n = 1; n < kGgNations; ++n) {
        gg_write8(gg::g_powerHistory, period * 8 + n, static_cast<uint8_t>(clamp(power[n] / 8, 0, 255)));
        uint8_t wars = 0;
        // Contact without peace is recorded as war, one bit per opponent.
        for (uint32_t j = 0; j < kGgNations; ++j)
          if ((gg_read16(gg::g_diplomacyStatus, n * 8u + j) & 3u) == kContact) wars |= static_cast<uint8_t>(1u << j);
        gg_write8(gg::g_warStatusHistory, period * 8 + n, wars);
      }
    }
    // Picks the strongest nation not yet ranked, seven times over, giving ranks 7 down to 1. The
    // comparison is strict, so on equal power the lower nation number gets the better rank.
    bool taken[kGgNations] = {};
    for (int16_t r = 1; r <= 7; ++r) {
      uint16_t best = 0;
      for (uint16_t b = 1; b < kGgNations; ++b)
        if (!taken[b] && (best == 0 || power[b] > power[best])) best = b;
      taken[best] = true;
      set_word(gg::g_qorRank, best, 8 - r);
    }
    // Cleared first and set again only if the conditions still hold, so the flag follows the
    // current turn. The human must have rank 7, more than 4 cities and no active unit of type 25,
    // after turn 200.
    gg_set_word(gg::g_humanIsRunawayLeader, 0);
    const int16_t h = turn_human();
    if (h < 1 || h >= static_cast<int16_t>(kGgNations)) return;
    const uint16_t hu = u16(h);
    if (word_of(gg::g_qorRank, hu) != 7 || word_of(gg::g_qorCityCount, hu) <= 4 ||
        gg_read16(gg::g_activeUnits, hu * kGgUnitTypes + 25) != 0 || turn <= 200)
      return;
    gg_set_word(gg::g_humanIsRunawayLeader, 1);
    for (uint16_t i = 1; i < kGgNations; ++i) {
      if (i == hu || word_of(gg::g_qorCityCount, i) <= 1) continue;
      const uint32_t rel = i * 8u + hu;
      const uint16_t status = gg_read16(gg::g_diplomacyStatus, rel);
      // A nation at peace with the human keeps the peace and gets the extra bit. Any other gets
      // the contact bit without peace, which the history above counts as war. Nations with one
      // city or none are left alone.
      gg_write16(gg::g_diplomacyStatus, rel, status | ((status & kPeace) != 0 ? kTurnedAgainstHuman : kContact));
    }
  });
}

uint32_t GetPalaceImprovementThreshold(uint32_t ret, uint16_t n) {
  return fr_framed(VM_FN(GetPalaceImprovementThreshold), ret, [&](uint16_t) {
    uint16_t sum = 0;
    // The sum grows with the square of n, so later improvements need ever more points. For n = 3
    // at level 2 it is 5 * (1 + 2 + 3) = 30, and the threshold is 30 / 2 + 1 = 16. A higher level
    // lowers the factor and with it the threshold.
    for (int16_t i = 0; i <= s16(n); ++i) sum = u16(sum + (7 - word_of(gg::g_difficultyLevel)) * i);
    return rt_set_ax(u16(s16(sum) / 2 + 1));
  });
}

namespace {

void global_warming(uint32_t from) {
  const int16_t polluted = word_of(gg::g_pollutedTileCount);
  const int16_t level = word_of(gg::g_globalWarmingLevel);
  // The level moves one step a turn towards twice the polluted squares less 4 per past event. With
  // 10 squares, 1 event and level 5 the difference is 20 - 4 - 5 = 11, so the level becomes 6.
  const int16_t target = s16(u16(2 * polluted - 4 * word_of(gg::g_globalWarmingCount) - level));
  const int16_t sign = s16(rt_call_caller_pops(Sign, from, u16(target)));
  const int16_t now = clamp(s16(u16(level + sign)), 0, 99);
  set_word(gg::g_globalWarmingLevel, 0, now);
  if (now == 12 && polluted > 6) {
    rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_strWarmingWarning));
    newspaper(from);
  }
  // Past 16 the warming strikes and the level starts again from 0. The raised event count makes
  // the next one harder to reach: the first needs at least 9 polluted squares, the second at least
  // 11.
  if (now > 16) {
    const int16_t events = word_of(gg::g_globalWarmingCount);
    set_word(gg::g_globalWarmingCount, 0, events + 1);
    rt_call_caller_pops(ApplyGlobalWarming, from, u16(events));
    gg_set_word(gg::g_globalWarmingLevel, 0);
  }
}

// Wonders follow the ordinary improvements in the type table, so the wonder number is shifted by
// the base. Field is a byte offset: 0 is read as the cost and 4 as the advance needed.
int16_t wonder_word(int16_t w, uint32_t field) {
  return s16(vm_read16(vm_far_add(gg_addr(gg::g_improvementTypes, u16(w + kGgWonderBase)), field)));
}

bool human_builds(int16_t w) {
  for (uint16_t k = 0; k < kCitySlots; ++k)
    if (live_city(k) && owner_of(k) == turn_human() &&
        static_cast<int8_t>(city_record(k).production()) == -(w + kGgWonderBase))
      return true;
  return false;
}

// The caller has made all the checks. The wonder is recorded as built before any dialog opens, so
// the screens shown afterwards already find it taken.
void grant_wonder(uint32_t from, int16_t w, uint16_t k) {
  const CityRecord c = city_record(k);
  const uint16_t o = u16(owner_of(k)) & 7u;
  const int16_t cost = wonder_word(w, 0);
  set_word(gg::g_wonderCities, u16(w), k);
  c.set_shields(0);
  rt_call_caller_pops(AddReplayEvent, from, uint16_t{10}, uint16_t{2}, o, u16(w), uint16_t{0}, uint16_t{0});
  vm_write8(message(), 0);
  rt_call_caller_pops(AppendCityName, from, k);
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strWonderAt));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_qorAdjectives, o));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strWonderBuilt));
  rt_call_caller_pops(rt16::strcat, from, message(),
                      rt_call_caller_pops(GetIndCString, from, uint16_t{131}, u16(w + kGgWonderBase)));
  rt_call_caller_pops(rt16::strcat, from, message(), gg_addr(gg::g_strWonderEnd));
  const int16_t treasury = word_of(gg::g_treasury, o);
  // The nation pays a third of its treasury, at most 10 times the cost: with 900 and a cost of 20
  // the third is 300, the limit 200, and 700 remain. A negative treasury pays nothing.
  set_word(gg::g_treasury, o, treasury - clamp(treasury / 3, 0, s16(u16(10 * cost))));
  rt_call_caller_pops(PlaySoundEffect, from, tribe_sound(s16(o)), uint16_t{1});
  const bool embassy =
      has_human() && (gg_read16(gg::g_diplomacyStatus, u16(turn_human()) * 8u + o) & kDiplomacyEmbassyPicture) != 0;
  gg_set_word(gg::g_messagePicture, embassy ? 5 : 2);
  show_message(from, 100, 80);
  rt_call_caller_pops(ShowQorlexiconEntry, from, u16(w + kGgWonderBase), uint16_t{1});
  rt_call_caller_pops(PlaySoundEffect, from, uint16_t{1}, uint16_t{1});
  // This wonder brings its owner two advances at once, completed one after the other.
  if (w == kWonderTwoAdvances) {
    rt_call_caller_pops(CompleteResearch, from, o, uint16_t{0});
    rt_call_caller_pops(CompleteResearch, from, o, uint16_t{0});
  }
  // Human cities that were producing the same wonder have lost their goal, so their city screens
  // are opened one by one.
  for (uint16_t j = 0; j < kCitySlots; ++j)
    if (live_city(j) && owner_of(j) == turn_human() &&
        static_cast<int8_t>(city_record(j).production()) == -(w + kGgWonderBase))
      rt_call_caller_pops(ShowCityScreen, from, u16(turn_human()), j);
}

// One lot of the computer players' wonders; true when a wonder was given.
bool wonder_attempt(uint32_t from, int i) {
  const int16_t difficulty = word_of(gg::g_difficultyLevel);
  const int16_t h = turn_human();
  // The wonder is drawn before the city, and some refusals return between the two draws. Moving a
  // test across a draw would change the random sequence of the turn.
  int16_t w = s16(u16(turn_random_below(from, kTurnWonders) + 1));
  // At level 0 computer players get no wonder whose advance the human lacks; at levels 0 and 1 a
  // wonder the human is building is swapped for number 17.
  if (difficulty == 0 && !knows(from, h, wonder_word(w, 4))) return false;
  if (difficulty <= 1 && human_builds(w)) w = kWonderGranted;
  const uint16_t k = u16(turn_random_below(from, kCitySlots));
  if (!live_city(k)) return false;
  const int16_t o = owner_of(k);
  if ((gg_read16(gg::g_diplomacyStatus, (u16(o) & 7u) * 8u) & kDiplomacyNoWonders) != 0) return false;
  if (w == kWonderGranted && !knows(from, o, kAdvanceWonderGranted)) return false;
  // The first attempt of a turn prefers wonder 17 if the city's owner knows its advance, the human
  // does not, and it is still unbuilt.
  if (i == 0 && knows(from, o, kAdvanceWonderGranted) && !knows(from, h, kAdvanceWonderGranted) &&
      word_of(gg::g_wonderCities, kWonderGranted) == -1)
    w = kWonderGranted;
  // The human's advance is tested before the power comparison; knows is false for a negative
  // nation, so a game without a human never indexes the power table with -1.
  if (w == kWonderGranted && knows(from, h, kAdvanceWonderGranted) &&
      word_of(gg::g_qorMilitaryPower, u16(o) & 7u) > word_of(gg::g_qorMilitaryPower, u16(h)))
    return false;
  if (o == h || word_of(gg::g_wonderCities, u16(w)) != -1) return false;
  // The city must be larger than a tenth of the cost: for a cost of 30 it needs size 4 or more.
  if (static_cast<int8_t>(city_record(k).size()) <= wonder_word(w, 0) / 10) return false;
  if (!knows(from, o, wonder_word(w, 4))) return false;
  grant_wonder(from, w, k);
  return true;
}

}  // namespace

uint32_t ProcessGlobalWarmingAndAiWonders(uint32_t ret) {
  return fr_framed(VM_FN(ProcessGlobalWarmingAndAiWonders), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessGlobalWarmingAndAiWonders);
    global_warming(from);
    // Higher levels give more attempts, one at level 0 and five at level 4, but the loop stops at
    // the first success, so at most one wonder is given a turn.
    const int16_t attempts = s16(u16(word_of(gg::g_difficultyLevel) + 1));
    for (int i = 0; i < attempts; ++i)
      if (wonder_attempt(from, i)) return;
  });
}
