// Code segment 1168: the diplomacy words between nations, meetings and the computer's war test,
// government changes and each nation's government and diplomacy step. A human slot outside the
// eight nations (a game without a human) reads as no contact, no peace and no embassy rather than
// reaching past the table; the war test's quotient is taken only over a divisor the tallies cannot
// wrap to zero.
#include "game/ai/ai_diplomacy.h"

#include "game/ai/ai_audience.h"
#include "game/ai/ai_leaders.h"
#include "game/ai/ai_strategy.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_menuz.h"
#include "game/map/map_strings.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "game/world/world_new_game.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

// AddReplayEvent takes these as its first argument: 2 when a peace is cleared, 3 when a peace is
// set, 8 when a government changes.
constexpr uint16_t kReplayWar = 2, kReplayPeace = 3, kReplayGovernment = 8;
constexpr uint16_t kAdvances = 72, kLastBody = 14, kGovernments = 5, kGovernmentNames = 141;
constexpr uint16_t kRepublicWonder = 1, kWarBarringWonder = 7, kPeacefulGovernment = 4;
constexpr uint16_t kNuclearColumn = 25, kUnitTypes = 28;
constexpr int16_t kContactPeriod = 15;
// The advance each government of the human's choice needs; -1 for none (always known).
constexpr int16_t kGovernmentAdvance[kGovernments + 1] = {-1, -1, 5, 43, 44, 4};
constexpr uint16_t kLeaderX = 20, kLeaderY = 139, kLeaderMood = 1, kLeaderTalkTicks = 12;
constexpr uint16_t kNationSlot = 1, kAmountSlot = 2, kStandingSlot = 3;
// The two alliance offers' speeches, with gold and without, which the 68000 looks fade by where they return to.
constexpr uint32_t kGoldOfferSpeech = 0x116804B7, kOfferSpeech = 0x11680624;
// The human's choice of government, which the 68000 looks ask in their own words by where it returns to.
constexpr uint32_t kGovernmentChoiceCall = 0x116807E8;

bool is_nation(uint16_t n) { return n < kGgNations; }
// Row a holds a's own view of b, so relation(a, b) and relation(b, a) are separate words and may
// differ. A slot out of range reads 0, which makes at_war and embassy false.
uint16_t relation(uint16_t a, uint16_t b) {
  return is_nation(a) && is_nation(b) ? gg_read16(gg::g_diplomacyStatus, a * kGgNations + b) : 0;
}
void set_relation(uint16_t a, uint16_t b, uint16_t v) {
  if (is_nation(a) && is_nation(b)) gg_write16(gg::g_diplomacyStatus, a * kGgNations + b, v);
}
// Each direction is worked out from its own word, so bits held on one side only survive. Clearing
// comes after setting, so a bit named in both arguments ends up clear.
void change_both(uint16_t a, uint16_t b, uint16_t set, uint16_t clear) {
  set_relation(a, b, static_cast<uint16_t>((relation(a, b) | set) & ~clear));
  set_relation(b, a, static_cast<uint16_t>((relation(b, a) | set) & ~clear));
}
// Nations that have never met are not at war: the contact bit must be set and the peace bit clear.
// Only a's row is read.
bool at_war(uint16_t a, uint16_t b) { return (relation(a, b) & (kDiploContact | kDiploPeace)) == kDiploContact; }
bool embassy(uint16_t human, uint16_t n) { return (relation(human, n) & kDiploEmbassy) != 0; }
int16_t nation_word(const GameGlobal& g, uint16_t n) { return is_nation(n) ? s16(gg_read16(g, n)) : 0; }
int16_t nuclear_units(uint16_t n) {
  return is_nation(n) ? s16(gg_read16(gg::g_activeUnits, n * kUnitTypes + kNuclearColumn)) : 0;
}
bool has_wonder(uint32_t from, uint16_t n, uint16_t wonder) {
  return rt_call_caller_pops(QorHasActiveWonder, from, n, wonder) != 0;
}

FarPtr plural(uint16_t n) { return gg_addr(gg::g_qorPluralNames, n); }
void show_message(uint32_t from, uint16_t x, uint16_t y) {
  gg_set_word(gg::g_messagePicture, 1);
  rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), x, y);
}
// A nation's name, a joining text, the other's name and the closing text, told as news.
void tell_pair(uint32_t from, uint16_t a, const GameGlobal& join, uint16_t b, const GameGlobal& end) {
  set_message_text(plural(a), kCityNameLimit);
  append_message_text(gg_addr(join));
  append_message_text(plural(b), kCityNameLimit);
  append_message_text(gg_addr(end));
  show_message(from, 100, 80);
}

// The human's choice of governments: the text in g_messageText and the governments in line order.
uint16_t build_government_choice(uint32_t from, uint16_t n, uint16_t (&list)[kGovernments]) {
  set_message_text(gg_addr(gg::g_strGovernmentChoiceHead));
  uint16_t count = 0;
  for (uint16_t g = 1; g <= kGovernments; ++g) {
    const bool known = rt_call_caller_pops(PlayerKnowsAdvance, from, n, u16(kGovernmentAdvance[g])) != 0;
    const bool wonder = has_wonder(from, n, kRepublicWonder);
    // Holding the wonder opens all five governments, whatever advances are known.
    if (!known && !wonder) continue;
    append_message_text(gg_addr(gg::g_strGovernmentChoiceItem));
    append_message_text(rt_call_caller_pops(GetIndCString, from, kGovernmentNames, g));
    list[count++] = g;
  }
  return count;
}

// Only whether g is zero matters here: 0 is returned without asking, and a nonzero g is replaced
// by the choice made in the dialog. SetGovernment(n, 1) for a human nation therefore opens the
// menu rather than setting government 1.
uint16_t human_government_choice(uint32_t from, uint16_t n, uint16_t g) {
  uint16_t list[kGovernments] = {};
  uint16_t count = build_government_choice(from, n, list);
  if (g == 0) return 0;
  for (;;) {
    const int16_t k = s16(rt_call_caller_pops(ShowTextDialog, kGovernmentChoiceCall, gg_addr(gg::g_messageText), 100, 64));
    // No choice, or a line past the list, asks again.
    if (k >= 0 && k < count) return list[k];
    count = build_government_choice(from, n, list);
  }
}

// A computer nation's change told in two steps to a human with an embassy there.
void announce_government(uint32_t from, uint16_t n, uint16_t g) {
  // kDiploChanging in the nation's word towards slot 0 remembers which of the two steps comes
  // next. The first call tells of the revolution and sets it; ProcessQorGovernmentAndDiplomacy
  // then sees the bit and calls SetGovernment again, which names the government and clears it.
  const uint16_t status = relation(n, 0);
  if ((status & kDiploChanging) != 0) {
    set_message_text(gg_addr(gg::g_qorAdjectives, n), kCityNameLimit);
    append_message_text(gg_addr(gg::g_strGovernmentNowHead));
    append_message_text(rt_call_caller_pops(GetIndCString, from, kGovernmentNames, g));
    append_message_text(gg_addr(gg::g_strGovernmentNowEnd));
    set_relation(n, 0, status & static_cast<uint16_t>(~kDiploChanging));
  } else {
    set_message_text(gg_addr(gg::g_strRevolutionHead));
    append_message_text(gg_addr(gg::g_qorAdjectives, n), kCityNameLimit);
    append_message_text(gg_addr(gg::g_strRevolutionEnd));
    set_relation(n, 0, status | kDiploChanging);
  }
  show_message(from, 80, 64);
}

// Runs while the government is 0. Without the wonder, anarchy can end only on turns divisible by
// 4. A human with kDiploChanging set spends one such turn clearing it, so turn 8 clears the bit
// and turn 12 opens the choice. With the wonder, other turns serve too.
void end_anarchy(uint32_t from, uint16_t n, uint16_t human) {
  const uint16_t turn = gg_word(gg::g_gameTurn);
  const bool period = (turn & 3u) == 0;
  if (n == human && period) {
    if ((relation(n, 0) & kDiploChanging) != 0) set_relation(n, 0, relation(n, 0) & ~kDiploChanging);
    else rt_call_caller_pops(SetGovernment, from, n, uint16_t{1});
  } else if (period || has_wonder(from, n, kRepublicWonder)) {
    rt_call_caller_pops(SetGovernment, from, n, uint16_t{1});
    if (n == human) set_relation(n, 0, relation(n, 0) & ~kDiploChanging);
  }
}

void lapse_contacts(uint32_t from, uint16_t n, uint16_t i, uint16_t human) {
  if ((relation(n, i) & kDiploMetThisPeriod) == 0) {
    // This test has to come before the contact bit is cleared below, since at_war needs that bit.
    // The news is told only of two nations at war, neither of them the human, when the human has
    // an embassy with at least one.
    if (at_war(n, i) && (embassy(human, n) || embassy(human, i)) && n != human && i != human) {
      set_message_text(gg_addr(gg::g_strContactLapseHead));
      append_message_text(plural(n), kCityNameLimit);
      append_message_text(gg_addr(gg::g_strContactLapseAnd));
      append_message_text(plural(i), kCityNameLimit);
      append_message_text(gg_addr(gg::g_strContactLapseEnd));
      show_message(from, 100, 80);
    }
    change_both(n, i, 0, kDiploContact);
  }
  change_both(n, i, 0, kDiploMetThisPeriod);
}

// An emissary of n asks the human to join against j: with gold when j is far stronger.
void offer_alliance(uint32_t from, uint16_t n, uint16_t j, uint16_t human, bool with_gold) {
  // A nonzero answer means no audience was opened, so the offer is dropped before anything changes
  // and EndLeaderAudience is not called.
  if (s16(rt_call_caller_pops(RequestLeaderAudience, from, n, u16(-1), uint16_t{0})) != 0) return;
  int16_t amount = 0;
  if (with_gold) {
    // The gift is 50 for each full hundred in the emissary's treasury, with the hundreds held
    // between 1 and 10. A treasury of 730 gives 350, 60 gives 50 and 2500 gives 500.
    const int16_t hundreds = static_cast<int16_t>(nation_word(gg::g_treasury, n) / 100);
    amount = static_cast<int16_t>(50 * s16(rt_call_caller_pops(ClampInt, from, u16(hundreds), uint16_t{1}, uint16_t{10})));
    set_text_slot(kNationSlot, plural(j));
    set_text_slot(kAmountSlot, rt_call_caller_pops(rt16::itoa, from, u16(amount), gg_addr(gg::g_numberTextBuffer), uint16_t{10}));
    vm_write8(gg_addr(gg::g_messageText), 0);
    rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strAllianceGoldText));
  } else {
    vm_write8(gg_addr(gg::g_messageText), 0);
    set_text_slot(kNationSlot, plural(j));
    const bool peace = (relation(n, human) & kDiploPeace) != 0;
    set_text_slot(kStandingSlot, gg_addr(peace ? gg::g_strAllianceAtPeace : gg::g_strAllianceAtWar));
    rt_call_caller_pops(LoadKingText, from, gg_addr(gg::g_strAllianceText));
  }
  gg_set_word(gg::g_leaderMood, kLeaderMood);
  gg_set_word(gg::g_leaderTalkTicks, kLeaderTalkTicks);
  const int16_t answer =
      s16(rt_call_caller_pops(ShowLeaderMessage, with_gold ? kGoldOfferSpeech : kOfferSpeech, gg_addr(gg::g_messageText),
                              kLeaderX, kLeaderY));
  // Any answer but 1 leaves treasuries and relations as they were. On 1 the human gains peace with
  // n and loses it with j, and both go through the mutual calls so that the replay events are
  // recorded.
  if (answer == 1) {
    if (with_gold) {
      // The gift is promised, not paid: the emissary's treasury grows as well.
      gg_write16(gg::g_treasury, human, gg_read16(gg::g_treasury, human) + u16(amount));
      gg_write16(gg::g_treasury, n, gg_read16(gg::g_treasury, n) + u16(amount));
    }
    rt_call_caller_pops(SetMutualDiplomacyFlag, from, n, human, kDiploPeace);
    rt_call_caller_pops(ClearMutualDiplomacyFlag, from, j, human, kDiploPeace);
    // Only j's row takes the grievance, and it is set after the peace is cleared. SetGovernment
    // drops it when j's government changes.
    set_relation(j, human, relation(j, human) | kDiploGrievance);
    // The contact turn is put 16 turns ahead, which delays the next audience in HandleQorContact.
    // Accepted on turn 100, it stores 116, and more than 15 turns past that is turn 132, as long
    // as contact holds and the word is not written again.
    if (!with_gold) gg_write16(gg::g_qorContactTurn, n, gg_word(gg::g_gameTurn) + 16u);
  }
  rt_call_caller_pops(EndLeaderAudience, from);
}

void alliance_offers(uint32_t from, uint16_t n, uint16_t human) {
  for (uint16_t j = 1; j < kGgNations; ++j) {
    // An offer needs n to have hostilities marked against j, the human to be at peace with j, and
    // no hostilities marked by n against the human.
    if ((relation(n, j) & kDiploHostilities) != 0 && (relation(human, j) & kDiploPeace) != 0 &&
        (relation(n, human) & kDiploHostilities) == 0) {
      // The powers are widened to 32 bits so that doubling cannot overflow. With an own power of
      // 30, a foe of 61 brings the offer with gold, 31 to 60 the plain one, and 30 or less none.
      const int32_t foe = nation_word(gg::g_qorMilitaryPower, j), own = nation_word(gg::g_qorMilitaryPower, n);
      if (foe > 2 * own) offer_alliance(from, n, j, human, true);
      else if (foe > own) offer_alliance(from, n, j, human, false);
    }
    // The mark is used up for each j whether or not an offer was made, so a later offer needs it
    // set again.
    set_relation(n, j, relation(n, j) & ~kDiploHostilities);
  }
}

}  // namespace

// One nation's step. Anarchy is dealt with first, because the change it makes can set the marker
// that the next test reads; the pairwise checks follow, and the alliance offers come last.
uint32_t ProcessQorGovernmentAndDiplomacy(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ProcessQorGovernmentAndDiplomacy), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ProcessQorGovernmentAndDiplomacy);
    if (!is_nation(nation)) return;
    const uint16_t human = gg_word(gg::g_humanPlayer), turn = gg_word(gg::g_gameTurn);
    if (gg_read16(gg::g_government, nation) == 0) end_anarchy(from, nation, human);
    // Passing the government already held finishes the two-step news. As nothing changes,
    // SetGovernment returns before the replay event and keeps the grievances. When end_anarchy has
    // just made the change, both messages can come in this same call.
    if (nation != human && (relation(nation, 0) & kDiploChanging) != 0)
      rt_call_caller_pops(SetGovernment, from, nation, gg_read16(gg::g_government, nation));
    for (uint16_t i = 1; i < kGgNations; ++i) {
      const uint16_t status = relation(nation, i);
      // A planned cancellation takes effect on one draw in three, so it may wait several turns.
      // The draw is made only when the bit is set, and only this nation's row is changed.
      if ((status & kDiploPlannedCancel) != 0 && rt_call_caller_pops(RandomBelow, from, uint16_t{3}) == 0)
        set_relation(nation, i, static_cast<uint16_t>((status & ~(kDiploPlannedCancel | kDiploPeace)) | kDiploCancelled));
      if ((turn & 15u) == 0) lapse_contacts(from, nation, i, human);
    }
    // Each computer nation from 1 to 7 gets one turn in 32, four turns apart: nation 3 makes its
    // offers on turns 12, 44 and 76.
    if (nation != 0 && nation * 4u == (turn & 31u) && nation != human) alliance_offers(from, nation, human);
  });
}

uint32_t SetGovernment(uint32_t ret, uint16_t nation, uint16_t government) {
  return fr_framed(VM_FN(SetGovernment), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetGovernment);
    if (!is_nation(nation)) return;
    const uint16_t old = gg_read16(gg::g_government, nation);
    if ((gg_word(gg::g_humanQorsMask) >> nation & 1u) != 0) {
      // The new government is stored before the two calls below, neither of which is given it as
      // an argument.
      gg_write16(gg::g_government, nation, human_government_choice(from, nation, government));
      rt_call_caller_pops(LoadAdvisors, from);
      rt_call_caller_pops(AnnounceGovernmentChange, from);
    } else {
      const bool changing = (relation(nation, 0) & kDiploChanging) != 0;
      if ((government != old || changing) && embassy(gg_word(gg::g_humanPlayer), nation))
        announce_government(from, nation, government);
      gg_write16(gg::g_government, nation, government);
      // The division drops the remainder, so governments 0 and 1 give a rate of 4, 2 and 3 give 3,
      // and 4 and 5 give 2.
      gg_write16(gg::g_taxRate, nation, u16(4 - s16(government) / 2));
    }
    // Read back rather than taken from the argument, because a human's choice can differ from what
    // was passed in. The replay event and the forgetting of grievances below happen only on a real
    // change.
    const uint16_t now = gg_read16(gg::g_government, nation);
    if (now == old) return;
    rt_call_caller_pops(AddReplayEvent, from, kReplayGovernment, uint16_t{2}, nation, now, uint16_t{0}, uint16_t{0});
    // Only the nation's own grievances go; those other nations hold against it stay in their rows.
    for (uint16_t i = 0; i < kGgNations; ++i) set_relation(nation, i, relation(nation, i) & ~kDiploGrievance);
  });
}

// A meeting with the human goes to an audience and ends there. Two computer nations decide between
// war and peace, with an exchange of advances on the peaceful path. Slot 0 takes no part.
uint32_t HandleQorContact(uint32_t ret, uint16_t nation, uint16_t other_nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(HandleQorContact), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(HandleQorContact);
    const uint16_t a = nation, b = other_nation;
    if (a == 0 || b == 0 || !is_nation(a) || !is_nation(b)) return;
    const uint16_t human = gg_word(gg::g_humanPlayer), turn = gg_word(gg::g_gameTurn);
    // The difference is taken as a signed word, so a contact turn set in the future gives a
    // negative number and holds the audience back.
    const auto audience_due = [&](uint16_t n) {
      return (relation(a, b) & kDiploContact) == 0 ||
             s16(u16(turn - gg_read16(gg::g_qorContactTurn, n))) > kContactPeriod;
    };
    if (a == human && audience_due(b)) rt_call_caller_pops(HoldDiplomaticAudience, from, b, x, y, uint16_t{0});
    if (b == human && audience_due(a)) rt_call_caller_pops(HoldDiplomaticAudience, from, a, x, y, uint16_t{0});
    // Read before the contact bit is set just below; read afterwards, every meeting would look
    // like an old acquaintance.
    const uint16_t before = relation(a, b);
    const bool first = (before & kDiploContact) == 0;
    change_both(a, b, kDiploContact | kDiploMetThisPeriod, 0);
    if (a == human || b == human) return;
    // Known pairs reconsider only when the sum divides by 4: nations 2 and 5 do so on turn 9 (16)
    // but not on turn 10 (17). A first meeting is decided at once.
    if (((a + b + turn) & 3u) != 0 && !first) return;
    if (((relation(a, b) | relation(b, a)) & kDiploGrievance) != 0) return;
    // For p to attack q, the war test must return 1, q must not hold the barring wonder, and p's
    // government must be below 4. One willing side is enough for war.
    const auto wants_war = [&](uint16_t p, uint16_t q) {
      return rt_call_caller_pops(AiWantsWarWith, from, p, q) == 1 && !has_wonder(from, q, kWarBarringWonder) &&
             s16(gg_read16(gg::g_government, p)) < kPeacefulGovernment;
    };
    const bool war = wants_war(a, b) || wants_war(b, a);
    const bool peace = (relation(a, b) & kDiploPeace) != 0;
    const bool told = embassy(human, a) || embassy(human, b);
    if (war) {
      // Nations already at war have nothing left to declare.
      if (!peace && !first) return;
      if (told) tell_pair(from, a, gg::g_strContactWarJoin, b, peace ? gg::g_strContactWarBroken : gg::g_strContactWarDeclared);
      // On a first meeting there is usually no peace bit to clear: contact without peace already
      // counts as war in at_war, and then no replay event is written.
      rt_call_caller_pops(ClearMutualDiplomacyFlag, from, a, b, kDiploPeace);
      return;
    }
    // Reached by pairs already at peace too, so they go on trading advances on later meetings.
    rt_call_caller_pops(ExchangeAdvances, from, a, b);
    if (peace) return;
    if (told) tell_pair(from, a, gg::g_strContactPeaceJoin, b, gg::g_strContactPeaceEnd);
    rt_call_caller_pops(SetMutualDiplomacyFlag, from, a, b, kDiploPeace);
  });
}

// The event is written only when a's row shows no peace yet, so the test must precede change_both.
// It packs both nations into one word: 2 and 5 give 37. Setting peace also wipes the hostilities
// marks on both sides.
uint32_t SetMutualDiplomacyFlag(uint32_t ret, uint16_t a, uint16_t b, uint16_t flag) {
  return fr_framed(VM_FN(SetMutualDiplomacyFlag), ret, [&](uint16_t) {
    if (!is_nation(a) || !is_nation(b)) return;
    if (flag == kDiploPeace && (relation(a, b) & kDiploPeace) == 0)
      rt_call_caller_pops(AddReplayEvent, VM_FROM(SetMutualDiplomacyFlag), kReplayPeace, uint16_t{1},
                          u16(a * 16 + b), uint16_t{0}, uint16_t{0}, uint16_t{0});
    change_both(a, b, flag, flag == kDiploPeace ? kDiploHostilities : 0);
  });
}

uint32_t ClearMutualDiplomacyFlag(uint32_t ret, uint16_t a, uint16_t b, uint16_t flag) {
  return fr_framed(VM_FN(ClearMutualDiplomacyFlag), ret, [&](uint16_t) {
    if (!is_nation(a) || !is_nation(b)) return;
    if (flag == kDiploPeace && (relation(a, b) & kDiploPeace) != 0)
      rt_call_caller_pops(AddReplayEvent, VM_FROM(ClearMutualDiplomacyFlag), kReplayWar, uint16_t{1},
                          u16(a * 16 + b), uint16_t{0}, uint16_t{0}, uint16_t{0});
    // Ending peace also drops kDiploChanging between the two nations; clearing any flag without
    // the peace bit leaves it alone.
    change_both(a, b, 0, static_cast<uint16_t>(flag | ((flag & kDiploPeace) != 0 ? kDiploChanging : 0)));
  });
}

// Answers 1 when a would fight c. The refusals come first, then a comparison of strength over the
// land bodies where a could attack c. With bit 0 of the rule flags clear, the answer is 1 for any
// pair.
uint32_t AiWantsWarWith(uint32_t ret, uint16_t a, uint16_t c) {
  return fr_framed(VM_FN(AiWantsWarWith), ret, [&](uint16_t) {
    if ((gg_word(gg::g_gameRuleFlags) & 1u) == 0) return rt_set_ax(1);
    if (!is_nation(a) || !is_nation(c)) return rt_set_ax(0);
    const uint16_t h = gg_word(gg::g_humanPlayer);
    const int16_t human_power = nation_word(gg::g_qorMilitaryPower, h);
    // While a is at war with a human stronger than c, a leaves c alone, unless c's row towards the
    // human has kDiploChanging. The next test is the same with a and c exchanged.
    if (at_war(a, h) && human_power > nation_word(gg::g_qorMilitaryPower, c) && (relation(c, h) & kDiploChanging) == 0)
      return rt_set_ax(0);
    if (at_war(c, h) && human_power > nation_word(gg::g_qorMilitaryPower, a) && (relation(a, h) & kDiploChanging) == 0)
      return rt_set_ax(0);
    if (s16(rt_call_caller_pops(GetQorNuclearUnitCount, VM_FROM(AiWantsWarWith), c)) > nuclear_units(a))
      return rt_set_ax(0);
    // Each other war raises the ratio needed below by one, and so does a standing peace with c
    // that would have to be broken.
    int16_t wars = 0;
    for (uint16_t l = 1; l < kGgNations; ++l)
      if (l != a && l != c && at_war(a, l)) ++wars;
    if ((relation(a, c) & kDiploPeace) != 0) ++wars;
    const uint16_t people = gg_read16(gg::g_playerQorId, a);
    const int16_t character =
        people < gg::g_qorAttributes.count ? s16(vm_read16(gg_addr(gg::g_qorAttributes, people))) : 0;
    int16_t strength = 0, resistance = 1, exposed = 0;
    for (uint16_t body = 1; body <= kLastBody; ++body) {
      const int16_t own_attack = ai_body_word(gg::g_qorAttackPerContinent, a, body);
      const int16_t own_defence = ai_body_word(gg::g_qorDefensePerContinent, a, body);
      const int16_t own_cities = ai_body_word(gg::g_qorCitiesPerContinent, a, body);
      const int16_t their_attack = ai_body_word(gg::g_qorAttackPerContinent, c, body);
      const int16_t their_defence = ai_body_word(gg::g_qorDefensePerContinent, c, body);
      // One body where a has cities and c's attack exceeds a's defence plus half its attack is
      // enough to refuse. With attack 10 and defence 6 the limit is 11, so 12 refuses and 11 does
      // not.
      if (own_cities != 0 && their_attack > s16(u16(own_attack / 2 + own_defence))) return rt_set_ax(0);
      // Only bodies where a has attack and c has defence are tallied; exposed counts a's cities on
      // those bodies.
      if (own_attack != 0 && their_defence != 0) {
        strength = s16(u16(strength + own_attack));
        resistance = s16(u16(resistance + their_defence + their_attack / 2));
        exposed = s16(u16(exposed + own_cities));
      }
    }
    // Resistance starts at 1. Strength 30 against defence 12 and attack 16 gives 120 / 21, a ratio
    // of 5; with one other war and a character of 0, the 5 needed is just met.
    const int16_t ratio = resistance == 0 ? 0 : s16(u16(static_cast<int32_t>(s16(u16(strength * 4))) / resistance));
    if (ratio >= s16(u16(wars + 4 - character))) return rt_set_ax(1);
    // Too weak a ratio still gives 1 when a has no cities on the contested bodies, which includes
    // the case where no body is contested.
    return rt_set_ax(exposed != 0 ? 0 : 1);
  });
}

// The loop keeps overwriting its picks, so each side ends with the highest-numbered advance it
// lacks and the other knows. If b knows 5 and 43 and a knows neither, a's pick is at least 43.
// Unless both sides have a pick, nothing is given and the result is 0.
uint32_t ExchangeAdvances(uint32_t ret, uint16_t a, uint16_t b) {
  return fr_framed(VM_FN(ExchangeAdvances), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ExchangeAdvances);
    int16_t for_a = -1, for_b = -1;
    for (uint16_t adv = 0; adv < kAdvances; ++adv) {
      const bool a_knows = rt_call_caller_pops(PlayerKnowsAdvance, from, a, adv) != 0;
      const bool b_knows = rt_call_caller_pops(PlayerKnowsAdvance, from, b, adv) != 0;
      if (!a_knows && b_knows) for_a = s16(adv);
      if (!b_knows && a_knows) for_b = s16(adv);
    }
    if (for_a < 0 || for_b < 0) return rt_set_ax(0);
    rt_call_caller_pops(GiveAdvance, from, a, u16(for_a), b);
    rt_call_caller_pops(GiveAdvance, from, b, u16(for_b), a);
    return rt_set_ax(1);
  });
}

uint32_t GetDistanceToCapital(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(GetDistanceToCapital), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetDistanceToCapital);
    // Starting at 16 caps the result: a capital farther away, or none at all, also gives 16.
    int16_t best = 16;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free() || city.owner() != nation || (city.improvements() & 1u) == 0) continue;
      const int16_t d = s16(rt_call_caller_pops(MapDistance, from, uint16_t{city.x()}, x, uint16_t{city.y()}, y));
      if (d < best) best = d;
    }
    return rt_set_ax(u16(best));
  });
}

uint32_t GetQorContinentAttack(uint32_t ret, uint16_t nation, uint16_t body, uint16_t) {
  return fr_framed(VM_FN(GetQorContinentAttack), ret, [&](uint16_t) {
    return rt_set_ax(is_nation(nation) ? u16(ai_body_word(gg::g_qorAttackPerContinent, nation, body)) : 0);
  });
}

uint32_t GetQorContinentDefense(uint32_t ret, uint16_t nation, uint16_t body) {
  return fr_framed(VM_FN(GetQorContinentDefense), ret, [&](uint16_t) {
    return rt_set_ax(is_nation(nation) ? u16(ai_body_word(gg::g_qorDefensePerContinent, nation, body)) : 0);
  });
}

uint32_t GetQorNuclearUnitCount(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(GetQorNuclearUnitCount), ret, [&](uint16_t) {
    if (!is_nation(nation)) return rt_set_ax(0);
    // The address moves on by a whole row of g_activeUnits for each nation, 28 elements, so nation
    // 3 lies 84 elements past the start.
    return rt_set_ax(vm_read16(gg_addr(gg::g_activeNuclearUnits) + nation * gg::g_activeUnits.element_bytes * kUnitTypes));
  });
}
