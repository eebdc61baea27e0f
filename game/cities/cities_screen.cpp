// The city screen's window and buttons. The buttons' rectangles are the screen's own; their faces
// are drawn here rather than by the button class, so the scroll arrows can turn grey while the
// buttons stay clickable (the input loop decides what a scroll at the end of the list does).
#include "game/cities/cities_screen.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_menu_bar.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::arg;
using game_words::s16;
using game_words::u16;
using game_words::word;

// Runs the city screen's window: its procedure, its painting, its owner-drawn buttons and the
// polling of its messages. Input reaches the game through shared globals. A button command becomes
// a small number in g_dialogResult, which PumpCityScreenMessage clears before it dispatches a
// message and turns back into a button id afterwards, while mouse positions and button states stay
// in globals of their own. Buttons are drawn by two routes, a draw-item message for a single
// button and DrawCityScreenButtons for the whole set after a repaint, and both end in the same
// drawing routines.
constexpr uint16_t kScreenWmPaint = 15, kWmDrawItem = 43, kScreenWmChar = 258, kWmCommand = 273, kWmMouseMove = 512,
                   kWmLButtonDown = 513, kWmLButtonUp = 514;
constexpr uint16_t kEnterKey = 13, kSpaceKey = 32;
constexpr uint16_t kCityCursor = 129;
constexpr uint16_t kPmRemove = 1;
constexpr uint32_t kButtonStyle = 0x5000000B;  // child, visible, owner-drawn push button
constexpr int16_t kLightGreyBrush = 1, kScreenBlackBrush = 4, kBlackPen = 7, kSolidPen = 0;
constexpr uint32_t kScreenWhite = 0xFFFFFF, kGrey = 0x808080;
constexpr uint16_t kExitLabelChars = 4, kExitLabelFont = 15;
constexpr uint16_t kDrawTextCentred = 5;  // centred horizontally and vertically
constexpr uint32_t kDialogDc = 2;          // word 1 of a dialog record
constexpr uint16_t kDirectionUp = 1, kDirectionDown = 2;
// The DRAWITEMSTRUCT's fields.
constexpr uint32_t kItemId = 2, kItemAction = 6, kItemState = 8, kItemDc = 12, kItemRect = 14;
constexpr uint16_t kActionDrawEntire = 0x0001, kActionSelect = 0x0002, kStateSelected = 0x0001;

// Places within the city window, used when the whole set is repainted. A draw-item message brings
// its own rectangle instead.
struct ButtonPlace {
  uint16_t id;
  int16_t left, top, right, bottom;
};
constexpr ButtonPlace kButtons[] = {{kCityScrollDownButton, 340, 149, 425, 164},
                                    {kCityScrollUpButton, 426, 149, 510, 164},
                                    {kCityExitButton, 211, 166, 246, 185}};

// The rectangle passed by value: its four words on the callee's stack.
struct Sides {
  int16_t left, top, right, bottom;
};
// Reads the 16-bit rectangle layout: four words in the order left, top, right, bottom.
Sides sides(FarPtr rect) {
  return {word(rect), word(vm_far_add(rect, 2)), word(vm_far_add(rect, 4)), word(vm_far_add(rect, 6))};
}

// Needs at least one point, since the first is read without a test. LineTo leaves out its end
// pixel, but the next stretch starts on it, so corners are filled and only the last point of the
// chain stays undrawn.
void polyline(uint16_t dc, std::initializer_list<std::pair<int16_t, int16_t>> points) {
  const auto* p = points.begin();
  MoveTo(dc, p->first, p->second);
  for (++p; p != points.end(); ++p) LineTo(dc, p->first, p->second);
}

// A pen made for the lines, selected while they are drawn, then put back and deleted.
template <class F>
void with_pen(uint16_t dc, uint32_t colour, F draw) {
  const uint16_t pen = CreatePen(kSolidPen, 1, colour);
  const uint16_t previous = SelectObject(dc, pen);
  draw();
  // The pen has to leave the device context before it is deleted, because a GDI object must not be
  // deleted while it is selected.
  SelectObject(dc, previous);
  DeleteObject(pen);
}

// The face and frame the arrow and exit buttons share, then their bevel.
void draw_face(uint32_t from, uint16_t dc, FarPtr rect, uint16_t pressed) {
  // The order matters: the fill would cover the frame and the bevel if it came later. The brushes
  // are stock objects and need no deletion.
  FillRect(dc, rect, GetStockObject(kLightGreyBrush));
  FrameRect(dc, rect, GetStockObject(kScreenBlackBrush));
  const Sides r = sides(rect);
  rt_call_caller_pops(DrawButtonBevel, from, dc, u16(r.left), u16(r.top), u16(r.right), u16(r.bottom), pressed);
}

}  // namespace

// Messages handled here return their own result. The rest, including commands with ids outside the
// three buttons, fall through to the dialog's default procedure.
uint32_t CityScreenWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(CityScreenWndProc), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(CityScreenWndProc);
    switch (msg) {
      case kWmDrawItem:
        rt_call_caller_pops(OnCityButtonDrawItem, from, lparam);
        return rt_set_dx_ax(0);
      case kScreenWmChar:
        // Enter and Space take the same path as a click on the exit button. SendMessage returns
        // only after the command is handled, so g_dialogResult is already set when this case ends.
        if (wparam == kEnterKey || wparam == kSpaceKey) SendMessage(window, kWmCommand, kCityExitButton, 0);
        else rt_call_caller_pops(EnqueueKey, from, wparam);
        return rt_set_dx_ax(0);
      case kWmCommand:
        // The test relies on the exit button having the lowest of the three ids and scroll down
        // the highest.
        if (wparam < kCityExitButton || wparam > kCityScrollDownButton) break;
        // Adding 1 keeps 0 free to mean that no button was used, so the exit button is stored as
        // 1.
        gg_set_word(gg::g_dialogResult, u16(wparam - kCityExitButton + 1));
        return rt_set_dx_ax(1);
      case kWmMouseMove:
        rt_call_caller_pops(SetGameCursor, from, kCityCursor);
        return rt_set_dx_ax(0);
      case kWmLButtonDown:
      case kWmLButtonUp: {
        // 5/8 of the window pixel, the product kept to 16 bits and divided unsigned.
        gg_set_word(gg::g_mouseX, u16(u16(10 * (lparam & 0xFFFFu)) / 16));
        // A window 512 by 320 maps to 320 by 200: y 320 gives 3200 / 16 = 200, and x 300 gives
        // 3000 / 16 = 187 with the fraction dropped.
        gg_set_word(gg::g_mouseY, u16(u16(10 * (lparam >> 16)) / 16));
        gg_set_word(gg::g_mouseHwnd, window);
        const uint16_t down = msg == kWmLButtonDown ? 1 : 0;
        // Press and release both come through here, so a release also updates the position and the
        // window, and clears both flags.
        gg_set_word(gg::g_mouseAnyButtonDown, down);
        gg_set_word(gg::g_mouseButtonDown, down);
        return rt_set_dx_ax(0);
      }
      default:
        break;
    }
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

// The dialog record's first word is the parent window, which therefore receives the draw-item
// messages of the button. The rectangle holds edges, so 340 to 425 becomes a width of 85. The five
// unnamed arguments are not read, and AX is the new window's handle.
uint32_t CreateOwnerDrawButton(uint32_t ret, FarPtr dialog, FarPtr rect, FarPtr caption, uint16_t id, uint16_t,
                               uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(CreateOwnerDrawButton), ret, [&](uint16_t) {
    const Sides r = sides(rect);
    return rt_set_ax(CreateWindow(gg_addr(gg::g_strButtonClass), caption, kButtonStyle, r.left, r.top,
                                  s16(r.right - r.left), s16(r.bottom - r.top), u16(vm_read16(dialog)), id,
                                  gg_word(gg::g_hInstance), 0));
  });
}

uint32_t DestroyButtonWindow(uint32_t ret, uint16_t window) {
  return fr_framed(VM_FN(DestroyButtonWindow), ret, [&](uint16_t) { DestroyWindow(window); });
}

uint32_t OnCityButtonDrawItem(uint32_t ret, FarPtr item) {
  return fr_framed(VM_FN(OnCityButtonDrawItem), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(OnCityButtonDrawItem);
    const uint16_t action = u16(vm_read16(vm_far_add(item, kItemAction)));
    // A change of focus alone redraws nothing, as the faces carry no focus mark.
    if ((action & (kActionDrawEntire | kActionSelect)) == 0) return;
    const uint16_t id = u16(vm_read16(vm_far_add(item, kItemId)));
    // Becomes exactly 0 or 1, which the drawing routines also use as the number of pixels by which
    // a pressed button's arrow or label shifts.
    const uint16_t pressed = vm_read16(vm_far_add(item, kItemState)) & kStateSelected;
    const uint16_t dc = u16(vm_read16(vm_far_add(item, kItemDc)));
    const Sides r = sides(vm_far_add(item, kItemRect));
    const auto [l, t, rr, b] = std::array{u16(r.left), u16(r.top), u16(r.right), u16(r.bottom)};
    // An id that is none of the three draws nothing.
    if (id == kCityExitButton) rt_call_caller_pops(DrawExitButton, from, dc, l, t, rr, b, pressed);
    else if (id == kCityScrollUpButton) rt_call_caller_pops(DrawArrowButton, from, dc, l, t, rr, b, kDirectionUp, pressed);
    else if (id == kCityScrollDownButton)
      rt_call_caller_pops(DrawArrowButton, from, dc, l, t, rr, b, kDirectionDown, pressed);
  });
}

// Draws all three unpressed, straight into the device context kept in the dialog record, without
// asking the button windows to repaint.
uint32_t DrawCityScreenButtons(uint32_t ret, FarPtr dialog) {
  return fr_framed(VM_FN(DrawCityScreenButtons), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawCityScreenButtons);
    const uint16_t dc = u16(vm_read16(vm_far_add(dialog, kDialogDc)));
    for (const ButtonPlace& b : kButtons) {
      const auto [l, t, r, bottom] = std::array{u16(b.left), u16(b.top), u16(b.right), u16(b.bottom)};
      if (b.id == kCityExitButton) rt_call_caller_pops(DrawExitButton, from, dc, l, t, r, bottom, uint16_t{0});
      else
        rt_call_caller_pops(DrawArrowButton, from, dc, l, t, r, bottom,
                            b.id == kCityScrollUpButton ? kDirectionUp : kDirectionDown, uint16_t{0});
    }
  });
}

// The four unnamed words are the rectangle's sides. They are used where they lie on the stack,
// through a pointer to the first of them, so their order and adjacency in the argument list must
// stay as they are.
uint32_t DrawArrowButton(uint32_t ret, uint16_t dc, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t direction,
                         uint16_t pressed) {
  return fr_framed(VM_FN(DrawArrowButton), ret, [&](uint16_t bp) {
    const FarPtr rect = arg(bp, 1);
    draw_face(VM_FROM(DrawArrowButton), dc, rect, pressed);
    // A direction that is neither up nor down is drawn grey.
    bool grey = true;
    if (direction == kDirectionDown) grey = gg_word(gg::g_cityScrollDownDisabled) != 0;
    else if (direction == kDirectionUp) grey = gg_word(gg::g_cityScrollUpDisabled) != 0;
    const uint16_t pen = grey ? CreatePen(kSolidPen, 1, kGrey) : GetStockObject(kBlackPen);
    const uint16_t previous = SelectObject(dc, pen);
    const Sides r = sides(rect);
    // For a button from 149 to 164, h is 15, d is 4 and the middle is 156. An up arrow starts its
    // tip at 152 and grows down to 159; a down arrow starts at 160 and grows up to 153. A button
    // less than 8 high gets no arrow.
    const int16_t p = s16(pressed), h = s16(r.bottom - r.top), d = s16(s16(h - 6) / 2);
    const int16_t cx = s16(s16(r.left + r.right) / 2);
    const int16_t middle = s16(p + s16(r.bottom + r.top) / 2);
    int16_t y = direction == kDirectionUp ? s16(middle - d) : s16(middle + d);
    // Each row one pixel wider on either side; LineTo leaves the last pixel, so row 0 is empty.
    for (int16_t i = 0; i <= h - 8; ++i) {
      MoveTo(dc, s16(cx + p - i), y);
      LineTo(dc, s16(cx + p + i), y);
      y = s16(direction == kDirectionUp ? y + 1 : y - 1);
    }
    SelectObject(dc, previous);
    // Only the grey pen was created here; the black one is a stock object.
    if (grey) DeleteObject(pen);
  });
}

uint32_t DrawExitButton(uint32_t ret, uint16_t dc, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t pressed) {
  return fr_framed(VM_FN(DrawExitButton), ret, [&](uint16_t bp) {
    const FarPtr rect = arg(bp, 1);
    // Must come before the rectangle is changed below, since the face is drawn from the same four
    // words on the stack.
    draw_face(VM_FROM(DrawExitButton), dc, rect, pressed);
    InflateRect(rect, 1, 1);
    OffsetRect(rect, s16(pressed), s16(pressed));
    const Sides grown = sides(rect);
    // Lowers the label's box by a quarter of its height. A button from 166 to 185 grows to 165 to
    // 186, which is 21 high, so the box moves down by 5. The sides are this call's own arguments,
    // so the caller's values do not change.
    OffsetRect(rect, 0, s16(s16(grown.bottom - grown.top) / 4));
    const uint16_t previous = SelectObject(dc, gg_read16(gg::g_qorFonts, kExitLabelFont));
    DrawText(dc, gg_addr(gg::g_strCityExitLabel), kExitLabelChars, rect, kDrawTextCentred);
    SelectObject(dc, previous);
  });
}

// Draws just inside the one-pixel frame. A raised button gets two white lines at the top and left
// and two grey ones at the bottom and right; a pressed one gets a single grey line at the top and
// left.
uint32_t DrawButtonBevel(uint32_t ret, uint16_t dc, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                         uint16_t pressed) {
  return fr_framed(VM_FN(DrawButtonBevel), ret, [&](uint16_t) {
    const int16_t l = s16(left), t = s16(top), r = s16(right), b = s16(bottom);
    if (pressed == 0) {
      with_pen(dc, kScreenWhite, [&] {
        polyline(dc, {{s16(r - 2), s16(t + 1)}, {s16(l + 1), s16(t + 1)}, {s16(l + 1), s16(b - 2)}});
        polyline(dc, {{s16(r - 3), s16(t + 2)}, {s16(l + 2), s16(t + 2)}, {s16(l + 2), s16(b - 3)}});
      });
      // Comes after the white lines, so the pixel at the upper right where both begin ends up
      // grey.
      with_pen(dc, kGrey, [&] {
        polyline(dc, {{s16(r - 2), s16(t + 1)}, {s16(r - 2), s16(b - 2)}, {s16(l + 1), s16(b - 2)}});
        polyline(dc, {{s16(r - 3), s16(t + 2)}, {s16(r - 3), s16(b - 3)}, {s16(l + 2), s16(b - 3)}});
      });
    } else {
      with_pen(dc, kGrey,
               [&] { polyline(dc, {{s16(r - 2), s16(t + 1)}, {s16(l + 1), s16(t + 1)}, {s16(l + 1), s16(b - 2)}}); });
    }
  });
}

// Only records the flag. The arrow changes colour the next time it is drawn, and an id that is not
// a scroll button is ignored.
uint32_t SetCityScrollButtonDisabled(uint32_t ret, uint16_t id, uint16_t flag) {
  return fr_framed(VM_FN(SetCityScrollButtonDisabled), ret, [&](uint16_t) {
    if (id == kCityScrollUpButton) gg_set_word(gg::g_cityScrollUpDisabled, flag);
    if (id == kCityScrollDownButton) gg_set_word(gg::g_cityScrollDownDisabled, flag);
  });
}

namespace {

// The whole screen port onto the dialog's window, then the buttons over it.
void paint(uint32_t from, uint16_t bp, FarPtr dialog) {
  // Both rectangles, 8 bytes each, are built in the frame of the routine that called paint, so
  // that frame must leave the 16 bytes below bp free.
  const FarPtr source = vm_stack_ptr(u16(bp - 16)), destination = vm_stack_ptr(u16(bp - 8));
  SetRect(source, 0, 0, 512, 320);
  SetRect(destination, 0, 0, 512, 320);
  rt_call_caller_pops(CopyPortToWindow, from, gg_addr(gg::g_cityScreenPort), dialog, source, destination);
  // Has to follow the copy, which covers the whole area including the places of the buttons.
  rt_call_caller_pops(DrawCityScreenButtons, from, dialog);
}

}  // namespace

uint32_t PaintCityScreenWindow(uint32_t ret, FarPtr dialog) {
  return fr_framed(VM_FN(PaintCityScreenWindow), ret,
                   [&](uint16_t bp) { paint(VM_FROM(PaintCityScreenWindow), bp, dialog); });
}

// Takes the dialog from g_cityScreenWindow, for callers that hold no pointer to it.
uint32_t RefreshCityScreenWindow(uint32_t ret) {
  return fr_framed(VM_FN(RefreshCityScreenWindow), ret, [&](uint16_t bp) {
    paint(VM_FROM(RefreshCityScreenWindow), bp, gg_read32(gg::g_cityScreenWindow));
  });
}

// Takes at most one message and does not wait for one. AX is 1 even when the queue was empty, so
// the caller learns of a button only through result.
uint32_t PumpCityScreenMessage(uint32_t ret, FarPtr dialog, FarPtr result) {
  return fr_framed(VM_FN(PumpCityScreenMessage), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PumpCityScreenMessage);
    const FarPtr msg = gg_addr(gg::g_msg);
    const uint16_t window = u16(vm_read16(dialog));
    // Clears what an earlier call left, so a button press is reported once.
    gg_set_word(gg::g_dialogResult, 0);
    // Only a message taken by this call is acted on: the record keeps the last one taken, and
    // acting on it again at every empty poll would repeat its menu command and its paint.
    const bool took = PeekMessage(msg, 0, 0, 0, kPmRemove) != 0;
    const uint16_t target = u16(vm_read16(msg));
    if (took) {
      const uint16_t map_window = u16(vm_read16(gg_addr(gg::g_mapWindowPort)));
      // Messages for other windows have already been removed from the queue and are dropped here
      // without being dispatched, so those windows get no input through this loop.
      if (target == 0 || target == window || IsChild(window, target) != 0 || target == map_window) {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
    }
    const uint16_t message = gg_word(gg::g_msgMessage);
    // The window procedure has no paint case of its own, so the dispatch above gives the default
    // handling and the picture is drawn here afterwards.
    if (took && message == kScreenWmPaint && target == window) rt_call_caller_pops(PaintCityScreenWindow, from, dialog);
    const uint16_t outcome = gg_word(gg::g_dialogResult);
    // Reverses the step in CityScreenWndProc: 1 becomes the exit button's id and 3 the id two
    // above it. A value above 3 leaves result untouched.
    if (outcome <= 3) vm_write16(result, outcome == 0 ? 0 : u16(kCityExitButton + outcome - 1));
    // Buttons send their command straight to the window procedure, so a command taken from the
    // queue is one that was posted, such as a menu choice.
    if (took && message == kWmCommand) rt_call_caller_pops(HandleMenuCommand, from, gg_word(gg::g_msgWParam), uint32_t{0});
    return rt_set_ax(1);
  });
}

// Fills one slot of the shared procedure table. Calling it again stores the same value.
void cities_install_screen_procs() { game_routines.window_procs[kGameCityScreenWndProc] = CityScreenWndProc; }
