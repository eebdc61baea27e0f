// Code segment 1170: the advances a nation knows and the one routine through which it gains one.
// Its messages are built with the bounded append of segment 1038, so long names never run past
// g_messageText; a wonder whose city is gone (128) counts as owned by nobody rather than reading a
// record past the city table.
#include "game/cities/cities_research.h"

#include "game/ai/ai_leader_standins.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_standins.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_strings.h"
#include "game/reports/reports_lexicon_standins.h"
#include "game/reports/reports_notes.h"
#include "game/scenes/scenes_standins.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_new_game.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kAdvanceWords = 5;  // a nation's row of g_qorKnownAdvances
constexpr uint16_t kEmbassy = 0x0040;  // the human's diplomacy word toward a nation
constexpr uint16_t kDiscovererBits = 0x0007;
constexpr uint16_t kAdvanceNames = 130, kImprovementNames = 131, kUnitNames = 132;
constexpr uint16_t kAnnounceX = 100, kAnnounceY = 80, kLossX = 80, kLossY = 100;
constexpr uint16_t kPictureOwnGift = 6, kPictureOtherNation = 0, kPictureImprovementLost = 3;
constexpr int16_t kAdvanceAdvisors = 20, kAdvanceAdvice = 5, kAdvanceBoastNeeds = 8;
constexpr int16_t kAdvanceEndsImprovement2a = 34, kAdvanceEndsImprovement2b = 37;
constexpr uint32_t kImprovement2Bit = 0x00000002u;
constexpr uint16_t kReplayAdvance = 5;
constexpr int16_t kWonderPasser = 5;       // passes on advances two other nations know
constexpr int16_t kWonders = 21;
constexpr uint16_t kBoastMood = 2, kBoastTalkTicks = 12, kLeaderX = 20, kLeaderY = 139;
constexpr uint16_t kBoastNationSlot = 0, kBoastAdvanceSlot = 3;
constexpr uint16_t kLexiconAdvances = 0;
// The enabling advance: word 2 of an improvement's record, the word at byte 20 of a unit type's.
constexpr uint32_t kImprovementAdvanceField = 4, kUnitTypeAdvanceField = 20;

int16_t rule_word(const GameGlobal& table, uint32_t i, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(table, i * table.element_bytes + field)));
}

bool knows(uint32_t from, uint16_t nation, int16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(advance)) != 0;
}

FarPtr name_of(uint32_t from, uint16_t list, int16_t index) {
  return rt_call_caller_pops(GetIndCString, from, list, u16(index));
}

FarPtr plural_name(uint16_t nation) { return gg_addr(gg::g_qorPluralNames, nation); }

// The owner of the city a wonder entry names, or -1 when it is not built or its city is gone.
int16_t wonder_owner(int16_t wonder) {
  const int16_t city = s16(gg_read16(gg::g_wonderCities, u16(wonder)));
  if (city < 0 || city >= static_cast<int16_t>(gg::g_cities.count)) return -1;
  return static_cast<int16_t>(city_record(static_cast<uint32_t>(city)).owner());
}

// A substitution slot takes a name's first 31 characters, so it never runs into the next slot.
void set_slot(uint16_t slot, FarPtr text) {
  const FarPtr to = gg_addr(gg::g_textSubstParams, slot);
  uint16_t n = 0;
  while (n + 1u < gg::g_textSubstParams.element_bytes && vm_read8(vm_far_add(text, n)) != 0) ++n;
  vm_copy_far(to, text, n);
  vm_write8(vm_far_add(to, n), 0);
}

void show_text_dialog(uint32_t from, uint16_t x, uint16_t y) {
  rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), x, y);
}

bool no_audience() { return s16(gg_read16(gg::g_audienceResponse)) == -1; }

// Who gained what, from whom, and what it enables for a nation not the human's.
void announce(uint32_t from, uint16_t nation, int16_t advance, int16_t source, uint16_t human) {
  const bool given = source != 0 && source != s16(nation);
  set_message_text(plural_name(nation), kCityNameLimit);
  append_message_text(gg_addr(given ? gg::g_strAdvanceAcquired : gg::g_strAdvanceLearnt));
  append_message_text(name_of(from, kAdvanceNames, advance));
  if (given) {
    append_message_text(gg_addr(gg::g_strAdvanceFrom));
    if (source == kAdvanceFromWonder) append_message_text(gg_addr(gg::g_strAdvanceFromWonder));
    else append_message_text(plural_name(u16(source)), kCityNameLimit);
  }
  append_message_text(gg_addr(gg::g_strAdvanceEnd));
  if (nation != human) {
    for (uint16_t i = 0; i < kGgBuildings; ++i) {
      if (rule_word(gg::g_improvementTypes, i, kImprovementAdvanceField) != advance) continue;
      append_message_text(gg_addr(gg::g_strAdvanceImprovementItem));
      append_message_text(name_of(from, kImprovementNames, s16(i)));
    }
    for (uint16_t i = 0; i < kGgUnitTypes; ++i) {
      if (rule_word(gg::g_unitTypes, i, kUnitTypeAdvanceField) != advance) continue;
      append_message_text(gg_addr(gg::g_strAdvanceUnitItem));
      append_message_text(name_of(from, kUnitNames, s16(i)));
    }
  }
  if ((nation != human || source == kAdvanceFromWonder) && no_audience()) {
    gg_set_word(gg::g_messageUnderscoreAsList, 1);
    gg_set_word(gg::g_messagePicture, nation == human ? kPictureOwnGift : kPictureOtherNation);
    show_text_dialog(from, kAnnounceX, kAnnounceY);
  }
}

// A computer leader the human has no embassy with may boast of being first.
void boast(uint32_t from, uint16_t nation, int16_t advance, uint16_t human) {
  if ((gg_read16(gg::g_advanceFirstDiscoverer, u16(advance)) & kDiscovererBits) != 0) return;
  if (!knows(from, nation, kAdvanceBoastNeeds) || knows(from, human, advance)) return;
  if (s16(rt_call_caller_pops(RandomBelow, from, uint16_t{3})) != 0) return;
  if (s16(rt_call_caller_pops(RequestLeaderAudience, from, nation, u16(-1), uint16_t{0})) == -1) return;
  gg_set_word(gg::g_audienceResponse, 0);
  gg_set_word(gg::g_leaderAudienceOpen, 0);
  vm_write8(gg_addr(gg::g_messageText), 0);
  set_slot(kBoastNationSlot, plural_name(nation));
  set_slot(kBoastAdvanceSlot, name_of(from, kAdvanceNames, advance));
  rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strAdvanceBoastText));
  gg_set_word(gg::g_leaderMood, kBoastMood);
  gg_set_word(gg::g_leaderTalkTicks, kBoastTalkTicks);
  rt_call_caller_pops(ShowLeaderMessage, from, gg_addr(gg::g_messageText), kLeaderX, kLeaderY);
  rt_call_caller_pops(EndLeaderAudience, from);
}

}  // namespace

uint32_t PlayerKnowsAdvance(uint32_t ret, uint16_t nation, uint16_t advance) {
  return fr_framed(VM_FN(PlayerKnowsAdvance), ret, [&](uint16_t) {
    const int16_t a = s16(advance);
    if (a == kNoAdvance) return rt_set_ax(1);
    if (a >= kRepeatableAdvance || nation == 0 || a < kNoAdvance) return rt_set_ax(0);
    const uint16_t word = gg_read16(gg::g_qorKnownAdvances, nation * kAdvanceWords + a / 16u);
    return rt_set_ax((word >> (a % 16)) & 1u);
  });
}

uint32_t GiveAdvance(uint32_t ret, uint16_t nation, uint16_t advance, uint16_t source) {
  return fr_framed(VM_FN(GiveAdvance), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GiveAdvance);
    const int16_t a = s16(advance), src = s16(source);
    if (knows(from, nation, a)) return;
    if (a != kRepeatableAdvance) {
      const uint32_t word = nation * kAdvanceWords + static_cast<uint32_t>(a) / 16u;
      gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (a % 16));
      gg_write8(gg::g_advanceSource, nation * static_cast<uint32_t>(kAdvanceCount) + static_cast<uint32_t>(a),
                source & 0xFFu);
    }
    if (gg_read16(gg::g_gameTurn) == 0) return;
    gg_write16(gg::g_qorTechCount, nation, gg_read16(gg::g_qorTechCount, nation) + 1u);

    const uint16_t human = gg_read16(gg::g_humanPlayer);
    const bool embassy = (gg_read16(gg::g_diplomacyStatus, human * kGgNations + nation) & kEmbassy) != 0;
    if (nation == human || embassy) announce(from, nation, a, src, human);
    else boast(from, nation, a, human);

    if (nation == human) {
      if (a != kRepeatableAdvance) rt_call_caller_pops(ShowQorlexiconEntry, from, advance, kLexiconAdvances);
      if (a == kAdvanceAdvisors) rt_call_caller_pops(LoadAdvisors, from);
      if (a == kAdvanceAdvice && no_audience())
        rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_strAdviceAdvance5));
    }

    if (a == kAdvanceEndsImprovement2a || a == kAdvanceEndsImprovement2b) {
      for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
        const CityRecord city = city_record(c);
        if (!city.is_free() && city.owner() == nation) city.set_improvements(city.improvements() & ~kImprovement2Bit);
      }
      if (nation == human && no_audience()) {
        set_message_text(gg_addr(gg::g_strImprovement2LostHead));
        append_message_text(name_of(from, kAdvanceNames, a));
        append_message_text(gg_addr(gg::g_strImprovement2LostTail));
        gg_set_word(gg::g_messagePicture, kPictureImprovementLost);
        show_text_dialog(from, kLossX, kLossY);
      }
    }

    const uint16_t first = gg_read16(gg::g_advanceFirstDiscoverer, advance);
    if ((first & kDiscovererBits) == 0) {
      gg_write16(gg::g_advanceFirstDiscoverer, advance, first | nation);
      rt_call_caller_pops(AddReplayEvent, from, kReplayAdvance, uint16_t{2}, nation, advance, uint16_t{0},
                          uint16_t{0});
      for (int16_t w = 1; w <= kWonders; ++w) {
        if (s16(gg_read16(gg::g_wonderObsoleteAdvance, u16(w))) != a || wonder_owner(w) != s16(human)) continue;
        set_message_text(name_of(from, kAdvanceNames, a));
        append_message_text(gg_addr(gg::g_strWonderObsoleteMiddle));
        append_message_text(name_of(from, kImprovementNames, s16(kGgWonderBase + w)));
        append_message_text(gg_addr(gg::g_strWonderObsoleteTail));
        rt_call_caller_pops(ShowNewspaper, from, u16(-1));
      }
    }

    const int16_t owner = wonder_owner(kWonderPasser);
    if (src == kAdvanceFromWonder || owner < 0) return;
    if (knows(from, u16(owner), a)) return;
    if (rt_call_caller_pops(QorHasActiveWonder, from, u16(owner), u16(kWonderPasser)) == 0) return;
    int16_t knowers = 0;
    for (uint16_t n = 1; n < kGgNations; ++n)
      if (knows(from, n, a)) ++knowers;
    if (knowers >= 2) rt_call_caller_pops(GiveAdvance, from, u16(owner), advance, u16(kAdvanceFromWonder));
  });
}
