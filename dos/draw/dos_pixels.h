// The pixel rules every DOS drawing primitive shares: how port coordinates reach a surface, how
// one pixel is read and written (DOS-segment addressing on video pages, 2 x 2 blocks on
// double-size ports, the 16-colour cut), the dirty union a primitive grows while it writes, the
// plot, the blit, and the lines, spans and pixel rows drawn on these rules.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct DosEngine;
struct DosPort;
struct DosSurface;

inline constexpr int32_t kDosNoteOob = 7;
inline constexpr int32_t kDosNoteLoopCap = 8;
inline constexpr int64_t kDosWorkCap = 16777216;  // a copy's work count past this stops it

// A union is empty when x0 >= x1 or y0 >= y1; an empty rectangle changes nothing.
void dos_dirty_add_rect(Rect* u, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The one pixel written at `at` of the surface; a null union records nothing.
void dos_dirty_add_pixel(Rect* u, const DosSurface* s, const uint8_t* at, int32_t x, int32_t y);
// Marks the surface once with a non-empty union.
void dos_dirty_flush(DosSurface* s, const Rect& u);

// The byte at surface position (x, y) by the scale-1 rule (video-segment offsets on a 320-wide
// page, else bounded), or null when it misses; the caller counts the miss.
uint8_t* dos_surface_at(const DosSurface* s, int64_t x, int64_t y);
// The byte at (x, y) of any surface, bounded by its width and height; null outside.
uint8_t* dos_surface_bounded_at(const DosSurface* s, int64_t x, int64_t y);
// The PC-98 rule: 15 on a double-size surface of a double-size screen, else 0xFF.
uint8_t dos_block_mask(const DosSurface* s);
// The 16-colour cut of single-pixel writes: 15 when the surface draws for an EGA screen, else 0xFF.
uint8_t dos_ega_mask(DosEngine* engine, const DosSurface* s);

// The single-pixel writer: (x, y) in surface coordinates on a scale-1 port (origin added), in
// port units on a scale-2 port (a 2 x 2 block); mode 0 copy, 1 AND, 2 OR, 3 XOR.
void dos_pixel_op(DosEngine* engine, DosPort* port, int32_t x, int32_t y, uint8_t colour, int32_t mode, Rect* u);
// The read rule at (x, y) as dos_pixel_op addresses it; 0 and note 7 off the surface.
uint8_t dos_port_pixel(const DosPort* port, int32_t x, int32_t y);
// Plots one point clipped to the port (colour word: low byte colour, bits 8-9 mode), stores the
// port's clip right into the surface's right-edge word and marks the surface.
void dos_plot(DosEngine* engine, DosPort* port, int16_t x, int16_t y, uint16_t colour_word);

// a x b / c rounded as the DOS program's line clipper rounds, all 16-bit.
int16_t dos_mul_div(int16_t a, int16_t b, int16_t c, int16_t half);
// 1 with the end points clipped to (0..clip right) x (0..clip bottom), 0 when nothing is inside.
int32_t dos_line_clip(int16_t clip_right, int16_t clip_bottom, int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2);
// The two rasterisers of a clipped line (end points as dos_pixel_op takes them); each marks the surface.
void dos_line_raster(DosEngine* engine, DosPort* port, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                     int32_t mode);
void dos_line_raster_ega(DosEngine* engine, DosPort* port, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         uint8_t colour, int32_t mode);
// count raw bytes as a run at port (x, y), growing the caller's union.
void dos_put_span_into(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const uint8_t* bytes, int32_t count,
                       Rect* u);

struct DosScreen;

// 1 with the dither pair of 0x80 (2, 3) or 0xFF (15, 14); else 0 and c AND 15 twice.
int32_t dos_ega_dither_pair(uint8_t colour, uint8_t* first, uint8_t* second);
// Page 0-3 in one colour (AND 15 in 16-colour mode), marked whole; a larger page is ignored.
void dos_page_fill(DosScreen* screen, int32_t page, uint8_t colour);
// 256 colours: page 1-3 copied onto page 0; 16-colour mode: page 0-3 becomes the shown one.
void dos_screen_show_page(DosScreen* screen, int32_t page);
