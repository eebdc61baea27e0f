// The palace reward: the keys and clicks that choose a section, the refused ones, the walk to a section
// that can be built, the style samples, a palace with nothing to offer, and when the tables change.
#include <algorithm>

#include "scenes_story_test.h"
#include "support/call_sites.h"

namespace {

class PalaceRewardTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    world().city(kCapital, 11, 21, kHuman, 4);
  }
  void reward(std::initializer_list<Input> inputs) {
    forget();
    inputs_.assign(inputs.begin(), inputs.end());
    call_(RunPalaceImprovement, VM_FN(RunPalaceImprovement), w(5));
  }
  // Sections 1 to 7 at level 1 in style 0, the gardens and the ground at 0.
  static void built_palace() {
    levels({-1, 1, 1, 1, 1, 1, 1, 1, -1, 0, 0, 0});
    for (uint32_t s = 0; s < 12; ++s) gg_write16(gg::g_palaceSectionVariant, s, 0);
  }
};

// The 68000 looks follow the improvement by its calls' own sites: the announcement, the view before
// the choice, the two choices' waits, the view after it and its wait, and the view's drawing.
TEST_F(PalaceRewardTest, ItsCallsReturnToTheirOwnSites) {
  built_palace();
  reward({key('4'), key('2')});
  expect_call_sites(entered_, {
      {"the announcement", VM_FROM(ShowTextDialog), 0x1158004A, 1},
      {"the view before the choice", VM_FROM(OpenPalaceView), 0x11580054, 1},
      {"the section's wait", VM_FROM(WaitForKeyOrClick), 0x11580266, 1},
      {"the style's wait", VM_FROM(WaitForKeyOrClick), 0x11580838, 1},
      {"the view after the choice", VM_FROM(OpenPalaceView), 0x115808A5, 1},
      {"its wait", VM_FROM(WaitForKeyOrClick), 0x115808B4, 1},
      {"each view drawn", VM_FROM(CopyPortToWindow), 0x11581227, 2},
  });
}

TEST_F(PalaceRewardTest, KeysAndClicksChooseTheSection) {
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    uint32_t section;
    int16_t style;  // -1: a garden or the ground, no style asked
    int32_t waits;
  };
  std::vector<Case> cases;
  for (uint16_t k = '1'; k <= '7'; ++k) cases.push_back({"a digit", {key(k), key('2')}, k - 48u, 1, 3});
  for (uint16_t k = 'a'; k <= 'c'; ++k) cases.push_back({"a letter", {key(k)}, k - 88u, -1, 2});
  cases.push_back({"an upper-case letter", {key('C')}, 11, -1, 2});
  cases.push_back({"8, 9 and d ignored", {key('8'), key('9'), key('d'), key('0'), key('6'), key('3')}, 6, 2, 7});
  cases.push_back({"a click above y 154", {click(100, 100), key('1')}, 3, 0, 3});
  cases.push_back({"a click at y 153", {click(300, 153), key('1')}, 7, 0, 3});
  cases.push_back({"a click at y 154 by x / 107 alone", {click(106, 154)}, 9, -1, 2});
  cases.push_back({"a click lower down", {click(250, 170)}, 11, -1, 2});
  cases.push_back({"a click choosing the style", {key('4'), click(220, 20)}, 4, 2, 3});
  cases.push_back({"a style key out of range waits on", {key('4'), key('4'), key('0'), key('1')}, 4, 0, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    built_palace();
    forget();
    inputs_.assign(c.inputs.begin(), c.inputs.end());
    call_(RunPalaceImprovement, VM_FN(RunPalaceImprovement), w(5));
    for (uint32_t s = 1; s < 12; ++s) {
      const int16_t before = s <= 7 ? 1 : s >= 9 ? 0 : -1;
      EXPECT_EQ(level(s), s == c.section ? before + 1 : before) << s;
      if (s != c.section || c.style < 0) {
        EXPECT_EQ(style(s), 0) << s;
      }
    }
    if (c.style >= 0) {
      EXPECT_EQ(style(c.section), c.style);
    }
    EXPECT_EQ(waits_, c.waits) << "the choice, the style, the result";
    EXPECT_EQ(sounds_, (std::vector<int16_t>{27, 1})) << "the nation's own sound, stopped at the end";
    EXPECT_EQ(gg_read32(gg::g_palaceWindow), 0u);
    EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)), 1u);
  }
}

// A section at level 4 and a garden at level 3 are refused; an unbuilt section beyond the built ones
// moves toward the centre.
TEST_F(PalaceRewardTest, RefusedChoicesAndTheWalkToABuildableSection) {
  levels({-1, 1, 1, 4, 1, 1, 1, 1, -1, 3, 0, 0});
  reward({key('3'), key('a'), key('4'), key('1')});
  EXPECT_EQ(level(3), 4);
  EXPECT_EQ(level(9), 3);
  EXPECT_EQ(level(4), 2);
  EXPECT_EQ(waits_, 5);

  // 1 chosen with 1 and 2 unbuilt and 3 at level 0: 3 is raised.
  new_game_palace();
  reward({key('1'), key('3')});
  EXPECT_EQ(level(1), -1);
  EXPECT_EQ(level(2), -1);
  EXPECT_EQ(level(3), 1);
  EXPECT_EQ(style(3), 2);
  // 7 chosen with 6 and 7 unbuilt: 5 is raised.
  new_game_palace();
  reward({key('7'), key('2')});
  EXPECT_EQ(level(7), -1);
  EXPECT_EQ(level(5), 1);
  EXPECT_EQ(style(5), 1);
  // 2 chosen beside 3 at level 1: 2 is built at level 1 in the chosen style.
  new_game_palace();
  gg_write16(gg::g_palaceSectionLevel, 3, 1);
  reward({key('2'), key('2')});
  EXPECT_EQ(level(2), 1);
  EXPECT_EQ(style(2), 1);
  EXPECT_EQ(level(3), 1);
}

// The three samples of a new section 2 (a left end, since 1 is unbuilt): each style's two pieces of
// the new level, at d = 100 k - 64 and d + 34, the offsets those of level 1, style k - 1.
TEST_F(PalaceRewardTest, TheStyleSamplesShowTheSectionsPiecesInEachStyle) {
  new_game_palace();
  gg_write16(gg::g_palaceSectionLevel, 3, 1);
  std::vector<Drawn> samples;
  on_wait = [&] {
    if (waits_ == 2) samples = drawn_;
  };
  reward({key('2'), key('1')});
  std::vector<std::vector<int16_t>> at;
  for (const Drawn& d : samples)
    if (d.callee == kDrawTile) at.push_back({d.x, d.y, static_cast<int16_t>(d.key)});
  EXPECT_EQ(at, (std::vector<std::vector<int16_t>>{{112, 0, 0}, {57, 3, 0}, {272, -3, 0}, {217, 0, 0}, {432, 4, 0}, {377, -3, 0}}));
  std::vector<uint8_t> pixels, want;
  for (const Drawn& d : samples)
    if (d.callee == kDrawTile) pixels.push_back(d.first);
  // Right halves are type 1 (cut from 85), left halves type 3 (from 165), of 4458, 4460 and 4459.
  for (uint16_t picture : {4458, 4460, 4459})
    for (int32_t left : {85, 165}) want.push_back(port_pixel(picture, left, 12));
  EXPECT_EQ(pixels, want);
  EXPECT_EQ(pictures_read_.size(), 6u + 7u + 7u) << "the view, a sample picture per section slot, the new view";
}

// Nothing can be improved: the nation's sound stops and the view closes without a wait.
TEST_F(PalaceRewardTest, NothingToOfferClosesAtOnce) {
  levels({-1, 4, 4, 4, 4, 4, 4, 4, -1, 3, 3, 3});
  reward({});
  EXPECT_EQ(waits_, 0);
  EXPECT_EQ(sounds_, (std::vector<int16_t>{27, 1}));
  EXPECT_EQ(palace_skies_, std::vector<int16_t>{0});
  EXPECT_EQ(gg_read32(gg::g_palaceWindow), 0u);
  for (uint32_t s = 1; s < 12; ++s) EXPECT_EQ(level(s), s == 8 ? -1 : s >= 9 ? 3 : 4) << s;
}

// Until a style is accepted the tables hold what they held; the result is shown in a new view, and the
// probes see the reward and both views.
TEST_F(PalaceRewardTest, TheTablesChangeOnlyWhenSectionAndStyleAreAccepted) {
  built_palace();
  std::vector<std::vector<int16_t>> seen;
  on_wait = [&] { seen.push_back({level(5), style(5)}); };
  reward({key('5'), key('9'), key('3')});
  EXPECT_EQ(seen, (std::vector<std::vector<int16_t>>{{1, 0}, {1, 0}, {1, 0}, {2, 2}}));
  EXPECT_EQ(palace_skies_, (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(std::count(hooks_.begin(), hooks_.end(), 133), 1);
  EXPECT_EQ(std::count(hooks_.begin(), hooks_.end(), 134), 2);

  // A garden or the ground keeps its style word.
  gg_write16(gg::g_palaceSectionVariant, 10, 2);
  on_wait = nullptr;
  reward({key('b')});
  EXPECT_EQ(level(10), 1);
  EXPECT_EQ(style(10), 2);
}

}  // namespace
