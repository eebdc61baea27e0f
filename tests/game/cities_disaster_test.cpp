// The city disasters on a seeded rand: each of the seven outcomes' condition and effect by the
// markers of its texts, the random improvement never the palace, the riot of an unhappy city and
// its text by the improvements, the defection to a happier neighbour, and how a computer's
// disaster is told to the human.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_founding.h"
#include "support/game_world.h"
#include "machine/runtime/rt_dgroup.h"
#include "units_rand_model.h"

namespace {

constexpr uint16_t kDisCity = 5, kDisX = 30, kDisY = 20, kDisComputer = 3;
// strike compares these with the callee of each recorded event, so they must stay the values that
// SetUp gives to also_watch.
constexpr uint32_t kCenterMapViewOn = 0x111003AE, kRedrawSquare = 0x11F0447F;

// Each test builds terrain and a city, picks a seed whose draws lead to the wanted outcome, and
// calls strike, which leaves the results in dialogs, centred_ and redraws_. The draws are
// predicted by a model of the generator, so the tests depend on the order in which the game draws.
class DisasterTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    std::vector<std::string> improvements;
    for (int i = 0; i < 46; ++i) improvements.push_back(improvement(i));
    std::vector<MacrscWriterRes> resources = {rsc_string_list(131, improvements)};
    // The markers make each text recognisable and show what is filled in: $3 becomes the city's
    // name and $0 the lost improvement. The sixth holds a return so that the cutting of a
    // computer's text can be tested.
    const char* texts[] = {"<D1 $3>", "<D2>", "<D3>", "<D4>", "<D5 $0>", "<D6>\r<more>"};
    for (int k = 0; k < 6; ++k)
      resources.push_back(rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kDisasterKingTexts[k],
                                   texts[k]));
    reopen_resources(resources);
    world().alive(0xFF);
    world().human(kHuman);
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_government, n, 2);
      gg_write16(gg::g_scienceRate, n, 0);
      gg_write16(gg::g_taxRate, n, 10);  // no luxuries: nobody happy
    }
    world().see_all(kDisComputer);
    world().see_all(kHuman);
    land({});
    call_.also_watch(kCenterMapViewOn, "CenterMapViewOn", 1);
    call_.also_watch(kRedrawSquare, "RedrawMapSquareIfSeenByHuman", 1);
  }

  // Ocean with a grassland square at the disaster city and at each square given, and the
  // disaster city's neighbour at (kDisX + 1, kDisY - 1) of the terrain given ('2' for none).
  void land(const std::vector<std::pair<uint16_t, uint16_t>>& squares, char neighbour = '2') {
    // The order matters: ocean first, then the three by three block, then the neighbour at 31, 19,
    // and the extra squares last, so later writes win where they overlap.
    std::vector<std::string> rows(50, std::string(80, '.'));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) rows[kDisY + dy][kDisX + dx] = '2';
    rows[kDisY - 1][kDisX + 1] = neighbour;
    for (const auto& [x, y] : squares) rows[y][x] = '2';
    world().map(rows);
  }
  // Frees the record before founding the city again, so a loop can call this for each case. Food
  // and shields start above zero so that their loss shows, and the city count of 5 is enough for a
  // defection; a test wanting another count must set it after this call.
  CityRecord city(uint16_t owner, uint8_t size, uint32_t improvements = 0) {
    city_record(kDisCity).set_status(255);
    const CityRecord c = world().city(kDisCity, kDisX, kDisY, owner, size);
    c.set_improvements(improvements);
    c.set_food(50);
    c.set_shields(40);
    gg_write16(gg::g_qorCityCount, owner, 5);
    return c;
  }
  // Each nation has five words of sixteen advances. Advance 27 is bit 11 of the nation's second
  // word, since 27 / 16 = 1 with 11 left over.
  static void learn(uint16_t nation, uint16_t advance) {
    const uint32_t i = 5u * nation + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16u));
  }
  static void forget(uint16_t nation) {
    for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, 5u * nation + i, 0);
  }
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  // A seed whose first draw of ten is r and, when given, whose next draws pick the k-th of the
  // random improvement loop (k + 1 in the improvements) or the riot's opening.
  static uint32_t seed_for(int16_t r, int16_t then = -1, uint32_t improvements = 0) {
    // Tries seeds in turn and replays the draws on the model, starting afresh for each seed. A
    // change in the order or range of the game's draws has to be followed here, or the seeds lead
    // to other outcomes.
    for (uint32_t s = 1; s < 200000; ++s) {
      UnitsRandModel m{s};
      if (m.below(10) != r) continue;
      if (then < 0) return s;
      // Outcomes 7 to 9 are the riot, whose second draw is one of three openings rather than an
      // improvement.
      if (r >= 7) {
        if (m.below(3) == then) return s;
        continue;
      }
      // Draws again until the bit is set and is not bit 0, the palace. A caller that gives the
      // second value must therefore pass at least one improvement among bits 1 to 23, or this loop
      // never ends.
      int16_t k = 0;
      do k = m.below(24);
      while (k == 0 || (improvements >> k & 1u) == 0);
      if (k == then) return s;
    }
    // The failure is recorded and a usable seed is still returned, so the test goes on and is
    // reported as failed.
    ADD_FAILURE() << "no seed";
    return 1;
  }
  // Old dialogs are cleared before the call, and the centrings and redraws are collected afresh
  // from its events, so the results describe this strike alone.
  void strike(uint32_t s, uint16_t city = kDisCity) {
    seed(s);
    dialogs.clear();
    call_(ProcessCityDisaster, VM_FN(ProcessCityDisaster), w(city));
    centred_.clear();
    redraws_ = 0;
    for (const CallEvent& e : call_.events()) {
      // Only entries are counted, so a call recorded on both entry and exit does not count twice.
      if (e.phase != kVmHookEventEntry) continue;
      const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
      if (e.callee == kCenterMapViewOn) centred_.push_back({word(0), word(1), word(2)});
      if (e.callee == kRedrawSquare) ++redraws_;
    }
  }
  static std::string name(uint16_t city) { return GameWorld::text(gg::g_cityNames, city); }

  std::vector<std::array<int16_t, 3>> centred_;
  int redraws_ = 0;
};

TEST_F(DisasterTest, EachOutcomeStrikesOnlyWhenItsConditionHolds) {
  // Improvements are numbered from 1 and bits from 0, so improvement 5 is bit 4 and the palace,
  // number 1, is bit 0.
  const uint32_t i5 = 1u << 4, i9 = 1u << 8, i8 = 1u << 7, i4 = 1u << 3, i3 = 1u << 2, i2 = 1u << 1, palace = 1u;
  const uint32_t i17 = 1u << 16;
  struct Case {
    const char* what;
    int16_t r;
    char neighbour;
    uint32_t improvements;
    std::vector<uint16_t> advances;
    uint8_t size;
    std::string text;  // "" for nothing shown; "@" stands for the city's name
    uint8_t size_after;
    uint32_t improvements_after;
    bool food_lost, shields_lost;
  };
  // The sizes fit a loss rounded down: a quarter in outcomes 1 and 2 (12 to 9, and 1 stays 1), a
  // third in outcomes 3 and 4 (12 to 8, while 2 and 1 stay). Outcomes 0 and 5 need an improvement
  // among 2 to 16, so the palace with number 17 is not enough.
  const Case cases[] = {
      {"0: hills", 0, '4', palace | i5, {}, 8, "[07F0]@~<I5>[0802]", 8, palace, false, false},
      {"0: no hills", 0, '5', palace | i5, {}, 8, "", 8, palace | i5, false, false},
      {"0: only the palace and 17", 0, '4', palace | i17, {}, 8, "", 8, palace | i17, false, false},
      {"1", 1, '2', 0, {27}, 12, "<D1 @>", 9, 0, false, false},
      {"1: advance 10 known", 1, '2', 0, {27, 10}, 8, "", 8, 0, false, false},
      {"1: improvement 9's advance unknown", 1, '2', 0, {}, 8, "", 8, 0, false, false},
      {"1: improvement 9 built", 1, '2', i9, {27}, 8, "", 8, i9, false, false},
      {"2: river", 2, '+', 0, {24}, 12, "<D2>", 9, 0, false, false},
      {"2: size 1 kept", 2, '+', 0, {24}, 1, "<D2>", 1, 0, false, false},
      {"2: improvement 8 built", 2, '+', i8, {24}, 8, "", 8, i8, false, false},
      {"2: no river", 2, '2', 0, {24}, 8, "", 8, 0, false, false},
      {"3: mountains", 3, '5', 0, {12}, 12, "<D3>", 8, 0, false, false},
      {"3: size 2", 3, '5', 0, {12}, 2, "<D3>", 2, 0, false, false},
      {"3: improvement 4 built", 3, '5', i4, {12}, 8, "", 8, i4, false, false},
      {"4", 4, '2', 0, {9}, 12, "<D4>[081A]", 8, 0, true, false},
      {"4: size 1", 4, '2', 0, {9}, 1, "<D4>[081A]", 1, 0, true, false},
      {"4: improvement 3 built", 4, '2', i3, {9}, 8, "", 8, i3, false, false},
      {"5", 5, '2', palace | i5, {27}, 8, "<D5 <I5>>", 8, palace, false, false},
      {"5: improvement 9 built", 5, '2', i5 | i9, {27}, 8, "", 8, i5 | i9, false, false},
      {"5: nothing of 2-16", 5, '2', palace | i17, {27}, 8, "", 8, palace | i17, false, false},
      {"6: ocean", 6, '.', 0, {}, 8, "<D6>\r<more>", 8, 0, true, true},
      {"6: improvement 2 built", 6, '.', i2, {}, 8, "", 8, i2, false, false},
      {"6: no ocean", 6, '2', 0, {}, 8, "", 8, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    land({}, c.neighbour);
    // Advances are wiped first, since those learned for one row would otherwise meet or block the
    // condition of the next.
    forget(kHuman);
    for (const uint16_t a : c.advances) learn(kHuman, a);
    const CityRecord rec = city(kHuman, c.size, c.improvements);
    gg_set_word(gg::g_messagePicture, 0);
    // Only the first draw is fixed. The rows that lose an improvement own just number 5 besides
    // the palace, so whatever is drawn next ends there.
    strike(seed_for(c.r));
    std::string want = c.text;
    // The search restarts from the beginning after each replacement, so it ends only because the
    // city's name holds no such sign itself.
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, name(kDisCity));
    if (want.empty()) {
      EXPECT_TRUE(dialogs.empty());
      EXPECT_EQ(redraws_, 0);
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, want) << "a human's text is shown whole";
      EXPECT_EQ(dialogs[0].picture, 4);
      EXPECT_EQ(redraws_, 1);
    }
    // The human's own disaster redraws the square but does not move the view; for a computer's
    // disaster it is the other way round.
    EXPECT_TRUE(centred_.empty());
    EXPECT_EQ(rec.size(), c.size_after);
    EXPECT_EQ(rec.improvements(), c.improvements_after);
    EXPECT_EQ(rec.food(), c.food_lost ? 0 : 50);
    EXPECT_EQ(rec.shields(), c.shields_lost ? 0 : 40);
  }
}

TEST_F(DisasterTest, TheRandomImprovementMayBeAnyOf2To24ButNeverThePalace) {
  // Improvement 5 meets the condition of having one among 2 to 16, after which the draw may also
  // take 20 or 24, which lie beyond that range.
  const uint32_t have = 1u | 1u << 4 | 1u << 19 | 1u << 23;  // 1, 5, 20 and 24
  for (const int16_t k : {4, 19, 23}) {
    SCOPED_TRACE(k + 1);
    land({}, '4');
    // Founded anew each round so that the improvement lost in the round before is there again.
    const CityRecord rec = city(kHuman, 8, have);
    strike(seed_for(0, k, have));
    EXPECT_EQ(rec.improvements(), have & ~(1u << k));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "[07F0]" + name(kDisCity) + "~" + improvement(k + 1) + "[0802]");
  }
}

TEST_F(DisasterTest, AComputersDisasterIsToldOnlyWhenSeenCutAfterItsFirstReturn) {
  struct Case {
    const char* what;
    int16_t r;
    char neighbour;
    bool seen;
    std::string text;
  };
  const Case cases[] = {
      {"cut after the return", 6, '.', true, "<D6>\r"},
      {"a text without a return is whole", 2, '+', true, "<D2>"},
      {"unseen", 6, '.', false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    land({}, c.neighbour);
    forget(kDisComputer);
    // Advance 24 is what the river outcome needs; the ocean outcome does not ask for it.
    learn(kDisComputer, 24);
    const CityRecord rec = city(kDisComputer, 8);
    // The computer sees its own square in every case, so only the human's bit decides whether he
    // is told.
    gg_write8(gg::g_tileVisibility, kDisX * 50 + kDisY, c.seen ? 1u << kHuman | 1u << kDisComputer : 1u << kDisComputer);
    strike(seed_for(c.r));
    EXPECT_EQ(redraws_, 0);
    if (c.text.empty()) {
      EXPECT_TRUE(dialogs.empty());
      EXPECT_TRUE(centred_.empty());
      // Being unseen hides the message but not the damage.
      EXPECT_EQ(rec.food(), 0) << "struck all the same";
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, c.text);
    EXPECT_EQ(dialogs[0].picture, 2);
    EXPECT_EQ(centred_, (std::vector<std::array<int16_t, 3>>{{kHuman, kDisX, kDisY}}));
  }
}

TEST_F(DisasterTest, ARiotStrikesOnlyAnUnhappyCityWithItsTextChosenByTheImprovements) {
  const uint32_t i4 = 1u << 3, i7 = 1u << 6, i5 = 1u << 4, i11 = 1u << 10;
  struct Case {
    const char* what;
    uint32_t improvements;
    bool advance29;
    int16_t opening;
    const char* wants;
  };
  // The improvements are checked in the order 4, 7, 5, and the first one missing is demanded.
  // Number 11 is demanded only once advance 29 is known; without it the text falls back to the
  // general demand.
  const Case cases[] = {
      {"no 4", 0, false, 0, GameRules::kRiotWants4},
      {"4, no 7", i4, false, 1, GameRules::kRiotWants7},
      {"4 and 7, no 5", i4 | i7, false, 2, GameRules::kRiotWants5},
      {"4, 7, 5, advance 29 unknown", i4 | i7 | i5, false, 0, GameRules::kRiotWantsMore},
      {"4, 7, 5, advance 29, no 11", i4 | i7 | i5, true, 1, GameRules::kRiotWants11},
      {"4, 7, 5, 11, advance 29", i4 | i7 | i5 | i11, true, 2, GameRules::kRiotWantsMore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget(kHuman);
    if (c.advance29) learn(kHuman, 29);
    const CityRecord rec = city(kHuman, 12, c.improvements | 1u);  // the palace: no defection
    // Pairs first draw 7 with opening 0, 8 with 1 and 9 with 2, so all three riot values are used
    // while the opening itself comes from the second draw.
    strike(seed_for(static_cast<int16_t>(7 + c.opening), c.opening));
    ASSERT_EQ(dialogs.size(), 1u) << "shown once, then the message is empty";
    EXPECT_EQ(dialogs[0].text, std::string(GameRules::kRiotOpenings[static_cast<size_t>(c.opening)]) + name(kDisCity) +
                                   GameRules::kRiotMiddle + c.wants);
    EXPECT_EQ(rec.food(), 0);
    EXPECT_EQ(rec.shields(), 0);
    EXPECT_EQ(rec.owner(), kHuman);
  }
  // A content city: nothing at all.
  const CityRecord rec = city(kHuman, 4, 1u);
  // 8 is a riot draw too, but at size 4 the citizens are content, so food and shields stay.
  strike(seed_for(8));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(rec.food(), 50);
  EXPECT_EQ(rec.shields(), 40);
}

TEST_F(DisasterTest, ARiotingCityGoesOverToTheFirstHappiestCityOfLowerNumberOfAnotherNation) {
  // The rioting city is the computer's (size 12, mostly unhappy); the human's cities of size 4 and
  // the computer's of size 3, all trade as luxuries, have one happy citizen: 32 / distance.
  struct Other {
    uint16_t slot, x, y, owner;
  };
  struct Case {
    const char* what;
    std::vector<Other> others;
    uint32_t improvements;
    int16_t cities;
    int16_t goes_to;  // the city whose nation takes it, -1 none
  };
  // A city must offer at least 5, and a later one wins only with a higher value. Two cities at
  // distance 6 both offer 5, so the lower number is kept; one at distance 5 offers 32 / 5 = 6 and
  // beats it. The scan starts at city 0 and stops at a free record, so city 1 alone is never
  // reached.
  const Case cases[] = {
      {"distance 6: 32 / 6 = 5", {{0, 36, 20, kHuman}}, 0, 4, 0},
      {"distance 7: 4 is not enough", {{0, 37, 20, kHuman}}, 0, 4, -1},
      {"the first of two alike", {{0, 24, 20, kHuman}, {1, 36, 20, kHuman}}, 0, 4, 0},
      {"a nearer one later wins", {{0, 36, 20, kHuman}, {1, 25, 20, kHuman}}, 0, 4, 1},
      {"the capital stays", {{0, 36, 20, kHuman}}, 1u, 4, -1},
      {"three cities are too few", {{0, 36, 20, kHuman}}, 0, 3, -1},
      {"a free record ends the scan", {{1, 36, 20, kHuman}}, 0, 4, -1},
      {"numbers above its own are not looked at", {{0, 50, 40, kDisComputer}, {6, 36, 20, kHuman}}, 0, 4, -1},
      {"its own nation's city keeps it", {{0, 36, 20, kDisComputer}}, 0, 4, -1},
  };
  call_.also_watch(VM_FROM(CaptureCity), "CaptureCity", kVmHookOnEntry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All records are freed because the scan depends on which slots are empty, and a city left
    // from an earlier case would change its result.
    for (uint16_t k = 0; k < 128; ++k) city_record(k).set_status(255);
    std::vector<std::pair<uint16_t, uint16_t>> squares;
    for (const Other& o : c.others) squares.push_back({o.x, o.y});
    squares.push_back({60, 40});
    land(squares);
    world().city(100, 60, 40, kDisComputer, 1);  // the nation lives on when the city goes over
    // Science is already 0 from SetUp, so a tax of 0 turns all trade into luxuries, which is what
    // makes the happy citizens.
    gg_write16(gg::g_taxRate, kHuman, 0);
    gg_write16(gg::g_taxRate, kDisComputer, 0);
    for (const Other& o : c.others) world().city(o.slot, o.x, o.y, o.owner, o.owner == kHuman ? 4 : 3);
    const CityRecord rec = city(kDisComputer, 12, c.improvements);
    // This has to follow the call to city, which sets the count to 5.
    gg_write16(gg::g_qorCityCount, kDisComputer, static_cast<uint16_t>(c.cities));
    // Clears captures recorded in earlier cases, so those checked below belong to this strike.
    forget_entries();
    strike(seed_for(9));
    // The stores are lost in the riot whether or not the city then changes hands.
    EXPECT_EQ(rec.food(), 0);
    EXPECT_EQ(rec.owner(), c.goes_to < 0 ? kDisComputer : kHuman);
    if (c.goes_to < 0) {
      EXPECT_TRUE(entered(VM_FROM(CaptureCity)).empty());
      ASSERT_EQ(dialogs.size(), 1u) << "the riot alone";
      EXPECT_EQ(dialogs[0].picture, 2);
      continue;
    }
    EXPECT_EQ(entered(VM_FROM(CaptureCity)), (std::vector<std::pair<int16_t, int16_t>>{{kHuman, kDisCity}}));
    // The capture may add messages of its own, so only the first has its text fixed; the rest are
    // checked just for the absence of the riot's.
    ASSERT_GE(dialogs.size(), 1u);
    for (const auto& d : dialogs) EXPECT_EQ(d.text.find(GameRules::kRiotMiddle), std::string::npos) << "the riot untold";
    EXPECT_EQ(dialogs[0].text, std::string(GameRules::kDefectionHead) + name(kDisCity) + GameRules::kDefectionMiddle +
                                   name(static_cast<uint16_t>(c.goes_to)) + GameRules::kDefectionTail);
  }
}

}  // namespace
