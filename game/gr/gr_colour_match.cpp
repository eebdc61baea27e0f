// Code segment 10C0: the nearest-colour search of the dithering, a kd-tree with a cache of cells.
#include "game/gr/gr_colour_match.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

constexpr uint16_t kGmemFixedZeroed = 0x0040;
constexpr uint16_t kCacheBytes = 60000, kFlagBytes = 20000, kCellTableBytes = 40000;
constexpr uint16_t kSquares = 512;
constexpr uint16_t kTreeEntries = 768;
constexpr uint16_t kEmpty = 0xFFFF;
constexpr uint16_t kFirstSubCell = 4096, kSubCellLimit = 19984;
constexpr int16_t kDeepestLevel = 6;

// The search box's bounds by axis (0 red, 1 green, 2 blue).
// The colours the candidates' host bytes hold: the 16 of the display the dithering matches to.
constexpr uint32_t kMatchHostColours = 16;
const GameGlobal* const kBoxMin[3] = {&gg::g_searchMinR, &gg::g_searchMinG, &gg::g_searchMinB};
const GameGlobal* const kBoxMax[3] = {&gg::g_searchMaxR, &gg::g_searchMaxG, &gg::g_searchMaxB};
const GameGlobal* const kCentre[3] = {&gg::g_searchCentreR, &gg::g_searchCentreG, &gg::g_searchCentreB};

VM_INLINE int16_t sword(const GameGlobal& g) { return static_cast<int16_t>(gg_word(g)); }

uint8_t palette_component(uint16_t colour, uint32_t axis) {
  return static_cast<uint8_t>(vm_read8(vm_far_add(gg_read32(gg::g_kdPalette, 0), 4u * colour + axis)));
}

FarPtr cell_table() { return gg_read32(gg::g_colorCellTable, 0); }
FarPtr split_flags() { return gg_read32(gg::g_colorCellSplitFlags, 0); }
FarPtr candidate_cache() { return gg_read32(gg::g_colorCandidateCache, 0); }
uint16_t cell_entry(uint32_t cell) { return static_cast<uint16_t>(vm_read16(vm_far_add(cell_table(), 2 * cell))); }
void set_cell_entry(uint32_t cell, uint16_t v) { vm_write16(vm_far_add(cell_table(), 2 * cell), v); }
bool split(uint32_t cell) { return vm_read8(vm_far_add(split_flags(), cell)) != 0; }

// A child entry past the table is empty: a palette of many colours leaves leaves deep enough
// for their children to lie beyond it.
uint16_t tree_entry(uint32_t node) { return node < kTreeEntries ? gg_read16(gg::g_kdTreeNodes, node) : kEmpty; }

uint32_t compare_by(const FunctionRecord* record, uint32_t ret, FarPtr a, FarPtr b, uint32_t axis) {
  return fr_framed(record, ret, [&](uint16_t) {
    const uint8_t x = palette_component(static_cast<uint16_t>(vm_read16(a)), axis);
    const uint8_t y = palette_component(static_cast<uint16_t>(vm_read16(b)), axis);
    return rt_set_ax(x > y ? 1u : x < y ? 0xFFFFu : 0u);
  });
}

void set_box(uint16_t radius) {
  gg_set_word(gg::g_colorSearchRadius, radius);
  for (uint32_t axis = 0; axis < 3; ++axis) {
    const int16_t centre = sword(*kCentre[axis]);
    gg_set_word(*kBoxMin[axis], static_cast<uint16_t>(centre - radius));
    gg_set_word(*kBoxMax[axis], static_cast<uint16_t>(centre + radius));
  }
}

struct LevelShape {
  uint16_t step, mask, half;
};
constexpr LevelShape kLevels[3] = {{24, 0xF0, 8}, {12, 0xF8, 4}, {6, 0xFC, 2}};

}  // namespace

uint32_t InitColorMatchBuffers(uint32_t ret) {
  return fr_framed(VM_FN(InitColorMatchBuffers), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(InitColorMatchBuffers);
    for (uint32_t i = 0; i < kSquares; ++i) gg_write32(gg::g_squareTable, i, i * i);
    const std::pair<const GameGlobal*, const GameGlobal*> blocks[] = {
        {&gg::g_hColorCandidateCache, &gg::g_colorCandidateCache},
        {&gg::g_hColorCellFlags, &gg::g_colorCellSplitFlags},
        {&gg::g_hColorCellTable, &gg::g_colorCellTable}};
    const uint16_t sizes[] = {kCacheBytes, kFlagBytes, kCellTableBytes};
    for (uint32_t i = 0; i < 3; ++i) {
      const uint16_t h = rt_call_pascal(GlobalAlloc_adapter, from, kGmemFixedZeroed, uint32_t{sizes[i]});
      gg_set_word(*blocks[i].first, h);
      gg_write32(*blocks[i].second, 0, h != 0 ? rt_call_pascal(GlobalLock_adapter, from, h) : 0);
      // The game goes on without its blocks; here a missing one ends the matching before it starts.
      if (h == 0) {
        for (uint32_t j = 0; j < i; ++j) {
          rt_call_pascal(GlobalUnlock_adapter, from, gg_word(*blocks[j].first));
          rt_call_pascal(GlobalFree_adapter, from, gg_word(*blocks[j].first));
          gg_set_word(*blocks[j].first, 0);
        }
        return rt_set_ax(0);
      }
    }
    return rt_set_ax(1);
  });
}

uint32_t FreeColorMatchBuffers(uint32_t ret) {
  return fr_framed(VM_FN(FreeColorMatchBuffers), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(FreeColorMatchBuffers);
    for (const GameGlobal* h : {&gg::g_hColorCandidateCache, &gg::g_hColorCellFlags, &gg::g_hColorCellTable}) {
      rt_call_pascal(GlobalUnlock_adapter, from, gg_word(*h));
      rt_call_pascal(GlobalFree_adapter, from, gg_word(*h));
    }
  });
}

uint32_t ExpandPaletteToColorTriples(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count) {
  return fr_framed(VM_FN(ExpandPaletteToColorTriples), ret, [&](uint16_t) {
    FarPtr to = destination, of = source;
    for (int16_t i = 0; i < static_cast<int16_t>(count); ++i) {
      for (uint32_t c = 0; c < 3; ++c) vm_write16(vm_far_add(to, 2 * c), vm_read8(vm_far_add(of, c)));
      to = vm_far_add(to, 8);
      of = vm_far_add(of, 4);
    }
  });
}

uint32_t BuildPaletteKdTree(uint32_t ret, FarPtr palette, uint16_t count) {
  return fr_framed(VM_FN(BuildPaletteKdTree), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BuildPaletteKdTree);
    gg_set_word(gg::g_kdDepth, 0);
    gg_set_word(gg::g_kdMedianToggle, 1);
    gg_write32(gg::g_kdCurrentComparator, 0, VM_FN(CompareColorIndicesByRed)->address);
    gg_write32(gg::g_kdPalette, 0, palette);
    gg_set_word(gg::g_colorCacheUsed, 0);
    gg_set_word(gg::g_colorCellNextFree, kFirstSubCell);
    gg_set_word(gg::g_kdNumColors, count);
    rt_call_caller_pops(rt16::memset, from, gg_addr(gg::g_kdTreeNodes), uint16_t{0xFF}, uint16_t{2 * kTreeEntries});
    rt_call_caller_pops(rt16::memset, from, gg_addr(gg::g_kdSortIndices), uint16_t{0}, uint16_t{512});
    rt_call_caller_pops(rt16::_fmemset, from, cell_table(), uint16_t{0xFF}, kCellTableBytes);
    rt_call_caller_pops(rt16::_fmemset, from, split_flags(), uint16_t{0}, kFlagBytes);
    rt_call_caller_pops(rt16::_fmemset, from, candidate_cache(), uint16_t{0}, kCacheBytes);
    for (int16_t i = 0; i < static_cast<int16_t>(count); ++i) gg_write16(gg::g_kdSortIndices, i, i);
    rt_call_caller_pops(BuildKdTreeNode, from, uint16_t{0}, static_cast<uint16_t>(count - 1), uint16_t{0});
    return rt_set_ax(1);
  });
}

uint32_t BuildKdTreeNode(uint32_t ret, uint16_t low_word, uint16_t high_word, uint16_t node) {
  return fr_framed(VM_FN(BuildKdTreeNode), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BuildKdTreeNode);
    const auto low = static_cast<int16_t>(low_word), high = static_cast<int16_t>(high_word);
    const uint32_t comparator = gg_read32(gg::g_kdCurrentComparator, 0);
    if (low >= high) {
      gg_write16(gg::g_kdTreeNodes, node, gg_read16(gg::g_kdSortIndices, static_cast<uint32_t>(low)));
      return;
    }
    rt_call_caller_pops(rt16::qsort, from, gg_addr(gg::g_kdSortIndices, static_cast<uint32_t>(low)),
                        static_cast<uint16_t>(high - low + 1), uint16_t{2}, comparator);
    int16_t median = static_cast<int16_t>((low + high) >> 1);
    if ((high - low + 1) % 2 == 0) {
      const uint16_t upper = gg_word(gg::g_kdMedianToggle);
      gg_set_word(gg::g_kdMedianToggle, upper ^ 1u);
      if (upper != 0) ++median;
    }
    gg_write16(gg::g_kdTreeNodes, node, gg_read16(gg::g_kdSortIndices, static_cast<uint32_t>(median)));
    const auto depth = static_cast<int16_t>(gg_word(gg::g_kdDepth) + 1);
    gg_set_word(gg::g_kdDepth, static_cast<uint16_t>(depth));
    gg_write32(gg::g_kdCurrentComparator, 0, gg_read32(gg::g_kdAxisComparators, static_cast<uint32_t>(depth % 3)));
    const auto left = static_cast<uint16_t>(2 * node + 1), right = static_cast<uint16_t>(2 * node + 2);
    if (high - low == 1) {
      if (median == low) rt_call_caller_pops(BuildKdTreeNode, from, high_word, high_word, right);
      else rt_call_caller_pops(BuildKdTreeNode, from, low_word, low_word, left);
    } else {
      rt_call_caller_pops(BuildKdTreeNode, from, low_word, static_cast<uint16_t>(median - 1), left);
      rt_call_caller_pops(BuildKdTreeNode, from, static_cast<uint16_t>(median + 1), high_word, right);
    }
    gg_set_word(gg::g_kdDepth, static_cast<uint16_t>(depth - 1));
    gg_write32(gg::g_kdCurrentComparator, 0, comparator);
  });
}

uint32_t CompareColorIndicesByRed(uint32_t ret, FarPtr a, FarPtr b) {
  return compare_by(VM_FN(CompareColorIndicesByRed), ret, a, b, 0);
}
uint32_t CompareColorIndicesByGreen(uint32_t ret, FarPtr a, FarPtr b) {
  return compare_by(VM_FN(CompareColorIndicesByGreen), ret, a, b, 1);
}
uint32_t CompareColorIndicesByBlue(uint32_t ret, FarPtr a, FarPtr b) {
  return compare_by(VM_FN(CompareColorIndicesByBlue), ret, a, b, 2);
}

uint32_t KdTreeRangeSearch(uint32_t ret, uint16_t node) {
  return fr_framed(VM_FN(KdTreeRangeSearch), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(KdTreeRangeSearch);
    const uint16_t colour = gg_read16(gg::g_kdTreeNodes, node);
    const auto depth = static_cast<int16_t>(gg_word(gg::g_kdDepth));
    const uint32_t axis = static_cast<uint32_t>(depth % 3);
    // The box's six words, each named by itself so that its read is a constant one.
    const int16_t low[3] = {sword(gg::g_searchMinR), sword(gg::g_searchMinG), sword(gg::g_searchMinB)};
    const int16_t high[3] = {sword(gg::g_searchMaxR), sword(gg::g_searchMaxG), sword(gg::g_searchMaxB)};
    const FarPtr palette = gg_read32(gg::g_kdPalette, 0);
    const auto component = [&](uint32_t a) -> int16_t {
      return static_cast<uint8_t>(vm_read8(vm_far_add(palette, 4u * colour + a)));
    };
    // The first 256 colours' host bytes found from the palette's address alone, so that finding
    // them overlaps the tree's read instead of following it; where they are not all on host memory,
    // or the colour lies past them, the checked reads.
    const uint8_t* const first_colours = vm_host_fast(palette, 4u * 256);
    const uint8_t* const bytes = first_colours != nullptr && colour < 256 ? first_colours + 4u * colour : nullptr;
    const int16_t v = bytes != nullptr ? bytes[axis] : component(axis);
    const bool low_side = v >= low[axis];
    const bool high_side = v <= high[axis];
    if (low_side && high_side) {
      bool inside = true;
      for (uint32_t a = 0; a < 3; ++a) {
        const int16_t c = bytes != nullptr ? bytes[a] : component(a);
        inside = inside && low[a] <= c && c <= high[a];
      }
      if (inside) {
        const auto count = static_cast<uint16_t>(gg_word(gg::g_candidateCount));
        gg_write8(gg::g_kdCandidateList, count, static_cast<uint8_t>(colour));
        gg_set_word(gg::g_candidateCount, static_cast<uint16_t>(count + 1));
      }
    }
    gg_set_word(gg::g_kdDepth, static_cast<uint16_t>(depth + 1));
    const uint32_t left = 2u * node + 1, right = 2u * node + 2;
    if (high_side && tree_entry(right) != kEmpty)
      rt_call_caller_pops(KdTreeRangeSearch, from, static_cast<uint16_t>(right));
    if (low_side && tree_entry(left) != kEmpty)
      rt_call_caller_pops(KdTreeRangeSearch, from, static_cast<uint16_t>(left));
    gg_set_word(gg::g_kdDepth, static_cast<uint16_t>(depth));
  });
}

namespace {

// A box's search leaves no trace but its frames when it lists no colour; the next box, larger about
// the same centre, visits every node the smaller one visited, at the same depths, after it, pushing
// its frames over theirs and taking the stack as low. So where no probe can see the calls, no stop
// address waits and the frames of the deepest search fit, a box without a colour inside is not
// searched for real. The widest box so skipped: far from where the box's words would wrap.
constexpr uint16_t kSkippedBoxRadius = 1024;
constexpr uint32_t kSearchLevels = 10;  // the tree's 768 entries lie within 10 levels

bool range_search_unwatched() {
  static const FunctionRecord* const kSearch[] = {VM_FN(KdTreeRangeSearch)};
  // A level's node argument and frame.
  const uint32_t level_bytes = 2 + vm_frame_detail::frame_bytes(kSearch[0]);
  return fr_leaves_unwatched(kSearch, 1, kSearchLevels, kSearchLevels * level_bytes);
}

// A small tree's nodes in the order the range search visits them (each node, then its right subtree,
// then its left), each with its parent's place in that order, the side it hangs on and its level:
// measured whole, node after node, where the walks below wait at every node on the one before. Made
// again whenever the tree's entries it read (its nodes and their children's, all below extent) differ
// from those it was made from; empty (the walks taken) for a tree of more nodes, more levels than
// the search nests or a colour past the first 256.
constexpr uint32_t kPlannedNodes = 32;
struct GrSearchPlan {
  uint8_t tree[2 * kTreeEntries] = {};
  uint32_t extent = 0;
  bool made = false;
  uint32_t count = 0;
  uint16_t node[kPlannedNodes];
  uint8_t colour[kPlannedNodes];
  uint8_t parent[kPlannedNodes];
  uint8_t level[kPlannedNodes];
  bool right[kPlannedNodes];
};

const GrSearchPlan& gr_search_plan(const uint8_t* tree) {
  static GrSearchPlan plan;
  if (plan.made && std::memcmp(plan.tree, tree, 2 * plan.extent) == 0) return plan;
  plan.made = true;
  plan.count = 0;
  plan.extent = kTreeEntries;
  std::memcpy(plan.tree, tree, sizeof plan.tree);
  uint32_t extent = 0;
  const auto entry = [&](uint32_t node) {
    uint16_t v = kEmpty;
    if (node < kTreeEntries) std::memcpy(&v, tree + 2 * node, 2);
    extent = std::max(extent, std::min(node + 1, uint32_t{kTreeEntries}));
    return v;
  };
  // node << 16 | parent's place << 8 | level, the right child's bit 7 of the level byte.
  uint32_t pending[2 * kPlannedNodes + 2];
  uint32_t waiting = 0;
  pending[waiting++] = 0;
  uint32_t count = 0;
  while (waiting != 0) {
    const uint32_t item = pending[--waiting];
    const uint32_t node = item >> 16, level = item & 0x7F;
    const uint16_t colour = entry(node);
    if (count == kPlannedNodes || level >= kSearchLevels || colour >= 256 || waiting + 2 > std::size(pending))
      return plan;  // count left at 0: not planned
    plan.node[count] = static_cast<uint16_t>(node);
    plan.colour[count] = static_cast<uint8_t>(colour);
    plan.parent[count] = static_cast<uint8_t>(item >> 8);
    plan.level[count] = static_cast<uint8_t>(level);
    plan.right[count] = (item & 0x80) != 0;
    const uint32_t left = 2 * node + 1, right = 2 * node + 2;
    if (entry(left) != kEmpty) pending[waiting++] = left << 16 | count << 8 | (level + 1);
    if (entry(right) != kEmpty) pending[waiting++] = right << 16 | count << 8 | 0x80 | (level + 1);
    ++count;
  }
  plan.count = count;
  plan.extent = extent;
  return plan;
}

// A planned tree's nodes as least_listing_radius measured them about the search's centre: the least
// radius at which the search from the root visits each and at which it lists it, so that the box
// searched at last is worked out from them; plan null where the tree was not planned.
struct GrPlannedReach {
  const GrSearchPlan* plan = nullptr;
  int16_t depth;
  int32_t centre[3];
  int32_t reach[kPlannedNodes];
  int32_t listed[kPlannedNodes];
};

// The least radius of a box about the search's centre for which KdTreeRangeSearch from the root
// lists a colour, as it reads the tree and the palette: a node is visited at a radius past each of
// its ancestors' sides, and listed at one past its colour's distance on every axis. 0 (every box
// searched) where a read is not on the host bytes of the tree and the palette's first 256 colours,
// or the centre is where the box's words could wrap. A planned tree's nodes are left in measured.
int32_t least_listing_radius(GrPlannedReach* measured) {
  const int32_t centre[3] = {sword(gg::g_searchCentreR), sword(gg::g_searchCentreG), sword(gg::g_searchCentreB)};
  const int16_t first_depth = sword(gg::g_kdDepth);
  const uint8_t* tree = vm_try_host(gg_addr(gg::g_kdTreeNodes), 2 * kTreeEntries);
  const uint8_t* colours = vm_try_host(gg_read32(gg::g_kdPalette, 0), 4 * 256);
  if (tree == nullptr || colours == nullptr || first_depth < 0 || first_depth > 0x7000) return 0;
  for (const int32_t c : centre)
    if (c < -int32_t{kSkippedBoxRadius} || c > int32_t{kSkippedBoxRadius}) return 0;
  // A planned tree: every node measured, the least over all of them the walk's, for a node the walk
  // leaves out is reached at no less than the least it has found by then.
  if (const GrSearchPlan& plan = gr_search_plan(tree); plan.count != 0) {
    int32_t* const reach = measured->reach;
    uint32_t axis_at[kSearchLevels];
    for (uint32_t level = 0, axis = static_cast<uint32_t>(first_depth % 3); level < kSearchLevels; ++level) {
      axis_at[level] = axis;
      axis = axis == 2 ? 0 : axis + 1;
    }
    int32_t least = INT32_MAX;
    for (uint32_t i = 0; i < plan.count; ++i) {
      const uint8_t* bytes = colours + 4u * plan.colour[i];
      int32_t at = 0;
      if (i != 0) {
        const uint32_t p = plan.parent[i];
        const uint32_t axis = axis_at[plan.level[p]];
        const int32_t side = colours[4u * plan.colour[p] + axis] - centre[axis];
        at = std::max(reach[p], plan.right[i] ? side : -side);
      }
      reach[i] = at;
      int32_t listed = at;
      for (uint32_t a = 0; a < 3; ++a) listed = std::max(listed, std::abs(bytes[a] - centre[a]));
      measured->listed[i] = listed;
      least = std::min(least, listed);
    }
    measured->plan = &plan;
    measured->depth = first_depth;
    std::memcpy(measured->centre, centre, sizeof centre);
    return least;
  }
  const auto entry = [&](uint32_t node) {
    uint16_t v = kEmpty;
    if (node < kTreeEntries) std::memcpy(&v, tree + 2 * node, 2);
    return v;
  };
  struct Visit {
    uint16_t node;
    uint16_t axis;   // the depth's axis, so that a level's axis is the one above it moved on by one
    int32_t radius;  // the least at which the search reaches the node
  };
  // Kept as one word each, stored and loaded whole: a visit stored field by field and loaded at once
  // cannot be forwarded from its stores and waited for them, which was most of this routine's time.
  const auto pack = [](uint32_t node, uint32_t axis, int32_t radius) {
    return (node & 0xFFFFu) | static_cast<uint64_t>(axis) << 16 | static_cast<uint64_t>(static_cast<uint32_t>(radius))
                                                                      << 32;
  };
  uint64_t pending[2 * kSearchLevels + 2];
  uint32_t count = 0;
  pending[count++] = pack(0, static_cast<uint32_t>(first_depth % 3), 0);
  int32_t least = INT32_MAX;
  while (count != 0) {
    const uint64_t packed = pending[--count];
    const Visit v = {static_cast<uint16_t>(packed), static_cast<uint16_t>(packed >> 16),
                     static_cast<int32_t>(packed >> 32)};
    const uint16_t colour = entry(v.node);
    if (colour >= 256) return 0;
    const uint8_t* bytes = colours + 4 * colour;
    int32_t listed = v.radius;
    for (uint32_t a = 0; a < 3; ++a) listed = std::max(listed, std::abs(bytes[a] - centre[a]));
    least = std::min(least, listed);
    const uint32_t axis = v.axis;
    const uint32_t left = 2u * v.node + 1, right = 2u * v.node + 2;
    const int32_t to_right = std::max(v.radius, bytes[axis] - centre[axis]);
    const int32_t to_left = std::max(v.radius, centre[axis] - bytes[axis]);
    if (count + 2 > std::size(pending)) return 0;
    const uint32_t below = axis == 2 ? 0 : axis + 1;
    if (to_right < least && entry(right) != kEmpty) pending[count++] = pack(right, below, to_right);
    if (to_left < least && entry(left) != kEmpty) pending[count++] = pack(left, below, to_left);
  }
  return least;
}

// KdTreeRangeSearch from the root worked out on the host where range_search_unwatched holds, as the
// calls leave the machine: the listed colours and their count, the depth word as it was, and below
// SP each nesting level's last frame (the node argument, the far return address, the marked BP)
// with its shadow level and the low-water mark, for every call at one level pushes the same bytes
// at the same place but for its node. False, with nothing written, where a read is not on the host
// bytes of the tree, the palette's first 256 colours and the list, or the list would overflow. A
// planned tree measured about the box's centre is searched from its nodes' radii.
bool range_search_on_host(uint32_t from, const GrPlannedReach& measured) {
  const FunctionRecord* const record = VM_FN(KdTreeRangeSearch);
  const uint8_t* const tree = vm_try_host(gg_addr(gg::g_kdTreeNodes), 2 * kTreeEntries);
  const uint8_t* const colours = vm_try_host(gg_read32(gg::g_kdPalette, 0), 4 * 256);
  uint8_t* const list = vm_try_host(gg_addr(gg::g_kdCandidateList), gg::g_kdCandidateList.bytes());
  const int16_t first_depth = sword(gg::g_kdDepth);
  if (tree == nullptr || colours == nullptr || list == nullptr || first_depth < 0 || first_depth > 0x7000 ||
      !fr_plain_far_leaf(record))
    return false;
  const auto entry = [&](uint32_t node) {
    uint16_t v = kEmpty;
    if (node < kTreeEntries) std::memcpy(&v, tree + 2 * node, 2);
    return v;
  };
  const int16_t low[3] = {sword(gg::g_searchMinR), sword(gg::g_searchMinG), sword(gg::g_searchMinB)};
  const int16_t high[3] = {sword(gg::g_searchMaxR), sword(gg::g_searchMaxG), sword(gg::g_searchMaxB)};
  // Each level's axis with the box's bounds on it, worked out before the walk waits on them.
  uint8_t axis_at[kSearchLevels];
  int16_t low_at[kSearchLevels], high_at[kSearchLevels];
  for (uint32_t level = 0, axis = static_cast<uint32_t>(first_depth % 3); level < kSearchLevels; ++level) {
    axis_at[level] = static_cast<uint8_t>(axis);
    low_at[level] = low[axis], high_at[level] = high[axis];
    axis = axis == 2 ? 0 : axis + 1;
  }
  const uint16_t first_count = gg_word(gg::g_candidateCount);
  uint32_t count = first_count;
  uint8_t listed[kTreeEntries];
  uint16_t last_node[kSearchLevels];
  uint32_t levels = 0;
  // The calls in their order: a node, then its right subtree, then its left.
  uint32_t pending[2 * kSearchLevels + 2];  // node << 8 | level
  uint32_t waiting = 0;
  pending[waiting++] = 0;
  // A planned tree measured about the box's centre from the same depth: each node visited, and
  // listed, where the box's radius is no less than the node's, in the calls' order. The box's words
  // are those of that centre and one radius, so the radii answer as the bounds do.
  const int32_t radius = high[0] - measured.centre[0];
  bool boxed = measured.plan != nullptr && measured.depth == first_depth && radius >= 0;
  for (uint32_t a = 0; a < 3 && boxed; ++a)
    boxed = low[a] == measured.centre[a] - radius && high[a] == measured.centre[a] + radius;
  if (boxed) {
    const GrSearchPlan& plan = *measured.plan;
    waiting = 0;
    for (uint32_t i = 0; i < plan.count; ++i) {
      if (measured.reach[i] > radius) continue;
      const uint32_t level = plan.level[i];
      last_node[level] = plan.node[i];
      levels = std::max(levels, level + 1);
      if (measured.listed[i] <= radius) {
        if (count >= gg::g_kdCandidateList.count) return false;
        listed[count++ - first_count] = plan.colour[i];
      }
    }
  }
  // A planned tree: each node visited where its parent was and the parent's colour lies on its side
  // of the box, in the calls' order.
  else if (const GrSearchPlan& plan = gr_search_plan(tree); plan.count != 0) {
    waiting = 0;
    bool visited[kPlannedNodes];
    for (uint32_t i = 0; i < plan.count; ++i) {
      const uint32_t level = plan.level[i];
      bool seen = true;
      if (i != 0) {
        const uint32_t p = plan.parent[i];
        const uint32_t axis = axis_at[plan.level[p]];
        const uint8_t side = colours[4u * plan.colour[p] + axis];
        seen = visited[p] && (plan.right[i] ? side <= high_at[plan.level[p]] : side >= low_at[plan.level[p]]);
      }
      visited[i] = seen;
      if (!seen) continue;
      last_node[level] = plan.node[i];
      levels = std::max(levels, level + 1);
      const uint8_t* bytes = colours + 4u * plan.colour[i];
      if (low[0] <= bytes[0] && bytes[0] <= high[0] && low[1] <= bytes[1] && bytes[1] <= high[1] &&
          low[2] <= bytes[2] && bytes[2] <= high[2]) {
        if (count >= gg::g_kdCandidateList.count) return false;
        listed[count++ - first_count] = plan.colour[i];
      }
    }
  }
  while (waiting != 0) {
    const uint32_t node = pending[--waiting] >> 8, level = pending[waiting] & 0xFF;
    if (level >= kSearchLevels) return false;
    last_node[level] = static_cast<uint16_t>(node);
    levels = std::max(levels, level + 1);
    const uint16_t colour = entry(node);
    if (colour >= 256) return false;
    const uint8_t* bytes = colours + 4u * colour;
    const uint8_t on_axis = bytes[axis_at[level]];
    const bool low_side = on_axis >= low_at[level], high_side = on_axis <= high_at[level];
    if (low_side && high_side && low[0] <= bytes[0] && bytes[0] <= high[0] && low[1] <= bytes[1] &&
        bytes[1] <= high[1] && low[2] <= bytes[2] && bytes[2] <= high[2]) {
      if (count >= gg::g_kdCandidateList.count) return false;
      listed[count++ - first_count] = static_cast<uint8_t>(colour);
    }
    if (waiting + 2 > std::size(pending)) return false;
    const uint32_t left = 2 * node + 1, right = 2 * node + 2;
    if (low_side && entry(left) != kEmpty) pending[waiting++] = left << 8 | (level + 1);
    if (high_side && entry(right) != kEmpty) pending[waiting++] = right << 8 | (level + 1);
  }
  // Each level: the argument word, then the frame its prologue pushes, one level below the other.
  const uint32_t level_bytes = 2 + vm_frame_detail::frame_bytes(record);
  const uint16_t sp = vm_regs.sp, bp = vm_regs.bp;
  const uint32_t depth = vm_shadow_depth;
  const uint32_t image_bytes = levels * level_bytes;
  uint8_t* const stack = image_bytes <= sp ? vm_frame_detail::stack_span(sp - image_bytes, image_bytes) : nullptr;
  if (stack == nullptr) return false;
  bool imaged = true;
  for (uint32_t level = 0; level < levels && imaged; ++level) {
    const uint32_t at = sp - level * level_bytes;
    vm_frame_detail::image_word(stack + (at - 2) - (sp - image_bytes), last_node[level]);
    // The argument's push lowers the low-water mark less than the frame's below it.
    vm_regs.sp = static_cast<uint16_t>(at - 2);
    imaged = fr_leaf_image(record, level == 0 ? from : VM_FROM(KdTreeRangeSearch));
    vm_regs.sp = vm_regs.bp = static_cast<uint16_t>(at - level_bytes);
    ++vm_shadow_depth;
  }
  vm_regs.sp = sp, vm_regs.bp = bp;
  vm_shadow_depth = depth;
  // A frame that could not be imaged is left to the calls, which push again what was stored.
  if (!imaged) return false;
  std::memcpy(list + first_count, listed, count - first_count);
  gg_set_word(gg::g_candidateCount, static_cast<uint16_t>(count));
  return true;
}

// The boxes about the search's centre from the one of radius, set, each step larger than the one
// before, searched from the root until one lists a colour; those that list none skipped and the
// last searched on the host where range_search_unwatched holds. Out of FindNearestPaletteColor's
// body, so that the measured tree's room on the stack is not made at every query.
[[gnu::noinline]] void search_growing_boxes(uint32_t from, uint16_t radius, uint16_t step) {
  GrPlannedReach measured;
  const int32_t least = range_search_unwatched() ? least_listing_radius(&measured) : 0;
  // The boxes skipped leave nothing but the last one's words: the first to be searched is set at once.
  if (radius <= kSkippedBoxRadius && radius < least) {
    const int32_t searched = std::min(least, int32_t{kSkippedBoxRadius} + 1);
    radius = static_cast<uint16_t>(radius + (searched - radius + step - 1) / step * step);
    set_box(radius);
    gg_set_word(gg::g_kdDepth, 0);
  }
  for (;;) {
    if (radius > kSkippedBoxRadius || radius >= least) {
      // A box at the least radius lists a colour, and its search is the last: worked out on the
      // host where it can be.
      if (least == 0 || !range_search_on_host(from, measured)) rt_call_caller_pops(KdTreeRangeSearch, from, uint16_t{0});
      if (gg_word(gg::g_candidateCount) != 0) return;
    }
    radius = static_cast<uint16_t>(radius + step);
    set_box(radius);
    gg_set_word(gg::g_kdDepth, 0);
  }
}

// The nearest of candidates i onward through the checked reads, from the best found before them.
uint16_t nearest_checked(FarPtr list, FarPtr palette, const uint16_t query[3], int16_t i, int16_t count, uint32_t best,
                         uint16_t result) {
  for (; i < count; ++i) {
    const uint8_t colour = static_cast<uint8_t>(vm_read8(vm_far_add(list, static_cast<uint32_t>(i))));
    uint32_t d = 0;
    for (uint32_t axis = 0; axis < 3; ++axis) {
      const int32_t diff = static_cast<int16_t>(query[axis]) -
                           static_cast<int32_t>(vm_read8(vm_far_add(palette, 4u * colour + axis)));
      d += gg_read32(gg::g_squareTable, static_cast<uint32_t>(diff < 0 ? -diff : diff));
    }
    if (d < best) {
      best = d;
      result = colour;
      if (d == 0) break;
    }
  }
  return result;
}

}  // namespace

uint32_t FindNearestPaletteColor(uint32_t ret, uint16_t red, uint16_t green, uint16_t blue, uint16_t,
                                 FarPtr palette) {
  return fr_framed(VM_FN(FindNearestPaletteColor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FindNearestPaletteColor);
    const uint16_t query[3] = {red, green, blue};
    const uint8_t r = static_cast<uint8_t>(red), g = static_cast<uint8_t>(green), b = static_cast<uint8_t>(blue);
    const uint32_t top_cell = static_cast<uint32_t>((r & 0xF0) << 4 | (g & 0xF0) | (b >> 4));
    const auto octant = [&](uint32_t bit) {
      return static_cast<uint32_t>(((r >> bit) & 1) << 2 | ((g >> bit) & 1) << 1 | ((b >> bit) & 1));
    };
    int16_t level = 4;
    uint32_t cell = 0;
    FarPtr list = gg_addr(gg::g_kdCandidateList);
    for (;;) {
      // The cell of the colour at this level, going down split cells.
      cell = top_cell;
      if (level == 4 && split(cell)) level = 5;
      if (level >= 5) {
        cell = cell_entry(cell) + octant(3);
        if (level == 5 && split(cell)) level = 6;
        if (level == 6) cell = cell_entry(cell_entry(top_cell) + octant(3)) + octant(2);
      }
      const uint16_t entry = cell_entry(cell);
      if (entry != kEmpty) {
        list = vm_far_add(candidate_cache(), entry + 1u);
        gg_set_word(gg::g_candidateCount, vm_read8(vm_far_add(candidate_cache(), entry)));
        break;
      }
      const LevelShape& shape = kLevels[level - 4];
      for (uint32_t axis = 0; axis < 3; ++axis)
        gg_set_word(*kCentre[axis], (static_cast<uint8_t>(query[axis]) & shape.mask) | shape.half);
      const uint16_t radius = shape.step;
      set_box(radius);
      gg_set_word(gg::g_candidateCount, 0);
      gg_set_word(gg::g_kdDepth, 0);
      gg_write32(gg::g_kdPalette, 0, palette);
      search_growing_boxes(from, radius, shape.step);
      const auto count = static_cast<int16_t>(gg_word(gg::g_candidateCount));
      const uint16_t next_free = gg_word(gg::g_colorCellNextFree);
      if (count > sword(gg::g_colorCellSplitThreshold) && level < kDeepestLevel && next_free < kSubCellLimit) {
        vm_write8(vm_far_add(split_flags(), cell), 1);
        set_cell_entry(cell, next_free);
        gg_set_word(gg::g_colorCellNextFree, static_cast<uint16_t>(next_free + 8));
        ++level;
        continue;
      }
      const uint16_t used = gg_word(gg::g_colorCacheUsed);
      if (count + 1 < kCacheBytes - used) {
        set_cell_entry(cell, used);
        vm_write8(vm_far_add(candidate_cache(), used), static_cast<uint8_t>(count));
        rt_call_caller_pops(rt16::_fmemcpy, from, vm_far_add(candidate_cache(), used + 1u),
                            gg_addr(gg::g_kdCandidateList), static_cast<uint16_t>(count));
        gg_set_word(gg::g_colorCacheUsed, static_cast<uint16_t>(used + 1 + count));
      }
      break;
    }
    const auto count = static_cast<int16_t>(gg_word(gg::g_candidateCount));
    if (count == 1) return rt_set_ax(vm_read8(list));
    uint32_t best = 0x7FFFFFFF;
    uint16_t result = 0;
    // The candidates, the 16 colours and the squares in their host bytes where the game's memory
    // holds them whole: the same sums over the same bytes as the checked reads below.
    const uint8_t* candidates = count > 0 ? vm_try_host(list, static_cast<uint32_t>(count)) : nullptr;
    const uint8_t* colours = vm_try_host(palette, 4u * kMatchHostColours);
    const uint8_t* squares = vm_try_host(gg_addr(gg::g_squareTable), gg::g_squareTable.bytes());
    if (candidates != nullptr && colours != nullptr && squares != nullptr) {
      int16_t i = 0;
      for (; i < count; ++i) {
        const uint8_t colour = candidates[i];
        if (colour >= kMatchHostColours) break;
        uint32_t d = 0, far = 0;
        for (uint32_t axis = 0; axis < 3; ++axis) {
          const int32_t diff = static_cast<int16_t>(query[axis]) - static_cast<int32_t>(colours[4u * colour + axis]);
          const auto a = static_cast<uint32_t>(diff < 0 ? -diff : diff);
          far |= a >= gg::g_squareTable.count;
          uint32_t square = 0;
          if (a < gg::g_squareTable.count) std::memcpy(&square, squares + 4u * a, 4);
          d += square;
        }
        if (far != 0) break;
        if (d < best) {
          best = d;
          result = colour;
          if (d == 0) return rt_set_ax(result);
        }
      }
      if (i == count) return rt_set_ax(result);
      // A colour past the 16, or a difference past the squares, goes on through the checked reads from
      // where the host bytes stopped.
      return rt_set_ax(nearest_checked(list, palette, query, i, count, best, result));
    }
    return rt_set_ax(nearest_checked(list, palette, query, 0, count, best, result));
  });
}

bool GrColourMatcher::load(FarPtr palette) {
  // The cubes worked out from the cells and colours read before: all read again from here on.
  if (fine_ == nullptr) fine_.reset(new uint8_t[kFineEntries]());
  if (pairs_ == nullptr) pairs_.reset(new uint8_t[kFineEntries]);
  for (uint32_t i = 0; i < fine_top_count_; ++i) set_fine_cubes(fine_tops_[i], 0);
  fine_top_count_ = 0;
  cells_ = vm_try_host(cell_table(), kCellTableBytes);
  split_ = vm_try_host(split_flags(), kFlagBytes);
  cache_ = vm_try_host(candidate_cache(), kCacheBytes);
  squares_ = vm_try_host(gg_addr(gg::g_squareTable), gg::g_squareTable.bytes());
  const uint8_t* colours = vm_try_host(palette, 4u * kMatchHostColours);
  std::memset(top_, 0, sizeof top_);
  if (cells_ == nullptr || split_ == nullptr || cache_ == nullptr || squares_ == nullptr || colours == nullptr)
    return false;
  for (uint32_t c = 0; c < kMatchHostColours; ++c)
    for (uint32_t axis = 0; axis < 3; ++axis) colours_[c][axis] = colours[4 * c + axis];
  if (kept_lists_ == nullptr || std::memcmp(kept_colours_, colours_, sizeof colours_) != 0) {
    if (kept_fine_ == nullptr) kept_fine_.reset(new uint8_t[kFineEntries]());
    if (kept_lists_ == nullptr) kept_lists_.reset(new uint8_t[4096 * kKeptListBytes]);
    for (uint32_t top = 0; top < 4096; ++top) kept_lists_[top * kKeptListBytes] = kNotKept;
    std::memcpy(kept_colours_, colours_, sizeof colours_);
    // The difference of two squared distances is linear in the colour, so its largest over a small
    // cube is at the corner each axis's slope 2 (b - a) points to: 2 (b - a) . low and this part.
    for (uint32_t a = 0; a < kMatchColours; ++a)
      for (uint32_t b = 0; b < kMatchColours; ++b) {
        int32_t most = 0;
        for (uint32_t axis = 0; axis < 3; ++axis) {
          const int32_t ca = colours_[a][axis], cb = colours_[b][axis];
          most += 14 * std::max(cb - ca, 0) + ca * ca - cb * cb;
        }
        cube_most_farther_[a][b] = most;
      }
  }
  plain_squares_ = true;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t square;
    std::memcpy(&square, squares_ + 4 * i, 4);
    plain_squares_ = plain_squares_ && square == i * i;
  }
  return true;
}

int32_t GrColourMatcher::find_slowly(uint32_t red, uint32_t green, uint32_t blue) {
  if ((red | green | blue) > 0xFF) return -1;
  const uint32_t top = (red & 0xF0) << 4 | (green & 0xF0) | (blue >> 4);
  uint32_t info = top_[top];
  if (!(info & kListed)) {
    info = info != 0 ? info : resolve_top(top);
    if (!(info & kListed)) {
      if (!(info & kSplit)) return -1;
      info = resolve_sub(info & 0xFFFF, red, green, blue);
      if (!(info & kListed)) return -1;
    }
  }
  if (info & kOne) return static_cast<int32_t>(info & 0xFF);
  const uint8_t* list = cache_ + (info & 0xFFFF);
  const uint32_t n = (info >> 16) & 0xFF;
  if (n == 1) return list[0];
  // The first of the nearest: the search's stop at a distance of 0 finds the same one, so every
  // candidate is measured and kept without a branch.
  uint32_t best = 0x7FFFFFFF, result = 0, far = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t colour = list[i] & 15;
    far |= list[i];
    const int32_t dr = static_cast<int32_t>(red) - colours_[colour][0];
    const int32_t dg = static_cast<int32_t>(green) - colours_[colour][1];
    const int32_t db = static_cast<int32_t>(blue) - colours_[colour][2];
    const uint32_t d = plain_squares_ ? static_cast<uint32_t>(dr * dr + dg * dg + db * db) : squared(dr, dg, db);
    const bool nearer = d < best;
    best = nearer ? d : best;
    result = nearer ? colour : result;
  }
  return far >= 16 ? -1 : static_cast<int32_t>(result);
}

int32_t GrColourMatcher::find_missed(uint32_t red, uint32_t green, uint32_t blue) {
  if ((red | green | blue) <= 0xFF) {
    const uint32_t info = top_[(red & 0xF0) << 4 | (green & 0xF0) | (blue >> 4)];
    if (info & kOne) return static_cast<int32_t>(info & 0xFF);
    // A cube of a listed top cell met for the first time since the load: worked out, then answered
    // as find answers it.
    if ((info & kListed) && plain_squares_) {
      const uint32_t cube = fine_index(red, green, blue);
      uint8_t& fine = fine_[cube];
      if (fine == 0) {
        fine = fine_answer(info, red, green, blue);
        if (fine == kMixed) pairs_[cube] = fine_pair(info, red, green, blue);
        kept_fine_[cube] = fine;
      }
      if (fine != kMixed) return fine - 1;
      const int32_t nearest = nearest_listed(info, red, green, blue);
      if (nearest >= 0) return nearest;
    }
  }
  return find_slowly(red, green, blue);
}

// The largest over the small cube at low of the squared distance to colour a less that to colour b,
// from their colours' dot products with low.
int32_t GrColourMatcher::cube_most_farther(uint32_t a, uint32_t b, const int32_t* dot) const {
  return 2 * (dot[b] - dot[a]) + cube_most_farther_[a][b];
}

void GrColourMatcher::cube_dots(const uint8_t* list, uint32_t n, const int32_t* low, int32_t* dot) const {
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t* colour = colours_[list[i]];
    dot[list[i]] = colour[0] * low[0] + colour[1] * low[1] + colour[2] * low[2];
  }
}

// The answer over the whole small cube of (red, green, blue) from the top cell's list, or kMixed:
// the nearest at the cube's low corner, found as find finds it, kept where it is no farther than any
// later candidate and nearer than any earlier one at every colour of the cube. The difference of
// two squared distances is linear in the colour, so its largest value over the cube is at a corner.
uint8_t GrColourMatcher::fine_answer(uint32_t info, uint32_t red, uint32_t green, uint32_t blue) const {
  const uint8_t* list = cache_ + (info & 0xFFFF);
  const uint32_t n = (info >> 16) & 0xFF;
  if (n == 0 || n > kMatchColours) return kMixed;
  for (uint32_t i = 0; i < n; ++i)
    if (list[i] >= kMatchColours) return kMixed;
  const int32_t low[3] = {static_cast<int32_t>(red & ~7u), static_cast<int32_t>(green & ~7u),
                          static_cast<int32_t>(blue & ~7u)};
  uint32_t best = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t d = 0;
    for (uint32_t axis = 0; axis < 3; ++axis) {
      const int32_t diff = low[axis] - colours_[list[i]][axis];
      d += static_cast<uint32_t>(diff * diff);
    }
    const uint32_t key = d << 4 | i;
    best = key < best ? key : best;
  }
  const uint32_t w = best & 15;
  int32_t dot[kMatchColours];
  cube_dots(list, n, low, dot);
  for (uint32_t i = 0; i < n; ++i) {
    if (i == w) continue;
    const int32_t most = cube_most_farther(list[w], list[i], dot);
    if (i < w ? most >= 0 : most > 0) return kMixed;
  }
  return static_cast<uint8_t>(list[w] + 1);
}

// The two candidates of a mixed cube's top cell list that can answer somewhere in the cube, as
// pairs_ keeps them, or 0. A candidate cannot where another is nearer all over the cube, or no
// farther and earlier in the list (found, as in fine_answer, at the cube's corners); the others'
// first nearest is then the whole list's.
uint8_t GrColourMatcher::fine_pair(uint32_t info, uint32_t red, uint32_t green, uint32_t blue) const {
  const uint8_t* list = cache_ + (info & 0xFFFF);
  const uint32_t n = (info >> 16) & 0xFF;
  if (n == 0 || n > kMatchColours) return 0;
  for (uint32_t i = 0; i < n; ++i)
    if (list[i] >= kMatchColours) return 0;
  const int32_t low[3] = {static_cast<int32_t>(red & ~7u), static_cast<int32_t>(green & ~7u),
                          static_cast<int32_t>(blue & ~7u)};
  int32_t dot[kMatchColours];
  cube_dots(list, n, low, dot);
  uint32_t kept[2] = {0, 0}, count = 0;
  for (uint32_t x = 0; x < n; ++x) {
    bool never = false;
    for (uint32_t y = 0; y < n && !never; ++y) {
      if (y == x) continue;
      const int32_t most = cube_most_farther(list[y], list[x], dot);
      never = y < x ? most <= 0 : most < 0;
    }
    if (never) continue;
    if (count == 2) return 0;
    kept[count++] = x;
  }
  return count == 2 ? static_cast<uint8_t>(list[kept[0]] | list[kept[1]] << 4) : 0;
}

namespace {

// The 8 small cubes of a top cell, 4 runs of 2 entries, each run's first given to visit.
template <class Visit>
void gr_fine_runs(uint32_t top, Visit visit) {
  const uint32_t r = top >> 8, g = (top >> 4) & 15, b = top & 15;
  for (uint32_t dr = 0; dr < 2; ++dr)
    for (uint32_t dg = 0; dg < 2; ++dg) visit(GrColourMatcher::cube_index(16 * r + 8 * dr, 16 * g + 8 * dg, 16 * b));
}

}  // namespace

void GrColourMatcher::set_fine_cubes(uint32_t top, uint8_t entry) {
  gr_fine_runs(top, [&](uint32_t cube) { std::memset(&fine_[cube], entry, 2); });
}

// A listed top cell's cubes taken back from those kept where its list is the one they were worked
// out from and the squares are plain (as find_missed works them out); else the kept ones forgotten
// and the list kept in their place.
void GrColourMatcher::keep_fine_cubes(uint32_t top, uint32_t info) {
  const uint8_t* list = cache_ + (info & 0xFFFF);
  const uint32_t n = (info >> 16) & 0xFF;
  uint8_t* kept = &kept_lists_[top * kKeptListBytes];
  if (n > kMatchColours || !plain_squares_) {
    kept[0] = kNotKept;
    return;
  }
  if (kept[0] == n && std::memcmp(kept + 1, list, n) == 0) {
    gr_fine_runs(top, [&](uint32_t cube) { std::memcpy(&fine_[cube], &kept_fine_[cube], 2); });
    return;
  }
  kept[0] = static_cast<uint8_t>(n);
  std::memcpy(kept + 1, list, n);
  gr_fine_runs(top, [&](uint32_t cube) { std::memset(&kept_fine_[cube], 0, 2); });
}

uint32_t GrColourMatcher::cell_info(uint32_t cell) const {
  if (cell >= kFlagBytes || 2 * cell + 2 > kCellTableBytes) return 0;
  uint16_t entry;
  std::memcpy(&entry, cells_ + 2 * cell, 2);
  if (split_[cell] != 0) return kSplit | entry;
  if (entry == kEmpty || entry >= kCacheBytes) return 0;
  const uint32_t n = cache_[entry];
  if (entry + 1u + n > kCacheBytes) return 0;
  return kListed | n << 16 | (entry + 1u);
}

uint32_t GrColourMatcher::resolve_top(uint32_t top) {
  uint32_t info = cell_info(top);
  if ((info & kListed) && ((info >> 16) & 0xFF) == 1) info = kListed | kOne | 1u << 16 | cache_[info & 0xFFFF];
  top_[top & 4095] = info;
  // A listed cell's cubes are worked out from here on (those of one colour at once), until the next load.
  if (info & kListed) {
    fine_tops_[fine_top_count_++] = static_cast<uint16_t>(top & 4095);
    if ((info & kOne) && (info & 0xFF) < kMatchColours) set_fine_cubes(top & 4095, static_cast<uint8_t>((info & 0xFF) + 1));
    else if (!(info & kOne)) keep_fine_cubes(top & 4095, info);
  }
  return info;
}

uint32_t GrColourMatcher::resolve_sub(uint32_t first, uint32_t red, uint32_t green, uint32_t blue) const {
  const auto octant = [&](uint32_t bit) {
    return ((red >> bit) & 1) << 2 | ((green >> bit) & 1) << 1 | ((blue >> bit) & 1);
  };
  const uint32_t info = cell_info(first + octant(3));
  if (!(info & kSplit)) return info;
  // The deepest level: its cells are not looked at for a split.
  const uint32_t cell = (info & 0xFFFF) + octant(2);
  const uint32_t deepest = cell_info(cell);
  if (deepest & kSplit) {
    uint16_t entry;
    std::memcpy(&entry, cells_ + 2 * cell, 2);
    if (entry == kEmpty || entry >= kCacheBytes) return 0;
    const uint32_t n = cache_[entry];
    return entry + 1u + n > kCacheBytes ? 0 : kListed | n << 16 | (entry + 1u);
  }
  return deepest;
}

uint32_t GrColourMatcher::squared(int32_t dr, int32_t dg, int32_t db) const {
  uint32_t d = 0;
  for (const int32_t diff : {dr, dg, db}) {
    uint32_t square;
    std::memcpy(&square, squares_ + 4u * static_cast<uint32_t>(diff < 0 ? -diff : diff), 4);
    d += square;
  }
  return d;
}

void gr_install_callbacks() {
  game_routines.colour_comparators[kGameCompareByRed] = CompareColorIndicesByRed;
  game_routines.colour_comparators[kGameCompareByGreen] = CompareColorIndicesByGreen;
  game_routines.colour_comparators[kGameCompareByBlue] = CompareColorIndicesByBlue;
}
