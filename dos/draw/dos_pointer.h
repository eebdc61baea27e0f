// The pointer image of a DOS style: the torch or the second pointer picture of the style sheets in
// the presented DOS palette, or no pointer, converted to 32-bit pixels only when the picture, its
// palette or a change counter moved and the bytes really differ; a generation tells the host when
// to replace its cursor. The image itself is DosPointerImage of dos/dos_module_parts.h.
#pragma once
#include <cstdint>

#include "dos/dos_module_parts.h"

struct DosPiece;
struct DosScreen;

// Per instance (DosEngine::pointer).
struct DosPointerState {
  uint16_t cursor;  // the game's current cursor resource
  uint8_t hidden;
  uint8_t valid;    // the published image holds
  uint8_t last_none;
  int32_t last_mode;
  uint16_t last_width, last_height;
  uint32_t generation;
  uint32_t* pixels;  // the image, grown never shrunk
  uint32_t capacity;
  // The cache: the picture converted last, its pixels and the palette it was converted with.
  const DosPiece* piece;
  uint16_t width, height;
  uint8_t* copy;
  uint32_t copy_capacity;
  uint8_t palette[768];
  const DosScreen* screen;
  uint32_t palette_changes, palettes_generation, sheets_generation;
  uint8_t cache_valid;
  DosPointerImage image;
};

// Pixel of palette colour c: alpha 255 and the colour's 8-bit levels; colour 0 all zero.
uint32_t dos_pointer_pixel(const uint8_t rgb8[768], uint8_t colour);
