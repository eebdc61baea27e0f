// The frame scaler: draws a 32-bit picture into the client-sized frame through a ViewMapping,
// replicating pixels at integer factors and, in fit mode, sampling the nearest pixel or
// spreading each source pixel over the client pixels it covers (the sharp filter). The weighted
// sums are exact integers, so the vector path and the plain one give the same bytes.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_view.h"

// One axis of the sharp filter: the source pixels each output position draws on and their
// 16.16 shares, which add up to exactly 65536 per position.
struct AreaTable {
  int32_t count;     // output positions
  int32_t* starts;   // count + 1: entries of position i are starts[i] .. starts[i + 1] - 1
  int32_t* index;    // source pixel per entry
  uint32_t* weight;  // 16.16 share per entry
};

struct PresScaler {
  ViewMapping view;  // the mapping the tables were built for
  int32_t prepared;
  int32_t* x_map;  // nearest: source column per picture column
  int32_t* y_map;  // nearest: source row per picture row
  AreaTable x_table, y_table;
  uint32_t* row_buffer;  // three planes of src_w sums (red, green, blue)
  int32_t* pair_first;   // when every column draws on at most two source columns
  int32_t* pair_second;
  uint32_t* pair_weight;  // share of the second column, 0 with one
  uint32_t* spread;       // with the pair form: two source rows' unrounded horizontal passes, three planes of out_w
  uint64_t rows_drawn;    // rows pres_scale_frame computed since the tables were built (the rest were copied)
};

// Output positions c .. c + d - 1 of an axis mapping a source pixels onto b output pixels.
void pres_scale_tables(AreaTable* t, int32_t a, int32_t b, int32_t c, int32_t d);
void pres_scaler_free(AreaTable* t);
// Rebuilds the tables unless they were built for an equal mapping.
void pres_scaler_prepare(PresScaler* s, const ViewMapping* m);
// Frees every table and zeroes the whole record.
void pres_scaler_reset(PresScaler* s);
// Draws the source rectangle (null: the whole picture, with the fill colour around it) into the
// client frame; out receives the client rectangle written, empty when not prepared.
void pres_scale_frame(PresScaler* s, const uint32_t* src, uint32_t* dst, const Rect* src_rect, Rect* out);
// The same, timed for the speed log.
void pres_scale_frame_timed(PresScaler* s, const uint32_t* src, uint32_t* dst, const Rect* src_rect, Rect* out);
// Client rows y0 .. y1 - 1 and columns x0 .. x1 - 1 inside the picture, with the caller's row
// buffer (three planes of src_w) or, when null, the scaler's own. Bands on several threads each
// pass their own buffer.
void pres_scale_row(PresScaler* s, const uint32_t* src, uint32_t* dst, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    uint32_t* row_buffer);
// Chooses the vector sums (when the processor has them) or the plain loop; returns whether the
// vector path is now in use. Tests and benchmarks switch to compare them.
bool pres_scaler_select_accelerated(bool wanted);
