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
  // The sparse pair form, when at most half the columns draw on two source pixels: only those
  // columns are filtered, and a row is put together from them and the source pixels the other
  // columns repeat (or, in a row of two source rows, those pixels' vertical blend).
  int32_t sparse;
  int32_t two_count;      // columns drawing on two source pixels
  int32_t* two_first;     // their pairs and shares, in column order
  int32_t* two_second;
  uint32_t* two_weight;
  int32_t* two_before;    // out_w + 1: two-source columns left of each column
  int32_t* two_index;     // out_w: the column's place among them, -1 with one source pixel
  uint32_t* joined;       // src_w + 16 vertical blends of source pixels, then two_count + 16 filtered columns
  // Per block of sixteen picture columns: the first single and two-source entry it takes, 1 when
  // its singles lie within sixteen entries (three numbers a block), and each column's offset into
  // the two windows, singles 0 .. 15 and two-source columns 16 .. 31.
  int32_t* join_block;
  int32_t* join_offset;
  // The tap form, when every share of both axes is a multiple of a power of two large enough that
  // a client pixel's four products of row share, column share and channel fit a signed byte each
  // and each block of sixteen columns draws on sixteen neighbouring source pixels: the products
  // sum in one pass per client row straight from the source rows, rounded once by tap_shift.
  int32_t tap_shift;      // bits of the summed shares
  int32_t tap_row_shift;  // low zero bits of every row share
  int32_t tap_whole;      // leading blocks whose sixteen-pixel windows lie inside the source rows
  int32_t tap_narrow;     // 1 when every block draws on eight neighbouring source pixels at most
  uint8_t* tap_index;     // per block: each column's four byte offsets into the upper and lower window
  uint32_t* tap_weight;   // per column: the column shares of the upper and lower row, one byte each
  uint8_t* tap_lane_index;  // out_w x 4 byte controls into each lane's window of four source
                            // pixels: blue and green
  int32_t* row_ids;       // src_h: per source row, the first of its run of rows equal where last drawn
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
// The widest of the plain loop, the eight-column and the sixteen-column sums that the processor
// has, up to `widest`; returns the one now in use.
enum : int32_t { kScalerPlain = 0, kScalerAvx2 = 1, kScalerAvx512 = 2 };
int32_t pres_scaler_select_path(int32_t widest);
