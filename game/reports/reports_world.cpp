// Code segment 1188, the world reports' blank screen, the wonders and the world map. The world map
// keeps the map-drawing words and the tile scale at its own values while it draws and puts them
// back before it waits.
#include "game/cities/cities_panels.h"
#include "game/reports/reports_world.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_goto.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Draws two full-screen reports, the list of wonders and the world map, over a blank screen made
// of a dialog and an off-screen port. Both reports open that screen first, ask
// report_screen_open() whether it worked, draw into g_reportPort and finish through
// CloseReportScreen. The opener signals failure by leaving g_reportWindow zero. The map also
// changes global drawing words, so both of its ways out must run the same restore step.
constexpr uint16_t kReportTemplate = 148, kCentreAndShow = 0x41;
constexpr int16_t kWidth = 512, kHeight = 320;
constexpr uint16_t kReportCursor = 132, kPointerCursor = 129, kWorldTransparent = 1;
constexpr int16_t kWhiteBrush = 0;
constexpr uint16_t kImprovements = 131;
constexpr uint16_t kWondersColour = 3, kMapColour = 0;
// Larger than the page limit of 180, so the first wonder found starts a page, and distinct from a
// real row position, so that first page is not preceded by a copy and a wait.
constexpr int16_t kNoPage = 999;
constexpr uint32_t kDrawTileCallReturn = 0x1188047F;  // the watched call at 1188:047A
// The calls the looks that redraw the wonders tell apart by where they return to.
constexpr uint32_t kWondersPageCopy = 0x11880BCD, kWondersPageWait = 0x11880BD5, kWonderFrame = 0x11880D2D,
                   kWonderShorten = 0x11880D57;
constexpr uint32_t kBlankReportOpenCall = 0x11880036;  // the blank report's open, which they hold their picture over
constexpr uint32_t kWondersTitle = 0x11880C16, kWonderLine = 0x11880D6F, kNoWondersTitle = 0x11880D94;
// A rectangle is four 16-bit words, 8 bytes, so the one at BP - 16 ends exactly where the one at
// BP - 8 begins.
constexpr uint16_t kWorldRect = 8, kCell = 16;               // locals below the frame pointer
constexpr uint32_t kGrPortDc = 24;

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Reads a word of the record g_graf points to. Here offset 0 is used as the window handle and
// offset 2 as its device context, so the values are good only while that window is the one g_graf
// describes.
uint16_t graf_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), offset))); }
uint16_t ega(uint32_t colour) { return gg_read8(gg::g_egaToSystemColor, colour); }

// A rectangle filled in one colour index, its brush made for it and deleted at once.
void fill(uint32_t from, uint16_t dc, FarPtr rect, uint16_t index) {
  rt_call_caller_pops(SetForeColor, from, index);
  const auto brush = static_cast<uint16_t>(rt_call_caller_pops(CreateBrushForColorIndex, from, index));
  FillRect(dc, rect, brush);
  // The map calls this for its cities and units, so a brush left undeleted would use up GDI
  // objects square by square.
  DeleteObject(brush);
}

// Square (x, y)'s visibility byte.
uint8_t world_seen(uint32_t x, uint32_t y) { return gg_read8(gg::g_tileVisibility, x * 50 + y); }

}  // namespace

// Fills the window itself before the port exists, then fills the port, so both start in the same
// colour. A failure at either opening step undoes what was opened and leaves g_reportWindow zero;
// callers must test for that before drawing.
uint32_t OpenBlankReportScreen(uint32_t ret, uint16_t colour) {
  return fr_framed(VM_FN(OpenBlankReportScreen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(OpenBlankReportScreen);
    const FarPtr rect = local(bp, kWorldRect);
    SetRect(rect, 0, 0, kWidth, kHeight);
    // The low byte of the result decides: nonzero means the dialog did not open.
    if ((rt_call_caller_pops(GR_DialogOpen, kBlankReportOpenCall, kReportTemplate, kCentreAndShow, gg_addr(gg::g_reportWindow)) &
         0xFFu) != 0) {
      gg_write32(gg::g_reportWindow, 0, 0);
      return;
    }
    GetClientRect(graf_word(0), rect);
    fill(from, graf_word(2), rect, ega(colour));
    // Nonzero is failure here too, but now the dialog is open and has to be closed before its
    // pointer is cleared.
    if (rt_call_caller_pops(GR_PortOpen, from, gg_addr(gg::g_reportPort), rect, gg_word(gg::g_hGodPalette), uint32_t{0}) != 0) {
      rt_call_caller_pops(GR_DialogClose, from, gg_read32(gg::g_reportWindow));
      gg_write32(gg::g_reportWindow, 0, 0);
      return;
    }
    // Must come before the next fill, which takes its device context from g_currentGrPort.
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_reportPort));
    fill(from, static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_currentGrPort), kGrPortDc))), rect, ega(colour));
    rt_call_caller_pops(SetGameCursor, from, kReportCursor);
  });
}

// Lists wonders in rows 24 units apart from y = 32. The seventh row is at 176 and leaves y at 200,
// past 180, but the page turns only when a further wonder is found, so a full last page is not
// followed by an empty one.
uint32_t ShowWondersOfTheWorld(uint32_t ret) {
  return fr_framed(VM_FN(ShowWondersOfTheWorld), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowWondersOfTheWorld);
    rt_call_caller_pops(OpenBlankReportScreen, from, kWondersColour);
    if (!report_screen_open()) return;
    SetBkMode(graf_word(2), kWorldTransparent);
    const FarPtr rect = local(bp, kWorldRect);
    Sheet sheet(from);
    int16_t y = kNoPage;
    for (uint16_t w = 1; w <= 21; ++w) {
      const int16_t city = s16(gg_read16(gg::g_wonderCities, w));
      if (city == -1) continue;
      if (y > 180) {
        if (y != kNoPage) {
          copy_report_to_window(kWondersPageCopy, rect);
          rt_call_caller_pops(WaitForKeyOrClick, kWondersPageWait);
          // Selects the report port again, so the next page does not depend on which port the wait
          // left current.
          rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_reportPort));
        }
        rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{0}, uint16_t{0}, uint16_t{320},
                            uint16_t{200}, kWondersColour);
        rt_call_caller_pops(DrawCenteredShadowedScreenText, kWondersTitle, gg_addr(gg::g_strWondersTitle),
                            uint16_t{160}, uint16_t{12}, uint16_t{15});
        y = 32;
      }
      const bool ancient = w <= 7;
      // The nation named is whoever holds the wonder's city now; a destroyed city has none.
      uint16_t owner = 0;
      // The row's text grows in one shared message buffer: Sheet and AppendCityName both append to
      // it, so the clear must come first and the pieces must be added in reading order.
      sheet.clear();
      if (ancient) sheet.add(gg::g_strWonderAncient);
      // Wonder w is improvement w + 24 for both its name and its icon: wonder 1 is 25 and wonder
      // 21 is 45.
      sheet.add(sheet.name(kImprovements, w + 24));
      // City 128 lies one past the last slot, 127, so the record must not be read; owner stays 0
      // and the frame takes colour 16.
      if (city == 128) {
        sheet.add(gg::g_strWonderCityGone);
      } else {
        // City records are 28 bytes with the owner at byte 11: city 3's owner is at 84 + 11 = 95.
        owner = static_cast<uint8_t>(vm_read8(vm_far_add(gg_addr(gg::g_cities), static_cast<uint32_t>(28 * city) + 11)));
        sheet.add(ancient ? gg::g_strWonderInAncient : gg::g_strWonderIn);
        rt_call_caller_pops(AppendCityName, from, u16(city));
        sheet.add(gg::g_strWonderOfThe).add(gg::g_qorAdjectives, owner).add(gg::g_strWonderRowEnd);
      }
      rt_call_caller_pops(FrameRectLogical, kWonderFrame, uint16_t{8}, u16(y - 2), uint16_t{303}, uint16_t{19},
                          u16(16 + owner));
      rt_call_caller_pops(DrawImprovementIconLogical, from, u16(w + 24), uint16_t{16}, u16(y + 1));
      // Shortened once the row is complete. Text starting at 40 and at most 270 wide ends by 310,
      // inside the 320-wide page.
      rt_call_caller_pops(TruncateStringToLogicalWidth, kWonderShorten, Sheet::message(), uint16_t{270});
      sheet.draw(40, y + 5, 15, kWonderLine);
      y = s16(y + 24);
    }
    if (y == kNoPage) {
      rt_call_caller_pops(DrawCenteredShadowedScreenText, kNoWondersTitle, gg_addr(gg::g_strNoWondersTitle),
                          uint16_t{160}, uint16_t{12}, uint16_t{15});
      rt_call_caller_pops(DrawCenteredScreenText, from, gg_addr(gg::g_strNoWondersText), uint16_t{160}, uint16_t{30},
                          uint16_t{15});
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// Draws square by square in map coordinates, shifted by dx and dy so that the human's capital
// column lands on column 40 and the middle of the occupied rows on row 24.
uint32_t ShowWorldMap(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(ShowWorldMap), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowWorldMap);
    rt_call_caller_pops(SetGameCursor, from, kReportCursor);
    gg_set_word(gg::g_mapRedrawIdle, 0);
    gg_set_word(gg::g_mapDrawMode, 2);
    gg_set_word(gg::g_autoFlushToWindow, 0);
    gg_set_word(gg::g_tileDrawNoClip, 1);
    rt_call_caller_pops(SetTileScale, from, uint16_t{6}, uint16_t{32});
    // Writes fixed values, not ones saved on entry, so a caller that had set others must set them
    // again.
    const auto restore = [&] {
      gg_set_word(gg::g_mapDrawMode, 0);
      gg_set_word(gg::g_autoFlushToWindow, 1);
      gg_set_word(gg::g_tileDrawNoClip, 0);
      rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{1});
      rt_call_caller_pops(SetGameCursor, from, kPointerCursor);
      gg_set_word(gg::g_mapRedrawIdle, 1);
    };
    rt_call_caller_pops(OpenBlankReportScreen, from, kMapColour);
    if (!report_screen_open()) {
      restore();
      return;
    }
    SetBkMode(graf_word(2), kWorldTransparent);
    const uint16_t h = gg_word(gg::g_humanPlayer);
    // The human's bit in the visibility bytes: player 2 tests with 4.
    const uint32_t mask = 1u << h;
    int16_t dx = 0, dy = 0;
    if (gg_word(gg::g_revealAll) == 0) {
      int16_t min_y = 999, max_y = 0;
      const auto take = [&](int16_t y) {
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
      };
      for (uint32_t slot = 0; slot < 128; ++slot) {
        const UnitRecord unit = unit_record(h, slot);
        if (unit.type() != 255) take(unit.y());
      }
      // A freed record that last belonged to the human counts too: its owner and place stay.
      for (uint32_t c = 0; c < 128; ++c)
        if (city_record(c).owner() == h) take(city_record(c).y());
      // One seen square in the top or bottom row stretches the range to 0-49. Its middle is 24, so
      // dy becomes 0 and both edges stay on the screen.
      for (uint32_t x = 0; x < 80; ++x)
        if (((world_seen(x, 0) | world_seen(x, 49)) & mask) != 0) {
          min_y = 0;
          max_y = 49;
        }
      // Rows 10 to 20 have their middle at 15, giving dy = 9, so row 15 is drawn at row 24.
      dy = s16(24 - vm_idiv16(s16(min_y + max_y), 2));
      // A capital at column 70 gives dx = -30. Column 10 then becomes -20, which WrapMapX brings
      // back onto the map.
      dx = s16(40 - s16(gg_read16(gg::g_capitalX, h)));
    }
    const FarPtr band = local(bp, kWorldRect), cell = local(bp, kCell);
    const uint16_t dc = graf_word(2);
    const bool mono = gg_word(gg::g_monochromeMode) != 0;
    // The map covers 16 to 496 across (80 squares of 6) and 10 to 310 down (50 of 6); this leaves
    // 2 pixels around it, and the inflation below 2 more for the frame.
    SetRect(band, 14, 8, 498, 312);
    rt_call_caller_pops(SetForeColor, from, uint16_t{gg_read8(gg::g_uiColors, 0)});
    InflateRect(band, 2, 2);
    FrameRect(dc, band, GetStockObject(kWhiteBrush));
    // The frame is drawn, so the rectangle is cut down to a strip 30 pixels high, five rows of
    // squares, that the loop uses to show progress.
    vm_write_word_at(band, 3, u16(s16(vm_read_word_at(band, 1)) + 30));
    for (int16_t y = 0; y < 50; ++y) {
      for (int16_t x = 0; x < 80; ++x) {
        if ((world_seen(u16(x), u16(y)) & mask) == 0) continue;
        const int16_t yy = s16(y + dy);
        // The x passed is 0 because only the row can fall off the map; columns wrap.
        if (rt_call_caller_pops(IsOnMap, from, uint16_t{0}, u16(yy)) == 0) continue;
        const int16_t xx = s16(rt_call_caller_pops(WrapMapX, from, u16(x + dx)));
        const int16_t left = s16(16 + 6 * xx), top = s16(10 + 6 * yy);
        SetRect(cell, left, top, s16(left + 6), s16(top + 6));
        if (!mono) rt_call_caller_pops(DrawMapTile, kDrawTileCallReturn, u16(x), u16(y), u16(left), u16(top));
        if ((rt_call_caller_pops(GetTileImprovements, from, u16(x), u16(y)) & 1u) != 0) {
          const int16_t c = s16(rt_call_caller_pops(FindCityAt, from, u16(x), u16(y)));
          if (c == -1) continue;
          const CityRecord city = city_record(u16(c));
          // A foreign city whose seen size is 0 is not known to the human. It gets no mark, and
          // the continue also keeps a unit standing in it from being marked.
          if (city.seen_size() == 0 && city.owner() != h) continue;
          const auto o = static_cast<uint16_t>(rt_call_caller_pops(GetTileOwner, from, u16(x), u16(y)));
          if (mono)
            FrameRect(dc, cell, GetStockObject(kWhiteBrush));
          else
            fill(from, dc, cell, gg_read8(gg::g_qorLightColor, o & 7u));
          continue;
        }
        const int16_t u = s16(rt_call_caller_pops(GetTileUnitQor, from, u16(x), u16(y)));
        if (u == -1) continue;
        if (u != s16(h)) {
          const int16_t unit = s16(rt_call_caller_pops(FindUnitAtTile, from, u16(x), u16(y)));
          // Unit records are 12 bytes, 128 to a nation: nation 2's unit 5 is at 12 * 261 = 3132.
          // Byte 9 holds the bits of the players who see it.
          const FarPtr record = vm_far_add(gg_addr(gg::g_units), u16(12 * (128 * u + unit)));
          if ((vm_read8(vm_far_add(record, 9)) & mask) == 0) continue;
        }
        if (mono) continue;
        // A 4-by-4 dark square, then the nation's colour one pixel up and left, leaving a
        // one-pixel shadow on the right and bottom edges inside the 6-pixel square.
        SetRect(cell, s16(left + 1), s16(top + 1), s16(left + 5), s16(top + 5));
        fill(from, dc, cell, ega(0));  // the shadow
        OffsetRect(cell, -1, -1);
        fill(from, dc, cell, gg_read8(gg::g_qorLightColor, static_cast<uint32_t>(u) & 7u));
      }
      if (y != 0 && y % 5 == 0) {
        rt_call_caller_pops(CopyPortToWindow, from, gg_addr(gg::g_reportPort), gg_read32(gg::g_reportWindow), band, band);
        OffsetRect(band, 0, 30);
      }
    }
    restore();
    rt_call_caller_pops(CloseReportScreen, from);
  });
}
