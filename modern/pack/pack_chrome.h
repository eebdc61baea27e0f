// The pack's chrome element images: each window part w16 draws (frames, captions, buttons, scroll
// bars, menus) redrawn from the pack's image for its element, stretched over the part as it lies on
// the screen as a nine-slice image; the minimised window's icon from the pack's program icon.
#pragma once
#include <cstdint>

#include "modern/pack/pack_routines.h"

// Chooses each element's chrome entry (the highest priority, the later of equals) and the program
// icon ("qor.exe/ICON/..." or "qor.exe/GROUP_ICON/..." among the exe entries).
void pack_chrome_resolve(const PackState* pack);
// The chrome entry of element n (0..45) and the program icon's exe entry; -1 none.
int32_t pack_chrome_entry(int32_t element);
int32_t pack_chrome_icon_entry();

// The element image's colour at a chrome-tagged screen pixel (sub-pixel position in 1/65536,
// footprint in game pixels per output pixel), drawn = 1 and the entry's blend; 0 and drawn = 0
// when the pack has no image for the element.
uint32_t pack_chrome_pixel(const PackState* pack, uint32_t tag, int32_t x, int32_t y, uint32_t sub_x, uint32_t sub_y,
                           double footprint_x, double footprint_y, int32_t out_x, int32_t out_y, int32_t* drawn,
                           int32_t* blend);

// An element as it lies on the tag map: its origin and its extent from its first visible pixel.
struct ChromeExtent {
  int32_t x0, y0, width, height;
};
ChromeExtent pack_chrome_measure(uint32_t tag, int32_t x, int32_t y);
// The first pixel in reading order from the origin, up to (*x, *y) exclusive, that carries the
// element at its own place; 1 with it in (*x, *y), else 0 and the point unchanged.
int32_t pack_chrome_first_pixel(int32_t element, int32_t x0, int32_t y0, int32_t* x, int32_t* y);
// The last column (dx 1) or row (dy 1) from the start on that still shows the element at its own
// place; text drawn over the element neither ends nor extends it. The start's own when none.
int32_t pack_chrome_extend(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t element, int32_t x0, int32_t y0);

// Forgets the choices (the next use chooses again) and the calling thread's measurements.
void pack_chrome_forget();
