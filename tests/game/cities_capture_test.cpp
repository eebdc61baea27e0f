// Capture, plunder, advance taking, a spaceship's end and trade routes on the synthetic rule set: the
// plunder formula's two branches, the city's losses by the draw, razing and destruction, the loser's
// new capital, who is told what, the loser's units and the captor's city; the advance menu and the
// computer's weighed choice; the spaceship's messages and bits; a route's revenue and its slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/ai/ai_leaders.h"
#include "game/cities/cities_destroy.h"
#include "game/cities/cities_standins.h"
#include "game/map/map_squares.h"
#include "machine/runtime/rt_mem.h"
#include "units_rand_model.h"

namespace {

// Nations 3 and 4 are computer players in these tests, so a capture between them tells the human
// nothing directly; tests that need a human party put kHuman in place of one of them. Slot 0
// belongs to the barbarians.
constexpr int16_t kLoser = 3, kCaptor = 4, kThird = 5;
constexpr uint16_t kEmbassy = 0x40;
// Watched routines are named by address, segment in the high word and offset in the low word:
// 0x108813D5 is 1088:13D5.
constexpr uint32_t kStartCivilWar = 0x11A00000, kDrawStatusPanels = 0x108813D5;

// Base for all the tests here. The helpers write the game's own tables in machine memory, call the
// routine under test, and then read back the records, the collected messages and the list of
// entered routines. Tables such as the city count and the total city size are set by hand, so they
// need not agree with the cities placed on the map.
class CaptureTest : public CitiesTest {
 protected:
  void SetUp() override {
    // The base fixture has to come up first, since everything below reopens its resources, adds to
    // its call watcher or writes into its world.
    CitiesTest::SetUp();
    reopen_with_advances(advance);
    cities_standin_notes = CitiesStandinNotes{};
    // Without this watch entered() has no DestroyCity calls to report, and the check that a
    // surviving city never reaches it would pass for nothing.
    call_.also_watch(VM_FROM(DestroyCity), "DestroyCity", kVmHookOnEntry);
    world().alive(0xFF);
    // Each slot gets its own number as identity, which a test can then break on purpose for one
    // slot.
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
  }
  // The fixture's resources again, with the advances named by `name` and the trade openings.
  void reopen_with_advances(std::string (*name)(int)) {
    // All lists are built again although just the advances vary, because the call at the end hands
    // over one complete set of resources. The name source is a plain function pointer, so a lambda
    // passed here must not capture anything.
    std::vector<std::string> advances, improvements, units, openings;
    for (int i = 0; i < 72; ++i) advances.push_back(name(i));
    for (int i = 0; i < 46; ++i) improvements.push_back(improvement(i));
    for (int i = 0; i < 28; ++i) units.push_back(unit(i));
    for (int i = 0; i < 8; ++i) openings.push_back("<T" + std::to_string(i) + ">");
    static const std::vector<MacrscWriterRes> portraits = rsc_court_portraits();
    std::vector<MacrscWriterRes> resources = {
        rsc_string_list(130, advances), rsc_string_list(131, improvements), rsc_string_list(132, units),
        rsc_string_list(142, openings),
        rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kAdvanceBoastText, kBoast)};
    resources.insert(resources.end(), portraits.begin(), portraits.end());
    reopen_resources(resources);
  }
  // What earlier calls left in the message lists and the entry record is dropped first, so the
  // counts a test checks belong to this one capture, even inside a loop over cases.
  void capture(int16_t captor, uint16_t city, uint16_t by_revolt) {
    dialogs.clear();
    newspapers.clear();
    forget_entries();
    call_(CaptureCity, VM_FN(CaptureCity), w(captor), w(city), w(by_revolt));
  }
  // The treasury is a table of 16-bit words holding signed values; the casts carry a negative
  // amount through unchanged in both directions.
  static void gold(int16_t n, int16_t v) { gg_write16(gg::g_treasury, static_cast<uint32_t>(n), static_cast<uint16_t>(v)); }
  static int16_t gold(int16_t n) { return s16(gg_read16(gg::g_treasury, static_cast<uint32_t>(n))); }
  static void set(const GameGlobal& g, int16_t n, int16_t v) {
    gg_write16(g, static_cast<uint32_t>(n), static_cast<uint16_t>(v));
  }
  // Known advances are a bit set of five words per nation, 16 advances to a word. Nation 3 and
  // advance 40 give word 3 x 5 + 2 = 17 and bit 8. The word is read and ORed, so advances learned
  // before stay.
  static void learn(int16_t nation, int16_t advance) {
    const uint32_t word = static_cast<uint32_t>(nation * 5 + advance / 16);
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  static bool knows(int16_t nation, int16_t advance) {
    return (gg_read16(gg::g_qorKnownAdvances, static_cast<uint32_t>(nation * 5 + advance / 16)) >> (advance % 16) & 1) != 0;
  }
  // The whole status word is overwritten, so switching the embassy off also drops whatever else
  // the human's entry for that nation held.
  static void embassy(int16_t with, bool on) {
    gg_write16(gg::g_diplomacyStatus, static_cast<uint32_t>(kHuman * 8 + with), on ? kEmbassy : 0);
  }
  // Status 255 marks a free record. All 128 are freed so that cities from an earlier case cannot
  // be counted, chosen for a palace or taken for the loser's remaining ones.
  static void free_cities() {
    for (uint32_t c = 0; c < 128; ++c) city_record(c).set_status(255);
  }
  static std::string name(uint16_t city) { return GameRules::city_name(city); }
  static std::string adjective(int n) { return GameRules::kAdjectives[n]; }
  // A unit type of the synthetic rules whose attack passes the test.
  template <class Pred>
  static uint16_t type_with_attack(Pred pred) {
    // The first match wins. When nothing matches, the failure is recorded and type 0 returned, so
    // the test runs on but is already marked as failed.
    for (uint16_t t = 0; t < 28; ++t)
      if (pred(GameRules::kUnitTypes[t].attack)) return t;
    ADD_FAILURE() << "no such unit type";
    return 0;
  }
  // The loser's city 5 at (30, 22) of size 4 with every building, its second city 6 elsewhere.
  CityRecord loser_city(uint8_t size = 4) {
    // The total size is set to 9, not to the real sum, so that the plunder divides by 9 + 1 and
    // comes out round: 1000 x 4 / 10 = 400. A test that wants another treasury or total must write
    // it after this call, which would otherwise overwrite it.
    free_cities();
    const CityRecord c = world().city(5, 30, 22, kLoser, size);
    c.set_improvements(0x00FFFFFF);
    // Bits are set in advance so that the status bits a capture clears can be seen to go; from a
    // zero status nothing could be told.
    c.set_status(0x77);
    c.set_shields(50);
    world().city(6, 60, 40, kLoser, 2);
    set(gg::g_qorCityCount, kLoser, 2);
    set(gg::g_qorTotalCitySize, kLoser, 9);
    gold(kLoser, 1000);
    gold(kCaptor, 100);
    return c;
  }
};

// The plunder is treasury x size / (total size + 1). The added 1 keeps a total of 0 from dividing
// by zero, and a total of -2 gives the divisor -1, hence -5. At 7999 x 4 = 31996 the product is
// still taken first; 8000 x 4 reaches 32000, so 8000 / 7 = 1142 is cut off before it is multiplied
// by 4.
TEST_F(CaptureTest, ThePlunderMultipliesFirstBelow32000BySizeAndDividesFirstFromThere) {
  struct Case {
    int16_t treasury, size, total, gold;
  };
  for (const Case& c : {Case{1000, 4, 9, 400},
                        {7999, 4, 6, 4570},  // 31996 / 7
                        {8000, 4, 6, 4568},  // 8000 / 7 x 4
                        {9000, 4, 6, 5140},  // not 36000 wrapped
                        {100, 3, 0, 300},    // the formula alone may pass the treasury
                        {5, 1, -2, -5}}) {
    free_cities();
    world().city(9, 10, 10, kLoser, static_cast<uint8_t>(c.size));
    gold(kLoser, c.treasury);
    set(gg::g_qorTotalCitySize, kLoser, c.total);
    EXPECT_EQ(s16(call_(GetCityPlunderGold, VM_FN(GetCityPlunderGold), w(9))), c.gold) << c.treasury << "/" << c.total;
  }
}

// The model is seeded like the game's generator and asked for the same first draw, so the test
// knows which half must survive. Draw 0 leaves the mask 0xAAAA, the odd bits, and draw 1 leaves
// 0x5555, the even ones.
TEST_F(CaptureTest, AConquestKeepsTheEvenOrTheOddBuildingsByTheDraw) {
  bool drawn[2] = {false, false};
  // Twelve seeds, 4099 apart, from 1 to 45090.
  for (uint16_t seed = 1; seed <= 12 * 4099; seed += 4099) {
    SCOPED_TRACE(seed);
    const CityRecord c = loser_city();
    gg_write16(gg::g_spaceshipArrivalYear, kLoser, 1999);
    rt16::srand(kRtTestReturn, seed);
    UnitsRandModel model{seed};
    const int16_t r = model.below(2);
    drawn[r] = true;
    capture(kCaptor, 5, 0);
    // Bits 0, 3, 6 and 10 (0x449) go whatever is drawn. The mask is 16 bits wide, so bits 16 to 23
    // go as well: what remains is 0xAAA2 for draw 0 and 0x5114 for draw 1.
    EXPECT_EQ(c.improvements(), (0x00FFFFFFu & ~0x449u) & (0xAAAAu >> r));
    EXPECT_EQ(c.size(), 3);
    // Of 0x77 the first mask leaves 0x26 and the second 0x02, so bit 1 alone survives.
    EXPECT_EQ(c.status(), 0x77 & 0xAE & 0x9B);
    EXPECT_EQ(c.shields(), 0);
    EXPECT_EQ(c.owner(), kCaptor);
    // The plunder is reckoned on size 4, before the city shrinks to 3; on size 3 it would be 300.
    EXPECT_EQ(gold(kLoser), 1000 - 400);
    EXPECT_EQ(gold(kCaptor), 100 + 400);
    // The stored 0xFFFF is -1 as a signed word, meaning no arrival year. The capital is the city
    // with building bit 0, which this one has among its full set.
    EXPECT_EQ(gg_read16(gg::g_spaceshipArrivalYear, kLoser), 0xFFFF) << "the capital's fall ends the spaceship";
  }
  // Had the seeds given one draw throughout, one of the two masks would have gone unchecked.
  EXPECT_TRUE(drawn[0] && drawn[1]);
}

// A conquest takes one from the size, and at size 1 that destroys the city. A revolt also takes
// one, but stops at 1, so the size 1 city changes hands intact in size.
TEST_F(CaptureTest, ARevoltLosesOnlyFourBuildingsAndNeverShrinksASizeOneCity) {
  struct Case {
    uint16_t by_revolt;
    uint8_t size, after;
    bool destroyed;
  };
  for (const Case& k : {Case{0, 1, 0, true}, {0, 2, 1, false}, {1, 1, 1, false}, {1, 2, 1, false}, {1, 4, 3, false}}) {
    SCOPED_TRACE(k.by_revolt * 10 + k.size);
    const CityRecord c = loser_city(k.size);
    // Emptied for each case, so that the length of 6 checked below proves exactly one event was
    // logged.
    gg_set_word(gg::g_replayLogLength, 0);
    capture(kCaptor, 5, k.by_revolt);
    EXPECT_EQ(c.size(), k.after);
    EXPECT_EQ(c.is_free(), k.destroyed);
    EXPECT_EQ(c.owner(), kCaptor) << "also written when destroyed";
    using Destroyed = std::vector<std::pair<int16_t, int16_t>>;
    // An entry holds the first two argument words of the call: here the city number 5 and 30, its
    // column.
    EXPECT_EQ(entered(VM_FROM(DestroyCity)), (k.destroyed ? Destroyed{{5, 30}} : Destroyed{}));
    EXPECT_EQ(gold(kLoser), 1000 - 1000 * k.size / 10) << "the plunder leaves also a destroyed city's owner";
    if (k.by_revolt != 0) {
      // No draw is made here: beyond the four fixed buildings everything stays, including bits 16
      // to 23 that a conquest loses.
      EXPECT_EQ(c.improvements(), 0x00FFFFFFu & ~0x449u);
    }
    ASSERT_EQ(gg_read16(gg::g_replayLogLength), 6) << "the capture's event, or the destruction's";
    // The high nibble of an event's first byte is its kind, 9 for a capture and 1 for a
    // destruction; a destroyed city logs the second and not both.
    EXPECT_EQ(gg_read8(gg::g_replayLog, 0) >> 4, k.destroyed ? 1 : 9);
  }
}

// An attack of 2 razes and 3 does not. The exception is triggered by the global defection flag,
// not by the by_revolt argument, which is 0 in all three cases.
TEST_F(CaptureTest, ABarbarianOfLittleAttackRazesUnlessARevoltIsUnderWay) {
  const uint16_t weak = type_with_attack([](int16_t a) { return a == 2; });
  const uint16_t strong = type_with_attack([](int16_t a) { return a == 3; });
  struct Case {
    uint16_t type;
    uint16_t defection;
    bool razed;
  };
  for (const Case& k : {Case{weak, 0, true}, {strong, 0, false}, {weak, 1, false}}) {
    SCOPED_TRACE(k.type * 10 + k.defection);
    const CityRecord c = loser_city();
    // The barbarian stands on the city's own square, since it is its attack that decides the
    // razing.
    world().unit(0, 0, k.type, 30, 22);
    gold(0, 7);
    gg_set_word(gg::g_cityDefectionInProgress, k.defection);
    capture(0, 5, 0);
    EXPECT_EQ(c.is_free(), k.razed);
    EXPECT_EQ(c.size(), k.razed ? 0 : 3);
    EXPECT_EQ(gold(kLoser), 600);
    EXPECT_EQ(gold(0), 7) << "the barbarians keep no gold";
    EXPECT_EQ(c.owner(), 0);
    // The unit is removed so that the next case can set up slot 0 afresh with another type.
    call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(0));
  }
  gg_set_word(gg::g_cityDefectionInProgress, 0);
}

// A computer nation of five cities losing its capital while it ranks above the human:
// a civil war is asked for; none can start (no free slot), so the most central of its other cities
// (the captured one not counted) begins a palace.
TEST_F(CaptureTest, TheCivilWarConditionAndTheNewPalace) {
  struct Case {
    const char* what;
    int16_t cities, rank, loser;
    uint16_t by_revolt, palace;
    bool asked;
  };
  // The first row meets every condition, and each later row breaks a single one: fewer than five
  // cities, a rank equal to the human's instead of above it, a revolt, or no palace in the lost
  // city.
  for (const Case& k : {Case{"all met", 5, 6, kLoser, 0, 1, true},
                        {"four cities", 4, 6, kLoser, 0, 1, false},
                        {"equal rank", 5, 5, kLoser, 0, 1, false},
                        {"a revolt", 5, 6, kLoser, 1, 1, false},
                        {"no palace", 5, 6, kLoser, 0, 0, false}}) {
    SCOPED_TRACE(k.what);
    free_cities();
    world().city(5, 30, 22, k.loser, 3).set_improvements(k.palace);
    // All lie in row 22. The distances to the other three add up to 32, 24, 24 and 48, so columns
    // 24 and 28 tie and the first, city 7, is expected. Were the captured city at column 30
    // counted, the sums would be 30 against 26 and city 8 would win.
    const int16_t xs[] = {20, 24, 28, 40};
    for (uint16_t i = 0; i < 4; ++i) world().city(static_cast<uint16_t>(6 + i), xs[i], 22, k.loser, 2);
    // With a unit to its name every nation from 1 to 7 counts as in use, which leaves no slot for
    // a breakaway nation.
    for (int16_t n = 1; n < 8; ++n) set(gg::g_qorUnitCount, n, 1);
    set(gg::g_qorCityCount, k.loser, k.cities);
    set(gg::g_qorRank, k.loser, k.rank);
    set(gg::g_qorRank, kHuman, 5);
    capture(kCaptor, 5, k.by_revolt);
    EXPECT_EQ(entered(kStartCivilWar).size(), k.asked ? 1u : 0u);
    // Production 0xFF is the palace, and 1 is what the cities started with. Where no war is asked
    // for, no city may change, even though the palace was lost in three of those cases.
    for (uint16_t i = 0; i < 4; ++i)
      EXPECT_EQ(city_record(6u + i).production(), k.asked && i == 1 ? 0xFF : 1) << "city " << 6 + i;
  }
}

// Column 79 makes the area wrap round to column 0, and rows 0 and 49 make it reach past the top
// and bottom, where squares must be skipped, not wrapped.
TEST_F(CaptureTest, TheSurvivingCityMarksTheSitesOnTheMapForTheCaptor) {
  for (const uint16_t y : {uint16_t{22}, uint16_t{0}, uint16_t{49}}) {
    SCOPED_TRACE(y);
    free_cities();
    const uint16_t x = 79;
    for (int dx = -3; dx <= 3; ++dx)
      for (int dy = -3; dy <= 3; ++dy) {
        const auto sx = static_cast<uint16_t>((x + dx + 80) % 80);
        const int sy = y + dy;
        // The surroundings are filled with 7 and, on the other layer, 9. Neither value is the
        // captor's number 4, so a mark that is missing or misplaced shows up.
        if (sy >= 0 && sy < 50) world().set_layer(kLayerWorkingNation, sx, static_cast<uint16_t>(sy), 7);
        if (sy >= 0 && sy < 50) world().set_layer(MapLayer{80, 50}, sx, static_cast<uint16_t>(sy), 9);
      }
    world().city(5, x, y, kLoser, 3);
    world().city(6, 40, 30, kLoser, 1);
    gg_set_word(gg::g_replayLogLength, 0);
    // The turn has three hex digits on purpose: the event splits it, with the top digit sharing
    // the first byte with the event kind.
    gg_set_word(gg::g_gameTurn, 0x123);
    capture(kCaptor, 5, 1);
    for (uint32_t k = 0; k < 21; ++k) {
      const auto sx = static_cast<uint16_t>((x + GameRules::kDirDX[k] + 80) % 80);
      const int sy = y + GameRules::kDirDY[k];
      if (sy < 0 || sy >= 50) continue;
      // The first 20 offsets are marked for the captor, and the last one, number 20, must keep its
      // old value.
      EXPECT_EQ(world().layer(kLayerWorkingNation, sx, static_cast<uint16_t>(sy)), k < 20 ? kCaptor : 7) << k;
    }
    // The copy of the first and last rows lies beyond row 49: never written.
    for (int dx = -3; dx <= 3; ++dx)
      for (const uint16_t sy : {uint16_t{0}, uint16_t{1}, uint16_t{48}, uint16_t{49}})
        if (sy + 3 >= y && sy <= y + 3) {
          EXPECT_EQ(world().layer(MapLayer{80, 50}, static_cast<uint16_t>((x + dx + 80) % 80), sy), 9);
        }
    ASSERT_EQ(gg_read16(gg::g_replayLogLength), 6);
    std::vector<uint8_t> record(6);
    vm_read_bytes(gg_addr(gg::g_replayLog), record.data(), 6);
    // Kind 9 and the turn's high digit 1 make 0x91, the rest of the turn 0x23; then follow the
    // captor, the city, its column and its row.
    EXPECT_EQ(record, (std::vector<uint8_t>{0x91, 0x23, kCaptor, 5, 79, static_cast<uint8_t>(y)}));
  }
}

// Either embassy is enough, with the captor or with the loser. A size 1 city is destroyed by the
// conquest, and the message then has the other middle part.
TEST_F(CaptureTest, TheHumanHearsOfCapturesBetweenOthersOnlyThroughAnEmbassy) {
  struct Case {
    bool with_captor, with_loser;
    uint8_t size;
    const char* middle;  // "" for no message
  };
  for (const Case& k : {Case{true, false, 3, "[071E]"}, {false, true, 3, "[071E]"}, {false, true, 1, "[072C]"},
                        {false, false, 3, ""}}) {
    SCOPED_TRACE(std::to_string(k.with_captor) + std::to_string(k.with_loser) + std::to_string(k.size));
    loser_city(k.size);
    embassy(kCaptor, k.with_captor);
    embassy(kLoser, k.with_loser);
    // A leftover picture number is planted so that the 0 expected below shows the capture resets
    // it before the dialog.
    gg_set_word(gg::g_messagePicture, 9);
    capture(kCaptor, 5, 0);
    EXPECT_TRUE(newspapers.empty());
    if (std::string(k.middle).empty()) {
      EXPECT_TRUE(dialogs.empty());
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "[070F]" + plural(kCaptor) + k.middle + adjective(kLoser) + "[073A]" + name(5) + "!");
    EXPECT_EQ(dialogs[0].picture, 0);
  }
}

// A human captor finds disorder in the city under government 1 but not under 4, and a computer
// captor leaves none even under 1. The seen size becomes 0 when the human takes the city and the
// new size, 3, when the human loses it.
TEST_F(CaptureTest, TheHumanIsToldTheCityAndThePlunderInTheNewspaper) {
  struct Case {
    int16_t captor, loser;
    uint8_t seen;
    uint16_t government;
    bool disorder;
  };
  for (const Case& k : {Case{kHuman, kLoser, 0, 1, true}, {kHuman, kLoser, 0, 4, false}, {kCaptor, kHuman, 3, 1, false}}) {
    SCOPED_TRACE(k.captor * 10 + k.government);
    free_cities();
    const CityRecord c = world().city(5, 30, 22, k.loser, 4);
    world().city(6, 60, 40, k.loser, 2);
    gold(k.loser, 1000);
    set(gg::g_qorTotalCitySize, k.loser, 9);
    set(gg::g_government, k.captor, static_cast<int16_t>(k.government));
    // With option bit 0x08 clear the news goes to the newspaper; when it is set, the city view is
    // shown instead.
    gg_set_word(gg::g_gameOptions, 0);
    capture(k.captor, 5, 1);
    ASSERT_EQ(newspapers.size(), 1u);
    EXPECT_EQ(newspapers[0].city, 5);
    EXPECT_EQ(newspapers[0].text, plural(k.captor) + "[06EA]" + name(5) + "::400[06F7]");
    EXPECT_EQ(c.seen_size(), k.seen);
    EXPECT_EQ(c.has_status(CITY_DISORDER), k.disorder);
    // The contact entry belongs to the human's opponent, so it is indexed by the loser in one
    // direction and by the captor in the other.
    EXPECT_EQ(s16(gg_read16(gg::g_qorContactTurn, static_cast<uint32_t>(k.captor == kHuman ? k.loser : k.captor))),
              k.captor == kHuman ? -2 : -1);
  }
}

TEST_F(CaptureTest, BarbariansTakingTheHumansCitySoundTheWordTheirIdentityLandsOn) {
  // The barbarians' slot keeps identity -1: their sound is read where the 16-bit arithmetic lands,
  // the record before the identity table, rather than stopping the machine.
  const uint16_t strong = type_with_attack([](int16_t a) { return a == 3; });
  free_cities();
  const CityRecord c = world().city(5, 30, 22, kHuman, 4);
  world().city(6, 60, 40, kHuman, 2);
  world().unit(0, 0, strong, 30, 22);
  // SetUp gave slot 0 the identity 0, so the -1 has to be written here to get the lookup before
  // the table.
  gg_write16(gg::g_playerQorId, 0, 0xFFFF);
  gg_set_word(gg::g_gameOptions, 0);
  capture(0, 5, 0);
  EXPECT_EQ(c.owner(), 0);
  EXPECT_EQ(newspapers.size(), 1u);
  call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(0));
}

// The formula gives 100 x 3 / 1 = 300, but the loser has 100. Both sides must use the capped
// amount: the loser ends at 0 and the captor at 100 + 100, not 400.
TEST_F(CaptureTest, ThePlunderNeverPassesTheLosersTreasury) {
  const CityRecord c = loser_city(3);
  gold(kLoser, 100);
  set(gg::g_qorTotalCitySize, kLoser, 0);  // the formula gives 300
  capture(kCaptor, 5, 1);
  EXPECT_EQ(gold(kLoser), 0);
  EXPECT_EQ(gold(kCaptor), 200);
  EXPECT_EQ(c.size(), 2);
}

// With the animated pictures the city view opens for the capture animation between the two
// transition calls instead of the newspaper; a human captor then works the city screen.
TEST_F(CaptureTest, WithPicturesTheCaptureIsAnimatedAndTheHumanCaptorGetsTheCityScreen) {
  constexpr uint32_t kShowCityView = 0x11B00000, kCaptureAnimation = 0x11B01B63, kTransition = 0x110801A9;
  call_.also_watch(kTransition, "TransitionStub_1108_01A9", kVmHookOnEntry);
  for (const int16_t captor : {kHuman, kCaptor}) {
    SCOPED_TRACE(captor);
    loser_city(4);
    // One side has to be human for the animation, so when the computer captures, the city is
    // handed to the human beforehand.
    if (captor == kCaptor) city_record(5).set_owner(kHuman);
    gg_set_word(gg::g_gameOptions, 0x08);
    capture(captor, 5, 1);
    EXPECT_TRUE(newspapers.empty());
    std::vector<uint32_t> order;
    for (const CallEvent& e : call_.events())
      if (e.phase == kVmHookEventEntry &&
          (e.callee == kShowCityView || e.callee == kCaptureAnimation || e.callee == kTransition))
        order.push_back(e.callee);
    // The order matters as much as the presence: the city view comes first, and the animation lies
    // between the two transitions.
    EXPECT_EQ(order, (std::vector<uint32_t>{kShowCityView, kTransition, kCaptureAnimation, kTransition}));
    EXPECT_EQ(entered(kShowCityView), (std::vector<std::pair<int16_t, int16_t>>{{5, -2}}));
    EXPECT_EQ(entered(kCaptureAnimation).at(0).first, captor);
    const auto processed = entered(VM_FROM(ProcessCity));
    // The human's city screen is recognised by a ProcessCity call for city 5 whose second word is
    // 1; other calls to it do not count.
    const bool screen = std::find(processed.begin(), processed.end(), std::pair<int16_t, int16_t>{5, 1}) != processed.end();
    EXPECT_EQ(screen, captor == kHuman);
  }
}

// The unit standing in the city is spared while the city survives at size 4. At size 1 the city is
// destroyed and the unit goes too. A unit homed in city 6 is untouched in both cases.
TEST_F(CaptureTest, TheLosersUnitsHomedThereGoExceptOnTheSquareOfASurvivingCity) {
  for (const uint8_t size : {uint8_t{4}, uint8_t{1}}) {
    SCOPED_TRACE(size);
    loser_city(size);
    world().unit(kLoser, 0, 2, 30, 22).set_home_city(5);  // in the city
    world().unit(kLoser, 1, 2, 33, 22).set_home_city(5);  // out in the field
    world().unit(kLoser, 2, 2, 34, 22).set_home_city(6);  // homed elsewhere
    capture(kCaptor, 5, 0);
    EXPECT_EQ(unit_record(kLoser, 0).type() != 255, size > 1);
    EXPECT_EQ(unit_record(kLoser, 1).type(), 255);
    EXPECT_EQ(unit_record(kLoser, 2).type(), 2);
    // Survivors are deleted through the game's own routine, and just those: a slot of type 255 is
    // already empty.
    for (uint16_t u = 0; u < 3; ++u)
      if (unit_record(kLoser, u).type() != 255) call_(DeleteUnit, VM_FN(DeleteUnit), w(kLoser), w(u));
  }
}

// The counters are indexed by nation x 28 + unit type, so the loser's type 3 is entry 87. Starting
// it at 2 shows that it is lowered by one, not cleared.
TEST_F(CaptureTest, TheProductionCountsMoveFromTheLoserToTheCaptorsNewChoice) {
  const CityRecord c = loser_city();
  c.set_production(3);
  gg_write16(gg::g_unitsInProduction, kLoser * 28 + 3, 2);
  capture(kCaptor, 5, 0);
  EXPECT_EQ(gg_read16(gg::g_unitsInProduction, kLoser * 28 + 3), 1);
  const int8_t chosen = c.production_code();
  // A negative code is a building and has no entry in this table, so the captor's count is checked
  // only when a unit was chosen.
  if (chosen >= 0) { EXPECT_EQ(gg_read16(gg::g_unitsInProduction, static_cast<uint32_t>(kCaptor * 28 + chosen)), 1); }
}

// The low byte holds the launches and the high byte the begun ships, one bit per nation: nation 3
// has 0x0008 and 0x0800. The ship's bit decides whether anything is told, the launch bit which
// text. With the launch bit alone nothing is told, yet both bits, the year and the grid are still
// cleared.
TEST_F(CaptureTest, CancelSpaceshipTellsOfABegunShipAndClearsItsTwoBits) {
  struct Case {
    uint16_t flags;
    const char* told;  // "" when not shown
  };
  const uint16_t others = 0x2004;  // nation 2's launch and nation 5's ship
  for (const Case& k : {Case{0x0808, "[0752]"}, {0x0800, "[0764]"}, {0x0008, ""}, {0x0000, ""}}) {
    SCOPED_TRACE(k.flags);
    dialogs.clear();
    gg_set_word(gg::g_spaceshipFlags, k.flags | others);
    gg_write16(gg::g_spaceshipArrivalYear, kLoser, 1999);
    // The grid is divided evenly among eight nations; the first cell of nation 3 stands for its
    // part.
    gg_write8(gg::g_spaceshipGrid, kLoser * (gg::g_spaceshipGrid.count / 8), 3);
    call_(CancelSpaceship, VM_FN(CancelSpaceship), w(kLoser));
    EXPECT_EQ(gg_word(gg::g_spaceshipFlags), others);
    EXPECT_EQ(gg_read16(gg::g_spaceshipArrivalYear, kLoser), 0xFFFF);
    EXPECT_EQ(gg_read8(gg::g_spaceshipGrid, kLoser * (gg::g_spaceshipGrid.count / 8)), 255);
    if (std::string(k.told).empty()) {
      EXPECT_TRUE(dialogs.empty());
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, adjective(kLoser) + "[0746]" + k.told);
  }
}

// The advances the taker lacks and the giver knows, from the highest down; the computer takes the
// first of the highest weight (the weights here are their bases alone).
class TakeAdvanceTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // The whole table is cleared so that the candidates are exactly 41, 40 and 3: the giver knows
    // 10 too, but so does the taker. Advances 40 and 3 tie at weight 9, and 40 is met first on the
    // way down.
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    for (const int16_t a : {3, 10, 40, 41}) learn(kGiver, a);
    learn(kTaker, 10);
    weigh(41, 5);
    weigh(40, 9);
    weigh(3, 9);
  }
  static void weigh(int16_t advance, int8_t base) {
    // The byte cast leaves the upper half of the word at 0, so a base of -1 is stored as 0x00FF.
    gg_write16(gg::g_advanceAIWeights, static_cast<uint32_t>(advance), static_cast<uint8_t>(base));
  }
  void take(int16_t taker, int16_t giver) {
    dialogs.clear();
    leader_texts.clear();
    call_(TakeAdvanceFromQor, VM_FN(TakeAdvanceFromQor), w(taker), w(giver));
  }
  static constexpr int16_t kTaker = kCaptor, kGiver = kLoser;
};

TEST_F(TakeAdvanceTest, TheComputerTakesTheFirstOfTheHeaviestAndTellsAHumanGiver) {
  struct Case {
    int16_t giver;
    bool audience;
    size_t dialogs, speeches;
  };
  for (const Case& k : {Case{kGiver, false, 0, 0}, {kHuman, false, 1, 0}, {kHuman, true, 0, 1}}) {
    SCOPED_TRACE(k.giver * 10 + k.audience);
    // Forget the advance gained in the previous case; otherwise 40 would no longer be a candidate.
    for (uint32_t i = kTaker * 5; i < kTaker * 5 + 5; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    learn(kTaker, 10);
    for (const int16_t a : {3, 10, 40, 41}) learn(k.giver, a);
    // A response of 0 means an audience is open, and the news is spoken by the leader; 0xFFFF
    // means none, and it comes as a dialog.
    gg_set_word(gg::g_audienceResponse, k.audience ? 0 : 0xFFFF);
    take(kTaker, k.giver);
    EXPECT_TRUE(knows(kTaker, 40));
    EXPECT_FALSE(knows(kTaker, 3));
    EXPECT_FALSE(knows(kTaker, 41));
    const std::string told = plural(kTaker) + "[078C]" + advance(40) + "~";
    ASSERT_EQ(dialogs.size() + leader_texts.size(), k.dialogs + k.speeches);
    if (k.dialogs != 0) { EXPECT_EQ(dialogs[0].text, told); }
    if (k.speeches != 0) { EXPECT_EQ(leader_texts[0], told); }
  }
}

TEST_F(TakeAdvanceTest, NothingWithoutACandidateOrAWeightOfZeroOrMoreOrFromTheBarbarians) {
  // The planted text shows that a barbarian on either side ends the call before the list is even
  // begun. With weights below zero the list is built but nothing taken, and with no candidates
  // just its heading is left.
  set_message("kept");
  take(0, kGiver);
  take(kTaker, 0);
  EXPECT_EQ(message(), "kept");
  for (const int16_t a : {3, 40, 41}) weigh(a, -1);
  take(kTaker, kGiver);
  for (const int16_t a : {3, 40, 41}) EXPECT_FALSE(knows(kTaker, a));
  EXPECT_EQ(message(), "[077C]_" + advance(41) + "_" + advance(40) + "_" + advance(3));
  for (const int16_t a : {3, 40, 41}) learn(kTaker, a);
  take(kTaker, kGiver);
  EXPECT_EQ(message(), "[077C]");
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(TakeAdvanceTest, TheHumansMenuIsShownUntilALineOfTheListIsChosen) {
  gg_set_word(gg::g_audienceResponse, 0);  // through the leader screen
  gg_set_word(gg::g_menuColumns, 0);
  learn(kHuman, 10);
  // The leader's menu answered in turn: no line, a line past the list, then line 2.
  static std::vector<int16_t> answers;
  answers = {-1, 3, 2};
  ai_leader_menu_answer = [](FarPtr) {
    const int16_t a = answers.empty() ? int16_t{-1} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
  };
  take(kHuman, kGiver);
  const std::string menu = "[077C]_" + advance(41) + "_" + advance(40) + "_" + advance(3);
  EXPECT_EQ(leader_texts, (std::vector<std::string>{menu, menu, menu}));
  EXPECT_EQ(gg_word(gg::g_menuColumns), 2);
  EXPECT_TRUE(knows(kHuman, 3)) << "line 2";
  EXPECT_FALSE(knows(kHuman, 40));
  EXPECT_FALSE(knows(kHuman, 41));
}

TEST_F(TakeAdvanceTest, SeventyOneLongNamesStayWithinTheMessage) {
  reopen_with_advances([](int i) { return "<" + std::string(24, static_cast<char>('a' + i % 26)) + ">"; });
  // Advance 10 is already known to the taker, leaving 70 names of 26 characters plus a separator:
  // about 1900 in all, well over the 1023 that fit before the closing zero.
  for (int16_t a = 0; a < 71; ++a) learn(kGiver, a);
  const uint16_t after = gg_word(gg::g_monochromeMode);
  take(kTaker, kGiver);
  const std::string text = message();
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.substr(0, 7), "[077C]_");
  EXPECT_EQ(gg_word(gg::g_monochromeMode), after) << "nothing written past g_messageText";
}

// A trade unit of nation 2 homed in city 0 (trade 30) on the west island.
class TradeRouteTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    // The row begins at column 10: land at 10 to 14 and 20 to 24 with sea between. Cities 0, 3 and
    // 4 thus share one body, and 1 and 2 lie on the other.
    world().island({"00000.....00000"}, 10, 20);
    free_cities();
    world().city(0, 10, 20, kHome, 1).set_trade(30);
    world().city(1, 20, 20, 3, 1).set_trade(18);  // foreign, the other island, 10 squares
    world().city(2, 22, 20, kHome, 1).set_trade(24);  // own, the other island, 12 squares
    world().city(3, 14, 20, kHome, 1).set_trade(12);  // own, the same island, 4 squares
    world().city(4, 13, 20, 3, 1).set_trade(40);  // foreign, the same island, 3 squares
  }
  // Gold and research both start at 0, so the returned gold is the revenue itself, and the
  // research must have grown by the same amount. A fresh unit is placed each time because the
  // route consumes it.
  int16_t trade(uint16_t target, uint16_t slot = 5) {
    world().unit(kHome, slot, 26, 10, 20).set_home_city(0);
    gold(kHome, 0);
    set(gg::g_qorResearchProgress, kHome, 0);
    dialogs.clear();
    forget_entries();
    EXPECT_EQ(call_(EstablishTradeRoute, VM_FN(EstablishTradeRoute), w(kHome), w(slot), w(target)), 1u);
    EXPECT_EQ(unit_record(kHome, slot).type(), 255) << "the unit is used up";
    EXPECT_EQ(s16(gg_read16(gg::g_qorResearchProgress, kHome)), gold(kHome));
    return gold(kHome);
  }
  static std::array<uint8_t, 3> slots() {
    const CityRecord c = city_record(0);
    return {c.trade_city(0), c.trade_city(1), c.trade_city(2)};
  }
  static constexpr int16_t kHome = 2;
};

// The base is (distance + 10) x (both cities' trade) / 24, each step truncated. Each of the two
// advances takes off a third: 40 - 13 = 27, then 27 - 9 = 18. An own city and a shared body each
// halve: 24 becomes 12, then 6.
TEST_F(TradeRouteTest, TheRevenueByDistanceTradeBodyNationAndTheTargetsAdvances) {
  struct Case {
    uint16_t target;
    std::vector<int16_t> advances;  // the target's owner knows
    int16_t revenue;
  };
  for (const Case& k : {Case{1, {}, 40},    // 20 x 48 / 24
                        {1, {49}, 27},      // less a third
                        {1, {38}, 27},      // the same for the other advance
                        {1, {49, 38}, 18},  // twice, truncating
                        {2, {}, 24},        // 22 x 54 / 24 = 49, halved for an own city
                        {3, {}, 6},         // 14 x 42 / 24 = 24, halved twice
                        {4, {}, 18},        // 13 x 70 / 24 = 37, halved for the same body
                        {4, {49}, 12}}) {
    SCOPED_TRACE(k.target * 100 + static_cast<int>(k.advances.size()));
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    for (const int16_t a : k.advances) learn(static_cast<int16_t>(city_record(k.target).owner()), a);
    EXPECT_EQ(trade(k.target), k.revenue);
    EXPECT_TRUE(dialogs.empty()) << "a computer nation is not told";
    // The home city's slots are emptied so that no case depends on the routes of the one before.
    for (uint32_t s = 0; s < 3; ++s) city_record(0).set_trade_city(s, 255);
  }
}

TEST_F(TradeRouteTest, TheHumanIsToldTheRouteAndThePanelsAreRedrawn) {
  world().human(kHome);
  EXPECT_EQ(trade(1, 13), 40);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "<T5>[079A]" + name(0) + "[07A9]" + name(1) + "[07B6]40=TR") << "opening 13 & 7";
  EXPECT_EQ(entered(kDrawStatusPanels).size(), 1u);
}

// A route's worth for a slot is the target's trade, doubled when the city is foreign, and differs
// from the revenue paid: city 1 counts 18 x 2 = 36 though it pays 40.
TEST_F(TradeRouteTest, TheSlotsTakeAnEmptyOneFirstAndGiveUpOnlyTheWeakestToABetterRoute) {
  const std::array<uint8_t, 3> empty{255, 255, 255};
  EXPECT_EQ(slots(), empty);
  EXPECT_EQ(trade(1), 40);
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{1, 255, 255}));
  EXPECT_EQ(trade(1), 40) << "the same target pays again";
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{1, 255, 255})) << "but takes no slot";
  trade(3);
  trade(2);
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{1, 3, 2}));  // worth 36, 12 and 24
  // City 4 is worth 80: it replaces the weakest, city 3.
  trade(4);
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{1, 4, 2}));
  // A city worth no more than the weakest (24) is paid for and not recorded.
  city_record(3).set_trade(12);
  city_record(3).set_owner(3);  // foreign now: 24
  // Its 24 only equals the weakest recorded, city 2, and a tie does not displace it.
  trade(3);
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{1, 4, 2}));
}

// The call still returns 1 and uses up the unit when either end of the route is missing, but pays
// nothing and records nothing.
TEST_F(TradeRouteTest, AUnitWithoutAHomeOrATargetIsOnlyDeleted) {
  world().unit(kHome, 5, 26, 10, 20);
  gold(kHome, 0);
  EXPECT_EQ(call_(EstablishTradeRoute, VM_FN(EstablishTradeRoute), w(kHome), w(5), w(1)), 1u);
  EXPECT_EQ(unit_record(kHome, 5).type(), 255);
  world().unit(kHome, 5, 26, 10, 20).set_home_city(0);
  EXPECT_EQ(call_(EstablishTradeRoute, VM_FN(EstablishTradeRoute), w(kHome), w(5), w(-1)), 1u);
  EXPECT_EQ(unit_record(kHome, 5).type(), 255);
  EXPECT_EQ(gold(kHome), 0);
  EXPECT_EQ(slots(), (std::array<uint8_t, 3>{255, 255, 255}));
}

}  // namespace
