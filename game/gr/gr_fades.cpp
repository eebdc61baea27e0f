// Code segment 10A8: palette fades. The level is worked out again from the elapsed ticks at every
// step, so skipped ticks skip levels and a level stays applied until the next is due.
#include "game/gr/gr_fades.h"

#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace palette_fade;

bool no_palette() { return gg_read16(gg::g_noPaletteDevice) != 0; }
int16_t fades_word(FarPtr fade, uint32_t offset) { return static_cast<int16_t>(vm_read16(vm_far_add(fade, offset))); }
void put(FarPtr fade, uint32_t offset, int32_t v) { vm_write16(vm_far_add(fade, offset), static_cast<uint16_t>(v)); }

// Both directions: the level due at the tick, 1 past the last; out applies levels - level.
uint32_t step(uint32_t from, FarPtr fade, uint32_t tick, bool out) {
  if (no_palette()) return rt_set_ax(0);
  const auto t = static_cast<int32_t>(tick);
  const auto start = static_cast<int32_t>(vm_read32(vm_far_add(fade, kStartTime)));
  const auto due = static_cast<int16_t>(fades_word(fade, kStepTicks) * fades_word(fade, kLevel));
  if (t < start + due) return rt_set_ax(0);
  const int16_t level = static_cast<int16_t>(vm_idiv32(int64_t{t} - start, fades_word(fade, kStepTicks)));
  put(fade, kLevel, level);
  const int16_t levels = fades_word(fade, kLevels);
  if (level > levels) return rt_set_ax(1);
  rt_call_caller_pops(ApplyPaletteFadeLevel, from, fade, static_cast<uint16_t>(out ? levels - level : level));
  return rt_set_ax(0);
}

}  // namespace

uint32_t CreatePaletteFade(uint32_t ret, FarPtr window_port, uint32_t start_tick, uint16_t levels, uint16_t step_ticks,
                           uint16_t palette, uint16_t first_unit, uint16_t unit_count, FarPtr fade_pointer) {
  return fr_framed(VM_FN(CreatePaletteFade), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CreatePaletteFade);
    if (no_palette()) return rt_set_ax(0);
    const FarPtr fade = rt_call_caller_pops(NewPtr, from, kBytes);
    if (fade == 0) return rt_set_ax(static_cast<uint16_t>(kPaletteFadeNoMemory));
    vm_write32(vm_far_add(fade, kWindowPort), window_port);
    put(fade, kPalette, palette);
    put(fade, kFirstUnit, first_unit);
    put(fade, kUnitCount, unit_count);
    put(fade, kLevels, levels);
    put(fade, kLevel, 0);
    put(fade, kStepTicks, step_ticks);
    vm_write32(vm_far_add(fade, kStartTime), start_tick);
    // Without a duplicate the record would hold the caller's block and free it at the end: the
    // fade is not made.
    if (rt_call_caller_pops(HandToHand, from, vm_far_add(fade, kPalette)) != 0) {
      rt_call_caller_pops(DisposPtr, from, fade);
      return rt_set_ax(static_cast<uint16_t>(kPaletteFadeNoMemory));
    }
    vm_write32(fade_pointer, fade);
    return rt_set_ax(0);
  });
}

uint32_t StepPaletteFadeIn(uint32_t ret, FarPtr fade, uint32_t tick) {
  return fr_framed(VM_FN(StepPaletteFadeIn), ret,
                   [&](uint16_t) { return step(VM_FROM(StepPaletteFadeIn), fade, tick, false); });
}

uint32_t StepPaletteFadeOut(uint32_t ret, FarPtr fade, uint32_t tick) {
  return fr_framed(VM_FN(StepPaletteFadeOut), ret,
                   [&](uint16_t) { return step(VM_FROM(StepPaletteFadeOut), fade, tick, true); });
}

uint32_t ApplyPaletteFadeLevel(uint32_t ret, FarPtr fade, uint16_t level) {
  return fr_framed(VM_FN(ApplyPaletteFadeLevel), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ApplyPaletteFadeLevel);
    if (no_palette()) return;
    // The scratch handle lives on the frame, where HandToHand replaces it by the duplicate's. When
    // no duplicate can be had the level is skipped: darkening the fade's own block would lose the
    // colours it fades to.
    const FarPtr scratch = vm_stack_ptr(static_cast<uint16_t>(bp - 2));
    const auto palette = static_cast<uint16_t>(fades_word(fade, kPalette));
    vm_write16(scratch, palette);
    if (rt_call_caller_pops(HandToHand, from, scratch) != 0) return;
    const auto copy = static_cast<uint16_t>(vm_read16(scratch));
    const FarPtr s = GlobalLock(palette), d = GlobalLock(copy);
    const auto l = static_cast<int16_t>(level);
    const int16_t levels = fades_word(fade, kLevels), first = fades_word(fade, kFirstUnit), count = fades_word(fade, kUnitCount);
    for (int16_t unit = first; unit < first + count; ++unit) {
      const uint32_t at = 4u * static_cast<uint16_t>(unit);
      for (uint32_t c = 0; c < 3; ++c) {
        const auto product = static_cast<int16_t>(l * static_cast<int16_t>(vm_read8(vm_far_add(s, at + c))));
        vm_write8(vm_far_add(d, at + c), static_cast<uint8_t>(vm_idiv16(product, levels)));
      }
      vm_write8(vm_far_add(d, at + 3), vm_read8(vm_far_add(s, at + 3)));
    }
    GlobalUnlock(palette);
    GlobalUnlock(copy);
    rt_call_caller_pops(SetGodPaletteFromHandle, from, copy, static_cast<uint16_t>(first), static_cast<uint16_t>(first),
                        static_cast<uint16_t>(count));
    GlobalFree(copy);
  });
}

uint32_t DestroyPaletteFade(uint32_t ret, FarPtr fade) {
  return fr_framed(VM_FN(DestroyPaletteFade), ret, [&](uint16_t) {
    if (no_palette() || fade == 0) return;
    if (const auto palette = static_cast<uint16_t>(fades_word(fade, kPalette)); palette != 0) GlobalFree(palette);
    rt_call_caller_pops(DisposPtr, VM_FROM(DestroyPaletteFade), fade);
  });
}
