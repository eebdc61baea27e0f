// The small pictures the engine puts on ports (sprites, icons, style-sheet pieces, saved screen
// areas): DosPiece, drawn whole, in part or clipped to the port with colour 0 transparent; cut
// from a surface by dos_surface_grab; and the half-offset port copy of the double-size screens.
// (formats/dos's DosPicture is the decoded file these pieces are cut from.)
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPort;
struct DosSurface;

struct DosPiece {
  uint16_t width;   // DOS pixels
  uint16_t height;
  uint8_t* pixels;  // rows top to bottom, pitch width; 2 x 2 bytes a DOS pixel when scale is 2
  uint8_t scale;    // 2: double size; any other value single
  uint8_t* own;     // set only by dos_surface_grab: the buffer dos_picture_free releases
};

// The covered rectangle of a clipped draw, port units, right and bottom exclusive; all 0 when none.
struct DosCovered {
  int32_t left, top, right, bottom;
};

// The part (column, row, width, height) of the piece where it lies with its top-left at (x, y).
void dos_draw_picture_part(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const DosPiece* piece, int32_t row,
                           int32_t column, int32_t width, int32_t height);
void dos_draw_picture(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const DosPiece* piece);
// Clipped to 0..clip right x 0..clip bottom of the port (x, y signed 16-bit); the covered rectangle.
DosCovered dos_draw_picture_clipped(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const DosPiece* piece);
// A new piece with its own buffer from a surface's rectangle (DOS units); an empty size leaves it empty.
void dos_surface_grab(DosSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height, DosPiece* out);
// Frees a grabbed piece's own buffer and zeroes the record; others' pixels are left alone.
void dos_picture_free(DosPiece* piece);
// A copy of the port with the odd remainders of dx and dy in its origin; the floored halves out.
void dos_port_offset(DosPort* out, const DosPort* port, int32_t dx, int32_t dy, int32_t* half_x, int32_t* half_y);
