// The palettes of one DOS engine instance: 256 colours in the DOS program's 6-bit form with a change
// counter each and the instance's global counter, so that every consumer redoes its conversion only
// after a change; the operations that fill them from the DOS pictures' palette chunks, copy, blend
// and merge them, and the conversion to 8-bit RGB with its cache. The colour cycles are dos_cycle.h.
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPicture;
struct DosScreen;

// 256 entries of red, green, blue in 6 bits (0-63), then a counter every change moves on.
struct DosPalette {
  uint8_t rgb[768];
  uint32_t changes;
};

// One colour cycle: count colours from palette entry first on, as a doubled ring (colour count + k
// repeats colour k for k < count - 1), so that count colours read from any phase without wrapping.
struct DosPaletteCycle {
  uint8_t first;     // palette index of the first entry
  uint8_t count;     // 1-16; 0: never set up
  int8_t direction;  // 1 after a forward step, -1 after a backward one, 0 in a cleared record
  uint8_t phase;     // 0 to count - 1
  uint8_t colours[32 * 3];
};

inline constexpr int32_t kDosStandardCycles = 3;

// The instance's three colour cycles (entries 96-103, 104-111, 112-127) with its 8-bit RGB cache
// of one palette, keyed by the palette's identity and its change counter.
struct DosPaletteCycles {
  DosPaletteCycle cycles[kDosStandardCycles];
  uint8_t rgb8[768];
  const DosPalette* rgb8_palette;  // the palette converted last; none: nothing converted
  uint32_t rgb8_changes;           // its change counter then
  uint32_t rgb8_generation;        // moved by every conversion
};

// What the drawing subsystem keeps of an instance.
struct DosDrawState {
  uint32_t palette_changes;  // the instance's global palette change counter
  uint8_t extra_set;           // the extra colours fill palette entries 16-31
  uint8_t extra_colours[48];   // 16 x red, green, blue levels 0-15 (a PC-98 picture's palette)
};

inline constexpr int32_t kDosEgaMapBytes = 513;
inline constexpr int32_t kDosEgaAttributes = 17;

// The EGA colour services the screens' set-up needs (dos_ega.cpp); the rest is dos_ega.h.
void dos_clear_ega_map(uint8_t map[kDosEgaMapBytes]);
// The register values of colour numbers 0-15 (0-7, 16-23) and the border 0.
void dos_ega_default_attributes(uint8_t attributes[kDosEgaAttributes]);
// Both screens in 16-colour mode (1: the EGA palette on each screen not double-size, shown page 0
// on a double-size one) or 256 colours with shown page 0; the front screen first.
void dos_set_sixteen_colours(DosEngine* engine, int32_t flag);

// ---- counters. Every operation below that changes a palette moves its counter and the global one.
void dos_palette_touch(DosEngine* engine, DosPalette* palette);  // after writing entries directly
void dos_palettes_changed(DosEngine* engine);                    // the global counter alone
uint32_t dos_palettes_generation(const DosEngine* engine);

// ---- palette operations. Ranges are clipped to 0-255; the counters move even when nothing is in range.
// Entries first..last of source into target. In the PC-98 style with the extra colours set, the back
// screen's palette brought to the double-size front over a range holding 0-31 also puts its entries
// 16-31 into the front's 0-15.
void dos_palette_copy_range(DosEngine* engine, DosPalette* target, const DosPalette* source, int32_t first,
                            int32_t last);
// The caller's components keep their low 6 bits.
void dos_palette_fill(DosEngine* engine, DosPalette* palette, int32_t r, int32_t g, int32_t b);
void dos_palette_clear(DosEngine* engine, DosPalette* palette);
void dos_palette_set_entry(DosEngine* engine, DosPalette* palette, int32_t index, int32_t r, int32_t g, int32_t b);
void dos_palette_set_grey253(DosEngine* engine, DosPalette* palette, int32_t level);
// Entry i from colour i - first of the 3-byte colours as they are; the index it stopped at (last +
// 1, 256 at the top, first when the range is empty).
int32_t dos_palette_set_range(DosEngine* engine, DosPalette* palette, int32_t first, int32_t last,
                              const uint8_t* colours);
// The picture operations do nothing with a picture without palette (or none) unless they say so.
// All 256 stored colours to entries 0-255, the chunk's first colour to entry 0.
void dos_palette_from_picture(DosEngine* engine, DosPalette* palette, const DosPicture* picture);
// Stored colour k to entry first + k over the chunk's range.
void dos_palette_from_picture_range(DosEngine* engine, DosPalette* palette, const DosPicture* picture);
// The same into a screen's palette when the screen has 256 colours: the sixteen-colour screens keep
// their own colours whatever palette a picture carries.
void dos_screen_palette_from_picture(DosEngine* engine, DosScreen* screen, const DosPicture* picture);
// The first 16 stored colours (48 bytes); no counters.
void dos_picture_palette16(uint8_t colours[48], const DosPicture* picture);
// The chunk's range with its first 16 colours replaced by the given ones (none: kept), then entry
// 45 the DOS program's fixed (51, 39, 25).
void dos_palette_merge_picture(DosEngine* engine, DosPalette* palette, const DosPicture* picture,
                               const uint8_t* colours16);
// The chunk's range when it has a palette, then entry 253 (61, 61, 61) in every case.
void dos_palette_merge_range(DosEngine* engine, DosPalette* palette, const DosPicture* picture);
// The first picture's 256 colours when it has a palette, then the second picture's colours (black
// without palette) over entries 0-84, 64-143 or 128-255.
void dos_palette_from_two_pictures(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                                   const DosPicture* second);
void dos_palette_from_pictures(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                               const DosPicture* second);
void dos_palette_from_pictures_pair(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                                    const DosPicture* second);
// Every component (a x (65535 - weight) + b x weight + 32768) / 65536: weight 0 gives a, 65535 b
// exactly, a half goes up. The target may be a or b.
void dos_palette_blend(DosEngine* engine, DosPalette* target, const DosPalette* a, const DosPalette* b,
                       uint16_t weight);

// ---- 8-bit RGB
// Each 6-bit component v (low 6 bits) as round(v x 255 / 63).
void dos_palette_to_rgb8(const DosPalette* palette, uint8_t out[768]);
// The set's RGB8 palette of this palette, converted again only when another palette or a moved
// counter asks; the set's generation goes to generation when given.
const uint8_t* dos_palette_rgb8_cached(DosPaletteCycles* cycles, const DosPalette* palette, uint32_t* generation);
