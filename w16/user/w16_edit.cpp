// The EDIT control's procedure, its typing and selection rules and its painter. The text is the
// window text itself, so WM_GETTEXT and the snapshots always see what the field shows; anchor and
// caret are held inside the current text before every use, because a subclass procedure may
// replace the text behind the control's back.
#include "w16/user/w16_edit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine/vm_fault.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_text.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_adapters.h"

namespace {
// The tab bit 0x02 and the all-keys bit 0x04 are absent, so IsDialogMessage keeps Tab, Return and
// Escape for the dialog while arrow keys reach the field.
constexpr uint32_t kDlgCodes = 0x89;  // DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS


constexpr uint32_t kEditBlack = 0x000000;
constexpr uint32_t kEditWhite = 0xFFFFFF;
constexpr uint32_t kEditDarkGrey = 0x808080;
// Colours have blue in the high byte, 0x00BBGGRR, so this is half-strength blue and not a red.
constexpr uint32_t kNavy = 0x800000;
constexpr uint16_t kOpaque = 2;

// Edit events of WindowEvent 15.
constexpr uint16_t kEventText = 1;
constexpr uint16_t kEventSelection = 2;

// A window without text is treated as holding an empty string, so the length and drawing code
// needs no null case.
const char* text_of(const W16Window* w) { return w->text != nullptr ? w->text : ""; }
int32_t length_of(const W16Window* w) { return static_cast<int32_t>(std::strlen(text_of(w))); }

// Runs on first use through edit_state. The flag keeps later calls from resetting the selection
// and the limit, and own_border is left alone because other code here owns it.
void initialise(W16ControlState* s) {
  if (s->initialised != 0) return;
  s->initialised = 1;
  s->anchor = 0;
  s->caret = 0;
  s->limit = kW16EditDefaultLimit;
}

// Anchor and caret inside 0..length: the text may have been replaced without the control.
void hold(W16ControlState* s, int32_t length) {
  // After the text shrinks from 8 characters to 3 behind the control's back, a caret at 8 becomes
  // 3. Without this the copies in w16_edit_replace_selection would run past the end of the text.
  s->anchor = static_cast<int16_t>(std::clamp<int32_t>(s->anchor, 0, length));
  s->caret = static_cast<int16_t>(std::clamp<int32_t>(s->caret, 0, length));
}

// The live EDIT window's record and its state with anchor and caret held, or null.
W16ControlState* edit_state(uint16_t control, W16Window** window) {
  W16Window* w = w16_window_record(control);
  W16ControlState* s = w16_control_state(control);
  if (w == nullptr || s == nullptr) return nullptr;
  initialise(s);
  hold(s, length_of(w));
  if (window != nullptr) *window = w;
  return s;
}

// The distance in pixels from the client edge to the text. Hit testing, painting and
// w16_edit_caret must all use it, or clicks and the drawn caret would drift apart.
int32_t inset_of(const W16ControlState* s) { return s->own_border != 0 ? 2 : 1; }

int32_t width_of(int32_t font, const char* chars, int32_t count) {
  return w16_text_width(font, reinterpret_cast<const uint8_t*>(chars), count);
}

// Both ways the control changes its text, WM_SETTEXT and replacing the selection, come through
// here, so the window event follows each change.
void edit_set_text(W16Window* w, const char* text) {
  w16_set_window_text_raw(w, text);
  present_routines.emit_window(10, w->handle, 0);
}

// WM_COMMAND to the parent while it lives.
void notify(uint16_t control, uint16_t code) {
  const W16Window* w = w16_window_record(control);
  if (w == nullptr || w16_is_window(w->parent) == 0) return;
  // The id travels in wParam; lParam has the code above the control handle, so code 0x0300 from
  // control 0x0124 gives 0x03000124. The parent's handler runs before this returns and may destroy
  // the control, so callers must not use earlier record or state pointers afterwards without a
  // check.
  w16_send(w->parent, kW16WmCommand, static_cast<uint16_t>(GetDlgCtrlID(control)),
           static_cast<uint32_t>(code) << 16 | control);
}

void report_selection(uint16_t control) {
  present_routines.emit_edit(control, kEventSelection);
  w16_edit_redraw(control);
}

// Bit 0x80 of the key state is the "held down" bit; the other bits are masked off.
int32_t shift_down() { return (w16_key_state(kVkShift) & 0x80) != 0 ? 1 : 0; }

// XOR 1 on a 1-bit store, NOT on an 8-bit one, through the target's clip; grows the bounds.
void invert_control_rect(const W16DrawTarget* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, W16Rect* bounds,
                         int32_t* flag) {
  // Control coordinates become store coordinates by adding the target's origin; the clip
  // rectangles are in the store's coordinates too.
  const W16Rect want{static_cast<int16_t>(t->origin_x + x0), static_cast<int16_t>(t->origin_y + y0),
                     static_cast<int16_t>(t->origin_x + x1), static_cast<int16_t>(t->origin_y + y1)};
  // This relies on the clip rectangles not overlapping: a pixel covered by two would be inverted
  // twice and end up unchanged.
  for (int32_t i = 0; i < t->clip.count; ++i) {
    W16Rect part;
    if (!w16_intersect_rect(&part, want, t->clip.rects[i])) continue;
    for (int32_t y = part.top; y < part.bottom; ++y) {
      uint8_t* row = t->pixels + static_cast<int64_t>(y) * t->pitch;
      for (int32_t x = part.left; x < part.right; ++x) {
        // Both kinds of store use one byte per pixel. A monochrome one flips only the lowest bit,
        // so values stay 0 or 1; an 8-bit one turns index 0x00 into 0xFF.
        row[x] = t->monochrome != 0 ? static_cast<uint8_t>(row[x] ^ 1) : static_cast<uint8_t>(~row[x]);
      }
    }
    w16_control_grow_bounds(part, bounds, flag);
  }
}

uint32_t set_sel(uint16_t control, W16ControlState* s, int32_t length, uint32_t lparam) {
  // Both halves are signed, so 0xFFFF reads as -1.
  const int32_t start = static_cast<int16_t>(lparam & 0xFFFF);
  int32_t end = static_cast<int16_t>(lparam >> 16);
  if (start == -1) {
    // A start of -1 drops the selection and leaves the caret where it is; the end is ignored.
    s->anchor = s->caret;
  } else {
    // An end that is negative or too large means the end of the text. With 5 characters, lParam
    // 0xFFFF0000 is start 0 and end -1, which puts the anchor at 0 and the caret at 5 and so
    // selects everything.
    if (end > length || end < 0) end = length;
    s->caret = static_cast<int16_t>(end);
    s->anchor = static_cast<int16_t>(start > length || start < 0 ? length : start);
  }
  report_selection(control);
  return 1;
}

void edit_key_down(uint16_t control, W16ControlState* s, int32_t length, uint16_t key) {
  switch (key) {
    case kVkEnd: s->caret = static_cast<int16_t>(length); break;
    case kVkHome: s->caret = 0; break;
    case kVkLeft:
      if (s->caret > 0) --s->caret;
      break;
    case kVkRight:
      if (s->caret < length) ++s->caret;
      break;
    case kVkDelete:
      // With nothing selected, Delete first selects the character after the caret and then removes
      // the selection. In "abc" with the caret at 1 it selects 1 to 2 and removes the b. At the
      // end of the text nothing happens and the parent hears nothing.
      if (s->anchor == s->caret && s->caret < length) {
        s->anchor = s->caret;
        s->caret = static_cast<int16_t>(s->caret + 1);
      }
      if (s->anchor != s->caret) w16_edit_replace_selection(control, nullptr, 0);
      // Returns early because the replacement has already moved the caret, redrawn the field and
      // told the parent.
      return;
    default: return;
  }
  // Without Shift the anchor follows the caret and the selection collapses; with Shift it stays,
  // so the selection stretches from the anchor to the new caret.
  if (shift_down() == 0) s->anchor = s->caret;
  report_selection(control);
}

void character(uint16_t control, W16ControlState* s, uint16_t ch) {
  if (ch == 8) {
    // Backspace selects the character before the caret when nothing is selected, so one removal
    // path serves both cases.
    if (s->anchor == s->caret && s->caret > 0) s->anchor = static_cast<int16_t>(s->caret - 1);
    if (s->anchor != s->caret) w16_edit_replace_selection(control, nullptr, 0);
    return;
  }
  // Control characters such as Tab (9) and Return (13) are dropped, as are 127 and codes that do
  // not fit in one byte.
  if (ch < 32 || ch > 255 || ch == 127) return;
  const uint8_t c = static_cast<uint8_t>(ch);
  w16_edit_replace_selection(control, &c, 1);
}

void double_click(uint16_t control, W16ControlState* s, const W16Window* w, int32_t x) {
  const char* text = text_of(w);
  const int32_t length = length_of(w);
  const int32_t p = w16_edit_hit_char(control, x);
  // Only a space ends a word. In "one two" a hit at 5 widens to 4 and 7 and selects "two", with
  // the caret at its end.
  int32_t left = p, right = p;
  while (left > 0 && text[left - 1] != ' ') --left;
  while (right < length && text[right] != ' ') ++right;
  s->anchor = static_cast<int16_t>(left);
  s->caret = static_cast<int16_t>(right);
  report_selection(control);
}

void left_down(uint16_t control, W16ControlState* s, int32_t x) {
  if (s->focus == 0) {
    // Taking the focus makes the control send its parent a notification, whose handler may destroy
    // the field or replace its text. So the window is checked afterwards and the state fetched
    // again, with anchor and caret held to the new length.
    const W16WindowRef ref = w16_window_ref(w16_window_record(control));
    SetFocus(control);
    if (w16_window_of(ref) == nullptr) return;
    s = edit_state(control, nullptr);
  }
  s->caret = static_cast<int16_t>(w16_edit_hit_char(control, x));
  // A plain click starts a new selection at the caret; a Shift click extends the old one from its
  // anchor.
  if (shift_down() == 0) s->anchor = s->caret;
  // With the capture, moves outside the field still arrive here, and tracking makes them extend
  // the selection until the button goes up or the focus is lost.
  SetCapture(control);
  s->tracking = 1;
  report_selection(control);
}
}  // namespace

uint32_t w16_edit_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  W16Window* w = nullptr;
  W16ControlState* s = edit_state(window, &w);
  if (s == nullptr) return w16_control_state(window) != nullptr ? DefWindowProc(window, msg, wparam, lparam) : 0;
  const int32_t length = length_of(w);
  // Signed, because a drag under capture can go left of the field: 0xFFFB is -5, which hits
  // position 0.
  const int32_t x = static_cast<int16_t>(lparam & 0xFFFF);
  switch (msg) {
    case kWmSetFocus:
      s->focus = 1;
      // The caret and the selection show only with the focus, so the field is redrawn on gain and
      // loss. Notifying the parent comes last, since its handler may destroy the window.
      w16_edit_redraw(window);
      notify(window, kW16EnSetFocus);
      return 0;
    case kWmKillFocus:
      s->focus = 0;
      // Losing the focus ends a drag. Clearing the flag also keeps a later button release from
      // giving up a capture this control no longer holds.
      if (s->tracking != 0) {
        s->tracking = 0;
        ReleaseCapture();
      }
      w16_edit_redraw(window);
      notify(window, kW16EnKillFocus);
      return 0;
    case kWmEnable: w16_edit_redraw(window); return 0;
    case kWmSetText: {
      // The string is copied out of emulated memory first. Only the buffer size bounds it here:
      // neither the typing limit nor the field's width applies to WM_SETTEXT.
      char buffer[kW16WindowTextMax + 1];
      vm_read_string(lparam, buffer, sizeof buffer);
      edit_set_text(w, buffer);
      s->caret = s->anchor = 0;
      s->modified = 0;
      present_routines.emit_edit(window, kEventText);
      // EN_UPDATE goes out before the new text is drawn and EN_CHANGE after it. All state is
      // written before the first of them, and from there on only the handle is used.
      notify(window, kW16EnUpdate);
      w16_edit_redraw(window);
      notify(window, kW16EnChange);
      return 1;
    }
    case kWmPaint: return w16_control_paint_message(window, w16_edit_paint);
    // Reports the background as erased without drawing anything.
    case kWmEraseBkgnd: return 1;
    case kWmSetFont: {
      // The default handling runs first, so the redraw asked for by the low word of lParam
      // measures with the font it has left in place.
      const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
      if ((lparam & 0xFFFF) != 0) w16_edit_redraw(window);
      return result;
    }
    case kWmNcCreate:
      // Once the style bit is removed, own_border is the only record that the field has a border;
      // the inset, the room for text and the painter all go by it.
      if ((w->style & kWsBorder) != 0) {
        // The control draws its own one-pixel border, so the frame must not draw one as well.
        s->own_border = 1;
        SetWindowLong(window, kGwlStyle, static_cast<int32_t>(w->style & ~kWsBorder));
      }
      return DefWindowProc(window, msg, wparam, lparam);
    case kW16WmGetDlgCode: return kDlgCodes;
    case kWmKeyDown: edit_key_down(window, s, length, wparam); return 0;
    case kWmChar: character(window, s, wparam); return 0;
    case kWmMouseMove:
      if (s->tracking != 0) {
        const int32_t p = w16_edit_hit_char(window, x);
        // Redraws only when the pointer reaches another character position, not on every pixel of
        // movement. The anchor stays where the button went down.
        if (p != s->caret) {
          s->caret = static_cast<int16_t>(p);
          report_selection(window);
        }
      }
      return 0;
    case kWmLButtonDown: left_down(window, s, x); return 0;
    case kWmLButtonUp:
      if (s->tracking != 0) {
        s->tracking = 0;
        ReleaseCapture();
      }
      return 0;
    case kWmLButtonDblClk: double_click(window, s, w, x); return 0;
    case kW16EmGetSel: {
      // The ends are put in order, as the caret may lie before the anchor: anchor 5 and caret 2
      // give 0x00050002.
      const uint32_t start = static_cast<uint16_t>(std::min(s->anchor, s->caret));
      const uint32_t end = static_cast<uint16_t>(std::max(s->anchor, s->caret));
      return end << 16 | start;
    }
    case kW16EmSetSel: return set_sel(window, s, length, lparam);
    case kW16EmGetModify: return s->modified;
    case kW16EmSetModify: s->modified = wparam != 0 ? 1 : 0; return 0;
    case kW16EmReplaceSel: {
      char buffer[kW16WindowTextMax + 1];
      const uint32_t n = vm_read_string(lparam, buffer, sizeof buffer);
      w16_edit_replace_selection(window, reinterpret_cast<const uint8_t*>(buffer), static_cast<int32_t>(n));
      return 0;
    }
    // 0 lifts the limit to 0xFFFF, but w16_edit_replace_selection still caps the text at
    // kW16WindowTextMax. A lower limit does not cut text that is already there.
    case kW16EmLimitText: s->limit = wparam != 0 ? wparam : 0xFFFF; return 0;
    default: break;
  }
  // Edit messages in this range without a case above raise a fault, so they do not vanish in the
  // default procedure.
  if (msg >= kW16EmGetSel && msg <= kW16EmLast) vm_fault(kVmFaultUnsupported, 0, kW16EditMessageText);
  return DefWindowProc(window, msg, wparam, lparam);
}

int32_t w16_edit_hit_char(uint16_t control, int32_t x) {
  W16Window* w = nullptr;
  const W16ControlState* s = edit_state(control, &w);
  if (s == nullptr) return 0;
  const char* text = text_of(w);
  const int32_t length = length_of(w);
  const int32_t font = w16_window_font(control);
  const int32_t inset = inset_of(s);
  int32_t best = 0;
  // Positions are the gaps between characters, starting with the one before the first.
  int32_t best_distance = std::abs(x - inset);
  for (int32_t k = 1; k <= length; ++k) {
    const int32_t distance = std::abs(x - (inset + width_of(font, text, k)));
    // The nearest gap wins, and a tie stays with the left one. With inset 1 and characters 8 wide
    // the gaps lie at 1, 9 and 17: x = 12 gives position 1, and x = 5, equally far from two gaps,
    // gives 0.
    if (distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

int32_t w16_edit_replace_selection(uint16_t control, const uint8_t* chars, int32_t count) {
  W16Window* w = nullptr;
  W16ControlState* s = edit_state(control, &w);
  if (s == nullptr) return 0;
  const char* text = text_of(w);
  const int32_t length = length_of(w);
  const int32_t start = std::min(s->anchor, s->caret);
  const int32_t end = std::max(s->anchor, s->caret);
  // The number of characters that stay. With 9 characters, 2 of them selected, and a limit of 10,
  // rest is 7 and at most 3 new ones fit.
  const int32_t rest = length - (end - start);
  int32_t n = count;
  if (rest + n > s->limit) n = s->limit - rest;
  // Keeps the result within kW16WindowTextMax characters, leaving one byte of the buffer for the
  // terminator.
  if (rest + n >= kW16WindowTextMax + 1) n = kW16WindowTextMax - rest;
  // Text set by WM_SETTEXT may already exceed the limit, which makes n negative. It then counts as
  // inserting nothing, and deleting a selection still works.
  n = std::max(n, 0);

  int32_t client_width = 0, client_height = 0;
  w16_control_client_size(control, &client_width, &client_height);
  // Twice the inset: a field 100 wide has 96 pixels for text with its own border and 98 without.
  const int32_t room = client_width - 2 - (s->own_border != 0 ? 2 : 0);
  const int32_t font = w16_window_font(control);
  char built[kW16WindowTextMax + 1];
  // Joins the text before the selection, the first kept new characters and the text after it. Each
  // call rebuilds from the unchanged original, so it can be repeated with fewer characters.
  auto build = [&](int32_t kept) {
    std::memcpy(built, text, static_cast<size_t>(start));
    if (kept > 0) std::memcpy(built + start, chars, static_cast<size_t>(kept));
    std::memcpy(built + start + kept, text + end, static_cast<size_t>(length - end));
    built[rest + kept] = '\0';
  };
  // After the full attempt, new characters are dropped from their end until the whole line fits
  // the room. The field does not scroll, so typing cannot go beyond what it shows. Existing text
  // is never shortened for width.
  build(n);
  while (n > 0 && width_of(font, built, rest + n) > room) build(--n);

  // The parent hears EN_MAXTEXT while the old text is still in place; whatever part does fit is
  // inserted afterwards.
  if (n < count) {
    const W16WindowRef ref = w16_window_ref(w);
    notify(control, kW16EnMaxText);
    // The parent may have changed or destroyed the field meanwhile; then the insertion is off.
    w = w16_window_of(ref);
    if (w == nullptr || length_of(w) != length) return 0;
  }
  // Nothing to insert and nothing to remove: the modified flag stays as it is and no change is
  // announced.
  if (n == 0 && start == end) return 0;
  edit_set_text(w, built);
  // The caret lands behind the inserted characters with no selection left. Replacing 1 to 3 of
  // "abcde" by "X" gives "aXde" and the caret at 2.
  s->caret = s->anchor = static_cast<int16_t>(start + n);
  s->modified = 1;
  present_routines.emit_edit(control, kEventText);
  notify(control, kW16EnUpdate);
  w16_edit_redraw(control);
  notify(control, kW16EnChange);
  return 1;
}

void w16_edit_paint(uint16_t control, uint16_t dc) {
  int32_t width = 0, height = 0;
  w16_control_client_size(control, &width, &height);
  if (width <= 0 || height <= 0) return;
  if (w16_control_parent_colours(control, dc, kW16CtlColorEdit) == 0) return;
  // The records are fetched only after the parent was asked for its colours, as that may change
  // things; the text and background colours are read from the device context below.
  W16Window* w = nullptr;
  const W16ControlState* s = edit_state(control, &w);
  const W16Dc* d = w16_dc_record(dc);
  W16DrawTarget target;
  if (s == nullptr || d == nullptr || w16_dc_target(dc, &target) != 0) return;
  W16Rect bounds{};
  int32_t flag = 0;

  if (s->own_border != 0) {
    const uint8_t black = w16_color_to_index(dc, kEditBlack);
    // The element mark covers only the border and is reset to 0 before the text is drawn.
    w16_set_control_element(kW16ElementEditFrame);
    w16_fill_control_rect(&target, 0, 0, width, 1, black, &bounds, &flag);
    w16_fill_control_rect(&target, 0, height - 1, width, height, black, &bounds, &flag);
    // The side strips leave out the top and bottom rows, so the four strips do not overlap.
    w16_fill_control_rect(&target, 0, 1, 1, height - 1, black, &bounds, &flag);
    w16_fill_control_rect(&target, width - 1, 1, width, height - 1, black, &bounds, &flag);
    w16_set_control_element(0);
  }

  const char* text = text_of(w);
  const int32_t length = length_of(w);
  // Without the focus both ends are 0, so the selection is kept in the state but the whole text is
  // drawn as one normal run.
  const int32_t start = s->focus != 0 ? std::min(s->anchor, s->caret) : 0;
  const int32_t end = s->focus != 0 ? std::max(s->anchor, s->caret) : 0;
  const int32_t inset = inset_of(s);
  const int32_t font = w16_window_font(control);
  const int32_t font_height = w16_font_height(font);
  // Centres the line: a height of 20 and a font of 13 give 3. A font as tall as the field or
  // taller starts at 0. w16_edit_caret repeats this rule and has to stay in step with it.
  const int32_t v = font_height < height ? (height - font_height) / 2 : 0;
  // A disabled field is grey whatever text colour the parent has set.
  const uint8_t text_index = w16_color_to_index(dc, w->disabled != 0 ? kEditDarkGrey : d->text_colour);
  const uint8_t bk_index = w16_color_to_index(dc, d->bk_colour);
  const int32_t opaque = d->bk_mode == kOpaque ? 1 : 0;
  const auto* chars = reinterpret_cast<const uint8_t*>(text);

  struct Run {
    int32_t from, to, opaque;
    uint8_t text, bk;
  };
  // Three half-open ranges: before, inside and after the selection. The middle one is drawn
  // opaque, white on navy, even when the background mode is transparent.
  const Run runs[] = {
      {0, start, opaque, text_index, bk_index},
      {start, end, 1, w16_color_to_index(dc, kEditWhite), w16_color_to_index(dc, kNavy)},
      {end, length, opaque, text_index, bk_index},
  };
  int32_t x = inset;
  for (const Run& r : runs) {
    if (r.to <= r.from) continue;
    W16Rect drawn{};
    // Each run starts where the previous one ended, by the width the drawing call returns.
    x += w16_draw_text_run(&target, font, x, v, chars + r.from, r.to - r.from, r.opaque, r.text, r.bk, nullptr, &drawn);
    if (!w16_rect_is_empty(drawn)) w16_control_grow_bounds(drawn, &bounds, &flag);
  }

  if (s->focus != 0) {
    // The caret does not blink: it is drawn once with the text.
    const int32_t cx = inset + width_of(font, text, s->caret);
    // Inverts a column one pixel wide. This has to come after the runs, which would otherwise
    // paint over it.
    invert_control_rect(&target, cx, v, cx + 1, v + font_height, &bounds, &flag);
  }
  w16_control_report_paint(control, dc, &target, &bounds, flag);
}

void w16_edit_redraw(uint16_t control) {
  const W16Window* w = w16_window_record(control);
  // Draws at once through its own device context instead of waiting for WM_PAINT. A hidden field
  // is skipped.
  if (w == nullptr || w->visible == 0) return;
  const uint16_t dc = GetDC(control);
  if (dc == 0) return;
  w16_edit_paint(control, dc);
  ReleaseDC(control, dc);
}

int32_t w16_edit_info(uint16_t window, W16EditInfo* out) {
  *out = W16EditInfo{};
  W16Window* w = w16_window_record(window);
  W16ControlState* s = w16_control_state(window);
  if (w == nullptr || s == nullptr || w16_class_is(window, "EDIT") == 0) return 0;
  const int32_t length = std::min(length_of(w), kW16WindowTextMax);
  // Asking for information does not initialise the control: an untouched field keeps its state and
  // reports position 0 and the default limit.
  if (s->initialised != 0) {
    hold(s, length_of(w));
    out->anchor = s->anchor;
    out->caret = s->caret;
    out->limit = s->limit;
  } else {
    out->limit = kW16EditDefaultLimit;
  }
  out->focus = s->focus;
  out->modified = s->modified;
  out->own_border = s->own_border;
  out->length = static_cast<int16_t>(length);
  // Copies the characters without a terminator, into a structure that was cleared at the start.
  std::memcpy(out->text, text_of(w), static_cast<size_t>(length));
  return 1;
}

int32_t w16_edit_caret(uint16_t window, int32_t position, int16_t* x, int16_t* y) {
  if (x == nullptr || y == nullptr) return 0;
  W16Window* w = w16_window_record(window);
  W16ControlState* s = w16_control_state(window);
  if (w == nullptr || s == nullptr || w16_class_is(window, "EDIT") == 0) return 0;
  int32_t width = 0, height = 0;
  w16_control_client_size(window, &width, &height);
  if (width <= 0 || height <= 0) return 0;
  const int32_t font = w16_window_font(window);
  const int32_t font_height = w16_font_height(font);
  const int32_t v = font_height < height ? (height - font_height) / 2 : 0;
  // A position outside the text is moved to its nearer end: 99 in a text of 5 characters means 5.
  const int32_t count = std::clamp(position, 0, length_of(w));
  const int32_t px = inset_of(s) + width_of(font, text_of(w), count);
  const int32_t py = v + font_height / 2;
  // The point is the gap's x at half the line's height. One outside the client area is refused
  // with 0, and then x and y are left unwritten.
  if (px < 0 || py < 0 || px >= width || py >= height || px > 0x7FFF || py > 0x7FFF) return 0;
  *x = static_cast<int16_t>(px);
  *y = static_cast<int16_t>(py);
  return 1;
}
