// The mirror checks' game-look run over a game played in the whole program: start-up's observer
// with its probes, the zoom layer's native painters in the checks' slots, a player at the human
// nation's keys, and every map square, tile and redraw the game makes on the way held against what
// the native painters make of it.
#include "present/diag/mirror_checks.h"
#include "support/mirror_lines.h"
#include "whole/whole_computer_game.h"

namespace {

using namespace whole_computer_game;

class WholeMirrorRoad : public WholeComputerGameTest {
 protected:
  MirrorLines report_;
};

// A road fixes the counts: the game's keys of the squares the view and the blink redraw, the tiles
// it renders for the keys new to its cache, and the map view's redraws (one at the start and one
// each time the view is centred on the unit again); the looks met, the player's unit.
TEST_F(WholeMirrorRoad, ThePlayedRoadsMapDrawingMirrorsWithoutAMismatch) {
  struct Road {
    const char* what;
    std::vector<uint16_t> keys;
    uint32_t turns, orders, key_checks, render_checks, settled_checks, keys_met;
  };
  const Road roads[] = {
      {"two moves east, one south-east, then each turn given up", {'6', '6', '3'}, 10, 10, 205, 17, 8, 17},
      {"a unit roaming for twenty turns",
       {'6', '6', '3', '6', '6', '2', '4', '4', '7', '8', '9', '6', '6', '6', '3', '3', '2', '1', '4', '4'},
       20, 45, 470, 27, 3, 27},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    TearDown();
    SetUp();
    report_ = MirrorLines{};
    g_run.probes = true;
    g_run.player = true;
    g_run.keys = road.keys;
    g_last_turn = road.turns;
    ASSERT_EQ(mirror_checks_start(1, &MirrorLines::take, &report_), 0);
    run(1234);
    const MirrorCounts c = mirror_counts();
    mirror_checks_end();
    EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
    for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
    EXPECT_EQ(g_run.seen.turns, road.turns);
    EXPECT_EQ(g_run.orders, road.orders);
    EXPECT_EQ(c.mismatched, 0u) << report_.text();
    EXPECT_EQ(c.kind_checks[kMirrorKey], road.key_checks) << report_.text();
    EXPECT_EQ(c.kind_checks[kMirrorRender], road.render_checks) << report_.text();
    EXPECT_EQ(c.kind_checks[kMirrorSettled], road.settled_checks) << report_.text();
    EXPECT_EQ(c.checks, road.key_checks + road.render_checks + road.settled_checks);
    EXPECT_EQ(c.keys, road.keys_met) << "the distinct keys met";
    ASSERT_FALSE(report_.lines.empty());
    EXPECT_NE(report_.lines.back().find(" units 1 cities 0"), std::string::npos) << report_.lines.back();
  }
}

}  // namespace
