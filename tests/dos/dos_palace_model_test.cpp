// The palace's section model: picks by key and click with their walks, variants, piece indexes and
// shapes, the neighbour rules, the reads of the game's sections and the PC-98 sprite sets, and the
// routine table the 68000 palace scene reaches them by.
#include <gtest/gtest.h>

#include "dos/city/dos_palace.h"
#include "dos/dos_module_parts.h"
#include "dos/dos_routines.h"
#include "tests/dos/dos_palace_fixture.h"

namespace {

// A pick names a section, then walks towards the centre until it reaches one that may be extended.
// With the centre alone at level 0, key 1 walks from 1 through 2 and 3 to 4; with the centre at
// level 1 it stops at 3, which then has a neighbour above level 0.
TEST(DosPalaceModel, PicksByKeyAndClick) {
  const DosPalaceSections all_low = palace_sections({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}});
  const DosPalaceSections centre0 = palace_sections({{4, 0}});
  const DosPalaceSections centre1 = palace_sections({{4, 1}});
  DosPalaceSections back3 = all_low;
  back3.level[10] = 3;
  // Section 7 at level 1 lets the backquote's section 8 be taken as it is. With 6 raised and 7 not
  // built, 8 has no such neighbour and the walk ends at 7.
  DosPalaceSections seven_up = palace_sections({{4, 0}, {7, 1}});
  DosPalaceSections six_up = palace_sections({{4, 0}, {6, 2}});
  struct Case {
    const char* what;
    const DosPalaceSections* s;
    int32_t key, click, x, y, want;
  } cases[] = {
      {"B", &all_low, 'B', 0, 0, 0, 10},
      {"b", &all_low, 'b', 0, 0, 0, 10},
      {"b at level 3", &back3, 'b', 0, 0, 0, -1},
      {"8", &all_low, '8', 0, 0, 0, -1},
      {"9", &all_low, '9', 0, 0, 0, -1},
      {"d", &all_low, 'd', 0, 0, 0, -1},
      {"` stays beside a raised 7", &seven_up, '`', 0, 0, 0, 8},
      {"` walks left to the raised 6's neighbour", &six_up, '`', 0, 0, 0, 7},
      {"1", &all_low, '1', 0, 0, 0, 1},
      {"a", &all_low, 'a', 0, 0, 0, 9},
      {"click 319,100", &all_low, 0, 1, 319, 100, 7},
      {"click 0,200", &all_low, 0, 1, 0, 200, 9},
      {"click 107,154", &all_low, 0, 1, 107, 154, 10},
      {"click 320,160", &all_low, 0, 1, 320, 160, 11},
      {"click 330,100 as `", &seven_up, 0, 1, 330, 100, 8},
      {"click 330,100 walks as `", &six_up, 0, 1, 330, 100, 7},
      {"column 1, centre alone at 0", &centre0, 0, 1, 0, 100, 4},
      {"column 1, centre alone at 1", &centre1, 0, 1, 0, 100, 3},
      {"key 1, centre alone at 0", &centre0, '1', 0, 0, 0, 4},
      {"a section at level 4", nullptr, '2', 0, 0, 0, -1},
  };
  // The case with a null pointer uses this one: section 2 is at level 4, where nothing more can be
  // added, so its key answers -1 instead of walking on.
  DosPalaceSections top = all_low;
  top.level[2] = 4;
  for (const Case& c : cases)
    EXPECT_EQ(dos_palace_pick(c.s != nullptr ? c.s : &top, c.key, c.click, c.x, c.y), c.want) << c.what;
}

TEST(DosPalaceModel, VariantsIndexesAndRules) {
  EXPECT_EQ(dos_palace_variant_at(0, 1, 213), 1);
  // A click's variant can therefore be 3, which dos_palace_piece_index refuses with -1, as it does
  // a level of -1.
  EXPECT_EQ(dos_palace_variant_at(0, 1, 400), 3) << "a click's variant has no bound";
  EXPECT_EQ(dos_palace_variant_at('3', 0, 0), 2);
  EXPECT_EQ(dos_palace_variant_at('4', 0, 0), -1);
  // The arguments are part, variant and level, and the index is part + 5 x variant + 15 x level: 4
  // + 10 + 60 = 74.
  EXPECT_EQ(dos_palace_piece_index(4, 2, 4), 74);
  EXPECT_EQ(dos_palace_piece_index(4, 3, 0), -1);
  EXPECT_EQ(dos_palace_piece_index(0, 0, -1), -1);
  EXPECT_EQ(dos_palace_piece_index(0, 0, 0), 0);

  // An unbuilt section needs a neighbour above level 0, while a built one may grow until level 4.
  // Section 4 therefore passes at level 0 with no neighbour built, and section 5 beside it does
  // not.
  const DosPalaceSections s = palace_sections({{2, 4}, {4, 0}, {7, 1}});
  EXPECT_EQ(dos_palace_can_extend(&s, 2), 0) << "level 4";
  EXPECT_EQ(dos_palace_can_extend(&s, 3), 1) << "beside section 2 above level 0";
  EXPECT_EQ(dos_palace_can_extend(&s, 5), 0) << "beside the level-0 centre only";
  EXPECT_EQ(dos_palace_can_extend(&s, 6), 1) << "beside the level-1 section 7";
  EXPECT_EQ(dos_palace_can_extend(&s, 4), 1) << "built";
  DosPalaceSections raise = palace_sections();
  raise.level[10] = 3;
  EXPECT_EQ(dos_palace_can_raise(&raise, 0), 1);
  // Argument 1 is the one that the backdrop's level 3 holds back; 0 and 5 are unaffected by it.
  EXPECT_EQ(dos_palace_can_raise(&raise, 1), 0);
  EXPECT_EQ(dos_palace_can_raise(&raise, 5), 1);

  // Whatever slots 8 and 0 hold, 7 stays the right end and 1 the left end, so the walls never
  // count a neighbour beyond them. Sections 2 and 6 are middles because 1 and 7 are built.
  for (int32_t eight : {-1, 2}) {
    DosPalaceSections k = palace_sections({{6, 0}, {7, 0}, {8, eight}, {0, eight}, {1, 0}, {2, 0}});
    EXPECT_EQ(dos_palace_edge_kind(&k, 7), 3) << eight;
    EXPECT_EQ(dos_palace_edge_kind(&k, 1), 0) << eight;
    EXPECT_EQ(dos_palace_edge_kind(&k, 2), 1);
    EXPECT_EQ(dos_palace_edge_kind(&k, 6), 1);
    EXPECT_EQ(dos_palace_edge_kind(&k, 4), 2);
  }
  // Both conditions are needed: the first argument set and the second at 8, as 7 is not enough.
  EXPECT_EQ(dos_palace_arrival_fade(1, 8), 1);
  EXPECT_EQ(dos_palace_arrival_fade(1, 7), 0);
  EXPECT_EQ(dos_palace_arrival_fade(0, 8), 0);
}

// The codes are the part numbers of dos_palace_piece_rect: 0 the centre, 1 and 2 the middle
// pieces, 3 the left end and 4 the right end. With keep 1, section 6's first slot and section 1's
// second end at -1; with keep 0 they get 1 or 2 according to the levels.
TEST(DosPalaceModel, PieceShapes) {
  struct Case {
    const char* what;
    DosPalaceSections s;
    int32_t n, keep;
    int8_t first, second;
  } cases[] = {
      {"6 without 7, keep 1", palace_sections({{5, 1}, {6, 1}}), 6, 1, -1, 4},
      {"6 without 7, keep 0, 5 higher", palace_sections({{5, 2}, {6, 1}}), 6, 0, 1, 4},
      {"6 without 7, keep 0, 5 lower", palace_sections({{5, 0}, {6, 1}}), 6, 0, 2, 4},
      {"1 at level 0, keep 0", palace_sections({{1, 0}}), 1, 0, 3, 2},
      {"1 at level 2, keep 0", palace_sections({{1, 2}}), 1, 0, 3, 1},
      {"1, keep 1", palace_sections({{1, 2}}), 1, 1, 3, -1},
      {"3 alone, keep 1", palace_sections({{3, 0}}), 3, 1, 3, 2},
      {"2 after 1, 1 higher", palace_sections({{1, 3}, {2, 1}}), 2, 1, 1, 2},
      {"3 after 2, 1 not built", palace_sections({{2, 1}, {3, 1}}), 3, 1, 1, 2},
      {"3 after 2 and 1, 2 lower", palace_sections({{1, 0}, {2, 0}, {3, 1}}), 3, 1, 2, 2},
      {"centre", palace_sections({{4, 2}}), 4, 1, 0, -1},
      {"5 before 6", palace_sections({{5, 0}, {6, 0}}), 5, 1, 1, 2},
      {"5 alone", palace_sections({{5, 0}}), 5, 1, 1, 4},
      {"7", palace_sections({{6, 0}, {7, 2}}), 7, 0, 2, 4},
  };
  for (const Case& c : cases) {
    // Set to -1 for every case, so that a code from the case before cannot pass for an answer.
    int8_t codes[2] = {-1, -1};
    dos_palace_piece_shape(&c.s, c.n, c.keep, codes);
    EXPECT_EQ(codes[0], c.first) << c.what;
    EXPECT_EQ(codes[1], c.second) << c.what;
  }
}

TEST(DosPalaceModel, RoutineTableReachesTheRules) {
  // The table is global, so it is copied here and put back at the end. The checks between are
  // EXPECT, which lets a failing one still reach the restore.
  DosRoutines saved = dos_routines;
  DosPalaceSections s = palace_sections({{4, 0}});
  // Has to run before the install call: the same pick answers 4 afterwards.
  EXPECT_EQ(dos_routines.palace_pick(&s, '1', 0, 0, 0), -1) << "until installed";
  dos_install_palace_routines();
  EXPECT_EQ(dos_routines.palace_pick(&s, '1', 0, 0, 0), 4);
  EXPECT_EQ(dos_routines.palace_variant_at(0, 1, 300), 2);
  DosPieceRect r{};
  EXPECT_EQ(dos_routines.palace_piece_rect(3, 1, 1, &r), 1);
  EXPECT_EQ(r.x, 160);
  EXPECT_EQ(r.w, 35);
  EXPECT_EQ(dos_routines.palace_can_extend(&s, 3), 0);
  EXPECT_EQ(dos_routines.palace_can_raise(&s, 0), 1);
  EXPECT_EQ(dos_routines.palace_edge_kind(&s, 4), 2);
  int8_t codes[2] = {-1, -1};
  dos_routines.palace_piece_shape(&s, 4, 1, codes);
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(dos_routines.palace_piece_index(1, 1, 1), 21);
  dos_routines = saved;
}

// The piece rectangles of the five parts in the variants' quadrants, and the wide ends.
TEST(DosPalaceModel, PieceRectangles) {
  struct Case {
    int32_t part, variant, wide;
    DosPieceRect want;
  } cases[] = {{0, 0, 0, {0, 1, 52, 99}},     {1, 1, 0, {213, 1, 24, 99}},  {2, 2, 0, {78, 101, 24, 99}},
               {3, 0, 0, {103, 1, 28, 99}},   {4, 1, 0, {292, 1, 27, 99}},  {3, 1, 1, {160, 101, 35, 99}},
               {4, 2, 1, {196, 101, 35, 99}}, {4, 2, 0, {132, 101, 27, 99}}};
  for (const Case& c : cases) {
    DosPieceRect r{};
    ASSERT_EQ(dos_palace_piece_rect(c.part, c.variant, c.wide, &r), 1);
    EXPECT_EQ(r.x, c.want.x) << c.part << " " << c.variant;
    EXPECT_EQ(r.y, c.want.y) << c.part << " " << c.variant;
    EXPECT_EQ(r.w, c.want.w) << c.part << " " << c.variant;
    EXPECT_EQ(r.h, c.want.h);
  }
  DosPieceRect r{};
  EXPECT_EQ(dos_palace_piece_rect(5, 0, 0, &r), 0);
  EXPECT_EQ(dos_palace_piece_rect(-1, 0, 0, &r), 0);
}

// Reading the game's sections and the sprite set from a game world.
using DosPalaceReads = DosPalaceTest;

// Address whose read is to fail. It matters just to calls that are given palace_failing_read;
// those given a null reader use the game's own.
uint32_t g_fail_at = 0;
uint32_t palace_failing_read(uint32_t address, void* buffer, uint32_t count) {
  if (address == g_fail_at) return 0;
  return core_read_block(address, buffer, count);
}

TEST_F(DosPalaceReads, SectionsAndAFailedWord) {
  DosPalaceSections want = palace_sections({{1, 2}, {4, 3}, {7, 0}}, {{1, 1}, {4, 2}});
  want.level[9] = 1;
  sections(want);
  DosPalaceSections got{};
  ASSERT_EQ(dos_palace_read_sections(&got, nullptr), 1);
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
  // The sections are 16-bit words, so section 4's level is 8 bytes in.
  g_fail_at = gg::g_palaceSectionLevel.base() + 2 * 4;
  EXPECT_EQ(dos_palace_read_sections(&got, palace_failing_read), 0);
  // The earlier read left 3 here, so the 0 shows that a failed word is overwritten. The checks
  // below show that the words around it are still read.
  EXPECT_EQ(got.level[4], 0) << "the failed word";
  EXPECT_EQ(got.level[1], 2);
  EXPECT_EQ(got.variant[4], 2);
  g_fail_at = gg::g_palaceSectionVariant.base() + 2 * 11;
  EXPECT_EQ(dos_palace_read_sections(&got, palace_failing_read), 0);
  EXPECT_EQ(got.variant[11], 0);
  // Back at 3, since this call could read the level that failed the time before.
  EXPECT_EQ(got.level[4], 3);
}

TEST_F(DosPalaceReads, SpriteSetsOfTheSixteenIdentities) {
  const int32_t sets[16] = {0, 1, 2, 0, 1, 1, 1, 2, 0, 0, 3, 0, 2, 3, 0, 3};
  world->human(3);
  for (uint16_t id = 0; id < 16; ++id) {
    world->qor_id(3, id);
    EXPECT_EQ(dos_palace_sprite_set(nullptr), sets[id]) << id;
  }
  world->qor_id(3, 16);
  EXPECT_EQ(dos_palace_sprite_set(nullptr), 0) << "an identity past 15";
  world->qor_id(3, 10);
  // Player 3's identity is the word at offset 6. Identity 10 would give set 3, so the 0 below can
  // be told from a successful read.
  g_fail_at = gg::g_playerQorId.base() + 6;
  EXPECT_EQ(dos_palace_sprite_set(palace_failing_read), 0) << "a failed read";
  world->human(-1);
  // Player 7 gets an identity of set 3 while nobody is human: the answer stays 0 until player 7
  // becomes the human player.
  world->qor_id(7, 10);
  EXPECT_EQ(dos_palace_sprite_set(nullptr), 0) << "no human player";
  world->human(7);
  EXPECT_EQ(dos_palace_sprite_set(nullptr), 3);
}

}  // namespace
