// Buying and selling on the city screen: the offer's price and text, what the treasury and the
// city record keep after each answer, and the screen after a purchase. A human city's screen is
// opened by ProcessCity(city, 1) on w16 and the GR dialogs; the offers are made as its input step
// begins, the text dialog really shown and its choice given by a script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_standins.h"
#include "game/cities/cities_turn.h"
#include "game/cities/cities_turn_frame.h"
#include "game/map/map_window.h"
#include "machine/vm_regs.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr uint16_t kTradeCity = 0, kTradeX = 30, kTradeY = 20;
constexpr uint16_t kTradeInputMark = 0x5753;
constexpr uint32_t kTradeMenuZ = 0x12200156, kTradeTextDialog = 0x122000D2;
constexpr uint16_t kTradeFirstChoice = 500, kTradeOk = 101;
constexpr int16_t kTradeHuman = 1;

class CityTradeTest : public ShellDialogTest {
 protected:
  struct Offer {
    std::string text;
    int16_t x, y;
    uint16_t font_word;
  };

  void SetUp() override {
    ShellDialogTest::SetUp();
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, font_);
    std::vector<std::string> improvements, units, kinds;
    for (int i = 0; i < 46; ++i) improvements.push_back("<I" + std::to_string(i) + ">");
    for (int i = 0; i < 28; ++i) units.push_back("<U" + std::to_string(i) + ">");
    for (int i = 0; i < 11; ++i) kinds.push_back("<K" + std::to_string(i) + ">");
    open_resources({rsc_string_list(131, improvements), rsc_string_list(132, units), rsc_string_list(136, kinds)});
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    world().human(kTradeHuman);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    cities_standin_notes = CitiesStandinNotes{};
    GameRules::install_terrain_pieces();
    GameRules::install_city_screen_pieces();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CityTradeTest::on_event, this}), 0);
    CityTurnMarks::on_mark = nullptr;
    vm_set_statement_callback(CityTurnMarks::statement);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 1);
    world().island(std::vector<std::string>(9, "222222222"), kTradeX - 4, kTradeY - 4);
    world().see_all(kTradeHuman);
    gg_write8(gg::g_panelFillColor, 0, 7);
    gg_write8(gg::g_panelBorderColor, 0, 248);
  }
  void TearDown() override {
    vm_set_statement_callback(nullptr);
    CityTurnMarks::on_mark = nullptr;
    ShellDialogTest::TearDown();
  }

  // The offer as the text dialog is given it, and the scripted choice (-1: the dialog left with no
  // line chosen).
  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<CityTradeTest*>(context);
    if (e.phase != kVmHookEventEntry) return;
    const FarPtr args = vm_far(kVmDataSelector, e.args);
    if (e.callee == kTradeTextDialog) {
      self->offers.push_back({read_text(vm_read32(args), 1100), static_cast<int16_t>(vm_read16(vm_far_add(args, 4))),
                              static_cast<int16_t>(vm_read16(vm_far_add(args, 6))),
                              static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 32)))});
    }
    if (e.callee != kTradeMenuZ) return;
    const uint16_t window = window_of(vm_read32(args));
    if (self->answer >= 0)
      w16_queue_post(window, kW16WmCommand, static_cast<uint16_t>(kTradeFirstChoice + self->answer), 0, 0, 0);
    w16_queue_post(window, kW16WmCommand, kTradeOk, 0, 0, 0);
  }

  CityRecord city(uint8_t size = 3) {
    city_record(kTradeCity).set_status(255);
    const CityRecord c = world().city(kTradeCity, kTradeX, kTradeY, kTradeHuman, size);
    c.set_worked_squares(0);
    c.set_food(0);
    return c;
  }
  // The city's screen with `step` run on ProcessCity's own frame as its input begins, the first time.
  void on_screen(const std::function<void(const city_turn_frame::CityTurn&)>& step) {
    bool done = false;
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at != kTradeInputMark || done) return;
      done = true;
      const city_turn_frame::CityTurn t{vm_regs.bp, kTradeCity, 1, VM_FROM(ProcessCity), city_record(kTradeCity)};
      if (before_step) before_step(t);
      step(t);
      if (after_step) after_step(t);
    };
    offers.clear();
    call_(ProcessCity, VM_FN(ProcessCity), w(kTradeCity), w(1));
    CityTurnMarks::on_mark = nullptr;
    EXPECT_TRUE(done);
  }
  static void improvement_cost(uint16_t n, int16_t cost) {
    vm_write16(gg_addr(gg::g_improvementTypes, n), static_cast<uint16_t>(cost));
  }
  static void unit_cost(uint16_t type, int16_t cost) {
    vm_write16(vm_far_add(gg_addr(gg::g_unitTypes, type), 12), static_cast<uint16_t>(cost));
  }
  static int16_t gold() { return static_cast<int16_t>(gg_read16(gg::g_treasury, kTradeHuman)); }
  static void set_gold(int16_t g) { gg_write16(gg::g_treasury, kTradeHuman, static_cast<uint16_t>(g)); }

  std::vector<Offer> offers;
  int16_t answer = 1;
  std::function<void(const city_turn_frame::CityTurn&)> before_step, after_step;
};

std::string buy_offer(const std::string& name, int price, int treasury, const char* ending) {
  return std::string(GameRules::kBuyOfferHead) + name + GameRules::kBuyOfferPrice + std::to_string(price) +
         GameRules::kBuyOfferTreasury + std::to_string(treasury) + GameRules::kBuyOfferTail + ending;
}

// The price of the rest of the production, the offer's tail and what the answer buys: two gold a
// shield for improvements 1-21, four for 22 upward and the wonders, 2r + r*r/20 for a unit, each
// doubled from an empty box; a full box costs nothing and is set to the cost; too little gold buys
// nothing whatever the answer, and a unit in disorder ends the offer with its own note.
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
      {"choice 2", -5, 6, 0, 500, 2, false, 240, yes, false},
      {"the dialog left with no line", -5, 6, 0, 500, -1, false, 240, yes, false},
      {"a unit in disorder", 2, 4, 10, 500, 1, true, 105, riot, true},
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
    answer = k.answer;
    on_screen(city_turn_frame::offer_purchase);
    const std::string name =
        k.production < 0 ? "<I" + std::to_string(-k.production) + ">" : "<U" + std::to_string(k.production) + ">";
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].text, buy_offer(name, k.price, k.treasury, k.ending));
    EXPECT_EQ(offers[0].x, 100);
    EXPECT_EQ(offers[0].y, 80);
    EXPECT_EQ(offers[0].font_word, 1);
    EXPECT_EQ(c.shields(), k.bought ? k.cost * 10 : k.stock);
    EXPECT_EQ(gold(), k.bought ? k.treasury - k.price : k.treasury);
    EXPECT_EQ(c.production_code(), k.production);
  }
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

// A sale pays cost x 10 gold, takes the bit away, marks the city as having sold this turn and
// scrolls the list back to its top; the palace (bit 0) sells like any other; a declined offer
// changes nothing.
TEST_F(CityTradeTest, SellingAnImprovement) {
  struct Case {
    uint16_t bit;
    int16_t cost, answer;
    bool sold;
  };
  for (const Case& k : {Case{0, 10, 1, true}, Case{5, 8, 1, true}, Case{23, 12, 1, true}, Case{5, 8, 0, false},
                        Case{5, 8, -1, false}}) {
    SCOPED_TRACE(k.bit);
    SCOPED_TRACE(k.answer);
    const CityRecord c = city();
    const uint32_t had = 1u | 1u << 5 | 1u << 23 | 1u << 9;
    c.set_improvements(had);
    improvement_cost(static_cast<uint16_t>(k.bit + 1), k.cost);
    set_gold(50);
    answer = k.answer;
    int16_t first_row = -7;
    before_step = [](const city_turn_frame::CityTurn& t) { t.set(city_turn_frame::kFrameListFirst, 3); };
    after_step = [&](const city_turn_frame::CityTurn& t) { first_row = t.get(city_turn_frame::kFrameListFirst); };
    on_screen([&](const city_turn_frame::CityTurn& t) { city_turn_frame::offer_sale(t, k.bit); });
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].text, std::string(GameRules::kSellOfferHead) + "<I" + std::to_string(k.bit + 1) + ">" +
                                  GameRules::kSellOfferPrice + std::to_string(k.cost * 10) + GameRules::kSellOfferTail);
    EXPECT_EQ(offers[0].x, 128);
    EXPECT_EQ(offers[0].y, 80);
    EXPECT_EQ(offers[0].font_word, 1);
    EXPECT_EQ(gold(), k.sold ? 50 + k.cost * 10 : 50);
    EXPECT_EQ(c.improvements(), k.sold ? had & ~(1u << k.bit) : had);
    EXPECT_EQ(c.has_status(CITY_IMPROVEMENT_SOLD), k.sold);
    EXPECT_EQ(first_row, k.sold ? 0 : 3);
  }
}

}  // namespace

namespace {

// The screen after a purchase, drawn again from the record: the production box full.
TEST_F(CityTradeTest, TheScreenAfterAPurchase) {
  const uint16_t boxes = make_box_font("TradeBoxes");
  for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, boxes);
  const uint16_t dc = realize_game_colours();
  const uint16_t map = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, 0, 0, 0);
  ASSERT_NE(map, 0);
  vm_write16(gg_addr(gg::g_mapWindowPort), map);
  world().put_text(gg::g_cityNames, 0, "Avalon");
  const CityRecord c = city(6);
  c.set_production(static_cast<uint8_t>(-5));
  improvement_cost(5, 8);
  c.set_shields(23);
  set_gold(400);
  cities_standin_notes.endings = {CityScreenEnding::RestartA};
  std::vector<uint32_t> before, after;
  int32_t width = 0, height = 0;
  int inputs = 0;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at != kTradeInputMark) return;
    std::vector<uint32_t>& picture = ++inputs == 1 ? before : after;
    picture = window_picture(vm_read16(gg_read32(gg::g_cityScreenWindow)), &width, &height);
    if (inputs == 1)
      city_turn_frame::offer_purchase({vm_regs.bp, kTradeCity, 1, VM_FROM(ProcessCity), city_record(kTradeCity)});
  };
  call_(ProcessCity, VM_FN(ProcessCity), w(kTradeCity), w(1));
  CityTurnMarks::on_mark = nullptr;
  ASSERT_EQ(inputs, 2);
  EXPECT_EQ(c.shields(), 80);
  EXPECT_EQ(gold(), 400 - 2 * 57);
  EXPECT_NE(before, after) << "the box filled";
  expect_golden("city_screen_after_purchase.png", after, width, height);
  vm_write16(gg_addr(gg::g_mapWindowPort), 0);
  DestroyWindow(map);
  ReleaseDC(0, dc);
}

}  // namespace
