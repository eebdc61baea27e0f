// Code segment 1098: the GR application set-up, the cursor cache, menu groups and window placement.
#include "game/shell/shell_setup.h"

#include "game/game_globals.h"
#include "game/map/map_controls.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/map/map_strings.h"
#include "game/shell/shell_movie.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

// WNDCLASS: style, procedure (far), class and window extra bytes, instance, icon, cursor,
// background, menu name (far), class name (far).
constexpr uint16_t kWndClassBytes = 26;
// Offsets follow the packed 16-bit layout, where a far pointer takes four bytes: the procedure at
// 2 puts the class extra at 6, and the name at 22 ends the record at 26.
constexpr uint32_t kWcStyle = 0, kWcProc = 2, kWcClassExtra = 6, kWcWindowExtra = 8, kWcInstance = 10, kWcIcon = 12,
                   kWcCursor = 14, kWcBackground = 16, kWcMenu = 18, kWcName = 22;

// The two redraw bits make Windows repaint the whole client area when the window's size changes;
// the 0x0028 styles leave them out.
constexpr uint16_t kStyleMain = 0x002B;    // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC
constexpr uint16_t kStyleSmMap = 0x0028;   // CS_DBLCLKS | CS_OWNDC
constexpr uint16_t kStyleDialog = 0x0028;
constexpr int16_t kBlackBrush = 4;         // the stock object
constexpr uint16_t kMainIcon = 128, kMainMenu = 128;
constexpr uint16_t kDialogWindowExtra = 30;
// Far addresses with the segment in the high word and the offset in the low one: 0x12080054 is
// 1208:0054.
constexpr FarPtr kWdwMapProc = 0x12080054, kWdwSmMapProc = 0x12100000, kWdwStatusProc = 0x12180000;
constexpr FarPtr kQorDialogProc = 0x10981838;

constexpr uint32_t kRgbGray = 0xC0C0C0, kRgbWhite = 0xFFFFFF, kRgbBlack = 0x000000;
constexpr int16_t kSmCyCaption = 4, kSmCxDlgFrame = 7, kSmCyDlgFrame = 8, kSmCyCursor = 14, kSmCyMenu = 15,
                  kSmCxFrame = 32, kSmCyFrame = 33;
constexpr uint16_t kMessageTimerMs = 16;

constexpr uint16_t kFirstCursor = 128;
constexpr uint16_t kIdcArrow = 0x7F00;

constexpr uint16_t kRectBytes = 8;
constexpr uint32_t kSetupPortRect = 10;  // the window rectangle in a WindowPort
constexpr int16_t kRepaint = 1;

constexpr uint16_t kMfByCommandEnabled = 0x0000, kMfByCommandGrayed = 0x0001;

// Holds just the fields that differ between the classes; register_class supplies the instance and
// the zero class extra and cursor.
struct WindowClass {
  uint16_t style;
  FarPtr proc;
  uint16_t window_extra;
  uint16_t icon;
  uint16_t background;
  FarPtr menu;
  FarPtr name;
};

// Writes every field of the record at wc, so InitApplication can reuse one buffer for class after
// class with nothing left over from the one before.
void register_class(FarPtr wc, const WindowClass& c) {
  auto put16 = [&](uint32_t at, uint16_t v) { vm_write16(vm_far_add(wc, at), v); };
  auto put32 = [&](uint32_t at, uint32_t v) { vm_write32(vm_far_add(wc, at), v); };
  put16(kWcStyle, c.style);
  put32(kWcProc, c.proc);
  put16(kWcClassExtra, 0);
  put16(kWcWindowExtra, c.window_extra);
  put16(kWcInstance, gg_word(gg::g_hInstance));
  put16(kWcIcon, c.icon);
  // Without a class cursor Windows does not restore a pointer shape on mouse moves, so the shape
  // chosen through SetGameCursor is not overridden by the class.
  put16(kWcCursor, 0);
  put16(kWcBackground, c.background);
  put32(kWcMenu, c.menu);
  put32(kWcName, c.name);
  RegisterClass(wc);
}

uint16_t setup_port_window(FarPtr port) { return static_cast<uint16_t>(vm_read16(port)); }

// Index 0 to 3 is left, top, right, bottom. The value is signed, since a window partly left of or
// above the desktop has negative coordinates.
int16_t rect_word(FarPtr rect, uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far_add(rect, 2 * i))); }

// The port window's rectangle in the frame's second rectangle, centred with its size kept on the
// desktop's, which the first holds; the second's address.
FarPtr centred_window_rect(uint32_t from, uint16_t bp, FarPtr port) {
  // The two rectangles lie at bp - 8 and bp - 16 in the caller's frame, so the returned address
  // must be used before that frame ends.
  const FarPtr desktop = vm_stack_ptr(static_cast<uint16_t>(bp - kRectBytes));
  const FarPtr r = vm_stack_ptr(static_cast<uint16_t>(bp - 2 * kRectBytes));
  rt_call_caller_pops(GetDesktopRect, from, desktop);
  GetWindowRect(setup_port_window(port), r);
  rt_call_caller_pops(CenterRectInRect, from, desktop, r);
  return r;
}

// Moves the port's window to (left, top) with the rectangle's size, repainting; the port's
// rectangle follows the window.
void move_port_window(FarPtr port, FarPtr r, int16_t left, int16_t top) {
  const uint16_t window = setup_port_window(port);
  // MoveWindow wants a width and height, not corners: a rectangle from 100 to 420 gives a width of
  // 320.
  MoveWindow(window, left, top, static_cast<int16_t>(rect_word(r, 2) - rect_word(r, 0)),
             static_cast<int16_t>(rect_word(r, 3) - rect_word(r, 1)), kRepaint);
  // Read back from the window instead of computed, because Windows may adjust the size or position
  // that was asked for.
  GetWindowRect(window, vm_far_add(port, kSetupPortRect));
}

}  // namespace

uint32_t UpdateActiveAnimation(uint32_t ret) {
  return fr_framed(VM_FN(UpdateActiveAnimation), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(UpdateActiveAnimation);
    vm_statement(from);
    rt_call_caller_pops(StepActiveSequence, from);
  });
}

uint32_t DebugCheckpointBegin_016A(uint32_t ret) {
  return fr_framed(VM_FN(DebugCheckpointBegin_016A), ret, [](uint16_t) {});
}

uint32_t DebugCheckpointEnd_0178(uint32_t ret, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DebugCheckpointEnd_0178), ret,
                   [](uint16_t) { vm_statement(VM_FROM(DebugCheckpointEnd_0178)); });
}

uint32_t DebugCheckpointBegin_0186(uint32_t ret) {
  return fr_framed(VM_FN(DebugCheckpointBegin_0186), ret, [](uint16_t) {});
}

uint32_t DebugCheckpointEnd_0194(uint32_t ret, uint16_t, uint16_t, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DebugCheckpointEnd_0194), ret,
                   [](uint16_t) { vm_statement(VM_FROM(DebugCheckpointEnd_0194)); });
}

uint32_t DebugTraceLabel_01A2(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(DebugTraceLabel_01A2), ret, [](uint16_t) { vm_statement(VM_FROM(DebugTraceLabel_01A2)); });
}

uint32_t InitApplication(uint32_t ret, uint16_t instance, uint16_t prev_instance) {
  return fr_framed(VM_FN(InitApplication), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(InitApplication);
    gg_set_word(gg::g_hGrayBrush, CreateSolidBrush(kRgbGray));
    gg_set_word(gg::g_hWhiteBrush, CreateSolidBrush(kRgbWhite));
    gg_set_word(gg::g_hBlackBrush, CreateSolidBrush(kRgbBlack));
    gg_set_word(gg::g_soundEnabled, 0);
    // The same handle as g_hBlackBrush, not a fourth brush: deleting either one ends both.
    gg_set_word(gg::g_hEraseBrush, gg_word(gg::g_hBlackBrush));
    gg_set_word(gg::g_monochromeMode, 0);

    // One WNDCLASS buffer in this frame serves all the registrations below.
    const FarPtr wc = vm_stack_ptr(static_cast<uint16_t>(bp - kWndClassBytes));
    const uint16_t black = GetStockObject(kBlackBrush);
    // In 16-bit Windows a class registered by the first instance also serves later instances of
    // the program, so the main class and its icon are handled once.
    if (prev_instance == 0) {
      const uint16_t icon = LoadIcon(gg_word(gg::g_hInstance), kMainIcon);
      // The menu is an integer resource id passed as a far pointer with a zero segment, which
      // Windows tells apart from a name's address.
      register_class(wc, {kStyleMain, kWdwMapProc, 0, icon, black, kMainMenu, gg_read32(gg::g_lpszMainWndClass, 0)});
    }
    register_class(wc, {kStyleSmMap, kWdwSmMapProc, 0, 0, black, 0, gg_addr(gg::g_strWdwSmMapClass)});
    register_class(wc, {kStyleMain, kWdwStatusProc, 0, 0, black, 0, gg_addr(gg::g_strWdwStatusClass)});
    // The 30 extra window bytes are what DefDlgProc needs to keep its own state in windows of a
    // private dialog class, and QorDialogProc passes its messages there.
    register_class(wc, {kStyleDialog, kQorDialogProc, kDialogWindowExtra, 0, 0, 0, gg_addr(gg::g_strQorDialogClass)});
    rt_call_caller_pops(RegisterRandomControlClasses, from);

    gg_set_word(gg::g_twiceMenuHeight, static_cast<uint16_t>(2 * GetSystemMetrics(kSmCyMenu)));
    gg_set_word(gg::g_cursorHeight, static_cast<uint16_t>(GetSystemMetrics(kSmCyCursor)));
    gg_set_word(gg::g_cxFrame, static_cast<uint16_t>(GetSystemMetrics(kSmCxFrame)));
    gg_set_word(gg::g_cyFrame, static_cast<uint16_t>(GetSystemMetrics(kSmCyFrame)));
    gg_set_word(gg::g_captionHeight, static_cast<uint16_t>(GetSystemMetrics(kSmCyCaption)));
    gg_set_word(gg::g_dlgFrameWidth, static_cast<uint16_t>(GetSystemMetrics(kSmCxDlgFrame)));
    gg_set_word(gg::g_dlgFrameHeight, static_cast<uint16_t>(GetSystemMetrics(kSmCyDlgFrame)));
    // The low word is the horizontal base unit and the high word the vertical one, in pixels.
    const uint32_t units = GetDialogBaseUnits();
    gg_set_word(gg::g_dialogBaseUnitX, units & 0xFFFFu);
    gg_set_word(gg::g_dialogBaseUnitY, units >> 16);
    // A timer without procedure: its WM_TIMER messages for window 0 wake the pumps.
    gg_set_word(gg::g_messageTimerId, SetTimer(0, 0, kMessageTimerMs, 0));
    return rt_set_ax(0);
  });
}

uint32_t SetGameCursor(uint32_t ret, uint16_t id) {
  return fr_framed(VM_FN(SetGameCursor), ret, [&](uint16_t) {
    if (id == 0) {
      LoadCursor(0, kIdcArrow);
      return;
    }
    // Id 128 uses slot 0 and id 147 slot 19. The subtraction is unsigned, so an id from 1 to 127
    // would wrap to a huge slot; callers must stay in the range.
    const auto slot = static_cast<uint16_t>(id - kFirstCursor);
    // A zero slot means not loaded yet, so a cursor is fetched from the resources on its first use
    // and reused after that.
    if (gg_read16(gg::g_cursorCache, slot) == 0)
      gg_write16(gg::g_cursorCache, slot, LoadCursor(gg_word(gg::g_hInstance), id));
    // Read again from the cache to cover both the kept and the newly loaded handle; if loading
    // failed, the present pointer stays.
    if (const uint16_t cursor = gg_read16(gg::g_cursorCache, slot); cursor != 0) SetCursor(cursor);
  });
}

// The centred rectangle is worked out even when both coordinates are given, because it also
// supplies the size. With x 0 and y 50 the window is centred across and its top set to 50, so
// exactly 0 cannot be asked for. The words are read as signed: 0xFFF6 means -10.
uint32_t MoveWindowPortTo(uint32_t ret, FarPtr port, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(MoveWindowPortTo), ret, [&](uint16_t bp) {
    const FarPtr r = centred_window_rect(VM_FROM(MoveWindowPortTo), bp, port);
    move_port_window(port, r, x == 0 ? rect_word(r, 0) : static_cast<int16_t>(x),
                     y == 0 ? rect_word(r, 1) : static_cast<int16_t>(y));
  });
}

uint32_t CenterWindowPortOnScreen(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(CenterWindowPortOnScreen), ret, [&](uint16_t bp) {
    const FarPtr r = centred_window_rect(VM_FROM(CenterWindowPortOnScreen), bp, port);
    // Takes both coordinates from the centred rectangle, the same result as MoveWindowPortTo with
    // 0 and 0.
    move_port_window(port, r, rect_word(r, 0), rect_word(r, 1));
  });
}

uint32_t GetDesktopRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(GetDesktopRect), ret, [&](uint16_t) { GetWindowRect(GetDesktopWindow(), rect); });
}

uint32_t EnableMenuGroup(uint32_t ret, uint16_t group, uint16_t enable) {
  // An inclusive range of menu item ids, whose first id also serves as the group's number.
  struct Group {
    uint16_t first, last;
  };
  static constexpr Group kGroups[] = {{101, 115}, {201, 208}, {301, 316}, {401, 406},
                                      {501, 506}, {601, 606}, {701, 709}, {801, 803}};
  return fr_framed(VM_FN(EnableMenuGroup), ret, [&](uint16_t) {
    // The first word of the map window's port is its window handle, so that window must exist
    // before a group is changed.
    const uint16_t menu = GetMenu(static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))));
    // Only the low byte decides: 1 enables, while 0x0100 grays.
    const uint16_t flags = (enable & 0xFFu) != 0 ? kMfByCommandEnabled : kMfByCommandGrayed;
    for (const Group& g : kGroups) {
      // The group must equal a range's first id. 801 changes items 801, 802 and 803, but 802
      // matches no range and changes nothing.
      if (g.first != group) continue;
      for (uint16_t id = g.first; id <= g.last; ++id) EnableMenuItem(menu, id, flags);
    }
  });
}
