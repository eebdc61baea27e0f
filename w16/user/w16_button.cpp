// The BUTTON control: its messages and states, the click sent to the parent, owner drawing, and
// the classic and skin painters that fill the DC's target directly, tagged with the button's
// chrome element.
#include "w16/user/w16_button.h"

#include <cstring>

#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"

namespace {

constexpr uint32_t kBnClicked = 0;
// Seven words, a rectangle of four words and a 32-bit value: 14 + 8 + 4 = 26, matching the offsets
// written in w16_button_draw_item.
constexpr uint32_t kDrawItemBytes = 26;
constexpr uint16_t kOdtButton = 4;
constexpr uint16_t kOdsSelected = 0x01;
constexpr uint16_t kOdsDisabled = 0x04;
constexpr uint16_t kOdsFocus = 0x10;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kDarkGrey = 0x808080;

// The kind is a number in the low four bits, not a set of flags, so it is compared whole after
// masking.
bool is_owner_draw(const W16Window* w) { return (w->style & 0x0F) == kW16BsOwnerDraw; }
bool is_default(const W16Window* w) { return (w->style & 0x0F) == kW16BsDefPushButton; }

// An unchanged value returns early, so mouse moves inside a pressed button and repeated key-downs
// neither emit an event nor repaint. The new value is stored before the redraw because the
// painters read it from the state.
void set_pushed(uint16_t button, W16ControlState* s, uint8_t value) {
  if (s->pushed == value) return;
  s->pushed = value;
  present_routines.emit_control(kW16ControlEventPushed, button, value);
  w16_button_redraw(button, kW16OdaSelect);
}

// Clears the pressed look without a repaint of its own; the caller repaints.
void release_pushed(uint16_t button, W16ControlState* s) {
  s->pushed = 0;
  present_routines.emit_control(kW16ControlEventPushed, button, 0);
}

// The button's handle goes in the low word and the notification code in the high one, so button
// 0x2004 with id 5 sends wparam 5 and lparam 0x00002004. The send runs the parent's handler at
// once, which may destroy the button; callers must not use their window or state pointers
// afterwards.
void click(uint16_t button) {
  const uint16_t parent = GetParent(button);
  if (parent == 0) return;
  w16_send(parent, kW16WmCommand, static_cast<uint16_t>(GetDlgCtrlID(button)), kBnClicked << 16 | button);
}

// The corners the frame leaves out still belong to the button's element.
void tag_button_corners(const W16DrawTarget* target, int32_t w, int32_t h, uint32_t element) {
  if (target->tags == nullptr) return;
  const int32_t xs[2] = {0, w - 1};
  const int32_t ys[2] = {0, h - 1};
  for (int32_t y : ys) {
    for (int32_t x : xs) {
      const int32_t sx = x + target->origin_x;
      const int32_t sy = y + target->origin_y;
      // The clip is in target coordinates, so the origin is added before the test, and a corner
      // outside the clip keeps its old tag.
      if (!w16_region_contains(&target->clip, sx, sy)) continue;
      const W16Rect pixel{static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(sx + 1),
                          static_cast<int16_t>(sy + 1)};
      w16_tag_chrome_rect(target, pixel, element, target->origin_x, target->origin_y);
    }
  }
}

// Rows filled from x0 + inset to x1 - inset, the insets of the first and last rows from the
// corner table, outside in.
void fill_rounded(const W16DrawTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const int32_t* corners,
                  int32_t n, uint8_t colour, W16Rect* bounds, int32_t* flag) {
  const int32_t rows = y1 - y0;
  for (int32_t r = 0; r < rows; ++r) {
    int32_t inset = 0;
    // With the table 4, 2, 1, 1 and 20 rows, rows 0 to 3 are inset by those values, rows 4 to 15
    // run full width, and row 19 takes 4 again. If the shape has fewer than twice n rows, the top
    // corners take precedence.
    if (r < n) inset = corners[r];
    else if (rows - 1 - r < n) inset = corners[rows - 1 - r];
    w16_fill_control_rect(target, x0 + inset, y0 + r, x1 - inset, y0 + r + 1, colour, bounds, flag);
  }
}

void draw_text(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, const char* text, int32_t count,
               uint8_t colour, W16Rect* bounds, int32_t* flag) {
  // Text does not pass through w16_fill_control_rect, so the rectangle it covered has to be added
  // to the bounds here, or the paint report would miss it.
  W16Rect drawn{};
  w16_draw_text_run(target, font, x, y, reinterpret_cast<const uint8_t*>(text), count, 0, colour, 0, nullptr, &drawn);
  w16_control_grow_bounds(drawn, bounds, flag);
}

int32_t text_length(const W16Window* w) { return w->text != nullptr ? static_cast<int32_t>(std::strlen(w->text)) : 0; }

void paint_classic(const W16Window* w, const W16ControlState* s, const W16DrawTarget* target, uint16_t dc,
                   int32_t width, int32_t height, W16Rect* bounds, int32_t* flag) {
  const uint8_t black = w16_color_to_index(dc, kBlack);
  const uint8_t white = w16_color_to_index(dc, kWhite);
  const uint8_t grey = w16_color_to_index(dc, kLightGrey);
  const uint8_t dark = w16_color_to_index(dc, kDarkGrey);
  const int32_t ww = width;
  const int32_t hh = height;
  const auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
    w16_fill_control_rect(target, x0, y0, x1, y1, c, bounds, flag);
  };
  tag_button_corners(target, ww, hh, w16_control_element());
  // The four lines stop one pixel short of each corner, which leaves the corner pixels as the
  // background painted them; only their tags are set, by the call above.
  fill(1, 0, ww - 1, 1, black);
  fill(1, hh - 1, ww - 1, hh, black);
  fill(0, 1, 1, hh - 1, black);
  fill(ww - 1, 1, ww, hh - 1, black);
  int32_t b = 1;
  // A default button gets a second black line when both sides exceed 4 pixels. From here b is the
  // frame's thickness, 1 or 2, and the face and its edges are measured from it.
  if (is_default(w) && ww > 4 && hh > 4) {
    fill(1, 1, ww - 1, 2, black);
    fill(1, hh - 2, ww - 1, hh - 1, black);
    fill(1, 1, 2, hh - 1, black);
    fill(ww - 2, 1, ww - 1, hh - 1, black);
    b = 2;
  }
  fill(b, b, ww - b, hh - b, grey);
  // Pressed, the face has a one-pixel dark edge at the top and left. Otherwise it has two-pixel
  // edges, white at the top and left and dark at the bottom and right; the dark ones are filled
  // last and win where they cross the white at two corners.
  if (s->pushed) {
    fill(b, b, ww - b, b + 1, dark);
    fill(b, b, b + 1, hh - b, dark);
  } else {
    fill(b, b, ww - b - 1, b + 2, white);
    fill(b, b, b + 2, hh - b - 1, white);
    fill(b, hh - b - 2, ww - b, hh - b, dark);
    fill(ww - b - 2, b, ww - b, hh - b, dark);
  }
  const int32_t font = w16_window_font(w->handle);
  const int32_t n = text_length(w);
  // The focus frame is laid around the text, so a button without text or a usable font shows no
  // focus either.
  if (w16_font_record(font) == nullptr || n == 0) return;
  const auto* chars = reinterpret_cast<const uint8_t*>(w->text);
  const int32_t tw = w16_text_width(font, chars, n);
  const int32_t fh = w16_font_height(font);
  // pushed is 0 or 1 and doubles as the offset that moves the label right and down: width 75 and
  // text width 30 give x = 22, or 23 when pressed.
  const int32_t x = (ww - tw) / 2 + s->pushed;
  const int32_t y = (hh - fh) / 2 + s->pushed;
  draw_text(target, font, x, y, w->text, n, w->disabled ? dark : black, bounds, flag);
  if (!s->focus) return;
  // A dotted frame: every second pixel of each side, counted from the top-left corner.
  const int32_t left = x - 1;
  const int32_t top = y - 1;
  // The text covers x to x + tw - 1, so this is the first column past it, and the frame lies one
  // pixel outside the text box on all sides.
  const int32_t right = x + tw;
  const int32_t bottom = y + fh;
  for (int32_t px = left; px <= right; px += 2) {
    fill(px, top, px + 1, top + 1, black);
    fill(px, bottom, px + 1, bottom + 1, black);
  }
  for (int32_t py = top; py <= bottom; py += 2) {
    fill(left, py, left + 1, py + 1, black);
    fill(right, py, right + 1, py + 1, black);
  }
}

}  // namespace

// The look is built by laying smaller rounded shapes over larger ones, so the order of the fills
// matters. For a default button 80 wide, black spans 0 to 80, white 3 to 77, black 4 to 76 and the
// face 5 to 75, which leaves a three-pixel ring, a one-pixel gap and a one-pixel outline.
void w16_button_paint_skin(uint16_t button, const W16ControlState* state, const W16DrawTarget* target,
                           int32_t default_button, int32_t w, int32_t h, uint16_t dc, W16Rect* bounds, int32_t* flag) {
  const uint8_t black = w16_color_to_index(dc, kBlack);
  const uint8_t white = w16_color_to_index(dc, kWhite);
  // The four-row corner tables need eight rows between top and bottom, so anything smaller becomes
  // a plain black block without a label.
  if (w < 8 || h < 8) {
    w16_fill_control_rect(target, 0, 0, w, h, black, bounds, flag);
    return;
  }
  static constexpr int32_t kRing[] = {4, 2, 1, 1};
  static constexpr int32_t kInnerRing[] = {3, 1, 1, 0};
  static constexpr int32_t kFace[] = {2, 1, 0};
  int32_t b = 0;
  // The ring takes 4 pixels from each side; above 16, at least 9 remain for the button inside it.
  if (default_button && w > 16 && h > 16) {
    fill_rounded(target, 0, 0, w, h, kRing, 4, black, bounds, flag);
    fill_rounded(target, 3, 3, w - 3, h - 3, kInnerRing, 4, white, bounds, flag);
    b = 4;
  }
  fill_rounded(target, b, b, w - b, h - b, kInnerRing, 4, black, bounds, flag);
  fill_rounded(target, b + 1, b + 1, w - b - 1, h - b - 1, kFace, 3, state->pushed ? black : white, bounds, flag);
  const W16Window* win = w16_window_record(button);
  const int32_t n = win != nullptr ? text_length(win) : 0;
  if (n == 0) return;
  const int32_t font = win->font != 0 ? w16_font_of_object(win->font) : -2;
  if (w16_font_record(font) == nullptr) return;
  const auto* chars = reinterpret_cast<const uint8_t*>(win->text);
  const int32_t x = (w - w16_text_width(font, chars, n)) / 2;
  const int32_t y = (h - w16_font_height(font)) / 2;
  // The pressed face is black, so the label turns white to stay visible. Disabled is tested first
  // and keeps its grey in both states.
  const uint8_t colour = win->disabled ? w16_color_to_index(dc, kDarkGrey) : state->pushed ? white : black;
  draw_text(target, font, x, y, win->text, n, colour, bounds, flag);
}

void w16_button_draw_item(uint16_t button, uint16_t dc, uint16_t action) {
  const W16Window* w = w16_window_record(button);
  if (w == nullptr) return;
  const uint16_t parent = GetParent(button);
  if (parent == 0) return;
  // The parent's handler may destroy the button during the send. The reference is taken beforehand
  // and the record looked up again through it, since the old pointer may no longer be valid.
  const W16WindowRef ref = w16_window_ref(w);
  w16_send(parent, kWmCtlColor, dc, static_cast<uint32_t>(kW16CtlColorButton) << 16 | button);
  w = w16_window_of(ref);
  if (w == nullptr) return;
  const W16ControlState* s = w16_control_state(button);
  // Scratch memory is a stack, so the release at the end also drops whatever was left above the
  // mark during the send. When the structure does not fit, the item is not drawn.
  const uint32_t mark = w16_scratch_mark();
  const FarPtr item = w16_scratch_alloc(kDrawItemBytes);
  if (item != 0) {
    // The bits add up: a pressed button with the focus reports 0x01 | 0x10 = 0x11.
    uint16_t state = 0;
    if (s->pushed) state |= kOdsSelected;
    if (w->disabled) state |= kOdsDisabled;
    if (s->focus) state |= kOdsFocus;
    vm_write16(item, kOdtButton);
    vm_write16(vm_far_add(item, 2), static_cast<uint16_t>(GetDlgCtrlID(button)));
    vm_write16(vm_far_add(item, 4), 0);
    vm_write16(vm_far_add(item, 6), action);
    vm_write16(vm_far_add(item, 8), state);
    vm_write16(vm_far_add(item, 10), button);
    vm_write16(vm_far_add(item, 12), dc);
    int32_t width = 0;
    int32_t height = 0;
    w16_control_client_size(button, &width, &height);
    w16_write_far_rect(vm_far_add(item, 14),
                       W16Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    vm_write32(vm_far_add(item, 22), 0);
    // The structure lives only until the release below, so the parent may use the far pointer
    // during this call but must not keep it.
    w16_send(parent, kW16WmDrawItem, 0, item);
  }
  w16_scratch_release(mark);
}

void w16_button_paint(uint16_t button, uint16_t dc) {
  const W16Window* w = w16_window_record(button);
  if (w == nullptr) return;
  if (is_owner_draw(w)) {
    w16_button_draw_item(button, dc, kW16OdaDrawEntire);
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  w16_control_client_size(button, &width, &height);
  const W16ControlState* s = w16_control_state(button);
  if (s == nullptr || width <= 0 || height <= 0) return;
  // This sends to the parent and returns 0 when the button did not survive. That is why the record
  // is fetched again and the draw target taken only afterwards; s may be kept, as it points into a
  // fixed array.
  if (!w16_control_parent_colours(button, dc, kW16CtlColorButton)) return;
  w = w16_window_record(button);
  W16DrawTarget target;
  if (w16_dc_target(dc, &target) != 0) return;
  const bool def = is_default(w);
  // The pressed look's element number is one above the normal one. The fills read this shared
  // value, so it must be set before painting and cleared after it, or later fills by other
  // controls would be tagged as this button.
  w16_set_control_element((def ? kW16ElementButtonDefault : kW16ElementButtonPush) + (s->pushed ? 1 : 0));
  W16Rect bounds{};
  int32_t flag = 0;
  if (w16_skin_active()) {
    w16_button_paint_skin(button, s, &target, def ? 1 : 0, width, height, dc, &bounds, &flag);
  } else {
    paint_classic(w, s, &target, dc, width, height, &bounds, &flag);
  }
  w16_set_control_element(0);
  w16_control_report_paint(button, dc, &target, &bounds, flag);
}

void w16_button_redraw(uint16_t button, uint16_t action) {
  const W16Window* w = w16_window_record(button);
  if (w == nullptr || !w16_window_visible(w)) return;
  const uint16_t dc = GetDC(button);
  if (dc == 0) return;
  // w16_button_paint handles owner-drawn buttons too, but always with kW16OdaDrawEntire. Branching
  // here passes the caller's action on to the parent; the other kinds are repainted whole whatever
  // the action.
  if (is_owner_draw(w)) {
    w16_button_draw_item(button, dc, action);
  } else {
    w16_button_paint(button, dc);
  }
  ReleaseDC(button, dc);
}

uint32_t w16_button_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  W16ControlState* s = w16_control_state(window);
  W16Window* w = w16_window_record(window);
  if (s == nullptr || w == nullptr) return 0;
  switch (msg) {
    case kWmSetFocus:
      s->focus = 1;
      w16_button_redraw(window, kW16OdaFocus);
      return 0;
    case kWmKillFocus:
      s->focus = 0;
      // Losing the focus cancels a press begun with the space bar: with space_held cleared, the
      // later key-up sends no click. The look is released without its own repaint, so the redraw
      // below shows both changes at once.
      if (s->space_held) {
        s->space_held = 0;
        if (s->pushed) release_pushed(window, s);
      }
      w16_button_redraw(window, kW16OdaFocus);
      return 0;
    case kWmEnable: w16_button_redraw(window, kW16OdaDrawEntire); return 0;
    case kWmSetText: {
      // The default procedure stores the new text first; a redraw before it would show the old
      // label.
      const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
      w16_button_redraw(window, kW16OdaDrawEntire);
      return result;
    }
    case kWmPaint: return w16_control_paint_message(window, w16_button_paint);
    // Answers that the background is done without painting it. The parent's brush is applied
    // during WM_PAINT instead, through w16_control_parent_colours.
    case kWmEraseBkgnd: return 1;
    case kWmSetFont: {
      const uint32_t result = DefWindowProc(window, msg, wparam, lparam);
      if (lparam != 0) w16_button_redraw(window, kW16OdaDrawEntire);
      return result;
    }
    case kW16WmGetDlgCode: return is_default(w) ? kW16DlgcDefPushButton : kW16DlgcUndefPushButton;
    case kWmKeyDown:
      // Space is ignored while the mouse tracks the button, so one press cannot be ended by both
      // key and mouse.
      if (wparam == kVkSpace && !s->tracking) {
        s->space_held = 1;
        set_pushed(window, s, 1);
      }
      return 0;
    case kWmKeyUp:
      if (wparam == kVkSpace && s->space_held) {
        // Cleared before the click, whose handler may cause further messages to this button. The
        // click depends on space_held alone, so it is sent even if BM_SETSTATE has meanwhile
        // cleared the pressed look.
        s->space_held = 0;
        if (s->pushed) {
          release_pushed(window, s);
          w16_button_redraw(window, kW16OdaSelect);
        }
        click(window);
      }
      return 0;
    case kWmMouseMove:
      if (s->tracking) {
        // With the capture held, positions left of or above the button arrive as negative words.
        // The signed cast turns 0xFFFF into -1, which counts as outside, so dragging off lifts the
        // button and dragging back presses it again.
        const auto x = static_cast<int16_t>(lparam & 0xFFFF);
        const auto y = static_cast<int16_t>(lparam >> 16);
        int32_t width = 0;
        int32_t height = 0;
        w16_control_client_size(window, &width, &height);
        set_pushed(window, s, x >= 0 && x < width && y >= 0 && y < height ? 1 : 0);
      }
      return 0;
    case kWmLButtonDown:
    case kWmLButtonDblClk:
      // The capture brings the mouse-up here even when it happens outside the button; without it
      // tracking would stay set.
      SetCapture(window);
      s->tracking = 1;
      if (w16_wm.focus != window) SetFocus(window);
      set_pushed(window, s, 1);
      return 0;
    case kWmLButtonUp:
      if (s->tracking) {
        // Tracking ends before the capture is given up, so mouse moves from then on no longer
        // change the look. A release outside finds pushed already 0 and sends no click.
        s->tracking = 0;
        ReleaseCapture();
        const bool was_pushed = s->pushed != 0;
        if (was_pushed) {
          release_pushed(window, s);
          w16_button_redraw(window, kW16OdaSelect);
          click(window);
        }
      }
      return 0;
    // These buttons have no check mark: setting one is accepted without effect, and reading it
    // gives 0.
    case kW16BmGetCheck:
    case kW16BmSetCheck: return 0;
    // Bit 3 is the focus and bit 2 the pressed look, so a pressed button with the focus answers
    // 12.
    case kW16BmGetState: return (s->focus ? 8u : 0u) + (s->pushed ? 4u : 0u);
    // Changes only the look; no click is sent.
    case kW16BmSetState: set_pushed(window, s, wparam != 0 ? 1 : 0); return 0;
    case kW16BmSetStyle:
      // Replaces the kind and keeps the other style bits: 0x50010000 with wparam 1 becomes
      // 0x50010001.
      SetWindowLong(window, kGwlStyle, static_cast<int32_t>((w->style & ~0x0Fu) | (wparam & 0x0Fu)));
      if (lparam != 0) w16_button_redraw(window, kW16OdaDrawEntire);
      return 0;
    default: return DefWindowProc(window, msg, wparam, lparam);
  }
}

int32_t w16_button_info(uint16_t window, W16ButtonInfo* out) {
  *out = W16ButtonInfo{};
  const W16Window* w = w16_window_record(window);
  const W16ControlState* s = w16_control_state(window);
  if (w == nullptr || s == nullptr || !w16_class_is(window, "BUTTON")) return 0;
  out->style = w->style;
  out->pushed = s->pushed;
  out->focus = s->focus;
  out->tracking = s->tracking;
  return 1;
}
