// Code segment 1218: the status window. Its three panels are laid out from the client area each
// time they are asked for: a margin centres the 140-pixel column, and the gaps between panels
// share the height left over, at most 10 pixels each.
#include "game/map/map_status_window.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_menu_bar.h"
#include "game/map/map_strings.h"
#include "game/map/map_window_records.h"
#include "game/scenes/scenes_palace.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_panels.h"
#include "game/units/units_unit_panel.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// Moveable memory has to be locked before each use, which is why the handle is kept and the
// pointer is not. Zero-filling gives a known value to bytes that are not written later.
constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
using namespace map_records;

constexpr uint32_t kDataBytes = 46;
constexpr uint16_t kKind = 3;
// The palace view a click on its panel opens and its wait, which the 68000 looks follow by where they return to.
constexpr uint32_t kPalaceViewCall = 0x1218022A, kPalaceWaitCall = 0x12180230;
constexpr uint32_t kStyle = 0x80CC0000, kSrcCopy = 0xCC0020;
// These only serve to create the window; WdwStatusOpen moves it to its real place before showing
// it.
constexpr int16_t kCreateX = 20, kCreateY = 60, kCreateWidth = 40, kCreateHeight = 100;
constexpr int16_t kColumn = 140, kBackWidth = 160, kBackHeight = 329, kLeastHeight = 87, kLeastDesktopHeight = 240;
constexpr int16_t kNarrowDesktop = 640, kNarrowBy = 20, kHeightReserve = 100;
constexpr int16_t kPanelsHeight = 240, kMostGap = 10;
constexpr uint16_t kCursor = 129, kPatternShape = 9, kUnitPanelColour = 13;
constexpr uint16_t kShow = 5, kHide = 0;

enum class Panel { kPalace, kInfo, kUnit };

// The left and top edges belong to the rectangle, the right and bottom ones do not: from 10 to 20
// it holds 10 to 19.
bool contains(Rect r, int16_t x, int16_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

FarPtr status_port() { return gg_addr(gg::g_statusWindowPort); }
uint16_t status_window() { return u16(vm_read16(status_port())); }
FarPtr back_port() { return gg_addr(gg::g_statusBackPort); }

// The panel's rectangle from the client area in the window's data, shrunk by a pixel all round.
Rect panel_rect(Panel panel) {
  const uint16_t handle = gg_word(gg::g_hStatusWindowData);
  const FarPtr data = GlobalLock(handle);
  // Without a data block the client area counts as 0 by 0, so nothing is read through a null
  // pointer.
  const Rect c = data != 0 ? read_rect(vm_far_add(data, kDataClient)) : Rect{0, 0, 0, 0};
  if (handle != 0) GlobalUnlock(handle);
  // For a client area of 160 by 260 the margin is (160 - 140) / 2 = 10 and the gap (260 - 240) / 4
  // = 5. The division is by four because there is a gap above each of the three panels and one
  // below the last.
  const int16_t w = s16(c.right - c.left), h = s16(c.bottom - c.top);
  const int16_t m = s16((w - kColumn) / 2);
  int16_t g = s16((h - kPanelsHeight) / 4);
  // Below a height of 240 the gaps vanish, and from 280 upwards they stay at 10; the unit panel
  // alone then takes up the difference.
  g = g < 0 ? int16_t{0} : (g > kMostGap ? kMostGap : g);
  Rect r{};
  // With margin 10 and gap 5 in a height of 260, the rows are 5 to 35, 40 to 80 and 85 to 255
  // before the shrinking. The first two panels keep their heights of 30 and 40, while the third
  // reaches down to the last gap.
  switch (panel) {
    case Panel::kPalace: r = {s16(m - 1), g, s16(c.right - m), s16(g + 30)}; break;
    case Panel::kInfo: r = {s16(m - 1), s16(2 * g + 30), s16(c.right - m), s16(2 * g + 70)}; break;
    case Panel::kUnit: r = {s16(m - 1), s16(3 * g + 70), s16(c.right - m), s16(c.bottom - g)}; break;
  }
  return {s16(r.left + 1), s16(r.top + 1), s16(r.right - 1), s16(r.bottom - 1)};
}

// The rectangle is written through the caller's pointer, and that same pointer is the result in
// DX:AX.
uint32_t answer_rect(FarPtr rect, Panel panel) {
  put_rect(rect, panel_rect(panel));
  return rt_set_dx_ax(rect);
}

// A press only arms a panel; on_release acts if the button comes up over the same one. At most one
// of the two flags is set after a press, and a second press on an armed panel disarms it.
void on_press(int16_t x, int16_t y) {
  const GameGlobal &palace = gg::g_statusPalaceClickArmed, &unit = gg::g_statusUnitClickArmed;
  if (contains(panel_rect(Panel::kPalace), x, y) && gg_word(palace) == 0) {
    gg_set_word(palace, 1);
    gg_set_word(unit, 0);
    return;
  }
  gg_set_word(unit, contains(panel_rect(Panel::kUnit), x, y) && gg_word(unit) == 0 ? 1 : 0);
  gg_set_word(palace, 0);
}

void on_release(uint32_t from, int16_t x, int16_t y) {
  const GameGlobal &palace = gg::g_statusPalaceClickArmed, &unit = gg::g_statusUnitClickArmed;
  if (contains(panel_rect(Panel::kPalace), x, y) && gg_word(palace) != 0) {
    // The view stays open until the wait ends. Input left over is flushed before it closes, and
    // the flag is cleared last. The unit flag needs no clearing here, since arming the palace
    // panel already cleared it.
    rt_call_caller_pops(OpenPalaceView, kPalaceViewCall, uint16_t{0});
    rt_call_caller_pops(WaitForKeyOrClick, kPalaceWaitCall);
    rt_call_caller_pops(FlushInputEvents, from);
    rt_call_caller_pops(ClosePalaceView, from);
    gg_set_word(palace, 0);
  } else if (contains(panel_rect(Panel::kUnit), x, y) && gg_word(unit) != 0) {
    // The click is turned into a key in the game's queue, so the action is left to whatever takes
    // keys from there.
    rt_call_caller_pops(EnqueueKey, from, kUnitPanelClickKey);
    gg_set_word(unit, 0);
  } else {
    // A release anywhere else, or over a panel that was not armed, cancels the click.
    gg_set_word(palace, 0);
    gg_set_word(unit, 0);
  }
}

}  // namespace

uint32_t WdwStatusProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(WdwStatusProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(WdwStatusProc);
    // WdwStatusOpen moves and shows the window before it stores this handle, so messages sent
    // during that time can find it zero. The cases that use the data block directly test for that
    // first.
    const uint16_t handle = gg_word(gg::g_hStatusWindowData);
    // The low word is x and the high word y, both signed, because a position can lie left of or
    // above the origin.
    const int16_t x = s16(u16(lparam)), y = s16(u16(lparam >> 16));
    switch (msg) {
      case kWmMove:
        if (handle != 0) note_move(handle, window, lparam);
        break;
      case kWmSize:
        rt_call_caller_pops(HandleStatusWindowSize, from, lparam);
        break;
      case kWmPaint: {
        const FarPtr paint = local(bp, 32);
        // BeginPaint and EndPaint run even when nothing is copied. Without them the area would
        // stay invalid and Windows would keep sending paint messages.
        const uint16_t dc = BeginPaint(window, paint);
        if (handle != 0) {
          if (shown(GlobalLock(handle))) {
            // The rectangle to repaint follows two words, the device context and the erase flag,
            // in the paint record. Source and target use the same coordinates, so the back port
            // holds the client area unshifted.
            const Rect r = read_rect(vm_far_add(paint, 4));
            BitBlt(dc, r.left, r.top, s16(r.right - r.left), s16(r.bottom - r.top),
                   u16(vm_read16(vm_far_add(back_port(), gr_port::kDc))), r.left, r.top, kSrcCopy);
          }
          GlobalUnlock(handle);
        }
        EndPaint(window, paint);
        break;
      }
      case kWmClose:
        // Closing only hides the window. The message is not passed to DefWindowProc, which would
        // destroy it while its data and port are still in use.
        rt_call_caller_pops(ToggleStatusWindow, kStatusProcToggleReturn);
        break;
      case kWmGetMinMaxInfo:
        if (handle != 0) answer_min_max(handle, lparam);
        break;
      case kW16WmCommand:
        break;
      case kWmMouseMove:
        gg_write32(gg::g_lastMouseLParam, 0, lparam);
        rt_call_caller_pops(TrackStatusWindowMouse, kStatusProcTrackReturn, lparam);
        break;
      case kWmLButtonDown:
        on_press(x, y);
        break;
      case kWmLButtonUp:
        on_release(from, x, y);
        break;
      case kWmPaletteChanged:
        // wparam names the window that changed the palette. Leaving out this window's own changes
        // keeps its repainting from setting off another round. The message goes on to
        // DefWindowProc in either case.
        if (wparam != status_window() && gg_word(gg::g_hGodPalette) != 0) InvalidateRect(window, 0, 1);
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
      default:
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
    }
    return rt_set_dx_ax(0);
  });
}

uint32_t WdwStatusOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwStatusOpen), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(WdwStatusOpen);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    const FarPtr port = status_port();
    const uint16_t window = create_tool_window(gg::g_strStatusClassName, gg::g_strStatusTitle, kStyle, kCreateX,
                                               kCreateY, kCreateWidth, kCreateHeight, port);

    const int16_t cx = s16(gg_word(gg::g_cxFrame)), cy = s16(gg_word(gg::g_cyFrame));
    const int16_t caption = s16(gg_word(gg::g_captionHeight));
    Place place{};
    // The default place is worked out only when no saved one is accepted.
    if (!saved_place(gg::g_prefStatusWindowRect, kColumn, kLeastHeight, &place)) {
      const FarPtr desktop = local(bp, 8);
      rt_call_caller_pops(GetDesktopRect, from, desktop);
      const Rect d = read_rect(desktop);
      // The tallest default window is one whose client area just shows the whole back port.
      const int16_t most = s16(kBackHeight + caption + 2 * cy);
      int16_t height = s16(d.height() - kHeightReserve - caption - 2 * cy);
      // On a desktop of 640 by 480 with a 20-pixel caption and 4-pixel frames, 480 - 100 - 20 - 8
      // gives 352, under the most of 357, so the top lands at 128. The width is 160 + 8 = 168; a
      // desktop narrower than 640 takes off 20.
      height = height < kLeastDesktopHeight ? kLeastDesktopHeight : (height > most ? most : height);
      place = {0, s16(d.bottom - height), s16(kBackWidth + 2 * cx - (d.width() < kNarrowDesktop ? kNarrowBy : 0)),
               height};
    }
    MoveWindow(window, place.x, place.y, place.width, place.height, 1);
    ShowWindow(window, 1);
    UpdateWindow(window);

    const uint16_t handle = GlobalAlloc(kGmemMoveableZeroInit, kDataBytes);
    gg_set_word(gg::g_hStatusWindowData, handle);
    const FarPtr data = GlobalLock(handle);
    if (data != 0) {
      fill_tool_data(data, kKind, place, {kColumn, s16(caption + cy + kLeastHeight), kBackWidth, kBackHeight}, port,
                     window);
    }
    const FarPtr r = local(bp, 16);
    // The back port has a fixed size whatever the window's place, so a change of size needs no new
    // port.
    rt_call_caller_pops(GR_PortOpen, from, back_port(), put_rect(r, {0, 0, kBackWidth, kBackHeight}),
                        gg_word(gg::g_hGodPalette), uint32_t{0});
    if (handle != 0) GlobalUnlock(handle);
  });
}

// The size in the message is ignored; both rectangles are asked from Windows again. They must be
// stored before the redraw, because panel_rect lays the panels out from the stored client area.
uint32_t HandleStatusWindowSize(uint32_t ret, uint32_t) {
  return fr_framed(VM_FN(HandleStatusWindowSize), ret, [](uint16_t) {
    const uint16_t handle = gg_word(gg::g_hStatusWindowData);
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    GetWindowRect(status_window(), vm_far_add(data, kDataWindowRect));
    GetClientRect(status_window(), vm_far_add(data, kDataClient));
    GlobalUnlock(handle);
    rt_call_caller_pops(RedrawStatusWindow, VM_FROM(HandleStatusWindowSize), status_port());
  });
}

// The position is not used: the cursor is the same over the whole client area.
uint32_t TrackStatusWindowMouse(uint32_t ret, uint32_t) {
  return fr_framed(VM_FN(TrackStatusWindowMouse), ret, [](uint16_t) {
    rt_call_caller_pops(SetGameCursor, VM_FROM(TrackStatusWindowMouse), kCursor);
    gg_write8(gg::g_cursorSetFlag, 0, 1);
  });
}

uint32_t ToggleStatusWindow(uint32_t ret) {
  return fr_framed(VM_FN(ToggleStatusWindow), ret, [](uint16_t) {
    const uint16_t handle = gg_word(gg::g_hStatusWindowData);
    if (status_window() != 0 && handle != 0) {
      const FarPtr data = GlobalLock(handle);
      // The flag in the data block decides, not the window's own state; painting and redrawing
      // test the same flag, so it has to change together with ShowWindow.
      const bool now = !shown(data);
      vm_write8(vm_far_add(data, kDataShown), now ? 1 : 0);
      ShowWindow(status_window(), now ? kShow : kHide);
      GlobalUnlock(handle);
    }
    // The menus are brought up to date even when there is no window to toggle.
    rt_call_caller_pops(UpdateGameMenus, VM_FROM(ToggleStatusWindow));
  });
}

uint32_t RedrawStatusWindow(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(RedrawStatusWindow), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RedrawStatusWindow);
    const uint16_t handle = gg_word(gg::g_hStatusWindowData);
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    // A hidden window is not drawn, and the lock is given back before this early return too.
    if (!shown(data)) {
      GlobalUnlock(handle);
      return;
    }
    const FarPtr r = local(bp, 8);
    rt_call_caller_pops(SetGrPort, from, back_port());
    for (uint32_t i = 0; i < 4; ++i) put_word(r, i, word_at(vm_far_add(back_port(), gr_port::kBounds), i));
    // The pattern covers the whole back port first and wipes out the old panels, so it must come
    // before any of them is drawn.
    rt_call_caller_pops(TileShapeInPort, from, back_port(), r, gg_read16(gg::g_wholeTileShapes, kPatternShape));
    // This locks the data block a second time. Locks are counted, so the pointer held here stays
    // good until the unlock at the end.
    rt_call_caller_pops(GetStatusUnitRect, from, r);
    rt_call_caller_pops(DrawSunkenPanel, from, r, uint16_t{gg_read8(gg::g_uiColors, kUnitPanelColour)});
    rt_call_caller_pops(DrawStatusQorPanels, from);
    rt_call_caller_pops(DrawUnitInfoPanel, from, gg_word(gg::g_unitPanelQor), gg_word(gg::g_unitPanelUnit));
    // The back port is selected again so that the copy does not depend on which port the panel
    // routines left current.
    rt_call_caller_pops(SetGrPort, from, back_port());
    // One rectangle serves as source and target, so the client area is copied without scaling or
    // shift.
    put_rect(r, read_rect(vm_far_add(data, kDataClient)));
    rt_call_caller_pops(CopyPortToWindow, from, back_port(), port, r, r);
    rt_call_caller_pops(ForgetGrPort, from, back_port());
    // The map's offscreen port is left current, whichever port was current on entry.
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_mapOffscreenPort));
    GlobalUnlock(handle);
  });
}

uint32_t GetStatusPalaceRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(GetStatusPalaceRect), ret, [&](uint16_t) { return answer_rect(rect, Panel::kPalace); });
}

uint32_t GetStatusInfoRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(GetStatusInfoRect), ret, [&](uint16_t) { return answer_rect(rect, Panel::kInfo); });
}

// RedrawStatusWindow draws the panel from this rectangle, and the click tests use the same
// panel_rect, so the drawn and the clickable areas agree at every window size.
uint32_t GetStatusUnitRect(uint32_t ret, FarPtr rect) {
  return fr_framed(VM_FN(GetStatusUnitRect), ret, [&](uint16_t) { return answer_rect(rect, Panel::kUnit); });
}
