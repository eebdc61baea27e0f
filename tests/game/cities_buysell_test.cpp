// Buying and selling on the city screen: the offer's price and text, what the treasury and the
// city record keep after each answer, how the screen's pass ends, and the screen after a
// purchase. A human city's screen is opened by ProcessCity(city, 1) on w16 and the GR dialogs and
// played through its keys and clicks; the offers' text dialogs are really shown and answered by
// choice (a key, then Enter).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cities_turn_screen_fixture.h"
#include "game/cities/cities_turn_frame.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_controls.h"
#include "game/map/map_window.h"
#include "machine/vm_regs.h"

namespace {

constexpr uint32_t kTradeTextDialog = 0x122000D2;
constexpr uint16_t kTradeRestartA = 0x07EA, kTradeRestartB = 0x18F8;

class CityTradeTest : public CityScreenTurnTest {
 protected:
  struct Offer {
    std::string text;
    int16_t x, y;
    uint16_t font_word;
    uint32_t ret;  // the offer's own site, which the 68000 looks tell the two offers apart by
  };

  void SetUp() override {
    CityScreenTurnTest::SetUp();
    // The offers' lines are the game's radio items, as at start-up, so their initials answer them.
    call_(RegisterRandomControlClasses, VM_FN(RegisterRandomControlClasses));
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &CityTradeTest::on_trade_event, this}), 0);
  }

  // The offer as the text dialog is given it; the choice picked by the player's key is confirmed
  // with Enter.
  static void on_trade_event(void* context, const CallEvent& e) {
    auto* self = static_cast<CityTradeTest*>(context);
    const FarPtr args = vm_far(kVmDataSelector, e.args);
    if (e.callee == kTradeTextDialog && e.phase == kVmHookEventEntry) {
      self->offers.push_back({read_text(vm_read32(args), 1100), static_cast<int16_t>(vm_read16(vm_far_add(args, 4))),
                              static_cast<int16_t>(vm_read16(vm_far_add(args, 6))),
                              gr_screen_font(), e.return_address});
    }
    if (e.callee == CityScreenInput::kFlushInputEvents && e.phase == kVmHookEventLeave &&
        e.return_address == VM_FROM(MenuZ) && self->confirm) {
      const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
      w16_queue_post(static_cast<uint16_t>(vm_read16(dialog)), 0x0102, 13, 0, 0, 0);
    }
  }
  // The text dialogs' answers in order, by the initial of the line: 1 accepts ('y', the second
  // choice "Yb"), 0 declines ('x', the first choice "Xa").
  void answers(std::initializer_list<int16_t> choices) {
    city_input_.text_answers.clear();
    for (const int16_t c : choices) city_input_.text_answers.push_back(c == 1 ? 'y' : 'x');
  }
  // The screen played through the script, offers and marks noted afresh.
  void play() {
    offers.clear();
    screen();
  }
  int64_t passes(uint16_t mark) const { return std::count(CityTurnMarks::seen.begin(), CityTurnMarks::seen.end(), mark); }
  // The city's screen with `step` run on ProcessCity's own frame as its input begins, the first time.
  void on_screen(const std::function<void(const city_turn_frame::CityTurn&)>& step) {
    bool done = false;
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at != kInputMark || done) return;
      done = true;
      const city_turn_frame::CityTurn t{vm_regs.bp, kScreenCity, 1, VM_FROM(ProcessCity), city_record(kScreenCity)};
      if (before_step) before_step(t);
      step(t);
      if (after_step) after_step(t);
    };
    play();
    CityTurnMarks::on_mark = nullptr;
    EXPECT_TRUE(done);
  }
  static void improvement_cost(uint16_t n, int16_t cost) {
    vm_write16(gg_addr(gg::g_improvementTypes, n), static_cast<uint16_t>(cost));
  }
  static void unit_cost(uint16_t type, int16_t cost) {
    vm_write16(vm_far_add(gg_addr(gg::g_unitTypes, type), 12), static_cast<uint16_t>(cost));
  }
  static int16_t gold() { return static_cast<int16_t>(gg_read16(gg::g_treasury, kHuman)); }
  static void set_gold(int16_t g) { gg_write16(gg::g_treasury, kHuman, static_cast<uint16_t>(g)); }

  std::vector<Offer> offers;
  bool confirm = true;
  std::function<void(const city_turn_frame::CityTurn&)> before_step, after_step;
};

std::string buy_offer(const std::string& name, int price, int treasury, const char* ending) {
  return std::string(GameRules::kBuyOfferHead) + name + GameRules::kBuyOfferPrice + std::to_string(price) +
         GameRules::kBuyOfferTreasury + std::to_string(treasury) + GameRules::kBuyOfferTail + ending;
}

// The price of the rest of the production, the offer's tail and what the answer buys: two gold a
// shield for improvements 1-21, four for 22 upward and the wonders, 2r + r*r/20 for a unit, each
// doubled from an empty box; a full box costs nothing and is set to the cost; too little gold buys
// nothing whatever the answer, and a unit in disorder ends the offer with its own note. The key
// 'b' makes the offer; the pass ends at restart A whatever the answer.
TEST_F(CityTradeTest, TheBuyingTable) {
  struct Case {
    const char* what;
    int8_t production;
    int16_t cost, stock, treasury, answer;
    bool disorder;
    int price;
    const char* ending;
    bool bought;
  };
  const char* yes = GameRules::kBuyOfferChoices;
  const char* riot = GameRules::kBuyOfferDisorder;
  const Case cases[] = {
      {"improvement of cost 6 from an empty box", -5, 6, 0, 500, 1, false, 240, yes, true},
      {"improvement 21 from a started box", -21, 6, 20, 500, 1, false, 80, yes, true},
      {"improvement 22: four a shield", -22, 10, 40, 500, 1, false, 240, yes, true},
      {"a wonder: four a shield", -25, 30, 100, 1000, 1, false, 800, yes, true},
      {"a unit with r 30", 2, 4, 10, 500, 1, false, 105, yes, true},
      {"a unit with r 30 from an empty box", 2, 3, 0, 500, 1, false, 210, yes, true},
      {"a full box costs 0 and loses the shields above the cost", -5, 6, 75, 0, 1, false, 0, yes, true},
      {"too little gold, accepted", -5, 6, 0, 239, 1, false, 240, "", false},
      {"just enough gold", -5, 6, 0, 240, 1, false, 240, yes, true},
      {"declined", -5, 6, 0, 500, 0, false, 240, yes, false},
      {"a unit in disorder", 2, 4, 10, 500, 1, true, 105, riot, true},
      {"a unit in disorder, declined", 2, 4, 10, 500, 0, true, 105, riot, false},
      {"a unit in disorder without the gold", 2, 4, 10, 100, 1, true, 105, riot, false},
      {"an improvement in disorder has the plain tail", -5, 6, 0, 500, 1, true, 240, yes, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const CityRecord c = city();
    c.set_production(static_cast<uint8_t>(k.production));
    if (k.production < 0) improvement_cost(static_cast<uint16_t>(-k.production), k.cost);
    else unit_cost(static_cast<uint16_t>(k.production), k.cost);
    c.set_shields(static_cast<uint16_t>(k.stock));
    if (k.disorder) c.set_status(c.status() | CITY_DISORDER);
    set_gold(k.treasury);
    city_input_.key('b');
    answers({k.answer});
    play();
    const std::string name =
        k.production < 0 ? "<I" + std::to_string(-k.production) + ">" : "<U" + std::to_string(k.production) + ">";
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].text, buy_offer(name, k.price, k.treasury, k.ending));
    EXPECT_EQ(offers[0].x, 100);
    EXPECT_EQ(offers[0].y, 80);
    EXPECT_EQ(offers[0].font_word, 1);
    EXPECT_EQ(offers[0].ret, 0x10305CD4u);
    EXPECT_EQ(c.shields(), k.bought ? k.cost * 10 : k.stock);
    EXPECT_EQ(gold(), k.bought ? k.treasury - k.price : k.treasury);
    EXPECT_EQ(c.production_code(), k.production);
    EXPECT_EQ(passes(kTradeRestartA), 2) << "the pass ends at A";
    EXPECT_EQ(passes(kTradeRestartB), 2);
  }
}

// The city menu's item 703 buys as the key 'b' does.
TEST_F(CityTradeTest, TheMenuItemBuysToo) {
  const CityRecord c = city();
  c.set_production(static_cast<uint8_t>(-5));
  improvement_cost(5, 6);
  c.set_shields(0);
  set_gold(500);
  city_input_.command(703);
  answers({1});
  play();
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].text, buy_offer("<I5>", 240, 500, GameRules::kBuyOfferChoices));
  EXPECT_EQ(c.shields(), 60);
  EXPECT_EQ(gold(), 260);
}

// A production byte that names nothing the city could build has nothing to buy: no offer.
TEST_F(CityTradeTest, AProductionNamingNothingIsNotOffered) {
  for (const int8_t production : {28, 100, -46, -128}) {
    SCOPED_TRACE(production);
    const CityRecord c = city();
    c.set_shields(5);
    set_gold(500);
    // Set as the step begins: the screen's own drawing has no such production to show.
    before_step = [&](const city_turn_frame::CityTurn&) { c.set_production(static_cast<uint8_t>(production)); };
    on_screen(city_turn_frame::offer_purchase);
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(c.shields(), 5);
    EXPECT_EQ(gold(), 500);
  }
}

// A click on a building's row offers it for cost x 10 gold: accepted, the gold is paid, the bit
// taken away and the city marked as having sold this turn, so that a second click offers
// nothing; the palace (bit 0) sells like any other; a declined offer changes nothing. Each offer
// ends at restart A.
TEST_F(CityTradeTest, SellingFromTheList) {
  struct Case {
    int16_t row;
    uint16_t bit;
    int16_t cost, answer;
  };
  const uint32_t had = 1u | 1u << 5 | 1u << 9 | 1u << 23;
  for (const Case& k : {Case{0, 0, 10, 1}, Case{1, 5, 8, 1}, Case{3, 23, 12, 1}, Case{1, 5, 8, 0}}) {
    SCOPED_TRACE(k.bit);
    SCOPED_TRACE(k.answer);
    const CityRecord c = city();
    c.set_improvements(had);
    improvement_cost(static_cast<uint16_t>(k.bit + 1), k.cost);
    set_gold(50);
    const int16_t y = static_cast<int16_t>((k.row * 12 + 6) * 100 / 160);
    city_input_.click(250, y).click(250, y);
    answers({k.answer, k.answer});
    play();
    const bool sold = k.answer == 1;
    ASSERT_EQ(offers.size(), sold ? 1u : 2u) << "one sale a turn";
    EXPECT_EQ(offers[0].text, std::string(GameRules::kSellOfferHead) + "<I" + std::to_string(k.bit + 1) + ">" +
                                  GameRules::kSellOfferPrice + std::to_string(k.cost * 10) + GameRules::kSellOfferTail);
    EXPECT_EQ(offers[0].x, 128);
    EXPECT_EQ(offers[0].y, 80);
    EXPECT_EQ(offers[0].font_word, 1);
    EXPECT_EQ(offers[0].ret, 0x10306291u);
    EXPECT_EQ(gold(), sold ? 50 + k.cost * 10 : 50);
    EXPECT_EQ(c.improvements(), sold ? had & ~(1u << k.bit) : had);
    EXPECT_EQ(c.has_status(CITY_IMPROVEMENT_SOLD), sold);
    EXPECT_EQ(passes(kTradeRestartA), sold ? 2 : 3) << "each offer ends at A";
  }
}

// A sale scrolls the list back to its top.
TEST_F(CityTradeTest, ASaleScrollsTheListToItsTop) {
  for (const int16_t answer : {1, 0}) {
    SCOPED_TRACE(answer);
    const CityRecord c = city();
    c.set_improvements(0xFFFFu);
    improvement_cost(9, 5);
    set_gold(0);
    answers({answer});
    int16_t first_row = -7;
    before_step = [](const city_turn_frame::CityTurn& t) { t.set(city_turn_frame::kFrameListFirst, 3); };
    after_step = [&](const city_turn_frame::CityTurn& t) { first_row = t.get(city_turn_frame::kFrameListFirst); };
    on_screen([&](const city_turn_frame::CityTurn& t) { city_turn_frame::offer_sale(t, 8); });
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(first_row, answer == 1 ? 0 : 3);
    EXPECT_EQ(gold(), answer == 1 ? 50 : 0);
  }
}

// The screen after a purchase, drawn again from the record: the production box full.
TEST_F(CityTradeTest, TheScreenAfterAPurchase) {
  const auto view = open_player_view();
  ASSERT_NE(view.second, 0);
  const CityRecord c = city(kHuman, 6);
  c.set_production(static_cast<uint8_t>(-5));
  improvement_cost(5, 8);
  c.set_shields(23);
  set_gold(400);
  city_input_.key('b');
  answers({1});
  std::vector<uint32_t> before, after;
  int32_t width = 0, height = 0;
  int inputs = 0;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at != kInputMark) return;
    std::vector<uint32_t>& picture = ++inputs == 1 ? before : after;
    picture = window_picture(vm_read16(gg_read32(gg::g_cityScreenWindow)), &width, &height);
  };
  play();
  CityTurnMarks::on_mark = nullptr;
  ASSERT_EQ(inputs, 2);
  EXPECT_EQ(c.shields(), 80);
  EXPECT_EQ(gold(), 400 - 2 * 57);
  EXPECT_NE(before, after) << "the box filled";
  expect_golden("city_screen_after_purchase.png", after, width, height);
  close_player_view(view);
}

}  // namespace
