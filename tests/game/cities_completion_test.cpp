// The city's production in its turn: the shields of the turn into the stock, units completed (the
// settlers' citizen, the computer's diplomats and caravans, veterans, the first of a type in the
// replay, a full unit table), improvements and wonders with their announcements and effects, the
// human's automatic production chosen again, the spaceship's parts and the computer's launch, and the
// production choice's compute-only turn run inside the city's own turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/ai/ai_production.h"
#include "game/ai/ai_standins.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_standins.h"
#include "game/cities/cities_turn.h"
#include "game/units/units_lifecycle.h"
#include "game/world/world_nations.h"
#include "machine/vm_regs.h"

namespace {

constexpr uint16_t kCity = 0, kAi = 3, kThird = 5, kX = 30, kY = 20;
constexpr uint32_t kChooseCityProduction = 0x117005CA, kShowCityView = 0x11B00000, kCompleteResearch = 0x117021B3;

std::function<void(uint16_t)> g_completion_mark;
void completion_statement(uint32_t statement) {
  if ((statement >> 16) == 0x1030 && g_completion_mark) g_completion_mark(static_cast<uint16_t>(statement));
}

// A world of ocean known to the human (1), the computer (3) and a third nation (5), governments of
// 1 (no unit costs a shield within the city's size), difficulty 3 and no ranking, so that every cost
// factor is 10. The turn's shield total and support are the test's, set as the production step
// begins; the production choice answers as the test says when it says.
class CompletionTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    cities_standin_notes = CitiesStandinNotes{};
    ai_standin_notes = AiStandinNotes{};
    vm_set_statement_callback(completion_statement);
    g_completion_mark = [this](uint16_t at) {
      if (at != 0x1BDC) return;
      gg_set_word(gg::g_cityShieldTotal, static_cast<uint16_t>(shields_));
      gg_set_word(gg::g_cityShieldSupport, static_cast<uint16_t>(support_));
    };
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CompletionTest::on_call, this}), 0);
    call_.also_watch(VM_FROM(AddReplayEvent), "AddReplayEvent", kVmHookOnEntry);
    call_.also_watch(VM_FROM(ReselectCityProduction), "ReselectCityProduction", kVmHookOnEntry);
    call_.also_watch(VM_FROM(CheckQorvaniaDestroyed), "CheckQorvaniaDestroyed", kVmHookOnEntry);
    call_.also_watch(VM_FROM(SyncKnownTileImprovements), "SyncKnownTileImprovements", kVmHookOnEntry);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_difficultyLevel, 3);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1000));
    gg_set_word(gg::g_gameOptions, 0);
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_government, n, 1);
      gg_write16(gg::g_qorRank, n, 0);
      gg_write16(gg::g_qorCityCount, n, 1);
      gg_write16(gg::g_treasury, n, 0);
    }
    for (uint32_t a = 0; a < gg::g_advanceFirstDiscoverer.count; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 0);
    for (const uint16_t n : {uint16_t{kHuman}, kAi, kThird}) world().see_all(n);
    gg_write32(gg::g_pScreenPort, 0, vm_far(kVmDataSelector, 0xB800));
  }
  void TearDown() override {
    vm_set_statement_callback(nullptr);
    g_completion_mark = nullptr;
    CitiesTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<CompletionTest*>(context);
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kChooseCityProduction && e.phase == kVmHookEventEntry) self->chosen.push_back(word(1));
    if (e.callee == kChooseCityProduction && e.phase == kVmHookEventLeave && self->choice)
      vm_regs.ax = static_cast<uint16_t>(*self->choice);
    if (e.callee == kShowCityView && e.phase == kVmHookEventEntry) self->city_views.push_back({word(0), word(1)});
    if (e.callee == kCompleteResearch && e.phase == kVmHookEventEntry) self->research.push_back({word(0), word(1)});
    if (e.phase == kVmHookEventEntry) {
      std::vector<int16_t> words;
      for (uint32_t i = 0; i < 6; ++i) words.push_back(word(i));
      self->entries_.push_back({e.callee, words});
    }
  }

  // The calls of a function since the last turn began, with their first n argument words.
  std::vector<std::vector<int16_t>> calls_to(uint32_t callee, uint32_t n) const {
    std::vector<std::vector<int16_t>> out;
    for (const auto& [at, words] : entries_)
      if (at == callee) out.emplace_back(words.begin(), words.begin() + n);
    return out;
  }

  CityRecord city(uint16_t owner, uint8_t size, int8_t production, int16_t stock, uint16_t slot = kCity,
                  uint16_t x = kX, uint16_t y = kY) {
    city_record(slot).set_status(255);
    const CityRecord c = world().city(slot, x, y, owner, size);
    c.set_production(static_cast<uint8_t>(production));
    c.set_shields(static_cast<uint16_t>(stock));
    c.set_food(0);
    return c;
  }
  int16_t turn(uint16_t city_slot = kCity, int16_t mode = 0) {
    entries_.clear();
    return s16(call_(ProcessCity, VM_FN(ProcessCity), w(city_slot), w(static_cast<uint16_t>(mode))));
  }
  // The units of the type standing on the city's square.
  static int count_units(uint16_t nation, uint16_t type, uint16_t x = kX, uint16_t y = kY) {
    int n = 0;
    for (uint16_t s = 0; s < 128; ++s) {
      const UnitRecord u = unit_record(nation, s);
      if (u.type() == type && u.x() == x && u.y() == y) ++n;
    }
    return n;
  }
  static void clear_units(uint16_t nation) {
    for (uint16_t s = 0; s < 128; ++s) unit_record(nation, s).set_type(255);
    for (uint32_t t = 0; t < 28; ++t) gg_write16(gg::g_activeUnits, nation * 28u + t, 0);
  }
  static int16_t improvement_cost(uint16_t j) { return s16(vm_read16(gg_addr(gg::g_improvementTypes, j))); }
  static int16_t unit_cost(uint16_t type) { return s16(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), 12))); }
  static void know(uint16_t nation, uint16_t advance) {
    const uint32_t i = nation * 5u + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, i, static_cast<uint16_t>(gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16)));
  }
  static uint16_t font_word() { return vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 32)); }
  static int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }

  int16_t shields_ = 0, support_ = 0;
  std::optional<int16_t> choice;         // ChooseCityProduction's answer, when set
  std::vector<int16_t> chosen;           // the city of each ChooseCityProduction
  std::vector<std::array<int16_t, 2>> city_views, research;
  std::vector<std::pair<uint32_t, std::vector<int16_t>>> entries_;
};

TEST_F(CompletionTest, TheCompletionTableOfUnits) {
  struct Case {
    const char* name;
    uint16_t owner;
    uint8_t size;
    int8_t production;
    int16_t stock, shields, support;
    bool disorder;
    int16_t difficulty, city_count;
    bool full_table;
    int16_t after;  // the stock
    int made;       // units of the type on the square
    uint8_t size_after;
    size_t messages;
  };
  const std::vector<Case> cases = {
      {"a human's type 5, 3 over", kHuman, 3, 5, 40, 3, 0, false, 3, 1, false, 0, 1, 3, 0},
      {"a computer's type 5 keeps the 3", kAi, 3, 5, 40, 3, 0, false, 3, 1, false, 3, 1, 3, 0},
      {"disorder adds nothing, a full stock completes", kAi, 3, 5, 45, 9, 0, true, 3, 1, false, 5, 1, 3, 0},
      {"support above the total", kHuman, 3, 5, 10, 2, 5, false, 3, 1, false, 7, 0, 3, 0},
      {"settlers at size 1 on difficulty 0", kHuman, 1, 0, 30, 2, 0, false, 0, 1, false, 32, 0, 1, 0},
      {"settlers from a nation's only city of size 1", kHuman, 1, 0, 30, 2, 0, false, 1, 1, false, 0, 1, 1, 1},
      {"settlers from a city of size 2", kHuman, 2, 0, 30, 0, 0, false, 1, 1, false, 0, 1, 1, 1},
      {"a computer's type 26 is never made", kAi, 3, 26, 30, 1, 0, false, 3, 1, false, 0, 0, 3, 0},
      {"a human's type 26 is", kHuman, 3, 26, 30, 1, 0, false, 3, 1, false, 0, 1, 3, 1},
      {"a full unit table", kHuman, 1, 0, 40, 0, 0, false, 1, 2, true, 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const uint16_t n : {uint16_t{kHuman}, kAi}) clear_units(n);
    dialogs.clear();
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    gg_write16(gg::g_qorCityCount, k.owner, static_cast<uint16_t>(k.city_count));
    gg_set_word(gg::g_requestCityScreen, 0);
    const CityRecord c = city(k.owner, k.size, k.production, k.stock);
    if (k.disorder) c.set_status(CITY_DISORDER);
    if (k.full_table)
      for (uint16_t s = 0; s < 127; ++s) world().unit(k.owner, s, 1, 60, 40);
    shields_ = k.shields;
    support_ = k.support;
    turn();
    EXPECT_EQ(s16(c.shields()), k.after);
    EXPECT_EQ(count_units(k.owner, static_cast<uint16_t>(k.production)), k.made);
    EXPECT_EQ(c.size(), k.size_after);
    // Only the completion's own text counts: a full table has CreateUnit's warning.
    EXPECT_EQ(std::count_if(dialogs.begin(), dialogs.end(),
                            [](const Dialog& d) { return d.text.find("[0416]") != std::string::npos; }),
              static_cast<std::ptrdiff_t>(k.messages));
    EXPECT_EQ(word(gg::g_requestCityScreen), k.messages != 0 ? 1 : 0);
  }
}

TEST_F(CompletionTest, TheSettlersDialogAndTheCitiesTheyEmpty) {
  const CityRecord c = city(kHuman, 1, 27, 50);
  turn();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, world().text(gg::g_cityNames, 0) + "[0416]" + unit(27) + "!");
  EXPECT_EQ(dialogs[0].picture, 3);
  EXPECT_EQ(dialogs[0].x, 80);
  EXPECT_EQ(dialogs[0].y, 80);
  EXPECT_TRUE(dialogs[0].in_message);

  // Settlers take the last citizen of one of the nation's two cities: the city is gone, a second
  // settlers unit stands on the ruin and the nation is checked; nothing of the turn follows.
  clear_units(kHuman);
  gg_set_word(gg::g_difficultyLevel, 1);
  gg_write16(gg::g_qorCityCount, kHuman, 2);
  city(kHuman, 1, 0, 30);
  std::vector<uint16_t> marks;
  g_completion_mark = [&](uint16_t at) { marks.push_back(at); };
  EXPECT_EQ(turn(), 0);
  EXPECT_EQ(cities_standin_notes.destroyed, (std::vector<std::array<int16_t, 3>>{{kCity, kX, kY}}));
  EXPECT_EQ(count_units(kHuman, 0), 2);
  EXPECT_EQ(calls_to(VM_FROM(CheckQorvaniaDestroyed), 2), (std::vector<std::vector<int16_t>>{{kHuman, 0}}));
  EXPECT_EQ(marks.back(), 0x1BDC) << "no later step";
  EXPECT_EQ(c.status(), 255);
}

TEST_F(CompletionTest, AStockBelowZeroIsEmptiedAtTheNextEntryOfEveryMode) {
  for (const int16_t mode : {0, -1, 1}) {
    SCOPED_TRACE(mode);
    const CityRecord c = city(kHuman, 3, 5, 2);
    shields_ = 1;
    support_ = 6;
    turn();
    EXPECT_EQ(s16(c.shields()), -3);
    turn(kCity, mode);
    EXPECT_EQ(s16(c.shields()), mode == 0 ? -5 : 0) << "in the turn the entry's 0 loses 5 again";
    c.set_shields(1000);
    turn(kCity, -1);
    EXPECT_EQ(c.shields(), 0u);
  }
}

TEST_F(CompletionTest, TheFirstOfATypeGoesIntoTheReplayOnceAndBarracksMakeVeterans) {
  // The computer's diplomat is logged though none is made, and only the first time.
  const CityRecord c = city(kAi, 3, 26, 30);
  turn();
  EXPECT_EQ(calls_to(VM_FROM(AddReplayEvent), 6), (std::vector<std::vector<int16_t>>{{6, 2, kAi, 26, 0, 0}}));
  EXPECT_EQ(gg_read16(gg::g_advanceFirstDiscoverer, 26) & 0x0008u, 0x0008u);
  c.set_production(26);
  c.set_shields(30);
  turn();
  EXPECT_TRUE(calls_to(VM_FROM(AddReplayEvent), 6).empty());
  EXPECT_EQ(count_units(kAi, 26), 0);

  const auto status_of_fives = [] {
    std::vector<uint8_t> out;
    for (uint16_t s = 0; s < 128; ++s) {
      if (unit_record(kHuman, s).type() == 5) out.push_back(unit_record(kHuman, s).status() & 0x20);
    }
    return out;
  };
  const CityRecord h = city(kHuman, 3, 5, 40);
  h.set_improvements(1u << 1);
  turn();
  EXPECT_EQ(status_of_fives(), std::vector<uint8_t>{0x20});
  clear_units(kHuman);
  h.set_improvements(0);
  h.set_production(5);
  h.set_shields(40);
  turn();
  EXPECT_EQ(status_of_fives(), std::vector<uint8_t>{0});
  EXPECT_TRUE(calls_to(VM_FROM(AddReplayEvent), 6).empty());
}

TEST_F(CompletionTest, AComputersUnitIsFollowedByItsReChoiceAndItsCaravanByARoute) {
  // Partners: the human's richest city never, nor the owner's; of the rest the greatest signed
  // trade byte, the lower number on a tie.
  city(kHuman, 2, 1, 0, 10, 50, 10).set_trade(120);
  city(kAi, 2, 1, 0, 11, 54, 10).set_trade(110);
  city(kThird, 2, 1, 0, 12, 58, 10).set_trade(200);  // -56
  city(kThird, 2, 1, 0, 13, 62, 10).set_trade(40);
  city(kThird, 2, 1, 0, 14, 66, 10).set_trade(40);
  city(kAi, 3, 27, 50);
  choice = 1;
  turn();
  ASSERT_EQ(cities_standin_notes.trade_routes.size(), 1u);
  EXPECT_EQ(cities_standin_notes.trade_routes[0][0], kAi);
  EXPECT_EQ(cities_standin_notes.trade_routes[0][2], 13);
  EXPECT_EQ(calls_to(VM_FROM(ReselectCityProduction), 1), (std::vector<std::vector<int16_t>>{{kCity}}));
  EXPECT_EQ(count_units(kAi, 27), 0) << "the caravan went with its route";

  // No partner above -1: nothing is called and the caravan stays.
  for (const uint16_t slot : {13, 14}) city_record(slot).set_trade(0xFF);
  cities_standin_notes = CitiesStandinNotes{};
  city(kAi, 3, 27, 50);
  turn();
  EXPECT_TRUE(cities_standin_notes.trade_routes.empty());
  EXPECT_EQ(count_units(kAi, 27), 1);

  // The computer's first unit of type 25 in play ends the human's contact turn.
  for (const int16_t active : {0, 1}) {
    SCOPED_TRACE(active);
    clear_units(kAi);
    gg_write16(gg::g_activeUnits, kAi * 28u + 25, static_cast<uint16_t>(active));
    gg_write16(gg::g_qorContactTurn, kHuman, 77);
    city(kAi, 3, 25, unit_cost(25) * 10);
    turn();
    EXPECT_EQ(word(gg::g_qorContactTurn, kHuman), active == 0 ? -1 : 77);
  }
}

}  // namespace
