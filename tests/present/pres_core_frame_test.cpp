// The core frame: what every presentation is told, how the windows picture follows the game's
// screen, when the frame is composed and shown at once and when the advance shows it, and the
// exact change tracking while a hold is in force.
#include <gtest/gtest.h>

#include <string>

#include "diag_support.h"
#include "present/diag/present_trace.h"
#include "pres_fixture.h"

namespace {

// Runs the core frame on a faked host and reads the results back from the fakes' log, the recorded
// presents and the fields of pres_ctl and pres_hold. The usual path is to paint the game screen,
// call core_frame with a damage rectangle and compare what was invalidated, composed or presented.
// Logs add up across calls, so tests clear the recorded presents after host_frame where its own
// output would count.
class PresCoreFrame : public PresFixture {};

TEST_F(PresCoreFrame, EveryPresentationIsToldInKindOrderButOnlyDamagedFramesCount) {
  register_fakes({3, 1, 4, 2});
  FakeZoom zoom;
  DiagFile file;
  ASSERT_EQ(present_trace_open(file.open(0)), 0);

  core_frame(Rect{0, 0, 0, 0});
  // Registered as 3, 1, 4, 2 but told in ascending order, even though the damage is empty.
  EXPECT_EQ(fake_log().invalidated, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(zoom.frames, 1u);
  EXPECT_EQ(pres_ctl.core_frames, 0u);
  present_trace_close();
  EXPECT_EQ(file.bytes().find("\nF "), std::string::npos) << "no frame line for an empty damage";

  core_frame(Rect{0, 0, 8, 8});
  // The log was not cleared, so this is four entries from the empty frame plus four from this one.
  EXPECT_EQ(fake_log().invalidated.size(), 8u);
  EXPECT_EQ(pres_ctl.core_frames, 1u);
}

TEST_F(PresCoreFrame, ALargerFrameResizesTheWindowsPictureAndConvertsItWhole) {
  host_frame(1280, 960);
  presents_.presents.clear();
  std::vector<uint8_t> big(800 * 600, 5);
  // The last pixel lies far outside the 1 x 1 damage, so a conversion limited to the damage would
  // miss it.
  big[599 * 800 + 799] = 6;
  const Rect tiny{0, 0, 1, 1};
  pres_core_frame(big.data(), 800, 600, palette_.data(), &tiny);

  const Surface& s = pres_ctl.windows_surface;
  ASSERT_EQ(s.width, 800);
  ASSERT_EQ(s.height, 600);
  // Both colours fit red i, green 255 - i, blue 7 * i: index 5 gives 5, 250, 35.
  const uint32_t five = 0x05FA23, six = 0x06F92A;
  EXPECT_EQ(s.pixels[0], five);
  EXPECT_EQ(s.pixels[400 * 800 + 400], five) << "converted whatever the damage said";
  EXPECT_EQ(s.pixels[599 * 800 + 799], six);
  // The layout changed with the size: the whole client is composed and shown.
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 1280, 960}));
  EXPECT_EQ(presents_.presents[0].reason, kPresentCoreFrame);
  EXPECT_EQ(presents_.presents[0].width, 800);
}

TEST_F(PresCoreFrame, APresentationThatDoesNotFollowFramesIsShownByTheAdvance) {
  register_fakes({2});
  pres_ctl.active_kind = kKindAmiga;
  fake_log().follows = 0;
  host_frame(1280, 960);
  presents_.presents.clear();

  paint(Rect{10, 20, 30, 25}, 9);
  core_frame(Rect{10, 20, 30, 25});
  EXPECT_EQ(fake_log().invalidated, (std::vector<int32_t>{2}));
  EXPECT_TRUE(presents_.presents.empty()) << "nothing composed at the frame";

  pres_advance(100000);
  ASSERT_EQ(presents_.presents.size(), 1u);
  // The client is twice 640 x 480, so each edge of the damage doubles: 10, 20, 30, 25 becomes 20,
  // 40, 60, 50.
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{20, 40, 60, 50}));
  EXPECT_EQ(presents_.presents[0].reason, kPresentAdvance);
}

TEST_F(PresCoreFrame, AHoldKeepsTheWindowAndTracksTheExactChange) {
  host_frame(1280, 960);
  core_frame(Rect{0, 0, 640, 480});
  const std::vector<uint32_t> before = host_;
  presents_.presents.clear();

  pres_ctl.own_clock = 1;
  pres_ctl.held = 1;
  pres_hold_event("hold-game");
  ASSERT_EQ(pres_hold_active(), 1);
  paint(Rect{0, 0, 640, 480}, 1);
  core_frame(Rect{0, 0, 640, 480});
  EXPECT_TRUE(rect_is(pres_ctl.core_change, Rect{0, 0, 640, 480})) << "the first copy counts whole";
  EXPECT_EQ(host_, before) << "nothing painted during a hold";
  ASSERT_EQ(presents_.presents.size(), 1u);
  // A held frame is still reported as a present, but with an empty rectangle.
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 0, 0}));
  EXPECT_EQ(pres_hold.shown, 1);

  // A whole-screen damage of which two row spans really changed.
  paint(Rect{10, 5, 21, 6}, 2);
  paint(Rect{3, 7, 4, 8}, 3);
  screen_[7 * 640 + 600] = 3;
  core_frame(Rect{0, 0, 640, 480});
  // One box around all changes, with exclusive ends: x from 3 to 600 + 1, y from row 5 to 7 + 1.
  EXPECT_TRUE(rect_is(pres_ctl.core_change, Rect{3, 5, 601, 8}));
  EXPECT_EQ(pres_hold.shown, 2);
  EXPECT_EQ(host_, before);

  core_frame(Rect{0, 0, 640, 480});
  // The damage is still the whole screen; the comparison is with the previous held frame, which
  // had the same pixels.
  EXPECT_TRUE(rect_is(pres_ctl.core_change, Rect{0, 0, 0, 0})) << "nothing changed since";

  pres_hold_end(0, "hold-end");
  core_frame(Rect{0, 0, 640, 480});
  EXPECT_EQ(pres_ctl.core_shadow, nullptr) << "the copy is kept only while holding";
}

}  // namespace
