// The spaceships on the rules' layout and picture 5581: the attachment test, the evaluation's
// figures (unseen and shown, the panel's lines, the launch button, the flame), the window
// procedure and its pump, the star field on a seeded rand, the computer's and the human's
// placing of parts, the launch and the menu's view, and a golden of a ship with parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/ai/ai_spaceship.h"
#include "game/map/map_tiles.h"
#include "golden_port.h"
#include "machine/runtime/rt_mem.h"
#include "map_menuz_fixture.h"
#include "support/call_sites.h"
#include "support/game_rules.h"
#include "support/rsc_writer.h"
#include "units_rand_model.h"
#include "w16/user/w16_queue.h"

namespace {

constexpr uint16_t kShipHuman = 1, kShipAi = 3;
constexpr uint32_t kPump = 0x10701018, kWaitForKey = 0x10380C1D, kFlush = 0x11F04EA0, kScreenText = 0x10D801B0,
                   kLaunchCall = 0x10702015;

class SpaceshipTest : public MenuZTest {
 protected:
  void SetUp() override {
    MenuZTest::SetUp();
    std::vector<std::string> parts;
    for (int i = 0; i < 16; ++i) parts.push_back("<P" + std::to_string(i) + ">");
    reopen_resources({rsc_picture(5581, rsc_spaceship_parts()), rsc_string_list(150, parts)});
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    world().alive(0xFF);
    world().human(kShipHuman);
    world().no_spaceships();
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
    gg_set_word(gg::g_gameYear, 1000);
    gg_set_word(gg::g_gameOptions, 0);
    const FarPtr name = scratch(0xC800);
    vm_write_bytes(name, "STATIC", 7);
    key_window_ = CreateWindow(name, name, 0, 0, 0, 20, 20, 0, 0, kInstance, 0);
    timer_ = SetTimer(0, 0, 5, VM_FROM(TimerProc));
    ASSERT_NE(timer_, 0);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &SpaceshipTest::on_ship_call, this}), 0);
    w16_set_queue_hooks(&w16_window_filter, &SpaceshipTest::paint_then_act_over_ship, &w16_dispatch_to_window);
  }
  // The screen's window is painted only by the copies of its port: what a menu uncovers stays as
  // it is until the next copy, so the window never waits for a paint while the menu's steps play.
  static uint16_t paint_then_act_over_ship(int32_t all_windows, uint16_t filter_window) {
    if (const FarPtr ship = gg_read32(gg::g_spaceshipWindow); ship != 0) {
      const uint16_t s = window_of(ship);
      for (int i = 0; i < 16; ++i) {
        const uint16_t w = w16_next_paint_window(all_windows, filter_window);
        if (w == 0 || (w != s && IsChild(s, w) == 0)) break;
        ValidateRect(w, 0);
      }
    }
    return paint_then_act(all_windows, filter_window);
  }
  void TearDown() override {
    KillTimer(0, timer_);
    DestroyWindow(key_window_);
    MenuZTest::TearDown();
  }

  // The pump's messages, one posted as each pump call begins; a pump outliving them gets a key
  // and a failure. A computer's wait for a key gets one once it has flushed the input.
  static void on_ship_call(void* context, const CallEvent& e) {
    auto* self = static_cast<SpaceshipTest*>(context);
    self->calls_.push_back({e.callee, e.return_address});
    if (e.callee == kPump && e.phase == kVmHookEventEntry) {
      ++self->pumps_;
      const uint16_t dialog = window_of(gg_read32(gg::g_spaceshipWindow));
      if (!self->pump_steps_.empty()) {
        const auto step = self->pump_steps_.front();
        self->pump_steps_.pop_front();
        step(dialog);
      } else if (++self->pump_idle_ == 300) {
        ADD_FAILURE() << "the spaceship screen outlived its messages";
        post(dialog, kWmChar, ' ');
      }
    }
    if (e.callee == kWaitForKey) self->waiting_ = e.phase == kVmHookEventEntry;
    if (e.callee == kFlush && e.phase == kVmHookEventLeave && self->waiting_) {
      ++self->key_waits_;
      post(self->key_window_, kWmChar, ' ');
    }
    if (e.callee == kScreenText && e.phase == kVmHookEventEntry) {
      const FarPtr args = vm_far(kVmDataSelector, e.args);
      self->texts_.push_back({read_text(vm_read32(args), 100), static_cast<int16_t>(vm_read16(vm_far_add(args, 6))),
                              static_cast<int16_t>(vm_read16(vm_far_add(args, 8)))});
    }
  }
  struct Text {
    std::string text;
    int16_t y, colour;
    bool operator==(const Text&) const = default;
  };
  using PumpStep = std::function<void(uint16_t dialog)>;
  static PumpStep key() {
    return [](uint16_t d) { post(d, kWmChar, 'k'); };
  }
  static PumpStep launch_button() {
    return [](uint16_t d) { post(d, kW16WmCommand, kSpaceshipLaunchButton); };
  }

  // Slots of the layout taken for the nation.
  void parts(uint16_t nation, std::initializer_list<uint32_t> slots) {
    for (const uint32_t s : slots) world().ship_part(nation, s);
  }
  static uint8_t grid(uint16_t nation, uint32_t x, uint32_t y) { return gg_read8(gg::g_spaceshipGrid, nation * 180u + x * 12u + y); }
  static uint8_t slot_cell(uint16_t nation, uint32_t slot) {
    const auto& s = GameRules::spaceship_layout()[slot];
    return grid(nation, s.x, s.y);
  }
  static void mass(uint32_t subkind, int16_t tenths) {
    gg_write16(gg::g_spaceshipPartSprites, 5 * subkind, static_cast<uint16_t>(tenths));
  }
  static std::array<int16_t, 10> counts() {
    std::array<int16_t, 10> c{};
    for (uint32_t k = 0; k < 10; ++k) c[k] = static_cast<int16_t>(gg_read16(gg::g_spaceshipPartCounts, k));
    return c;
  }
  static int16_t arrival(uint16_t n) { return static_cast<int16_t>(gg_read16(gg::g_spaceshipArrivalYear, n)); }
  static FarPtr ship_port() { return gg_addr(gg::g_spaceshipPort); }

  int16_t evaluate(uint16_t nation, int16_t wait, uint16_t offer) {
    return static_cast<int16_t>(call_(EvaluateAndShowSpaceship, VM_FN(EvaluateAndShowSpaceship), w(nation),
                                      w(static_cast<uint16_t>(wait)), w(offer)));
  }
  void open(uint16_t nation) {
    gg_set_word(gg::g_spaceshipViewQor, nation);
    call_(OpenSpaceshipScreen, VM_FN(OpenSpaceshipScreen));
  }
  void close() { call_(CloseSpaceshipScreen, VM_FN(CloseSpaceshipScreen)); }
  // The shown ship evaluated with a wait for the steps' messages, its screen opened and closed.
  int16_t show(uint16_t nation, uint16_t offer, std::deque<PumpStep> steps) {
    pump_steps_ = std::move(steps);
    pump_idle_ = 0;
    open(nation);
    texts_.clear();
    const int16_t s = evaluate(nation, -1, offer);
    close();
    return s;
  }
  uint32_t opened_ship_screens() const {
    return static_cast<uint32_t>(std::count_if(opens_.begin(), opens_.end(), [](const auto& o) { return o[1] == 148; }));
  }

  std::deque<PumpStep> pump_steps_;
  uint32_t pump_idle_ = 0, pumps_ = 0, key_waits_ = 0;
  bool waiting_ = false;
  std::vector<Text> texts_;
  std::vector<std::pair<uint32_t, uint32_t>> calls_;  // every watched call: callee, return address
  uint16_t timer_ = 0, key_window_ = 0;
};

TEST_F(SpaceshipTest, OnlyAStructureCellCountsAsStructure) {
  struct Case {
    int16_t nation, x, y;
    uint8_t cell;
    uint16_t want;
  };
  for (const Case c : {Case{2, 4, 6, 0, 1}, {2, 4, 6, 1, 1}, {2, 4, 6, 2, 1}, {2, 4, 6, 3, 0}, {2, 4, 6, 8, 0},
                       {2, 4, 6, 255, 0}, {2, 4, 6, 12, 0}, {2, -1, 6, 0, 0}, {2, 15, 6, 0, 0}, {2, 4, 12, 0, 0},
                       {2, 4, -1, 0, 0}, {8, 4, 6, 0, 0}}) {
    world().no_spaceships();
    // The cell of (4, 6), and every cell an off-grid reading would land on, hold the case's value.
    gg_write8(gg::g_spaceshipGrid, 2 * 180 + 4 * 12 + 6, c.cell);
    for (uint32_t i = 3 * 180; i < 3 * 180 + 12; ++i) gg_write8(gg::g_spaceshipGrid, i, c.cell);
    gg_write8(gg::g_spaceshipGrid, 2 * 180 + 5 * 12 + 0, c.cell);
    gg_write8(gg::g_spaceshipGrid, 2 * 180 + 3 * 12 + 11, c.cell);
    EXPECT_EQ(call_(IsSpaceshipStructureAt, VM_FN(IsSpaceshipStructureAt), w(static_cast<uint16_t>(c.nation)),
                    w(static_cast<uint16_t>(c.x)), w(static_cast<uint16_t>(c.y))) & 0xFFFF,
              c.want)
        << c.nation << " (" << c.x << ", " << c.y << ") holding " << int{c.cell};
  }
}

// The computer's ship, unseen (m 100), on the rules' masses unless the case sets its own.
TEST_F(SpaceshipTest, TheEvaluationTable) {
  struct Case {
    const char* name;
    std::vector<uint32_t> slots;
    std::vector<std::array<int16_t, 2>> masses;  // subkind, tenths
    int16_t success;
    std::array<int16_t, 10> counts;
    int16_t years;  // arrival - 1000
  };
  const std::vector<Case> cases = {
      // Three structures, mass 30, no thrust: T = 1500; no module, no energy: 0.
      {"structure only", {0, 1, 2}, {}, 0, {1, 1, 1}, 150},
      // A component touching no structure is counted nowhere, and attached once one is beside it; with
      // no fuel part B is 0, so T = 50 x 50.
      {"a lone component", {13}, {}, 0, {}, 0},
      {"the component beside a structure", {13, 0}, {}, 0, {1, 0, 0, 1}, 250},
      // Mass 200, B = clamp (10, 0, 10) = 10, T = 10000 / 11 = 909: 100 less 75.
      {"a ship of every kind", {0, 1, 2, 4, 6, 13, 16, 19, 20, 21}, {}, 25, {2, 2, 1, 1, 1, 0, 1, 1, 1}, 90},
      // More thrust than fuel: B is held to 10 x the fuel parts (one), T = 50 x 140 / 11 = 636.
      {"two engines, one fuel part", {0, 1, 2, 6, 13, 14, 16}, {}, 0, {2, 1, 1, 2, 1}, 63},
      // The energy module alone gives 200 / 1: 100; T 150 keeps it, T 200 costs 5.
      {"T 150", {0, 19}, {{0, 0}, {8, 3}}, 100, {1, 0, 0, 0, 0, 0, 0, 0, 1}, 15},
      {"T 200", {0, 19}, {{0, 0}, {8, 4}}, 95, {1, 0, 0, 0, 0, 0, 0, 0, 1}, 20},
      // 50 x 700 kept to 16 bits: -30536, a flight time that ends 3053 years back.
      {"a heavy ship", {0}, {{0, 700}}, 0, {1}, -3053},
      // Energy 200 / 2 = 100 with two habitation modules: unseen, no life ratio holds it down.
      {"no life support, unseen", {0, 2, 6, 8, 19, 20, 22}, {{0, 0}, {2, 0}, {6, 0}, {8, 0}}, 100, {2, 0, 2, 0, 0, 0, 2, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().no_spaceships();
    for (uint32_t k = 0; k < 10; ++k) mass(k, GameRules::kSpaceshipParts[k][0]);
    for (const auto& [k, m] : c.masses) mass(static_cast<uint32_t>(k), m);
    for (const uint32_t s : c.slots) world().ship_part(kShipAi, s);
    EXPECT_EQ(evaluate(kShipAi, -1, 1), c.success);
    EXPECT_EQ(counts(), c.counts);
    EXPECT_EQ(arrival(kShipAi), 1000 + c.years);
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_spaceshipHabitation, kShipAi)), c.counts[6]);
    EXPECT_EQ(opened_ship_screens(), 0u);
    EXPECT_EQ(pumps_, 0u) << "an unseen ship waits for nothing";
  }
  // Once launched, the arrival year stays as it was.
  gg_set_word(gg::g_spaceshipFlags, 1u << kShipAi);
  gg_write16(gg::g_spaceshipArrivalYear, kShipAi, 1234);
  evaluate(kShipAi, -1, 0);
  EXPECT_EQ(arrival(kShipAi), 1234);
}

TEST_F(SpaceshipTest, TheShownShipPrintsItsFiguresAndOffersTheLaunchOnlyToTheHumansHabitableShip) {
  parts(kShipHuman, {0, 1, 2, 4, 6, 13, 16, 19, 20, 21});
  std::vector<uint16_t> buttons;
  const auto look = [&buttons](uint16_t d) {
    buttons.push_back(GetDlgItem(d, kSpaceshipLaunchButton));
    post(d, kWmChar, 'k');
  };
  EXPECT_EQ(show(kShipHuman, 1, {look}), 25);
  const std::vector<Text> panel = {{"[1322]", 16, 0},        {"1 hab", 24, 0},       {"life:100%", 32, 0},
                                   {"power:100%", 40, 0},    {"mass", 56, 0},        {"20.0 t", 64, 0},
                                   {"fuel:100%", 72, 0},     {"flight", 80, 0},      {"90.9 yrs", 88, 0},
                                   {"success", 104, 0},      {"p=25%", 112, 0}};
  ASSERT_GE(texts_.size(), panel.size() + 1);
  EXPECT_EQ(texts_[0].text, std::string(GameRules::kAdjectives[kShipHuman]) + "[130E]" + GameRules::kAdjectives[kShipHuman][0] +
                                "123456" + GameRules::kLeaderNames[kShipHuman]);
  EXPECT_EQ(std::vector<Text>(texts_.begin() + 1, texts_.end()), panel);
  EXPECT_NE(buttons.back(), 0u) << "the human's unlaunched ship with a habitation module";

  // Without an attached habitation module, without the offer, or launched: no button. A computer's
  // ship shown by the option: none either, and its life ratio counts as the human's does.
  world().no_spaceships();
  parts(kShipHuman, {0, 1, 2, 19});
  show(kShipHuman, 1, {look});
  EXPECT_EQ(buttons.back(), 0u);
  parts(kShipHuman, {20});
  show(kShipHuman, 0, {look});
  EXPECT_EQ(buttons.back(), 0u);
  gg_set_word(gg::g_spaceshipFlags, 1u << kShipHuman);
  show(kShipHuman, 1, {look});
  EXPECT_EQ(buttons.back(), 0u);
  EXPECT_EQ(texts_.back(), (Text{"ARRIVING", 128, 0}));
  gg_write16(gg::g_spaceshipArrivalYear, kShipHuman, 999);
  show(kShipHuman, 1, {look});
  EXPECT_EQ(texts_.back(), (Text{"ARRIVED", 128, 0}));

  gg_set_word(gg::g_gameOptions, 0x20);
  parts(kShipAi, {0, 2, 6, 8, 19, 20, 22});
  EXPECT_EQ(show(kShipAi, 1, {look}), 0) << "no life support: m is 0 once shown";
  EXPECT_EQ(buttons.back(), 0u);
  const auto life = std::find_if(texts_.begin(), texts_.end(), [](const Text& t) { return t.y == 32; });
  ASSERT_NE(life, texts_.end());
  EXPECT_EQ(*life, (Text{"life:0%", 32, 4})) << "a ratio below 100 in colour 4";
  EXPECT_EQ(opened_ship_screens(), 6u);
}

TEST_F(SpaceshipTest, AMassOfEightyDrawsTheFlameAndAnUnattachedPartIsFramed) {
  // Eight structures: mass 80. The component at slot 25 (10, 4) has no structure beside it.
  const auto pixel_of_flame = [] { return bitmap_pixel(ship_port(), 228 + 12, 140 + 24); };
  const uint8_t flame = 82 + rsc_spaceship_part_colour(5);
  std::vector<uint8_t> seen;
  const auto look = [&](uint16_t d) {
    seen = {pixel_of_flame(), bitmap_pixel(ship_port(), 24 * 10 - 24 + 12, 24 * 4 + 20 + 12),
            bitmap_pixel(ship_port(), 24 * 10 - 24, 24 * 4 + 20 + 12)};
    post(d, kWmChar, 'k');
  };
  parts(kShipHuman, {0, 1, 2, 3, 4, 5, 6, 25});
  show(kShipHuman, 1, {look});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0], flame) << "mass 70";
  EXPECT_EQ(seen[1], 82 + rsc_spaceship_part_colour(4)) << "the part drawn";
  const uint8_t red = gg_read8(gg::g_egaToSystemColor, 4);
  EXPECT_EQ(seen[2], red) << "its frame on the tile's left edge";
  parts(kShipHuman, {7});
  show(kShipHuman, 1, {look});
  EXPECT_EQ(seen[0], flame) << "mass 80";
}

// The calls the 68000 looks redraw the ship by and answer its launch question at, each from its own
// place in the evaluation: a heavy ship with its flame, an unattached part, the launch asked and
// declined.
TEST_F(SpaceshipTest, ThePicturesCallsReturnToTheirOwnSites) {
  parts(kShipHuman, {0, 1, 2, 3, 4, 5, 6, 7, 13, 16, 19, 20, 21, 25});
  steps_ = {[](uint16_t d) { click(0)(d); }, command(101)};
  step_ = 0;
  idle_ = 0;
  calls_.clear();
  show(kShipHuman, 1, {launch_button(), key()});
  expect_call_sites(calls_, {
      {"the screen's dialog opened", VM_FROM(GR_DialogOpen), 0x1070004C},
      {"the title band", VM_FROM(FillRectLogical), 0x10700413},
      {"a part", VM_FROM(DrawTile), 0x1070055E},
      {"an unattached part's frame", VM_FROM(FrameRectDoubleDevice), 0x1070068A},
      {"the flame", VM_FROM(DrawTile), 0x10700716},
      {"the panel", VM_FROM(FillRectLogical), 0x1070075C},
      // Its one copy, the entry and the exit: the copies after the question are others.
      {"the picture shown", VM_FROM(CopyPortToWindow), 0x10700DC2, 2},
      {"the window's pump", VM_FROM(PumpSpaceshipWindowMessage), 0x10700E48},
      {"the launch question", VM_FROM(ShowTextDialog), 0x10700F99},
  });
}

TEST_F(SpaceshipTest, TheWindowProcedureAndItsPump) {
  open(kShipHuman);
  const uint16_t dialog = window_of(gg_read32(gg::g_spaceshipWindow));
  ASSERT_NE(dialog, 0u);
  const auto proc = [&](uint16_t msg, uint16_t wparam, uint32_t lparam) {
    return call_(SpaceshipWndProc, VM_FN(SpaceshipWndProc), w(dialog), w(msg), w(wparam), Dword{lparam});
  };
  const uint32_t inside = 10u << 16 | 10u, outside = 10u << 16 | 600u;
  struct Case {
    const char* name;
    std::vector<std::array<uint32_t, 3>> messages;  // message, wparam, lparam
    uint32_t last_result;
    uint16_t modal;
  };
  for (const Case& c : {Case{"a key", {{kWmChar, 'x', 0}}, 1, 1},
                        Case{"the launch button", {{kW16WmCommand, kSpaceshipLaunchButton, 0}}, 1, 2},
                        Case{"a click inside", {{kWmLButtonDown, 1, inside}, {kWmLButtonUp, 0, inside}}, 0, 1},
                        Case{"down outside, up inside", {{kWmLButtonDown, 1, outside}, {kWmLButtonUp, 0, inside}}, 0, 0},
                        Case{"down inside, up outside", {{kWmLButtonDown, 1, inside}, {kWmLButtonUp, 0, outside}}, 0, 0}}) {
    SCOPED_TRACE(c.name);
    gg_set_word(gg::g_modalInputResult, 0);
    gg_set_word(gg::g_spaceshipMouseDown, 0);
    uint32_t result = 0;
    for (const auto& m : c.messages) result = proc(static_cast<uint16_t>(m[0]), static_cast<uint16_t>(m[1]), m[2]);
    EXPECT_EQ(result, c.last_result);
    EXPECT_EQ(gg_word(gg::g_modalInputResult), c.modal);
    EXPECT_EQ(gg_word(gg::g_spaceshipMouseDown), 0u);
    const auto& last = c.messages.back();
    if (last[0] == kWmLButtonUp) {
      EXPECT_EQ(gg_read16(gg::g_spaceshipClickPoint, 0), last[2] & 0xFFFF);
      EXPECT_EQ(gg_read16(gg::g_spaceshipClickPoint, 1), last[2] >> 16);
    }
  }

  // The pump: one message, the result word written, the window's own procedure back in place.
  const auto current_proc = [dialog] {
    const int32_t now = SetWindowLong(dialog, -4, 0);
    SetWindowLong(dialog, -4, now);
    return now;
  };
  const int32_t own = current_proc();
  const FarPtr result = scratch(0xC300);
  for (const auto& [msg, wparam, want] : {std::array<uint32_t, 3>{kWmChar, 'q', 1}, {kW16WmCommand, kSpaceshipLaunchButton, 2},
                                          {kW16WmCommand, 5, 0}}) {
    post(dialog, static_cast<uint16_t>(msg), static_cast<uint16_t>(wparam));
    vm_write16(result, 77);
    call_(PumpSpaceshipWindowMessage, VM_FN(PumpSpaceshipWindowMessage), Dword{gg_read32(gg::g_spaceshipWindow)}, Dword{result});
    EXPECT_EQ(vm_read16(result), want) << msg << " " << wparam;
    EXPECT_EQ(current_proc(), own);
  }
  vm_write16(result, 77);
  call_(PumpSpaceshipWindowMessage, VM_FN(PumpSpaceshipWindowMessage), Dword{gg_read32(gg::g_spaceshipWindow)}, Dword{result});
  EXPECT_EQ(vm_read16(result), 0u) << "no message: nothing";
  close();
  EXPECT_EQ(gg_read32(gg::g_spaceshipWindow), 0u);
}

TEST_F(SpaceshipTest, AComputersShipUnseenMakesNoScreen) {
  const uint32_t blocks = live_blocks();
  open(kShipAi);
  EXPECT_EQ(opened_ship_screens(), 0u);
  EXPECT_EQ(gg_read32(gg::g_spaceshipWindow), 0u);
  for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(gg_read16(gg::g_spaceshipPartTiles, k), 0u);
  EXPECT_EQ(entered(VM_FROM(RandomBelow)).size(), 0u) << "no stars";
  close();
  EXPECT_EQ(live_blocks(), blocks);
}

// The stars of a seeded rand: twenty new ones at the opening, then frames that erase, move, wrap
// and draw them where space is empty.
TEST_F(SpaceshipTest, TheStarFieldOnASeededRand) {
  UnitsRandModel rng{1234};
  rt16::srand(kRtTestReturn, 1234);
  // Space in a grey of picture 5581 (index 150), so that the erasing colour (the background's index - 10) shows apart.
  gg_write8(gg::g_egaToSystemColor, 0, 150);
  parts(kShipHuman, {0, 1, 2, 19});
  open(kShipHuman);
  for (uint32_t i = 0; i < 20; ++i) {
    const int16_t x = static_cast<int16_t>(rng.below(372) + 6), y = static_cast<int16_t>(rng.below(307) + 12);
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starX, i)), x) << i;
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starY, i)), y) << i;
    EXPECT_EQ(gg_read16(gg::g_starColors, i), gg_read8(gg::g_egaToSystemColor, std::array{7, 3, 12, 1}[i % 4]));
  }
  // The evaluation draws the ship and one frame; the next frames are the test's.
  gg_set_word(gg::g_starfieldFrame, 0);
  pump_steps_ = {key()};
  evaluate(kShipHuman, -1, 0);
  const uint8_t background = gg_read8(gg::g_spaceBackgroundColor), empty = bitmap_pixel(ship_port(), 2, 13);
  EXPECT_EQ(background, 150u);
  // The erasing index 140 and its neighbour 139 in game colours far apart (pure blue, pure red), so
  // that an erase one index off shows.
  {
    const FarPtr god = GlobalLock(gg_read16(gg::g_hGodLogPalette));
    vm_write32(vm_far_add(god, 4 + 4 * (139 - 10)), 0x000000FFu);
    vm_write32(vm_far_add(god, 4 + 4 * (140 - 10)), 0x00FF0000u);
    GlobalUnlock(gg_read16(gg::g_hGodLogPalette));
  }
  const auto put_star = [](uint32_t i, int16_t x, int16_t y) {
    gg_write16(gg::g_starX, i, static_cast<uint16_t>(x));
    gg_write16(gg::g_starY, i, static_cast<uint16_t>(y));
    gg_write8(gg::g_starDrawn, i, 0);
  };
  const auto frame = [&] { call_(AnimateSpaceshipStarfield, VM_FN(AnimateSpaceshipStarfield)); };
  for (uint32_t i = 0; i < 20; ++i) put_star(i, static_cast<int16_t>(200 + i), static_cast<int16_t>(100 + 10 * i));
  // A big star (0) set behind the panel, a small one (3) on the structure at (1, 5).
  put_star(0, 380 - 6, 20);
  put_star(3, 24 * 1 - 24 + 10 - 3, 24 * 5 + 20 + 5);
  gg_set_word(gg::g_starfieldFrame, 0);  // even: classes 2 and 3 stand still
  frame();
  const uint8_t part = bitmap_pixel(ship_port(), 10, 24 * 5 + 25);
  for (uint32_t i = 4; i < 20; ++i) {
    const int16_t x0 = static_cast<int16_t>(200 + i), step = i % 4 == 0 ? 6 : i % 4 == 1 ? 5 : 0;
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starX, i)), x0 + step) << i;
    EXPECT_EQ(gg_read8(gg::g_starDrawn, i), 1u) << i;
    const int16_t x = static_cast<int16_t>(x0 + step), y = static_cast<int16_t>(100 + 10 * i);
    EXPECT_EQ(bitmap_pixel(ship_port(), x, y), gg_read16(gg::g_starColors, i)) << i;
    EXPECT_EQ(bitmap_pixel(ship_port(), x + 1, y + 1), i % 4 < 2 ? gg_read16(gg::g_starColors, i) : empty) << i;
  }
  EXPECT_EQ(gg_read16(gg::g_starX, 0), 380u);
  EXPECT_EQ(gg_read8(gg::g_starDrawn, 0), 1u);
  EXPECT_EQ(gg_read8(gg::g_starDrawn, 3), 0u) << "behind the structure";
  EXPECT_EQ(bitmap_pixel(ship_port(), 10, 24 * 5 + 25), part);
  // The next frame (odd) erases with the background's index - 10 and moves every class; star 0
  // passes 383 and comes back at x 2 on a new row.
  const int16_t y_model = static_cast<int16_t>(rng.below(307) + 12);
  frame();
  EXPECT_EQ(gg_read16(gg::g_starX, 0), 2u);
  EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starY, 0)), y_model);
  // Erased in index 140, not the background's 150 nor the star's colour: a trail that later stars
  // pass behind, as the game's does.
  for (const auto& [x, y] : {std::pair{380, 20}, {381, 21}}) {
    EXPECT_NE(bitmap_pixel(ship_port(), x, y), empty);
    EXPECT_NE(bitmap_pixel(ship_port(), x, y), gg_read16(gg::g_starColors, 0));
  }
  // Star 4, a big one in open space, leaves its two pixels at (210, 140) in the colour index 140 paints.
  call_(SetPortPixelIndex, VM_FN(SetPortPixelIndex), Dword{ship_port()}, w(300), w(300), w(140));
  const uint8_t trail = bitmap_pixel(ship_port(), 300, 300);
  EXPECT_NE(trail, empty);
  call_(SetPortPixelIndex, VM_FN(SetPortPixelIndex), Dword{ship_port()}, w(301), w(300), w(139));
  ASSERT_NE(bitmap_pixel(ship_port(), 301, 300), trail) << "index 139 paints a colour of its own";
  for (const auto& [x, y] : {std::pair{210, 140}, {211, 141}})
    EXPECT_EQ(bitmap_pixel(ship_port(), x, y), trail) << x << ", " << y;
  EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starX, 6)), 206 + 4);
  EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_starX, 7)), 207 + 3);
  EXPECT_EQ(gg_word(gg::g_starfieldFrame), 2u);
  close();
}

TEST_F(SpaceshipTest, TheComputersSlotSearch) {
  struct Case {
    const char* name;
    uint16_t kind;
    std::vector<uint32_t> taken;
    int16_t arrives = -1, human_arrives = -1;
    bool knows_next = false;
    uint16_t result;
    int32_t slot;  // the slot placed, -1 none
  };
  std::vector<uint32_t> front_structure, all_structure, components, modules;
  const auto& layout = GameRules::spaceship_layout();
  for (uint32_t i = 0; i < layout.size(); ++i) {
    const uint32_t kind = layout[i].subkind / 3;
    if (kind == 0 && i <= 12) front_structure.push_back(i);
    if (kind == 0) all_structure.push_back(i);
    if (kind == 1) components.push_back(i);
    if (kind == 2) modules.push_back(i);
  }
  std::vector<uint32_t> components_and_modules = components;
  components_and_modules.insert(components_and_modules.end(), modules.begin(), modules.end());
  const std::vector<Case> cases = {
      {"an empty ship", 0, {}, -1, -1, false, 0, 0},
      {"a module from the back section", 2, {}, -1, -1, false, 0, 45},
      {"arriving soon, the human without a ship", 0, {}, 1014, -1, false, 0, 33},
      {"arriving soon, before the human", 0, {}, 1010, 1011, false, 0, 33},
      {"arriving soon, after the human", 0, {}, 1010, 1009, false, 0, 0},
      {"arriving in 15 years", 0, {}, 1015, -1, false, 0, 0},
      {"the front row full, components known: four past slot 13", 0, front_structure, -1, -1, true, 1, -1},
      {"the front row full, components unknown", 0, front_structure, -1, -1, false, 0, 28},
      {"every structure taken", 0, all_structure, -1, -1, false, 1, -1},
      {"components and modules all taken", 1, components_and_modules, -1, -1, false, 2, -1},
      {"components taken, modules known", 1, components, -1, -1, true, 1, -1},
      // The first free module at 21: the search stops at 25, just before the free component there.
      {"the front components and two modules taken, modules known", 1, {13, 14, 15, 16, 17, 18, 19, 20}, -1, -1, true, 1, -1},
      {"the front components and two modules taken, modules unknown", 1, {13, 14, 15, 16, 17, 18, 19, 20}, -1, -1, false, 0, 25},
      {"modules all taken", 2, modules, -1, -1, false, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().no_spaceships();
    for (const uint32_t s : c.taken) world().ship_part(kShipAi, s);
    gg_write16(gg::g_spaceshipArrivalYear, kShipAi, static_cast<uint16_t>(c.arrives));
    gg_write16(gg::g_spaceshipArrivalYear, kShipHuman, static_cast<uint16_t>(c.human_arrives));
    const uint32_t next = c.kind == 0 ? 69 : 2;  // the advances of improvements 23 and 24
    gg_write16(gg::g_qorKnownAdvances, kShipAi * 5u + next / 16, c.knows_next ? 1u << (next % 16) : 0);
    gg_set_word(gg::g_spaceshipSuccessPct, 55);
    steps_ = {typed(kReturn)};
    step_ = 0;
    idle_ = 0;
    seen_.clear();
    const std::vector<uint8_t> before = [] {
      std::vector<uint8_t> g;
      for (uint32_t i = 0; i < 180; ++i) g.push_back(gg_read8(gg::g_spaceshipGrid, kShipAi * 180 + i));
      return g;
    }();
    EXPECT_EQ(call_(AiPlaceSpaceshipPart, VM_FN(AiPlaceSpaceshipPart), w(kShipAi), w(c.kind)) & 0xFFFF, c.result);
    uint32_t changed = 0;
    for (uint32_t i = 0; i < 180; ++i) changed += gg_read8(gg::g_spaceshipGrid, kShipAi * 180 + i) != before[i];
    EXPECT_EQ(changed, c.slot < 0 ? 0u : 1u);
    if (c.slot >= 0) {
      EXPECT_EQ(slot_cell(kShipAi, static_cast<uint32_t>(c.slot)), layout[static_cast<size_t>(c.slot)].subkind);
      EXPECT_EQ(read_text(gg_addr(gg::g_messageText), 80), std::string(GameRules::kPluralNames[kShipAi]) + "[1403]");
      EXPECT_EQ(seen_.size(), 1u) << "the message shown";
      EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 1u << (kShipAi + 8));
    } else {
      EXPECT_EQ(gg_word(gg::g_spaceshipSuccessPct), 0u);
      EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 0u);
      EXPECT_TRUE(seen_.empty());
    }
  }
}

TEST_F(SpaceshipTest, TheHumansVariantsAndStructureRule) {
  const auto place = [&](uint16_t kind, std::vector<Step> steps) {
    steps_ = std::move(steps);
    step_ = 0;
    idle_ = 0;
    seen_.clear();
    pump_steps_ = {key()};
    pump_idle_ = 0;
    forget_entries();
    call_(HumanPlaceSpaceshipPart, VM_FN(HumanPlaceSpaceshipPart), w(kShipHuman), w(kind));
  };
  std::vector<uint16_t> masks;
  const auto choose = [&masks](int32_t j) -> Step {
    return [&masks, j](uint16_t d) {
      masks.push_back(gg_word(gg::g_menuDisabledMask));
      click(j)(d);
    };
  };
  // A component: the second choice is subkind 4, first free at slot 16.
  place(1, {choose(1), command(101)});
  EXPECT_EQ(slot_cell(kShipHuman, 16), 4u);
  EXPECT_EQ(masks, std::vector<uint16_t>{0});
  // Every subkind-3 slot taken: the first choice is marked used up, told, and the menu asked again.
  for (const uint32_t s : {13u, 14u, 15u, 26u, 41u, 43u}) world().ship_part(kShipHuman, s);
  masks.clear();
  place(1, {choose(0), command(101), typed(kReturn), choose(1), command(101)});
  EXPECT_EQ(gg_read16(gg::g_exhaustedPartTypes, 0), 1u);
  EXPECT_EQ(masks, (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(slot_cell(kShipHuman, 17), 4u);
  // Both used up: no menu at all, the ship shown again.
  gg_write16(gg::g_exhaustedPartTypes, 0, 3);
  place(1, {});
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(gg_word(gg::g_menuDisabledMask), 3u);
  // A module: choice 2 is subkind 8.
  masks.clear();
  place(2, {choose(2), command(101)});
  EXPECT_EQ(slot_cell(kShipHuman, 19), 8u);
  EXPECT_EQ(masks, std::vector<uint16_t>{0});
  EXPECT_EQ(gg_read16(gg::g_exhaustedPartTypes, 1), 0u);
}

TEST_F(SpaceshipTest, TheHumansStructureGoesToTheSectionThatNeedsItMost) {
  struct Case {
    const char* name;
    std::vector<uint32_t> taken;
    int32_t slot;
  };
  std::vector<uint32_t> every_structure;
  const auto& layout = GameRules::spaceship_layout();
  for (uint32_t i = 0; i < layout.size(); ++i)
    if (layout[i].subkind < 3) every_structure.push_back(i);
  std::vector<uint32_t> front = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28, 29, 30, 31, 32};
  // U, A, L, R: empty 0, -1, 33, -1: -34 < -1 takes U.
  // A back module (48): R - L = 15 against A - U = -1: L. A front component far out (27): 27.
  // The front full: U 99, A -1: -100 loses to -34, L. Both full: 99, nothing.
  const std::vector<Case> cases = {{"empty", {}, 0},
                                   {"a back module", {48}, 33},
                                   {"a back module and a far front component", {48, 27}, 0},
                                   {"a tie: 48 - 33 against 15 - 0 goes to the back", {48, 15}, 33},
                                   {"the front full", front, 33},
                                   {"every structure taken", every_structure, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().no_spaceships();
    for (const uint32_t s : c.taken) world().ship_part(kShipHuman, s);
    gg_set_word(gg::g_spaceshipFlags, 1u << (kShipHuman + 8));
    pump_steps_ = {key()};
    pump_idle_ = 0;
    call_(HumanPlaceSpaceshipPart, VM_FN(HumanPlaceSpaceshipPart), w(kShipHuman), w(0));
    uint32_t placed = 0;
    for (uint32_t i = 0; i < layout.size(); ++i) placed += slot_cell(kShipHuman, i) != 255;
    EXPECT_EQ(placed, c.taken.size() + (c.slot < 0 ? 0 : 1));
    if (c.slot >= 0) {
      EXPECT_EQ(slot_cell(kShipHuman, static_cast<uint32_t>(c.slot)), layout[static_cast<size_t>(c.slot)].subkind);
    }
  }
}

TEST_F(SpaceshipTest, TheHumansFirstPartEndsTheTalksOfNationsAlreadyBuilding) {
  for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_qorContactTurn, n, static_cast<uint16_t>(50 + n));
  gg_set_word(gg::g_spaceshipFlags, 1u << 10 | 1u << 12 | 1u << 8);  // nations 2, 4 and 0 building
  pump_steps_ = {key()};
  call_(HumanPlaceSpaceshipPart, VM_FN(HumanPlaceSpaceshipPart), w(kShipHuman), w(0));
  const std::vector<int16_t> want = {50, 51, 0, 53, 0, 55, 56, 57};
  for (uint16_t n = 0; n < 8; ++n) EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_qorContactTurn, n)), want[n]) << n;
  EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 1u << 10 | 1u << 12 | 1u << 8 | 1u << 9);
  EXPECT_EQ(slot_cell(kShipHuman, 0), 0u);
  // The next part finds the ship begun: no talks end.
  gg_write16(gg::g_qorContactTurn, 2, 40);
  pump_steps_ = {key()};
  call_(HumanPlaceSpaceshipPart, VM_FN(HumanPlaceSpaceshipPart), w(kShipHuman), w(0));
  EXPECT_EQ(gg_read16(gg::g_qorContactTurn, 2), 40u);
}

TEST_F(SpaceshipTest, LaunchesAndTheMenuView) {
  // The computer's launch, its ship unseen: the message, then still a wait for a key.
  gg_write16(gg::g_spaceshipArrivalYear, kShipAi, 1042);
  steps_ = {typed(kReturn)};
  step_ = 0;
  idle_ = 0;
  call_(LaunchSpaceship, VM_FN(LaunchSpaceship), w(kShipAi));
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText), 80), std::string(GameRules::kPluralNames[kShipAi]) + "[147D][1492]1042!!");
  EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 1u << kShipAi);
  EXPECT_EQ(gg_read16(gg::g_spaceshipLaunchYear, kShipAi), 1000u);
  EXPECT_EQ(key_waits_, 1u);
  EXPECT_EQ(opened_ship_screens(), 0u);

  // The human's launch from the button: asked with the success, launched, no second screen.
  world().no_spaceships();
  parts(kShipHuman, {0, 1, 2, 4, 6, 13, 16, 19, 20, 21});
  steps_ = {nullptr, command(101), typed(kReturn)};
  step_ = 0;
  idle_ = 0;
  std::vector<std::string> asked;
  steps_[0] = [&asked](uint16_t d) {
    asked.push_back(read_text(gg_addr(gg::g_messageText), 80));
    click(1)(d);
  };
  show(kShipHuman, 1, {launch_button()});
  EXPECT_EQ(asked, std::vector<std::string>{"[13B6]25" + std::string(GameRules::kSpaceshipLaunchAskTail)});
  EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 1u << kShipHuman);
  EXPECT_EQ(arrival(kShipHuman), 1090);
  EXPECT_EQ(opened_ship_screens(), 1u);
  EXPECT_EQ(key_waits_, 1u) << "the human's launch waits for no key";
  // Answered No: nothing launched.
  gg_set_word(gg::g_spaceshipFlags, 0);
  steps_ = {[](uint16_t d) {
    click(0)(d);
  }, command(101)};
  step_ = 0;
  idle_ = 0;
  show(kShipHuman, 1, {launch_button(), key()});
  EXPECT_EQ(gg_word(gg::g_spaceshipFlags), 0u);

  // The menu: only nations that have begun a ship; nation 0's alone shows nothing.
  gg_set_word(gg::g_spaceshipFlags, 1u << 8);
  steps_ = {};
  seen_.clear();
  call_(ShowSpaceshipOfChosenNation, VM_FN(ShowSpaceshipOfChosenNation));
  EXPECT_TRUE(seen_.empty());
  uint16_t mask = 0;
  std::string menu;
  const auto pick = [&](int32_t j) -> Step {
    return [&, j](uint16_t d) {
      mask = gg_word(gg::g_menuDisabledMask);
      menu = read_text(gg_addr(gg::g_messageText), 300);
      click(j)(d);
    };
  };
  gg_set_word(gg::g_spaceshipFlags, 1u << (kShipHuman + 8) | 1u << (kShipAi + 8));
  const uint32_t screens = opened_ship_screens();
  steps_ = {pick(2), command(101)};
  step_ = 0;
  idle_ = 0;
  call_(ShowSpaceshipOfChosenNation, VM_FN(ShowSpaceshipOfChosenNation));
  EXPECT_EQ(mask, 0x7Fu & ~(1u << 0 | 1u << 2));
  std::string want = "[146D]";
  for (uint16_t n = 1; n < 8; ++n) want += std::string("_") + GameRules::kAdjectives[n];
  EXPECT_EQ(menu, want);
  EXPECT_EQ(opened_ship_screens(), screens) << "the computer's ship, unseen";
  EXPECT_EQ(arrival(kShipAi), 1000) << "yet evaluated";
  steps_ = {pick(0), command(101)};
  step_ = 0;
  idle_ = 0;
  pump_steps_ = {key()};
  call_(ShowSpaceshipOfChosenNation, VM_FN(ShowSpaceshipOfChosenNation));
  EXPECT_EQ(opened_ship_screens(), screens + 1);
  EXPECT_TRUE(pump_steps_.empty());
}

TEST_F(SpaceshipTest, AShipWithPartsAsThePlayerSeesIt) {
  rt16::srand(kRtTestReturn, 99);
  parts(kShipHuman, {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 16, 19, 20, 21, 25, 33, 34, 41, 45});
  std::vector<uint8_t> shot;
  pump_steps_ = {[&shot](uint16_t d) {
    const W16Bitmap& b = w16_gdi_object(static_cast<uint16_t>(vm_read16(vm_far_add(ship_port(), gr_port::kBitmap))))->bitmap;
    shot.assign(b.pixels, b.pixels + b.width * b.height);
    post(d, kWmChar, 'k');
  }};
  open(kShipHuman);
  evaluate(kShipHuman, -1, 1);
  close();
  ASSERT_EQ(shot.size(), 512u * 320u);
  expect_golden_pixels(shot.data(), 512, 320, "ai_spaceship_ship.png");
}

}  // namespace
