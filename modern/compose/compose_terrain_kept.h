// The terrain samples a thread keeps: every square of one terrain on the screen samples the same cell
// pictures at the same points of the cell (the destination pixels fall on the same fractions of
// each square), so a sample is made once per picture, point and footprint and then taken.
#pragma once
#include <bit>
#include <cstdint>

#include "modern/compose/compose_cells.h"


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

// The number compose_terrain_kept knows the slot's pictures with the footprint by.
uint64_t compose_terrain_kept_number(const ComposeTerrainSlot& slot, int32_t refilled, double step_x, double step_y);

// The samples of one square's pictures with a footprint, by the view's phases: a place for each game
// pixel of the square times each phase of the view along each axis. A row of places holds one point
// of the square down (all its places are made at that point), a place one point across; a place or a
// row asked for at another point is made again there.
struct ComposeTerrainPictureRow {
  uint64_t y;
  uint32_t stamp;  // the picture's count when the row took its point
};
struct ComposeTerrainPicturePlace {
  uint64_t x;
  uint32_t colour;
  uint32_t mark;  // the row's stamp x 2, + 1 when still
};
struct ComposeTerrainPicture {
  uint64_t id;  // 0: none
  int32_t columns, rows;
  uint32_t stamp, since;  // rows stamped before `since` hold another picture's points
  ComposeTerrainPictureRow* row_marks;
  ComposeTerrainPicturePlace* places;
};
inline constexpr int32_t kComposeTerrainPhaseMax = 4;

// The thread's picture of the slot's pictures with the footprint for phases_x by phases_y phases
// (1 to kComposeTerrainPhaseMax each), emptied when it held others.
ComposeTerrainPicture* compose_terrain_picture(const ComposeTerrainSlot& slot, int32_t refilled, double step_x,
                                               double step_y, int32_t phases_x, int32_t phases_y);
// The picture's row for the point y down the square, taken for it when it held another.
ComposeTerrainPictureRow* compose_terrain_picture_row(ComposeTerrainPicture* picture, int32_t row, double y);
// The places of the picture's row `row`, which hold the row mark's points while their mark carries
// its stamp.
inline ComposeTerrainPicturePlace* compose_terrain_picture_places(ComposeTerrainPicture* picture, int32_t row) {
  return picture->places + int64_t{row} * picture->columns;
}
// The colour and still flag at a place of a row (from compose_terrain_picture_places) for the point
// (x, y), sampled from the slot when the place holds none for it. `stamp`: the row mark's.
inline uint32_t compose_terrain_picture_at(ComposeTerrainPicturePlace* places, uint32_t stamp, int32_t column,
                                           const ComposeTerrainSlot& slot, double x, double y, double step_x,
                                           double step_y, int32_t* still) {
  ComposeTerrainPicturePlace& p = places[column];
  const uint64_t bx = std::bit_cast<uint64_t>(x);
  // A place is sampled once per picture row and then taken by every square of the terrain along the
  // row: the taking is the path kept straight.
  if (p.mark >> 1 == stamp && p.x == bx) [[likely]] {
    *still = static_cast<int32_t>(p.mark & 1);
    return p.colour;
  }
  // The sampler's flag is its own: the caller's stays in a register on the taking path.
  int32_t sampled_still = 0;
  const uint32_t c = compose_terrain_slot_sample(slot, x, y, step_x, step_y, &sampled_still);
  *still = sampled_still;
  p = ComposeTerrainPicturePlace{bx, c, stamp << 1 | (sampled_still != 0 ? 1u : 0u)};
  return c;
}
