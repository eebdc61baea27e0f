// Recorded map squares composed a span at a time: where a row of the band crosses terrain squares
// and nothing but the square's sampled terrain makes the pixels, what is the same across a square's
// game pixels (the record, its cell pictures at the footprint, the steps of the game's drawing) is
// found once and every destination pixel takes its colour from the square's picture at the view's
// phases, written and recorded as the band's general path would write and record it.
#pragma once
#include <cstdint>

struct ComposeBand;
struct ComposeContext;

// One destination row of a band as the terrain spans read it.
struct ComposeTerrainRow {
  const ComposeContext* context;
  ComposeBand* band;
  uint32_t* row;         // the destination row
  int64_t row_pixel;     // its first pixel's index in the frame
  int64_t cell_row;      // the grid cell index of its source row's first column
  int32_t y, sy;         // the destination row and its source row
  uint32_t fraction_y;   // the destination centre inside the source row, in 1/65536
  int32_t row_phase;     // the row's phase of the view
  int32_t recording, clear_row;
  int32_t* first;        // the row's first and last changed pixels (-1: none yet)
  int32_t* last;
};

// Off, every pixel goes the general path (for comparing the two).
void compose_terrain_spans_set(int32_t on);
// 1 when the band's rows may take terrain squares a span at a time: no layer other than the
// square's terrain and the placements can draw over a recorded square (no window layers, labels,
// cities or the pack's text), the recorded colours are not being replayed, and the view has phases.
// Game pixels that a placement may paint are left to the general path, span by span.
int32_t compose_terrain_spans_allowed(const ComposeContext* context, int32_t reuse_row);
// Composes the row's pixels from x on while they are opaque terrain of recorded squares that the
// general path would compose anew; the first pixel not composed is returned (x when none was).
int32_t compose_terrain_span(const ComposeTerrainRow& row, int32_t x);
