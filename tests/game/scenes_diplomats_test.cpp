// A diplomat's missions, the bribe and the revolt on the synthetic rule set's world, with the
// text dialogs run through MenuZ and answered by a scripted player, and the runtime's rand seeded:
// the mission menu, the computer's diplomat, theft, sabotage, incitement and its price, bribery, the
// revolt's choice of a new owner, what it reveals and tells, the units that go with the city, and
// the watched functions' probe events.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "game/cities/cities_pass.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_startup.h"
#include "game/reports/reports_lexicon.h"
#include "game/shell/shell_main.h"
#include "game/reports/reports_advisors.h"
#include "game/world/world_new_game.h"
#include "game/scenes/scenes_events.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_mem.h"
#include "shell_dialog_fixture.h"
#include "w16/user/w16_control.h"
#include "support/rsc_writer.h"

namespace {

constexpr uint32_t kMenuZ = 0x12200156;
constexpr uint16_t kFirstChoiceId = 500, kOkItem = 101;
constexpr int16_t kHuman = 1, kDiplomat = 26;
constexpr uint16_t kPeace = 2, kIncident = 8, kDiplomatsEmbassy = 0x40;

// The runtime's generator as the game draws from it, to foresee a seed's draws.
struct Draws {
  uint32_t seed;
  explicit Draws(uint16_t s) : seed(s) {}
  uint16_t below(uint16_t n) {
    seed = seed * 0x015A4E35u + 1u;
    return static_cast<uint16_t>((n * ((seed >> 16) & 0x7FFFu)) >> 15);
  }
};

class DiplomatTest : public ShellDialogTest {
 protected:
  struct Dialog {
    std::string text;
    int16_t x, y;
    uint16_t picture, disabled, initial;
  };

  void SetUp() override {
    ShellDialogTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &DiplomatTest::on_event, this}), 0);
    std::vector<std::string> advances, improvements, units;
    for (int i = 0; i < 72; ++i) advances.push_back("<A" + std::to_string(i) + ">");
    for (int i = 0; i < 46; ++i) improvements.push_back("<I" + std::to_string(i) + ">");
    for (int i = 0; i < 28; ++i) units.push_back("<U" + std::to_string(i) + ">");
    std::vector<MacrscWriterRes> resources = {rsc_string_list(130, advances), rsc_string_list(131, improvements),
                                              rsc_string_list(132, units),
                                              rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" +
                                                              GameRules::kAdvanceBoastText, "<boast>")};
    static const std::vector<MacrscWriterRes> portraits = rsc_court_portraits();
    resources.insert(resources.end(), portraits.begin(), portraits.end());
    reopen_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    call_(LoadAdvisors, VM_FN(LoadAdvisors));  // the advisor pictures of the messages
    world().island({std::string(40, '0'), std::string(40, '0'), std::string(40, '0'), std::string(40, '0'),
                    std::string(40, '0'), std::string(40, '0'), std::string(40, '0'), std::string(40, '0')},
                   20, 20);
    world().alive(0xFF);
    world().human(kHuman);
    gg_set_word(gg::g_gameTurn, 50);
    gg_set_word(gg::g_audienceResponse, 0xFFFF);
    gg_set_word(gg::g_leaderMood, 0xFFFF);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    units_standin_notes = UnitsStandinNotes{};
    rt16::srand(kRtTestReturn, 7);
    call_.also_watch(VM_FROM(CaptureCity), "CaptureCity", kVmHookOnEntry);
  }

  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<DiplomatTest*>(context);
    if (e.hook != 0) self->hooks_.insert(static_cast<uint32_t>(e.hook) << 8 | e.phase);
    if (e.callee == VM_FROM(ProcessCity)) {
      // The revolt reads the moods the city turn leaves: the test's, given as it returns.
      if (e.phase == 1) {
        const auto arg = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
        self->processed_.push_back({arg(0), arg(1)});
      } else if (e.phase == kVmHookEventLeave) {
        const int16_t city = self->processed_.back()[0];
        gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(self->happy_[city]));
        gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(self->unhappy_[city]));
      }
    }
    // A report screen (the embassy's dossier) waits for a key once its input is flushed: it gets one.
    if (e.callee == VM_FROM(FlushInputEvents) && e.phase == kVmHookEventLeave && e.return_address == 0x10380C3D)
      w16_queue_post(window_of(gg_read32(gg::g_currentDialogPort)), 0x0102, ' ', 0, 0, 0);
    if (e.phase != 1) return;
    if (e.callee == VM_FROM(CaptureCity)) {
      const auto arg = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
      self->captures_.push_back({arg(0), arg(1), arg(2), static_cast<int16_t>(gg_word(gg::g_gameOptions)),
                                 static_cast<int16_t>(gg_word(gg::g_cityDefectionInProgress))});
    }
    if (e.callee == VM_FROM(RedrawMapSquare)) self->redraw_us_ = e.virtual_us;
    // A stolen advance opens its Qorlexicon page for the human: it is closed at once.
    if (e.callee == VM_FROM(RunLexoModalLoop))
      w16_queue_post(window_of(gg_read32(gg::g_currentDialogPort)), kW16WmCommand, 102, 0, 0, 0);
    const auto far = [&](uint32_t i) { return vm_read32(vm_far(kVmDataSelector, e.args + 2 * i)); };
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kShowTextDialog)
      self->dialogs_.push_back(Dialog{read_text(far(0), 1100), word(2), word(3), gg_word(gg::g_messagePicture),
                                      gg_word(gg::g_menuDisabledMask), gg_word(gg::g_menuInitialSelection)});
    if (e.callee == kMenuZ) {
      // The menu's dialog is open: the scripted item (if any) is chosen, then OK.
      const uint16_t window = window_of(far(0));
      if (!self->answers_.empty()) {
        const uint16_t choice = self->answers_.front();
        self->answers_.erase(self->answers_.begin());
        w16_queue_post(window, kW16WmCommand, static_cast<uint16_t>(kFirstChoiceId + choice), 0, 0, 0);
      }
      w16_queue_post(window, kW16WmCommand, kOkItem, 0, 0, 0);
    }
  }

  static std::string name(uint16_t city) { return GameRules::city_name(city); }
  static std::string adjective(int n) { return GameRules::kAdjectives[n]; }
  static std::string plural(int n) { return GameRules::kPluralNames[n]; }
  static void learn(int nation, int advance) {
    const uint32_t i = 5u * nation + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16));
  }
  static bool knows(int nation, int advance) {
    return (gg_read16(gg::g_qorKnownAdvances, 5u * nation + advance / 16) >> (advance % 16) & 1u) != 0;
  }
  static void relate(int a, int b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, a * 8u + b, v); }
  static uint16_t relation(int a, int b) { return gg_read16(gg::g_diplomacyStatus, a * 8u + b); }
  static void gold(int n, int v) { gg_write16(gg::g_treasury, n, static_cast<uint16_t>(v)); }
  static int16_t gold(int n) { return static_cast<int16_t>(gg_read16(gg::g_treasury, n)); }
  static bool alive(int nation, int slot) { return unit_record(nation, slot).type() != 255; }

  void reset() {
    dialogs_.clear();
    answers_.clear();
    captures_.clear();
    forget_entries();
  }
  void enter(uint16_t city, uint16_t nation, uint16_t unit, std::vector<uint16_t> answers = {}) {
    reset();
    answers_ = std::move(answers);
    call_(DiplomatEntersCity, VM_FN(DiplomatEntersCity), w(city), w(nation), w(unit));
  }
  void bribe(uint16_t target, uint16_t unit, uint16_t briber, std::vector<uint16_t> answers = {}) {
    reset();
    answers_ = std::move(answers);
    call_(DiplomatBribeUnit, VM_FN(DiplomatBribeUnit), w(target), w(unit), w(briber));
  }
  void revolt(uint16_t city, int16_t owner) {
    reset();
    call_(TransferCityByRevolt, VM_FN(TransferCityByRevolt), w(city), w(owner));
  }
  size_t calls(uint32_t callee) const { return entered(callee).size(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Dialog& d : dialogs_) out.push_back(d.text);
    return out;
  }

  std::vector<Dialog> dialogs_;
  std::vector<uint16_t> answers_;
  std::set<uint32_t> hooks_;  // hook << 8 | phase
  std::array<int16_t, 128> happy_{}, unhappy_{};  // the moods each city's ProcessCity leaves
  std::vector<std::array<int16_t, 2>> processed_;  // ProcessCity's city and mode
  // CaptureCity's captor, city and flag, with g_gameOptions and g_cityDefectionInProgress at its call.
  std::vector<std::array<int16_t, 5>> captures_;
  uint64_t redraw_us_ = 0;    // the last RedrawMapSquare's entry on the virtual clock
};

// The human's menu: the items greyed for what cannot be done there, item 6 chosen at first, and what
// each harmless choice does.
TEST_F(DiplomatTest, TheHumansMenuGreysWhatCannotBeDoneAndActsOnTheChoice) {
  struct Case {
    const char* what;
    int16_t owner;
    uint16_t relation, status;
    uint32_t improvements;
    uint16_t mask;
  } cases[] = {
      {"a plain city", 3, 0, 0, 0, 0x00},        {"an embassy held", 3, kDiplomatsEmbassy, 0, 0, 0x01},
      {"a barbarian city", 0, 0, 0, 0, 0x21},    {"a robbed city", 3, 0, 0x20, 0, 0x04},
      {"a capital", 3, 0, 0, 1, 0x10},
  };
  for (const Case& c : cases) {
    world().city(5, 30, 22, c.owner, 3).set_status(c.status);
    city_record(5).set_improvements(c.improvements);
    relate(kHuman, c.owner, c.relation);
    world().unit(kHuman, 2, kDiplomat, 31, 22).set_goto_x(40);
    enter(5, kHuman, 2, {6});
    ASSERT_EQ(dialogs_.size(), 1u) << c.what;
    EXPECT_EQ(dialogs_[0].text, adjective(kHuman) + "[3FF6]" + name(5) + "_E_I_S_B_R_K_N") << c.what;
    EXPECT_EQ(dialogs_[0].disabled, c.mask) << c.what;
    EXPECT_EQ(dialogs_[0].initial, 6) << c.what;
    EXPECT_EQ(std::make_pair(dialogs_[0].x, dialogs_[0].y), std::make_pair(int16_t{80}, int16_t{80})) << c.what;
    // Staying (item 6): the diplomat keeps its place and moves, its order ended, nothing drawn.
    EXPECT_TRUE(alive(kHuman, 2)) << c.what;
    EXPECT_EQ(unit_record(kHuman, 2).goto_x(), 255) << c.what;
    EXPECT_EQ(unit_record(kHuman, 2).moves_left(), 3 * GameRules::kUnitTypes[kDiplomat].moves) << c.what;
    EXPECT_EQ(call_.draws(), 0u) << c.what;
    call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(2));
    city_record(5).set_status(255);
    relate(kHuman, c.owner, 0);
  }

  world().city(5, 30, 22, 3, 3);
  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {0});  // an embassy: the dossier, the diplomat gone
  EXPECT_EQ(relation(kHuman, 3), kDiplomatsEmbassy);
  ASSERT_EQ(calls(VM_FROM(ShowQorDossier)), 1u);
  EXPECT_EQ(entered(VM_FROM(ShowQorDossier))[0].first, 3);
  EXPECT_FALSE(alive(kHuman, 2));

  world().unit(kHuman, 2, kDiplomat, 31, 22);
  call_.also_watch(VM_FROM(ShowCityScreen), "ShowCityScreen", kVmHookOnEntry);
  enter(5, kHuman, 2, {1});  // investigation: the city screen, the diplomat gone
  EXPECT_EQ(entered(VM_FROM(ShowCityScreen)), (std::vector<std::pair<int16_t, int16_t>>{{3, 5}}));
  EXPECT_FALSE(alive(kHuman, 2));

  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {5});  // the king: an audience from the diplomat's square; it stays without moves
  std::vector<std::array<int16_t, 4>> audiences;
  for (const Entry& e : entries_)
    if (e.callee == VM_FROM(HoldDiplomaticAudience)) audiences.push_back(e.words);
  EXPECT_EQ(audiences, (std::vector<std::array<int16_t, 4>>{{3, 31, 22, 1}}));
  EXPECT_TRUE(alive(kHuman, 2));
  EXPECT_EQ(unit_record(kHuman, 2).moves_left(), 0);
}

// A computer diplomat: gone without a word from the human's city at peace; otherwise it steals, and
// at a robbed city it sabotages at once.
TEST_F(DiplomatTest, AComputerDiplomatStealsOrSabotagesUnlessAtPeaceWithTheHuman) {
  world().city(5, 30, 22, kHuman, 3);
  world().unit(4, 2, kDiplomat, 31, 22);
  learn(kHuman, 12);
  relate(kHuman, 4, kPeace);
  enter(5, 4, 2);
  EXPECT_FALSE(alive(4, 2));
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_FALSE(knows(4, 12));

  relate(kHuman, 4, 0);
  world().unit(4, 2, kDiplomat, 31, 22);
  enter(5, 4, 2);
  EXPECT_TRUE(knows(4, 12));
  EXPECT_TRUE(city_record(5).has_status(0x20));
  EXPECT_FALSE(alive(4, 2));
  ASSERT_FALSE(dialogs_.empty());
  EXPECT_EQ(dialogs_.back().text, plural(4) + "[4081]<A12>|");

  // Robbed now: one draw of two, then the improvement search, and the sabotage's notice.
  // A seed whose first draw of two is 0: the stock goes at once, one draw in all.
  uint16_t seed = 1;
  while (Draws(seed).below(2) != 0) ++seed;
  world().unit(4, 2, kDiplomat, 31, 22);
  city_record(5).set_shields(10);
  rt16::srand(kRtTestReturn, seed);
  enter(5, 4, 2);
  EXPECT_EQ(call_.draws(), 1u);
  EXPECT_FALSE(alive(4, 2));
  EXPECT_EQ(city_record(5).shields(), 0);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].text, "<U1>[40B0]@" + name(5) + "#");
}

// The theft: the search begins at RandomBelow(72) and wraps; a barbarian takes nothing; the notice
// with picture 0; a human declining to break the treaty stops everything.
TEST_F(DiplomatTest, TheTheftSearchesFromARandomAdvanceAndWraps) {
  world().city(5, 30, 22, 3, 3);
  for (const uint16_t seed : {2, 3, 40, 77}) {
    Draws d(seed);
    const int start = d.below(72);
    const int wanted = (start + 71) % 72;  // the last one the search reaches, before the start
    ASSERT_NE(wanted, 71) << "advance 71 is never known";
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    learn(3, wanted);
    learn(3, start);
    learn(kHuman, start);  // known already: passed over
    city_record(5).set_status(0);
    world().unit(kHuman, 2, kDiplomat, 31, 22);
    gg_set_word(gg::g_messagePicture, 9);
    rt16::srand(kRtTestReturn, seed);
    enter(5, kHuman, 2, {2});
    EXPECT_TRUE(knows(kHuman, wanted)) << seed;
    ASSERT_GE(dialogs_.size(), 2u) << seed;
    EXPECT_EQ(dialogs_.back().text, plural(kHuman) + "[4081]<A" + std::to_string(wanted) + ">|") << seed;
    EXPECT_EQ(dialogs_.back().picture, 0) << seed;
    EXPECT_TRUE(city_record(5).has_status(0x20)) << seed;
    EXPECT_FALSE(alive(kHuman, 2)) << seed;
  }

  // Nothing to take: the human keeps its diplomat and is told so.
  city_record(5).set_status(0);
  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {2});
  EXPECT_EQ(texts(), (std::vector<std::string>{dialogs_[0].text, "[408B]"}));
  EXPECT_TRUE(alive(kHuman, 2));
  EXPECT_FALSE(city_record(5).has_status(0x20));
  call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(2));

  // A barbarian diplomat steals nothing even where there is much: it sabotages.
  for (int a = 0; a < 72; ++a) learn(3, a);
  world().unit(0, 2, kDiplomat, 31, 23);
  enter(5, 0, 2);
  EXPECT_FALSE(knows(0, 5));
  EXPECT_FALSE(city_record(5).has_status(0x20));
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_NE(dialogs_[0].text.find("@" + name(5) + "#"), std::string::npos) << dialogs_[0].text;
  EXPECT_FALSE(alive(0, 2));

  // The treaty: declined, nothing happens; confirmed, the peace ends on both sides.
  relate(kHuman, 3, kPeace | 4);
  relate(3, kHuman, kPeace | 4);
  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {2, 0});
  ASSERT_EQ(dialogs_.size(), 2u) << "the menu, then the treaty question";
  EXPECT_EQ(dialogs_[1].text, std::string(GameRules::kBreakTreatyHead) + plural(3) + GameRules::kBreakTreatyTail);
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_EQ(relation(kHuman, 3), kPeace | 4);
  EXPECT_TRUE(alive(kHuman, 2));
  // Under government 4 the breach is forbidden after all: the senate's message, and nothing happens.
  gg_write16(gg::g_government, kHuman, 4);
  enter(5, kHuman, 2, {2, 1});
  ASSERT_EQ(dialogs_.size(), 3u);
  EXPECT_EQ(dialogs_[2].text, GameRules::kTreatyUnbreakable);
  EXPECT_EQ(dialogs_[2].picture, 4);
  EXPECT_EQ(relation(kHuman, 3), kPeace | 4);
  EXPECT_TRUE(alive(kHuman, 2));
  gg_write16(gg::g_government, kHuman, 3);
  enter(5, kHuman, 2, {2, 1});
  EXPECT_EQ(relation(kHuman, 3), 0);
  EXPECT_EQ(relation(3, kHuman), 0);
  EXPECT_FALSE(alive(kHuman, 2));
}

// Sabotage: the production when the first draw is 0 and there is a stock; else the improvement
// search, never the palace, and after 99 draws without a find the production all the same.
TEST_F(DiplomatTest, SabotageDestroysAnImprovementOrTheProduction) {
  // A seed whose first draw of two is `first` and whose search meets the palace before improvement 6.
  const auto seed_for = [](int first, int hit) {
    for (uint16_t s = 1;; ++s) {
      Draws d(s);
      if (d.below(2) != first) continue;
      bool palace = false;
      for (int i = 0; i < 98; ++i) {
        const int b = d.below(24);
        if (b == 0) palace = true;
        if (b == hit) {
          if (palace) return s;
          break;
        }
      }
    }
  };
  world().city(5, 30, 22, 3, 3);
  struct Case {
    const char* what;
    int first;
    int16_t shields;
    uint32_t improvements;
    int8_t production;
    std::string text;
    uint32_t after;  // improvements left
  } cases[] = {
      {"the stock goes", 0, 25, 0x21, 4, "<U4>[40B0]", 0x21},
      {"an improvement goes, the palace stays", 1, 25, 0x21, 4, "<I6>[40A4]", 0x01},
      {"no stock: the search runs", 0, 0, 0x21, -3, "<I6>[40A4]", 0x01},
  };
  for (const Case& c : cases) {
    const uint16_t seed = seed_for(c.first, 5);
    Draws d(seed);
    uint32_t draws = 1;
    d.below(2);
    if (c.after != c.improvements)
      while (d.below(24) != 5) ++draws;
    if (c.after != c.improvements) ++draws;
    const CityRecord city = city_record(5);
    city.set_shields(c.shields);
    city.set_improvements(c.improvements);
    city.set_production(static_cast<uint8_t>(c.production));
    world().unit(kHuman, 2, kDiplomat, 31, 22);
    gg_set_word(gg::g_messagePicture, 9);
    rt16::srand(kRtTestReturn, seed);
    enter(5, kHuman, 2, {3});
    EXPECT_EQ(call_.draws(), draws) << c.what;
    ASSERT_EQ(dialogs_.size(), 2u) << c.what;
    EXPECT_EQ(dialogs_[1].text, c.text + "@" + name(5) + "#") << c.what;
    EXPECT_EQ(dialogs_[1].picture, 0) << c.what;
    EXPECT_EQ(city.improvements(), c.after) << c.what;
    EXPECT_EQ(city.shields(), c.after == c.improvements ? 0 : c.shields) << c.what;
    EXPECT_FALSE(alive(kHuman, 2)) << c.what;
  }

  // Nothing but the palace and no stock: the draw of two, 99 fruitless draws, then the production
  // (an improvement being built here).
  for (const int8_t production : {int8_t{-3}, int8_t{7}}) {
    const CityRecord city = city_record(5);
    city.set_shields(0);
    city.set_improvements(1);
    city.set_production(static_cast<uint8_t>(production));
    world().unit(kHuman, 2, kDiplomat, 31, 22);
    enter(5, kHuman, 2, {3});
    EXPECT_EQ(call_.draws(), 100u);
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].text, std::string(production < 0 ? "<I3>" : "<U7>") + "[40B0]@" + name(5) + "#");
    EXPECT_EQ(city.improvements(), 1u);
  }
}

// Inciting a revolt: the price from the owner's treasury, the distance to its capital, the size and
// disorder; the offer's items by the diplomat's treasury; what each price does.
TEST_F(DiplomatTest, IncitingARevoltCostsAndOffersByTreasury) {
  struct Case {
    const char* what;
    int16_t owner_gold, size;
    bool disorder, peace;
    int16_t gold;
    uint16_t answer;
    int32_t cost;
    const char* items;
    int16_t plunder;  // the capture's: the owner's treasury x size (its total city size is 0), at most all of it
  } cases[] = {
      // capital 4 squares away: (500 + 1000) / 7 = 214, x size
      {"too poor", 500, 3, false, false, 641, 0, 642, "", 0},
      {"single price", 500, 3, false, false, 642, 1, 642, "_[40F1]", 500},
      {"disorder halves", 500, 3, true, false, 321, 1, 321, "_[40F1]", 500},
      {"double needs peace", 500, 3, false, false, 1284, 1, 642, "_[40F1]", 500},
      {"double at peace", 500, 3, false, true, 1284, 2, 642, "_[40F1]_[410B]", 500},
      {"single at peace", 500, 3, false, true, 1284, 1, 642, "_[40F1]_[410B]", 500},
      // (30000 + 1000) / 7 x 8 = 35,424: held at 32,767; 30000 x 8 wraps below 0: no plunder
      {"held at the limit", 30000, 8, false, false, 32767, 1, 32767, "_[40F1]", 0},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 128; ++i) city_record(i).set_status(255);
    world().city(0, 26, 22, 3, 1).set_improvements(1);  // the owner's capital
    const CityRecord city = world().city(5, 30, 22, 3, static_cast<uint8_t>(c.size));
    city.set_status(c.disorder ? 1 : 0);
    gold(3, c.owner_gold);
    gold(kHuman, c.gold);
    relate(kHuman, 3, c.peace ? kPeace : 0);
    relate(3, kHuman, c.peace ? kPeace : 0);
    world().unit(kHuman, 2, kDiplomat, 31, 22);
    enter(5, kHuman, 2, {4, c.answer});
    ASSERT_GE(dialogs_.size(), 2u) << c.what;
    EXPECT_EQ(dialogs_[1].text, "[40CD]" + name(5) + "[40DC]" + std::to_string(c.cost) + "_" + c.items) << c.what;
    EXPECT_EQ(std::make_pair(dialogs_[1].x, dialogs_[1].y), std::make_pair(int16_t{100}, int16_t{80})) << c.what;
    EXPECT_EQ(dialogs_[1].picture, 0) << c.what;
    const bool bought = std::string(c.items).size() != 0;
    if (!bought) {
      EXPECT_EQ(dialogs_.size(), 2u) << c.what;
      EXPECT_EQ(city.owner(), 3) << c.what;
      EXPECT_EQ(gold(kHuman), c.gold) << c.what;
      EXPECT_TRUE(alive(kHuman, 2)) << c.what;
      call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(2));
      continue;
    }
    EXPECT_EQ(city.owner(), kHuman) << c.what;
    EXPECT_EQ(gold(kHuman), c.gold - c.cost * c.answer + c.plunder) << c.what;
    EXPECT_FALSE(alive(kHuman, 2)) << c.what;
    EXPECT_EQ(calls(VM_FROM(DrawStatusQorPanels)), 2u) << c.what << ": the revolt's centring, then the panels";
    const auto redrawn = entered(VM_FROM(RedrawMapSquare));
    EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), std::pair<int16_t, int16_t>{30, 22}), redrawn.end()) << c.what;
    // The single price at peace breaks it and leaves an incident; the double keeps it.
    if (c.peace) {
      EXPECT_EQ(relation(3, kHuman), c.answer == 1 ? kIncident : kPeace) << c.what;
      EXPECT_EQ(relation(kHuman, 3), c.answer == 1 ? 0 : kPeace) << c.what;
    }
  }

  // At the owner's capital the distance is 0: nothing is offered, nothing happens.
  for (int i = 0; i < 128; ++i) city_record(i).set_status(255);
  world().city(5, 30, 22, 3, 4).set_improvements(1);
  gold(kHuman, 5000);
  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {4, 1});
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(city_record(5).owner(), 3);
  EXPECT_EQ(gold(kHuman), 5000);
  EXPECT_TRUE(alive(kHuman, 2));
}

// The bribe: a lone unit only; type 0 costs twice; a computer needs twice the price; the human's
// unit is announced; the price is paid even when no unit can be made.
TEST_F(DiplomatTest, ABribeBuysALoneUnitAtItsPrice) {
  world().city(0, 26, 22, 3, 1).set_improvements(1);  // 4 squares from the unit
  const auto set_cost = [](int type, int cost) {
    vm_write16(vm_far_add(gg_addr(gg::g_unitTypes, type), 12), static_cast<uint16_t>(cost));
  };
  set_cost(0, 30);
  set_cost(5, 30);
  set_cost(9, 4000);
  struct Case {
    const char* what;
    int16_t type, owner_gold, gold;
    int32_t cost;
  } cases[] = {
      // (250 + 750) / (4 + 2) = 166, x 30 = 4980; halved for any type but 0
      {"type 0", 0, 250, 6000, 4980},
      {"another type", 5, 250, 6000, 2490},
      {"too poor to accept", 5, 250, 2489, 2490},
      // 166 x 4000 = 664,000, halved: held at 32,767
      {"held at the limit", 9, 250, 32767, 32767},
  };
  for (const Case& c : cases) {
    world().unit(3, 4, static_cast<uint16_t>(c.type), 30, 22);
    gold(3, c.owner_gold);
    gold(kHuman, c.gold);
    const bool afford = c.gold >= c.cost;
    bribe(3, 4, kHuman, {static_cast<uint16_t>(afford ? 1 : 0)});
    ASSERT_EQ(dialogs_.size(), 1u) << c.what;
    EXPECT_EQ(dialogs_[0].text, adjective(3) + "=<U" + std::to_string(c.type) + ">[4121]" + std::to_string(c.cost) +
                                    "[4133]" + std::to_string(c.gold) + "_" + (afford ? "_[4143]" : ""))
        << c.what;
    EXPECT_EQ(std::make_pair(dialogs_[0].x, dialogs_[0].y), std::make_pair(int16_t{100}, int16_t{80})) << c.what;
    EXPECT_EQ(alive(3, 4), !afford) << c.what;
    EXPECT_EQ(gold(kHuman), afford ? c.gold - c.cost : c.gold) << c.what;
    if (afford) {
      EXPECT_EQ(unit_record(kHuman, 0).type(), c.type) << c.what;
      EXPECT_EQ(std::make_pair(unit_record(kHuman, 0).x(), unit_record(kHuman, 0).y()),
                std::make_pair(uint8_t{30}, uint8_t{22})) << c.what;
      EXPECT_EQ(unit_record(kHuman, 0).seen_by(), 1u << kHuman | 1u << 3) << c.what;
      call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(0));
    } else {
      call_(DeleteUnit, VM_FN(DeleteUnit), w(3), w(4));
    }
  }

  // A stack of two: nothing at all.
  world().unit(3, 4, 5, 30, 22);
  world().unit(3, 6, 5, 30, 22);
  gold(kHuman, 6000);
  bribe(3, 4, kHuman, {1});
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_TRUE(alive(3, 4));
  EXPECT_EQ(gold(kHuman), 6000);
  call_(DeleteUnit, VM_FN(DeleteUnit), w(3), w(6));

  // A computer briber buys only with twice the price, and shows nothing to anyone.
  for (const int16_t g : {4979, 4980}) {
    gold(4, g);
    bribe(3, 4, 4);
    EXPECT_TRUE(dialogs_.empty()) << g;
    EXPECT_EQ(alive(3, 4), g < 4980) << g;
    EXPECT_EQ(gold(4), g < 4980 ? g : g - 2490) << g;
  }

  // The human's unit bought: centred, told, redrawn, then a wait of 30 ticks. With no slot free the
  // unit is gone and still paid for.
  gold(4, 32000);
  gold(kHuman, 250);
  for (int s = 0; s < 128; ++s) unit_record(4, s).set_type(1);
  world().unit(kHuman, 3, 5, 40, 24);
  gg_set_word(gg::g_mapViewerQorMask, 0);
  ASSERT_NE(SetTimer(0, 0, 5, VM_FROM(TimerProc)), 0);
  bribe(kHuman, 3, 4);
  const uint64_t spent = w16_virtual_us() - redraw_us_;
  EXPECT_GE(spent, 29u * 54'925) << "a wait of 30 timer ticks after the square's redraw";
  EXPECT_LE(spent, 31u * 54'925);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].text, adjective(kHuman) + "=<U5>[4155]" + plural(4) + "|");
  EXPECT_EQ(std::make_pair(dialogs_[0].x, dialogs_[0].y), std::make_pair(int16_t{80}, int16_t{40}));
  EXPECT_EQ(dialogs_[0].picture, 0);
  EXPECT_EQ(gg_word(gg::g_mapViewerQorMask), 1u << kHuman) << "centred for the human";
  EXPECT_EQ(calls(VM_FROM(DrawStatusQorPanels)), 2u) << "the centring's, then the panels";
  EXPECT_EQ(entered(VM_FROM(RedrawMapSquare)).back(), (std::pair<int16_t, int16_t>{40, 24}));
  EXPECT_FALSE(alive(kHuman, 3));
  EXPECT_EQ(gold(4), 32000 - (250 + 750) / (16 + 2) * 30 / 2);
}

// The revolt's new owner when none is named: the strongest pull of the cities before the first one
// that is the city itself, free or the old owner's; the first of equals; nothing when none pulls.
TEST_F(DiplomatTest, ARevoltWithoutANewOwnerFindsThePullingNation) {
  struct Case {
    const char* what;
    std::vector<int16_t> owners;  // slots 0 up; -1 free
    std::vector<int16_t> mood;    // happy - unhappy
    uint16_t city;
    int16_t winner;  // -1 none
  } cases[] = {
      // (mood x 32) / distance, distance 4, 6, 8 from the city at slot 5
      {"the strongest", {2, 3, 4}, {1, 3, 2}, 5, 3},
      {"stops at the old owner's city", {2, 6, 4}, {1, 9, 9}, 5, 2},
      {"stops at a free slot", {2, -1, 4}, {1, 9, 9}, 5, 2},
      {"nobody content", {2, 3, 4}, {0, -2, 0}, 5, -1},
      {"the city in slot 0", {6, 3, 4}, {9, 9, 9}, 0, -1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 128; ++i) city_record(i).set_status(255);
    happy_ = {};
    processed_.clear();
    const int16_t xs[] = {34, 36, 38};
    for (size_t i = 0; i < c.owners.size(); ++i) {
      if (c.owners[i] < 0) continue;
      if (i == c.city) continue;
      world().city(static_cast<uint16_t>(i), xs[i], 22, c.owners[i]);
      happy_[i] = c.mood[i];
    }
    world().city(c.city, 30, 22, 6, 3);
    revolt(c.city, -1);
    EXPECT_EQ(city_record(c.city).owner(), c.winner < 0 ? 6 : c.winner) << c.what;
    EXPECT_EQ(captures_.size(), c.winner < 0 ? 0u : 1u) << c.what;
    for (const auto& p : processed_) EXPECT_EQ(p[1], -1) << c.what;
  }
}

// Equal pulls: the first city scanned keeps the place.
TEST_F(DiplomatTest, OfTwoEqualPullsTheFirstCityWins) {
  world().city(0, 34, 22, 2);  // 4 squares: 2 x 32 / 4 = 16
  world().city(1, 38, 22, 3);  // 8 squares: 4 x 32 / 8 = 16
  happy_[0] = 3;
  unhappy_[0] = 1;
  happy_[1] = 4;
  world().city(5, 30, 22, 6, 3);
  revolt(5, -1);
  EXPECT_EQ(city_record(5).owner(), 2);
  // The pulls, then the new owner's choice of the city's production, which weighs the city.
  EXPECT_EQ(processed_, (std::vector<std::array<int16_t, 2>>{{0, -1}, {1, -1}, {5, -1}}));
}

// What the new owner learns: the city's radius, columns wrapped at the map's edge, rows off the map
// left out (nothing written beside them in the table).
TEST_F(DiplomatTest, TheNewOwnerLearnsTheRadiusWrappedAndWithinTheRows) {
  struct Case {
    uint16_t x, y;
  } cases[] = {{0, 1}, {79, 48}, {0, 25}, {79, 0}, {40, 49}};
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0);
    for (int i = 0; i < 128; ++i) city_record(i).set_status(255);
    world().city(5, c.x, c.y, 6);
    revolt(5, 2);
    std::set<uint32_t> expected;
    for (uint32_t k = 0; k < 21; ++k) {
      const int sx = (c.x + GameRules::kDirDX[k] + 80) % 80, sy = c.y + GameRules::kDirDY[k];
      if (sy >= 0 && sy < 50) expected.insert(static_cast<uint32_t>(sx) * 50 + sy);
    }
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i)
      if (gg_read8(gg::g_tileVisibility, i) & 1u << 2) seen.insert(i);
    EXPECT_EQ(seen, expected) << c.x << "," << c.y;
  }
}

// Who hears of a revolt, and what.
TEST_F(DiplomatTest, TheRevoltIsToldToTheOwnersAndToEmbassies) {
  struct Case {
    const char* what;
    int16_t old_owner, new_owner;
    uint16_t embassy_with;  // 0: none
    bool knows;
    bool told;
  } cases[] = {
      {"the human loses it", kHuman, 3, 0, true, true},   {"the human gains it", 3, kHuman, 0, false, true},
      {"an embassy with the old", 3, 4, 3, true, true},   {"an embassy with the new", 3, 4, 4, false, true},
      {"nobody's business", 3, 4, 0, true, false},         {"to the barbarians", kHuman, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 128; ++i) city_record(i).set_status(255);
    for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0);
    for (int n = 0; n < 8; ++n) relate(kHuman, n, n == c.embassy_with && n != 0 ? kDiplomatsEmbassy : 0);
    if (c.knows) world().see(kHuman, 30, 22);
    world().city(5, 30, 22, c.old_owner, 3);
    world().city(6, 50, 40, c.old_owner, 1);  // the old owner lives on
    gg_set_word(gg::g_mapViewerQorMask, 0);
    revolt(5, c.new_owner);
    if (!c.told) {
      EXPECT_TRUE(dialogs_.empty()) << c.what;
      EXPECT_EQ(gg_word(gg::g_mapViewerQorMask), 0u) << c.what;
      continue;
    }
    // Between two other nations the capture is told after the revolt.
    const bool between_others = c.old_owner != kHuman && c.new_owner != kHuman;
    ASSERT_EQ(dialogs_.size(), between_others ? 2u : 1u) << c.what;
    if (between_others) {
      EXPECT_EQ(dialogs_[1].text, "[070F]" + plural(c.new_owner) + "[071E]" + adjective(c.old_owner) + "[073A]" + name(5) + "!")
          << c.what;
    }
    const std::string text = c.new_owner != 0
                                 ? plural(c.old_owner) + "[4182]" + name(5) + "+" + adjective(c.new_owner) + "[419A]"
                                 : plural(c.old_owner) + "[4168]" + name(5);
    EXPECT_EQ(dialogs_[0].text, text) << c.what;
    EXPECT_EQ(std::make_pair(dialogs_[0].x, dialogs_[0].y), std::make_pair(int16_t{100}, int16_t{32})) << c.what;
    // Centred when the human knows the square (the new owner learns it).
    EXPECT_EQ(gg_word(gg::g_mapViewerQorMask), c.knows || c.new_owner == kHuman ? 1u << kHuman : 0u) << c.what;
    EXPECT_EQ(city_record(5).owner(), c.new_owner) << c.what;
  }
}

// The old owner's units on the square and next to it go over, homed in the city and seen by their
// old owner, except one on another city's square; the options are restored after the capture.
TEST_F(DiplomatTest, TheUnitsAroundTheCityChangeSidesAndTheOptionsComeBack) {
  world().city(5, 30, 22, 3, 3);
  world().city(6, 31, 23, 3, 1);  // a neighbouring city of the old owner
  world().unit(3, 0, 2, 30, 22);
  world().unit(3, 1, 4, 29, 21);
  world().unit(3, 2, 2, 31, 23);  // on the other city: stays
  world().unit(3, 3, 2, 32, 22);  // two squares: stays
  world().unit(3, 4, 7, 31, 22);
  struct Case {
    uint16_t options;
    int16_t level;
    int16_t during;
  } cases[] = {{0x0A, 0, 0x02}, {0x0A, 1, 0x02}, {0x0A, 2, 0x0A}, {0x02, 0, 0x02}};
  bool first = true;
  for (const Case& c : cases) {
    gg_set_word(gg::g_gameOptions, c.options);
    gg_set_word(gg::g_revoltKeepAnimationsLevel, static_cast<uint16_t>(c.level));
    captures_.clear();
    city_record(5).set_owner(3);
    revolt(5, 4);
    ASSERT_EQ(captures_.size(), 1u);
    EXPECT_EQ(captures_[0], (std::array<int16_t, 5>{4, 5, 1, c.during, 1})) << c.level;
    EXPECT_EQ(gg_word(gg::g_gameOptions), c.options) << c.level;
    EXPECT_EQ(gg_word(gg::g_cityDefectionInProgress), 0) << c.level;
    if (!first) continue;
    first = false;
    // New units of the new owner, in slot order: types 2, 4, 7.
    EXPECT_FALSE(alive(3, 0));
    EXPECT_FALSE(alive(3, 1));
    EXPECT_TRUE(alive(3, 2));
    EXPECT_TRUE(alive(3, 3));
    EXPECT_FALSE(alive(3, 4));
    const std::array<std::array<int, 3>, 3> made = {{{2, 30, 22}, {4, 29, 21}, {7, 31, 22}}};
    for (int s = 0; s < 3; ++s) {
      const UnitRecord u = unit_record(4, s);
      EXPECT_EQ((std::array<int, 3>{u.type(), u.x(), u.y()}), made[s]) << s;
      EXPECT_EQ(u.home_city(), 5) << s;
      EXPECT_EQ(u.seen_by() & 1u << 3, 1u << 3) << s;
      EXPECT_EQ(u.goto_x(), 255) << s;
    }
    EXPECT_FALSE(alive(4, 3));
  }
}

// The watched missions and the revolt report their entry to a ProbeListener.
TEST_F(DiplomatTest, TheMissionAndTheRevoltReportTheirProbeEvents) {
  world().city(5, 30, 22, 3, 3);
  world().unit(kHuman, 2, kDiplomat, 31, 22);
  enter(5, kHuman, 2, {6});
  EXPECT_TRUE(hooks_.count(178u << 8 | 1));
  EXPECT_FALSE(hooks_.count(180u << 8 | 1));
  revolt(5, 4);
  EXPECT_TRUE(hooks_.count(180u << 8 | 1));
}

}  // namespace
