// Code segment 1210: the small overview map. The picture is built whole in a temporary 160 x 100
// port on every drawing, copied to the window (twice, as the world wraps east-west) and forgotten;
// only the view frame and the view's corner it was drawn for are kept, in g_smMapViewFrame and the
// window's data. The procedure only records clicks; PollMouseClick acts on them later.
#include "game/map/map_small_map.h"

#include "game/cities/cities_research.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menu_bar.h"
#include "game/map/map_squares.h"
#include "game/map/map_strings.h"
#include "game/map/map_window_records.h"
#include "game/map/map_window.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_utilities.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/user/w16_control.h"  // kW16WmCommand
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// Draws the world at one or two pixels a square, with a white frame around the part the map window
// shows, and runs the window it stands in. WdwSmMapOpen creates the window and then the data block
// in g_hWorldMapWindowData, which holds the limits, the rectangles and the shown flag. Painting,
// resizing and a moved view lead to DrawSmTiles, which leaves the frame's rectangle in
// g_smMapViewFrame. PlotSmMapSquare and CenterMapOnSmMapClick convert between squares and pixels
// with that rectangle, the scale and the current view corner, so their results fit the picture
// only after it has been drawn for that view.
constexpr int16_t kSmallMapColumns = kGgMapWidth, kSmallMapRows = kGgMapHeight;
constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
using namespace map_records;

// The last two words of the 50-byte block, at 46 and 48, hold the view corner of the latest
// drawing.
constexpr uint32_t kDataBytes = 50, kDataViewLeft = 46, kDataViewTop = 48;
constexpr uint16_t kKind = 2;
constexpr uint32_t kStyle = 0x80CC0000;
constexpr int16_t kCreateAt = 20, kCreateSize = 40;
constexpr int16_t kSmallestWidth = 80, kSmallestHeight = 50, kLargestWidth = 161, kLargestHeight = 101;
constexpr int16_t kNarrowDesktop = 640, kWideColumn = 160, kNarrowColumn = 140, kHeightReserve = 270;
constexpr int16_t kImageWidth = 160, kImageHeight = 100;
constexpr uint16_t kOcean = 10, kUnknownEga = 0, kOceanEga = 1, kLandEga = 6;
constexpr uint16_t kAdvanceClampedView = 8;
constexpr uint16_t kSmallMapCursor = 130;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kSrcCopy = 0xCC0020;
constexpr int16_t kBitsPixel = 12, kPlanes = 14;
constexpr uint16_t kSmallMapShow = 5, kHide = 0;
constexpr uint16_t kCityFree = 0xFF;

FarPtr small_port() { return gg_addr(gg::g_worldMapWindowPort); }
uint16_t small_window() { return u16(vm_read16(small_port())); }
uint16_t small_dc() { return u16(vm_read16(vm_far_add(small_port(), kPortDc))); }
int16_t scale() { return s16(gg_word(gg::g_smMapScale)); }
int16_t view_left() { return s16(gg_word(gg::g_mapViewLeft)); }
int16_t view_top() { return s16(gg_word(gg::g_mapViewTop)); }
// Words 0 to 3 are left, top, right and bottom of the view frame in client pixels.
int16_t frame_word(uint32_t i) { return s16(gg_read16(gg::g_smMapViewFrame, i)); }
void unlock(uint16_t handle) {
  if (handle != 0) GlobalUnlock(handle);
}

}  // namespace

// Cases that break out of the switch answer 0; palette changes and unlisted messages go on to
// DefWindowProc. The handle can still be 0 here, because the window gets messages while
// WdwSmMapOpen is creating and placing it.
uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(WdwSmMapProc), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(WdwSmMapProc);
    const uint16_t handle = gg_word(gg::g_hWorldMapWindowData);
    switch (msg) {
      case kWmMove:
        if (handle != 0) {
          gg_write32(gg::g_lastMouseLParam, 0, lparam);
          note_move(handle, window, lparam);
        }
        break;
      case kWmSize:
        rt_call_caller_pops(OnSmMapSize, from, lparam);
        break;
      case kWmPaint: {
        const FarPtr paint = local(bp, 32);
        BeginPaint(window, paint);
        // BeginPaint and EndPaint run even without a data block, since an update region left
        // standing would bring WM_PAINT again and again. The drawing uses the port's own DC.
        if (handle != 0) rt_call_caller_pops(RedrawSmMap, from, small_port());
        EndPaint(window, paint);
        break;
      }
      case kWmClose:
        // Closing hides the window and destroys nothing, so its port and data block stay usable
        // for the next toggle.
        rt_call_caller_pops(ToggleSmMapWindow, kSmMapProcToggleReturn);
        break;
      case kWmGetMinMaxInfo:
        if (handle != 0) answer_min_max(handle, lparam);
        break;
      case kW16WmCommand:
        break;
      case kWmMouseMove:
        gg_write32(gg::g_lastMouseLParam, 0, lparam);
        rt_call_caller_pops(SetSmMapCursor, kSmMapProcCursorReturn, lparam);
        break;
      case kWmLButtonDown:
        // The low word of lparam is x and the high word y: 0x00280014 gives x 20 and y 40.
        gg_set_word(gg::g_mouseX, u16(lparam));
        gg_set_word(gg::g_mouseY, u16(lparam >> 16));
        gg_set_word(gg::g_mouseHwnd, window);
        gg_set_word(gg::g_mouseAnyButtonDown, 1);
        gg_set_word(gg::g_mouseButtonDown, 1);
        break;
      case kWmPaletteChanged:
        // wparam names the window that changed the palette. Leaving out this window itself keeps
        // its own painting from starting another repaint.
        if (wparam != window && gg_word(gg::g_hGodPalette) != 0) InvalidateRect(window, 0, 1);
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
      default:
        return rt_set_dx_ax(DefWindowProc(window, msg, wparam, lparam));
    }
    return rt_set_dx_ax(0);
  });
}

uint32_t WdwSmMapOpen(uint32_t ret) {
  return fr_framed(VM_FN(WdwSmMapOpen), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(WdwSmMapOpen);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    const FarPtr port = small_port();
    const uint16_t window = create_tool_window(gg::g_strSmMapClassName, gg::g_strSmMapTitle, kStyle, kCreateAt,
                                               kCreateAt, kCreateSize, kCreateSize, port);

    const int16_t cx = s16(gg_word(gg::g_cxFrame)), cy = s16(gg_word(gg::g_cyFrame));
    const int16_t caption = s16(gg_word(gg::g_captionHeight));
    Place place{};
    if (!saved_place(gg::g_prefWorldMapWindowRect, kSmallestWidth, kSmallestHeight, &place)) {
      const FarPtr desktop = local(bp, 8);
      rt_call_caller_pops(GetDesktopRect, from, desktop);
      const Rect d = read_rect(desktop);
      // The default height is the desktop's less 270, held within 50 to 100: a desktop 350 high
      // gives 80, one 480 high gives 210 and so 100.
      int16_t h = s16(d.height() - kHeightReserve);
      h = h < kSmallestHeight ? kSmallestHeight : (h > 100 ? int16_t{100} : h);
      // A desktop narrower than 640 gets a 140-pixel column, a wider one 160. The frame on both
      // sides, and the caption in the height, are added because MoveWindow takes outer sizes.
      place = {0, d.top, s16((d.width() < kNarrowDesktop ? kNarrowColumn : kWideColumn) + 2 * cx),
               s16(h + caption + 2 * cy)};
    }
    // Set here because OnSmMapSize returns early while there is no data block. A default window,
    // 140 or 160 plus its frame, gets scale 2; a saved width of exactly 80 gets 1.
    gg_set_word(gg::g_smMapScale, place.width == kSmallestWidth ? 1 : 2);
    MoveWindow(window, place.x, place.y, place.width, place.height, 1);
    ShowWindow(window, 1);
    UpdateWindow(window);

    const uint16_t handle = GlobalAlloc(kGmemMoveableZeroInit, kDataBytes);
    gg_set_word(gg::g_hWorldMapWindowData, handle);
    const FarPtr data = GlobalLock(handle);
    if (data != 0) {
      fill_tool_data(data, kKind, place,
                     {s16(kSmallestWidth + cx), s16(kSmallestHeight + caption + cy), s16(kLargestWidth + cx),
                      s16(kLargestHeight + caption + cy)},
                     port, window);
      // Has to come after fill_tool_data, because the offscreen port takes its rectangle from the
      // limits in the block.
      rt_call_caller_pops(GR_PortOpen, from, gg_addr(gg::g_smMapOffscreenPort), vm_far_add(data, kDataLimits),
                          gg_word(gg::g_hGodPalette), uint32_t{0});
    }
    unlock(handle);
    rt_call_caller_pops(SetCurrentPort, from, port);
    SetTextColor(small_dc(), kWhite);
    SetBkColor(small_dc(), kBlack);
  });
}

// Takes the middle of the drawn frame as the middle of the view and moves the view by the click's
// distance from it, in whole squares.
uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr port, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CenterMapOnSmMapClick), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CenterMapOnSmMapClick);
    rt_call_caller_pops(SetCurrentPort, from, port);
    const uint16_t handle = gg_word(gg::g_hWorldMapWindowData);
    const FarPtr data = GlobalLock(handle);
    if (!shown(data)) {
      unlock(handle);
      return;
    }
    const int16_t s = scale();
    // With frame edges 65 and 95 the middle is 80; a click at x 100 with scale 2 gives (80 - 100)
    // / 2 = -10, so the view goes 10 columns east. The division drops fractions, so a click one
    // pixel off the middle moves nothing at scale 2.
    const int16_t dx = vm_idiv16(s16(s16((frame_word(0) + frame_word(2)) / 2) - s16(x)), s);
    const int16_t dy = vm_idiv16(s16(s16((frame_word(1) + frame_word(3)) / 2) - s16(y)), s);
    unlock(handle);
    // The corner is passed on without wrapping or clamping: a view_left of 5 less a dx of 10 goes
    // as 65531, which is -5 when read as signed.
    rt_call_caller_pops(SetMapViewAndRedraw, from, gg_word(gg::g_humanPlayer), u16(view_left() - dx),
                        u16(view_top() - dy));
  });
}

// The size in the message is not used; the window is measured again, and the client rectangle goes
// into both the data block and the port.
uint32_t OnSmMapSize(uint32_t ret, uint32_t) {
  return fr_framed(VM_FN(OnSmMapSize), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(OnSmMapSize);
    const uint16_t handle = gg_word(gg::g_hWorldMapWindowData);
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    GetWindowRect(small_window(), vm_far_add(data, kDataWindowRect));
    GetClientRect(small_window(), vm_far_add(data, kDataClient));
    const Rect client = read_rect(vm_far_add(data, kDataClient));
    put_rect(vm_far_add(small_port(), kPortClient), client);
    // A client exactly 80 wide has scale 1, one of 81 or more scale 2. This must be settled before
    // the redraw at the end, which lays out everything by the scale.
    const bool wide = s16(client.right - client.left) > kSmallestWidth;
    gg_set_word(gg::g_smMapScale, wide ? 2 : 1);
    SetWindowText(small_window(), gg_addr(wide ? gg::g_strSmMapTitleScale2 : gg::g_strSmMapTitleScale1));
    GlobalUnlock(handle);
    rt_call_caller_pops(RedrawSmMap, from, small_port());
  });
}

uint32_t SetSmMapCursor(uint32_t ret, uint32_t) {
  return fr_framed(VM_FN(SetSmMapCursor), ret, [](uint16_t) {
    rt_call_caller_pops(SetGameCursor, VM_FROM(SetSmMapCursor), kSmallMapCursor);
    gg_write8(gg::g_cursorSetFlag, 0, 1);
  });
}

uint32_t RedrawSmMap(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(RedrawSmMap), ret,
                   [&](uint16_t) { rt_call_caller_pops(RedrawSmMapIfVisible, kSmMapRedrawReturn, port); });
}

// Holds the block locked around DrawSmTiles, which locks and unlocks it once more for itself, so
// the two pairs must stay balanced.
uint32_t RedrawSmMapIfVisible(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(RedrawSmMapIfVisible), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RedrawSmMapIfVisible);
    const uint16_t handle = u16(rt_call_caller_pops(GetWindowDataHandle, from, port));
    if (handle == 0) return;
    if (shown(GlobalLock(handle))) rt_call_caller_pops(DrawSmTiles, from, port);
    GlobalUnlock(handle);
  });
}

// Puts a single square straight onto the window without rebuilding the picture. It leaves the kept
// frame and corner as they are.
uint32_t PlotSmMapSquare(uint32_t ret, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(PlotSmMapSquare), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PlotSmMapSquare);
    const uint16_t window_dc = small_dc();
    const uint16_t memory_dc = CreateCompatibleDC(window_dc);
    const FarPtr pixels = local(bp, 4);
    // Four equal bytes fill a 2 x 2 bitmap, enough for the larger scale; at scale 1 just its
    // top-left pixel is copied.
    for (uint32_t i = 0; i < 4; ++i) vm_write8(vm_far_add(pixels, i), u16(colour) & 0xFFu);
    const uint16_t bitmap = u16(rt_call_caller_pops(CreatePortBitmap, from, uint16_t{0}, uint16_t{0}, uint16_t{2},
                                                    uint16_t{2}, u16(GetDeviceCaps(window_dc, kPlanes)),
                                                    u16(GetDeviceCaps(window_dc, kBitsPixel)), pixels));
    const uint16_t previous = SelectObject(memory_dc, bitmap);
    const int16_t s = scale();
    // Counts from the view's corner, which lies at the frame's corner: frame left 40, view left
    // 10, x 12 and scale 2 give 40 + 2 * 2 = 44.
    Rect r = Rect{0, 0, s, s}.moved(s16(frame_word(0) + (s16(x) - view_left()) * s),
                                    s16(frame_word(1) + (s16(y) - view_top()) * s));
    const int16_t world = s16(kSmallMapColumns * s);
    // A square beyond the world's width in pixels is drawn one world further west: with a width of
    // 160, a right edge of 170 becomes 10.
    if (world < r.right) r = r.moved(s16(-world), 0);
    else if (r.right < 0) r = r.moved(world, 0);
    BitBlt(window_dc, r.left, r.top, s, s, memory_dc, 0, 0, kSrcCopy);
    // The bitmap has to leave the DC before it is deleted, as GDI does not delete an object that
    // is still selected.
    SelectObject(memory_dc, previous);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
  });
}

// Compares the corner of the latest drawing with the current one. DrawSmTiles stores the new
// corner, so a second call with the same view draws nothing. While the window is hidden the old
// corner stays, and the difference is still there once it is shown.
uint32_t RedrawSmMapIfViewMoved(uint32_t ret) {
  return fr_framed(VM_FN(RedrawSmMapIfViewMoved), ret, [](uint16_t) {
    const uint16_t handle = gg_word(gg::g_hWorldMapWindowData);
    if (handle == 0) return;
    const FarPtr data = GlobalLock(handle);
    const bool moved = s16(vm_read16(vm_far_add(data, kDataViewLeft))) != view_left() ||
                       s16(vm_read16(vm_far_add(data, kDataViewTop))) != view_top();
    if (shown(data) && moved) rt_call_caller_pops(DrawSmTiles, kSmMapViewMovedDrawReturn, small_port());
    GlobalUnlock(handle);
  });
}

// Works in three stages: terrain and cities are written into a byte block, the view frame and the
// world's position are derived from the client area, and then the block is copied to the window
// and the frame drawn on top.
uint32_t DrawSmTiles(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(DrawSmTiles), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawSmTiles);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    const uint16_t handle = u16(rt_call_caller_pops(GetWindowDataHandle, from, port));
    const FarPtr data = GlobalLock(handle);
    if (!shown(data)) {
      unlock(handle);
      return;
    }
    // Distances below BP must not overlap: the kept port takes 4 bytes, the image port the next 62
    // and each rectangle 8.
    const FarPtr kept = local(bp, 4), image_port = local(bp, 66), r = local(bp, 74), frame = local(bp, 82);
    rt_call_caller_pops(GetPort, from, kept);
    rt_call_caller_pops(SetPort, from, gg_addr(gg::g_mapWindowPort));

    rt_call_caller_pops(GR_PortOpen, from, image_port, put_rect(r, {0, 0, kImageWidth, kImageHeight}),
                        gg_word(gg::g_hGodPalette), uint32_t{0});
    rt_call_caller_pops(SetGrPort, from, image_port);
    const uint16_t width = u16(vm_read16(vm_far_add(image_port, gr_port::kWidth)));
    const uint16_t height = u16(vm_read16(vm_far_add(image_port, gr_port::kHeight)));
    const uint16_t row_width = u16(vm_read16(vm_far_add(image_port, gr_port::kRowWidth)));
    const uint16_t block = GlobalAlloc(kGmemMoveableZeroInit, uint32_t{width} * height);
    const FarPtr pixels = GlobalLock(block);

    const GameGlobal& colours = gg_word(gg::g_noPaletteDevice) != 0 ? gg::g_egaNearestColors : gg::g_egaToSystemColor;
    const uint8_t unknown = gg_read8(colours, kUnknownEga), ocean = gg_read8(colours, kOceanEga),
                  land = gg_read8(colours, kLandEga);
    const int16_t s = scale();
    const uint8_t viewer = static_cast<uint8_t>(gg_word(gg::g_mapViewerQorMask) & 0xFFu);
    for (int16_t y = 0; y < kSmallMapRows; ++y)
      for (int16_t k = 0; k < s; ++k) {
        // The row step is the port's row width: at scale 2 with a row width of 160, square row 3
        // and k 1 start at (3 * 2 + 1) * 160 = 1120.
        const auto row = static_cast<uint32_t>((y * s + k) * row_width);
        for (int16_t x = 0; x < kSmallMapColumns; ++x) {
          uint8_t c = unknown;
          // Visibility is stored column by column, so the index is x * rows + y. Squares without
          // the viewer's bit keep the unknown colour, and their terrain is not asked for.
          if ((gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(x * kSmallMapRows + y)) & viewer) != 0)
            c = (rt_call_caller_pops(GetTerrainType, from, u16(x), u16(y)) & 0xFFFFu) == kOcean ? ocean : land;
          for (int16_t p = 0; p < s; ++p) vm_write8(vm_huge_add(pixels, row + static_cast<uint32_t>(x * s + p)), c);
        }
      }

    const uint16_t human = gg_word(gg::g_humanPlayer);
    // Cities come after the terrain because they overwrite their square's pixels.
    for (uint16_t i = 0; i < gg::g_cities.count; ++i) {
      const CityRecord c = city_record(i);
      // Skips free records and foreign cities whose seen size is 0; the human player's own cities
      // are drawn whatever that size is.
      if (c.status() == kCityFree || (c.seen_size() == 0 && c.owner() != human)) continue;
      const uint8_t colour =
          gg_word(gg::g_monochromeMode) != 0 ? gg_read8(gg::g_monoDrawColor) : gg_read8(gg::g_qorLightColor, c.owner());
      const int16_t cx = s16(s * c.x()), cy = s16(s * c.y());
      for (int16_t dy = 0; dy < s; ++dy)
        for (int16_t dx = 0; dx < s; ++dx)
          vm_write8(vm_huge_add(pixels, static_cast<uint32_t>((cy + dy) * row_width + cx + dx)), colour);
    }

    rt_call_caller_pops(DebugCheckpointBegin_016A, from);
    const FarPtr client = vm_far_add(data, kDataClient);
    const Rect c = read_rect(client);
    // The frame has the view's size in pixels and is centred in the client: 15 x 12 squares at
    // scale 2 make 30 x 24, which in a 160 x 100 client starts at 65, 38.
    put_rect(frame, {0, 0, s16(s * s16(gg_word(gg::g_mapViewCols))), s16(s * s16(gg_word(gg::g_mapViewRows)))});
    rt_call_caller_pops(CenterRectInRect, from, client, frame);
    Rect f = read_rect(frame);
    const bool fifty = vm_idiv16(s16(c.bottom - c.top), s) == kSmallMapRows;
    // When the client is exactly as high as the world and the player knows this advance, the frame
    // moves up and down and the world stands still. With scale 2 and view top 10 the frame's top
    // goes from 38 to 20, and the image's top becomes 20 - 2 * 10 = 0.
    if ((rt_call_caller_pops(PlayerKnowsAdvance, from, human, kAdvanceClampedView) & 0xFFFFu) != 0 && fifty) {
      const int16_t rows = s16(gg_word(gg::g_mapViewRows));
      const int16_t top = s16(rt_call_caller_pops(ClampInt, from, u16(s * view_top()), uint16_t{0},
                                                  u16(s * (kSmallMapRows - rows))));
      f = f.moved(0, s16(top - f.top));
    }

    const int16_t world_width = s16(kSmallMapColumns * s);
    // Shifts the image so that the view's corner square falls on the frame's corner: frame left
    // 65, view left 40 and scale 2 give -15.
    const Rect i = Rect{0, 0, world_width, s16(kSmallMapRows * s)}.moved(s16(f.left - s * view_left()),
                                                                   s16(f.top - s * view_top()));
    // The second copy fills the side the first leaves open. For an image at -15 and a world 160
    // wide it starts at 145; for an image right of 0 it goes one world to the left.
    const Rect j = i.moved(i.left <= 0 ? world_width : s16(-world_width), 0);

    rt_call_caller_pops(SetPort, from, port);
    // The two copies need not cover the client from top to bottom, so it is erased before they are
    // made.
    rt_call_caller_pops(EraseRect, from, u16(c.left), u16(c.top), u16(c.right), u16(c.bottom));
    const uint16_t image_dc = u16(vm_read16(vm_far_add(image_port, gr_port::kDc)));
    // Comes after the terrain and city loops, because the bitmap is made from the finished block.
    const uint16_t bitmap = u16(rt_call_caller_pops(CreatePortBitmap, from, uint16_t{0}, uint16_t{1}, width, height,
                                                    u16(GetDeviceCaps(image_dc, kPlanes)),
                                                    u16(GetDeviceCaps(image_dc, kBitsPixel)), pixels));
    const uint16_t previous = SelectObject(image_dc, bitmap);
    const FarPtr source = local(bp, 90), target = local(bp, 98);
    put_rect(source, {0, 0, world_width, s16(kSmallMapRows * s)});
    rt_call_caller_pops(CopyPortToWindow, from, image_port, port, source, put_rect(target, i));
    rt_call_caller_pops(CopyPortToWindow, from, image_port, port, source, put_rect(target, j));
    SelectObject(image_dc, previous);
    DeleteObject(bitmap);
    GlobalUnlock(block);
    GlobalFree(block);
    rt_call_caller_pops(ForgetGrPort, from, image_port);
    rt_call_caller_pops(GR_PortClose, from, image_port);
    rt_call_caller_pops(SetPort, from, small_port());

    // The kept frame is the exact view area, without the 2 pixels added below for the outline; the
    // conversions between clicks, squares and pixels rely on that.
    for (uint32_t k = 0; k < 4; ++k) gg_write16(gg::g_smMapViewFrame, k, u16(word_at(put_rect(frame, f), k)));
    const uint16_t dc = u16(vm_read16(vm_far_add(port, kPortDc)));
    const uint16_t brush = CreateSolidBrush(kWhite);
    const uint16_t kept_brush = SelectObject(dc, brush);
    put_rect(frame, {f.left, f.top, s16(f.right + 2), s16(f.bottom + 2)});
    FrameRect(dc, frame, brush);
    SelectObject(dc, kept_brush);
    DeleteObject(brush);

    // Marks the picture as drawn for this view, which is what RedrawSmMapIfViewMoved checks.
    vm_write16(vm_far_add(data, kDataViewLeft), u16(view_left()));
    vm_write16(vm_far_add(data, kDataViewTop), u16(view_top()));
    rt_call_caller_pops(SetPort, from, vm_read32(kept));
    unlock(handle);
    rt_call_caller_pops(DebugCheckpointEnd_0178, from, uint16_t{0}, uint16_t{0}, uint16_t{0});
  });
}

uint32_t ToggleSmMapWindow(uint32_t ret) {
  return fr_framed(VM_FN(ToggleSmMapWindow), ret, [](uint16_t) {
    const uint16_t handle = gg_word(gg::g_hWorldMapWindowData);
    if (small_window() != 0 && handle != 0) {
      const FarPtr data = GlobalLock(handle);
      const bool now = !shown(data);
      // The flag changes before ShowWindow, because the paint that follows draws nothing while the
      // block says hidden.
      vm_write8(vm_far_add(data, kDataShown), now ? 1 : 0);
      ShowWindow(small_window(), now ? kSmallMapShow : kHide);
      GlobalUnlock(handle);
    }
    // Runs even when there is no window or data block to toggle.
    rt_call_caller_pops(UpdateGameMenus, VM_FROM(ToggleSmMapWindow));
  });
}
