// Code segment 1208 (and 1110's CenterMapViewOn and SetMapViewAndRedraw): the main map window.
// Everything is drawn into g_mapOffscreenPort, the size of the client area, and the window is only
// a copy of it. The procedure never acts on the game: it records clicks in the mouse globals,
// keys in the key queue and commands as pending, and the game's own loops read them. The
// horizontal scroll bar stays at its middle (the map wraps); the vertical one is absolute.
#include "game/map/map_window.h"

#include <algorithm>

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_squares.h"
#include "game/map/map_window_records.h"
#include "game/map/map_small_map.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_goto.h"
#include "game/units/units_panels.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// Positions in this file are in map squares or in pixels, and a square is 32 pixels on a side.
constexpr int16_t kSquare = 32, kMapColumns = kGgMapWidth, kMapRows = kGgMapHeight;
constexpr uint16_t kGmemMoveableZeroInit = 0x0042;

using namespace map_records;

constexpr uint32_t kDataBytes = 46;

// Size and place given at creation are provisional; WdwMapOpen moves the window before showing it.
constexpr uint32_t kMapStyle = 0x02FF0000;
constexpr int16_t kCreateWidth = 600, kCreateHeight = 400;
// A saved place narrower or lower than 160 pixels counts as no saved place. The tool column is the
// strip left free beside the map on the first opening.
constexpr int16_t kSmallestSaved = 160, kToolColumn = 160, kNarrowToolColumn = 140, kNarrowDesktop = 640;
constexpr int16_t kMostWidth = 2560, kMostHeight = 1600;
// Passed to CheckMapGrowLimit, which does not read it.
constexpr uint16_t kGrowLimitWord = 134;
constexpr int16_t kMinWidth = 450, kMinHeight = 350, kMaxSize = 0x7FFF;
constexpr int16_t kBarHorizontal = 0, kBarVertical = 1;
// Scroll bar units are map pixels: 2560 / 32 gives 80 columns, 1600 / 32 gives 50 rows, and the
// middles are column 40 and row 25.
constexpr int16_t kHorizontalRange = 2560, kVerticalRange = 1600, kHorizontalMiddle = 1280, kVerticalMiddle = 800;
constexpr uint16_t kPaletteTimer = 1, kPaletteTimerMs = 200;
constexpr uint16_t kMenuGroupGrayed = 701;
// Once the human player knows this advance the view is kept on the map and the vertical bar
// follows it; until then the top row may run from -25 to 75.
constexpr uint16_t kAdvanceClampedView = 8;
constexpr int16_t kLowestTop = -25, kHighestTop = 75;

constexpr uint16_t kQuitCommand = 115;
constexpr uint16_t kWmHScroll = 276, kWmVScroll = 277;
constexpr uint16_t kThumbReleased = 4;
constexpr uint16_t kCtlColorDialog = 4;
constexpr uint32_t kMapWindowBlack = 0x000000, kDialogGrey = 0xC0C0C0, kSrcCopy = 0xCC0020;
constexpr uint16_t kNormalCursor = 129, kGotoCursor = 133, kArrowCursors = 135;
constexpr int16_t kBlackBrush = 4;

constexpr uint16_t kImprovementCity = 0x01;
// Stands both for "no city" from FindCityAt and for a cleared g_moveClickPos, where it reads as -1
// when signed.
constexpr uint16_t kMapWindowNone = 0xFFFF;
// Capacity of the city label list; CollectVisibleCityLabels drops cities beyond it.
constexpr uint16_t kLabels = 32;
// Offsets from a square's top-left corner. The label is 300 pixels wide and centred on the
// square's middle (-134 + 150 = 16), and it starts at the square's lower edge.
constexpr int16_t kLabelLeft = 134, kLabelRight = 166, kLabelTop = 32, kLabelBottom = 52;
constexpr uint16_t kLabelFont = 8, kLabelFlags = 33, kLabelEgaColour = 14;
constexpr uint32_t kNoMemoryCode = 8;

// The eight entries 64 to 71 are rotated, while entries 0 to 235 are handed to AnimatePalette.
constexpr uint16_t kCycleFirst = 64, kCycleLast = 71, kPaletteShown = 236;
// A LOGPALETTE holds a version word and a count word before its four-byte entries.
constexpr uint32_t kLogPaletteEntries = 4;

// The procedure's calls are made from its own address.
constexpr uint32_t kFromMapProc = 0x12080054;


FarPtr map_port() { return gg_addr(gg::g_mapWindowPort); }
// The window handle is the first word of the port, so this is valid as soon as WdwMapOpen has
// stored it.
uint16_t map_window_handle() { return u16(vm_read16(map_port())); }
FarPtr offscreen() { return gg_addr(gg::g_mapOffscreenPort); }
uint16_t offscreen_dc() { return u16(vm_read16(vm_far_add(offscreen(), gr_port::kDc))); }
// The view origin is in squares, while the scroll offsets below are the pixels by which the
// picture is moved further left and up.
int16_t view_left() { return s16(gg_word(gg::g_mapViewLeft)); }
int16_t view_top() { return s16(gg_word(gg::g_mapViewTop)); }
int16_t scroll_x() { return s16(gg_word(gg::g_mapScrollX)); }
int16_t scroll_y() { return s16(gg_word(gg::g_mapScrollY)); }
int16_t width_of(Rect r) { return s16(r.right - r.left); }
int16_t height_of(Rect r) { return s16(r.bottom - r.top); }

uint16_t data_handle(uint32_t from, FarPtr window) {
  return u16(rt_call_caller_pops(GetWindowDataHandle, from, window));
}
// Accepts 0, so callers can unlock on every path without checking the handle. Locks are counted,
// so an inner lock and unlock leaves an outer caller's pointer usable.
void map_window_unlock(uint16_t handle) {
  if (handle != 0) GlobalUnlock(handle);
}
// The result comes back in AX, so the high word is masked off before the test.
bool clamped_view(uint32_t from) {
  return (rt_call_caller_pops(PlayerKnowsAdvance, from, gg_word(gg::g_humanPlayer), kAdvanceClampedView) & 0xFFFFu) != 0;
}
int16_t wrap(uint32_t from, int16_t x) { return s16(rt_call_caller_pops(WrapMapX, from, u16(x))); }
// The scratch rectangle receives the overlap and must be writable; callers here use just the yes
// or no.
bool meets(uint32_t from, FarPtr a, FarPtr b, FarPtr scratch) {
  return (rt_call_caller_pops(SectRect, from, a, b, scratch) & 0xFFFFu) != 0;
}

// A view square is drawn when its row is on the map and the viewer knows it (or the city screen
// draws every square); any other square is blacked out.
bool square_is_drawn(uint32_t from, int16_t x, int16_t y) {
  // The unsigned cast catches both ends at once: row -1 becomes 65535 and fails like row 50.
  if (u16(y) >= kMapRows) return false;
  if (gg_word(gg::g_cityScreenMapMode) != 0) return true;
  // Visibility is stored column by column, one byte a square: column 3, row 7 is at 3 * 50 + 7 =
  // 157. The column is wrapped first because view columns can run past the map's edge.
  const uint8_t seen = gg_read8(gg::g_tileVisibility, u16(wrap(from, x) * kMapRows + y));
  return (seen & (gg_word(gg::g_mapViewerQorMask) & 0xFFu)) != 0;
}

// A view square's 32 x 32 rectangle in window pixels, with the scroll offsets.
Rect square_rect(int16_t x, int16_t y) {
  // With the view at column 10 and a scroll offset of 5, column 12 starts at 2 * 32 - 5 = 59. The
  // column must not be wrapped beforehand, or squares past the seam would land on the wrong side.
  const int16_t px = s16((x - view_left()) * kSquare - scroll_x()), py = s16((y - view_top()) * kSquare - scroll_y());
  return {px, py, s16(px + kSquare), s16(py + kSquare)};
}

// Fills in the offscreen port's device context, so nothing shows until the port is copied to the
// window. The stock brush needs no deletion.
void fill_black(FarPtr r) { FillRect(offscreen_dc(), r, GetStockObject(kBlackBrush)); }
void erase(uint32_t from, Rect r) { rt_call_caller_pops(EraseRect, from, u16(r.left), u16(r.top), u16(r.right), u16(r.bottom)); }

// A line (codes 0 and 1) or half a page (2 and 3) back or on, in squares; false for any other code.
bool scroll_step(uint16_t code, int16_t squares, int16_t* step) {
  // With 18 squares in view a half page is 9. Other codes, such as those sent while the thumb is
  // dragged, leave the step untouched and make the callers return without scrolling.
  switch (code) {
    case 0: *step = -1; return true;
    case 1: *step = 1; return true;
    case 2: *step = s16(-(squares / 2)); return true;
    case 3: *step = s16(squares / 2); return true;
    default: return false;
  }
}

// The shared part of both scrolls: the picture shifted on the screen and in the port, the strip
// that came into view blacked out on the screen.
void shift_picture(FarPtr src, FarPtr dst, FarPtr exposed, uint32_t from) {
  const uint16_t window_dc = u16(vm_read16(vm_far_add(map_port(), kPortDc)));
  // The window must be served first: both blits read the offscreen picture, and the second one
  // shifts it in place. In the other order the window would get a picture shifted twice.
  rt_call_caller_pops(BlitDCRect, from, offscreen_dc(), window_dc, src, dst);
  rt_call_caller_pops(BlitDCRect, from, offscreen_dc(), offscreen_dc(), src, dst);
  // The exposed strip of the offscreen port still holds old pixels here. The scroll routines
  // follow with RedrawMapRect on that strip, which replaces both them and this black.
  FillRect(window_dc, exposed, GetStockObject(kBlackBrush));
}

// A left or right press or release: where, in which window, and the button's flag.
void record_button(uint16_t window, uint32_t lparam, const GameGlobal& button, uint16_t down) {
  // The low word of lparam is x and the high word y, in client pixels.
  gg_set_word(gg::g_mouseX, u16(lparam));
  gg_set_word(gg::g_mouseY, u16(lparam >> 16));
  gg_set_word(gg::g_mouseHwnd, window);
  // This word follows the latest left or right event, whichever button it came from; the middle
  // button does not touch it.
  gg_set_word(gg::g_mouseAnyButtonDown, down);
  gg_set_word(button, down);
}

}  // namespace

// Creates the window, chooses its place, then builds the data block, the scroll bars and the
// offscreen port. Sizing and showing the window sends messages before the data block exists, which
// is why WdwMapProc checks the handle for 0 in its move, paint and size-limit cases.
uint32_t WdwMapOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwMapOpen), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(WdwMapOpen);
    // The offsets are running totals within the frame: four bytes for a far pointer, then eight
    // for each rectangle.
    const FarPtr saved = local(bp, 4), desktop = local(bp, 12), size = local(bp, 20);
    rt_call_caller_pops(GetPort, from, saved);
    const uint16_t window = CreateWindow(gg_read32(gg::g_lpszMainWndClass), gg_addr(gg::g_strMapWindowTitle), kMapStyle,
                                         0, 0, kCreateWidth, kCreateHeight, 0, 0, gg_word(gg::g_hInstance), 0);
    const FarPtr port = map_port();
    // From here on map_window_handle() answers with this window; messages sent during CreateWindow
    // came before that.
    vm_write16(port, window);
    vm_write16(vm_far_add(port, kPortPalette), gg_word(gg::g_hGodPalette));
    // The device context is kept in the port, where the scrolling and palette code read it again
    // later.
    vm_write16(vm_far_add(port, kPortDc), GetDC(window));

    const Rect saved_place = read_rect(gg_addr(gg::g_preferences));
    int16_t x, y, width, height;
    // Both sides must reach 160 pixels. An all-zero record has width 0 and so falls through to the
    // default place.
    if (width_of(saved_place) >= kSmallestSaved && height_of(saved_place) >= kSmallestSaved) {
      x = saved_place.left;
      y = saved_place.top;
      width = width_of(saved_place);
      height = height_of(saved_place);
    } else {
      rt_call_caller_pops(GetDesktopRect, from, desktop);
      const Rect d = read_rect(desktop);
      const int16_t column = width_of(d) < kNarrowDesktop ? kNarrowToolColumn : kToolColumn;
      // On a 640-pixel desktop starting at 0 with a 4-pixel frame, x is 160 + 8 = 168, which
      // leaves a width of 640 - 168 = 472.
      x = s16(column + 2 * s16(gg_word(gg::g_cxFrame)));
      y = d.top;
      // The caps equal the whole map, 80 x 50 squares of 32 pixels.
      width = std::min<int16_t>(s16(d.right - x), kMostWidth);
      height = std::min<int16_t>(height_of(d), kMostHeight);
    }
    put_rect(size, {0, 0, width, height});
    // The rectangle is shrunk in place if memory is short, so width and height have to be read
    // back from it.
    rt_call_caller_pops(CheckMapGrowLimit, from, size, kGrowLimitWord);
    width = width_of(read_rect(size));
    height = height_of(read_rect(size));
    MoveWindow(window, x, y, width, height, 1);

    ShowWindow(window, 1);
    UpdateWindow(window);
    rt_call_caller_pops(SetCurrentPort, from, port);

    // The block is zero-filled, so fields not written below start at 0.
    const uint16_t handle = GlobalAlloc(kGmemMoveableZeroInit, kDataBytes);
    // Storing the handle opens the procedure's guarded cases: from now on move, paint and
    // size-limit messages use the block.
    gg_set_word(gg::g_hMapWindowData, handle);
    const FarPtr data = GlobalLock(handle);
    if (data != 0) {
      vm_write16(data, 1);
      vm_write32(vm_far_add(data, kDataPort), port);
      vm_write8(vm_far_add(data, kDataShown), 1);
      vm_write16(vm_far_add(data, kDataX), u16(x));
      vm_write16(vm_far_add(data, kDataY), u16(y));
      put_rect(vm_far_add(data, kDataWindowRect), {x, y, s16(x + width), s16(y + height)});
      // Not a rectangle in space: the first pair is the smallest width and height, the second the
      // largest. WM_GETMINMAXINFO reads them back that way.
      put_rect(vm_far_add(data, kDataLimits), {kMinWidth, kMinHeight, kMaxSize, kMaxSize});
      GetClientRect(window, vm_far_add(data, kDataClient));
      // UpdateMapViewMetrics takes the client area from the port, not from the data block, so the
      // port's copy must be filled before that call.
      GetClientRect(window, vm_far_add(port, kPortClient));
    }

    // The ranges come before UpdateMapViewMetrics, which may shorten the vertical one, and before
    // SetMapViewOrigin, which reads it back.
    SetScrollRange(window, kBarHorizontal, 0, kHorizontalRange, 0);
    SetScrollRange(window, kBarVertical, 0, kVerticalRange, 0);
    SetScrollPos(window, kBarHorizontal, kHorizontalMiddle, 0);
    SetScrollPos(window, kBarVertical, kVerticalMiddle, 0);
    rt_call_caller_pops(UpdateMapViewMetrics, from, handle);
    rt_call_caller_pops(GR_PortOpen, from, offscreen(), vm_far_add(data, kDataClient), gg_word(gg::g_hGodPalette),
                        uint32_t{0});
    // Sets the origin without drawing; the offscreen port is open by now but has no map in it yet.
    rt_call_caller_pops(SetMapViewOrigin, from, uint16_t{0}, uint16_t{0});
    map_window_unlock(handle);
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(saved));

    const uint16_t dc = u16(vm_read16(vm_far_add(port, kPortDc)));
    // Selecting and then realizing maps the game's palette into the system's. The 0 asks for it as
    // a foreground palette.
    SelectPalette(dc, gg_word(gg::g_hGodPalette), 0);
    RealizePalette(dc);
    // Each tick moves the cycling colours by one entry, so the eight of them come round in 8 x 200
    // = 1600 ms.
    SetTimer(window, kPaletteTimer, kPaletteTimerMs, 0);
    rt_call_caller_pops(EnableMenuGroup, from, kMenuGroupGrayed, uint16_t{0});
  });
}

// Cases that break return 0 in DX:AX; the others return their own value or DefWindowProc's. While
// g_mapWindowLocked is set none of the ordinary cases runs, so clicks, keys and commands arriving
// then are not recorded.
uint32_t WdwMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(WdwMapProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = kFromMapProc;
    const uint16_t lo = u16(lparam), hi = u16(lparam >> 16);
    const bool is_map = window == map_window_handle();
    if (gg_word(gg::g_mapWindowLocked) != 0) {
      if (!is_map) return rt_set_dx_ax(0);
      if (msg == kWmSize) {
        // A resize would close and reopen the offscreen port, so under the lock the message is
        // just stored: window, message, wparam and lparam at bytes 0, 2, 4 and 6. A later size
        // message overwrites an earlier one, leaving the last size.
        gg_set_word(gg::g_mapResizePending, 1);
        const FarPtr deferred = gg_addr(gg::g_deferredMapSizeMsg);
        vm_write16(deferred, window);
        vm_write16(vm_far_add(deferred, 2), msg);
        vm_write16(vm_far_add(deferred, 4), wparam);
        vm_write32(vm_far_add(deferred, 6), lparam);
        return rt_set_dx_ax(0);
      }
      // Swallowed here because DefWindowProc answers a close by destroying the window.
      if (msg == kWmClose) return rt_set_dx_ax(0);
      return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
    }

    // Still 0 while WdwMapOpen has not yet allocated the block.
    const uint16_t handle = gg_word(gg::g_hMapWindowData);
    switch (msg) {
      case kWmDestroy:
        PostQuitMessage(0);
        break;
      case kWmMove:
        if (handle != 0) {
          gg_write32(gg::g_lastMouseLParam, 0, lparam);
          const FarPtr data = GlobalLock(handle);
          vm_write16(vm_far_add(data, kDataX), lo);
          vm_write16(vm_far_add(data, kDataY), hi);
          GetWindowRect(window, vm_far_add(data, kDataWindowRect));
          GlobalUnlock(handle);
        }
        break;
      case kWmSize:
        // Rebuilds the offscreen port at the new size and redraws the map before the default
        // handling.
        rt_call_caller_pops(ResizeMapWindow, from, map_port(), uint32_t{0});
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
      case kWmPaint: {
        const FarPtr paint = local(bp, 32);
        // BeginPaint and EndPaint run even when there is nothing to copy; without them the area
        // would stay invalid and WM_PAINT would keep coming.
        const uint16_t dc = BeginPaint(window, paint);
        if (handle != 0) {
          const FarPtr data = GlobalLock(handle);
          if (vm_read8(vm_far_add(data, kDataShown)) != 0) {
            // The rectangle to paint lies four bytes into the paint structure, after the device
            // context and the erase flag.
            const Rect r = read_rect(vm_far_add(paint, 4));
            // Source and destination coordinates are equal because the offscreen port has the size
            // of the client area.
            BitBlt(dc, r.left, r.top, width_of(r), height_of(r), offscreen_dc(), r.left, r.top, kSrcCopy);
          }
          GlobalUnlock(handle);
        }
        EndPaint(window, paint);
        break;
      }
      case kWmClose:
        // Closing is turned into the quit command, sent to the window itself. It ends up pending
        // in the kW16WmCommand case, and the window stays open until something acts on it.
        SendMessage(map_window_handle(), kW16WmCommand, kQuitCommand, 0);
        break;
      case kWmCtlColor:
        // The high word of lparam tells the kind of control and wparam is its device context. For
        // a dialog the colours are set there, and the returned brush paints its background.
        if (hi != kCtlColorDialog) return rt_set_dx_ax(0);
        SetTextColor(wparam, kMapWindowBlack);
        SetBkColor(wparam, kDialogGrey);
        return rt_set_dx_ax(gg_word(gg::g_hGrayBrush));
      case kWmActivateApp:
        // wparam is 0 when the application loses activation. The flag stops mouse moves from
        // changing the cursor meanwhile.
        gg_set_word(gg::g_appInactive, wparam == 0 ? 1 : 0);
        break;
      case kWmGetMinMaxInfo:
        if (handle != 0) {
          const FarPtr data = GlobalLock(handle);
          const Rect limits = read_rect(vm_far_add(data, kDataLimits));
          const FarPtr info = FarPtr{lparam};
          // Words 6 and 7 of the structure are the smallest tracking size, 8 and 9 the largest.
          // With a 4-pixel frame the smallest width becomes 450 + 4 = 454.
          put_word(info, 6, s16(limits.left + s16(gg_word(gg::g_cxFrame))));
          put_word(info, 7, s16(limits.top + s16(gg_word(gg::g_cyFrame))));
          put_word(info, 8, limits.right);
          put_word(info, 9, limits.bottom);
          GlobalUnlock(handle);
        }
        break;
      case kWmChar:
        rt_call_caller_pops(EnqueueKey, from,
                            u16(rt_call_caller_pops(TranslateNavKeyToDigit, from, wparam) & 0xFFu));
        break;
      case kW16WmCommand:
        // There is one slot, not a queue: a second command before the game's loop reads the first
        // replaces it.
        gg_set_word(gg::g_pendingCommand, 1);
        gg_set_word(gg::g_pendingCommandId, wparam);
        gg_write32(gg::g_pendingCommandLParam, 0, lparam);
        gg_set_word(gg::g_pendingCommandHwnd, window);
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
      case kWmTimer:
        if (gg_word(gg::g_hGodPalette) != 0) rt_call_caller_pops(CyclePaletteColors, from, uint16_t{0});
        break;
      case kWmHScroll:
        if (wparam == kThumbReleased) {
          // The thumb rests at the middle, column 40, so the release point is a distance from
          // there: at 1600 it is 50 - 40 = 10 columns east. From left column 75 that gives 85,
          // wrapped to 5.
          const int16_t x = s16(view_left() + s16(lo / kSquare) - kMapColumns / 2);
          // One correction is enough: a left column of 0 to 79 plus a move of -40 to 40 stays
          // within one map width of the range.
          const int16_t wrapped = s16(x < 0 ? x + kMapColumns : (x >= kMapColumns ? x - kMapColumns : x));
          rt_call_caller_pops(SetMapViewAndRedraw, from, gg_word(gg::g_humanPlayer), u16(wrapped), u16(view_top()));
        } else {
          rt_call_caller_pops(ScrollMapHorizontal, from, wparam);
        }
        break;
      case kWmVScroll:
        // The vertical position is absolute: a release at 800 puts row 800 / 32 = 25 at the top,
        // subject to the limits in SetMapViewOrigin.
        if (wparam == kThumbReleased)
          rt_call_caller_pops(SetMapViewAndRedraw, from, gg_word(gg::g_humanPlayer), u16(view_left()),
                              u16(lo / kSquare));
        else
          rt_call_caller_pops(ScrollMapVertical, from, wparam);
        break;
      case kWmMouseMove:
        // Kept because a click on a direction arrow takes its position from here.
        gg_write32(gg::g_lastMouseLParam, 0, lparam);
        if (gg_word(gg::g_appInactive) == 0) rt_call_caller_pops(UpdateMapMoveCursor, from, lparam);
        break;
      case kWmLButtonDown:
        // UpdateMapMoveCursor has left a direction while an arrow cursor is shown. The click then
        // becomes a key in the queue and is not recorded as a mouse press.
        if (gg_word(gg::g_mouseDirectionKey) != 0) {
          const uint32_t at = gg_read32(gg::g_lastMouseLParam);
          // Remembering the spot lets UpdateMapMoveCursor ignore moves of up to two pixels, so the
          // arrow does not return at once.
          gg_write16(gg::g_moveClickPos, 0, u16(at));
          gg_write16(gg::g_moveClickPos, 1, u16(at >> 16));
          rt_call_caller_pops(EnqueueKey, from, gg_word(gg::g_mouseDirectionKey));
          // Clearing the direction makes a second click on the same spot an ordinary press.
          gg_set_word(gg::g_mouseDirectionKey, 0);
          rt_call_caller_pops(SetGameCursor, from, kNormalCursor);
        } else {
          record_button(window, lparam, gg::g_mouseButtonDown, 1);
        }
        break;
      case kWmLButtonUp:
        record_button(window, lparam, gg::g_mouseButtonDown, 0);
        break;
      case kWmRButtonDown:
        record_button(window, lparam, gg::g_rightButtonDown, 1);
        break;
      case kWmRButtonUp:
        record_button(window, lparam, gg::g_rightButtonDown, 0);
        break;
      case kWmMButtonDown:
        // The middle button records its place on the press alone, and has a flag of its own.
        gg_set_word(gg::g_mouseX, lo);
        gg_set_word(gg::g_mouseY, hi);
        gg_set_word(gg::g_mouseHwnd, window);
        gg_set_word(gg::g_middleButtonDown, 1);
        break;
      case kWmMButtonUp:
        gg_set_word(gg::g_middleButtonDown, 0);
        break;
      case kWmQueryNewPalette: {
        const uint16_t dc = u16(vm_read16(vm_far_add(map_port(), kPortDc)));
        SelectPalette(dc, gg_word(gg::g_hGodPalette), 0);
        RealizePalette(dc);
        break;
      }
      case kWmPaletteChanged:
        // wparam is the window that realized its palette. Leaving out the map window itself avoids
        // repainting in answer to its own change.
        if (wparam != map_window_handle() && gg_word(gg::g_hGodPalette) != 0) InvalidateRect(map_window_handle(), 0, 1);
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
      default:
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
    }
    return rt_set_dx_ax(0);
  });
}

// Brings the values derived from the client area up to date: the data block's copy, the bounds at
// (0, 0) and the whole squares in view. The port's client rectangle must be current and the handle
// valid.
uint32_t UpdateMapViewMetrics(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(UpdateMapViewMetrics), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(UpdateMapViewMetrics);
    const FarPtr data = GlobalLock(handle);
    const Rect r = read_rect(vm_far_add(vm_read32(vm_far_add(data, kDataPort)), kPortClient));
    // The range ends where the last row meets the bottom edge: for a height of 400 that is 1600 -
    // 400 = 1200.
    if (clamped_view(from)) SetScrollRange(map_window_handle(), kBarVertical, 0, s16(kVerticalRange - height_of(r)), 0);
    put_rect(vm_far_add(data, kDataClient), r);
    put_rect(gg_addr(gg::g_mapClientBounds), {0, 0, width_of(r), height_of(r)});
    // Partial squares are not counted: 450 pixels give 14 columns. GetVisibleTileRange does its
    // own rounding up for drawing.
    gg_set_word(gg::g_mapViewCols, u16(width_of(r) / kSquare));
    gg_set_word(gg::g_mapViewRows, u16(height_of(r) / kSquare));
    map_window_unlock(handle);
  });
}

// Measures the client area, closes the offscreen port, updates the metrics and opens the port
// again at the new size. Its old picture is gone then, so the whole map is drawn anew.
uint32_t ResizeMapWindow(uint32_t ret, FarPtr port, uint32_t) {
  return fr_framed(VM_FN(ResizeMapWindow), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ResizeMapWindow);
    rt_call_caller_pops(SetCurrentPort, from, port);
    const uint16_t handle = data_handle(from, port);
    // Without a data block no offscreen port is closed or opened.
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    const uint16_t map_handle = gg_word(gg::g_hMapWindowData);
    const FarPtr map_data = GlobalLock(map_handle);
    GetClientRect(map_window_handle(), vm_far_add(map_data, kDataClient));
    GetClientRect(map_window_handle(), vm_far_add(port, kPortClient));
    // The port is closed before it is opened again below; opening first would leave the old one's
    // resources behind.
    rt_call_caller_pops(GR_PortClose, from, offscreen());
    rt_call_caller_pops(UpdateMapViewMetrics, from, handle);
    put_rect(vm_far_add(port, kPortClient), read_rect(vm_far_add(data, kDataClient)));
    map_window_unlock(map_handle);
    map_window_unlock(handle);
    rt_call_caller_pops(GR_PortOpen, from, offscreen(), vm_far_add(port, kPortClient), gg_word(gg::g_hGodPalette),
                        uint32_t{0});
    rt_call_caller_pops(SetGrPort, from, offscreen());
    // Mode 0 composes the full picture offscreen and copies it once.
    rt_call_caller_pops(RedrawMapWindow, from, map_port(), uint16_t{0});
    rt_call_caller_pops(DrawSmTiles, from, gg_addr(gg::g_worldMapWindowPort));
  });
}

// Tests whether a picture of this size fits in memory, at one byte a pixel, by allocating it and
// freeing it again. On failure both sides lose a pixel and it tries once more. The left and top
// stay, the right and bottom are rewritten, and the answer in AL is 1 in every case.
uint32_t CheckMapGrowLimit(uint32_t ret, FarPtr rect, uint16_t) {
  return fr_framed(VM_FN(CheckMapGrowLimit), ret, [&](uint16_t) {
    const Rect r = read_rect(rect);
    int16_t w = width_of(r), h = height_of(r);
    uint16_t block = 0;
    for (;;) {
      // The product needs 32 bits: 2560 x 1600 is 4,096,000.
      const auto bytes = static_cast<uint32_t>(static_cast<int32_t>(w) * h);
      block = GlobalAlloc(kGmemMoveableZeroInit, bytes);
      // Judging by the size rather than the handle also covers a failed allocation. For sizes that
      // start positive the loop ends at the latest when one side reaches 0, since 0 bytes pass the
      // test.
      if (GlobalSize(block) >= bytes) break;
      if (block != 0) GlobalFree(block);
      --w;
      --h;
    }
    // The block was just a probe; the picture's own memory is taken later by GR_PortOpen.
    if (block != 0) GlobalFree(block);
    // Words 2 and 3 of a rectangle are its right and bottom.
    put_word(rect, 3, s16(r.top + h));
    put_word(rect, 2, s16(r.left + w));
    vm_set_al(1);
    return uint32_t{vm_regs.ax};
  });
}

// Stores a legal view origin and, in the clamped view, moves the vertical bar. It draws nothing,
// so callers must redraw afterwards.
uint32_t SetMapViewOrigin(uint32_t ret, uint16_t x_arg, uint16_t y_arg) {
  return fr_framed(VM_FN(SetMapViewOrigin), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(SetMapViewOrigin);
    const uint16_t handle = data_handle(from, map_port());
    GlobalLock(handle);
    int16_t x = s16(x_arg), y = s16(y_arg);
    if (clamped_view(from)) {
      const FarPtr low = local(bp, 2), high = local(bp, 4);
      GetScrollRange(map_window_handle(), kBarVertical, low, high);
      const int16_t most = word_at(high, 0);
      if (y < 0) y = 0;
      // With a range of 1200, row 40 would need 1280. The top becomes 1200 / 32 = 37, and the
      // remaining 1200 - 1184 = 16 pixels go into the scroll offset, so the map's last row ends
      // exactly at the window's edge.
      if (y * kSquare + scroll_y() > most) {
        y = s16(most / kSquare);
        gg_set_word(gg::g_mapScrollY, u16(most - y * kSquare));
      }
      SetScrollPos(map_window_handle(), kBarVertical, s16(y * kSquare + scroll_y()), 1);
    } else {
      // In the free view the top may leave the map; square_is_drawn rejects those rows and they
      // come out black.
      y = std::clamp<int16_t>(y, kLowestTop, kHighestTop);
    }
    // Corrects by one map width either way, so x must lie between -80 and 159.
    if (x < 0) x = s16(x + kMapColumns);
    if (x >= kMapColumns) x = s16(x - kMapColumns);
    gg_set_word(gg::g_mapViewLeft, u16(x));
    gg_set_word(gg::g_mapViewTop, u16(y));
    map_window_unlock(handle);
  });
}

// Puts the square in the middle by subtracting half the whole squares in view. With 19 columns, x
// = 5 gives 5 - 9 = -4, which SetMapViewOrigin wraps to 76; rows are limited there too.
uint32_t CenterMapViewOn(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CenterMapViewOn), ret, [&](uint16_t) {
    const int16_t half_cols = s16(s16(gg_word(gg::g_mapViewCols)) >> 1);
    const int16_t half_rows = s16(s16(gg_word(gg::g_mapViewRows)) >> 1);
    rt_call_caller_pops(SetMapViewAndRedraw, VM_FROM(CenterMapViewOn), nation, u16(s16(x) - half_cols),
                        u16(s16(y) - half_rows));
  });
}

uint32_t SetMapViewAndRedraw(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(SetMapViewAndRedraw), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetMapViewAndRedraw);
    rt_call_caller_pops(DrawStatusQorPanels, from);
    // Must be set before the redraw, because square_is_drawn tests visibility against it: nation 3
    // gives mask 8. That test uses the low byte, so a nation above 7 would match no square.
    gg_set_word(gg::g_mapViewerQorMask, u16(1u << (nation & 0x0Fu)));
    rt_call_caller_pops(SetMapViewOrigin, from, x, y);
    // Mode 1 replaces the map square by square in shuffled order.
    rt_call_caller_pops(RedrawMapWindow, from, map_port(), uint16_t{1});
    rt_call_caller_pops(DrawSmTiles, from, gg_addr(gg::g_worldMapWindowPort));
  });
}

uint32_t RedrawMapWindow(uint32_t ret, FarPtr window, uint16_t mode) {
  return fr_framed(VM_FN(RedrawMapWindow), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RedrawMapWindow);
    const uint16_t handle = data_handle(from, window);
    const FarPtr data = GlobalLock(handle);
    // A missing data block or a cleared shown flag makes every mode a no-op.
    if (data != 0 && vm_read8(vm_far_add(data, kDataShown)) != 0)
      rt_call_caller_pops(DrawTilesToPort, from, window, mode, offscreen());
    map_window_unlock(handle);
  });
}

// Mode 0 draws all squares and labels offscreen and then copies the picture once; mode 1 brings up
// the squares one at a time in random order; mode 2 draws nothing and copies the picture already
// there.
uint32_t DrawTilesToPort(uint32_t ret, FarPtr window, uint16_t mode, FarPtr port) {
  return fr_framed(VM_FN(DrawTilesToPort), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawTilesToPort);
    // Kept over the drawing and put back by finish, so a redraw leaves this shared word as it
    // found it.
    const uint16_t found = gg_word(gg::g_foundUnitQor2);
    const uint16_t handle = data_handle(from, window);
    const FarPtr data = GlobalLock(handle);
    rt_call_caller_pops(SetGrPort, from, port);
    const FarPtr client = vm_far_add(data, kDataClient);
    // Common ending of modes 0 and 1, also used when memory runs out. Leaving without it would
    // keep the port selected and the block locked.
    const auto finish = [&] {
      rt_call_caller_pops(ForgetGrPort, from, port);
      gg_set_word(gg::g_autoFlushToWindow, 1);
      gg_set_word(gg::g_foundUnitQor2, found);
      map_window_unlock(handle);
    };
    if (mode == 2) {
      rt_call_caller_pops(CopyPortToWindow, from, port, window, client, client);
      rt_call_caller_pops(ForgetGrPort, from, port);
      map_window_unlock(handle);
      return;
    }
    const FarPtr x0p = local(bp, 2), y0p = local(bp, 4), x1p = local(bp, 6), y1p = local(bp, 8);
    const FarPtr r = local(bp, 16), scratch = local(bp, 24);
    rt_call_caller_pops(GetVisibleTileRange, from, port, x0p, y0p, x1p, y1p);
    const int16_t x0 = word_at(x0p, 0), y0 = word_at(y0p, 0), x1 = word_at(x1p, 0), y1 = word_at(y1p, 0);
    // The labels' pixel positions belong to the current origin, so they are gathered afresh before
    // any square is drawn.
    rt_call_caller_pops(CollectVisibleCityLabels, from, u16(x0), u16(y0), u16(x1), u16(y1));

    if (mode == 0) {
      // Off while composing, so that the copy at the end shows the finished picture in one go.
      gg_set_word(gg::g_autoFlushToWindow, 0);
      for (int16_t x = x0; x < x1; ++x)
        for (int16_t y = y0; y < y1; ++y) {
          put_rect(r, square_rect(x, y));
          // The range is rounded up twice when there is both a scroll offset and a partial square,
          // so its last row or column can lie wholly outside the window.
          if (!meets(from, r, client, scratch)) continue;
          if (square_is_drawn(from, x, y))
            rt_call_caller_pops(RedrawMapSquare, kFullSquareReturn, u16(wrap(from, x)), u16(y));
          else
            fill_black(r);
        }
      // Labels come after all squares because they are wider than a square and would be covered by
      // neighbours drawn later.
      rt_call_caller_pops(DrawCityLabels, kFullLabelsReturn, vm_far_add(window, kPortClient));
      rt_call_caller_pops(CopyPortToWindow, from, port, window, client, client);
    } else if (mode == 1) {
      gg_set_word(gg::g_autoFlushToWindow, 1);
      const int16_t columns = s16(x1 - x0);
      const uint16_t n = u16(columns * (y1 - y0));
      // One word per square, holding its index in the range.
      const FarPtr order = rt_call_caller_pops(NewPtr, from, uint32_t{2u * n});
      // The message is shown and the state restored; the map is left as it was.
      if (order == 0) {
        rt_call_caller_pops(ShowErrorMessage, from, kNoMemoryCode, gg_addr(gg::g_strMapOrderNoMemory));
        finish();
        return;
      }
      const auto slot = [&](uint16_t i) { return vm_far_add(order, 2u * i); };
      for (uint16_t i = 0; i < n; ++i) vm_write16(slot(i), i);
      // Swapping n random pairs keeps the list a permutation, so each square still comes up
      // exactly once. Equal picks change nothing.
      for (uint16_t k = 0; k < n; ++k) {
        // The two call sites' own return addresses: the presentations' filters know them.
        const uint16_t a = u16(rt_call_caller_pops(RandomBelow, 0x12081A1Du, n));
        const uint16_t b = u16(rt_call_caller_pops(RandomBelow, 0x12081A29u, n));
        const uint16_t kept = u16(vm_read16(slot(a)));
        vm_write16(slot(a), u16(vm_read16(slot(b))));
        vm_write16(slot(b), kept);
      }
      // A signed 32-bit counter, because a 16-bit unsigned one could not drop below 0 to end the
      // loop.
      for (int32_t i = int32_t{n} - 1; i >= 0; --i) {
        const int16_t v = s16(vm_read16(slot(static_cast<uint16_t>(i))));
        // An index counts along the rows: with 20 columns, 45 is column x0 + 5, row y0 + 2.
        const int16_t x = s16(x0 + v % columns), y = s16(y0 + v / columns);
        const Rect square = square_rect(x, y);
        put_rect(r, square);
        if (!meets(from, r, client, scratch)) continue;
        if (square_is_drawn(from, x, y)) {
          rt_call_caller_pops(RedrawMapSquare, kRevealSquareReturn, u16(wrap(from, x)), u16(y));
        } else {
          // Erasing also wipes any part of a label over this square, so touching labels are drawn
          // again. Just this square is then copied, and the label appears piece by piece.
          erase(from, square);
          rt_call_caller_pops(DrawCityLabels, kRevealLabelsReturn, r);
          rt_call_caller_pops(CopyPortToWindow, from, port, window, r, r);
        }
      }
      rt_call_caller_pops(DisposPtr, from, order);
    }
    finish();
  });
}

// The end column and row are exclusive and not limited to the map, so callers wrap columns and
// test rows. With a height of 400, top row 37 and offset 16, the bottom is 37 + 12 + 1 + 1 = 51;
// row 50 would start at pixel 400 and is dropped by the callers' overlap test.
uint32_t GetVisibleTileRange(uint32_t ret, FarPtr port, FarPtr x0, FarPtr y0, FarPtr x1, FarPtr y1) {
  return fr_framed(VM_FN(GetVisibleTileRange), ret, [&](uint16_t) {
    const int16_t width = s16(vm_read16(vm_far_add(port, gr_port::kWidth)));
    const int16_t height = s16(vm_read16(vm_far_add(port, gr_port::kHeight)));
    int16_t right = s16(view_left() + width / kSquare), bottom = s16(view_top() + height / kSquare);
    if (scroll_x() != 0) ++right;
    if (scroll_y() != 0) ++bottom;
    if (width % kSquare != 0) ++right;
    if (height % kSquare != 0) ++bottom;
    put_word(x0, 0, view_left());
    put_word(y0, 0, view_top());
    put_word(x1, 0, right);
    put_word(y1, 0, bottom);
  });
}

// Redraws the squares touching a client rectangle, composing them offscreen and copying once. The
// area grows to the right and down so that squares cut by its edges are repainted whole.
uint32_t RedrawMapRect(uint32_t ret, FarPtr window, FarPtr rect) {
  return fr_framed(VM_FN(RedrawMapRect), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RedrawMapRect);
    const uint16_t found = gg_word(gg::g_foundUnitQor2);
    rt_call_caller_pops(SetGrPort, from, offscreen());
    const Rect a = read_rect(rect);
    const int16_t w = width_of(a), h = height_of(a);
    const int16_t cx = s16(a.left / kSquare + view_left()), cy = s16(a.top / kSquare + view_top());
    // A rectangle may begin inside a square, so one square more than its size is needed, and
    // another for a remainder. From x = 30 with width 40 it covers pixels 30 to 69: columns 0, 1
    // and 2, and the end is 0 + 1 + 2 = 3.
    const int16_t end_x = s16(cx + w / kSquare + (w % kSquare != 0 ? 2 : 1));
    const int16_t end_y = s16(cy + h / kSquare + (h % kSquare != 0 ? 2 : 1));
    Rect u = a;
    u.right = s16(u.right + kSquare + (w % kSquare != 0 ? kSquare : 0));
    u.bottom = s16(u.bottom + kSquare + (h % kSquare != 0 ? kSquare : 0));
    // Limits the grown area to the client; word_at counts in words, hence the halved byte offsets
    // of right and bottom.
    u.right = std::min(u.right, word_at(window, (kPortClient + 4) / 2));
    u.bottom = std::min(u.bottom, word_at(window, (kPortClient + 6) / 2));
    const FarPtr up = put_rect(local(bp, 8), u), r = local(bp, 16), scratch = local(bp, 24);
    const FarPtr x0p = local(bp, 26), y0p = local(bp, 28), x1p = local(bp, 30), y1p = local(bp, 32);
    rt_call_caller_pops(GetVisibleTileRange, from, offscreen(), x0p, y0p, x1p, y1p);
    // Labels are gathered for the whole view, not just this area, since a label reaches up to 134
    // pixels left of its city and can enter from outside.
    rt_call_caller_pops(CollectVisibleCityLabels, from, u16(word_at(x0p, 0)), u16(word_at(y0p, 0)),
                        u16(word_at(x1p, 0)), u16(word_at(y1p, 0)));
    gg_set_word(gg::g_autoFlushToWindow, 0);
    for (int16_t column = cx; column < end_x; ++column)
      for (int16_t row = cy; row < end_y; ++row) {
        const int16_t px = s16((column - view_left()) * kSquare), py = s16((row - view_top()) * kSquare);
        const Rect square{px, py, s16(px + kSquare), s16(py + kSquare)};
        put_rect(r, square);
        if (!meets(from, r, up, scratch)) continue;
        if (square_is_drawn(from, column, row))
          rt_call_caller_pops(RedrawMapSquare, from, u16(wrap(from, column)), u16(row));
        else
          erase(from, square);
      }
    rt_call_caller_pops(DrawCityLabels, from, up);
    rt_call_caller_pops(CopyPortToWindow, from, offscreen(), window, up, up);
    rt_call_caller_pops(ForgetGrPort, from, offscreen());
    gg_set_word(gg::g_autoFlushToWindow, 1);
    gg_set_word(gg::g_foundUnitQor2, found);
  });
}

// The picture is still in the offscreen port, so mode 2 is enough to bring it back without drawing
// a square.
uint32_t RestoreMapAfterDialog(uint32_t ret, FarPtr window) {
  return fr_framed(VM_FN(RestoreMapAfterDialog), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RestoreMapAfterDialog);
    const uint16_t handle = gg_word(gg::g_hMapWindowData);
    const FarPtr data = GlobalLock(handle);
    if (data != 0 && vm_read8(vm_far_add(data, kDataShown)) != 0) {
      rt_call_caller_pops(SetGrPort, from, offscreen());
      rt_call_caller_pops(RedrawMapWindow, from, window, uint16_t{2});
    }
    map_window_unlock(handle);
    rt_call_caller_pops(RedrawSmMapIfViewMoved, from);
  });
}

// Takes a position and size in client pixels; a partial overlap counts as on screen. The overlap
// is written over r, which is not needed afterwards. The answer is in AL.
uint32_t IsRectOnMapScreen(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  return fr_framed(VM_FN(IsRectOnMapScreen), ret, [&](uint16_t bp) {
    const FarPtr r = put_rect(local(bp, 8), {s16(x), s16(y), s16(s16(x) + s16(width)), s16(s16(y) + s16(height))});
    const bool on = meets(VM_FROM(IsRectOnMapScreen), r, gg_addr(gg::g_mapClientBounds), r);
    vm_set_al(on ? 1 : 0);
    return uint32_t{vm_regs.ax};
  });
}

// Rebuilds the list that DrawCityLabels reads: city number and square corner in window pixels. The
// positions hold for the origin and scroll offsets of this moment, so the list must be rebuilt
// after the view moves.
uint32_t CollectVisibleCityLabels(uint32_t ret, uint16_t x0_arg, uint16_t y0_arg, uint16_t x1_arg, uint16_t y1_arg) {
  return fr_framed(VM_FN(CollectVisibleCityLabels), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CollectVisibleCityLabels);
    gg_set_word(gg::g_cityLabelCount, 0);
    const int16_t x0 = s16(x0_arg), x1 = s16(x1_arg);
    // Rows are cut to the map here, while columns may run past the edge and are wrapped in the
    // loop.
    const int16_t y1 = std::min<int16_t>(s16(y1_arg), kMapRows), y0 = std::max<int16_t>(s16(y0_arg), 0);
    for (int16_t x = x0; x < x1; ++x)
      for (int16_t y = y0; y < y1; ++y) {
        const int16_t mx = wrap(from, x);
        if ((rt_call_caller_pops(GetKnownTileImprovements, from, u16(mx), u16(y)) & kImprovementCity) == 0) continue;
        if (gg_word(gg::g_mapDrawMode) != 0) continue;
        const uint16_t city = u16(rt_call_caller_pops(FindCityAt, from, u16(mx), u16(y)));
        if (city == kMapWindowNone) continue;
        const CityRecord c = city_record(city);
        // The human player's own cities are always eligible; another nation's city needs a seen
        // size other than 0.
        if (c.owner() != gg_word(gg::g_humanPlayer) && c.seen_size() == 0) continue;
        const uint16_t count = gg_word(gg::g_cityLabelCount);
        if (count >= kLabels) continue;
        bool listed = false;
        // A view as wide as the map can show a square twice, as column x and x + 80. The city then
        // keeps the first label found.
        for (uint16_t i = 0; i < count; ++i) listed = listed || gg_read16(gg::g_cityLabelCityIds, i) == city;
        if (listed) continue;
        const Rect square = square_rect(x, y);
        gg_write16(gg::g_cityLabelX, count, u16(square.left));
        gg_write16(gg::g_cityLabelY, count, u16(square.top));
        gg_write16(gg::g_cityLabelCityIds, count, city);
        gg_set_word(gg::g_cityLabelCount, u16(count + 1));
      }
  });
}

// Draws the listed labels that touch the clip rectangle, each in full; the caller limits what
// reaches the window by the area it copies.
uint32_t DrawCityLabels(uint32_t ret, FarPtr clip) {
  return fr_framed(VM_FN(DrawCityLabels), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawCityLabels);
    const FarPtr r = local(bp, 8), scratch = local(bp, 16);
    for (uint16_t i = 0; i < s16(gg_word(gg::g_cityLabelCount)); ++i) {
      const int16_t x = s16(gg_read16(gg::g_cityLabelX, i)), y = s16(gg_read16(gg::g_cityLabelY, i));
      // For a square at (320, 64) the label spans 186 to 486 across and 96 to 116 down.
      put_rect(r, {s16(x - kLabelLeft), s16(y + kLabelTop), s16(x + kLabelRight), s16(y + kLabelBottom)});
      if (!meets(from, r, clip, scratch)) continue;
      const CityRecord c = city_record(gg_read16(gg::g_cityLabelCityIds, i));
      // The shared message buffer is overwritten by each name, so a text that must survive a map
      // redraw cannot be kept there.
      rt_call_caller_pops(rt16::strcpy, from, gg_addr(gg::g_messageText), gg_addr(gg::g_cityNames, c.name_index()));
      rt_call_caller_pops(SetQorFont, from, kLabelFont);
      rt_call_caller_pops(DrawTextInRect, 0x12082046u, gg_addr(gg::g_messageText), r, kLabelFlags,
                          uint16_t{gg_read8(gg::g_egaToSystemColor, kLabelEgaColour)});
    }
  });
}

// Shifts the existing picture by whole squares and redraws just the strip that came into view,
// instead of the whole map.
uint32_t ScrollMapHorizontal(uint32_t ret, uint16_t code) {
  return fr_framed(VM_FN(ScrollMapHorizontal), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ScrollMapHorizontal);
    const uint16_t handle = data_handle(from, map_port());
    const FarPtr data = GlobalLock(handle);
    const Rect c = read_rect(vm_far_add(data, kDataClient));
    const int16_t cols = s16(width_of(c) / kSquare);
    int16_t step = 0;
    if (!scroll_step(code, cols, &step)) {
      map_window_unlock(handle);
      return;
    }
    const int16_t d = s16((step < 0 ? -step : step) * kSquare);
    const FarPtr src = local(bp, 8), dst = local(bp, 16), exposed = local(bp, 24);
    // Going west the picture moves right. For a client 640 wide and one square, 0 to 608 goes to
    // 32 to 640 and the strip 0 to 32 is exposed.
    if (step < 0) {
      put_rect(src, {c.left, c.top, s16(c.right - d), c.bottom});
      put_rect(dst, {s16(c.left + d), c.top, c.right, c.bottom});
      put_rect(exposed, {c.left, c.top, s16(c.left + d), c.bottom});
    } else {
      put_rect(src, {s16(c.left + d), c.top, c.right, c.bottom});
      put_rect(dst, {c.left, c.top, s16(c.right - d), c.bottom});
      put_rect(exposed, {s16(c.right - d), c.top, c.right, c.bottom});
    }
    shift_picture(src, dst, exposed, from);
    // The remainder keeps its sign: 79 + 1 becomes 0, while 0 - 1 stays -1 and is made 79 by
    // SetMapViewOrigin. The origin must change before RedrawMapRect, which works out its squares
    // from it.
    rt_call_caller_pops(SetMapViewOrigin, from, u16(s16(view_left() + step) % kMapColumns), u16(view_top()));
    rt_call_caller_pops(RedrawMapRect, from, map_port(), exposed);
    rt_call_caller_pops(DrawSmTiles, from, gg_addr(gg::g_worldMapWindowPort));
    // Back to the middle, so the next thumb release is again measured from column 40.
    SetScrollPos(map_window_handle(), kBarHorizontal, kHorizontalMiddle, 0);
    map_window_unlock(handle);
  });
}

uint32_t ScrollMapVertical(uint32_t ret, uint16_t code) {
  return fr_framed(VM_FN(ScrollMapVertical), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ScrollMapVertical);
    const uint16_t handle = data_handle(from, map_port());
    const FarPtr data = GlobalLock(handle);
    const Rect c = read_rect(vm_far_add(data, kDataClient));
    const int16_t rows = s16(height_of(c) / kSquare);
    int16_t step = 0;
    if (!scroll_step(code, rows, &step)) {
      map_window_unlock(handle);
      return;
    }
    // Row 48 is the last whole row a line or page step shows; a view partly off the map comes
    // back onto it whichever way the step pointed.
    const int16_t top = view_top();
    // From top 3 a step of -6 is cut to -3. With 12 rows in view and top 36, a step of 6 would
    // reach 54, so it becomes 49 - 36 - 12 = 1.
    if (step < 0 && top + step < 0) step = s16(-top);
    else if (step >= 0 && rows + top + step > kMapRows - 1) step = s16(kMapRows - 1 - top - rows);
    // At the limit the step is 0 and nothing needs shifting or redrawing.
    if (step != 0) {
      const int16_t d = s16((step < 0 ? -step : step) * kSquare);
      const FarPtr src = local(bp, 8), dst = local(bp, 16), exposed = local(bp, 24);
      // Tests the corrected step, whose sign may have turned: from top -5 a step of -1 becomes 5
      // and moves the view down.
      if (step < 0) {
        put_rect(src, {c.left, c.top, c.right, s16(c.bottom - d)});
        put_rect(dst, {c.left, s16(c.top + d), c.right, c.bottom});
        put_rect(exposed, {c.left, c.top, c.right, s16(c.top + d)});
      } else {
        put_rect(src, {c.left, s16(c.top + d), c.right, c.bottom});
        put_rect(dst, {c.left, c.top, c.right, s16(c.bottom - d)});
        put_rect(exposed, {c.left, s16(c.bottom - d), c.right, c.bottom});
      }
      shift_picture(src, dst, exposed, from);
      // In the clamped view this also moves the vertical scroll bar.
      rt_call_caller_pops(SetMapViewOrigin, from, u16(view_left()), u16(top + step));
      rt_call_caller_pops(RedrawMapRect, from, map_port(), exposed);
      rt_call_caller_pops(DrawSmTiles, from, gg_addr(gg::g_worldMapWindowPort));
    }
    map_window_unlock(handle);
  });
}

uint32_t TranslateNavKeyToDigit(uint32_t ret, uint16_t key) {
  return fr_framed(VM_FN(TranslateNavKeyToDigit), ret, [&](uint16_t) {
    // Page Up, Page Down, End, Home, Left, Up, Right, Down: the keypad's digits of their directions.
    static constexpr char kDigits[] = {'9', '3', '1', '7', '4', '8', '6', '2'};
    // The table relies on the eight key codes being consecutive from Page Up: Home is the fourth,
    // so it gives '7'. Any other key gives 0.
    const bool nav = key >= kVkPrior && key <= kVkDown;
    vm_set_al(nav ? static_cast<uint8_t>(kDigits[key - kVkPrior]) : 0);
    return uint32_t{vm_regs.ax};
  });
}

// Chooses the cursor from the pointer's place around the active unit and leaves the matching
// direction in g_mouseDirectionKey, which a left click then puts in the key queue.
uint32_t UpdateMapMoveCursor(uint32_t ret, uint32_t lparam) {
  return fr_framed(VM_FN(UpdateMapMoveCursor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(UpdateMapMoveCursor);
    const uint16_t handle = gg_word(gg::g_hMapWindowData);
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    const int16_t x = s16(u16(lparam)), y = s16(u16(lparam >> 16));
    // Nothing changes while the map is hidden, the pointer is outside the client area or a dialog
    // port is open.
    if (vm_read8(vm_far_add(data, kDataShown)) == 0 || PtInRect(vm_far_add(data, kDataClient), lparam) == 0 ||
        gg_read32(gg::g_currentDialogPort) != 0) {
      map_window_unlock(handle);
      return;
    }
    const auto magnitude = [](int16_t v) { return s16(v < 0 ? -v : v); };
    if (gg_word(gg::g_gotoMode) != 0) {
      rt_call_caller_pops(SetCursorAndMarkChanged, from, kGotoCursor);
    } else if (magnitude(s16(x - s16(gg_read16(gg::g_moveClickPos, 0)))) > 2 ||
               magnitude(s16(y - s16(gg_read16(gg::g_moveClickPos, 1)))) > 2) {
      // Once the pointer has moved more than two pixels on either axis the remembered click is
      // dropped, and directions are worked out again.
      gg_write16(gg::g_moveClickPos, 0, kMapWindowNone);
      gg_write16(gg::g_moveClickPos, 1, kMapWindowNone);
      // Wrapped so that a unit across the seam counts as near: with the view at column 75, a unit
      // in column 2 is at 2 - 75 = -73, which becomes 7.
      const int16_t column = wrap(from, s16(s16(gg_word(gg::g_activeUnitX)) - view_left()));
      // Distance from the centre of the unit's square. At column 7 the centre is pixel 7 * 32 + 16
      // = 240, so a pointer at 270 without scroll offset gives 30.
      const int16_t dx = s16(x + scroll_x() - column * kSquare - kSquare / 2);
      const int16_t dy = s16(y + scroll_y() - (s16(gg_word(gg::g_activeUnitY)) - view_top()) * kSquare - kSquare / 2);
      // Cleared before the choice, so leaving the arrow zone also cancels the direction and a
      // click becomes an ordinary press.
      gg_set_word(gg::g_mouseDirectionKey, 0);
      const int16_t ax = magnitude(dx), ay = magnitude(dy);
      // Arrows appear between 11 and 31 pixels from the centre on the longer axis. That reaches
      // about half a square into the neighbours; nearer or farther the normal cursor is shown.
      if (ax >= kSquare || ay >= kSquare || (ax <= 10 && ay <= 10)) {
        rt_call_caller_pops(SetGameCursor, from, kNormalCursor);
        gg_write8(gg::g_cursorSetFlag, 0, 1);
      } else {
        // Quotients of signed 16-bit divisions, taken as magnitudes.
        const auto ratio = [&](int16_t a, int16_t b) { return magnitude(s16(a / b)); };
        // Directions run clockwise from 1 for up to 8 for up and left. An axis wins when its
        // distance is at least twice the other in whole division: (24, -12) gives 2 and so 3,
        // right, while (20, -12) gives 1 and so 2, up and right.
        uint16_t d;
        if (dx < 0) {
          if (dy == 0 || ratio(dx, dy) >= 2) d = 7;
          else if (dy < 0) d = ratio(dy, dx) >= 2 ? 1 : 8;
          else d = ratio(dy, dx) >= 2 ? 5 : 6;
        } else {
          // The tests for 0 come before each ratio because it divides by that value; in the branch
          // above dx is known to be negative and needs none.
          if (dy == 0 || ratio(dx, dy) >= 2) d = 3;
          else if (dy < 0) d = (dx == 0 || ratio(dy, dx) >= 2) ? 1 : 2;
          else d = (dx == 0 || ratio(dy, dx) >= 2) ? 5 : 4;
        }
        gg_set_word(gg::g_mouseDirectionKey, d);
        // The arrow cursors are numbered 136 to 143, in the order of the directions.
        rt_call_caller_pops(SetCursorAndMarkChanged, from, u16(kArrowCursors + d));
      }
    }
    map_window_unlock(handle);
  });
}

// Moves each cycling colour down one entry and the first to the end. The rotated palette stays in
// its block, so the next tick goes on from there and after eight ticks the colours are back in
// place.
uint32_t CyclePaletteColors(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(CyclePaletteColors), ret, [&](uint16_t) {
    // Without a palette display there are no entries to animate.
    if (gg_word(gg::g_noPaletteDevice) == 1) return;
    const uint16_t block = gg_word(gg::g_hGodLogPalette);
    const FarPtr log = GlobalLock(block);
    const auto entry = [&](uint16_t i) { return vm_far_add(log, kLogPaletteEntries + 4u * i); };
    // The first entry is saved because the loop overwrites it at once.
    const uint32_t kept = vm_read32(entry(kCycleFirst));
    for (uint16_t i = kCycleFirst; i < kCycleLast; ++i) vm_write32(entry(i), vm_read32(entry(u16(i + 1))));
    vm_write32(entry(kCycleLast), kept);
    // Changes the colours already on the screen without repainting the window.
    AnimatePalette(gg_word(gg::g_hGodPalette), 0, kPaletteShown, entry(0));
    map_window_unlock(block);
  });
}
