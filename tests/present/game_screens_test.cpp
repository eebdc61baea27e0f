// The one list of the game's screens against the probes' hook table: every screen is opened by a
// watched function reported on entry and closed by a call the probes report in the phase its row
// names (the opening call's exit when it names none), so a look that follows a row hears both.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "present/game_screens.h"

namespace {

TEST(GameScreens, EveryScreenOpensAndClosesOnCallsTheProbesReport) {
  std::set<std::string> names;
  for (const GameScreen& s : kGameScreens) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(names.insert(s.name).second) << "a name twice";
    ASSERT_LT(s.opening_hook, kProbeHookCount);
    ASSERT_NE(s.opening_hook, kProbeUnusedHook);
    EXPECT_NE(kProbeHooks[s.opening_hook].flags & 1, 0) << "its opening is not reported";
    if (s.closing_hook == kHookNone) {
      EXPECT_EQ(s.closing_phase, 0);
      EXPECT_NE(kProbeHooks[s.opening_hook].flags & 2, 0) << "the exit that closes it is not reported";
    } else {
      ASSERT_LT(s.closing_hook, kProbeHookCount);
      ASSERT_NE(s.closing_hook, kProbeUnusedHook);
      ASSERT_TRUE(s.closing_phase == 1 || s.closing_phase == 2);
      EXPECT_NE(kProbeHooks[s.closing_hook].flags & s.closing_phase, 0) << "its closing is not reported";
    }
  }
  EXPECT_EQ(names.size(), 91u);
  EXPECT_EQ(game_screen_opening_hook(kGameScreenNone), kHookNone);
  EXPECT_EQ(game_screen_closing_phase(kGameScreenCount), 0);
}

}  // namespace
