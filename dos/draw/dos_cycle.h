// The colour cycles that animate palette entries: one DosPaletteCycle (dos_palette.h) set up from a
// range, turned by phase and written back, and the instance's set of three standard cycles over
// entries 96-127 that the game's CyclePaletteColors steps. An empty cycle is never stepped or written.
#pragma once
#include <cstdint>

#include "dos/draw/dos_palette.h"

struct DosEngine;
struct DosPicture;

// The palette's colours of entries first..last (modulo 256; at most the first 16) into the cycle at
// phase 0, its direction kept; 1, or 0 with the cycle unchanged when last is not above first.
int32_t dos_cycle_setup_range(DosPaletteCycle* cycle, const DosPalette* palette, int32_t first, int32_t last);
// Entry first + k (modulo 256) takes colour phase + k; counters.
void dos_cycle_write(DosEngine* engine, const DosPaletteCycle* cycle, DosPalette* palette);
// Moves the phase steps along the direction's sign (forward moves every colour one entry up, the
// last wrapping to the first) and writes; nothing for an empty cycle or 0 steps.
void dos_cycle_advance(DosEngine* engine, DosPaletteCycle* cycle, DosPalette* palette, int32_t direction,
                       uint32_t steps);
void dos_cycle_step_one(DosEngine* engine, DosPaletteCycle* cycle, DosPalette* palette, int32_t direction);

// Three empty cycles, the RGB8 cache black at generation 0 and keyed to no palette.
void dos_colour_cycles_clear(DosPaletteCycles* cycles);
// Cycles over 96-103, 104-111 and 112-127 from the palette, each with direction 1.
void dos_cycles_standard(DosPaletteCycles* cycles, const DosPalette* palette);
// The picture's palette chunk into the palette (when it has one), then the standard cycles.
void dos_cycles_from_picture(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette,
                             const DosPicture* picture);
// One forward step of each non-empty cycle, 0, 1, 2 in turn.
void dos_cycles_step(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette);
// Entries 0-127 from the first picture and 128-255 from the second (black without palette); then the
// cycles keep their colours and phases when all three exist, else are set up anew; direction 1.
void dos_set_palettes_restart_cycles(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette,
                                     const DosPicture* first, const DosPicture* second);
