// STAND-IN(game): ShowInstantAdvice, the text boxes, SetTextFontSizeColor and DrawAdvisorPortrait
// until the reports' segments arrive; they keep a note of each call and do the least the dialogs
// need. LoadHallOfFame and ShowHallOfFame, for the title menu.
#include "game/reports/reports_standins.h"

#include <string>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_imports.h"

ReportsStandinNotes reports_standin_notes;

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kBoxBytes = 1306, kRect = 0, kLineHeight = 8, kLineCount = 10, kLines = 12, kTextMax = 1023;
constexpr uint16_t kFont216 = 216;
constexpr uint16_t kTransparent = 1;

uint16_t graf_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2))); }

int16_t text_width(uint16_t dc, FarPtr at, uint32_t n) {
  return n == 0 ? 0 : s16(GetTextExtent(dc, at, static_cast<int16_t>(n)));
}

}  // namespace

uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name) {
  char copy[64];
  vm_read_string(name, copy, sizeof copy);
  reports_standin_notes.advice.emplace_back(copy);
  return vm_regs.ax;
}

uint32_t TextBoxSetup(uint32_t ret, FarPtr text, FarPtr rect, FarPtr grow) {
  return fr_framed(VM_FN(TextBoxSetup), ret, [&](uint16_t bp) {
    char copy[kTextMax + 1];
    vm_read_string(text, copy, sizeof copy);
    reports_standin_notes.text_boxes.emplace_back(copy);
    const uint16_t block = GlobalAlloc(kGmemMoveableZeroInit, kBoxBytes);
    if (block == 0) return rt_set_ax(0);
    const FarPtr box = GlobalLock(block), lines = vm_far_add(box, kLines);
    const uint32_t n = static_cast<uint32_t>(std::string(copy).size());
    vm_write_bytes(lines, copy, n + 1);
    const uint16_t dc = graf_dc();
    const FarPtr metrics = vm_stack_ptr(u16(bp - 32));
    GetTextMetrics(dc, metrics);
    const auto line_height = s16(vm_read16(metrics));
    const auto width = s16(game_words::word(vm_far_add(rect, 4)) - game_words::word(rect));
    uint16_t count = 0;
    uint32_t start = 0;
    int64_t space = -1;
    for (uint32_t i = 0; i <= n; ++i) {
      const char c = i < n ? copy[i] : '\0';
      if (c != ' ' && c != '\r' && c != '\0') continue;
      if (text_width(dc, vm_far_add(lines, start), i - start) > width && space >= static_cast<int64_t>(start)) {
        vm_write8(vm_far_add(lines, static_cast<uint32_t>(space)), 0);
        ++count;
        start = static_cast<uint32_t>(space) + 1;
      }
      if (c == '\r' || c == '\0') {
        vm_write8(vm_far_add(lines, i), 0);
        ++count;
        start = i + 1;
        space = -1;
      } else {
        space = i;
      }
    }
    const auto top = game_words::word(vm_far_add(rect, 2)), bottom = game_words::word(vm_far_add(rect, 6));
    const auto new_bottom = s16(top + count * line_height);
    vm_write16(vm_far_add(rect, 6), u16(new_bottom));
    vm_write16(grow, u16(new_bottom - bottom));
    for (uint32_t i = 0; i < 8; ++i) vm_write8(vm_far_add(box, kRect + i), vm_read8(vm_far_add(rect, i)));
    vm_write16(vm_far_add(box, kLineHeight), u16(line_height));
    vm_write16(vm_far_add(box, kLineCount), count);
    GlobalUnlock(block);
    return rt_set_ax(block);
  });
}

uint32_t TextBoxDraw(uint32_t ret, uint16_t handle, uint16_t) {
  return fr_framed(VM_FN(TextBoxDraw), ret, [&](uint16_t) {
    if (handle == 0) return;
    const FarPtr box = GlobalLock(handle);
    const uint16_t dc = graf_dc();
    SetBkMode(dc, kTransparent);
    const auto left = game_words::word(vm_far_add(box, kRect)), top = game_words::word(vm_far_add(box, kRect + 2));
    const auto line_height = game_words::word(vm_far_add(box, kLineHeight));
    FarPtr line = vm_far_add(box, kLines);
    for (uint16_t k = 0; k < vm_read16(vm_far_add(box, kLineCount)); ++k) {
      const auto n = static_cast<int16_t>(lstrlen(line));
      if (n > 0) TextOut(dc, left, s16(top + k * line_height), line, n);
      line = vm_far_add(line, static_cast<uint32_t>(n) + 1);
    }
    GlobalUnlock(handle);
  });
}

uint32_t SetTextFontSizeColor(uint32_t ret, uint16_t font, uint16_t size, uint16_t, uint16_t colour) {
  return fr_framed(VM_FN(SetTextFontSizeColor), ret, [&](uint16_t) {
    struct BySize {
      uint16_t size, index;
    };
    static constexpr BySize kSizes[] = {{10, 14}, {12, 15}, {14, 16}, {18, 17}, {24, 18}, {30, 19}, {36, 20}};
    if (font == kFont216)
      for (const BySize& b : kSizes)
        if (b.size == size) gg_set_word(gg::g_currentFontIndex, b.index);
    if (gg_read32(gg::g_graf) != 0)
      SelectObject(graf_dc(), gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));
    rt_call_caller_pops(SetForeColor, VM_FROM(SetTextFontSizeColor), u16(colour & 0xFFu));
  });
}

uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr, uint16_t advisor, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawAdvisorPortrait), ret,
                   [&](uint16_t) { reports_standin_notes.portraits.push_back({s16(advisor), s16(x), s16(y)}); });
}

uint32_t LoadHallOfFame(uint32_t ret) { return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t) {}); }

uint32_t ShowHallOfFame(uint32_t ret, uint16_t) { return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t) {}); }
