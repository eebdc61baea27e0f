// The mirror checks' game-look run over a game played in the whole program: start-up's observer
// with its probes, the zoom layer's native painters in the checks' slots, a player at the human
// nation's keys for ten turns (two moves east and one south-east, then each unit's turn given up),
// and every map square, tile and redraw the game makes on the way held against what the native
// painters make of it.
#include "present/diag/mirror_checks.h"
#include "support/mirror_lines.h"
#include "whole/whole_computer_game.h"

namespace {

using namespace whole_computer_game;

class WholeMirrorRoad : public WholeComputerGameTest {
 protected:
  MirrorLines report_;
};

// The road fixes the counts: the game's keys of the squares the view and the blink redraw, the
// tiles it renders for the keys new to its cache, and the map view's redraws, one at the start and
// one for each turn the view is centred on the unit again.
TEST_F(WholeMirrorRoad, ThePlayedRoadsMapDrawingMirrorsWithoutAMismatch) {
  g_run.probes = true;
  g_run.player = true;
  g_run.keys = {'6', '6', '3'};
  g_last_turn = 10;
  ASSERT_EQ(mirror_checks_start(1, &MirrorLines::take, &report_), 0);
  run(1234);
  const MirrorCounts c = mirror_counts();
  mirror_checks_end();
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_EQ(g_run.seen.turns, 10u);
  EXPECT_EQ(g_run.orders, 10u) << "an order a turn";
  EXPECT_EQ(c.mismatched, 0u) << report_.text();
  EXPECT_EQ(c.kind_checks[kMirrorKey], 205u) << report_.text();
  EXPECT_EQ(c.kind_checks[kMirrorRender], 17u) << report_.text();
  EXPECT_EQ(c.kind_checks[kMirrorSettled], 8u) << report_.text();
  EXPECT_EQ(c.checks, 230u);
  EXPECT_EQ(c.keys, 17u) << "the distinct keys met";
  ASSERT_FALSE(report_.lines.empty());
  EXPECT_NE(report_.lines.back().find(" units 1 cities 0"), std::string::npos) << report_.lines.back();
}

}  // namespace
