// The compose entry: the checks and per-frame steps before a compose, the cut of the rectangle
// into bands of whole source rows, running them on the pool (synchronously or left running) or
// inline, and merging the bands' results in band order on the main thread, so that the result
// never depends on which thread ran which band. Also the isolated compose and the cover list.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/compose/compose_memo.h"
#include "present/pres_view.h"

struct PackState;
struct PresScaler;
struct Surface;

struct ComposeContext {
  const PackState* pack;
  const Surface* source;
  uint32_t* dest;
  int32_t dest_w, dest_h;
  ViewMapping view;
  int32_t left, top, right, bottom;  // the clipped rectangle
  int32_t layers_on, recording, reuse_allowed;
  double scale_x, scale_y;
  int32_t band_count;
  // The compose's reset left the sample slots to the bands: each clears its rows and its share of
  // the rows outside the clipped rectangle before it composes.
  int32_t bands_clear_slots;
  // Every sample slot was clear when the compose began (its band clears its rows' first): a slot
  // the compose reads before it composes the slot's pixel holds no record.
  int32_t slots_clear;
  const ViewMapping* scale_view;  // direct scaling: null when none was asked for
  const uint32_t* scale_source;
  PresScaler* scaler;  // prepared for scale_view on the main thread; bands share its tables
};

// The pixel position along one axis, in 1/65536 of a source pixel: ((d - origin) x 65536 + 32768)
// x source / output, in 64 bits (past 2^31 at ordinary sizes).
inline int64_t compose_axis_position(int32_t d, int32_t origin, int32_t source, int32_t output) {
  return ((int64_t{d} - origin) * 65536 + 32768) * source / output;
}

void compose_frame_entry(const Surface* source, uint32_t* dest, int32_t dest_w, int32_t dest_h, const ViewMapping* view,
                         Rect* clip);
void compose_isolated_frame(const Surface* source, uint32_t* dest, int32_t dest_w, int32_t dest_h,
                            const ViewMapping* view, Rect* clip, int32_t windowless);
// The number of bands of the clipped rectangle; fills compose_bands.
int32_t compose_band_plan(const ViewMapping* view, const Rect* clipped);
// The pool item composing band index of the context.
void compose_band_run(void* context, int32_t index);
void compose_bands_merge(int32_t count, ComposeBand* bands, Rect* out);
// The layers' source rectangles to compose again on their own (covers that changed, the unit
// ring), taken by the next compose entry into the cover list.
inline constexpr int32_t kComposeCoverQueueSize = 16;
// This part's variables in the compositor's record (compose_record.h).
struct ComposeEntryPart {
  // Grown to the destination rows + 1, never shrunk; grown records keep their buffers.
  ComposeBand* bands{};
  int32_t bands_capacity{};
  // The per-column tables of the destination (reallocated together when the width outgrows them).
  int32_t* col_source{};
  int32_t* col_fraction{};
  uint8_t* col_phase{};
  int32_t col_capacity{};
  // What the controller's direct scaling hands the bands (null: none); set when the bands took it.
  const ViewMapping* scale_view{};
  const uint32_t* scale_source{};
  int32_t scale_taken{};
  PresScaler* scale_scaler{};
  Rect cover_queue[kComposeCoverQueueSize]{};
  int32_t cover_queue_count{};
};
// Adds a rectangle to a list of 16: an empty one is ignored; into a full list it joins the entry
// whose area grows least (the first on a tie).
void compose_rect_list_add(Rect* list, int32_t* count, Rect r);
void compose_cover_add(const ViewMapping* view, int32_t windowless, Rect source_rect);
// The queued areas (the ring's, the covers') become cover rectangles now rather than at the next compose, where
// a compose could take them: a pass that begins before any compose has its redraw jobs from them.
void compose_cover_queue_take(const Surface* source, const ViewMapping* view);
void compose_cover_map(const ViewMapping* view, Rect source_rect);
// Composes the rows of one band (on any thread).
void compose_band(const ComposeContext* context, ComposeBand* band);

// Frees the column tables (with their capacity) and the band records with their buffers.
// The source column (and fraction) of the output columns [left, right), growing the tables first.
void compose_fill_columns(const ViewMapping* view, int32_t left, int32_t right);
void compose_entry_free_columns();
void compose_entry_free();
