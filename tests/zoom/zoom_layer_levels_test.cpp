// The zoom level's rules and messages, the commands that step it, the layer's geometry at a level,
// its placement and clamp, the following of the active unit with the keep memory, and the
// statistics line as the reset leaves it.
#include <gtest/gtest.h>

#include <string>

#include "host/host_commands.h"
#include "host/host_input.h"
#include "host/host_ring.h"
#include "present/pres_controller.h"
#include "support/zoom_fresh_state.h"
#include "support/zoom_layer_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

constexpr uint16_t kLevelsMap = 0x0200;
constexpr Rect kLevelsClient{80, 40, 560, 456};  // 480 x 416

// A frame view that shows the 640 x 480 screen at factor 1.
ViewMapping levels_frame() {
  // Client, source and output have one size and the factor is 1, so a client coordinate and its
  // frame coordinate are the same number in the tests that use this view unchanged.
  ViewMapping v{};
  v.client_w = v.src_w = v.out_w = 640;
  v.client_h = v.src_h = v.out_h = 480;
  v.aspect_num = v.aspect_den = 1;
  v.factor_x = v.factor_y = 1;
  return v;
}

// The fresh state is a base and not a member, so it is constructed before the game and the
// recorder and destroyed after them.
class ZoomLayerLevels : public ZoomFreshState, public ::testing::Test {
 protected:
  void SetUp() override {
    zoom_reset();
    game.map_window(kLevelsMap, kLevelsClient);
    // Column 10 and row 5 with no pixel offsets put the view at world (320, 160), squares being 32
    // pixels. 15 x 13 squares make 480 x 416, the size of the map window. The expected origins in
    // the tests below rest on these numbers.
    game.set_view(10, 0, 5, 0, 15, 13);
    zoom_map_window_read();
    zoom_view_update();
  }
  void TearDown() override {
    // The controller's state is global; a 1:1 mode left on would refuse the levels below 0 in
    // whatever test runs next.
    pres_ctl.one_to_one = 0;
    pres_ctl.held = 0;
  }
  // Sets the level and lays the layer out as the layout step does, live.
  void lay_out(int32_t level) {
    ASSERT_EQ(zoom_set_level(level, 0, 0, 0, nullptr), 0);
    const ViewMapping f = levels_frame();
    ASSERT_EQ(zoom_layer_setup(&zoom_layer().mapping, level, &f, kLevelsClient), 1);
    // No previous mapping is given, so the placement has no earlier layer to go by.
    zoom_layer_place(&zoom_layer().mapping, nullptr);
    // Setting the level armed the anchor's mode; it is spent here, so that a test starts with no
    // placement outstanding.
    zoom_anchor()->mode = 0;
    // Following a unit does nothing while the layer isn't live, so the tests of following depend
    // on this flag.
    zoom_layer().live = zoom_layer().active = 1;
  }
  void one_to_one(bool on) {
    pres_ctl.one_to_one = on ? 1 : 0;
    pres_ctl.held = on ? 1 : 0;
  }
  ZoomLayerGame game;
  ZoomStepsRecorder recorder;
};

TEST_F(ZoomLayerLevels, RefusalsCarryTheirMessagesAndLeaveTheLevel) {
  const struct {
    int32_t level;
    bool one_to_one;
    const char* message;  // null: taken
  } cases[] = {{3, false, "there is no such zoom level"},
               {-3, false, "there is no such zoom level"},
               {-1, true, "no zoom out beyond normal in 1:1 mode"},
               {-2, true, "no zoom out beyond normal in 1:1 mode"},
               {1, true, nullptr},
               {-1, false, nullptr},
               {-1, false, nullptr}};
  // The cases run on from one another: the level taken by one is the level a later refusal must
  // leave alone. The last two set -1 twice, since setting the present level again is accepted and
  // not refused.
  for (const auto& c : cases) {
    one_to_one(c.one_to_one);
    const int32_t before = zoom_level();
    const char* message = nullptr;
    const int32_t result = zoom_set_level(c.level, 0, 0, 0, &message);
    if (c.message != nullptr) {
      EXPECT_EQ(result, -1) << c.level;
      EXPECT_STREQ(message, c.message) << c.level;
      EXPECT_EQ(zoom_level(), before);
    } else {
      EXPECT_EQ(result, 0) << c.level;
      EXPECT_EQ(zoom_level(), c.level);
    }
  }
  char text[64];
  // The checked and slot forms answer the other way round: 1 for taken and 0 for refused, where
  // zoom_set_level gives 0 and -1.
  EXPECT_EQ(zoom_set_level_checked(3, 0, 0, 0, text, sizeof text), 0);
  EXPECT_STREQ(text, "there is no such zoom level");
  EXPECT_EQ(zoom_set_level_checked(2, 0, 0, 0, text, sizeof text), 1);
  EXPECT_EQ(zoom_set_level_slot(7), 0);
  EXPECT_EQ(zoom_set_level_slot(0), 1);
  EXPECT_EQ(zoom_level(), 0);
}

// Command 3 zooms in, 4 zooms out and 5 goes back to normal. The answer is 0 when the level
// changed and 1 when it didn't. Steps beyond an end are cut and not refused: 5 steps in from 0
// stop at 2, and 9 steps out from 1 stop at -2.
TEST_F(ZoomLayerLevels, CommandsStepClampAndAnswerOneWhenNothingChanges) {
  one_to_one(true);
  EXPECT_EQ(zoom_command(4, 1, 0, 0, 0, nullptr), 1) << "out at 0 under 1:1";
  EXPECT_EQ(zoom_level(), 0);
  one_to_one(false);
  EXPECT_EQ(zoom_command(3, 5, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_level(), 2);
  EXPECT_EQ(zoom_command(3, 1, 0, 0, 0, nullptr), 1) << "already at 2";
  EXPECT_EQ(zoom_command(4, 0, 0, 0, 0, nullptr), 0) << "no steps count as one";
  EXPECT_EQ(zoom_level(), 1);
  EXPECT_EQ(zoom_command(4, 9, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_level(), -2);
  EXPECT_EQ(zoom_command(5, 1, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_level(), 0);
  EXPECT_EQ(zoom_command(9, 1, 0, 0, 0, nullptr), 1) << "an unknown command";
  EXPECT_EQ(zoom_command_slot(3, 1, 0, 0, 0), 0);
  EXPECT_EQ(zoom_level(), 1);
}

TEST_F(ZoomLayerLevels, AWindow150PixelsWideIsTooSmallForLevelTwoNotOne) {
  game.map_window(kLevelsMap, Rect{80, 40, 230, 456});
  zoom_map_window_read();
  // 96 world pixels are needed. 150 window pixels show 75 at level 2, too few, and 100 at level 1.
  EXPECT_EQ(zoom_level_too_small(2), 1);
  EXPECT_EQ(zoom_level_too_small(1), 0);
  // The question is about the next level in, not the present one: from 0 that is level 1, which
  // fits. At level 1 the next is 2, which doesn't, and at -2 the next is -1.
  EXPECT_EQ(zoom_in_blocked(), 0);
  const char* message = nullptr;
  EXPECT_EQ(zoom_set_level(2, 0, 0, 0, &message), -1);
  EXPECT_STREQ(message, "map window too small");
  // One, though the width was asked about several times before: only the refused change is
  // counted, not the questions.
  EXPECT_EQ(zoom_level_counters()->too_small, 1u);
  ASSERT_EQ(zoom_set_level(1, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_in_blocked(), 1);
  ASSERT_EQ(zoom_set_level(-2, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_in_blocked(), 0);
  game.map_window(kLevelsMap, Rect{80, 40, 560, 456});
  zoom_map_window_read();
  ASSERT_EQ(zoom_set_level(2, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(zoom_in_blocked(), 1) << "level 2 is the last";

  // With a frame view the layer's own size in world pixels decides, rounded up: at factor 1, 143
  // pixels show ceil(95.3) = 96 world pixels at level 1 (enough), 142 show 95.
  game.map_window(kLevelsMap, Rect{80, 40, 223, 456});
  zoom_map_window_read();
  EXPECT_EQ(zoom_level_too_small(1), 1) << "without a frame view: 143 x 2 < 96 x 3";
  // From here the rounded size decides in place of the plain comparison, and the same 143 pixels
  // become enough.
  recorder.frame_view = levels_frame();
  recorder.frame_view_set = 1;
  EXPECT_EQ(zoom_level_too_small(1), 0);
  game.map_window(kLevelsMap, Rect{80, 40, 222, 456});
  zoom_map_window_read();
  EXPECT_EQ(zoom_level_too_small(1), 1);
}

TEST_F(ZoomLayerLevels, TheHostsMenuGreysZoomInWhenBlockedAndZoomOutAtMinusTwo) {
  // The routines are a global table through which the host reaches the zoom code. It is kept and
  // put back so that later tests find it as it was.
  const ZoomRoutines saved = zoom_routines;
  zoom_install_routines();
  const struct {
    int32_t level, in_greyed, out_greyed;
  } cases[] = {{0, 0, 0}, {2, 1, 0}, {1, 0, 0}, {-2, 0, 1}, {-1, 0, 0}};
  // Each end of the range greys only its own direction. Level 1 leaves both open here because the
  // window is 480 wide; the narrow window further down changes that.
  for (const auto& c : cases) {
    ASSERT_EQ(zoom_routines.set_level(c.level), 1) << c.level;
    const HostMenuState s = host_system_menu_state();
    EXPECT_EQ(s.zoom_in_greyed, c.in_greyed) << c.level;
    EXPECT_EQ(s.zoom_out_greyed, c.out_greyed) << c.level;
    EXPECT_EQ(s.normal_zoom_checked, c.level == 0 ? 1 : 0);
  }
  game.map_window(kLevelsMap, Rect{80, 40, 230, 456});
  zoom_map_window_read();
  ASSERT_EQ(zoom_routines.set_level(0), 1);
  EXPECT_EQ(host_system_menu_state().zoom_in_greyed, 0) << "150 pixels take level 1";
  ASSERT_EQ(zoom_routines.set_level(1), 1);
  EXPECT_EQ(host_system_menu_state().zoom_in_greyed, 1) << "but not 2";
  zoom_routines = saved;
}

TEST_F(ZoomLayerLevels, TheWheelsBatchesStepTheLevelByTheirSteps) {
  const ZoomRoutines saved = zoom_routines;
  zoom_install_routines();
  const struct {
    int32_t action, steps, level;
  } cases[] = {{kHostActionZoomIn, 1, 1}, {kHostActionZoomIn, 5, 2}, {kHostActionZoomOut, 3, -1},
               {kHostActionZoomOut, 0, -2}, {kHostActionZoomNormal, 1, 0}};
  // The level carries over from case to case: 0 + 1 is 1, 1 + 5 is cut to 2, 2 - 3 is -1, a batch
  // of no steps still counts as one and gives -2, and the normal action goes to 0.
  for (const auto& c : cases) {
    InputBatch b{};
    b.action = c.action;
    b.steps = c.steps;
    host_deliver_input(&b);
    EXPECT_EQ(zoom_level(), c.level) << c.action << " x" << c.steps;
  }
  zoom_routines = saved;
}

TEST_F(ZoomLayerLevels, SetupGivesTheLayerRectangleAndWorldPixelsPerClientPixel) {
  ZoomLayerMapping m{};
  ViewMapping f = levels_frame();
  f.factor_x = f.factor_y = 2;
  f.out_w = 1280;
  f.out_h = 960;
  f.out_x = 10;
  ASSERT_EQ(zoom_layer_setup(&m, 1, &f, kLevelsClient), 1);
  // The output's offset comes after the scaling: 10 + 80 x 2 = 170 on the left and 10 + 560 x 2 =
  // 1130 on the right.
  EXPECT_EQ(m.left, 170);
  EXPECT_EQ(m.right, 1130);
  EXPECT_EQ(m.top, 80);
  // The ratio joins two scales, 2/3 for the level and 640/1280 for the frame. 1280/3840 is a third
  // of a world pixel per client pixel, so the 960 pixels of the layer show 320. It is kept as a
  // fraction, unreduced, so no rounding enters before the division.
  EXPECT_EQ(m.x_num, 2 * 640);
  EXPECT_EQ(m.x_den, 3 * 1280);
  EXPECT_EQ(m.view_w, 320);
  EXPECT_EQ(m.view_h, 278) << "ceil(832 x 960 / 2880)";
  EXPECT_EQ(m.smooth, 0);
  // Level 0 has no layer and a rectangle without width has nothing to show; both are answered with
  // 0.
  EXPECT_EQ(zoom_layer_setup(&m, 0, &f, kLevelsClient), 0);
  EXPECT_EQ(zoom_layer_setup(&m, 1, &f, Rect{5, 5, 5, 9}), 0);

  // Fit: edges rounded up, the far edges down with the sharp filter.
  f = levels_frame();
  // In fit mode the scale is 1000/640 = 1.5625 and edges fall between pixels: client x 1 lies at
  // 1.56 and x 3 at 4.69. The sharp filter changes only how the far edge is rounded, to 4 instead
  // of 5.
  f.fit = 1;
  f.factor_x = f.factor_y = 0;
  f.out_w = 1000;
  f.out_h = 750;
  f.sharp = 1;
  ASSERT_EQ(zoom_layer_setup(&m, -1, &f, Rect{1, 1, 3, 3}), 1);
  EXPECT_EQ(m.left, 2) << "ceil(1000 / 640)";
  EXPECT_EQ(m.right, 4) << "floor(3000 / 640)";
  EXPECT_EQ(m.smooth, 1);
  f.sharp = 0;
  ASSERT_EQ(zoom_layer_setup(&m, -1, &f, Rect{1, 1, 3, 3}), 1);
  EXPECT_EQ(m.right, 5) << "ceil(3000 / 640)";
}

TEST_F(ZoomLayerLevels, ClampKeepsTheLayerInsideTheViewOrTheWorld) {
  // The view at (320, 160), 480 x 416.
  const struct {
    int32_t level, w, h, ox, oy, want_x, want_y;
  } cases[] = {
      {1, 320, 278, 0, 0, 320, 160},        // inside the view
      {1, 320, 278, 900, 900, 480, 298},    // at most view + size - layer
      {1, 600, 500, 500, 500, 320, 160},    // larger than the view: its origin
      {-1, 640, 556, 300, 101, 300, 100},   // odd y: the even neighbour below stays in range
      {-1, 640, 556, 241, 300, 240, 160},   // odd x down to 240
      {-1, 641, 556, 159, 159, 160, 158},   // lo x 159 is odd: x goes up to 160
      {-2, 960, 1800, 0, 0, 0, -100},       // over 1600 high: centred on the world
      {-2, 960, 832, 300, -50, 300, 0},     // kept inside the world
  };
  // Above level 0 the layer must lie inside the view; below 0 it is the larger one and must
  // contain the view. A layer 640 wide over the view's x 320..800 may thus start at 160..320.
  // Level -1 also needs even origins, and the step to an even number must not leave that range.
  for (const auto& c : cases) {
    ZoomLayerMapping m{};
    m.level = c.level;
    m.view_w = c.w;
    m.view_h = c.h;
    m.origin_x = c.ox;
    m.origin_y = c.oy;
    zoom_layer_clamp(&m);
    EXPECT_EQ(m.origin_x, c.want_x) << c.level << " " << c.ox << "," << c.oy;
    EXPECT_EQ(m.origin_y, c.want_y) << c.level << " " << c.ox << "," << c.oy;
    // The clamp notes the view origin it worked with, whatever place it gave the layer.
    EXPECT_EQ(m.followed_x, 320);
    EXPECT_EQ(m.followed_y, 160);
  }
  // A view above the world's top: the layer may start above it too.
  game.set_view(10, 0, -2, 0, 15, 13);
  zoom_view_update();
  ZoomLayerMapping m{};
  m.level = -2;
  m.view_w = 960;
  m.view_h = 832;
  // The view now spans y -64..352. Containing it with 832 rows allows origins -480..-64, while
  // staying inside the 1600 rows of the world allows 0..768; the two ranges share nothing.
  m.origin_y = 500;
  zoom_layer_clamp(&m);
  EXPECT_EQ(m.origin_y, -64) << "the empty range leaves the view's own negative top";
}

TEST_F(ZoomLayerLevels, AnAnchoredZoomKeepsTheWorldPointUnderThePointer) {
  lay_out(-1);
  recorder.calls.clear();
  // The layer maps client pixels to world pixels; the recorder's renderer answers the old mapping.
  zoom_steps().point_to_world = [](int32_t x, int32_t y, int64_t* wx, int64_t* wy) {
    // The lambda captures nothing, so it fits the plain function pointer. It reads the global
    // mapping at each call, which lets the same function answer for the old level and, later, for
    // the new one.
    const ZoomLayerMapping& m = zoom_layer().mapping;
    *wx = m.origin_x + zoom_div_floor(int64_t(x - m.left) * m.x_num, m.x_den);
    *wy = m.origin_y + zoom_div_floor(int64_t(y - m.top) * m.y_num, m.y_den);
    return 1;
  };
  int64_t want_x = 0, want_y = 0;
  // Asked before the level changes, while the old mapping still stands. The pointer is 253 pixels
  // right of the layer's edge: 337 world pixels at level -1 but 126 at level 2, so the origin has
  // to move to keep the point in place.
  zoom_steps().point_to_world(333, 222, &want_x, &want_y);
  ASSERT_EQ(zoom_set_level(2, 1, 333, 222, nullptr), 0);
  // Mode 2 is a change that holds a point and mode 1 is one that doesn't.
  EXPECT_EQ(zoom_anchor()->mode, 2);
  const ViewMapping f = levels_frame();
  // A copy, because the setup below writes over the very mapping that the placement needs as the
  // previous one.
  ZoomLayerMapping previous = zoom_layer().mapping;
  ASSERT_EQ(zoom_layer_setup(&zoom_layer().mapping, 2, &f, kLevelsClient), 1);
  zoom_layer_place(&zoom_layer().mapping, &previous);
  int64_t got_x = 0, got_y = 0;
  zoom_steps().point_to_world(333, 222, &got_x, &got_y);
  EXPECT_EQ(got_x, want_x);
  EXPECT_EQ(got_y, want_y);
  ASSERT_EQ(zoom_set_level(1, 0, 333, 222, nullptr), 0);
  EXPECT_EQ(zoom_anchor()->mode, 1) << "without the anchor";
}

TEST_F(ZoomLayerLevels, TheKeepMemoryHoldsASameTurnFollowAndLapsesNextTurn) {
  lay_out(2);
  // The memory goes by the turn number, so the test sets it itself: 7 for both follows that belong
  // together and 8 for the one that must move again.
  zoom_world_stats().turns = 7;
  ASSERT_EQ(zoom_layer_centre_on_square_keep(20, 20), 1);
  const int32_t kept_x = zoom_layer().mapping.origin_x, kept_y = zoom_layer().mapping.origin_y;
  // Squares 10 and 20 span world x 320..672 together, and the layer at level 2 shows only 240
  // pixels, so following one always moves the layer away from the other.
  zoom_follow_unit(10, 5);  // another square: remembered, and the keep disarmed
  EXPECT_NE(zoom_layer().mapping.origin_x, kept_x);
  ASSERT_EQ(zoom_layer_centre_on_square_keep(20, 20), 1);
  zoom_follow_unit(10, 5);
  const int32_t x = zoom_layer().mapping.origin_x, y = zoom_layer().mapping.origin_y;
  EXPECT_EQ(x, kept_x) << "the same square blinking again in the same turn leaves the player's view";
  EXPECT_EQ(y, kept_y);
  zoom_world_stats().turns = 8;
  zoom_follow_unit(10, 5);
  EXPECT_NE(zoom_layer().mapping.origin_x, x) << "the next turn follows";
  EXPECT_GE(zoom_level_counters()->follow, 2u);
  EXPECT_FALSE(recorder.redraws.empty());
  EXPECT_EQ(recorder.redraws.back(), 0);
}

TEST_F(ZoomLayerLevels, FollowingKeepsAMarginAndWrapsToTheNearSide) {
  game.set_view(0, 0, 10, 0, 15, 13);  // view x 0..480
  zoom_view_update();
  lay_out(1);
  ZoomLayerMapping& m = zoom_layer().mapping;
  // The layer can't leave the view, so put the view's centre near 0 by its wrap rule and follow a
  // unit at column 79: 32 x 79 + 16 = 2544 lies near x -16.
  EXPECT_EQ(zoom_wrap_near_view(2544), -16);
  EXPECT_EQ(zoom_wrap_near_view(-2000), 560);
  EXPECT_EQ(zoom_wrap_near_view(240 + 1279), 1519);
  // The range is half open: 1279 right of the centre stays, while exactly half the world, 1280,
  // goes to the left side.
  EXPECT_EQ(zoom_wrap_near_view(240 + 1280), 240 - 1280);
  m.origin_x = 100;
  zoom_follow_unit(79, 12);
  EXPECT_EQ(m.origin_x, 0) << "c - 48 = -64, clamped to the view's left";
  EXPECT_EQ(m.origin_y, 32 * 11) << "the row above 12";
  zoom_follow_unit(5, 20);
  EXPECT_EQ(m.origin_x, 0) << "square 5 is in view with its margin";
  // Downwards the margin works from the square's centre: 656 + 48 - 278 = 426, and the row below
  // square 20 is still in the layer. The view allows origins up to 736 - 278 = 458, so the clamp
  // doesn't act.
  EXPECT_EQ(m.origin_y, 32 * 20 - m.view_h + 64);
  m.origin_x = 0;
  zoom_follow_unit(13, 14);
  // 432 + 48 - 320 = 160, which is also the last origin the view allows.
  EXPECT_EQ(m.origin_x, 32 * 13 + 16 - m.view_w + 48);

  // One square of margin on the left too, inside the view's range.
  game.set_view(10, 0, 10, 0, 15, 13);  // view x 320..800: the origin may lie in 320..480
  zoom_view_update();
  m.origin_x = 480;
  zoom_follow_unit(14, 14);
  // 464 - 48 = 416 lies within 320..480, so here the margin itself shows and not the clamp, as it
  // did at column 79.
  EXPECT_EQ(m.origin_x, 32 * 14 + 16 - 48);
  game.set_view(0, 0, 10, 0, 15, 13);
  zoom_view_update();

  // A unit outside is centred on; one inside is not.
  m.origin_x = 0;
  m.origin_y = 320;
  // From origin (0, 320) the layer shows x 0..320. Square 3 is inside; square 12 starts at 384 and
  // is outside, so only the second call moves the layer and is counted.
  EXPECT_EQ(zoom_follow_square(3, 12), 0);
  EXPECT_EQ(zoom_follow_square(12, 18), 1);
  EXPECT_EQ(zoom_level_counters()->centre_unit, 1u);

  // Nothing while the layer is not live.
  zoom_layer().live = 0;
  m.origin_x = 0;
  // The same unit moved the layer to 160 earlier in this test, so an origin still at 0 is due to
  // the flag.
  zoom_follow_unit(13, 14);
  EXPECT_EQ(m.origin_x, 0);
}

TEST_F(ZoomLayerLevels, TheFollowQueueWaitsForTheSourceAndDropsTheOldestPast16) {
  game.set_view(0, 0, 0, 0, 15, 13);
  zoom_view_update();
  lay_out(1);
  const int32_t start_x = zoom_layer().mapping.origin_x, start_y = zoom_layer().mapping.origin_y;
  // 18 requests for a queue of 16. The two dropped first are the ones for column 40, far outside
  // the view, and the order of the rest matters: each follow starts from where the one before it
  // left the layer.
  const int32_t squares[18] = {40, 40, 14, 0, 13, 1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7, 0};
  recorder.source_ready = 0;
  for (const int32_t s : squares) zoom_follow_request(1, s, s % 12);
  EXPECT_EQ(zoom_level_counters()->follow_dropped, 2u);
  zoom_follow_flush();
  EXPECT_EQ(zoom_layer().mapping.origin_x, start_x) << "the source is not ready";
  recorder.source_ready = 1;
  zoom_follow_flush();
  const int32_t queued_x = zoom_layer().mapping.origin_x, queued_y = zoom_layer().mapping.origin_y;
  // The same 16 survivors run at once give the same place.
  zoom_layer().mapping.origin_x = start_x;
  zoom_layer().mapping.origin_y = start_y;
  zoom_follow_unit(0, 0);  // forget the last followed square
  // Put back a second time, since the follow just above may have moved the layer.
  zoom_layer().mapping.origin_x = start_x;
  zoom_layer().mapping.origin_y = start_y;
  // The source is ready now, so each request acts at once and no flush is needed.
  for (int32_t i = 2; i < 18; ++i) zoom_follow_request(1, squares[i], squares[i] % 12);
  EXPECT_EQ(zoom_layer().mapping.origin_x, queued_x);
  EXPECT_EQ(zoom_layer().mapping.origin_y, queued_y);
  EXPECT_NE(queued_x, start_x);
}

TEST_F(ZoomLayerLevels, DivisionRoundsTowardsEitherInfinityForAnySigns) {
  // C++ division cuts towards zero, so -7 / 2 gives -3 and the floor needs a correction to -4, but
  // only when the signs differ and a remainder is left: -6 / 3 must stay -2.
  const struct {
    int64_t a, b, floor, ceil;
  } cases[] = {{7, 2, 3, 4}, {-7, 2, -4, -3}, {7, -2, -4, -3}, {-7, -2, 3, 4}, {6, 3, 2, 2}, {-6, 3, -2, -2}, {0, 5, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(zoom_div_floor(c.a, c.b), c.floor) << c.a << "/" << c.b;
    EXPECT_EQ(zoom_div_ceil(c.a, c.b), c.ceil) << c.a << "/" << c.b;
  }
}

TEST_F(ZoomLayerLevels, StatisticsLineAfterTheReset) {
  // SetUp has reset once already, but it then read the map window and the view. The expected line
  // has zeros for both, so the state is reset again.
  zoom_reset();
  // The level is written with 2 added, which keeps -2..2 from being negative; the 2 here is level
  // 0. The text is compared whole, so the order and spacing of its items count as well.
  const std::string golden =
      "pmap level_plus2 2 active 0 rgn_overflow 0 size_wait 0 no_view 0 port_size 0 bad_read 0 too_small 0 "
      "renders 0 render_px 0 follow 0 ring_press 0 ring_refused 0 map_no_memory 0 snaps 0 snap_us 0 turns 0 "
      "sight_turn_max 0 snap_turn_max 0 snap_turn_max_us 0 world_updates 0 world_squares 0 world_res 0 "
      "world_us 0 world_max_us 0 map 0 0 0 0 view 0 0 0 0 layer 0 0 0 0 origin 0 0 live 0 drawn_dos 0 "
      "dos_frame 0 dos_wait 0 layout_wait 0 dos_port_size 0 dos_fills 0 dos_reconverts 0 world_dos_updates 0 "
      "world_dos_squares 0 world_dos_us 0 drawn_snes 0 snes_wait 0 snes_reconverts 0 smrect 0 0 0 0 "
      "smrect_patches 0 smrect_frames 0 smrect_unknown 0 smrect_no_screen 0 smrect_ink 0 smrect_hidden 0 "
      "smframe 0 0 0 0 smimage 0 0 0 centre_view 0 centre_unit 0";
  EXPECT_EQ(std::string(zoom_stats_line()), golden);
  EXPECT_EQ(zoom_follow_state()->last_active_unit, -1);
  EXPECT_EQ(zoom_layer().forced_art, -1);
  EXPECT_EQ(zoom_installed(), 1);

  // Signed items carry their minus sign; the map and view follow the records.
  zoom_map_window_read();
  // The second and fourth numbers are pixel offsets added to the square's position, so column 0
  // with -5 gives x -5. Negative values are chosen to show the signs in the line.
  game.set_view(0, -5, 0, -7, 15, 13);
  zoom_view_update();
  const std::string line = zoom_stats_line();
  EXPECT_NE(line.find(" map 80 40 480 416 view -5 -7 480 416 layer 0 0 0 0 origin 0 0 "), std::string::npos) << line;
  EXPECT_EQ(recorder.calls.back(), "pmap_install") << "the reset installs the map surface provider last";
}

}  // namespace
