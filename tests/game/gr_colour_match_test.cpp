// The nearest colour of a small palette: exact colours, ties won by the first listed in the range
// search's order, boxes growing by their level's step, cells split when crowded and their lists
// kept, the tree's medians, and the answers that differ from the true nearest colour, pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "game/gr/gr_colour_match.h"
#include "gr_fixture.h"
#include "machine/vm_frame.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Bytes from a fixed seed, the same in every run, and colours made of them a channel at a time.
struct GrSeededBytes {
  uint32_t seed;
  uint8_t operator()() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  }
  std::vector<Rgb> colours(uint32_t n) {
    std::vector<Rgb> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back({(*this)(), (*this)(), (*this)()});
    return out;
  }
};

// Where two machine states of one size first differ (their size where they agree).
size_t gr_first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  return first;
}

class GrColourMatchTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    ASSERT_EQ(call_(InitColorMatchBuffers, VM_FN(InitColorMatchBuffers)), 1u);
  }
  void TearDown() override {
    call_(FreeColorMatchBuffers, VM_FN(FreeColorMatchBuffers));
    GrTest::TearDown();
  }
  // The palette's entries at a scratch place, and the tree built over them.
  void build(const std::vector<Rgb>& colours, FarPtr palette = kPalette) {
    palette_ = colours;
    for (uint32_t i = 0; i < colours.size(); ++i)
      for (uint32_t c = 0; c < 4; ++c) vm_write8(vm_far_add(palette, 4 * i + c), c < 3 ? colours[i][c] : 0);
    EXPECT_EQ(call_(BuildPaletteKdTree, VM_FN(BuildPaletteKdTree), Dword{palette}, w(colours.size())), 1u);
  }
  uint16_t nearest(const Rgb& c, FarPtr palette = kPalette) {
    return static_cast<uint16_t>(call_(FindNearestPaletteColor, VM_FN(FindNearestPaletteColor), w(c[0]), w(c[1]),
                                       w(c[2]), w(0), Dword{palette}));
  }
  // The lowest-numbered colour at the least distance.
  uint16_t brute_force(const Rgb& c) const {
    uint32_t best = ~0u;
    uint16_t result = 0;
    for (uint16_t i = 0; i < palette_.size(); ++i) {
      uint32_t d = 0;
      for (uint32_t k = 0; k < 3; ++k) d += (c[k] - palette_[i][k]) * (c[k] - palette_[i][k]);
      if (d < best) {
        best = d;
        result = i;
      }
    }
    return result;
  }
  static std::vector<uint16_t> tree(uint32_t entries) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < entries; ++i) out.push_back(gg_read16(gg::g_kdTreeNodes, i));
    return out;
  }
  static uint16_t cell_entry(uint32_t cell) {
    return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_colorCellTable, 0), 2 * cell)));
  }
  static uint8_t split_flag(uint32_t cell) {
    return static_cast<uint8_t>(vm_read8(vm_far_add(gg_read32(gg::g_colorCellSplitFlags, 0), cell)));
  }
  static std::vector<Rgb> vga16() {
    std::vector<Rgb> out;
    for (const auto& c : GameRules::kVga16Palette) out.push_back({c[0], c[1], c[2]});
    return out;
  }

  // The answer of each query in turn with what the search leaves after it (the 400 bytes below SP,
  // the low-water mark, the search's words and list), then the 64 shadow levels, the cells and the
  // cache; watched, a probe on the range search makes every call and counts its root searches in
  // g_root_searches. Each run starts from the same stack, shadow levels and the low-water mark given;
  // with cache_used, the cache is taken as that full once the tree is built.
  std::vector<uint8_t> machine_after_queries(const std::vector<Rgb>& colours, uint16_t threshold,
                                             const std::vector<Rgb>& queries, uint16_t low_water, bool watched,
                                             uint16_t cache_used = 0);

  static constexpr FarPtr kPalette = 0x1420C000;
  std::vector<Rgb> palette_;
};

TEST_F(GrColourMatchTest, ExactColoursAndTiesWonByTheFirstListed) {
  struct Case {
    const char* name;
    std::vector<Rgb> palette;
    Rgb query;
    uint16_t expected;
  };
  const Case cases[] = {
      {"an exact colour", {{100, 100, 100}, {120, 100, 100}, {140, 100, 100}}, {140, 100, 100}, 2},
      // Root 1 lies in the box and is listed before its left child 0.
      {"the node before its subtrees", {{100, 100, 100}, {120, 100, 100}, {140, 100, 100}}, {110, 100, 100}, 1},
      // The root lies outside the box by its green; its right child 2 comes before its left child 0.
      {"the right subtree before the left", {{96, 100, 100}, {104, 200, 100}, {112, 100, 100}}, {104, 100, 100}, 2},
  };
  for (const Case& c : cases) {
    build(c.palette);
    EXPECT_EQ(nearest(c.query), c.expected) << c.name;
  }
}

TEST_F(GrColourMatchTest, TheBoxGrowsByItsLevelsStepUntilAColourIsInside) {
  build(vga16());
  gg_set_word(gg::g_colorCellSplitThreshold, 100);
  // The eight colours of 0 and 128 are all 3 x 64 x 64 away: the first listed wins.
  const uint16_t tied = nearest({64, 64, 64});
  EXPECT_EQ(tied, gg_read8(gg::g_kdCandidateList, 0));
  EXPECT_EQ(gg_word(gg::g_colorSearchRadius), 72) << "24, 48 and 72 around the cell's centre 72";
  EXPECT_EQ(gg_word(gg::g_candidateCount), 8);
  // A cell splits only when its candidates are more than the threshold.
  for (const auto& [threshold, next_free] : {std::pair<uint16_t, uint16_t>{8, 4096}, {7, 4096 + 8}}) {
    build(vga16());
    gg_set_word(gg::g_colorCellSplitThreshold, threshold);
    nearest({64, 64, 64});
    EXPECT_EQ(gg_word(gg::g_colorCellNextFree), next_free) << "threshold " << threshold;
  }

  // With the rule set's threshold the crowded cell splits; the level-5 box grows by 12 around 68
  // and at 60 holds grey alone, which is cached as the sub-cell's list.
  build(vga16());
  gg_set_word(gg::g_colorCellSplitThreshold, static_cast<uint16_t>(GameRules::kColorCellSplitThreshold));
  EXPECT_EQ(nearest({64, 64, 64}), 8);
  EXPECT_EQ(gg_word(gg::g_colorSearchRadius), 60);
  EXPECT_EQ(gg_word(gg::g_colorCellNextFree), 4096 + 8);
  const uint32_t top = (64 & 0xF0) << 4 | (64 & 0xF0) | 64 >> 4;
  EXPECT_EQ(split_flag(top), 1);
  EXPECT_EQ(cell_entry(top), 4096);
  const uint32_t level5 = 4096 + 0;  // bit 3 of 64 is clear in all three
  EXPECT_EQ(split_flag(level5), 0);
  EXPECT_EQ(cell_entry(level5), 0) << "the sub-cell's list opens the cache";
  EXPECT_EQ(gg_word(gg::g_colorCacheUsed), 2);
  EXPECT_EQ(nearest({71, 71, 71}), 8) << "the same sub-cell, from its list";
  EXPECT_EQ(nearest({72, 64, 64}), 8) << "another sub-cell";
  EXPECT_EQ(cell_entry(4096 + 4), 2);

  // With every listed cell crowded, the sub-cell splits again; level 6 grows by 6 around 66.
  build(vga16());
  gg_set_word(gg::g_colorCellSplitThreshold, 0);
  const uint16_t tied_at_6 = nearest({64, 64, 64});
  EXPECT_EQ(tied_at_6, gg_read8(gg::g_kdCandidateList, 0));
  EXPECT_EQ(gg_word(gg::g_colorSearchRadius), 66);
  EXPECT_EQ(gg_word(gg::g_candidateCount), 8);
  EXPECT_EQ(gg_word(gg::g_colorCellNextFree), 4096 + 16);
  EXPECT_EQ(cell_entry(4104 + 0), 0) << "level 6 keeps its list whatever its size";
}

// The range search's root calls, counted at their entry (the node argument above the return
// address and the saved BP).
uint32_t g_root_searches = 0;
int32_t count_root_search(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t bp, uint16_t) {
  g_root_searches += vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6))) == 0;
  return 0;
}

std::vector<uint8_t> GrColourMatchTest::machine_after_queries(const std::vector<Rgb>& colours, uint16_t threshold,
                                                          const std::vector<Rgb>& queries, uint16_t low_water,
                                                          bool watched, uint16_t cache_used) {
  // Both runs from the same stack, low-water mark and shadow levels below this one.
  for (uint32_t i = 0; i < 400; ++i) vm_write8(vm_far(kVmDataSelector, vm_regs.sp - 400u + i), 0);
  vm_regs.low_water = low_water;
  for (uint32_t level = vm_shadow_depth; level < 64; ++level) vm_frame_detail::shadow[level] = ShadowFrame{};
  for (const GameGlobal* g : {&gg::g_candidateCount, &gg::g_colorSearchRadius, &gg::g_searchMinR, &gg::g_searchMaxB})
    gg_set_word(*g, 0);
  for (uint32_t i = 0; i < gg::g_kdCandidateList.count; ++i) gg_write8(gg::g_kdCandidateList, i, 0);
  build(colours);
  if (cache_used != 0) gg_set_word(gg::g_colorCacheUsed, cache_used);
  gg_set_word(gg::g_colorCellSplitThreshold, threshold);
  const uint32_t key = VM_FN(KdTreeRangeSearch)->address;
  const uint8_t flag = kVmHookOnEntry;
  g_root_searches = 0;
  EXPECT_EQ(vm_set_call_hooks(&key, &flag, watched ? 1 : 0, watched ? count_root_search : nullptr), 0);
  std::vector<uint8_t> state;
  const auto keep = [&](FarPtr p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) state.push_back(static_cast<uint8_t>(vm_read8(vm_far_add(p, i))));
  };
  for (const Rgb& q : queries) {
    state.push_back(static_cast<uint8_t>(nearest(q)));
    keep(vm_far(kVmDataSelector, vm_regs.sp - 400u), 400);
    state.push_back(static_cast<uint8_t>(vm_regs.low_water));
    state.push_back(static_cast<uint8_t>(vm_regs.low_water >> 8));
    for (const GameGlobal* g : {&gg::g_candidateCount, &gg::g_kdDepth, &gg::g_colorSearchRadius, &gg::g_searchMinR,
                                &gg::g_searchMaxB, &gg::g_colorCellNextFree, &gg::g_colorCacheUsed})
      keep(gg_addr(*g), 2);
    keep(gg_addr(gg::g_kdCandidateList), gg::g_kdCandidateList.bytes());
  }
  for (uint32_t level = 0; level < 64; ++level) {
    const ShadowFrame& f = vm_shadow_frame(level);
    for (const uint32_t v : {f.trace_mark, f.return_address, uint32_t{f.saved_bp}, uint32_t{f.ds}})
      for (uint32_t b = 0; b < 4; ++b) state.push_back(static_cast<uint8_t>(v >> (8 * b)));
  }
  keep(gg_read32(gg::g_colorCellTable, 0), 40000);
  keep(gg_read32(gg::g_colorCellSplitFlags, 0), 20000);
  keep(gg_read32(gg::g_colorCandidateCache, 0), 60000);
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  return state;
}

// Boxes that list no colour are not searched for real where no probe watches the range search: the
// stack below SP with its low-water mark, the frames' shadow levels, the search's words, the list,
// the cells and the cache are those the calls leave, after every query, with the probe on the range
// search making every call. A palette of the 16 colours and one of a tree 5 levels deep with colours
// near each other, at every cell level (splits at 0, 3 and the rule set's threshold).
TEST_F(GrColourMatchTest, BoxesSkippedWithoutTheirSearchLeaveTheMachineAsTheSearchDoes) {
  GrSeededBytes next{4242};
  std::vector<Rgb> near_colours;
  for (int i = 0; i < 24; ++i)
    near_colours.push_back({static_cast<uint8_t>(96 + next() % 64), static_cast<uint8_t>(96 + next() % 64), next()});
  const std::vector<Rgb> queries = next.colours(400);
  for (const uint16_t threshold : {uint16_t{0}, uint16_t{3}, static_cast<uint16_t>(GameRules::kColorCellSplitThreshold)})
    for (const std::vector<Rgb>& colours : {vga16(), near_colours}) {
      SCOPED_TRACE(testing::Message() << "threshold " << threshold << ", " << colours.size() << " colours");
      const uint16_t low_water = vm_regs.low_water;
      const auto run = [&](bool watched) {
        return machine_after_queries(colours, threshold, queries, low_water, watched);
      };
      const std::vector<uint8_t> skipped = run(false);
      const std::vector<uint8_t> searched = run(true);
      EXPECT_GT(g_root_searches, queries.size()) << "boxes grew past ones without a colour";
      ASSERT_EQ(skipped.size(), searched.size());
      EXPECT_EQ(gr_first_difference(skipped, searched), skipped.size()) << "the first byte that differs";
    }
}

// The box that lists a colour is searched on the host where no probe watches the range search, its
// nesting levels' last frames and shadow levels written as the calls leave them: trees 8 and 9
// levels deep (200 and all 256 colours, one of them in four places), whose searches nest deeper and
// list more colours than a small palette's, against the calls; and with the cache full, where no list
// is copied and so no later call covers the root search's frame. Small trees, measured node after
// node in the calls' order, one after another of the same size and of one node more than is so
// measured (each tree's order made afresh from its own entries). The probe's run searched for real.
TEST_F(GrColourMatchTest, TheListingBoxSearchedOnTheHostLeavesTheMachineAsItsCallsDo) {
  GrSeededBytes next{99};
  const std::vector<Rgb> queries = next.colours(300);
  const struct {
    uint32_t count;
    uint16_t cache_used;
  } cases[] = {{200, 0}, {256, 0}, {16, 59990}, {256, 59990}, {16, 0}, {16, 0}, {9, 0}, {32, 0}, {33, 0}};
  for (const auto& c : cases) {
    std::vector<Rgb> colours = next.colours(c.count);
    colours[7] = colours[3];
    if (c.count > 170) colours[70] = colours[170] = colours[3];
    SCOPED_TRACE(testing::Message() << c.count << " colours, cache used " << c.cache_used);
    const uint16_t low_water = vm_regs.low_water;
    const uint16_t threshold = GameRules::kColorCellSplitThreshold;
    const std::vector<uint8_t> on_host =
        machine_after_queries(colours, threshold, queries, low_water, false, c.cache_used);
    const std::vector<uint8_t> called =
        machine_after_queries(colours, threshold, queries, low_water, true, c.cache_used);
    EXPECT_GE(g_root_searches, queries.size() / 2) << "the probe's run made the searches";
    ASSERT_EQ(on_host.size(), called.size());
    EXPECT_EQ(gr_first_difference(on_host, called), on_host.size()) << "the first byte that differs";
  }
}

// A tree rewritten between queries at the last entry its searches read (the right child of its
// highest node, empty until then, now holding a 17th colour, the highest node's own) is searched as
// it now stands: the host's run, whose earlier queries measured the tree as it was, gives the
// answers, cells and lists of the probe's, which makes every call. The later queries lie about
// that colour, where the new node is reached first.
TEST_F(GrColourMatchTest, ATreeRewrittenAtTheLastEntryItsSearchesReadIsSearchedAsItStands) {
  GrSeededBytes next{31};
  const std::vector<Rgb> before = next.colours(50);
  const std::vector<Rgb> offsets = next.colours(100);
  const auto run = [&](bool watched) {
    build(vga16());
    const uint32_t key = VM_FN(KdTreeRangeSearch)->address;
    const uint8_t flag = kVmHookOnEntry;
    EXPECT_EQ(vm_set_call_hooks(&key, &flag, watched ? 1 : 0, watched ? count_root_search : nullptr), 0);
    std::vector<uint8_t> state;
    for (const Rgb& q : before) state.push_back(static_cast<uint8_t>(nearest(q)));
    uint32_t highest = 0;
    for (uint32_t node = 0; node < gg::g_kdTreeNodes.count; ++node)
      if (gg_read16(gg::g_kdTreeNodes, node) != 0xFFFF) highest = node;
    EXPECT_EQ(gg_read16(gg::g_kdTreeNodes, 2 * highest + 2), 0xFFFF);
    const uint16_t own = gg_read16(gg::g_kdTreeNodes, highest);
    for (uint32_t c = 0; c < 3; ++c) vm_write8(kPalette + 4 * 16 + c, vm_read8(kPalette + 4 * own + c));
    gg_write16(gg::g_kdTreeNodes, 2 * highest + 2, 16);
    for (const Rgb& offset : offsets) {
      Rgb q{};
      for (uint32_t c = 0; c < 3; ++c)
        q[c] = static_cast<uint8_t>(
            std::clamp(static_cast<int>(vm_read8(kPalette + 4 * own + c)) + offset[c] % 33 - 16, 0, 255));
      state.push_back(static_cast<uint8_t>(nearest(q)));
    }
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    for (const auto& [block, bytes] : {std::pair{&gg::g_colorCellTable, 40000u}, {&gg::g_colorCandidateCache, 60000u}})
      for (uint32_t i = 0; i < bytes; ++i)
        state.push_back(static_cast<uint8_t>(vm_read8(vm_far_add(gg_read32(*block, 0), i))));
    return state;
  };
  const std::vector<uint8_t> on_host = run(false);
  const std::vector<uint8_t> called = run(true);
  ASSERT_EQ(on_host.size(), called.size());
  EXPECT_EQ(gr_first_difference(on_host, called), on_host.size()) << "the first byte that differs";
}

// A palette whose 16 colours end its segment, where 256 colours could not lie after it, is searched
// as the same colours with room after them: the same answers, cells and lists.
TEST_F(GrColourMatchTest, APaletteAtItsSegmentsEndIsSearchedAsOneWithRoomAfterIt) {
  GrSeededBytes next{99};
  const std::vector<Rgb> queries = next.colours(300);
  const auto run = [&](FarPtr palette) {
    build(vga16(), palette);
    std::vector<uint8_t> state;
    for (const Rgb& q : queries) state.push_back(static_cast<uint8_t>(nearest(q, palette)));
    for (const auto& [block, bytes] : {std::pair{&gg::g_colorCellTable, 40000u}, {&gg::g_colorCandidateCache, 60000u}})
      for (uint32_t i = 0; i < bytes; ++i)
        state.push_back(static_cast<uint8_t>(vm_read8(vm_far_add(gg_read32(*block, 0), i))));
    return state;
  };
  const std::vector<uint8_t> roomy = run(kPalette);
  EXPECT_EQ(run(vm_far(vm_sel(kPalette), 0x10000 - 4 * 16)), roomy);
}

TEST_F(GrColourMatchTest, ASecondQueryInTheCellUsesItsList) {
  build(vga16());
  EXPECT_EQ(nearest({250, 10, 10}), 9);  // red
  const uint32_t cell = (250 & 0xF0) << 4 | (10 & 0xF0) | 10 >> 4;
  ASSERT_NE(cell_entry(cell), 0xFFFF);
  const uint16_t used = gg_word(gg::g_colorCacheUsed);

  // The tree and the box are not looked at again: the answers come from the cached list.
  gg_set_word(gg::g_colorSearchRadius, 999);
  for (uint32_t i = 0; i < 768; ++i) gg_write16(gg::g_kdTreeNodes, i, 0xFFFF);
  EXPECT_EQ(nearest({250, 10, 10}), 9);
  EXPECT_EQ(nearest({240, 15, 0}), 9);
  EXPECT_EQ(gg_word(gg::g_colorSearchRadius), 999);
  EXPECT_EQ(gg_word(gg::g_colorCacheUsed), used);
}

TEST_F(GrColourMatchTest, EvenRangesTakeTheirUpperAndLowerMiddleByTurns) {
  // Every component grows with the index, so each axis sorts the colours alike.
  std::vector<Rgb> six;
  for (uint8_t i = 0; i < 6; ++i) six.push_back({static_cast<uint8_t>(10 * i), static_cast<uint8_t>(10 * i + 1),
                                                 static_cast<uint8_t>(10 * i + 2)});
  build(six);
  // 0..5 takes 3 (upper); 0..2 takes 1; 4..5 takes 4 (lower), its 5 the right child.
  EXPECT_EQ(tree(8), (std::vector<uint16_t>{3, 1, 4, 0, 2, 0xFFFF, 5, 0xFFFF}));
  EXPECT_EQ(gg_word(gg::g_kdMedianToggle), 1);

  build({six[0], six[1], six[2], six[3]});
  // 0..3 takes 2 (upper); 0..1 takes 0 (lower), its 1 the right child; 3 alone.
  EXPECT_EQ(tree(7), (std::vector<uint16_t>{2, 0, 3, 0xFFFF, 1, 0xFFFF, 0xFFFF}));

  // The comparators order by their own component, whatever the others say.
  build({{9, 0, 0}, {1, 9, 0}, {5, 5, 9}});
  EXPECT_EQ(tree(3), (std::vector<uint16_t>{2, 1, 0})) << "red: 1, 2, 0";
}

// The matcher's answers are the search's own: over a grid of colours, each queried twice (the
// second time with the cube's entry already worked out), then at colours beside them in the same
// small cubes, for the 16 colours with their exact ties, for 16 random ones, and for two colours tied
// at red 55, the last red of a cube whose other colours go to the nearer one, listed second; one
// matcher loaded again for each palette's lists.
TEST_F(GrColourMatchTest, TheMatchersAnswersAreTheSearchsOwn) {
  GrSeededBytes next{777};
  const std::vector<Rgb> random = next.colours(16);
  GrColourMatcher matcher;
  const std::vector<Rgb> tied_at_a_cubes_end = {{0, 0, 0}, {110, 0, 0}};
  for (const std::vector<Rgb>& colours : {vga16(), random, tied_at_a_cubes_end}) {
    build(colours);
    std::vector<Rgb> grid = {{55, 0, 0}, {55, 3, 5}, {52, 7, 7}};
    for (uint32_t r = 0; r < 256; r += 17)
      for (uint32_t g = 0; g < 256; g += 15)
        for (uint32_t b = 0; b < 256; b += 13) grid.push_back({uint8_t(r), uint8_t(g), uint8_t(b)});
    for (const Rgb& q : grid) nearest(q);  // the cells' lists made
    ASSERT_TRUE(matcher.load(kPalette));
    uint32_t answered = 0, mismatched = 0;
    for (uint32_t step : {0u, 0u, 1u, 2u, 3u}) {
      for (const Rgb& grid_colour : grid) {
        Rgb q = grid_colour;
        for (uint32_t k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>((q[k] & ~3u) | ((q[k] + step * (k + 1)) & 3u));
        const int32_t found = matcher.find(q[0], q[1], q[2]);
        if (found < 0) continue;
        ++answered;
        mismatched += static_cast<uint16_t>(found) != nearest(q);
      }
    }
    EXPECT_EQ(mismatched, 0u);
    EXPECT_GT(answered, 4 * grid.size()) << "the matcher answered too few to show anything";
  }
}

// The matcher's answers at every colour of the small cubes along lines through the colour space,
// where cells' boundaries cross cubes and two or three candidates share one (up to their last red,
// green or blue), are the search's own, for the 16 colours, for 16 random ones, and for three that
// share the cube of reds 48-55 at green and blue 0-7: the one listed first wins only its last red,
// tied there with black, where it is nearer than the third.
TEST_F(GrColourMatchTest, TheMatchersAnswersAreTheSearchsOwnAtEveryColourOfTheCubes) {
  GrSeededBytes next{31337};
  const std::vector<Rgb> random = next.colours(16);
  const std::vector<Rgb> last_red_shared = {{0, 0, 0}, {110, 0, 0}, {52, 0, 60}};
  for (const std::vector<Rgb>& colours : {vga16(), random, last_red_shared}) {
    build(colours);
    std::vector<Rgb> cubes_colours;
    for (const auto& [g, b] : {std::pair<uint32_t, uint32_t>{0, 0}, std::pair<uint32_t, uint32_t>{128, 0},
                               std::pair<uint32_t, uint32_t>{96, 160}})
      for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t dg = 0; dg < 8; ++dg)
          for (uint32_t db = 0; db < 8; ++db) cubes_colours.push_back({uint8_t(r), uint8_t(g + dg), uint8_t(b + db)});
    std::vector<uint16_t> searched;
    for (const Rgb& q : cubes_colours) searched.push_back(nearest(q));
    GrColourMatcher matcher;
    ASSERT_TRUE(matcher.load(kPalette));
    uint32_t answered = 0, mismatched = 0;
    for (size_t i = 0; i < cubes_colours.size(); ++i) {
      const Rgb& q = cubes_colours[i];
      const int32_t found = matcher.find(q[0], q[1], q[2]);
      if (found < 0) continue;
      ++answered;
      mismatched += static_cast<uint16_t>(found) != searched[i];
    }
    EXPECT_EQ(mismatched, 0u);
    EXPECT_GT(answered, cubes_colours.size() / 2) << "the matcher answered too few to show anything";
  }
}

// One matcher over a run of pictures, its answers at every third colour of the cubes along lines
// through the colour space the search's own in each: the 16 colours with their own tree; the tree
// over 16 others, so that the same top cells list other colours, asked along the first line only
// and then along all; the 16 with their tree again; the 16 with silver moved, whose cells list the
// same colours; the 16 again with each square table entry its own number, which the cubes, worked
// out by plain squares, do not answer for. The cubes worked out under earlier lists are taken back
// only where a top cell lists the same for the same colours by plain squares, and those of a list
// not taken back are not either.
TEST_F(GrColourMatchTest, AMatcherKeptAcrossPicturesAnswersFromEachPicturesLists) {
  // Each line: its green and blue; the second and the first share their top cells.
  const std::pair<uint32_t, uint32_t> lines[] = {{128, 0}, {136, 8}, {96, 160}, {192, 192}};
  std::vector<Rgb> along[std::size(lines)];
  for (size_t line = 0; line < std::size(lines); ++line)
    for (uint32_t r = 0; r < 256; ++r)
      for (uint32_t dg = 0; dg < 8; dg += 3)
        for (uint32_t db = 0; db < 8; db += 3)
          along[line].push_back({uint8_t(r), uint8_t(lines[line].first + dg), uint8_t(lines[line].second + db)});
  GrSeededBytes next{4242};
  const std::vector<Rgb> others = next.colours(16);
  std::vector<Rgb> moved = vga16();
  moved[7] = {176, 208, 184};
  constexpr FarPtr kOtherPalette = kPalette + 0x400;
  struct Picture {
    const char* name;
    const std::vector<Rgb>* colours;  // the 16 colours of kPalette, vga16() where null
    const std::vector<Rgb>* tree;     // the tree's colours at kOtherPalette, the 16's own where null
    size_t lines;
    bool squares_plain = true;
  };
  const Picture pictures[] = {{"the 16", nullptr, nullptr, std::size(lines)},
                              {"another tree, one line", nullptr, &others, 1},
                              {"another tree", nullptr, &others, std::size(lines)},
                              {"the 16 again", nullptr, nullptr, std::size(lines)},
                              {"silver moved", &moved, nullptr, std::size(lines)},
                              {"the 16 again", nullptr, nullptr, std::size(lines)},
                              {"squares not squared", nullptr, nullptr, std::size(lines), false}};
  GrColourMatcher matcher;
  for (const Picture& picture : pictures) {
    build(picture.colours != nullptr ? *picture.colours : vga16());
    if (picture.tree != nullptr) build(*picture.tree, kOtherPalette);
    for (uint32_t i = 0; i < gg::g_squareTable.count; ++i)
      gg_write32(gg::g_squareTable, i, picture.squares_plain ? i * i : i);
    std::vector<Rgb> asked;
    for (size_t line = 0; line < picture.lines; ++line)
      asked.insert(asked.end(), along[line].begin(), along[line].end());
    std::vector<uint16_t> searched;
    for (const Rgb& q : asked) searched.push_back(nearest(q));
    ASSERT_TRUE(matcher.load(kPalette));
    uint32_t answered = 0, mismatched = 0;
    for (uint32_t twice = 0; twice < 2; ++twice)
      for (size_t i = 0; i < asked.size(); ++i) {
        const int32_t found = matcher.find(asked[i][0], asked[i][1], asked[i][2]);
        if (found < 0) continue;
        ++answered;
        mismatched += static_cast<uint16_t>(found) != searched[i];
      }
    EXPECT_EQ(mismatched, 0u) << picture.name;
    EXPECT_GT(answered, asked.size()) << picture.name << ": the matcher answered too few to show anything";
  }
}

TEST_F(GrColourMatchTest, AnswersThatDifferFromTheTrueNearestArePinned) {
  GrSeededBytes next{12345};
  const std::vector<Rgb> colours = next.colours(16);
  build(colours);
  struct Differing {
    Rgb query;
    uint16_t got, truth;
    bool operator==(const Differing&) const = default;
  };
  std::vector<Differing> differing;
  const auto distance = [&](const Rgb& q, uint16_t i) {
    uint32_t d = 0;
    for (uint32_t k = 0; k < 3; ++k) d += (q[k] - colours[i][k]) * (q[k] - colours[i][k]);
    return d;
  };
  for (int i = 0; i < 3000; ++i) {
    const Rgb q{next(), next(), next()};
    const uint16_t got = nearest(q), truth = brute_force(q);
    if (got == truth) continue;
    differing.push_back({q, got, truth});
    EXPECT_GT(distance(q, got), distance(q, truth)) << "a tie is never counted as a difference";
  }
  // Only the candidates of the cell's first non-empty box are weighed: a nearer colour just
  // outside that box loses. These are the matching's answers, not faults to mend.
  EXPECT_EQ(differing.size(), 222u);
  ASSERT_GE(differing.size(), 4u);
  EXPECT_EQ(std::vector<Differing>(differing.begin(), differing.begin() + 4),
            (std::vector<Differing>{{{210, 54, 93}, 13, 0},
                                    {{92, 135, 186}, 2, 5},
                                    {{180, 56, 50}, 13, 9},
                                    {{220, 97, 95}, 3, 12}}));
}

}  // namespace
