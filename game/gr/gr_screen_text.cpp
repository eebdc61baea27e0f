// Code segment 10D8: screen text. Every text is first copied into the routine's own 256-byte frame
// buffer; a longer text is cut at 255 characters there instead of running over the frame.
#include "game/gr/gr_screen_text.h"

#include "game/game_globals.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

// Draws and measures text in the DC of the current graf. DrawTextAtPen and DrawTextAtPortXY work
// in port coordinates with the font already current; the screen-text routines take logical points,
// map them once, and first make the screen record's font current. Centred routines measure the
// text, shift x, and hand the still unmapped point to their uncentred counterparts. Each routine
// that selects a font into the DC puts the former one back.
constexpr uint16_t kTextBufferBytes = 256;
constexpr uint16_t kScreenTextTransparent = 1;
constexpr uint16_t kArgX = 10, kArgY = 12;  // a text routine's x and y words above BP (far text first)
// Byte offset of the ascent in a 16-bit TEXTMETRIC, right after the height word.
constexpr uint32_t kTmAscent = 2;
constexpr uint32_t kFontWord = 16;  // of the screen-text record

uint16_t screen_text_graf_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2))); }
// Looked up afresh at each call, so where a routine also calls SetQorFont, that call has to come
// first.
uint16_t current_font() { return gg_read16(gg::g_qorFonts, gg_read16(gg::g_currentFontIndex)); }
int16_t word_at(FarPtr p) { return static_cast<int16_t>(vm_read16(p)); }

// The EGA colour's game index. Callers pass 16 + n for nation n's light colour, the table after this one.
uint16_t ega_index(uint16_t colour) {
  return static_cast<uint16_t>(vm_read8(vm_far_add(gg_addr(gg::g_egaToSystemColor), colour)));
}
void set_ega_colour(uint32_t from, uint16_t colour) { rt_call_caller_pops(SetForeColor, from, ega_index(colour)); }

// The buffer fills the 256 bytes directly below BP, so further frame data must start lower.
FarPtr text_buffer(uint16_t bp) { return vm_stack_ptr(static_cast<uint16_t>(bp - kTextBufferBytes)); }
// The text into the frame's buffer, at most 255 characters.
FarPtr copy_text(uint32_t from, FarPtr text, uint16_t bp) {
  const FarPtr buffer = text_buffer(bp);
  // strncpy adds no terminator when the text fills the count. For 300 characters, 255 are copied
  // and the zero written at offset 255 ends them.
  rt16::rt_call_strncpy(from, buffer, text, kTextBufferBytes - 1);
  vm_write8(vm_far_add(buffer, kTextBufferBytes - 1), 0);
  return buffer;
}

// Steps shared by the text at a place and at the pen: the text counted and drawn at the pen.
void draw_at_pen(uint32_t from, FarPtr text, uint16_t bp) {
  const FarPtr buffer = copy_text(from, text, bp);
  // The conversion rewrites the buffer in place, which is why it gets the copy and not the
  // caller's text. DrawString then expects this converted form.
  rt_call_caller_pops(CtoPstr, from, buffer);
  rt_call_caller_pops(DrawString, from, buffer);
}

// Maps the routine's own x and y words in place; 0 when the point lies in no window.
uint32_t map_point(uint32_t from, uint16_t bp) {
  // Works only in routines whose parameters begin with far text, x, y, since it addresses those
  // words on the frame. Just the low byte of the result counts.
  return rt_call_caller_pops(MapLogicalPointToPort, from, vm_stack_ptr(static_cast<uint16_t>(bp + kArgX)),
                             vm_stack_ptr(static_cast<uint16_t>(bp + kArgY))) &
         0xFFu;
}
// After map_point the frame words hold port coordinates while the C++ parameters x and y still
// hold the logical ones, so mapped values must be read through here.
int16_t arg(uint16_t bp, uint16_t offset) { return word_at(vm_stack_ptr(static_cast<uint16_t>(bp + offset))); }

// Centring: the width measured in the screen font before the point is mapped.
template <class Draw>
void centred(uint32_t from, FarPtr text, int16_t x, Draw draw) {
  // The font has to be current and selected before measuring, or the width would belong to another
  // font. The width is in logical units like x: 96 pixels count as 60, so a centre of 320 gives a
  // left edge of 290.
  rt_call_caller_pops(SetQorFont, from, gr_screen_font());
  const uint16_t dc = screen_text_graf_dc();
  const uint16_t previous = SelectObject(dc, current_font());
  const auto width = static_cast<int16_t>(rt_call_caller_pops(GetScreenTextWidth, from, text));
  draw(static_cast<uint16_t>(x - width / 2));
  SelectObject(dc, previous);
}

}  // namespace

uint16_t gr_screen_font() { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), kFontWord))); }
// Only changes the record; the font takes effect when a screen-text routine next passes it to
// SetQorFont.
void gr_set_screen_font(uint16_t font) { vm_write16(vm_far_add(gg_read32(gg::g_pScreenPort), kFontWord), font); }

// The colour goes on as given, without the EGA lookup that the text routines apply.
uint32_t DrawScreenLine(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t colour) {
  return fr_framed(VM_FN(DrawScreenLine), ret, [&](uint16_t) {
    rt_call_caller_pops(DrawAxisAlignedLine, VM_FROM(DrawScreenLine), gg_read32(gg::g_pScreenPort), x1, y1, x2, y2,
                        colour);
  });
}

// The pen must already stand at the starting point.
uint32_t DrawTextAtPen(uint32_t ret, FarPtr text, uint16_t colour) {
  return fr_framed(VM_FN(DrawTextAtPen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawTextAtPen);
    const uint16_t dc = screen_text_graf_dc();
    const uint16_t previous = SelectObject(dc, current_font());
    set_ega_colour(from, colour);
    draw_at_pen(from, text, bp);
    SelectObject(dc, previous);
  });
}

uint32_t DrawTextAtPortXY(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(DrawTextAtPortXY), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawTextAtPortXY);
    set_ega_colour(from, colour);
    const uint16_t dc = screen_text_graf_dc();
    const uint16_t previous = SelectObject(dc, current_font());
    // Places the pen, from which draw_at_pen starts.
    MoveTo(dc, static_cast<int16_t>(x), static_cast<int16_t>(y));
    draw_at_pen(from, text, bp);
    SelectObject(dc, previous);
  });
}

uint32_t DrawScreenText(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(DrawScreenText), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawScreenText);
    // A point in no window draws nothing, and the current font is left alone.
    if (map_point(from, bp) == 0) return;
    rt_call_caller_pops(SetQorFont, from, gr_screen_font());
    rt_call_caller_pops(DrawTextAtPortXY, from, text, static_cast<uint16_t>(arg(bp, kArgX)),
                        static_cast<uint16_t>(arg(bp, kArgY)), colour);
  });
}

uint32_t DrawShadowedScreenText(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(DrawShadowedScreenText), ret, [&](uint16_t) {
    // The shadow's 0 is an EGA colour number and still goes through the table, as the text colour
    // does.
    rt_call_caller_pops(DrawScreenTextWithShadow, VM_FROM(DrawShadowedScreenText), text, x, y, colour, uint16_t{0});
  });
}

uint32_t DrawScreenTextWithShadow(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour,
                                  uint16_t shadow_colour) {
  return fr_framed(VM_FN(DrawScreenTextWithShadow), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawScreenTextWithShadow);
    if (map_point(from, bp) == 0) return;
    const int16_t px = arg(bp, kArgX), py = arg(bp, kArgY);
    rt_call_caller_pops(SetQorFont, from, gr_screen_font());
    const uint16_t dc = screen_text_graf_dc();
    const uint16_t previous = SelectObject(dc, current_font());
    // Room for the metrics, 32 bytes below the text buffer, so that neither overwrites the other.
    const FarPtr metrics = vm_stack_ptr(static_cast<uint16_t>(bp - kTextBufferBytes - 32));
    GetTextMetrics(dc, metrics);
    const FarPtr buffer = copy_text(from, text, bp);
    // With a transparent background the second TextOut paints only its glyphs and leaves the
    // shadow around them visible.
    SetBkMode(dc, kScreenTextTransparent);
    // TextOut takes plain characters and a count, so the buffer is not converted here as it is for
    // DrawString.
    const auto n = static_cast<int16_t>(rt16::rt_call_strlen(from, buffer));
    set_ega_colour(from, shadow_colour);
    // Small fonts get a shadow straight below, larger ones below and to the right.
    const bool right = word_at(vm_far_add(metrics, kTmAscent)) >= kShadowRightAscent;
    // The shadow goes first so that the text covers it. The offset is one port pixel, as the point
    // is already mapped: text at (100, 50) has its shadow at (101, 51), or (100, 51) in a small
    // font.
    TextOut(dc, static_cast<int16_t>(right ? px + 1 : px), static_cast<int16_t>(py + 1), buffer, n);
    set_ega_colour(from, colour);
    TextOut(dc, px, py, buffer, n);
    SetBkMode(dc, kScreenTextTransparent);
    SelectObject(dc, previous);
  });
}

uint32_t DrawCenteredShadowedScreenText(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(DrawCenteredShadowedScreenText), ret, [&](uint16_t) {
    rt_call_caller_pops(DrawCenteredScreenTextWithShadow, VM_FROM(DrawCenteredShadowedScreenText), text, x, y, colour,
                        uint16_t{0});
  });
}

uint32_t DrawCenteredScreenTextWithShadow(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour,
                                          uint16_t shadow_colour) {
  return fr_framed(VM_FN(DrawCenteredScreenTextWithShadow), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawCenteredScreenTextWithShadow);
    // Both left and y are still logical here; DrawScreenTextWithShadow does the mapping, so it
    // happens just once.
    centred(from, text, static_cast<int16_t>(x), [&](uint16_t left) {
      rt_call_caller_pops(DrawScreenTextWithShadow, from, text, left, y, colour, shadow_colour);
    });
  });
}

uint32_t DrawCenteredScreenText(uint32_t ret, FarPtr text, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(DrawCenteredScreenText), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawCenteredScreenText);
    centred(from, text, static_cast<int16_t>(x),
            [&](uint16_t left) { rt_call_caller_pops(DrawScreenText, from, text, left, y, colour); });
  });
}

// Measures in whatever font the DC holds, so the caller selects it first, as centred() does. Text
// beyond 255 characters does not count, matching what is drawn.
uint32_t GetScreenTextWidth(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(GetScreenTextWidth), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GetScreenTextWidth);
    const FarPtr buffer = copy_text(from, text, bp);
    rt_call_caller_pops(CtoPstr, from, buffer);
    const auto pixels = static_cast<int16_t>(rt_call_caller_pops(StringWidth, from, buffer));
    // Scales pixels to logical units by 10/16, rounding towards zero: 100 pixels give 1000 / 16 =
    // 62. The product is kept in 16 bits, so the range ends at 3276 pixels.
    return rt_set_ax(static_cast<uint16_t>(static_cast<int16_t>(pixels * 10) / 16));
  });
}
