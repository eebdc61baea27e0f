// Code segment 1018, the report screen's frame. When the dialog or its port cannot be opened the
// screen is not open (g_reportWindow 0, the dialog closed again): the 16-bit frame drew and closed
// regardless, into a port that never opened.
#include "game/reports/reports_screen.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_sheet.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_panels.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Runs a report screen as a dialog backed by an off-screen port: a page is drawn in the port, then
// copied to the dialog. Opening creates both and draws the first header; the caller can then add
// its text, show finished pages and at last close, which shows what the port holds. g_reportWindow
// doubles as the open flag, and the header and the close return at once when it is 0. Fills go
// through the current record in g_graf, which is why the SetGrPort calls matter, and the header's
// lines grow in the shared g_messageText.
constexpr uint16_t kReportTemplate = 148, kCentreAndShow = 0x41;
constexpr int16_t kScreenWidth = 512, kScreenHeight = 320;
constexpr uint16_t kReportCursor = 132, kTransparent = 1;
constexpr uint16_t kTitleFont = 7, kBodyFont = 1;
constexpr uint16_t kWhite = 15;
constexpr uint32_t kPaletteCallReturn = 0x10182519;  // the watched call at 1018:2514
// The close's page copy and wait return to their own sites, which the 68000 report scenes watch.
constexpr uint32_t kCloseCopyReturn = 0x101803BE, kCloseWaitReturn = 0x101803C6;
// The header's three lines, which the looks that redraw the reports tell apart by where they return to.
constexpr uint32_t kReportOpenCall = 0x10180058;  // the report dialog's open, which those looks hold their picture over
constexpr uint32_t kHeaderTitle = 0x10180234, kHeaderNation = 0x101802D7, kHeaderLeader = 0x10180364;
constexpr uint16_t kFirstAdvisorColour = 72, kAdvisorColours = 80;
constexpr int16_t kPortraitWidth = 53, kPortraitHeight = 96;
constexpr uint16_t kScreenRect = 8;  // a RECT below the frame pointer

FarPtr screen_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// Reads the record that is current at the moment of the call: offset 0 is its window, offset 2 its
// device context. A value read before SetGrPort may belong to another record.
uint16_t graf_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), offset))); }
uint16_t ega(uint16_t colour) { return gg_read8(gg::g_egaToSystemColor, colour); }

// The current drawing record's client area filled with game colour `colour` through a solid brush.
void fill_in_colour(uint32_t from, uint16_t colour, FarPtr rect, bool whole_client) {
  const uint32_t rgb = rt_call_caller_pops(SetForeColor, from, ega(colour));
  const uint16_t brush = CreateSolidBrush(rgb);
  const uint16_t dc = graf_word(2);
  const uint16_t old = SelectObject(dc, brush);
  // The caller's rect is overwritten with the client area and keeps it after the return.
  if (whole_client) GetClientRect(graf_word(0), rect);
  FillRect(dc, rect, brush);
  // The old brush goes back first, because GDI does not delete an object that is still selected
  // into a device context.
  SelectObject(dc, old);
  DeleteObject(brush);
}

}  // namespace

bool report_screen_open() { return gg_read32(gg::g_reportWindow) != 0; }

void copy_report_to_window(uint32_t from, FarPtr rect) {
  SetRect(rect, 0, 0, kScreenWidth, kScreenHeight);
  rt_call_caller_pops(CopyPortToWindow, from, gg_addr(gg::g_reportPort), gg_read32(gg::g_reportWindow), rect, rect);
}

// The header call clears the port, so the finished page has to be copied and read before it. The
// copy and the wait do not ask whether the screen is open; the caller has to.
void show_report_page(uint32_t from, uint32_t copy_at, uint32_t wait_at, FarPtr rect, FarPtr title, uint16_t colour) {
  copy_report_to_window(copy_at, rect);
  rt_call_caller_pops(WaitForKeyOrClick, wait_at);
  rt_call_caller_pops(DrawReportHeader, from, title, colour);
}

uint32_t OpenReportScreenWithHeader(uint32_t ret, FarPtr title, uint16_t colour) {
  return fr_framed(VM_FN(OpenReportScreenWithHeader), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(OpenReportScreenWithHeader);
    const FarPtr rect = screen_local(bp, kScreenRect);
    SetRect(rect, 0, 0, kScreenWidth, kScreenHeight);
    gg_set_word(gg::g_dialogFixedSizeRequest, 1);
    gg_set_word(gg::g_dialogFixedWidth, kScreenWidth);
    gg_set_word(gg::g_dialogFixedHeight, kScreenHeight);
    // Only the low byte of the result counts, and nonzero means failure.
    if ((rt_call_caller_pops(GR_DialogOpen, kReportOpenCall, kReportTemplate, kCentreAndShow, gg_addr(gg::g_reportWindow)) &
         0xFFu) != 0) {
      gg_write32(gg::g_reportWindow, 0, 0);
      return;
    }
    // This fill leaves the client area in rect, so the port below is opened with that rectangle
    // and not with the 512 x 320 set above.
    fill_in_colour(from, colour, rect, true);
    if (rt_call_caller_pops(GR_PortOpen, from, gg_addr(gg::g_reportPort), rect, gg_word(gg::g_hGodPalette), uint32_t{0}) != 0) {
      // The close takes the variable's value, so it can be cleared only afterwards.
      rt_call_caller_pops(GR_DialogClose, from, gg_read32(gg::g_reportWindow));
      gg_write32(gg::g_reportWindow, 0, 0);
      return;
    }
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_reportPort));
    rt_call_caller_pops(SetGameCursor, from, kReportCursor);
    SetBkMode(graf_word(2), kTransparent);
    rt_call_caller_pops(DrawReportHeader, from, title, colour);
  });
}

uint32_t DrawReportHeader(uint32_t ret, FarPtr title, uint16_t colour) {
  return fr_framed(VM_FN(DrawReportHeader), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawReportHeader);
    if (!report_screen_open()) return;
    if (gg_word(gg::g_monochromeMode) != 0) colour = 0;
    // The fill below takes its device context from the current record, and a caller may arrive
    // with another one current.
    rt_call_caller_pops(SetGrPort, from, gg_addr(gg::g_reportPort));
    const FarPtr rect = screen_local(bp, kScreenRect);
    SetRect(rect, 0, 0, kScreenWidth, kScreenHeight);
    fill_in_colour(from, colour, rect, false);
    gr_set_screen_font(kTitleFont);
    rt_call_caller_pops(DrawCenteredShadowedScreenText, kHeaderTitle, title, uint16_t{160}, uint16_t{2}, kWhite);
    gr_set_screen_font(kBodyFont);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    const int16_t government = s16(gg_read16(gg::g_government, human));
    Sheet sheet(from);
    // Governments go in pairs: 0 and 1 give class 0, 2 and 3 class 1, 4 and 5 class 2. The
    // undivided value picks the leader's title further down, so government 3 uses class 1 but
    // title 3.
    switch (government / 2) {  // any other class keeps what the buffer held
      case 0: sheet.set(gg::g_strReportGovClass0); break;
      case 1: sheet.set(gg::g_strReportGovClass1); break;
      case 2: sheet.set(gg::g_strReportGovClass2); break;
      default: break;
    }
    sheet.add(gg::g_strReportOfThe).add(gg::g_qorPluralNames, human);
    rt_call_caller_pops(DrawCenteredScreenText, kHeaderNation, Sheet::message(), uint16_t{160}, uint16_t{10}, kWhite);
    sheet.set(gg::g_leaderTitles, u16(government)).add(gg::g_strReportTitleSep).add(gg::g_leaderNames, human);
    sheet.add(gg::g_strReportYearSep);
    rt_call_caller_pops(AppendGameYearText, from);
    rt_call_caller_pops(DrawCenteredScreenText, kHeaderLeader, Sheet::message(), uint16_t{160}, uint16_t{18}, kWhite);
    gr_set_screen_font(kBodyFont);
  });
}

// The page still in the port is shown here, so a caller need not show its last one itself. A
// screen that did not open returns before the wait, and no key is asked for.
uint32_t CloseReportScreen(uint32_t ret) {
  return fr_framed(VM_FN(CloseReportScreen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(CloseReportScreen);
    if (!report_screen_open()) return;
    copy_report_to_window(kCloseCopyReturn, screen_local(bp, kScreenRect));
    rt_call_caller_pops(WaitForKeyOrClick, kCloseWaitReturn);
    rt_call_caller_pops(ResetMouseButtonState, from);
    rt_call_caller_pops(GR_PortClose, from, gg_addr(gg::g_reportPort));
    rt_call_caller_pops(GR_DialogClose, from, gg_read32(gg::g_reportWindow));
  });
}

// The advisor's colours, entries 72 to 151, go into the port's table and from there to the palette
// before the tile is drawn. The background fill goes to the current record while the tile is given
// port, so the caller has to make port current first.
uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr port, uint16_t advisor, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawAdvisorPortrait), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawAdvisorPortrait);
    const auto table = static_cast<uint16_t>(rt_call_caller_pops(GetPortColorTable, from, port));
    rt_call_caller_pops(CopyPaletteEntries, from, gg_word(gg::g_hAdvisorColorTable), kFirstAdvisorColour, table,
                        kFirstAdvisorColour, kAdvisorColours);
    rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteCallReturn, gg_read32(gg::g_currentDialogPort), port,
                        kFirstAdvisorColour, kAdvisorColours);
    const FarPtr rect = screen_local(bp, kScreenRect);
    SetRect(rect, 0, 0, kPortraitWidth, kPortraitHeight);
    // With x 10 and y 20 the rectangle becomes 10, 20, 63, 116.
    OffsetRect(rect, s16(x), s16(y));
    const uint16_t fill = gg_read8(gg::g_panelFillColor);
    rt_call_caller_pops(SetForeColor, from, fill);
    const auto brush = static_cast<uint16_t>(rt_call_caller_pops(CreateBrushForColorIndex, from, fill));
    FillRect(graf_word(2), rect, brush);
    rt_call_caller_pops(DrawSunkenFrame3, from, rect);
    rt_call_caller_pops(DrawTile, from, static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_advisorShapes), 2u * advisor))), port, x, y, uint16_t{0});
    DeleteObject(brush);
  });
}

uint32_t AppendPercent(uint32_t ret, uint16_t part_word, uint16_t whole_word) {
  return fr_framed(VM_FN(AppendPercent), ret, [&](uint16_t) {
    // Below 300 the product is at most 299 * 100 = 29,900. From 300 on, both sides give up a
    // factor of ten: 450 of 1,200 is 4,500 / 120 = 37, the fraction dropped. That form holds for
    // parts up to 3,276. whole must not be 0, and must be at least 10 in the second form.
    const int16_t part = s16(part_word), whole = s16(whole_word);
    // Two forms, so that the product keeps within 16 bits.
    const int16_t percent = part < 300 ? vm_idiv16(s16(part * 100), whole) : vm_idiv16(s16(part * 10), s16(whole / 10));
    Sheet(VM_FROM(AppendPercent)).number(percent);
  });
}
