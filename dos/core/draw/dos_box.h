// The frames and fills every DOS box is made of: outlines, the grey DOS box, the panel, the
// textured dialog background, the tiled screen border, the sixteen colour schemes of the
// double-size screens, and the sprite page on page 2 that the texture and the tiles come from.
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPort;
struct DosScreen;

inline constexpr int32_t kDosSchemes = 16;

// Outline in one colour, line ends included: w + 1 by h + 1 pixels.
void dos_frame_box(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// Top and right edges in colour b, bottom and left in colour a.
void dos_frame_box_two_tone(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t a, int32_t b);
// The grey DOS box of the menus and dialogs (fill, bevel, black outline, w + 3 by h + 3 pixels);
// the port's background becomes the colour. Not the colour-scheme box: that is dos_fill_scheme_box.
void dos_fill_grey_box(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w,
                       int32_t h, int32_t colour);
// The textured dialog background from the sprite page, or colour 7 in sixteen colours.
void dos_fill_background(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w,
                         int32_t h);
void dos_draw_panel(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h);
// The border of 8 x 8 tiles round the 320 x 200 port; the tile set is drawn from the caller's state.
void dos_draw_tiled_border(DosEngine* engine, DosScreen* screen, DosPort* port, uint32_t* random_state);
// Colour k (0-3) of scheme s (1-16): its table value + 16; 0 outside.
int32_t dos_scheme_colour(int32_t scheme, int32_t k);
// The box in colour scheme s (w + 2 by h + 2 pixels); the port's background becomes its fill. Not
// the grey DOS box: that is dos_fill_grey_box.
void dos_fill_scheme_box(DosEngine* engine, DosPort* port, int32_t scheme, int32_t x, int32_t y, int32_t w,
                         int32_t h);
int16_t dos_clamp(int16_t low, int16_t value, int16_t high);
// Loads the sprite page (page 2) from SP299.PIC; 1 done, 0 the picture not available.
int32_t dos_screen_build_ega_map(DosEngine* engine, DosScreen* screen);
