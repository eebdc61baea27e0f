// The sample cache: for every output pixel whose colour is one terrain cell sampled at one place
// (possibly under a placement's plain recolour), which cell, where and at which footprint; and the
// replay that redraws only those pixels from their cells' current frames when the animation is due.
#pragma once
#include <cstdint>
#include <vector>

#include "host/host_rect.h"

struct ComposePixel;

// One sampler: a cell (key and variant) at a footprint, with its reduced-variant step.
struct ComposeSampler {
  int32_t key;
  int16_t variant;
  uint8_t in_use;
  uint8_t step;
  float footprint_x, footprint_y;
};
inline constexpr int32_t kComposeSamplers = 4096;
inline constexpr int32_t kComposeSamplersMax = 3072;
inline constexpr int32_t kComposeReplayJobs = 64;
inline constexpr int64_t kComposeReplayParallelPixels = 262144;

// This part's variables in the compositor's record (compose_record.h).
struct ComposeSamplesPart {
  // The planes beside compose_sample_slots (compose_reuse.h), all of compose_sample_width x height.
  uint32_t* sample_base{};    // the recolour colour of pixels with a recolour
  uint32_t* sample_colour{};  // the final colour, 0x00RRGGBB
  ComposeSampler* samplers{};
  int32_t sampler_count{};
  uint32_t samplers_cleared{};  // counts the table's clearings, so that no thread keeps an index across one
};

uint16_t compose_fixed_11(double v);
// Index + 1 of the sampler, added when missing; 0 when the table is full.
int32_t compose_sampler_find(int32_t key, int32_t variant, double footprint_x, double footprint_y);
// Records the thread's sample request for the pixel; due -1 takes the request's own.
void compose_sample_record(const ComposePixel* pixel, int32_t not_reproducible, int64_t due, int32_t frame_w,
                           int32_t frame_h, int32_t recolour, uint32_t recolour_colour, uint32_t final_colour);
// The thread's sample request recorded for count pixels of row y from x on (reproducible, no
// recolour, its own due time) as as many calls of compose_sample_record would record them, the
// request's x at each pixel from xs and the final colours from colours; 0 and nothing recorded
// where those calls would put the pixels on the draw list instead.
int32_t compose_sample_record_span(int32_t x, int32_t y, int32_t count, const double* xs, const uint32_t* colours,
                                   int32_t frame_w, int32_t frame_h);
// Forgets the pixel's record (it was composed again without a request).
void compose_sample_clear(int64_t pixel);
// Forgets every pixel's record: the slot plane (compose_sample_reset_slots) and the samplers, the
// grid's and the redraw's notes of them (compose_sample_reset_tables). A compose whose bands run on
// the pool takes the tables' part alone and leaves the slots to its bands, each clearing its own
// rows and a share of the others with compose_sample_clear_rows before it composes.
void compose_sample_reset();
void compose_sample_reset_slots();
void compose_sample_reset_tables();
// Clears the slot plane's rows from `from` up to `to`.
void compose_sample_clear_rows(int32_t from, int32_t to);
// Frees the planes and the table (the frame size changed, or the compositor resets).
void compose_sample_free_planes();
void compose_sample_free();

struct ComposeReplayPassJob {
  Rect pending, drawn;
  int32_t has_pending, has_drawn;
  uint64_t earliest;
  std::vector<uint16_t> samplers;  // distinct indices in the job's rows
  std::vector<uint64_t> seen;      // 65,536 bits
};

struct ComposeReplayPass {
  uint32_t* frame;
  int32_t width;
  Rect rect;
  int32_t jobs;
  const Rect* zoom;
  int32_t zoom_count;
  ComposeReplayPassJob job[kComposeReplayJobs];
};

// compose_samples's own variables in the compositor's record (compose_record.h).
struct ComposeSamplesOwn {
  ComposeReplayPass samples_replay_state{};
};
