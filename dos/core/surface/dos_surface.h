// The DOS engine's 8-bit pictures: DosSurface (colour indices with a dirty rectangle and a change
// counter), DosPort (the pen every drawing primitive writes through) and DosScreen (the four
// drawing pages of the DOS program's video memory with their ports, palette and EGA colour
// state). Positions given to the pixel and copy operations are DOS units (one pixel of the
// 320 x 200 screen; a scale-2 surface holds 2 x 2 pixels a unit); dirty rectangles and sizes are
// surface pixels.
#pragma once
#include <cstdint>

#include "dos/draw/dos_palette.h"
#include "host/host_rect.h"

struct DosEngine;
struct DosScreen;

struct DosSurface {
  uint8_t* pixels;        // pitch bytes a row; owned
  int32_t width;          // at least 1
  int32_t height;         // at least 1
  int32_t pitch;          // always width
  Rect dirty;             // changed since last taken, pixels; all zero when nothing changed
  int32_t generation;     // 1 after allocation, one more at every recorded change
  uint8_t screen_page;    // one of a DosScreen's pages: addressed as video memory, writes past 63,999 refused
  int16_t* mode_word_ref;  // the mode word in effect when set (a page's: its screen's); not owned
  int16_t mode_word;      // right clip column of the last line or point drawn
  DosScreen* owner;       // the screen whose page this is; not owned
  uint8_t screen_colours;  // a free surface drawing in the default screen's colour mode
  uint8_t scale;          // 1, or 2 for double size
};

struct DosPort {
  DosSurface* surface;  // not owned
  int16_t origin_x;     // surface pixels added to drawing positions
  int16_t origin_y;
  int16_t clip_right;   // last drawable column and row in port units; negative: nothing drawable
  int16_t clip_bottom;
  uint16_t text_flags;  // 1 opaque text, 0 transparent
  uint16_t colour;      // low byte colour index, bits 8-9 raster operation (copy, AND, OR, XOR)
  uint16_t background;  // opaque text's background (low byte)
  uint16_t font;        // font number of the DOS program's set; 0 no text
  uint8_t scale;        // 2 when a port unit covers 2 x 2 surface pixels
};

// ---- the two forms of a screen
// What differs between a single-size screen (320 x 200) and the doubled one (640 x 400, the PC-98
// look's front screen, DosInstanceStyle::double_front): the values the screens' code reads of the form
// of the screen it draws on, in place of asking the screen's size and choosing a constant.
struct DosScreenForm {
  uint8_t doubled;            // 640 x 400: a DOS unit covers 2 x 2 pixels
  uint8_t scale;              // surface pixels a DOS unit across
  uint8_t block_mask;         // the colour mask of 2 x 2 writes: the doubled pages keep sixteen colours
  uint8_t closing_fade;       // the return fade a whole screen asks for as it closes (the doubled look redraws the map)
  uint8_t palette_shift;      // the doubled front shows its colours 0-15 as the back screen's 16-31
  uint8_t overlay_colours;    // the play screen's overlays draw in the default screen's colour mode
  uint8_t provider_scale;     // the scale the spaceship's bitmap providers announce (0: the caller's own)
  uint8_t title_fixed_rows;   // the title menu's rows keep their height
  int16_t title_menu_top;     // the title menu's top row
  uint8_t city_menu_scheme;   // the city view's menus' box scheme
  uint8_t setup_list_scheme;  // the setup pages' lists' box scheme
};
inline constexpr DosScreenForm kDosScreenForms[2] = {
    {0, 1, 0xFF, 1, 0, 1, 0, 0, 140, 0, 0},
    {1, 2, 15, 0, 16, 0, 2, 1, 120, 3, 2},
};

// What differs between a screen of 256 colours (the DOS VGA look) and one of sixteen (the DOS EGA and
// PC-98 looks, DosInstanceStyle::sixteen_colours): the colour cut, the sixteen-colour edition's own
// pictures and the inks the screens choose by the colours they have.
struct DosColourForm {
  uint8_t sixteen;
  uint8_t colour_mask;            // the colour cut of a whole-page clear
  int16_t own_portraits[2];       // the edition's own portraits of leaders 0 and 3 (0: the series' own)
  int16_t trophy_sheet;           // the conquest screen's trophy sheet
  uint8_t credit_inks[3];         // the intro credits' shadow, face and middle rows
  uint8_t conquest_text;          // the conquest texts' ink
  uint8_t conquest_band;          // the final text's band (colours 23 and 34 exist only in 256 colours)
  uint8_t palace_prompt_ground;   // the palace prompt's section grounds
};
inline constexpr DosColourForm kDosColourForms[2] = {
    {0, 0xFF, {0, 0}, 100, {252, 248, 250}, 23, 34, 1},
    {1, 15, {84, 85}, 98, {7, 15, 15}, 15, 7, 3},
};

inline constexpr int32_t kDosPages = 4;

// Holds pointers into itself: never copied, only handed around by address.
struct DosScreen {
  DosSurface pages[kDosPages];
  DosPort ports[kDosPages];  // port i drawing on page i
  DosPort* port;             // the current port: always port 0
  DosPalette palette;
  uint8_t vga;       // 1: 256 colours, the shown page always page 0; 0: sixteen colours
  uint8_t textured;  // colour 7 box fills draw the dialog texture
  int16_t mode_word;  // shared by the four pages
  uint8_t ega_map[kDosEgaMapBytes];        // byte 0: a map is loaded; then a dither pair per index
  uint8_t ega_attributes[kDosEgaAttributes];  // 16 palette registers and the overscan register
  uint8_t shown_page;   // above 3 read as 0
  uint8_t double_size;  // the pages are 640 x 400 at scale 2 (read through dos_screen_form)
};

// The form of a screen, by its size.
inline const DosScreenForm* dos_screen_form(const DosScreen* screen) {
  return &kDosScreenForms[screen->double_size != 0 ? 1 : 0];
}
// The colours of a screen.
inline const DosColourForm* dos_screen_colours(const DosScreen* screen) {
  return &kDosColourForms[screen->vga != 0 ? 0 : 1];
}
// 1 while the screen draws through its EGA colour state (sixteen colours at single size).
inline int32_t dos_screen_ega(const DosScreen* screen) { return screen->vga == 0 && screen->double_size == 0 ? 1 : 0; }

// ---- surfaces
void dos_surface_alloc(DosSurface* s, int32_t width, int32_t height, int32_t screen_page);
void dos_surface_free(DosSurface* s);
// A new zeroed buffer at the size, counting one change; scale, page flag, owner and colour mode stay.
void dos_surface_resize(DosSurface* s, int32_t width, int32_t height);
void dos_surface_clear(DosSurface* s);
// Unions the rectangle (pixels, clipped) into dirty; counts a change even when nothing is left.
void dos_surface_dirty(DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
Rect dos_surface_take_dirty(DosSurface* s);
int32_t dos_surface_scale(const DosSurface* s);
int16_t* dos_surface_mode_word(DosSurface* s);
// The caller keeps x and y inside the surface's DOS units (checked in debug builds); neither
// the dirty rectangle nor the generation moves.
uint8_t dos_surface_get_pixel(const DosSurface* s, int32_t x, int32_t y);
void dos_surface_set_pixel(DosSurface* s, int32_t x, int32_t y, uint8_t colour);
// Copies source units [sx0, sx1) x [sy0, sy1) to (dx, dy), scaling between single and double
// size; 1 when anything was clipped away.
int32_t dos_surface_copy_rect(DosSurface* dst, int32_t dx, int32_t dy, const DosSurface* src, int32_t sx0,
                              int32_t sy0, int32_t sx1, int32_t sy1);
// The screen whose EGA colour map applies when drawing on the surface, or null.
DosScreen* dos_surface_ega_screen(DosEngine* engine, const DosSurface* s);

// ---- ports
void dos_port_init(DosPort* port, DosSurface* surface, int32_t scale_request);

// ---- screens
void dos_screen_init(DosEngine* engine, DosScreen* screen);
void dos_screen_reset_state(DosEngine* engine, DosScreen* screen);
void dos_screen_clear(DosEngine* engine, DosScreen* screen);
void dos_screen_free(DosEngine* engine, DosScreen* screen);
DosPort* dos_screen_port(DosScreen* screen, int32_t n);
void dos_screen_set_double(DosScreen* screen, int32_t on);

// ---- the instance's screens (each after the initial-state check)
DosScreen* dos_front_screen(DosEngine* engine);
DosScreen* dos_back_screen(DosEngine* engine);
// The one question the screens ask of the doubled look (the PC-98 look's 640 x 400 front screen),
// and the scale they draw at on it: 2 there, 1 on the single-size front screen.
// A question only: it leaves an instance whose screens are not made yet as it is (single size).
int32_t dos_double_front(const DosEngine* engine);
int32_t dos_front_scale(const DosEngine* engine);
// The front screen's form (a question only, like dos_double_front).
const DosScreenForm* dos_front_form(const DosEngine* engine);
// The instance's colours: its back screen's (dos_sixteen_colours asks the same).
const DosColourForm* dos_colour_form(DosEngine* engine);
int32_t dos_screen_scale(DosEngine* engine);
void dos_set_default_screen(DosEngine* engine, DosScreen* screen);
DosPaletteCycles* dos_colour_cycles(DosEngine* engine);
// The initial-state check: the first call in an instance makes its two screens and its replica bitmap.
void dos_frame_ready(DosEngine* engine);
