// The square art of the zoom layer's picture: every pixel the square map names takes its square's
// pack terrain cell, sampled at the zoom scale. A large pass runs on the pool in two phases so that
// one thread fills the cell cache before many read it; the verify mode compares it with the same
// pass run on one thread. The zoom layer calls these directly.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_cells.h"

// Kind 0: a full pass (write-through into the shared picture when there is one); 1: a redraw that
// skips the records this pass drew already; 2: detached (neither, and on the calling thread). 1
// when it drew; the changed rectangle and the earliest animation time a drawn cell changes at.
int32_t compose_zoom_squares(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count,
                             int32_t kind, Rect* out, uint64_t* earliest);
void compose_zoom_squares_job(void* context, int32_t job);

int32_t compose_zoom_art(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count, Rect* out);
int32_t compose_zoom_art_redraw(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count,
                                int32_t detached, Rect* out);
// The verify mode's check of an incremental pass against a complete one over the same rectangles.
void compose_square_map_verify(const uint32_t* pixels, int32_t width, int32_t height, const Rect* rects,
                               int32_t count);
// Forgets the recorded pass and frees the verify mode's scratch.
void compose_zoom_art_free();

constexpr int32_t kZartJobsMax = 64;

constexpr int32_t kZartSquares = 4000;

struct ZartJob {
  int32_t y0, y1;
  uint64_t seen[(kZartSquares + 63) / 64];
  std::vector<uint32_t> list;  // rectangle index << 12 | square index
  Rect changed;
  int32_t drawn;
  uint64_t earliest;
};

struct ZartPass {
  uint32_t* pixels;
  int32_t width, height;
  std::vector<Rect> rects;  // clipped
  double scale;
  int32_t step;
  int32_t phase;  // 0 direct, 1 collect, 2 draw
  bool write_through, skip_marked;
  uint16_t mark;
  const TerrainCellEntry* fetched[kZartSquares];
  int8_t twice[kZartSquares];  // the job that had to fetch the square's cell twice, -1 none
  ZartJob jobs[kZartJobsMax];
  int32_t retried, failed;
};

struct ZartRecorded {
  int32_t on;
  uint32_t allocations;
  int64_t clock;
  int32_t cell_generation;
};

// compose_zoom_art's own variables in the compositor's record (compose_record.h).
struct ComposeZoomArtOwn {
  // The verify mode's cell cache keys: put aside by the reference pass, expected and found after.
  ComposeCellKey zart_keys_saved[kComposeCellCache]{};
  ComposeCellKey zart_keys_expected[kComposeCellCache]{};
  ComposeCellKey zart_keys_after[kComposeCellCache]{};
  ZartPass* zart_pass = nullptr;
  ZartRecorded zart_recorded{};
  std::vector<uint32_t> zart_scratch{};  // the verify mode's reference rows
};
