// The map-surface provider's mirror over the game's own map drawing (whole_pmap_follow.h): after
// full, revealing and scrolled redraws of a view with cities and units the mirror equals the game's
// off-screen bitmap and no line is unexplained.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/map/map_window.h"
#include "game/tool_windows_fixture.h"
#include "present/core_events.h"
#include "w16/gdi/w16_font.h"
#include "whole/whole_computer_game.h"
#include "whole/whole_map_fixture.h"
#include "whole/whole_pmap_follow.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/zoom_routines.h"

namespace {

class WholePmapMirror : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();
    ToolWindowTest::SetUp();
    zoom_install_routines();
    whole_map_island(world(), &make_font);
    // Nation 3's dark colour is index 10: its city's square takes the bevel from the game's bitmap.
    gg_write8(gg::g_qorDarkColor, 3, 10);
    view(2, 2);
    ASSERT_EQ(pmap_install(0), 0);
    ASSERT_EQ(pmap_install(1), 0);
    zoom_set_unexplained_log(&PmapFollower::take, &follow_);
    ASSERT_TRUE(follow_.attach(static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapOffscreenPort), 26)))))
        << "the map's bitmap is a map surface";
    ASSERT_GE(probe_add_listener(follow_.listener()), 0);
  }
  void TearDown() override {
    zoom_set_unexplained_log(nullptr, nullptr);
    pmap_counters() = PmapCounters{};
    zoom_sprites_free();
    zoom_routines = ZoomRoutines{};
    ToolWindowTest::TearDown();
  }
  uint32_t differing(std::string* first) const { return follow_.differing(first); }

  PmapFollower follow_;
};

TEST_F(WholePmapMirror, TheMirrorFollowsTheGamesMapDrawingWithNothingUnexplained) {
  struct Step {
    const char* what;
    int32_t mode, scroll;
  };
  for (const Step s : {Step{"a full redraw", 0, 0}, Step{"a revealing redraw", 1, 0}, Step{"a scroll", -1, 1},
                       Step{"a scroll back", -1, -1}}) {
    if (s.mode >= 0) call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(s.mode));
    else call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(s.scroll));
    std::string first;
    EXPECT_EQ(differing(&first), 0u) << s.what << ": " << first;
  }
  EXPECT_GT(pmap_counters().squares, 0u);
  EXPECT_GT(pmap_counters().bevels, 0u) << "nation 3's city";
  EXPECT_EQ(pmap_counters().unexplained, 0u);
  EXPECT_TRUE(follow_.lines_.empty()) << follow_.text();

  // The bevel alone: nation 3's city square (6, 4) at (128, 64) scribbled over on the mirror takes
  // back from the game's bitmap exactly the pixels that hang on colour 10, and only once.
  for (int32_t y = 64; y < 96; ++y) std::memset(follow_.mirror_->pixels + y * follow_.mirror_->pitch + 128, 0xEE, 32);
  pmap_check_bevel(6, 4, 128, 64);
  ASSERT_EQ(pmap_bevel_pending(), 1);
  pmap_apply_bevel();
  EXPECT_EQ(pmap_bevel_pending(), 0);
  std::string first;
  const uint32_t left = differing(&first);
  EXPECT_GT(left, 0u) << "the rest of the square stays";
  EXPECT_LT(left, 1024u) << "the bevel's pixels came back";
  pmap_check_bevel(5, 5, 96, 96);
  EXPECT_EQ(pmap_bevel_pending(), 0) << "nation 1's city has another colour";

  // A copy out of the map's surface takes a pending bevel in first: the square leaves with it.
  for (int32_t y = 64; y < 96; ++y) std::memset(follow_.mirror_->pixels + y * follow_.mirror_->pitch + 128, 0xEE, 32);
  pmap_check_bevel(6, 4, 128, 64);
  ASSERT_EQ(pmap_bevel_pending(), 1);
  DrawRecord copy{};
  copy.kind = kDrawBitBlt;
  copy.bitmap = follow_.bitmap_;
  copy.drawn = W16Rect{0, 0, 1, 1};
  copy.args[2] = copy.args[3] = 1;
  copy.rop_or_colour = 0xCC0020;
  const DosEngineOps* ops = dos_routines.current_ops();
  DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 1, follow_.bitmap_, 1);
  EXPECT_EQ(follow_.recorder_.providers["pmap"].blit(entry, entry, &copy, nullptr), 1);
  EXPECT_EQ(pmap_bevel_pending(), 0);
  EXPECT_EQ(differing(&first), left) << "the same bevel pixels back";
}

}  // namespace

namespace {

using namespace whole_computer_game;

// The same mirror over a game played in the whole program: start-up's observer with its probes, a
// player at the human nation's keys, the mirror attached to the map's bitmap at the first turn and
// held against it between every two turns after.
class WholePmapRoad : public WholeComputerGameTest {
 protected:
  void TearDown() override {
    WholeComputerGameTest::TearDown();
    zoom_set_unexplained_log(nullptr, nullptr);
    pmap_counters() = PmapCounters{};
    zoom_sprites_free();
    road_ = nullptr;
  }
  static void begin() {
    // The run's recorder keeps the drawing and bitmap reports; the engine's part needs them as the
    // controller hands them to its listeners.
    present_routines.emit_draw = core_emit_draw_event;
    present_routines.emit_bitmap = core_emit_bitmap_event;
    if (pmap_install(0) != 0 || pmap_install(1) != 0) g_run.failures.push_back("the provider not installed");
    zoom_set_unexplained_log(&PmapFollower::take, &road_->follow);
    if (probe_add_listener(road_->follow.listener()) < 0) g_run.failures.push_back("the mirror's listener refused");
  }
  static void turn() {
    Road& road = *road_;
    const uint16_t bitmap = static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapOffscreenPort), 26)));
    if (!road.follow.attached()) {
      // The scratch port the blink and the moves save a square in is the engine's second map surface.
      const uint16_t scratch = static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_offscreenPort), 26)));
      if (!road.follow.attach(bitmap) || !road.follow.attach(scratch))
        g_run.failures.push_back("the map's bitmaps are no map surfaces");
      return;
    }
    if (bitmap != road.follow.bitmap_) g_run.failures.push_back("the map's bitmap changed");
    std::string first;
    const uint32_t n = road.follow.differing(&first);
    ++road.checks;
    if (n != 0 && road.first_difference.empty())
      road.first_difference = "turn " + std::to_string(gg_word(gg::g_gameTurn)) + ": " + std::to_string(n) +
                              " pixels, first " + first;
  }
  struct Road {
    PmapFollower follow;
    uint32_t checks = 0;
    std::string first_difference;
  };
  static inline Road* road_ = nullptr;
};

// Moves that reveal land and scroll the view, then turns given up: between every two turns the mirror
// equals the game's bitmap, and nothing the provider met went unexplained.
TEST_F(WholePmapRoad, ThePlayedRoadsMapDrawingLeavesTheMirrorEqualToTheGamesBitmap) {
  Road road;
  road_ = &road;
  g_run.probes = true;
  g_run.player = true;
  g_run.keys = {'6', '6', '3', '6', '6', '2', '4', '4', '7', '8', '9', '6', '6', '6', '3', '3', '2', '1', '4', '4'};
  g_last_turn = 20;
  g_run.on_begin = &WholePmapRoad::begin;
  g_run.on_turn = &WholePmapRoad::turn;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_EQ(g_run.seen.turns, 20u);
  EXPECT_EQ(road.checks, 19u) << "a check between every two turns after the first";
  EXPECT_EQ(road.first_difference, "");
  EXPECT_GT(pmap_counters().squares, 0u);
  EXPECT_GT(pmap_counters().copies, 0u) << "the squares the blink saved, copied back from the second surface";
  EXPECT_EQ(road.follow.replays_, 0u) << "every drawing on the map's surfaces explained";
  EXPECT_EQ(pmap_counters().unexplained, 0u);
  EXPECT_TRUE(road.follow.lines_.empty()) << road.follow.text();
  std::printf("the map mirror's road: %u checks, %u squares, %u copies, %u fills\n", road.checks,
              pmap_counters().squares, pmap_counters().copies, pmap_counters().fills);
}

}  // namespace
