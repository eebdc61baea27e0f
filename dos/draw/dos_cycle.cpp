// The colour cycles of dos_cycle.h: the doubled ring, the phase arithmetic and the standard set.
#include "dos/draw/dos_cycle.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Rotates colours through ranges of palette entries. Setting up a cycle copies the range into a
// ring of its own; advancing moves only the phase and then writes the ring back from there. The
// palette must therefore be filled before a cycle is set up, and later changes to those entries
// are overwritten by the next step.
constexpr int32_t kDosCycleMax = 16;

struct StandardRange {
  int32_t first, last;
};
// Both ends are included, so the cycles repeat after 8, 8 and 16 steps.
constexpr StandardRange kStandard[kDosStandardCycles] = {{96, 103}, {104, 111}, {112, 127}};

// A record only the operations here made keeps its phase below its count; any other is read
// within its ring all the same.
uint32_t ring_count(const DosPaletteCycle* cycle) { return std::min<uint32_t>(cycle->count, kDosCycleMax); }

}  // namespace

int32_t dos_cycle_setup_range(DosPaletteCycle* cycle, const DosPalette* palette, int32_t first, int32_t last) {
  if (last <= first) return 0;
  // The 64-bit subtraction keeps a very wide range from overflowing before it is cut to 16.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(last) - first + 1, kDosCycleMax));
  cycle->first = static_cast<uint8_t>(first);
  for (int32_t k = 0; k < n; ++k) std::memcpy(cycle->colours + 3 * k, palette->rgb + 3 * ((first + k) & 0xFF), 3);
  // Repeats all but the last colour behind the ring, so any window of n is contiguous. With n = 8
  // there are 15 colours, and phase 7 reads 7 to 14.
  std::memcpy(cycle->colours + 3 * n, cycle->colours, static_cast<size_t>(3 * (n - 1)));
  cycle->count = static_cast<uint8_t>(n);
  cycle->phase = 0;
  return 1;
}

void dos_cycle_write(DosEngine* engine, const DosPaletteCycle* cycle, DosPalette* palette) {
  const uint32_t count = ring_count(cycle);
  // An empty cycle would divide by zero here; it copies nothing, but the palette is still touched.
  const uint32_t phase = count ? cycle->phase % count : 0;
  for (uint32_t k = 0; k < count; ++k)
    std::memcpy(palette->rgb + 3 * ((cycle->first + k) & 0xFF), cycle->colours + 3 * (phase + k), 3);
  dos_palette_touch(engine, palette);
}

void dos_cycle_advance(DosEngine* engine, DosPaletteCycle* cycle, DosPalette* palette, int32_t direction,
                       uint32_t steps) {
  const uint32_t count = ring_count(cycle);
  if (count == 0 || steps == 0) return;
  const uint32_t r = steps % count;
  const uint32_t phase = cycle->phase % count;
  if (direction >= 0) {
    // Adding count keeps the unsigned difference from going below zero: phase 1, 11 steps and
    // count 8 give r = 3 and phase 6. Direction 0 counts as forward.
    cycle->phase = static_cast<uint8_t>((phase - r + count) % count);
    cycle->direction = 1;
  } else {
    cycle->phase = static_cast<uint8_t>((phase + r) % count);
    cycle->direction = -1;
  }
  dos_cycle_write(engine, cycle, palette);
}

void dos_cycle_step_one(DosEngine* engine, DosPaletteCycle* cycle, DosPalette* palette, int32_t direction) {
  dos_cycle_advance(engine, cycle, palette, direction, 1);
}

void dos_colour_cycles_clear(DosPaletteCycles* cycles) { std::memset(cycles, 0, sizeof *cycles); }

void dos_cycles_standard(DosPaletteCycles* cycles, const DosPalette* palette) {
  for (int32_t i = 0; i < kDosStandardCycles; ++i) {
    dos_cycle_setup_range(&cycles->cycles[i], palette, kStandard[i].first, kStandard[i].last);
    // Setting up a range leaves the direction alone, so it is set here.
    cycles->cycles[i].direction = 1;
  }
}

void dos_cycles_from_picture(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette,
                             const DosPicture* picture) {
  // Must come first, as the cycles copy their colours from the palette.
  dos_palette_from_picture_range(engine, palette, picture);
  dos_cycles_standard(cycles, palette);
}

void dos_cycles_step(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette) {
  for (DosPaletteCycle& cycle : cycles->cycles) dos_cycle_step_one(engine, &cycle, palette, 1);
}

void dos_set_palettes_restart_cycles(DosEngine* engine, DosPaletteCycles* cycles, DosPalette* palette,
                                     const DosPicture* first, const DosPicture* second) {
  static constexpr uint8_t kBlack[768] = {};
  const uint8_t* low = first && first->has_palette ? first->palette : kBlack;
  const uint8_t* high = second && second->has_palette ? second->palette : kBlack;
  std::memcpy(palette->rgb, low, 3 * 128);
  // The upper half comes from the second picture's own entries 128-255, not from its first 128.
  std::memcpy(palette->rgb + 3 * 128, high + 3 * 128, 3 * 128);
  dos_palette_touch(engine, palette);
  bool all = true;
  // One empty cycle is enough to have all three set up anew from the palette just loaded.
  for (const DosPaletteCycle& cycle : cycles->cycles) all = all && cycle.count != 0;
  if (!all) {
    dos_cycles_standard(cycles, palette);
    return;
  }
  // Nothing is written here: the new palette's colours stay in the cycled entries until the next
  // step writes the rings.
  for (DosPaletteCycle& cycle : cycles->cycles) cycle.direction = 1;
}
