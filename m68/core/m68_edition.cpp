// The two editions' constant tables and their records.
#include "m68/core/m68_edition.h"

#include "m68/core/m68_core.h"

// Gives the two editions one shared shape: a constant table of rules and numbers each, joined in a
// static record with a core slot of its own. Code reaches a record through m68_edition and reads
// the rules through its traits. The tables stay constant, while the published palette in the
// record starts out absent.
const M68EditionTraits kM68AmigaTraits = {
    .edition = kM68EditionAmiga,
    .name = "amiga",
    .title = "Amiga",
    .kind = 2,
    .screen_kind = 5,
    .colour_mask = 0x1F,
    .kept_entries = 32,
    .published_palette_only = 0,
    .skip_empty_glyphs = 0,
    .replace_masks_from = 0,
    .clock_hz = 7093790,
    .pixel_cycles = 706,
    .last_pixel_cycles = 706,
    .fades = 1,
    .source_format = 0,
    .destroyed_last_hold = 300,
    .destroyed_shades = {11, 14},
    .palace_narrow_left_lower = 0,
    .founding_fade_out_us = 0,
};

const M68EditionTraits kM68AtariStTraits = {
    .edition = kM68EditionAtariSt,
    .name = "atarist",
    .title = "Atari ST",
    .kind = 3,
    .screen_kind = 6,
    .colour_mask = 0x0F,
    .kept_entries = 16,
    .published_palette_only = 1,
    .skip_empty_glyphs = 1,
    .replace_masks_from = 1,
    .clock_hz = 8000000,
    .pixel_cycles = 242,
    .last_pixel_cycles = 246,
    .fades = 0,
    .source_format = 1,
    .destroyed_last_hold = 600,
    .destroyed_shades = {5, 6},
    .palace_narrow_left_lower = 1,
    .founding_fade_out_us = 1500000,
};

namespace {
M68Core g_m68_cores[kM68EditionCount];
// A record's position must equal its edition number, because m68_edition indexes by n without
// looking at traits->edition.
M68Edition g_m68_editions[kM68EditionCount] = {{&kM68AmigaTraits, &g_m68_cores[0], {}, 0},
                                               {&kM68AtariStTraits, &g_m68_cores[1], {}, 0}};
}  // namespace

M68Edition* m68_edition(int32_t n) {
  if (n < 0 || n >= kM68EditionCount) return nullptr;
  return &g_m68_editions[n];
}
