// Code segment 1018, the report screen's frame: the 512 x 320 dialog in g_reportWindow with its
// off-screen port g_reportPort, the three-line header, the closing wait, the advisor portraits and
// the percentages of the attitude summary. A report screen that could not be opened is no report:
// g_reportWindow is 0 then, nothing draws into the port and nothing is closed.
// Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

uint32_t OpenReportScreenWithHeader(uint32_t ret, FarPtr title, uint16_t colour);
// Clears the whole port to the colour (0 in monochrome mode) and draws the header.
uint32_t DrawReportHeader(uint32_t ret, FarPtr title, uint16_t colour);
// Shows the port, waits for one key or click, forgets the mouse button, closes port and dialog.
uint32_t CloseReportScreen(uint32_t ret);
// Advisor 0-3's portrait at port pixel (x, y) in a sunken frame, its colours put into the palette.
uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr port, uint16_t advisor, uint16_t x, uint16_t y);
// Appends part's percentage of whole to g_messageText, digits only.
uint32_t AppendPercent(uint32_t ret, uint16_t part, uint16_t whole);

// Whether a report screen is open (its open did not fail).
bool report_screen_open();
// The three steps that show a finished page: the whole port to the dialog, a wait, a fresh page; the copy
// and the wait return to the caller's own sites of them, the header to from.
void show_report_page(uint32_t from, uint32_t copy_at, uint32_t wait_at, FarPtr rect, FarPtr title, uint16_t colour);
// The whole report port copied to the report dialog (rect: the caller's RECT, set to the port).
void copy_report_to_window(uint32_t from, FarPtr rect);
