// Code segment 1030, the end of a city's turn: disorder or order with the city's gold, celebration
// and its growth, the nation's research and score, and for the human's own cities pollution,
// meltdown and the upkeep of the buildings. A part of ProcessCity's body (see cities_turn_frame.h).
// A pollution square past the map's side changes nothing; a production byte naming no unit type
// counts in no type's entry of g_unitsInProduction.
#include "game/ai/ai_diplomacy.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/cities/cities_turn_frame.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_window.h"
#include "game/reports/reports_notes.h"
#include "game/scenes/scenes_city_view.h"
#include "game/scenes/scenes_events.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/units/units_combat.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_customize.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"

namespace city_turn_frame {

namespace {

constexpr uint16_t kDisorderSound = 36, kCelebrationSound = 34, kCelebrationEndSound = 35, kStopSound = 1;
constexpr uint16_t kMessagePicture = 4, kPollutionPicture = 6;
constexpr uint16_t kMessageX = 100, kMessageY = 80, kPollutionX = 80, kPollutionY = 64;
constexpr uint16_t kAnimationView = 0xFFFE;  // ShowCityView's mode for an animation over the view
constexpr uint16_t kOptionAdvice = 0x0001, kOptionAnimations = 0x0008;
constexpr uint16_t kAnarchyGovernment = 5, kChangeInProgress = 0x0004;
constexpr uint16_t kCelebrationGrowthGovernment = 4;
constexpr int16_t kCelebrationSize = 3, kSizeCap = 10;
constexpr uint16_t kSizeCapLifter = 9, kPowerPlant = 21, kMeltdownGuard = 66;
constexpr uint16_t kScienceWonder = 20;
constexpr uint16_t kRuleResearch = 0x0008;
constexpr uint16_t kPollutionBit = 0x40, kCityBit = 0x01, kTerrainOcean = 10;
constexpr uint16_t kImprovementNames = 131, kSoldWithMap = 8, kDearerImprovement = 2;
constexpr uint16_t kUpkeepAdvanceA = 34, kUpkeepAdvanceB = 37;
constexpr uint32_t kCostWord = 0, kUpkeepWord = 1;
constexpr int16_t kNoTarget = -1;

FarPtr message() { return gg_addr(gg::g_messageText); }

int16_t nation_word(const GameGlobal& g, uint16_t nation) { return s16(gg_read16(g, nation)); }
void add_nation_word(const GameGlobal& g, uint16_t nation, int32_t v) {
  gg_write16(g, nation, u16(nation_word(g, nation) + v));
}

void sound(const CityTurn& t, uint16_t number) { rt_call_caller_pops(PlaySoundEffect, t.from, number, uint16_t{1}); }

// g_messageText = head, the city's name, tail.
void city_message(const CityTurn& t, const GameGlobal& head, const GameGlobal& tail) {
  set_message_text(gg_addr(head));
  rt_call_caller_pops(AppendCityName, t.from, t.city);
  append_message_text(gg_addr(tail));
}

// g_messageText = head, the leader's title under the government, middle, the city's name, tail.
void titled_message(const CityTurn& t, uint16_t government, const GameGlobal& head, const GameGlobal& middle,
                    const GameGlobal& tail) {
  set_message_text(gg_addr(head));
  append_message_text(gg_addr(gg::g_leaderTitles, government), kCityNameLimit);
  append_message_text(gg_addr(middle));
  rt_call_caller_pops(AppendCityName, t.from, t.city);
  append_message_text(gg_addr(tail));
}

void show_message(const CityTurn& t, uint16_t picture, uint16_t x = kMessageX, uint16_t y = kMessageY) {
  gg_set_word(gg::g_messagePicture, picture);
  rt_call_caller_pops(ShowTextDialog, t.from, message(), x, y);
}

void show_animation(const CityTurn& t, uint32_t (*animation)(uint32_t)) {
  rt_call_caller_pops(ShowCityView, t.from, t.city, kAnimationView);
  rt_call_caller_pops(animation, t.from);
  rt_call_caller_pops(TransitionStub_1108_01A9, t.from, uint16_t{0}, uint16_t{1});
}

void count_in_production(uint16_t owner, int8_t code, int32_t change) {
  if (!production_is_unit(code)) return;
  const uint32_t i = owner * static_cast<uint32_t>(kGgUnitTypes) + static_cast<uint32_t>(code);
  gg_write16(gg::g_unitsInProduction, i, u16(s16(gg_read16(gg::g_unitsInProduction, i)) + change));
}

// A computer's city chooses its production again as it falls into disorder or leaves it.
void rechoose(const CityTurn& t) {
  const uint16_t owner = t.rec.owner();
  count_in_production(owner, t.rec.production_code(), -1);
  t.rec.set_production(static_cast<uint8_t>(rt_call_caller_pops(ChooseCityProduction, t.from, owner, t.city)));
  count_in_production(owner, t.rec.production_code(), +1);
}

int16_t government_of(uint16_t nation) { return s16(gg_read16(gg::g_government, nation)); }

void fall_into_disorder(const CityTurn& t, bool human_nation) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const bool before = c.has_status(CITY_DISORDER);
  const uint16_t options = gg_read16(gg::g_gameOptions);
  if (human_nation) {
    city_message(t, gg::g_strDisorderHead, gg::g_strDisorderTail);
    sound(t, kDisorderSound);
    if ((options & kOptionAnimations) != 0 && !before && gg_read16(gg::g_disorderAnimShownThisTurn) == 0) {
      show_animation(t, PlayCivilDisorderAnimation);
      gg_set_word(gg::g_disorderAnimShownThisTurn, 1);
    } else {
      show_message(t, kMessagePicture);
    }
    sound(t, kStopSound);
    if (!before) {
      gg_set_word(gg::g_requestCityScreen, 1);
      if ((options & kOptionAdvice) != 0)
        rt_call_caller_pops(ShowInstantAdvice, t.from, gg_addr(gg::g_strDisorderAdvice));
    }
  }
  if (before) {
    if (government_of(owner) != static_cast<int16_t>(kAnarchyGovernment)) return;
    sound(t, kDisorderSound);
    city_message(t, gg::g_strAnarchyHead, gg::g_strAnarchyTail);
    if (owner == gg_read16(gg::g_humanPlayer)) {
      rt_call_caller_pops(ShowNewspaper, t.from, t.city);
      const uint32_t own = owner * kGgNations;
      gg_write16(gg::g_diplomacyStatus, own, u16(gg_read16(gg::g_diplomacyStatus, own) | kChangeInProgress));
    }
    rt_call_caller_pops(SetGovernment, t.from, owner, uint16_t{0});
    sound(t, kStopSound);
    return;
  }
  c.set_status(c.status() | CITY_DISORDER);
  if (!human_nation) rechoose(t);
  rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, t.from, u16(t.x()), u16(t.y()));
}

void keep_order(const CityTurn& t, bool human_nation) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  if (c.has_status(CITY_DISORDER)) {
    c.set_status(c.status() & ~CITY_DISORDER);
    if (human_nation) {
      gg_set_word(gg::g_messagePicture, kMessagePicture);
      city_message(t, gg::g_strOrderHead, gg::g_strOrderTail);
      rt_call_caller_pops(ShowTextDialog, t.from, message(), kMessageX, kMessageY);
    } else {
      rechoose(t);
    }
    rt_call_caller_pops(RedrawMapSquareIfSeenByHuman, t.from, u16(t.x()), u16(t.y()));
  }
  if (government_of(owner) != 0) add_nation_word(gg::g_treasury, owner, word_at(gg::g_cityTax));
}

// A city celebrating a second turn running grows under government 4 and above while its food
// exceeds what its citizens and settlers eat; the box is not touched.
void grow_by_celebration(const CityTurn& t) {
  const CityRecord& c = t.rec;
  if (government_of(c.owner()) < static_cast<int16_t>(kCelebrationGrowthGovernment)) return;
  if (s16(2 * t.size() + t.settler_food()) >= word_at(gg::g_cityYields)) return;
  if (t.size() >= kSizeCap && !c.has_improvement(kSizeCapLifter)) return;
  c.set_size(c.size() + 1u);
}

void celebrate(const CityTurn& t, bool human_nation, int16_t balance) {
  const CityRecord& c = t.rec;
  const int16_t government = government_of(c.owner());
  const int16_t happy = word_at(gg::g_cityHappyCount), size = t.size();
  const bool festive = word_at(gg::g_cityUnhappyCount) == 0 && size >= kCelebrationSize &&
                       happy >= (size + 1) / 2 && government != 0;
  const bool celebrating = c.has_status(CITY_CELEBRATING);
  if (festive && !celebrating) {
    if (human_nation && government != 0) {
      titled_message(t, u16(government), gg::g_strCelebrationHead, gg::g_strCelebrationTitleEnd,
                     gg::g_strCelebrationTail);
      sound(t, kCelebrationSound);
      if ((gg_read16(gg::g_gameOptions) & kOptionAnimations) != 0) show_animation(t, PlayCelebrationAnimation);
      else rt_call_caller_pops(ShowNewspaper, t.from, t.city);
      sound(t, kStopSound);
    }
    c.set_status(c.status() | CITY_CELEBRATING);
  } else if (festive) {
    grow_by_celebration(t);
  } else if (balance >= 0 && celebrating) {
    if (human_nation && government != 0) {
      sound(t, kCelebrationEndSound);
      titled_message(t, u16(government), gg::g_strCelebrationEndHead, gg::g_strCelebrationEndTitleEnd,
                     gg::g_strCelebrationEndTail);
      rt_call_caller_pops(ShowNewspaper, t.from, t.city);
      sound(t, kStopSound);
    }
    c.set_status(c.status() & ~CITY_CELEBRATING);
  }
}

void disorder_and_celebration(const CityTurn& t) {
  const uint16_t owner = t.rec.owner();
  if (owner == 0) return;
  const bool human_nation = (gg_read16(gg::g_humanQorsMask) >> owner & 1u) != 0;
  const int16_t balance = s16(word_at(gg::g_cityHappyCount) - word_at(gg::g_cityUnhappyCount));
  if (balance < 0) fall_into_disorder(t, human_nation);
  else keep_order(t, human_nation);
  celebrate(t, human_nation, balance);
}

// The nation's research cost per advance it knows.
int16_t research_multiplier(uint16_t nation, bool human) {
  const int16_t difficulty = word_at(gg::g_difficultyLevel);
  int16_t m = human ? s16(2 * difficulty + 6) : s16(14 - difficulty);
  m = s16(m + word_at(gg::g_researchCostLeaderBonus));
  if (human) {
    const int16_t floor = s16(11 - s16(gg_read16(gg::g_qorTechCount, nation)));
    if (floor > m) m = floor;
  }
  return m;
}

void complete_research(const CityTurn& t, uint16_t nation) {
  if ((gg_read16(gg::g_gameRuleFlags) & kRuleResearch) != 0)
    rt_call_caller_pops(CompleteResearch, t.from, nation, uint16_t{0});
}

void add_science_and_score(const CityTurn& t) {
  const uint16_t owner = t.rec.owner();
  const bool human = owner == gg_read16(gg::g_humanPlayer);
  const auto progress = [&] { return s16(gg_read16(gg::g_qorResearchProgress, owner)); };
  const auto set_progress = [&](int32_t v) { gg_write16(gg::g_qorResearchProgress, owner, u16(v)); };
  const auto target = [] { return word_at(gg::g_researchTarget); };
  int16_t science = word_at(gg::g_cityScience);
  if (human && ((target() != kNoTarget && knows(t.from, owner, u16(target()))) ||
                (target() == kNoTarget && progress() != 0))) {
    gg_set_word(gg::g_researchTarget, u16(kNoTarget));
    complete_research(t, owner);
    set_progress(0);
  }
  if (government_of(owner) == 0) science = 0;
  set_progress(progress() + science);
  if (human && word_at(gg::g_difficultyLevel) == 0 && target() >= 0 &&
      target() < static_cast<int16_t>(gg::g_advanceFirstDiscoverer.count) &&
      (gg_read16(gg::g_advanceFirstDiscoverer, u16(target())) & 7u) != 0)
    set_progress(progress() + science);
  if (rt_call_caller_pops(QorHasActiveWonder, t.from, owner, kScienceWonder) != 0)
    set_progress(progress() + science / 2);
  if (!(human && word_at(gg::g_requestCityScreen) != 0)) {
    const int16_t p = s16(progress() / (word_at(gg::g_gameYear) < 0 ? 1 : 2));
    if (p > s16(u16(s16(gg_read16(gg::g_qorTechCount, owner)) * research_multiplier(owner, human)))) {
      set_progress(0);
      complete_research(t, owner);
    }
  }
  add_nation_word(gg::g_qorScore, owner, t.size() + word_at(gg::g_cityHappyCount) - word_at(gg::g_cityUnhappyCount));
}

int16_t random_below(const CityTurn& t, int32_t n) { return s16(rt_call_caller_pops(RandomBelow, t.from, u16(n))); }

void pollute(const CityTurn& t) {
  const uint16_t owner = t.rec.owner();
  const int16_t points =
      s16(s16(t.size() * word_at(gg::g_cityPopPollutionFactor)) / 4 +
          vm_idiv16(word_at(gg::g_cityShieldTotal), word_at(gg::g_cityShieldPollutionDivisor)) - 20);
  const int16_t spread = s16(s16(word_at(gg::g_difficultyLevel) * s16(gg_read16(gg::g_qorTechCount, owner))) / 2);
  if (random_below(t, 256 - spread) >= s16(2 * points)) return;
  const uint16_t k = u16(random_below(t, 20));
  const uint16_t sx = u16(t.x() + s16(gg_read16(gg::g_cityRadiusDX, k)));
  const uint16_t sy = u16(t.y() + s16(gg_read16(gg::g_cityRadiusDY, k)));
  if (rt_call_caller_pops(IsOnMap, t.from, sx, sy) == 0) return;
  const uint16_t marks = u16(rt_call_caller_pops(GetTileImprovements, t.from, sx, sy));
  if ((marks & (kPollutionBit | kCityBit)) != 0) return;
  if (u16(rt_call_caller_pops(GetTerrainType, t.from, sx, sy)) == kTerrainOcean) return;
  rt_call_caller_pops(AddPollutionToSquare, t.from, sx, sy);
  rt_call_caller_pops(CenterMapViewOn, t.from, gg_read16(gg::g_humanPlayer), sx, sy);
  rt_call_caller_pops(RedrawMapSquare, t.from, sx, sy);
  city_message(t, gg::g_strPollutionHead, gg::g_strPollutionTail);
  show_message(t, kPollutionPicture, kPollutionX, kPollutionY);
}

void melt_down(const CityTurn& t) {
  const CityRecord& c = t.rec;
  if (!c.has_status(CITY_DISORDER) || !c.has_improvement(kPowerPlant)) return;
  if (random_below(t, 3) != 0 || knows(t.from, c.owner(), kMeltdownGuard)) return;
  const uint16_t x = u16(t.x()), y = u16(t.y());
  rt_call_caller_pops(CenterMapViewOn, t.from, gg_read16(gg::g_humanPlayer), x, y);
  rt_call_caller_pops(AnimateNuclearExplosion, t.from, x, y);
  rt_call_caller_pops(ApplyNuclearBlast, t.from, x, y);
  c.set_improvements(c.improvements() & ~(1u << (kPowerPlant - 1)));
  sound(t, kDisorderSound);
  city_message(t, gg::g_strMeltdownHead, gg::g_strMeltdownTail);
  rt_call_caller_pops(ShowNewspaper, t.from, t.city);
  sound(t, kStopSound);
}

int16_t improvement_word(uint16_t improvement, uint32_t word) {
  return s16(vm_read16(vm_far_add(gg_addr(gg::g_improvementTypes, improvement), 2 * word)));
}

// The buildings' upkeep from the treasury, improvement 2 dearer with the difficulty and two
// advances; one the treasury cannot pay for is sold at its price.
void pay_upkeep(const CityTurn& t) {
  const CityRecord& c = t.rec;
  const uint16_t owner = c.owner();
  const auto pay = [&](int32_t gold) { add_nation_word(gg::g_treasury, owner, -gold); };
  for (uint16_t b = 1; b <= 23; ++b) {
    if ((c.improvements() >> b & 1u) == 0 || government_of(owner) == 0) continue;
    const uint16_t improvement = u16(b + 1);
    pay(improvement_word(improvement, kUpkeepWord));
    if (improvement == kDearerImprovement) {
      const int16_t difficulty = word_at(gg::g_difficultyLevel);
      if (difficulty >= 2) pay(1);
      if (difficulty >= 4) pay(1);
      if (knows(t.from, owner, kUpkeepAdvanceA)) pay(1);
      if (knows(t.from, owner, kUpkeepAdvanceB)) pay(1);
    }
    if (nation_word(gg::g_treasury, owner) >= 0) continue;
    gg_write16(gg::g_treasury, owner, 0);
    c.set_improvements(c.improvements() & ~(1u << b));
    vm_write8(message(), 0);
    rt_call_caller_pops(AppendCityName, t.from, t.city);
    append_message_text(gg_addr(gg::g_strUpkeepSoldHead));
    append_message_text(rt_call_caller_pops(GetIndCString, t.from, kImprovementNames, improvement));
    append_message_text(gg_addr(gg::g_strUpkeepSoldTail));
    show_message(t, kMessagePicture);
    pay(-s16(improvement_word(improvement, kCostWord) * 10));
    if (improvement == kSoldWithMap)
      rt_call_caller_pops(SetMapViewAndRedraw, t.from, gg_read16(gg::g_humanPlayer), gg_read16(gg::g_mapViewLeft),
                          gg_read16(gg::g_mapViewTop));
  }
}

}  // namespace

void settle_disorder_to_upkeep(CityTurn& t) {
  disorder_and_celebration(t);
  add_science_and_score(t);
  if (!t.human_owner()) return;
  pollute(t);
  melt_down(t);
  pay_upkeep(t);
}

}  // namespace city_turn_frame
