// Code segment 10C0: the nearest colour of a small palette, for dithering: a kd-tree over the
// palette's colours searched with growing boxes, and a cache of the candidates of each cube of
// colour space (split up to twice when crowded). Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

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

// Fills the comparator slots of game/game_routines.h, through which the call-through table's
// comparison rows reach the three comparators.
void gr_install_callbacks();
