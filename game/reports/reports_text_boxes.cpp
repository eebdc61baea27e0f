// Code segment 1068: the text boxes. The record's text is cut to 1,023 bytes and its lines to 64, a
// word wider than the box takes a line of its own (the port cuts what does not fit), and a drawn
// line is cut to the 267 bytes of the drawing buffer: the 16-bit routines wrote past the record on
// such input, and a word wider than the box made empty lines without end.
#include "game/reports/reports_text_boxes.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/world/world_resources.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;
using namespace text_box;

namespace {

// Lays out text in boxes and draws it. Setup copies a text into a global memory block, breaks it
// into lines by measured width and fits the rectangle's height to them; the block's handle is what
// drawing needs later. Drawing places each stored line, and the closing call also frees the block.
// Showing by name runs this whole path for a text resource. Setup measures with the font already
// selected in the device context, while drawing selects the current font itself, so the two have
// to be the same for the line breaks to hold.
constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
constexpr uint16_t kFont216 = 216;
constexpr uint16_t kTransparent = 1;
constexpr uint8_t kSpace = 0x20, kReturn = 0x0D, kBullet = 0x95, kBulletShown = 0xFB;
constexpr uint32_t kTmHeight = 0, kTmAscent = 2, kTmAveCharWidth = 10, kTmMaxCharWidth = 12;
constexpr uint16_t kCentred = 1, kRight = 3, kLeft = 2;
constexpr uint32_t kTextBoxCloseCallReturn = 0x10681F50;  // ShowTextByName's call at 1068:1F4B

FarPtr graf() { return gg_read32(gg::g_graf); }
uint16_t graf_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(graf(), 2))); }
uint16_t current_font() { return static_cast<uint16_t>(gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex))); }
int16_t field(FarPtr box, uint32_t offset) { return game_words::word(vm_far_add(box, offset)); }
void set_field(FarPtr box, uint32_t offset, int32_t v) { vm_write16(vm_far_add(box, offset), u16(v)); }

struct BySize {
  uint16_t size, slot;
};
constexpr BySize kFont216Sizes[] = {{10, 14}, {12, 15}, {14, 16}, {18, 17}, {24, 18}, {30, 19}, {36, 20}};

// The lines of the record's text, as the box's width breaks them.
void break_lines(FarPtr box, uint16_t dc, int16_t width) {
  // Each pass makes one line, adding words with their trailing space while the text stays narrower
  // than the box. At 10 units a character and a width of 100, "aaa bbb ccc" measures 40, 80, then
  // 110, so the first line has length 7 and the next starts at offset 8. An empty text still gives
  // one line, of length 0.
  const FarPtr text = vm_far_add(box, kText);
  auto at = [&](uint32_t i) { return static_cast<uint8_t>(vm_read8(vm_far_add(text, i))); };
  uint32_t pos = 0, lines = 0;
  while (lines < kMaxLines) {
    while (at(pos) == kSpace) ++pos;
    const uint32_t start = pos;
    uint32_t end = start, p = start;
    bool overflow = false;
    for (;;) {
      // end is the last accepted break and p the trial one, so on overflow end still marks where
      // the line can stop.
      p = end;
      while (at(p) != 0 && at(p) != kReturn) {
        const uint8_t c = at(p++);
        if (c == kSpace) break;
        // The swap is one byte for one in the record's own text, so offsets already stored stay
        // valid.
        if (at(p) == kBullet) vm_write8(vm_far_add(text, p), kBulletShown);
      }
      const auto w = s16(GetTextExtent(dc, vm_far_add(text, start), s16(p - start)));
      if (w < width && at(p) != 0 && at(p) != kReturn) {
        end = p;
        continue;
      }
      overflow = w >= width;
      break;
    }
    if (overflow && end == start) {
      // A word wider than the box: it takes the line alone, less its space.
      end = p;
      while (end > start && at(end - 1) == kSpace) --end;
      // A return straight after the word belongs to this line. Clearing overflow lets the step
      // below consume it, so no empty line follows.
      overflow = at(p) != kReturn;
      pos = p;
    } else if (overflow) {
      while (end > start && at(end - 1) == kSpace) --end;
      // pos stays on the space before the next word; the skip at the top of the next pass moves
      // over it.
      pos = end;
    } else {
      end = p;
      pos = p;
    }
    set_field(box, kLineStart + 2 * lines, static_cast<int32_t>(start));
    set_field(box, kLineLength + 2 * lines, static_cast<int32_t>(end - start));
    set_field(box, kLineCount, static_cast<int32_t>(++lines));
    // One return is consumed per line, so two in a row leave an empty line between, and one at the
    // very end adds none.
    if (!overflow && at(pos) == kReturn) ++pos;
    if (at(pos) == 0) break;
  }
}

}  // namespace

// Font 216 is picked by size from the table, and a size not listed there leaves the font as it
// was. Other fonts go to SetQorFont, and size is then unused. The colour is set either way.
uint32_t SetTextFontSizeColor(uint32_t ret, uint16_t font, uint16_t size, uint16_t, uint16_t colour) {
  return fr_framed(VM_FN(SetTextFontSizeColor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetTextFontSizeColor);
    if (font == kFont216) {
      for (const BySize& b : kFont216Sizes) {
        if (b.size != size) continue;
        gg_set_word(gg::g_currentFontIndex, b.slot);
        if (graf() != 0) vm_write16(vm_far_add(graf(), 18), size);
      }
    } else {
      rt_call_caller_pops(SetQorFont, from, font);
    }
    rt_call_caller_pops(SetForeColor, from, colour);
  });
}

// Returns in AX the handle of a block the caller owns and has to free, as TextBoxDrawAndClose
// does. When the allocation fails it returns 0, with growth 0 and rect untouched.
uint32_t TextBoxSetup(uint32_t ret, FarPtr text, FarPtr rect, FarPtr growth) {
  return fr_framed(VM_FN(TextBoxSetup), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(TextBoxSetup);
    rt_call_caller_pops(DebugTraceFunction, from, gg_addr(gg::g_strTraceTextBoxSetup));
    const uint16_t block = GlobalAlloc(kGmemMoveableZeroInit, kBytes);
    if (block == 0) {
      vm_write16(growth, 0);
      return rt_set_ax(0);
    }
    const FarPtr box = GlobalLock(block);
    const uint16_t dc = graf_dc();
    const FarPtr metrics = vm_stack_ptr(u16(bp - 32));
    GetTextMetrics(dc, metrics);
    set_field(box, kLineHeight, game_words::word(vm_far_add(metrics, kTmHeight)));
    set_field(box, kAscent, game_words::word(vm_far_add(metrics, kTmAscent)));
    set_field(box, kAvgCharWidth, game_words::word(vm_far_add(metrics, kTmAveCharWidth)));
    set_field(box, kMaxCharWidth, game_words::word(vm_far_add(metrics, kTmMaxCharWidth)));
    const auto width = s16(field(rect, 4) - field(rect, 0));
    const int16_t old_bottom = field(rect, 6);
    vm_write16(growth, u16(old_bottom));
    uint32_t n = 0;
    for (uint8_t c; n < kMaxText && (c = static_cast<uint8_t>(vm_read8(vm_far_add(text, n)))) != 0; ++n)
      vm_write8(vm_far_add(box, kText + n), c);
    vm_write8(vm_far_add(box, kText + n), 0);
    break_lines(box, dc, width);
    // The rectangle is fitted to the lines: top 20, old bottom 60 and five lines of 12 give bottom
    // 80 and growth 20. Growth is negative when the text needs less than the box had.
    const auto bottom = s16(field(rect, 2) + field(box, kLineHeight) * field(box, kLineCount));
    set_field(rect, 6, bottom);
    vm_write16(growth, u16(bottom - old_bottom));
    for (uint32_t i = 0; i < 8; i += 2) {
      set_field(box, kRectCopy + i, field(rect, i));
      set_field(box, kRect + i, field(rect, i));
    }
    GlobalUnlock(block);
    return rt_set_ax(block);
  });
}

uint32_t TextBoxDraw(uint32_t ret, uint16_t handle, uint16_t mode) {
  return fr_framed(VM_FN(TextBoxDraw), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(TextBoxDraw);
    const uint16_t dc = graf_dc();
    const uint16_t old_font = SelectObject(dc, current_font());
    const int16_t old_mode = SetBkMode(dc, kTransparent);
    if (handle != 0) {
      const FarPtr box = GlobalLock(handle);
      // The line buffer runs from bp - 276 up to the rectangle at bp - 8, which is 268 bytes: 267
      // characters and the terminator.
      const FarPtr rect = vm_stack_ptr(u16(bp - 8)), line = vm_stack_ptr(u16(bp - 276));
      for (uint32_t i = 0; i < 8; i += 2) set_field(rect, i, field(box, kRect + i));
      const int16_t left = field(rect, 0), top = field(rect, 2), right = field(rect, 4);
      const int16_t count = field(box, kLineCount), height = field(box, kLineHeight);
      for (int16_t i = 0; i < count && i < static_cast<int16_t>(kMaxLines); ++i) {
        const auto start = static_cast<uint16_t>(field(box, kLineStart + 2 * i));
        uint32_t n = static_cast<uint16_t>(field(box, kLineLength + 2 * i));
        if (n > kMaxDrawn) n = kMaxDrawn;
        if (start > kMaxText) n = 0;
        else if (start + n > kMaxText) n = kMaxText - start;
        for (uint32_t k = 0; k < n; ++k) vm_write8(vm_far_add(line, k), vm_read8(vm_far_add(box, kText + start + k)));
        vm_write8(vm_far_add(line, n), 0);
        const auto w = s16(rt_call_caller_pops(GetCStringWidth, from, line));
        int16_t x = left;
        if (mode == kCentred) x = s16(left + s16(right - left - w) / 2);
        else if (mode == kRight) x = s16(right - w);
        TextOut(dc, x, s16(top + height * i), line, s16(n));
      }
      GlobalUnlock(handle);
    }
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
  });
}

// The handle is no longer valid after this call. A handle of 0 is accepted: nothing is drawn or
// freed.
uint32_t TextBoxDrawAndClose(uint32_t ret, uint16_t handle, uint16_t mode) {
  return fr_framed(VM_FN(TextBoxDrawAndClose), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(TextBoxDrawAndClose);
    rt_call_caller_pops(DebugTraceFunction, from, gg_addr(gg::g_strTraceTextBoxClose));
    rt_call_caller_pops(TextBoxDraw, from, handle, mode);
    if (handle != 0) GlobalFree(handle);
  });
}

uint32_t ShowTextByName(uint32_t ret, FarPtr name, FarPtr rect, FarPtr bottom) {
  return fr_framed(VM_FN(ShowTextByName), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowTextByName);
    rt_call_caller_pops(DebugTraceFunction, from, gg_addr(gg::g_strTraceShowTextByName));
    const uint16_t dc = graf_dc();
    const uint16_t old_font = SelectObject(dc, current_font());
    // Until a box has been laid out, bottom equals the rectangle's top, so a missing text or
    // failed allocation reports no height.
    vm_write16(bottom, u16(field(rect, 2)));
    // This changes the caller's own string, which therefore has to be writable.
    rt_call_caller_pops(UppercaseStringInPlace, from, name);
    // Painted before the lookup and the setup, so the grey covers the rectangle as the caller gave
    // it, even when no text is found.
    FillRect(dc, rect, static_cast<uint16_t>(gg_read16(gg::g_hGrayBrush)));
    const auto data = static_cast<uint16_t>(rt_call_caller_pops(GetNamedResource, from, gg_addr(gg::g_szTextResType), name));
    if (data != 0) {
      // The size is unsigned and the copy holds what a record can: a long text no longer wraps to a
      // short block and a huge copy.
      uint32_t n = rt_call_caller_pops(GetHandleSize, from, data);
      if (n > kMaxText) n = kMaxText;
      // The 8 extra bytes are zero and end the text; TextBoxSetup gets no length and reads up to a
      // zero byte.
      const uint16_t copy = GlobalAlloc(kGmemMoveableZeroInit, n + 8);
      if (copy != 0) {
        const FarPtr source = GlobalLock(data), target = GlobalLock(copy);
        rt_call_caller_pops(BlockMove, from, source, target, n);
        GlobalUnlock(data);
        const FarPtr growth = vm_stack_ptr(u16(bp - 2));
        const auto box = static_cast<uint16_t>(rt_call_caller_pops(TextBoxSetup, from, target, rect, growth));
        if (box != 0) {
          const FarPtr record = GlobalLock(box);
          vm_write16(bottom, u16(field(rect, 2) + field(record, kLineHeight) * field(record, kLineCount)));
          GlobalUnlock(box);
        }
        // The record holds its own copy of the text, so this one can go before the drawing.
        GlobalUnlock(copy);
        GlobalFree(copy);
        rt_call_caller_pops(TextBoxDrawAndClose, kTextBoxCloseCallReturn, box, kLeft);
      }
      rt_call_caller_pops(ReleaseResource, from, data);
    }
    SelectObject(dc, old_font);
  });
}
