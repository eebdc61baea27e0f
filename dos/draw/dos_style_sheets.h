// The style's picture sheets: pieces cut from the five DOS pictures by a fixed table of sheet
// descriptors into one numbering of 676 slots over 15 kinds, the VGA set from the 256-colour
// pictures, the EGA set from the same pictures in 16 colours, and the 16-colour override slots.
#pragma once
#include <cstdint>

#include "dos/draw/dos_piece.h"

struct DosEngine;
struct DosPicture;
struct DosBinding;

inline constexpr int32_t kDosStyleKinds = 15;
inline constexpr int32_t kDosStyleSlots = 676;
inline constexpr int32_t kDosSheetSources = 5;  // SP299, TER257, SP257, SPRITES, TORCH
inline constexpr int32_t kDosVgaSheetRows = 26;
inline constexpr int32_t kDosEgaSheetRows = 20;

struct DosSheetDescriptor {
  uint8_t kind;
  uint8_t source;  // picture 0-4; for an alias the aliased kind
  uint8_t type;    // 0 cut, 1 the previous slot's piece, 2 alias, 3 cut in 8 variants, 4 the whole picture
  uint16_t first, step, row_step, count, per_row;
  int16_t x, y;    // item 0's pixel position; for an alias x is the aliased slot
  int16_t x_step, y_step, width, height;
};

struct DosStyleSheetSet {
  const DosPiece* slots[kDosStyleSlots];  // none where nothing was cut
  uint16_t owners[kDosStyleSlots];        // the slot whose cut a filled slot shows
  DosPiece* pieces;
  uint32_t piece_count;
  uint8_t* pixels;
  uint32_t pixel_total;
  uint32_t filled;
};

// Per instance (DosEngine::sheets).
struct DosStyleSheets {
  DosStyleSheetSet vga, ega;
  uint8_t vga_built, ega_built;
  const DosPiece* const* override_slots;  // 676 slots or none
  uint32_t generation;  // moves whenever a set is built or freed or the override changes
};

int32_t dos_style_sheet_size(int32_t kind);
int32_t dos_style_slot(int32_t kind, int32_t number);
// The piece of (kind, number), or none counting "dos_shape_range", "dos_closed" or "dos_shape_uncut".
const DosPiece* dos_style_picture(DosEngine* engine, int32_t kind, int32_t number);

// 0, or 9 with the failing row; sources are the five pictures of dos_data_bind.
int32_t dos_style_sheets_build_vga(DosEngine* engine, const DosPicture* const* sources, const uint16_t* main_colours,
                                   const uint16_t* second_colours, int32_t* failing_row);
int32_t dos_style_sheets_build_ega(DosEngine* engine, const DosBinding* sources, const uint16_t* main_colours,
                                   const uint16_t* second_colours, int32_t* failing_row);
int32_t dos_style_sheets_ega_built(DosEngine* engine);
void dos_style_sheets_free(DosEngine* engine, int32_t set);  // 0 VGA, 1 EGA
void dos_style_sheets_reset(DosEngine* engine);
const DosStyleSheetSet* dos_style_sheets_vga(DosEngine* engine);
const DosStyleSheetSet* dos_style_sheets_ega(DosEngine* engine);
uint32_t dos_style_sheets_generation(const DosEngine* engine);
void dos_style_override_set(DosEngine* engine, const DosPiece* const* slots);

const DosSheetDescriptor* dos_style_sheet_table(int32_t* count);        // the VGA table, 26
const DosSheetDescriptor* dos_style_sheet_descriptors(int32_t* count);  // the EGA table, 20

int32_t dos_sheet_set_check(const DosSheetDescriptor* table, int32_t rows, const DosPicture* const* sources,
                            uint32_t* pieces, uint32_t* pixel_total, int32_t* failing_row);
int32_t dos_sheet_set_build(DosEngine* engine, DosStyleSheetSet* set, const DosSheetDescriptor* table, int32_t rows,
                            const DosPicture* const* sources, const uint16_t* main_colours,
                            const uint16_t* second_colours, int32_t* failing_row);
void dos_sheet_set_free(DosEngine* engine, DosStyleSheetSet* set);

// The EGA colour of colour c at (x, y): the picture's map byte, high nibble where x + y is even.
uint8_t dos_picture_ega_colour(const DosPicture* picture, uint8_t colour, int32_t x, int32_t y);
// 1 when both are 320 x 200 with pixels and were converted; else 0.
int32_t dos_ega_convert_pair(const DosPicture* a, const DosPicture* b, uint8_t* out_a, uint8_t* out_b);
int32_t dos_picture_is_screen(const DosPicture* picture);
int32_t dos_picture_is_screen8(const DosPicture* picture);
int32_t dos_sheet_item_slot(const DosSheetDescriptor* row, int32_t item, int32_t variant);
void dos_sheet_item_origin(const DosSheetDescriptor* row, int32_t item, int32_t* x, int32_t* y);
int32_t dos_sheet_first_with_source(const DosSheetDescriptor* table, int32_t rows, int32_t source);
// Rows 160-191 of a 320 x 200 work picture over rows 128-159, recoloured for main m and second s.
void dos_sheet_variant_band(uint8_t* work, uint16_t main_colour, uint16_t second_colour);
void dos_sheet_band_replace(uint8_t* work, uint8_t from, uint8_t to);
