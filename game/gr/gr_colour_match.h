// Code segment 10C0: the nearest colour of a small palette, for dithering: a kd-tree over the
// palette's colours searched with growing boxes, and a cache of the candidates of each cube of
// colour space (split up to twice when crowded). Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <memory>

#include "machine/vm_memory.h"

// The square table, and the cell table, split flags and candidate cache in three locked blocks;
// 1, or 0 with nothing kept when a block cannot be had.
uint32_t InitColorMatchBuffers(uint32_t ret);
uint32_t FreeColorMatchBuffers(uint32_t ret);
// count 4-byte palette entries as 8-byte colour records {red, green, blue, a word left alone}.
uint32_t ExpandPaletteToColorTriples(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count);
// Empties the cells and the cache and builds the tree over the palette's count colours; 1.
uint32_t BuildPaletteKdTree(uint32_t ret, FarPtr palette, uint16_t count);
// The subtree of g_kdSortIndices[low..high] at tree entry node: the median of the current axis
// (an even range takes its upper and its lower middle by turns, upper first), the lower entries left.
uint32_t BuildKdTreeNode(uint32_t ret, uint16_t low, uint16_t high, uint16_t node);
// qsort's comparisons of two colour indices by one component of g_kdPalette: -1, 0 or 1.
uint32_t CompareColorIndicesByRed(uint32_t ret, FarPtr a, FarPtr b);
uint32_t CompareColorIndicesByGreen(uint32_t ret, FarPtr a, FarPtr b);
uint32_t CompareColorIndicesByBlue(uint32_t ret, FarPtr a, FarPtr b);
// Appends the subtree's colours inside the search box to g_kdCandidateList, each node before its
// subtrees, the right subtree before the left.
uint32_t KdTreeRangeSearch(uint32_t ret, uint16_t node);
// The palette index nearest to the colour record (passed by value: red, green, blue and its fourth
// word) among the candidates of its cell: the first of the cell's first non-empty box, so not
// always the true nearest.
uint32_t FindNearestPaletteColor(uint32_t ret, uint16_t red, uint16_t green, uint16_t blue, uint16_t spare,
                                 FarPtr palette);

// FindNearestPaletteColor's answers for a caller that matches many colours, worked out from the
// bytes the function reads: the cell table, the split flags and the candidate cache in their host
// bytes, read as they stand, so that a call made in between that fills a cell is seen. A cell that
// holds its list, or is split, stays so for the rest of a picture (the search only fills and splits
// empty cells), so the top cells found so are remembered; the palette's 16 colours and the squares
// are copied. What another code may have changed (the game's own code between rows, a probe's
// callback) is read again by load.
class GrColourMatcher {
 public:
  // False when a block, the 16 colours or the squares are not whole in host bytes.
  bool load(FarPtr palette);
  // The answer of FindNearestPaletteColor(red, green, blue, palette), or -1 where the call must be
  // made: a cell without its list, a component past 255, a candidate past the 16, a cell outside
  // the blocks.
  VM_INLINE int32_t find(uint32_t red, uint32_t green, uint32_t blue) {
    if ((red | green | blue) <= 0xFF) {
      // A small cube of colours whose cell's nearest is one colour all over it answers at once.
      const uint32_t fine = fine_[fine_index(red, green, blue)];
      if (fine - 1u < kMatchColours) return static_cast<int32_t>(fine - 1u);
      return find_past_cube(fine, red, green, blue);
    }
    return find_missed(red, green, blue);
  }
  // The small cubes' entries by cube_index, for a caller that reads a colour's entry itself: the
  // answer + 1 where one of the 16 colours answers all over the cube. Valid once load has been.
  const uint8_t* cubes() const { return fine_.get(); }
  VM_INLINE static uint32_t cube_index(uint32_t red, uint32_t green, uint32_t blue) {
    return fine_index(red, green, blue);
  }
  // find's answer for components of at most 255 whose cube's entry fine is not an answer.
  VM_INLINE int32_t find_past_cube(uint32_t fine, uint32_t red, uint32_t green, uint32_t blue) {
    // A cube of several answers where two of its cell's candidates are the only ones that can be:
    // the nearer of the two, the earlier in the list at a tie.
    if (fine == kMixed) {
      const uint32_t pair = pairs_[fine_index(red, green, blue)];
      if (pair != 0) {
        const int32_t* a = colours_[pair & 15];
        const int32_t* b = colours_[(pair >> 4) & 15];
        const int32_t ar = static_cast<int32_t>(red) - a[0], ag = static_cast<int32_t>(green) - a[1],
                      ab = static_cast<int32_t>(blue) - a[2];
        const int32_t br = static_cast<int32_t>(red) - b[0], bg = static_cast<int32_t>(green) - b[1],
                      bb = static_cast<int32_t>(blue) - b[2];
        return br * br + bg * bg + bb * bb < ar * ar + ag * ag + ab * ab ? static_cast<int32_t>((pair >> 4) & 15)
                                                                         : static_cast<int32_t>(pair & 15);
      }
    }
    const uint32_t info = top_[(red & 0xF0) << 4 | (green & 0xF0) | (blue >> 4)];
    if (info & kOne) return static_cast<int32_t>(info & 0xFF);
    // A top cell's list of several of the 16 colours, its cube not of one colour: the first of the
    // nearest, every candidate measured and kept without a branch. A cube not yet worked out is
    // worked out first.
    if ((info & kListed) && plain_squares_ && fine == kMixed) {
      const int32_t nearest = nearest_listed(info, red, green, blue);
      if (nearest >= 0) return nearest;
    }
    return find_missed(red, green, blue);
  }

 private:
  static constexpr uint32_t kListed = 0x80000000u, kSplit = 0x40000000u, kOne = 0x20000000u;
  static constexpr uint32_t kMatchColours = 16;
  // The small cubes: 8 x 8 x 8 colours each, 8 to a top cell. An entry is 0 while not worked out,
  // the answer + 1 where one of the 16 colours is the cell's answer all over the cube, kMixed elsewhere.
  static constexpr uint32_t kFineEntries = 32 * 32 * 32;
  static constexpr uint8_t kMixed = 0xFF;
  static constexpr uint32_t kKeptListBytes = 1 + kMatchColours;
  static constexpr uint8_t kNotKept = 0xFF;
  VM_INLINE static uint32_t fine_index(uint32_t red, uint32_t green, uint32_t blue) {
    return (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
  }
  [[gnu::noinline]] int32_t find_missed(uint32_t red, uint32_t green, uint32_t blue);
  // The first of the nearest among a listed top cell's candidates, by plain squares, every one
  // measured and kept without a branch; -1 when the list is empty, too long or names a colour past
  // the 16, and the caller asks further.
  VM_INLINE int32_t nearest_listed(uint32_t info, uint32_t red, uint32_t green, uint32_t blue) const {
    const uint8_t* list = cache_ + (info & 0xFFFF);
    const uint32_t n = (info >> 16) & 0xFF;
    uint32_t best = 0xFFFFFFFFu, far = 0;
    for (uint32_t i = 0; i < n; ++i) {
      far |= list[i];
      const int32_t* colour = colours_[list[i] & 15];
      const int32_t dr = static_cast<int32_t>(red) - colour[0], dg = static_cast<int32_t>(green) - colour[1],
                    db = static_cast<int32_t>(blue) - colour[2];
      const uint32_t key = static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 4 | i;  // ties: the first
      best = key < best ? key : best;
    }
    return far < 16 && n != 0 && n <= 16 ? list[best & 15] : -1;
  }
  uint8_t fine_answer(uint32_t info, uint32_t red, uint32_t green, uint32_t blue) const;
  // The largest over a small cube of the squared distance to colour a less that to colour b, from
  // the listed colours' dot products with the cube's low corner, as cube_dots gives them by colour.
  int32_t cube_most_farther(uint32_t a, uint32_t b, const int32_t* dot) const;
  void cube_dots(const uint8_t* list, uint32_t n, const int32_t* low, int32_t* dot) const;
  uint8_t fine_pair(uint32_t info, uint32_t red, uint32_t green, uint32_t blue) const;
  void set_fine_cubes(uint32_t top, uint8_t entry);
  void keep_fine_cubes(uint32_t top, uint32_t info);
  // A cell's list as {kListed, count << 16, its offset in the cache}, kSplit with its sub-cells'
  // first entry, or 0 (empty, or not to be read). A top cell's list of one colour is kept as
  // {kListed, kOne, 1 << 16, the colour}: its answer without a read of the cache.
  int32_t find_slowly(uint32_t red, uint32_t green, uint32_t blue);
  uint32_t cell_info(uint32_t cell) const;
  uint32_t resolve_top(uint32_t top);
  uint32_t resolve_sub(uint32_t first, uint32_t red, uint32_t green, uint32_t blue) const;
  uint32_t squared(int32_t dr, int32_t dg, int32_t db) const;
  const uint8_t* cells_ = nullptr;
  const uint8_t* split_ = nullptr;
  const uint8_t* cache_ = nullptr;
  const uint8_t* squares_ = nullptr;
  int32_t colours_[16][3] = {};
  bool plain_squares_ = false;
  uint32_t top_[4096] = {};
  // The small cubes' entries, and the top cells whose cubes were set since the last load (each
  // once: a top cell is resolved once a load), which the next load clears.
  std::unique_ptr<uint8_t[]> fine_;
  // For each cube found mixed: the earlier | the later << 4 where only two of the cell's candidates
  // can answer in it (two colours apart, so never 0), else 0; a byte, so that the pairs take no more
  // of the cache than the cubes. Read only where the cube is kMixed, which it is only from the
  // list it was worked out from (a kept cube's too).
  std::unique_ptr<uint8_t[]> pairs_;
  uint16_t fine_tops_[4096] = {};
  uint32_t fine_top_count_ = 0;
  // The cubes worked out under earlier loads, kept across them (the next picture's cells list
  // what this one's listed): each top cell's list as its count and colours (a count of kNotKept
  // none) with the 16 colours they were measured against, and its cubes' entries as worked out from
  // that list (0 where not yet). A top cell resolved to the same list takes them back.
  std::unique_ptr<uint8_t[]> kept_fine_;
  std::unique_ptr<uint8_t[]> kept_lists_;
  int32_t kept_colours_[16][3] = {};
  // For each two of the kept colours, what cube_most_farther adds to their slopes over a cube's
  // low corner: 14 times their positive differences b - a, and |a|^2 - |b|^2.
  int32_t cube_most_farther_[16][16] = {};
};

// Fills the comparator slots of game/game_routines.h, through which the call-through table's
// comparison rows reach the three comparators.
void gr_install_callbacks();
