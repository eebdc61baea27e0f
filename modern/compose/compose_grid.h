// The dirty-cell grid over the game's frame (one flag byte per 16 x 8 pixels, saying what kind of
// content the cell's output pixels hold) and the palette pass that, when only palette entries
// changed, finds the cells whose output depends on them instead of recomposing the whole frame.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct Surface;
struct ViewMapping;

// Cell bits: 1 not reusable, palette-dependent or to compose again; 2 composed whole; 4 holds a
// pixel with a reach; 8 shows or depends on the scaled game picture; 16 the layout changed.
inline constexpr uint8_t kGridStale = 1;
inline constexpr uint8_t kGridFull = 2;
inline constexpr uint8_t kGridReach = 4;
inline constexpr uint8_t kGridBase = 8;
inline constexpr uint8_t kGridLayout = 16;
inline constexpr uint8_t kGridAll = 31;

// This part's variables in the compositor's record (compose_record.h).
struct ComposeGridPart {
  uint8_t* grid{};  // row-major, compose_grid_width x compose_grid_height (+1 spare byte)
  int32_t grid_width{};
  int32_t grid_height{};
};

// Sizes the grid for a frame of width x height (reallocated when its cell counts change), every cell 31.
void compose_grid_reset(int32_t width, int32_t height);
void compose_grid_mark_all(uint8_t bits);
// ORs bits into every cell the rectangle, grown by one pixel, touches; with a non-zero only_if,
// only into cells that hold one of the only_if bits.
void compose_grid_mark(Rect r, uint8_t bits, uint8_t only_if);
// The pixels of r moved by (dx, dy) (and, with a non-zero wrap_dx, a second copy by (dx + wrap_dx,
// dy)): their cells' flags follow; a cell only partly covered by moved pixels gets every bit.
void compose_grid_shift(Rect r, int32_t dx, int32_t dy, int32_t wrap_dx);
void compose_grid_free();
// Whether a pixel whose palette groups are n, recorded at tick t, may show a changed entry (bit g
// of changed: one of entries 8g to 8g + 7).
int32_t compose_groups_stale(uint32_t n, int32_t t, uint32_t changed);

// The source column and row of an output pixel, as the band composer samples them.
int32_t compose_view_source_x(const ViewMapping* view, int32_t x);
int32_t compose_view_source_y(const ViewMapping* view, int32_t y);

// ---- the palette pass
inline constexpr int32_t kPaletteBandsMax = 64;
struct ComposePaletteBand {
  int32_t counters[5];  // cells examined, then stale cells by reason 1 to 4
  Rect rect;            // the stale cells (source pixels)
  Rect reason_rect[4];
};
struct ComposePaletteContext {
  int32_t out_w, out_h;
  int32_t grid_w, grid_h;
  int32_t bands;
  int32_t src_w, src_h;
  int32_t windowless;
  Rect clip;
  uint32_t groups;  // bit n: an entry 8n .. 8n + 7 changed
  const int32_t* col_first;
  const int32_t* col_last;
  const int32_t* row_first;
  const int32_t* row_last;
  ComposePaletteBand band[kPaletteBandsMax];
};

// -1 the pass cannot follow this change (compose whole), 0 no entry changed, 1 done with the
// damage (source pixels, whole cells) to recompose in out.
int32_t compose_windowless_pass(const Surface* source, int32_t out_w, int32_t out_h, const ViewMapping* view,
                                int32_t windowless, const Rect* clip, Rect* out);
void compose_palette_band(ComposePaletteContext* context, int32_t band);
// Forces exactly two bands (to check the band split); returns the flag.
int32_t compose_set_palette_two_bands(int32_t on);
int32_t compose_palette_two_bands();
void compose_palette_work_free();

// compose_grid's own variables in the compositor's record (compose_record.h).
struct ComposeGridOwn {
  ComposePaletteContext grid_palette_context{};  // the palette pass's bands read it
  int32_t grid_two_bands{};
  // The pass's work area: per grid column and row the output columns and rows mapped into it.
  int32_t* grid_col_first{};
  int32_t* grid_col_last{};
  int32_t* grid_row_first{};
  int32_t* grid_row_last{};
  int32_t grid_work_cols{};
  int32_t grid_work_rows{};
};
