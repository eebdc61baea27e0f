// The palace view: the pieces a palace's tables give, the piece types of each shape, the pictures it
// reads and cuts, the gardens, and a golden new game's palace.
#include <algorithm>

#include "scenes_story_test.h"

namespace {

using Pieces = std::vector<PalacePieceCall>;

TEST_F(StoryTest, ANewGamesPalaceIsItsThreeMiddleSections) {
  call_(OpenPalaceView, VM_FN(OpenPalaceView), w(0));
  EXPECT_EQ(dialog_opens_, std::vector<uint32_t>{0x115809B9}) << "the view's dialog from its own site";
  // x starts at 16 - 24 with section 2 unbuilt; 3 the left end, 4 the centre, 5 the right end.
  EXPECT_EQ(palace_view_pieces(), (Pieces{{0, 3, 122, 36, 1}, {0, 3, 88, 36, 0}, {0, 4, 144, 36, 0},
                                          {0, 5, 198, 36, 0}, {0, 5, 220, 36, 1}}));
  EXPECT_EQ(pictures_read_, (std::vector<uint16_t>{4457, 4457, 4457, 4447, 4444, 4446})) << "no gardens at level 0";
  // Each piece into the pixels at x * 16 / 10, (y + level + offset) * 16 / 10 with key 0, the offset
  // (entry % 7 - 3) that of level 0, style 0 and the half's piece type: 3's halves are types 3 and 2,
  // 4's is 0, 5's are 1 and 4.
  std::vector<std::vector<int16_t>> at;
  for (const Drawn& d : drawn_) at.push_back({d.x, d.y, static_cast<int16_t>(d.key)});
  const auto y = [](int16_t type) { return static_cast<int16_t>((36 + type % 7 - 3) * 16 / 10); };
  EXPECT_EQ(at, (std::vector<std::vector<int16_t>>{{195, y(2), 0}, {140, y(3), 0}, {230, y(0), 0}, {316, y(1), 0}, {352, y(4), 0}}));
  // The pieces' pixels: level 0's picture, from the left of each type's cut.
  ASSERT_EQ(drawn_.size(), 5u);
  EXPECT_EQ(drawn_[0].first, port_pixel(4457, 125, 12));
  EXPECT_EQ(drawn_[1].first, port_pixel(4457, 165, 12));
  EXPECT_EQ(drawn_[2].first, port_pixel(4457, 0, 12));
  EXPECT_EQ(drawn_[3].first, port_pixel(4457, 85, 12));
  EXPECT_EQ(drawn_[4].first, port_pixel(4457, 211, 12));
  settle();
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> shown = window_picture(window_of(gg_read32(gg::g_palaceWindow)), &width, &height);
  expect_golden("palace_new_game.png", shown, width, height);
  call_(ClosePalaceView, VM_FN(ClosePalaceView));
  EXPECT_EQ(gg_read32(gg::g_palaceWindow), 0u);
}

// The piece types of each shape, with the whole view (1) and for the style samples (0).
TEST_F(StoryTest, EachShapeHasItsPieceTypes) {
  struct Case {
    const char* what;
    std::initializer_list<int16_t> levels;
    uint16_t section, whole;
    uint8_t left, right;
  } cases[] = {
      {"left end 1, whole", {-1, 2, -1, 0, 0, 0, -1, -1, -1}, 1, 1, 3, 255},
      {"left end 1, alone", {-1, 2, -1, 0, 0, 0, -1, -1, -1}, 1, 0, 3, 1},
      {"left end 3 at level 0", {-1, -1, -1, 0, 0, 0, -1, -1, -1}, 3, 1, 3, 2},
      {"middle 2 with nothing two to the left", {-1, 1, 2, 2, 0, 0, -1, -1, -1}, 2, 1, 1, 2},
      {"middle 3 not below 2", {-1, 1, 2, 2, 0, 0, -1, -1, -1}, 3, 1, 2, 2},
      {"middle 3 below 2", {-1, 1, 3, 2, 0, 0, -1, -1, -1}, 3, 1, 1, 2},
      {"centre", {-1, -1, -1, 0, 3, 0, -1, -1, -1}, 4, 1, 0, 255},
      {"middle 5", {-1, -1, -1, 0, 0, 2, 2, -1, -1}, 5, 1, 1, 2},
      {"middle 6", {-1, -1, -1, 0, 0, 2, 2, 1, -1}, 6, 1, 2, 2},
      {"right end 5", {-1, -1, -1, 0, 0, 3, -1, -1, -1}, 5, 1, 1, 4},
      {"right end 7, whole", {-1, -1, -1, 0, 0, 1, 1, 2, -1}, 7, 1, 255, 4},
      {"right end 7, alone", {-1, -1, -1, 0, 0, 1, 1, 2, -1}, 7, 0, 2, 4},
      {"right end 7 below 6", {-1, -1, -1, 0, 0, 1, 3, 2, -1}, 7, 0, 1, 4},
  };
  for (const Case& c : cases) {
    levels(c.levels);
    for (uint32_t i = 0; i < 16; ++i) gg_write8(gg::g_palaceSlotPieceTypes, i, 255);
    call_(ComputePalaceSlotPieces, VM_FN(ComputePalaceSlotPieces), w(c.section), w(c.whole));
    EXPECT_EQ(gg_read8(gg::g_palaceSlotPieceTypes, c.section * 2u), c.left) << c.what;
    EXPECT_EQ(gg_read8(gg::g_palaceSlotPieceTypes, c.section * 2u + 1), c.right) << c.what;
  }
}

// A left end of style 1 other than 3 is not drawn in its own step: the next section of the same style
// draws it, and the last step draws it again at 48 s - 36; the wide centre moves x by one.
TEST_F(StoryTest, AWideLeftEndIsDrawnByItsNeighbourAndAtTheEnd) {
  levels({-1, -1, 1, 2, 0, 0, -1, -1, -1});
  for (uint32_t s : {2u, 3u}) gg_write16(gg::g_palaceSectionVariant, s, 1);
  for (int32_t s = 1; s <= 7; ++s) {
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2), 255);
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2 + 1), 255);
    if (level(static_cast<uint32_t>(s)) >= 0) call_(ComputePalaceSlotPieces, VM_FN(ComputePalaceSlotPieces), w(s), w(1));
  }
  // x = 16, 64 past the unbuilt 1; 2 the left end (34 wide), 3 a middle (two 24s) drawing 2's left half.
  const Pieces want{{2, 2, 64 + 34 + 24 - 17, 34, 0}, {2, 3, 98, 36, 0}, {2, 3, 122, 36, 1}, {0, 4, 144, 36, 0},
                    {0, 5, 198, 36, 0}, {0, 5, 220, 36, 1}, {1, 2, 60, 2 - 1 + 36, 0}};
  EXPECT_EQ(palace_view_pieces(), want);
  gg_write16(gg::g_palaceSectionVariant, 4, 1);
  const Pieces wide = palace_view_pieces();
  ASSERT_EQ(wide.size(), want.size());
  EXPECT_EQ(wide[0].x, want[0].x + 1) << "the wide centre moves the start by one";
  EXPECT_EQ(wide[3].x, want[3].x) << "and takes it back before itself";
  EXPECT_EQ(wide[4].x, want[4].x - 1) << "and after itself";

  // Section 3 as a wide left end draws both its halves itself, and nothing at the end.
  new_game_palace();
  gg_write16(gg::g_palaceSectionVariant, 3, 1);
  EXPECT_EQ(palace_view_pieces(), (Pieces{{0, 3, 122, 36, 1}, {0, 3, 88, 36, 0}, {0, 4, 144, 36, 0},
                                          {0, 5, 198, 36, 0}, {0, 5, 220, 36, 1}}));
}

// The other sky, the ground's level, and the gardens by level with their offsets and key colour.
TEST_F(StoryTest, SkyGroundAndGardensComeFromTheirPictures) {
  struct Case {
    uint16_t sky, display16;
    int16_t left, ground, right;
    std::vector<uint16_t> pictures;
    uint16_t key;
  } cases[] = {{1, 0, 0, 0, 0, {4447, 4445, 4446}, 235},
               {0, 0, 1, 1, 2, {4448, 4444, 4446, 4451, 4454}, 235},
               {0, 1, 3, 0, 1, {4447, 4444, 4446, 4455, 4452}, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sky * 100 + c.left * 10 + c.right);
    levels({-1, -1, -1, -1, -1, -1, -1, -1, -1, c.left, c.ground, c.right});
    gg_set_word(gg::g_is16ColorDisplay, c.display16);
    forget();
    call_(OpenPalaceView, VM_FN(OpenPalaceView), w(c.sky));
    EXPECT_EQ(pictures_read_, c.pictures);
    std::vector<std::vector<int16_t>> gardens, want;
    for (const Drawn& d : drawn_) gardens.push_back({d.x, d.y, static_cast<int16_t>(d.key)});
    if (c.left != 0) want.push_back({0, static_cast<int16_t>(kGardenA[c.left] + (c.left == 1 ? 168 : 150)), static_cast<int16_t>(c.key)});
    if (c.right != 0) want.push_back({294, static_cast<int16_t>(kGardenC[c.right] + (c.right == 1 ? 168 : 150)), static_cast<int16_t>(c.key)});
    EXPECT_EQ(gardens, want);
    call_(ClosePalaceView, VM_FN(ClosePalaceView));
  }
}

// A ground picture taller than the room below y 216 is copied only as far as the palace picture reaches:
// the view opens with its buffer whole (unclipped, the copy runs past the block and faults).
TEST_F(StoryTest, ATallGroundStaysInsideThePalacePicture) {
  levels({-1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 2, 0});
  call_(OpenPalaceView, VM_FN(OpenPalaceView), w(0));
  EXPECT_EQ(pictures_read_, (std::vector<uint16_t>{4449, 4444, 4446}));
  const FarPtr port = gg_addr(gg::g_palacePort);
  const uint16_t block = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPixels)));
  ASSERT_NE(block, 0);
  EXPECT_EQ(GlobalSize(block), 163840u);
  call_(ClosePalaceView, VM_FN(ClosePalaceView));
}

// The pieces of the wide style are cut wider: sections 1, 2, 3 hold styles 0, 1, 2 with the whole
// palace left out, and the end pieces of section 2 reach 220 and 275.
TEST_F(StoryTest, TheWideStylesEndPiecesAreCutWider) {
  for (int32_t s = 1; s <= 3; ++s) {
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2), 3);
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2 + 1), 4);
  }
  for (int32_t s = 4; s <= 7; ++s) {
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2), 255);
    gg_write8(gg::g_palaceSlotPieceTypes, static_cast<uint32_t>(s * 2 + 1), 255);
  }
  call_(LoadPalaceSectionSprites, VM_FN(LoadPalaceSectionSprites), w(1 << 1), w(0));
  // Level 1: style 0 picture 4458, style 1 4460, style 2 (and 3 on) 4459; sections 4 to 7 cut nothing.
  EXPECT_EQ(pictures_read_, (std::vector<uint16_t>{4458, 4460, 4459, 4459, 4459, 4459, 4459}));
  EXPECT_EQ(cuts_, (std::vector<std::vector<int16_t>>{{165, 2, 210, 160}, {211, 2, 256, 160}, {165, 2, 220, 160},
                                                        {220, 2, 275, 160}, {165, 2, 210, 160}, {211, 2, 256, 160}}));
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(gg_read16(gg::g_palaceSpriteLoaded, i), i >= 2 && i < 8 ? 1 : 0) << i;
  call_(FreePalaceSectionSprites, VM_FN(FreePalaceSectionSprites), w(0), w(0));
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(gg_read16(gg::g_palaceSpriteLoaded, i), 0) << i;
}

}  // namespace
