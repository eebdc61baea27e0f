// The covers scan: once per compose, every pixel of the game's frame whose picture tag falls in a
// rectangle asset of the pack becomes part of a placement (compose_place.h). Large frames are
// scanned in bands on the pool, and later scans repeat only the bands whose rows changed. Then the
// bucket grid that lets a pixel find the placements over it, and the change pass that queues the
// areas of covers that appeared, moved or vanished.
#pragma once
#include <cstdint>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_terrain.h"

struct PackAsset;
struct PackState;
struct AssetPlacement;

// One scanned pixel that belongs to a placement; 40 bytes, compared whole by the verify check.
struct PlacementHit {
  int32_t x, y;
  int32_t asset;
  int32_t origin_x, origin_y;
  int32_t picture_units_x, picture_units_y;
  int32_t screen_units_x, screen_units_y;
  int32_t colour_mode;  // the recorder's answer: 0 the picture's own pixel, 1 and 2 its recolour tables
};
static_assert(sizeof(PlacementHit) == 40);

struct PlaceHitOrigin {
  int32_t asset;
  int32_t origin_x, origin_y;
};

inline constexpr int32_t kCoversBandsMax = 64;
inline constexpr int32_t kCoversRangesMax = 8;
inline constexpr int64_t kCoversBandedPixels = 262144;
inline constexpr int32_t kCoversChangesMax = 32;

// What the last banded scan saw, so that the next one may repeat only the bands that changed.
struct ComposeCoversRecord {
  int32_t valid;
  const PackState* pack;
  int32_t width, height, bands, stamps;
  int32_t dirty_lo, dirty_hi;            // the overall range of changed rows, [lo, hi)
  int32_t range_count;                   // -1 once more than 8 ranges were needed
  int32_t ranges[kCoversRangesMax][2];
  int32_t listed[kCoversBandsMax];       // the bands the last incremental scan repeated
  int32_t listed_count;
  uint32_t incremental_scans;
  // What changed in the frame since the last banded scan, for a repeated band to keep the hits
  // whose pixel and probes lie outside it: the changed areas (-1: not known, such a band is scanned
  // whole), and the map window that a scroll shift moved with the part that still shows (seam_on).
  int32_t change_count;
  Rect changes[kCoversChangesMax];
  int32_t seam_on;
  Rect seam_window, seam_kept;
  int32_t box_shown;                  // the city box at the last scan: the probes read it
  uint8_t exact[kCoversBandsMax];     // the band's list is what a scan of the frame then would find
};

// The bucket grid: 16 x 16 frame pixels per cell, each a run of placement indices ordered by
// (layer, asset index), placements of one asset in index order.
struct ComposeBucketGrid {
  int32_t columns, rows;
  int32_t* start;
  int32_t* count;
  int32_t* entries;
  int64_t entries_capacity;
};

// This part's variables in the compositor's record (compose_record.h).
struct ComposeCoversPart {
  ComposeCoversRecord covers_record{};
  ComposeBucketGrid buckets{};
  // The placement that claimed each frame pixel (-1 none); only while the pack has a cover asset.
  int32_t* place_pixels{};
  // Beside it, at each claimed pixel, its hit's asset and origin: what the search of the placement of
  // the pixel's tag on plane 0 works out from the same steps. Only while hit_origins_on, the mirror
  // has had no update since the scan and no city box shows, as the steps then read the same tags.
  PlaceHitOrigin* hit_origins{};
  uint32_t hit_origins_updates{};
  int32_t hit_origins_on{};
  // Palette groups (bit index / 8) seen at recoloured placement pixels; the flags are
  // compose_palette_unsafe.
  uint32_t place_palette_mask{};
  // Set by the first scan: the compose entry skips the scan while nothing changed after it.
  int32_t layout_built{};
  // 1 at each frame pixel that the bounds of a cover the bucket grid lists hold: most pixels of a
  // cell that lists a cover lie under none, and the covers over a pixel need no cell read there.
  // Only while cover_plane_on: built with the grid for its pack, off once bounds may move
  // without a new grid (a scroll shift) or the next scan starts.
  uint8_t* cover_plane{};
  int32_t cover_plane_width{}, cover_plane_height{};
  int64_t cover_plane_capacity{};
  const PackState* cover_plane_pack{};
  int32_t cover_plane_on{};
};

void compose_covers_build(const PackState* pack);
// The first rectangle asset of the picture behind a picture tag whose rectangle holds the tag's
// point; null at a whole-picture asset, which hides the lower ones.
const PackAsset* compose_rect_asset_of(const PackState* pack, uint32_t tag, int32_t* index);
int32_t compose_covers_hit(const PackState* pack, int32_t x, int32_t y, PlacementHit* hit);
void compose_place_note(const PackState* pack, int32_t keep_pixel_map, const PlacementHit* hit, int32_t* previous);
void compose_covers_band(void* context, int32_t band);
void compose_covers_band_item(void* context, int32_t item);
// Rows first_row to end_row changed, anywhere along them.
void compose_covers_mark_rows(int32_t first_row, int32_t end_row);
// The same rows for the repeat, where the caller tells which of their pixels changed
// (compose_covers_mark_changed): every changed pixel must be told.
void compose_covers_note_rows(int32_t first_row, int32_t end_row);
void compose_covers_mark_changed(const Rect& changed);
// The scroll shift moved the window's pixels by (sx, sy): marks the window's rows, and moves the
// hits of the last scan with the pixels where it can (kept: what still shows; exposed: the strips
// that came into view; wrap: the wrap copy's distance, 0 without one).
void compose_covers_shift(const Rect& window, const Rect& kept, const Rect exposed[2], int32_t sx, int32_t sy,
                          int32_t wrap);
// The covers the last scan kept from the one before (the scroll shift moves them); their count.
AssetPlacement* compose_covers_previous(int32_t* count);
int32_t compose_covers_rows_dirty(int32_t first_row, int32_t end_row);
void compose_covers_verify(int32_t bands);
void compose_covers_changes(const PackState* pack);
// The placement that claimed the frame pixel, -1 none (or without a pixel map).
int32_t compose_place_at_pixel(int32_t x, int32_t y);
// The count of incremental scans and the length of the last one's band list.
void compose_covers_stats(uint32_t* incremental_scans, int32_t* listed);
// The mirror reallocated the frame: the next banded scan is whole.
void compose_covers_invalidate();
// Frees the scan's own tables (the placement table's free calls it).
void compose_covers_free();

// Placements of the composed map squares, the city squares and the city-screen box
// (compose_squares.cpp); the covers scan runs the city labels' visibility pass between the last two.
void compose_place_squares(const PackState* pack);
void compose_place_city_squares(const PackState* pack);
void compose_place_city_box(const PackState* pack);

// How far a hit's drawing-step probes read from its pixel, along the row and along the column.
struct CoversHitReach {
  uint8_t left, right, up, down;
};
// A band's list of hits with their reaches, grown as it fills.
struct CoversHitList {
  PlacementHit* items;
  CoversHitReach* reach;
  int32_t count, capacity;
};

// A run of a band's hits [first, end) of one placement, with its first brightest recolour
// (recolour: the hit, -1 none) and whether a hit asked for the second table.
struct CoversNoteRun {
  int32_t first, end;
  int32_t recolour;
  uint32_t colour;
  int32_t second;
  int32_t placement;
};
// A band's runs and the palette entries under its recoloured hits.
struct CoversNoteBand {
  std::vector<CoversNoteRun> runs;
  uint8_t unsafe[256];
};

// A scroll shift's move of the band lists, made by the repeat that reads them next (on), or at once
// where anything else would read them first: the window, what still shows, the move, the bands
// [b0, b1) that hold the window's rows with the first one's first row, where each of those rows'
// hits lie in its band's list, and the lists as the shift found them.
struct CoversShiftMove {
  int32_t on;
  Rect window, kept;
  int32_t sx, sy;
  int32_t b0, b1, ya;
  std::vector<int32_t> row_first, row_end;
  const PlacementHit* items[kCoversBandsMax];
  const CoversHitReach* reach[kCoversBandsMax];
};

// compose_covers's own variables in the compositor's record (compose_record.h).
struct ComposeCoversOwn {
  CoversShiftMove covers_moving{};
  CoversNoteBand covers_note[kCoversBandsMax]{};
  const PackState* covers_band_pack{};  // what the band items read
  CoversHitList covers_bands[kCoversBandsMax]{};
  CoversHitList covers_spare[kCoversBandsMax]{};  // a band's next list while the last one is read
  int32_t covers_band_count{};
  int32_t covers_pixels_width{};
  int32_t covers_pixels_height{};
  AssetPlacement* covers_previous{};
  int32_t covers_previous_count{};
  int32_t covers_previous_capacity{};
  PlacementHit* covers_saved{};
  int64_t covers_saved_capacity{};
  uint8_t* covers_marks{};
  int32_t covers_marks_capacity{};
};

// compose_squares's own variables in the compositor's record (compose_record.h).
struct ComposeSquaresOwn {
  // The squares the last pass noted, to be set back to 0 by the next one.
  int32_t squares_listed[kComposeMapSquares]{};
  int32_t squares_listed_count{};
};
