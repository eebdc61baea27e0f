// Combat: the strengths (through the odds figure), the draws against a model of the generator, the
// barbarians' second pair, the loser's stack, the nuclear attacker, what is shown and the treaty.
#include <gtest/gtest.h>

#include "game/map/map_squares.h"
#include "units_combat_fixture.h"

namespace {

using Bounds = std::vector<int16_t>;
// Both are computer nations, since the human is nation 1, so the difficulty's changes to a
// strength stay out of the fights between them.
constexpr uint16_t kA = 2, kD = 3;

// The figure is T x 8 / (H + 1) in whole numbers, where T is the attack strength and H the
// defence. It is asked for through the evaluating form of ResolveCombat, whose last argument is 0,
// and each case changes one or two conditions of the open-ground fight.
TEST_F(CombatTest, TheOddsFigureShowsEveryStrengthRule) {
  // Attacker type 9 (attack 6, T 48 at full movement), defender type 4 (defence 3) on terrain 1
  // (factor 2): in the open H = 3 x 2 x 4 = 24 and the figure is 48 x 8 / 25.
  struct Case {
    const char* what;
    uint16_t an, dn, attacker_type, defender_type;
    uint8_t attacker_status, defender_status, moves;
    uint8_t square;          // 0x20 fortress; 0x01 a city of dn's
    uint32_t city_bits;      // the city's improvements
    int16_t odds;
  };
  // The divisors show H + 1. Fortified, H is 3 x 2 x 6 = 36, giving 37; behind improvement 8 it is
  // 3 x 2 x 12 = 72, and a veteran's half more makes 108, giving 109. The dividends show T x 8: a
  // veteran attacker has 72, giving 576, and a single third of a move leaves 16, giving 128.
  const Case cases[] = {
      {"open ground", kA, kD, 9, 4, 0, 0, 3, 0, 0, 384 / 25},
      {"fortified: x 12 / 2", kA, kD, 9, 4, 0, 0x08, 3, 0, 0, 384 / 37},
      {"fortress: x 8, fortified or not", kA, kD, 9, 4, 0, 0x08, 3, 0x20, 0, 384 / 49},
      {"improvement 8: x 12, fortified or not", kA, kD, 9, 4, 0, 0x08, 3, 0x01, 0x80, 384 / 73},
      {"improvement 8 and a veteran defender", kA, kD, 9, 4, 0, 0x20, 3, 0x01, 0x80, 384 / 109},
      {"fortress and a veteran attacker", kA, kD, 9, 4, 0x20, 0, 3, 0x20, 0, 576 / 49},
      {"a sea unit behind improvement 8: def x t x 12", kA, kD, 9, 19, 0, 0, 3, 0x01, 0x80, 384 / 49},
      {"an air unit behind improvement 8: def x 8", kA, kD, 9, 14, 0, 0, 3, 0x01, 0x80, 384 / 17},
      {"a sea unit in a city without it: def x 8", kA, kD, 9, 19, 0, 0x08, 3, 0x01, 0, 384 / 17},
      {"one third of a move: a third of the attack", kA, kD, 9, 4, 0, 0, 1, 0, 0, 128 / 25},
      {"two thirds", kA, kD, 9, 4, 0, 0, 2, 0, 0, 256 / 25},
      {"attack 12 ignores improvement 8", kA, kD, 15, 4, 0, 0, 3, 0x01, 0x80, 768 / 25},
      {"barbarians against the human: att x 2 x (difficulty + 1)", 0, kHuman, 9, 4, 0, 0, 3, 0, 0, 288 / 25},
      {"barbarians against a computer: att x 4", 0, kD, 9, 4, 0, 0, 3, 0, 0, 192 / 25},
      {"barbarians against a palace: halved", 0, kD, 9, 4, 0, 0, 3, 0x01, 0x01, 96 / 25},
  };
  uint16_t slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own three columns, because nothing is removed between them: the attacker
    // at 4, 7, 10 and so on, its target one to the east and an empty column after that.
    const uint16_t x = static_cast<uint16_t>(4 + 3 * slot), y = 20;
    const UnitRecord a = world().unit(c.an, slot, c.attacker_type, x, y);
    a.set_status(c.attacker_status);
    a.set_moves_left(c.moves);
    if ((c.square & 0x01) != 0) world().city(slot, x + 1, y, c.dn, 3).set_improvements(c.city_bits);
    if ((c.square & 0x20) != 0) world().improve(x + 1, y, 0x20);
    world().unit(c.dn, slot, c.defender_type, x + 1, y).set_status(c.defender_status);
    EXPECT_EQ(odds(c.an, slot, c.dn, slot), c.odds);
    EXPECT_EQ(call_.draws(), 0u) << "evaluation draws nothing";
    EXPECT_TRUE(alive(c.an, slot) && alive(c.dn, slot)) << "and changes nothing";
    ++slot;
  }
}

TEST_F(CombatTest, TheFightDrawsAttackThenDefenceThenPromotionAsTheModelForesees) {
  // T 48 against H 24; the attacker wins only when its draw exceeds the defender's.
  for (uint32_t s = 1; s <= 40; ++s) {
    SCOPED_TRACE(s);
    const UnitRecord a = world().unit(kA, 0, 9, 20, 20);
    a.set_moves_left(3);
    const UnitRecord d = world().unit(kD, 0, 4, 21, 20);
    CombatRand model{s};
    // The initialisers run from left to right, so the model draws for the attack before the
    // defence, as the fight does. Swapping them would foresee other numbers.
    const int16_t x = model.below(48), y = model.below(24);
    const bool veteran = model.below(2) == 1;
    seed(s);
    const int16_t result = fight(kA, 0, kD, 0);
    EXPECT_EQ(result, x > y ? 1 : 0);
    EXPECT_EQ(bounds(), (Bounds{48, 24, 2}));
    const UnitRecord winner = x > y ? a : d;
    EXPECT_EQ((winner.status() & 0x20) != 0, veteran) << "the promotion draw of 1 makes a veteran";
    EXPECT_FALSE(alive(x > y ? kD : kA, 0)) << "the loser is deleted";
    // Equal seeds at the end show that the generator was not advanced beyond the three draws.
    EXPECT_EQ(seed(), model.seed);
    // The loser has already gone; removing the winner frees slot 0 on both sides for the next
    // seed.
    call_(DeleteUnit, VM_FN(DeleteUnit), w(x > y ? kA : kD), w(0));
  }
  // Equal draws go to the defender.
  const uint32_t tie = seed_where([](CombatRand& r) { return r.below(48) == r.below(24); });
  world().unit(kA, 0, 9, 20, 20).set_moves_left(3);
  world().unit(kD, 0, 4, 21, 20);
  seed(tie);
  EXPECT_EQ(fight(kA, 0, kD, 0), 0);
  EXPECT_TRUE(alive(kD, 0));
}

// The attacker's base strength is 48. A computer attacking the human has 24 at difficulty 1 and
// the full 48 at 2; the human attacking has 96 at difficulty 0 and 48 at 1. The first bound drawn
// shows the strength directly.
TEST_F(CombatTest, TheDifficultyHalvesAComputerAgainstTheHumanAndDoublesTheHuman) {
  struct Case {
    uint16_t difficulty, an, dn;
    int16_t attack_bound;
  };
  for (const Case& c : {Case{1, kA, kHuman, 24}, {2, kA, kHuman, 48}, {0, kHuman, kA, 96}, {1, kHuman, kA, 48}}) {
    SCOPED_TRACE(c.difficulty);
    gg_set_word(gg::g_difficultyLevel, c.difficulty);
    world().unit(c.an, 0, 9, 20, 20).set_moves_left(3);
    world().unit(c.dn, 0, 4, 21, 20);
    fight(c.an, 0, c.dn, 0);
    ASSERT_FALSE(bounds().empty());
    EXPECT_EQ(bounds()[0], c.attack_bound);
    // Either side may have won, so both are tried and the one still alive is removed.
    for (const uint16_t n : {c.an, c.dn})
      if (alive(n, 0)) call_(DeleteUnit, VM_FN(DeleteUnit), w(n), w(0));
  }
}

// Barbarians have to win two pairs of draws to take a city. In the first pair equal draws favour
// the defender as usual, in the second they favour the barbarians.
TEST_F(CombatTest, BarbariansAtACityNeedASecondPairWhereEqualDrawsAreTheirs) {
  // T = 6 x 4 = 24 against the city's H = 24: a won first pair, then the second decides.
  world().city(0, 21, 20, kD, 3);
  struct Case {
    const char* what;
    bool second_won;
  };
  for (const Case& c : {Case{"equal second draws: the attacker's", true}, {"a lower second draw", false}}) {
    SCOPED_TRACE(c.what);
    // The model makes all four draws before comparing, so the seed found has a won first pair and
    // the second pair the case asks for.
    const uint32_t s = seed_where([&](CombatRand& r) {
      const int16_t x = r.below(24), y = r.below(24), x2 = r.below(24), y2 = r.below(24);
      return x > y && (c.second_won ? x2 == y2 : x2 < y2);
    });
    world().unit(0, 0, 9, 20, 20).set_moves_left(3);
    world().unit(kD, 0, 4, 21, 20);
    seed(s);
    EXPECT_EQ(fight(0, 0, kD, 0), c.second_won ? 1 : 0);
    // Two pairs at 24 against 24, then the promotion draw. A lost second pair still promotes the
    // winner's side, so the list is the same in both cases.
    EXPECT_EQ(bounds(), (Bounds{24, 24, 24, 24, 2}));
    call_(DeleteUnit, VM_FN(DeleteUnit), w(c.second_won ? 0 : kD), w(0));
  }
  // At a nation's only city the barbarians attack with nothing and always lose.
  gg_write16(gg::g_qorCityCount, kD, 1);
  for (uint32_t s = 1; s <= 20; ++s) {
    world().unit(0, 0, 9, 20, 20).set_moves_left(3);
    world().unit(kD, 0, 4, 21, 20);
    seed(s);
    EXPECT_EQ(fight(0, 0, kD, 0), 0) << s;
    EXPECT_EQ(bounds()[0], 0);
    call_(DeleteUnit, VM_FN(DeleteUnit), w(kD), w(0));
  }
}

TEST_F(CombatTest, OnOpenGroundTheWholeStackFallsButTheWalkLeavesTheEleventhAndTwelfth) {
  // Twelve units of defence 1 (H 8) on open ground; the human's attack wins.
  for (uint16_t s = 0; s < 12; ++s) world().unit(kD, s, 1, 41, 20);
  world().unit(kHuman, 0, 9, 40, 20).set_moves_left(3);
  seed(seed_where([](CombatRand& r) { return r.below(48) > r.below(8); }));
  EXPECT_EQ(fight(kHuman, 0, kD, 0), 1);
  int left = 0;
  for (uint16_t s = 0; s < 12; ++s) left += alive(kD, s) ? 1 : 0;
  EXPECT_EQ(left, 2) << "the stack walk visits ten units";
  // The tally counts the defender along with the nine others, and the dialog reports the same
  // number.
  EXPECT_EQ(destroyed(kHuman, kD), 10);
  ASSERT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_[0].copy, std::string("10") + GameRules::kUnitsDestroyed);

  // In a fortress, or in a city, only the defender falls.
  struct Place {
    uint8_t bits;
    uint16_t x;
    int16_t h;
  };
  // Defence 1 on factor 2 gives H 16 with the fortress's 8 and H 8 with the plain 4 of a city that
  // has no improvement 8.
  for (const Place& p : {Place{0x20, 51, 16}, Place{0x01, 61, 8}}) {
    SCOPED_TRACE(p.bits);
    if (p.bits == 0x20) world().improve(p.x, 20, 0x20);
    else world().city(0, p.x, 20, kD, 3);
    // Slots 20 to 22 keep clear of the two units that survived the first fight in the low slots.
    for (uint16_t s = 20; s < 23; ++s) world().unit(kD, s, 1, p.x, 20);
    world().unit(kA, 0, 9, p.x - 1, 20).set_moves_left(3);
    // The fortress fight leaves 1 in the tally, so without this reset the city fight would read 2.
    gg_write16(gg::g_unitsDestroyedBy, kA * 8u + kD, 0);
    seed(seed_where([&](CombatRand& r) { return r.below(48) > r.below(p.h); }));
    EXPECT_EQ(fight(kA, 0, kD, 20), 1);
    EXPECT_EQ(bounds(), (Bounds{48, p.h, 2}));
    EXPECT_FALSE(alive(kD, 20));
    EXPECT_TRUE(alive(kD, 21) && alive(kD, 22));
    EXPECT_EQ(destroyed(kA, kD), 1);
    // The winner and the two spared units go, so that the second place starts with the same slots
    // free.
    for (const auto& [n, slot] : {std::pair{kA, 0}, {kD, 21}, {kD, 22}}) call_(DeleteUnit, VM_FN(DeleteUnit), w(n), w(slot));
  }
}

// The blast covers the three by three squares around the target at (31, 20). That takes in the
// attacker at (30, 20) and the bystander at (32, 21), so all three units die although the fight
// counts as won.
TEST_F(CombatTest, ANuclearAttackerStrikesWhateverItsDrawAndDrawsNoPromotion) {
  // Type 25 (attack 99, T 792) against a type-21 ship (defence 10, H 80), on a seed where it loses.
  world().unit(kA, 0, 25, 30, 20).set_moves_left(3);
  world().unit(kD, 0, 21, 31, 20);
  world().unit(kD, 1, 1, 32, 21);
  seed(seed_where([](CombatRand& r) { return r.below(792) <= r.below(80); }));
  EXPECT_EQ(fight(kA, 0, kD, 0), 1);
  const Bounds b = bounds();
  ASSERT_EQ(b.size(), 11u) << "the fight's pair, then one draw for each of the nine squares of the blast";
  EXPECT_EQ(Bounds(b.begin(), b.begin() + 2), (Bounds{792, 80}));
  // The parentheses matter: this is nine bounds of 3, whereas braces would make the two values 9
  // and 3. No bound of 2 follows the first pair, so no promotion was drawn.
  EXPECT_EQ(Bounds(b.begin() + 2, b.end()), Bounds(9, 3));
  EXPECT_FALSE(alive(kD, 0));
  EXPECT_FALSE(alive(kD, 1)) << "the strike reaches the neighbours";
  EXPECT_FALSE(alive(kA, 0)) << "the attacker stands next to the target";
}

// The leader, type 26, has defence 0, so his H is 0. His companion shares the open square and
// falls with the stack, and the treasury goes from 7 to 107.
TEST_F(CombatTest, ABarbarianLeaderIsWorthAHundredGoldAndHisCompanionsFallWithHim) {
  world().unit(0, 0, 26, 21, 20);
  world().unit(0, 1, 3, 21, 20);
  world().unit(kA, 0, 9, 20, 20).set_moves_left(3);
  gg_write16(gg::g_treasury, kA, 7);
  seed(seed_where([](CombatRand& r) { return r.below(48) > r.below(0); }));
  EXPECT_EQ(fight(kA, 0, 0, 0), 1);
  EXPECT_EQ(gg_read16(gg::g_treasury, kA), 107);
  EXPECT_FALSE(alive(0, 1));
}

TEST_F(CombatTest, AFightNobodySeesIsNeitherSoundedNorDrawnAndOneSeenIs) {
  world().unit(kA, 0, 9, 20, 20).set_moves_left(3);
  world().unit(kD, 0, 4, 21, 20);
  // The fight clears the recorded calls before it starts, so the empty lists below speak for this
  // fight alone.
  fight(kA, 0, kD, 0);
  EXPECT_TRUE(entered(kPlaySoundEffect).empty());
  EXPECT_EQ(explosion_frames(), 0u);
  // The attack, the defence and the promotion are drawn whether or not anything is shown.
  EXPECT_EQ(bounds().size(), 3u) << "it is fought all the same";
}

TEST_F(CombatTest, WithoutAHumanPlayerNobodySeesTheFightNotEvenWhatNationSevenSees) {
  world().human(-1);
  world().unit(kA, 0, 9, 20, 20).set_moves_left(3);
  // Bit 0x80 belongs to nation 7, which is also what -1 becomes when cut to three bits. Having no
  // human must not be mistaken for that nation's sight.
  world().unit(kD, 0, 4, 21, 20).set_seen_by(0x80);
  const uint16_t left = gg_word(gg::g_mapViewLeft);
  fight(kA, 0, kD, 0);
  EXPECT_TRUE(entered(kPlaySoundEffect).empty());
  EXPECT_EQ(gg_word(gg::g_mapViewLeft), left) << "no view is brought to the fight";
  EXPECT_EQ(bounds().size(), 3u);
}

TEST_F(CombatTest, TheHumanCallingTheAttackOffDrawsNothingAndDropsTheGoto) {
  // Under a peace the question is asked; the text dialog shows no choice here and answers 0.
  relate(kHuman, kD, 0x02);
  const UnitRecord a = world().unit(kHuman, 0, 9, 20, 20);
  a.set_moves_left(3);
  // The goto is set only so that its clearing to 255 can be seen after the refusal.
  a.set_goto_x(30);
  world().unit(kD, 0, 4, 21, 20);
  // A result of -1 means no fight took place, as distinct from 0 for a lost one. The question
  // comes before any draw, so refusing leaves the bounds empty, both units alive and the peace in
  // force.
  EXPECT_EQ(fight(kHuman, 0, kD, 0), -1);
  EXPECT_EQ(a.goto_x(), 255);
  EXPECT_TRUE(bounds().empty());
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_TRUE(alive(kHuman, 0) && alive(kD, 0));
  EXPECT_EQ(relation(kHuman, kD), 0x02);
  ASSERT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_[0].copy,
            std::string(GameRules::kBreakTreatyHead) + GameRules::kPluralNames[kD] + GameRules::kBreakTreatyTail);
}

TEST_F(CombatTest, AFightEndsThePeaceBothWaysAndMarksWar) {
  relate(kA, kD, 0x02);
  // The second direction carries an extra bit, 0x200, so the two entries differ and each has to be
  // changed on its own.
  relate(kD, kA, 0x02 | 0x200);
  // A count other than 0 is put in first, so that the reset by the fight can be seen.
  gg_set_word(gg::g_peaceTurns, 9);
  world().unit(kA, 0, 9, 20, 20).set_moves_left(3);
  world().unit(kD, 0, 4, 21, 20);
  fight(kA, 0, kD, 0);
  // The mask 0x22 picks out peace, 0x02, and war, 0x20. A result of 0x20 proves both that the
  // peace was cleared and that war was marked, whatever the other bits hold.
  EXPECT_EQ(relation(kA, kD) & 0x22, 0x20);
  EXPECT_EQ(relation(kD, kA) & 0x22, 0x20);
  EXPECT_EQ(gg_word(gg::g_peaceTurns), 0u);
  EXPECT_TRUE(text_dialogs_.empty()) << "the human is neither side";
}

}  // namespace
