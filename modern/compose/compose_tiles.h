// Damage tiles: a grid of 16 x 16 destination tiles, each bounding the animated pixels inside it,
// and their merging into a short list of rectangles for the cover rectangles to redraw: runs of
// tiles joined along rows, rows joined when little area is wasted, then the cheapest pairs.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

// This part's variables in the compositor's record (compose_record.h).
struct ComposeTilesPart {
  Rect* tiles{};  // rows x columns, row-major; a tile is empty when x0 >= x1
  int32_t tile_columns{};
  int32_t tile_rows{};
  int32_t tile_count{};  // non-empty tiles
};

inline constexpr int32_t kComposeTileSize = 16;
inline constexpr int64_t kComposeMergeWasteLimit = 49152;  // pixels a pair merge may waste
inline constexpr int32_t kComposePartnerReach = 64;        // list positions searched for a partner

void compose_tile_note(int32_t x, int32_t y);
void compose_grid_grow(int32_t columns, int32_t rows);
void compose_grid_clear();
void compose_tiles_free();

int32_t compose_grid_merge(Rect* out, int32_t n);
int32_t compose_grid_pair_merge(int32_t count);
void compose_grid_best_partner(int32_t i, int32_t count);
int64_t compose_rect_merge_cost(const Rect* a, const Rect* b);
int64_t compose_rect_area(const Rect* r);
int32_t compose_rects_cover_band(const Rect* rects, int32_t count, int32_t x, int32_t y, int32_t width,
                                 int32_t rows);
// The merge's working lists (kept between calls, only grown).
void compose_merge_free();

struct ComposeMergeRect {
  Rect r;
  int64_t area;      // summed area of the pieces; -1 merged away
  int32_t last_row;  // the last tile row that added to it
};

struct ComposeMergeState {
  ComposeMergeRect* list = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t* previous_row = nullptr;
  int32_t* current_row = nullptr;
  int32_t row_capacity = 0;
  int32_t* partner = nullptr;
  int64_t* cost = nullptr;
  int32_t pair_capacity = 0;
};

// compose_tiles's own variables in the compositor's record (compose_record.h).
struct ComposeTilesOwn {
  ComposeMergeState tiles_merge{};
};
