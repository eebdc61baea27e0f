// The edition record: one source serves both 68000 editions, and everything that is an edition's
// own lives in its record, while what merely differs between the two (names, colour rules, the
// 68000's pace) is a constant table the record is made with. Every routine of m68/ takes the record
// first, or a canvas, which keeps its edition's record from its creation on.
#pragma once
#include <cstdint>

#include "m68/m68_routines.h"

inline constexpr int32_t kM68EditionAmiga = kM68Amiga;  // the editions' numbers in the routine table
inline constexpr int32_t kM68EditionAtariSt = kM68Atarist;
inline constexpr int32_t kM68EditionCount = 2;

struct M68EditionTraits {
  int32_t edition;                // kM68EditionAmiga or kM68EditionAtariSt
  const char* name;               // the presentation's name: "amiga", "atarist"
  const char* title;              // the edition in sentences: "Amiga", "Atari ST"
  int32_t kind;                   // the active graphics kind while this edition is the style: 2, 3
  uint8_t screen_kind;            // while a scene is shown, also the tag of the input made then: 5, 6
  uint8_t colour_mask;            // scene colours of fills, text and colour replacement: 0x1F, 0x0F
  uint16_t kept_entries;          // palette entries that capture and flattening keep: 32, 16
  // Palette rule: 0 every canvas its own, 1 every canvas takes the one palette the edition publishes.
  int32_t published_palette_only;
  // Text rule: 1 skips a glyph of width 0 without moving the pen (the Atari ST fonts' gaps).
  int32_t skip_empty_glyphs;
  // Replace rule: 1 compares the colour to replace under colour_mask, 0 compares the whole byte.
  int32_t replace_masks_from;
  uint32_t clock_hz;              // the 68000's clock: 7093790, 8000000
  uint32_t pixel_cycles;          // the dissolve's base cost of a pixel: 706, 242
  uint32_t last_pixel_cycles;     // that of its 65536th step: 706, 246
  // Fade rule: 1 the 16 levels over colours 0-31, 0 the palette passed through unchanged.
  int32_t fades;
  // Source rule: 0 the Amiga edition's files, 1 the Atari ST program with its pictures and texts.
  int32_t source_format;
  // Endings rule: the destroyed world's last line holds this many ticks, and its second and third
  // shades are these colours: 300 with 11 and 14, 600 with 5 and 6.
  uint32_t destroyed_last_hold;
  uint8_t destroyed_shades[2];
  // Palace rule: 1 the left lower section at level 3 is two pixels narrower than the screen, the
  // strip it leaves at x 312 taken from the background under it.
  int32_t palace_narrow_left_lower;
  // Aerial view rule: the founding fade-out's fixed length in microseconds, 0 for 100 ms a level of
  // the saved palette: 0, 1500000.
  uint64_t founding_fade_out_us;
};

extern const M68EditionTraits kM68AmigaTraits;
extern const M68EditionTraits kM68AtariStTraits;

struct M68Core;  // m68/core/m68_core.h

struct M68Edition {
  const M68EditionTraits* traits;  // never null in a record from m68_edition
  M68Core* core;                   // the presentation's record, never null in a record from m68_edition
  // The palette the edition's source publishes for every canvas (the Atari ST's); while
  // palette_published is 0 there is none and setting a canvas's palette does nothing.
  uint8_t published_palette[768];
  int32_t palette_published;
};

// The record of edition n (kM68EditionAmiga, kM68EditionAtariSt), null for any other n. The
// records live as long as the process.
M68Edition* m68_edition(int32_t n);
