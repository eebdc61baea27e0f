// The 68000 city screen following the game's own ProcessCity: the city screen's fixture of the game
// (a human city on grassland), the Amiga edition's city scene fed by the probe as the presentation
// is, and the zoom layer's live world snapshot. Each time the game copies the city screen's port
// the scene gathers; what it gathered is kept as it was then, since the scene forgets it when
// ProcessCity returns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/cities_turn_screen_fixture.h"
#include "host/host_api.h"
#include "m68/m68_fixture.h"
#include "m68/scenes/m68_city.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr uint32_t kWholeCityHappinessSites[5] = {0x1030381A, 0x1030386E, 0x10303AD6, 0x10303DA3, 0x10303EC0};

struct WholeCityGather {
  int32_t drawn;
  std::string heading;
  int32_t box_scale;
  std::vector<std::string> homes;  // of the units on the city's square
  int32_t blocked;
  uint16_t window;           // the city window the scene follows
  int32_t latch, buttons;    // key latch 'A' and the button latch as the scene gathered
};

class WholeM68City : public CityScreenTurnTest {
 protected:
  void SetUp() override {
    CityScreenTurnTest::SetUp();
    saved_zoom_ = zoom_routines;
    zoom_install_routines();
    zoom_routines.reset();
    opened_ = std::make_unique<M68OpenedSource>(kM68EditionAmiga,
                                                m68_edition_with_strings(false, m68_production_strings()));
    ASSERT_NE(opened_->source, nullptr) << opened_->message;
    scene_ = static_cast<M68CityModule*>(host_calloc(sizeof(M68CityModule)));
    ASSERT_EQ(m68_city_init(nullptr, scene_, opened_->source), 1);
    ASSERT_EQ(probe_add_listener(ProbeListener{&WholeM68City::on_window, &WholeM68City::on_call, this}), 0);
    world().put_text(gg::g_cityNames, 0, "Avalon");
  }
  void TearDown() override {
    m68_city_release(scene_);
    host_free(scene_);
    opened_.reset();
    zoom_routines = saved_zoom_;
    CityScreenTurnTest::TearDown();
  }

  static void on_window(void* context, const WindowEvent& e) {
    auto* self = static_cast<WholeM68City*>(context);
    M68CityState& st = self->scene_->state;
    const bool closing = e.kind == kWinEvDestroyed && st.window != 0 && e.handle == st.window;
    m68_city_on_message(self->scene_, &e);
    if (closing) self->sells_at_close.push_back(st.pending_sell);
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WholeM68City*>(context);
    // An event lost, as those dispatched while the reentry flag is held are.
    if (self->lose && self->lose(e)) return;
    m68_city_on_call(self->scene_, &e, nullptr);
    if (e.hook == kHookCopyPortToWindow && e.phase != kVmHookEventEntry &&
        self->scene_->state.generation != self->generation_) {
      if (self->sell_at_gather >= 0) self->scene_->state.pending_sell = self->sell_at_gather;
      const M68CityData& d = self->scene_->scene.data;
      const M68CityState& st = self->scene_->state;
      WholeCityGather g{st.drawn, d.heading, d.box_scale, {}, d.blocked, st.window, st.key_latch[int{'A'}], st.button_latch};
      for (int32_t u = 0; u < d.present_count; ++u) g.homes.push_back(d.present[u].home_name);
      self->gathers.push_back(g);
    }
    self->generation_ = self->scene_->state.generation;
  }

  // ProcessCity(city, 1) run with the scene following; the gathers it made.
  std::vector<WholeCityGather> follow() {
    gathers.clear();
    screen();
    return gathers;
  }

  // The centre square's yield of this kind, always computed since the centre is always worked.
  std::function<bool(const CallEvent&)> centre_yield(uint16_t kind) const {
    return [this, kind](const CallEvent& e) {
      return e.hook == kHookGetSquareYield && e.phase != kVmHookEventEntry && scene_->state.yield_square == 20 &&
             m68_city_arg(&e, 2) == kind;
    };
  }
  // The return of the happiness stage's call (0 to 4).
  static std::function<bool(const CallEvent&)> happiness_stage(uint32_t stage) {
    return [stage](const CallEvent& e) {
      return e.hook == kHookNormalizeCityHappiness && e.phase != kVmHookEventEntry &&
             e.return_address == kWholeCityHappinessSites[stage];
    };
  }

  std::vector<WholeCityGather> gathers;
  std::function<bool(const CallEvent&)> lose;
  int32_t sell_at_gather = -1;         // a sale the player is making, set as the scene gathers
  std::vector<int32_t> sells_at_close;  // the pending sale just after the city window closed
  M68CityState& state() { return scene_->state; }

 private:
  std::unique_ptr<M68OpenedSource> opened_;
  M68CityModule* scene_ = nullptr;
  ZoomRoutines saved_zoom_{};
  int32_t generation_ = 0;
};

// The heading's population: a size-4 city of 100,000, a size-14 one of 1,050,000 and a size-20 one
// of 2,100,000, after the game's own name in capitals.
TEST_F(WholeM68City, TheGameCitysGatherSucceedsWithItsPopulationInTheHeading) {
  for (const auto& [size, heading] : std::vector<std::pair<uint8_t, std::string>>{
           {4, "AVALON (Pop:100,000)"}, {14, "AVALON (Pop:1,050,000)"}, {20, "AVALON (Pop:2,100,000)"}}) {
    SCOPED_TRACE(size);
    city(kHuman, size);
    const std::vector<WholeCityGather> g = follow();
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.back().drawn, 1);
    EXPECT_EQ(g.back().heading, heading);
    EXPECT_EQ(g.back().box_scale, 10);
  }
}

// HAPPY needs the rows of all five happiness stages, which the game passes for every city: with one
// stage's row lost no gather succeeds, with all of them each does; INFO needs none of them.
TEST_F(WholeM68City, HappyGathersOnlyWithAllFiveRowsRecorded) {
  struct Case {
    uint16_t panel;
    int32_t lost_stage;  // -1: none
    int32_t drawn;
  };
  for (const Case& k : {Case{1, -1, 1}, Case{1, 0, 0}, Case{1, 4, 0}, Case{0, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << k.panel << " " << k.lost_stage);
    city(kHuman, 6);
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x0723) gg_set_word(gg::g_cityInfoPanelMode, k.panel);
    };
    lose = k.lost_stage >= 0 ? happiness_stage(static_cast<uint32_t>(k.lost_stage)) : nullptr;
    const std::vector<WholeCityGather> g = follow();
    ASSERT_FALSE(g.empty());
    for (const WholeCityGather& one : g) EXPECT_EQ(one.drawn, k.drawn);
  }
}

// The city's centre, always worked, with one of its three yields never arriving: no gather
// succeeds; with all of them every one does.
TEST_F(WholeM68City, AWorkedSquareMissingOneYieldFailsTheGather) {
  for (const int32_t lost : {-1, 0, 2}) {
    SCOPED_TRACE(lost);
    city(kHuman, 4);
    lose = lost >= 0 ? centre_yield(static_cast<uint16_t>(lost)) : nullptr;
    const std::vector<WholeCityGather> g = follow();
    ASSERT_FALSE(g.empty());
    for (const WholeCityGather& one : g) EXPECT_EQ(one.drawn, lost < 0 ? 1 : 0);
  }
}

// The figures' box scale: 10 for the viewer's own city; for another nation's at difficulty 4, 6
// when the viewer ranks 7 and the year is not negative, 8 in a year before 0.
TEST_F(WholeM68City, TheBoxScaleFollowsTheViewerDifficultyRankAndYear) {
  struct Case {
    uint16_t owner;
    int16_t year;
    int32_t scale;
  };
  for (const Case& k : {Case{kHuman, 100, 10}, Case{kScreenOwner, 0, 6}, Case{kScreenOwner, -1, 8}}) {
    SCOPED_TRACE(testing::Message() << k.owner << " " << k.year);
    city(k.owner, 4);
    gg_set_word(gg::g_difficultyLevel, 4);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(k.year));
    gg_write16(gg::g_qorRank, kHuman, 7);
    const std::vector<WholeCityGather> g = follow();
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.back().drawn, 1);
    EXPECT_EQ(g.back().box_scale, k.scale);
  }
}

// The units on the city's square name their homes: a two-letter name whole, a longer one (three
// letters too) by its first three letters and ".", "NONE" for a unit without a home.
TEST_F(WholeM68City, TheUnitsInTheCityNameTheirHomesShortened) {
  city(kHuman, 4);
  world().city(1, kScreenX + 6, kScreenY, kHuman, 1);
  world().city(2, kScreenX + 6, kScreenY + 3, kHuman, 1);
  world().put_text(gg::g_cityNames, 1, "Ur");
  world().put_text(gg::g_cityNames, 2, "Carthago");
  world().city(3, kScreenX - 6, kScreenY, kHuman, 1);
  world().put_text(gg::g_cityNames, 3, "Ost");
  world().unit(kHuman, 0, 1, kScreenX, kScreenY).set_home_city(1);
  world().unit(kHuman, 1, 1, kScreenX, kScreenY).set_home_city(2);
  world().unit(kHuman, 2, 1, kScreenX, kScreenY).set_home_city(3);
  world().unit(kHuman, 3, 1, kScreenX, kScreenY);
  const std::vector<WholeCityGather> g = follow();
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.back().drawn, 1);
  EXPECT_EQ(g.back().homes, (std::vector<std::string>{"Ur", "Car.", "Ost.", "NONE"}));
}

// What the city builds cannot be finished: a wonder another city has built, an improvement the
// city has, a spaceship part (22 to 24) once the owner's spaceship bit is set, a unit when the
// owner has 127; the same without the reason can.
TEST_F(WholeM68City, ProductionIsBlockedForWhatCannotBeFinished) {
  struct Case {
    int8_t production;
    bool reason;
  };
  for (const Case& k : {Case{-(24 + 3), true}, Case{-(24 + 3), false}, Case{-5, true}, Case{-5, false},
                        Case{-22, true}, Case{-24, true}, Case{-23, false}, Case{1, true}, Case{1, false}}) {
    SCOPED_TRACE(testing::Message() << int(k.production) << " " << k.reason);
    const CityRecord c = city(kHuman, 4);
    c.set_production(static_cast<uint8_t>(k.production));
    c.set_improvements(k.production == -5 && k.reason ? 1u << 4 : 0);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    if (k.production < -24 && k.reason) gg_write16(gg::g_wonderCities, 3, 1);
    gg_set_word(gg::g_spaceshipFlags, k.production < -21 && k.production >= -24 && k.reason ? 1u << kHuman : 0);
    gg_write16(gg::g_qorUnitCount, kHuman, k.production > 0 && k.reason ? 127 : 3);
    const std::vector<WholeCityGather> g = follow();
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.back().drawn, 1);
    EXPECT_EQ(g.back().blocked, k.reason ? 1 : 0);
  }
}

// Entering the game's city keeps the key and button latches of the map; the game closing the city
// window it opened cancels a sale in progress.
TEST_F(WholeM68City, EnteringKeepsTheLatchesAndClosingTheWindowCancelsASale) {
  city(kHuman, 4);
  state().key_latch[int{'A'}] = 1;
  state().button_latch = 2;
  sell_at_gather = 3;
  const std::vector<WholeCityGather> g = follow();
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.front().drawn, 1);
  EXPECT_NE(g.front().window, 0);
  EXPECT_EQ(g.front().latch, 1);
  EXPECT_EQ(g.front().buttons, 2);
  EXPECT_EQ(sells_at_close, std::vector<int32_t>{-1});
}

}  // namespace
