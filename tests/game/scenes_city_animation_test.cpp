// The three animations over an open city view, on the w16 clock: frame counts and pacing, input,
// the pictures the nations' advances choose, the figures' ranges and the strips kept inside the port.
#include <algorithm>

#include "scenes_city_view_test.h"

namespace {

enum class Kind { kCelebration, kDisorder, kCapture };

class CityAnimationTest : public CityViewTest {
 protected:
  void play(Kind k, uint16_t nation = 2) {
    show(-2);
    forget();
    if (k == Kind::kCelebration) call_(PlayCelebrationAnimation, VM_FN(PlayCelebrationAnimation));
    if (k == Kind::kDisorder) call_(PlayCivilDisorderAnimation, VM_FN(PlayCivilDisorderAnimation));
    if (k == Kind::kCapture) call_(PlayCityCaptureAnimation, VM_FN(PlayCityCaptureAnimation), w(nation));
  }
  std::vector<Copy> work_copies() const {
    std::vector<Copy> out;
    for (const Copy& c : copies_)
      if (c.port != gg_addr(gg::g_cityViewPort)) out.push_back(c);
    return out;
  }
};

struct Pace {
  const char* what;
  Kind kind;
  size_t frames, copies;
  ViewRect first, last;  // the first and last strips copied from the work port
};

// Strips: the celebration's begins past the port (left 664) and is empty until frame 20; the
// disorder's starts at left -84, clipped to 0, and leaves the port after frame 74.
TEST_F(CityAnimationTest, FramesArePacedSixTicksApartInStripsKeptInsideThePort) {
  const Pace cases[] = {
      {"celebration", Kind::kCelebration, 98, 78, {504, 180, 512, 320}, {0, 180, 188, 320}},
      {"disorder", Kind::kDisorder, 94, 75, {0, 180, 216, 320}, {508, 180, 512, 320}},
      {"capture", Kind::kCapture, 142, 142, {0, 180, 512, 320}, {0, 180, 512, 320}},
  };
  for (const Pace& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.kind);
    ASSERT_EQ(key_tests_.size(), c.frames);
    const uint32_t start = ticks(key_tests_[0]);
    for (size_t n = 1; n < key_tests_.size(); ++n) {
      EXPECT_GE(ticks(key_tests_[n]), start + 6 * n - 1) << n;
      EXPECT_LE(ticks(key_tests_[n]), start + 6 * n + 3) << n << ": paced from the start, lateness does not add up";
    }
    const std::vector<Copy> strips = work_copies();
    ASSERT_EQ(strips.size(), c.copies);
    for (const Copy& s : strips) {
      EXPECT_GE(s.left, 0);
      EXPECT_LT(s.left, s.right);
      EXPECT_LE(s.right, 512);
    }
    auto rect = [](const Copy& s) { return std::vector<int32_t>{s.left, s.top, s.right, s.bottom}; };
    EXPECT_EQ(rect(strips.front()), (std::vector<int32_t>{c.first.left, c.first.top, c.first.right, c.first.bottom}));
    EXPECT_EQ(rect(strips.back()), (std::vector<int32_t>{c.last.left, c.last.top, c.last.right, c.last.bottom}));
    EXPECT_EQ(gg_read32(gg::g_cityViewDialog), 0u) << "the animation closes the view";
  }
}

// A slow machine shows the frames after a stall late, one after another, and skips none.
TEST_F(CityAnimationTest, AStalledFrameMakesTheNextOnesLateNotFewer) {
  show(-2);
  forget();
  stall_at_ = 3;
  call_(PlayCivilDisorderAnimation, VM_FN(PlayCivilDisorderAnimation));
  stall_at_ = -1;
  ASSERT_EQ(key_tests_.size(), 94u);
  const uint32_t start = ticks(key_tests_[0]);
  EXPECT_GE(ticks(key_tests_[4]), ticks(key_tests_[3]) + 60) << "the stall of a second";
  EXPECT_LE(ticks(key_tests_[5]), ticks(key_tests_[4]) + 1) << "the late frames follow at once";
  for (size_t n = 1; n < key_tests_.size(); ++n) EXPECT_GE(ticks(key_tests_[n]), start + 6 * n - 1) << n;
}

TEST_F(CityAnimationTest, AKeyInTheFirstFrameStopsAfterItAndThePlainViewShowsAgain) {
  for (Kind k : {Kind::kCelebration, Kind::kDisorder, Kind::kCapture}) {
    show(-2);
    forget();
    gg_set_word(gg::g_keyQueueCount, 1);
    if (k == Kind::kCelebration) call_(PlayCelebrationAnimation, VM_FN(PlayCelebrationAnimation));
    if (k == Kind::kDisorder) call_(PlayCivilDisorderAnimation, VM_FN(PlayCivilDisorderAnimation));
    if (k == Kind::kCapture) call_(PlayCityCaptureAnimation, VM_FN(PlayCityCaptureAnimation), w(2));
    EXPECT_EQ(key_tests_.size(), 1u);
    EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 0) << "the key is removed with the other input";
    if (k != Kind::kCelebration) {  // the celebration's first strip lies outside the port: nothing to restore
      ASSERT_FALSE(copies_.empty());
      EXPECT_EQ(copies_.back().port, gg_addr(gg::g_cityViewPort)) << "the last copy is the plain view's";
    }
    EXPECT_EQ(gg_read32(gg::g_cityViewDialog), 0u);
  }
}

TEST_F(CityAnimationTest, TheNationsAdvancesChooseThePicture) {
  struct Case {
    Kind kind;
    std::vector<uint16_t> advances;
    uint16_t picture;
    ViewRect tile5;  // tile 5: column 1, row 1
  } cases[] = {
      {Kind::kCapture, {}, 3346, {128, 127, 255, 252}},
      {Kind::kCapture, {58}, 3346, {128, 127, 255, 252}},
      {Kind::kCapture, {34}, 3345, {128, 128, 255, 254}},
      {Kind::kCapture, {34, 58}, 3344, {128, 119, 255, 237}},
      {Kind::kCelebration, {}, 3340, {128, 127, 254, 254}},
      {Kind::kCelebration, {35}, 3341, {128, 127, 254, 254}},
      {Kind::kDisorder, {}, 3343, {137, 128, 249, 256}},
      {Kind::kDisorder, {13}, 3342, {128, 123, 256, 246}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    const uint16_t nation = c.kind == Kind::kCapture ? 3 : kOwner;
    for (uint16_t a : c.advances) give_advance(nation, a);
    gg_set_word(gg::g_keyQueueCount, 1);
    play(c.kind, 3);
    ASSERT_FALSE(pictures_read_.empty());
    EXPECT_EQ(pictures_read_.front(), c.picture);
    ASSERT_GE(cuts_.size(), 10u);
    EXPECT_EQ(cuts_[5], (std::vector<int16_t>{static_cast<int16_t>(c.tile5.left), static_cast<int16_t>(c.tile5.top),
                                              static_cast<int16_t>(c.tile5.right), static_cast<int16_t>(c.tile5.bottom)}));
  }
}

// A figure is drawn only while its x lies in the range; outside it is skipped, not clipped.
TEST_F(CityAnimationTest, FiguresOutsideTheirRangeAreSkipped) {
  struct Case {
    Kind kind;
    int32_t start, step, frames, lowest;
  } cases[] = {{Kind::kCelebration, 672, -8, 98, -105}, {Kind::kDisorder, -76, 8, 94, -75}, {Kind::kCapture, -80, 8, 142, -75}};
  const int16_t xs[4] = {0, 60, 120, 180}, ys[4] = {0, 4, 8, 12};
  for (const Case& c : cases) {
    play(c.kind);
    std::vector<std::pair<int16_t, int16_t>> want, got;
    for (int32_t n = 0; n < c.frames; ++n) {
      const int32_t x = c.start + c.step * n;
      if (c.kind == Kind::kCapture) {
        for (int32_t i = 7; i >= 0; --i)
          if (x - 76 * i >= c.lowest && x - 76 * i <= 511) want.push_back({static_cast<int16_t>(x - 76 * i), 196});
      } else {
        for (int32_t i = 0; i < 4; ++i)
          if (xs[i] + x >= c.lowest && xs[i] + x <= 511) want.push_back({static_cast<int16_t>(xs[i] + x), static_cast<int16_t>(ys[i] + 190)});
      }
    }
    for (const Drawn& d : drawn_)
      if (d.port != gg_addr(gg::g_cityViewPort)) got.push_back({d.x, d.y});
    EXPECT_EQ(got, want);
  }
}

// The dialog stack is full: the view cannot open, returns with the city's name in the message and
// draws nothing; the animation that follows finds no view and does nothing either.
TEST_F(CityAnimationTest, WithNoViewOpenAnAnimationDoesNothing) {
  const uint16_t depth = gg_word(gg::g_dialogDepth);
  gg_set_word(gg::g_dialogDepth, 10);
  vm_write_bytes(gg_addr(gg::g_messageText), "A caption", 10);
  show(-2);
  gg_set_word(gg::g_dialogDepth, depth);
  EXPECT_EQ(gg_read32(gg::g_cityViewDialog), 0u);
  EXPECT_TRUE(pictures_read_.empty());
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "HoWoX");
  forget();
  call_(PlayCelebrationAnimation, VM_FN(PlayCelebrationAnimation));
  call_(PlayCivilDisorderAnimation, VM_FN(PlayCivilDisorderAnimation));
  call_(PlayCityCaptureAnimation, VM_FN(PlayCityCaptureAnimation), w(2));
  EXPECT_TRUE(pictures_read_.empty());
  EXPECT_TRUE(copies_.empty());
}

}  // namespace
