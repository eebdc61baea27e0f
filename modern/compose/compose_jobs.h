// The controller's questions before a compose pass: which cells of the game's frame its palette
// steps must recompose, and whether a cell shows or borders a changed palette entry; the switch
// that lets the job list merge rectangles of consecutive cell rows.
#pragma once
#include <cstdint>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_forget.h"

struct Surface;

// This part's variables in the compositor's record (compose_record.h).
struct ComposeJobsPart {
  int32_t job_merge{};
};
void compose_set_job_merge(int32_t flag);

// -1 when the grid cannot answer, else 1 with out the union of the pixel areas of the cells
// meeting rect whose flags share a bit with mask (empty when none).
int32_t compose_cells_with(const Surface* surface, const Rect* rect, int32_t mask, Rect* out);
// Every cell whose colour can follow the palette; the cells that may not be reused.
int32_t compose_cells_palette(const Surface* surface, const Rect* rect, Rect* out);
int32_t compose_cells_unsafe(const Surface* surface, const Rect* rect, Rect* out);

// For the 16 x 8 pixels of cell (k, r), row after row: whether the pixel or one of its eight
// neighbours on the screen shows a changed palette entry; whether any does.
inline constexpr int32_t kComposeCellPixels = 128;
int32_t compose_palette_near(int32_t k, int32_t r, uint8_t* marks);

struct ViewMapping;

// The source rectangles (whole cells) whose output is stale, at most capacity: 0 nothing to
// compose, -1 the pass cannot decide. Cells found valid get their grid flags settled.
int32_t compose_projection_jobs(const Surface* surface, int32_t out_w, int32_t out_h, const ViewMapping* view,
                                int32_t classic, Rect* out, int32_t capacity);
// Rectangles for the pixels far from a pending region whose composition looked into it, leaving
// out the cells wholly inside covered (the pass's own rectangle, or null); how many were written.
int32_t compose_long_jobs(const Surface* surface, int32_t out_w, int32_t out_h, const ViewMapping* view,
                          const Rect* covered, Rect* out, int32_t capacity);
void compose_projection_free();

// compose_project's own variables in the compositor's record (compose_record.h).
struct ComposeProjectOwn {
  ForgetRegionList project_regions{};  // the projection's merged regions (large: kept off the stack)
  std::vector<int64_t> project_area{};
  // The work area, kept between passes and only grown.
  uint8_t* project_near{};
  uint8_t* project_far{};
  int32_t* project_col_first{};
  int32_t* project_col_last{};
  int32_t* project_row_first{};
  int32_t* project_row_last{};
  int32_t* project_row_source{};
  int64_t project_cells{};
  int64_t project_cols{};
  int64_t project_rows{};
  int64_t project_out_rows{};
  uint8_t* project_long{};
  int64_t project_long_cells{};
  std::vector<int32_t> project_long_source_x{};
};
