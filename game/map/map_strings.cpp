// Code segments 11F8 and 1200: indexed strings, length-prefixed strings, the name comparator, the
// centred rectangle and the sunken panel.
#include "game/map/map_strings.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr uint16_t kMaxCounted = 255;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// Read as signed, so a coordinate left of or above the origin stays negative in the arithmetic
// below.
int16_t word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }

// The first byte is zeroed before the call, so if GetIndString writes nothing the buffer reads as
// empty, both as a length-prefixed and as a zero-terminated string. GetIndString counts from 1,
// hence n + 1: n = 0 asks for the first string.
FarPtr fetch(uint32_t from, uint16_t list, uint16_t n) {
  const FarPtr buffer = gg_addr(gg::g_indStringBuffer);
  vm_write8(buffer, 0);
  rt_call_caller_pops(GetIndString, from, buffer, list, u16(n + 1));
  return buffer;
}

}  // namespace

uint32_t GetIndCString(uint32_t ret, uint16_t list, uint16_t n) {
  return fr_framed(VM_FN(GetIndCString), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetIndCString);
    const FarPtr buffer = fetch(from, list, n);
    // Converts in place, so the result is still the shared buffer and a caller that needs the
    // string longer must copy it.
    rt_call_caller_pops(PtoCstr, from, buffer);
    return rt_set_dx_ax(buffer);
  });
}

uint32_t GetIndPString(uint32_t ret, uint16_t list, uint16_t n) {
  return fr_framed(VM_FN(GetIndPString), ret,
                   [&](uint16_t) { return rt_set_dx_ax(fetch(VM_FROM(GetIndPString), list, n)); });
}

uint32_t PStrCat(uint32_t ret, FarPtr dst, FarPtr src) {
  return fr_framed(VM_FN(PStrCat), ret, [&](uint16_t) {
    const uint16_t had = vm_read8(dst);
    uint16_t k = vm_read8(src);
    // The length byte would wrap and the copy run past dst's 256 bytes: the sum stops at 255.
    if (had + k > kMaxCounted) k = static_cast<uint16_t>(kMaxCounted - had);
    // Byte 0 is the length, so characters start at offset 1: with had = 3 and k = 2, offsets 4 and
    // 5 are written and the length becomes 5. The length is stored after the copy, and both
    // lengths were read before it, so appending a string to itself also works.
    for (uint16_t i = 1; i <= k; ++i) vm_write8(vm_far_add(dst, had + i), vm_read8(vm_far_add(src, i)));
    vm_write8(dst, static_cast<uint8_t>(had + k));
    return rt_set_dx_ax(dst);
  });
}

uint32_t CompareCStrPtrsNoCase(uint32_t ret, FarPtr a, FarPtr b) {
  return fr_framed(VM_FN(CompareCStrPtrsNoCase), ret, [&](uint16_t) {
    return rt_set_ax(rt_call_caller_pops(rt16::stricmp, VM_FROM(CompareCStrPtrsNoCase), vm_read32(a), vm_read32(b)));
  });
}

uint32_t CenterRectInRect(uint32_t ret, FarPtr outer, FarPtr inner) {
  return fr_framed(VM_FN(CenterRectInRect), ret, [&](uint16_t) {
    const auto width = s16(word_at(inner, 2) - word_at(inner, 0));
    const auto height = s16(word_at(inner, 3) - word_at(inner, 1));
    // An outer span of 0 to 100 and a width of 20 give (0 + 100 - 20) >> 1 = 40, so inner runs
    // from 40 to 60. If inner is wider than outer the difference is negative and the shift rounds
    // down: -3 becomes -2.
    const auto left = s16(s16(word_at(outer, 0) + word_at(outer, 2) - width) >> 1);
    const auto top = s16(s16(word_at(outer, 1) + word_at(outer, 3) - height) >> 1);
    vm_write_word_at(inner, 0, u16(left));
    vm_write_word_at(inner, 1, u16(top));
    vm_write_word_at(inner, 2, u16(left + width));
    vm_write_word_at(inner, 3, u16(top + height));
  });
}

uint32_t DrawSunkenPanel(uint32_t ret, FarPtr rect, uint16_t colour) {
  return fr_framed(VM_FN(DrawSunkenPanel), ret, [&](uint16_t) {
    const auto dc = static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2)));
    const auto brush = static_cast<uint16_t>(
        rt_call_caller_pops(CreateBrushForColorIndex, VM_FROM(DrawSunkenPanel), u16(colour & 0xFFu)));
    FillRect(dc, rect, brush);
    const uint16_t light = CreatePen(0, 1, kWhite), dark = CreatePen(0, 1, kBlack);
    const int16_t left = word_at(rect, 0), top = word_at(rect, 1), right = word_at(rect, 2), bottom = word_at(rect, 3);
    // The previous pen is kept because a pen must not be deleted while it is selected; it goes
    // back before the DeleteObject calls.
    const uint16_t old = SelectObject(dc, light);
    MoveTo(dc, right, top);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    SelectObject(dc, dark);
    // Continues from the bottom left corner, where the last light line left the current position,
    // so no MoveTo is needed. LineTo omits its end pixel, so that corner comes out dark while the
    // top right one stays light.
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(dark);
    DeleteObject(light);
  });
}

uint32_t EmptyPortStub_1200_014E(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(EmptyPortStub_1200_014E), ret, [](uint16_t) {});
}

uint32_t SetUnusedFarPtr_B398(uint32_t ret, FarPtr value) {
  return fr_framed(VM_FN(SetUnusedFarPtr_B398), ret, [&](uint16_t) { gg_write32(gg::g_unusedFarPtrB398, 0, value); });
}

void map_install_callbacks() { game_routines.string_comparator = CompareCStrPtrsNoCase; }
