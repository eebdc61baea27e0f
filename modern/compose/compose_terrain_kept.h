// The terrain samples a thread keeps: every square of one terrain on the screen samples the same cell
// pictures at the same points of the cell (the destination pixels fall on the same fractions of
// each square), so a sample is made once per picture, point and footprint and then taken.
#pragma once
#include <cstdint>

struct ComposeTerrainSlot;

// Where a sample not yet kept is to be kept.
struct ComposeTerrainKeptPlace {
  void* entry;
  uint64_t id;
  uint64_t x, y;
};

// 1 with the colour and the still flag (no pixel under the footprint changes between frames) kept for
// the slot's pictures at (x, y) in the square's pixels with the footprint; 0 when none is kept, with
// the place for compose_terrain_keep. `refilled`: the slot was filled anew since the thread's last ask.
int32_t compose_terrain_kept(const ComposeTerrainSlot& slot, int32_t refilled, double x, double y, double step_x,
                             double step_y, uint32_t* colour, int32_t* still, ComposeTerrainKeptPlace* place);
void compose_terrain_keep(const ComposeTerrainKeptPlace& place, uint32_t colour, int32_t still);
