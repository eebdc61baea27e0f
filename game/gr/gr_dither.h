// Code segment 10C8: a picture's pixels dithered in place to the 16 colours of g_vga16Palette by
// error diffusion, with the kernels of the game's data and a few fixed exceptions for particular
// pictures. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Dithers the picture (pixels of first index 10, a 256-entry palette) with the kernel and order of
// the game's settings; sets g_artConversionCancelled when the conversion dialog's Cancel stopped it.
uint32_t DitherPictureTo16Colors(uint32_t ret, FarPtr pixels, FarPtr palette, uint16_t width, uint16_t height,
                                 uint16_t picture);
// Rows top to bottom, each written back whole: 1, or 0 when the conversion dialog was cancelled
// after a row (the rows below keep their pixels). The key is a palette entry, 0xFF none. A picture
// wider than the error rows hold (1,501 pixels) is matched to the nearest colours without error.
uint32_t ErrorDiffuseDitherImage(uint32_t ret, uint16_t kernel, uint16_t serpentine, FarPtr pixels, uint16_t width,
                                 uint16_t height, uint16_t key, uint16_t no_diffusion, uint16_t picture);
// The share tables of the kernel's weights: entry e + 256 = ((d >> 1) + e x w) / d in 16 bits; 0.
uint32_t AllocDitherWeightTables(uint32_t ret, uint16_t kernel);
uint32_t FreeDitherWeightTables(uint32_t ret);
// Moves row pointers 1 to count - 1 down one place and the former first to the last place.
uint32_t RotateErrorRows(uint32_t ret, FarPtr rows, uint16_t count);
// Forgets what the ditherings keep for the next picture (the cache's tables, the matcher's small
// cubes and lists), so that the next one starts as the first after start-up: for a caller that
// measures that first picture.
void gr_dither_forget_kept_work();
